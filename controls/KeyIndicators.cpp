/*
 * Implements the keyboard's velocity bar and octave picture. The bar keeps velocity in 0..127 and
 * mirrors each change into state->keyboardVelocity. The picture converts between notes and picture
 * pixels, both to shade what lies outside the 65-note window and to move that window by octaves
 * when clicked. Both draw at a scale their owner writes straight into the field.
 */
#include "KeyIndicators.h"

#include "SkinFonts.h"
#include "SkinImages.h"
#include "core/MidiCntrState.h"

namespace
{
    int truncated (float v) noexcept { return (int) v; }
}

//==============================================================================
VelIndClass::VelIndClass (MidiCntrState* s)
    : state (s)
{
    boxImage = getSkinImage ("velocity_box.png");
    setSize (70, 118);
}

void VelIndClass::setVelocity (int v)
{
    // An unchanged value neither writes the state nor repaints.
    v = juce::jlimit (0, 127, v);

    if (v == velocity)
        return;

    velocity = v;

    if (state != nullptr)
        state->keyboardVelocity = v;

    repaint();
}

// At s = 1, only presses left of x 40 start a drag.
void VelIndClass::mouseDown (const juce::MouseEvent& e)
{
    // Only the bar and the number take drags; the caption's right part does not.
    dragging = (float) e.x < 40.0f * scale;
}

void VelIndClass::mouseDrag (const juce::MouseEvent& e)
{
    // y is in the indicator's own pixels: y 0 gives 127, y 27 gives 100, and from y 127 down
    // setVelocity clamps the value to 0.
    if (dragging)
        setVelocity (127 - e.y);
}

void VelIndClass::paint (juce::Graphics& g)
{
    const float s = scale;
    // velocity starts at -1, so the bar is drawn from a clamped copy.
    const int v = juce::jlimit (0, 127, velocity);

    g.drawImage (boxImage, juce::Rectangle<float> (26.0f * s, 16.0f * s, 27.0f * s, 13.0f * s),
                 juce::RectanglePlacement::stretchToFit);

    const juce::Rectangle<float> bar (0.0f, 16.0f * s, 15.0f * s, 103.0f * s);
    const float corner = 3.0f * s;

    g.setColour (juce::Colour (0x66374c53));
    g.fillRoundedRectangle (bar, corner);

    // The empty part of the bar, from the top.
    g.setColour (juce::Colour (0xff101010));
    // At v = 100 and s = 1 the dark part is 27 * 103 / 127, about 21.9 pixels, which leaves about
    // 81 pixels lit below it.
    g.fillRoundedRectangle (bar.withHeight ((float) (127 - v) * 103.0f * s / 127.0f), corner);

    g.setColour (juce::Colour (0xff4d5051));
    g.drawRoundedRectangle (bar, corner, 1.6f * s);

    g.setColour (juce::Colour (0xff76bdd2));
    g.setFont (arialFont (11.0f * s));
    g.drawText (juce::String (velocity), juce::Rectangle<float> (26.0f * s, 16.0f * s, 25.0f * s, 13.0f * s),
                juce::Justification::centred, true);

    g.setColour (juce::Colours::white);
    g.setFont (arialFont (10.0f * s));
    g.drawText ("Note Velocity", juce::Rectangle<float> (0.0f, 0.0f, 80.0f * s, 13.0f * s),
                juce::Justification::centredLeft, true);
}

//==============================================================================
OctaveKeyClass::OctaveKeyClass (MidiCntrState* s)
    : state (s)
{
    rangeImage = getSkinImage ("octave_range.png");
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setSize (imageWidth, imageHeight);
}

void OctaveKeyClass::setRangeStart (int note)
{
    // Note 5 gives 0, note 30 gives 24, and note 100 gives 84, which is capped to 72.
    rangeStart = note < 12 ? 0 : juce::jmin (72, (note / 12) * 12);
    repaint();
}

int OctaveKeyClass::noteToX (int n)
{
    // The double modulo keeps the position in 0..11 for negative notes; note 26 maps to 50 + 6 =
    // 56.
    static constexpr int inOctave[12] = { 0, 4, 6, 9, 10, 11, 14, 16, 20, 22, 23, 26 };
    const int octave = n / 12;
    const int position = ((n % 12) + 12) % 12;
    return 25 * octave + inOctave[position];
}

int OctaveKeyClass::xToNote (float p)
{
    static constexpr int semitonesAfterWhite[7] = { 0, 1, 2, 2, 3, 4, 5 };

    // Trace: p = 100 gives w of about 27.99, octave 3, r 6 and extra 5, so the note is 32 + 15 =
    // 47.
    const float w = p / 3.573f;     // white keys from the left of the picture
    const int octave = truncated (w / 7.0f);
    const int r = truncated (w - 7.0f * (float) octave);
    const int extra = (r >= 1 && r <= 6) ? semitonesAfterWhite[r] : 0;

    return truncated (w + (float) extra) + 5 * octave;
}

void OctaveKeyClass::selectAt (int x)
{
    if (x < 0 || x > getWidth() || scale <= 0.0f)
        return;

    // At scale 0.7, x = 100 gives p of about 125.4 and note 60, so the window starts at 60 and
    // keyboardOctave becomes 5.
    setRangeStart (xToNote ((float) x / scale - 25.0f * scale));

    if (state != nullptr)
        state->keyboardOctave = rangeStart / 12;
}

void OctaveKeyClass::mouseDown (const juce::MouseEvent& e) { selectAt (e.x); }
void OctaveKeyClass::mouseDrag (const juce::MouseEvent& e) { selectAt (e.x); }

void OctaveKeyClass::paint (juce::Graphics& g)
{
    const float o = scale;

    g.fillAll (juce::Colours::black);
    g.drawImage (rangeImage, juce::Rectangle<float> (0.0f, 0.0f, (float) truncated (269.0f * o), (float) truncated (18.0f * o)),
                 juce::RectanglePlacement::stretchToFit);

    // Everything outside the 65-note window is shaded.
    g.setColour (juce::Colour (0x66000000));

    const int height = truncated (18.0f * o);
    // At scale 0.7 and rangeStart 24, the window spans picture x 35 to 130.
    const int right = juce::jmax (0, truncated ((float) noteToX (rangeStart + windowSize) * o));
    g.fillRect (right, 0, juce::roundToInt (270.0f * o), height);
    g.fillRect (0, 0, truncated ((float) noteToX (rangeStart) * o), height);
}
