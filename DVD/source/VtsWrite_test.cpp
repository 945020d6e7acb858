// Title-set writer: the VTSI_MAT fields and the table layout of
// VTS_nn_0.IFO, its backup, the flags that skip parts, and failures that
// must stop the export.
#include "DVD/source/DVD.h"
#include "tests/support/DiscTestSupport.h"
#include "tests/support/EditTestSupport.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/PGC.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using kxtest::ReadWholeFile;

DWORD VtsBe32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return bytes.size() >= offset + 4 ? GetBE32(bytes.data() + offset) : 0xFFFFFFFF;
}

std::string VtsFolder(const kxtest::ScratchFolder& scratch)
{
    return scratch.Path() + kx::NativePathSeparator();
}

// Title 1 of the title set plays PGC 1 from its first program.
CPgc& AddTitleWithPgc(CVts& vts)
{
    CPgc* pPgc = new CPgc(0, &vts.GetPgcTable());
    vts.GetPgcTable().AddPgc(pPgc);
    pPgc->AddProgram(0);
    CChapterEntry chapter;
    chapter.m_wPgc = WORD(vts.GetPgcTable().GetPgcCount() - 1);
    vts.GetTitles().AddTitle(chapter);
    return *pPgc;
}

TEST(VtsWrite, EmptyTitleSetIsOneSectorWithEveryTableAbsent)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    vts.SetCategory(0x12345678);
    kxtest::RecordingLog log;
    EXPECT_EQ(vts.GetIfoSize(), 2048u);
    EXPECT_EQ(vts.Write(log, VtsFolder(scratch).c_str(), false, 1, nullptr, true), 4096u) << log.Dump();

    const auto ifo = ReadWholeFile(scratch.File("VTS_01_0.IFO"));
    ASSERT_EQ(ifo.size(), 2048u);
    EXPECT_EQ(std::string(ifo.begin(), ifo.begin() + 12), "DVDVIDEO-VTS");
    EXPECT_EQ(VtsBe32(ifo, 12), 1u); // IFO and BUP
    EXPECT_EQ(VtsBe32(ifo, 28), 0u);
    EXPECT_EQ(ifo[32], 0x00);
    EXPECT_EQ(ifo[33], 0x11);
    EXPECT_EQ(VtsBe32(ifo, 34), 0x12345678u);
    EXPECT_EQ(VtsBe32(ifo, 128), 2047u);
    for (size_t offset = 192; offset <= 228; offset += 4)
        EXPECT_EQ(VtsBe32(ifo, offset), 0u) << "offset " << offset;
    EXPECT_EQ(ReadWholeFile(scratch.File("VTS_01_0.BUP")), ifo);
}

TEST(VtsWrite, TablesFollowTheHeaderOnSectorBoundaries)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    AddTitleWithPgc(vts);
    kxtest::RecordingLog log;
    ASSERT_EQ(vts.GetIfoSize(), 4u * 2048);
    EXPECT_EQ(vts.Write(log, VtsFolder(scratch).c_str(), false, 1, nullptr, true), 8u * 2048) << log.Dump();

    const auto ifo = ReadWholeFile(scratch.File("VTS_01_0.IFO"));
    ASSERT_EQ(ifo.size(), 4u * 2048);
    EXPECT_EQ(VtsBe32(ifo, 12), 7u);
    EXPECT_EQ(VtsBe32(ifo, 28), 3u);
    EXPECT_EQ(VtsBe32(ifo, 192), 0u); // no menus
    EXPECT_EQ(VtsBe32(ifo, 196), 0u); // no title VOBs
    EXPECT_EQ(VtsBe32(ifo, 200), 1u); // VTS_PTT_SRPT
    EXPECT_EQ(VtsBe32(ifo, 204), 2u); // VTS_PGCIT
    EXPECT_EQ(VtsBe32(ifo, 208), 0u); // VTSM_PGCI_UT
    EXPECT_EQ(VtsBe32(ifo, 212), 3u); // VTS_TMAPT
    for (size_t offset = 216; offset <= 228; offset += 4)
        EXPECT_EQ(VtsBe32(ifo, offset), 0u) << "offset " << offset;
    // Each table is where the header says: one title, one PGC, one map.
    EXPECT_EQ(GetBE16(ifo.data() + 2048), 1);
    EXPECT_EQ(GetBE16(ifo.data() + 2 * 2048), 1);
    EXPECT_EQ(GetBE16(ifo.data() + 3 * 2048), 1);
    EXPECT_EQ(ReadWholeFile(scratch.File("VTS_01_0.BUP")), ifo);
}

