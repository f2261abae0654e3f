#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <functional>
#include <memory>

#include "BlockPlacement.h"
#include "MidiOutputSender.h"

// The seam between the engine and the operating system's MIDI devices: the
// plug-in fills it with JUCE's devices, tests with in-memory ports, so
// everything above it is the same code in both cases. An output device is a
// MidiOutputSink (see MidiOutputSender.h).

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

// JUCE's real devices; for a host check, an output that logs to a file
// instead (the environment variable TARSIVO_MIDI_LOG names the file, and the
// output is listed as midiLogPortName).
std::unique_ptr<MidiDeviceProvider> createSystemMidiDeviceProvider();
constexpr const char* midiLogPortName = "Tarsivo MIDI Log";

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
    std::unique_ptr<MidiOutputSender> outDevice;   // the output's sender, which owns the device
};

// The MIDI input and output that link the plug-in to the synthesizer. Every
// send is silently skipped while no output is open. At most one input and one
// output are open at a time, and beside the output a candidate that only the
// help page's scan sends to. Everything but the send methods runs on the
// message thread.
class MIDI_PORTS_Control
{
public:
    // Sends and changes of the open devices take the engine's lock, the one lock
    // the audio thread may wait on, so an output is never replaced mid-send.
    MIDI_PORTS_Control (MidiDeviceProvider& provider, juce::CriticalSection& engineLock);
    ~MIDI_PORTS_Control();

    //==============================================================================
    // Sending: each send queues its messages for the open output's sender
    // thread, which hands them to the device at their time (nothing happens
    // while no output is open). A block's positions are placed by its
    // placement; sendNow and sendAt read them as milliseconds. A queue
    // without room for a send drops all of it and counts the messages
    // (getDroppedMessages); only sendSysex on the message thread waits for
    // room instead. The buffer sends return false when nothing was queued.
    void sendNow (const juce::MidiBuffer& buffer);
    bool sendAt (const juce::MidiBuffer& buffer, double startMs);
    bool sendBlock (const juce::MidiBuffer& buffer, const BlockPlacement& placement);
    void sendTimed (const juce::uint8* data, int size, double dueMs);

    // A note-off or pedal up the host sends while it renders off-line, when
    // nothing that follows its time goes: the synth still hears the end of
    // a note (or pedal) it got, once all queued before has gone, no earlier
    // than dueMs (see MidiOutputSender).
    void sendReleaseLater (const juce::uint8* data, int size, double dueMs);

    // While one lives, the sends that would go now (or after a delay) go at
    // dueMs instead: what the audio thread sends on a block's behalf (a
    // parameter automated for it, the answer to the host's program change)
    // keeps its place among the block's notes and clock. It holds the
    // engine's lock, so no other thread's send takes that time meanwhile.
    class ScopedSendTime
    {
    public:
        ScopedSendTime (MIDI_PORTS_Control& ports, double dueMs);
        ~ScopedSendTime();

