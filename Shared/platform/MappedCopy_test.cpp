#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Shared/platform/MappedCopy.h"
#include "tests/support/ScratchFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kx
{
namespace
{

constexpr size_t kPage = 65536;

// Two pages of readable bytes followed by two that fault when read, as the
// pages of a mapped file behind the end another program cut it at do (on
// Windows, where no other program can cut a file being read, pages without
// access stand in for them).
class FaultingView
{
public:
    FaultingView()
    {
        InstallMappedCopyGuard();
#ifdef _WIN32
        char* p = static_cast<char*>(::VirtualAlloc(nullptr, 4 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (p == nullptr)
            return;
        for (size_t i = 0; i < 2 * kPage; ++i)
            p[i] = char(i * 13);
        DWORD old = 0;
        if (::VirtualProtect(p + 2 * kPage, 2 * kPage, PAGE_NOACCESS, &old))
            m_bytes = p;
#else
        m_path = m_dir.File("cut.vob");
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
        if (fd < 0)
            return;
        std::vector<char> bytes(4 * kPage);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13);
        void* view = MAP_FAILED;
        if (::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()))
            view = ::mmap(nullptr, 4 * kPage, PROT_READ, MAP_SHARED, fd, 0);
        if (view != MAP_FAILED && ::ftruncate(fd, 2 * kPage) == 0)
            m_bytes = static_cast<const char*>(view);
        ::close(fd);
#endif
    }
    ~FaultingView()
    {
        if (m_bytes == nullptr)
            return;
#ifdef _WIN32
        ::VirtualFree(const_cast<char*>(m_bytes), 0, MEM_RELEASE);
#else
        ::munmap(const_cast<char*>(m_bytes), 4 * kPage);
#endif
    }
    FaultingView(const FaultingView&) = delete;
    FaultingView& operator=(const FaultingView&) = delete;

    const char* Bytes() const
    {
        return m_bytes;
    }

private:
    kxtest::ScratchFolder m_dir;
    std::string m_path;
    const char* m_bytes = nullptr;
};

// Copies of readable bytes succeed, copies that touch a faulting page fail
// without ending the program, and later copies work again, on any thread.
TEST(MappedCopy, AFaultingPageFailsTheCopyAlone)
{
    FaultingView view;
    ASSERT_NE(view.Bytes(), nullptr);
    struct Case
    {
        size_t offset;
        size_t count;
        bool bReadable;
    };
    const Case cases[] = {
        {0, 2048, true},          {2 * kPage - 2048, 2048, true}, {2 * kPage - 100, 2048, false}, // runs into the cut
        {2 * kPage, 2048, false}, {3 * kPage + 5000, 1, false},   {kPage + 7, 40000, true},
    };
    auto run = [&](int rounds, int& wrong)
    {
        std::vector<char> buffer(65536);
        for (int round = 0; round < rounds; ++round)
        {
            for (const Case& c : cases)
            {
                const bool bCopied = CopyMapped(buffer.data(), view.Bytes() + c.offset, c.count);
                if (bCopied != c.bReadable || (bCopied && std::memcmp(buffer.data(), view.Bytes() + c.offset, c.count)))
                    ++wrong;
            }
        }
    };
    int wrong = 0;
    run(1, wrong);
    EXPECT_EQ(wrong, 0);
    int wrongs[4] = {};
    std::vector<std::thread> threads;
    for (int& w : wrongs)
        threads.emplace_back(run, 200, std::ref(w));
    for (std::thread& t : threads)
        t.join();
    for (int w : wrongs)
        EXPECT_EQ(w, 0);
}

#ifndef _WIN32
// A fault outside a copy still ends the program as it would have: the guard
// takes only the faults of its own copies.
TEST(MappedCopyDeathTest, AFaultOutsideACopyStillEndsTheProgram)
{
    // The child forked from here reads the parent's view, so the parent
    // alone has a folder to remove.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    FaultingView view;
    ASSERT_NE(view.Bytes(), nullptr);
    EXPECT_DEATH(
        {
            volatile char c = view.Bytes()[3 * kPage];
            (void)c;
        },
        "");
}
#endif

} // namespace
} // namespace kx
