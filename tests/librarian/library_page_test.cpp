#include <gtest/gtest.h>

#include "core/Bank_Program.h"
#include "core/FileMan.h"
#include "core/ParDes.h"
#include "librarian/LibClass.h"
#include "support/GuiTestHelpers.h"
#include "support/ProgramRecords.h"
#include "support/TestProcessor.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

// The LIBRARY page, headless: file dialogs and menus are answered through the
// page's seams, the list gets synthetic mouse events.
namespace
{
    // What the file dialog answers, one entry per dialog.
    struct FileAnswer
    {
        enum Kind { cancel, chosen } kind = cancel;
        juce::File file;
    };

    struct Page
    {
        Page()
        {
            page = std::make_unique<LibClass> (tp.processor.get());
            page->setSize (1000, 528);

            page->fileChooser = [this] (int kind, const juce::String& defaultName,
                                        std::function<void (const juce::File&)> onChosen)
            {
                askedKinds.push_back (kind);
                askedNames.push_back (defaultName);

                FileAnswer answer;
                if (! answers.empty())
                {
                    answer = answers.front();
                    answers.pop_front();
                }

                onChosen (answer.kind == FileAnswer::chosen ? answer.file : juce::File());
            };

            page->menuPresenter = [this] (juce::PopupMenu menu, std::function<void (int)> onResult)
            {
                shownMenus.push_back (std::move (menu));
                menuResult = std::move (onResult);
            };
        }

        VekFile& list() { return *page->list; }
        TextInputCont& dialog() { return *page->dialog; }

        // The library := exactly these records (as the automatic file would give them).
        void fill (const std::vector<ProgramRecord>& records)
        {
            const auto image = libraryImage (records);
            list().loadLibraryFileImage (image.getData(), image.getSize());
            ASSERT_EQ (list().getNumRecords(), (int) records.size());
        }

        void stageImport (const std::vector<ProgramRecord>& records)
        {
            list().importRecords (joined (records), 0);
        }

        juce::MemoryBlock library() const { return page->list->getLibraryData(); }

        bool visible (int number) const { return page->buttons[number]->isVisible(); }

        juce::String message() { return dialog().messageLabel.getText(); }

        juce::File saveTarget (const char* name) const { return tp.folder.getChildFile (name); }

        // A path whose folder is a regular file: nothing can be written there.
        juce::File unwritableTarget() const
        {
            auto blocker = tp.folder.getChildFile ("blocker");
            blocker.replaceWithText ("x");
            return blocker.getChildFile ("library.m_l");
        }

        TestProcessor tp;
        std::unique_ptr<LibClass> page;
        std::deque<FileAnswer> answers;
        std::vector<int> askedKinds;
        std::vector<juce::String> askedNames;
        std::vector<juce::PopupMenu> shownMenus;
        std::function<void (int)> menuResult;
    };

    std::vector<ProgramRecord> recordsFrom (int firstSeed, int count, int category = 0)
    {
        std::vector<ProgramRecord> out;
        for (int i = 0; i < count; ++i)
            out.push_back (makeRecord (firstSeed + i, {}, category));
        return out;
    }

    std::vector<int> visibleButtons (const Page& p)
    {
        std::vector<int> out;
        for (int i = 0; i < LibClass::numButtons; ++i)
            if (p.visible (i))
                out.push_back (i);
        return out;
    }

    std::vector<int> menuIds (const juce::PopupMenu& menu)
    {
        std::vector<int> ids;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            ids.push_back (it.getItem().isSeparator ? -1 : it.getItem().itemID);
        return ids;
    }
}

