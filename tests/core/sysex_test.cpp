/*
 * Tests the SysEx exchange between MidiCntrState and the synthesizer by driving a TestProcessor
 * directly. Outgoing requests are taken from the recording output and turned into hex strings.
 * Incoming dumps are built with makeProgramDumpBytes or makeEditBufferDumpBytes and fed through
 * handleIncomingMidiMessage one chunk per call. Results are read from the state fields, the
 * presets' edit buffer, the posted model events, the host queue and what was sent back. A Snapshot
 * taken before delivery lets a test prove that a message changed nothing, and bank receives are
 * set up by writing the transfer flags directly.
 */
#include <gtest/gtest.h>

#include "core/SettingsFiles.h"
#include "support/TestProcessor.h"

#include <string>
#include <vector>

// SysEx between the plug-in and the synthesizer: the requests it sends and
// the dumps it takes apart, one message at a time on the test's thread.

namespace
{
    using Bytes = std::vector<juce::uint8>;
    using Strings = std::vector<std::string>;

    // Formats bytes as uppercase two-digit hex joined by single spaces, so {0xF0, 0x01} gives "F0
    // 01" and size 0 gives an empty string; the expectations below are written in this form.
    std::string hex (const juce::uint8* data, int size)
    {
        std::string s;
        for (int i = 0; i < size; ++i)
            s += (i > 0 ? " " : "") + juce::String::toHexString (data[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
        return s;
    }

    // Converts each message returned by out.takeMessages() into one hex string, keeping the order
    // in which they were sent.
    Strings sentBytes (RecordingOutput& out)
    {
        Strings s;
        for (auto& m : out.takeMessages())
            s.push_back (hex (m.getRawData(), m.getRawDataSize()));
        return s;
    }

    // Renders each event as decimal "type index value", so the constants below, such as "39 0 0",
    // compare as plain strings.
    Strings describe (const std::vector<ModelEvent>& events)
    {
        Strings out;
        for (auto e : events)
            out.push_back (std::to_string (ModelEvents::typeOf (e)) + " " + std::to_string (ModelEvents::indexOf (e)) + " "
                           + std::to_string (ModelEvents::valueOf (e)));
        return out;
    }

    // Progress events put the bank in the index field and the slot in the value field, so progress
    // (1, 127) is "37 1 127".
    const std::string progress (int bank, int slot) { return "37 " + std::to_string (bank) + " " + std::to_string (slot); }
    const std::string bankChangedEvent = "39 0 0", doneEvent = "25 0 0", editChangedEvent = "33 0 0";

    // A record that uses every bit: the top bit of each byte travels apart
    // from the rest in a dump.
    ProgramRecord recordFor (int seed)
    {
        ProgramRecord r {};
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = (juce::uint8) ((i * 73 + (size_t) seed * 151 + 11) & 0xff);
        return r;
    }

    Bytes programDump (int bank, int slot, const ProgramRecord& r)
    {
        // The buffer is sized to programDumpSize before the call because makeProgramDumpBytes
        // writes into it without being given an output length.
        Bytes b (programDumpSize);
        makeProgramDumpBytes (bank, slot, r.data(), r.size(), b.data());
        return b;
    }

    Bytes editBufferDump (const ProgramRecord& r)
    {
        Bytes b (editBufferDumpSize);
        makeEditBufferDumpBytes (r.data(), r.size(), b.data());
        return b;
    }

    void deliver (MidiCntrState& state, const Bytes& b)
    {
        // Each call delivers one chunk, so a test can split a dump across calls or send fragments
        // with no start or end byte. The source input is passed as nullptr.
        state.handleIncomingMidiMessage (nullptr, juce::MidiMessage (b.data(), (int) b.size()));
    }

    Bytes asBytes (const juce::Array<juce::uint8>& a) { return Bytes (a.begin(), a.end()); }
    Bytes asBytes (const ProgramRecord& r) { return Bytes (r.begin(), r.end()); }

    // Everything a dump could change.
    struct Snapshot
    {
        // Captures the edit buffer, all 100 global bytes, the current bank and slot, the
        // globalsReceived flag, and the mirrors of 3 banks × 128 slots (384 records).
        explicit Snapshot (TestProcessor& p)
            : edit (asBytes (p.presets().getEditBuffer())),
              globals (p.state().globals),
              bank (p.state().currentBank),
              slot (p.state().currentSlot),
              received (p.state().globalsReceived)
        {
            for (int b = 0; b < 3; ++b)
                for (int s = 0; s < 128; ++s)
                    mirrors.push_back (asBytes (p.state().getSynthBank (b)->getProgram (s)));
        }

        bool operator== (const Snapshot& o) const
        {
            // True only when every field matches, so one changed byte in any of the 384 mirrors
            // makes it false.
            return edit == o.edit && mirrors == o.mirrors && globals == o.globals && bank == o.bank && slot == o.slot
                && received == o.received;
        }

        Bytes edit;
        std::vector<Bytes> mirrors;
        std::array<juce::uint8, 100> globals;
        int bank, slot;
        bool received;
    };

    void startBankReceive (MidiCntrState& state, int mode)
    {
        // Sets the flags a bank receive depends on directly. In BankReceiveSteps, mode 0 ends
        // after slot 127 of one bank, while mode 7 goes on to the next bank until bank C.
        state.transferActive = true;
        state.transferMode = mode;
        state.bankReceive = true;
    }
}

//==============================================================================
TEST (Sysex, RequestsOnTheWire)
{
    TestProcessor p;
    auto& state = p.state();
    EventCollector events (state);

    // The expected wire bytes show that a type-5 request carries bank and slot after the F0 01 27
    // header (1 and 127 appear as 01 7F). The four calls here produce three messages in all.
    state.sendSysexRequest (5, 1, 127);
    state.sendSysexRequest (6, 0, 0);
    state.sendSysexRequest (7, 0, 0);
    // Set to true first so the test can see requestGlobals clear it.
    state.globalsReceived = true;
    state.requestGlobals();

    EXPECT_EQ (sentBytes (*p.output), (Strings { "F0 01 27 05 01 7F F7", "F0 01 27 06 F7", "F0 01 27 0E F7" }));
    EXPECT_FALSE (state.globalsReceived.load());
    // Across all four calls, the only event posted is type 35, with zero index and value.
    EXPECT_EQ (describe (events.take()), Strings { "35 0 0" });
}

// With no output the requests go nowhere, and the editor still hears that the
// globals were asked for, so it shows the synth as off line.
TEST (Sysex, RequestsWithoutAnOutput)
{
    TestProcessor p (false, false);
    auto& state = p.state();
    EventCollector events (state);
    state.globalsReceived = true;

    state.sendSysexRequest (5, 0, 0);
    state.requestGlobals();

    // Even with nowhere to send, the flag is cleared and event 35 is posted, as in
    // RequestsOnTheWire.
    EXPECT_FALSE (state.globalsReceived.load());
    EXPECT_EQ (describe (events.take()), Strings { "35 0 0" });
}

//==============================================================================
TEST (Sysex, EditBufferDumpReplacesOnlyTheEditBuffer)
{
    TestProcessor p;
    auto& state = p.state();
    EventCollector events (state);
    // Empties the host queue first, so the isEmpty check at the end sees only what the dump
    // caused.
    state.drainHostQueue();
    const Snapshot before (p);

    deliver (state, editBufferDump (recordFor (1)));

    EXPECT_EQ (asBytes (p.presets().getEditBuffer()), asBytes (recordFor (1)));
    // Only the mirrors are compared, because the edit buffer is meant to change here.
    EXPECT_EQ (Snapshot (p).mirrors, before.mirrors);
    EXPECT_EQ (describe (events.take()), Strings { editChangedEvent });
    // An edit-buffer dump leaves nothing queued for the host.
    EXPECT_TRUE (state.drainHostQueue().isEmpty());
}

// A program the synth sends of its own accord becomes the current selection,
// its mirror slot and the edit buffer.
TEST (Sysex, ProgramDumpOutsideABankReceive)
{
    TestProcessor p;
    auto& state = p.state();
    EventCollector events (state);

    deliver (state, programDump (2, 9, recordFor (2)));

    EXPECT_EQ (state.currentBank.load(), 2);
    EXPECT_EQ (state.currentSlot.load(), 9);
    EXPECT_EQ (asBytes (state.getSynthBank (2)->getProgram (9)), asBytes (recordFor (2)));
    EXPECT_EQ (asBytes (p.presets().getEditBuffer()), asBytes (recordFor (2)));
    // The order is fixed: the bank-changed event comes before the edit-changed event.
    EXPECT_EQ (describe (events.take()), (Strings { bankChangedEvent, editChangedEvent }));
    // Nothing is sent back in reply to the dump.
    EXPECT_TRUE (p.output->take().empty());
}

TEST (Sysex, BankReceiveSteps)
{
    // Bank and slot go into the dump header, and the record's seed is the slot. The events and
    // requests fields list exactly what must be posted and sent, in that order.
    const struct
    {
        const char* name;
        int mode;
        bool transferActive;
        int bank, slot;
        Strings events;
        Strings requests;
    } cases[] =
    {
        { "next slot", 0, true, 0, 5, { progress (0, 5) }, { "F0 01 27 05 00 06 F7" } },
        { "last slot of one bank", 0, true, 1, 127, { progress (1, 127), bankChangedEvent, doneEvent }, {} },
        { "last slot of bank B, all banks", 7, true, 1, 127, { progress (1, 127) }, { "F0 01 27 05 02 00 F7" } },
        { "last slot of bank A, all banks", 7, true, 0, 127, { progress (0, 127) }, { "F0 01 27 05 01 00 F7" } },
        { "last slot of bank C, all banks", 7, true, 2, 127, { progress (2, 127), bankChangedEvent, doneEvent }, {} },
        { "transfer cancelled: stored, nothing more", 0, false, 1, 3, {}, {} },
    };

    // In mode 0, slot 5 of bank 0 leads to a request for slot 6 (05 00 06). In mode 7, slot 127 of
    // bank 0 asks for bank 1 slot 0, and bank 1 asks for bank 2. Bank C ends with the bank-changed
    // and done events and sends nothing. With transferActive false the dump is still stored, but
    // nothing follows it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        auto& state = p.state();
        EventCollector events (state);
        startBankReceive (state, c.mode);
        // Overrides the flag that startBankReceive set, which is how the cancelled case is
        // produced.
        state.transferActive = c.transferActive;
        const Snapshot before (p);

        deliver (state, programDump (c.bank, c.slot, recordFor (c.slot)));

        EXPECT_EQ (describe (events.take()), c.events);
        EXPECT_EQ (sentBytes (*p.output), c.requests);
        // In every case, including the cancelled one, the mirror slot ends up holding the record.
        EXPECT_EQ (asBytes (state.getSynthBank (c.bank)->getProgram (c.slot)), asBytes (recordFor (c.slot)));

        // The selection and the edit buffer belong to the editor meanwhile.
        EXPECT_EQ (asBytes (p.presets().getEditBuffer()), before.edit);
        EXPECT_EQ (state.currentBank.load(), before.bank);
        EXPECT_EQ (state.currentSlot.load(), before.slot);
    }
}

//==============================================================================
TEST (Sysex, MessagesThatChangeNothing)
{
    // Most cases change one byte of a valid dump for bank 1 slot 4. The case names show that
    // offset 1 is the manufacturer, 2 the device, 3 the message type and 4 the bank, and that
    // offset 150 lies inside the data.
    const auto dump = programDump (1, 4, recordFor (4));
    // Both lambdas take b by value, so the shared dump stays intact for the other cases.
    const auto withByte = [] (Bytes b, size_t at, juce::uint8 v) { b[at] = v; return b; };
    const auto without = [] (Bytes b, size_t at) { b.erase (b.begin() + (long) at); return b; };

    // With 4 header bytes, 5000 data bytes and F7, this message is 5005 bytes long.
    Bytes oversized { 0xf0, 0x01, 0x27, 0x03 };
    oversized.insert (oversized.end(), 5000, 0x10);
    oversized.push_back (0xf7);

    const struct { const char* name; Bytes bytes; } cases[] =
    {
        { "foreign manufacturer", withByte (dump, 1, 0x02) },
        { "foreign device", withByte (dump, 2, 0x25) },
        { "program dump typed as edit buffer", withByte (dump, 3, 0x03) },
        { "edit-buffer dump typed as program", withByte (editBufferDump (recordFor (5)), 3, 0x02) },
        { "status byte among the data", withByte (dump, 150, 0x90) },
        { "a byte lost", without (dump, 150) },
        { "a byte too many", [&] { auto b = dump; b.insert (b.begin() + 20, 0x01); return b; }() },
        { "bank D", withByte (dump, 4, 3) },
        { "bank 127", withByte (dump, 4, 127) },
        { "never ends", without (dump, dump.size() - 1) },
        { "longer than any message of the synth", oversized },
        { "a request echoed back", { 0xf0, 0x01, 0x27, 0x0e, 0xf7 } },
        { "globals with a byte lost", { 0xf0, 0x01, 0x27, 0x0f, 0x01, 0x02, 0x03, 0xf7 } },
        { "unknown type", { 0xf0, 0x01, 0x27, 0x04, 0xf7 } },
        { "identity reply", { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x01, 0x25, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf7 } },
        { "empty SysEx", { 0xf0, 0xf7 } },
        { "three bytes", { 0xf0, 0x01, 0xf7 } },
        { "a stray end", { 0xf7 } },
        { "bytes without a start", { 0x01, 0x27, 0x03, 0x00, 0xf7 } },
    };

    // Every case runs once outside and once inside an all-banks receive, so neither path may act
    // on these messages.
    for (const bool receiving : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << (receiving ? " (bank receive)" : ""));
            TestProcessor p;
            auto& state = p.state();
            EventCollector events (state);
            if (receiving)
                startBankReceive (state, 7);
            state.drainHostQueue();
            const Snapshot before (p);

            deliver (state, c.bytes);

            // The state, the events, the host queue and the output must all be unchanged.
            EXPECT_TRUE (Snapshot (p) == before);
            EXPECT_EQ (describe (events.take()), Strings {});
            EXPECT_TRUE (state.drainHostQueue().isEmpty());
            EXPECT_TRUE (p.output->take().empty());

            // Whatever came before, the next dump is read whole.
            deliver (state, editBufferDump (recordFor (9)));
            EXPECT_EQ (asBytes (p.presets().getEditBuffer()), asBytes (recordFor (9)));
        }
    }
}

