#include "AudioTimeline.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The steering's time constant: an error of 1 ms bends the spacing by
    // 0.5%, one of 10 ms or more by the whole maxBend.
    constexpr double steerMs = 200.0;

    // A window of the host's calls lasts this long (at least four blocks,
    // and four calls a period apart); the spread of the calls is remembered
    // for about memoryMs.
    constexpr double windowSeconds = 0.25;
    constexpr double memoryMs = 2000.0;

    // Where the calls come is told by the mean of at least this many.
    constexpr int levelCalls = 16;

    // A call later than this beyond the line is a stall, not jitter.
    constexpr double leastStallMs = 10.0;

    // However far ahead of real time a host runs, a block's samples keep this
    // part of their length, so they never share one time and stay in order.
    constexpr double leastSpacing = 0.001;

    // The most drift of the device's clock followed: four times a
    // poor crystal's.
    constexpr double maxDrift = 0.002;

    // How fast the top of the band the line is steered into comes down, as
    // a part of the blocks' length: a device clock's most drift, twice over.
    constexpr double settleBend = 2.0 * maxDrift;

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

double AudioTimeline::bandPart (int calls) noexcept
{
    // The mean of few calls strays further: the band covers about three of
    // its standard errors.
    return std::max (jitterMargin, 1.0 / std::sqrt ((double) std::max (1, calls)));
}

double AudioTimeline::stallMs() const noexcept
{
    return std::max (leastStallMs, 0.5 * longestBlock * nominalMsPerSample);
}

void AudioTimeline::startLine (double nowMs, int numSamples, double delayMs, double queuedMs) noexcept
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

    forgetCalls();
    previous = Window {};
    windowSamples = 0;
    // Until the windows show how the calls spread, the blocks of a period
    // the host announced may come back to back, on top of the lead the line
    // starts with.
    learnedSpreadMs = 2.0 * std::max (numSamples, announced) * nominalMsPerSample;
    learnedJitterMs = 0.0;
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
    targetDelayMs = std::isfinite (delayMs) ? std::max (0.0, delayMs) : 0.0;
    if (! std::isfinite (afterMs))
        afterMs = noTime;

    // Everything queued so far is due by then.
    const double queuedMs = std::max (placedEndMs, afterMs);

    if (! fresh && idleSamples >= (std::int64_t) (rate * idleRestartSeconds) && nowMs >= queuedMs)
        fresh = true;

    if (fresh)
        longestBlock = 0;

    if (fresh || n > longestBlock)
    {
        longestBlock = n;
        windowLength = std::max ((std::int64_t) (rate * windowSeconds), 4 * (std::int64_t) n);
    }

    double x = 0.0;

    if (fresh)
    {
        startLine (nowMs, n, targetDelayMs, queuedMs);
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
            forgetCalls();

        // Called in less than half the audio placed since the last call: a
        // block back to back with the one before, which counts only if that
        // one did (blocks of one device period do; a catch-up does not).
        const bool backToBack = nowMs - lastCallMs < 0.5 * (gridMs - lastCallGridMs);
        if (! backToBack)
            pressedMs = 0.0;
        const bool counts = ! stalled && (lastCounted || ! backToBack);

        if (counts)
            noteCall (x, ! backToBack);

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
    moveOn (n, nowMs - gridMs, false);
}

void AudioTimeline::forgetWindows() noexcept
{
    windowsHeld = nextWindow = 0;
    held = Held {};
    followsBand = false;
}

void AudioTimeline::forgetCalls() noexcept
{
    forgetWindows();
    current = Window {};
}

void AudioTimeline::noteCall (double x, bool paced) noexcept
{
    current.maxX = current.counted ? std::max (current.maxX, x) : x;
    current.minX = current.counted ? std::min (current.minX, x) : x;
    current.counted = true;

    if (paced)
    {
        current.minPacedX = current.pacedCalls > 0 ? std::min (current.minPacedX, x) : x;
        current.sumPacedX += x;
        ++current.pacedCalls;
    }
}

