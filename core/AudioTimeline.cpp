#include "AudioTimeline.h"

#include <algorithm>
#include <cmath>

double BlockPlacement::at (int position, int numSamples) const noexcept
{
    const int last = std::max (0, numSamples - 1);
    return startMs + std::clamp (position, 0, last) * msPerSample;
}

void AudioTimeline::restart (int blockSize) noexcept
{
    announcedBlock = std::max (0, blockSize);
    fresh = true;
}

void AudioTimeline::measureBlocks (int longest) noexcept
{
    longestBlock = longest;
    const int block = std::max (announcedBlock, longestBlock);
    headroomMs = block * nominalMsPerSample;
    windowLength = std::max<std::int64_t> ((std::int64_t) (rate / 2.0), 4 * (std::int64_t) block);
}

void AudioTimeline::startLine (double nowMs) noexcept
{
    double start = nowMs + headroomMs;

    // What was placed on the old line may still wait in the output's queue:
    // the new line begins after it, so nothing overtakes it. A line that ran
    // away from real time is dropped instead, or the synth would wait for it.
    if (hasLine && nextStartMs > start && nextStartMs <= start + maxAheadMs)
        start = nextStartMs;

    nextStartMs = start;
    slew = 0.0;
    windowSamples = 0;
    windowHasLead = false;
    fresh = false;
    hasLine = true;
}

BlockPlacement AudioTimeline::place (double nowMs, int numSamples, double sampleRate) noexcept
{
    const int n = std::max (0, numSamples);

    if (sampleRate != rate)
    {
        if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
            return { nowMs, 0.0 };

        rate = sampleRate;
        nominalMsPerSample = 1000.0 / sampleRate;
        fresh = true;
    }

    if (! fresh)
    {
        if (n > longestBlock)
            measureBlocks (n);

        const double lead = nextStartMs - nowMs;

        if (! (lead >= -headroomMs && lead <= headroomMs + maxAheadMs))
            fresh = true;                // a stall, or a host running ahead of real time
        else if (lead < 0.0)
            nextStartMs = nowMs;         // late: the block goes now, never in the past
    }

    if (fresh)
    {
        measureBlocks (n);
        startLine (nowMs);
    }

    lastLeadMs = nextStartMs - nowMs;
    windowMinLeadMs = windowHasLead ? std::min (windowMinLeadMs, lastLeadMs) : lastLeadMs;
    windowHasLead = true;

    const BlockPlacement placement { nextStartMs, nominalMsPerSample * (1.0 + slew) };
    moveOn (n);
    return placement;
}

void AudioTimeline::skip (int numSamples, double sampleRate) noexcept
{
    // A line not yet started, or at another rate, is started by the next
    // block placed.
    if (! fresh && sampleRate == rate)
        moveOn (std::max (0, numSamples));
}

void AudioTimeline::moveOn (int n) noexcept
{
    nextStartMs += n * nominalMsPerSample * (1.0 + slew);
    windowSamples += n;

    // Once a window: steer the least lead of the window towards half a block.
    // A quarter of the difference a window keeps the steering smooth; it
    // settles the drift of the device's clock against the system's within a
    // fraction of a millisecond.
    if (windowSamples >= windowLength)
    {
        if (windowHasLead)
        {
            const double excessMs = windowMinLeadMs - 0.5 * headroomMs;
            const double windowMs = (double) windowSamples * nominalMsPerSample;
            slew = std::clamp (-excessMs / (4.0 * windowMs), -maxSlew, maxSlew);
        }

        windowSamples = 0;
        windowHasLead = false;
    }
}
