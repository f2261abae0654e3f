/*
 * Emulates the synth on the far side of the plug-in's MIDI ports for tests. All state lives in one
 * Core guarded by a single mutex, and the port objects share it, so it outlives the emulator
 * object. Messages from the plug-in enter an inbound queue that a worker thread takes one at a
 * time, optionally at wire speed, and applies to banks, edit buffer, globals and NRPN values.
 * Replies and test-driven messages enter a time-ordered outbound queue that the worker hands to
 * the running input callback. Tests set answer behaviour, then wait on the condition variable for
 * idleness or a request count.
 */
#include "support/MophoEmulator.h"
#include "core/ParameterTables.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace
{
    using Bytes = MophoEmulator::Bytes;
    using Program = MophoEmulator::Program;

    // One high-resolution millisecond clock for all due times, so inbound, outbound and wire times
    // compare on one scale.
    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // The synth's SysEx framing, written here on its own so that a fault in
    // the plug-in's version cannot hide behind a shared one.
    constexpr std::uint8_t dsi = 0x01, mophoKeyboard = 0x27;

    // 256 bytes travel as 37 groups: a byte holding bit 7 of each of the next
    // (up to) seven bytes, bit k for byte k, then those bytes' low 7 bits.
    Bytes packProgram (const Program& p)
    {
        Bytes out;
        // Example: 256 = 36 × 7 + 4, so the last group has one high-bit byte and four data bytes,
        // giving 37 + 256 = 293.
        for (size_t first = 0; first < p.size(); first += 7)
        {
            const size_t count = std::min<size_t> (7, p.size() - first);
            std::uint8_t high = 0;
            for (size_t k = 0; k < count; ++k)
                high = (std::uint8_t) (high | (((p[first + k] >> 7) & 1) << k));
            out.push_back (high);
            for (size_t k = 0; k < count; ++k)
                out.push_back ((std::uint8_t) (p[first + k] & 0x7f));
        }
        return out; // 293 bytes
    }

    // Reverses packProgram and reads exactly 293 bytes from packed, so callers check the message
    // length first (298 or 300 in receiveSysex).
    Program unpackProgram (const std::uint8_t* packed)
    {
        Program p {};
        size_t in = 0;
        for (size_t first = 0; first < p.size(); first += 7)
        {
            const size_t count = std::min<size_t> (7, p.size() - first);
            const auto high = packed[in++];
            for (size_t k = 0; k < count; ++k)
                p[first + k] = (std::uint8_t) ((packed[in++] & 0x7f) | (((high >> k) & 1) << 7));
        }
        return p;
    }

    Bytes header (std::uint8_t type) { return { 0xf0, dsi, mophoKeyboard, type }; }

    // NRPN number -> global index, as the synth documents them.
    int globalForNrpn (int nrpn)
    {
        static const std::map<int, int> table {
            { 384, 0 }, { 385, 1 }, { 386, 2 }, { 387, 9 }, { 388, 3 }, { 389, 10 }, { 390, 4 },
            { 391, 5 }, { 393, 15 }, { 394, 6 }, { 395, 7 }, { 396, 14 }, { 397, 13 }, { 398, 17 },
            { 399, 16 }, { 400, 11 }, { 404, 12 }, { 406, 8 } };
        // Returns -1 for an NRPN with no global, which applyNrpn then treats as a program
        // parameter or records only.
        const auto it = table.find (nrpn);
        return it != table.end() ? it->second : -1;
    }

    // Distinct, repeatable contents using every bit of every byte, so that a
    // byte landing in the wrong place or losing its top bit shows.
    Program makeProgram (int bank, int slot)
    {
        Program p {};
        // Seeded from bank and slot; each step is a linear congruential update whose top byte is
        // kept, as the low bits of this generator cycle with short periods.
        std::uint32_t x = (std::uint32_t) (bank * 131 + slot * 7919 + 17);
        for (auto& b : p)
        {
            x = x * 1664525u + 1013904223u;
            b = (std::uint8_t) (x >> 24);
        }
        // E.g. bank 1, slot 4 gives "Emu B005"; it fills bytes 184 to 199, padded with spaces to
        // 16 characters.
        const auto name = juce::String ("Emu ") + juce::String::charToString ((juce::juce_wchar) ('A' + bank))
                        + juce::String (slot + 1).paddedLeft ('0', 3);
        for (int i = 0; i < 16; ++i)
            p[(size_t) (184 + i)] = (std::uint8_t) (i < name.length() ? name[i] : ' ');
        return p;
    }
}

