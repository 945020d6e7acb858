/*
 * Tests the PGC table: time maps of title PGCs (unit, entry count, end marks, the whole table with
 * its progress reporting and cancelling), reading and writing the table in IFO form, including cut
 * and damaged input, menu types and child names, link targets, and where a table gets its domain,
 * titles and domain code. The TitleTable fixture builds its PGCs inside a CVts, so the table has a
 * domain and titles to use. AddPgc lays cells one after another in sectors through dwNextSector.
 * AddTitle points a title's chapter at a PGC index. Map writes one PGC's time map into a buffer of
 * the size the PGC reports.
 */
#include "DVD/source/PgcTable.h"

#include "tests/support/PgcTestSupport.h"
#include "DVD/source/title.h"
#include "DVD/source/Menu.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

namespace
{

// Ticks per second of the time stamps. Durations in the tests are multiples of it, and TICKS / 2
// is the length of one VOBU.
const DWORD TICKS = 90000;

// A title table whose titles each name one PGC per chapter.
class TitleTable : public ::testing::Test
{
protected:
    // A PGC of one cell of nSeconds (whole or tenths through dwTicks) with
    // VOBUs of half a second, playing title nTitle.
    CPgc* AddPgc(BYTE nTitle, DWORD dwTicks, DWORD dwStartPtm = 0, int nCells = 1)
    {
        CPgc* pPgc = new CPgc(0, nullptr);
        // Sets bit 7 and puts the title number in the low bits. With nTitle 0 the PGC belongs to
        // no title, which PgcsWithoutATimeMap relies on.
        pPgc->m_nCategory = BYTE(0x80 | nTitle);
        CGrowArray<BYTE> one;
        one.Add(0);
        for (int c = 0; c < nCells; ++c)
        {
            pgctest::IlvuRecipe recipe;
            // Each new block gets the next cell id, starting at 1, so ids stay distinct across
            // every AddPgc call on the same domain.
            recipe.nCellId = BYTE(domain.GetBlockCount() + 1);
            recipe.dwFirstSector = dwNextSector;
            // Rounds up to whole half-second VOBUs. For example, 81000 ticks (0.9 s) gives (81000
            // + 44999) / 45000 = 2 VOBUs, and 10 s gives 20.
            recipe.nVobus = int((dwTicks + TICKS / 2 - 1) / (TICKS / 2));
            recipe.dwSectorsPerVobu = 20;
            // Each cell's time stamps continue the previous cell's, so a PGC of several cells has
            // no jump in time.
            recipe.dwStartPtm = dwStartPtm + DWORD(c) * dwTicks;
            recipe.dwEndPtm = recipe.dwStartPtm + dwTicks;
            // Moves the next free sector past this cell, so the next cell starts right after it. A
            // 10 s cell takes 20 VOBUs * 20 = 400 sectors.
            dwNextSector += recipe.dwSectorsPerVobu * DWORD(recipe.nVobus);
            pPgc->AddCell(new CPgcCell(0, 0, 0, 0, pgctest::AddBlock(domain, {recipe}), one, pPgc));
        }
        pPgc->AddProgram(0);
        table.AddPgc(pPgc);
        return pPgc;
    }

    // Appends a title whose chapter names the PGC at the 0-based index wPgc of the table.
    void AddTitle(WORD wPgc)
    {
        CChapterEntry chapter;
        chapter.m_wPgc = wPgc;
        titles.AddTitle(chapter);
    }

    // Uses EXPECT, not ASSERT, so a failed write is recorded and the bytes are still returned for
    // the checks that follow.
    std::vector<BYTE> Map(const CPgc& pgc, CDvdProgress* pProgress = nullptr)
    {
        std::vector<BYTE> bytes(pgc.GetTimeMapSize());
        EXPECT_TRUE(pgc.WriteTimeMap(log, bytes.data(), pProgress));
        return bytes;
    }