//==============================================================================
// Every path through the questions that may replace or clear the library. The
// library is replaced or cleared only after a successful save or a NO to
// saving; a cancelled or failed save, like CANCEL, leaves it as it was.
TEST (LibraryPage, QuestionFlowsNeverLoseTheLibrary)
{
    enum class Start { import, clearAll };
    enum class Save { none, ok, cancelled, failed };
    enum class End { unchanged, appended, replaced, cleared };
    enum Press { yes, no, cancel };

    struct Case
    {
        const char* name;
        Start start;
        std::vector<Press> presses;
        Save save;
        End end;
        std::vector<const char*> questions;   // the messages shown, in order
    };

    const std::vector<Case> cases =
    {
        { "append",                        Start::import,   { yes },          Save::none,      End::appended,  { "Append Programs?" } },
        { "replace without saving",        Start::import,   { no, no },       Save::none,      End::replaced,  { "Append Programs?", "Save the Current Library?" } },
        { "save first, then replace",      Start::import,   { no, yes },      Save::ok,        End::replaced,  { "Append Programs?", "Save the Current Library?" } },
        { "save cancelled",                Start::import,   { no, yes },      Save::cancelled, End::unchanged, { "Append Programs?", "Save the Current Library?" } },
        { "save failed",                   Start::import,   { no, yes },      Save::failed,    End::unchanged, { "Append Programs?", "Save the Current Library?" } },
        { "cancel the append question",    Start::import,   { cancel },       Save::none,      End::unchanged, { "Append Programs?" } },
        { "cancel the save question",      Start::import,   { no, cancel },   Save::none,      End::unchanged, { "Append Programs?", "Save the Current Library?" } },
        { "clear without saving",          Start::clearAll, { no },           Save::none,      End::cleared,   { "Save Current Library?" } },
        { "save, then clear",              Start::clearAll, { yes },          Save::ok,        End::cleared,   { "Save Current Library?" } },
        { "clear: save cancelled",         Start::clearAll, { yes },          Save::cancelled, End::unchanged, { "Save Current Library?" } },
        { "clear: save failed",            Start::clearAll, { yes },          Save::failed,    End::unchanged, { "Save Current Library?" } },
        { "clear: cancel",                 Start::clearAll, { cancel },       Save::none,      End::unchanged, { "Save Current Library?" } },
    };

    const auto before = recordsFrom (0, 3);
    const auto imported = recordsFrom (50, 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Page p;
        p.fill (before);
        const auto original = p.library();

        const auto target = c.save == Save::failed ? p.unwritableTarget() : p.saveTarget ("saved.m_l");
        if (c.save == Save::ok || c.save == Save::failed)
            p.answers.push_back ({ FileAnswer::chosen, target });
        else if (c.save == Save::cancelled)
            p.answers.push_back ({ FileAnswer::cancel, {} });

        if (c.start == Start::import)
        {
            p.stageImport (imported);
            p.page->commitStep();
        }
        else
        {
            p.page->buttons[LibClass::clearAllButton]->click();
        }

        for (size_t i = 0; i < c.presses.size(); ++i)
        {
            ASSERT_TRUE (p.page->isDialogShown());
            ASSERT_LT (i, c.questions.size());
            EXPECT_EQ (p.message(), c.questions[i]);

            // Questions read YES, NO, CANCEL; the text editor is hidden.
            auto& d = p.dialog();
            EXPECT_EQ (d.okButton->caption, "YES");
            EXPECT_EQ (d.noButton->caption, "NO");
            EXPECT_EQ (d.cancelButton->caption, "CANCEL");
            EXPECT_FALSE (d.textEditor->isVisible());

            auto* button = c.presses[i] == yes ? d.okButton.get() : c.presses[i] == no ? d.noButton.get() : d.cancelButton.get();
            button->click();
        }

        // A save dialog opened exactly when YES asked for one, with "Untitled".
        const bool saveAsked = c.save != Save::none;
        ASSERT_EQ (p.askedKinds.size(), saveAsked ? 1u : 0u);
        if (saveAsked)
        {
            EXPECT_EQ (p.askedKinds[0], (int) fileSaveLibrary);
            EXPECT_EQ (p.askedNames[0], "Untitled");
        }

        switch (c.end)
        {
            case End::unchanged: EXPECT_EQ (p.library(), original); break;
            case End::appended:  EXPECT_EQ (p.library(), joined ({ before[0], before[1], before[2], imported[0], imported[1] })); break;
            case End::replaced:  EXPECT_EQ (p.library(), joined (imported)); break;
            case End::cleared:   EXPECT_EQ (p.list().getNumRecords(), 0); break;
        }

        // The saved file holds the library as it was before the replace.
        if (c.save == Save::ok)
        {
            EXPECT_EQ (bytesOf (target), libraryImage (before));
        }

        // Only a failed save leaves a message up; it names the file.
        if (c.save == Save::failed)
        {
            ASSERT_TRUE (p.page->isDialogShown());
            EXPECT_TRUE (p.message().contains ("could not be saved"));
            EXPECT_EQ (p.dialog().getKind(), (int) textDialogMessage);
            p.dialog().noButton->click();
        }

        EXPECT_FALSE (p.page->isDialogShown());

        // A cancelled question keeps the import uncommitted.
        EXPECT_EQ (p.list().getNumImportRecords(), c.start == Start::import ? 2 : 0);

        // Whatever was committed is on disk at once; nothing else was written.
        const auto automatic = LibraryModel::getAutomaticFile();
        if (c.end == End::unchanged)
        {
            EXPECT_FALSE (automatic.existsAsFile());
        }
        else
        {
            EXPECT_EQ (bytesOf (automatic), p.list().buildLibraryFileImage());
        }
    }
}

