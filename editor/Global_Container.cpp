/*
 * Builds the globals page. Each GlbCont row comes from a fixed table of global parameters and
 * edits one byte of MidiCntrState::globals in place, sending that row's NRPN when the byte
 * changes. A row reads its byte every time it paints, so after the synth sends values the page
 * only needs to repaint one row (refreshRow) or the whole page. The page's frame, title, menu and
 * switch captions and close image are painted once per size into a cached background image. A
 * press in the close box goes to the Global_Listener objects as globalsPageClose.
 */
#include "Global_Container.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "core/MenuHelper.h"
#include "core/MidiCntrState.h"

#include <cmath>

namespace
{
    // The knob strip holds its frames side by side, each 47 pixels square and starting every 49
    // pixels, so frame n is read from x = n * 49; frames run 0..60.
    constexpr int knobFramePitch = 49;
    constexpr int knobFrameSize = 47;
    constexpr int lastKnobFrame = 60;

    // Rows by global index: the byte of the synth's global-parameter block, its
    // NRPN, control kind, place on the page, range and value texts.
    const GlbCont::RowInfo rowTable[GlbCont::numRows] = {
        { "COARSE",              384, GlbCont::knob,       44,  50,  64, 65, 24,   1,   0 },
        { "FINE",                385, GlbCont::knob,      114,  50,  64, 65, 100,  2,   0 },
        { "MIDI CHANNEL:",       386, GlbCont::menuField, 340,  50, 100, 30, 16,   3, 120 },
        { "MIDI CLOCK MODE",     388, GlbCont::menuField, 142, 128, 100, 30, 3,    4, 120 },
        { "MIDI PARAM SEND",     390, GlbCont::menuField, 142, 162, 100, 30, 2,    6, 120 },
        { "MIDI PARAM RECV",     391, GlbCont::menuField, 142, 196, 100, 30, 3,    7, 120 },
        { "MIDI CONTROLLER ENA", 394, GlbCont::switchRow, 172, 230,  40, 30, 1,    8, 150 },
        { "MIDI SYSEX ENABLE",   395, GlbCont::switchRow, 172, 264,  40, 30, 1,    8, 150 },
        { "MIDI OUT SELECT",     406, GlbCont::menuField, 384, 128, 100, 30, 1,   10, 120 },
        { "POLY CHAIN",          387, GlbCont::menuField, 384, 162, 100, 30, 6,   52, 120 },
        { "LOCAL CONTROL",       389, GlbCont::switchRow, 370,  78, 100, 30, 1,    8, 150 },
        { "AUDIO OUTPUT",        400, GlbCont::menuField, 626, 230, 100, 30, 1,   16, 120 },
        { "POT MODE",            404, GlbCont::menuField, 626, 128, 100, 30, 2,   11, 120 },
        { "DUMPER POLARITY",     397, GlbCont::menuField, 626, 162, 100, 30, 3,   71, 120 },
        { "PEDAL",               396, GlbCont::menuField, 626, 196, 100, 30, 3,   12, 120 },
        { "PRESSURE ENA",        393, GlbCont::switchRow, 414, 196,  40, 30, 1,    8, 150 },
        { "PRESSURE CURVE",      399, GlbCont::menuField, 384, 230, 100, 30, 3,   51, 120 },
        { "VELOCITY CURVE",      398, GlbCont::menuField, 384, 264, 100, 30, 3,   50, 120 },
    };

    // rowInfo returns this for an index outside 0..17, so caption() gives an empty text and nrpn()
    // gives 0 for a row that was never set up.
    const GlbCont::RowInfo emptyRow { "", 0, GlbCont::menuField, 0, 0, 0, 0, 0, 0, 0 };

    // Returns the text at position value in the list; a value below zero or past the list's end
    // comes back in decimal, so a byte outside the known choices still shows as a number, e.g.
    // pick ({ "OFF", "ON" }, 2) gives "2".
    juce::String pick (std::initializer_list<const char*> texts, int value)
    {
        if (! juce::isPositiveAndBelow (value, (int) texts.size()))
            return juce::String (value);

        return *(texts.begin() + value);
    }
}

//==============================================================================
GlbCont::GlbCont (MidiCntrState* state) : midiState (state) {}

GlbCont::~GlbCont() = default;

const GlbCont::RowInfo& GlbCont::rowInfo (int index)
{
    return juce::isPositiveAndBelow (index, numRows) ? rowTable[index] : emptyRow;
}

