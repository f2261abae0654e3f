#pragma once

#include "controls/ControlListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MidiCntrState;

// Told by the global-parameters page; the only code is globalsPageClose (the
// page's close box was pressed), with value 0.
class Global_Listener
{
public:
    virtual ~Global_Listener() = default;
    virtual void globalEvent (int code, int value) = 0;
};

enum GlobalPageEvent : int
{
    globalsPageClose = 2222
};

// One global parameter of the synthesizer on the globals page: a knob, a
// switch or a menu field. The value lives in MidiCntrState::globals (byte
// globalIndex, read as a signed 8-bit number); the row keeps no copy and reads
// it whenever it paints or edits, so a repaint is the whole refresh after a
// dump or an NRPN from the synth.
class GlbCont : public juce::Component,
                public juce::ChangeBroadcaster
{
public:
    enum Kind : int { menuField = 0, switchRow = 1, knob = 3 };

    static constexpr int numRows = 18;

    explicit GlbCont (MidiCntrState* state);
    ~GlbCont() override;

    // Takes position, size, kind, display type and range of that row (0..17)
    // and the images its kind needs. Other indices leave the row unset.
    void setup (int index);

    // Limits v to the row's range, stores it in the globals block and sends the
    // row's NRPN; an unchanged value stores and sends nothing.
    void setValue (int v);

    // The value in the globals block (0 before set-up).
    int getValue() const noexcept;

    // The caption left of a menu field or switch, drawn by the page into its
    // background, in the page's coordinates.
    void paintCaption (juce::Graphics& g, int captionWidth) const;

    // The value menu of a menu field; the choice is applied by applyMenuChoice.
    // Virtual so a headless test can see that a click opens it.
    virtual void showValueMenu();
    void applyMenuChoice (int menuId);

    // The item ids and texts the value menu offers (empty texts are left out).
    juce::PopupMenu buildValueMenu() const;

    // The text of a value for a display type ("" when that type has no text for
    // it and leaves it empty, the value in decimal when it has no entry).
    static juce::String valueText (int displayType, int value);

    // The fixed description of row index (0..17).
    struct RowInfo
    {
        const char* caption;
        int nrpn;
        int kind;
        int x, y, w, h;
        int maxValue;
        int displayType;
        int captionWidth;   // 0 for knobs, which draw their own caption
    };
    static const RowInfo& rowInfo (int index);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    MidiCntrState* midiState = nullptr;
    int displayType = 0;
    int globalIndex = -1;
    int minValue = 0, maxValue = 0;
    float baseX = 0, baseY = 0, baseW = 0, baseH = 0;
    juce::Image knobStrip, knobFace, fieldImage, switchStrip;
    int dragStartValue = 0;
    int width = 0, height = 0;
    int kind = menuField;
    bool dragging = false, menuArmed = false;
    int knobFrame = 0;
    int downY = 0, downX = 0;
    float scale = 1.0f;

    // The knob frame (0..60) for a value of a row with that maximum.
    static int knobFrameFor (int value, int maxValue);

private:
    juce::String caption() const;
    int nrpn() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlbCont)
};

// The "Global Settings:" page that the MIDI page opens with "GLOBALS": one row
// per global parameter of the synthesizer and a close box that asks the
// listeners (the MIDI page) to close it.
class Global_Container : public juce::Component
{
public:
    explicit Global_Container (MidiCntrState* state);
    ~Global_Container() override;

    void addListener (Global_Listener* listener);
    void removeListener (Global_Listener* listener);

    // True for a press, in page pixels, inside the close box.
    bool isInCloseBox (int x, int y) const noexcept;

    // Repaints the row of that global index; other indices do nothing.
    void refreshRow (int globalIndex);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::CriticalSection listenerLock;
    ListenerArray<Global_Listener> listeners { listenerLock };
    MidiCntrState* midiState = nullptr;
    std::array<GlbCont*, GlbCont::numRows> rows {};   // owned child components, index = global index
    juce::Image closeImage;
    juce::Image background;

private:
    juce::OwnedArray<GlbCont> ownedRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Global_Container)
};
