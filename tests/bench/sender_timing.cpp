// How late the MIDI output's sender hands the synth its clock and notes on
// this machine as it is. tools/sender-timing.sh runs it beside busy loops,
// with real-time scheduling and without; it prints figures and judges
// nothing (a test never fails on the machine's timing).
//
//   sender_timing [seconds]
#include <juce_core/juce_core.h>

#include "support/SenderTiming.h"
#include "support/ThreadScheduling.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 20.0;
    if (! (seconds > 0.0))
    {
        std::fprintf (stderr, "usage: sender_timing [seconds]\n");
        return 2;
    }

    std::string scheduling = "unknown";
    const auto timing = SenderTiming::run (seconds, [&scheduling]
    {
       #if defined (__linux__)
        scheduling = ThreadScheduling::ofCallingThread().describe();
       #endif
    });

    std::printf ("sender thread: %s\n", scheduling.c_str());
    std::printf ("lateness: %s\n", timing.describeLateness().toRawUTF8());
    std::printf ("pulse gaps off by more than a period: %d of %d\n", timing.pulseGapsOffByAPeriod, timing.pulseGaps);
    return 0;
}
