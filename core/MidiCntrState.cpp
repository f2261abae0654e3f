#include "MidiCntrState.h"
#include "DSI_Program.h"
#include "SettingsFiles.h"

namespace
{
    // Queues are filled on the audio and MIDI threads: their storage is reserved
    // up front so that posting does not allocate, and bounded so that a queue
    // nobody drains cannot grow without end.
    constexpr int eventQueueReserve = 4096;
    constexpr int eventQueueLimit = 1 << 16;
    constexpr int hostQueueReserve = 1024;
    constexpr int hostQueueLimit = 1 << 16;
    constexpr int portToHostReserveBytes = 8192;

    constexpr int settingsItemsPersisted = 50;
    constexpr int settingsItemsAppended = 32;
    constexpr int settingsChannelItem = 42;
    constexpr int settingsClockItem = 44;
    constexpr int settingsPortToHostItem = 47;

    const char* const dataFileHead = "*Mopho  Data >";
    const char* const dataFileTrail = "< Mopho  Data";
    constexpr int dataFileHeadSize = 14;
    constexpr int dataFileMinimumSize = 1001;
}

//==============================================================================
MidiCntrState::MidiCntrState (std::unique_ptr<MidiDeviceProvider> provider)
    : deviceProvider (provider != nullptr ? std::move (provider) : createSystemMidiDeviceProvider())
{
    eventQueue.ensureStorageAllocated (eventQueueReserve);
    hostQueue.ensureStorageAllocated (hostQueueReserve);
    portToHost.ensureSize (portToHostReserveBytes);
    initialise();
}

MidiCntrState::~MidiCntrState()
{
    // The input goes first: a message arriving during shutdown must never
    // reach a bank that is being freed.
    if (ports != nullptr)
        ports->setInput (nullptr);

    loadOrSaveSettings (1);
    saveDataFile();

    ports.reset();

    {
        const juce::ScopedLock sl (lock);
        synthBanks = {};
        listeners.clear();
        stateListeners.clear();
    }

    bankA.reset();
    bankB.reset();
    bankC.reset();
}

void MidiCntrState::initialise()
{
    globals.fill (0);

    loadOrSaveSettings (0);
    for (int i = 0; i < settingsItemsAppended; ++i)
        settings.add ("0");

    const int channel = settings[settingsChannelItem].getIntValue();
    if (channel >= 1 && channel <= 16)
    {
        midiChannel = channel;
    }
    else
    {
        midiChannel = 1;
        settings.set (settingsChannelItem, "1");
    }

    buildParameterTables();

    bankA = std::make_unique<Bank_Program> ("Program Bank A");
    bankB = std::make_unique<Bank_Program> ("Program Bank B");
    bankC = std::make_unique<Bank_Program> ("Program Bank C");
    std::array<Bank_Program*, 3> banks { bankA.get(), bankB.get(), bankC.get() };

    // A data file too short to hold all three banks is not read at all: the
    // banks would otherwise be filled from bytes past its end.
    const auto image = readDataFile();
    const bool useImage = (int) image.getSize() >= dataFileMinimumSize
                       && (int) image.getSize() >= dataFileHeadSize + 3 * bankBytes;

    for (int section = 0; section < 3; ++section)
    {
        if (! (useImage && banks[(size_t) section]->loadFromDataImage (section, image)))
            banks[(size_t) section]->loadFactoryBank (section);
    }

    synthBanks = banks;

    openPorts();
}

void MidiCntrState::buildParameterTables()
{
    ::buildParameterTables (tables);
}

Bank_Program* MidiCntrState::getSynthBank (int bank) const noexcept
{
    return juce::isPositiveAndBelow (bank, 3) ? synthBanks[(size_t) bank] : nullptr;
}

//==============================================================================
void MidiCntrState::postEvent (std::uint16_t type, int channel, int index, std::uint32_t value)
{
    const juce::ScopedLock sl (lock);

    // Only an open editor drains the queue; with nobody listening nothing
    // relies on these events.
    if (listeners.isEmpty())
        return;

    if (eventQueue.size() < eventQueueLimit)
        eventQueue.add (ModelEvents::make (type, channel, index, value));

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->midiStateChanged (this);
}

void MidiCntrState::postCommand (std::uint32_t code)
{
    const juce::ScopedLock sl (lock);

    if (listeners.isEmpty() && stateListeners.isEmpty())
        return;

    if (eventQueue.size() < eventQueueLimit)
        eventQueue.add (ModelEvents::make (commandPosted, 0, 0, code));

    for (int i = stateListeners.size(); --i >= 0;)
        stateListeners.getUnchecked (i)->commandPosted();
}

