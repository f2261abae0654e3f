#include "StBut.h"

#include "SkinFonts.h"
#include "SkinImages.h"

StBut::StBut (const juce::String& newCaption, int newId)
    : caption (newCaption),
      id (newId)
{
}

void StBut::setup()
{
    imageHeight = 18;
    faceImage = getSkinImage ("stbut_face.png");
    captionColour = juce::Colour (0xff000000);
    pressedCaptionColour = juce::Colour (0xffffffff);
    fontHeight = 12.0f;
    setBounds (0, 0, 100, 18);
}

void StBut::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void StBut::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void StBut::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void StBut::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;

    pressed = false;
    repaint();

    // The right and bottom edges still count as over the button.
    if (e.x >= 0 && e.x <= getWidth() && e.y >= 0 && e.y <= getHeight())
        sendChangeMessage();
}

void StBut::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int f = (h - imageHeight) / 2;

    // The face is the upper half of the image: two edge columns each side and a
    // plain middle that stretches to any width.
    const int faceHeight = 9;

    if (w < 100)
    {
        g.drawImage (faceImage, 0, f, w, h, 0, 0, w, faceHeight);
    }
    else
    {
        g.drawImage (faceImage, 0, f, w, h, 2, 0, 10, faceHeight);
        g.drawImage (faceImage, 0, f, 2, h, 0, 0, 2, faceHeight);
    }

    g.drawImage (faceImage, w - 2, f, 2, h, 98, 0, 2, faceHeight);

    if (hover)
        g.fillAll (juce::Colour (0x11000000));

    if (pressed)
        g.fillAll (juce::Colour (0x22000000));

    g.setFont (arialFont (fontHeight));
    g.setColour (pressed ? pressedCaptionColour : captionColour);
    g.drawText (caption, 0, 0, w, h, juce::Justification::centred, false);
}
