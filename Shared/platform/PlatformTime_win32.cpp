/*
 * Reads the performance counter and its frequency, answering 0 when either call fails, and sleeps
 * with Sleep.
 */
#include "Shared/platform/PlatformTime.h"

#include <windows.h>

namespace kx
{

uint64_t MonotonicTicks()
{
    LARGE_INTEGER now;
    if (!::QueryPerformanceCounter(&now))
        return 0;
    return static_cast<uint64_t>(now.QuadPart);
}

uint64_t MonotonicFrequency()
{
    LARGE_INTEGER frequency;
    if (!::QueryPerformanceFrequency(&frequency))
        return 0;
    return static_cast<uint64_t>(frequency.QuadPart);
}

void SleepMilliseconds(uint32_t ms)
{
    ::Sleep(ms);
}

} // namespace kx