void MidiCntrState::queueHostParameter (int index, int value)
{
    {
        const juce::ScopedLock sl (lock);
        if (hostQueue.size() < hostQueueLimit)
            hostQueue.add ((HostParameterUpdate) (index * 65536 + (value & 0xffff)));
    }

    sendChangeMessage();
}

void MidiCntrState::addListener (MidiCntrStateListener* l)       { const juce::ScopedLock sl (lock); listeners.addIfNotAlreadyThere (l); }
void MidiCntrState::removeListener (MidiCntrStateListener* l)    { const juce::ScopedLock sl (lock); listeners.removeFirstMatchingValue (l); }
void MidiCntrState::addStateListener (stateListener* l)          { const juce::ScopedLock sl (lock); stateListeners.addIfNotAlreadyThere (l); }
void MidiCntrState::removeStateListener (stateListener* l)       { const juce::ScopedLock sl (lock); stateListeners.removeFirstMatchingValue (l); }

juce::Array<ModelEvent> MidiCntrState::drainEvents()
{
    const juce::ScopedLock sl (lock);
    auto copy = eventQueue;
    eventQueue.clearQuick();
    return copy;
}

juce::Array<HostParameterUpdate> MidiCntrState::drainHostQueue()
{
    const juce::ScopedLock sl (lock);
    auto copy = hostQueue;
    hostQueue.clearQuick();
    return copy;
}

//==============================================================================
Bank_Program& MidiCntrState::editProgramBank() const
{
    jassert (programBank != nullptr);
    return *programBank;
}

void MidiCntrState::selectProgram (int bank, int slot, bool sendMidi, bool notifyHost)
{
    currentBank = bank;
    currentSlot = slot;

    // Bank numbers arrive from outside (host, bank select, dumps); only 0..2
    // have mirrors, and any other number loads nothing.
    if (auto* mirror = getSynthBank (bank); mirror != nullptr && programBank != nullptr
                                             && juce::isPositiveAndBelow (slot, programsPerBank))
    {
        ProgramRecord record;
        mirror->copyProgramTo (slot, record);
        programBank->setEditBufferRecord (record);
    }

    postEvent (editBufferChanged, 0, 0, 0);

    if (notifyHost)
    {
        if (isVst2)
        {
            const juce::ScopedLock sl (lock);
            const auto now = juce::Time::getMillisecondCounterHiRes();
            const int channel = midiChannel;
            portToHost.addEvent (juce::MidiMessage::controllerEvent (channel, 32, juce::jlimit (0, 127, bank)), (int) now);
            portToHost.addEvent (juce::MidiMessage::programChange (channel, juce::jlimit (0, 127, slot)), (int) now);
        }
        else
        {
            queueHostParameter (HostParameterIndex::bank, juce::jlimit (0, 2, bank));
            queueHostParameter (HostParameterIndex::program, juce::jlimit (0, 127, slot));
        }
    }

    if (sendMidi && ports != nullptr)
    {
        ports->sendController (midiChannel, 32, bank);
        ports->sendProgramChange (midiChannel, slot);
    }
}

void MidiCntrState::storeProgram (bool toBank, int bank, int slot, const juce::Array<juce::uint8>& program)
{
    if (toBank)
    {
        if (auto* mirror = getSynthBank (bank))
        {
            mirror->setProgram (slot, program);
            postEvent (bankChanged, 0, 0, 0);
        }
    }
    else if (programBank != nullptr)
    {
        programBank->setEditBuffer (program);
    }

    postEvent (editBufferChanged, 0, 0, 0);
}

void MidiCntrState::recallCurrentProgram()
{
    if (currentProgram < 0)
        currentProgram = 0;

    if (programBank != nullptr)
    {
        ProgramRecord record;
        programBank->copyProgramTo (currentProgram, record);
        programBank->setEditBufferRecord (record);
    }

    postEvent (editBufferChanged, 0, 0, 0);
}

