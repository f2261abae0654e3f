/*
 * Tests the editor root's popup menus and what applying each choice does to a MainComp built on a
 * TestProcessor, judged by the edit buffer, the three bank mirrors, the posted event types, the
 * host queue and the MIDI sent. settle() empties all three of those records before each step, so
 * an assertion sees only what that step produced. Program, slot and bank files go to unique temp
 * paths that TearDown deletes. The last group drives the MIDI page's change codes through MainComp
 * and checks the engine option, the settings in memory and on disk, and the probe sent.
 */
#include <gtest/gtest.h>

#include "controls/AppBar.h"
#include "controls/VekLabel.h"
#include "core/DSI_Program.h"
#include "core/SettingsFiles.h"
#include "editor/MIDI_Setup.h"
#include "editor/MainComp.h"
#include "support/EventTypes.h"
#include "support/MessagePump.h"
#include "support/TestProcessor.h"

#include <filesystem>

namespace
{
    // A recognisable 256-byte program: 7-bit bytes from the seed, and a name.
    juce::Array<juce::uint8> makeProgram (int seed, const juce::String& name)
    {
        // Value-initialised, so every byte starts at zero before the pattern fills it.
        ProgramRecord record {};
        // Each byte is (seed * 31 + i * 7) masked to 7 bits, so it stays a valid sysex data byte,
        // and different seeds give different records; for example, seed 5 and i 0 give 155 & 0x7f
        // = 27.
        for (int i = 0; i < programRecordSize; ++i)
            record[(size_t) i] = (juce::uint8) ((seed * 31 + i * 7) & 0x7f);
        // The name goes in after the pattern, so it overwrites whatever bytes hold the name.
        writeProgramName (record.data(), name);
        return juce::Array<juce::uint8> (record.data(), programRecordSize);
    }

    // Every item of a menu as one line: "id text" (with " *" when ticked),
    // "-" for a separator, "> text" for a submenu followed by its items.
    juce::StringArray lines (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        // The second argument makes the iterator descend into submenus, so a "> text" header line
        // is followed by that submenu's items in the same flat list.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                out.add ("-");
            else if (item.subMenu != nullptr)
                out.add ("> " + item.text);
            else
                out.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
        }
        return out;
    }

    juce::File tempFile (const juce::String& name)
    {
        // getNonexistentChildFile picks a fresh name each call, so runs never reuse an earlier
        // file.
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("tarsivo-menus-" + name, ".syx");
    }

    juce::Array<juce::uint8> fileBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        // For a missing file the block stays empty, so the result is an empty array.
        file.loadFileAsData (block);
        return juce::Array<juce::uint8> (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
    }

    juce::Array<juce::uint8> mirrorImage (const Bank_Program& bank)
    {
        // Compares the whole raw bank, so a change to any slot shows.
        return juce::Array<juce::uint8> (bank.getRawBank(), bankBytes);
    }
}

//==============================================================================
class MenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Startup messages are dispatched and then discarded by settle(), so no test sees the
        // editor's own startup traffic.
        main = std::make_unique<MainComp> (p.processor.get());
        dispatchQueuedMessages();
        settle();
    }

    void TearDown() override
    {
        // The editor goes first so nothing still refers to the files or the processor while they
        // are torn down.
        main.reset();
        for (auto& f : files)
            f.deleteFile();
    }

    // Forgets what has been posted, sent and queued for the host so far.
    void settle()
    {
        state().drainEvents();
        state().drainHostQueue();
        // Clears the MIDI recorded on the processor's output.
        p.output->take();
    }

    // Draining clears the events, so a second call sees only what was posted after the first.
    std::vector<int> postedTypes() { return typesOf (state().drainEvents()); }

    juce::File newFile (const juce::String& name)
    {
        files.push_back (tempFile (name));
        return files.back();
    }

    void setEditBuffer (const juce::Array<juce::uint8>& program) { state().programBank->setEditBuffer (program); }
    juce::Array<juce::uint8> editBuffer() { return state().programBank->getEditBuffer(); }
    Bank_Program& mirror (int bank) { return *state().getSynthBank (bank); }

    MidiCntrState& state() { return p.state(); }

    TestProcessor p;
    std::unique_ptr<MainComp> main;
    std::vector<juce::File> files;
};

