#include "NuvrelAudioProcessor.h"
#include "editor/NuvrelAudioProcessorEditor.h"

#include <limits>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // The clock of the longest block a host is expected to send, at any
    // usable rate and tempo: at most a pulse a sample, and a few transport
    // messages, each stored with its position and size. Reserved before the
    // audio thread runs, so it never allocates there.
    constexpr int longestBlock = 16384, transportMessages = 8;
    constexpr int storedEventBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    constexpr int clockBufferBytes = longestBlock * (storedEventBytes + 1) + transportMessages * (storedEventBytes + 3);

    bool loadedAsVst2()
    {
        return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST;
    }

    // The synthesizer's unnamed parameters 99, 100 and 111..116 share their NRPN
    // numbers with named ones (Seq Trigger, Seq On/Off, PushIt, Sub Osc, FeedBk):
    // sending them would change a different parameter on the synthesizer.
    bool sharesNrpnWithNamedParameter (int index) noexcept
    {
        return index == 99 || index == 100 || (index >= 111 && index <= 116);
    }

    // The instance whose setParameterNotifyingHost runs on this thread. JUCE
    // calls the processor's own setParameter from inside it with the value
    // being reported; that value is already in place and is no edit of the
    // host's.
    thread_local const NuvrelAudioProcessor* instanceReportingToHost = nullptr;
}

//==============================================================================
juce::AudioProcessor::BusesProperties NuvrelAudioProcessor::defaultBuses()
{
    // One stereo input and one stereo output, neither active by default: the
    // plug-in makes no sound and only passes the host's audio through.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), false);
}

NuvrelAudioProcessor::NuvrelAudioProcessor (std::unique_ptr<MidiDeviceProvider> provider, std::optional<bool> vst2)
    : juce::AudioProcessor (defaultBuses()),
      midiState (std::move (provider))
{
    midiState.isVst2 = vst2.has_value() ? *vst2 : loadedAsVst2();

    for (int i = 0; i < maxHostIndex; ++i)
        hostValues[(size_t) i] = initialHostValue (i);

    clockBuffer.ensureSize (clockBufferBytes);
    clockOut.ensureSize (clockBufferBytes);
    pendingGestures.ensureStorageAllocated (256);

    // A VST3 host on Linux builds the instance on its own thread while JUCE's
    // plug-in message thread runs beside it (until the host's run loop takes
    // over): the listener list and the display list belong to the message
    // thread, so they are touched under its lock. On the message thread
    // itself (VST2, tests) the lock costs nothing.
    constexpr int unlimited = std::numeric_limits<int>::max();
    juce::Rectangle<int> area (unlimited, unlimited);   // no primary display (headless) counts as a large one
    {
        const juce::MessageManagerLock messageThread;
        midiState.addChangeListener (this);

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            area = display->userArea;
    }
    const auto size = editorSizeForUserArea (area.getWidth(), area.getHeight());
    lastUIWidth = size.getWidth();
    lastUIHeight = size.getHeight();

    positionInfo.resetToDefault();
    setLatencySamples (0);

    programBank = std::make_unique<Bank_Program> ("Program Bank");
    programBank->initialiseBank();
    midiState.programBank = programBank.get();
}

NuvrelAudioProcessor::~NuvrelAudioProcessor()
{
    stopTimer();

    for (int i = 0; i < HostParameterIndex::numVst3Parameters; ++i)
        endGesture (i);

    midiState.removeChangeListener (this);

    // The MIDI input is closed before the preset bank goes: a program change
    // arriving during shutdown must never touch freed memory.
    if (midiState.ports != nullptr)
        midiState.ports->setInput (nullptr);

    {
        const juce::ScopedLock sl (midiState.lock);
        midiState.programBank = nullptr;
    }
    programBank.reset();
}

juce::Rectangle<int> NuvrelAudioProcessor::editorSizeForUserArea (int usableWidth, int usableHeight) noexcept
{
    const juce::Rectangle<int> large (1191, 700), small (1012, 595);

    // Room for the host's window around the editor: its side borders, and
    // above and below it the title bar, the plug-in window's own tool bar
    // (up to about 50 pixels in common hosts) and the bottom border. Without
    // it a 700-pixel editor loses its keyboard strip below the screen's edge.
    constexpr int frameWidth = 16, frameHeight = 100;

    const bool largeFits = usableWidth >= large.getWidth() + frameWidth
                        && usableHeight >= large.getHeight() + frameHeight;
    return largeFits ? large : small;
}

