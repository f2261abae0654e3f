#pragma once

// One Mopho Keyboard program with its SysEx conversions: reads a program from a
// raw 256-byte record, an edit-buffer dump (298 bytes) or a program dump
// (300 bytes), builds an edit-buffer dump, gathers the program-dump frames of a
// bank file, and reads and writes the name. A new object holds the default
// program named "Untitled" followed by eight blanks.
//
// No lock: one thread uses an object at a time.

#include "core/ProgramRecord.h"

class DSI_Program
{
public:
    DSI_Program();

    // The default program (the carried edit-buffer dump), keeping its own name.
    void loadDefault();

    // Decides by length alone: 256 a raw record, 298 an edit-buffer dump,
    // 300 a program dump; headers, bank and slot are not examined. Any other
    // length returns false and leaves the program unchanged.
    bool loadFromSysex (const juce::Array<juce::uint8>& message);

    // data := the 256 bytes unpacked from a 293-byte packed record (missing bytes count as 0).
    void unpackData (const juce::Array<juce::uint8>& packed);

    // The 298-byte edit-buffer dump of `data`; also kept in `sysexOut`.
    juce::Array<juce::uint8> makeEditBufferDump();

    // Gathers every 300-byte F0..F7 stretch of a bank-file image into `data`,
    // back to back; returns their count (also in `dumpCount`).
    int collectProgramDumps (juce::Array<juce::uint8> image);

    // data := the first min(256, length) bytes.
    void setData (const juce::Array<juce::uint8>& bytes);

    // data := the block when it holds exactly 256 bytes; otherwise unchanged.
    void setDataFromBlock (const juce::MemoryBlock& block);

    void setName (const juce::String& newName);
    juce::String getName();

    juce::String name;
    juce::Array<juce::uint8> data;
    juce::Array<juce::uint8> sysexOut;
    int dumpCount = 0;

private:
    void assignRecord (const juce::uint8* bytes, int count);

    JUCE_LEAK_DETECTOR (DSI_Program)
};
