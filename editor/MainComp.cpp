/*
 * Builds the editor's pages, panels and overlays, lays them out from a 1191-pixel design width,
 * and routes every button, menu and change message to the right page or command. The engine's
 * listener callbacks only trigger an async update. handleAsyncUpdate then drains the state's
 * queued events and applies each one on the message thread. Closed panels are unhooked at once but
 * deleted on the next drain, so a panel can be closed from inside its own button's callback. The
 * dialog layer is created first and kept as the last child, so overlays stay above any panel
 * raised later.
 */
#include "MainComp.h"

#include "controls/AppBar.h"
#include "controls/KeyBrd.h"
#include "controls/LCD_Comp.h"
#include "controls/MsgCont.h"
#include "controls/ProgBar.h"
#include "controls/VekBut.h"
#include "controls/WinMovCan.h"
#include "core/DSI_Program.h"
#include "core/NuvrelAudioProcessor.h"
#include "editor/AboutPanel.h"
#include "editor/EditorPanel.h"
#include "editor/Envel.h"
#include "editor/FlashPanel.h"
#include "editor/MIDI_Setup.h"
#include "editor/MIDI_scan.h"
#include "editor/SeqPanel.h"
#include "librarian/BankComp.h"
#include "librarian/Lib_Manager_Win.h"
#include "librarian/WriteSnd.h"

namespace
{
    // The width, in pixels, at which every child's layout is designed; layoutChildren divides the
    // real width by it to get the scale.
    constexpr int designWidth = 1191;
    // Edit-buffer indices below this map to front-panel controls; refreshAllViews and
    // showFlashSection walk exactly this range.
    constexpr int numFrontPanelControls = 115;
    // The edit-buffer index that holds the program's category; refreshAllViews and
    // applyCategoryChoice read it, and applyCategoryChoice sends it to the synth.
    constexpr int categoryByte = 117;

    // The sequencer page shows the front panel as an inset 456 design pixels wide.
    constexpr float insetFactor = 456.0f / 1191.0f;

    // Shown in the status label once globals arrive from the synth.
    const juce::String onlineText ("DSI:  MOPHO KBD ON-LINE");
    // The start of the status text while no answer has come; any port trouble is appended after a
    // colon.
    const juce::String offlineText ("OFF-LINE");
}

//==============================================================================
MainComp::MainComp (NuvrelAudioProcessor* p)
    : processor (p)
{
    // Children must exist before layoutChildren, which dereferences dialogLayer, appBar, keyboard,
    // editorPanel and seqPanel without null checks.
    createComponents();
    layoutChildren();

    // The state lives in the processor, so it outlives this editor and is shared by any editor
    // built after it.
    auto& state = getState();

    // Every editor shows the help until the synth has been found: a host may
    // build an editor and drop it unseen (VST3 hosts that probe for a view
    // do), and the page it opened must not make the one the user sees close it.
    if (! state.synthFound && ! state.globalsReceived)
        showMidiScan (true);

    // Set only after construction, so a resized call during setup returns early instead of saving
    // a size into settings.
    state.editorBuilt = true;

    // The globals request's OFF-LINE (and whatever the engine queued while no
    // editor was open) shows before the window does, not a loop turn later.
    triggerAsyncUpdate();
    // Runs the drain synchronously when an update is pending, so queued events are applied inside
    // the constructor.
    handleUpdateNowIfNeeded();
}

// Teardown is left to releaseChildren, which unregisters from the state before any child goes.
MainComp::~MainComp()
{
    // Listeners are removed first, so no engine thread can trigger an update on a half-destroyed
    // editor.
    releaseChildren();
}

MidiCntrState& MainComp::getState() const noexcept
{
    // Assumes processor is non-null; every method that touches the state goes through here.
    return processor->midiState;
}

// Static because it only acts on the given component; used for the bank page, the flash panel, the
// keyboard and the overlays.
void MainComp::bringToFront (juce::Component& c)
{
    // Above the pages that are not on top, and in front of the panels that
    // are. The flag is never touched on a desktop window: JUCE would replace
    // its native window.
    if (! c.isOnDesktop())
        c.setAlwaysOnTop (true);

    // false: the component is raised without taking the keyboard focus.
    c.toFront (false);
}

