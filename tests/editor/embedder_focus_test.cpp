// JUCE's window layer declares its display connection with this flag.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include "core/FileMan.h"
#include "editor/EmbedderFocus.h"
#include "librarian/WindowPlatform.h"
#include "support/GuiTestHelpers.h"
#include "support/MessagePump.h"
#include "support/TempSettingsFolder.h"

#include <optional>

#if JUCE_LINUX || JUCE_BSD

namespace
{
    // The part of a host built on JUCE that decides where the keys go, on a
    // display connection of its own as in a host process: a top-level window
    // with a 1x1 key proxy and a window to embed the editor in. Embedding
    // through XEmbed (its VST3 hosting) it follows
    // juce_linux_XEmbedComponent.cpp: an XEMBED_REQUEST_FOCUS from a client
    // that advertises _XEMBED_INFO gives the embedding component the keyboard
    // focus and the X focus to the client; the answer to the window manager's
    // WM_TAKE_FOCUS for a click then sets the X focus to the client while the
    // embedding component has the focus, else to the proxy. With the editor
    // a plain child of its top-level window (its VST2 hosting) the answer is
    // that top-level window.
    struct JuceLikeHost
    {
        JuceLikeHost()
        {
            display = x11->xOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            const auto root = x11->xRootWindow (display, x11->xDefaultScreen (display));
            top = createWindow (root, { 100, 100, 400, 300 });
            proxy = createWindow (top, { -1, -1, 1, 1 });
            embedder = createWindow (top, { 0, 0, 400, 300 });
            x11->xSelectInput (display, proxy, KeyPressMask);
            x11->xMapWindow (display, proxy);
            x11->xMapWindow (display, embedder);
            x11->xMapWindow (display, top);
            x11->xSync (display, False);
        }

        ~JuceLikeHost()
        {
            if (display != nullptr)
            {
                x11->xDestroyWindow (display, top);
                x11->xCloseDisplay (display);
            }
        }

        ::Window createWindow (::Window parent, juce::Rectangle<int> r)
        {
            XSetWindowAttributes attributes {};
            return x11->xCreateWindow (display, parent, r.getX(), r.getY(), (unsigned int) r.getWidth(),
                                       (unsigned int) r.getHeight(), 0, CopyFromParent, InputOutput,
                                       nullptr, 0, &attributes);
        }

        bool clientSpeaksXEmbed (::Window client)
        {
            const auto info = x11->xInternAtom (display, "_XEMBED_INFO", False);
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            const auto status = x11->xGetWindowProperty (display, client, info, 0, 2, False, info,
                                                         &type, &format, &items, &remaining, &data);
            const bool mapped = status == Success && format == 32 && items >= 2 && data != nullptr
                                && (reinterpret_cast<long*> (data)[1] & 1) != 0;

            if (data != nullptr)
                x11->xFree (data);

            return mapped;
        }

        // Handles what the host's connection received, then answers the
        // window manager's focus request for the click.
        void handleEventsAndTakeFocus (::Window client, bool xembed)
        {
            if (! xembed)
            {
                x11->xSetInputFocus (display, top, RevertToParent, CurrentTime);
                x11->xSync (display, False);
                return;
            }

            x11->xSync (display, False);
            const auto xembedMessage = x11->xInternAtom (display, "_XEMBED", False);

            while (x11->xPending (display) > 0)
            {
                XEvent e;
                x11->xNextEvent (display, &e);

                if (e.type == ClientMessage && e.xclient.window == embedder && e.xclient.message_type == xembedMessage
                    && e.xclient.format == 32 && e.xclient.data.l[1] == 3 && clientSpeaksXEmbed (client))
                {
                    embeddedHasFocus = true;
                    x11->xSetInputFocus (display, client, RevertToParent, CurrentTime);
                }
            }

            x11->xSetInputFocus (display, embeddedHasFocus ? client : proxy, RevertToParent, CurrentTime);
            x11->xSync (display, False);
        }

        juce::X11Symbols* x11 = juce::X11Symbols::getInstance();
        ::Display* display = nullptr;
        ::Window top = 0, proxy = 0, embedder = 0;
        bool embeddedHasFocus = false;
    };

    struct EmbeddedEditor : juce::Component
    {
        EmbeddedEditor()
        {
            addAndMakeVisible (field);
            setSize (400, 300);
        }

        void resized() override { field.setBounds (20, 20, 300, 30); }

        juce::TextEditor field;
        EmbedderFocus embedderFocus { *this };
    };

