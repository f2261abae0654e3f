/*
 * Tests the preset page of the library window and its preset list, driving mouse, wheel and timer
 * handlers with synthetic events and answering dialogs through their buttons. The tests cover
 * scrolling and selection rules, byte-exact .fxp and .fxb round trips checked against the host's
 * own state chunks, refusal of foreign or malformed files, loading SysEx dumps and mirror banks
 * into the presets, and the rename and set-current dialogs. Each test builds a fresh PageFixture,
 * a TestProcessor with 128 distinct presets plus a distinct edit buffer. It then compares
 * whole-bank snapshots from allPresets, so any stray change to an untouched slot shows up.
 */
#include <gtest/gtest.h>

#include "core/ParDes.h"
#include "librarian/PresetPage.h"
#include "support/EventTypes.h"
#include "support/GuiTestHelpers.h"
#include "support/ProgramRecords.h"
#include "support/TestProcessor.h"

#include <set>
#include <vector>

// The page and its list are never put on the desktop: mouse handlers get
// synthetic events, dialogs are answered through their buttons' click().
namespace
{
    // Copies one program of the bank into a fresh record so tests can compare whole programs by
    // value rather than byte by byte.
    ProgramRecord recordOf (const Bank_Program& bank, int slot)
    {
        ProgramRecord r;
        bank.copyProgramTo (slot, r);
        return r;
    }

    // Snapshot of every preset in slot order; two snapshots compared with == prove that no slot
    // changed in between.
    std::vector<ProgramRecord> allPresets (TestProcessor& tp)
    {
        std::vector<ProgramRecord> all;
        for (int i = 0; i < programsPerBank; ++i)
            all.push_back (recordOf (tp.presets(), i));
        return all;
    }

    // Keeps every event code the list sends, in order, and counts double clicks; each event is
    // checked to carry the value 0 as it arrives.
    struct Recorder : public PlugFileListener
    {
        void plugFileEvent (int code, int value) override { codes.push_back (code); EXPECT_EQ (value, 0); }
        void plugFileDoubleClicked() override              { ++doubleClicks; }

        std::vector<int> codes;
        int doubleClicks = 0;
    };

    // Stands in for the library window: it records the ids the done button reports, so a double
    // click that closes the page shows up as libButOk.
    struct DoneListener : public LibButListener
    {
        void libButClicked (LibBut*, int id) override { ids.push_back (id); }
        void libButEntered (LibBut*, int) override {}
        void libButExited (LibBut*, int) override {}
        std::vector<int> ids;
    };

    // The page as the library window shows it, on a processor whose 128
    // presets all differ ("Preset 1" .. "Preset 128", categories 0..25 in
    // turn) and whose edit buffer is yet another program.
    struct PageFixture
    {
        // Each slot i gets makeRecord (i, ...) and the edit buffer gets record 500, so any copy
        // between the edit buffer and a slot, or between two slots, changes a comparison. The 1000
        // x 528 bounds are the size the list tests measure rows and the scroll strip against.
        PageFixture()
        {
            for (int i = 0; i < programsPerBank; ++i)
                tp.presets().writeProgram (i, makeRecord (i, "Preset " + juce::String (i + 1), i % 26));

            tp.presets().setEditBufferRecord (makeRecord (500, "Edit Buffer", 7));
            page.setBounds (0, 0, 1000, 528);
        }

        // Every file a test writes lives in the processor's own test folder.
        juce::File file (const juce::String& name) const { return tp.folder.getChildFile (name); }
        MidiCntrState& state() { return tp.state(); }
        Bank_Program& presets() { return tp.presets(); }
        Plugin_File& list() { return *page.presetList; }

        // The page shows messages in its rename dialog, so this is true only while that dialog is
        // visible and of the message kind; an open rename prompt does not count.
        bool messageShown() const
        {
            return page.renameDialog != nullptr && page.renameDialog->isVisible()
                && page.renameDialog->getKind() == textDialogMessage;
        }

        juce::String messageText() const { return page.renameDialog->messageLabel.getText(); }

        // tp is declared before page, so the processor exists when the page is built from it, and
        // the page is destroyed first.
        TestProcessor tp;
        Plugin_Bank page { tp.processor.get() };
    };

