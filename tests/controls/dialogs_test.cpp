/*
 * Checks the layout, painting and input handling of the rename box, progress overlay, message box,
 * rate slider and window tool, none of them placed on a desktop. Sizes and positions are asserted
 * as exact rectangles derived from the editor size passed in, and pixels are read back through
 * paintToImage. Timers are ticked by calling timerCallback directly, and after each step the count
 * returned by ChangeLog's deliver is compared, so every report can be counted. The last group
 * deletes a dialog from inside its own control's callback and checks that listeners after the
 * deleting one are skipped.
 */
#include "controls/MsgCont.h"
#include "controls/ProgBar.h"
#include "controls/RateSlider.h"
#include "controls/RenameCnt.h"
#include "controls/WinMovCan.h"
#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Headless: the controls are never on the desktop; their mouse handlers get
// synthetic events, timers are called directly and change messages are
// dispatched by hand.
namespace
{
    // The press path JUCE takes for a grey VekBut: a click of its inner button,
    // delivered from the message queue.
    void clickThroughInnerButton (VekBut& button)
    {
        // An ASSERT failing here only returns from this helper, and the calling test continues.
        ASSERT_NE (button.innerButton, nullptr);
        // JUCE's triggerClick queues the click instead of running it, so the listeners run only
        // once the queued messages are dispatched.
        button.innerButton->triggerClick();
        dispatchQueuedMessages();
    }
}

//==============================================================================
TEST (RenameCnt, Layout)
{
    RenameCnt box (40, 60, "Init Program");

    // The editor fills the top 24 rows and the buttons start at row 26.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (40, 60, 180, 43));
    EXPECT_EQ (box.editor->getBounds(), juce::Rectangle<int> (0, 0, 180, 24));
    EXPECT_EQ (box.editor->getText(), "Init Program");
    EXPECT_FALSE (box.editor->isMultiLine());
    EXPECT_FALSE (box.editor->isReadOnly());

    EXPECT_EQ (box.okButton->caption, "OK");
    EXPECT_EQ (box.okButton->id, 1111);
    EXPECT_EQ (box.okButton->style, (int) VekButStyle::grey);
    // OK is right-aligned, since 130 + 50 reaches the box width of 180, while Cancel sits at the
    // left edge.
    EXPECT_EQ (box.okButton->getBounds(), juce::Rectangle<int> (130, 26, 50, 18));
    EXPECT_EQ (box.cancelButton->caption, "Cancel");
    EXPECT_EQ (box.cancelButton->id, 1113);
    EXPECT_EQ (box.cancelButton->getBounds(), juce::Rectangle<int> (0, 26, 50, 18));

    // Row 25 lies in the gap between the editor's rows 0..23 and the buttons, so it shows the
    // box's own fill.
    EXPECT_EQ (paintToImage (box).getPixelAt (90, 25).getARGB(), 0xff221414u);
}

TEST (RenameCnt, SixteenCharacterLimit)
{
    const auto type = [] (juce::TextEditor& e, const char* keys)
    {
        // Each character becomes a KeyPress whose key code and text character are both that
        // character, and it is fed straight to keyPressed.
        for (auto* k = keys; *k != 0; ++k)
            e.keyPressed (juce::KeyPress (*k, 0, (juce::juce_wchar) *k));
    };

    RenameCnt box (0, 0, "Fifteen chars!!");
    auto& editor = *box.editor;
    // The caret is placed at the end so typing appends.
    editor.setCaretPosition (editor.getTotalNumChars());

    type (editor, "ab");
    // The 15 characters plus "a" reach the 16-character limit, and "b" is refused.
    EXPECT_EQ (editor.getText(), "Fifteen chars!!a");

    // Any kind of character counts.
    type (editor, " ");
    EXPECT_EQ (editor.getText().length(), 16);

    // Replacing a selection is still allowed at the limit.
    editor.setHighlightedRegion ({ 0, 7 });
    type (editor, "Z");
    // "Fifteen" (7 characters) is replaced by "Z", leaving 16 - 7 + 1 = 10 characters.
    EXPECT_EQ (editor.getText(), "Z chars!!a");
}