TEST (LibraryPage, AnImportIntoAnEmptyLibraryReplacesWithoutAQuestion)
{
    Page p;
    p.stageImport (recordsFrom (10, 4));
    p.page->commitStep();

    EXPECT_FALSE (p.page->isDialogShown());
    EXPECT_EQ (p.library(), joined (recordsFrom (10, 4)));
}

//==============================================================================
TEST (LibraryPage, ButtonsFollowTheViewAndTheSelection)
{
    using B = LibClass;
    Page p;

    // Empty: only LOAD, ADD CURRENT and DONE.
    EXPECT_EQ (visibleButtons (p), (std::vector<int> { B::loadButton, B::addCurrentButton, B::doneButton }));

    // Rows: SAVE and CLEAR ALL join; a selection adds RENAME and DELETE.
    p.fill ({ makeRecord (1, {}, 3), makeRecord (2, {}, 3), makeRecord (3, {}, 5) });
    EXPECT_EQ (visibleButtons (p), (std::vector<int> { B::loadButton, B::saveButton, B::clearAllButton, B::addCurrentButton, B::doneButton }));

    p.list().selectRow (1);
    EXPECT_EQ (visibleButtons (p), (std::vector<int> { B::loadButton, B::saveButton, B::clearAllButton,
                                                       B::renameButton, B::deleteButton, B::addCurrentButton, B::doneButton }));

    // A category that shows no rows hides SAVE and CLEAR ALL though the library holds records.
    p.page->categoryChosen (7);
    EXPECT_EQ (visibleButtons (p), (std::vector<int> { B::loadButton, B::addCurrentButton, B::doneButton }));

    // RENAME and DELETE do nothing without a selection.
    p.page->buttons[B::renameButton]->click();
    p.page->buttons[B::deleteButton]->click();
    EXPECT_FALSE (p.page->isDialogShown());

    // The category buttons write the counts and the size under "LIST ALL".
    auto& labels = p.page->categories->countLabels;
    EXPECT_EQ (labels[3]->text, "2");
    EXPECT_EQ (labels[5]->text, "1");
    EXPECT_EQ (labels[4]->text, "");
    EXPECT_EQ (labels[CatContainer::listAll]->text, "Size: 3");
}

TEST (LibraryPage, CategoryButtonsAndTheBackgroundChooseTheView)
{
    Page p;
    p.fill ({ makeRecord (1, {}, 3), makeRecord (2, {}, 4), makeRecord (3, {}, 3) });

    p.page->categoryChosen (3);
    EXPECT_EQ (p.page->categoryCaption->text, ParDes::getCategoryName (3));
    EXPECT_EQ (p.list().getRows(), (juce::Array<int> { 0, 2 }));

    p.page->categoryChosen (CatContainer::listAll);
    EXPECT_EQ (p.page->categoryCaption->text, "");
    EXPECT_EQ (p.list().getNumRows(), 3);

    // A press on the page itself goes back to the last chosen category.
    p.page->mouseDown (mouseAt (*p.page, 380, 500));
    EXPECT_EQ (p.list().getFilterMode(), 1);
    EXPECT_EQ (p.list().getRows(), (juce::Array<int> { 0, 2 }));
    EXPECT_EQ (p.page->categoryCaption->text, ParDes::getCategoryName (3));
}

TEST (LibraryPage, AClickOnARowAppliesItAndAPressOnAnEmptyListAppliesNothing)
{
    Page p;
    auto& presets = p.tp.presets();
    const auto editBefore = presets.getEditBufferRecord();

    // Empty list: the press selects and applies nothing.
    p.list().mouseDown (mouseAt (p.list(), 50, 20));
    EXPECT_EQ (p.list().getSelectedRow(), -1);
    EXPECT_EQ (presets.getEditBufferRecord(), editBefore);

    const auto records = recordsFrom (20, 3);
    p.fill (records);

    // Second row (34 pixels each): it becomes the edit buffer and the current slot's program.
    p.list().mouseDown (mouseAt (p.list(), 50, 34 + 10));
    EXPECT_EQ (p.list().getSelectedRecord(), 1);
    EXPECT_EQ (presets.getEditBufferRecord(), records[1]);

    ProgramRecord slot {};
    presets.copyProgramTo (p.tp.state().currentProgram, slot);
    EXPECT_EQ (slot, records[1]);
}