// An index out of range returns before globalIndex is set, so the row keeps -1: getValue then
// reads 0 and setValue does nothing.
void GlbCont::setup (int index)
{
    if (! juce::isPositiveAndBelow (index, numRows))
        return;

    const auto& row = rowTable[index];
    globalIndex = index;
    kind = row.kind;
    displayType = row.displayType;
    minValue = 0;
    maxValue = row.maxValue;
    // The base rectangle keeps the design position for paintCaption, while width and height are
    // what paint lays its drawing out in.
    baseX = (float) row.x;
    baseY = (float) row.y;
    baseW = (float) row.w;
    baseH = (float) row.h;
    width = row.w;
    height = row.h;

    // Only the images of the row's kind are loaded, and paint uses only those of its kind.
    if (kind == knob)
    {
        knobStrip = getSkinImage ("globals_knob_strip.png");
        knobFace = getSkinImage ("globals_knob_face.png");
    }
    else if (kind == switchRow)
    {
        switchStrip = getSkinImage ("globals_switch.png");
    }
    else
    {
        fieldImage = getSkinImage ("globals_field.png");
    }

    setBounds (row.x, row.y, row.w, row.h);
}

juce::String GlbCont::caption() const { return rowInfo (globalIndex).caption; }
int GlbCont::nrpn() const             { return rowInfo (globalIndex).nrpn; }

int GlbCont::getValue() const noexcept
{
    // With no state, or an index past the end of the globals block, the value reads as 0.
    if (midiState == nullptr || ! juce::isPositiveAndBelow (globalIndex, (int) midiState->globals.size()))
        return 0;

    // The synth's bytes are read as signed 8-bit numbers.
    return (int) (juce::int8) midiState->globals[(size_t) globalIndex];
}

void GlbCont::setValue (int v)
{
    if (midiState == nullptr || globalIndex < 0)
        return;

    // The value is clamped before the comparison, so a drag or wheel past either end stops at the
    // limit and sends nothing more. Example: COARSE (max 24) at 24 plus a wheel step clamps back
    // to 24, which equals the stored byte, so nothing is stored or sent.
    v = juce::jmax (minValue, juce::jmin (v, maxValue));

    if (v == getValue())
        return;

    // The byte is written before the NRPN goes out, so getValue during or after the send already
    // sees the new value.
    midiState->globals[(size_t) globalIndex] = (juce::uint8) v;
    midiState->sendNrpn (nrpn(), v);
    repaint();
}

juce::String GlbCont::valueText (int type, int value)
{
    switch (type)
    {
        // Types 1 and 2 show offsets: COARSE 0..24 reads -12..+12, and FINE 0..100 reads -50..+50.
        case 1:  return juce::String (value - 12);
        case 2:  return juce::String (value - 50);
        // MIDI channel: 0 means all channels and 1..16 name a channel. Above 16 the text is empty,
        // which leaves that value out of buildValueMenu; below 0 the value shows in decimal.
        case 3:
            if (value == 0)                  return "ALL CHANNELS";
            if (value >= 1 && value <= 16)   return "CHANNEL " + juce::String (value);
            if (value > 16)                  return {};
            return juce::String (value);
        case 4:  return pick ({ "INTERNAL", "INT + SEND", "EXTERNAL", "EXT + SEND" }, value);
        case 6:  return pick ({ "NRPN", "CC", "OFF" }, value);
        case 7:  return pick ({ "ALL", "NRPN", "CC", "OFF" }, value);
        case 8:  return pick ({ "OFF", "ON" }, value);
        case 10: return pick ({ "MIDI OUT", "MIDI THRU" }, value);
        case 11: return pick ({ "RELATIVE", "PASSTHRU", "JUMP" }, value);
        case 12: return pick ({ "FOOT CNTRL", "BREATH", "EXPRESSION", "VOLUME", "LP FILTER", "LP F. HALFf" }, value);
        case 16: return pick ({ "STEREO", "MONO" }, value);
        // Both curve types show 0..3 as CURVE 1..CURVE 4.
        case 50:
        case 51:
            if (value >= 0 && value <= 3)
                return "CURVE " + juce::String (value + 1);
            return juce::String (value);
        case 52: return pick ({ "OFF", "OUT 1", "OUT 4", "OUT 5", "OUT 8", "OUT 12", "OUT 16" }, value);
        case 71: return pick ({ "SUST OPEN", "SUST CLOSED", "ARP LATCH OP", "ARP LATCH CL" }, value);
        default: return juce::String (value);
    }
}

