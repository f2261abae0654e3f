// JUCE's window layer declares its display connection with this flag.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/AppBar.h"
#include "controls/KeyPlayer.h"
#include "controls/WinMovCan.h"
#include "core/FileMan.h"
#include "core/ParDes.h"
#include "editor/MainComp.h"
#include "librarian/CatContainer.h"
#include "librarian/LibBut.h"
#include "librarian/LibClass.h"
#include "librarian/Lib_Manager_Win.h"
#include "librarian/PresetPage.h"
#include "librarian/TextInputCont.h"
#include "support/GuiTestHelpers.h"
#include "support/ProgramRecords.h"
#include "support/TestProcessor.h"

#include <vector>

// The library window's shell and its shared widgets, headless (the window is
// kept off the desktop), plus one pass on a real display when there is one.
namespace
{
    // Logs every LibBut callback as "<name> <event> <id>" into a vector shared by several
    // recorders, so a single log shows the order in which the listeners were called.
    struct ButtonRecorder : public LibButListener
    {
        // The log is held by reference, so the vector passed in must outlive the recorder.
        explicit ButtonRecorder (std::vector<juce::String>& sharedLog, juce::String nameToUse)
            : log (sharedLog), name (std::move (nameToUse)) {}

        void libButClicked (LibBut*, int id) override { log.push_back (name + " clicked " + juce::String (id)); }
        void libButEntered (LibBut*, int id) override { log.push_back (name + " entered " + juce::String (id)); }
        void libButExited (LibBut*, int id) override  { log.push_back (name + " exited " + juce::String (id)); }

        // The caller's vector, not owned here; every recorder built on the same vector appends to
        // it.
        std::vector<juce::String>& log;
        juce::String name;
    };

    // Turns each dialog answer into "ok|no|cancel <kind> <type>", so a whole sequence of answers
    // can be checked with one vector comparison.
    struct AnswerRecorder : public textmsgListener
    {
        void textOk (int kind, int type) override     { answers.push_back ("ok " + juce::String (kind) + " " + juce::String (type)); }
        void textNo (int kind, int type) override     { answers.push_back ("no " + juce::String (kind) + " " + juce::String (type)); }
        void textCancel (int kind, int type) override { answers.push_back ("cancel " + juce::String (kind) + " " + juce::String (type)); }

        std::vector<juce::String> answers;
    };

    // Collects the tool codes a WinMovCan reports. The window tests use it to see that DONE and a
    // double-click ask for closeTool instead of hiding the window themselves.
    struct ToolRecorder : public winToolListener
    {
        void winToolClicked (WinMovCan*, int toolCode) override { tools.push_back (toolCode); }
        std::vector<int> tools;
    };

    // Keeps category numbers in the order the container reports them.
    struct CategoryRecorder : public CatListener
    {
        void categoryChosen (int category) override { chosen.push_back (category); }
        std::vector<int> chosen;
    };

    // Ten records with ids 0 to 9, distinct names and the categories listed beside them. The
    // library tests count on exactly ten rows.
    std::vector<ProgramRecord> namedRecords()
    {
        const char* names[] = { "Fat Saw Bass", "Glass Keys", "Warm Strings", "Sync Lead", "Noise Sweep",
                                "Sub Thump", "Choir Pad", "Arp Bells", "Brass Stab", "Tape Organ" };
        // categories[i] pairs with names[i]. For example, record 6 "Choir Pad" gets category 24,
        // which the gallery filter relies on.
        const int categories[] = { 9, 1, 3, 7, 23, 11, 24, 25, 12, 2 };

        std::vector<ProgramRecord> out;
        // The bound 10 matches the length of both arrays.
        for (int i = 0; i < 10; ++i)
            out.push_back (makeRecord (i, names[i], categories[i]));
        return out;
    }

    // Replaces the automatic library file on disk with the image of these records, so the next
    // load of the LIBRARY page reads them.
    void writeAutomaticFile (const std::vector<ProgramRecord>& records)
    {
        const auto image = libraryImage (records);
        // Inside a void helper, a failed ASSERT_TRUE returns only from this helper. The calling
        // test goes on running but is marked as failed.
        ASSERT_TRUE (LibraryModel::getAutomaticFile().replaceWithData (image.getData(), image.getSize()));
    }

    // Snapshot of the automatic file's current bytes, used to show whether closing the editor
    // rewrote it.
    juce::MemoryBlock automaticFileBytes() { return bytesOf (LibraryModel::getAutomaticFile()); }

    // The window as the editor builds it, off the desktop.
    struct OffDesktopWindow
    {
        // Builds the window around the test processor, then sizes the content to 1000 by 620. The
        // tests expect that size to carry through to the window and to the 1000-wide pages.
        OffDesktopWindow()
        {
            window = std::make_unique<Lib_Manager_Win> (tp.processor.get(), false);
            content().setSize (1000, 620);
        }

        // Dereferenced without a check: every test that uses it needs the window to have built its
        // content.
        Lib_Manager_Comp& content() { return *window->getContent(); }

        // Declared before window, so the processor is constructed first and destroyed after the
        // window that was given its pointer.
        TestProcessor tp;
        std::unique_ptr<Lib_Manager_Win> window;
    };
}

