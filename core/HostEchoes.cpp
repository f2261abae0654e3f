#include "HostEchoes.h"

#include <juce_core/juce_core.h>

void HostEchoes::noteReported (int index, int value, double nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    auto& r = reports[(size_t) index];

    // Reports the host had its time to hand back are not carried into a new
    // run of them.
    if (r.expiredAt (nowMs))
        r.count = 0;

    if (r.count == capacity)
    {
        r.first = (r.first + 1) % capacity;
        --r.count;
    }

    r.values[(size_t) ((r.first + r.count) % capacity)] = (std::uint16_t) juce::jlimit (0, 0xffff, value);
    ++r.count;
    r.lastReportMs = nowMs;
}

bool HostEchoes::isEcho (int index, int value, double nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return false;

    auto& r = reports[(size_t) index];

    if (r.count == 0 || r.expiredAt (nowMs))
    {
        r.count = 0;
        return false;
    }

    // The oldest matching report: of a sweep that passed one value twice, the
    // later pass stays expected.
    for (int i = 0; i < r.count; ++i)
    {
        if (r.at (i) == value)
        {
            r.first = (r.first + i + 1) % capacity;
            r.count -= i + 1;
            return true;
        }
    }

    return false;
}
