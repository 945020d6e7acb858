// A two-angle disc whose title VOB has sectors overwritten inside its
// interleaved units, imported and exported: the export must be a valid disc
// as an independent reader (libdvdread through kx_ifodump) sees it, every
// sector a pack, with a warning for each repair.
#include "DVD/source/DVD.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/StockCells.h"
#include "tests/support/DiscTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MultiAngleDiscTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// Which sector of which VOBU of the exported two-angle disc (plain, angle 1,
// angle 2, angle 1, angle 2, plain) is overwritten, and what the log says.
struct GarbageCase
{
    const char* name;
    int nVobu;
    int nSector; // 0 is the NAV pack
    const char* warning;
};

class DamagedAngleExport : public ::testing::TestWithParam<GarbageCase>
{
};

TEST_P(DamagedAngleExport, GarbageInAnInterleavedUnitIsRepairedAndTheDiscStaysValid)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    KX_REQUIRE_IFODUMP();
    const GarbageCase& c = GetParam();
    CreateStockCells();
    kxtest::MultiAngleDisc disc(2);
    ASSERT_TRUE(disc.Build()) << disc.log.Dump();

    std::vector<long long> starts;
    for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(disc.out.Path()), "vobu", {{"dom", "vts"}}))
        starts.push_back(r.Num("sector"));
    ASSERT_EQ(starts.size(), 6u);
    ASSERT_LT(starts[c.nVobu] + c.nSector, starts[c.nVobu + 1]);
    const std::string vob = kx::JoinPath(disc.out.Path(), "VTS_01_1.VOB");
    std::vector<uint8_t> bytes = kxtest::ReadWholeFile(vob);
    std::mt19937 random(11);
    const size_t at = size_t(starts[c.nVobu] + c.nSector) * NAV_SECTOR_SIZE;
    for (size_t b = 0; b < NAV_SECTOR_SIZE; ++b)
        bytes[at + b] = uint8_t(random());
    ASSERT_TRUE(kxtest::WriteWholeFile(vob, bytes));

    kxtest::RecordingLog log;
    kxtest::ScratchFolder out;
    {
        CDvd dvd;
        ASSERT_TRUE(dvd.Read(log, disc.out.Path().c_str(), nullptr)) << log.Dump();
        ASSERT_TRUE(dvd.Write(log, out.Path().c_str(), false, nullptr, true)) << log.Dump();
    }
    PurgeUnusedVobData();

    EXPECT_TRUE(log.Has('W', c.warning)) << log.Dump();
    for (const kxtest::IfoRecord& r : kxtest::IfoCheck(out.Path()))
        ADD_FAILURE() << "invalid: " << r.Get("cause") << " " << r.Get("sector") << "\n" << log.Dump();
    // The angle block is still one block of two angles.
    size_t nAngleCells = 0;
    for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(out.Path()), "cell", {{"dom", "vts"}}))
        if ((r.Num("cat") & 0xC000) != 0)
            ++nAngleCells;
    EXPECT_EQ(nAngleCells, 2u) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Garbage, DamagedAngleExport,
    ::testing::Values(GarbageCase{"InsideAngle1Piece1", 1, 3, "VTS_01_1.VOB is not a pack: written as a padding pack"},
                      GarbageCase{"InsideAngle2Piece2", 4, 5, "VTS_01_1.VOB is not a pack: written as a padding pack"},
                      GarbageCase{"NavOfAngle2Piece1", 2, 0, "is damaged: written as a NAV pack made anew"},
                      GarbageCase{"NavOfAngle1Piece2", 3, 0, "is damaged: written as a NAV pack made anew"}),
    [](const ::testing::TestParamInfo<GarbageCase>& info) { return info.param.name; });

} // namespace
