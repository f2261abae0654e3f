#include "MainComp.h"

#include "controls/AppBar.h"
#include "controls/KeyBrd.h"
#include "controls/SwitchLED.h"
#include "controls/VekBut.h"
#include "controls/WinMovCan.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/ProgramRecord.h"
#include "editor/AboutPanel.h"
#include "editor/EditorPanel.h"
#include "editor/MIDI_Setup.h"
#include "editor/MIDI_scan.h"
#include "editor/SeqPanel.h"
#include "librarian/BankComp.h"
#include "librarian/Lib_Manager_Win.h"
#include "librarian/WriteSnd.h"

namespace
{
    constexpr int categoryByte = 117;

    // Settings items the MIDI page's switches are kept in.
    constexpr int thruHostItem = 8;
    constexpr int clockItem = 44;
    constexpr int thruPortItem = 47;

    void setSettingsItem (MidiCntrState& state, int item, bool on)
    {
        if (juce::isPositiveAndBelow (item, state.settings.size()))
            state.settings.set (item, on ? "1" : "0");
    }

    // Every port or option change probes the connection afresh and is kept at once.
    void requestAndSave (MidiCntrState& state)
    {
        state.requestGlobals();
        state.loadOrSaveSettings (1);
    }

    // A window goes on the desktop only where there is one to show it on.
    bool desktopAvailable()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }
}

//==============================================================================
void MainComp::showPanel (int code, bool open, int period)
{
    if (code == panelWriteDialog)
        showWriteDialog (open);

    if (writeDialogShown)
        return;

    auto& state = getState();

    switch (code)
    {
        case panelBankPage:
        {
            keyboard->setScale (state.uiScale);

            if (page != programPage)
            {
                if (seqPanel->editMode)
                {
                    seqPanel->showNormalView();
                    layoutChildren();
                    editorPanel->setVisible (true);
                }

                page = programPage;
                layoutChildren();
            }

            bankPageShown = open;

            if (open)
            {
                bankPage->useLoadedDataSwitch->isOn = state.useLoadedData;
                bankPage->useLoadedDataSwitch->repaint();
                bankPage->grid->setView (0, state.currentBank);
                bankPage->grid->selectRow (state.currentSlot);
            }
            else
            {
                bankPage->setBounds (0, AppBar::barHeight, 10, 10);
            }

            bankPage->setVisible (open);
            layoutChildren();
            break;
        }

        case panelAbout:     showAboutPanel (open, period); break;
        case panelMidiSetup: showMidiSetup (open); break;
        default: break;
    }
}

//==============================================================================
void MainComp::showWriteDialog (bool open)
{
    auto& state = getState();
    keyboard->setScale (state.uiScale);
    writeDialogShown = open;

    if (! open)
    {
        retirePanel (writeDialog);
        return;
    }

    if (writeDialog != nullptr)
        return;

    const auto editBuffer = state.programBank != nullptr ? state.programBank->getEditBuffer() : juce::Array<juce::uint8>();
    const int category = editBuffer.size() > categoryByte ? (int) editBuffer[categoryByte] : 0;
    const auto name = state.programBank != nullptr ? state.programBank->getEditBufferName() : juce::String();

    writeDialog = std::make_unique<WriteSnd> (&state, state.currentBank.load(), state.currentSlot.load(), name, category);
    addChildComponent (writeDialog.get());
    writeDialog->grid->setView (0, state.currentBank);
    bringToFront (*writeDialog);

    writeDialog->addChangeListener (this);
    writeDialog->writeButton->addChangeListener (this);
    writeDialog->cancelButton->addChangeListener (this);

    writeDialog->grid->selectRow (state.currentSlot);
    writeDialog->layoutForSize (getWidth(), getKeyboardTop() - AppBar::barHeight);
    writeDialog->setVisible (true);
}

