// The MIDI input from the synthesizer: any byte stream, cut into chunks and
// turned into messages by JUCE's own MIDI byte concatenator, exactly as the
// ALSA and Windows MIDI inputs deliver it (whole F0..F7 messages, partial
// SysEx chunks, realtime bytes between and inside messages, running status).
//
// Input: a flags byte, a chunk-size byte (0: the whole stream in one piece),
// then the stream.

#include "FuzzSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

namespace
{
    enum Flags
    {
        vst2           = 1 << 0,
        portToHostThru = 1 << 1,
        bankReceive    = 1 << 2,
        transferActive = 1 << 3,
        receiveAll     = 1 << 4,
        connectionScan = 1 << 5
    };

    // An open editor: events are queued only while someone listens.
    struct Listener final : public MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    void checkEvents (MidiCntrState& state)
    {
        for (auto e : state.drainEvents())
        {
            const int type = ModelEvents::typeOf (e);
            const int index = ModelEvents::indexOf (e);
            const int value = ModelEvents::valueOf (e);

            if (type == bankReceiveProgress)
            {
                FUZZ_CHECK (index >= 0 && index <= 2);
                FUZZ_CHECK (value >= 0 && value < programsPerBank);
            }
            else if (type == globalChanged)
            {
                FUZZ_CHECK (value >= 0 && value < (int) state.globals.size());
            }
            else if (type == noteOn || type == noteOff || type == controller || type == pitchBend)
            {
                FUZZ_CHECK (ModelEvents::channelOf (e) >= 1 && ModelEvents::channelOf (e) <= 16);
            }
        }
    }

    // The only requests the input makes are program dump requests while a
    // bank is received: never for a bank the synth does not have.
    void checkSentRequests (RecordingOutput& output)
    {
        for (const auto& sent : output.takeMessages())
        {
            if (! sent.isSysEx())
                continue;

            const auto* d = sent.getRawData();
            const int n = sent.getRawDataSize();
            FUZZ_CHECK (n == 7 && d[3] == 0x05);
            FUZZ_CHECK (d[4] <= 2 && d[5] < programsPerBank);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();

    if (size < 2)
        return 0;

    const int flags = data[0];
    const size_t chunkSize = data[1] != 0 ? data[1] : size;
    data += 2;
    size -= 2;

    static fuzz::Plugin vst3Plugin (false), vst2Plugin (true);
    auto& plugin = (flags & vst2) != 0 ? vst2Plugin : vst3Plugin;
    plugin.reset();
    auto& state = plugin.state();

    Listener listener;
    state.addListener (&listener);

    state.thruPortToHost = (flags & portToHostThru) != 0;
    state.bankReceive = (flags & bankReceive) != 0;
    state.transferActive = (flags & transferActive) != 0;
    state.transferMode = (flags & receiveAll) != 0 ? transferReceiveAllBanks : transferReceiveBank;
    state.connectionCheckOpen = (flags & connectionScan) != 0;

    juce::MidiDataConcatenator concatenator (4096);
    juce::MidiInputCallback& callback = state;
    double time = 0.0;

    for (size_t at = 0; at < size; at += chunkSize)
    {
        const auto n = (int) std::min (chunkSize, size - at);
        concatenator.pushMidiData (data + at, n, time, static_cast<juce::MidiInput*> (nullptr), callback);
        time += 0.001;
    }

    // The next audio block hands the host what the synth played, and the
    // message thread turns the queued values into host parameters.
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer hostMidi;
    plugin.processor->processBlock (audio, hostMidi);
    for (const auto m : hostMidi)
        FUZZ_CHECK (m.samplePosition >= 0 && m.samplePosition < 512);

    plugin.processor->changeListenerCallback (nullptr);

    checkEvents (state);
    checkSentRequests (*plugin.output);
    fuzz::checkBankSizes (state);
    FUZZ_CHECK (plugin.processor->getProgramBank().getNumBytes() == bankBytes);
    FUZZ_CHECK (state.currentBank >= 0 && state.currentBank <= 2);

    state.removeListener (&listener);
    return 0;
}
