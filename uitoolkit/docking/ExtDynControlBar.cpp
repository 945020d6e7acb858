// Containers and their nested dock bars: the visible layout a container
// divides its size by, its minimal size, the queries its panes answer
// together, and its dissolving when one pane or none is left.
#include "uitoolkit/docking/ExtDynControlBar.h"

#include "uitoolkit/core/ExtDockContainerLayout.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

#include <algorithm>

// Every dock bar recurses into the containers docked in its rows, so a layout or collapse that
// starts at a frame side reaches every nested level. A container builds its nested dock bar in
// OnCreate and moves it inside itself. That nested dock bar groups its visible panes into rows
// split by null entries, shares its client size among them through the kxdock distribution calls,
// and writes the results back into each pane's docked size before moving the windows. The
// container takes its minimal size and its capability answers from those panes. When fewer than
// two entries remain, DissolveContainer puts the remaining pane, if there is one, into the
// container's slot in the holding dock bar and destroys the container.
IMPLEMENT_DYNAMIC(CExtDockDynBar, CExtDockBar)
IMPLEMENT_DYNCREATE(CExtDynControlBar, CExtControlBar)

BEGIN_MESSAGE_MAP(CExtDockDynBar, CExtDockBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CExtDynControlBar, CExtControlBar)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace
{

// Returns the entry as a container only if it is a bar entry of the container class, is resizable,
// has no fixed dock style and already has its nested dock bar. Otherwise it returns null, so
// callers skip separators, fixed bars and containers that are still being created.
CExtDynControlBar* AsContainer(void* pEntry)
{
    if (!kxdock::IsBarEntry(pEntry))
        return nullptr;
    auto* pBar = static_cast<CControlBar*>(pEntry);
    if (!pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
        return nullptr;
    auto* pContainer = static_cast<CExtDynControlBar*>(pBar);
    if (pContainer->IsFixedMode() || pContainer->IsFixedDockStyle() || pContainer->m_pNestedDockBar == nullptr)
        return nullptr;
    return pContainer;
}

// The containers docked in a row array, collected first: dissolving one
// changes the array.
void CollectContainers(const CPtrArray& arr, CArray<CExtDynControlBar*, CExtDynControlBar*>& arrOut, bool bVisibleOnly)
{
    // Index 0 is skipped, as in every walk of m_arrBars in this file, because the entries start at
    // 1.
    for (INT_PTR i = 1; i < arr.GetSize(); ++i)
        if (CExtDynControlBar* pContainer = AsContainer(arr[i]))
            if (!bVisibleOnly || pContainer->IsVisible())
                arrOut.Add(pContainer);
}

// A null object, an object with no handle, or a handle that no longer names a window all count as
// not live.
bool IsLiveWindow(CWnd* pWnd)
{
    return pWnd != nullptr && pWnd->m_hWnd != nullptr && ::IsWindow(pWnd->m_hWnd);
}

// Whether the object that had this window still has it, asked without
// reaching the object, which may be gone with the window.
bool StillHasWindow(const CWnd* pWnd, HWND hWnd)
{
    // FromHandlePermanent finds only objects in the permanent map, so a handle that has been
    // reused by another object yields false.
    return hWnd != nullptr && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == pWnd;
}

// The extents of the layout's panes across and along their rows.
kxdock::ContainerRows PaneRows(const CExtDockDynBar::RowLayout_t& layout, bool bHorz)
{
    // There is one ContainerRow for each layout row, filled in the same order, so index r refers
    // to the same row in both.
    kxdock::ContainerRows rows(static_cast<size_t>(layout.m_arrRows.GetSize()));
    for (INT_PTR r = 0; r < layout.m_arrRows.GetSize(); ++r)
        for (INT_PTR i = 0; i < layout.m_arrRows[r]->m_arrBars.GetSize(); ++i)
        {
            const CExtControlBar* pPane = layout.m_arrRows[r]->m_arrBars[i];
            kxdock::ContainerPane pane;
            // In horizontal rows the thickness is the height and the length is the width; vertical
            // rows swap the two. For example, a pane docked at 200x80 in horizontal rows gives
            // thickness 80 and length 200.
            pane.nThickness = bHorz ? pPane->m_sizeDockedH.cy : pPane->m_sizeDockedV.cx;
            pane.nLength = bHorz ? pPane->m_sizeDockedH.cx : pPane->m_sizeDockedV.cy;
            pane.nMinThickness = bHorz ? pPane->GetMinimalHeight() : pPane->GetMinimalWidth();
            pane.nMinLength = bHorz ? pPane->GetMinimalWidth() : pPane->GetMinimalHeight();
            rows[static_cast<size_t>(r)].panes.push_back(pane);
        }
    return rows;
}

} // namespace

// ---- the recursion of every dock bar into its containers ----

void CExtDockBar::UpdateNestedLayout()
{
    // The flag stops the walk from starting again if a nested update leads back to this dock bar.
    if (m_bLayoutLocked || m_bUpdatingNested)
        return;
    m_bUpdatingNested = true;
    CArray<CExtDynControlBar*, CExtDynControlBar*> arrContainers;
    // The containers are gathered before recursing, because a nested update may change m_arrBars.
    CollectContainers(m_arrBars, arrContainers, true);
    for (INT_PTR i = 0; i < arrContainers.GetSize(); ++i)
        arrContainers[i]->m_pNestedDockBar->UpdateNestedLayout();
    m_bUpdatingNested = false;
}

// Collapses from the top down; each nested dock bar decides for itself whether its container
// survives.
void CExtDockBar::CollapseNestedContainers()
{
    if (m_bLayoutLocked)
        return;
    CArray<CExtDynControlBar*, CExtDynControlBar*> arrContainers;
    CollectContainers(m_arrBars, arrContainers, true);
    // FindBar checks again that the container is still docked here, because collapsing an earlier
    // container may already have dissolved or moved this one.
    for (INT_PTR i = 0; i < arrContainers.GetSize(); ++i)
        if (FindBar(arrContainers[i]) > 0)
            arrContainers[i]->m_pNestedDockBar->CollapseNestedContainers();
}

// ---- nested dock bar ----

CExtDockDynBar::RowLayout_t::~RowLayout_t()
{
    // The layout owns the row items that BuildVisibleLayout allocates with new.
    for (INT_PTR i = 0; i < m_arrRows.GetSize(); ++i)
        delete m_arrRows[i];
}

CExtDockDynBar::CExtDockDynBar(UINT nCircleNo) : CExtDockBar(nCircleNo), m_bRemovedFromFrameList(false)
{
    // With auto-delete set, the object is freed together with its window; DissolveContainer and
    // OnCreate both rely on this.
    m_bAutoDelete = TRUE;
}

bool CExtDockDynBar::IsHorzRows() const
{
    // Without a window the id counts as top, so the rows are horizontal. The id is the container's
    // own, given at creation in OnCreate.
    const UINT nId = m_hWnd != nullptr ? static_cast<UINT>(GetDlgCtrlID()) : AFX_IDW_DOCKBAR_TOP;
    return nId == AFX_IDW_DOCKBAR_TOP || nId == AFX_IDW_DOCKBAR_BOTTOM;
}

CExtControlBar* CExtDockDynBar::GetContainer() const
{
    // Returns null when there is no window or when the parent is not a container.
    CWnd* pParent = m_hWnd != nullptr ? CWnd::FromHandlePermanent(::GetParent(m_hWnd)) : nullptr;
    return pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CExtDynControlBar))
               ? static_cast<CExtControlBar*>(pParent)
               : nullptr;
}

