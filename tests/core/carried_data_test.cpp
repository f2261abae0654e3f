/*
 * Checks the data built into the program. The default edit buffer dump must unpack to a record
 * with every byte given. The factory image must have its marker text at both ends, the stated size
 * and the stated section offsets. All 384 factory programs must be distinct, lie within each
 * parameter's table range, carry a category and have a readable, unique name.
 */
#include "core/CarriedData.h"
#include "core/ParameterTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
ProgramRecord unpackDefault()
{
    ProgramRecord r;
    // The packed data starts 4 bytes into the dump, after the 4 header bytes checked in the first
    // test.
    unpackProgram (getDefaultEditBufferDump() + 4, r.data());
    return r;
}

ProgramRecord factoryRecord (int index)
{
    ProgramRecord r;
    // The index runs across all three sections as one run of records after the head, so index 128
    // is the first program of the second section.
    std::copy_n (getFactoryBankImage() + factoryBankImageHeadSize + index * programRecordSize, programRecordSize, r.begin());
    return r;
}
} // namespace

TEST (CarriedData, DefaultEditBufferDumpIsTheInitialProgram)
{
    const auto* dump = getDefaultEditBufferDump();
    EXPECT_EQ (dump[0], 0xf0);
    EXPECT_EQ (dump[1], 0x01);
    EXPECT_EQ (dump[2], 0x27);
    EXPECT_EQ (dump[3], 0x03);
    EXPECT_EQ (dump[editBufferDumpSize - 1], 0xf7);
    // Every byte between the start and end markers must be below 0x80.
    for (int i = 1; i < editBufferDumpSize - 1; ++i)
        ASSERT_LT (dump[i], 0x80) << i;

    // Any byte not listed here must be zero; the name is added below at offsets 184 to 199.
    std::map<int, int> expected = {
        { 0, 24 },   { 1, 49 },   { 2, 1 },    { 4, 1 },    { 6, 24 },   { 7, 51 },   { 8, 1 },
        { 10, 1 },   { 14, 2 },   { 15, 4 },   { 16, 64 },  { 20, 148 }, { 24, 1 },   { 25, 127 },
        { 33, 127 }, { 38, 64 },  { 39, 64 },  { 41, 120 }, { 42, 80 },  { 47, 80 },  { 52, 80 },
        { 57, 80 },  { 63, 127 }, { 72, 127 }, { 75, 127 }, { 78, 127 }, { 81, 127 }, { 83, 127 },
        { 85, 127 }, { 87, 127 }, { 89, 127 }, { 91, 127 }, { 96, 60 },  { 97, 100 }, { 99, 60 },
        { 101, 120 }, { 102, 2 }, { 107, 1 },  { 108, 2 },  { 109, 9 },  { 111, 5 },  { 112, 11 },
        { 113, 44 }, { 114, 23 },
        { 200, 16 }, { 201, 32 }, { 202, 64 }, { 203, 128 }, { 204, 1 }, { 208, 2 },  { 212, 4 },
        { 216, 8 },  { 220, 16 }, { 224, 32 }, { 228, 64 }, { 232, 128 }, { 237, 1 }, { 241, 2 },
        { 245, 4 },  { 249, 8 },  { 253, 16 },
    };

    const char* name = "Initial Program ";
    for (int k = 0; k < 16; ++k)
        expected[184 + k] = (juce::uint8) name[k];

    const auto record = unpackDefault();
    for (int i = 0; i < programRecordSize; ++i)
        ASSERT_EQ (record[(size_t) i], expected.count (i) ? expected[i] : 0) << "byte " << i;
}

TEST (CarriedData, FactoryImageLayout)
{
    const auto* image = reinterpret_cast<const char*> (getFactoryBankImage());
    EXPECT_EQ (std::string (image, 13), "Mopho  Data >");
    EXPECT_EQ (std::string (image + factoryBankImageSize - 13, 13), "< Mopho  Data");
    // 98330 is 13 + 3 * 32768 + 13: the head marker, three sections and the tail marker.
    EXPECT_EQ (factoryBankImageSize, 98330);
    EXPECT_EQ (factoryBankOffset (2), 13 + 2 * 32768);
}

TEST (CarriedData, FactoryProgramsAreDistinctAndWithinTheirRanges)
{
    const auto& tables = getParameterTables();
    std::set<ProgramRecord> records;
    std::set<juce::String> names;

    for (int i = 0; i < 3 * programsPerBank; ++i)
    {
        const auto r = factoryRecord (i);
        records.insert (r);

        // The bytes before programNameOffset are parameters, and each is checked against its min
        // and max in the tables.
        for (int p = 0; p < programNameOffset; ++p)
        {
            ASSERT_GE (r[(size_t) p], tables.getMin (p)) << "program " << i << " parameter " << p;
            ASSERT_LE (r[(size_t) p], tables.getMax (p)) << "program " << i << " parameter " << p;
        }

        ASSERT_GE (r[programCategoryOffset], 1) << "program " << i << " has a category";
        ASSERT_LE (r[programCategoryOffset], 25) << "program " << i;

        // Readable names: 16 printable characters, starting with a letter.
        for (int k = 0; k < programNameLength; ++k)
            ASSERT_TRUE (r[(size_t) (programNameOffset + k)] >= 32 && r[(size_t) (programNameOffset + k)] < 127) << "program " << i;
        ASSERT_TRUE (juce::CharacterFunctions::isLetter ((char) r[programNameOffset])) << "program " << i;

        names.insert (readProgramName (r.data(), r.size()));
    }

    // A set holds each value once, so 384 records and 384 names mean no two factory programs share
    // either.
    EXPECT_EQ (records.size(), 384u);
    EXPECT_EQ (names.size(), 384u);
}
