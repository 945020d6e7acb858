// The cell data stream over units made sector by sector and over the cells
// of fixture discs, compared with the sectors read directly.
#include "DvdGui/core/CellDataStream.h"
#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "tests/support/VobTestSupport.h"
#include "tests/support/FixtureCells.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"
#include "tests/support/TwoRangeUnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const uint64_t kSector = 2048;

using kxtest::TwoRangeUnit;

::testing::AssertionResult BytesFrom(const std::vector<BYTE>& bytes, uint64_t offset)
{
    // Each byte must equal the pattern the unit holds at its stream offset; a failure names the
    // first differing byte by that offset.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != TwoRangeUnit::At(offset + i))
            return ::testing::AssertionFailure() << "byte " << offset + i << " differs";
    return ::testing::AssertionSuccess();
}

std::vector<BYTE> ReadAll(CByteStream& stream, DWORD chunk)
{
    std::vector<BYTE> all;
    std::vector<BYTE> part(chunk);
    // Reads in chunks of the given size until Read gives nothing, so the chunk size changes only
    // where the reads break, never the bytes collected.
    for (;;)
    {
        int32_t n = stream.Read(part.data(), chunk);
        if (n <= 0)
            break;
        all.insert(all.end(), part.begin(), part.begin() + n);
    }
    return all;
}

TEST(CellDataStream, MapsOffsetsOfTwoRanges)
{
    TwoRangeUnit unit;
    CCellDataStream stream;
    EXPECT_TRUE(stream.Open(unit.Unit(), 0));
    // The unit's ranges are sectors 100..104 and 200..201: 5 + 2 sectors, or 7 * 2048 = 14336
    // bytes.
    EXPECT_EQ(stream.GetSize(), 14336u);

    // Offset 10240 is the first byte of the second range, so it maps to sector 200. Offset 14336,
    // the end of the stream, maps to just past sector 201, and anything beyond it maps to 0.
    const struct
    {
        uint64_t offset, address;
    } toSource[] = {{0, 100 * kSector},
                    {5, 100 * kSector + 5},
                    {10239, 105 * kSector - 1},
                    {10240, 200 * kSector},
                    {14335, 202 * kSector - 1},
                    {14336, 202 * kSector},
                    {14337, 0}};
    for (const auto& c : toSource)
        EXPECT_EQ(stream.StreamToSourcePosition(c.offset), c.address) << c.offset;

    // Address 104 * 2048 + 7 lies in the first range at 4 * 2048 + 7. The address just past the
    // last range gives -1.
    const struct
    {
        uint64_t address;
        int64_t offset;
    } toStream[] = {{100 * kSector, 0},
                    {104 * kSector + 7, 4 * 2048 + 7},
                    {200 * kSector, 10240},
                    {201 * kSector + 1, 12289},
                    {202 * kSector, -1}};
    for (const auto& c : toStream)
        EXPECT_EQ(stream.SourceToStreamPosition(c.address), c.offset) << c.address;

    // A stream opened without a unit has size 0, maps every address to 0 and reads nothing.
    CCellDataStream empty;
    EXPECT_TRUE(empty.Open(nullptr, 0));
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.SourceToStreamPosition(100 * kSector), 0);
    BYTE b;
    EXPECT_EQ(empty.Read(&b, 1), 0);
}

TEST(CellDataStream, ReadsAcrossTheBufferAndTheRanges)
{
    TwoRangeUnit unit;
    CCellDataStream stream;
    stream.Open(unit.Unit(), 0);
    // Each read starts from a fresh seek. Reading 1000 bytes from 14000 runs over the end and gets
    // only 336, reading at 14336 gets none, and the position always ends at from + got.
    const struct
    {
        uint64_t from;
        DWORD count, got;
    } reads[] = {
        {0, 0, 0},       {0, 10, 10},        {10000, 1000, 1000}, // across the end of the buffered span
        {10230, 20, 20}, {0, 14336, 14336},  {14000, 1000, 336},  // across the end of the data
        {14336, 10, 0},  {8000, 6336, 6336},
    };
    for (const auto& r : reads)
    {
        SCOPED_TRACE(r.from);
        EXPECT_TRUE(stream.Seek(r.from));
        std::vector<BYTE> bytes(r.count);
        ASSERT_EQ(stream.Read(bytes.data(), r.count), int32_t(r.got));
        bytes.resize(r.got);
        EXPECT_TRUE(BytesFrom(bytes, r.from));
        EXPECT_EQ(stream.GetPosition(), r.from + r.got);
    }
    // Seeking beyond the size stops at the size.
    EXPECT_TRUE(stream.Seek(20000));
    EXPECT_EQ(stream.GetPosition(), 14336u);
}