CDockBar* CExtDockDynBar::GetHoldingDockBar() const
{
    CExtControlBar* pContainer = GetContainer();
    return pContainer != nullptr ? pContainer->m_pDockBar : nullptr;
}

void CExtDockDynBar::BuildVisibleLayout(RowLayout_t& layout) const
{
    // A null pRow means the next visible pane opens a new row.
    VisibleLayoutItem_t* pRow = nullptr;
    for (INT_PTR i = 1; i < m_arrBars.GetSize(); ++i)
    {
        void* pEntry = m_arrBars[i];
        if (pEntry == nullptr)
        {
            // A null entry closes the current row. Rows are created only when a visible pane
            // arrives, so runs of separators around hidden panes produce no empty rows.
            if (i != m_arrBars.GetSize() - 1 && pRow != nullptr && pRow->m_arrBars.GetSize() > 0)
                pRow = nullptr;
            continue;
        }
        if (!kxdock::IsBarEntry(pEntry))
            continue;
        auto* pBar = static_cast<CControlBar*>(pEntry);
        // Hidden bars and bars outside the toolkit class take no room in the layout.
        if (!pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) || !pBar->IsVisible())
            continue;
        if (pRow == nullptr)
        {
            pRow = new VisibleLayoutItem_t;
            layout.m_arrRows.Add(pRow);
        }
        auto* pPane = static_cast<CExtControlBar*>(pBar);
        pRow->m_arrBars.Add(pPane);
        ++layout.m_nVisibleCount;
    }
    // The row and total figures come from the panes' stored docked sizes, not from their current
    // windows.
    const kxdock::ContainerRows rows = PaneRows(layout, IsHorzRows());
    for (INT_PTR r = 0; r < layout.m_arrRows.GetSize(); ++r)
    {
        const kxdock::ContainerRow& row = rows[static_cast<size_t>(r)];
        layout.m_arrRows[r]->m_nRowThickness = row.Thickness();
        layout.m_arrRows[r]->m_nRowMinThickness = row.MinThickness();
        layout.m_arrRows[r]->m_nRowLength = row.Length();
    }
    const kxdock::ContainerTotals totals = kxdock::SumContainerRows(rows);
    layout.m_nTotalThickness = totals.nThickness;
    layout.m_nTotalMinThickness = totals.nMinThickness;
    layout.m_nMaxMinLength = totals.nMaxMinLength;
}

