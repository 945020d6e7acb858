#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Shared/platform/PlatformFile.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/ReadWindowSet.h"
#include "tests/support/ScratchFolder.h"

#ifdef __linux__
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "tests/support/PageCache.h"
#endif

namespace kx
{
namespace
{

using kxtest::ScratchFolder;

constexpr size_t kWindow = ReadWindowSet::kWindowBytes;
constexpr size_t kSector = 2048;

// Byte i of a test file: a pattern that differs from one sector and one
// window to the next, so that bytes from a wrong offset show.
char ByteAt(size_t i, int seed)
{
    return char((i * 7 + i / 4093 + size_t(seed)) & 0xFF);
}

std::string MakeFile(const ScratchFolder& dir, const char* name, size_t size, int seed = 0)
{
    const std::string path = dir.File(name);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = ByteAt(i, seed);
    PlatformFile f;
    FileOpenOptions o;
    o.access = kFileReadWrite;
    o.disposition = FileDisposition::CreateAlways;
    EXPECT_TRUE(f.Open(path.c_str(), o));
    EXPECT_EQ(f.Write(bytes.data(), size), int64_t(size));
    return path;
}

bool OpenWindowed(PlatformFile& f, const std::string& path, unsigned access = kFileRead)
{
    FileOpenOptions o;
    o.access = access;
    o.hint = FileHint::RandomAccess;
    o.readWindow = true;
    return f.Open(path.c_str(), o);
}

// The bytes of a read at offset match the file; says where they do not.
::testing::AssertionResult Matches(const std::vector<char>& got, size_t offset, int seed = 0)
{
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != ByteAt(offset + i, seed))
            return ::testing::AssertionFailure() << "byte " << offset + i << " is wrong";
    return ::testing::AssertionSuccess();
}

// A walk through the file in reads of any small size gets every byte right,
// across the windows' edges and up to the file's end, in a few system calls;
// so does one through a file shorter than a window.
TEST(ReadWindow, WalksAcrossWindowEdgesToTheEnd)
{
    ScratchFolder dir;
    for (size_t size : {3 * kWindow + 1000 /* ends inside a sector */, size_t(5000)})
    {
        const std::string path = MakeFile(dir, ("walk" + std::to_string(size) + ".vob").c_str(), size);
        for (size_t step : {kSector, size_t(3000), size_t(7), ReadWindowSet::kDirectBytes - 1})
        {
            SCOPED_TRACE(::testing::Message() << "size " << size << ", step " << step);
            PlatformFile f;
            ASSERT_TRUE(OpenWindowed(f, path));
            size_t offset = 0;
            uint64_t reads = 0;
            for (;;)
            {
                std::vector<char> got(step);
                const int64_t n = f.Read(got.data(), step);
                ++reads;
                ASSERT_GE(n, 0);
                ASSERT_EQ(size_t(n), std::min(step, size - offset)) << "at " << offset;
                got.resize(size_t(n));
                ASSERT_TRUE(Matches(got, offset));
                offset += size_t(n);
                EXPECT_EQ(f.Tell(), int64_t(offset));
                if (n == 0)
                    break;
            }
            EXPECT_EQ(offset, size);
            // A read call per window, and a few where a read runs past the
            // end of the file.
            EXPECT_LE(f.GetSystemReadCount(), 2 * (size / kWindow + 2)) << reads << " reads";
        }
    }
}

// Reads that jump about, or that are large, read what they ask for: a
// window would read far more than they need.
TEST(ReadWindow, ScatteredAndLargeReadsGoToTheSystem)
{
    ScratchFolder dir;
    const size_t size = 4 * kWindow;
    const std::string path = MakeFile(dir, "scattered.vob", size);
    PlatformFile f;
    ASSERT_TRUE(OpenWindowed(f, path));
    std::vector<char> got(kSector);
    // The first read at the start begins a walk.
    ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
    EXPECT_EQ(f.GetSystemReadCount(), 1u);
    uint64_t calls = f.GetSystemReadCount();
    for (size_t offset : {3 * kWindow + 5 * kSector, kWindow + ReadWindowSet::kDirectBytes + 77, 2 * kWindow + 3})
    {
        SCOPED_TRACE(offset);
        ASSERT_EQ(f.Seek(int64_t(offset)), int64_t(offset));
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
        EXPECT_TRUE(Matches(got, offset));
        EXPECT_EQ(f.GetSystemReadCount(), ++calls);
    }
    // Large reads, one call each, even one after another.
    std::vector<char> large(ReadWindowSet::kDirectBytes);
    for (int i = 0; i < 3; ++i)
    {
        const int64_t at = f.Tell();
        ASSERT_EQ(f.Read(large.data(), large.size()), int64_t(large.size()));
        EXPECT_TRUE(Matches(large, size_t(at)));
        EXPECT_EQ(f.GetSystemReadCount(), ++calls);
    }
    // A read wholly inside the window the first read made takes no call.
    ASSERT_EQ(f.Seek(int64_t(kWindow - kSector)), int64_t(kWindow - kSector));
    ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
    EXPECT_TRUE(Matches(got, kWindow - kSector));
    EXPECT_EQ(f.GetSystemReadCount(), calls);
}

// What is written through a file, or cut off it, is what the next read
// sees, even where a window held the old bytes.
TEST(ReadWindow, WritesAndTruncationThroughTheFileAreSeen)
{
    ScratchFolder dir;
    const size_t size = 2 * kWindow;
    const std::string path = MakeFile(dir, "changed.ifo", size);
    PlatformFile f;
    ASSERT_TRUE(OpenWindowed(f, path, kFileReadWrite));
    std::vector<char> got(kSector);
    ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
    ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector)); // the window holds these
    ASSERT_EQ(f.Seek(100), 100);
    ASSERT_EQ(f.Write("written", 7), 7);
    EXPECT_EQ(f.Tell(), 107);
    ASSERT_EQ(f.Seek(96), 96);
    char back[12] = {};
    ASSERT_EQ(f.Read(back, 12), 12);
    EXPECT_EQ(std::string(back + 4, 7), "written");
    EXPECT_EQ(back[0], ByteAt(96, 0));
    EXPECT_EQ(back[11], ByteAt(107, 0));

    // Cut inside the window: the bytes behind the cut are gone.
    ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector)); // a window from 108 on
    ASSERT_EQ(f.Seek(5000), 5000);
    ASSERT_TRUE(f.SetEndOfFile());
    ASSERT_EQ(f.Seek(4000), 4000);
    ASSERT_EQ(f.Read(got.data(), kSector), 1000);
    got.resize(1000);
    EXPECT_TRUE(Matches(got, 4000));
    EXPECT_EQ(f.Read(back, 1), 0);
}

