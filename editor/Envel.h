#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// One of the synth's three envelopes (filter, amplifier, envelope 3) drawn as a
// filled outline, with three handles to drag: the attack peak, the decay and
// sustain segment and the release end. The owner writes the stages from the
// parameter values and, on a drag message, hands them on to the four controls.
class Envel : public juce::Component,
              public juce::ChangeBroadcaster
{
public:
    // eventCode of a change message.
    static constexpr int dragEvent = 1;
    static constexpr int rightClickEvent = 100;

    // Handles (grabZone).
    static constexpr int noHandle = -1;
    static constexpr int attackPeak = 0;
    static constexpr int decaySustainSegment = 1;
    static constexpr int releaseEnd = 2;

    static constexpr int baseWidth = 226, baseHeight = 82;

    Envel();
    ~Envel() override;

    // Stage 0 attack, 1 decay, 2 sustain, 3 release.
    void setStage (int stage, int value);
    void setActive (bool on);

    // Forgets the last grab and takes its drag value off the graph: the owner
    // calls it when it loads another program, whose stages the value no
    // longer names.
    void releaseGrab();

    // Corner points and outline from the stage values and the scale.
    void recompute();

    // The handle under a point in component pixels, or noHandle.
    int handleAt (juce::Point<int> position) const noexcept;

    // attack, decay, sustain, release as whole numbers.
    std::array<int, 4> stageValues() const noexcept;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    int eventCode = 0;
    float attack = 30.0f, decay = 30.0f, sustain = 30.0f, release = 30.0f;
    int envelopeIndex = 0;
    float scale = 1.0f;
    bool active = true;
    bool repaintPending = false;
    juce::Image backgroundImage, glassImage;
    juce::Path outline;
    std::array<float, 5> pointX {}, pointY {};
    float startAttack = 0.0f, startDecay = 0.0f, startSustain = 0.0f, startRelease = 0.0f;
    float timeScale = 48.0f / 127.0f;
    float graphHeight = 54.0f;
    float originX = 16.0f, topY = 16.0f;
    juce::String dragText;
    bool attackChanged = false, decayChanged = false, sustainChanged = false, releaseChanged = false;
    bool grabbing = false;
    int grabZone = noHandle;
    int sustainMax = 127;
    int timeMax = 127;
    int downY = 0, downX = 0;
    int lastX = 0, lastY = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Envel)
};