//==============================================================================
TEST (LibraryPage, AddCurrentOfADuplicateShowsOnlyTheMessage)
{
    Page p;
    const auto current = makeRecord (7, "Fat Bass", 9);
    p.tp.presets().setEditBufferRecord (current);
    p.fill ({ makeRecord (1), current });

    p.page->buttons[LibClass::addCurrentButton]->click();

    ASSERT_TRUE (p.page->isDialogShown());
    auto& d = p.dialog();
    EXPECT_EQ (p.message(), "Fat Bass Program already exists in the library.");
    EXPECT_FALSE (d.textEditor->isVisible());
    EXPECT_FALSE (d.isCategoryFieldShown());
    EXPECT_FALSE (d.okButton->isVisible());
    EXPECT_FALSE (d.cancelButton->isVisible());
    ASSERT_TRUE (d.noButton->isVisible());
    EXPECT_EQ (d.noButton->caption, "OK");

    // Its single button stands in the middle and only closes it.
    EXPECT_EQ (d.noButton->getBounds().getCentreX(), d.getWidth() / 2);
    d.noButton->click();
    EXPECT_FALSE (p.page->isDialogShown());
    EXPECT_EQ (p.list().getNumRecords(), 2);
}

TEST (LibraryPage, AddCurrentNamesAndCategorisesTheNewRecord)
{
    Page p;
    auto current = makeRecord (8, "Soft Pad", 24);
    p.tp.presets().setEditBufferRecord (current);
    p.fill ({ makeRecord (1) });

    p.page->buttons[LibClass::addCurrentButton]->click();

    auto& d = p.dialog();
    EXPECT_EQ (p.message(), "Program name:");
    EXPECT_TRUE (d.textEditor->isVisible());
    EXPECT_EQ (d.getText(), "Soft Pad");
    EXPECT_TRUE (d.isCategoryFieldShown());
    EXPECT_EQ (d.categoryText, ParDes::getCategoryName (24).toUpperCase());
    EXPECT_FALSE (d.noButton->isVisible());

    // CANCEL adds nothing.
    d.cancelButton->click();
    EXPECT_EQ (p.list().getNumRecords(), 1);

    p.page->buttons[LibClass::addCurrentButton]->click();
    d.textEditor->setText ("Night Pad", false);
    d.applyCategoryMenuItem (2 + 1);
    d.okButton->click();

    ASSERT_EQ (p.list().getNumRecords(), 2);
    auto expected = current;
    expected[programCategoryOffset] = 2;
    writeProgramName (expected.data(), "Night Pad");
    EXPECT_EQ (p.list().getRecord (1), expected);
    EXPECT_EQ (bytesOf (LibraryModel::getAutomaticFile()), p.list().buildLibraryFileImage());
}

TEST (LibraryPage, RenameUnderListAllKeepsUnprintableBytesOutAndShowsTheFilterCategory)
{
    Page p;
    auto odd = makeRecord (3, "Odd  Name", 4);
    odd[(size_t) programNameOffset + 3] = 0x05;      // a byte no name can show
    odd[(size_t) programNameOffset + 15] = 0xc8;
    p.fill ({ makeRecord (1, {}, 0), odd, makeRecord (2, {}, 4) });
    ASSERT_EQ (p.list().getFilterMode(), 0);

    p.list().selectRow (1);
    p.page->buttons[LibClass::renameButton]->click();

    auto& d = p.dialog();
    ASSERT_TRUE (p.page->isDialogShown());
    EXPECT_EQ (d.getText(), "Odd  Name       ");
    EXPECT_EQ (d.getText().length(), programNameLength);
    EXPECT_EQ (p.message(), "Rename Odd  Name:");
    EXPECT_EQ (d.getCategory(), 4);
    EXPECT_EQ (d.okButton->caption, "OK");
    EXPECT_EQ (d.cancelButton->caption, "CANCEL");

    // OK on the unchanged name: the odd bytes become blanks, never "A".
    d.okButton->click();
    EXPECT_FALSE (p.page->isDialogShown());

    const auto renamed = p.list().getRecord (1);
    for (int k = 0; k < programNameLength; ++k)
        EXPECT_NE (renamed[(size_t) (programNameOffset + k)], 'A') << k;
    EXPECT_EQ (renamed[(size_t) programNameOffset + 3], ' ');
    EXPECT_EQ (p.list().getRecordName (1), "Odd  Name       ");

    // No category was chosen yet: the view switches to category 0 with its caption.
    EXPECT_EQ (p.list().getFilterMode(), 1);
    EXPECT_EQ (p.list().getFilterCategory(), 0);
    EXPECT_EQ (p.list().getRows(), (juce::Array<int> { 0 }));
    EXPECT_EQ (p.page->categoryCaption->text, ParDes::getCategoryName (0));

    // A new name and category, then the view of the last chosen category.
    p.page->categoryChosen (4);
    p.page->categoryChosen (CatContainer::listAll);
    p.list().selectRow (2);
    p.page->buttons[LibClass::renameButton]->click();
    d.textEditor->setText ("Renamed", false);
    d.applyCategoryMenuItem (4 + 1);
    d.okButton->click();

    EXPECT_EQ (p.list().getRecordName (2), "Renamed         ");
    EXPECT_EQ (p.list().getFilterCategory(), 4);
    EXPECT_EQ (p.list().getRows(), (juce::Array<int> { 1, 2 }));
    EXPECT_EQ (bytesOf (LibraryModel::getAutomaticFile()), p.list().buildLibraryFileImage());
}