// A file shorter than a sector is read whole, in pieces, up to its end.
TEST(ReadWindow, ShortFiles)
{
    ScratchFolder dir;
    PlatformFile empty;
    ASSERT_TRUE(OpenWindowed(empty, MakeFile(dir, "empty.bup", 0)));
    char buf[16] = {};
    EXPECT_EQ(empty.Read(buf, 16), 0);
    EXPECT_EQ(empty.Read(buf, 16), 0);

    PlatformFile f;
    ASSERT_TRUE(OpenWindowed(f, MakeFile(dir, "short.ifo", 10)));
    std::vector<char> got(4);
    EXPECT_EQ(f.Read(got.data(), 4), 4);
    EXPECT_TRUE(Matches(got, 0));
    EXPECT_EQ(f.Read(got.data(), 4), 4);
    EXPECT_TRUE(Matches(got, 4));
    EXPECT_EQ(f.Read(got.data(), 4), 2);
    got.resize(2);
    EXPECT_TRUE(Matches(got, 8));
    EXPECT_EQ(f.Read(got.data(), 4), 0);
    EXPECT_EQ(f.Tell(), 10);
    // Back to the start and past the end.
    ASSERT_EQ(f.Seek(-3, SeekOrigin::End), 7);
    got.assign(8, 0);
    EXPECT_EQ(f.Read(got.data(), 8), 3);
    ASSERT_EQ(f.Seek(20), 20);
    EXPECT_EQ(f.Read(got.data(), 8), 0);
}

