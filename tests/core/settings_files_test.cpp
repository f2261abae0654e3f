#include <gtest/gtest.h>

#include "core/MidiCntrState.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "support/MemoryMidiPorts.h"
#include "support/MessagePump.h"
#include "support/ProgramRecords.h"
#include "support/TempSettingsFolder.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace
{
    std::unique_ptr<MidiCntrState> makeEngine()
    {
        return std::make_unique<MidiCntrState> (std::make_unique<MemoryDeviceProvider>());
    }

    juce::String fileText (const juce::File& f)
    {
        auto block = readWholeFile (f);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
    }

    juce::StringArray defaultItems()
    {
        juce::StringArray items { "3.0.0", "-1", "-1", "-1", "100", "0", "", "", "1" };
        while (items.size() < 50)
            items.add ("0");
        return items;
    }

    juce::String bankName (MidiCntrState& state, int bank)
    {
        return state.getSynthBank (bank)->getProgramName (0).trimEnd();
    }

    juce::String factoryName (int bank)
    {
        Bank_Program factory ("factory");
        factory.loadFactoryBank (bank);
        return factory.getProgramName (0).trimEnd();
    }
}

//==============================================================================
// The start writes what it set up at once (another instance that closes later
// must find it there), and the end writes it again.
TEST (SettingsFile, FirstStartWritesTheDefaultsWithWhatStartUpSets)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    setSettingsFolderOverride (temp.folder.getChildFile ("not yet there"));

    auto startUpItems = defaultItems();
    for (int i = 0; i < 32; ++i)
        startUpItems.add ("0");
    startUpItems.set (10, "333");
    startUpItems.set (17, "402");
    startUpItems.set (42, "1");

    auto engine = makeEngine();
    ASSERT_TRUE (getSettingsFilePath().existsAsFile());
    EXPECT_EQ (fileText (getSettingsFilePath()), joinSettingsText (startUpItems));
    EXPECT_TRUE (fileText (getSettingsFilePath()).startsWith ("^|3.0.0|^^|-1|^^|-1|^^|-1|^^|100|^^|0|^^||^^||^^|1|^^|0|^"));
    // A first start counts as defaulted: the editor offers its connection help.
    EXPECT_TRUE (engine->settingsDefaulted);

    engine.reset();
    EXPECT_EQ (fileText (getSettingsFilePath()), joinSettingsText (startUpItems));
}

TEST (SettingsFile, ReadingCases)
{
    juce::StringArray ninety;
    for (int i = 0; i < 90; ++i)
        ninety.add ("i" + juce::String (i));
    ninety.set (42, "7");

    juce::StringArray channel17 = defaultItems();
    channel17.set (42, "17");

    const struct
    {
        const char* name;
        juce::String text;
        bool defaulted;
        std::vector<std::pair<int, juce::String>> expected;
        int channel;
    } cases[] =
    {
        { "two items",              "^|a|^^|b|^",                       true,  { { 0, "3.0.0" }, { 4, "100" } }, 1 },
        { "under six characters",   "^|a|^",                            true,  { { 0, "3.0.0" } }, 1 },
        { "not the format at all",  "hello world",                      true,  { { 0, "3.0.0" } }, 1 },
        { "three items, padded",    "^|a|^^|b|^^|c|^",                  false, { { 0, "a" }, { 2, "c" }, { 3, "0" }, { 49, "0" } }, 1 },
        { "leading junk, fragment", "junk^|a|^x^||^^|c|^tail^|frag",    false, { { 0, "a" }, { 1, "" }, { 2, "c" }, { 3, "0" } }, 1 },
        { "90 items",               joinSettingsText (ninety),          false, { { 0, "i0" }, { 49, "i49" }, { 50, "0" } }, 7 },
        { "item 42 of 17",          joinSettingsText (channel17),       false, { { 42, "1" } }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempSettingsFolder temp (TempSettingsFolder::notMade);
        temp.folder.createDirectory();
        getSettingsFilePath().replaceWithText (c.text, false, false, nullptr);

        auto engine = makeEngine();
        EXPECT_EQ (engine->settingsDefaulted, c.defaulted);
        EXPECT_EQ (engine->settings.size(), 82);
        EXPECT_EQ (engine->midiChannel.load(), c.channel);
        for (const auto& [item, text] : c.expected)
            EXPECT_EQ (engine->settings[item], text) << "item " << item;
    }
}

TEST (SettingsFile, StartUpTakesTheOptionsOfTheFixture)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    temp.folder.createDirectory();
    ASSERT_TRUE (juce::File (TARSIVO_FIXTURES_DIR).getChildFile ("settings.dat").copyFileTo (getSettingsFilePath()));

    auto engine = makeEngine();
    EXPECT_EQ (engine->midiChannel.load(), 5);
    EXPECT_TRUE (engine->sendClock.load());
    EXPECT_TRUE (engine->thruPortToHost.load());
    EXPECT_TRUE (engine->thruHostToPort.load());
    EXPECT_EQ (engine->settings[6], "1191");
    EXPECT_EQ (engine->latencyMode, 0);
    // Written before the synth's answers were remembered: not found yet.
    EXPECT_FALSE (engine->synthFound.load());
}

