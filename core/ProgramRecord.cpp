/*
 * Converts a 256-byte program record to and from the synth's 7-bit SysEx packing, wraps it in
 * edit-buffer or program dump messages, and reads or writes the name field. Each group of up to 7
 * record bytes becomes one byte of collected high bits followed by the 7 low bits of each byte. 36
 * full groups plus one group of 4 give 36 × 8 + 5 = 293 packed bytes.
 */
#include "core/ProgramRecord.h"

namespace
{
// 36 × 7 = 252 record bytes, and the last group's 4 bytes bring the total to 256.
constexpr int fullGroups = 36;   // 36 groups of 7 record bytes, 8 packed bytes each
constexpr int lastGroupBytes = 4; // record bytes 252..255

inline uint8_t recordByte (const uint8_t* record, size_t length, int index) noexcept
{
    // Bytes past the end of a shorter record pack as 0.
    return (size_t) index < length ? record[index] : (uint8_t) 0;
}

void writeHeader (uint8_t* out, uint8_t command) noexcept
{
    out[0] = 0xf0; // SysEx start
    out[1] = 0x01; // DSI
    out[2] = 0x27; // Mopho Keyboard
    out[3] = command;
}
} // namespace

void packProgram (const uint8_t* record, size_t length, uint8_t* packedOut293) noexcept
{
    // Anything beyond programRecordSize is ignored.
    if (length > (size_t) programRecordSize)
        length = (size_t) programRecordSize;

    auto* out = packedOut293;

    for (int g = 0; g <= fullGroups; ++g)
    {
        const int first = 7 * g;
        const int count = g < fullGroups ? 7 : lastGroupBytes;
        uint8_t highBits = 0;

        for (int k = 0; k < count; ++k)
        {
            const auto b = recordByte (record, length, first + k);
            // Bit k of highBits holds bit 7 of the group's k-th byte. For example, 0x83 at k = 2
            // sets 0x04 and stores 0x03.
            highBits = (uint8_t) (highBits | ((b >> 7) << k));
            out[1 + k] = (uint8_t) (b & 0x7f);
        }

        out[0] = highBits;
        out += 1 + count;
    }
}

void unpackProgram (const uint8_t* packed293, uint8_t* recordOut256) noexcept
{
    for (int g = 0; g <= fullGroups; ++g)
    {
        // The stride of 8 also fits the last group, which starts at packed byte 288.
        const auto* in = packed293 + 8 * g;
        const int count = g < fullGroups ? 7 : lastGroupBytes;
        const auto highBits = in[0];

        for (int k = 0; k < count; ++k)
            recordOut256[7 * g + k] = (uint8_t) (in[1 + k] | (((highBits >> k) & 1) << 7));
    }
}

void makeEditBufferDumpBytes (const uint8_t* record, size_t length, uint8_t* out298) noexcept
{
    writeHeader (out298, 0x03);
    packProgram (record, length, out298 + 4);
    out298[editBufferDumpSize - 1] = 0xf7;
}

void makeProgramDumpBytes (int bank, int slot, const uint8_t* record, size_t length, uint8_t* out300) noexcept
{
    writeHeader (out300, 0x02);
    // Bank and slot are masked to 7 bits, as SysEx data bytes must be.
    out300[4] = (uint8_t) (bank & 0x7f);
    out300[5] = (uint8_t) (slot & 0x7f);
    packProgram (record, length, out300 + 6);
    out300[programDumpSize - 1] = 0xf7;
}

juce::String readProgramName (const uint8_t* record, size_t length)
{
    // The extra element keeps a zero terminator. Zero bytes in the field are skipped rather than
    // ending the name.
    juce::juce_wchar chars[programNameLength + 1] = {};
    int n = 0;

    for (int k = 0; k < programNameLength; ++k)
        if (const auto b = recordByte (record, length, programNameOffset + k); b != 0)
            chars[n++] = (juce::juce_wchar) b;

    return juce::String (juce::CharPointer_UTF32 (chars));
}

void writeProgramName (uint8_t* record256, const juce::String& name) noexcept
{
    auto p = name.getCharPointer();

    for (int k = 0; k < programNameLength; ++k)
    {
        const juce::juce_wchar c = p.isEmpty() ? ' ' : p.getAndAdvance();
        // Characters outside 20..159, and positions past the end of the name, are written as
        // spaces.
        record256[programNameOffset + k] = (c >= 20 && c <= 159) ? (uint8_t) c : (uint8_t) ' ';
    }
}

juce::String fitProgramName (const juce::String& name)
{
    // Cuts the name to programNameLength and pads it with spaces up to that length.
    return name.substring (0, programNameLength).paddedRight (' ', programNameLength);
}
