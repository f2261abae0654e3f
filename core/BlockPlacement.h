#pragma once

#include <algorithm>

// Where one audio block's samples fall on the output's clock: sample i of the
// block is due at startMs + i * msPerSample.
struct BlockPlacement
{
    double startMs = 0.0;
    double msPerSample = 0.0;

    // The time of a position. Everything placed in a block, the clock's
    // messages and the host's events alike, is timed by this one sum: two
    // messages on one sample then get the same time, and leave in the order
    // they were queued, however the arithmetic rounds.
    double time (int position) const noexcept { return startMs + position * msPerSample; }

    // Hosts sometimes hand events a position outside their block; such an
    // event counts as the block's last sample, so it can neither overtake
    // the block nor hold back the next one.
    double at (int position, int numSamples) const noexcept
    {
        return time (std::clamp (position, 0, std::max (0, numSamples - 1)));
    }

    BlockPlacement delayedBy (double ms) const noexcept { return { startMs + ms, msPerSample }; }
};
