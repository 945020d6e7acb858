/*
 * Reads CLOCK_MONOTONIC as nanoseconds from an unspecified start, so the frequency is fixed at one
 * billion, and sleeps with nanosleep.
 */
#include "Shared/platform/PlatformTime.h"

#include <cerrno>
#include <ctime>

namespace kx
{

uint64_t MonotonicTicks()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t MonotonicFrequency()
{
    return 1000000000u;
}

void SleepMilliseconds(uint32_t ms)
{
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // nanosleep writes the time left into ts, so a sleep cut short by a signal resumes for the
    // remainder; 1500 ms starts as 1 s plus 500000000 ns.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

} // namespace kx