TEST (RenameCnt, TextIsSelectedWhenTheFieldGetsTheFocus)
{
    RenameCnt box (0, 0, "Lush Pad");
    auto& editor = *box.editor;
    editor.setCaretPosition (3);

    // focusGained is called directly. It selects all 8 characters of "Lush Pad", wherever the
    // caret was.
    editor.focusGained (juce::Component::focusChangedDirectly);

    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 8));
}

//==============================================================================
TEST (ProgBar, Layout)
{
    ProgBar bar (1191, 700);

    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    // The expected origin fits half the editor width minus 200 and half the height minus 20: 1191
    // / 2 = 595, and 595 - 200 = 395; 700 / 2 = 350, and 350 - 20 = 330.
    EXPECT_EQ (bar.panelX, 395);
    EXPECT_EQ (bar.panelY, 330);
    EXPECT_EQ (bar.track->getBounds(), juce::Rectangle<int> (395, 330, 384, 24));
    // The bar starts at the track's origin with width 0, matching value 0.
    EXPECT_EQ (bar.bar->getBounds(), juce::Rectangle<int> (395, 330, 0, 24));
    // The label and Cancel sit 40 rows below the panel origin, and Cancel's right edge is 714 + 60
    // = 774.
    EXPECT_EQ (bar.progressLabel->getBounds(), juce::Rectangle<int> (395, 370, 88, 24));
    EXPECT_EQ (bar.cancelButton->getBounds(), juce::Rectangle<int> (714, 370, 60, 24));
    EXPECT_EQ (bar.cancelButton->id, 999);
    EXPECT_EQ (bar.cancelButton->caption, "CANCEL");
    EXPECT_EQ (bar.progressLabel->getText(), "-");
    EXPECT_TRUE (bar.track->getButtonText().isEmpty());
    EXPECT_TRUE (bar.bar->getButtonText().isEmpty());
    EXPECT_EQ (bar.value, 0);

    // An odd editor size: halves are truncated.
    ProgBar small (1012, 595);
    // 1012 / 2 = 506, and 506 - 200 = 306; 595 / 2 = 297 after truncation, and 297 - 20 = 277.
    EXPECT_EQ (small.panelX, 306);
    EXPECT_EQ (small.panelY, 277);
}

TEST (ProgBar, ProgressIsClamped)
{
    // Progress is clamped to 0..127 and the bar grows 3 pixels per step: 200 clamps to 127, giving
    // 381; 50 gives 150; -5 clamps to 0, giving width 0.
    const struct { int in, value, width; } cases[] =
    {
        { 200, 127, 381 },
        { 127, 127, 381 },
        {  50,  50, 150 },
        {   0,   0,   0 },
        {  -5,   0,   0 },
    };

    ProgBar bar (1191, 700);

    for (const auto& c : cases)
    {
        const auto text = "B:" + juce::String (c.in);
        bar.setProgress (c.in, text);

        EXPECT_EQ (bar.value, c.value) << c.in;
        EXPECT_EQ (bar.bar->getBounds(), juce::Rectangle<int> (395, 330, c.width, 24)) << c.in;
        // The text is stored and shown exactly as passed, even when the number in it was clamped.
        EXPECT_EQ (bar.text, text);
        EXPECT_EQ (bar.progressLabel->getText(), text);
    }
}

TEST (ProgBar, DimsTheEditor)
{
    ProgBar bar (600, 200);
    const auto image = paintToImage (bar);

    // Point (5, 5) lies outside the panel, so it reads the translucent wash laid over the editor.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0x55000000u);
    // For a 600 x 200 editor the panel origin is (100, 80). Row 52 below it falls in the label's
    // rows 40..63.
    EXPECT_EQ (image.getPixelAt (bar.panelX + 3, bar.panelY + 52).getARGB(), 0xff050606u);    // behind the text
}