//==============================================================================
TEST (LibraryWidgets, LibButFiresOnThePressLastListenerFirst)
{
    // No setSize here: the checks below expect a 60 by 40 default from the constructor.
    LibBut button ("SAVE", libButSave, 12.0f);
    EXPECT_EQ (button.getWidth(), 60);
    EXPECT_EQ (button.getHeight(), 40);

    std::vector<juce::String> log;
    // Both recorders write to one log so that the order across listeners becomes visible.
    ButtonRecorder first (log, "first"), second (log, "second");
    button.addListener (&first);
    button.addListener (&second);
    // A second add of the same listener must not make it fire twice; the expected log has each
    // event once per listener.
    button.addListener (&first);      // already there: ignored

    // The expected log shows each event reaching second before first, so the listeners are called
    // newest first.
    button.mouseEnter (mouseAt (button, 5, 5));
    button.mouseDown (mouseAt (button, 5, 5));
    // Releasing outside changes nothing: the command ran on the press.
    button.mouseUp (mouseAt (button, 500, 500));
    button.mouseExit (mouseAt (button, 500, 500));

    // libButSave is reported as id 1209 in all six entries. Enter, press and exit each produce
    // exactly one pair of entries.
    EXPECT_EQ (log, (std::vector<juce::String> { "second entered 1209", "first entered 1209",
                                                 "second clicked 1209", "first clicked 1209",
                                                 "second exited 1209", "first exited 1209" }));
}

TEST (LibraryWidgets, LibButDrawsItsCaptionOverTheBody)
{
    LibBut button ("DONE", libButOk, 12.0f);
    // At 34 pixels high with a 24-pixel body centred vertically, (34 - 24) / 2 = 5 rows stay empty
    // above the body.
    button.setSize (100, 34);
    // Renders the button off screen, so no window or display is needed.
    const auto image = paintToImage (button);

    // Some pixel of the caption is near white, and the body covers the middle row.
    EXPECT_GT (countPixels (image, { 30, 10, 40, 14 }, [] (juce::Colour c) { return c.getBrightness() > 0.8f; }), 0);
    // The body image exists once the button has painted.
    EXPECT_TRUE (button.bodyImage.isValid());
    // Row 17 is the vertical middle of the 34-pixel button, inside the body, so it is almost
    // opaque.
    EXPECT_GT (image.getPixelAt (10, 17).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (10, 1).getAlpha(), 0);     // above the 24-pixel body
}

//==============================================================================
TEST (LibraryWidgets, DialogLaysOutItsButtonsByTheirCaptions)
{
    // One layout scenario: the captions given to setUp, the category passed (-1 for none) and
    // where each button should end up.
    struct Case
    {
        const char* name;
        const char* cancel;
        const char* ok;
        const char* no;
        int category;
        // Expected x of OK, NO, Cancel (-1: hidden) and the buttons' y.
        int okX, noX, cancelX, y;
    };

    // The dialog is 1000 wide, as on the LIBRARY page.
    const Case cases[] =
    {
        { "question: YES, NO, CANCEL",   "CANCEL", "YES", "NO", -1,   330, 450, 570, 116 },
        { "message on the NO button",    "",       "",    "OK", -1,   -1,  450, -1,  116 },
        { "OK and CANCEL",               "CANCEL", "OK",  "",   -1,   390, -1,  510, 116 },
        { "with the category field",     "CANCEL", "OK",  "",   5,    390, -1,  510, 136 },
    };

    // Each case builds a fresh dialog, so no state carries over from the previous case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TextInputCont d;
        d.setBounds (0, 0, 1000, 528);
        // Arguments in order: message, text, CANCEL caption, OK caption, NO caption, category,
        // kind, type. An empty caption leaves that button hidden.
        d.setUp ("Message", "text", c.cancel, c.ok, c.no, c.category, textDialogAppendOrSave, 5);

        // Pairs each button with its expected x; -1 means the button must be hidden, and its
        // bounds are then not checked.
        const std::pair<LibBut*, int> expected[] = { { d.okButton.get(), c.okX }, { d.noButton.get(), c.noX }, { d.cancelButton.get(), c.cancelX } };
        for (auto [button, x] : expected)
        {
            SCOPED_TRACE (button->caption);
            EXPECT_EQ (button->isVisible(), x >= 0);
            if (x >= 0)
            {
                EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (x, c.y, 100, 34));
            }
        }

        // The text editor does not move with the buttons: (1000 - 280) / 2 = 360 centres it in
        // every case.
        EXPECT_EQ (d.textEditor->getBounds(), juce::Rectangle<int> (360, 64, 280, 24));
        EXPECT_EQ (d.messageLabel.getText(), "Message");
        // The category field is shown only for a category of 0 or more.
        EXPECT_EQ (d.isCategoryFieldShown(), c.category >= 0);
    }

    // A single button shown on the NO button stands in the middle.
    TextInputCont d;
    d.setBounds (0, 0, 600, 400);
    // Only the NO caption is set. The 100-wide button then sits at x 250 of the 600-wide dialog,
    // centred on 300.
    d.setUp ("Only", {}, {}, {}, "OK", -1, textDialogMessage, 0);
    EXPECT_EQ (d.noButton->getBounds().getCentreX(), 300);
}

