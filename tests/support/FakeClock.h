#pragma once

#include "core/MidiCntrState.h"

#include <atomic>

// A millisecond counter the tests move by hand, given to the engine for as
// long as the object lives (the stamps of the host's notes, the age of the
// values reported to the host).
inline std::atomic<double> fakeNowMs { 100000.0 };
inline double fakeCounter() noexcept { return fakeNowMs.load(); }

struct FakeClock
{
    FakeClock (MidiCntrState& s, double startMs) : state (s)
    {
        fakeNowMs = startMs;
        state.millisecondCounter = &fakeCounter;
    }
    ~FakeClock() { state.millisecondCounter = &juce::Time::getMillisecondCounterHiRes; }
    void at (double ms) { fakeNowMs = ms; }
    void advance (double ms) { fakeNowMs = fakeNowMs.load() + ms; }
    MidiCntrState& state;
};