//==============================================================================
TEST (MsgCont, Geometry)
{
    MsgCont box ("Bank received", 1191, 700);

    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    // The expected origin fits half the size minus 230 across and minus 50 down: 595 - 230 = 365
    // and 350 - 50 = 300. The label is inset 10 rows, and OK sits at box-relative (368, 64).
    EXPECT_EQ (box.boxX, 365);
    EXPECT_EQ (box.boxY, 300);
    EXPECT_EQ (box.textLabel->getBounds(), juce::Rectangle<int> (365, 310, 460, 24));
    EXPECT_EQ (box.textLabel->getText(), "Bank received");
    EXPECT_EQ (box.okButton->getBounds(), juce::Rectangle<int> (733, 364, 60, 24));
    EXPECT_EQ (box.okButton->id, 1211);
    EXPECT_TRUE (box.okButton->isVisible());
    // Cancel sits 88 columns left of OK and is hidden unless asked for.
    EXPECT_EQ (box.cancelButton->getBounds(), juce::Rectangle<int> (645, 364, 60, 24));
    EXPECT_EQ (box.cancelButton->id, 1213);
    EXPECT_FALSE (box.cancelButton->isVisible());

    const auto image = paintToImage (box);
    EXPECT_EQ (image.getPixelAt (100, 100).getARGB(), 0x55000000u);             // dimmed editor
    EXPECT_EQ (image.getPixelAt (400, 350).getARGB(), 0xff000000u);             // the box
    // x 365 + 230 is the middle of the 460-wide box's top row.
    EXPECT_EQ (image.getPixelAt (365 + 230, 300).getARGB(), 0xff777777u);       // its outline
    // Five columns past the box's right edge, the shadow must be more opaque than the wash alone.
    EXPECT_GT (image.getPixelAt (365 + 465, 300 + 50).getAlpha(), 0x55);       // the shadow to its right
}

// Long messages (a file error with its path, a port's name) are wrapped to the
// box, which grows to hold them, up to the editor's height; every word is
// drawn, in order, inside the box.
TEST (MsgCont, LongTextIsWrappedAndTheBoxGrowsToHoldIt)
{
    const juce::String path ("/home/someone/.config/Ormvale/Banks from the studio session of last winter/"
                             "a rather long folder name that goes on and on/Program Bank B (copy).m_b");
    // width and height give the editor size. Only the last case cannot fit: 200 words will not fit
    // a 452 x 150 editor.
    const struct { const char* what; juce::String text; int width, height; bool fitsWhole; } cases[] = {
        { "file error with its path", "\"" + path + "\" could not be written.", 1191, 700, true },
        { "a missing port",
          "The MIDI output \"USB MIDI Interface MIDI 1 (hw:3,0,0) on the studio's second hub\" is missing: "
          "choose another port on the MIDI page, or plug the interface in and open the editor again.",
          1012, 595, true },
        { "a path without blanks", "/" + juce::String::repeatedString ("folder/", 40) + "file.syx", 1191, 700, true },
        { "more than the smallest editor holds", juce::String::repeatedString ("word ", 200), 452, 150, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MsgCont box (c.text, c.width, c.height);
        const auto boxArea = juce::Rectangle<int> (box.boxX, box.boxY, box.boxWidth, box.boxHeight);
        const auto textArea = box.textLabel->getBounds();

        EXPECT_GT (box.boxHeight, 100);
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, c.width, c.height).contains (boxArea)) << boxArea.toString();
        EXPECT_TRUE (boxArea.contains (textArea));
        EXPECT_TRUE (boxArea.contains (box.okButton->getBounds()));
        // The OK button must start at or below the text's bottom, so it never covers a line.
        EXPECT_GE (box.okButton->getY(), textArea.getBottom());

        // The label's lines, laid out as it lays them out, each fit its width,
        // fill no more than its height when the box could grow enough, and
        // hold the whole text.
        const auto font = box.textLabel->getFont();
        // Splitting the label text on line breaks gives the lines the label draws.
        const auto lines = juce::StringArray::fromLines (box.textLabel->getText());
        // The border is removed so line widths are compared with the area that text may actually
        // use.
        const auto inner = box.textLabel->getBorderSize().subtractedFrom (textArea);
        for (const auto& line : lines)
        {
            EXPECT_LE (font.getStringWidthFloat (line), (float) inner.getWidth()) << line;
        }

        if (c.fitsWhole)
        {
            // The height check is skipped for the overflowing case, where the box reached the
            // editor's limit.
            EXPECT_LE (font.getHeight() * (float) lines.size(), (float) inner.getHeight());
        }

        // Spaces are removed on both sides, so blanks may be dropped or kept at breaks, while the
        // check still proves no other character is lost, added or reordered.
        EXPECT_EQ (lines.joinIntoString ("").removeCharacters (" "), c.text.removeCharacters (" "));
    }

    // The box's own colour reaches its grown bottom edge.
    MsgCont box ("\"" + path + "\" could not be written.", 1191, 700);
    const auto image = paintToImage (box);
    // Four rows above the grown bottom must still show the box colour, so painting follows
    // boxHeight and not a fixed size.
    EXPECT_EQ (image.getPixelAt (box.boxX + 20, box.boxY + box.boxHeight - 4).getARGB(), 0xff000000u);
}

