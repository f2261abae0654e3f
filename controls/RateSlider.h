#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A millisecond slider, 200 x 18: a left arrow zone (x 0..17), a 164-pixel track
// (x 18..181) and a right arrow zone (x 182..199, presses count from x 183).
// Holding an arrow steps the value every 100 ms; dragging on the track sets it.
// Every change (also to the same value) sends a change message; the owner then
// reads value.
class RateSlider : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    static constexpr int trackX = 18;
    static constexpr int trackWidth = 164;
    static constexpr int stepIntervalMs = 100;

    RateSlider();
    ~RateSlider() override;

    // Limits v to 0..maxValue, repaints and sends a change message.
    void setValue (int v);

    // The same without the change message, to show a stored value.
    void setValueQuietly (int v);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void timerCallback() override;

    bool leftHeld = false;
    bool rightHeld = false;
    bool dragging = false;
    int value = 0;              // milliseconds
    int maxValue = 1000;
    int step = 0;               // -1 or +1 while an arrow is held
    juce::Image pressedImage;       // 200 x 18, both arrows pressed
    juce::Image backgroundImage;    // 200 x 18, at rest

private:
    // Integer forms, so that the track's ends map exactly onto 0 and maxValue.
    int valueAt (int x) const;
    int coverStart() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateSlider)
};
