#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How the library window stays above the plug-in's editor without covering
// every other window. JUCE has no call for it: its always-on-top flag puts a
// window above everything, the host's own dialogs and the system's file
// dialogs included, and on Linux JUCE cannot even change that flag in place
// (it destroys the X window and makes a new one). Instead the window is tied
// to the top-level window that holds the editor, as a dialog is to its main
// window: on Linux it is transient for it (WM_TRANSIENT_FOR), on Windows owned
// by it (not topmost). The window manager then keeps it above that window and
// lets any newer window (a host's dialog, a file dialog) open above it.
// One implementation per platform; message thread only.
namespace WindowPlatform
{
    // Ties `window` (on the desktop) to the top-level native window that
    // holds `anchor`. False when either has no native window yet, or the
    // platform has no such tie; nothing changes then.
    bool keepAboveTopLevelOf (juce::Component& window, juce::Component& anchor);

    // For a plug-in's editor embedded in a host's window: asks the host for
    // the keyboard focus the way an XEmbed client does: it sends the
    // embedder (the parent of its window) XEMBED_REQUEST_FOCUS.
    // A host built on JUCE answers the window manager's focus request for a
    // click with its own key proxy window unless its embedding component has
    // the focus, and that answer can come after the editor's own focus
    // request, so the keys typed next go to the proxy. Asked on the click,
    // the host gives its embedding component the focus and from then on
    // points the X focus at the editor's window. A host that
    // does not speak XEmbed ignores the message. False (and nothing sent)
    // for a top-level window or where windows are not X11's.
    bool askEmbedderForKeyboardFocus (juce::Component& editor);

    // Whether the keyboard focus is on the host's side of the editor: on the
    // top-level window that holds the editor's window or on any window inside
    // it (the host's own window, its key proxy, the editor's window), but not
    // on `window`'s native window nor on one inside it. A host built on JUCE
    // puts it there when it answers the window manager's focus request for a
    // click in the editor: with its own window (its VST2 hosting), or with
    // its key proxy or the editor's window (through XEmbed, its VST3 hosting).
    // `window` may be the editor itself or another window of the plug-in's
    // (the library window). False for any other window, or where windows are
    // not X11's.
    bool hostHasFocusAwayFrom (juce::Component& editor, juce::Component& window);

    // Whether `window`'s native window is what the user sees under the mouse
    // pointer: the topmost window there, or one inside it. A window that
    // merely contains the point may lie behind another one (another plug-in's
    // editor, a host's window). False where windows are not X11's.
    bool showsUnderPointer (juce::Component& window);
}
