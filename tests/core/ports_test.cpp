/*
 * Tests the MIDI port handling of MidiCntrState and its MIDI_PORTS_Control against in-memory
 * devices. It covers the port settings file and its recovery from damaged contents, opening saved
 * devices at start, and matching saved names to renumbered devices. It also covers reporting why a
 * port is not open, choosing and closing ports, refreshing the device list while keeping open
 * entries, restarting the NRPN memory per output, and replacing the output while another thread
 * sends. Each test builds a Rig, which writes an optional port file and declares devices before
 * constructing the engine, because the engine reads the file and opens devices as it starts. A
 * shared MemoryPortLog records which device identifiers are open, which were opened, and how many
 * messages went out.
 */
#include <gtest/gtest.h>

#include "core/MidiCntrState.h"
#include "core/SettingsFiles.h"
#include "support/MemoryMidiPorts.h"
#include "support/TempSettingsFolder.h"

#include <optional>
#include <thread>

namespace
{
    // An engine on a temporary settings folder with in-memory devices that the
    // test declares before the engine starts.
    struct Rig
    {
        // The declare callback fills the provider while the test still holds it; only then does
        // ownership pass to the engine, whose start-up sees those devices.
        explicit Rig (std::function<void (MemoryDeviceProvider&)> declare = {},
                      std::optional<juce::MemoryBlock> portFile = std::nullopt)
        {
            auto p = std::make_unique<MemoryDeviceProvider>();
            // This raw pointer stays usable only while state owns the provider, so tests must not
            // read it after state is reset.
            provider = p.get();
            // The log is shared, so it can still be read after state is destroyed, which is how
            // closing on shutdown is checked.
            log = p->log;
            if (declare != nullptr)
                declare (*p);
            if (portFile.has_value())
            {
                // The settings file is written before the engine exists, so the engine's start-up
                // read is what each test observes.
                getPortSettingsFilePath().create();
                getPortSettingsFilePath().replaceWithData (portFile->getData(), portFile->getSize());
                getPortSettingsFilePath().create();
            }
            // state is declared last, so it is destroyed first, while the temporary settings
            // folder and the log still exist.
            state = std::make_unique<MidiCntrState> (std::move (p));
        }

        MIDI_PORTS_Control& ports() { return *state->ports; }

        TempSettingsFolder temp;
        MemoryDeviceProvider* provider = nullptr;
        std::shared_ptr<MemoryPortLog> log;
        std::unique_ptr<MidiCntrState> state;
    };

    // The explicit size keeps embedded separator bytes and anything after them in the block.
    juce::MemoryBlock bytes (const char* text, size_t size)
    {
        return juce::MemoryBlock (text, size);
    }

    // N - 1 drops the literal's terminating zero, so bytes ("AB") is two bytes and a literal
    // ending in a separator keeps that separator last.
    template <size_t N>
    juce::MemoryBlock bytes (const char (&text)[N])
    {
        return bytes (text, N - 1);
    }

    // Names are built with fromUTF8 so multi-byte names compare as decoded text, matching what the
    // engine reads back.
    juce::StringArray names (std::initializer_list<const char*> list)
    {
        juce::StringArray a;
        for (auto* s : list)
            a.add (juce::String::fromUTF8 (s));
        return a;
    }

    // Reduces sent messages to their controller numbers, so NRPN sequences compare as short lists
    // such as {99, 98, 6, 38}.
    std::vector<int> controllersOf (std::vector<juce::MidiMessage> messages)
    {
        std::vector<int> numbers;
        for (auto& m : messages)
            numbers.push_back (m.getControllerNumber());
        return numbers;
    }
}