// The overlays (about panel, progress bar, message box) cover the whole
// editor from the dialog layer, so every click lands on them, and take the
// keyboard focus. They never enter JUCE's modal state: a host may close the
// editor while one is open, and JUCE's VST2 wrapper then keeps the editor
// alive past its host window, which takes the host down on X11.
void MainComp::showOverlay (juce::Component& overlay)
{
    // Adding it to the layer rather than to this component keeps it above every page, because
    // childrenChanged keeps the layer on top.
    dialogLayer->addAndMakeVisible (overlay);
    bringToFront (overlay);
    overlay.setWantsKeyboardFocus (true);

    // Focus can only be grabbed once the component is on screen; an overlay opened before the
    // window appears skips this step.
    if (overlay.isShowing())
        overlay.grabKeyboardFocus();
}

// JUCE calls this whenever a child is added, removed or reordered here, including when the layer
// itself is raised.
void MainComp::childrenChanged()
{
    // Whichever panel was just added or raised, the dialogs stay above it.
    if (dialogLayer != nullptr && getIndexOfChildComponent (dialogLayer.get()) != getNumChildComponents() - 1)
        dialogLayer->toFront (false);
}

//==============================================================================
void MainComp::createComponents()
{
    // The construction order matters: the dialog layer first, then the pages, then the listeners
    // and the globals request.
    auto& state = getState();

    // Created before any page, so every later addChildComponent runs childrenChanged with the
    // layer already present.
    dialogLayer = std::make_unique<juce::Component>();
    // false, true: clicks pass through the empty layer to the pages beneath, while its own
    // children still receive them.
    dialogLayer->setInterceptsMouseClicks (false, true);
    dialogLayer->setAlwaysOnTop (true);
    addAndMakeVisible (dialogLayer.get());

    {
        // The state's listener lists are guarded by its lock, because engine threads walk them.
        const juce::ScopedLock sl (state.lock);
        state.addStateListener (this);
    }

    // Clears any transfer flags left by an earlier editor, so a new progress bar does not start
    // out counting answers.
    state.transferActive = false;
    state.bankReceive = false;

    // Each page is created hidden (addChildComponent); layoutChildren decides which ones show.
    bankPage = std::make_unique<BankComp> (processor);
    addChildComponent (bankPage.get());
    bankPage->okButton->addChangeListener (this);
    bankPage->addChangeListener (this);

    editorPanel = std::make_unique<EditorPanel> (processor);
    addChildComponent (editorPanel.get());
    editorPanel->addChangeListener (this);

    seqPanel = std::make_unique<SeqPanel> (processor);
    addChildComponent (seqPanel.get());
    seqPanel->addChangeListener (this);
    // The program page is the starting page, so its panel is shown even before the first layout.
    editorPanel->setVisible (true);

    flashPanel = std::make_unique<FlashPanel> (processor);
    addChildComponent (flashPanel.get());
    flashPanel->addChangeListener (this);

    keyboard = std::make_unique<KeyBrd> (&state);
    addAndMakeVisible (keyboard.get());
    keyboard->addChangeListener (this);
    // On top so that pages resized to keyboardTop never cover the key strip.
    keyboard->setAlwaysOnTop (true);

    appBar = std::make_unique<AppBar> (&state);
    addAndMakeVisible (appBar.get());
    // Placed at design width first; layoutChildren later stretches it to the real width.
    appBar->setBounds (0, 0, designWidth, AppBar::barHeight);

    appBar->addChangeListener (this);
    appBar->libraryButton->addChangeListener (this);
    appBar->channelLabel->addChangeListener (this);

    // Every top-bar button reports to buttonPressed through its id.
    for (auto* button : { appBar->bankButton.get(), appBar->fileButton.get(), appBar->editButton.get(),
                          appBar->midiButton.get(), appBar->prefButton.get(), appBar->sendButton.get(),
                          appBar->recvButton.get(), appBar->writeButton.get() })
        button->addListener (this);

    // The channel is read through load(), so another thread may change it.
    appBar->channelLabel->setText ("Chan: " + juce::String (state.midiChannel.load()));

    // No NRPN number is under reception until the synth sends both its bytes.
    {
        const juce::ScopedLock sl (state.lock);
        // 255 is outside the 0..127 range of a MIDI data byte, so it cannot match a received half
        // of a parameter number.
        state.rxNrpnMsb = 255;
        state.rxNrpnLsb = 255;
    }

    // buttonPressed may later set this to sequencerPage; layoutChildren reads it.
    page = programPage;

    editorPanel->lcd->addChangeListener (this);
    editorPanel->sequencerButton->addChangeListener (this);
    seqPanel->programButton->addChangeListener (this);

    // Fills the views from whatever edit buffer the processor already holds, before the window is
    // shown.
    refreshAllViews();
    // The height of 700 is the starting size; resized ignores it while editorBuilt is false.
    setSize (designWidth, 700);

    // Listening before the request, so its globalsRequested (OFF-LINE) and a
    // fast answer are both seen.
    {
        const juce::ScopedLock sl (state.lock);
        state.addListener (this);
    }

    // The globals answer shows up as a globalsReceived event in the drain and sets the status to
    // ON-LINE.
    state.requestGlobals();
}

