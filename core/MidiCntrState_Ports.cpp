#include "MidiCntrState.h"
#include "SettingsFiles.h"

// The MIDI input and output that link the plug-in to the synthesizer, and the
// port file that remembers them by name.

namespace
{
    constexpr int settingsClockItem = 44;
    constexpr int settingsPortToHostItem = 47;
    constexpr int shortestMatchingName = 3;

    int findDeviceIndex (MidiDeviceProvider& provider, bool isInput, const juce::String& name)
    {
        if (name.length() < shortestMatchingName)
            return 0;

        const auto available = provider.getAvailableDevices (isInput);
        for (int i = 0; i < available.size(); ++i)
            if (available.getReference (i).name == name)
                return i + 1;

        return 0;
    }
}

//==============================================================================
void MidiCntrState::openPorts()
{
    ports = std::make_unique<MIDI_PORTS_Control> (*deviceProvider, lock);
    ports->setOutputChangedCallback ([this] { resetNrpnMemory(); });

    loadOrSavePortSettings (0);

    openListedDevice (true, findInputIndex (portNames[0]));
    openListedDevice (false, findOutputIndex (portNames[1]));

    sendClock = settings[settingsClockItem] == "1";
    thruPortToHost = settings[settingsPortToHostItem] == "1";
    thruHostToPort = true;

    loadMidiDelaySettings();
}

bool MidiCntrState::openDevice (bool isInput, int index)
{
    return ports != nullptr && ports->openDevice (isInput, index, this);
}

int MidiCntrState::findInputIndex (const juce::String& name) const
{
    return findDeviceIndex (*deviceProvider, true, name);
}

int MidiCntrState::findOutputIndex (const juce::String& name) const
{
    return findDeviceIndex (*deviceProvider, false, name);
}

void MidiCntrState::selectInputPort (int choice)
{
    selectPort (true, choice);
}

void MidiCntrState::selectOutputPort (int choice)
{
    selectPort (false, choice);
}

void MidiCntrState::selectPort (bool isInput, int choice)
{
    ensurePortNames();

    // Port names 0 and 1 are the input's and the output's.
    const int nameIndex = isInput ? 0 : 1;
    const auto available = deviceProvider->getAvailableDevices (isInput);
    if (choice == 0)
        portNames.set (nameIndex, "NONE");
    else if (juce::isPositiveAndNotGreaterThan (choice, available.size()))
        portNames.set (nameIndex, available.getReference (choice - 1).name);

    if (ports == nullptr)
        return;

    ports->closeOpenDevice (isInput);
    openListedDevice (isInput, choice);
}

void MidiCntrState::openListedDevice (bool isInput, int position)
{
    if (position <= 0)
        return;

    ports->updateDeviceList (isInput);
    openDevice (isInput, position - 1);
}

//==============================================================================
void MidiCntrState::ensurePortNames()
{
    const juce::StringArray defaults { "NONE", "NONE", "NONE", "0" };
    while (portNames.size() < defaults.size())
        portNames.add (defaults[portNames.size()]);
}

bool MidiCntrState::loadOrSavePortSettings (int mode)
{
    ensurePortNames();

    const auto path = getPortSettingsFilePath();
    bool written = true;

    if (! path.existsAsFile())
        written = writePortSettings();

    if (! path.existsAsFile())
        return written;

    if (mode == 0)
        readPortSettings();
    else if (mode == 1)
        written = writePortSettings() && written;

    return written;
}

void MidiCntrState::readPortSettings()
{
    ensurePortNames();

    const auto bytes = readWholeFile (getPortSettingsFilePath());

    // Too short to hold even one name: the file is replaced by the names in use.
    if (bytes.getSize() <= 2)
    {
        writePortSettings();
        return;
    }

    portNames = parsePortSettingsBytes (bytes);

    // Only the two choices the MIDI page offers are taken.
    if (ports != nullptr && portNames[3] == "1")
        ports->sysexSizeChoice = 1;
}

bool MidiCntrState::writePortSettings()
{
    ensurePortNames();

    if (ports != nullptr)
        portNames.set (3, juce::String (ports->sysexSizeChoice));

    const auto bytes = makePortSettingsBytes (portNames);
    return writeFileAtomically (getPortSettingsFilePath(), bytes.getData(), bytes.getSize());
}