// More files walking at once than the set has windows: every file reads the
// right bytes, the ones left without a window read as they would without
// the set, and a window freed by a close goes to a file that walks on.
TEST(ReadWindow, MoreWalksThanWindows)
{
    ScratchFolder dir;
    const int nFiles = ReadWindowSet::kWindows + 2;
    const size_t size = 2 * kWindow; // each half fills a window in one call
    std::vector<std::unique_ptr<PlatformFile>> files;
    for (int i = 0; i < nFiles; ++i)
    {
        files.emplace_back(new PlatformFile);
        const std::string name = "set" + std::to_string(i) + ".vob";
        ASSERT_TRUE(OpenWindowed(*files.back(), MakeFile(dir, name.c_str(), size, i)));
    }
    std::vector<char> got(kSector);
    for (size_t offset = 0; offset < size / 2; offset += kSector)
    {
        for (int i = 0; i < nFiles; ++i)
        {
            ASSERT_EQ(files[size_t(i)]->Read(got.data(), kSector), int64_t(kSector));
            ASSERT_TRUE(Matches(got, offset, i)) << "file " << i;
        }
    }
    uint64_t windowed = 0;
    for (int i = 0; i < nFiles; ++i)
        windowed += files[size_t(i)]->GetSystemReadCount() == 1 ? 1 : 0;
    EXPECT_EQ(windowed, uint64_t(ReadWindowSet::kWindows));

    // The files that have windows walk on; the others read sector by sector
    // until one closes.
    const size_t last = size_t(nFiles - 1);
    const uint64_t before = files[last]->GetSystemReadCount();
    ASSERT_GT(before, 1u);
    files[0]->Close();
    for (size_t offset = size / 2; offset < size; offset += kSector)
    {
        ASSERT_EQ(files[last]->Read(got.data(), kSector), int64_t(kSector));
        ASSERT_TRUE(Matches(got, offset, nFiles - 1));
    }
    EXPECT_EQ(files[last]->GetSystemReadCount(), before + 1);
}

// A file walking in a window copies out of it without asking the set each
// time; once the window lay idle and went to other files, the file's next
// read inside it gets the file's own bytes, not those the window holds now.
TEST(ReadWindow, AWindowTakenByOtherFilesIsNoLongerReadFrom)
{
    ScratchFolder dir;
    PlatformFile first;
    ASSERT_TRUE(OpenWindowed(first, MakeFile(dir, "first.vob", kWindow, 1)));
    std::vector<char> got(kSector);
    ASSERT_EQ(first.Read(got.data(), kSector), int64_t(kSector));
    ASSERT_EQ(first.GetSystemReadCount(), 1u);

    // Reads scattered over another file look the windows up without using
    // them, until every window has lain idle long enough to be taken.
    PlatformFile scattered;
    ASSERT_TRUE(OpenWindowed(scattered, MakeFile(dir, "scattered.vob", kWindow, 2)));
    for (uint64_t i = 0; i <= ReadWindowSet::kIdleReads; ++i)
    {
        const int64_t at = int64_t((i * 7919 + 1) % (kWindow / kSector - 1)) * int64_t(kSector) + 1;
        ASSERT_EQ(scattered.Seek(at), at);
        ASSERT_EQ(scattered.Read(got.data(), 16), 16);
    }
    std::vector<std::unique_ptr<PlatformFile>> others;
    for (int i = 0; i < ReadWindowSet::kWindows; ++i)
    {
        others.emplace_back(new PlatformFile);
        const std::string name = "other" + std::to_string(i) + ".vob";
        ASSERT_TRUE(OpenWindowed(*others.back(), MakeFile(dir, name.c_str(), kWindow, 3 + i)));
        ASSERT_EQ(others.back()->Read(got.data(), kSector), int64_t(kSector));
        ASSERT_TRUE(Matches(got, 0, 3 + i));
    }
    for (size_t offset = kSector; offset < 8 * kSector; offset += kSector)
    {
        ASSERT_EQ(first.Read(got.data(), kSector), int64_t(kSector));
        ASSERT_TRUE(Matches(got, offset, 1));
    }
}

