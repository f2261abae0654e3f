#include "MidiPorts.h"

namespace
{
    // JUCE's output, used only through sendMessageNow: its own background
    // sender (sendBlockOfMessages) allocates and locks for every message and
    // reads a 32-bit clock that wraps.
    class SystemOutput final : public MidiOutputSink
    {
    public:
        explicit SystemOutput (std::unique_ptr<juce::MidiOutput> d) : device (std::move (d)) {}

        void sendMessageNow (const juce::MidiMessage& m, double, double) override { device->sendMessageNow (m); }

    private:
        std::unique_ptr<juce::MidiOutput> device;
    };

    class SystemInput final : public MidiInputPort
    {
    public:
        explicit SystemInput (std::unique_ptr<juce::MidiInput> d) : device (std::move (d)) {}
        ~SystemInput() override { device->stop(); }

        void start() override { device->start(); }
        void stop() override  { device->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> device;
    };

    class SystemProvider final : public MidiDeviceProvider
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
        {
            return isInput ? juce::MidiInput::getAvailableDevices() : juce::MidiOutput::getAvailableDevices();
        }

        std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
        {
            if (auto device = juce::MidiInput::openDevice (identifier, callback))
                return std::make_unique<SystemInput> (std::move (device));
            return nullptr;
        }

        std::unique_ptr<MidiOutputSink> openOutput (const juce::String& identifier) override
        {
            if (auto device = juce::MidiOutput::openDevice (identifier))
                return std::make_unique<SystemOutput> (std::move (device));
            return nullptr;
        }
    };

    // What reaches the synth, for a host check that loads the built plug-in:
    // with TARSIVO_MIDI_LOG naming a file, the plug-in's only device is an
    // output that writes every message its sender hands it into that file,
    // one line of hex bytes each. The system's devices are not touched then.
    constexpr const char* midiLogVariable = "TARSIVO_MIDI_LOG";

    class LogFileOutput final : public MidiOutputSink
    {
    public:
        explicit LogFileOutput (const juce::File& f) : file (f) {}

        void sendMessageNow (const juce::MidiMessage& m, double, double) override
        {
            file.appendText (juce::String::toHexString (m.getRawData(), m.getRawDataSize()) + "\n", false, false, nullptr);
        }

    private:
        const juce::File file;
    };

    class LogFileProvider final : public MidiDeviceProvider
    {
    public:
        explicit LogFileProvider (const juce::File& f) : file (f) {}

        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
        {
            if (isInput)
                return {};
            return { juce::MidiDeviceInfo (midiLogPortName, "tarsivo-midi-log") };
        }

        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return nullptr; }

        std::unique_ptr<MidiOutputSink> openOutput (const juce::String&) override
        {
            return std::make_unique<LogFileOutput> (file);
        }

    private:
        const juce::File file;
    };

    // Room that a SysEx transfer from the message thread leaves free, so the
    // audio thread's and the editor's sends, which never wait, still fit.
    constexpr int roomForOthers = 64 * 1024;
    constexpr int roomWaitMs = 50;

    // A device call that takes this long will not return: the largest message
    // the plug-in sends (a 300-byte program dump) takes 96 ms on the wire.
    // Waiting on, the host's message thread would hang with it.
    constexpr double stuckDeviceMs = 3000.0;
}

std::unique_ptr<MidiDeviceProvider> createSystemMidiDeviceProvider()
{
    const auto logPath = juce::SystemStats::getEnvironmentVariable (midiLogVariable, {});
    if (juce::File::isAbsolutePath (logPath))
        return std::make_unique<LogFileProvider> (juce::File (logPath));

    return std::make_unique<SystemProvider>();
}

//==============================================================================
MIDI_PORTS_Control::MIDI_PORTS_Control (MidiDeviceProvider& p, juce::CriticalSection& engineLock)
    : provider (p), lock (engineLock)
{
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    {
        const juce::ScopedLock sl (lock);
        onOutputChanged = nullptr;
    }

    installInput (nullptr, nullptr);
    closeCandidateOutput();
    installOutput (nullptr, nullptr);
    inputDevices.clear();
    outputDevices.clear();
}

