#pragma once

#include "core/MidiOutputSender.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// How late the MIDI output's sender hands messages to the device on this
// machine as it is: a song's worth of clock pulses at 120 bpm and sixteenth
// notes, all queued up front, so that only the sender's own thread has to
// keep time. Prints nothing and judges nothing: the timing tools do.
struct SenderTiming
{
    static constexpr double pulseMs = 500.0 / 24.0;
    static constexpr double sixteenthMs = 125.0;

    std::vector<double> lateMs;   // each message, sent minus due
    int pulseGaps = 0;
    int pulseGapsOffByAPeriod = 0;

    // Runs for `seconds`; onSenderThread is called once on the sender's
    // thread, as it hands over the first message.
    static SenderTiming run (double seconds, std::function<void()> onSenderThread = {})
    {
        struct Arrival
        {
            double dueMs, sentMs;
            bool pulse;
        };

        struct TimingDevice final : MidiOutputSink
        {
            void sendMessageNow (const juce::MidiMessage& m, double dueMs, double sentMs) override
            {
                if (arrivals.empty() && firstCall != nullptr)
                    firstCall();
                arrivals.push_back ({ dueMs, sentMs, m.getRawData()[0] == 0xf8 });
            }

            std::function<void()> firstCall;
            std::vector<Arrival> arrivals;   // the sender's thread only, until it has stopped
        };

        std::atomic<MidiOutputSender::Clock> clock { &juce::Time::getMillisecondCounterHiRes };
        auto owned = std::make_unique<TimingDevice>();
        auto* device = owned.get();
        device->firstCall = std::move (onSenderThread);
        device->arrivals.reserve ((size_t) (seconds * 1000.0 / pulseMs + 2.0 * seconds * 1000.0 / sixteenthMs) + 16);

        std::vector<Arrival> arrivals;
        {
            MidiOutputSender sender (std::move (owned), clock);
            const double startMs = clock.load()() + 200.0;

            for (double t = 0.0; t < seconds * 1000.0; t += pulseMs)
            {
                const juce::uint8 pulse[] { 0xf8 };
                sender.queue (pulse, 1, startMs + t);
            }

            for (double t = 0.0; t + sixteenthMs <= seconds * 1000.0; t += sixteenthMs)
            {
                const juce::uint8 on[] { 0x90, 60, 100 }, off[] { 0x80, 60, 0 };
                sender.queue (on, 3, startMs + t);
                sender.queue (off, 3, startMs + t + sixteenthMs * 0.5);
            }

            juce::Thread::sleep ((int) (seconds * 1000.0) + 400);
            sender.deliverDue();
            arrivals = device->arrivals;
        }

        SenderTiming result;
        double lastPulseMs = -1.0;
        for (const auto& a : arrivals)
        {
            result.lateMs.push_back (a.sentMs - a.dueMs);

            if (! a.pulse)
                continue;

            if (lastPulseMs >= 0.0)
            {
                ++result.pulseGaps;
                if (std::abs (a.sentMs - lastPulseMs - pulseMs) > pulseMs)
                    ++result.pulseGapsOffByAPeriod;
            }
            lastPulseMs = a.sentMs;
        }

        return result;
    }

    // "p50 0.05 ms, p99 0.71 ms, max 1.02 ms over 1,280 messages".
    juce::String describeLateness() const
    {
        if (lateMs.empty())
            return "no messages";

        auto sorted = lateMs;
        std::sort (sorted.begin(), sorted.end());
        const auto at = [&sorted] (double part)
        {
            return sorted[(size_t) std::min ((double) sorted.size() - 1.0, std::floor (part * (double) sorted.size()))];
        };

        return "p50 " + juce::String (at (0.5), 2) + " ms, p99 " + juce::String (at (0.99), 2) + " ms, max "
             + juce::String (sorted.back(), 2) + " ms over " + juce::String ((int) sorted.size()) + " messages";
    }
};
