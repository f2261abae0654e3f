/*
 * Tests how a 256-byte program record is packed into 7-bit MIDI data and framed into edit-buffer
 * and program sysex dumps. It also tests DSI_Program's loading, name handling and dump collection.
 * Helpers in the anonymous namespace build records, dumps and hex strings of the name field. Each
 * test creates its own DSI_Program objects, so tests share no state, and seeded juce::Random
 * objects make every run check the same bytes. The packing tests pin exact offsets: group n of
 * seven record bytes starts at packed offset 8n, with its high-bit byte first.
 */
#include "core/CarriedData.h"
#include "core/DSI_Program.h"
#include "core/ProgramRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using Bytes = juce::Array<juce::uint8>;

// Each byte takes a value from 0 to 255, so about half have bit 7 set and the packing has high
// bits to carry.
ProgramRecord randomRecord (juce::Random& random)
{
    ProgramRecord r;
    for (auto& b : r)
        b = (juce::uint8) random.nextInt (256);
    return r;
}

Bytes toArray (const ProgramRecord& r) { return Bytes (r.data(), (int) r.size()); }

Bytes defaultDump() { return Bytes (getDefaultEditBufferDump(), defaultEditBufferDumpSize); }

// The array is sized first because makeProgramDumpBytes writes through a raw pointer and cannot
// grow it.
Bytes programDumpOf (int bank, int slot, const ProgramRecord& r)
{
    Bytes dump;
    dump.resize (programDumpSize);
    makeProgramDumpBytes (bank, slot, r.data(), r.size(), dump.getRawDataPointer());
    return dump;
}

// Builds the name field, record bytes 184..199, as 16 two-digit hex values separated by single
// spaces, for example "48 69 20 ..." for "Hi". It is used only in failure messages.
juce::String nameBytes (const Bytes& data)
{
    juce::String s;
    for (int k = 184; k < 200; ++k)
        s << juce::String::toHexString (data[k]).paddedLeft ('0', 2) << (k < 199 ? " " : "");
    return s;
}
} // namespace

//==============================================================================
TEST (ProgramPacking, RandomRecordsSurvivePackAndUnpack)
{
    // A fixed seed makes a failure reproduce with the same 50 records.
    juce::Random random (1234);

    for (int i = 0; i < 50; ++i)
    {
        const auto record = randomRecord (random);

        PackedProgramRecord packed;
        packProgram (record.data(), record.size(), packed.data());
        // Bit 7 must be clear in every packed byte, since the high bits move into each group's
        // leading byte.
        for (auto b : packed)
            ASSERT_LT (b, 0x80) << "packed bytes must be MIDI data bytes";

        ProgramRecord back;
        // unpackProgram takes no length and fills the whole record from the packed bytes.
        unpackProgram (packed.data(), back.data());
        ASSERT_EQ (back, record);

        // The same through DSI_Program's dump and reader, bytes 200..255 included.
        DSI_Program program;
        program.setData (toArray (record));
        DSI_Program reader;
        ASSERT_TRUE (reader.loadFromSysex (program.makeEditBufferDump()));
        ASSERT_EQ (reader.data, toArray (record));
    }
}

TEST (ProgramPacking, GroupsCarryTheHighBitsFirst)
{
    // Record bytes 14..20 form group 2, packed at offsets 16..23.
    ProgramRecord record {};
    // Only 0x94, the seventh byte of the group, has bit 7 set. So the high-bit byte is 0x40 (bit
    // 6), 0x94 is stored as 0x14, and the other bytes pass unchanged.
    const juce::uint8 group[] = { 0x02, 0x04, 0x40, 0x00, 0x00, 0x00, 0x94 };
    std::copy (std::begin (group), std::end (group), record.begin() + 14);

    PackedProgramRecord packed;
    packProgram (record.data(), record.size(), packed.data());

    const juce::uint8 expected[] = { 0x40, 0x02, 0x04, 0x40, 0x00, 0x00, 0x00, 0x14 };
    EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), packed.begin() + 16));

    // The last group holds record bytes 252..255 behind its high-bit byte.
    record.fill (0);
    // Since 256 = 36 * 7 + 4, the last group starts at 36 * 8 = 288 and has four data bytes. Bit 7
    // of byte 252 sets bit 0 and bit 7 of byte 255 sets bit 3, giving 0x09.
    record[252] = 0x81;
    record[255] = 0xff;
    packProgram (record.data(), record.size(), packed.data());
    const juce::uint8 lastGroup[] = { 0x09, 0x01, 0x00, 0x00, 0x7f };
    EXPECT_TRUE (std::equal (std::begin (lastGroup), std::end (lastGroup), packed.begin() + 288));
}

