// VMG writer: VMGI_MAT as written, the title table, the parental table and
// the VTS attribute table, the flags that skip parts, and the failures that
// must stop the export.
#include "DVD/source/DVD.h"
#include "tests/support/DiscTestSupport.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/PGC.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using kxtest::ReadWholeFile;

// Reads a big-endian 32-bit value at offset; past the end it answers 0xFFFFFFFF instead of reading
// out of range, so a short file fails the comparison rather than the test process.
DWORD Be32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return bytes.size() >= offset + 4 ? GetBE32(bytes.data() + offset) : 0xFFFFFFFF;
}

// The 16-bit counterpart of Be32, with 0xFFFF as its out-of-range answer.
WORD Be16(const std::vector<uint8_t>& bytes, size_t offset)
{
    return bytes.size() >= offset + 2 ? GetBE16(bytes.data() + offset) : 0xFFFF;
}

// CVmg::Write is given this folder with a trailing separator, while the tests that call
// CDvd::Write pass scratch.Path() bare.
std::string Folder(const kxtest::ScratchFolder& scratch)
{
    return scratch.Path() + kx::NativePathSeparator();
}

// Adds one PGC with nChapters programs and a title whose chapters point into it. For nChapters 3
// the PGC gets three programs, and the title gets its first chapter plus chapters on programs 1
// and 2.
void AddTitle(CVts& vts, uint32_t nChapters)
{
    CPgc* pPgc = new CPgc(0, &vts.GetPgcTable());
    vts.GetPgcTable().AddPgc(pPgc);
    for (uint32_t c = 0; c < nChapters; ++c)
        pPgc->AddProgram(0);
    CChapterEntry chapter;
    // The PGC just added is the last in the table, so its index is count - 1.
    chapter.m_wPgc = WORD(vts.GetPgcTable().GetPgcCount() - 1);
    const uint32_t nTitle = vts.GetTitles().AddTitle(chapter);
    // The first chapter came with AddTitle, so the loop starts at 1.
    for (uint32_t c = 1; c < nChapters; ++c)
    {
        chapter.m_wProgram = WORD(c);
        vts.GetTitles().GetTitle(nTitle)->AddChapter(chapter);
    }
}

// nVts and nTitle are zero-based indexes: an entry (1, 0) is written as VTS 2, title 1.
void AddEntry(CVmg& vmg, BYTE nVts, BYTE nTitle)
{
    CVmgTitleEntry entry;
    entry.nVts = nVts;
    entry.nTitle = nTitle;
    vmg.GetTitles().AddEntry(entry);
}

void AddParental(CParentalRecordArray& records, const char* pszCountry, WORD wBase)
{
    CParentalRecord* pRecord = new CParentalRecord;
    // Packs the two letters big-endian, so "US" becomes 0x5553 and "DE" becomes 0x4445.
    pRecord->nCountry = WORD((pszCountry[0] << 8) | pszCountry[1]);
    for (int k = 0; k < 8; ++k)
        pRecord->masks[k] = WORD(wBase + k);
    records.Add(pRecord);
}

