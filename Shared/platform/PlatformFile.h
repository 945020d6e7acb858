#pragma once
// A plain OS file: the one place where the engine's file I/O meets the system.
// The object keeps its own file pointer; Read and Write move it like the
// system calls they stand for, Seek places it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Shared/platform/ReadWindowSet.h"

namespace kx
{

enum FileAccess : unsigned
{
    kFileRead = 1,
    kFileWrite = 2,
    kFileReadWrite = kFileRead | kFileWrite,
};

enum class FileDisposition
{
    OpenExisting, // fails when the file is not there
    OpenAlways,   // opens, or creates an empty file
    CreateAlways, // creates, replacing (truncating) any existing file
    CreateNew,    // fails when the file is already there
};

// Access pattern hint passed to the system where it has one.
enum class FileHint
{
    None,
    RandomAccess,
    SequentialScan
};

enum class SeekOrigin
{
    Begin,
    Current,
    End
};

struct FileOpenOptions
{
    unsigned access = kFileRead;
    FileDisposition disposition = FileDisposition::OpenExisting;
    FileHint hint = FileHint::None;
    bool shareWrite = false; // others may always read; writing is shared only on request
    // The system removes the file when it is closed (at once on systems that
    // allow removing an open file): a temporary file.
    bool deleteOnClose = false;
    // Small reads that walk through a file opened for reading alone are
    // copied out of a window of it read ahead into memory (ReadWindowSet);
    // Seek then only moves this object's own pointer. Files open for writing
    // read with a system call each.
    bool readWindow = false;
    // Small writes that follow one another are gathered in this object and
    // handed to the system together, into room the system has set aside in
    // the file beforehand, so that handing them on cannot fail for want of
    // space or by a limit on the file's size. A Write the system will not
    // set room aside for, the device being full or the file at its limit,
    // goes to the system at once, after what was gathered, and its failure
    // is that Write's. Where the system sets no room aside for the file at
    // all (Wine has no call for it), the writes are gathered all the same,
    // up to a limit on the file's size: a device that fills then fails the
    // call that hands the bytes on (a later Write, WriteGathered, Read,
    // SetEndOfFile or Flush), not the Write whose bytes did not fit, and
    // Close drops that failure. Read, GetSize,
    // SetEndOfFile, Flush and Close hand the gathered bytes on first, and
    // WriteGathered when asked; Close gives back the room that was set aside
    // and not written. While files are being read from the device (a walk
    // through a file found it out of the system's cache lately), what was
    // handed on is sent on to the device every kWriteBehindBytes, without
    // waiting for it.
    bool gatherWrites = false;
};

class PlatformFile
{
public:
    PlatformFile();
    ~PlatformFile();
    PlatformFile(const PlatformFile&) = delete;
    PlatformFile& operator=(const PlatformFile&) = delete;
    PlatformFile(PlatformFile&& other) noexcept;
    PlatformFile& operator=(PlatformFile&& other) noexcept;

    // Opens or creates a file; closes whatever was open first. An existing
    // file is looked up by its exact name first; on systems with
    // case-sensitive names a case-insensitive match in its folder is taken
    // when the exact name is missing (discs copied there are often lower-case).
    // On failure the last error (LastErrorCode) tells why.
    bool Open(const char* path, const FileOpenOptions& options);

    void Close();
    bool IsOpen() const;

    // Moves the file pointer; returns the new position, or -1 on failure
    // (the pointer is then unchanged).
    int64_t Seek(int64_t offset, SeekOrigin origin = SeekOrigin::Begin);
    int64_t Tell() const;

    // Transfer at the file pointer and advance it by the bytes moved. Return
    // the byte count (short at the end of the file), or -1 on failure.
    int64_t Read(void* buffer, size_t count);
    int64_t Write(const void* buffer, size_t count);

    // Tells the system how the open file will be read from now on (a walk
    // over all of it: SequentialScan); false when the hint was not taken
    // (some systems take it only for files open for reading).
    bool Advise(FileHint hint);

    // Calls made to the system to read the file, windows filled included,
    // since it was opened.
    uint64_t GetSystemReadCount() const { return systemReads_; }

    // Size of the file in bytes, -1 on failure.
    int64_t GetSize() const;
    // Cuts or extends the file at the current file pointer.
    bool SetEndOfFile();
    bool Flush();
    // Hands the bytes gathered so far to the system, so that others reading
    // the file see them; false, with the system's error, when that failed.
    bool WriteGathered();
    // Where a Write of count bytes at the file pointer would be gathered, so
    // that the caller may make the bytes there instead of copying them in;
    // null when such a write would not be gathered as things stand. Good
    // until the next call on this object, which should be that Write.
    void* GatherRoom(size_t count);

