/*
 * Tests VekResor's keyboard images: two instances share the same pixel data, each image has a
 * fixed size and alpha setting, and drawWhiteKey or drawBlackKey fills exactly the scaled key
 * rectangle with the up or down picture. A helper paints one key onto a transparent canvas, and
 * another finds the bounding box of the pixels that were painted.
 */
#include "core/VekResor.h"
#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using ImageMember = juce::Image VekResor::*;

    // Chooses whether paintKey calls drawWhiteKey or drawBlackKey.
    enum class Key { white, black };

    // Paints into a transparent canvas larger than any key at the scales used here,
    // so pixels drawn outside the intended rectangle are visible.
    juce::Image paintKey (const VekResor& skin, Key key, float scale, bool down)
    {
        // At 64×256, the canvas holds the largest key tested, a white key at scale 1.5 (37×228).
        // It starts cleared to transparent, so only painted pixels have nonzero alpha.
        juce::Image canvas (juce::Image::ARGB, 64, 256, true, juce::SoftwareImageType());
        juce::Graphics g (canvas);

        if (key == Key::white)
            skin.drawWhiteKey (g, scale, down);
        else
            skin.drawBlackKey (g, scale, down);

        return canvas;
    }

    // Scans every pixel and grows the box by union with each pixel of nonzero alpha. An image with
    // nothing painted gives an empty rectangle.
    juce::Rectangle<int> paintedBounds (const juce::Image& image)
    {
        juce::Rectangle<int> bounds;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                              : bounds.getUnion ({ x, y, 1, 1 });
        return bounds;
    }
}

TEST (VekResor, InstancesShareTheCachedImages)
{
    const VekResor first, second;

    for (auto member : { &VekResor::keyboardStrip, &VekResor::whiteKey, &VekResor::whiteKeyDown,
                         &VekResor::blackKey, &VekResor::blackKeyDown })
    {
        ASSERT_TRUE ((first.*member).isValid());
        // Equal pixel-data pointers show that both instances hold the same image rather than
        // separate copies.
        EXPECT_EQ ((first.*member).getPixelData(), (second.*member).getPixelData());
    }
}

TEST (VekResor, ImagesHaveTheirSizesAndAlpha)
{
    // alpha false means the white-key images have no alpha channel, while the strip and the black
    // keys have one.
    struct Case { const char* name; ImageMember member; int width, height; bool alpha; };

    const Case cases[] =
    {
        { "keyboardStrip", &VekResor::keyboardStrip, 1440, 78,  true },
        { "whiteKey",      &VekResor::whiteKey,      25,   152, false },
        { "whiteKeyDown",  &VekResor::whiteKeyDown,  25,   152, false },
        { "blackKey",      &VekResor::blackKey,      16,   100, true },
        { "blackKeyDown",  &VekResor::blackKeyDown,  16,   100, true },
    };

    const VekResor skin;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& image = skin.*c.member;
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha);
    }
}

TEST (VekResor, KeysFillTheirScaledRectangleExactly)
{
    struct Case { Key key; float scale; int width, height; };

    // Products are truncated: 25 × 0.5 = 12.5 gives 12, 25 × 1.5 = 37.5 gives 37.
    const Case cases[] =
    {
        { Key::white, 1.0f, 25, 152 },
        { Key::white, 0.5f, 12, 76 },
        { Key::white, 1.5f, 37, 228 },
        { Key::black, 1.0f, 16, 100 },
        { Key::black, 0.5f, 8,  50 },
        { Key::black, 1.5f, 24, 150 },
    };

    const VekResor skin;

    for (const auto& c : cases)
        for (bool down : { false, true })
        {
            SCOPED_TRACE (juce::String (c.key == Key::white ? "white" : "black")
                          + " scale " + juce::String (c.scale) + (down ? " down" : " up"));
            // Both the up and down pictures must fill exactly the rectangle at the origin. For
            // example, a black key at scale 0.5 covers 16 × 0.5 = 8 by 100 × 0.5 = 50.
            EXPECT_EQ (paintedBounds (paintKey (skin, c.key, c.scale, down)),
                       juce::Rectangle<int> (0, 0, c.width, c.height));
        }
}

TEST (VekResor, DrawsThePressedOrReleasedPicture)
{
    struct Case { Key key; bool down; ImageMember shown; ImageMember other; };

    const Case cases[] =
    {
        { Key::white, false, &VekResor::whiteKey,     &VekResor::whiteKeyDown },
        { Key::white, true,  &VekResor::whiteKeyDown, &VekResor::whiteKey },
        { Key::black, false, &VekResor::blackKey,     &VekResor::blackKeyDown },
        { Key::black, true,  &VekResor::blackKeyDown, &VekResor::blackKey },
    };

    const VekResor skin;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key == Key::white ? "white" : "black") + (c.down ? " down" : " up"));
        const auto painted = paintKey (skin, c.key, 1.0f, c.down);
        // The comparison area is the chosen picture's own bounds, starting at the canvas origin.
        const auto area = (skin.*c.shown).getBounds();

        // At scale 1 the picture lands pixel for pixel, so it must be the chosen one.
        EXPECT_TRUE (samePixels (painted, skin.*c.shown, area));
        // The other picture must differ somewhere in the same area, which also proves the up and
        // down images are not identical.
        EXPECT_FALSE (samePixels (painted, skin.*c.other, area));
    }
}

TEST (VekResor, WhiteKeysAreLightAndBlackKeysDark)
{
    const VekResor skin;

    // Middle of the key's top face, below where the panel shadow falls.
    for (auto member : { &VekResor::whiteKey, &VekResor::whiteKeyDown })
        EXPECT_GT ((skin.*member).getPixelAt (12, 120).getBrightness(), 0.75f);

    // Sampled at the centre (8, 50) of the 16×100 black key. Although the image has an alpha
    // channel, this pixel must be fully opaque as well as dark.
    for (auto member : { &VekResor::blackKey, &VekResor::blackKeyDown })
    {
        const auto pixel = (skin.*member).getPixelAt (8, 50);
        EXPECT_EQ (pixel.getAlpha(), 255);
        EXPECT_LT (pixel.getBrightness(), 0.25f);
    }
}
