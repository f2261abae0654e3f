#include <benchmark/benchmark.h>

#include "core/NuvrelAudioProcessor.h"
#include "support/MemoryMidiPorts.h"
#include "support/TempSettingsFolder.h"

// The audio thread's share of a send to the synth: queueing the messages for
// the output's sender thread, which hands them to a device that takes them at
// once. The benchmark queues far faster than any host, so outside the timing
// it lets the sender catch up now and then; "dropped" counts messages that
// still found the queue full (it should stay 0).

namespace
{
    struct DiscardingOutput final : MidiOutputSink
    {
        void sendMessageNow (const juce::MidiMessage&, double, double) override {}
        void attachedTo (MidiOutputSender& s) override { sender = &s; }
        MidiOutputSender* sender = nullptr;
    };

    constexpr int sendsBetweenCatchUps = 512;

    template <typename Send>
    void runSends (benchmark::State& state, Send&& send)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        TempSettingsFolder settings;
        NuvrelAudioProcessor processor (std::make_unique<MemoryDeviceProvider>(), false);
        auto& engine = processor.midiState;
        auto output = std::make_unique<DiscardingOutput>();
        auto* device = output.get();
        engine.ports->setOutput (std::move (output));

        int i = 0;
        for (auto _ : state)
        {
            send (engine, i++);

            if (i % sendsBetweenCatchUps == 0)
            {
                state.PauseTiming();
                device->sender->deliverQueued();
                state.ResumeTiming();
            }
        }

        state.counters["dropped"] = engine.ports->getDroppedMessages();
    }
}

// An automated parameter: a complete NRPN (four controllers), as when the host
// automates several parameters in turn.
static void BM_QueueParameterNrpn (benchmark::State& state)
{
    runSends (state, [] (MidiCntrState& engine, int i)
    {
        engine.sendParameterNrpn (i % 2 == 0 ? 20 : 21, i % 128, 0);
    });
}
BENCHMARK (BM_QueueParameterNrpn);

// One controller, as from a host's controller parameter.
static void BM_QueueController (benchmark::State& state)
{
    runSends (state, [] (MidiCntrState& engine, int i)
    {
        engine.ports->sendController (1, 7, i % 128);
    });
}
BENCHMARK (BM_QueueController);
