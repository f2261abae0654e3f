/*
 * Decodes the compiled-in PNG skins through one process-wide store keyed by data address, so
 * repeated requests share one decoded image. VekResor fetches its five key images from that store
 * at construction and draws them scaled to the interface.
 */
#include "VekResor.h"

#include <TarsivoResources.h>

juce::Image SkinImageStore::decode (const void* data, int size)
{
    // With no other holder, this pointer makes a fresh store that dies after the call, so the
    // image is decoded for this call alone.
    const juce::SharedResourcePointer<SkinImageStore> store;
    return store->get (data, size);
}

juce::Image SkinImageStore::get (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    const juce::ScopedLock sl (lock);
    // A missing key inserts a null image, which the decode below fills.
    auto& image = images[data];

    // A failed decode leaves the entry null, so the next call tries again.
    if (image.isNull())
        image = juce::ImageFileFormat::loadFrom (data, (size_t) size);

    return image;
}

namespace
{
    // An image that fails to decode comes back invalid and simply draws nothing.
    juce::Image fromCache (const char* data, int size)
    {
        return SkinImageStore::decode (data, size);
    }

    void drawScaled (juce::Graphics& g, const juce::Image& image, int width, int height, float scale)
    {
        // Example: a white key at scale 1.5 covers 37 × 228 pixels (37.5 truncated).
        g.drawImage (image,
                     0, 0, (int) ((float) width * scale), (int) ((float) height * scale),
                     0, 0, image.getWidth(), image.getHeight());
    }
}

// The store member is initialised before these images, so their decodes are kept in the held
// store.
VekResor::VekResor()
    : keyboardStrip (fromCache (TarsivoResources::keyboard_strip_png, TarsivoResources::keyboard_strip_pngSize)),
      whiteKey (fromCache (TarsivoResources::white_key_png, TarsivoResources::white_key_pngSize)),
      whiteKeyDown (fromCache (TarsivoResources::white_key_down_png, TarsivoResources::white_key_down_pngSize)),
      blackKey (fromCache (TarsivoResources::black_key_png, TarsivoResources::black_key_pngSize)),
      blackKeyDown (fromCache (TarsivoResources::black_key_down_png, TarsivoResources::black_key_down_pngSize))
{
}

// The images only drop their references; the store keeps the pixels for the
// other instances, and goes with the last one.
VekResor::~VekResor() = default;

void VekResor::drawBlackKey (juce::Graphics& g, float scale, bool down) const
{
    drawScaled (g, down ? blackKeyDown : blackKey, blackKeyWidth, blackKeyHeight, scale);
}

void VekResor::drawWhiteKey (juce::Graphics& g, float scale, bool down) const
{
    drawScaled (g, down ? whiteKeyDown : whiteKey, whiteKeyWidth, whiteKeyHeight, scale);
}
