#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/FakeClock.h"
#include "support/PlayingHead.h"
#include "support/TestProcessor.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// What the audio thread sends, judged as the synth gets it: in the order and
// at the times the output's device is handed each message, with the host
// calling the plug-in as real hosts do (one block a device period with
// jitter, several blocks back to back, a stall, a device clock that drifts
// against the system's).
namespace
{
struct CallPattern
{
    const char* name;
    double rate;
    int block;                 // samples a block
    int blocksPerPeriod;       // called back to back in each device period
    double jitter;             // a period's call comes up to this part of a period late
    double driftPpm = 0.0;     // the device's clock against the system's
    double seconds = 8.0;
    double stallAtMs = -1.0;   // the host stops calling there for stallMs
    double stallMs = 0.0;
};

// One message as the device got it, with the host sample it stands for.
struct Heard
{
    std::int64_t hostSample;
    double dueMs;
    double calledMs;           // when the host called the block it came from
};

constexpr double delayMs = 10.0;
constexpr double startMs = 1.0e7;
constexpr double bpm = 120.0;   // PlayingHead's

// A host playing from the song start with the clock on, passing the synth a
// note-on 6 samples before each block's end and its note-off 2 samples into
// the next block. Each note's velocity numbers its block, so the device's
// order can be matched with the host's.
class TimedHost
{
public:
    explicit TimedHost (const CallPattern& c)
        : pattern (c), clock (p.state(), startMs), head (c.rate)
    {
        p.state().ports->clock = &fakeCounter;
        p->setPlayHead (&head);
        p.state().sendClock = true;
        p->setPlayConfigDetails (2, 2, c.rate, c.block * c.blocksPerPeriod);
        p->prepareToPlay (c.rate, c.block * c.blocksPerPeriod);
        p.state().setMidiDelayTable (0, { (int) delayMs, (int) delayMs, (int) delayMs, (int) delayMs,
                                          (int) delayMs, (int) delayMs, (int) delayMs });
        audio.setSize (2, c.block);
        midi.ensureSize (1024);
    }

    // Runs the whole pattern; returns the heap calls the audio thread made.
    std::size_t run()
    {
        std::mt19937 random (12345);
        std::uniform_real_distribution<double> late (0.0, 1.0);

        const double periodMs = 1000.0 * pattern.block * pattern.blocksPerPeriod / pattern.rate;
        const auto periods = (int) (pattern.seconds * 1000.0 / periodMs);
        std::size_t allocations = 0;

        for (int n = 0; n < periods; ++n)
        {
            double due = startMs + n * periodMs * (1.0 + pattern.driftPpm * 1.0e-6)
                         + pattern.jitter * periodMs * late (random);

            if (pattern.stallAtMs >= 0.0 && n * periodMs >= pattern.stallAtMs)
                due += pattern.stallMs;

            collectUntil (due);

            for (int i = 0; i < pattern.blocksPerPeriod; ++i)
            {
                // Each block takes the host a little time.
                clock.at (due + 0.02 * i);
                allocations += processOneBlock();
            }
        }

        collectUntil (fakeNowMs.load() + 3000.0);
        return allocations;
    }

    // Everything the device got, in its order.
    std::vector<juce::MidiMessage> messages;
    std::vector<Heard> notes, pulses;
    std::vector<double> blockCalledMs;
    int noteOrderFaults = 0;

private:
    std::size_t processOneBlock()
    {
        const int b = blocks++;
        const auto velocity = (juce::uint8) (1 + b % 126);
        midi.clear();
        if (b > 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) (1 + (b - 1) % 126)), 2);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, velocity), pattern.block - 6);
        blockCalledMs.push_back (fakeNowMs.load());

        AllocationCounter::begin();
        p->processBlock (audio, midi);
        const auto allocations = AllocationCounter::end();

        head.sample += pattern.block;
        return allocations;
    }

    // The device's sender hands over what falls due as time passes. Looking
    // at each call, before the host's blocks queue more, keeps the order it
    // would have: nothing queued then can be due before what is already due.
    void collectUntil (double ms)
    {
        clock.at (ms);
        take();
    }

    void take()
    {
        for (auto& s : p.output->takeDue())
        {
            messages.push_back (s.message);

            if (s.message.isMidiClock())
            {
                // Pulse k sits at the first sample at or after k / 24 quarter notes.
                const double samplesPerPulse = pattern.rate * 60.0 / (bpm * 24.0);
                const auto sample = (std::int64_t) std::ceil ((double) pulses.size() * samplesPerPulse - 1.0e-6);
                pulses.push_back ({ sample, s.timeMs, calledAt (sample) });
            }
            else if (s.message.isNoteOnOrOff())
            {
                // The host's notes in its order: on 0, off 1, on 1, off 2, ...
                const auto k = (std::int64_t) notes.size();
                const std::int64_t b = (k + 1) / 2;
                const bool on = k % 2 == 0;
                const bool matches = s.message.isNoteOn() == on
                                  && s.message.getVelocity() == (juce::uint8) (1 + (on ? b : b - 1) % 126);
                noteOrderFaults += matches ? 0 : 1;

                const std::int64_t sample = b * pattern.block + (on ? pattern.block - 6 : 2);
                notes.push_back ({ sample, s.timeMs, calledAt (sample) });
            }
        }
    }

    double calledAt (std::int64_t sample) const
    {
        const auto b = (size_t) (sample / pattern.block);
        return b < blockCalledMs.size() ? blockCalledMs[b] : 0.0;
    }

    const CallPattern pattern;
    TestProcessor p;
    FakeClock clock;
    PlayingHead head;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blocks = 0;
};

