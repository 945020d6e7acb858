#include "DVD/source/DiskVobFile.h"

#include "DVD/source/DvdTime.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobData.h"
#include "tests/support/VobTestSupport.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/source/dataAccess/DataFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <sys/resource.h>
#endif

namespace
{

// A source VOB file made of VobBuilder sectors, with the writer that copies
// from it into a scratch folder.
class DiskVobFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.Created());
        folder = scratch.Path() + "/";
    }

    void SaveSource()
    {
        std::string path = scratch.File("source.bin");
        ASSERT_TRUE(kxtest::WriteFile(path, src.bytes.data(), src.bytes.size()));
        ASSERT_TRUE(file.Open(&log, path.c_str(), true, true));
    }

    BYTE* SourceSector(uint32_t n) { return src.bytes.data() + size_t(n) * VOB_SECTOR_SIZE; }

    // Queues the VOBU whose NAV pack is source sector nNav with the source
    // sectors [nFirst, nFirst + nCount) after it.
    bool Queue(uint32_t nNav, uint32_t nFirst, uint32_t nCount)
    {
        if (!QueueNav(nNav))
            return false;
        for (uint32_t s = nFirst; s < nFirst + nCount; ++s)
            writer.AddData(CDataRange(&file, s * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE));
        return true;
    }

    // Queues a copy of source sector nNav as a VOBU's NAV pack; the writer
    // takes the copy.
    bool QueueNav(uint32_t nNav)
    {
        std::unique_ptr<BYTE[]> nav(new BYTE[VOB_SECTOR_SIZE]);
        std::memcpy(nav.get(), SourceSector(nNav), VOB_SECTOR_SIZE);
        const bool ok = writer.QueueVobu(log, nav);
        EXPECT_EQ(nav, nullptr);
        return ok;
    }

    std::vector<BYTE> Output(const std::string& name) { return kxtest::ReadWholeFile(folder + name); }

    kxtest::ScratchFolder scratch;
    std::string folder;
    kxtest::RecordingLog log;
    kxtest::VobBuilder src;
    CDataFile file;
    CDiskVobFile writer;
};

DWORD OutputLbn(const std::vector<BYTE>& bytes, uint32_t nSector)
{
    PciPacket pci;
    pci.ReadFromSector(bytes.data() + size_t(nSector) * VOB_SECTOR_SIZE);
    DsiPacket dsi;
    dsi.ReadFromSector(bytes.data() + size_t(nSector) * VOB_SECTOR_SIZE);
    EXPECT_EQ(pci.GetNvPckLbn(), dsi.GetNvPckLbn());
    return pci.GetNvPckLbn();
}

TEST_F(DiskVobFileTest, FileNamesOfTheThreeKindsOfDomain)
{
    EXPECT_EQ(CDiskVobFile::GetFileName("d/", 0, true, 1), "d/VIDEO_TS.VOB");
    EXPECT_EQ(CDiskVobFile::GetFileName("d/", 3, true, 1), "d/VTS_03_0.VOB");
    EXPECT_EQ(CDiskVobFile::GetFileName("d/", 12, false, 7), "d/VTS_12_7.VOB");
}

// Three VOBUs of three sectors each with a limit of nLimit sectors per file.
struct RolloverCase
{
    uint32_t nLimit;
    std::vector<size_t> fileSectors;
};

class DiskVobFileRollover : public DiskVobFileTest, public ::testing::WithParamInterface<RolloverCase>
{
};

