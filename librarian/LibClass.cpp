/*
 * Runs the LIBRARY page: the program list (VekFile), the category buttons, the command buttons,
 * the tooltip line and a modal dialog. LibraryModel does the data work on the list. Command
 * buttons arrive in libButClicked, which either acts at once or opens a question or text dialog.
 * The dialog answers through textOk, textNo or textCancel with the kind and type given when it was
 * shown. Imports first fill the list's import buffer, and commitStep decides whether to append or
 * replace. Menus and file choosers go through the replaceable menuPresenter and fileChooser, and
 * their callbacks are guarded by SafePointer.
 */
#include "librarian/LibClass.h"

#include "core/Bank_Program.h"
#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/ParDes.h"
#include "librarian/PageParts.h"

namespace
{
    struct ButtonRow
    {
        const char* caption;
        int id;
        const char* tooltip;
    };

    // In the order of LibClass::ButtonNumber.
    const ButtonRow buttonRows[] =
    {
        { "LOAD",        libButLoadLibrary, "Load Library or Bank Files" },
        { "SAVE",        libButSave,        "Save Library File" },
        { "CLEAR ALL",   libButClearAll,    "Remove all items from Library" },
        { "APPLY",       libButApply,       "Apply selected program and set as the current program" },
        { "RENAME",      libButRename,      "Rename selected program in the Library" },
        { "DELETE",      libButDelete,      "Delete selected program from the Library" },
        { "ADD CURRENT", libButAddCurrent,  "Add the current program to the Library" },
        { "DONE",        libButOk,          "" }
    };

    static_assert (sizeof (buttonRows) / sizeof (buttonRows[0]) == LibClass::numButtons, "one row per button");

    const juce::String yesCaption ("YES"), noCaption ("NO"), cancelCaption ("CANCEL"), okCaption ("OK");
}

//==============================================================================
LibClass::LibClass (NuvrelAudioProcessor* p)
    : processor (p),
      list (std::make_unique<VekFile>()),
      categories (std::make_unique<CatContainer>()),
      categoryCaption (std::make_unique<SimpleLabel> (16.0f, juce::Colour (0xff373535), juce::Font::bold,
                                                      juce::Justification::centredLeft))
{
    jassert (processor != nullptr);
    // Built once the list exists, because the model works on it and on the processor.
    model = std::make_unique<LibraryModel> (*list, *processor);

    // The default presenter anchors the menu to the LOAD button.
    menuPresenter = [this] (juce::PopupMenu menu, std::function<void (int)> onResult)
    {
        MenuHelper::showMenuAsync (std::move (menu),
                                   juce::PopupMenu::Options().withTargetComponent (buttons[loadButton]),
                                   this, std::move (onResult));
    };

    fileChooser = [this] (int kind, const juce::String& defaultName, std::function<void (const juce::File&)> onChosen)
    {
        files.chooseFile (kind, this, std::move (onChosen), defaultName);
    };

    // 1. The list.
    addAndMakeVisible (list.get());
    list->addListener (this);

    VekFile::Look look;
    // resized uses this row height for the list height: listRows * 34.
    look.rowHeight = 34;
    look.numberFontSize = 14;
    look.nameFontSize = 15;
    look.categoryFontSize = 12;
    look.background = backgroundColour;
    list->setLook (look);
    list->setListWidth (302);

    // 2. The category caption.
    addAndMakeVisible (categoryCaption.get());

    // 3. The command buttons.
    for (const auto& row : buttonRows)
        PageParts::addCommandButton (buttons, *this, row.caption, row.id, row.tooltip, this);

    // APPLY stays hidden; refreshButtons always passes false for it, and resized places it off the
    // left edge.
    buttons[applyButton]->setVisible (false);

    // 4. Size and buttons.
    setSize (500, 600);
    refreshButtons();

    // 5. The category buttons and the caption, placed once.
    addAndMakeVisible (categories.get());
    categories->addListener (this);
    categories->layoutButtons();
    categories->setBounds (400, 140, 440, 380);
    categoryCaption->setBounds (400, 16, 200, 20);

    // 6. The tooltip line.
    PageParts::addTooltipLine (tooltipLabel, *this);
}

