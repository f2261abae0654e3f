/*
 * Draws and edits one sequencer track, whose width is split into equal step columns of one
 * sixteenth each. setGeometry stores the unscaled placement, and setScale turns it into pixel
 * sizes and the units xUnit and yUnit used by every drawing and hit test. Step values live in four
 * arrays. currentValues is the latest known value, shownValues is what is drawn, sendValues is the
 * last value sent, and savedValues is the value set aside when a header click switched the step to
 * RST. Clicks, drags and wheel turns send through sendStep to the processor parameter for that
 * track and step. A drag or a header click leaves shownValues alone, so the picture follows once
 * setStepValue or loadSteps brings the value in.
 */
#include "SeqClass.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "core/NuvrelAudioProcessor.h"

#include <cmath>

namespace
{
    // The track background is drawn for a 522-pixel design track whose
    // picture is 458 wide; the grid, boxes and bars are measured in units of
    // that design.
    constexpr int designWidth = 522;
    constexpr int designHeight = 155;
    // The source rectangle in paint is 458 by 155 and is stretched over the whole track.
    constexpr int backgroundWidth = 458;

    const juce::Colour gridColour       { 0xff404040 };
    const juce::Colour barFill          { 0x252287a0 };
    const juce::Colour headerFill       { 0xff0d0d0d };
    const juce::Colour headerBevelDark  { 0xff4e4e4e };
    const juce::Colour headerBevelLight { 0xff565656 };
    const juce::Colour headerLit        { 0xff00ffff };
    const juce::Colour headerDim        { 0xff007777 };
    const juce::Colour labelFrame       { 0xff0d0d0d };
    const juce::Colour labelFill        { 0xff4797ee };
    const juce::Colour labelBevelLight  { 0xff0000ff };
    const juce::Colour labelBevelDark   { 0xff133254 };

    void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box)
    {
        // The text is drawn centred and is not shortened with an ellipsis when it does not fit.
        g.drawText (text, box, juce::Justification::centred, false);
    }
}

SeqClass::SeqClass (NuvrelAudioProcessor* processorToUse, int trackNumber)
    : processor (processorToUse),
      track (trackNumber)
{
    background = getSkinImage ("seq_track.png");
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

SeqClass::~SeqClass() = default;

void SeqClass::addListener (SeqClassListener* listener)
{
    listeners.add (listener);
}

void SeqClass::setGeometry (int x, int y, int w, int h)
{
    baseX = x;
    baseY = y;
    baseW = w;
    baseH = h;
    // The current scale is reapplied, so new geometry keeps the zoom already set.
    setScale (scale);
}

void SeqClass::setScale (float s)
{
    scale = s;
    W = (float) baseW * s;
    H = (float) baseH * s;
    scaledX = (float) baseX * s;
    scaledY = (float) baseY * s;
    // At a 522 by 155 base and scale 2, W is 1044, H is 310, stepWidth is 65 (from 65.25), and
    // xUnit and yUnit are both 2.
    stepWidth = (int) (W * 0.0625f);
    xUnit = W / (float) designWidth;
    yUnit = H / (float) designHeight;
    setBounds ((int) scaledX, (int) scaledY, (int) W, (int) H);
}

int SeqClass::getMaxValue() const noexcept
{
    // Only the first track knows "OFF" (a rest); the others end at "RST".
    return track == 0 ? offValue : resetValue;
}

int SeqClass::stepAt (float x) const noexcept
{
    // The test is strict, so a pointer exactly on a column edge or past the last step gives -1.
    // With stepWidth 65, x = 65 gives -1 and x = 70 gives step 1.
    for (int i = 0; i < numSteps; ++i)
        if ((float) (i * stepWidth) < x && x < (float) ((i + 1) * stepWidth))
            return i;

    return -1;
}

int SeqClass::quantized (int value) const noexcept
{
    // The value is clamped first and then, when quantizing, an odd value is lowered by one. So 37
    // gives 36, 1 gives 0 and 130 gives 126.
    auto v = juce::jlimit (0, 127, value);

    if (quantize && v > 0 && (v & 1) != 0)
        --v;

    return v;
}

void SeqClass::setStepValue (int step, int value)
{
    if (! juce::isPositiveAndBelow (step, numSteps))
        return;

    const auto v = juce::jlimit (0, 127, value);
    currentValues[(size_t) step] = v;

    // currentValues is always updated, but the step is repainted only when the drawn value
    // changes.
    if (shownValues[(size_t) step] == v)
        return;

    shownValues[(size_t) step] = v;
    repaintStep (step);
}

void SeqClass::loadSteps (const juce::uint8* sixteenBytes)
{
    if (sixteenBytes == nullptr)
        return;

    for (size_t s = 0; s < (size_t) numSteps; ++s)
    {
        // Bytes above 127 are capped; both the current and the shown copies take the value, and
        // one repaint covers all steps.
        const int v = juce::jmin (127, (int) sixteenBytes[s]);
        currentValues[s] = v;
        shownValues[s] = v;
    }

    repaint();
}

void SeqClass::setNoteNames (int destination)
{
    // Osc 1 Freq, Osc 2 Freq and Osc All Freq: the steps are pitches.
    const bool names = destination >= 1 && destination <= 3;

    // A repaint happens only when the naming actually switches.
    if (names == showNoteNames)
        return;

    showNoteNames = names;
    repaint();
}

void SeqClass::requestEdit()
{
    const int number = track;
    listeners.call (this, [number] (SeqClassListener& l) { l.seqClassEvent (editRequestCode, number); });
}

juce::String SeqClass::noteName (int value)
{
    static const char* const names[] = { "C", "C+", "C#", "C#+", "D", "D+", "D#", "D#+",
                                         "E", "E+", "F", "F+", "F#", "F#+", "G", "G+",
                                         "G#", "G#+", "A", "A+", "A#", "A#+", "B", "B+" };
    const int v = juce::jmax (0, value);
    // There are 24 names per octave number. For example, 50 gives names[2] and octave 2, so "C#2";
    // negative values show as "C0".
    return juce::String (names[v % 24]) + juce::String (v / 24);
}

void SeqClass::sendStep (int step, int value, bool endGestureNow)
{
    // The value is clamped to this track's maximum. For track 1 and step 3 the parameter is
    // firstStepParameter + numSteps + 3. Header clicks end the gesture at once, while drags and
    // wheel turns leave it open.
    const auto v = juce::jlimit (0, getMaxValue(), value);
    sendValues[(size_t) step] = v;
    currentValues[(size_t) step] = v;

    if (processor != nullptr)
        processor->setSynthParameter (firstStepParameter + numSteps * track + step, v, endGestureNow, true);
}

void SeqClass::repaintStep (int step)
{
    repaint (step * stepWidth, 0, stepWidth, (int) H);
}

//==============================================================================
void SeqClass::clickHeader (int s)
{
    const auto i = (size_t) s;
    const int u = shownValues[i];
    const bool hasOff = getMaxValue() >= offValue;

    // Showing RST: a track without OFF gets its saved value back. On the first track, the step
    // goes to OFF, or to RST again while quantizing, unless OFF was the last value sent, in which
    // case OFF is sent again.
    if (u == resetValue)
    {
        if (! hasOff)
            sendValues[i] = quantized (savedValues[i]);   // no "OFF" here: back to the value
        else if (sendValues[i] != offValue)
            sendValues[i] = quantize ? resetValue : offValue;
    }
    else if (u == offValue)
    {
        sendValues[i] = quantized (savedValues[i]);
    }
    else
    {
        // Showing an ordinary value: that value is kept for the way back, and RST is sent.
        savedValues[i] = u;
        sendValues[i] = resetValue;
    }

    sendStep (s, sendValues[i], true);
}

void SeqClass::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so a thumbnail click, a click between steps or a header click never starts a
    // drag.
    dragging = false;

    if (viewMode == thumbnailView)
    {
        requestEdit();
        return;
    }

    currentStep = stepAt (e.position.x);

    if (currentStep < 0)
        return;

    // The top 15 design units of each column are the RST/OFF header box.
    if (e.position.y < 15.0f * yUnit)
    {
        clickHeader (currentStep);
        return;
    }

    dragging = true;
}

