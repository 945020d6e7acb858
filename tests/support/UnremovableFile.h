#pragma once
// Keeps an existing file from being removed while the object lives: on
// Windows it is held open without delete sharing; elsewhere it is marked
// immutable, which takes the privilege to do so (Held answers false
// without it, and the test that needs it cannot run).

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace kxtest
{

class UnremovableFile
{
public:
    explicit UnremovableFile(const std::string& path)
    {
#ifdef _WIN32
        m_hFile = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
        m_bHeld = m_hFile != INVALID_HANDLE_VALUE;
#else
        m_fd = ::open(path.c_str(), O_RDONLY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags |= FS_IMMUTABLE_FL;
            m_bHeld = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
#endif
    }
    ~UnremovableFile()
    {
#ifdef _WIN32
        if (m_bHeld)
            ::CloseHandle(m_hFile);
#else
        int flags = 0;
        if (m_bHeld && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    UnremovableFile(const UnremovableFile&) = delete;
    UnremovableFile& operator=(const UnremovableFile&) = delete;

    bool Held() const
    {
        return m_bHeld;
    }

private:
    bool m_bHeld = false;
#ifdef _WIN32
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

} // namespace kxtest
