#include <gtest/gtest.h>

#include "core/AudioTimeline.h"
#include "support/AllocationCounter.h"
#include "support/FakeClock.h"
#include "support/PlayingHead.h"
#include "support/TestProcessor.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// What the audio thread sends, judged as the synth gets it: in the order and
// at the times the output's device is handed each message, with the host
// calling the plug-in as real hosts do (one block a device period with
// jitter, several blocks back to back, a device clock that drifts against the
// system's) and as they do when something goes wrong (a stall, a hold-up
// caught up by blocks back to back, pre-filled buffers, a spell faster than
// real time, a long pause).
namespace
{
enum class Disturbance
{
    none,
    stall,        // the calls come `amount` ms later from atMs on, for good
    holdUp,       // no calls for `amount` ms from atMs, then the missed blocks back to back
    prefill,      // the first `amount` periods at once
    fast,         // `amount` times faster than real time for fastMs from atMs
    idle          // the transport stops at atMs for `amount` minutes
};

struct CallPattern
{
    const char* name;
    double rate;
    int block;                 // samples a block
    int blocksPerPeriod;       // called back to back in each device period
    double jitter;             // a period's call comes up to this part of a period late
    double driftPpm = 0.0;     // the device's clock against the system's
    double seconds = 8.0;      // of the host's calls (a pause not counted)
    Disturbance disturbance = Disturbance::none;
    double amount = 0.0;
    double atMs = 3000.0;
    int announced = 0;         // what prepareToPlay says (0: a period)
    double fastMs = 2000.0;    // how long (in real time) a host runs fast
    int noteEvery = 1;         // while it runs fast, a note every this many blocks (0: none)
    bool clock = true;         // the synth is sent the clock

    double periodMs() const { return 1000.0 * block * blocksPerPeriod / rate; }

    double disturbanceEndMs() const
    {
        switch (disturbance)
        {
            case Disturbance::stall:   return atMs + amount;
            case Disturbance::holdUp:  return atMs + amount;
            case Disturbance::fast:    return atMs + fastMs + periodMs();   // a whole period after its last call
            case Disturbance::idle:    return atMs + amount * 60000.0;
            case Disturbance::prefill:
            case Disturbance::none:    break;
        }
        return 0.0;
    }
};

// A call of the host: when, and whether its transport plays.
struct HostCall
{
    double ms;
    bool playing;
    bool notes = true;         // the host plays a note in the block
};

// The same jitter for the same period in every run.
double jitterOf (std::uint64_t n)
{
    // TARSIVO_TIMING_SEED gives other jitter, to try the patterns further.
    static const std::uint64_t seed = std::getenv ("TARSIVO_TIMING_SEED") != nullptr
                                        ? std::strtoull (std::getenv ("TARSIVO_TIMING_SEED"), nullptr, 10) : 0;
    std::uint64_t z = n + 0x9e3779b97f4a7c15ull + seed * 7919ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (double) (z >> 11) / 9007199254740992.0;
}

// Every block's call, in the host's order, from the pattern.
std::vector<HostCall> scheduleOf (const CallPattern& c)
{
    std::vector<HostCall> calls;
    const double periodMs = c.periodMs() * (1.0 + c.driftPpm * 1.0e-6);
    const double pauseMs = c.disturbance == Disturbance::idle ? c.amount * 60000.0 : 0.0;
    const double endMs = c.seconds * 1000.0 + pauseMs;
    double r = 0.0;             // the device's period starts, in real time
    int caughtUp = 0, fastBlocks = 0;

    for (std::uint64_t n = 0; r < endMs; ++n)
    {
        // The jitter follows real time, so a disturbed host and its
        // undisturbed twin meet the same jitter when they are compared.
        double at = r + c.jitter * c.periodMs() * jitterOf ((std::uint64_t) std::llround (r / c.periodMs()));
        double next = r + periodMs;
        bool playing = true, notes = true;

        switch (c.disturbance)
        {
            case Disturbance::stall:
                if (r >= c.atMs)
                    at += c.amount;
                break;
            case Disturbance::holdUp:
                if (r >= c.atMs && r < c.atMs + c.amount)
                    at = c.atMs + c.amount + 0.02 * c.blocksPerPeriod * caughtUp++;
                break;
            case Disturbance::prefill:
                if ((double) n < c.amount)
                {
                    at = 0.02 * c.blocksPerPeriod * (double) n;
                    next = (double) n + 1.0 < c.amount ? 0.0 : periodMs;
                }
                break;
            case Disturbance::fast:
                if (r >= c.atMs && r < c.atMs + c.fastMs)
                {
                    at = r;
                    next = r + periodMs / c.amount;
                    notes = c.noteEvery > 0 && fastBlocks++ % c.noteEvery == 0;
                }
                break;
            case Disturbance::idle:
                playing = r < c.atMs || r >= c.atMs + pauseMs;
                break;
            case Disturbance::none:
                break;
        }

        for (int i = 0; i < c.blocksPerPeriod; ++i)
            calls.push_back ({ at + 0.02 * i, playing, notes });   // each block takes the host a little time

        r = next;
    }

    return calls;
}

constexpr double delayMs = 10.0;
constexpr double startMs = 1.0e7;
constexpr double bpm = 120.0;   // PlayingHead's

// A host playing from the song start with the clock on, passing the synth a
// note-on 6 samples before each block's end and its note-off 2 samples into
// the next block. The host's order of notes and pulses is known, so the
// device's order can be matched with it.
class TimedHost
{
public:
    explicit TimedHost (const CallPattern& c)
        : pattern (c), clock (p.state(), startMs), head (c.rate)
    {
        p.state().ports->clock = &fakeCounter;
        p->setPlayHead (&head);
        p.state().sendClock = c.clock;
        const int announced = c.announced > 0 ? c.announced : c.block * c.blocksPerPeriod;
        p->setPlayConfigDetails (2, 2, c.rate, announced);
        p->prepareToPlay (c.rate, announced);
        setDelay ((int) delayMs);
        audio.setSize (2, c.block);
        midi.ensureSize (1024);
    }

