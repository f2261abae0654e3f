#pragma once

#include "core/NuvrelAudioProcessor.h"
#include "support/MemoryMidiPorts.h"
#include "support/TempSettingsFolder.h"

// Builds a working processor headless, on a fresh temporary settings folder,
// with in-memory MIDI ports. Every test starts the same way.
struct TestProcessor : public TempSettingsFolder
{
    explicit TestProcessor (bool vst2 = false, bool openOutput = true)
    {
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

    NuvrelAudioProcessor& operator*()  { return *processor; }
    NuvrelAudioProcessor* operator->() { return processor.get(); }
    MidiCntrState& state()             { return processor->midiState; }
    Bank_Program& presets()            { return processor->getProgramBank(); }

    MemoryDeviceProvider* provider = nullptr;
    RecordingOutput* output = nullptr;
    std::unique_ptr<NuvrelAudioProcessor> processor;   // a member, so it goes before its settings folder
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
