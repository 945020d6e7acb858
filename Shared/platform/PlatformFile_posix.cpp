#include "Shared/platform/PlatformFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/platform/PlatformTime.h"

namespace kx
{

namespace
{

// Names built by Windows-minded callers may use '\\'; here only '/' divides.
std::string NativePath(const char* path)
{
    std::string p(path);
    for (char& c : p)
    {
        if (c == '\\')
            c = '/';
    }
    return p;
}

int Fd(intptr_t h)
{
    return static_cast<int>(h);
}

// Asks the system, on a thread of its own, to read ranges of files ahead of
// a walk through them, or to start writing ranges to their devices behind
// the writing: the system does that work in the caller's time, and may hold
// the caller while the device is busy. Reading ahead and writing behind each
// have their thread, so that neither waits for the other.
class IoAside
{
public:
    enum Job
    {
        ReadAhead,
        WriteBehind
    };

    // Takes a descriptor of its own for the file, so that the file may be
    // closed meanwhile. A range is let go when too many wait, or when no
    // thread could be had: the system reads and writes it in time anyway.
    static void Start(Job job, int fd, int64_t from, int64_t length)
    {
        // They live as long as the process.
        static IoAside* const reader = new IoAside(ReadAhead);
        static IoAside* const writer = new IoAside(WriteBehind);
        IoAside* const aside = job == ReadAhead ? reader : writer;
        if (!aside->running_ || (job == WriteBehind && !IsDeviceRead()))
            return;
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return;
        {
            std::lock_guard<std::mutex> guard(aside->mutex_);
            if (aside->ranges_.size() < kMaxWaiting)
            {
                aside->ranges_.push_back(Range{own, from, length});
                aside->wake_.notify_one();
                return;
            }
        }
        ::close(own);
    }

private:
    static constexpr size_t kMaxWaiting = 32;
    // How long after a walk last found its file out of the system's cache
    // the writing is still sent on behind it.
    static constexpr uint64_t kDeviceReadSeconds = 5;
    static constexpr int64_t kReadAheadStep = int64_t(512) << 10;
    struct Range
    {
        int fd;
        int64_t from;
        int64_t length;
    };

    explicit IoAside(Job job) : job_(job)
    {
        try
        {
            std::thread([this] { Run(); }).detach();
            running_ = true;
        }
        catch (const std::system_error&)
        {
        }
    }

    void Run()
    {
        for (;;)
        {
            Range range;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !ranges_.empty(); });
                range = ranges_.front();
                ranges_.pop_front();
            }
            if (job_ == ReadAhead)
            {
                // The system reads no more than a device transfer or its own
                // reading ahead at one call.
                if (!IsCached(range))
                {
                    lastDeviceRead_.store(kx::MonotonicTicks(), std::memory_order_relaxed);
                    for (int64_t at = range.from; at < range.from + range.length; at += kReadAheadStep)
                        ::readahead(range.fd, off_t(at),
                                    size_t(std::min(kReadAheadStep, range.from + range.length - at)));
                }
            }
            else
            {
#ifdef SYNC_FILE_RANGE_WRITE
                ::sync_file_range(range.fd, off_t(range.from), off_t(range.length), SYNC_FILE_RANGE_WRITE);
#endif
            }
            ::close(range.fd);
        }
    }

    // Writing behind pays only while files are also read from the device:
    // it then writes between the reads instead of after them all. A copy out
    // of the system's cache leaves the writing to the system, which does it
    // later outside the writer's processor time (a tenth of a copy's).
    static bool IsDeviceRead()
    {
        const uint64_t last = lastDeviceRead_.load(std::memory_order_relaxed);
        return last != 0 && kx::MonotonicTicks() - last < kDeviceReadSeconds * kx::MonotonicFrequency();
    }

    // Both ends of the range are in the system's cache: a file walked
    // through a second time is not looked up again page by page.
    static bool IsCached(const Range& range)
    {
#ifdef RWF_NOWAIT
        char byte = 0;
        struct iovec one = {&byte, 1};
        return ::preadv2(range.fd, &one, 1, off_t(range.from), RWF_NOWAIT) == 1 &&
               ::preadv2(range.fd, &one, 1, off_t(range.from + range.length - 1), RWF_NOWAIT) == 1;
#else
        (void)range;
        return false;
#endif
    }

    // When a walk last found its file out of the system's cache (0: never).
    static std::atomic<uint64_t> lastDeviceRead_;

    const Job job_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Range> ranges_;
    bool running_ = false;
};

std::atomic<uint64_t> IoAside::lastDeviceRead_{0};

} // namespace

