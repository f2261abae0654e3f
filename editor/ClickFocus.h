#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keyboard focus where the user's last click put it, for the
// components that take typing: text fields and the computer keyboard player.
//
// On X11 a plug-in's window is a child of the host's window and gets the
// input focus only from JUCE's own request while it handles a mouse press.
// The focus-in event that answers it arrives after the click was handled,
// and JUCE then hands the focus back to whatever had it when the window last
// lost the focus (typically the button that opened a menu or a dialog), so the
// text field just clicked never sees a key. This puts the focus back on the
// clicked component when that happens, until the next click or key press.
// One per process (juce::SharedResourcePointer); message thread only.
class ClickFocus : private juce::MouseListener,
                   private juce::FocusChangeListener,
                   private juce::KeyListener
{
public:
    ClickFocus();
    ~ClickFocus() override;

    // Whether a click on this component should keep the focus on it.
    static bool takesTyping (const juce::Component& c);

    // The component a click on c gives the focus to, if it takes typing.
    static juce::Component* typingTargetOf (juce::Component* c);

    juce::Component* getClickedTarget() const noexcept { return clicked.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    void setClicked (juce::Component* target);

    juce::Component::SafePointer<juce::Component> clicked;

    JUCE_DECLARE_NON_COPYABLE (ClickFocus)
};
