/*
 * Draws an envelope as a five-point outline and turns drags on its three handles into new stage
 * values. Both setStage and a drag end in recompute, which rebuilds pointX/pointY in base pixels
 * and the scaled path that paint fills. A press on a handle records the stage values and the press
 * point. Each later move derives new values from those starting values, not from the previous
 * move, and sends a change message with eventCode dragEvent. A right press sends rightClickEvent
 * instead. While the graph is inactive, a stage change only marks a repaint, which setActive does
 * later.
 */
#include "Envel.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"

#include <cmath>

namespace
{
    // Half the side of a handle's sensitive box, in base pixels.
    constexpr float handleReach = 7.0f;

    // Drag travel per unit of a stage value, in pixels.
    constexpr double pixelsPerUnit = 1.5;

    // The sustain segment's fixed length, in units of the time scale.
    constexpr float sustainLength = 100.0f;

    // Under the default rounding mode nearbyint rounds halves to even: a travel of 0.75 px gives
    // 0.5 units, which rounds to 0, and 2.25 px gives 1.5, which rounds to 2.
    int roundHalfEven (double v) noexcept
    {
        return (int) std::nearbyint (v);
    }

    // The test is strict and in component pixels: centre and reach are base pixels scaled first,
    // so a point exactly on the box edge counts as outside.
    bool inside (float v, float centre, float reach, float scale) noexcept
    {
        return (centre - reach) * scale < v && v < (centre + reach) * scale;
    }
}

Envel::Envel()
    : backgroundImage (getSkinImage ("envelope_background.png")),
      glassImage (getSkinImage ("envelope_glass.png"))
{
    // paint fills every pixel first, so nothing behind the graph needs drawing.
    setOpaque (true);
    // Points and outline are valid before the first paint or handleAt, even if resized never
    // comes.
    recompute();
}

Envel::~Envel() = default;

void Envel::recompute()
{
    const float k = timeScale;
    // With the defaults, bottom is 16 + 54 = 70. The sustain level uses the same timeScale as the
    // times, so sustain 127 sits at 70 - 48 = 22, just under the peak at topY 16.
    const float bottom = topY + graphHeight;
    const float sustainY = bottom - k * sustain;

    // Times add up along x: the default attack 30 gives pointX[1] = 16 + 30 * 48/127 ≈ 27.3. The
    // sustain stretch keeps the same width whatever its level.
    pointX[0] = originX;
    pointX[1] = pointX[0] + k * attack;
    pointX[2] = pointX[1] + k * decay;
    pointX[3] = pointX[2] + sustainLength * k;
    pointX[4] = pointX[3] + k * release;

    pointY = { bottom, topY, sustainY, sustainY, bottom };

    // The stored points stay in base pixels and only the path is scaled, so handleAt scales the
    // points itself. Closing the path runs back along the bottom to the origin for the fill.
    outline.clear();
    outline.startNewSubPath (pointX[0] * scale, pointY[0] * scale);

    for (size_t i = 1; i < pointX.size(); ++i)
        outline.lineTo (pointX[i] * scale, pointY[i] * scale);

    outline.closeSubPath();
}

void Envel::setStage (int stage, int value)
{
    switch (stage)
    {
        case 0: attack = (float) value; break;
        case 1: decay = (float) value; break;
        case 2: sustain = (float) value; break;
        case 3: release = (float) value; break;
        // Any other stage number changes nothing and skips the recompute and repaint.
        default: return;
    }

    recompute();

    if (active)
        repaint();
    else
        repaintPending = true;
}

void Envel::setActive (bool on)
{
    active = on;

    if (on && repaintPending)
    {
        repaintPending = false;
        repaint();
    }
}

int Envel::handleAt (juce::Point<int> position) const noexcept
{
    const auto x = (float) position.x, y = (float) position.y;
    const float s = scale;
    const float bottom = topY + graphHeight;

    // The handles are tested in this order, so overlapping boxes go to the first. With decay 0 and
    // sustain near 127, the segment starts at the peak, and a press there picks attackPeak.
    if (inside (x, pointX[1], handleReach, s) && inside (y, topY, handleReach, s))
        return attackPeak;

    if (inside (x, pointX[4], handleReach, s) && inside (y, bottom, handleReach, s))
        return releaseEnd;

    // The segment's box covers its whole width, from the decay corner to the release start,
    // widened by the reach at both ends.
    if ((pointX[2] - handleReach) * s < x && x < (pointX[3] + handleReach) * s
        && inside (y, pointY[2], handleReach, s))
        return decaySustainSegment;

    return noHandle;
}

std::array<int, 4> Envel::stageValues() const noexcept
{
    return { (int) attack, (int) decay, (int) sustain, (int) release };
}

