#include <benchmark/benchmark.h>

#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "support/MemoryMidiPorts.h"
#include "support/TempSettingsFolder.h"

namespace
{
    // JUCE's plainest processor: the baseline the plug-in's block is read against.
    struct PassThrough final : juce::AudioProcessor
    {
        PassThrough() : juce::AudioProcessor (BusesProperties()
                                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}
        const juce::String getName() const override { return "pass"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return true; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    template <typename Processor>
    void runBlocks (benchmark::State& state, Processor& processor)
    {
        processor.setPlayConfigDetails (2, 2, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
}

static void BM_ProcessBlock512_NoMidi (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempSettingsFolder settings;
    NuvrelAudioProcessor processor (std::make_unique<MemoryDeviceProvider>(), false);
    processor.midiState.ports->setOutput (std::make_unique<RecordingOutput>());
    runBlocks (state, processor);
}
BENCHMARK (BM_ProcessBlock512_NoMidi);

static void BM_ProcessBlock512_PassThroughBaseline (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PassThrough processor;
    runBlocks (state, processor);
}
BENCHMARK (BM_ProcessBlock512_PassThroughBaseline);
