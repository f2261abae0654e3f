#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <memory>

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
    void sendParameterNrpn (int nrpn, int value, int delayMs, double rate);
    void sendNrpn (int nrpn, int value);
    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note);
    int getMidiDelay() const noexcept;

    // Forgets which NRPN was sent last, so the next one goes out complete.
    void resetNrpnMemory();

    // Once per audio block: host MIDI thru and interpretation, then the host's
    // buffer is replaced by what the synthesizer played since the last block.
    void exchangeHostMidi (juce::MidiBuffer& hostMidi, int numSamples, int sampleRateInt);
    bool passesHostThru (const juce::MidiMessage& message) const;
    void interpretHostMidi (const juce::MidiMessage& message);
    void clearPortToHost();

    void setMidiDelayTable (int mode, const juce::Array<int>& delays);
    void loadMidiDelaySettings();

    //==============================================================================
    // MIDI input from the synthesizer.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    //==============================================================================
    // Settings and data files.
    void loadOrSaveSettings (int mode);
    void setDefaultSettings();
    juce::MemoryBlock readDataFile() const;
    juce::MemoryBlock makeDataImage() const;
    bool saveDataFile() const;

    // Ports.
    void openPorts();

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
    bool connectionCheckOpen = false;
    std::atomic<bool> globalsReceived { false };
    int scannedInput = 0, scannedOutput = 0;

    // Recursive: the host exchange holds it while it posts events.
    juce::CriticalSection lock;

private:
    void initialise();
    Bank_Program& editProgramBank() const;

    std::unique_ptr<MidiDeviceProvider> deviceProvider;
    ParameterTables tables;

    juce::Array<MidiCntrStateListener*> listeners;
    juce::Array<stateListener*> stateListeners;
    juce::Array<ModelEvent> eventQueue;
    juce::Array<HostParameterUpdate> hostQueue;

    // Notes (and, in the VST2 library, program selections and wheels) for the
    // host, stamped with the millisecond counter.
    juce::MidiBuffer portToHost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