//==============================================================================
struct MophoEmulator::Core
{
    // Fills all 384 bank slots and the other start values first, and starts the worker last, so it
    // never sees them half set.
    Core()
    {
        for (int b = 0; b < 3; ++b)
            for (int s = 0; s < 128; ++s)
                banks[(size_t) b][(size_t) s] = makeProgram (b, s);
        // Bank 7 lies outside the three banks, so the starting edit buffer, named "Emu H100",
        // matches no stored program.
        editBuffer = makeProgram (7, 99);
        for (size_t i = 0; i < globals.size(); ++i)
            globals[i] = (std::uint8_t) (i * 37 + 5);
        // -1 marks an NRPN never set, which getNrpnValue also returns for numbers out of range.
        nrpnValues.fill (-1);
        worker = std::thread ([this] { run(); });
    }

    // Sets quit under the lock so the worker's loop test sees it, wakes the worker from any wait,
    // then joins it.
    void shutDown()
    {
        {
            std::lock_guard<std::mutex> lk (m);
            quit = true;
        }
        cv.notify_all();
        if (worker.joinable())
            worker.join();
    }

    //==============================================================================
    // The worker: takes the plug-in's messages when due (after their time on
    // the wire), and hands the synth's messages to the input callback.
    void run()
    {
        // The worker holds the lock except while waiting on cv and while calling the input
        // callback.
        std::unique_lock<std::mutex> lk (m);

        while (! quit)
        {
            const double now = nowMs();

            // Only one inbound message is on the wire at a time; the next one waits until the
            // current one has been received.
            if (! inTransit && ! inbound.empty() && inbound.begin()->first <= now)
            {
                auto it = inbound.begin();
                transit = std::move (it->second);
                // A message cannot start before the previous one has left the wire, so wire-speed
                // messages queue up behind each other.
                const double start = std::max (it->first, inWireFreeAt);
                // Without wire speed the message is due at once and is received by the next check
                // in this same pass.
                transitAt = wireSpeed ? start + wireMs ((int) transit.size()) : now;
                inWireFreeAt = transitAt;
                inbound.erase (it);
                inTransit = true;
            }

            if (inTransit && transitAt <= now)
            {
                inTransit = false;
                // receive runs with the lock held, so a reply it queues through emit is already in
                // outbound when the loop starts over.
                receive (transit);
                cv.notify_all();
                continue;
            }

            if (! outbound.empty() && outbound.begin()->first <= now)
            {
                auto bytes = std::move (outbound.begin()->second);
                outbound.erase (outbound.begin());

                // A message due while no input is running is removed without being delivered.
                if (inputRunning && callback != nullptr)
                {
                    auto* target = callback;
                    // delivering tells idle and stop that a callback is running while the lock is
                    // released for it, so the callback can call into the emulator without
                    // deadlock.
                    delivering = true;
                    lk.unlock();
                    target->handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes.data(), (int) bytes.size()));
                    lk.lock();
                    delivering = false;
                }

                cv.notify_all();
                continue;
            }

            // The earliest of the message on the wire (or else the first inbound one) and the
            // first outbound one sets how long to sleep.
            double next = std::numeric_limits<double>::infinity();
            if (inTransit)
                next = transitAt;
            else if (! inbound.empty())
                next = inbound.begin()->first;
            if (! outbound.empty())
                next = std::min (next, outbound.begin()->first);