LibClass::~LibClass()
{
    // A change not yet in the file goes there now; an unchanged library is not
    // written, as another instance may have changed the file meanwhile.
    model->saveAutomaticFileIfChanged();
}

//==============================================================================
void LibClass::refreshButtons()
{
    // For example, an empty list leaves only LOAD, ADD CURRENT and DONE visible.
    const bool hasRows = list->getNumRows() > 0;
    const bool hasSelection = hasRows && list->hasSelectedRecord();

    PageParts::showWantedButtons (buttons,
    {
        true,            // LOAD
        hasRows,         // SAVE
        hasRows,         // CLEAR ALL
        false,           // APPLY
        hasSelection,    // RENAME
        hasSelection,    // DELETE
        true,            // ADD CURRENT
        true             // DONE
    });
}

//==============================================================================
void LibClass::ensureDialog()
{
    PageParts::makeDialog (dialog, *this, this);
}

void LibClass::showQuestion (const juce::String& message, const juce::String& cancel,
                             const juce::String& ok, const juce::String& no, int kind, int type)
{
    ensureDialog();
    // Questions hide the text editor; showTextInput shows it.
    dialog->textEditor->setVisible (false);
    PageParts::showDialogOver (*dialog, *this);
    // -1 passes no category to a question.
    dialog->setUp (message.trimEnd(), {}, cancel, ok, no, -1, kind, type);
}

void LibClass::showTextInput (const juce::String& message, const juce::String& editorText, int category,
                              const juce::String& cancel, const juce::String& ok, int kind)
{
    ensureDialog();
    dialog->textEditor->setVisible (true);
    PageParts::showDialogOver (*dialog, *this);
    dialog->setUp (message.trimEnd(), editorText, cancel, ok, {}, category, kind, 0);

    // Focus is taken only when the dialog is actually on screen.
    if (dialog->isShowing())
        dialog->textEditor->grabKeyboardFocus();
}

void LibClass::showMessage (const juce::String& message)
{
    // The single button is the NO button, which stands in the middle.
    showQuestion (message, {}, {}, okCaption, textDialogMessage, 0);
}

void LibClass::hideDialog()
{
    PageParts::hideDialog (dialog.get());
}

bool LibClass::isDialogShown() const noexcept
{
    return dialog != nullptr && dialog->isVisible();
}

//==============================================================================
juce::PopupMenu LibClass::buildLoadMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (loadFromLibraryFile, "From Library File");
    menu.addItem (loadFromBankFile, "From Program Bank File");
    menu.addSeparator();

    for (int b = 0; b < 3; ++b)
    {
        auto* bank = processor->midiState.getSynthBank (b);
        // The ids loadFromSynthBank + 0..2 stand for banks A to C. A bank without a mirror gets a
        // default name such as "Program Bank A".
        menu.addItem (loadFromSynthBank + b, bank != nullptr ? bank->name : "Program Bank " + juce::String::charToString ((juce::juce_wchar) ('A' + b)));
    }

    menu.addSeparator();
    menu.addItem (loadFromPresetBank, "Import from FX Preset Bank");
    return menu;
}

void LibClass::showLoadMenu()
{
    juce::Component::SafePointer<LibClass> safeThis (this);
    menuPresenter (buildLoadMenu(), [safeThis] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->applyLoadMenuItem (itemId);
    });
}

void LibClass::applyLoadMenuItem (int itemId)
{
    // A dismissed menu, or any id that matches no item, returns before refreshButtons.
    if (itemId >= loadFromSynthBank && itemId < loadFromSynthBank + 3)
        importSynthBank (itemId - loadFromSynthBank);
    else if (itemId == loadFromLibraryFile)
        importLibraryFile();
    else if (itemId == loadFromBankFile)
        importBankFile();
    else if (itemId == loadFromPresetBank)
        importPresetBank();
    else
        return;

    refreshButtons();
}

