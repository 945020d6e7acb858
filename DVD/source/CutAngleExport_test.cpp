// A two-angle disc whose title VOB was cut short inside its angle block,
// imported and exported: the exported block must still be a valid angle
// block, as an independent reader (libdvdread through kx_ifodump) sees it.
#include "DVD/source/DVD.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/NavPack.h"
#include "tests/support/DiscTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MultiAngleDiscTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// A pointer of a DSI that names no sector.
const long long kNoIlvu = 0x7FFFFFFF;
const long long kNoVobu = 0x3FFFFFFF;

std::vector<long long> HexList(const std::string& text)
{
    std::vector<long long> values;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find(',', pos);
        if (end == std::string::npos)
            end = text.size();
        values.push_back(std::strtoll(text.substr(pos, end - pos).c_str(), nullptr, 16));
        pos = end + 1;
    }
    return values;
}

// Imports the disc as the program does and exports it to out (false, with
// a failure, when either fails); found becomes what the independent reader
// finds invalid in the export, a line each.
bool ExportAndCheck(const std::string& disc, kxtest::RecordingLog& log, const kxtest::ScratchFolder& out,
                    std::string& found)
{
    {
        CDvd dvd;
        if (!dvd.Read(log, disc.c_str(), nullptr) || !dvd.Write(log, out.Path().c_str(), false, nullptr, true))
        {
            ADD_FAILURE() << log.Dump();
            return false;
        }
    }
    PurgeUnusedVobData();
    found.clear();
    for (const kxtest::IfoRecord& r : kxtest::IfoCheck(out.Path()))
    {
        found += r.kind;
        for (const auto& field : r.fields)
            found += " " + field.first + "=" + field.second;
        found += "\n";
    }
    return true;
}

// Cut in the second piece of angle 1 (angle 1 keeps two VOBUs, angle 2 one),
// just behind the NAV pack and in the middle of the second piece of angle 2,
// at its start, and inside the first piece of angle 2, some with a part of a
// sector left behind: the pointers of the NAV packs reach sectors that are
// not written any more, and the last unit of an angle may have lost its end.
// Every angle keeps the whole units that all of them have (one each here,
// but for a cut in the first unit of angle 2, where both keep their first
// VOBU). A non-seamless block is cut alike.
struct CutCase
{
    const char* name;
    int nVobu;       // the VOBU of the exported two-angle disc that is cut
    double fraction; // of its sectors behind the NAV pack kept; below 0 the VOBU is cut whole
    bool bCutAngle1; // angle 1 keeps more VOBUs than all angles have whole and is cut
    size_t nPartial; // bytes of a sector left behind the kept ones
    bool bSeamless;  // the block's angles change seamlessly
};