bool NuvrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // One stereo input and one stereo output, each of which the host may leave
    // switched off; a VST2 host therefore sees two inputs and two outputs.
    auto fits = [] (const juce::AudioChannelSet& set)
    {
        return set.isDisabled() || set == juce::AudioChannelSet::stereo();
    };
    return fits (layouts.getMainInputChannelSet()) && fits (layouts.getMainOutputChannelSet());
}

//==============================================================================
juce::AudioProcessorEditor* NuvrelAudioProcessor::createEditor()
{
    return new NuvrelAudioProcessorEditor (this);
}

bool NuvrelAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int NuvrelAudioProcessor::scaleOf (const MidiCntrState& state, int index) noexcept
{
    if (index < HostParameterIndex::numProgramParameters)
        return state.getMax (index);
    if (index == HostParameterIndex::bank)
        return 2;
    if (index == HostParameterIndex::pitchBend)
        return 16383;
    return 127;
}

int NuvrelAudioProcessor::initialHostValue (int index) noexcept
{
    // Volume (controller 7) starts where MIDI receivers start it before any
    // controller 7 arrives; every other controller, pressure and bend at 0.
    return index == HostParameterIndex::volume ? 100 : 0;
}

int NuvrelAudioProcessor::getHostValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxHostIndex) ? hostValues[(size_t) index].load() : 0;
}

int NuvrelAudioProcessor::getNumParameters()
{
    return isVst2() ? HostParameterIndex::numVst2Parameters : HostParameterIndex::numVst3Parameters;
}

juce::String NuvrelAudioProcessor::getMidiParameterName (int index) const
{
    namespace H = HostParameterIndex;

    if (index == H::program)         return "PROGRAM";
    if (index == H::modWheel)        return "MOD WHEEL";
    if (index == H::volume)          return "VOLUME";
    if (index == H::bank)            return "BANK";
    if (index == H::pitchBend)       return "PITCHBEND";
    if (index == H::channelPressure) return "CHANNELPRESS";
    if (index >= H::firstController && index < H::firstPolyPressure)
        return "CC# " + juce::String (index - H::firstController);
    if (index >= H::firstPolyPressure && index < H::pitchBend)
        return "AT# " + juce::String (index - H::firstPolyPressure);
    return {};
}

const juce::String NuvrelAudioProcessor::getParameterName (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()))
        return {};
    if (index < HostParameterIndex::numProgramParameters)
    {
        // Hosts show a parameter without a name as a blank automation lane,
        // and VST3 validators refuse it: the synthesizer's unnamed ones get a
        // plain name of their own.
        const auto name = ParDes::getParameterName (index);
        return name.isNotEmpty() ? name : "Unused " + juce::String (index);
    }
    return getMidiParameterName (index);
}

float NuvrelAudioProcessor::getParameter (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()))
        return 0.0f;

    if (index < HostParameterIndex::numProgramParameters)
    {
        // The synthesizer may send a byte above the maximum; the host only
        // ever sees the value limited to its range.
        const int max = midiState.getMax (index);
        return max > 0 ? juce::jmin (1.0f, (float) programBank->getEditByte (index) / (float) max) : 0.0f;
    }

    return (float) hostValues[(size_t) index].load() / (float) scaleOf (midiState, index);
}

const juce::String NuvrelAudioProcessor::getParameterText (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()))
        return {};

    if (index < HostParameterIndex::numProgramParameters)
        return ParDes::getValueText (midiState.getDisplayType (index), programBank->getEditByte (index));

    if (index == HostParameterIndex::program)
    {
        const int bank = hostValues[HostParameterIndex::bank];
        const int slot = hostValues[HostParameterIndex::program];
        auto* mirror = midiState.getSynthBank (bank);
        if (mirror == nullptr)
            return {};

        return juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":"
             + juce::String (slot + 1).paddedLeft ('0', 3) + " "
             + mirror->getProgramName (slot);
    }

    if (index == HostParameterIndex::bank)
    {
        const int bank = hostValues[HostParameterIndex::bank];
        return juce::isPositiveAndBelow (bank, 3) ? juce::String::charToString ((juce::juce_wchar) ('A' + bank)) : juce::String();
    }

    return juce::String (hostValues[(size_t) index].load());
}

