/*
 * Tests how the editor component opens, closes, stacks and disposes of its panels, building a
 * fresh editor over a test processor for each case. Panels are driven through the editor's show
 * and close calls, button presses, change messages and events posted to the shared engine state,
 * and are checked through the editor's pointer members, its shown flags and hit tests at chosen
 * points. A closed panel must leave the component tree at once but is deleted only when the
 * editor's async update runs, so the helpers drain that update explicitly. The stacking tests use
 * clicks and snapshot pixels to check that overlays and the built-in file dialog stay above pages
 * opened before or after them, and that nothing enters JUCE's modal state.
 */
#include "controls/AppBar.h"
#include "controls/KeyBrd.h"
#include "controls/MsgCont.h"
#include "controls/ProgBar.h"
#include "controls/SwitchLED.h"
#include "controls/VekBut.h"
#include "controls/WinMovCan.h"
#include "core/FileDialogPanel.h"
#include "core/ProgramRecord.h"
#include "editor/AboutPanel.h"
#include "editor/EditorPanel.h"
#include "editor/FlashPanel.h"
#include "editor/MIDI_Setup.h"
#include "editor/MIDI_scan.h"
#include "editor/MainComp.h"
#include "editor/SeqPanel.h"
#include "librarian/BankComp.h"
#include "librarian/Lib_Manager_Win.h"
#include "librarian/WriteSnd.h"
#include "support/GuiTestHelpers.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    // Fixture owning one processor and one editor; tp is declared first, so the editor is
    // destroyed before the processor it was built on.
    struct Shell
    {
        explicit Shell (bool freshSettings = false)
        {
            // By default synthFound is set, so the editor starts as if the synth had answered;
            // passing true leaves it false, the state the help-page test builds by hand to make
            // the page open at construction.
            tp.state().synthFound = ! freshSettings;
            comp = std::make_unique<MainComp> (tp.processor.get());
            comp->setVisible (true);   // as in a window, so hit tests find what is on top
        }

        // Queues the editor's async update and runs it at once, so deferred deletion of closed
        // panels and handling of events posted to the state happen synchronously inside the test.
        void drain() { comp->triggerAsyncUpdate(); comp->handleUpdateNowIfNeeded(); }
        // The engine state lives in the processor, so it is shared by every editor built on tp and
        // outlives any one of them.
        MidiCntrState& state() { return tp.state(); }

        TestProcessor tp;
        std::unique_ptr<MainComp> comp;
    };

    // A panel that was closed is out of the editor at once, and gone after the
    // next drain (it may have been closed from its own button).
    void expectRetired (Shell& shell, juce::Component::SafePointer<juce::Component> panel)
    {
        // ASSERT stops the check here if closing deleted the panel immediately, which would leave
        // the SafePointer null.
        ASSERT_NE (panel.getComponent(), nullptr);
        EXPECT_FALSE (panel->isVisible());
        EXPECT_EQ (panel->getParentComponent(), nullptr);

        // After the drain, the SafePointer is cleared only if the editor really deleted the panel.
        shell.drain();
        EXPECT_EQ (panel.getComponent(), nullptr);
    }

    bool hasChild (MainComp& c, juce::Component* child)
    {
        // isParentOf is true for a descendant at any depth, so a panel nested inside another
        // editor child still counts.
        return child != nullptr && c.isParentOf (child);
    }

    // What a click at that point of the editor reaches: the component, or one
    // of its children, on top there.
    bool takesClickAt (MainComp& c, juce::Component* target, juce::Point<int> at)
    {
        // getComponentAt walks from the top of the z-order down, so a visible panel raised above
        // others is what it returns; a hit on a button inside the target counts through
        // isParentOf.
        auto* hit = c.getComponentAt (at);
        return target != nullptr && hit != nullptr && (hit == target || target->isParentOf (hit));
    }

    bool nothingModal()
    {
        // Counts modal components across the whole application, not just this editor.
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
    }
}

