/*
 * Builds the editor's popup menus, shows them and carries out the item the user picks. Each show
 * method pairs a build method with an apply method: the build method numbers the items,
 * `presentMenu` opens the menu, and the chosen id comes back to the apply method, which decodes
 * the same numbering. The apply methods then call the clipboard, send and file commands further
 * down. Every read or write of the program bank, the edit buffer or a bank mirror is done under
 * `state.lock`, and any event is posted only after the lock is released. File dialogs are
 * asynchronous, and a default `juce::File` reaching their callbacks means no file was chosen.
 */
#include "editor/MainComp.h"

#include "controls/AppBar.h"
#include "controls/VekLabel.h"
#include "core/DSI_Program.h"
#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "librarian/BankComp.h"

namespace
{
    // Banks are numbered 0 to 2 throughout this file and shown to the user as letters A to C.
    constexpr int numSynthBanks = 3;
    // Index of the settings item that keeps the MIDI channel, stored as its decimal text.
    constexpr int settingsChannelItem = 42;

    // Program list ids: banks from 100000, slots from 1000.
    constexpr int programListBankBase = 100000;
    // With 128 slots, slot ids run from 1000 to 1127, well below the bank base, so
    // `applyProgramListMenu` can test the bank range first without the two ranges overlapping.
    constexpr int programListSlotBase = 1000;

    juce::String bankLetter (int bank)
    {
        // Counts on from 'A': bank 0 gives "A" and bank 2 gives "C".
        return juce::String::charToString ((juce::juce_wchar) ('A' + bank));
    }

    // A menu opened from a button or label hangs from it; without one it opens
    // at the mouse, where the click that asked for it was.
    juce::PopupMenu::Options menuAt (juce::Component* target)
    {
        const juce::PopupMenu::Options options;
        return target != nullptr ? options.withTargetComponent (target) : options.withMousePosition();
    }

    // A file name the operating system accepts, from a program or bank name.
    juce::String defaultFileName (const juce::String& name)
    {
        auto legal = juce::File::createLegalFileName (name.trimEnd());
        return legal.isNotEmpty() ? legal : juce::String ("Untitled");
    }

    // Returns false without touching the disk when the file is the default `juce::File` or there
    // are no bytes; otherwise the result of the atomic write decides.
    bool writeBytes (const juce::File& file, const juce::Array<juce::uint8>& bytes)
    {
        return file != juce::File() && ! bytes.isEmpty()
                && writeFileAtomically (file, bytes.begin(), (size_t) bytes.size());
    }
}

//==============================================================================
// Building the menus.

juce::PopupMenu MainComp::buildEditMenu() const
{
    auto& state = getState();

    juce::PopupMenu menu;
    // Item 1 copies the edit buffer and item 2 pastes into it. The paste item is still listed when
    // the clipboard is empty, only without a name, and `applyEditMenu` ignores it in that case.
    menu.addItem (1, "Copy Program: " + state.programBank->getEditBufferName());
    menu.addItem (2, "Paste " + (clipboardFilled ? clipboard->getName() : juce::String()));
    return menu;
}

juce::PopupMenu MainComp::buildFileMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Load Single Program");
    menu.addItem (2, "Save " + getState().programBank->getEditBufferName());
    menu.addSeparator();
    menu.addItem (3, "About");
    return menu;
}

juce::PopupMenu MainComp::buildSendMenu() const
{
    auto& state = getState();
    // `currentProgram` can be negative before any program has been chosen, so it is clamped to 0
    // to give a valid index for the name lookup.
    const int preset = juce::jmax (0, state.currentProgram.load());

    juce::PopupMenu menu;
    menu.addItem (1, "Current Preset: " + state.programBank->getEditBufferName());
    menu.addItem (2, "FX Bank Preset: " + state.programBank->getProgramName (preset));
    return menu;
}

juce::PopupMenu MainComp::buildChannelMenu() const
{
    juce::PopupMenu menu;
    // Each item id equals its channel number, so `applyChannelMenu` can store the id directly.
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, "Channel " + juce::String (channel));
    return menu;
}

