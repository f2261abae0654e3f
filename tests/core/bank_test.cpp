/*
 * Tests Bank_Program byte by byte. Marked records, whose bytes depend on their position and a
 * mark, show which program ended up in which slot. Helpers build program dump frames, copies of
 * the raw bank and factory sections to compare against. The tests cover an empty bank,
 * initialisation with the default program, reads and writes bounded to a slot, growth of the raw
 * bank past its end, the edit buffer, loading from sysex frames, data images and factory sections,
 * and building edit buffer dumps. Each test makes its own bank, so no test depends on another.
 */
#include "core/Bank_Program.h"
#include "core/CarriedData.h"
#include "core/DSI_Program.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = juce::Array<juce::uint8>;

// A record whose bytes tell which program it is.
ProgramRecord markedRecord (int mark)
{
    // Each byte is i*7 + mark*13, cut to 8 bits, so mark 1 gives 13, 20, 27 and so on. Because 13
    // is odd, two marks less than 256 apart differ in every byte.
    ProgramRecord r;
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = (juce::uint8) ((int) i * 7 + mark * 13);
    return r;
}

// Copies the record into a juce::Array so it compares directly with what getProgram returns.
Bytes toArray (const ProgramRecord& r) { return Bytes (r.data(), (int) r.size()); }

// Builds count program dump frames back to back. Frame i carries markedRecord(1000 + i) and slot
// byte firstSlotByte + i. Since 1000*13 is not a multiple of 256, frame i never equals the record
// fillWithMarks writes into slot i.
Bytes frames (int count, int firstSlotByte = 0)
{
    Bytes all;
    // A single buffer is reused for every frame, and addArray copies it out before the next frame
    // overwrites it.
    std::array<juce::uint8, programDumpSize> frame;
    for (int i = 0; i < count; ++i)
    {
        const auto r = markedRecord (1000 + i);
        makeProgramDumpBytes (1, firstSlotByte + i, r.data(), r.size(), frame.data());
        all.addArray (frame.data(), programDumpSize);
    }
    return all;
}

// Gives every slot its own mark, so a write that lands in the wrong slot shows up as a changed
// byte.
void fillWithMarks (Bank_Program& bank)
{
    for (int slot = 0; slot < programsPerBank; ++slot)
        bank.writeProgram (slot, markedRecord (slot));
}

// Takes the expected bytes of a factory section straight from the built-in image, starting at
// factoryBankOffset and running bankBytes long.
Bytes factorySection (int section)
{
    return Bytes (getFactoryBankImage() + factoryBankOffset (section), bankBytes);
}

// Copies the whole raw bank so a test can compare it before and after a call.
Bytes rawBank (const Bank_Program& bank) { return Bytes (bank.getRawBank(), bank.getNumBytes()); }
} // namespace

TEST (Bank_Program, NewBankIsEmpty)
{
    Bank_Program bank ("Program Bank A");
    EXPECT_EQ (bank.name, "Program Bank A");
    EXPECT_EQ (bank.getNumBytes(), 0);

    // Slots -1 and 128 lie just outside the range; on a bank with no bytes, the slots inside the
    // range read just as empty.
    for (int slot : { -1, 0, 5, 127, 128 })
    {
        EXPECT_TRUE (bank.getProgram (slot).isEmpty()) << slot;
        EXPECT_EQ (bank.getProgramName (slot), "") << slot;
    }

    EXPECT_EQ (bank.getEditBuffer(), Bytes (ProgramRecord {}.data(), 256));
    EXPECT_EQ (bank.getEditBufferName(), "");
    EXPECT_FALSE (bank.isEditBufferFilled());
}

