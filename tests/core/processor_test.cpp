#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/FakeClock.h"
#include "support/PlayingHead.h"
#include "support/SentMidi.h"
#include "support/TestProcessor.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    std::vector<int> bytesOf (const juce::MidiMessage& m)
    {
        return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    struct GestureLog final : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { ends.push_back (index); }

        std::vector<std::pair<int, float>> changes;
        std::vector<int> begins, ends;
    };
}

TEST (Processor, IdentityAndCounts)
{
    TestProcessor vst3;
    EXPECT_EQ (vst3->getName(), "Mopho VST");
    EXPECT_EQ (vst3->getNumParameters(), 443);
    EXPECT_EQ (vst3->getNumPrograms(), 128);
    EXPECT_TRUE (vst3->acceptsMidi());
    EXPECT_TRUE (vst3->producesMidi());
    EXPECT_EQ (vst3->getProgramName (0), "Untitled        ");
    EXPECT_EQ (vst3->getProgramName (128), "");

    TestProcessor vst2 (true);
    EXPECT_EQ (vst2->getNumParameters(), 184);
    EXPECT_EQ (vst2->getParameterName (184), "");

    // Headless: no primary display counts as a wide one.
    EXPECT_EQ (vst3->lastUIWidth.load(), 1191);
    EXPECT_EQ (vst3->lastUIHeight.load(), 700);
}

