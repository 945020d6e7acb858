// The members that do not touch the system: a handle of -1 is closed on
// every platform.
#include "Shared/platform/PlatformFile.h"

#include <algorithm>
#include <cstring>

#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/ReadWindowSet.h"

namespace kx
{

PlatformFile::PlatformFile() : handle_(-1), pos_(0), windowOwner_(0), readEnd_(0), systemPos_(0), systemReads_(0)
{
}

PlatformFile::~PlatformFile()
{
    Close();
}

PlatformFile::PlatformFile(PlatformFile&& other) noexcept
    : handle_(other.handle_), pos_(other.pos_), options_(other.options_), windowOwner_(other.windowOwner_),
      readEnd_(other.readEnd_), systemPos_(other.systemPos_), systemReads_(other.systemReads_)
{
    other.handle_ = -1;
    other.pos_ = 0;
    other.windowOwner_ = 0;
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
        systemPos_ = other.systemPos_;
        systemReads_ = other.systemReads_;
        other.handle_ = -1;
        other.pos_ = 0;
        other.windowOwner_ = 0;
    }
    return *this;
}

void PlatformFile::TakeOpened(intptr_t handle, const FileOpenOptions& options)
{
    handle_ = handle;
    pos_ = 0;
    options_ = options;
    windowOwner_ = options.readWindow ? ReadWindowSet::NewOwner() : 0;
    readEnd_ = 0;
    systemPos_ = 0;
    systemReads_ = 0;
}

void PlatformFile::DropWindows()
{
    if (windowOwner_ != 0)
        ReadWindowSet::Get().Drop(windowOwner_);
}

int64_t PlatformFile::Read(void* buffer, size_t count)
{
    if (windowOwner_ == 0 || count == 0)
        return ReadSystem(buffer, count);
    ReadWindowSet& windows = ReadWindowSet::Get();
    int walk = -1;
    int64_t n = windows.Copy(windowOwner_, pos_, buffer, count, walk);
    if (n >= 0)
        pos_ += n;
    else
    {
        // Only small reads walking through the file are read ahead; any
        // other read takes what it asks for, as it would without a window.
        // Large reads that leave gaps behind them do not start a walk: the
        // bytes would be copied twice where one system call does it once.
        const bool bSmall = count < ReadWindowSet::kDirectBytes;
        const int window = bSmall && (walk >= 0 || pos_ == readEnd_) ? windows.Claim(windowOwner_, walk) : -1;
        n = window >= 0 ? FillWindow(window, buffer, count) : ReadSystem(buffer, count);
    }
    if (n >= 0 && count < ReadWindowSet::kDirectBytes)
        readEnd_ = pos_;
    return n;
}

int64_t PlatformFile::FillWindow(int window, void* buffer, size_t count)
{
    ReadWindowSet& windows = ReadWindowSet::Get();
    const int64_t start = pos_;
    char* bytes = windows.Buffer(window);
    const int64_t n = ReadSystem(bytes, ReadWindowSet::kWindowBytes);
    if (n < 0)
    {
        const uint32_t error = LastErrorCode();
        windows.Abandon(window);
        SetLastErrorCode(error);
        return -1;
    }
    const size_t copied = std::min(count, size_t(n));
    std::memcpy(buffer, bytes, copied);
    windows.Publish(window, start, size_t(n));
    pos_ = start + int64_t(copied);
    return int64_t(copied);
}

} // namespace kx