TEST(CellDataStream, AClonesReadsOnItsOwn)
{
    TwoRangeUnit unit;
    CCellDataStream stream;
    stream.Open(unit.Unit(), 0);
    stream.Seek(12000);
    // The clone opens the same unit in mode 1 with its own position and buffer. It starts at 0
    // whatever the original's position, and reads on one never move the other.
    std::unique_ptr<CByteStream> clone(stream.Clone(1));
    EXPECT_EQ(clone->GetPosition(), 0u);
    EXPECT_EQ(clone->GetSize(), 14336u);
    std::vector<BYTE> a(500), b(500);
    ASSERT_EQ(clone->Read(b.data(), 500), 500);
    ASSERT_EQ(stream.Read(a.data(), 500), 500);
    EXPECT_TRUE(BytesFrom(b, 0));
    EXPECT_TRUE(BytesFrom(a, 12000));
    EXPECT_EQ(clone->GetPosition(), 500u);
    EXPECT_EQ(stream.GetPosition(), 12500u);
}

// A range that runs past the end of its files (a truncated VOB) reads
// short; the rest of the buffer is filled from the next range's start.
TEST(CellDataStream, AShortReadLeavesItsRoomToTheNextRange)
{
    // A data set of 210 sectors in which each byte is a pattern of its sector and its offset
    // within that sector, so a byte that is read tells where it came from.
    const uint32_t nSectors = 210;
    std::vector<BYTE> sectors(nSectors * kSector);
    for (uint64_t i = 0; i < sectors.size(); ++i)
        sectors[i] = kxtest::Pattern(i / kSector, i % kSector);
    kxtest::RecordingLog log;
    std::unique_ptr<CVobData> pSet(new CVobData(log, "", uint32_t(sectors.size()), sectors.data(), nullptr));
    // sectors 208 and 209 exist, 210 and 211 do not
    CVobuAddressList first;
    first.Add(208);
    CVobCell unit(pSet.get(), CCellAddress{1, 1, 208, 211}, first, nullptr);
    CVobuAddressList second;
    second.Add(100);
    unit.AddPiece(CCellAddress{1, 1, 100, 104}, second);

    CCellDataStream stream;
    ASSERT_TRUE(stream.Open(&unit, 0));
    // Five sectors' worth is read. The first 2 * 2048 bytes come from sectors 208 and 209, and the
    // next three sectors come from sector 100 onward, filling the room the missing sectors 210 and
    // 211 left.
    std::vector<BYTE> bytes(10240);
    ASSERT_EQ(stream.Read(bytes.data(), 10240), 10240);
    const uint64_t k = 2 * kSector;
    for (uint64_t i = 0; i < bytes.size(); ++i)
    {
        const BYTE expected = i < k ? kxtest::Pattern(208 + i / kSector, i % kSector)
                                    : kxtest::Pattern(100 + (i - k) / kSector, (i - k) % kSector);
        ASSERT_EQ(bytes[i], expected) << "byte " << i;
    }
}

class CellDataStreamFixture : public ::testing::Test
{
protected:
    void TearDown() override { PurgeUnusedVobData(); }
};