TEST (Processor, EditorSizeFitsTheUsableArea)
{
    const juce::Rectangle<int> large (1191, 700), small (1012, 595);

    // Usable areas as Windows reports them: the screen in logical pixels
    // without the task bar (40 pixels at 100 %).
    const struct { int width, height; juce::Rectangle<int> expected; const char* screen; } cases[] =
    {
        { 1920, 1040, large, "1920 x 1080 at 100 %" },
        { 1536,  824, large, "1920 x 1080 at 125 %" },
        { 1280,  680, small, "1920 x 1080 at 150 %" },
        { 1366,  728, small, "1366 x 768 at 100 %" },
        { 1600,  860, large, "1600 x 900 at 100 %" },
        { 1280,  984, large, "1280 x 1024 at 100 %" },
        { 1463,  783, small, "2560 x 1440 at 175 %" },
        { 1024,  728, small, "1024 x 768" },
        { 1191,  700, small, "exactly the large size: no room for the host's frame" },
        { 1207,  800, large, "the large size with the frame's margins" },
        { 1206,  800, small, "one pixel too narrow" },
        { 1207,  799, small, "one pixel too low" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NuvrelAudioProcessor::editorSizeForUserArea (c.width, c.height).toString(), c.expected.toString()) << c.screen;
}

TEST (Processor, HostParameterNames)
{
    TestProcessor p;
    const std::vector<std::pair<int, const char*>> cases {
        { 20, "Flt Freq" }, { 99, "Unused 99" }, { 100, "Unused 100" }, { 111, "Unused 111" }, { 119, "Unused 119" },
        { 120, "Seq 1 Step 1" }, { 184, "PROGRAM" }, { 185, "CC# 0" },
        { 186, "MOD WHEEL" }, { 192, "VOLUME" }, { 217, "BANK" }, { 312, "CC# 127" }, { 313, "AT# 0" },
        { 440, "AT# 127" }, { 441, "PITCHBEND" }, { 442, "CHANNELPRESS" }, { 443, "" }, { -1, "" },
    };
    for (auto& [index, name] : cases)
        EXPECT_EQ (p->getParameterName (index), juce::String (name)) << index;

    // Hosts show a nameless parameter as a blank lane and VST3 validators
    // refuse it: every host parameter of both formats has a name.
    TestProcessor vst2 (true);
    for (auto* format : { &p, &vst2 })
        for (int i = 0; i < (*format)->getNumParameters(); ++i)
            EXPECT_TRUE ((*format)->getParameterName (i).trim().isNotEmpty()) << i;
}

TEST (Processor, NormalisationAndTexts)
{
    TestProcessor p;
    auto& bank = p.presets();

    // Program parameter: byte / maximum.
    bank.setEditByte (20, 82);
    EXPECT_FLOAT_EQ (p->getParameter (20), 82.0f / 164.0f);
    EXPECT_EQ (p->getParameterText (1), "-1");   // fine tune 49 in the default program
    EXPECT_FLOAT_EQ (p->getParameter (192), 100.0f / 127.0f);
    EXPECT_EQ (p->getParameterText (192), "100");
    EXPECT_FLOAT_EQ (p->getParameter (999), 0.0f);
    EXPECT_EQ (p->getParameterText (999), "");

    // PROGRAM names a slot of the mirrored bank that BANK selects.
    p->setParameter (217, 0.5f);
    p->setParameter (184, 0.0f);
    const auto nameB1 = p.state().getSynthBank (1)->getProgramName (0);
    EXPECT_EQ (p->getParameterText (184), "B:001 " + nameB1);
    EXPECT_EQ (p->getParameterText (217), "B");
    p->setParameter (184, 99.0f / 127.0f);
    EXPECT_TRUE (p->getParameterText (184).startsWith ("B:100 "));
    EXPECT_FLOAT_EQ (p->getParameter (217), 0.5f);
}

TEST (Processor, HostParametersBecomeMidi)
{
    TestProcessor p;
    EventCollector events (p.state());

    p->setParameter (441, 0.5f);
    auto sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (bytesOf (sent[0]), (std::vector<int> { 0xe0, 0x00, 0x40 }));   // 8192, low 7 bits first

    // An unchanged value sends nothing.
    p->setParameter (441, 0.5f);
    EXPECT_TRUE (p.output->take().empty());

    p->setParameter (186, 1.0f);
    sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (bytesOf (sent[0]), (std::vector<int> { 0xb0, 1, 127 }));

    p->setParameter (313 + 60, 1.0f);
    p->setParameter (442, 1.0f);
    sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (bytesOf (sent[0]), (std::vector<int> { 0xa0, 60, 127 }));
    EXPECT_EQ (bytesOf (sent[1]), (std::vector<int> { 0xd0, 127 }));

    // BANK only sets the bank; PROGRAM then selects in it.
    p->setParameter (217, 1.0f);
    EXPECT_TRUE (p.output->take().empty());
    EXPECT_EQ (p.state().currentBank.load(), 2);
    p->setParameter (184, 7.0f / 127.0f);
    sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (bytesOf (sent[0]), (std::vector<int> { 0xb0, 32, 2 }));
    EXPECT_EQ (bytesOf (sent[1]), (std::vector<int> { 0xc0, 7 }));
    EXPECT_EQ (p.presets().getEditBuffer(), p.state().getSynthBank (2)->getProgram (7));
}

TEST (Processor, ProgramParameterFromHost)
{
    TestProcessor p;
    EventCollector events (p.state());
    events.take();

    // Same value as the edit buffer: nothing sent, nothing posted.
    p->setParameter (20, 148.0f / 164.0f);
    EXPECT_TRUE (p.output->take().empty());
    EXPECT_TRUE (events.take().empty());

    p->setParameter (20, 1.0f);
    EXPECT_EQ (p.presets().getEditByte (20), 164);
    auto sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 4u);   // NRPN 15 = 164: 99 0, 98 15, 6 1, 38 36
    EXPECT_EQ (bytesOf (sent[1]), (std::vector<int> { 0xb0, 98, 15 }));
    EXPECT_EQ (bytesOf (sent[3]), (std::vector<int> { 0xb0, 38, 36 }));
    auto posted = events.take();
    ASSERT_EQ (posted.size(), 1u);
    EXPECT_EQ (ModelEvents::typeOf (posted[0]), parameterChanged);
    EXPECT_EQ (ModelEvents::indexOf (posted[0]), 20);
    EXPECT_EQ (ModelEvents::valueOf (posted[0]), 164);
}

// What goes to the synth lies inside the parameter's range, whether the host
// or the editor asks for a value outside it; the edit buffer keeps what went.
TEST (Processor, ValuesSentToTheSynthStayInTheParameterRange)
{
    const struct
    {
        const char* what;
        int index;
        std::function<void (NuvrelAudioProcessor&, int index)> set;
        int sent;
    } cases[] = {
        { "host 0.0 for BPM Tempo is its minimum", 101, [] (auto& p, int i) { p.setParameter (i, 0.0f); }, 30 },
        { "host 1.0 for BPM Tempo is its maximum", 101, [] (auto& p, int i) { p.setParameter (i, 1.0f); }, 250 },
        { "host 0.0 for Flt Freq", 20, [] (auto& p, int i) { p.setParameter (i, 0.0f); }, 0 },
        { "editor 10 for BPM Tempo", 101, [] (auto& p, int i) { p.setSynthParameter (i, 10, true, true); }, 30 },
        { "editor 300 for Flt Env Amount", 25, [] (auto& p, int i) { p.setSynthParameter (i, 300, true, true); }, 254 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestProcessor p;
        c.set (*p, c.index);

        const auto sent = takeNrpns (*p.output);
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0], std::make_pair (p.state().getNrpn (c.index), c.sent));
        EXPECT_EQ (p.presets().getEditByte (c.index), c.sent);
    }
}

