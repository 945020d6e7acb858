/*
 * Fills a tree-list pane from the active view's document: one top-level item per revision, oldest
 * first, and under the current revision the view's visited places. Refill records the view and
 * document that SelectItem later acts on, and ForgetView clears them when that view goes. Item
 * data carries the revision index on top-level items and the history index on place items.
 * SelectItem reads that data to make another revision current or to move the view to a place, then
 * greys what lies beyond it.
 */
#include "DvdGui/source/HistoryTreeCtrl.h"

#include "DvdGui/source/DvdDoc.h"
#include "DvdGui/source/DvdView.h"

namespace
{
const DWORD kStyle = 0x4000C1;
// Image 6 marks the current revision; every other revision and every place item uses image 4.
const int kCurrentImage = 6;
const int kOtherImage = 4;
} // namespace

IMPLEMENT_DYNCREATE(CHistoryTreeCtrl, CTreeListCtrl)

BEGIN_MESSAGE_MAP(CHistoryTreeCtrl, CTreeListCtrl)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CHistoryTreeCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CTreeListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Set before SetFont(nullptr), so a font is already in place if the parent supplies none.
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    SetStyle(kStyle);
    SetExtendedStyle(1);
    // the parent's font; the stock one stays when it has none
    SetFont(nullptr);
    InsertColumn("States", 0x504144);
    return 0;
}

void CHistoryTreeCtrl::Refill()
{
    // Everything is cleared first, so the early returns leave an empty pane with no view or
    // document, and SelectItem then does nothing.
    DeleteAllItems();
    m_pView = nullptr;
    m_pDoc = nullptr;
    CDvdView* pView = CDvdView::GetActiveDvdView();
    if (pView == nullptr)
    {
        Invalidate();
        return;
    }
    m_pView = pView;
    m_pDoc = pView->GetDocument();
    if (m_pDoc == nullptr)
    {
        Invalidate();
        return;
    }
    CRevisionList& revisions = m_pDoc->GetRevisions();
    const int nCurrent = revisions.GetCurrentIndex();
    CTreeListItem* pSelect = nullptr;
    for (int i = 0; i < revisions.GetSize(); ++i)
    {
        const CDvdRevision* pRevision = revisions[i];
        CString text = pRevision->m_strDescription;
        if (!pRevision->m_strPath.IsEmpty())
        {
            CString path;
            // For example, a description "hide" with path "VTS 1" is shown as "hide in VTS 1".
            path.Format(" in %s", static_cast<LPCSTR>(pRevision->m_strPath));
            text += path;
        }
        CTreeListItem* pItem = InsertItem(text, TLIS_EXPANDED | TLIS_CHILDRENKNOWN, TLI_ROOT, TLI_LAST);
        const int nImage = i == nCurrent ? kCurrentImage : kOtherImage;
        pItem->SetImages(nImage, nImage, nImage, nImage);
        pItem->m_dwData = DWORD_PTR(i);
        // Revisions after the current one (the redo range) are grey.
        if (i > nCurrent)
            pItem->SetTextColor(HISTORY_LATER_COLOR, -1);
        if (i != nCurrent)
            continue;
        pSelect = pItem;
        const CLocationHistory& history = pView->GetCurrentHistory();
        const int nPosition = history.GetPosition();
        // Starts at 1: entry 0 is where the revision was entered, reached by choosing the revision
        // item itself.
        for (int j = 1; j < history.GetCount(); ++j)
        {
            CTreeListItem* pPlace =
                InsertItem(history.GetAt(j).name, TLIS_EXPANDED | TLIS_CHILDRENKNOWN, pItem, TLI_LAST);
            pPlace->SetImages(kOtherImage, kOtherImage, kOtherImage, kOtherImage);
            pPlace->m_dwData = DWORD_PTR(j);
            if (j > nPosition)
                pPlace->SetTextColor(HISTORY_LATER_COLOR, -1);
            // With history position 0, pSelect stays on the revision item.
            if (j == nPosition)
                pSelect = pPlace;
        }
    }
    // Runs through the override below, which returns early because the selected item is already
    // current, so a refill changes no revision or place.
    SelectItem(pSelect, 0, false, false);
    Invalidate();
}

void CHistoryTreeCtrl::ForgetView(const CDvdView* pView)
{
    // Only the view this pane lists is forgotten; others are ignored.
    if (pView == nullptr || pView != m_pView)
        return;
    m_pView = nullptr;
    m_pDoc = nullptr;
    // The window may already be destroyed when the view goes.
    if (m_hWnd != nullptr)
    {
        DeleteAllItems();
        Invalidate();
    }
}

void CHistoryTreeCtrl::SelectItem(CTreeListItem* pItem, int nColumn, bool bCtrl, bool bShift)
{
    CTreeListCtrl::SelectItem(pItem, nColumn, bCtrl, bShift);
    CTreeListItem* pSelected = (GetStyle() & TLC_MULTIPLESELECT) != 0 ? GetSelectedItem() : GetCaretItem();
    if (pSelected == nullptr || m_pView == nullptr || m_pDoc == nullptr)
        return;

    CTreeListItem* pRevisionItem = pSelected;
    int nIndex = 0;
    // A place item's parent is a revision item; a revision's parent is the root or null.
    if (pSelected->m_pParent != nullptr && pSelected->m_pParent != GetRootItem())
    {
        pRevisionItem = pSelected->m_pParent;
        nIndex = int(pSelected->m_dwData);
        if (nIndex == m_pView->GetHistoryPosition())
            return;
    }
    else
    {
        const int nRevision = int(pSelected->m_dwData);
        if (nRevision != m_pDoc->GetRevisions().GetCurrentIndex())
        {
            // refreshes the views and, through them, this pane
            m_pDoc->SetCurrentRevision(nRevision);
            return;
        }
        // The current revision's own item stands for history entry 0; when the view is already
        // there, nothing changes.
        if (m_pView->GetHistoryPosition() == 0)
            return;
    }

    m_pView->GoToLocation(nIndex);
    // For example, choosing the revision item while at position 1 gives nIndex 0, so place 1 turns
    // grey; choosing place 1 afterwards gives it back its default colour.
    for (CTreeListItem* pChild = pRevisionItem->m_pChild; pChild != nullptr; pChild = pChild->m_pNext)
    {
        if (int(pChild->m_dwData) > nIndex)
            pChild->SetTextColor(HISTORY_LATER_COLOR, -1);
        else
            pChild->ResetTextColor(-1);
    }
    Invalidate();
}