void MainComp::writeFromDialog()
{
    if (writeDialog == nullptr)
        return;

    auto& state = getState();
    auto* mirror = state.getSynthBank (writeDialog->getDestinationBank());
    const int slot = writeDialog->getDestinationSlot();

    if (mirror != nullptr && state.programBank != nullptr && juce::isPositiveAndBelow (slot, programsPerBank))
    {
        const int bank = writeDialog->getDestinationBank();

        // The synth's own write: the edit buffer, under the chosen name and
        // category, becomes that slot's program. The MIDI input thread writes
        // the edit buffer and the mirrors too, hence the lock.
        ProgramRecord record {};
        {
            const juce::ScopedLock sl (state.lock);
            const auto editBuffer = state.programBank->getEditBuffer();
            std::copy_n (editBuffer.begin(), juce::jmin (editBuffer.size(), programRecordSize), record.begin());
            writeProgramName (record.data(), writeDialog->getDestinationName());
            record[(size_t) categoryByte] = (juce::uint8) juce::jlimit (0, 127, writeDialog->getDestinationCategory());
            state.storeProgram (true, bank, slot, juce::Array<juce::uint8> (record.data(), programRecordSize));
        }

        std::array<juce::uint8, programDumpSize> dump {};
        makeProgramDumpBytes (bank, slot, record.data(), record.size(), dump.data());

        // Off-line the program is stored in the bank here only (to be sent
        // with its bank later), and the user is told the synth did not get it.
        if (outputOpenOrSay())
            state.ports->sendSysex (dump.data(), (int) dump.size());

        // Then the written program becomes the current one everywhere, as any
        // program selection does: the synth selects it after storing it, the
        // edit buffer takes it and the host is told.
        state.selectProgram (bank, slot, true, true);
    }

    keyboard->setScale (state.uiScale);
    writeDialogShown = false;
    retirePanel (writeDialog);
}

//==============================================================================
void MainComp::showMidiSetup (bool open)
{
    auto& state = getState();
    midiPageShown = open;

    if (! open)
    {
        closeMidiSetupPage();
        return;
    }

    if (midiSetup != nullptr)
        return;

    // The help page's port scan would fight the ports chosen here; closing it
    // puts back the ports in use before it.
    if (state.connectionCheckOpen)
        showMidiScan (false);

    midiSetup = std::make_unique<MIDI_Setup> (&state);
    addChildComponent (midiSetup.get());
    midiSetup->addChangeListener (this);

    auto& ports = *state.ports;
    ports.refreshOutputNames();
    ports.refreshInputNames();
    midiSetup->setPortLists (ports.inputNames, ports.outputNames);

    // The boxes show the ports open now (NONE where none is), whatever was
    // chosen or tried before.
    midiSetup->setPortState (ports.isInputOpen() ? ports.selectedInput + 1 : 0,
                             ports.isOutputOpen() ? ports.selectedOutput + 1 : 0,
                             ports.isInputOpen(), ports.isOutputOpen());
    midiSetup->setSwitches (state.sendClock, state.thruHostToPort, state.thruPortToHost);

    bringToFront (*midiSetup);
    midiSetup->layoutPage (getWidth(), getHeight());

    juce::Array<int> delays;
    for (int i = 0; i < (int) state.delayTable.size(); ++i)
        delays.add (state.delayTable[(size_t) i]);

    midiSetup->syncBlock->setValues (state.latencyMode, state.rateIndex, delays);
    midiSetup->syncBlock->addChangeListener (this);

    state.requestGlobals();
}

void MainComp::closeMidiSetupPage()
{
    if (midiSetup == nullptr)
        return;

    getState().loadOrSavePortSettings (1);
    midiSetup->syncBlock->removeChangeListener (this);
    retirePanel (midiSetup);
}

