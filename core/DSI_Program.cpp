/*
 * Holds one program as a growable byte array plus a cached name, starting from the carried default
 * dump. Dumps of either accepted size are unpacked into a record before assignRecord replaces the
 * array, while a raw record is taken at its own length. collectProgramDumps fills the same array
 * with whole framed dumps instead, so after it the array holds dumps rather than one record.
 */
#include "core/DSI_Program.h"

#include "core/CarriedData.h"

DSI_Program::DSI_Program()
{
    loadDefault();
    setName ("Untitled ");
}

void DSI_Program::loadDefault()
{
    juce::Array<juce::uint8> dump (getDefaultEditBufferDump(), editBufferDumpSize);
    loadFromSysex (dump);
}

bool DSI_Program::loadFromSysex (const juce::Array<juce::uint8>& message)
{
    const int size = message.size();

    // Any size other than a raw record, an edit-buffer dump or a program dump is refused and
    // leaves the program as it was. The two dump kinds differ only in where the packed bytes
    // start, 4 or 6.
    if (size == programRecordSize)
    {
        setData (message);
    }
    else if (size == editBufferDumpSize || size == programDumpSize)
    {
        ProgramRecord record;
        unpackProgram (message.begin() + (size == editBufferDumpSize ? 4 : 6), record.data());
        assignRecord (record.data(), programRecordSize);
    }
    else
    {
        return false;
    }

    // Refreshes the cached name from the new bytes; the returned copy is not needed here.
    getName();
    return true;
}

void DSI_Program::unpackData (const juce::Array<juce::uint8>& packed)
{
    PackedProgramRecord source {};
    std::copy_n (packed.begin(), juce::jmin (packed.size(), packedProgramSize), source.begin());

    ProgramRecord record;
    unpackProgram (source.data(), record.data());
    assignRecord (record.data(), programRecordSize);
}

juce::Array<juce::uint8> DSI_Program::makeEditBufferDump()
{
    sysexOut.resize (editBufferDumpSize);
    makeEditBufferDumpBytes (data.begin(), (size_t) data.size(), sysexOut.getRawDataPointer());
    return sysexOut;
}

int DSI_Program::collectProgramDumps (juce::Array<juce::uint8> image)
{
    dumpCount = 0;
    // After this clear the array holds only the dumps found, dumpCount times programDumpSize
    // bytes, and no longer a program record.
    data.clearQuick();

    const int size = image.size();
    const auto* bytes = image.begin();
    int p = 0;

    // A frame is recognised only by 0xf0 at its start and 0xf7 exactly one dump length later. On a
    // miss the scan moves one byte on, so stray bytes between frames are skipped.
    while (p + programDumpSize <= size)
    {
        if (bytes[p] == 0xf0 && bytes[p + programDumpSize - 1] == 0xf7)
        {
            data.addArray (bytes + p, programDumpSize);
            ++dumpCount;
            p += programDumpSize;
        }
        else
        {
            ++p;
        }
    }

    return dumpCount;
}

void DSI_Program::setData (const juce::Array<juce::uint8>& bytes)
{
    ProgramRecord record;
    const int n = juce::jmin (bytes.size(), programRecordSize);
    std::copy_n (bytes.begin(), n, record.begin());
    // Assigned at its own length, capped at one record, so a short array leaves the program short
    // rather than padded.
    assignRecord (record.data(), n);
}

void DSI_Program::setDataFromBlock (const juce::MemoryBlock& block)
{
    if (block.getSize() == (size_t) programRecordSize)
        assignRecord (static_cast<const juce::uint8*> (block.getData()), programRecordSize);
}

void DSI_Program::setName (const juce::String& newName)
{
    name = fitProgramName (newName);

    // A shorter record grows to hold the name; the bytes it lacked read as 0 anyway.
    if (data.size() < programNameOffset + programNameLength)
        data.resize (programNameOffset + programNameLength);

    writeProgramName (data.getRawDataPointer(), name);
}

juce::String DSI_Program::getName()
{
    name = readProgramName (data.begin(), (size_t) data.size());
    return name;
}

void DSI_Program::assignRecord (const juce::uint8* bytes, int count)
{
    // Callers pass a copy, never a pointer into `data` itself.
    data.clearQuick();
    data.addArray (bytes, count);
}