//==============================================================================
TEST_F (MenusTest, MenusCarryTheirItemsIdsAndTicks)
{
    setEditBuffer (makeProgram (1, "Edit Lead"));
    mirror (1).setProgram (4, makeProgram (2, "Slot Four"));
    state().programBank->setProgram (0, makeProgram (3, "Preset Zero"));
    // A current program of -1 with bank index 2 makes the presets menu name "Bank C" in its
    // initialise item.
    state().currentProgram = -1;
    state().currentBank = 2;

    // Names are stored fitted, so the expected texts are fitted the same way.
    const auto edit = fitProgramName ("Edit Lead");
    const auto slot = fitProgramName ("Slot Four");

    struct Case { const char* menu; juce::PopupMenu built; juce::StringArray expected; };
    const Case cases[] =
    {
        { "edit", main->buildEditMenu(), { "1 Copy Program: " + edit, "2 Paste " } },
        { "file", main->buildFileMenu(), { "1 Load Single Program", "2 Save " + edit, "-", "3 About" } },
        { "send", main->buildSendMenu(), { "1 Current Preset: " + edit,
                                           "2 FX Bank Preset: " + fitProgramName ("Preset Zero") } },
        { "program", main->buildProgramMenu (1, 4), { "1 Copy Program: " + slot, "2 Paste ", "-",
                                                      "3 Save " + slot, "4 Load Program " } },
        { "transfer", main->buildTransferMenu(), { "> Receive Program Bank ", "1 Bank A", "2 Bank B", "3 Bank C",
                                                   "200 Receive All Banks", "-",
                                                   "> Transmit Program Bank ", "100 Bank A", "101 Bank B", "102 Bank C",
                                                   "300 Transmit All Banks" } },
        { "presets", main->buildPresetBankMenu(), { "> Factory Presets ", "100 Bank A", "101 Bank B", "102 Bank C",
                                                    "-", "99 Initialize Program Bank C" } },
        { "bank file", main->buildBankFileMenu(), { "100 Load Program Bank To Bank A", "101 Load Program Bank To Bank B",
                                                    "102 Load Program Bank To Bank C", "-",
                                                    "200 Save Program Bank A", "201 Save Program Bank B",
                                                    "202 Save Program Bank C" } },
    };

    // The streamed menu name tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ (lines (c.built), c.expected) << c.menu;

    const auto channels = lines (main->buildChannelMenu());
    ASSERT_EQ (channels.size(), 16);
    EXPECT_EQ (channels[0], "1 Channel 1");
    EXPECT_EQ (channels[15], "16 Channel 16");

    // The program list: the three mirrors with the current one ticked, then
    // the current bank's 128 names.
    state().currentBank = 1;
    const auto list = lines (main->buildProgramListMenu());
    // Three mirror items, one separator and 128 names.
    ASSERT_EQ (list.size(), 3 + 1 + 128);
    // Mirror items have ids 100000 + bank and program names 1000 + slot; index 4 + 4 is slot 4,
    // which holds "Slot Four" in mirror 1.
    EXPECT_EQ (list[0], "100000 Program Bank A");
    EXPECT_EQ (list[1], "100001 Program Bank B *");
    EXPECT_EQ (list[2], "100002 Program Bank C");
    EXPECT_EQ (list[3], "-");
    EXPECT_EQ (list[4 + 4], "1004 " + slot);
    EXPECT_TRUE (list[4 + 127].startsWith ("1127 "));

    // Once filled, both paste items name the clipboard.
    main->applyProgramMenu (1, 4, 1);
    EXPECT_EQ (lines (main->buildEditMenu())[1], "2 Paste " + slot);
    EXPECT_EQ (lines (main->buildProgramMenu (0, 0))[1], "2 Paste " + slot);
}