    // Called before each block, with the time the host called it (from the
    // start): a test's hand on the latency slider.
    std::function<void (double calledMs)> beforeEachBlock;

    void setDelay (int ms)
    {
        p.state().setMidiDelayTable (0, { ms, ms, ms, ms, ms, ms, ms });
        delay = ms;
    }

    // Runs the whole pattern; returns the heap calls the audio thread made.
    std::size_t run()
    {
        std::size_t allocations = 0;
        const auto calls = scheduleOf (pattern);
        double lastCollectMs = -1.0e9;

        for (const auto& call : calls)
        {
            // The device takes what falls due as time passes; looking every
            // few milliseconds is enough, since it hands messages over by
            // their times: one due before another queued earlier would show
            // as a message out of the host's order.
            const double sinceMs = call.ms - lastCollectMs;
            if (sinceMs < 0.0 || sinceMs >= (call.playing ? 20.0 : 1000.0))
            {
                collectUntil (startMs + call.ms);
                lastCollectMs = call.ms;
            }

            clock.at (startMs + call.ms);
            allocations += processOneBlock (call);
        }

        collectUntil (fakeNowMs.load() + 3000.0);
        return allocations;
    }

    // What the device got.
    struct Heard
    {
        std::int64_t hostSample;
        double dueMs;
        double calledMs;       // when the host called its block, from the start
        bool noteOn = false;
    };
    std::vector<Heard> notes, pulses;
    std::vector<std::int64_t> order;        // the host samples of notes and pulses, in the device's order
    int noteOrderFaults = 0, pulseFaults = 0, unexpected = 0;
    int blocks = 0;
    std::size_t notesSent = 0, pulsesSent = 0;   // by the host

    // The lead of each note-on's block over its call (the delay taken off).
    std::vector<std::pair<double, double>> leads() const
    {
        std::vector<std::pair<double, double>> out;
        const double msPerSample = 1000.0 / pattern.rate;
        for (const auto& n : notes)
            if (n.noteOn)
                out.push_back ({ n.calledMs, n.dueMs - (double) (n.hostSample % pattern.block) * msPerSample - delay - n.calledMs - startMs });
        return out;
    }

    TestProcessor p;

private:
    struct Expected
    {
        std::int64_t hostSample;
        juce::uint8 status, velocity;
        double calledMs;
    };

    std::size_t processOneBlock (const HostCall& call)
    {
        const auto start = (std::int64_t) head.sample;
        const double calledMs = call.ms;
        head.playing = call.playing;
        midi.clear();

        if (call.playing)
        {
            if (! wasPlaying)
            {
                // The clock starts the synth at the next sixteenth.
                const double sixteenth = pattern.rate / 8.0;
                firstPulse = (std::int64_t) std::ceil ((double) start / sixteenth - 1.0e-9) * 6;
            }

            if (noteOn)
                addNote (0x80, 2, start, calledMs);
            if (call.notes)
                addNote (0x90, pattern.block - 6, start, calledMs);
            noteOn = call.notes;

            const double samplesPerPulse = pattern.rate * 60.0 / (bpm * 24.0);
            for (;;)
            {
                const auto k = std::max (firstPulse, nextPulse);
                const auto at = (std::int64_t) std::ceil ((double) k * samplesPerPulse - 1.0e-6);
                if (at >= start + pattern.block || ! pattern.clock)
                    break;
                expectedPulses.push_back ({ at, 0xf8, 0, calledMs });
                ++pulsesSent;
                nextPulse = k + 1;
            }
        }
        else if (noteOn)
        {
            addNote (0x80, 2, start, calledMs);
            noteOn = false;
        }

        wasPlaying = call.playing;
        ++blocks;

        if (beforeEachBlock != nullptr)
            beforeEachBlock (calledMs);

        AllocationCounter::begin();
        p->processBlock (audio, midi);
        const auto allocations = AllocationCounter::end();

        if (call.playing)
            head.sample += pattern.block;
        return allocations;
    }

