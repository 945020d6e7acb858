#include "DVD/source/NavRebuild.h"

#include "DVD/source/NavPack.h"
#include "DVD/source/VobData.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"
#include "tests/support/VobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct TimedDisc
{
    const char* fixture;
    const char* pictures;
    double fieldTicks;
};

const TimedDisc kTimedDiscs[] = {
    {"vfields", "PAL field pictures, a start code per field", 1800},
    {"vfilm", "NTSC frames with repeat_first_field (3:2 pulldown)", 1501.5},
    {"vprog", "PAL progressive frame pictures", 1800},
    {"vtff", "PAL interlaced frame pictures", 1800},
    {"vmpeg1", "NTSC MPEG-1 pictures without coding extension", 1501.5},
};

// The fields ffprobe's frame list of the title VOB (frames.txt beside
// VIDEO_TS) shows for the frames whose first packet lies in bytes [from,
// to): two a frame and one more for each repeated field. A frame listed
// without a position belongs where the frame before it does.
double FieldsOfFrames(const std::string& fixture, size_t from, size_t to)
{
    std::ifstream list(kxtest::FixturePath(fixture, "frames.txt"));
    std::string line;
    bool inside = false;
    double fields = 0;
    while (std::getline(list, line))
    {
        const size_t pos = line.find("pkt_pos=");
        const size_t repeat = line.find("repeat_pict=");
        if (pos == std::string::npos || repeat == std::string::npos)
            continue;
        if (line.compare(pos + 8, 3, "N/A") != 0)
        {
            const size_t at = std::stoull(line.substr(pos + 8));
            inside = from <= at && at < to;
        }
        if (inside)
            fields += 2 + std::stoi(line.substr(repeat + 12));
    }
    return fields;
}

class RebuiltNavTimes : public ::testing::TestWithParam<TimedDisc>
{
};

// A VOBU of the title played twice in one cell; each copy in turn loses its
// NAV pack, so that the pack made anew starts or ends the cell and its
// length comes from the fields its pictures show. The first and the last
// VOBU of the title are tried.
TEST_P(RebuiltNavTimes, AVobuAtACellEndLastsAsLongAsItsPicturesShow)
{
    const TimedDisc& d = GetParam();
    KX_REQUIRE_FIXTURE(dir, d.fixture);
    CCellAddressList titleCells;
    CVobuAddressList titleVobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, "VIDEO_TS/VTS_01_0.IFO"), false, titleCells,
                                         titleVobus));
    const std::vector<BYTE> source = kxtest::ReadWholeFile(kxtest::FixturePath(d.fixture, "VIDEO_TS/VTS_01_1.VOB"));
    ASSERT_GE(titleVobus.GetSize(), 1);
    std::vector<int32_t> tried = {0};
    if (titleVobus.GetSize() > 1)
        tried.push_back(titleVobus.GetSize() - 1);
    for (int32_t v : tried)
    {
        const size_t nOffset = size_t(titleVobus[v]) * VOB_SECTOR_SIZE;
        const size_t nEnd = v + 1 < titleVobus.GetSize() ? size_t(titleVobus[v + 1]) * VOB_SECTOR_SIZE : source.size();
        ASSERT_LE(nEnd, source.size());
        ASSERT_TRUE(IsNavPackSector(source.data() + nOffset));
        const double fields = FieldsOfFrames(d.fixture, nOffset, nEnd);
        ASSERT_GT(fields, 0) << "no frame of ffprobe's list lies in VOBU " << v;
        const DWORD nSectors = DWORD((nEnd - nOffset) / VOB_SECTOR_SIZE);
        DsiPacket dsi;
        dsi.ReadFromSector(source.data() + nOffset);

        for (int damaged = 0; damaged < 2; ++damaged)
        {
            SCOPED_TRACE(std::string(d.pictures) + ", VOBU " + std::to_string(v) +
                         (damaged == 0 ? " starting the cell" : " ending the cell"));
            std::vector<BYTE> vob;
            for (int copy = 0; copy < 2; ++copy)
            {
                vob.insert(vob.end(), source.begin() + long(nOffset), source.begin() + long(nEnd));
                BYTE* nav = vob.data() + size_t(copy) * nSectors * VOB_SECTOR_SIZE;
                PciPacket pci;
                pci.ReadFromSector(nav);
                DsiPacket own;
                own.ReadFromSector(nav);
                pci.SetNvPckLbn(DWORD(copy) * nSectors);
                own.SetNvPckLbn(DWORD(copy) * nSectors);
                pci.WriteToSector(nav);
                own.WriteToSector(nav);
            }
            std::fill_n(vob.begin() + long(size_t(damaged) * nSectors * VOB_SECTOR_SIZE), VOB_SECTOR_SIZE, BYTE(0));
            kxtest::ScratchFolder folder;
            ASSERT_TRUE(kxtest::WriteFile(folder.File("VTS_01_1.VOB"), vob.data(), vob.size()));
            CCellAddressList cells;
            CCellAddress* cell = new CCellAddress();
            cell->m_wVobId = dsi.GetVobuVobIdn();
            cell->m_nCellId = dsi.GetVobuCIdn();
            cell->m_dwFirstSector = 0;
            cell->m_dwLastSector = 2 * nSectors - 1;
            cells.Add(cell);
            CVobuAddressList vobus;
            vobus.Add(0);
            vobus.Add(nSectors);
            kxtest::RecordingLog log;
            std::unique_ptr<CVobData> set(new CVobData(log, nullptr,
                                                       (folder.Path() + kx::NativePathSeparator()).c_str(), 1, false,
                                                       nullptr, cells, vobus, true, nullptr));
            ASSERT_EQ(set->GetVobus().GetSize(), 2) << log.Dump();

            BYTE sector[VOB_SECTOR_SIZE];
            ASSERT_TRUE(set->ReadSector(DWORD(damaged) * nSectors, sector));
            ASSERT_TRUE(IsNavPackSector(sector));
            PciPacket rebuilt;
            rebuilt.ReadFromSector(sector);
            EXPECT_NEAR(double(rebuilt.GetVobuEPtm() - rebuilt.GetVobuSPtm()), fields * d.fieldTicks, 1.0)
                << fields << " fields";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RebuiltNavTimes, ::testing::ValuesIn(kTimedDiscs),
                         [](const ::testing::TestParamInfo<TimedDisc>& info)
                         { return std::string(info.param.fixture); });

} // namespace
