#pragma once

#include <functional>

// Tests run JUCE's message loop by hand: messages that the code under test
// posts (async updates, button clicks, change messages, timer ticks) are
// delivered only when a test asks.

// Delivers the messages waiting in the queue. Stops after a few hundred, so
// that a message that keeps posting itself cannot hang a test.
void dispatchQueuedMessages();

// Runs the message loop, as a host would, until `done` holds or the time is
// up; whether `done` holds.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 20000);

// Runs the message loop for `ms`, so that timers fire as in a host.
void pumpFor (int ms);