// JUCE's VST3 controller starts every parameter at its default, and a host
// that does not copy the processor's state into the controller shows that
// default until the value changes; "reset to default" sets it. The default is
// the value a new instance holds: the default program's, and 100 for VOLUME.
TEST (Processor, DefaultValuesAreTheStartingValues)
{
    for (const bool vst2 : { false, true })
    {
        TestProcessor p (vst2);
        for (int i = 0; i < p->getNumParameters(); ++i)
            EXPECT_FLOAT_EQ (p->getParameterDefaultValue (i), p->getParameter (i)) << p->getParameterName (i);

        EXPECT_FLOAT_EQ (p->getParameterDefaultValue (20), 148.0f / 164.0f);
        if (! vst2)
        {
            EXPECT_FLOAT_EQ (p->getParameterDefaultValue (HostParameterIndex::volume), 100.0f / 127.0f);
        }

        // The default stays the default program's when the edit buffer moves on.
        p->setParameter (20, 0.0f);
        EXPECT_FLOAT_EQ (p->getParameterDefaultValue (20), 148.0f / 164.0f);
    }
}

TEST (Processor, ParametersSharingNrpnNumbersAreNeverSent)
{
    TestProcessor p;
    for (int index : { 99, 100, 111, 112, 113, 114, 115, 116 })
    {
        p->setParameter (index, 0.25f);
        p->setSynthParameter (index, 3, true, true);
        EXPECT_EQ (p.presets().getEditByte (index), 3) << index;
    }
    EXPECT_TRUE (p.output->take().empty());

    // A named one of the pairs still goes out.
    p->setSynthParameter (105, 2, true, true);
    EXPECT_FALSE (p.output->take().empty());
}

TEST (Processor, EditorChangesGestures)
{
    TestProcessor p;
    GestureLog log;
    p->addListener (&log);

    p->setSynthParameter (20, 100, false, true);
    p->setSynthParameter (20, 101, false, true);
    EXPECT_EQ (log.begins, std::vector<int> { 20 });
    EXPECT_TRUE (log.ends.empty());
    ASSERT_EQ (log.changes.size(), 2u);
    EXPECT_FLOAT_EQ (log.changes[1].second, 101.0f / 164.0f);

    p->timerCallback();
    EXPECT_EQ (log.ends, std::vector<int> { 20 });
    p->timerCallback();
    EXPECT_EQ (log.ends.size(), 1u);

    p->setSynthParameter (21, 5, true, false);
    EXPECT_EQ (log.begins, (std::vector<int> { 20, 21 }));
    EXPECT_EQ (log.ends, (std::vector<int> { 20, 21 }));

    // The shortened NRPN: the second edit of parameter 20 sent only controller 38.
    auto sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 5u);
    EXPECT_EQ (bytesOf (sent[4]), (std::vector<int> { 0xb0, 38, 101 }));

    p->removeListener (&log);
}

TEST (Processor, HostNotificationDrainDoesNotEcho)
{
    TestProcessor p;
    GestureLog log;
    p->addListener (&log);

    // Three changes arrive before the message thread runs: one drain, in order.
    p.state().queueHostParameter (20, 10);
    p.state().queueHostParameter (21, 11);
    p.state().queueHostParameter (184, 5);
    p->changeListenerCallback (&p.state());

    EXPECT_EQ (p.presets().getEditByte (20), 10);
    EXPECT_EQ (p.presets().getEditByte (21), 11);
    EXPECT_EQ (p->getHostValue (184), 5);
    ASSERT_EQ (log.changes.size(), 3u);
    EXPECT_EQ (log.changes[0].first, 20);
    EXPECT_EQ (log.changes[2].first, 184);
    EXPECT_EQ (log.begins, (std::vector<int> { 20, 21, 184 }));

    // Nothing goes back to the synthesizer.
    EXPECT_TRUE (p.output->take().empty());
    p->removeListener (&log);
}

TEST (Processor, Vst2DrainPassesOnlyProgramParameters)
{
    TestProcessor p (true);
    p.state().queueHostParameter (20, 10);
    p.state().queueHostParameter (184, 5);
    p.state().queueHostParameter (441, 8192);
    p->changeListenerCallback (&p.state());

    EXPECT_EQ (p.presets().getEditByte (20), 10);
    EXPECT_EQ (p->getHostValue (184), 0);
    EXPECT_EQ (p->getHostValue (441), 0);
}

