#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>
#include <vector>

class MidiCntrState;

// One key of the on-screen piano. Its note is index + 12 × keyboardOctave.
// The note goes out at once; the picture follows from a timer (20 ms after a
// note-on, 30 ms after a note-off) and only when it changed, so a fast glide
// does not repaint every key it crosses.
class PianoKey : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::Timer
{
public:
    static constexpr int noteOnPaintDelayMs = 20;
    static constexpr int noteOffPaintDelayMs = 30;

    PianoKey (MidiCntrState* state, int index, bool isBlack);
    ~PianoKey() override;

    // y in the key's own pixels: with keyboardVelocity below 6 the velocity
    // comes from how far down the key was clicked.
    void noteOn (int y);
    void noteOff();

    // The velocity of a click at y key pixels at this key's scale; 0 for a click
    // below the key (no note).
    int velocityFromY (int y) const;

    // The note this key plays now (may be above 127).
    int currentNote() const;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    MidiCntrState* state = nullptr;
    bool drawnDown = false;
    bool down = false;
    float scale = 1.0f;
    int isBlack = 0;
    int index = 0;
    float keyX = 0.0f;
    float keyHeight = 0.0f;
    float hitStart = 0.0f;

private:
    // The note that was sent, so its note-off matches even if the octave changed.
    int soundingNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKey)
};

// The transparent mouse layer over the keys: press, glide and release.
class KeyOverlay : public juce::Component
{
public:
    KeyOverlay();

    // The key under (x, y) in the overlay's pixels, or −1.
    int keyAt (int x, int y) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::vector<PianoKey*> keys;    // the pad's keys, not owned
    int keyCount = 0;               // 65 once laid out
    int currentKey = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyOverlay)
};

// 65 keys, C to E five octaves and a third higher: keys 0..59 are five full
// octaves from C, keys 60..64 are C, C#, D, D#, E. 38 white and 27 black.
class PianoPad : public juce::Component
{
public:
    static constexpr int numKeys = 65;
    static constexpr int numWhiteKeys = 38;
    static constexpr int octaveWidthDesign = 175;     // seven white keys
    static constexpr float baseX = 210.0f, baseY = 20.0f, baseWidth = 950.0f, baseHeight = 151.0f;

    explicit PianoPad (MidiCntrState* state);

    // Releases the keys that are still down.
    ~PianoPad() override;

    void setScale (float s);

    // Note-off on every key that is down.
    void releaseAllKeys();

    void paint (juce::Graphics&) override;

    MidiCntrState* state = nullptr;
    std::vector<std::unique_ptr<PianoKey>> keys;
    float scale = 1.0f;
    std::unique_ptr<KeyOverlay> overlay;
    std::array<int, 144> isBlack {};       // twelve octaves, by position in the octave
    std::array<int, 144> blackOffset {};   // left edge of a black key from its octave's left, design pixels

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoPad)
};