TEST (SettingsFile, AWriteKeepsTheListWhenTheFileHasGone)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    auto engine = makeEngine();
    engine->settings.set (6, "1234");

    ASSERT_TRUE (getSettingsFilePath().deleteFile());
    EXPECT_TRUE (engine->loadOrSaveSettings (1));

    EXPECT_EQ (engine->settings[6], "1234");
    EXPECT_EQ (engine->settings.size(), 82);
    const auto items = parseSettingsText (fileText (getSettingsFilePath()));
    ASSERT_EQ (items.size(), 82);
    EXPECT_EQ (items[6], "1234");
    EXPECT_EQ (items[10], "333");
}

TEST (SettingsFile, SavesFromOtherThreadsRunOnTheMessageThread)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    auto engine = makeEngine();
    const auto before = fileText (getSettingsFilePath());

    std::thread midiThread ([&] { engine->requestSettingsSave ({ { 1, "3" }, { 2, "4" } }); });
    midiThread.join();

    // Nothing was written, nor the list touched, on the other thread.
    EXPECT_EQ (fileText (getSettingsFilePath()), before);
    EXPECT_EQ (engine->settings[1], "-1");

    ASSERT_TRUE (pumpUntil ([&] { return engine->settings[1] == "3"; }));
    const auto items = parseSettingsText (fileText (getSettingsFilePath()));
    EXPECT_EQ (items[1], "3");
    EXPECT_EQ (items[2], "4");

    // On the message thread the save happens at once.
    engine->requestSettingsSave ({ { 1, "5" } });
    EXPECT_EQ (parseSettingsText (fileText (getSettingsFilePath()))[1], "5");
}

TEST (SettingsFile, ASaveHandedOverAfterTheEngineIsGoneDoesNothing)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    auto engine = makeEngine();

    std::thread midiThread ([&] { engine->requestSettingsSave ({ { 1, "9" } }); });
    midiThread.join();
    engine.reset();

    const auto atEnd = fileText (getSettingsFilePath());
    dispatchQueuedMessages();
    EXPECT_EQ (fileText (getSettingsFilePath()), atEnd);
    EXPECT_EQ (parseSettingsText (atEnd)[1], "-1");
}

// JUCE runs a timer's tick with its timer lock released, so stopping the
// timer does not wait for a tick that has just begun on the message thread.
// A host that ends the engine on its own thread must leave the timer, and
// what its tick reads, to the message thread.
TEST (SettingsFile, TheFileWatchGoesOnTheMessageThread)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);

    auto endedElsewhere = makeEngine();
    const auto watch = endedElsewhere->fileWatchLifetime();
    ASSERT_FALSE (watch.expired());

    std::thread hostThread ([&] { endedElsewhere.reset(); });
    hostThread.join();
    EXPECT_FALSE (watch.expired());

    dispatchQueuedMessages();
    EXPECT_TRUE (watch.expired());

    // Ended on the message thread, no tick can be running: it goes at once.
    auto endedHere = makeEngine();
    const auto here = endedHere->fileWatchLifetime();
    endedHere.reset();
    EXPECT_TRUE (here.expired());
}