juce::PopupMenu MainComp::buildProgramListMenu() const
{
    auto& state = getState();
    const int current = state.currentBank;

    juce::PopupMenu menu;
    // Every bank that has a mirror is listed, and only the current bank is ticked.
    for (int b = 0; b < numSynthBanks; ++b)
        if (auto* mirror = state.getSynthBank (b))
            menu.addItem (programListBankBase + b, mirror->name, true, b == current);

    menu.addSeparator();

    // Slots are listed only for the current bank. Picking a bank item switches banks but keeps the
    // current slot.
    if (auto* mirror = state.getSynthBank (current))
        for (int slot = 0; slot < programsPerBank; ++slot)
            menu.addItem (programListSlotBase + slot, mirror->getProgramName (slot));

    return menu;
}

juce::PopupMenu MainComp::buildProgramMenu (int bank, int slot) const
{
    const auto* mirror = getState().getSynthBank (bank);
    // A bank with no mirror still gets a menu, with empty names; `applyProgramMenu` then does
    // nothing whatever is picked.
    const auto name = mirror != nullptr ? mirror->getProgramName (slot) : juce::String();

    juce::PopupMenu menu;
    menu.addItem (1, "Copy Program: " + name);
    menu.addItem (2, "Paste " + (clipboardFilled ? clipboard->getName() : juce::String()));
    menu.addSeparator();
    menu.addItem (3, "Save " + name);
    menu.addItem (4, "Load Program ");
    return menu;
}

juce::PopupMenu MainComp::buildTransferMenu() const
{
    // Receive items are 1 to 3 and transmit items are 100 to 102, with 200 and 300 for all banks.
    // `applyTransferMenu` decodes exactly these ranges.
    juce::PopupMenu receive, transmit;
    for (int b = 0; b < numSynthBanks; ++b)
    {
        receive.addItem (1 + b, "Bank " + bankLetter (b));
        transmit.addItem (100 + b, "Bank " + bankLetter (b));
    }

    juce::PopupMenu menu;
    menu.addSubMenu ("Receive Program Bank ", receive);
    menu.addItem (200, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", transmit);
    menu.addItem (300, "Transmit All Banks");
    return menu;
}

juce::PopupMenu MainComp::buildPresetBankMenu() const
{
    juce::PopupMenu factory;
    for (int b = 0; b < numSynthBanks; ++b)
        factory.addItem (100 + b, "Bank " + bankLetter (b));

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory Presets ", factory);
    menu.addSeparator();
    // Factory items are 100 plus the factory bank index, and 99 clears the current bank. Both act
    // on the current bank's mirror.
    menu.addItem (99, "Initialize Program Bank " + bankLetter (getState().currentBank));
    return menu;
}

juce::PopupMenu MainComp::buildBankFileMenu() const
{
    juce::PopupMenu menu;
    // Load items are 100 plus the bank and save items are 200 plus the bank.
    for (int b = 0; b < numSynthBanks; ++b)
        menu.addItem (100 + b, "Load Program Bank To Bank " + bankLetter (b));
    menu.addSeparator();
    for (int b = 0; b < numSynthBanks; ++b)
        menu.addItem (200 + b, "Save Program Bank " + bankLetter (b));
    return menu;
}

//==============================================================================
// Showing them.

void MainComp::presentMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> onResult)
{
    // An installed `menuPresenter` takes the place of the real popup. Either way, the result
    // reaches the callback later, not before this method returns.
    if (menuPresenter)
        menuPresenter (std::move (menu), options, std::move (onResult));
    else
        MenuHelper::showMenuAsync (std::move (menu), std::move (options), this, std::move (onResult));
}

void MainComp::showEditMenu()
{
    // Without an app bar the menu opens at the mouse instead of hanging from the button.
    presentMenu (buildEditMenu(), menuAt (appBar != nullptr ? appBar->editButton.get() : nullptr),
                 [this] (int id) { applyEditMenu (id); });
}