void AudioTimeline::relearn() noexcept
{
    Held h;

    // How the calls spread within each window: jitter and blocks back to
    // back, which stay the host's for as long as the windows are kept. The
    // newest windows of about two seconds count (at least four windows,
    // whose sixteen blocks or more tell the jitter of long blocks): what a
    // host did longer ago need not hold the line back now.
    const int count = (int) windows.size();
    const double windowMs = (double) windowLength * nominalMsPerSample;
    const int kept = std::min (windowsHeld, std::clamp ((int) (memoryMs / windowMs), 4, count));

    // Where the calls' mean stands: a device clock that runs apart from the
    // system's moves it steadily, so a line is fitted through the kept
    // windows' means; it tells how fast (the drift) and where it stands.
    double st = 0.0, sx = 0.0, stt = 0.0, stx = 0.0, sxx = 0.0, sumX = 0.0;
    int fitted = 0;

    for (int i = 1; i <= kept; ++i)
    {
        const auto& w = windows[(size_t) ((nextWindow - i + count) % count)];
        if (! w.counted)
            continue;

        if (! w.fellBehind)
            h.spreadMs = std::max (h.spreadMs, w.maxX - w.minX);
        if (w.pacedCalls == 0)
            continue;

        h.jitterMs = std::max (h.jitterMs, w.maxX - w.minPacedX);

        const double t = w.endGridMs - 0.5 * w.lengthMs - gridMs;
        const double x = w.meanPacedX();
        st += t;
        sx += x;
        stt += t * t;
        stx += t * x;
        sxx += x * x;
        ++fitted;

        if (h.levelCalls < levelCalls)
        {
            sumX += w.sumPacedX;
            h.levelCalls += w.pacedCalls;
        }
    }

    h.atGridMs = gridMs;
    const double d = fitted * stt - st * st;
    if (fitted >= 3 && d > 0.0)
    {
        // A slope the scatter of the windows' means could make by chance
        // (few calls a window, as with long blocks, and much jitter) is no
        // drift: it takes five windows or more, a standard error within a
        // quarter of the most drift followed, and three of them.
        const double slope = (fitted * stx - st * sx) / d;
        const double level = (sx - slope * st) / fitted;
        const double scatter = std::max (0.0, sxx - level * sx - slope * stx) / std::max (1, fitted - 2);
        const double slopeError2 = fitted * scatter / d;
        if (fitted >= 5 && slopeError2 < 0.0625 * maxDrift * maxDrift && slope * slope > 9.0 * slopeError2)
            h.drift = std::clamp (slope, -maxDrift, maxDrift);
        h.levelMs = (sx - h.drift * st) / fitted;
        h.hasLevel = true;
    }
    else if (h.levelCalls > 0)
    {
        h.levelMs = sumX / h.levelCalls;
        h.hasLevel = true;
    }
    else if (windowsHeld > 0)
    {
        // Calls only back to back: the latest of the newest window.
        h.levelMs = windows[(size_t) ((nextWindow - 1 + count) % count)].maxX;
        h.hasLevel = true;
    }

    // How far above the calls' mean the latest of each window came: the
    // mean of a window of few calls (long blocks) strays with its jitter,
    // so each window's latest is read against the fitted mean of them all.
    for (int i = 1; i <= kept && h.levelCalls > 0; ++i)
    {
        const auto& w = windows[(size_t) ((nextWindow - i + count) % count)];
        if (w.pacedCalls > 0)
        {
            const double t = w.endGridMs - 0.5 * w.lengthMs - gridMs;
            h.aboveMeanMs = std::max (h.aboveMeanMs, w.maxX - (h.levelMs + h.drift * t));
        }
    }

    held = h;
}