//==============================================================================
TEST (RateSlider, PressZones)
{
    // Columns 0..17 step down and 183..199 step up. Column 182, the right arrow's first column,
    // starts a drag instead, like 18..181.
    const struct { int x; bool left, right, dragging; int step; } cases[] =
    {
        {   0, true,  false, false, -1 },
        {  17, true,  false, false, -1 },
        {  18, false, false, true,   0 },
        { 100, false, false, true,   0 },
        { 182, false, false, true,   0 },    // the right zone's first column is dead
        { 183, false, true,  false,  1 },
        { 199, false, true,  false,  1 },
    };

    for (const auto& c : cases)
    {
        RateSlider slider;
        EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 200, 18));
        // 500 is mid-range, so two steps either way stay in range.
        slider.setValueQuietly (500);
        ChangeLog log;
        slider.addChangeListener (&log);

        slider.mouseDown (mouseAt (slider, c.x, 9));

        EXPECT_EQ (slider.leftHeld, c.left) << c.x;
        EXPECT_EQ (slider.rightHeld, c.right) << c.x;
        EXPECT_EQ (slider.dragging, c.dragging) << c.x;
        EXPECT_EQ (slider.isTimerRunning(), c.step != 0) << c.x;

        // Nothing changes on the press itself.
        EXPECT_EQ (slider.value, 500);
        // The press only starts the timer; the first step waits for the first tick.
        EXPECT_EQ (log.deliver (slider), 0);

        if (c.step != 0)
        {
            EXPECT_EQ (slider.getTimerInterval(), 100);
            EXPECT_EQ (slider.step, c.step);

            // Each tick, driven by hand here, moves the value by step and sends one change.
            slider.timerCallback();
            EXPECT_EQ (slider.value, 500 + c.step);
            EXPECT_EQ (log.deliver (slider), 1);

            slider.timerCallback();
            EXPECT_EQ (slider.value, 500 + 2 * c.step);
        }

        // The release clears both held flags and stops the timer, whichever zone was pressed.
        slider.mouseUp (mouseAt (slider, c.x, 9));
        EXPECT_FALSE (slider.leftHeld);
        EXPECT_FALSE (slider.rightHeld);
        EXPECT_FALSE (slider.isTimerRunning());
        // log is declared after slider and so is destroyed first; removing it here keeps the
        // slider from pointing at it.
        slider.removeChangeListener (&log);
    }
}

