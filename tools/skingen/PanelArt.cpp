// Front panel and its pop-up: the parameter controls (knob face and film strip,
// switch lamps, menu field), the envelope graph's grid and glass, the section
// frame, the side rails, the logo and the waveform badge.

#include "SkinArt.h"

#include <cmath>

namespace skingen
{
namespace
{
    using namespace palette;

    const Colour groove     { 0xff17181b };
    const Colour knobRim    { 0xff5a5c63 };
    const Colour knobTop    { 0xff3a3c42 };
    const Colour knobBottom { 0xff18191c };
    const Colour pointer    { 0xfff4efe3 };
    const Colour lampOffDeep { 0xff1e1308 };
    const Colour lampHot    { 0xffffe7b0 };
    const Colour screen     { 0xff0f1012 };
    const Colour gridLine   { 0xff23252a };
    const Colour gridMajor  { 0xff2f3238 };
    const Colour ink_       { 0xff141414 };

    //==============================================================================
    // Knob: the body is centred 16 pixels into its 47 x 47 box, because the
    // control puts the box's left edge 16 left of its own centre. The value
    // text and the caption sit under the knob, so it keeps within y 0..32.
    constexpr float knobCentre = 16.0f;
    constexpr float ringRadius = 14.0f;
    constexpr float ringWidth = 2.6f;
    constexpr float bodyRadius = 10.5f;
    constexpr float sweepStart = -150.0f * pi / 180.0f;
    constexpr float sweep = 300.0f * pi / 180.0f;

    // The control shows frame 56 at the top of every range (300 / 5.35 rounded),
    // so that frame is fully clockwise; frames 57..59 repeat it.
    constexpr int knobFrames = 60;
    constexpr int fullClockwiseFrame = 56;
    constexpr int knobPitch = 49;

    Path ringArc (float cx, float cy, float from, float to)
    {
        Path p;
        p.addCentredArc (cx, cy, ringRadius, ringRadius, 0.0f, from, to, true);
        return p;
    }

    void drawKnobFace (Graphics& g, int, int)
    {
        const float c = knobCentre;

        // Groove the value arc runs in.
        g.setColour (groove);
        g.strokePath (ringArc (c, c, sweepStart, sweepStart + sweep),
                      PathStrokeType (ringWidth, PathStrokeType::curved, PathStrokeType::rounded));

        // Drop shadow, rim and body.
        g.setColour (Colour (0x60000000));
        g.fillEllipse (c - bodyRadius - 0.5f, c - bodyRadius + 1.0f, 2.0f * bodyRadius + 1.0f, 2.0f * bodyRadius + 1.0f);

        const auto body = Rectangle<float> (c - bodyRadius, c - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);
        g.setGradientFill (ColourGradient::vertical (knobRim, body.getY(), bezel, body.getBottom()));
        g.fillEllipse (body);

        const auto cap = body.reduced (1.3f);
        g.setGradientFill (ColourGradient::vertical (knobTop, cap.getY(), knobBottom, cap.getBottom()));
        g.fillEllipse (cap);

        // Soft light from above on the cap.
        g.setGradientFill (ColourGradient (Colour (0x30ffffff), c, cap.getY(),
                                           Colour (0x00ffffff), c, c + 2.0f, false));
        g.fillEllipse (cap.reduced (1.0f));
    }

    void drawKnobFrame (Graphics& g, float originX, int frame)
    {
        const float cx = originX + knobCentre, cy = knobCentre;
        const float t = (float) juce::jmin (frame, fullClockwiseFrame) / (float) fullClockwiseFrame;
        const float angle = sweepStart + sweep * t;

        if (t > 0.0f)
        {
            g.setColour (amber);
            g.strokePath (ringArc (cx, cy, sweepStart, angle),
                          PathStrokeType (ringWidth, PathStrokeType::curved, PathStrokeType::rounded));
        }

        // Pointer line on the cap, from near the centre to the rim.
        const float sx = std::sin (angle), sy = -std::cos (angle);
        Path line;
        line.startNewSubPath (cx + sx * 3.0f, cy + sy * 3.0f);
        line.lineTo (cx + sx * (bodyRadius - 1.8f), cy + sy * (bodyRadius - 1.8f));
        g.setColour (pointer);
        g.strokePath (line, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));

