// The settings pages: the global-parameters page's knob, switch, menu field
// and close box, and the about panel's box, logo and keyboard picture.

#include "SkinArt.h"

#include <cmath>

namespace skingen
{
namespace
{
    using namespace palette;

    const Colour knobTop    { 0xff3a3c42 };
    const Colour knobBottom { 0xff1b1c1f };
    const Colour arcTrack   { 0xff2a2b30 };
    const Colour navy       { 0xff222558 };

    // A knob's body: a bezel ring of the given width, the cap lit from above
    // and a grey rim.
    void drawKnobBody (Graphics& g, Rectangle<float> body, float bezelWidth)
    {
        g.setColour (bezel);
        g.fillEllipse (body.expanded (bezelWidth));
        g.setGradientFill (ColourGradient::vertical (knobTop, body.getY(), knobBottom, body.getBottom()));
        g.fillEllipse (body);
        g.setColour (rim);
        g.drawEllipse (body.reduced (0.5f), 1.0f);
    }

    //==============================================================================
    // Knob of the globals page. Its text is drawn centred on the 64-pixel row
    // while the 47-pixel frame starts 16 pixels in, so the knob sits at x 16 of
    // the frame; the value text goes under it (rows 36..47).
    constexpr float knobCentreX = 16.0f;
    constexpr float knobCentreY = 17.0f;
    constexpr float knobRadius = 10.5f;
    constexpr float arcRadius = 14.0f;
    constexpr float sweepStart = -0.75f * pi;   // radians from straight up, clockwise
    constexpr float sweepEnd = 0.75f * pi;

    // The frames 0..56 cover the sweep (the page's highest frame is 56); the
    // few after it repeat the full position.
    constexpr int knobFrames = 60;
    constexpr int fullFrame = 56;

    juce::Point<float> onCircle (float radius, float angle)
    {
        return { knobCentreX + radius * std::sin (angle), knobCentreY - radius * std::cos (angle) };
    }

    void drawKnobFace (Graphics& g, int, int)
    {
        // The arc's track, then the knob body with a rim and a soft top light.
        Path track;
        track.addCentredArc (knobCentreX, knobCentreY, arcRadius, arcRadius, 0.0f, sweepStart, sweepEnd, true);
        g.setColour (arcTrack);
        g.strokePath (track, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));

        const auto body = Rectangle<float> (knobCentreX - knobRadius, knobCentreY - knobRadius, 2 * knobRadius, 2 * knobRadius);
        drawKnobBody (g, body, 1.0f);
        g.setColour (Colour (0x22ffffff));
        g.fillEllipse (body.reduced (4.0f).translated (0.0f, -2.0f));
    }

    // One frame: the lit arc from the start to the value and the pointer.
    void drawKnobFrame (Graphics& g, float x, int frame)
    {
        const float t = (float) juce::jmin (frame, fullFrame) / (float) fullFrame;
        const float angle = sweepStart + t * (sweepEnd - sweepStart);

        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (Rectangle<int> ((int) x, 0, 47, 47));
        g.setOrigin ((int) x, 0);

        if (t > 0.0f)
        {
            Path lit;
            lit.addCentredArc (knobCentreX, knobCentreY, arcRadius, arcRadius, 0.0f, sweepStart, angle, true);
            g.setColour (amber);
            g.strokePath (lit, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));
        }

        Path pointer;
        const auto inner = onCircle (3.0f, angle);
        const auto outer = onCircle (knobRadius - 1.5f, angle);
        pointer.startNewSubPath (inner);
        pointer.lineTo (outer);
        g.setColour (amber);
        g.strokePath (pointer, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    void drawKnobStrip (Graphics& g, int, int)
    {
        for (int i = 0; i < knobFrames; ++i)
            drawKnobFrame (g, (float) (i * 49), i);
    }

    //==============================================================================
    // Menu field, 200 x 18: a recessed window; its last 4 columns are the right
    // end, which the page draws at the end of a field of any width.
    void drawField (Graphics& g, int width, int height)
    {
        const auto all = Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);

        g.setColour (bezel);
        g.fillRoundedRectangle (all, 3.0f);
        fillRoundedVertical (g, all.reduced (1.0f), 2.5f, Colour (0xff141416), Colour (0xff1f2023));

        // Shadow under the top edge, amber hairline along the bottom.
        g.setColour (Colour (0x60000000));
        g.fillRect (Rectangle<float> (2.0f, 1.0f, (float) width - 4.0f, 2.0f));
        g.setColour (palette::amberDeep.withAlpha (0.8f));
        g.fillRect (Rectangle<float> (3.0f, (float) height - 2.0f, (float) width - 6.0f, 1.0f));
    }

