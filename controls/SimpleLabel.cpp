#include "SimpleLabel.h"

#include "SkinFonts.h"

SimpleLabel::SimpleLabel (float newFontHeight, juce::Colour background, int newFontStyle, int newJustification)
    : backgroundColour (background),
      fontHeight (newFontHeight),
      fontStyle (newFontStyle),
      justification (newJustification)
{
    setSize (100, 20);
}

void SimpleLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void SimpleLabel::setNumber (int n)
{
    text = n < 1 ? juce::String() : juce::String (n);
    repaint();
}

void SimpleLabel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // With empty text no font is set up and only the background shows.
    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (arialFont (fontHeight, fontStyle));
        // Text sits in the top 20 rows whatever the height. The true shortens text too wide for
        // the width with an ellipsis.
        g.drawText (text, 0, 0, getWidth(), 20, juce::Justification (justification), true);
    }
}
