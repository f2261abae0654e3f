// The sequencer page: the background of one sequencer track.

#include "SkinArt.h"

namespace skingen
{
namespace
{
    using namespace palette;

    const Colour wellTop    { 0xff1e2023 };
    const Colour wellBottom { 0xff131416 };
    const Colour band       { 0xff0e0f10 };

    // 458 x 155, stretched over the whole track in every view (522 x 155 at
    // scale 1, larger in the edit view, a thumbnail of 136 x 60). In design
    // rows: the header boxes sit in rows 0..15, the bars stand on row 150.
    // Only horizontal features, so the stretch never smears a column edge.
    void drawTrack (Graphics& g, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;
        const auto row = h / 155.0f;

        g.setGradientFill (ColourGradient::vertical (wellTop, 0.0f, wellBottom, h));
        g.fillRect (0.0f, 0.0f, w, h);

        // Header strip and the floor the bars stand on.
        g.setColour (band);
        g.fillRect (0.0f, 0.0f, w, 16.0f * row);
        g.fillRect (0.0f, 150.0f * row, w, h - 150.0f * row);

        g.setColour (amber.withAlpha (0.55f));
        g.fillRect (0.0f, 16.0f * row, w, 1.0f);
        g.setColour (amberDeep.withAlpha (0.45f));
        g.fillRect (0.0f, 150.0f * row, w, 1.0f);

        g.setColour (panelEdge);
        g.drawRect (0, 0, width, height, 1);
    }
}

std::vector<SkinImage> sequencerImages()
{
    return {
        { "seq_track.png", 458, 155, false, drawTrack },
    };
}
}