        // Bright tip where the arc ends.
        g.setColour (t > 0.0f ? lampHot : amberDeep);
        g.fillEllipse (cx + sx * ringRadius - 1.3f, cy + sy * ringRadius - 1.3f, 2.6f, 2.6f);
    }

    void drawKnobStrip (Graphics& g, int, int)
    {
        for (int frame = 0; frame < knobFrames; ++frame)
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (frame * knobPitch, 0, 47, 47);
            drawKnobFrame (g, (float) (frame * knobPitch), frame);
        }
    }

    //==============================================================================
    // Lamps, 37 x 20 cells: off at x 0, on at x 36. The lens sits at x 6..26 so
    // a beside-caption switch (hit below x 25) and a centred one both read
    // naturally, and within y 4..16 so the 16-high arpeggiator lamp keeps it whole.
    const auto lensArea = Rectangle<float> (6.0f, 4.0f, 20.0f, 12.0f);

    void drawLamp (Graphics& g, float cellX, bool on)
    {
        const auto lens = lensArea.translated (cellX, 0.0f);

        if (on)
        {
            // Halo on the panel around the lit lens.
            g.setGradientFill (ColourGradient (amber.withAlpha (0.45f), lens.getCentreX(), lens.getCentreY(),
                                               amber.withAlpha (0.0f), lens.getRight() + 4.0f, lens.getCentreY(), true));
            g.fillRoundedRectangle (lens.expanded (3.0f), 5.0f);
        }

        g.setColour (bezel);
        g.fillRoundedRectangle (lens.expanded (1.0f), 3.0f);

        if (on)
        {
            g.setGradientFill (ColourGradient::vertical (amber, lens.getY(), amberDeep, lens.getBottom()));
            g.fillRoundedRectangle (lens, 2.5f);
            g.setGradientFill (ColourGradient (lampHot, lens.getCentreX(), lens.getCentreY(),
                                               amber.withAlpha (0.0f), lens.getRight(), lens.getCentreY(), true));
            g.fillRoundedRectangle (lens, 2.5f);
        }
        else
        {
            g.setGradientFill (ColourGradient::vertical (lampOff, lens.getY(), lampOffDeep, lens.getBottom()));
            g.fillRoundedRectangle (lens, 2.5f);
        }

        // Glint on the lens.
        g.setColour (Colour (on ? 0xb0ffffff : 0x28ffffff));
        g.fillRoundedRectangle (Rectangle<float> (lens.getX() + 3.0f, lens.getY() + 1.5f, lens.getWidth() - 6.0f, 1.5f), 0.75f);
    }

    void drawLampStrip (Graphics& g, int, int)
    {
        drawLamp (g, 0.0f, false);
        drawLamp (g, 36.0f, true);
    }

    //==============================================================================
    // Menu field: a recessed dark window for the cyan value text, an amber
    // arrow at its right and a frame stretched to the field's width.
    void drawFieldBackground (Graphics& g, int width, int height)
    {
        const auto all = Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
        fillVertical (g, all, Colour (0xff08090a), screen);
        fillVertical (g, all.withHeight (4.0f), Colour (0x50000000), Colour (0x00000000));
        g.setColour (Colour (0x14ffffff));
        g.fillRect (all.withTop ((float) height - 1.0f));
    }

    void drawFieldArrow (Graphics& g, int width, int height)
    {
        const float w = (float) width, h = (float) height;
        fillVertical (g, { 1.0f, 1.0f, w - 1.0f, h - 2.0f }, Colour (0xff24262b), Colour (0xff16171a));
        g.setColour (bezel);
        g.fillRect (Rectangle<float> (0.0f, 1.0f, 1.0f, h - 2.0f));

        Path arrow;
        arrow.addTriangle (3.5f, 7.0f, w - 3.5f, 7.0f, w * 0.5f, 12.0f);
        g.setColour (amber);
        g.fillPath (arrow);
    }

    // Only x 0..100 is used, stretched to the field's width: the corners stay
    // small so the stretch cannot smear them.
    void drawFieldFrame (Graphics& g, int, int height)
    {
        const auto box = Rectangle<float> (0.5f, 0.5f, 99.0f, (float) height - 1.0f);
        g.setColour (Colour (0xff55575e));
        g.drawRoundedRectangle (box, 1.5f, 1.0f);
        g.setColour (Colour (0x60000000));
        g.drawLine (1.5f, 1.5f, 98.5f, 1.5f, 1.0f);
    }

    //==============================================================================
    // Envelope graph: a dark screen with a grid. The graph draws it at (4, 5),
    // so its outline (x 16..198, y 16..70 in the graph) falls on x 12..194,
    // y 11..65 here; the grid starts on the outline's origin and base line.
    void drawEnvelopeBackground (Graphics& g, int width, int height)
    {
        const auto w = (float) width, h = (float) height;
        const auto all = Rectangle<float> (0.0f, 0.0f, w, h);

        g.fillAll (Colour (0xff3c4146));
        g.setColour (bezel);
        g.fillRoundedRectangle (all, 3.0f);
        fillVertical (g, all.reduced (1.5f), Colour (0xff0b0c0e), screen);

        constexpr int left = 12, top = 11, bottom = 65;

        for (int x = left; x < width - 2; x += 12)
        {
            g.setColour ((x - left) % 48 == 0 ? gridMajor : gridLine);
            g.fillRect (x, 2, 1, height - 4);
        }

        for (int i = 0; i <= 4; ++i)
        {
            const int y = top + juce::roundToInt ((float) (bottom - top) * (float) i / 4.0f);
            g.setColour (i == 0 || i == 4 ? gridMajor : gridLine);
            g.fillRect (2, y, width - 4, 1);
        }

        // Inner shadow under the bezel.
        fillVertical (g, all.reduced (1.5f).withHeight (3.0f), Colour (0x60000000), Colour (0x00000000));
    }

    // Drawn at about 30 % over the graph: a sheen across the top that fades out
    // before the edges, so the glass needs no exact fit to the screen.
    void drawEnvelopeGlass (Graphics& g, int width, int height)
    {
        const auto w = (float) width, h = (float) height;

        Path sheen;
        sheen.startNewSubPath (0.0f, 0.0f);
        sheen.lineTo (w, 0.0f);
        sheen.lineTo (w, h * 0.22f);
        sheen.quadraticTo (w * 0.55f, h * 0.40f, 0.0f, h * 0.52f);
        sheen.closeSubPath();

        g.setGradientFill (ColourGradient::vertical (Colour (0xa0ffffff), 0.0f, Colour (0x00ffffff), h * 0.52f));
        g.fillPath (sheen);

        g.setGradientFill (ColourGradient::horizontal (Colour (0x00ffffff), w * 0.85f, Colour (0x40000000), w));
        g.fillRect (Rectangle<float> (w * 0.85f, 0.0f, w * 0.15f, h));
    }

    //==============================================================================
    // Section frame, a nine-slice of 8-pixel borders: light catching the top
    // and left inner edges, shade along the bottom and right. The middle stays
    // clear, because the controls fill their own flat background.
    void drawSectionFrame (Graphics& g, int width, int height)
    {
        const auto w = (float) width, h = (float) height;
        g.setColour (Colour (0x26ffffff));
        g.fillRect (Rectangle<float> (2.0f, 1.0f, w - 4.0f, 1.0f));
        g.setColour (Colour (0x12ffffff));
        g.fillRect (Rectangle<float> (1.0f, 2.0f, 1.0f, h - 4.0f));
        g.setColour (Colour (0x50000000));
        g.fillRect (Rectangle<float> (2.0f, h - 2.0f, w - 4.0f, 1.0f));
        g.setColour (Colour (0x30000000));
        g.fillRect (Rectangle<float> (w - 2.0f, 2.0f, 1.0f, h - 4.0f));
    }

    //==============================================================================
    // Side rails: dark anodised cheeks, lit across their width like a rounded
    // bar, with a fine brushed grain and an amber line on the panel side.
    void drawRail (Graphics& g, int width, int height, bool leftSide)
    {
        const auto w = (float) width, h = (float) height;
        ColourGradient shade (Colour (0xff0e0f11), 0.0f, 0.0f, Colour (0xff0e0f11), w, 0.0f, false);
        shade.addColour (leftSide ? 0.35 : 0.65, Colour (0xff3a3c42));
        shade.addColour (0.5, Colour (0xff2c2e33));
        g.setGradientFill (shade);
        g.fillRect (Rectangle<float> (0.0f, 0.0f, w, h));

        juce::Random grain (leftSide ? 1711 : 1713);

        for (int i = 0; i < 90; ++i)
        {
            const float x = grain.nextFloat() * w;
            g.setColour (Colour (grain.nextBool() ? 0x0cffffff : 0x10000000));
            g.fillRect (Rectangle<float> (std::floor (x), 0.0f, 1.0f, h));
        }

        const float edge = leftSide ? w - 2.0f : 1.0f;
        g.setColour (amberDeep);
        g.fillRect (Rectangle<float> (edge, 0.0f, 1.0f, h));
        g.setColour (bezel);
        g.fillRect (Rectangle<float> (leftSide ? w - 1.0f : 0.0f, 0.0f, 1.0f, h));
    }

    void drawRailLeft (Graphics& g, int w, int h)  { drawRail (g, w, h, true); }
    void drawRailRight (Graphics& g, int w, int h) { drawRail (g, w, h, false); }

    //==============================================================================
    // Logo: the synth's lower-case name in round strokes, dark ink on the
    // amber page, drawn at half size above the program display.
    void drawLogo (Graphics& g, int width, int height)
    {
        constexpr float stroke = 15.0f;
        constexpr float xHeight = 64.0f;
        constexpr float archWidth = 46.0f;
        constexpr float gap = 12.0f + stroke;
        constexpr float baseline = 0.0f;
        constexpr float top = baseline - xHeight;

        Path word;
        float x = 0.0f;

        const auto stem = [&] (float sx, float from, float to)
        {
            word.startNewSubPath (sx, from);
            word.lineTo (sx, to);
        };

        // A shoulder from one stem down to the next (m, h).
        const auto arch = [&] (float left)
        {
            const float r = archWidth * 0.5f;
            word.startNewSubPath (left, baseline);
            word.lineTo (left, top + r);
            word.addCentredArc (left + r, top + r, r, r, 0.0f, -0.5f * pi, 0.5f * pi, false);
            word.lineTo (left + archWidth, baseline);
        };

        const auto bowl = [&] (float left) { word.addEllipse (left, top, xHeight, xHeight); };

        arch (x);                          // m
        arch (x + archWidth);
        x += 2.0f * archWidth + gap;
        bowl (x);                          // o
        x += xHeight + gap;
        stem (x, top, baseline + 40.0f);   // p
        bowl (x);
        x += xHeight + gap;
        stem (x, top - 40.0f, baseline);   // h
        arch (x);
        x += archWidth + gap;
        bowl (x);                          // o

        Path ink;
        PathStrokeType (stroke, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (ink, word);

        // Fit the word into the picture with a margin, keeping its proportions.
        const auto area = Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (10.0f, 16.0f);
        ink.applyTransform (ink.getTransformToScaleToFit (area, true, juce::Justification::centred));

        g.setColour (ink_);
        g.fillPath (ink);
    }

    //==============================================================================
    // Badge: the four LFO wave shapes in amber on a recessed plate, in the
    // envelope 3 section beside its knobs.
    void drawBadge (Graphics& g, int width, int height)
    {
        const auto w = (float) width, h = (float) height;
        const auto plate = Rectangle<float> (1.0f, 1.0f, w - 2.0f, h - 2.0f);

        g.setColour (bezel);
        g.fillRoundedRectangle (plate, 4.0f);
        fillVertical (g, plate.reduced (1.5f), Colour (0xff121316), Colour (0xff1c1d21));
        g.setColour (Colour (0x18ffffff));
        g.drawRoundedRectangle (plate.reduced (0.5f), 4.0f, 1.0f);

        const float cellW = (w - 20.0f) / 4.0f;
        const float cy = h * 0.5f, amp = h * 0.22f;

        for (int shape = 0; shape < 4; ++shape)
        {
            const float left = 10.0f + cellW * (float) shape + 6.0f;
            const float right = left + cellW - 12.0f;
            const float span = right - left;
            Path wave;

            switch (shape)
            {
                case 0: // triangle
                    wave.startNewSubPath (left, cy);
                    wave.lineTo (left + span * 0.25f, cy - amp);
                    wave.lineTo (left + span * 0.75f, cy + amp);
                    wave.lineTo (right, cy);
                    break;

                case 1: // reverse sawtooth
                    wave.startNewSubPath (left, cy - amp);
                    wave.lineTo (left + span * 0.5f, cy + amp);
                    wave.lineTo (left + span * 0.5f, cy - amp);
                    wave.lineTo (right, cy + amp);
                    break;

                case 2: // sawtooth
                    wave.startNewSubPath (left, cy + amp);
                    wave.lineTo (left + span * 0.5f, cy - amp);
                    wave.lineTo (left + span * 0.5f, cy + amp);
                    wave.lineTo (right, cy - amp);
                    break;

                default: // square
                    wave.startNewSubPath (left, cy + amp);
                    wave.lineTo (left, cy - amp);
                    wave.lineTo (left + span * 0.5f, cy - amp);
                    wave.lineTo (left + span * 0.5f, cy + amp);
                    wave.lineTo (right, cy + amp);
                    wave.lineTo (right, cy - amp);
                    break;
            }

            g.setColour (amber.withAlpha (0.25f));
            g.strokePath (wave, PathStrokeType (4.0f, PathStrokeType::mitered, PathStrokeType::rounded));
            g.setColour (amber);
            g.strokePath (wave, PathStrokeType (1.6f, PathStrokeType::mitered, PathStrokeType::rounded));
        }
    }
}
}

std::vector<skingen::SkinImage> skingen::panelImages()
{
    return {
        { "knob_face.png",           48,   48,  true,  drawKnobFace },
        { "knob_strip.png",          2939, 48,  true,  drawKnobStrip },
        { "lamp_strip.png",          74,   20,  true,  drawLampStrip },
        { "field_background.png",    200,  18,  false, drawFieldBackground },
        { "field_arrow.png",         14,   18,  true,  drawFieldArrow },
        { "field_frame.png",         113,  17,  true,  drawFieldFrame },
        { "envelope_background.png", 218,  73,  false, drawEnvelopeBackground },
        { "envelope_glass.png",      210,  66,  true,  drawEnvelopeGlass },
        { "section_frame.png",       24,   24,  true,  drawSectionFrame },
        { "panel_rail_left.png",     33,   682, false, drawRailLeft },
        { "panel_rail_right.png",    33,   682, false, drawRailRight },
        { "panel_logo.png",          326,  180, true,  drawLogo },
        { "panel_badge.png",         179,  52,  true,  drawBadge },
    };
}
