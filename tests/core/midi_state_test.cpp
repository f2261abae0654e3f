/*
 * Tests for the MIDI controller state: how model events are packed, the listener-gated event
 * queue, program select, store and recall, the settings and data files, and how damaged input is
 * handled. Each test builds a fresh TestProcessor, or a MidiCntrState over a MemoryDeviceProvider,
 * and checks the effects on three outputs. These are the events seen by EventCollector, the
 * entries read back by drainHostQueue, and the MIDI messages captured by the processor's output.
 */
#include <gtest/gtest.h>

#include "support/HostBlock.h"
#include "support/AllocationCounter.h"
#include "support/EventTypes.h"
#include "support/TempSettingsFolder.h"
#include "support/TestProcessor.h"

#include <thread>

namespace
{
    // Widens the raw bytes to ints so that a failed EXPECT_EQ prints readable numbers.
    std::vector<int> bytesOf (const juce::MidiMessage& m)
    {
        return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }
}

TEST (ModelEvent, FieldsRoundTrip)
{
    const auto e = ModelEvents::make (controller, 16, 127, 65535);
    EXPECT_EQ (ModelEvents::typeOf (e), 18);
    EXPECT_EQ (ModelEvents::channelOf (e), 16);
    EXPECT_EQ (ModelEvents::indexOf (e), 127);
    EXPECT_EQ (ModelEvents::valueOf (e), 65535);
    // The packing shown by value: type 18 sits above bit 44 and channel 16 above bit 28. Index 127
    // lands at bit 16, and value 65535 fills the low 16 bits.
    EXPECT_EQ (e, (ModelEvent) 18 * (1ull << 44) + 16ull * (1ull << 28) + 127ull * 65536 + 65535);
    EXPECT_EQ (ModelEvents::typeOf (ModelEvents::make (pitchBend, 0, 0, 64)), 153);
}

TEST (MidiCntrState, EventsQueueOnlyWhileSomeoneListens)
{
    TestProcessor p;
    auto& state = p.state();

    // With no listener attached, posted events are thrown away rather than queued, so 1000 posts
    // leave nothing to drain.
    for (int i = 0; i < 1000; ++i)
        state.postEvent (noteOn, 1, 60, 100);
    EXPECT_TRUE (state.drainEvents().isEmpty());

    EventCollector events (state);
    state.postEvent (noteOn, 1, 60, 100);
    state.postCommand (7);
    // Two posts lead to only one listener call, while both events still reach the collector.
    EXPECT_EQ (events.calls, 1);
    auto posted = events.take();
    ASSERT_EQ (posted.size(), 2u);
    EXPECT_EQ (ModelEvents::typeOf (posted[1]), commandPosted);
    EXPECT_EQ (ModelEvents::valueOf (posted[1]), 7);
    EXPECT_TRUE (state.drainEvents().isEmpty());
}

// The audio thread posts the host's notes and controllers while an editor
// listens; the editor may drain only now and then (its message thread busy),
// and the queue must fill to its limit without growing on the audio thread.
TEST (MidiCntrState, TheEventQueueFillsToItsLimitWithoutAllocating)
{
    TestProcessor p;
    auto& state = p.state();
    struct Quiet final : MidiCntrStateListener { void midiStateChanged (MidiCntrState*) override {} } editor;
    state.addListener (&editor);

    // Starts at 1 so that the check below passes only if the audio thread really stored a count of
    // zero.
    std::size_t allocations = 1;
    std::thread audio ([&]
    {
        AllocationCounter::begin();
        for (int i = 0; i < 100000; ++i)
            state.postEvent (noteOn, 1, 60, 100);
        allocations = AllocationCounter::end();
    });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    // Of the 100000 posts, only 65536 (1 << 16) are kept; the rest are dropped instead of growing
    // the queue.
    EXPECT_EQ (state.drainEvents().size(), 1 << 16);
    state.removeListener (&editor);
}

