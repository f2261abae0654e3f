#include <benchmark/benchmark.h>

#include "bench/BenchRatios.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "support/MemoryMidiPorts.h"
#include "support/TempSettingsFolder.h"

#include <cmath>

namespace
{
    // An empty processor with the plug-in's buses: its block passes the input
    // to the output as JUCE defines it (the input channels are the output's,
    // outputs with no input carry silence), and does nothing else. The
    // plug-in's block is read against it.
    struct PassThrough final : juce::AudioProcessor
    {
        PassThrough() : juce::AudioProcessor (BusesProperties()
                                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}
        const juce::String getName() const override { return "pass"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
                buffer.clear (ch, 0, buffer.getNumSamples());
        }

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

    // A host's side of a block, the same for every processor, as JUCE's
    // plug-in wrappers do it: the host's input goes into the processor's
    // buffer, the processor runs it through its AudioProcessor interface, and
    // the buffer goes to the host's output. The processor pointer is hidden
    // from the optimiser, so the call stays a virtual call on a processor the
    // compiler cannot see into, and every block's memory is really written.
    void runBlocks (benchmark::State& state, juce::AudioProcessor& processor)
    {
        constexpr int channels = 2, samples = 512;
        processor.setPlayConfigDetails (channels, channels, 44100.0, samples);
        processor.prepareToPlay (44100.0, samples);

        juce::AudioBuffer<float> hostInput (channels, samples), hostOutput (channels, samples), buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                hostInput.setSample (ch, i, std::sin (0.05f * (float) (i + 7 * ch)));
        juce::MidiBuffer midi;

        auto* host = &processor;
        benchmark::DoNotOptimize (host);

        for (auto _ : state)
        {
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, hostInput, ch, 0, samples);

            host->processBlock (buffer, midi);

            for (int ch = 0; ch < channels; ++ch)
                hostOutput.copyFrom (ch, 0, buffer, ch, 0, samples);

            benchmark::DoNotOptimize (hostOutput.getReadPointer (channels - 1));
            benchmark::ClobberMemory();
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

static const BenchRatio processBlockRatio ("BM_ProcessBlock512_NoMidi", "BM_ProcessBlock512_PassThroughBaseline");
