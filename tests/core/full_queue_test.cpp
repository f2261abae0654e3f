#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/FakeClock.h"
#include "support/PlayingHead.h"
#include "support/TestProcessor.h"

#include <array>
#include <bitset>
#include <deque>

// A queue filled by a host far ahead of real time, or by a device that stops
// taking messages, turns away whole sends: the synth must still hear the end
// of every note whose start it heard.
namespace
{
// The notes and sustain pedals a synth holds after the messages it heard.
struct SynthHolds
{
    void hear (const std::vector<RecordingOutput::Sent>& sent)
    {
        for (const auto& s : sent)
        {
            const auto& m = s.message;
            const auto channel = (size_t) juce::jlimit (1, 16, m.getChannel()) - 1;
            if (m.isNoteOn())
                notes[channel].set ((size_t) m.getNoteNumber());
            else if (m.isNoteOff())
                notes[channel].reset ((size_t) m.getNoteNumber());
            else if (m.isSustainPedalOn())
                pedals.set (channel);
            else if (m.isSustainPedalOff())
                pedals.reset (channel);
        }
    }

    size_t notesOn() const
    {
        size_t n = 0;
        for (const auto& c : notes)
            n += c.count();
        return n;
    }

    std::array<std::bitset<128>, 16> notes;
    std::bitset<16> pedals;
};
} // namespace

// The host starts a note a block on keys that move on, three sounding at a
// time, with a controller, the sustain pedal down half the time and (where
// the clock is on) the clock, until the queue has turned sends away; then it
// ends its notes and either stops or plays on without notes. Either way the synth ends holding nothing, and the audio
// thread never allocated for it.
TEST (FullQueue, NoNoteIsLeftOnWhenSendsAreTurnedAway)
{
    const struct
    {
        const char* name;
        int block;
        double speed;          // of the host's calls against real time
        int delayMs;
        bool halted;           // the device takes nothing while the host plays its notes
        double playsMs;        // of the host's audio
        bool clock;
        bool playsOnAfter;     // with the clock and the controller, no notes
    } cases[] =
    {
        { "100x real time, 1 s delay, the host stops",     256, 100.0, 1000, false, 60000.0, false, false },
        { "100x real time, 1 s delay, the host plays on",  256, 100.0, 1000, false, 60000.0, true,  true  },
        { "device halted for 10 s, the host stops",         64,   1.0,   10, true,  10000.0, true,  false },
        { "device halted for 10 s, the host plays on",      64,   1.0,   10, true,  10000.0, true,  true  },
    };

    constexpr double rate = 48000.0;
    constexpr double startMs = 1.0e7;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        FakeClock clock (p.state(), startMs);
        auto& ports = *p.state().ports;
        ports.clock = &fakeCounter;

        auto halting = std::make_unique<HaltingDevice>();
        auto& device = *halting;
        auto recording = std::make_unique<RecordingOutput> ("synth", std::make_shared<MemoryPortLog>(), std::move (halting));
        auto& output = *recording;
        ports.setOutput (std::move (recording));

        PlayingHead head (rate);
        p->setPlayHead (&head);
        p.state().sendClock = c.clock;
        p.state().setMidiDelayTable (0, { c.delayMs, c.delayMs, c.delayMs, c.delayMs, c.delayMs, c.delayMs, c.delayMs });
        p->setPlayConfigDetails (2, 2, rate, c.block);
        p->prepareToPlay (rate, c.block);

        juce::AudioBuffer<float> audio (2, c.block);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        SynthHolds synth;
        std::size_t allocations = 0;
        const double blockMs = 1000.0 * c.block / rate;
        double speed = c.speed, hostMs = 0.0, realMs = 0.0, lastLookMs = 0.0;
        std::deque<int> sounding;   // three notes at a time
        bool pedalDown = false;
        bool deviceTakes = ! c.halted;

        const auto runBlock = [&] (bool notes, bool playing)
        {
            head.playing = playing;
            midi.clear();
            const int n = (int) (head.sample / c.block);
            while (! sounding.empty() && (sounding.size() >= 3 || ! notes))
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, sounding.front()), 2);
                sounding.pop_front();
            }
            if (notes)
            {
                sounding.push_back (24 + n % 96);
                midi.addEvent (juce::MidiMessage::noteOn (1, sounding.back(), (juce::uint8) 100), c.block / 2);
            }
            if (playing)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, n % 128), c.block - 1);
            if (notes && n % 8 == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, n % 16 == 0 ? 127 : 0), c.block - 1);
            else if (! notes && pedalDown)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 3);
            pedalDown = notes && (n % 16 < 8);

            AllocationCounter::begin();
            p->processBlock (audio, midi);
            allocations += AllocationCounter::end();
            head.sample += c.block;
            hostMs += blockMs;
            realMs += blockMs / speed;

            // The device takes what falls due as time passes, once it
            // takes anything at all.
            clock.at (startMs + realMs);
            if (deviceTakes && realMs - lastLookMs >= 20.0)
            {
                synth.hear (output.takeDue());
                lastLookMs = realMs;
            }
        };

        device.halt (! deviceTakes);
        while (hostMs < c.playsMs)
            runBlock (true, true);
        device.halt (false);
        deviceTakes = true;
        EXPECT_GT (ports.getDroppedMessages(), 0) << "the queue never filled";

        // The host's last note ends, then it stops or plays on, in real
        // time, for five seconds: long enough for everything queued to fall
        // due.
        const double endMs = realMs + 5000.0;
        speed = 1.0;
        while (realMs < endMs)
            runBlock (false, c.playsOnAfter);

        synth.hear (output.takeDue());
        EXPECT_EQ (synth.notesOn(), 0u);
        EXPECT_EQ (synth.pedals.count(), 0u);
        EXPECT_EQ (allocations, 0u);
    }
}

// Off-line nothing that follows the host's time goes to the synth; a note it
// started in real time and ends off-line still ends there, after all that was
// queued before, and a note or pedal the synth never got needs nothing.
TEST (FullQueue, ANoteEndedOffLineIsNotLeftOn)
{
    constexpr double rate = 48000.0;
    TestProcessor p;
    FakeClock clock (p.state(), 1.0e7);
    p.state().ports->clock = &fakeCounter;
    p.state().setMidiDelayTable (0, { 100, 100, 100, 100, 100, 100, 100 });
    p->setPlayConfigDetails (2, 2, rate, 512);
    p->prepareToPlay (rate, 512);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    SynthHolds synth;

    const auto runBlock = [&] (bool offline, std::initializer_list<juce::MidiMessage> events)
    {
        p->setNonRealtime (offline);
        midi.clear();
        for (const auto& e : events)
            midi.addEvent (e, 100);
        p->processBlock (audio, midi);
        clock.advance (512.0 / 48.0);
    };

    runBlock (false, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::controllerEvent (1, 64, 127) });
    runBlock (true, { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    runBlock (true, { juce::MidiMessage::noteOff (1, 60), juce::MidiMessage::noteOff (1, 62),
                      juce::MidiMessage::controllerEvent (1, 64, 0) });
    // (A note-off heard before its note-on would leave the note on.)
    clock.advance (1000.0);
    const auto heard = p.output->takeDue();
    synth.hear (heard);
    EXPECT_EQ (synth.notesOn(), 0u);
    EXPECT_EQ (synth.pedals.count(), 0u);
    for (const auto& s : heard)
        EXPECT_FALSE (s.message.isNoteOnOrOff() && s.message.getNoteNumber() == 62);
}