CSize CExtDockDynBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    RowLayout_t layout;
    BuildVisibleLayout(layout);
    // If nothing is visible, stretching is not asked for, or the window is zero wide or high, the
    // panes are left alone and the window size is returned unchanged.
    if (layout.m_nVisibleCount == 0 || !bStretch || rcWindow.Width() < 1 || rcWindow.Height() < 1)
        return rcWindow.Size();
    CRect rcClient;
    GetClientRect(&rcClient);
    const bool bHorz = IsHorzRows();

    // The sizes as the panes hold them, divided, and written back.
    kxdock::ContainerRows rows = PaneRows(layout, bHorz);
    // Thickness is first shared across the rows to fill the client's cross extent. Then each row's
    // length is shared along the other extent. Both calls change the pane values held in rows.
    kxdock::DistributeContainerThickness(rows, bHorz ? rcClient.Height() : rcClient.Width());
    for (kxdock::ContainerRow& row : rows)
        kxdock::DistributeContainerLength(row, bHorz ? rcClient.Width() : rcClient.Height());

    // If the deferred batch cannot be started, or any DeferWindowPos call fails, each remaining
    // pane is moved on its own with MoveWindow.
    HDWP hDWP = ::BeginDeferWindowPos(layout.m_nVisibleCount);
    // pos advances along a row by each pane's length, then across by the row's thickness. For
    // example, a horizontal row with panes 120 and 80 wide and 60 thick puts them at (0,0) and
    // (120,0), and the next row starts at (0,60).
    CPoint pos(0, 0);
    for (INT_PTR r = 0; r < layout.m_arrRows.GetSize(); ++r)
    {
        const kxdock::ContainerRow& row = rows[static_cast<size_t>(r)];
        for (INT_PTR i = 0; i < layout.m_arrRows[r]->m_arrBars.GetSize(); ++i)
        {
            CExtControlBar* pPane = layout.m_arrRows[r]->m_arrBars[i];
            const kxdock::ContainerPane& pane = row.panes[static_cast<size_t>(i)];
            // The new size is stored as the pane's docked size for this orientation, so later
            // layouts and minimal-size queries start from it.
            CSize& size = bHorz ? pPane->m_sizeDockedH : pPane->m_sizeDockedV;
            size = bHorz ? CSize(pane.nLength, pane.nThickness) : CSize(pane.nThickness, pane.nLength);
            const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
            if (hDWP != nullptr)
                hDWP = ::DeferWindowPos(hDWP, pPane->m_hWnd, nullptr, pos.x, pos.y, size.cx, size.cy, nFlags);
            if (hDWP == nullptr)
                pPane->MoveWindow(pos.x, pos.y, size.cx, size.cy, TRUE);
            (bHorz ? pos.x : pos.y) += bHorz ? size.cx : size.cy;
        }
        (bHorz ? pos.y : pos.x) += row.Thickness();
        (bHorz ? pos.x : pos.y) = 0;
    }
    if (hDWP != nullptr)
        ::EndDeferWindowPos(hDWP);
    // Children are repositioned only after the whole batch of moves has been applied.
    for (INT_PTR r = 0; r < layout.m_arrRows.GetSize(); ++r)
        for (INT_PTR i = 0; i < layout.m_arrRows[r]->m_arrBars.GetSize(); ++i)
            layout.m_arrRows[r]->m_arrBars[i]->RepositionChild(-1, -1, true);
    // The dock bar's own size is set by its container; this call only places the panes inside it.
    return rcWindow.Size();
}