TEST (LibraryPage, DeleteAsksThenRemovesTheSelectedRecord)
{
    Page p;
    const auto records = std::vector<ProgramRecord> { makeRecord (1, "Keep One"), makeRecord (2, "Drop Me"), makeRecord (3, "Keep Two") };
    p.fill (records);

    p.list().selectRow (1);
    p.page->buttons[LibClass::deleteButton]->click();

    auto& d = p.dialog();
    EXPECT_EQ (p.message(), "Delete Drop Me ?");
    EXPECT_TRUE (d.okButton->isVisible());
    EXPECT_TRUE (d.cancelButton->isVisible());
    EXPECT_FALSE (d.noButton->isVisible());

    d.cancelButton->click();
    EXPECT_EQ (p.list().getNumRecords(), 3);

    p.page->buttons[LibClass::deleteButton]->click();
    d.okButton->click();
    EXPECT_EQ (p.library(), joined ({ records[0], records[2] }));
    EXPECT_FALSE (p.visible (LibClass::deleteButton));
    EXPECT_FALSE (p.visible (LibClass::renameButton));
    EXPECT_EQ (bytesOf (LibraryModel::getAutomaticFile()), p.list().buildLibraryFileImage());
}

//==============================================================================
TEST (LibraryPage, TheLoadMenuOffersEverySource)
{
    Page p;
    p.page->buttons[LibClass::loadButton]->click();

    ASSERT_EQ (p.shownMenus.size(), 1u);
    EXPECT_EQ (menuIds (p.shownMenus[0]), (std::vector<int> { 200, 300, -1, 100, 101, 102, -1, 777 }));

    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (p.shownMenus[0]); it.next();)
        if (! it.getItem().isSeparator)
            texts.push_back (it.getItem().text);
    EXPECT_EQ (texts, (std::vector<juce::String> { "From Library File", "From Program Bank File", "Program Bank A",
                                                   "Program Bank B", "Program Bank C", "Import from FX Preset Bank" }));

    // Dismissing it does nothing.
    p.menuResult (0);
    EXPECT_EQ (p.list().getNumImportRecords(), 0);
    EXPECT_TRUE (p.askedKinds.empty());
}