TEST (RateSlider, HeldArrowAtALimitKeepsReporting)
{
    // At 0 or 1000 the arrow cannot move the value, yet every tick still reports. Starting from 1,
    // the first tick goes to 0 and the next two report without any change.
    const struct { int start, x, end; } cases[] =
    {
        {    0,   5,    0 },
        { 1000, 190, 1000 },
        {    1,   5,    0 },
    };

    for (const auto& c : cases)
    {
        RateSlider slider;
        slider.setValueQuietly (c.start);
        ChangeLog log;
        slider.addChangeListener (&log);

        slider.mouseDown (mouseAt (slider, c.x, 9));

        for (int tick = 0; tick < 3; ++tick)
        {
            slider.timerCallback();
            EXPECT_EQ (log.deliver (slider), 1) << c.start << " tick " << tick;
        }

        EXPECT_EQ (slider.value, c.end);
        slider.mouseUp (mouseAt (slider, c.x, 9));
        slider.removeChangeListener (&log);
    }
}

TEST (RateSlider, DragMapping)
{
    // The expected values fit value = (x - 18) * 1000 / 164, truncated and clamped to 0..1000,
    // where 164 is the span from column 18 to 182. For example, x 59 gives 41000 / 164 = 250, and
    // x 181 gives 163000 / 164 = 993.9, kept as 993.
    const struct { int x, value; } cases[] =
    {
        {  18,    0 },
        {  19,    6 },
        {  59,  250 },
        { 100,  500 },
        { 141,  750 },
        { 181,  993 },
        { 182, 1000 },
        { 190, 1000 },
        {  17,    0 },
        { -40,    0 },
    };

    RateSlider slider;
    ChangeLog log;
    slider.addChangeListener (&log);
    // A press at 100 is in the drag zone, so each later drag sets the value from x alone.
    slider.mouseDown (mouseAt (slider, 100, 9));

    for (const auto& c : cases)
    {
        slider.mouseDrag (dragAt (slider, c.x, 9));
        EXPECT_EQ (slider.value, c.value) << "x " << c.x;
        // One report per drag, even from 182 to 190, where the value stays at 1000.
        EXPECT_EQ (log.deliver (slider), 1);
    }

    // After a press on an arrow, moving the mouse does not drag.
    slider.mouseUp (mouseAt (slider, 100, 9));
    slider.setValueQuietly (300);
    // x 5 is the left arrow. Its timer is started but never ticked here, so only a drag could move
    // the value away from 300.
    slider.mouseDown (mouseAt (slider, 5, 9));
    slider.mouseDrag (dragAt (slider, 150, 9));
    EXPECT_EQ (slider.value, 300);
    slider.mouseUp (mouseAt (slider, 150, 9));

    slider.removeChangeListener (&log);
}

TEST (RateSlider, SetValueClampsAndAlwaysReports)
{
    const struct { int in, value; } cases[] =
    {
        {   -1,    0 },
        {    0,    0 },
        {  480,  480 },
        { 1000, 1000 },
        { 1001, 1000 },
    };

    RateSlider slider;
    ChangeLog log;
    slider.addChangeListener (&log);

    for (const auto& c : cases)
    {
        // setValueQuietly clamps without sending a change.
        slider.setValueQuietly (c.in);
        EXPECT_EQ (slider.value, c.value);
        EXPECT_EQ (log.deliver (slider), 0);

        slider.setValue (c.in);     // the same value again still reports
        EXPECT_EQ (slider.value, c.value);
        EXPECT_EQ (log.deliver (slider), 1);
    }

    slider.removeChangeListener (&log);
}