namespace
{
    // The synthesizer's own knob: an NRPN on the MIDI input, then the drain
    // that the change message would run on the message thread.
    void synthSendsNrpn (TestProcessor& p, int nrpn, int value)
    {
        for (auto [cc, v] : { std::pair { 99, nrpn / 128 }, { 98, nrpn % 128 }, { 6, value / 128 }, { 38, value % 128 } })
            p.state().handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, cc, v));
        p->changeListenerCallback (&p.state());
    }
}

// What the synthesizer sends, in range or above the parameter's maximum, is
// kept in the edit buffer limited to the range, and never sent back: not when
// the host is told, and not when the host hands the value back from its side.
// Automation to another value still goes out.
TEST (Processor, ValuesFromTheSynthAreNeverSentBack)
{
    const struct { int nrpn, value, kept; } cases[] = { { 4, 2, 1 }, { 136, 127, 126 }, { 15, 90, 90 } };

    for (const bool vst2 : { false, true })
    {
        for (auto c : cases)
        {
            const auto what = (vst2 ? "VST2 NRPN " : "VST3 NRPN ") + std::to_string (c.nrpn);
            TestProcessor p (vst2);
            GestureLog log;
            p->addListener (&log);

            const int index = p.state().getTables().indexForNrpn (c.nrpn);
            const int max = p.state().getMax (index);
            synthSendsNrpn (p, c.nrpn, c.value);

            EXPECT_EQ (p.presets().getEditByte (index), c.kept) << what;
            ASSERT_EQ (log.changes.size(), 1u) << what;
            const float told = log.changes[0].second;
            EXPECT_FLOAT_EQ (told, (float) c.kept / (float) max) << what;
            EXPECT_FLOAT_EQ (p->getParameter (index), told) << what;

            p->setParameter (index, told);
            EXPECT_EQ (p.presets().getEditByte (index), c.kept) << what;
            EXPECT_TRUE (p.output->take().empty()) << what;

            p->setParameter (index, 0.0f);
            EXPECT_EQ (p.presets().getEditByte (index), 0) << what;
            EXPECT_FALSE (p.output->take().empty()) << what;

            p->removeListener (&log);
        }
    }
}

// Program bytes past the host's parameters (from 184 on) follow the synth in
// both formats; nothing goes back, and in VST3 the controller parameter of
// the same number (206, "CC# 21") is left alone.
TEST (Processor, SynthValuesBeyondTheHostParametersReachTheEditBuffer)
{
    for (const bool vst2 : { false, true })
    {
        TestProcessor p (vst2);
        EventCollector events (p.state());
        const int index = p.state().getTables().indexForNrpn (205);
        ASSERT_EQ (index, 206);

        synthSendsNrpn (p, 205, 77);
        const auto what = vst2 ? "VST2" : "VST3";
        EXPECT_EQ (p.presets().getEditByte (index), 77) << what;
        EXPECT_EQ (p->getHostValue (index), 0) << what;
        EXPECT_TRUE (p.output->take().empty()) << what;
        const auto posted = events.take();
        ASSERT_FALSE (posted.empty()) << what;
        EXPECT_EQ (posted.back(), ModelEvents::make (parameterChanged, 0, index, 77)) << what;
    }
}

namespace
{
    // A VST3 host around the processor, run the way JUCE's VST3 wrapper runs
    // it. What the processor reports on the message thread
    // (setParameterNotifyingHost) reaches the host as the controller's edit;
    // the host hands it back to the processor `lag` process calls later, along
    // with its own automation. The wrapper applies only the last point of each
    // parameter, only when it differs from the parameter's value, and does not
    // report what it applies (processParameterChanges,
    // setValueAndNotifyIfChanged).
    struct Vst3Host final : public juce::AudioProcessorListener
    {
        Vst3Host (NuvrelAudioProcessor& p, int lag, double rate = 44100.0) : processor (p), lagBlocks (lag), sampleRate (rate)
        {
            processor.prepareToPlay (sampleRate, blockSize);
            processor.addListener (this);
        }

