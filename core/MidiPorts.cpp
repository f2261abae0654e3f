#include "MidiPorts.h"

namespace
{
    class SystemOutput final : public MidiOutputSink
    {
    public:
        explicit SystemOutput (std::unique_ptr<juce::MidiOutput> d) : device (std::move (d)) {}

        void sendBlockOfMessages (const juce::MidiBuffer& b, double startMs, double rate) override { device->sendBlockOfMessages (b, startMs, rate); }
        void sendMessageNow (const juce::MidiMessage& m) override  { device->sendMessageNow (m); }
        void clearAllPendingMessages() override                     { device->clearAllPendingMessages(); }
        void startBackgroundThread() override                       { device->startBackgroundThread(); }
        void stopBackgroundThread() override                        { device->stopBackgroundThread(); }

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

    constexpr int scratchReserveBytes = 2048;
    constexpr int sysexSliceSize = 256;
}

std::unique_ptr<MidiDeviceProvider> createSystemMidiDeviceProvider()
{
    return std::make_unique<SystemProvider>();
}

//==============================================================================
MIDI_PORTS_Control::MIDI_PORTS_Control (MidiDeviceProvider& p, juce::CriticalSection& engineLock)
    : provider (p), lock (engineLock)
{
    scratch.ensureSize (scratchReserveBytes);
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    setInput (nullptr);
    setOutput (nullptr);
}

void MIDI_PORTS_Control::setOutput (std::unique_ptr<MidiOutputSink> newOutput)
{
    std::unique_ptr<MidiOutputSink> old;
    {
        const juce::ScopedLock sl (lock);
        old = std::move (output);
        output = std::move (newOutput);
        outputOpen = output != nullptr;
        if (output != nullptr)
            output->startBackgroundThread();
    }
    // The old device is closed outside the lock: its background sender may
    // take a while to stop.
}

void MIDI_PORTS_Control::setInput (std::unique_ptr<MidiInputPort> newInput)
{
    // The input callback takes the engine's lock, so the old input is stopped
    // without holding it.
    std::unique_ptr<MidiInputPort> old;
    {
        const juce::ScopedLock sl (lock);
        old = std::move (input);
        inputOpen = false;
    }
    if (old != nullptr)
        old->stop();
    old.reset();

    if (newInput != nullptr)
    {
        newInput->start();
        const juce::ScopedLock sl (lock);
        input = std::move (newInput);
        inputOpen = true;
    }
}

//==============================================================================
juce::uint8 MIDI_PORTS_Control::statusByte (int kind, int channel) noexcept
{
    return (juce::uint8) ((kind & 0xf0) | (juce::jlimit (1, 16, channel) - 1));
}

void MIDI_PORTS_Control::sendNow (const juce::MidiBuffer& buffer)
{
    const juce::ScopedLock sl (lock);
    if (output != nullptr)
        output->sendBlockOfMessages (buffer, juce::Time::getMillisecondCounterHiRes(), 1000.0);
}

void MIDI_PORTS_Control::sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate)
{
    const juce::ScopedLock sl (lock);
    if (output != nullptr && sampleRate > 0)
        output->sendBlockOfMessages (buffer, juce::Time::getMillisecondCounterHiRes() + delayMs, sampleRate);
}

void MIDI_PORTS_Control::sendTimed (const juce::MidiMessage& message, int samplePosition, int delayMs, double sampleRate)
{
    const juce::ScopedLock sl (lock);
    if (output == nullptr || sampleRate <= 0)
        return;

    scratch.clear();
    scratch.addEvent (message, samplePosition);
    output->sendBlockOfMessages (scratch, juce::Time::getMillisecondCounter() + (double) delayMs, sampleRate);
}

void MIDI_PORTS_Control::sendOneMessage (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);
    if (output == nullptr)
        return;

    scratch.clear();
    scratch.addEvent (message, 0);
    output->sendBlockOfMessages (scratch, juce::Time::getMillisecondCounterHiRes(), 1000.0);
}

void MIDI_PORTS_Control::sendSysex (const juce::uint8* data, int size)
{
    const juce::ScopedLock sl (lock);
    if (output == nullptr || data == nullptr || size <= 0)
        return;

    if (size <= sysexSliceSize)
    {
        sendOneMessage (juce::MidiMessage (data, size));
        return;
    }

    // Long dumps go out at once, in slices, with the background sender
    // stopped so that nothing it holds lands inside the dump.
    output->clearAllPendingMessages();
    output->stopBackgroundThread();

    for (int offset = 0; offset < size; offset += sysexSliceSize)
    {
        const int n = juce::jmin (sysexSliceSize, size - offset);
        juce::MidiMessage slice (data + offset, n);
        output->sendMessageNow (slice);
    }

    output->startBackgroundThread();
}

void MIDI_PORTS_Control::sendProgramChange (int channel, int program)
{
    if (! juce::isPositiveAndBelow (program, 128))
        return;
    sendOneMessage (juce::MidiMessage (statusByte (0xc0, channel), program));
}

void MIDI_PORTS_Control::sendController (int channel, int controller, int value)
{
    if (channel < 0 || channel > 16)
        return;
    sendOneMessage (juce::MidiMessage (statusByte (0xb0, channel), controller & 0x7f, value & 0x7f));
}

void MIDI_PORTS_Control::sendPitchBend (int channel, int value)
{
    if (channel < 0 || channel > 16)
        return;
    sendOneMessage (juce::MidiMessage (statusByte (0xe0, channel), value & 0x7f, (value >> 7) & 0x7f));
}

void MIDI_PORTS_Control::sendNoteOn (int channel, int note, int velocity)
{
    if (channel < 0 || channel > 16)
        return;
    sendOneMessage (juce::MidiMessage (statusByte (0x90, channel), note & 0x7f, velocity & 0x7f));
}

void MIDI_PORTS_Control::sendNoteOff (int channel, int note)
{
    if (channel < 0 || channel > 16)
        return;
    sendOneMessage (juce::MidiMessage (statusByte (0x80, channel), note & 0x7f, 0));
}

void MIDI_PORTS_Control::sendPolyPressure (int channel, int note, int value)
{
    if (channel < 0 || channel > 16)
        return;
    sendOneMessage (juce::MidiMessage (statusByte (0xa0, channel), note & 0x7f, value & 0x7f));
}

void MIDI_PORTS_Control::sendChannelPressure (int channel, int value)
{
    if (channel < 0 || channel > 16)
        return;
    sendOneMessage (juce::MidiMessage (statusByte (0xd0, channel), value & 0x7f));
}