    // A key pressed as the server delivers it: to the window with the focus,
    // or to the given window (the one under the mouse inside the focused one).
    void pressKey (KeySym key, ::Window target = 0)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        auto* other = x11->xOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);

        ::Window focus = target;
        int revert = 0;

        if (focus == 0)
            x11->xGetInputFocus (other, &focus, &revert);

        XEvent e {};
        e.xkey.type = 2; // KeyPress, a name JUCE's headers take back
        e.xkey.display = other;
        e.xkey.window = focus;
        e.xkey.root = x11->xRootWindow (other, x11->xDefaultScreen (other));
        e.xkey.keycode = x11->xKeysymToKeycode (other, key);
        e.xkey.same_screen = True;
        x11->xSendEvent (other, focus, True, KeyPressMask, &e);

        e.xkey.type = KeyRelease;
        x11->xSendEvent (other, focus, True, KeyReleaseMask, &e);

        x11->xSync (other, False);
        x11->xCloseDisplay (other);
    }

    ::Window focusedWindow()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        ::Window focus = 0;
        int revert = 0;
        juce::X11Symbols::getInstance()->xGetInputFocus (display, &focus, &revert);
        return focus;
    }
}

// The host answers the window manager's focus request for a click with its
// key proxy or its own top-level window, after the editor took the focus:
// for a click into a text field, or while a dialog's text box that took the
// focus without a click shows (a save dialog opened from a menu). Asking the
// embedder for the focus makes the host's answer the editor's window; a host
// that does not speak XEmbed has its focus taken back, and the keys that
// reach the editor before that, with nothing focused in it, go to the box.
// A top-level window (the library window) asks nobody.
TEST (EmbedderFocusOnScreen, TypingReachesTheTextBoxOfTheEditorEmbeddedInAJuceHost)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    for (const bool xembed : { true, false })
    {
        for (const bool clicked : { true, false })
        {
            SCOPED_TRACE (juce::String (xembed ? "embedded through XEmbed" : "a child of the host's top-level window")
                          + (clicked ? ", the field clicked" : ", the field focused by a dialog"));

            JuceLikeHost host;
            ASSERT_NE (host.display, nullptr);

            EmbeddedEditor editor;
            editor.addToDesktop (0, (void*) (juce::pointer_sized_uint) (xembed ? host.embedder : host.top));
            editor.setVisible (true);
            ASSERT_TRUE (pumpUntil ([&] { return editor.isShowing(); }, 5000));
            pumpFor (300);

            const auto client = (::Window) (juce::pointer_sized_uint) editor.getWindowHandle();

            if (clicked)
            {
                clickOnScreen (editor, { 40, 35 });
            }
            else
            {
                juce::Desktop::setMousePosition (editor.getScreenBounds().getCentre());
                editor.field.grabKeyboardFocus();
                pumpFor (300);
            }

            host.handleEventsAndTakeFocus (client, xembed);
            juce::String typed;

            if (! clicked && ! xembed)
            {
                // Typed at once: the server gives it to the editor's window,
                // under the mouse inside the host's focused one.
                pressKey (XK_w, client);
                typed = "w";
            }

            pumpFor (300);

            EXPECT_EQ (host.embeddedHasFocus, xembed) << "the focus request reached the embedder";
            EXPECT_EQ (focusedWindow(), client);

            pressKey (XK_x);
            pumpUntil ([&] { return editor.field.getText().endsWith ("x"); }, 2000);
            EXPECT_EQ (editor.field.getText(), typed + "x");

            editor.removeFromDesktop();
        }
    }

    juce::Component topLevel;
    topLevel.setBounds (40, 40, 200, 120);
    topLevel.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    topLevel.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return topLevel.isShowing(); }, 5000));
    pumpFor (300);

    EXPECT_FALSE (WindowPlatform::askEmbedderForKeyboardFocus (topLevel));
}

// Return is the save dialog's OK only where the letters of a name go. JUCE
// may leave a window's focus on something behind the dialog (it hands the
// focus back to what had it when the window last lost it, such as the button
// that opened the dialog): the letters typed are then lost, and Return must
// not save under the name offered. In the name box, both save under the
// name typed. Real key events, as the server sends them: a button's shortcut
// goes by the keys it sees held down.
TEST (FileDialogOnScreen, ReturnSavesOnlyWhereTheLettersOfTheNameGo)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    TempSettingsFolder temp;

    for (const bool focusBehind : { false, true })
    {
        SCOPED_TRACE (focusBehind ? "the focus on a button behind the dialog" : "the focus in the name box");

        juce::Component window;
        juce::TextButton behind ("FILE");
        window.addAndMakeVisible (behind);
        behind.setBounds (10, 10, 80, 24);
        window.setBounds (20, 20, 800, 600);
        ASSERT_TRUE (showFocusedOnDesktop (window));

        FileMan files;
        files.useNativeDialog = false;
        std::optional<juce::File> chosen;
        files.chooseFile (fileSaveLibrary, &window, [&] (const juce::File& f) { chosen = f; }, "Untitled");

        if (focusBehind)
            behind.grabKeyboardFocus();

        // Escape last: it cancels a dialog still open, whatever has the focus.
        const KeySym keys[] = { XK_a, XK_b, XK_Return, XK_Escape };

        for (const auto key : keys)
            pressKey (key);

        ASSERT_TRUE (pumpUntil ([&] { return chosen.has_value(); }, 5000));
        EXPECT_EQ (chosen->getFullPathName(), focusBehind ? juce::String() : temp.folder.getChildFile ("ab.m_l").getFullPathName());

        window.removeFromDesktop();
        dispatchQueuedMessages();
    }
}

#endif