TEST(VmgWrite, BareVmgHoldsHeaderTitleTableAndAttributeTable)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    CVmg& vmg = dvd.GetVmg();
    vmg.SetCategory(0x00FE0000);
    kxtest::RecordingLog log;
    const uint64_t nIfo = vmg.GetIfoSize(dvd.GetTitleSets());
    // A disc with no titles needs three sectors: the header, TT_SRPT at sector 1 and VTS_ATRT at
    // sector 2.
    ASSERT_EQ(nIfo, 3u * 2048);
    // The count written is the IFO plus its BUP copy; the VOB stays empty.
    EXPECT_EQ(vmg.Write(log, Folder(scratch).c_str(), false, dvd.GetTitleSets(), nullptr, true), 2 * nIfo)
        << log.Dump();

    const auto ifo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
    ASSERT_EQ(ifo.size(), nIfo);
    EXPECT_EQ(std::string(ifo.begin(), ifo.begin() + 12), "DVDVIDEO-VMG");
    // Last sector of the VMG is 5: three IFO sectors plus three BUP sectors, counted from 0.
    EXPECT_EQ(Be32(ifo, 0x0C), 5u);
    // Last sector of the IFO alone is 3 - 1.
    EXPECT_EQ(Be32(ifo, 0x1C), 2u);
    EXPECT_EQ(ifo[0x20], 0x00);
    EXPECT_EQ(ifo[0x21], 0x11);
    EXPECT_EQ(Be32(ifo, 0x22), 0x00FE0000u);
    EXPECT_EQ(Be16(ifo, 0x26), 1);
    EXPECT_EQ(Be16(ifo, 0x28), 1);
    EXPECT_EQ(ifo[0x2A], 1);
    EXPECT_EQ(Be16(ifo, 0x3E), 1);
    const std::vector<uint8_t> provider(ifo.begin() + 0x40, ifo.begin() + 0x60);
    std::vector<uint8_t> expected(32, 0);
    memcpy(expected.data(), "KLX 3.6.2", 9);
    EXPECT_EQ(provider, expected);
    // With no first-play PGC the header ends at 0x3FF, i.e. 0x400 - 1, and the PGC pointer at 0x84
    // stays 0.
    EXPECT_EQ(Be32(ifo, 0x80), 0x3FFu);
    EXPECT_EQ(Be32(ifo, 0x84), 0u);
    EXPECT_EQ(Be32(ifo, 0xC0), 0u); // no menu VOB
    EXPECT_EQ(Be32(ifo, 0xC4), 1u); // TT_SRPT
    EXPECT_EQ(Be32(ifo, 0xC8), 0u);
    EXPECT_EQ(Be32(ifo, 0xCC), 0u);
    EXPECT_EQ(Be32(ifo, 0xD0), 2u); // VTS_ATRT
    for (size_t offset = 0xD4; offset <= 0xDC; offset += 4)
        EXPECT_EQ(Be32(ifo, offset), 0u) << "offset " << offset;

    // VTS_ATRT: one title set, its record after the offset table.
    const size_t atrt = 2 * 2048;
    EXPECT_EQ(Be16(ifo, atrt), 1);
    // End address of the table: an 8-byte header, one 4-byte record offset and one 776-byte
    // record, minus 1, giving 787.
    EXPECT_EQ(Be32(ifo, atrt + 4), 8u + 4 + 776 - 1);
    // The only record starts right after the header and the single offset: 8 + 4 = 12.
    EXPECT_EQ(Be32(ifo, atrt + 8), 12u);
    // The record's own end address, 776 - 1.
    EXPECT_EQ(Be32(ifo, atrt + 12), 775u);

    // The backup is a byte-for-byte copy of the IFO.
    EXPECT_EQ(ReadWholeFile(scratch.File("VIDEO_TS.BUP")), ifo);
    EXPECT_TRUE(ReadWholeFile(scratch.File("VIDEO_TS.VOB")).empty());
}

// VMGI_MAT ends with the first-play PGC at 0x400, and TT_SRPT starts on the
// first sector after it.
TEST(VmgWrite, FirstPlayPgcComesBeforeTheTitleTable)
{
    struct Case
    {
        uint32_t nCommands;
        DWORD dwTitleTable;
    };
    // Without commands the PGC fits below 0x800, so TT_SRPT is sector 1; 150 commands push the PGC
    // past the first sector, so TT_SRPT moves to sector 2.
    for (const Case& c : {Case{0, 1}, Case{150, 2}})
    {
        SCOPED_TRACE(c.nCommands);
        kxtest::ScratchFolder scratch;
        ASSERT_TRUE(scratch.Created());
        CDvd dvd;
        CVmg& vmg = dvd.GetVmg();
        vmg.CreateFirstPlayPgc();
        CPgc& firstPlay = *vmg.GetFirstPlayPgc();
        const BYTE nop[PGC_COMMAND_SIZE] = {};
        for (uint32_t i = 0; i < c.nCommands; ++i)
            firstPlay.m_preCommands.Add(nop);
        const size_t nFirstPlay = firstPlay.GetIfoSize();
        // Rounds the end of the PGC (0x400 + its size) up to whole sectors; this checks that each
        // case really lands on the sector it names.
        ASSERT_EQ(c.dwTitleTable, (nFirstPlay + 0x400 + 2047) / 2048);
        kxtest::RecordingLog log;
        const uint64_t nIfo = vmg.GetIfoSize(dvd.GetTitleSets());
        ASSERT_EQ(2 * nIfo, vmg.Write(log, Folder(scratch).c_str(), false, dvd.GetTitleSets(), nullptr, true))
            << log.Dump();

        const auto ifo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
        ASSERT_EQ(nIfo, ifo.size());
        // The header's end address now covers the PGC that follows it.
        EXPECT_EQ(0x400u + nFirstPlay - 1, Be32(ifo, 0x80));
        EXPECT_EQ(0x400u, Be32(ifo, 0x84));
        EXPECT_EQ(c.dwTitleTable, Be32(ifo, 0xC4));
        // VTS_ATRT follows TT_SRPT one sector later in both cases.
        EXPECT_EQ(c.dwTitleTable + 1, Be32(ifo, 0xD0));
        std::vector<BYTE> expected(nFirstPlay, 0);
        // Serialises the same PGC on its own, so the comparison checks the copy at 0x400 byte for
        // byte.
        ASSERT_TRUE(firstPlay.WriteIfo(log, expected.data()));
        EXPECT_EQ(expected, std::vector<BYTE>(ifo.begin() + 0x400, ifo.begin() + 0x400 + nFirstPlay));
    }
}