//==============================================================================
TEST (PortFile, RoundTripKeepsNamesAndTheChoice)
{
    Rig rig;
    // A fresh engine writes the default file: three NONE names, each ended by its own separator
    // byte, then choice 0.
    EXPECT_EQ (readWholeFile (getPortSettingsFilePath()), bytes ("NONE\x0fNONE\x10NONE\x11" "0\x12"));

    const auto written = names ({ "Mopho In", "M\xc3\xb6pho \xe2\x9c\x93 Out", "Third" });
    rig.state->portNames = written;
    // The fourth entry holds the choice as text, but saving writes sysexSizeChoice: the file gets
    // "1" although this entry says "0".
    rig.state->portNames.add ("0");
    rig.ports().sysexSizeChoice = 1;
    // Passing 1 saves the current names and choice to the file.
    ASSERT_TRUE (rig.state->loadOrSavePortSettings (1));

    // Plain ASCII names stay one byte per character; others are UTF-8.
    EXPECT_EQ (readWholeFile (getPortSettingsFilePath()),
               bytes ("Mopho In\x0fM\xc3\xb6pho \xe2\x9c\x93 Out\x10Third\x11" "1\x12"));

    // Both are cleared so that only readPortSettings can restore them.
    rig.state->portNames.clear();
    rig.ports().sysexSizeChoice = 0;
    rig.state->readPortSettings();
    // The fourth name read back is "1", taken from the saved choice.
    EXPECT_EQ (rig.state->portNames, names ({ "Mopho In", "M\xc3\xb6pho \xe2\x9c\x93 Out", "Third", "1" }));
    EXPECT_EQ (rig.ports().sysexSizeChoice, 1);
}

// Each case starts an engine on one damaged file. For example, without the input separator, input
// and output fall back to NONE while the third name and choice 1 survive. A choice of 7 keeps "7"
// as the name but leaves sysexSizeChoice at 0, and bytes that are not UTF-8 become one character
// each.
TEST (PortFile, DamagedFilesGiveDefaultsForWhatIsMissing)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock file;
        juce::StringArray expected;
        int choice;
    } cases[] =
    {
        { "empty",                 bytes (""),                                   names ({ "NONE", "NONE", "NONE", "0" }), 0 },
        { "two bytes",             bytes ("AB"),                                 names ({ "NONE", "NONE", "NONE", "0" }), 0 },
        { "the defaults",          bytes ("NONE\x0fNONE\x10NONE\x11" "0\x12"),   names ({ "NONE", "NONE", "NONE", "0" }), 0 },
        { "choice 1",              bytes ("NONE\x0fNONE\x10NONE\x11" "1\x12"),   names ({ "NONE", "NONE", "NONE", "1" }), 1 },
        { "input name only",       bytes ("Mopho In\x0f"),                       names ({ "Mopho In", "NONE", "NONE", "0" }), 0 },
        { "cut off in a name",     bytes ("In\x0fOu"),                           names ({ "In", "NONE", "NONE", "0" }), 0 },
        { "no choice end",         bytes ("In\x0fOut\x10Th\x11" "1"),            names ({ "In", "Out", "Th", "0" }), 0 },
        { "no input separator",    bytes ("In Out\x10Th\x11" "1\x12"),           names ({ "NONE", "NONE", "Th", "1" }), 1 },
        { "reversed separators",   bytes ("\x12" "1\x11Th\x10Out\x0fIn"),        names ({ "NONE", "NONE", "NONE", "0" }), 0 },
        { "swapped middle",        bytes ("In\x0fTh\x11Out\x10" "1\x12"),        names ({ "In", "NONE", "NONE", "0" }), 0 },
        { "separator repeated",    bytes ("In\x0fOut\x10Th\x11" "0\x12" "\x12"), names ({ "In", "Out", "Th", "0" }), 0 },
        { "choice not a number",   bytes ("In\x0fOut\x10Th\x11x\x12"),           names ({ "In", "Out", "Th", "0" }), 0 },
        { "choice out of range",   bytes ("In\x0fOut\x10Th\x11" "7\x12"),        names ({ "In", "Out", "Th", "7" }), 0 },
        { "not UTF-8",             bytes ("\xff\xfe\x0fOut\x10Th\x11" "0\x12"),  names ({ "\xc3\xbf\xc3\xbe", "Out", "Th", "0" }), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The Rig writes c.file before the engine starts, so these checks see what start-up made
        // of it.
        Rig rig ({}, c.file);

        EXPECT_EQ (rig.state->portNames, c.expected);
        EXPECT_EQ (rig.ports().sysexSizeChoice, c.choice);

        // Files too short to hold a name are replaced by the names in use.
        if (c.file.getSize() <= 2)
        {
            EXPECT_EQ (readWholeFile (getPortSettingsFilePath()), bytes ("NONE\x0fNONE\x10NONE\x11" "0\x12"));
        }
    }
}

