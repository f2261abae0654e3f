// The program grid of the bank page and the write dialog: the panel behind
// (and, faintly, over) the rows, and the scroll thumb.

#include "SkinArt.h"

#include <cstdlib>

namespace skingen
{
namespace
{
    using namespace palette;

    // The grid draws this panel at a quarter opacity under and over its rows,
    // so it only tints them: a cool blue-grey that darkens downwards.
    void drawGridPanel (Graphics& g, int width, int height)
    {
        g.setGradientFill (ColourGradient::vertical (Colour (0xff3a4654), 0.0f, Colour (0xff161b22), (float) height));
        g.fillRect (0, 0, width, height);

        // A lit top edge and a darker bottom edge, like a recessed window.
        g.setColour (Colour (0xff56667a));
        g.fillRect (0, 0, width, 1);
        g.setColour (Colour (0xff0c0f13));
        g.fillRect (0, height - 1, width, 1);
    }

    // A grey ribbed slider cap with an amber grip line in the middle.
    void drawGridThumb (Graphics& g, int width, int height)
    {
        const auto body = Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
        g.setColour (panelEdge);
        g.fillRoundedRectangle (body, 3.0f);

        const auto face = body.reduced (1.0f);
        g.setGradientFill (ColourGradient::vertical (Colour (0xff8d9198), face.getY(), Colour (0xff4a4d53), face.getBottom()));
        g.fillRoundedRectangle (face, 2.5f);

        // Ribs: a dark groove with a light lip under it, every 4 rows.
        const int ribLeft = 4;
        const int ribWidth = width - 8;
        const int centre = height / 2;

        for (int y = 7; y < height - 7; y += 4)
        {
            if (std::abs (y - centre) < 2)
                continue;

            g.setColour (Colour (0xff2e3034));
            g.fillRect (ribLeft, y, ribWidth, 1);
            g.setColour (Colour (0x66ffffff));
            g.fillRect (ribLeft, y + 1, ribWidth, 1);
        }

        g.setColour (amber);
        g.fillRect (ribLeft, centre - 1, ribWidth, 2);
    }
}

std::vector<SkinImage> bankImages()
{
    return {
        { "bank_grid_panel.png", 246, 360, false, drawGridPanel },
        { "bank_grid_thumb.png", 25,  43,  true,  drawGridThumb },
    };
}
}