TEST_P(DiskVobFileRollover, SplitsAtTheLimitWithSectorNumbersContinuing)
{
    for (WORD v = 0; v < 3; ++v)
    {
        src.Nav(1, BYTE(v + 1));
        src.Pes(0xE0);
        src.Pes(0xBD, 0x80);
    }
    SaveSource();
    writer.SetFileSizeLimit(GetParam().nLimit * VOB_SECTOR_SIZE);
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    for (uint32_t v = 0; v < 3; ++v)
        ASSERT_TRUE(Queue(v * 3, v * 3 + 1, 2));
    ASSERT_TRUE(writer.Flush(log)) << log.Dump();
    EXPECT_EQ(writer.GetWrittenSize(), 9u * VOB_SECTOR_SIZE);

    std::vector<BYTE> all;
    for (size_t k = 0; k < GetParam().fileSectors.size(); ++k)
    {
        std::vector<BYTE> part = Output("VTS_01_" + std::to_string(k + 1) + ".VOB");
        EXPECT_EQ(part.size(), GetParam().fileSectors[k] * VOB_SECTOR_SIZE) << "file " << k + 1;
        all.insert(all.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(kx::FileExists(folder + "VTS_01_" + std::to_string(GetParam().fileSectors.size() + 1) + ".VOB"));
    ASSERT_EQ(all.size(), src.bytes.size());
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(OutputLbn(all, v * 3), v * 3);
    // Data packs come out as they went in, the video packs' SCRs aside.
    for (uint32_t s = 0; s < 9; ++s)
    {
        if (s % 3 != 0)
        {
            EXPECT_EQ(0, std::memcmp(all.data() + s * VOB_SECTOR_SIZE + 14, SourceSector(s) + 14, VOB_SECTOR_SIZE - 14))
                << s;
        }
    }
    EXPECT_EQ(log.Count('E'), 0) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(Limits, DiskVobFileRollover,
                         ::testing::Values(RolloverCase{9, {9}}, RolloverCase{8, {8, 1}}, RolloverCase{4, {4, 4, 1}},
                                           RolloverCase{3, {3, 3, 3}}));

TEST_F(DiskVobFileTest, AWriteThatWouldPassTheLimitStartsTheNextFile)
{
    std::vector<BYTE> sector(VOB_SECTOR_SIZE, 0x5A);
    writer.SetFileSizeLimit(2 * VOB_SECTOR_SIZE + 100);
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 2, false));
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(writer.Write(log, sector.data(), VOB_SECTOR_SIZE), VOB_SECTOR_SIZE) << k;
    EXPECT_EQ(writer.GetWrittenSize(), 5u * VOB_SECTOR_SIZE);
    writer.Close();
    EXPECT_EQ(Output("VTS_02_1.VOB").size(), 2 * VOB_SECTOR_SIZE);
    EXPECT_EQ(Output("VTS_02_2.VOB").size(), 2 * VOB_SECTOR_SIZE);
    EXPECT_EQ(Output("VTS_02_3.VOB").size(), 1 * VOB_SECTOR_SIZE);
}

TEST_F(DiskVobFileTest, AMenuDomainRefusesASecondFile)
{
    std::vector<BYTE> sector(VOB_SECTOR_SIZE, 1);
    writer.SetFileSizeLimit(VOB_SECTOR_SIZE);
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 0, true));
    EXPECT_EQ(writer.Write(log, sector.data(), VOB_SECTOR_SIZE), VOB_SECTOR_SIZE);
    EXPECT_EQ(writer.Write(log, sector.data(), VOB_SECTOR_SIZE), 0u);
    EXPECT_TRUE(log.Has('E', "Bad index")) << log.Dump();
    writer.Close();
    EXPECT_EQ(Output("VIDEO_TS.VOB").size(), VOB_SECTOR_SIZE);
}

TEST_F(DiskVobFileTest, ATenthTitleFileFailsTheExport)
{
    std::vector<BYTE> sector(VOB_SECTOR_SIZE, 2);
    writer.SetFileSizeLimit(VOB_SECTOR_SIZE);
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 5, false));
    for (int k = 1; k <= 9; ++k)
        ASSERT_EQ(writer.Write(log, sector.data(), VOB_SECTOR_SIZE), VOB_SECTOR_SIZE) << k;
    EXPECT_EQ(writer.Write(log, sector.data(), VOB_SECTOR_SIZE), 0u);
    EXPECT_TRUE(log.Has('E', "Too large VTS. Max 9 VOB files are allowed.")) << log.Dump();
    EXPECT_TRUE(log.HasError());
    writer.Close();
    EXPECT_TRUE(kx::FileExists(folder + "VTS_05_9.VOB"));
    EXPECT_FALSE(kx::FileExists(folder + "VTS_05_10.VOB"));
}

