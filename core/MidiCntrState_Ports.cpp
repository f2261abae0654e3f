#include "MidiCntrState.h"
#include "SettingsFiles.h"

// The MIDI input and output that link the plug-in to the synthesizer, and the
// port file that remembers them by name.

namespace
{
    constexpr int settingsClockItem = 44;
    constexpr int settingsPortToHostItem = 47;
    constexpr int shortestMatchingName = 3;
    constexpr size_t largestEmptyPortFile = 2;   // holds no name
    constexpr const char* noPortName = "NONE";

    bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

    // Windows lists a repeated or re-plugged device as "2- Name".
    juce::String withoutWindowsNumber (const juce::String& name)
    {
        int digits = 0;
        while (digits < name.length() && isDigit (name[digits]))
            ++digits;

        if (digits > 0 && name.substring (digits).startsWith ("- "))
            return name.substring (digits + 2);

        return name;
    }

    // JUCE's device list appends "-2", "-3" ... to the second and later
    // devices of one name (StringArray::appendNumbersToDuplicates with "-" and
    // no closing text): true when `numbered` is `plain` with such a number.
    bool isJuceNumbering (const juce::String& numbered, const juce::String& plain)
    {
        if (plain.length() < shortestMatchingName || ! numbered.startsWith (plain))
            return false;

        const auto rest = numbered.substring (plain.length());
        if (rest.length() < 2 || rest[0] != '-' || rest[1] == '0')
            return false;

        for (int i = 1; i < rest.length(); ++i)
            if (! isDigit (rest[i]))
                return false;

        return rest.substring (1).getLargeIntValue() >= 2;
    }

    int findDeviceIndex (MidiDeviceProvider& provider, bool isInput, const juce::String& name)
    {
        using Match = MidiCntrState::PortNameMatch;
        const auto available = provider.getAvailableDevices (isInput);

        for (auto wanted : { Match::exact, Match::windowsNumber, Match::juceNumber })
            for (int i = 0; i < available.size(); ++i)
                if (MidiCntrState::matchPortName (name, available.getReference (i).name) == wanted)
                    return i + 1;

        return 0;
    }
}

//==============================================================================
MidiCntrState::PortNameMatch MidiCntrState::matchPortName (const juce::String& saved, const juce::String& listed)
{
    if (saved.length() < shortestMatchingName)
        return PortNameMatch::none;

    if (saved == listed)
        return PortNameMatch::exact;

    // "NONE" saves that no port was chosen: only a device of exactly that
    // name takes it. A saved name whose own part is too short matches
    // nothing but itself.
    const auto s = withoutWindowsNumber (saved), l = withoutWindowsNumber (listed);
    if (saved == noPortName || s.length() < shortestMatchingName)
        return PortNameMatch::none;

    if (s == l)
        return PortNameMatch::windowsNumber;

    if (isJuceNumbering (s, l) || isJuceNumbering (l, s))
        return PortNameMatch::juceNumber;

    return PortNameMatch::none;
}