    // Deleting first keeps nothing of an earlier case's file; a failing ASSERT here ends only this
    // helper, not the calling test.
    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.deleteFile();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // A SysEx bank file of `count` program dumps; dump i carries makeRecord (1000 + i).
    juce::File makeBankFile (const juce::File& file, int count)
    {
        // Dumps are concatenated frames of programDumpSize bytes. The bank number runs (i / 128) %
        // 3 and the program i % 128, so 130 dumps give programs 0..127 of bank 0 and then programs
        // 0 and 1 of bank 1 (i = 129 gives bank 1, program 1).
        juce::MemoryBlock bytes;
        for (int i = 0; i < count; ++i)
        {
            const auto r = makeRecord (1000 + i, "Dump " + juce::String (i), i % 26);
            juce::uint8 frame[programDumpSize];
            makeProgramDumpBytes ((i / 128) % 3, i % 128, r.data(), r.size(), frame);
            bytes.append (frame, sizeof (frame));
        }

        // The write result is not checked here; a failed write shows up later as a load that is
        // not loaded.
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
}

//==============================================================================
// The preset list.

TEST (PresetList, PressWheelAndScrollRules)
{
    // 15 visible rows out of 128 give a scroll range of 0..113, the bound every scroll check below
    // uses.
    PageFixture f;
    auto& list = f.list();
    Recorder rec;
    list.addListener (&rec);

    ASSERT_EQ (list.getVisibleRows(), 15);
    ASSERT_EQ (list.rowCount, 128);
    ASSERT_TRUE (list.isScrollable());

    // A click selects the row under it (rows counted from the first visible one).
    list.mouseDown (mouseAt (list, 100, 2 * 34 + 5));
    EXPECT_EQ (list.selectedPreset, 2);
    EXPECT_EQ (rec.codes, std::vector<int> { plugFileRowSelected });

    // A right-click reports the row, then which column it hit: the category
    // column from x 230 (and the boundary at 50, which is in no column).
    const struct { int x; int second; } rightClicks[] = {
        { 20, plugFileOtherClick }, { 50, plugFileCategoryClick }, { 100, plugFileOtherClick },
        { 229, plugFileOtherClick }, { 230, plugFileCategoryClick }, { 271, plugFileCategoryClick },
    };
    // Every right press is at y 40, inside row 1, so each one selects row 1 and then reports the
    // column; 229 and 230 probe the category column's left edge.
    for (const auto& rc : rightClicks)
    {
        rec.codes.clear();
        list.mouseDown (mouseAt (list, rc.x, 40, rightButton));
        EXPECT_EQ (rec.codes, (std::vector<int> { plugFileRowSelected, rc.second })) << rc.x;
    }
    // The last right press left row 1 selected, whatever column it hit.
    EXPECT_EQ (list.selectedPreset, 1);

    // A double click selects (its press) and then reports the double click.
    rec.codes.clear();
    // The press comes first, as it would in a real double click, and y = 4 * 34 + 1 is just inside
    // row 4.
    list.mouseDown (mouseAt (list, 100, 4 * 34 + 1));
    list.mouseDoubleClick (mouseAt (list, 100, 4 * 34 + 1));
    EXPECT_EQ (list.selectedPreset, 4);
    EXPECT_EQ (rec.doubleClicks, 1);

    // The wheel moves one row per notch and stops at 113 (128 - 15) and 0.
    for (int i = 1; i <= 130; ++i)
    {
        // 130 notches are more than the 113 the list can move, so the clamp at the bottom is
        // reached and held; a negative deltaY scrolls down.
        juce::MouseWheelDetails d {};
        d.deltaY = -1.0f;
        list.mouseWheelMove (mouseAt (list, 100, 100), d);
        ASSERT_EQ (list.firstVisibleRow, juce::jmin (i, 113));
    }
    EXPECT_EQ (list.thumbTop + list.thumbLength, 510) << "the thumb ends at the bottom of the strip";

    // Scrolling back up from 113 reaches 0 after 113 notches and stays there for the rest.
    for (int i = 1; i <= 130; ++i)
    {
        juce::MouseWheelDetails d {};
        d.deltaY = 1.0f;
        list.mouseWheelMove (mouseAt (list, 100, 100), d);
        ASSERT_EQ (list.firstVisibleRow, juce::jmax (113 - i, 0));
    }
    EXPECT_EQ (list.thumbTop, 0);

    // Holding the strip below the thumb: one row at once, then one per tick
    // of the 200 ms timer, stopping at 113, until release.
    list.mouseDown (mouseAt (list, 320, list.thumbTop + list.thumbLength + 5));
    // x 320 is on the scroll strip, not in a row; the press below the thumb moves one row at once
    // and starts the repeat timer.
    EXPECT_EQ (list.firstVisibleRow, 1);
    ASSERT_TRUE (list.isTimerRunning());
    EXPECT_EQ (list.getTimerInterval(), 200);
    // Ticks start at 2 because the press already made row 1; running to 120 shows the timer stops
    // moving at 113 rather than overshooting.
    for (int tick = 2; tick <= 120; ++tick)
    {
        list.timerCallback();
        ASSERT_EQ (list.firstVisibleRow, juce::jmin (tick, 113));
    }
    // Only the release stops the repeat; the timer keeps running at the limit until then.
    list.mouseUp (mouseAt (list, 320, 500));
    EXPECT_FALSE (list.isTimerRunning());

    // Above the thumb it runs back; a press on the thumb starts no repeat.
    list.mouseDown (mouseAt (list, 320, list.thumbTop - 5));
    // From 113, one press above the thumb steps back to 112.
    EXPECT_EQ (list.firstVisibleRow, 112);
    list.mouseUp (mouseAt (list, 320, 0));
    // thumbTop + 20 lands on the thumb itself, which starts a thumb drag instead of a repeat.
    list.mouseDown (mouseAt (list, 320, list.thumbTop + 20));
    EXPECT_FALSE (list.isTimerRunning());
    EXPECT_TRUE (list.thumbDragging);

    // Dragging the thumb covers the whole range.
    const struct { int y; int first; } drags[] = { { 600, 113 }, { 0, 0 }, { 23, 0 }, { 23 + 467 / 2, 56 } };
    // A drag far below the strip clamps at 113, and y 0 and y 23 both give row 0. y 23 + 467 / 2 =
    // 256 gives row 56, about half of 113.
    for (const auto& d : drags)
    {
        list.mouseDrag (dragAt (list, 320, d.y));
        EXPECT_EQ (list.firstVisibleRow, d.first) << d.y;
    }

    // Presses on the strip never select.
    EXPECT_EQ (list.selectedPreset, 4);
    // rec is destroyed before the fixture, so it is unregistered here to leave the list no pointer
    // to it.
    list.removeListener (&rec);
}

TEST (PresetList, DraggingARowPastAnEdgeMovesTheListOneRowAtATime)
{
    // The press on row 0 starts a row drag; each drag event past the bottom edge moves the list
    // one row, however far past the edge it is.
    PageFixture f;
    auto& list = f.list();

    list.mouseDown (mouseAt (list, 100, 10));
    for (int i = 1; i <= 3; ++i)
    {
        list.mouseDrag (dragAt (list, 100, 600));
        EXPECT_EQ (list.firstVisibleRow, i);
    }
    list.mouseDrag (dragAt (list, 100, 200));
    EXPECT_EQ (list.firstVisibleRow, 3) << "inside the list nothing moves";

    // Past the top edge the list moves back one row, from 3 to 2.
    list.mouseDrag (dragAt (list, 100, -5));
    EXPECT_EQ (list.firstVisibleRow, 2);

    // The next wheel step goes on from where the drag left the list.
    juce::MouseWheelDetails d {};
    d.deltaY = -1.0f;
    // The wheel goes on from row 2 to row 3, so drag scrolling and the wheel share one
    // firstVisibleRow.
    list.mouseWheelMove (mouseAt (list, 100, 100), d);
    EXPECT_EQ (list.firstVisibleRow, 3);
    EXPECT_EQ (list.selectedPreset, 0) << "the drag does not change the selection";
}

TEST (PresetList, SelectRowBringsTheRowToTheTopAndTellsNoOne)
{
    // Programmatic selection scrolls the row to the top, clamped to 113: row 120 leaves 113 on
    // top.
    PageFixture f;
    auto& list = f.list();
    Recorder rec;
    list.addListener (&rec);

    const struct { int row; int first; } rows[] = { { 40, 40 }, { 120, 113 }, { 0, 0 } };
    for (const auto& r : rows)
    {
        EXPECT_TRUE (f.page.selectPresetRow (r.row));
        EXPECT_EQ (list.selectedPreset, r.row);
        EXPECT_EQ (list.firstVisibleRow, r.first);
        EXPECT_EQ (list.scrollValue, r.first) << "the thumb follows";
    }

    // Out-of-range rows and the row already selected return false and change nothing.
    EXPECT_FALSE (f.page.selectPresetRow (0)) << "already selected";
    EXPECT_FALSE (f.page.selectPresetRow (128));
    EXPECT_FALSE (f.page.selectPresetRow (-1));
    // No listener hears anything from selectPresetRow, so the page's own reaction to list events
    // is not triggered by it.
    EXPECT_TRUE (rec.codes.empty());
    list.removeListener (&rec);
}

//==============================================================================
// Clicks on the page.

TEST (PresetPage, AClickMakesThePresetCurrentAndADoubleClickClosesTheWindow)
{
    PageFixture f;
    // Collects the events the shared state sends, so the test can count program selections.
    EventCollector events (f.state());
    DoneListener window;
    // The done button's listener plays the window that the double click must close.
    f.page.buttons[Plugin_Bank::doneButton]->addListener (&window);

    // RENAME is hidden until a preset is selected.
    EXPECT_FALSE (f.page.buttons[Plugin_Bank::renameButton]->isVisible()) << "no preset selected yet";

    auto& list = f.list();
    // A press on row 3 makes preset 3 current and copies it into the edit buffer, with exactly one
    // programSelected event; RENAME appears and APPLY stays hidden.
    list.mouseDown (mouseAt (list, 100, 3 * 34 + 10));
    EXPECT_EQ (f.state().currentProgram, 3);
    EXPECT_EQ (f.presets().getEditBufferRecord(), recordOf (f.presets(), 3));
    EXPECT_EQ (countOf (events.take(), programSelected), 1);
    EXPECT_TRUE (f.page.buttons[Plugin_Bank::renameButton]->isVisible());
    EXPECT_FALSE (f.page.buttons[Plugin_Bank::applyButton]->isVisible());

    // The double click presses the done button with libButOk and leaves closeRequested as the
    // page's close code.
    list.mouseDoubleClick (mouseAt (list, 100, 3 * 34 + 10));
    EXPECT_EQ (window.ids, std::vector<int> { libButOk });
    EXPECT_EQ (f.page.closeCode, Plugin_Bank::closeRequested);
}

//==============================================================================
// Preset (.fxp) and preset-bank (.fxb) files.

TEST (PresetFiles, PresetFileRoundTripsByteExactThroughThePageAndTheHostChunk)
{
    PageFixture f;
    // With preset 5 current, writing a preset file first stores the edit buffer into preset 5, as
    // the record check below shows.
    f.state().currentProgram = 5;
    const auto file = f.file ("Lead.fxp");

    ASSERT_TRUE (f.page.writePresetFile (file));
    const auto saved = bytesOf (file);

    // Exactly the host's program chunk of the current preset, which took in the edit buffer.
    juce::MemoryBlock hostChunk;
    // The file must equal the host's program chunk byte for byte, so the page and the host write
    // through one format.
    f.tp->getCurrentProgramStateInformation (hostChunk);
    EXPECT_EQ (saved, hostChunk);
    ASSERT_EQ ((int) saved.getSize(), StateChunks::programChunkSize);
    EXPECT_EQ (recordOf (f.presets(), 5), makeRecord (500, "Edit Buffer", 7));

    // Into another instance's current preset 9 and its edit buffer; saved again, the same bytes.
    PageFixture other;
    // In the second instance preset 9 is current; reading the file replaces preset 9 and the edit
    // buffer, sends one editBufferChanged and leaves the other 127 slots as they were.
    other.state().currentProgram = 9;
    EventCollector events (other.state());
    const auto before = allPresets (other.tp);

    ASSERT_TRUE (other.page.readPresetFile (file));
    EXPECT_EQ (recordOf (other.presets(), 9), makeRecord (500, "Edit Buffer", 7));
    EXPECT_EQ (other.presets().getEditBufferRecord(), makeRecord (500, "Edit Buffer", 7));
    EXPECT_EQ (countOf (events.take(), editBufferChanged), 1);
    for (int i = 0; i < programsPerBank; ++i)
    {
        const auto expected = i == 9 ? makeRecord (500, "Edit Buffer", 7) : before[(size_t) i];
        ASSERT_EQ (recordOf (other.presets(), i), expected) << i;
    }

    // Saving the loaded preset again gives the same bytes, so reading and writing lose nothing.
    const auto again = other.file ("again.fxp");
    ASSERT_TRUE (other.page.writePresetFile (again));
    EXPECT_EQ (bytesOf (again), saved);

    // And the host's own reader takes the file's bytes the same way.
    PageFixture third;
    third.state().currentProgram = 2;
    // The host's reader, not the page, loads the file into the current preset 2.
    third.tp->setCurrentProgramStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (recordOf (third.presets(), 2), makeRecord (500, "Edit Buffer", 7));
}

TEST (PresetFiles, BankFileRoundTripsByteExactAndRecallsTheCurrentPreset)
{
    PageFixture f;
    // Writing the bank must equal the host's full state chunk, bankChunkSize bytes long.
    f.state().currentProgram = 17;
    const auto file = f.file ("bank.fxb");

    ASSERT_TRUE (f.page.writePresetBankFile (file));
    const auto saved = bytesOf (file);
    ASSERT_EQ ((int) saved.getSize(), StateChunks::bankChunkSize);

    juce::MemoryBlock hostChunk;
    f.tp->getStateInformation (hostChunk);
    EXPECT_EQ (saved, hostChunk);

    // Another instance with other presets and edits in progress on its preset 17.
    TestProcessor otherTp;
    // This instance has none of the fixture's presets, and unsaved edits on preset 17, so a
    // complete load shows in every slot and in the edit buffer.
    Plugin_Bank otherPage (otherTp.processor.get());
    otherTp.state().currentProgram = 17;
    otherTp.presets().setEditBufferRecord (makeRecord (900, "Unsaved Edits", 3));
    EventCollector events (otherTp.state());

    ASSERT_TRUE (otherPage.readPresetBankFile (file));
    for (int i = 0; i < programsPerBank; ++i)
        ASSERT_EQ (recordOf (otherTp.presets(), i), recordOf (f.presets(), i)) << i;

    // The loaded preset 17 is now the edit buffer, so saving it keeps the loaded program.
    EXPECT_EQ (otherTp.presets().getEditBufferRecord(), recordOf (f.presets(), 17));
    // At least one editBufferChanged, as the bank load may report more than one change.
    EXPECT_GE (countOf (events.take(), editBufferChanged), 1);

    juce::MemoryBlock programChunk;
    // The host's program chunk stores the edit buffer into preset 17; because that buffer now
    // holds the loaded preset 17, the slot keeps the loaded program.
    otherTp->getCurrentProgramStateInformation (programChunk);
    EXPECT_EQ (recordOf (otherTp.presets(), 17), recordOf (f.presets(), 17));

    const auto again = otherTp.folder.getChildFile ("again.fxb");
    // Saving the loaded bank again reproduces the original file exactly.
    ASSERT_TRUE (otherPage.writePresetBankFile (again));
    EXPECT_EQ (bytesOf (again), saved);

    // The host's own reader restores the same 128 programs from the file.
    TestProcessor thirdTp;
    // The host's own setter reads the page's file into a third instance.
    thirdTp->setStateInformation (saved.getData(), (int) saved.getSize());
    for (int i = 0; i < programsPerBank; ++i)
        ASSERT_EQ (recordOf (thirdTp.presets(), i), recordOf (f.presets(), i)) << i;
}

TEST (PresetFiles, ForeignShortAndWrongKindFilesAreRefusedAndChangeNothing)
{
    PageFixture f;
    f.state().currentProgram = 4;

    // Both chunks are taken before the snapshot because a program chunk save writes the edit
    // buffer into the current preset 4.
    juce::MemoryBlock bankChunk, programChunk;
    f.tp->getStateInformation (bankChunk);
    f.tp->getCurrentProgramStateInformation (programChunk);

    // After those saves, the state every refusal must leave alone.
    const auto presetsBefore = allPresets (f.tp);
    const auto editBefore = f.presets().getEditBufferRecord();

    // Builds a zero-filled block of the given size that starts with the given tag, so the standard
    // VST header tag comes with this plug-in's exact sizes.
    const auto withTag = [] (const char* tag, int size)
    {
        juce::MemoryBlock b ((size_t) size, true);
        b.copyFrom (tag, 0, std::strlen (tag));
        return b;
    };

    // One byte less and one byte more than a real bank are both refused, so the size must match
    // exactly. The short preset keeps the 29-byte header plus 100 bytes of program.
    juce::MemoryBlock shortBank (bankChunk.getData(), bankChunk.getSize() - 1);
    juce::MemoryBlock longBank (bankChunk);
    longBank.append ("x", 1);
    juce::MemoryBlock shortProgram (programChunk.getData(), 29 + 100);
    // A single changed header byte must be enough to refuse the bank.
    juce::MemoryBlock otherPluginBank (bankChunk);
    otherPluginBank[5] = 'X';   // "MophoXluginBank..."

    const struct { const char* name; juce::MemoryBlock bytes; bool asBank; } cases[] = {
        { "standard VST bank", withTag ("CcnK", StateChunks::bankChunkSize), true },
        { "standard VST preset", withTag ("CcnK", StateChunks::programChunkSize), false },
        { "another plug-in's bank", otherPluginBank, true },
        { "short bank", shortBank, true },
        { "bank with a byte more", longBank, true },
        { "short preset", shortProgram, false },
        { "preset file loaded as a bank", programChunk, true },
        { "bank file loaded as a preset", bankChunk, false },
        { "empty file", juce::MemoryBlock(), true },
    };

    // Each case must be refused, must show a message naming the file, and must leave presets, edit
    // buffer and events untouched.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The extension follows the reader used, so only the content decides the refusal.
        const auto file = f.file (juce::String ("refused") + (c.asBank ? ".fxb" : ".fxp"));
        writeBytes (file, c.bytes);

        // A new collector per case, so only this case's events are checked.
        EventCollector events (f.state());
        const bool loaded = c.asBank ? f.page.readPresetBankFile (file) : f.page.readPresetFile (file);
        EXPECT_FALSE (loaded);
        EXPECT_TRUE (f.messageShown());
        EXPECT_TRUE (f.messageText().contains (file.getFileName()));
        EXPECT_EQ (allPresets (f.tp), presetsBefore);
        EXPECT_EQ (f.presets().getEditBufferRecord(), editBefore);
        EXPECT_TRUE (events.take().empty());

        // OK hides the message, so the next case's messageShown can only come from a fresh
        // message.
        f.page.renameDialog->okButton->click();
        EXPECT_FALSE (f.page.renameDialog->isVisible());
    }