TEST (Bank_Program, InitialiseFillsEverySlotWithTheDefaultNamedUntitled)
{
    Bank_Program bank ("Program Bank");
    bank.initialiseBank();

    DSI_Program reference;
    const auto edit = bank.getEditBuffer();
    EXPECT_EQ (edit, reference.data);
    EXPECT_TRUE (bank.isEditBufferFilled());
    EXPECT_EQ (bank.getNumBytes(), bankBytes);
    // The name comes back as its full 16 bytes, padded with spaces rather than trimmed.
    EXPECT_EQ (bank.getEditBufferName(), "Untitled        ");

    for (int slot = 0; slot < programsPerBank; ++slot)
    {
        ASSERT_EQ (bank.getProgram (slot), edit) << slot;
        ASSERT_EQ (bank.getProgramName (slot), "Untitled        ") << slot;
    }
}

TEST (Bank_Program, GetProgramReadsFromSlotStart)
{
    Bank_Program bank ("B");
    fillWithMarks (bank);

    // A negative slot reads slot 0, while 128 or any higher slot reads nothing. Slot 127 is the
    // last 256 bytes of the raw bank.
    EXPECT_EQ (bank.getProgram (-3), toArray (markedRecord (0)));
    EXPECT_EQ (bank.getProgram (127), Bytes (bank.getRawBank() + bankBytes - 256, 256));
    EXPECT_TRUE (bank.getProgram (128).isEmpty());
    EXPECT_TRUE (bank.getProgram (1 << 24).isEmpty());

    // When copyProgramTo fails, the record is not left as it was: r held mark 9 before the call on
    // 128 and afterwards equals a default record.
    ProgramRecord r;
    EXPECT_TRUE (bank.copyProgramTo (9, r));
    EXPECT_EQ (r, markedRecord (9));
    EXPECT_FALSE (bank.copyProgramTo (128, r));
    EXPECT_EQ (r, ProgramRecord {});
    // Unlike getProgram, copyProgramTo refuses slot -1 instead of reading slot 0.
    EXPECT_FALSE (bank.copyProgramTo (-1, r));
}

TEST (Bank_Program, StoreEditBufferWritesTheSlotAndReturnsACopy)
{
    Bank_Program bank ("B");
    bank.initialiseBank();
    bank.setEditBufferRecord (markedRecord (42));

    // storeEditBuffer writes into slot 5 alone. Slots 4 and 6 both still hold the initialised
    // default, which is why they compare equal.
    const auto stored = bank.storeEditBuffer (5);
    EXPECT_EQ (bank.getProgram (5), bank.getEditBuffer());
    EXPECT_EQ (stored, juce::MemoryBlock (markedRecord (42).data(), 256));
    EXPECT_EQ (bank.getProgram (4), bank.getProgram (6)) << "neighbours untouched";

    // Refused slots still hand back the edit buffer.
    const auto before = rawBank (bank);
    // A refused slot leaves the raw bank unchanged, yet the call still returns a 256-byte block.
    EXPECT_EQ (bank.storeEditBuffer (128).getSize(), 256u);
    EXPECT_EQ (bank.storeEditBuffer (-1).getSize(), 256u);
    EXPECT_EQ (rawBank (bank), before);
}

TEST (Bank_Program, SetEditBufferTakesExactly256Bytes)
{
    Bank_Program bank ("B");

    // A 10-byte array fills the start of the record; on this new bank the other 246 bytes read as
    // zero.
    bank.setEditBuffer ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
    auto expected = Bytes ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
    expected.insertMultiple (-1, 0, 246);
    EXPECT_EQ (bank.getEditBuffer(), expected);

    // A 300-byte frame is cut to its first 256 bytes.
    const auto longer = frames (1);
    bank.setEditBuffer (longer);
    EXPECT_EQ (bank.getEditBuffer(), Bytes (longer.begin(), 256));

    // Byte access is bounded to the record.
    bank.setEditByte (256, 9);
    bank.setEditByte (-1, 9);
    // Writes out of range are dropped and reads out of range give 0. getEditBuffer and
    // getEditBufferRecord expose the same bytes.
    EXPECT_EQ (bank.getEditByte (256), 0);
    EXPECT_EQ (bank.getEditByte (-1), 0);
    bank.setEditByte (255, 77);
    EXPECT_EQ (bank.getEditByte (255), 77);
    EXPECT_EQ (bank.getEditBuffer(), Bytes (bank.getEditBufferRecord().data(), 256));
}