//==============================================================================
// Every panel that opens and closes, opened and closed twice: its pointer and
// flag follow, and nothing of the first opening is left behind.
TEST (MainCompPanels, EachOpensAndClosesTwice)
{
    // Describes one panel by its open and close calls, its pointer and its shown flag. overlay
    // marks panels that must take clicks anywhere on the editor, and reopenReplaces marks panels
    // whose second open builds a new component and retires the old one.
    struct Panel
    {
        const char* name;
        std::function<void (MainComp&)> open, close;
        std::function<juce::Component* (MainComp&)> get;
        std::function<bool (MainComp&)> flag;
        bool overlay;
        bool reopenReplaces = false;
    };

    // Of the six panels, the last three are overlays, and only the message box and the progress
    // bar are rebuilt when opened again.
    const std::vector<Panel> panels = {
        { "write dialog",
          [] (MainComp& c) { c.showWriteDialog (true); }, [] (MainComp& c) { c.showWriteDialog (false); },
          [] (MainComp& c) -> juce::Component* { return c.writeDialog.get(); },
          [] (MainComp& c) { return c.writeDialogShown; }, false },
        { "MIDI page",
          [] (MainComp& c) { c.showMidiSetup (true); }, [] (MainComp& c) { c.showMidiSetup (false); },
          [] (MainComp& c) -> juce::Component* { return c.midiSetup.get(); },
          [] (MainComp& c) { return c.midiPageShown; }, false },
        { "help page",
          [] (MainComp& c) { c.showMidiScan (true); }, [] (MainComp& c) { c.showMidiScan (false); },
          [] (MainComp& c) -> juce::Component* { return c.midiScan.get(); },
          [] (MainComp& c) -> bool { return c.getState().connectionCheckOpen; }, false },
        { "about panel",
          [] (MainComp& c) { c.showAboutPanel (true, 0); }, [] (MainComp& c) { c.showAboutPanel (false, 0); },
          [] (MainComp& c) -> juce::Component* { return c.aboutPanel.get(); },
          [] (MainComp& c) { return c.aboutShown; }, true },
        { "message box",
          [] (MainComp& c) { c.showMessageBox ("Hello"); }, [] (MainComp& c) { c.closeMessageBox(); },
          [] (MainComp& c) -> juce::Component* { return c.messageBox.get(); },
          [] (MainComp& c) { return c.messageBoxShown; }, true, true },
        { "progress bar",
          [] (MainComp& c) { c.startTransfer (0, 1); }, [] (MainComp& c) { c.endTransfer(); },
          [] (MainComp& c) -> juce::Component* { return c.progressBar.get(); },
          [] (MainComp& c) { return c.getState().transferActive.load(); }, true, true },
    };

    for (const auto& panel : panels)
    {
        SCOPED_TRACE (panel.name);
        // A fresh editor for each panel, so one panel's leftovers cannot affect the next.
        Shell shell;
        auto& c = *shell.comp;

        // The second round checks that a panel retired in the first round can be opened again and
        // behaves the same way.
        for (int round = 0; round < 2; ++round)
        {
            panel.open (c);
            auto* shown = panel.get (c);
            ASSERT_NE (shown, nullptr);
            EXPECT_TRUE (panel.flag (c));
            EXPECT_TRUE (hasChild (c, shown));
            EXPECT_TRUE (shown->isVisible());

            // An overlay takes every click on the editor. Nothing enters JUCE's
            // modal state: the host may close the editor at any moment.
            EXPECT_TRUE (nothingModal());

            // Three points, from near the top-left corner through the centre to a far point, must
            // all reach the overlay or one of its children.
            if (panel.overlay)
                for (auto at : { juce::Point<int> (5, 40), c.getLocalBounds().getCentre(), juce::Point<int> (600, 690) })
                    EXPECT_TRUE (takesClickAt (c, shown, at)) << at.toString();

            // Opening what is open keeps the one panel (a new message replaces the old).
            panel.open (c);

            // The second open retired the first component; shown now tracks the new one, so the
            // close below retires that one.
            if (panel.reopenReplaces)
            {
                expectRetired (shell, shown);
                shown = panel.get (c);
            }
            else
            {
                EXPECT_EQ (panel.get (c), shown);
            }

            // Closing must clear both the pointer and the flag before the component itself is
            // deleted by the drain inside expectRetired.
            panel.close (c);
            EXPECT_EQ (panel.get (c), nullptr);
            EXPECT_FALSE (panel.flag (c));
            expectRetired (shell, shown);

            // Closing what is closed does nothing.
            panel.close (c);
            EXPECT_EQ (panel.get (c), nullptr);
        }
    }
}

