#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// A pitch or modulation wheel, 0..127. Dragging up raises it one step per
// pixel; the mouse wheel steps it by one. The pitch wheel springs back to 64
// on release. A sent move goes to the synthesizer (pitch bend v × 128 or
// controller 1) and to the host: a host parameter change (PITCHBEND 441,
// MOD WHEEL 186) queued first, or in the VST2 library the same MIDI message
// handed to the host through the plug-in's MIDI output.
class WheelCnt : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int numFrames = 35;
    static constexpr int frameStep = 54;
    static constexpr int frameWidth = 55;
    static constexpr int frameHeight = 200;
    static constexpr int centre = 64;

    WheelCnt (MidiCntrState* state, int initialValue, bool isPitchWheel);

    // v is limited to 0..127; nothing happens when it is the current value.
    // send false only moves the picture (the synth's own wheel moved).
    void setValue (int v, bool send);

    // Bounds (base × s), truncated.
    void setScale (float s);

    // The picture frame of a value: 0 → 0, 64 → 17, 127 → 34.
    static int frameFor (int v) noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    MidiCntrState* state = nullptr;
    float scale = 1.0f;
    int value = 0;
    int frame = 0;
    int minValue = 0;
    int maxValue = 127;
    bool isPitchWheel = false;
    float baseX = 0.0f, baseY = 0.0f, baseWidth = 31.0f, baseHeight = 112.0f;
    juce::Image filmStrip;      // 1888 x 200: 35 frames, 54 apart, 55 wide
    int dragStartY = 0;
    int dragStartValue = 0;

private:
    void send (int v);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelCnt)
};