CExtDynAutoHideArea* CExtDockDynBar::GetAutoHideArea() const
{
    // Returns null when the container is not docked or its holder is not a toolkit dock bar.
    CDockBar* pHolding = GetHoldingDockBar();
    return pHolding != nullptr && pHolding->IsKindOf(RUNTIME_CLASS(CExtDockBar))
               ? static_cast<CExtDockBar*>(pHolding)->GetAutoHideArea()
               : nullptr;
}

bool CExtDockDynBar::LockLayout(bool bLock)
{
    // The lock also goes to the holding dock bar, so the layout one level up is held too. The
    // value returned is this bar's previous state.
    const bool bWas = CExtDockBar::LockLayout(bLock);
    CDockBar* pHolding = GetHoldingDockBar();
    if (pHolding != nullptr && pHolding->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
        static_cast<CExtDockBar*>(pHolding)->LockLayout(bLock);
    return bWas;
}

void CExtDockDynBar::UpdateNestedLayout()
{
    // CalcFixedLayout needs a window, so a bar without one does nothing.
    if (m_bLayoutLocked || m_bUpdatingNested || m_hWnd == nullptr)
        return;
    m_bUpdatingNested = true;
    // The flag is set only around CalcFixedLayout and is cleared before the base call. The base
    // call checks the same flag, and it must be clear for the base to recurse into deeper
    // containers.
    CalcFixedLayout(TRUE, IsHorzRows());
    m_bUpdatingNested = false;
    CExtDockBar::UpdateNestedLayout();
}

// Appends to arrBars without clearing it. Hidden panes are included, unlike in BuildVisibleLayout.
void CExtDockDynBar::CollectBars(CArray<CExtControlBar*, CExtControlBar*>& arrBars)
{
    for (INT_PTR i = 1; i < m_arrBars.GetSize(); ++i)
        if (kxdock::IsBarEntry(m_arrBars[i]) &&
            static_cast<CControlBar*>(m_arrBars[i])->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
            arrBars.Add(static_cast<CExtControlBar*>(m_arrBars[i]));
}

// Counts every non-null entry, including entries that are not bars, and keeps the first bar entry.
// Entries [_, A, null, B] give two, so the container stays. [_, A, null] gives one, and A replaces
// the container. Entries that include no bar dissolve the container with a null pane.
void CExtDockDynBar::CollapseNestedContainers()
{
    if (m_bLayoutLocked)
        return;
    // Any control bar may sit here, not only the toolkit's panes.
    CControlBar* pPane = nullptr;
    int nEntries = 0;
    for (INT_PTR i = 1; i < m_arrBars.GetSize(); ++i)
    {
        void* pEntry = m_arrBars[i];
        if (pEntry == nullptr)
            continue;
        ++nEntries;
        if (pPane == nullptr && kxdock::IsBarEntry(pEntry))
            pPane = static_cast<CControlBar*>(pEntry);
    }
    if (pPane != nullptr && nEntries >= 2)
    {
        CExtDockBar::CollapseNestedContainers();
        return;
    }
    DissolveContainer(pPane);
}

void CExtDockDynBar::DissolveContainer(CControlBar* pPane)
{
    // Does nothing unless this dock bar sits in a container that is itself held by a dock bar.
    CExtControlBar* pContainer = GetContainer();
    CDockBar* pHolding = GetHoldingDockBar();
    if (pContainer == nullptr || pHolding == nullptr)
        return;
    CFrameWnd* pDockSite = m_pDockSite;
    CFrameWnd* pParentFrame = GetParentFrame();
    const bool bInFloatingFrame = pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd));
    // A floating mini-frame is flagged for idle layout instead of getting the DelayRecalcLayout
    // call further down.
    if (bInFloatingFrame)
        pParentFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
    // A position above 0 means the container has a slot in the holder's rows.
    const int nPos = pHolding->FindBar(pContainer);
    // Taking an emptied container out of a floating frame's dock bar may
    // end the frame, and with it the container, this dock bar and the
    // holding dock bar: from there on only their handles are asked.
    const HWND hContainer = pContainer->m_hWnd;
    const HWND hNested = m_hWnd;
    const HWND hHolding = pHolding->m_hWnd;
    if (pPane != nullptr)
    {
        // A pane can take the container's place only if the container has a slot.
        if (nPos <= 0)
            return;
        CRect rcContainer;
        pContainer->GetWindowRect(&rcContainer);
        // The pane takes the container's exact slot, so the holder's row order and separators stay
        // as they were.
        pHolding->m_arrBars[nPos] = pPane;
        pPane->m_pDockBar = pHolding;
        // A resizable pane takes the container's size and side; another
        // control bar keeps its own.
        auto* pExtPane = pPane->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pPane) : nullptr;
        if (pExtPane != nullptr && !pExtPane->IsFixedMode())
        {
            const bool bHolderHorz = (pHolding->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
            (bHolderHorz ? pExtPane->m_sizeDockedH : pExtPane->m_sizeDockedV) = rcContainer.Size();
            // The pane keeps its other style bits but takes the container's alignment and floating
            // bits, with all borders set.
            pExtPane->SetBarStyle((pExtPane->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING)) |
                                  (pContainer->m_dwStyle & (CBRS_ALIGN_ANY | CBRS_FLOATING)) | CBRS_BORDER_ANY);
        }
        // This dock bar is reset to only its index-0 null, so the moved pane is no longer listed
        // here.
        m_arrBars.RemoveAll();
        m_arrBars.Add(nullptr);
        pPane->SetParent(pHolding);
    }
    // The container is detached from the holder before it is destroyed.
    pContainer->m_pDockBar = nullptr;
    if (pDockSite != nullptr)
        pDockSite->RemoveControlBar(this);
    // With no pane, the container's slot is removed through the base CDockBar version, which
    // bypasses any override in the holder's class.
    if (pPane == nullptr && nPos > 0)
        pHolding->CDockBar::RemoveControlBar(pContainer, -1, -1);
    // The container and this dock bar delete themselves with their windows.
    if (StillHasWindow(pContainer, hContainer))
        pContainer->DestroyWindow();
    if (!bInFloatingFrame && pDockSite != nullptr)
        pDockSite->DelayRecalcLayout();
    // An emptied container only frees room, which the frame's layout hands
    // out; a pane in a container's place may hold containers of its own.
    const bool bHolderLayout = pPane != nullptr || ::IsWindow(hNested);
    // The holder is reached only after its handle is checked, because it may have ended with a
    // floating frame.
    if (bHolderLayout && StillHasWindow(pHolding, hHolding) && pHolding->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
        static_cast<CExtDockBar*>(pHolding)->UpdateNestedLayout();
}