    void addNote (juce::uint8 status, int position, std::int64_t blockStart, double calledMs)
    {
        const auto velocity = (juce::uint8) (1 + velocityCount++ % 126);
        midi.addEvent (juce::MidiMessage (status | 0, 60, velocity), position);
        expectedNotes.push_back ({ blockStart + position, status, velocity, calledMs });
        ++notesSent;
    }

    void collectUntil (double ms)
    {
        clock.at (ms);
        for (auto& s : p.output->takeDue())
        {
            const auto& m = s.message;
            if (m.isMidiClock())
            {
                if (expectedPulses.empty())
                {
                    ++unexpected;
                    continue;
                }
                const auto e = expectedPulses.front();
                expectedPulses.pop_front();
                pulses.push_back ({ e.hostSample, s.timeMs, e.calledMs });
                order.push_back (e.hostSample);
            }
            else if (m.isNoteOnOrOff())
            {
                if (expectedNotes.empty())
                {
                    ++unexpected;
                    continue;
                }
                const auto e = expectedNotes.front();
                expectedNotes.pop_front();
                const auto* raw = m.getRawData();
                noteOrderFaults += (raw[0] & 0xf0) == e.status && raw[2] == e.velocity ? 0 : 1;
                notes.push_back ({ e.hostSample, s.timeMs, e.calledMs, e.status == 0x90 });
                order.push_back (e.hostSample);
            }
        }
    }

    const CallPattern pattern;
    FakeClock clock;
    PlayingHead head;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int delay = 0;
    bool noteOn = false, wasPlaying = false;
    int velocityCount = 0;
    std::int64_t firstPulse = 0, nextPulse = 0;
    std::deque<Expected> expectedNotes, expectedPulses;
};

int outOfOrder (const std::vector<std::int64_t>& order)
{
    int faults = 0;
    for (size_t i = 1; i < order.size(); ++i)
        faults += order[i] < order[i - 1] ? 1 : 0;
    return faults;
}

// How far the spacing of two messages strays from the host's, as a part of
// the host's spacing, for pairs whose blocks were both called in [fromMs,
// toMs); pairs across a pause or a stall are skipped.
double worstBend (const std::vector<TimedHost::Heard>& heard, double rate, double fromMs, double toMs, double skipGapsOverMs)
{
    double worst = 0.0;
    for (size_t i = 1; i < heard.size(); ++i)
    {
        const auto& a = heard[i - 1];
        const auto& b = heard[i];
        if (a.calledMs < fromMs || b.calledMs >= toMs || b.calledMs - a.calledMs > skipGapsOverMs)
            continue;
        const double hostGapMs = 1000.0 * (double) (b.hostSample - a.hostSample) / rate;
        if (hostGapMs > 0.0)
            worst = std::max (worst, std::abs ((b.dueMs - a.dueMs) - hostGapMs) / hostGapMs);
    }
    return worst;
}

double meanLead (const std::vector<std::pair<double, double>>& leads, double fromMs, double toMs)
{
    double sum = 0.0;
    int count = 0;
    for (const auto& [calledMs, lead] : leads)
        if (calledMs >= fromMs && calledMs < toMs)
        {
            sum += lead;
            ++count;
        }
    return count > 0 ? sum / count : std::nan ("");
}

// Everything heard, in the host's order, nothing early, none allocated.
void expectAllHeardInOrder (TimedHost& host, std::size_t allocations)
{
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (host.notes.size(), host.notesSent);
    EXPECT_EQ (host.pulses.size(), host.pulsesSent);
    EXPECT_EQ (host.unexpected, 0);
    EXPECT_EQ (host.noteOrderFaults, 0);
    EXPECT_EQ (outOfOrder (host.order), 0);

    int early = 0;
    for (const auto* heard : { &host.notes, &host.pulses })
        for (const auto& h : *heard)
            early += h.dueMs - startMs < h.calledMs + delayMs - 1.0e-6 ? 1 : 0;
    EXPECT_EQ (early, 0);
}
} // namespace

