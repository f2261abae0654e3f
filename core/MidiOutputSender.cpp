#include "MidiOutputSender.h"
#include "ThreadPriority.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr std::uint64_t capacity = (std::uint64_t) MidiOutputSender::queueBytes;

    // With nothing due, the thread still looks round now and then; a wait
    // shorter than a millisecond is not asked of the system (Windows' timer
    // counts whole ones), so a message may leave up to that much late, never
    // early.
    constexpr double idleWaitMs = 1000.0;
    constexpr double shortestWaitMs = 1.0;

    // The heap of pending messages never reallocates: the queue cannot hold
    // more records than this.
    constexpr size_t mostRecords = (size_t) (capacity / (std::uint64_t) MidiOutputSender::bytesTaken (1)) + 1;

    // Earliest due first, equal times in the order queued (the heap keeps its
    // largest element on top).
    struct DueLater
    {
        template <typename Pending>
        bool operator() (const Pending& a, const Pending& b) const noexcept
        {
            return a.dueMs > b.dueMs || (a.dueMs == b.dueMs && a.at > b.at);
        }
    };
}

MidiOutputSender::MidiOutputSender (std::unique_ptr<MidiOutputSink> d, const std::atomic<Clock>& c,
                                    std::function<void()> room)
    : juce::Thread ("MIDI output sender"),
      device (std::move (d)),
      clock (c),
      onRoom (std::move (room)),
      storage (new juce::uint8[(size_t) capacity]())
{
    pending.reserve (mostRecords);
    device->attachedTo (*this);

    // Without a thread nothing is ever sent, and a barrier must not wait.
    if (! startSenderThread())
    {
        const std::lock_guard<std::mutex> lk (barrierMutex);
        stopped = true;
    }
}

bool MidiOutputSender::startSenderThread()
{
   #if JUCE_LINUX || JUCE_BSD
    // At ordinary priority a busy machine holds the thread back by tens of
    // milliseconds, now and then by a fifth of a second, while the host's
    // audio runs on time: the synth's clock stumbles and short notes come out
    // shorter still. Real-time at the lowest real-time priority (SCHED_RR 1)
    // puts it ahead of all ordinary work and behind every audio thread of
    // the host, JACK or PipeWire, which run at higher real-time priorities.
    // It takes root or an rtprio limit (the audio group's); without one the
    // start fails and the ordinary thread below is started instead.
    juce::Thread::RealtimeOptions lowestRealtime;
    lowestRealtime.priority = 0;

    if (startRealtimeThread (lowestRealtime))
        return true;
   #endif

    // On Windows JUCE's real-time start would move the host's whole process
    // into the real-time class; the thread raises itself instead (run()).
    return startThread (juce::Thread::Priority::highest);
}

MidiOutputSender::~MidiOutputSender()
{
    signalThreadShouldExit();
    wake.post();
    waitForThreadToExit (-1);
}

//==============================================================================
std::uint64_t MidiOutputSender::placeAfter (std::uint64_t end, int size) noexcept
{
    const auto taken = (std::uint64_t) bytesTaken (size);
    const auto left = capacity - end % capacity;
    return (left < taken ? end + left : end) + taken;
}

MidiOutputSender::Header MidiOutputSender::readHeader (std::uint64_t at) const noexcept
{
    const auto* p = storage.get() + at % capacity;
    Header h {};
    std::uint32_t word = 0;
    std::memcpy (&h.dueMs, p, sizeof (double));
    std::memcpy (&word, p + sizeof (double), sizeof (word));
    h.size = (int) (word & 0xffffffu);
    h.state = (State) (word >> 24);
    return h;
}

void MidiOutputSender::writeHeader (std::uint64_t at, const Header& h) noexcept
{
    auto* p = storage.get() + at % capacity;
    const auto word = (std::uint32_t) h.size | ((std::uint32_t) h.state << 24);
    std::memcpy (p, &h.dueMs, sizeof (double));
    std::memcpy (p + sizeof (double), &word, sizeof (word));
}

