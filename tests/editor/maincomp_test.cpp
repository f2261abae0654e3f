/*
 * Exercises the editor's root component, MainComp, headless against a TestProcessor: its layout at
 * several widths, the editor window's aspect-ratio limits, the status text, how queued engine
 * events reach the views, and how the children's buttons and change messages are routed. A Shell
 * builds the processor, sets synthFound, constructs a MainComp on it and sizes it to the design
 * ratio. Events are posted into the shared MidiCntrState and reach the views only when drain()
 * runs the component's pending update. Some tests paint the component and check pixels or write
 * PNG files for a person to look at.
 */
#include "controls/AppBar.h"
#include "controls/KeyBrd.h"
#include "controls/LCD_Comp.h"
#include "controls/ProgBar.h"
#include "controls/SwitchLED.h"
#include "controls/VekBut.h"
#include "editor/EditorPanel.h"
#include "editor/FlashPanel.h"
#include "editor/MainComp.h"
#include "editor/NuvrelAudioProcessorEditor.h"
#include "editor/SeqPanel.h"
#include "librarian/BankComp.h"
#include "librarian/WriteSnd.h"
#include "support/GuiTestHelpers.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
    // Keeps the 1191 by 700 design ratio, rounded to the nearest pixel: 1012 gives 1012 × 700 /
    // 1191 = 594.8, so 595, and 452 gives 265.7, so 266.
    int heightFor (int width) { return juce::roundToInt (width * 700.0 / 1191.0); }

    // A processor with the editor's root component on it, headless.
    struct Shell
    {
        // Defaults to the design width; freshSettings true leaves synthFound false, so the help
        // page can open.
        explicit Shell (int width = 1191, bool freshSettings = false)
        {
            // The help page opens only while the synth has never answered.
            tp.state().synthFound = ! freshSettings;
            // The component is built before any size is set; the resize on the next line is what
            // lays it out at the asked width.
            comp = std::make_unique<MainComp> (tp.processor.get());
            resize (width);
        }

        // Only the width is chosen, so every Shell stays on the design ratio and the expected
        // rectangles in the layout table apply.
        void resize (int width) { comp->setSize (width, heightFor (width)); }
        // Runs the pending asynchronous update at once instead of waiting for a message loop turn,
        // so events posted with post() are applied before the next check.
        void drain() { comp->handleUpdateNowIfNeeded(); }
        MidiCntrState& state() { return tp.state(); }

        // Narrows the arguments to the widths postEvent takes: the type as 16 bits and the value
        // as 32 bits, with the second argument always 0.
        void post (int type, int index, int value)
        {
            state().postEvent ((std::uint16_t) type, 0, index, (std::uint32_t) value);
        }

        // Declared before comp, so comp is destroyed first and the MainComp never outlives the
        // processor it was built on.
        TestProcessor tp;
        std::unique_ptr<MainComp> comp;
    };

    juce::String statusText (MainComp& c) { return c.appBar->statusLabel->text; }
    // Reads the value a front-panel control shows; getControl must return a control for param, or
    // this dereferences null.
    int shownValue (MainComp& c, int param) { return c.editorPanel->getControl (param)->shownValue; }
}