TEST_F (MenusTest, ProgramListSelectsLoadsSendsAndTellsTheHost)
{
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < programsPerBank; ++s)
            mirror (b).setProgram (s, makeProgram (b * 128 + s, "P" + juce::String (b) + "-" + juce::String (s)));
    state().midiChannel = 3;

    struct Case { int bank, slot, id, wantBank, wantSlot; };
    const Case cases[] =
    {
        { 0,   5, 100001, 1,   5 },   // bank B keeps the slot: B:006
        { 2,   9, 1017,   2,  17 },   // a name keeps the bank
        { 1, 127, 100000, 0, 127 },
    };

    for (const auto& c : cases)
    {
        state().currentBank = c.bank;
        state().currentSlot = c.slot;
        // Starting each case clean lets the host queue and output be counted exactly.
        settle();

        main->applyProgramListMenu (c.id);

        EXPECT_EQ (state().currentBank.load(), c.wantBank);
        EXPECT_EQ (state().currentSlot.load(), c.wantSlot);
        EXPECT_EQ (editBuffer(), mirror (c.wantBank).getProgram (c.wantSlot)) << c.id;
        EXPECT_EQ (postedTypes(), std::vector<int> { editBufferChanged }) << c.id;

        const auto host = state().drainHostQueue();
        ASSERT_EQ (host.size(), 2) << c.id;
        // Host queue entries pack index * 65536 + value; bank 1 gives HostParameterIndex::bank *
        // 65536 + 1.
        EXPECT_EQ (host[0], HostParameterIndex::bank * 65536 + c.wantBank);
        EXPECT_EQ (host[1], HostParameterIndex::program * 65536 + c.wantSlot);

        const auto sent = p.output->takeMessages();
        ASSERT_EQ (sent.size(), 2u) << c.id;
        // Controller 32 (bank select LSB) must come before the program change, on the state's
        // channel 3.
        EXPECT_TRUE (sent[0].isControllerOfType (32));
        EXPECT_EQ (sent[0].getChannel(), 3);
        EXPECT_EQ (sent[0].getControllerValue(), c.wantBank);
        EXPECT_TRUE (sent[1].isProgramChange());
        EXPECT_EQ (sent[1].getChannel(), 3);
        EXPECT_EQ (sent[1].getProgramChangeNumber(), c.wantSlot);
    }

    // Nothing chosen: nothing happens.
    settle();
    // Id 0 is what a dismissed menu returns.
    main->applyProgramListMenu (0);
    EXPECT_TRUE (postedTypes().empty());
    EXPECT_TRUE (p.output->take().empty());
}

TEST_F (MenusTest, PasteWithAnEmptyClipboardChangesNothing)
{
    const auto program = makeProgram (4, "Untouched");
    setEditBuffer (program);
    mirror (0).setProgram (3, program);
    const auto bankBefore = mirrorImage (mirror (0));

    // Paste is item 2 in both the edit menu and the slot menu.
    main->applyEditMenu (2);
    main->applyProgramMenu (0, 3, 2);

    EXPECT_FALSE (main->clipboardFilled);
    EXPECT_EQ (editBuffer(), program);
    EXPECT_EQ (mirrorImage (mirror (0)), bankBefore);
    EXPECT_TRUE (postedTypes().empty());
}

TEST_F (MenusTest, EditMenuCopyThenPasteRestoresTheEditBuffer)
{
    const auto original = makeProgram (5, "Copied Lead");
    setEditBuffer (original);

    // Copying from the edit menu posts editBufferChanged, as the next check shows.
    main->applyEditMenu (1);
    EXPECT_TRUE (main->clipboardFilled);
    EXPECT_EQ (postedTypes(), std::vector<int> { editBufferChanged });

    setEditBuffer (makeProgram (6, "Something Else"));
    main->applyEditMenu (2);

    EXPECT_EQ (editBuffer(), original);
    EXPECT_EQ (postedTypes(), std::vector<int> { editBufferChanged });
    EXPECT_TRUE (p.output->take().empty()) << "pasting never writes the synth";
}