AudioTimeline::Learned AudioTimeline::learned() const noexcept
{
    // The jitter learned stays through windows dropped (after a stall, or
    // a host running ahead): it is the host's, wherever its calls come.
    Learned l;
    l.jitterMs = learnedJitterMs;
    l.levelCalls = held.levelCalls;
    l.drift = held.drift;

    if (current.pacedCalls > 0)
        l.jitterMs = std::max (l.jitterMs, current.maxX - current.minPacedX);

    // Where the latest calls come now: where the calls' mean stands now,
    // plus the most the latest call of a window came above it; and any call
    // of the window under way (its own few calls tell no mean).
    if (held.hasLevel)
    {
        l.latestX = held.levelMs + held.drift * (gridMs - held.atGridMs) + (held.levelCalls > 0 ? held.aboveMeanMs : 0.0);
        l.any = true;
    }

    if (current.counted)
    {
        l.latestX = l.any ? std::max (l.latestX, current.maxX) : current.maxX;
        l.any = true;
    }

    return l;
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
    const bool stale = ! placed && (double) idleSamples * nominalMsPerSample > memoryMs;

    // Steer, in proportion to the error, into the band from the latest call
    // plus the margin to that plus a part of the jitter: a call within the
    // margin lifts the line, a line further ahead than the band comes down.
    // Inside the band it holds: the latest call of a few windows varies with
    // the jitter, and following it up and down would bend the spacing for
    // nothing.
    double offsetChange = 0.0;
    if (const auto calls = learned(); calls.any && ! stale)
    {
        // What the windows show comes and goes as they move on (the call
        // that came latest leaves, or the one that made the jitter): the top
        // of the band comes down by at most settleBend, so a host that
        // keeps its pattern never has its spacing bent further, unless it
        // fell by more than the band (a late call gone, the jitter less). A
        // later call lifts the bottom at once.
        const double bandMs = bandPart (calls.levelCalls) * calls.jitterMs;
        const double lowMs = calls.latestX + marginMs + 0.5 * bandMs;
        double highMs = lowMs + bandMs;
        if (followsBand)
            highMs = std::clamp (bandTopMs - settleBend * blockMs, highMs, highMs + bandMs);
        bandTopMs = highMs;
        followsBand = true;

        const double errorMs = offsetMs < lowMs ? offsetMs - lowMs : std::max (0.0, offsetMs - highMs);
        // (A block longer than the time constant corrects its error once,
        // never past it. A line still the margin ahead of every call rises
        // gently: the part of the jitter below it is no call's need yet.)
        const double mostRise = offsetMs >= calls.latestX + marginMs ? gentleBend : maxBend;
        offsetChange = blockMs * std::clamp (calls.drift - errorMs / std::max (steerMs, blockMs), -maxBend, mostRise);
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
    if (offsetMs + offsetChange > callX + capMs + learnedJitterMs)
    {
        pressedMs += offsetMs + offsetChange - (callX + capMs);
        offsetChange = callX + capMs - offsetMs;
    }

    // (A block that places nothing may be pressed to no length at all.)
    const double change = std::max (offsetChange + delayChange, ((placed ? leastSpacing : 0.0) - 1.0) * blockMs);
    offsetMs += change - delayChange;
    carriedDelayMs += delayChange;
    gridMs += blockMs;
    nextStartMs = gridMs + offsetMs + carriedDelayMs;
    lastBend = change / blockMs;

    advanceWindows (n);
    return blockMs + change;
}

void AudioTimeline::advanceWindows (int n) noexcept
{
    // A window ends once it holds enough of the host's time and enough
    // calls a period apart to tell where they come, or four times that
    // time (a host running ahead of real time calls back to back; so does
    // one that splits a long period into blocks, whose window then holds
    // whole periods).
    windowSamples += n;
    const bool enoughCalls = current.pacedCalls >= 4 || windowSamples >= 4 * windowLength;
    if (windowSamples < windowLength || ! enoughCalls)
        return;

    const double windowMs = (double) windowSamples * nominalMsPerSample;
    windowSamples = 0;

    if (current.counted)
    {
        // The calls came earlier against the grid by more than a quarter of
        // a window, beyond their jitter: the host ran ahead of real time,
        // and neither this window nor those before it tell where its calls
        // come now.
        const double aheadMs = 0.25 * (double) windowLength * nominalMsPerSample + learnedJitterMs;
        const bool ranAhead = previous.counted && (current.maxX < previous.maxX - aheadMs
                                                   || current.minX < previous.minX - aheadMs);

        if (ranAhead)
        {
            forgetWindows();
        }
        else
        {
            current.endGridMs = gridMs;
            current.lengthMs = windowMs;
            // (A window in which the calls fell behind by less than that, as
            // the host starts to run ahead, shows no spread of its pattern.)
            current.fellBehind = previous.counted && current.minX < previous.minX - learnedJitterMs - marginMs;
            windows[(size_t) nextWindow] = current;
            nextWindow = (nextWindow + 1) % (int) windows.size();
            windowsHeld = std::min (windowsHeld + 1, (int) windows.size());

            relearn();
            learnedSpreadMs = held.spreadMs;
            learnedJitterMs = held.jitterMs;
        }

        previous = current;
    }

    current = Window {};
}
