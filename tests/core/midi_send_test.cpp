#include <gtest/gtest.h>

#include "support/HostBlock.h"
#include "support/TestProcessor.h"
#include "support/ThreadScheduling.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
        p.state().sendParameterNrpn (s.nrpn, s.value, 0);
        EXPECT_EQ (sent (*p.output), s.sent);
    }
}

TEST (MidiSend, NoOutputSendsNothingAndKeepsTheMemory)
{
    TestProcessor p (false, false);
    p.state().sendParameterNrpn (20, 200, 0);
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
        p.state().sendParameterNrpn (20, 200, 0);
        c.between (p);
        p.output->take();

        p.state().sendParameterNrpn (20, 201, 0);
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
        { "block",      [&] (MIDI_PORTS_Control& o) { o.sendBlock (block, BlockPlacement { o.nowMs() + 25, 1000.0 / 48000.0 }); }, { 25.0, 35.0 } },
        { "timed",      [&] (MIDI_PORTS_Control& o) { o.sendTimed (noteOn.getRawData(), 3, o.nowMs() + 130); }, { 130.0 } },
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

    // The ports' own clock is JUCE's high-resolution counter, which never wraps.
    TestProcessor real;
    const double before = juce::Time::getMillisecondCounterHiRes();
    real.state().ports->sendController (1, 7, 90);
    const double after = juce::Time::getMillisecondCounterHiRes();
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
        { "shortened parameter", [] (MidiCntrState& s) { s.sendParameterNrpn (20, 201, 0); } },
        { "another parameter", [] (MidiCntrState& s) { s.sendParameterNrpn (21, 5, 0); } },
        { "complete NRPN", [] (MidiCntrState& s) { s.sendNrpn (387, 1); } },
        { "host NRPN controller", [] (MidiCntrState& s) { s.sendHostController (38, 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        OnTestClock onTestClock (p);
        const double start = testClockMs;
        p.state().sendParameterNrpn (20, 200, 40);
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
        p.state().sendParameterNrpn (20, 200, 40);
        p.output->take();
        testClockMs = start + 100.0;
        p.state().sendParameterNrpn (20, 201, 0);
        for (auto& s : p.output->take())
            EXPECT_DOUBLE_EQ (s.timeMs, start + 100.0);
    }

}

// The output's clock never wraps. The old one was a 32-bit millisecond counter
// (49.7 days) that JUCE's sender compared without wrap arithmetic, dropping or
// stranding what was due from 20 ms before its wrap to 200 ms after. A stream
// of every kind (automation and editor NRPNs, host notes, clock and song
// position, SysEx), run at uptimes around those wraps and far beyond: each
// message goes out exactly when due, in time order, and nothing is lost.
TEST (MidiSend, EveryKindGoesOutOnTimeAtAnyUptime)
{
    constexpr double oldWrap = 4294967296.0;

    const struct { const char* name; double startMs; } cases[] =
    {
        { "at 10^6 ms",                           1.0e6 },
        { "around 2^31 ms",                       2147483648.0 - 100.0 },
        { "5 s before the old wrap",              oldWrap - 5000.0 },
        { "due across the old wrap",              oldWrap - 100.0 },
        { "queued just before the old wrap",      oldWrap - 10.0 },
        { "at the old wrap",                      oldWrap },
        { "just after the old wrap",              oldWrap + 50.0 },
        { "across the second old wrap",           2.0 * oldWrap - 60.0 },
        { "ten years up",                         3.2e11 },
    };

    // What is sent when (ms after the start), and what the synth must get when.
    const juce::uint8 request[] { 0xf0, 0x01, 0x27, 0x06, 0xf7 };
    const Strings expected
    {
        "30: F0 01 27 06 F7",
        "40: B0 63 00", "40: B0 62 14", "40: B0 06 00", "40: B0 26 64",   // automation, 40 ms late
        "40: B0 26 65",                                                    // an edit, paced behind it
        "50: 90 3C 64",
        "60: F2 04 00", "70: FB", "70: F8", "90: F8",
        "100: B0 26 66",
        "130: B0 26 67",
        "150: 80 3C 00",
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        OnTestClock onTestClock (p);
        p->prepareToPlay (48000.0, 512);
        p.state().setMidiDelayTable (0, { 40, 40, 40, 40, 40, 40, 40 });
        auto& ports = *p.state().ports;

        Strings got;
        for (int ms = 0; ms <= 200; ++ms)
        {
            testClockMs = c.startMs + ms;

            if (ms == 0)
                p.state().sendParameterNrpn (20, 100, 40);

            if (ms == 10)
            {
                p.state().sendParameterNrpn (20, 101, 0);

                juce::MidiBuffer host;
                host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                host.addEvent (juce::MidiMessage::noteOff (1, 60), 4800);
                exchangeNow (p.state(), host, 9600, 48000);
            }

            if (ms == 20)
            {
                juce::MidiBuffer clock;
                clock.addEvent (juce::MidiMessage::songPositionPointer (4), 0);
                clock.addEvent (juce::MidiMessage::midiContinue(), 480);
                clock.addEvent (juce::MidiMessage::midiClock(), 480);
                clock.addEvent (juce::MidiMessage::midiClock(), 1440);
                ports.sendBlock (clock, BlockPlacement { ports.nowMs() + 40, 1000.0 / 48000.0 });
            }

            if (ms == 30)
                ports.sendSysex (request, (int) sizeof (request));

            if (ms == 100)
            {
                p.state().sendParameterNrpn (20, 102, 0);
                p.state().sendParameterNrpn (20, 103, 30);
            }

            for (const auto& s : p.output->takeDue())
            {
                EXPECT_TRUE (s.onTime()) << hex (s.message) << " due " << s.timeMs - c.startMs << ", sent " << s.sentMs - c.startMs;
                got.push_back (std::to_string (ms) + ": " + hex (s.message));
            }
        }

        EXPECT_EQ (got, expected);
        EXPECT_EQ (ports.getDroppedMessages(), 0);
    }
}

// A new output starts with nothing queued: what waited for the old one never
// reaches it, and the first NRPN for it is neither paced behind the old
// queue nor shortened.
TEST (MidiSend, ANewOutputStartsWithNothingQueued)
{
    TestProcessor p;
    OnTestClock onTestClock (p);
    const double start = testClockMs;
    p.state().sendParameterNrpn (20, 1, 1000);

    auto fresh = std::make_unique<RecordingOutput>();
    auto* next = fresh.get();
    p.state().ports->setOutput (std::move (fresh));
    testClockMs = start + 10.0;
    p.state().sendParameterNrpn (20, 2, 0);

    testClockMs = start + 2000.0;
    const auto out = next->takeDue();
    ASSERT_EQ (out.size(), 4u);
    EXPECT_EQ (hex (out.back().message), "B0 26 02");
    EXPECT_DOUBLE_EQ (out.back().timeMs, start + 10.0);
}

// The queue has a fixed size. Filled (here with clock pulses due a second
// ahead), it turns away what the audio thread sends and counts it, without
// waiting; a NRPN turned away leaves the synth's selection unknown, so the
// next one goes out complete. A SysEx transfer on the message thread waits
// for room instead, and loses nothing.
TEST (MidiSend, AFullQueueCountsWhatTheAudioThreadSendsAndTheMessageThreadWaits)
{
    TestProcessor p;
    OnTestClock onTestClock (p);
    const double start = testClockMs;
    auto& ports = *p.state().ports;

    juce::MidiBuffer pulses, pulse;
    for (int i = 0; i < 1000; ++i)
        pulses.addEvent (juce::MidiMessage::midiClock(), i);
    pulse.addEvent (juce::MidiMessage::midiClock(), 0);

    for (auto* fill : { &pulses, &pulse })
    {
        const int before = ports.getDroppedMessages();
        while (ports.getDroppedMessages() == before)
            ports.sendBlock (*fill, BlockPlacement { ports.nowMs() + 1000, 1000.0 / 1000.0 });
    }
    const int droppedWhenFull = ports.getDroppedMessages();

    std::thread audio ([&]
    {
        p.state().sendParameterNrpn (20, 200, 0);
        juce::MidiBuffer host;
        host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        exchangeNow (p.state(), host, 512, 48000);
    });
    audio.join();
    EXPECT_EQ (ports.getDroppedMessages(), droppedWhenFull + 5);

    // More SysEx than the whole queue holds: room comes as the pulses fall due
    // and go, and as the dumps themselves go.
    std::vector<juce::uint8> dump (300, 0x11);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    int dumps = 0;
    const auto countDumps = [&dumps] (const std::vector<RecordingOutput::Sent>& out)
    {
        for (const auto& s : out)
            dumps += s.message.isSysEx() ? 1 : 0;
    };

    std::thread laterOn ([&]
    {
        testClockMs = start + 2000.0;
        countDumps (p.output->takeDue());
    });
    for (int i = 0; i < 1000; ++i)
        ports.sendSysex (dump.data(), (int) dump.size());
    laterOn.join();

    p.state().sendParameterNrpn (20, 201, 0);
    const auto out = p.output->take();
    countDumps (out);
    EXPECT_EQ (dumps, 1000);
    EXPECT_EQ (ports.getDroppedMessages(), droppedWhenFull + 5);

    ASSERT_GE (out.size(), 4u);
    Strings last;
    for (size_t i = out.size() - 4; i < out.size(); ++i)
        last.push_back (hex (out[i].message));
    EXPECT_EQ (last, fullNrpn20of201);
}

// A driver that lost its interface halfway through a SysEx may never return
// from the call (JUCE's Windows output waits for the driver without a limit).
// The queue then never makes room again: a transfer from the editor must not
// hang the host's message thread waiting for it.
TEST (MidiSend, ADeviceStuckInACallMakesATransferDropItsSysExNotWait)
{
    struct StuckOutput final : public MidiOutputSink
    {
        void sendMessageNow (const juce::MidiMessage&, double, double) override
        {
            entered.set_value();
            std::unique_lock<std::mutex> lk (mutex);
            released.wait (lk, [this] { return free; });
        }

        void release()
        {
            { const std::lock_guard<std::mutex> lk (mutex); free = true; }
            released.notify_all();
        }

        std::promise<void> entered;
        std::mutex mutex;
        std::condition_variable released;
        bool free = false;
    };

    TestProcessor p;
    OnTestClock onTestClock (p);
    auto& ports = *p.state().ports;

    auto stuck = std::make_unique<StuckOutput>();
    auto& device = *stuck;
    auto inCall = device.entered.get_future();
    ports.setOutput (std::move (stuck));

    std::vector<juce::uint8> dump (300, 0x11);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    ports.sendSysex (dump.data(), (int) dump.size());
    inCall.wait();

    // Queued while the device is inside its call: every dump waits in the
    // queue until the room left for the audio thread's sends is all there is.
    const int queueable = (MidiOutputSender::queueBytes - 64 * 1024) / MidiOutputSender::bytesTaken ((int) dump.size());
    for (int i = 0; i < queueable - 1; ++i)
        ports.sendSysex (dump.data(), (int) dump.size());
    EXPECT_EQ (ports.getDroppedMessages(), 0);

    // Seconds later the device has still not returned: the next dump is
    // dropped and counted, and the call returns.
    testClockMs = testClockMs + 4000.0;
    ports.sendSysex (dump.data(), (int) dump.size());
    EXPECT_EQ (ports.getDroppedMessages(), 1);

    device.release();
    ports.setOutput (nullptr);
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
// An event the host put past its block's end counts as the block's last
// sample, so it cannot hold back the blocks after it.
TEST (MidiSend, HostThruLeavesAtItsPositionAfterTheDelay)
{
    TestProcessor p;
    p->prepareToPlay (88200.0, 512);
    p.state().setMidiDelayTable (0, { 0, 0, 30, 0, 0, 0, 0 });

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    host.addEvent (juce::MidiMessage::noteOff (1, 60), 4410);
    host.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 100000);

    const double before = p.state().ports->nowMs();
    exchangeNow (p.state(), host, 8820, 88200);
    const double after = p.state().ports->nowMs();

    const auto out = p.output->take();
    ASSERT_EQ (out.size(), 3u);
    EXPECT_GE (out[0].timeMs, before + 30.0);
    EXPECT_LE (out[0].timeMs, after + 30.0);
    EXPECT_DOUBLE_EQ (out[1].timeMs - out[0].timeMs, 50.0);
    EXPECT_NEAR (out[2].timeMs - out[0].timeMs, 8819 * 1000.0 / 88200.0, 1.0e-6);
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
        exchangeNow (p.state(), host, 512, 44100);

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
    exchangeNow (p.state(), host, 512, 44100);

    EXPECT_TRUE (p.output->take().empty());
    EXPECT_EQ (describe (events.take()), Strings { "16 1 60 99" });
}

//==============================================================================
// A SysEx of any length is one message in the output's normal queue: nothing
// already queued (a note-off, say) is discarded.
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
    }
}