TEST (LibraryWidgets, DialogCategoryFieldOpensTheMenuOnlyInsideIt)
{
    TextInputCont d;
    d.setBounds (0, 0, 600, 400);

    int menus = 0;
    std::function<void (int)> answer;
    // Replaces the real popup with a capture. The callback is kept in answer, so the test can pick
    // a result later.
    d.showCategoryMenu = [&] (juce::Component* target, std::function<void (int)> onChosen)
    {
        // The menu is anchored to the dialog's text editor.
        EXPECT_EQ (target, d.textEditor.get());
        ++menus;
        answer = std::move (onChosen);
    };

    // No field shown: a press where it would be does nothing.
    d.setUp ("Rename", "Name", "CANCEL", "OK", {}, -1, textDialogRename, 0);
    // (300, 109) lies inside the area the field takes once shown. The press is ignored here only
    // because no category was given.
    d.mouseDown (mouseAt (d, 300, 109));
    EXPECT_EQ (menus, 0);

    d.setUp ("Rename", "Name", "CANCEL", "OK", {}, 3, textDialogRename, 0);
    // 280 wide centred in 600 gives x 160; the area spans y 94 to 123.
    EXPECT_EQ (d.getCategoryArea(), juce::Rectangle<int> (160, 94, 280, 30));
    // The field shows the category's name in upper case.
    EXPECT_EQ (d.categoryText, ParDes::getCategoryName (3).toUpperCase());

    // On its edge: nothing; strictly inside: the menu.
    d.mouseDown (mouseAt (d, 160, 109));
    d.mouseDown (mouseAt (d, 300, 94));
    EXPECT_EQ (menus, 0);
    // 140 pixels in from the left edge and 15 below the top edge, so strictly inside.
    d.mouseDown (mouseAt (d, 300, 109));
    ASSERT_EQ (menus, 1);

    // A result of 0 keeps the category already set.
    answer (0);     // dismissed
    EXPECT_EQ (d.getCategory(), 3);
    // Menu results are the category plus one, so 13 selects category 12.
    answer (12 + 1);
    EXPECT_EQ (d.getCategory(), 12);
    // Choosing a category also refreshes the upper-case text shown in the field.
    EXPECT_EQ (d.categoryText, ParDes::getCategoryName (12).toUpperCase());
}

TEST (LibraryWidgets, DialogAnswersCarryTheKindAndTypeAndNeverHideIt)
{
    TextInputCont d;
    AnswerRecorder r;
    // A raw pointer is registered; r outlives d's use of it in this scope.
    d.addListener (&r);
    d.setVisible (true);
    // textDialogAppendOrSave is reported as kind 256, and the type 5 passed here comes back
    // unchanged in every answer.
    d.setUp ("Append Programs?", {}, "CANCEL", "YES", "NO", -1, textDialogAppendOrSave, 5);

    // click() goes through the button's press path without any mouse events.
    d.okButton->click();
    d.noButton->click();
    d.cancelButton->click();

    EXPECT_EQ (r.answers, (std::vector<juce::String> { "ok 256 5", "no 256 5", "cancel 256 5" }));
    // The dialog stays visible after every answer: hiding it is left to whoever listens.
    EXPECT_TRUE (d.isVisible());
}

//==============================================================================
TEST (LibraryWidgets, CategoryButtonsReadTheirNamesAndReportTheirNumber)
{
    CatContainer c;
    // Called directly because the container has no parent that would size and lay it out.
    c.layoutButtons();

    // Index 0 and index 26 have fixed captions; the ones between read ParDes category names, as
    // index 9 shows.
    ASSERT_EQ (c.buttons.size(), 27);
    EXPECT_EQ (c.buttons[0]->caption, "-----");
    EXPECT_EQ (c.buttons[9]->caption, ParDes::getCategoryName (9).toUpperCase());
    EXPECT_EQ (c.buttons[26]->caption, "LIST ALL");

    // Rows of four, 46 apart; the count label 18 below its button; LIST ALL in the last column.
    EXPECT_EQ (c.buttons[0]->getBounds(), juce::Rectangle<int> (0, 0, 100, 18));
    EXPECT_EQ (c.buttons[7]->getBounds(), juce::Rectangle<int> (330, 46, 100, 18));
    EXPECT_EQ (c.buttons[25]->getBounds(), juce::Rectangle<int> (110, 276, 100, 18));
    // LIST ALL follows button 25 in row 6, but sits in column 3 (x 330) instead of column 2.
    EXPECT_EQ (c.buttons[26]->getBounds(), juce::Rectangle<int> (330, 276, 100, 18));
    // 46 + 18 = 64 for the label under button 7.
    EXPECT_EQ (c.countLabels[7]->getBounds(), juce::Rectangle<int> (330, 64, 100, 18));

    CategoryRecorder r;
    c.addListener (&r);

    // A button's change message (its release inside it) names the button.
    c.buttons[14]->sendChangeMessage();
    c.buttons[14]->dispatchPendingMessages();
    c.buttons[26]->sendChangeMessage();
    c.buttons[26]->dispatchPendingMessages();
    // The listener receives the button's index, including 26 for LIST ALL.
    EXPECT_EQ (r.chosen, (std::vector<int> { 14, 26 }));
}

