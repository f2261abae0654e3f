// The on-screen keyboard: the panel the strip sits on and the four key pictures.
// The keys are laid out edge to edge at their image width, so each white key
// carries its own one-pixel gap on the right; the black keys are drawn over them.

#include "SkinArt.h"

namespace skingen
{
namespace
{
    using namespace palette;

    void fillHorizontal (Graphics& g, Rectangle<float> area, Colour left, Colour right)
    {
        g.setGradientFill (ColourGradient::horizontal (left, area.getX(), right, area.getRight()));
        g.fillRect (area);
    }

    // A key goes back under the panel at its top, so only its front corners are round.
    Path keyOutline (Rectangle<float> area, float corner)
    {
        Path p;
        p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               corner, corner, false, false, true, true);
        return p;
    }

    // Up and down share one drawing: a pressed key sinks, so its front lip shows less
    // and the panel's shadow reaches further down it.
    struct KeyPose
    {
        int lip;         // height of the front face seen below the top face
        int shadow;      // depth of the shadow cast by the panel edge
        bool pressed;
    };

    constexpr KeyPose keyUp   { 8, 5, false };
    constexpr KeyPose keyDown { 4, 10, true };

    constexpr KeyPose blackUp   { 10, 4, false };
    constexpr KeyPose blackDown { 6, 8, true };

    void drawWhite (Graphics& g, int width, int height, KeyPose pose)
    {
        // RGB image: paint every pixel, the gap first.
        g.fillAll (keyGap);

        const auto w = (float) width;
        const auto h = (float) height;
        const auto body = Rectangle<float> (0.0f, 0.0f, w - 1.0f, h);
        const auto lipTop = h - (float) pose.lip;

        g.saveState();
        g.reduceClipRegion (keyOutline (body, 2.5f));

        fillVertical (g, body.withBottom (lipTop), ivoryShade, ivory);
        fillVertical (g, body.withTop (lipTop), ivoryShade, ivoryLip);

        // Rounded top face: light catches the left edge, the right falls away.
        fillHorizontal (g, body.withBottom (lipTop), Colour (0x18ffffff), Colour (0x12000000));
        g.setColour (Colour (0x66ffffff));
        g.fillRect (Rectangle<float> (0.0f, 0.0f, 1.0f, lipTop));

        // Edge between top face and front lip.
        g.setColour (Colour (0x30000000));
        g.fillRect (Rectangle<float> (0.0f, lipTop - 1.0f, w - 1.0f, 1.0f));

        if (pose.pressed)
        {
            g.setColour (Colour (0x10000000));
            g.fillRect (body);

            const auto glowTop = h * 0.45f;
            g.setGradientFill (ColourGradient::vertical (amber.withAlpha (0.0f), glowTop,
                                                         amber.withAlpha (0.22f), lipTop));
            g.fillRect (body.withTop (glowTop).withBottom (lipTop));

            g.setColour (amber.withAlpha (0.55f));
            g.fillRect (Rectangle<float> (0.0f, lipTop - 1.0f, w - 1.0f, 1.0f));
        }

        fillVertical (g, body.withHeight ((float) pose.shadow), Colour (0x80000000), Colour (0x00000000));
        g.restoreState();
    }