void NuvrelAudioProcessor::sendProgramParameter (int index, int value, int delayMs)
{
    if (sharesNrpnWithNamedParameter (index))
        return;

    // The synth takes only values inside the parameter's range (a tempo below
    // 30 bpm is none).
    const int v = midiState.getTables().limitToRange (index, value);
    midiState.sendParameterNrpn (midiState.getNrpn (index), v, delayMs);
}

void NuvrelAudioProcessor::setParameter (int index, float newValue)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()) || instanceReportingToHost == this)
        return;

    const float x = juce::jlimit (0.0f, 1.0f, newValue);
    const int c = juce::roundToInt ((float) scaleOf (midiState, index) * x);

    // A value we reported, handed back late: the synth (or the editor) has
    // it or has already moved past it.
    if (isOwnValueHandedBack (index, c))
        return;

    if (index < HostParameterIndex::numProgramParameters)
    {
        // Unchanged is judged against what the host sees: a byte the
        // synthesizer sent outside the range reads as the nearest end of it,
        // so the host handing that value back never changes the byte and
        // never sends it back to the synth.
        const auto& tables = midiState.getTables();
        const int v = tables.limitToRange (index, c);
        if (v == tables.limitToRange (index, programBank->getEditByte (index)))
            return;

        programBank->setEditByte (index, (juce::uint8) v);
        {
            const juce::ScopedLock engine (midiState.lock);
            const MIDI_PORTS_Control::ScopedSendTime onTheLine (*midiState.ports, automationDueMs());
            sendProgramParameter (index, v, midiState.getMidiDelay());
        }
        midiState.postEvent (parameterChanged, 0, index, (std::uint32_t) v);
    }

    if (hostValues[(size_t) index].exchange (c) != c)
    {
        const juce::ScopedLock engine (midiState.lock);
        const MIDI_PORTS_Control::ScopedSendTime onTheLine (*midiState.ports, automationDueMs());
        midiState.handleHostParameter (index, c);
    }
}

float NuvrelAudioProcessor::getParameterDefaultValue (int index)
{
    // JUCE's VST3 controller starts every parameter at its default, and a host
    // that does not copy the processor's state into the controller shows that
    // until the value first changes: the default is what a new instance holds.
    if (! juce::isPositiveAndBelow (index, getNumParameters()))
        return 0.0f;

    if (index < HostParameterIndex::numProgramParameters)
    {
        const int max = midiState.getMax (index);
        return max > 0 ? juce::jlimit (0.0f, 1.0f, (float) Bank_Program::defaultProgram()[(size_t) index] / (float) max) : 0.0f;
    }

    return (float) initialHostValue (index) / (float) scaleOf (midiState, index);
}

//==============================================================================
bool NuvrelAudioProcessor::isOwnValueHandedBack (int index, int value)
{
    const juce::ScopedLock sl (midiState.lock);
    hostEchoes->setBlockLength (hostBlockMs.load());
    return hostEchoes->isEcho (index, value, midiState.millisecondCounter());
}

void NuvrelAudioProcessor::notifyHostOfValue (int index, int value)
{
    const int scale = scaleOf (midiState, index);
    const int reported = juce::jlimit (0, juce::jmax (0, scale), value);

    // A VST3 host hands the value back to the processor later; it is noted
    // before the host hears of it, since the host may do so at once, on its
    // audio thread. A VST2 host takes the value as it is (JUCE's client has
    // already set it): what it sends later is its own, automation played back.
    if (! isVst2())
    {
        const juce::ScopedLock sl (midiState.lock);
        hostEchoes->setBlockLength (hostBlockMs.load());
        hostEchoes->noteReported (index, reported, midiState.millisecondCounter());
    }

    const juce::ScopedValueSetter<const NuvrelAudioProcessor*> reporting (instanceReportingToHost, this);
    setParameterNotifyingHost (index, scale > 0 ? (float) reported / (float) scale : 0.0f);
}

void NuvrelAudioProcessor::setSynthParameter (int index, int value, bool endGestureNow, bool sendToSynth)
{
    if (index < 0)
        return;

    if (index < programRecordSize)
    {
        value = midiState.getTables().limitToRange (index, value);
        programBank->setEditByte (index, (juce::uint8) value);
    }

    const bool isHostParameter = index < HostParameterIndex::numProgramParameters;

    if (isHostParameter)
    {
        beginGesture (index);
        notifyHostOfValue (index, value);
    }

    if (sendToSynth && index < HostParameterIndex::numProgramParameters)
        sendProgramParameter (index, value, 0);

    midiState.postEvent (parameterChanged, 0, index, (std::uint32_t) value);

    if (! isHostParameter)
        return;

    if (endGestureNow)
    {
        endGesture (index);
    }
    else
    {
        pendingGestures.addIfNotAlreadyThere ((juce::int16) index);
        startTimer (200);
    }
}