TEST_F(DiskVobFileTest, DeletingOldTitleFilesStopsAtTheFirstGap)
{
    for (const char* name : {"VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_01_4.VOB"})
        ASSERT_TRUE(kxtest::WriteFile(folder + name, "old", 3));
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    writer.Close();
    EXPECT_EQ(Output("VTS_01_1.VOB").size(), 0u); // created anew
    EXPECT_FALSE(kx::FileExists(folder + "VTS_01_2.VOB"));
    EXPECT_TRUE(kx::FileExists(folder + "VTS_01_4.VOB"));
    EXPECT_TRUE(kx::FileExists(folder + "VTS_01_0.VOB")); // the menus are another domain
}

// The search ends only at a missing file, however long the run of old files.
TEST_F(DiskVobFileTest, EveryOldTitleFileUpToTheFirstGapIsDeleted)
{
    for (uint32_t k = 1; k <= 101; ++k)
        ASSERT_TRUE(kxtest::WriteFile(CDiskVobFile::GetFileName(folder, 2, false, k), "old", 3)) << k;
    ASSERT_TRUE(kxtest::WriteFile(folder + "VTS_02_103.VOB", "old", 3));
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 2, false));
    writer.Close();
    EXPECT_EQ(Output("VTS_02_1.VOB").size(), 0u);
    for (const char* name : {"VTS_02_2.VOB", "VTS_02_99.VOB", "VTS_02_100.VOB", "VTS_02_101.VOB"})
        EXPECT_FALSE(kx::FileExists(folder + name)) << name;
    EXPECT_TRUE(kx::FileExists(folder + "VTS_02_103.VOB"));
}

TEST_F(DiskVobFileTest, AFileThatCannotBeCreatedIsAnError)
{
    EXPECT_FALSE(writer.Open(log, (folder + "missing/").c_str(), 1, false));
#ifdef _WIN32
    const uint32_t nMissingFolder = 3; // ERROR_PATH_NOT_FOUND
#else
    const uint32_t nMissingFolder = 2; // ENOENT
#endif
    ASSERT_EQ(log.lines.size(), 1u) << log.Dump();
    EXPECT_EQ(log.lines[0], "E:" + kx::SystemErrorText(nMissingFolder));
    EXPECT_NE(log.locations[0].find(":DiskVobFile.cpp"), std::string::npos) << log.locations[0];
    EXPECT_FALSE(writer.IsOpen());
}

TEST_F(DiskVobFileTest, AVobuWaitsUntilTheSectorsItReachesAreAccountedFor)
{
    // VOBU 0 points 6 sectors ahead (its next-video search entry); VOBUs 1
    // and 2 reach nothing.
    src.Nav(1, 1, 0, nullptr, [](DsiPacket& dsi) { dsi.SetSri(SRI_NEXT_VIDEO, SRI_VIDEO_FLAG | 6); });
    src.Pes(0xE0);
    src.Nav(1, 1);
    src.Pes(0xE0);
    src.Pes(0xE0);
    src.Nav(1, 1);
    src.Pes(0xE0);
    src.Pes(0xE0);
    SaveSource();
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));

    ASSERT_TRUE(Queue(0, 1, 1));
    EXPECT_EQ(writer.GetQueueCount(), 1u); // alone: never written before a flush
    ASSERT_TRUE(Queue(2, 3, 2));
    // 5 queued sectors, 6 needed.
    EXPECT_EQ(writer.GetQueueCount(), 2u);
    EXPECT_EQ(writer.GetWrittenSize(), 0u);
    EXPECT_EQ(writer.GetTotalSize(), 5u * VOB_SECTOR_SIZE);
    ASSERT_TRUE(Queue(5, 6, 2));
    // VOBU 0 goes; VOBU 1 reaches nothing but is written only behind it.
    EXPECT_EQ(writer.GetQueueCount(), 1u);
    EXPECT_EQ(writer.GetWrittenSize(), 5u * VOB_SECTOR_SIZE);
    EXPECT_EQ(writer.GetTotalSize(), 8u * VOB_SECTOR_SIZE);
    ASSERT_TRUE(writer.Flush(log));
    EXPECT_EQ(writer.GetQueueCount(), 0u);
    EXPECT_EQ(writer.GetWrittenSize(), 8u * VOB_SECTOR_SIZE);
}