TEST (MidiCntrState, ListenersAreCalledLastFirstAndAddedOnce)
{
    TestProcessor p;
    std::vector<int> order;
    struct L final : MidiCntrStateListener
    {
        L (std::vector<int>& o, int i) : order (o), id (i) {}
        void midiStateChanged (MidiCntrState*) override { order.push_back (id); }
        std::vector<int>& order; int id;
    } a (order, 1), b (order, 2);

    p.state().addListener (&a);
    p.state().addListener (&b);
    p.state().addListener (&a);
    p.state().postEvent (bankChanged, 0, 0, 0);
    // Only b and then a are called, in that order: the newest listener goes first, and adding a a
    // second time created no second entry.
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
    p.state().removeListener (&a);
    p.state().removeListener (&b);
    // Removing b a second time is expected to be harmless.
    p.state().removeListener (&b);
}

TEST (MidiCntrState, SelectProgramSendsNotifiesAndLoads)
{
    TestProcessor p;
    EventCollector events (p.state());
    // Drained first so that the checks below see only the entries made by selectProgram.
    p.state().drainHostQueue();

    p.state().selectProgram (1, 5, true, true);

    EXPECT_EQ (p.state().currentBank.load(), 1);
    EXPECT_EQ (p.state().currentSlot.load(), 5);
    EXPECT_EQ (p.presets().getEditBuffer(), p.state().getSynthBank (1)->getProgram (5));
    EXPECT_EQ (typesOf (events.take()), std::vector<int> { editBufferChanged });

    auto queued = p.state().drainHostQueue();
    ASSERT_EQ (queued.size(), 2);
    // Host entries hold a key times 65536 plus a 16-bit value: key 217 carries bank 1 and key 184
    // carries slot 5.
    EXPECT_EQ (queued[0], 217 * 65536 + 1);
    EXPECT_EQ (queued[1], 184 * 65536 + 5);

    auto sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 2u);
    // The device gets bank select (controller 32) with the bank, then a program change with the
    // slot, both on the first channel (status 0xb0 and 0xc0).
    EXPECT_EQ (bytesOf (sent[0]), (std::vector<int> { 0xb0, 32, 1 }));
    EXPECT_EQ (bytesOf (sent[1]), (std::vector<int> { 0xc0, 5 }));
}

TEST (MidiCntrState, BanksOutsideTheMirrorsReadNothing)
{
    TestProcessor p;
    const auto before = p.presets().getEditBuffer();

    for (int bank : { -1, 3, 127 })
    {
        p.state().selectProgram (bank, 5, false, true);
        EXPECT_EQ (p.presets().getEditBuffer(), before);
        // Banks -1, 3 and 127 have no mirror, so both select and store leave the edit buffer
        // unchanged.
        EXPECT_EQ (p.state().getSynthBank (bank), nullptr);
        p.state().storeProgram (true, bank, 5, before);
    }

    // The host is never told a normalised bank outside 0..1.
    for (auto entry : p.state().drainHostQueue())
    {
        if (entry / 65536 == 217)
        {
            EXPECT_LE (entry % 65536, 2);
        }
    }
}

TEST (MidiCntrState, StoreAndRecall)
{
    TestProcessor p;
    EventCollector events (p.state());

    juce::Array<juce::uint8> program;
    for (int i = 0; i < 256; ++i)
        program.add ((juce::uint8) (255 - i));

    p.state().storeProgram (true, 2, 9, program);
    EXPECT_EQ (p.state().getSynthBank (2)->getProgram (9), program);
    // Storing into a bank notifies bankChanged first, then editBufferChanged.
    EXPECT_EQ (typesOf (events.take()), (std::vector<int> { bankChanged, editBufferChanged }));

    p.state().storeProgram (false, 0, 0, program);
    EXPECT_EQ (p.presets().getEditBuffer(), program);

    // Forces an invalid current program; recall is expected to reset it to 0 and load program 0.
    p.state().currentProgram = -1;
    p.state().recallCurrentProgram();
    EXPECT_EQ (p.state().currentProgram.load(), 0);
    EXPECT_EQ (p.presets().getEditBuffer(), p.presets().getProgram (0));
}

TEST (MidiCntrState, Vst2ProgramSelectionReachesTheHostAsMidi)
{
    // In this mode selectProgram puts nothing on the host queue. The exchange then writes bank
    // select 2 and program change 17 into the host's MidiBuffer.
    TestProcessor p (true);
    p.state().drainHostQueue();
    p.state().selectProgram (2, 17, false, true);
    EXPECT_TRUE (p.state().drainHostQueue().isEmpty());

    juce::MidiBuffer host;
    exchangeNow (p.state(), host, 512, 44100);
    std::vector<std::vector<int>> got;
    for (const auto m : host)
        got.push_back (bytesOf (m.getMessage()));
    EXPECT_EQ (got, (std::vector<std::vector<int>> { { 0xb0, 32, 2 }, { 0xc0, 17 } }));
}

