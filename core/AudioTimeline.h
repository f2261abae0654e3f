#pragma once

#include <algorithm>
#include <cstdint>

#include "BlockPlacement.h"
#include "HostCallWindows.h"

// Places the host's audio blocks on the output's clock by their samples, not
// by when the host happens to call. Hosts call unevenly: the audio callback
// jitters, several blocks of one device period may be processed back to back,
// a multi-core host runs a plug-in early or late in its period, a host held
// up catches up, and some run faster than real time without saying so.
// Everything the audio thread sends for a block is stamped from this line, so
// it reaches the synth in the host's order and at the host's spacing.
//
// The line is a grid that moves on by each block's nominal length, plus an
// offset. Each call tells how late it came against the grid; HostCallWindows
// learns from them where the latest calls come, how much they jitter and how
// a device clock drifts, over the last two seconds or so (its header gives
// the time scales). The offset is steered into a band that starts an eighth
// of the jitter above the latest call plus marginMs and is a quarter of the
// jitter wide (more while few calls tell it); it bends the spacing of the
// samples by at most maxBend, in proportion to how far off the line is (over
// steerMs, or over the block where that is longer), so a small error is
// corrected gently and a large one (after a catch-up, a pre-filled buffer, a
// lowered MIDI delay) within seconds. Once the line has reached the band,
// its top comes down by at most twice the most drift followed as the windows
// move on, and a line still ahead of every call rises by at most 0.75%: a
// host that keeps its pattern, however long its periods or however it splits
// them, has its spacing bent by less than 1%.
//
// What holds whatever the host does:
// - nothing is placed before its call (plus the delay): a call later than
//   the line moves the line to it;
// - nothing is placed before what was queued earlier: the line only moves
//   forwards, a new line begins after what the old one placed and after
//   what the caller queued beside it (afterMs), and a lowered delay is
//   worked off by bending rather than applied at once;
// - the line runs at most maxExcessMs beyond what the host's pattern needs,
//   whatever moves it, a block placed or one that sends nothing: a host
//   running ahead of real time has the rest of its blocks pressed closer
//   together, so no stale queue builds up.
//
// Calls that say nothing of the host's pace are not learned from: the first
// call of a line, a call that comes a stall late (half a block beyond the
// line, or twice the jitter once the calls have told it), and the blocks a
// host then runs back to back to catch up. A window in which the calls fell
// behind the grid fast (the host ran ahead of real time) drops what was
// learned before.
//
// Audio thread only; it never allocates or locks.
class AudioTimeline
{
public:
    // The next block placed starts a new line, after whatever the old one
    // placed. announcedBlock: the longest block the host said it may send
    // (0: not known); the new line starts that far ahead.
    void restart (int announcedBlock = 0) noexcept
    {
        fresh = true;
        announced = std::max (0, announcedBlock);
    }

    // Places a block of numSamples at the given rate, called at nowMs on the
    // output's clock, delayMs (the MIDI delay) later, and no earlier than
    // afterMs (what was queued beside the line is due by then). A rate that
    // is not usable is taken as the line's own, or fallbackRate.
    BlockPlacement place (double nowMs, int numSamples, double sampleRate, double delayMs,
                          double afterMs = noTime) noexcept;

    // Moves the line on by a block that sends nothing, called at nowMs;
    // noTime where needsTimeToSkip said the time is not needed (reading the
    // clock costs more than the rest of the block).
    void skip (double nowMs, int numSamples, double sampleRate) noexcept;
    bool needsTimeToSkip (int numSamples) const noexcept;

    // Where the next block starts, the delay included: everything placed so
    // far is due before it. noTime before the first block.
    double getNextStartMs() const noexcept { return nextStartMs; }

    // How far ahead of its call the last block was placed (ms, before the delay).
    double getLastLeadMs() const noexcept { return lastLeadMs; }

    // How the last block's samples were spaced against their nominal length:
    // -0.01 is 1% closer together. Within +-maxBend while the host keeps
    // real time.
    double getLastBend() const noexcept { return lastBend; }

    static constexpr double maxBend = 0.05;
    // The latest call of the last windows finds its block at least this
    // much ahead, and at most this plus a quarter of the jitter the calls
    // showed (more where few calls tell it).
    static constexpr double marginMs = 1.0;
    static constexpr double jitterMargin = 0.25;
    static constexpr double maxExcessMs = 200.0;
    static constexpr double fallbackRate = 44100.0;
    static constexpr double noTime = -1.0e300;

    // After this long with nothing to send, and nothing placed still
    // waiting, the next block starts a new line: what was learned of the
    // host's pace may no longer hold (the device's clock drifted meanwhile,
    // or the host ran ahead of real time).
    static constexpr double idleRestartSeconds = 1.0;

    // The rates taken as the host's: any other (a slip of Hz for kHz, a
    // number next to nothing) is treated as no rate at all.
    static constexpr double lowestRate = 1000.0, highestRate = 1.0e7;
    static bool isUsableRate (double rate) noexcept { return rate >= lowestRate && rate <= highestRate; }

private:
    void useRate (double sampleRate) noexcept;
    void startLine (double nowMs, int numSamples, double delayMs, double queuedMs, bool sameHost) noexcept;
    double moveOn (int numSamples, double callX, bool placed) noexcept;
    double leadCapMs() const noexcept { return calls.spreadMs() + marginMs + maxExcessMs; }
    double stallMs() const noexcept;
    static double bandPart (int levelCalls) noexcept;

    bool fresh = true;
    bool hasLine = false;
    double rate = 0.0;
    double nominalMsPerSample = 0.0;
    int announced = 0;
    int longestBlock = 0;              // since the line started

    double gridMs = 0.0;               // the grid's time of the next block's first sample
    double offsetMs = 0.0;             // the line's lead over the grid (the delay not included)
    double carriedDelayMs = 0.0;       // the delay the line still carries
    double targetDelayMs = 0.0;        // the delay asked for
    double nextStartMs = noTime;
    double placedEndMs = noTime;       // where the last block placed ends
    double knownNowMs = noTime;        // the time of the latest call that told it

    // The last call: when, where the grid stood, and whether it counted.
    double lastCallMs = 0.0, lastCallGridMs = 0.0;
    bool lastCounted = false;

    HostCallWindows calls;             // what the calls showed
    double capMs = 0.0;                // the lead cap in force
    double pressedMs = 0.0;            // what it took off the line since the last call a period apart
    double bandTopMs = 0.0;            // the top of the band the line is steered into
    bool followsBand = false;

    std::int64_t idleSamples = 0;
    double lastLeadMs = 0.0;
    double lastBend = 0.0;
};