// Steady call patterns: the host's order and spacing kept, at a lead that
// covers the pattern's own jitter and blocks back to back and no more.
TEST (HostTiming, MidiLeavesInTheHostsOrderAndSpacingHoweverTheHostCalls)
{
    std::vector<CallPattern> patterns =
    {
        { "1 block a period, even",                 48000.0,  256, 1, 0.0 },
        { "1 block a period, jitter of a period",   48000.0,  256, 1, 1.0 },
        { "2 back to back",                         48000.0,  256, 2, 0.0 },
        { "2 back to back, jitter",                 44100.0,  128, 2, 1.0 },
        { "4 back to back",                         96000.0,   64, 4, 0.0 },
        { "4 back to back, jitter",                192000.0,  512, 4, 1.0 },
        { "8 back to back",                         48000.0,   32, 8, 0.0 },
        { "8 back to back, jitter",                 44100.0,   32, 8, 1.0 },
        { "8192-sample blocks, jitter",             44100.0, 8192, 1, 0.02, 0.0, 20.0 },
        { "192 kHz, 8192 back to back, jitter",    192000.0, 8192, 2, 0.05 },
        { "device clock 300 ppm fast",              48000.0,  256, 1, 0.3, -300.0, 40.0 },
        { "device clock 300 ppm slow",              48000.0,  256, 2, 0.3,  300.0, 40.0 },
        { "a 2 s stall",                            48000.0,  256, 4, 0.5, 0.0, 6.0, Disturbance::stall, 2000.0, 2000.0 },
    };

    // Long device periods, as one block or split into blocks called back to
    // back, with jitter of a fifth of a period.
    for (const double rate : { 44100.0, 192000.0 })
        for (const int period : { 8192, 16384 })
            for (const int blocks : { 1, 16, 32, 64 })
                patterns.push_back ({ "a long period", rate, period / blocks, blocks, 0.2, 0.0, 24.0 });

    for (const auto& c : patterns)
    {
        SCOPED_TRACE (testing::Message() << c.name << ": " << c.rate << " Hz, " << c.blocksPerPeriod << " x " << c.block);
        TimedHost host (c);
        expectAllHeardInOrder (host, host.run());

        // The line settles within a second or two; from then on the spacing
        // bends by no more than the jitter's changes call for.
        const double settledMs = c.disturbanceEndMs() + c.periodMs() * 20.0 + 2000.0;
        // (After a stall the line learns the host's new pace anew: a call
        // later than it then moves it, whatever that does to the spacing.)
        const double bentFromMs = c.disturbance == Disturbance::stall ? c.disturbanceEndMs() + 2000.0 : 0.0;
        EXPECT_LE (worstBend (host.notes, c.rate, bentFromMs, 1.0e12, 1000.0), AudioTimeline::maxBend + 1.0e-5);
        EXPECT_LE (worstBend (host.pulses, c.rate, bentFromMs, 1.0e12, 1000.0), AudioTimeline::maxBend + 1.0e-5);
        EXPECT_LE (worstBend (host.pulses, c.rate, settledMs, 1.0e12, 1000.0), 0.01);

        // The lead never exceeds what the pattern needs: its jitter and its
        // blocks back to back, with the margin and the band above the latest
        // call (up to three eighths of the jitter, its top coming down
        // gently as the windows move on).
        double most = 0.0;
        for (const auto& [calledMs, lead] : host.leads())
            if (calledMs >= settledMs)
                most = std::max (most, lead);
        const double needs = (c.jitter * 1.5 + 1.0) * c.periodMs() + 1.5;
        EXPECT_LE (most, needs) << "period " << c.periodMs() << " ms";
    }
}