// Another program's handle on a file that is being read: true when it
// could be opened for writing (Windows refuses it while the file is open for
// reading without shared writing, so there the file cannot change).
bool OpenToChange(PlatformFile& other, const std::string& path)
{
    FileOpenOptions o;
    o.access = kFileReadWrite;
    return other.Open(path.c_str(), o);
}

// Bytes appended by another program after the file was opened are read when
// the walk gets there; the windows made before hold what they held.
TEST(ReadWindow, AFileGrownByAnotherProgramIsReadToItsNewEnd)
{
    ScratchFolder dir;
    const size_t size = kWindow + kWindow / 2;
    const std::string path = MakeFile(dir, "growing.vob", size);
    PlatformFile f;
    ASSERT_TRUE(OpenWindowed(f, path));
    std::vector<char> got(kSector);
    for (size_t at = 0; at < kWindow; at += kSector)
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
    PlatformFile other;
    const bool bChanged = OpenToChange(other, path);
#ifdef _WIN32
    EXPECT_FALSE(bChanged);
#endif
    size_t grown = size;
    if (bChanged)
    {
        std::string more(kWindow, '\0');
        for (size_t i = 0; i < more.size(); ++i)
            more[i] = ByteAt(size + i, 0);
        ASSERT_EQ(other.Seek(0, SeekOrigin::End), int64_t(size));
        ASSERT_EQ(other.Write(more.data(), more.size()), int64_t(more.size()));
        grown += more.size();
    }
    for (size_t at = kWindow; at < grown; at += kSector)
    {
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(std::min(kSector, grown - at))) << "at " << at;
        got.resize(std::min(kSector, grown - at));
        ASSERT_TRUE(Matches(got, at));
        got.resize(kSector);
    }
    EXPECT_EQ(f.Read(got.data(), kSector), 0);
}

// A file cut short by another program while windows of it are held: no read
// ends the program, the bytes before the cut read whole, and behind the cut
// a read gives what the file held when its window was filled (the old bytes
// of a window filled before the cut) or what it holds now: zeros, a short
// count or nothing.
TEST(ReadWindow, AFileCutShortByAnotherProgramReadsWhatIsLeft)
{
    ScratchFolder dir;
    const size_t size = 3 * kWindow;
    const size_t cut = kWindow + 5000;
    const std::string path = MakeFile(dir, "cut.vob", size);
    PlatformFile f;
    ASSERT_TRUE(OpenWindowed(f, path));
    std::vector<char> got(kSector);
    // A walk into the second window, and a second walk in the first.
    for (size_t at = 0; at < kWindow + kWindow / 2; at += kSector)
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
    PlatformFile other;
    const bool bChanged = OpenToChange(other, path);
    size_t end = size;
    if (bChanged)
    {
        ASSERT_EQ(other.Seek(int64_t(cut)), int64_t(cut));
        ASSERT_TRUE(other.SetEndOfFile());
        end = cut;
    }
    auto check = [&](size_t at, size_t count)
    {
        std::vector<char> bytes(count);
        ASSERT_EQ(f.Seek(int64_t(at)), int64_t(at));
        const int64_t n = f.Read(bytes.data(), count);
        ASSERT_GE(n, 0) << "at " << at;
        for (size_t i = 0; i < size_t(n); ++i)
        {
            if (at + i < end)
                ASSERT_EQ(bytes[i], ByteAt(at + i, 0)) << "byte " << at + i;
            else
                ASSERT_TRUE(bytes[i] == 0 || bytes[i] == ByteAt(at + i, 0))
                    << "byte " << at + i << " lies behind the cut";
        }
        if (at + count <= end)
        {
            EXPECT_EQ(size_t(n), count) << "at " << at;
        }
    };
    // On along the walk past the cut and to the old end, in the window that
    // was live, and back at the start.
    for (size_t at = kWindow + kWindow / 2; at < size; at += kSector)
        check(at, kSector);
    for (size_t at = kWindow - kSector; at < kWindow + kWindow / 2; at += kSector)
        check(at, kSector);
    check(cut - 100, kSector);
    check(0, kSector);
    check(kWindow + kSector, 70000);
}