// Scales the value onto 0..300, divides by 5.35, limits the result to 0..60 and rounds it. Example
// with max 24: value 12 gives (300 - 12 * 12.5) / 5.35 = 28.04, frame 28; value 24 gives 56.07,
// frame 56; value 0 gives frame 0. A maximum of zero or less returns 0 before any division.
int GlbCont::knobFrameFor (int value, int max)
{
    if (max <= 0)
        return 0;

    const double frame = (300.0 - (double) (max - value) * (300.0 / (double) max)) / 5.35;
    // Halves go to the even frame (the default rounding mode).
    return (int) std::nearbyint (juce::jlimit (0.0, (double) lastKnobFrame, frame));
}

//==============================================================================
juce::PopupMenu GlbCont::buildValueMenu() const
{
    juce::PopupMenu menu;

    // Every value 0..maxValue gets id value + 1, because a dismissed menu reports 0;
    // applyMenuChoice takes the one off again. Example: MIDI CHANNEL (max 16) gives ids 1..17,
    // with ALL CHANNELS first.
    for (int i = 0; i <= maxValue; ++i)
    {
        const auto text = valueText (displayType, i);
        if (text.isNotEmpty())
            menu.addItem (i + 1, text, true, false);
    }

    return menu;
}

void GlbCont::showValueMenu()
{
    MenuHelper::showMenuAsync (buildValueMenu(),
                               juce::PopupMenu::Options().withTargetComponent (this),
                               this,
                               [this] (int id) { applyMenuChoice (id); });
}

void GlbCont::applyMenuChoice (int menuId)
{
    if (menuId > 0)
        setValue (menuId - 1);
}

//==============================================================================
void GlbCont::mouseDown (const juce::MouseEvent& e)
{
    // The press point is the origin the knob's drag is measured from.
    downX = e.x;
    downY = e.y;

    // A menu field is only armed here and its menu opens on release in mouseUp. A switch toggles
    // on the press: 0 becomes 1, and any other value becomes 0.
    if (kind == menuField)
    {
        menuArmed = true;
    }
    else if (kind == switchRow)
    {
        setValue (getValue() == 0 ? 1 : 0);
    }
    else if (kind == knob)
    {
        // The drag is measured from the value at the press, so clamping during the drag never adds
        // up.
        dragStartValue = getValue();
        dragging = true;
    }
}

void GlbCont::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || kind != knob)
        return;

    // Small ranges need a longer drag per step.
    const int d = maxValue >= 30 ? 2 : 15;
    // Moving right or up both raise the value, by one step per d pixels, with integer division
    // truncating toward zero. Example with d = 15: 30 pixels right and 15 up from 5 gives 30 / 15
    // + 5 - (-15) / 15 = 2 + 5 + 1 = 8.
    setValue ((e.x - downX) / d + dragStartValue - (e.y - downY) / d);
}

void GlbCont::mouseUp (const juce::MouseEvent&)
{
    // Read before the flags are cleared, so the menu opens only on a release that follows a press
    // on this field.
    const bool openMenu = kind == menuField && menuArmed;

    dragging = false;
    menuArmed = false;

    if (openMenu)
        showValueMenu();
}

void GlbCont::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Each wheel event moves one step, whatever its size.
    if (wheel.deltaY > 0)
        setValue (getValue() + 1);
    else if (wheel.deltaY < 0)
        setValue (getValue() - 1);
}

void GlbCont::paint (juce::Graphics& g)
{
    const float s = scale;
    const int value = getValue();

    if (kind == knob)
    {
        // The frame is worked out again from the stored byte on every paint.
        knobFrame = knobFrameFor (value, maxValue);
        // The 47-pixel knob starts 16 pixels left of the row's centre; for the 64-wide knobs that
        // is x 16.
        const int x0 = width / 2 - 16;

        g.drawImage (knobFace, x0, 0, knobFrameSize, knobFrameSize, 0, 0, knobFrameSize, knobFrameSize);
        g.drawImage (knobStrip, x0, 0, knobFrameSize, knobFrameSize,
                     knobFrame * knobFramePitch, 0, knobFrameSize, knobFrameSize);

        g.setColour (juce::Colours::white);
        g.setFont (arialFont (11.0f * s));
        // The value text and the caption both centre in the full row box, pushed down by 9 and 26
        // pixels.
        g.drawText (valueText (displayType, value), 0, 9, width, height, juce::Justification::centred, false);
        g.setFont (arialFont (12.0f * s));
        g.drawText (caption(), 0, 26, width, height, juce::Justification::centred, false);
    }
    else if (kind == switchRow)
    {
        // A value the switch cannot show (from the synth) draws nothing.
        if (value == 0)
            g.drawImage (switchStrip, 0, 0, 35, 22, 0, 0, 35, 22);
        else if (value == 1)
            g.drawImage (switchStrip, 0, 0, 35, 22, 36, 0, 35, 22);
    }
    else
    {
        // The field image's left 200 pixels are drawn and cut off at the row's width, then its
        // last 4 pixels are drawn at the right edge to close the box; on a 100-wide field that end
        // piece sits at x 96.
        g.drawImage (fieldImage, 0, 0, 200, 18, 0, 0, 200, 18);
        g.drawImage (fieldImage, width - 4, 0, 4, 18, 196, 0, 4, 18);

        g.setColour (juce::Colour (0xfff7d8d2));
        g.setFont (arialFont (12.0f * s));
        g.drawText (valueText (displayType, value), 0, 0, width, 18, juce::Justification::centred, false);
    }
}

