/*
 * Tests for the write dialog, first on its own and then inside the whole editor. DialogFixture
 * builds a WriteSnd straight on a TestProcessor's state, already pointed at bank B, slot 5. The
 * helpers below drive it the way mouse clicks would: clickGridRow fakes a grid press and then
 * delivers the grid's change message, and clickLcd marks an LCD area and calls the dialog's
 * listener. EditorFixture wires the full editor to an emulated synth, so pressing WRITE can be
 * checked against the state's mirror bank, the emulator's received messages and the host values.
 * The gallery test renders snapshots over the editor at two sizes.
 */
#include <gtest/gtest.h>

#include "controls/LCD_Comp.h"
#include "controls/RenameCnt.h"
#include "controls/VekBut.h"
#include "core/ParDes.h"
#include "editor/MainComp.h"
#include "librarian/WriteSnd.h"
#include "support/EventTypes.h"
#include "support/GuiTestHelpers.h"
#include "support/HeadlessEditor.h"
#include "support/MophoEmulator.h"
#include "support/TestProcessor.h"

#include <set>

// The dialog is never put on the desktop: the grid gets synthetic presses and
// its (asynchronous) change message is delivered by hand.
namespace
{
    // A press on visible row `shownRow` of the grid, then its change message.
    void clickGridRow (WriteSnd& dialog, int shownRow, juce::ModifierKeys button = leftButton)
    {
        auto& grid = *dialog.grid;
        // x = 100 lies well inside the grid and away from the scroll strip at its right edge.
        // Adding 5 to the row's top edge keeps the press inside the row, not on its border.
        grid.mouseDown (mouseAt (grid, 100, shownRow * grid.rowHeight + 5, button));
        // The grid's change message is asynchronous, so without this the dialog would never see
        // the press.
        grid.dispatchPendingMessages();
    }

    void clickLcd (WriteSnd& dialog, int area)
    {
        // The dialog reads clickArea to tell which LCD field was hit, so it must be set before the
        // listener is called.
        dialog.lcd->clickArea = area;
        dialog.changeListenerCallback (dialog.lcd.get());
    }

    ProgramRecord makeRecord (int seed, const juce::String& name, int category)
    {
        ProgramRecord r;
        for (int b = 0; b < programRecordSize; ++b)
            r[(size_t) b] = (juce::uint8) ((b * 5 + seed * 17 + 1) & 0x7f);
        r[programCategoryOffset] = (juce::uint8) category;
        writeProgramName (r.data(), name);
        return r;
    }

    // A dialog as MainComp opens it: current bank B, slot 5 (B:006), an edit
    // buffer named "Bass" in category 8.
    struct DialogFixture
    {
        DialogFixture()
        {
            tp.state().uiScale = 1.0f;
            // View mode 0 with value 1 shows bank B, and row 5 is slot index 5, displayed
            // one-based as B:006.
            dialog.grid->setView (0, 1);
            dialog.grid->selectRow (5);
            dialog.layoutForSize (1191, 657);
        }

        TestProcessor tp;
        // The arguments are state, bank, zero-based slot, the name padded to 16 characters, and
        // the category.
        WriteSnd dialog { &tp.state(), 1, 5, "Bass            ", 8 };
    };

    // The whole editor, talking to an emulated synth.
    struct EditorFixture : public HeadlessEditor
    {
        EditorFixture()
        {
            synth.connect (*tp.state().ports, tp.state());
            open();
        }

        // Resetting comp in the body destroys the editor before the synth member, which would
        // otherwise go first.
        ~EditorFixture() { comp.reset(); }   // the editor goes before the synth

        MophoEmulator synth;
    };

    ProgramRecord mirrorRecord (MidiCntrState& state, int bank, int slot)
    {
        ProgramRecord r;
        // This reads the plug-in's own mirror of the bank, not the emulator.
        state.getSynthBank (bank)->copyProgramTo (slot, r);
        return r;
    }
}