void MIDI_PORTS_Control::setOutputChangedCallback (std::function<void()> callback)
{
    const juce::ScopedLock sl (lock);
    onOutputChanged = std::move (callback);
}

//==============================================================================
std::unique_ptr<MidiOutputSender> MIDI_PORTS_Control::makeSender (std::unique_ptr<MidiOutputSink> device)
{
    if (device == nullptr)
        return nullptr;
    return std::make_unique<MidiOutputSender> (std::move (device), clock, [this] { roomFreed.signal(); });
}

void MIDI_PORTS_Control::installOutput (MidiDeviceListEntry::Ptr entry, std::unique_ptr<MidiOutputSender> fresh)
{
    // Senders start and stop outside the lock: stopping one waits for the
    // device call in progress (a SysEx on Windows takes until the driver has
    // it all) and for what it sends to release its synth, which the audio
    // thread must not wait for on the engine's lock.
    std::unique_ptr<MidiOutputSender> closed, replaced;
    MidiDeviceListEntry::Ptr previous;

    {
        const juce::ScopedLock sl (lock);

        if (openOutputEntry != nullptr)
            closed = std::move (openOutputEntry->outDevice);

        previous = std::move (openOutputEntry);
        openOutputEntry = nullptr;

        if (entry != nullptr)
        {
            if (fresh != nullptr)
            {
                replaced = std::move (entry->outDevice);
                entry->outDevice = std::move (fresh);
            }

            if (entry == candidateEntry)
            {
                candidateEntry = nullptr;
                candidateOpen = false;
            }

            if (entry->outDevice != nullptr)
                openOutputEntry = entry;
        }

        sender = openOutputEntry != nullptr ? openOutputEntry->outDevice.get() : nullptr;
        outputOpen = sender != nullptr;
        ++outputChanges;

        if (onOutputChanged != nullptr)
            onOutputChanged();
    }
}

void MIDI_PORTS_Control::installInput (MidiDeviceListEntry::Ptr entry, std::unique_ptr<MidiInputPort> device)
{
    // The input callback takes the engine's lock, so inputs are stopped and
    // started without holding it.
    std::unique_ptr<MidiInputPort> closed, replaced;
    MidiDeviceListEntry::Ptr previous;

    {
        const juce::ScopedLock sl (lock);

        if (openInputEntry != nullptr)
            closed = std::move (openInputEntry->inDevice);

        previous = std::move (openInputEntry);
        openInputEntry = nullptr;
        inputOpen = false;

        if (entry != nullptr)
            replaced = std::move (entry->inDevice);
    }

    for (auto* old : { closed.get(), replaced.get() })
        if (old != nullptr)
            old->stop();

    closed.reset();
    replaced.reset();

    if (entry != nullptr && device != nullptr)
    {
        device->start();
        const juce::ScopedLock sl (lock);
        entry->inDevice = std::move (device);
        openInputEntry = entry;
        inputOpen = true;
    }
}

void MIDI_PORTS_Control::setOutput (std::unique_ptr<MidiOutputSink> newOutput)
{
    MidiDeviceListEntry::Ptr entry (newOutput != nullptr ? new MidiDeviceListEntry (juce::MidiDeviceInfo()) : nullptr);
    installOutput (entry, makeSender (std::move (newOutput)));
}

void MIDI_PORTS_Control::setInput (std::unique_ptr<MidiInputPort> newInput)
{
    MidiDeviceListEntry::Ptr entry (newInput != nullptr ? new MidiDeviceListEntry (juce::MidiDeviceInfo()) : nullptr);
    installInput (entry, std::move (newInput));
}

//==============================================================================
bool MIDI_PORTS_Control::hasDeviceListChanged (const juce::Array<juce::MidiDeviceInfo>& available, bool isInput) const
{
    const auto& kept = isInput ? inputDevices : outputDevices;

    if (available.size() != kept.size())
        return true;

    for (int i = 0; i < available.size(); ++i)
        if (! (available.getReference (i) == kept.getObjectPointerUnchecked (i)->info))
            return true;

    return false;
}

