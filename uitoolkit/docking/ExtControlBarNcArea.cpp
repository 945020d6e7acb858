// A docked pane's own frame: the caption, the splitter strips between it and
// its neighbours, their hit codes and their painting through the theme.
#include "framework/win/MiniFrameWnd.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <utility>

namespace
{

// The window and client rectangles relative to the window's top-left corner.
void GetRectsAtWindowOrigin(const CWnd* pWnd, CRect& rcWindow, CRect& rcClient)
{
    // The client rectangle is moved to screen coordinates first so that it and the window
    // rectangle share one origin. Both are then shifted by the window's top-left corner. For
    // example, a window at (100,50)-(300,250) whose client area is at (102,70)-(298,248) on screen
    // gives a window of (0,0,200,200) and a client area of (2,20,198,198).
    pWnd->GetWindowRect(&rcWindow);
    pWnd->GetClientRect(&rcClient);
    pWnd->ClientToScreen(&rcClient);
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    // The window rectangle must be shifted last. Its left and top are the offsets for the line
    // above, and once they are zero the client rectangle would no longer move.
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
}

// A resizable toolkit bar.
bool IsResizablePane(CControlBar* pBar)
{
    // A bar of another class counts as not resizable, and so does a toolkit bar in fixed mode such
    // as a tool bar. IsSeparatedInRow uses this to tell panes apart from the bars between them.
    return pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && !static_cast<CExtControlBar*>(pBar)->IsFixedMode();
}

// Whether any visible bar sits in the dock bar's entries [nFrom, nTo).
bool AnyVisibleBar(const CPtrArray& arr, int nFrom, int nTo)
{
    // The loop never reads entry 0, whatever nFrom is, and the array's size caps nTo. This lets
    // callers pass ranges such as [nEnd + 1, size) without checking them. Only entries that
    // kxdock::IsBarEntry accepts are cast and checked for visibility.
    for (int i = std::max(nFrom, 1); i < nTo && i < arr.GetSize(); ++i)
        if (kxdock::IsBarEntry(arr[i]) && static_cast<CControlBar*>(arr[i])->IsVisible())
            return true;
    return false;
}

} // namespace

// Both outputs are cleared first, so every early false return leaves them false. Callers may pass
// nullptr for either one.
bool CExtControlBar::HasGripper(bool* pbCaptionAtTop, bool* pbCaptionShown) const
{
    if (pbCaptionAtTop != nullptr)
        *pbCaptionAtTop = false;
    if (pbCaptionShown != nullptr)
        *pbCaptionShown = false;
    // Only a docked bar with the CBRS_GRIPPER style draws its own caption. A floating bar's
    // caption belongs to its frame.
    if (m_hWnd == nullptr || (m_dwStyle & CBRS_GRIPPER) == 0 || IsFloating())
        return false;
    // A pane alone in the toolkit's floating frame shows the frame's caption
    // instead; another floating frame class does not show it.
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)) && IsSingleInFloatingFrame())
        return false;
    // A page shows its text on its tab and in the container's caption.
    if (GetTabbedContainer() != nullptr && GetTabbedContainer() != this && !m_bAutoHidden)
        return false;
    if (pbCaptionAtTop != nullptr)
        *pbCaptionAtTop = m_bCaptionAlwaysAtTop || IsDockedVertically();
    if (pbCaptionShown != nullptr)
        *pbCaptionShown = true;
    return true;
}