        ~Vst3Host() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (! inProcess)
                points.push_back ({ block + lagBlocks, index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // The host's own automation, handed over in the next block.
        void automate (int index, float value) { points.push_back ({ block, index, value }); }

        void process (FakeClock& clock)
        {
            std::map<int, float> lastPoint;
            for (auto it = points.begin(); it != points.end();)
            {
                if (it->block <= block)
                {
                    lastPoint[it->index] = it->value;
                    it = points.erase (it);
                }
                else
                {
                    ++it;
                }
            }

            inProcess = true;
            for (auto [index, value] : lastPoint)
                if (processor.getParameter (index) != value)
                    processor.setParameter (index, value);
            inProcess = false;

            juce::AudioBuffer<float> audio (2, blockSize);
            juce::MidiBuffer midi;
            processor.processBlock (audio, midi);
            ++block;
            clock.advance (1000.0 * blockSize / sampleRate);
        }

        static constexpr int blockSize = 512;

        struct Point { int block, index; float value; };
        NuvrelAudioProcessor& processor;
        const int lagBlocks;
        const double sampleRate;
        int block = 0;
        bool inProcess = false;
        std::vector<Point> points;
    };
}

// A knob turned on the synth reaches the host, which hands each value back one
// to several blocks later, when the synth has moved on: none of them goes back
// to the synth. The host's own automation meanwhile, of another parameter and
// of the swept one, goes out, and so does a later move of the swept parameter
// to a value the sweep passed.
TEST (Processor, HostEchoesOfASynthSweepAreNeverSentBack)
{
    struct Knob
    {
        const char* what;
        int index;
        std::function<void (TestProcessor&, int value)> turn;
        std::function<std::vector<int> (const std::vector<juce::MidiMessage>&)> valuesSent;
    };

    const int resonance = 21, resonanceNrpn = 16;

    const auto nrpnValues = [] (int number)
    {
        return [number] (const std::vector<juce::MidiMessage>& sent)
        {
            std::vector<int> values;
            for (auto [n, v] : NrpnReader().read (sent))
                if (n == number)
                    values.push_back (v);
            return values;
        };
    };

    const Knob knobs[] = {
        { "filter cutoff", 20, [] (TestProcessor& p, int v) { synthSendsNrpn (p, 15, v); }, nrpnValues (15) },
        { "mod wheel", HostParameterIndex::modWheel,
          [] (TestProcessor& p, int v)
          {
              p.state().handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 1, v));
              p->changeListenerCallback (&p.state());
          },
          [] (const std::vector<juce::MidiMessage>& sent)
          {
              std::vector<int> values;
              for (auto& m : sent)
                  if (m.isControllerOfType (1))
                      values.push_back (m.getControllerValue());
              return values;
          } },
    };

    for (auto& knob : knobs)
    {
        for (int lag : { 1, 2, 5 })
        {
            for (int perBlock : { 1, 3 })
            {
                SCOPED_TRACE (std::string (knob.what) + ", echoes " + std::to_string (lag) + " blocks late, "
                              + std::to_string (perBlock) + " values a block");
                TestProcessor p;
                p.state().thruPortToHost = true;
                FakeClock clock (p.state(), 100000.0);
                Vst3Host host (*p, lag);
                const float knobScale = (float) (knob.index < HostParameterIndex::numProgramParameters
                                                     ? p.state().getMax (knob.index) : 127);
                const int resonanceAtStart = p.presets().getEditByte (resonance);

                std::vector<int> automation;
                int value = 10;
                for (int block = 0; value < 60; ++block)
                {
                    for (int i = 0; i < perBlock && value < 60; ++i)
                        knob.turn (p, value++);

                    automation.push_back (block % 128);
                    host.automate (resonance, (float) automation.back() / 127.0f);

                    if (block == 6)
                        host.automate (knob.index, 100.0f / knobScale);

                    host.process (clock);
                }

                for (int i = 0; i <= lag; ++i)
                    host.process (clock);

                host.automate (knob.index, 30.0f / knobScale);
                host.process (clock);

                const auto sent = p.output->takeMessages();
                EXPECT_EQ (knob.valuesSent (sent), (std::vector<int> { 100, 30 }));

                if (automation.front() == resonanceAtStart)
                    automation.erase (automation.begin());
                EXPECT_EQ (nrpnValues (resonanceNrpn) (sent), automation);
            }
        }
    }
}

namespace
{
    // A value of one parameter at its time from the start: turned on the
    // synth, or set in the host (automation, or the user's move in the host's
    // own controls), which hands it over in its next block.
    struct Move
    {
        double atMs;
        enum Source { synth, host } source;
        int value;
    };