// The VTS_ATRT entry of a title set repeats the stream attributes of its
// VTSI_MAT, and both are written as the export writes attributes: the bits
// the format reserves come out 0 whatever a damaged source left in them, so
// that the two copies agree.
TEST(VmgWrite, AttributeTableEntryRepeatsTheTitleSetsAttributes)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    // Gives both the menu and the title domain the same attributes, reserved bits included, so
    // both halves of the VTS_ATRT record can be checked.
    for (const bool bMenu : {true, false})
    {
        BYTE block[STREAM_BLOCK_SIZE] = {};
        block[0] = 0x5C;       // MPEG-2, 625/50, 16:9
        PutBE16(block + 2, 1); // one audio stream
        block[4] = 0x00;       // AC-3
        // Byte 5 is the second byte of the first audio entry, which starts at 4.
        block[5] = 0x08;       // a reserved bit
        block[4 + 2] = 'e';
        block[4 + 3] = 'n';
        PutBE16(block + 84, 1); // one sub-picture stream
        // The first sub-picture entry starts at 86; its second byte is reserved.
        block[86 + 1] = 0x5A;   // a reserved byte
        block[86 + 2] = 'd';
        block[86 + 3] = 'e';
        // ReadIfo must accept the reserved bits; clearing them is left to the export.
        CStreamSet streams(nullptr, bMenu);
        ASSERT_TRUE(streams.ReadIfo(block, bMenu));
        (bMenu ? vts.GetMenuDomain() : vts.GetTitleDomain()).SetStreams(streams);
    }
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Write(log, scratch.Path().c_str(), false, nullptr, true)) << log.Dump();

    const auto vmgIfo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
    const auto vtsIfo = ReadWholeFile(scratch.File("VTS_01_0.IFO"));
    ASSERT_GE(vtsIfo.size(), 0x400u);
    // VTS_ATRT's sector comes from 0xD0, and the record's offset from the table's first offset at
    // +8.
    const size_t atrt = size_t(Be32(vmgIfo, 0xD0)) * 2048;
    const size_t record = atrt + Be32(vmgIfo, atrt + 8);
    ASSERT_GE(vmgIfo.size(), record + 776);
    // Record bytes 8 to 264 repeat the menu attributes at 0x100, and 264 to 776 repeat the title
    // attributes at 0x200 to 0x400.
    EXPECT_EQ(std::vector<uint8_t>(vmgIfo.begin() + record + 8, vmgIfo.begin() + record + 264),
              std::vector<uint8_t>(vtsIfo.begin() + 0x100, vtsIfo.begin() + 0x200));
    EXPECT_EQ(std::vector<uint8_t>(vmgIfo.begin() + record + 264, vmgIfo.begin() + record + 776),
              std::vector<uint8_t>(vtsIfo.begin() + 0x200, vtsIfo.begin() + 0x400));
    // Menu audio at 0x100 + 4, title audio at 0x200 + 4; their sub-pictures
    // at 86 from each start.
    for (const size_t start : {size_t(0x100), size_t(0x200)})
    {
        // The video byte passes through unchanged, while the reserved audio bit and the reserved
        // sub-picture byte come out 0.
        EXPECT_EQ(vtsIfo[start], 0x5C);
        EXPECT_EQ(vtsIfo[start + 5], 0x00) << "reserved audio bit at " << start;
        EXPECT_EQ(vtsIfo[start + 6], 'e');
        EXPECT_EQ(vtsIfo[start + 86 + 1], 0x00) << "reserved sub-picture byte at " << start;
        EXPECT_EQ(vtsIfo[start + 86 + 2], 'd');
    }
}