//==============================================================================
TEST (DataFile, SizesChooseBetweenTheFileAndTheFactoryBanks)
{
    juce::MemoryBlock image;
    {
        TempSettingsFolder temp (TempSettingsFolder::notMade);
        auto engine = makeEngine();
        for (int bank = 0; bank < 3; ++bank)
            engine->getSynthBank (bank)->setProgramName (0, "From File " + juce::String::charToString ((juce::juce_wchar) ('A' + bank)));
        image = engine->makeDataImage();
    }
    ASSERT_EQ (image.getSize(), 98331u);

    const struct { size_t size; bool fromFile; } cases[] =
    {
        { 0, false }, { 1000, false }, { 1001, false }, { 98317, false },
        { 98318, true }, { 98331, true }, { 98400, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        TempSettingsFolder temp (TempSettingsFolder::notMade);
        temp.folder.createDirectory();

        juce::MemoryBlock file (c.size, false);
        if (c.size > 0)   // an empty block has no data for memset to fill
            file.fillWith (0xee);
        file.copyFrom (image.getData(), 0, juce::jmin (c.size, image.getSize()));
        ASSERT_TRUE (getDataFilePath().replaceWithData (file.getData(), file.getSize()) || c.size == 0);
        if (c.size == 0)
            getDataFilePath().create();

        auto engine = makeEngine();
        for (int bank = 0; bank < 3; ++bank)
        {
            const auto expected = c.fromFile ? "From File " + juce::String::charToString ((juce::juce_wchar) ('A' + bank))
                                             : factoryName (bank);
            EXPECT_EQ (bankName (*engine, bank), expected) << "bank " << bank;
        }

        if (c.fromFile)
        {
            // Bytes beyond the image's end are never taken into a bank.
            EXPECT_EQ (engine->makeDataImage(), image);
        }
    }
}

// Two instances in one process: each writes its banks when it closes, so a
// host that crashes after the first one closed keeps what that one received.
TEST (DataFile, EveryInstanceWritesAWholeFileWhenItCloses)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);

    auto first = makeEngine();
    auto second = makeEngine();
    first->getSynthBank (0)->setProgramName (0, "First Instance");
    second->getSynthBank (0)->setProgramName (0, "Second Instance");

    auto checkWhole = [] (const juce::MemoryBlock& data)
    {
        ASSERT_EQ (data.getSize(), 98331u);
        EXPECT_EQ (juce::String (static_cast<const char*> (data.getData()), 14), "*Mopho  Data >");
        EXPECT_EQ (juce::String (static_cast<const char*> (data.getData()) + 98318, 13), "< Mopho  Data");
    };

    first.reset();
    checkWhole (readWholeFile (getDataFilePath()));
    EXPECT_EQ (bankName (*makeEngine(), 0), "First Instance");

    second.reset();
    checkWhole (readWholeFile (getDataFilePath()));
    EXPECT_EQ (bankName (*makeEngine(), 0), "Second Instance");
}

// Two instances writing at the same moment (closing together) take turns: with
// every program changed in both, the file is one of theirs whole, never a
// piece or a program cut between them.
TEST (DataFile, InstancesWritingTogetherNeverMixTheirFiles)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    auto first = makeEngine();
    auto second = makeEngine();
    for (int bank = 0; bank < 3; ++bank)
        for (int slot = 0; slot < programsPerBank; ++slot)
        {
            first->getSynthBank (bank)->setProgramName (slot, "First");
            second->getSynthBank (bank)->setProgramName (slot, "Second");
        }

    const auto firstImage = first->makeDataImage();
    const auto secondImage = second->makeDataImage();

    for (int round = 0; round < 20; ++round)
    {
        std::atomic<bool> go { false };
        std::thread a ([&] { while (! go) std::this_thread::yield(); first->saveDataFile(); });
        std::thread b ([&] { while (! go) std::this_thread::yield(); second->saveDataFile(); });
        go = true;
        a.join();
        b.join();

        const auto data = readWholeFile (getDataFilePath());
        EXPECT_TRUE (data == firstImage || data == secondImage) << "round " << round << ", " << data.getSize() << " bytes";
    }
}