void GlbCont::paintCaption (juce::Graphics& g, int captionWidth) const
{
    const float s = scale;
    g.setColour (juce::Colours::white);
    g.setFont (arialFont (12.0f * s));
    // Drawn into the page's background at the row's design x less the caption width, one pixel
    // lower. Example: MIDI CHANNEL at x 340 with width 120 puts its caption at x 220, y 51.
    g.drawText (caption(),
                (int) ((baseX - (float) captionWidth) * s), (int) ((baseY + 1.0f) * s), 200, (int) (18.0f * s),
                juce::Justification::centredLeft, false);
}

//==============================================================================
Global_Container::Global_Container (MidiCntrState* state)
    : midiState (state),
      background (juce::Image::RGB, 20, 20, true)
{
    // ownedRows owns each row, and rows gives the same pointer by global index. Each row is added
    // hidden, set up, then shown.
    for (int i = 0; i < GlbCont::numRows; ++i)
    {
        auto* row = ownedRows.add (new GlbCont (midiState));
        rows[(size_t) i] = row;
        addChildComponent (row);
        row->setup (i);
        row->setVisible (true);
    }

    closeImage = getSkinImage ("globals_close.png");
    // setSize triggers resized, which builds the background at this size; any later size change
    // builds it again.
    setSize (600, 400);
}

Global_Container::~Global_Container() = default;

void Global_Container::addListener (Global_Listener* listener)    { listeners.add (listener); }
void Global_Container::removeListener (Global_Listener* listener) { listeners.remove (listener); }

bool Global_Container::isInCloseBox (int x, int y) const noexcept
{
    const int w = getWidth();
    // The box spans x w-26..w-11 and y 9..24, around the close image drawn at w-25, 10.
    return x > w - 27 && x < w - 10 && y >= 9 && y <= 24;
}

void Global_Container::refreshRow (int globalIndex)
{
    if (juce::isPositiveAndBelow (globalIndex, GlbCont::numRows))
        rows[(size_t) globalIndex]->repaint();
}

void Global_Container::mouseDown (const juce::MouseEvent& e)
{
    if (isInCloseBox (e.x, e.y))
        listeners.call (this, [] (Global_Listener& l) { l.globalEvent (globalsPageClose, 0); });
}

void Global_Container::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void Global_Container::resized()
{
    // The size is at least 1 by 1, so a zero size still makes a valid image.
    const int w = juce::jmax (1, getWidth());
    const int h = juce::jmax (1, getHeight());

    // The frame, title and captions are drawn once per size; a row change
    // repaints only that row.
    background = juce::Image (juce::Image::RGB, w, h, true);
    juce::Graphics g (background);

    const auto frame = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (juce::Colour (0xdd000000));
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (juce::Colour (0xdd457089));
    g.drawRoundedRectangle (frame, 10.0f, 3.0f);

    g.setColour (juce::Colours::white);
    g.setFont (arialFont (16.0f, juce::Font::bold));
    g.drawText ("Global Settings:", 14, 4, 200, 30, juce::Justification::centredLeft, false);

    // Starts at 2 because rows 0 and 1 are the knobs, which draw their own captions in paint.
    for (int i = 2; i < GlbCont::numRows; ++i)
        rows[(size_t) i]->paintCaption (g, GlbCont::rowInfo (i).captionWidth);

    // The 30-pixel close image is drawn at half size into a 15-pixel square.
    g.drawImage (closeImage, w - 25, 10, 15, 15, 0, 0, 30, 30);
}
