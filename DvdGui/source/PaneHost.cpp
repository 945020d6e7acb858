#include "DvdGui/source/PaneHost.h"

#include <memory>

CPaneHost::CPaneHost()
{
    // A content window registers its few panes one by one.
    m_panes.SetGrowBy(4);
}

CPaneHost::~CPaneHost() = default;

const CPaneRecord* CPaneHost::GetPane(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPaneCount() ? m_panes[uint32_t(nIndex)] : nullptr;
}

int CPaneHost::AddTabbedPane(LPCTSTR lpszTitle, int nIndex)
{
    const CPaneRecord* pOther = GetPane(nIndex);
    if (pOther == nullptr)
        return -1;
    const int nPane = AddPane(lpszTitle, pOther->width, pOther->height, 0, 0, nIndex, 100);
    if (nPane >= 0)
        m_panes[uint32_t(nPane)]->tabbed = 1;
    return nPane;
}

int CPaneHost::AddPane(LPCTSTR lpszTitle, int nWidth, int nHeight, UINT nDockPlace, BYTE bAutoHide, int nDockIndex,
                       int nPercent)
{
    CWnd* pBar = CreatePaneBar(lpszTitle, CSize(nWidth, nHeight));
    if (pBar == nullptr)
        return -1;
    auto pRecord = std::make_unique<CPaneRecord>();
    pRecord->title = lpszTitle;
    pRecord->bar = pBar;
    pRecord->width = nWidth;
    pRecord->height = nHeight;
    pRecord->dockIndex = nDockIndex;
    pRecord->dockPlace = nDockPlace;
    pRecord->percent = nPercent;
    pRecord->autoHide = bAutoHide;
    const uint32_t nIndex = m_panes.Add(pRecord.get());
    pRecord.release();
    return int(nIndex);
}