// After anything a host does that a musician would not call normal, the
// latency comes back to within 1 ms of what the same host gets undisturbed,
// within 5 s of its calling in real time again; order holds throughout, and
// from then on the spacing bends by at most maxBend.
TEST (HostTiming, TheLatencyComesBackWithinSecondsAfterAnyDisturbance)
{
    const CallPattern patterns[] =
    {
        { "hold-up of 50 ms, caught up",            48000.0,  256, 1, 0.2, 0.0, 12.0, Disturbance::holdUp, 50.0 },
        { "hold-up of 200 ms, caught up",           48000.0,  256, 1, 0.2, 0.0, 12.0, Disturbance::holdUp, 200.0 },
        { "hold-up, 4 blocks a period",             44100.0,  256, 4, 0.2, 0.0, 12.0, Disturbance::holdUp, 200.0 },
        { "hold-up, 32-sample blocks",             192000.0,   32, 1, 0.2, 0.0, 12.0, Disturbance::holdUp, 200.0 },
        { "hold-up, 8192-sample blocks",            44100.0, 8192, 1, 0.01, 0.0, 18.0, Disturbance::holdUp, 200.0, 6000.0 },
        { "3 periods pre-filled",                   48000.0,  512, 1, 0.2, 0.0, 10.0, Disturbance::prefill, 3.0 },
        { "3 periods pre-filled, 8192",            192000.0, 8192, 1, 0.01, 0.0, 10.0, Disturbance::prefill, 3.0 },
        { "announced 4096, sent 256",               48000.0,  256, 1, 0.2, 0.0, 10.0, Disturbance::none, 0.0, 0.0, 4096 },
        { "twice real time for 2 s",                48000.0,  256, 1, 0.2, 0.0, 14.0, Disturbance::fast, 2.0 },
        { "ten times real time for 2 s",            48000.0,  256, 1, 0.2, 0.0, 14.0, Disturbance::fast, 10.0 },
        { "ten times real time, 8192",              44100.0, 8192, 1, 0.01, 0.0, 20.0, Disturbance::fast, 10.0, 6000.0 },
        // An export the host does not call off-line, silent or with a note
        // now and then, the clock off.
        { "silent export, 5 s at 2x",               48000.0,  512, 1, 0.2, 0.0, 12.0, Disturbance::fast, 2.0, 3000.0, 0, 2500.0, 0, false },
        { "silent export, 5 s at 100x",             48000.0,  512, 1, 0.2, 0.0, 10.0, Disturbance::fast, 100.0, 3000.0, 0, 50.0, 0, false },
        { "silent export, 5 s at 1000x",            48000.0,  512, 1, 0.2, 0.0, 10.0, Disturbance::fast, 1000.0, 3000.0, 0, 5.0, 0, false },
        { "silent export, 180 s at 2x",             48000.0,  512, 1, 0.2, 0.0, 100.0, Disturbance::fast, 2.0, 3000.0, 0, 90000.0, 0, false },
        { "silent export, 180 s at 100x",           48000.0,  512, 1, 0.2, 0.0, 12.0, Disturbance::fast, 100.0, 3000.0, 0, 1800.0, 0, false },
        { "silent export, 180 s at 1000x",          48000.0,  512, 1, 0.2, 0.0, 10.0, Disturbance::fast, 1000.0, 3000.0, 0, 180.0, 0, false },
        { "sparse notes, 180 s at 60x",             48000.0,  512, 1, 0.2, 0.0, 12.0, Disturbance::fast, 60.0, 3000.0, 0, 3000.0, 250, false },
        { "sparse notes and the clock, 180 s at 1000x", 48000.0, 512, 1, 0.2, 0.0, 10.0, Disturbance::fast, 1000.0, 3000.0, 0, 180.0, 250 },
        { "30 minutes stopped",                     48000.0,  512, 1, 0.2, 0.0, 10.0, Disturbance::idle, 30.0 },
        { "device clock 600 ppm fast",              48000.0,  256, 1, 0.2, -600.0, 30.0 },
        { "device clock 1000 ppm fast",             44100.0,  512, 1, 0.2, -1000.0, 30.0 },
        { "device clock 1000 ppm slow",             48000.0,  256, 1, 0.2, 1000.0, 30.0 },
        { "device clock 600 ppm slow, 192 kHz",    192000.0, 1024, 1, 0.2, 600.0, 30.0 },
    };

    for (const auto& c : patterns)
    {
        SCOPED_TRACE (c.name);
        TimedHost host (c);
        expectAllHeardInOrder (host, host.run());

        // The same host undisturbed, judged at the same time (a pause is
        // left out: its host plays on as the other resumes).
        const bool pauses = c.disturbance == Disturbance::idle;
        const double pauseMs = pauses ? c.amount * 60000.0 : 0.0;
        auto undisturbed = c;
        undisturbed.disturbance = Disturbance::none;
        undisturbed.driftPpm = 0.0;
        undisturbed.announced = 0;
        undisturbed.seconds += (c.disturbanceEndMs() - pauseMs) / 1000.0;
        TimedHost reference (undisturbed);
        reference.run();

        // Drift never ends: it is judged at the end of its run.
        const bool drifts = c.driftPpm != 0.0;
        const double backMs = c.disturbanceEndMs();
        const double judgedMs = drifts ? c.seconds * 1000.0 - std::max (1000.0, 10.0 * c.periodMs()) : backMs + 5000.0;
        const double spanMs = std::max (1000.0, 10.0 * c.periodMs());
        const double lead = meanLead (host.leads(), judgedMs, judgedMs + spanMs);
        const double steady = meanLead (reference.leads(), judgedMs - pauseMs, judgedMs - pauseMs + spanMs);
        EXPECT_NEAR (lead, steady, 1.0) << "judged from " << judgedMs << " ms";

        EXPECT_LE (worstBend (host.pulses, c.rate, backMs, 1.0e12, 1000.0), AudioTimeline::maxBend + 1.0e-5);
        EXPECT_LE (worstBend (host.notes, c.rate, backMs, 1.0e12, 1000.0), AudioTimeline::maxBend + 1.0e-5);
    }
}

