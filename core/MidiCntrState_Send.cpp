#include "MidiCntrState.h"
#include "SysexProtocol.h"

#include <limits>
#include <optional>

// Everything the plug-in sends to the synthesizer, and the per-block MIDI
// exchange with the host.

namespace
{
    // The delays come from the settings file: a damaged one must neither send
    // ahead of time nor hold the synth's MIDI back for good. The latency page
    // offers up to a second.
    constexpr int maxMidiDelayMs = 1000;

    // The host's messages the engine answers with MIDI of its own.
    bool selectsProgram (const juce::MidiMessage& m) noexcept
    {
        return m.isProgramChange() || (m.isController() && m.getControllerNumber() == 32);
    }
}

//==============================================================================
int MidiCntrState::getMidiDelay() const noexcept
{
    const int r = rateIndex;
    if (latencyMode < 100 && juce::isPositiveAndBelow (r, delayTableSize))
        return juce::jlimit (0, maxMidiDelayMs, delayTable[(size_t) r]);
    return 0;
}

void MidiCntrState::resetNrpnMemory()
{
    const juce::ScopedLock sl (lock);
    lastNrpn = -1;
    lastNrpnMsb = 0;
    lastNrpnLsb = 0;
}

void MidiCntrState::forgetSentNrpnValue()
{
    const juce::ScopedLock sl (lock);
    lastNrpnMsb = -1;
    lastNrpnLsb = -1;
}

void MidiCntrState::forgetQueuedNrpns()
{
    const juce::ScopedLock sl (lock);
    nrpnDueMs = std::numeric_limits<double>::lowest();
}

bool MidiCntrState::sendNrpnControllers (const juce::MidiBuffer& buffer, int delayMs)
{
    // The output sends by time, so a send due earlier overtakes one queued
    // before it. A shortened NRPN relies on the selection that the sends
    // queued before it leave on the synth: it must never overtake them (an
    // editor change at once after a delayed automation send would otherwise
    // land a lone controller 38 on some other parameter). Due at the same
    // time, it goes after them, in the order queued.
    const double dueMs = juce::jmax (ports->dueAfter (juce::jlimit (0, maxMidiDelayMs, delayMs)), nrpnDueMs);

    if (! ports->sendAt (buffer, dueMs))
        return false;

    nrpnDueMs = dueMs;
    return true;
}

void MidiCntrState::sendParameterNrpn (int nrpn, int value, int delayMs)
{
    // The memory and the send change together under the lock, so editor and
    // automation sends never interleave their controllers.
    const juce::ScopedLock sl (lock);

    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    const int h = value / 128, l = value % 128;
    const int channel = midiChannel;
    auto& buffer = nrpnBuffer;
    buffer.clear();

    if (nrpn == lastNrpn)
    {
        if (h == lastNrpnMsb)
        {
            if (l == lastNrpnLsb)
                return;
        }
        else
        {
            buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, h & 0x7f), 0);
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

    // A send that found no room never reached the synth: the next one goes
    // out complete, whatever the synth's selection is by then.
    if (! sendNrpnControllers (buffer, delayMs))
        resetNrpnMemory();
}

void MidiCntrState::sendNrpn (int nrpn, int value)
{
    const juce::ScopedLock sl (lock);

    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    const int channel = midiChannel;
    auto& buffer = nrpnBuffer;
    buffer.clear();
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 99, (nrpn / 128) & 0x7f), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 98, nrpn % 128), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 6, (value / 128) & 0x7f), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 38, value % 128), 0);
    sendNrpnControllers (buffer, 0);

    // The synth's selection is now this NRPN, which the memory does not name.
    resetNrpnMemory();
}

void MidiCntrState::sendHostController (int controller, int value)
{
    const juce::ScopedLock sl (lock);
    const int channel = midiChannel;

    if (controller == 64)
        followHostPedal (channel, value);

    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    if (controller == 6 || controller == 38 || controller == 98 || controller == 99)
    {
        if (channel < 0 || channel > 16)
            return;

        auto& buffer = nrpnBuffer;
        buffer.clear();
        buffer.addEvent (juce::MidiMessage (MIDI_PORTS_Control::statusByte (0xb0, channel), controller & 0x7f, value & 0x7f), 0);
        sendNrpnControllers (buffer, 0);
        resetNrpnMemory();
        return;
    }

    ports->sendController (channel, controller, value);
}