TEST_F(DiskVobFileTest, TheQueueGrowsForAVobuThatReachesFarAhead)
{
    // VOBU 0 refers 120 sectors ahead (a search entry far into the cell):
    // 60 VOBUs of two sectors must wait behind it, more than any fixed queue
    // of 35 would hold.
    src.Nav(1, 1, 0, nullptr, [](DsiPacket& dsi) { dsi.SetSri(SRI_FWD_FIRST, 120); });
    src.Pes(0xE0);
    for (int v = 0; v < 70; ++v)
    {
        src.Nav(1, 1);
        src.Pes(0xE0);
    }
    SaveSource();
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    uint32_t nLongest = 0;
    for (uint32_t v = 0; v <= 70; ++v)
    {
        ASSERT_TRUE(Queue(v * 2, v * 2 + 1, 1));
        nLongest = std::max(nLongest, writer.GetQueueCount());
    }
    EXPECT_GT(nLongest, 35u);
    EXPECT_EQ(writer.GetQueueCount(), 1u);
    ASSERT_TRUE(writer.Flush(log));
    writer.Close();
    std::vector<BYTE> out = Output("VTS_01_1.VOB");
    ASSERT_EQ(out.size(), src.bytes.size());
    for (uint32_t v = 0; v <= 70; ++v)
        EXPECT_EQ(OutputLbn(out, v * 2), v * 2);
}

TEST_F(DiskVobFileTest, RemovedSectorsPullAddressesBack)
{
    // VOBU at 0 with its end at 3 and the next VOBU at 4; sector 2 is left out.
    src.Nav(1, 1, 0, nullptr,
            [](DsiPacket& dsi)
            {
                dsi.SetVobuEa(3);
                dsi.SetSri(SRI_NEXT, 4);
            });
    src.Pes(0xE0);
    src.Pes(0xC0);
    src.Pes(0xE0);
    src.Nav(1, 1, 0, nullptr, [](DsiPacket& dsi) { dsi.SetSri(SRI_PREV, 4); });
    src.Pes(0xE0);
    SaveSource();
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    ASSERT_TRUE(Queue(0, 1, 1));
    writer.AddRemovedRange(2, 2, 0);
    writer.AddData(CDataRange(&file, 3 * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE));
    ASSERT_TRUE(Queue(4, 5, 1));
    ASSERT_TRUE(writer.Flush(log));
    EXPECT_EQ(writer.GetSectorMap().GetRangeCount(), 0); // reset by the complete flush
    writer.Close();

    std::vector<BYTE> out = Output("VTS_01_1.VOB");
    ASSERT_EQ(out.size(), 5u * VOB_SECTOR_SIZE);
    EXPECT_EQ(OutputLbn(out, 0), 0u);
    EXPECT_EQ(OutputLbn(out, 3), 3u);
    DsiPacket first;
    first.ReadFromSector(out.data());
    EXPECT_EQ(first.GetVobuEa(), 2u);
    EXPECT_EQ(first.GetSri(SRI_NEXT) & SRI_OFFSET_MASK, 3u);
    DsiPacket second;
    second.ReadFromSector(out.data() + 3 * VOB_SECTOR_SIZE);
    EXPECT_EQ(second.GetSri(SRI_PREV) & SRI_OFFSET_MASK, 3u);
    EXPECT_EQ(0, std::memcmp(out.data() + 2 * VOB_SECTOR_SIZE + 14, SourceSector(3) + 14, VOB_SECTOR_SIZE - 14));
}

