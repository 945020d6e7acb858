#pragma once
// Monotonic clock and sleeping.

#include <cstdint>

namespace kx
{

// A counter that only grows, in units of MonotonicFrequency() per second.
// Both read 0 where the system has no counter to read.
uint64_t MonotonicTicks();
uint64_t MonotonicFrequency();

void SleepMilliseconds(uint32_t ms);

} // namespace kx