TEST (Bank_Program, LoadSysexBank)
{
    // Gives each block below a fresh bank with every slot marked.
    const auto full = [] { auto b = std::make_unique<Bank_Program> ("B"); fillWithMarks (*b); return b; };

    {   // 128 frames fill slots in frame order, whatever their slot bytes say.
        auto bank = full();
        bank->setEditBufferRecord (markedRecord (7));
        // The slot bytes start at 10, yet frame i still lands in slot i.
        bank->loadSysexBank (frames (128, 10));
        EXPECT_EQ (bank->getNumBytes(), bankBytes);
        for (int slot = 0; slot < 128; ++slot)
            ASSERT_EQ (bank->getProgram (slot), toArray (markedRecord (1000 + slot))) << slot;
        EXPECT_EQ (bank->getEditBufferRecord(), markedRecord (7)) << "the edit buffer is not touched";
    }

    {   // 5 frames replace slots 0..4 of a full bank and keep the rest.
        auto bank = full();
        bank->loadSysexBank (frames (5));
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ (bank->getProgram (slot), toArray (markedRecord (1000 + slot)));
        for (int slot = 5; slot < 128; ++slot)
            ASSERT_EQ (bank->getProgram (slot), toArray (markedRecord (slot))) << slot;
    }

    {   // 5 frames on a new bank leave exactly 5 programs.
        Bank_Program bank ("B");
        auto five = frames (5);
        five.addArray ({ 0xf0, 1, 2 }); // bytes after the last whole frame are ignored
        bank.loadSysexBank (five);
        // The bank grows only as far as the whole frames reach: 5 * 256 bytes.
        EXPECT_EQ (bank.getNumBytes(), 5 * 256);
        EXPECT_EQ (bank.getProgram (4), toArray (markedRecord (1004)));
        EXPECT_TRUE (bank.getProgram (5).isEmpty());
    }

    {   // No frames change nothing.
        auto bank = full();
        const auto before = rawBank (*bank);
        bank->loadSysexBank ({});
        // 299 bytes is one byte short of a 300-byte frame, so it holds no whole frame and loads
        // nothing.
        bank->loadSysexBank (Bytes (frames (1).begin(), 299));
        EXPECT_EQ (rawBank (*bank), before);
    }

    {   // More than 128 frames: the first 128 are loaded, the bank stays at 128 programs.
        Bank_Program bank ("B");
        // Frames 128 to 199 are dropped, so slot 127 holds mark 1127.
        bank.loadSysexBank (frames (200));
        EXPECT_EQ (bank.getNumBytes(), bankBytes);
        EXPECT_EQ (bank.getProgram (127), toArray (markedRecord (1127)));
        EXPECT_TRUE (bank.getProgram (128).isEmpty());
    }
}