void MIDI_PORTS_Control::updateDeviceList (bool isInput)
{
    const auto available = provider.getAvailableDevices (isInput);

    if (! hasDeviceListChanged (available, isInput))
        return;

    auto& kept = isInput ? inputDevices : outputDevices;
    juce::ReferenceCountedArray<MidiDeviceListEntry> fresh;

    for (const auto& info : available)
    {
        MidiDeviceListEntry::Ptr entry;

        for (auto* old : kept)
        {
            if (old->info == info && ! fresh.contains (old))
            {
                entry = old;
                break;
            }
        }

        if (entry == nullptr)
            entry = new MidiDeviceListEntry (info);

        fresh.add (entry);
    }

    kept.swapWith (fresh);

    // The open device stays open, wherever the refresh moved it; one that is no
    // longer listed stays open until the next choice.
    if (isInput && openInputEntry != nullptr)
        selectedInput = inputDevices.indexOf (openInputEntry.get());
    else if (! isInput && openOutputEntry != nullptr)
        selectedOutput = outputDevices.indexOf (openOutputEntry.get());
}

void MIDI_PORTS_Control::refreshInputNames()
{
    refreshNames (true);
}

void MIDI_PORTS_Control::refreshOutputNames()
{
    refreshNames (false);
}

void MIDI_PORTS_Control::refreshNames (bool isInput)
{
    // The entries follow the names shown, so the selection points at the
    // name of the open device, and a device seen missing is a new entry when
    // it is back (its old handle may be dead).
    updateDeviceList (isInput);

    auto& names = isInput ? inputNames : outputNames;
    names.clear();
    for (const auto* entry : isInput ? inputDevices : outputDevices)
        names.add (entry->info.name);
}

bool MIDI_PORTS_Control::openDevice (bool isInput, int index, juce::MidiInputCallback* callback)
{
    // The previous device is closed first: some systems refuse to open a port
    // twice, and at most one device of each kind is ever open.
    if (isInput)
    {
        selectedInput = -1;
        installInput (nullptr, nullptr);
        refreshInputNames();

        if (! juce::isPositiveAndBelow (index, inputDevices.size()))
            return false;

        MidiDeviceListEntry::Ptr entry (inputDevices[index]);
        auto device = provider.openInput (entry->info.identifier, callback);
        if (device == nullptr)
            return false;

        installInput (entry, std::move (device));
        selectedInput = index;
        return true;
    }

    refreshOutputNames();
    selectedOutput = -1;
    installOutput (nullptr, nullptr);

    if (! juce::isPositiveAndBelow (index, outputDevices.size()))
        return false;

    MidiDeviceListEntry::Ptr entry (outputDevices[index]);

    if (entry == candidateEntry)
    {
        installOutput (entry, nullptr);
    }
    else
    {
        auto fresh = makeSender (provider.openOutput (entry->info.identifier));
        if (fresh == nullptr)
            return false;

        installOutput (entry, std::move (fresh));
    }

    selectedOutput = index;
    return true;
}

void MIDI_PORTS_Control::closeDevice (bool isInput, int index)
{
    auto& list = isInput ? inputDevices : outputDevices;
    if (! juce::isPositiveAndBelow (index, list.size()))
        return;

    MidiDeviceListEntry::Ptr entry (list[index]);

    if (isInput)
    {
        if (entry == openInputEntry)
            installInput (nullptr, nullptr);
        else if (auto stray = std::move (entry->inDevice))
            stray->stop();
    }
    else
    {
        if (entry == openOutputEntry)
            installOutput (nullptr, nullptr);
        else if (entry == candidateEntry)
            closeCandidateOutput();
        else
            entry->outDevice.reset();
    }
}