// Lowering the MIDI delay while the host plays, at once or dragged down the
// slider: nothing overtakes what was queued under the longer delay (no note
// left hanging by its note-off going first), and the pulses close up by at
// most maxBend while the line works the difference off.
TEST (HostTiming, ALoweredMidiDelayNeverOvertakesWhatWasQueued)
{
    const struct { const char* name; int from, to, stepMs; } cases[] =
    {
        { "10 to 0 at once",          10,  0, 0 },
        { "20 to 10 at once",         20, 10, 0 },
        { "100 to 0 at once",        100,  0, 0 },
        { "1000 to 0 at once",      1000,  0, 0 },
        { "100 to 0 dragged, 2 ms", 100,  0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const CallPattern pattern { c.name, 48000.0, 256, 1, 0.2, 0.0, 12.0 + c.from / 50.0 };
        TimedHost host (pattern);
        host.setDelay (c.from);
        host.beforeEachBlock = [&host, &c] (double calledMs)
        {
            if (calledMs < 2000.0)
                return;
            const int steps = c.stepMs > 0 ? (int) ((calledMs - 2000.0) / 5.0) : 1 << 20;
            host.setDelay (std::max (c.to, c.from - c.stepMs * steps - (c.stepMs > 0 ? 0 : c.from)));
        };

        const auto allocations = host.run();
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (host.notes.size(), host.notesSent);
        EXPECT_EQ (host.noteOrderFaults, 0);
        EXPECT_EQ (outOfOrder (host.order), 0);
        EXPECT_LE (worstBend (host.pulses, pattern.rate, 0.0, 1.0e12, 1000.0), AudioTimeline::maxBend + 1.0e-5);
    }
}

// What the audio thread sends for a block keeps its place after the block
// before it: a parameter the host automates for block k, and the bank
// select and program change answering a program change at block k's first
// sample, both come after the note at block k - 1's last sample, and before
// block k's own note, with or without a MIDI delay, however far ahead the
// line runs.
TEST (HostTiming, AutomationAndAnswersToTheHostFollowTheBlockBefore)
{
    for (const int delay : { 0, 10 })
        for (const int blocksPerPeriod : { 1, 2, 4 })
        {
            SCOPED_TRACE (testing::Message() << "delay " << delay << ", " << blocksPerPeriod << " a period");
            TestProcessor p;
            FakeClock clock (p.state(), startMs);
            p.state().ports->clock = &fakeCounter;
            p.state().setMidiDelayTable (0, { delay, delay, delay, delay, delay, delay, delay });
            p->setPlayConfigDetails (2, 2, 48000.0, 512 * blocksPerPeriod);
            p->prepareToPlay (48000.0, 512 * blocksPerPeriod);

            juce::AudioBuffer<float> audio (2, 512);
            juce::MidiBuffer midi;
            midi.ensureSize (256);
            std::vector<std::string> expected;
            std::size_t allocations = 0;
            const double periodMs = 512.0 * blocksPerPeriod / 48.0;

            for (int k = 0; k < 120; ++k)
            {
                clock.at (startMs + (k / blocksPerPeriod) * periodMs + 0.02 * (k % blocksPerPeriod));
                const int value = 1 + k % 100;
                const int program = 10 + k % 2;
                midi.clear();
                midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) (1 + k % 126)), 511);

                // (The program selected last may hold that value already:
                // then there is nothing to send.)
                if (p.presets().getEditByte (0) != value)
                    expected.push_back ("value " + std::to_string (value));

                AllocationCounter::begin();
                p->setParameter (0, (float) value / 120.0f);
                p->processBlock (audio, midi);
                allocations += AllocationCounter::end();

                expected.push_back ("program " + std::to_string (program));
                expected.push_back ("note " + std::to_string (1 + k % 126));
            }

            std::vector<std::string> heard;
            for (const auto& m : p.output->takeMessages())
            {
                if (m.isController() && m.getControllerNumber() == 38)
                    heard.push_back ("value " + std::to_string (m.getControllerValue()));
                else if (m.isProgramChange())
                    heard.push_back ("program " + std::to_string (m.getProgramChangeNumber()));
                else if (m.isNoteOn())
                    heard.push_back ("note " + std::to_string (m.getVelocity()));
            }

            ASSERT_EQ (heard.size(), expected.size());
            for (size_t i = 0; i < heard.size(); ++i)
                ASSERT_EQ (heard[i], expected[i]) << "message " << i;
            EXPECT_EQ (allocations, 0u);
        }
}

// A pulse and a host's note on the same sample leave in one fixed order, the
// pulse first, at every position a pulse falls on and at every common rate:
// both are timed by the same sum, so rounding never swaps them.
TEST (HostTiming, APulseAndANoteOnOneSampleLeavePulseFirst)
{
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        TestProcessor p;
        // A clock that reads little (a machine just started): the sums'
        // last bits then show.
        FakeClock clock (p.state(), 1.0);
        p.state().ports->clock = &fakeCounter;
        p.state().sendClock = true;
        PlayingHead head (rate);
        p->setPlayHead (&head);
        p->setPlayConfigDetails (2, 2, rate, 512);
        p->prepareToPlay (rate, 512);
        p.state().setMidiDelayTable (0, { 7, 7, 7, 7, 7, 7, 7 });

        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        const double samplesPerPulse = rate * 60.0 / (bpm * 24.0);
        std::int64_t pulse = 0;
        int notes = 0;

        for (int b = 0; b < (int) (8.0 * rate / 512.0); ++b)
        {
            const std::int64_t start = b * 512;
            clock.at (1.0 + 1000.0 * (double) start / rate + 0.3 * (b % 3));
            midi.clear();
            for (;; ++pulse)
            {
                const auto at = (std::int64_t) std::ceil ((double) pulse * samplesPerPulse - 1.0e-6);
                if (at >= start + 512)
                    break;
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) (1 + notes++ % 126)), (int) (at - start));
            }
            p->processBlock (audio, midi);
            head.sample += 512;
        }

        std::string order;
        for (const auto& m : p.output->takeMessages())
            if (m.isMidiClock() || m.isNoteOn())
                order += m.isMidiClock() ? 'P' : 'N';

        std::string expected;
        for (int i = 0; i < notes; ++i)
            expected += "PN";
        EXPECT_EQ (order, expected);
    }
}

