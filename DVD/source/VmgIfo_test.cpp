// Reading VIDEO_TS.IFO: the tables of the Video Manager, the header checks and
// damaged files.
#include "DVD/source/DVD.h"
#include "tests/support/DiscTestSupport.h"
#include "DVD/source/NodePath.h"
#include "DVD/source/VMG.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// A disc read that must fail: the error, then "can't load VMG.", and the
// disc reset to one empty title set.
void ExpectFailedRead(CDvd& dvd, const std::string& folder, const std::string& error)
{
    kxtest::RecordingLog log;
    // The read goes through CDvd, so this checks the disc-level outcome rather than
    // CVmg::ReadIfo's return value alone.
    EXPECT_FALSE(dvd.Read(log, folder.c_str(), nullptr));
    EXPECT_TRUE(log.Has('E', error)) << log.Dump();
    // The load failure must be the last thing logged, after the specific error.
    EXPECT_EQ(log.lines.back(), "I:can't load VMG.") << log.Dump();
    // A failed read must leave the disc as one empty title set, with no VMG titles, first play
    // PGC, menus or parental records.
    ASSERT_EQ(dvd.GetVtsCount(), 1u);
    EXPECT_EQ(dvd.GetVts(0)->GetPgcTable().GetPgcCount(), 0u);
    EXPECT_EQ(dvd.GetVts(0)->GetTitles().GetTitleCount(), 0u);
    EXPECT_EQ(dvd.GetVmg().GetTitles().GetEntryCount(), 0u);
    EXPECT_EQ(dvd.GetVmg().GetFirstPlayPgc(), nullptr);
    EXPECT_EQ(dvd.GetVmg().GetLanguageUnits().GetUnitCount(), 0u);
    EXPECT_EQ(dvd.GetVmg().GetParentalRecords().GetSize(), 0u);
}

// A named error case: the fixture to copy, the exact message expected, and a change applied to its
// VIDEO_TS.IFO bytes.
struct DamagedVmg
{
    const char* fixture;
    const char* error; // the exact text the read reports
    std::function<void(Bytes&)> damage;
};