TEST (RateSlider, BlackCoverRightOfTheValue)
{
    const auto isBlack = [] (juce::Colour c) { return c.getARGB() == 0xff000000u; };

    // (value, last lit column, first covered column) on row 2 of the track.
    const struct { int value; int litX, coverX; } cases[] =
    {
        { 1000, 181, -1 },
        {  500,  99, 100 },
        {    0,  -1,  18 },
    };

    for (const auto& c : cases)
    {
        RateSlider slider;
        slider.setValueQuietly (c.value);
        const auto image = paintToImage (slider);

        if (c.litX >= 0)
            EXPECT_FALSE (isBlack (image.getPixelAt (c.litX, 2))) << c.value;
        else
            EXPECT_TRUE (isBlack (image.getPixelAt (18, 2))) << c.value;

        if (c.coverX >= 0)
        {
            EXPECT_TRUE (isBlack (image.getPixelAt (c.coverX, 2))) << c.value;
            // At the track's right end the cover also reaches down to row 16.
            EXPECT_TRUE (isBlack (image.getPixelAt (181, 16))) << c.value;
        }
        else
        {
            EXPECT_FALSE (isBlack (image.getPixelAt (181, 2))) << c.value;
        }
    }
}

TEST (RateSlider, HeldArrowDrawsPressed)
{
    RateSlider slider;
    const auto rest = paintToImage (slider);

    slider.mouseDown (mouseAt (slider, 190, 9));
    const auto held = paintToImage (slider);
    slider.mouseUp (mouseAt (slider, 190, 9));
    const auto released = paintToImage (slider);

    // Holding the right arrow changes only its 18 columns starting at 182. The left arrow stays as
    // it was, and the release restores the whole slider.
    EXPECT_FALSE (samePixels (rest, held, { 182, 0, 18, 18 }));
    EXPECT_TRUE (samePixels (rest, held, { 0, 0, 18, 18 }));
    EXPECT_TRUE (samePixels (rest, released, { 0, 0, 200, 18 }));
}

//==============================================================================
namespace
{
    struct ToolLog : public winToolListener
    {
        ToolLog (std::vector<std::string>& logToUse, std::string nameToUse) : log (logToUse), name (std::move (nameToUse)) {}

        void winToolClicked (WinMovCan* source, int toolCode) override
        {
            log.push_back (name + " " + std::to_string (toolCode));
            lastSource = source;
        }

        std::vector<std::string>& log;
        std::string name;
        WinMovCan* lastSource = nullptr;
    };
}

TEST (WinMovCan, ReportsCloseWhereverTheMouseIsReleased)
{
    WinMovCan tool;
    // The tool has a fixed 17 x 30 size from construction.
    EXPECT_EQ (tool.getWidth(), 17);
    EXPECT_EQ (tool.getHeight(), 30);

    std::vector<std::string> log;
    ToolLog first (log, "first"), second (log, "second");
    tool.listeners.add (&first);
    tool.listeners.add (&second);
    // The repeated add of first is ignored, so each listener is called once.
    tool.listeners.add (&first);

    tool.mouseDown (mouseAt (tool, 8, 7));
    // A release at (300, -40), far outside the tool, still reports 122 to each listener, newest
    // first.
    tool.mouseUp (mouseAt (tool, 300, -40));

    EXPECT_EQ (log, (std::vector<std::string> { "second 122", "first 122" }));
    EXPECT_EQ (first.lastSource, &tool);
}

//==============================================================================
// A panel closed from its own button's callback: the listeners after the one
// that deleted it are not called, and nothing touches the dead panel.
namespace
{
    template <typename Panel>
    struct ClosingOwner : public vekbutListener,
                          public vekbutChangeListener,
                          public winToolListener
    {
        // Each callback records what it received and then resets the owned panel, deleting it
        // while that panel's own control is still inside the call.
        void buttonPressed (int id) override           { pressedIds.push_back (id); panel.reset(); }
        void vekButChanged (VekBut*) override          { ++changes; panel.reset(); }
        void winToolClicked (WinMovCan*, int) override { ++changes; panel.reset(); }

        // The owner holds the only pointer to the panel.
        std::unique_ptr<Panel> panel;
        std::vector<int> pressedIds;
        int changes = 0;
    };

