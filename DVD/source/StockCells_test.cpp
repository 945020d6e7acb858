/*
 * Tests the stock cell table and the stock sector data. The table tests check that creation
 * happens once and that a failed creation leaves an empty table. They also check that every cell
 * is a single-VOBU, single-cell memory set with the expected streams, and that blanks are chosen
 * and sized for each picture size. The data tests check pack headers, SCRs and NAV packs byte by
 * byte, then give the sectors to libdvdread (through ifodump), ffmpeg and mpeg2dec and compare
 * what these decode. StockCellsTest creates the table before each of its tests and releases it
 * after.
 */
#include "DVD/source/StockCells.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "tests/support/VobTestSupport.h"
#include "DVD/source/button.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace
{

// Expected facts for each stock cell, one row per enum value.
struct StockCase
{
    int index;
    const char* name;
    const BYTE* sectors;
    // Sectors of 2048 bytes: 5 for each 10240-byte blank, 18 for the 36864-byte PAL chooser and 17
    // for the 34816-byte NTSC one.
    uint32_t count;
    bool pal;
    bool merge;
    // Expected start presentation time of the VOBU, in the 90 kHz units of the NAV pack.
    DWORD pts;
    BYTE video; // first video attribute byte of the set's streams
    int width;
    int height;
};

// The blank rows expect video byte 0x10 for PAL and 0x00 for NTSC, the bit that
// CVideoAttributes::SetPictureSize sets for 576- and 288-line pictures. The merge rows repeat the
// bytes that CreateStockCells passes to MakeMergeStreams.
const StockCase kStock[] = {
    {STOCK_EMPTY_PAL, "Stock::Empty_Pal", g_abStockEmptyPal, 5, true, false, 25854, 0x10, 720, 576},
    {STOCK_EMPTY_NTSC, "Stock::Empty_Ntsc", g_abStockEmptyNtsc, 5, false, false, 25257, 0x00, 720, 480},
    {STOCK_MERGE_2_PAL, "Stock::Merge_2_Pal", g_abStockMerge2Pal, 18, true, true, 19681, 0x53, 720, 576},
    {STOCK_MERGE_2_NTSC, "Stock::Merge_2_Ntsc", g_abStockMerge2Ntsc, 17, false, true, 19681, 0x43, 720, 480},
    {STOCK_EMPTY_PAL_704x576, "Stock::Empty_Pal_704x576", g_abStockEmptyPal704x576, 5, true, false, 25854, 0x10, 704,
     576},
    {STOCK_EMPTY_PAL_352x576, "Stock::Empty_Pal_352x576", g_abStockEmptyPal352x576, 5, true, false, 25854, 0x10, 352,
     576},
    {STOCK_EMPTY_PAL_352x288, "Stock::Empty_Pal_352x288", g_abStockEmptyPal352x288, 5, true, false, 25854, 0x10, 352,
     288},
    {STOCK_EMPTY_NTSC_704x480, "Stock::Empty_Ntsc_704x480", g_abStockEmptyNtsc704x480, 5, false, false, 25257, 0x00,
     704, 480},
    {STOCK_EMPTY_NTSC_352x480, "Stock::Empty_Ntsc_352x480", g_abStockEmptyNtsc352x480, 5, false, false, 25257, 0x00,
     352, 480},
    {STOCK_EMPTY_NTSC_352x240, "Stock::Empty_Ntsc_352x240", g_abStockEmptyNtsc352x240, 5, false, false, 25257, 0x00,
     352, 240},
};

// The buttons of the chooser: columns, then rows for PAL and for NTSC.
struct Rect
{
    DWORD x0, x1, y0, y1;
};
// Button 0 is the upper-left button and button 1 the lower-right one. Both keep their columns
// across standards; only the rows change.
Rect ButtonRect(int button, bool pal)
{
    if (button == 0)
        return pal ? Rect{142, 191, 179, 232} : Rect{142, 191, 149, 193};
    return pal ? Rect{214, 263, 253, 306} : Rect{214, 263, 211, 254};
}

class StockCellsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A table left by an earlier test would make CreateStockCells answer false, so it is
        // released first.
        ReleaseStockCells();
        ASSERT_TRUE(CreateStockCells());
    }
    void TearDown() override
    {
        EXPECT_TRUE(ReleaseStockCells());
        // A second release must find nothing, which shows that the first one cleared the table.
        EXPECT_FALSE(ReleaseStockCells());
    }
};