void MainComp::showFileMenu()
{
    presentMenu (buildFileMenu(), menuAt (appBar != nullptr ? appBar->fileButton.get() : nullptr),
                 [this] (int id) { applyFileMenu (id); });
}

void MainComp::showSendMenu()
{
    auto& state = getState();
    // The clamp is written back to the state, not only used for the label, so the send that
    // follows also uses program 0.
    if (state.currentProgram < 0)
        state.currentProgram = 0;

    presentMenu (buildSendMenu(), menuAt (appBar != nullptr ? appBar->sendButton.get() : nullptr),
                 [this] (int id) { applySendMenu (id); });
}

void MainComp::showChannelMenu()
{
    presentMenu (buildChannelMenu(), menuAt (appBar != nullptr ? appBar->channelLabel.get() : nullptr),
                 [this] (int id) { applyChannelMenu (id); });
}

void MainComp::showProgramListMenu()
{
    presentMenu (buildProgramListMenu(), menuAt (nullptr),
                 [this] (int id) { applyProgramListMenu (id); });
}

void MainComp::showProgramMenu (int bank, int slot)
{
    // Bank and slot are captured by value, so the choice applies to the slot that was clicked even
    // if the selection changes while the menu is open.
    presentMenu (buildProgramMenu (bank, slot), menuAt (nullptr),
                 [this, bank, slot] (int id) { applyProgramMenu (bank, slot, id); });
}

void MainComp::showTransferMenu()
{
    presentMenu (buildTransferMenu(), menuAt (bankPage != nullptr ? bankPage->midiButton.get() : nullptr),
                 [this] (int id) { applyTransferMenu (id); });
}

void MainComp::showPresetBankMenu()
{
    presentMenu (buildPresetBankMenu(), menuAt (bankPage != nullptr ? bankPage->presetsButton.get() : nullptr),
                 [this] (int id) { applyPresetBankMenu (id); });
}

void MainComp::showBankFileMenu()
{
    presentMenu (buildBankFileMenu(), menuAt (bankPage != nullptr ? bankPage->fileButton.get() : nullptr),
                 [this] (int id) { applyBankFileMenu (id); });
}

//==============================================================================
// Applying a choice.

void MainComp::applyEditMenu (int id)
{
    if (id == 1)
    {
        copyProgram();
    }
    else if (id == 2 && clipboardFilled)
    {
        auto& state = getState();
        {
            const juce::ScopedLock sl (state.lock);
            // The edit buffer is replaced under the lock, and `editBufferChanged` is posted after
            // the lock is released.
            state.programBank->setEditBuffer (clipboard->data);
        }
        state.postEvent (editBufferChanged, 0, 0, 0);
    }
}

void MainComp::applyFileMenu (int id)
{
    auto& state = getState();
    if (state.currentProgram < 0)
        state.currentProgram = 0;

    switch (id)
    {
        case 1:
            // The dialog returns at once. The load happens in the callback, and only if a file was
            // picked.
            fileMan.chooseFile (fileLoadProgram, getDialogLayer(), [this] (const juce::File& file)
            {
                if (file != juce::File())
                    loadProgramFileIntoEditBuffer (file);
            });
            break;

        case 2:
            fileMan.chooseFile (fileSaveProgram, getDialogLayer(), [this] (const juce::File& file)
            {
                if (file != juce::File())
                    saveEditBufferFile (file);
            }, defaultFileName (state.programBank->getEditBufferName()));
            break;

        case 3:
            // Toggles the About panel, but not while the write dialog is open.
            if (! writeDialogShown)
                showAboutPanel (! aboutShown, 0);
            break;

        default:
            break;
    }
}

void MainComp::applySendMenu (int id)
{
    if (id == 1)
    {
        // Item 1 sends the edit buffer as it stands after announcing it. Item 2 first recalls the
        // current bank program into the edit buffer, so the synth receives the stored program
        // instead.
        postEditBufferReplaced();
        sendEditBufferToSynth();
    }
    else if (id == 2)
    {
        getState().recallCurrentProgram();
        sendEditBufferToSynth();
    }
}

