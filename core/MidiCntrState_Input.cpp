#include "MidiCntrState.h"
#include "SysexProtocol.h"

// MIDI from the synthesizer, on the operating system's MIDI input thread: SysEx
// dumps, NRPN edits, program selection, and what the player plays.

namespace
{
    static_assert (SysexProtocol::assemblyCapacity == 4096, "the assembly buffer holds the protocol's cap");

    // Notes older than this are of no use to the next block.
    constexpr int portToHostMaxAgeMs = 500;

    constexpr int ccBankSelect = 0, ccModWheel = 1, ccDataMsb = 6, ccBankSelectLsb = 32,
                  ccDataLsb = 38, ccNrpnLsb = 98, ccNrpnMsb = 99;

    constexpr int lastMirroredBank = 2;

    bool isNrpnController (int cc) noexcept
    {
        return cc == ccDataMsb || cc == ccDataLsb || cc == ccNrpnLsb || cc == ccNrpnMsb;
    }

    // A SysEx or a piece of one: its start, its end, or bytes in between (a
    // message that begins with a data byte).
    bool isSysexPart (const juce::MidiMessage& m) noexcept
    {
        const auto first = m.getRawData()[0];
        return first == SysexProtocol::sysexStart || first == SysexProtocol::sysexEnd || first < 0x80;
    }
}

//==============================================================================
void MidiCntrState::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (message.getRawDataSize() <= 0)
        return;

    // A status byte that cuts into a SysEx can leave the driver delivering a
    // channel message whose data bytes are status bytes: such a message says
    // nothing (a program change to slot 155, pressure on note 128).
    if (! isSysexPart (message) && message.getRawData()[0] < 0xf0)
    {
        const auto* data = message.getRawData();
        for (int i = 1; i < message.getRawDataSize(); ++i)
            if (data[i] >= 0x80)
                return;
    }

    // In the VST2 library, with thru on, the host takes the synth's MIDI as
    // MIDI and the plug-in leaves it uninterpreted, except for bank select
    // (and controller 0, which changes nothing). SysEx and the NRPN
    // controllers never go to the host and are always interpreted.
    if (isVst2 && thruPortToHost && ! isSysexPart (message)
        && ! (message.isController() && isNrpnController (message.getControllerNumber())))
    {
        addToPortToHost (message);

        const bool bankSelect = message.isController()
                             && (message.getControllerNumber() == ccBankSelect || message.getControllerNumber() == ccBankSelectLsb);
        if (! bankSelect)
            return;
    }

    interpretSynthMessage (message);
}

void MidiCntrState::interpretSynthMessage (const juce::MidiMessage& m)
{
    const int channel = m.getChannel();

    // The VST3 module hands the host the synth's channel messages (notes as
    // MIDI, the rest as host parameters); the VST2 library did so above.
    const bool forward = ! isVst2 && thruPortToHost;

    if (m.isNoteOn())
    {
        if (forward) forwardSynthMidiToHost (m);
        postEvent (noteOn, channel, m.getNoteNumber(), m.getVelocity());
    }
    else if (m.isNoteOff())
    {
        if (forward) forwardSynthMidiToHost (m);
        postEvent (noteOff, channel, m.getNoteNumber(), 0);
    }
    else if (m.isPitchWheel())
    {
        if (forward) forwardSynthMidiToHost (m);
        postEvent (pitchBend, channel, 0, (std::uint32_t) (m.getPitchWheelValue() >> 7));
    }
    else if (m.isAftertouch() || m.isChannelPressure())
    {
        if (forward) forwardSynthMidiToHost (m);
    }
    else if (m.isProgramChange())
    {
        const int slot = m.getProgramChangeNumber();
        currentSlot = slot;
        if (forward) forwardSynthMidiToHost (m);
        loadSynthProgram (currentBank, slot);
    }
    else if (m.isController())
    {
        const int cc = m.getControllerNumber();
        const int value = m.getControllerValue();

        switch (cc)
        {
            case ccBankSelect:
                break;

            case ccModWheel:
                if (forward) forwardSynthMidiToHost (m);
                postEvent (controller, channel, ccModWheel, (std::uint32_t) value);
                break;

            case ccBankSelectLsb:
                // Only banks A..C exist; any other selection is ignored.
                if (value > lastMirroredBank)
                    break;

                if (isVst2)
                {
                    // The edit buffer follows the synth to the other bank;
                    // nothing is sent back.
                    if (value != currentBank)
                    {
                        currentBank = value;
                        loadSynthProgram (value, currentSlot);
                    }
                }
                else
                {
                    // The program change that follows does the loading.
                    currentBank = value;
                    if (forward) forwardSynthMidiToHost (m);
                }
                break;

            case ccDataMsb:  rxDataMsb = (juce::uint8) value; break;
            case ccNrpnLsb:  rxNrpnLsb = (juce::uint8) value; break;
            case ccNrpnMsb:  rxNrpnMsb = (juce::uint8) value; break;

            case ccDataLsb:
                rxDataLsb = (juce::uint8) value;
                applyReceivedNrpn();
                appendToSysexAssembly (m);
                break;

            default:
                appendToSysexAssembly (m);
                break;
        }
    }
    else
    {
        appendToSysexAssembly (m);
    }
}

