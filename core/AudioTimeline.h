#pragma once

#include <cstdint>

// Where one audio block's samples fall on the output's clock: sample i of the
// block is due at startMs + i * msPerSample.
struct BlockPlacement
{
    double startMs = 0.0;
    double msPerSample = 0.0;

    // The time of a position in the block. Hosts sometimes hand events a
    // position outside their block; such an event counts as the block's last
    // sample, so it can neither overtake the block nor hold back the next one.
    double at (int position, int numSamples) const noexcept;

    BlockPlacement delayedBy (double ms) const noexcept { return { startMs + ms, msPerSample }; }
};

// Places the host's audio blocks on the output's clock by their samples, not
// by when the host happens to call. Hosts call unevenly: the audio callback
// jitters, several blocks of one device period may be processed back to back,
// and a multi-core host may run a plug-in early or late in its period. What
// the audio thread sends (clock, song position, the host's notes) is stamped
// from this time line, so it reaches the synth in the host's order and at the
// host's spacing, whatever the call pattern.
//
// The line starts one announced block ahead of the call that opens it, which
// absorbs calls that come up to one block late. It then settles, by slewing
// its rate, where the latest call of the last half second or so found half a
// block of lead; the same slewing follows the drift between the audio
// device's crystal and the system clock, so the line never jumps while the
// host keeps up. A block is never placed before its call (nothing leaves
// early): a call later than the line moves the line to it. A call later than
// a whole block (the host stalled) or more than a second ahead of the line (a
// host running faster than real time) starts the line afresh, as do a new
// sample rate and restart().
//
// Audio thread only; it never allocates or locks.
class AudioTimeline
{
public:
    // The next block starts a fresh line; blockSize is the longest block the
    // host announced (0: not known, the blocks themselves tell).
    void restart (int blockSize = 0) noexcept;

    // Places a block of numSamples at the given rate, called at nowMs on the
    // output's clock.
    BlockPlacement place (double nowMs, int numSamples, double sampleRate) noexcept;

    // Moves the line on by a block that sends nothing, without reading the
    // clock: the next block placed judges the host's pace.
    void skip (int numSamples, double sampleRate) noexcept;

    // How far ahead of the last call its block was placed (ms).
    double getLastLeadMs() const noexcept { return lastLeadMs; }

    // The rate correction in force (parts of the nominal rate; positive
    // stretches the line).
    double getSlew() const noexcept { return slew; }

    // Slewing never bends the line more than this: two messages as far apart
    // as the longest block hosts use (8192 samples at 44.1 kHz, 186 ms) keep
    // their spacing within 0.1 ms. It follows a drift of the device's clock
    // five times larger than a typical crystal's.
    static constexpr double maxSlew = 0.0005;

    // Further ahead than this beyond the lead, the host is not paced by an
    // audio device, and stamps would drift ever later.
    static constexpr double maxAheadMs = 1000.0;

private:
    void startLine (double nowMs) noexcept;
    void measureBlocks (int longest) noexcept;
    void moveOn (int numSamples) noexcept;

    bool fresh = true;
    bool hasLine = false;
    int announcedBlock = 0;
    int longestBlock = 0;          // since the line started
    double headroomMs = 0.0;       // the longer of those two blocks
    std::int64_t windowLength = 0; // samples
    double rate = 0.0;
    double nominalMsPerSample = 0.0;
    double slew = 0.0;
    double nextStartMs = 0.0;      // the line's time of the next block's first sample

    // The slewing: the least lead seen over a window of samples.
    std::int64_t windowSamples = 0;
    double windowMinLeadMs = 0.0;
    bool windowHasLead = false;

    double lastLeadMs = 0.0;
};
