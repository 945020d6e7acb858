#pragma once
// Keeps an existing file from being removed while the object lives, by
// marking it immutable. That takes the privilege to do so: without it Held
// answers false, and the test that needs it cannot run. For the natively
// built tests only.

#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kxtest
{

class UnremovableFile
{
public:
    explicit UnremovableFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY))
    {
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags |= FS_IMMUTABLE_FL;
            m_bHeld = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~UnremovableFile()
    {
        int flags = 0;
        if (m_bHeld && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UnremovableFile(const UnremovableFile&) = delete;
    UnremovableFile& operator=(const UnremovableFile&) = delete;

    bool Held() const { return m_bHeld; }

private:
    int m_fd;
    bool m_bHeld = false;
};

} // namespace kxtest