            // Waking the waiters on every pass lets waitUntilIdle and waitForRequests re-check as
            // state changes, not only after deliveries.
            cv.notify_all();

            if (std::isinf (next))
                cv.wait (lk);
            else
                cv.wait_for (lk, std::chrono::duration<double, std::milli> (std::max (0.05, next - now)));
        }
    }

    bool idle() const
    {
        // True only with nothing queued either way, nothing on the wire and no callback running.
        return inbound.empty() && ! inTransit && outbound.empty() && ! delivering;
    }

    //==============================================================================
    // Sending to the plug-in (lock held).
    void emit (const Bytes& bytes, double delayMs = 0.0)
    {
        // Only SysEx longer than one piece is split; anything else, or any message while splitting
        // is off (0), goes out whole.
        if (sysexPieces > 0 && bytes.size() > (size_t) sysexPieces && bytes.front() == 0xf0)
        {
            for (size_t first = 0; first < bytes.size();)
            {
                size_t count = std::min<size_t> ((size_t) sysexPieces, bytes.size() - first);
                // E.g. 10 bytes in pieces of 4: the first piece takes 4, leaving 6; the second
                // would leave 2, under 4, so it takes all 6.
                if (bytes.size() - (first + count) < 4)
                    count = bytes.size() - first; // no tiny tail piece

                Bytes piece (bytes.begin() + (long) first, bytes.begin() + (long) (first + count));
                // 0xF8 is the MIDI timing clock, a real-time byte the MIDI standard lets appear
                // between or inside other messages.
                piece.insert (piece.begin() + 1, 0xf8); // a clock byte inside the piece
                first += count;
                queueOut (piece, delayMs);

                if (first < bytes.size())
                    queueOut ({ 0xf8 }, delayMs); // and one between the pieces
            }
            return;
        }

        queueOut (bytes, delayMs);
    }

    void queueOut (const Bytes& bytes, double delayMs)
    {
        double at = nowMs() + delayMs;
        if (wireSpeed)
        {
            // With wire speed each message starts no earlier than the previous one finished and
            // then takes its own wire time, so two messages queued together finish one after the
            // other.
            at = std::max (at, outWireFreeAt) + wireMs ((int) bytes.size());
            outWireFreeAt = at;
        }
        outbound.emplace (at, bytes);
        cv.notify_all();
    }

    //==============================================================================
    // What the synth does with a message from the plug-in (lock held).
    void receive (const Bytes& b)
    {
        // Every message is recorded, including empty ones, foreign SysEx and those on other
        // channels.
        received.push_back (b);

        if (b.empty())
            return;

        if (b[0] == 0xf0)
        {
            receiveSysex (b);
            return;
        }

        const int status = b[0] & 0xf0;
        // System messages other than SysEx, and channel messages for other channels, change
        // nothing; e.g. on channel 1 only a low nibble of 0 passes.
        if (status >= 0xf0 || (b[0] & 0x0f) != channel - 1)
            return;

        if (status == 0xb0 && b.size() >= 3)
            receiveController (b[1], b[2]);
        else if (status == 0xc0 && b.size() >= 2)
            editBuffer = banks[(size_t) currentBank][b[1] & 0x7f];
    }

    void receiveController (int cc, int value)
    {
        switch (cc)
        {
            // NRPN number and value parts are kept between messages, so a later data LSB reuses
            // the number and MSB already sent.
            case 99: rxNrpnMsb = value; break;
            case 98: rxNrpnLsb = value; break;
            case 6:  rxDataMsb = value; break;
            // Only the data LSB applies the value; e.g. CC 99 = 3, 98 = 0, 6 = 0, 38 = 5 sets NRPN
            // 384 to 5.
            case 38:
                rxDataLsb = value;
                applyNrpn (rxNrpnMsb * 128 + rxNrpnLsb, rxDataMsb * 128 + rxDataLsb);
                break;
            case 32:
                // Banks above 2 are ignored and the previous bank stays selected.
                if (value <= 2)
                    currentBank = value;
                break;
            default: break;
        }
    }

    void applyNrpn (int nrpn, int value)
    {
        // Keeps the index within nrpnValues; with both number parts starting at 127, a lone data
        // LSB targets 16383.
        if (nrpn < 0 || nrpn >= (int) nrpnValues.size())
            return;

        nrpnValues[(size_t) nrpn] = value;

        // An NRPN found in the globals table sets that global, truncated to a byte.
        if (const int g = globalForNrpn (nrpn); g >= 0)
        {
            globals[(size_t) g] = (std::uint8_t) value;
        }
        else if (nrpn < 380)
        {
            // Which record byte a program NRPN edits is the synth's parameter
            // list, the same data the plug-in carries.
            const int index = getParameterTables().indexForNrpn (nrpn);
            // An NRPN the tables do not map, or one past the 256 record bytes, is only recorded;
            // so is any number from 380 up that is not a global.
            if (index >= 0 && index < 256)
                editBuffer[(size_t) index] = (std::uint8_t) value;
        }
    }

    void receiveSysex (const Bytes& b)
    {
        // Anything shorter than 5 bytes, from another manufacturer or device, or without a closing
        // F7 is ignored without a reply.
        if (b.size() < 5 || b[1] != dsi || b[2] != mophoKeyboard || b.back() != 0xf7)
            return;

        const int type = b[3];

        // Requests are recognised only at their exact lengths: 7 bytes for a program request
        // carrying bank and slot, 5 for edit buffer or globals.
        if (type == 0x05 && b.size() == 7)
            answer ({ 5, b[4], b[5] });
        else if (type == 0x06 && b.size() == 5)
            answer ({ 6, 0, 0 });
        else if (type == 0x0e && b.size() == 5)
            answer ({ 14, 0, 0 });
        else if (type == 0x03 && b.size() == 298)
            editBuffer = unpackProgram (b.data() + 4);
        else if (type == 0x02 && b.size() == 300 && b[4] <= 2 && b[5] <= 127)
            banks[b[4]][b[5]] = unpackProgram (b.data() + 6);
    }

    //==============================================================================
    Bytes programDump (int bank, int slot) const
    {
        // Bank and slot must already be within 0..2 and 0..127; every caller checks or clamps them
        // first.
        auto d = header (0x02);
        d.push_back ((std::uint8_t) bank);
        d.push_back ((std::uint8_t) slot);
        const auto packed = packProgram (banks[(size_t) bank][(size_t) slot]);
        d.insert (d.end(), packed.begin(), packed.end());
        d.push_back (0xf7);
        return d;
    }

    Bytes editBufferDump() const
    {
        auto d = header (0x03);
        const auto packed = packProgram (editBuffer);
        d.insert (d.end(), packed.begin(), packed.end());
        d.push_back (0xf7);
        return d;
    }

    Bytes globalsDump() const
    {
        auto d = header (0x0f);
        for (int i = 0; i < globalsInDump; ++i)
        {
            // Past the 100 stored globals, computed filler values go out; each value is sent low
            // nibble first, e.g. 0xA5 as 0x05 then 0x0A, so 18 globals make 4 + 36 + 1 = 41 bytes.
            const int v = i < (int) globals.size() ? globals[(size_t) i] : (i * 11) & 0xff;
            d.push_back ((std::uint8_t) (v & 0x0f));
            d.push_back ((std::uint8_t) (v >> 4));
        }
        d.push_back (0xf7);
        return d;
    }

    void corrupt (Bytes& d) const
    {
        const size_t middle = d.size() / 2;

        switch (corruption)
        {
            case Corruption::statusByteInData:    d[middle] = 0x93; break;
            // Removing three bytes changes every dump's length, e.g. a 300-byte program dump
            // becomes 297 bytes.
            case Corruption::truncated:           d.erase (d.begin() + (long) middle, d.begin() + (long) middle + 3); break;
            case Corruption::missingEnd:          d.pop_back(); break;
            case Corruption::foreignManufacturer: d[1] = 0x02; break;
            case Corruption::foreignDevice:       d[2] = 0x25; break;
            // Program and edit buffer dumps swap types; a globals dump gets 0x0d.
            case Corruption::wrongType:           d[3] = d[3] == 0x02 ? 0x03 : (d[3] == 0x03 ? 0x02 : 0x0d); break;
            // Pads with 0x11 just before F7 until the dump is 5000 bytes long, e.g. 4700 bytes of
            // padding for a 300-byte dump.
            case Corruption::oversized:           d.insert (d.end() - 1, 5000 - d.size(), 0x11); break;
            // Only a program dump has a bank byte to change; other dumps pass through unchanged.
            case Corruption::bankAboveTwo:        if (d[3] == 0x02) d[4] = 3; break;
        }
    }

    void answer (const Request& r)
    {
        // Every request is recorded before the answer rules apply, so getRequests also lists those
        // left unanswered.
        requests.push_back (r);

        if (answersLeft == 0 || answerMode == Answer::never)
            return;

        // -1 means no limit; a positive count falls to 0 after that many answers, e.g.
        // stopAnsweringAfter(2) answers two requests.
        if (answersLeft > 0)
            --answersLeft;

        Bytes dump;
        if (r.type == 5)
        {
            // A request for a bank or slot out of range still uses up one answer but gets no
            // reply.
            if (r.bank > 2 || r.slot > 127)
                return;
            dump = programDump (r.bank, r.slot);
        }
        else if (r.type == 6)
        {
            dump = editBufferDump();
        }
        else
        {
            // receiveSysex passes only types 5, 6 and 14 here, so this branch answers the globals
            // request.
            dump = globalsDump();
        }

        if (answerMode == Answer::corrupt)
            corrupt (dump);

        // Only the slowly mode delays the reply; corrupt replies go out at once.
        emit (dump, answerMode == Answer::slowly ? answerDelayMs : 0.0);
    }

    //==============================================================================
    mutable std::mutex m;
    mutable std::condition_variable cv;
    std::thread worker;
    bool quit = false;

    // Plug-in to synth: by due time, equal times in the order given.
    std::multimap<double, Bytes> inbound;
    Bytes transit;
    bool inTransit = false;
    // transitAt is when the message on the wire is received; inWireFreeAt is when the inbound wire
    // next falls free.
    double transitAt = 0.0, inWireFreeAt = 0.0;
    MidiOutputSender* sender = nullptr;   // the plug-in's, while an output on this synth is open

    // Synth to plug-in.
    std::multimap<double, Bytes> outbound;
    double outWireFreeAt = 0.0;
    juce::MidiInputCallback* callback = nullptr;
    // Which input port attached the callback, so a stop from an older port leaves a newer port's
    // callback in place.
    const void* runningInput = nullptr;
    bool inputRunning = false, delivering = false;

    // The synth.
    std::array<std::array<Program, 128>, 3> banks {};
    Program editBuffer {};
    std::array<std::uint8_t, 100> globals {};
    // Last value received for each NRPN number, indexed by the whole 14-bit number; -1 when never
    // set.
    std::array<int, 16384> nrpnValues {};
    int rxNrpnMsb = 127, rxNrpnLsb = 127, rxDataMsb = 0, rxDataLsb = 0;
    int channel = 1, currentBank = 0;

    Answer answerMode = Answer::normally;
    double answerDelayMs = 0.0;
    Corruption corruption = Corruption::statusByteInData;
    // -1 answers without limit; 0 answers nothing more.
    int answersLeft = -1;
    // Bytes per SysEx piece, 0 for no splitting; setSysexPieces keeps nonzero values at 4 or more.
    int sysexPieces = 0;
    bool wireSpeed = false;
    int globalsInDump = 18;

    std::vector<Request> requests;
    std::vector<Bytes> received;
};

