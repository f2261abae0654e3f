#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A filled rectangle with one line of text.
class SimpleLabel : public juce::Component
{
public:
    // Empty text, white text colour, 100 x 20.
    SimpleLabel (float fontHeight, juce::Colour background, int fontStyle, int justification);

    void setText (const juce::String& newText);

    // An empty text for n < 1, else n in decimal.
    void setNumber (int n);

    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::Colour backgroundColour;
    juce::Colour textColour { 0xffffffff };
    float fontHeight;
    int fontStyle;
    int justification;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleLabel)
};
