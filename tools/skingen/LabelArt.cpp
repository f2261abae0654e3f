// Labels, indicators, small dialogs and sliders: the switch LED, the program
// display's screen and glass, the check box, the category button face, the
// rate slider and the window-tool glyphs.

#include "SkinArt.h"

namespace skingen
{
namespace
{
    using namespace palette;

    const Colour knobTop   { 0xff34363b };
    const Colour knobBottom { 0xff1b1c1f };
    const Colour ledOffDeep { 0xff21150a };
    const Colour ledHot    { 0xffffe3a8 };
    const Colour lcdTop    { 0xffffbe48 };
    const Colour lcdBottom { 0xfff29a1c };

    //==============================================================================
    // Switch LED, 28 x 9: off at x 0, on at x 15. The on frame is read as 14
    // columns from x 15, of which only 13 exist, so both lamps are 13 wide.
    void drawLed (Graphics& g, float x, bool on)
    {
        const auto lamp = Rectangle<float> (x, 0.0f, 13.0f, 9.0f);

        g.setColour (bezel);
        g.fillRoundedRectangle (lamp, 2.0f);

        const auto lens = lamp.reduced (1.0f);

        if (on)
        {
            fillRoundedVertical (g, lens, 1.5f, amber, amberDeep);

            // Hot core and a glint on the lens.
            g.setGradientFill (ColourGradient (ledHot, lens.getCentreX(), lens.getCentreY(),
                                               amber.withAlpha (0.0f), lens.getRight(), lens.getCentreY(), true));
            g.fillRoundedRectangle (lens, 1.5f);
            g.setColour (Colour (0xb0ffffff));
            g.fillRect (Rectangle<float> (lens.getX() + 2.0f, lens.getY() + 1.0f, 4.0f, 1.0f));
        }
        else
        {
            fillRoundedVertical (g, lens, 1.5f, lampOff, ledOffDeep);
            g.setColour (Colour (0x30ffffff));
            g.fillRect (Rectangle<float> (lens.getX() + 2.0f, lens.getY() + 1.0f, 4.0f, 1.0f));
        }
    }

    void drawSwitchLed (Graphics& g, int, int)
    {
        drawLed (g, 0.0f, false);
        drawLed (g, 15.0f, true);
    }

    //==============================================================================
    // Program display: an amber back-lit screen for dark characters. It is
    // stretched sideways to the display, so it has no fine vertical detail.
    void drawLcdScreen (Graphics& g, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;
        const auto all = Rectangle<float> (0.0f, 0.0f, w, h);

        g.fillAll (bezel);

        const auto glass = all.reduced (2.0f);
        fillVertical (g, glass, lcdTop, lcdBottom);

        // Back-light falls off towards the sides.
        g.setGradientFill (ColourGradient (Colour (0x00000000), w * 0.5f, h * 0.5f,
                                           Colour (0x28000000), 0.0f, h * 0.5f, true));
        g.fillRect (glass);

        // Inner shadow under the bezel's top edge, light catch along the bottom.
        fillVertical (g, glass.withHeight (3.0f), Colour (0x50000000), Colour (0x00000000));
        g.setColour (Colour (0x30ffffff));
        g.fillRect (glass.withTop (glass.getBottom() - 1.0f));

        g.setColour (Colour (0xff2a1a06));
        g.drawRect (all.reduced (1.0f), 1.0f);
    }

    // Glass over the display, drawn at half opacity: a sheen across the top
    // and darker edges, kept faint so the characters stay sharp.
    void drawLcdGlass (Graphics& g, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;

        Path sheen;
        sheen.startNewSubPath (0.0f, 0.0f);
        sheen.lineTo (w, 0.0f);
        sheen.lineTo (w, h * 0.18f);
        sheen.quadraticTo (w * 0.5f, h * 0.36f, 0.0f, h * 0.48f);
        sheen.closeSubPath();

        g.setGradientFill (ColourGradient::vertical (Colour (0x60ffffff), 0.0f, Colour (0x08ffffff), h * 0.48f));
        g.fillPath (sheen);

        // Vignette: the edges of the glass catch less light.
        const float edge = 6.0f;
        g.setGradientFill (ColourGradient::horizontal (Colour (0x50000000), 0.0f, Colour (0x00000000), edge));
        g.fillRect (Rectangle<float> (0.0f, 0.0f, edge, h));
        g.setGradientFill (ColourGradient::horizontal (Colour (0x00000000), w - edge, Colour (0x50000000), w));
        g.fillRect (Rectangle<float> (w - edge, 0.0f, edge, h));
        g.setGradientFill (ColourGradient::vertical (Colour (0x00000000), h - edge, Colour (0x40000000), h));
        g.fillRect (Rectangle<float> (0.0f, h - edge, w, edge));
    }

