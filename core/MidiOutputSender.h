#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "BlockPlacement.h"
#include "WakeSemaphore.h"

class MidiOutputSender;

// The narrow seam between the engine and an operating system's MIDI output.
// The plug-in fills it with JUCE's device; tests fill it with in-memory ones,
// so everything above it is the same code in both cases.
class MidiOutputSink
{
public:
    virtual ~MidiOutputSink() = default;

    // Hands one complete message to the device. Only the output's sender
    // thread calls it, once the message is due: dueMs is the time it was
    // queued for and nowMs the clock as it goes, both on the ports' clock. The
    // system's device sends at once and needs neither; a test's records them.
    virtual void sendMessageNow (const juce::MidiMessage& message, double dueMs, double nowMs) = 0;

    // The sender that drives this device, told once before its first message:
    // a test's device has it deliver what is queued before reporting.
    virtual void attachedTo (MidiOutputSender&) {}
};

// Stands between the engine and one open output: a queue of fixed size,
// reserved when the output opens, and a thread of its own that hands each
// message to the device at its time.
//
// Whoever queues holds the engine's lock, so one thread queues at a time (the
// audio thread, the message thread or the MIDI input thread). Queueing never
// allocates, locks or waits: a queue without room refuses the message. Only
// the sender thread calls the device, which may take its time (on Windows a
// SysEx returns once the driver has taken all of it) while nobody waits.
//
// Times are milliseconds on the given clock, as doubles, which never wrap:
// each message goes at its time, never before it, in time order, and
// messages of equal time in the order queued.
//
// The thread keeps the synth's time, so it runs ahead of the machine's
// ordinary work: real-time where the system allows it, else at the top of
// the ordinary range (see startSenderThread), and never ahead of the host's
// audio threads.
//
// When the output goes, nothing is left hanging on its synth: what was due
// by then goes out, then a stop if its clock was running, a note-off for
// every note still on and the sustain pedal up where it was down.
//
// Nor when the queue is full: a note-off or pedal up turned away for want of
// room, whose note-on or pedal down was queued, is owed to the synth (a bit
// per key and channel). The next send that finds room queues what is owed
// first, at its own time; should no send come, the thread sends it once
// everything queued before has gone and its time has come. A note-on turned
// away needs nothing.
//
// Queueing wakes the thread only for a message due before the thread means
// to look again: the thread planning to send a message at its time looks
// then for whatever was queued due later.
class MidiOutputSender final : private juce::Thread
{
public:
    using Clock = double (*)() noexcept;

    // The queue's size. Room is given back in the order queued, so the queue
    // holds everything queued while its oldest message waits: at the longest
    // delay (a second) with eight parameters automated in every 256-sample
    // block at 48 kHz, about 100 KB, and beside it many of the largest SysEx
    // the plug-in sends (a 300-byte program dump).
    static constexpr int queueBytes = 256 * 1024;

    // What a message of `size` bytes takes in the queue (a header with its
    // time, size and state, then its bytes in whole words), and the longest
    // message the queue can take at all.
    static constexpr int headerBytes = 12;
    static constexpr int bytesTaken (int size) noexcept { return headerBytes + ((size + 3) & ~3); }
    static constexpr int largestMessage = queueBytes - headerBytes;

    // Starts the thread. The clock is read on every pass, so a test may change
    // it. onRoom, if given, is called on the sender thread whenever sent
    // messages leave room in the queue.
    MidiOutputSender (std::unique_ptr<MidiOutputSink> device, const std::atomic<Clock>& clock,
                      std::function<void()> onRoom = nullptr);

    // Stops the thread, after the device call in progress (if any) returns,
    // what was due by now goes out (as long as the device takes it within
    // closingBudgetMs) and the synth is released of what it holds; what
    // was due later never goes out.
    ~MidiOutputSender() override;

    static constexpr double closingBudgetMs = 100.0;

    // Queues one message due at dueMs; false, with nothing queued, when the
    // queue lacks room for it and `spareBytes` more.
    bool queue (const juce::uint8* data, int size, double dueMs, int spareBytes = 0) noexcept;

    // Queues every event of the buffer, each due at the placement's time of
    // its position; all of them or, when the queue lacks room, none.
    bool queue (const juce::MidiBuffer& buffer, const BlockPlacement& placement) noexcept;

    // A note-off or pedal up that is not queued (the host renders off-line):
    // owed to the synth as one a full queue turned away is, when its note or
    // pedal was queued. Called by whoever queues, under the same rule.
    void owe (const juce::uint8* data, int size, double dueMs) noexcept { turnedAway (data, size, dueMs); }

    // For tests, which never wait in real time. Each has the sender thread
    // hand the device, in its usual order, everything queued before the call
    // that is due by the clock now (deliverDue) or everything queued before
    // the call whatever its time (deliverQueued), and returns once it has.
    void deliverDue();
    void deliverQueued();

    // How long, on the clock, the device has been inside the call in progress;
    // 0 while no call is running. A device that never returns (a driver that
    // lost its interface halfway through a SysEx) shows here.
    double deviceBusyMs() const noexcept;

    // Device calls that threw instead of returning; the sender goes on after each.
    int getFailedDeviceCalls() const noexcept { return failedDeviceCalls.load (std::memory_order_relaxed); }

private:
    // A record in the queue: a header (the time, then the size and state in
    // one word), then the message's bytes padded to whole words. A record
    // never wraps: where the rest of the queue is too short for the next one,
    // a padding header (or, where even that does not fit, nothing) fills it.
    enum State : std::uint32_t { waiting = 0, sent = 1, padding = 2 };
    struct Header
    {
        double dueMs;
        int size;
        State state;
    };

    struct Pending
    {
        double dueMs;
        std::uint64_t at;   // where its record is; also the order queued
    };