void MainComp::applyChannelMenu (int id)
{
    // Ids outside 1 to 16, including any id for a dismissed menu, change nothing.
    if (id < 1 || id > 16)
        return;

    auto& state = getState();
    state.midiChannel = id;
    state.settings.set (settingsChannelItem, juce::String (id));

    if (appBar != nullptr && appBar->channelLabel != nullptr)
        appBar->channelLabel->setText ("Chan: " + juce::String (id));
}

void MainComp::applyProgramListMenu (int id)
{
    if (id <= 0)
        return;

    auto& state = getState();
    int bank = state.currentBank, slot = state.currentSlot;

    // Example: id 100002 selects bank 2 and keeps the slot, while id 1005 keeps the bank and
    // selects slot 5. Any other positive id below 1000 is ignored.
    if (id >= programListBankBase)
        bank = id - programListBankBase;
    else if (id >= programListSlotBase)
        slot = id - programListSlotBase;
    else
        return;

    // The selection is made only when the decoded pair is in range, so a bank id beyond the last
    // bank has no effect.
    if (juce::isPositiveAndBelow (bank, numSynthBanks) && juce::isPositiveAndBelow (slot, programsPerBank))
        state.selectProgram (bank, slot, true, true);
}

void MainComp::applyProgramMenu (int bank, int slot, int id)
{
    auto& state = getState();
    auto* mirror = state.getSynthBank (bank);
    if (mirror == nullptr || ! juce::isPositiveAndBelow (slot, programsPerBank))
        return;

    switch (id)
    {
        case 1:
        {
            // The slot is copied out under the lock, and the clipboard is filled after the lock is
            // released.
            juce::Array<juce::uint8> program;
            {
                const juce::ScopedLock sl (state.lock);
                program = mirror->getProgram (slot);
            }
            copyProgram (program);
            break;
        }

        case 2:
            pasteProgram (true, bank, slot);
            break;

        case 3:
            fileMan.chooseFile (fileSaveProgram, getDialogLayer(), [this, bank, slot] (const juce::File& file)
            {
                if (file != juce::File())
                    saveSlotProgramFile (bank, slot, file);
            }, defaultFileName (mirror->getProgramName (slot)));
            break;

        case 4:
            fileMan.chooseFile (fileLoadProgram, getDialogLayer(), [this, bank, slot] (const juce::File& file)
            {
                if (file != juce::File())
                    loadProgramFileIntoSlot (bank, slot, file);
            });
            break;

        default:
            break;
    }
}

void MainComp::applyTransferMenu (int id)
{
    // Example: id 2 receives bank B, and id 101 transmits bank B.
    if (id >= 1 && id <= numSynthBanks)
        startTransfer (transferReceiveBank, id - 1);
    else if (id == 200)
        startTransfer (transferReceiveAllBanks, 0);
    else if (id >= 100 && id < 100 + numSynthBanks)
        startTransfer (transferTransmitBank, id - 100);
    else if (id == 300)
        startTransfer (transferTransmitAllBanks, 0);
}

void MainComp::applyPresetBankMenu (int id)
{
    auto& state = getState();
    auto* mirror = state.getSynthBank (state.currentBank);
    if (mirror == nullptr)
        return;

    // The factory set index comes from the id, but the target is always the current bank, not bank
    // `id - 100`.
    if (id >= 100 && id < 100 + numSynthBanks)
    {
        const juce::ScopedLock sl (state.lock);
        mirror->loadFactoryBank (id - 100);
    }
    else if (id == 99)
    {
        const juce::ScopedLock sl (state.lock);
        mirror->initialiseBank();
    }
    else
    {
        return;
    }

    // Reached only when the bank changed, because unknown ids return above.
    refreshBankGrid();
}