TEST(VtsWrite, WithoutTheIfoFlagNoIfoIsWrittenButItIsCounted)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    AddTitleWithPgc(vts);
    kxtest::RecordingLog log;
    kxtest::RecordingProgress progress;
    EXPECT_EQ(vts.Write(log, VtsFolder(scratch).c_str(), false, 1, &progress, false), 8u * 2048);
    EXPECT_EQ(progress.position, 8u * 2048);
    EXPECT_TRUE(ReadWholeFile(scratch.File("VTS_01_0.IFO")).empty());
    EXPECT_TRUE(ReadWholeFile(scratch.File("VTS_01_0.BUP")).empty());
}

TEST(VtsWrite, ProgressNamesTheFilesAndCountsBothCopies)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    dvd.AddVtsCopy(*dvd.GetVts(0));
    kxtest::RecordingLog log;
    kxtest::RecordingProgress progress;
    EXPECT_EQ(dvd.GetVts(1)->Write(log, VtsFolder(scratch).c_str(), false, 2, &progress, true), 4096u);
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Writing VTS 2 ifo file.", "Writing VTS 2 bup file."}));
    EXPECT_EQ(progress.position, 4096u);
    EXPECT_EQ(ReadWholeFile(scratch.File("VTS_02_0.IFO")).size(), 2048u);
}

TEST(VtsWrite, AChainTooLargeForTheIfoFailsTheWholeExport)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    CPgc& pgc = AddTitleWithPgc(*dvd.GetVts(0));
    // The IFO counts programs in one byte: 256 with the title's first.
    for (int i = 1; i < 256; ++i)
        pgc.AddProgram(0);
    kxtest::RecordingLog log;
    EXPECT_FALSE(dvd.Write(log, VtsFolder(scratch).c_str(), false, nullptr, true));
    EXPECT_TRUE(log.Has('E', "Too many programs in PGC (256)")) << log.Dump();
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "I:Can't write VTS 1.");
    EXPECT_TRUE(ReadWholeFile(scratch.File("VIDEO_TS.IFO")).empty());
    // No half-written IFO is left for a reader to take as the title set's.
    EXPECT_FALSE(kx::FileExists(scratch.File("VTS_01_0.IFO")));
    EXPECT_FALSE(kx::FileExists(scratch.File("VTS_01_0.BUP")));
}

// A folder holds an earlier export when a disc whose first PGC has 256
// programs, one more than the IFO can count, is exported into it. Once the
// failed write has replaced the title set's VOB files, the earlier IFO and
// BUP no longer describe them and go; a title set without VOB content
// leaves the earlier one whole.
TEST(VtsWrite, AFailedWriteRemovesTheEarlierIfoOnlyWhenItReplacedTheVobs)
{
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    struct Case
    {
        const char* name;
        bool bFromFixture;
        bool bEarlierKept;
    };
    for (const Case& c : {Case{"with VOB content", true, false}, Case{"without VOB content", false, true}})
    {
        SCOPED_TRACE(c.name);
        kxtest::ScratchFolder scratch;
        ASSERT_TRUE(scratch.Created());
        const std::string folder = VtsFolder(scratch);
        CDvd dvd;
        kxtest::RecordingLog log;
        if (c.bFromFixture)
            ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
        else
            AddTitleWithPgc(*dvd.GetVts(0));
        ASSERT_TRUE(dvd.Write(log, folder.c_str(), false, nullptr, true)) << log.Dump();
        const auto earlierIfo = ReadWholeFile(scratch.File("VTS_01_0.IFO"));
        ASSERT_FALSE(earlierIfo.empty());
        ASSERT_EQ(ReadWholeFile(scratch.File("VTS_01_0.BUP")), earlierIfo);

        CPgc& pgc = *dvd.GetVts(0)->GetPgcTable().GetPgc(0);
        while (pgc.GetProgramCount() < 256)
            pgc.AddProgram(0);
        kxtest::RecordingLog failed;
        EXPECT_FALSE(dvd.Write(failed, folder.c_str(), false, nullptr, true));
        EXPECT_TRUE(failed.Has('E', "Too many programs in PGC (256)")) << failed.Dump();
        if (c.bEarlierKept)
        {
            EXPECT_EQ(ReadWholeFile(scratch.File("VTS_01_0.IFO")), earlierIfo);
            EXPECT_EQ(ReadWholeFile(scratch.File("VTS_01_0.BUP")), earlierIfo);
            EXPECT_FALSE(failed.Has('I', "Removed")) << failed.Dump();
            continue;
        }
        EXPECT_FALSE(kx::FileExists(scratch.File("VTS_01_0.IFO")));
        EXPECT_FALSE(kx::FileExists(scratch.File("VTS_01_0.BUP")));
        EXPECT_TRUE(kx::FileExists(scratch.File("VTS_01_1.VOB")));
        EXPECT_TRUE(failed.Has('I', "Removed VTS_01_0.IFO, whose title set could not be written")) << failed.Dump();
        EXPECT_TRUE(failed.Has('I', "Removed VTS_01_0.BUP, whose title set could not be written")) << failed.Dump();
    }
}