//==============================================================================
bool LibClass::loadLibraryFile()
{
    // result tests as false when nothing was loaded. The counts are then computed from the current
    // list.
    const auto result = model->loadAutomaticFile();

    // Without a file the counts are still written, so "LIST ALL" shows the size.
    if (! result)
        list->countCategories();

    if (result.message.isNotEmpty())
        showMessage (result.message);

    return result.loaded;
}

void LibClass::importLibraryFile()
{
    importChosenFile (fileLoadLibrary, &LibraryModel::importLibraryFile);
}

void LibClass::importBankFile()
{
    importChosenFile (fileLoadBank, &LibraryModel::importBankFile);
}

void LibClass::importChosenFile (int kind, FileLoadResult (LibraryModel::*import) (const juce::File&))
{
    // Emptied first, so getNumImportRecords afterwards counts only this file's records.
    list->clearImportBuffer();

    juce::Component::SafePointer<LibClass> safeThis (this);
    fileChooser (kind, {}, [safeThis, import] (const juce::File& file)
    {
        // An empty File means the chooser was cancelled.
        if (safeThis == nullptr || file == juce::File())
            return;

        const auto result = ((*safeThis->model).*import) (file);

        // A message from the model is shown in place of the append or replace question.
        if (result.message.isNotEmpty())
            safeThis->showMessage (result.message);
        else if (safeThis->list->getNumImportRecords() > 0)
            safeThis->commitStep();

        safeThis->refreshButtons();
    });
}

void LibClass::importPresetBank()
{
    model->importPresetBank();
    commitStep();
}

void LibClass::importSynthBank (int bank)
{
    model->importSynthBank (bank);
    commitStep();
}

void LibClass::commitStep()
{
    // An import that brought nothing has nothing to append or replace.
    if (list->getNumImportRecords() == 0)
        return;

    // With an empty library, replacing (false) and appending give the same list, so the import is
    // committed without asking.
    if (list->getNumRecords() == 0)
    {
        model->commitImport (false);
        refreshButtons();
        return;
    }

    // YES appends after a room check. NO asks whether to save and then replaces. CANCEL leaves the
    // import uncommitted.
    showQuestion ("Append Programs?", cancelCaption, yesCaption, noCaption, textDialogAppendOrSave, typeAppend);
}

void LibClass::saveLibraryAs (std::function<void (bool)> then)
{
    juce::Component::SafePointer<LibClass> safeThis (this);
    fileChooser (fileSaveLibrary, "Untitled", [safeThis, then] (const juce::File& file)
    {
        if (safeThis == nullptr)
            return;

        // A cancelled chooser leaves saved false, and `then` still gets called with false.
        bool saved = false;

        if (file != juce::File())
        {
            saved = safeThis->model->saveLibraryAs (file);

            if (! saved)
                safeThis->showMessage ("The library could not be saved to " + file.getFileName() + ".");
        }

        safeThis->refreshButtons();

        if (then != nullptr)
            then (saved);
    });
}

void LibClass::addCurrentProgram (const juce::String& name, int category)
{
    model->addCurrentProgram (name, category);
    refreshButtons();
}

void LibClass::commitRename (const juce::String& name, int category)
{
    // The caption is rewritten only when the rename succeeded.
    if (model->commitRename (name, category))
        categoryCaption->setText (ParDes::getCategoryName (list->getFilterCategory()));

    refreshButtons();
}

void LibClass::applySelected()
{
    model->applySelected();
    refreshButtons();
}

//==============================================================================
void LibClass::askRename()
{
    if (! list->hasSelectedRecord())
        return;

    const int record = list->getSelectedRecord();

    // Bytes a name cannot hold show as blanks, so an unchanged name stays as it was.
    const auto name = list->getEditableRecordName (record);
    // The category is read straight from the record's category byte.
    const int category = list->getRecord (record)[(size_t) programCategoryOffset];

    showTextInput ("Rename " + name.trimEnd() + ":", name, category, cancelCaption, okCaption, textDialogRename);
}

