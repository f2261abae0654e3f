#include "MidiCntrState.h"

// Everything the plug-in sends to the synthesizer, and the per-block MIDI
// exchange with the host.

//==============================================================================
int MidiCntrState::getMidiDelay() const noexcept
{
    const int r = rateIndex;
    if (latencyMode < 100 && juce::isPositiveAndBelow (r, delayTableSize))
        return delayTable[(size_t) r];
    return 0;
}

void MidiCntrState::resetNrpnMemory()
{
    const juce::ScopedLock sl (lock);
    lastNrpn = -1;
    lastNrpnMsb = 0;
    lastNrpnLsb = 0;
}

void MidiCntrState::sendParameterNrpn (int nrpn, int value, int delayMs, double rate)
{
    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    // The memory of what was sent last lets a repeated edit of one parameter
    // go out as one or two controllers; the lock keeps editor and automation
    // sends from interleaving their halves.
    const juce::ScopedLock sl (lock);

    const int h = value / 128, l = value % 128;
    const int channel = midiChannel;
    juce::MidiBuffer buffer;

    if (nrpn == lastNrpn)
    {
        if (h == lastNrpnMsb)
        {
            if (l == lastNrpnLsb)
                return;
        }
        else
        {
            buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, h), 0);
            lastNrpnMsb = h;
        }
    }
    else
    {
        buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 99, (nrpn / 128) & 0x7f), 0);
        buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 98, nrpn % 128), 0);
        buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, h & 0x7f), 0);
        lastNrpn = nrpn;
        lastNrpnMsb = h;
    }

    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 38, l), 0);
    lastNrpnLsb = l;

    if (delayMs < 1)
        ports->sendNow (buffer);
    else
        ports->sendDelayed (buffer, delayMs, rate);
}

void MidiCntrState::sendNrpn (int nrpn, int value)
{
    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    const int channel = midiChannel;
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 99, (nrpn / 128) & 0x7f), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 98, nrpn % 128), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, (value / 128) & 0x7f), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 38, value % 128), 0);
    ports->sendNow (buffer);
}

void MidiCntrState::sendNoteOn (int channel, int note, int velocity)
{
    if (ports != nullptr && juce::isPositiveAndBelow (note, 128))
        ports->sendNoteOn (channel, note, (velocity & 0x80) != 0 ? 127 : velocity);
}

void MidiCntrState::sendNoteOff (int channel, int note)
{
    if (ports != nullptr && juce::isPositiveAndBelow (note, 128))
        ports->sendNoteOff (channel, note);
}

//==============================================================================
bool MidiCntrState::passesHostThru (const juce::MidiMessage& m) const
{
    if (m.isNoteOnOrOff())
        return true;

    if (m.isController())
    {
        const int cc = m.getControllerNumber();
        return ! (cc == 6 || cc == 38 || cc == 98 || cc == 99 || cc == 32);
    }

    return ! m.isProgramChange();
}

void MidiCntrState::interpretHostMidi (const juce::MidiMessage& m)
{
    const int channel = m.getChannel();

    if (m.isController())
    {
        const int cc = m.getControllerNumber();
        const int value = m.getControllerValue();

        if (cc == 32)
        {
            if (value != currentBank)
            {
                currentBank = value;
                selectProgram (value, currentSlot, true, false);
            }
        }
        else if (cc != 0)
        {
            postEvent (controller, channel, cc, (std::uint32_t) value);
        }
    }
    else if (m.isProgramChange())
    {
        const int program = m.getProgramChangeNumber();
        if (program != currentSlot)
        {
            currentSlot = program;
            selectProgram (currentBank, program, true, false);
        }
    }
    else if (m.isNoteOn())
    {
        postEvent (noteOn, channel, m.getNoteNumber(), m.getVelocity());
    }
    else if (m.isNoteOff())
    {
        postEvent (noteOff, channel, m.getNoteNumber(), 0);
    }
    else if (m.isPitchWheel())
    {
        postEvent (pitchBend, channel, 0, (std::uint32_t) (m.getPitchWheelValue() >> 7));
    }
}

void MidiCntrState::exchangeHostMidi (juce::MidiBuffer& hostMidi, int numSamples, int sampleRateInt)
{
    const juce::ScopedLock sl (lock);

    const int delay = getMidiDelay();
    const bool thru = thruHostToPort && ports != nullptr;

    for (const auto metadata : hostMidi)
    {
        const auto message = metadata.getMessage();

        if (thru && passesHostThru (message))
            ports->sendTimed (message, metadata.samplePosition, delay, (double) sampleRateInt);

        interpretHostMidi (message);
    }

    hostMidi.clear();

    if (! portToHost.isEmpty() && numSamples > 0)
    {
        const double t0 = portToHost.getFirstEventTime();
        const double t1 = portToHost.getLastEventTime();

        for (const auto metadata : portToHost)
        {
            const double t = metadata.samplePosition;
            const int position = juce::roundToInt (numSamples * (t - t0) / (t1 - t0 + 1.0));
            hostMidi.addEvent (metadata.data, metadata.numBytes, juce::jlimit (0, numSamples - 1, position));
        }
    }

    portToHost.clear();
}

void MidiCntrState::clearPortToHost()
{
    const juce::ScopedLock sl (lock);
    portToHost.clear();
}

//==============================================================================
void MidiCntrState::loadMidiDelaySettings()
{
    if (settings[10] != "333")
    {
        const char* defaults[] = { "333", "0", "0", "0", "0", "0", "0", "402", "0" };
        for (int i = 0; i < 9; ++i)
            settings.set (10 + i, defaults[i]);
    }

    const int items[] = { 11, 12, 13, 14, 15, 16, 18 };
    for (size_t i = 0; i < delayTable.size(); ++i)
        delayTable[i] = settings[items[i]].getIntValue();
    delayTableSize = (int) delayTable.size();

    latencyMode = 0;
}

void MidiCntrState::setMidiDelayTable (int mode, const juce::Array<int>& delays)
{
    latencyMode = mode;
    delayTableSize = juce::jmin ((int) delayTable.size(), delays.size());
    for (int i = 0; i < delayTableSize; ++i)
        delayTable[(size_t) i] = delays[i];

    settings.set (10, "333");
    for (int i = 0; i < 6; ++i)
        settings.set (11 + i, juce::String (delays[i]));
    settings.set (17, juce::String (mode));
    settings.set (18, delays.size() >= 7 ? juce::String (delays[6]) : juce::String ("0"));
}