TEST(StockCellTable, NoCellBeforeCreationOrForABadIndex)
{
    ReleaseStockCells();
    EXPECT_EQ(GetStockCell(0), nullptr);
    ASSERT_TRUE(CreateStockCells());
    EXPECT_EQ(GetStockCell(-1), nullptr);
    // One past the last index is refused, while the last valid index finds a cell.
    EXPECT_EQ(GetStockCell(STOCK_CELL_COUNT), nullptr);
    EXPECT_NE(GetStockCell(STOCK_CELL_COUNT - 1), nullptr);
    EXPECT_TRUE(ReleaseStockCells());
}

#if !defined(_WIN32)
// A creation that fails part way (here the file size limit refuses the
// first merge cell's temporary file) leaves no cells behind, so the next
// attempt fills the table from its first index again.
TEST(StockCellTable, AFailedCreationLeavesNothingForTheNextAttempt)
{
    ReleaseStockCells();
    rlimit before = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // 14336 bytes: room for a blank cell's 10240 bytes but not for the merge cell's 36864.
    limited.rlim_cur = sizeof(g_abStockEmptyPal) + 4096;
    ASSERT_LT(limited.rlim_cur, sizeof(g_abStockMerge2Pal));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool bLimitedCreated = CreateStockCells();
    // The limit and the handler are restored before any expectation, so a failing check cannot
    // leave them in force.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(bLimitedCreated);
    EXPECT_EQ(GetStockCell(0), nullptr);

    ASSERT_TRUE(CreateStockCells());
    for (const StockCase& c : kStock)
    {
        ASSERT_NE(GetStockCell(c.index), nullptr) << c.name;
        // The path names show that each index holds its own source, filled again from index 0.
        EXPECT_EQ(std::string(GetStockCell(c.index)->GetVobData()->GetPath()), c.name);
    }
    EXPECT_EQ(GetStockCell(STOCK_CELL_COUNT), nullptr);
    EXPECT_TRUE(ReleaseStockCells());
}
#endif

TEST_F(StockCellsTest, CreatedOnceAsOneVobuAndOneCellEach)
{
    // Pointers kept to show that a second creation leaves every cell in place.
    CVobCell* before[STOCK_CELL_COUNT];
    for (int i = 0; i < STOCK_CELL_COUNT; ++i)
        before[i] = GetStockCell(i);
    EXPECT_FALSE(CreateStockCells());
    for (int i = 0; i < STOCK_CELL_COUNT; ++i)
        EXPECT_EQ(GetStockCell(i), before[i]);

    for (const StockCase& c : kStock)
    {
        SCOPED_TRACE(c.name);
        CVobCell* cell = GetStockCell(c.index);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->IsStock());
        CVobData* set = cell->GetVobData();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(std::string(set->GetPath()), c.name);
        // The sets come from memory and report VOBDATA_MEMORY as their title set number.
        EXPECT_EQ(set->GetVtsNumber(), VOBDATA_MEMORY);
        EXPECT_EQ(set->GetSectorCount(), c.count);
        ASSERT_EQ(set->GetVobus().GetSize(), 1);
        EXPECT_EQ(set->GetVobus()[0], 0u);
        ASSERT_EQ(set->GetCellAddresses().GetSize(), 1u);
        EXPECT_EQ(set->GetCellAddresses()[0]->m_dwFirstSector, 0u);
        EXPECT_EQ(set->GetCellAddresses()[0]->m_dwLastSector, c.count - 1);
        EXPECT_EQ(cell->GetVobuCount(), 1u);
        EXPECT_EQ(set->GetStreams().GetVideo().bytes[0], c.video);
        // Only the merge cells were given a stream set by CreateStockCells.
        EXPECT_EQ(set->HasStreamsGiven(), c.merge);
        EXPECT_EQ(set->GetStreams().GetAudioCount(), 0);
        EXPECT_EQ(set->GetStreams().GetSubpictureCount(), c.merge ? 1 : 0);
        // The pristine blocks must carry the same streams as the set itself.
        EXPECT_TRUE(set->GetPristineBlocks().GetStreams().Equals(set->GetStreams()));

        // ScanVobu and the scan records are used under the set's lock.
        kx::ScopedLock lock(set->GetLock());
        set->ScanVobu(0);
        const CVobuScanRecord& record = set->GetScanRecords()[0];
        // One VOBU spans the whole set, so its scan length equals the sector count. Only the merge
        // cells show a sub-picture stream, and no cell has audio.
        EXPECT_EQ(record.length, c.count);
        for (int a = 0; a < 8; ++a)
            EXPECT_EQ(record.audio[a], 0);
        EXPECT_EQ(record.subpictures[0], c.merge ? 1 : 0);
    }
}

