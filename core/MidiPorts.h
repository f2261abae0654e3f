#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

// The narrow seam between the engine and the operating system's MIDI devices.
// The plug-in fills it with JUCE's devices; tests fill it with in-memory ports,
// so everything above it is the same code in both cases.
class MidiOutputSink
{
public:
    virtual ~MidiOutputSink() = default;

    // Queues the buffer's events for the background sender: positions are
    // samples at sampleRate, counted from startMs on the millisecond counter.
    virtual void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) = 0;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    virtual void clearAllPendingMessages() = 0;
    virtual void startBackgroundThread() = 0;
    virtual void stopBackgroundThread() = 0;
};

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class MidiDeviceProvider
{
public:
    virtual ~MidiDeviceProvider() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) = 0;
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<MidiOutputSink> openOutput (const juce::String& identifier) = 0;
};

// JUCE's real devices.
std::unique_ptr<MidiDeviceProvider> createSystemMidiDeviceProvider();

// The clock of JUCE's output sender, in milliseconds: a queued message goes out
// once juce::Time::getMillisecondCounter() reaches its time stamp, and one more
// than 200 ms overdue is dropped. On Windows the high-resolution counter is
// another clock (QueryPerformanceCounter against timeGetTime) with its own
// origin, so a stamp taken from it would hold messages back, or drop them, by
// the difference, and reorder them against stamps from this one.
double midiOutputClockMs() noexcept;

// How JUCE's output sender (MidiOutput::run) reads that clock. The counter is
// 32 bits wide and wraps every 49.7 days (Windows' timeGetTime, and the
// microsecond clock divided down on Linux). The sender reads a stamp as an
// unsigned 32-bit count (the stamp modulo 2^32) and compares it with the
// counter without wrap arithmetic: it takes a message once its stamp is at
// most now + 20, and sends it only when the stamp is above now - 200. Both
// sums overflow near the wrap, so:
// - a stamp past the wrap handed over before the wrap reads as long overdue
//   and is dropped;
// - in the last 20 ms before the wrap a stamp from before it reads as 49.7
//   days ahead and waits for the next wrap;
// - in the first 200 ms after the wrap every message is dropped.
// The blind spans below add a margin for a sender thread that wakes late.
namespace MidiOutputClock
{
    constexpr double wrapMs = 4294967296.0;
    constexpr double blindBeforeWrapMs = 20.0 + 50.0;
    constexpr double blindAfterWrapMs = 200.0 + 50.0;

    // How far `to` lies ahead of `from` on the wrapping counter, in
    // [-2^31, 2^31]; the two must be less than 24.8 days apart to mean it.
    inline double ahead (double from, double to) noexcept { return std::remainder (to - from, wrapMs); }
}

// One device of a device list: its name and identifier, and the input or
// output opened on it (none while closed). Destroying an entry closes its
// devices; an entry that leaves the list while its device is open is kept
// alive by the ports until that device is closed.
class MidiDeviceListEntry final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry (const juce::MidiDeviceInfo& d) : info (d) {}

    juce::MidiDeviceInfo info;
    std::unique_ptr<MidiInputPort> inDevice;
    std::unique_ptr<MidiOutputSink> outDevice;
};

// The MIDI input and output that link the plug-in to the synthesizer. Every
// send is silently skipped while no output is open. At most one input and one
// output are open at a time. Everything but the send methods runs on the
// message thread.
class MIDI_PORTS_Control
{
public:
    // Sends and changes of the open devices take the engine's lock, the one lock
    // the audio thread may wait on, so an output is never replaced mid-send.
    MIDI_PORTS_Control (MidiDeviceProvider& provider, juce::CriticalSection& engineLock);
    ~MIDI_PORTS_Control();

    //==============================================================================
    // Sending (nothing happens while no output is open).
    void sendNow (const juce::MidiBuffer& buffer);
    void sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate);
    void sendTimed (const juce::MidiMessage& message, int samplePosition, int delayMs, double sampleRate);
    void sendSysex (const juce::uint8* data, int size);

    void sendProgramChange (int channel, int program);
    void sendController (int channel, int controller, int value);
    void sendPitchBend (int channel, int value);
    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note);
    void sendPolyPressure (int channel, int note, int value);
    void sendChannelPressure (int channel, int value);

    // Status byte of a channel message: channels below 1 count as 1, above 16 as 16.
    static juce::uint8 statusByte (int kind, int channel) noexcept;

    // Now, on the clock of the outputs' time stamps. Every stamp handed to an
    // output, and every comparison made against those stamps, reads this.
    double nowMs() const noexcept { return clock(); }

    // midiOutputClockMs unless a test gives a clock of its own (set it before
    // anything is sent).
    double (*clock)() noexcept = &midiOutputClockMs;

    //==============================================================================
    // The device lists. Refreshing keeps every entry whose name and identifier
    // are still listed (with its open device); new devices get empty entries.
    void updateDeviceList (bool isInput);
    bool hasDeviceListChanged (const juce::Array<juce::MidiDeviceInfo>& available, bool isInput) const;

    // The names of the devices available now, for the MIDI page.
    void refreshInputNames();
    void refreshOutputNames();

    // Opens the device at that position (from 0) of the refreshed list, closing
    // whatever device of that kind was open. Returns false, with nothing of that
    // kind open and no selection, when the index is outside the list or the
    // device fails to open. An input reports to the callback.
    bool openDevice (bool isInput, int index, juce::MidiInputCallback* callback);

    // Closes the device of the entry at that position; the selection index is
    // left as it is.
    void closeDevice (bool isInput, int index);

    // Closes the open input or output, wherever it is listed.
    void closeOpenDevice (bool isInput);

    // Called under the engine's lock whenever the open output is opened,
    // replaced or closed (the engine forgets which NRPN the synth last saw).
    void setOutputChangedCallback (std::function<void()> callback);

    //==============================================================================
    // Makes the given device the open one, outside any list entry (null closes).
    void setOutput (std::unique_ptr<MidiOutputSink> newOutput);
    void setInput (std::unique_ptr<MidiInputPort> newInput);
    bool isOutputOpen() const noexcept { return outputOpen.load(); }
    bool isInputOpen() const noexcept  { return inputOpen.load(); }

    MidiDeviceProvider& getProvider() noexcept { return provider; }

    int selectedOutput = -1;
    int selectedInput = -1;
    int selectedThird = -1;
    int sysexSizeChoice = 0;

    juce::ReferenceCountedArray<MidiDeviceListEntry> inputDevices, outputDevices;
    juce::StringArray inputNames, outputNames;

private:
    void sendOneMessage (const juce::MidiMessage& message);

    // entry null (or without a device) closes; the device goes into the entry,
    // replacing one it held.
    void installOutput (MidiDeviceListEntry::Ptr entry, std::unique_ptr<MidiOutputSink> device);
    void installInput (MidiDeviceListEntry::Ptr entry, std::unique_ptr<MidiInputPort> device);

    MidiDeviceProvider& provider;
    MidiOutputSink* output = nullptr;
    MidiDeviceListEntry::Ptr openOutputEntry, openInputEntry;
    std::function<void()> onOutputChanged;
    std::atomic<bool> outputOpen { false }, inputOpen { false };
    juce::CriticalSection& lock;
    juce::MidiBuffer scratch;

    JUCE_DECLARE_NON_COPYABLE (MIDI_PORTS_Control)
};