// The bank page and flash panel are built with the editor and only hidden or shown, so their
// pointers must stay the same across both rounds.
TEST (MainCompPanels, PanelsThatStayBuiltOpenAndCloseTwice)
{
    Shell shell;
    auto& c = *shell.comp;
    auto* bankPage = c.bankPage.get();
    auto* popUp = c.flashPanel.get();

    for (int round = 0; round < 2; ++round)
    {
        c.showPanel (panelBankPage, true);
        EXPECT_TRUE (c.bankPageShown);
        EXPECT_TRUE (bankPage->isVisible());
        c.showPanel (panelBankPage, false);
        EXPECT_FALSE (c.bankPageShown);
        EXPECT_FALSE (bankPage->isVisible());
        // When hidden, the bank page is expected to sit at exactly these bounds.
        EXPECT_EQ (bankPage->getBounds(), juce::Rectangle<int> (0, 23, 10, 10));

        c.showFlashSection (102);
        EXPECT_TRUE (popUp->isVisible());
        c.closeFlashSection();
        EXPECT_FALSE (popUp->isVisible());
    }

    // Both objects survive two full rounds without being rebuilt.
    EXPECT_EQ (c.bankPage.get(), bankPage);
    EXPECT_EQ (c.flashPanel.get(), popUp);
}

// The bank button seeds the page's grid from the state: viewMode 0, viewValue 2 from currentBank,
// selectedRow 40 from currentSlot, and the switch from useLoadedData.
TEST (MainCompPanels, BankPageShowsTheCurrentBankAndSlot)
{
    Shell shell;
    shell.state().currentBank = 2;
    shell.state().currentSlot = 40;
    shell.state().useLoadedData = true;

    shell.comp->buttonPressed (topBarBank);
    auto& grid = *shell.comp->bankPage->grid;
    EXPECT_EQ (grid.viewMode, 0);
    EXPECT_EQ (grid.viewValue, 2);
    EXPECT_EQ (grid.selectedRow, 40);
    EXPECT_TRUE (shell.comp->bankPage->useLoadedDataSwitch->isOn);
}

//==============================================================================
TEST (MainCompPanels, PanelsClosedFromTheirOwnButtonsOutliveTheClick)
{
    Shell shell;
    auto& c = *shell.comp;

    // Each of the three panels below is closed from inside its own handler and must stay alive
    // until the drain.
    c.showMessageBox ("Saved");
    juce::Component::SafePointer<juce::Component> box (c.messageBox.get());
    auto* ok = c.messageBox->okButton.get();
    EXPECT_TRUE (ok->notifyListeners());   // the button was not deleted under its own click
    EXPECT_FALSE (c.messageBoxShown);
    EXPECT_EQ (c.messageBox, nullptr);
    expectRetired (shell, box);

    c.showWriteDialog (true);
    juce::Component::SafePointer<juce::Component> dialog (c.writeDialog.get());
    auto* cancel = c.writeDialog->cancelButton.get();
    EXPECT_TRUE (cancel->notifyListeners());
    EXPECT_FALSE (c.writeDialogShown);
    EXPECT_EQ (c.writeDialog, nullptr);
    expectRetired (shell, dialog);

    c.showAboutPanel (true, 0);
    juce::Component::SafePointer<juce::Component> about (c.aboutPanel.get());
    // The about panel closes on its own change message, which is dispatched synchronously here
    // instead of waiting for the message loop.
    c.aboutPanel->sendChangeMessage();
    c.aboutPanel->dispatchPendingMessages();
    EXPECT_FALSE (c.aboutShown);
    EXPECT_EQ (c.aboutPanel, nullptr);
    expectRetired (shell, about);
}

TEST (MainCompPanels, SecondMessageBoxReplacesTheFirst)
{
    Shell shell;
    auto& c = *shell.comp;

    c.showMessageBox ("first");
    juce::Component::SafePointer<juce::Component> first (c.messageBox.get());
    c.showMessageBox ("second");

    ASSERT_NE (c.messageBox, nullptr);
    // The second call builds a new component instead of reusing the first, and it is the new one
    // that shows the new text and takes the click.
    EXPECT_NE (c.messageBox.get(), first.getComponent());
    EXPECT_EQ (c.messageBox->textLabel->getText(), "second");
    EXPECT_TRUE (takesClickAt (c, c.messageBox.get(), c.getLocalBounds().getCentre()));
    EXPECT_TRUE (c.messageBoxShown);
    // The replaced box leaves the tree at once and is deleted on the drain.
    expectRetired (shell, first);

    // Its OK (1211) and the hidden CANCEL (1213) both close it.
    c.buttonPressed (MsgCont::cancelId);
    // Closing through the cancel id clears the pointer just as OK does.
    EXPECT_EQ (c.messageBox, nullptr);
}

