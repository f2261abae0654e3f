#include <gtest/gtest.h>

#include "support/HostBlock.h"
#include "support/EventTypes.h"
#include "support/EventWaiter.h"
#include "support/MophoEmulator.h"
#include "support/TestProcessor.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

// The whole protocol against an emulated synthesizer: the real engine sends
// through its ports, the synth answers on its own thread as a MIDI input does.

namespace
{
    using Bytes = std::vector<juce::uint8>;
    using Program = MophoEmulator::Program;

    Bytes asBytes (const juce::Array<juce::uint8>& a) { return Bytes (a.begin(), a.end()); }
    Bytes asBytes (const Program& p) { return Bytes (p.begin(), p.end()); }

    // A plug-in wired to a synth. The processor goes first at the end, which
    // stops the input before the synth's thread does.
    struct Rig
    {
        explicit Rig (bool vst2 = false) : p (vst2, false), waiter (p.state())
        {
            synth.connect (*p.state().ports, p.state());
        }

        MidiCntrState& state() { return p.state(); }

        // As the bank page starts a transfer: the mode, the flags, the first request.
        void startBankReceive (int mode, int firstBank)
        {
            state().transferActive = true;
            state().transferMode = mode;
            state().bankReceive = true;
            state().sendSysexRequest (5, firstBank, 0);
        }

        // As the bank page's cancel button (or bankReceiveDone) ends it.
        void endBankReceive()
        {
            state().transferActive = false;
            state().bankReceive = false;
            state().transferMode = transferNone;
        }

        bool mirrorEqualsSynth (int bank)
        {
            for (int slot = 0; slot < 128; ++slot)
                if (asBytes (state().getSynthBank (bank)->getProgram (slot)) != asBytes (synth.getProgram (bank, slot)))
                    return false;
            return true;
        }

        MophoEmulator synth;
        TestProcessor p;
        EventWaiter waiter;
    };

    // Everything the synth's answers could change.
    struct Snapshot
    {
        explicit Snapshot (Rig& r) : edit (asBytes (r.p.presets().getEditBuffer())), globals (r.state().globals)
        {
            for (int b = 0; b < 3; ++b)
                for (int s = 0; s < 128; ++s)
                    mirrors.push_back (asBytes (r.state().getSynthBank (b)->getProgram (s)));
        }

        bool operator== (const Snapshot& o) const { return edit == o.edit && globals == o.globals && mirrors == o.mirrors; }

        Bytes edit;
        std::array<juce::uint8, 100> globals;
        std::vector<Bytes> mirrors;
    };
}

