#pragma once

// How Linux schedules the calling thread, and what it lets this process ask
// for, read from the system itself (not from the code under test).
#if defined (__linux__)

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

struct ThreadScheduling
{
    int policy = SCHED_OTHER;
    int priority = 0;   // the real-time priority, 0 for an ordinary thread
    int nice = 0;

    static ThreadScheduling ofCallingThread()
    {
        ThreadScheduling s;
        sched_param param {};
        s.policy = sched_getscheduler (0);
        sched_getparam (0, &param);
        s.priority = param.sched_priority;
        s.nice = getpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid));
        return s;
    }

    bool isRealtime() const { return policy == SCHED_FIFO || policy == SCHED_RR; }

    std::string describe() const
    {
        if (isRealtime())
            return std::string (policy == SCHED_RR ? "real-time SCHED_RR " : "real-time SCHED_FIFO ") + std::to_string (priority);
        return "ordinary, nice " + std::to_string (nice);
    }
};

// CAP_SYS_NICE lifts both limits below (root has it, unless dropped).
inline bool processHasSysNice()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("CapEff:", 0) == 0)
            return ((std::stoull (line.substr (7), nullptr, 16) >> 23) & 1) != 0;
    return false;
}

// Real-time scheduling needs the capability or an rtprio limit of 1 or more.
inline bool processMayUseRealtime()
{
    rlimit limit {};
    getrlimit (RLIMIT_RTPRIO, &limit);
    return processHasSysNice() || limit.rlim_cur >= 1;
}

// The lowest nice value a thread of this process may take: 20 minus the
// RLIMIT_NICE limit, never above the process's own.
inline int lowestNiceAllowed()
{
    const int own = getpriority (PRIO_PROCESS, 0);
    rlimit limit {};
    getrlimit (RLIMIT_NICE, &limit);
    if (processHasSysNice() || limit.rlim_cur == RLIM_INFINITY)
        return -20;
    return std::min (own, std::max (-20, 20 - (int) limit.rlim_cur));
}

#endif
