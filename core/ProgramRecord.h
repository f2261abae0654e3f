#pragma once

// The two byte forms of one Mopho Keyboard program: the plain 256-byte record
// that banks, the edit buffer and files hold, and the 293-byte 7-bit form that
// travels inside SysEx dumps (one byte of high bits, then seven 7-bit bytes).
//
// Everything here works on caller-owned buffers and never allocates, so the MIDI
// input thread and the audio thread can pack and unpack programs. Only juce_core
// is needed (the data generator links this file on its own).

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int programRecordSize = 256;
constexpr int packedProgramSize = 293;
constexpr int editBufferDumpSize = 298;
constexpr int programDumpSize = 300;
constexpr int programsPerBank = 128;
constexpr int bankBytes = programRecordSize * programsPerBank; // 32768

constexpr int programNameOffset = 184;
constexpr int programNameLength = 16;
constexpr int programCategoryOffset = 117;

using ProgramRecord = std::array<juce::uint8, programRecordSize>;
using PackedProgramRecord = std::array<juce::uint8, packedProgramSize>;

// Packs a record into the 293-byte dump form. Record bytes at or past `length`
// count as 0; only the first 256 bytes of a longer buffer are a record.
void packProgram (const uint8_t* record, size_t length, uint8_t* packedOut293) noexcept;

// Unpacks exactly 293 packed bytes into 256 record bytes. Nothing is validated:
// a data byte of 0x80 or above is taken as it is, and bits 4..6 of the last
// high-bit byte are ignored.
void unpackProgram (const uint8_t* packed293, uint8_t* recordOut256) noexcept;

// F0 01 27 03 <293 packed bytes> F7
void makeEditBufferDumpBytes (const uint8_t* record, size_t length, uint8_t* out298) noexcept;

// F0 01 27 02 bank slot <293 packed bytes> F7; bank and slot are sent as 7-bit data bytes.
void makeProgramDumpBytes (int bank, int slot, const uint8_t* record, size_t length, uint8_t* out300) noexcept;

// The name in record bytes 184..199: each byte is the character of that code
// (128..255 give U+0080..U+00FF); a byte 0, or a byte past `length`, contributes
// no character, so such a name is shorter than 16.
juce::String readProgramName (const uint8_t* record, size_t length);

// Writes the name into bytes 184..199: cut or padded with blanks to 16
// characters; codes 20..159 are kept, any other character becomes a blank.
void writeProgramName (uint8_t* record256, const juce::String& name) noexcept;

// The name as the synth stores it: the first 16 characters, padded with blanks.
juce::String fitProgramName (const juce::String& name);
