/*
 * Drives a HostEchoes through scripted steps and checks which handed-back values it takes as the
 * plug-in's own. Each case is a list of Step values built by small helpers and joined with
 * operator+. A fresh HostEchoes per case gets setBlockLength for blocks steps, noteReported for
 * report steps and isEcho for back steps, whose answer must equal the step's own flag. Order
 * within a case matters: a report must come before the back step meant to match it, and a block
 * length set first shapes the wait of the reports after it.
 */
#include <gtest/gtest.h>

#include "core/HostEchoes.h"

#include <memory>
#include <vector>

// The values the plug-in reported to the host, recognised when the host hands
// them back: in order, with some left out, late, and not past the window.

namespace
{
    // One step: the plug-in reports a value, or the host hands one back and the
    // step says whether it is the plug-in's own, or the host runs blocks of a
    // new length.
    struct Step
    {
        // kind picks which of the three HostEchoes calls the step makes; value is the value
        // reported or handed back.
        enum Kind { report, back, blocks } kind;
        int value;
        // Only back steps read own: it is the isEcho answer they expect.
        bool own = false;
        // The default 0.0 puts every untimed step at one moment, so only the timed cases reach
        // past a window or a wait.
        double atMs = 0.0;
        // Every helper but hostsAt uses parameter 20; the out-of-range case writes -1 and
        // HostEchoes::numParameters into its steps directly.
        int index = 20;
        // Only blocks steps read blockMs, passed to setBlockLength.
        double blockMs = 0.0;
    };

    // These helpers fill the aggregate in member order: reported, own and hosts differ only in
    // kind and the own flag.
    Step reported (int value, double atMs = 0.0)          { return { Step::report, value, false, atMs }; }
    Step own (int value, double atMs = 0.0)               { return { Step::back, value, true, atMs }; }
    Step hosts (int value, double atMs = 0.0)             { return { Step::back, value, false, atMs }; }
    // hostsAt changes only the index, keeping time 0, so the case tests a value reported on one
    // parameter and handed back on another.
    Step hostsAt (int index, int value)                   { return { Step::back, value, false, 0.0, index }; }
    Step blocksOf (double blockMs)                        { return { Step::blocks, 0, false, 0.0, 20, blockMs }; }

    // Reports every value from `from` to `to` inclusive at time 0 on parameter 20; sweep (10, 12)
    // makes three reports, and sweep (0, capacity) makes capacity + 1, so the case expects the
    // first, 0, to be forgotten.
    std::vector<Step> sweep (int from, int to)
    {
        std::vector<Step> steps;
        for (int v = from; v <= to; ++v)
            steps.push_back (reported (v));
        return steps;
    }

    // Taking a by value lets the vector from sweep be extended in place and returned.
    std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

TEST (HostEchoes, ReportsHandedBackByTheHost)
{
    // Cases take window and capacity from HostEchoes itself, so they follow its constants.
    constexpr double window = HostEchoes::windowMs;
    constexpr int capacity = HostEchoes::capacity;

    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        { "handed back in order, once each",
          sweep (10, 12) + std::vector<Step> { own (10), own (11), own (12), hosts (11), hosts (12) } },
        { "the host passes only some on: those before count as handed back",
          sweep (10, 14) + std::vector<Step> { own (12), hosts (11), own (14) } },
        { "a sweep that passes a value twice expects it twice",
          sweep (10, 12) + std::vector<Step> { reported (11), reported (10), own (11), own (12), own (11), own (10), hosts (10) } },
        { "the host's own value between the echoes leaves them expected",
          sweep (10, 11) + std::vector<Step> { hosts (50), own (10), own (11) } },
        { "each parameter has reports of its own",
          sweep (10, 11) + std::vector<Step> { hostsAt (21, 10), own (10) } },
        { "late echoes inside the window of the last report",
          std::vector<Step> { reported (10, 0.0), reported (11, 1000.0), own (10, 1000.0 + window), own (11, 1000.0 + window) } },
        { "past the window a value is the host's, a report never handed back too",
          std::vector<Step> { reported (10, 0.0), reported (11, 0.0), own (10, window), hosts (11, window + 1.0) } },
        { "reports past their window are not carried into a new run",
          std::vector<Step> { reported (10, 0.0), reported (20, window + 1.0), hosts (10, window + 1.0), own (20, window + 1.0) } },
        { "an out-of-range index is never the plug-in's own",
          std::vector<Step> { { Step::report, 10, false, 0.0, -1 }, { Step::back, 10, false, 0.0, -1 },
                              { Step::report, 10, false, 0.0, HostEchoes::numParameters },
                              { Step::back, 10, false, 0.0, HostEchoes::numParameters } } },
        { "the largest value, pitch bend's 16383", std::vector<Step> { reported (16383), hosts (16382), own (16383) } },
        { "beyond the capacity the oldest report is forgotten",
          sweep (0, capacity) + std::vector<Step> { hosts (0), own (1), own (capacity) } },
        { "with the host's blocks known, a report waits a few of them",
          std::vector<Step> { blocksOf (20.0), reported (10, 0.0), reported (11, 0.0),
                              own (10, HostEchoes::echoBlocks * 20.0), hosts (11, HostEchoes::echoBlocks * 20.0 + 1.0) } },
        { "very short blocks: the shortest wait",
          std::vector<Step> { blocksOf (0.5), reported (10, 0.0), reported (11, 0.0),
                              own (10, HostEchoes::shortestWaitMs), hosts (11, HostEchoes::shortestWaitMs + 1.0) } },
        { "very long blocks: at most the window",
          std::vector<Step> { blocksOf (window), reported (10, 0.0), reported (11, 0.0), own (10, window), hosts (11, window + 1.0) } },
        { "the host's own value ends the wait for the reports older than the wait, not for the younger ones",
          std::vector<Step> { blocksOf (20.0), reported (10, 0.0), reported (11, 100.0), reported (12, 150.0),
                              hosts (50, 170.0), hosts (10, 170.0), own (11, 170.0), own (12, 170.0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new HostEchoes for each case keeps one case's reports out of the next.
        auto echoes = std::make_unique<HostEchoes>();

        // The step index goes into the failure message, so a mismatch names the step that failed.
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& s = c.steps[i];
            // Any step neither blocks nor report is a back step, checked against own.
            if (s.kind == Step::blocks)
                echoes->setBlockLength (s.blockMs);
            else if (s.kind == Step::report)
                echoes->noteReported (s.index, s.value, s.atMs);
            else
                EXPECT_EQ (echoes->isEcho (s.index, s.value, s.atMs), s.own) << "step " << i << ", value " << s.value;
        }
    }
}