TEST_F (MenusTest, SlotMenuCopiesTheSlotsOwnProgramAndPastesIntoASlot)
{
    const auto slotProgram = makeProgram (7, "Slot Source");
    mirror (2).setProgram (9, slotProgram);
    // The edit buffer holds a different program, so the clipboard check proves the slot's own
    // bytes were copied.
    setEditBuffer (makeProgram (8, "Edit Buffer"));

    main->applyProgramMenu (2, 9, 1);
    ASSERT_TRUE (main->clipboardFilled);
    EXPECT_EQ (main->clipboard->data, slotProgram);
    EXPECT_EQ (main->clipboard->getName(), fitProgramName ("Slot Source"));
    settle();

    // Slot 4 is read first to show that the paste into slot 3 touches no neighbour.
    const auto neighbour = mirror (0).getProgram (4);
    main->applyProgramMenu (0, 3, 2);

    EXPECT_EQ (mirror (0).getProgram (3), slotProgram);
    EXPECT_EQ (mirror (0).getProgram (4), neighbour);
    // The bank change is posted before the edit buffer change.
    EXPECT_EQ (postedTypes(), (std::vector<int> { bankChanged, editBufferChanged }));
    EXPECT_TRUE (p.output->take().empty()) << "pasting never writes the synth";
}

TEST_F (MenusTest, ChannelMenuStoresTheChannelAndShowsIt)
{
    main->applyChannelMenu (16);

    EXPECT_EQ (state().midiChannel.load(), 16);
    // The channel is kept as text in settings item 42.
    EXPECT_EQ (state().settings[42], "16");
    EXPECT_EQ (main->appBar->channelLabel->text, "Chan: 16");

    // Ids outside 1..16 leave the channel and its label unchanged.
    for (int id : { 0, 17, -1 })
    {
        main->applyChannelMenu (id);
        EXPECT_EQ (state().midiChannel.load(), 16) << id;
        EXPECT_EQ (main->appBar->channelLabel->text, "Chan: 16") << id;
    }
}

TEST_F (MenusTest, PresetBankMenuChangesOnlyTheCurrentMirror)
{
    Bank_Program factoryA ("expected"), initialised ("expected");
    // Expected images come from separate banks put through the same factory load and initialise.
    factoryA.loadFactoryBank (0);
    initialised.initialiseBank();

    struct Case { int id; const Bank_Program& expected; };
    // Id 100 loads factory bank A into the current mirror; id 99 initialises it.
    const Case cases[] = { { 100, factoryA }, { 99, initialised } };

    for (const auto& c : cases)
    {
        for (int b = 0; b < 3; ++b)
            mirror (b).setProgram (0, makeProgram (b, "Before"));
        // Mirror 2 is current, so only it may change.
        state().currentBank = 2;
        const auto a = mirrorImage (mirror (0)), b = mirrorImage (mirror (1));
        const auto edit = editBuffer();
        settle();

        main->applyPresetBankMenu (c.id);

        EXPECT_EQ (mirrorImage (mirror (2)), mirrorImage (c.expected)) << c.id;
        EXPECT_EQ (mirrorImage (mirror (0)), a) << c.id;
        EXPECT_EQ (mirrorImage (mirror (1)), b) << c.id;
        EXPECT_EQ (editBuffer(), edit) << c.id;
        EXPECT_TRUE (postedTypes().empty()) << c.id;
    }
}

TEST_F (MenusTest, FileMenuAboutTogglesAndAnyChoiceClearsANegativePreset)
{
    state().currentProgram = -1;
    // Even a dismissed menu (0) turns a current program of -1 into 0.
    main->applyFileMenu (0);
    EXPECT_EQ (state().currentProgram.load(), 0);

    // Item 3 opens the about panel and a second choice closes it.
    main->applyFileMenu (3);
    EXPECT_TRUE (main->aboutShown);
    EXPECT_NE (main->aboutPanel, nullptr);

    main->applyFileMenu (3);
    EXPECT_FALSE (main->aboutShown);
    EXPECT_EQ (main->aboutPanel, nullptr);

    // While the write dialog is up, item 3 does not open the panel.
    main->showWriteDialog (true);
    main->applyFileMenu (3);
    EXPECT_FALSE (main->aboutShown) << "the write dialog keeps the about panel shut";
    main->showWriteDialog (false);
}