    // The title set gives its PGC table its domain and titles.
    CVts vts{nullptr};
    // These references bind to members of vts, which is declared above them and so is built first.
    CAngleBlockList& domain = vts.GetTitleDomain();
    CPgcTable& table = vts.GetPgcTable();
    CVtsTitles& titles = vts.GetTitles();
    kxtest::RecordingLog log;
    // Never reset, and the domain keeps its blocks after table.RemoveAll, so later PGCs start at
    // higher sectors.
    DWORD dwNextSector = 0;
};

TEST_F(TitleTable, TimeMapUnitAndEntries)
{
    struct Case
    {
        DWORD dwTicks;
        int nUnit;
        uint32_t nEntries;
    };
    // Entries are the duration divided by the unit, rounded down. 3599 s with unit 2 gives 1799
    // entries, 600 s with unit 1 gives 600, and 0.9 s gives unit 0 and no entries.
    const Case cases[] = {
        {3599 * TICKS, 2, 1799}, // 59:59
        {600 * TICKS, 1, 600},   // 10 minutes
        {81000, 0, 0},           // 0.9 seconds
        {TICKS, 1, 1},
    };
    for (const Case& c : cases)
    {
        // Clears both lists, so each case's PGC is index 0 and its title points at it.
        table.RemoveAll();
        titles.RemoveAll();
        CPgc* pPgc = AddPgc(1, c.dwTicks);
        AddTitle(0);
        EXPECT_EQ(c.nEntries, pPgc->GetTimeMapEntryCount()) << c.dwTicks;
        const std::vector<BYTE> map = Map(*pPgc);
        // The map is a 4-byte header followed by 4 bytes per entry.
        ASSERT_EQ(4 + 4 * size_t(c.nEntries), map.size());
        EXPECT_EQ(c.nUnit, map[0]);
        // The big-endian count of entries actually written is at byte 2. It can be one less than
        // the entry count.
        const WORD nWritten = GetBE16(&map[2]);
        // The last target falls on the end of the PGC, which no VOBU covers.
        EXPECT_GE(nWritten + 1u, c.nEntries);
        EXPECT_LE(nWritten, c.nEntries);
        // Entries are checked against the cell's first output sector, because earlier cases leave
        // dwNextSector above 0.
        const DWORD dwFirst = nWritten ? pPgc->GetCell(0)->GetIlvu(0)->GetOutputVobus()[0] : 0;
        DWORD dwPrevious = dwFirst;
        for (WORD i = 0; i < nWritten; ++i)
        {
            const DWORD dwEntry = GetBE32(&map[4 + 4 * i]);
            // Only the last written entry has bit 31 set.
            EXPECT_EQ(i + 1 == nWritten, (dwEntry & 0x80000000) != 0) << i;
            // VOBUs of half a second, 20 sectors each: the entry for
            // second k * unit is VOBU 2 * k * unit.
            EXPECT_EQ(dwFirst + 40u * (i + 1) * c.nUnit, dwEntry & 0x7FFFFFFF) << i;
            // Targets must rise strictly from one entry to the next.
            EXPECT_GT(dwEntry & 0x7FFFFFFF, dwPrevious);
            dwPrevious = dwEntry & 0x7FFFFFFF;
        }
    }
}

TEST_F(TitleTable, PgcsWithoutATimeMap)
{
    CPgc* pRandom = AddPgc(1, 60 * TICKS);
    AddTitle(0);
    // A nonzero playback mode keeps this PGC out of time mapping.
    pRandom->m_nPlaybackMode = 0x81;
    CPgc* pStill = AddPgc(2, 60 * TICKS);
    AddTitle(1);
    pStill->GetCell(0)->m_nStillTime = STILL_INFINITE;
    // Two PGCs of title 3.
    CPgc* pShared1 = AddPgc(3, 60 * TICKS);
    CPgc* pShared2 = AddPgc(3, 60 * TICKS);
    // Title 3's chapter names pShared1, while pShared2 also carries title 3 in its category.
    AddTitle(2);
    CPgc* pNoTitle = AddPgc(0, 60 * TICKS);
    // Title 4's chapters name a PGC of another title.
    CPgc* pForeign = AddPgc(4, 60 * TICKS);
    // Points at PGC 0, which carries title 1, not 4.
    AddTitle(0);
    for (const CPgc* pPgc : {pRandom, pStill, pShared1, pShared2, pNoTitle, pForeign})
    {
        // Each of these gets only the 4-byte header, all zero.
        EXPECT_EQ(4u, pPgc->GetTimeMapSize());
        const std::vector<BYTE> map = Map(*pPgc);
        EXPECT_EQ(std::vector<BYTE>(4, 0), map);
    }
    // A menu table has no time maps.
    CPgcTable menus(1, nullptr);
    CPgc* pMenu = new CPgc(1, nullptr);
    pMenu->m_nCategory = 0x81;
    menus.AddPgc(pMenu);
    EXPECT_EQ(0u, pMenu->GetTimeMapEntryCount());
}

TEST_F(TitleTable, TimeMapMarksDiscontinuities)
{
    // Two cells of 10 s whose time stamps do not continue each other.
    CPgc* pPgc = AddPgc(1, 10 * TICKS, 0, 1);
    pgctest::IlvuRecipe recipe;
    recipe.nCellId = 9;
    recipe.dwFirstSector = 1000;
    recipe.nVobus = 20;
    recipe.dwSectorsPerVobu = 20;
    // The first cell ends at 10 * TICKS = 900000, so starting at 5000000 breaks the run of time
    // stamps.
    recipe.dwStartPtm = 5000000;
    recipe.dwEndPtm = 5000000 + 10 * TICKS;
    CGrowArray<BYTE> one;
    one.Add(0);
    pPgc->AddCell(new CPgcCell(0, 0, 0, 0, pgctest::AddBlock(domain, {recipe}), one, pPgc));
    AddTitle(0);
    // 10 s + 10 s at unit 1 gives 20 entries, but only 19 are written, since the 20th target is
    // the end of the PGC.
    ASSERT_EQ(20u, pPgc->GetTimeMapEntryCount());
    const std::vector<BYTE> map = Map(*pPgc);
    ASSERT_EQ(19, GetBE16(&map[2]));
    for (int i = 0; i < 19; ++i)
    {
        const DWORD dwEntry = GetBE32(&map[4 + 4 * i]);
        // The last entry of the first cell and the last of all are marked.
        EXPECT_EQ(i == 8 || i == 18, (dwEntry & 0x80000000) != 0) << i;
    }
    // Entry 9 is second 10, the first VOBU of the second cell at sector 1000. The mark bit is
    // clear there.
    EXPECT_EQ(1000u, GetBE32(&map[4 + 4 * 9]));
}

TEST_F(TitleTable, CellWithoutVobusGivesNoEntries)
{
    CPgc* pPgc = AddPgc(1, 10 * TICKS);
    AddTitle(0);
    // A second cell that claims time but has no VOBUs to point at.
    CGrowArray<BYTE> one;
    one.Add(0);
    pgctest::IlvuRecipe recipe;
    recipe.nCellId = 40;
    recipe.nVobus = 0;
    recipe.dwStartPtm = 10 * TICKS;
    recipe.dwEndPtm = 20 * TICKS;
    pPgc->AddCell(new CPgcCell(0, 0, 0, 0, pgctest::AddBlock(domain, {recipe}), one, pPgc));
    // The count comes from the 20 s of time, while only seconds 1..9 land on VOBUs of the first
    // cell. Second 10 and later fall in the cell without VOBUs.
    ASSERT_EQ(20u, pPgc->GetTimeMapEntryCount());
    const std::vector<BYTE> map = Map(*pPgc);
    EXPECT_EQ(9, GetBE16(&map[2]));
}

TEST_F(TitleTable, TimeMapTableAndProgress)
{
    AddPgc(1, 3 * TICKS);
    AddPgc(0, 3 * TICKS);
    AddTitle(0);
    // Layout is an 8-byte header and a 4-byte offset per PGC, then the maps. The 3 s titled PGC
    // has 3 entries, so its map is 4 + 12 = 16 bytes. The untitled one is 4 bytes. Total: 8 + 8 +
    // 16 + 4 = 36.
    ASSERT_EQ(size_t(8 + (4 + 16) + (4 + 4)), table.GetTimeMapSize());
    std::vector<BYTE> bytes(table.GetTimeMapSize());
    kxtest::RecordingProgress progress;
    progress.SetText("outer");
    progress.SetRange(1000);
    // This state is set before the call, so the checks below show that CreateTimeMap puts range,
    // position and text back afterwards.
    progress.SetPosition(123);
    ASSERT_TRUE(table.CreateTimeMap(log, bytes.data(), &progress));
    EXPECT_EQ(2, GetBE16(&bytes[0]));
    // The end address is the size minus 1: 36 - 1 = 35.
    EXPECT_EQ(35u, GetBE32(&bytes[4]));
    // Offsets are from the start of the table. The first map follows the two offsets at 8 + 2 * 4
    // = 16, and the second follows it at 16 + 16 = 32.
    EXPECT_EQ(16u, GetBE32(&bytes[8]));
    EXPECT_EQ(32u, GetBE32(&bytes[12]));
    EXPECT_EQ(1, bytes[16]);
    EXPECT_EQ(2, GetBE16(&bytes[18]));
    // Byte 34 is the written count of the second map, which starts at 32.
    EXPECT_EQ(0, GetBE16(&bytes[34]));
    EXPECT_EQ(std::string("Creating time map ... "), progress.texts[1]);
    EXPECT_EQ(1000u, progress.range);
    EXPECT_EQ(123u, progress.position);
    EXPECT_STREQ("outer", progress.GetText());

    // The sink runs over the maps' sizes while the table is written, and
    // every map moves it by its size but 2.
    struct RangeProgress : kxtest::RecordingProgress
    {
        void SetRange(uint64_t total) override
        {
            ranges.push_back(total);
            kxtest::RecordingProgress::SetRange(total);
        }
        void Advance(uint64_t delta) override
        {
            advanced += delta;
            kxtest::RecordingProgress::Advance(delta);
        }
        std::vector<uint64_t> ranges;
        uint64_t advanced = 0;
    } inner;
    ASSERT_TRUE(table.CreateTimeMap(log, bytes.data(), &inner));
    ASSERT_EQ(2u, inner.ranges.size());
    // The first range is the sum of the map sizes, 16 + 4.
    EXPECT_EQ(16u + 4u, inner.ranges[0]);
    // That is (16 - 2) + (4 - 2) = 16 in total.
    EXPECT_EQ(16u + 4u - 2u - 2u, inner.advanced);

    kxtest::RecordingProgress cancelling(1);
    kxtest::RecordingLog cancelLog;
    // With this sink, CreateTimeMap returns false and logs exactly one entry of kind 'C'.
    EXPECT_FALSE(table.CreateTimeMap(cancelLog, bytes.data(), &cancelling));
    EXPECT_EQ(1, cancelLog.Count('C'));
}

TEST(PgcTableIfo, EmptyTableIsEightBytes)
{
    CPgcTable table(0, nullptr);
    ASSERT_EQ(8u, table.GetIfoSize());
    BYTE bytes[8] = {};
    kxtest::RecordingLog log;
    ASSERT_TRUE(table.WriteIfo(log, bytes));
    // Zero PGCs, and an end address of 7, which is the 8-byte size minus 1.
    const BYTE expected[8] = {0, 0, 0, 0, 0, 0, 0, 7};
    EXPECT_EQ(0, memcmp(expected, bytes, 8));
    ASSERT_TRUE(table.ReadIfo(log, nullptr, CIfoView(bytes, 8)));
    EXPECT_EQ(0u, table.GetPgcCount());
}

TEST(PgcTableIfo, ReadsWritesAndReportsBadPointers)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    pgctest::AddBlock(domain, {recipe});
    pgctest::PgciRecipe pgci;
    pgci.programs = {1};
    pgci.cells = {pgctest::CellRecipe()};
    const std::vector<BYTE> one = pgctest::BuildPgci(pgci);
    pgci.post = {pgctest::MakeCommand(0x30, 1)};
    const std::vector<BYTE> two = pgctest::BuildPgci(pgci);