// A damaged menu header may list up to 8 audio and 28 sub-picture streams,
// and the model keeps them; players and readers take one of each in a menu
// domain, so the VMG and title-set menus are written with the first of each
// and a warning, the entries behind it cleared.
TEST(VmgWrite, MenusAreWrittenWithOneAudioAndOneSubpictureStream)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    BYTE block[STREAM_BLOCK_SIZE] = {};
    // Three audio entries, each carrying a letter at its third byte ('a', 'b', 'c'), and 17
    // sub-picture entries ('A' to 'Q'), so any entry that survives can be recognised.
    block[0] = 0x43;
    PutBE16(block + 2, 3);
    for (int i = 0; i < 3; ++i)
        block[4 + 8 * i + 2] = BYTE('a' + i);
    PutBE16(block + 84, 17);
    for (int i = 0; i < 17; ++i)
        block[86 + 6 * i + 2] = BYTE('A' + i);
    CStreamSet streams(nullptr, true);
    ASSERT_TRUE(streams.ReadIfo(block, true));
    // The stream set reports that it holds more than a menu may keep.
    EXPECT_TRUE(streams.IsCutForExport());
    dvd.GetVmg().GetMenuDomain().SetStreams(streams);
    dvd.GetVts(0)->GetMenuDomain().SetStreams(streams);
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Write(log, scratch.Path().c_str(), false, nullptr, true)) << log.Dump();
    EXPECT_TRUE(log.Has('W', "The VMG menus list more than one audio or sub-picture stream")) << log.Dump();
    EXPECT_TRUE(log.Has('W', "The menus of VTS 1 list more than one audio or sub-picture stream")) << log.Dump();

    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO"})
    {
        const auto ifo = ReadWholeFile(scratch.File(name));
        ASSERT_GE(ifo.size(), 0x200u) << name;
        // Audio count at 0x102, first audio entry at 0x104; sub-picture count at 0x154, first
        // entry at 0x156.
        EXPECT_EQ(Be16(ifo, 0x102), 1) << name;
        EXPECT_EQ(ifo[0x104 + 2], 'a') << name;
        EXPECT_EQ(Be16(ifo, 0x154), 1) << name;
        EXPECT_EQ(ifo[0x156 + 2], 'A') << name;
        // Audio entries are 8 bytes long, so the second starts at 0x104 + 8 = 0x10C; everything
        // from there to the sub-picture count must be cleared.
        for (size_t at = 0x10C; at < 0x154; ++at)
            EXPECT_EQ(ifo[at], 0) << name << " audio entry byte " << at;
        // Sub-picture entries are 6 bytes long, so the second starts at 0x156 + 6 = 0x15C.
        for (size_t at = 0x15C; at < 0x200; ++at)
            EXPECT_EQ(ifo[at], 0) << name << " sub-picture entry byte " << at;
    }
    // The title set's VTS_ATRT entry repeats its menu attributes as written.
    const auto vmgIfo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
    const auto vtsIfo = ReadWholeFile(scratch.File("VTS_01_0.IFO"));
    const size_t atrt = size_t(Be32(vmgIfo, 0xD0)) * 2048;
    const size_t record = atrt + Be32(vmgIfo, atrt + 8);
    ASSERT_GE(vmgIfo.size(), record + 776);
    // The record's menu part starts at +8; its audio count at +2 reads 1, as the menu header was
    // written.
    EXPECT_EQ(Be16(vmgIfo, record + 8 + 2), 1);
    EXPECT_EQ(std::vector<uint8_t>(vmgIfo.begin() + record + 8, vmgIfo.begin() + record + 264),
              std::vector<uint8_t>(vtsIfo.begin() + 0x100, vtsIfo.begin() + 0x200));
}

