#pragma once

// The LIBRARY page of the library window: the library list on the left, the
// category buttons with their counts and a category caption on the right, a
// column of command buttons at the right edge, a tooltip line, and one
// question / text-entry dialog that covers the page while it is open. It turns
// the user's commands into library operations and asks the questions that
// decide between appending and replacing and whether to save first. Whatever
// the user answers, a library is only replaced or cleared once it was saved
// or the user said not to save it. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "controls/SimpleLabel.h"
#include "core/FileMan.h"
#include "librarian/CatContainer.h"
#include "librarian/LibBut.h"
#include "librarian/LibraryModel.h"
#include "librarian/TextInputCont.h"
#include "librarian/VekFile.h"

class NuvrelAudioProcessor;

class LibClass : public juce::Component,
                 public LibButListener,
                 public textmsgListener,
                 public VekFileListener,
                 public CatListener
{
public:
    // The command buttons, by their place in `buttons`.
    enum ButtonNumber
    {
        loadButton = 0,
        saveButton,
        clearAllButton,
        applyButton,        // never shown: a click on a row applies it already
        renameButton,
        deleteButton,
        addCurrentButton,
        doneButton,
        numButtons
    };

    // Items of the LOAD menu.
    enum LoadMenuItem
    {
        loadFromSynthBank = 100,    // 100, 101, 102: the mirrors of banks A, B, C
        loadFromLibraryFile = 200,
        loadFromBankFile = 300,
        loadFromPresetBank = 777
    };

    // The types that go with textDialogAppendOrSave and textDialogSaveBeforeClear.
    static constexpr int typeAppend = 5;
    static constexpr int typeSaveFirst = 6;

    explicit LibClass (NuvrelAudioProcessor* processor);

    // Writes the automatic library file.
    ~LibClass() override;

    //==============================================================================
    // Buttons and dialog.

    // SAVE and CLEAR ALL while the view has rows, RENAME and DELETE while a
    // record is selected too; LOAD, ADD CURRENT and DONE always; APPLY never.
    void refreshButtons();

    void showQuestion (const juce::String& message, const juce::String& cancelCaption,
                       const juce::String& okCaption, const juce::String& noCaption, int kind, int type);
    void showTextInput (const juce::String& message, const juce::String& editorText, int category,
                        const juce::String& cancelCaption, const juce::String& okCaption, int kind);

    // A message with a single centred "OK" that only closes it.
    void showMessage (const juce::String& message);

    void hideDialog();
    bool isDialogShown() const noexcept;

    //==============================================================================
    // The LOAD menu: built, shown under the LOAD button, and its answer applied
    // (0 = dismissed does nothing).
    juce::PopupMenu buildLoadMenu() const;
    void showLoadMenu();
    void applyLoadMenuItem (int itemId);

    // Shows a menu and later hands its item to the callback. MenuHelper's
    // asynchronous menu unless replaced (tests record the menu instead).
    std::function<void (juce::PopupMenu, std::function<void (int)>)> menuPresenter;

    // Shows the file dialog of a FileMan kind and later hands the chosen file,
    // or File() when cancelled, to the callback. FileMan::chooseFile unless
    // replaced (tests answer at once). Never called back once the page is gone.
    std::function<void (int kind, const juce::String& defaultName,
                        std::function<void (const juce::File&)>)> fileChooser;

    //==============================================================================
    // Library operations.

    // Reads the automatic library file; the window calls it once.
    bool loadLibraryFile();

    // A library file or a bank file from a file dialog into the import buffer,
    // then the commit step when it brought records.
    void importLibraryFile();
    void importBankFile();

    // The preset bank's 128 slots into the import buffer, then the commit step.
    void importPresetBank();

    // A mirrored synth bank (0..2) into the import buffer, then the commit step.
    void importSynthBank (int bank);

    // Into an empty library the import goes at once; otherwise the user is
    // asked whether to append.
    void commitStep();

    // Asks for a library file to save to; then runs `then` with true once the
    // library was written. A cancelled dialog gives false; a failed write
    // tells the user and gives false.
    void saveLibraryAs (std::function<void (bool saved)> then = {});

    // The edit buffer with this name (or "Untitled") and category.
    void addCurrentProgram (const juce::String& name, int category);

    // The selected record's name and category; the view then shows that
    // category, as if its button had been pressed.
    void commitRename (const juce::String& name, int category);

    // The selected record becomes the current program.
    void applySelected();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void libButClicked (LibBut* source, int id) override;
    void libButEntered (LibBut* source, int id) override;
    void libButExited (LibBut* source, int id) override;

    void textOk (int kind, int type) override;
    void textNo (int kind, int type) override;
    void textCancel (int kind, int type) override;

    void vekFileEvent (int code, int value) override;
    void vekFileDoubleClicked() override;

    void categoryChosen (int category) override;

    //==============================================================================
    NuvrelAudioProcessor* processor = nullptr;
    juce::Colour backgroundColour { 0xff373535 };
    juce::OwnedArray<LibBut> buttons;
    juce::Label tooltipLabel;
    std::unique_ptr<TextInputCont> dialog;     // made on first use
    std::unique_ptr<VekFile> list;
    std::unique_ptr<CatContainer> categories;
    std::unique_ptr<SimpleLabel> categoryCaption;

    static constexpr int listRows = 15;

private:
    void askRename();
    void askDelete();
    void askAddCurrent();
    void ensureDialog();
    void answerReplaceQuestion (int kind, bool saveFirst);

    // The file dialog of that kind, then the model's import of the chosen
    // file and, when it brought records, the commit step.
    void importChosenFile (int kind, FileLoadResult (LibraryModel::*import) (const juce::File&));

    std::unique_ptr<LibraryModel> model;
    FileMan files;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibClass)
};