//==============================================================================
// A dump may arrive in pieces, with realtime bytes (clock, sensing) inside and
// between them; they belong to no SysEx and are left out of it.
TEST (Sysex, AssembledFromPieces)
{
    // A program dump for bank 0 slot 7. The cases split it, interleave other bytes, or restart it
    // partway through.
    const auto dump = programDump (0, 7, recordFor (7));

    // accepted says whether slot 7 of bank 0 must end up holding the record; when it is false, the
    // slot keeps its previous bytes.
    const struct { const char* name; std::vector<Bytes> pieces; bool accepted; } cases[] =
    {
        { "three pieces", { Bytes (dump.begin(), dump.begin() + 100), Bytes (dump.begin() + 100, dump.begin() + 200),
                            Bytes (dump.begin() + 200, dump.end()) }, true },
        { "realtime messages between", { Bytes (dump.begin(), dump.begin() + 100), { 0xf8 }, { 0xfe },
                                         Bytes (dump.begin() + 100, dump.end()) }, true },
        { "realtime bytes inside", [&]
          {
              // The first piece gets a run of realtime status bytes in its middle. The second gets
              // a clock byte right after its first byte and another just before its closing F7.
              Bytes a (dump.begin(), dump.begin() + 100), b (dump.begin() + 100, dump.end());
              a.insert (a.begin() + 50, { 0xf8, 0xfa, 0xfb, 0xfc, 0xfe, 0xff });
              b.insert (b.begin() + 1, 0xf8);
              b.insert (b.end() - 1, 0xf8);
              return std::vector<Bytes> { a, b };
          }(), true },
        { "a controller in between spoils it", { Bytes (dump.begin(), dump.begin() + 100), { 0xb0, 0x07, 0x10 },
                                                 Bytes (dump.begin() + 100, dump.end()) }, false },
        { "a new start replaces an unfinished one", { Bytes (dump.begin(), dump.begin() + 120), dump }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        const auto before = asBytes (p.state().getSynthBank (0)->getProgram (7));

        for (const auto& piece : c.pieces)
            deliver (p.state(), piece);

        EXPECT_EQ (asBytes (p.state().getSynthBank (0)->getProgram (7)), c.accepted ? asBytes (recordFor (7)) : before);
    }
}

// Past 4 KiB an assembly is not this synth's: it is dropped, what follows it is
// ignored up to the next start, and that next message is read normally.
TEST (Sysex, AssemblyIsCapped)
{
    // The dump is sent without its F7, then 16 × 256 = 4096 bytes of 0x11 push the assembly past 4
    // KiB. The dump's last 20 bytes, which end in F7, then arrive, and they must not complete
    // anything.
    TestProcessor p;
    auto& state = p.state();
    const auto before = asBytes (p.presets().getEditBuffer());
    const auto dump = editBufferDump (recordFor (3));

    deliver (state, Bytes (dump.begin(), dump.end() - 1)); // unfinished
    for (int i = 0; i < 16; ++i)
        deliver (state, Bytes (256, 0x11));
    deliver (state, Bytes (dump.end() - 20, dump.end()));   // an end arrives
    EXPECT_EQ (asBytes (p.presets().getEditBuffer()), before);

    // A whole dump starting with F0 is then read normally.
    deliver (state, dump);
    EXPECT_EQ (asBytes (p.presets().getEditBuffer()), asBytes (recordFor (3)));
}

//==============================================================================
TEST (Sysex, GlobalParameterDumps)
{
    // Wraps a nibble list in a globals dump: the F0 01 27 header, type 0F, then the nibbles and
    // F7.
    const auto dumpOf = [] (const Bytes& nibbles)
    {
        Bytes b { 0xf0, 0x01, 0x27, 0x0f };
        b.insert (b.end(), nibbles.begin(), nibbles.end());
        b.push_back (0xf7);
        return b;
    };

    // Each value i from 0 to 129 is split into a low nibble then a high nibble, 260 nibbles in
    // all. Only the first 100 values are kept, and they equal first100.
    Bytes many;
    for (int i = 0; i < 130; ++i)
    {
        many.push_back ((juce::uint8) (i & 0x0f));
        many.push_back ((juce::uint8) ((i >> 4) & 0x0f));
    }

    std::array<juce::uint8, 100> first100 {};
    for (int i = 0; i < 100; ++i)
        first100[(size_t) i] = (juce::uint8) i;

    // From the first case, each global is a pair of nibbles, low first: 05 01 gives 0x15 and 0F 0F
    // gives 0xFF. Globals not covered keep 0xAA. An odd nibble count rejects the whole dump.
    const struct { const char* name; Bytes dump; std::vector<std::pair<int, int>> changed; bool all100; bool accepted; } cases[] =
    {
        { "two nibble pairs (9 bytes)", dumpOf ({ 0x05, 0x01, 0x0f, 0x0f }), { { 0, 0x15 }, { 1, 0xff } }, false, true },
        { "no globals", dumpOf ({}), {}, false, true },
        { "more than 100: only 100 are kept", dumpOf (many), {}, true, true },
        { "a lone nibble: bytes were lost", dumpOf ({ 0x03, 0x02, 0x07 }), {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        auto& state = p.state();
        EventCollector events (state);
        // Pre-filled with 0xAA so that untouched entries can be told apart from written ones.
        for (auto& g : state.globals)
            g = 0xaa;

        deliver (state, c.dump);

        std::array<juce::uint8, 100> expected;
        expected.fill (0xaa);
        for (auto [index, value] : c.changed)
            expected[(size_t) index] = (juce::uint8) value;
        EXPECT_EQ (state.globals, c.all100 ? first100 : expected);
        EXPECT_EQ (state.globalsReceived.load(), c.accepted);
        // An accepted dump posts exactly one event, of type 34; a rejected one posts none.
        EXPECT_EQ (describe (events.take()), c.accepted ? Strings { "34 0 0" } : Strings {});
    }
}

// While the not-connected help page tries port pairs, the pair that brought
// an answer is remembered in the settings.
TEST (Sysex, AnswerDuringTheConnectionCheckSavesThePair)
{
    TestProcessor p;
    auto& state = p.state();
    // A valid globals dump holding one nibble pair.
    const Bytes dump { 0xf0, 0x01, 0x27, 0x0f, 0x01, 0x00, 0xf7 };

    state.scannedInput = 3;
    state.scannedOutput = 12;
    deliver (state, dump);
    // With connectionCheckOpen false the answer is still read, but the scanned pair is not stored.
    EXPECT_NE (state.settings[1], "3");

    state.connectionCheckOpen = true;
    deliver (state, dump);
    // settings[1] holds the scanned input and settings[2] the scanned output.
    EXPECT_EQ (state.settings[1], "3");
    EXPECT_EQ (state.settings[2], "12");
    // The pair is also written to the settings file on disk, not only kept in memory.
    EXPECT_TRUE (readSettingsText (getSettingsFilePath()).contains ("12"));
}
