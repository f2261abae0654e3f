#include <gtest/gtest.h>

// A broken invariant of a fuzz target fails the test instead of ending the process.
#define TARSIVO_FUZZ_CHECKS_THROW 1
#include "fuzz/FuzzTargets.h"

// Inputs that once broke a reader (tests/fixtures/fuzz, each named after its
// fuzz target: "<target>-<what>"), fed through that target's path again.

namespace
{
    juce::File fuzzFixtures()
    {
        return juce::File (TARSIVO_FIXTURES_DIR).getChildFile ("fuzz");
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    const fuzz::NamedTarget* targetFor (const juce::File& fixture)
    {
        const auto name = fixture.getFileName().upToFirstOccurrenceOf ("-", false, false);
        for (const auto& target : fuzz::allTargets)
            if (name == target.name)
                return &target;
        return nullptr;
    }
}

TEST (FuzzRegressions, EveryFixtureRunsCleanThroughItsTarget)
{
    auto fixtures = fuzzFixtures().findChildFiles (juce::File::findFiles, false);
    fixtures.sort();
    ASSERT_FALSE (fixtures.isEmpty());

    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.getFileName().toStdString());
        const auto* target = targetFor (fixture);
        ASSERT_NE (target, nullptr) << "no fuzz target of that name";

        const auto input = bytesOf (fixture);
        fuzz::Session session;
        EXPECT_NO_THROW (target->run (session, static_cast<const std::uint8_t*> (input.getData()), input.getSize()));
    }
}

TEST (FuzzRegressions, APortNameSpeltWithSurplusBytesIsSavedWhole)
{
    // The output name holds U+8590 in four bytes where UTF-8 needs three.
    const auto input = bytesOf (fuzzFixtures().getChildFile ("port_file-overlong_name.dat"));
    fuzz::Session session;
    getPortSettingsFilePath().replaceWithData (input.getData(), input.getSize());

    MidiCntrState state (fuzz::makeDevices());
    ASSERT_TRUE (state.writePortSettings());

    const auto saved = readWholeFile (getPortSettingsFilePath());
    EXPECT_EQ (std::string (static_cast<const char*> (saved.getData()), saved.getSize()),
               std::string ("Mn\x0f o\xf0\x88\x96\x90 Out\x10NONE\x11" "0\x12"));
}

TEST (FuzzRegressions, LongSettingsFilesReadWhole)
{
    const struct { const char* file; int items; int firstLength; } cases[] =
    {
        { "settings_file-many_items.dat",  25600, 0 },       // every item empty
        { "settings_file-latin1_item.dat", 1,     100000 },  // one item of 0xE9 bytes, not UTF-8
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto items = parseSettingsText (readSettingsText (fuzzFixtures().getChildFile (c.file)));
        ASSERT_EQ (items.size(), c.items);
        EXPECT_EQ (items[0].length(), c.firstLength);
        EXPECT_TRUE (items[0].containsOnly (juce::String::charToString (0xe9)));
    }
}

// Past the fuzzer's reach (it makes inputs of a few kilobytes): a library
// file one byte above the limit is refused through the target's path too.
TEST (FuzzRegressions, ALibraryFileAboveTheLimitIsRefused)
{
    const std::vector<std::uint8_t> input ((size_t) LibraryFileFormat::maxFileBytes + 1, 0x41);
    fuzz::Session session;
    EXPECT_NO_THROW (fuzz::libraryFile (session, input.data(), input.size()));
    EXPECT_EQ (session.getList().getNumRecords(), 0);
}
