#pragma once

#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "support/MemoryMidiPorts.h"

// Builds a working processor headless, on a fresh temporary settings folder,
// with in-memory MIDI ports. Every test starts the same way.
struct TestProcessor
{
    explicit TestProcessor (bool vst2 = false, bool openOutput = true)
        : folder (juce::File::createTempFile ("tarsivo-settings"))
    {
        folder.createDirectory();
        setSettingsFolderOverride (folder);

        auto p = std::make_unique<MemoryDeviceProvider>();
        provider = p.get();
        processor = std::make_unique<NuvrelAudioProcessor> (std::move (p), vst2);

        if (openOutput)
        {
            auto out = std::make_unique<RecordingOutput>();
            output = out.get();
            processor->midiState.ports->setOutput (std::move (out));
            output->take();
        }
    }

    ~TestProcessor()
    {
        processor.reset();
        setSettingsFolderOverride ({});
        folder.deleteRecursively();
    }

    NuvrelAudioProcessor& operator*()  { return *processor; }
    NuvrelAudioProcessor* operator->() { return processor.get(); }
    MidiCntrState& state()             { return processor->midiState; }
    Bank_Program& presets()            { return processor->getProgramBank(); }

    juce::File folder;
    MemoryDeviceProvider* provider = nullptr;
    RecordingOutput* output = nullptr;
    std::unique_ptr<NuvrelAudioProcessor> processor;
};

// Collects every posted event, as an open editor would.
struct EventCollector final : public MidiCntrStateListener
{
    explicit EventCollector (MidiCntrState& s) : state (s) { state.addListener (this); }
    ~EventCollector() override { state.removeListener (this); }

    void midiStateChanged (MidiCntrState*) override { ++calls; }

    std::vector<ModelEvent> take()
    {
        std::vector<ModelEvent> events;
        for (auto e : state.drainEvents())
            events.push_back (e);
        return events;
    }

    MidiCntrState& state;
    int calls = 0;
};