//==============================================================================
TEST (SettingsFolder, WritesBeneathARegularFileFailAndSaySo)
{
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    temp.folder.create();
    ASSERT_TRUE (temp.folder.existsAsFile());
    setSettingsFolderOverride (temp.folder.getChildFile ("Ormvale"));

    auto engine = makeEngine();
    EXPECT_FALSE (engine->loadOrSaveSettings (1));
    EXPECT_FALSE (engine->saveDataFile());
    EXPECT_FALSE (engine->writePortSettings());
    EXPECT_FALSE (engine->loadOrSavePortSettings (1));

    // The engine runs on its defaults all the same.
    EXPECT_EQ (engine->settings.size(), 82);
    EXPECT_EQ (engine->settings[0], "3.0.0");
}

TEST (SettingsFolder, AFailedWriteLeavesThePreviousFileIntact)
{
    // A folder so deep that the files fit in the longest path the system takes
    // but their temporary siblings do not: every write fails where a full disk
    // or a crash would, after the target was already there.
    TempSettingsFolder temp (TempSettingsFolder::notMade);
    auto deep = temp.folder;
    const int wanted = 4079;
    while (deep.getFullPathName().length() < wanted - 220)
        deep = deep.getChildFile (juce::String::repeatedString ("d", 200));
    deep = deep.getChildFile (juce::String::repeatedString ("e", wanted - deep.getFullPathName().length() - 1));

    if (! deep.createDirectory() || deep.getFullPathName().length() != wanted)
        GTEST_SKIP() << "this system does not take paths that long";

    setSettingsFolderOverride (deep);

    const struct { juce::File file; const char* previous; } files[] =
    {
        { getSettingsFilePath(),     "^|previous|^^|settings|^^|file|^" },
        { getDataFilePath(),         "previous data file" },
        { getPortSettingsFilePath(), "Old In\x0fOld Out\x10NONE\x11" "0\x12" },
    };

    for (const auto& f : files)
    {
        juce::FileOutputStream out (f.file);
        ASSERT_TRUE (out.openedOk()) << f.file.getFileName();
        out.writeText (f.previous, false, false, nullptr);
    }

    auto engine = makeEngine();
    EXPECT_EQ (engine->settings[1], "settings");
    EXPECT_EQ (engine->portNames[0], "Old In");

    engine->settings.set (1, "changed");
    engine->portNames.set (0, "New In");
    EXPECT_FALSE (engine->loadOrSaveSettings (1));
    EXPECT_FALSE (engine->saveDataFile());
    EXPECT_FALSE (engine->loadOrSavePortSettings (1));

    engine.reset();

    for (const auto& f : files)
        EXPECT_EQ (fileText (f.file), f.previous) << f.file.getFileName();
}

//==============================================================================
// Two instances of the plug-in on one settings folder, as in one host (or two
// hosts of one user): each keeps its own copy of the settings, the synth's banks
// and the ports, and the one that closes last must not undo the other's newer
// changes with its stale copy.
namespace
{
    std::unique_ptr<NuvrelAudioProcessor> openInstance()
    {
        return std::make_unique<NuvrelAudioProcessor> (std::make_unique<MemoryDeviceProvider>());
    }

    // What the three files of the folder hold now.
    struct OnDisk
    {
        OnDisk()
            : settings (parseSettingsText (readSettingsText (getSettingsFilePath()))),
              ports (parsePortSettingsBytes (readWholeFile (getPortSettingsFilePath()))),
              data (readWholeFile (getDataFilePath()))
        {
        }

        juce::String programName (int bank, int slot) const
        {
            Bank_Program mirror ("on disk");
            if (! mirror.loadFromDataImage (bank, data))
                return "(no bank)";
            return mirror.getProgramName (slot).trimEnd();
        }

        juce::StringArray settings, ports;
        juce::MemoryBlock data;
    };