    // An 8-byte header plus two 8-byte search pointers. Each pointer holds a category byte, a zero
    // byte, a big-endian parental mask and a big-endian offset of its PGCI.
    std::vector<BYTE> table(24);
    PutBE16(&table[0], 2);
    // The end address is the last byte of the whole table, which is its size minus 1.
    PutBE32(&table[4], DWORD(24 + one.size() + two.size() - 1));
    table[8] = 0x81;
    PutBE16(&table[10], 0x00FF);
    PutBE32(&table[12], 24);
    table[16] = 0x02;
    PutBE32(&table[20], DWORD(24 + one.size()));
    table.insert(table.end(), one.begin(), one.end());
    table.insert(table.end(), two.begin(), two.end());

    CPgcTable pgcs(0, nullptr);
    kxtest::RecordingLog log;
    ASSERT_TRUE(pgcs.ReadIfo(log, &domain, CIfoView(table.data(), table.size()))) << log.Dump();
    ASSERT_EQ(2u, pgcs.GetPgcCount());
    EXPECT_EQ(0x81, pgcs.GetPgc(0)->m_nCategory);
    EXPECT_EQ(0x00FF, pgcs.GetPgc(0)->m_wParentalMask);
    EXPECT_EQ(0x02, pgcs.GetPgc(1)->m_nCategory);
    EXPECT_EQ(1u, pgcs.GetPgc(1)->m_postCommands.GetCount());
    // GetChildIndex gives the 0-based position of the PGC in the table.
    EXPECT_EQ(1, pgcs.GetChildIndex(pgcs.GetPgc(1)));

