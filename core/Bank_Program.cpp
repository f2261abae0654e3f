/*
 * Keeps one bank as a fixed 128-slot byte array whose filled prefix, numBytes, is its logical
 * length, plus a separate edit buffer with a flag saying it was ever filled. Writes go through
 * writeBytes, which zero-fills any gap and only ever grows the length. Whole-bank loads copy every
 * byte and set the length to the full bank. Reads clamp to the logical length, so bytes past it
 * read as 0 or are left out.
 */
#include "core/Bank_Program.h"

#include "core/CarriedData.h"

namespace
{
constexpr bool isSlot (int slot) noexcept { return slot >= 0 && slot < programsPerBank; }
constexpr int dataImageHeadSize = 14; // "*Mopho  Data >" of the data file
constexpr int numSections = 3;
} // namespace

Bank_Program::Bank_Program (const juce::String& bankName) : name (bankName) {}

//==============================================================================
juce::Array<juce::uint8> Bank_Program::getProgram (int slot) const
{
    if (slot < 0)
        slot = 0;

    juce::Array<juce::uint8> result;

    if (slot < programsPerBank)
    {
        const int start = slot * programRecordSize;
        // With 300 bytes filled, slot 1 starts at 256 and yields 44 bytes, and slot 2 starts at
        // 512 and yields none, since a negative remainder clamps to 0.
        const int count = juce::jlimit (0, programRecordSize, numBytes - start);
        result.addArray (bankData.data() + start, count);
    }

    return result;
}

void Bank_Program::setProgram (int slot, const juce::Array<juce::uint8>& bytes)
{
    writeProgramBytes (slot, bytes.begin(), bytes.size());
}

void Bank_Program::setProgramFromBlock (int slot, const juce::MemoryBlock& block)
{
    writeProgramBytes (slot,
                       static_cast<const juce::uint8*> (block.getData()),
                       (int) juce::jmin (block.getSize(), (size_t) programRecordSize));
}

juce::Array<juce::uint8> Bank_Program::getEditBuffer() const
{
    return juce::Array<juce::uint8> (editBuffer.data(), programRecordSize);
}

void Bank_Program::setEditBuffer (const juce::Array<juce::uint8>& bytes)
{
    ProgramRecord record {};
    // The record starts zeroed, so an array shorter than a record leaves its tail 0, and a longer
    // one is cut at one record.
    std::copy_n (bytes.begin(), juce::jmin (bytes.size(), programRecordSize), record.begin());
    setEditBufferRecord (record);
}

juce::MemoryBlock Bank_Program::storeEditBuffer (int slot)
{
    writeProgram (slot, editBuffer);
    return juce::MemoryBlock (editBuffer.data(), editBuffer.size());
}

juce::String Bank_Program::getEditBufferName() const
{
    return readProgramName (editBuffer.data(), editBuffer.size());
}

juce::String Bank_Program::getProgramName (int slot) const
{
    if (! isSlot (slot))
        return {};

    const int start = slot * programRecordSize;

    if (start >= numBytes)
        return {};

    // Only the bytes from the slot's start to the logical end are handed over, so a partly filled
    // slot is read no further than it was written.
    return readProgramName (bankData.data() + start, (size_t) (numBytes - start));
}

void Bank_Program::setProgramName (int slot, const juce::String& newName)
{
    if (! isSlot (slot))
        return;

    // The name goes into a zeroed scratch record, and just its field is copied across, so the
    // slot's other bytes stay as they were. A slot past the logical length gets zeros up to the
    // field, and the length grows to end just after it.
    ProgramRecord record {};
    writeProgramName (record.data(), newName);
    writeBytes (slot * programRecordSize + programNameOffset, record.data() + programNameOffset, programNameLength);
}

juce::Array<juce::uint8> Bank_Program::makeEditBufferDump (int slot) const
{
    ProgramRecord record {};
    copyProgramTo (juce::jmax (0, slot), record);

    juce::Array<juce::uint8> dump;
    dump.resize (editBufferDumpSize);
    makeEditBufferDumpBytes (record.data(), record.size(), dump.getRawDataPointer());
    return dump;
}

void Bank_Program::loadSysexBank (const juce::Array<juce::uint8>& frames)
{
    const int numFrames = frames.size() / programDumpSize;

    // A file of more than 128 frames has no slot for the rest: they are ignored.
    const int used = juce::jmin (numFrames, programsPerBank);

    // Clearing the length makes each slot write land exactly at the end, so the bank grows back to
    // all 128 programs. With fewer frames the length is kept, so later slots stay readable.
    if (numFrames >= programsPerBank)
        numBytes = 0; // rebuilt from scratch: every slot is written below

    ProgramRecord record;

    for (int i = 0; i < used; ++i)
    {
        // The packed program starts six bytes into each frame, and those leading bytes are skipped
        // without being checked.
        unpackProgram (frames.begin() + i * programDumpSize + 6, record.data());
        writeProgram (i, record);
    }
}