    // Nothing to read at all: a missing file and a folder.
    EXPECT_FALSE (f.page.readPresetBankFile (f.file ("missing.fxb")));
    // A folder passed as a preset file is refused like a missing file, and the bank stays as it
    // was.
    EXPECT_FALSE (f.page.readPresetFile (f.tp.folder));
    EXPECT_EQ (allPresets (f.tp), presetsBefore);
}

TEST (PresetFiles, SavingReportsAFailureAndLeavesTheTargetAlone)
{
    PageFixture f;

    // A folder where the file should go, and a path below a plain file.
    const auto folder = f.file ("taken.fxb");
    // A folder already takes the bank's file name, and a plain file blocks the path below it.
    ASSERT_TRUE (folder.createDirectory());
    const auto blocker = f.file ("plain");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    // The failed bank save shows a message and leaves the folder in place.
    EXPECT_FALSE (f.page.writePresetBankFile (folder));
    EXPECT_TRUE (f.messageShown());
    EXPECT_TRUE (folder.isDirectory());

    f.page.renameDialog->okButton->click();
    // A preset cannot be created below a plain file; the message names the file and the plain file
    // keeps its text.
    EXPECT_FALSE (f.page.writePresetFile (blocker.getChildFile ("x.fxp")));
    EXPECT_TRUE (f.messageShown());
    EXPECT_TRUE (f.messageText().contains ("x.fxp"));
    EXPECT_EQ (blocker.loadFileAsString(), "x");

    // Replacing an existing file works and leaves no temporary file behind.
    const auto existing = f.file ("old.fxp");
    // The old text has a different content and size than a program chunk, so the size check shows
    // a full replacement. A pattern on the target's name then finds only the target itself.
    ASSERT_TRUE (existing.replaceWithText (juce::String::repeatedString ("old", 200)));
    EXPECT_TRUE (f.page.writePresetFile (existing));
    EXPECT_EQ ((int) existing.getSize(), StateChunks::programChunkSize);
    EXPECT_EQ (f.tp.folder.findChildFiles (juce::File::findFiles, false, "*old*").size(), 1);
}