//==============================================================================
void MidiCntrState::sendSysexRequest (int kind, int bank, int slot)
{
    if (ports == nullptr || ! ports->isOutputOpen())
        return;

    juce::uint8 request[SysexProtocol::programDumpRequestSize];
    int size = 0;

    if (kind == 5)
        size = SysexProtocol::makeProgramDumpRequest (bank, slot, request);
    else if (kind == 6)
        size = SysexProtocol::makeEditBufferDumpRequest (request);

    if (size > 0)
        ports->sendSysex (request, size);
}

void MidiCntrState::requestGlobals()
{
    globalsReceived = false;
    postEvent (globalsRequested, 0, 0, 0);

    if (ports == nullptr || ! (ports->isOutputOpen() || ports->hasCandidateOutput()))
        return;

    juce::uint8 request[SysexProtocol::shortRequestSize];
    const int size = SysexProtocol::makeGlobalsDumpRequest (request);

    // While the help page tries an output beside the one in use, the question
    // goes there alone: an answer then says that the pair under test reaches
    // the synth.
    if (ports->hasCandidateOutput())
        ports->sendToCandidate (request, size);
    else
        ports->sendSysex (request, size);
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
            // Only banks A..C exist; any other selection is ignored.
            if (value != currentBank && value <= 2)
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

void MidiCntrState::exchangeHostMidi (juce::MidiBuffer& hostMidi, int numSamples, const BlockPlacement* placement)
{
    const juce::ScopedLock sl (lock);

    const bool placed = ports != nullptr && placement != nullptr;
    const bool thru = thruHostToPort && placed;

    // A synth on an output opened or changed since the last block has not
    // heard the pedal the host holds down: it goes first, where the block
    // starts, so the notes that follow sustain as they do for the host.
    if (placed && hostPedalsToRestore.exchange (false) && thru)
    {
        const double startMs = placement->at (0, numSamples);

        for (int channel = 1; channel <= 16; ++channel)
        {
            if (hostPedals[(size_t) channel - 1])
            {
                const juce::uint8 pedalDown[] { MIDI_PORTS_Control::statusByte (0xb0, channel), 64, 127 };
                ports->sendTimed (pedalDown, 3, startMs);
            }
        }
    }

    for (const auto metadata : hostMidi)
    {
        const auto dueMs = [&] { return placement->at (metadata.samplePosition, numSamples); };

        // A SysEx passes as it is and says nothing to the engine: a message
        // made of it would allocate its bytes on the audio thread.
        if (metadata.numBytes > 0 && metadata.data[0] == 0xf0)
        {
            if (thru)
                ports->sendTimed (metadata.data, metadata.numBytes, dueMs());
            continue;
        }

        const auto message = metadata.getMessage();

        if (message.isController() && message.getControllerNumber() == 64)
            followHostPedal (message.getChannel(), message.getControllerValue());

        if (thru && passesHostThru (message))
            ports->sendTimed (metadata.data, metadata.numBytes, dueMs());
        else if (! placed && thruHostToPort && ports != nullptr)
            // Off-line nothing goes, but a note the synth got still ends.
            ports->sendReleaseLater (metadata.data, metadata.numBytes, ports->dueAfter (getMidiDelay()));

        // What the engine sends in answer (the bank select and program change
        // of a program the host selected) goes where the host put the event.
        std::optional<MIDI_PORTS_Control::ScopedSendTime> atTheEvent;
        if (placed && selectsProgram (message))
            atTheEvent.emplace (*ports, dueMs());

        interpretHostMidi (message);
    }

    hostMidi.clear();

    // A block without samples has no position to give an event; the synth's
    // notes wait for the next block.
    if (numSamples <= 0 || portToHost.isEmpty())
        return;

    const double t0 = portToHost.getFirstEventTime();
    const double t1 = portToHost.getLastEventTime();

    for (const auto metadata : portToHost)
    {
        const double t = metadata.samplePosition;
        const int position = juce::roundToInt (numSamples * (t - t0) / (t1 - t0 + 1.0));
        hostMidi.addEvent (metadata.data, metadata.numBytes, juce::jlimit (0, numSamples - 1, position));
    }

    portToHost.clear();
}

void MidiCntrState::followHostPedal (int channel, int value) noexcept
{
    if (channel >= 1 && channel <= 16)
        hostPedals.set ((size_t) channel - 1, value >= 64);
}

bool MidiCntrState::hasHostPedalsToRestore() const noexcept
{
    return hostPedalsToRestore.load (std::memory_order_relaxed);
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