// The answer is true when no other qualifying pane is visible in the same floating frame. It is
// false outright for a fixed-mode, hidden or undocked bar, or when the parent frame is not a
// CMiniFrameWnd.
bool CExtControlBar::IsSingleInFloatingFrame() const
{
    if (m_pDockSite == nullptr || !IsVisible() || m_bFixedMode)
        return false;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == nullptr || !pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        return false;
    // A tabbed container counts as one pane; its pages and plain containers
    // are not panes of the frame.
    for (POSITION pos = m_pDockSite->m_listControlBars.GetHeadPosition(); pos != nullptr;)
    {
        auto* pOther = static_cast<CControlBar*>(m_pDockSite->m_listControlBars.GetNext(pos));
        if (pOther == this || !pOther->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
            continue;
        auto* pPane = static_cast<CExtControlBar*>(pOther);
        CDockBar* pDockBar = pPane->m_pDockBar;
        if (pPane->m_bFixedMode || pPane->m_pDockSite == nullptr || pDockBar == nullptr ||
            (pPane->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)) &&
             !pPane->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar))) ||
            pPane->GetParentFrame() != pFrame || !::IsWindow(pDockBar->GetSafeHwnd()) ||
            !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) || pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar)) ||
            !pPane->IsVisible())
            continue;
        // Any single other pane that survives the filters above means this bar is not alone.
        return false;
    }
    return true;
}

// All four flags start true, and fixed-mode bars, bars without a dock site and bars outside a
// CExtDockBar keep all four strips. Each flag that ends up true lets OnNcCalcSize cut the strip on
// that edge.
void CExtControlBar::GetNcBorderFlags(bool* pbLeft, bool* pbTop, bool* pbRight, bool* pbBottom) const
{
    *pbLeft = *pbTop = *pbRight = *pbBottom = true;
    if (m_bFixedMode || m_pDockSite == nullptr || m_pDockBar == nullptr ||
        !m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
        return;
    // A page of a tabbed container draws no strips of its own. The container's strips frame it.
    if (GetTabbedContainer() != nullptr && GetTabbedContainer() != this)
    {
        *pbLeft = *pbTop = *pbRight = *pbBottom = false;
        return;
    }
    auto* pDockBar = static_cast<CExtDockBar*>(m_pDockBar);
    const CPtrArray& arr = pDockBar->m_arrBars;
    const int nSelf = kxdock::FindEntry(arr, this);
    // A bar not found in its dock bar's array, or found at entry 0, keeps all four strips.
    if (arr.GetSize() <= 1 || nSelf <= 0)
        return;
    int nFirst = 0, nEnd = 0;
    // RowBounds returns the start and end of this bar's row. Every visible bar before nFirst
    // counts as a previous row, and every one after nEnd counts as a next row.
    kxdock::RowBounds(arr, nSelf, &nFirst, &nEnd);
    const bool bFirst = !AnyVisibleBar(arr, nFirst, nSelf);
    const bool bLast = !AnyVisibleBar(arr, nSelf + 1, nEnd);
    const bool bPreviousRow = AnyVisibleBar(arr, 1, nFirst);
    const bool bNextRow = AnyVisibleBar(arr, nEnd + 1, static_cast<int>(arr.GetSize()));
    // bFirst and bLast tell whether a visible bar sits before or after this one in its row.
    // bPreviousRow and bNextRow tell whether any visible row lies before or after this one.
    if (pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)))
    {
        // Inside a container only the neighbours count: the container's own
        // strips separate it from the rest of the frame.
        bool* pbRowStart = pbTop;
        bool* pbRowEnd = pbBottom;
        bool* pbFirst = pbLeft;
        bool* pbLast = pbRight;
        // With vertical rows, the row edges become left and right and the in-row edges become top
        // and bottom. For example, the first of two panes in one horizontal row gets only its
        // right strip, and the second gets only its left strip.
        if (!static_cast<CExtDockDynBar*>(pDockBar)->IsHorzRows())
        {
            std::swap(pbRowStart, pbFirst);
            std::swap(pbRowEnd, pbLast);
        }
        *pbRowStart = bPreviousRow;
        *pbRowEnd = bNextRow;
        *pbFirst = !bFirst;
        *pbLast = !bLast;
        return;
    }
    // The outermost circle keeps its strips against the frame's edge.
    if (pDockBar->GetCircleNo() < 1)
        return;
    // On each side, only the edge that faces the previous or next row and the two edges along the
    // row are decided. For example, a pane alone in circle 1 at the top ends with left, top and
    // right false, and its bottom strip stays true.
    switch (pDockBar->GetDlgCtrlID())
    {
    case AFX_IDW_DOCKBAR_TOP:
        *pbTop = bPreviousRow;
        *pbLeft = !bFirst;
        *pbRight = !bLast;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        *pbBottom = bNextRow;
        *pbLeft = !bFirst;
        *pbRight = !bLast;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        *pbLeft = bPreviousRow;
        *pbTop = !bFirst;
        *pbBottom = !bLast;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        *pbRight = bNextRow;
        *pbTop = !bFirst;
        *pbBottom = !bLast;
        break;
    default: break;
    }
}

