/*
 * Shows a check box as one of three skin pictures, picked by its pressed and checked flags.
 * mouseDown flips checked and notifies, mouseUp only clears the press look, and the parent draws
 * the caption by calling paintCaption from its own paint.
 */
#include "Check_But.h"

#include "SkinFonts.h"
#include "SkinImages.h"

Check_But::Check_But()
    : checkedImage (getSkinImage ("check_checked.png")),
      uncheckedImage (getSkinImage ("check_unchecked.png")),
      pressedImage (getSkinImage ("check_pressed.png"))
{
    setSize (30, 30);
}

void Check_But::setup (const juce::String& newCaption, int y, int width, float newFontHeight)
{
    caption = newCaption;
    fontHeight = newFontHeight;
    captionColour = juce::Colour (0xffffffff);
    setBounds (20, y, width, 15);
}

void Check_But::paintCaption (juce::Graphics& g)
{
    g.setColour (captionColour);
    g.setFont (arialFont (fontHeight));
    // The parent's Graphics is used here, so the box's own position is added; the text is clipped
    // to 300 x 15.
    g.drawText (caption, getX() + 30, getY(), 300, 15, juce::Justification::centredLeft, true);
}

void Check_But::mouseDown (const juce::MouseEvent&)
{
    // The box toggles on the press, not on the release.
    pressed = true;
    checked = ! checked;
    repaint();
    sendChangeMessage();
}

void Check_But::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void Check_But::paint (juce::Graphics& g)
{
    const auto& box = pressed ? pressedImage : (checked ? checkedImage : uncheckedImage);
    g.drawImage (box, 2, 2, 20, 11, 0, 0, box.getWidth(), box.getHeight());
}
