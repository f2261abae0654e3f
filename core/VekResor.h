#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

// The decoded skin images (compiled-in PNGs), shared by every plug-in instance
// of the process while one of them holds the store: each picture is decoded
// once, however many instances, editors and controls draw it. JUCE's own
// ImageCache is not used: it runs a timer, which would still be running when
// JUCE's shutdown deletes the cache with the last instance on the host's
// thread, off the message thread (a JUCE assertion, and a timer torn down
// outside its thread). This store has no timer and goes with its last holder.
class SkinImageStore
{
public:
    // The image of that compiled-in data, from the store while one is held,
    // else decoded for this call alone. A null image when it does not decode.
    static juce::Image decode (const void* data, int size);

private:
    juce::Image get (const void* data, int size);

    juce::CriticalSection lock;
    std::map<const void*, juce::Image> images;
};

// The five skin images of the on-screen keyboard. Every key of every plug-in
// instance draws from these; the engine of each instance holds the shared
// skin image store, so 65 keys per editor, and every editor, cost one copy of
// each image.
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

    juce::SharedResourcePointer<SkinImageStore> store;   // first: the images below come from it

    juce::Image keyboardStrip;   // 1440 × 78 with alpha; carried, not drawn by the keyboard
    juce::Image whiteKey;        // 25 × 152, opaque
    juce::Image whiteKeyDown;    // 25 × 152, opaque
    juce::Image blackKey;        // 16 × 100 with alpha
    juce::Image blackKeyDown;    // 16 × 100 with alpha
};