//==============================================================================
TEST (WriteDialog, OpensOnTheCurrentBankAndSlot)
{
    DialogFixture f;
    auto& d = f.dialog;

    EXPECT_EQ (d.grid->viewMode, 0);
    EXPECT_EQ (d.grid->viewValue, 1);
    EXPECT_EQ (d.grid->selectedRow, 5);
    // Opening scrolls the selected slot to the top row when it fits.
    EXPECT_EQ (d.grid->firstVisibleRow, 5);
    EXPECT_EQ (d.lcd->slotText, "B:006");
    EXPECT_EQ (d.lcd->name, "Bass            ");
    EXPECT_EQ (d.lcd->categoryName, "Soft Bass");

    EXPECT_EQ (d.getDestinationBank(), 1);
    EXPECT_EQ (d.getDestinationSlot(), 5);
    EXPECT_EQ (d.getDestinationName(), "Bass            ");
    EXPECT_EQ (d.getDestinationCategory(), 8);
    // Until a rename, destinationName stays empty and getDestinationName reports the name given to
    // the constructor.
    EXPECT_TRUE (d.destinationName.isEmpty());
}

TEST (WriteDialog, LayoutAtScaleOne)
{
    DialogFixture f;
    auto& d = f.dialog;

    // The dialog sits 23 pixels down. The frame is inset 33 on each side (1191 - 66 = 1125) and 8
    // in height (657 - 8 = 649).
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 23, 1191, 657));
    EXPECT_EQ (d.frameBounds, juce::Rectangle<int> (33, 2, 1125, 649));

    const struct { juce::Component* c; juce::Rectangle<int> r; } places[] = {
        { d.bankAButton.get(), { 320, 93, 70, 18 } },
        { d.bankBButton.get(), { 320, 129, 70, 18 } },
        { d.bankCButton.get(), { 320, 165, 70, 18 } },
        { d.lcd.get(), { 420, 12, 180, 43 } },
        { d.grid.get(), { 420, 87, 350, 546 } },
        { d.cancelButton.get(), { 800, 579, 70, 18 } },
        { d.writeButton.get(), { 800, 615, 70, 18 } },
    };
    for (const auto& p : places)
    {
        EXPECT_EQ (p.c->getBounds(), p.r);
        EXPECT_TRUE (p.c->isVisible());
    }
    EXPECT_EQ (d.grid->getVisibleRows(), 21);

    // A smaller interface scale moves only the frame's sides.
    f.tp.state().uiScale = 0.85f;
    d.layoutForSize (1012, 550);
    // At 0.85 the inset becomes 28 (33 × 0.85 ≈ 28.05), so 1012 - 56 = 956. The grid keeps its top
    // at 87 but moves left and gets shorter.
    EXPECT_EQ (d.frameBounds, juce::Rectangle<int> (28, 2, 956, 542));
    EXPECT_EQ (d.grid->getBounds(), juce::Rectangle<int> (331, 87, 350, 416));
}

TEST (WriteDialog, TheDestinationFollowsGridClicksNotBankButtons)
{
    DialogFixture f;
    auto& d = f.dialog;

    // BANK C shows bank C with nothing selected; the destination stays B:006.
    d.bankCButton->notifyListeners();
    EXPECT_EQ (d.grid->viewValue, 2);
    // Bank C does not hold the destination, so no row is highlighted.
    EXPECT_EQ (d.grid->selectedRow, -1);
    EXPECT_EQ (d.lcd->slotText, "B:006");
    EXPECT_EQ (d.getDestinationBank(), 1);
    EXPECT_EQ (d.getDestinationSlot(), 5);

    // A row of bank C moves it.
    clickGridRow (d, 3);
    // Row 3 of bank C is slot index 3, displayed one-based as C:004.
    EXPECT_EQ (d.lcd->slotText, "C:004");
    EXPECT_EQ (d.getDestinationBank(), 2);
    EXPECT_EQ (d.getDestinationSlot(), 3);

    // So does a right-click (no menu opens), also after scrolling.
    d.bankAButton->notifyListeners();
    // Scrolling to 40 makes visible row 2 slot index 42, which is displayed as A:043.
    d.grid->setScrollValue (40);
    clickGridRow (d, 2, rightButton);
    EXPECT_EQ (d.lcd->slotText, "A:043");
    EXPECT_EQ (d.getDestinationBank(), 0);
    EXPECT_EQ (d.getDestinationSlot(), 42);

    // A press on the grid's scroll strip selects no row and moves nothing.
    auto& grid = *d.grid;
    // width - 5 falls on the scroll strip rather than on a row.
    grid.mouseDown (mouseAt (grid, grid.getWidth() - 5, 100));
    grid.dispatchPendingMessages();
    EXPECT_EQ (d.lcd->slotText, "A:043");
    EXPECT_EQ (d.getDestinationSlot(), 42);
}