TEST (MidiCntrState, StartUpOnFreshFolder)
{
    TestProcessor p;
    auto& s = p.state().settings;
    // A fresh folder produces a settings list with 82 entries and these stored defaults, and it
    // writes the file to disk.
    EXPECT_EQ (s.size(), 82);
    EXPECT_EQ (s[0], "3.0.0");
    EXPECT_EQ (s[42], "1");
    EXPECT_EQ (s[10], "333");
    EXPECT_EQ (s[17], "402");
    EXPECT_EQ (p.state().midiChannel.load(), 1);
    EXPECT_TRUE (p.state().thruHostToPort.load());
    EXPECT_EQ (p.state().latencyMode, 0);
    EXPECT_TRUE (getSettingsFilePath().existsAsFile());

    // Mirrors come from the factory image.
    for (int bank = 0; bank < 3; ++bank)
        EXPECT_EQ (p.state().getSynthBank (bank)->getNumBytes(), bankBytes);
}

TEST (MidiCntrState, InvalidChannelSettingFallsBackToOne)
{
    // The four values cover out of range, not a number, zero and empty. Each must give channel 1
    // and be rewritten as "1", even though the file holds only 50 entries.
    for (auto item : { "17", "x", "0", "" })
    {
        TempSettingsFolder temp;

        juce::StringArray items;
        for (int i = 0; i < 50; ++i)
            items.add ("0");
        items.set (42, item);
        writeSettingsText (getSettingsFilePath(), joinSettingsText (items));

        {
            MidiCntrState state (std::make_unique<MemoryDeviceProvider>());
            EXPECT_EQ (state.midiChannel.load(), 1) << item;
            EXPECT_EQ (state.settings[42], "1") << item;
        }
    }
}

TEST (MidiCntrState, DataFileRoundTrip)
{
    TestProcessor first;
    first.state().getSynthBank (1)->setProgramName (3, "Kept Across Runs");
    // Resetting the processor is what writes the data file that the second state then reads back.
    first.processor.reset();

    const auto data = getDataFilePath();
    ASSERT_TRUE (data.existsAsFile());
    EXPECT_EQ (data.getSize(), 98331);

    MidiCntrState second (std::make_unique<MemoryDeviceProvider>());
    EXPECT_EQ (second.getSynthBank (1)->getProgramName (3), "Kept Across Runs");
}

// Damaged input from outside: channel messages whose data bytes are status
// bytes (a status byte cutting into a SysEx) change nothing, and delays from a
// damaged settings file stay within what the latency page offers.
TEST (MidiCntrState, DamagedChannelMessagesAndDelaysAreHarmless)
{
    TestProcessor p;
    const int slot = p.state().currentSlot;
    const auto edit = p.presets().getEditBuffer();
    p.state().drainHostQueue();

    // 0x9b and 0x80 are status bytes placed where data bytes belong.
    const juce::uint8 programChange[] = { 0xc0, 0x9b };
    const juce::uint8 polyPressure[] = { 0xa0, 0x80, 0x40 };
    for (auto* raw : { programChange, polyPressure })
        p.state().handleIncomingMidiMessage (nullptr, juce::MidiMessage (raw, raw == programChange ? 2 : 3, 0.0));

    EXPECT_EQ (p.state().currentSlot.load(), slot);
    EXPECT_EQ (p.presets().getEditBuffer(), edit);
    EXPECT_TRUE (p.state().drainHostQueue().isEmpty());

    struct Case { int stored; int used; };
    // Stored delays are clamped to 0..1000: -50 becomes 0, 30 stays 30 and 1000000 becomes 1000.
    for (auto c : { Case { -50, 0 }, Case { 30, 30 }, Case { 1000000, 1000 } })
    {
        p.state().setMidiDelayTable (0, { c.stored, c.stored, c.stored, c.stored, c.stored, c.stored, c.stored });
        EXPECT_EQ (p.state().getMidiDelay(), c.used) << c.stored;
    }
}
