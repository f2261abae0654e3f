/*
 * Implements the PRESET BANK page (Plugin_Bank) and its SET CURRENT dialog (TextSetCurCont). Both
 * read and write the processor's program bank and midiState.currentProgram. The page's buttons
 * arrive in libButClicked. From there, popup menus open asynchronously, and their results come
 * back through applySaveMenu or applyLoadMenu, which lead to file choosers, chunk reads and
 * writes, or copies from the synth bank mirrors. Clicks on the Plugin_File list make the selected
 * preset current, and one rename dialog serves both for renames and for plain messages. Whenever
 * the current preset's stored program is replaced or renamed, the edit buffer is updated too, so a
 * later save of the current preset does not write the old program back.
 */
#include "librarian/PresetPage.h"

#include "controls/SkinFonts.h"
#include "core/Bank_Program.h"
#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/ParDes.h"
#include "core/SettingsFiles.h"
#include "librarian/PageParts.h"

#include <cstring>

namespace
{
    // The page's fill colour, kept as an int. It is cast back to juce::uint32 so that the list and
    // the page paint with the same colour.
    constexpr int pageBackground = (int) 0xff373535;

    // Shows a popup through the injected presenter when one is set, and otherwise through
    // MenuHelper::showMenuAsync, anchored at target. Either way, onResult later gets the chosen
    // item id. The owner is only passed on the MenuHelper path.
    void showMenuWith (const PresetMenuPresenter& presenter, juce::PopupMenu menu, juce::Component* target,
                       juce::Component* owner, std::function<void (int)> onResult)
    {
        if (presenter)
        {
            presenter (std::move (menu), target, std::move (onResult));
            return;
        }

        MenuHelper::showMenuAsync (std::move (menu), juce::PopupMenu::Options().withTargetComponent (target),
                                   owner, std::move (onResult));
    }

    // The two files of the plug-in's own chunks: a preset (.fxp) and the
    // whole preset bank (.fxb).
    struct ChunkFile
    {
        // The bytes the file must start with.
        const char* tag;
        // How many leading bytes are compared with tag.
        int tagSize;
        // The exact length the whole file must have.
        int size;
        const char* name;   // as the user is told of it
    };

    // The one-preset chunk and the whole-bank chunk. writeChunkFile and readChunkOrTell choose
    // between them by their wholeBank flag.
    constexpr ChunkFile presetFile { StateChunks::programTag, StateChunks::programTagSize,
                                     StateChunks::programChunkSize, "preset file" };
    constexpr ChunkFile presetBankFile { StateChunks::bankTag, StateChunks::bankTagSize,
                                         StateChunks::bankChunkSize, "preset bank file" };

    // The file must be exactly a chunk of this plug-in: its tag and its full
    // length. A standard VST bank, another plug-in's file or a cut file would
    // otherwise be read as programs.
    bool readChunkFile (const juce::File& file, const ChunkFile& kind, juce::MemoryBlock& out)
    {
        // The size is checked before loading, so a file of the wrong length is rejected without
        // being read.
        if (! file.existsAsFile() || file.getSize() != kind.size)
            return false;

        // The loaded length is checked again because it can differ from what getSize reported
        // before the read.
        if (! file.loadFileAsData (out) || (int) out.getSize() != kind.size)
            return false;

        // Only the first tagSize bytes are compared; everything after the tag is accepted as
        // program data.
        return std::memcmp (out.getData(), kind.tag, (size_t) kind.tagSize) == 0;
    }
}