//==============================================================================
TEST (LibraryWindow, OpensOnThePresetBankPage)
{
    OffDesktopWindow w;
    auto& c = w.content();

    EXPECT_EQ (c.getPageName(), "PRESET BANK");
    EXPECT_TRUE (c.hasPresetBankPage());
    // The LIBRARY page is not built until its tab is first clicked.
    EXPECT_EQ (c.getLibraryPage(), nullptr);
    ASSERT_NE (c.getPresetBankPage(), nullptr);
    // Pages sit below the 50-pixel tab area and are 528 high, the height the dialog tests use.
    EXPECT_EQ (c.getPresetBankPage()->getBounds(), juce::Rectangle<int> (0, 50, 1000, 528));
    EXPECT_EQ (w.window->getWidth(), 1000);
    EXPECT_EQ (w.window->getHeight(), 620);

    // The tabs are 100 wide and 10 apart.
    EXPECT_EQ (c.tabs[Lib_Manager_Comp::presetBankTab]->getBounds(), juce::Rectangle<int> (20, 22, 100, 34));
    EXPECT_EQ (c.tabs[Lib_Manager_Comp::libraryTab]->getBounds(), juce::Rectangle<int> (130, 22, 100, 34));
    EXPECT_EQ (c.titleBar->getBounds(), juce::Rectangle<int> (980, 6, 18, 22));
    EXPECT_EQ (c.keyPlayer->getBounds(), juce::Rectangle<int> (100, 4, 200, 20));
    EXPECT_EQ (c.keyPlayer->mode, KeyPlayClass::modeLibraryWindow);

    // The current preset: 0 when none was current.
    EXPECT_EQ (w.tp.state().currentProgram.load(), 0);
    // A negative current program is replaced by 0 when the preset bank page is shown again.
    w.tp.state().currentProgram = -1;
    c.showPresetBankPage();
    EXPECT_EQ (w.tp.state().currentProgram.load(), 0);
}

TEST (LibraryWindow, TheLibraryTabLoadsTheAutomaticFileOnce)
{
    OffDesktopWindow w;
    auto& c = w.content();
    const auto records = namedRecords();
    // The file is written after the window exists but before the tab is clicked, so the page reads
    // it on its first opening.
    writeAutomaticFile (records);

    // Nothing is read before the tab is clicked.
    EXPECT_EQ (c.getLibraryPage(), nullptr);

    // The first click builds the LIBRARY page and loads the automatic file into its list.
    c.tabs[Lib_Manager_Comp::libraryTab]->click();
    auto* page = c.getLibraryPage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (c.getPageName(), "LIBRARY");
    EXPECT_EQ (page->list->getNumRecords(), 10);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 50, 1000, 528));

    // The preset page is moved off the window and hidden.
    auto* presetPage = c.getPresetBankPage();
    EXPECT_FALSE (presetPage->isVisible());
    // A page is hidden and parked at (-1000, -1000) with a 20 by 20 size instead of being removed,
    // so it keeps its state.
    EXPECT_EQ (presetPage->getBounds(), juce::Rectangle<int> (-1000, -1000, 20, 20));

    // Back and forth: the same page, not read again.
    writeAutomaticFile ({ records[0] });
    c.tabs[Lib_Manager_Comp::presetBankTab]->click();
    EXPECT_EQ (c.getPageName(), "PRESET BANK");
    EXPECT_FALSE (page->isVisible());
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (-1000, -1000, 20, 20));
    EXPECT_TRUE (presetPage->isVisible());

    c.tabs[Lib_Manager_Comp::libraryTab]->click();
    // The same page object comes back, not a new one.
    EXPECT_EQ (c.getLibraryPage(), page);
    EXPECT_EQ (page->list->getNumRecords(), 10);
}

// An automatic file too large to load is named on the page when the tab opens
// it, in full on the dialog's one line, and is left on disk as it was.
TEST (LibraryWindow, AnAutomaticFileTooLargeToLoadIsNamedWhenTheTabOpens)
{
    OffDesktopWindow w;
    auto& c = w.content();
    const auto file = LibraryModel::getAutomaticFile();
    // create() makes sure the file exists before resize_file grows it.
    ASSERT_TRUE (file.create());
    // resize_file fills the new length with zero bytes, one byte past the largest size the format
    // accepts.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) LibraryFileFormat::maxFileBytes + 1);

    c.tabs[Lib_Manager_Comp::libraryTab]->click();
    auto* page = c.getLibraryPage();
    ASSERT_NE (page, nullptr);
    // Opening the tab shows the dialog at once, covering the whole page.
    ASSERT_TRUE (page->isDialogShown());
    EXPECT_EQ (page->dialog->getBounds(), page->getLocalBounds());

    auto& label = page->dialog->messageLabel;
    EXPECT_TRUE (label.getText().contains ("too large"));
    // The measured width of the message is no wider than the label, so the whole text fits on one
    // line.
    EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()), (float) label.getWidth());

    // The dialog is dismissed and the window destroyed before the size check, so neither closing
    // path may rewrite or shorten the file.
    page->hideDialog();
    w.window.reset();
    EXPECT_EQ (file.getSize(), LibraryFileFormat::maxFileBytes + 1);
}