// Still packs (video without a clock) take the clock on from their NAV
// pack; a pack behind them whose own clock does not lie at least one pack
// later, like the sub-picture pack behind a still picture that needed one
// pack more than the video it replaced, is stamped on too.
TEST_F(DiskVobFileTest, VideoPacksWithoutAClockFollowTheirNavPack)
{
    src.Nav(1, 1);
    src.Pes(0xE0);
    src.Pes(0xBD, 0x80);
    src.Pes(0xE0);
    src.Pes(0xBD, 0x20);
    src.Pes(0xE0);
    const uint64_t navScr = 27000000;
    const uint64_t keptScr = 123456 * 300;
    EncodeScr(navScr, GetPackScrField(SourceSector(0)));
    EncodeScr(navScr + 3 * SCR_TICKS_PER_PACK, GetPackScrField(SourceSector(4)));
    EncodeScr(keptScr, GetPackScrField(SourceSector(5)));
    SaveSource();
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    ASSERT_TRUE(Queue(0, 1, 5));
    ASSERT_TRUE(writer.Flush(log));
    writer.Close();

    std::vector<BYTE> out = Output("VTS_01_1.VOB");
    ASSERT_EQ(out.size(), 6u * VOB_SECTOR_SIZE);
    auto scrOf = [&](uint32_t s) { return GetPackScr(out.data() + s * VOB_SECTOR_SIZE); };
    EXPECT_EQ(scrOf(0), navScr);
    for (uint32_t s = 1; s <= 4; ++s)
    {
        EXPECT_EQ(scrOf(s), navScr + s * SCR_TICKS_PER_PACK) << s;
    }
    EXPECT_EQ(scrOf(5), keptScr);
}

TEST_F(DiskVobFileTest, StartDomainFlushesThePreviousDomain)
{
    src.Nav(1, 1);
    src.Pes(0xE0);
    SaveSource();
    ASSERT_TRUE(writer.StartDomain(log, folder.c_str(), 1, true));
    ASSERT_TRUE(Queue(0, 1, 1));
    EXPECT_EQ(writer.GetQueueCount(), 1u);
    ASSERT_TRUE(writer.StartDomain(log, folder.c_str(), 1, false));
    EXPECT_EQ(writer.GetQueueCount(), 0u);
    EXPECT_EQ(writer.GetTotalSize(), 0u);
    EXPECT_EQ(Output("VTS_01_0.VOB").size(), 2u * VOB_SECTOR_SIZE);
    EXPECT_TRUE(kx::FileExists(folder + "VTS_01_1.VOB"));
}

// VOBUs of several megabytes written through the output buffer: whatever
// breaks a run of packs (a removed pack, a VOBU from another file, a jump
// between blocks, the end of an output file or of the buffer, a queue longer
// than the buffer) must leave every byte where a sector-by-sector copy puts
// it.
struct CopyCase
{
    const char* name;
    uint32_t nFileLimit;  // output sectors per file
    uint32_t nGapEvery;   // every n-th VOBU loses its second pack (0: none)
    bool bJump;           // blocks of VOBUs in the order 0, 2, 1
    uint32_t nOtherEvery; // every n-th VOBU takes its packs from another file
    uint32_t nPacks;      // packs per VOBU behind its NAV pack
    uint32_t nFirstReach; // how far the first VOBU's NAV pack points (0: next VOBU)
};