// The answer is true when the bar just before this one in its row is not a resizable pane but an
// earlier bar in the row is. For the row First, Tool, Second, Second is at index 2, Tool fails the
// test and First passes it, so Second gets a leading strip. A bar at index 0, or one not found, is
// never separated.
bool CExtControlBar::IsSeparatedInRow() const
{
    CArray<CControlBar*, CControlBar*> arrRow;
    int nIndex = -1;
    CollectRowBars(arrRow, nullptr, &nIndex);
    if (nIndex <= 0)
        return false;
    if (IsResizablePane(arrRow[nIndex - 1]))
        return false;
    for (int i = 0; i < nIndex - 1; ++i)
        if (IsResizablePane(arrRow[i]))
            return true;
    return false;
}

// When the custom non-client area is not enabled, nothing is sent and the caller does its own
// work.
bool CExtControlBar::SendCustomNcAreaQuery(CUSTOM_NC_AREA_QUERY_DATA& query)
{
    if (!IsCustomNcAreaEnabled())
        return false;
    // A bar in a dialog asks the window that holds it.
    CWnd* pTarget = m_pDockSite;
    if (pTarget == nullptr)
        pTarget = GetOwner();
    if (pTarget == nullptr)
        pTarget = GetParent();
    if (pTarget == nullptr)
        return false;
    // SendMessage returns only after the handler has run, so the query can live on the caller's
    // stack. The handler claims the query by setting bit 0 of m_nFlags.
    pTarget->SendMessage(g_nMsgCustomNcAreaQuery, reinterpret_cast<WPARAM>(&query));
    return (query.m_nFlags & 1) != 0;
}

