#pragma once

#include <cstdint>

// One entry of the editor's event queue, packed into a 64-bit word so that the
// MIDI input and audio threads can post it without building anything:
// type from bit 44, channel from bit 28, index from bit 16, value in the low bits.
using ModelEvent = std::uint64_t;

enum ModelEventType : std::uint16_t
{
    noteOn = 16,
    noteOff = 17,
    controller = 18,
    parameterChanged = 23,
    globalChanged = 24,
    bankReceiveDone = 25,
    programSelected = 32,
    editBufferChanged = 33,
    globalsReceived = 34,
    globalsRequested = 35,
    bankReceiveProgress = 37,
    bankChanged = 39,
    commandPosted = 40,
    pitchBend = 153
};

namespace ModelEvents
{
    constexpr ModelEvent make (std::uint16_t type, int channel, int index, std::uint32_t value) noexcept
    {
        return ((ModelEvent) type << 44)
             | ((ModelEvent) ((std::uint32_t) channel & 0xffffu) << 28)
             | ((ModelEvent) ((std::uint32_t) index & 0xfffu) << 16)
             | (ModelEvent) (value & 0xffffu);
    }

    constexpr int typeOf (ModelEvent e) noexcept      { return (int) ((e >> 44) & 0xffffu); }
    constexpr int channelOf (ModelEvent e) noexcept   { return (int) ((e >> 28) & 0xffffu); }
    constexpr int indexOf (ModelEvent e) noexcept     { return (int) ((e >> 16) & 0xfffu); }
    constexpr int valueOf (ModelEvent e) noexcept     { return (int) (e & 0xffffu); }
}

// One entry of the host-notification queue: host parameter index in the high
// 16 bits, value (0..16383) in the low 16 bits.
using HostParameterUpdate = std::int32_t;

// The host parameter numbering. The VST2 library exposes only the program
// parameters 0..183.
namespace HostParameterIndex
{
    constexpr int firstProgramParameter = 0;
    constexpr int numProgramParameters = 184;
    constexpr int program = 184;
    constexpr int firstController = 185;   // controllers 0..127
    constexpr int modWheel = 186;
    constexpr int volume = 192;
    constexpr int bank = 217;
    constexpr int firstPolyPressure = 313; // notes 0..127
    constexpr int pitchBend = 441;
    constexpr int channelPressure = 442;
    constexpr int numVst3Parameters = 443;
    constexpr int numVst2Parameters = 184;
}

// Transfer modes that MainComp sets while a bank receive runs.
enum TransferMode : int
{
    transferNone = -1,
    transferReceiveBank = 0,
    transferReceiveAllBanks = 7
};