void LibClass::askDelete()
{
    if (! list->hasSelectedRecord())
        return;

    const auto name = list->getRecordName (list->getSelectedRecord());
    showQuestion ("Delete " + name.trimEnd() + " ?", cancelCaption, okCaption, {}, textDialogDelete, 0);
}

void LibClass::askAddCurrent()
{
    juce::String name;
    int category = 0;
    {
        // The edit buffer's name and category are read together under the state lock.
        const juce::ScopedLock sl (processor->midiState.lock);
        auto& presets = processor->getProgramBank();
        name = presets.getEditBufferName();
        category = presets.getEditByte (programCategoryOffset);
    }

    // A program already in the library is refused before the room check, which asks for room for
    // exactly one record.
    if (model->isCurrentProgramInLibrary())
    {
        showMessage (name.trimEnd() + " Program already exists in the library.");
        return;
    }

    if (const auto noRoom = model->describeNoRoomFor (1); noRoom.isNotEmpty())
    {
        showMessage (noRoom);
        return;
    }

    showTextInput ("Program name:", name.trimEnd(), category, cancelCaption, okCaption, textDialogProgramName);
}

//==============================================================================
void LibClass::libButClicked (LibBut*, int id)
{
    switch (id)
    {
        case libButLoadLibrary:  showLoadMenu(); break;
        // The file chooser answers later, and its callback calls refreshButtons again.
        case libButSave:         saveLibraryAs(); refreshButtons(); break;
        case libButApply:        applySelected(); break;
        case libButRename:       askRename(); break;
        case libButAddCurrent:   askAddCurrent(); break;

        case libButClearAll:
            showQuestion ("Save Current Library?", cancelCaption, yesCaption, noCaption, textDialogSaveBeforeClear, typeSaveFirst);
            refreshButtons();
            break;

        case libButDelete:
            askDelete();
            refreshButtons();
            break;

        default:
            // DONE: the window listens to it and hides itself.
            break;
    }
}

void LibClass::libButEntered (LibBut* source, int)
{
    PageParts::showTooltipOf (&tooltipLabel, source);
}

void LibClass::libButExited (LibBut*, int)
{
    PageParts::clearTooltip (&tooltipLabel);
}

//==============================================================================
void LibClass::answerReplaceQuestion (int kind, bool saveFirst)
{
    // A CLEAR ALL answer clears the library; any other kind replaces it with the import. The
    // SafePointer matters because replace can run after an asynchronous save.
    juce::Component::SafePointer<LibClass> safeThis (this);

    const auto replace = [safeThis, kind]
    {
        if (safeThis == nullptr)
            return;

        if (kind == textDialogSaveBeforeClear)
            safeThis->model->clearLibrary();
        else
            safeThis->model->commitImport (false);

        safeThis->refreshButtons();
    };

    if (! saveFirst)
    {
        replace();
        return;
    }

    // A cancelled or failed save is a CANCEL: the library stays as it is.
    saveLibraryAs ([replace] (bool saved)
    {
        if (saved)
            replace();
    });
}

void LibClass::textOk (int kind, int type)
{
    // Hidden first, so a follow-up message can use the same dialog.
    hideDialog();

    switch (kind)
    {
        case textDialogAppendOrSave:
            if (type == typeAppend)
            {
                // The room check covers every pending import record. With too little room the
                // import stays uncommitted.
                if (const auto noRoom = model->describeNoRoomFor (list->getNumImportRecords()); noRoom.isNotEmpty())
                    showMessage (noRoom);
                else
                    model->commitImport (true);

                refreshButtons();
            }
            else if (type == typeSaveFirst)
            {
                // YES to "Save the Current Library?" saves first, and replaces only after a
                // successful save.
                answerReplaceQuestion (kind, true);
            }
            break;

        case textDialogSaveBeforeClear:
            answerReplaceQuestion (kind, true);
            break;

        case textDialogDelete:
            model->deleteSelected();
            refreshButtons();
            break;

        case textDialogRename:
            // The editor text and category can still be read after the dialog is hidden.
            commitRename (dialog->getText(), dialog->getCategory());
            break;

        case textDialogProgramName:
            addCurrentProgram (dialog->getText(), dialog->getCategory());
            break;

        default:
            break;
    }
}

