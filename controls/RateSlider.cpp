/*
 * Implements a millisecond slider driven by arrow zones and dragging. mouseDown picks the mode: a
 * held arrow starts a 100 ms timer that steps value by one, and a press on the track lets
 * mouseDrag map x to a value. mouseUp stops both arrows. Every change goes through setValue, whose
 * limit keeps value within 0..maxValue.
 */
#include "RateSlider.h"

#include "SkinFonts.h"
#include "SkinImages.h"

RateSlider::RateSlider()
    : pressedImage (getSkinImage ("rate_slider_pressed.png")),
      backgroundImage (getSkinImage ("rate_slider.png"))
{
    setSize (200, 18);
}

RateSlider::~RateSlider()
{
    // Stopped so no step can fire on a destroyed slider.
    stopTimer();
}

void RateSlider::setValueQuietly (int v)
{
    value = juce::jlimit (0, maxValue, v);
    repaint();
}

void RateSlider::setValue (int v)
{
    setValueQuietly (v);
    sendChangeMessage();
}

int RateSlider::valueAt (int x) const
{
    // Truncates towards zero like the integer part of (x - 18) / (164 / max).
    return (x - trackX) * maxValue / trackWidth;
}

int RateSlider::coverStart() const
{
    // Value 500 gives 82, so the cover starts halfway along the track.
    return value * trackWidth / maxValue;
}

void RateSlider::mouseDown (const juce::MouseEvent& e)
{
    leftHeld = false;
    rightHeld = false;
    dragging = false;

    // x 17 or less is the left arrow and 183 or more the right one; x 182 still drags.
    if (e.x <= trackX - 1)
    {
        leftHeld = true;
        step = -1;
        startTimer (stepIntervalMs);
    }
    else if (e.x >= trackX + trackWidth + 1)
    {
        rightHeld = true;
        step = 1;
        startTimer (stepIntervalMs);
    }
    else
    {
        dragging = true;
    }

    repaint();
}

void RateSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setValue (valueAt (e.x));
}

void RateSlider::mouseUp (const juce::MouseEvent&)
{
    leftHeld = false;
    rightHeld = false;
    stopTimer();
    repaint();
}

void RateSlider::timerCallback()
{
    // At a limit the value stays put, but a change message still goes out on each tick.
    setValue (value + step);
}

void RateSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
    g.drawImageAt (backgroundImage, 0, 0);

    // Only each arrow's 18-pixel square of the pressed picture is copied, so one arrow can show
    // pressed on its own.
    if (leftHeld)
        g.drawImage (pressedImage, 0, 0, 18, 18, 0, 0, 18, 18);

    if (rightHeld)
        g.drawImage (pressedImage, 182, 0, 18, 18, 182, 0, 18, 18);

    // Black hides the track to the right of the value.
    const int a = coverStart();
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (trackX + a, 1, trackWidth - a, 16);

    g.setColour (juce::Colour (0xfffff2ff));
    g.setFont (arialFont (13.0f));
    g.drawText (juce::String (value) + " ms", 28, 0, 140, 18, juce::Justification::centred, true);
}