//==============================================================================
void MidiCntrState::applyReceivedNrpn()
{
    // The synth may send controller 38 alone: the number bytes keep the
    // parameter it selected last. The data word has 14 bits; a field holds
    // less and takes the nearest value it can hold, never the word's low bits.
    const int n = rxNrpnMsb * 128 + rxNrpnLsb;
    const int word = rxDataMsb * 128 + rxDataLsb;

    if (n < SysexProtocol::firstGlobalNrpn)
    {
        const int index = tables.indexForNrpn (n);
        if (index < 0)
            return;

        const int w = tables.limitToRange (index, word);
        forgetSentNrpnValue();

        if (index < HostParameterIndex::numProgramParameters)
        {
            queueHostParameter (index, w);
            return;
        }

        // The bytes past the host's parameters have none in either format
        // (in VST3 the numbers from 184 on are the controller parameters), so
        // the edit buffer takes them here, as it takes a dump.
        {
            const juce::ScopedLock sl (lock);
            if (programBank != nullptr)
                programBank->setEditByte (index, (juce::uint8) w);
        }
        postEvent (parameterChanged, 0, index, (std::uint32_t) w);
        return;
    }

    const int g = SysexProtocol::globalIndexForNrpn (n);
    if (juce::isPositiveAndBelow (g, (int) globals.size()))
    {
        globals[(size_t) g] = (juce::uint8) juce::jlimit (0, SysexProtocol::globalMaximum (g), word);
        postEvent (globalChanged, 0, 0, (std::uint32_t) g);
    }
}

void MidiCntrState::loadSynthProgram (int bank, int slot)
{
    bool loaded = false;
    {
        const juce::ScopedLock sl (lock);

        if (auto* mirror = getSynthBank (bank); mirror != nullptr && programBank != nullptr
                                                 && juce::isPositiveAndBelow (slot, programsPerBank))
        {
            ProgramRecord record;
            mirror->copyProgramTo (slot, record);
            programBank->setEditBufferRecord (record);
            loaded = true;
        }
    }

    if (loaded)
        postEvent (editBufferChanged, 0, 0, 0);
}

//==============================================================================
void MidiCntrState::forwardSynthMidiToHost (const juce::MidiMessage& m)
{
    if (! thruPortToHost)
        return;

    if (m.isNoteOnOrOff())
        addToPortToHost (m);
    else if (m.isController())
        queueHostParameter (HostParameterIndex::firstController + m.getControllerNumber(), m.getControllerValue());
    else if (m.isAftertouch())
        queueHostParameter (HostParameterIndex::firstPolyPressure + m.getNoteNumber(), m.getAfterTouchValue());
    else if (m.isChannelPressure())
        queueHostParameter (HostParameterIndex::channelPressure, m.getChannelPressureValue());
    else if (m.isPitchWheel())
        queueHostParameter (HostParameterIndex::pitchBend, m.getPitchWheelValue());
    else if (m.isProgramChange())
        queueHostParameter (HostParameterIndex::program, m.getProgramChangeNumber());
}

void MidiCntrState::addToPortToHost (const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (lock);

    // Stamps are the counter's milliseconds kept to 31 bits, so that a long
    // uptime never overflows a position.
    const int now = (int) ((juce::int64) millisecondCounter() & 0x7fffffff);
    portToHost.addEvent (m, now);

    // While no block runs nobody takes the notes: only the recent ones are
    // kept, so the next block hands the host what is still worth playing.
    const int oldest = portToHost.getFirstEventTime();
    const int cutoff = now - portToHostMaxAgeMs;
    if (oldest < cutoff)
        portToHost.clear (oldest, cutoff - oldest);
}

