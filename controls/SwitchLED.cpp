/*
 * Toggles on every mouse press, telling change listeners before repainting. It paints the LED
 * frame for the current state beside the caption.
 */
#include "SwitchLED.h"

#include "SkinFonts.h"
#include "SkinImages.h"

SwitchLED::SwitchLED (const juce::String& newCaption, float newFontHeight)
    : caption (newCaption),
      fontHeight (newFontHeight),
      ledImage (getSkinImage ("switch_led.png"))
{
    setBounds (10, 10, 100, 30);
}

void SwitchLED::mouseDown (const juce::MouseEvent&)
{
    isOn = ! isOn;
    sendChangeMessage();
    repaint();
}

void SwitchLED::paint (juce::Graphics& g)
{
    // The on frame starts one column after the off frame ends.
    const int frameX = isOn ? 15 : 0;
    // Source and destination are both 14 x 9, so the frame is drawn unscaled, 5 rows from the top.
    g.drawImage (ledImage, 0, 5, 14, 9, frameX, 0, 14, 9);

    g.setColour (captionColour);
    g.setFont (arialFont (fontHeight));
    // The caption starts 6 pixels past the LED. Text wider than 140 pixels is shortened with an
    // ellipsis.
    g.drawText (caption, 20, 0, 140, 18, juce::Justification::centredLeft, true);
}