    // Runs a VST3 host's blocks of 512 samples at 48 kHz, and the moves at
    // their times between them, until some blocks after the last move; the
    // values of the parameter sent to the synth. Between pausedFromMs and
    // pausedToMs the host calls no process at all.
    std::vector<int> valuesSentWithBlocksRunning (int index, int lag, const std::vector<Move>& moves,
                                                  double pausedFromMs = 0.0, double pausedToMs = 0.0)
    {
        TestProcessor p;
        constexpr double startMs = 100000.0;
        FakeClock clock (p.state(), startMs);
        Vst3Host host (*p, lag, 48000.0);
        const double blockMs = 1000.0 * Vst3Host::blockSize / host.sampleRate;
        const int nrpn = p.state().getNrpn (index);
        const auto max = (float) p.state().getMax (index);

        size_t next = 0;
        for (int block = 0; block * blockMs <= moves.back().atMs + 10 * blockMs; ++block)
        {
            for (; next < moves.size() && moves[next].atMs < block * blockMs; ++next)
            {
                const auto& m = moves[next];
                clock.at (startMs + m.atMs);
                if (m.source == Move::synth)
                    synthSendsNrpn (p, nrpn, m.value);
                else
                    host.automate (index, (float) m.value / max);
            }

            if (block * blockMs >= pausedFromMs && block * blockMs < pausedToMs)
                continue;

            clock.at (startMs + block * blockMs);
            host.process (clock);
        }

        std::vector<int> values;
        for (auto [n, v] : takeNrpns (*p.output))
            if (n == nrpn)
                values.push_back (v);
        return values;
    }

    // The synth's knob swept from 10 to 15, a value every 4 ms.
    std::vector<Move> synthSweep()
    {
        std::vector<Move> moves;
        for (int v = 10; v <= 15; ++v)
            moves.push_back ({ 1.0 + 4.0 * (v - 10), Move::synth, v });
        return moves;
    }

    std::vector<Move> operator+ (std::vector<Move> a, const std::vector<Move>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

// JUCE's VST3 wrapper hands back only the last value of each block, and never
// one equal to the parameter's value: some reports never come back. The host's
// own values that follow, equal to such a report, still reach the synth once
// the host has had its few blocks to hand the report back.
TEST (Processor, HostValuesEqualToReportsNeverHandedBackGoOut)
{
    const int cutoff = 20, oscSync = 12;

    const struct
    {
        const char* what;
        int index, lag;
        std::vector<Move> moves;
        std::vector<int> sent;
        double pausedFromMs = 0.0, pausedToMs = 0.0;
    } rows[] = {
        { "the host hands back 12, the last of its block; automation to 14", cutoff, 1,
          synthSweep() + std::vector<Move> { { 700.0, Move::host, 14 } }, { 14 } },
        { "nothing handed back; automation to 12", cutoff, 0,
          synthSweep() + std::vector<Move> { { 700.0, Move::host, 12 } }, { 12 } },
        { "nothing handed back; the user's ramp 20, 17, 14", cutoff, 0,
          synthSweep() + std::vector<Move> { { 700.0, Move::host, 20 }, { 712.0, Move::host, 17 }, { 724.0, Move::host, 14 } },
          { 20, 17, 14 } },
        { "a switch flipped 0 -> 1 on the synth, 0 handed back; the user sets 0, then 1", oscSync, 1,
          { { 9.0, Move::synth, 0 }, { 13.0, Move::synth, 1 }, { 300.0, Move::host, 0 }, { 700.0, Move::host, 1 } },
          { 0, 1 } },
        { "nothing handed back, and the host calls no process until its automation to 12", cutoff, 0,
          synthSweep() + std::vector<Move> { { 700.0, Move::host, 12 } }, { 12 }, 40.0, 700.0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (valuesSentWithBlocksRunning (row.index, row.lag, row.moves, row.pausedFromMs, row.pausedToMs), row.sent)
            << row.what;
}

// A VST2 host takes a reported value as it is and hands nothing back: a value
// it sends after a sweep is its own (automation played back) and goes out,
// even one the sweep passed.
TEST (Processor, Vst2HostValuesAfterASynthSweepGoOut)
{
    TestProcessor p (true);
    for (int v = 10; v <= 20; ++v)
        synthSendsNrpn (p, 15, v);

    p->setParameter (20, 15.0f / 164.0f);
    EXPECT_EQ (takeNrpns (*p.output), (std::vector<std::pair<int, int>> { { 15, 15 } }));
}

TEST (Processor, SampleRateIndex)
{
    TestProcessor p;
    const std::vector<std::pair<int, int>> cases {
        { 44100, 0 }, { 48000, 1 }, { 88200, 2 }, { 96000, 3 }, { 176400, 4 }, { 192000, 5 }, { 22050, 0 }, { 0, 0 },
    };
    for (auto [rate, index] : cases)
    {
        p->updateSampleRate (rate);
        EXPECT_EQ (p.state().rateIndex.load(), index) << rate;
        EXPECT_EQ (p.state().sampleRate, (double) rate);
    }
}

TEST (Processor, ProcessBlockClearsOnlyUnmatchedOutputs)
{
    // A host that hands over four output channels with two inputs.
    TestProcessor p;
    p->setPlayConfigDetails (2, 2, 44100.0, 512);
    p->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (4, 512);
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, (float) (ch + 1) * 0.1f + (float) i * 1.0e-4f);

    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);

    for (int i = 0; i < 512; ++i)
    {
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), 0.1f + (float) i * 1.0e-4f);
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), 0.2f + (float) i * 1.0e-4f);
    }
    EXPECT_EQ (buffer.getMagnitude (2, 0, 512), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 512), 0.0f);
}