// When only VTS_01_0.BUP cannot be made (a folder holds its name), the
// VTS_01_0.IFO the write has just put on disk whole stays, as written.
TEST(VtsWrite, AFailedBackupLeavesTheIfoWritten)
{
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
    kxtest::ScratchFolder whole;
    ASSERT_TRUE(whole.Created());
    ASSERT_TRUE(dvd.Write(log, VtsFolder(whole).c_str(), false, nullptr, true)) << log.Dump();
    const auto written = ReadWholeFile(whole.File("VTS_01_0.IFO"));
    ASSERT_FALSE(written.empty());

    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(kx::CreateFolder(scratch.File("VTS_01_0.BUP")));
    kxtest::RecordingLog failed;
    EXPECT_FALSE(dvd.Write(failed, VtsFolder(scratch).c_str(), false, nullptr, true));
    EXPECT_TRUE(failed.Has('I', "Can't write VTS 1.")) << failed.Dump();
    EXPECT_EQ(ReadWholeFile(scratch.File("VTS_01_0.IFO")), written);
    EXPECT_FALSE(failed.Has('I', "Removed VTS_01_0.IFO")) << failed.Dump();
}

// The IFO counts sectors in 32 bits. A modified-only export takes the
// sizes of unchanged domains from the units as last written, which copies
// of one large block can add up beyond that: such a title set is refused
// rather than described with sector numbers cut short.
TEST(VtsWrite, ATitleSetBeyondThirtyTwoBitSectorsIsRefused)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    for (BYTE nCell = 1; nCell <= 2; ++nCell)
    {
        CCellAddress address;
        address.m_wVobId = 1;
        address.m_nCellId = nCell;
        CVobCell* pIlvu = new CVobCell(nullptr, address, CVobuAddressList(), nullptr);
        vts.GetTitleDomain().AddCell(pIlvu, nullptr);
        CGrowArray<DWORD> vobus;
        vobus.Add(0);
        CDvdPtrArray<CVobCellPiece> pieces;
        CVobCellPiece* pPiece = new CVobCellPiece;
        pPiece->m_dwLastSector = 0xFFFFFFFE;
        pieces.Add(pPiece);
        pIlvu->SetOutput(vobus, vobus, vobus, pieces);
    }
    dvd.ClearModified();
    kxtest::RecordingLog log;
    EXPECT_EQ(vts.Write(log, VtsFolder(scratch).c_str(), true, 1, nullptr, true), 0u);
    EXPECT_TRUE(log.Has('E', "VTS 1 is too large")) << log.Dump();
    EXPECT_FALSE(kx::FileExists(scratch.File("VTS_01_0.IFO")));
}

TEST(VtsWrite, AFolderThatCannotTakeTheIfoFailsTheTitleSet)
{
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    kxtest::RecordingLog log;
    const std::string missing = scratch.File("missing") + kx::NativePathSeparator();
    EXPECT_EQ(dvd.GetVts(0)->Write(log, missing.c_str(), false, 1, nullptr, true), 0u);
    EXPECT_GE(log.Count('E'), 1) << log.Dump();
}

// Bits of the playback type byte that the first chapter's PGC decides.
struct TitleTypeCase
{
    const char* name;
    void (*setUp)(CPgc& pgc);
    BYTE expected;
};

const BYTE kJumpTitle[8] = {0x30, 0x02, 0, 0, 0, 0x01, 0, 0};

const TitleTypeCase kTitleTypeCases[] = {
    {"plain", [](CPgc&) {}, 0x00},
    {"random playback", [](CPgc& pgc) { pgc.m_nPlaybackMode = 0x81; }, 0x40},
    {"infinite still", [](CPgc& pgc) { pgc.m_nStillTime = 255; }, 0x40},
    {"jump in a pre-command", [](CPgc& pgc) { pgc.m_preCommands.Add(kJumpTitle); }, 0x14},
    {"jump in a post-command", [](CPgc& pgc) { pgc.m_postCommands.Add(kJumpTitle); }, 0x14},
    {"jump in a cell command", [](CPgc& pgc) { pgc.m_cellCommands.Add(kJumpTitle); }, 0x24},
    // The model keeps the IFO's bytes in reverse: UOP0 and UOP1 are the
    // lowest bits of its top byte.
    {"UOP0 and UOP1 prohibited", [](CPgc& pgc) { pgc.m_uops.SetMask(0x03000000); }, 0x03},
    {"other UOPs prohibited", [](CPgc& pgc) { pgc.m_uops.SetMask(0xFC00FFFF); }, 0x00},
};