//==============================================================================
namespace
{
    class EmulatorOutput final : public MidiOutputSink
    {
    public:
        explicit EmulatorOutput (std::shared_ptr<MophoEmulator::Core> c) : core (std::move (c)) {}

        // Clears the Core's sender only if it is still this output's, so a sender attached by a
        // newer output is kept.
        ~EmulatorOutput() override
        {
            std::lock_guard<std::mutex> lk (core->m);
            if (core->sender == sender)
                core->sender = nullptr;
        }

        // The plug-in's sender hands each message over at its time: the synth
        // takes them in the order given.
        void sendMessageNow (const juce::MidiMessage& m, double, double) override
        {
            std::lock_guard<std::mutex> lk (core->m);
            // The lowest key makes each message due at once while keeping it behind all earlier
            // ones, since the multimap places equal keys in insertion order.
            core->inbound.emplace (std::numeric_limits<double>::lowest(),
                                   Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize()));
            core->cv.notify_all();
        }

        void attachedTo (MidiOutputSender& s) override
        {
            std::lock_guard<std::mutex> lk (core->m);
            sender = &s;
            // waitUntilIdle reads this to have the plug-in's queued messages handed over.
            core->sender = &s;
        }

    private:
        std::shared_ptr<MophoEmulator::Core> core;
        MidiOutputSender* sender = nullptr;
    };

    class EmulatorInput final : public MidiInputPort
    {
    public:
        EmulatorInput (std::shared_ptr<MophoEmulator::Core> c, juce::MidiInputCallback& cb)
            : core (std::move (c)), callback (cb) {}

        ~EmulatorInput() override { stop(); }

        void start() override
        {
            std::lock_guard<std::mutex> lk (core->m);
            core->callback = &callback;
            core->runningInput = this;
            core->inputRunning = true;
            // Wakes the worker so outbound messages already due are delivered now.
            core->cv.notify_all();
        }

        // Like a real input: once stop returns, the callback is not running
        // and will not be called again.
        void stop() override
        {
            std::unique_lock<std::mutex> lk (core->m);
            // A stop from a port that is not the running one, or a second stop, does nothing.
            if (core->runningInput != this)
                return;

            core->inputRunning = false;
            core->runningInput = nullptr;
            core->callback = nullptr;

            // Waiting on the worker thread would deadlock, since that thread is the one
            // delivering; a stop from inside the callback returns at once.
            if (std::this_thread::get_id() != core->worker.get_id())
                core->cv.wait (lk, [this] { return ! core->delivering; });
        }

    private:
        std::shared_ptr<MophoEmulator::Core> core;
        juce::MidiInputCallback& callback;
    };
}

