/*
 * Paints labels, indicators, small dialogs and sliders in several states onto one dark canvas,
 * each group under a grey heading, and writes the result as labels.png through writeGalleryPng.
 * Canvas keeps a single image and a Graphics drawing into it. place paints a component at a canvas
 * position and returns the rectangle it covered, so later checks can sample pixels inside it. A
 * running y moves down the canvas group by group, and each component is built in an inner scope
 * and painted several times as its state changes.
 */
#include "controls/Check_But.h"
#include "controls/LCD_Comp.h"
#include "controls/MsgCont.h"
#include "controls/ProgBar.h"
#include "controls/RateSlider.h"
#include "controls/RenameCnt.h"
#include "controls/SimpleLabel.h"
#include "controls/SkinFonts.h"
#include "controls/StBut.h"
#include "controls/SwitchLED.h"
#include "controls/VekLabel.h"
#include "controls/WinMovCan.h"
#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

// Paints every label, indicator, small dialog and slider in each of its states
// into one picture for a person to look at: build/gallery/labels.png.
namespace
{
    class Canvas
    {
    public:
        // The image starts cleared, then gets a dark fill so any part a component leaves unpainted
        // shows a known colour.
        Canvas() : canvas (juce::Image::ARGB, 1000, 860, true, juce::SoftwareImageType()), g (canvas)
        {
            g.fillAll (juce::Colour (0xff1d1e21));
        }

        // Paints the component at (x, y) of the canvas, children included, and
        // returns where it went.
        juce::Rectangle<int> place (juce::Component& c, int x, int y)
        {
            paintAt (g, c, { x, y });
            // Only the size comes from the component; its own position is replaced by (x, y), so
            // the rectangle is in canvas coordinates.
            return c.getLocalBounds().withPosition (x, y);
        }

        void heading (const juce::String& text, int y)
        {
            g.setColour (juce::Colour (0xff8a8c92));
            g.setFont (arialFont (11.0f));
            // The text is clipped to a 600 by 12 box at x 10, with no ellipsis when it is too
            // long.
            g.drawText (text, 10, y, 600, 12, juce::Justification::left, false);
        }

        juce::Colour at (int x, int y) const { return canvas.getPixelAt (x, y); }

        // Declared before g, so the image is built before the Graphics that draws into it.
        juce::Image canvas;
        juce::Graphics g;
    };

    bool isAmber (juce::Colour c)
    {
        // Red must be above 0xc0, at least 0x21 above green, and blue under 0x80. For example
        // 0xffdca202 passes: red 0xdc is above green 0xa2 plus 0x20 (0xc2), and blue is 0x02.
        return c.getRed() > 0xc0 && c.getRed() > c.getGreen() + 0x20 && c.getBlue() < 0x80;
    }
}

