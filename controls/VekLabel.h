#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text label with an optional background and outline. A click inside it sends
// a change message; the owner compares the source with its labels.
class VekLabel : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    VekLabel();

    // Stores the four values, white text, plain style. No repaint.
    void setup (const juce::String& text, const juce::String& fontName, float fontHeight, int justification);

    void setText (const juce::String& newText);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Owners write frameMode and the two frame colours directly, and make the
    // label opaque themselves when it has a background.
    int frameMode = 0;                       // 0 none, 1 background, 2 background and outline
    float fontHeight = 12.0f;
    juce::Colour textColour { 0xffffffff };
    juce::String fontName;
    juce::String text;
    int justification = juce::Justification::centredLeft;
    int fontStyle = juce::Font::plain;
    juce::Colour backgroundColour { 0xff000000 };
    juce::Colour outlineColour { 0xff000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekLabel)
};
