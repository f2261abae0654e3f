// The X11 declarations of JUCE's window layer (its display connection and
// the Xlib entry points it loaded) come with this flag.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowPlatform.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
    // JUCE's display connection, where JUCE has opened one.
    ::Display* displayIfOpen()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    ::Window nativeWindowOf (juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    bool hasProperty (::Display* display, ::Window window, Atom property)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;

        const auto status = x11->xGetWindowProperty (display, window, property, 0, 0, False, AnyPropertyType,
                                                     &type, &format, &items, &remaining, &data);
        if (data != nullptr)
            x11->xFree (data);

        return status == Success && type != None;
    }

    // The parent of `window` and the screen's root; false when the window is
    // gone (a host may destroy its window at any time).
    bool parentOf (::Display* display, ::Window window, ::Window& parent, ::Window& root)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (x11->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            x11->xFree (children);

        return true;
    }

    // A plug-in's editor is a child window inside the host's window, which a
    // reparenting window manager puts into a frame of its own. The window
    // manager knows the host's window, not the frame nor the editor's: that
    // is the outermost ancestor it marked with WM_STATE. Without one (no
    // window manager), the ancestor just below the root.
    ::Window managedTopLevel (::Display* display, ::Window window)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        const Atom wmState = x11->xInternAtom (display, "WM_STATE", True);
        ::Window managed = 0;

        for (;;)
        {
            ::Window root = 0, parent = 0;

            if (! parentOf (display, window, parent, root))
                return managed;

            if (wmState != None && hasProperty (display, window, wmState))
                managed = window;

            if (parent == 0 || parent == root)
                return managed != 0 ? managed : window;

            window = parent;
        }
    }
}

bool WindowPlatform::keepAboveTopLevelOf (juce::Component& window, juce::Component& anchor)
{
    auto* display = displayIfOpen();
    const auto own = nativeWindowOf (window);
    const auto anchorWindow = nativeWindowOf (*anchor.getTopLevelComponent());

    if (display == nullptr || own == 0 || anchorWindow == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window topLevel = managedTopLevel (display, anchorWindow);

    if (topLevel == 0 || topLevel == own)
        return false;

    // What XSetTransientForHint writes.
    x11->xChangeProperty (display, own, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*> (&topLevel), 1);
    x11->xFlush (display);
    return true;
}

bool WindowPlatform::askEmbedderForKeyboardFocus (juce::Component& editor)
{
    auto* display = displayIfOpen();
    const auto own = nativeWindowOf (editor);

    if (display == nullptr || own == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x11 = juce::X11Symbols::getInstance();

    ::Window root = 0, parent = 0;

    if (! parentOf (display, own, parent, root))
        return false;

    // A window the window manager manages (WM_STATE) or one directly on the
    // root is a top-level window, which has no embedder to ask.
    const Atom wmState = x11->xInternAtom (display, "WM_STATE", True);

    if (parent == 0 || parent == root || (wmState != None && hasProperty (display, own, wmState)))
        return false;

    // JUCE gives every window it creates _XEMBED_INFO (version 0, mapped),
    // which a host speaking XEmbed needs before it honours the request.
    const Atom xembed = x11->xInternAtom (display, "_XEMBED", False);
    constexpr long xembedRequestFocus = 3;

    XEvent event {};
    auto& message = event.xclient;
    message.type = ClientMessage;
    message.window = parent;
    message.message_type = xembed;
    message.format = 32;
    message.data.l[0] = CurrentTime;
    message.data.l[1] = xembedRequestFocus;

    x11->xSendEvent (display, parent, False, NoEventMask, &event);
    x11->xFlush (display);
    return true;
}

bool WindowPlatform::hostHasFocusAwayFrom (juce::Component& editor, juce::Component& window)
{
    auto* display = displayIfOpen();
    const auto editorWindow = nativeWindowOf (editor);
    const auto own = nativeWindowOf (window);

    if (display == nullptr || editorWindow == 0 || own == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x11 = juce::X11Symbols::getInstance();

    ::Window focus = 0;
    int revert = 0;
    x11->xGetInputFocus (display, &focus, &revert);

    if (focus == None || focus == PointerRoot)
        return false;

    const auto topLevel = managedTopLevel (display, editorWindow);

    if (topLevel == 0)
        return false;

    for (auto w = focus;;)
    {
        if (w == own)
            return false;

        if (w == topLevel)
            return true;

        ::Window root = 0, parent = 0;

        if (! parentOf (display, w, parent, root) || parent == 0 || parent == root)
            return false;

        w = parent;
    }
}

bool WindowPlatform::showsUnderPointer (juce::Component& window)
{
    auto* display = displayIfOpen();
    const auto own = nativeWindowOf (window);

    if (display == nullptr || own == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x11 = juce::X11Symbols::getInstance();

    // The server names, of a window's children, the topmost one holding the
    // pointer: from the root down, that is the window the user sees there
    // (a frame of the window manager's, then the client inside it). The
    // depth only bounds a tree that changes under the walk.
    auto w = x11->xDefaultRootWindow (display);

    for (int depth = 0; depth < 32; ++depth)
    {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;

        if (! x11->xQueryPointer (display, w, &root, &child, &rootX, &rootY, &x, &y, &buttons) || child == None)
            return false;

        if (child == own)
            return true;

        w = child;
    }

    return false;
}

#endif