//==============================================================================
MophoEmulator::MophoEmulator() : core (std::make_shared<Core>()) {}

// Stops the worker; the ports hold the Core too, so it stays alive, but nothing is received or
// delivered after this.
MophoEmulator::~MophoEmulator()
{
    core->shutDown();
}

std::unique_ptr<MidiOutputSink> MophoEmulator::createOutput()
{
    return std::make_unique<EmulatorOutput> (core);
}

std::unique_ptr<MidiInputPort> MophoEmulator::createInput (juce::MidiInputCallback& callback)
{
    return std::make_unique<EmulatorInput> (core, callback);
}

void MophoEmulator::connect (MIDI_PORTS_Control& ports, juce::MidiInputCallback& callback)
{
    ports.setOutput (createOutput());
    ports.setInput (createInput (callback));
}

//==============================================================================
void MophoEmulator::setAnswer (Answer how, double delayMs)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->answerMode = how;
    core->answerDelayMs = delayMs;
    // Setting a mode also clears any limit set by stopAnsweringAfter.
    core->answersLeft = -1;
}

void MophoEmulator::setCorruption (Corruption kind)
{
    std::lock_guard<std::mutex> lk (core->m);
    // Turns on corrupt answers; a later setAnswer switches them off again.
    core->answerMode = Answer::corrupt;
    core->corruption = kind;
}

