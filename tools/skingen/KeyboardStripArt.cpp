// The keyboard strip around the keys: its drag handle, the recesses and film
// strip of the two wheels, the velocity number's box and the note-range picture
// of the octave selector.

#include "SkinArt.h"

#include <cmath>

namespace skingen
{
namespace
{
    using namespace palette;

    // Stretched across the whole strip, so everything in it runs horizontally:
    // a dark bar with two grip ridges and an amber rule along its lower edge.
    void drawHandle (Graphics& g, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;

        fillVertical (g, { 0.0f, 0.0f, w, h }, panelTop, panelBottom);

        g.setColour (Colour (0x24ffffff));
        g.fillRect (Rectangle<float> (0.0f, 0.0f, w, 1.0f));

        for (const float y : { 7.0f, 11.0f })
        {
            g.setColour (Colour (0xff0a0a0b));
            g.fillRect (Rectangle<float> (0.0f, y, w, 1.0f));
            g.setColour (Colour (0x1effffff));
            g.fillRect (Rectangle<float> (0.0f, y + 1.0f, w, 1.0f));
        }

        g.setColour (amber.withAlpha (0.18f));
        g.fillRect (Rectangle<float> (0.0f, h - 4.0f, w, 1.0f));
        g.setColour (amberDeep);
        g.fillRect (Rectangle<float> (0.0f, h - 3.0f, w, 1.0f));
        g.setColour (panelEdge);
        g.fillRect (Rectangle<float> (0.0f, h - 2.0f, w, 2.0f));
    }

    // The housing of a wheel. The wheel covers its left three quarters (31 of
    // the 43 design pixels), so that part is a dark slot, shadowed under its
    // top edge; the rest is a narrow rail with a scale of ticks.
    void drawWell (Graphics& g, int width, int height)
    {
        const auto outer = Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
        const float corner = 8.0f;

        g.setColour (panelEdge);
        g.fillRoundedRectangle (outer, corner);

        const auto rim = outer.reduced (2.0f);
        g.setGradientFill (ColourGradient::vertical (Colour (0xff2c2d31), rim.getY(), Colour (0xff141517), rim.getBottom()));
        g.fillRoundedRectangle (rim, corner - 1.0f);

        const auto slotArea = Rectangle<float> (3.0f, 4.0f, 58.0f, (float) height - 8.0f);
        g.setColour (slot);
        g.fillRoundedRectangle (slotArea, 5.0f);
        g.setGradientFill (ColourGradient::vertical (Colour (0xc0000000), slotArea.getY(),
                                                     Colour (0x00000000), slotArea.getY() + 20.0f));
        g.fillRoundedRectangle (slotArea.withHeight (20.0f), 5.0f);
        g.setColour (Colour (0x18ffffff));
        g.fillRect (Rectangle<float> (slotArea.getX() + 4.0f, slotArea.getBottom(), slotArea.getWidth() - 8.0f, 1.0f));

        // The scale: eleven ticks, the middle one longer and amber.
        const float railX = slotArea.getRight() + 4.0f;
        const float railWidth = (float) width - 4.0f - railX;
        const float top = slotArea.getY() + 12.0f;
        const float span = slotArea.getHeight() - 24.0f;

        for (int t = 0; t <= 10; ++t)
        {
            const float y = top + span * (float) t / 10.0f;
            const bool middle = t == 5;
            g.setColour (middle ? amber : Colour (0xff6a6b70));
            const float length = middle ? railWidth : railWidth * 0.6f;
            g.fillRect (Rectangle<float> (railX, y - (middle ? 1.5f : 1.0f), length, middle ? 3.0f : 2.0f));
        }
    }

