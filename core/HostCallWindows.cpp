#include "HostCallWindows.h"

#include <algorithm>

namespace
{
    // Calls that fell behind the window's before by no more than their
    // jitter and this came where the host's pattern puts them.
    constexpr double fallSlackMs = 1.0;
}

void HostCallWindows::reset (double perSample, double assumedSpreadMs, bool keepJitter) noexcept
{
    msPerSample = perSample;
    windowSamples = 0;
    forgetCalls();
    previous = Window {};
    learnedSpreadMs = assumedSpreadMs;
    if (! keepJitter)
        learnedJitterMs = 0.0;
}

void HostCallWindows::forgetWindows() noexcept
{
    windowsHeld = nextWindow = 0;
    held = Held {};
}

void HostCallWindows::forgetCalls() noexcept
{
    forgetWindows();
    current = Window {};
}

void HostCallWindows::noteCall (double x, bool paced) noexcept
{
    current.maxX = current.counted ? std::max (current.maxX, x) : x;
    current.minX = current.counted ? std::min (current.minX, x) : x;
    current.counted = true;

    if (paced)
    {
        current.maxPacedX = current.pacedCalls > 0 ? std::max (current.maxPacedX, x) : x;
        current.minPacedX = current.pacedCalls > 0 ? std::min (current.minPacedX, x) : x;
        current.sumPacedX += x;
        ++current.pacedCalls;
    }
}

