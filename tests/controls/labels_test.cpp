/*
 * Checks the small controls one at a time, each built on its own and never shown on the desktop.
 * Mouse handlers get synthetic events made by mouseAt. Change messages are counted through a
 * ChangeLog whose deliver call dispatches what is pending and reports how many arrived. Drawing is
 * checked by painting into an image and sampling pixels or counting them.
 */
#include "controls/Check_But.h"
#include "controls/LCD_Comp.h"
#include "controls/SimpleLabel.h"
#include "controls/StBut.h"
#include "controls/SwitchLED.h"
#include "controls/VekLabel.h"
#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

// Headless: the controls are never on the desktop; their mouse handlers get
// synthetic events and change messages are dispatched by hand.
namespace
{
    // Amber here means fully opaque, red above 0xc0 and more than 0x20 over green, and blue under
    // 0x80.
    bool isAmber (juce::Colour c)
    {
        return c.getAlpha() == 0xff && c.getRed() > 0xc0 && c.getRed() > c.getGreen() + 0x20 && c.getBlue() < 0x80;
    }
}

//==============================================================================
TEST (LcdComp, SlotTexts)
{
    // The bank becomes a letter from A, and the program is shown one-based with three digits. For
    // example, bank 1 with program 9 gives "B:010".
    const struct { int bank, program; const char* text; } cases[] =
    {
        { 0,   0, "A:001" },
        { 1,   9, "B:010" },
        { 1,  98, "B:099" },
        { 2,  99, "C:100" },
        { 2, 127, "C:128" },
    };

    LCD_Comp lcd (nullptr);

    for (const auto& c : cases)
    {
        lcd.setSlot (c.bank, c.program);
        EXPECT_EQ (lcd.slotText, juce::String (c.text)) << c.bank << "/" << c.program;
    }

    // Program 41 shows as B:042. The category index 3 is passed along but not checked.
    lcd.showProgram (1, 41, 3, "Fat Bass", "BASS");
    EXPECT_EQ (lcd.slotText, "B:042");
    EXPECT_EQ (lcd.name, "Fat Bass");
    EXPECT_EQ (lcd.categoryName, "BASS");

    // Changing the category leaves the slot text alone.
    lcd.setCategory (5, "LEAD");
    EXPECT_EQ (lcd.categoryName, "LEAD");
    EXPECT_EQ (lcd.slotText, "B:042");
}

// The display is 180 × 43 at scale 1, and every size is the product with the scale. At 0.5 the
// height is 21.5, kept as 21.
TEST (LcdComp, BoundsFollowTheScale)
{
    LCD_Comp lcd (nullptr);
    EXPECT_EQ (lcd.getBounds(), juce::Rectangle<int> (0, 0, 180, 43));
    EXPECT_EQ (lcd.scale, 1.0f);

    lcd.setPositionAndScale (20, 10, 0.5f);
    EXPECT_EQ (lcd.getBounds(), juce::Rectangle<int> (20, 10, 90, 21));

    // The editor at 1012 pixels wide: sizes are truncated, not rounded.
    lcd.setPositionAndScale (7, 3, 1012.0f / 1191.0f);
    // The scale is about 0.8497, so 180 gives 152.9 and 43 gives 36.5, which become 152 and 36.
    EXPECT_EQ (lcd.getBounds(), juce::Rectangle<int> (7, 3, 152, 36));
}

TEST (LcdComp, ClickAreasAtFullAndHalfScale)
{
    // At scale 1 the slot covers x 0 to 62 and the category x 63 onward, both through row 22; from
    // row 23 down is the name. At scale 0.5 the same boundaries fall at x 31/32 and y 11/12.
    const struct { float scale; int x, y; int area; } cases[] =
    {
        { 1.0f,   5,  5, lcdSlotArea },
        { 1.0f,  62, 10, lcdSlotArea },        // the boundary column is still the slot
        { 1.0f,  63, 10, lcdCategoryArea },
        { 1.0f, 170, 22, lcdCategoryArea },    // the boundary row belongs to the top fields
        { 1.0f,  10, 22, lcdSlotArea },
        { 1.0f,  10, 23, lcdNameArea },
        { 1.0f, 150, 40, lcdNameArea },
        { 0.5f,  31,  5, lcdSlotArea },
        { 0.5f,  32,  5, lcdCategoryArea },
        { 0.5f,  80, 11, lcdCategoryArea },
        { 0.5f,   5, 11, lcdSlotArea },
        { 0.5f,   5, 12, lcdNameArea },
        { 0.5f,  80, 20, lcdNameArea },
    };

    for (const auto& c : cases)
    {
        // A fresh display for each case keeps one case's clickArea from carrying into the next.
        LCD_Comp lcd (nullptr);
        ChangeLog log;
        lcd.addChangeListener (&log);
        lcd.setPositionAndScale (0, 0, c.scale);

        lcd.mouseDown (mouseAt (lcd, c.x, c.y));

        EXPECT_EQ (lcd.clickArea, c.area) << "scale " << c.scale << " at " << c.x << "," << c.y;
        // Every click sends exactly one change message, whichever area it hits.
        EXPECT_EQ (log.deliver (lcd), 1);
        // log is destroyed before lcd at the end of each pass, so it is detached while both still
        // exist.
        lcd.removeChangeListener (&log);
    }
}