// On its first size message the dock bar leaves the frame's bar list, only once; the flag prevents
// a repeat.
void CExtDockDynBar::OnSize(UINT nType, int cx, int cy)
{
    CExtDockBar::OnSize(nType, cx, cy);
    if (m_bRemovedFromFrameList)
        return;
    // Frame-wide walks reach the panes through the container.
    m_bRemovedFromFrameList = true;
    if (m_pDockSite != nullptr)
        m_pDockSite->RemoveControlBar(this);
}

// ---- container ----

CExtDynControlBar::CExtDynControlBar()
{
    // A container is kept out of the bars menu and is freed together with its window.
    m_bListedInBarsMenu = false;
    m_bAutoDelete = TRUE;
}

CExtDockDynBar* CExtDynControlBar::CreateNestedDockBar()
{
    // Returns a heap object that OnCreate takes over.
    return new CExtDockDynBar(0);
}

int CExtDynControlBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CExtControlBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A tabbed container lays its pages out as a top side's rows, whatever
    // the floating id it was made with.
    if (IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)) && GetDlgCtrlID() == AFX_IDW_DOCKBAR_FLOAT)
        SetDlgCtrlID(AFX_IDW_DOCKBAR_TOP);
    // The dock bar is created under the frame with the container's control id, then moved into the
    // container once creation succeeds.
    m_pNestedDockBar = CreateNestedDockBar();
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP | CBRS_BORDER_ANY;
    // A self-deleting dock bar is gone once its creation failed; another
    // one is left to this container.
    const BOOL bDeletesItself = m_pNestedDockBar->m_bAutoDelete;
    if (!m_pNestedDockBar->Create(GetParent(), dwStyle, static_cast<UINT>(GetDlgCtrlID())))
    {
        if (!bDeletesItself)
            delete m_pNestedDockBar;
        m_pNestedDockBar = nullptr;
        return -1;
    }
    m_pNestedDockBar->SetParent(this);
    EnableToolTips(TRUE);
    return 0;
}

