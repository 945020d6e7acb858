/*
 * Keeps one process-wide, fixed array of read buffers that open files borrow, with ownership and
 * bookkeeping guarded by one mutex. A reader first asks BeginCopy for a window of its own that
 * holds the bytes, and calls EndCopy when done; between look-ups it can copy with CopyFromView,
 * which takes no lock and is refused once the window's epoch has moved on. On a miss the reader
 * calls Claim, fills the buffer from Room, then calls Publish, or Abandon if the read failed. Drop
 * empties a closing file's windows, and reads_ is the clock for picking least recently used and
 * idle windows.
 */
#include "Shared/platform/ReadWindowSet.h"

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
    // Pre-increment makes the first owner 1, so 0 stays free to mean nobody's.
    return ++owners;
}

void ReadWindowSet::Empty(Window& w)
{
    // Any view taken before this emptying now fails its epoch check in CopyFromView.
    w.epoch.fetch_add(1);
    w.owner = 0;
    w.start = 0;
    w.length = 0;
    w.filling = false;
    w.readAhead = 0;
}

int ReadWindowSet::BeginCopy(uint64_t owner, int64_t offset, size_t count, const char*& bytes, int& walk,
                             ReadWindowView* view)
{
    std::lock_guard<std::mutex> guard(mutex_);
    ++reads_;
    walk = -1;
    for (int i = 0; i < kWindows; ++i)
    {
        Window& w = windows_[i];
        // A window being filled has no published range yet, so it is skipped.
        if (w.owner != owner || w.filling || offset < w.start)
            continue;
        const uint64_t at = uint64_t(offset - w.start);
        // Example: start 65536, length 262144, offset 325632, count 2048 gives at 260096, and at +
        // count is exactly 262144, so it fits.
        if (at + count <= w.length)
        {
            // The count, raised under the mutex, keeps Claim from handing the window to another
            // file until EndCopy.
            w.copying.fetch_add(1, std::memory_order_relaxed);
            w.used = reads_;
            bytes = w.bytes + at;
            if (view != nullptr)
            {
                view->window = i;
                view->start = w.start;
                view->length = w.length;
                view->epoch = w.epoch.load();
            }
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
    // Release pairs with Claim's acquire load, so the copy's reads finish before the buffer is
    // reused.
    windows_[window].copying.fetch_sub(1, std::memory_order_release);
}

bool ReadWindowSet::CopyFromView(const ReadWindowView& view, int64_t offset, void* out, size_t count)
{
    Window& w = windows_[view.window];
    // Both in one total order with the taker's raising of the epoch and
    // its look at the flag (both sequentially consistent).
    w.copying.fetch_add(1);
    // A mismatch means the window was emptied or taken since the view; the caller must read
    // another way.
    const bool bCurrent = w.epoch.load() == view.epoch;
    if (bCurrent)
        std::memcpy(out, w.bytes + (offset - view.start), count);
    w.copying.fetch_sub(1, std::memory_order_release);
    return bCurrent;
}

int ReadWindowSet::Claim(uint64_t owner, int walk, int64_t& readAhead)
{
    readAhead = 0;
    std::lock_guard<std::mutex> guard(mutex_);
    // The walk's window is reused only while it is still owner's and not being filled.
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
        else if (reads_ - w.used >= kIdleReads && w.copying.load(std::memory_order_acquire) == 0 &&
                 (oldestIdle < 0 || w.used < windows_[oldestIdle].used))
            oldestIdle = i;
    }
    if (pick < 0)
        pick = held >= kWindowsPerFile ? oldestHeld : empty >= 0 ? empty : oldestIdle;
    if (pick < 0)
        return -1;
    Window& w = windows_[pick];
    if (w.owner != owner && w.owner != 0)
    {
        // Its file may be copying out of it through a view right now.
        w.epoch.fetch_add(1);
        // The raised epoch stays, so the old owner's view is refused from now on even though this
        // claim fails.
        if (w.copying.load() != 0)
            return -1;
    }
    if (w.bytes == nullptr)
    {
        // Allocation failure gives -1, and the file then reads without a window.
        w.bytes = new (std::nothrow) char[kWindowBytes];
        if (w.bytes == nullptr)
            return -1;
    }
    // Read before Empty zeroes it, so a continuing walk keeps its read-ahead mark.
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
    // Stamping the clock keeps a window just filled from counting as idle.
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
