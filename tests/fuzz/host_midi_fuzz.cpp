// The MIDI a host hands the plug-in with an audio block. A VST2 host gives
// four raw bytes per event (nothing says they form a valid message) and SysEx
// of any length; JUCE puts both into the block's buffer as they are.
//
// Input: a flags byte, then events. An event byte below 0x80 is followed by
// four raw bytes; one at 0x80 or above by a length byte and that many bytes
// of SysEx. The event byte's low six bits move the sample position on.

#include "FuzzSupport.h"

namespace
{
    enum Flags
    {
        vst2       = 1 << 0,
        hostToPort = 1 << 1,
        portToHost = 1 << 2
    };

    constexpr int blockSize = 256;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();

    if (size < 1)
        return 0;

    const int flags = data[0];
    static fuzz::Plugin vst3Plugin (false), vst2Plugin (true);
    auto& plugin = (flags & vst2) != 0 ? vst2Plugin : vst3Plugin;
    plugin.reset();
    auto& state = plugin.state();
    state.thruHostToPort = (flags & hostToPort) != 0;
    state.thruPortToHost = (flags & portToHost) != 0;

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (size_t at = 1; at < size;)
    {
        const auto head = data[at++];
        position = (position + (head & 0x3f)) % blockSize;

        size_t length = 4;
        if (head >= 0x80)
        {
            if (at >= size)
                break;
            length = data[at++];
        }

        length = std::min (length, size - at);
        if (length > 0)
            midi.addEvent (data + at, (int) length, position);
        at += length;

        // A full block goes to the plug-in; the next one starts empty.
        if (midi.getNumEvents() >= 64)
        {
            plugin.processor->processBlock (audio, midi);
            midi.clear();
        }
    }

    plugin.processor->processBlock (audio, midi);
    plugin.processor->changeListenerCallback (nullptr);
    plugin.processor->timerCallback();

    state.drainEvents();
    fuzz::checkBankSizes (state);
    FUZZ_CHECK (plugin.processor->getProgramBank().getNumBytes() == bankBytes);
    FUZZ_CHECK (state.currentBank >= 0 && state.currentBank <= 2);
    return 0;
}