TEST(VmgWrite, TitleEntriesPointAtTheTitleSetsAsWritten)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    // Two title sets: VTS 1 gets one chapter, and VTS 2 gets three chapters on a PGC with parental
    // mask 0x00F0.
    dvd.AddVtsCopy(*dvd.GetVts(0));
    AddTitle(*dvd.GetVts(0), 1);
    AddTitle(*dvd.GetVts(1), 3);
    dvd.GetVts(1)->GetPgcTable().GetPgc(0)->m_wParentalMask = 0x00F0;
    CVmg& vmg = dvd.GetVmg();
    // Disc titles in another order than the title sets list them.
    AddEntry(vmg, 1, 0);
    AddEntry(vmg, 0, 0);
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Write(log, scratch.Path().c_str(), false, nullptr, true)) << log.Dump();

    const auto ifo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
    ASSERT_FALSE(ifo.empty());
    const size_t tt = size_t(Be32(ifo, 0xC4)) * 2048;
    EXPECT_EQ(Be16(ifo, tt), 2);
    // End address: an 8-byte header plus two 12-byte entries, minus 1, giving 31.
    EXPECT_EQ(Be32(ifo, tt + 4), 2u * 12 + 7);
    // Both sector counts are a "last sector" field plus 1.
    const DWORD vmgSectors = Be32(ifo, 0x0C) + 1;
    const DWORD vts1Sectors = Be32(ReadWholeFile(scratch.File("VTS_01_0.IFO")), 12) + 1;
    // Title 1: VTS 2, three chapters.
    EXPECT_EQ(Be16(ifo, tt + 8 + 2), 3);
    // The title's parental mask is taken from its PGC.
    EXPECT_EQ(Be16(ifo, tt + 8 + 4), 0x00F0);
    // Byte 6 is the one-based VTS number and byte 7 the title's number within that VTS.
    EXPECT_EQ(ifo[tt + 8 + 6], 2);
    EXPECT_EQ(ifo[tt + 8 + 7], 1);
    // VTS 2 starts after the whole VMG and the whole of VTS 1.
    EXPECT_EQ(Be32(ifo, tt + 8 + 8), vmgSectors + vts1Sectors);
    // Title 2: VTS 1, one chapter, right behind the VMG.
    EXPECT_EQ(Be16(ifo, tt + 20 + 2), 1);
    // The PGCs play no cell yet; each title still plays one angle.
    EXPECT_EQ(ifo[tt + 8 + 1], 1);
    EXPECT_EQ(ifo[tt + 20 + 1], 1);
    EXPECT_EQ(ifo[tt + 20 + 6], 1);
    EXPECT_EQ(ifo[tt + 20 + 7], 1);
    EXPECT_EQ(Be32(ifo, tt + 20 + 8), vmgSectors);
}

// A title entry that must fail, together with the error it has to log.
struct BadEntryCase
{
    BYTE nVts;
    BYTE nTitle;
    const char* message;
};

TEST(VmgWrite, AnEntryThatNamesNoTitleFailsTheExport)
{
    // Three title sets, and only the first has a title. The cases name a fourth VTS,
    // VMGTITLE_UNDEFINED (which the message reports as VTS 256), and a second title of VTS 1.
    const BadEntryCase cases[] = {
        {3, 0, "Reference to title in VTS 4 while only 3 title sets are available."},
        {VMGTITLE_UNDEFINED, 0, "Reference to title in VTS 256 while only 3 title sets are available."},
        {0, 1, "Reference to title 2 in VTS 1 while only 1 titles are available."},
    };
    for (const BadEntryCase& test : cases)
    {
        SCOPED_TRACE(test.message);
        kxtest::ScratchFolder scratch;
        ASSERT_TRUE(scratch.Created());
        CDvd dvd;
        dvd.AddVtsCopy(*dvd.GetVts(0));
        dvd.AddVtsCopy(*dvd.GetVts(0));
        AddTitle(*dvd.GetVts(0), 1);
        AddEntry(dvd.GetVmg(), test.nVts, test.nTitle);
        kxtest::RecordingLog log;
        EXPECT_FALSE(dvd.Write(log, scratch.Path().c_str(), false, nullptr, true));
        EXPECT_TRUE(log.Has('E', test.message)) << log.Dump();
        EXPECT_TRUE(log.Has('I', "VMG: Can't write table of titles"));
        ASSERT_FALSE(log.lines.empty());
        // The general VMG failure is logged last, after the specific error and the table message.
        EXPECT_EQ(log.lines.back(), "I:Can't write VMG.");
    }
}