TEST (ProgramPacking, MissingBytesPackAsZeroAndExtraBytesAreNoPartOfTheRecord)
{
    std::array<juce::uint8, 300> longer;
    longer.fill (0xff);

    PackedProgramRecord packed;
    // Only ten source bytes are given, so record bytes 10..255 are packed as zero.
    packProgram (longer.data(), 10, packed.data());
    ProgramRecord back;
    unpackProgram (packed.data(), back.data());
    EXPECT_TRUE (std::all_of (back.begin(), back.begin() + 10, [] (auto b) { return b == 0xff; }));
    EXPECT_TRUE (std::all_of (back.begin() + 10, back.end(), [] (auto b) { return b == 0; }));

    // With 300 bytes of 0xff only the first 256 count, so the last high-bit byte gets just four
    // bits, 0x0f.
    packProgram (longer.data(), longer.size(), packed.data());
    EXPECT_EQ (packed[288], 0x0f) << "bytes past 255 must not leak into the last high-bit byte";
}

TEST (ProgramPacking, UnpackIgnoresUnusedBitsOfTheLastHighBitByte)
{
    PackedProgramRecord packed {};
    // Bits 4..6 of the last high-bit byte have no record byte behind them, so setting them must
    // change nothing.
    packed[288] = 0x70;
    ProgramRecord back;
    unpackProgram (packed.data(), back.data());
    EXPECT_TRUE (std::all_of (back.begin(), back.end(), [] (auto b) { return b == 0; }));
}

TEST (ProgramPacking, DumpFrames)
{
    juce::Random random (7);
    const auto r = randomRecord (random);

    // An edit-buffer dump is F0, three header bytes ending in 0x03, the packed record at 4..296,
    // and F7 at 297.
    std::array<juce::uint8, editBufferDumpSize> edit;
    makeEditBufferDumpBytes (r.data(), r.size(), edit.data());
    EXPECT_EQ (edit[0], 0xf0);
    EXPECT_EQ (edit[1], 0x01);
    EXPECT_EQ (edit[2], 0x27);
    EXPECT_EQ (edit[3], 0x03);
    EXPECT_EQ (edit[297], 0xf7);

    // A program dump has 0x02 as its fourth byte and puts bank and slot at offsets 5 and 6
    // counting from 1. It therefore carries the same packed bytes two places later and ends with
    // F7 at 299.
    const auto dump = programDumpOf (2, 127, r);
    const juce::uint8 head[] = { 0xf0, 0x01, 0x27, 0x02, 0x02, 0x7f };
    EXPECT_TRUE (std::equal (std::begin (head), std::end (head), dump.begin()));
    EXPECT_EQ (dump[299], 0xf7);
    EXPECT_TRUE (std::equal (edit.begin() + 4, edit.begin() + 297, dump.begin() + 6));
}

//==============================================================================
TEST (DSI_Program, NewProgramIsTheDefaultNamedUntitled)
{
    DSI_Program program;
    // A new program's name is padded with spaces to 16 characters.
    EXPECT_EQ (program.getName(), "Untitled        ");
    EXPECT_EQ (program.data.size(), programRecordSize);

    const auto dump = program.makeEditBufferDump();
    ASSERT_EQ (dump.size(), editBufferDumpSize);
    const juce::uint8 head[] = { 0xf0, 0x01, 0x27, 0x03, 0x00, 0x18, 0x31, 0x01 };
    EXPECT_TRUE (std::equal (std::begin (head), std::end (head), dump.begin()));
    EXPECT_EQ (dump.getLast(), 0xf7);
    // makeEditBufferDump keeps its result in sysexOut as well as returning it.
    EXPECT_EQ (program.sysexOut, dump);

    DSI_Program reader;
    reader.loadFromSysex (dump);
    EXPECT_EQ (reader.name, "Untitled        ");
}

