#include "Shared/platform/PlatformFile.h"

#include <windows.h>

#include <algorithm>

#include "Shared/platform/PlatformPath.h"

namespace kx
{

namespace
{

HANDLE H(intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}
intptr_t Stored(HANDLE h)
{
    return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h);
}

// ReadFile and WriteFile move at most a DWORD per call.
constexpr size_t kMaxChunk = 0x40000000;

DWORD Access(const FileOpenOptions& options)
{
    DWORD access = 0;
    if (options.access & kFileRead)
        access |= GENERIC_READ;
    if (options.access & kFileWrite)
        access |= GENERIC_WRITE;
    return access;
}

// Others may always read; writing is shared only on request.
DWORD Share(const FileOpenOptions& options)
{
    return FILE_SHARE_READ | (options.shareWrite ? FILE_SHARE_WRITE : 0);
}

DWORD HintFlags(FileHint hint)
{
    return hint == FileHint::RandomAccess     ? FILE_FLAG_RANDOM_ACCESS
           : hint == FileHint::SequentialScan ? FILE_FLAG_SEQUENTIAL_SCAN
                                              : 0;
}

// Moves the system's file pointer to where this object's is, when a file with
// read windows left it elsewhere.
bool MovePointer(HANDLE h, int64_t& systemPos, int64_t pos)
{
    if (systemPos == pos)
        return true;
    LARGE_INTEGER at;
    at.QuadPart = pos;
    if (!::SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
        return false;
    systemPos = pos;
    return true;
}

} // namespace

bool PlatformFile::Open(const char* path, const FileOpenOptions& options)
{
    Close();
    if (path == nullptr || *path == '\0')
    {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (std::string(path).size() > kMaxPathLength)
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    const DWORD access = Access(options);
    const DWORD share = Share(options);
    DWORD disposition = OPEN_EXISTING;
    switch (options.disposition)
    {
    case FileDisposition::OpenExisting: disposition = OPEN_EXISTING; break;
    case FileDisposition::OpenAlways: disposition = OPEN_ALWAYS; break;
    case FileDisposition::CreateAlways: disposition = CREATE_ALWAYS; break;
    case FileDisposition::CreateNew: disposition = CREATE_NEW; break;
    }
    const DWORD attributes =
        options.deleteOnClose ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL;
    HANDLE h = ::CreateFileA(path, access, share, nullptr, disposition, attributes | HintFlags(options.hint), nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    TakeOpened(Stored(h), options);
    return true;
}

bool PlatformFile::Advise(FileHint hint)
{
    if (handle_ == -1)
        return false;
    // The system takes the hint only when a handle is opened: the file is
    // opened again with it, and the new handle goes on where the old one was.
    // A second handle for writing would break the file's own sharing.
    if (options_.access & kFileWrite)
        return false;
    HANDLE h = ::ReOpenFile(H(handle_), Access(options_), Share(options_), HintFlags(hint));
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER at;
    at.QuadPart = pos_;
    if (!::SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
    {
        ::CloseHandle(h);
        return false;
    }
    ::CloseHandle(H(handle_));
    handle_ = Stored(h);
    systemPos_ = pos_;
    options_.hint = hint;
    return true;
}

void PlatformFile::Close()
{
    if (handle_ != -1)
        FinishWrites();
    DropWindows();
    windowOwner_ = 0;
    if (handle_ != -1)
    {
        ::CloseHandle(H(handle_));
        handle_ = -1;
    }
    pos_ = 0;
    systemPos_ = 0;
}

bool PlatformFile::IsOpen() const
{
    return handle_ != -1;
}

int64_t PlatformFile::Seek(int64_t offset, SeekOrigin origin)
{
    if (handle_ == -1)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (windowOwner_ != 0 || gather_)
    {
        // Reads may be served from a window, or writes gathered: the
        // system's pointer is moved only when a transfer needs it there.
        const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? pos_ : GetSize();
        if (base < 0)
            return -1;
        if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        {
            ::SetLastError(ERROR_NEGATIVE_SEEK);
            return -1;
        }
        pos_ = base + offset;
        return pos_;
    }
    DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
    LONG high = static_cast<LONG>(offset >> 32);
    ::SetLastError(NO_ERROR);
    DWORD low = ::SetFilePointer(H(handle_), static_cast<LONG>(offset & 0xFFFFFFFF), &high, method);
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        return -1;
    pos_ = (static_cast<int64_t>(high) << 32) | low;
    systemPos_ = pos_;
    return pos_;
}

int64_t PlatformFile::Tell() const
{
    return handle_ != -1 ? pos_ : -1;
}

int64_t PlatformFile::ReadSystem(void* buffer, size_t count)
{
    if (handle_ == -1)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!MovePointer(H(handle_), systemPos_, pos_))
        return -1;
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        DWORD chunk = static_cast<DWORD>(count - done < kMaxChunk ? count - done : kMaxChunk);
        DWORD got = 0;
        ++systemReads_;
        if (!::ReadFile(H(handle_), out + done, chunk, &got, nullptr))
        {
            if (done == 0)
                return -1;
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    pos_ += static_cast<int64_t>(done);
    systemPos_ = pos_;
    return static_cast<int64_t>(done);
}

int64_t PlatformFile::WriteSystem(const void* buffer, size_t count, int64_t at)
{
    if (handle_ == -1)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!MovePointer(H(handle_), systemPos_, at))
        return -1;
    const char* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        DWORD chunk = static_cast<DWORD>(count - done < kMaxChunk ? count - done : kMaxChunk);
        DWORD put = 0;
        if (!::WriteFile(H(handle_), in + done, chunk, &put, nullptr))
        {
            if (done == 0)
                return -1;
            break;
        }
        if (put == 0)
            break;
        done += put;
    }
    systemPos_ = at + static_cast<int64_t>(done);
    return static_cast<int64_t>(done);
}

namespace
{

// The file's clusters, as many as hold bytes bytes; a file is cut when its
// allocation is set below its end, so the end is always asked for.
bool SetAllocation(HANDLE h, int64_t bytes)
{
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h, &size))
        return false;
    FILE_ALLOCATION_INFO info;
    info.AllocationSize.QuadPart = std::max(bytes, int64_t(size.QuadPart));
    return ::SetFileInformationByHandle(h, FileAllocationInfo, &info, sizeof info) != 0;
}

} // namespace

