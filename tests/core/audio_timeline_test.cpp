#include <gtest/gtest.h>

#include "core/AudioTimeline.h"

#include <cmath>
#include <vector>

// The time line's turning points, one call at a time: where a fresh line
// starts, what a late call, a stall, a runaway host, a restart and a new
// rate do to it. At 48 kHz a 480-sample block is 10 ms.
namespace
{
struct Call
{
    double nowMs;
    int samples;
    double expectedStartMs;
    bool sendsNothing = false;   // skipped: the line only moves on
};
} // namespace

TEST (AudioTimeline, StartsAndMovesOnlyWhereTheHostLeavesItNoChoice)
{
    const struct { const char* name; double rate; int announced; bool restartBeforeLast; std::vector<Call> calls; } cases[] =
    {
        { "a fresh line starts one announced block ahead", 48000.0, 480, false,
          { { 1000.0, 480, 1010.0 }, { 1010.0, 480, 1020.0 }, { 1020.0, 480, 1030.0 } } },
        { "without an announced size, one block of the first", 48000.0, 0, false,
          { { 1000.0, 240, 1005.0 }, { 1005.0, 240, 1010.0 } } },
        { "calls back to back are placed one after the other", 48000.0, 480, false,
          { { 1000.0, 240, 1010.0 }, { 1000.0, 240, 1015.0 }, { 1010.0, 240, 1020.0 } } },
        { "a call late by less than a block is placed at once", 48000.0, 480, false,
          { { 1000.0, 480, 1010.0 }, { 1025.0, 480, 1025.0 }, { 1035.0, 480, 1035.0 } } },
        { "a stall starts afresh, a block ahead of the call", 48000.0, 480, false,
          { { 1000.0, 480, 1010.0 }, { 3000.0, 480, 3010.0 } } },
        { "a host running more than a second ahead starts afresh", 48000.0, 480, false,
          { { 1000.0, 24000, 1500.0 }, { 1000.0, 24000, 2000.0 }, { 1000.0, 24000, 2500.0 }, { 1000.0, 24000, 1500.0 } } },
        { "a restart keeps the line after what was placed", 48000.0, 480, true,
          { { 1000.0, 480, 1010.0 }, { 1000.0, 480, 1020.0 } } },
        { "a restart after a pause starts a block ahead", 48000.0, 480, true,
          { { 1000.0, 480, 1010.0 }, { 1015.0, 480, 1025.0 } } },
        { "a block that sends nothing moves the line on", 48000.0, 480, false,
          { { 1000.0, 480, 1010.0 }, { 1010.0, 480, 0.0, true }, { 1020.0, 480, 1030.0 } } },
        { "a stall over blocks that send nothing still starts afresh", 48000.0, 480, false,
          { { 1000.0, 480, 1010.0 }, { 1010.0, 480, 0.0, true }, { 3000.0, 480, 3010.0 } } },
        { "an empty block places at the line and moves nothing", 48000.0, 480, false,
          { { 1000.0, 480, 1010.0 }, { 1005.0, 0, 1020.0 }, { 1010.0, 480, 1020.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioTimeline line;
        line.restart (c.announced);

        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            if (c.restartBeforeLast && i + 1 == c.calls.size())
                line.restart (c.announced);

            const auto& call = c.calls[i];
            if (call.sendsNothing)
            {
                line.skip (call.samples, c.rate);
                continue;
            }

            const auto placed = line.place (call.nowMs, call.samples, c.rate);
            EXPECT_NEAR (placed.startMs, call.expectedStartMs, 1.0e-9) << "call " << i;
            EXPECT_GE (placed.startMs, call.nowMs) << "call " << i;
            EXPECT_NEAR (placed.msPerSample, 1000.0 / c.rate, 1.0e-12) << "call " << i;
        }
    }
}

// A new sample rate starts a line of its own, and a position outside its
// block counts as the block's last sample.
TEST (AudioTimeline, ANewRateStartsAfreshAndPositionsStayInTheirBlock)
{
    AudioTimeline line;
    line.restart (480);
    line.place (1000.0, 480, 48000.0);

    const auto placed = line.place (1030.0, 240, 96000.0);
    EXPECT_DOUBLE_EQ (placed.startMs, 1035.0);   // 480 samples at 96 kHz ahead
    EXPECT_DOUBLE_EQ (placed.msPerSample, 1000.0 / 96000.0);

    EXPECT_DOUBLE_EQ (placed.at (-5, 240), placed.startMs);
    EXPECT_DOUBLE_EQ (placed.at (239, 240), placed.at (5000, 240));
    EXPECT_DOUBLE_EQ (placed.at (3, 0), placed.startMs);
}

// A device clock that runs apart from the system's is followed by slewing:
// the lead stays bounded and the line never steps.
TEST (AudioTimeline, FollowsTheDevicesDriftWithoutAStep)
{
    for (const double ppm : { -400.0, 400.0 })
    {
        SCOPED_TRACE (ppm);
        AudioTimeline line;
        line.restart (480);

        const double periodMs = 10.0 * (1.0 + ppm * 1.0e-6);
        double expectedNext = 0.0, worstStep = 0.0, leastLead = 1.0e9, mostLead = 0.0;

        for (int n = 0; n < 60000; ++n)   // ten minutes
        {
            const auto placed = line.place (1000.0 + n * periodMs, 480, 48000.0);
            if (n > 0)
                worstStep = std::max (worstStep, std::abs (placed.startMs - expectedNext));
            expectedNext = placed.startMs + 480 * placed.msPerSample;

            if (n > 1000)
            {
                leastLead = std::min (leastLead, line.getLastLeadMs());
                mostLead = std::max (mostLead, line.getLastLeadMs());
            }
        }

        EXPECT_LT (worstStep, 1.0e-6);
        EXPECT_GT (leastLead, 0.0);
        EXPECT_LT (mostLead, 10.0);
        EXPECT_LE (std::abs (line.getSlew()), AudioTimeline::maxSlew);
    }
}
