#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// The skin generator's table and the shared look of every image it draws.
namespace skingen
{
    // Draws one image; the Graphics covers exactly (0, 0, width, height) of a cleared image.
    using DrawFunction = void (*) (juce::Graphics&, int width, int height);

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
    void drawKeyboardStrip (juce::Graphics&, int width, int height);
    void drawWhiteKey (juce::Graphics&, int width, int height);
    void drawWhiteKeyDown (juce::Graphics&, int width, int height);
    void drawBlackKey (juce::Graphics&, int width, int height);
    void drawBlackKeyDown (juce::Graphics&, int width, int height);
}