void CExtControlBar::OnNcCalcSize(RECT& rcProposed)
{
    bool bLeft = true, bTop = true, bRight = true, bBottom = true;
    GetNcBorderFlags(&bLeft, &bTop, &bRight, &bBottom);
    // Every strip and the caption are cleared first, so a strip that is not cut in this pass stays
    // empty and OnNcHitTestAt no longer finds it.
    m_rectCaption.SetRectEmpty();
    m_rectRowSplitter.SetRectEmpty();
    m_rectTrailingSplitter.SetRectEmpty();
    m_rectLeadingSplitter.SetRectEmpty();
    CUSTOM_NC_AREA_QUERY_DATA query;
    query.m_pBar = this;
    // The answer is ignored here. The query only tells the handler that the size is being
    // computed, and the layout below always runs.
    SendCustomNcAreaQuery(query);

    // tx is the frame width and ty the frame height. The non-client size starts at them, and the
    // caption adds to one of the two further down.
    const int tx = m_nFrameWidth, ty = m_nFrameHeight;
    m_nNcWidth = tx;
    m_nNcHeight = ty;
    bool bCaptionAtTop = false;
    const bool bCaption = HasGripper(&bCaptionAtTop);

    // Everything below is in window coordinates.
    const CPoint ptOrigin(rcProposed.left, rcProposed.top);
    CRect r(rcProposed);
    r.OffsetRect(-ptOrigin);
    const int w = r.Width(), h = r.Height();
    // Where the caption starts, past the strips cut before it.
    CPoint ptCaption(0, 0);
    // Fixed-mode bars such as tool bars get no strips. The theme trims their client rectangle
    // instead.
    if (!m_bFixedMode)
    {
        const bool bSeparated = IsSeparatedInRow();
        switch (GetDockBarCtrlId())
        {
        case AFX_IDW_DOCKBAR_TOP:
        case AFX_IDW_DOCKBAR_BOTTOM:
            if (bRight)
            {
                m_rectTrailingSplitter.SetRect(r.right - tx, r.top, r.right, r.bottom);
                r.right -= tx;
            }
            // A pane docked at the top gives up its bottom edge to the strip toward the next row.
            // A pane docked at the bottom gives up its top edge and moves its caption down by ty,
            // so the caption starts below that strip.
            if (IsDockedAtTop() && bBottom)
            {
                r.bottom -= ty;
                m_rectRowSplitter.SetRect(0, r.bottom, w, r.bottom + ty);
            }
            else if (IsDockedAtBottom() && bTop)
            {
                m_rectRowSplitter.SetRect(0, r.top, w, r.top + ty);
                r.top += ty;
                ptCaption.y += ty;
            }
            if (bSeparated)
            {
                // The leading strip spans r as it stands after the row strip was cut. For a bottom
                // pane with tx 6 and ty 3, the row strip is (0,0,w,3) and the leading strip is
                // (0,3,6,h).
                m_rectLeadingSplitter.SetRect(r.left, r.top, r.left + tx, r.bottom);
                r.left += tx;
                ptCaption.x += tx;
            }
            break;
        case AFX_IDW_DOCKBAR_LEFT:
        case AFX_IDW_DOCKBAR_RIGHT:
            if (bBottom)
            {
                m_rectTrailingSplitter.SetRect(r.left, r.bottom - ty, r.right, r.bottom);
                r.bottom -= ty;
            }
            // The client area gives up the frame height for a strip the
            // frame width thick, across the row as along it.
            if (IsDockedAtLeft() && bRight)
            {
                // For example, with tx 6 and ty 3, a right pane's row strip is (0,0,6,h). The
                // client area starts at x 3, and the caption starts at x 6.
                r.right -= ty;
                m_rectRowSplitter.SetRect(r.right, 0, r.right + tx, h);
            }
            else if (IsDockedAtRight() && bLeft)
            {
                // The caption clears the whole strip.
                m_rectRowSplitter.SetRect(r.left, 0, r.left + tx, h);
                r.left += ty;
                ptCaption.x += tx;
            }
            if (bSeparated)
            {
                // The strip starts at r.left, which has already moved past a right-side row strip.
                // With tx 6 and ty 3, a right pane gets (3,0,w,6), and the client area moves down
                // by only 3.
                m_rectLeadingSplitter.SetRect(r.left, r.top, r.right, r.top + tx);
                r.top += ty;
                ptCaption.y += ty;
            }
            break;
        default: break;
        }
    }
    else
        g_PaintManager->AdjustBarClientRect(this, &r);
    if (bCaption)
    {
        // The theme's margins of a fixed-size bar move neither end of its
        // gripper. A pane's caption runs on to the client area's far end even
        // where it starts past a strip wider than the client area gave up:
        // its buttons line up from that end and stay inside the window.
        const CRect rcRun = m_bFixedMode ? CRect(CPoint(0, 0), r.Size()) : CRect(ptCaption, r.BottomRight());
        if (bCaptionAtTop)
        {
            m_rectCaption.SetRect(rcRun.left, rcRun.top, rcRun.right, rcRun.top + m_nCaptionHeight);
            m_nNcHeight += m_nCaptionHeight;
        }
        else
        {
            // A side caption is m_nCaptionHeight wide and runs the whole height of the run.
            m_rectCaption.SetRect(rcRun.left, rcRun.top, rcRun.left + m_nCaptionHeight, rcRun.bottom);
            m_nNcWidth += m_nCaptionHeight;
        }
        if (m_bFixedMode)
        {
            (bCaptionAtTop ? m_rectCaption.DeflateRect(1, 0) : m_rectCaption.DeflateRect(0, 1));
            switch (GetDockBarCtrlId())
            {
            case AFX_IDW_DOCKBAR_TOP: ++m_rectCaption.top; break;
            case AFX_IDW_DOCKBAR_BOTTOM: --m_rectCaption.bottom; break;
            case AFX_IDW_DOCKBAR_LEFT: ++m_rectCaption.left; break;
            case AFX_IDW_DOCKBAR_RIGHT: --m_rectCaption.right; break;
            default: break;
            }
        }
    }
    // The buttons are created on the first layout only. They are laid out on every pass, after
    // m_rectCaption is set, because their places are taken from it.
    if (m_arrNcButtons.GetSize() == 0)
        CreateNcButtons();
    LayoutNcButtons();
    if (bCaption)
        (bCaptionAtTop ? r.top : r.left) += (bCaptionAtTop ? m_nCaptionHeight : m_nCaptionWidth) + 1;
    // Too little room leaves an empty client area, never a swapped one.
    r.bottom = std::max(r.bottom, r.top);
    r.right = std::max(r.right, r.left);
    r.OffsetRect(ptOrigin);
    rcProposed = r;
}

