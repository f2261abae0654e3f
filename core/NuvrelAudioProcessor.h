#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>

#include "AudioTimeline.h"
#include "HostEchoes.h"
#include "MidiClockSender.h"
#include "MidiCntrState.h"

// The plug-in's processor: binds the host (parameters, programs, state chunks,
// the processing callback) to the MIDI engine. It makes no sound of its own.
class NuvrelAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeListener,
                             public juce::Timer,
                             public juce::ChangeBroadcaster
{
public:
    // provider: the MIDI devices (the system's unless a test gives in-memory
    // ports). vst2: the host format; by default the format that loaded us.
    explicit NuvrelAudioProcessor (std::unique_ptr<MidiDeviceProvider> provider = nullptr,
                                   std::optional<bool> vst2 = std::nullopt);
    ~NuvrelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Mopho VST"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override { return programsPerBank; }
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    // Index-based host parameters (the numbering of HostParameterIndex).
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float newValue) override;
    float getParameterDefaultValue (int index) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const juce::String getInputChannelName (int channelIndex) const override  { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override  { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }

    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    //==============================================================================
    // The editor's way to change program parameter 0..183.
    void setSynthParameter (int index, int value, bool endGestureNow, bool sendToSynth);
    void beginGesture (int index);
    void endGesture (int index);
    juce::String getMidiParameterName (int index) const;
    void updateSampleRate (int rate);

    // A program chunk of the given 256 bytes (the library's program export).
    void makeProgramChunk (const juce::Array<juce::uint8>& program, juce::MemoryBlock& destData) const;

    // The size a new editor opens at on a display with this usable area (the
    // screen without task bars, in the display's logical pixels).
    static juce::Rectangle<int> editorSizeForUserArea (int usableWidth, int usableHeight) noexcept;

    int getHostValue (int index) const noexcept;
    bool isVst2() const noexcept { return midiState.isVst2; }
    Bank_Program& getProgramBank() noexcept { return *programBank; }

    //==============================================================================
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;
    std::atomic<int> lastUIWidth { 1191 }, lastUIHeight { 700 };
    MidiCntrState midiState;

private:
    static BusesProperties defaultBuses();
    static int scaleOf (const MidiCntrState&, int index) noexcept;
    static int initialHostValue (int index) noexcept;
    void sendProgramParameter (int index, int value, int delayMs);
    void notifyHostOfValue (int index, int value);
    bool isOwnValueHandedBack (int index, int value);
    void noteBlockLength (int numSamples, double sampleRate) noexcept;

    // The steps of a block.
    double followSampleRate() noexcept;
    void readPlayHead();
    bool makeClock (MIDI_PORTS_Control& ports, int numSamples, double sampleRate, bool offline);
    BlockPlacement placeBlock (int numSamples, double sampleRate, bool outputOpen, bool offline, bool sends);
    double automationDueMs() noexcept;

    static constexpr int maxHostIndex = 1000;
    std::array<std::atomic<int>, maxHostIndex> hostValues {};
    std::array<juce::uint8, maxHostIndex> gestureFlags {};
    juce::Array<juce::int16> pendingGestures;

    // What this instance told the host, until the host has handed it back;
    // guarded by the engine's lock. On the heap: hosts and tests may keep a
    // processor on a thread's stack, which is small on Windows.
    const std::unique_ptr<HostEchoes> hostEchoes = std::make_unique<HostEchoes>();

    // The length of the host's latest block in milliseconds (0 before the
    // host has told it): a host hands an edit back within a few of its blocks.
    std::atomic<double> hostBlockMs { 0.0 };

    MidiClockSender clock;
    juce::MidiBuffer clockBuffer, clockOut;
    juce::CriticalSection clockLock;
    std::uint32_t outputChangesSeen = 0;   // under clockLock

    // The audio thread's own; prepareToPlay asks it to start afresh. Where
    // its next block starts is published for the automation, which hosts may
    // hand in on other threads; when the latest send made beside the line
    // (automation, an off-line block's answers) is due goes back to it.
    AudioTimeline timeline;
    std::atomic<int> announcedBlockSize { 0 };
    std::atomic<bool> timelineRestartDue { true };
    std::atomic<double> lineNextMs { AudioTimeline::noTime };
    std::atomic<double> besideLineMs { AudioTimeline::noTime };   // written under the engine's lock

    std::unique_ptr<Bank_Program> programBank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NuvrelAudioProcessor)
};

// Tags of the host state chunks (also the bytes of the preset bank and preset files).
namespace StateChunks
{
    constexpr const char* bankTag = "MophoPluginBankVersion100";
    constexpr int bankTagSize = 25;
    constexpr int bankChunkSize = bankTagSize + bankBytes + programRecordSize + 1; // 33050
    constexpr const char* programTag = "MophoPluginSettingsVersion100";
    constexpr int programTagSize = 29;
    constexpr int programChunkSize = programTagSize + programRecordSize;           // 285
}
