/*
 * Times conversions of the factory programs between record, packed and edit-buffer-dump forms. The
 * input is three banks read from the factory bank image just past its head. Each benchmark
 * prepares its input outside the timing loop, then converts all numPrograms programs in every
 * iteration, so items processed are programs.
 */
#include "core/CarriedData.h"
#include "core/DSI_Program.h"
#include "core/ProgramRecord.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int numPrograms = 3 * programsPerBank;

// Records are laid out contiguously, programRecordSize bytes apart, after a head of
// factoryBankImageHeadSize bytes. The image must hold at least numPrograms records.
const juce::uint8* factoryPrograms() { return getFactoryBankImage() + factoryBankImageHeadSize; }

// Packs the programs once, outside any timing loop, to give the unpack benchmark its input.
std::vector<PackedProgramRecord> packedFactoryPrograms()
{
    std::vector<PackedProgramRecord> packed ((size_t) numPrograms);
    for (int i = 0; i < numPrograms; ++i)
        packProgram (factoryPrograms() + i * programRecordSize, programRecordSize, packed[(size_t) i].data());
    return packed;
}

void BM_PackAllBanks (benchmark::State& state)
{
    std::vector<PackedProgramRecord> packed ((size_t) numPrograms);

    for (auto _ : state)
    {
        for (int i = 0; i < numPrograms; ++i)
            packProgram (factoryPrograms() + i * programRecordSize, programRecordSize, packed[(size_t) i].data());
        // DoNotOptimize and ClobberMemory together keep the packed writes from being dropped as
        // unused.
        benchmark::DoNotOptimize (packed.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * numPrograms);
}

void BM_UnpackAllBanks (benchmark::State& state)
{
    const auto packed = packedFactoryPrograms();
    std::vector<ProgramRecord> records ((size_t) numPrograms);

    for (auto _ : state)
    {
        for (int i = 0; i < numPrograms; ++i)
            unpackProgram (packed[(size_t) i].data(), records[(size_t) i].data());
        benchmark::DoNotOptimize (records.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * numPrograms);
}

void BM_DSI_ProgramMakeEditBufferDumpAllBanks (benchmark::State& state)
{
    std::vector<juce::Array<juce::uint8>> records;
    // The records are copied into Arrays beforehand, so the copy stays out of the loop and only
    // setData and the dump are timed.
    for (int i = 0; i < numPrograms; ++i)
        records.emplace_back (factoryPrograms() + i * programRecordSize, programRecordSize);

    DSI_Program program;

    for (auto _ : state)
    {
        for (const auto& r : records)
        {
            program.setData (r);
            // A new dump is returned on each call, so building it is inside the measured time.
            auto dump = program.makeEditBufferDump();
            benchmark::DoNotOptimize (dump.getRawDataPointer());
        }
    }

    state.SetItemsProcessed (state.iterations() * numPrograms);
}

void BM_DSI_ProgramLoadFromSysexAllBanks (benchmark::State& state)
{
    std::vector<juce::Array<juce::uint8>> dumps;
    for (int i = 0; i < numPrograms; ++i)
    {
        juce::Array<juce::uint8> dump;
        // The array is sized to editBufferDumpSize first, because makeEditBufferDumpBytes writes
        // through the raw pointer.
        dump.resize (editBufferDumpSize);
        makeEditBufferDumpBytes (factoryPrograms() + i * programRecordSize, programRecordSize, dump.getRawDataPointer());
        dumps.push_back (std::move (dump));
    }

    DSI_Program program;

    for (auto _ : state)
    {
        for (const auto& d : dumps)
        {
            program.loadFromSysex (d);
            benchmark::DoNotOptimize (program.data.getRawDataPointer());
        }
    }

    state.SetItemsProcessed (state.iterations() * numPrograms);
}
} // namespace

BENCHMARK (BM_PackAllBanks);
BENCHMARK (BM_UnpackAllBanks);
BENCHMARK (BM_DSI_ProgramMakeEditBufferDumpAllBanks);
BENCHMARK (BM_DSI_ProgramLoadFromSysexAllBanks);