TEST (LibraryPage, ImportsFromEachSource)
{
    struct Case
    {
        const char* name;
        int item;
        const char* file;    // answer of the file dialog; nullptr: no dialog
        int fileKind;
    };

    const Case cases[] =
    {
        { "mirror of bank B",  LibClass::loadFromSynthBank + 1, nullptr,         0 },
        { "program bank file", LibClass::loadFromBankFile,      "bank_128.syx",  fileLoadBank },
        { "library file",      LibClass::loadFromLibraryFile,   "library_3.m_l", fileLoadLibrary },
        { "preset bank",       LibClass::loadFromPresetBank,    nullptr,         0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Page p;

        // Distinct programs in the mirror and the preset bank, so nothing collapses.
        {
            const juce::ScopedLock sl (p.tp.state().lock);
            for (int s = 0; s < programsPerBank; ++s)
            {
                p.tp.state().getSynthBank (1)->writeProgram (s, makeRecord (1000 + s));
                p.tp.presets().writeProgram (s, makeRecord (2000 + s));
            }
        }

        // What the source holds, read the way the library model reads it.
        juce::MemoryBlock expected;
        if (c.item == LibClass::loadFromSynthBank + 1)
            for (int s = 0; s < programsPerBank; ++s)
                expected.append (makeRecord (1000 + s).data(), programRecordSize);
        else if (c.item == LibClass::loadFromPresetBank)
            for (int s = 0; s < programsPerBank; ++s)
                expected.append (makeRecord (2000 + s).data(), programRecordSize);

        if (c.file != nullptr)
        {
            const auto file = juce::File (TARSIVO_FIXTURES_DIR).getChildFile (c.file);
            p.answers.push_back ({ FileAnswer::chosen, file });

            LibraryModel reader (p.list(), *p.tp.processor);
            const auto result = c.fileKind == fileLoadBank ? reader.importBankFile (file) : reader.importLibraryFile (file);
            ASSERT_TRUE (result.loaded);
            expected = p.list().getImportBuffer();
            p.list().clearImportBuffer();
        }

        ASSERT_GT (expected.getSize(), 0u);

        // Into an empty library: replaced at once, no question.
        p.page->applyLoadMenuItem (c.item);
        EXPECT_FALSE (p.page->isDialogShown());
        EXPECT_EQ (p.library(), expected);
        EXPECT_EQ (p.askedKinds, c.file != nullptr ? std::vector<int> { c.fileKind } : std::vector<int> {});
        EXPECT_TRUE (p.visible (LibClass::saveButton));

        // The same source again: the append question; YES doubles the library.
        if (c.file != nullptr)
            p.answers.push_back ({ FileAnswer::chosen, juce::File (TARSIVO_FIXTURES_DIR).getChildFile (c.file) });

        p.page->applyLoadMenuItem (c.item);
        ASSERT_TRUE (p.page->isDialogShown());
        EXPECT_EQ (p.message(), "Append Programs?");
        p.dialog().okButton->click();

        juce::MemoryBlock twice (expected);
        twice.append (expected.getData(), expected.getSize());
        EXPECT_EQ (p.library(), twice);
        EXPECT_EQ (bytesOf (LibraryModel::getAutomaticFile()), p.list().buildLibraryFileImage());
    }
}

TEST (LibraryPage, ACancelledOrEmptyFileImportAsksNothing)
{
    Page p;
    p.fill (recordsFrom (0, 2));
    const auto original = p.library();

    // Cancelled dialog.
    p.page->applyLoadMenuItem (LibClass::loadFromLibraryFile);
    EXPECT_FALSE (p.page->isDialogShown());

    // A bank file without a single program dump.
    const auto noDumps = p.tp.folder.getChildFile ("empty.syx");
    noDumps.replaceWithText ("no sysex here");
    p.answers.push_back ({ FileAnswer::chosen, noDumps });
    p.page->applyLoadMenuItem (LibClass::loadFromBankFile);
    EXPECT_FALSE (p.page->isDialogShown());

    EXPECT_EQ (p.askedKinds, (std::vector<int> { fileLoadLibrary, fileLoadBank }));
    EXPECT_EQ (p.library(), original);
}

TEST (LibraryPage, SaveWritesTheLibraryAndReportsAFailure)
{
    Page p;
    p.fill (recordsFrom (0, 3));

    const auto target = p.saveTarget ("mine.m_l");
    p.answers.push_back ({ FileAnswer::chosen, target });
    p.page->buttons[LibClass::saveButton]->click();
    EXPECT_EQ (bytesOf (target), p.list().buildLibraryFileImage());
    EXPECT_FALSE (p.page->isDialogShown());

    p.answers.push_back ({ FileAnswer::chosen, p.unwritableTarget() });
    p.page->buttons[LibClass::saveButton]->click();
    ASSERT_TRUE (p.page->isDialogShown());
    EXPECT_TRUE (p.message().contains ("library.m_l"));
    EXPECT_EQ (p.list().getNumRecords(), 3);
}

//==============================================================================
TEST (LibraryPage, TheListScrollsAHundredRecordsAndNotFifteen)
{
    Page p;
    p.page->resized();
    auto& list = p.list();
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (20, 10, 334, 510));

    p.fill (recordsFrom (0, 15));
    EXPECT_EQ (list.getNumVisibleRows(), 15);
    EXPECT_FALSE (list.isScrollBarShown());

    // With no scroll bar, presses right of the rows do nothing.
    list.mouseDown (mouseAt (list, 300, 400));
    list.mouseUp (mouseAt (list, 300, 400));
    EXPECT_EQ (list.getScrollPosition(), 0);
    EXPECT_EQ (list.getSelectedRow(), -1);

    p.fill (recordsFrom (0, 100));
    ASSERT_TRUE (list.isScrollBarShown());

    const juce::MouseWheelDetails down { 0.0f, -1.0f, false, false, false };
    const juce::MouseWheelDetails up { 0.0f, 1.0f, false, false, false };

    for (int i = 0; i < 120; ++i)
        list.mouseWheelMove (mouseAt (list, 100, 100), down);
    EXPECT_EQ (list.getScrollPosition(), 85);
    EXPECT_EQ (list.getFirstVisibleRow(), 85);

    for (int i = 0; i < 120; ++i)
        list.mouseWheelMove (mouseAt (list, 100, 100), up);
    EXPECT_EQ (list.getScrollPosition(), 0);

    // Holding the track below the thumb repeats until the release.
    list.mouseDown (mouseAt (list, 320, 400));
    EXPECT_EQ (list.getScrollPosition(), 1);
    EXPECT_TRUE (list.isTimerRunning());
    EXPECT_EQ (list.getTimerInterval(), 200);
    list.timerCallback();
    list.timerCallback();
    EXPECT_EQ (list.getScrollPosition(), 3);
    list.mouseUp (mouseAt (list, 320, 400));
    EXPECT_FALSE (list.isTimerRunning());
}

