#pragma once

#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns the host's transport into MIDI timing clock (24 pulses per quarter
    note), song position pointers, stop and continue, so that the synthesizer's
    arpeggiator and sequencer follow the host. A pulse goes out at the first
    sample where the host's position reaches its 1/24 of a quarter note, so the
    clock keeps the host's tempo exactly rather than a rounded pulse period.

    The "Clock ON/OFF" switch (`enabled`) may change between any two blocks:
    switched on while the host plays, the synthesizer gets the song position,
    then continue at the next sixteenth, then the pulses; switched off while
    the host plays, it gets stop, then nothing until the clock is on again.
    A synthesizer that finds the host already playing (the first block, or a
    new output) is brought in the same way.

    Runs on the audio thread: process() never allocates, as long as the caller's
    MidiBuffer has room reserved for the block's few messages.
*/
class MidiClockSender
{
public:
    MidiClockSender() = default;

    /** Adds this block's clock and transport messages to the buffer, at sample
        positions 0 .. numSamples - 1. Does nothing without a buffer or samples. */
    void process (const juce::AudioPlayHead::CurrentPositionInfo& info,
                  juce::MidiBuffer* buffer,
                  int numSamples,
                  double sampleRate);

    /** Adds a song position pointer for the given position (in quarter notes),
        rounded up to the next sixteenth note, at sample 0. */
    void sendSongPosition (double ppq, juce::MidiBuffer& buffer);

    /** Bit of `state`: a stop was sent just before the loop end. */
    static constexpr std::uint8_t stoppedAtLoopEnd = 1;
    /** Bit of `state`: a continue is due at the next sixteenth-note boundary. */
    static constexpr std::uint8_t continuePending = 2;

    /** The synthesizer hears this sender only while this is on; the processor
        follows the "Clock ON/OFF" option with it before every block, and keeps
        it off while the host renders off-line. While it is off the sender
        still follows the transport, so that switching it on finds the pulse
        grid. */
    bool enabled = true;
    /** The synthesizer on the output has heard nothing of this clock (a new
        output, or the first block). If the host plays, the next block brings
        it in as when the clock is switched on: song position, continue at the
        next sixteenth, then the pulses. */
    void rejoin() noexcept
    {
        wasEnabled = false;
        songPositionDue = true;
    }

    /** `enabled` as the previous block ran: a change between blocks is the
        user switching the clock, which the synthesizer must hear about. Off
        at first, since no synthesizer has heard of this clock yet. */
    bool wasEnabled = false;
    /** What the synthesizer was told about the song position may be stale: a
        block ran with the clock off, so its song position went nowhere, or
        the synthesizer was never told. */
    bool songPositionDue = true;
    /** Whenever the synthesizer is started (play from stop, a jump, the clock
        switched on or found playing), the pulses wait for the continue: the
        synthesizer hears song position, continue, pulses. */
    bool pulsesWaitForContinue = false;
    /** The transport was running in the previous block. */
    bool wasPlaying = false;
    /** Position (quarter notes) of the last sample processed; far away at first,
        so that the first real position counts as a jump. */
    double lastPpq = -999.0;
    /** A position change larger than the transport covers in this many seconds
        counts as a jump. */
    double tolerance = 0.001;
    /** First sixteenth-note boundary at or after where playing started or
        jumped to; the continue waits for it. */
    double nextSixteenth = 0.0;
    /** Stop the synthesizer one pulse before the loop end, so that it does not
        run past the loop while the host jumps back. */
    bool stopAtLoopEnd = true;
    /** continuePending and stoppedAtLoopEnd bits. */
    std::uint8_t state = 0;
    /** Samples added to the block start before its position is computed. */
    std::int32_t offset = 0;
    /** Number of the last clock pulse placed (pulse k belongs at quarter note
        k / 24), so that each pulse goes out once however the blocks fall. */
    std::int64_t lastPulse = 0;
    /** lastPulse follows the host's position; false until a running block with
        a usable tempo sets it, and again after a jump or a stop. */
    bool pulseGridKnown = false;

    juce::MidiMessage clockMessage { 0xF8 };
    juce::MidiMessage continueMessage { 0xFB };
    juce::MidiMessage stopMessage { 0xFC };
    juce::MidiMessage songPositionMessage { 0xF2, 0, 0 };
};
