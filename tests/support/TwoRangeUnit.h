#pragma once
// A unit whose sectors lie in two ranges of its source VOB set, with bytes
// that say where they came from.
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "tests/support/TestSinks.h"

#include <memory>
#include <vector>

namespace kxtest
{

const uint64_t kTwoRangeSector = 2048;

// Byte k of sector n; every byte says where it came from.
inline BYTE Pattern(uint64_t sector, uint64_t k)
{
    return BYTE(sector * 7 + k * 13 + (k >> 8));
}

// A source VOB set of 210 patterned sectors and a unit over sectors
// [100, 104] and [200, 201].
class TwoRangeUnit
{
public:
    TwoRangeUnit()
    {
        std::vector<BYTE> sectors(210 * kTwoRangeSector);
        for (uint64_t i = 0; i < sectors.size(); ++i)
            sectors[i] = Pattern(i / kTwoRangeSector, i % kTwoRangeSector);
        // The patterned sectors hold no cells: the set stays unusable for
        // the disc, its files serve the reads all the same.
        m_set = new CVobData(m_log, "", uint32_t(sectors.size()), sectors.data(), nullptr);
        CCellAddress first{1, 1, 100, 104};
        CVobuAddressList vobus;
        vobus.Add(100);
        m_unit.reset(new CVobCell(m_set, first, vobus, nullptr));
        CCellAddress second{1, 1, 200, 201};
        CVobuAddressList more;
        more.Add(200);
        m_unit->AddPiece(second, more);
    }
    ~TwoRangeUnit()
    {
        m_unit.reset();
        delete m_set;
    }
    CVobCell* Unit() const { return m_unit.get(); }

    // The expected byte at a stream offset.
    static BYTE At(uint64_t offset)
    {
        uint64_t sector =
            offset / kTwoRangeSector < 5 ? 100 + offset / kTwoRangeSector : 200 + offset / kTwoRangeSector - 5;
        return Pattern(sector, offset % kTwoRangeSector);
    }

private:
    RecordingLog m_log;
    CVobData* m_set;
    std::unique_ptr<CVobCell> m_unit;
};

} // namespace kxtest
