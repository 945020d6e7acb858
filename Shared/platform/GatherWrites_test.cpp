// Files opened with gatherWrites: whatever the calls, every result and every
// byte of the file are those of a file that hands each write to the system,
// and a write that the system refuses for want of room it could have set
// aside fails at its own call; where it sets none aside, the call that hands
// the bytes on fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Shared/platform/PlatformFile.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "tests/support/ScratchFolder.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace kx
{
namespace
{

using kxtest::ScratchFolder;

// One call on a file and what it answered.
struct GatherStep
{
    enum Kind
    {
        Write,
        Seek,
        SeekEnd,
        Read,
        Size,
        Cut
    } kind;
    int64_t value; // bytes to write or read, or where to seek
};

std::vector<char> GatherPattern(size_t n, unsigned seed)
{
    std::vector<char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = char((i * 131 + seed * 7 + i / 4096) & 0xFF);
    return bytes;
}

// Runs the steps on a file opened with or without gathering; answers what
// each call returned, and what was read, then the file's bytes as another
// handle reads them after Close. Every other write is made in the room the
// file offers for it, when it offers one; inPlace counts those.
std::vector<int64_t> RunGatherSteps(const std::string& path, bool gather, const std::vector<GatherStep>& steps,
                                    std::string& read, std::string& bytes, int* inPlace = nullptr)
{
    PlatformFile file;
    FileOpenOptions o;
    o.access = kFileReadWrite;
    o.disposition = FileDisposition::CreateAlways;
    o.hint = FileHint::SequentialScan;
    o.gatherWrites = gather;
    std::vector<int64_t> results;
    if (!file.Open(path.c_str(), o))
        return results;
    unsigned seed = 0;
    for (const GatherStep& s : steps)
    {
        switch (s.kind)
        {
        case GatherStep::Write:
        {
            const std::vector<char> b = GatherPattern(size_t(s.value), ++seed);
            void* room = seed % 2 == 0 ? file.GatherRoom(b.size()) : nullptr;
            if (room != nullptr)
            {
                std::memcpy(room, b.data(), b.size());
                if (inPlace != nullptr)
                    ++*inPlace;
            }
            results.push_back(file.Write(room != nullptr ? room : b.data(), b.size()));
            break;
        }
        case GatherStep::Seek: results.push_back(file.Seek(s.value)); break;
        case GatherStep::SeekEnd: results.push_back(file.Seek(0, SeekOrigin::End)); break;
        case GatherStep::Read:
        {
            std::string b(size_t(s.value), '\0');
            const int64_t n = file.Read(&b[0], b.size());
            results.push_back(n);
            read += b.substr(0, n > 0 ? size_t(n) : 0);
            break;
        }
        case GatherStep::Size: results.push_back(file.GetSize()); break;
        case GatherStep::Cut: results.push_back(file.SetEndOfFile() ? 1 : 0); break;
        }
        results.push_back(file.Tell());
    }
    file.Close();
    PlatformFile again;
    FileOpenOptions r;
    if (again.Open(path.c_str(), r))
    {
        bytes.assign(size_t(again.GetSize()), '\0');
        if (!bytes.empty() && again.Read(&bytes[0], bytes.size()) != int64_t(bytes.size()))
            bytes = "short";
    }
    return results;
}

TEST(GatherWrites, EveryCallAndByteAsWithoutGathering)
{
    const int64_t kSector = 2048;
    std::vector<GatherStep> steps;
    // Sectors past several hand-ons and past the first room set aside.
    for (int i = 0; i < 2200; ++i)
        steps.push_back({GatherStep::Write, kSector});
    steps.push_back({GatherStep::Size, 0});
    steps.push_back({GatherStep::Write, 7});
    steps.push_back({GatherStep::Write, 65535});
    // A write as large as what is gathered goes to the system, after what was.
    steps.push_back({GatherStep::Write, int64_t(PlatformFile::kGatherBytes)});
    steps.push_back({GatherStep::Write, 3000});
    steps.push_back({GatherStep::Write, kSector});
    // Bytes still gathered are read, and written over, at an earlier place.
    steps.push_back({GatherStep::SeekEnd, 0});
    steps.push_back({GatherStep::Seek, 2200 * kSector + 7 + 65535 + int64_t(PlatformFile::kGatherBytes) + 100});
    steps.push_back({GatherStep::Read, 4000});
    steps.push_back({GatherStep::Seek, 2200 * kSector + 7 + 65535 + int64_t(PlatformFile::kGatherBytes) + 1000});
    steps.push_back({GatherStep::Write, kSector});
    steps.push_back({GatherStep::SeekEnd, 0});
    for (int i = 0; i < 40; ++i)
        steps.push_back({GatherStep::Write, kSector});
    // Cut inside what is gathered, then written on past the cut.
    steps.push_back({GatherStep::Seek, 4 * (int64_t(1) << 20) + 12345});
    for (int i = 0; i < 3; ++i)
        steps.push_back({GatherStep::Write, kSector});
    steps.push_back({GatherStep::Seek, 4 * (int64_t(1) << 20) + 5000});
    steps.push_back({GatherStep::Cut, 0});
    steps.push_back({GatherStep::Size, 0});
    steps.push_back({GatherStep::Write, kSector});
    steps.push_back({GatherStep::Write, kSector});
    // A gap: the file grows over it.
    steps.push_back({GatherStep::Seek, 6 * (int64_t(1) << 20)});
    steps.push_back({GatherStep::Write, kSector});
    steps.push_back({GatherStep::Size, 0});

    ScratchFolder dir;
    std::string plainRead, plainBytes, gatheredRead, gatheredBytes;
    const std::vector<int64_t> plain = RunGatherSteps(dir.File("plain.vob"), false, steps, plainRead, plainBytes);
    int inPlace = 0;
    const std::vector<int64_t> gathered =
        RunGatherSteps(dir.File("gathered.vob"), true, steps, gatheredRead, gatheredBytes, &inPlace);
    ASSERT_EQ(plain.size(), steps.size() * 2);
    // Most of the sectors were made where they were gathered.
    EXPECT_GT(inPlace, 1000);
    EXPECT_EQ(gathered, plain);
    EXPECT_EQ(gatheredRead.size(), 4000u);
    EXPECT_TRUE(gatheredRead == plainRead);
    ASSERT_EQ(gatheredBytes.size(), size_t(6 * (1 << 20) + kSector));
    EXPECT_TRUE(gatheredBytes == plainBytes);
#ifndef _WIN32
    // The room set aside and not written is given back.
    struct stat st;
    ASSERT_EQ(::stat(dir.File("gathered.vob").c_str(), &st), 0);
    EXPECT_LE(int64_t(st.st_blocks) * 512, int64_t(st.st_size) + (int64_t(256) << 10));
#endif
}

// Asked, moved into another object, or closed, a file hands its gathered
// bytes on.
TEST(GatherWrites, BytesReachTheFileWhenAskedMovedOrClosed)
{
    ScratchFolder dir;
    const std::string path = dir.File("moved.vob");
    FileOpenOptions o;
    o.access = kFileWrite;
    o.disposition = FileDisposition::CreateAlways;
    o.gatherWrites = true;
    const std::vector<char> b = GatherPattern(6000, 1);
    {
        PlatformFile first;
        ASSERT_TRUE(first.Open(path.c_str(), o));
        ASSERT_EQ(first.Write(b.data(), 2048), 2048);
        PlatformFile second(std::move(first));
        ASSERT_EQ(second.Write(b.data() + 2048, 2048), 2048);
        PlatformFile third;
        third = std::move(second);
        ASSERT_EQ(third.Write(b.data() + 4096, 6000 - 4096), 6000 - 4096);
        EXPECT_EQ(third.GetSize(), 6000);
        // Asked, it hands them on while it stays open.
        ASSERT_TRUE(third.WriteGathered());
        PlatformFile reader;
        FileOpenOptions r;
        r.shareWrite = true; // the writer holds the file open
        ASSERT_TRUE(reader.Open(path.c_str(), r));
        EXPECT_EQ(reader.GetSize(), 6000);
        EXPECT_FALSE(first.IsOpen());
        EXPECT_FALSE(second.IsOpen());
    }
    PlatformFile again;
    ASSERT_TRUE(again.Open(path.c_str(), FileOpenOptions()));
    std::vector<char> got(6000);
    ASSERT_EQ(again.Read(got.data(), got.size()), 6000);
    EXPECT_TRUE(got == b);
}

// Sectors written one by one reach the system together, whether or not it
// sets room aside for them (Wine does not).
TEST(GatherWrites, SectorsReachTheSystemTogether)
{
    ScratchFolder dir;
    const std::string path = dir.File("batched.vob");
    FileOpenOptions o;
    o.access = kFileReadWrite;
    o.disposition = FileDisposition::CreateAlways;
    o.gatherWrites = true;
    PlatformFile file;
    ASSERT_TRUE(file.Open(path.c_str(), o));
    const std::vector<char> b = GatherPattern(2048, 5);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(file.Write(b.data(), b.size()), 2048);
    PlatformFile reader;
    FileOpenOptions r;
    r.shareWrite = true; // the writer holds the file open
    ASSERT_TRUE(reader.Open(path.c_str(), r));
    EXPECT_EQ(reader.GetSize(), 0) << "each sector was handed to the system alone";
    ASSERT_TRUE(file.WriteGathered());
    EXPECT_EQ(reader.GetSize(), 10 * 2048);
}

#ifndef _WIN32
// Under a limit on the file's size, the write that passes it fails at its
// own call with the system's error, as without gathering; what came before
// it is in the file.
TEST(GatherWrites, AWritePastTheSizeLimitFailsAtItsOwnCall)
{
    ScratchFolder dir;
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    std::vector<int64_t> results[2];
    int errors[2] = {};
    std::string bytes[2];
    for (int gather = 0; gather < 2; ++gather)
    {
        const std::string path = dir.File(gather ? "gathered.vob" : "plain.vob");
        PlatformFile file;
        FileOpenOptions o;
        o.access = kFileReadWrite;
        o.disposition = FileDisposition::CreateAlways;
        o.gatherWrites = gather != 0;
        ASSERT_TRUE(file.Open(path.c_str(), o));
        rlimit limit = saved;
        limit.rlim_cur = 3 * 2048 + 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const std::vector<char> b = GatherPattern(2048, 3);
        errno = 0;
        for (int i = 0; i < 5; ++i)
        {
            // The gathering file's sectors are made where it would gather
            // them, up to the one it cannot gather.
            void* room = file.GatherRoom(b.size());
            if (room != nullptr)
                std::memcpy(room, b.data(), b.size());
            results[gather].push_back(file.Write(room != nullptr ? room : b.data(), b.size()));
            if (results[gather].back() < 0 && errors[gather] == 0)
                errors[gather] = errno;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        file.Close();
        PlatformFile again;
        ASSERT_TRUE(again.Open(path.c_str(), FileOpenOptions()));
        bytes[gather].assign(size_t(again.GetSize()), '\0');
        ASSERT_EQ(again.Read(&bytes[gather][0], bytes[gather].size()), int64_t(bytes[gather].size()));
    }
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(results[0], (std::vector<int64_t>{2048, 2048, 2048, 100, -1}));
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(errors[0], EFBIG);
    EXPECT_EQ(errors[1], EFBIG);
    EXPECT_EQ(bytes[1].size(), 3u * 2048 + 100);
    EXPECT_TRUE(bytes[1] == bytes[0]);
}

#ifdef __linux__
// A device sets no room aside: the writes are gathered all the same, and
// the device's refusal fails the call that hands them on, with its error.
TEST(GatherWrites, ADeviceWithoutRoomFailsTheCallThatHandsTheBytesOn)
{
    PlatformFile file;
    FileOpenOptions o;
    o.access = kFileWrite;
    o.gatherWrites = true;
    if (!file.Open("/dev/full", o))
        GTEST_SKIP() << "no /dev/full";
    const std::vector<char> b = GatherPattern(2048, 4);
    const int nHeld = int(PlatformFile::kGatherBytes / b.size());
    for (int i = 0; i < nHeld; ++i)
        ASSERT_EQ(file.Write(b.data(), b.size()), int64_t(b.size())) << "write " << i;
    errno = 0;
    EXPECT_EQ(file.Write(b.data(), b.size()), -1);
    EXPECT_EQ(errno, ENOSPC);
    ASSERT_EQ(file.Write(b.data(), b.size()), int64_t(b.size()));
    errno = 0;
    EXPECT_FALSE(file.WriteGathered());
    EXPECT_EQ(errno, ENOSPC);
}
#endif
#endif

} // namespace
} // namespace kx