TEST (LibraryPage, ClosingThePageWritesTheLibraryAsItIs)
{
    const auto records = recordsFrom (40, 3);
    Page p;
    const auto image = libraryImage (records);
    LibraryModel::getAutomaticFile().replaceWithData (image.getData(), image.getSize());

    ASSERT_TRUE (p.page->loadLibraryFile());
    EXPECT_EQ (p.library(), joined (records));

    // A change that wrote nothing yet, then the page goes.
    p.list().addProgram ("Extra", makeRecord (99));
    const auto expected = p.list().buildLibraryFileImage();
    p.page.reset();

    EXPECT_EQ (bytesOf (LibraryModel::getAutomaticFile()), expected);
}

//==============================================================================
// Whatever SAVE and the automatic save write, LOAD › "From Library File" and
// the automatic load read back, byte for byte: around the 16 MiB (65,536
// programs) that program and bank files may have, and at the library's own
// limit.
namespace
{
    // `count` distinct records (so an import collapses none), end to end.
    juce::MemoryBlock distinctRecordBlock (int count)
    {
        juce::MemoryBlock block ((size_t) count * programRecordSize);
        for (int i = 0; i < count; ++i)
            block.copyFrom (makeRecord (i).data(), (size_t) i * programRecordSize, programRecordSize);
        return block;
    }

    // A file of that size, all zeros, that takes no memory to make.
    juce::File sparseFile (const juce::File& file, juce::int64 size)
    {
        file.create();
        std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) size);
        return file;
    }
}

TEST (LibraryPage, LibrariesAroundSixteenMegabytesRoundTripThroughSaveAndLoad)
{
    for (const int count : { 65535, 65536, 65537 })
    {
        SCOPED_TRACE (count);
        const auto records = distinctRecordBlock (count);
        const auto image = LibraryFileFormat::buildImage (records.getData(), records.getSize());
        const juce::TemporaryFile savedFile (LibraryFileFormat::extension);
        const auto saved = savedFile.getFile();

        // The automatic load opens the library; SAVE writes it to a file.
        {
            Page p;
            LibraryModel::getAutomaticFile().replaceWithData (image.getData(), image.getSize());
            ASSERT_TRUE (p.page->loadLibraryFile());
            ASSERT_EQ (p.library(), records);

            p.answers.push_back ({ FileAnswer::chosen, saved });
            p.page->buttons[LibClass::saveButton]->click();
            EXPECT_FALSE (p.page->isDialogShown());
            ASSERT_TRUE (bytesOf (saved) == image);
        }

        // LOAD › "From Library File" reads it back into a new library, which
        // the automatic save writes and the automatic load reads again.
        {
            Page p;
            p.answers.push_back ({ FileAnswer::chosen, saved });
            p.page->applyLoadMenuItem (LibClass::loadFromLibraryFile);
            EXPECT_FALSE (p.page->isDialogShown()) << p.message();
            ASSERT_TRUE (p.library() == records);

            p.page.reset();
            EXPECT_TRUE (bytesOf (LibraryModel::getAutomaticFile()) == image);

            p.page = std::make_unique<LibClass> (p.tp.processor.get());
            ASSERT_TRUE (p.page->loadLibraryFile());
            EXPECT_TRUE (p.library() == records);
        }
    }
}

TEST (LibraryPage, AFileAboveTheLibraryLimitIsRefusedAsTooLargeByBothReaders)
{
    const auto limit = LibraryFileFormat::maxFileBytes;
    const auto expected = juce::String ("is too large to load: 33,554,459 bytes (the limit is 33,554,458).");
    ASSERT_EQ (limit, 33554458);

    // LOAD › "From Library File".
    {
        Page p;
        p.fill (recordsFrom (0, 2));
        const auto huge = sparseFile (p.tp.folder.getChildFile ("huge.m_l"), limit + 1);
        p.answers.push_back ({ FileAnswer::chosen, huge });
        p.page->applyLoadMenuItem (LibClass::loadFromLibraryFile);

        ASSERT_TRUE (p.page->isDialogShown());
        EXPECT_EQ (p.message(), "\"huge.m_l\" " + expected);
        EXPECT_EQ (p.library(), joined (recordsFrom (0, 2)));
    }

    // The automatic load tells the user too, and no later change or the page's
    // close writes over the file it could not load.
    {
        Page p;
        sparseFile (LibraryModel::getAutomaticFile(), limit + 1);
        EXPECT_FALSE (p.page->loadLibraryFile());
        ASSERT_TRUE (p.page->isDialogShown());
        EXPECT_EQ (p.message(), "\"" + LibraryModel::getAutomaticFile().getFileName() + "\" " + expected);
        EXPECT_EQ (p.list().getNumRecords(), 0);

        p.page->hideDialog();
        p.page->addCurrentProgram ("Mine", 3);
        EXPECT_EQ (p.list().getNumRecords(), 1);
        p.page.reset();
        EXPECT_EQ (LibraryModel::getAutomaticFile().getSize(), limit + 1);
    }
}

