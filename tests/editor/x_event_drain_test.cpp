// JUCE's window layer declares its display connection with this flag.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include "editor/XEventDrain.h"
#include "support/GuiTestHelpers.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
    struct CountsClicks : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        void mouseUp (const juce::MouseEvent&) override   { ++ups; }
        int downs = 0, ups = 0;
    };

    // A press and release sent to the window from a connection of its own, as
    // the server delivers a user's click.
    void sendClick (::Window window, juce::Point<int> at)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        auto* other = x11->xOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);

        XEvent e {};
        e.xbutton.type = ButtonPress;
        e.xbutton.display = other;
        e.xbutton.window = window;
        e.xbutton.x = at.x;
        e.xbutton.y = at.y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        x11->xSendEvent (other, window, False, ButtonPressMask, &e);

        e.xbutton.type = ButtonRelease;
        e.xbutton.state = Button1Mask;
        x11->xSendEvent (other, window, False, ButtonReleaseMask, &e);

        x11->xSync (other, False);
        x11->xCloseDisplay (other);
    }
}

// A call that waits for the server's answer reads the click into Xlib's queue
// and leaves the socket empty, as a menu's pointer query does while the user
// clicks. With the mouse still, nothing else arrives to wake JUCE's handler:
// the click must be handled anyway.
TEST (XEventDrainOnScreen, AClickAlreadyReadFromTheDisplayIsHandled)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    juce::SharedResourcePointer<XEventDrain> drain;

    CountsClicks window;
    window.setBounds (40, 40, 200, 120);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing(); }, 5000));
    pumpFor (300);

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);

    sendClick ((::Window) window.getWindowHandle(), { 60, 50 });

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }

    ASSERT_TRUE (pumpUntil ([&] { return window.ups >= 1; }, 5000));
    pumpFor (100);   // and no second click follows
    EXPECT_EQ (window.downs, 1);
    EXPECT_EQ (window.ups, 1);
}

#endif