// Once a file is closed, nothing of it is held: it can be removed and
// another file can take its name at once.
TEST(ReadWindow, AClosedFileCanBeRemovedAndReplaced)
{
    ScratchFolder dir;
    const std::string path = MakeFile(dir, "VTS_01_1.VOB", 2 * kWindow);
    const std::string renamed = dir.File("VTS_01_1.BAK");
    std::vector<char> got(kSector);
    for (bool bRemove : {false, true})
    {
        SCOPED_TRACE(bRemove ? "removed" : "renamed");
        PlatformFile f;
        ASSERT_TRUE(OpenWindowed(f, path));
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
        // Windows opens the file again for the hint; the windows filled
        // through the first handle go with the file all the same.
        EXPECT_TRUE(f.Advise(FileHint::SequentialScan));
        ASSERT_EQ(f.Seek(int64_t(kWindow + kSector)), int64_t(kWindow + kSector));
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
        f.Close();
        if (bRemove)
            EXPECT_TRUE(RemoveFile(path)) << LastErrorText();
        else
            EXPECT_EQ(std::rename(path.c_str(), renamed.c_str()), 0);
        EXPECT_FALSE(FileExists(path));
        MakeFile(dir, "VTS_01_1.VOB", 2 * kWindow, 5);
        PlatformFile again;
        ASSERT_TRUE(OpenWindowed(again, path));
        ASSERT_EQ(again.Read(got.data(), kSector), int64_t(kSector));
        EXPECT_TRUE(Matches(got, 0, 5));
        again.Close();
        if (!bRemove)
        {
            ASSERT_TRUE(RemoveFile(path));
            ASSERT_EQ(std::rename(renamed.c_str(), path.c_str()), 0);
        }
    }
}

#ifdef __linux__
// Pages of a file in the system's cache; -1 when the system does not count
// them.
int64_t CachedPages(const std::string& path, size_t from, size_t length)
{
    kxtest::PageCounts pages;
    return kxtest::CountPages(path, from, length, pages) ? int64_t(pages.cached) : -1;
}

// A file of 40 windows written out to its device and dropped from the
// system's cache; empty when that cannot be had here.
std::string MakeUncachedFile(const ScratchFolder& dir, const char* name)
{
    if (kxtest::IsInMemory(dir.Path()))
        return "";
    const std::string path = MakeFile(dir, name, 40 * kWindow);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    const bool bDropped = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return bDropped && CachedPages(path, 0, 40 * kWindow) == 0 ? path : "";
}

// Walks a file through its first three windows, then waits for windows 24
// to 27 to be read ahead, further than the system's own reading ahead of a
// walk goes (twice its largest reading ahead at most).
::testing::AssertionResult WalkIsReadAhead(const std::string& path)
{
    PlatformFile f;
    if (!OpenWindowed(f, path))
        return ::testing::AssertionFailure() << "can't open " << path;
    std::vector<char> got(kSector);
    for (size_t at = 0; at < 3 * kWindow; at += kSector)
    {
        if (f.Read(got.data(), kSector) != int64_t(kSector))
            return ::testing::AssertionFailure() << "can't read at " << at;
        if (!Matches(got, at))
            return Matches(got, at);
    }
    const size_t from = 24 * kWindow, length = 4 * kWindow;
    const int64_t whole = int64_t(length / 4096);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int64_t cached = CachedPages(path, from, length);
    while (cached >= 0 && cached < whole && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cached = CachedPages(path, from, length);
    }
    if (cached != whole)
        return ::testing::AssertionFailure() << cached << " of " << whole << " pages read ahead in 20 s";
    return ::testing::AssertionSuccess();
}