void MophoEmulator::stopAnsweringAfter (int answers)
{
    std::lock_guard<std::mutex> lk (core->m);
    // Negative counts become 0, which stops answers at once.
    core->answersLeft = std::max (0, answers);
}

void MophoEmulator::setSysexPieces (int bytesPerPiece)
{
    std::lock_guard<std::mutex> lk (core->m);
    // Values 1 to 3 become 4, and 0 or less turns splitting off.
    core->sysexPieces = bytesPerPiece > 0 ? std::max (4, bytesPerPiece) : 0;
}

void MophoEmulator::setWireSpeed (bool on)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->wireSpeed = on;
}

void MophoEmulator::setGlobalsInDump (int count)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->globalsInDump = std::max (0, count);
}

void MophoEmulator::setChannel (int channel)
{
    std::lock_guard<std::mutex> lk (core->m);
    // Clamped to 1..16; the synth sends on this channel and listens only to it.
    core->channel = juce::jlimit (1, 16, channel);
}

//==============================================================================
namespace
{
    Bytes channelMessage (int status, int channel, int d1, int d2 = -1)
    {
        // The status carries the channel in its low nibble, e.g. 0xC0 on channel 1 and 0xC3 on
        // channel 4; data bytes keep 7 bits.
        Bytes b { (std::uint8_t) (status | (channel - 1)), (std::uint8_t) (d1 & 0x7f) };
        // A d2 below 0 leaves a two-byte message, as program change and channel pressure need.
        if (d2 >= 0)
            b.push_back ((std::uint8_t) (d2 & 0x7f));
        return b;
    }
}

