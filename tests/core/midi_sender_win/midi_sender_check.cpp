// The MIDI output's sender and its wake-up semaphore as Windows runs them: a
// Win32 semaphore that the audio thread posts without a lock, timed waits in
// whole milliseconds, and a device called from the sender's own thread only.
// Real time here is Windows' (under Wine); the bounds are loose, and what must
// hold exactly (order, nothing early, nothing lost) is checked exactly. The
// sender's lateness over some seconds of clock and notes is printed, not
// judged. Prints one line per check and exits 1 when any failed.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "core/MidiOutputSender.h"
#include "core/WakeSemaphore.h"
#include "support/CheckLines.h"
#include "support/SenderTiming.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <mutex>
#include <thread>
#include <vector>

namespace
{
    CheckLines lines ("midi-sender");

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    struct Received
    {
        std::vector<juce::uint8> bytes;
        double dueMs, sentMs;
        std::thread::id thread;
    };

    struct RecordingDevice final : MidiOutputSink
    {
        void sendMessageNow (const juce::MidiMessage& m, double dueMs, double sentMs) override
        {
            const std::lock_guard<std::mutex> lk (lock);
            received.push_back ({ std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()),
                                  dueMs, sentMs, std::this_thread::get_id() });
        }

        std::vector<Received> snapshot()
        {
            const std::lock_guard<std::mutex> lk (lock);
            return received;
        }