TEST (LibraryWindow, DoneAndADoubleClickHideTheWindowThroughTheTitleBar)
{
    OffDesktopWindow w;
    auto& c = w.content();
    ToolRecorder tools;
    // Added straight to the title bar's listener list, beside whatever the window registered.
    c.titleBar->listeners.add (&tools);

    c.tabs[Lib_Manager_Comp::libraryTab]->click();
    auto* page = c.getLibraryPage();

    // DONE does not hide anything itself; it makes the title bar report closeTool.
    page->buttons[LibClass::doneButton]->click();
    EXPECT_EQ (tools.tools, (std::vector<int> { WinMovCan::closeTool }));

    // A double-click on the list at (50, 10) takes the same path as DONE.
    page->list->mouseDoubleClick (mouseAt (*page->list, 50, 10));
    EXPECT_EQ (tools.tools, (std::vector<int> { WinMovCan::closeTool, WinMovCan::closeTool }));

    c.tabs[Lib_Manager_Comp::presetBankTab]->click();
    // The preset bank page's DONE button sends the third closeTool.
    c.getPresetBankPage()->buttons[Plugin_Bank::doneButton]->click();
    EXPECT_EQ (tools.tools.size(), 3u);
}

TEST (LibraryWindow, TheStripAndTheTopEdgeDragTheWindow)
{
    OffDesktopWindow w;
    auto& c = w.content();
    // Worked numbers start from the window at (200, 100).
    w.window->setTopLeftPosition (200, 100);

    // The strip reports in the content's coordinates.
    auto& strip = *c.keyPlayer;
    // The strip sits at (100, 4) in the content, so strip (10, 5) is content (110, 9).
    strip.mouseDown (mouseAt (strip, 10, 5));                 // content (110, 9)
    strip.mouseDrag (dragAt (strip, 35, 12));                 // content (135, 16)
    // The drag moves by (25, 7), giving (200 + 25, 100 + 7) = (225, 107).
    EXPECT_EQ (w.window->getPosition(), juce::Point<int> (225, 107));

    // The top 20 pixels of the content drag it too, by exactly the movement.
    c.mouseDown (mouseAt (c, 500, 10));
    // From (500, 10) to (480, 40) is a movement of (-20, +30), giving (205, 137).
    c.mouseDrag (dragAt (c, 480, 40));
    EXPECT_EQ (w.window->getPosition(), juce::Point<int> (205, 137));

    // Lower down nothing moves.
    c.mouseDown (mouseAt (c, 500, 20));
    c.mouseDrag (dragAt (c, 600, 90));
    EXPECT_EQ (w.window->getPosition(), juce::Point<int> (205, 137));
    // Dragging only moves the window, never resizes it.
    EXPECT_EQ (w.window->getWidth(), 1000);
}

TEST (LibraryWindow, ButtonTipsShowInTheTooltipLines)
{
    OffDesktopWindow w;
    auto& c = w.content();
    c.tabs[Lib_Manager_Comp::libraryTab]->click();
    auto* page = c.getLibraryPage();
    auto* save = page->buttons[LibClass::saveButton];

    // The listener methods are called directly, as LibBut would call them on hover.
    page->libButEntered (save, save->id);
    EXPECT_EQ (page->tooltipLabel.getText(), "Save Library File");
    page->libButExited (save, save->id);
    EXPECT_EQ (page->tooltipLabel.getText(), "");

    // Tab tips go to the content's own tooltip line, not to the page's.
    c.tabs[0]->tooltipText = "tab tip";
    c.tabs[0]->mouseEnter (mouseAt (*c.tabs[0], 5, 5));
    EXPECT_EQ (c.tooltipLabel.getText(), "tab tip");
    c.tabs[0]->mouseExit (mouseAt (*c.tabs[0], 500, 5));
    EXPECT_EQ (c.tooltipLabel.getText(), "");
}

//==============================================================================
// The editor: the top bar opens the window; closing the editor leaves the
// automatic file holding exactly the library, and does not touch it when the
// LIBRARY page was never opened.
TEST (LibraryWindow, ClosingTheEditorLeavesTheFileHoldingTheLibrary)
{
    TestProcessor tp;
    const auto records = namedRecords();
    writeAutomaticFile (records);
    // The bytes are taken before any editor exists, as the reference for the first editor's close.
    const auto original = automaticFileBytes();

    {
        // This editor opens the window but never the LIBRARY tab, so its destruction must leave
        // the file alone.
        MainComp comp (tp.processor.get());
        // The change message is delivered at once, the way the top bar's button would deliver it.
        comp.appBar->libraryButton->sendChangeMessage();
        comp.appBar->libraryButton->dispatchPendingMessages();
        ASSERT_NE (comp.libraryWindow, nullptr);
    }
    EXPECT_EQ (automaticFileBytes(), original);

    juce::MemoryBlock expected;
    {
        MainComp comp (tp.processor.get());
        // Opens the window directly, without going through the top bar button.
        comp.openLibraryWindow();
        auto& content = *comp.libraryWindow->getContent();
        content.tabs[Lib_Manager_Comp::libraryTab]->click();
        auto& list = *content.getLibraryPage()->list;
        ASSERT_EQ (list.getNumRecords(), 10);

        // Changes made straight on the list write nothing by themselves.
        list.selectRow (2);
        list.deleteSelected();
        list.addProgram ("Late Addition", makeRecord (77, "x", 4));
        EXPECT_EQ (automaticFileBytes(), original);
        // The image of the list as it stands now is what the file must hold after the editor
        // closes.
        expected = list.buildLibraryFileImage();

        // Hidden, not deleted: the page keeps its library.
        content.titleBar->notifyListeners (WinMovCan::closeTool);
        EXPECT_FALSE (comp.libraryWindow->isVisible());
    }

    // Destroying the editor writes the list image to the automatic file.
    EXPECT_EQ (automaticFileBytes(), expected);
}

