#include "MidiCntrState.h"

// MIDI from the synthesizer.

//==============================================================================
void MidiCntrState::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&)
{
    // The synthesizer's protocol is handled by the input layer; nothing arrives
    // before a port is opened.
}

