#pragma once

// The Mopho Keyboard's SysEx messages: building the requests the plug-in sends
// and recognising the dumps the synthesizer answers with. Everything works on
// caller-owned bytes and never allocates, so the MIDI input thread can use it.

#include <juce_core/juce_core.h>

namespace SysexProtocol
{
    constexpr juce::uint8 sysexStart = 0xf0;
    constexpr juce::uint8 sysexEnd = 0xf7;
    constexpr juce::uint8 manufacturerId = 0x01; // Dave Smith Instruments
    constexpr juce::uint8 deviceId = 0x27;       // Mopho Keyboard

    constexpr juce::uint8 programDumpType = 0x02;
    constexpr juce::uint8 editBufferDumpType = 0x03;
    constexpr juce::uint8 programDumpRequestType = 0x05;
    constexpr juce::uint8 editBufferDumpRequestType = 0x06;
    constexpr juce::uint8 globalsDumpRequestType = 0x0e;
    constexpr juce::uint8 globalsDumpType = 0x0f;

    constexpr int programDumpRequestSize = 7;
    constexpr int shortRequestSize = 5;

    // The plug-in keeps this many global parameters; a dump may carry more.
    constexpr int numGlobals = 100;

    // No message of this protocol is longer than a program dump (300 bytes);
    // anything past this is not ours and is dropped while it is assembled.
    constexpr int assemblyCapacity = 4096;

    // F0 01 27 05 bank slot F7; bank and slot are masked to 7 bits. Returns 7.
    int makeProgramDumpRequest (int bank, int slot, juce::uint8* out7) noexcept;
    // F0 01 27 06 F7. Returns 5.
    int makeEditBufferDumpRequest (juce::uint8* out5) noexcept;
    // F0 01 27 0E F7. Returns 5.
    int makeGlobalsDumpRequest (juce::uint8* out5) noexcept;

    // MIDI realtime bytes (clock, start, continue, stop, sensing, reset) may
    // appear anywhere in the stream, even inside a SysEx, and belong to none.
    constexpr bool isRealtimeByte (juce::uint8 b) noexcept { return b >= 0xf8; }

    enum class Kind
    {
        ignored,
        identityReply,   // F0 7E any 06 ... (a universal identity reply)
        programDump,     // 300 bytes, type 2
        editBufferDump,  // 298 bytes, type 3
        globalsDump      // type 15: whole nibble pairs
    };

    // What a complete SysEx (F0 .. F7) is. A Mopho message counts only with
    // manufacturer 01 and device 27, 7-bit data bytes between F0 and F7, and a
    // length that fits its type.
    Kind classify (const juce::uint8* bytes, int size) noexcept;

    // Where the parts of a dump that classify() accepted lie.
    struct ProgramDumpView
    {
        bool isProgramDump = false; // false: an edit-buffer dump
        int bank = 0, slot = 0;     // program dumps only
        const juce::uint8* packed = nullptr; // 293 packed bytes
    };

    ProgramDumpView viewProgramDump (const juce::uint8* bytes, int size) noexcept;

    // Writes global i = low nibble + 16 x high nibble for every complete nibble
    // pair before the closing F7, at most `capacity` of them; returns how many.
    int readGlobals (const juce::uint8* bytes, int size, juce::uint8* globals, int capacity) noexcept;

    // The global parameter index an NRPN number (384..406) addresses, or -1.
    int globalIndexForNrpn (int nrpn) noexcept;

    // The highest value the synth gives a global parameter (the lowest is 0
    // for every one); 255, a whole byte, for an index it has no parameter at.
    int globalMaximum (int globalIndex) noexcept;

    // The NRPN numbers at or above this one are global parameters.
    constexpr int firstGlobalNrpn = 380;
}
