#include "MidiCntrState.h"

// The MIDI input and output that link the plug-in to the synthesizer.

namespace
{
    constexpr int settingsClockItem = 44;
    constexpr int settingsPortToHostItem = 47;
}

//==============================================================================
void MidiCntrState::openPorts()
{
    ports = std::make_unique<MIDI_PORTS_Control> (*deviceProvider, lock);

    sendClock = settings[settingsClockItem] == "1";
    thruPortToHost = settings[settingsPortToHostItem] == "1";
    thruHostToPort = true;

    loadMidiDelaySettings();
}
