#include "editor/AboutPanel.h"
#include "editor/MIDI_scan.h"
#include "editor/MainComp.h"
#include "support/GuiTestHelpers.h"
#include "support/HeadlessEditor.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
    bool isDark (juce::Colour c) { return c.getBrightness() < 0.5f; }
}

TEST (AboutPanel, TextsAndImages)
{
    EXPECT_EQ (AboutPanel::versionText(), "Version: 3.0.0 - Dec 18, 2023");
    EXPECT_EQ (AboutPanel::taglineText(), "For Mopho Keyboards");

    AboutPanel panel (0);
    EXPECT_EQ (panel.box, juce::Rectangle<int> (365, 100, 460, 260));
    EXPECT_EQ (panel.boxImage.getBounds(), juce::Rectangle<int> (0, 0, 460, 260));
    EXPECT_EQ (panel.badgeImage.getBounds(), juce::Rectangle<int> (0, 0, 389, 162));
    EXPECT_EQ (panel.logoImage.getBounds(), juce::Rectangle<int> (0, 0, 160, 93));
}

// Dark text is written on the box where the version and the tagline go, at the
// same pixels whatever the editor's size; a narrow editor cuts the box off.
TEST (AboutPanel, DrawsAtFixedPixels)
{
    for (const int width : { 1191, 700 })
    {
        SCOPED_TRACE (width);
        AboutPanel panel (0);
        panel.setSize (width, 595);
        const auto image = paintToImage (panel);

        EXPECT_GT (countPixels (image, { 365 + 36, 100 + 130, 200, 30 }, isDark), 50);   // version
        EXPECT_GT (countPixels (image, { 365 + 36, 100 + 100, 200, 30 }, isDark), 50);   // tagline

        // The area left of the box is only dimmed: the editor shows through.
        EXPECT_EQ (image.getPixelAt (100, 300).getAlpha(), 0x55);
    }
}

// A click anywhere, also outside the box, asks to close; the timer does too
// when it was given a period, and never with period 0.
TEST (AboutPanel, ClosesOnAClickAndOnItsPeriod)
{
    AboutPanel panel (0);
    panel.setSize (1191, 700);
    ChangeLog closeAsked;
    panel.addChangeListener (&closeAsked);
    EXPECT_FALSE (panel.timerRunning);
    EXPECT_FALSE (panel.isTimerRunning());

    for (const auto pos : { juce::Point<int> (5, 5), juce::Point<int> (500, 200), juce::Point<int> (1100, 650) })
    {
        panel.mouseDown (mouseAt (panel, pos.x, pos.y));
        panel.dispatchPendingMessages();
    }
    EXPECT_EQ (closeAsked.count(), 3);
    panel.removeChangeListener (&closeAsked);

    AboutPanel timed (2000);
    ChangeLog expired;
    timed.addChangeListener (&expired);
    EXPECT_TRUE (timed.timerRunning);
    EXPECT_TRUE (timed.isTimerRunning());
    timed.timerCallback();
    timed.dispatchPendingMessages();
    EXPECT_EQ (expired.count(), 1);
    EXPECT_FALSE (timed.timerRunning);
    EXPECT_FALSE (timed.isTimerRunning());
    timed.removeChangeListener (&expired);
}

// Through the editor: the file menu's About opens the panel over the whole
// editor; a click closes it, and with it the help page.
TEST (AboutPanel, ClickClosesItAndTheHelpPage)
{
    TestProcessor tp;
    tp.state().synthFound = false;   // the synth never answered: the help page opens
    MainComp comp (tp.processor.get());
    comp.setSize (1012, 595);
    comp.setVisible (true);
    ASSERT_NE (comp.midiScan, nullptr);

    comp.showAboutPanel (true, 0);
    ASSERT_NE (comp.aboutPanel, nullptr);
    EXPECT_EQ (comp.aboutPanel->getBounds(), comp.getLocalBounds());
    EXPECT_EQ (comp.getComponentAt (20, 20), comp.aboutPanel.get());

    comp.aboutPanel->mouseDown (mouseAt (*comp.aboutPanel, 20, 20));
    dispatchQueuedMessages();

    EXPECT_EQ (comp.aboutPanel, nullptr);
    EXPECT_FALSE (comp.aboutShown);
    EXPECT_EQ (comp.midiScan, nullptr);
    EXPECT_FALSE (tp.state().connectionCheckOpen);
}

TEST (Gallery, AboutPanel)
{
    for (const int width : { 1191, 1012 })
    {
        HeadlessEditor editor;
        auto& comp = editor.open (width);
        comp.showAboutPanel (true, 0);

        EXPECT_TRUE (writeGalleryPng (paintToImage (comp), "about_panel_" + juce::String (width) + ".png"));
        comp.showAboutPanel (false, 0);
    }
}
