// The IFO tables of the generated discs, read with the engine's readers and
// compared with libdvdread's view (kx_ifodump), then written back and
// compared with the bytes dvdauthor wrote.
#include "DVD/source/CellAddress.h"
#include "DVD/source/Menu.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VTS.h"
#include "tests/support/HexBytes.h"
#include "tests/support/PgcTestSupport.h"
#include "DVD/source/title.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

const size_t SECTOR = 2048;

// Reads the whole file in 64 KiB chunks and returns an empty vector when the file can't be opened.
// Callers catch that with size assertions, or, in VobSet::Add, simply add nothing.
std::vector<BYTE> ReadFile(const std::string& path)
{
    std::vector<BYTE> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    BYTE buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// The VOB files of one domain laid end to end.
class VobSet
{
public:
    // Appends after the bytes already held, so sector numbers run on across files. For example,
    // after a 10-sector file, sector 12 is the third sector of the next file. A file that can't be
    // read adds nothing, so absent parts leave no gap.
    void Add(const std::string& path)
    {
        std::vector<BYTE> bytes = ReadFile(path);
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    // Returns a pointer only when the whole 2048-byte sector lies inside the data. With 3 sectors
    // (6144 bytes), sector 2 needs 3*2048 = 6144 <= 6144 and is returned, while sector 3 needs
    // 8192 and gives nullptr. Where size_t is 64 bits, widening before adding one keeps 0xFFFFFFFF
    // from wrapping to zero.
    const BYTE* Sector(DWORD dwSector) const
    {
        return (size_t(dwSector) + 1) * SECTOR <= m_bytes.size() ? &m_bytes[size_t(dwSector) * SECTOR] : nullptr;
    }

private:
    // All added files back to back; sector n starts at byte n*2048.
    std::vector<BYTE> m_bytes;
};

// The table at the sector that the 32-bit field at nField of the IFO header
// names, up to the end of the file.
CIfoView TableAt(const std::vector<BYTE>& ifo, size_t nField)
{
    // The field holds a sector number, turned into a byte offset here; a value of 3 gives offset
    // 6144. The IFO must hold the four field bytes. Callers assert a size above 0x100 and only
    // name fields below that.
    const DWORD dwSector = GetBE32(&ifo[nField]);
    return CIfoView(ifo.data(), ifo.size()).From(size_t(dwSector) * SECTOR);
}

// A domain built from the address tables, one block per cell, its ILVUs'
// navigation packs read from the VOB files, its streams from the IFO's
// attribute block at pAttributes.
void BuildDomain(CAngleBlockList& domain, const CCellAddressList& cells, const CVobuAddressList& vobus,
                 const VobSet& vobs, const BYTE* pAttributes, bool bMenu)
{
    CStreamSet streams(nullptr, bMenu);
    ASSERT_TRUE(streams.ReadIfo(pAttributes, bMenu));
    domain.SetStreams(streams);
    // Each address entry either joins an existing block or starts a new one. When FindCell finds a
    // block with the same VOB id and cell id, it reports through nAngle which ILVU the piece
    // belongs to, and the piece is added there. Interleaved pieces of one cell therefore gather in
    // one CVobCell.
    for (uint32_t i = 0; i < cells.GetSize(); ++i)
    {
        int nAngle = 0;
        CAngleBlock* pBlock = domain.FindCell(cells[i]->m_wVobId, cells[i]->m_nCellId, nAngle);
        if (pBlock)
            pBlock->GetIlvu(uint32_t(nAngle))->AddPiece(*cells[i], vobus);
        else
            domain.AddCell(new CVobCell(nullptr, *cells[i], vobus, nullptr), nullptr);
    }
    // This pass must follow the first, since a block's source VOBU list is complete only after
    // every piece has been added. The first and last VOBU sectors of angle 0 are looked up in the
    // concatenated VOB data, and their PCI and DSI packets become the ILVU's first and last
    // navigation.
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
    {
        CVobCell* pIlvu = domain.GetBlock(b)->GetIlvu(0);
        const CGrowArray<DWORD>& sectors = pIlvu->GetSourceVobus();
        // A block with no VOBUs has no sector to take navigation packets from.
        ASSERT_GT(sectors.GetSize(), 0);
        const BYTE* pFirst = vobs.Sector(sectors[0]);
        const BYTE* pLast = vobs.Sector(sectors[sectors.GetSize() - 1]);
        ASSERT_TRUE(pFirst && pLast);
        PciPacket pci;
        DsiPacket dsi;
        pci.ReadFromSector(pFirst);
        dsi.ReadFromSector(pFirst);
        pIlvu->SetFirstNav(pci, dsi, pFirst + NAV_SCR_OFFSET);
        // The same two packet objects serve both reads; SetFirstNav has received them before they
        // are read again from the last sector.
        pci.ReadFromSector(pLast);
        dsi.ReadFromSector(pLast);
        pIlvu->SetLastNav(pci, dsi);
    }
}

// Selects kx_ifodump records: the domain name ("vmgm", "fp", "vtsm" or "vts"), the title set
// number as text ("0" for the manager), and the 1-based language unit.
struct Place
{
    std::string dom;
    std::string vts;
    std::string lu; // empty outside menus
};

// Builds the key/value filter for kxtest::Select. Place{"vtsm","2","1"} with nPgc 3 gives
// dom=vtsm, vts=2, pgc=3, lu=1. Without lu, title and first-play PGCs match records that carry no
// lu key.
std::vector<std::pair<std::string, std::string>> Match(const Place& place, int nPgc)
{
    std::vector<std::pair<std::string, std::string>> match = {
        {"dom", place.dom}, {"vts", place.vts}, {"pgc", std::to_string(nPgc)}};
    if (!place.lu.empty())
        match.push_back({"lu", place.lu});
    return match;
}

// The PGC as read against libdvdread's records.
void ComparePgcRecords(const std::vector<kxtest::IfoRecord>& dump, const Place& place, int nPgc, const CPgc& pgc)
{
    // Exactly one pgc record must match, or the rest of this comparison is abandoned.
    const auto records = kxtest::Select(dump, "pgc", Match(place, nPgc));
    ASSERT_EQ(1u, records.size());
    const kxtest::IfoRecord& r = records[0];
    EXPECT_EQ(r.Num("programs"), pgc.GetProgramCount());
    EXPECT_EQ(r.Num("cells"), pgc.GetIfoCellCount());
    EXPECT_EQ(r.Num("next"), pgc.m_wNextPgc);
    EXPECT_EQ(r.Num("prev"), pgc.m_wPrevPgc);
    EXPECT_EQ(r.Num("goup"), pgc.m_wGoUpPgc);
    EXPECT_EQ(r.Num("still"), pgc.m_nStillTime);
    EXPECT_EQ(r.Num("pb_mode"), pgc.m_nPlaybackMode);
    EXPECT_EQ(r.Num("pre"), pgc.m_preCommands.GetCount());
    EXPECT_EQ(r.Num("post"), pgc.m_postCommands.GetCount());
    EXPECT_EQ(r.Num("cellcmds"), pgc.m_cellCommands.GetCount());
    if (place.dom != "fp")
    {
        EXPECT_EQ(r.Num("entry"), pgc.m_nCategory);
        EXPECT_EQ(r.Num("ptl_mask"), pgc.m_wParentalMask);
    }
    // For each program, the 1-based IFO cell number of its first cell, comma-joined. Programs
    // starting at IFO cells 0 and 2 give "1,3". A PGC without programs is expected as "-".
    std::string map;
    for (int p = 0; p < pgc.GetProgramCount(); ++p)
        map += (p ? "," : "") + std::to_string(pgc.GetFirstIfoCell(pgc.GetProgramStart(p)) + 1);
    EXPECT_EQ(r.Get("program_map"), map.empty() ? "-" : map);
    // Each of the PGC_COLOURS entries as 4 hex bytes, comma-joined in table order.
    std::string palette;
    for (int i = 0; i < PGC_COLOURS; ++i)
        palette += (i ? "," : "") + kxtest::HexBytes(pgc.m_colours.colours[i], 4);
    EXPECT_EQ(r.Get("palette"), palette);

    // Pre, post and cell commands are checked alike: the cmd records of that kind, in dump order,
    // must equal each 8-byte command.
    const struct
    {
        const char* pszKind;
        const CPgcCommands* pTable;
    } tables[] = {{"pre", &pgc.m_preCommands}, {"post", &pgc.m_postCommands}, {"cell", &pgc.m_cellCommands}};
    for (const auto& t : tables)
    {
        auto match = Match(place, nPgc);
        match.push_back({"kind", t.pszKind});
        const auto commands = kxtest::Select(dump, "cmd", match);
        // On a count mismatch the assertion returns before the loop, so commands[i] is never
        // indexed past its end.
        ASSERT_EQ(commands.size(), t.pTable->GetCount());
        for (uint32_t i = 0; i < t.pTable->GetCount(); ++i)
            EXPECT_EQ(commands[i].Get("bytes"), kxtest::HexBytes(t.pTable->GetCommand(i), 8)) << t.pszKind << i;
    }
}

// The PGC against libdvdread's records (when there are any), and its PGCI
// as written against the bytes it was read from.
void ComparePgc(const std::vector<kxtest::IfoRecord>& dump, const Place& place, int nPgc, const CPgc& pgc,
                const CIfoView& original)
{
    // Labels every failure below, including those raised inside ComparePgcRecords.
    SCOPED_TRACE(place.dom + " vts " + place.vts + " lu " + place.lu + " pgc " + std::to_string(nPgc));
    // An empty dump means no kx_ifodump records were produced, and then only the written bytes are
    // checked.
    if (!dump.empty())
        ComparePgcRecords(dump, place, nPgc, pgc);

    // Written back, the PGCI is the one dvdauthor wrote, playback times
    // included (they are computed from the navigation packs). Only the
    // playback time of a PGC without cells differs: dvdauthor leaves its
    // frame-rate bits as they happen to be.
    kxtest::RecordingLog log;
    std::vector<BYTE> out(pgc.GetIfoSize());
    ASSERT_TRUE(pgc.WriteIfo(log, out.data())) << log.Dump();
    // The source view must hold at least as many bytes as were written before they are copied out.
    ASSERT_TRUE(original.Contains(0, out.size()));
    std::vector<BYTE> expected(original.GetData(), original.GetData() + out.size());
    // For a PGC without cells, bytes 4 to 7 of the expected block are copied over the written
    // ones, so those four bytes never fail the comparison.
    if (pgc.GetCellCount() == 0)
        std::copy(expected.begin() + 4, expected.begin() + 8, out.begin() + 4);
    EXPECT_EQ(kxtest::HexBytes(expected.data(), expected.size()), kxtest::HexBytes(out.data(), out.size()));
}

// Each PGC's bytes start at the 32-bit offset in its 8-byte search pointer, read at 12+8*i from
// the table start; for the second PGC (i=1) that is bytes 20 to 23. PGC numbers passed on are
// 1-based.
void CompareTable(const std::vector<kxtest::IfoRecord>& dump, const Place& place, const CPgcTable& table,
                  const CIfoView& bytes)
{
    for (uint32_t i = 0; i < table.GetPgcCount(); ++i)
        ComparePgc(dump, place, int(i) + 1, *table.GetPgc(i), bytes.From(GetBE32(bytes.GetData() + 12 + 8 * i)));
    kxtest::RecordingLog log;
    std::vector<BYTE> out(table.GetIfoSize());
    ASSERT_TRUE(table.WriteIfo(log, out.data())) << log.Dump();
    // Count, end address and search pointers.
    const size_t nHeader = 8 + 8 * size_t(table.GetPgcCount());
    // The header is 8 bytes plus 8 per PGC, so 3 PGCs compare 32 bytes. The PGC bodies were
    // compared one by one above.
    EXPECT_EQ(kxtest::HexBytes(bytes.GetData(), nHeader), kxtest::HexBytes(out.data(), nHeader));
}

// The address tables as read against libdvdread's records.
void CompareAddressRecords(const std::vector<kxtest::IfoRecord>& dump, const Place& place,
                           const CCellAddressList& cells, const CVobuAddressList& vobus)
{
    // The cadr records must match the cell address list in count and order: VOB id, cell id, first
    // and last sector.
    const auto addresses = kxtest::Select(dump, "cadr", {{"dom", place.dom}, {"vts", place.vts}});
    ASSERT_EQ(addresses.size(), cells.GetSize());
    for (uint32_t i = 0; i < cells.GetSize(); ++i)
    {
        EXPECT_EQ(addresses[i].Num("vob"), cells[i]->m_wVobId);
        EXPECT_EQ(addresses[i].Num("cell"), cells[i]->m_nCellId);
        EXPECT_EQ(addresses[i].Num("first"), cells[i]->m_dwFirstSector);
        EXPECT_EQ(addresses[i].Num("last"), cells[i]->m_dwLastSector);
    }
    // One vobu record per address in the map, in the same order.
    const auto vobuRecords = kxtest::Select(dump, "vobu", {{"dom", place.dom}, {"vts", place.vts}});
    ASSERT_EQ(vobuRecords.size(), size_t(vobus.GetSize()));
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
        EXPECT_EQ(vobuRecords[size_t(i)].Num("sector"), vobus[i]);
}

void CompareAddressTables(const std::vector<kxtest::IfoRecord>& dump, const Place& place, const CIfoView& cadt,
                          const CIfoView& admap, CCellAddressList& cells, CVobuAddressList& vobus)
{
    SCOPED_TRACE(place.dom + " vts " + place.vts);
    // The lists filled here go back to the caller, which builds the domain from them.
    ASSERT_TRUE(ReadCellAddressTable(cadt, cells));
    ASSERT_TRUE(ReadVobuAddressMap(admap, vobus));
    if (!dump.empty())
        CompareAddressRecords(dump, place, cells, vobus);

    // Written back: the same bytes, as far as the end address says.
    CCellAddressList copy;
    ReadCellAddressTable(cadt, copy);
    // 8 header bytes plus 12 per entry.
    std::vector<BYTE> out(8 + 12 * size_t(copy.GetSize()));
    WriteCellAddressTable(out.data(), copy);
    // One is added to the end address to get the length compared, so an end address of 31 compares
    // 32 bytes. The next assertion keeps that length inside the written buffer.
    const size_t nCells = GetBE32(out.data() + 4) + 1;
    ASSERT_LE(nCells, out.size());
    EXPECT_EQ(kxtest::HexBytes(cadt.GetData(), nCells), kxtest::HexBytes(out.data(), nCells));
    // The VOBU map is written as 4 header bytes plus 4 per VOBU and compared in full.
    std::vector<BYTE> map(4 + 4 * size_t(vobus.GetSize()));
    WriteVobuAddressMap(map.data(), vobus);
    EXPECT_EQ(kxtest::HexBytes(admap.GetData(), map.size()), kxtest::HexBytes(map.data(), map.size()));
}

void CompareMenus(const std::vector<kxtest::IfoRecord>& dump, const Place& domainPlace, const CIfoView& bytes,
                  CAngleBlockList& domain)
{
    CLanguageUnits units(nullptr);
    kxtest::RecordingLog log;
    // The language units are read against the built menu domain and must log no warnings.
    ASSERT_TRUE(units.ReadIfo(log, &domain, bytes)) << log.Dump();
    EXPECT_EQ(0, log.Count('W')) << log.Dump();
    // Selected even without a dump; it is then empty and only used under the non-empty guards.
    const auto lus = kxtest::Select(dump, "lu", {{"dom", domainPlace.dom}, {"vts", domainPlace.vts}});
    if (!dump.empty())
    {
        ASSERT_EQ(lus.size(), units.GetUnitCount());
    }
    for (uint32_t i = 0; i < units.GetUnitCount(); ++i)
    {
        if (!dump.empty())
        {
            BYTE code[2];
            units.GetUnit(i)->GetLanguageBytes(code);
            EXPECT_EQ(lus[i].Get("lang"), std::string(reinterpret_cast<char*>(code), 2));
            EXPECT_EQ(lus[i].Num("exists"), units.GetUnit(i)->GetMenuExistence());
            EXPECT_EQ(lus[i].Num("pgcs"), units.GetUnit(i)->GetPgcCount());
        }
        Place place = domainPlace;
        place.lu = std::to_string(i + 1);
        // Each unit's PGC table sits at the offset in its 8-byte pointer, laid out as in
        // CompareTable, and its records are matched under the unit's 1-based number.
        CompareTable(dump, place, *units.GetUnit(i), bytes.From(GetBE32(bytes.GetData() + 12 + 8 * i)));
    }
    // Codes, existence flags and offsets as dvdauthor laid them out.
    std::vector<BYTE> out(units.GetIfoSize());
    // The same log is reused, so its dump on failure also shows the messages from reading.
    ASSERT_TRUE(units.WriteIfo(log, out.data()));
    const size_t nHeader = 8 + 8 * size_t(units.GetUnitCount());
    EXPECT_EQ(kxtest::HexBytes(bytes.GetData(), nHeader), kxtest::HexBytes(out.data(), nHeader));
}

// Where kx_ifodump is not built (the Windows build) only the bytes written
// back are compared.
void CheckDisc(const char* pszFixture)
{
    // Without the fixture directory the test is skipped, not failed.
    const std::string dir = kxtest::FixtureDir(pszFixture);
    if (dir.empty())
        GTEST_SKIP() << kxtest::MissingFixtureMessage(pszFixture);
    const std::string ts = dir + "/VIDEO_TS/";
    const std::vector<kxtest::IfoRecord> dump =
        kxtest::IfoDumpTool().empty() ? std::vector<kxtest::IfoRecord>() : kxtest::IfoDump(dir);

    // The Video Manager: first-play PGC and menus.
    const std::vector<BYTE> vmg = ReadFile(ts + "VIDEO_TS.IFO");
    // Every header field read below lies under 0x100, so this check keeps those reads inside the
    // file.
    ASSERT_GT(vmg.size(), 0x100u);
    {
        Place place{"vmgm", "0", ""};
        CAngleBlockList domain(nullptr);
        CCellAddressList cells;
        CVobuAddressList vobus;
        // The address tables come first because BuildDomain needs the cell and VOBU lists. The
        // domain must be built before the menu PGCs are read against it.
        const bool bMenus = GetBE32(&vmg[0xC8]) != 0;
        if (bMenus)
        {
            CompareAddressTables(dump, place, TableAt(vmg, 0xD8), TableAt(vmg, 0xDC), cells, vobus);
            VobSet vobs;
            vobs.Add(ts + "VIDEO_TS.VOB");
            BuildDomain(domain, cells, vobus, vobs, &vmg[0x100], true);
            CompareMenus(dump, place, TableAt(vmg, 0xC8), domain);
        }
        // Unlike the fields given to TableAt, this value is used directly as a byte offset. Zero
        // means there is no first-play PGC. It is read against the menu domain, which stays empty
        // when there are no menus.
        const DWORD dwFirstPlay = GetBE32(&vmg[0x84]);
        if (dwFirstPlay)
        {
            CPgc firstPlay(0, nullptr);
            CPgcCategory category;
            category.nMenu = 1;
            kxtest::RecordingLog log;
            const CIfoView bytes = CIfoView(vmg.data(), vmg.size()).From(dwFirstPlay);
            ASSERT_TRUE(firstPlay.ReadIfo(log, category, &domain, bytes)) << log.Dump();
            ComparePgc(dump, Place{"fp", "0", ""}, 1, firstPlay, bytes);
        }
    }

    // The title set count is the 16-bit field at 0x3E; set 2 yields file names starting "VTS_02_".
    for (int nVts = 1; nVts <= GetBE16(&vmg[0x3E]); ++nVts)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "VTS_%02d_", nVts);
        const std::vector<BYTE> ifo = ReadFile(ts + name + "0.IFO");
        ASSERT_GT(ifo.size(), 0x100u);
        const std::string vts = std::to_string(nVts);

        // Titles and chapters, and their bytes written back.
        CVtsTitles titles(nullptr);
        kxtest::RecordingLog log;
        const CIfoView ptt = TableAt(ifo, 0xC8);
        ASSERT_TRUE(titles.ReadIfo(log, ptt)) << log.Dump();
        const auto chapters = kxtest::Select(dump, "ptt", {{"vts", vts}});
        size_t nChapter = 0;
        // Runs only with a dump. Chapters are matched in one flat sequence across titles, and the
        // engine's 0-based PGC and program numbers are compared as 1-based.
        for (uint32_t t = 0; t < titles.GetTitleCount() && !dump.empty(); ++t)
        {
            for (uint32_t c = 0; c < titles.GetTitle(t)->GetChapterCount(); ++c, ++nChapter)
            {
                ASSERT_LT(nChapter, chapters.size());
                EXPECT_EQ(chapters[nChapter].Num("ttn"), t + 1);
                EXPECT_EQ(chapters[nChapter].Num("pgcn"), titles.GetTitle(t)->GetChapter(c)->m_wPgc + 1);
                EXPECT_EQ(chapters[nChapter].Num("pgn"), titles.GetTitle(t)->GetChapter(c)->m_wProgram + 1);
            }
        }
        // Without a dump, both the record list and the chapter count are empty, so this holds.
        EXPECT_EQ(chapters.size(), nChapter);
        std::vector<BYTE> pttOut(titles.GetIfoSize());
        ASSERT_TRUE(titles.WriteIfo(log, pttOut.data()));
        // The title table written back must equal the source over the whole written size.
        EXPECT_EQ(kxtest::HexBytes(ptt.GetData(), pttOut.size()), kxtest::HexBytes(pttOut.data(), pttOut.size()));

        // Menus.
        if (GetBE32(&ifo[0xD0]) != 0)
        {
            Place place{"vtsm", vts, ""};
            CCellAddressList cells;
            CVobuAddressList vobus;
            CompareAddressTables(dump, place, TableAt(ifo, 0xD8), TableAt(ifo, 0xDC), cells, vobus);
            VobSet vobs;
            vobs.Add(ts + name + "0.VOB");
            CAngleBlockList domain(nullptr);
            BuildDomain(domain, cells, vobus, vobs, &ifo[0x100], true);
            CompareMenus(dump, place, TableAt(ifo, 0xD0), domain);
        }

        // Titles: the PGC table and the time map.
        Place place{"vts", vts, ""};
        CCellAddressList cells;
        CVobuAddressList vobus;
        CompareAddressTables(dump, place, TableAt(ifo, 0xE0), TableAt(ifo, 0xE4), cells, vobus);
        VobSet vobs;
        // Title VOB parts 1 to 9 are laid end to end; parts that don't exist add no bytes.
        for (int n = 1; n <= 9; ++n)
            vobs.Add(ts + name + std::to_string(n) + ".VOB");
        // The title set gives its PGC table its titles and its domain.
        CVts owner(nullptr);
        // The log is shared from the chapter step, so the warning count checked below covers
        // everything logged since the title table was first read.
        ASSERT_TRUE(owner.GetTitles().ReadIfo(log, ptt)) << log.Dump();
        CAngleBlockList& domain = owner.GetTitleDomain();
        BuildDomain(domain, cells, vobus, vobs, &ifo[0x200], false);
        CPgcTable& table = owner.GetPgcTable();
        const CIfoView pgcit = TableAt(ifo, 0xCC);
        ASSERT_TRUE(table.ReadIfo(log, &domain, pgcit)) << log.Dump();
        EXPECT_EQ(0, log.Count('W')) << log.Dump();
        CompareTable(dump, place, table, pgcit);

        std::vector<BYTE> map(table.GetTimeMapSize());
        ASSERT_TRUE(table.CreateTimeMap(log, map.data(), nullptr));
        for (uint32_t i = 0; i < table.GetPgcCount(); ++i)
        {
            const CPgc* pPgc = table.GetPgc(i);
            // Only PGCs of a title made of a single PGC are compared with tmap records. A title
            // number of 0 means the PGC has no title; otherwise the number is 1-based.
            if (dump.empty() || pPgc->GetTitleNumber() == 0 || !table.IsSinglePgcTitle(pPgc->GetTitleNumber() - 1u))
                continue;
            const auto tmap = kxtest::Select(dump, "tmap", {{"vts", vts}, {"pgc", std::to_string(i + 1)}});
            ASSERT_EQ(1u, tmap.size());
            // The 32-bit value at 8+4*i gives where PGC i's map starts in the buffer (bytes 12 to
            // 15 for i=1). At that start, byte 0 is the unit, the 16-bit value at 2 is the entry
            // count, and entries follow at 4 bytes each.
            const BYTE* pMap = &map[GetBE32(&map[8 + 4 * i])];
            const int nCount = GetBE16(pMap + 2);
            // The entry count may differ from libdvdread's by one.
            EXPECT_NEAR(double(tmap[0].Num("count")), double(nCount), 1.0) << "pgc " << i + 1;
            if (nCount > 0)
            {
                EXPECT_EQ(tmap[0].Num("unit"), pMap[0]);
            }
            // With the top bit masked off, entries must strictly increase. Entry e-1 lies at
            // pMap+4e and entry e at pMap+4+4e.
            for (int e = 1; e < nCount; ++e)
                EXPECT_LT(GetBE32(pMap + 4 * e) & 0x7FFFFFFF, GetBE32(pMap + 4 + 4 * e) & 0x7FFFFFFF);
        }
    }
}

} // namespace

