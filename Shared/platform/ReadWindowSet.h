#pragma once
// Windows of files read ahead into memory, for files opened for reading
// with FileOpenOptions::readWindow: a file read in sectors from start to end
// costs one read call per window instead of one per sector. A window is a
// buffer of the set's own, filled by one read call, not a view of the file
// mapped into memory: on a virtual machine every page a view maps and every
// view released costs the system far more than the copy a read call makes
// (a walk through mapped views took ten times the processor time of one
// through read calls), and releasing a view stops the other threads of the
// process to forget it. The bytes are those the file held when the window
// was filled: another program that changes or cuts the file meanwhile (no
// other program may write a file open for reading on Windows) is seen from
// the next window on.
//
// The set is process-wide and small, so that what it holds stays the same
// however many files are open (a disc keeps every VOB file of every domain
// open): at most kWindows buffers of kWindowBytes. A window belongs to one open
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

// What a file keeps of the window it last copied from: reads that stay
// inside it copy out of it without looking it up under the set's mutex, for
// as long as nobody changed the window meanwhile (its epoch tells).
struct ReadWindowView
{
    int window = -1; // none
    int64_t start = 0;
    size_t length = 0;
    uint64_t epoch = 0;
};

class ReadWindowSet
{
public:
    // Small enough that a window just filled is still in the processor's
    // cache, beside the window of another walk, when its sectors are copied
    // out (a window of 1 MiB doubled the time of those copies); large
    // enough that the call filling it is little beside its copying.
    static constexpr size_t kWindowBytes = size_t(1) << 18;
    // Windows start at multiples of this, so that the reads that fill them
    // start where the system's cache and the device's blocks do.
    static constexpr size_t kWindowAlign = size_t(1) << 16;
    static constexpr int kWindows = 8;
    // Windows one file may hold; a walk of its own keeps its window.
    static constexpr int kWindowsPerFile = 2;
    // Reads of this size and more gain nothing from a window: they go to the
    // system unless a window holds them whole.
    static constexpr size_t kDirectBytes = size_t(1) << 16;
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
    // with bytes pointing at them, and the window keeps them until EndCopy;
    // -1 when no window does. walk becomes the window whose walk a
    // read at offset goes on with (offset lies in it, or shortly behind its
    // end), else -1.
    // view becomes the window found, for CopyFromView.
    int BeginCopy(uint64_t owner, int64_t offset, size_t count, const char*& bytes, int& walk,
                  ReadWindowView* view = nullptr);
    void EndCopy(int window);
    // Copies count bytes at offset out of the window view names when it
    // still holds what it held when the view was taken; false (nothing
    // copied) when it was changed, emptied or given to another file since.
    // Only the thread reading the file that owns the window may call it,
    // and the view must hold the bytes asked for. Takes no lock: a file
    // walking through its window pays one look-up per window, not per read.
    bool CopyFromView(const ReadWindowView& view, int64_t offset, void* out, size_t count);
    // A window for owner to fill: walk's own when walk names one of owner's;
    // else, when owner holds kWindowsPerFile windows, the one it used least
    // recently; else an empty one, or the least recently used of those left
    // idle; -1 when there is none (or no memory for it). What it held is
    // forgotten; Room answers its buffer, kWindowBytes long, to fill. Until
    // Publish or Abandon the window is owner's alone, and no other call
    // touches it.
    // readAhead becomes where the system was asked to read the file ahead
    // of the walk going on in the window (0 for a new walk).
    int Claim(uint64_t owner, int walk, int64_t& readAhead);
    char* Room(int window) { return windows_[window].bytes; }
    // The claimed window now holds length bytes of the file from start; the
    // walk in it has the file read ahead up to readAhead.
    void Publish(int window, int64_t start, size_t length, int64_t readAhead);
    // The claimed window is given up empty (the file could not be read).
    void Abandon(int window);
    // Every window of owner is given up: the file is being closed. No copy
    // out of them may be under way.
    void Drop(uint64_t owner);

private:
    struct Window
    {
        char* bytes = nullptr; // kWindowBytes, made when first claimed and kept
        uint64_t owner = 0;    // 0: nobody's
        int64_t start = 0;
        size_t length = 0;
        bool filling = false;
        // Copies out of the window under way: its bytes stay. A copy made
        // without the mutex counts itself and then checks the epoch; a file
        // taking the window from another raises the epoch and then checks
        // the count, so that one of the two sees the other.
        std::atomic<int> copying{0};
        // Raised whenever the window is emptied: a view taken before then
        // no longer holds.
        std::atomic<uint64_t> epoch{0};
        uint64_t used = 0;     // the read count when it was last used
        int64_t readAhead = 0; // the walk in it has the file read ahead up to here
    };

    // Empties a window under the mutex; its buffer stays for the next file.
    static void Empty(Window& w);

    std::mutex mutex_;
    Window windows_[kWindows];
    uint64_t reads_ = 0; // reads looked up so far, the clock of "used"
};

} // namespace kx