        std::mutex lock;
        std::vector<Received> received;
    };

    // Polls until `count` messages arrived or the (loose) time is up.
    std::vector<Received> waitForMessages (RecordingDevice& device, size_t count, double timeoutMs)
    {
        const double until = nowMs() + timeoutMs;
        for (;;)
        {
            auto got = device.snapshot();
            if (got.size() >= count || nowMs() > until)
                return got;
            juce::Thread::sleep (2);
        }
    }

    void semaphoreChecks()
    {
        WakeSemaphore wake;

        lines.check (! wake.wait (0.0), "a wait of no time with nothing posted returns at once, without a wake-up");

        wake.post();
        double t0 = nowMs();
        lines.check (wake.wait (5000.0) && nowMs() - t0 < 1000.0, "a wake-up posted before the wait is taken at once");

        t0 = nowMs();
        const bool woken = wake.wait (30.0);
        const double waited = nowMs() - t0;
        lines.check (! woken && waited >= 20.0 && waited < 2000.0,
                     "a wait of 30 ms with nothing posted times out after " + juce::String (waited, 1) + " ms");

        std::thread poster ([&wake] { juce::Thread::sleep (50); wake.post(); });
        t0 = nowMs();
        const bool fromThread = wake.wait (10000.0);
        poster.join();
        lines.check (fromThread && nowMs() - t0 < 5000.0, "a wake-up posted by another thread ends a long wait");
    }

    void timingChecks()
    {
        std::atomic<MidiOutputSender::Clock> clock { &juce::Time::getMillisecondCounterHiRes };
        auto device = std::make_unique<RecordingDevice>();
        auto& rec = *device;
        MidiOutputSender sender (std::move (device), clock);

        std::vector<juce::uint8> dump (300, 0x11);
        dump.front() = 0xf0;
        dump.back() = 0xf7;

        // Queued out of time order: each goes at its time, equal times in the
        // order queued.
        const double t0 = nowMs();
        const juce::uint8 a[] { 0x90, 1, 1 }, b[] { 0x90, 2, 1 }, c[] { 0x90, 3, 1 }, d[] { 0xf8 };
        sender.queue (a, 3, t0 + 40.0);
        sender.queue (b, 3, t0 + 10.0);
        sender.queue (c, 3, t0 + 10.0);
        sender.queue (d, 1, t0);
        sender.queue (dump.data(), (int) dump.size(), t0 + 20.0);

        const auto got = waitForMessages (rec, 5, 5000.0);
        const std::vector<std::vector<juce::uint8>> expected { { 0xf8 }, { 0x90, 2, 1 }, { 0x90, 3, 1 }, dump, { 0x90, 1, 1 } };
        std::vector<std::vector<juce::uint8>> order;
        bool early = false, onSenderThread = true;
        double latest = 0.0;
        for (const auto& r : got)
        {
            order.push_back (r.bytes);
            early = early || r.sentMs < r.dueMs;
            latest = juce::jmax (latest, r.sentMs - r.dueMs);
            onSenderThread = onSenderThread && r.thread != std::this_thread::get_id();
        }

        lines.check (order == expected, "messages go in time order, equal times in the order queued, the SysEx whole");
        lines.check (! early, "no message goes before its time");
        lines.check (onSenderThread, "only the sender's thread calls the device");
        lines.note ("latest message: " + juce::String (latest, 2) + " ms after its time");

        // The tests' barrier hands over what is not yet due.
        const juce::uint8 later[] { 0xfc };
        sender.queue (later, 1, nowMs() + 60000.0);
        sender.deliverQueued();
        const auto all = rec.snapshot();
        lines.check (all.size() == 6 && all.back().bytes == std::vector<juce::uint8> { 0xfc },
                     "everything queued is handed over by the barrier");
    }

    void producerChecks()
    {
        // One thread queues as the audio thread does (never waiting: a full
        // queue refuses, and this producer simply tries again), while the
        // sender hands everything over: many times round the queue, in order.
        std::atomic<MidiOutputSender::Clock> clock { &juce::Time::getMillisecondCounterHiRes };
        auto device = std::make_unique<RecordingDevice>();
        auto& rec = *device;
        constexpr int messages = 40000;
        int refused = 0;
        std::vector<Received> got;

        {
            MidiOutputSender sender (std::move (device), clock);

            std::thread producer ([&]
            {
                for (int i = 0; i < messages; ++i)
                {
                    const juce::uint8 m[] { 0xb0, (juce::uint8) ((i >> 7) & 0x7f), (juce::uint8) (i & 0x7f) };
                    while (! sender.queue (m, 3, nowMs()))
                    {
                        ++refused;
                        std::this_thread::yield();
                    }
                }
            });
            producer.join();
            sender.deliverQueued();
            got = rec.snapshot();   // the device goes with its sender
        }

        bool inOrder = got.size() == (size_t) messages;
        for (size_t i = 0; inOrder && i < got.size(); ++i)
            inOrder = got[i].bytes.size() == 3 && (int) (got[i].bytes[1] * 128 + got[i].bytes[2]) == (int) (i % 16384);
        lines.check (inOrder, juce::String (messages) + " messages from another thread all arrive, in order");
        lines.note ("a full queue refused " + juce::String (refused) + " tries");
    }

    void stopChecks()
    {
        // A sender stops promptly with a message still waiting for its time;
        // that message never reaches the device.
        std::atomic<MidiOutputSender::Clock> clock { &juce::Time::getMillisecondCounterHiRes };
        auto device = std::make_unique<RecordingDevice>();
        auto* rec = device.get();
        size_t received = 0;
        const double t0 = nowMs();
        {
            MidiOutputSender sender (std::move (device), clock);
            const juce::uint8 m[] { 0xf8 };
            sender.queue (m, 1, nowMs() + 60000.0);
            juce::Thread::sleep (20);
            received = rec->snapshot().size();
        }
        lines.check (received == 0 && nowMs() - t0 < 5000.0, "a sender stops at once, with a message still waiting");
    }

    void latenessChecks()
    {
        // The thread raises itself (JUCE's real-time start would move the
        // whole host process into the real-time class): in this program's
        // normal class that is time-critical.
        int priority = THREAD_PRIORITY_ERROR_RETURN;
        const auto timing = SenderTiming::run (8.0, [&priority] { priority = GetThreadPriority (GetCurrentThread()); });

        lines.check (priority == THREAD_PRIORITY_TIME_CRITICAL,
                     "the sender's thread runs at time-critical priority (" + juce::String (priority) + ")");
        lines.note ("lateness: " + timing.describeLateness());
        lines.note ("pulse gaps off by more than a period: " + juce::String (timing.pulseGapsOffByAPeriod)
                    + " of " + juce::String (timing.pulseGaps));
    }
}

int main()
{
    semaphoreChecks();
    timingChecks();
    producerChecks();
    stopChecks();
    latenessChecks();
    return lines.finish();
}
