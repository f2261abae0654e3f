#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A check box. It toggles on the press and sends a change message; the owner
// then reads checked. The box paints only its picture; the parent draws the
// caption beside it with paintCaption.
class Check_But : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    // 30 x 30, unchecked.
    Check_But();

    // Bounds (20, y, width, 15), white caption.
    void setup (const juce::String& caption, int y, int width, float fontHeight);

    // Called from the parent's paint: the caption 30 pixels right of the box,
    // in the parent's coordinates.
    void paintCaption (juce::Graphics& parentGraphics);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool checked = false;
    juce::Colour captionColour { 0xff000000 };
    float fontHeight = 14.0f;
    juce::String caption;
    bool pressed = false;
    juce::Image checkedImage;      // 20 x 11 each
    juce::Image uncheckedImage;
    juce::Image pressedImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Check_But)
};