//==============================================================================
TEST (Ports, StartUpOpensTheSavedDevices)
{
    // The fixture file's saved names and choice 1 are what the expectations below read back.
    auto fixture = readWholeFile (juce::File (TARSIVO_FIXTURES_DIR).getChildFile ("ports.dat"));
    // "Other In" is listed first so that the saved input matches position 1, not 0.
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("Other In", "in-0");
        p.addInput ("Mopho In", "in-1");
        p.addOutput ("Mopho Out", "out-0");
    }, fixture);

    EXPECT_EQ (rig.state->portNames, names ({ "Mopho In", "Mopho Out", "NONE", "1" }));
    EXPECT_EQ (rig.ports().sysexSizeChoice, 1);
    EXPECT_TRUE (rig.ports().isInputOpen());
    EXPECT_TRUE (rig.ports().isOutputOpen());
    // selectedInput and selectedOutput are positions in the device lists counted from 0.
    EXPECT_EQ (rig.ports().selectedInput, 1);
    EXPECT_EQ (rig.ports().selectedOutput, 0);
    // The log records identifiers, not names.
    EXPECT_EQ (rig.log->openInputs, names ({ "in-1" }));
    EXPECT_EQ (rig.log->openOutputs, names ({ "out-0" }));

    // The input reports to the engine and runs.
    ASSERT_NE (rig.provider->lastInput, nullptr);
    // The engine itself is the input's callback, so incoming MIDI goes straight to it.
    EXPECT_EQ (rig.provider->lastInput->callback, rig.state.get());
    EXPECT_TRUE (rig.provider->lastInput->running);

    // Destroying the engine closes both devices; the log outlives it through the Rig's own
    // pointer.
    rig.state.reset();
    EXPECT_TRUE (rig.log->openInputs.isEmpty());
    EXPECT_TRUE (rig.log->openOutputs.isEmpty());
}

TEST (Ports, ASavedDeviceThatIsMissingStaysClosedAndKeepsItsName)
{
    const auto file = bytes ("Mopho In\x0fMopho Out\x10NONE\x11" "0\x12");
    {
        // Only an unrelated output exists, so neither saved device can be found.
        Rig rig ([] (MemoryDeviceProvider& p) { p.addOutput ("Something Else", "x"); }, file);
        EXPECT_FALSE (rig.ports().isInputOpen());
        EXPECT_FALSE (rig.ports().isOutputOpen());
        EXPECT_EQ (rig.state->portNames[1], "Mopho Out");

        // With no open output, this NRPN produces no messages at all.
        rig.state->sendNrpn (20, 200);
        EXPECT_EQ (rig.log->sentSoFar(), 0);
        // Saving writes the saved names back unchanged, so a device that is away now is still
        // looked for next time.
        ASSERT_TRUE (rig.state->loadOrSavePortSettings (1));
        EXPECT_EQ (readWholeFile (getPortSettingsFilePath()), file);
    }
    {
        // A device that fails to open leaves its flag false and no selection.
        Rig rig ([] (MemoryDeviceProvider& p)
        {
            // Listing the identifier in failing makes the provider refuse to open it.
            p.addOutput ("Mopho Out", "broken");
            p.failing.add ("broken");
        }, file);
        EXPECT_FALSE (rig.ports().isOutputOpen());
        // The failed open leaves no selection, -1, while the saved name is kept.
        EXPECT_EQ (rig.ports().selectedOutput, -1);
        EXPECT_EQ (rig.state->portNames[1], "Mopho Out");
    }
}