    //==============================================================================
    // Check box, 20 x 11: a recessed slot that lights amber with a tick when checked.
    enum class BoxState { unchecked, checked, pressed };

    void drawCheckBox (Graphics& g, BoxState state)
    {
        const auto outer = Rectangle<float> (0.0f, 0.0f, 20.0f, 11.0f);
        const auto inner = outer.reduced (1.0f);

        g.setColour (state == BoxState::pressed ? amber : rim);
        g.fillRoundedRectangle (outer, 2.5f);

        if (state == BoxState::checked)
        {
            fillRoundedVertical (g, inner, 1.5f, amber, amberDeep);
            g.setColour (Colour (0x50ffffff));
            g.fillRect (Rectangle<float> (inner.getX() + 1.0f, inner.getY(), inner.getWidth() - 2.0f, 1.0f));

            Path tick;
            tick.startNewSubPath (6.5f, 5.5f);
            tick.lineTo (9.0f, 8.0f);
            tick.lineTo (13.5f, 2.5f);
            g.setColour (Colour (0xff141008));
            g.strokePath (tick, PathStrokeType (1.6f, PathStrokeType::curved, PathStrokeType::rounded));
        }
        else
        {
            const auto top = state == BoxState::pressed ? Colour (0xff4a2c06) : Colour (0xff020203);
            const auto bottom = state == BoxState::pressed ? Colour (0xff2a1a06) : recess.brighter (0.4f);
            fillRoundedVertical (g, inner, 1.5f, top, bottom);
            fillVertical (g, inner.withHeight (2.0f).reduced (1.0f, 0.0f), Colour (0x60000000), Colour (0x00000000));
        }
    }

    void drawCheckUnchecked (Graphics& g, int, int)  { drawCheckBox (g, BoxState::unchecked); }
    void drawCheckChecked (Graphics& g, int, int)    { drawCheckBox (g, BoxState::checked); }
    void drawCheckPressed (Graphics& g, int, int)    { drawCheckBox (g, BoxState::pressed); }

    //==============================================================================
    // Category button face, 100 x 18. The upper 9 rows are the face the button
    // stretches (two edge columns each side, a plain middle that may repeat
    // to any width); the lower 9 rows hold the same face pressed in.
    void drawFaceRow (Graphics& g, float y, Colour top, Colour bottom, Colour light, Colour shade)
    {
        const auto face = Rectangle<float> (0.0f, y, 100.0f, 9.0f);

        fillVertical (g, face, top, bottom);

        // Highlight along the top row, shade along the bottom one; every middle
        // column is the same so that stretching leaves no seams.
        g.setColour (light);
        g.fillRect (face.withHeight (1.0f));
        g.setColour (shade);
        g.fillRect (face.withTop (face.getBottom() - 1.0f));

        // Edges: a dark outer column and a lit or shaded inner one.
        g.setColour (Colour (0xff2a1800));
        g.fillRect (Rectangle<float> (0.0f, y, 1.0f, 9.0f));
        g.fillRect (Rectangle<float> (99.0f, y, 1.0f, 9.0f));
        g.setColour (light);
        g.fillRect (Rectangle<float> (1.0f, y, 1.0f, 9.0f));
        g.setColour (shade);
        g.fillRect (Rectangle<float> (98.0f, y, 1.0f, 9.0f));
    }

    void drawStButFace (Graphics& g, int, int)
    {
        drawFaceRow (g, 0.0f, Colour (0xffffb43a), Colour (0xffe28c0c), Colour (0xffffd794), Colour (0xffa86000));
        drawFaceRow (g, 9.0f, Colour (0xffd27e08), Colour (0xffe8961a), Colour (0xff9a5800), Colour (0xfff0b050));
    }

    //==============================================================================
    // Rate slider, 200 x 18: arrow buttons at x 0..17 and 182..199, the track
    // from x 18 to 181. The track is shown lit; the slider covers the part
    // right of the value with black, and writes the value over it in near-white.
    void drawArrowButton (Graphics& g, float x, bool pointsLeft, bool pressed)
    {
        const auto cell = Rectangle<float> (x, 0.0f, 18.0f, 18.0f);
        const auto key = cell.reduced (1.0f);

        g.setColour (bezel);
        g.fillRoundedRectangle (key.expanded (0.5f), 2.5f);

        // A held arrow lights up like the keys of the window tools.
        if (pressed)
            fillRoundedVertical (g, key, 2.0f, amberDeep, amber);
        else
            fillRoundedVertical (g, key, 2.0f, knobTop, knobBottom);

        g.setColour (pressed ? Colour (0x30000000) : Colour (0x30ffffff));
        g.fillRect (Rectangle<float> (key.getX() + 2.0f, key.getY(), key.getWidth() - 4.0f, 1.0f));

        const float cx = cell.getCentreX() + (pressed ? 0.5f : 0.0f);
        const float cy = cell.getCentreY() + (pressed ? 0.5f : 0.0f);
        const float dir = pointsLeft ? -1.0f : 1.0f;

        Path arrow;
        arrow.addTriangle (cx + dir * 3.5f, cy, cx - dir * 2.5f, cy - 4.5f, cx - dir * 2.5f, cy + 4.5f);

        g.setColour (pressed ? Colour (0xff141008) : amber);
        g.fillPath (arrow);
    }

