/*
 * Shows the about overlay. It paints three skin images and two text lines at fixed pixel offsets
 * from box over a translucent black fill. A click anywhere, or the optional one-shot timer, sends
 * a change message.
 */
#include "AboutPanel.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"

AboutPanel::AboutPanel (int autoCloseMs)
    : boxImage (getSkinImage ("about_box.png")),
      badgeImage (getSkinImage ("about_badge.png")),
      logoImage (getSkinImage ("about_logo.png"))
{
    // With zero or a negative period no timer starts, so only a click sends the message.
    if (autoCloseMs > 0)
    {
        timerRunning = true;
        startTimer (autoCloseMs);
    }
}

AboutPanel::~AboutPanel()
{
    boxImage = {};
    badgeImage = {};
    logoImage = {};
    stopTimer();
    removeAllChangeListeners();
}

juce::String AboutPanel::versionText()
{
    return juce::String ("Version: ") + "3.0.0" + " - Dec 18, 2023";
}

juce::String AboutPanel::taglineText()
{
    return "For Mopho Keyboards";
}

void AboutPanel::mouseDown (const juce::MouseEvent&)
{
    // Anywhere, also on the dimmed area outside the box.
    sendChangeMessage();
}

void AboutPanel::timerCallback()
{
    // The timer is stopped here so the period fires only once. Without this it would repeat and
    // send a change message every autoCloseMs.
    timerRunning = false;
    stopTimer();
    sendChangeMessage();
}

void AboutPanel::paint (juce::Graphics& g)
{
    // Black at alpha 0x55 dims the editor beneath while leaving it visible.
    g.fillAll (juce::Colour (0x55000000));

    // Fixed pixels whatever the interface scale: a narrow editor cuts the box off.
    const int x = box.getX();
    const int y = box.getY();

    g.drawImage (boxImage, x, y, box.getWidth(), box.getHeight(), 0, 0, boxImage.getWidth(), boxImage.getHeight());

    g.setColour (juce::Colours::black);
    g.setFont (arialFont (15.0f));
    g.drawText (versionText(), x + 36, y + 130, 200, 30, juce::Justification::centredLeft, true);

    // The badge starts 300 pixels down, below the 260-pixel box image, so it lies on the dimmed
    // area.
    g.drawImage (badgeImage, x + 34, y + 300, 389, 162, 0, 0, 389, 162);
    g.drawImage (logoImage, x + 272, y + 10, 160, 92, 0, 0, 160, 92);

    g.setColour (juce::Colour (0xff222558));
    g.setFont (arialFont (20.5f, juce::Font::bold | juce::Font::italic));
    g.drawText (taglineText(), x + 36, y + 100, 240, 30, juce::Justification::centredLeft, true);
}
