/*
 * Shows one front-panel section enlarged over a darkened editor, with its own set of the panel's
 * controls and three envelope graphs. prepareSections works out, once, each control's place inside
 * its section's frame. showSection then hides what the previous section showed, places and shows
 * the chosen section's controls and graph centred at panelScale, and records the shown parameter
 * numbers. Values reach the controls through updateValue, which passes on only those of the shown
 * section. Graph drags go back to the controls through PanelParts, and a press outside the panel
 * sends a change message.
 */
#include "FlashPanel.h"

#include "EditorPanel.h"
#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "editor/PanelParts.h"

namespace
{
    const juce::Colour sectionColour { 0xff3c4146 };

    // The enlarged section's frame grows by this much, so controls at its edge keep a margin.
    constexpr int frameGrowth = 5;

    // Panel geometry in editor pixels.
    constexpr int panelTop = 100;
    constexpr int graphXInFrame = 330, graphYInFrame = 4;
}

FlashPanel::FlashPanel (NuvrelAudioProcessor* p)
    : processor (p)
{
    PanelParts::addControls (*this, controls, processor);

    // The three graphs are kept in the order addGraphs returns them, which is the order graphs()
    // hands back and graph(i) indexes.
    const auto made = PanelParts::addGraphs (*this, this);
    filterGraph = made[0];
    ampGraph = made[1];
    env3Graph = made[2];

    PanelParts::copySections (sectionX, sectionY, sectionWidth, sectionHeight, sectionCaptions);

    sectionFrame = getSkinImage ("section_frame.png");

    prepareSections();

    for (auto* c : controls)
        c->setBackgroundFill (sectionColour);

    // This is the editor's design size; showSection later takes the parent's bounds instead.
    setSize (1191, 700);
    setControlsActive (false);
}

FlashPanel::~FlashPanel()
{
    // The graphs go back to PanelParts, along with this panel as addGraphs received it, before the
    // controls are deleted.
    PanelParts::deleteGraphs (graphs(), this);
    controls.clear();
}

void FlashPanel::prepareSections()
{
    scale = panelScale;
    currentSection = 0;
    shownControls.clear();
    panelX = panelY = 10;

    // On the panel the clock and sequencer section has no caption; alone it needs one.
    sectionCaptions.set (6, "SEQUENCER");

    for (int i = 0; i < sectionCount; ++i)
    {
        // Each call widens every section again, so this must run only once, from the constructor.
        sectionWidth[(size_t) i] += frameGrowth;
        sectionHeight[(size_t) i] += frameGrowth;
    }

    for (auto* c : controls)
    {
        c->setVisible (false);

        const int section = c->group;

        // A control outside every section gets no frame position and never shows in the pop-up.
        if (section < 0 || section >= sectionCount)
            continue;

        const int param = c->paramIndex;
        const int x = (int) c->baseX;
        // The +16 is removed again in showSection. For example, baseX 120 in a section at x 100
        // gives frameX 24, and baseTop 50 in a section at y 40 gives a shown offset of 12, both
        // times panelScale.
        const int y = (int) c->baseTop + 16;

        frameX[(size_t) param] = x - sectionX[(size_t) section] + 4;
        frameY[(size_t) param] = y - sectionY[(size_t) section] + 2;
        c->setPosition (frameX[(size_t) param], frameY[(size_t) param]);
        c->setScale (panelScale);

        // The list starts as section 0's parameters, all hidden, so the first showSection hides
        // them again harmlessly.
        if (section == 0)
            shownControls.add (param);
    }
}

PanelParts::Graphs FlashPanel::graphs() const noexcept
{
    return { filterGraph, ampGraph, env3Graph };
}

Envel* FlashPanel::graph (int index) const noexcept
{
    return PanelParts::graphAt (graphs(), index);
}

VekCont* FlashPanel::getControl (int param) const noexcept
{
    // OwnedArray's operator[] gives null for a number outside the array.
    return controls[param];
}

juce::Rectangle<float> FlashPanel::getPanelArea() const noexcept
{
    // The position is in component pixels; the size is the grown section times panelScale.
    return { (float) panelX, (float) panelY,
             (float) sectionWidth[(size_t) currentSection] * panelScale,
             (float) sectionHeight[(size_t) currentSection] * panelScale };
}