void MophoEmulator::noteOn (int note, int velocity)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->emit (channelMessage (0x90, core->channel, note, velocity));
}

void MophoEmulator::noteOff (int note, bool asNoteOnWithZeroVelocity)
{
    std::lock_guard<std::mutex> lk (core->m);
    // Note-on with velocity 0 is the MIDI standard's other form of note-off.
    core->emit (channelMessage (asNoteOnWithZeroVelocity ? 0x90 : 0x80, core->channel, note, 0));
}

void MophoEmulator::modWheel (int value)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->emit (channelMessage (0xb0, core->channel, 1, value));
}

void MophoEmulator::pitchBend (int value14)
{
    std::lock_guard<std::mutex> lk (core->m);
    // The 14-bit value goes LSB first, e.g. 8192 as 0x00 then 0x40.
    core->emit (channelMessage (0xe0, core->channel, value14 & 0x7f, (value14 >> 7) & 0x7f));
}

void MophoEmulator::polyPressure (int note, int value)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->emit (channelMessage (0xa0, core->channel, note, value));
}

void MophoEmulator::channelPressure (int value)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->emit (channelMessage (0xd0, core->channel, value));
}

void MophoEmulator::selectProgram (int bank, int slot)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->emit (channelMessage (0xb0, core->channel, 32, bank));
    core->emit (channelMessage (0xc0, core->channel, slot));

    // The synth selects the program itself too, since its own messages go only to the plug-in;
    // out-of-range values are still sent, masked to 7 bits, but change nothing here.
    if (bank >= 0 && bank <= 2 && slot >= 0 && slot <= 127)
    {
        core->currentBank = bank;
        core->editBuffer = core->banks[(size_t) bank][(size_t) slot];
    }
}

void MophoEmulator::editParameter (int nrpn, int value, bool valueLsbOnly)
{
    std::lock_guard<std::mutex> lk (core->m);
    const int ch = core->channel;

    // With valueLsbOnly only CC 38 is sent, relying on the NRPN number and value MSB sent before;
    // the synth's own value is set in full either way.
    if (! valueLsbOnly)
    {
        core->emit (channelMessage (0xb0, ch, 99, (nrpn >> 7) & 0x7f));
        core->emit (channelMessage (0xb0, ch, 98, nrpn & 0x7f));
        core->emit (channelMessage (0xb0, ch, 6, (value >> 7) & 0x7f));
    }

    core->emit (channelMessage (0xb0, ch, 38, value & 0x7f));
    core->applyNrpn (nrpn, value);
}