void NuvrelAudioProcessor::beginGesture (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()) || gestureFlags[(size_t) index] != 0)
        return;
    gestureFlags[(size_t) index] = 1;
    beginParameterChangeGesture (index);
}

void NuvrelAudioProcessor::endGesture (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()) || gestureFlags[(size_t) index] == 0)
        return;
    gestureFlags[(size_t) index] = 0;
    endParameterChangeGesture (index);
}

void NuvrelAudioProcessor::timerCallback()
{
    const auto pending = pendingGestures;
    pendingGestures.clearQuick();

    for (auto index : pending)
        endGesture (index);
}

void NuvrelAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    for (auto entry : midiState.drainHostQueue())
    {
        const int index = entry / 65536;
        const int value = entry % 65536;

        if (index < HostParameterIndex::numProgramParameters)
        {
            setSynthParameter (index, value, false, false);
        }
        else if (! isVst2() && index < HostParameterIndex::numVst3Parameters)
        {
            // hostValues is set first, so our own setParameter finds the value
            // unchanged and sends nothing back to the synthesizer.
            hostValues[(size_t) index] = value;
            beginGesture (index);
            notifyHostOfValue (index, value);
            pendingGestures.addIfNotAlreadyThere ((juce::int16) index);
            startTimer (200);
        }
    }
}

//==============================================================================
void NuvrelAudioProcessor::noteBlockLength (int numSamples, double sampleRate) noexcept
{
    // A block of no samples (a host flushing parameters) says nothing of the
    // host's pace.
    if (numSamples > 0 && AudioTimeline::isUsableRate (sampleRate))
        hostBlockMs.store (1000.0 * numSamples / sampleRate, std::memory_order_relaxed);
}

void NuvrelAudioProcessor::updateSampleRate (int rate)
{
    midiState.sampleRate = rate;

    switch (rate)
    {
        case 48000:  midiState.rateIndex = 1; break;
        case 88200:  midiState.rateIndex = 2; break;
        case 96000:  midiState.rateIndex = 3; break;
        case 176400: midiState.rateIndex = 4; break;
        case 192000: midiState.rateIndex = 5; break;
        default:     midiState.rateIndex = 0; break;
    }
}

void NuvrelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (AudioTimeline::isUsableRate (sampleRate))
        updateSampleRate ((int) sampleRate);

    noteBlockLength (samplesPerBlock, sampleRate);
    setLatencySamples (0);

    // A new rate or block size: the next block starts a new time line.
    announcedBlockSize = samplesPerBlock;
    timelineRestartDue = true;

    {
        const juce::ScopedLock sl (clockLock);
        clock.enabled = midiState.sendClock;
    }

    midiState.clearPortToHost();
}

void NuvrelAudioProcessor::releaseResources()
{
    {
        const juce::ScopedLock sl (clockLock);
        clock.enabled = midiState.sendClock;
    }

    midiState.clearPortToHost();
}

// The steps of a block, each called once, by processBlock below.
inline double NuvrelAudioProcessor::followSampleRate() noexcept
{
    // A host that has not told its rate (0), or tells nonsense, gets the last
    // rate it told: the clock and the notes carry on at that pace.
    const double rate = getSampleRate();
    if (! AudioTimeline::isUsableRate (rate))
        return midiState.sampleRate;

    if ((int) rate != (int) midiState.sampleRate)
        updateSampleRate ((int) rate);

    return rate;
}

inline void NuvrelAudioProcessor::readPlayHead()
{
    // The clock follows this block's own position: a position from an earlier
    // block only fits this one when both have the same length, and hosts vary
    // their block lengths.
    positionInfo.resetToDefault();

    auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    if (! position)
        return;

    if (auto bpm = position->getBpm())                       positionInfo.bpm = *bpm;
    if (auto sig = position->getTimeSignature())             { positionInfo.timeSigNumerator = sig->numerator; positionInfo.timeSigDenominator = sig->denominator; }
    if (auto samples = position->getTimeInSamples())         positionInfo.timeInSamples = *samples;
    if (auto seconds = position->getTimeInSeconds())         positionInfo.timeInSeconds = *seconds;
    if (auto ppq = position->getPpqPosition())               positionInfo.ppqPosition = *ppq;
    if (auto bar = position->getPpqPositionOfLastBarStart()) positionInfo.ppqPositionOfLastBarStart = *bar;
    if (auto loop = position->getLoopPoints())               { positionInfo.ppqLoopStart = loop->ppqStart; positionInfo.ppqLoopEnd = loop->ppqEnd; }
    positionInfo.isPlaying = position->getIsPlaying();
    positionInfo.isRecording = position->getIsRecording();
    positionInfo.isLooping = position->getIsLooping();
}

