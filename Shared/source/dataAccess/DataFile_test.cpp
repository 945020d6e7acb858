#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Shared/platform/PlatformFile.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/source/dataAccess/DataBlock.h"
#include "Shared/source/dataAccess/DataFile.h"
#include "Shared/source/dataAccess/DataFileSet.h"
#include "Shared/source/dataAccess/DataRange.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

namespace
{

using kxtest::ScratchFolder;

// A file of n bytes whose byte i is (i * 7 + seed) & 0xFF.
std::string MakeFile(const ScratchFolder& dir, const char* name, uint32_t n, int seed)
{
    std::string path = dir.File(name);
    CDataFile file;
    EXPECT_TRUE(file.Create(nullptr, path.c_str(), n, false));
    std::vector<unsigned char> bytes(n);
    for (uint32_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + seed);
    EXPECT_EQ(file.WriteAt(bytes.data(), 0, n), n);
    return path;
}

unsigned char Expected(uint32_t i, int seed)
{
    return static_cast<unsigned char>(i * 7 + seed);
}

TEST(CDataFile, OpenReadsAndCachesThePosition)
{
    ScratchFolder dir;
    std::string path = MakeFile(dir, "VTS_01_1.VOB", 10000, 1);
    CDataFile file;
    ASSERT_TRUE(file.Open(nullptr, path.c_str(), true, true));
    EXPECT_EQ(file.GetSize(), 10000u);
    EXPECT_TRUE(file.IsReadOnly());
    EXPECT_STREQ(file.GetName(), path.c_str());
    unsigned char buf[100];
    EXPECT_EQ(file.ReadAt(buf, 0, 100), 100u);
    EXPECT_EQ(file.GetSeekCount(), 1u); // no position is known after Open
    EXPECT_EQ(file.ReadAt(buf, 100, 100), 100u);
    EXPECT_EQ(file.GetSeekCount(), 1u); // sequential: no seek
    EXPECT_EQ(buf[0], Expected(100, 1));
    EXPECT_EQ(file.ReadAt(buf, 5000, 100), 100u);
    EXPECT_EQ(file.GetSeekCount(), 2u);
    EXPECT_EQ(file.ReadAt(buf, 9950, 100), 50u); // short at the end
    EXPECT_EQ(buf[49], Expected(9999, 1));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_STREQ(file.GetName(), "");
    EXPECT_EQ(file.ReadAt(buf, 0, 10), 0u);
}

// What is written through a file open for writing, or cut off it, is what
// the next read sees, however the reads before walked through it.
TEST(CDataFile, ReadsSeeWhatWasWrittenThroughTheFile)
{
    ScratchFolder dir;
    const uint32_t n = 3 << 20;
    std::string path = MakeFile(dir, "VTS_01_0.IFO", n, 3);
    CDataFile file;
    ASSERT_TRUE(file.Open(nullptr, path.c_str(), false, true));
    unsigned char buf[2048];
    ASSERT_EQ(file.ReadAt(buf, 0, 2048), 2048u);
    ASSERT_EQ(file.ReadAt(buf, 2048, 2048), 2048u);
    const unsigned char text[] = {'n', 'e', 'w'};
    ASSERT_EQ(file.WriteAt(text, 4100, 3), 3u);
    ASSERT_EQ(file.ReadAt(buf, 4096, 2048), 2048u);
    EXPECT_EQ(buf[3], Expected(4099, 3));
    EXPECT_EQ(buf[4], 'n');
    EXPECT_EQ(buf[6], 'w');
    EXPECT_EQ(buf[7], Expected(4103, 3));
    ASSERT_EQ(file.ReadAt(buf, 6144, 2048), 2048u); // the walk goes on
    EXPECT_EQ(buf[0], Expected(6144, 3));
    ASSERT_TRUE(file.SetSize(nullptr, 7000, true));
    EXPECT_EQ(file.ReadAt(buf, 6144, 2048), 856u);
    EXPECT_EQ(file.ReadAt(buf, 7000, 2048), 0u);
    ASSERT_TRUE(file.SetSize(nullptr, 9000, true)); // grown again with zeros
    EXPECT_EQ(file.ReadAt(buf, 6144, 2048), 2048u);
    EXPECT_EQ(buf[855], Expected(6999, 3));
    EXPECT_EQ(buf[856], 0);
}

// The scan threads and the GUI thread read one source file at once: each
// read gets its own bytes whatever the others do to the file's window and
// position, and threads walking through other files meanwhile get theirs.
TEST(CDataFile, ThreadsReadingAtOnceGetTheirBytes)
{
    ScratchFolder dir;
    const uint32_t n = 4 << 20;
    CDataFile shared;
    ASSERT_TRUE(shared.Open(nullptr, MakeFile(dir, "VTS_01_1.VOB", n, 1).c_str(), true, true));
    CDataFile others[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string name = "VTS_0" + std::to_string(i + 2) + "_1.VOB";
        ASSERT_TRUE(others[i].Open(nullptr, MakeFile(dir, name.c_str(), n, i + 2).c_str(), true, true));
    }
    std::atomic<int> wrong{0};
    auto walk = [&](CDataFile& file, int seed, uint32_t from, uint32_t to, uint32_t step)
    {
        std::vector<unsigned char> buf(step);
        for (uint32_t at = from; at < to; at += step)
        {
            const uint32_t want = std::min(step, n - at);
            if (file.ReadAt(buf.data(), at, step) != want || buf[0] != Expected(at, seed) ||
                buf[want - 1] != Expected(at + want - 1, seed))
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    // Four walks through quarters of the shared file, one backwards in large
    // steps, and a walk through each of the other files.
    for (uint32_t q = 0; q < 3; ++q)
        threads.emplace_back(walk, std::ref(shared), 1, q * (n / 4), (q + 1) * (n / 4), 2048u);
    threads.emplace_back(
        [&]
        {
            std::vector<unsigned char> buf(70000);
            for (uint32_t at = n - 70000; at >= 3 * (n / 4); at -= 70000)
                if (shared.ReadAt(buf.data(), at, 70000) != 70000 || buf[69999] != Expected(at + 69999, 1))
                    ++wrong;
        });
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(walk, std::ref(others[i]), i + 2, 0u, n, 3000u);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

// A source file cut short by another program while sectors are read from it
// (Windows lets no other program write a file open for reading): the
// sectors before the cut still read whole; the one that holds the cut and
// those behind it read what the file held when the window they were read
// from was filled, or short (or with zeros behind the cut), or nothing, as an
// export then reports; nothing ends the program.
TEST(CDataFile, ASourceCutShortWhileItIsReadReadsWhatIsLeft)
{
    ScratchFolder dir;
    const uint32_t n = 3 << 20;
    const uint32_t cut = (1 << 20) + 3000;
    const std::string path = MakeFile(dir, "VTS_01_1.VOB", n, 4);
    CDataFile file;
    ASSERT_TRUE(file.Open(nullptr, path.c_str(), true, true));
    unsigned char buf[2048];
    for (uint32_t at = 0; at < cut - 2048; at += 2048)
        ASSERT_EQ(file.ReadAt(buf, at, 2048), 2048u);
    kx::PlatformFile other;
    kx::FileOpenOptions o;
    o.access = kx::kFileReadWrite;
    uint32_t end = n;
    if (other.Open(path.c_str(), o))
    {
        ASSERT_EQ(other.Seek(cut), int64_t(cut));
        ASSERT_TRUE(other.SetEndOfFile());
        end = cut;
    }
    // The walk goes on to the old end, then starts again.
    for (uint32_t at : {cut - cut % 2048 - 2048, cut - cut % 2048, cut - cut % 2048 + 2048, (2u << 20) + 4096, 0u})
    {
        const uint32_t got = file.ReadAt(buf, at, 2048);
        if (at + 2048 <= end)
        {
            EXPECT_EQ(got, 2048u) << at;
        }
        else
        {
            EXPECT_TRUE(got == 0 || got == end - at || got == 2048) << at << ": " << got;
        }
        for (uint32_t i = 0; i < got; ++i)
        {
            if (at + i < end)
                ASSERT_EQ(buf[i], Expected(at + i, 4)) << "byte " << at + i;
            else
                ASSERT_TRUE(buf[i] == 0 || buf[i] == Expected(at + i, 4)) << "byte " << at + i;
        }
    }
    EXPECT_EQ(file.GetSize(), n); // as it was opened: the reads say what is left
}

TEST(CDataFile, FailuresAreReportedWhenAsked)
{
    ScratchFolder dir;
    kxtest::RecordingLog log;
    CDataFile file;
    EXPECT_FALSE(file.Open(&log, dir.File("missing.ifo").c_str(), true, true));
    ASSERT_EQ(log.Count('E'), 1) << log.Dump();
    EXPECT_EQ(log.lines[0], "E:" + kx::SystemErrorText(2)); // the system's "not found" text
    EXPECT_NE(log.locations[0].find(":DataFile.cpp"), std::string::npos) << log.locations[0];
    EXPECT_FALSE(file.IsOpen());

    EXPECT_FALSE(file.Open(&log, dir.File("missing.ifo").c_str(), true, false));
    EXPECT_EQ(log.Count('E'), 1); // not asked to report

    // A failed open keeps the name it was given, and the access it asked for.
    EXPECT_EQ(std::string(file.GetName()), dir.File("missing.ifo"));
    EXPECT_TRUE(file.IsReadOnly());
    EXPECT_FALSE(file.Open(nullptr, dir.File("missing.ifo").c_str(), false, false));
    EXPECT_FALSE(file.IsReadOnly());

    // An empty name fails as the system opens it, with the system's text.
    kxtest::RecordingLog empty;
    EXPECT_FALSE(file.Open(&empty, "", true, true));
    EXPECT_FALSE(file.Create(&empty, "", 0, true));
    ASSERT_EQ(empty.Count('E'), 2) << empty.Dump();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(empty.lines[i], "E:" + kx::SystemErrorText(2));
        EXPECT_NE(empty.locations[i].find(":DataFile.cpp"), std::string::npos) << empty.locations[i];
    }
    EXPECT_FALSE(file.IsOpen());

    // A path must fit the name's 2,048 bytes with its NUL: a longer one is
    // refused with an error, never cut or overrun; one that fits reaches the
    // system, which has its own reason to refuse a missing file.
    // Folders of 100 characters, none of which exists.
    std::string fits = dir.File("");
    while (fits.size() + 101 < CDataFile::kNameSize - 1)
        fits += std::string(100, 'n') + kx::NativePathSeparator();
    fits += std::string(CDataFile::kNameSize - 1 - fits.size(), 'n');
    std::string longPath = fits + "n";
    kxtest::RecordingLog lengths;
    EXPECT_FALSE(file.Open(&lengths, longPath.c_str(), true, true));
    EXPECT_FALSE(file.Create(&lengths, longPath.c_str(), 10, true));
    EXPECT_EQ(lengths.Count('E'), 2);
    EXPECT_EQ(lengths.lines[0], "E:The file name is too long");
    EXPECT_EQ(lengths.lines[1], "E:The file name is too long");
    EXPECT_FALSE(file.Open(&lengths, fits.c_str(), true, true));
    EXPECT_EQ(lengths.Count('E'), 3);
    EXPECT_NE(lengths.lines[2], "E:The file name is too long") << lengths.Dump();
}

TEST(CDataFile, CreateSizesAndReplaces)
{
    ScratchFolder dir;
    std::string path = MakeFile(dir, "out.ifo", 5000, 0);
    CDataFile file;
    ASSERT_TRUE(file.Create(nullptr, path.c_str(), 2048, true));
    EXPECT_FALSE(file.IsReadOnly());
    EXPECT_EQ(file.GetSize(), 2048u);
    unsigned char buf[16] = {1};
    EXPECT_EQ(file.ReadAt(buf, 0, 16), 16u);
    EXPECT_EQ(buf[0], 0); // the old content is gone
    ASSERT_TRUE(file.SetSize(nullptr, 4096, true));
    EXPECT_EQ(file.GetSize(), 4096u);
    // Resizing moved the system's pointer: the read goes on where the last
    // one ended, after a seek.
    const uint32_t seeks = file.GetSeekCount();
    const unsigned char mark[4] = {9, 8, 7, 6};
    EXPECT_EQ(file.WriteAt(mark, 4092, 4), 4u);
    EXPECT_EQ(file.ReadAt(buf, 12, 4), 4u);
    EXPECT_EQ(file.ReadAt(buf, 16, 4), 4u);
    ASSERT_TRUE(file.SetSize(nullptr, 8192, true));
    EXPECT_EQ(file.ReadAt(buf, 20, 4), 4u);
    EXPECT_EQ(file.GetSeekCount(), seeks + 3);
    EXPECT_EQ(file.ReadAt(buf, 4092, 4), 4u);
    EXPECT_EQ(buf[3], 6);

    // No position is known after Create either: its first write seeks.
    CDataFile made;
    ASSERT_TRUE(made.Create(nullptr, dir.File("new.ifo").c_str(), 0, true));
    EXPECT_EQ(made.WriteAt(mark, 0, 4), 4u);
    EXPECT_EQ(made.GetSeekCount(), 1u);
    EXPECT_EQ(made.GetSize(), 4u);
}

TEST(CDataFile, TempFileHasThePrefixAndGoesAwayOnClose)
{
    CDataFile file;
    ASSERT_TRUE(file.CreateTemp(nullptr, 4096, true));
    std::string name = file.GetName();
    EXPECT_EQ(kx::PathFileName(name).compare(0, 3, "ZEV"), 0) << name;
    EXPECT_EQ(file.GetSize(), 4096u);
    EXPECT_FALSE(file.IsReadOnly());
    const char text[] = "stock cell";
    EXPECT_EQ(file.WriteAt(text, 100, sizeof(text)), sizeof(text));
    char back[sizeof(text)] = {};
    EXPECT_EQ(file.ReadAt(back, 100, sizeof(back)), sizeof(back));
    EXPECT_STREQ(back, text);
    // Windows keeps the name until the handle closes; elsewhere it is gone at once.
    file.Close();
    EXPECT_FALSE(kx::FileExists(name));
}

#ifndef _WIN32
// Offsets and sizes are 32-bit: a file of 4 GiB or more (made sparse here)
// would be read at wrapped offsets, so it is refused with a reason.
TEST(CDataFile, FilesOf4GiBAreRefused)
{
    ScratchFolder dir;
    const std::string path = dir.File("huge.vob");
    {
        kx::PlatformFile big;
        kx::FileOpenOptions options;
        options.access = kx::kFileReadWrite;
        options.disposition = kx::FileDisposition::CreateAlways;
        ASSERT_TRUE(big.Open(path.c_str(), options));
        ASSERT_EQ(big.Seek(int64_t(UINT32_MAX) + 1), int64_t(UINT32_MAX) + 1);
        ASSERT_TRUE(big.SetEndOfFile());
    }
    kxtest::RecordingLog log;
    CDataFile file;
    EXPECT_FALSE(file.Open(&log, path.c_str(), true, true));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(log.Has('E', "The file is larger than 4 GB")) << log.Dump();
    kx::RemoveFile(path);
}

// Offsets from 2 GiB up to 4 GiB are positions like any other: transfers
// there land where asked, grow the file (made sparse here) and keep the
// cached position for the next sequential one.
TEST(CDataFile, TransfersAbove2GiBLandWhereAsked)
{
    ScratchFolder dir;
    const std::string path = dir.File("big.vob");
    const uint32_t k2GiB = 0x80000000u;
    const uint32_t kHigh = 0xFFFFFF00u;
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(0xA0 + i);
    CDataFile file;
    ASSERT_TRUE(file.Create(nullptr, path.c_str(), k2GiB - 8, true));
    EXPECT_EQ(file.WriteAt(bytes, k2GiB - 8, 16), 16u);
    EXPECT_EQ(file.GetSize(), k2GiB + 8);
    const uint32_t writeSeeks = file.GetSeekCount();
    EXPECT_EQ(file.WriteAt(bytes, k2GiB + 8, 16), 16u);
    EXPECT_EQ(file.GetSeekCount(), writeSeeks); // sequential: no seek
    EXPECT_EQ(file.GetSize(), k2GiB + 24);
    EXPECT_EQ(file.WriteAt(bytes, kHigh, 16), 16u);
    EXPECT_EQ(file.GetSize(), kHigh + 16);
    file.Close();

    ASSERT_TRUE(file.Open(nullptr, path.c_str(), true, true));
    EXPECT_EQ(file.GetSize(), kHigh + 16);
    unsigned char back[32] = {};
    ASSERT_EQ(file.ReadAt(back, k2GiB - 8, 32), 32u);
    EXPECT_EQ(std::memcmp(back, bytes, 16), 0);
    EXPECT_EQ(std::memcmp(back + 16, bytes, 16), 0);
    const uint32_t readSeeks = file.GetSeekCount();
    ASSERT_EQ(file.ReadAt(back, k2GiB + 24, 8), 8u);
    EXPECT_EQ(file.GetSeekCount(), readSeeks); // sequential: no seek
    EXPECT_EQ(back[0], 0);
    ASSERT_EQ(file.ReadAt(back, kHigh + 8, 32), 8u); // short at the end
    EXPECT_EQ(std::memcmp(back, bytes + 8, 8), 0);
    file.Close();
    kx::RemoveFile(path);
}

// A temporary folder that does not exist leaves no name to take: the reason
// is shown in a message box, and nothing goes to the log.
TEST(CDataFile, TempNameFailureIsShownInAMessageBox)
{
    ScratchFolder dir;
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", dir.File("no such folder").c_str(), 1);
    kxtest::ScriptedUi ui;
    kxtest::RecordingLog log;
    CDataFile file;
    EXPECT_FALSE(file.CreateTemp(&log, 4096, true));
    EXPECT_FALSE(file.CreateTemp(&log, 4096, false));
    if (saved != nullptr)
        ::setenv("TMPDIR", previous.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(log.lines.size(), 0u) << log.Dump();
    ASSERT_EQ(ui.messages.size(), 1u); // only when asked to report
    EXPECT_EQ(ui.captions[0], "Error");
    EXPECT_FALSE(ui.messages[0].empty());
}
#endif

TEST(CDataRange, ClipsAtTheFileEndAndMergesOnlyNeighbours)
{
    ScratchFolder dir;
    std::string pathA = MakeFile(dir, "a", 1000, 0);
    std::string pathB = MakeFile(dir, "b", 1000, 0);
    CDataFile a, b;
    ASSERT_TRUE(a.Open(nullptr, pathA.c_str(), true, false));
    ASSERT_TRUE(b.Open(nullptr, pathB.c_str(), true, false));

    struct
    {
        uint32_t offset, length, expected;
    } clips[] = {{0, 100, 100}, {900, 200, 100}, {1000, 10, 0}, {5000, 10, 0}, {10, 0xFFFFFFFFu, 990}};
    for (const auto& c : clips)
    {
        EXPECT_EQ(CDataRange(&a, c.offset, c.length).GetLength(), c.expected) << c.offset;
    }
    EXPECT_EQ(CDataRange(&a).GetLength(), 1000u);

    CDataRange sub;
    sub.SetSubRange(CDataRange(&a, 100, 300), 50, 1000);
    EXPECT_EQ(sub.GetOffset(), 150u);
    EXPECT_EQ(sub.GetLength(), 250u);
    EXPECT_EQ(sub.GetFile(), &a);
    sub.SetSubRange(CDataRange(&a, 100, 300), 400, 10);
    EXPECT_EQ(sub.GetOffset(), 500u);
    EXPECT_EQ(sub.GetLength(), 0u);
    sub.SetSubRange(CDataRange(&a, 100, 300), 0xFFFFFFF0u, 10);
    EXPECT_EQ(sub.GetOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(sub.GetLength(), 0u);

    CDataRange first(&a, 0, 100);
    EXPECT_FALSE(first.Merge(CDataRange(&b, 100, 50))); // another file
    EXPECT_FALSE(first.Merge(CDataRange(&a, 101, 50))); // a gap
    EXPECT_FALSE(first.Merge(CDataRange(&a, 50, 50)));  // an overlap
    EXPECT_EQ(first.GetLength(), 100u);
    EXPECT_TRUE(first.Merge(CDataRange(&a, 100, 50)));
    EXPECT_EQ(first.GetLength(), 150u);
}

TEST(CDataBlock, WritesBackOnlyToWritableFiles)
{
    ScratchFolder dir;
    std::string path = MakeFile(dir, "VTS_01_0.IFO", 4096, 3);
    {
        CDataFile file;
        ASSERT_TRUE(file.Open(nullptr, path.c_str(), true, false));
        CDataBlock block(CDataRange(&file, 2048, 2048));
        ASSERT_EQ(block.GetCount(), 2048u);
        EXPECT_EQ(block.GetData()[0], Expected(2048, 3));
        block.GetData()[0] = 0xAA; // changed in memory only
    }
    {
        CDataFile file;
        ASSERT_TRUE(file.Open(nullptr, path.c_str(), true, false));
        unsigned char byte = 0;
        file.ReadAt(&byte, 2048, 1);
        EXPECT_EQ(byte, Expected(2048, 3));
    }
    std::string created = dir.File("VIDEO_TS.IFO");
    {
        CDataFile file;
        ASSERT_TRUE(file.Create(nullptr, created.c_str(), 4096, false));
        CDataBlock block{CDataRange(&file)};
        ASSERT_EQ(block.GetCount(), 4096u);
        for (uint32_t i = 0; i < 4096; ++i)
            block.GetData()[i] = Expected(i, 5);
    }
    CDataFile file;
    ASSERT_TRUE(file.Open(nullptr, created.c_str(), true, false));
    std::vector<unsigned char> back(4096);
    ASSERT_EQ(file.ReadAt(back.data(), 0, 4096), 4096u);
    for (uint32_t i = 0; i < 4096; i += 511)
        EXPECT_EQ(back[i], Expected(i, 5)) << i;
}

class TwoFileSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(set.OpenAndAdd(nullptr, MakeFile(dir, "VTS_01_1.VOB", kFirst, 1).c_str(), true, true));
        ASSERT_TRUE(set.OpenAndAdd(nullptr, MakeFile(dir, "VTS_01_2.VOB", kSecond, 2).c_str(), true, true));
    }
    static constexpr uint32_t kFirst = 6144;
    static constexpr uint32_t kSecond = 4096;
    ScratchFolder dir;
    CDataFileSet set;
};

TEST_F(TwoFileSet, ReadAcrossTheFileBoundary)
{
    EXPECT_EQ(set.GetTotalSize(), uint64_t(kFirst + kSecond));
    EXPECT_EQ(set[1]->GetStart(), uint64_t(kFirst));
    std::vector<unsigned char> buf(2048);
    ASSERT_EQ(set.Read(buf.data(), kFirst - 10, 2048), 2048u);
    EXPECT_EQ(buf[0], Expected(kFirst - 10, 1));
    EXPECT_EQ(buf[9], Expected(kFirst - 1, 1));
    EXPECT_EQ(buf[10], Expected(0, 2));
    EXPECT_EQ(buf[2047], Expected(2037, 2));
}

TEST_F(TwoFileSet, ReadsAtTheEnd)
{
    std::vector<unsigned char> buf(2048);
    EXPECT_EQ(set.Read(buf.data(), kFirst + kSecond, 2048), 0u);
    EXPECT_EQ(set.Read(buf.data(), uint64_t(1) << 40, 2048), 0u);
    EXPECT_EQ(set.Read(buf.data(), kFirst + kSecond - 100, 2048), 100u);
    EXPECT_EQ(buf[99], Expected(kSecond - 1, 2));
}

TEST_F(TwoFileSet, LocateFindsTheFileAndClips)
{
    CDataRange r = set.Locate(kFirst + 100, 10000);
    EXPECT_EQ(r.GetFile(), set[1]);
    EXPECT_EQ(r.GetOffset(), 100u);
    EXPECT_EQ(r.GetLength(), kSecond - 100);
    r = set.Locate(kFirst - 1, 2);
    EXPECT_EQ(r.GetFile(), set[0]);
    EXPECT_EQ(r.GetLength(), 1u);
    r = set.Locate(kFirst + kSecond, 10);
    EXPECT_EQ(r.GetFile(), set[0]); // beyond the end: an empty range of the first file
    EXPECT_EQ(r.GetOffset(), 0u);
    EXPECT_EQ(r.GetLength(), 0u);
}

TEST_F(TwoFileSet, SequentialReadsSeekOnlyWhenNeeded)
{
    std::vector<unsigned char> buf(2048);
    for (uint32_t at = 0; at < kFirst; at += 2048)
        set.Read(buf.data(), at, 2048);
    EXPECT_EQ(set[0]->GetSeekCount(), 1u);
    set.Read(buf.data(), 0, 2048);
    EXPECT_EQ(set[0]->GetSeekCount(), 2u);
}

TEST(CDataFileSet, OpenFailureAddsNothingAndEmptySetReadsNothing)
{
    ScratchFolder dir;
    kxtest::RecordingLog log;
    CDataFileSet set;
    EXPECT_FALSE(set.OpenAndAdd(&log, dir.File("VTS_09_1.VOB").c_str(), true, true));
    EXPECT_EQ(set.GetSize(), 0u);
    EXPECT_EQ(log.Count('E'), 1);
    unsigned char buf[16];
    EXPECT_EQ(set.Read(buf, 0, 16), 0u);
    EXPECT_EQ(set.Locate(0, 16).GetFile(), nullptr);
    EXPECT_EQ(set.Locate(0, 16).GetLength(), 0u);
}

TEST(CDataFileSet, ReadsAcrossSeveralSmallFiles)
{
    ScratchFolder dir;
    CDataFileSet set;
    const uint32_t sizes[] = {100, 5, 7, 300};
    for (int i = 0; i < 4; ++i)
    {
        std::string name = "f" + std::to_string(i);
        ASSERT_TRUE(set.OpenAndAdd(nullptr, MakeFile(dir, name.c_str(), sizes[i], i).c_str(), true, false));
    }
    unsigned char buf[64];
    ASSERT_EQ(set.Read(buf, 90, 64), 64u);
    EXPECT_EQ(buf[9], Expected(99, 0));
    EXPECT_EQ(buf[10], Expected(0, 1));
    EXPECT_EQ(buf[15], Expected(0, 2));
    EXPECT_EQ(buf[22], Expected(0, 3));
    set.Clear();
    EXPECT_EQ(set.GetTotalSize(), 0u);
}

} // namespace