TEST(VtsWrite, TitleTypeFollowsTheFirstChaptersPgc)
{
    ASSERT_TRUE(IsNavigationCommand(kJumpTitle));
    for (const TitleTypeCase& test : kTitleTypeCases)
    {
        SCOPED_TRACE(test.name);
        CDvd dvd;
        CVts& vts = *dvd.GetVts(0);
        test.setUp(AddTitleWithPgc(vts));
        EXPECT_EQ(vts.GetTitleType(0), test.expected);
    }
}

// Only the buttons of the angles the first chapter's PGC plays count: a
// block of two angles whose second angle has a Link button.
TEST(VtsWrite, TitleTypeCountsTheButtonsOfThePlayedAnglesOnly)
{
    kxtest::EditSet set({{2, 1, 1, true}, {3, 1, 1, true}},
                        [](size_t c, uint32_t, PciPacket& pci)
                        {
                            if (c != 1)
                                return;
                            pci.SetHliStatus(1);
                            pci.SetButtonGroupCount(1);
                            pci.SetBtnNs(1);
                            pci.GetButtonInfo(0, 1).SetCommand(kxtest::MakeLink(NAV_LINK_CELL, 1).data());
                        });
    ASSERT_TRUE(set.set->IsUsable()) << set.log.Dump();
    struct Case
    {
        BYTE angle;
        BYTE expected;
    };
    for (const Case& c : {Case{0, 0x00}, Case{1, 0x0C}})
    {
        SCOPED_TRACE(int(c.angle));
        CDvd dvd;
        CVts& vts = *dvd.GetVts(0);
        vts.GetTitleDomain().CopyConstruct(set.Blocks(), &vts);
        ASSERT_EQ(vts.GetTitleDomain().GetBlockCount(), 1u);
        CAngleBlock* pBlock = vts.GetTitleDomain().GetBlock(0);
        ASSERT_EQ(pBlock->GetIlvuCount(), 2u);
        ASSERT_TRUE(pBlock->GetIlvu(1)->HasNavigatingButtons());
        CPgc& pgc = AddTitleWithPgc(vts);
        CGrowArray<BYTE> angles;
        angles.Add(c.angle);
        pgc.AddCell(new CPgcCell(0, 0, 0, 0, pBlock, angles, &pgc));
        EXPECT_EQ(vts.GetTitleType(0), c.expected);
    }
}

TEST(VtsWrite, TitleTypeOfATitleWithoutAPlayablePgcIsZero)
{
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    EXPECT_EQ(vts.GetTitleType(0), 0);
    CChapterEntry chapter;
    chapter.m_wPgc = 3;
    vts.GetTitles().AddTitle(chapter);
    EXPECT_EQ(vts.GetTitleType(0), 0);
}

TEST(VtsWrite, ATitleOfSeveralPgcsIsNotASinglePgcTitle)
{
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    AddTitleWithPgc(vts);
    vts.GetPgcTable().AddPgc(new CPgc(0, &vts.GetPgcTable()));
    CChapterEntry second;
    second.m_wPgc = 1;
    vts.GetTitles().GetTitle(0)->AddChapter(second);
    EXPECT_EQ(vts.GetTitleType(0), 0x40);
}

// Before its VOBs are written, each ILVU takes the longest still time of the
// cells that play its block, and loses what an earlier export left in it.
TEST(VtsWrite, IlvusTakeTheLongestStillOfTheCellsThatPlayThem)
{
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
    CVts& vts = *dvd.GetVts(0);
    ASSERT_GT(vts.GetPgcTable().GetPgcCount(), 0u);
    CPgc& pgc = *vts.GetPgcTable().GetPgc(0);
    ASSERT_GT(pgc.GetCellCount(), 0u);
    CAngleBlock* pHeld = pgc.GetCell(0)->GetBlock();
    ASSERT_NE(pHeld, nullptr);
    // A second entry plays the same block; every unit holds a stale flag.
    pgc.InsertCell(0, false, pHeld);
    for (uint32_t c = 0; c < pgc.GetCellCount(); ++c)
        pgc.GetCell(c)->m_nStillTime = 0;
    pgc.GetCell(0)->m_nStillTime = 5;
    pgc.GetCell(1)->m_nStillTime = 30;
    CAngleBlockList& domain = vts.GetTitleDomain();
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        for (uint32_t a = 0; a < domain.GetBlock(b)->GetIlvuCount(); ++a)
            domain.GetBlock(b)->GetIlvu(a)->SetEndlessHighlight(200);

    ASSERT_GT(vts.Write(log, VtsFolder(scratch).c_str(), false, 1, nullptr, false), 0u) << log.Dump();
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
    {
        const CAngleBlock* pBlock = domain.GetBlock(b);
        for (uint32_t a = 0; a < pBlock->GetIlvuCount(); ++a)
            EXPECT_EQ(pBlock->GetIlvu(a)->HasEndlessHighlight(), pBlock == pHeld ? 30 : 0)
                << "block " << b << " angle " << a;
    }
}

} // namespace
