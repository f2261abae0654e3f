/*
 * Implements one parameter control for a synth program parameter, drawn as a menu field, a lamp
 * switch, a centred lamp switch or a knob. setup fixes the parameter, range, style and design
 * rectangle and loads the style's skin images. setScale and setPosition turn the design rectangle
 * into pixel bounds. User gestures (clicks, drags, the wheel and menu choices) send a clamped
 * value to the processor through sendValue but do not change what is shown. The display changes
 * only when setValueAndText is called. While the control is inactive, that call defers the repaint
 * until setActive(true).
 */
#include "VekCont.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/ParDes.h"

#include <cmath>

namespace
{
    // A value menu leaves out the values the synth has no word for.
    const juce::String unusedValueText ("*/*");

    // Lamp cells of the lamp strip: off at x 0, on at x 36, each 37 x 20.
    constexpr int lampWidth = 37, lampHeight = 20, onLampX = 36;

    // The knob strip: frames 47 x 47 at a 49-pixel pitch.
    constexpr int knobSize = 47, knobPitch = 49, lastKnobFrame = 60;

    // Height in design pixels of the menu field's clickable strip; mouseDown and mouseUp compare
    // against it after scaling.
    constexpr int fieldHeight = 18;
}

// A static presenter shared by every control; when it is set, showValueMenu passes the menu to it
// instead of opening a popup.
VekCont::MenuPresenter VekCont::menuPresenter;

VekCont::VekCont (NuvrelAudioProcessor* p)
    : processor (p)
{
}

VekCont::~VekCont() = default;

void VekCont::setup (int newParamIndex, const juce::String& newCaption, int x, int y, int w, int h,
                     int newMin, int newMax, int newStyle, int newDisplayType)
{
    paramIndex = newParamIndex;
    caption = newCaption;
    minValue = newMin;
    // A maximum below the minimum is raised to the minimum, so the range is never inverted.
    maxValue = juce::jmax (newMin, newMax);
    style = newStyle;
    displayType = newDisplayType;
    baseX = (float) x;
    // The layout point's y is 16 below the top edge, so y 33 gives a top edge at 17.
    baseTop = (float) (y - 16);
    baseWidth = (float) w;
    baseHeight = (float) h;
    width = w;
    height = h;
    shownValue = 0;
    isSetUp = true;

    setBounds (x, y - 16, w, h);

    switch (style)
    {
        case VekContStyle::menuField:
            fieldBackground = getSkinImage ("field_background.png");
            fieldArrow = getSkinImage ("field_arrow.png");
            fieldFrame = getSkinImage ("field_frame.png");
            break;

        case VekContStyle::ledSwitch:
        case VekContStyle::centredLedSwitch:
            lampStrip = getSkinImage ("lamp_strip.png");
            break;

        case VekContStyle::knob:
            knobFace = getSkinImage ("knob_face.png");
            knobStrip = getSkinImage ("knob_strip.png");
            knobFrame = 0;
            // Stored when the style is knob.
            valueRange = maxValue - minValue;
            break;

        default:
            break;
    }
}

// Maps a value onto the knob strip. Range 0..127 gives frame 0 at 0, (300 - 63.5 * 300 / 127) /
// 5.35 = 28.04, rounded to 28, at 63.5, and 300 / 5.35 = 56.07, rounded to 56, at 127. An empty
// range always gives frame 0.
int VekCont::knobFrameFor (int value, int minimum, int maximum) noexcept
{
    const int range = maximum - minimum;

    if (range <= 0)
        return 0;

    // 300 degrees of travel over 56 frames: the top of the range reaches
    // frame 56, which the strip draws fully clockwise.
    const double x = (300.0 - (double) (range - (value - minimum)) * (300.0 / (double) range)) / 5.35;
    return (int) std::nearbyint (juce::jlimit (0.0, (double) lastKnobFrame, x));
}

void VekCont::setValueAndText (int value, const juce::String& text)
{
    // Because of the early return on an unchanged value, new text for the same value leaves the
    // old text shown.
    const int v = juce::jmax (minValue, juce::jmin (value, maxValue));

    if (v == shownValue)
        return;

    shownValue = v;

    if (style == VekContStyle::knob)
        knobFrame = knobFrameFor (v, minValue, maxValue);

    valueText = text;

    // While the control is inactive, the repaint is only recorded; setActive(true) performs it.
    if (active)
        repaint();
    else
        repaintPending = true;
}