    // One position of a wheel seen from the front: a rubber cylinder turning
    // about a horizontal axis, its ridges bunching towards the top and bottom
    // where the surface turns away, and an amber marker that rises with the value.
    void drawWheelFrame (Graphics& g, float left, float width, float height, int frame)
    {
        const auto body = Rectangle<float> (left + 3.0f, 2.0f, width - 6.0f, height - 4.0f);
        const float centreY = body.getCentreY();
        const float radius = body.getHeight() * 0.5f;
        const float turn = juce::jmap ((float) frame, 0.0f, 34.0f, -0.9f, 0.9f);

        g.saveState();
        g.reduceClipRegion (body.toNearestInt());

        ColourGradient shade (Colour (0xff050506), 0.0f, body.getY(), Colour (0xff050506), 0.0f, body.getBottom(), false);
        shade.addColour (0.5, Colour (0xff3a3b40));
        shade.addColour (0.3, Colour (0xff1d1e21));
        shade.addColour (0.7, Colour (0xff1d1e21));
        g.setGradientFill (shade);
        g.fillRect (body);

        // Ridges every 12 degrees of the surface; only the front half shows.
        constexpr float ridgeStep = juce::MathConstants<float>::pi / 15.0f;

        for (int k = -20; k <= 20; ++k)
        {
            const float angle = (float) k * ridgeStep - turn;

            if (std::abs (angle) >= juce::MathConstants<float>::halfPi)
                continue;

            const float y = centreY - radius * std::sin (angle);
            const float light = std::cos (angle);
            g.setColour (Colour (0xff000000).withAlpha (0.55f * light + 0.2f));
            g.fillRect (Rectangle<float> (body.getX(), y - 0.5f, body.getWidth(), 1.0f));
            g.setColour (Colour (0xffffffff).withAlpha (0.10f * light));
            g.fillRect (Rectangle<float> (body.getX(), y + 0.5f, body.getWidth(), 1.0f));
        }

        // The marker sits at the front when the wheel is centred.
        const float markerY = centreY - radius * std::sin (turn);
        const float markerH = juce::jmax (2.0f, 7.0f * std::cos (turn));
        g.setColour (amber.withAlpha (0.25f));
        g.fillRect (Rectangle<float> (body.getX(), markerY - markerH * 0.5f - 2.0f, body.getWidth(), markerH + 4.0f));
        g.setColour (amber);
        g.fillRect (Rectangle<float> (body.getX(), markerY - markerH * 0.5f, body.getWidth(), markerH));

        // The cylinder's sides fall away from the light.
        g.setGradientFill (ColourGradient::horizontal (Colour (0x90000000), body.getX(), Colour (0x00000000), body.getX() + 10.0f));
        g.fillRect (body.withWidth (10.0f));
        g.setGradientFill (ColourGradient::horizontal (Colour (0x00000000), body.getRight() - 10.0f, Colour (0x90000000), body.getRight()));
        g.fillRect (body.withLeft (body.getRight() - 10.0f));
        g.restoreState();

        g.setColour (panelEdge);
        g.drawRect (body, 1.0f);
    }

    // 35 frames, 54 pixels apart; each is read 55 wide, so every frame keeps
    // its last column clear.
    void drawWheelFilm (Graphics& g, int, int height)
    {
        for (int frame = 0; frame < 35; ++frame)
            drawWheelFrame (g, (float) (frame * 54), 54.0f, (float) height, frame);
    }

    void drawVelocityBox (Graphics& g, int width, int height)
    {
        const auto box = Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
        g.setColour (panelEdge);
        g.fillRoundedRectangle (box, 2.5f);
        g.setGradientFill (ColourGradient::vertical (Colour (0xff050607), 1.0f, Colour (0xff15191b), box.getBottom() - 1.0f));
        g.fillRoundedRectangle (box.reduced (1.0f), 2.0f);
        g.setColour (Colour (0x30ffffff));
        g.fillRect (Rectangle<float> (2.0f, box.getBottom() - 1.0f, box.getWidth() - 4.0f, 1.0f));
    }

    // The whole MIDI note range as a tiny keyboard, 25 pixels per octave from
    // note 0: seven white keys per octave and the black keys over them.
    void drawNoteRange (Graphics& g, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;
        const float whiteWidth = 25.0f / 7.0f;

        g.fillAll (keyGap);
        fillVertical (g, { 0.0f, 1.0f, w, h - 2.0f }, ivoryShade, ivory);

        for (int k = 1; k * whiteWidth < w; ++k)
        {
            const bool octaveEdge = k % 7 == 0;
            g.setColour (octaveEdge ? amberDeep : Colour (0xff8a8374));
            g.fillRect (Rectangle<float> ((float) k * whiteWidth - 0.5f, 1.0f, octaveEdge ? 1.0f : 0.6f, h - 2.0f));
        }

        // Black keys after white keys 0, 1, 3, 4 and 5 of each octave.
        for (int octave = 0; octave * 25.0f < w; ++octave)
        {
            for (const int after : { 0, 1, 3, 4, 5 })
            {
                const float x = (float) octave * 25.0f + (float) (after + 1) * whiteWidth - 1.1f;
                g.setColour (ebony);
                g.fillRect (Rectangle<float> (x, 1.0f, 2.2f, h * 0.58f));
            }
        }

        g.setColour (Colour (0x50000000));
        g.fillRect (Rectangle<float> (0.0f, 1.0f, w, 2.0f));
        g.setColour (panelEdge);
        g.fillRect (Rectangle<float> (0.0f, 0.0f, w, 1.0f));
        g.fillRect (Rectangle<float> (0.0f, h - 1.0f, w, 1.0f));
    }
}

std::vector<SkinImage> keyboardStripImages()
{
    return {
        { "strip_handle.png",  100,  20,  false, drawHandle },
        { "wheel_well.png",    81,   206, true,  drawWell },
        { "wheel_film.png",    1888, 200, true,  drawWheelFilm },
        { "velocity_box.png",  27,   13,  true,  drawVelocityBox },
        { "octave_range.png",  269,  18,  false, drawNoteRange },
    };
}
}