CSize CExtDynControlBar::CalcDynamicLayout(int nLength, DWORD nMode)
{
    // The base size is returned in every case except when no visible pane remains.
    const CSize size = CExtControlBar::CalcDynamicLayout(nLength, nMode);
    // Skips the work during the holder's layout query, when the container is undocked, or when its
    // nested dock bar has no live window.
    if (m_pDockBar == nullptr || m_pDockBar->m_bLayoutQuery || !IsLiveWindow(m_pNestedDockBar))
        return size;
    CExtDockDynBar::RowLayout_t layout;
    m_pNestedDockBar->BuildVisibleLayout(layout);
    // A container with no visible pane hides itself and asks for no room.
    if (layout.m_nVisibleCount == 0)
    {
        if (m_pDockSite != nullptr)
            m_pDockSite->ShowControlBar(this, FALSE, FALSE);
        return CSize(0, 0);
    }
    // Only a container that fills its floating frame lays its panes out
    // here; one nested in another is laid out by the container around it.
    CFrameWnd* pParentFrame = GetParentFrame();
    if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) &&
        pParentFrame == m_pDockBar->GetParent() && !m_pNestedDockBar->m_bLayoutLocked)
        m_pNestedDockBar->UpdateNestedLayout();
    return size;
}

// A container never shows a gripper or caption; the out values are cleared so callers reading them
// see false.
bool CExtDynControlBar::HasGripper(bool* pbCaptionAtTop, bool* pbCaptionShown) const
{
    if (pbCaptionAtTop != nullptr)
        *pbCaptionAtTop = false;
    if (pbCaptionShown != nullptr)
        *pbCaptionShown = false;
    return false;
}

