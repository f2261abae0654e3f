#pragma once

#include "support/TestProcessor.h"

#include <utility>
#include <vector>

// What the plug-in sent to the synth, read back from the recording output.

// Controller messages as (controller number, value), in the order sent.
using Controllers = std::vector<std::pair<int, int>>;

inline Controllers controllersSent (TestProcessor& p)
{
    Controllers out;
    for (auto& m : p.output->takeMessages())
        if (m.isController())
            out.push_back ({ m.getControllerNumber(), m.getControllerValue() });
    return out;
}

// The complete NRPN message of a value, as the synth receives it.
inline Controllers nrpn (int number, int value)
{
    return { { 99, number / 128 }, { 98, number % 128 }, { 6, value / 128 }, { 38, value % 128 } };
}

// (NRPN number, value) pairs in the order they went out. The synth keeps the
// last number and value MSB it was sent, so a shortened form (38 alone, or
// 6 + 38) is read against the selection in force from earlier reads.
struct NrpnReader
{
    std::vector<std::pair<int, int>> read (RecordingOutput& out)
    {
        return read (out.takeMessages());
    }

    std::vector<std::pair<int, int>> read (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<std::pair<int, int>> result;

        for (const auto& m : messages)
        {
            if (! m.isController())
                continue;

            const int v = m.getControllerValue();

            switch (m.getControllerNumber())
            {
                case 99: msb = v; break;
                case 98: lsb = v; break;
                case 6:  valueMsb = v; break;
                case 38: result.push_back ({ msb * 128 + lsb, valueMsb * 128 + v }); break;
                default: break;
            }
        }

        return result;
    }

    int msb = 0, lsb = 0, valueMsb = 0;
};

// The NRPNs sent since the last take, read from a clean selection.
inline std::vector<std::pair<int, int>> takeNrpns (RecordingOutput& out)
{
    return NrpnReader().read (out);
}
