/*
 * Builds and paints the synthesizer's front panel. The constructor creates the controls, three
 * envelope graphs, a sequencer button and an LCD, and listens to the controls; setScale moves all
 * of them by one factor. paint renders the background once into a cached image and reuses it until
 * the size, the scale or the display's pixel scale changes. Right clicks on a section, a control
 * or a graph end in requestSection, which sets changeCode and broadcasts a change message.
 */
#include "EditorPanel.h"

#include "controls/LCD_Comp.h"
#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "controls/VekBut.h"
#include "core/NuvrelAudioProcessor.h"
#include "editor/PanelParts.h"

namespace
{
    const juce::Colour pageColour { 0xffdca202 };
    const juce::Colour sectionColour { 0xff3c4146 };
    const juce::Colour sectionOutline { 0xff151515 };

    // The rails are left out when the panel is shown small (the sequencer
    // page's inset), where they would only be a smudge at the edges.
    constexpr float smallestScaleWithRails = 0.5f;
}

EditorPanel::EditorPanel (NuvrelAudioProcessor* p)
    : processor (p)
{
    setOpaque (true);

    leftRail = getSkinImage ("panel_rail_left.png");
    rightRail = getSkinImage ("panel_rail_right.png");
    largePicture = getSkinImage ("panel_logo.png");
    smallPicture = getSkinImage ("panel_badge.png");
    sectionFrame = getSkinImage ("section_frame.png");

    PanelParts::addControls (*this, controls, processor);

    // addGraphs returns the graphs in this order. graph(i), setScale and changeListenerCallback
    // all use indices 0 to 2 in the same order.
    const auto made = PanelParts::addGraphs (*this, this);
    filterGraph = made[0];
    ampGraph = made[1];
    env3Graph = made[2];

    sequencerButton = new VekBut ("SEQUENCER", sequencerButtonId, VekButStyle::plain);
    addAndMakeVisible (sequencerButton);
    sequencerButton->setup (932, 20, 96, 24, true);

    // Without a processor the LCD gets a null MIDI state.
    lcd = new LCD_Comp (processor != nullptr ? &processor->midiState : nullptr);
    lcd->setTopLeftPosition (696, 100);
    addAndMakeVisible (lcd);

    for (auto* c : controls)
        c->addListener (this);

    PanelParts::copySections (sectionX, sectionY, sectionWidth, sectionHeight, sectionCaptions);

    for (auto* c : controls)
        c->setBackgroundFill (sectionColour);

    // setSize gives the unscaled 1191 by 700 panel. setScale (1.0f) then places the graphs, the
    // sequencer button and the LCD at their design positions.
    setSize (1191, 700);
    setScale (1.0f);
}

EditorPanel::~EditorPanel()
{
    PanelParts::deleteGraphs (graphs(), this);
    delete sequencerButton;
    delete lcd;
    controls.clear();
}

PanelParts::Graphs EditorPanel::graphs() const noexcept
{
    return { filterGraph, ampGraph, env3Graph };
}

Envel* EditorPanel::graph (int index) const noexcept
{
    return PanelParts::graphAt (graphs(), index);
}

VekCont* EditorPanel::getControl (int param) const noexcept
{
    return controls[param];
}

void EditorPanel::drawSectionFrame (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> area, float scale)
{
    if (! frame.isValid())
        return;

    // Corners keep their shape, edges stretch, the middle is left to the fill. The border shrinks
    // with the panel but never below a pixel.
    const int src = frame.getWidth() / 3;
    // Worked example: a 30-pixel-wide frame gives src 10. At scale 0.5 the border b is 5; at scale
    // 2 jmin holds it at 10; at 0.04 it rounds to 0 and jmax raises it to 1.
    const int b = juce::jmax (1, juce::roundToInt ((float) src * juce::jmin (1.0f, scale)));
    const auto r = area.toNearestInt();
    const int xs[] = { r.getX(), r.getX() + b, r.getRight() - b, r.getRight() };
    const int ys[] = { r.getY(), r.getY() + b, r.getBottom() - b, r.getBottom() };
    const int sx[] = { 0, src, frame.getWidth() - src, frame.getWidth() };
    const int sy[] = { 0, src, frame.getHeight() - src, frame.getHeight() };

    g.setOpacity (1.0f);

    // Eight tiles are drawn; the middle tile (row 1, col 1) is skipped. A tile with no width or
    // height is skipped too, which happens when the area is at most twice b across.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if ((row != 1 || col != 1) && xs[col + 1] > xs[col] && ys[row + 1] > ys[row])
                g.drawImage (frame, xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row],
                             sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
}

void EditorPanel::setScale (float s)
{
    scale = s;

    // Controls with isSetUp false are skipped and keep their previous scale.
    for (auto* c : controls)
        if (c->isSetUp)
            c->setScale (s);

    for (int i = 0; i < 3; ++i)
    {
        auto* g = graph (i);
        g->scale = s;
        // The casts truncate rather than round: a position of 101 at scale 0.75 is 75.75 and lands
        // on 75.
        g->setBounds ((int) ((float) FrontPanelLayout::graphX * s), (int) ((float) FrontPanelLayout::graphY[(size_t) i] * s),
                      (int) ((float) FrontPanelLayout::graphWidth * s), (int) ((float) FrontPanelLayout::graphHeight * s));
        // The size may come out unchanged while the scale did not.
        g->recompute();
        g->repaint();
    }

    sequencerButton->fontHeight = 12.0f * s;
    sequencerButton->setBounds ((int) (932.0f * s), (int) (20.0f * s), (int) (96.0f * s), (int) (24.0f * s));

    lcd->setPositionAndScale ((int) (696.0f * s), (int) (100.0f * s), s);

    // The new scale no longer matches cachedScale, so this repaint rebuilds the background cache
    // in paint.
    repaint();
}