void HostCallWindows::relearn (double gridMs) noexcept
{
    Held h;

    // How the calls spread within each window: jitter and blocks back to
    // back, which stay the host's for as long as the windows are kept. The
    // newest windows of about two seconds count (at least four windows,
    // whose sixteen blocks or more tell the jitter of long blocks): what a
    // host did longer ago need not hold the line back now.
    const int count = (int) windows.size();
    const double windowMs = (double) windowLength * msPerSample;
    const int leastKept = std::min (windowsHeld, std::clamp ((int) (memoryMs / windowMs), 4, count));

    // The latest and the earliest of few calls fall short of the host's by
    // chance (of sixteen calls of even jitter, the latest falls a quarter of
    // its range short about once a minute with long periods): older windows
    // count too, until they hold jitterCalls calls a period apart.
    int kept = 0;
    for (int pacedKept = 0; kept < windowsHeld && (kept < leastKept || pacedKept < jitterCalls);)
        pacedKept += windows[(size_t) ((nextWindow - ++kept + count) % count)].pacedCalls;

    // Where the calls' mean stands: a device clock that runs apart from the
    // system's moves it steadily, so a line is fitted through the kept
    // windows' means; it tells how fast (the drift) and where it stands.
    double st = 0.0, sx = 0.0, stt = 0.0, stx = 0.0, sxx = 0.0, sumX = 0.0;
    int fitted = 0, pacedFitted = 0;

    for (int i = 1; i <= kept; ++i)
    {
        const auto& w = windows[(size_t) ((nextWindow - i + count) % count)];
        if (! w.counted)
            continue;

        if (! w.fellBehind)
            h.spreadMs = std::max (h.spreadMs, w.maxX - w.minX);
        if (w.pacedCalls == 0)
            continue;

        h.jitterMs = std::max (h.jitterMs, w.maxPacedX - w.minPacedX);

        const double t = w.endGridMs - 0.5 * w.lengthMs - gridMs;
        const double x = w.meanPacedX();
        st += t;
        sx += x;
        stt += t * t;
        stx += t * x;
        sxx += x * x;
        ++fitted;
        pacedFitted += w.pacedCalls;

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
        // quarter of the most drift followed, and five of them (a fit made
        // as every window ends would find three by chance within minutes).
        const double slope = (fitted * stx - st * sx) / d;
        const double level = (sx - slope * st) / fitted;
        // (The means of so few windows may lie closer to a line by chance
        // than their calls' jitter lets them: each is taken to stray by at
        // least what the mean of its calls would if they scattered by a
        // quarter of the jitter, the part of its range one deviation spans.)
        const double fittedCalls = (double) pacedFitted / fitted;
        const double scatter = std::max (std::max (0.0, sxx - level * sx - slope * stx) / std::max (1, fitted - 2),
                                         h.jitterMs * h.jitterMs / (16.0 * fittedCalls));
        const double slopeError2 = fitted * scatter / d;
        if (fitted >= 5 && slopeError2 < 0.0625 * maxDrift * maxDrift && slope * slope > 25.0 * slopeError2)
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
    // So is its earliest: a window of few calls shows only part of the
    // jitter, which the latest and earliest of all the windows show whole.
    double belowMeanMs = 0.0;
    for (int i = 1; i <= kept && h.levelCalls > 0; ++i)
    {
        const auto& w = windows[(size_t) ((nextWindow - i + count) % count)];
        if (w.pacedCalls > 0)
        {
            const double t = w.endGridMs - 0.5 * w.lengthMs - gridMs;
            h.aboveMeanMs = std::max (h.aboveMeanMs, w.maxPacedX - (h.levelMs + h.drift * t));
            belowMeanMs = std::max (belowMeanMs, h.levelMs + h.drift * t - w.minPacedX);
        }
    }
    h.jitterMs = std::max (h.jitterMs, h.aboveMeanMs + belowMeanMs);

    held = h;
}

HostCallWindows::Learned HostCallWindows::learned (double gridMs) const noexcept
{
    // The jitter learned stays through windows dropped (after a stall, or
    // a host running ahead): it is the host's, wherever its calls come.
    Learned l;
    l.jitterMs = learnedJitterMs;
    l.levelCalls = held.levelCalls;
    l.drift = held.drift;

    if (current.pacedCalls > 0)
        l.jitterMs = std::max (l.jitterMs, current.maxPacedX - current.minPacedX);

    // Where the latest calls come now: where the calls' mean stands now,
    // plus the most the latest call of a window came above it; and any call
    // a period apart of the window under way (its own few calls tell no
    // mean; blocks back to back come earlier than theirs, unless the host
    // ran ahead, which leaves its first calls behind).
    if (held.hasLevel)
    {
        l.latestX = held.levelMs + held.drift * (gridMs - held.atGridMs) + (held.levelCalls > 0 ? held.aboveMeanMs : 0.0);
        l.any = true;
    }

    if (current.pacedCalls > 0)
    {
        l.latestX = l.any ? std::max (l.latestX, current.maxPacedX) : current.maxPacedX;
        l.any = true;
    }

    return l;
}

bool HostCallWindows::advance (int n, double gridMs) noexcept
{
    // A window ends once it holds enough of the host's time and enough
    // calls a period apart to tell where they come, or four times that
    // time (a host running ahead of real time calls back to back; so does
    // one that splits a long period into blocks, whose window then holds
    // whole periods).
    windowSamples += n;
    const bool enoughCalls = current.pacedCalls >= 4 || windowSamples >= 4 * windowLength;
    if (windowSamples < windowLength || ! enoughCalls)
        return false;

    const double windowMs = (double) windowSamples * msPerSample;
    windowSamples = 0;
    bool dropped = false;

    if (current.counted)
    {
        // The calls came earlier against the grid by more than a quarter of
        // a window, beyond their jitter: the host ran ahead of real time,
        // and neither this window nor those before it tell where its calls
        // come now.
        const double aheadMs = 0.25 * (double) windowLength * msPerSample + learnedJitterMs;
        const bool ranAhead = previous.counted && (current.maxX < previous.maxX - aheadMs
                                                   || current.minX < previous.minX - aheadMs);

        if (ranAhead)
        {
            forgetWindows();
            dropped = true;
        }
        else
        {
            current.endGridMs = gridMs;
            current.lengthMs = windowMs;
            // (A window in which the calls fell behind by less than that, as
            // the host starts to run ahead, shows no spread of its pattern.)
            current.fellBehind = previous.counted && current.minX < previous.minX - learnedJitterMs - fallSlackMs;
            windows[(size_t) nextWindow] = current;
            nextWindow = (nextWindow + 1) % (int) windows.size();
            windowsHeld = std::min (windowsHeld + 1, (int) windows.size());

            // (Windows of calls only back to back tell no jitter: what was
            // learned of it stays.)
            relearn (gridMs);
            learnedSpreadMs = held.spreadMs;
            if (held.levelCalls > 0)
                learnedJitterMs = held.jitterMs;
        }

        previous = current;
    }

    current = Window {};
    return dropped;
}
