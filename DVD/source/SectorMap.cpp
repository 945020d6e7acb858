/*
 * Records sector ranges cut from a domain, each with the count of its sectors kept, so that sector
 * offsets measured from a position can be shrunk by the sectors removed between. SetPosition moves
 * a cursor forward only, up to Reset, so positions must come in ascending order, as the ranges do.
 * Forward offsets count the removals at and after the cursor, backward offsets those before it.
 */
#include "DVD/source/SectorMap.h"

namespace
{

// Many cuts in one domain would otherwise reallocate for every range.
const int32_t SECTOR_MAP_GROW_BY = 1000;

// Sectors of the range that are not kept.
DWORD RemovedIn(const CSectorRange& r)
{
    return r.last - r.first + 1 - r.kept;
}

} // namespace

CSectorMap::CSectorMap() : m_nCursor(0), m_nCurrent(0)
{
    m_ranges.SetGrowBy(SECTOR_MAP_GROW_BY);
}

size_t CSectorMap::GetMemorySize() const
{
    return m_ranges.GetMemorySize();
}

void CSectorMap::Reset()
{
    m_ranges.SetSize(0);
    m_nCursor = 0;
    m_nCurrent = 0;
}

CSectorRange& CSectorMap::AddRange(const CSectorRange& range)
{
    int32_t n = m_ranges.GetSize();
    // A range that starts right after the last one extends it, so contiguous cuts stay one range.
    if (n > 0 && range.first == m_ranges[n - 1].last + 1)
    {
        CSectorRange& last = m_ranges[n - 1];
        last.last = range.last;
        last.kept += range.kept;
        return last;
    }
    return m_ranges[m_ranges.Add(range)];
}

void CSectorMap::SetPosition(DWORD nSector)
{
    m_nCurrent = nSector;
    DWORD n = (DWORD)m_ranges.GetSize();
    // Stops at the first range that does not start before nSector.
    while (m_nCursor < n && m_ranges[(int32_t)m_nCursor].first < nSector)
        m_nCursor++;
}

DWORD CSectorMap::GetRemovedAfter() const
{
    DWORD removed = 0;
    for (int32_t i = (int32_t)m_nCursor; i < m_ranges.GetSize(); i++)
        removed += RemovedIn(m_ranges[i]);
    return removed;
}

DWORD CSectorMap::MapForwardOffset(DWORD n) const
{
    DWORD target = m_nCurrent + n;
    if (m_nCursor >= (DWORD)m_ranges.GetSize())
        return n;
    DWORD removed = 0;
    for (int32_t i = (int32_t)m_nCursor; i < m_ranges.GetSize() && m_ranges[i].first <= target; i++)
    {
        const CSectorRange& r = m_ranges[i];
        removed += RemovedIn(r);
        // Only the part up to target counts: current 100, range 105..109 with none kept, n 7 gives
        // 5 - 2 = 3 removed, so 4 is returned.
        if (r.last > target)
            removed -= r.last - target;
    }
    return n - removed;
}

DWORD CSectorMap::MapBackwardOffset(DWORD n) const
{
    DWORD target = m_nCurrent - n;
    if (m_nCursor == 0)
        return n;
    DWORD removed = 0;
    for (int32_t i = (int32_t)m_nCursor - 1; i >= 0 && m_ranges[i].last >= target; i--)
    {
        const CSectorRange& r = m_ranges[i];
        removed += RemovedIn(r);
        if (r.first < target)
            removed -= target - r.first;
    }
    return n - removed;
}