//==============================================================================
// The interface scale and every page's rectangle at the design width, a
// middle width and the narrowest width. Below the design width the closed
// keyboard strip rests on the editor's rounded bottom edge, a pixel or two
// under 680s.
TEST (MainCompLayout, PagesAtThreeWidths)
{
    // One expected layout per width; every rectangle is in MainComp coordinates, below the
    // 23-pixel top bar.
    struct Row
    {
        int width;
        int keyboardTop;
        juce::Rectangle<int> frontPanel, inset, frontStrip, bankPage, writeDialog;
    };

    // The front panel's height is the keyboard top minus the 23-pixel bar (680 − 23 = 657, 579 −
    // 23 = 556), and the bank page is one pixel shorter. The inset scales with the width: 456 ×
    // 1012 / 1191 = 387.5, so 387.
    const Row rows[] = {
        { 1191, 680, { 0, 23, 1191, 657 }, { 700, 223, 456, 264 }, { 0, 23, 1191, 164 }, { 0, 23, 1191, 656 }, { 0, 23, 1191, 657 } },
        { 1012, 579, { 0, 23, 1012, 556 }, { 594, 192, 387, 224 }, { 0, 23, 1012, 139 }, { 0, 23, 1012, 555 }, { 0, 23, 1012, 556 } },
        {  452, 259, { 0, 23,  452, 236 }, { 265,  98, 173, 100 }, { 0, 23,  452,  62 }, { 0, 23,  452, 235 }, { 0, 23,  452, 236 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        // A fresh Shell per width, so the page and panels opened for the previous row do not carry
        // over.
        Shell shell (row.width);
        auto& c = *shell.comp;

        // The scale follows from the width alone: 1012 / 1191 is about 0.85.
        EXPECT_FLOAT_EQ (shell.state().uiScale, (float) row.width / 1191.0f);
        EXPECT_EQ (c.appBar->getBounds(), juce::Rectangle<int> (0, 0, row.width, 23));
        EXPECT_EQ (c.keyboard->getY(), row.keyboardTop);
        EXPECT_EQ (c.getKeyboardTop(), row.keyboardTop);

        // Program page.
        EXPECT_EQ (c.editorPanel->getBounds(), row.frontPanel);
        EXPECT_TRUE (c.editorPanel->isVisible());
        EXPECT_FALSE (c.seqPanel->isVisible());

        // Sequencer page: full size, the front panel as an inset drawn at 456/1191.
        c.buttonPressed (sequencerPage);
        EXPECT_EQ (c.seqPanel->getBounds(), row.frontPanel);
        EXPECT_TRUE (c.seqPanel->isVisible());
        EXPECT_EQ (c.editorPanel->getBounds(), row.inset);
        // The inset's own scale multiplies the interface scale by 456/1191, about 0.383 at the
        // design width.
        EXPECT_NEAR (c.editorPanel->scale, shell.state().uiScale * 456.0f / 1191.0f, 1e-6f);
        EXPECT_TRUE (c.editorPanel->isVisible());

        // The bank page goes back to the program page, under the front panel's top strip.
        c.buttonPressed (topBarBank);
        // Opening the bank page from the sequencer page switches back to the program page first.
        EXPECT_EQ (c.page, (int) programPage);
        EXPECT_EQ (c.editorPanel->getBounds(), row.frontStrip);
        EXPECT_EQ (c.bankPage->getBounds(), row.bankPage);
        EXPECT_TRUE (c.bankPage->isVisible());
        // A second press closes the bank page and returns the front panel to its full rectangle.
        c.buttonPressed (topBarBank);
        EXPECT_EQ (c.editorPanel->getBounds(), row.frontPanel);

        c.buttonPressed (topBarWrite);
        // The write dialog exists only while open; ASSERT stops the row before a null dereference.
        ASSERT_NE (c.writeDialog, nullptr);
        EXPECT_EQ (c.writeDialog->getBounds(), row.writeDialog);
    }
}

TEST (MainCompLayout, HeightNeverChangesTheScaleAndResizeIsRemembered)
{
    Shell shell (1191);
    // A height that breaks the design ratio is still accepted by the component itself.
    shell.comp->setSize (1191, 400);

    // The scale stays at 1 and the keyboard top at 680, both still taken from the width alone.
    EXPECT_FLOAT_EQ (shell.state().uiScale, 1.0f);
    EXPECT_EQ (shell.comp->getKeyboardTop(), 680);
    // Settings slots 6 and 7 keep the last width and height as text.
    EXPECT_EQ (shell.state().settings[6], "1191");
    EXPECT_EQ (shell.state().settings[7], "400");
}

TEST (MainCompLayout, SecondEditorLaysOutInsideItsConstructor)
{
    Shell first;
    ASSERT_TRUE (first.state().editorBuilt);
    // Destroys the first MainComp but keeps the processor and its state, which recorded that an
    // editor was already built.
    first.comp.reset();

    // Built at its design size, already laid out before anyone resizes it.
    MainComp second (first.tp.processor.get());
    // No setSize call follows, yet the panel already has its design rectangle.
    EXPECT_EQ (second.editorPanel->getBounds(), juce::Rectangle<int> (0, 23, 1191, 657));
    EXPECT_EQ (second.keyboard->getY(), 680);
}

//==============================================================================
TEST (Editor, KeepsTheDesignAspectRatioWithinItsLimits)
{
    TestProcessor tp;
    tp.state().synthFound = true;
    // The editor is created through the processor, as a host would do it.
    ASSERT_TRUE (tp->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> base (tp->createEditor());
    auto* editor = dynamic_cast<NuvrelAudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 1191);
    EXPECT_EQ (editor->getHeight(), 700);
    // The MainComp fills the editor window exactly.
    EXPECT_EQ (editor->getMainComp()->getBounds(), editor->getLocalBounds());

    // A drag of the corner (or a host resize) to any size lands on the ratio.
    struct Case { juce::Rectangle<int> asked; juce::Rectangle<int> got; };
    // The width is kept and the height taken from the ratio (1012 gives 595); past the largest
    // size it is capped at 1429 by 840, and below the smallest it is raised to 452 by 266.
    const Case cases[] = {
        { { 0, 0, 1012, 300 },  { 0, 0, 1012, 595 } },
        { { 0, 0, 3000, 3000 }, { 0, 0, 1429, 840 } },
        { { 0, 0, 100, 100 },   { 0, 0, 452, 266 } },
    };

    for (const auto& c : cases)
    {
        auto& constrainer = editor->getSizeConstrainer();
        // The flags say the bottom and right edges are being dragged, as in a drag of the
        // bottom-right corner.
        constrainer.setBoundsForComponent (editor, c.asked, false, false, true, true);
        EXPECT_EQ (editor->getBounds(), c.got);
        EXPECT_EQ (editor->getMainComp()->getBounds(), editor->getLocalBounds());
        // The processor keeps the last size in atomics, which the next editor reads.
        EXPECT_EQ (tp->lastUIWidth.load(), c.got.getWidth());
        EXPECT_EQ (tp->lastUIHeight.load(), c.got.getHeight());

        // The keyboard strip's handle stays inside the window.
        EXPECT_LT (editor->getMainComp()->getKeyboardTop(), editor->getHeight());
    }

    // The next editor opens at the remembered size.
    base.reset();
    std::unique_ptr<juce::AudioProcessorEditor> again (tp->createEditor());
    // The last case left 452 by 266, and that is the size the new editor opens at.
    EXPECT_EQ (again->getBounds(), juce::Rectangle<int> (0, 0, 452, 266));

    // The same width-to-rectangle rule is available without building an editor.
    EXPECT_EQ (NuvrelAudioProcessorEditor::sizeForWidth (1012), juce::Rectangle<int> (0, 0, 1012, 595));
}

// Off-line because a port would not open: the status says which, and who
// may hold it.
TEST (MainCompShell, OfflineStatusNamesAPortThatWouldNotOpen)
{
    Shell shell;
    auto& provider = *shell.tp.provider;
    // The added port is marked as one that fails to open.
    provider.addOutput ("Mopho Keyboard", "held");
    provider.failing.add ("held");

    // Choosing it and asking for the globals makes the open fail; drain then applies the resulting
    // status.
    shell.state().selectOutputPort (1);
    shell.state().requestGlobals();
    shell.drain();
    EXPECT_EQ (statusText (*shell.comp), "OFF-LINE: Out \"Mopho Keyboard\" in use by another program (often the host)");
    // Only the 23-pixel top bar is cropped and saved to the gallery.
    EXPECT_TRUE (writeGalleryPng (paintToImage (*shell.comp).getClippedImage ({ 0, 0, 1191, 23 }), "top_bar_port_held.png"));

    // With the other port chosen, the status falls back to plain OFF-LINE without a port name.
    shell.state().selectOutputPort (0);
    shell.state().requestGlobals();
    shell.drain();
    EXPECT_EQ (statusText (*shell.comp), "OFF-LINE");
}

//==============================================================================
TEST (MainCompShell, ListensBeforeAskingForTheGlobalsAndShowsOfflineAtOnce)
{
    Shell shell;

    // No message loop turn yet: the constructor drained its own request.
    EXPECT_EQ (statusText (*shell.comp), "OFF-LINE");
    // Exactly one message went out during construction, which is the globals request.
    EXPECT_EQ (shell.tp.output->take().size(), 1u);   // the globals request went out

    // An answer on the MIDI thread, as the engine posts it, reaches this editor.
    shell.post (globalsReceived, 0, 0);
    shell.drain();
    EXPECT_EQ (statusText (*shell.comp), "DSI:  MOPHO KBD ON-LINE");
}

TEST (MainCompShell, EventsLeftByTheLastEditorAreAppliedInOrder)
{
    TestProcessor tp;
    tp.state().synthFound = true;

    // Posted while an editor was open, never drained by it.
    auto first = std::make_unique<MainComp> (tp.processor.get());
    // Two values for the same parameter, neither drained by the first editor; only the later one,
    // 9, may remain.
    tp.state().postEvent (parameterChanged, 0, 3, 5);
    tp.state().postEvent (parameterChanged, 0, 3, 9);
    // Progress for a bar that is not open must not create one.
    tp.state().postEvent (bankReceiveProgress, 0, 1, 3);   // no bar open: ignored
    first.reset();

    MainComp comp (tp.processor.get());
    // The new editor applied the leftover queue in its constructor, in posting order.
    EXPECT_EQ (shownValue (comp, 3), 9);
    EXPECT_EQ (comp.progressBar, nullptr);
}

TEST (MainCompShell, ClosingLeavesBothListenerListsAndClearsStaleTransferFlags)
{
    TestProcessor tp;
    tp.state().synthFound = true;
    // Stale flags left set, as if an earlier transfer never finished.
    tp.state().transferActive = true;
    tp.state().bankReceive = true;

    {
        MainComp comp (tp.processor.get());
        // Constructing the editor clears both flags.
        EXPECT_FALSE (tp.state().transferActive);
        EXPECT_FALSE (tp.state().bankReceive);
    }

    // Nothing left to call into: posting after the close only queues.
    EventCollector live (tp.state());
    tp.state().postEvent (editBufferChanged, 0, 0, 0);
    tp.state().postCommand (7);
    // The two posts produce a single call to the collector, and the queue still holds what was
    // posted.
    EXPECT_EQ (live.calls, 1);
    EXPECT_FALSE (live.take().empty());
}

//==============================================================================
// Every event type, posted as the engine posts it, and what the views show
// after one drain.
TEST (MainCompDrain, EachEventTypeToWhatTheViewsShow)
{
    // A named case: setup before posting, the events to post, and the check after a single drain.
    struct Row
    {
        const char* name;
        std::function<void (Shell&)> before;
        // Each event holds a type, an index and a value, in that order, as passed to Shell::post.
        std::vector<std::array<int, 3>> events;   // type, index, value
        std::function<void (Shell&)> check;
    };

    // Used for rows that need no setup or no check.
    const auto none = [] (Shell&) {};

    const std::vector<Row> rows = {
        { "notes change nothing", none, { { noteOn, 60, 100 }, { noteOff, 60, 0 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->keyboard->modWheel->value, 0);
                          // After a note on and off, the wheels still show 0 and the pitch wheel's
                          // centre value, 64.
                          EXPECT_EQ (s.comp->keyboard->pitchWheel->value, 64); } },

        { "controller 1 moves the modulation wheel without sending", none, { { controller, 1, 90 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->keyboard->modWheel->value, 90);
                          // The wheel follows the controller but nothing is echoed to the output.
                          EXPECT_TRUE (s.tp.output->take().empty()); } },

        { "controller 7 moves neither wheel", none, { { controller, 7, 90 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->keyboard->modWheel->value, 0);
                          EXPECT_EQ (s.comp->keyboard->pitchWheel->value, 64); } },

        { "pitch bend moves the pitch wheel without sending", none, { { pitchBend, 0, 100 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->keyboard->pitchWheel->value, 100);
                          EXPECT_TRUE (s.tp.output->take().empty()); } },

        { "a front-panel parameter reaches the panel and the open pop-up", [] (Shell& s) { s.comp->showFlashSection (100 + s.comp->editorPanel->getControl (3)->group); },
          { { parameterChanged, 3, 33 } },
          [] (Shell& s) { EXPECT_EQ (shownValue (*s.comp, 3), 33);
                          // The pop-up was opened in the setup with code 100 plus the control's
                          // group, so both copies of control 3 must show the new value.
                          EXPECT_EQ (s.comp->flashPanel->getControl (3)->shownValue, 33); } },

        { "a parameter of 95 and above also reaches the sequencer page", none, { { parameterChanged, 101, 77 } },
          [] (Shell& s) { EXPECT_EQ (shownValue (*s.comp, 101), 77);
                          // Index 101 is shown by the front panel and the sequencer page alike.
                          EXPECT_EQ (s.comp->seqPanel->getControlFor (101)->shownValue, 77); } },

        { "the category byte and 115..119 change no control", none, { { parameterChanged, 117, 5 }, { parameterChanged, 115, 5 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->editorPanel->getControl (117), nullptr);
                          // Index 117 has no front-panel control, and control 3 still shows its
                          // edit-buffer byte, so neither post touched it.
                          EXPECT_EQ (shownValue (*s.comp, 3), (int) s.tp.presets().getEditByte (3)); } },

        { "index 183 is step 15 of track 4", none, { { parameterChanged, 183, 42 }, { parameterChanged, 120, 7 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->seqPanel->tracks[3]->shownValues[15], 42);
                          // Consistent with 16 steps per track counted from 120: 183 − 120 = 63 =
                          // 3 × 16 + 15, so track index 3 step 15; 120 is track 0 step 0.
                          EXPECT_EQ (s.comp->seqPanel->tracks[0]->shownValues[0], 7); } },

        { "indices 200 and above are ignored", none, { { parameterChanged, 200, 5 } }, none },

        { "globals received: on line", none, { { globalsReceived, 0, 0 } },
          [] (Shell& s) { EXPECT_EQ (statusText (*s.comp), "DSI:  MOPHO KBD ON-LINE"); } },

        { "globals requested: off line", none, { { globalsReceived, 0, 0 }, { globalsRequested, 0, 0 } },
          [] (Shell& s) { EXPECT_EQ (statusText (*s.comp), "OFF-LINE"); } },

        { "bank progress moves an open bar: bank 2 slot 126 is C:127, 378 wide",
          [] (Shell& s) { s.comp->progressBar = std::make_unique<ProgBar> (1191, 700); },
          { { bankReceiveProgress, 2, 126 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->progressBar->value, 126);
                          // Bank 2 shows as the letter C and slot 126 one-based as 127.
                          EXPECT_EQ (s.comp->progressBar->text, "C:127");
                          // The expected width is 126 × 3 at this bar size.
                          EXPECT_EQ (s.comp->progressBar->bar->getWidth(), 378); } },

        { "bank progress without a bar is ignored", none, { { bankReceiveProgress, 0, 5 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->progressBar, nullptr); } },

        { "a replaced edit buffer reloads every view",
          [] (Shell& s) { s.tp.presets().setEditByte (3, 21);
                          s.tp.presets().setEditByte (120, 99);
                          s.state().currentBank = 1;
                          // Bank 1, slot 16 then shows as B:017, the same letter and one-based
                          // scheme as the progress text.
                          s.state().currentSlot = 16; },
          { { editBufferChanged, 0, 0 } },
          [] (Shell& s) { EXPECT_EQ (shownValue (*s.comp, 3), 21);
                          EXPECT_EQ (s.comp->seqPanel->tracks[0]->shownValues[0], 99);
                          EXPECT_EQ (s.comp->editorPanel->lcd->slotText, "B:017");
                          EXPECT_EQ (s.comp->editorPanel->lcd->name, s.tp.presets().getEditBufferName()); } },

        { "a changed bank keeps the grid on its own view",
          [] (Shell& s) { s.comp->bankPage->grid->setView (1, 5); },
          { { bankChanged, 0, 0 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->bankPage->grid->viewMode, 1);
                          // The grid's view mode and value set before the event survive it.
                          EXPECT_EQ (s.comp->bankPage->grid->viewValue, 5); } },

        { "bank receive done ends the transfer and closes the bar",
          [] (Shell& s) { s.comp->progressBar = std::make_unique<ProgBar> (1191, 700);
                          s.state().transferActive = true;
                          s.state().transferMode = 7; },
          { { bankReceiveDone, 0, 0 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->progressBar, nullptr);
                          EXPECT_FALSE (s.state().transferActive);
                          // The transfer mode goes back to −1 along with the flag.
                          EXPECT_EQ (s.state().transferMode.load(), -1); } },

        { "program selected without a library window changes nothing", none, { { programSelected, 0, 0 } },
          [] (Shell& s) { EXPECT_EQ (s.state().currentProgram.load(), -1); } },

        { "a global without an open MIDI page, and unknown types, are ignored", none,
          { { globalChanged, 0, 3 }, { 38, 0, 0 }, { commandPosted, 0, 0 }, { 99, 1, 1 } },
          [] (Shell& s) { EXPECT_EQ (s.comp->midiSetup, nullptr); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Shell shell;
        // Discards the globals request sent during construction, so output checks see only what
        // the row caused.
        shell.tp.output->take();
        row.before (shell);

        for (const auto& e : row.events)
            shell.post (e[0], e[1], e[2]);

        // One drain for all of the row's events.
        shell.drain();
        row.check (shell);
    }
}

TEST (MainCompDrain, ABurstIsOneCallbackInQueueOrder)
{
    Shell shell;

    // 500 posts to the same parameter before any drain.
    for (int v = 0; v < 500; ++v)
        shell.post (parameterChanged, 20, v & 0x7f);

    // The whole burst leaves one update pending, not one per event.
    EXPECT_TRUE (shell.comp->isUpdatePending());
    shell.drain();
    EXPECT_FALSE (shell.comp->isUpdatePending());
    // The last value wins: 499 & 0x7f = 115.
    EXPECT_EQ (shownValue (*shell.comp, 20), 499 & 0x7f);
    // The drain emptied the queue.
    EXPECT_TRUE (shell.state().drainEvents().isEmpty());
}

//==============================================================================
// Buttons and change messages of the children, routed as the user presses them.
TEST (MainCompRouting, TopBarButtons)
{
    Shell shell;
    auto& c = *shell.comp;
    auto& bar = *c.appBar;
    // Clears construction output so the next check sees only the Recv request.
    shell.tp.output->take();

    // Recv asks the synth for its edit buffer.
    bar.recvButton->notifyListeners();
    const auto sent = shell.tp.output->takeMessages();
    ASSERT_EQ (sent.size(), 1u);
    // The byte vectors are compared whole, so the message must match exactly, length included.
    EXPECT_EQ (std::vector<juce::uint8> (sent[0].getRawData(), sent[0].getRawData() + sent[0].getRawDataSize()),
               (std::vector<juce::uint8> { 0xf0, 0x01, 0x27, 0x06, 0xf7 }));

    // BANK toggles the bank page.
    bar.bankButton->notifyListeners();
    EXPECT_TRUE (c.bankPageShown);
    EXPECT_TRUE (c.bankPage->isVisible());
    bar.bankButton->notifyListeners();
    EXPECT_FALSE (c.bankPageShown);
    EXPECT_FALSE (c.bankPage->isVisible());

    // MIDI toggles the MIDI page.
    bar.midiButton->notifyListeners();
    EXPECT_TRUE (c.midiPageShown);
    ASSERT_NE (c.midiSetup, nullptr);
    bar.midiButton->notifyListeners();
    EXPECT_FALSE (c.midiPageShown);
    EXPECT_EQ (c.midiSetup, nullptr);

    // WRITE toggles the write dialog; while it is open MIDI does nothing.
    bar.writeButton->notifyListeners();
    ASSERT_NE (c.writeDialog, nullptr);
    // While the write dialog is open, MIDI is refused and no MIDI page is created.
    bar.midiButton->notifyListeners();
    EXPECT_FALSE (c.midiPageShown);
    EXPECT_EQ (c.midiSetup, nullptr);
    bar.writeButton->notifyListeners();
    EXPECT_FALSE (c.writeDialogShown);
    EXPECT_EQ (c.writeDialog, nullptr);

    // PREF (never shown) does nothing.
    bar.prefButton->notifyListeners();
    // None of the four pages or dialogs opened.
    EXPECT_FALSE (c.bankPageShown || c.midiPageShown || c.writeDialogShown || c.aboutShown);
}

TEST (MainCompRouting, PageButtonsAndTheBankPagesOk)
{
    Shell shell;
    auto& c = *shell.comp;

    c.editorPanel->sequencerButton->notifyListeners();
    EXPECT_EQ (c.page, (int) sequencerPage);
    EXPECT_TRUE (c.seqPanel->isVisible());

    c.seqPanel->programButton->notifyListeners();
    EXPECT_EQ (c.page, (int) programPage);
    EXPECT_FALSE (c.seqPanel->isVisible());

    // OK on the bank page closes it like BANK; while closed it is not listened for.
    c.buttonPressed (topBarBank);
    // OK closes the open bank page.
    c.bankPage->okButton->notifyListeners();
    EXPECT_FALSE (c.bankPageShown);
    // A second OK while closed must not toggle the page back open.
    c.bankPage->okButton->notifyListeners();
    EXPECT_FALSE (c.bankPageShown);
}

TEST (MainCompRouting, BankPageCommands)
{
    Shell shell;
    auto& c = *shell.comp;
    auto& page = *c.bankPage;

    // Sets the command and dispatches the change message at once, so MainComp has handled it
    // before the next line runs.
    const auto send = [&] (int command)
    {
        page.lastCommand = command;
        page.sendChangeMessage();
        page.dispatchPendingMessages();
    };

    // While the page is closed its commands are ignored.
    send (bankCommandUseLoadedData);
    // The page is closed, so the command is dropped.
    EXPECT_FALSE (shell.state().useLoadedData);

    c.buttonPressed (topBarBank);
    send (bankCommandUseLoadedData);
    EXPECT_TRUE (shell.state().useLoadedData);
    send (bankCommandUseLoadedData);
    // The same command again toggles the flag back off.
    EXPECT_FALSE (shell.state().useLoadedData);

    // Reopened, the switch shows the engine's flag.
    shell.state().useLoadedData = true;
    // The page was open since the earlier press; this closes it, and the next press reopens it.
    c.buttonPressed (topBarBank);
    c.buttonPressed (topBarBank);
    // On opening, the switch is loaded from the state's flag.
    EXPECT_TRUE (page.useLoadedDataSwitch->isOn);
}

TEST (MainCompRouting, LcdCategoryChoiceGoesToTheSynthAndTheDisplay)
{
    Shell shell;
    auto& c = *shell.comp;
    shell.tp.output->take();

    c.applyCategoryChoice (8);
    // The choice is written to edit byte 117 and sent to the synth.
    EXPECT_EQ (shell.tp.presets().getEditByte (117), 8);
    EXPECT_FALSE (shell.tp.output->take().empty());
    EXPECT_EQ (c.editorPanel->lcd->categoryName, ParDes::getCategoryName (8));

    // Dismissed: nothing sent, the display shows the edit buffer's category.
    c.applyCategoryChoice (-1);
    EXPECT_TRUE (shell.tp.output->take().empty());
    // A dismissed choice, −1, sends nothing and leaves the earlier category shown.
    EXPECT_EQ (c.editorPanel->lcd->categoryName, ParDes::getCategoryName (8));
}

TEST (MainCompRouting, FrontPanelSectionOpensThePopUpAndItsClickClosesIt)
{
    Shell shell;
    auto& c = *shell.comp;
    // Gives control 28 a known value before the pop-up opens.
    shell.post (parameterChanged, 28, 50);   // filter envelope attack
    shell.drain();

    const int group = c.editorPanel->getControl (28)->group;
    // Change codes of 100 and above ask for the pop-up of group code − 100.
    c.editorPanel->changeCode = 100 + group;
    c.editorPanel->sendChangeMessage();
    c.editorPanel->dispatchPendingMessages();

    EXPECT_TRUE (c.flashPanel->isVisible());
    EXPECT_EQ (c.flashPanel->currentSection, group);
    EXPECT_EQ (c.flashPanel->getControl (28)->shownValue, 50);
    // Only one copy of a control is active at a time: the pop-up's while it is shown.
    EXPECT_FALSE (c.editorPanel->getControl (28)->active);
    EXPECT_TRUE (c.flashPanel->getControl (28)->active);

    // Any change message from the pop-up closes it and makes the front-panel copy active again.
    c.flashPanel->sendChangeMessage();
    c.flashPanel->dispatchPendingMessages();
    EXPECT_FALSE (c.flashPanel->isVisible());
    EXPECT_TRUE (c.editorPanel->getControl (28)->active);
    EXPECT_FALSE (c.flashPanel->getControl (28)->active);

    // Codes of 99 and below ask for nothing.
    c.editorPanel->changeCode = 99;
    c.editorPanel->sendChangeMessage();
    c.editorPanel->dispatchPendingMessages();
    EXPECT_FALSE (c.flashPanel->isVisible());
}

TEST (MainCompRouting, SequencerOneTrackViewAndBack)
{
    Shell shell;
    auto& c = *shell.comp;
    c.buttonPressed (sequencerPage);

    c.handleSequencerPageEvent (seqEditTrackAsked, 2);
    // The one-track view moves the front panel off screen and hides it.
    EXPECT_EQ (c.editorPanel->getX(), -2000);
    EXPECT_FALSE (c.editorPanel->isVisible());
    EXPECT_TRUE (c.seqPanel->editMode);

    // BANK from the one-track view: back to the normal view and the program page first.
    c.buttonPressed (topBarBank);
    EXPECT_FALSE (c.seqPanel->editMode);
    EXPECT_EQ (c.page, (int) programPage);
    EXPECT_TRUE (c.editorPanel->isVisible());
    c.buttonPressed (topBarBank);

    c.buttonPressed (sequencerPage);
    c.handleSequencerPageEvent (seqEditTrackAsked, 0);
    c.seqPanel->showNormalView();
    c.handleSequencerPageEvent (seqNormalViewBack, 0);
    EXPECT_TRUE (c.editorPanel->isVisible());
    // Back from the one-track view, the inset returns at its design rectangle.
    EXPECT_EQ (c.editorPanel->getBounds(), juce::Rectangle<int> (700, 223, 456, 264));
}

TEST (MainCompRouting, KeyboardStripComesToTheFrontOnItsMessage)
{
    Shell shell;
    auto& c = *shell.comp;
    // Opening the bank page raised it above the keyboard strip.
    c.buttonPressed (topBarBank);   // the bank page was brought in front

    c.keyboard->sendChangeMessage();
    c.keyboard->dispatchPendingMessages();

    // In front of every panel; only the dialog layer stays above it.
    const auto& children = c.getChildren();
    EXPECT_EQ (children.getLast(), c.getDialogLayer());
    // The keyboard is second to last, just below the dialog layer.
    EXPECT_EQ (children[children.size() - 2], c.keyboard.get());
}

//==============================================================================
// The whole editor painted headless at the design size and at 0.85, for a
// person to look at: <build>/gallery/maincomp-<w>x<h>.png.
TEST (MainCompGallery, PaintsTheWholeEditorAtBothSizes)
{
    const auto folder = juce::File (TARSIVO_BINARY_DIR).getChildFile ("gallery");
    // The folder is under the build tree given by TARSIVO_BINARY_DIR.
    folder.createDirectory();

    for (int width : { 1191, 1012 })
    {
        SCOPED_TRACE (width);
        Shell shell (width);
        auto& c = *shell.comp;
        const int height = heightFor (width);

        // Paints every child, not just the root, at scale 1.
        auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), width);
        ASSERT_EQ (image.getHeight(), height);

        // The top bar's amber across the whole width, and pages drawn below it.
        EXPECT_EQ (image.getPixelAt (width - 30, 20).getARGB(), AppBar::barColour);
        std::set<juce::uint32> colours;
        // Samples every fourth pixel below the bar; more than 100 distinct colours shows that the
        // pages were drawn and not left as a flat fill.
        for (int y = 23; y < height; y += 4)
            for (int x = 0; x < width; x += 4)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 100u);

        const auto file = folder.getChildFile ("maincomp-" + juce::String (width) + "x" + juce::String (height) + ".png");
        // JUCE's FileOutputStream appends to an existing file, so the old image is deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        ASSERT_TRUE (out.openedOk() && png.writeImageToStream (image, out));
    }
}

// Closed, the keyboard strip shows only its handle, whose texture runs the
// same all along each row: at no editor width may a row of piano keys peek
// out below it at the bottom edge.
TEST (MainCompLayout, ClosedKeyboardShowsNoKeysBelowItsHandle)
{
    // 1429 is the largest width the editor allows.
    for (const int width : { 452, 1012, 1191, 1429 })
    {
        SCOPED_TRACE (width);
        Shell shell (width);
        auto& c = *shell.comp;
        const auto image = paintToImage (c);

        const int bottom = c.getHeight() - 1;
        // The piano pad's rectangle in MainComp coordinates, so its columns index the painted
        // image.
        const auto pad = c.getLocalArea (c.keyboard->pianoPad.get(), c.keyboard->pianoPad->getLocalBounds());
        int differing = 0;
        // Each pixel of the bottom row under the pad is compared with the row's first pixel; any
        // difference would be a key showing.
        for (int x = pad.getX(); x < pad.getRight(); ++x)
            differing += image.getPixelAt (x, bottom) != image.getPixelAt (pad.getX(), bottom) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}