//==============================================================================
TextSetCurCont::TextSetCurCont (NuvrelAudioProcessor* p)
    : processor (p),
      nameEditor (std::make_unique<juce::TextEditor>()),
      okButton (std::make_unique<LibBut> ("OK", libButOk, 12.0f)),
      cancelButton (std::make_unique<LibBut> ("CANCEL", libButCancel, 12.0f))
{
    // Both buttons get the shared button size and report to this dialog's libButClicked, which
    // turns them into listener calls.
    for (auto* button : { okButton.get(), cancelButton.get() })
    {
        button->setSize (PageParts::buttonWidth, PageParts::buttonHeight);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    PageParts::addNameEditor (*nameEditor, *this);

    // This is only a starting size; the page lays the dialog over its own bounds when it shows it.
    setSize (600, 400);
}

TextSetCurCont::~TextSetCurCont() = default;

void TextSetCurCont::addListener (textSetCurListener* listener)    { listeners.add (listener); }
void TextSetCurCont::removeListener (textSetCurListener* listener) { listeners.remove (listener); }

// Prepares the dialog each time it opens. The name box gets the edit buffer's name, with trailing
// blanks removed, and the preset chooser gets the current program. Does nothing without a
// processor.
void TextSetCurCont::setUp()
{
    if (processor == nullptr)
        return;

    auto& state = processor->midiState;
    auto name = processor->getProgramBank().getEditBufferName();

    // A name starting with "---" or made only of blanks is offered as "Untitled" instead.
    if (name.startsWith ("---") || name.trim().isEmpty())
        name = "Untitled";

    nameEditor->setText (name.trimEnd(), false);

    // This writes 0 back into the shared midiState, so the processor also sees preset 0 as current
    // from now on.
    if (state.currentProgram < 0)
        state.currentProgram = 0;

    choosePreset (state.currentProgram);
    resized();
}

// Ignores presets outside 0..programsPerBank-1 and leaves the previous choice in place. For
// example, preset 4 named "Bass  " shows as "5    Bass".
void TextSetCurCont::choosePreset (int preset)
{
    if (processor == nullptr || ! juce::isPositiveAndBelow (preset, programsPerBank))
        return;

    chosenPreset = preset;
    // Without the name's trailing blanks the text sits centred in the box.
    chooserText = juce::String (preset + 1) + "    " + processor->getProgramBank().getProgramName (preset).trimEnd();
    repaint();
}

// Lists every preset with the same "number    name" text as the chooser. Each item id is
// firstPresetItem plus the preset index.
juce::PopupMenu TextSetCurCont::buildPresetMenu() const
{
    juce::PopupMenu menu;
    if (processor == nullptr)
        return menu;

    for (int i = 0; i < programsPerBank; ++i)
        menu.addItem (firstPresetItem + i, juce::String (i + 1) + "    " + processor->getProgramBank().getProgramName (i).trimEnd());

    return menu;
}

// Subtracts the same offset and drops any id that does not land on a preset, such as the result of
// a dismissed menu.
void TextSetCurCont::applyPresetMenu (int itemId)
{
    if (juce::isPositiveAndBelow (itemId - firstPresetItem, programsPerBank))
        choosePreset (itemId - firstPresetItem);
}

juce::String TextSetCurCont::getTypedName() const
{
    return nameEditor->getText();
}

void TextSetCurCont::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    // The bounds are exclusive on every side, so a click on the chooser's edge pixels does not
    // open the menu.
    const bool inChooser = pos.x > chooserBounds.getX() && pos.x < chooserBounds.getRight()
                        && pos.y > chooserTop && pos.y < chooserTop + chooserHeight;

    if (! inChooser)
        return;

    // The menu answers later; the SafePointer drops the answer if the dialog has been destroyed by
    // then.
    juce::Component::SafePointer<TextSetCurCont> self (this);
    showMenuWith (menuPresenter, buildPresetMenu(), this, this, [self] (int itemId)
    {
        if (self != nullptr)
            self->applyPresetMenu (itemId);
    });
}

void TextSetCurCont::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (backgroundColour);

    // The box is one pixel larger than the chooser on each side, with extra room at the bottom,
    // and gets a white 1-pixel border.
    const auto box = juce::Rectangle<int> (chooserBounds.getX() - 1, chooserTop - 1, chooserWidth + 2, chooserHeight + 4);
    g.setColour (juce::Colours::black);
    g.fillRect (box);
    g.setColour (juce::Colours::white);
    g.drawRect (box, 1);

    g.setFont (arialFont (20.0f));
    g.drawText (chooserText, chooserBounds, juce::Justification::centred, true);

    g.setFont (arialFont (24.0f));
    // Both labels are centred in rectangles that start at y 24. With heights 30 and 180, "Preset
    // name:" is centred near y 39 and "Replace:" near y 114, just above the chooser.
    g.drawText ("Preset name:", juce::Rectangle<int> (20, 24, w - 40, 30), juce::Justification::centred, true);
    g.drawText ("Replace:", juce::Rectangle<int> (20, 24, w - 40, 180), juce::Justification::centred, true);
}