TEST (PresetFiles, SaveMenuNamesTheCurrentPresetAndTheDefaultNameIsLegal)
{
    PageFixture f;
    // -1 means no preset is current yet.
    ASSERT_EQ (f.state().currentProgram, -1);

    const auto menu = f.page.buildSaveMenu();
    EXPECT_EQ (f.state().currentProgram, 0) << "no preset current yet: preset 1 becomes current";

    juce::StringArray texts;
    std::vector<int> ids;
    // Collects item texts and ids in menu order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);
        ids.push_back (it.getItem().itemID);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "Save Preset 1 Preset as", "Save Preset Bank as" }));
    EXPECT_EQ (ids, (std::vector<int> { Plugin_Bank::itemSavePreset, Plugin_Bank::itemSavePresetBank }));

    const struct { const char* name; const char* expected; } names[] = {
        { "Bass/Lead: 1?", "BassLead 1" },
        { "Pad <wide>   ", "Pad wide" },
        { "Soft Strings", "Soft Strings" },
        { "\\/:*?", "Untitled" },
        { "                ", "Untitled" },
    };
    for (const auto& n : names)
    {
        // The names are set on preset 0, which building the menu made current. Illegal characters
        // are dropped, trailing spaces trimmed, and a name left empty becomes Untitled. The result
        // also equals its own legal form.
        f.presets().setProgramName (0, n.name);
        const auto name = f.page.getPresetFileDefaultName();
        EXPECT_EQ (name, n.expected) << n.name;
        EXPECT_EQ (name, juce::File::createLegalFileName (name)) << n.name;
    }
}

