/*
 * Builds one synthetic library image of 10,000 records, the same bytes on every run, and times
 * four VekFile operations on it: loading, filtering by category, writing to a temporary file and
 * importing. Each benchmark holds its own JUCE initialiser and VekFile. All four share the image,
 * which is built on its first use outside any timing loop. Items processed count numRecords per
 * iteration, while the save benchmark counts bytes of the image instead.
 */
#include "librarian/VekFile.h"

#include <benchmark/benchmark.h>

// A library of 10,000 records: loading its file image, filtering it by
// category, saving it, and importing it from a library file (where the
// duplicates of one source are dropped).
namespace
{
    constexpr int numRecords = 10000;

    juce::MemoryBlock makeLibraryImage()
    {
        // Records are stored one after another, each programRecordSize bytes long, with nothing in
        // between.
        juce::MemoryBlock records ((size_t) numRecords * programRecordSize);
        auto* bytes = static_cast<juce::uint8*> (records.getData());
        // A fixed seed gives an identical image on every run.
        juce::Random random (1234);

        for (int i = 0; i < numRecords; ++i)
        {
            auto* r = bytes + (size_t) i * programRecordSize;
            for (int b = 0; b < programRecordSize; ++b)
                r[b] = (juce::uint8) random.nextInt (128);
            // Categories cycle through 0..25. 10000 = 26 * 384 + 16, so categories 0..15 hold 385
            // records each and 16..25 hold 384.
            r[programCategoryOffset] = (juce::uint8) (i % 26);
            writeProgramName (r, "Program " + juce::String (i));
        }

        return LibraryFileFormat::buildImage (records.getData(), records.getSize());
    }

    const juce::MemoryBlock& libraryImage()
    {
        // The function-local static is built once, on the first call, which every benchmark makes
        // before its loop.
        static const auto image = makeLibraryImage();
        return image;
    }

    void BM_LoadLibrary (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto& image = libraryImage();
        VekFile list;

        for (auto _ : state)
        {
            list.loadLibraryFileImage (image.getData(), image.getSize());
            benchmark::DoNotOptimize (list.getNumRows());
        }

        state.SetItemsProcessed (state.iterations() * numRecords);
    }

    void BM_FilterLibrary (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto& image = libraryImage();
        VekFile list;
        list.loadLibraryFileImage (image.getData(), image.getSize());
        int category = 0;

        for (auto _ : state)
        {
            list.setFilterCategory (category);
            list.applyFilter (1);
            // The category changes on every iteration, so consecutive filters never repeat the
            // same one.
            category = (category + 1) % 26;
            benchmark::DoNotOptimize (list.getNumRows());
        }

        state.SetItemsProcessed (state.iterations() * numRecords);
    }

    void BM_SaveLibrary (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto& image = libraryImage();
        VekFile list;
        list.loadLibraryFileImage (image.getData(), image.getSize());

        // createTempFile gives a path that is then made into a directory. Every iteration
        // overwrites the same file inside it.
        const auto folder = juce::File::createTempFile ("tarsivo-library-bench");
        folder.createDirectory();
        const auto file = folder.getChildFile ("bench.m_l");

        for (auto _ : state)
            if (! list.writeLibraryFile (file))
                state.SkipWithError ("the library could not be written");

        folder.deleteRecursively();
        // Throughput uses the size of the image that was loaded, not the size of the written file.
        state.SetBytesProcessed (state.iterations() * (int64_t) image.getSize());
    }

    void BM_ImportLibraryFile (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto& image = libraryImage();
        VekFile list;

        for (auto _ : state)
        {
            list.importRecords (image, LibraryFileFormat::headerSize);
            benchmark::DoNotOptimize (list.getNumImportRecords());
        }

        state.SetItemsProcessed (state.iterations() * numRecords);
    }
}

BENCHMARK (BM_LoadLibrary)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FilterLibrary)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SaveLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportLibraryFile)->Unit (benchmark::kMillisecond);
