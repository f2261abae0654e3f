#pragma once

#include "controls/ControlListeners.h"
#include "editor/FrontPanelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class NuvrelAudioProcessor;
class VekCont;

// Told when a parameter control is right-clicked: eventCode 100, the control's
// parameter number and its front-panel section (-1 for none).
class VekContListener
{
public:
    virtual ~VekContListener() = default;
    virtual void vekContEvent (int eventCode, int paramIndex, int group) = 0;
};

// The control of one synth program parameter: a knob, a lamp switch or a menu
// field. User input goes straight to NuvrelAudioProcessor::setSynthParameter,
// always inside the parameter's range; what the control shows changes only
// through setValueAndText, when the parameterChanged event comes back.
class VekCont : public juce::Component
{
public:
    static constexpr int rightClickEvent = 100;

    explicit VekCont (NuvrelAudioProcessor* processor);
    ~VekCont() override;

    // One row of a layout table. y is the layout point: the top edge is 16 above it.
    void setup (int paramIndex, const juce::String& caption, int x, int y, int w, int h,
                int minValue, int maxValue, int style, int displayType);

    // Shows a value (limited to the range) with its text; a value already on
    // display changes nothing. While inactive the repaint waits for setActive.
    void setValueAndText (int value, const juce::String& text);

    // Hands the value, limited to the range, to the processor unless it is the
    // value on display. The host's change gesture stays open (it ends 200 ms
    // after the last change).
    void setValueFromUser (int value);

    // Lamp switches: 1 when showing 0, else 0.
    void toggleValue();

    // Menu fields: shows the value menu without blocking; the choice later goes
    // to applyMenuChoice, unless this control is gone by then.
    void showValueMenu();

    // One item per value of the range whose text is not "*/*", with id value + 1.
    juce::PopupMenu buildValueMenu() const;

    // A menu result: id 0 (dismissed) or an id outside the range sends nothing.
    void applyMenuChoice (int itemId);

    void setScale (float newScale);
    void setPosition (int x, int y);
    void setActive (bool on);
    void setBackgroundFill (juce::Colour colour);
    void addListener (VekContListener* listener);

    // The knob frame (0..56 over the range) that shows a value.
    static int knobFrameFor (int value, int minValue, int maxValue) noexcept;

    // Where value menus appear. Empty: MenuHelper::showMenuAsync at this control.
    // A test puts its own here: it gets the menu and the callback to call with
    // the chosen id (the callback ignores a control deleted meanwhile).
    using MenuPresenter = std::function<void (juce::PopupMenu, std::function<void (int)>)>;
    static MenuPresenter menuPresenter;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    NuvrelAudioProcessor* processor;
    ListenerArray<VekContListener> listeners;
    int displayType = 0;
    int shownValue = -1;
    int paramIndex = -1;
    int minValue = 0, maxValue = 0;
    int group = FrontPanelLayout::noSection;
    bool fillBackground = false;
    juce::Colour backgroundColour;
    juce::String caption;
    float baseX = 0.0f, baseTop = 0.0f, baseWidth = 0.0f, baseHeight = 0.0f;
    bool active = true;
    bool repaintPending = false;
    juce::Image knobStrip, knobFace, fieldBackground, fieldArrow, fieldFrame, lampStrip;
    int dragStartValue = 0;
    int width = 0, height = 0;
    int style = VekContStyle::menuField;
    juce::String valueText;
    bool dragging = false, menuArmed = false;
    int knobFrame = 0;
    int downY = 0, downX = 0;
    int valueRange = 0;
    float scale = 1.0f;
    bool isSetUp = false;

private:
    void sendValue (int value, bool endGestureNow);
    void applyScaledBounds();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekCont)
};