//==============================================================================
TEST (MainCompPanels, AboutPanelClosesOnItsMessageUnlessTheWriteDialogIsOpen)
{
    Shell shell;
    auto& c = *shell.comp;

    c.showAboutPanel (true, 0);
    // The about panel covers the whole editor.
    EXPECT_EQ (c.aboutPanel->getBounds(), c.getLocalBounds());
    c.showWriteDialog (true);

    // With the write dialog open, the about panel's own message is ignored and the panel stays.
    c.aboutPanel->sendChangeMessage();
    c.aboutPanel->dispatchPendingMessages();
    EXPECT_TRUE (c.aboutShown);
    ASSERT_NE (c.aboutPanel, nullptr);

    // Once the dialog is closed, the same message closes the panel.
    c.showWriteDialog (false);
    c.aboutPanel->sendChangeMessage();
    c.aboutPanel->dispatchPendingMessages();
    EXPECT_FALSE (c.aboutShown);
}

TEST (MainCompPanels, ClosingTheAboutPanelClosesTheHelpPageToo)
{
    Shell shell;
    auto& c = *shell.comp;

    // The help page is open when the about panel is closed; closing the about panel must close the
    // help page and clear its flag in the state.
    c.showMidiScan (true);
    c.showAboutPanel (true, 0);
    c.showAboutPanel (false, 0);

    EXPECT_FALSE (shell.state().connectionCheckOpen);
    EXPECT_EQ (c.midiScan, nullptr);
}

TEST (MainCompPanels, HelpPageOpensInEveryEditorUntilTheSynthIsFound)
{
    // Built without Shell so that two editors can be made, one after the other, on the same
    // processor and state.
    TestProcessor tp;
    tp.state().synthFound = false;
    tp.state().globalsReceived = false;

    // With synthFound and globalsReceived both false, the editor opens the help page in its
    // constructor and sets connectionCheckOpen.
    auto first = std::make_unique<MainComp> (tp.processor.get());
    ASSERT_NE (first->midiScan, nullptr);
    EXPECT_TRUE (first->midiScan->isVisible());
    EXPECT_TRUE (tp.state().connectionCheckOpen);

    // Dropped with the page open, unseen, as a host probing for a view does:
    // the editor the user then opens shows the page all the same.
    first.reset();
    // The flag is kept in the processor state, so destroying the editor leaves it set.
    EXPECT_TRUE (tp.state().connectionCheckOpen);

    // The second editor reads the flag and opens the page again.
    MainComp second (tp.processor.get());
    ASSERT_NE (second.midiScan, nullptr);
    EXPECT_TRUE (second.midiScan->isVisible());
    EXPECT_TRUE (tp.state().connectionCheckOpen);

    // Its click closes it; a message from a page already closed is ignored.
    auto* page = second.midiScan.get();
    // The page's change message closes it and clears the flag in the shared state.
    page->sendChangeMessage();
    page->dispatchPendingMessages();
    EXPECT_EQ (second.midiScan, nullptr);
    EXPECT_FALSE (tp.state().connectionCheckOpen);
}

//==============================================================================
TEST (MainCompPanels, WhileTheWriteDialogIsOpenThePanelSwitchActsOnNothingElse)
{
    Shell shell;
    auto& c = *shell.comp;
    // Opening the write dialog through showPanel blocks the other panel requests below.
    c.showPanel (panelWriteDialog, true);
    ASSERT_TRUE (c.writeDialogShown);

    c.showPanel (panelBankPage, true);
    c.showPanel (panelMidiSetup, true);
    c.showPanel (panelAbout, true);
    EXPECT_FALSE (c.bankPageShown);
    EXPECT_FALSE (c.midiPageShown);
    EXPECT_FALSE (c.aboutShown);

    // After the dialog closes, the same request for the MIDI page works again.
    c.showPanel (panelWriteDialog, false);
    EXPECT_FALSE (c.writeDialogShown);
    c.showPanel (panelMidiSetup, true);
    EXPECT_TRUE (c.midiPageShown);
}