    std::vector<BYTE> out(pgcs.GetIfoSize());
    ASSERT_EQ(table.size(), out.size());
    ASSERT_TRUE(pgcs.WriteIfo(log, out.data()));
    // Header and search pointers as read; the PGCIs at the same offsets.
    EXPECT_TRUE(std::equal(table.begin(), table.begin() + 24, out.begin()));
    CPgcTable again(0, nullptr);
    ASSERT_TRUE(again.ReadIfo(log, &domain, CIfoView(out.data(), out.size())));
    std::vector<BYTE> out2(again.GetIfoSize());
    ASSERT_TRUE(again.WriteIfo(log, out2.data()));
    // Reading what was written and writing it again gives the same bytes.
    EXPECT_EQ(out, out2);

    // Cut anywhere, the table fails without reading past the bytes.
    for (size_t n = 0; n < table.size(); ++n)
    {
        std::vector<BYTE> cut(table.begin(), table.begin() + n);
        CPgcTable damaged(0, nullptr);
        kxtest::RecordingLog cutLog;
        // Every shorter prefix fails, including the empty one, and each logs exactly one 'E'
        // entry.
        EXPECT_FALSE(damaged.ReadIfo(cutLog, &domain, CIfoView(cut.data(), cut.size()))) << n;
        EXPECT_EQ(1, cutLog.Count('E')) << n;
    }