// A host that never told its rate, or tells one that is no number: the
// synth still hears every note, in order, at times that are numbers.
TEST (HostTiming, ARateThatIsNoNumberDropsNothing)
{
    for (const double rate : { 0.0, -48000.0, std::nan (""), HUGE_VAL })
    {
        SCOPED_TRACE (rate);
        TestProcessor p;
        FakeClock clock (p.state(), startMs);
        p.state().ports->clock = &fakeCounter;
        p->setPlayConfigDetails (2, 2, rate, 512);

        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 200; ++b)
        {
            clock.at (startMs + 90.0 * (b / 8));   // eight blocks back to back a period
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) (1 + b % 126)), 100);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 400);
            p->processBlock (audio, midi);
        }

        const auto sent = p.output->take();
        ASSERT_EQ (sent.size(), 400u);
        for (size_t i = 0; i < sent.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (sent[i].timeMs));
            EXPECT_EQ (sent[i].message.isNoteOn(), i % 2 == 0) << i;
            if (i % 2 == 0)
            {
                EXPECT_EQ (sent[i].message.getVelocity(), (juce::uint8) (1 + (i / 2) % 126)) << i;
            }
        }
    }
}

// The delays differ by rate: a new rate with a shorter delay starts a line
// that still comes after what the old one queued.
TEST (HostTiming, ANewRateWithAShorterDelayNeverOvertakes)
{
    TestProcessor p;
    FakeClock clock (p.state(), startMs);
    p.state().ports->clock = &fakeCounter;
    p.state().setMidiDelayTable (0, { 100, 0, 0, 0, 0, 0, 0 });   // 44.1 kHz: 100 ms, 48 kHz: none
    p->setPlayConfigDetails (2, 2, 44100.0, 512);
    p->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    double now = startMs;
    for (int b = 0; b < 40; ++b)
    {
        if (b == 20)
        {
            p->setPlayConfigDetails (2, 2, 48000.0, 512);
            p->prepareToPlay (48000.0, 512);
        }
        clock.at (now);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) (1 + b)), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 500);
        p->processBlock (audio, midi);
        now += 512.0 / (b < 20 ? 44.1 : 48.0);
    }

    const auto sent = p.output->take();
    ASSERT_EQ (sent.size(), 80u);
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].message.isNoteOn(), i % 2 == 0) << i;
        if (i > 0)
        {
            EXPECT_GE (sent[i].timeMs, sent[i - 1].timeMs) << i;
        }
    }
}

// Whatever happened between two sends made on the host's behalf (its
// automation, its notes and program changes, the answers to them), the
// later never leaves before the earlier: a MIDI delay lowered with no line
// running, a new line after prepareToPlay, blocks of no samples, an
// off-line block answering a program change. Each send carries its own
// value, so the synth's order can be read back as the values.
TEST (HostTiming, WhatIsSentOnTheHostsBehalfLeavesInTheOrderSent)
{
    enum Kind { delay, prepare, nrpn, controller, polyPressure, pressure, bend, block, emptyBlock, offlineBlock };
    struct Step
    {
        Kind kind;
        int value = 0;         // a delay's ms; what automation sends; a block's note velocity (0: none)
        int program = -1;      // a block's program change (-1: none)
    };

    const struct { const char* name; std::vector<Step> steps; } cases[] =
    {
        { "automation with no line running, then a lower delay",
          { { delay, 811 }, { nrpn, 1 }, { delay, 402 }, { polyPressure, 2 }, { nrpn, 3 }, { controller, 4 },
            { bend, 5 }, { pressure, 6 }, { block, 7 } } },
        { "automation at now plus a raised delay, then a new line with a lower one",
          { { block, 1 }, { delay, 811 }, { controller, 2 }, { delay, 402 }, { prepare }, { block, 3 } } },
        { "a lowered delay while the line runs",
          { { delay, 100 }, { block, 1 }, { nrpn, 2 }, { delay, 0 }, { polyPressure, 3 }, { pressure, 4 }, { block, 5 } } },
        { "automation after a block of no samples",
          { { emptyBlock, 1 }, { controller, 2 }, { block, 3 }, { emptyBlock, 4 }, { controller, 5 }, { block, 6 } } },
        { "a new line begun by blocks of no samples, then a silent one",
          { { emptyBlock, 1 }, { emptyBlock, 2 }, { block }, { controller, 3 }, { block, 4 }, { block, 5 } } },
        { "an off-line block answers a program change after what real time queued",
          { { delay, 100 }, { block, 1, 6 }, { offlineBlock, 0, 10 }, { nrpn, 11 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p;
        FakeClock clock (p.state(), startMs);
        p.state().ports->clock = &fakeCounter;
        const auto setDelay = [&p] (int ms) { p.state().setMidiDelayTable (0, { ms, ms, ms, ms, ms, ms, ms }); };
        setDelay (0);
        p->setPlayConfigDetails (2, 2, 48000.0, 480);
        p->prepareToPlay (48000.0, 480);

        juce::AudioBuffer<float> audio (2, 480), empty (2, 0);
        juce::MidiBuffer midi;
        std::vector<int> expected;
        const auto automate = [&] (int index, int value, int scale)
        {
            p->setParameter (index, (float) value / (float) scale);
            expected.push_back (value);
        };

        for (const auto& s : c.steps)
        {
            clock.advance (10.0);
            switch (s.kind)
            {
                case delay:        setDelay (s.value); break;
                case prepare:      p->prepareToPlay (48000.0, 480); break;
                case nrpn:         automate (0, s.value, 120); break;
                case controller:   automate (HostParameterIndex::modWheel, s.value, 127); break;
                case polyPressure: automate (HostParameterIndex::firstPolyPressure + 60, s.value, 127); break;
                case pressure:     automate (HostParameterIndex::channelPressure, s.value, 127); break;
                case bend:         automate (HostParameterIndex::pitchBend, s.value * 128 + 64, 16383); expected.back() = s.value; break;
                case block:
                case emptyBlock:
                case offlineBlock:
                    midi.clear();
                    if (s.program >= 0)
                    {
                        midi.addEvent (juce::MidiMessage::programChange (1, s.program), 0);
                        expected.push_back (s.program);
                    }
                    if (s.value > 0)
                    {
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) s.value), s.kind == emptyBlock ? 0 : 479);
                        expected.push_back (s.value);
                    }
                    p->setNonRealtime (s.kind == offlineBlock);
                    p->processBlock (s.kind == emptyBlock ? empty : audio, midi);
                    p->setNonRealtime (false);
                    break;
            }
        }

        std::vector<int> heard;
        for (const auto& sent : p.output->take())
        {
            const auto& m = sent.message;
            EXPECT_TRUE (std::isfinite (sent.timeMs));
            if (m.isController() && (m.getControllerNumber() == 38 || m.getControllerNumber() == 1))
                heard.push_back (m.getControllerValue());
            else if (m.isAftertouch() || m.isChannelPressure())
                heard.push_back (m.isAftertouch() ? m.getAfterTouchValue() : m.getChannelPressureValue());
            else if (m.isPitchWheel())
                heard.push_back (m.getPitchWheelValue() / 128);
            else if (m.isNoteOn())
                heard.push_back (m.getVelocity());
            else if (m.isProgramChange())
                heard.push_back (m.getProgramChangeNumber());
        }
        EXPECT_EQ (heard, expected);
    }
}

