/*
 * Keeps a 0..127 wheel value together with its film-strip frame. Drags, mouse-wheel steps and the
 * pitch wheel's release all go through setValue, which clamps the value, drops unchanged values,
 * hands sent moves to send and repaints. send reaches the host, as MIDI or as a queued parameter,
 * and also the synth ports when they exist.
 */
#include "WheelCnt.h"

#include "SkinImages.h"
#include "core/MidiCntrState.h"

WheelCnt::WheelCnt (MidiCntrState* s, int initialValue, bool pitch)
    : state (s), isPitchWheel (pitch)
{
    filmStrip = getSkinImage ("wheel_film.png");
    // Clamped but not sent: building the wheel tells no one.
    value = juce::jlimit (minValue, maxValue, initialValue);
    frame = frameFor (value);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int WheelCnt::frameFor (int v) noexcept
{
    // 34 / 127 frames per unit, in integers so 127 lands exactly on the last frame.
    return juce::jlimit (0, numFrames - 1, v * (numFrames - 1) / 127);
}

void WheelCnt::setValue (int v, bool shouldSend)
{
    v = juce::jlimit (minValue, maxValue, v);

    // Repeated drag events on the same pixel therefore send nothing and cause no repaint.
    if (v == value)
        return;

    value = v;
    frame = frameFor (v);

    if (shouldSend)
        send (v);

    repaint();
}

void WheelCnt::send (int v)
{
    if (state == nullptr)
        return;

    const int channel = state->midiChannel.load();

    if (isPitchWheel)
    {
        // 0 gives 0, 64 gives 8192 (the 14-bit centre) and 127 gives 16256.
        const int bend = v * 128;

        if (state->isVst2)
            state->sendToHost (juce::MidiMessage::pitchWheel (juce::jlimit (1, 16, channel), bend));
        else
            state->queueHostParameter (HostParameterIndex::pitchBend, bend);

        if (state->ports != nullptr)
            state->ports->sendPitchBend (channel, bend);
    }
    else
    {
        if (state->isVst2)
            state->sendToHost (juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel), 1, v));
        else
            state->queueHostParameter (HostParameterIndex::modWheel, v);

        if (state->ports != nullptr)
            state->ports->sendController (channel, 1, v);
    }
}

void WheelCnt::setScale (float s)
{
    scale = s;
    // For example, scale 1.5 gives a size of 46 x 168 (46.5 truncated).
    setBounds ((int) (baseX * s), (int) (baseY * s), (int) (baseWidth * s), (int) (baseHeight * s));
}

void WheelCnt::mouseDown (const juce::MouseEvent& e)
{
    // The drag is measured from the press point and the value at the press, so the value follows
    // the total movement rather than adding up per-event steps.
    dragStartY = e.y;
    dragStartValue = value;
}

void WheelCnt::mouseDrag (const juce::MouseEvent& e)
{
    // One step per pixel; moving up raises the value.
    const int v = dragStartValue + dragStartY - e.y;

    if (v != value)
        setValue (v, true);
}

void WheelCnt::mouseUp (const juce::MouseEvent&)
{
    // A pitch wheel springs back to the centre; the modulation wheel stays.
    if (isPitchWheel)
        setValue (centre, true);
}

void WheelCnt::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Only the sign counts: each wheel event moves one step, however large its delta.
    if (wheel.deltaY > 0.0f)
        setValue (value + 1, true);
    else if (wheel.deltaY < 0.0f)
        setValue (value - 1, true);
}

void WheelCnt::paint (juce::Graphics& g)
{
    // The destination is the base 31 x 112 times scale, not the current bounds.
    g.drawImage (filmStrip,
                 0, 0, (int) (31.0f * scale), (int) (112.0f * scale),
                 frameStep * frame, 0, frameWidth, frameHeight);
}