    // The second search pointer points past the bytes.
    PutBE32(&table[20], DWORD(table.size() + 10));
    CPgcTable damaged(0, nullptr);
    kxtest::RecordingLog damagedLog;
    EXPECT_FALSE(damaged.ReadIfo(damagedLog, &domain, CIfoView(table.data(), table.size())));
    // The 'I' entry names the PGC by its 1-based number.
    EXPECT_TRUE(damagedLog.Has('I', "Can't read PGC (2)")) << damagedLog.Dump();
    EXPECT_EQ(1, damagedLog.Count('E'));
    // Both PGCs are still counted after the failed read.
    EXPECT_EQ(2u, damaged.GetPgcCount());

    // A count of search pointers beyond the bytes.
    PutBE16(&table[0], 9);
    PutBE32(&table[20], 24);
    CPgcTable tooMany(0, nullptr);
    kxtest::RecordingLog tooManyLog;
    EXPECT_FALSE(tooMany.ReadIfo(tooManyLog, &domain, CIfoView(table.data(), 40)));
    EXPECT_EQ(1, tooManyLog.Count('I')) << tooManyLog.Dump();
}

// Byte 1 of a search pointer's category is 0, whatever the buffer held.
TEST(PgcTableIfo, CategoryByteOneIsZeroInAFilledBuffer)
{
    CPgcTable pgcs(1, nullptr);
    const BYTE categories[2] = {0x83, 0x02};
    for (BYTE nCategory : categories)
    {
        CPgc* pPgc = new CPgc(1, nullptr);
        pPgc->m_nCategory = nCategory;
        pPgc->m_wParentalMask = 0x1234;
        pgcs.AddPgc(pPgc);
    }
    // The buffer is filled with 0xEE, so any byte WriteIfo skips would show.
    std::vector<BYTE> out(pgcs.GetIfoSize(), 0xEE);
    kxtest::RecordingLog log;
    ASSERT_TRUE(pgcs.WriteIfo(log, out.data())) << log.Dump();
    // Bytes 9 and 17 are byte 1 of the first and second search pointers, at 8 + 1 and 16 + 1.
    EXPECT_EQ(0, out[9]);
    EXPECT_EQ(0, out[17]);
    CPgcTable again(1, nullptr);
    ASSERT_TRUE(again.ReadIfo(log, nullptr, CIfoView(out.data(), out.size()))) << log.Dump();
    ASSERT_EQ(2u, again.GetPgcCount());
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(categories[i], again.GetPgc(i)->m_nCategory);
        EXPECT_EQ(0x1234, again.GetPgc(i)->m_wParentalMask);
    }
}