// Each test reads one generated disc from the fixture directory and is skipped when it is absent.
TEST(PgcFixtures, Pal1)
{
    CheckDisc("pal1");
}

TEST(PgcFixtures, NtscMenu)
{
    CheckDisc("ntscmenu");
}

TEST(PgcFixtures, TwoTitleSets)
{
    CheckDisc("twovts");
}

TEST(PgcFixtures, CommandTable)
{
    CheckDisc("cmdtable");
}

TEST(PgcFixtures, SplitVobFiles)
{
    CheckDisc("pal1split");
}

// Over 300 rounds, 12 random bytes in the tables after the header are overwritten, and every third
// round the image is also cut short. Each reader must either succeed or log at least one error.
// The fixed seed makes every run damage the same bytes.
TEST(PgcFixtures, DamagedTablesNeverReadOutside)
{
    const std::string dir = kxtest::FixtureDir("ntscmenu");
    if (dir.empty())
        GTEST_SKIP() << kxtest::MissingFixtureMessage("ntscmenu");
    const std::vector<BYTE> ifo = ReadFile(dir + "/VIDEO_TS/VTS_01_0.IFO");
    ASSERT_GT(ifo.size(), 0x100u);
    // Damage falls on the tables after the header.
    const size_t nTables = size_t(GetBE32(&ifo[0xC8])) * SECTOR;
    ASSERT_LT(nTables, ifo.size());

    std::mt19937 random(20261210);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<BYTE> damaged = ifo;
        for (int k = 0; k < 12; ++k)
            damaged[nTables + random() % (damaged.size() - nTables)] = BYTE(random());
        // Cut the image short now and then, so tables run off its end.
        if (round % 3 == 0)
            damaged.resize(nTables + random() % (damaged.size() - nTables));

        CAngleBlockList domain(nullptr);
        CCellAddressList cells;
        CVobuAddressList vobus;
        // Results are ignored; these reads only have to return.
        ReadCellAddressTable(TableAt(damaged, 0xE0), cells);
        ReadVobuAddressMap(TableAt(damaged, 0xE4), vobus);
        kxtest::RecordingLog log;
        CVtsTitles titles(nullptr);
        if (!titles.ReadIfo(log, TableAt(damaged, 0xC8)))
        {
            EXPECT_GT(log.Count('E'), 0);
        }
        CPgcTable table(0, nullptr);
        kxtest::RecordingLog tableLog;
        if (!table.ReadIfo(tableLog, &domain, TableAt(damaged, 0xCC)))
        {
            EXPECT_GT(tableLog.Count('E'), 0);
        }
        CAngleBlockList menus(nullptr, true);
        CLanguageUnits units(nullptr);
        kxtest::RecordingLog unitLog;
        if (!units.ReadIfo(unitLog, &menus, TableAt(damaged, 0xD0)))
        {
            EXPECT_GT(unitLog.Count('E'), 0);
        }
    }
}
