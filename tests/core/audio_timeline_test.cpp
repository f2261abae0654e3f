#include <gtest/gtest.h>

#include "core/AudioTimeline.h"

#include <cmath>
#include <limits>
#include <vector>

// The time line's turning points, one call at a time: where a line starts,
// what a late call, a stall, a restart, an idle spell, a new rate and blocks
// back to back do to it. At 48 kHz a 480-sample block is 10 ms; a fresh line
// starts a block plus the 1 ms margin ahead.
namespace
{
struct Call
{
    double nowMs;
    int samples;
    double expectedStartMs;
    enum Kind { placed, skipped, restartFirst } kind = placed;
};
} // namespace

TEST (AudioTimeline, StartsAndMovesOnlyWhereTheHostLeavesItNoChoice)
{
    const struct { const char* name; std::vector<Call> calls; } cases[] =
    {
        { "a fresh line starts a block ahead, then comes closer in proportion, by at most 5%",
          { { 1000.0, 480, 1011.0 }, { 1010.0, 480, 1021.0 }, { 1020.0, 480, 1030.5 }, { 1030.0, 480, 1040.025 } } },
        { "the block it starts with is the one the host sent",
          { { 1000.0, 240, 1006.0 }, { 1005.0, 240, 1011.0 } } },
        { "calls back to back are placed one after the other",
          { { 1000.0, 240, 1006.0 }, { 1000.0, 240, 1011.0 }, { 1010.0, 240, 1016.0 } } },
        { "a late call is placed at once",
          { { 1000.0, 480, 1011.0 }, { 1025.0, 480, 1025.0 } } },
        { "a stall is placed at its call, the line goes on from there",
          { { 1000.0, 480, 1011.0 }, { 3000.0, 480, 3000.0 }, { 3000.0, 480, 3010.0 } } },
        { "a restart keeps the new line after what was placed",
          { { 1000.0, 480, 1011.0 }, { 1000.0, 480, 1021.0, Call::restartFirst } } },
        { "a restart after a pause starts a block ahead",
          { { 1000.0, 480, 1011.0 }, { 1015.0, 480, 1026.0, Call::restartFirst } } },
        { "a block that sends nothing moves the line on",
          { { 1000.0, 480, 1011.0 }, { 1010.0, 480, 0.0, Call::skipped }, { 1020.0, 480, 1031.0 } } },
        { "a stall over blocks that send nothing is placed at its call",
          { { 1000.0, 480, 1011.0 }, { 1010.0, 480, 0.0, Call::skipped }, { 3000.0, 480, 3000.0 } } },
        { "an empty block places at the line and moves nothing",
          { { 1000.0, 480, 1011.0 }, { 1005.0, 0, 1021.0 }, { 1010.0, 480, 1021.0 } } },
        { "after a second idle with nothing waiting, a new line",
          { { 1000.0, 480, 1011.0 }, { 1010.0, 48000, 0.0, Call::skipped }, { 2500.0, 480, 2511.0 } } },
        { "idle, but what was placed still waits: the line goes on",
          { { 1000.0, 480, 1011.0 }, { 1010.0, 48000, 0.0, Call::skipped }, { 1015.0, 480, 2021.0 } } },
        { "idle, with blocks that send nothing moving the line on: a new line once what was placed has left",
          { { 1000.0, 480, 1011.0 }, { 1010.0, 48000, 0.0, Call::skipped }, { 1020.0, 48000, 0.0, Call::skipped },
            { 1030.0, 480, 1041.0 } } },
        { "a new line started by blocks of no samples, then one that sends nothing",
          { { 1000.0, 0, 1001.0 }, { 1000.0, 0, 1001.0 }, { 1000.0, 480, 0.0, Call::skipped }, { 1010.0, 480, 1011.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioTimeline line;
        line.restart();

        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            const auto& call = c.calls[i];
            if (call.kind == Call::skipped)
            {
                line.skip (call.nowMs, call.samples, 48000.0);
                continue;
            }

            if (call.kind == Call::restartFirst)
                line.restart();

            const auto placed = line.place (call.nowMs, call.samples, 48000.0, 0.0);
            EXPECT_NEAR (placed.startMs, call.expectedStartMs, 1.0e-9) << "call " << i;
            EXPECT_GE (placed.startMs, call.nowMs) << "call " << i;
        }
    }
}

// A new rate starts a line of its own; a rate that is no usable number is
// taken as the line's own (or 44.1 kHz before any), never reaching the sums.
TEST (AudioTimeline, RatesThatAreNoNumbersNeverReachTheSums)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    for (const double bad : { 0.0, -48000.0, nan, inf, 48.0, 1.0e-300, 5.0e-324, 2.0e7 })
    {
        SCOPED_TRACE (bad);
        AudioTimeline line;
        line.restart();

        const auto first = line.place (1000.0, 441, bad, 0.0);
        EXPECT_NEAR (first.startMs, 1011.0, 1.0e-9);
        EXPECT_DOUBLE_EQ (first.msPerSample, 1000.0 / 44100.0);

        line.restart();
        line.place (2000.0, 480, 48000.0, 0.0);
        for (int i = 1; i <= 8; ++i)
        {
            const auto placed = line.place (2000.0 + 10.0 * i, 480, bad, nan);
            EXPECT_TRUE (std::isfinite (placed.startMs) && std::isfinite (placed.msPerSample));
            EXPECT_NEAR (placed.msPerSample, 1000.0 / 48000.0, 1000.0 / 48000.0 * AudioTimeline::maxBend);
        }
    }

    AudioTimeline line;
    line.restart();
    line.place (1000.0, 480, 48000.0, 0.0);
    const auto placed = line.place (1030.0, 240, 96000.0, 0.0);
    EXPECT_DOUBLE_EQ (placed.startMs, 1033.5);   // 240 samples at 96 kHz, plus the margin
    EXPECT_DOUBLE_EQ (placed.msPerSample, 1000.0 / 96000.0);

    EXPECT_DOUBLE_EQ (placed.at (-5, 240), placed.startMs);
    EXPECT_DOUBLE_EQ (placed.at (239, 240), placed.at (5000, 240));
    EXPECT_DOUBLE_EQ (placed.at (3, 0), placed.startMs);
}

// Ten minutes of a device clock 1000 ppm off the system's: the line follows
// by steering, never stepping, with its lead near the margin.
TEST (AudioTimeline, FollowsTheDevicesDriftWithoutAStep)
{
    for (const double ppm : { -1000.0, 1000.0 })
    {
        SCOPED_TRACE (ppm);
        AudioTimeline line;
        line.restart();

        const double periodMs = 10.0 * (1.0 + ppm * 1.0e-6);
        double expectedNext = 0.0, worstStep = 0.0, leastLead = 1.0e9, mostLead = 0.0;

        for (int n = 0; n < 60000; ++n)
        {
            const auto placed = line.place (1000.0 + n * periodMs, 480, 48000.0, 0.0);
            if (n > 0)
                worstStep = std::max (worstStep, std::abs (placed.startMs - expectedNext));
            expectedNext = placed.startMs + 480 * placed.msPerSample;

            if (n > 1000)
            {
                leastLead = std::min (leastLead, line.getLastLeadMs());
                mostLead = std::max (mostLead, line.getLastLeadMs());
                EXPECT_LE (std::abs (line.getLastBend()), 2.0e-3) << n;
            }
        }

        EXPECT_LT (worstStep, 1.0e-6);
        EXPECT_GT (leastLead, 0.0);
        EXPECT_LT (mostLead, 4.0);
    }
}

// A lower MIDI delay is worked off by bending, never by a step back: each
// block starts where the one before ends, its samples at most maxBend
// closer, until the line carries the new delay.
TEST (AudioTimeline, ALoweredDelayIsWorkedOffWithoutReordering)
{
    for (const double from : { 10.0, 100.0, 1000.0 })
    {
        SCOPED_TRACE (from);
        AudioTimeline line;
        line.restart();

        double end = -1.0e300, reachedAtMs = -1.0;
        for (int n = 0; n < 6000; ++n)
        {
            const double now = 1000.0 + 10.0 * n;
            const double delay = n < 500 ? from : 0.0;
            const auto placed = line.place (now, 480, 48000.0, delay);

            EXPECT_GE (placed.startMs, end - 1.0e-9) << n;
            EXPECT_GE (placed.startMs, now + delay) << n;
            EXPECT_GE (placed.msPerSample, 1000.0 / 48000.0 * (1.0 - AudioTimeline::maxBend - 1.0e-12)) << n;
            end = placed.startMs + 480 * placed.msPerSample;

            if (n >= 500 && reachedAtMs < 0.0 && placed.startMs - now < 2.0)
                reachedAtMs = now - 6000.0;
        }

        // At most maxBend of real time: 20 ms a second.
        EXPECT_GT (reachedAtMs, 0.0);
        EXPECT_LE (reachedAtMs, from / AudioTimeline::maxBend + 1000.0);
    }
}

// A host faster than real time, whether its blocks send something or not,
// finds its next block no further ahead than the lead cap allows; back in
// real time the line leaves no latency behind.
TEST (AudioTimeline, TheLeadIsCappedWhateverMovesTheLine)
{
    for (const bool sends : { false, true })
        for (const double speed : { 2.0, 100.0, 1000.0 })
        {
            SCOPED_TRACE (testing::Message() << (sends ? "placed" : "skipped") << ", " << speed << "x");
            AudioTimeline line;
            line.restart();

            double now = 1000.0;
            for (int n = 0; n < 200; ++n, now += 10.0)
                line.place (now, 480, 48000.0, 0.0);

            // 60 s of audio ahead of real time.
            for (int n = 0; n < 6000; ++n, now += 10.0 / speed)
            {
                if (sends)
                    line.place (now, 480, 48000.0, 0.0);
                else
                    line.skip (now, 480, 48000.0);
                EXPECT_LE (line.getNextStartMs() - now, 260.0) << n;
            }

            for (int n = 0; n < 500; ++n, now += 10.0)
                line.place (now, 480, 48000.0, 0.0);
            EXPECT_LE (line.getLastLeadMs(), 3.0);
        }
}

// A host of long periods whose latest calls come seldom: twenty periods or
// more in a row may all come early before one comes as late as the latest
// before them. The line keeps what those showed, so that call still finds
// its block ahead, and the spacing bends by no more than 1% once settled.
TEST (AudioTimeline, SeldomLateCallsOfLongPeriodsBendTheSpacingNoMore)
{
    constexpr double rate = 44100.0;
    constexpr int block = 8192;
    const double periodMs = 1000.0 * block / rate;
    const double jitterMs = 0.2 * periodMs;

    for (const int early : { 20, 24 })
    {
        SCOPED_TRACE (testing::Message() << early << " early calls in a row");

        // Calls spread evenly over the jitter, then `early` within its first
        // half, then one as late as any before, then evenly again.
        const auto lateness = [&] (int n)
        {
            if (n >= 48 && n < 48 + early)
                return 0.5 * jitterMs * ((n * 7) % 20) / 19.0;
            if (n == 48 + early)
                return jitterMs;
            return jitterMs * ((n * 7) % 16) / 15.0;
        };

        AudioTimeline line;
        line.restart();
        double lastStartMs = 0.0;
        for (int n = 0; n < 100; ++n)
        {
            const double calledMs = 1000.0 + n * periodMs + lateness (n);
            const auto placed = line.place (calledMs, block, rate, 0.0);
            EXPECT_GE (placed.startMs, calledMs) << n;
            if (n > 30)
                EXPECT_LE (std::abs (placed.startMs - lastStartMs - periodMs), 0.01 * periodMs) << n;
            lastStartMs = placed.startMs;
        }
    }
}