void VekCont::sendValue (int value, bool endGestureNow)
{
    if (processor == nullptr || ! isSetUp)
        return;

    // Clamps the value again, so every path to the processor stays within minValue..maxValue;
    // nothing is sent before setup.
    processor->setSynthParameter (paramIndex, juce::jlimit (minValue, maxValue, value), endGestureNow, true);
}

void VekCont::setValueFromUser (int value)
{
    // Sends only when the clamped value differs from the displayed one; the displayed value itself
    // waits for setValueAndText.
    const int v = juce::jlimit (minValue, maxValue, value);

    if (v != shownValue)
        sendValue (v, false);
}

void VekCont::toggleValue()
{
    // Any nonzero value sends 0, and 0 sends 1.
    sendValue (shownValue == 0 ? 1 : 0, false);
}

juce::PopupMenu VekCont::buildValueMenu() const
{
    juce::PopupMenu menu;

    // Only the parameter's own range: a value below the minimum is one the
    // synth would refuse.
    for (int i = juce::jmax (0, minValue); i <= maxValue; ++i)
    {
        const auto text = ParDes::getValueText (displayType, i);

        if (text != unusedValueText)
            menu.addItem (i + 1, text, true, false);
    }

    return menu;
}

void VekCont::applyMenuChoice (int itemId)
{
    const int value = itemId - 1;

    // Rejects a dismissal (id 0) and any id whose value falls outside the current range.
    if (itemId <= 0 || value < minValue || value > maxValue)
        return;

    sendValue (value, true);
}

void VekCont::showValueMenu()
{
    auto apply = [this] (int itemId) { applyMenuChoice (itemId); };

    if (menuPresenter != nullptr)
    {
        menuPresenter (buildValueMenu(), MenuHelper::makeMenuCallback (this, nullptr, std::move (apply)));
        return;
    }

    MenuHelper::showMenuAsync (buildValueMenu(),
                               juce::PopupMenu::Options().withTargetComponent (this),
                               this, std::move (apply));
}

void VekCont::applyScaledBounds()
{
    // Each bound is truncated after scaling: at scale 0.5, baseX 811 becomes 405.
    setBounds ((int) (scale * baseX), (int) (scale * baseTop),
               (int) (scale * baseWidth), (int) (scale * baseHeight));
}

void VekCont::setScale (float newScale)
{
    scale = newScale;
    applyScaledBounds();
}

void VekCont::setPosition (int x, int y)
{
    baseX = (float) x;
    baseTop = (float) (y - 16);
    applyScaledBounds();
}

void VekCont::setActive (bool on)
{
    active = on;

    if (on && repaintPending)
    {
        repaintPending = false;
        repaint();
    }
}

void VekCont::setBackgroundFill (juce::Colour colour)
{
    fillBackground = true;
    backgroundColour = colour;
    setOpaque (true);
}

void VekCont::addListener (VekContListener* listener)
{
    listeners.add (listener);
}

//==============================================================================
void VekCont::mouseDown (const juce::MouseEvent& e)
{
    if (! isSetUp)
        return;

    // A right click cancels any drag and only reports the parameter and group to the listeners;
    // the value does not change.
    if (e.mods.isRightButtonDown())
    {
        dragging = false;
        const int param = paramIndex, section = group;
        listeners.call (this, [=] (VekContListener& l) { l.vekContEvent (rightClickEvent, param, section); });
        return;
    }

    downX = e.x;
    downY = e.y;

    switch (style)
    {
        case VekContStyle::menuField:
            // Arms the menu only for a press in the top strip; mouseUp opens the menu only if the
            // release is in that strip too.
            if ((float) e.y < (float) fieldHeight * scale)
                menuArmed = true;
            break;

        case VekContStyle::ledSwitch:
            // Only a press within 25 scaled pixels of the left edge, over the lamp, toggles the
            // switch.
            if ((float) e.x < 25.0f * scale)
                toggleValue();
            break;

        case VekContStyle::knob:
            dragStartValue = shownValue;
            dragging = true;
            break;

        case VekContStyle::centredLedSwitch:
        {
            // The hit zone is 20 design pixels wide and centred: a width of 110 gives c = 45, so
            // clicks strictly between 45 * scale and 65 * scale toggle.
            const int c = (width - 20) / 2;

            if ((float) c * scale < (float) e.x && (float) e.x < (float) (c + 20) * scale)
                toggleValue();
            break;
        }

        default:
            break;
    }
}

void VekCont::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Ranges with few steps need a longer travel per step.
    const int d = maxValue < 15 ? 15 : 1;
    // Right and up both raise the value, and integer division truncates toward zero. With maxValue
    // 127, moving 10 right and 5 up from 40 sends 55; with maxValue 7, 29 pixels right adds only
    // 1.
    setValueFromUser ((e.x - downX) / d - (e.y - downY) / d + dragStartValue);
}

