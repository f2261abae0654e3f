#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn as an LED with a caption. Every press toggles it and
// sends a change message; the owner then reads isOn.
class SwitchLED : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    SwitchLED (const juce::String& caption, float fontHeight);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String caption;
    bool isOn = false;
    juce::Colour captionColour { 0xfffefefe };
    float fontHeight;
    juce::Image ledImage;      // 28 x 9: off frame at x 0, on frame at x 15

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchLED)
};