    void receiveFromSynth (MidiCntrState& state, int bank, int slot, const juce::String& name)
    {
        std::vector<juce::uint8> dump (programDumpSize);
        const auto record = makeRecord (bank * 128 + slot, name);
        makeProgramDumpBytes (bank, slot, record.data(), record.size(), dump.data());
        state.handleIncomingMidiMessage (nullptr, juce::MidiMessage (dump.data(), (int) dump.size()));
    }

    // A settings item changed as the MIDI page and the menus change one: in
    // the list, then saved.
    void changeSetting (MidiCntrState& state, int item, const juce::String& text)
    {
        state.settings.set (item, text);
        state.loadOrSaveSettings (1);
    }

    // A port chosen on the MIDI page, kept when the page closes.
    void choosePort (MidiCntrState& state, int field, const juce::String& name)
    {
        state.portNames.set (field, name);
        state.loadOrSavePortSettings (1);
    }
}

TEST (SharedSettingsFolder, TheInstanceThatClosesLastKeepsTheOthersChanges)
{
    using Instance = NuvrelAudioProcessor;
    const struct
    {
        const char* name;
        std::function<void (Instance& a, Instance& b)> act;
        std::function<void (const OnDisk&)> check;
    } cases[] =
    {
        {
            "A receives banks, renames one, finds the synth and changes the channel; B idle",
            [] (Instance& a, Instance&)
            {
                receiveFromSynth (a.midiState, 1, 7, "Received B8");
                receiveFromSynth (a.midiState, 2, 127, "Received C128");
                a.midiState.getSynthBank (0)->setProgramName (0, "Renamed A1");
                a.midiState.noteSynthFound();
                a.midiState.midiChannel = 9;
                changeSetting (a.midiState, 42, "9");
                choosePort (a.midiState, 0, "Mopho In");
            },
            [] (const OnDisk& disk)
            {
                EXPECT_EQ (disk.programName (1, 7), "Received B8");
                EXPECT_EQ (disk.programName (2, 127), "Received C128");
                EXPECT_EQ (disk.programName (0, 0), "Renamed A1");
                EXPECT_EQ (disk.programName (1, 0), factoryName (1));
                EXPECT_EQ (disk.settings[MidiCntrState::settingsSynthFoundItem], "1");
                EXPECT_EQ (disk.settings[42], "9");
                EXPECT_EQ (disk.ports[0], "Mopho In");
            }
        },
        {
            "both change different things",
            [] (Instance& a, Instance& b)
            {
                a.midiState.getSynthBank (0)->setProgramName (5, "From A");
                receiveFromSynth (b.midiState, 2, 100, "From B");
                changeSetting (a.midiState, 6, "1300");
                changeSetting (b.midiState, 44, "1");
                choosePort (a.midiState, 0, "In Of A");
                choosePort (b.midiState, 1, "Out Of B");
            },
            [] (const OnDisk& disk)
            {
                EXPECT_EQ (disk.programName (0, 5), "From A");
                EXPECT_EQ (disk.programName (2, 100), "From B");
                EXPECT_EQ (disk.settings[6], "1300");
                EXPECT_EQ (disk.settings[44], "1");
                EXPECT_EQ (disk.ports[0], "In Of A");
                EXPECT_EQ (disk.ports[1], "Out Of B");
            }
        },
        {
            "both change the same item, B later: B's is the newer",
            [] (Instance& a, Instance& b)
            {
                changeSetting (a.midiState, 42, "9");
                changeSetting (b.midiState, 42, "12");
                choosePort (a.midiState, 1, "Out Of A");
                choosePort (b.midiState, 1, "Out Of B");
            },
            [] (const OnDisk& disk)
            {
                EXPECT_EQ (disk.settings[42], "12");
                EXPECT_EQ (disk.ports[1], "Out Of B");
            }
        },
    };

    for (const auto& c : cases)
    {
        for (const bool aClosesFirst : { true, false })
        {
            SCOPED_TRACE (juce::String (c.name) + (aClosesFirst ? ", A closes first" : ", B closes first"));
            TempSettingsFolder temp;

            // B opens first and stays idle; A opens on the same files.
            auto b = openInstance();
            auto a = openInstance();
            c.act (*a, *b);

            if (aClosesFirst)
                a.reset();
            b.reset();
            a.reset();

            const OnDisk disk;
            EXPECT_EQ (disk.data.getSize(), 98331u);
            c.check (disk);
        }
    }
}

