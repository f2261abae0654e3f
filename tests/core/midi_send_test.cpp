#include <gtest/gtest.h>

#include "support/TestProcessor.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// What the plug-in sends to the synthesizer, and the host's MIDI passing
// through to it.

namespace
{
    using Strings = std::vector<std::string>;

    std::string hex (const juce::MidiMessage& m)
    {
        std::string s;
        for (int i = 0; i < m.getRawDataSize(); ++i)
            s += (i > 0 ? " " : "") + juce::String::toHexString (m.getRawData()[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
        return s;
    }

    Strings sent (RecordingOutput& out)
    {
        Strings s;
        for (auto& m : out.takeMessages())
            s.push_back (hex (m));
        return s;
    }

    Strings describe (const std::vector<ModelEvent>& events)
    {
        Strings out;
        for (auto e : events)
            out.push_back (std::to_string (ModelEvents::typeOf (e)) + " " + std::to_string (ModelEvents::channelOf (e)) + " "
                           + std::to_string (ModelEvents::indexOf (e)) + " " + std::to_string (ModelEvents::valueOf (e)));
        return out;
    }

    const Strings fullNrpn20of201 { "B0 63 00", "B0 62 14", "B0 06 01", "B0 26 49" };
}

//==============================================================================
TEST (MidiSend, NrpnShortening)
{
    const struct { int nrpn, value; Strings sent; } steps[] =
    {
        { 20, 200, { "B0 63 00", "B0 62 14", "B0 06 01", "B0 26 48" } },
        { 20, 201, { "B0 26 49" } },
        { 20, 201, {} },
        { 20, 100, { "B0 06 00", "B0 26 64" } },
        { 20, 101, { "B0 26 65" } },
        { 21, 101, { "B0 63 00", "B0 62 15", "B0 06 00", "B0 26 65" } },
        { 300, 5, { "B0 63 02", "B0 62 2C", "B0 06 00", "B0 26 05" } },
    };

    TestProcessor p;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (testing::Message() << s.nrpn << " = " << s.value);
        p.state().sendParameterNrpn (s.nrpn, s.value, 0, 44100.0);
        EXPECT_EQ (sent (*p.output), s.sent);
    }
}

TEST (MidiSend, NoOutputSendsNothingAndKeepsTheMemory)
{
    TestProcessor p (false, false);
    p.state().sendParameterNrpn (20, 200, 0, 44100.0);
    p.state().sendNrpn (387, 1);
    EXPECT_EQ (p.state().lastNrpn, -1);
}

// Whatever else changes the synth's NRPN selection makes the next parameter go
// out complete, so a lone controller 38 never lands on the wrong parameter.
TEST (MidiSend, NrpnMemoryStartsAfresh)
{
    const struct { const char* name; std::function<void (TestProcessor&)> between; bool complete; } cases[] =
    {
        { "nothing between", [] (TestProcessor&) {}, false },
        { "a complete NRPN (global parameters page)", [] (TestProcessor& p) { p.state().sendNrpn (387, 1); }, true },
        { "host controller 99", [] (TestProcessor& p) { p.state().sendHostController (99, 0); }, true },
        { "host controller 98", [] (TestProcessor& p) { p.state().sendHostController (98, 3); }, true },
        { "host controller 6", [] (TestProcessor& p) { p.state().sendHostController (6, 1); }, true },
        { "host controller 38", [] (TestProcessor& p) { p.state().sendHostController (38, 73); }, true },
        { "host controller 7", [] (TestProcessor& p) { p.state().sendHostController (7, 90); }, false },
        { "output reopened", [] (TestProcessor& p)
          {
              auto out = std::make_unique<RecordingOutput>();
              p.output = out.get();
              p.state().ports->setOutput (std::move (out));
          }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        p.state().sendParameterNrpn (20, 200, 0, 44100.0);
        c.between (p);
        p.output->take();

        p.state().sendParameterNrpn (20, 201, 0, 44100.0);
        EXPECT_EQ (sent (*p.output), c.complete ? fullNrpn20of201 : Strings { "B0 26 49" });
    }
}

TEST (MidiSend, HostControllersGoOutOnTheChannel)
{
    TestProcessor p;
    p.state().midiChannel = 5;
    p.state().sendHostController (7, 90);
    p.state().sendHostController (99, 200);
    EXPECT_EQ (sent (*p.output), (Strings { "B4 07 5A", "B4 63 48" }));
}

// The output's sender compares every time stamp with its own clock. A clock of
// the test's own, far from every real one, makes any stamp or pacing taken
// from another clock stand out.
namespace
{
    std::atomic<double> testClockMs { 0.0 };
    double testClock() noexcept { return testClockMs.load(); }

    struct OnTestClock
    {
        explicit OnTestClock (TestProcessor& p)
        {
            testClockMs = 7.0e8;
            p.state().ports->clock = &testClock;
        }
    };
}

TEST (MidiSend, EveryTimeStampIsOnTheOutputClock)
{
    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    juce::MidiBuffer block;
    block.addEvent (noteOn, 0);
    block.addEvent (noteOn, 480);

    const juce::uint8 sysex[] { 0xf0, 0x01, 0x27, 0x0e, 0xf7 };

    const struct { const char* name; std::function<void (MIDI_PORTS_Control&)> send; std::vector<double> expectedMs; } cases[] =
    {
        { "now",        [&] (MIDI_PORTS_Control& o) { o.sendNow (block); },                     { 0.0, 480.0 } },
        { "delayed",    [&] (MIDI_PORTS_Control& o) { o.sendDelayed (block, 25, 48000.0); },    { 25.0, 35.0 } },
        { "timed",      [&] (MIDI_PORTS_Control& o) { o.sendTimed (noteOn, 4410, 30, 44100.0); }, { 130.0 } },
        { "controller", [] (MIDI_PORTS_Control& o) { o.sendController (1, 7, 90); },            { 0.0 } },
        { "program",    [] (MIDI_PORTS_Control& o) { o.sendProgramChange (1, 5); },             { 0.0 } },
        { "SysEx",      [&] (MIDI_PORTS_Control& o) { o.sendSysex (sysex, (int) sizeof (sysex)); }, { 0.0 } },
    };

    TestProcessor p;
    OnTestClock onTestClock (p);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testClockMs = testClockMs + 1000.0;
        c.send (*p.state().ports);

        const auto out = p.output->take();
        ASSERT_EQ (out.size(), c.expectedMs.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_DOUBLE_EQ (out[i].timeMs - testClockMs, c.expectedMs[i]) << i;
    }

    // The ports' own clock is the sender's: JUCE's millisecond counter.
    TestProcessor real;
    const double before = juce::Time::getMillisecondCounter();
    real.state().ports->sendController (1, 7, 90);
    const double after = juce::Time::getMillisecondCounter();
    const auto out = real.output->take();
    ASSERT_EQ (out.size(), 1u);
    EXPECT_GE (out[0].timeMs, before);
    EXPECT_LE (out[0].timeMs, after);
}

// The output sends by time stamp. Automation goes out after the latency delay,
// editor changes at once: a send that relies on the NRPN selection of an
// earlier one must not be stamped before it.
TEST (MidiSend, NrpnNeverOvertakesAnEarlierSend)
{
    const struct { const char* name; std::function<void (MidiCntrState&)> next; } cases[] =
    {
        { "shortened parameter", [] (MidiCntrState& s) { s.sendParameterNrpn (20, 201, 0, 44100.0); } },
        { "another parameter", [] (MidiCntrState& s) { s.sendParameterNrpn (21, 5, 0, 44100.0); } },
        { "complete NRPN", [] (MidiCntrState& s) { s.sendNrpn (387, 1); } },
        { "host NRPN controller", [] (MidiCntrState& s) { s.sendHostController (38, 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        OnTestClock onTestClock (p);
        const double start = testClockMs;
        p.state().sendParameterNrpn (20, 200, 40, 48000.0);
        testClockMs = start + 10.0;
        c.next (p.state());

        const auto out = p.output->take();
        ASSERT_GE (out.size(), 5u);
        EXPECT_DOUBLE_EQ (out.front().timeMs, start + 40.0);
        for (size_t i = 1; i < out.size(); ++i)
            EXPECT_GE (out[i].timeMs, out[i - 1].timeMs) << i;
    }

    // Once the earlier send is due, an editor change goes out at once.
    {
        TestProcessor p;
        OnTestClock onTestClock (p);
        const double start = testClockMs;
        p.state().sendParameterNrpn (20, 200, 40, 48000.0);
        p.output->take();
        testClockMs = start + 100.0;
        p.state().sendParameterNrpn (20, 201, 0, 44100.0);
        for (auto& s : p.output->take())
            EXPECT_DOUBLE_EQ (s.timeMs, start + 100.0);
    }

}

// The output's clock is a 32-bit millisecond counter (49.7 days), and JUCE's
// sender compares stamps with it without wrap arithmetic. Editor changes
// (delay 0) and automation (a delay) must go out at every counter value: no
// later than their delay or the sends queued before them, never earlier than
// those. Around the wrap the sender can send nothing (20 ms before to 200 ms
// after it) and misreads a stamp past the wrap handed over before it: such
// sends wait and go out once the counter has wrapped, with the next NRPN or
// the next audio block.
TEST (MidiSend, NrpnPacingAtEveryCounterValue)
{
    constexpr double wrap = 4294967296.0;
    constexpr int block = -1;       // an audio block instead of a send
    constexpr double none = -1.0;   // nothing goes out

    struct Step { double clockMs; int delayMs; double stampMs; int messages; };

    // One parameter, a new value each send: 4 controllers first, then 1.
    const auto paced = [] (double start)
    {
        const auto at = [] (double ms) { return std::fmod (ms, wrap); };
        return std::vector<Step>
        {
            { at (start),                  40, at (start + 40),  4 },   // nothing queued before
            { at (start + 10),             0,  at (start + 40),  1 },   // behind the automation
            { at (start + 100),            0,  at (start + 100), 1 },   // queue drained
            { at (start + 100),            30, at (start + 130), 1 },
            { at (start + 2147484248.0),   0,  at (start + 2147484248.0), 1 },   // 24.8 days later
        };
    };

    const struct { const char* name; std::vector<Step> steps; } cases[] =
    {
        { "at 10^6 ms",             paced (1.0e6) },
        { "at 2^31 - 1000 ms",      paced (2147483648.0 - 1000.0) },
        { "at 2^31 + 1000 ms",      paced (2147483648.0 + 1000.0) },
        { "at 3 * 10^9 ms",         paced (3.0e9) },
        { "at 2^32 - 5000 ms",      paced (wrap - 5000.0) },
        { "due just before the sender's blind span", {
            { wrap - 1000.0, 900, wrap - 100.0, 4 },
            { wrap - 950.0,  0,   wrap - 100.0, 1 } } },
        { "due past the wrap, queued well before it", {
            { wrap - 500.0, 1000, none, 0 },
            { wrap - 100.0, 0,    none, 0 },      // behind the held one
            { 10.0,         block, 500.0, 5 },    // on time, after the wrap
            { 20.0,         0,    500.0, 1 } } },
        { "sent in the sender's blind span", {
            { wrap - 30.0, 0,     none, 0 },
            { wrap - 10.0, 30,    none, 0 },
            { 100.0,       block, 250.0, 5 },
            { 120.0,       0,     250.0, 1 },
            { 400.0,       0,     400.0, 1 } } },
        { "first send just after the wrap", {
            { 100.0, 0, 250.0, 4 },
            { 300.0, 0, 300.0, 1 } } },
        { "held, then the next NRPN after the wrap releases it", {
            { wrap - 20.0, 0, none, 0 },
            { 300.0,       0, 300.0, 5 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        OnTestClock onTestClock (p);
        int value = 100;

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];
            SCOPED_TRACE ("step " + std::to_string (i));
            testClockMs = step.clockMs;

            if (step.delayMs == block)
            {
                juce::MidiBuffer hostMidi;
                p.state().exchangeHostMidi (hostMidi, 512, 48000);
            }
            else
            {
                p.state().sendParameterNrpn (20, value++, step.delayMs, 48000.0);
            }

            const auto out = p.output->take();
            ASSERT_EQ ((int) out.size(), step.messages);
            for (const auto& s : out)
                EXPECT_DOUBLE_EQ (s.timeMs, step.stampMs);
        }
    }

    // A new output starts with nothing queued or held.
    TestProcessor p;
    OnTestClock onTestClock (p);
    testClockMs = wrap - 20.0;
    p.state().sendParameterNrpn (20, 1, 0, 48000.0);
    auto fresh = std::make_unique<RecordingOutput>();
    auto* next = fresh.get();
    p.state().ports->setOutput (std::move (fresh));
    testClockMs = 300.0;
    p.state().sendParameterNrpn (20, 2, 0, 48000.0);
    const auto out = next->take();
    ASSERT_EQ (out.size(), 4u);
    EXPECT_EQ (hex (out.back().message), "B0 26 02");
    EXPECT_DOUBLE_EQ (out.back().timeMs, 300.0);
}

//==============================================================================
TEST (MidiSend, AutomationDelayBySampleRateAndLatencyMode)
{
    const juce::Array<int> delays { 5, 10, 30, 40, 50, 60, 70 };

    const struct { const char* name; int mode; juce::Array<int> delays; double rate; int expectedMs; } cases[] =
    {
        { "88.2 kHz", 0, delays, 88200.0, 30 },
        { "44.1 kHz", 0, delays, 44100.0, 5 },
        { "48 kHz", 0, delays, 48000.0, 10 },
        { "192 kHz", 0, delays, 192000.0, 60 },
        { "an unlisted rate", 0, delays, 22050.0, 5 },
        { "mode 99 still delays", 99, delays, 88200.0, 30 },
        { "mode 100 never delays", 100, delays, 88200.0, 0 },
        { "mode 402 never delays", 402, delays, 88200.0, 0 },
        { "table without that rate", 0, { 5, 10 }, 88200.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        p->prepareToPlay (c.rate, 512);
        p.state().setMidiDelayTable (c.mode, c.delays);
        EXPECT_EQ (p.state().getMidiDelay(), c.expectedMs);

        p.presets().setEditByte (20, 0);
        const double before = p.state().ports->nowMs();
        p->setParameter (20, 1.0f);
        const double after = p.state().ports->nowMs();

        const auto out = p.output->take();
        ASSERT_EQ (out.size(), 4u);
        EXPECT_GE (out.front().timeMs, before + c.expectedMs);
        EXPECT_LE (out.front().timeMs, after + c.expectedMs);
    }
}

// Host thru keeps each event's place in the block, after the latency delay.
TEST (MidiSend, HostThruLeavesAtItsPositionAfterTheDelay)
{
    TestProcessor p;
    p->prepareToPlay (88200.0, 512);
    p.state().setMidiDelayTable (0, { 0, 0, 30, 0, 0, 0, 0 });

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    host.addEvent (juce::MidiMessage::noteOff (1, 60), 4410);

    const double before = p.state().ports->nowMs();
    p.state().exchangeHostMidi (host, 8820, 88200);
    const double after = p.state().ports->nowMs();

    const auto out = p.output->take();
    ASSERT_EQ (out.size(), 2u);
    EXPECT_GE (out[0].timeMs, before + 30.0);
    EXPECT_LE (out[0].timeMs, after + 30.0);
    EXPECT_DOUBLE_EQ (out[1].timeMs - out[0].timeMs, 50.0);
}

TEST (MidiSend, HostMidiThruAndInterpretation)
{
    const struct
    {
        const char* name;
        juce::MidiMessage message;
        Strings toSynth;
        Strings events;
        int bank, slot;
    } cases[] =
    {
        { "controller 7", juce::MidiMessage::controllerEvent (2, 7, 100), { "B1 07 64" }, { "18 2 7 100" }, 0, 0 },
        { "controller 99 is held back", juce::MidiMessage::controllerEvent (1, 99, 3), {}, { "18 1 99 3" }, 0, 0 },
        { "controllers 6, 38, 98 likewise", juce::MidiMessage::controllerEvent (1, 38, 3), {}, { "18 1 38 3" }, 0, 0 },
        { "controller 0 passes silently", juce::MidiMessage::controllerEvent (1, 0, 1), { "B0 00 01" }, {}, 0, 0 },
        { "bank select selects", juce::MidiMessage::controllerEvent (1, 32, 2), { "B0 20 02", "C0 00" }, { "33 0 0 0" }, 2, 0 },
        { "bank select above C is ignored", juce::MidiMessage::controllerEvent (1, 32, 3), {}, {}, 0, 0 },
        { "bank select to the current bank", juce::MidiMessage::controllerEvent (1, 32, 0), {}, {}, 0, 0 },
        { "program change selects", juce::MidiMessage::programChange (1, 9), { "B0 20 00", "C0 09" }, { "33 0 0 0" }, 0, 9 },
        { "program change to the current slot", juce::MidiMessage::programChange (1, 0), {}, {}, 0, 0 },
        { "note-on", juce::MidiMessage::noteOn (4, 60, (juce::uint8) 99), { "93 3C 63" }, { "16 4 60 99" }, 0, 0 },
        { "note-on with velocity 0", juce::MidiMessage::noteOn (4, 60, (juce::uint8) 0), { "93 3C 00" }, { "17 4 60 0" }, 0, 0 },
        { "note-off", juce::MidiMessage::noteOff (4, 60, (juce::uint8) 30), { "83 3C 1E" }, { "17 4 60 0" }, 0, 0 },
        { "pitch bend", juce::MidiMessage::pitchWheel (1, 16383), { "E0 7F 7F" }, { "153 1 0 127" }, 0, 0 },
        { "pressure", juce::MidiMessage::channelPressureChange (1, 9), { "D0 09" }, {}, 0, 0 },
        { "polyphonic pressure", juce::MidiMessage::aftertouchChange (1, 9, 9), { "A0 09 09" }, {}, 0, 0 },
        { "SysEx", juce::MidiMessage::createSysExMessage ("\x01\x27\x06", 3), { "F0 01 27 06 F7" }, {}, 0, 0 },
        { "timing clock", juce::MidiMessage::midiClock(), { "F8" }, {}, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        EventCollector events (p.state());
        const auto editBefore = p.presets().getEditBuffer();

        juce::MidiBuffer host;
        host.addEvent (c.message, 0);
        p.state().exchangeHostMidi (host, 512, 44100);

        EXPECT_EQ (sent (*p.output), c.toSynth);
        EXPECT_EQ (describe (events.take()), c.events);
        EXPECT_EQ (p.state().currentBank.load(), c.bank);
        EXPECT_EQ (p.state().currentSlot.load(), c.slot);
        if (c.events.empty() || c.events.front() != "33 0 0 0")
            EXPECT_EQ (p.presets().getEditBuffer(), editBefore);
        else
            EXPECT_EQ (p.presets().getEditBuffer(), p.state().getSynthBank (c.bank)->getProgram (c.slot));
    }
}

TEST (MidiSend, HostThruOffStillInterprets)
{
    TestProcessor p;
    p.state().thruHostToPort = false;
    EventCollector events (p.state());

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 99), 0);
    p.state().exchangeHostMidi (host, 512, 44100);

    EXPECT_TRUE (p.output->take().empty());
    EXPECT_EQ (describe (events.take()), Strings { "16 1 60 99" });
}

//==============================================================================
// A SysEx of any length is one message in the output's normal queue: nothing
// already queued (a note-off, say) is discarded and the sender never stops.
TEST (MidiSend, SysexGoesOutWholeThroughTheQueue)
{
    for (const int size : { 5, 256, 257, 300, 5000 })
    {
        SCOPED_TRACE (size);
        TestProcessor p;
        std::vector<juce::uint8> bytes ((size_t) size, 0x12);
        bytes.front() = 0xf0;
        bytes.back() = 0xf7;

        p.state().ports->sendSysex (bytes.data(), size);

        const auto out = p.output->takeMessages();
        ASSERT_EQ (out.size(), 1u);
        EXPECT_EQ (std::vector<juce::uint8> (out[0].getRawData(), out[0].getRawData() + out[0].getRawDataSize()), bytes);
        EXPECT_TRUE (p.output->immediate.empty());
        EXPECT_EQ (p.output->clears, 0);
        EXPECT_EQ (p.output->stops, 0);
    }
}