//==============================================================================
// Both pages and the dialogs for a person to look at: <build>/gallery/library_*.png.
TEST (LibraryWindow, Gallery)
{
    OffDesktopWindow w;
    auto& c = w.content();

    const auto preset = paintToImage (c);
    EXPECT_EQ (preset.getPixelAt (5, 10), juce::Colour (0xff0a0a0a));     // title strip
    // Row 610 is near the bottom of the 620-pixel content.
    EXPECT_EQ (preset.getPixelAt (5, 610), juce::Colour (0xff373535));
    // writeGalleryPng reports whether the PNG was written.
    EXPECT_TRUE (writeGalleryPng (preset, "library_window_preset_bank.png"));

    writeAutomaticFile (namedRecords());
    c.tabs[Lib_Manager_Comp::libraryTab]->click();
    auto& page = *c.getLibraryPage();
    page.list->selectRow (3);
    EXPECT_TRUE (writeGalleryPng (paintToImage (c), "library_window_library.png"));

    // Category 24 keeps only "Choir Pad" from the named records.
    page.categoryChosen (24);
    EXPECT_TRUE (writeGalleryPng (paintToImage (c), "library_window_library_filtered.png"));

    // Clears the filter before picking row 1, so the row index refers to the full list.
    page.categoryChosen (CatContainer::listAll);
    page.list->selectRow (1);
    // Rename works on the selected row and opens the text dialog.
    page.buttons[LibClass::renameButton]->click();
    ASSERT_TRUE (page.isDialogShown());
    EXPECT_TRUE (writeGalleryPng (paintToImage (c), "library_window_rename.png"));
    page.dialog->cancelButton->click();

    page.showQuestion ("Append Programs?", "CANCEL", "YES", "NO", textDialogAppendOrSave, LibClass::typeAppend);
    const auto question = paintToImage (c);
    // A page pixel at (40, 300) takes the dialog's colour while the question is up.
    EXPECT_EQ (question.getPixelAt (40, 300), juce::Colour (0xff191919));   // the dialog covers the page
    EXPECT_TRUE (writeGalleryPng (question, "library_window_question.png"));
    page.hideDialog();

    page.showMessage ("Glass Keys Program already exists in the library.");
    EXPECT_TRUE (writeGalleryPng (paintToImage (c), "library_window_message.png"));
    page.hideDialog();

    // A long library: the scroll bar and its thumb.
    std::vector<ProgramRecord> many;
    // Sixty records with ids 100 to 159 and categories i % 26, running from 0 to 25, enough to
    // need a scroll bar.
    for (int i = 0; i < 60; ++i)
        many.push_back (makeRecord (100 + i, "Program " + juce::String (i + 1), i % 26));
    const auto image = libraryImage (many);
    // Loads the image straight into the list, bypassing the automatic file.
    page.list->loadLibraryFileImage (image.getData(), image.getSize());
    page.list->setScrollPosition (20);
    EXPECT_TRUE (writeGalleryPng (paintToImage (c), "library_window_scrolled.png"));
}

//==============================================================================
// On a real display (ctest runs it on a virtual screen): the window opens
// from the top bar, switches tabs and closes; pictures of the live window go
// to <build>/screenshots/library-*.png.
TEST (LibraryWindowOnScreen, OpensSwitchesTabsAndCloses)
{
    // Every test below needs a real window server.
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    // Snapshots a window's own bounds to <build>/screenshots/library-<name>.png.
    const auto shoot = [] (juce::Component& window, const juce::String& name)
    {
        const auto shot = window.createComponentSnapshot (window.getLocalBounds());
        const auto file = juce::File (TARSIVO_BINARY_DIR).getChildFile ("screenshots").getChildFile ("library-" + name + ".png");
        file.getParentDirectory().createDirectory();
        // juce::FileOutputStream appends to an existing file, so the old picture is deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        // The && stops before writing when the stream failed to open.
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (shot, out));
    };

    TestProcessor tp;
    writeAutomaticFile (namedRecords());
    MainComp comp (tp.processor.get());

    // No dispatchPendingMessages here: the message is delivered by the message loop that pumpUntil
    // runs, for up to 5000 ms.
    comp.appBar->libraryButton->sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return comp.libraryWindow != nullptr && comp.libraryWindow->isShowing(); }, 5000));

    auto& window = *comp.libraryWindow;
    auto& content = *window.getContent();
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isShowing());
    // On a display, the window has a real native peer.
    EXPECT_NE (window.getPeer(), nullptr);
    EXPECT_EQ (window.getWidth(), 1000);
    EXPECT_EQ (window.getHeight(), 620);
    shoot (window, "preset-bank");

    content.tabs[Lib_Manager_Comp::libraryTab]->click();
    // Lets the page build, lay out and paint before it is inspected.
    pumpFor (500);
    ASSERT_NE (content.getLibraryPage(), nullptr);
    EXPECT_TRUE (content.getLibraryPage()->isShowing());
    EXPECT_EQ (content.getLibraryPage()->list->getNumRecords(), 10);
    content.getLibraryPage()->list->selectRow (2);
    pumpFor (300);
    shoot (window, "library");

    // Adding the current program opens the dialog, which Cancel then closes.
    content.getLibraryPage()->buttons[LibClass::addCurrentButton]->click();
    pumpFor (300);
    shoot (window, "add-current");
    content.getLibraryPage()->dialog->cancelButton->click();

    content.getLibraryPage()->buttons[LibClass::renameButton]->click();
    pumpFor (300);
    // The rename dialog shows its text editor on screen.
    EXPECT_TRUE (content.getLibraryPage()->dialog->textEditor->isShowing());
    shoot (window, "rename");
    content.getLibraryPage()->dialog->cancelButton->click();

    content.getLibraryPage()->showQuestion ("Save Current Library?", "CANCEL", "YES", "NO", textDialogSaveBeforeClear, LibClass::typeSaveFirst);
    pumpFor (300);
    shoot (window, "question");
    content.getLibraryPage()->hideDialog();

    content.tabs[Lib_Manager_Comp::presetBankTab]->click();
    pumpFor (300);
    // Switching tabs hides the LIBRARY page.
    EXPECT_FALSE (content.getLibraryPage()->isVisible());

    // DONE hides the window; the top bar brings the same one back.
    content.getPresetBankPage()->buttons[Plugin_Bank::doneButton]->click();
    pumpFor (300);
    EXPECT_FALSE (window.isVisible());

    comp.appBar->libraryButton->sendChangeMessage();
    EXPECT_TRUE (pumpUntil ([&] { return window.isShowing(); }, 5000));
    // The top bar shows the same window object again instead of building a new one.
    EXPECT_EQ (comp.libraryWindow.get(), &window);

    // Closing through the title bar hides the window, as DONE does.
    content.titleBar->notifyListeners (WinMovCan::closeTool);
    pumpFor (300);
    EXPECT_FALSE (window.isVisible());
}