// Every title cell of the disc read through the stream equals its sectors
// read from the VOB files by their cell address entry.
TEST_F(CellDataStreamFixture, FixtureCellsReadAsTheirSectors)
{
    for (const char* fixture : {"pal1", "pal1split"})
    {
        SCOPED_TRACE(fixture);
        KX_REQUIRE_FIXTURE(dir, fixture);
        kxtest::RecordingLog log;
        CDvd dvd;
        ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath(fixture, "VIDEO_TS").c_str(), nullptr));
        const CAngleBlockList& titles = dvd.GetVts(0)->GetTitleDomain();
        ASSERT_GT(titles.GetBlockCount(), 0u);
        for (uint32_t i = 0; i < titles.GetBlockCount(); ++i)
        {
            // Each block's first unit is compared against a stream over the same cell's sector
            // extents, which the fixture supplies by VOB id and cell id.
            CVobCell* pCell = titles.GetBlock(i)->GetIlvu(0);
            kxtest::SectorExtentStream direct(
                kxtest::FixtureCellExtents(fixture, 1, false, pCell->GetVobId(), pCell->GetCellId()));
            ASSERT_GT(direct.GetSize(), 0u);
            CCellDataStream stream;
            stream.Open(pCell, 0);
            EXPECT_EQ(stream.GetSize(), direct.GetSize());
            // Chunks of 3000 and 65536 bytes make the two sides break their reads at different
            // places, so only the bytes themselves are compared.
            EXPECT_TRUE(ReadAll(stream, 3000) == ReadAll(direct, 65536)) << "block " << i;
        }
    }
}

TEST_F(CellDataStreamFixture, AStillReadsItsVobuInModeZeroAndTheWholeUnitInModeOne)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    kxtest::RecordingLog log;
    CDvd dvd;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr));
    CVobCell* pCell = dvd.GetVts(0)->GetTitleDomain().GetBlock(0)->GetIlvu(0);
    ASSERT_GT(pCell->GetVobuCount(), 2u);
    // The conversion gives the cell a still source, which mode 0 reads instead of the unit.
    ASSERT_TRUE(pCell->ConvertToStillAt(*pCell, 1));
    ASSERT_TRUE(pCell->HasStillSource());
    const CStillSource& still = *pCell->GetStillSource();

    CCellDataStream whole;
    // Mode 1 ignores the still: it reads every byte of the unit, exactly as many as its size.
    whole.Open(pCell, 1);
    const std::vector<BYTE> all = ReadAll(whole, 4096);
    EXPECT_EQ(all.size(), whole.GetSize());

    CCellDataStream picture;
    picture.Open(pCell, 0);
    // Mode 0 keeps the unit's size, but its bytes end after the navigation sector and the sectors
    // up to the first-reference end. Those sectors are read here one at a time to build the
    // expected bytes.
    EXPECT_EQ(picture.GetSize(), uint64_t(pCell->GetSectorCount()) * kSector);
    const std::vector<BYTE> read = ReadAll(picture, 4096);
    std::vector<BYTE> expected((still.GetFirstRefEnd() + 1) * kSector);
    for (DWORD n = 0; n <= still.GetFirstRefEnd(); ++n)
        ASSERT_TRUE(still.GetVobData()->ReadSector(still.GetNavSector() + n, expected.data() + n * kSector));
    EXPECT_TRUE(read == expected);
    // The player's clone reads the whole unit.
    std::unique_ptr<CByteStream> clone(picture.Clone(1));
    EXPECT_TRUE(ReadAll(*clone, 4096) == all);
}

#ifndef _WIN32
// The bytes of a cell written out are a program stream ffprobe recognises
// with the cell's video and audio streams.
TEST_F(CellDataStreamFixture, FfprobeSeesTheCellsStreams)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    kxtest::RecordingLog log;
    CDvd dvd;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr));
    CCellDataStream stream;
    stream.Open(dvd.GetVts(0)->GetTitleDomain().GetBlock(0)->GetIlvu(0), 0);
    kxtest::ScratchFolder scratch;
    // The cell's bytes are written out whole. ffprobe then lists each stream's codec name and type
    // in compact form, and the fixture's cell must show mpeg2video video together with ac3 and mp2
    // audio.
    const std::string path = scratch.Path() + "/cell.vob";
    const std::vector<BYTE> bytes = ReadAll(stream, 10000);
    ASSERT_TRUE(kxtest::WriteFile(path, bytes.data(), bytes.size()));
    std::string info;
    std::FILE* p =
        popen(("ffprobe -v error -show_entries stream=codec_type,codec_name -of compact '" + path + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256];
    while (std::fgets(line, sizeof line, p))
        info += line;
    pclose(p);
    EXPECT_NE(info.find("codec_name=mpeg2video|codec_type=video"), std::string::npos) << info;
    EXPECT_NE(info.find("codec_name=ac3|codec_type=audio"), std::string::npos) << info;
    EXPECT_NE(info.find("codec_name=mp2|codec_type=audio"), std::string::npos) << info;
}
#endif

} // namespace
