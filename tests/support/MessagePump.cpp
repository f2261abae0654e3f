/*
 * Hand-driven JUCE message dispatch for tests: a bounded drain, a deadline loop that re-checks a
 * condition between messages, and a fixed-time loop built on it.
 */
#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

// JUCE's own message pump; the plug-in wrappers use it too.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

void dispatchQueuedMessages()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    return done();
}

void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}