    // Writes smaller than this may be gathered; the gathered bytes are handed
    // on when this many are held.
    static constexpr size_t kGatherBytes = size_t(128) << 10;
    // Room is set aside this much at a time.
    static constexpr int64_t kRoomBytes = int64_t(4) << 20;
    // Gathered bytes handed on are sent on to the device this much at a
    // time, while the writing goes on.
    static constexpr int64_t kWriteBehindBytes = int64_t(8) << 20;
    // A walk through a file's windows that goes on past one has the system
    // read the file this far ahead of the window it maps.
    static constexpr int64_t kReadAheadBytes = int64_t(32) << 20;
    static constexpr int64_t kReadAheadStride = int64_t(4) << 20;

private:
    // The transfer itself, at pos_, moving it.
    int64_t ReadSystem(void* buffer, size_t count);
    // Writes count bytes at the offset at; the count written (short when the
    // system stopped early), or -1 when it failed before the first byte.
    int64_t WriteSystem(const void* buffer, size_t count, int64_t at);
    // Gathers a write at pos_ when room is set aside for it; false when it
    // must go to the system.
    bool Gather(const void* buffer, size_t count);
    int64_t GatheredEnd() const { return gathered_ > 0 ? gatherStart_ + int64_t(gathered_) : 0; }
    // Has the system set aside room in the file up to end from from; answers
    // where the room now ends (short of end under a limit on the file's
    // size), or -1 when it set none aside for want of space or by that
    // limit. Where the system sets no room aside for the file at all, it
    // answers how far the file may grow (INT64_MAX without a limit): the
    // writes are gathered without room.
    int64_t SetRoomAside(int64_t from, int64_t end);
    // Gives back room set aside past the file's end.
    void GiveBackRoom();
    // Has the system start writing length bytes of the file from from to
    // its device, without waiting for it, while files are being read from
    // the device; otherwise, and where the system's cache writes behind of
    // its own accord, nothing.
    void StartWriteBehind(int64_t from, int64_t length);
    // Has the system start reading length bytes of the file from from into
    // its cache, without waiting for it; nothing where the system reads
    // ahead of a walk by itself.
    void StartReadAhead(int64_t from, int64_t length);
    // The file is being closed: the gathered bytes are handed on and the
    // room not written given back.
    void FinishWrites();
    // Fills a window with the file from pos_ (from the window boundary at
    // or before it) for a read of count bytes, taking the window of the walk
    // it goes on with (-1: none); false when the read passes the file's end
    // (a window would not hold it), no window could be had or the file could
    // not be read.
    bool FillWindow(int walk, size_t count);
    // A handle just opened becomes this file's.
    void TakeOpened(intptr_t handle, const FileOpenOptions& options);
    void DropWindows();
    // Copies a read at pos_ out of a window this file copied from before,
    // without the set's mutex; false when none of them holds it now.
    bool ReadFromView(void* buffer, size_t count);
    // A window just copied from, kept for ReadFromView.
    void KeepView(const ReadWindowView& view);
    // Reads copied out of views before the set is asked again.
    static constexpr unsigned kViewReadsUnseen = 64;

    intptr_t handle_;         // the system's handle or descriptor; -1 when closed
    int64_t pos_;             // file pointer, where the system call does not keep one
    FileOpenOptions options_; // as the file was opened
    uint64_t windowOwner_;    // names this open file's windows; 0 without them
    int64_t readEnd_;         // where the last small read ended: a read from there walks on
    // The windows this file copied from last, one for each walk it may go
    // on with; reads copied out of them since the set was last asked, which
    // it is now and then, so that it sees them in use.
    ReadWindowView views_[ReadWindowSet::kWindowsPerFile];
    unsigned viewReads_;
    // The file's size as the system gave it when a window was last filled
    // (or as a short read showed it); -1 when not known.
    int64_t windowFileSize_;
    int64_t systemPos_; // the system's own pointer, where transfers move one
    uint64_t systemReads_;
    std::unique_ptr<char[]> gather_; // with gatherWrites: the bytes gathered
    size_t gathered_;
    int64_t gatherStart_;
    int64_t roomFrom_; // the room set aside for gathered writes
    int64_t roomEnd_;
    bool roomAsked_;   // room was asked for: what was set aside is given back at Close
    bool roomRefused_; // full or at its limit: writes go to the system directly
    // Gathered bytes handed on from here on are not yet sent to the device.
    int64_t writeBehindFrom_;
};

} // namespace kx
