#include "MidiClockSender.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rounds halves up. Values too large for a sample count (or NaN) become a huge
// count instead of undefined behaviour; they only ever mean "far away".
std::int64_t roundHalfUp (double x) noexcept
{
    constexpr double limit = 4.0e18;
    const double r = std::floor (x + 0.5);

    if (std::isnan (r) || r >= limit)
        return static_cast<std::int64_t> (limit);

    if (r <= -limit)
        return -static_cast<std::int64_t> (limit);

    return static_cast<std::int64_t> (r);
}

// Pulse numbers as whole numbers, clamped like sample counts.
std::int64_t wholePulses (double x) noexcept
{
    constexpr double limit = 4.0e18;

    if (std::isnan (x) || x >= limit)
        return static_cast<std::int64_t> (limit);

    if (x <= -limit)
        return -static_cast<std::int64_t> (limit);

    return static_cast<std::int64_t> (x);
}

// The synthesizer's song position cannot be before the song start, so playing
// from a negative position (a pre-roll) waits for the start before continuing;
// otherwise the synthesizer would run ahead of the host by the pre-roll.
double firstSixteenthAtOrAfter (double ppq) noexcept
{
    return std::max (0.0, std::ceil (ppq * 4.0) / 4.0);
}
} // namespace

void MidiClockSender::sendSongPosition (double ppq, juce::MidiBuffer& buffer)
{
    const double sixteenths = std::ceil (ppq * 4.0);

    // Positions before the song start go to the start. The pointer has 14 bits;
    // beyond that it wraps, which keeps the phase of the 16-step sequencer.
    const int value = (sixteenths > 0.0 && std::isfinite (sixteenths))
                        ? static_cast<int> (std::fmod (sixteenths, 16384.0))
                        : 0;

    songPositionMessage = juce::MidiMessage (0xF2, value & 0x7F, (value >> 7) & 0x7F);
    buffer.addEvent (songPositionMessage, 0);
}

void MidiClockSender::process (const juce::AudioPlayHead::CurrentPositionInfo& info,
                               juce::MidiBuffer* buffer,
                               int numSamples,
                               double sampleRate)
{
    // An empty block covers no position and has no sample to put a message at;
    // its transport change is seen in the next block.
    if (buffer == nullptr || numSamples <= 0)
        return;

    const double tempo = info.bpm;

    // Without a positive tempo and sample rate there is no pulse interval; the
    // transport messages still follow the host, the clock pulses pause.
    const bool timed = tempo > 0.0 && sampleRate > 0.0 && std::isfinite (tempo) && std::isfinite (sampleRate);

    const double quartersPerSample = timed ? tempo / 60.0 / sampleRate : 0.0;
    const double p0 = offset * quartersPerSample + info.ppqPosition;

    if (! std::isfinite (p0))
        return;

    const double tol = sampleRate * tolerance * quartersPerSample;
    const bool jumped = p0 < lastPpq - tol || p0 > lastPpq + tol;
    const bool running = info.isPlaying || info.isRecording;

    // Nothing reaches the synthesizer while the clock is off (it may follow
    // another clock), except the stop that ends its run on this clock.
    juce::MidiBuffer* const out = enabled ? buffer : nullptr;
    const auto send = [out] (const juce::MidiMessage& m, int sample)
    {
        if (out != nullptr)
            out->addEvent (m, sample);
    };
    const auto sendPosition = [this, out] (double ppq)
    {
        if (out == nullptr)
            return;
        sendSongPosition (ppq, *out);
        songPositionDue = false;
    };

    // Switched off mid-play: a synthesizer left without stop hangs on its step.
    if (wasEnabled && ! enabled && wasPlaying)
        buffer->addEvent (stopMessage, 0);

    const bool switchedOn = enabled && ! wasEnabled;
    wasEnabled = enabled;

    if (! enabled)
        songPositionDue = true;

    if (! running)
    {
        if (wasPlaying || jumped)
        {
            send (stopMessage, 0);
            sendPosition (p0);
        }

        lastPpq = p0;
        state = continuePending;
        wasPlaying = false;
        pulseGridKnown = false;
        pulsesWaitForContinue = false;
        return;
    }

    const bool startedOrJumped = ! wasPlaying || jumped;

    if (! wasPlaying)
    {
        nextSixteenth = firstSixteenthAtOrAfter (p0);

        // Playing from where the synthesizer last heard of needs no pointer.
        if (jumped || songPositionDue)
            sendPosition (p0);

        // A stopped synthesizer runs only after the continue; a pulse before
        // it would move it off the sixteenth the pointer named.
        state = continuePending;
        pulsesWaitForContinue = true;
    }
    else if (jumped || switchedOn)
    {
        nextSixteenth = firstSixteenthAtOrAfter (p0);

        // After a loop-end stop, with a continue still pending, or with the
        // clock off until now, the synth is already stopped. A receiver runs
        // only after start or continue, so switching on while playing restarts
        // it at the next sixteenth, where the pointer puts it.
        if (state == 0 && ! switchedOn)
            send (stopMessage, 0);

        sendPosition (p0);
        state = continuePending;
        pulsesWaitForContinue = true;
    }

    const double samplesPerQuarter = timed ? 60.0 / tempo * sampleRate : 0.0;
    const std::int64_t samplesPerPulse = timed ? std::max<std::int64_t> (1, roundHalfUp (sampleRate * 60.0 / (tempo * 24.0)))
                                               : 0;
    const bool loopHasLength = info.isLooping && info.ppqLoopStart != info.ppqLoopEnd;
    const bool watchLoopEnd = timed && stopAtLoopEnd && loopHasLength;

    // The host's position carries rounding, so a boundary that falls exactly on
    // a sample can compute a hair later than it; a thousandth of a sample keeps
    // the continue and the pulse on that sample.
    const double boundarySlack = 0.001 * quartersPerSample;
    const double pulseSlack = 24.0 * boundarySlack;

    // Pulse k belongs at quarter note k / 24. After a start or a jump the count
    // restarts from the new position, a pulse exactly there included;
    // otherwise it carries on from the last block, so no pulse is lost or sent
    // twice where the blocks meet.
    if (! timed)
    {
        pulseGridKnown = false;
    }
    else if (startedOrJumped || ! pulseGridKnown)
    {
        lastPulse = wholePulses (std::ceil (p0 * 24.0 - pulseSlack)) - 1;
        pulseGridKnown = true;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const double p = p0 + i * quartersPerSample;

        if (p + boundarySlack >= nextSixteenth)
        {
            if ((state & continuePending) != 0)
            {
                send (continueMessage, i);
                state = static_cast<std::uint8_t> (state & ~continuePending);
                pulsesWaitForContinue = false;
            }

            if (watchLoopEnd && (state & stoppedAtLoopEnd) == 0
                && roundHalfUp (std::abs (info.ppqLoopEnd - p) * samplesPerQuarter) <= samplesPerPulse)
            {
                send (stopMessage, i);
                state = static_cast<std::uint8_t> (state | stoppedAtLoopEnd);
            }
        }

        // At most one pulse a sample: a tempo so fast that several pulses
        // fall within one sample sends one there. The count moves on while
        // the clock is off, so switching it on resumes on the grid.
        if (timed)
        {
            const auto reached = wholePulses (std::floor (p * 24.0 + pulseSlack));

            if (reached > lastPulse)
            {
                lastPulse = reached;

                if (! pulsesWaitForContinue)
                    send (clockMessage, i);
            }
        }
    }

    lastPpq = p0 + (numSamples - 1) * quartersPerSample;
    wasPlaying = true;
}