// A port that is not open says why, naming the device: on Windows a device
// that is listed but will not open is most often held by another program.
TEST (Ports, APortThatIsNotOpenSaysWhy)
{
    using Trouble = MidiCntrState::PortTrouble;

    // "Away In" matches no listed input, so that port is missing; the saved output exists but its
    // identifier fails to open, so it is busy.
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("Mopho In", "in");
        p.addOutput ("Mopho Out", "held");
        p.addOutput ("Other Out", "other");
        p.failing.add ("held");
    }, bytes ("Away In\x0fMopho Out\x10NONE\x11" "0\x12"));
    auto& state = *rig.state;

    EXPECT_EQ (state.getPortStatus (true).trouble, Trouble::missing);
    EXPECT_EQ (state.getPortStatus (true).name, "Away In");
    EXPECT_EQ (state.getPortStatus (false).trouble, Trouble::busy);
    EXPECT_EQ (state.getPortStatus (false).name, "Mopho Out");
    // describePortTrouble gives one sentence per troubled port, and summarisePortTrouble puts both
    // into one line.
    EXPECT_EQ (state.describePortTrouble(),
               names ({ "MIDI In port \"Away In\" chosen earlier is not connected.",
                        "MIDI Out port \"Mopho Out\" could not be opened: another program (often the host) may be using it." }));
    EXPECT_EQ (state.summarisePortTrouble(),
               "In \"Away In\" not found; Out \"Mopho Out\" in use by another program (often the host)");

    // Each choice replaces what its port said.
    const struct { bool input; int choice; Trouble trouble; const char* name; } choices[] =
    {
        { false, 2, Trouble::none, "" },
        { false, 1, Trouble::busy, "Mopho Out" },
        { false, 0, Trouble::none, "" },
        { true,  1, Trouble::none, "" },
    };

    // Choices count from 1, with 0 meaning none. Output 2 opens "Other Out" with no trouble,
    // output 1 tries the held device again and is busy, output 0 closes it, and input 1 opens the
    // one input.
    for (const auto& c : choices)
    {
        SCOPED_TRACE (testing::Message() << (c.input ? "input " : "output ") << c.choice);
        // The conditional runs only for its side effect on the chosen port.
        c.input ? state.selectInputPort (c.choice) : state.selectOutputPort (c.choice);
        EXPECT_EQ (state.getPortStatus (c.input).trouble, c.trouble);
        EXPECT_EQ (state.getPortStatus (c.input).name, c.name);
    }

    // After the loop no port is in trouble, so both texts are empty.
    EXPECT_TRUE (state.describePortTrouble().isEmpty());
    EXPECT_TRUE (state.summarisePortTrouble().isEmpty());
}

// The find functions return a position counted from 1, with 0 when nothing matches.
TEST (Ports, FindingDevicesByName)
{
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("Mopho", "first");
        p.addInput ("Mopho", "second");
        p.addInput ("ab", "short");
        p.addOutput ("Out A", "a");
        p.addOutput ("NONE", "none");
    });

    const struct { bool input; const char* name; int expected; } cases[] =
    {
        { true,  "Mopho",  1 },   // the first of two same-named devices
        { true,  "mopho",  0 },   // case counts
        { true,  "ab",     0 },   // two characters never match
        { true,  "",       0 },
        { true,  "NONE",   0 },
        { false, "NONE",   2 },   // unless a device has exactly that name
        { false, "Out A",  1 },
        { false, "Out A ", 0 },
    };

    for (const auto& c : cases)
    {
        // Output and input lookups are checked against their own lists, so the output named NONE
        // is found only there.
        const int got = c.input ? rig.state->findInputIndex (c.name) : rig.state->findOutputIndex (c.name);
        EXPECT_EQ (got, c.expected) << (c.input ? "input " : "output ") << c.name;
    }
}

