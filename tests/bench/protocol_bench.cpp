#include <benchmark/benchmark.h>

#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "support/EventWaiter.h"
#include "support/MemoryMidiPorts.h"
#include "support/MophoEmulator.h"
#include "support/TempSettingsFolder.h"

// The benchmark target builds only the *_bench.cpp files, so the emulator's
// implementation comes in here.
#include "support/MophoEmulator.cpp"

namespace
{
    // An output that takes everything and keeps nothing, so a long run measures
    // the plug-in and not a growing record.
    struct NullOutput final : MidiOutputSink
    {
        void sendMessageNow (const juce::MidiMessage&, double, double) override {}
    };
}

// One bank (128 requests and 128 program dumps) from a synth paced at MIDI
// wire speed. "ratio_to_wire" is the time taken over the time the bytes
// alone need on the two cables; 1.0 would mean the plug-in adds nothing.
static void BM_BankReceiveAtWireSpeed (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempSettingsFolder settings;
    NuvrelAudioProcessor processor (std::make_unique<MemoryDeviceProvider>(), false);
    auto& engine = processor.midiState;

    MophoEmulator synth;
    synth.setWireSpeed (true);
    synth.connect (*engine.ports, engine);
    EventWaiter waiter (engine);

    const double wireMs = 128 * MophoEmulator::wireMs (7 + 300);
    double totalMs = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        waiter.take();
        const double start = juce::Time::getMillisecondCounterHiRes();

        engine.transferActive = true;
        engine.transferMode = transferReceiveBank;
        engine.bankReceive = true;
        engine.sendSysexRequest (5, 0, 0);

        if (! waiter.waitFor (bankReceiveDone, 60000))
        {
            state.SkipWithError ("the bank receive did not finish");
            break;
        }

        const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        state.SetIterationTime (elapsed / 1000.0);
        totalMs += elapsed;
        ++runs;

        engine.transferActive = false;
        engine.bankReceive = false;
        engine.transferMode = transferNone;
        synth.waitUntilIdle();
    }

    state.counters["wire_ms"] = wireMs;
    if (runs > 0)
        state.counters["ratio_to_wire"] = totalMs / runs / wireMs;
}
BENCHMARK (BM_BankReceiveAtWireSpeed)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

// One 512-sample block at 44.1 kHz with 0 or 64 host events (notes, passed to
// the synth and interpreted), the output open.
static void BM_ProcessBlockWithHostEvents (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempSettingsFolder settings;
    NuvrelAudioProcessor processor (std::make_unique<MemoryDeviceProvider>(), false);
    processor.midiState.ports->setOutput (std::make_unique<NullOutput>());

    processor.setPlayConfigDetails (2, 2, 44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();

    const int numEvents = (int) state.range (0);
    juce::MidiBuffer events, midi;
    for (int i = 0; i < numEvents; ++i)
    {
        const int note = 36 + i / 2;
        events.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                    : juce::MidiMessage::noteOff (1, note),
                         i * 8);
    }
    midi.ensureSize (4096);

    for (auto _ : state)
    {
        midi.clear();
        midi.addEvents (events, 0, -1, 0);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
    }

    state.SetItemsProcessed ((std::int64_t) state.iterations() * numEvents);
}
BENCHMARK (BM_ProcessBlockWithHostEvents)->Arg (0)->Arg (64);
