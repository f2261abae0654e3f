#include <gtest/gtest.h>

#include "core/MidiClockSender.h"
#include "support/AllocationCounter.h"
#include "support/PlayingHead.h"
#include "support/SentMidi.h"
#include "support/TestProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
// One message as "sample:HEX HEX", e.g. "0:F2 12 00"; sample counted from the
// first block the fake host ran.
std::string describe (std::int64_t sample, const juce::MidiMessage& m)
{
    std::string s = std::to_string (sample) + ":";
    const auto* data = m.getRawData();

    for (int i = 0; i < m.getRawDataSize(); ++i)
        s += juce::String::toHexString (data[i]).paddedLeft ('0', 2).toUpperCase().toStdString()
             + (i + 1 < m.getRawDataSize() ? " " : "");

    return s;
}

// A host transport counted in whole samples, so that positions are exact and
// a loop wraps precisely where a real host would.
struct FakeHost
{
    double rate = 44100.0;
    double bpm = 120.0;
    int block = 512;
    std::int64_t position = 0; // in samples from the song start
    bool playing = false;
    bool recording = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;
    std::int64_t elapsed = 0; // samples run so far, the timeline of the output

    double samplesPerQuarter() const { return rate * 60.0 / bpm; }
    void locate (double ppq) { position = std::llround (ppq * samplesPerQuarter()); }

    juce::AudioPlayHead::CurrentPositionInfo info() const
    {
        juce::AudioPlayHead::CurrentPositionInfo i;
        i.bpm = bpm;
        i.ppqPosition = (double) position / samplesPerQuarter();
        i.isPlaying = playing;
        i.isRecording = recording;
        i.isLooping = looping;
        i.ppqLoopStart = loopStart;
        i.ppqLoopEnd = loopEnd;
        return i;
    }

    // Runs one block and returns its messages, F8 included or not.
    std::vector<std::string> run (MidiClockSender& sender, bool withClocks = true)
    {
        juce::MidiBuffer buffer;
        buffer.ensureSize (2048);
        sender.process (info(), &buffer, block, rate);

        std::vector<std::string> out;
        for (const auto meta : buffer)
        {
            const auto m = meta.getMessage();
            if (withClocks || ! m.isMidiClock())
                out.push_back (describe (elapsed + meta.samplePosition, m));
        }

        elapsed += block;

        if (playing || recording)
        {
            position += block;

            if (looping && position >= std::llround (loopEnd * samplesPerQuarter()))
                position -= std::llround ((loopEnd - loopStart) * samplesPerQuarter());
        }

        return out;
    }

    // Runs blocks and returns all their non-clock messages.
    std::vector<std::string> runTransport (MidiClockSender& sender, int blocks)
    {
        std::vector<std::string> all;
        for (int b = 0; b < blocks; ++b)
            for (auto& s : run (sender, false))
                all.push_back (s);
        return all;
    }

    // Runs blocks and returns the output samples of every clock pulse.
    std::vector<std::int64_t> runClocks (MidiClockSender& sender, int blocks)
    {
        std::vector<std::int64_t> pulses;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer buffer;
            sender.process (info(), &buffer, block, rate);
            for (const auto meta : buffer)
                if (meta.getMessage().isMidiClock())
                    pulses.push_back (elapsed + meta.samplePosition);
            elapsed += block;
            position += block;
        }
        return pulses;
    }
};

using Events = std::vector<std::string>;

std::vector<int> clockSamplesInBlock (const Events& events, std::int64_t blockStart)
{
    std::vector<int> out;
    for (const auto& e : events)
        if (e.size() > 3 && e.compare (e.size() - 2, 2, "F8") == 0)
            out.push_back (std::stoi (e) - (int) blockStart);
    return out;
}
} // namespace

