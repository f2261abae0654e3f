#include <benchmark/benchmark.h>

#include "core/MidiClockSender.h"

// One 512-sample block while the host plays at 120 bpm and 44100 Hz, the way
// the processor calls it on the audio thread.
static void BM_MidiClockBlockWhilePlaying (benchmark::State& state)
{
    constexpr int block = 512;
    constexpr double rate = 44100.0;

    MidiClockSender sender;
    juce::MidiBuffer buffer;
    buffer.ensureSize (2048);

    juce::AudioPlayHead::CurrentPositionInfo info;
    info.bpm = 120.0;
    info.isPlaying = true;
    const double quartersPerBlock = block * info.bpm / 60.0 / rate;

    for (auto _ : state)
    {
        sender.process (info, &buffer, block, rate);
        benchmark::DoNotOptimize (buffer.data.getRawDataPointer());
        buffer.clear();
        info.ppqPosition += quartersPerBlock;
    }
}
BENCHMARK (BM_MidiClockBlockWhilePlaying);
