#pragma once

// What the fuzz targets share: a session (JUCE's message manager on the
// calling thread, as the plug-in's message thread, and a settings folder of
// its own), processors on in-memory MIDI ports, and the invariant checks.
// The fuzzers keep one session for the whole process; the regression tests
// make one per test.

#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "librarian/LibraryModel.h"
#include "support/MemoryMidiPorts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace fuzz
{
    // A broken invariant ends a fuzzer's run as a crash, so libFuzzer keeps
    // the input; the regression tests catch it as an exception instead.
    [[noreturn]] inline void fail (const char* what, const char* file, int line)
    {
        const auto message = juce::String ("invariant broken at ") + file + ":" + juce::String (line) + ": " + what;
       #if TARSIVO_FUZZ_CHECKS_THROW
        throw std::runtime_error (message.toStdString());
       #else
        std::fprintf (stderr, "\n*** %s\n", message.toRawUTF8());
        std::abort();
       #endif
    }

    #define FUZZ_CHECK(condition) \
        do { if (! (condition)) ::fuzz::fail (#condition, __FILE__, __LINE__); } while (false)

    //==============================================================================
    // The synthesizer's ports as a user has them: the names that the port
    // file seeds name.
    inline std::unique_ptr<MemoryDeviceProvider> makeDevices()
    {
        auto devices = std::make_unique<MemoryDeviceProvider>();
        devices->addInput ("Mopho In", "in-1");
        devices->addOutput ("Mopho Out", "out-1");
        return devices;
    }

    inline void writeFile (const juce::File& file, const std::uint8_t* data, size_t size)
    {
        file.replaceWithData (data, size);

        // replaceWithData leaves no file behind for empty data; an empty file
        // is an input of its own.
        if (size == 0)
            file.create();
    }

    //==============================================================================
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

    //==============================================================================
    class Session
    {
    public:
        Session()
        {
            folder.createDirectory();
            setSettingsFolderOverride (folder);

            // A second plug-in instance that lives as long as the session, as
            // in a host with two: an engine built and destroyed in a run is
            // then never the last one, and does not write the 98 KB data file
            // every time.
            anchor = std::make_unique<MidiCntrState> (makeDevices());
        }

        ~Session()
        {
            library.reset();
            list.reset();
            plugins.clear();
            anchor.reset();
            setSettingsFolderOverride (previousFolder);
            folder.deleteRecursively();
        }

        const juce::File& getFolder() const noexcept { return folder; }

        // The run's input as a file of its own in the settings folder.
        juce::File writeInputFile (const std::uint8_t* data, size_t size) const
        {
            auto file = folder.getChildFile ("input.bin");
            writeFile (file, data, size);
            return file;
        }

        // Processors kept for the session, reset before every run; `which`
        // tells apart two of the same format.
        Plugin& plugin (bool vst2, int which = 0)
        {
            auto& p = plugins[(vst2 ? 1 : 0) + 2 * which];
            if (p == nullptr)
                p = std::make_unique<Plugin> (vst2);
            p->reset();
            return *p;
        }

        // The LIBRARY page's list and operations, on the VST3 processor.
        LibraryModel& getLibrary()
        {
            if (library == nullptr)
            {
                list = std::make_unique<VekFile>();
                library = std::make_unique<LibraryModel> (*list, *plugin (false).processor);
            }
            return *library;
        }

        VekFile& getList() { getLibrary(); return *list; }

    private:
        // Refcounted by JUCE: the tests' own initialiser, if any, stays.
        juce::ScopedJuceInitialiser_GUI juce;
        juce::File folder = makeFolder();
        const juce::File previousFolder = getSettingsFolder();   // the suite's, when the unit tests run a session
        std::unique_ptr<MidiCntrState> anchor;
        std::map<int, std::unique_ptr<Plugin>> plugins;
        std::unique_ptr<VekFile> list;
        std::unique_ptr<LibraryModel> library;

        // Beneath TARSIVO_FUZZ_TMP when it names a folder, else in memory where
        // the system has such a folder: the engine writes its settings through
        // fsync, which on a disk costs more than the run.
        static juce::File makeFolder()
        {
            const auto chosen = juce::SystemStats::getEnvironmentVariable ("TARSIVO_FUZZ_TMP", {});
            const juce::File parent (juce::File::isAbsolutePath (chosen) ? chosen : juce::String ("/dev/shm"));

            if (parent.isDirectory() && parent.hasWriteAccess())
                return parent.getNonexistentChildFile ("tarsivo-fuzz", {}, false);
            return juce::File::createTempFile ("tarsivo-fuzz");
        }
    };

    //==============================================================================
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

// libFuzzer's entry point for a target function of FuzzTargets.h, with one
// session for the whole process.
#define TARSIVO_FUZZ_ENTRY(target)                                                         \
    extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);         \
    extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)          \
    {                                                                                      \
        static fuzz::Session session;                                                      \
        target (session, data, size);                                                      \
        return 0;                                                                          \
    }
