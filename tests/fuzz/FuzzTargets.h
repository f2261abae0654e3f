#pragma once

// The fuzz targets: one function per input that reaches the plug-in from
// outside, each driving the real code the way the outside does and checking
// what must hold afterwards. A fuzzer calls one of them for every input it
// makes (see *_fuzz.cpp); the regression tests call them for the inputs that
// once broke something (tests/fixtures/fuzz).

#include "FuzzSupport.h"
#include "core/AudioTimeline.h"
#include "core/FileMan.h"
#include "support/AllocationCounter.h"
#include "support/FakeClock.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <limits>

namespace fuzz
{
    //==============================================================================
    // The MIDI input from the synthesizer: any byte stream, cut into chunks
    // and turned into messages by JUCE's own MIDI byte concatenator, exactly
    // as the ALSA and Windows MIDI inputs deliver it (whole F0..F7 messages,
    // partial SysEx chunks, realtime bytes between and inside messages,
    // running status, a message that a status byte cut short).
    //
    // Input: a flags byte (midiInputFlags), a chunk-size byte (0: the whole
    // stream in one piece), then the stream.
    enum MidiInputFlags
    {
        midiVst2           = 1 << 0,
        midiPortToHostThru = 1 << 1,
        midiBankReceive    = 1 << 2,
        midiTransferActive = 1 << 3,
        midiReceiveAll     = 1 << 4,
        midiConnectionScan = 1 << 5
    };

    // An open editor: events are queued only while someone listens.
    struct SilentListener final : public MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    inline void checkEvents (MidiCntrState& state)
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

    // The only SysEx the input sends is a program dump request while a bank
    // is received: never for a bank or slot the synth does not have.
    inline void checkSentRequests (RecordingOutput& output)
    {
        for (const auto& sent : output.takeMessages())
        {
            if (! sent.isSysEx())
                continue;

            const auto* d = sent.getRawData();
            FUZZ_CHECK (sent.getRawDataSize() == 7 && d[3] == 0x05);
            FUZZ_CHECK (d[4] <= 2 && d[5] < programsPerBank);
        }
    }

    inline void midiInput (Session& session, const std::uint8_t* data, size_t size)
    {
        if (size < 2)
            return;

        const int flags = data[0];
        const size_t chunkSize = data[1] != 0 ? data[1] : size;
        data += 2;
        size -= 2;

        auto& plugin = session.plugin ((flags & midiVst2) != 0);
        auto& state = plugin.state();

        SilentListener listener;
        state.addListener (&listener);

        state.thruPortToHost = (flags & midiPortToHostThru) != 0;
        state.bankReceive = (flags & midiBankReceive) != 0;
        state.transferActive = (flags & midiTransferActive) != 0;
        state.transferMode = (flags & midiReceiveAll) != 0 ? transferReceiveAllBanks : transferReceiveBank;
        state.connectionCheckOpen = (flags & midiConnectionScan) != 0;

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
        checkBankSizes (state);
        FUZZ_CHECK (plugin.processor->getProgramBank().getNumBytes() == bankBytes);
        FUZZ_CHECK (state.currentBank >= 0 && state.currentBank <= 2);

        state.removeListener (&listener);
    }

    //==============================================================================
    // The MIDI a host hands the plug-in with an audio block. A VST2 host gives
    // four raw bytes per event (nothing says they form a valid message) and
    // SysEx of any length; JUCE puts both into the block's buffer as they are.
    //
    // Input: a flags byte (hostMidiFlags), then events. An event byte below
    // 0x80 is followed by four raw bytes; one at 0x80 or above by a length
    // byte and that many bytes of SysEx. The event byte's low six bits move
    // the sample position on.
    enum HostMidiFlags
    {
        hostVst2       = 1 << 0,
        hostHostToPort = 1 << 1,
        hostPortToHost = 1 << 2
    };

