#pragma once
// What the system's cache holds of a file, by the system's own count
// (cachestat, which the C library here does not wrap yet), for the tests of
// reading ahead and writing behind. Linux only.

#ifdef __linux__
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kxtest
{

struct PageCounts
{
    uint64_t cached = 0;
    uint64_t dirty = 0;
    uint64_t writeback = 0;
    uint64_t evicted = 0;
    uint64_t recentlyEvicted = 0;
};

// The pages of length bytes of the file from from, through a handle of its
// own; false when the system does not count them.
inline bool CountPages(const std::string& path, uint64_t from, uint64_t length, PageCounts& pages)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct
    {
        uint64_t offset, length;
    } range{from, length};
    const long kCachestat = 451;
    const bool bCounted = ::syscall(kCachestat, fd, &range, &pages, 0) == 0;
    ::close(fd);
    return bCounted;
}

// A folder in memory has no device behind it to read from or write to.
inline bool IsInMemory(const std::string& folder)
{
    struct statfs fs;
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

} // namespace kxtest
#endif