int64_t PlatformFile::SetRoomAside(int64_t /*from*/, int64_t end)
{
    if (SetAllocation(H(handle_), end))
        return end;
    const DWORD error = ::GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
        return -1;
    // Wine answers ERROR_CALL_NOT_IMPLEMENTED, whatever the room.
    return INT64_MAX;
}

void PlatformFile::GiveBackRoom()
{
    SetAllocation(H(handle_), 0);
}

void PlatformFile::StartWriteBehind(int64_t, int64_t)
{
    // The system's cache manager writes behind on its own.
}

void PlatformFile::StartReadAhead(int64_t, int64_t)
{
    // Reading ahead of a walk through windows is left to the system.
}

int64_t PlatformFile::GetSize() const
{
    if (handle_ == -1)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    DWORD high = 0;
    ::SetLastError(NO_ERROR);
    DWORD low = ::GetFileSize(H(handle_), &high);
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR)
        return -1;
    return std::max((static_cast<int64_t>(high) << 32) | low, GatheredEnd());
}

bool PlatformFile::SetEndOfFile()
{
    if (handle_ == -1)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!WriteGathered())
        return false;
    // The cut frees the room set aside past it.
    roomFrom_ = 0;
    roomEnd_ = 0;
    return MovePointer(H(handle_), systemPos_, pos_) && ::SetEndOfFile(H(handle_)) != 0;
}

bool PlatformFile::Flush()
{
    if (handle_ == -1)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return WriteGathered() && ::FlushFileBuffers(H(handle_)) != 0;
}

} // namespace kx