std::uint64_t MidiOutputSender::write (std::uint64_t end, const juce::uint8* data, int size, double dueMs) noexcept
{
    const auto left = capacity - end % capacity;

    if (left < (std::uint64_t) bytesTaken (size))
    {
        if (left >= (std::uint64_t) headerBytes)
            writeHeader (end, { 0.0, 0, padding });
        end += left;
    }

    writeHeader (end, { dueMs, size, waiting });
    std::memcpy (storage.get() + end % capacity + headerBytes, data, (size_t) size);
    return end + (std::uint64_t) bytesTaken (size);
}

//==============================================================================
bool MidiOutputSender::queue (const juce::uint8* data, int size, double dueMs, int spareBytes) noexcept
{
    // A time that is no number would leave the order of the queue undefined.
    if (data == nullptr || size <= 0 || size > largestMessage || ! std::isfinite (dueMs))
        return false;

    // Only queueing moves `written`, and one thread queues at a time.
    const auto start = written.load (std::memory_order_relaxed);
    const auto limit = released.load (std::memory_order_acquire) + capacity;
    double owedAtMs = dueMs;
    const auto end = owed.any.load (std::memory_order_acquire) ? queueOwedReleases (start, limit, owedAtMs) : start;

    if (placeAfter (end, size) + (std::uint64_t) juce::jmax (0, spareBytes) > limit)
    {
        publish (start, end, owedAtMs);
        turnedAway (data, size, dueMs);
        return false;
    }

    queuedHolds.follow (data, size);
    publish (start, write (end, data, size, dueMs), dueMs);
    return true;
}

bool MidiOutputSender::queue (const juce::MidiBuffer& buffer, const BlockPlacement& placement) noexcept
{
    if (buffer.isEmpty())
        return true;

    // Times that are no numbers, or that run backwards, would leave the
    // order of the queue undefined.
    if (! (placement.msPerSample > 0.0) || ! std::isfinite (placement.startMs) || ! std::isfinite (placement.msPerSample))
        return false;

    const auto start = written.load (std::memory_order_relaxed);
    const auto limit = released.load (std::memory_order_acquire) + capacity;
    auto afterOwed = start;
    double owedAtMs = 0.0;

    if (owed.any.load (std::memory_order_acquire))
    {
        // The events stand in time order, so the first is the earliest.
        owedAtMs = placement.time ((*buffer.begin()).samplePosition);
        afterOwed = queueOwedReleases (start, limit, owedAtMs);
    }

    auto end = afterOwed;

    for (const auto m : buffer)
    {
        if (m.numBytes <= 0 || m.numBytes > largestMessage)
        {
            publish (start, afterOwed, owedAtMs);
            return false;
        }
        end = placeAfter (end, m.numBytes);
    }

    if (end > limit)
    {
        publish (start, afterOwed, owedAtMs);
        for (const auto m : buffer)
            turnedAway (m.data, m.numBytes, placement.time (m.samplePosition));
        return false;
    }

    end = afterOwed;
    double firstDueMs = HUGE_VAL;
    for (const auto m : buffer)
    {
        const double dueMs = placement.time (m.samplePosition);
        firstDueMs = std::min (firstDueMs, dueMs);
        end = write (end, m.data, m.numBytes, dueMs);
        queuedHolds.follow (m.data, m.numBytes);
    }

    publish (start, end, firstDueMs);
    return true;
}

void MidiOutputSender::publish (std::uint64_t start, std::uint64_t end, double earliestDueMs) noexcept
{
    if (end == start)
        return;

    // Sequentially consistent with the sender's plan and its last look at
    // `written` (run()): either the plan seen here is the one it waits by,
    // or it sees these records before it waits.
    written.store (end, std::memory_order_seq_cst);

    // A message due no earlier than the sender looks anyway waits for that
    // look. One wake-up stands for any number of messages queued before the
    // sender looks again, so the semaphore's count stays small.
    if (earliestDueMs < nextLookMs.load (std::memory_order_seq_cst)
        && ! wakePosted.exchange (true, std::memory_order_acq_rel))
        wake.post();
}