// Toolkit panes are shown or hidden with the delay flag set, so none of them lays out the frame.
// Other bars go straight through the frame. After that the container itself changes, followed by
// one frame layout unless bDelay is set.
void CExtDynControlBar::ShowBar(bool bShow, bool bDelay, int nFlag)
{
    CFrameWnd* pFrame = GetDockingFrame();
    if (pFrame == nullptr)
        return;
    if (m_pNestedDockBar != nullptr)
    {
        CArray<CExtControlBar*, CExtControlBar*> arrPanes;
        m_pNestedDockBar->CollectBars(arrPanes);
        for (INT_PTR i = 0; i < arrPanes.GetSize(); ++i)
            arrPanes[i]->ShowBar(bShow, true, nFlag);
        for (INT_PTR i = 1; i < m_pNestedDockBar->m_arrBars.GetSize(); ++i)
        {
            void* pEntry = m_pNestedDockBar->m_arrBars[i];
            if (kxdock::IsBarEntry(pEntry) &&
                !static_cast<CControlBar*>(pEntry)->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
                pFrame->ShowControlBar(static_cast<CControlBar*>(pEntry), bShow, TRUE);
        }
    }
    pFrame->ShowControlBar(this, bShow, TRUE);
    if (!bDelay)
        if (CFrameWnd* pParentFrame = GetParentFrame())
            pParentFrame->RecalcLayout();
}

CSize CExtDynControlBar::CalcContainerMinSize() const
{
    // Reads the first child window rather than m_pNestedDockBar, so the answer is zero before the
    // nested dock bar is moved in or after it is gone.
    CWnd* pChild = m_hWnd != nullptr ? CWnd::FromHandlePermanent(::GetWindow(m_hWnd, GW_CHILD)) : nullptr;
    if (pChild == nullptr || !pChild->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)))
        return CSize(0, 0);
    auto* pNested = static_cast<CExtDockDynBar*>(pChild);
    CExtDockDynBar::RowLayout_t layout;
    pNested->BuildVisibleLayout(layout);
    // Only the minimal thickness and the largest minimal length are filled in; ContainerMinSize
    // turns them into a size according to the rows' orientation.
    kxdock::ContainerTotals totals;
    totals.nMinThickness = layout.m_nTotalMinThickness;
    totals.nMaxMinLength = layout.m_nMaxMinLength;
    return kxdock::ContainerMinSize(totals, pNested->IsHorzRows());
}

int CExtDynControlBar::GetMinimalWidth() const
{
    return CalcContainerMinSize().cx;
}

int CExtDynControlBar::GetMinimalHeight() const
{
    return CalcContainerMinSize().cy;
}

CSize CExtDynControlBar::GetMinimalFloatingSize() const
{
    return CalcContainerMinSize();
}

// A false base answer decides the result at once. Otherwise every pane in the nested dock bar,
// hidden ones included, must answer true for the same pBar. A container with no panes keeps a true
// base answer.
bool CExtDynControlBar::AllPanesAgree(bool bBase, bool (CExtControlBar::*pQuery)(CExtControlBar*) const,
                                      CExtControlBar* pBar) const
{
    if (!bBase || m_pNestedDockBar == nullptr)
        return bBase;
    CArray<CExtControlBar*, CExtControlBar*> arrPanes;
    m_pNestedDockBar->CollectBars(arrPanes);
    for (INT_PTR i = 0; i < arrPanes.GetSize(); ++i)
        if (!(arrPanes[i]->*pQuery)(pBar))
            return false;
    return true;
}

