#pragma once

#if ! defined (_WIN32)
 #include <semaphore.h>
#endif

// A counting semaphore of the operating system's own: POSIX on Linux, Win32 on
// Windows. post() takes no lock and never waits, so the audio thread can wake
// another thread with it; JUCE's WaitableEvent::signal takes a mutex that the
// thread being woken may hold at that moment.
class WakeSemaphore
{
public:
    WakeSemaphore();
    ~WakeSemaphore();

    // Adds one wake-up; a wait that is running or the next one returns.
    void post() noexcept;

    // Takes one wake-up, waiting for it at most timeoutMs (none when not
    // positive); false when the time ran out first.
    bool wait (double timeoutMs) noexcept;

private:
   #if defined (_WIN32)
    void* handle = nullptr;
   #else
    sem_t semaphore;
   #endif

    WakeSemaphore (const WakeSemaphore&) = delete;
    WakeSemaphore& operator= (const WakeSemaphore&) = delete;
};
