/*
 * Lays out, paints and drags the keyboard strip. setScale stores the scale and sizes the strip and
 * its children; closedTop, openTop and snapPosition then derive the strip's places from that scale
 * and the parent's height. A drag starts either on the painted handle or on the key player. Both
 * paths share dragStartY and dragging, move the strip with dragTo and end in snapPosition.
 */
#include "KeyBrd.h"

#include "SkinImages.h"
#include "core/MidiCntrState.h"

namespace
{
    int truncated (float v) noexcept { return (int) v; }

    // At s = 1 the selector's 269-pixel picture is drawn 188 pixels wide.
    constexpr float octaveSelectorScale = 0.7f;
}

KeyBrd::KeyBrd (MidiCntrState* s)
    : state (s)
{
    handleImage = getSkinImage ("strip_handle.png");
    wellImage = getSkinImage ("wheel_well.png");

    // Later children lie in front of earlier ones.
    velocityIndicator = std::make_unique<VelIndClass> (state);
    addAndMakeVisible (*velocityIndicator);
    velocityIndicator->setVelocity (state != nullptr ? state->keyboardVelocity : 100);

    pianoPad = std::make_unique<PianoPad> (state);
    addAndMakeVisible (*pianoPad);

    pitchWheel = std::make_unique<WheelCnt> (state, WheelCnt::centre, true);
    pitchWheel->baseX = 90.0f;
    pitchWheel->baseY = 45.0f;
    addAndMakeVisible (*pitchWheel);

    modWheel = std::make_unique<WheelCnt> (state, 0, false);
    modWheel->baseX = 140.0f;
    modWheel->baseY = 45.0f;
    addAndMakeVisible (*modWheel);

    octaveSelector = std::make_unique<OctaveKeyClass> (state);
    addAndMakeVisible (*octaveSelector);
    octaveSelector->setRangeStart (24);

    keyPlayer = std::make_unique<KeyPlayClass> (state, KeyPlayClass::modeKeyboardStrip);
    keyPlayer->backgroundColour = juce::Colour (0x000a0a0a);
    keyPlayer->textColour = juce::Colour (0xffffffff);
    keyPlayer->fontHeight = 10.0f;
    keyPlayer->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    keyPlayer->setBounds (400, 4, 200, 12);
    keyPlayer->addListener (this);
    addAndMakeVisible (*keyPlayer);

    setOpaque (true);
}

KeyBrd::~KeyBrd()
{
    releaseAllNotes();
}

void KeyBrd::releaseAllNotes()
{
    if (pianoPad != nullptr)
        pianoPad->releaseAllKeys();

    if (keyPlayer != nullptr)
        keyPlayer->releaseAllNotes();
}

void KeyBrd::bringToFront()
{
    // Setting the flag to the value it already has does nothing, so clearing it first makes the
    // second call move the strip in front again.
    setAlwaysOnTop (false);
    setAlwaysOnTop (true);
}

void KeyBrd::setScale (float s)
{
    scale = s;
    // scale is stored first because closedTop reads it; at s = 1 the strip is 1191 x 172.
    setBounds (0, closedTop(), truncated ((float) designWidth * s), truncated ((float) designHeight * s));

    const float o = octaveSelectorScale * s;
    octaveSelector->scale = o;
    // At s = 1, o is 0.7 and the bounds come out as (14, 25, 188, 11).
    octaveSelector->setBounds (truncated (20.0f * o), truncated (37.0f * o), truncated (269.0f * o), truncated (16.0f * o));
    octaveSelector->repaint();

    pitchWheel->setScale (s);
    modWheel->setScale (s);
    pianoPad->setScale (s);

    velocityIndicator->scale = s;
    velocityIndicator->setBounds (truncated (20.0f * s), truncated (38.0f * s), truncated (70.0f * s), truncated (120.0f * s));
    velocityIndicator->repaint();

    bringToFront();
}

int KeyBrd::closedTop() const noexcept
{
    // At s = 0.8 the design top is 544; a parent 561 high gives 561 - 16 = 545, so the strip sits
    // one pixel lower.
    const int designTop = truncated ((float) closedTopDesign * scale);

    if (auto* parent = getParentComponent())
        return juce::jmax (designTop, parent->getHeight() - truncated ((float) handleHeightDesign * scale));

    return designTop;
}

void KeyBrd::snapPosition()
{
    const int y = getY();
    const int closed = closedTop();
    const int open = openTop();
    const int half = truncated ((float) designHeight * scale * 0.5f);

    // At s = 1 (closed 680, open 528, half 86), a top lower than row 594 snaps closed, one lower
    // than row 442 snaps open, and a higher top stays where it is.
    if (y > closed - half)
        setTopLeftPosition (0, closed);
    else if (y > open - half)
        setTopLeftPosition (0, open);

    // The message is sent even when the strip did not move, so the listener hears of every
    // release.
    sendChangeMessage();
}

void KeyBrd::dragTo (int y)
{
    const int top = getY() + y - dragStartY;
    // Adding the pointer's offset from the grab point keeps the grabbed pixel under the pointer;
    // the clamp keeps the top between the top bar and the closed place.
    setTopLeftPosition (0, juce::jmax (topBarHeight, juce::jmin (closedTop(), top)));
}

//==============================================================================
void KeyBrd::paint (juce::Graphics& g)
{
    const float s = scale;
    g.fillAll (juce::Colour (0xff965805));

    g.drawImage (handleImage, juce::Rectangle<float> (0.0f, 0.0f, (float) truncated (1191.0f * s), (float) truncated (20.0f * s)),
                 juce::RectanglePlacement::stretchToFit);

    for (const float x : { 89.0f, 139.0f })
        g.drawImage (wellImage, juce::Rectangle<float> ((float) truncated (x * s), (float) truncated (43.0f * s),
                                                        (float) truncated (43.0f * s), (float) truncated (116.0f * s)),
                     juce::RectanglePlacement::stretchToFit);
}

void KeyBrd::mouseMove (const juce::MouseEvent& e)
{
    const bool onHandle = (float) e.y < (float) handleHeightDesign * scale;
    setMouseCursor (onHandle ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void KeyBrd::mouseDown (const juce::MouseEvent& e)
{
    bringToFront();
    dragging = false;

    if ((float) e.y < (float) handleHeightDesign * scale)
    {
        dragStartY = e.y;
        dragging = true;
    }
}

void KeyBrd::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragTo (e.y);
}

void KeyBrd::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    snapPosition();
}

void KeyBrd::keyPlayMouseDown (int, int y)
{
    bringToFront();
    dragStartY = y;
    dragging = true;
}

void KeyBrd::keyPlayMouseDrag (int, int y)
{
    if (dragging)
        dragTo (y);
}

void KeyBrd::keyPlayMouseUp (int, int)
{
    if (! dragging)
        return;

    dragging = false;
    snapPosition();
}