#if JUCE_LINUX || JUCE_BSD
//==============================================================================
// The library window on a real X display, with the editor embedded in a host
// window as the plug-in wrappers embed it: one X window for the whole life of
// the library window, tied to the host's window as its dialog, and below any
// window opened after it (a host's dialog, a file dialog of another program).
namespace
{
    // Queries the X server through the X11 symbols JUCE loads and on JUCE's own display
    // connection, which the define at the top makes visible.
    struct X
    {
        X() : x11 (juce::X11Symbols::getInstance()), display (juce::XWindowSystem::getInstance()->getDisplay()) {}

        // The ancestor of `window` just below the root: the window manager's
        // frame, or the window itself.
        ::Window frameOf (::Window window) const
        {
            // The lock serialises use of the display connection shared with JUCE.
            juce::XWindowSystemUtilities::ScopedXLock lock;

            // Climbs one parent per pass. A failed query yields 0; reaching a parent that is the
            // root, or none, ends the walk.
            for (;;)
            {
                ::Window root = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;
                if (x11->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
                    return 0;
                // XQueryTree allocates the child list, and it is freed on every pass.
                if (children != nullptr)
                    x11->xFree (children);
                if (parent == root || parent == 0)
                    return window;
                window = parent;
            }
        }

        // Place in the root's stacking order, bottom first; -1 when not there.
        int stackIndex (::Window window) const
        {
            // frameOf takes and releases its own lock before this one is taken, so the two locks
            // are never held together.
            const auto frame = frameOf (window);
            juce::XWindowSystemUtilities::ScopedXLock lock;
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            int index = -1;

            // XQueryTree lists the root's children in stacking order, bottom-most first, so a
            // larger index means higher on screen.
            if (x11->xQueryTree (display, x11->xRootWindow (display, x11->xDefaultScreen (display)),
                                 &root, &parent, &children, &count) != 0)
            {
                for (unsigned int i = 0; i < count; ++i)
                    if (children[i] == frame)
                        index = (int) i;
                if (children != nullptr)
                    x11->xFree (children);
            }

            return index;
        }

        ::Window transientFor (::Window window) const
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            ::Window result = 0;

            // Requests a length of one 32-bit item, with type XA_WINDOW and without deleting the
            // property.
            if (x11->xGetWindowProperty (display, window, XA_WM_TRANSIENT_FOR, 0, 1, False, XA_WINDOW,
                                         &type, &format, &items, &remaining, &data) == Success
                 && data != nullptr && items == 1)
                result = *reinterpret_cast<::Window*> (data);

            // The property data is freed whether or not it was used.
            if (data != nullptr)
                x11->xFree (data);

            return result;
        }

        juce::X11Symbols* x11;
        ::Display* display;
    };

    // A plain top-level window of another X client, as another program's
    // dialog would be: mapped, then activated as a window the user asked for
    // (a dialog opened by a click), as a pager asks the window manager to.
    struct OtherProgramWindow
    {
        // Opens its own display connection, so the window belongs to a different X client than
        // JUCE.
        explicit OtherProgramWindow (juce::Rectangle<int> area)
            : x11 (juce::X11Symbols::getInstance()), display (x11->xOpenDisplay (nullptr))
        {
            // Without a connection the window stays 0, which the test asserts on.
            if (display == nullptr)
                return;

            const auto screen = x11->xDefaultScreen (display);
            XSetWindowAttributes attributes {};
            attributes.background_pixel = 0xffffff;
            window = x11->xCreateWindow (display, x11->xRootWindow (display, screen),
                                         area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                         0, CopyFromParent, InputOutput, nullptr, CWBackPixel, &attributes);
            // Maps the window on top, then XSync waits until the server has handled the requests.
            x11->xMapRaised (display, window);
            x11->xSync (display, False);
        }