TEST (WriteDialog, RenameBoxKeepsTheChosenName)
{
    DialogFixture f;
    auto& d = f.dialog;

    clickLcd (d, lcdNameArea);
    ASSERT_TRUE (d.renameOpen);
    ASSERT_NE (d.renameBox, nullptr);
    // The box shows the name without its padding spaces.
    EXPECT_EQ (d.renameBox->editor->getText(), "Bass");
    // The box sits at the LCD's x (420) and 10 pixels below its top (12 + 10).
    EXPECT_EQ (d.renameBox->getPosition(), juce::Point<int> (420, 22));

    // A second click on the name while it is open opens no second box.
    auto* box = d.renameBox.get();
    clickLcd (d, lcdNameArea);
    EXPECT_EQ (d.renameBox.get(), box);

    d.renameBox->editor->setText ("New", false);
    d.renameBox->okButton->notifyListeners();
    EXPECT_FALSE (d.renameOpen);
    EXPECT_EQ (d.renameBox, nullptr);
    // Only the seven laid-out children remain, so the box was removed as well as closed.
    EXPECT_EQ (d.getNumChildComponents(), 7);
    // The kept name is padded back to 16 characters, while the LCD and getDestinationName show it
    // trimmed.
    EXPECT_EQ (d.destinationName, "New             ");
    EXPECT_EQ (d.lcd->name, "New");
    EXPECT_EQ (d.getDestinationName(), "New");

    // Reopened, the box starts with the new name; Cancel keeps it.
    clickLcd (d, lcdNameArea);
    EXPECT_EQ (d.renameBox->editor->getText(), "New");
    d.renameBox->editor->setText ("Other", false);
    d.renameBox->cancelButton->notifyListeners();
    EXPECT_FALSE (d.renameOpen);
    EXPECT_EQ (d.getDestinationName(), "New");

    // Longer texts are cut to 16 for the name kept, as the box allows.
    d.setDestinationName ("Seventeen chars!!");
    // "Seventeen chars!!" has 17 characters, so the last "!" is dropped.
    EXPECT_EQ (d.destinationName, "Seventeen chars!");
}

TEST (WriteDialog, CategoryFieldOpensTheMenuAndTheSlotFieldNothing)
{
    DialogFixture f;
    auto& d = f.dialog;
    int menus = 0;
    int answer = 0;
    // The menu is replaced by a callback that answers at once with `answer`, so no popup is needed
    // and each opening is counted.
    d.showCategoryMenu = [&] (juce::Component*, std::function<void (int)> chosen) { ++menus; chosen (answer); };

    const struct { int area; int answer; int menus; int category; const char* shown; } clicks[] = {
        { lcdCategoryArea, 3, 1, 3, "Strings" },
        { lcdCategoryArea, -1, 1, 3, "Strings" },       // dismissed
        { lcdCategoryArea, 25, 1, 25, "Arpeggiator" },
        { lcdSlotArea, 4, 0, 25, "Arpeggiator" },
    };
    for (const auto& c : clicks)
    {
        menus = 0;
        answer = c.answer;
        clickLcd (d, c.area);
        EXPECT_EQ (menus, c.menus);
        EXPECT_EQ (d.getDestinationCategory(), c.category);
        EXPECT_EQ (d.lcd->categoryName, c.shown);
    }

    // None of these clicks opened the rename box or moved the destination.
    EXPECT_FALSE (d.renameOpen);
    EXPECT_EQ (d.lcd->slotText, "B:006");
}

//==============================================================================
// Through the editor: WRITE reaches the synth as a program dump and the mirror,
// and the written slot becomes the current program.