//==============================================================================
void MidiCntrState::handleHostParameter (int index, int value)
{
    if (isVst2 || ports == nullptr)
        return;

    const int channel = midiChannel;

    if (index == HostParameterIndex::program)
    {
        currentSlot = value;
        selectProgram (currentBank, value, true, false);
    }
    else if (index == HostParameterIndex::bank)
    {
        currentBank = juce::jlimit (0, 2, value);
    }
    else if (index >= HostParameterIndex::firstController && index < HostParameterIndex::firstPolyPressure)
    {
        ports->sendController (channel, index - HostParameterIndex::firstController, value);

        if (index == HostParameterIndex::modWheel)
            postEvent (controller, channel, 1, (std::uint32_t) value);
    }
    else if (index >= HostParameterIndex::firstPolyPressure && index < HostParameterIndex::pitchBend)
    {
        ports->sendPolyPressure (channel, index - HostParameterIndex::firstPolyPressure, value);
    }
    else if (index == HostParameterIndex::pitchBend)
    {
        ports->sendPitchBend (channel, value);
        postEvent (pitchBend, channel, 0, (std::uint32_t) (value / 128));
    }
    else if (index == HostParameterIndex::channelPressure)
    {
        ports->sendChannelPressure (channel, value);
    }
}

//==============================================================================
int MidiCntrState::getMidiDelay() const noexcept
{
    const int r = rateIndex;
    if (latencyMode < 100 && juce::isPositiveAndBelow (r, delayTableSize))
        return delayTable[(size_t) r];
    return 0;
}

void MidiCntrState::sendParameterNrpn (int nrpn, int value, int delayMs, double rate)
{
    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    // The memory of what was sent last lets a repeated edit of one parameter
    // go out as one or two controllers; the lock keeps editor and automation
    // sends from interleaving their halves.
    const juce::ScopedLock sl (lock);

    const int h = value / 128, l = value % 128;
    const int channel = midiChannel;
    juce::MidiBuffer buffer;

    if (nrpn == lastNrpn)
    {
        if (h == lastNrpnMsb)
        {
            if (l == lastNrpnLsb)
                return;
        }
        else
        {
            buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, h), 0);
            lastNrpnMsb = h;
        }
    }
    else
    {
        buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 99, (nrpn / 128) & 0x7f), 0);
        buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 98, nrpn % 128), 0);
        buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, h & 0x7f), 0);
        lastNrpn = nrpn;
        lastNrpnMsb = h;
    }

    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 38, l), 0);
    lastNrpnLsb = l;

    if (delayMs < 1)
        ports->sendNow (buffer);
    else
        ports->sendDelayed (buffer, delayMs, rate);
}

void MidiCntrState::sendNrpn (int nrpn, int value)
{
    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    const int channel = midiChannel;
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 99, (nrpn / 128) & 0x7f), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 98, nrpn % 128), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, (value / 128) & 0x7f), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 38, value % 128), 0);
    ports->sendNow (buffer);
}

void MidiCntrState::sendNoteOn (int channel, int note, int velocity)
{
    if (ports != nullptr && juce::isPositiveAndBelow (note, 128))
        ports->sendNoteOn (channel, note, (velocity & 0x80) != 0 ? 127 : velocity);
}

void MidiCntrState::sendNoteOff (int channel, int note)
{
    if (ports != nullptr && juce::isPositiveAndBelow (note, 128))
        ports->sendNoteOff (channel, note);
}

//==============================================================================
bool MidiCntrState::passesHostThru (const juce::MidiMessage& m) const
{
    if (m.isNoteOnOrOff())
        return true;

    if (m.isController())
    {
        const int cc = m.getControllerNumber();
        return ! (cc == 6 || cc == 38 || cc == 98 || cc == 99 || cc == 32);
    }

    return ! m.isProgramChange();
}

void MidiCntrState::interpretHostMidi (const juce::MidiMessage& m)
{
    const int channel = m.getChannel();

    if (m.isController())
    {
        const int cc = m.getControllerNumber();
        const int value = m.getControllerValue();

        if (cc == 32)
        {
            if (value != currentBank)
            {
                currentBank = value;
                selectProgram (value, currentSlot, true, false);
            }
        }
        else if (cc != 0)
        {
            postEvent (controller, channel, cc, (std::uint32_t) value);
        }
    }
    else if (m.isProgramChange())
    {
        const int program = m.getProgramChangeNumber();
        if (program != currentSlot)
        {
            currentSlot = program;
            selectProgram (currentBank, program, true, false);
        }
    }
    else if (m.isNoteOn())
    {
        postEvent (noteOn, channel, m.getNoteNumber(), m.getVelocity());
    }
    else if (m.isNoteOff())
    {
        postEvent (noteOff, channel, m.getNoteNumber(), 0);
    }
    else if (m.isPitchWheel())
    {
        postEvent (pitchBend, channel, 0, (std::uint32_t) (m.getPitchWheelValue() >> 7));
    }
}