void TextSetCurCont::resized()
{
    const int w = getWidth();
    // The name box and the chooser are centred horizontally with the same width, so they line up
    // above each other.
    nameEditor->setBounds ((w - chooserWidth) / 2, 64, chooserWidth, 24);
    chooserBounds.setX ((w - chooserWidth) / 2);

    PageParts::placeButtonRow ({ okButton.get(), cancelButton.get() }, w, 256);
    okButton->repaint();
    cancelButton->repaint();
}

// OK reports chosenPreset, which is whatever the chooser last showed, possibly still the current
// program set by setUp. The listener reads the typed name itself through getTypedName.
void TextSetCurCont::libButClicked (LibBut*, int id)
{
    if (id == libButOk)
    {
        const int preset = chosenPreset;
        listeners.call (this, [preset] (textSetCurListener& l) { l.setCurrentConfirmed (preset); });
    }
    else if (id == libButCancel)
    {
        listeners.call (this, [] (textSetCurListener& l) { l.setCurrentCancelled(); });
    }
}

//==============================================================================
Plugin_Bank::Plugin_Bank (NuvrelAudioProcessor* p)
    : processor (p),
      presetList (std::make_unique<Plugin_File> (p, juce::String()))
{
    // The page hears the list's clicks through plugFileEvent and plugFileDoubleClicked.
    // setColumnWidths also lists presets 0..127 and clears the selection.
    presetList->addListener (this);
    presetList->setColumnWidths ({ 50, 180, 0, 0 });
    presetList->rowHeight = 34;
    presetList->numberFontHeight = 14;
    presetList->nameFontHeight = 15;
    presetList->categoryFontHeight = 12;
    // Only the number and name columns count for hit testing; the two zero-width columns after
    // them are ignored.
    presetList->hitColumnCount = 2;
    presetList->backgroundColour = juce::Colour ((juce::uint32) pageBackground);
    addAndMakeVisible (presetList.get());

    struct ButtonDef { const char* caption; int id; const char* tooltip; };
    // The order of these buttons is the order of the flags in refreshButtons and of the button
    // indices used by resized.
    const ButtonDef defs[] = {
        { "LOAD",        libButLoadPreset, "Load preset or preset bank from files." },
        { "SAVE",        libButSave,       "Save the current preset or preset bank." },
        { "APPLY",       libButApply,      "Apply the current preset from the preset bank." },
        { "RENAME",      libButRename,     "Rename the current preset." },
        { "SET CURRENT", libButSetCurrent, "Import current preset to the preset bank." },
        { "DONE",        libButOk,         "" }
    };

    for (const auto& def : defs)
        PageParts::addCommandButton (buttons, *this, def.caption, def.id, def.tooltip, this);

    // APPLY stays hidden; refreshButtons also always passes false for it.
    buttons[applyButton]->setVisible (false);

    setSize (500, 600);
    refreshButtons();

    tooltipLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
    PageParts::addTooltipLine (*tooltipLabel, *this);
    resized();
}

Plugin_Bank::~Plugin_Bank()
{
    // A dialog still open must not call back into a page being torn down.
    fileMan.reset();
}

// Returns whether the selection actually changed, rejecting rows outside the list and the row
// already selected. Listeners are not told, so the current program is left as it is.
bool Plugin_Bank::selectPresetRow (int row)
{
    if (! juce::isPositiveAndBelow (row, presetList->rowCount) || row == presetList->selectedRow)
        return false;

    presetList->selectRow (row);
    refreshButtons();
    return true;
}

// True only when the list has rows and one of them is selected. RENAME and APPLY depend on this.
bool Plugin_Bank::presetSelected() const noexcept
{
    return presetList->rowCount > 0 && presetList->selectedPreset >= 0;
}

