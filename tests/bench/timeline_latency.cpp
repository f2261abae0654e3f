// The latency that the audio's time line adds to the plug-in's MIDI, on top of
// the MIDI delay of the latency page. A host calls the plug-in once a device
// period, each call up to a part of a period late (the jitter, the same
// sequence in every run), playing with the synth's clock on and one note in
// every block at a position that moves from block to block. For each note,
// the time from the call that processed its block to the time the output
// hands it to the synth, the delay taken off (so a note late in its block
// waits longer). The host's calls and the
// output's times run on a fake clock, so the figures are the same on any
// machine, however busy; they are taken once the line has settled.
//
//   timeline_latency [seconds of calls]
//
// Prints one line for each pattern: the median and the worst.
#include "support/FakeClock.h"
#include "support/PlayingHead.h"
#include "support/TestProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

namespace
{
    struct Pattern
    {
        double rate;
        int block;
        double jitter;   // a call comes up to this part of a period late
    };

    constexpr double startMs = 1.0e7;
    constexpr double delayMs = 10.0;
    constexpr double settledAfterMs = 3000.0;

    // The note latencies of the calls after the line has settled, in ms.
    std::vector<double> measure (const Pattern& pattern, double seconds)
    {
        TestProcessor p;
        FakeClock clock (p.state(), startMs);
        PlayingHead head (pattern.rate);

        p.state().ports->clock = &fakeCounter;
        p->setPlayHead (&head);
        p.state().sendClock = true;
        p->setPlayConfigDetails (2, 2, pattern.rate, pattern.block);
        p->prepareToPlay (pattern.rate, pattern.block);
        const int delay = (int) delayMs;
        p.state().setMidiDelayTable (0, { delay, delay, delay, delay, delay, delay, delay });

        juce::AudioBuffer<float> audio (2, pattern.block);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        const double periodMs = 1000.0 * pattern.block / pattern.rate;
        std::mt19937_64 random (45);
        std::uniform_real_distribution<double> late (0.0, pattern.jitter * periodMs);

        // When each note-on's block was called.
        struct Note { double calledMs; };
        std::deque<Note> waiting;
        std::vector<double> latencies;

        const auto collect = [&]
        {
            for (const auto& sent : p.output->takeDue())
            {
                if (! sent.message.isNoteOn() || waiting.empty())
                    continue;
                const auto note = waiting.front();
                waiting.pop_front();
                if (note.calledMs >= settledAfterMs)
                    latencies.push_back (sent.timeMs - startMs - note.calledMs - delayMs);
            }
        };

        for (int n = 0; n * periodMs < seconds * 1000.0; ++n)
        {
            const double calledMs = n * periodMs + late (random);
            clock.at (startMs + calledMs);
            collect();

            // The note sounds one sample, so every block's note is off before the next.
            const int position = (n * 37) % (pattern.block - 1);
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), position);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), position + 1);
            waiting.push_back ({ calledMs });

            p->processBlock (audio, midi);
            head.sample += pattern.block;
        }

        clock.at (startMs + seconds * 1000.0 + 3000.0);
        collect();
        return latencies;
    }
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 20.0;
    if (! (seconds * 1000.0 > settledAfterMs))
    {
        std::fprintf (stderr, "usage: timeline_latency [seconds of calls, more than %.0f]\n", settledAfterMs / 1000.0);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    const Pattern patterns[] =
    {
        { 48000.0,  256, 0.2 },
        { 44100.0, 1024, 0.2 },
        { 48000.0,  256, 1.0 },
        { 44100.0, 1024, 1.0 },
    };

    std::printf ("latency from the host's call to the synth, the MIDI delay aside (%.0f s of calls, from %.0f s on)\n",
                 seconds, settledAfterMs / 1000.0);

    for (const auto& pattern : patterns)
    {
        auto latencies = measure (pattern, seconds);
        if (latencies.empty())
        {
            std::fprintf (stderr, "timeline_latency: no note reached the synth\n");
            return 1;
        }

        std::sort (latencies.begin(), latencies.end());
        std::printf ("%4d samples at %.1f kHz, calls up to %3.0f%% of a period late: median %5.1f ms, worst %5.1f ms (%zu notes)\n",
                     pattern.block, pattern.rate / 1000.0, pattern.jitter * 100.0,
                     latencies[latencies.size() / 2], latencies.back(), latencies.size());
    }

    return 0;
}