// Windows numbers repeated and re-plugged devices ("2- Name"), and JUCE a name
// listed twice ("Name-2"): a saved port is found again under such a name, but
// an exact name always comes first, then a Windows number, then JUCE's. Any
// other number is part of the name: a model or a port of a multi-port device.
TEST (Ports, RenumberedDevicesAreFoundAgainButNeverAnotherModel)
{
    // A Rig with no devices; each case below replaces the output list with its own devices.
    Rig rig;

    const struct { const char* saved; std::initializer_list<const char*> devices; int expected; } cases[] =
    {
        { "Mopho Keyboard",      { "Other", "2- Mopho Keyboard" },                         2 },
        { "Mopho Keyboard",      { "Mopho Keyboard-2" },                                   1 },
        { "2- Mopho Keyboard",   { "Mopho Keyboard" },                                     1 },
        { "3- Mopho Keyboard",   { "USB Keys", "2- Mopho Keyboard" },                      2 },
        { "Mopho Keyboard-3",    { "2- Mopho Keyboard" },                                  1 },
        { "Mopho Keyboard",      { "Mopho Keyboard-2", "Mopho Keyboard" },                 2 },   // exact first
        { "Mopho Keyboard-2",    { "Mopho Keyboard", "Mopho Keyboard-2" },                 2 },
        { "Mopho Keyboard",      { "Mopho Keyboard-2", "2- Mopho Keyboard" },              2 },   // Windows before JUCE
        { "Mopho Keyboard",      { "mopho keyboard-2" },                                   0 },   // case counts
        { "Mopho Keyboard",      { "Mopho Keyboard 2", "2-Mopho Keyboard" },               0 },   // not a numbering
        { "Mopho Keyboard",      { "Mopho Keyboard II", "Mopho" },                         0 },
        { "Mopho Keyboard",      { "Mopho Keyboard-1", "Mopho Keyboard-02" },              0 },   // JUCE starts at 2
        { "Mopho Keyboard-3",    { "2- Mopho Keyboard-2" },                                0 },   // different numbers
        { "Edirol UA-25",        { "Edirol UA-101" },                                      0 },
        { "Edirol UA-25",        { "Edirol UA-101", "Edirol UA-25-2" },                    2 },
        { "Edirol UA-25-2",      { "Edirol UA-101", "Edirol UA-25" },                      2 },
        { "YAMAHA USB OUT 0-2",  { "2- YAMAHA USB OUT 0-1", "2- YAMAHA USB OUT 0-2" },     2 },
        { "YAMAHA USB OUT 0-2",  { "2- YAMAHA USB OUT 0-1", "YAMAHA USB OUT 0-1" },        0 },
        { "M-Audio Oxygen 61",   { "M-Audio Oxygen 25", "3- M-Audio Oxygen 61" },          2 },
        { "MIDISPORT 2x2 In A",  { "MIDISPORT 2x2 In B", "MIDISPORT 2x2 In A-2" },         2 },
        { "2- ab",               { "ab" },                                                 0 },   // too short to match
        { "ab-2",                { "ab" },                                                 0 },
        { "NONE",                { "2- NONE", "NONE-2" },                                  0 },   // no port chosen
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.saved);
        // Clearing the list first keeps one case's devices from matching in the next.
        rig.provider->outputs.clear();
        for (auto* d : c.devices)
            rig.provider->addOutput (d, juce::String ("id-") + d);

        // Matching works both ways: a saved name with a Windows prefix or JUCE suffix finds the
        // plain device, and "3-" finds "2-", since both prefixes are set aside.
        EXPECT_EQ (rig.state->findOutputIndex (c.saved), c.expected);
    }

    // At start the renumbered device opens, and the saved name stays as it
    // was, so either numbering finds it next time.
    Rig renumbered ([] (MemoryDeviceProvider& p)
    {
        // The input carries a Windows prefix and the output a JUCE suffix, so each side exercises
        // one numbering.
        p.addInput ("2- Mopho Keyboard", "in");
        p.addOutput ("Mopho Keyboard-2", "out");
    }, bytes ("Mopho Keyboard\x0fMopho Keyboard\x10NONE\x11" "0\x12"));
    EXPECT_TRUE (renumbered.ports().isInputOpen());
    EXPECT_TRUE (renumbered.ports().isOutputOpen());
    // The saved name stays unnumbered, so either numbering can match it on a later start.
    EXPECT_EQ (renumbered.state->portNames[0], "Mopho Keyboard");
    EXPECT_TRUE (renumbered.state->describePortTrouble().isEmpty());

    // Another model of the same maker opens nothing, and the user is told
    // which saved port is missing.
    Rig otherModel ([] (MemoryDeviceProvider& p)
    {
        // A different model number of the same maker's device opens nothing on either side.
        p.addInput ("Edirol UA-101", "in");
        p.addOutput ("Edirol UA-101", "out");
    }, bytes ("Edirol UA-25\x0f" "Edirol UA-25\x10NONE\x11" "0\x12"));
    EXPECT_FALSE (otherModel.ports().isInputOpen());
    EXPECT_FALSE (otherModel.ports().isOutputOpen());
    // Both ports report as missing, naming the saved device, not the one found.
    EXPECT_EQ (otherModel.state->describePortTrouble(),
               names ({ "MIDI In port \"Edirol UA-25\" chosen earlier is not connected.",
                        "MIDI Out port \"Edirol UA-25\" chosen earlier is not connected." }));
}

TEST (Ports, TheFirstOfTwoSameNamedDevicesOpens)
{
    // Each list holds two devices with one name, and only the first identifier of each is opened.
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("Mopho", "first");
        p.addInput ("Mopho", "second");
        p.addOutput ("Mopho", "out-first");
        p.addOutput ("Mopho", "out-second");
    }, bytes ("Mopho\x0fMopho\x10NONE\x11" "0\x12"));

    EXPECT_EQ (rig.log->openInputs, names ({ "first" }));
    EXPECT_EQ (rig.log->openOutputs, names ({ "out-first" }));
}