//==============================================================================
TEST (EmulatorProtocol, ReceiveOneBank)
{
    const struct { const char* name; int pieces; double slowMs; } cases[] =
    {
        { "whole dumps", 0, 0.0 },
        { "dumps in pieces with clock bytes", 37, 0.0 },
        { "a slow synth", 0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.synth.setSysexPieces (c.pieces);
        if (c.slowMs > 0)
            rig.synth.setAnswer (MophoEmulator::Answer::slowly, c.slowMs);
        const Snapshot before (rig);

        rig.startBankReceive (transferReceiveBank, 1);
        ASSERT_TRUE (rig.waiter.waitFor (bankReceiveDone));
        ASSERT_TRUE (rig.synth.waitUntilIdle());

        // 128 requests, one for each slot of bank B in order, and none after.
        const auto requests = rig.synth.getRequests();
        ASSERT_EQ (requests.size(), 128u);
        for (int slot = 0; slot < 128; ++slot)
        {
            EXPECT_EQ (requests[(size_t) slot].type, 5);
            EXPECT_EQ (requests[(size_t) slot].bank, 1);
            EXPECT_EQ (requests[(size_t) slot].slot, slot);
        }

        EXPECT_TRUE (rig.mirrorEqualsSynth (1));
        const Snapshot after (rig);
        EXPECT_EQ (after.edit, before.edit);
        for (int s = 0; s < 128; ++s)
        {
            EXPECT_EQ (after.mirrors[(size_t) s], before.mirrors[(size_t) s]);             // bank A
            EXPECT_EQ (after.mirrors[(size_t) (256 + s)], before.mirrors[(size_t) (256 + s)]); // bank C
        }

        // Progress for every slot, then bankChanged and bankReceiveDone last.
        const auto events = rig.waiter.take();
        ASSERT_EQ (events.size(), 130u);
        for (int slot = 0; slot < 128; ++slot)
        {
            EXPECT_EQ (ModelEvents::typeOf (events[(size_t) slot]), bankReceiveProgress);
            EXPECT_EQ (ModelEvents::indexOf (events[(size_t) slot]), 1);
            EXPECT_EQ (ModelEvents::valueOf (events[(size_t) slot]), slot);
        }
        EXPECT_EQ (ModelEvents::typeOf (events[128]), bankChanged);
        EXPECT_EQ (ModelEvents::typeOf (events[129]), bankReceiveDone);
    }
}

TEST (EmulatorProtocol, ReceiveAllBanks)
{
    Rig rig;
    rig.startBankReceive (transferReceiveAllBanks, 0);
    ASSERT_TRUE (rig.waiter.waitFor (bankReceiveDone));
    ASSERT_TRUE (rig.synth.waitUntilIdle());

    EXPECT_EQ (rig.synth.getNumRequests(), 384);
    for (int bank = 0; bank < 3; ++bank)
        EXPECT_TRUE (rig.mirrorEqualsSynth (bank)) << "bank " << bank;

    const auto events = rig.waiter.take();
    EXPECT_EQ (countOf (events, bankReceiveProgress), 384);
    ASSERT_GE (events.size(), 2u);
    EXPECT_EQ (typesOf ({ events.end() - 2, events.end() }), (std::vector<int> { bankChanged, bankReceiveDone }));
    EXPECT_EQ (countOf (events, bankChanged), 1);
}

TEST (EmulatorProtocol, EditBufferRequest)
{
    Rig rig;
    const auto mirrors = Snapshot (rig).mirrors;

    rig.state().sendSysexRequest (6, 0, 0);
    ASSERT_TRUE (rig.waiter.waitFor (editBufferChanged));

    EXPECT_EQ (asBytes (rig.p.presets().getEditBuffer()), asBytes (rig.synth.getEditBuffer()));
    EXPECT_EQ (Snapshot (rig).mirrors, mirrors);
}

TEST (EmulatorProtocol, GlobalsRequest)
{
    for (const int count : { 18, 100, 130 })
    {
        SCOPED_TRACE (count);
        Rig rig;
        rig.synth.setGlobalsInDump (count);
        rig.state().globals.fill (0xee);

        rig.state().requestGlobals();
        ASSERT_TRUE (rig.waiter.waitFor (ModelEventType::globalsReceived));

        EXPECT_TRUE (rig.state().globalsReceived.load());
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ (rig.state().globals[(size_t) i], i < count ? rig.synth.getGlobal (i) : 0xee) << "global " << i;
    }
}

// The player at the synth: knob edits reach the host as parameter changes,
// the keys and wheels reach the editor, and program selection follows.
TEST (EmulatorProtocol, ThePlayerAtTheSynth)
{
    Rig rig;
    auto& state = rig.state();
    state.thruPortToHost = true;
    state.drainHostQueue();

    rig.synth.editParameter (20, 200);                 // Flt Env Amount
    rig.synth.editParameter (20, 201, true);           // the same knob, only controller 38
    rig.synth.editParameter (396, 5);                  // global 14
    rig.synth.noteOn (60, 100);
    rig.synth.modWheel (64);
    rig.synth.noteOff (60, true);
    rig.synth.selectProgram (2, 17);
    ASSERT_TRUE (rig.synth.waitUntilIdle());

    std::vector<int> entries;
    for (auto e : state.drainHostQueue())
        entries.push_back (e);
    EXPECT_EQ (entries, (std::vector<int> { 25 * 65536 + 200, 25 * 65536 + 201, 186 * 65536 + 64, 217 * 65536 + 2, 184 * 65536 + 17 }));

    EXPECT_EQ (state.globals[14], 5);
    EXPECT_EQ (state.currentBank.load(), 2);
    EXPECT_EQ (state.currentSlot.load(), 17);
    EXPECT_EQ (asBytes (rig.p.presets().getEditBuffer()), asBytes (state.getSynthBank (2)->getProgram (17)));

    EXPECT_EQ (typesOf (rig.waiter.take()), (std::vector<int> { globalChanged, noteOn, controller, noteOff, editBufferChanged }));

    juce::MidiBuffer host;
    exchangeNow (state, host, 512, 44100);
    std::vector<std::vector<int>> notes;
    for (const auto m : host)
        notes.emplace_back (m.data, m.data + m.numBytes);
    EXPECT_EQ (notes, (std::vector<std::vector<int>> { { 0x90, 60, 100 }, { 0x90, 60, 0 } }));
}

//==============================================================================
// Damaged, foreign, cut-off and oversized answers change nothing, and the
// request sequence does not go on; once the synth answers properly again,
// everything works.
TEST (EmulatorProtocol, DamagedAnswersChangeNothing)
{
    using C = MophoEmulator::Corruption;
    const struct { const char* name; C kind; bool programDumpsOnly; } cases[] =
    {
        { "status byte among the data", C::statusByteInData, false },
        { "bytes lost", C::truncated, false },
        { "no end", C::missingEnd, false },
        { "foreign manufacturer", C::foreignManufacturer, false },
        { "foreign device", C::foreignDevice, false },
        { "wrong type", C::wrongType, false },
        { "oversized", C::oversized, false },
        { "bank D", C::bankAboveTwo, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.synth.setCorruption (c.kind);
        const Snapshot before (rig);

        rig.startBankReceive (transferReceiveBank, 0);
        if (! c.programDumpsOnly)
        {
            rig.state().sendSysexRequest (6, 0, 0);
            rig.state().requestGlobals();
        }
        ASSERT_TRUE (rig.synth.waitUntilIdle());

        EXPECT_TRUE (Snapshot (rig) == before);
        EXPECT_EQ (rig.synth.getNumRequests(), c.programDumpsOnly ? 1 : 3);
        EXPECT_FALSE (rig.state().globalsReceived.load());
        EXPECT_EQ (typesOf (rig.waiter.take()), c.programDumpsOnly ? std::vector<int> {} : std::vector<int> { globalsRequested });

        rig.synth.setAnswer (MophoEmulator::Answer::normally);
        rig.state().sendSysexRequest (6, 0, 0);
        ASSERT_TRUE (rig.waiter.waitFor (editBufferChanged));
        EXPECT_EQ (asBytes (rig.p.presets().getEditBuffer()), asBytes (rig.synth.getEditBuffer()));
    }
}

// A synth that stops answering halfway stalls the transfer without a request
// storm; the editor's cancel leaves everything ready for the next transfer.
TEST (EmulatorProtocol, SilentSynthLeavesTheTransferCancellable)
{
    Rig rig;
    rig.synth.stopAnsweringAfter (5);

    rig.startBankReceive (transferReceiveBank, 2);
    ASSERT_TRUE (rig.synth.waitForRequests (6));
    ASSERT_TRUE (rig.synth.waitUntilIdle());
    EXPECT_EQ (rig.synth.getNumRequests(), 6);
    EXPECT_EQ (countOf (rig.waiter.take(), bankReceiveProgress), 5);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ (asBytes (rig.state().getSynthBank (2)->getProgram (slot)), asBytes (rig.synth.getProgram (2, slot)));

    rig.endBankReceive();

    rig.synth.setAnswer (MophoEmulator::Answer::normally);
    rig.startBankReceive (transferReceiveBank, 2);
    ASSERT_TRUE (rig.waiter.waitFor (bankReceiveDone));
    EXPECT_TRUE (rig.mirrorEqualsSynth (2));
}

//==============================================================================
// Automation sends after the latency delay, the editor at once; however the
// two meet, every parameter ends at the value its sender sent last.
TEST (EmulatorProtocol, EditorAndAutomationNeverInterleaveTheirNrpns)
{
    // A delayed automation send, then an editor change of the same parameter
    // (a lone controller 38) that must not overtake it.
    {
        Rig rig;
        auto& state = rig.state();
        state.sendParameterNrpn (21, 50, 0);           // the synth's selection: NRPN 21
        state.sendParameterNrpn (20, 100, 30);         // automation
        state.sendParameterNrpn (20, 101, 0);          // editor: only 38
        ASSERT_TRUE (rig.synth.waitUntilIdle());
        EXPECT_EQ (rig.synth.getNrpnValue (20), 101);
        EXPECT_EQ (rig.synth.getNrpnValue (21), 50);
    }

    // Two threads at once, each on its own parameters.
    Rig rig;
    auto& state = rig.state();
    constexpr int rounds = 300;

    auto sender = [&state] (int firstNrpn, int delayMs, int seed)
    {
        juce::Random random (seed);
        for (int i = 0; i < rounds; ++i)
        {
            const int nrpn = firstNrpn + random.nextInt (3);
            state.sendParameterNrpn (nrpn, random.nextInt (255), delayMs);
        }
        for (int k = 0; k < 3; ++k)
            state.sendParameterNrpn (firstNrpn + k, 240 + k, delayMs);
    };

    std::thread automation (sender, 30, 5, 1);
    std::thread editor (sender, 40, 0, 2);
    automation.join();
    editor.join();

    ASSERT_TRUE (rig.synth.waitUntilIdle());
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (rig.synth.getNrpnValue (30 + k), 240 + k);
        EXPECT_EQ (rig.synth.getNrpnValue (40 + k), 240 + k);
    }
}

// A long SysEx joins the output's queue: a note-off queued before it still
// reaches the synth.
TEST (EmulatorProtocol, LongSysexKeepsQueuedNotes)
{
    Rig rig;
    auto& ports = *rig.state().ports;

    juce::MidiBuffer noteOff;
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    ports.sendBlock (noteOff, BlockPlacement { ports.nowMs() + 20, 1000.0 / 48000.0 });

    Bytes dump (300, 0x01);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    ports.sendSysex (dump.data(), (int) dump.size());

    ASSERT_TRUE (rig.synth.waitUntilIdle());
    const auto received = rig.synth.getReceived();
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0], dump);
    EXPECT_EQ (received[1], (Bytes { 0x80, 60, 0 }));
}

// The VST2 library with thru on: the synth's notes reach the host as MIDI and
// the editor hears nothing of them; its dumps are still read.
TEST (EmulatorProtocol, Vst2InputWithThru)
{
    Rig rig (true);
    auto& state = rig.state();
    state.thruPortToHost = true;

    rig.synth.noteOn (64, 90);
    rig.state().sendSysexRequest (6, 0, 0);
    ASSERT_TRUE (rig.waiter.waitFor (editBufferChanged));
    ASSERT_TRUE (rig.synth.waitUntilIdle());

    EXPECT_EQ (typesOf (rig.waiter.take()), std::vector<int> { editBufferChanged });
    EXPECT_EQ (asBytes (rig.p.presets().getEditBuffer()), asBytes (rig.synth.getEditBuffer()));

    juce::MidiBuffer host;
    exchangeNow (state, host, 512, 44100);
    std::vector<std::vector<int>> got;
    for (const auto m : host)
        got.emplace_back (m.data, m.data + m.numBytes);
    EXPECT_EQ (got, (std::vector<std::vector<int>> { { 0x90, 64, 90 } }));
}
