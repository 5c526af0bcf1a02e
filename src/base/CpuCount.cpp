#include "base/CpuCount.h"

#if defined(_WIN32)
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

#include <thread>

unsigned UsableCpuCount()
{
#if !TINTBROOK_HAS_THREADS
    return 1;
#else
    unsigned count = 0;
#if defined(_WIN32)
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &processMask, &systemMask) != 0) {
        for (; processMask != 0; processMask &= processMask - 1) {
            ++count;
        }
    }
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        count = static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    // No mask to read (another system, or a mask wider than cpu_set_t):
    // every CPU the library knows of.
    if (count == 0) {
        count = std::thread::hardware_concurrency();
    }
    return count == 0 ? 1 : count;
#endif
}
