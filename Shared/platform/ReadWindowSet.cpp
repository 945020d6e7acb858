#include "Shared/platform/ReadWindowSet.h"

#include <atomic>
#include <cstring>
#include <new>

namespace kx
{

ReadWindowSet& ReadWindowSet::Get()
{
    // Never destroyed: files held by other objects of static lifetime close
    // at exit, after the set would be gone.
    static ReadWindowSet* const set = new ReadWindowSet;
    return *set;
}

uint64_t ReadWindowSet::NewOwner()
{
    static std::atomic<uint64_t> owners{0};
    return ++owners;
}

int64_t ReadWindowSet::Copy(uint64_t owner, int64_t offset, void* buffer, size_t count, int& walk)
{
    std::lock_guard<std::mutex> guard(mutex_);
    ++reads_;
    walk = -1;
    for (int i = 0; i < kWindows; ++i)
    {
        Window& w = windows_[i];
        if (w.owner != owner || w.filling || offset < w.start)
            continue;
        const uint64_t at = uint64_t(offset - w.start);
        if (at + count <= w.length)
        {
            std::memcpy(buffer, w.bytes.get() + at, count);
            w.used = reads_;
            return int64_t(count);
        }
        // A sector skipped behind the window (the NAV pack the export holds
        // apart) does not end the walk.
        if (at <= w.length + kDirectBytes)
            walk = i;
    }
    return -1;
}

int ReadWindowSet::Claim(uint64_t owner, int walk)
{
    std::lock_guard<std::mutex> guard(mutex_);
    int pick = walk >= 0 && windows_[walk].owner == owner && !windows_[walk].filling ? walk : -1;
    int held = 0;
    int oldestHeld = -1;
    int empty = -1;
    int oldestIdle = -1;
    for (int i = 0; i < kWindows && pick < 0; ++i)
    {
        const Window& w = windows_[i];
        if (w.owner == 0)
        {
            if (empty < 0)
                empty = i;
        }
        else if (w.filling)
            continue;
        else if (w.owner == owner)
        {
            ++held;
            if (oldestHeld < 0 || w.used < windows_[oldestHeld].used)
                oldestHeld = i;
        }
        else if (reads_ - w.used >= kIdleReads && (oldestIdle < 0 || w.used < windows_[oldestIdle].used))
            oldestIdle = i;
    }
    if (pick < 0)
        pick = held >= kWindowsPerFile ? oldestHeld : empty >= 0 ? empty : oldestIdle;
    if (pick < 0)
        return -1;
    Window& w = windows_[pick];
    if (!w.bytes)
    {
        w.bytes.reset(new (std::nothrow) char[kWindowBytes]);
        if (!w.bytes)
            return -1;
    }
    w.owner = owner;
    w.start = 0;
    w.length = 0;
    w.filling = true;
    return pick;
}

void ReadWindowSet::Publish(int window, int64_t start, size_t length)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Window& w = windows_[window];
    w.start = start;
    w.length = length;
    w.filling = false;
    w.used = reads_;
}

void ReadWindowSet::Abandon(int window)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Window& w = windows_[window];
    w.owner = 0;
    w.length = 0;
    w.filling = false;
}

void ReadWindowSet::Drop(uint64_t owner)
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (Window& w : windows_)
    {
        if (w.owner == owner)
        {
            w.owner = 0;
            w.length = 0;
            w.filling = false;
        }
    }
}

} // namespace kx