#if defined (__linux__)
//==============================================================================
// The output's sender keeps the synth's time: it runs real-time where the
// system allows it (root, or an rtprio limit as the audio group gives), at the
// lowest real-time priority so that every audio thread of the host stays
// ahead of it. Where the system refuses, it starts all the same, at the
// lowest nice value allowed, and delivers. The test runs twice: as the suite
// runs, and in an entry that takes the permission away
// (tests/support/without_realtime.sh), which says so in the environment.
TEST (MidiSender, RunsRealTimeWhereTheSystemAllowsElseAtTheTopOfTheOrdinaryRange)
{
    const bool realtimeAllowed = processMayUseRealtime();
    if (std::getenv ("TARSIVO_EXPECT_NO_REALTIME") != nullptr)
        ASSERT_FALSE (realtimeAllowed) << "this entry was to run without real-time permission";

    // Read on the sender's own thread as it hands the device a message.
    struct SchedulingProbe final : MidiOutputSink
    {
        void sendMessageNow (const juce::MidiMessage&, double, double) override
        {
            if (! seen.has_value())
                seen = ThreadScheduling::ofCallingThread();
        }

        std::optional<ThreadScheduling> seen;
    };

    std::atomic<MidiOutputSender::Clock> clock { &juce::Time::getMillisecondCounterHiRes };
    auto probe = std::make_unique<SchedulingProbe>();
    auto& device = *probe;
    MidiOutputSender sender (std::move (probe), clock);

    const juce::uint8 pulse[] { 0xf8 };
    ASSERT_TRUE (sender.queue (pulse, 1, clock.load()()));
    sender.deliverDue();
    ASSERT_TRUE (device.seen.has_value()) << "nothing was delivered";

    const auto& seen = *device.seen;
    SCOPED_TRACE (seen.describe());
    if (realtimeAllowed)
    {
        EXPECT_EQ (seen.policy, SCHED_RR);
        EXPECT_EQ (seen.priority, sched_get_priority_min (SCHED_RR));
    }
    else
    {
        EXPECT_EQ (seen.policy, SCHED_OTHER);
        EXPECT_EQ (seen.nice, lowestNiceAllowed());
    }
}
#endif