class CutAngleExport : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(CutAngleExport, TheAnglesOfTheBlockStayEqualAndItsPointersNameNavPacks)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    KX_REQUIRE_IFODUMP();
    const CutCase& c = GetParam();
    // Like the program, whose blank cells stand in for what was lost.
    CreateStockCells();
    kxtest::MultiAngleDisc disc(2, c.bSeamless);
    ASSERT_TRUE(disc.Build()) << disc.log.Dump();

    // The VOBUs in the title VOB as written: plain, angle 1, angle 2,
    // angle 1, angle 2, plain.
    std::vector<long long> starts;
    for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(disc.out.Path()), "vobu", {{"dom", "vts"}}))
        starts.push_back(r.Num("sector"));
    ASSERT_EQ(starts.size(), 6u);
    const std::string vob = kx::JoinPath(disc.out.Path(), "VTS_01_1.VOB");
    std::vector<uint8_t> bytes = kxtest::ReadWholeFile(vob);
    const long long nLast = c.nVobu + 1 < 6 ? starts[c.nVobu + 1] : (long long)(bytes.size() / NAV_SECTOR_SIZE);
    const long long nKept = c.fraction < 0
                                ? starts[c.nVobu]
                                : starts[c.nVobu] + 1 + (long long)((nLast - starts[c.nVobu] - 1) * c.fraction);
    bytes.resize(size_t(nKept) * NAV_SECTOR_SIZE + c.nPartial);
    ASSERT_TRUE(kxtest::WriteWholeFile(vob, bytes));

    kxtest::RecordingLog log;
    kxtest::ScratchFolder out;
    std::string found;
    ASSERT_TRUE(ExportAndCheck(disc.out.Path(), log, out, found));

    // The angle cells of the title play equally long.
    const std::vector<kxtest::IfoRecord> records = kxtest::IfoDump(out.Path());
    std::vector<long long> angleTimes;
    for (const kxtest::IfoRecord& r : kxtest::Select(records, "cell", {{"dom", "vts"}, {"pgc", "1"}}))
        if ((r.Num("cat") & 0xC000) != 0) // the block mode of the cell: in an angle block
            angleTimes.push_back(r.Num("time"));
    ASSERT_EQ(angleTimes.size(), 2u) << log.Dump();
    EXPECT_EQ(angleTimes[0], angleTimes[1]) << log.Dump();
    EXPECT_EQ(log.Has('W', "Angle 1 of cell"), c.bCutAngle1) << log.Dump();

    // The reader finds every navigation field of the written units in
    // agreement with the units (their ends, the next unit of each angle)
    // and the tables.
    EXPECT_EQ(found, "") << log.Dump();

    // Every pointer of every NAV pack names a NAV pack of the map.
    const std::vector<kxtest::IfoRecord> navs = kxtest::IfoDump(out.Path(), true);
    EXPECT_TRUE(kxtest::Select(navs, "navbad", {{"dom", "vts"}}).empty());
    std::set<long long> navSectors;
    std::map<long long, long long> sectorOf; // by the pack's number in the map
    for (const kxtest::IfoRecord& r : kxtest::Select(navs, "nav", {{"dom", "vts"}}))
    {
        navSectors.insert(r.Num("sector"));
        sectorOf[r.Num("n")] = r.Num("sector");
    }
    for (const kxtest::IfoRecord& r : kxtest::Select(navs, "nav", {{"dom", "vts"}}))
    {
        const long long sa = r.Num("ilvu_sa");
        if (sa != 0 && sa != kNoIlvu)
        {
            EXPECT_EQ(navSectors.count(r.Num("sector") + sa), 1u)
                << "NXT_ILVU_SA of the NAV pack at " << r.Num("sector");
        }
    }
    for (const kxtest::IfoRecord& r : kxtest::Select(navs, "navsri", {{"dom", "vts"}}))
    {
        const long long sector = sectorOf[r.Num("n")];
        const std::vector<long long> fwd = HexList(r.Get("fwd"));
        for (long long v : fwd)
            if ((v & kNoVobu) != kNoVobu && (v & kNoVobu) != 0)
            {
                EXPECT_EQ(navSectors.count(sector + (v & kNoVobu)), 1u)
                    << "a forward pointer of the NAV pack at " << sector;
            }
    }
}

// A block whose second angle's first NAV pack lost its seamless angle table
// (a damaged source, or one mended with a NAV pack made anew) is still a
// seamless block: both angle cells say so, as the units' navigation does.
TEST(SeamlessAngleExport, AnAngleWithoutItsTableStaysInTheSeamlessBlock)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    KX_REQUIRE_IFODUMP();
    CreateStockCells();
    kxtest::MultiAngleDisc disc(2);
    ASSERT_TRUE(disc.Build()) << disc.log.Dump();
    const std::vector<kxtest::IfoRecord> vobus =
        kxtest::Select(kxtest::IfoDump(disc.out.Path()), "vobu", {{"dom", "vts"}});
    ASSERT_EQ(vobus.size(), 6u);
    const std::string vob = kx::JoinPath(disc.out.Path(), "VTS_01_1.VOB");
    std::vector<uint8_t> bytes = kxtest::ReadWholeFile(vob);
    uint8_t* nav = bytes.data() + size_t(vobus[2].Num("sector")) * NAV_SECTOR_SIZE; // angle 2, first unit
    DsiPacket dsi;
    dsi.ReadFromSector(nav);
    ClearSmlAgli(dsi);
    dsi.WriteToSector(nav);
    ASSERT_TRUE(kxtest::WriteWholeFile(vob, bytes));

    kxtest::RecordingLog log;
    kxtest::ScratchFolder out;
    std::string found;
    ASSERT_TRUE(ExportAndCheck(disc.out.Path(), log, out, found));

    std::vector<long long> seamless;
    for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(out.Path()), "cell", {{"dom", "vts"}}))
        if ((r.Num("cat") & 0xC000) != 0)
            seamless.push_back(r.Num("cat") & 0x0100); // the seamless angle flag
    EXPECT_EQ(seamless, (std::vector<long long>{0x0100, 0x0100}));
    EXPECT_EQ(found, "") << log.Dump();
}