void MainComp::applyBankFileMenu (int id)
{
    if (id >= 100 && id < 100 + numSynthBanks)
    {
        loadBankFileInto (id - 100);
    }
    else if (id >= 200 && id < 200 + numSynthBanks)
    {
        const int bank = id - 200;
        // The mirror is needed here only for the suggested name; without one the suggestion
        // becomes "Untitled".
        const auto* mirror = getState().getSynthBank (bank);

        fileMan.chooseFile (fileSaveBank, getDialogLayer(), [this, bank] (const juce::File& file)
        {
            if (file != juce::File())
                saveBankFile (bank, file);
        }, defaultFileName (mirror != nullptr ? mirror->name : juce::String()));
    }
}

//==============================================================================
// Commands.

void MainComp::postEditBufferReplaced()
{
    auto& state = getState();
    {
        const juce::ScopedLock sl (state.lock);
        // Stores the edit buffer back unchanged, so the posted event makes listeners re-read the
        // same data.
        state.programBank->setEditBuffer (state.programBank->getEditBuffer());
    }
    state.postEvent (editBufferChanged, 0, 0, 0);
}

void MainComp::copyProgram()
{
    auto& state = getState();
    juce::Array<juce::uint8> program;
    {
        const juce::ScopedLock sl (state.lock);
        program = state.programBank->getEditBuffer();
    }

    // Fills the clipboard from a snapshot taken under the lock, then announces the edit buffer as
    // replaced.
    copyProgram (program);
    postEditBufferReplaced();
}

void MainComp::copyProgram (const juce::Array<juce::uint8>& program)
{
    auto copy = std::make_unique<DSI_Program>();
    copy->setData (program);
    copy->getName();
    clipboard = std::move (copy);
    // The flag is set only after the clipboard holds its new program, and it stays set from then
    // on.
    clipboardFilled = true;
}

void MainComp::pasteProgram (bool toBank, int bank, int slot)
{
    if (! clipboardFilled || clipboard == nullptr)
        return;

    // Stores the clipboard's bytes through the state. The bank and slot are used as given, so
    // callers check them first.
    getState().storeProgram (toBank, bank, slot, clipboard->data);
}

void MainComp::sendEditBufferToSynth()
{
    // Nothing is built or sent when `outputOpenOrSay` reports no usable output.
    if (! outputOpenOrSay())
        return;

    auto& state = getState();
    ProgramRecord record;
    {
        const juce::ScopedLock sl (state.lock);
        record = state.programBank->getEditBufferRecord();
    }

    std::array<juce::uint8, editBufferDumpSize> dump;
    // The record is copied under the lock, and the dump bytes are built from that copy outside it.
    makeEditBufferDumpBytes (record.data(), record.size(), dump.data());
    state.ports->sendSysex (dump.data(), (int) dump.size());
}

void MainComp::refreshBankGrid()
{
    // Sets the grid's view to the mode and value it already has, which redraws it with the latest
    // bank data.
    if (bankPage != nullptr && bankPage->grid != nullptr)
        bankPage->grid->setView (bankPage->grid->viewMode, bankPage->grid->viewValue);
}

void MainComp::loadBankFileInto (int bank)
{
    fileMan.chooseFile (fileLoadBank, getDialogLayer(), [this, bank] (const juce::File& file)
    {
        if (file != juce::File())
            loadBankFileInto (bank, file);
    });
}

//==============================================================================
// Files.

bool MainComp::loadProgramFileIntoEditBuffer (const juce::File& file)
{
    // Clears the loader's byte buffer before each load, so bytes from a previous file are not
    // kept.
    fileMan.sysexBytes.clearQuick();
    const auto result = fileMan.loadProgramFile (file);

    if (! result)
    {
        // A failure with an empty message returns false without any message box.
        if (result.message.isNotEmpty())
            showMessageBox (result.message);
        return false;
    }

    auto& state = getState();
    {
        const juce::ScopedLock sl (state.lock);
        state.programBank->setEditBuffer (fileMan.program->data);
    }
    state.postEvent (editBufferChanged, 0, 0, 0);
    return true;
}