void MidiCntrState::exchangeHostMidi (juce::MidiBuffer& hostMidi, int numSamples, int sampleRateInt)
{
    const juce::ScopedLock sl (lock);

    const int delay = getMidiDelay();
    const bool thru = thruHostToPort && ports != nullptr;

    for (const auto metadata : hostMidi)
    {
        const auto message = metadata.getMessage();

        if (thru && passesHostThru (message))
            ports->sendTimed (message, metadata.samplePosition, delay, (double) sampleRateInt);

        interpretHostMidi (message);
    }

    hostMidi.clear();

    if (! portToHost.isEmpty() && numSamples > 0)
    {
        const double t0 = portToHost.getFirstEventTime();
        const double t1 = portToHost.getLastEventTime();

        for (const auto metadata : portToHost)
        {
            const double t = metadata.samplePosition;
            const int position = juce::roundToInt (numSamples * (t - t0) / (t1 - t0 + 1.0));
            hostMidi.addEvent (metadata.data, metadata.numBytes, juce::jlimit (0, numSamples - 1, position));
        }
    }

    portToHost.clear();
}

void MidiCntrState::clearPortToHost()
{
    const juce::ScopedLock sl (lock);
    portToHost.clear();
}

//==============================================================================
void MidiCntrState::loadMidiDelaySettings()
{
    if (settings[10] != "333")
    {
        const char* defaults[] = { "333", "0", "0", "0", "0", "0", "0", "402", "0" };
        for (int i = 0; i < 9; ++i)
            settings.set (10 + i, defaults[i]);
    }

    const int items[] = { 11, 12, 13, 14, 15, 16, 18 };
    for (size_t i = 0; i < delayTable.size(); ++i)
        delayTable[i] = settings[items[i]].getIntValue();
    delayTableSize = (int) delayTable.size();

    latencyMode = 0;
}

void MidiCntrState::setMidiDelayTable (int mode, const juce::Array<int>& delays)
{
    latencyMode = mode;
    delayTableSize = juce::jmin ((int) delayTable.size(), delays.size());
    for (int i = 0; i < delayTableSize; ++i)
        delayTable[(size_t) i] = delays[i];

    settings.set (10, "333");
    for (int i = 0; i < 6; ++i)
        settings.set (11 + i, juce::String (delays[i]));
    settings.set (17, juce::String (mode));
    settings.set (18, delays.size() >= 7 ? juce::String (delays[6]) : juce::String ("0"));
}

//==============================================================================
void MidiCntrState::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&)
{
    // The synthesizer's protocol is handled by the input layer; nothing arrives
    // before a port is opened.
}

//==============================================================================
void MidiCntrState::setDefaultSettings()
{
    settings.clear();
    settings.addArray ({ "3.0.0", "-1", "-1", "-1", "100", "0", "", "", "1" });
    while (settings.size() < settingsItemsPersisted)
        settings.add ("0");
}

void MidiCntrState::loadOrSaveSettings (int mode)
{
    const auto path = getSettingsFilePath();

    if (! path.existsAsFile())
    {
        setDefaultSettings();
        writeSettingsText (path, joinSettingsText (settings));
    }

    if (! path.existsAsFile())
        return;

    if (mode == 0)
    {
        const auto text = readSettingsText (path);
        const auto items = text.isNotEmpty() ? parseSettingsText (text) : juce::StringArray();

        if (items.size() > 2)
        {
            settings.clear();
            for (int i = 0; i < juce::jmin (settingsItemsPersisted, items.size()); ++i)
                settings.add (items[i]);
        }
        else
        {
            setDefaultSettings();
            settingsDefaulted = true;
        }

        while (settings.size() < settingsItemsPersisted)
            settings.add ("0");
    }
    else if (mode == 1)
    {
        writeSettingsText (path, joinSettingsText (settings));
    }
}

juce::MemoryBlock MidiCntrState::readDataFile() const
{
    return readWholeFile (getDataFilePath());
}

juce::MemoryBlock MidiCntrState::makeDataImage() const
{
    juce::MemoryBlock image;
    image.append (dataFileHead, (size_t) dataFileHeadSize);

    for (auto* bank : { bankA.get(), bankB.get(), bankC.get() })
        if (bank != nullptr)
            image.append (bank->getRawBank(), (size_t) bank->getNumBytes());

    image.append (dataFileTrail, 13);
    return image;
}

bool MidiCntrState::saveDataFile() const
{
    const auto image = makeDataImage();
    return writeFileAtomically (getDataFilePath(), image.getData(), image.getSize());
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