TEST (DSI_Program, CarriedDefaultIsNamedInitialProgram)
{
    DSI_Program program;
    ASSERT_TRUE (program.loadFromSysex (defaultDump()));
    EXPECT_EQ (program.name, "Initial Program ");

    program.setName ("X");
    // loadDefault replaces a name set earlier with the one in the carried dump.
    program.loadDefault();
    EXPECT_EQ (program.name, "Initial Program ");
}

TEST (DSI_Program, LoadFromSysexGoesByLengthAlone)
{
    juce::Random random (99);
    const auto record = randomRecord (random);
    const auto editDump = [&] {
        Bytes d;
        d.resize (editBufferDumpSize);
        makeEditBufferDumpBytes (record.data(), record.size(), d.getRawDataPointer());
        d.set (0, 0x00); // a wrong header is not examined
        return d;
    }();

    // Accepted lengths are 256 (raw record), 298 (edit-buffer dump) and 300 (program dump). One
    // byte short of either dump, an empty message and 255 bytes are all refused.
    struct Case { const char* what; Bytes message; bool accepted; };
    const Case cases[] = {
        { "raw record",                  toArray (record),            true },
        { "edit-buffer dump without F0", editDump,                    true },
        { "program dump bank 2 slot 127", programDumpOf (2, 127, record), true },
        { "program dump bank 0 slot 0",  programDumpOf (0, 0, record), true },
        { "299 bytes",                   Bytes (programDumpOf (0, 0, record).begin(), 299), false },
        { "297 bytes",                   Bytes (editDump.begin(), 297), false },
        { "empty",                       Bytes(),                     false },
        { "255 bytes",                   Bytes (record.data(), 255),  false },
    };

    for (const auto& c : cases)
    {
        DSI_Program program;
        program.setName ("Before");
        // A refused message must leave both the record and the name as they were.
        const auto before = program.data;

        EXPECT_EQ (program.loadFromSysex (c.message), c.accepted) << c.what;

        if (c.accepted)
        {
            EXPECT_EQ (program.data, toArray (record)) << c.what;
            EXPECT_EQ (program.name, readProgramName (record.data(), record.size())) << c.what;
        }
        else
        {
            EXPECT_EQ (program.data, before) << c.what;
            // setName padded "Before" to 16 characters, and the refused load keeps that name.
            EXPECT_EQ (program.name, "Before          ") << c.what;
        }
    }
}

TEST (DSI_Program, HighDataBytesAreTakenWithoutComplaint)
{
    auto dump = defaultDump();
    dump.set (5, 0x98); // record byte 0 = 24 with a stray bit 7
    DSI_Program program;
    ASSERT_TRUE (program.loadFromSysex (dump));
    // The stray bit is kept in the record, not masked off.
    EXPECT_EQ (program.data[0], 0x98);
}

TEST (DSI_Program, UnpackDataReplacesTheRecord)
{
    DSI_Program program;
    // The record is first cut to ten bytes to show that unpackData restores the full 256.
    program.setData (Bytes (program.data.begin(), 10));
    // Offset 4 skips the edit-buffer header, leaving exactly the packed record.
    program.unpackData (Bytes (getDefaultEditBufferDump() + 4, packedProgramSize));
    ASSERT_EQ (program.data.size(), programRecordSize);
    EXPECT_EQ (readProgramName (program.data.begin(), 256), "Initial Program ");
}

