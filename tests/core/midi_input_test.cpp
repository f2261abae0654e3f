/*
 * Feeds MIDI into MidiCntrState through handleIncomingMidiMessage, in place of the MIDI input
 * thread. It then checks several outcomes: model events seen by an EventCollector, entries in the
 * host-notification queue, MIDI that the next audio block hands the host through exchangeNow, and
 * the edit buffer with the bank and slot selection. The helpers in the anonymous namespace turn
 * each outcome into strings, so a table-driven case compares it with a single EXPECT_EQ. Table
 * cases each build a fresh TestProcessor and drain the host queue first, so no NRPN selection,
 * thru setting or queued note carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include "support/HostBlock.h"
#include "support/FakeClock.h"
#include "support/TestProcessor.h"

#include <atomic>
#include <string>
#include <vector>

// MIDI from the synthesizer, delivered the way the MIDI input thread does.

namespace
{
    using Strings = std::vector<std::string>;

    // Names the event types the cases expect. Any other type prints as its number, so an
    // unexpected event still shows up readably in a failure message.
    std::string nameOf (int type)
    {
        switch (type)
        {
            case noteOn:              return "noteOn";
            case noteOff:             return "noteOff";
            case controller:          return "controller";
            case globalChanged:       return "globalChanged";
            case editBufferChanged:   return "editBufferChanged";
            case pitchBend:           return "pitchBend";
            case bankChanged:         return "bankChanged";
            case parameterChanged:    return "parameterChanged";
            default:                  return std::to_string (type);
        }
    }

    // "noteOn 3 60 100": type, channel, index, value.
    Strings describe (const std::vector<ModelEvent>& events)
    {
        Strings out;
        // Keeps the collector's order, so the expected event lists are order-sensitive.
        for (auto e : events)
            out.push_back (nameOf (ModelEvents::typeOf (e)) + " " + std::to_string (ModelEvents::channelOf (e)) + " "
                           + std::to_string (ModelEvents::indexOf (e)) + " " + std::to_string (ModelEvents::valueOf (e)));
        return out;
    }

    // Host-notification entries as "index=value".
    Strings hostEntries (MidiCntrState& state)
    {
        Strings out;
        // Reads each entry as index * 65536 + value. Pitch bend 0x2005 from the synth, for
        // example, shows up as 441=8197, since 8197 is 0x2005.
        for (auto entry : state.drainHostQueue())
            out.push_back (std::to_string (entry / 65536) + "=" + std::to_string (entry % 65536));
        return out;
    }

    std::string hex (const juce::MidiMessage& m)
    {
        std::string s;
        // Writes two uppercase hex digits per byte with spaces between. A note-on on channel 1
        // with key 60 and velocity 90 gives "90 3C 5A", the form the expected strings use.
        for (int i = 0; i < m.getRawDataSize(); ++i)
            s += (i > 0 ? " " : "") + juce::String::toHexString (m.getRawData()[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
        return s;
    }

    // What the next audio block hands the host, as "position:bytes".
    Strings nextBlock (MidiCntrState& state, int numSamples = 512)
    {
        // Starts empty, so whatever it holds after exchangeNow came from the plug-in. The block
        // runs at 44100 Hz with numSamples samples, 512 unless a count is given.
        juce::MidiBuffer host;
        exchangeNow (state, host, numSamples, 44100);
        Strings out;
        for (const auto m : host)
            out.push_back (std::to_string (m.samplePosition) + ":" + hex (m.getMessage()));
        return out;
    }

    void send (MidiCntrState& state, const juce::MidiMessage& m)
    {
        // No MidiInput is passed; the handler is called directly on the test thread in place of
        // the MIDI input thread.
        state.handleIncomingMidiMessage (nullptr, m);
    }

    void sendControllers (MidiCntrState& state, const std::vector<std::pair<int, int>>& controllers, int channel = 1)
    {
        // Sends the pairs in order on the given channel, 1 unless stated. NRPN cases depend on
        // that order: 99 and 98 choose the number, then 6 and 38 give the value.
        for (auto [cc, value] : controllers)
            send (state, juce::MidiMessage::controllerEvent (channel, cc, value));
    }
}

//==============================================================================
TEST (MidiInput, NrpnEditsFromTheSynth)
{
    // Each case builds the NRPN number from controllers 99 and 98 as msb * 128 + lsb, and the
    // value from 6 and 38 the same way. For example, 99=0, 98=20, 6=1, 38=72 is NRPN 20 with value
    // 1 * 128 + 72 = 200. hostQueue and events list what the edit must produce, and nothing else
    // may change.
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> controllers;
        Strings hostQueue;
        Strings events;
        int global, globalValue; // -1: no global to check
    } cases[] =
    {
        { "NRPN 20 = 200 is Flt Env Amount (index 25)", { { 99, 0 }, { 98, 20 }, { 6, 1 }, { 38, 72 } }, { "25=200" }, {}, -1, 0 },
        { "controller 38 alone re-uses the last selection", { { 99, 0 }, { 98, 20 }, { 6, 1 }, { 38, 72 }, { 38, 73 } },
          { "25=200", "25=201" }, {}, -1, 0 },
        { "a value change needs 38 to take effect", { { 99, 0 }, { 98, 3 }, { 6, 0 } }, {}, {}, -1, 0 },
        { "NRPN 114 is Sub OSC 1 (index 5)", { { 99, 0 }, { 98, 114 }, { 6, 0 }, { 38, 99 } }, { "5=99" }, {}, -1, 0 },
        { "NRPN 94 is Seq Trigger (index 105)", { { 99, 0 }, { 98, 94 }, { 6, 0 }, { 38, 3 } }, { "105=3" }, {}, -1, 0 },
        { "NRPN 200 + n addresses 200 + the index of n, which no host parameter has",
          { { 99, 1 }, { 98, 92 }, { 6, 0 }, { 38, 7 } }, {}, { "parameterChanged 0 225 7" }, -1, 0 },
        { "NRPN 393 sets global 15", { { 99, 3 }, { 98, 9 }, { 6, 0 }, { 38, 1 } }, {}, { "globalChanged 0 0 15" }, 15, 1 },
        { "NRPN 384 sets global 0", { { 99, 3 }, { 98, 0 }, { 6, 0 }, { 38, 12 } }, {}, { "globalChanged 0 0 0" }, 0, 12 },

        // A 14-bit word beyond a field's range takes the nearest end of it,
        // never its low bits (300 would be 44 in a byte, 257 would be 1).
        { "Flt Env Amount 300 is its maximum 254", { { 99, 0 }, { 98, 20 }, { 6, 2 }, { 38, 44 } }, { "25=254" }, {}, -1, 0 },
        { "BPM Tempo 0 is its minimum 30", { { 99, 0 }, { 98, 91 }, { 6, 0 }, { 38, 0 } }, { "101=30" }, {}, -1, 0 },
        { "Seq 2 Step 1 127 is its maximum 126", { { 99, 1 }, { 98, 8 }, { 6, 0 }, { 38, 127 } }, { "136=126" }, {}, -1, 0 },
        { "a record byte past the tables 16383 is 255", { { 99, 1 }, { 98, 92 }, { 6, 127 }, { 38, 127 } }, {},
          { "parameterChanged 0 225 255" }, -1, 0 },
        { "fine tune 300 is its maximum 100", { { 99, 3 }, { 98, 1 }, { 6, 2 }, { 38, 44 } }, {}, { "globalChanged 0 0 1" }, 1, 100 },
        { "MIDI channel 257 is its maximum 16", { { 99, 3 }, { 98, 2 }, { 6, 2 }, { 38, 1 } }, {}, { "globalChanged 0 0 2" }, 2, 16 },
        { "pedal 5 (beyond the page's menu) is kept", { { 99, 3 }, { 98, 12 }, { 6, 0 }, { 38, 5 } }, {}, { "globalChanged 0 0 14" }, 14, 5 },
        { "pedal 6 is its maximum 5", { { 99, 3 }, { 98, 12 }, { 6, 0 }, { 38, 6 } }, {}, { "globalChanged 0 0 14" }, 14, 5 },
        { "NRPN 392 is no global", { { 99, 3 }, { 98, 8 }, { 6, 0 }, { 38, 1 } }, {}, {}, -1, 0 },
        { "NRPN 380 is no global", { { 99, 2 }, { 98, 124 }, { 6, 0 }, { 38, 1 } }, {}, {}, -1, 0 },
        { "number bytes 255 (editor just opened) name NRPN 32895", { { 38, 4 } }, {}, {}, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        auto& state = p.state();
        EventCollector events (state);
        // Sets both received number bytes to 255, as right after the editor opens. A lone
        // controller 38 then names NRPN 255 * 128 + 255 = 32895, which the last case expects to do
        // nothing.
        state.rxNrpnLsb = state.rxNrpnMsb = 255;
        // Empties what building the processor queued, so hostEntries sees only this case's edit.
        state.drainHostQueue();
        // Takes a snapshot compared after the sends, so a case also fails if an NRPN touches a
        // global it should not.
        const auto globalsBefore = state.globals;

        sendControllers (state, c.controllers);

        EXPECT_EQ (hostEntries (state), c.hostQueue);
        EXPECT_EQ (describe (events.take()), c.events);

        auto expectedGlobals = globalsBefore;
        // With -1, no global may change. Otherwise exactly that entry must now hold globalValue;
        // for example, global 15 must be 1 after NRPN 393.
        if (c.global >= 0)
            expectedGlobals[(size_t) c.global] = (juce::uint8) c.globalValue;
        EXPECT_EQ (state.globals, expectedGlobals);
        EXPECT_TRUE (p.output->take().empty()); // nothing goes back to the synth
    }
}

TEST (MidiInput, ChannelMessagesFromTheSynth)
{
    // Gives the program that a program change to 17, with bank 0 selected, must load into the edit
    // buffer. It is read after the send from the same processor.
    const auto slot17OfBank0 = [] (TestProcessor& p) { return p.state().getSynthBank (0)->getProgram (17); };

    // Every case runs twice, with thru to host off and then on. Events, bank, slot and edit buffer
    // must come out the same both times. Host-queue entries and the note handed to the host appear
    // only with thru on. Pitch bend 0x2005 = 8197 shows as 64 in the event (8197 / 128 = 64.04),
    // but whole, as 441=8197, in the queue.
    const struct
    {
        const char* name;
        juce::MidiMessage message;
        Strings events;
        Strings hostQueueWithThru; // without thru nothing is queued
        bool noteForTheHost;
        int bank, slot;            // current selection afterwards
        bool loadsSlot17;
    } cases[] =
    {
        { "note-on", juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), { "noteOn 3 60 100" }, {}, true, 0, 0, false },
        { "note-off", juce::MidiMessage::noteOff (3, 60, (juce::uint8) 64), { "noteOff 3 60 0" }, {}, true, 0, 0, false },
        { "note-on with velocity 0", juce::MidiMessage::noteOn (16, 61, (juce::uint8) 0), { "noteOff 16 61 0" }, {}, true, 0, 0, false },
        { "pitch bend", juce::MidiMessage::pitchWheel (2, 0x2005), { "pitchBend 2 0 64" }, { "441=8197" }, false, 0, 0, false },
        { "polyphonic pressure", juce::MidiMessage::aftertouchChange (1, 64, 90), {}, { "377=90" }, false, 0, 0, false },
        { "channel pressure", juce::MidiMessage::channelPressureChange (1, 33), {}, { "442=33" }, false, 0, 0, false },
        { "program change", juce::MidiMessage::programChange (1, 17), { "editBufferChanged 0 0 0" }, { "184=17" }, false, 0, 17, true },
        { "modulation wheel", juce::MidiMessage::controllerEvent (5, 1, 77), { "controller 5 1 77" }, { "186=77" }, false, 0, 0, false },
        { "bank select", juce::MidiMessage::controllerEvent (1, 32, 2), {}, { "217=2" }, false, 2, 0, false },
        { "bank select above C is ignored", juce::MidiMessage::controllerEvent (1, 32, 3), {}, {}, false, 0, 0, false },
        { "controller 0", juce::MidiMessage::controllerEvent (1, 0, 1), {}, {}, false, 0, 0, false },
        { "other controller", juce::MidiMessage::controllerEvent (1, 7, 100), {}, {}, false, 0, 0, false },
        { "timing clock", juce::MidiMessage::midiClock(), {}, {}, false, 0, 0, false },
    };

    for (const bool thru : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << (thru ? " (thru on)" : " (thru off)"));
            TestProcessor p;
            auto& state = p.state();
            state.thruPortToHost = thru;
            EventCollector events (state);
            state.drainHostQueue();
            // Takes a snapshot showing that only the program change case loads anything into the
            // edit buffer.
            const auto editBefore = p.presets().getEditBuffer();

            send (state, c.message);

            EXPECT_EQ (describe (events.take()), c.events);
            EXPECT_EQ (hostEntries (state), thru ? c.hostQueueWithThru : Strings {});
            // With thru on, a note is handed to the host at sample 0 of the next block with its
            // bytes unchanged. Any other message, or thru off, leaves that block empty.
            EXPECT_EQ (nextBlock (state), thru && c.noteForTheHost ? Strings { "0:" + hex (c.message) } : Strings {});
            EXPECT_EQ (state.currentBank.load(), c.bank);
            EXPECT_EQ (state.currentSlot.load(), c.slot);
            EXPECT_EQ (p.presets().getEditBuffer(), c.loadsSlot17 ? slot17OfBank0 (p) : editBefore);
            EXPECT_TRUE (p.output->take().empty());
        }
    }
}

// A program change follows the bank the synth selected before it; a bank
// select the mirrors do not have leaves that bank in place.
TEST (MidiInput, ProgramChangeLoadsFromTheSelectedBank)
{
    TestProcessor p;
    auto& state = p.state();

    send (state, juce::MidiMessage::controllerEvent (1, 32, 2));
    send (state, juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (p.presets().getEditBuffer(), state.getSynthBank (2)->getProgram (5));

    // Bank 9 has no mirror, so currentBank stays 2 and the following program change still loads
    // from bank 2.
    send (state, juce::MidiMessage::controllerEvent (1, 32, 9));
    send (state, juce::MidiMessage::programChange (1, 6));
    EXPECT_EQ (state.currentBank.load(), 2);
    EXPECT_EQ (p.presets().getEditBuffer(), state.getSynthBank (2)->getProgram (6));
}

//==============================================================================
// In the VST2 library the host takes the synth's MIDI as MIDI while thru is on,
// and the plug-in then leaves it uninterpreted.
TEST (MidiInput, Vst2Variant)
{
    // With thru on, the synth's messages reach the host as MIDI and produce no events. A bank
    // select is the exception: it is also followed and loads slot 0 of the new bank. In the NRPN
    // case with thru on, the host block stays empty and the edit lands in the host queue instead.
    // A bank select to the current bank loads nothing.
    const struct
    {
        const char* name;
        bool thru;
        std::vector<juce::MidiMessage> messages;
        Strings toHost;      // what the next block hands the host
        Strings events;
        Strings hostQueue;
        int bank, slot;
        int loadedBank;      // -1: the edit buffer is left alone
    } cases[] =
    {
        { "note, thru on", true, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) }, { "0:90 3C 5A" }, {}, {}, 0, 0, -1 },
        { "note, thru off", false, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) }, {}, { "noteOn 1 60 90" }, {}, 0, 0, -1 },
        { "program change, thru on", true, { juce::MidiMessage::programChange (1, 17) }, { "0:C0 11" }, {}, {}, 0, 0, -1 },
        { "program change, thru off", false, { juce::MidiMessage::programChange (1, 17) }, {}, { "editBufferChanged 0 0 0" }, {}, 0, 17, 0 },
        { "bank select, thru on: passed and followed", true, { juce::MidiMessage::controllerEvent (1, 32, 1) },
          { "0:B0 20 01" }, { "editBufferChanged 0 0 0" }, {}, 1, 0, 1 },
        { "bank select, thru off", false, { juce::MidiMessage::controllerEvent (1, 32, 2) }, {}, { "editBufferChanged 0 0 0" }, {}, 2, 0, 2 },
        { "bank select to the current bank", false, { juce::MidiMessage::controllerEvent (1, 32, 0) }, {}, {}, {}, 0, 0, -1 },
        { "bank select above C, thru on", true, { juce::MidiMessage::controllerEvent (1, 32, 3) }, { "0:B0 20 03" }, {}, {}, 0, 0, -1 },
        { "controller 0, thru on", true, { juce::MidiMessage::controllerEvent (1, 0, 5) }, { "0:B0 00 05" }, {}, {}, 0, 0, -1 },
        { "modulation wheel, thru on", true, { juce::MidiMessage::controllerEvent (1, 1, 9) }, { "0:B0 01 09" }, {}, {}, 0, 0, -1 },
        { "modulation wheel, thru off", false, { juce::MidiMessage::controllerEvent (1, 1, 9) }, {}, { "controller 1 1 9" }, {}, 0, 0, -1 },
        { "pitch bend, thru off", false, { juce::MidiMessage::pitchWheel (1, 0x3fff) }, {}, { "pitchBend 1 0 127" }, {}, 0, 0, -1 },
        { "pressure, thru off", false, { juce::MidiMessage::channelPressureChange (1, 5), juce::MidiMessage::aftertouchChange (1, 60, 5) },
          {}, {}, {}, 0, 0, -1 },
        { "pressure, thru on", true, { juce::MidiMessage::channelPressureChange (1, 5) }, { "0:D0 05" }, {}, {}, 0, 0, -1 },
        { "NRPN, thru on: held back and applied", true,
          { juce::MidiMessage::controllerEvent (1, 99, 0), juce::MidiMessage::controllerEvent (1, 98, 20),
            juce::MidiMessage::controllerEvent (1, 6, 1), juce::MidiMessage::controllerEvent (1, 38, 72) },
          {}, {}, { "25=200" }, 0, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Unlike the other tests in this file, the processor is built with true, and every
        // expectation below belongs to that construction.
        TestProcessor p (true);
        auto& state = p.state();
        state.thruPortToHost = c.thru;
        EventCollector events (state);
        state.drainHostQueue();
        const auto editBefore = p.presets().getEditBuffer();

        for (const auto& m : c.messages)
            send (state, m);

        EXPECT_EQ (nextBlock (state), c.toHost);
        EXPECT_EQ (describe (events.take()), c.events);
        EXPECT_EQ (hostEntries (state), c.hostQueue);
        EXPECT_EQ (state.currentBank.load(), c.bank);
        EXPECT_EQ (state.currentSlot.load(), c.slot);
        // With loadedBank -1, the edit buffer must equal its snapshot. Otherwise it must hold
        // program c.slot of that bank: slot 0 after a bank select, 17 after the program change.
        EXPECT_EQ (p.presets().getEditBuffer(), c.loadedBank >= 0 ? state.getSynthBank (c.loadedBank)->getProgram (c.slot) : editBefore);
        EXPECT_TRUE (p.output->take().empty()); // nothing is sent back
    }
}

TEST (MidiInput, Vst2SysexIsNeverPassedToTheHost)
{
    TestProcessor p (true);
    auto& state = p.state();
    state.thruPortToHost = true;

    // A zeroed record with one byte marked; the check at the end shows the dump was applied to the
    // edit buffer.
    ProgramRecord record {};
    record[3] = 201;
    // Sized for the full dump, which makeEditBufferDumpBytes fills from the record. Below it is
    // split into the first 150 bytes and the rest.
    juce::uint8 dump[editBufferDumpSize];
    makeEditBufferDumpBytes (record.data(), record.size(), dump);

    // In two pieces, as a driver with small buffers delivers it.
    send (state, juce::MidiMessage (dump, 150));
    send (state, juce::MidiMessage (dump + 150, editBufferDumpSize - 150));

    // Neither piece reaches the host although thru is on. The edit byte reading 201 shows the two
    // pieces were joined into one dump.
    EXPECT_EQ (nextBlock (state), Strings {});
    EXPECT_EQ (p.presets().getEditByte (3), 201);
}

//==============================================================================
TEST (MidiInput, HostGetsOnlyTheRecentNotes)
{
    TestProcessor p;
    auto& state = p.state();
    state.thruPortToHost = true;
    // Time starts at 100000 ms, and clock.at moves it forward before each send, so the gaps
    // between the notes are exact.
    FakeClock clock (state, 100000.0);

    send (state, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    clock.at (100400.0);
    send (state, juce::MidiMessage::noteOff (1, 60));
    clock.at (100501.0);
    send (state, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100)); // the first is now too old
    clock.at (100502.0);
    send (state, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));

    // The note-off at 100400 ms leads at sample 0. The notes at 100501 and 100502 ms fall near the
    // block's end, at 981 and 990 of 1000. The note-on at 100000 ms, 501 ms older than the note at
    // 100501, is not in the block.
    EXPECT_EQ (nextBlock (state, 1000), (Strings { "0:80 3C 00", "981:90 3E 64", "990:90 40 64" }));
    // Everything already went out in the first block, so the next one is empty.
    EXPECT_EQ (nextBlock (state), Strings {});
}

TEST (MidiInput, NotesSpreadOverTheBlock)
{
    // times are ms after the clock start; positions are what the host block must show. The spacing
    // keeps its proportion rather than following the sample rate. For example, 5 ms steps become
    // 50 samples in a 110-sample block, and 10 ms lands at 465 of 512 rather than the 441 samples
    // it lasts at 44.1 kHz. In a 1-sample block every note lands on sample 0.
    const struct { const char* name; std::vector<double> times; int samples; std::vector<int> positions; } cases[] =
    {
        { "10 ms apart in 512 samples", { 0.0, 10.0 }, 512, { 0, 465 } },
        { "one note", { 0.0 }, 512, { 0 } },
        { "same millisecond", { 3.0, 3.0, 3.0 }, 64, { 0, 0, 0 } },
        { "spread to the block's end, never past it", { 0.0, 1.0, 499.0 }, 1, { 0, 0, 0 } },
        { "three notes", { 0.0, 5.0, 10.0 }, 110, { 0, 50, 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        auto& state = p.state();
        state.thruPortToHost = true;
        FakeClock clock (state, 200000.0);

        for (size_t i = 0; i < c.times.size(); ++i)
        {
            clock.at (200000.0 + c.times[i]);
            send (state, juce::MidiMessage::noteOn (1, 40 + (int) i, (juce::uint8) 100));
        }

        juce::MidiBuffer host;
        exchangeNow (state, host, c.samples, 44100);
        std::vector<int> positions;
        for (const auto m : host)
            positions.push_back (m.samplePosition);
        EXPECT_EQ (positions, c.positions);
    }
}

// A block of no samples has no place for an event: the host's own events
// still pass to the synth, and the synth's notes wait for the next block.
TEST (MidiInput, EmptyHostBlockKeepsTheSynthNotes)
{
    TestProcessor p;
    auto& state = p.state();
    state.thruPortToHost = true;
    FakeClock clock (state, 300000.0);

    send (state, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 1), 0);
    // A zero-sample block: the host's note-on goes to the synth, one message on the output, and
    // host comes back empty while the synth's note stays queued.
    exchangeNow (state, host, 0, 44100);
    EXPECT_TRUE (host.isEmpty());
    EXPECT_EQ (p.output->take().size(), 1u);

    // The synth's note arrives in the next 512-sample block at position 0, unchanged.
    EXPECT_EQ (nextBlock (state), (Strings { "0:90 3C 64" }));
}