class DiskVobFileCopy : public DiskVobFileTest, public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(DiskVobFileCopy, EveryByteLandsWhereACopyPutsIt)
{
    const CopyCase& c = GetParam();
    const uint32_t nVobus = 300;
    const uint32_t nPacks = c.nPacks;
    for (uint32_t v = 0; v < nVobus; ++v)
    {
        if (v == 0 && c.nFirstReach != 0)
            src.Nav(1, 1, 0, nullptr, [&](DsiPacket& dsi) { dsi.SetSri(SRI_FWD_FIRST, c.nFirstReach); });
        else
            src.Nav(1, 1);
        for (uint32_t k = 0; k < nPacks; ++k)
            src.Pes(k % 2 ? 0xC0 : 0xE0);
    }
    // A clock of its own makes every pack tell where it came from.
    for (uint32_t s = 0; s < src.SectorCount(); ++s)
        EncodeScr(uint64_t(s + 1) * SCR_TICKS_PER_PACK, GetPackScrField(SourceSector(s)));
    SaveSource();
    kxtest::VobBuilder other;
    for (uint32_t k = 0; k < nPacks; ++k)
    {
        other.Pes(0xE0);
        EncodeScr(uint64_t(k + 1) * 7 * SCR_TICKS_PER_PACK, GetPackScrField(other.bytes.data() + k * VOB_SECTOR_SIZE));
    }
    const std::string otherPath = scratch.File("other.bin");
    ASSERT_TRUE(kxtest::WriteFile(otherPath, other.bytes.data(), other.bytes.size()));
    CDataFile otherFile;
    ASSERT_TRUE(otherFile.Open(&log, otherPath.c_str(), true, true));

    writer.SetFileSizeLimit(c.nFileLimit * VOB_SECTOR_SIZE);
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    std::vector<const BYTE*> expected; // the source of each output data sector; null for NAV
    auto queueVobu = [&](uint32_t v)
    {
        const uint32_t nNav = v * (nPacks + 1);
        ASSERT_TRUE(QueueNav(nNav));
        expected.push_back(nullptr);
        for (uint32_t k = 0; k < nPacks; ++k)
        {
            const uint32_t s = nNav + 1 + k;
            if (c.nOtherEvery != 0 && v % c.nOtherEvery == 1)
            {
                writer.AddData(CDataRange(&otherFile, k * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE));
                expected.push_back(other.bytes.data() + size_t(k) * VOB_SECTOR_SIZE);
            }
            else if (c.nGapEvery != 0 && v % c.nGapEvery == 2 && k == 1)
                writer.AddRemovedRange(s, s, 0);
            else
            {
                writer.AddData(CDataRange(&file, s * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE));
                expected.push_back(SourceSector(s));
            }
        }
    };
    const uint32_t nBlock = nVobus / 3;
    for (uint32_t b : c.bJump ? std::vector<uint32_t>{0, 2, 1} : std::vector<uint32_t>{0, 1, 2})
    {
        for (uint32_t v = b * nBlock; v < (b + 1) * nBlock; ++v)
            queueVobu(v);
        ASSERT_TRUE(writer.Flush(log)) << log.Dump();
    }
    ASSERT_TRUE(writer.Flush(log)) << log.Dump();
    writer.Close();

