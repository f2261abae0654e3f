/*
 * Builds the plug-in's MIDI engine: the constructor reserves every queue to its bound, then
 * initialise() reads the settings and data files, fills the three mirrored banks (from the data
 * file or the factory sets) and opens the ports. postEvent, postCommand and queueHostParameter
 * append to bounded queues under the recursive lock, which the editor and host side empty with
 * drainEvents and drainHostQueue. selectProgram copies a mirrored program into the edit buffer,
 * posts editBufferChanged, tells the host and sends bank select and program change.
 * handleHostParameter turns the host's parameter updates into MIDI for the synthesizer, and some
 * of them into events.
 */
#include "MidiCntrState.h"
#include "DSI_Program.h"
#include "SettingsFiles.h"

namespace
{
    // Queues are filled on the audio and MIDI threads: bounded so that a queue
    // nobody drains cannot grow without end, and reserved up front to their
    // bounds so that posting never allocates, however long a drain is late.
    constexpr int eventQueueLimit = 1 << 16;
    // Reserve equals limit: the add guards stop at the limit, so a queue never grows past the
    // storage reserved here.
    constexpr int eventQueueReserve = eventQueueLimit;
    constexpr int hostQueueLimit = 1 << 16;
    constexpr int hostQueueReserve = hostQueueLimit;
    constexpr int portToHostReserveBytes = 8192;
    constexpr int nrpnBufferReserveBytes = 64;   // one NRPN: four controllers

    constexpr int settingsItemsAppended = 32;
    constexpr int settingsChannelItem = 42;

    constexpr int dataFileHeadSize = 14;
    constexpr int dataFileMinimumSize = 1001;
}

//==============================================================================
MidiCntrState::MidiCntrState (std::unique_ptr<MidiDeviceProvider> provider)
    : deviceProvider (provider != nullptr ? std::move (provider) : createSystemMidiDeviceProvider())
{
    // Reserved before initialise(), since opening the ports there may already let other threads
    // post.
    eventQueue.ensureStorageAllocated (eventQueueReserve);
    hostQueue.ensureStorageAllocated (hostQueueReserve);
    portToHost.ensureSize (portToHostReserveBytes);
    nrpnBuffer.ensureSize (nrpnBufferReserveBytes);
    initialise();
}