//==============================================================================
// Loading programs into the preset bank.

TEST (PresetLoading, BankFilesOf40And130DumpsFillAtMost128Presets)
{
    // 40 dumps fill fewer slots than 128, 130 dumps drop the last two, and 1 dump is the smallest
    // load.
    const struct { int dumps; int replaced; } cases[] = { { 40, 40 }, { 130, 128 }, { 1, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dumps);
        PageFixture f;
        // With preset 60 current, the check of the edit buffer covers a current preset inside the
        // replaced range as well as outside it.
        f.state().currentProgram = 60;
        const auto editBefore = f.presets().getEditBufferRecord();
        const auto before = allPresets (f.tp);

        int replaced = -1;
        // The replaced count comes back through the pointer.
        const auto result = f.list().loadBankFile (makeBankFile (f.file ("bank.syx"), c.dumps), &replaced);
        ASSERT_TRUE (result.loaded);
        EXPECT_EQ (replaced, c.replaced);

        for (int i = 0; i < programsPerBank; ++i)
        {
            // The first c.replaced slots hold the dumps in file order; the others keep what they
            // had.
            const auto expected = i < c.replaced ? makeRecord (1000 + i, "Dump " + juce::String (i), i % 26)
                                                 : before[(size_t) i];
            ASSERT_EQ (recordOf (f.presets(), i), expected) << i;
        }

        EXPECT_EQ (f.presets().getNumBytes(), bankBytes) << "the preset bank stays 128 programs";
        EXPECT_EQ (f.presets().getEditBufferRecord(), editBefore) << "the list alone does not touch the edit buffer";
    }

    // A file without a program dump changes nothing.
    PageFixture f;
    const auto before = allPresets (f.tp);
    const auto junk = f.file ("junk.syx");
    junk.replaceWithText ("no sysex in here at all, just text that is long enough to be read");
    int replaced = -1;
    // Text with no program dump is not loaded, and the count pointer may be omitted.
    EXPECT_FALSE (f.list().loadBankFile (junk).loaded);
    EXPECT_FALSE (f.list().loadBankFile (f.file ("missing.syx"), &replaced).loaded);
    // A missing file reports 0 replaced through the pointer.
    EXPECT_EQ (replaced, 0);
    EXPECT_EQ (allPresets (f.tp), before);
}