TEST (MainCompPanels, MidiPageOkSavesAndClosesButStaysOpenUnderTheWriteDialog)
{
    Shell shell;
    auto& c = *shell.comp;
    // The settings file sits in the test processor's folder; it is deleted before the OK so that
    // existsAsFile can only pass if the OK wrote it.
    auto settingsFile = shell.tp.folder.getChildFile ("rovalink.dat");

    c.showMidiSetup (true);
    c.showWriteDialog (true);
    settingsFile.deleteFile();

    // With the write dialog on top, OK saves but keeps the page open.
    c.applyMidiSetupChange (midiSetupOk, 0);
    EXPECT_TRUE (settingsFile.existsAsFile());
    EXPECT_TRUE (c.midiPageShown);
    EXPECT_NE (c.midiSetup, nullptr);

    c.showWriteDialog (false);
    // Without the dialog, OK both saves and closes the page.
    c.applyMidiSetupChange (midiSetupOk, 0);
    EXPECT_FALSE (c.midiPageShown);
    EXPECT_EQ (c.midiSetup, nullptr);
}

TEST (MainCompPanels, MidiPageOpensWithTheEngineState)
{
    Shell shell;
    auto& c = *shell.comp;
    shell.state().sendClock = true;
    shell.state().thruPortToHost = true;

    c.showMidiSetup (true);
    auto& page = *c.midiSetup;
    // The page is placed at y 23 with the editor's full width and height, so it runs past the
    // editor's bottom edge.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, c.getWidth(), c.getHeight()));
    // The page's output index is one above the state's index; for example, port 0 in the state
    // shows as 1 on the page.
    EXPECT_EQ (page.selectedOutput, shell.state().ports->selectedOutput + 1);
    EXPECT_EQ (page.outputOpen, shell.state().ports->isOutputOpen());

    // It asks for the globals: its status reads OFF-LINE until they come.
    shell.drain();
    EXPECT_EQ (page.statusLabel->text, "OFF-LINE");
    // The globals event posted to the state reaches the page only through the drain, which changes
    // its status text.
    shell.state().postEvent (globalsReceived, 0, 0, 0);
    shell.drain();
    EXPECT_EQ (page.statusLabel->text, "DSI:  MOPHO KBD ON-LINE");

    // The latency block's message hands its table to the engine.
    page.syncBlock->latencyMode = 3;
    // Index 4 of the page's delays holds 5, so the state's delayTable[4] must read 5 after the
    // message is handled.
    page.syncBlock->delays = { 1, 2, 3, 4, 5, 6, 7 };
    page.syncBlock->sendChangeMessage();
    page.syncBlock->dispatchPendingMessages();
    EXPECT_EQ (shell.state().latencyMode, 3);
    EXPECT_EQ (shell.state().delayTable[4], 5);
}

//==============================================================================
TEST (MainCompPanels, WriteDialogOpensOnTheCurrentProgram)
{
    Shell shell;
    shell.state().currentBank = 1;
    shell.state().currentSlot = 5;
    // Writes category 8 into the edit buffer so the dialog can be checked to start with it.
    shell.tp.presets().setEditByte (programCategoryOffset, 8);

    // The write button opens the dialog with bank 1 and slot 5 from the state, selected both in
    // its grid and as the destination.
    shell.comp->buttonPressed (topBarWrite);
    auto& dialog = *shell.comp->writeDialog;
    EXPECT_EQ (dialog.grid->viewValue, 1);
    EXPECT_EQ (dialog.grid->selectedRow, 5);
    EXPECT_EQ (dialog.getDestinationBank(), 1);
    EXPECT_EQ (dialog.getDestinationSlot(), 5);
    EXPECT_EQ (dialog.getDestinationCategory(), 8);
    EXPECT_EQ (dialog.getDestinationName(), shell.tp.presets().getEditBufferName());
}