bool MainComp::loadProgramFileIntoSlot (int bank, int slot, const juce::File& file)
{
    auto& state = getState();
    auto* mirror = state.getSynthBank (bank);
    if (mirror == nullptr || ! juce::isPositiveAndBelow (slot, programsPerBank))
        return false;

    fileMan.sysexBytes.clearQuick();
    const auto result = fileMan.loadProgramFile (file);

    if (! result)
    {
        if (result.message.isNotEmpty())
            showMessageBox (result.message);
        return false;
    }

    {
        const juce::ScopedLock sl (state.lock);
        // Replaces the slot's program. Both `bankChanged` and `editBufferChanged` are then posted
        // after the lock is released.
        mirror->setProgram (slot, fileMan.program->data);
    }

    refreshBankGrid();
    state.postEvent (bankChanged, 0, 0, 0);
    state.postEvent (editBufferChanged, 0, 0, 0);
    return true;
}

bool MainComp::loadBankFileInto (int bank, const juce::File& file)
{
    auto& state = getState();
    auto* mirror = state.getSynthBank (bank);
    if (mirror == nullptr)
        return false;

    const auto result = fileMan.loadBankFile (file);

    // A load that reports success is still rejected when it gives no program or parses no dump at
    // all.
    if (! result || fileMan.program == nullptr || fileMan.program->dumpCount < 1)
    {
        if (result.message.isNotEmpty())
            showMessageBox (result.message);
        return false;
    }

    {
        const juce::ScopedLock sl (state.lock);
        mirror->loadSysexBank (fileMan.program->data);
    }

    // The grid is redrawn only while the bank page is visible.
    if (bankPageShown)
        refreshBankGrid();

    return true;
}

bool MainComp::saveEditBufferFile (const juce::File& file)
{
    DSI_Program program;
    {
        auto& state = getState();
        const juce::ScopedLock sl (state.lock);
        program.setData (state.programBank->getEditBuffer());
    }

    // Saved as an edit buffer dump, the same kind of file `saveSlotProgramFile` writes for a
    // single slot.
    if (writeBytes (file, program.makeEditBufferDump()))
        return true;

    // Reached whether the write failed or there were no bytes to write.
    showMessageBox ("\"" + file.getFullPathName() + "\" could not be written.");
    return false;
}

bool MainComp::saveSlotProgramFile (int bank, int slot, const juce::File& file)
{
    auto& state = getState();
    const auto* mirror = state.getSynthBank (bank);
    if (mirror == nullptr || ! juce::isPositiveAndBelow (slot, programsPerBank))
        return false;

    juce::Array<juce::uint8> dump;
    {
        const juce::ScopedLock sl (state.lock);
        // A slot is saved in the edit buffer dump format, not as a numbered program dump.
        dump = mirror->makeEditBufferDump (slot);
    }

    if (writeBytes (file, dump))
        return true;

    showMessageBox ("\"" + file.getFullPathName() + "\" could not be written.");
    return false;
}

bool MainComp::saveBankFile (int bank, const juce::File& file)
{
    auto& state = getState();
    const auto* mirror = state.getSynthBank (bank);
    if (mirror == nullptr)
        return false;

    // 128 program dumps back to back, each naming its bank and slot, which is
    // what the synth itself sends for a bank and what the bank reader expects.
    juce::Array<juce::uint8> image;
    // The image size is fixed in advance. Slot n's dump starts at n times `programDumpSize`; slot
    // 2, for example, starts at twice that size.
    image.resize (programsPerBank * programDumpSize);
    {
        const juce::ScopedLock sl (state.lock);
        for (int slot = 0; slot < programsPerBank; ++slot)
        {
            ProgramRecord record;
            mirror->copyProgramTo (slot, record);
            makeProgramDumpBytes (bank, slot, record.data(), record.size(),
                                  image.getRawDataPointer() + slot * programDumpSize);
        }
    }

    if (writeBytes (file, image))
        return true;

    showMessageBox ("\"" + file.getFullPathName() + "\" could not be written.");
    return false;
}
