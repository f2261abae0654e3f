#pragma once

// The fuzz targets: one function per input that reaches the plug-in from
// outside, each driving the real code the way the outside does and checking
// what must hold afterwards. A fuzzer calls one of them for every input it
// makes (see *_fuzz.cpp); the regression tests call them for the inputs that
// once broke something (tests/fixtures/fuzz).

#include "FuzzSupport.h"
#include "core/FileMan.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <cstring>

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
    };
}
