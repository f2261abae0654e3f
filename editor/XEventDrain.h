#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Hands JUCE the X events that its connection to the display has already
// read but not yet handled.
//
// JUCE handles X events when the connection's socket becomes readable. Any
// call that waits for the server's answer (the pointer query an open menu
// makes twenty times a second, a sync) reads the events that arrived before
// that answer into Xlib's own queue; the socket then looks empty and those
// events wait for the next one to arrive. With the mouse held still, a click
// on a menu item did nothing until the pointer moved. This checks Xlib's
// queue every few milliseconds and, when something waits there, runs JUCE's
// own handler for the connection.
//
// One per process (juce::SharedResourcePointer), message thread only; does
// nothing where the windows are not X11's.
class XEventDrain : private juce::Timer
{
public:
    XEventDrain();
    ~XEventDrain() override;

    // Handles whatever Xlib's queue holds now; whether there was anything.
    static bool drainQueuedEvents();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (XEventDrain)
};