//==============================================================================
void MidiCntrState::openPorts()
{
    ports = std::make_unique<MIDI_PORTS_Control> (*deviceProvider, lock);
    // A new output starts with nothing queued, and its synth has seen no NRPN
    // and none of the host's pedals (the old one's sender lifts them there).
    ports->setOutputChangedCallback ([this]
    {
        resetNrpnMemory();
        forgetQueuedNrpns();
        hostPedalsToRestore = hostPedals.any();
    });

    loadOrSavePortSettings (0);

    openSavedPort (true);
    openSavedPort (false);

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

bool MidiCntrState::selectInputPort (int choice)
{
    return selectPort (true, choice);
}

bool MidiCntrState::selectOutputPort (int choice)
{
    return selectPort (false, choice);
}

bool MidiCntrState::selectPort (bool isInput, int choice)
{
    ensurePortNames();

    // Port names 0 and 1 are the input's and the output's.
    const int nameIndex = isInput ? 0 : 1;
    const auto available = deviceProvider->getAvailableDevices (isInput);
    if (choice == 0)
        portNames.set (nameIndex, "NONE");
    else if (juce::isPositiveAndNotGreaterThan (choice, available.size()))
        portNames.set (nameIndex, available.getReference (choice - 1).name);

    if (ports == nullptr || keepOpenDevice (isInput, choice))
        return false;

    ports->closeOpenDevice (isInput);
    openListedDevice (isInput, choice);
    return true;
}

bool MidiCntrState::keepOpenDevice (bool isInput, int position)
{
    // The device in use, chosen again, stays open while it works: closing the
    // output would stop the synth mid-song, cut its notes, lift its pedal and
    // bring it in again with a second song position and continue. A device
    // that went away and came back is another entry of the list (or has a
    // new identifier) and opens afresh.
    if (position <= 0 || ! ports->isOpenAt (isInput, position - 1))
        return false;

    (isInput ? ports->selectedInput : ports->selectedOutput) = position - 1;
    setPortStatus (isInput, PortTrouble::none, {});
    return true;
}

void MidiCntrState::openSavedPort (bool isInput)
{
    if (ports == nullptr)
        return;

    ensurePortNames();
    const auto name = portNames[isInput ? 0 : 1];
    const int position = isInput ? findInputIndex (name) : findOutputIndex (name);

    if (keepOpenDevice (isInput, position))
        return;

    ports->closeOpenDevice (isInput);

    // The name stays saved, so the device opens again once it is back.
    if (position == 0 && name != noPortName)
        setPortStatus (isInput, PortTrouble::missing, name);
    else
        openListedDevice (isInput, position);
}

void MidiCntrState::openListedDevice (bool isInput, int position)
{
    if (position <= 0)
    {
        setPortStatus (isInput, PortTrouble::none, {});
        return;
    }

    ports->updateDeviceList (isInput);

    const auto& list = isInput ? ports->inputDevices : ports->outputDevices;
    const auto name = juce::isPositiveAndNotGreaterThan (position, list.size()) ? list[position - 1]->info.name : juce::String();
    const bool opened = openDevice (isInput, position - 1);

    setPortStatus (isInput, opened || name.isEmpty() ? PortTrouble::none : PortTrouble::busy, name);
}

void MidiCntrState::setPortStatus (bool isInput, PortTrouble trouble, const juce::String& name)
{
    auto& status = portStatus[isInput ? 0 : 1];
    status.trouble = trouble;
    status.name = trouble == PortTrouble::none ? juce::String() : name;
}

juce::String MidiCntrState::describePortTrouble (bool isInput, const PortStatus& status)
{
    const juce::String port = juce::String (isInput ? "MIDI In" : "MIDI Out") + " port \"" + status.name + "\"";

    switch (status.trouble)
    {
        case PortTrouble::busy:    return port + " could not be opened: another program (often the host) may be using it.";
        case PortTrouble::missing: return port + " chosen earlier is not connected.";
        case PortTrouble::none:    break;
    }

    return {};
}

juce::StringArray MidiCntrState::describePortTrouble() const
{
    juce::StringArray lines;
    for (bool isInput : { true, false })
        if (getPortStatus (isInput).trouble != PortTrouble::none)
            lines.add (describePortTrouble (isInput, getPortStatus (isInput)));
    return lines;
}

juce::String MidiCntrState::summarisePortTrouble() const
{
    juce::StringArray parts;

    for (bool isInput : { true, false })
    {
        const auto& status = getPortStatus (isInput);
        const juce::String port = juce::String (isInput ? "In" : "Out") + " \"" + status.name + "\"";

        if (status.trouble == PortTrouble::busy)
            parts.add (port + " in use by another program (often the host)");
        else if (status.trouble == PortTrouble::missing)
            parts.add (port + " not found");
    }

    return parts.joinIntoString ("; ");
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
    if (bytes.getSize() <= largestEmptyPortFile)
    {
        writePortSettings();
        return;
    }

    portNames = parsePortSettingsBytes (bytes);
    portNamesLastSeen = portNames;

    // Only the two choices the MIDI page offers are taken.
    if (ports != nullptr && portNames[3] == "1")
        ports->sysexSizeChoice = 1;
}

bool MidiCntrState::writePortSettings()
{
    ensurePortNames();

    if (ports != nullptr)
        portNames.set (3, juce::String (ports->sysexSizeChoice));

    // Field by field into the file as it stands: a port chosen in another
    // instance stays unless this one chose that port afresh.
    const juce::ScopedLock filesLock (settingsFilesLock());
    const auto path = getPortSettingsFilePath();
    const auto onDiskBytes = readWholeFile (path);
    const auto onDisk = onDiskBytes.getSize() > largestEmptyPortFile ? parsePortSettingsBytes (onDiskBytes)
                                                                       : juce::StringArray();

    const auto bytes = makePortSettingsBytes (mergeChangedItems (onDisk, portNamesLastSeen, portNames));
    if (bytes != onDiskBytes && ! writeFileAtomically (path, bytes.getData(), bytes.getSize()))
        return false;

    portNamesLastSeen = portNames;
    return true;
}
