#include "HostEchoes.h"

#include <juce_core/juce_core.h>

void HostEchoes::setBlockLength (double blockMs) noexcept
{
    wait = blockMs > 0.0 ? juce::jlimit (shortestWaitMs, windowMs, echoBlocks * blockMs) : windowMs;
}

void HostEchoes::noteReported (int index, int value, double nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    auto& r = reports[(size_t) index];

    // Reports the host had its time to hand back are not carried into a new
    // run of them.
    if (r.expiredAt (nowMs, wait))
        r.count = 0;

    if (r.count == capacity)
        r.dropOldest (1);

    const auto s = r.slot (r.count);
    r.values[s] = (std::uint16_t) juce::jlimit (0, 0xffff, value);
    r.reportedMs[s] = nowMs;
    ++r.count;
    r.lastReportMs = nowMs;
}

bool HostEchoes::isEcho (int index, int value, double nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return false;

    auto& r = reports[(size_t) index];

    if (r.count == 0 || r.expiredAt (nowMs, wait))
    {
        r.count = 0;
        return false;
    }

    // The oldest matching report: of a sweep that passed one value twice, the
    // later pass stays expected.
    for (int i = 0; i < r.count; ++i)
    {
        if (r.values[r.slot (i)] == value)
        {
            r.dropOldest (i + 1);
            return true;
        }
    }

    // The host's own value. Reports younger than the wait may still be in the
    // host's queue behind it; the older ones it has passed on or dropped.
    while (r.count > 0 && nowMs - r.reportedMs[r.slot (0)] > wait)
        r.dropOldest (1);

    return false;
}