inline bool NuvrelAudioProcessor::makeClock (MIDI_PORTS_Control& ports, int numSamples, double sampleRate, bool offline)
{
    // The clock is made under its own lock, then sent under the engine's: the
    // two locks are never held together.
    const juce::ScopedLock sl (clockLock);

    // A synth on an output opened or changed since the last block has heard
    // nothing of the host's transport: if the host plays, the clock brings
    // it in as when the clock is switched on.
    const auto outputChanges = ports.getOutputChanges();
    if (outputChanges != outputChangesSeen)
    {
        outputChangesSeen = outputChanges;
        clock.rejoin();
    }

    // The switch is followed in every block, so that switching it while the
    // host plays starts or stops the synth at once; the sender decides what
    // the synth hears (a stop is all when the clock goes off). An off-line
    // render switches it off for its length, so the synth hears a stop when
    // it starts and, back in real time, the song position and continue as
    // for any switching on.
    clock.enabled = midiState.sendClock && ! offline;
    clock.process (positionInfo, &clockBuffer, numSamples, sampleRate);

    if (clockBuffer.isEmpty())
        return false;

    clockOut.swapWith (clockBuffer);
    clockBuffer.clear();
    return true;
}

inline BlockPlacement NuvrelAudioProcessor::placeBlock (int numSamples, double sampleRate, bool outputOpen, bool offline, bool sends)
{
    // prepareToPlay never runs beside a block, so a load and a store do:
    // the audio thread needs no read-modify-write here.
    if (timelineRestartDue.load (std::memory_order_acquire))
    {
        timelineRestartDue.store (false, std::memory_order_relaxed);
        timeline.restart (announcedBlockSize.load (std::memory_order_relaxed));
    }

    // Everything the block sends is placed on one time line by its samples,
    // so it leaves in the host's order and spacing however unevenly the host
    // calls; a block with nothing to send only moves the line on. An off-line
    // render places nothing but the stop that begins it; real time then
    // starts a new line.
    BlockPlacement placement;
    if (sends)
        placement = timeline.place (midiState.ports->nowMs(), numSamples, sampleRate, midiState.getMidiDelay(),
                                    besideLineMs.load (std::memory_order_relaxed));
    else if (outputOpen && ! offline)
        timeline.skip (timeline.needsTimeToSkip (numSamples) ? midiState.ports->nowMs() : AudioTimeline::noTime,
                       numSamples, sampleRate);

    if (offline)
        timeline.restart (announcedBlockSize.load (std::memory_order_relaxed));

    lineNextMs.store (timeline.getNextStartMs(), std::memory_order_relaxed);
    return placement;
}

void NuvrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const double sampleRate = followSampleRate();
    noteBlockLength (numSamples, sampleRate);
    readPlayHead();

    // While the host renders off-line, faster than real time, nothing that
    // follows the host's time goes to the synth: it would arrive in bursts.
    // Edits of parameters still go out.
    const bool offline = isNonRealtime();
    auto* const ports = midiState.ports.get();
    const bool outputOpen = ports != nullptr && ports->isOutputOpen();

    const bool clockToSend = outputOpen && makeClock (*ports, numSamples, sampleRate, offline);
    const bool hostMidiToSend = outputOpen && ! offline && ! midi.isEmpty();
    const auto placement = placeBlock (numSamples, sampleRate, outputOpen, offline, clockToSend || hostMidiToSend);

    if (clockToSend)
    {
        ports->sendBlock (clockOut, placement);
        clockOut.clear();
    }

    if (offline && outputOpen && ! midi.isEmpty())
    {
        // The answer to a program change the host sends off-line follows
        // what real time queued: the synth ends on the host's last program.
        const juce::ScopedLock engine (midiState.lock);
        const MIDI_PORTS_Control::ScopedSendTime besideTheLine (*ports, automationDueMs());
        midiState.exchangeHostMidi (midi, numSamples, nullptr);
    }
    else
    {
        midiState.exchangeHostMidi (midi, numSamples, hostMidiToSend ? &placement : nullptr);
    }

    // Output channels with no matching input carry silence; the others keep
    // the host's audio, which passes through unchanged.
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);
}