void FlashPanel::showSection (int section, int editorWidth)
{
    if (section < 0 || section >= sectionCount)
        return;

    // The panel stays hidden when this returns; the rearranging below happens off screen.
    setVisible (false);

    // The darkening covers the whole editor, whatever its size.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    currentSection = section;
    panelY = panelTop;
    // The panel is centred across the editor. For example, width 1191 and a grown section of 305
    // at panelScale 1.5 give (1191 - 457.5) / 2 = 366.75, truncated to 366.
    panelX = (int) (((float) editorWidth - (float) sectionWidth[(size_t) section] * panelScale) * 0.5f);

    // Hides the previous section's controls from the list, and all three graphs, before choosing
    // anew.
    for (auto param : shownControls)
        controls[param]->setVisible (false);

    for (int i = 0; i < 3; ++i)
        graph (i)->setVisible (false);

    shownControls.clear();

    for (auto* c : controls)
    {
        if (c->group != section)
            continue;

        const int param = c->paramIndex;
        shownControls.add (param);
        // frameY - 16 undoes the offset prepareSections added.
        c->setTopLeftPosition ((int) (panelScale * (float) frameX[(size_t) param] + (float) panelX),
                               (int) (panelScale * (float) (frameY[(size_t) param] - 16) + (float) panelY));
        c->setVisible (true);
    }

    // graph(section) can be null, and then the pop-up shows no graph.
    if (auto* g = graph (section))
    {
        g->scale = panelScale;
        g->setBounds ((int) ((float) graphXInFrame * panelScale + (float) panelX),
                      (int) ((float) graphYInFrame * panelScale + (float) panelY),
                      (int) ((float) FrontPanelLayout::graphWidth * panelScale),
                      (int) ((float) FrontPanelLayout::graphHeight * panelScale));
        // The stage points are in base pixels, so the outline must be rebuilt for the new scale.
        g->recompute();
        g->setVisible (true);
    }

    repaint();
}

void FlashPanel::setControlsActive (bool on)
{
    PanelParts::setActive (controls, graphs(), on);
}

void FlashPanel::setControlValue (VekCont* control, int value)
{
    PanelParts::showValue (control, value, graphs());
}

void FlashPanel::updateValue (VekCont* control, int value)
{
    // Values for a null control or for controls the pop-up isn't showing are dropped.
    if (control != nullptr && shownControls.contains (control->paramIndex))
        setControlValue (control, value);
}

//==============================================================================
void FlashPanel::vekContEvent (int, int, int)
{
    // A right-click inside the pop-up asks for nothing.
}

void FlashPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int i = 0; i < 3; ++i)
    {
        auto* g = graph (i);

        // Only drag messages from one of the three graphs are acted on; a graph's right-click
        // message is ignored.
        if (source != g || g->eventCode != Envel::dragEvent)
            continue;

        // The graph's index tells sendDraggedStages which envelope's controls receive the new
        // stages.
        PanelParts::sendDraggedStages (*g, i, controls);
        return;
    }
}

void FlashPanel::mouseDown (const juce::MouseEvent& e)
{
    // Rectangle::contains would leave out the right and bottom edges, which is why the test below
    // is written by hand.
    const auto area = getPanelArea();
    const auto x = (float) e.x, y = (float) e.y;

    // The border counts as inside.
    const bool inside = area.getX() <= x && x <= area.getRight()
                     && area.getY() <= y && y <= area.getBottom();

    // Only a press on the darkened part outside the panel sends the change message; a press inside
    // does nothing.
    if (! inside)
        sendChangeMessage();
}

void FlashPanel::paint (juce::Graphics& g)
{
    // Translucent black over the whole component darkens the editor behind the panel.
    g.fillAll (juce::Colour (0x77000000));

    const auto area = getPanelArea();
    g.setColour (sectionColour);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colour (0xffaaaaaa));
    g.drawRoundedRectangle (area, 3.0f, 1.5f);
    EditorPanel::drawSectionFrame (g, sectionFrame, area, panelScale);

    g.setColour (juce::Colours::white);
    g.setFont (arialFont (21.0f, juce::Font::bold));
    // The caption sits at fixed offsets from the panel's corner and does not scale with
    // panelScale.
    g.drawSingleLineText (sectionCaptions[currentSection], panelX + 12, panelY + 27);
}