// A folder holds an earlier export when the disc, given a title entry that
// names no title, is exported into it again. Once the failed write has
// replaced VIDEO_TS.VOB, the earlier IFO and BUP no longer describe its
// menus and go; a write that left the VOB alone, because the disc has no
// menus or only changes are written, leaves the earlier VMG whole.
TEST(VmgWrite, AFailedWriteRemovesTheEarlierIfoOnlyWhenItReplacedTheVob)
{
    KX_REQUIRE_FIXTURE(ntscmenu, "ntscmenu");
    struct Case
    {
        const char* name;
        bool bMenus;
        bool bModifiedOnly;
        bool bEarlierKept;
    };
    // Only the first case writes a new VIDEO_TS.VOB. The second skips the menus because nothing
    // changed since ClearModified, and the third has no menus to write.
    for (const Case& c : {Case{"menus written", true, false, false}, Case{"menus unchanged", true, true, true},
                          Case{"without menus", false, false, true}})
    {
        SCOPED_TRACE(c.name);
        kxtest::ScratchFolder scratch;
        ASSERT_TRUE(scratch.Created());
        const std::string folder = Folder(scratch);
        CDvd dvd;
        kxtest::RecordingLog log;
        if (c.bMenus)
            ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
        else
            AddTitle(*dvd.GetVts(0), 1);
        // Confirms that the case really has, or lacks, VMG menus.
        ASSERT_EQ(dvd.GetVmg().GetMenuDomain().GetBlockCount() > 0, c.bMenus);
        ASSERT_TRUE(dvd.Write(log, folder.c_str(), false, nullptr, true)) << log.Dump();
        // Marks the model as unchanged, so a modified-only write skips the parts that were already
        // exported.
        dvd.ClearModified();
        const auto earlierIfo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
        ASSERT_FALSE(earlierIfo.empty());
        ASSERT_EQ(ReadWholeFile(scratch.File("VIDEO_TS.BUP")), earlierIfo);

        // Names a VTS index equal to the set count, one past the last set, so writing TT_SRPT
        // fails.
        AddEntry(dvd.GetVmg(), BYTE(dvd.GetTitleSets().GetSize()), 0);
        kxtest::RecordingLog failed;
        EXPECT_FALSE(dvd.Write(failed, folder.c_str(), c.bModifiedOnly, nullptr, true));
        EXPECT_TRUE(failed.Has('I', "VMG: Can't write table of titles")) << failed.Dump();
        if (c.bEarlierKept)
        {
            EXPECT_EQ(ReadWholeFile(scratch.File("VIDEO_TS.IFO")), earlierIfo);
            EXPECT_EQ(ReadWholeFile(scratch.File("VIDEO_TS.BUP")), earlierIfo);
            EXPECT_FALSE(failed.Has('I', "Removed")) << failed.Dump();
            continue;
        }
        EXPECT_FALSE(kx::FileExists(scratch.File("VIDEO_TS.IFO")));
        EXPECT_FALSE(kx::FileExists(scratch.File("VIDEO_TS.BUP")));
        // The newly written VOB stays; only the IFO and BUP that no longer match it are removed.
        EXPECT_TRUE(kx::FileExists(scratch.File("VIDEO_TS.VOB")));
        EXPECT_TRUE(failed.Has('I', "Removed VIDEO_TS.IFO, whose VMG could not be written")) << failed.Dump();
        EXPECT_TRUE(failed.Has('I', "Removed VIDEO_TS.BUP, whose VMG could not be written")) << failed.Dump();
    }
}

// When only VIDEO_TS.BUP cannot be made (a folder holds its name), the
// VIDEO_TS.IFO the write has just put on disk whole stays, as written.
TEST(VmgWrite, AFailedBackupLeavesTheIfoWritten)
{
    KX_REQUIRE_FIXTURE(ntscmenu, "ntscmenu");
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
    ASSERT_GT(dvd.GetVmg().GetMenuDomain().GetBlockCount(), 0u);
    kxtest::ScratchFolder whole;
    ASSERT_TRUE(whole.Created());
    ASSERT_TRUE(dvd.Write(log, Folder(whole).c_str(), false, nullptr, true)) << log.Dump();
    const auto written = ReadWholeFile(whole.File("VIDEO_TS.IFO"));
    ASSERT_FALSE(written.empty());

    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    // A folder named VIDEO_TS.BUP blocks creation of the backup file only.
    ASSERT_TRUE(kx::CreateFolder(scratch.File("VIDEO_TS.BUP")));
    kxtest::RecordingLog failed;
    EXPECT_FALSE(dvd.Write(failed, Folder(scratch).c_str(), false, nullptr, true));
    EXPECT_TRUE(failed.Has('I', "Can't write VMG.")) << failed.Dump();
    // The IFO matches the one a successful write produced in another folder.
    EXPECT_EQ(ReadWholeFile(scratch.File("VIDEO_TS.IFO")), written);
    EXPECT_FALSE(failed.Has('I', "Removed VIDEO_TS.IFO")) << failed.Dump();
}

TEST(VmgWrite, ACancelledLogWritesNoBrokenIfoAndAnswersZero)
{
    for (const bool bBadEntry : {false, true})
    {
        SCOPED_TRACE(bBadEntry ? "bad entry" : "good entry");
        kxtest::ScratchFolder scratch;
        ASSERT_TRUE(scratch.Created());
        CDvd dvd;
        AddTitle(*dvd.GetVts(0), 1);
        AddEntry(dvd.GetVmg(), bBadEntry ? 1 : 0, 0);
        kxtest::RecordingLog log;
        // The log reports a cancel before the write starts.
        log.ReportCancel();
        // A cancelled write answers 0 bytes, whether or not the tables could be built.
        EXPECT_EQ(dvd.GetVmg().Write(log, Folder(scratch).c_str(), false, dvd.GetTitleSets(), nullptr, true), 0u);
        EXPECT_FALSE(log.Has('I', "VMG: Can't write table of titles"));
        // With a good entry the IFO is still written whole; with a bad entry no IFO is left, and
        // no table error is logged either.
        EXPECT_EQ(ReadWholeFile(scratch.File("VIDEO_TS.IFO")).empty(), bBadEntry);
    }
}