UINT CExtControlBar::OnNcHitTestAt(CPoint ptScreen) const
{
    // While any bar is being dragged, no part of any pane answers.
    if (GetDraggedBar() != nullptr)
        return HTNOWHERE;
    auto* pSelf = const_cast<CExtControlBar*>(this);
    // Caption buttons are tested before the strips. Any code a button returns other than HTCLIENT
    // wins and marks the hover state.
    const UINT nButtonHit = pSelf->NcButtonsHitTest(ptScreen);
    if (nButtonHit != HTCLIENT)
    {
        pSelf->m_bNcButtonHover = true;
        return nButtonHit;
    }
    // The first hit test away from a button clears the hover state once. It posts a repaint so the
    // button drops its hot look.
    if (m_bNcButtonHover)
    {
        pSelf->m_bNcButtonHover = false;
        pSelf->PostMessage(WM_NCPAINT);
    }
    CRect rcWindow, rcClient;
    GetWindowRect(&rcWindow);
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    // Fixed-mode bars, floating bars and bars with no non-client area answer HTCLIENT everywhere.
    if (m_bFixedMode || IsFloating() || rcWindow == rcClient)
        return HTCLIENT;
    // The point is moved into window coordinates, the same ones OnNcCalcSize used for the strips.
    const CPoint pt(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
    const bool bHorz = IsDockedHorizontally();
    // The row strip is tested first, so where it overlaps the leading strip the row strip's code
    // wins. A top or bottom pane's row strip answers HTBOTTOM on either edge, and a left or right
    // pane's answers HTRIGHT.
    if (m_rectRowSplitter.PtInRect(pt))
        return CanResizeRow(pSelf) ? (bHorz ? HTBOTTOM : HTRIGHT) : HTNOWHERE;
    // A trailing strip answers only when a bar follows in the row and both the row and the edge
    // allow resizing. Otherwise it answers HTNOWHERE, which shows no sizing cursor.
    if (m_rectTrailingSplitter.PtInRect(pt))
        return IsLastInRow(true) || !CanResizeInRow(pSelf) || !CanResizeTrailingEdge() ? HTNOWHERE
                                                                                       : (bHorz ? HTRIGHT : HTBOTTOM);
    if (m_rectLeadingSplitter.PtInRect(pt))
        return IsFirstInRow(true) || !CanResizeInRow(pSelf) || !CanResizeLeadingEdge() ? HTNOWHERE
                                                                                       : (bHorz ? HTLEFT : HTTOP);
    return HTCLIENT;
}

void CExtControlBar::DoPaintNC(CDC* pDC)
{
    CRect rcWindow, rcClient;
    GetRectsAtWindowOrigin(this, rcWindow, rcClient);
    // The client area is excluded so that only the frame, strips and caption are painted.
    pDC->ExcludeClipRect(&rcClient);
    CExtPaintManager* pPM = g_PaintManager.operator->();
    // When the theme inherits the background and manages to paint it, the strips show that
    // background. Otherwise the frame is filled with one theme colour.
    if (!pPM->IsBackgroundInherited(this, 0) || !pPM->PaintInheritedBackground(false, *pDC, this, 0))
        pDC->FillSolidRect(&rcWindow, pPM->GetColor(1000, this, 0));
    const bool bFloating = IsFloating();
    // A tool bar torn off a menu shows no frame while it floats under the cursor.
    const CExtPopupMenuWnd::TEAROFFNOTIFICATON* pTearOff = CExtPopupMenuWnd::TEAROFFNOTIFICATON::g_pActive;
    // The frame is skipped only while a fixed-mode bar floats as the active tear-off of a menu.
    if (!(bFloating && m_bFixedMode && pTearOff != nullptr && pTearOff->m_pBar == this))
    {
        CExtPaintManager::BarFrameParams frame(this, rcWindow, rcClient, bFloating, !m_bFixedMode, !m_bFixedMode);
        pPM->PaintBarFrame(*pDC, frame);
    }

    bool bCaptionAtTop = false;
    // Floating bars and bars without a gripper stop after the frame.
    if (!HasGripper(&bCaptionAtTop) || bFloating)
        return;
    CRect rcText = m_rectCaption;
    const bool bSideCaption = IsDockedHorizontally() && !bCaptionAtTop;
    // Side-caption text loses two pixels at each end and moves two pixels left. Top-caption text
    // loses two pixels at each side.
    if (bSideCaption)
    {
        rcText.DeflateRect(0, 2);
        rcText.OffsetRect(-2, 0);
    }
    else
        rcText.DeflateRect(2, 0);
    AdjustCaptionTextRect(rcText);
    CString sText;
    GetBarText(0, sText);
    // Clipping to the caption keeps the text and buttons inside it. The DC is restored afterwards
    // so later painting on it is not clipped.
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&m_rectCaption);
    CExtPaintManager::BarCaptionParams caption(this, m_rectCaption, rcText, m_bFocusInside, false, bSideCaption,
                                               !m_bFixedMode, sText.IsEmpty() ? nullptr : static_cast<LPCTSTR>(sText),
                                               (g_ResourceManager->IsRTL() & 1) != 0);
    pPM->PaintBarCaption(*pDC, caption);
    DrawNcButtons(pDC);
    pDC->RestoreDC(nSaved);
}