    //==============================================================================
    // Switch, 105 x 22: off at x 0, on at x 36 (35 x 22 each).
    void drawToggle (Graphics& g, float x, bool on)
    {
        const auto slotArea = Rectangle<float> (x + 1.0f, 4.0f, 33.0f, 14.0f);
        g.setColour (bezel);
        g.fillRoundedRectangle (slotArea.expanded (1.0f), 8.0f);

        if (on)
            fillRoundedVertical (g, slotArea, 7.0f, amber, amberDeep);
        else
            fillRoundedVertical (g, slotArea, 7.0f, recess, Colour (0xff202124));

        const auto thumb = Rectangle<float> (on ? x + 17.0f : x + 1.0f, 2.0f, 17.0f, 18.0f);
        g.setColour (bezel);
        g.fillEllipse (thumb.expanded (0.5f));
        g.setGradientFill (ColourGradient::vertical (Colour (0xff5a5c63), thumb.getY(), Colour (0xff2a2b30), thumb.getBottom()));
        g.fillEllipse (thumb.reduced (0.5f));
        g.setColour (Colour (0x40ffffff));
        g.fillEllipse (thumb.reduced (5.0f).translated (0.0f, -2.5f));
    }

    void drawSwitch (Graphics& g, int, int)
    {
        drawToggle (g, 0.0f, false);
        drawToggle (g, 36.0f, true);
    }

