#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Keeps the keys for the part of the plug-in the user types into (a text
// field, the keyboard player) when the host takes the X focus for its own
// window: after the window manager's focus request for a click in the
// editor, which the host may answer after the editor took the focus, or
// while a dialog's text box shows (a file dialog's name, the write dialog's
// rename box, the library's name question), whichever click it answers.
//
// A host built on JUCE answers with its own window: with its key proxy when
// it embeds the editor through XEmbed (its VST3 hosting), unless its
// embedding component has the focus, which the editor asks for on a click
// into a text field (WindowPlatform::askEmbedderForKeyboardFocus; for a box
// that takes the focus without a click, a dialog's, it asks only where the
// editor is a window of its own: inside a host's window such a box is taken
// back as below); with its own top-level
// window otherwise (its VST2 hosting). Keys then reach the editor's window
// only while the mouse is over it, and JUCE, which saw its window lose the
// focus, has no component to give them to; anywhere else they go to the host.
// So:
// - after a click into a text field the editor takes the focus back, once, if
//   that happens within two seconds of the click while the mouse is still
//   over it (JUCE may never see the editor's window focused in between, so no
//   focus change tells of it: the focus is looked at a few times a second);
// - a text box that had the focus (the one typed into last) takes it back
//   whenever the host holds it while the box's window is the one the user
//   sees under the mouse, in the editor or in the library window, for as
//   long as the box shows and the user has not moved the focus on within its
//   window (looked at on each focus change JUCE sees and a few times a
//   second, as above);
// - keys that reach the box's window with nothing focused go to that box:
//   those typed before the focus came back, and those the X server hands to
//   the window under the mouse while the focus is on the root window (where
//   a window manager such as icewm leaves it) or on the host's window, so
//   the letters of a name go where its Return goes;
// - a focus JUCE moves within the box's window by itself goes back to the
//   box while nothing of the window covers it: as the window takes the X
//   focus again, JUCE hands it to what had it when the window last lost it,
//   which is not the box when the box took the focus from another window
//   meanwhile (the other instance's), and the name typed next would be lost.
// Only this editor's own boxes are kept (its editor's window, its library
// window and the dialogs in them): with two instances in one host, each
// keeps its own, and a box behind another window (the other instance's
// editor) never takes the focus, whatever the mouse crosses.
// A click into another application, or into the host outside the plug-in's
// windows, leaves the mouse elsewhere and the focus where it went; only a
// focus in the host's window, while a text box shows, follows the mouse back
// over the box's window (the dialog waits for that box's typing).
//
// Listens to the desktop's mouse presses and focus changes and to the keys
// that reach the kept box's window; message thread only, and it must die
// before the editor it watches and its windows.
class EmbedderFocus : private juce::MouseListener,
                      private juce::FocusChangeListener,
                      private juce::KeyListener,
                      private juce::Timer
{
public:
    // ownsWindow tells which desktop windows other than the one holding the
    // editor belong to this editor (its library window); none if empty.
    using WindowTest = std::function<bool (const juce::Component& window)>;

    explicit EmbedderFocus (juce::Component& editorToWatch, WindowTest ownsWindow = {});
    ~EmbedderFocus() override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void timerCallback() override;

    // A text box of this editor's own windows, which keeps the keys once it
    // had the focus.
    bool isKeptBox (juce::Component& c) const;

    // Keeps box (or none) and listens to the keys that reach its window.
    void setKept (juce::Component* box);

    // Gives target the focus again if the host has just taken it from
    // target's window while that window is the one under the mouse; whether
    // it did.
    bool takeBackFromHost (juce::Component* target);

    juce::Component& editor;
    WindowTest ownsWindow;
    juce::Component::SafePointer<juce::Component> clicked;
    juce::Component::SafePointer<juce::Component> kept;
    juce::Component::SafePointer<juce::Component> keptWindow;
    int checksLeft = 0;

    // A mouse press or a key the focused component left alone came in the
    // kept box's window since the box last took the focus.
    bool userActed = false;

    JUCE_DECLARE_NON_COPYABLE (EmbedderFocus)
};