void MainComp::releaseChildren()
{
    // Called from the destructor only; the order below is needed for a safe teardown.
    auto& state = getState();

    {
        const juce::ScopedLock sl (state.lock);
        state.removeListener (this);
        state.removeStateListener (this);
    }

    // Drops any drain already queued, since it would touch children that are about to be deleted.
    cancelPendingUpdate();

    // The help page puts back the ports it may have changed when it goes.
    appBar.reset();
    editorPanel.reset();
    seqPanel.reset();
    bankPage.reset();
    keyboard.reset();
    midiSetup.reset();
    midiScan.reset();
    aboutPanel.reset();
    writeDialog.reset();
    progressBar.reset();
    messageBox.reset();
    clipboard.reset();
    flashPanel.reset();
    libraryWindow.reset();
    // Deletes panels retired since the last drain.
    retiredPanels.clear();

    // The layer goes without deleting its children: JUCE's file dialog in it
    // belongs to fileMan's chooser, which closes it after this.
    dialogLayer.reset();

    // Deletes any children still attached that no member owns; every owned pointer has already
    // been reset, so nothing is deleted twice.
    deleteAllChildren();
}

// Takes ownership of the panel; retirePanel releases the member's pointer into it, leaving the
// member null at once.
void MainComp::retireComponent (std::unique_ptr<juce::Component> panel)
{
    panel->setVisible (false);

    // Only broadcasters can have this editor as a change listener, so other component types skip
    // this step.
    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (panel.get()))
        broadcaster->removeChangeListener (this);

    if (auto* parent = panel->getParentComponent())
        parent->removeChildComponent (panel.get());
    // Kept alive until the next drain clears retiredPanels, so a callback still running inside the
    // panel does not touch freed memory.
    retiredPanels.add (panel.release());
    // Makes sure a drain runs, even when no engine event is pending.
    triggerAsyncUpdate();
}

//==============================================================================
int MainComp::getKeyboardTop() const
{
    // Before the keyboard exists the full height is used, so the pages would reach the bottom
    // edge.
    return keyboard != nullptr ? keyboard->getY() : getHeight();
}

void MainComp::layoutChildren()
{
    auto& state = getState();
    const int w = getWidth();
    const int h = getHeight();
    // For example, a width of 1588 gives a scale of about 1.333. The scale is also stored in the
    // state, where the write dialog's cancel reads it back to rescale the keyboard.
    const float s = (float) w / (float) designWidth;
    state.uiScale = s;

    dialogLayer->setBounds (getLocalBounds());
    // Only the width changes; the bar keeps its fixed height.
    appBar->setBounds (appBar->getX(), appBar->getY(), w, AppBar::barHeight);

    // The keyboard is scaled before getKeyboardTop is read, so the pages below use its new
    // position.
    keyboard->setScale (s);
    const int keyboardTop = getKeyboardTop();

    // Every page fills the band from the bottom of the app bar down to the keyboard's top edge.
    if (writeDialogShown && writeDialog != nullptr)
        writeDialog->layoutForSize (w, keyboardTop - AppBar::barHeight);

    if (midiPageShown && midiSetup != nullptr)
        midiSetup->setBounds (midiSetup->getX(), midiSetup->getY(), w, h);

    // With the bank page shown, the editor panel becomes a strip 164 design pixels high (about 218
    // at a scale of 1.333). The bank page takes the rest and is raised above it.
    if (bankPageShown)
    {
        editorPanel->setBounds (0, AppBar::barHeight, w, (int) (164.0f * s));
        bankPage->layoutForSize (w, keyboardTop - 24);
        bringToFront (*bankPage);
    }
    else if (page == programPage)
    {
        // Hidden here because the sequencer branch below is the only one that shows it.
        seqPanel->setVisible (false);
        editorPanel->setBounds (0, AppBar::barHeight, w, keyboardTop - AppBar::barHeight);
        editorPanel->setScale (s);

        if (! editorPanel->isVisible())
            editorPanel->setVisible (true);
    }

    // Not tied to the branches above, so this also runs while the bank page is shown.
    if (page == sequencerPage)
    {
        seqPanel->setBounds (0, AppBar::barHeight, w, keyboardTop - AppBar::barHeight);
        seqPanel->setScale (s);
        seqPanel->setVisible (true);

        // The front panel becomes an inset at (700, 200) design pixels plus 23, 456 wide and 264
        // high, inside the sequencer page.
        editorPanel->setBounds ((int) (700.0f * s), (int) (200.0f * s + 23.0f),
                                (int) (456.0f * s), (int) (264.0f * s));

        // In the sequencer's edit mode the inset is left as it was, hidden or shown.
        if (! seqPanel->editMode)
        {
            // The inset is 456/1191 of the full panel, about 0.383. At a scale of 1 the whole
            // 1191-pixel front panel is drawn into the 456-pixel box.
            editorPanel->setScale (s * insetFactor);
            // Always on top, so it stays visible above the sequencer panel it overlaps.
            editorPanel->setAlwaysOnTop (true);
            editorPanel->setVisible (true);
        }
    }
}

