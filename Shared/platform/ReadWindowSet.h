#pragma once
// Windows of files read ahead in one system call, for files opened with
// FileOpenOptions::readWindow: a file read in sectors from start to end costs
// one call per window instead of one per sector.
//
// The set is process-wide and small, so that its memory stays the same
// however many files are open (a disc keeps every VOB file of every domain
// open): kWindows windows of kWindowBytes, each allocated when first needed.
// A window belongs to one open file at a time. The file gives it up when it
// is closed or written to; another file may take it once it has lain unused
// for a while, and when every window is in use a file reads as it would
// without one. A file may hold two, so that two walks through it (the
// preview's and a thumbnail's, say) do not take each other's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kx
{

class ReadWindowSet
{
public:
    static constexpr size_t kWindowBytes = size_t(1) << 20;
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

    // Copies count bytes at offset from a window of owner that holds them
    // whole: answers count, or -1 when no window does. walk becomes the window
    // whose walk a read at offset goes on with (offset lies in it, or shortly
    // behind its end), else -1.
    int64_t Copy(uint64_t owner, int64_t offset, void* buffer, size_t count, int& walk);
    // A window for owner to fill: walk's own when walk names one of owner's;
    // else, when owner holds kWindowsPerFile windows, the one it used least
    // recently; else an empty one, or the least recently used of those left
    // idle; -1 when there is none. Until Publish or Abandon the window is
    // owner's alone, and no other call touches it.
    int Claim(uint64_t owner, int walk);
    char* Buffer(int window) { return windows_[window].bytes.get(); }
    // The claimed window now holds length bytes of the file from start.
    void Publish(int window, int64_t start, size_t length);
    // The claimed window is given up empty (its fill failed).
    void Abandon(int window);
    // Every window of owner is given up: its file is closed or changed.
    void Drop(uint64_t owner);

private:
    struct Window
    {
        std::unique_ptr<char[]> bytes;
        uint64_t owner = 0; // 0: nobody's
        int64_t start = 0;
        size_t length = 0;
        bool filling = false;
        uint64_t used = 0; // the read count when it was last used
    };

    std::mutex mutex_;
    Window windows_[kWindows];
    uint64_t reads_ = 0; // reads looked up so far, the clock of "used"
};

} // namespace kx