void SeqClass::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || yUnit <= 0.0f)
        return;

    // The pointer asks for the value whose label is centred under it.
    const float raw = 125.0f - (e.position.y / yUnit - 23.0f);
    // With yUnit 1, a pointer at y = 60 gives 125 - 37 = 88, and one at y = 23 gives 125.
    const int v = juce::jlimit (0, (int) highestDragValue, (int) raw);

    if (drawMode == penMode)
        currentStep = stepAt (e.position.x);

    const int s = currentStep;

    if (s < 0)
        return;

    // Compared with the step's value as it stands now (a wheel turn, header
    // click or arriving value may have changed it since the last drag event).
    const int value = juce::jmin (quantized (v), getMaxValue());

    // An unchanged value is not sent again, so holding still sends nothing.
    if (currentValues[(size_t) s] == value)
        return;

    sendStep (s, value, false);
}

void SeqClass::mouseUp (const juce::MouseEvent&) {}

void SeqClass::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    currentStep = stepAt (e.position.x);

    if (currentStep < 0)
        return;

    const int s = currentStep;
    // While quantizing, the wheel moves in steps of 2, which keeps values even. For example, 60
    // goes up to 62, 126 cannot go up because 128 is out of range, and 1 cannot go down.
    const int stepSize = quantize ? 2 : 1;
    const int u = shownValues[(size_t) s];
    int target = u;

    if (wheel.deltaY > 0 && u + stepSize < 128)
        target = juce::jmin (quantized (u + stepSize), getMaxValue());
    else if (wheel.deltaY < 0 && u - stepSize >= 0)
        target = quantized (u - stepSize);

    if (target == u)
        return;

    // The wheel changes the picture itself, unlike a drag, which waits for the value to come back.
    shownValues[(size_t) s] = target;
    repaintStep (s);
    sendStep (s, target, false);
}

void SeqClass::resized() {}

