#include "AudioTimeline.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The steering's time constant: an error of 1 ms bends the spacing by
    // 0.5%, one of 10 ms or more by the whole maxBend.
    constexpr double steerMs = 200.0;

    // A call later than this beyond the line is a stall, not jitter.
    constexpr double leastStallMs = 10.0;

    // However far ahead of real time a host runs, a block's samples keep this
    // part of their length, so they never share one time and stay in order.
    constexpr double leastSpacing = 0.001;

    // How fast the top of the band the line is steered into comes down, as
    // a part of the blocks' length: a device clock's most drift, twice over.
    constexpr double settleBend = 2.0 * HostCallWindows::maxDrift;

    // The most the line rises while every call still finds its block ahead.
    constexpr double gentleBend = 0.15 * AudioTimeline::maxBend;
}

void AudioTimeline::useRate (double sampleRate) noexcept
{
    if (! isUsableRate (sampleRate))
        sampleRate = rate > 0.0 ? rate : fallbackRate;

    if (sampleRate != rate)
    {
        rate = sampleRate;
        nominalMsPerSample = 1000.0 / sampleRate;
        fresh = true;
    }
}

double AudioTimeline::bandPart (int levelCalls) noexcept
{
    // The mean of few calls strays further: the band covers about three of
    // its standard errors.
    return std::max (jitterMargin, 1.0 / std::sqrt ((double) std::max (1, levelCalls)));
}

double AudioTimeline::stallMs() const noexcept
{
    // Until the calls have told their jitter, a call up to half a block late
    // may be jitter; once they have, a call later than twice that is not,
    // and learning it as jitter would hold the line that much ahead for as
    // long as the windows keep it.
    const double halfBlockMs = 0.5 * longestBlock * nominalMsPerSample;
    return std::max (leastStallMs, calls.knowsJitter() ? std::min (halfBlockMs, 2.0 * calls.jitterMs()) : halfBlockMs);
}

void AudioTimeline::startLine (double nowMs, int numSamples, double delayMs, double queuedMs, bool sameHost) noexcept
{
    // A block ahead (the longest the host announced, if longer than its
    // first): a call up to a device period late, or the host's other blocks
    // of that period, still find their blocks ahead of them while the line
    // learns the host's pace. It then steers back within a second or two.
    gridMs = nowMs;
    offsetMs = std::max (numSamples, announced) * nominalMsPerSample + marginMs;
    carriedDelayMs = delayMs;

    // What the old line placed, and what was queued beside it, may still
    // wait in the output's queue: the new line begins after it, and steers
    // back from there.
    if (queuedMs > gridMs + offsetMs + carriedDelayMs)
        offsetMs = queuedMs - gridMs - carriedDelayMs;

    // Until the windows show how the calls spread, the blocks of a period
    // the host announced may come back to back, on top of the lead the line
    // starts with.
    calls.reset (nominalMsPerSample, 2.0 * std::max (numSamples, announced) * nominalMsPerSample, sameHost);
    followsBand = false;
    capMs = leadCapMs();
    pressedMs = 0.0;

    // The first call anchors the grid: it says nothing of how the calls
    // spread, and a host that pre-fills its buffers makes it the latest.
    lastCallMs = lastCallGridMs = nowMs;
    lastCounted = false;

    idleSamples = 0;
    hasLine = true;
    fresh = false;
}

BlockPlacement AudioTimeline::place (double nowMs, int numSamples, double sampleRate, double delayMs, double afterMs) noexcept
{
    const int n = std::max (0, numSamples);
    useRate (sampleRate);
    knownNowMs = nowMs;
    targetDelayMs = std::isfinite (delayMs) ? std::max (0.0, delayMs) : 0.0;
    if (! std::isfinite (afterMs))
        afterMs = noTime;

    // Everything queued so far is due by then.
    const double queuedMs = std::max (placedEndMs, afterMs);

    // (A new line for idleness is the same host's: the jitter learned of
    // it stays.)
    const bool idleRestart = ! fresh && idleSamples >= (std::int64_t) (rate * idleRestartSeconds) && nowMs >= queuedMs;
    if (idleRestart)
        fresh = true;

    if (fresh)
        longestBlock = 0;

    if (fresh || n > longestBlock)
    {
        longestBlock = n;
        calls.setWindowLength (std::max ((std::int64_t) (rate * HostCallWindows::windowSeconds), 4 * (std::int64_t) n));
    }

    double x = 0.0;

    if (fresh)
    {
        startLine (nowMs, n, targetDelayMs, queuedMs, idleRestart);
    }
    else
    {
        // A higher delay takes effect at once: later never reorders.
        carriedDelayMs = std::max (carriedDelayMs, targetDelayMs);

        x = nowMs - gridMs;
        const double lateMs = x - offsetMs;
        if (lateMs > 0.0)
            offsetMs = x;

        // After a stall the calls come wherever the host resumed (later for
        // good, or back where they were once it has caught up): what was
        // learned before tells nothing of it. A call late by what the lead
        // cap pressed off the line before it (the blocks of a period longer
        // than was known, back to back) is no stall.
        const bool stalled = lateMs - pressedMs > stallMs();
        if (stalled)
        {
            calls.forgetCalls();
            followsBand = false;
        }

        // Called in less than half the audio placed since the last call: a
        // block back to back with the one before, which counts only if that
        // one did (blocks of one device period do; a catch-up does not).
        const bool backToBack = nowMs - lastCallMs < 0.5 * (gridMs - lastCallGridMs);
        if (! backToBack)
            pressedMs = 0.0;
        const bool counts = ! stalled && (lastCounted || ! backToBack);

        if (counts)
            calls.noteCall (x, ! backToBack);

        lastCallMs = nowMs;
        lastCallGridMs = gridMs;
        lastCounted = counts;
    }

    // What was queued beside the line (the host's automation sent with
    // a longer delay, or while no line ran) goes first.
    double startMs = gridMs + offsetMs + carriedDelayMs;
    if (startMs < afterMs)
    {
        offsetMs += afterMs - startMs;
        startMs = afterMs;
    }

    idleSamples = 0;
    lastLeadMs = offsetMs - x;

    const double lengthMs = moveOn (n, x, true);
    placedEndMs = nextStartMs;
    return { startMs, n > 0 ? lengthMs / n : nominalMsPerSample };
}