    std::vector<BYTE> all;
    for (uint32_t k = 1; k <= writer.GetFileCount() || kx::FileExists(folder + "VTS_01_" + std::to_string(k) + ".VOB");
         ++k)
    {
        std::vector<BYTE> part = Output("VTS_01_" + std::to_string(k) + ".VOB");
        EXPECT_LE(part.size(), c.nFileLimit * VOB_SECTOR_SIZE);
        all.insert(all.end(), part.begin(), part.end());
    }
    ASSERT_EQ(all.size(), expected.size() * VOB_SECTOR_SIZE);
    for (uint32_t s = 0; s < expected.size(); ++s)
    {
        if (expected[s] == nullptr)
            EXPECT_EQ(OutputLbn(all, s), s);
        else
            EXPECT_EQ(0, std::memcmp(all.data() + size_t(s) * VOB_SECTOR_SIZE, expected[s], VOB_SECTOR_SIZE))
                << "sector " << s;
    }
    EXPECT_EQ(log.Count('E'), 0) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(Runs, DiskVobFileCopy,
                         ::testing::Values(CopyCase{"Plain", 0x7FFFF, 0, false, 0, 4, 0},
                                           CopyCase{"FileLimits", 777, 0, false, 0, 4, 0},
                                           CopyCase{"RemovedPacks", 0x7FFFF, 7, false, 0, 4, 0},
                                           CopyCase{"JumpsBetweenBlocks", 0x7FFFF, 0, true, 0, 4, 0},
                                           CopyCase{"OtherFiles", 500, 0, true, 9, 4, 0},
                                           CopyCase{"EverythingAtOnce", 500, 3, true, 9, 4, 0},
                                           // A queue longer than the output buffer.
                                           CopyCase{"FarReach", 0x7FFFF, 0, false, 0, 9, 2900},
                                           CopyCase{"FarReachAcrossFileLimits", 1000, 5, false, 0, 9, 2900}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST_F(DiskVobFileTest, AFailedWriteStopsTheDomain)
{
    src.Nav(1, 1);
    src.Pes(0xE0);
    SaveSource();
    writer.SetFileSizeLimit(VOB_SECTOR_SIZE);
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 0, true));
    ASSERT_TRUE(Queue(0, 1, 1));
    // The menu file is full after the NAV pack: the VOBU's pack has nowhere
    // to go, and the VOBU stays queued.
    EXPECT_FALSE(writer.Flush(log));
    EXPECT_TRUE(log.Has('E', "Bad index"));
    EXPECT_TRUE(log.Has('E', "Not all vobus are written")) << log.Dump();
    EXPECT_EQ(writer.GetQueueCount(), 1u);
    EXPECT_FALSE(Queue(0, 1, 1)); // the VOBU in front still has nowhere to go
}

// Only the writer's own failures stop it: an error the log held before, or
// that another reporter adds meanwhile, leaves every VOBU written.
TEST_F(DiskVobFileTest, AnErrorOfOthersInTheLogLeavesTheWriterGoing)
{
    for (BYTE v = 1; v <= 3; ++v)
    {
        src.Nav(1, v);
        src.Pes(0xE0);
    }
    SaveSource();
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    log.ReportError("reported before the domain", nullptr);
    EXPECT_TRUE(Queue(0, 1, 1));
    EXPECT_TRUE(Queue(2, 3, 1));
    log.ReportError("reported by another thread", nullptr);
    EXPECT_TRUE(Queue(4, 5, 1));
    EXPECT_EQ(writer.GetQueueCount(), 1u);
    ASSERT_TRUE(writer.Flush(log));
    writer.Close();
    EXPECT_EQ(log.Count('E'), 2) << log.Dump();
    const std::vector<BYTE> out = Output("VTS_01_1.VOB");
    ASSERT_EQ(out.size(), src.bytes.size());
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(OutputLbn(out, v * 2), v * 2) << "VOBU " << v;
}

#ifndef _WIN32
// A disk that takes a VOBU's NAV pack but not the pack behind it: the VOBU
// stays queued, and the step that met the failure says so, not a later one.
TEST_F(DiskVobFileTest, AFailedWriteKeepsTheVobuQueued)
{
    for (BYTE v = 1; v <= 3; ++v)
    {
        src.Nav(1, v);
        src.Pes(0xE0);
    }
    SaveSource();
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 3 * VOB_SECTOR_SIZE;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool bFirst = Queue(0, 1, 1);
    const bool bSecond = Queue(2, 3, 1);
    // VOBU 2 lets VOBU 1 go: its NAV pack fits, its video pack does not.
    const bool bThird = Queue(4, 5, 1);
    const uint32_t nQueued = writer.GetQueueCount();
    const bool bFlushed = writer.Flush(log);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_TRUE(bFirst);
    EXPECT_TRUE(bSecond);
    EXPECT_FALSE(bThird);
    EXPECT_EQ(nQueued, 2u);
    EXPECT_FALSE(bFlushed);
    EXPECT_EQ(writer.GetQueueCount(), 2u);
    ASSERT_GE(log.lines.size(), 2u) << log.Dump();
    EXPECT_EQ(log.lines[0], "E:" + kx::SystemErrorText(EFBIG)) << log.Dump();
    EXPECT_TRUE(log.Has('E', "Not all vobus are written")) << log.Dump();
    writer.Close();
    EXPECT_EQ(Output("VTS_01_1.VOB").size(), 3u * VOB_SECTOR_SIZE);
}
#endif

// A VOBU waits whole: nothing of it is written, and no file is started,
// until the sectors its NAV pack reaches are accounted for; then its packs
// are read and written, across the files they fill.
TEST_F(DiskVobFileTest, AWaitingVobuIsWrittenWholeWhenItLeavesTheQueue)
{
    src.Nav(1, 1, 0, nullptr, [](DsiPacket& dsi) { dsi.SetSri(SRI_FWD_FIRST, 10); });
    for (int v = 0; v < 5; ++v)
    {
        src.Pes(0xE0);
        src.Nav(1, 1);
    }
    SaveSource();
    writer.SetFileSizeLimit(3 * VOB_SECTOR_SIZE);
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    for (uint32_t v = 0; v < 5; ++v)
        ASSERT_TRUE(Queue(v * 2, v * 2 + 1, 1));
    EXPECT_EQ(writer.GetQueueCount(), 5u); // the first waits for sector 10
    EXPECT_EQ(writer.GetQueuedSize(), 10u * VOB_SECTOR_SIZE);
    EXPECT_EQ(writer.GetWrittenSize(), 0u);
    EXPECT_EQ(writer.GetFileCount(), 1u);
    ASSERT_TRUE(Queue(10, 11, 0));
    EXPECT_EQ(writer.GetQueueCount(), 1u);
    EXPECT_EQ(writer.GetWrittenSize(), 10u * VOB_SECTOR_SIZE);
    EXPECT_EQ(writer.GetFileCount(), 4u);
    ASSERT_TRUE(writer.Flush(log)) << log.Dump();
    writer.Close();
    std::vector<BYTE> all;
    for (int k = 1; k <= 4; ++k)
    {
        std::vector<BYTE> part = Output("VTS_01_" + std::to_string(k) + ".VOB");
        all.insert(all.end(), part.begin(), part.end());
    }
    ASSERT_EQ(all.size(), src.bytes.size());
    for (uint32_t v = 0; v <= 5; ++v)
        EXPECT_EQ(OutputLbn(all, v * 2), v * 2) << "VOBU " << v;
    DsiPacket first;
    first.ReadFromSector(all.data());
    EXPECT_EQ(first.GetSri(SRI_FWD_FIRST) & SRI_OFFSET_MASK, 10u);
}

// A sector the export makes (a damaged sector's stand-in) waits with its
// VOBU like a source pack and comes out between the packs around it.
TEST_F(DiskVobFileTest, AMadeSectorIsWrittenInItsPlace)
{
    src.Nav(1, 1);
    src.Pes(0xE0);
    src.Pes(0xC0);
    src.Nav(1, 1);
    src.Pes(0xE0);
    SaveSource();
    ASSERT_TRUE(writer.Open(log, folder.c_str(), 1, false));
    ASSERT_TRUE(QueueNav(0));
    writer.AddData(CDataRange(&file, 1 * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE));
    std::vector<BYTE> made(VOB_SECTOR_SIZE, 0xA7);
    ASSERT_TRUE(writer.AddSector(log, made.data()));
    writer.AddData(CDataRange(&file, 2 * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE));
    EXPECT_EQ(writer.GetTotalSize(), 4u * VOB_SECTOR_SIZE);
    ASSERT_TRUE(Queue(3, 4, 1));
    ASSERT_TRUE(writer.Flush(log)) << log.Dump();
    writer.Close();
    std::vector<BYTE> out = Output("VTS_01_1.VOB");
    ASSERT_EQ(out.size(), 6u * VOB_SECTOR_SIZE);
    EXPECT_EQ(0, std::memcmp(out.data() + 2 * VOB_SECTOR_SIZE, made.data(), VOB_SECTOR_SIZE));
    // The clock aside.
    EXPECT_EQ(0, std::memcmp(out.data() + 3 * VOB_SECTOR_SIZE + 14, SourceSector(2) + 14, VOB_SECTOR_SIZE - 14));
    EXPECT_EQ(OutputLbn(out, 4), 4u);
}

} // namespace