bool Bank_Program::loadFromDataImage (int section, const juce::MemoryBlock& image)
{
    if (section < 0 || section >= numSections)
        return false;

    // Section s starts past the head at 14 + 32768*s, so section 2 needs an image of at least
    // 98318 bytes.
    const size_t start = (size_t) (dataImageHeadSize + bankBytes * section);

    if (image.getSize() < start + (size_t) bankBytes)
        return false;

    replaceAll (static_cast<const juce::uint8*> (image.getData()) + start);
    return true;
}

bool Bank_Program::loadFactoryBank (int section)
{
    if (section < 0 || section >= numSections)
        return false;

    // There is no length check here because the carried image's size is fixed at build time by the
    // static_assert in CarriedData.cpp.
    replaceAll (getFactoryBankImage() + factoryBankOffset (section));
    return true;
}

const ProgramRecord& Bank_Program::defaultProgram()
{
    // Built once, on first use, as a function-local static; the +4 skips the edit-buffer dump's
    // leading bytes, the same offset DSI_Program uses for that dump.
    static const ProgramRecord record = []
    {
        ProgramRecord r;
        unpackProgram (getDefaultEditBufferDump() + 4, r.data());
        writeProgramName (r.data(), "Untitled ");
        return r;
    }();

    return record;
}

void Bank_Program::initialiseBank()
{
    const auto& record = defaultProgram();

    setEditBufferRecord (record);

    for (int slot = 0; slot < programsPerBank; ++slot)
        std::copy (record.begin(), record.end(), bankData.begin() + slot * programRecordSize);

    numBytes = bankBytes;
}

//==============================================================================
bool Bank_Program::copyProgramTo (int slot, ProgramRecord& out) const noexcept
{
    // Zeroed first, so the record is defined on every path: all zeros for a bad slot, and zeros
    // past the logical length, where count comes out short or 0.
    out.fill (0);

    if (! isSlot (slot))
        return false;

    const int start = slot * programRecordSize;
    const int count = juce::jlimit (0, programRecordSize, numBytes - start);
    std::copy_n (bankData.begin() + start, count, out.begin());
    return true;
}

void Bank_Program::writeProgram (int slot, const ProgramRecord& record) noexcept
{
    writeProgramBytes (slot, record.data(), programRecordSize);
}

void Bank_Program::setEditBufferRecord (const ProgramRecord& record) noexcept
{
    editBuffer = record;
    editBufferFilled = true;
}

juce::uint8 Bank_Program::getEditByte (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, programRecordSize) ? editBuffer[(size_t) index] : (juce::uint8) 0;
}

void Bank_Program::setEditByte (int index, juce::uint8 value) noexcept
{
    if (juce::isPositiveAndBelow (index, programRecordSize))
    {
        editBuffer[(size_t) index] = value;
        editBufferFilled = true;
    }
}

juce::uint8 Bank_Program::getByte (int offset) const noexcept
{
    return juce::isPositiveAndBelow (offset, numBytes) ? bankData[(size_t) offset] : (juce::uint8) 0;
}

bool Bank_Program::setByte (int offset, juce::uint8 value) noexcept
{
    if (! juce::isPositiveAndBelow (offset, numBytes))
        return false;

    bankData[(size_t) offset] = value;
    return true;
}

//==============================================================================
void Bank_Program::writeBytes (int offset, const juce::uint8* bytes, int count) noexcept
{
    jassert (offset >= 0 && count >= 0 && offset + count <= bankBytes);

    // Storage past the logical length can still hold bytes from before loadSysexBank cleared the
    // length, so the gap is zeroed. With 256 bytes filled, a write at 1024 zeroes 256..1023 first.
    if (offset > numBytes)
        std::fill (bankData.begin() + numBytes, bankData.begin() + offset, (juce::uint8) 0);

    std::copy_n (bytes, count, bankData.begin() + offset);
    numBytes = juce::jmax (numBytes, offset + count);
}

void Bank_Program::writeProgramBytes (int slot, const juce::uint8* bytes, int count) noexcept
{
    if (! isSlot (slot) || count <= 0)
        return;

    writeBytes (slot * programRecordSize, bytes, juce::jmin (count, programRecordSize));
}

void Bank_Program::replaceAll (const juce::uint8* bankImage) noexcept
{
    std::copy_n (bankImage, bankBytes, bankData.begin());
    numBytes = bankBytes;
}