//==============================================================================
void MidiCntrState::appendToSysexAssembly (const juce::MidiMessage& m)
{
    const auto* data = m.getRawData();
    const int size = m.getRawDataSize();

    if (size <= 0)
        return;

    if (data[0] == SysexProtocol::sysexStart)
        sysexAssemblySize = 0;
    else if (sysexAssemblySize == 0)
        return;

    for (int i = 0; i < size; ++i)
    {
        if (SysexProtocol::isRealtimeByte (data[i]))
            continue;

        if (sysexAssemblySize >= (int) sysexAssembly.size())
        {
            // Longer than any message of this protocol: not ours. What follows
            // is ignored until the next F0.
            sysexAssemblySize = 0;
            return;
        }

        sysexAssembly[(size_t) sysexAssemblySize++] = data[i];
    }

    if (sysexAssemblySize > 0 && sysexAssembly[0] == SysexProtocol::sysexStart
        && sysexAssembly[(size_t) sysexAssemblySize - 1] == SysexProtocol::sysexEnd)
    {
        const int complete = sysexAssemblySize;
        sysexAssemblySize = 0;
        handleSysex (sysexAssembly.data(), complete);
    }
}

void MidiCntrState::handleSysex (const juce::uint8* bytes, int size)
{
    using SysexProtocol::Kind;

    switch (SysexProtocol::classify (bytes, size))
    {
        case Kind::identityReply:   handleIdentityReply (bytes, size); break;
        case Kind::programDump:
        case Kind::editBufferDump:  handleProgramDump (bytes, size); break;
        case Kind::globalsDump:     handleGlobalsDump (bytes, size); break;
        case Kind::ignored:         break;
    }
}

void MidiCntrState::handleIdentityReply (const juce::uint8*, int)
{
    // Consumed: the plug-in asks for no identity and needs none.
}

void MidiCntrState::handleProgramDump (const juce::uint8* bytes, int size)
{
    const auto kind = SysexProtocol::classify (bytes, size);
    if (kind != SysexProtocol::Kind::programDump && kind != SysexProtocol::Kind::editBufferDump)
        return;

    const auto dump = SysexProtocol::viewProgramDump (bytes, size);

    // Only banks A..C are mirrored; a dump for any other bank is not stored.
    if (dump.isProgramDump && ! juce::isPositiveAndNotGreaterThan (dump.bank, lastMirroredBank))
        return;

    ProgramRecord record;
    unpackProgram (dump.packed, record.data());

    if (! dump.isProgramDump)
    {
        {
            const juce::ScopedLock sl (lock);
            if (programBank != nullptr)
                programBank->setEditBufferRecord (record);
        }
        postEvent (editBufferChanged, 0, 0, 0);
        return;
    }

    const int bank = dump.bank, slot = dump.slot;

    if (bankReceive)
    {
        {
            const juce::ScopedLock sl (lock);
            if (auto* mirror = getSynthBank (bank))
                mirror->writeProgram (slot, record);
        }

        if (! transferActive)
            return;

        postEvent (bankReceiveProgress, 0, bank, (std::uint32_t) slot);

        if (slot < programsPerBank - 1)
        {
            sendSysexRequest (5, bank, slot + 1);
        }
        else if (transferMode != transferReceiveAllBanks || bank == lastMirroredBank)
        {
            postEvent (bankChanged, 0, 0, 0);
            postEvent (bankReceiveDone, 0, 0, 0);
        }
        else
        {
            sendSysexRequest (5, bank + 1, 0);
        }
        return;
    }

    // A program the synth sent on its own: it becomes the current selection,
    // its mirror slot and the edit buffer.
    currentBank = bank;
    currentSlot = slot;

    {
        const juce::ScopedLock sl (lock);
        if (auto* mirror = getSynthBank (bank))
            mirror->writeProgram (slot, record);
    }
    postEvent (bankChanged, 0, 0, 0);

    {
        const juce::ScopedLock sl (lock);
        if (programBank != nullptr)
            programBank->setEditBufferRecord (record);
    }
    postEvent (editBufferChanged, 0, 0, 0);
}

void MidiCntrState::handleGlobalsDump (const juce::uint8* bytes, int size)
{
    if (SysexProtocol::classify (bytes, size) != SysexProtocol::Kind::globalsDump)
        return;

    SysexProtocol::readGlobals (bytes, size, globals.data(), (int) globals.size());
    globalsReceived = true;

    // The not-connected help page is trying port pairs: this pair answered, so
    // it is remembered (written on the message thread). The page itself decides
    // when an answer found the synth, since one may come late from a pair it
    // has already left; without the page, the ports in use answered.
    if (connectionCheckOpen)
        requestSettingsSave ({ { 1, juce::String (scannedInput) }, { 2, juce::String (scannedOutput) } });
    else
        noteSynthFound();

    postEvent (ModelEventType::globalsReceived, 0, 0, 0);
}