TEST (LibraryPage, AFullLibraryRefusesToGrowAndSaysSo)
{
    constexpr int full = LibraryFileFormat::maxRecords;
    const auto noRoom = [] (int adding)
    {
        return "The library holds " + juce::String (full) + " programs: adding " + juce::String (adding)
               + " would pass its limit of " + juce::String (full) + ".";
    };

    // The largest library file there is: every record all zeros.
    Page p;
    sparseFile (LibraryModel::getAutomaticFile(), LibraryFileFormat::maxFileBytes);
    ASSERT_TRUE (p.page->loadLibraryFile());
    ASSERT_EQ (p.list().getNumRecords(), full);

    // ADD CURRENT says so instead of asking for a name.
    p.page->buttons[LibClass::addCurrentButton]->click();
    ASSERT_TRUE (p.page->isDialogShown());
    EXPECT_EQ (p.message(), noRoom (1));
    p.page->hideDialog();

    // Appending the preset bank: YES says so, and nothing is appended.
    {
        const juce::ScopedLock sl (p.tp.state().lock);
        for (int s = 0; s < programsPerBank; ++s)
            p.tp.presets().writeProgram (s, makeRecord (s));
    }
    p.page->applyLoadMenuItem (LibClass::loadFromPresetBank);
    ASSERT_EQ (p.message(), "Append Programs?");
    p.dialog().okButton->click();
    ASSERT_TRUE (p.page->isDialogShown());
    EXPECT_EQ (p.message(), noRoom (programsPerBank));
    EXPECT_EQ (p.list().getNumRecords(), full);

    // The model refuses on its own, whoever calls it.
    EXPECT_FALSE (p.list().addProgram ("More", makeRecord (7)));
    EXPECT_FALSE (p.list().commitImport (true));
    EXPECT_EQ (p.list().getNumRecords(), full);

    // What the automatic save then writes, the automatic load reads back.
    p.page.reset();
    EXPECT_EQ (LibraryModel::getAutomaticFile().getSize(), LibraryFileFormat::maxFileBytes);
    p.page = std::make_unique<LibClass> (p.tp.processor.get());
    ASSERT_TRUE (p.page->loadLibraryFile());
    EXPECT_EQ (p.list().getNumRecords(), full);
}

//==============================================================================
// Two instances' library pages on one settings folder: the page that closes
// last must not put back the library it read before the other one changed it.
TEST (LibraryPage, APageClosingUnchangedLeavesAnotherInstancesNewerLibrary)
{
    for (const bool changedClosesFirst : { true, false })
    {
        SCOPED_TRACE (changedClosesFirst ? "the changed page closes first" : "the idle page closes first");
        TempSettingsFolder temp;
        const auto image = libraryImage (recordsFrom (40, 3));
        LibraryModel::getAutomaticFile().replaceWithData (image.getData(), image.getSize());

        NuvrelAudioProcessor idleInstance (std::make_unique<MemoryDeviceProvider>());
        NuvrelAudioProcessor changingInstance (std::make_unique<MemoryDeviceProvider>());
        auto idle = std::make_unique<LibClass> (&idleInstance);
        auto changed = std::make_unique<LibClass> (&changingInstance);
        ASSERT_TRUE (idle->loadLibraryFile());
        ASSERT_TRUE (changed->loadLibraryFile());

        // A change the page writes at once (ADD CURRENT), and one it has not
        // written yet.
        changed->buttons[LibClass::addCurrentButton]->click();
        changed->dialog->textEditor->setText ("Written At Once", false);
        changed->dialog->okButton->click();
        ASSERT_EQ (changed->list->getNumRecords(), 4);
        changed->list->addProgram ("Written At The End", makeRecord (99));
        const auto expected = changed->list->buildLibraryFileImage();

        if (changedClosesFirst)
            changed.reset();
        idle.reset();
        changed.reset();

        EXPECT_EQ (bytesOf (LibraryModel::getAutomaticFile()), expected);
    }
}
