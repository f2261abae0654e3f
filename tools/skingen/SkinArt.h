#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// The skin generator's table and the shared look of every image it draws.
namespace skingen
{
    using juce::Colour;
    using juce::ColourGradient;
    using juce::Graphics;
    using juce::Path;
    using juce::PathStrokeType;
    using juce::Rectangle;

    constexpr float pi = juce::MathConstants<float>::pi;

    // Draws one image; the Graphics covers exactly (0, 0, width, height) of a cleared image.
    using DrawFunction = void (*) (Graphics&, int width, int height);

    struct SkinImage
    {
        const char* fileName;
        int width;
        int height;
        bool hasAlpha;     // false: written as an RGB PNG, so every pixel must be painted
        DrawFunction draw;
    };

    // A dark hardware panel with amber accents. The key gap matches the fill of the
    // pad the keys sit on, so the corners of the opaque white keys blend into it.
    namespace palette
    {
        const juce::Colour panelTop    { 0xff27282b };
        const juce::Colour panelBottom { 0xff151618 };
        const juce::Colour panelEdge   { 0xff08080a };
        const juce::Colour slot        { 0xff0b0b0c };
        const juce::Colour keyGap      { 0xff111111 };
        const juce::Colour amber       { 0xffffa31a };
        const juce::Colour amberDeep   { 0xffc46f00 };
        const juce::Colour ivory       { 0xfff4efe3 };
        const juce::Colour ivoryShade  { 0xffdcd4c2 };
        const juce::Colour ivoryLip    { 0xffc9c0ab };
        const juce::Colour ebony       { 0xff0d0d0f };
        const juce::Colour ebonyFace   { 0xff26262b };
        const juce::Colour ebonyLip    { 0xff36363c };

        // Lamps, knobs, fields and boxes are framed in the panel edge's
        // near-black, sit in wells as dark as the key slot and are outlined in
        // a mid grey; an unlit lamp is a dull brown-amber.
        const juce::Colour bezel       { panelEdge };
        const juce::Colour recess      { slot };
        const juce::Colour rim         { 0xff4a4b50 };
        const juce::Colour lampOff     { 0xff3b2306 };
    }

    // Gradients from top to bottom of the area they fill, as every bevel and
    // lens of the skin is lit from above.
    inline void fillVertical (Graphics& g, Rectangle<float> area, Colour top, Colour bottom)
    {
        g.setGradientFill (ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
        g.fillRect (area);
    }

    inline void fillRoundedVertical (Graphics& g, Rectangle<float> area, float corner, Colour top, Colour bottom)
    {
        g.setGradientFill (ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
        g.fillRoundedRectangle (area, corner);
    }

    // The images of each art file (file name, size, alpha, drawing).
    std::vector<SkinImage> keyboardImages();
    std::vector<SkinImage> buttonImages();
    std::vector<SkinImage> labelImages();
    std::vector<SkinImage> panelImages();
    std::vector<SkinImage> keyboardStripImages();
    std::vector<SkinImage> sequencerImages();
    std::vector<SkinImage> settingsImages();
    std::vector<SkinImage> bankImages();
    std::vector<SkinImage> libraryImages();

    // Keyboard strip and the four key images.
    void drawKeyboardStrip (Graphics&, int width, int height);
    void drawWhiteKey (Graphics&, int width, int height);
    void drawWhiteKeyDown (Graphics&, int width, int height);
    void drawBlackKey (Graphics&, int width, int height);
    void drawBlackKeyDown (Graphics&, int width, int height);
}