void LibClass::textNo (int kind, int type)
{
    hideDialog();

    // NO to appending asks whether to save first. NO to saving then replaces without saving.
    if (kind == textDialogAppendOrSave && type == typeAppend)
        showQuestion ("Save the Current Library?", cancelCaption, yesCaption, noCaption, textDialogAppendOrSave, typeSaveFirst);
    else if (kind == textDialogAppendOrSave && type == typeSaveFirst)
        answerReplaceQuestion (kind, false);
    else if (kind == textDialogSaveBeforeClear)
        answerReplaceQuestion (kind, false);
}

void LibClass::textCancel (int, int)
{
    // The import, if any, stays uncommitted.
    hideDialog();
}

//==============================================================================
void LibClass::vekFileEvent (int code, int value)
{
    if (code == vekFileCountsChanged && value == 100)
    {
        // Counts are rewritten only for a counts-changed event with value 100. Every event still
        // refreshes the buttons and applies the selection.
        for (int c = 0; c < ParDes::numCategories; ++c)
            categories->countLabels[c]->setNumber (list->getCategoryCount (c));

        categories->countLabels[CatContainer::listAll]->setText ("Size: " + juce::String (list->getNumRecords()));
    }

    // A click on a row applies its record at once.
    refreshButtons();
    applySelected();
}

void LibClass::vekFileDoubleClicked()
{
    // As if DONE was pressed: the window hides itself.
    buttons[doneButton]->click();
}

void LibClass::categoryChosen (int category)
{
    if (category == CatContainer::listAll)
    {
        categoryCaption->setText ({});
        // LIST ALL clears the caption and shows every record through filter mode 0. Out-of-range
        // categories are ignored below.
        list->applyFilter (0);
        return;
    }

    if (! juce::isPositiveAndBelow (category, ParDes::numCategories))
        return;

    categoryCaption->setText (ParDes::getCategoryName (category));
    list->setFilterCategory (category);
    list->applyFilter (1);
}

//==============================================================================
void LibClass::mouseDown (const juce::MouseEvent&)
{
    // A click on the page's own background re-applies the list's current filter category.
    categoryChosen (list->getFilterCategory());
}

void LibClass::paint (juce::Graphics& g)
{
    PageParts::paintPageBackground (g, backgroundColour, getWidth());
}

void LibClass::resized()
{
    const int w = getWidth(), h = getHeight();
    // A right-hand button column: at a width of 500, x = 380. At a height of 600, ADD CURRENT goes
    // to y 390 and DONE to y 560.
    const int x = w - 120;
    const int rowHeight = list->getLook().rowHeight;

    list->setListWidth (302);
    list->setBounds (20, 10, 334, listRows * rowHeight);

    const auto place = [this] (int number, int bx, int by) { PageParts::placeButton (*buttons[number], bx, by); };

    place (loadButton, x, 10);
    place (saveButton, x, 50);
    place (clearAllButton, x, 90);
    place (addCurrentButton, x, h - 210);
    place (deleteButton, x, h - 170);
    place (renameButton, x, h - 130);
    place (doneButton, x, h - 40);
    // A negative x puts APPLY outside the page.
    place (applyButton, -x, h - 90);

    refreshButtons();
    tooltipLabel.setBounds (400, h - 30, 400, 24);

    // An open dialog is kept covering the whole page.
    if (isDialogShown())
        dialog->setBounds (getLocalBounds());
}