//==============================================================================
// Files.

TEST_F (MenusTest, EditBufferSavesAsAnEditBufferDumpAndLoadsBack)
{
    const auto original = makeProgram (11, "Saved Edit");
    setEditBuffer (original);
    const auto file = newFile ("edit");

    ASSERT_TRUE (main->saveEditBufferFile (file));

    std::array<juce::uint8, editBufferDumpSize> expected;
    // The saved file must be exactly the edit buffer dump built from the same program bytes.
    makeEditBufferDumpBytes (original.begin(), (size_t) original.size(), expected.data());
    EXPECT_EQ (fileBytes (file), juce::Array<juce::uint8> (expected.data(), editBufferDumpSize));

    setEditBuffer (makeProgram (12, "Changed"));
    settle();

    ASSERT_TRUE (main->loadProgramFileIntoEditBuffer (file));
    EXPECT_EQ (editBuffer(), original);
    EXPECT_EQ (postedTypes(), std::vector<int> { editBufferChanged });
}

TEST_F (MenusTest, SlotSavesAsAnEditBufferDumpAndLoadsIntoAnotherSlot)
{
    const auto original = makeProgram (13, "Saved Slot");
    mirror (1).setProgram (20, original);
    setEditBuffer (makeProgram (14, "Not This One"));
    const auto file = newFile ("slot");

    ASSERT_TRUE (main->saveSlotProgramFile (1, 20, file));
    // A saved slot uses the same dump format as the edit buffer, built from that slot.
    EXPECT_EQ (fileBytes (file), mirror (1).makeEditBufferDump (20));

    const auto edit = editBuffer();
    settle();

    ASSERT_TRUE (main->loadProgramFileIntoSlot (2, 7, file));
    EXPECT_EQ (mirror (2).getProgram (7), original);
    // Loading into a slot leaves the edit buffer alone, although editBufferChanged is still posted
    // after bankChanged.
    EXPECT_EQ (editBuffer(), edit);
    EXPECT_EQ (postedTypes(), (std::vector<int> { bankChanged, editBufferChanged }));
}

TEST_F (MenusTest, BankSavesAs128ProgramDumpsAndLoadsBack)
{
    for (int s = 0; s < programsPerBank; ++s)
        mirror (1).setProgram (s, makeProgram (s, "Bank B " + juce::String (s)));
    const auto file = newFile ("bank");

    ASSERT_TRUE (main->saveBankFile (1, file));

    const auto bytes = fileBytes (file);
    // A bank file is 128 program dumps back to back, each programDumpSize bytes long.
    ASSERT_EQ (bytes.size(), programsPerBank * programDumpSize);
    for (int s = 0; s < programsPerBank; ++s)
    {
        const auto* frame = bytes.begin() + s * programDumpSize;
        ASSERT_EQ (frame[0], 0xf0);
        ASSERT_EQ (frame[3], 0x02);
        // Byte 4 of each frame is the source bank's number and byte 5 its slot, so frame s must
        // say bank 1, slot s.
        ASSERT_EQ (frame[4], 1) << "the bank's own number";
        ASSERT_EQ (frame[5], s);
        ASSERT_EQ (frame[programDumpSize - 1], 0xf7);
    }

    // Mirror 0 is reset first, so matching mirror 1 afterwards proves the load filled it.
    mirror (0).initialiseBank();
    settle();

    ASSERT_TRUE (main->loadBankFileInto (0, file));
    EXPECT_EQ (mirrorImage (mirror (0)), mirrorImage (mirror (1)));
    // Loading a bank neither posts events nor sends anything to the synth.
    EXPECT_TRUE (postedTypes().empty());
    EXPECT_TRUE (p.output->take().empty());
}