void MIDI_PORTS_Control::closeOpenDevice (bool isInput)
{
    // The MIDI page shows the selected devices: a closed one must not stay
    // selected there.
    if (isInput)
    {
        installInput (nullptr, nullptr);
        selectedInput = -1;
    }
    else
    {
        installOutput (nullptr, nullptr);
        selectedOutput = -1;
    }
}

bool MIDI_PORTS_Control::isOpenAt (bool isInput, int index)
{
    updateDeviceList (isInput);

    const auto& list = isInput ? inputDevices : outputDevices;
    const auto& open = isInput ? openInputEntry : openOutputEntry;
    return (isInput ? isInputOpen() : isOutputOpen()) && open != nullptr
        && juce::isPositiveAndBelow (index, list.size()) && list[index] == open
        && (isInput || ! isOutputStuck());
}

bool MIDI_PORTS_Control::isOutputStuck() const
{
    const juce::ScopedLock sl (lock);
    return sender != nullptr && sender->deviceBusyMs() > stuckDeviceMs;
}

//==============================================================================
bool MIDI_PORTS_Control::openCandidateOutput (int index)
{
    updateDeviceList (false);

    if (! juce::isPositiveAndBelow (index, outputDevices.size()))
        return false;

    MidiDeviceListEntry::Ptr entry (outputDevices[index]);
    if (entry == openOutputEntry)
    {
        closeCandidateOutput();
        return false;
    }

    if (entry == candidateEntry)
        return true;

    // The one before goes first: a device may be open only once at a time.
    closeCandidateOutput();

    auto fresh = makeSender (provider.openOutput (entry->info.identifier));
    if (fresh == nullptr)
        return false;

    std::unique_ptr<MidiOutputSender> replaced;
    {
        const juce::ScopedLock sl (lock);
        replaced = std::move (entry->outDevice);
        entry->outDevice = std::move (fresh);
        candidateEntry = entry;
        candidateOpen = true;
    }
    return true;
}

void MIDI_PORTS_Control::closeCandidateOutput()
{
    std::unique_ptr<MidiOutputSender> closed;
    MidiDeviceListEntry::Ptr entry;

    {
        const juce::ScopedLock sl (lock);
        entry = std::move (candidateEntry);
        candidateEntry = nullptr;
        candidateOpen = false;

        if (entry != nullptr)
            closed = std::move (entry->outDevice);
    }
}

void MIDI_PORTS_Control::sendToCandidate (const juce::uint8* data, int size)
{
    const juce::ScopedLock sl (lock);
    if (candidateEntry != nullptr && candidateEntry->outDevice != nullptr
        && ! candidateEntry->outDevice->queue (data, size, nowMs()))
        ++dropped;
}

//==============================================================================
juce::uint8 MIDI_PORTS_Control::statusByte (int kind, int channel) noexcept
{
    return (juce::uint8) ((kind & 0xf0) | (juce::jlimit (1, 16, channel) - 1));
}

MIDI_PORTS_Control::ScopedSendTime::ScopedSendTime (MIDI_PORTS_Control& p, double dueMs)
    : ports (p), locked (p.lock), previous (p.sendTimeMs)
{
    ports.sendTimeMs = dueMs;
}

MIDI_PORTS_Control::ScopedSendTime::~ScopedSendTime()
{
    ports.sendTimeMs = previous;
}

double MIDI_PORTS_Control::dueAfter (double delayMs) const noexcept
{
    return sendTimeMs != noSendTime ? sendTimeMs : nowMs() + delayMs;
}

void MIDI_PORTS_Control::sendNow (const juce::MidiBuffer& buffer)
{
    const juce::ScopedLock sl (lock);
    sendAt (buffer, dueAfter (0.0));
}

bool MIDI_PORTS_Control::sendAt (const juce::MidiBuffer& buffer, double startMs)
{
    return sendBlock (buffer, { startMs, 1.0 });
}

bool MIDI_PORTS_Control::sendBlock (const juce::MidiBuffer& buffer, const BlockPlacement& placement)
{
    const juce::ScopedLock sl (lock);
    if (sender == nullptr)
        return false;

    if (sender->queue (buffer, placement))
        return true;

    dropped += buffer.getNumEvents();
    return false;
}