//==============================================================================
void MidiOutputSender::turnedAway (const juce::uint8* data, int size, double dueMs) noexcept
{
    // Only what the message would have released counts: a note-on or pedal
    // down that never went needs nothing. A full queue turns away every
    // message, so most (the clock's pulses) leave at the first test.
    if (size < 1 || ! HeldOnSynth::changesWith (data, size))
        return;

    auto after = queuedHolds;
    after.follow (data, size);

    HeldOnSynth owes;
    for (size_t w = 0; w < owes.notes.size(); ++w)
        owes.notes[w] = queuedHolds.notes[w] & ~after.notes[w];
    owes.pedals = queuedHolds.pedals & ~after.pedals;

    if (! owes.holdsAnything())
        return;

    for (size_t w = 0; w < owes.notes.size(); ++w)
        queuedHolds.notes[w] &= ~owes.notes[w];
    queuedHolds.pedals &= ~owes.pedals;

    // Its time first: whoever takes a bit reads a time no earlier than its own.
    if (dueMs > owed.latestDueMs.load (std::memory_order_relaxed))
        owed.latestDueMs.store (dueMs, std::memory_order_seq_cst);

    owed.giveBack (owes);
}

std::uint64_t MidiOutputSender::queueOwedReleases (std::uint64_t start, std::uint64_t limit, double& dueMs) noexcept
{
    // While the queue stays full every send looks here: without room for
    // one release, what is owed is left as it is.
    if (placeAfter (start, 3) > limit)
        return start;

    const auto releases = owed.take();

    // Never before the note-ons they end, all queued due no later than the
    // latest message turned away.
    dueMs = std::max (dueMs, owed.latestDueMs.load (std::memory_order_seq_cst));

    auto end = start;
    releases.forEachRelease ([&end] (const juce::uint8*, int size) { end = placeAfter (end, size); });

    if (end > limit)
    {
        owed.giveBack (releases);
        return start;
    }

    end = start;
    releases.forEachRelease ([this, &end, dueMs] (const juce::uint8* m, int size) { end = write (end, m, size, dueMs); });
    return end;
}

MidiOutputSender::HeldOnSynth MidiOutputSender::OwedReleases::take() noexcept
{
    // Cleared first: a bit set from here on sets it again.
    any.store (false, std::memory_order_seq_cst);

    HeldOnSynth taken;
    for (size_t w = 0; w < notes.size(); ++w)
        taken.notes[w] = notes[w].exchange (0, std::memory_order_seq_cst);
    taken.pedals = pedals.exchange (0, std::memory_order_seq_cst);
    return taken;
}

void MidiOutputSender::OwedReleases::giveBack (const HeldOnSynth& taken) noexcept
{
    if (! taken.holdsAnything())
        return;

    for (size_t w = 0; w < notes.size(); ++w)
        if (taken.notes[w] != 0)
            notes[w].fetch_or (taken.notes[w], std::memory_order_seq_cst);
    pedals.fetch_or (taken.pedals, std::memory_order_seq_cst);
    any.store (true, std::memory_order_seq_cst);
}

//==============================================================================
void MidiOutputSender::run()
{
    if (! isRealtime())
        raiseCallingThreadToTopOrdinaryPriority();

    std::uint64_t barrierReported = 0;

    while (! threadShouldExit())
    {
        // Cleared before looking, so a message queued from here on wakes the
        // wait below.
        wakePosted.store (false, std::memory_order_seq_cst);

        const auto barrier = barrierRequested.load (std::memory_order_acquire);
        const bool everything = everythingRequested.load (std::memory_order_acquire) > barrierReported;

        // The clock is read before the queue: everything due by then was
        // queued by then, so it is all taken in this pass, and a message
        // queued while the pass runs (due later than the pass began) never
        // finds one due before it already sent.
        const double passStartMs = clock.load()();
        takeNewRecords();
        sendPending (everything, passStartMs);
        sendOwedReleases (passStartMs);
        releaseSentRecords();

        if (barrier > barrierReported)
        {
            barrierReported = barrier;
            {
                const std::lock_guard<std::mutex> lk (barrierMutex);
                barrierDone = barrier;
            }
            barrierPassed.notify_all();
        }

        if (threadShouldExit())
            break;

        const double nowMs = clock.load()();
        const double untilDue = untilNextLookMs (nowMs);
        if (untilDue <= 0.0)
            continue;

        // The plan, then a last look at the queue: a message queued before
        // the plan was visible is taken by another pass, one queued after it
        // wakes the wait when it is due before the plan (publish()).
        const double waitMs = juce::jlimit (shortestWaitMs, idleWaitMs, untilDue);
        nextLookMs.store (nowMs + waitMs, std::memory_order_seq_cst);
        if (written.load (std::memory_order_seq_cst) != indexed)
            continue;

        wake.wait (waitMs);
    }

    close();

    {
        const std::lock_guard<std::mutex> lk (barrierMutex);
        stopped = true;
    }
    barrierPassed.notify_all();
}