TEST (Ports, ChoosingNoneClosesThePortAndSilencesSends)
{
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("Mopho In", "in");
        p.addOutput ("Mopho Out", "out");
    });

    // Choice 1 is the first device of each list; 0 would mean none.
    rig.state->selectInputPort (1);
    rig.state->selectOutputPort (1);
    ASSERT_TRUE (rig.ports().isOutputOpen());
    ASSERT_TRUE (rig.ports().isInputOpen());
    EXPECT_EQ (rig.state->portNames[0], "Mopho In");
    EXPECT_EQ (rig.state->portNames[1], "Mopho Out");

    // One NRPN goes out as four messages, so the count reaches 4.
    rig.state->sendNrpn (20, 200);
    EXPECT_EQ (rig.log->sentSoFar(), 4);

    // Choosing 0 closes the device and stores NONE as the saved name.
    rig.state->selectOutputPort (0);
    rig.state->selectInputPort (0);
    EXPECT_FALSE (rig.ports().isOutputOpen());
    EXPECT_FALSE (rig.ports().isInputOpen());
    EXPECT_EQ (rig.state->portNames[0], "NONE");
    EXPECT_EQ (rig.state->portNames[1], "NONE");
    EXPECT_TRUE (rig.log->openOutputs.isEmpty());
    EXPECT_TRUE (rig.log->openInputs.isEmpty());

    // None of these senders reach a device once the output is closed, so the count stays at 4.
    rig.state->sendNrpn (20, 300);
    rig.state->sendParameterNrpn (21, 5, 0);
    rig.state->sendNoteOn (1, 60, 100);
    rig.state->selectProgram (0, 3, true, false);
    rig.ports().sendController (1, 7, 100);
    EXPECT_EQ (rig.log->sentSoFar(), 4);

    // A choice beyond the list keeps the name and opens nothing.
    rig.state->selectOutputPort (5);
    // NONE here is the name left by the earlier choice of 0.
    EXPECT_EQ (rig.state->portNames[1], "NONE");
    EXPECT_FALSE (rig.ports().isOutputOpen());
}

TEST (Ports, RefreshingTheListKeepsOpenDevices)
{
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addOutput ("Out A", "a");
        p.addOutput ("Out B", "b");
    });

    // Choice 2 opens "Out B", the second output.
    rig.state->selectOutputPort (2);
    auto& ports = rig.ports();
    ASSERT_EQ (ports.outputDevices.size(), 2);
    // Raw entry pointers show whether updateDeviceList kept an entry or rebuilt it.
    auto* entryA = ports.outputDevices[0].get();
    auto* entryB = ports.outputDevices[1].get();
    ASSERT_NE (entryB->outDevice, nullptr);

    // Unchanged: nothing is rebuilt.
    EXPECT_FALSE (ports.hasDeviceListChanged (rig.provider->outputs, false));
    // The false argument selects the output list.
    ports.updateDeviceList (false);
    EXPECT_EQ (ports.outputDevices[0].get(), entryA);
    EXPECT_EQ (ports.outputDevices[1].get(), entryB);

    // A new device in front: the old entries move along, B stays open.
    rig.provider->outputs.insert (0, { "Out New", "n" });
    EXPECT_TRUE (ports.hasDeviceListChanged (rig.provider->outputs, false));
    ports.updateDeviceList (false);
    ASSERT_EQ (ports.outputDevices.size(), 3);
    EXPECT_EQ (ports.outputDevices[1].get(), entryA);
    EXPECT_EQ (ports.outputDevices[2].get(), entryB);
    EXPECT_EQ (ports.selectedOutput, 2);
    EXPECT_TRUE (ports.isOutputOpen());

    // Same name, new identifier: a new entry.
    rig.provider->outputs.getReference (1).identifier = "a2";
    EXPECT_TRUE (ports.hasDeviceListChanged (rig.provider->outputs, false));
    ports.updateDeviceList (false);
    EXPECT_NE (ports.outputDevices[1].get(), entryA);

    // B disappears: it stays open until the next choice.
    rig.provider->outputs.remove (2);
    ports.updateDeviceList (false);
    EXPECT_EQ (ports.outputDevices.size(), 2);
    EXPECT_TRUE (ports.isOutputOpen());
    EXPECT_EQ (rig.log->openOutputs, names ({ "b" }));
    rig.state->sendNrpn (1, 1);
    EXPECT_EQ (rig.log->sentSoFar(), 4);

    // Choice 1 now opens "Out New" and closes B; outputOpens keeps the order of every open, b then
    // n.
    rig.state->selectOutputPort (1);
    EXPECT_EQ (rig.log->openOutputs, names ({ "n" }));
    EXPECT_EQ (rig.log->outputOpens, names ({ "b", "n" }));

    // The names for the MIDI page are those available now.
    rig.provider->outputs.add ({ "Out Late", "late" });
    // refreshOutputNames reads the provider's list as it is now, even without updateDeviceList, so
    // "Out Late" appears.
    ports.refreshOutputNames();
    EXPECT_EQ (ports.outputNames, names ({ "Out New", "Out A", "Out Late" }));
}