TEST_F (MenusTest, BankFileOf128DumpsFillsTheChosenMirrorInFileOrder)
{
    // The fixture holds slots named "Slot 000" to "Slot 127" in file order.
    const juce::File fixture (TARSIVO_FIXTURES_DIR "/bank_128.syx");
    const auto a = mirrorImage (mirror (0)), c = mirrorImage (mirror (2));

    ASSERT_TRUE (main->loadBankFileInto (1, fixture));

    for (int s = 0; s < programsPerBank; ++s)
        EXPECT_EQ (mirror (1).getProgramName (s), fitProgramName ("Slot " + juce::String (s).paddedLeft ('0', 3)));
    EXPECT_EQ (mirrorImage (mirror (0)), a);
    EXPECT_EQ (mirrorImage (mirror (2)), c);
}

TEST_F (MenusTest, UnusableFilesLoadNothing)
{
    const auto edit = makeProgram (15, "Stays");
    setEditBuffer (edit);
    const auto bankBefore = mirrorImage (mirror (0));

    const auto tiny = newFile ("tiny");
    // A nine-byte file with sysex framing, too short to hold a program.
    tiny.replaceWithData ("\xf0\x01\x27\x06\xf7\x00\x00\x00\xf7", 9);
    const auto noSysex = newFile ("text");
    noSysex.replaceWithText ("no sysex in this file at all");
    // This fixture is only offered as a bank file, which must refuse it.
    const juce::File editOnly (TARSIVO_FIXTURES_DIR "/edit_buffer_only.syx");
    // Never written, so this file does not exist.
    const auto missing = newFile ("missing");

    for (const auto& f : { tiny, noSysex, missing })
    {
        EXPECT_FALSE (main->loadProgramFileIntoEditBuffer (f)) << f.getFileName();
        EXPECT_FALSE (main->loadProgramFileIntoSlot (0, 0, f)) << f.getFileName();
    }

    for (const auto& f : { tiny, noSysex, missing, editOnly })
        EXPECT_FALSE (main->loadBankFileInto (0, f)) << f.getFileName();

    EXPECT_EQ (editBuffer(), edit);
    EXPECT_EQ (mirrorImage (mirror (0)), bankBefore);
    EXPECT_TRUE (postedTypes().empty());
    // None of these failures opens a message box.
    EXPECT_FALSE (main->messageBoxShown) << "these fail without a word";
}

TEST_F (MenusTest, AFileTooLargeToBeAProgramIsRefusedWithAMessage)
{
    const auto huge = newFile ("huge");
    ASSERT_TRUE (huge.create());
    // One byte over the read limit; the file's content does not matter.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), (std::uintmax_t) FileMan::maxReadBytes + 1);

    EXPECT_FALSE (main->loadBankFileInto (2, huge));
    EXPECT_TRUE (main->messageBoxShown);
    // Closing the box lets the second load show its own message.
    main->closeMessageBox();

    EXPECT_FALSE (main->loadProgramFileIntoEditBuffer (huge));
    EXPECT_TRUE (main->messageBoxShown);
}

//==============================================================================
// The MIDI page's change codes.

