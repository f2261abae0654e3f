/*
 * Draws a skin-image button with a centred caption and reports press, enter and exit to its
 * listeners through the ListenerArray.
 */
#include "librarian/LibBut.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"

LibBut::LibBut (const juce::String& captionToUse, int idToUse, float fontHeightToUse)
    : caption (captionToUse),
      id (idToUse),
      fontHeight (fontHeightToUse),
      bodyImage (getSkinImage ("lib_button_body.png")),
      edgeImage (getSkinImage ("lib_button_edge.png"))
{
    setSize (60, 40);
}

void LibBut::addListener (LibButListener* listener)    { listeners.add (listener); }
void LibBut::removeListener (LibButListener* listener) { listeners.remove (listener); }

bool LibBut::click()
{
    // The id is copied first, so listeners after one that deletes the button still get it without
    // a read through the deleted object.
    const int buttonId = id;
    return listeners.call (this, [this, buttonId] (LibButListener& l) { l.libButClicked (this, buttonId); });
}

void LibBut::mouseEnter (const juce::MouseEvent&)
{
    const int buttonId = id;
    listeners.call (this, [this, buttonId] (LibButListener& l) { l.libButEntered (this, buttonId); });
}

void LibBut::mouseExit (const juce::MouseEvent&)
{
    const int buttonId = id;
    listeners.call (this, [this, buttonId] (LibButListener& l) { l.libButExited (this, buttonId); });
}

void LibBut::mouseDown (const juce::MouseEvent&)
{
    click();
}

void LibBut::paint (juce::Graphics& g)
{
    // Centres a 24-pixel band: a height of 34 gives b = 5.
    const int b = (getHeight() - 24) / 2;

    // The 200 x 48 body is drawn at half size, 100 wide, whatever the button width. The 10 x 48
    // edge is then drawn over the rightmost 5 pixels.
    if (bodyImage.isValid())
        g.drawImage (bodyImage, 0, b, 100, 24, 0, 0, bodyImageWidth, bodyImageHeight);

    if (edgeImage.isValid())
        g.drawImage (edgeImage, getWidth() - 5, b, 5, 24, 0, 0, edgeImageWidth, bodyImageHeight);

    if (caption.isNotEmpty())
    {
        g.setColour (juce::Colour (0xfff7f7f7));
        g.setFont (arialFont (fontHeight));
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
    }
}
