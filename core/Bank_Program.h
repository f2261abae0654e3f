#pragma once

// A named bank of 128 program records (slot n at bytes n*256 .. n*256+255) plus
// one 256-byte edit buffer: the plug-in's preset bank and the mirrors of the
// synth's banks A, B and C.
//
// Storage is fixed and never reallocates: the message thread, the MIDI input
// thread and the audio thread all reach the banks (under the engine's lock), and
// a reader must never see storage move under it. A bank starts empty and the
// filled part grows as programs are written (its logical length); every read
// treats a byte past the logical length as 0. No lock of its own.

#include "core/ProgramRecord.h"

class Bank_Program
{
public:
    explicit Bank_Program (const juce::String& bankName);

    const juce::String name;

    //==============================================================================
    // Copies of up to 256 bytes from byte slot*256 (a negative slot reads slot 0);
    // shorter or empty near and past the logical length.
    juce::Array<juce::uint8> getProgram (int slot) const;

    // Byte i of the array goes to byte slot*256 + i, for at most 256 bytes.
    // Slots outside 0..127 are refused.
    void setProgram (int slot, const juce::Array<juce::uint8>& bytes);
    void setProgramFromBlock (int slot, const juce::MemoryBlock& block);

    // 256 bytes, 0 where the edit buffer was never filled.
    juce::Array<juce::uint8> getEditBuffer() const;

    // Edit buffer byte i := array byte i for i = 0..255 (0 where the array is shorter).
    void setEditBuffer (const juce::Array<juce::uint8>& bytes);

    // Writes the edit buffer into the slot, then returns a 256-byte copy of it.
    juce::MemoryBlock storeEditBuffer (int slot);

    juce::String getEditBufferName() const;

    // Empty for a slot outside 0..127 or past the logical length.
    juce::String getProgramName (int slot) const;

    // Writes bytes slot*256 + 184..199 by the name-writing rule; the bank's own name is untouched.
    void setProgramName (int slot, const juce::String& newName);

    // The 298-byte edit-buffer dump of the program in the slot (not of the edit buffer).
    juce::Array<juce::uint8> makeEditBufferDump (int slot) const;

    // Fills slots from consecutive 300-byte program dumps, frame i into slot i;
    // bank and slot bytes of a frame are not consulted. With 128 or more frames the
    // bank is rebuilt from the first 128; with fewer, slots past them keep their
    // programs. The edit buffer is not touched.
    void loadSysexBank (const juce::Array<juce::uint8>& frames);

    // The bank := image bytes 14 + 32768*section .. +32767 (the data-file layout).
    // Returns false, leaving the bank unchanged, for a section outside 0..2 or an
    // image that ends before the section does.
    bool loadFromDataImage (int section, const juce::MemoryBlock& image);

    // The bank := section 0..2 (A, B, C) of the carried factory bank image.
    bool loadFactoryBank (int section);

    // The edit buffer := the default program; the bank := 128 copies of it.
    void initialiseBank();

    // The program a new bank is filled with: the synth's default program,
    // named "Untitled" and eight blanks.
    static const ProgramRecord& defaultProgram();

    //==============================================================================
    // Accessors that never allocate, for the realtime threads and the pages.

    int getNumBytes() const noexcept { return numBytes; }

    // The slot's record, 0 for bytes past the logical length; false (and an
    // all-zero record) for a slot outside 0..127.
    bool copyProgramTo (int slot, ProgramRecord& out) const noexcept;

    // All 256 bytes of the slot; slots outside 0..127 are refused.
    void writeProgram (int slot, const ProgramRecord& record) noexcept;

    const ProgramRecord& getEditBufferRecord() const noexcept { return editBuffer; }
    void setEditBufferRecord (const ProgramRecord& record) noexcept;
    bool isEditBufferFilled() const noexcept { return editBufferFilled; }

    juce::uint8 getEditByte (int index) const noexcept;          // 0 outside 0..255
    void setEditByte (int index, juce::uint8 value) noexcept;    // ignored outside 0..255

    juce::uint8 getByte (int offset) const noexcept;             // 0 past the logical length
    bool setByte (int offset, juce::uint8 value) noexcept;       // false (nothing written) past it

    const juce::uint8* getRawBank() const noexcept { return bankData.data(); }

private:
    // Writes `count` bytes at `offset` (never past 128 programs), growing the
    // logical length with zeros in between when the write lands past it.
    void writeBytes (int offset, const juce::uint8* bytes, int count) noexcept;
    void writeProgramBytes (int slot, const juce::uint8* bytes, int count) noexcept;
    void replaceAll (const juce::uint8* bankImage) noexcept;

    std::array<juce::uint8, bankBytes> bankData {};
    int numBytes = 0;
    ProgramRecord editBuffer {};
    bool editBufferFilled = false;

    JUCE_LEAK_DETECTOR (Bank_Program)
};