void Plugin_Bank::refreshButtons()
{
    PageParts::showWantedButtons (buttons,
                                  { true,                          // LOAD
                                    presetList->rowCount > 0,      // SAVE
                                    false,                         // APPLY
                                    presetSelected(),              // RENAME
                                    true,                          // SET CURRENT
                                    true });                       // DONE
}

//==============================================================================
void Plugin_Bank::paint (juce::Graphics& g)
{
    PageParts::paintPageBackground (g, juce::Colour ((juce::uint32) pageBackground), getWidth());
}

void Plugin_Bank::resized()
{
    const int w = getWidth(), h = getHeight();
    const int b = w - 120;

    presetList->rowWidth = 302;
    // The list is 15 rows tall: 15 × 34 = 510 pixels at the row height set in the constructor.
    presetList->listBounds = { 20, 10, 334, 15 * presetList->rowHeight };
    presetList->setBounds (presetList->listBounds);

    // The buttons sit in a column 120 pixels from the right edge (380 at the page's 500-pixel
    // width). APPLY is parked outside the page.
    const std::pair<int, juce::Point<int>> places[] = {
        { loadButton,       { b, 10 } },
        { saveButton,       { b, 50 } },
        { applyButton,      { -200, -200 } },
        { setCurrentButton, { b, h - 170 } },
        { renameButton,     { b, h - 130 } },
        { doneButton,       { b, h - 40 } }
    };

    for (const auto& [index, position] : places)
    {
        if (auto* button = buttons[index])
            PageParts::placeButton (*button, position.x, position.y);
    }

    refreshButtons();

    if (tooltipLabel != nullptr)
        tooltipLabel->setBounds (400, h - 30, 400, 24);

    if (renameDialog != nullptr && renameDialog->isVisible())
        renameDialog->setBounds (getLocalBounds());

    if (setCurrentDialog != nullptr && setCurrentDialog->isVisible())
        setCurrentDialog->setBounds (getLocalBounds());
}

//==============================================================================
void Plugin_Bank::libButClicked (LibBut*, int id)
{
    // OK and CANCEL both close the page. APPLY only acts while a preset is selected.
    switch (id)
    {
        case libButOk:
        case libButCancel:      requestClose(); break;
        case libButRename:      askRename(); break;
        case libButSave:        showSaveMenu(); break;
        case libButLoadPreset:  showLoadMenu(); break;
        case libButSetCurrent:  openSetCurrentDialog(); break;

        case libButApply:
            if (presetSelected())
                processor->setCurrentProgram (presetList->selectedPreset);
            break;

        default: break;
    }
}

void Plugin_Bank::libButEntered (LibBut* source, int)
{
    PageParts::showTooltipOf (tooltipLabel.get(), source);
}

void Plugin_Bank::libButExited (LibBut*, int)
{
    PageParts::clearTooltip (tooltipLabel.get());
}

// Listeners of this ChangeBroadcaster read closeCode when the change message arrives.
void Plugin_Bank::requestClose()
{
    closeCode = closeRequested;
    sendChangeMessage();
}

//==============================================================================
void Plugin_Bank::plugFileEvent (int, int)
{
    refreshButtons();

    if (presetSelected() && processor != nullptr)
        processor->setCurrentProgram (presetList->selectedPreset);
}

void Plugin_Bank::plugFileDoubleClicked()
{
    // Exactly as if DONE had been pressed: the library window hides.
    if (auto* done = buttons[doneButton])
        done->click();
}

//==============================================================================
void Plugin_Bank::showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult)
{
    showMenuWith (menuPresenter, std::move (menu), target, this, std::move (onResult));
}

// A negative current program is turned into 0 and written back to midiState, so the file menus and
// names always refer to a real preset.
int Plugin_Bank::currentPresetForFiles()
{
    auto& state = processor->midiState;
    if (state.currentProgram < 0)
        state.currentProgram = 0;

    return state.currentProgram;
}

juce::PopupMenu Plugin_Bank::buildSaveMenu()
{
    const int current = currentPresetForFiles();

    juce::PopupMenu menu;
    // The item names the current preset, for example "Save Bass Preset as".
    menu.addItem (itemSavePreset, "Save " + processor->getProgramBank().getProgramName (current).trimEnd() + " Preset as");
    menu.addItem (itemSavePresetBank, "Save Preset Bank as");
    return menu;
}

