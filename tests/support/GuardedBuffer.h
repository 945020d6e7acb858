// Bytes that end where an inaccessible page begins: a read past their end
// faults at once instead of landing unseen in whatever memory follows.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kxtest
{

class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t size) : m_size(size)
    {
        const size_t page = PageSize();
        m_mapped = (size + page - 1) / page * page + page;
#ifdef _WIN32
        m_base = static_cast<uint8_t*>(::VirtualAlloc(nullptr, m_mapped, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        if (m_base)
            ::VirtualProtect(m_base + m_mapped - page, page, PAGE_NOACCESS, &old);
#else
        void* p = ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_base = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
        if (m_base)
            ::mprotect(m_base + m_mapped - page, page, PROT_NONE);
#endif
    }
    ~GuardedBuffer()
    {
#ifdef _WIN32
        if (m_base)
            ::VirtualFree(m_base, 0, MEM_RELEASE);
#else
        if (m_base)
            ::munmap(m_base, m_mapped);
#endif
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // Null when the pages could not be had.
    uint8_t* data() const
    {
        return m_base ? m_base + m_mapped - PageSize() - m_size : nullptr;
    }
    size_t size() const
    {
        return m_size;
    }

private:
    static size_t PageSize()
    {
#ifdef _WIN32
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return size_t(::sysconf(_SC_PAGESIZE));
#endif
    }

    size_t m_size;
    size_t m_mapped = 0;
    uint8_t* m_base = nullptr;
};

} // namespace kxtest