TEST (PresetLoading, LoadingFromAMirrorCopiesAll128AndRecallsTheCurrentPreset)
{
    PageFixture f;
    // Synth bank 1 is the mirror offered as bank B; it gets records 2000 + i so every slot differs
    // from the presets.
    auto& bankB = *f.state().getSynthBank (1);
    for (int i = 0; i < programsPerBank; ++i)
        bankB.writeProgram (i, makeRecord (2000 + i, "Mirror " + juce::String (i), (i + 3) % 26));

    f.state().currentProgram = 12;
    EventCollector events (f.state());

    // Separators are skipped so only the six items are compared.
    const auto menu = f.page.buildLoadMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "Load Single Preset File", "Load Preset Bank File", "Load Program Bank From File",
                                           "Load From Program Bank A", "Load From Program Bank B", "Load From Program Bank C" }));

    // The mirror items are consecutive ids, so itemLoadFromBankA + 1 loads bank B.
    f.page.applyLoadMenu (Plugin_Bank::itemLoadFromBankA + 1);

    for (int i = 0; i < programsPerBank; ++i)
        ASSERT_EQ (recordOf (f.presets(), i), recordOf (bankB, i)) << i;
    EXPECT_EQ (f.presets().getNumBytes(), bankBytes);
    // All 128 slots are copied and the current preset 12 is recalled into the edit buffer, with
    // one editBufferChanged.
    EXPECT_EQ (f.presets().getEditBufferRecord(), recordOf (bankB, 12));
    EXPECT_EQ (countOf (events.take(), editBufferChanged), 1);

    // The list shows the new names and categories.
    EXPECT_EQ (f.presets().getProgramName (12), "Mirror 12       ");
    // Preset 12 got category (12 + 3) % 26 = 15, compared by its name; each program is 256 bytes,
    // so its category byte is at 12 * 256 plus the offset.
    EXPECT_EQ (ParDes::getCategoryName (f.presets().getByte (12 * 256 + programCategoryOffset)), ParDes::getCategoryName (15));

    // Unknown items change nothing, nor do counts of 0 or below; a count
    // above 128 copies 128.
    const auto before = allPresets (f.tp);
    // Ids 0 and 103 are not load items, and counts of 0 and -5 copy nothing.
    f.page.applyLoadMenu (0);
    f.page.applyLoadMenu (103);
    f.list().copyPrograms (*f.state().getSynthBank (0), 0);
    f.list().copyPrograms (*f.state().getSynthBank (0), -5);
    EXPECT_EQ (allPresets (f.tp), before);

    // A count of 1000 copies 128 programs and the bank keeps its 128-program size.
    f.list().copyPrograms (*f.state().getSynthBank (0), 1000);
    for (int i = 0; i < programsPerBank; ++i)
        ASSERT_EQ (recordOf (f.presets(), i), recordOf (*f.state().getSynthBank (0), i)) << i;
    EXPECT_EQ (f.presets().getNumBytes(), bankBytes);
}

//==============================================================================
// RENAME and SET CURRENT.

