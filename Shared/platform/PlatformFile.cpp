// The members that do not touch the system: a handle of -1 is closed on
// every platform.
#include "Shared/platform/PlatformFile.h"

#include "Shared/platform/ReadWindowSet.h"

#include <algorithm>
#include <cstring>

namespace kx
{

PlatformFile::PlatformFile()
    : handle_(-1), pos_(0), windowOwner_(0), readEnd_(0), viewReads_(0), windowFileSize_(-1), systemPos_(0),
      systemReads_(0), gathered_(0), gatherStart_(0), roomFrom_(0), roomEnd_(0), roomAsked_(false), roomRefused_(false),
      writeBehindFrom_(0)
{
}

PlatformFile::~PlatformFile()
{
    Close();
}

PlatformFile::PlatformFile(PlatformFile&& other) noexcept
    : handle_(other.handle_), pos_(other.pos_), options_(other.options_), windowOwner_(other.windowOwner_),
      readEnd_(other.readEnd_), viewReads_(other.viewReads_), windowFileSize_(other.windowFileSize_),
      systemPos_(other.systemPos_), systemReads_(other.systemReads_), gather_(std::move(other.gather_)),
      gathered_(other.gathered_), gatherStart_(other.gatherStart_), roomFrom_(other.roomFrom_),
      roomEnd_(other.roomEnd_), roomAsked_(other.roomAsked_), roomRefused_(other.roomRefused_),
      writeBehindFrom_(other.writeBehindFrom_)
{
    for (int i = 0; i < ReadWindowSet::kWindowsPerFile; ++i)
    {
        views_[i] = other.views_[i];
        other.views_[i] = ReadWindowView();
    }
    other.handle_ = -1;
    other.pos_ = 0;
    other.windowOwner_ = 0;
    other.gathered_ = 0;
    other.roomAsked_ = false;
}

PlatformFile& PlatformFile::operator=(PlatformFile&& other) noexcept
{
    if (this != &other)
    {
        Close();
        handle_ = other.handle_;
        pos_ = other.pos_;
        options_ = other.options_;
        windowOwner_ = other.windowOwner_;
        readEnd_ = other.readEnd_;
        viewReads_ = other.viewReads_;
        windowFileSize_ = other.windowFileSize_;
        for (int i = 0; i < ReadWindowSet::kWindowsPerFile; ++i)
        {
            views_[i] = other.views_[i];
            other.views_[i] = ReadWindowView();
        }
        systemPos_ = other.systemPos_;
        systemReads_ = other.systemReads_;
        gather_ = std::move(other.gather_);
        gathered_ = other.gathered_;
        gatherStart_ = other.gatherStart_;
        roomFrom_ = other.roomFrom_;
        roomEnd_ = other.roomEnd_;
        roomAsked_ = other.roomAsked_;
        roomRefused_ = other.roomRefused_;
        writeBehindFrom_ = other.writeBehindFrom_;
        other.handle_ = -1;
        other.pos_ = 0;
        other.windowOwner_ = 0;
        other.gathered_ = 0;
        other.roomAsked_ = false;
    }
    return *this;
}

void PlatformFile::TakeOpened(intptr_t handle, const FileOpenOptions& options)
{
    handle_ = handle;
    pos_ = 0;
    options_ = options;
    // What is written through a file would have to reach its windows: only
    // files open for reading alone get windows.
    windowOwner_ = options.readWindow && options.access == kFileRead ? ReadWindowSet::NewOwner() : 0;
    readEnd_ = 0;
    for (ReadWindowView& view : views_)
        view = ReadWindowView();
    viewReads_ = 0;
    windowFileSize_ = -1;
    systemPos_ = 0;
    systemReads_ = 0;
    gather_.reset(options.gatherWrites && (options.access & kFileWrite) != 0 ? new char[kGatherBytes] : nullptr);
    gathered_ = 0;
    gatherStart_ = 0;
    roomFrom_ = 0;
    roomEnd_ = 0;
    roomAsked_ = false;
    roomRefused_ = false;
    writeBehindFrom_ = 0;
}

void PlatformFile::FinishWrites()
{
    // Nobody is left to tell of a failure here; handing on fails only for a
    // fault of the device, which the system's cache would equally have met
    // after a write call had succeeded.
    WriteGathered();
    if (roomAsked_)
        GiveBackRoom();
    gather_.reset();
    roomAsked_ = false;
}

int64_t PlatformFile::Write(const void* buffer, size_t count)
{
    if (gather_ && count > 0 && count < kGatherBytes && (gathered_ == 0 || pos_ == GatheredEnd()))
    {
        if (gathered_ + count > kGatherBytes && !WriteGathered())
            return -1;
        if (Gather(buffer, count))
            return int64_t(count);
    }
    // What was gathered goes first, so that the file holds the bytes in the
    // order they were written.
    if (!WriteGathered())
        return -1;
    const int64_t n = WriteSystem(buffer, count, pos_);
    if (n > 0)
        pos_ += n;
    return n;
}

bool PlatformFile::Gather(const void* buffer, size_t count)
{
    const int64_t end = pos_ + int64_t(count);
    if (pos_ < roomFrom_ || end > roomEnd_)
    {
        if (roomRefused_)
            return false;
        roomAsked_ = true;
        const int64_t roomEnd = SetRoomAside(pos_, pos_ + kRoomBytes);
        if (roomEnd < end)
        {
            // Full, or at the limit of its size: every later write meets
            // the system at once, which says where the file stops growing.
            roomRefused_ = true;
            return false;
        }
        // Where the system sets no room aside at all, the room reaches as
        // far as the file may grow: a write call for each sector would
        // cost the export more than its copying.
        roomFrom_ = pos_;
        roomEnd_ = roomEnd;
    }
    if (gathered_ == 0)
        gatherStart_ = pos_;
    if (buffer != gather_.get() + gathered_)
        std::memcpy(gather_.get() + gathered_, buffer, count);
    gathered_ += count;
    pos_ = end;
    return true;
}

void* PlatformFile::GatherRoom(size_t count)
{
    if (!gather_ || count == 0 || gathered_ + count > kGatherBytes || (gathered_ > 0 && pos_ != GatheredEnd()))
        return nullptr;
    return gather_.get() + gathered_;
}

bool PlatformFile::WriteGathered()
{
    if (gathered_ == 0)
        return true;
    const size_t n = gathered_;
    gathered_ = 0;
    if (WriteSystem(gather_.get(), n, gatherStart_) != int64_t(n))
        return false;
    // A large file written from start to end would otherwise reach the
    // device only when the system's cache fills or the file is synced: the
    // writing then waits for all of it at once.
    const int64_t end = gatherStart_ + int64_t(n);
    if (gatherStart_ < writeBehindFrom_)
        writeBehindFrom_ = gatherStart_;
    if (end - writeBehindFrom_ >= kWriteBehindBytes)
    {
        StartWriteBehind(writeBehindFrom_, end - writeBehindFrom_);
        writeBehindFrom_ = end;
    }
    return true;
}

void PlatformFile::DropWindows()
{
    for (ReadWindowView& view : views_)
        view = ReadWindowView();
    if (windowOwner_ != 0)
        ReadWindowSet::Get().Drop(windowOwner_);
}

bool PlatformFile::ReadFromView(void* buffer, size_t count)
{
    // Now and then the set is asked instead, so that it sees the windows
    // in use and leaves them to this file.
    if (++viewReads_ >= kViewReadsUnseen)
        return false;
    for (ReadWindowView& view : views_)
    {
        if (view.window < 0 || pos_ < view.start || uint64_t(pos_ - view.start) + count > view.length)
            continue;
        if (!ReadWindowSet::Get().CopyFromView(view, pos_, buffer, count))
        {
            view = ReadWindowView();
            return false;
        }
        pos_ += int64_t(count);
        return true;
    }
    return false;
}

int64_t PlatformFile::Read(void* buffer, size_t count)
{
    if (gathered_ > 0 && !WriteGathered())
        return -1;
    if (windowOwner_ == 0 || count == 0)
        return ReadSystem(buffer, count);
    // Windows serve small reads only, and a walk through one mostly stays in it.
    const bool bSmall = count < ReadWindowSet::kDirectBytes;
    if (bSmall && ReadFromView(buffer, count))
    {
        readEnd_ = pos_;
        return int64_t(count);
    }
    ReadWindowSet& windows = ReadWindowSet::Get();
    int walk = -1;
    const char* bytes = nullptr;
    ReadWindowView view;
    int window = windows.BeginCopy(windowOwner_, pos_, count, bytes, walk, &view);
    // Only small reads walking through the file are given a window; any
    // other read takes what it asks for, as it would without one. Large
    // reads that leave gaps behind them do not start a walk: a window gains
    // nothing over one system call there.
    if (window < 0 && bSmall && (walk >= 0 || pos_ == readEnd_) && FillWindow(walk, count))
        window = windows.BeginCopy(windowOwner_, pos_, count, bytes, walk, &view);
    int64_t n = -1;
    if (window >= 0)
    {
        std::memcpy(buffer, bytes, count);
        windows.EndCopy(window);
        KeepView(view);
        pos_ += int64_t(count);
        n = int64_t(count);
    }
    if (n < 0)
        n = ReadSystem(buffer, count);
    if (n >= 0 && bSmall)
        readEnd_ = pos_;
    return n;
}

void PlatformFile::KeepView(const ReadWindowView& view)
{
    viewReads_ = 0;
    // The other view stays: the walk that goes on in it comes back to it.
    int slot = 0;
    while (slot + 1 < ReadWindowSet::kWindowsPerFile && views_[slot].window != view.window)
        ++slot;
    for (; slot > 0; --slot)
        views_[slot] = views_[slot - 1];
    views_[0] = view;
}

bool PlatformFile::FillWindow(int walk, size_t count)
{
    // A read that passes the file's end is left to a read call of its own,
    // which says where the file ends; the windows stay as they are. The
    // system is asked for the size only when a read passes the one it gave
    // last: a walk through the file asks once, not once a window. A file
    // cut meanwhile shows in the short read that fills the window.
    if (pos_ + int64_t(count) > windowFileSize_)
    {
        windowFileSize_ = GetSize();
        if (windowFileSize_ < 0 || pos_ + int64_t(count) > windowFileSize_)
            return false;
    }
    const int64_t size = windowFileSize_;
    ReadWindowSet& windows = ReadWindowSet::Get();
    int64_t readAhead = 0;
    const int window = windows.Claim(windowOwner_, walk, readAhead);
    if (window < 0)
        return false;
    // One read call fills the window; the file pointer stays where the
    // caller's read starts.
    const int64_t start = pos_ - pos_ % int64_t(ReadWindowSet::kWindowAlign);
    const size_t length = size_t(std::min(int64_t(ReadWindowSet::kWindowBytes), size - start));
    const int64_t at = pos_;
    pos_ = start;
    const int64_t n = ReadSystem(windows.Room(window), length);
    pos_ = at;
    // The file ends here now.
    if (n >= 0 && n < int64_t(length))
        windowFileSize_ = start + n;
    // The file was cut meanwhile, or could not be read.
    if (n < at + int64_t(count) - start)
    {
        windows.Abandon(window);
        return false;
    }
    // A walk that went on past a window reads on: the system reads the file
    // ahead of it meanwhile, so that the walk neither waits for the device
    // nor does the reading itself; asked again each time the walk went
    // kReadAheadStride further.
    const int64_t end = start + n;
    const int64_t until = std::min(size, end + kReadAheadBytes);
    if (walk >= 0 && readAhead - end <= kReadAheadBytes - kReadAheadStride && until > std::max(readAhead, end))
    {
        const int64_t from = std::max(readAhead, end);
        StartReadAhead(from, until - from);
        readAhead = until;
    }
    windows.Publish(window, start, size_t(n), readAhead);
    return true;
}

} // namespace kx