// Synth banks 0..2 are offered only when getSynthBank returns a mirror for them. Their item ids
// run from itemLoadFromBankA to itemLoadFromBankA + 2.
juce::PopupMenu Plugin_Bank::buildLoadMenu() const
{
    auto& state = processor->midiState;

    juce::PopupMenu menu;
    menu.addItem (itemLoadPreset, "Load Single Preset File");
    menu.addItem (itemLoadPresetBank, "Load Preset Bank File");
    menu.addSeparator();
    menu.addItem (itemLoadProgramBankFile, "Load Program Bank From File");
    menu.addSeparator();

    for (int bank = 0; bank < 3; ++bank)
        if (auto* mirror = state.getSynthBank (bank))
            menu.addItem (itemLoadFromBankA + bank, "Load From " + mirror->name);

    return menu;
}

void Plugin_Bank::showSaveMenu()
{
    juce::Component::SafePointer<Plugin_Bank> self (this);
    showMenu (buildSaveMenu(), buttons[saveButton], [self] (int itemId)
    {
        if (self != nullptr)
            self->applySaveMenu (itemId);
    });
}

void Plugin_Bank::showLoadMenu()
{
    juce::Component::SafePointer<Plugin_Bank> self (this);
    showMenu (buildLoadMenu(), buttons[loadButton], [self] (int itemId)
    {
        if (self != nullptr)
            self->applyLoadMenu (itemId);
    });
}

void Plugin_Bank::applySaveMenu (int itemId)
{
    if (itemId == itemSavePreset)
        savePresetFile();
    else if (itemId == itemSavePresetBank)
        savePresetBankFile();

    refreshButtons();
}

void Plugin_Bank::applyLoadMenu (int itemId)
{
    auto& state = processor->midiState;

    // When the current preset is replaced, the edit buffer must take it in:
    // saving the current preset stores the edit buffer, which would put the
    // old program back. A preset left as it was keeps the edits in progress.
    const auto recallIfReplaced = [&state] (int replacedCount)
    {
        // For example, if a bank file replaced presets 0..9 and the current program is 12, nothing
        // is recalled; if the current program is 3, it is recalled.
        if (state.currentProgram >= 0 && state.currentProgram < replacedCount)
            state.recallCurrentProgram();
    };

    switch (itemId)
    {
        case itemLoadPreset:      loadPresetFile(); break;
        case itemLoadPresetBank:  loadPresetBankFile(); break;

        case itemLoadProgramBankFile:
        {
            juce::Component::SafePointer<Plugin_Bank> self (this);
            // The file dialog finishes after this method has returned. The callback therefore
            // checks self and takes midiState again through it.
            presetList->chooseAndLoadBankFile ([self] (FileLoadResult result, int replaced)
            {
                if (self == nullptr)
                    return;

                if (result.message.isNotEmpty())
                    self->showMessage (result.message);

                auto& s = self->processor->midiState;
                // replaced counts presets from 0, so the current preset was overwritten exactly
                // when its index is below that count.
                if (s.currentProgram >= 0 && s.currentProgram < replaced)
                    s.recallCurrentProgram();

                self->presetList->repaint();
                self->refreshButtons();
            });
            break;
        }

        case itemLoadFromBankA:
        case itemLoadFromBankA + 1:
        case itemLoadFromBankA + 2:
            if (auto* mirror = state.getSynthBank (itemId - itemLoadFromBankA))
            {
                {
                    // The MIDI input thread writes the mirrors as dumps arrive.
                    const juce::ScopedLock sl (state.lock);
                    // All 128 presets are replaced, so any current program from 0 to 127 is then
                    // recalled into the edit buffer, outside the lock.
                    presetList->copyPrograms (*mirror, programsPerBank);
                }

                recallIfReplaced (programsPerBank);
            }
            break;

        default: break;
    }

    // This runs for every item, including those whose file dialog is still open; those repaint and
    // refresh again when their file has been read.
    presetList->repaint();
    refreshButtons();
}