    inline void hostMidi (Session& session, const std::uint8_t* data, size_t size)
    {
        if (size < 1)
            return;

        constexpr int blockSize = 256;
        const int flags = data[0];

        auto& plugin = session.plugin ((flags & hostVst2) != 0);
        auto& state = plugin.state();
        state.thruHostToPort = (flags & hostHostToPort) != 0;
        state.thruPortToHost = (flags & hostPortToHost) != 0;

        // Prepared as hosts prepare it, on the tests' clock, which moves on
        // by a block each call and never back from one run to the next: the
        // host's MIDI is placed on the time line.
        auto& processor = *plugin.processor;
        state.millisecondCounter = &fakeCounter;
        state.ports->clock = &fakeCounter;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        fakeNowMs = fakeNowMs + 1000.0;
        const double startMs = fakeNowMs;
        const auto processBlock = [&] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m)
        {
            fakeNowMs = fakeNowMs + 1000.0 * blockSize / 48000.0;
            processor.processBlock (a, m);
        };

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
                processBlock (audio, midi);
                midi.clear();
            }
        }

        processBlock (audio, midi);
        plugin.processor->changeListenerCallback (nullptr);

        // Whatever the host's MIDI, the synth hears it at times that are
        // numbers, none before the run's first call.
        for (const auto& sent : plugin.output->take())
            FUZZ_CHECK (std::isfinite (sent.timeMs) && sent.timeMs >= startMs);

        checkBankSizes (state);
        FUZZ_CHECK (plugin.processor->getProgramBank().getNumBytes() == bankBytes);
        FUZZ_CHECK (state.currentBank >= 0 && state.currentBank <= 2);
    }

    //==============================================================================
    // The host's state chunks: a saved project hands back whatever bytes it
    // kept, as the bank chunk (setStateInformation) and as the program chunk
    // (setCurrentProgramStateInformation). The plug-in then saves again.
    //
    // Input: a flags byte (bit 0: VST2; bits 1..7: the current program before
    // the load), then the chunk.
    inline void stateChunks (Session& session, const std::uint8_t* data, size_t size)
    {
        if (size < 1)
            return;

        const int flags = data[0];
        const auto* chunk = data + 1;
        const int chunkSize = (int) (size - 1);

        auto& plugin = session.plugin ((flags & 1) != 0);
        auto& processor = *plugin.processor;
        processor.setCurrentProgram ((flags >> 1) & 0x7f);

        processor.setStateInformation (chunk, chunkSize);
        processor.setCurrentProgramStateInformation (chunk, chunkSize);

        auto& presets = processor.getProgramBank();
        FUZZ_CHECK (presets.getNumBytes() == bankBytes);

        // The host saves what it loaded: both chunks keep their fixed sizes,
        // and the bank chunk it saved loads back as the same programs.
        juce::MemoryBlock bank, program;
        processor.getStateInformation (bank);
        processor.getCurrentProgramStateInformation (program);
        FUZZ_CHECK ((int) bank.getSize() == StateChunks::bankChunkSize);
        FUZZ_CHECK ((int) program.getSize() == StateChunks::programChunkSize);

        auto& reloaded = session.plugin ((flags & 1) != 0, 1);
        reloaded.processor->setStateInformation (bank.getData(), (int) bank.getSize());
        const auto* savedPrograms = static_cast<const juce::uint8*> (bank.getData()) + StateChunks::bankTagSize;
        FUZZ_CHECK (std::memcmp (reloaded.processor->getProgramBank().getRawBank(), savedPrograms, (size_t) bankBytes) == 0);

        checkBankSizes (plugin.state());
    }

    //==============================================================================
    // A single-program file the user picks (.m_p / .syx), read by the file
    // reader and put where the editor puts it: the edit buffer or a bank slot.
    inline void programFile (Session& session, const std::uint8_t* data, size_t size)
    {
        const auto file = session.writeInputFile (data, size);
        auto& state = session.plugin (false).state();

        FileMan files;
        const auto result = files.loadProgramFile (file);

        if (result)
        {
            FUZZ_CHECK (files.program != nullptr);
            FUZZ_CHECK (files.program->data.size() == programRecordSize);
            FUZZ_CHECK (files.sysexBytes.getFirst() == 0xf0 && files.sysexBytes.getLast() == 0xf7);

            state.programBank->setEditBuffer (files.program->data);
            state.getSynthBank (1)->setProgram ((int) (size % programsPerBank), files.program->data);
        }

        FUZZ_CHECK (result || result.message.isEmpty() || (juce::int64) size > FileMan::maxReadBytes);
        checkBankSizes (state);
    }

    //==============================================================================
    // A program-bank file the user picks (.m_b / .syx): read into a mirrored
    // bank as the editor does, and imported into the library through a
    // staging bank.
    inline void bankFile (Session& session, const std::uint8_t* data, size_t size)
    {
        const auto file = session.writeInputFile (data, size);
        auto& library = session.getLibrary();
        auto& list = session.getList();
        auto& state = session.plugin (false).state();

        FileMan files;
        if (files.loadBankFile (file))
        {
            FUZZ_CHECK (files.program != nullptr);
            FUZZ_CHECK (files.program->dumpCount > 0);
            FUZZ_CHECK (files.fileBytes.size() == files.program->dumpCount * programDumpSize);

            auto* mirror = state.getSynthBank (2);
            mirror->loadSysexBank (files.program->data);
            FUZZ_CHECK (mirror->getNumBytes() == bankBytes);
        }

        library.importBankFile (file);
        FUZZ_CHECK (list.getImportBuffer().getSize() % programRecordSize == 0);
        FUZZ_CHECK (list.getNumImportRecords() <= programsPerBank);

        checkBankSizes (state);
    }

    //==============================================================================
    // The library file: the automatic one read when the library page opens,
    // and one the user imports and commits.
    inline void libraryFile (Session& session, const std::uint8_t* data, size_t size)
    {
        auto& library = session.getLibrary();
        auto& list = session.getList();

        writeFile (LibraryModel::getAutomaticFile(), data, size);
        const int whole = LibraryFileFormat::countWholeRecords (size, (size_t) LibraryFileFormat::headerSize);

        // A file above the library's limit is refused, and says so; any other
        // loads, an empty one as an empty library.
        const auto loaded = library.loadAutomaticFile();
        FUZZ_CHECK ((bool) loaded == ((juce::int64) size <= LibraryFileFormat::maxFileBytes));
        FUZZ_CHECK (loaded || loaded.message.isNotEmpty());
        if (! loaded)
            return;

        FUZZ_CHECK (list.getNumRecords() == whole);
        FUZZ_CHECK (list.getLibraryData().getSize() == (size_t) whole * programRecordSize);
        FUZZ_CHECK (list.getNumRows() == whole);

        // Every record has a name to show and a category to count.
        for (int r = 0; r < list.getNumRecords(); ++r)
            FUZZ_CHECK (list.getRecordName (r).length() == programNameLength);
        for (int c = 0; c < VekFile::numCategoryCounters; ++c)
            FUZZ_CHECK (list.getCategoryCount (c) >= 0 && list.getCategoryCount (c) <= whole);

        library.importLibraryFile (session.writeInputFile (data, size));
        const int imported = list.getNumImportRecords();
        FUZZ_CHECK (imported <= whole);

        // The library never grows past what a library file may hold.
        if (imported > 0)
        {
            const bool fits = whole + imported <= LibraryFileFormat::maxRecords;
            FUZZ_CHECK (library.commitImport (true) == fits);
            FUZZ_CHECK (list.getNumRecords() == (fits ? whole + imported : whole));
        }
    }

    //==============================================================================
    // The settings file, read when an instance starts: MIDI channel, clock,
    // thru options, delays and the rest of the list.
    inline void settingsFile (Session&, const std::uint8_t* data, size_t size)
    {
        writeFile (getSettingsFilePath(), data, size);

        MidiCntrState state (makeDevices());

        // The persisted items and the ones appended after them are all there.
        FUZZ_CHECK (state.settings.size() == 82);
        FUZZ_CHECK (state.midiChannel >= 1 && state.midiChannel <= 16);
        FUZZ_CHECK (state.delayTableSize >= 0 && state.delayTableSize <= (int) state.delayTable.size());
        checkBankSizes (state);
    }

    //==============================================================================
    // The port file, read when an instance starts: the names of the synth's
    // MIDI input and output, opened when a device of that name exists.
    inline void portFile (Session&, const std::uint8_t* data, size_t size)
    {
        writeFile (getPortSettingsFilePath(), data, size);

        MidiCntrState state (makeDevices());

        FUZZ_CHECK (state.portNames.size() == 4);
        FUZZ_CHECK (state.ports != nullptr);
        FUZZ_CHECK (state.ports->sysexSizeChoice == 0 || state.ports->sysexSizeChoice == 1);

        // A device opens exactly when the saved name stands for one that
        // exists: its own name, or the same under the numbering Windows and
        // JUCE give repeated devices, never another model's.
        const auto standsFor = [] (const juce::String& saved, const char* device)
        {
            return MidiCntrState::matchPortName (saved, device) != MidiCntrState::PortNameMatch::none;
        };
        FUZZ_CHECK (state.ports->isInputOpen() == standsFor (state.portNames[0], "Mopho In"));
        FUZZ_CHECK (state.ports->isOutputOpen() == standsFor (state.portNames[1], "Mopho Out"));

        // What a later save writes reads back as the same names (an empty
        // name is written as nothing, which reads back as none).
        FUZZ_CHECK (state.writePortSettings());
        const auto saved = parsePortSettingsBytes (readWholeFile (getPortSettingsFilePath()));
        for (int i = 0; i < 3; ++i)
            FUZZ_CHECK (saved[i] == state.portNames[i] || state.portNames[i].isEmpty());
    }

    //==============================================================================
    // The data file of the mirrored banks A..C, read when an instance starts.
    inline void dataFile (Session&, const std::uint8_t* data, size_t size)
    {
        writeFile (getDataFilePath(), data, size);

        MidiCntrState state (makeDevices());
        checkBankSizes (state);

        // A file long enough for the three banks fills them; any other leaves
        // the factory banks.
        constexpr size_t head = 14;
        const bool used = size >= head + 3 * (size_t) bankBytes;
        Bank_Program factory ("factory");

        for (int bank = 0; bank < 3; ++bank)
        {
            const auto* expected = used ? data + head + (size_t) bank * bankBytes : nullptr;
            if (! used)
            {
                factory.loadFactoryBank (bank);
                expected = factory.getRawBank();
            }

            FUZZ_CHECK (std::memcmp (state.getSynthBank (bank)->getRawBank(), expected, (size_t) bankBytes) == 0);
        }
    }

    //==============================================================================
    // The audio thread's time line, driven the way hosts call the plug-in:
    // rates (nonsense among them), announced and sent block sizes (none,
    // larger than announced), call times on the tests' clock (jitter,
    // stalls, bursts ahead of real time, long pauses), the off-line flag, the
    // transport (play, stop, loop, jump, tempo), the host's MIDI at any
    // position, program changes, automation, MIDI delay changes and a device
    // that stops taking messages for a while. After every call, what it
    // queued is judged: every time a number, nothing due before its call or
    // before anything queued earlier, no note's end before its start, and no
    // heap call in processBlock; once the host has ended its notes and time
    // has passed, the synth holds no note.
    //
    // Input: four header bytes (timelineFlags, rate, announced block size,
    // MIDI delay), then commands, each a byte (the operation) and the bytes
    // it reads; missing bytes read as 0.
    enum TimelineFlags
    {
        timelineVst2    = 1 << 0,
        timelineClock   = 1 << 1,
        timelineOffline = 1 << 2
    };

    class TimelineHost
    {
    public:
        TimelineHost (const std::uint8_t* d, size_t n) : data (d), size (n) {}

        // A check that throws (in the regression tests) must not leave the
        // sender waiting on a halted device as the processor goes.
        ~TimelineHost()
        {
            if (device != nullptr)
                device->halt (false);
            processor.reset();
        }

        void run()
        {
            const int flags = next();
            auto devices = makeDevices();
            processor = std::make_unique<NuvrelAudioProcessor> (std::move (devices), (flags & timelineVst2) != 0);
            auto& state = processor->midiState;
            fakeNowMs = nowMs;
            state.millisecondCounter = &fakeCounter;
            state.ports->clock = &fakeCounter;

            auto halting = std::make_unique<HaltingDevice>();
            device = halting.get();
            auto recording = std::make_unique<RecordingOutput> ("synth", std::make_shared<MemoryPortLog>(), std::move (halting));
            output = recording.get();
            state.ports->setOutput (std::move (recording));

            state.sendClock = (flags & timelineClock) != 0;
            processor->setPlayHead (&head);
            processor->setNonRealtime ((flags & timelineOffline) != 0);
            rate = rateOf (next());
            announced = blockSizeOf (next(), 512);
            setDelay (next());
            prepare();

            audio.setSize (2, maxBlock);
            midi.ensureSize (4096);

            while (at < size)
                step (next());

            finish();
        }

    private:
        static constexpr int maxBlock = 16384;
        static constexpr double startMs = 1.0e7;

        std::uint8_t next() noexcept { return at < size ? data[at++] : 0; }

        static double rateOf (std::uint8_t b) noexcept
        {
            // Common rates, the top of the usable range, a Hz/kHz slip, and
            // rates that are none at all. (Far below 8 kHz the clock's
            // longest blocks hold thousands of pulses, which JUCE's buffer
            // sorts in one by one: too slow a run for a fuzzer.)
            static const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 8000.0, 22050.0, 11025.0,
                                            1.0e7, 48.0, 1.0e-300, 5.0e-324, 0.0, -48000.0,
                                            std::numeric_limits<double>::quiet_NaN(), HUGE_VAL };
            return rates[b % std::size (rates)];
        }

        int blockSizeOf (std::uint8_t b, int otherwise) const noexcept
        {
            switch (b % 8)
            {
                case 0:  return 0;
                case 1:  return otherwise;
                case 2:  return std::max (1, otherwise / 2);
                case 3:  return std::min (maxBlock, std::max (1, otherwise) * 2);
                case 4:  return 1 + (b >> 3) * 17;
                case 5:  return 32 << ((b >> 3) % 10);
                case 6:  return std::max (1, otherwise / 4);
                default: return maxBlock;
            }
        }

        void setDelay (std::uint8_t b)
        {
            static const int delays[] = { 0, 1, 10, 20, 100, 402, 811, 1000 };
            const int d = delays[b % std::size (delays)];
            processor->midiState.setMidiDelayTable (0, { d, d, d, d, d, d, d });
        }

        void prepare()
        {
            processor->setPlayConfigDetails (2, 2, rate, announced);
            processor->prepareToPlay (rate, announced);
        }

        double usableRate() const noexcept { return AudioTimeline::isUsableRate (rate) ? rate : 48000.0; }

        void step (std::uint8_t op)
        {
            switch (op % 12)
            {
                case 0: case 1: case 2: case 3: case 4:
                    block();
                    break;

                case 5:
                    transport (next(), next());
                    break;

                case 6:
                {
                    // A new rate, announced by prepareToPlay or only told
                    // through the processor's details.
                    const auto b = next();
                    rate = rateOf (b);
                    if ((b & 0x80) != 0)
                    {
                        announced = blockSizeOf (next(), announced);
                        prepare();
                    }
                    else
                    {
                        processor->setRateAndBufferSizeDetails (rate, announced);
                    }
                    break;
                }

                case 7:
                    processor->setNonRealtime (! processor->isNonRealtime());
                    break;

                case 8:
                    automate (next(), next());
                    break;

                case 9:
                    setDelay (next());
                    break;

                case 10:
                    haltDevice (! halted);
                    break;

                default:
                    advance (next());
                    break;
            }
        }

        // Time passing between calls: a little, a stall, or a long pause.
        void advance (std::uint8_t b)
        {
            const double ms = (b & 0x80) != 0 ? (b & 0x7f) * 1000.0 : (double) b;
            nowMs += ms;
            fakeNowMs = nowMs;
        }

        void transport (std::uint8_t kind, std::uint8_t b)
        {
            switch (kind % 6)
            {
                case 0:  head.playing = true; break;
                case 1:  head.playing = false; break;
                case 2:  head.looping = true; head.loopStart = b / 8.0; head.loopEnd = head.loopStart + 0.25 + (b % 8); break;
                case 3:  head.looping = false; break;
                case 4:  head.ppq = b * 0.75; break;
                default: head.bpm = std::min (999.0, 20.0 + b * 4.0); break;
            }
        }

        void automate (std::uint8_t which, std::uint8_t value)
        {
            // Program parameters (NRPNs), then the wheel, volume, bend and
            // pressures: every kind of automated send.
            namespace H = HostParameterIndex;
            static const int indices[] = { 0, 1, 20, 48, 101, 183, H::modWheel, H::volume, H::pitchBend,
                                           H::channelPressure, H::firstPolyPressure + 60, H::firstController + 74 };
            const int index = indices[which % std::size (indices)];
            const double calledMs = nowMs;
            processor->setParameter (index, value / 255.0f);
            judge (calledMs);
        }

        void haltDevice (bool h)
        {
            halted = h;
            haltedSinceLook = haltedSinceLook || h;
            device->halt (h);
            if (! h)
                judge (nowMs);
        }

        void block()
        {
            const auto sizeByte = next();
            const auto timing = next();
            const int numSamples = blockSizeOf (sizeByte, announced);

            // The call's time: on time (with jitter), a burst ahead of real
            // time, early, or a stall.
            const double blockMs = 1000.0 * numSamples / usableRate();
            switch (timing % 8)
            {
                case 0: case 1: case 2: case 3: nowMs += blockMs * (1.0 + (timing >> 3) / 16.0); break;
                case 4:  break;
                case 5:  nowMs += (timing >> 3) * 20.0; break;
                case 6:  nowMs += blockMs * 0.5; break;
                default: nowMs += blockMs * (timing >> 3); break;
            }
            fakeNowMs = nowMs;

            midi.clear();
            startedAt.fill (std::numeric_limits<int>::min());
            pedalDownAt = std::numeric_limits<int>::min();
            const int events = next() % 8;
            for (int e = 0; e < events; ++e)
                addHostEvent (next(), next(), numSamples);

            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, numSamples);
            const double calledMs = nowMs;

            AllocationCounter::begin();
            processor->processBlock (view, midi);
            FUZZ_CHECK (AllocationCounter::end() == 0);

            if (head.playing)
            {
                head.ppq += numSamples / usableRate() * head.bpm / 60.0;
                if (head.looping && head.ppq >= head.loopEnd)
                    head.ppq = head.loopStart;
                head.sample += numSamples;
            }

            judge (calledMs);
        }

        void addHostEvent (std::uint8_t kind, std::uint8_t where, int numSamples)
        {
            // Anywhere in the block, and now and then outside it; a note or
            // the pedal ends no earlier in the block than it started, as
            // hosts keep them.
            int position = (where & 0x80) != 0 ? numSamples + (where & 7) - 4 : (where * numSamples) / 128;
            const int key = kind % 128;

            switch (kind % 5)
            {
                case 0: case 1: case 2:
                    if (hostHolds[(size_t) key] == 0)
                    {
                        // Each note's velocity is its own for the run, so its
                        // end is told apart from the end of an earlier one.
                        const int velocity = ++velocitiesUsed[(size_t) key];
                        if (velocity > 127)
                            return;
                        hostHolds[(size_t) key] = velocity;
                        startedAt[(size_t) key] = position;
                        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), position);
                    }
                    else
                    {
                        position = std::max (position, startedAt[(size_t) key]);
                        midi.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) hostHolds[(size_t) key]), position);
                        hostHolds[(size_t) key] = 0;
                    }
                    break;
                case 3:
                    pedalDown = ! pedalDown;
                    position = pedalDown ? position : std::max (position, pedalDownAt);
                    pedalDownAt = pedalDown ? position : pedalDownAt;
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, pedalDown ? 127 : 0), position);
                    break;
                default:
                    midi.addEvent (kind % 2 == 0 ? juce::MidiMessage::programChange (1, where % 128)
                                                 : juce::MidiMessage::pitchWheel (1, where * 64), position);
                    break;
            }
        }

        // What the calls since the last look queued, handed over at once.
        void judge (double calledMs)
        {
            batchCalledMs = std::min (batchCalledMs, calledMs);
            if (halted)
                return;

            // Only a device that took nothing leaves the queue without room.
            const int dropped = processor->midiState.ports->getDroppedMessages();
            FUZZ_CHECK (dropped == droppedBefore || haltedSinceLook);
            droppedBefore = dropped;
            haltedSinceLook = false;

            double latest = latestDueMs;
            for (const auto& s : output->take())
            {
                FUZZ_CHECK (std::isfinite (s.timeMs));
                hear (s);

                // The releases the output owes the synth after a full queue
                // go once there is room, wherever that is.
                const auto* raw = s.message.getRawData();
                const bool owedRelease = s.message.getRawDataSize() == 3 && raw[2] == 0
                                      && ((raw[0] & 0xf0) == 0x80 || ((raw[0] & 0xf0) == 0xb0 && raw[1] == 64));
                if (owedRelease)
                    continue;

                FUZZ_CHECK (s.timeMs >= batchCalledMs - 1.0e-6);
                FUZZ_CHECK (s.timeMs >= latestDueMs - 1.0e-6);
                latest = std::max (latest, s.timeMs);
            }

            latestDueMs = latest;
            batchCalledMs = HUGE_VAL;
        }

        void hear (const SentMessage& s)
        {
            const auto& m = s.message;


            const auto key = (size_t) (m.getNoteNumber() & 0x7f);
            if (m.isNoteOn())
            {
                // Its own end never goes first.
                FUZZ_CHECK (! endHeard[key].test ((size_t) m.getVelocity()));
                synthHolds.set (key);
            }
            else if (m.isNoteOff())
            {
                endHeard[key].set ((size_t) m.getVelocity());
                synthHolds.reset (key);
            }
            else if (m.isSustainPedalOn() || m.isSustainPedalOff())
            {
                synthPedal = m.isSustainPedalOn();
            }
        }

        // The host ends its notes and stops; the device takes messages
        // again, and time passes until all that was queued and owed is due.
        void finish()
        {
            if (halted)
                haltDevice (false);

            processor->setNonRealtime (false);
            head.playing = false;
            nowMs += 10.0;
            fakeNowMs = nowMs;
            midi.clear();
            for (int key = 0; key < 128; ++key)
                if (hostHolds[(size_t) key] != 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) hostHolds[(size_t) key]), 0);
            if (pedalDown)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, 512);
            processor->processBlock (view, midi);
            judge (nowMs);

            fakeNowMs = std::numeric_limits<double>::max();
            for (int pass = 0; pass < 2; ++pass)
                for (const auto& s : output->takeDue())
                    hear (s);
            FUZZ_CHECK (synthHolds.none());
            FUZZ_CHECK (! synthPedal);
        }

        struct Head final : juce::AudioPlayHead
        {
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setBpm (bpm);
                info.setTimeInSamples (sample);
                info.setPpqPosition (ppq);
                info.setIsPlaying (playing);
                info.setIsLooping (looping);
                info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
                return info;
            }

            double bpm = 120.0, ppq = 0.0, loopStart = 0.0, loopEnd = 4.0;
            std::int64_t sample = 0;
            bool playing = true, looping = false;
        };

        const std::uint8_t* data;
        size_t size, at = 0;
        std::unique_ptr<NuvrelAudioProcessor> processor;
        RecordingOutput* output = nullptr;
        HaltingDevice* device = nullptr;
        Head head;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
        double rate = 48000.0, nowMs = startMs, latestDueMs = 0.0, batchCalledMs = HUGE_VAL;
        int announced = 512, droppedBefore = 0, pedalDownAt = 0;
        bool halted = false, haltedSinceLook = false, pedalDown = false;
        std::array<int, 128> hostHolds {}, velocitiesUsed {}, startedAt {};
        std::array<std::bitset<128>, 128> endHeard;
        std::bitset<128> synthHolds;
        bool synthPedal = false;
    };

    inline void timeline (Session&, const std::uint8_t* data, size_t size)
    {
        TimelineHost (data, size).run();
    }

    //==============================================================================
    // Every target by the name its fuzzer, corpus and fixtures go by.
    using Target = void (*) (Session&, const std::uint8_t*, size_t);

    struct NamedTarget
    {
        const char* name;
        Target run;
    };

    inline const NamedTarget allTargets[] =
    {
        { "midi_input",    midiInput },
        { "host_midi",     hostMidi },
        { "state_chunks",  stateChunks },
        { "program_file",  programFile },
        { "bank_file",     bankFile },
        { "library_file",  libraryFile },
        { "settings_file", settingsFile },
        { "port_file",     portFile },
        { "data_file",     dataFile },
        { "timeline",      timeline },
    };
}