TEST (Bank_Program, WritesStayInsideTheirSlot)
{
    Bank_Program bank ("B");
    fillWithMarks (bank);
    const auto before = rawBank (bank);

    const auto big = frames (2); // 600 bytes
    // For writes, slot -1 is refused outright, unlike getProgram, which reads slot 0 for it.
    bank.setProgram (-1, big);
    bank.setProgram (128, big);
    bank.setProgramFromBlock (-1, juce::MemoryBlock (big.begin(), 600));
    bank.setProgramFromBlock (128, juce::MemoryBlock (big.begin(), 600));
    bank.writeProgram (128, markedRecord (1));
    bank.setProgramName (128, "Nowhere");
    bank.setProgramName (-1, "Nowhere");
    EXPECT_EQ (rawBank (bank), before) << "refused slots write nothing";

    // An oversize array fills its own slot only.
    bank.setProgram (3, big);
    // Only the first 256 of the 600 bytes reach slot 3; slot 4 keeps its mark.
    EXPECT_EQ (bank.getProgram (3), Bytes (big.begin(), 256));
    EXPECT_EQ (bank.getProgram (4), toArray (markedRecord (4)));

    bank.setProgramFromBlock (127, juce::MemoryBlock (big.begin(), 600));
    EXPECT_EQ (bank.getProgram (127), Bytes (big.begin(), 256));
    // Writing 600 bytes into slot 127 does not grow a full bank past bankBytes.
    EXPECT_EQ (bank.getNumBytes(), bankBytes);

    // A shorter array overwrites only its own bytes.
    bank.setProgram (10, { 9, 9 });
    auto expected = toArray (markedRecord (10));
    expected.set (0, 9);
    expected.set (1, 9);
    EXPECT_EQ (bank.getProgram (10), expected);
}

TEST (Bank_Program, WritesPastTheEndGrowTheBankWithZeros)
{
    Bank_Program bank ("B");
    // Writing 3 bytes to an empty bank makes a bank of exactly 3 bytes, so a slot can hold less
    // than 256.
    bank.setProgram (0, { 1, 2, 3 });
    EXPECT_EQ (bank.getNumBytes(), 3);
    EXPECT_EQ (bank.getProgram (0), Bytes ({ 1, 2, 3 }));

    // Slot 10 starts at 2560, so the bank grows to 11 * 256 bytes. Slot 0's bytes from index 3
    // onward and all of slots 1 to 9 are zero-filled.
    bank.writeProgram (10, markedRecord (10));
    EXPECT_EQ (bank.getNumBytes(), 11 * 256);
    EXPECT_EQ (bank.getProgram (10), toArray (markedRecord (10)));
    EXPECT_EQ (bank.getProgram (9), Bytes (ProgramRecord {}.data(), 256)) << "gap is zero-filled";
    EXPECT_EQ (bank.getByte (2), 3);
    EXPECT_EQ (bank.getByte (3), 0);

    // A name written past the end grows the bank just enough to hold it.
    bank.setProgramName (20, "Far");
    // The name occupies record bytes 184 to 199, so the bank grows to 20 * 256 + 200 and stops at
    // the end of the name.
    EXPECT_EQ (bank.getNumBytes(), 20 * 256 + 200);
    EXPECT_EQ (bank.getProgramName (20), "Far             ");
    EXPECT_EQ (bank.getProgram (20).size(), 200);

    // Single bytes never append.
    EXPECT_FALSE (bank.setByte (bank.getNumBytes(), 1));
    EXPECT_FALSE (bank.setByte (-1, 1));
    EXPECT_EQ (bank.getByte (bank.getNumBytes()), 0);
    EXPECT_EQ (bank.getByte (-1), 0);
    EXPECT_TRUE (bank.setByte (10 * 256 + 117, 24));
    EXPECT_EQ (bank.getProgram (10)[117], 24);
}

TEST (Bank_Program, ProgramNames)
{
    Bank_Program bank ("Program Bank A");
    bank.initialiseBank();
    const auto before = rawBank (bank);

    // The name is cut to 16 characters, and the non-ASCII 0xe9 comes back as a space, which leaves
    // three spaces after "Brass" in the name read back.
    bank.setProgramName (3, "Night Brass " + juce::String::charToString (0xe9) + " with a long tail");
    EXPECT_EQ (bank.getProgramName (3), "Night Brass   wi");
    EXPECT_EQ (bank.name, "Program Bank A");

    const auto after = rawBank (bank);
    // Only bytes 952 to 967 (3 * 256 + 184 onward) hold slot 3's name; every other byte must stay
    // as it was.
    for (int i = 0; i < bankBytes; ++i)
    {
        if (i < 952 || i > 967)
        {
            ASSERT_EQ (after[i], before[i]) << i;
        }
    }

    // A partly filled slot reads the name bytes it has.
    Bank_Program partial ("P");
    // 190 bytes reach only 6 bytes past offset 184, so just "Untitl" is read.
    partial.setProgram (0, Bytes (DSI_Program().data.begin(), 190));
    EXPECT_EQ (partial.getProgramName (0), "Untitl");
}