//==============================================================================
juce::String Plugin_Bank::getPresetFileDefaultName()
{
    const int current = currentPresetForFiles();
    const auto legal = juce::File::createLegalFileName (processor->getProgramBank().getProgramName (current).trimEnd()).trim();
    return legal.isNotEmpty() ? legal : juce::String ("Untitled");
}

void Plugin_Bank::savePresetFile()
{
    chooseFileThen (fileSavePreset, &Plugin_Bank::writePresetFile, getPresetFileDefaultName());
}

void Plugin_Bank::savePresetBankFile()
{
    chooseFileThen (fileSavePresetBank, &Plugin_Bank::writePresetBankFile, "Mopho Kbd Preset Bank");
}

void Plugin_Bank::loadPresetFile()
{
    chooseFileThen (fileLoadPreset, &Plugin_Bank::readPresetFile);
}

void Plugin_Bank::loadPresetBankFile()
{
    chooseFileThen (fileLoadPresetBank, &Plugin_Bank::readPresetBankFile);
}

// A new FileMan replaces any earlier one. The chosen handler runs only if the page still exists
// and a file was chosen (not an empty File), and its bool result is ignored.
void Plugin_Bank::chooseFileThen (int kind, bool (Plugin_Bank::*use) (const juce::File&), const juce::String& defaultName)
{
    fileMan = std::make_unique<FileMan>();
    juce::Component::SafePointer<Plugin_Bank> self (this);

    fileMan->chooseFile (kind, this, [self, use] (const juce::File& file)
    {
        if (self != nullptr && file != juce::File())
            ((*self).*use) (file);
    }, defaultName);
}

// Writes the current program's chunk, taken from the processor.
bool Plugin_Bank::writePresetFile (const juce::File& file)
{
    juce::MemoryBlock chunk;
    processor->getCurrentProgramStateInformation (chunk);
    return writeChunkFile (file, chunk, false);
}

bool Plugin_Bank::writePresetBankFile (const juce::File& file)
{
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    return writeChunkFile (file, chunk, true);
}

// A directory, or a write that fails, produces a message naming the file kind and the file. The
// list is repainted first either way.
bool Plugin_Bank::writeChunkFile (const juce::File& file, const juce::MemoryBlock& chunk, bool wholeBank)
{
    presetList->repaint();

    if (file.isDirectory() || ! writeFileAtomically (file, chunk.getData(), chunk.getSize()))
    {
        showMessage (juce::String ("Could not save the ") + (wholeBank ? presetBankFile : presetFile).name + " " + file.getFileName());
        return false;
    }

    return true;
}

// Reads the file as the given chunk kind. If the file is not exactly that chunk, the user is told,
// naming the file and the kind.
bool Plugin_Bank::readChunkOrTell (const juce::File& file, bool wholeBank, juce::MemoryBlock& chunk)
{
    const auto& kind = wholeBank ? presetBankFile : presetFile;

    if (readChunkFile (file, kind, chunk))
        return true;

    showMessage (file.getFileName() + " is not a Mopho Kbd " + kind.name);
    return false;
}

bool Plugin_Bank::readPresetFile (const juce::File& file)
{
    juce::MemoryBlock chunk;
    if (! readChunkOrTell (file, false, chunk))
        return false;

    processor->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    presetList->repaint();
    refreshButtons();
    return true;
}

bool Plugin_Bank::readPresetBankFile (const juce::File& file)
{
    juce::MemoryBlock chunk;
    if (! readChunkOrTell (file, true, chunk))
        return false;

    // The whole bank is replaced from the chunk before the edit buffer is brought in line below.
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

    // The edit buffer still holds the old current preset; saving it later
    // would write the old program back over the loaded one.
    if (processor->midiState.currentProgram >= 0)
        processor->midiState.recallCurrentProgram();

    presetList->repaint();
    refreshButtons();
    return true;
}

//==============================================================================
void Plugin_Bank::openRenameDialog (const juce::String& message, const juce::String& editorText,
                                    int category, int kind, int type)
{
    PageParts::makeDialog (renameDialog, *this, this);
    renameDialog->textEditor->setVisible (kind != textDialogMessage);
    PageParts::showDialogOver (*renameDialog, *this);

    const juce::String cancelCaption = kind == textDialogMessage ? juce::String() : juce::String ("CANCEL");
    renameDialog->setUp (message, editorText, cancelCaption, "OK", {}, category, kind, type);
}