    void drawBlack (Graphics& g, int width, int height, KeyPose pose)
    {
        const auto w = (float) width;
        const auto h = (float) height;
        const auto body = Rectangle<float> (0.0f, 0.0f, w, h);
        const auto lipTop = h - (float) pose.lip;
        const auto face = Rectangle<float> (2.0f, 0.0f, w - 4.0f, lipTop);

        g.saveState();
        g.reduceClipRegion (keyOutline (body, 2.0f));
        g.fillAll (ebony);

        // Bevels: the left side catches the light, the right side stays in shadow.
        fillVertical (g, Rectangle<float> (0.0f, 0.0f, 2.0f, lipTop), Colour (0xff1c1c20), Colour (0xff2a2a2f));
        fillVertical (g, Rectangle<float> (w - 2.0f, 0.0f, 2.0f, lipTop), Colour (0xff070708), Colour (0xff111113));

        // Front lip, sloping towards the player.
        fillVertical (g, body.withTop (lipTop), pose.pressed ? Colour (0xff45454c) : ebonyLip, ebony);

        // Top face with a glossy streak down its left half.
        const auto faceTop = pose.pressed ? Colour (0xff34343a) : ebonyFace;
        const auto faceBottom = pose.pressed ? Colour (0xff202024) : Colour (0xff141416);
        fillVertical (g, face, faceTop, faceBottom);
        fillVertical (g, Rectangle<float> (4.0f, 0.0f, 3.0f, lipTop * 0.75f), Colour (0x30ffffff), Colour (0x00ffffff));

        g.setColour (pose.pressed ? amber.withAlpha (0.6f) : Colour (0x40ffffff));
        g.fillRect (Rectangle<float> (2.0f, lipTop - 1.0f, w - 4.0f, 1.0f));

        if (pose.pressed)
            fillVertical (g, face.withTop (lipTop - 26.0f).withBottom (lipTop - 1.0f),
                          amber.withAlpha (0.0f), amber.withAlpha (0.2f));

        fillVertical (g, body.withHeight ((float) pose.shadow), Colour (0x90000000), Colour (0x00000000));

        // Dark outer edge so the key stands off the ivory beside it.
        g.setColour (Colour (0xff050506));
        g.fillRect (Rectangle<float> (0.0f, 0.0f, 1.0f, h));
        g.fillRect (Rectangle<float> (w - 1.0f, 0.0f, 1.0f, h));
        g.restoreState();
    }
}

void drawKeyboardStrip (Graphics& g, int width, int height)
{
    using namespace palette;

    const auto w = (float) width;
    const auto h = (float) height;
    const auto panel = Rectangle<float> (0.0f, 0.0f, w, h);

    Path outline;
    outline.addRoundedRectangle (panel, 5.0f);

    g.saveState();
    g.reduceClipRegion (outline);
    fillVertical (g, panel, panelTop, panelBottom);

    // Bevel of the panel's top edge.
    g.setColour (Colour (0x1cffffff));
    g.fillRect (Rectangle<float> (0.0f, 1.0f, w, 1.0f));

    // Amber rule along the top, with a faint glow either side.
    const auto rule = Rectangle<float> (16.0f, 6.0f, w - 32.0f, 1.0f);
    g.setColour (amber.withAlpha (0.14f));
    g.fillRect (rule.expanded (0.0f, 1.0f));
    g.setColour (amber.withAlpha (0.9f));
    g.fillRect (rule);

    // Recessed bed the keys sit in: dark, shadowed under its top edge, lit along its lower lip.
    const auto bed = Rectangle<float> (10.0f, 14.0f, w - 20.0f, h - 20.0f);
    g.setColour (Colour (0x26ffffff));
    g.fillRoundedRectangle (bed.translated (0.0f, 1.0f), 3.0f);
    g.setColour (slot);
    g.fillRoundedRectangle (bed, 3.0f);
    g.setGradientFill (ColourGradient::vertical (Colour (0xa0000000), bed.getY(), Colour (0x00000000), bed.getY() + 8.0f));
    g.fillRect (bed.withHeight (8.0f).reduced (3.0f, 0.0f));
    g.setColour (amberDeep.withAlpha (0.5f));
    g.fillRect (Rectangle<float> (bed.getX() + 3.0f, bed.getBottom() - 1.0f, bed.getWidth() - 6.0f, 1.0f));
    g.restoreState();

    g.setColour (panelEdge);
    g.drawRoundedRectangle (panel.reduced (0.5f), 5.0f, 1.0f);
}

void drawWhiteKey (Graphics& g, int width, int height)      { drawWhite (g, width, height, keyUp); }
void drawWhiteKeyDown (Graphics& g, int width, int height)  { drawWhite (g, width, height, keyDown); }
void drawBlackKey (Graphics& g, int width, int height)      { drawBlack (g, width, height, blackUp); }
void drawBlackKeyDown (Graphics& g, int width, int height)  { drawBlack (g, width, height, blackDown); }
}

std::vector<skingen::SkinImage> skingen::keyboardImages()
{
    return {
        { "keyboard_strip.png", 1440, 78,  true,  drawKeyboardStrip },
        { "white_key.png",      25,   152, false, drawWhiteKey },
        { "white_key_down.png", 25,   152, false, drawWhiteKeyDown },
        { "black_key.png",      16,   100, true,  drawBlackKey },
        { "black_key_down.png", 16,   100, true,  drawBlackKeyDown },
    };
}