void VekCont::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const bool openMenu = style == VekContStyle::menuField && menuArmed
                       && (float) e.y < (float) fieldHeight * scale;

    dragging = false;
    menuArmed = false;

    if (openMenu)
        showValueMenu();
}

void VekCont::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! isSetUp)
        return;

    int v = shownValue;

    // Each wheel event moves the value by exactly one step, whatever the size of deltaY; a zero
    // deltaY sends nothing.
    if (wheel.deltaY > 0.0f)
        ++v;
    else if (wheel.deltaY < 0.0f)
        --v;

    v = juce::jlimit (minValue, maxValue, v);

    if (v != shownValue)
        sendValue (v, false);
}

//==============================================================================
void VekCont::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (backgroundColour);

    if (! isSetUp)
        return;

    // Converts design coordinates to pixels with truncation.
    const auto s = [this] (int v) { return (int) ((float) v * scale); };
    const auto text = [&] (const juce::String& t, int x, int y, int w, int h, juce::Justification j)
    {
        g.drawText (t, s (x), s (y), s (w), s (h), j, false);
    };

    const int W = width, H = height;

    switch (style)
    {
        case VekContStyle::menuField:
        {
            // The background is always drawn 200 design pixels wide; the 100 x 17 frame is
            // stretched to the control's width.
            g.drawImage (fieldBackground, 0, 0, s (200), s (fieldHeight), 0, 0, 200, fieldHeight);
            g.drawImage (fieldArrow, s (W - 14), 0, s (14), s (fieldHeight), 0, 0, 14, fieldHeight);
            g.drawImage (fieldFrame, 0, 0, s (W), s (fieldHeight), 0, 0, 100, 17);

            g.setFont (arialFont (12.0f * scale));
            g.setColour (juce::Colour (0xffb6fffd));

            // The value keeps clear of the arrow: centred in the window left of
            // it, and a text too long for a narrow field is squeezed, not cut.
            g.drawFittedText (valueText, s (2), 0, s (W - 16), s (20), juce::Justification::centred, 1, 0.7f);
            g.setColour (juce::Colours::white);
            text (caption, 0, 10, W, H, juce::Justification::centred);
            break;
        }

        case VekContStyle::ledSwitch:
        case VekContStyle::centredLedSwitch:
        {
            const bool centred = style == VekContStyle::centredLedSwitch;
            const int x0 = centred ? (W - lampWidth) / 2 : 0;

            // Values other than 0 and 1 draw no lamp, only the caption.
            if (shownValue == 0)
            {
                g.drawImage (lampStrip, s (x0), 0, s (lampWidth), s (lampHeight), 0, 0, lampWidth, lampHeight);
            }
            else if (shownValue == 1)
            {
                g.drawImage (lampStrip, s (x0), 0, s (lampWidth), s (lampHeight), onLampX, 0, lampWidth, lampHeight);
                g.setColour (juce::Colour (0x33814141));
                g.fillRect (s (x0), 0, s (centred ? lampWidth - 1 : lampWidth), s (lampHeight));
            }

            g.setFont (arialFont (12.0f * scale));
            g.setColour (juce::Colours::white);

            // A caption beside the lamp sits on the lamp's centre line.
            if (centred)
                text (caption, 0, 10, W, H, juce::Justification::centred);
            else
                text (caption, lampWidth - 1, 0, W, juce::jmin (H, lampHeight), juce::Justification::centredLeft);
            break;
        }

        case VekContStyle::knob:
        {
            // The 47-pixel knob starts 16 left of the control's centre.
            const int x0 = W / 2 - 16;
            // The strip holds frames 0..59; the range never goes past 56.
            const int frame = juce::jlimit (0, lastKnobFrame - 1, knobFrame);

            g.drawImage (knobFace, s (x0), 0, s (knobSize), s (knobSize), 0, 0, knobSize, knobSize);
            g.drawImage (knobStrip, s (x0), 0, s (knobSize), s (knobSize), frame * knobPitch, 0, knobSize, knobSize);

            g.setColour (juce::Colours::white);
            g.setFont (arialFont (11.0f * scale));
            // The value text sits at design y 9 and the caption below it at y 21.
            text (valueText, 0, 9, W, H, juce::Justification::centred);
            g.setFont (arialFont (12.0f * scale));
            text (caption, 0, 21, W, H, juce::Justification::centred);
            break;
        }

        default:
            break;
    }
}
