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
// later process call, one to a few blocks behind, in order, and may pass on
// only the last of several edits that fell into one block. JUCE's wrapper
// then drops a value equal to the parameter's current one, so some reports
// never come back at all. While a knob sweeps (on the synthesizer or in the
// editor), the value handed back is one the synthesizer has already left;
// sent to it again, its knob would jump back and the MIDI traffic double. A
// value found here is the plug-in's own, not the host's.
//
// A report waits only as long as the host takes to hand it back, a few of
// its blocks: past that, a value equal to it is the host's own (automation,
// or the user's move in the host), which must reach the synthesizer.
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

    // A host hands an edit back within a few of its blocks: one or two in the
    // common case, more where it renders ahead of the audio device.
    static constexpr int echoBlocks = 8;

    // The shortest wait, for hosts with very short blocks: the report leaves
    // on the message thread, and the host may take its edit over to its audio
    // thread a scheduler's slice or two later.
    static constexpr double shortestWaitMs = 100.0;

    // The longest wait: until the host has said how long its blocks are, and
    // for very long blocks. Once this long has passed since the plug-in last
    // reported a parameter, a value for it is the host's own.
    static constexpr double windowMs = 2000.0;

    // The length of the host's blocks in milliseconds (0 or less: not known),
    // which sets how long a report waits. The wait is a time, not a count of
    // process calls: a host that stops calling process leaves no report
    // waiting for good.
    void setBlockLength (double blockMs) noexcept;

    // The plug-in tells the host that parameter `index` now holds `value`, in
    // the parameter's integer unit.
    void noteReported (int index, int value, double nowMs) noexcept;

    // True when `value`, handed to the plug-in by the host, is one the plug-in
    // reported and the host has not handed back yet. That report and every
    // one before it then count as handed back: a host passes the values on in
    // order, leaving some out but never reordering them. A value that matches
    // no report is the host's own, and the host has then passed on all it
    // ever will of the reports older than the wait.
    bool isEcho (int index, int value, double nowMs) noexcept;

private:
    struct Reports
    {
        std::array<std::uint16_t, capacity> values {};
        std::array<double, capacity> reportedMs {};
        int first = 0, count = 0;
        double lastReportMs = 0.0;

        bool expiredAt (double nowMs, double waitMs) const noexcept { return nowMs - lastReportMs > waitMs; }
        std::size_t slot (int i) const noexcept                     { return (std::size_t) ((first + i) % capacity); }
        void dropOldest (int n) noexcept                            { first = (first + n) % capacity; count -= n; }
    };

    double wait = windowMs;   // how long a report waits for the host
    std::array<Reports, numParameters> reports {};
};