    // What a run of messages leaves on the synth: a bit for each note (two
    // words a channel) and each sustain pedal, and whether its clock runs.
    struct HeldOnSynth
    {
        // Notes, most of what changes the holds, are followed without a call;
        // of the rest only the pedal, the controllers that end notes or the
        // pedal, and the clock's start and stop change them.
        void follow (const juce::uint8* data, int size) noexcept
        {
            const auto status = data[0];
            if (size >= 3 && (status & 0xe0) == 0x80)
            {
                const auto number = (unsigned) (data[1] & 0x7f);
                auto& word = notes[(size_t) ((status & 0x0f) * 2 + number / 64)];
                const auto bit = std::uint64_t (1) << (number % 64);
                word = (status & 0x10) != 0 && data[2] != 0 ? (word | bit) : (word & ~bit);
            }
            else if (changesWith (data, size))
            {
                followOthers (data, size);
            }
        }

        static bool changesWith (const juce::uint8* data, int size) noexcept
        {
            const auto status = data[0];
            if (status >= 0xf0)
                return status == 0xfa || status == 0xfb || status == 0xfc;

            const auto kind = status & 0xf0;
            if (size < 3)
                return false;
            if (kind == 0xb0)
                return data[1] == 64 || data[1] == 120 || data[1] == 121 || data[1] == 123;
            return kind == 0x80 || kind == 0x90;
        }

        void followOthers (const juce::uint8* data, int size) noexcept;

        // The note-offs, then the pedal up, of each channel, for what is held.
        template <typename Send>
        void forEachRelease (Send&& send) const;

        bool holdsAnything() const noexcept;

        static constexpr int noteWords = 32;
        std::array<std::uint64_t, noteWords> notes {};
        std::uint32_t pedals = 0;
        bool running = false;
    };

    // The note-offs and pedal ups owed to the synth: set by the queueing
    // thread as it turns them away, taken whole (bit by bit, atomically) by
    // whichever thread sends them.
    struct OwedReleases
    {
        std::array<std::atomic<std::uint64_t>, HeldOnSynth::noteWords> notes {};
        std::atomic<std::uint32_t> pedals { 0 };
        std::atomic<bool> any { false };
        std::atomic<double> latestDueMs { 0.0 };   // of the latest turned away

        HeldOnSynth take() noexcept;
        void giveBack (const HeldOnSynth& taken) noexcept;
    };

    bool startSenderThread();
    void run() override;
    void deliver (bool everything);

    // The queueing thread's: makes the records from `start` up to `end` the
    // sender's, waking it when the earliest is due before it means to look.
    void publish (std::uint64_t start, std::uint64_t end, double earliestDueMs) noexcept;

    // The queueing thread's, while something is owed: what is owed, queued
    // from `start` at dueMs (or later, never before a note it ends) when all
    // of it fits below `limit`; returns the end of the queue after it.
    std::uint64_t queueOwedReleases (std::uint64_t start, std::uint64_t limit, double& dueMs) noexcept;

    // The queueing thread's: a message turned away for want of room.
    void turnedAway (const juce::uint8* data, int size, double dueMs) noexcept;

    // The end of the queue once a record of `size` bytes follows `end`.
    static std::uint64_t placeAfter (std::uint64_t end, int size) noexcept;
    std::uint64_t write (std::uint64_t end, const juce::uint8* data, int size, double dueMs) noexcept;
    Header readHeader (std::uint64_t at) const noexcept;
    void writeHeader (std::uint64_t at, const Header& header) noexcept;

    // The sender thread's part of a pass.
    void takeNewRecords();
    void sendPending (bool everything, double passStartMs);
    void sendNextPending();
    void releaseSentRecords();
    void sendOwedReleases (double passStartMs);
    void handToDevice (const juce::uint8* data, int size, double dueMs);
    double untilNextLookMs (double nowMs) const noexcept;

    // The sender thread's last work, once it is told to stop.
    void close();
    void releaseWhatTheSynthHolds();

    const std::unique_ptr<MidiOutputSink> device;
    const std::atomic<Clock>& clock;
    const std::function<void()> onRoom;

    // Positions are byte counts since the queue began (64 bits never wrap);
    // `written` moves on as messages are queued, `released` as the sender
    // gives their room back.
    const std::unique_ptr<juce::uint8[]> storage;
    std::atomic<std::uint64_t> written { 0 }, released { 0 };

    // The queueing thread's own: what the queued messages leave on the synth
    // once they have all gone.
    HeldOnSynth queuedHolds;
    OwedReleases owed;

    // The sender thread's own: how far it has read the queue, and the
    // messages read and not yet sent, as a heap with the next one on top.
    std::uint64_t indexed = 0;
    std::vector<Pending> pending;
    HeldOnSynth held;

    // When the device call in progress began, on the clock.
    std::atomic<bool> inDeviceCall { false };
    std::atomic<double> deviceCallStartMs { 0.0 };
    std::atomic<int> failedDeviceCalls { 0 };

    WakeSemaphore wake;
    std::atomic<bool> wakePosted { false };

    // When, on the clock, the sender thread looks at the queue next by
    // itself; a message due no earlier needs no wake-up.
    std::atomic<double> nextLookMs { 0.0 };

    // Barriers: callers take turns; the sender thread reports each pass done.
    std::mutex barrierCallers, barrierMutex;
    std::condition_variable barrierPassed;
    std::atomic<std::uint64_t> barrierRequested { 0 }, everythingRequested { 0 };
    std::uint64_t barrierDone = 0;   // under barrierMutex
    bool stopped = false;            // under barrierMutex

    JUCE_DECLARE_NON_COPYABLE (MidiOutputSender)
};