void MainComp::applyMidiSetupChange (int code, int value)
{
    auto& state = getState();

    switch (code)
    {
        case midiSetupThruHostToPort:
            state.thruHostToPort = value == 1;
            setSettingsItem (state, thruHostItem, value == 1);
            requestAndSave (state);
            break;

        case midiSetupOk:
            requestAndSave (state);

            if (! writeDialogShown)
            {
                closeMidiSetupPage();
                midiPageShown = false;
            }
            break;

        case midiSetupClock:
            state.sendClock = value == 1;
            setSettingsItem (state, clockItem, value == 1);
            requestAndSave (state);
            break;

        case midiSetupThruPortToHost:
            state.thruPortToHost = value == 1;
            setSettingsItem (state, thruPortItem, value == 1);
            requestAndSave (state);
            break;

        // The port in use chosen again stays as it is: the synth is asked
        // nothing, as nothing changed on the way to it.
        case midiSetupInputPort:
        {
            const bool changed = state.selectInputPort (value);

            if (midiSetup != nullptr)
                midiSetup->setPortState (value, midiSetup->selectedOutput,
                                         state.ports->isInputOpen(), midiSetup->outputOpen);
            if (changed)
                requestAndSave (state);
            break;
        }

        case midiSetupOutputPort:
        {
            const bool changed = state.selectOutputPort (value);

            if (midiSetup != nullptr)
                midiSetup->setPortState (midiSetup->selectedInput, value,
                                         midiSetup->inputOpen, state.ports->isOutputOpen());
            if (changed)
                requestAndSave (state);
            break;
        }

        default:
            break;
    }
}

//==============================================================================
void MainComp::showMidiScan (bool open)
{
    getState().connectionCheckOpen = open;

    if (! open)
    {
        // The scan stops (and the ports it tried are put back) now, not when
        // the page is deleted.
        if (midiScan != nullptr)
            midiScan->stopScan();

        retirePanel (midiScan);
        return;
    }

    if (midiScan != nullptr)
        return;

    midiScan = std::make_unique<MIDI_scan> (&getState());
    addChildComponent (midiScan.get());
    midiScan->addChangeListener (this);
    midiScan->setAlwaysOnTop (true);
    midiScan->setVisible (true);
}

//==============================================================================
void MainComp::showAboutPanel (bool open, int period)
{
    aboutShown = open;

    if (! open)
    {
        if (getState().connectionCheckOpen)
            showMidiScan (false);

        if (aboutPanel != nullptr)
        {
            aboutPanel->stopTimer();
            aboutPanel->timerRunning = false;
            retirePanel (aboutPanel);
        }

        return;
    }

    if (aboutPanel != nullptr)
        return;

    aboutPanel = std::make_unique<AboutPanel> (period);
    aboutPanel->setBounds (0, 0, getWidth(), getHeight());
    aboutPanel->addChangeListener (this);
    showOverlay (*aboutPanel);
}

//==============================================================================
void MainComp::openLibraryWindow()
{
    if (libraryWindow == nullptr)
    {
        libraryWindow = std::make_unique<Lib_Manager_Win> (processor, desktopAvailable());
        auto* content = libraryWindow->getContent();
        content->titleBar->listeners.add (this);
        content->setSize (1000, 620);

        if (libraryWindow->isOnDesktop())
            libraryWindow->centreWithSize (1000, 620);
        else
            libraryWindow->setSize (1000, 620);
    }

    libraryWindow->showAbove (*this);

    // JUCE on X11 sets a window's position once more when it first paints it,
    // to where it last heard the window was. Heard while the window manager
    // was still placing the window, that is the screen's corner, and there
    // the window stayed. Painted at once, before the window manager answers,
    // the window stays where it was put.
    if (auto* peer = libraryWindow->getPeer())
    {
        libraryWindow->repaint();
        peer->performAnyPendingRepaintsNow();
    }
}

bool MainComp::isOwnLibraryWindow (const juce::Component& window) const noexcept
{
    return libraryWindow != nullptr && &window == libraryWindow.get();
}

//==============================================================================
void MainComp::handleSequencerPageEvent (int code, int value)
{
    if (code == seqNormalViewBack)
    {
        layoutChildren();
        editorPanel->setVisible (true);
    }
    else if (code == seqEditTrackAsked)
    {
        editorPanel->setBounds (-2000, AppBar::barHeight, editorPanel->getWidth(), editorPanel->getHeight());
        editorPanel->setVisible (false);
        seqPanel->showTrackEditView (value);
    }
}
