#pragma once

#include "ControlListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The look code of a VekBut.
enum class VekButStyle : int
{
    plain     = 5,     // drawn by the button itself; fires on mouse-down
    orangeTab = 130,   // orange inner text button; fires on its click
    orange    = 135,   // the same look in the write dialog
    grey      = 140    // grey inner text button; fires on its click and on the strip below it
};

// The push button of the whole editor: a caption, an id and a look. Every press
// reaches the change listeners first, then the button listeners, last added first.
class VekBut : public juce::Component,
               public juce::Button::Listener
{
public:
    VekBut (const juce::String& caption, int id, VekButStyle style);
    ~VekBut() override;

    // Prepares the look of the button's style and, when applyBounds is true,
    // sets its bounds to (x, y, w, h). The inner button of the looks 130, 135
    // and 140 is made on the first call and placed from w and h; later calls
    // only move and restyle it. A later setBounds leaves the inner button alone.
    void setup (int x, int y, int w, int h, bool applyBounds);

    void addListener (vekbutListener* listener);
    void addChangeListener (vekbutChangeListener* listener);

    // vekButChanged (this) to every change listener, then buttonPressed (id) to
    // every button listener. Stops as soon as a listener deletes this button;
    // returns false in that case.
    bool notifyListeners();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    juce::CriticalSection listenerLock;     // one lock for both arrays
    ListenerArray<vekbutListener> listeners { listenerLock };
    ListenerArray<vekbutChangeListener> changeListeners { listenerLock };

    juce::String caption;
    int id = 0;

    // Look 5 only.
    juce::Colour upperEdgeColour;
    juce::Colour lowerEdgeColour;
    juce::Colour normalColour;
    juce::Colour pressedColour;

    juce::Colour captionColour;
    juce::Colour pressedCaptionColour;
    int style = 0;
    float fontHeight = 13.0f;
    std::unique_ptr<juce::TextButton> innerButton;   // looks 130, 135 and 140
    bool pressed = false;                            // look 5: from mouse-down to mouse-up

private:
    bool hasInnerButton() const noexcept;
    bool firesOnOwnMouseDown() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekBut)
};
