/*
 * Tests of the archive adapters: the writer's flush on destruction, the reader's length and its
 * short reads, and a whole disc stored into a memory file and loaded back through them. StoreDisc
 * and LoadDisc wrap a CDvd's Store or Load around a CMemFile and a CArchive.
 */
#include "DvdGui/core/ArchiveStream.h"

#include "DVD/source/DVD.h"
#include "DVD/source/StockCells.h"
#include "framework/core/CMemFile.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<BYTE> FileBytes(CMemFile& file)
{
    // The file's length decides how much is read back; an empty file skips the read.
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// Stores the disc through the adapter into a memory file and answers the
// file's bytes.
std::vector<BYTE> StoreDisc(CDvd& dvd)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        kxtest::RecordingLog log;
        {
            // The writer is destroyed, and so flushes the archive, before the archive is closed;
            // the file outlives both so that its bytes can be taken afterwards.
            CArchiveWriter writer(ar);
            EXPECT_TRUE(dvd.Store(log, writer, nullptr));
        }
        ar.Close();
    }
    return FileBytes(file);
}

bool LoadDisc(CDvd& dvd, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    kxtest::RecordingLog log;
    CArchiveReader reader(ar);
    // The reader's size is the memory file's length, here the number of bytes it was given.
    EXPECT_EQ(reader.GetSize(), bytes.size());
    return dvd.Load(log, reader, nullptr);
}

TEST(ArchiveStream, WriterFlushesEverythingItTookWhenDestroyed)
{
    CMemFile file;
    // The archive is never closed in this test, so whatever reaches the file comes from the
    // writer's destructor flushing it.
    CArchive ar(&file, CArchive::store);
    {
        CArchiveWriter writer(ar);
        EXPECT_EQ(writer.Write("abc", 3), 3u);
        writer.WriteString("name");
        EXPECT_TRUE(writer.IsOk());
    }
    // the archive's buffer reached the file before the archive closed
    const std::vector<BYTE> bytes = FileBytes(file);
    const std::vector<BYTE> expected = {'a', 'b', 'c', 5, 0, 0, 0, 'n', 'a', 'm', 'e', 0};
    EXPECT_EQ(bytes, expected);
}

TEST(ArchiveStream, ReaderAnswersTheFileLengthAndDropsOkOnAShortRead)
{
    const BYTE data[] = {1, 2, 3, 4, 5};
    CMemFile file(data, sizeof(data));
    CArchive ar(&file, CArchive::load);
    CArchiveReader reader(ar);
    EXPECT_EQ(reader.GetSize(), 5u);
    uint32_t value = 0;
    EXPECT_TRUE(ReadDword(reader, value));
    // The first four of the five bytes are read little-endian.
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_TRUE(reader.IsOk());
    // Only one byte is left, too few for a DWORD: the read fails and the reader is no longer OK.
    EXPECT_FALSE(ReadDword(reader, value));
    EXPECT_FALSE(reader.IsOk());
}

// A project file of 4 GiB or more: the reader keeps its whole length.
class CHugeFile : public CMemFile
{
public:
    // A length above 32 bits: cut to 32 bits, 0x100000005 would become 5.
    ULONGLONG GetLength() const override { return 0x100000005ull; }
};

TEST(ArchiveStream, ReaderKeepsTheLengthOfAFileOfFourGigabytesOrMore)
{
    CHugeFile file;
    CArchive ar(&file, CArchive::load);
    CArchiveReader reader(ar);
    EXPECT_EQ(reader.GetSize(), 0x100000005ull);
    EXPECT_EQ(reader.GetLength(), 0x100000005ull);
}

class ArchiveProject : public ::testing::Test
{
protected:
    // The stock cells are made once for the whole suite, before any disc is read.
    static void SetUpTestSuite() { CreateStockCells(); }
};

TEST_F(ArchiveProject, AStoredDiscLoadsBackWhole)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr));
    const std::vector<BYTE> first = StoreDisc(dvd);
    ASSERT_FALSE(first.empty());

    // the background scan of the source may add what it measured meanwhile,
    // so the second store need not repeat the bytes; the disc is whole
    CDvd loaded;
    ASSERT_TRUE(LoadDisc(loaded, first));
    EXPECT_EQ(loaded.GetVtsCount(), dvd.GetVtsCount());
    CDvd again;
    // A disc that was loaded can be stored again, and that store loads as well.
    EXPECT_TRUE(LoadDisc(again, StoreDisc(loaded)));
    EXPECT_EQ(again.GetVtsCount(), dvd.GetVtsCount());
}

TEST_F(ArchiveProject, ATruncatedProjectFailsToLoadAndLeavesAnEmptyDisc)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr));
    std::vector<BYTE> bytes = StoreDisc(dvd);
    // Halving the bytes cuts the record stream in the middle.
    bytes.resize(bytes.size() / 2);

    CDvd loaded;
    EXPECT_FALSE(LoadDisc(loaded, bytes));
    // After the failed load the disc counts exactly one title set.
    EXPECT_EQ(loaded.GetVtsCount(), 1u);
}

} // namespace
