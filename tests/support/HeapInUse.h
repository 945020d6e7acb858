// The bytes the heap has handed out and not taken back, for tests that check
// an operation keeps nothing once it has returned.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator answers this; gcc ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__linux__)
#include <malloc.h>
#endif

namespace kxtest
{

// False where this heap can't be asked.
inline bool HeapBytesInUse(size_t& bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    bytes = __sanitizer_get_current_allocated_bytes();
    return true;
#elif defined(__linux__)
    // Large blocks are mapped on their own and counted apart from the arenas.
    const struct mallinfo2 info = mallinfo2();
    bytes = info.uordblks + info.hblkhd;
    return true;
#else
    bytes = 0;
    return false;
#endif
}

} // namespace kxtest