double NuvrelAudioProcessor::automationDueMs() noexcept
{
    // Hosts hand the automation of a block in just before the block: it goes
    // where the time line will put that block, after everything the blocks
    // before it sent, and never before now plus the MIDI delay, nor before
    // what was sent so beside the line earlier (with a delay since lowered,
    // or with no line running). The line's next block goes after it in turn.
    // Called under the engine's lock, which orders the sends beside the line.
    const double dueMs = juce::jmax (midiState.ports->nowMs() + midiState.getMidiDelay(),
                                     lineNextMs.load (std::memory_order_relaxed),
                                     besideLineMs.load (std::memory_order_relaxed));
    besideLineMs.store (dueMs, std::memory_order_relaxed);
    return dueMs;
}

//==============================================================================
int NuvrelAudioProcessor::getCurrentProgram()
{
    if (midiState.currentProgram < 0)
        midiState.currentProgram = 0;
    return midiState.currentProgram;
}

void NuvrelAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, programsPerBank))
        return;

    midiState.currentProgram = index;
    midiState.recallCurrentProgram();
    midiState.postEvent (programSelected, 0, 0, 0);
}

const juce::String NuvrelAudioProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, programsPerBank) ? programBank->getProgramName (index) : juce::String();
}

void NuvrelAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (! juce::isPositiveAndBelow (index, programsPerBank))
        return;

    programBank->setProgramName (index, newName);
    midiState.currentProgram = index;
    midiState.recallCurrentProgram();
}

//==============================================================================
void NuvrelAudioProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    dest.append (StateChunks::bankTag, (size_t) StateChunks::bankTagSize);

    ProgramRecord record;
    for (int slot = 0; slot < programsPerBank; ++slot)
    {
        programBank->copyProgramTo (slot, record);
        dest.append (record.data(), record.size());
    }

    if (midiState.currentProgram == -1)
    {
        midiState.currentProgram = 0;
        programBank->storeEditBuffer (0);
        record = programBank->getEditBufferRecord();
    }
    else
    {
        if (midiState.currentProgram < 0)
            midiState.currentProgram = 0;
        programBank->copyProgramTo (midiState.currentProgram, record);
    }

    dest.append (record.data(), record.size());

    const auto current = (juce::uint8) midiState.currentProgram.load();
    dest.append (&current, 1);
}

void NuvrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= StateChunks::bankTagSize)
        return;

    // A short or damaged chunk restores the programs that lie wholly inside it
    // and nothing past its end is read.
    auto* bytes = static_cast<const juce::uint8*> (data);
    const int available = (sizeInBytes - StateChunks::bankTagSize) / programRecordSize;

    ProgramRecord record;
    for (int slot = 0; slot < juce::jmin (programsPerBank, available); ++slot)
    {
        std::memcpy (record.data(), bytes + StateChunks::bankTagSize + slot * programRecordSize, record.size());
        programBank->writeProgram (slot, record);
    }
}

void NuvrelAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& dest)
{
    if (midiState.currentProgram < 0)
        midiState.currentProgram = 0;

    auto stored = programBank->storeEditBuffer (midiState.currentProgram);
    dest.append (StateChunks::programTag, (size_t) StateChunks::programTagSize);
    dest.append (stored.getData(), stored.getSize());
}

void NuvrelAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < StateChunks::programChunkSize)
        return;

    if (midiState.currentProgram < 0)
        midiState.currentProgram = 0;

    ProgramRecord record;
    std::memcpy (record.data(), static_cast<const juce::uint8*> (data) + StateChunks::programTagSize, record.size());
    programBank->writeProgram (midiState.currentProgram, record);
    programBank->setEditBufferRecord (record);

    midiState.postEvent (editBufferChanged, 0, 0, 0);
}

void NuvrelAudioProcessor::makeProgramChunk (const juce::Array<juce::uint8>& program, juce::MemoryBlock& dest) const
{
    dest.reset();
    dest.append (StateChunks::programTag, (size_t) StateChunks::programTagSize);

    ProgramRecord record {};
    for (int i = 0; i < juce::jmin (programRecordSize, program.size()); ++i)
        record[(size_t) i] = program[i];
    dest.append (record.data(), record.size());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NuvrelAudioProcessor();
}