MidiCntrState::~MidiCntrState()
{
    // The input goes first: a message arriving during shutdown must never
    // reach a bank that is being freed.
    if (ports != nullptr)
        ports->setInput (nullptr);

    // The input is detached first and the ports are destroyed next, so neither input nor output
    // still runs when the mirrors below are emptied and the banks freed.
    detachFromFiles();

    ports.reset();

    {
        const juce::ScopedLock sl (lock);
        // Emptied under the lock before the banks they point to are freed.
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

    attachToFiles();
    loadOrSaveSettings (0);
    // Appended whatever the file held; a channel item that is missing or outside 1..16 reads as no
    // valid channel and is reset to 1.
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

    synthFound = settings[settingsSynthFoundItem] == "1";

    buildParameterTables();

    bankA = std::make_unique<Bank_Program> ("Program Bank A");
    bankB = std::make_unique<Bank_Program> ("Program Bank B");
    bankC = std::make_unique<Bank_Program> ("Program Bank C");
    std::array<Bank_Program*, 3> banks { bankA.get(), bankB.get(), bankC.get() };

    // A data file too short to hold all three banks is not read at all: the
    // banks would otherwise be filled from bytes past its end.
    const auto image = readDataFile();
    // The image must hold the head plus all three banks and at least dataFileMinimumSize bytes;
    // failing either check, every bank takes its factory set.
    const bool useImage = (int) image.getSize() >= dataFileMinimumSize
                       && (int) image.getSize() >= dataFileHeadSize + 3 * bankBytes;

    for (int section = 0; section < 3; ++section)
    {
        // Each section falls back on its own: a section whose load fails gets its factory bank
        // while the others keep the file's data.
        if (! (useImage && banks[(size_t) section]->loadFromDataImage (section, image)))
            banks[(size_t) section]->loadFactoryBank (section);
    }

    // Published only after all three banks are filled, before the ports open, so incoming messages
    // find complete mirrors.
    synthBanks = banks;

    openPorts();
    watchFiles();
}

void MidiCntrState::buildParameterTables()
{
    ::buildParameterTables (tables);
}

Bank_Program* MidiCntrState::getSynthBank (int bank) const noexcept
{
    // Bank 3 or -1 gives null, which callers take as "load nothing".
    return juce::isPositiveAndBelow (bank, 3) ? synthBanks[(size_t) bank] : nullptr;
}

//==============================================================================
void MidiCntrState::postEvent (std::uint16_t type, int channel, int index, std::uint32_t value)
{
    const juce::ScopedLock sl (lock);

    // Every replacement of the edit buffer posts this event: the synthesizer
    // then holds other values than the ones we sent last.
    if (type == editBufferChanged)
        forgetSentNrpnValue();

    // Only an open editor drains the queue; with nobody listening nothing
    // relies on these events.
    if (listeners.isEmpty())
        return;

    // A full queue drops the event but the listeners are still told.
    if (eventQueue.size() < eventQueueLimit)
        eventQueue.add (ModelEvents::make (type, channel, index, value));

    // Walks backwards, so a listener that removes itself during its callback does not make the
    // loop skip another.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->midiStateChanged (this);
}

void MidiCntrState::postCommand (std::uint32_t code)
{
    const juce::ScopedLock sl (lock);

    // Commands are queued when either kind of listener exists, but only the stateListeners are
    // called.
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

    // Broadcast outside the lock.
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
    // clearQuick keeps the reserved storage, so later posts still do not allocate.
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
    // Recorded as given, even when no mirror exists for it.
    currentBank = bank;
    currentSlot = slot;

    // Bank numbers arrive from outside (host, bank select, dumps); only 0..2
    // have mirrors, and any other number loads nothing.
    if (auto* mirror = getSynthBank (bank); mirror != nullptr && programBank != nullptr
                                             && juce::isPositiveAndBelow (slot, programsPerBank))
    {
        // The pages select on the message thread while the MIDI input thread
        // may be writing the same edit buffer or mirror.
        const juce::ScopedLock sl (lock);
        ProgramRecord record;
        mirror->copyProgramTo (slot, record);
        programBank->setEditBufferRecord (record);
    }

    // Posted even when nothing was loaded, so the editor refreshes either way.
    postEvent (editBufferChanged, 0, 0, 0);

    if (notifyHost)
    {
        if (isVst2)
        {
            const int channel = midiChannel;
            // VST2 tells the host with MIDI clamped to 0..127; other formats use host parameters,
            // the bank clamped to 0..2.
            sendToHost (juce::MidiMessage::controllerEvent (channel, 32, juce::jlimit (0, 127, bank)));
            sendToHost (juce::MidiMessage::programChange (channel, juce::jlimit (0, 127, slot)));
        }
        else
        {
            queueHostParameter (HostParameterIndex::bank, juce::jlimit (0, 2, bank));
            queueHostParameter (HostParameterIndex::program, juce::jlimit (0, 127, slot));
        }
    }

    if (sendMidi && ports != nullptr)
    {
        // The port gets bank and slot unclamped.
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
            // An unknown bank stores nothing, yet editBufferChanged is still posted below.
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
    // A negative program is taken as 0; the recall reads from the preset bank, not a mirror.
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
    // VST2 exchanges with the host through MIDI, and without ports there is nowhere to send.
    if (isVst2 || ports == nullptr)
        return;

    const int channel = midiChannel;

    if (index == HostParameterIndex::program)
    {
        currentSlot = value;
        // The host chose it, so notifyHost is false: telling the host back would echo the change.
        selectProgram (currentBank, value, true, false);
    }
    else if (index == HostParameterIndex::bank)
    {
        // Only remembered, clamped to 0..2; the next program selection uses it.
        currentBank = juce::jlimit (0, 2, value);
    }
    else if (index >= HostParameterIndex::firstController && index < HostParameterIndex::firstPolyPressure)
    {
        sendHostController (index - HostParameterIndex::firstController, value);

        // The mod wheel is also posted so the editor can follow it.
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
        // Posted as the upper seven bits of the 14-bit bend: 8192 (centre) gives 64.
        postEvent (pitchBend, channel, 0, (std::uint32_t) (value / 128));
    }
    else if (index == HostParameterIndex::channelPressure)
    {
        ports->sendChannelPressure (channel, value);
    }
}

