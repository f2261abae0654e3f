// The X11 declarations of JUCE's window layer (its display connection and
// the Xlib entry points it loaded) come with this flag.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XEventDrain.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace
{
    // Short next to a click, long next to the cost of looking at a queue in
    // memory.
    constexpr int intervalMs = 10;
}

XEventDrain::XEventDrain()
{
   #if JUCE_LINUX || JUCE_BSD
    startTimer (intervalMs);
   #endif
}

XEventDrain::~XEventDrain()
{
    stopTimer();
}

bool XEventDrain::drainQueuedEvents()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    int fd = -1;

    {
        // QueuedAlready only looks at the queue in memory: no read, no wait.
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        if (x11->xEventsQueued (display, QueuedAlready) <= 0)
            return false;

        fd = x11->xConnectionNumber (display);
    }

    // JUCE's handler takes every queued event in turn, as when the socket
    // becomes readable.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    return true;
   #else
    return false;
   #endif
}

void XEventDrain::timerCallback()
{
    drainQueuedEvents();
}