    struct Bystander : public vekbutListener,
                       public vekbutChangeListener,
                       public winToolListener
    {
        void buttonPressed (int) override              { ++calls; }
        void vekButChanged (VekBut*) override          { ++calls; }
        void winToolClicked (WinMovCan*, int) override { ++calls; }
        int calls = 0;
    };
}

TEST (PanelDeletedInCallback, MessageBoxClosedFromOk)
{
    ClosingOwner<MsgCont> owner;
    Bystander bystander;
    owner.panel = std::make_unique<MsgCont> ("Done", 800, 500);
    auto& ok = *owner.panel->okButton;
    ok.addListener (&bystander);      // added first, so called after the owner
    ok.addListener (&owner);
    ok.addChangeListener (&bystander);

    // The change list holds only bystander, which runs first and makes its one call. The button
    // list is bystander, owner: owner runs first and deletes the box, so bystander's buttonPressed
    // is skipped.
    clickThroughInnerButton (ok);

    EXPECT_EQ (owner.panel, nullptr);
    EXPECT_EQ (owner.pressedIds, std::vector<int> { 1211 });
    EXPECT_EQ (bystander.calls, 1);   // its change callback came first; the button pass stopped
}

TEST (PanelDeletedInCallback, ProgressBarClosedFromCancel)
{
    ClosingOwner<ProgBar> owner;
    Bystander bystander;
    owner.panel = std::make_unique<ProgBar> (800, 500);
    auto& cancel = *owner.panel->cancelButton;
    cancel.addChangeListener (&bystander);
    cancel.addChangeListener (&owner);
    cancel.addListener (&bystander);

    // The change list is bystander, owner. owner runs first and deletes the overlay, so neither
    // bystander's change callback nor any button callback runs.
    clickThroughInnerButton (cancel);

    EXPECT_EQ (owner.panel, nullptr);
    EXPECT_EQ (owner.changes, 1);
    EXPECT_EQ (bystander.calls, 0);
}

TEST (PanelDeletedInCallback, ProgressBarClosedFromTheStripBelowCancel)
{
    ClosingOwner<ProgBar> owner;
    Bystander bystander;
    owner.panel = std::make_unique<ProgBar> (800, 500);
    auto& cancel = *owner.panel->cancelButton;
    cancel.addChangeListener (&bystander);
    cancel.addChangeListener (&owner);

    // The grey look answers a press on its own 2-pixel strip at the bottom.
    cancel.mouseDown (mouseAt (cancel, 30, 23));

    EXPECT_EQ (owner.panel, nullptr);
    EXPECT_EQ (bystander.calls, 0);
}

TEST (PanelDeletedInCallback, RenameBoxClosedFromOk)
{
    ClosingOwner<RenameCnt> owner;
    Bystander bystander;
    owner.panel = std::make_unique<RenameCnt> (0, 0, "Name");
    auto& ok = *owner.panel->okButton;
    ok.addChangeListener (&bystander);
    ok.addChangeListener (&owner);

    // The OK change list is bystander, owner. owner runs first and deletes the box.
    clickThroughInnerButton (ok);

    EXPECT_EQ (owner.panel, nullptr);
    EXPECT_EQ (bystander.calls, 0);
}

TEST (PanelDeletedInCallback, ToolDeletedFromItsClose)
{
    ClosingOwner<WinMovCan> owner;
    Bystander bystander;
    owner.panel = std::make_unique<WinMovCan>();
    owner.panel->listeners.add (&bystander);
    owner.panel->listeners.add (&owner);

    // mouseUp alone reports, without a press. owner, the newest listener, runs first and deletes
    // the tool.
    owner.panel->mouseUp (mouseAt (*owner.panel, 5, 5));

    EXPECT_EQ (owner.panel, nullptr);
    EXPECT_EQ (bystander.calls, 0);
}
