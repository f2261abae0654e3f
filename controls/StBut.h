#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A picture button with hover and press shading. A press released over the
// button sends a change message; the owner then reads id.
class StBut : public juce::Component,
              public juce::ChangeBroadcaster
{
public:
    StBut (const juce::String& caption, int id);

    // Loads the face, font height 12, bounds (0, 0, 100, 18); the owner then moves it.
    void setup();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::String caption;
    int id;
    juce::Colour captionColour { 0xff000000 };
    juce::Colour pressedCaptionColour { 0xffffffff };
    int imageHeight = 18;
    float fontHeight = 12.0f;
    bool pressed = false;
    bool hover = false;
    juce::Image faceImage;      // 100 x 18; the upper 9 rows are the face

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StBut)
};