// pal1: vmg_last_sector 31, vmgi_last_sector 2, vmgi_last_byte 1275, first
// play at 1024, no menu VOB, TT_SRPT in sector 1, VTS_ATRT in sector 2.
// ntscmenu: a menu VOB at sector 6 and its C_ADT in sector 4.
const DamagedVmg kDamagedVmgs[] = {
    {"pal1", "Bad file size.", [](Bytes& b) { b.resize(2047); }},
    {"pal1", "Bad file format.",
     [](Bytes& b)
     {
         // Overwrites three bytes inside the 12-byte identifier, so the identifier comparison
         // fails.
         b[11] = 'S';
         b[9] = 'V';
         b[10] = 'T';
     }},
    {"pal1", "vmg_last_sector != 0", [](Bytes& b) { kxtest::PutBig32(b, 0x0C, 0); }},
    {"pal1", "vmgi_last_sector * 2 <= vmg_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0x1C, 16); }},
    // Twice the header's end wraps in 32 bits to 2, which a 16-sector VMG
    // would pass.
    {"pal1", "vmgi_last_sector * 2 <= vmg_last_sector",
     [](Bytes& b)
     {
         // The true product, 0x100000002, exceeds 16, so the 64-bit check fails it.
         kxtest::PutBig32(b, 0x0C, 16);
         kxtest::PutBig32(b, 0x1C, 0x80000001);
     }},
    {"pal1", "No TitleSets specified in VMG", [](Bytes& b) { kxtest::PutBig16(b, 0x3E, 0); }},
    {"pal1", "vmgi_last_byte >= 341", [](Bytes& b) { kxtest::PutBig32(b, 0x80, 340); }},
    {"pal1", "vmgi_last_byte / SECTOR_SIZE <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0x80, 3 * 2048); }},
    {"pal1", "first_play_pgc < vmgi_last_byte", [](Bytes& b) { kxtest::PutBig32(b, 0x84, 1275); }},
    {"pal1", "vmgm_vobs == 0 || (vmgm_vobs > vmgi_last_sector && vmgm_vobs < vmg_last_sector)",
     [](Bytes& b) { kxtest::PutBig32(b, 0xC0, 2); }},
    {"pal1", "vmgm_vobs == 0 || (vmgm_vobs > vmgi_last_sector && vmgm_vobs < vmg_last_sector)",
     [](Bytes& b) { kxtest::PutBig32(b, 0xC0, 31); }},
    {"pal1", "tt_srpt <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0xC4, 3); }},
    {"pal1", "vmgm_pgci_ut <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0xC8, 3); }},
    {"pal1", "ptl_mait <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0xCC, 3); }},
    {"pal1", "vts_atrt <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0xD0, 3); }},
    {"pal1", "txtdt_mgi <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0xD4, 3); }},
    {"pal1", "vmgm_c_adt <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0xD8, 3); }},
    {"pal1", "vmgm_vobu_admap <= vmgi_last_sector", [](Bytes& b) { kxtest::PutBig32(b, 0xDC, 3); }},
    // Sectors the header allows but the file does not hold: each table's
    // read fails with its own message.
    {"pal1", "VMG: error reading title table",
     [](Bytes& b)
     {
         // A vmgi_last_sector of 10 lets sector 9 pass the header check (10 * 2 <= 31), but the
         // three-sector file ends at sector 2.
         kxtest::PutBig32(b, 0x1C, 10);
         kxtest::PutBig32(b, 0xC4, 9);
     }},
    {"pal1", "can't read text data",
     [](Bytes& b)
     {
         // Sector 3 is the first sector past pal1's three sectors.
         kxtest::PutBig32(b, 0x1C, 10);
         kxtest::PutBig32(b, 0xD4, 3);
     }},
    {"pal1", "VMG: error reading parental management table",
     [](Bytes& b)
     {
         // Each table is pointed at a different sector past the end. Every one passes the header
         // check, so the failure must come from that table's own read.
         kxtest::PutBig32(b, 0x1C, 10);
         kxtest::PutBig32(b, 0xCC, 4);
     }},
    {"pal1", "VMG: error reading cell address table",
     [](Bytes& b)
     {
         kxtest::PutBig32(b, 0x1C, 10);
         kxtest::PutBig32(b, 0xD8, 5);
     }},
    {"pal1", "VMG: error reading admap",
     [](Bytes& b)
     {
         kxtest::PutBig32(b, 0x1C, 10);
         kxtest::PutBig32(b, 0xDC, 6);
     }},
    // Counts and end addresses inside the tables that run past the file.
    {"pal1", "VMG: error reading title table", [](Bytes& b) { kxtest::PutBig16(b, 2048, 0xFFFF); }},
    {"ntscmenu", "VMG: error reading cell address table",
     [](Bytes& b) { kxtest::PutBig32(b, 4 * 2048 + 4, 0xFFFFFF); }},
    {"ntscmenu", "VMG: error reading admap", [](Bytes& b) { kxtest::PutBig32(b, 5 * 2048, 0xFFFFFF); }},
};

TEST(VmgIfo, DamagedHeadersAndTablesFailWithTheirCheck)
{
    // Each case reads the fixture's VIDEO_TS.IFO, damages it and writes it back, then reads the
    // folder with a fresh CDvd.
    kxtest::ScratchFolder scratch;
    for (const DamagedVmg& test : kDamagedVmgs)
    {
        // Names the failing case by its expected message.
        SCOPED_TRACE(test.error);
        KX_REQUIRE_DISC_COPY(disc, scratch, test.fixture);
        Bytes ifo = disc.Read("VIDEO_TS.IFO");
        test.damage(ifo);
        ASSERT_TRUE(disc.Write("VIDEO_TS.IFO", ifo));
        CDvd dvd;
        ExpectFailedRead(dvd, disc.Folder(), test.error);
    }
}

// The first-play PGC and the menu units past the file's end fail their own
// reads, whose messages the step's information follows; the VTS attribute
// table is never read, so a sector past the end is no failure.
TEST(VmgIfo, TablesPastTheEndFailTheirOwnReads)
{
    kxtest::ScratchFolder scratch;
    // Each case lists the log lines that must close a failed read. An empty list means the read
    // must succeed.
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::vector<std::string> lastLines; // empty: the disc reads
    } cases[] = {
        {"first play",
         [](Bytes& b)
         {
             // vmgi_last_byte of 8 * 2048 is 8 sectors, within 10, so a first play at byte 7 *
             // 2048 passes the header checks but lies past the end of the 6144-byte file.
             kxtest::PutBig32(b, 0x1C, 10);
             kxtest::PutBig32(b, 0x80, 8 * 2048);
             kxtest::PutBig32(b, 0x84, 7 * 2048);
         },
         {"E:PGC information is cut short", "I:VMG: can't read first play pgc", "I:can't load VMG."}},
        {"menus",
         [](Bytes& b)
         {
             // Sector 7 passes the header check (7 <= 10) and lies past the three-sector file.
             kxtest::PutBig32(b, 0x1C, 10);
             kxtest::PutBig32(b, 0xC8, 7);
         },
         {"E:Language unit table is cut short", "I:VMG: can't read menu", "I:can't load VMG."}},
        {"VTS attributes",
         [](Bytes& b)
         {
             // Sector 3 passes the header check. VTS_ATRT is never read, so the disc still loads.
             kxtest::PutBig32(b, 0x1C, 10);
             kxtest::PutBig32(b, 0xD0, 3);
         },
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        KX_REQUIRE_DISC_COPY(disc, scratch, "pal1");
        Bytes ifo = disc.Read("VIDEO_TS.IFO");
        // pal1 is exactly three sectors, so sector 3 and every sector after it are past the end.
        ASSERT_EQ(ifo.size(), 3u * 2048);
        c.damage(ifo);
        ASSERT_TRUE(disc.Write("VIDEO_TS.IFO", ifo));
        CDvd dvd;
        kxtest::RecordingLog log;
        const bool bRead = dvd.Read(log, disc.Folder().c_str(), nullptr);
        EXPECT_EQ(bRead, c.lastLines.empty()) << log.Dump();
        if (bRead)
        {
            EXPECT_FALSE(log.HasError()) << log.Dump();
            EXPECT_EQ(dvd.GetVtsCount(), 1u);
            // pal1's first play PGC, at byte 1024, is still read.
            EXPECT_NE(dvd.GetVmg().GetFirstPlayPgc(), nullptr);
            continue;
        }
        ASSERT_GE(log.lines.size(), c.lastLines.size()) << log.Dump();
        // Only the tail of the log is compared, so earlier lines may vary.
        const std::vector<std::string> last(log.lines.end() - c.lastLines.size(), log.lines.end());
        EXPECT_EQ(last, c.lastLines) << log.Dump();
    }
}

TEST(VmgIfo, MissingIfoIsReportedAfterTheSystemReason)
{
    kxtest::ScratchFolder scratch;
    CDvd dvd;
    // The empty scratch folder has no VIDEO_TS.IFO.
    ExpectFailedRead(dvd, scratch.Path(), "Can't open VIDEO_TS.IFO.");
}

// A PTL_MAIT in a new last sector of a VIDEO_TS.IFO of three sectors: two
// countries, the VMG's column and one title set's.
Bytes WithParentalTable(Bytes ifo)
{
    // The table starts at the old file size, which is sector 3 for a three-sector IFO. Setting
    // vmgi_last_sector to 3 keeps ptl_mait within the header's range.
    const size_t table = ifo.size();
    ifo.resize(table + 2048, 0);
    kxtest::PutBig32(ifo, 0x1C, 3);      // vmgi_last_sector
    kxtest::PutBig32(ifo, 0xCC, 3);      // ptl_mait
    kxtest::PutBig16(ifo, table, 2);     // countries
    kxtest::PutBig16(ifo, table + 2, 1); // title sets
    const char* countries[2] = {"US", "DE"};
    // With one title set each row is 4 bytes (VMG mask and one title set mask), so each country
    // needs 8 * 4 = 32 bytes.
    const size_t rows = 8 * 4;
    for (size_t c = 0; c < 2; ++c)
    {
        const size_t entry = table + 8 + 8 * c;
        ifo[entry] = uint8_t(countries[c][0]);
        ifo[entry + 1] = uint8_t(countries[c][1]);
        // The first PTL_MAI follows the 8-byte header and the two 8-byte entries, at 24. The
        // second starts 32 bytes later, at 56.
        const size_t mai = 24 + rows * c;
        kxtest::PutBig16(ifo, entry + 4, uint16_t(mai));
        // Rows from level 8 down; the VMG's mask then the title set's.
        for (size_t level = 1; level <= 8; ++level)
        {
            const size_t row = table + mai + (8 - level) * 4;
            // The masks encode country and level. For example, the second country at level 3 gets
            // 0x203 for the VMG and 0x2003 for the title set.
            kxtest::PutBig16(ifo, row, uint16_t(0x100 * (c + 1) + level));
            kxtest::PutBig16(ifo, row + 2, uint16_t(0x1000 * (c + 1) + level));
        }
    }
    return ifo;
}

void ExpectParentalRecords(const CDvd& dvd)
{
    // Column 0 goes to the VMG and column 1 to title set 0, each holding one record per country in
    // table order.
    const CParentalRecordArray& vmg = dvd.GetVmg().GetParentalRecords();
    ASSERT_EQ(vmg.GetSize(), 2u);
    const CParentalRecordArray& vts = dvd.GetVts(0)->GetParentalRecords();
    ASSERT_EQ(vts.GetSize(), 2u);
    // The two country bytes read as a big-endian 16-bit value.
    EXPECT_EQ(vmg[0]->nCountry, ('U' << 8) | 'S');
    EXPECT_EQ(vts[1]->nCountry, ('D' << 8) | 'E');
    for (int level = 1; level <= 8; ++level)
    {
        EXPECT_EQ(vmg[0]->masks[level - 1], 0x100 + level);
        EXPECT_EQ(vmg[1]->masks[level - 1], 0x200 + level);
        EXPECT_EQ(vts[0]->masks[level - 1], 0x1000 + level);
        EXPECT_EQ(vts[1]->masks[level - 1], 0x2000 + level);
    }
}

TEST(VmgIfo, ParentalRecordsAreNotDuplicatedByASecondReadOrTheRetry)
{
    kxtest::ScratchFolder scratch;
    KX_REQUIRE_DISC_COPY(disc, scratch, "pal1");
    ASSERT_TRUE(disc.Write("VIDEO_TS.IFO", WithParentalTable(disc.Read("VIDEO_TS.IFO"))));

    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, disc.Folder().c_str(), nullptr)) << log.Dump();
    ExpectParentalRecords(dvd);
    // pal1 has one title set, which matches the table's count, so no warning is expected.
    EXPECT_FALSE(log.Has('W', "Parental Management Info"));

    // Reading the same folder again replaces everything.
    ASSERT_TRUE(dvd.Read(log, disc.Folder().c_str(), nullptr)) << log.Dump();
    // Still two records each, so the second read replaced the records rather than adding to them.
    ExpectParentalRecords(dvd);
    EXPECT_EQ(dvd.GetVmg().GetTitles().GetEntryCount(), 1u);

    // The import first tries the disc's own folder, then its VIDEO_TS
    // subfolder.
    CDvd retried;
    // A failed read followed by a successful one must not leave doubled records either.
    EXPECT_FALSE(retried.Read(log, scratch.Path().c_str(), nullptr));
    ASSERT_TRUE(retried.Read(log, disc.Folder().c_str(), nullptr)) << log.Dump();
    ExpectParentalRecords(retried);
}

TEST(VmgIfo, TitleSetsBeyondTheParentalTableGetNoRecords)
{
    kxtest::ScratchFolder scratch;
    // twovts has two title sets, but WithParentalTable writes a table covering one.
    KX_REQUIRE_DISC_COPY(disc, scratch, "twovts");
    ASSERT_TRUE(disc.Write("VIDEO_TS.IFO", WithParentalTable(disc.Read("VIDEO_TS.IFO"))));
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, disc.Folder().c_str(), nullptr)) << log.Dump();
    EXPECT_TRUE(log.Has('W', "Parental Management Info is not available for some Title Sets.")) << log.Dump();
    ASSERT_EQ(dvd.GetVtsCount(), 2u);
    EXPECT_EQ(dvd.GetVts(0)->GetParentalRecords().GetSize(), 2u);
    EXPECT_TRUE(dvd.GetVts(0)->HasParentalManagement());
    // The second title set gets no records, and the read warns about it.
    EXPECT_EQ(dvd.GetVts(1)->GetParentalRecords().GetSize(), 0u);
    EXPECT_FALSE(dvd.GetVts(1)->HasParentalManagement());
}

TEST(VmgIfo, CancelledReadResetsTheDisc)
{
    KX_REQUIRE_FIXTURE(dir, "twovts");
    CDvd dvd;
    kxtest::RecordingLog log;
    kxtest::RecordingProgress progress(0);
    // The read must fail with exactly one cancellation entry and leave the disc reset to one empty
    // title set.
    EXPECT_FALSE(dvd.Read(log, kxtest::FixturePath("twovts", "VIDEO_TS").c_str(), &progress));
    EXPECT_TRUE(log.IsCancelled());
    EXPECT_EQ(log.Count('C'), 1) << log.Dump();
    ASSERT_EQ(dvd.GetVtsCount(), 1u);
    EXPECT_EQ(dvd.GetVts(0)->GetTitles().GetTitleCount(), 0u);
    EXPECT_EQ(dvd.GetVmg().GetTitles().GetEntryCount(), 0u);
}

TEST(VmgIfo, ParentalTableOfThreeTitleSets)
{
    // Two countries, three title sets: rows of the VMG's mask and three more.
    Bytes table(8 + 16 + 2 * 8 * 8, 0);
    kxtest::PutBig16(table, 0, 2);
    kxtest::PutBig16(table, 2, 3);
    for (size_t c = 0; c < 2; ++c)
    {
        table[8 + 8 * c] = 'A' + c;
        table[9 + 8 * c] = 'Z';
        kxtest::PutBig16(table, 8 + 8 * c + 4, uint16_t(24 + 64 * c));
        for (size_t level = 1; level <= 8; ++level)
            for (size_t j = 0; j <= 3; ++j)
                kxtest::PutBig16(table, 24 + 64 * c + (8 - level) * 8 + 2 * j, uint16_t((c << 12) | (j << 8) | level));
    }
    CVmg vmg(nullptr);
    CParentalTableArray lists;
    ASSERT_TRUE(vmg.ReadParentalTable(CIfoView(table.data(), table.size()), lists));
    ASSERT_EQ(vmg.GetParentalRecords().GetSize(), 2u);
    ASSERT_EQ(lists.GetSize(), 3u);
    for (uint32_t j = 0; j < 3; ++j)
    {
        ASSERT_EQ(lists[j]->GetSize(), 2u);
        for (uint32_t c = 0; c < 2; ++c)
        {
            EXPECT_EQ((*lists[j])[c]->nCountry, (('A' + c) << 8) | 'Z');
            for (int level = 1; level <= 8; ++level)
                EXPECT_EQ((*lists[j])[c]->masks[level - 1], (c << 12) | ((j + 1) << 8) | level);
        }
    }
    // A country whose rows run past the table is refused before anything is
    // added.
    kxtest::PutBig16(table, 8 + 8 + 4, uint16_t(table.size() - 8));
    CVmg damaged(nullptr);
    CParentalTableArray none;
    EXPECT_FALSE(damaged.ReadParentalTable(CIfoView(table.data(), table.size()), none));
    EXPECT_EQ(none.GetSize(), 0u);
    EXPECT_EQ(damaged.GetParentalRecords().GetSize(), 0u);
}

TEST(VmgIfo, TitleTableEntries)
{
    // 8 header bytes plus three 12-byte entries: 44 bytes.
    Bytes table(8 + 3 * 12, 0);
    kxtest::PutBig16(table, 0, 3);
    // Stored numbers count from 1. {1, 2} reads as 0 and 1, while a stored 0 gives
    // VMGTITLE_UNDEFINED for the VTS in entry 1 and for the title in entry 2.
    const uint8_t numbers[3][2] = {{1, 2}, {0, 1}, {2, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        table[8 + 12 * i + 6] = numbers[i][0];
        table[8 + 12 * i + 7] = numbers[i][1];
    }
    CVmg vmg(nullptr);
    ASSERT_TRUE(vmg.ReadTitleTable(CIfoView(table.data(), table.size())));
    const CVmgTitles& titles = vmg.GetTitles();
    ASSERT_EQ(titles.GetEntryCount(), 3u);
    EXPECT_EQ(titles.GetEntry(0)->nVts, 0);
    EXPECT_EQ(titles.GetEntry(0)->nTitle, 1);
    EXPECT_EQ(titles.GetEntry(1)->nVts, VMGTITLE_UNDEFINED);
    EXPECT_EQ(titles.GetEntry(2)->nTitle, VMGTITLE_UNDEFINED);
    EXPECT_EQ(titles.GetFlag(2), 0);

    // One entry more than the bytes hold.
    kxtest::PutBig16(table, 0, 4);
    CVmg cut(nullptr);
    EXPECT_FALSE(cut.ReadTitleTable(CIfoView(table.data(), table.size())));
}

TEST(VmgIfo, TextDataPayloadFollowsTheEndAddress)
{
    struct Case
    {
        uint32_t nEnd;
        size_t nBytes;
        bool bOk;
        uint32_t nPayload;
    };
    // Traced through ReadIfo: an end of 30 over 40 bytes gives 11 payload bytes from offset 20. An
    // end of 40 over 40 bytes needs 21 bytes from offset 20 and is refused. A 19-byte table cannot
    // hold the end address.
    const Case cases[] = {
        {19, 20, true, 0},
        {20, 21, true, 1},
        {30, 40, true, 11},
        {40, 40, false, 0},
        {0, 19, false, 0},
        // The table's length, end + 1, is 0 in 32 bits: no payload.
        {0xFFFFFFFF, 40, true, 0},
        {0xFFFFFFFE, 40, false, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.nEnd);
        Bytes table(test.nBytes, 0);
        // Byte k holds k + 1. So byte 15 reads 16, header byte 13 reads 14, and the first payload
        // byte, at offset 20, reads 21.
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = uint8_t(i + 1);
        // The 19-byte table keeps its filler and fails while reading the end address.
        if (table.size() >= 20)
            kxtest::PutBig32(table, 16, test.nEnd);
        CTextData text;
        ASSERT_EQ(text.ReadIfo(CIfoView(table.data(), table.size())), test.bOk);
        EXPECT_EQ(text.GetPayloadLength(), test.nPayload);
        if (test.bOk)
        {
            EXPECT_EQ(text.GetByte(), 16);
            EXPECT_EQ(text.GetHeader()[13], 14);
            // The size is the 20-byte header plus the payload.
            EXPECT_EQ(text.GetIfoSize(), test.nPayload + 20);
            if (test.nPayload > 0)
            {
                EXPECT_EQ(text.GetPayload()[0], 21);
            }
        }
    }
}

TEST(VmgIfo, ResolveTitleNamesWhatIsMissing)
{
    CDvd dvd; // one title set without titles
    CVmgTitles& titles = dvd.GetVmg().GetTitles();
    // Entries 0 to 3 each miss something: an undefined VTS, a VTS past the one the disc has, an
    // undefined title, and a title the empty title set lacks.
    titles.AddEntry({VMGTITLE_UNDEFINED, 0});
    titles.AddEntry({2, 0});
    titles.AddEntry({0, VMGTITLE_UNDEFINED});
    titles.AddEntry({0, 0});
    const char* messages[] = {
        "Reference to undefined VTS. Was it deleted?",
        "Reference to VTS 3 while there are only 1 Video Title Set(s) in this DVD",
        "Reference to undefined title. Was it deleted?",
        "Reference to Title 1 in VTS 1 while there are only 0 Title(s) in the VTS",
        "Reference to VMG title 5 while there are only 4 title(s)",
    };
    // Index 4 is past the four entries. The messages count title sets, titles and VMG titles from
    // 1, so entry {2, 0} names VTS 3.
    for (uint16_t t = 0; t < 5; ++t)
    {
        CString strMessage;
        EXPECT_EQ(titles.ResolveTitle(t, strMessage).pNode, nullptr);
        EXPECT_STREQ((const char*)strMessage, messages[t]);
    }
}

TEST(VmgIfo, ChildrenOfTheVmgAfterARead)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
    const CVmg& vmg = dvd.GetVmg();
    // First play, the English menus, the title table.
    ASSERT_EQ(vmg.GetChildCount(), 3u);
    EXPECT_EQ(vmg.GetChild(0), vmg.GetFirstPlayPgc());
    EXPECT_STREQ((const char*)vmg.GetChildName(0), "First Play");
    EXPECT_STREQ((const char*)vmg.GetChildName(1), "Menus en");
    EXPECT_EQ(vmg.GetChild(2), &vmg.GetTitles());
    EXPECT_STREQ((const char*)vmg.GetChildName(2), "VMG Titles");
    // An index past the last child gives a null node and an empty name.
    EXPECT_EQ(vmg.GetChild(3), nullptr);
    EXPECT_STREQ((const char*)vmg.GetChildName(3), "");
    EXPECT_EQ(vmg.GetFirstPlayPgc()->GetDomainCode(), DVDDOMAIN_FIRST_PLAY);
    EXPECT_EQ(vmg.GetFirstPlayPgc()->m_nMenu, 1);
}

TEST(VmgIfo, PathsOfTheNodesRead)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
    const CVmg& vmg = dvd.GetVmg();
    const CVts& vts = *dvd.GetVts(0);
    // Paths name each node under its parent: language units by language, and PGCs, titles and
    // cells counted from 1.
    EXPECT_STREQ((const char*)GetPath(vmg.GetFirstPlayPgc()), "VMG/First Play");
    EXPECT_STREQ((const char*)GetPath(vmg.GetLanguageUnits().GetUnit(0)->GetPgc(0)), "VMG/LUs/Menu en/PGC 1");
    EXPECT_STREQ((const char*)GetPath(&vmg.GetTitles()), "VMG/Titles");
    EXPECT_STREQ((const char*)GetReferenceFieldName(vmg.GetTitles().GetTitleReference(1)), "VMG/Titles:VMG title 2");
    EXPECT_STREQ((const char*)GetPath(vts.GetLanguageUnits().GetUnit(1)->GetPgc(1)), "VTS 1/LUs/Menu fr/PGC 2");
    EXPECT_STREQ((const char*)GetPath(vts.GetPgcTable().GetPgc(1)), "VTS 1/PGCs/PGC 2");
    EXPECT_STREQ((const char*)GetPath(vts.GetTitles().GetTitle(1)), "VTS 1/Titles/Title 2");
    EXPECT_STREQ((const char*)GetPath(vts.GetPgcTable().GetPgc(0)->GetCell(1)), "VTS 1/PGCs/PGC 1/ c2");
}

} // namespace
