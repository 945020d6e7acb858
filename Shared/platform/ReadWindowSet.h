#pragma once
// Windows of files mapped into memory, for files opened for reading with
// FileOpenOptions::readWindow: a file read in sectors from start to end costs
// one mapping per window instead of one read call per sector, and each
// sector is copied once, straight from the system's cache of the file.
//
// The set is process-wide and small, so that what it maps stays the same
// however many files are open (a disc keeps every VOB file of every domain
// open): at most kWindows views of kWindowBytes. A window belongs to one open
// file at a time. The file gives it up when it is closed; another file may
// take it once it has lain unused for a while, and when every window is in
// use a file reads as it would without one. A file may hold two, so that two
// walks through it (the preview's and a thumbnail's, say) do not take each
// other's.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace kx
{

class ReadWindowSet
{
public:
    static constexpr size_t kWindowBytes = size_t(1) << 20;
    // Windows start at multiples of this: the granularity of views on every
    // system the program runs on (64 KiB on Windows, a page elsewhere).
    static constexpr size_t kWindowAlign = size_t(1) << 16;
    static constexpr int kWindows = 8;
    // Windows one file may hold; a walk of its own keeps its window.
    static constexpr int kWindowsPerFile = 2;
    // Reads of this size and more gain nothing from a window: they go to the
    // system unless a window holds them whole.
    static constexpr size_t kDirectBytes = kWindowBytes / 16;
    // Reads of any file after which a window that none of them used may go
    // to another file.
    static constexpr uint64_t kIdleReads = 2048;

    // The one set of the process.
    static ReadWindowSet& Get();
    // A name for the windows of one open file, never given twice.
    static uint64_t NewOwner();

    ReadWindowSet() = default;
    ReadWindowSet(const ReadWindowSet&) = delete;
    ReadWindowSet& operator=(const ReadWindowSet&) = delete;

    // A window of owner that holds count bytes at offset whole: answers it,
    // with bytes pointing at them, and the window stays mapped until
    // EndCopy; -1 when no window does. walk becomes the window whose walk a
    // read at offset goes on with (offset lies in it, or shortly behind its
    // end), else -1.
    int BeginCopy(uint64_t owner, int64_t offset, size_t count, const char*& bytes, int& walk);
    void EndCopy(int window);
    // A copy out of window failed: the file changed under its view, which is
    // given up.
    void Discard(int window);
    // A window for owner to map: walk's own when walk names one of owner's;
    // else, when owner holds kWindowsPerFile windows, the one it used least
    // recently; else an empty one, or the least recently used of those left
    // idle; -1 when there is none. Its old view is released. Until Publish
    // or Abandon the window is owner's alone, and no other call touches it.
    // readAhead becomes where the system was asked to read the file ahead
    // of the walk going on in the window (0 for a new walk).
    int Claim(uint64_t owner, int walk, int64_t& readAhead);
    // The claimed window now shows length bytes of the file from start; the
    // walk in it has the file read ahead up to readAhead.
    void Publish(int window, const char* view, int64_t start, size_t length, int64_t readAhead);
    // The claimed window is given up empty (no view could be made).
    void Abandon(int window);
    // Every window of owner is given up and its view released: the file is
    // being closed. No copy out of them may be under way.
    void Drop(uint64_t owner);

private:
    struct Window
    {
        const char* view = nullptr; // the mapped bytes; null when none
        uint64_t owner = 0;         // 0: nobody's
        int64_t start = 0;
        size_t length = 0;
        bool filling = false;
        // A copy out of the view is under way: the view stays. Set under the
        // mutex, so a window seen unset there cannot be taken up meanwhile.
        std::atomic<bool> copying{false};
        uint64_t used = 0;     // the read count when it was last used
        int64_t readAhead = 0; // the walk in it has the file read ahead up to here
    };

    // Empties a window under the mutex; its view is released by the caller,
    // outside it.
    static void Empty(Window& w);

    std::mutex mutex_;
    Window windows_[kWindows];
    uint64_t reads_ = 0; // reads looked up so far, the clock of "used"
};

// The platform's views of a file (PlatformFile_*.cpp): a read-only view of
// length bytes of the open file from start, null when the system made none;
// and its release.
const char* MapWindowView(intptr_t handle, int64_t start, size_t length);
void ReleaseWindowView(const char* view, size_t length);

} // namespace kx
