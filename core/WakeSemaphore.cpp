#include "WakeSemaphore.h"

#include <cmath>

#if defined (_WIN32)
 #define WIN32_LEAN_AND_MEAN
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <climits>

WakeSemaphore::WakeSemaphore()
    : handle (CreateSemaphoreW (nullptr, 0, LONG_MAX, nullptr))
{
}

WakeSemaphore::~WakeSemaphore()
{
    if (handle != nullptr)
        CloseHandle (handle);
}

void WakeSemaphore::post() noexcept
{
    ReleaseSemaphore (handle, 1, nullptr);
}

bool WakeSemaphore::wait (double timeoutMs) noexcept
{
    // Windows waits in whole milliseconds (JUCE sets the system's timer
    // period to 1 ms); rounding up never wakes before the time asked for.
    const auto ms = timeoutMs > 0.0 ? (DWORD) std::ceil (std::fmin (timeoutMs, 86400000.0)) : (DWORD) 0;
    return WaitForSingleObject (handle, ms) == WAIT_OBJECT_0;
}

#else
 #include <cerrno>
 #include <ctime>

WakeSemaphore::WakeSemaphore()
{
    sem_init (&semaphore, 0, 0);
}

WakeSemaphore::~WakeSemaphore()
{
    sem_destroy (&semaphore);
}

void WakeSemaphore::post() noexcept
{
    sem_post (&semaphore);
}

bool WakeSemaphore::wait (double timeoutMs) noexcept
{
    if (! (timeoutMs > 0.0))
    {
        while (sem_trywait (&semaphore) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }

    // On the monotonic clock: a change of the wall clock neither shortens nor
    // stretches the wait.
    timespec until {};
    clock_gettime (CLOCK_MONOTONIC, &until);
    const double ns = std::fmin (timeoutMs, 86400000.0) * 1.0e6 + (double) until.tv_nsec;
    until.tv_sec += (time_t) (ns / 1.0e9);
    until.tv_nsec = (long) std::fmod (ns, 1.0e9);

    while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &until) != 0)
        if (errno != EINTR)
            return false;

    return true;
}

#endif