// A title IFO whose cell entry of one angle names a cell the VOB set does
// not have: the PGC plays the other angles (or the one left, as a cell of
// its own) and a blank cell. The angle addresses of the units name the
// angles as the PGC plays them, none where it plays one alone.
struct LostAngleCase
{
    const char* name;
    int nAngles;
    int nLostCell; // the PGC's cell entry (from 1) whose ids are lost
};

class LostAngleExport : public ::testing::TestWithParam<LostAngleCase>
{
};

TEST_P(LostAngleExport, TheUnitsNameTheAnglesThePgcPlays)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    KX_REQUIRE_IFODUMP();
    const LostAngleCase& c = GetParam();
    CreateStockCells();
    kxtest::MultiAngleDisc disc(c.nAngles);
    ASSERT_TRUE(disc.Build()) << disc.log.Dump();
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
    {
        const std::string path = kx::JoinPath(disc.out.Path(), name);
        std::vector<uint8_t> ifo = kxtest::ReadWholeFile(path);
        ASSERT_GT(ifo.size(), size_t(0xD0));
        const size_t table = size_t(GetBE32(ifo.data() + 0xCC)) * NAV_SECTOR_SIZE;
        ASSERT_LT(table + 16, ifo.size());
        const size_t pgc = table + GetBE32(ifo.data() + table + 12);
        ASSERT_LT(pgc + 0xEC, ifo.size());
        const size_t position = pgc + GetBE16(ifo.data() + pgc + 0xEA) + 4 * size_t(c.nLostCell - 1);
        ASSERT_LT(position + 4, ifo.size());
        PutBE16(ifo.data() + position, 36); // a vob id the set does not have
        ASSERT_TRUE(kxtest::WriteWholeFile(path, ifo));
    }

    kxtest::RecordingLog log;
    kxtest::ScratchFolder out;
    std::string found;
    ASSERT_TRUE(ExportAndCheck(disc.out.Path(), log, out, found));
    EXPECT_TRUE(log.Has('W', "Substituting blank cell instead")) << log.Dump();
    EXPECT_EQ(found, "") << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(Lost, LostAngleExport,
                         ::testing::Values(LostAngleCase{"ThirdOfThree", 3, 4}, LostAngleCase{"FirstOfTwo", 2, 2}),
                         [](const ::testing::TestParamInfo<LostAngleCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Cuts, CutAngleExport,
                         ::testing::Values(CutCase{"InAngle1Piece2", 3, 0.5, true, 0, true},
                                           CutCase{"AtAngle2Piece2", 4, 0.0, true, 0, true},
                                           CutCase{"InAngle2Piece2", 4, 0.5, true, 0, true},
                                           CutCase{"InAngle2Piece1", 2, 0.5, false, 0, true},
                                           CutCase{"BeforeAngle2Piece2", 4, -1.0, true, 0, true},
                                           CutCase{"InAngle1Piece2PartSector", 3, 0.5, true, 1000, true},
                                           CutCase{"InAngle2Piece1PartSector", 2, 0.5, false, 1000, true},
                                           CutCase{"InAngle2Piece2PartSector", 4, 0.5, true, 1000, true},
                                           CutCase{"AtAngle2Piece2PartSector", 4, 0.0, true, 1000, true},
                                           CutCase{"AtAngle1Piece2PartSector", 3, 0.0, true, 1000, true},
                                           CutCase{"NonSeamlessInAngle2Piece2", 4, 0.5, true, 1000, false},
                                           CutCase{"NonSeamlessInAngle1Piece2", 3, 0.5, true, 0, false}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

} // namespace