// The real-time checks count every heap call: JUCE's MidiBuffer and HeapBlock
// grow through malloc and realloc, not operator new.
TEST (AllocationCounter, CountsEveryHeapCall)
{
    // Through volatile pointers, so the compiler cannot leave a call out.
    void* (* volatile allocate) (std::size_t) = std::malloc;
    void* (* volatile allocateZeroed) (std::size_t, std::size_t) = std::calloc;
    void* (* volatile reallocate) (void*, std::size_t) = std::realloc;
    void (* volatile release) (void*) = std::free;

    const struct { const char* name; std::function<void()> call; std::size_t expected; } cases[] =
    {
        { "malloc",          [&] { release (allocate (16)); }, 1 },
        { "calloc",          [&] { release (allocateZeroed (4, 4)); }, 1 },
        { "malloc, realloc", [&] { release (reallocate (allocate (16), 4096)); }, 2 },
        { "new",             [] { delete new volatile int (1); }, 1 },
        { "a MidiBuffer",    [] { juce::MidiBuffer b; b.addEvent (juce::MidiMessage::midiClock(), 0); }, 1 },
        { "nothing",         [] {}, 0 },
    };

    for (const auto& c : cases)
    {
        AllocationCounter::begin();
        c.call();
        EXPECT_EQ (AllocationCounter::end(), c.expected) << c.name;
    }
}

TEST (Processor, ProcessBlockAllocatesNothingInTheCommonCase)
{
    TestProcessor p;
    p->setPlayConfigDetails (2, 2, 44100.0, 512);
    p->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    p->processBlock (buffer, midi);   // warm up

    AllocationCounter::begin();
    for (int i = 0; i < 10; ++i)
        p->processBlock (buffer, midi);
    EXPECT_EQ (AllocationCounter::end(), 0u);
}