//==============================================================================
juce::String SeqClass::textFor (int value) const
{
    // RST is checked before the OFF range, so the reset value never reads as OFF.
    if (value == resetValue)
        return "RST";

    if (value >= offValue)
        return "OFF";

    return showNoteNames ? noteName (value) : juce::String (value);
}

void SeqClass::paintGrid (juce::Graphics& g) const
{
    // Since xUnit is W / 522, this test fails only when W is zero or negative.
    if (! (W - 6.0f * xUnit > 3.0f * xUnit))
        return;

    g.setColour (gridColour);

    const int left = (int) (3.0f * xUnit);
    const int right = (int) (W - 6.0f * xUnit);
    const int bottom = (int) H;

    auto horizontal = [&] (int k)
    {
        const int y = (int) ((float) k * yUnit + 4.0f * yUnit);
        g.fillRect (left, y, right - left, 1);
    };

    if (viewMode == editedView)
    {
        // The edited view draws 56 horizontal lines, 3 units apart, plus a vertical line through
        // each step's centre. The thumbnail view draws only 6 lines, 24 units apart.
        for (int k = 12; k <= 177; k += 3)
            horizontal (k);

        const int top = (int) (30.0f * xUnit);

        for (int i = 0; i < numSteps; ++i)
        {
            const int x = (int) ((float) (i * stepWidth + stepWidth / 2) + 2.0f * xUnit);
            g.fillRect (x, top, 1, bottom - top);
        }
    }
    else
    {
        for (int k = 24; k <= 144; k += 24)
            horizontal (k);
    }
}

void SeqClass::paintHeaderBox (juce::Graphics& g, juce::Rectangle<int> box, int value) const
{
    if (box.isEmpty())
        return;

    g.setColour (headerFill);
    g.fillRect (box);

    // Inset bevel: darker bottom and right, lighter top and left.
    g.setColour (headerBevelDark);
    g.drawRect (box, 1);
    g.setColour (headerBevelLight);
    g.fillRect (box.getX(), box.getY(), box.getWidth(), 1);
    g.fillRect (box.getX(), box.getY(), 1, box.getHeight());

    // Every header shows a word: "OFF" only for the exact OFF value and "RST" otherwise. The
    // bright colour marks a step that is in that state, and the dim colour marks one that is not.
    g.setColour (value >= resetValue ? headerLit : headerDim);
    g.setFont (arialFont (11.0f * xUnit));
    drawCentred (g, value == offValue ? "OFF" : "RST", box);
}

void SeqClass::paintValueLabel (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text) const
{
    if (box.isEmpty())
        return;

    // Below 0.2 units, a track about 104 pixels wide or less, the label is a plain filled box with
    // no frame or text.
    if (xUnit < 0.2f)
    {
        g.setColour (labelFill);
        g.fillRect (box);
        return;
    }

    g.setColour (labelFrame);
    g.fillRect (box);

    const auto inner = box.reduced (1);
    g.setColour (labelFill);
    g.fillRect (inner);
    g.setColour (labelBevelLight);
    g.fillRect (inner.getX(), inner.getY(), inner.getWidth(), 1);
    g.fillRect (inner.getX(), inner.getY(), 1, inner.getHeight());
    g.setColour (labelBevelDark);
    g.fillRect (inner.getX(), inner.getBottom() - 1, inner.getWidth(), 1);
    g.fillRect (inner.getRight() - 1, inner.getY(), 1, inner.getHeight());

    g.setColour (juce::Colours::white);
    g.setFont (arialFont (11.0f * xUnit));
    drawCentred (g, text, box);
}

void SeqClass::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, 0, 0, (int) W, (int) H, 0, 0, backgroundWidth, designHeight);

    paintGrid (g);

    const int boxW = (int) (W * 0.0625f - 2.0f * xUnit);
    const int boxH = (int) (13.0f * yUnit);
    // At H = 155 and yUnit 1, one value is one pixel. Then u = 100 gives t = 25 + 17 = 42, a bar
    // top of 55 and a bar height of 155 - 55 - 5 = 95.
    const float pixelsPerValue = (H - 30.0f * yUnit) / 125.0f;
    const int headerY = (int) (2.0f * yUnit);
    const int footer = (int) (5.0f * yUnit);

    for (int i = 0; i < numSteps; ++i)
    {
        const int u = shownValues[(size_t) i];
        valueTexts[(size_t) i] = textFor (u);

        paintHeaderBox (g, { i * stepWidth + 1, headerY, boxW, boxH }, u);

        // RST and OFF steps draw only their header box, with no bar or label.
        if (u >= resetValue)
            continue;

        const int t = (int) ((float) (int) ((float) (125 - u) * pixelsPerValue) + 17.0f * yUnit);
        const int left = (int) ((float) (i * stepWidth) + xUnit);
        const int top = boxH + t;
        const int barHeight = (int) (H - (float) top - (float) footer);

        if (barHeight > 0 && boxW > 0)
        {
            g.setColour (barFill);
            g.fillRect (left, top, boxW, barHeight);
            g.setColour (juce::Colours::black);
            g.drawRect (left, top, boxW, barHeight, 1);
        }

        paintValueLabel (g, { left, t, boxW, boxH }, valueTexts[(size_t) i]);
    }
}