    //==============================================================================
    // Close box, 30 x 30, shown at half size.
    void drawClose (Graphics& g, int width, int height)
    {
        const auto all = Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (1.0f);
        fillRoundedVertical (g, all, 6.0f, Colour (0xff2b2c31), Colour (0xff17181b));
        g.setColour (Colour (0xff457089));
        g.drawRoundedRectangle (all, 6.0f, 2.0f);

        Path cross;
        cross.startNewSubPath (9.0f, 9.0f);
        cross.lineTo (21.0f, 21.0f);
        cross.startNewSubPath (21.0f, 9.0f);
        cross.lineTo (9.0f, 21.0f);
        g.setColour (palette::amber);
        g.strokePath (cross, PathStrokeType (3.5f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    //==============================================================================
    // About box, 460 x 260: a light card (the panel writes dark text on it at
    // rows 100..160, left part) over a strip of hardware panel.
    void drawAboutBox (Graphics& g, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;
        const auto card = Rectangle<float> (0.0f, 0.0f, w, h);

        g.setColour (bezel);
        g.fillRoundedRectangle (card, 12.0f);
        fillRoundedVertical (g, card.reduced (2.0f), 10.0f, ivory, ivoryShade);

        // An envelope curve over the text, as on the synth's panel graphics.
        Path envelope;
        envelope.startNewSubPath (36.0f, 88.0f);
        envelope.lineTo (60.0f, 30.0f);
        envelope.quadraticTo (72.0f, 56.0f, 104.0f, 58.0f);
        envelope.lineTo (170.0f, 58.0f);
        envelope.quadraticTo (196.0f, 62.0f, 232.0f, 88.0f);
        g.setColour (navy.withAlpha (0.85f));
        g.strokePath (envelope, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));
        g.setColour (amberDeep);
        g.fillRect (Rectangle<float> (36.0f, 93.0f, 196.0f, 2.0f));

        // Hardware strip along the bottom: panel, amber rule and a row of knobs.
        const auto strip = Rectangle<float> (2.0f, 178.0f, w - 4.0f, h - 180.0f);
        {
            Graphics::ScopedSaveState save (g);
            Path clip;
            clip.addRoundedRectangle (strip.getX(), strip.getY(), strip.getWidth(), strip.getHeight(),
                                      10.0f, 10.0f, false, false, true, true);
            g.reduceClipRegion (clip);
            g.setGradientFill (ColourGradient::vertical (panelTop, strip.getY(), panelBottom, strip.getBottom()));
            g.fillRect (strip);
        }

        g.setColour (amber);
        g.fillRect (Rectangle<float> (2.0f, 178.0f, w - 4.0f, 3.0f));

        for (int i = 0; i < 9; ++i)
        {
            const float cx = 46.0f + (float) i * 46.0f;
            const float cy = 222.0f;
            const auto body = Rectangle<float> (cx - 12.0f, cy - 12.0f, 24.0f, 24.0f);

            drawKnobBody (g, body, 1.5f);

            const float angle = -0.75f * pi + (float) ((i * 5) % 9) * (1.5f * pi / 8.0f);
            Path pointer;
            pointer.startNewSubPath (cx + 3.0f * std::sin (angle), cy - 3.0f * std::cos (angle));
            pointer.lineTo (cx + 10.0f * std::sin (angle), cy - 10.0f * std::cos (angle));
            g.setColour (amber);
            g.strokePath (pointer, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));
        }

        g.setColour (bezel);
        g.drawRoundedRectangle (card.reduced (1.0f), 11.0f, 2.0f);
    }

    //==============================================================================
    // About logo, 160 x 93 (the panel shows its top 92 rows): a dark badge with
    // a saw and a square wave.
    void drawAboutLogo (Graphics& g, int width, int)
    {
        const auto badge = Rectangle<float> (1.0f, 1.0f, (float) width - 2.0f, 90.0f);
        g.setColour (bezel);
        g.fillRoundedRectangle (badge, 10.0f);
        fillRoundedVertical (g, badge.reduced (2.0f), 8.0f, panelTop, panelBottom);

        Path saw;
        saw.startNewSubPath (18.0f, 44.0f);
        for (int i = 0; i < 3; ++i)
        {
            const float x0 = 18.0f + (float) i * 42.0f;
            saw.lineTo (x0 + 40.0f, 16.0f);
            saw.lineTo (x0 + 42.0f, 44.0f);
        }
        g.setColour (amber);
        g.strokePath (saw, PathStrokeType (3.0f, PathStrokeType::mitered, PathStrokeType::square));

        Path square;
        square.startNewSubPath (18.0f, 76.0f);
        for (int i = 0; i < 3; ++i)
        {
            const float x0 = 18.0f + (float) i * 42.0f;
            square.lineTo (x0, 56.0f);
            square.lineTo (x0 + 21.0f, 56.0f);
            square.lineTo (x0 + 21.0f, 76.0f);
            square.lineTo (x0 + 42.0f, 76.0f);
        }
        g.setColour (ivory.withAlpha (0.85f));
        g.strokePath (square, PathStrokeType (2.0f, PathStrokeType::mitered, PathStrokeType::square));

        g.setColour (amberDeep);
        g.drawRoundedRectangle (badge.reduced (0.5f), 10.0f, 1.5f);
    }

    //==============================================================================
    // About picture, 389 x 162: a 32-key keyboard synth seen from the front.
    void drawAboutKeyboard (Graphics& g, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;

        // Body with wooden-dark cheeks.
        const auto body = Rectangle<float> (2.0f, 8.0f, w - 4.0f, h - 12.0f);
        g.setColour (bezel);
        g.fillRoundedRectangle (body.expanded (1.0f), 8.0f);
        fillRoundedVertical (g, body, 7.0f, panelTop, panelBottom);

        g.setColour (Colour (0xff1d1510));
        g.fillRoundedRectangle (Rectangle<float> (2.0f, 8.0f, 12.0f, h - 12.0f), 6.0f);
        g.fillRoundedRectangle (Rectangle<float> (w - 14.0f, 8.0f, 12.0f, h - 12.0f), 6.0f);

        // Control panel: an amber display and two rows of small knobs.
        const auto display = Rectangle<float> (30.0f, 20.0f, 60.0f, 18.0f);
        g.setColour (bezel);
        g.fillRect (display.expanded (1.5f));
        g.setGradientFill (ColourGradient::vertical (Colour (0xffffbe48), display.getY(), Colour (0xfff29a1c), display.getBottom()));
        g.fillRect (display);

        for (int row = 0; row < 2; ++row)
        {
            for (int i = 0; i < 11; ++i)
            {
                const float cx = 112.0f + (float) i * 24.0f;
                const float cy = 22.0f + (float) row * 22.0f;
                const auto knob = Rectangle<float> (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f);

                g.setColour (bezel);
                g.fillEllipse (knob.expanded (1.0f));
                g.setGradientFill (ColourGradient::vertical (knobTop, knob.getY(), knobBottom, knob.getBottom()));
                g.fillEllipse (knob);

                const float angle = -0.75f * pi + (float) ((i * 3 + row * 5) % 7) * (1.5f * pi / 6.0f);
                g.setColour (amber);
                g.drawLine (cx + 2.0f * std::sin (angle), cy - 2.0f * std::cos (angle),
                            cx + 6.0f * std::sin (angle), cy - 6.0f * std::cos (angle), 1.5f);
            }
        }

        g.setColour (amber);
        g.fillRect (Rectangle<float> (20.0f, 62.0f, w - 40.0f, 2.0f));

        // Keys: 19 white keys (32 keys from F), black keys over them.
        const auto keyBed = Rectangle<float> (20.0f, 70.0f, w - 40.0f, h - 80.0f);
        g.setColour (keyGap);
        g.fillRect (keyBed);

        constexpr int whiteKeys = 19;
        const float keyWidth = keyBed.getWidth() / (float) whiteKeys;

        for (int i = 0; i < whiteKeys; ++i)
        {
            const auto key = Rectangle<float> (keyBed.getX() + (float) i * keyWidth + 0.5f, keyBed.getY(),
                                               keyWidth - 1.0f, keyBed.getHeight() - 1.0f);
            g.setGradientFill (ColourGradient::vertical (ivory, key.getY(), ivoryShade, key.getBottom()));
            g.fillRect (key);
            g.setColour (ivoryLip);
            g.fillRect (key.withTop (key.getBottom() - 3.0f));
        }

        // From F: black keys after F, G, A; C, D; F, G, A; ...
        const bool hasBlackAfter[7] = { true, true, true, false, true, true, false };   // F G A B C D E

        for (int i = 0; i < whiteKeys - 1; ++i)
        {
            if (! hasBlackAfter[i % 7])
                continue;

            const float cx = keyBed.getX() + (float) (i + 1) * keyWidth;
            const auto key = Rectangle<float> (cx - keyWidth * 0.32f, keyBed.getY(), keyWidth * 0.64f, keyBed.getHeight() * 0.6f);
            g.setColour (ebony);
            g.fillRect (key);
            g.setGradientFill (ColourGradient::vertical (ebonyFace, key.getY(), ebonyLip, key.getBottom()));
            g.fillRect (key.reduced (1.5f, 0.0f).withTrimmedBottom (3.0f));
        }
    }
}

std::vector<SkinImage> settingsImages()
{
    return {
        { "globals_knob_face.png",  48,   48, true, drawKnobFace },
        { "globals_knob_strip.png", 2939, 48, true, drawKnobStrip },
        { "globals_field.png",      200,  18, true, drawField },
        { "globals_switch.png",     105,  22, true, drawSwitch },
        { "globals_close.png",      30,   30, true, drawClose },
        { "about_box.png",          460,  260, true, drawAboutBox },
        { "about_logo.png",         160,  93, true, drawAboutLogo },
        { "about_badge.png",        389,  162, true, drawAboutKeyboard },
    };
}
}