TEST (MainCompPanels, WriteStoresTheProgramInTheMirrorAndOnTheSynth)
{
    Shell shell;
    auto& c = *shell.comp;
    shell.state().currentBank = 2;
    shell.state().currentSlot = 10;
    // Byte 3 is set to 77 so that it can be followed through the write into the mirror and the
    // sent dump.
    shell.tp.presets().setEditByte (3, 77);
    shell.tp.presets().setEditByte (programCategoryOffset, 4);
    shell.tp.output->take();

    c.showWriteDialog (true);
    ASSERT_NE (c.writeDialog, nullptr);
    c.writeDialog->setDestinationName ("Lead One");
    juce::Component::SafePointer<juce::Component> dialog (c.writeDialog.get());

    // Simulates a click on the dialog's write button.
    c.writeDialog->writeButton->notifyListeners();

    // The state's copy of bank 2 must now hold the edited program at slot 10.
    auto& mirror = *shell.state().getSynthBank (2);
    const auto written = mirror.getProgram (10);
    // The size check also makes sure the copy into the fixed-size record below fits.
    ASSERT_EQ (written.size(), programRecordSize);
    EXPECT_EQ (written[3], 77);
    EXPECT_EQ (written[programCategoryOffset], 4);
    // The name is compared after trimEnd, so trailing padding in the stored name does not matter.
    EXPECT_EQ (mirror.getProgramName (10).trimEnd(), "Lead One");

    // The synth gets the same program as a dump for that bank and slot (then
    // the bank select and program change that make it current).
    const auto sent = shell.tp.output->takeMessages();
    ASSERT_EQ (sent.size(), 3u);
    ASSERT_EQ (sent[0].getRawDataSize(), programDumpSize);
    std::array<juce::uint8, programDumpSize> expected {};
    ProgramRecord record {};
    std::copy (written.begin(), written.end(), record.begin());
    // The expected dump is built from the same record, bank and slot through the same function,
    // then compared byte for byte with the first message sent.
    makeProgramDumpBytes (2, 10, record.data(), record.size(), expected.data());
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), sent[0].getRawData()));

    // The edit buffer carries the new name, and the dialog is closed.
    EXPECT_EQ (shell.tp.presets().getEditBufferName().trimEnd(), "Lead One");
    EXPECT_FALSE (c.writeDialogShown);
    // The write closes the dialog from its own button, so it is deleted only on the drain.
    expectRetired (shell, dialog);
}

//==============================================================================
TEST (MainCompPanels, LibraryWindowIsBuiltOnceThenHiddenAndShown)
{
    Shell shell;
    auto& c = *shell.comp;

    // A change message from the app bar's library button builds the window and shows it.
    c.appBar->libraryButton->sendChangeMessage();
    c.appBar->libraryButton->dispatchPendingMessages();
    ASSERT_NE (c.libraryWindow, nullptr);
    auto* window = c.libraryWindow.get();
    auto* titleBar = window->getContent()->titleBar.get();
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (window->isAlwaysOnTop());     // above the editor's window only (WindowPlatform.h)
    // The window's content is sized to 1000 by 620.
    EXPECT_EQ (window->getContent()->getWidth(), 1000);
    EXPECT_EQ (window->getContent()->getHeight(), 620);

    // Its close glyph hides it; a tool from another source is ignored.
    WinMovCan stranger;
    // A close tool from a WinMovCan that is not this window's title bar leaves the window shown.
    c.winToolClicked (&stranger, WinMovCan::closeTool);
    EXPECT_TRUE (window->isVisible());
    titleBar->notifyListeners (WinMovCan::closeTool);
    EXPECT_FALSE (window->isVisible());

    // Reopening reuses the same window instead of building another.
    c.openLibraryWindow();
    EXPECT_EQ (c.libraryWindow.get(), window);
    EXPECT_TRUE (window->isVisible());
    // A single listener after reopening shows that the editor did not register itself on the title
    // bar a second time.
    EXPECT_EQ (titleBar->listeners.size(), 1);
}

TEST (MainCompPanels, EventsForClosedPanelsAreIgnored)
{
    Shell shell;
    auto& c = *shell.comp;

    // Closing a message box when none is open must do nothing.
    c.closeMessageBox();
    shell.state().transferActive = true;
    // A button with id 999 belongs to no panel, so pressing it must not cancel the transfer.
    VekBut foreign ("CANCEL", 999, VekButStyle::grey);
    c.vekButChanged (&foreign);
    EXPECT_TRUE (shell.state().transferActive);

    // Events for the MIDI page and for a bank transfer must not create those panels when they are
    // not open.
    shell.state().postEvent (globalChanged, 0, 0, 3);
    shell.state().postEvent (bankReceiveProgress, 0, 0, 3);
    shell.drain();
    EXPECT_EQ (c.midiSetup, nullptr);
    EXPECT_EQ (c.progressBar, nullptr);
}

