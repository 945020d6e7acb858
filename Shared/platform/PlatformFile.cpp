// The members that do not touch the system: a handle of -1 is closed on
// every platform.
#include "Shared/platform/PlatformFile.h"

#include "Shared/platform/MappedCopy.h"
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
    // What is written through a file would have to reach its views: only
    // files open for reading alone get windows.
    windowOwner_ = options.readWindow && options.access == kFileRead ? ReadWindowSet::NewOwner() : 0;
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
    const char* bytes = nullptr;
    int window = windows.BeginCopy(windowOwner_, pos_, count, bytes, walk);
    // Only small reads walking through the file are given a window; any
    // other read takes what it asks for, as it would without one. Large
    // reads that leave gaps behind them do not start a walk: a view gains
    // nothing over one system call there.
    const bool bSmall = count < ReadWindowSet::kDirectBytes;
    if (window < 0 && bSmall && (walk >= 0 || pos_ == readEnd_) && MapWindow(walk, count))
        window = windows.BeginCopy(windowOwner_, pos_, count, bytes, walk);
    int64_t n = -1;
    if (window >= 0)
    {
        if (CopyMapped(buffer, bytes, count))
        {
            windows.EndCopy(window);
            pos_ += int64_t(count);
            n = int64_t(count);
        }
        else
        {
            // The file was cut short under the view, or its medium failed: a
            // read call says what it holds now.
            windows.Discard(window);
        }
    }
    if (n < 0)
        n = ReadSystem(buffer, count);
    if (n >= 0 && bSmall)
        readEnd_ = pos_;
    return n;
}

} // namespace kx