TEST (LcdComp, PaintsTheScreenOverTheWholeDisplayAtHalfScale)
{
    LCD_Comp lcd (nullptr);
    lcd.showProgram (0, 0, 0, "Init Program", "MISC");
    lcd.setPositionAndScale (0, 0, 0.5f);

    // At half scale the painted image must match the 90 × 21 bounds.
    const auto image = paintToImage (lcd);

    ASSERT_EQ (image.getWidth(), 90);
    ASSERT_EQ (image.getHeight(), 21);

    // The screen is stretched over all of it, nothing of the white ground shows.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (89, 0), juce::Point<int> (0, 20), juce::Point<int> (89, 20) })
        EXPECT_NE (image.getPixelAt (p.x, p.y).getARGB(), 0xffffffffu) << p.toString();

    // A point inside the half-scale display that must show the amber text colour.
    EXPECT_TRUE (isAmber (image.getPixelAt (80, 14)));
}

//==============================================================================
TEST (VekLabel, SetupAndText)
{
    // A fresh label has no frame, no text and no font name.
    VekLabel label;
    EXPECT_EQ (label.frameMode, 0);
    EXPECT_TRUE (label.text.isEmpty());
    EXPECT_TRUE (label.fontName.isEmpty());

    label.textColour = juce::Colours::red;
    label.fontStyle = juce::Font::bold;
    // setup overwrites textColour to white and fontStyle to plain, even though both were set just
    // before.
    label.setup ("Chan: 1", "Arial", 12.0f, juce::Justification::centred);

    EXPECT_EQ (label.text, "Chan: 1");
    EXPECT_EQ (label.fontName, "Arial");
    EXPECT_EQ (label.fontHeight, 12.0f);
    EXPECT_EQ (label.justification, juce::Justification::centred);
    EXPECT_EQ (label.textColour.getARGB(), 0xffffffffu);
    EXPECT_EQ (label.fontStyle, (int) juce::Font::plain);

    label.setText ("Chan: 16");
    EXPECT_EQ (label.text, "Chan: 16");
}

TEST (VekLabel, ClicksOnTheOuterRowAndColumnSendNothing)
{
    // For a 62 × 15 label, only clicks with x from 1 to 61 and y from 1 to 14 send a message.
    const struct { int x, y; bool sends; } cases[] =
    {
        {  0,  7, false },
        { 30,  0, false },
        {  0,  0, false },
        {  1,  1, true },
        { 30,  7, true },
        { 61, 14, true },     // last column and row inside
        { 62,  7, false },    // past the right edge
        { 30, 15, false },    // past the bottom edge
    };

    VekLabel label;
    label.setBounds (0, 0, 62, 15);
    ChangeLog log;
    label.addChangeListener (&log);

    for (const auto& c : cases)
    {
        label.mouseDown (mouseAt (label, c.x, c.y));
        EXPECT_EQ (log.deliver (label), c.sends ? 1 : 0) << c.x << "," << c.y;
    }

    // Detaching before the end of the test keeps the label from pointing at log, which is
    // destroyed first.
    label.removeChangeListener (&log);
}

TEST (VekLabel, FrameModes)
{
    VekLabel label;
    label.setup ({}, "Arial", 12.0f, juce::Justification::centred);
    label.setBounds (0, 0, 62, 15);
    label.backgroundColour = juce::Colour (0xff102030);
    label.outlineColour = juce::Colour (0xff9f9f9f);

    // Mode 0 paints nothing. Mode 1 fills the whole label with the background, edges included.
    // Mode 2 draws the outline colour on the outer pixels and the background inside.
    const struct { int mode; juce::uint32 corner, inside; } cases[] =
    {
        { 0, 0x00000000, 0x00000000 },
        { 1, 0xff102030, 0xff102030 },
        { 2, 0xff9f9f9f, 0xff102030 },
    };

    for (const auto& c : cases)
    {
        label.frameMode = c.mode;
        const auto image = paintToImage (label);
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), c.corner) << "mode " << c.mode;
        EXPECT_EQ (image.getPixelAt (61, 14).getARGB(), c.corner) << "mode " << c.mode;
        EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), c.inside) << "mode " << c.mode;
    }
}