void EditorPanel::setControlValue (VekCont* control, int value)
{
    PanelParts::showValue (control, value, graphs());
}

void EditorPanel::setControlsEnabled (bool on)
{
    PanelParts::setActive (controls, graphs(), on);
}

void EditorPanel::requestSection (int section)
{
    // changeCode is set before the message goes out because listeners read it later. JUCE delivers
    // change messages asynchronously and merges any sent before delivery, so two quick requests
    // arrive as one carrying the last code.
    changeCode = EditorSectionCode::firstSection + section;
    sendChangeMessage();
}

//==============================================================================
void EditorPanel::vekContEvent (int eventCode, int, int group)
{
    // Right clicks on a control with a negative group are ignored.
    if (eventCode == VekCont::rightClickEvent && group >= 0)
        requestSection (group);
}

void EditorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int i = 0; i < 3; ++i)
    {
        auto* g = graph (i);

        // Only the graph that sent the message is handled; the return below ends the search at the
        // first match.
        if (source != g)
            continue;

        if (g->eventCode == Envel::rightClickEvent)
        {
            requestSection (g->envelopeIndex);
        }
        else if (g->eventCode == Envel::dragEvent)
        {
            PanelParts::sendDraggedStages (*g, i, controls);
        }

        return;
    }
}

void EditorPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    // e.x and e.y are in scaled component pixels, so each section rectangle is scaled before the
    // test. The comparisons are strict, so a click exactly on an edge misses. For example, x 100
    // and width 200 at scale 0.5 gives 50 to 150, and a click at 50 finds nothing. The first
    // section that matches wins.
    const auto x = (float) e.x, y = (float) e.y;

    for (int i = 0; i < sectionCount; ++i)
    {
        const auto left = (float) sectionX[(size_t) i] * scale;
        const auto top = (float) sectionY[(size_t) i] * scale;
        const auto right = (float) (sectionX[(size_t) i] + sectionWidth[(size_t) i]) * scale;
        const auto bottom = (float) (sectionY[(size_t) i] + sectionHeight[(size_t) i]) * scale;

        if (left < x && x < right && top < y && y < bottom)
        {
            requestSection (i);
            return;
        }
    }
}

void EditorPanel::paint (juce::Graphics& g)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The cache is sized in physical pixels: a 1191 by 700 panel at pixel scale 2 gives a 2382 by
    // 1400 image. jmax keeps each side at 1 or more.
    const int w = juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale));
    const int h = juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale));

    if (backgroundCache.getWidth() != w || backgroundCache.getHeight() != h
        || cachedScale != scale || cachedPixelScale != pixelScale)
    {
        // An RGB image without alpha is enough because paintBackground first fills the whole area
        // with pageColour.
        backgroundCache = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
        juce::Graphics cache (backgroundCache);
        cache.addTransform (juce::AffineTransform::scale (pixelScale));
        paintBackground (cache);
        cachedScale = scale;
        cachedPixelScale = pixelScale;
    }

    // The physical-pixel cache is drawn back into the logical size, one image pixel per screen
    // pixel.
    g.drawImage (backgroundCache, 0, 0, getWidth(), getHeight(), 0, 0, w, h);
}

void EditorPanel::paintBackground (juce::Graphics& g)
{
    const auto s = [this] (int v) { return (float) v * scale; };
    // si truncates toward zero like the casts in setScale, so text and pictures line up with the
    // child components.
    const auto si = [this] (int v) { return (int) ((float) v * scale); };

    g.fillAll (pageColour);

    for (int i = 0; i < sectionCount; ++i)
    {
        const juce::Rectangle<float> area (s (sectionX[(size_t) i]), s (sectionY[(size_t) i]),
                                           s (sectionWidth[(size_t) i]), s (sectionHeight[(size_t) i]));
        g.setColour (sectionColour);
        g.fillRoundedRectangle (area, 2.0f * scale);
        g.setColour (sectionOutline);
        g.drawRoundedRectangle (area, 2.0f * scale, 1.0f * scale);
        drawSectionFrame (g, sectionFrame, area, scale);
    }

    g.setColour (juce::Colours::white);
    g.setFont (arialFont (14.0f * scale, juce::Font::bold));

    for (int i = 0; i < sectionCount; ++i)
        g.drawSingleLineText (sectionCaptions[i], si (sectionX[(size_t) i] + 8), si (sectionY[(size_t) i] + 16));

    g.drawImage (largePicture, si (704), 0, si (163), si (90),
                 0, 0, largePicture.getWidth(), largePicture.getHeight());
    g.drawImage (smallPicture, si (412), si (580), si (179), si (52),
                 0, 0, smallPicture.getWidth(), smallPicture.getHeight());

    g.setColour (juce::Colour (0xff0d0d0d));
    g.setFont (arialFont (13.0f * scale, juce::Font::bold));
    g.drawText ("MONOPHONIC SYNTHESIZER", si (672), si (142), si (228), si (20), juce::Justification::centred, false);

    if (scale >= smallestScaleWithRails)
    {
        g.drawImage (leftRail, 0, 0, si (28), si (700), 0, 0, leftRail.getWidth(), leftRail.getHeight());
        // The right rail is placed from the actual width, not from a scaled 1191, so it stays on
        // the right edge.
        g.drawImage (rightRail, getWidth() - si (28), 0, si (28), si (700),
                     0, 0, rightRail.getWidth(), rightRail.getHeight());
    }
}