TEST (Ports, ClosingADeviceByItsPosition)
{
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("In A", "a");
        p.addInput ("In B", "b");
    });

    // Choice 2 opens "In B"; closeDevice below takes a position counted from 0.
    rig.state->selectInputPort (2);
    ASSERT_TRUE (rig.ports().isInputOpen());

    // Closing position 0, which is not open, leaves B open.
    rig.ports().closeDevice (true, 0);
    EXPECT_TRUE (rig.ports().isInputOpen());

    rig.ports().closeDevice (true, 1);
    EXPECT_FALSE (rig.ports().isInputOpen());
    // Closing the device does not clear the selection, which stays at position 1.
    EXPECT_EQ (rig.ports().selectedInput, 1);
    EXPECT_TRUE (rig.log->openInputs.isEmpty());
}

// The first send of a parameter goes out as controllers 99, 98, 6 and 38; repeating the same
// parameter with a new value sends only 38.
TEST (Ports, TheNrpnMemoryStartsAfreshWithEveryOutput)
{
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addOutput ("Out A", "a");
        p.addOutput ("Out B", "b");
    });

    rig.state->selectOutputPort (1);
    rig.state->sendParameterNrpn (20, 200, 0);
    // takeMessages empties the recording, so each check sees only the messages of one send.
    EXPECT_EQ (controllersOf (rig.provider->lastOutput->takeMessages()), (std::vector<int> { 99, 98, 6, 38 }));
    rig.state->sendParameterNrpn (20, 201, 0);
    EXPECT_EQ (controllersOf (rig.provider->lastOutput->takeMessages()), (std::vector<int> { 38 }));

    // Another synth (or the same one reconnected) has not seen that NRPN.
    for (int choice : { 2, 2, 1 })
    {
        // Every output choice restarts the memory, even choosing 2 twice in a row, so the full
        // four-message sequence goes out each time.
        rig.state->selectOutputPort (choice);
        rig.state->sendParameterNrpn (20, 201, 0);
        EXPECT_EQ (controllersOf (rig.provider->lastOutput->takeMessages()), (std::vector<int> { 99, 98, 6, 38 })) << choice;
    }

    // The raw pointer is kept before ownership moves into setOutput; setting an output also
    // restarts the memory.
    auto replacement = std::make_unique<RecordingOutput>();
    auto* out = replacement.get();
    rig.ports().setOutput (std::move (replacement));
    rig.state->sendParameterNrpn (20, 201, 0);
    EXPECT_EQ (controllersOf (out->takeMessages()), (std::vector<int> { 99, 98, 6, 38 }));
}

TEST (Ports, ReplacingTheOutputWhileAnotherThreadSends)
{
    Rig rig ([] (MemoryDeviceProvider& p)
    {
        p.addOutput ("Out A", "a");
        p.addOutput ("Out B", "b");
    });

    std::atomic<bool> stop { false };
    // This thread sends a note and an NRPN in a loop, each round holding the engine's lock, while
    // the main thread switches outputs.
    std::thread audio ([&]
    {
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        while (! stop)
        {
            // Holding state->lock across both sends is what the engine's own senders are expected
            // to do.
            const juce::ScopedLock sl (rig.state->lock);
            rig.ports().sendNow (buffer);
            rig.state->sendParameterNrpn (20, 100, 0);
        }
    });

    // The choices cycle 0, 1, 2; the last is 299 % 3 = 2, so "Out B" should end up open.
    for (int i = 0; i < 300; ++i)
        rig.state->selectOutputPort (i % 3);

    // The sender is stopped and joined before the log is read, so no send races the check.
    stop = true;
    audio.join();
    EXPECT_EQ (rig.log->openOutputs, names ({ "b" }));
}