//==============================================================================
void Envel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (handleAt (e.getPosition()) != noHandle ? juce::MouseCursor::CrosshairCursor
                                                          : juce::MouseCursor::NormalCursor);
}

void Envel::mouseDown (const juce::MouseEvent& e)
{
    // This is cleared first, so a right press or a press off the handles ends any earlier grab,
    // and with it the drag text.
    grabbing = false;

    if (e.mods.isRightButtonDown())
    {
        eventCode = rightClickEvent;
        sendChangeMessage();
        return;
    }

    const int handle = handleAt (e.getPosition());

    if (handle == noHandle)
        return;

    grabZone = handle;
    downX = e.x;
    downY = e.y;
    startAttack = attack;
    startDecay = decay;
    startSustain = sustain;
    startRelease = release;
    grabbing = true;
}

void Envel::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // The flags are reset on every move, so they tell listeners only what this move changed.
    attackChanged = decayChanged = sustainChanged = releaseChanged = false;

    if (! grabbing)
        return;

    dragText = " ";

    if (e.x != lastX)
    {
        lastX = e.x;
        // Travel is 1.5 px per unit. For example, 15 px right of the press gives dx 10, so an
        // attack that started at 30 becomes 40, held within 0..timeMax.
        const int dx = roundHalfEven ((e.x - downX) / pixelsPerUnit);

        float* stage = nullptr;
        float start = 0.0f;
        bool* changed = nullptr;

        switch (grabZone)
        {
            case attackPeak:          stage = &attack;  start = startAttack;  changed = &attackChanged;  break;
            case decaySustainSegment: stage = &decay;   start = startDecay;   changed = &decayChanged;   break;
            case releaseEnd:          stage = &release; start = startRelease; changed = &releaseChanged; break;
            default: break;
        }

        if (stage != nullptr)
        {
            const auto v = (float) juce::jlimit (0, timeMax, roundHalfEven (start + dx));

            if (v != *stage)
            {
                *stage = v;
                *changed = true;
                dragText = juce::String ((int) v);
            }
        }
    }

    if (e.y != lastY)
    {
        lastY = e.y;
        // Screen y grows downward, so press minus now means dragging up raises the sustain. Only
        // the segment handle moves the sustain, and its value is appended after the time with " ,
        // ".
        const int dy = roundHalfEven ((downY - e.y) / pixelsPerUnit);

        if (grabZone == decaySustainSegment)
        {
            const auto v = (float) juce::jlimit (0, sustainMax, roundHalfEven (startSustain + dy));

            if (v != sustain)
            {
                sustain = v;
                sustainChanged = true;
                dragText = dragText + " , " + juce::String ((int) v);
            }
        }
    }

    if (attackChanged || decayChanged || sustainChanged || releaseChanged)
    {
        attack = std::trunc (attack);
        decay = std::trunc (decay);
        sustain = std::trunc (sustain);
        release = std::trunc (release);
        recompute();
        repaint();
        // The message is delivered later on the message thread, so eventCode must be set first for
        // the listener to tell a drag from a right-click.
        eventCode = dragEvent;
        sendChangeMessage();
    }
}

void Envel::releaseGrab()
{
    if (! grabbing)
        return;

    // paint shows the drag text only while grabbing, so this repaint removes it.
    grabbing = false;
    repaint();
}

void Envel::mouseUp (const juce::MouseEvent&)
{
    // The drag text stays until the next press on the graph.
}

void Envel::resized()
{
    recompute();
}

void Envel::paint (juce::Graphics& g)
{
    // Converts base pixels to component pixels, truncated. The 218 x 73 source pictures are
    // stretched into the scaled box placed at 4, 5.
    const auto s = [this] (float v) { return (int) (v * scale); };

    g.fillAll (juce::Colour (0xff3c4146));
    g.drawImage (backgroundImage, s (4.0f), s (5.0f), s (218.0f), s (73.0f), 0, 0, 218, 73);

    g.setColour (juce::Colour (0xff5f4405));
    g.fillPath (outline);
    g.setColour (juce::Colour (0xffc9910e));
    g.strokePath (outline, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (grabbing)
    {
        g.setFont (arialFont (11.0f));
        g.setColour (juce::Colours::white);
        // The text follows the last pointer position in component pixels and never starts above y
        // 15.
        g.drawText (dragText, lastX + 5, juce::jmax (lastY, 15), s (200.0f), s (20.0f),
                    juce::Justification::centredLeft, false);
    }

    // The glass is drawn faintly so the outline stays clear under it.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 76));
    g.drawImage (glassImage, s (4.0f), s (5.0f), s (218.0f), s (73.0f), 0, 0, 218, 73);
}
