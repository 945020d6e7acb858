#include "DvdGui/core/LocationHistory.h"

#include <algorithm>

const char LOCATION_FIRST_NAME[] = "aa";
const char LOCATION_PRE_EDIT_NAME[] = "  pre-edit location";

namespace
{

CViewLocation Named(const CViewLocation& place, const char* pszName)
{
    CViewLocation named = place;
    named.name = pszName;
    return named;
}

} // namespace

CLocationHistory::CLocationHistory(const CViewLocation& first)
{
    m_entries.Add(new CViewLocation(Named(first, LOCATION_FIRST_NAME)));
}

bool CLocationHistory::SetPosition(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return false;
    position = nIndex;
    return true;
}

void CLocationHistory::SetEditPlace(const CViewLocation& place, bool bReplaceLast)
{
    auto* pEntry = new CViewLocation(Named(place, LOCATION_PRE_EDIT_NAME));
    if (bReplaceLast)
    {
        const uint32_t nLast = m_entries.GetSize() - 1;
        delete m_entries[nLast];
        m_entries.SetAt(nLast, pEntry);
    }
    else
        m_entries.Add(pEntry);
    position = GetCount() - 1;
}

CViewHistories::CViewHistories(CLocationPanes& panes) : m_panes(panes)
{
    m_histories.Add(new CLocationHistory(CViewLocation()));
}

CLocationHistory& CViewHistories::GetHistory(int nRevision)
{
    nRevision = std::max(nRevision, 0);
    while (GetCount() <= nRevision)
    {
        const CViewLocation first =
            GetCount() == 0 ? CViewLocation() : m_histories[uint32_t(GetCount() - 1)]->GetCurrent();
        m_histories.Add(new CLocationHistory(first));
    }
    return *m_histories[uint32_t(nRevision)];
}

bool CViewHistories::GoToLocation(int nRevision, int nIndex)
{
    CLocationHistory& history = GetHistory(nRevision);
    if (nIndex < 0 || nIndex >= history.GetCount())
        return false;
    m_panes.SetLocation(history.GetAt(nIndex));
    history.SetPosition(nIndex);
    return true;
}

void CViewHistories::OnRevisionAdded(int nCurrent, int nDropped)
{
    const CViewLocation loc = m_panes.GetLocation();
    nCurrent = std::max(nCurrent, 0);
    nDropped = std::clamp(nDropped, 0, GetCount());
    for (int i = 0; i < nDropped; ++i)
        m_histories.RemoveAt(0);

    // An edit after undo: the histories of the undone revisions go, and the
    // loc their edit left in the revision before them is replaced.
    const bool bDiscarded = GetCount() > nCurrent;
    if (bDiscarded)
        m_histories.SetSize(uint32_t(nCurrent));

    if (nCurrent > 0)
        GetHistory(nCurrent - 1).SetEditPlace(loc, bDiscarded);
    m_histories.Add(new CLocationHistory(loc));

    m_panes.OnActionBegun();
}