void MainComp::resized()
{
    auto& state = getState();

    // Skips layout until the constructor has finished, including the setSize call inside
    // createComponents.
    if (! state.editorBuilt)
        return;

    layoutChildren();

    // Entries 6 and 7 of the settings list hold the window width and height as text. They are only
    // written when the list is long enough to have them.
    if (state.settings.size() > 7)
    {
        state.settings.set (6, juce::String (getWidth()));
        state.settings.set (7, juce::String (getHeight()));
    }
}

//==============================================================================
void MainComp::midiStateChanged (MidiCntrState*)
{
    // May run on any thread, so it only schedules the drain on the message thread.
    triggerAsyncUpdate();
}

void MainComp::commandPosted()
{
    triggerAsyncUpdate();
}

void MainComp::handleAsyncUpdate()
{
    // Deletes panels retired since the last drain first; none of them is still in a callback by
    // now.
    retiredPanels.clear();

    // Takes the whole queue at once, so events posted during the loop wait for the next drain.
    const auto events = getState().drainEvents();

    for (auto event : events)
        handleModelEvent (event);
}

void MainComp::setStatusText (const juce::String& text)
{
    appBar->statusLabel->setText (text);

    if (midiPageShown && midiSetup != nullptr)
        midiSetup->setStatusText (text);
}

void MainComp::handleModelEvent (ModelEvent event)
{
    const int type = ModelEvents::typeOf (event);

    // Notes are ignored here; the editor shows no per-note state.
    if (type == noteOn || type == noteOff)
        return;

    const int index = ModelEvents::indexOf (event);
    const int value = ModelEvents::valueOf (event);
    auto& state = getState();

    switch (type)
    {
        case controller:
            // Only controller 1, the modulation wheel, moves a control; the false argument sets
            // the wheel without notifying it.
            if ((index & 0x7f) == 1)
                keyboard->modWheel->setValue (value & 0x7f, false);
            break;

        case parameterChanged:
            applyParameterEvent (index, value);
            break;

        case globalChanged:
            // The value's low 7 bits give the row of the global setting that changed.
            if (midiPageShown && midiSetup != nullptr)
                midiSetup->refreshGlobalRow (value & 0x7f);
            break;

        case bankReceiveDone:
            endTransfer();
            break;

        case programSelected:
            // Follows the synth's program selection in the library's preset page; a negative
            // current program is clamped to 0 before the row is chosen.
            if (libraryWindow != nullptr && libraryWindow->getContent()->hasPresetBankPage())
            {
                if (state.currentProgram < 0)
                    state.currentProgram = 0;

                libraryWindow->getContent()->selectPresetRow (state.currentProgram);
            }
            break;

        case editBufferChanged:
            refreshAllViews();
            break;

        case globalsReceived:
            setStatusText (onlineText);

            if (midiPageShown && midiSetup != nullptr)
                midiSetup->refreshGlobalsPage();
            break;

        case globalsRequested:
        {
            // Off-line because a port is missing or held by another program:
            // say which, or the user is left checking cables.
            const auto trouble = state.summarisePortTrouble();
            // For example, with no trouble reported the status reads just OFF-LINE; otherwise the
            // summary follows after a colon.
            setStatusText (trouble.isEmpty() ? offlineText : offlineText + ": " + trouble);
            break;
        }

        case bankReceiveProgress:
            // An answer to a receive of this editor: the synth is still there.
            if (progressBar != nullptr && state.bankReceive)
            {
                ++programsReceived;
                lastAnswerMs = receiveClock();
            }
            // index carries the bank and value the slot.
            updateProgress (index, value);
            break;

        case bankChanged:
            // Redraws the grid with its current view mode and value, so it shows the changed bank
            // mirror.
            bankPage->grid->setView (bankPage->grid->viewMode, bankPage->grid->viewValue);
            break;

        case pitchBend:
            keyboard->pitchWheel->setValue (value & 0x7f, false);
            break;

        default:
            break;
    }
}

