#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Asks the host window the editor is embedded in for the keyboard focus on
// every mouse press on a part of the editor that takes typing (see
// WindowPlatform::askEmbedderForKeyboardFocus), so typing after a click
// reaches the editor also when a host built on JUCE answers the window
// manager's focus request for that click with its own key proxy window.
// Listens to the editor and all its children only, never to the library
// window; message thread only, and it must die before the editor it watches.
class EmbedderFocus : private juce::MouseListener
{
public:
    explicit EmbedderFocus (juce::Component& editorToWatch);
    ~EmbedderFocus() override;

private:
    void mouseDown (const juce::MouseEvent&) override;

    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (EmbedderFocus)
};