// Each blank cell is found for the pictures it stands in for, by standard,
// width and height; a width DVD-Video does not have gets the 720-wide one.
// The cells and their copies tell their picture size, as their video says.
TEST_F(StockCellsTest, BlanksComeInEveryPictureSize)
{
    for (const StockCase& c : kStock)
    {
        SCOPED_TRACE(c.name);
        const CVobCell* pCell = GetStockCell(c.index);
        ASSERT_NE(pCell, nullptr);
        // A copy with no parent still points at the stock set, which is how GetStockPictureSize
        // recognises it.
        std::unique_ptr<CVobCell> copy(CVobCell::CopyConstruct(*pCell, nullptr));
        int nWidth = 0, nHeight = 0;
        ASSERT_TRUE(GetStockPictureSize(*copy, nWidth, nHeight));
        EXPECT_EQ(nWidth, c.width);
        EXPECT_EQ(nHeight, c.height);
        // The video itself, read as for a disc's cell.
        kxtest::RecordingLog log;
        // The same sectors read as an ordinary source with no streams given, so the picture size
        // comes from the video itself.
        const std::unique_ptr<CVobData> set(new CVobData(log, "read", c.count * 2048, c.sectors, nullptr));
        const CVobCell* pRead = set->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
        ASSERT_FALSE(pRead->IsStock());
        nWidth = nHeight = 0;
        ASSERT_TRUE(pRead->GetPictureSize(nWidth, nHeight));
        EXPECT_EQ(nWidth, c.width);
        EXPECT_EQ(nHeight, c.height);
        if (!c.merge)
        {
            // Half height means 288 or 240 lines, so c.height <= 288 picks exactly those rows.
            // GetBlankStockIndex must give back each blank's own index.
            EXPECT_EQ(GetBlankStockIndex(c.pal, c.width, c.height <= 288), c.index);
        }
    }
    // A width DVD-Video lacks falls to the 720-wide cell, and bHalfHeight does not change that.
    EXPECT_EQ(GetBlankStockIndex(true, 640, false), STOCK_EMPTY_PAL);
    EXPECT_EQ(GetBlankStockIndex(false, 480, true), STOCK_EMPTY_NTSC);
}