// A user's session as a VST3 host runs it: an output open, the host playing
// with the clock on, and automation of eight parameters in every block, which
// the host hands to setParameter inside its process call. The audio thread
// only queues: it allocates nothing (malloc and realloc included) and never
// calls the device; the sender thread hands every message over in order and
// at its time.
TEST (Processor, PlayingWithClockAndAutomationOnlyQueues)
{
    constexpr int blocks = 500, blockSize = 256;
    constexpr double rate = 44100.0, blockMs = 1000.0 * blockSize / rate;
    const int automated[] = { 0, 1, 2, 3, 5, 6, 7, 8 };   // ranges of 100 steps or more
    const auto automationValue = [] (int block, int k) { return (float) ((block * 7 + k * 3) % 50) / 49.0f; };

    TestProcessor p;
    FakeClock clock (p.state(), 1.0e7);
    p.state().ports->clock = &fakeCounter;
    PlayingHead head (rate);
    p->setPlayHead (&head);
    p.state().sendClock = true;
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    p.state().setMidiDelayTable (0, { 10, 10, 10, 10, 10, 10, 10 });

    std::size_t allocations = 0;
    std::thread::id audioThread;
    std::vector<RecordingOutput::Sent> sent;

    std::thread audio ([&]
    {
        audioThread = std::this_thread::get_id();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        for (int b = 0; b < blocks; ++b)
        {
            clock.at (1.0e7 + b * blockMs);

            AllocationCounter::begin();
            for (int k = 0; k < 8; ++k)
                p->setParameter (automated[k], automationValue (b, k));
            p->processBlock (buffer, midi);
            allocations += AllocationCounter::end();

            head.sample += blockSize;

            // What is due by now, as the sender would hand it over meanwhile.
            for (auto& s : p.output->takeDue())
                sent.push_back (s);
        }
    });
    audio.join();

    // The last blocks' messages fall due after them (the delay, the block).
    for (int b = blocks; b < blocks + 10; ++b)
    {
        clock.at (1.0e7 + b * blockMs);
        for (auto& s : p.output->takeDue())
            sent.push_back (s);
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (p.state().ports->getDroppedMessages(), 0);

    int audioThreadCalls = 0, late = 0, outOfOrder = 0, pulses = 0;
    std::vector<juce::MidiMessage> messages;
    for (size_t i = 0; i < sent.size(); ++i)
    {
        audioThreadCalls += sent[i].thread == audioThread ? 1 : 0;
        late += sent[i].onTime (blockMs) ? 0 : 1;   // handed over at the first look after its time
        outOfOrder += i > 0 && sent[i].timeMs < sent[i - 1].timeMs ? 1 : 0;
        pulses += sent[i].message.isMidiClock() ? 1 : 0;
        messages.push_back (sent[i].message);
    }
    EXPECT_EQ (audioThreadCalls, 0);
    EXPECT_EQ (late, 0);
    EXPECT_EQ (outOfOrder, 0);

    // A pulse every 918.75 samples from the song start, and every automated
    // value in the order the host set it.
    EXPECT_EQ (pulses, (int) ((blocks * blockSize - 1) / 918.75) + 1);

    std::vector<std::pair<int, int>> expected;
    for (int b = 0; b < blocks; ++b)
        for (int k = 0; k < 8; ++k)
            expected.push_back ({ p.state().getNrpn (automated[k]),
                                  juce::roundToInt ((float) p.state().getMax (automated[k]) * automationValue (b, k)) });
    EXPECT_EQ (NrpnReader().read (messages), expected);
}

// A host's SysEx passes through to the synth whole, and passing it allocates
// nothing on the audio thread either.
TEST (Processor, HostSysexPassesThroughWithoutAllocating)
{
    TestProcessor p;
    p->setPlayConfigDetails (2, 2, 44100.0, 512);
    p->prepareToPlay (44100.0, 512);

    std::vector<juce::uint8> dump (300, 0x11);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    std::size_t allocations = 0;
    for (int i = 0; i < 3; ++i)
    {
        midi.clear();
        midi.addEvent (dump.data(), (int) dump.size(), 100);
        AllocationCounter::begin();
        p->processBlock (buffer, midi);
        allocations += AllocationCounter::end();
    }

    EXPECT_EQ (allocations, 0u);
    const auto sent = p.output->takeMessages();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (bytesOf (sent[2]), std::vector<int> (dump.begin(), dump.end()));
}

TEST (Processor, ProgramsAndOutOfRangeSlots)
{
    TestProcessor p;
    EventCollector events (p.state());

    EXPECT_EQ (p.state().currentProgram.load(), -1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p.state().currentProgram.load(), 0);

    p.presets().setProgramName (7, "Seven");
    p->setCurrentProgram (7);
    EXPECT_EQ (p->getCurrentProgram(), 7);
    EXPECT_EQ (p.presets().getEditBufferName(), "Seven           ");

    p->changeProgramName (9, "Nine");
    EXPECT_EQ (p->getProgramName (9), "Nine            ");
    EXPECT_EQ (p->getCurrentProgram(), 9);

    // Slots outside 0..127 change nothing.
    const auto before = p.presets().getEditBuffer();
    for (int slot : { -1, 128, 100000 })
    {
        p->setCurrentProgram (slot);
        p->changeProgramName (slot, "Bad");
    }
    EXPECT_EQ (p->getCurrentProgram(), 9);
    EXPECT_EQ (p.presets().getEditBuffer(), before);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// The synthesizer's value changes without us (its own knob, a program
// change): sending the value we sent before must still reach it.
TEST (Processor, ValueSentBeforeIsSentAgainAfterTheSynthChangedIt)
{
    struct Case { const char* what; std::function<void (TestProcessor&)> synthChange; };
    const Case cases[] = {
        { "synth knob", [] (TestProcessor& p)
            {
                for (auto [cc, v] : { std::pair { 99, 0 }, { 98, 15 }, { 6, 0 }, { 38, 90 } })
                    p.state().handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, cc, v));
            } },
        { "program change", [] (TestProcessor& p) { p.state().selectProgram (1, 3, false, false); } },
    };

    for (auto& c : cases)
    {
        TestProcessor p;
        p->setSynthParameter (20, 50, true, true);
        p.output->take();

        c.synthChange (p);
        p.output->take();

        p->setSynthParameter (20, 50, true, true);
        auto sent = p.output->takeMessages();
        ASSERT_FALSE (sent.empty()) << c.what;
        EXPECT_EQ (bytesOf (sent.back()), (std::vector<int> { 0xb0, 38, 50 })) << c.what;
    }
}
