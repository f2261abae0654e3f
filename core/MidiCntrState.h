#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "Bank_Program.h"
#include "MidiPorts.h"
#include "ModelEvent.h"
#include "ParDes.h"
#include "ParameterTables.h"
#include "VekResor.h"

class MidiCntrState;

// Told after every posted event, on the posting thread and under the engine's
// lock: a listener may only trigger an asynchronous update or set a flag.
class MidiCntrStateListener
{
public:
    virtual ~MidiCntrStateListener() = default;
    virtual void midiStateChanged (MidiCntrState* state) = 0;
};

// Told after every posted command (the computer keyboard player's codes).
class stateListener
{
public:
    virtual ~stateListener() = default;
    virtual void commandPosted() = 0;
    virtual void unusedCallback() {}
};

// The plug-in's MIDI engine and its model of the synthesizer: the mirrored
// banks, the preset bank's edit buffer, the global parameters, the settings,
// the ports and the two queues through which it reports to the host and the
// editor. The processor holds it by value.
class MidiCntrState : public juce::MidiInputCallback,
                      public juce::ChangeBroadcaster
{
public:
    // provider: where the MIDI devices come from (the system's unless a test
    // gives its own in-memory ports).
    explicit MidiCntrState (std::unique_ptr<MidiDeviceProvider> provider = nullptr);
    ~MidiCntrState() override;

    //==============================================================================
    // Queues and listeners.
    void postEvent (std::uint16_t type, int channel, int index, std::uint32_t value);
    void postCommand (std::uint32_t code);
    void queueHostParameter (int index, int value);

    // Hands a message to the host with the next audio block (the VST2
    // library's way of telling the host about program selections and wheels).
    void sendToHost (const juce::MidiMessage& message) { addToPortToHost (message); }

    void addListener (MidiCntrStateListener*);
    void removeListener (MidiCntrStateListener*);
    void addStateListener (stateListener*);
    void removeStateListener (stateListener*);

    // Takes a copy of a queue and empties it in one step under the lock.
    juce::Array<ModelEvent> drainEvents();
    juce::Array<HostParameterUpdate> drainHostQueue();

    //==============================================================================
    // Programs.
    void selectProgram (int bank, int slot, bool sendMidi, bool notifyHost);
    void storeProgram (bool toBank, int bank, int slot, const juce::Array<juce::uint8>& program);
    void recallCurrentProgram();

    // The mirror of synthesizer bank 0..2, or null for any other number.
    Bank_Program* getSynthBank (int bank) const noexcept;

    //==============================================================================
    // Host parameters turned into MIDI for the synthesizer.
    void handleHostParameter (int index, int value);

    //==============================================================================
    // Sending.
    void sendParameterNrpn (int nrpn, int value, int delayMs);
    void sendNrpn (int nrpn, int value);
    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note);
    int getMidiDelay() const noexcept;

    // Forgets which NRPN was sent last, so the next one goes out complete.
    void resetNrpnMemory();

    // Forgets the value sent last but keeps the selected parameter: the
    // synthesizer's value has changed without us (its own knob, a program
    // change, a dump), so the next send of that parameter must go out even
    // when it equals what we sent before.
    void forgetSentNrpnValue();

    // A controller from the host's controller parameters, on midiChannel. The
    // NRPN controllers (6, 38, 98, 99) change the synth's NRPN selection, so
    // they keep their place after queued NRPN sends and reset the memory.
    void sendHostController (int controller, int value);

    // SysEx requests: kind 5 a program dump (bank, slot), kind 6 the edit
    // buffer. Nothing while no output is open.
    void sendSysexRequest (int kind, int bank, int slot);

    // Clears globalsReceived, posts globalsRequested and asks for the globals.
    void requestGlobals();

    // Once per audio block: host MIDI thru and interpretation, then the host's
    // buffer is replaced by what the synthesizer played since the last block.
    // The placement puts the block's events on the output's clock, the MIDI
    // delay included. Without one (the host renders off-line, faster than
    // real time) the host's MIDI is interpreted but not passed to the synth,
    // where it would arrive in bursts, nowhere near the times it belongs to.
    void exchangeHostMidi (juce::MidiBuffer& hostMidi, int numSamples, const BlockPlacement* placement);
    bool passesHostThru (const juce::MidiMessage& message) const;
    void interpretHostMidi (const juce::MidiMessage& message);
    void clearPortToHost();

    void setMidiDelayTable (int mode, const juce::Array<int>& delays);
    void loadMidiDelaySettings();

    //==============================================================================
    // MIDI input from the synthesizer.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    // A complete SysEx (F0 .. F7) from the synthesizer.
    void handleSysex (const juce::uint8* bytes, int size);
    void handleProgramDump (const juce::uint8* bytes, int size);
    void handleGlobalsDump (const juce::uint8* bytes, int size);
    void handleIdentityReply (const juce::uint8* bytes, int size);

    // Hands a message of the synthesizer to the host while the port-to-host
    // thru option is on: notes as MIDI, the rest as host parameters.
    void forwardSynthMidiToHost (const juce::MidiMessage& message);

    // The millisecond counter that stamps the synthesizer's notes for the host
    // (tests give their own).
    double (*millisecondCounter)() noexcept = &juce::Time::getMillisecondCounterHiRes;

    //==============================================================================
    // Settings and data files.
    // Other instances may share the files. Every write merges what this
    // instance changed since it last read or wrote a file (a settings item, a
    // program of a mirrored bank, a port name) into the file as it stands then,
    // and leaves the rest as the file holds it.
    //
    // Mode 0 reads the settings file (writing the defaults first when it is
    // missing), mode 1 writes the changed items. False when a write failed; the
    // list in memory is kept either way. Message thread (or construction and
    // destruction) only: other threads use requestSettingsSave.
    bool loadOrSaveSettings (int mode);
    void setDefaultSettings();
    juce::MemoryBlock readDataFile() const;
    juce::MemoryBlock makeDataImage() const;
    bool saveDataFile();

    // Writes the files whose content this instance changed since it last read
    // or wrote them. A timer calls it every second on the message thread, and
    // the end of the engine writes the same way; false when a write failed.
    bool saveChangedFiles();

    // Expires when the timer that calls saveChangedFiles is gone: on the
    // message thread, even when the engine ends on another thread (tests).
    std::weak_ptr<const void> fileWatchLifetime() const;

    // A settings write from any thread: the item changes, then the write, run
    // on the message thread (at once when called there). Nothing happens when
    // this engine is gone by then.
    using SettingsChanges = std::vector<std::pair<int, juce::String>>;
    void requestSettingsSave (SettingsChanges changes = {});

    // The settings item that says whether the synthesizer has ever answered on
    // the saved ports: "1" once it has. Older files hold "-1" or "0" there,
    // which counts as never.
    static constexpr int settingsSynthFoundItem = 3;

    // The synthesizer answered on the ports in use: remembered in memory and,
    // the first time, in the settings file. Any thread.
    void noteSynthFound();

    //==============================================================================
    // Ports.
    void openPorts();

    // Mode 0 reads the port file, mode 1 writes it; a missing file is first
    // written from portNames. False when a write failed.
    bool loadOrSavePortSettings (int mode);
    void readPortSettings();
    bool writePortSettings();

    // How closely a listed device name stands for a saved port name: the same
    // name, the same under the number Windows gives a repeated or re-plugged
    // device ("2- Name"), or the same with or without the number JUCE appends
    // to a name listed twice ("Name-2"). Other numbers are part of the name
    // ("UA-25" and "UA-101" are two models, "OUT 0-1" and "OUT 0-2" two
    // ports), so two names that end in different numbers never match. A name
    // of 2 characters or fewer matches nothing, and "NONE" (no port chosen)
    // or a name whose own part is that short only itself.
    enum class PortNameMatch { none, exact, windowsNumber, juceNumber };
    static PortNameMatch matchPortName (const juce::String& saved, const juce::String& listed);

    // Position, counted from 1, of the first available device with exactly this
    // name, else of the first under a Windows number, else under JUCE's (see
    // matchPortName); 0 when none matches.
    int findInputIndex (const juce::String& name) const;
    int findOutputIndex (const juce::String& name) const;

    // Why a chosen port is not open: its saved device is not listed, or the
    // listed device would not open (on Windows a port is open to one program at
    // a time, and the host itself often holds the synth's ports). Set at start,
    // by every choice and by the help page's scan; message thread.
    enum class PortTrouble { none, missing, busy };
    struct PortStatus
    {
        PortTrouble trouble = PortTrouble::none;
        juce::String name;
    };
    const PortStatus& getPortStatus (bool isInput) const noexcept { return portStatus[isInput ? 0 : 1]; }

    // For the user: one sentence per port in trouble (empty when none is), and
    // all of it in a few words for a status line.
    static juce::String describePortTrouble (bool isInput, const PortStatus& status);
    juce::StringArray describePortTrouble() const;
    juce::String summarisePortTrouble() const;

    // The MIDI page's choice, counted from 1 (0: none). The output's NRPN send
    // memory starts afresh whenever the output changes.
    void selectInputPort (int choice);
    void selectOutputPort (int choice);

    // Opens the device at that position (from 0) of the refreshed list.
    bool openDevice (bool isInput, int index);

    // Closes the open input or output and opens the device saved by name in
    // portNames, as at start (none for "NONE" or a device not listed now).
    void openSavedPort (bool isInput);

    //==============================================================================
    // Parameter tables.
    void buildParameterTables();
    const ParameterTables& getTables() const noexcept { return tables; }
    int getMin (int index) const noexcept          { return tables.getMin (index); }
    int getMax (int index) const noexcept          { return tables.getMax (index); }
    int getDisplayType (int index) const noexcept  { return tables.getDisplayType (index); }
    int getNrpn (int index) const noexcept         { return tables.getNrpn (index); }

    // True in the VST2 library, whose host exchange differs.
    bool isVst2 = false;

    //==============================================================================
    // Plain fields that the editor and the librarian read and write directly.
    std::array<juce::uint8, 100> globals {};
    std::unique_ptr<MIDI_PORTS_Control> ports;
    juce::StringArray portNames;
    double sampleRate = 44100.0;
    std::atomic<bool> editorBuilt { false };
    int latencyMode = 0;
    std::array<int, 7> delayTable {};
    int delayTableSize = 0;
    std::atomic<int> rateIndex { 0 };
    bool settingsDefaulted = false;
    std::atomic<int> midiChannel { 1 };
    std::atomic<bool> sendClock { false };
    std::atomic<bool> thruHostToPort { true };
    std::atomic<bool> thruPortToHost { false };
    ParDes parDes;
    VekResor skin;
    std::atomic<bool> transferActive { false };
    std::atomic<bool> bankReceive { false };
    std::atomic<int> transferMode { transferNone };
    std::atomic<int> currentProgram { -1 };
    int keyboardOctave = 2;
    int keyboardVelocity = 100;
    juce::StringArray settings;
    std::atomic<int> currentBank { 0 };
    std::atomic<int> currentSlot { 0 };
    int lastNrpn = -1, lastNrpnMsb = 0, lastNrpnLsb = 0;
    juce::uint8 rxNrpnLsb = 0, rxNrpnMsb = 0, rxDataLsb = 0, rxDataMsb = 0;
    std::atomic<float> uiScale { 1.0f };
    bool useLoadedData = false;
    std::unique_ptr<Bank_Program> bankA, bankB, bankC;
    std::array<Bank_Program*, 3> synthBanks {};
    Bank_Program* programBank = nullptr;
    // Set by the editor's help page; read on the MIDI input thread when the
    // synth answers a globals request.
    std::atomic<bool> connectionCheckOpen { false };
    std::atomic<bool> globalsReceived { false };
    // Read from the settings at start; until it is set the editor opens on its
    // connection help, however the settings file came to exist (a host's
    // plug-in scan writes it before anyone sees the editor).
    std::atomic<bool> synthFound { false };
    std::atomic<int> scannedInput { 0 }, scannedOutput { 0 };

    // Recursive: the host exchange holds it while it posts events.
    juce::CriticalSection lock;