void Plugin_Bank::askRename()
{
    if (! presetSelected())
        return;

    const int preset = presetList->selectedPreset;
    auto& presets = processor->getProgramBank();
    const auto name = presets.getProgramName (preset);
    // The category is a byte of the preset's record in the flat bank, at preset ×
    // programRecordSize + programCategoryOffset.
    const int category = presets.getByte (preset * programRecordSize + programCategoryOffset);

    // The category field is shown whatever the stored byte holds, as on the
    // library page: a preset that came with a category byte out of the list
    // must still be given one here.
    openRenameDialog ("Rename " + name.trimEnd() + ":", name, category, textDialogPresetRename, preset);
}

void Plugin_Bank::showMessage (const juce::String& text)
{
    // A message has no category (-1), and its type of 0 is never used, because textOk only acts on
    // renames.
    openRenameDialog (text, {}, -1, textDialogMessage, 0);
}

void Plugin_Bank::hideDialog (juce::Component* dialog)
{
    PageParts::hideDialog (dialog);
}

// The dialog is hidden first. After that, only a rename of a preset inside the bank changes
// anything.
void Plugin_Bank::textOk (int kind, int type)
{
    hideDialog (renameDialog.get());

    if (kind != textDialogPresetRename || ! juce::isPositiveAndBelow (type, programsPerBank) || renameDialog == nullptr)
        return;

    auto& presets = processor->getProgramBank();
    auto& state = processor->midiState;
    const auto text = renameDialog->getText();
    const int category = renameDialog->getCategory();

    // An empty name keeps the old one, and a category outside 0..255 leaves the stored byte
    // unchanged.
    if (text.isNotEmpty())
        presets.setProgramName (type, text);

    if (juce::isPositiveAndBelow (category, 256))
        presets.setByte (type * programRecordSize + programCategoryOffset, (juce::uint8) category);

    // The current preset's edits live in the edit buffer, and saving the
    // preset stores the edit buffer into it: the rename must reach both.
    if (type == state.currentProgram)
    {
        auto record = presets.getEditBufferRecord();

        if (text.isNotEmpty())
            writeProgramName (record.data(), text);

        if (juce::isPositiveAndBelow (category, 256))
            record[(size_t) programCategoryOffset] = (juce::uint8) category;

        presets.setEditBufferRecord (record);
        // Tells the rest of the processor that the edit buffer record has changed.
        state.postEvent (editBufferChanged, 0, 0, 0);
    }

    presetList->repaint();
    refreshButtons();
}

void Plugin_Bank::textNo (int, int)
{
    hideDialog (renameDialog.get());
}

void Plugin_Bank::textCancel (int, int)
{
    hideDialog (renameDialog.get());
}

//==============================================================================
void Plugin_Bank::openSetCurrentDialog()
{
    PageParts::makeDialog (setCurrentDialog, *this, this, processor);
    setCurrentDialog->nameEditor->setVisible (true);
    PageParts::showDialogOver (*setCurrentDialog, *this);
    setCurrentDialog->setUp();
}

// The typed name is read before the dialog is hidden. The edit buffer record, under that name,
// then becomes the chosen preset's program, and that preset becomes current and selected.
void Plugin_Bank::setCurrentConfirmed (int presetIndex)
{
    if (setCurrentDialog == nullptr)
        return;

    const auto name = setCurrentDialog->getTypedName();
    hideDialog (setCurrentDialog.get());

    if (! juce::isPositiveAndBelow (presetIndex, programsPerBank))
        return;

    auto& presets = processor->getProgramBank();
    auto record = presets.getEditBufferRecord();
    writeProgramName (record.data(), name);
    presets.writeProgram (presetIndex, record);

    processor->setCurrentProgram (presetIndex);
    // selectRow does nothing if this row is already selected; the repaint still shows the new
    // name.
    presetList->selectRow (presetIndex);
    presetList->repaint();
    refreshButtons();
}

void Plugin_Bank::setCurrentCancelled()
{
    hideDialog (setCurrentDialog.get());
}