//==============================================================================
// Stacking: panels raised after an overlay or a file dialog opened (the bank
// page on every layout, the front panel inset once the sequencer page has been
// shown) never cover it.

TEST (MainCompStacking, AnOverlayStaysAboveThePanelsLaidOutAfterIt)
{
    Shell shell;
    auto& c = *shell.comp;
    // The bank page is opened before the transfer overlay; the resize then lays panels out again,
    // and the overlay must still stay above the bank page.
    c.showPanel (panelBankPage, true);
    c.startTransfer (0, 1);

    c.setSize (1012, 595);

    const auto bankArea = c.bankPage->getBounds().getCentre();
    EXPECT_TRUE (takesClickAt (c, c.progressBar.get(), bankArea));
    EXPECT_TRUE (takesClickAt (c, c.progressBar->cancelButton.get(), c.progressBar->cancelButton->getBounds().getCentre()));
    c.endTransfer();
}

// The first-run help page and the other pages, opened before or after an
// overlay, never cover it: a click anywhere on them reaches the overlay (its
// CANCEL or OK included), and the overlay's dimming is drawn over them.
TEST (MainCompStacking, EveryOverlayStaysAboveEveryPage)
{
    // button is an overlay's control that must take clicks; the about panel has none and returns
    // null, so that check is skipped.
    struct Overlay
    {
        const char* name;
        std::function<void (MainComp&)> open;
        std::function<juce::Component* (MainComp&)> panel, button;
    };

    const std::vector<Overlay> overlays = {
        { "bank receive progress", [] (MainComp& c) { c.startTransfer (0, 1); },
          [] (MainComp& c) -> juce::Component* { return c.progressBar.get(); },
          [] (MainComp& c) -> juce::Component* { return c.progressBar->cancelButton.get(); } },
        { "message box", [] (MainComp& c) { c.showMessageBox ("Bank file could not be read."); },
          [] (MainComp& c) -> juce::Component* { return c.messageBox.get(); },
          [] (MainComp& c) -> juce::Component* { return c.messageBox->okButton.get(); } },
        { "about panel", [] (MainComp& c) { c.showAboutPanel (true, 0); },
          [] (MainComp& c) -> juce::Component* { return c.aboutPanel.get(); },
          [] (MainComp&) -> juce::Component* { return nullptr; } },
    };

    struct Page
    {
        const char* name;
        std::function<juce::Component* (MainComp&)> open;
    };

    // The help page is tried in both of its message forms, together with the MIDI page and the
    // bank page.
    const std::vector<Page> pages = {
        { "help page, not connected", [] (MainComp& c) -> juce::Component*
          {
              c.showMidiScan (true);
              c.midiScan->showNotConnected ({ "- \"USB MIDI 1\" is missing.", "- \"USB MIDI 2\" is missing." });
              return c.midiScan.get();
          } },
        { "help page, settings warning", [] (MainComp& c) -> juce::Component*
          {
              c.showMidiScan (true);
              c.midiScan->showSettingsWarning ({ "- Parameter send = NRPN", "- MIDI Out select = OUT." });
              return c.midiScan.get();
          } },
        { "MIDI page", [] (MainComp& c) -> juce::Component* { c.showMidiSetup (true); return c.midiSetup.get(); } },
        { "bank page", [] (MainComp& c) -> juce::Component* { c.showPanel (panelBankPage, true); return c.bankPage.get(); } },
    };

    // Three overlays, four pages and two orders make 24 cases, each in a fresh editor.
    for (const auto& overlay : overlays)
        for (const auto& page : pages)
            for (const bool pageFirst : { true, false })
            {
                SCOPED_TRACE (juce::String (overlay.name) + " / " + page.name + (pageFirst ? ", page first" : ", overlay first"));
                Shell shell;
                auto& c = *shell.comp;
                c.setSize (1012, 595);

                juce::Component* shownPage = nullptr;
                if (pageFirst)
                    shownPage = page.open (c);
                overlay.open (c);
                if (! pageFirst)
                    shownPage = page.open (c);

                auto* panel = overlay.panel (c);
                ASSERT_NE (panel, nullptr);
                ASSERT_NE (shownPage, nullptr);
                // The page needs a non-empty area so that the probe points below fall on it.
                ASSERT_FALSE (shownPage->getBounds().isEmpty());

                // The area is clipped to the editor because a page such as the MIDI page extends
                // past the editor's bottom edge.
                const auto pageArea = shownPage->getBounds().getIntersection (c.getLocalBounds());
                for (auto at : { pageArea.getCentre(), pageArea.getTopLeft() + juce::Point<int> (12, 12) })
                {
                    EXPECT_TRUE (takesClickAt (c, panel, at)) << at.toString();
                }

                if (auto* button = overlay.button (c))
                    EXPECT_TRUE (takesClickAt (c, button, c.getLocalPoint (button, button->getLocalBounds().getCentre())));

                // Drawn as the editor draws: where the page is, the overlay
                // changes the pixels (dims or covers them).
                const auto probe = pageArea.getTopLeft() + juce::Point<int> (12, 12);
                // The pixel is sampled with the overlay shown and again with it hidden; a
                // difference shows that the overlay is drawn over the page at that point.
                const auto withOverlay = c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (probe.x, probe.y);
                panel->setVisible (false);
                const auto withoutOverlay = c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (probe.x, probe.y);
                panel->setVisible (true);
                EXPECT_NE (withOverlay.getARGB(), withoutOverlay.getARGB());

                // Ends the transfer that the progress overlay cases started before the editor is
                // destroyed.
                c.endTransfer();
            }
}