TEST_F(StockCellsTest, NavPacksCarryTheRatesTimesAndChooserHighlight)
{
    for (const StockCase& c : kStock)
    {
        SCOPED_TRACE(c.name);
        // Every sector is a pack at the mux rate, its SCR one pack time later.
        for (uint32_t s = 0; s < c.count; ++s)
        {
            const BYTE* p = c.sectors + s * 2048;
            // 0x000001BA is the MPEG pack start code, and the top bits 01 of byte 4 mark an MPEG-2
            // pack header.
            ASSERT_EQ(GetBE32(p), 0x000001BAu);
            EXPECT_EQ((p[4] & 0xC0), 0x40);
            // The 22-bit program mux rate, in units of 50 bytes/s: 25200 means 1260000 bytes/s.
            EXPECT_EQ(((p[10] << 14) | (p[11] << 6) | (p[12] >> 2)), 25200);
            // No stuffing bytes in the pack header.
            EXPECT_EQ(p[13] & 7, 0);
            // SCRs count a 27 MHz clock. At 1260000 bytes/s a 2048-byte pack lasts 2048 * 27000000
            // / 1260000 = 43885.7 ticks, and the product is truncated per sector, so sector 1
            // expects 43885 and sector 4 expects 175542. The PAL blanks instead step a whole 43886
            // ticks per sector.
            uint64_t expected = c.pal && !c.merge ? uint64_t(s) * 43886 : uint64_t(s) * 2048 * 27000000 / 1260000;
            EXPECT_EQ(GetPackScr(p), expected) << "sector " << s;
        }
        PciPacket pci;
        pci.ReadFromSector(c.sectors);
        DsiPacket dsi;
        dsi.ReadFromSector(c.sectors);
        // The frame field of the cell elapsed time carries the rate flag: 25 frames/s for PAL, 30
        // for NTSC.
        EXPECT_EQ(pci.GetCEltm().frames & DVDTIME_RATE_MASK, c.pal ? DVDTIME_RATE_25 : DVDTIME_RATE_30);
        EXPECT_EQ(pci.GetVobuSPtm(), c.pts);
        // At 90 kHz a VOBU of 12 PAL frames lasts 12 * 3600 = 43200, and one of 15 NTSC frames
        // lasts 15 * 3003 = 45045. The sequence end comes one frame after the start.
        EXPECT_EQ(pci.GetVobuEPtm(), c.pts + (c.pal ? 43200u : 45045u));
        EXPECT_EQ(pci.GetVobuSeEPtm(), c.pts + (c.pal ? 3600u : 3003u));
        EXPECT_EQ(dsi.GetVobVSPtm(), c.pts);
        EXPECT_EQ(dsi.GetVobVEPtm(), pci.GetVobuEPtm());
        // The VOBU ends at the set's last sector, and so does the first reference frame.
        EXPECT_EQ(dsi.GetVobuEa(), c.count - 1);
        EXPECT_EQ(dsi.GetVobuRefEa(0), c.count - 1);
        // No seamless angle data and no non-seamless angle links.
        EXPECT_EQ(GetSmlAngleCount(dsi), 0);
        for (int i = 0; i < NSML_AGLI_COUNT; ++i)
            EXPECT_TRUE(pci.IsNsmlAgliEmpty(i));
        if (!c.merge)
        {
            // Blank cells carry no highlight and no buttons.
            EXPECT_EQ(pci.GetHliStatus(), 0);
            EXPECT_EQ(pci.GetBtnNs(), 0);
            continue;
        }
        EXPECT_EQ(pci.GetHliStatus(), 1);
        EXPECT_EQ(pci.GetHliSPtm(), c.pts);
        EXPECT_EQ(pci.GetHliEPtm(), 0xFFFFFFFFu);
        EXPECT_EQ(pci.GetBtnSlEPtm(), 0xFFFFFFFFu);
        EXPECT_EQ(pci.GetButtonGroupCount(), 1);
        EXPECT_EQ(pci.GetBtnNs(), 2);
        EXPECT_EQ(pci.GetNslBtnNs(), 2);
        // Neither a forced selected button nor a forced activated button is set.
        EXPECT_EQ(pci.GetFoslBtnn(), 0);
        EXPECT_EQ(pci.GetFoacBtnn(), 0);
        const BYTE colors[8] = {0x76, 0x54, 0x85, 0x20, 0xBA, 0x98, 0x85, 0x20};
        EXPECT_EQ(memcmp(pci.GetColorTable(0), colors, 8), 0);

        // The same highlight read as a button segment.
        kxtest::RecordingLog log;
        CButtonSegmentArray segments;
        DWORD uops = 0;
        // The same PCI parsed by the editor's button code, which numbers neighbours from 0 where
        // ifodump numbers them from 1.
        ASSERT_TRUE(
            ParseButtonSegments(log, *GetStockCell(c.index), true, g_nBovShortestDuration, nullptr, segments, uops));
        ASSERT_EQ(segments.GetSize(), 1u);
        ASSERT_EQ(segments[0]->GetButtonCount(), 2u);
        for (int b = 0; b < 2; ++b)
        {
            const CButtonGroupEntry& e = segments[0]->GetButton(b)->GetGroup(0);
            Rect r = ButtonRect(b, c.pal);
            EXPECT_EQ(e.dwXStart, r.x0);
            EXPECT_EQ(e.dwXEnd, r.x1);
            EXPECT_EQ(e.dwYStart, r.y0);
            EXPECT_EQ(e.dwYEnd, r.y1);
            EXPECT_EQ(e.nColorTable, 1u);
            EXPECT_EQ(e.bAutoAction, 0);
            EXPECT_EQ(e.neighbours[BTNDIR_UP], 0);
            EXPECT_EQ(e.neighbours[BTNDIR_DOWN], 1);
            EXPECT_EQ(e.neighbours[BTNDIR_LEFT], 0);
            EXPECT_EQ(e.neighbours[BTNDIR_RIGHT], 1);
            // Byte 3 holds the one-based button number, the disc that the button plays; the other
            // bytes are the same for both buttons.
            const BYTE command[8] = {0x30, 0x05, 0x00, BYTE(b + 1), 0x00, 0x01, 0x00, 0x00};
            EXPECT_EQ(memcmp(e.command, command, 8), 0);
        }
    }
}

