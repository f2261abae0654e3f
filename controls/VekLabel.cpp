#include "VekLabel.h"

#include "SkinFonts.h"

VekLabel::VekLabel() = default;

void VekLabel::setup (const juce::String& newText, const juce::String& newFontName, float newFontHeight, int newJustification)
{
    text = newText;
    fontName = newFontName;
    fontHeight = newFontHeight;
    justification = newJustification;
    textColour = juce::Colour (0xffffffff);
    // Style and text colour are reset here, so values set before setup are overwritten.
    fontStyle = juce::Font::plain;
}

void VekLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void VekLabel::mouseDown (const juce::MouseEvent& e)
{
    // The outermost row and column belong to the frame, not to the label.
    if (e.x > 0 && e.x < getWidth() && e.y > 0 && e.y < getHeight())
        sendChangeMessage();
}

void VekLabel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (frameMode > 0)
    {
        g.setColour (backgroundColour);
        g.fillRect (0, 0, w, h);
    }

    if (frameMode > 1)
    {
        g.setColour (outlineColour);
        // Drawn after the fill so the outline lies on top of it, inside the bounds.
        g.drawRect (0, 0, w, h, 1);
    }

    g.setFont (juce::Font (skinTypefaceName (fontName), fontHeight, fontStyle));
    g.setColour (textColour);
    // False: text too wide is clipped, not shortened with an ellipsis.
    g.drawText (text, 0, 0, w, h, juce::Justification (justification), false);
}