TEST(PgcTableModel, MenuTypesAndNames)
{
    CPgcTable menus(1, nullptr);
    for (BYTE nCategory : {0x00, 0x83, 0x87})
    {
        CPgc* pPgc = new CPgc(1, nullptr);
        pPgc->m_nCategory = nCategory;
        menus.AddPgc(pPgc);
    }
    CPgc* pFirst = menus.GetPgc(0);
    CPgc* pRoot = menus.GetPgc(1);
    // FindMenu finds the PGC whose category carries menu type 3, here 0x83.
    EXPECT_EQ(pRoot, menus.FindMenu(3));
    // SetMenuType gives pFirst type 3 and returns the PGC that held it. That PGC's category drops
    // to 0 and it is marked modified.
    EXPECT_EQ(pRoot, menus.SetMenuType(pFirst, 3));
    EXPECT_EQ(0x83, pFirst->m_nCategory);
    EXPECT_EQ(0x00, pRoot->m_nCategory);
    EXPECT_EQ(0x87, menus.GetPgc(2)->m_nCategory);
    EXPECT_TRUE(pRoot->IsModified());

    // Names come from the menu type: 3 shows as Root menu and 7 as Chapters menu.
    EXPECT_STREQ("PGC 1 (Root menu)", menus.GetChildName(0));
    EXPECT_STREQ("PGC 2", menus.GetChildName(1));
    EXPECT_STREQ("PGC 3 (Chapters menu)", menus.GetChildName(2));

    EXPECT_EQ(menus.GetPgc(2), menus.SetMenuType(pRoot, 7));
    EXPECT_EQ(0x87, pRoot->m_nCategory);
    EXPECT_EQ(0x00, menus.GetPgc(2)->m_nCategory);

    CPgcTable titles(0, nullptr);
    for (BYTE nCategory : {0x81, 0x00, 0x02})
    {
        CPgc* pPgc = new CPgc(0, nullptr);
        pPgc->m_nCategory = nCategory;
        titles.AddPgc(pPgc);
    }
    // Title names come from the low bits of the category, with or without bit 7, so 0x02 names
    // title 2. A category of 0 gets no suffix.
    EXPECT_STREQ("PGC 1  (title 1)", titles.GetChildName(0));
    EXPECT_STREQ("PGC 2", titles.GetChildName(1));
    EXPECT_STREQ("PGC 3  (title 2)", titles.GetChildName(2));
    CGrowArray<WORD> indices;
    // Title 1 here is 0-based, so this means title 2, whose PGC is at index 2.
    titles.GetPgcsOfTitle(1, indices);
    ASSERT_EQ(1, indices.GetSize());
    EXPECT_EQ(2, indices[0]);
}

TEST_F(TitleTable, LinkTargets)
{
    AddPgc(1, TICKS);
    AddPgc(1, TICKS);
    AddPgc(2, TICKS);
    CPgc* pPgc = table.GetPgc(0);
    // Reused across cases, so the cases expecting an empty string show that LinkTargetOf resets it
    // each time.
    CString strError;
    struct Case
    {
        uint8_t nField;
        WORD wLink;
        CPgc* pTarget;
        const char* pszError;
    };
    // Links are 1-based PGC numbers, with 0 meaning none. Link 3 is PGC index 2, which carries
    // title 2 and gives an error for NextPGC, PrevPGC and GoUpPGC. Link 9 lies past the table and
    // gives an error for NextPGC, but GoUpPGC gives no target and no error.
    const Case cases[] = {
        {PGCFIELD_NEXT, 0, nullptr, ""},
        {PGCFIELD_NEXT, 2, table.GetPgc(1), ""},
        {PGCFIELD_NEXT, 3, nullptr, "Invalid NextPGC destination"},
        {PGCFIELD_NEXT, 9, nullptr, "Invalid NextPGC destination"},
        {PGCFIELD_PREV, 1, table.GetPgc(0), ""},
        {PGCFIELD_PREV, 3, nullptr, "Invalid PrevPGC destination"},
        {PGCFIELD_GOUP, 2, table.GetPgc(1), ""},
        {PGCFIELD_GOUP, 3, nullptr, "Invalid GoUpPGC destination"},
        {PGCFIELD_GOUP, 9, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        // All three links are set to the same value, and each case reads only its own field.
        pPgc->m_wNextPgc = pPgc->m_wPrevPgc = pPgc->m_wGoUpPgc = c.wLink;
        CDvdReference target = pgctest::LinkTargetOf(*pPgc, c.nField, strError);
        EXPECT_EQ(c.pTarget, target.pNode) << int(c.nField) << " " << c.wLink;
        EXPECT_STREQ(c.pszError, strError) << int(c.nField) << " " << c.wLink;
    }
}

} // namespace

