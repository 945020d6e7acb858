#include "Shared/platform/ReadWindowSet.h"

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

void ReadWindowSet::Empty(Window& w)
{
    w.owner = 0;
    w.start = 0;
    w.length = 0;
    w.filling = false;
    w.readAhead = 0;
}

int ReadWindowSet::BeginCopy(uint64_t owner, int64_t offset, size_t count, const char*& bytes, int& walk)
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
            w.copying.store(true, std::memory_order_relaxed);
            w.used = reads_;
            bytes = w.bytes + at;
            return i;
        }
        // A sector skipped behind the window (the NAV pack the export holds
        // apart) does not end the walk.
        if (at <= w.length + kDirectBytes)
            walk = i;
    }
    return -1;
}

void ReadWindowSet::EndCopy(int window)
{
    windows_[window].copying.store(false, std::memory_order_release);
}

int ReadWindowSet::Claim(uint64_t owner, int walk, int64_t& readAhead)
{
    readAhead = 0;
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
        else if (reads_ - w.used >= kIdleReads && !w.copying.load(std::memory_order_acquire) &&
                 (oldestIdle < 0 || w.used < windows_[oldestIdle].used))
            oldestIdle = i;
    }
    if (pick < 0)
        pick = held >= kWindowsPerFile ? oldestHeld : empty >= 0 ? empty : oldestIdle;
    if (pick < 0)
        return -1;
    Window& w = windows_[pick];
    if (w.bytes == nullptr)
    {
        w.bytes = new (std::nothrow) char[kWindowBytes];
        if (w.bytes == nullptr)
            return -1;
    }
    if (pick == walk)
        readAhead = w.readAhead;
    Empty(w);
    w.owner = owner;
    w.filling = true;
    return pick;
}

void ReadWindowSet::Publish(int window, int64_t start, size_t length, int64_t readAhead)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Window& w = windows_[window];
    w.readAhead = readAhead;
    w.start = start;
    w.length = length;
    w.filling = false;
    w.used = reads_;
}

void ReadWindowSet::Abandon(int window)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Empty(windows_[window]);
}

void ReadWindowSet::Drop(uint64_t owner)
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (Window& w : windows_)
        if (w.owner == owner)
            Empty(w);
}

} // namespace kx