TEST(ReadWindow, AWalkThatGoesOnHasTheFileReadAhead)
{
    ScratchFolder dir;
    ASSERT_TRUE(dir.Created());
    const std::string path = MakeUncachedFile(dir, "walked.vob");
    if (path.empty())
        GTEST_SKIP() << "no file could be dropped from the system's cache here";
    EXPECT_TRUE(WalkIsReadAhead(path));
}

// A few reads inside one window (a picture looked up) read nothing ahead:
// that would cost a whole reading ahead for each. The files are read ahead
// in the order asked, so once a walk through another file asked later is
// read ahead, anything asked for this one would be too.
TEST(ReadWindow, ReadsInsideOneWindowReadNothingAhead)
{
    ScratchFolder dir;
    ASSERT_TRUE(dir.Created());
    const std::string path = MakeUncachedFile(dir, "looked-up.vob");
    const std::string walked = MakeUncachedFile(dir, "walked.vob");
    if (path.empty() || walked.empty())
        GTEST_SKIP() << "no file could be dropped from the system's cache here";
    PlatformFile f;
    ASSERT_TRUE(OpenWindowed(f, path));
    std::vector<char> got(kSector);
    ASSERT_EQ(f.Seek(int64_t(4 * kWindow)), int64_t(4 * kWindow));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(f.Read(got.data(), kSector), int64_t(kSector));
    ASSERT_TRUE(Matches(got, 4 * kWindow + 9 * kSector));
    ASSERT_TRUE(WalkIsReadAhead(walked));
    EXPECT_EQ(CachedPages(path, 24 * kWindow, 16 * kWindow), 0);
}

// While a walk reads a file from its device, what a large file written
// hands on is on its way to the device as the writing goes on, not left
// dirty in the system's cache until the file is synced (the system itself
// would write it out only half a minute later): the device writes between
// the reads instead of after them.
TEST(ReadWindow, WhileAFileIsReadFromTheDeviceALargeFileWrittenGoesThereAsItIsWritten)
{
    ScratchFolder dir;
    ASSERT_TRUE(dir.Created());
    const std::string walked = MakeUncachedFile(dir, "walked.vob");
    if (walked.empty())
        GTEST_SKIP() << "no file could be dropped from the system's cache here";
    ASSERT_TRUE(WalkIsReadAhead(walked));

    const std::string path = dir.File("written.vob");
    PlatformFile file;
    FileOpenOptions o;
    o.access = kFileWrite;
    o.disposition = FileDisposition::CreateAlways;
    o.gatherWrites = true;
    ASSERT_TRUE(file.Open(path.c_str(), o));
    const std::vector<char> sector(kSector, 5);
    for (int64_t n = 0; n < 3 * PlatformFile::kWriteBehindBytes; n += int64_t(kSector))
        ASSERT_EQ(file.Write(sector.data(), sector.size()), int64_t(kSector));

    const uint64_t length = uint64_t(2 * PlatformFile::kWriteBehindBytes);
    kxtest::PageCounts pages;
    ASSERT_TRUE(kxtest::CountPages(path, 0, length, pages));
    EXPECT_GT(pages.cached, 0u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pages.dirty > 0 && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(kxtest::CountPages(path, 0, length, pages));
    }
    EXPECT_EQ(pages.dirty, 0u) << "pages still dirty after 20 s";
}
#endif

} // namespace
} // namespace kx
