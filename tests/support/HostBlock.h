#pragma once

#include "core/MidiCntrState.h"

// A block placed on the output's clock from now, after the MIDI delay: where
// the processor places a block that its host calls right on time.
inline BlockPlacement placedNow (MidiCntrState& state, double sampleRate)
{
    return BlockPlacement { state.ports->nowMs(), 1000.0 / sampleRate }.delayedBy (state.getMidiDelay());
}

// The host's MIDI of one block, exchanged as the processor does.
inline void exchangeNow (MidiCntrState& state, juce::MidiBuffer& host, int numSamples, double sampleRate)
{
    const auto placement = placedNow (state, sampleRate);
    state.exchangeHostMidi (host, numSamples, &placement);
}