TEST (MainCompStacking, JucesOwnFileDialogOpensAboveEveryPanel)
{
    struct Case
    {
        const char* name;
        std::function<void (MainComp&)> before, openDialog;
    };

    const std::vector<Case> cases = {
        { "Save Program Bank B with the bank page open",
          [] (MainComp& c) { c.showPanel (panelBankPage, true); },
          [] (MainComp& c) { c.applyBankFileMenu (201); } },
        { "Load Single Program after the sequencer page",
          [] (MainComp& c) { c.buttonPressed (sequencerPage); c.buttonPressed (programPage); },
          [] (MainComp& c) { c.applyFileMenu (1); } },
        { "Save the program with the write dialog open",
          [] (MainComp& c) { c.showWriteDialog (true); },
          [] (MainComp& c) { c.applyFileMenu (2); } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        Shell shell;
        auto& c = *shell.comp;
        // Turning off the native dialog makes the file manager use the FileDialogPanel, which
        // lives inside the editor and can therefore be found and hit-tested.
        c.fileMan.useNativeDialog = false;
        test.before (c);
        test.openDialog (c);

        // Searches the editor's component tree for the dialog, wherever it was added.
        auto* dialog = findComponent<FileDialogPanel> (c);
        ASSERT_NE (dialog, nullptr);

        // The box area is in the dialog's coordinates; adding the dialog's screen position and
        // subtracting the editor's converts it to editor coordinates.
        const auto area = dialog->getBoxArea() + dialog->getScreenPosition() - c.getScreenPosition();
        EXPECT_TRUE (c.getLocalBounds().contains (area));

        for (auto at : { area.getCentre(), area.getTopLeft() + juce::Point<int> (10, 10), area.getBottomRight() - juce::Point<int> (10, 10) })
            EXPECT_TRUE (takesClickAt (c, dialog, at)) << at.toString();

        // Around the box too: nothing under the dialog takes a click.
        EXPECT_TRUE (takesClickAt (c, dialog, { 5, c.getHeight() - 5 }));
        EXPECT_TRUE (nothingModal());

        dialog->cancel();
        // Runs the messages that cancelling queued before this case's editor is destroyed.
        dispatchQueuedMessages();
    }
}

// JUCE's VST2 wrapper does not delete an editor that holds a modal
// component when the host closes it, and the host then goes down on X11: the
// browser is open without anything modal, and closing the editor takes it.
TEST (MainCompStacking, ClosingTheEditorWithJucesFileDialogOpen)
{
    Shell shell;
    shell.comp->fileMan.useNativeDialog = false;
    shell.comp->applyFileMenu (1);
    juce::Component::SafePointer<FileDialogPanel> dialog (findComponent<FileDialogPanel> (*shell.comp));
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_TRUE (nothingModal());

    // Destroying the editor while the dialog is open must take the dialog with it once queued
    // messages have run, and leave nothing modal behind.
    shell.comp.reset();
    dispatchQueuedMessages();
    EXPECT_EQ (dialog, nullptr);
    EXPECT_TRUE (nothingModal());
}
