#pragma once

// The PRESET BANK page of the library window: the plug-in's own bank of 128
// presets (the host's program list, stored with its project). On the left the
// preset list; on the right LOAD, SAVE, SET CURRENT, RENAME and DONE. A click
// on a preset makes it the host's current program; LOAD and SAVE offer preset
// files (.fxp), preset-bank files (.fxb), program-bank SysEx files and the
// three synth-bank mirrors; RENAME renames the selected preset and sets its
// category; SET CURRENT stores the edit buffer into a chosen preset under a
// typed name. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "core/FileMan.h"
#include "librarian/LibBut.h"
#include "librarian/PresetList.h"
#include "librarian/TextInputCont.h"

class NuvrelAudioProcessor;

// The answers of the SET CURRENT dialog; every call is made last listener first.
class textSetCurListener
{
public:
    virtual ~textSetCurListener() = default;
    virtual void setCurrentConfirmed (int presetIndex) = 0;
    virtual void setCurrentCancelled() = 0;
};

// Shows a pop-up menu at a target and later hands the chosen item id (0 when
// dismissed) to the callback. Empty: MenuHelper::showMenuAsync (tests record
// the menu instead of opening a window).
using PresetMenuPresenter = std::function<void (juce::PopupMenu, juce::Component* target, std::function<void (int)>)>;

//==============================================================================
// SET CURRENT's dialog: the preset name to store the edit buffer under and,
// in a chooser box, the preset it replaces.
class TextSetCurCont : public juce::Component,
                       public LibButListener,
                       public juce::ChangeBroadcaster
{
public:
    static constexpr int chooserWidth = 280;
    static constexpr int chooserTop = 140;
    static constexpr int chooserHeight = 30;
    static constexpr int firstPresetItem = 1000;   // menu item of preset i: 1000 + i

    explicit TextSetCurCont (NuvrelAudioProcessor* processor);
    ~TextSetCurCont() override;

    // Adding ignores a listener already present.
    void addListener (textSetCurListener* listener);
    void removeListener (textSetCurListener* listener);

    // Fills the dialog for a new use: the edit buffer's name (or "Untitled"
    // when it is empty or starts with "---") without trailing blanks, and the
    // current preset (made 0 in the engine when none is current) as the one
    // to replace.
    void setUp();

    // The preset to replace and the chooser's text: its number, four blanks
    // and its name without trailing blanks.
    void choosePreset (int preset);

    // The chooser's menu of the 128 presets, and the answer to it (0 or an
    // item that is no preset changes nothing).
    juce::PopupMenu buildPresetMenu() const;
    void applyPresetMenu (int itemId);

    juce::String getTypedName() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;

    void libButClicked (LibBut* source, int id) override;
    void libButEntered (LibBut*, int) override {}
    void libButExited (LibBut*, int) override {}

    NuvrelAudioProcessor* processor = nullptr;
    std::unique_ptr<juce::TextEditor> nameEditor;
    juce::Colour backgroundColour { 0xff191919 };
    juce::Rectangle<int> chooserBounds { 0, chooserTop, chooserWidth, chooserHeight };
    int chosenPreset = 0;
    std::unique_ptr<LibBut> okButton;       // "OK", 1201
    std::unique_ptr<LibBut> cancelButton;   // "CANCEL", 1202
    juce::String chooserText;
    PresetMenuPresenter menuPresenter;

private:
    ListenerArray<textSetCurListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextSetCurCont)
};