//==============================================================================
TEST (SwitchLED, EveryPressTogglesAndReports)
{
    // The constructor places the switch at (10, 10, 100, 30) and starts it off.
    SwitchLED led ("Use Loaded Data", 13.0f);
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (10, 10, 100, 30));
    EXPECT_FALSE (led.isOn);

    ChangeLog log;
    led.addChangeListener (&log);

    for (bool expected : { true, false, true })
    {
        // The click at (90, 25) is far from the lamp, yet it still toggles, and it sends one
        // message each time.
        led.mouseDown (mouseAt (led, 90, 25));
        EXPECT_EQ (led.isOn, expected);
        EXPECT_EQ (log.deliver (led), 1);
    }

    led.removeChangeListener (&log);
}

TEST (SwitchLED, DrawsTheFrameOfItsState)
{
    SwitchLED led ("Use Loaded Data", 13.0f);

    // The lamp sits at (0, 5, 14, 9); its middle glows warm only when on.
    const auto off = paintToImage (led).getPixelAt (6, 9);
    led.isOn = true;
    const auto on = paintToImage (led).getPixelAt (6, 9);

    EXPECT_EQ (off.getAlpha(), 0xff);
    EXPECT_LT (off.getBrightness(), 0.3f);
    EXPECT_GT (on.getBrightness(), 0.8f);
    EXPECT_GT (on.getRed(), on.getBlue() + 0x30);
}

//==============================================================================
TEST (CheckBut, TogglesOnThePressNotTheRelease)
{
    // Before setup the box is 30 × 30 with a black caption colour. setup gives the bounds below
    // and a white caption.
    Check_But box;
    EXPECT_EQ (box.getWidth(), 30);
    EXPECT_EQ (box.getHeight(), 30);
    EXPECT_FALSE (box.checked);
    EXPECT_EQ (box.captionColour.getARGB(), 0xff000000u);

    box.setup ("Clock out", 40, 25, 14.0f);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (20, 40, 25, 15));
    EXPECT_EQ (box.captionColour.getARGB(), 0xffffffffu);

    ChangeLog log;
    box.addChangeListener (&log);

    for (bool expected : { true, false })
    {
        // State changes on press: checked flips, pressed is set and one message goes out. Release
        // only clears pressed and sends nothing.
        box.mouseDown (mouseAt (box, 5, 5));
        EXPECT_EQ (box.checked, expected);
        EXPECT_TRUE (box.pressed);
        EXPECT_EQ (log.deliver (box), 1);

        box.mouseUp (mouseAt (box, 5, 5));
        EXPECT_EQ (box.checked, expected);
        EXPECT_FALSE (box.pressed);
        EXPECT_EQ (log.deliver (box), 0);
    }

    box.removeChangeListener (&log);
}

TEST (CheckBut, PaintsItsStateImageAndTheCaptionBesideIt)
{
    Check_But box;
    box.setup ("Clock out", 40, 25, 14.0f);

    // pressed wins over checked; each state has its own picture.
    box.checked = false;
    const auto unchecked = paintToImage (box);
    box.checked = true;
    const auto checked = paintToImage (box);
    box.pressed = true;
    const auto pressed = paintToImage (box);

    EXPECT_TRUE (isAmber (checked.getPixelAt (5, 8)));
    EXPECT_FALSE (isAmber (unchecked.getPixelAt (5, 8)));
    EXPECT_NE (pressed.getPixelAt (5, 8), checked.getPixelAt (5, 8));
    EXPECT_EQ (unchecked.getPixelAt (1, 1).getAlpha(), 0);        // nothing outside (2, 2, 20, 11)
    EXPECT_EQ (unchecked.getPixelAt (23, 8).getAlpha(), 0);

    // The parent draws the caption 30 pixels right of the box, in its own coordinates.
    juce::Image parent (juce::Image::ARGB, 400, 80, true, juce::SoftwareImageType());
    {
        juce::Graphics g (parent);
        box.paintCaption (g);
    }
    // The box sits at x 20, so its caption is expected from x 50 across the box's own row, y 40 to
    // 54.
    const auto captionArea = parent.getBounds().getIntersection ({ 50, 40, 300, 15 });
    const auto drawn = [] (juce::Colour c) { return c.getAlpha() > 0; };
    const int lit = countPixels (parent, captionArea, drawn);
    const int outside = countPixels (parent, parent.getBounds(), drawn) - lit;

    EXPECT_GT (lit, 20);
    EXPECT_EQ (outside, 0);
}