// A PGC of a language unit is a menu PGC whatever its menu flag says (a
// stored record or a copied First Play can carry 0): its links are judged as
// a menu's.
TEST(PgcTableModel, LinksOfAMenuPgcWithoutItsMenuFlag)
{
    CVts vts(nullptr);
    CLanguageUnit* pUnit = vts.GetLanguageUnits().AddUnit();
    pUnit->AddPgc(new CPgc(1, nullptr));
    CPgc* pPgc = new CPgc(0, nullptr);
    pUnit->AddPgc(pPgc);
    // Link 1 is the first PGC of the unit, which is what NextPGC and GoUpPGC resolve to below.
    pPgc->m_wNextPgc = pPgc->m_wPrevPgc = pPgc->m_wGoUpPgc = 1;
    const CDvdObject* pFirst = pUnit->GetPgc(0);
    CString strError;
    EXPECT_EQ(nullptr, pgctest::LinkTargetOf(*pPgc, PGCFIELD_PREV, strError).pNode);
    EXPECT_STREQ("PrevPGC link can't be used in menu domain", strError);
    EXPECT_EQ(pFirst, pgctest::LinkTargetOf(*pPgc, PGCFIELD_NEXT, strError).pNode);
    EXPECT_STREQ("", strError);
    EXPECT_EQ(pFirst, pgctest::LinkTargetOf(*pPgc, PGCFIELD_GOUP, strError).pNode);
    EXPECT_STREQ("", strError);
}

// The domain and titles of a table are those of the title set or VMG that
// owns it, in every copy of the title set; a table of no owner has none.
TEST(PgcTableModel, DomainAndTitlesComeFromTheOwner)
{
    CVts vts(nullptr);
    // Built with the copy constructor, so the copy's table must point to the copy's own domain and
    // titles.
    CVts copy(vts, nullptr);
    for (CVts* pVts : {&vts, &copy})
    {
        EXPECT_EQ(&pVts->GetTitleDomain(), pVts->GetPgcTable().GetDomain());
        EXPECT_EQ(&pVts->GetTitles(), pVts->GetPgcTable().GetTitles());
        CLanguageUnit* pUnit = pVts->GetLanguageUnits().AddUnit();
        EXPECT_EQ(&pVts->GetMenuDomain(), pUnit->GetDomain());
        EXPECT_EQ(nullptr, pUnit->GetTitles());
    }

    CVmg vmg(nullptr);
    EXPECT_EQ(&vmg.GetMenuDomain(), vmg.GetLanguageUnits().AddUnit()->GetDomain());

    const CPgcTable loose(0, nullptr);
    EXPECT_EQ(nullptr, loose.GetDomain());
    EXPECT_EQ(nullptr, loose.GetTitles());
    // With no titles to consult, no title counts as a single-PGC title.
    EXPECT_FALSE(loose.IsSinglePgcTitle(0));
}

// The domain code of a table, for the commands of its PGCs: the title table
// of a title set, and the language units of a title set and of the VMG.
TEST(PgcTableModel, DomainCodeOfTheTable)
{
    CVts vts(nullptr);
    const CPgcTable& titles = vts.GetPgcTable();
    EXPECT_EQ(DVDDOMAIN_TITLE, titles.GetDomainCode());
    const CPgcTable& vtsMenus = *vts.GetLanguageUnits().AddUnit();
    EXPECT_EQ(DVDDOMAIN_VTS_MENU, vtsMenus.GetDomainCode());
    CVmg vmg(nullptr);
    const CPgcTable& vmgMenus = *vmg.GetLanguageUnits().AddUnit();
    EXPECT_EQ(DVDDOMAIN_VMG_MENU, vmgMenus.GetDomainCode());
}