void MophoEmulator::sendProgramDump (int bank, int slot)
{
    std::lock_guard<std::mutex> lk (core->m);
    // Bank and slot are clamped, so the dump always names an existing program.
    core->emit (core->programDump (juce::jlimit (0, 2, bank), juce::jlimit (0, 127, slot)));
}

void MophoEmulator::sendRaw (const Bytes& bytes)
{
    std::lock_guard<std::mutex> lk (core->m);
    // Raw bytes bypass emit, so they are never split into pieces.
    if (! bytes.empty())
        core->queueOut (bytes, 0.0);
}

//==============================================================================
MophoEmulator::Program MophoEmulator::getProgram (int bank, int slot) const
{
    std::lock_guard<std::mutex> lk (core->m);
    // Bank must be 0..2 and slot 0..127; the indices go straight into the arrays.
    return core->banks[(size_t) bank][(size_t) slot];
}

void MophoEmulator::setProgram (int bank, int slot, const Program& program)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->banks[(size_t) bank][(size_t) slot] = program;
}

MophoEmulator::Program MophoEmulator::getEditBuffer() const
{
    std::lock_guard<std::mutex> lk (core->m);
    return core->editBuffer;
}

void MophoEmulator::setEditBuffer (const Program& program)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->editBuffer = program;
}

std::uint8_t MophoEmulator::getGlobal (int index) const
{
    std::lock_guard<std::mutex> lk (core->m);
    // Index must be below 100, the size of the globals array.
    return core->globals[(size_t) index];
}

void MophoEmulator::setGlobal (int index, std::uint8_t value)
{
    std::lock_guard<std::mutex> lk (core->m);
    core->globals[(size_t) index] = value;
}

int MophoEmulator::getNrpnValue (int nrpn) const
{
    std::lock_guard<std::mutex> lk (core->m);
    // -1 both for a number out of range and for one never set.
    return juce::isPositiveAndBelow (nrpn, (int) core->nrpnValues.size()) ? core->nrpnValues[(size_t) nrpn] : -1;
}

std::vector<MophoEmulator::Request> MophoEmulator::getRequests() const
{
    std::lock_guard<std::mutex> lk (core->m);
    return core->requests;
}

int MophoEmulator::getNumRequests() const
{
    std::lock_guard<std::mutex> lk (core->m);
    return (int) core->requests.size();
}

std::vector<MophoEmulator::Bytes> MophoEmulator::getReceived() const
{
    std::lock_guard<std::mutex> lk (core->m);
    return core->received;
}

void MophoEmulator::clearReceived()
{
    std::lock_guard<std::mutex> lk (core->m);
    core->received.clear();
}

bool MophoEmulator::waitUntilIdle (int timeoutMs, bool handOverQueued) const
{
    // What the plug-in has queued counts as in flight: its sender hands it
    // over first (the sender thread takes this lock, so it is not held here).
    MidiOutputSender* sender = nullptr;
    {
        std::lock_guard<std::mutex> lk (core->m);
        sender = core->sender;
    }
    if (sender != nullptr && handOverQueued)
        sender->deliverQueued();

    std::unique_lock<std::mutex> lk (core->m);
    // False on timeout; the worker notifies on every pass, so the predicate is re-checked as the
    // queues drain.
    return core->cv.wait_for (lk, std::chrono::milliseconds (timeoutMs), [this] { return core->idle(); });
}

bool MophoEmulator::waitForRequests (int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lk (core->m);
    // requests is never cleared, so count is the total since the emulator was made.
    return core->cv.wait_for (lk, std::chrono::milliseconds (timeoutMs),
                              [this, count] { return (int) core->requests.size() >= count; });
}
