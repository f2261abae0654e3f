#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keys for the part of the editor the user clicked to type into (a
// text field, the keyboard player) when the host answers the window
// manager's focus request for that click after the editor took the focus.
//
// A host built on JUCE answers it with its own window: with its key proxy
// when it embeds the editor through XEmbed (its VST3 hosting), unless its
// embedding component has the focus, which the editor asks for on the click
// (WindowPlatform::askEmbedderForKeyboardFocus); with its own top-level window
// otherwise (its VST2 hosting): the editor then takes the focus back, once,
// if that happens within two seconds of the click while the mouse is still
// over it (JUCE may never see the editor's window focused in between, so no
// focus change tells of it: the focus is looked at a few times a second).
// Either way the keys typed next would otherwise go to the host and be lost.
//
// Listens to the editor and all its children only, never to the library
// window; message thread only, and it must die before the editor it watches.
class EmbedderFocus : private juce::MouseListener,
                      private juce::Timer
{
public:
    explicit EmbedderFocus (juce::Component& editorToWatch);
    ~EmbedderFocus() override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    // Gives the clicked part the focus again if the host has just taken it
    // to a window holding the editor's; whether it did.
    bool takeBackFromHost();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> clicked;
    int checksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (EmbedderFocus)
};
