// The library window's command button: a dark key with an amber rule along its
// foot. The body (200 x 48) is drawn at half size into the button's 100 x 24
// and carries the rounded left end; the edge (10 x 48), drawn over the
// button's last 5 pixels, carries the rounded right end.

#include "SkinArt.h"

namespace skingen
{
namespace
{
    using namespace palette;

    const Colour keyTop    { 0xff3b3d43 };
    const Colour keyBottom { 0xff1c1d21 };
    const Colour keyRim    { 0xff55575e };
    const Colour shine     { 0x30ffffff };

    constexpr float corner = 9.0f;
    constexpr float inset = 2.0f;

    // The whole key, from x `left` to x `right`, in the 48-pixel-high image;
    // parts outside the image are simply clipped away.
    void drawKey (Graphics& g, float left, float right)
    {
        const auto outer = Rectangle<float> (left, inset, right - left, 48.0f - 2.0f * inset);
        const auto face = outer.reduced (2.0f);

        g.setColour (panelEdge);
        g.fillRoundedRectangle (outer, corner + 1.0f);

        g.setGradientFill (ColourGradient::vertical (keyTop, face.getY(), keyBottom, face.getBottom()));
        g.fillRoundedRectangle (face, corner);

        g.setColour (keyRim);
        g.drawRoundedRectangle (face.reduced (0.5f), corner, 1.0f);

        // A soft light along the top and the amber rule along the foot.
        g.setColour (shine);
        g.fillRect (Rectangle<float> (face.getX() + corner, face.getY() + 2.0f, face.getWidth() - 2.0f * corner, 2.0f));

        g.setColour (amberDeep);
        g.fillRect (Rectangle<float> (face.getX() + corner, face.getBottom() - 7.0f, face.getWidth() - 2.0f * corner, 2.0f));
        g.setColour (amber.withAlpha (0.55f));
        g.fillRect (Rectangle<float> (face.getX() + corner, face.getBottom() - 7.0f, face.getWidth() - 2.0f * corner, 1.0f));
    }

    // The body stops where the edge begins on a 100-pixel button (x 95, here
    // 190), so the edge's rounded corners show the page behind them.
    void drawButtonBody (Graphics& g, int width, int height)
    {
        g.reduceClipRegion (0, 0, width - 10, height);
        drawKey (g, 0.0f, (float) width + 40.0f);
    }

    void drawButtonEdge (Graphics& g, int width, int)
    {
        drawKey (g, -40.0f, (float) width);
    }
}
}

std::vector<skingen::SkinImage> skingen::libraryImages()
{
    return {
        { "lib_button_body.png", 200, 48, true, drawButtonBody },
        { "lib_button_edge.png", 10,  48, true, drawButtonEdge },
    };
}
