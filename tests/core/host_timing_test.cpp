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
    fast,         // `amount` times faster than real time for two seconds from atMs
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

    double periodMs() const { return 1000.0 * block * blocksPerPeriod / rate; }

    double disturbanceEndMs() const
    {
        switch (disturbance)
        {
            case Disturbance::stall:   return atMs + amount;
            case Disturbance::holdUp:  return atMs + amount;
            case Disturbance::fast:    return atMs + 2000.0 + periodMs();   // a whole period after its last call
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
    int caughtUp = 0;

    for (std::uint64_t n = 0; r < endMs; ++n)
    {
        // The jitter follows real time, so a disturbed host and its
        // undisturbed twin meet the same jitter when they are compared.
        double at = r + c.jitter * c.periodMs() * jitterOf ((std::uint64_t) std::llround (r / c.periodMs()));
        double next = r + periodMs;
        bool playing = true;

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
                if (r >= c.atMs && r < c.atMs + 2000.0)
                {
                    at = r;
                    next = r + periodMs / c.amount;
                }
                break;
            case Disturbance::idle:
                playing = r < c.atMs || r >= c.atMs + pauseMs;
                break;
            case Disturbance::none:
                break;
        }

        for (int i = 0; i < c.blocksPerPeriod; ++i)
            calls.push_back ({ at + 0.02 * i, playing });   // each block takes the host a little time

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
        p.state().sendClock = true;
        const int announced = c.announced > 0 ? c.announced : c.block * c.blocksPerPeriod;
        p->setPlayConfigDetails (2, 2, c.rate, announced);
        p->prepareToPlay (c.rate, announced);
        setDelay ((int) delayMs);
        audio.setSize (2, c.block);
        midi.ensureSize (1024);
    }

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
            addNote (0x90, pattern.block - 6, start, calledMs);
            noteOn = true;

            const double samplesPerPulse = pattern.rate * 60.0 / (bpm * 24.0);
            for (;;)
            {
                const auto k = std::max (firstPulse, nextPulse);
                const auto at = (std::int64_t) std::ceil ((double) k * samplesPerPulse - 1.0e-6);
                if (at >= start + pattern.block)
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
        { "8192-sample blocks, jitter",             44100.0, 8192, 1, 0.02, 0.0, 20.0 },
        { "192 kHz, 8192 back to back, jitter",    192000.0, 8192, 2, 0.05 },
        { "device clock 300 ppm fast",              48000.0,  256, 1, 0.3, -300.0, 40.0 },
        { "device clock 300 ppm slow",              48000.0,  256, 2, 0.3,  300.0, 40.0 },
        { "a 2 s stall",                            48000.0,  256, 4, 0.5, 0.0, 6.0, Disturbance::stall, 2000.0, 2000.0 },
    };

    for (const auto& c : patterns)
    {
        SCOPED_TRACE (c.name);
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
        // blocks back to back, with the margin.
        double most = 0.0;
        for (const auto& [calledMs, lead] : host.leads())
            if (calledMs >= settledMs)
                most = std::max (most, lead);
        const double needs = (c.jitter * 1.25 + 1.0) * c.periodMs() + 1.5;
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