TEST (Bank_Program, MakeEditBufferDumpPacksTheSlot)
{
    Bank_Program bank ("Program Bank B");
    // The edit buffer holds a marked record, which shows that each dump is built from the slot and
    // not from the edit buffer.
    ASSERT_TRUE (bank.loadFactoryBank (1));
    bank.setEditBufferRecord (markedRecord (3));

    for (int slot : { 0, 77, 127 })
    {
        const auto dump = bank.makeEditBufferDump (slot);
        // Each dump is checked for its size and its first bytes, then decoded by DSI_Program and
        // compared with the slot's bytes.
        ASSERT_EQ (dump.size(), editBufferDumpSize);
        EXPECT_EQ (dump[0], 0xf0);
        EXPECT_EQ (dump[3], 0x03);

        DSI_Program program;
        ASSERT_TRUE (program.loadFromSysex (dump));
        EXPECT_EQ (program.data, bank.getProgram (slot)) << slot;
    }
}

TEST (Bank_Program, LoadFromDataImage)
{
    // The data-file layout: a 14-byte head, then the sections.
    juce::MemoryBlock image (14 + 3 * bankBytes);
    auto* bytes = static_cast<juce::uint8*> (image.getData());
    // The pattern repeats every 251 bytes and 32768 mod 251 is 138, so each section starts at a
    // different point of the pattern.
    for (size_t i = 0; i < image.getSize(); ++i)
        bytes[i] = (juce::uint8) (i % 251);

    for (int section : { 0, 1, 2 })
    {
        Bank_Program bank ("B");
        ASSERT_TRUE (bank.loadFromDataImage (section, image));
        // Section s is read from byte 14 + bankBytes * s of the image.
        EXPECT_EQ (rawBank (bank), Bytes (bytes + 14 + bankBytes * section, bankBytes)) << section;
    }

    Bank_Program bank ("B");
    fillWithMarks (bank);
    const auto before = rawBank (bank);

    juce::MemoryBlock shortImage (bytes, 14 + 3 * bankBytes - 1);
    EXPECT_FALSE (bank.loadFromDataImage (2, shortImage)) << "the image ends one byte before section C does";
    // Sections outside 0 to 2 and an empty image are refused, and none of the refused loads
    // touches the bank.
    EXPECT_FALSE (bank.loadFromDataImage (3, image));
    EXPECT_FALSE (bank.loadFromDataImage (-1, image));
    EXPECT_FALSE (bank.loadFromDataImage (0, {}));
    EXPECT_EQ (rawBank (bank), before);

    // The short image still holds all of section 1, so only a section that runs past the end is
    // refused.
    EXPECT_TRUE (bank.loadFromDataImage (1, shortImage));
}

// Each factory section is copied exactly and the edit buffer is left alone. Section 3 fails, and
// the bank stays at zero bytes.
TEST (Bank_Program, LoadFactoryBank)
{
    for (int section : { 0, 1, 2 })
    {
        Bank_Program bank ("B");
        bank.setEditBufferRecord (markedRecord (5));
        ASSERT_TRUE (bank.loadFactoryBank (section));
        EXPECT_EQ (rawBank (bank), factorySection (section));
        EXPECT_EQ (bank.getEditBufferRecord(), markedRecord (5));
    }

    Bank_Program bank ("B");
    EXPECT_FALSE (bank.loadFactoryBank (3));
    EXPECT_EQ (bank.getNumBytes(), 0);
}