    private:
        MIDI_PORTS_Control& ports;
        const juce::ScopedLock locked;
        const double previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedSendTime)
    };

    // When a send made now with that delay is due: the ScopedSendTime's time
    // while one lives, else now plus the delay. Called under the engine's lock.
    double dueAfter (double delayMs) const noexcept;

    // One whole SysEx of any length, due now. On the message thread a large
    // transfer may find the queue full: the call then waits until there is
    // room for the SysEx and for the audio thread's and the editor's sends
    // beside it. It waits without the engine's lock (the audio thread waits
    // on that lock), so the message thread never calls it holding that lock.
    // A device stuck in one call for seconds makes no room: the SysEx is then
    // dropped and counted instead of waited for.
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

    // Messages that found no room in the queue since the ports were made.
    int getDroppedMessages() const noexcept { return dropped.load(); }

    // Now, on the clock of the outputs' time stamps. Every stamp handed to an
    // output's sender, and every comparison it makes, reads this.
    double nowMs() const noexcept { return clock.load()(); }

    // JUCE's high-resolution millisecond counter (64-bit ticks underneath, so
    // it never wraps), unless a test gives a clock of its own.
    std::atomic<MidiOutputSender::Clock> clock { &juce::Time::getMillisecondCounterHiRes };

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
    // device fails to open. An input reports to the callback. The candidate
    // output (below) becomes the open output as it is, without its device
    // being opened a second time (Windows would refuse).
    bool openDevice (bool isInput, int index, juce::MidiInputCallback* callback);

    // Closes the device of the entry at that position; the selection index is
    // left as it is.
    void closeDevice (bool isInput, int index);

    // Closes the open input or output, wherever it is listed; nothing of that
    // kind is selected then.
    void closeOpenDevice (bool isInput);

    // True when the device at that position (from 0) of the refreshed list is
    // the open one and works: an output whose device has been stuck in one
    // call for seconds (a driver that lost its device) does not.
    bool isOpenAt (bool isInput, int index);
    bool isOutputStuck() const;

    //==============================================================================
    // A candidate output: the device at that position of the refreshed list,
    // opened beside the open output for the help page to ask whether the
    // synth is there. The host's clock and notes stay on the open output
    // meanwhile, and nothing but sendToCandidate reaches the candidate.
    // Opening one closes the candidate before it. False when the position is
    // outside the list or the device would not open (the open output's own
    // position opens nothing: it is open already).
    bool openCandidateOutput (int index);
    void closeCandidateOutput();
    bool hasCandidateOutput() const noexcept { return candidateOpen.load(); }

    // Queues one message due now for the candidate (nothing without one).
    void sendToCandidate (const juce::uint8* data, int size);

    // Called under the engine's lock whenever the open output is opened,
    // replaced or closed (the engine forgets which NRPN the synth last saw).
    void setOutputChangedCallback (std::function<void()> callback);

    //==============================================================================
    // Makes the given device the open one, outside any list entry (null closes).
    void setOutput (std::unique_ptr<MidiOutputSink> newOutput);
    void setInput (std::unique_ptr<MidiInputPort> newInput);
    bool isOutputOpen() const noexcept { return outputOpen.load(); }

    // Counts every opening, replacement and closing of the output, so the
    // audio thread can tell that the synth on it has heard nothing yet.
    std::uint32_t getOutputChanges() const noexcept { return outputChanges.load(); }
    bool isInputOpen() const noexcept  { return inputOpen.load(); }

    MidiDeviceProvider& getProvider() noexcept { return provider; }

    int selectedOutput = -1;
    int selectedInput = -1;
    int selectedThird = -1;
    int sysexSizeChoice = 0;

    juce::ReferenceCountedArray<MidiDeviceListEntry> inputDevices, outputDevices;
    juce::StringArray inputNames, outputNames;

private:
    // Queues one message due now (or at the ScopedSendTime's time); what
    // finds no room is counted.
    void sendMessage (const juce::uint8* data, int size);
    void queueMessage (const juce::uint8* data, int size, double dueMs);   // under the lock

    // entry null closes. A fresh sender goes into the entry, replacing one it
    // held; without one the entry's own (the candidate's) becomes the output.
    // The output replaced goes as MidiOutputSender says: its synth is left
    // holding nothing.
    void installOutput (MidiDeviceListEntry::Ptr entry, std::unique_ptr<MidiOutputSender> fresh);
    void installInput (MidiDeviceListEntry::Ptr entry, std::unique_ptr<MidiInputPort> device);
    void refreshNames (bool isInput);
    std::unique_ptr<MidiOutputSender> makeSender (std::unique_ptr<MidiOutputSink> device);

    MidiDeviceProvider& provider;
    MidiOutputSender* sender = nullptr;   // the open output's, under the engine's lock
    MidiDeviceListEntry::Ptr openOutputEntry, openInputEntry;
    MidiDeviceListEntry::Ptr candidateEntry;   // its sender is the candidate's, under the engine's lock
    std::function<void()> onOutputChanged;
    std::atomic<bool> outputOpen { false }, inputOpen { false }, candidateOpen { false };
    std::atomic<std::uint32_t> outputChanges { 0 };
    std::atomic<int> dropped { 0 };
    juce::WaitableEvent roomFreed;         // a sender made room; sendSysex may be waiting for it
    double sendTimeMs = noSendTime;       // a ScopedSendTime's, under the engine's lock
    static constexpr double noSendTime = -1.0e300;
    juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE (MIDI_PORTS_Control)
};