//==============================================================================
// The page. The library window creates it, listens to DONE (buttons[5]) and
// selects the current preset with selectPresetRow.
class Plugin_Bank : public juce::Component,
                    public LibButListener,
                    public textmsgListener,
                    public PlugFileListener,
                    public juce::ChangeBroadcaster,
                    public textSetCurListener
{
public:
    // Index in `buttons`.
    enum ButtonIndex
    {
        loadButton = 0,
        saveButton,
        applyButton,
        renameButton,
        setCurrentButton,
        doneButton
    };

    // Items of the SAVE and LOAD menus.
    enum MenuItem
    {
        itemSavePresetBank = 20,
        itemSavePreset = 21,
        itemLoadPresetBank = 10,
        itemLoadPreset = 11,
        itemLoadProgramBankFile = 14,
        itemLoadFromBankA = 100     // 100, 101, 102: the synth-bank mirrors A, B, C
    };

    static constexpr int closeRequested = 1113;

    explicit Plugin_Bank (NuvrelAudioProcessor* processor);
    ~Plugin_Bank() override;

    // Selects the preset's row without telling the page and brings it to the
    // top as far as the list allows. False for a row outside the list or the
    // row already selected.
    bool selectPresetRow (int row);

    // Shows SAVE while the list has rows and RENAME while a preset is also
    // selected; LOAD, SET CURRENT and DONE always, APPLY never.
    void refreshButtons();

    //==============================================================================
    // Menus: built fresh each time, shown at their button, answered by apply*.
    void showSaveMenu();
    void showLoadMenu();
    juce::PopupMenu buildSaveMenu();     // makes preset 0 current when none is
    juce::PopupMenu buildLoadMenu() const;
    void applySaveMenu (int itemId);
    void applyLoadMenu (int itemId);

    //==============================================================================
    // Preset and preset-bank files: exactly the host's program and bank state
    // chunks, nothing around them.

    // The save and open dialogs, each followed by the matching operation below.
    void savePresetFile();
    void savePresetBankFile();
    void loadPresetFile();
    void loadPresetBankFile();

    // The default name of a saved preset: the current preset's name without
    // trailing blanks, made legal for the file system.
    juce::String getPresetFileDefaultName();

    // Write the program chunk of the current preset (which first takes in the
    // edit buffer) or the bank chunk, replacing the file in one step. False,
    // with a message shown and any old file left as it was, when the file
    // could not be written.
    bool writePresetFile (const juce::File& file);
    bool writePresetBankFile (const juce::File& file);

    // Read a file that must be exactly this plug-in's program chunk (into the
    // current preset and the edit buffer) or bank chunk (the 128 presets, then
    // the current preset into the edit buffer). Any other file is refused
    // with a message and changes nothing.
    bool readPresetFile (const juce::File& file);
    bool readPresetBankFile (const juce::File& file);

    //==============================================================================
    // RENAME: the dialog for the selected preset; its OK renames the preset
    // (an empty text keeps the name) and sets its category.
    void askRename();

    // SET CURRENT: the dialog, and the store into the chosen preset.
    void openSetCurrentDialog();

    // A message with a single OK in the page's dialog.
    void showMessage (const juce::String& text);

    // DONE: closeCode := 1113 and a change message.
    void requestClose();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    void libButClicked (LibBut* source, int id) override;
    void libButEntered (LibBut* source, int id) override;
    void libButExited (LibBut* source, int id) override;

    void textOk (int kind, int type) override;
    void textNo (int kind, int type) override;
    void textCancel (int kind, int type) override;

    void plugFileEvent (int code, int value) override;
    void plugFileDoubleClicked() override;

    void setCurrentConfirmed (int presetIndex) override;
    void setCurrentCancelled() override;

    //==============================================================================
    NuvrelAudioProcessor* processor = nullptr;
    std::unique_ptr<TextSetCurCont> setCurrentDialog;   // made on the first SET CURRENT
    std::unique_ptr<juce::Label> tooltipLabel;
    int closeCode = 0;
    juce::OwnedArray<LibBut> buttons;                   // see ButtonIndex
    std::unique_ptr<Plugin_File> presetList;
    std::unique_ptr<TextInputCont> renameDialog;        // made on the first RENAME or message
    PresetMenuPresenter menuPresenter;

private:
    void openRenameDialog (const juce::String& message, const juce::String& editorText, int category, int kind, int type);
    void hideDialog (juce::Component* dialog);
    void showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult);
    bool presetSelected() const noexcept;
    int currentPresetForFiles();

    // A file dialog of that kind (a save dialog starting at defaultName); the
    // chosen file, unless cancelled, goes to `use`.
    void chooseFileThen (int kind, bool (Plugin_Bank::*use) (const juce::File&), const juce::String& defaultName = {});

    // The chunk of a preset (or of the whole preset bank) into the file; the
    // user is told when it could not be saved.
    bool writeChunkFile (const juce::File& file, const juce::MemoryBlock& chunk, bool wholeBank);

    // The whole chunk of a preset file (or of a preset-bank file) into
    // `chunk`; a file that is not one is told to the user and gives false.
    bool readChunkOrTell (const juce::File& file, bool wholeBank, juce::MemoryBlock& chunk);

    std::unique_ptr<FileMan> fileMan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin_Bank)
};