bool PlatformFile::Open(const char* path, const FileOpenOptions& options)
{
    Close();
    if (path == nullptr || *path == '\0')
    {
        errno = ENOENT;
        return false;
    }
    std::string name = NativePath(path);
    if (name.size() > kMaxPathLength)
    {
        errno = ENAMETOOLONG;
        return false;
    }
    int flags = O_CLOEXEC;
    if ((options.access & kFileReadWrite) == kFileReadWrite)
    {
        flags |= O_RDWR;
    }
    else if (options.access & kFileWrite)
    {
        flags |= O_WRONLY;
    }
    else
    {
        flags |= O_RDONLY;
    }
    switch (options.disposition)
    {
    case FileDisposition::OpenExisting: break;
    case FileDisposition::OpenAlways: flags |= O_CREAT; break;
    case FileDisposition::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case FileDisposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    }
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0 && errno == ENOENT &&
        (options.disposition == FileDisposition::OpenExisting || options.disposition == FileDisposition::OpenAlways))
    {
        std::string found = ResolveExistingFile(name);
        if (!found.empty() && found != name)
        {
            fd = ::open(found.c_str(), flags & ~O_CREAT, 0666);
        }
        else
        {
            if (options.disposition == FileDisposition::OpenAlways)
            {
                fd = ::open(name.c_str(), flags, 0666);
            }
            else
            {
                errno = ENOENT;
            }
        }
    }
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
#ifdef POSIX_FADV_RANDOM
    if (options.hint == FileHint::RandomAccess)
    {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    }
    else if (options.hint == FileHint::SequentialScan)
    {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
#endif
    // Removing the name now gives the delete-on-close of other systems: the
    // data live until the descriptor is closed, whatever ends the process.
    if (options.deleteOnClose)
        ::unlink(name.c_str());
    TakeOpened(fd, options);
    return true;
}

bool PlatformFile::Advise(FileHint hint)
{
    if (handle_ < 0)
        return false;
#ifdef POSIX_FADV_SEQUENTIAL
    const int advice = hint == FileHint::RandomAccess     ? POSIX_FADV_RANDOM
                       : hint == FileHint::SequentialScan ? POSIX_FADV_SEQUENTIAL
                                                          : POSIX_FADV_NORMAL;
    return ::posix_fadvise(Fd(handle_), 0, 0, advice) == 0;
#else
    (void)hint;
    return false;
#endif
}

void PlatformFile::Close()
{
    if (handle_ >= 0)
        FinishWrites();
    DropWindows();
    windowOwner_ = 0;
    if (handle_ >= 0)
    {
        ::close(Fd(handle_));
        handle_ = -1;
    }
    pos_ = 0;
}

bool PlatformFile::IsOpen() const
{
    return handle_ >= 0;
}

int64_t PlatformFile::Seek(int64_t offset, SeekOrigin origin)
{
    if (handle_ < 0)
    {
        errno = EBADF;
        return -1;
    }
    int64_t base = 0;
    if (origin == SeekOrigin::Current)
    {
        base = pos_;
    }
    else if (origin == SeekOrigin::End)
    {
        base = GetSize();
        if (base < 0)
            return -1;
    }
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
    {
        errno = EINVAL;
        return -1;
    }
    pos_ = base + offset;
    return pos_;
}

int64_t PlatformFile::Tell() const
{
    return handle_ >= 0 ? pos_ : -1;
}

int64_t PlatformFile::ReadSystem(void* buffer, size_t count)
{
    if (handle_ < 0)
    {
        errno = EBADF;
        return -1;
    }
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        ++systemReads_;
        ssize_t n = ::pread(Fd(handle_), out + done, count - done, pos_ + static_cast<int64_t>(done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            if (done == 0)
                return -1;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    pos_ += static_cast<int64_t>(done);
    return static_cast<int64_t>(done);
}

int64_t PlatformFile::WriteSystem(const void* buffer, size_t count, int64_t at)
{
    if (handle_ < 0)
    {
        errno = EBADF;
        return -1;
    }
    const char* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        ssize_t n = ::pwrite(Fd(handle_), in + done, count - done, at + static_cast<int64_t>(done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            if (done == 0)
                return -1;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t PlatformFile::SetRoomAside(int64_t from, int64_t end)
{
    // Room past a limit on the file's size would not be written: a write
    // there fails, and must fail at its own call.
    int64_t most = INT64_MAX;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        uint64_t(limit.rlim_cur) < uint64_t(INT64_MAX))
        most = int64_t(limit.rlim_cur);
    end = std::min(end, most);
    if (end <= from)
        return -1;
#ifdef FALLOC_FL_KEEP_SIZE
    if (::fallocate(Fd(handle_), FALLOC_FL_KEEP_SIZE, off_t(from), off_t(end - from)) == 0)
        return end;
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
        return -1;
#endif
    // A file system without the call, or a device.
    return most;
}

void PlatformFile::StartWriteBehind(int64_t from, int64_t length)
{
    IoAside::Start(IoAside::WriteBehind, Fd(handle_), from, length);
}

void PlatformFile::StartReadAhead(int64_t from, int64_t length)
{
    IoAside::Start(IoAside::ReadAhead, Fd(handle_), from, length);
}

void PlatformFile::GiveBackRoom()
{
    // Cutting a file at its own size frees what was set aside past it.
    struct stat st;
    if (::fstat(Fd(handle_), &st) == 0)
        ::ftruncate(Fd(handle_), st.st_size);
}

int64_t PlatformFile::GetSize() const
{
    if (handle_ < 0)
    {
        errno = EBADF;
        return -1;
    }
    struct stat st;
    if (::fstat(Fd(handle_), &st) != 0)
        return -1;
    return std::max(static_cast<int64_t>(st.st_size), GatheredEnd());
}

bool PlatformFile::SetEndOfFile()
{
    if (handle_ < 0)
    {
        errno = EBADF;
        return false;
    }
    if (!WriteGathered())
        return false;
    // The cut frees the room set aside past it.
    roomFrom_ = 0;
    roomEnd_ = 0;
    return ::ftruncate(Fd(handle_), static_cast<off_t>(pos_)) == 0;
}

bool PlatformFile::Flush()
{
    if (handle_ < 0)
    {
        errno = EBADF;
        return false;
    }
    return WriteGathered() && ::fsync(Fd(handle_)) == 0;
}

} // namespace kx