TEST (WriteDialogInEditor, WriteSendsTheDumpStoresTheMirrorAndSelectsTheSlot)
{
    EditorFixture f;
    auto& state = f.state();
    state.currentBank = 1;
    state.currentSlot = 5;
    const auto edit = makeRecord (3, "Bass", 8);
    state.programBank->setEditBufferRecord (edit);

    f.comp->showWriteDialog (true);
    auto* dialog = f.comp->writeDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->lcd->slotText, "B:006");
    EXPECT_EQ (dialog->grid->selectedRow, 5);
    EXPECT_EQ (dialog->grid->firstVisibleRow, 5);

    // Destination C:011, renamed "Written", category Brass (12).
    dialog->bankCButton->notifyListeners();
    // Row 10 of bank C is slot 10, displayed as C:011.
    clickGridRow (*dialog, 10);
    clickLcd (*dialog, lcdNameArea);
    dialog->renameBox->editor->setText ("Written", false);
    dialog->renameBox->okButton->notifyListeners();
    dialog->showCategoryMenu = [] (juce::Component*, std::function<void (int)> chosen) { chosen (12); };
    clickLcd (*dialog, lcdCategoryArea);

    // The neighbouring slot is kept so the test can prove the write touched only slot 10.
    const auto otherSlots = mirrorRecord (state, 2, 9);
    // Clearing the queued events and the received messages here means the checks below count only
    // what WRITE produces.
    state.drainEvents();
    f.synth.clearReceived();

    dialog->writeButton->notifyListeners();

    // Except for the new name and category, the expected record is the edit buffer byte for byte.
    auto expected = edit;
    writeProgramName (expected.data(), "Written");
    expected[programCategoryOffset] = 12;

    EXPECT_FALSE (f.comp->writeDialogShown);
    EXPECT_EQ (f.comp->writeDialog, nullptr);
    EXPECT_EQ (mirrorRecord (state, 2, 10), expected);
    EXPECT_EQ (mirrorRecord (state, 2, 9), otherSlots);
    EXPECT_EQ (countOf (state.drainEvents(), bankChanged), 1);

    // Exactly one program dump went out, for bank C slot 10, carrying the program.
    ASSERT_TRUE (f.synth.waitUntilIdle());
    std::uint8_t dump[programDumpSize];
    makeProgramDumpBytes (2, 10, expected.data(), expected.size(), dump);
    int dumps = 0;
    for (const auto& message : f.synth.getReceived())
        if (message.size() > 4 && message[0] == 0xf0 && message[3] == 0x02)
        {
            ++dumps;
            EXPECT_EQ (message, MophoEmulator::Bytes (dump, dump + programDumpSize));
        }
    EXPECT_EQ (dumps, 1);

    const auto onSynth = f.synth.getProgram (2, 10);
    EXPECT_TRUE (std::equal (onSynth.begin(), onSynth.end(), expected.begin()));

    // Then the written slot is the current program of the synth, the plug-in
    // and the host: bank select and program change follow the dump.
    const auto received = f.synth.getReceived();
    const auto dumpAt = std::find_if (received.begin(), received.end(),
                                      [] (const auto& m) { return m.size() > 4 && m[0] == 0xf0 && m[3] == 0x02; });
    ASSERT_NE (dumpAt, received.end());
    // After the dump come exactly a bank select (controller 32, value 2) and a program change to
    // 10, both on channel 1.
    EXPECT_EQ (std::vector<MophoEmulator::Bytes> (dumpAt + 1, received.end()),
               (std::vector<MophoEmulator::Bytes> { { 0xb0, 32, 2 }, { 0xc0, 10 } }));
    // The program change leaves the written program in the emulator's edit buffer.
    const auto synthEdit = f.synth.getEditBuffer();
    EXPECT_TRUE (std::equal (synthEdit.begin(), synthEdit.end(), expected.begin()));

    EXPECT_EQ (state.currentBank.load(), 2);
    EXPECT_EQ (state.currentSlot.load(), 10);
    EXPECT_EQ (state.programBank->getEditBufferRecord(), expected);

    // Calling the processor's listener directly makes it publish the new bank and program to the
    // host.
    f.tp->changeListenerCallback (&state);
    EXPECT_EQ (f.tp->getHostValue (HostParameterIndex::bank), 2);
    EXPECT_EQ (f.tp->getHostValue (HostParameterIndex::program), 10);
}

TEST (WriteDialogInEditor, ALateSlotIsSelectedAndTheGridStaysFull)
{
    EditorFixture f;
    f.state().currentBank = 2;
    f.state().currentSlot = 120;

    f.comp->showWriteDialog (true);
    auto& grid = *f.comp->writeDialog->grid;
    EXPECT_EQ (grid.viewValue, 2);
    EXPECT_EQ (grid.selectedRow, 120);
    // Slot 120 cannot be the top row without leaving empty rows below slot 127, so the last full
    // page is shown. With 21 visible rows, that page starts at 107.
    EXPECT_EQ (grid.firstVisibleRow, 128 - grid.getVisibleRows());
    EXPECT_EQ (f.comp->writeDialog->lcd->slotText, "C:121");
}