void MainComp::applyParameterEvent (int index, int value)
{
    // Indices of 200 and above are not drawn by any view here.
    if (index >= 200)
        return;

    // The 64 indices from 120 to 183 are four tracks of 16 steps. For example, 137 gives track (17
    // / 16) = 1 and step 17 % 16 = 1.
    if (index >= 120 && index <= 183)
    {
        const int track = (index - 120) / 16;
        const int step = (index - 120) % 16;
        seqPanel->tracks[(size_t) track]->setStepValue (step, value);
        return;
    }

    // Indices from 115 to 119 and from 184 to 199 have no front-panel control.
    if (index >= numFrontPanelControls)
        return;

    auto* control = editorPanel->getControl (index);

    if (control == nullptr)
        return;

    // The same value reaches the front panel, the flash popup and, from index 95 on, the sequencer
    // page's copy of the control.
    editorPanel->setControlValue (control, value);
    flashPanel->updateValue (flashPanel->getControl (index), value);

    if (index >= 95)
        seqPanel->setControlValue (control, value);
}

// Does nothing when no progress bar is open.
void MainComp::updateProgress (int bank, int slot)
{
    if (progressBar == nullptr)
        return;

    // Only the bar's position is clamped to its range; the label uses the raw slot.
    const int shown = juce::jlimit (progressBar->minValue, progressBar->maxValue, slot);
    // Bank 0 becomes 'A'. For example, bank 1, slot 4 gives the label "B:5".
    const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + bank));
    progressBar->setProgress (shown, letter + ":" + juce::String (slot + 1));
}

void MainComp::refreshAllViews()
{
    auto& state = getState();

    // Before a program bank exists there is nothing to show, so every view keeps its state.
    if (state.programBank == nullptr)
        return;

    const auto editBuffer = state.programBank->getEditBuffer();
    // A buffer too short to hold the category byte shows category 0.
    const int category = editBuffer.size() > categoryByte ? (int) editBuffer[categoryByte] : 0;

    editorPanel->lcd->showProgram (state.currentBank, state.currentSlot, category,
                                   state.programBank->getEditBufferName(),
                                   ParDes::getCategoryName (category));

    for (int i = 0; i < numFrontPanelControls; ++i)
    {
        if (auto* control = editorPanel->getControl (i))
        {
            // -1 cannot equal any byte value, so the control takes the new value as a change and
            // redraws.
            control->shownValue = -1;
            // Controls beyond the end of the edit buffer show 0.
            editorPanel->setControlValue (control, i < editBuffer.size() ? (int) editBuffer[i] : 0);
        }
    }

    editorPanel->repaint();

    // Each envelope graph, on the front panel and in the flash popup, drops any drag that is in
    // progress.
    for (auto* graph : { editorPanel->filterGraph, editorPanel->ampGraph, editorPanel->env3Graph,
                         flashPanel->filterGraph, flashPanel->ampGraph, flashPanel->env3Graph })
        if (graph != nullptr)
            graph->releaseGrab();

    // Only the controls the flash panel currently shows are refreshed.
    for (int param : flashPanel->shownControls)
    {
        if (auto* control = flashPanel->getControl (param))
        {
            control->shownValue = -1;
            flashPanel->setControlValue (control, param < editBuffer.size() ? (int) editBuffer[param] : 0);
        }
    }

    // The sequencer page reloads its own values last.
    seqPanel->loadValues();
}