TEST_F (MenusTest, MidiSetupChangesSetTheOptionProbeTheSynthAndSaveSettings)
{
    // Item is the index of the option's entry in the settings list.
    struct Case { int code, value; std::atomic<bool>* option; int item; };
    const Case cases[] =
    {
        { midiSetupThruHostToPort, 0, &state().thruHostToPort, 8 },
        { midiSetupThruHostToPort, 1, &state().thruHostToPort, 8 },
        { midiSetupClock,          1, &state().sendClock,      44 },
        { midiSetupClock,          0, &state().sendClock,      44 },
        { midiSetupThruPortToHost, 1, &state().thruPortToHost, 47 },
        { midiSetupThruPortToHost, 0, &state().thruPortToHost, 47 },
    };

    // Every change sends this five-byte request as a connection probe.
    const juce::Array<juce::uint8> globalsRequest { 0xf0, 0x01, 0x27, 0x0e, 0xf7 };

    for (const auto& c : cases)
    {
        settle();
        main->applyMidiSetupChange (c.code, c.value);

        const auto expected = c.value == 1 ? juce::String ("1") : juce::String ("0");
        EXPECT_EQ (c.option->load(), c.value == 1) << c.code;
        EXPECT_EQ (state().settings[c.item], expected) << c.code;
        // The file is read back and parsed, so this checks what was saved, not what is in memory.
        EXPECT_EQ (parseSettingsText (readSettingsText (getSettingsFilePath()))[c.item], expected) << c.code;

        const auto sent = p.output->takeMessages();
        ASSERT_EQ (sent.size(), 1u) << c.code;
        EXPECT_EQ (juce::Array<juce::uint8> (sent[0].getRawData(), sent[0].getRawDataSize()), globalsRequest);
        EXPECT_EQ (postedTypes(), std::vector<int> { globalsRequested }) << c.code;
    }

    settle();
    // An unknown code changes nothing and sends nothing.
    main->applyMidiSetupChange (999, 1);
    EXPECT_TRUE (p.output->take().empty());
    EXPECT_TRUE (postedTypes().empty());
}

TEST_F (MenusTest, MidiSetupOkClosesThePageUnlessTheWriteDialogIsOpen)
{
    main->showMidiSetup (true);
    main->showWriteDialog (true);
    settle();

    // With the write dialog open, OK keeps the page but still saves and sends one probe.
    main->applyMidiSetupChange (midiSetupOk, 0);
    EXPECT_TRUE (main->midiPageShown);
    EXPECT_NE (main->midiSetup, nullptr);
    EXPECT_EQ (p.output->take().size(), 1u) << "saved and probed all the same";

    main->showWriteDialog (false);
    main->applyMidiSetupChange (midiSetupOk, 0);
    // Once the dialog is shut, OK closes and deletes the page.
    EXPECT_FALSE (main->midiPageShown);
    EXPECT_EQ (main->midiSetup, nullptr);
}

TEST_F (MenusTest, MidiSetupPortChoicesOpenThePortsAndShowTheResult)
{
    p.provider->addInput ("Mopho In", "in-1");
    p.provider->addOutput ("Mopho Out", "out-1");
    p.provider->addOutput ("Broken Out", "out-2");
    // The second output is set to fail when opened.
    p.provider->failing.add ("out-2");

    main->showMidiSetup (true);
    ASSERT_NE (main->midiSetup, nullptr);

    // Value 1 picks the first device of the provider's list, here "in-1".
    main->applyMidiSetupChange (midiSetupInputPort, 1);
    EXPECT_EQ (p.provider->log->openInputs, juce::StringArray { "in-1" });
    EXPECT_EQ (main->midiSetup->selectedInput, 1);
    EXPECT_TRUE (main->midiSetup->inputOpen);

    main->applyMidiSetupChange (midiSetupOutputPort, 1);
    EXPECT_EQ (p.provider->log->openOutputs, juce::StringArray { "out-1" });
    EXPECT_EQ (main->midiSetup->selectedOutput, 1);
    EXPECT_TRUE (main->midiSetup->outputOpen);

    // The probe goes out on the port just chosen.
    ASSERT_NE (p.provider->lastOutput, nullptr);
    const auto probe = p.provider->lastOutput->takeMessages();
    ASSERT_FALSE (probe.empty());
    // The last message on the new port has the globals request's byte 3.
    EXPECT_EQ (probe.back().getRawData()[3], 0x0e);

    main->applyMidiSetupChange (midiSetupOutputPort, 2);
    EXPECT_EQ (main->midiSetup->selectedOutput, 2);
    // The failed choice stays selected but shows as closed.
    EXPECT_FALSE (main->midiSetup->outputOpen) << "a port that fails to open shows as closed";
}