TEST(VmgWrite, ACancelDuringTheMenuVobGoesOnAndAnswersZero)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::RecordingLog readLog;
    CDvd dvd;
    ASSERT_TRUE(dvd.Read(readLog, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << readLog.Dump();
    ASSERT_GT(dvd.GetVmg().GetMenuDomain().GetBlockCount(), 0u);
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    kxtest::RecordingLog log;
    log.ReportCancel();
    EXPECT_EQ(dvd.GetVmg().Write(log, Folder(scratch).c_str(), false, dvd.GetTitleSets(), nullptr, true), 0u);
    EXPECT_FALSE(log.Has('I', "Can't write VIDEO_TS.VOB")) << log.Dump();
    // The tables are still written, for the menu VOB as far as it went.
    const std::vector<uint8_t> ifo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
    ASSERT_FALSE(ifo.empty());
    EXPECT_EQ(ifo, ReadWholeFile(scratch.File("VIDEO_TS.BUP")));
    // The menu VOB is placed right after the IFO, so its start sector is the IFO size in sectors.
    EXPECT_EQ(Be32(ifo, 0xC0), DWORD(ifo.size() / 2048));
    EXPECT_NE(Be32(ifo, 0xD8), 0u);
}

TEST(VmgWrite, TitleTableRoomCoversTheLargerCount)
{
    CDvd dvd;
    AddTitle(*dvd.GetVts(0), 1);
    CVmg& vmg = dvd.GetVmg();
    // One VTS title and no entries still reserve one 12-byte entry behind the 8-byte header.
    EXPECT_EQ(vmg.GetTitleTableSize(dvd.GetTitleSets()), 8u + 12);
    for (int i = 0; i < 200; ++i)
        AddEntry(vmg, 0, 0);
    // 200 entries take 8 + 2400 = 2408 bytes, more than one 2048-byte sector.
    EXPECT_EQ(vmg.GetTitleTableSize(dvd.GetTitleSets()), 8u + 12 * 200);

    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Write(log, scratch.Path().c_str(), false, nullptr, true)) << log.Dump();
    const auto ifo = ReadWholeFile(scratch.File("VIDEO_TS.IFO"));
    const size_t tt = size_t(Be32(ifo, 0xC4)) * 2048;
    EXPECT_EQ(Be16(ifo, tt), 200);
    // The table's two sectors come before the attribute table.
    EXPECT_EQ(Be32(ifo, 0xD0), Be32(ifo, 0xC4) + 2);
}

TEST(VmgWrite, ParentalTableReadsBackAsTheRecords)
{
    CDvd dvd;
    // Three title sets: the VMG and VTS 2 have US records, VTS 3 has a DE record, and VTS 1 has
    // none.
    dvd.AddVtsCopy(*dvd.GetVts(0));
    dvd.AddVtsCopy(*dvd.GetVts(0));
    CVmg& vmg = dvd.GetVmg();
    AddParental(vmg.GetParentalRecords(), "US", 0x100);
    AddParental(dvd.GetVts(1)->GetParentalRecords(), "DE", 0x200);
    AddParental(dvd.GetVts(2)->GetParentalRecords(), "US", 0x300);

    std::vector<uint16_t> countries;
    vmg.CollectCountries(dvd.GetTitleSets(), countries);
    // Countries are collected once each, in the order first met: US from the VMG, then DE.
    EXPECT_EQ(countries, (std::vector<uint16_t>{0x5553, 0x4445}));
    const uint32_t nSize = vmg.GetParentalTableSize(dvd.GetTitleSets());
    // An 8-byte header, plus two 8-byte country entries (24 bytes in all), plus one 64-byte block
    // per country: 8 levels × (VMG + 3 VTS) × 2 bytes. That gives 24 + 128 = 152.
    ASSERT_EQ(nSize, 152u);

    kxtest::RecordingLog log;
    std::vector<BYTE> table(nSize, 0);
    ASSERT_TRUE(vmg.WriteParentalTable(log, table.data(), dvd.GetTitleSets()));
    // The header holds the country count, the VTS count and the end address 151.
    EXPECT_EQ(GetBE16(table.data()), 2);
    EXPECT_EQ(GetBE16(table.data() + 2), 3);
    EXPECT_EQ(GetBE32(table.data() + 4), 151u);
    // Each country entry holds its block's 16-bit offset at +4: 24 for US, and 24 + 64 = 88 for
    // DE.
    EXPECT_EQ(GetBE16(table.data() + 8 + 4), 24);
    EXPECT_EQ(GetBE16(table.data() + 16 + 4), 24 + 64);

    CDvd copy;
    CParentalTableArray perVts;
    // Reads the table back through a fresh model to check the round trip.
    ASSERT_TRUE(copy.GetVmg().ReadParentalTable(CIfoView(table.data(), table.size()), perVts));
    ASSERT_EQ(perVts.GetSize(), 3u);
    const CParentalRecordArray& vmgRecords = copy.GetVmg().GetParentalRecords();
    ASSERT_EQ(vmgRecords.GetSize(), 2u);
    EXPECT_EQ(vmgRecords[0]->masks[0], 0x100);
    EXPECT_EQ(vmgRecords[0]->masks[7], 0x107);
    // Columns without a record for the country stay 0.
    EXPECT_EQ(vmgRecords[1]->masks[3], 0);
    // VTS 1 had no records, so its US column reads back as zeros.
    EXPECT_EQ(perVts[0]->GetAt(0)->masks[5], 0);
    // VTS 3's DE record sits at country index 1.
    EXPECT_EQ(perVts[1]->GetAt(1)->nCountry, 0x4445);
    EXPECT_EQ(perVts[1]->GetAt(1)->masks[2], 0x202);
    EXPECT_EQ(perVts[2]->GetAt(0)->masks[6], 0x306);
}