void CExtControlBar::LayoutNcButtons()
{
    // Every button is placed, a hidden one too, after the last visible one.
    CExtBarNcAreaButton* pPrev = nullptr;
    // Each button is placed after the last visible one, so a hidden button gets the next free
    // place but does not push the following buttons along. With buttons visible, hidden and
    // visible, both the second and the third are placed next to the first.
    for (INT_PTR i = 0; i < m_arrNcButtons.GetSize(); ++i)
    {
        CExtBarNcAreaButton* pButton = m_arrNcButtons[i];
        pButton->OnNcAreaReposition(pPrev);
        if (pButton->OnQueryVisibility())
            pPrev = pButton;
    }
    if (pPrev == nullptr || (g_ResourceManager->IsRTL() & 1) == 0)
        return;
    // Right to left the row sits at the caption's other end, its order
    // reversed, and leaves the rest of the caption to the text.
    for (INT_PTR i = 0; i < m_arrNcButtons.GetSize(); ++i)
    {
        CExtBarNcAreaButton* pButton = m_arrNcButtons[i];
        CRect rcCaption;
        if (!pButton->OnQueryVisibility() || !pButton->GetBarNcAreaInfo(&rcCaption))
            continue;
        const int nWidth = pButton->m_rc.Width();
        // Each visible button is mirrored across its caption, keeping its width: left =
        // caption.left + caption.right - right. With a caption from 0 to 300, a button at 284..298
        // moves to 2..16. Hidden buttons and buttons without caption info keep their places.
        pButton->m_rc.left = rcCaption.left + rcCaption.right - pButton->m_rc.right;
        pButton->m_rc.right = pButton->m_rc.left + nWidth;
    }
}