//==============================================================================
void MainComp::buttonPressed (int id)
{
    switch (id)
    {
        case topBarRecv:
            // The request goes out only with an open output; otherwise outputOpenOrSay tells the
            // user and nothing is sent.
            if (outputOpenOrSay())
                getState().sendSysexRequest (6, 0, 0);
            break;
        case topBarEdit:    showEditMenu(); break;
        case topBarFile:    showFileMenu(); break;
        case topBarMidi:
            // The MIDI page does not open or close while the write dialog is up.
            if (! writeDialogShown)
                showMidiSetup (! midiPageShown);
            break;
        case programPage:
        case sequencerPage:
            // The page button ids are the page values themselves, so the id is stored as the page.
            page = id;
            layoutChildren();
            break;
        case topBarBank:    showPanel (panelBankPage, ! bankPageShown); break;
        case topBarSend:    showSendMenu(); break;
        case topBarWrite:   showWriteDialog (! writeDialogShown); break;
        case MsgCont::okId:
        case MsgCont::cancelId:
            // OK and CANCEL both just close the box.
            closeMessageBox();
            break;
        default:
            break;
    }
}

void MainComp::vekButChanged (VekBut* source)
{
    // The bank page's OK acts like pressing the bank button again, which closes the page because
    // it is shown.
    if (bankPageShown && source == bankPage->okButton.get())
    {
        buttonPressed (appBar->bankButton->id);
        return;
    }

    if (source == editorPanel->sequencerButton)
    {
        buttonPressed (sequencerPage);
        return;
    }

    if (source == seqPanel->programButton.get())
    {
        buttonPressed (programPage);
        return;
    }

    // Cancel ends the transfer only while one is active and its bar is open.
    if (getState().transferActive && progressBar != nullptr && source == progressBar->cancelButton.get())
    {
        endTransfer();
        return;
    }

    if (writeDialogShown && writeDialog != nullptr)
    {
        if (source == writeDialog->writeButton.get())
        {
            writeFromDialog();
            return;
        }

        if (source == writeDialog->cancelButton.get())
        {
            // Cancelling puts the keyboard back at the stored editor scale before the dialog is
            // retired.
            keyboard->setScale (getState().uiScale);
            writeDialogShown = false;
            retirePanel (writeDialog);
        }
    }
}

void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Sources are tested one by one; each match handles the message and returns.
    if (source == nullptr)
        return;

    auto& state = getState();

    if (source == appBar->libraryButton.get())
    {
        openLibraryWindow();
        return;
    }

    if (source == appBar->channelLabel.get())
    {
        showChannelMenu();
        return;
    }

    if (source == editorPanel->lcd)
    {
        // The LCD records which area was clicked before it broadcasts.
        const int area = editorPanel->lcd->clickArea;

        if (area == lcdSlotArea)
        {
            showProgramListMenu();
        }
        else if (area == lcdCategoryArea)
        {
            presentMenu (ParDes::buildCategoryMenu(), juce::PopupMenu::Options(),
                         [this] (int id) { applyCategoryChoice (ParDes::categoryFromMenuResult (id)); });
        }

        return;
    }

    if (source == seqPanel.get())
    {
        handleSequencerPageEvent (seqPanel->changeCode, seqPanel->changeValue);
        return;
    }

    if (source == editorPanel.get())
    {
        // Codes above 99 name a front-panel section to open as a flash popup.
        if (editorPanel->changeCode > 99)
            showFlashSection (editorPanel->changeCode);
        return;
    }

    // Optional panels are compared only while they exist.
    if (aboutPanel != nullptr && source == aboutPanel.get())
    {
        // The about panel closes on its own message, unless the write dialog is open.
        if (aboutShown && ! writeDialogShown)
            showAboutPanel (false, 0);
        return;
    }

    if (midiSetup != nullptr && source == midiSetup.get())
    {
        if (midiPageShown)
            applyMidiSetupChange (midiSetup->changeCode, midiSetup->changeValue);
        return;
    }

    if (midiSetup != nullptr && source == midiSetup->syncBlock.get())
    {
        // The delay table is applied only while the MIDI page is open.
        if (midiPageShown)
            state.setMidiDelayTable (midiSetup->syncBlock->latencyMode, midiSetup->syncBlock->delays);
        return;
    }

    if (source == bankPage.get())
    {
        // A stale command from a closed bank page is ignored.
        if (! bankPageShown)
            return;

        switch (bankPage->lastCommand)
        {
            case bankCommandProgramMenu:
                showProgramMenu (bankPage->grid->selectedBank, bankPage->grid->selectedProgram);
                break;
            case bankCommandPresetsMenu:   showPresetBankMenu(); break;
            // Flips the flag on each command.
            case bankCommandUseLoadedData: state.useLoadedData = ! state.useLoadedData; break;
            case bankCommandFileMenu:      showBankFileMenu(); break;
            case bankCommandTransferMenu:  showTransferMenu(); break;
            default: break;
        }

        return;
    }

    if (midiScan != nullptr && source == midiScan.get())
    {
        // The scan page closes only while the state still marks the connection check as open.
        if (state.connectionCheckOpen)
            showMidiScan (false);
        return;
    }

    if (source == keyboard.get())
    {
        // The keyboard asks to be raised again, for example after a page came up over it.
        bringToFront (*keyboard);
        return;
    }

    // Any message from the flash panel closes it.
    if (source == flashPanel.get())
        closeFlashSection();
}