// A host that tells a rate out of the usable range for a block (a slip of
// Hz for kHz, a number next to nothing) is taken at its last usable rate:
// the notes that follow are due as soon after their calls as before.
TEST (HostTiming, ABlockAtARateOutOfRangeLeavesNoLatencyBehind)
{
    for (const double bad : { 48.0, 1.0e-300, 5.0e-324, 2.0e7 })
    {
        SCOPED_TRACE (bad);
        TestProcessor p;
        FakeClock clock (p.state(), startMs);
        p.state().ports->clock = &fakeCounter;
        p->setPlayConfigDetails (2, 2, 48000.0, 480);
        p->prepareToPlay (48000.0, 480);

        juce::AudioBuffer<float> audio (2, 480);
        juce::MidiBuffer midi;
        double latestMs = 0.0;
        int count = 0;
        for (int b = 0; b < 600; ++b)
        {
            const double calledMs = startMs + 10.0 * b;
            clock.at (calledMs);
            p->setPlayConfigDetails (2, 2, b == 200 ? bad : 48000.0, 480);
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) (1 + b % 126)), 0);
            p->processBlock (audio, midi);

            for (const auto& sent : p.output->take())
            {
                EXPECT_TRUE (std::isfinite (sent.timeMs));
                if (b > 300)
                    latestMs = std::max (latestMs, sent.timeMs - calledMs);
                ++count;
            }
        }
        EXPECT_EQ (count, 600);
        EXPECT_LT (latestMs, 20.0);
    }
}

// The clock of any tempo up to 999 bpm, at any usable rate, for blocks of
// up to 16384 samples fits the room reserved before the audio thread runs.
TEST (HostTiming, TheClockNeverAllocatesAtAnyTempoRateOrBlock)
{
    struct FastHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (999.0);
            info.setPpqPosition (ppq);
            info.setIsPlaying (true);
            return info;
        }
        double ppq = 0.0;
    };

    for (const double rate : { 1000.0, 44100.0, 1.0e7 })
    {
        SCOPED_TRACE (rate);
        TestProcessor p;
        FakeClock clock (p.state(), startMs);
        p.state().ports->clock = &fakeCounter;
        p.state().sendClock = true;
        FastHead head;
        p->setPlayHead (&head);
        p->setPlayConfigDetails (2, 2, rate, 16384);
        p->prepareToPlay (rate, 16384);

        juce::AudioBuffer<float> audio (2, 16384);
        juce::MidiBuffer midi;
        std::size_t allocations = 0;
        for (int b = 0; b < 4; ++b)
        {
            clock.advance (1000.0 * 16384 / rate);
            AllocationCounter::begin();
            p->processBlock (audio, midi);
            allocations += AllocationCounter::end();
            head.ppq += 16384 / rate * 999.0 / 60.0;
            p.output->take();
        }
        EXPECT_EQ (allocations, 0u);
    }
}