// Changes go to the files soon after they are made, not only at the end: of
// two changes of one program, the later one stays whoever closes last.
TEST (SharedSettingsFolder, ChangesReachTheFilesWhileTheInstancesRun)
{
    for (const bool aClosesFirst : { true, false })
    {
        SCOPED_TRACE (aClosesFirst ? "A closes first" : "B closes first");
        TempSettingsFolder temp;
        auto a = openInstance();
        auto b = openInstance();

        // As the bank page renames a program and the editor keeps its size:
        // straight into the mirror and the list, with no save of their own.
        a->midiState.getSynthBank (1)->setProgramName (3, "Older From A");
        a->midiState.settings.set (6, "1300");
        ASSERT_TRUE (pumpUntil ([] { return OnDisk().programName (1, 3) == "Older From A"; }));
        ASSERT_TRUE (pumpUntil ([] { return OnDisk().settings[6] == "1300"; }));

        receiveFromSynth (b->midiState, 1, 3, "Newer From B");
        ASSERT_TRUE (pumpUntil ([] { return OnDisk().programName (1, 3) == "Newer From B"; }));

        if (aClosesFirst)
            a.reset();
        b.reset();
        a.reset();

        const OnDisk disk;
        EXPECT_EQ (disk.data.getSize(), 98331u);
        EXPECT_EQ (disk.programName (1, 3), "Newer From B");
        EXPECT_EQ (disk.settings[6], "1300");
    }
}

TEST (SharedSettingsFolder, MergeTakesFromThisInstanceOnlyWhatItChanged)
{
    using Items = juce::StringArray;
    const struct { const char* name; Items onDisk, lastSeen, mine, expected; } itemCases[] =
    {
        { "unchanged items keep the file's",    { "a", "X", "c" }, { "a", "b", "c" }, { "a", "b", "c" },      { "a", "X", "c" } },
        { "a changed item is mine",             { "a", "X", "c" }, { "a", "b", "c" }, { "a", "B", "C" },      { "a", "B", "C" } },
        { "no usable file: all mine",           {},                { "a", "b" },      { "a", "b" },           { "a", "b" } },
        { "items I never saw count as mine",    { "a", "X", "Y" }, { "a" },           { "a", "b", "c" },      { "a", "b", "c" } },
        { "items the file lacks are mine",      { "X" },           { "a", "b" },      { "a", "b" },           { "X", "b" } },
        { "the result has my list's size",      { "X", "Y", "Z" }, { "a", "b", "c" }, { "a", "b" },           { "X", "Y" } },
    };

    for (const auto& c : itemCases)
        EXPECT_EQ (mergeChangedItems (c.onDisk, c.lastSeen, c.mine), c.expected) << c.name;

    // Records of 2 bytes after a 1-byte head, then a 1-byte trail.
    auto image = [] (const char* bytes) { return juce::MemoryBlock (bytes, std::strlen (bytes)); };
    const struct { const char* name; const char* onDisk; const char* lastSeen; const char* mine; const char* expected; } recordCases[] =
    {
        { "unchanged records keep the file's",   "hXXyyt", "haabbt", "haabbt", "hXXyyt" },
        { "a record changed in one byte is mine", "hXXyyt", "haabbt", "haBbbt", "haByyt" },
        { "head and trail are mine",              "HaabbT", "haabbt", "haabbt", "haabbt" },
        { "a file of another size: all mine",     "hXXyy",  "haabbt", "haabbt", "haabbt" },
        { "nothing seen yet: all mine",           "hXXyyt", "",       "haabbt", "haabbt" },
    };

    for (const auto& c : recordCases)
        EXPECT_EQ (mergeChangedRecords (image (c.onDisk), image (c.lastSeen), image (c.mine), 1, 2), image (c.expected)) << c.name;
}