void MidiOutputSender::close()
{
    // Nothing is queued any more: the ports stop queueing before the sender
    // is stopped.
    takeNewRecords();

    const auto now = clock.load();
    const double closeMs = now();

    // A device that takes its time (a transfer of SysEx on Windows) must not
    // hold up the host's message thread, which waits for this: past the
    // budget only the releasing messages follow.
    while (! pending.empty() && pending.front().dueMs <= closeMs && now() - closeMs < closingBudgetMs)
        sendNextPending();

    releaseWhatTheSynthHolds();
}

void MidiOutputSender::releaseWhatTheSynthHolds()
{
    const double nowMs = clock.load()();

    // The stop first: a sequencer or arpeggiator left waiting for its next
    // pulse would keep the note of its step.
    if (held.running)
    {
        const juce::uint8 stop[] { 0xfc };
        handToDevice (stop, 1, nowMs);
    }

    held.forEachRelease ([this, nowMs] (const juce::uint8* m, int size) { handToDevice (m, size, nowMs); });
}

void MidiOutputSender::HeldOnSynth::followOthers (const juce::uint8* data, int size) noexcept
{
    const auto status = data[0];

    if (status == 0xfa || status == 0xfb)
        running = true;
    else if (status == 0xfc)
        running = false;

    if (status >= 0xf0 || size < 3 || (status & 0xf0) != 0xb0)
        return;

    const auto channel = (size_t) (status & 0x0f);
    const auto number = data[1] & 0x7f;
    const auto pedal = std::uint32_t (1) << channel;

    if (number == 64)
        pedals = data[2] >= 64 ? (pedals | pedal) : (pedals & ~pedal);
    else if (number == 120 || number == 123)   // all sound off, all notes off
        notes[channel * 2] = notes[channel * 2 + 1] = 0;
    else if (number == 121)                    // reset all controllers
        pedals &= ~pedal;
}

template <typename Send>
void MidiOutputSender::HeldOnSynth::forEachRelease (Send&& send) const
{
    for (int channel = 0; channel < 16; ++channel)
    {
        for (int half = 0; half < 2; ++half)
        {
            // Only the notes held, lowest first.
            for (auto word = notes[(size_t) (channel * 2 + half)]; word != 0; word &= word - 1)
            {
                const auto note = half * 64 + __builtin_ctzll (word);
                const juce::uint8 off[] { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 };
                send (off, 3);
            }
        }

        if ((pedals >> channel) & 1)
        {
            const juce::uint8 pedalUp[] { (juce::uint8) (0xb0 | channel), 64, 0 };
            send (pedalUp, 3);
        }
    }
}

bool MidiOutputSender::HeldOnSynth::holdsAnything() const noexcept
{
    return pedals != 0 || std::any_of (notes.begin(), notes.end(), [] (std::uint64_t w) { return w != 0; });
}

void MidiOutputSender::takeNewRecords()
{
    const auto end = written.load (std::memory_order_acquire);

    while (indexed < end)
    {
        const auto left = capacity - indexed % capacity;
        if (left < (std::uint64_t) headerBytes)
        {
            indexed += left;
            continue;
        }

        const auto h = readHeader (indexed);
        if (h.state == padding)
        {
            indexed += left;
            continue;
        }

        pending.push_back ({ h.dueMs, indexed });
        std::push_heap (pending.begin(), pending.end(), DueLater());
        indexed += (std::uint64_t) bytesTaken (h.size);
    }
}

void MidiOutputSender::sendPending (bool everything, double passStartMs)
{
    while (! pending.empty() && (everything || pending.front().dueMs <= passStartMs))
    {
        if (threadShouldExit())
            return;

        sendNextPending();
    }
}

