#include "SysexProtocol.h"
#include "ProgramRecord.h"

namespace SysexProtocol
{
namespace
{
    void writeHeader (juce::uint8* out, juce::uint8 type) noexcept
    {
        out[0] = sysexStart;
        out[1] = manufacturerId;
        out[2] = deviceId;
        out[3] = type;
    }

    int makeShortRequest (juce::uint8 type, juce::uint8* out5) noexcept
    {
        writeHeader (out5, type);
        out5[4] = sysexEnd;
        return shortRequestSize;
    }

    // Between F0 and F7 a SysEx carries only data bytes; a status byte there
    // means bytes were lost or damaged on the way.
    bool innerBytesAreData (const juce::uint8* bytes, int size) noexcept
    {
        for (int i = 1; i < size - 1; ++i)
            if (bytes[i] >= 0x80)
                return false;
        return true;
    }

    // NRPN number 384 + i addresses global index table[i]; -1 where the synth
    // has no global parameter on that number.
    constexpr int firstTableNrpn = 384;
    constexpr int globalsByNrpn[] =
    {
         0,  1,  2,  9,  3, 10,  4,  5, // 384..391
        -1, 15,  6,  7, 14, 13, 17, 16, // 392..399
        11, -1, -1, -1, 12, -1,  8      // 400..406
    };
    constexpr int numTableNrpns = (int) (sizeof (globalsByNrpn) / sizeof (globalsByNrpn[0]));

    // The synth's range of each global parameter, by global index: coarse and
    // fine tune, MIDI channel (0 omni), clock mode, parameter send and
    // receive, controllers, SysEx, MIDI out, poly chain, local control, audio
    // output, pot mode, damper polarity, pedal, pressure on, pressure curve,
    // velocity curve. The pedal knows six uses (two filter ones among them)
    // although the globals page offers only the first four.
    constexpr int globalMaxima[] = { 24, 100, 16, 3, 2, 3, 1, 1, 1, 6, 1, 1, 2, 3, 5, 1, 3, 3 };
    constexpr int numGlobalMaxima = (int) (sizeof (globalMaxima) / sizeof (globalMaxima[0]));
}

int makeProgramDumpRequest (int bank, int slot, juce::uint8* out7) noexcept
{
    writeHeader (out7, programDumpRequestType);
    out7[4] = (juce::uint8) (bank & 0x7f);
    out7[5] = (juce::uint8) (slot & 0x7f);
    out7[6] = sysexEnd;
    return programDumpRequestSize;
}

int makeEditBufferDumpRequest (juce::uint8* out5) noexcept  { return makeShortRequest (editBufferDumpRequestType, out5); }
int makeGlobalsDumpRequest (juce::uint8* out5) noexcept     { return makeShortRequest (globalsDumpRequestType, out5); }

Kind classify (const juce::uint8* b, int size) noexcept
{
    if (b == nullptr || size < 3 || b[0] != sysexStart || b[size - 1] != sysexEnd)
        return Kind::ignored;

    if (size > 3 && b[1] == 0x7e && b[3] == 0x06)
        return Kind::identityReply;

    if (b[1] != manufacturerId || b[2] != deviceId || ! innerBytesAreData (b, size))
        return Kind::ignored;

    const int type = size > 3 ? b[3] : 0;

    if (type == programDumpType && size == programDumpSize)
        return Kind::programDump;

    if (type == editBufferDumpType && size == editBufferDumpSize)
        return Kind::editBufferDump;

    // F0 01 27 0F, whole nibble pairs, F7: a dump of odd length has lost bytes.
    if (type == globalsDumpType && size % 2 == 1)
        return Kind::globalsDump;

    return Kind::ignored;
}

ProgramDumpView viewProgramDump (const juce::uint8* b, int size) noexcept
{
    ProgramDumpView view;

    if (size == programDumpSize)
    {
        view.isProgramDump = true;
        view.bank = b[4];
        view.slot = b[5];
        view.packed = b + 6;
    }
    else if (size == editBufferDumpSize)
    {
        view.packed = b + 4;
    }

    return view;
}

int readGlobals (const juce::uint8* b, int size, juce::uint8* globals, int capacity) noexcept
{
    int count = 0;

    // The high nibble of pair i sits at 5 + 2i and must come before the F7.
    for (int i = 0; 5 + 2 * i < size - 1 && count < capacity; ++i)
    {
        globals[i] = (juce::uint8) (b[4 + 2 * i] + 16 * b[5 + 2 * i]);
        ++count;
    }

    return count;
}

int globalIndexForNrpn (int nrpn) noexcept
{
    const int i = nrpn - firstTableNrpn;
    return juce::isPositiveAndBelow (i, numTableNrpns) ? globalsByNrpn[i] : -1;
}

int globalMaximum (int globalIndex) noexcept
{
    return juce::isPositiveAndBelow (globalIndex, numGlobalMaxima) ? globalMaxima[globalIndex] : 255;
}
}