TEST (WriteDialogInEditor, AnUntouchedDialogWritesToTheCurrentSlotNeverA001)
{
    EditorFixture f;
    auto& state = f.state();
    state.currentBank = 1;
    state.currentSlot = 5;
    const auto edit = makeRecord (4, "Keep Me", 2);
    state.programBank->setEditBufferRecord (edit);
    // A:001 is recorded so the test can prove an untouched dialog does not fall back to slot 0 of
    // bank 0.
    const auto a001 = mirrorRecord (state, 0, 0);

    f.comp->showWriteDialog (true);
    f.comp->writeDialog->writeButton->notifyListeners();

    EXPECT_EQ (mirrorRecord (state, 1, 5), edit);
    EXPECT_EQ (mirrorRecord (state, 0, 0), a001);
    ASSERT_TRUE (f.synth.waitUntilIdle());
    const auto onSynth = f.synth.getProgram (1, 5);
    EXPECT_TRUE (std::equal (onSynth.begin(), onSynth.end(), edit.begin()));

    // CANCEL writes nothing.
    const auto before = mirrorRecord (state, 1, 5);
    // A different edit buffer makes any write by CANCEL show up in the mirror.
    state.programBank->setEditBufferRecord (makeRecord (5, "Not Written", 1));
    f.comp->showWriteDialog (true);
    // Messages sent while the dialog opens are cleared, so the loop below sees only what CANCEL
    // sends.
    f.synth.clearReceived();
    f.comp->writeDialog->cancelButton->notifyListeners();
    EXPECT_FALSE (f.comp->writeDialogShown);
    EXPECT_EQ (mirrorRecord (state, 1, 5), before);
    ASSERT_TRUE (f.synth.waitUntilIdle());
    for (const auto& message : f.synth.getReceived())
        EXPECT_FALSE (message.size() > 4 && message[0] == 0xf0 && message[3] == 0x02);
}

//==============================================================================
TEST (WriteDialogGallery, OverTheEditorAtBothSizes)
{
    for (int width : { 1191, 1012 })
    {
        SCOPED_TRACE (width);
        EditorFixture f;
        // The height keeps the 1191:700 ratio, so 1012 gives 594.8, rounded to 595.
        const int height = juce::roundToInt (width * 700.0 / 1191.0);
        f.comp->setSize (width, height);
        f.state().currentBank = 1;
        f.state().currentSlot = 5;
        f.state().programBank->setEditBufferRecord (makeRecord (3, "Bass Walker", 8));

        f.comp->showWriteDialog (true);
        auto* dialog = f.comp->writeDialog.get();
        ASSERT_NE (dialog, nullptr);

        for (const char* variant : { "", "rename-" })
        {
            // The first pass snaps the plain dialog. The second opens the rename box on the same
            // dialog and snaps it again.
            if (juce::String (variant).isNotEmpty())
                clickLcd (*dialog, lcdNameArea);

            auto image = f.comp->createComponentSnapshot (f.comp->getLocalBounds(), true, 1.0f);

            // The frame's fill inside, the dimmed editor outside it.
            const auto frame = dialog->frameBounds.translated (0, 23);
            // This point, 60 pixels in from the frame's left and 20 above its bottom, should show
            // the frame's fill colour.
            EXPECT_EQ (image.getPixelAt (frame.getX() + 60, frame.getBottom() - 20).getARGB(), 0xff212326u);
            std::set<juce::uint32> colours;
            for (int y = 23; y < height; y += 4)
                for (int x = 0; x < width; x += 4)
                    colours.insert (image.getPixelAt (x, y).getARGB());
            // Sampling every fourth pixel below the dialog's top, more than 50 distinct colours
            // shows the editor is still drawn behind the dialog rather than covered flat.
            EXPECT_GT (colours.size(), 50u);

            // This gives names such as "write-dialog-rename-1012x595.png".
            ASSERT_TRUE (writeGalleryPng (image, "write-dialog-" + juce::String (variant) + juce::String (width)
                                                     + "x" + juce::String (height) + ".png"));
        }
    }
}