bool CExtDynControlBar::CanResizeRow(CExtControlBar* pBar) const
{
    return AllPanesAgree(CExtControlBar::CanResizeRow(pBar), &CExtControlBar::CanResizeRow, pBar);
}

bool CExtDynControlBar::CanResizeInRow(CExtControlBar* pBar) const
{
    return AllPanesAgree(CExtControlBar::CanResizeInRow(pBar), &CExtControlBar::CanResizeInRow, pBar);
}

bool CExtDynControlBar::CanDrag(CExtControlBar* pBar) const
{
    return AllPanesAgree(CExtControlBar::CanDrag(pBar), &CExtControlBar::CanDrag, pBar);
}

bool CExtDynControlBar::CanDockAsTabWith(CExtControlBar* pBar) const
{
    // Unlike the other queries, a missing nested dock bar makes this one false instead of passing
    // the base answer through.
    if (!CExtControlBar::CanDockAsTabWith(pBar) || m_pNestedDockBar == nullptr)
        return false;
    return AllPanesAgree(true, &CExtControlBar::CanDockAsTabWith, pBar);
}

bool CExtDynControlBar::CanToggleDocking(CExtControlBar* pBar) const
{
    return AllPanesAgree(CExtControlBar::CanToggleDocking(pBar), &CExtControlBar::CanToggleDocking, pBar);
}

bool CExtDynControlBar::CanShowOptionsMenu(CExtControlBar* pBar) const
{
    return AllPanesAgree(CExtControlBar::CanShowOptionsMenu(pBar), &CExtControlBar::CanShowOptionsMenu, pBar);
}

bool CExtDynControlBar::CanClose(CExtControlBar* pBar) const
{
    return AllPanesAgree(CExtControlBar::CanClose(pBar), &CExtControlBar::CanClose, pBar);
}

bool CExtDynControlBar::CanAutoHide(CExtControlBar* pBar) const
{
    return AllPanesAgree(CExtControlBar::CanAutoHide(pBar), &CExtControlBar::CanAutoHide, pBar);
}

// Applies only to a container whose parent frame is not the dock site, which means a floating
// frame.
CExtControlBar* CExtDynControlBar::GetCaptionSource() const
{
    CFrameWnd* pFloatingFrame = GetParentFrame();
    if (m_pDockSite == nullptr || pFloatingFrame == nullptr || pFloatingFrame == m_pDockSite)
        return nullptr;
    // The first qualifying pane in the dock site's list decides: it is returned if it is alone in
    // the floating frame, and null otherwise. Later panes are not tried.
    POSITION pos = m_pDockSite->m_listControlBars.GetHeadPosition();
    while (pos != nullptr)
    {
        auto* pBar = static_cast<CControlBar*>(m_pDockSite->m_listControlBars.GetNext(pos));
        if (!pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
            continue;
        auto* pPane = static_cast<CExtControlBar*>(pBar);
        // a tabbed container stands for its pages
        const bool bContainer =
            pPane->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)) && !pPane->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar));
        CDockBar* pDockBar = pPane->m_pDockBar;
        if (pPane->m_pDockSite == nullptr || pPane->IsFixedMode() || pPane->IsFixedDockStyle() || bContainer ||
            pPane->GetSafeHwnd() == nullptr || pPane->GetParentFrame() != pFloatingFrame || pPane->IsFloating() ||
            !pPane->IsVisible() || pDockBar == nullptr || !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ||
            pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar)))
            continue;
        return pPane->IsSingleInFloatingFrame() ? pPane : nullptr;
    }
    return nullptr;
}