TEST(StockCellData, LibdvdreadReadsTheNavPacks)
{
    // The VMG menu of a fixture with its VOB replaced by a stock cell and its
    // VOBU map cut to the one VOBU: libdvdread then reads the cell's NAV pack.
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    KX_REQUIRE_IFODUMP();
    kxtest::ScratchFolder folder;
    std::vector<std::string> names;
    ASSERT_TRUE(kx::ListFiles(kxtest::FixturePath("ntscmenu", "VIDEO_TS"), names));
    for (const std::string& name : names)
    {
        std::vector<BYTE> bytes = kxtest::ReadWholeFile(kxtest::FixturePath("ntscmenu", "VIDEO_TS/" + name));
        if (name == "VIDEO_TS.IFO" || name == "VIDEO_TS.BUP")
        {
            ASSERT_GT(bytes.size(), 0x100u);
            // The IFO's sector pointer at 0xDC, times 2048, gives the byte offset of the VOBU
            // address map that is cut to one entry.
            size_t admap = size_t(GetBE32(&bytes[0xDC])) * 2048;
            ASSERT_LT(admap + 8, bytes.size());
            PutBE32(&bytes[admap], 7); // one entry
        }
        ASSERT_TRUE(kxtest::WriteFile(folder.File(name), bytes.data(), bytes.size()));
    }
    for (const StockCase& c : kStock)
    {
        SCOPED_TRACE(c.name);
        // Each stock cell in turn replaces the menu VOB, with the same patched IFOs.
        ASSERT_TRUE(kxtest::WriteFile(folder.File("VIDEO_TS.VOB"), c.sectors, c.count * 2048));
        auto records = kxtest::IfoDump(folder.Path(), true);
        auto nav = kxtest::Select(records, "nav", {{"dom", "vmgm"}});
        ASSERT_EQ(nav.size(), 1u);
        // The rate bits of the elapsed time's frame byte: 0x40 for 25 frames/s, 0xC0 for 30.
        EXPECT_EQ(nav[0].Num("c_eltm") & 0xC0, c.pal ? 0x40 : 0xC0);
        EXPECT_EQ(nav[0].Num("vobu_ea"), c.count - 1);
        EXPECT_EQ(nav[0].Num("ref1"), c.count - 1);
        EXPECT_EQ(nav[0].Num("s_ptm"), c.pts);
        EXPECT_EQ(nav[0].Num("e_ptm"), c.pts + (c.pal ? 43200 : 45045));
        auto hli = kxtest::Select(records, "hli", {{"dom", "vmgm"}});
        auto btn = kxtest::Select(records, "btn", {{"dom", "vmgm"}});
        if (!c.merge)
        {
            EXPECT_TRUE(hli.empty());
            continue;
        }
        ASSERT_EQ(hli.size(), 1u);
        EXPECT_EQ(hli[0].Num("buttons"), 2);
        EXPECT_EQ(hli[0].Num("groups"), 1);
        EXPECT_EQ(hli[0].Num("numeric"), 2);
        EXPECT_EQ(hli[0].Num("s_ptm"), c.pts);
        EXPECT_EQ(hli[0].Get("colors"), "76548520,ba988520,00000000,00000000,00000000,00000000");
        ASSERT_EQ(btn.size(), 2u);
        for (int b = 0; b < 2; ++b)
        {
            Rect r = ButtonRect(b, c.pal);
            EXPECT_EQ(btn[b].Num("x0"), r.x0);
            EXPECT_EQ(btn[b].Num("x1"), r.x1);
            EXPECT_EQ(btn[b].Num("y0"), r.y0);
            EXPECT_EQ(btn[b].Num("y1"), r.y1);
            EXPECT_EQ(btn[b].Num("color"), 1);
            // ifodump numbers buttons from 1, so the neighbours 0 and 1 of the parsed segments
            // show as 1 and 2.
            EXPECT_EQ(btn[b].Num("up"), 1);
            EXPECT_EQ(btn[b].Num("down"), 2);
            EXPECT_EQ(btn[b].Num("left"), 1);
            EXPECT_EQ(btn[b].Num("right"), 2);
            EXPECT_EQ(btn[b].Get("cmd"), b == 0 ? "3005000100010000" : "3005000200010000");
        }
    }
}