    void drawRateSlider (Graphics& g, bool pressed)
    {
        g.fillAll (panelBottom);

        // Track: a dark groove (rows 0 and 17) around a lit amber fill that is
        // deep enough for the near-white value text to read on it.
        const auto groove = Rectangle<float> (18.0f, 0.0f, 164.0f, 18.0f);
        g.setColour (bezel);
        g.fillRect (groove);

        const auto fill = Rectangle<float> (18.0f, 1.0f, 164.0f, 16.0f);
        fillVertical (g, fill, Colour (0xffa85a00), Colour (0xff6e3800));
        g.setColour (Colour (0x40ffd080));
        g.fillRect (fill.withHeight (1.0f));

        // Scale ticks along the bottom of the fill, every tenth of the range.
        g.setColour (Colour (0x40000000));
        for (int i = 1; i < 10; ++i)
            g.fillRect (Rectangle<float> (18.0f + (float) (i * 164 / 10), 14.0f, 1.0f, 3.0f));

        drawArrowButton (g, 0.0f, true, pressed);
        drawArrowButton (g, 182.0f, false, pressed);
    }

    void drawRateSliderUp (Graphics& g, int, int)       { drawRateSlider (g, false); }
    void drawRateSliderPressed (Graphics& g, int, int)  { drawRateSlider (g, true); }

    //==============================================================================
    // Window tools, 54 x 30: minimise, full screen and close glyphs, 17 x 15
    // each at x 0, 18 and 36; the lower row holds the same glyphs lit.
    void drawToolGlyph (Graphics& g, float x, float y, int tool, bool lit)
    {
        const auto cell = Rectangle<float> (x, y, 17.0f, 15.0f);
        const auto key = cell.reduced (0.5f);

        fillRoundedVertical (g, key, 3.0f, lit ? amber : knobTop, lit ? amberDeep : knobBottom);
        g.setColour (lit ? amberDeep.darker (0.4f) : rim);
        g.drawRoundedRectangle (key, 3.0f, 1.0f);

        g.setColour (lit ? Colour (0xff141008) : amber);
        const float cx = cell.getCentreX();
        const float cy = cell.getCentreY();

        if (tool == 0)
        {
            g.fillRect (Rectangle<float> (cx - 4.0f, cy + 2.0f, 8.0f, 2.0f));
        }
        else if (tool == 1)
        {
            g.drawRect (Rectangle<float> (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f), 1.5f);
        }
        else
        {
            Path cross;
            cross.startNewSubPath (cx - 3.5f, cy - 3.5f);
            cross.lineTo (cx + 3.5f, cy + 3.5f);
            cross.startNewSubPath (cx + 3.5f, cy - 3.5f);
            cross.lineTo (cx - 3.5f, cy + 3.5f);
            g.strokePath (cross, PathStrokeType (1.8f, PathStrokeType::mitered, PathStrokeType::rounded));
        }
    }

    void drawWinTools (Graphics& g, int, int)
    {
        for (int tool = 0; tool < 3; ++tool)
        {
            drawToolGlyph (g, (float) (tool * 18), 0.0f, tool, false);
            drawToolGlyph (g, (float) (tool * 18), 15.0f, tool, true);
        }
    }
}
}

std::vector<skingen::SkinImage> skingen::labelImages()
{
    return {
        { "switch_led.png",          28,  9,  true,  drawSwitchLed },
        { "lcd_screen.png",          164, 43, false, drawLcdScreen },
        { "lcd_glass.png",           210, 66, true,  drawLcdGlass },
        { "check_unchecked.png",     20,  11, true,  drawCheckUnchecked },
        { "check_checked.png",       20,  11, true,  drawCheckChecked },
        { "check_pressed.png",       20,  11, true,  drawCheckPressed },
        { "stbut_face.png",          100, 18, true,  drawStButFace },
        { "rate_slider.png",         200, 18, false, drawRateSliderUp },
        { "rate_slider_pressed.png", 200, 18, false, drawRateSliderPressed },
        { "win_tools.png",           54,  30, true,  drawWinTools },
    };
}