        void activate()
        {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = window;
            e.xclient.message_type = x11->xInternAtom (display, "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;
            // EWMH requests are sent to the root window with the substructure masks, so the window
            // manager receives them.
            x11->xSendEvent (display, x11->xRootWindow (display, x11->xDefaultScreen (display)), False,
                             SubstructureRedirectMask | SubstructureNotifyMask, &e);
            x11->xSync (display, False);
        }

        ~OtherProgramWindow()
        {
            if (display == nullptr)
                return;

            // The window is destroyed before its connection is closed.
            x11->xDestroyWindow (display, window);
            x11->xCloseDisplay (display);
        }

        juce::X11Symbols* x11;
        ::Display* display;
        ::Window window = 0;
    };
}

TEST (LibraryWindowOnScreen, KeepsOneWindowAboveTheEditorAndBelowNewerWindows)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    TestProcessor tp;
    writeAutomaticFile (namedRecords());

    // The host's window, and the editor inside it as a native child window.
    juce::Component host;
    // A top-level host window that appears on the taskbar, as a plug-in host's would.
    host.setBounds (40, 40, 1191, 700);
    host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    host.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return host.isShowing(); }, 5000));

    MainComp comp (tp.processor.get());
    comp.setBounds (0, 0, 1191, 700);
    // Passing the host's handle makes the editor a native child of the host's window.
    comp.addToDesktop (0, host.getWindowHandle());
    comp.setVisible (true);
    pumpFor (300);

    comp.appBar->libraryButton->sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return comp.libraryWindow != nullptr && comp.libraryWindow->isShowing(); }, 5000));
    pumpFor (500);

    auto& window = *comp.libraryWindow;
    auto& content = *window.getContent();
    const X x;
    // The X window id of the library window, taken once; a rebuilt peer would have a different id.
    const auto id = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
    const auto hostId = (::Window) (juce::pointer_sized_uint) host.getWindowHandle();
    // Tells whether the library window still has the X window it started with.
    const auto sameWindow = [&] { return (::Window) (juce::pointer_sized_uint) window.getWindowHandle() == id; };
    ASSERT_NE (id, 0u);

    // The library window is marked as a dialog of the host's window.
    EXPECT_EQ (x.transientFor (id), hostId);
    EXPECT_FALSE (window.isAlwaysOnTop());
    // A higher index means higher in the stacking order, so the library window is above the host.
    EXPECT_GT (x.stackIndex (id), x.stackIndex (hostId));

    // Raised again from the top bar, through its tabs, hidden and shown.
    comp.openLibraryWindow();
    pumpFor (200);
    EXPECT_TRUE (sameWindow()) << "raised";

    content.tabs[Lib_Manager_Comp::libraryTab]->click();
    pumpFor (200);
    content.tabs[Lib_Manager_Comp::presetBankTab]->click();
    pumpFor (200);
    EXPECT_TRUE (sameWindow()) << "tabs";

    content.titleBar->notifyListeners (WinMovCan::closeTool);
    pumpFor (200);
    comp.appBar->libraryButton->sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing(); }, 5000));
    EXPECT_TRUE (sameWindow()) << "hidden and shown";

    // The host's own window raised: the library window stays above it.
    host.toFront (true);
    pumpFor (500);
    EXPECT_GT (x.stackIndex (id), x.stackIndex (hostId));

    // A file dialog of the LIBRARY page (JUCE's own browser, as without zenity or kdialog).
    content.tabs[Lib_Manager_Comp::libraryTab]->click();
    auto& page = *content.getLibraryPage();
    FileMan files;
    // Forces JUCE's own file browser instead of a native dialog.
    files.useNativeDialog = false;
    // Routes the page's file requests through FileMan, with the page as the parent component.
    page.fileChooser = [&] (int kind, const juce::String& name, std::function<void (const juce::File&)> onChosen)
    {
        files.chooseFile (kind, &page, std::move (onChosen), name);
    };
    // Saving opens the file dialog; no file is ever chosen in this test.
    page.buttons[LibClass::saveButton]->click();
    pumpFor (500);
    EXPECT_TRUE (sameWindow()) << "file dialog";

    // Another program's window, opened over the library window, is drawn above it.
    const auto libraryArea = window.getScreenBounds();
    // The other window lies inside the library window's area, inset by 200 and 150.
    OtherProgramWindow other (libraryArea.reduced (200, 150));
    ASSERT_NE (other.window, 0u);
    // Asks for activation again on every poll until the window manager raises the other window
    // above the library window.
    EXPECT_TRUE (pumpUntil ([&]
    {
        other.activate();
        pumpFor (50);
        return x.stackIndex (other.window) > x.stackIndex (id);
    }, 5000))
        << "other window at " << x.stackIndex (other.window) << ", library window at " << x.stackIndex (id);
    // Neither the file dialog nor the other program's window replaced the library window's X
    // window.
    EXPECT_TRUE (sameWindow());
}
#endif
