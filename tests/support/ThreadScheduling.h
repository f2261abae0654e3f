#pragma once

// How Linux schedules the calling thread, and what it lets this process ask
// for, read from the system itself (not from the code under test).
#if defined (__linux__)

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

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

// Runs `body` on a thread of its own on which the system refuses real-time
// scheduling (EPERM, as to a user without the permission), and on every
// thread it starts, while everything else stays as the process has it: a
// seccomp filter on that thread alone, which nothing can lift. False, with
// `body` not run, where no filter could be installed.
inline bool runWithRealtimeRefused (const std::function<void()>& body)
{
   #if defined (__x86_64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
   #elif defined (__aarch64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
   #else
    return false;
   #endif

    // sched_setscheduler to FIFO or RR (whatever the reset-on-fork flag) and
    // sched_setattr fail; an ordinary policy is still set, as pthread_create
    // sets it for a thread started with an explicit one.
    sock_filter filter[] =
    {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_sched_setattr, 6, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_sched_setscheduler, 0, 3),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, args[1])),
        BPF_STMT (BPF_ALU | BPF_AND | BPF_K, (std::uint32_t) ~SCHED_RESET_ON_FORK),
        BPF_JUMP (BPF_JMP | BPF_JGE | BPF_K, SCHED_FIFO, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_JUMP (BPF_JMP | BPF_JGT | BPF_K, SCHED_RR, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };

    bool installed = false;
    std::thread refused ([&]
    {
        sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };
        installed = prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                 && prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
        if (installed)
            body();
    });
    refused.join();
    return installed;
}

#endif