TEST (PresetRename, RenamingTheCurrentPresetSurvivesAProgramChunkSave)
{
    PageFixture f;
    f.page.selectPresetRow (3);
    // The row is selected and the same preset made current, so the rename must reach the edit
    // buffer too.
    f.tp->setCurrentProgram (3);
    ASSERT_EQ (f.state().currentProgram, 3);
    EventCollector events (f.state());

    // The dialog shows the 1-based number, the stored name padded to 16 characters, and category 3
    // % 26 = 3.
    f.page.askRename();
    auto& dialog = *f.page.renameDialog;
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.messageLabel.getText(), "Rename Preset 4:");
    EXPECT_EQ (dialog.getText(), "Preset 4        ");
    EXPECT_EQ (dialog.getCategory(), 3);

    dialog.textEditor->setText ("Renamed", false);
    // Category menu item ids are the category plus one, so 9 + 1 picks category 9.
    dialog.applyCategoryMenuItem (9 + 1);
    dialog.okButton->click();
    EXPECT_FALSE (dialog.isVisible());

    // As preset 3 is current, the name and category go both into the slot and into the edit
    // buffer, with one editBufferChanged.
    EXPECT_EQ (f.presets().getProgramName (3), "Renamed         ");
    EXPECT_EQ (f.presets().getByte (3 * 256 + programCategoryOffset), 9);
    EXPECT_EQ (f.presets().getEditBufferName(), "Renamed         ");
    EXPECT_EQ (f.presets().getEditByte (programCategoryOffset), 9);
    EXPECT_EQ (countOf (events.take(), editBufferChanged), 1);

    // The host's program chunk stores the edit buffer into the preset: the name stays.
    juce::MemoryBlock chunk;
    // The program record starts 29 bytes into the chunk; its name must be the new one after the
    // chunk save.
    f.tp->getCurrentProgramStateInformation (chunk);
    EXPECT_EQ (readProgramName (static_cast<const juce::uint8*> (chunk.getData()) + 29, 256), "Renamed         ");
    EXPECT_EQ (f.presets().getProgramName (3), "Renamed         ");
}

TEST (PresetRename, AnOtherPresetAnEmptyNameAndCancel)
{
    PageFixture f;
    // Preset 0 is current, so a rename of preset 7 must leave the edit buffer alone.
    f.tp->setCurrentProgram (0);
    const auto edit = f.presets().getEditBufferRecord();

    // Preset 7 is not the current one: the edit buffer is left alone.
    f.page.selectPresetRow (7);
    f.page.askRename();
    f.page.renameDialog->textEditor->setText ("Other", false);
    f.page.renameDialog->okButton->click();
    EXPECT_EQ (f.presets().getProgramName (7), "Other           ");
    EXPECT_EQ (f.presets().getEditBufferRecord(), edit);

    // An empty text changes only the category.
    f.page.askRename();
    // Item 2 picks category 1, and the empty text keeps the old name.
    f.page.renameDialog->textEditor->setText ({}, false);
    f.page.renameDialog->applyCategoryMenuItem (2);
    f.page.renameDialog->okButton->click();
    EXPECT_EQ (f.presets().getProgramName (7), "Other           ");
    EXPECT_EQ (f.presets().getByte (7 * 256 + programCategoryOffset), 1);

    // Cancel changes nothing.
    const auto before = allPresets (f.tp);
    // CANCEL hides the dialog and parks it at (-100, -100, 50, 50); no preset changes.
    f.page.askRename();
    f.page.renameDialog->textEditor->setText ("Never", false);
    f.page.renameDialog->cancelButton->click();
    EXPECT_FALSE (f.page.renameDialog->isVisible());
    EXPECT_EQ (f.page.renameDialog->getBounds(), juce::Rectangle<int> (-100, -100, 50, 50));
    EXPECT_EQ (allPresets (f.tp), before);
}

TEST (PresetRename, APresetWithACategoryOutOfTheListCanBeGivenOne)
{
    PageFixture f;
    // Category 40 is beyond the category list; the rename dialog still shows the field so a listed
    // category can be chosen.
    f.presets().setByte (7 * 256 + programCategoryOffset, 40);

    f.page.selectPresetRow (7);
    f.page.askRename();
    auto& dialog = *f.page.renameDialog;
    EXPECT_TRUE (dialog.isCategoryFieldShown());

    dialog.applyCategoryMenuItem (5 + 1);
    dialog.okButton->click();
    EXPECT_EQ (f.presets().getByte (7 * 256 + programCategoryOffset), 5);
}

