#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The on-screen keyboard's velocity: a bar and a number. Dragging on the bar
// sets it (127 at the top). Velocities below 6 mean "by the height of the click".
class VelIndClass : public juce::Component
{
public:
    explicit VelIndClass (MidiCntrState* state);

    // v is limited to 0..127; a new value goes to state->keyboardVelocity and repaints.
    void setVelocity (int v);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    MidiCntrState* state = nullptr;
    int baseX = 20, baseY = 38, baseHeight = 120, baseWidth = 70;
    bool dragging = false;
    float scale = 1.0f;
    int velocity = -1;
    juce::Image boxImage;   // 27 x 13, behind the number

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelIndClass)
};

// A picture of the whole MIDI note range with the 65-note window of the keys
// left unshaded. Clicking or dragging moves the window by octaves and sets
// state->keyboardOctave.
class OctaveKeyClass : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    static constexpr int imageWidth = 269;
    static constexpr int imageHeight = 18;

    explicit OctaveKeyClass (MidiCntrState* state);

    // 0 below note 12, otherwise note rounded down to an octave, at most 72.
    void setRangeStart (int note);

    // Picture pixel of a note (25 per octave), and the note at a picture pixel.
    static int noteToX (int note);
    static int xToNote (float p);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    MidiCntrState* state = nullptr;
    float scale = 0.7f;
    int rangeStart = 0;
    int windowSize = 65;
    juce::Image rangeImage;     // 269 x 18

private:
    void selectAt (int x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveKeyClass)
};