private:
    void initialise();
    Bank_Program& editProgramBank() const;

    std::unique_ptr<MidiDeviceProvider> deviceProvider;
    ParameterTables tables;

    // Settings and data files: start and end of this engine's part in them.
    void attachToFiles();
    void watchFiles();
    void detachFromFiles();
    bool saveSettingsChanges();
    bool banksDifferFrom (const juce::MemoryBlock& image) const;
    struct SettingsSaveGuard;
    std::shared_ptr<SettingsSaveGuard> settingsSaveGuard;
    class FileWatch;

    // Each file's content as this instance last read or wrote it: what differs
    // from it now is what this instance changed.
    juce::StringArray settingsLastSeen, portNamesLastSeen;
    juce::MemoryBlock dataLastSeen;

    // Ports.
    void ensurePortNames();

    // selectInputPort / selectOutputPort for either direction.
    void selectPort (bool isInput, int choice);

    // The device at a position counted from 1 of the refreshed list, opened;
    // nothing for 0 (none). Needs the ports. Notes a device that would not open.
    void openListedDevice (bool isInput, int position);
    void setPortStatus (bool isInput, PortTrouble trouble, const juce::String& name);
    std::array<PortStatus, 2> portStatus;   // input, output

    juce::Array<MidiCntrStateListener*> listeners;
    juce::Array<stateListener*> stateListeners;
    juce::Array<ModelEvent> eventQueue;
    juce::Array<HostParameterUpdate> hostQueue;

    // Notes (and, in the VST2 library, program selections and wheels) for the
    // host, stamped with the millisecond counter.
    juce::MidiBuffer portToHost;

    // MIDI input.
    void interpretSynthMessage (const juce::MidiMessage& message);
    void appendToSysexAssembly (const juce::MidiMessage& message);
    void applyReceivedNrpn();
    void loadSynthProgram (int bank, int slot);
    void addToPortToHost (const juce::MidiMessage& message);

    // The SysEx being assembled (only the MIDI input thread touches it).
    std::array<juce::uint8, 4096> sysexAssembly {};
    int sysexAssemblySize = 0;

    // Sending: queues NRPN controllers no earlier than those queued before,
    // so that a delayed send never lands after a later one that relies on it.
    // False when the output's queue had no room (nothing was queued).
    bool sendNrpnControllers (const juce::MidiBuffer& buffer, int delayMs);
    void forgetQueuedNrpns();

    double nrpnDueMs = std::numeric_limits<double>::lowest();   // when the last NRPN send is due
    juce::MidiBuffer nrpnBuffer;          // reserved up front: the audio thread sends NRPNs too

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