void MainComp::applyCategoryChoice (int category)
{
    // A negative category means nothing was chosen: nothing is sent, but the LCD is still
    // refreshed.
    if (category >= 0)
        processor->setSynthParameter (categoryByte, category, true, true);

    // Reads back the edit byte rather than trusting the choice, so the LCD shows what the buffer
    // holds; with no bank it shows 0.
    const int shown = getState().programBank != nullptr ? (int) getState().programBank->getEditByte (categoryByte) : 0;
    editorPanel->lcd->setCategory (shown, ParDes::getCategoryName (shown));
}

//==============================================================================
void MainComp::showFlashSection (int code)
{
    // Codes are offsets from the first section code.
    const int section = code - EditorSectionCode::firstSection;

    // The front panel is disabled while the popup is open; closeFlashSection enables it again.
    editorPanel->setControlsEnabled (false);
    flashPanel->setControlsActive (true);
    flashPanel->showSection (section, getWidth());

    for (int i = 0; i < numFrontPanelControls; ++i)
    {
        auto* frontControl = editorPanel->getControl (i);
        auto* popupControl = flashPanel->getControl (i);

        // Copies only controls whose group matches the code. For example, code 103 takes the
        // controls of group 3, and each popup control is forced to redraw from the front panel's
        // value.
        if (frontControl != nullptr && popupControl != nullptr && frontControl->group + 100 == code)
        {
            popupControl->shownValue = -1;
            flashPanel->updateValue (popupControl, frontControl->shownValue);
        }
    }

    // Raised before it is shown, so it never appears under another panel.
    bringToFront (*flashPanel);
    flashPanel->setVisible (true);
}

void MainComp::closeFlashSection()
{
    // Reverses showFlashSection in the opposite order.
    flashPanel->setVisible (false);
    flashPanel->setControlsActive (false);
    editorPanel->setControlsEnabled (true);
}

void MainComp::winToolClicked (WinMovCan* source, int toolCode)
{
    // Ignores tools from any title bar except the one in this editor's library window.
    if (libraryWindow == nullptr || source != libraryWindow->getContent()->titleBar.get())
        return;

    switch (toolCode)
    {
        // Code 120 minimises the window, code 121 toggles full screen, and the close tool only
        // hides the window; it stays owned here.
        case 120: libraryWindow->setMinimised (true); break;
        case 121: libraryWindow->setFullScreen (! libraryWindow->isFullScreen()); break;
        case WinMovCan::closeTool: libraryWindow->setVisible (false); break;
        default: break;
    }
}

//==============================================================================
void MainComp::showMessageBox (const juce::String& text)
{
    // A new message replaces one still open.
    closeMessageBox();

    // The box is built at the editor's full size, so it covers everything as an overlay.
    messageBox = std::make_unique<MsgCont> (text, getWidth(), getHeight());
    messageBoxShown = true;
    // Its OK and CANCEL report to buttonPressed through their ids.
    messageBox->okButton->addListener (this);
    messageBox->cancelButton->addListener (this);
    showOverlay (*messageBox);
}

// Safe to call when no box is open, because retirePanel skips a null pointer.
void MainComp::closeMessageBox()
{
    messageBoxShown = false;
    // Retired rather than deleted, since this runs from inside the box's own button callback.
    retirePanel (messageBox);
}
