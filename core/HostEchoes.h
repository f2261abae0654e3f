#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ModelEvent.h"

// The values this plug-in itself told the host about its parameters, kept
// until the host hands them back.
//
// A host does not just take a value the plug-in reports: a VST3 host passes
// every edit of the plug-in's controller on to the plug-in's processor in a
// later process call, one to several blocks behind, and may pass on only the
// last of several edits that fell into one block. While a knob sweeps (on the
// synthesizer or in the editor), the value handed back is one the synthesizer
// has already left; sent to it again, its knob would jump back and the MIDI
// traffic double. A value found here is the plug-in's own, not the host's.
//
// Fixed storage and no lock of its own: the caller guards it, and the audio
// thread asks it without allocating.
class HostEchoes
{
public:
    static constexpr int numParameters = HostParameterIndex::numVst3Parameters;

    // Reports of one parameter that the host may still hand back: for a knob
    // on the synthesizer (an NRPN every 4 ms or so at MIDI's rate) half a
    // second of host delay, for its pitch bend (a value every millisecond or
    // two) a tenth of a second or more. Past that the oldest is forgotten.
    static constexpr int capacity = 128;

    // A host hands an edit back within a few blocks. When this long has passed
    // since the plug-in last reported a parameter, a value for it is the
    // host's own (a user's move, automation recorded from the synthesizer and
    // played back), even one equal to a report the host never handed back
    // (a host may drop our edit, and JUCE's wrapper never passes on a value
    // equal to the parameter's current one).
    static constexpr double windowMs = 2000.0;

    // The plug-in tells the host that parameter `index` now holds `value`, in
    // the parameter's integer unit.
    void noteReported (int index, int value, double nowMs) noexcept;

    // True when `value`, handed to the plug-in by the host, is one the plug-in
    // reported and the host has not handed back yet. That report and every
    // one before it then count as handed back: a host passes the values on in
    // order, leaving some out but never reordering them.
    bool isEcho (int index, int value, double nowMs) noexcept;

private:
    struct Reports
    {
        std::array<std::uint16_t, capacity> values {};
        int first = 0, count = 0;
        double lastReportMs = 0.0;

        bool expiredAt (double nowMs) const noexcept { return nowMs - lastReportMs > windowMs; }
        std::uint16_t at (int i) const noexcept      { return values[(std::size_t) ((first + i) % capacity)]; }
    };

    std::array<Reports, numParameters> reports {};
};