TEST (Gallery, LabelsAndDialogs)
{
    Canvas gallery;
    int y = 8;

    // Labels in their three frame modes, as the top bar uses them.
    gallery.heading ("VekLabel: no frame, background, background and outline", y);
    // A heading is 12 pixels tall; the extra 2 leave a gap before the row.
    y += 14;
    {
        VekLabel plain, status, channel;
        plain.setup ("Plain label", "Arial", 13.0f, juce::Justification::centredLeft);
        plain.setSize (120, 15);
        status.setup ("Mopho Keyboard on-line", "Arial", 13.0f, juce::Justification::centredLeft);
        // Following the heading, frame mode 1 draws the background colour and mode 2 adds the
        // outline as well.
        status.frameMode = 1;
        status.backgroundColour = juce::Colour (0xffdca202);
        status.setSize (300, 15);
        channel.setup ("Chan: 1", "Arial", 12.0f, juce::Justification::centred);
        channel.frameMode = 2;
        channel.backgroundColour = juce::Colour (0xff000000);
        channel.outlineColour = juce::Colour (0xff9f9f9f);
        channel.setSize (62, 15);

        gallery.place (plain, 10, y);
        gallery.place (status, 140, y);
        gallery.place (channel, 450, y);
    }
    y += 26;

    gallery.heading ("SwitchLED: off, on", y);
    y += 14;
    juce::Rectangle<int> ledOff, ledOn;
    {
        SwitchLED led ("Use Loaded Data", 13.0f);
        led.setSize (170, 30);
        // The same LED is painted twice, off and then on. The two rectangles feed the brightness
        // checks at the end.
        ledOff = gallery.place (led, 10, y);
        led.isOn = true;
        ledOn = gallery.place (led, 200, y);
    }
    y += 36;

    gallery.heading ("LCD_Comp: scale 1.0, 1012 / 1191, 0.5", y);
    y += 14;
    juce::Rectangle<int> lcdFull;
    {
        LCD_Comp lcd (nullptr);
        lcd.showProgram (1, 41, 2, "Fat Saw Bass 2", "BASS");
        lcdFull = gallery.place (lcd, 10, y);
        // 1012 / 1191 is about 0.85. lcdFull records only the first tile, painted at scale 1.0.
        lcd.setPositionAndScale (0, 0, 1012.0f / 1191.0f);
        gallery.place (lcd, 210, y);
        lcd.showProgram (2, 127, 0, "A long program name", "ARPEGGIO SEQ");
        lcd.setPositionAndScale (0, 0, 0.5f);
        gallery.place (lcd, 390, y);
    }
    y += 56;

    gallery.heading ("Check_But: unchecked, checked, pressed (caption drawn by the parent)", y);
    y += 14;
    for (int state = 0; state < 3; ++state)
    {
        Check_But box;
        box.setup (state == 0 ? "Unchecked" : state == 1 ? "Checked" : "Pressed", 0, 25, 14.0f);
        // state 0 leaves both flags false, 1 sets only checked, and 2 sets only pressed.
        box.checked = state == 1;
        box.pressed = state == 2;
        const int x = 10 + state * 180;
        gallery.place (box, x, y);

        // setOrigin moves relative to the current origin. Restoring the state at the end of each
        // pass keeps the three offsets from adding up.
        juce::Graphics::ScopedSaveState saved (gallery.g);
        // The offset cancels the box's own position, so the parent-space caption lands beside the
        // box drawn at (x, y).
        gallery.g.setOrigin (x - box.getX(), y - box.getY());
        box.paintCaption (gallery.g);
    }
    y += 26;

    gallery.heading ("SimpleLabel: text, number, number below one", y);
    y += 14;
    {
        SimpleLabel text (14.0f, juce::Colour (0xff2b2d31), juce::Font::bold, juce::Justification::centred);
        text.setText ("PADS");
        gallery.place (text, 10, y);
        SimpleLabel number (14.0f, juce::Colour (0xff2b2d31), juce::Font::plain, juce::Justification::centredRight);
        number.setNumber (42);
        gallery.place (number, 120, y);
        // The same label is reused, so the third tile shows 0 where the second showed 42.
        number.setNumber (0);
        gallery.place (number, 230, y);
    }
    y += 30;

    gallery.heading ("StBut: normal, hover, pressed; widths 60 and 150", y);
    y += 14;
    {
        StBut button ("BASS", 3);
        button.setup();
        gallery.place (button, 10, y);
        button.hover = true;
        gallery.place (button, 120, y);
        button.pressed = true;
        gallery.place (button, 230, y);
        // Both flags are cleared before the width tiles so those show the normal look.
        button.hover = button.pressed = false;
        button.setSize (60, 18);
        gallery.place (button, 340, y);
        button.setSize (150, 18);
        gallery.place (button, 410, y);
    }
    y += 28;

    gallery.heading ("RateSlider: 0, 500, 1000 ms; left arrow held; right arrow held", y);
    y += 14;
    juce::Rectangle<int> sliderZero;
    {
        RateSlider slider;
        sliderZero = gallery.place (slider, 10, y);
        slider.setValueQuietly (500);
        gallery.place (slider, 220, y);
        slider.setValueQuietly (1000);
        gallery.place (slider, 430, y);
        // The two rows with an arrow held sit 24 pixels lower, at value 120.
        slider.setValueQuietly (120);
        slider.leftHeld = true;
        gallery.place (slider, 10, y + 24);
        slider.leftHeld = false;
        slider.rightHeld = true;
        gallery.place (slider, 220, y + 24);
    }
    y += 52;

    gallery.heading ("WinMovCan, RenameCnt", y);
    y += 14;
    {
        WinMovCan tool;
        gallery.place (tool, 10, y);
        RenameCnt rename (0, 0, "Fat Saw Bass 2");
        gallery.place (rename, 50, y);
    }
    y += 52;

    gallery.heading ("ProgBar at 60 of 127, MsgCont", y);
    y += 14;
    juce::Rectangle<int> message;
    {
        ProgBar bar (440, 140);
        bar.setProgress (60, "B:61");
        gallery.place (bar, 10, y);
        MsgCont box ("Bank A received", 520, 160);
        message = gallery.place (box, 460, y);
    }

    // If writing fails the test stops here, so no pixel checks run against an unsaved picture.
    ASSERT_TRUE (writeGalleryPng (gallery.canvas, "labels.png"));

    // A few pixels, not the artwork: the lit LED glows and the dark one not,
    // the display's screen shows, the slider at 0 is covered, the box is black.
    EXPECT_LT (gallery.at (ledOff.getX() + 6, ledOff.getY() + 9).getBrightness(), 0.3f);
    // (6, 9) inside each LED tile is sampled; off must be dark and on bright.
    EXPECT_GT (gallery.at (ledOn.getX() + 6, ledOn.getY() + 9).getBrightness(), 0.8f);
    EXPECT_TRUE (isAmber (gallery.at (lcdFull.getRight() - 10, lcdFull.getBottom() - 8)));
    // At value 0, the point 20 right of the slider's left edge and 2 down must be pure black.
    EXPECT_EQ (gallery.at (sliderZero.getX() + 20, sliderZero.getY() + 2).getARGB(), 0xff000000u);
    // The sample sits 150 left of and 20 below the message box's centre.
    EXPECT_EQ (gallery.at (message.getCentreX() - 150, message.getCentreY() + 20).getARGB(), 0xff000000u);
}