TEST (DSI_Program, SetDataAndBlocks)
{
    DSI_Program program;

    Bytes longer;
    longer.resize (400);
    longer.fill (7);
    program.setData (longer);
    // A record longer than 256 bytes is cut to 256.
    EXPECT_EQ (program.data.size(), 256);

    // A short record reads as if zero-padded: its dump is that of the padded record.
    program.setData (Bytes (longer.begin(), 5));
    // A shorter record is stored as given, with no padding.
    EXPECT_EQ (program.data.size(), 5);
    DSI_Program reader;
    reader.loadFromSysex (program.makeEditBufferDump());
    EXPECT_EQ (reader.data[4], 7);
    EXPECT_EQ (reader.data[5], 0);
    // Five bytes end before the name field at 184, so the name reads as empty.
    EXPECT_EQ (program.getName(), "");

    juce::MemoryBlock block (256, true);
    program.setDataFromBlock (block);
    // A block of exactly 256 bytes replaces the record.
    EXPECT_EQ (program.data, Bytes (static_cast<const juce::uint8*> (block.getData()), 256));

    // Blocks of 255, 257 and 0 bytes leave the all-zero record from the previous step in place.
    program.setDataFromBlock (juce::MemoryBlock (255, true));
    program.setDataFromBlock (juce::MemoryBlock (257, true));
    program.setDataFromBlock ({});
    EXPECT_EQ (program.data.size(), 256) << "blocks of other sizes are ignored";
}

//==============================================================================
TEST (DSI_Program, NameWritingRule)
{
    // Each case gives the input, the name DSI_Program keeps, and the 16 bytes expected at record
    // offsets 184..199.
    struct Case { juce::String input; juce::String storedName; std::vector<int> bytes; };

    const auto blanks = [] (int n) { return std::vector<int> ((size_t) n, 32); };
    const auto join = [] (std::vector<int> a, const std::vector<int>& b) { a.insert (a.end(), b.begin(), b.end()); return a; };

    // The kept name is the input cut or space-padded to 16 characters. A written byte keeps its
    // character code only from 20 to 159, so 0x13, 0xa0 and 0xe9 are written as 32.
    const Case cases[] = {
        { "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOP",
          { 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80 } },
        { "Hi", "Hi              ", join ({ 72, 105 }, blanks (14)) },
        { "", "                ", blanks (16) },
        { juce::String::charToString (0xe9), juce::String::charToString (0xe9) + juce::String::repeatedString (" ", 15), blanks (16) },
        { juce::String::charToString (0x14) + juce::String::charToString (0x9f),
          juce::String::charToString (0x14) + juce::String::charToString (0x9f) + juce::String::repeatedString (" ", 14),
          join ({ 20, 159 }, blanks (14)) },
        { juce::String::charToString (0x13) + juce::String::charToString (0xa0) + "a",
          juce::String::charToString (0x13) + juce::String::charToString (0xa0) + "a" + juce::String::repeatedString (" ", 13),
          join ({ 32, 32, 97 }, blanks (13)) },
        // Characters, not encoded bytes, are counted: 16 two-byte characters fill the name exactly.
        { juce::String::repeatedString (juce::String::charToString (0x80), 17), juce::String::repeatedString (juce::String::charToString (0x80), 16),
          std::vector<int> (16, 0x80) },
    };

    for (const auto& c : cases)
    {
        DSI_Program program;
        program.setName (c.input);

        EXPECT_EQ (program.name, c.storedName) << c.input;

        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (program.data[184 + k], c.bytes[(size_t) k]) << c.input << " at " << k << ": " << nameBytes (program.data);
    }
}

TEST (DSI_Program, NameWritingTouchesOnlyTheNameBytes)
{
    DSI_Program program;
    const auto before = program.data;
    // setName must leave every byte outside 184..199 unchanged.
    program.setName ("Something else");

    for (int i = 0; i < 256; ++i)
    {
        if (i < 184 || i >= 200)
        {
            ASSERT_EQ (program.data[i], before[i]) << i;
        }
    }

    // A record too short to hold a name grows to hold it.
    program.setData (Bytes (before.begin(), 3));
    // The three-byte record is extended to 200 bytes, just enough to reach the end of the name
    // field.
    program.setName ("Short");
    EXPECT_EQ (program.data.size(), 200);
    EXPECT_EQ (program.getName(), "Short           ");
}