TEST(VmgWrite, ParentalTableTooLargeForItsOffsetsIsRefused)
{
    CDvd dvd;
    // 99 title sets and 45 countries make a block of 8 × 100 × 2 = 1600 bytes per country. The
    // last block would start at 8 + 45 × 8 + 44 × 1600 = 70768, beyond a 16-bit offset.
    for (int i = 0; i < 98; ++i)
        dvd.AddVtsCopy(*dvd.GetVts(0));
    // Country codes AA, AB, … AZ, BA, … make 45 distinct codes.
    char country[3] = "AA";
    for (int c = 0; c < 45; ++c)
    {
        country[0] = char('A' + c / 26);
        country[1] = char('A' + c % 26);
        AddParental(dvd.GetVmg().GetParentalRecords(), country, 0);
    }
    const uint32_t nSize = dvd.GetVmg().GetParentalTableSize(dvd.GetTitleSets());
    std::vector<BYTE> table(nSize, 0);
    kxtest::RecordingLog log;
    EXPECT_FALSE(dvd.GetVmg().WriteParentalTable(log, table.data(), dvd.GetTitleSets()));
    // Exactly one error is logged for the refusal.
    EXPECT_EQ(log.Count('E'), 1);
}

TEST(VmgWrite, WithoutTheIfoFlagNothingButTheVobIsWritten)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    kxtest::RecordingLog log;
    kxtest::RecordingProgress progress;
    const uint64_t nIfo = dvd.GetVmg().GetIfoSize(dvd.GetTitleSets());
    // With the IFO flag false, no IFO or BUP is written, yet the call still answers their size and
    // advances progress by it.
    EXPECT_EQ(dvd.GetVmg().Write(log, Folder(scratch).c_str(), false, dvd.GetTitleSets(), &progress, false), 2 * nIfo);
    EXPECT_EQ(progress.position, 2 * nIfo);
    EXPECT_TRUE(ReadWholeFile(scratch.File("VIDEO_TS.IFO")).empty());
    EXPECT_TRUE(ReadWholeFile(scratch.File("VIDEO_TS.BUP")).empty());
}

TEST(VmgWrite, DiscWriteRunsItsProgressOverTheSourceSize)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    AddTitle(*dvd.GetVts(0), 1);
    AddEntry(dvd.GetVmg(), 0, 0);
    kxtest::RecordingLog log;
    kxtest::RecordingProgress progress;
    ASSERT_TRUE(dvd.Write(log, scratch.Path().c_str(), false, &progress, true)) << log.Dump();
    // Without VOB content the source size is the IFOs and their backups.
    EXPECT_EQ(progress.range, dvd.GetSourceSize());
    EXPECT_EQ(progress.range, dvd.GetOutputSize());
    EXPECT_EQ(progress.position, progress.range);
    // The VMG backup is the last step reported.
    EXPECT_EQ(progress.texts.back(), "Writing VMG bup file.");
}

} // namespace