void AudioTimeline::skip (double nowMs, int numSamples, double sampleRate) noexcept
{
    // A line not yet started, or at another rate, is started by the next
    // block placed.
    if (fresh || ! hasLine || (isUsableRate (sampleRate) && sampleRate != rate))
        return;

    const int n = std::max (0, numSamples);
    idleSamples += n;
    const bool timed = nowMs > noTime && std::isfinite (nowMs);
    if (timed)
        knownNowMs = nowMs;
    moveOn (n, timed ? nowMs - gridMs : HUGE_VAL, false);
}

bool AudioTimeline::needsTimeToSkip (int numSamples) const noexcept
{
    // The lead over the latest time known only grows while the blocks send
    // nothing; the time is needed once that could pass the cap.
    return ! fresh && hasLine && gridMs + offsetMs + std::max (0, numSamples) * nominalMsPerSample - knownNowMs > capMs;
}

double AudioTimeline::moveOn (int n, double callX, bool placed) noexcept
{
    if (n == 0)
    {
        nextStartMs = gridMs + offsetMs + carriedDelayMs;
        return 0.0;
    }

    const double blockMs = n * nominalMsPerSample;

    // What the calls showed goes stale while the host sends nothing for
    // long: the line then holds its place.
    const bool stale = ! placed && (double) idleSamples * nominalMsPerSample > HostCallWindows::memoryMs;

    // Steer, in proportion to the error, into the band from the latest call
    // plus the margin to that plus a part of the jitter: a call within the
    // margin lifts the line, a line further ahead than the band comes down.
    // Inside the band it holds: the latest call of a few windows varies with
    // the jitter, and following it up and down would bend the spacing for
    // nothing.
    double offsetChange = 0.0;
    if (const auto learned = calls.learned (gridMs); learned.any && ! stale)
    {
        // What the windows show comes and goes as they move on (the call
        // that came latest leaves, or the one that made the jitter): the top
        // of the band comes down by at most settleBend, so a host that
        // keeps its pattern never has its spacing bent further, unless it
        // fell by more than the jitter (a late call gone). A later call
        // lifts the bottom at once.
        const double bandMs = bandPart (learned.levelCalls) * learned.jitterMs;
        const double lowMs = learned.latestX + marginMs + 0.5 * bandMs;
        double highMs = lowMs + bandMs;
        if (followsBand)
            highMs = std::clamp (bandTopMs - settleBend * blockMs, highMs, highMs + learned.jitterMs);
        bandTopMs = highMs;
        // (A line still coming down from its start, above the band, has no
        // spacing yet to keep: the top follows what the calls show until the
        // line first reaches it, which steering from above it takes as
        // coming within a quarter of the margin.)
        followsBand = followsBand || offsetMs <= highMs + 0.25 * marginMs;

        const double errorMs = offsetMs < lowMs ? offsetMs - lowMs : std::max (0.0, offsetMs - highMs);
        // (A block longer than the time constant corrects its error once,
        // never past it. A line still the margin ahead of every call rises
        // gently: the part of the jitter below it is no call's need yet.)
        const double mostRise = offsetMs >= learned.latestX + marginMs ? gentleBend : maxBend;
        offsetChange = blockMs * std::clamp (learned.drift - errorMs / std::max (steerMs, blockMs), -maxBend, mostRise);
    }

    // A lowered delay is worked off with what the bend leaves.
    double delayChange = 0.0;
    if (carriedDelayMs > targetDelayMs)
    {
        const double room = std::max (0.0, maxBend * blockMs + offsetChange);
        delayChange = -std::min (carriedDelayMs - targetDelayMs, room);
    }

    // A host running ahead of real time, with or without anything to send:
    // the line's next block starts no further ahead of this call than the
    // host's pattern needs, plus the most excess allowed.
    // (Jitter is no running ahead: a call a little earlier than the one that
    // met the limit leaves the line alone.)
    // A cap lowered by what the windows show (a spread smaller than first
    // thought) comes down by bending, like any other error: only a host
    // running ahead presses the blocks closer than that.
    capMs = std::max (leadCapMs(), capMs - maxBend * blockMs);
    if (offsetMs + offsetChange > callX + capMs + calls.jitterMs())
    {
        pressedMs += offsetMs + offsetChange - (callX + capMs);
        offsetChange = callX + capMs - offsetMs;
    }

    // (A block that places nothing may be pressed down to where the last
    // block placed ends: the line beyond it holds nothing.)
    const double leastChange = placed ? (leastSpacing - 1.0) * blockMs
                                      : placedEndMs - (gridMs + offsetMs + carriedDelayMs) - blockMs;
    const double change = std::max (offsetChange + delayChange, leastChange);
    offsetMs += change - delayChange;
    carriedDelayMs += delayChange;
    gridMs += blockMs;
    nextStartMs = gridMs + offsetMs + carriedDelayMs;
    lastBend = change / blockMs;

    if (calls.advance (n, gridMs))
        followsBand = false;
    return blockMs + change;
}