// How far each message's stamp strays from the host's spacing to the one
// before it, skipping pairs across a stall (where the host did not keep up).
double worstSpacingError (const std::vector<Heard>& heard, double rate, double stallMs)
{
    double worst = 0.0;
    for (size_t i = 1; i < heard.size(); ++i)
    {
        const double hostGapMs = 1000.0 * (double) (heard[i].hostSample - heard[i - 1].hostSample) / rate;
        const bool acrossStall = stallMs > 0.0 && heard[i].calledMs - heard[i - 1].calledMs > stallMs;
        if (! acrossStall)
            worst = std::max (worst, std::abs ((heard[i].dueMs - heard[i - 1].dueMs) - hostGapMs));
    }
    return worst;
}
} // namespace

TEST (HostTiming, MidiLeavesInTheHostsOrderAndSpacingHoweverTheHostCalls)
{
    const CallPattern patterns[] =
    {
        { "1 block a period, even",                 48000.0,  256, 1, 0.0 },
        { "1 block a period, jitter of a period",   48000.0,  256, 1, 1.0 },
        { "2 back to back",                         48000.0,  256, 2, 0.0 },
        { "2 back to back, jitter",                 44100.0,  128, 2, 1.0 },
        { "4 back to back",                         96000.0,   64, 4, 0.0 },
        { "4 back to back, jitter",                192000.0,  512, 4, 1.0 },
        { "8 back to back",                         48000.0,   32, 8, 0.0 },
        { "8 back to back, jitter",                 44100.0,   32, 8, 1.0 },
        { "8192-sample blocks, jitter",             44100.0, 8192, 1, 1.0 },
        { "192 kHz, 8192 back to back, jitter",    192000.0, 8192, 2, 0.5 },
        { "device clock 300 ppm fast",              48000.0,  256, 1, 0.3, -300.0, 40.0 },
        { "device clock 300 ppm slow",              48000.0,  256, 2, 0.3,  300.0, 40.0 },
        { "a 2 s stall",                            48000.0,  256, 4, 0.5, 0.0, 6.0, 2000.0, 2000.0 },
    };

    for (const auto& c : patterns)
    {
        SCOPED_TRACE (c.name);
        TimedHost host (c);
        EXPECT_EQ (host.run(), 0u);

        // Every note and pulse arrived, the notes in the host's order.
        const auto blocks = (std::int64_t) host.blockCalledMs.size();
        ASSERT_EQ ((std::int64_t) host.notes.size(), 2 * blocks - 1);
        EXPECT_EQ (host.noteOrderFaults, 0);
        const double samplesPerPulse = c.rate * 60.0 / (bpm * 24.0);
        EXPECT_EQ ((std::int64_t) host.pulses.size(), (std::int64_t) std::ceil ((double) (blocks * c.block) / samplesPerPulse));

        // Notes and pulses together leave in the host's sample order.
        std::vector<std::int64_t> order;
        size_t n = 0, q = 0;
        for (const auto& m : host.messages)
        {
            if (m.isNoteOnOrOff() && n < host.notes.size())
                order.push_back (host.notes[n++].hostSample);
            else if (m.isMidiClock() && q < host.pulses.size())
                order.push_back (host.pulses[q++].hostSample);
        }
        int outOfOrder = 0;
        for (size_t i = 1; i < order.size(); ++i)
            outOfOrder += order[i] < order[i - 1] ? 1 : 0;
        EXPECT_EQ (outOfOrder, 0);

        // Their stamps keep the host's spacing.
        EXPECT_LE (worstSpacingError (host.notes, c.rate, c.stallMs), 0.1);
        EXPECT_LE (worstSpacingError (host.pulses, c.rate, c.stallMs), 0.1);

        // Nothing is due before its block was called, plus the delay, nor
        // (after a stall) long after it: no stale times, no burst. The lead
        // stays within about a period and a half (a period of jitter
        // absorbed, half a period of margin) plus the block's place in its
        // period.
        const double periodMs = 1000.0 * c.block * c.blocksPerPeriod / c.rate;
        int early = 0, farBehind = 0;
        double mostLeadMs = 0.0;
        for (const auto* list : { &host.notes, &host.pulses })
            for (const auto& h : *list)
            {
                const double blockStartMs = h.dueMs - 1000.0 * (double) (h.hostSample % c.block) / c.rate;
                const double lead = blockStartMs - delayMs - h.calledMs;
                early += lead < -1.0e-6 ? 1 : 0;
                farBehind += lead > 3.0 * periodMs ? 1 : 0;
                mostLeadMs = std::max (mostLeadMs, lead);
            }
        EXPECT_EQ (early, 0);
        EXPECT_EQ (farBehind, 0) << "most lead " << mostLeadMs << " ms, period " << periodMs << " ms";
    }
}
