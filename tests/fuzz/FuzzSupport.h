#pragma once

// What every fuzz target shares: JUCE's message manager on the fuzzing thread
// (as the plug-in's message thread), a settings folder of this process alone,
// a processor on in-memory MIDI ports, and the invariant checks.

#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "support/MemoryMidiPorts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// libFuzzer's entry point, one per target.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

namespace fuzz
{
    // A broken invariant ends the run as a crash, so libFuzzer keeps the input.
    [[noreturn]] inline void fail (const char* what, const char* file, int line)
    {
        std::fprintf (stderr, "\n*** invariant broken at %s:%d: %s\n", file, line, what);
        std::abort();
    }

    #define FUZZ_CHECK(condition) \
        do { if (! (condition)) ::fuzz::fail (#condition, __FILE__, __LINE__); } while (false)

    // The process's settings folder: every engine of this process reads and
    // writes its settings, data, port and library files there, never the
    // user's. Removed when the process ends.
    struct SettingsFolder
    {
        SettingsFolder()
        {
            folder.createDirectory();
            setSettingsFolderOverride (folder);
        }

        ~SettingsFolder()
        {
            setSettingsFolderOverride ({});
            folder.deleteRecursively();
        }

        // In memory where the system has such a folder: the engine writes its
        // settings through fsync, which on a disk costs more than the run.
        static juce::File makeFolder()
        {
            const juce::File shm ("/dev/shm");
            if (shm.isDirectory() && shm.hasWriteAccess())
                return shm.getNonexistentChildFile ("tarsivo-fuzz", {}, false);
            return juce::File::createTempFile ("tarsivo-fuzz");
        }

        juce::File folder = makeFolder();
    };

    // The synthesizer's ports as a user has them: the names that the port
    // file seeds name.
    inline std::unique_ptr<MemoryDeviceProvider> makeDevices()
    {
        auto devices = std::make_unique<MemoryDeviceProvider>();
        devices->addInput ("Mopho In", "in-1");
        devices->addOutput ("Mopho Out", "out-1");
        return devices;
    }

    // Call first in every run: sets the process up once.
    inline const juce::File& initialise()
    {
        // Kept for the whole process; destroying them at exit would race the
        // objects that static fuzz state still holds.
        static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        static SettingsFolder settings;

        // A second plug-in instance that lives as long as the process, as in a
        // host with two: an engine built and destroyed in a run is then never
        // the last one, and does not write the 98 KB data file every time.
        static auto* anchor = new MidiCntrState (makeDevices());

        juce::ignoreUnused (juceInitialiser, anchor);
        return settings.folder;
    }

    inline void writeFile (const juce::File& file, const std::uint8_t* data, size_t size)
    {
        file.replaceWithData (data, size);

        // replaceWithData leaves no file behind for empty data; an empty file
        // is an input of its own.
        if (size == 0)
            file.create();
    }

    // The run's input as a file of its own in the settings folder.
    inline juce::File writeInputFile (const std::uint8_t* data, size_t size)
    {
        auto file = initialise().getChildFile ("input.bin");
        writeFile (file, data, size);
        return file;
    }

    // A processor as a host builds it, on in-memory ports with an output open.
    struct Plugin
    {
        explicit Plugin (bool vst2)
        {
            auto devices = makeDevices();
            provider = devices.get();
            processor = std::make_unique<NuvrelAudioProcessor> (std::move (devices), vst2);

            if (processor->midiState.ports->isOutputOpen() && provider->lastOutput != nullptr)
            {
                output = provider->lastOutput;
            }
            else
            {
                auto out = std::make_unique<RecordingOutput>();
                output = out.get();
                processor->midiState.ports->setOutput (std::move (out));
            }
        }

        MidiCntrState& state() { return processor->midiState; }

        // Back to the state a new instance has in everything that MIDI, the
        // host or a chunk can change, so that a run does not depend on the
        // runs before it (building a processor per run costs more than the
        // run itself).
        void reset()
        {
            auto& s = state();
            s.bankReceive = false;
            s.transferActive = false;
            s.transferMode = transferNone;
            s.connectionCheckOpen = false;

            // An empty SysEx ends any SysEx that a run left half assembled.
            const juce::uint8 emptySysex[] = { 0xf0, 0xf7 };
            s.handleIncomingMidiMessage (nullptr, juce::MidiMessage (emptySysex, 2));

            s.thruPortToHost = false;
            s.thruHostToPort = true;
            s.globalsReceived = false;
            s.globals.fill (0);
            s.currentBank = 0;
            s.currentSlot = 0;
            s.currentProgram = -1;
            s.rxNrpnLsb = s.rxNrpnMsb = s.rxDataLsb = s.rxDataMsb = 0;
            s.resetNrpnMemory();

            for (int bank = 0; bank < 3; ++bank)
                s.getSynthBank (bank)->loadFactoryBank (bank);
            processor->getProgramBank().initialiseBank();

            s.clearPortToHost();
            s.drainEvents();
            s.drainHostQueue();
            processor->timerCallback(); // ends the gestures a run began
            output->take();
        }

        MemoryDeviceProvider* provider = nullptr;
        RecordingOutput* output = nullptr;
        std::unique_ptr<NuvrelAudioProcessor> processor;
    };

    // The sizes that nothing from outside may change.
    inline void checkBankSizes (const MidiCntrState& state)
    {
        static_assert (std::tuple_size<decltype (state.globals)>::value == 100, "the synth has 100 global bytes");

        for (int bank = 0; bank < 3; ++bank)
        {
            auto* mirror = state.getSynthBank (bank);
            FUZZ_CHECK (mirror != nullptr);
            FUZZ_CHECK (mirror->getNumBytes() == bankBytes);
            FUZZ_CHECK (mirror->getEditBuffer().size() == programRecordSize);
        }

        FUZZ_CHECK (state.getSynthBank (-1) == nullptr && state.getSynthBank (3) == nullptr);
    }
}