#ifndef _WIN32
// Runs a command and answers its standard output; "" when it cannot run.
std::string RunTool(const std::string& command)
{
    std::string out;
    // The output is empty both when the command cannot start and when it prints nothing; HaveTool
    // relies on both cases.
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

bool HaveTool(const char* name)
{
    // command -v prints a path only for a command that the shell can find.
    return !RunTool(std::string("command -v ") + name).empty();
}

TEST(StockCellData, FfmpegAndMpeg2decDecodeOneFrameEach)
{
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe") || !HaveTool("mpeg2dec"))
        GTEST_SKIP() << "ffmpeg or mpeg2dec missing";
    kxtest::ScratchFolder folder;
    for (const StockCase& c : kStock)
    {
        SCOPED_TRACE(c.name);
        std::string path = folder.File(std::string("stock") + std::to_string(c.index) + ".vob");
        ASSERT_TRUE(kxtest::WriteFile(path, c.sectors, c.count * 2048));
        const size_t width = size_t(c.width), height = size_t(c.height);
        std::string yuv = RunTool("ffmpeg -v error -i '" + path + "' -map 0:v -f rawvideo -pix_fmt yuv420p -");
        // One yuv420p frame is width * height bytes of luma plus half that of chroma: 622080 bytes
        // for 720 x 576.
        ASSERT_EQ(yuv.size(), width * height * 3 / 2); // one frame
        if (!c.merge)
        {
            for (size_t i = 0; i < yuv.size(); ++i)
                ASSERT_EQ(BYTE(yuv[i]), i < width * height ? 16 : 128) << "byte " << i;
        }
        std::string info = RunTool("ffprobe -v error -show_streams '" + path + "'");
        EXPECT_NE(info.find("codec_name=mpeg2video"), std::string::npos);
        // NTSC cells run at 30000/1001 frames/s.
        EXPECT_NE(info.find("r_frame_rate=" + std::string(c.pal ? "25/1" : "30000/1001")), std::string::npos);
        EXPECT_NE(info.find("codec_name=dvd_nav_packet"), std::string::npos);
        std::string mpeg2 = RunTool("mpeg2dec -o null '" + path + "' 2>&1");
        EXPECT_NE(mpeg2.find("1 frames decoded"), std::string::npos) << mpeg2;
        if (c.merge)
        {
            std::string subtitles = RunTool("ffprobe -v error -select_streams s:0 -show_frames '" + path + "'");
            // The merge cell's sub-picture decodes to one rectangle.
            EXPECT_NE(subtitles.find("num_rects=1"), std::string::npos) << subtitles;
            EXPECT_NE(info.find("codec_name=dvd_subtitle"), std::string::npos);
        }
    }
}

// The chooser's picture as a viewer sees it: each button stands in a light
// box that shows its number in dark (the disc it plays), read from ffmpeg's
// decoding; the rest is the dark background.
TEST(StockCellData, TheChoosersButtonsShowTheirNumbers)
{
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing";
    // '#' dark, '.' light, read in a 3 x 5 grid over the dark strokes
    const char* const kNumbers[2][5] = {{".#.", "##.", ".#.", ".#.", "###"}, {"##.", "..#", ".#.", "#..", "###"}};
    kxtest::ScratchFolder folder;
    for (const StockCase& c : kStock)
    {
        if (!c.merge)
            continue;
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(std::string("chooser") + std::to_string(c.index) + ".vob");
        ASSERT_TRUE(kxtest::WriteFile(path, c.sectors, c.count * 2048));
        // The choosers are 720 wide in both standards.
        const int width = 720, height = c.pal ? 576 : 480;
        const std::string yuv = RunTool("ffmpeg -v error -i '" + path + "' -map 0:v -f rawvideo -pix_fmt gray -");
        ASSERT_EQ(yuv.size(), size_t(width * height));
        const auto luma = [&](int x, int y) { return int(BYTE(yuv[size_t(y * width + x)])); };
        int nLightOutside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                bool bNear = false;
                for (int b = 0; b < 2; ++b)
                {
                    const Rect r = ButtonRect(b, c.pal);
                    // A pixel within 16 of either button's rectangle counts as near.
                    bNear = bNear ||
                            (x + 16 >= int(r.x0) && x <= int(r.x1) + 16 && y + 16 >= int(r.y0) && y <= int(r.y1) + 16);
                }
                // Any light pixel away from the buttons fails the test.
                if (!bNear && luma(x, y) > 120)
                    ++nLightOutside;
            }
        EXPECT_EQ(nLightOutside, 0) << "light pixels away from the buttons";
        for (int b = 0; b < 2; ++b)
        {
            SCOPED_TRACE("button " + std::to_string(b + 1));
            const Rect r = ButtonRect(b, c.pal);
            // the dark strokes inside the button's rectangle, whose edges
            // are the box's light
            int x0 = width, x1 = -1, y0 = height, y1 = -1, nLight = 0;
            for (int y = int(r.y0); y <= int(r.y1); ++y)
                for (int x = int(r.x0); x <= int(r.x1); ++x)
                {
                    // Pixels from 90 to 150 count as neither light nor dark, so soft stroke edges
                    // move neither the count nor the bounding box.
                    if (luma(x, y) > 150)
                        ++nLight;
                    else if (luma(x, y) < 90)
                    {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
                }
            ASSERT_GE(x1, x0) << "no dark number in the button";
            // More than half the rectangle must be light, which shows a light box behind the
            // number.
            EXPECT_GT(nLight, int((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1)) / 2) << "the button's box is not light";
            for (int row = 0; row < 5; ++row)
            {
                std::string seen;
                for (int col = 0; col < 3; ++col)
                {
                    // Samples the centres of a 3 x 5 grid laid over the dark bounding box. For a
                    // box 30 wide, columns 0, 1 and 2 sample offsets 5, 15 and 25.
                    const int x = x0 + (x1 - x0 + 1) * (2 * col + 1) / 6;
                    const int y = y0 + (y1 - y0 + 1) * (2 * row + 1) / 10;
                    seen += luma(x, y) < 90 ? '#' : '.';
                }
                EXPECT_EQ(seen, kNumbers[b][row]) << "row " << row;
            }
        }
    }
}
#endif

} // namespace
