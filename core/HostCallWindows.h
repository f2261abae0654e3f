#pragma once

#include <array>
#include <cstdint>

// What a time line learns of its host's calls: where they come against the
// line's grid, how much they jitter, how far blocks called back to back
// spread, and how fast a device clock drifts against the system's. A call is
// given as x, how late it came against the grid (ms), and whether it came a
// period after the one before (paced) or back to back with it.
//
// Its time scales, which say how fast the line follows the host:
// - A window gathers the calls of at least windowSeconds of the host's audio,
//   four blocks and four paced calls; without those, four times as long (a
//   host running ahead, or one splitting a long period into blocks, calls
//   back to back). What the windows show is worked out as each ends.
// - The newest windows of about memoryMs count (at least four, at most
//   eight), and older ones until they hold jitterCalls paced calls (with
//   long periods, up to eight windows of four): a call leaves what is
//   learned that long after it came.
// - Where the calls stand is the mean of at least levelCalls paced calls, or
//   a line fitted through the windows' means; its slope is taken as drift
//   (at most maxDrift) only from five windows on, and only where their
//   scatter could not make it by chance.
// - The jitter and the spread learned stay through windows dropped (after a
//   stall, or a host running ahead): they are the host's, wherever its calls
//   come. Windows in which the calls fell behind the grid by more than a
//   quarter of a window, beyond the jitter, drop all windows held.
//
// Audio thread only; it never allocates or locks.
class HostCallWindows
{
public:
    static constexpr double windowSeconds = 0.25;
    static constexpr double memoryMs = 2000.0;
    static constexpr int levelCalls = 16;
    static constexpr int jitterCalls = 32;
    static constexpr double maxDrift = 0.002;   // four times a poor crystal's

    // What the windows held and the one under way show.
    struct Learned
    {
        bool any = false;
        double latestX = 0.0;     // where the latest calls come now
        double jitterMs = 0.0;    // how much later than the earliest paced call (of a window, or
                                  // of all the windows against their fitted mean)
        int levelCalls = 0;       // the calls that tell where the calls come now
        double drift = 0.0;       // how fast they move against the grid (ms a ms)
    };

    // Starts afresh at msPerSample; until a window ends, the blocks are
    // taken to spread by assumedSpreadMs. The jitter learned stays if
    // keepJitter (the same host, after a pause).
    void reset (double msPerSample, double assumedSpreadMs, bool keepJitter) noexcept;

    // A window holds at least this much of the host's audio (samples).
    void setWindowLength (std::int64_t samples) noexcept { windowLength = samples; }

    // Drops the windows and the one under way (after a stall).
    void forgetCalls() noexcept;

    void noteCall (double x, bool paced) noexcept;

    // The grid moved on by numSamples, to gridMs. Returns true when the
    // windows were dropped (the host ran ahead of real time).
    bool advance (int numSamples, double gridMs) noexcept;

    Learned learned (double gridMs) const noexcept;

    // How far apart the calls of a window came (blocks back to back
    // included), and how much the paced ones jittered.
    double spreadMs() const noexcept { return learnedSpreadMs; }
    double jitterMs() const noexcept { return learnedJitterMs; }
    // Whether the windows held tell the jitter: levelCalls calls a period apart.
    bool knowsJitter() const noexcept { return held.levelCalls >= levelCalls; }

private:
    struct Window
    {
        bool counted = false;     // a call counted in it
        double maxX = 0.0;        // the latest call
        double minX = 0.0;        // the earliest, blocks back to back included
        double minPacedX = 0.0;   // of the calls a period apart (not back to back):
        double maxPacedX = 0.0;   // the earliest, the latest, and all of them summed
        double sumPacedX = 0.0;
        int pacedCalls = 0;
        double endGridMs = 0.0;   // the grid's time where the window ended
        double lengthMs = 0.0;    // and how much of it the window held
        bool fellBehind = false;  // its calls came earlier than the window's before

        double meanPacedX() const noexcept { return sumPacedX / pacedCalls; }
    };

    void forgetWindows() noexcept;
    void relearn (double gridMs) noexcept;

    double msPerSample = 0.0;
    std::int64_t windowLength = 0;     // samples
    std::int64_t windowSamples = 0;

    std::array<Window, 8> windows {};
    int windowsHeld = 0, nextWindow = 0;   // held: windows[0 .. windowsHeld - 1]
    Window current, previous;

    // What the held windows show, worked out as each window ends.
    struct Held
    {
        bool hasLevel = false;
        double levelMs = 0.0, atGridMs = 0.0, drift = 0.0;   // the calls' mean, where the grid stood
        double aboveMeanMs = 0.0, jitterMs = 0.0, spreadMs = 0.0;
        int levelCalls = 0;
    } held;
    double learnedSpreadMs = 0.0, learnedJitterMs = 0.0;   // kept when the windows are dropped
};