void MidiOutputSender::sendNextPending()
{
    std::pop_heap (pending.begin(), pending.end(), DueLater());
    const auto next = pending.back();
    pending.pop_back();

    auto h = readHeader (next.at);
    handToDevice (storage.get() + next.at % capacity + headerBytes, h.size, next.dueMs);

    h.state = sent;
    writeHeader (next.at, h);
}

void MidiOutputSender::handToDevice (const juce::uint8* data, int size, double dueMs)
{
    const juce::MidiMessage message (data, size);
    const double callStartMs = clock.load()();
    deviceCallStartMs.store (callStartMs, std::memory_order_relaxed);
    inDeviceCall.store (true, std::memory_order_release);

    // A driver that throws must not take the thread down with it: the rest
    // of the queue, and the synth's release at the end, still go out. The
    // message counts as sent, so a note it started is released.
    try
    {
        device->sendMessageNow (message, dueMs, callStartMs);
    }
    catch (...)
    {
        failedDeviceCalls.fetch_add (1, std::memory_order_relaxed);
    }

    inDeviceCall.store (false, std::memory_order_release);

    held.follow (data, size);
}

void MidiOutputSender::releaseSentRecords()
{
    const auto from = released.load (std::memory_order_relaxed);
    auto start = from;

    // Room comes back in the order queued: a message sent early (due before
    // one queued ahead of it) frees its room once those ahead have gone too.
    while (start < indexed)
    {
        const auto left = capacity - start % capacity;
        if (left < (std::uint64_t) headerBytes)
        {
            start += left;
            continue;
        }

        const auto h = readHeader (start);
        if (h.state == padding)
            start += left;
        else if (h.state == sent)
            start += (std::uint64_t) bytesTaken (h.size);
        else
            break;
    }

    if (start != from)
    {
        released.store (start, std::memory_order_release);
        if (onRoom != nullptr)
            onRoom();
    }
}

void MidiOutputSender::sendOwedReleases (double passStartMs)
{
    // With no send finding room to take them, what is owed goes once all
    // queued before it has gone (the notes it ends among them) and its time
    // has come. A message queued meanwhile may be one of those notes: then
    // the next pass looks again.
    if (! owed.any.load (std::memory_order_acquire) || ! pending.empty()
        || owed.latestDueMs.load (std::memory_order_seq_cst) > passStartMs)
        return;

    const auto releases = owed.take();
    if (written.load (std::memory_order_seq_cst) != indexed
        || owed.latestDueMs.load (std::memory_order_seq_cst) > passStartMs)
    {
        owed.giveBack (releases);
        return;
    }

    releases.forEachRelease ([this, passStartMs] (const juce::uint8* m, int size) { handToDevice (m, size, passStartMs); });
}

double MidiOutputSender::untilNextLookMs (double nowMs) const noexcept
{
    if (! pending.empty())
        return pending.front().dueMs - nowMs;

    if (owed.any.load (std::memory_order_acquire))
        return juce::jmin (idleWaitMs, owed.latestDueMs.load (std::memory_order_seq_cst) - nowMs);

    return idleWaitMs;
}

double MidiOutputSender::deviceBusyMs() const noexcept
{
    if (! inDeviceCall.load (std::memory_order_acquire))
        return 0.0;
    return juce::jmax (0.0, clock.load()() - deviceCallStartMs.load (std::memory_order_relaxed));
}

//==============================================================================
void MidiOutputSender::deliverDue()    { deliver (false); }
void MidiOutputSender::deliverQueued() { deliver (true); }

void MidiOutputSender::deliver (bool everything)
{
    const std::lock_guard<std::mutex> turn (barrierCallers);

    const auto ticket = barrierRequested.load() + 1;
    if (everything)
        everythingRequested.store (ticket, std::memory_order_release);
    barrierRequested.store (ticket, std::memory_order_release);

    wakePosted.store (true);
    wake.post();

    std::unique_lock<std::mutex> lk (barrierMutex);
    barrierPassed.wait (lk, [this, ticket] { return barrierDone >= ticket || stopped; });
}