//==============================================================================
TEST (SimpleLabel, NumbersBelowOneShowNothing)
{
    const struct { int n; const char* text; } cases[] =
    {
        {   0, "" },
        {  -3, "" },
        {   1, "1" },
        { 128, "128" },
    };

    // The colour passed in is the background; the text colour stays white, as pixel (1, 1) shows.
    // The default size is 100 × 20.
    SimpleLabel label (13.0f, juce::Colour (0xff202020), juce::Font::plain, juce::Justification::centred);
    EXPECT_EQ (label.getWidth(), 100);
    EXPECT_EQ (label.getHeight(), 20);
    EXPECT_EQ (label.textColour.getARGB(), 0xffffffffu);

    for (const auto& c : cases)
    {
        label.setNumber (c.n);
        EXPECT_EQ (label.text, juce::String (c.text)) << c.n;
    }

    label.setText ("Pads");
    EXPECT_EQ (label.text, "Pads");
    EXPECT_EQ (paintToImage (label).getPixelAt (1, 1).getARGB(), 0xff202020u);
}

//==============================================================================
TEST (StBut, ReleaseRule)
{
    // After a press, a release with x from 0 to 100 and y from 0 to 18 sends, which is one pixel
    // past the 100 × 18 bounds on each side. Anything further out does not.
    const struct { int x, y; bool sends; } cases[] =
    {
        {  50,  9, true },
        {   0,  0, true },
        { 100,  9, true },     // the right edge still counts
        {  50, 18, true },     // and so does the bottom edge
        { 100, 18, true },
        { 101,  9, false },
        {  -1,  9, false },
        {  50, 19, false },
        {  50, -1, false },
    };

    StBut button ("BASS", 7);
    button.setup();
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 100, 18));
    ChangeLog log;
    button.addChangeListener (&log);

    for (const auto& c : cases)
    {
        // Each case presses in the middle first, because a release on its own sends nothing.
        button.mouseDown (mouseAt (button, 50, 9));
        EXPECT_TRUE (button.pressed);
        button.mouseUp (mouseAt (button, c.x, c.y));
        EXPECT_FALSE (button.pressed);
        EXPECT_EQ (log.deliver (button), c.sends ? 1 : 0) << c.x << "," << c.y;
    }

    // A release without a press on the button sends nothing.
    button.mouseUp (mouseAt (button, 50, 9));
    EXPECT_EQ (log.deliver (button), 0);

    button.removeChangeListener (&log);
}

TEST (StBut, HoverAndPressShadeTheFace)
{
    StBut button ("BASS", 7);
    button.setup();

    // mouseEnter sets hover and mouseExit clears it, whatever the position.
    button.mouseEnter (mouseAt (button, 10, 10));
    EXPECT_TRUE (button.hover);
    button.mouseExit (mouseAt (button, 150, 10));
    EXPECT_FALSE (button.hover);

    // A corner pixel away from the caption: each shade darkens the face.
    const auto plain = paintToImage (button).getPixelAt (4, 2);
    button.hover = true;
    const auto hovered = paintToImage (button).getPixelAt (4, 2);
    button.pressed = true;
    const auto pressed = paintToImage (button).getPixelAt (4, 2);

    EXPECT_GT (plain.getBrightness(), hovered.getBrightness());
    EXPECT_GT (hovered.getBrightness(), pressed.getBrightness());
}

TEST (StBut, FaceFillsAnyWidth)
{
    // setup sets 100 × 18, and setSize then overrides the width; the face has to stretch to fill
    // it.
    for (int width : { 60, 100, 150 })
    {
        StBut button ("LEAD", 3);
        button.setup();
        button.setSize (width, 18);

        const auto image = paintToImage (button);

        // Face everywhere, edges included, with dark outer columns.
        for (int x : { 0, 1, width / 2 + 20, width - 2, width - 1 })
            for (int y : { 0, 9, 17 })
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0xff) << "width " << width << " at " << x << "," << y;

        // Both outer columns, checked at mid-height, must be darker than the face away from the
        // caption.
        EXPECT_LT (image.getPixelAt (0, 9).getBrightness(), image.getPixelAt (width / 2 + 20, 3).getBrightness());
        EXPECT_LT (image.getPixelAt (width - 1, 9).getBrightness(), image.getPixelAt (width / 2 + 20, 3).getBrightness());
    }
}