// The pulses sit on a grid of whole pulses counted from the song start, so
// their sample positions within the blocks follow from the block's position.
TEST (MidiClockSender, PulsePositionsWithinBlocks)
{
    const struct
    {
        const char* name;
        double rate;
        double startPpq;
        std::vector<std::vector<int>> perBlock;
    } cases[] =
    {
        // 44100 Hz: 918.75 samples per pulse; each pulse at the first sample
        // at or after its place (918.75, 1837.5, 2756.25, 3675).
        { "44100 from 0", 44100.0, 0.0, { { 0 }, { 407 }, {}, { 302 }, {}, { 197 }, {}, { 91 } } },
        // 48000 Hz: one pulse every 1000 samples; quarter note 1.0 is on the grid.
        { "48000 from 1.0", 48000.0, 1.0, { { 0 }, { 488 }, {}, { 464 } } },
        // Quarter note 0.3 is song sample 7200: the pulses wait for the
        // continue on the next sixteenth (0.5, song sample 12000, 4800 after
        // the start), then come every 1000 samples.
        { "48000 from 0.3", 48000.0, 0.3, { {}, {}, {}, {}, {}, {}, {}, {}, {}, { 192 }, {}, { 168 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockSender sender;
        FakeHost host;
        host.rate = c.rate;
        host.locate (c.startPpq);
        host.run (sender);          // stopped there first
        host.playing = true;

        for (size_t b = 0; b < c.perBlock.size(); ++b)
        {
            const auto blockStart = host.elapsed;
            EXPECT_EQ (clockSamplesInBlock (host.run (sender), blockStart), c.perBlock[b]) << "block " << b;
        }
    }
}

// Pulse k belongs at quarter note k / 24 and goes out at the first sample at
// or after that place, so the pulses keep the host's tempo exactly: 24 in
// every quarter note, never a rounded period that drifts.
TEST (MidiClockSender, PulsesSitOnTheHostsGrid)
{
    for (const int rate : { 44100, 48000 })
    {
        SCOPED_TRACE (rate);
        MidiClockSender sender;
        FakeHost host;
        host.rate = rate;
        host.playing = true;

        const auto perQuarter = (std::int64_t) host.samplesPerQuarter();
        const auto pulses = host.runClocks (sender, (int) (8 * perQuarter / host.block) + 1);

        // At 120 bpm a pulse is rate / 48 samples: pulse k at ceil (k * rate / 48).
        for (size_t k = 0; k < pulses.size(); ++k)
            ASSERT_EQ (pulses[k], ((std::int64_t) k * rate + 47) / 48) << "pulse " << k;

        for (std::int64_t quarter = 0; quarter < 8; ++quarter)
        {
            int count = 0;
            for (auto p : pulses)
                count += (p >= quarter * perQuarter && p < (quarter + 1) * perQuarter) ? 1 : 0;
            EXPECT_EQ (count, 24) << "quarter note " << quarter;
        }
    }
}

// Ten minutes of blocks: every pulse still within a sample of its place. A
// period rounded to whole samples (919 for 918.75 at 44.1 kHz) would end
// 7200 samples, 163 ms, behind.
TEST (MidiClockSender, NoDriftOverTenMinutes)
{
    const struct { double rate, bpm; int block; } cases[] =
    {
        { 44100.0, 120.0, 512 },
        { 48000.0, 120.0, 512 },
        { 44100.0, 133.0, 441 },
        { 48000.0, 97.5, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.bpm << " bpm, blocks of " << c.block);
        MidiClockSender sender;
        FakeHost host;
        host.rate = c.rate;
        host.bpm = c.bpm;
        host.block = c.block;
        host.playing = true;

        const double samplesPerPulse = c.rate * 60.0 / (c.bpm * 24.0);
        const auto blocks = (int) (600.0 * c.rate / c.block);
        const auto pulses = host.runClocks (sender, blocks);

        const auto total = (std::int64_t) blocks * c.block;
        EXPECT_EQ ((std::int64_t) pulses.size(), (std::int64_t) std::floor ((double) (total - 1) / samplesPerPulse) + 1);

        for (size_t k = 0; k < pulses.size(); ++k)
        {
            const double place = (double) k * samplesPerPulse;
            ASSERT_GE ((double) pulses[k], place - 0.01) << "pulse " << k;
            ASSERT_LT ((double) pulses[k], place + 1.0) << "pulse " << k;
        }
    }
}

// Pressing play at position 0 after stopping at 0: the synth already has its
// song position, so the first running block brings continue, then the pulse.
TEST (MidiClockSender, StartFromStoppedAtZero)
{
    for (const bool byRecording : { false, true })
    {
        SCOPED_TRACE (byRecording ? "recording" : "playing");
        MidiClockSender sender;
        FakeHost host;
        host.rate = 48000.0;

        // The first block after construction always counts as a move.
        EXPECT_EQ (host.run (sender), (Events { "0:FC", "0:F2 00 00" }));
        EXPECT_EQ (host.run (sender), Events {});

        host.playing = ! byRecording;
        host.recording = byRecording;
        EXPECT_EQ (host.run (sender), (Events { "1024:FB", "1024:F8" }));
        EXPECT_EQ (host.runTransport (sender, 50), Events {});
    }
}

// The continue waits for the first sixteenth-note boundary; the pulses run on
// their grid meanwhile. The running blocks start at output sample 512.
TEST (MidiClockSender, StartOffTheSixteenthGridContinuesAtTheNextBoundary)
{
    const struct { double rate; double startPpq; Events stopped; Events running; } cases[] =
    {
        // Quarter note 1.25 is 3307.5 samples after 1.1: the 3308th sample,
        // which also takes the pulse of that place.
        { 44100.0, 1.1, { "0:FC", "0:F2 05 00" }, { "3820:FB", "3820:F8" } },
        // Here it is exactly 3600 samples after 1.1, where a pulse falls too.
        { 48000.0, 1.1, { "0:FC", "0:F2 05 00" }, { "4112:FB", "4112:F8" } },
        { 48000.0, 3.7, { "0:FC", "0:F2 0F 00" }, { "1712:FB", "1712:F8" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " from " << c.startPpq);
        MidiClockSender sender;
        FakeHost host;
        host.rate = c.rate;
        host.locate (c.startPpq);
        EXPECT_EQ (host.run (sender), c.stopped);

        host.playing = true;
        Events running;
        for (int b = 0; b < 10; ++b)
            for (auto& e : host.run (sender))
                if (e.find ("FB") != std::string::npos || std::stoi (e) == std::stoi (c.running.front()))
                    running.push_back (e);
        EXPECT_EQ (running, c.running);
    }
}

// At 48000 Hz and 120 bpm every sixteenth-note boundary is a whole sample
// with a pulse on it, so the continue must share its sample with a pulse
// wherever playing starts, even when the host's position carries rounding.
TEST (MidiClockSender, ContinueLandsOnTheBoundarySample)
{
    for (int k = -40; k <= 160; ++k)
    {
        const double start = k * 0.05;
        SCOPED_TRACE (start);
        MidiClockSender sender;
        FakeHost host;
        host.rate = 48000.0;
        host.locate (start);
        host.run (sender);
        host.playing = true;

        Events all;
        for (int b = 0; b < 100; ++b)
            for (auto& e : host.run (sender))
                all.push_back (e);

        const auto boundary = std::max (0.0, std::ceil (start * 4.0) / 4.0);
        const auto expectedSample = 512 + std::llround ((boundary - start) * 24000.0);
        const auto at = std::to_string (expectedSample) + ":";
        const Events expected { at + "FB", at + "F8" };

        Events seen;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].find ("FB") != std::string::npos)
                seen = { all[i], i + 1 < all.size() ? all[i + 1] : "" };
        EXPECT_EQ (seen, expected);
    }
}

// However the synth is started (play from stop on or between sixteenths, a
// host found playing, the clock switched on, a locate or a new output while
// playing), it hears the song position of the next sixteenth, then continue
// on it, and only then pulses: a pulse before the continue would move it off
// the step the pointer named.
TEST (MidiClockSender, EveryStartIsSongPositionThenContinueThenPulses)
{
    enum class Start { fromStop, foundPlaying, switchedOn, located, newOutput };
    const struct { const char* name; Start start; double ppq; } cases[] =
    {
        { "from stop on a sixteenth",            Start::fromStop,     7.25 },
        { "from stop between sixteenths",        Start::fromStop,     7.30 },
        { "found playing between sixteenths",    Start::foundPlaying, 7.30 },
        { "switched on between sixteenths",      Start::switchedOn,   7.30 },
        { "located between sixteenths",          Start::located,      7.30 },
        { "a new output between sixteenths",     Start::newOutput,    7.30 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockSender sender;
        FakeHost host;
        host.rate = 48000.0;

        Events heard;
        const auto hear = [&heard] (const Events& events)
        {
            for (auto& e : events)
                heard.push_back (e.substr (e.find (':') + 1));
        };

        if (c.start == Start::fromStop)
        {
            // The position goes with the stop; playing on from there needs
            // no other.
            host.locate (c.ppq);
            hear (host.run (sender));
            host.playing = true;
        }
        else if (c.start == Start::foundPlaying)
        {
            host.locate (c.ppq);
            host.playing = true;
        }
        else
        {
            sender.enabled = c.start != Start::switchedOn;
            host.locate (2.0);
            host.playing = true;
            host.runTransport (sender, 4);

            if (c.start == Start::located)
                host.locate (c.ppq);
            else
                host.locate (c.ppq - 4.0 * host.block / host.samplesPerQuarter());   // plays on into c.ppq

            if (c.start == Start::switchedOn || c.start == Start::newOutput)
                host.runTransport (sender, 4);
            if (c.start == Start::switchedOn)
                sender.enabled = true;
            if (c.start == Start::newOutput)
                sender.rejoin();
        }

        for (int b = 0; b < 12; ++b)
            hear (host.run (sender));

        // Song position 30 (sixteenths) for 7.25 and 7.30 alike, as the next
        // sixteenth is 7.5 for the latter.
        const std::string position = c.ppq == 7.25 ? "F2 1D 00" : "F2 1E 00";
        while (! heard.empty() && heard.front() == "FC")
            heard.erase (heard.begin());
        ASSERT_GE (heard.size(), 3u);
        EXPECT_EQ (Events (heard.begin(), heard.begin() + 3), (Events { position, "FB", "F8" }));
    }
}

TEST (MidiClockSender, StopAndLocateWhileStopped)
{
    MidiClockSender sender;
    FakeHost host;
    host.playing = true;
    host.runTransport (sender, 4);

    // The host stops at 4.3: stop and song position 18 (ceil of 17.2).
    host.playing = false;
    host.locate (4.3);
    EXPECT_EQ (host.run (sender), (Events { "2048:FC", "2048:F2 12 00" }));
    EXPECT_EQ (host.runTransport (sender, 3), Events {});

    // A locate while stopped repeats stop with the new song position.
    host.locate (2.0);
    EXPECT_EQ (host.run (sender), (Events { "4096:FC", "4096:F2 08 00" }));
    EXPECT_EQ (host.run (sender), Events {});

    // Stopping without a move still stops the synth.
    host.playing = true;
    host.runTransport (sender, 2);
    host.playing = false;
    EXPECT_EQ (host.run (sender, false), (Events { "6144:FC", "6144:F2 09 00" }));
}

// A synth that finds the host already playing (the plug-in inserted during
// playback) is brought in: the song position of the next sixteenth, continue
// on it, then the pulses, as when the clock is switched on while playing.
TEST (MidiClockSender, HostAlreadyPlayingBringsTheSynthIn)
{
    const struct { const char* name; double ppq; Events first; } cases[] =
    {
        { "on a sixteenth", 2.0, { "0:F2 08 00", "0:FB", "0:F8" } },
        // Quarter note 2.1 is song sample 50400: the next sixteenth (2.25) is
        // 3600 samples on, and on the pulse grid.
        { "off the grid",   2.1, { "0:F2 09 00", "3600:FB", "3600:F8" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockSender sender;
        FakeHost host;
        host.rate = 48000.0;
        host.playing = true;
        host.locate (c.ppq);

        Events all;
        for (int b = 0; b < 10; ++b)
            for (auto& e : host.run (sender))
                all.push_back (e);

        ASSERT_GE (all.size(), 3u);
        EXPECT_EQ (Events (all.begin(), all.begin() + 3), c.first);
        EXPECT_EQ (host.runTransport (sender, 100), Events {});
    }
}

TEST (MidiClockSender, LocateWhilePlaying)
{
    // From 8 to 2 exactly: within sample 0 the order is stop, song position
    // (of 8 sixteenths), continue, clock.
    {
        MidiClockSender sender;
        FakeHost host;
        host.rate = 48000.0;
        host.locate (7.9);
        host.run (sender);
        host.playing = true;
        host.runTransport (sender, 10);

        host.locate (2.0);
        EXPECT_EQ (host.run (sender), (Events { "5632:FC", "5632:F2 08 00", "5632:FB", "5632:F8" }));
        EXPECT_EQ (host.runTransport (sender, 50), Events {});
    }

    // From 8 to 2.1: the continue comes at the first sample at or after 2.25.
    {
        MidiClockSender sender;
        FakeHost host;
        host.locate (7.9);
        host.run (sender);
        host.playing = true;
        host.runTransport (sender, 10);

        host.locate (2.1);
        EXPECT_EQ (host.runTransport (sender, 10), (Events { "5632:FC", "5632:F2 09 00", "8940:FB" }));
    }

    // A jump while the continue is still pending: the synth is stopped
    // already, so it only gets the new song position.
    {
        MidiClockSender sender;
        FakeHost host;
        host.rate = 48000.0;
        host.locate (1.1);
        host.run (sender);
        host.playing = true;
        EXPECT_EQ (host.run (sender, false), Events {});

        host.locate (3.0);
        EXPECT_EQ (host.run (sender), (Events { "1024:F2 0C 00", "1024:FB", "1024:F8" }));
    }
}

// Loop 0..4 at 48000 Hz (96000 samples, 187.5 blocks): the synth stops one
// pulse (1000 samples) before the loop end, gets the loop start's song position
// when the host wraps, and continues at the next sixteenth boundary.
TEST (MidiClockSender, LoopWrap)
{
    MidiClockSender sender;
    FakeHost host;
    host.rate = 48000.0;
    host.looping = true;
    host.loopStart = 0.0;
    host.loopEnd = 4.0;
    host.run (sender);
    host.playing = true;

    EXPECT_EQ (host.runTransport (sender, 563), (Events {
        "512:FB",          // play from 0
        "95512:FC",        // loop sample 95000
        "96768:F2 01 00",  // wrapped within a block: resumes at loop sample 256
        "102512:FB",       // loop sample 6000, quarter note 0.25
        "191512:FC",
        "192512:F2 00 00", // wrapped on a block boundary: resumes at 0
        "192512:FB",
        "287512:FC",
    }));
}

TEST (MidiClockSender, LoopWithoutLengthNeverStops)
{
    MidiClockSender sender;
    FakeHost host;
    host.rate = 48000.0;
    host.looping = true;
    host.loopStart = host.loopEnd = 1.0;
    host.run (sender);
    host.playing = true;

    EXPECT_EQ (host.runTransport (sender, 100), (Events { "512:FB" }));
}

// While the clock is off the synth hears nothing at all, whatever the host's
// transport does: the synth may be following another clock.
TEST (MidiClockSender, DisabledSendsNothing)
{
    MidiClockSender sender;
    sender.enabled = false;
    FakeHost host;
    host.rate = 48000.0;
    host.looping = true;
    host.loopStart = 0.0;
    host.loopEnd = 1.0;

    Events all = host.run (sender);
    host.playing = true;
    for (auto& e : host.runTransport (sender, 100)) // through two loop ends
        all.push_back (e);
    host.locate (3.0);
    for (auto& e : host.run (sender))
        all.push_back (e);
    host.playing = false;
    for (auto& e : host.run (sender))
        all.push_back (e);

    EXPECT_EQ (all, Events {});
}

// The clock switch as the processor passes it on, block by block. Switched on
// while the host plays, the synth learns where the song is and starts: song
// position (in sixteenths, rounded up), continue at that sixteenth, then the
// pulses on the grid. Switched off while the host plays, it stops. While the
// transport stands, the switch alone sends nothing.
TEST (MidiClockSender, SwitchingTheClock)
{
    const struct
    {
        const char* name;
        bool playing;
        double ppq;          // the host's position at the first block after the switch
        bool on;             // switched on, else off
        Events transport;    // samples counted from that block's start
        int firstPulse;      // -1: none
    } cases[] =
    {
        { "on while playing at 0",    true, 0.0,    true,  { "0:F2 00 00", "0:FB" },    0 },
        { "on while playing at 2.3",  true, 2.3,    true,  { "0:F2 0A 00", "4800:FB" }, 4800 },
        { "on while playing at 4",    true, 4.0,    true,  { "0:F2 10 00", "0:FB" },    0 },
        { "on in a pre-roll at -0.5", true, -0.5,   true,  { "0:F2 00 00", "12000:FB" }, 12000 },
        // 16402 sixteenths: past the pointer's 14 bits, the sequencer's phase
        // (16402 mod 16) is kept.
        { "on while playing at 4100.3", true, 4100.3, true, { "0:F2 12 00", "4800:FB" }, 4800 },
        { "off while playing at 2.3", true, 2.3,    false, { "0:FC" },                  -1 },
        { "on while stopped",         false, 2.3,   true,  {},                          -1 },
        { "off while stopped",        false, 2.3,   false, {},                          -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockSender sender;
        sender.enabled = ! c.on;
        FakeHost host;
        host.rate = 48000.0;
        host.playing = c.playing;
        host.locate (c.ppq);
        if (c.playing)
            host.position -= 4 * host.block;
        host.runTransport (sender, 4);

        sender.enabled = c.on;
        const auto switchedAt = host.elapsed;
        Events transport;
        std::vector<std::int64_t> pulses;
        for (int b = 0; b < 50; ++b)
        {
            const auto songSample = host.position;
            const auto blockStart = host.elapsed;
            for (auto& e : host.run (sender))
            {
                const auto at = std::stoll (e) - blockStart;
                if (e.compare (e.size() - 2, 2, "F8") == 0)
                    pulses.push_back (songSample + at);
                else
                    transport.push_back (std::to_string (blockStart + at - switchedAt) + e.substr (e.find (':')));
            }
        }

        EXPECT_EQ (transport, c.transport);

        if (c.firstPulse < 0)
        {
            EXPECT_TRUE (pulses.empty());
            continue;
        }

        // The first pulse shares the continue's sample; then one every 1000
        // samples, on the grid counted from the song start.
        ASSERT_FALSE (pulses.empty());
        EXPECT_EQ (pulses.front(), std::llround (c.ppq * 24000.0) + c.firstPulse);
        for (size_t k = 0; k < pulses.size(); ++k)
            ASSERT_EQ (pulses[k], pulses.front() + 1000 * (std::int64_t) k) << "pulse " << k;
        EXPECT_EQ (pulses.front() % 1000, 0);
    }
}

// The switch is flipped on the audio thread's side of the processor: song
// position, continue and stop come from the prebuilt messages.
TEST (MidiClockSender, SwitchingWhilePlayingAllocatesNothing)
{
    MidiClockSender sender;
    juce::AudioPlayHead::CurrentPositionInfo info;
    info.isPlaying = true;
    info.ppqPosition = 2.3;
    juce::MidiBuffer buffer;
    buffer.ensureSize (2048);
    sender.process (info, &buffer, 512, 48000.0);

    AllocationCounter::begin();
    int messages = 0;
    for (int b = 0; b < 40; ++b)
    {
        sender.enabled = (b / 5) % 2 == 0;
        buffer.clear();
        info.ppqPosition += 512.0 / 24000.0;
        sender.process (info, &buffer, 512, 48000.0);
        messages += buffer.getNumEvents();
    }
    EXPECT_EQ (AllocationCounter::end(), 0u);
    EXPECT_GT (messages, 0);
}

// Switched on while the transport stands, the synth does not know where the
// song is (what happened meanwhile went nowhere): playing starts with the
// song position, then continue at the next sixteenth.
TEST (MidiClockSender, SwitchedOnWhileStoppedTheNextPlayTellsThePosition)
{
    MidiClockSender sender;
    sender.enabled = false;
    FakeHost host;
    host.rate = 48000.0;
    host.playing = true;
    host.runTransport (sender, 4);
    host.playing = false;
    host.locate (4.3);
    host.runTransport (sender, 2);

    sender.enabled = true;
    EXPECT_EQ (host.runTransport (sender, 2), Events {});

    host.playing = true;
    EXPECT_EQ (host.runTransport (sender, 10), (Events { "4096:F2 12 00", "8896:FB" }));
}

// A pre-roll from quarter note -1: the song position is the song start and
// the continue waits for it; the pulses run on the grid through the pre-roll.
TEST (MidiClockSender, NegativePositionWaitsForTheSongStart)
{
    MidiClockSender sender;
    FakeHost host;
    host.rate = 48000.0;
    host.locate (-1.0);
    EXPECT_EQ (host.run (sender), (Events { "0:FC", "0:F2 00 00" }));

    // The pre-roll sends nothing: the synth starts with the song.
    host.playing = true;
    EXPECT_EQ (host.run (sender), Events {});

    Events all;
    for (int b = 0; b < 60; ++b)
        for (auto& e : host.run (sender))
            all.push_back (e);

    int continues = 0;
    for (size_t k = 0; k < all.size(); ++k)
    {
        if (all[k].find ("FB") == std::string::npos)
            continue;
        ++continues;
        EXPECT_EQ (all[k], "24512:FB");
        ASSERT_LT (k + 1, all.size());
        EXPECT_EQ (all[k + 1], "24512:F8");
    }
    EXPECT_EQ (continues, 1);
}

TEST (MidiClockSender, CallsThatDoNothing)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const struct { const char* name; bool withBuffer; int samples; double ppq; } cases[] =
    {
        { "no buffer",         false, 512, 0.0 },
        { "empty block",       true,    0, 0.0 },
        { "negative length",   true,   -5, 0.0 },
        { "position not a number", true, 512, nan },
        { "infinite position", true,  512, inf },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockSender sender;
        const MidiClockSender fresh;
        juce::AudioPlayHead::CurrentPositionInfo info;
        info.isPlaying = true;
        info.ppqPosition = c.ppq;
        juce::MidiBuffer buffer;

        sender.process (info, c.withBuffer ? &buffer : nullptr, c.samples, 48000.0);

        EXPECT_TRUE (buffer.isEmpty());
        EXPECT_EQ (sender.wasPlaying, fresh.wasPlaying);
        EXPECT_EQ (sender.lastPpq, fresh.lastPpq);
        EXPECT_EQ (sender.state, fresh.state);
        EXPECT_EQ (sender.nextSixteenth, fresh.nextSixteenth);
    }
}

// Without a positive tempo and sample rate there is no pulse interval: no
// pulses and no loop-end stop, but stop, song position and continue still
// follow the transport.
TEST (MidiClockSender, NoUsableTiming)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const struct { const char* name; double bpm; double rate; } cases[] =
    {
        { "zero tempo",      0.0,  48000.0 },
        { "negative tempo", -120.0, 48000.0 },
        { "tempo not a number", nan, 48000.0 },
        { "infinite tempo",  inf,  48000.0 },
        { "zero rate",       120.0, 0.0 },
        { "negative rate",   120.0, -44100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockSender sender;
        juce::AudioPlayHead::CurrentPositionInfo info;
        info.bpm = c.bpm;
        info.ppqPosition = 4.5;
        info.isLooping = true;
        info.ppqLoopStart = 0.0;
        info.ppqLoopEnd = 4.5;

        const auto block = [&]
        {
            juce::MidiBuffer buffer;
            sender.process (info, &buffer, 512, c.rate);
            Events out;
            for (const auto meta : buffer)
                out.push_back (describe (meta.samplePosition, meta.getMessage()));
            return out;
        };

        EXPECT_EQ (block(), (Events { "0:FC", "0:F2 12 00" }));
        info.isPlaying = true;
        EXPECT_EQ (block(), (Events { "0:FB" }));
        EXPECT_EQ (block(), Events {});
        info.ppqPosition = 4.75;
        EXPECT_EQ (block(), (Events { "0:FC", "0:F2 13 00", "0:FB" }));
    }
}

// A tempo so fast that a pulse is shorter than half a sample: one pulse per
// sample rather than a division by zero.
TEST (MidiClockSender, PulseIntervalNeverBelowOneSample)
{
    MidiClockSender sender;
    juce::AudioPlayHead::CurrentPositionInfo info;
    info.bpm = 1.0e7;
    info.isPlaying = true;
    juce::MidiBuffer buffer;

    sender.process (info, &buffer, 64, 48000.0);

    int pulses = 0;
    for (const auto meta : buffer)
        pulses += meta.getMessage().isMidiClock() ? 1 : 0;
    EXPECT_EQ (pulses, 64);
}

TEST (MidiClockSender, SongPositionPointer)
{
    const struct { double ppq; const char* bytes; } cases[] =
    {
        { 0.0,     "0:F2 00 00" },
        { 0.01,    "0:F2 01 00" }, // rounded up to the next sixteenth
        { 4.25,    "0:F2 11 00" }, // on a sixteenth: not rounded
        { 4.3,     "0:F2 12 00" },
        { 1000.0,  "0:F2 20 1F" }, // 4000 = 0x0FA0: low 7 bits first
        { 4095.75, "0:F2 7F 7F" }, // the largest pointer
        { 4096.0,  "0:F2 00 00" }, // 14 bits wrap
        { 4096.25, "0:F2 01 00" },
        { -0.5,    "0:F2 00 00" }, // before the song start: the start
        { -1.0e300, "0:F2 00 00" },
        { 1.0e300, "0:F2 00 00" },
        { std::numeric_limits<double>::quiet_NaN(), "0:F2 00 00" },
        { std::numeric_limits<double>::infinity(),  "0:F2 00 00" },
    };

    MidiClockSender sender;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ppq);
        juce::MidiBuffer buffer;
        sender.sendSongPosition (c.ppq, buffer);

        Events out;
        for (const auto meta : buffer)
            out.push_back (describe (meta.samplePosition, meta.getMessage()));
        EXPECT_EQ (out, Events { c.bytes });
    }
}

//==============================================================================
// Through the processor: hosts vary their block lengths (and may send empty
// blocks), and the clock must follow each block's own position. Steady
// playing then brings the song position and continue of the first block and
// pulses only.
namespace
{
    // A host playing at 48 kHz, a pulse every 1000 samples, from quarter note 1.
    constexpr double steadyRate = 48000.0;
    constexpr std::int64_t steadyStart = 24000;
}

TEST (MidiClockSender, ProcessorFollowsBlocksOfAnyLength)
{
    PlayingHead head (steadyRate, steadyStart);

    TestProcessor p;
    p.state().sendClock = true;
    p->setPlayHead (&head);
    p->setPlayConfigDetails (2, 2, 48000.0, 1024);
    p->prepareToPlay (48000.0, 1024);

    const int lengths[] = { 512, 64, 1000, 0, 3, 700, 1024, 17 };
    std::int64_t total = 0;
    for (int round = 0; round < 40; ++round)
    {
        for (const int n : lengths)
        {
            juce::AudioBuffer<float> audio (2, n);
            audio.clear();
            juce::MidiBuffer midi;
            p->processBlock (audio, midi);
            head.sample += n;
            total += n;
        }
    }

    int pulses = 0;
    std::vector<std::string> transport;
    for (auto& m : p.output->takeMessages())
    {
        if (m.isMidiClock())
            ++pulses;
        else
            transport.push_back (describe (0, m));
    }

    EXPECT_EQ (transport, (std::vector<std::string> { "0:F2 04 00", "0:FB" }));
    EXPECT_EQ (pulses, (int) ((total - 1) / 1000 + 1)); // one every 1000 samples from quarter note 1
}

// "Clock ON" while the host plays: the synth gets the song position and
// continue, then the pulses, from the very next block, not at the next stop
// or locate; "Clock OFF" stops it just as soon.
TEST (MidiClockSender, ProcessorFollowsTheClockSwitchWhilePlaying)
{
    PlayingHead head (steadyRate, steadyStart);
    TestProcessor p;
    p->setPlayHead (&head);
    p->setPlayConfigDetails (2, 2, 48000.0, 2048);
    p->prepareToPlay (48000.0, 2048);

    juce::AudioBuffer<float> audio (2, 2048);
    std::vector<std::string> transport;
    auto pulsesIn = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            juce::MidiBuffer midi;
            p->processBlock (audio, midi);
            head.sample += 2048;
        }

        int pulses = 0;
        transport.clear();
        for (auto& m : p.output->takeMessages())
        {
            if (m.isMidiClock())
                ++pulses;
            else
                transport.push_back (describe (0, m).substr (2));
        }
        return pulses;
    };

    EXPECT_EQ (pulsesIn (5), 0);
    EXPECT_EQ (transport, std::vector<std::string> {});

    // Samples 34240 .. 64959, quarter notes 1.43 .. 2.71: song position 6
    // (sixteenths), continue at 36000, pulses at 36000, 37000, ..., 64000.
    p.state().sendClock = true;
    EXPECT_EQ (pulsesIn (15), 29);
    EXPECT_EQ (transport, (std::vector<std::string> { "F2 06 00", "FB" }));

    p.state().sendClock = false;
    EXPECT_EQ (pulsesIn (5), 0);
    EXPECT_EQ (transport, (std::vector<std::string> { "FC" }));
}

// A synth that finds the host playing, because the plug-in was inserted
// during playback or its output was chosen or changed mid-song, is brought
// in at once: song position, continue on the next sixteenth, then pulses.
// The host plays from sample 34240 (quarter note 1.43): song position 6
// (sixteenths), continue at 36000, pulses at 36000, 37000, ..., 64000.
TEST (MidiClockSender, ProcessorBringsInASynthThatFindsTheHostPlaying)
{
    enum class Start { playingAtTheFirstBlock, outputOpenedWhilePlaying, outputChangedWhilePlaying };

    for (const auto start : { Start::playingAtTheFirstBlock, Start::outputOpenedWhilePlaying, Start::outputChangedWhilePlaying })
    {
        SCOPED_TRACE ((int) start);
        const bool openFirst = start != Start::outputOpenedWhilePlaying;
        PlayingHead head (steadyRate, start == Start::playingAtTheFirstBlock ? 34240 : 34240 - 5 * 2048);
        TestProcessor p (false, openFirst);
        p.state().sendClock = true;
        p->setPlayHead (&head);
        p->setPlayConfigDetails (2, 2, 48000.0, 2048);
        p->prepareToPlay (48000.0, 2048);

        juce::AudioBuffer<float> audio (2, 2048);
        const auto run = [&] (int blocks)
        {
            for (int i = 0; i < blocks; ++i)
            {
                juce::MidiBuffer midi;
                p->processBlock (audio, midi);
                head.sample += 2048;
            }
        };

        if (start != Start::playingAtTheFirstBlock)
        {
            run (5);
            auto out = std::make_unique<RecordingOutput>();
            auto* fresh = out.get();
            p.state().ports->setOutput (std::move (out));
            p.output = fresh;
        }

        run (15);

        std::vector<std::string> heard;
        int pulses = 0;
        for (auto& m : p.output->takeMessages())
        {
            if (m.isMidiClock())
                ++pulses;
            if (! m.isMidiClock() || heard.size() < 3)
                heard.push_back (describe (0, m).substr (2));
        }

        EXPECT_EQ (heard, (std::vector<std::string> { "F2 06 00", "FB", "F8" }));
        EXPECT_EQ (pulses, 29);
    }
}

// A host rendering off-line runs blocks faster than real time: the synth hears
// a stop, then nothing that follows the host's time (pulses, song position,
// the host's notes) until real-time playing resumes with the song position and
// continue, as for the clock switched on while playing. Parameter edits still
// go out, and the off-line blocks allocate nothing.
TEST (MidiClockSender, ProcessorSendsNothingOfTheHostsTimeWhileRenderingOffline)
{
    PlayingHead head (steadyRate, steadyStart);
    TestProcessor p;
    p.state().sendClock = true;
    p->setPlayHead (&head);
    p->setPlayConfigDetails (2, 2, 48000.0, 2048);
    p->prepareToPlay (48000.0, 2048);

    juce::AudioBuffer<float> audio (2, 2048);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    std::size_t allocations = 0;

    // Blocks with a note from the host and an automated parameter in each.
    struct Heard { int pulses = 0, notes = 0; std::vector<std::string> transport; std::vector<std::pair<int, int>> edits; };
    auto run = [&] (int blocks, int firstValue)
    {
        for (int i = 0; i < blocks; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 1000);

            AllocationCounter::begin();
            p->setParameter (0, (float) (firstValue + i) / 120.0f);
            p->processBlock (audio, midi);
            allocations += AllocationCounter::end();
            head.sample += 2048;
        }

        Heard heard;
        const auto messages = p.output->takeMessages();
        for (auto& m : messages)
        {
            if (m.isMidiClock())
                ++heard.pulses;
            else if (m.isNoteOnOrOff())
                ++heard.notes;
            else if (! m.isController())
                heard.transport.push_back (describe (0, m).substr (2));
        }
        heard.edits = NrpnReader().read (messages);
        return heard;
    };

    const auto playing = run (5, 0);
    EXPECT_GT (playing.pulses, 0);
    EXPECT_EQ (playing.notes, 10);

    // Samples 34240 .. 54719 rendered off-line: a stop, then the edits only.
    p->setNonRealtime (true);
    const auto offline = run (10, 20);
    EXPECT_EQ (offline.pulses, 0);
    EXPECT_EQ (offline.notes, 0);
    EXPECT_EQ (offline.transport, std::vector<std::string> { "FC" });
    EXPECT_EQ (offline.edits.size(), 10u);
    EXPECT_EQ (offline.edits.back(), std::make_pair (0, 29));
    EXPECT_EQ (allocations, 0u);

    // Back in real time for samples 54720 .. 75199 (from quarter note 2.28):
    // song position 10 (sixteenths), continue at 60000, pulses at 60000,
    // 61000, ..., 75000.
    p->setNonRealtime (false);
    const auto resumed = run (10, 60);
    EXPECT_EQ (resumed.transport, (std::vector<std::string> { "F2 0A 00", "FB" }));
    EXPECT_EQ (resumed.pulses, 16);
    EXPECT_EQ (resumed.notes, 20);
    EXPECT_EQ (resumed.edits.size(), 10u);
}
