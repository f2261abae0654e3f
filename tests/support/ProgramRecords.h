#pragma once

#include "core/ProgramRecord.h"
#include "librarian/VekFile.h"

#include <vector>

// Program records and library images for the librarian's tests.

// A record whose bytes all differ from those of any other seed, with a name
// ("Seed <n>" unless given) and a category. Seeds 0..2 are the records of the
// fixture library_3.m_l.
inline ProgramRecord makeRecord (int seed, const juce::String& name = {}, int category = 0)
{
    ProgramRecord r;
    for (int b = 0; b < programRecordSize; ++b)
        r[(size_t) b] = (juce::uint8) ((b * 7 + seed * 31 + 3) & 0xff);
    r[programCategoryOffset] = (juce::uint8) category;
    writeProgramName (r.data(), name.isEmpty() ? "Seed " + juce::String (seed) : name);
    return r;
}

// The records end to end, as a library file holds them after its header.
inline juce::MemoryBlock joined (const std::vector<ProgramRecord>& records)
{
    juce::MemoryBlock block;
    for (const auto& r : records)
        block.append (r.data(), r.size());
    return block;
}

// A whole library file of these records.
inline juce::MemoryBlock libraryImage (const std::vector<ProgramRecord>& records)
{
    const auto block = joined (records);
    return LibraryFileFormat::buildImage (block.getData(), block.getSize());
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
