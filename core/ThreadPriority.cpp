#include "ThreadPriority.h"

#if defined (_WIN32)
 #define WIN32_LEAN_AND_MEAN
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>

bool raiseCallingThreadToTopOrdinaryPriority() noexcept
{
    const auto thread = GetCurrentThread();
    const bool realtimeClass = GetPriorityClass (GetCurrentProcess()) == REALTIME_PRIORITY_CLASS;

    return SetThreadPriority (thread, realtimeClass ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_TIME_CRITICAL) != 0
        || SetThreadPriority (thread, THREAD_PRIORITY_HIGHEST) != 0;
}

#elif defined (__linux__)
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
 #include <cerrno>

bool raiseCallingThreadToTopOrdinaryPriority() noexcept
{
    // On Linux a nice value belongs to one thread, named by its kernel id.
    const auto thread = (id_t) syscall (SYS_gettid);
    errno = 0;
    const int current = getpriority (PRIO_PROCESS, thread);
    if (errno != 0)
        return false;

    // From the top down, the first value the system allows: the limit, or a
    // capability that lifts it, decides which.
    for (int nice = -20; nice < current; ++nice)
        if (setpriority (PRIO_PROCESS, thread, nice) == 0)
            return true;

    return false;
}

#else

bool raiseCallingThreadToTopOrdinaryPriority() noexcept
{
    return false;
}

#endif