void CExtControlBar::AdjustCaptionTextRect(RECT& rcText)
{
    bool bCaptionAtTop = false;
    if (m_arrNcButtons.GetSize() == 0 || (!HasGripper(&bCaptionAtTop) && !IsFloating()))
        return;
    const CExtBarNcAreaButton* pLast = nullptr;
    // The scan runs from the end and stops at the first visible button, which is the button whose
    // place bounds the text.
    for (INT_PTR i = m_arrNcButtons.GetSize() - 1; i >= 0 && pLast == nullptr; --i)
        if (m_arrNcButtons[i]->OnQueryVisibility())
            pLast = m_arrNcButtons[i];
    if (pLast == nullptr)
        return;
    const CRect& rcButton = pLast->m_rc;
    // A side caption's text starts one pixel below that button. A top caption's text ends one
    // pixel before it, or starts one pixel after it when reading right to left. Each bound is
    // clamped so the text rectangle never inverts; for example, a right-to-left last button ending
    // at 31 starts the text at 32.
    if (IsDockedHorizontally() && !bCaptionAtTop && !IsFloating())
        rcText.top = std::min<LONG>(rcButton.bottom + 1, rcText.bottom);
    else if ((g_ResourceManager->IsRTL() & 1) == 0)
        rcText.right = std::max<LONG>(rcButton.left - 1, rcText.left);
    else
        rcText.left = std::min<LONG>(rcButton.right + 1, rcText.right);
}

void CExtControlBar::OnNcPaintBar()
{
    CRect rcWindow, rcClient;
    GetRectsAtWindowOrigin(this, rcWindow, rcClient);
    CWindowDC dcWindow(this);
    dcWindow.ExcludeClipRect(&rcClient);
    {
        CExtMemoryDC dc(&dcWindow, &rcWindow, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
        CUSTOM_NC_AREA_QUERY_DATA query;
        query.m_pBar = this;
        query.m_pDC = &dc;
        // A handler that claims the paint query, which carries the DC, paints the frame itself,
        // and the bar's own painting is skipped.
        if (!SendCustomNcAreaQuery(query))
            DoPaintNC(&dc);
    }
    g_PaintManager->OnPaintSessionComplete(this, 0);
}

LRESULT CExtControlBar::OnPrintBar(UINT nMsg, HDC hDC, UINT nFlags)
{
    CDC* pDC = CDC::FromHandle(hDC);
    CRect rcWindow, rcClient;
    GetRectsAtWindowOrigin(this, rcWindow, rcClient);
    // A floating bar prints no more than its floating frame shows of it.
    if (CFrameWnd* pFrame = IsFloating() ? GetParentFrame() : nullptr)
    {
        CRect rcFrameClient;
        pFrame->GetClientRect(&rcFrameClient);
        rcClient.right = std::min(rcClient.right, rcClient.left + rcFrameClient.Width());
        rcClient.bottom = std::min(rcClient.bottom, rcClient.top + rcFrameClient.Height());
    }
    if ((nFlags & PRF_NONCLIENT) != 0)
    {
        // The client area is excluded only for the non-client painting, and the saved DC is
        // restored before the client area is printed.
        const int nSaved = pDC->SaveDC();
        pDC->ExcludeClipRect(&rcClient);
        DoPaintNC(pDC);
        pDC->RestoreDC(nSaved);
    }
    if ((nFlags & (PRF_CLIENT | PRF_ERASEBKGND)) != 0 && !rcClient.IsRectEmpty())
    {
        CDC dcMem;
        CBitmap bmp;
        // The client area is painted at the origin of an off-screen bitmap and then copied to its
        // place in the window. It is skipped when the DC or bitmap cannot be created, or when the
        // area is empty.
        if (dcMem.CreateCompatibleDC(pDC) && bmp.CreateCompatibleBitmap(pDC, rcClient.Width(), rcClient.Height()))
        {
            CBitmap* pOld = dcMem.SelectObject(&bmp);
            DoPaintBackground(&dcMem);
            DoPaint(&dcMem);
            pDC->BitBlt(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), &dcMem, 0, 0, SRCCOPY);
            dcMem.SelectObject(pOld);
        }
    }
    if ((nFlags & PRF_CHILDREN) != 0)
        CExtPaintManager::PrintWindowTree(m_hWnd, nMsg, hDC, nFlags, false);
    // The message always reports that it was handled, whichever flags were set.
    return 1;
}
