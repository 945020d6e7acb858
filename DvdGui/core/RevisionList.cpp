#include "DvdGui/core/RevisionList.h"

#include <cstring>

void CRevisionList::Reset(CDvdObserver* pObserver, const char* pszDescription)
{
    m_revisions.RemoveAll();
    CDvdRevision* pRevision = new CDvdRevision;
    pRevision->m_strDescription = pszDescription;
    pRevision->m_dvd.SetObserver(pObserver);
    m_revisions.Add(pRevision);
    m_nCurrentRevision = 0;
    m_nExportedRevision = -1;
}

int CRevisionList::ClampLimit(int nLimit)
{
    return nLimit < 0 ? REVISION_LIMIT_DEFAULT : nLimit;
}

int CRevisionList::BeginAction(const CDvdChange& change, int nLimit, CDvdObserver* pObserver)
{
    nLimit = ClampLimit(nLimit);

    // An edit after undo makes the undone revisions unreachable.
    if (CanRedo())
        m_revisions.SetSize(uint32_t(m_nCurrentRevision + 1));
    if (m_nCurrentRevision < m_nExportedRevision)
        m_nExportedRevision = -1;

    // With a limit the copy made below is one of the kept revisions, so one
    // more goes; without one only the live revision stays.
    int nDropped = 0;
    if (m_nCurrentRevision >= nLimit)
        nDropped = m_nCurrentRevision - nLimit + (nLimit != 0 ? 1 : 0);
    if (nDropped > 0)
    {
        CDvdRevision** ppData = m_revisions.GetData();
        const uint32_t nSize = m_revisions.GetSize();
        for (int i = 0; i < nDropped; ++i)
        {
            delete ppData[i];
            ppData[i] = nullptr;
        }
        std::memmove(ppData, ppData + nDropped, (nSize - uint32_t(nDropped)) * sizeof(CDvdRevision*));
        for (uint32_t i = nSize - uint32_t(nDropped); i < nSize; ++i)
            ppData[i] = nullptr;
        m_revisions.SetSize(nSize - uint32_t(nDropped));
        m_nCurrentRevision -= nDropped;
        m_nExportedRevision = m_nExportedRevision - nDropped < 0 ? -1 : m_nExportedRevision - nDropped;
    }

    CDvdRevision& live = GetCurrent();
    CString strOldDescription = live.m_strDescription;
    CString strOldPath = live.m_strPath;
    live.m_strDescription = change.strAction;
    live.m_strPath = change.strPath;

    if (nLimit > 0)
    {
        CDvdRevision* pBefore = new CDvdRevision{live.m_dvd, strOldDescription, strOldPath};
        pBefore->m_dvd.SetObserver(pObserver);
        const uint32_t nSize = m_revisions.GetSize();
        m_revisions.SetSize(nSize + 1);
        CDvdRevision** ppData = m_revisions.GetData();
        std::memmove(ppData + m_nCurrentRevision + 1, ppData + m_nCurrentRevision,
                     (nSize - uint32_t(m_nCurrentRevision)) * sizeof(CDvdRevision*));
        ppData[m_nCurrentRevision] = pBefore;
        ++m_nCurrentRevision;
    }
    return nDropped;
}

bool CRevisionList::Undo()
{
    if (!CanUndo())
        return false;
    --m_nCurrentRevision;
    return true;
}

bool CRevisionList::Redo()
{
    if (!CanRedo())
        return false;
    ++m_nCurrentRevision;
    return true;
}

void CRevisionList::SetCurrentIndex(int nIndex)
{
    if (nIndex >= GetSize())
        nIndex = GetSize() - 1;
    m_nCurrentRevision = nIndex < 0 ? 0 : nIndex;
}
