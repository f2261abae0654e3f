#pragma once

#include <juce_graphics/juce_graphics.h>

// The five skin images of the on-screen keyboard. Every key of every plug-in
// instance draws from these, and JUCE's image cache hands each instance the same
// decoded pixels, so 65 keys per editor cost one copy of each image.
class VekResor
{
public:
    // Design sizes of the key pictures; at interface scale s a key covers
    // (int) (width × s) by (int) (height × s) pixels.
    static constexpr int whiteKeyWidth = 25;
    static constexpr int whiteKeyHeight = 152;
    static constexpr int blackKeyWidth = 16;
    static constexpr int blackKeyHeight = 100;

    VekResor();
    ~VekResor();

    // Draws the pressed or released key, the whole image scaled into
    // (0, 0, width × scale, height × scale), both truncated to whole pixels.
    void drawBlackKey (juce::Graphics& g, float scale, bool down) const;
    void drawWhiteKey (juce::Graphics& g, float scale, bool down) const;

    juce::Image keyboardStrip;   // 1440 × 78 with alpha; carried, not drawn by the keyboard
    juce::Image whiteKey;        // 25 × 152, opaque
    juce::Image whiteKeyDown;    // 25 × 152, opaque
    juce::Image blackKey;        // 16 × 100 with alpha
    juce::Image blackKeyDown;    // 16 × 100 with alpha
};