TEST (DSI_Program, NameReadingRule)
{
    ProgramRecord record {};
    // "Sixteen chars ok" fills all 16 name bytes, so no padding is involved.
    writeProgramName (record.data(), "Sixteen chars ok");

    struct Case { const char* what; std::function<void (Bytes&)> change; juce::String expected; };
    // Zero bytes are dropped without ending the name: byte 190 holds the 'n' at index 6, and
    // clearing it yields "Sixtee chars ok". Bytes from 128 read back as characters of the same
    // code, and only name bytes inside the record are read.
    const Case cases[] = {
        { "unchanged",             [] (Bytes&) {},                          "Sixteen chars ok" },
        { "byte 190 is 0",         [] (Bytes& d) { d.set (190, 0); },      "Sixtee chars ok" },
        { "all zero",              [] (Bytes& d) { for (int k = 184; k < 200; ++k) d.set (k, 0); }, "" },
        { "bytes 128..255",        [] (Bytes& d) { d.set (184, 0x80); d.set (199, 0xff); },
          juce::String::charToString (0x80) + "ixteen chars o" + juce::String::charToString (0xff) },
        { "record ends at 190",    [] (Bytes& d) { d.removeRange (190, 100); }, "Sixtee" },
        { "record ends before name", [] (Bytes& d) { d.removeRange (100, 200); }, "" },
    };

    for (const auto& c : cases)
    {
        auto data = toArray (record);
        c.change (data);

        DSI_Program program;
        program.setData (data);
        EXPECT_EQ (program.getName(), c.expected) << c.what;
        // setData refreshes the stored name, so it agrees with getName.
        EXPECT_EQ (program.name, c.expected) << c.what;
    }
}

//==============================================================================
TEST (DSI_Program, CollectProgramDumps)
{
    juce::Random random (3);
    const auto a = programDumpOf (0, 1, randomRecord (random));
    const auto b = programDumpOf (1, 2, randomRecord (random));

    // The three-byte F0 00 F7 message between the two program dumps is too short to be a frame.
    Bytes image;
    image.addArray (a);
    image.addArray ({ 0xf0, 0x00, 0xf7 });
    image.addArray (b);

    DSI_Program program;
    // Frames are appended one after another to data, and their count is both returned and kept in
    // dumpCount.
    EXPECT_EQ (program.collectProgramDumps (image), 2);
    EXPECT_EQ (program.dumpCount, 2);
    Bytes both (a);
    both.addArray (b);
    EXPECT_EQ (program.data, both);

    // An edit-buffer dump is too short to be a frame.
    EXPECT_EQ (program.collectProgramDumps (defaultDump()), 0);
    // A scan that finds no frame still clears the data left by the previous call.
    EXPECT_TRUE (program.data.isEmpty());

    // Any 300-byte F0..F7 stretch is a frame, whatever lies between.
    Bytes stretch;
    stretch.resize (300);
    stretch.fill (0x55);
    stretch.set (0, 0xf0);
    stretch.set (299, 0xf7);
    EXPECT_EQ (program.collectProgramDumps (stretch), 1);
    EXPECT_EQ (program.data, stretch);

    // Frames never overlap: an F0 inside a taken frame does not start another.
    Bytes overlapping (stretch);
    // An F0 at offset 1 with an F7 at 300 would form a second frame, but it lies inside the first.
    overlapping.set (1, 0xf0);
    overlapping.add (0xf7);
    EXPECT_EQ (program.collectProgramDumps (overlapping), 1);
    EXPECT_EQ (program.data, Bytes (overlapping.begin(), 300));

    // A stray F0 whose F7 is missing is skipped one byte at a time.
    Bytes shifted { 0xf0 };
    // At offset 0, byte 299 is the last packed byte of a, which is below 0x80 and so not F7. The
    // scan moves on one byte and finds a at offset 1.
    shifted.addArray (a);
    EXPECT_EQ (program.collectProgramDumps (shifted), 1);
    EXPECT_EQ (program.data, a);

    // An empty image yields zero frames and resets dumpCount.
    EXPECT_EQ (program.collectProgramDumps ({}), 0);
    EXPECT_EQ (program.dumpCount, 0);
}