TEST (PresetSetCurrent, StoresTheEditBufferOnlyIntoTheChosenPreset)
{
    PageFixture f;
    // No preset is current at the start; pressing SET CURRENT makes preset 1 current and opens the
    // dialog.
    ASSERT_EQ (f.state().currentProgram, -1);
    const auto before = allPresets (f.tp);
    const auto edit = f.presets().getEditBufferRecord();

    f.page.buttons[Plugin_Bank::setCurrentButton]->click();
    auto& dialog = *f.page.setCurrentDialog;
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (f.state().currentProgram, 0);
    // The name field holds the edit buffer's name without padding, and the chooser shows the
    // 1-based number, four spaces and the name.
    EXPECT_EQ (dialog.nameEditor->getText(), "Edit Buffer");
    EXPECT_EQ (dialog.chosenPreset, 0);
    EXPECT_EQ (dialog.chooserText, "1    Preset 1");

    // The chooser's menu lists the 128 presets; choosing one moves the target.
    const auto menu = dialog.buildPresetMenu();
    // One menu item per preset, with no separators or extras.
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ++items;
    EXPECT_EQ (items, 128);

    // Preset items start at firstPresetItem, so + 41 targets preset 41, shown as 42. The answer 0
    // from a dismissed menu keeps that choice.
    dialog.applyPresetMenu (TextSetCurCont::firstPresetItem + 41);
    dialog.applyPresetMenu (0);
    EXPECT_EQ (dialog.chosenPreset, 41);
    EXPECT_EQ (dialog.chooserText, "42    Preset 42");

    // The name is cut to 16 characters, "A name longer th", and written into a copy of the edit
    // buffer.
    dialog.nameEditor->setText ("A name longer than sixteen", false);
    dialog.okButton->click();
    EXPECT_FALSE (dialog.isVisible());

    // Only slot 41 changes; it becomes current, the edit buffer holds the same record and the list
    // selects it.
    auto expected = edit;
    writeProgramName (expected.data(), "A name longer th");
    for (int i = 0; i < programsPerBank; ++i)
        ASSERT_EQ (recordOf (f.presets(), i), i == 41 ? expected : before[(size_t) i]) << i;

    EXPECT_EQ (f.state().currentProgram, 41);
    EXPECT_EQ (f.presets().getEditBufferRecord(), expected);
    EXPECT_EQ (f.list().selectedPreset, 41);

    // CANCEL leaves the preset bank unchanged.
    const auto after = allPresets (f.tp);
    // The dialog is reopened on preset 3 and cancelled, and no slot changes.
    f.page.openSetCurrentDialog();
    dialog.applyPresetMenu (TextSetCurCont::firstPresetItem + 3);
    dialog.cancelButton->click();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (allPresets (f.tp), after);
}

TEST (PresetSetCurrent, ChooserOpensOnAPressInsideItsBoxOnly)
{
    PageFixture f;
    f.page.openSetCurrentDialog();
    auto& dialog = *f.page.setCurrentDialog;
    int shown = 0;
    // The presenter is replaced so no real popup opens; it answers at once with preset 99.
    dialog.menuPresenter = [&] (juce::PopupMenu, juce::Component*, std::function<void (int)> answer)
    {
        ++shown;
        answer (TextSetCurCont::firstPresetItem + 99);
    };

    // The presses probe each side of the chooser box: x left + 10 and the corner (left + 279, 169)
    // open it, while x left, x left + 280, y 140 and y 170 do not.
    const int left = dialog.chooserBounds.getX();
    const struct { int x, y; bool opens; } presses[] = {
        { left + 10, 155, true }, { left, 155, false }, { left + 280, 155, false },
        { left + 10, 140, false }, { left + 10, 170, false }, { left + 279, 169, true },
    };
    for (const auto& p : presses)
    {
        shown = 0;
        dialog.mouseDown (mouseAt (dialog, p.x, p.y));
        EXPECT_EQ (shown, p.opens ? 1 : 0) << p.x << "," << p.y;
    }
    EXPECT_EQ (dialog.chosenPreset, 99);

    // "---" or empty edit-buffer names start as "Untitled".
    for (const char* name : { "--- Init ---", "" })
    {
        auto r = f.presets().getEditBufferRecord();
        writeProgramName (r.data(), name);
        f.presets().setEditBufferRecord (r);
        f.page.openSetCurrentDialog();
        EXPECT_EQ (dialog.nameEditor->getText(), "Untitled") << name;
    }
}

//==============================================================================
TEST (PresetGallery, PageSetCurrentAndRenameAtBothScales)
{
    PageFixture f;
    f.page.setBounds (0, 0, 1000, 528);
    f.tp->setCurrentProgram (2);
    f.page.selectPresetRow (2);
    // Category 200 has no name, so the page must draw a preset without one.
    f.presets().setByte (5 * 256 + programCategoryOffset, 200);   // no category name

    // The tooltip of a hovered button shows in the tooltip line.
    f.page.libButEntered (f.page.buttons[Plugin_Bank::loadButton], libButLoadPreset);
    EXPECT_EQ (f.page.tooltipLabel->getText(), "Load preset or preset bank from files.");

    for (float scale : { 1.0f, 0.85f })
    {
        const auto suffix = juce::String (scale == 1.0f ? "100" : "085") + ".png";

        // Every third pixel is sampled; more than 20 distinct colours show that the page drew more
        // than a background.
        auto image = f.page.createComponentSnapshot (f.page.getLocalBounds(), true, scale);
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 20u);

        // The selected row (brought to the top) has the highlight pill, the others the dark one.
        if (scale == 1.0f)
        {
            // The list's first row starts at (20, 10) and rows are 34 pixels tall, so these points
            // sit mid-row in row 0 and row 1. Exact colours are checked only at scale 1.0.
            EXPECT_EQ (image.getPixelAt (20 + 150, 10 + 17).getARGB(), 0xff7b7f95u);
            EXPECT_EQ (image.getPixelAt (20 + 150, 10 + 34 + 17).getARGB(), 0xff3b3b43u);
        }
        EXPECT_TRUE (writeGalleryPng (image, "preset-page-" + suffix));

        // Each dialog is snapshotted over the page and cancelled before the next one opens.
        f.page.openSetCurrentDialog();
        EXPECT_TRUE (writeGalleryPng (f.page.createComponentSnapshot (f.page.getLocalBounds(), true, scale),
                                      "preset-set-current-" + suffix));
        f.page.setCurrentDialog->cancelButton->click();

        f.page.askRename();
        EXPECT_TRUE (writeGalleryPng (f.page.createComponentSnapshot (f.page.getLocalBounds(), true, scale),
                                      "preset-rename-" + suffix));
        f.page.renameDialog->cancelButton->click();
    }
}