void MIDI_PORTS_Control::sendTimed (const juce::uint8* data, int size, double dueMs)
{
    const juce::ScopedLock sl (lock);
    queueMessage (data, size, dueMs);
}

void MIDI_PORTS_Control::sendReleaseLater (const juce::uint8* data, int size, double dueMs)
{
    const juce::ScopedLock sl (lock);
    if (sender != nullptr && data != nullptr && size > 0)
        sender->owe (data, size, dueMs);
}

void MIDI_PORTS_Control::queueMessage (const juce::uint8* data, int size, double dueMs)
{
    if (sender != nullptr && ! sender->queue (data, size, dueMs))
        ++dropped;
}

void MIDI_PORTS_Control::sendMessage (const juce::uint8* data, int size)
{
    // The time is read under the lock, so sends from two threads go out in
    // the order they were queued.
    const juce::ScopedLock sl (lock);
    queueMessage (data, size, dueAfter (0.0));
}

void MIDI_PORTS_Control::sendSysex (const juce::uint8* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    // One whole message through the sender's timed queue, whatever its length:
    // the device gets it in one piece, and the notes and note-offs already
    // queued keep their places and times.
    const bool mayWait = juce::MessageManager::existsAndIsCurrentThread()
                      && size <= MidiOutputSender::largestMessage - roomForOthers;

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            if (sender == nullptr || sender->queue (data, size, dueAfter (0.0), mayWait ? roomForOthers : 0))
                return;

            if (! mayWait || isOutputStuck())
            {
                ++dropped;
                return;
            }
        }

        // Without the lock: the sender thread makes room as messages go out,
        // and the audio thread may take some of it before the next try.
        roomFreed.wait (roomWaitMs);
    }
}

void MIDI_PORTS_Control::sendProgramChange (int channel, int program)
{
    if (! juce::isPositiveAndBelow (program, 128))
        return;
    const juce::uint8 m[] { statusByte (0xc0, channel), (juce::uint8) program };
    sendMessage (m, 2);
}

void MIDI_PORTS_Control::sendController (int channel, int controller, int value)
{
    if (channel < 0 || channel > 16)
        return;
    const juce::uint8 m[] { statusByte (0xb0, channel), (juce::uint8) (controller & 0x7f), (juce::uint8) (value & 0x7f) };
    sendMessage (m, 3);
}

void MIDI_PORTS_Control::sendPitchBend (int channel, int value)
{
    if (channel < 0 || channel > 16)
        return;
    const juce::uint8 m[] { statusByte (0xe0, channel), (juce::uint8) (value & 0x7f), (juce::uint8) ((value >> 7) & 0x7f) };
    sendMessage (m, 3);
}

void MIDI_PORTS_Control::sendNoteOn (int channel, int note, int velocity)
{
    if (channel < 0 || channel > 16)
        return;
    const juce::uint8 m[] { statusByte (0x90, channel), (juce::uint8) (note & 0x7f), (juce::uint8) (velocity & 0x7f) };
    sendMessage (m, 3);
}

void MIDI_PORTS_Control::sendNoteOff (int channel, int note)
{
    if (channel < 0 || channel > 16)
        return;
    const juce::uint8 m[] { statusByte (0x80, channel), (juce::uint8) (note & 0x7f), 0 };
    sendMessage (m, 3);
}

void MIDI_PORTS_Control::sendPolyPressure (int channel, int note, int value)
{
    if (channel < 0 || channel > 16)
        return;
    const juce::uint8 m[] { statusByte (0xa0, channel), (juce::uint8) (note & 0x7f), (juce::uint8) (value & 0x7f) };
    sendMessage (m, 3);
}

void MIDI_PORTS_Control::sendChannelPressure (int channel, int value)
{
    if (channel < 0 || channel > 16)
        return;
    const juce::uint8 m[] { statusByte (0xd0, channel), (juce::uint8) (value & 0x7f) };
    sendMessage (m, 2);
}
