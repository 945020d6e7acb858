// Docking markers: the frame's set around its free area and the target set
// around the pane under the cursor, their fading, hovering and painting, and
// the highlight that shows where a hovered marker would put the pane.
#include "framework/win/FrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/core/ExtDockDropZones.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

#include <algorithm>

// Both window classes take part in MFC run-time type checks; PermanentMarker uses this to
// recognise marker windows by their C++ class.
IMPLEMENT_DYNAMIC(CExtDynDockMarkerWnd, CWnd)
IMPLEMENT_DYNAMIC(CExtDynDockHighlightWnd, CWnd)

BEGIN_MESSAGE_MAP(CExtDynDockMarkerWnd, CWnd)
ON_WM_MOUSEACTIVATE()
ON_WM_PAINT()
ON_MESSAGE(WM_PRINT, OnPrint)
ON_MESSAGE(WM_PRINTCLIENT, OnPrint)
ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CExtDynDockHighlightWnd, CWnd)
ON_WM_MOUSEACTIVATE()
ON_WM_PAINT()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

namespace
{

// Marker and highlight windows each use their own registered class name, so two window types exist
// alongside the class the owner window shares with the markers.
const char kMarkerClass[] = "Quorbis-DynDockMarker";
const char kHighlightClass[] = "Quorbis-DynDockHighlightWnd";
// Timer identifiers: OnTimer tells the hover poll and the fade steps apart by these values and
// passes any other identifier to Default.
const UINT_PTR kHoverTimer = 77;
const UINT_PTR kFadeTimer = 88;
// Fade step in percent of full opacity per tick. A fade in goes 0, 25, 50, 75, 100 and stops on
// the tick after that, so it takes five changes of opacity.
const int kFadeStep = 25;
// Marker sets of the theme's factory.
const int kFrameSet = 5;
// The pane set is used when the target is the frame's view window; the bar set is used for any
// other target window.
const int kPaneSet = 6;
const int kBarSet = 7;

// GetClassInfoA is checked first, so calling this on every create or pre-create costs no repeated
// registration. The class is global, and it has no background brush, so the marker and highlight
// painting code must cover the whole client area.
bool RegisterClassOnce(const char* pszClass)
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    if (::GetClassInfoA(hInst, pszClass, &wc))
        return true;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = hInst;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = pszClass;
    return AfxRegisterClass(&wc) != FALSE;
}

// Lazily created hidden popup that owns every marker and highlight window; DestroyAllMarkers
// destroys and clears it.
CWnd* g_pOwnerWnd = nullptr;

// Only the permanent handle map is searched, so a foreign window under the cursor gives no
// temporary wrapper and yields nullptr.
CExtDynDockMarkerWnd* PermanentMarker(HWND hWnd)
{
    CWnd* pWnd = hWnd != nullptr ? CWnd::FromHandlePermanent(hWnd) : nullptr;
    return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtDynDockMarkerWnd))
               ? static_cast<CExtDynDockMarkerWnd*>(pWnd)
               : nullptr;
}

// The cursor counts as over a marker only when the topmost window at that point is a marker
// window.
CExtDynDockMarkerWnd* MarkerUnderCursor()
{
    CPoint pt;
    ::GetCursorPos(&pt);
    return PermanentMarker(::WindowFromPoint(pt));
}

// Bars in fixed mode or fixed dock style never get target markers and never count as pane targets
// for drop kinds or highlight sizing.
CExtControlBar* AsPaneTarget(CWnd* pWnd)
{
    if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
        return nullptr;
    auto* pBar = static_cast<CExtControlBar*>(pWnd);
    return pBar->IsFixedMode() || pBar->IsFixedDockStyle() ? nullptr : pBar;
}

// This tests the window rectangle in screen coordinates, so it ignores clipping by parents and any
// window region.
bool WindowHasPoint(HWND hWnd, POINT pt)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    return rc.PtInRect(pt) != FALSE;
}

// The pane under the cursor inside a container, the container itself when
// the cursor is on none of its panes; a tabbed container is one pane.
CExtControlBar* DeepestPaneAt(CExtDynControlBar* pContainer, POINT pt)
{
    // A tabbed container or a container without a nested dock bar is taken as a whole. Otherwise
    // the first visible eligible entry of the nested bar list that contains the point wins, and
    // the search goes down through nested containers.
    CExtDockDynBar* pDockBar = pContainer->m_pNestedDockBar;
    if (pDockBar == nullptr || pContainer->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)))
        return pContainer;
    for (INT_PTR i = 0; i < pDockBar->m_arrBars.GetSize(); ++i)
    {
        void* pEntry = pDockBar->m_arrBars[i];
        // Entries of the bar list that are not bars are skipped before the cast.
        if (!kxdock::IsBarEntry(pEntry))
            continue;
        CExtControlBar* pPane = AsPaneTarget(static_cast<CControlBar*>(pEntry));
        if (pPane == nullptr || !pPane->IsVisible() || !WindowHasPoint(pPane->m_hWnd, pt))
            continue;
        if (pPane->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
            return DeepestPaneAt(static_cast<CExtDynControlBar*>(pPane), pt);
        return pPane;
    }
    return pContainer;
}

// The window whose markers a pane under the cursor shows: its tabbed
// container, the pane under the cursor inside a container, else the pane.
HWND PaneMarkerTarget(CExtControlBar* pPane, POINT pt)
{
    // A pane inside tabs always targets the tab container, so markers surround the whole tab group
    // and not the single page.
    if (CExtDynTabControlBar* pTabbed = pPane->GetTabbedContainer())
        return pTabbed->m_hWnd;
    if (pPane->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
        return DeepestPaneAt(static_cast<CExtDynControlBar*>(pPane), pt)->m_hWnd;
    return pPane->m_hWnd;
}

// The window whose markers the cursor asks for, and whether it is the view pane.
HWND FindMarkerTarget(CFrameWnd* pFrame, CExtControlBar* pDragged, POINT pt, bool* pbPane)
{
    *pbPane = false;
    // The dragged bar's own floating frame is excluded below, so a drag never targets the mini
    // frame it is being dragged with.
    CFrameWnd* pDraggedFrame = pDragged->IsFloating() ? pDragged->GetParentFrame() : nullptr;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;)
    {
        auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        // The first pass looks only at floating panes in visible mini dock frames. The point must
        // lie in both the frame and the pane, and the first such pane in the frame's bar list wins
        // over anything docked.
        CExtControlBar* pPane = pBar != pDragged && !pBar->IsDockBar() ? AsPaneTarget(pBar) : nullptr;
        if (pPane == nullptr || !pPane->IsVisible() || !pPane->IsFloating())
            continue;
        CFrameWnd* pFloatFrame = pPane->GetParentFrame();
        if (pFloatFrame == nullptr || pFloatFrame == pDraggedFrame ||
            !pFloatFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)) || !pFloatFrame->IsWindowVisible())
            continue;
        if (WindowHasPoint(pFloatFrame->m_hWnd, pt) && WindowHasPoint(pPane->m_hWnd, pt))
            return PaneMarkerTarget(pPane, pt);
    }
    // The second pass walks the frame's children from the top of the Z order. The first visible
    // child under the cursor decides the result, and the current target is returned as it is, so a
    // window that already has markers keeps them.
    const HWND hCurrent = CExtDynDockMarkerWnd::g_hWndMarkerTarget;
    for (HWND hChild = ::GetTopWindow(pFrame->m_hWnd); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        if (!::IsWindowVisible(hChild) || !WindowHasPoint(hChild, pt))
            continue;
        // The view window gets the pane marker set; the caller learns this through pbPane.
        if (::GetDlgCtrlID(hChild) == AFX_IDW_PANE_FIRST)
        {
            *pbPane = true;
            return hChild;
        }
        if (hChild == hCurrent)
            return hChild;
        CWnd* pChild = CWnd::FromHandlePermanent(hChild);
        // A child that is not a dock bar, or is a dock bar of circle 0, ends the search with no
        // target rather than letting the walk go on to windows below it.
        if (pChild == nullptr || !pChild->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ||
            static_cast<CExtDockBar*>(pChild)->GetCircleNo() == 0)
            return nullptr;
        // Inside a dock bar of an inner circle, the topmost visible eligible bar under the cursor
        // becomes the target. If none is found, there is no target.
        for (HWND hBar = ::GetTopWindow(hChild); hBar != nullptr; hBar = ::GetWindow(hBar, GW_HWNDNEXT))
        {
            if (!::IsWindowVisible(hBar) || !WindowHasPoint(hBar, pt))
                continue;
            if (hBar == hCurrent)
                return hBar;
            if (CExtControlBar* pPane = AsPaneTarget(CWnd::FromHandlePermanent(hBar)))
                return PaneMarkerTarget(pPane, pt);
        }
        return nullptr;
    }
    return nullptr;
}

} // namespace

CExtDockMarkerWndArray CExtDynDockMarkerWnd::g_arrFrameMarkers;
CExtDockMarkerWndArray CExtDynDockMarkerWnd::g_arrTargetMarkers;
HWND CExtDynDockMarkerWnd::g_hWndMarkerTarget = nullptr;

// The owner is created once and reused. If creation fails, nullptr is returned and the next call
// tries again.
CWnd* CExtDynDockMarkerWnd::GetOwnerWnd()
{
    if (g_pOwnerWnd != nullptr)
        return g_pOwnerWnd;
    if (!RegisterClassOnce(kMarkerClass))
        return nullptr;
    g_pOwnerWnd = new CWnd;
    // The owner is a zero-sized topmost popup, so it stays invisible while keeping its owned
    // marker windows in the topmost band.
    if (!g_pOwnerWnd->CreateEx(WS_EX_TOPMOST, kMarkerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr))
    {
        delete g_pOwnerWnd;
        g_pOwnerWnd = nullptr;
    }
    return g_pOwnerWnd;
}

CExtDynDockMarkerWnd::CExtDynDockMarkerWnd(HWND hWndTarget, int nKind, HBITMAP hBmpNormal, HBITMAP hBmpHover, HRGN hRgn,
                                           int nLeft, int nTop, int nRight, int nBottom, HBITMAP hBmpFrame,
                                           int nImageOffsetX, int nImageOffsetY, bool bOuter)
    : m_bOuter(bOuter), m_nKind(nKind), m_hWndTarget(hWndTarget), m_nImageOffsetX(nImageOffsetX),
      m_nImageOffsetY(nImageOffsetY)
{
    // The marker takes over the given normal and hover bitmaps and frees them with itself. The
    // frame bitmap is cloned, so the caller's handle stays the caller's.
    m_bmpNormal.Attach(hBmpNormal);
    m_bmpHover.Attach(hBmpHover);
    if (hBmpFrame != nullptr)
        m_bmpFrame.Attach(CExtPaintManager::CloneBitmap(hBmpFrame));
    // The region is held until SetWindowRgn succeeds. If creation or SetWindowRgn fails, the
    // member keeps and frees it.
    m_rgn.Attach(hRgn);
    if (!RegisterClassOnce(kMarkerClass))
        return;
    CWnd* pOwner = GetOwnerWnd();
    if (pOwner == nullptr || !CreateEx(WS_EX_TOPMOST, kMarkerClass, "", WS_POPUP, nLeft, nTop, nRight - nLeft,
                                       nBottom - nTop, pOwner->m_hWnd, nullptr))
        return;
    // Self-deletion is enabled only once the window exists. A marker whose creation failed has no
    // window and must be deleted by its holder, which DestroyMarkers does.
    m_bDeletesItself = true;
    if (m_rgn.GetSafeHandle() != nullptr && ::SetWindowRgn(m_hWnd, m_rgn, FALSE))
        m_rgn.Detach(); // the window owns the region now
    // The hover poll runs every 50 ms for the marker's whole life; OnHoverTimer skips the work
    // while the marker is hidden.
    SetTimer(kHoverTimer, 50, nullptr);
}

CExtDynDockMarkerWnd::~CExtDynDockMarkerWnd()
{
    ShowHighlight(false);
    // Self-deletion is switched off first, so the PostNcDestroy reached from DestroyWindow here
    // does not delete the object already being destroyed.
    m_bDeletesItself = false;
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CExtDynDockMarkerWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!RegisterClassOnce(kMarkerClass))
        return FALSE;
    cs.lpszClass = kMarkerClass;
    return TRUE;
}

// The marker's highlight is removed before its window goes, so no highlight outlives its marker.
BOOL CExtDynDockMarkerWnd::DestroyWindow()
{
    ShowHighlight(false);
    return CWnd::DestroyWindow();
}

// The marker is taken out of both global arrays, walking backwards so RemoveAt does not skip
// entries. Then, if it deletes itself, it is deleted; after this no member may be touched.
void CExtDynDockMarkerWnd::PostNcDestroy()
{
    // Destroyed while still listed: the arrays no longer hold it.
    for (CExtDockMarkerWndArray* pArr : {&g_arrFrameMarkers, &g_arrTargetMarkers})
        for (INT_PTR i = pArr->GetSize() - 1; i >= 0; --i)
            if ((*pArr)[i] == this)
                pArr->RemoveAt(i);
    if (m_bDeletesItself)
        delete this;
}

int CExtDynDockMarkerWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    // Markers never become active and the click is discarded, so pressing on a marker does not
    // take activation away from the window where the drag runs.
    return MA_NOACTIVATEANDEAT;
}

void CExtDynDockMarkerWnd::OnPaint()
{
    CPaintDC dc(this);
    OnDrawMarker(&dc);
}

LRESULT CExtDynDockMarkerWnd::OnPrint(WPARAM wParam, LPARAM)
{
    // Default output is produced first, then the marker is drawn over it on the DC given in
    // wParam.
    const LRESULT lResult = Default();
    OnDrawMarker(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return lResult;
}

void CExtDynDockMarkerWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kHoverTimer)
        OnHoverTimer();
    else if (nIDEvent == kFadeTimer)
        OnFadeTimer();
    else
        Default();
}

void CExtDynDockMarkerWnd::OnDrawMarker(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    // Painting goes through an off-screen bitmap of the client size: frame background, then the
    // image at its offset, then the theme's highlight. One final blit to the screen avoids flicker
    // between the layers.
    HDC hMem = ::CreateCompatibleDC(pDC->m_hDC);
    HBITMAP hCanvas = ::CreateCompatibleBitmap(pDC->m_hDC, rcClient.Width(), rcClient.Height());
    HGDIOBJ hOldCanvas = ::SelectObject(hMem, hCanvas);
    HDC hSrc = ::CreateCompatibleDC(pDC->m_hDC);
    if (m_bmpFrame.GetSafeHandle() != nullptr)
    {
        HGDIOBJ hOld = ::SelectObject(hSrc, m_bmpFrame.GetSafeHandle());
        ::BitBlt(hMem, 0, 0, rcClient.Width(), rcClient.Height(), hSrc, 0, 0, SRCCOPY);
        ::SelectObject(hSrc, hOld);
    }
    // Hover state 1 means the cursor is on this marker. The hover image is used only if one was
    // supplied; otherwise the normal image is drawn in both states.
    HBITMAP hImage = m_nHover == 1 && m_bmpHover.GetSafeHandle() != nullptr ? static_cast<HBITMAP>(m_bmpHover)
                                                                            : static_cast<HBITMAP>(m_bmpNormal);
    BITMAP bm = {};
    if (hImage != nullptr && ::GetObject(hImage, sizeof(bm), &bm) != 0)
    {
        HGDIOBJ hOld = ::SelectObject(hSrc, hImage);
        ::BitBlt(hMem, m_nImageOffsetX, m_nImageOffsetY, bm.bmWidth, bm.bmHeight, hSrc, 0, 0, SRCCOPY);
        ::SelectObject(hSrc, hOld);
    }
    ::DeleteDC(hSrc);
    CDC dcMem;
    dcMem.Attach(hMem);
    // The theme draws on the memory DC through a temporary wrapper. It is detached again, so only
    // the explicit DeleteDC below frees the DC.
    g_PaintManager->PaintDockMarkerHighlight(dcMem, rcClient, m_nKind, m_nHover == 1, this);
    dcMem.Detach();
    ::BitBlt(pDC->m_hDC, 0, 0, rcClient.Width(), rcClient.Height(), hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOldCanvas);
    ::DeleteObject(hCanvas);
    ::DeleteDC(hMem);
}

// ---- drop kinds ----

bool CExtDynDockMarkerWnd::IsDockingMarker() const
{
    // Centre and the four side kinds are the docking markers; any other kind, such as the cross
    // background, is decoration.
    return (m_nKind >= KindTop && m_nKind <= KindRight) || m_nKind == KindCentre;
}

int CExtDynDockMarkerWnd::GetDropKind() const
{
    // A bar target is one that still exists and is an eligible pane; a handle whose bar is fixed
    // or gone counts as not a bar.
    const HWND hTarget = GetTarget();
    const bool bBarTarget =
        hTarget != nullptr && AsPaneTarget(CWnd::FromHandlePermanent(hTarget)) != nullptr && ::IsWindow(hTarget);
    // The centre marker gives a drop kind only over a bar target. Elsewhere it gives 0, which
    // HighlightMarkerUnderCursor treats as nothing to highlight.
    if (m_nKind == KindCentre)
        return bBarTarget ? 26 : 0;
    if (m_nKind < KindTop || m_nKind > KindRight)
        return 0;
    if (hTarget == nullptr)
        return 14 + m_nKind;
    // Side markers map to three separate ranges by offset: 14 plus the kind with no target (frame
    // markers), 18 plus the kind for a non-bar target such as the view window, and 22 plus the
    // kind for a bar.
    return (bBarTarget ? 22 : 18) + m_nKind;
}

// ---- sets ----

void CExtDynDockMarkerWnd::CreateFrameMarkers(CFrameWnd* pFrame, bool bShow)
{
    // The frame's client rectangle is shrunk the way the frame layout would shrink it, to find the
    // free area the frame markers surround.
    AFX_SIZEPARENTPARAMS layout = {};
    pFrame->GetClientRect(&layout.rect);
    for (HWND hChild = ::GetTopWindow(pFrame->m_hWnd); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        // The view window fills whatever is left, so it must not take part in shrinking the free
        // area.
        if (::GetDlgCtrlID(hChild) == AFX_IDW_PANE_FIRST)
            continue;
        CWnd* pChild = CWnd::FromHandlePermanent(hChild);
        // The walk goes from the top of the Z order and stops at the first dock bar of circle 1 or
        // more. Only windows before it reduce the rectangle.
        if (pChild != nullptr && pChild->IsKindOf(RUNTIME_CLASS(CExtDockBar)) &&
            static_cast<CExtDockBar*>(pChild)->GetCircleNo() >= 1)
            break;
        if (pChild != nullptr)
        {
            CExtControlBar::QUERY_REPOSITION_CALC_EFFECT_DATA query(reposQuery, pFrame, 0, 0xFFFF, AFX_IDW_PANE_FIRST,
                                                                    nullptr, nullptr, TRUE);
            ::SendMessageA(hChild, CExtControlBar::g_nMsgQueryRepositionCalcEffect, query, 0);
            // A child that answers the reposition query as excluded leaves the rectangle
            // unchanged.
            if (query.IsExcluded())
                continue;
        }
        ::SendMessageA(hChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    // The remaining rectangle is turned into screen coordinates because marker windows are
    // top-level popups placed in screen space.
    CRect rcFree(layout.rect);
    pFrame->ClientToScreen(&rcFree);
    DestroyMarkers(g_arrFrameMarkers, true);
    g_PaintManager->CreateDockMarkerWindows(0, kFrameSet, rcFree, g_arrFrameMarkers);
    ShowMarkers(g_arrFrameMarkers, bShow, false);
}

void CExtDynDockMarkerWnd::UpdateTargetMarkers(CFrameWnd* pFrame, bool bShow)
{
    CExtControlBar* pDragged = CExtControlBar::GetDraggedBar();
    // While the cursor is on a marker, the target and its markers stay as they are, so moving onto
    // a marker never replaces the set it belongs to.
    if (pDragged == nullptr || pFrame == nullptr || MarkerUnderCursor() != nullptr)
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    bool bPane = false;
    const HWND hTarget = FindMarkerTarget(pFrame, pDragged, pt, &bPane);
    // A target destroyed since the last call is forgotten, so it cannot match, and a new target is
    // set up.
    if (g_hWndMarkerTarget != nullptr && !::IsWindow(g_hWndMarkerTarget))
        g_hWndMarkerTarget = nullptr;
    // An unchanged target costs nothing. An unchanged empty target still clears the target array,
    // so no set is left over.
    if (hTarget == g_hWndMarkerTarget)
    {
        if (hTarget == nullptr)
            DestroyMarkers(g_arrTargetMarkers, true);
        return;
    }
    DestroyMarkers(g_arrTargetMarkers, true);
    if (CExtControlBar* pPane = AsPaneTarget(CWnd::FromHandlePermanent(hTarget)))
    {
        // Both sides must agree on a way of docking. If neither tabbing nor docking beside is
        // allowed both ways, no markers are shown and the target is cleared.
        const bool bTabs = pDragged->CanDockAsTabWith(pPane) && pPane->CanDockAsTabWith(pDragged);
        const bool bBeside = pDragged->CanDockBesideBar(pPane) && pPane->CanDockBesideBar(pDragged);
        if (!bTabs && !bBeside)
        {
            g_hWndMarkerTarget = nullptr;
            return;
        }
    }
    g_hWndMarkerTarget = hTarget;
    if (hTarget == nullptr)
        return;
    CRect rc;
    ::GetWindowRect(hTarget, &rc);
    // The target handle is passed to the theme as the markers' target, so each created marker
    // reports it through GetTarget.
    g_PaintManager->CreateDockMarkerWindows(reinterpret_cast<LPARAM>(hTarget), bPane ? kPaneSet : kBarSet, rc,
                                            g_arrTargetMarkers);
    ShowMarkers(g_arrTargetMarkers, bShow, true);
}

void CExtDynDockMarkerWnd::ShowAllMarkers(bool bShow)
{
    ShowMarkers(g_arrFrameMarkers, bShow, false);
    ShowMarkers(g_arrTargetMarkers, bShow, true);
}

void CExtDynDockMarkerWnd::ShowMarkers(CExtDockMarkerWndArray& arrWnds, bool bShow, bool bAnimate)
{
    for (INT_PTR i = 0; i < arrWnds.GetSize(); ++i)
    {
        CExtDynDockMarkerWnd* pMarker = arrWnds[i];
        // Only markers with a window whose visibility differs from the wanted state are changed. A
        // repeated call therefore starts no new fades.
        if (pMarker->m_hWnd != nullptr && (pMarker->IsWindowVisible() != FALSE) != bShow)
            pMarker->ShowMarker(bShow, bAnimate);
    }
    // Pending paint is dispatched at once, so windows uncovered by hidden markers are repainted
    // before anything captures the screen.
    CExtPaintManager::DispatchPendingPaint(true, true, true);
}

void CExtDynDockMarkerWnd::DestroyMarkers(CExtDockMarkerWndArray& arrWnds, bool bAnimate)
{
    // The array is copied and emptied first because destroying a marker removes it from the global
    // arrays in PostNcDestroy, which would shift entries under this loop.
    CExtDockMarkerWndArray arrCopy;
    arrCopy.Copy(arrWnds);
    arrWnds.RemoveAll();
    // Hiding comes before the loop so animated markers are already fading when tested below.
    // StartFade clears the destroy-after-fade flag, so that flag must be set after the fade
    // starts.
    ShowMarkers(arrCopy, false, bAnimate);
    for (INT_PTR i = 0; i < arrCopy.GetSize(); ++i)
    {
        // A marker without a window never became self-deleting and is deleted here. A fading one
        // is destroyed by StopFade when its fade ends; any other destroys and deletes itself now.
        CExtDynDockMarkerWnd* pMarker = arrCopy[i];
        if (pMarker->m_hWnd == nullptr)
            delete pMarker;
        else if (pMarker->IsFading())
            pMarker->m_nFlags |= FlagDestroyAfterFade;
        else
            pMarker->DestroyWindow(); // deletes itself
    }
}

void CExtDynDockMarkerWnd::DestroyAllMarkers()
{
    // No animation is used here, so most markers go at once. Markers already fading are removed
    // with the owner below.
    DestroyMarkers(g_arrFrameMarkers, false);
    DestroyMarkers(g_arrTargetMarkers, false);
    if (g_pOwnerWnd != nullptr)
    {
        // Markers still fading go with their owner.
        g_pOwnerWnd->DestroyWindow();
        delete g_pOwnerWnd;
        g_pOwnerWnd = nullptr;
    }
    g_hWndMarkerTarget = nullptr;
}

CExtDynDockMarkerWnd* CExtDynDockMarkerWnd::FindMarker(HWND hWndTarget, int nKind, bool bFrameSet)
{
    const CExtDockMarkerWndArray& arr = bFrameSet ? g_arrFrameMarkers : g_arrTargetMarkers;
    // The first marker in array order with the given target and kind is returned; the target set
    // is searched unless the frame set is asked for.
    for (INT_PTR i = 0; i < arr.GetSize(); ++i)
        if (arr[i]->GetTarget() == hWndTarget && arr[i]->m_nKind == nKind)
            return arr[i];
    return nullptr;
}

// ---- showing and fading ----

bool CExtDynDockMarkerWnd::CanFade()
{
    // Fading needs an NT system of major version 5 or later, a loaded SetLayeredWindowAttributes,
    // and more than 8 bits per pixel; otherwise markers are simply shown or hidden.
    const OSVERSIONINFOA& os = g_PaintManager.OsVersionInfo;
    return os.dwPlatformId == VER_PLATFORM_WIN32_NT && os.dwMajorVersion >= 5 &&
           g_PaintManager.SetLayeredWindowAttributesFn != nullptr && CExtPaintManager::GetScreenBitsPerPixel() > 8;
}

void CExtDynDockMarkerWnd::ShowMarker(bool bShow, bool bAnimate)
{
    if (m_hWnd == nullptr)
        return;
    // A theme marker style of 1 turns animation off, like the caller's bAnimate being false.
    if (CanFade() && g_PaintManager->DockMarkerStyle != 1 && bAnimate)
    {
        StartFade(bShow);
        return;
    }
    ::ShowWindow(m_hWnd, bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CExtDynDockMarkerWnd::StartFade(bool bShow)
{
    // Any fade in progress is ended first, which sets its final visibility before the new
    // direction is chosen.
    StopFade();
    const bool bVisible = IsWindowVisible() != FALSE;
    if (bVisible != bShow && CanFade())
    {
        // Showing starts at alpha 0 before the window appears, so it never flashes fully opaque.
        // Hiding starts at full opacity from the visible state.
        ModifyStyleEx(0, WS_EX_LAYERED);
        m_nAlpha = bShow ? 0 : 100;
        g_PaintManager.SetLayeredWindowAttributesFn(m_hWnd, 0, static_cast<BYTE>(m_nAlpha * 255 / 100), LWA_ALPHA);
        if (bShow)
            ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    }
    // The fading flag and the new direction are set, and any pending destroy-after-fade request is
    // dropped.
    m_nFlags = static_cast<BYTE>((m_nFlags & ~(FlagDestroyAfterFade | FlagFadingIn)) | FlagFading |
                                 (bShow ? FlagFadingIn : 0));
    // The first step runs at once instead of waiting for the first tick.
    SetTimer(kFadeTimer, 1, nullptr);
    OnFadeTimer();
}

void CExtDynDockMarkerWnd::OnFadeTimer()
{
    const bool bIn = (m_nFlags & FlagFadingIn) != 0;
    // A fade ends on the tick after the limit is reached. A fade out goes 100, 75, 50, 25, 0, and
    // then StopFade hides the window.
    if ((!bIn && m_nAlpha < 1) || (bIn && m_nAlpha >= 100))
    {
        StopFade();
        return;
    }
    // Alpha is clamped to 0..100 and scaled to a byte. At 25 percent, for example, 25*255/100
    // gives 63.
    m_nAlpha = std::min(100, std::max(0, m_nAlpha + (bIn ? kFadeStep : -kFadeStep)));
    if (CanFade())
    {
        g_PaintManager.SetLayeredWindowAttributesFn(m_hWnd, 0, static_cast<BYTE>(m_nAlpha * 255 / 100), LWA_ALPHA);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

void CExtDynDockMarkerWnd::StopFade()
{
    if (m_hWnd == nullptr)
        return;
    // Without a window there is no timer or style to clear, and no pending destroy is done.
    KillTimer(kFadeTimer);
    if ((m_nFlags & FlagFading) != 0)
    {
        const bool bVisible = IsWindowVisible() != FALSE;
        if ((m_nFlags & FlagFadingIn) != 0 && !bVisible)
            ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        else if ((m_nFlags & FlagFadingIn) == 0 && bVisible)
            ::ShowWindow(m_hWnd, SW_HIDE);
    }
    // The layered style is removed at the end of a fade, so a finished marker paints as an
    // ordinary window.
    if ((GetExStyle() & WS_EX_LAYERED) != 0)
    {
        ModifyStyleEx(WS_EX_LAYERED, 0);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    m_nFlags &= static_cast<BYTE>(~FlagFading);
    // This destroy deletes the object through PostNcDestroy, so nothing may use the marker after
    // StopFade returns when the flag was set.
    if ((m_nFlags & FlagDestroyAfterFade) != 0)
        DestroyWindow(); // deletes itself
}

// ---- hovering ----

void CExtDynDockMarkerWnd::OnHoverTimer()
{
    // Hidden markers do no hover tracking, including markers in the middle of a fade out once
    // hidden.
    if (!IsWindowVisible())
        return;
    const HWND hTarget = GetTarget();
    if (hTarget != nullptr && !::IsWindow(hTarget))
    {
        // The pane went during the drag: the drag looks again.
        ShowMarkers(g_arrTargetMarkers, false, true);
        // A synthetic mouse move is posted in the dragged bar's client coordinates, so the drag
        // recomputes its target as if the cursor had moved.
        if (CExtControlBar* pDragged = CExtControlBar::GetDraggedBar())
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            pDragged->ScreenToClient(&pt);
            // The flags value differs depending on whether Control is down, so the resumed drag
            // sees the same Control state.
            pDragged->PostMessage(WM_MOUSEMOVE, ::GetKeyState(VK_CONTROL) < 0 ? 0x11 : 0, MAKELPARAM(pt.x, pt.y));
        }
        return;
    }
    // Hover state is 1 when this marker is the window under the cursor and 2 otherwise. Work and
    // redraws happen only when the state changes.
    const int nHover = MarkerUnderCursor() == this ? 1 : 2;
    if (nHover == m_nHover)
        return;
    m_nHover = nHover;
    // Leaving a marker removes its highlight; entering one does not create it here, since
    // HighlightMarkerUnderCursor does that.
    if (nHover != 1)
        ShowHighlight(false);
    // An inner marker records itself in the cross background of the same target as the hovered
    // part, so the cross can paint that arm.
    if (!m_bOuter && m_nKind != KindCrossBackground)
        if (CExtDynDockMarkerWnd* pCross = FindMarker(hTarget, KindCrossBackground, false))
        {
            // Only the marker that set the hovered part clears it, so leaving one arm after
            // another was entered does not wipe the newer entry.
            const bool bOwnArm = pCross->m_hWndHoverPart == m_hWnd;
            if (nHover == 1)
                pCross->m_hWndHoverPart = m_hWnd;
            else if (bOwnArm)
                pCross->m_hWndHoverPart = nullptr;
            if (nHover == 1 || bOwnArm)
                pCross->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- highlight ----

bool CExtDynDockMarkerWnd::ShowHighlight(bool bShow)
{
    // The old highlight is deleted first. Its destructor destroys the window, so each marker has
    // at most one highlight.
    if (m_pHighlight != nullptr)
    {
        CExtDynDockHighlightWnd* pOld = m_pHighlight;
        m_pHighlight = nullptr;
        delete pOld;
    }
    if (!bShow)
        return true;
    // What the old highlights covered is painted again before the new one
    // takes its picture of the screen.
    HideHighlightsExcept(this, true);
    // The highlight captures the screen in its constructor, so it must be created only after the
    // paint dispatch above.
    auto* pHighlight = new CExtDynDockHighlightWnd(this);
    // A highlight without a window, for example because there is no dragged bar or the rectangle
    // is empty, is discarded and false is returned.
    if (pHighlight->m_hWnd == nullptr)
    {
        delete pHighlight;
        return false;
    }
    m_pHighlight = pHighlight;
    return true;
}

void CExtDynDockMarkerWnd::HideHighlightsExcept(CExtDynDockMarkerWnd* pMarker, bool bDispatchPaint)
{
    // Every highlight in both sets except the given marker's is removed; passing nullptr removes
    // all of them.
    for (CExtDockMarkerWndArray* pArr : {&g_arrFrameMarkers, &g_arrTargetMarkers})
        for (INT_PTR i = 0; i < pArr->GetSize(); ++i)
            if ((*pArr)[i] != pMarker)
                (*pArr)[i]->ShowHighlight(false);
    if (bDispatchPaint)
        CExtPaintManager::DispatchPendingPaint(true, true, true);
}

void CExtDynDockMarkerWnd::HideAllHighlights(bool bDispatchPaint)
{
    HideHighlightsExcept(nullptr, bDispatchPaint);
}

void CExtDynDockMarkerWnd::HighlightMarkerUnderCursor(int nDropKind)
{
    CExtDynDockMarkerWnd* pMarker = MarkerUnderCursor();
    // A highlight is shown only when the marker under the cursor gives exactly the drop kind the
    // drag asked for. Any mismatch, or kind 0, clears all highlights.
    if (pMarker == nullptr || nDropKind == 0 || pMarker->GetDropKind() != nDropKind)
    {
        HideAllHighlights(false);
        return;
    }
    // An existing highlight is kept, so the screen is not captured again on each mouse move over
    // the same marker.
    if (pMarker->m_pHighlight == nullptr)
        pMarker->ShowHighlight(true);
}

CExtDynDockHighlightWnd::CExtDynDockHighlightWnd(CExtDynDockMarkerWnd* pMarker) : m_pMarker(pMarker)
{
    // Without a drag the constructor leaves the window uncreated, which ShowHighlight reports as
    // failure.
    CExtControlBar* pDragged = CExtControlBar::GetDraggedBar();
    if (pDragged == nullptr)
        return;
    CRect rc;
    const HWND hTarget = pMarker->GetTarget();
    const bool bBar = hTarget != nullptr && AsPaneTarget(CWnd::FromHandlePermanent(hTarget)) != nullptr;
    if (hTarget != nullptr)
        ::GetWindowRect(hTarget, &rc);
    else
    {
        const CExtDockMarkerWndArray& arr = CExtDynDockMarkerWnd::g_arrFrameMarkers;
        // With no target, the area comes from the frame set, and exactly four frame markers are
        // expected in array order.
        if (arr.GetSize() != 4)
            return;
        CRect rcMarkers[4];
        for (int i = 0; i < 4; ++i)
            arr[i]->GetWindowRect(&rcMarkers[i]);
        // The frame markers are read as top, bottom, left and right at indexes 0, 1, 2 and 3.
        // Their outer edges bound the free area, which the theme's margins then shrink.
        rc.SetRect(rcMarkers[2].left, rcMarkers[0].top, rcMarkers[3].right, rcMarkers[1].bottom);
        CRect rcMargins;
        g_PaintManager->GetDockMarkerMargins(&rcMargins);
        rc.DeflateRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
    }
    const int nMin = CExtDynDockMarkerWnd::g_nMinHighlightDepth;
    // A side drop on the frame or the view shows a strip as deep as the dragged bar's docked size,
    // but never thinner than g_nMinHighlightDepth.
    const int cyDepth = std::max(static_cast<int>(pDragged->m_sizeDockedH.cy), nMin);
    const int cxDepth = std::max(static_cast<int>(pDragged->m_sizeDockedV.cx), nMin);
    switch (pMarker->m_nKind)
    {
    case CExtDynDockMarkerWnd::KindTop:
        // On a bar target a side drop takes half the bar. A 300-pixel-high bar shows a 150-pixel
        // strip at its top.
        rc = kxdock::EdgeStrip(rc, kxdock::SideTop, bBar ? rc.Height() / 2 : cyDepth);
        break;
    case CExtDynDockMarkerWnd::KindBottom:
        rc = kxdock::EdgeStrip(rc, kxdock::SideBottom, bBar ? rc.Height() / 2 : cyDepth);
        break;
    case CExtDynDockMarkerWnd::KindLeft:
        rc = kxdock::EdgeStrip(rc, kxdock::SideLeft, bBar ? rc.Width() / 2 : cxDepth);
        break;
    case CExtDynDockMarkerWnd::KindRight:
        rc = kxdock::EdgeStrip(rc, kxdock::SideRight, bBar ? rc.Width() / 2 : cxDepth);
        break;
    // The centre covers the whole target, and it is painted below with the tabbed page shape.
    case CExtDynDockMarkerWnd::KindCentre: break;
    // Other marker kinds, such as the cross background, get no highlight window.
    default: return;
    }
    // An empty strip, for example from a degenerate frame area, creates no window.
    if (rc.IsRectEmpty() || !RegisterClassOnce(kHighlightClass))
        return;
    CWnd* pOwner = CExtDynDockMarkerWnd::GetOwnerWnd();
    if (pOwner == nullptr)
        return;

    // What the screen shows there, tinted; taken before the window covers
    // it, since a window's own DC holds its own surface, not the screen.
    COLORREF* pBits = nullptr;
    // The DIB section gives direct access to its pixels, so the captured screen can be tinted in
    // place.
    m_bmpTinted.Attach(CExtPaintManager::CreateDibSection32(rc.Width(), rc.Height(), &pBits));
    if (m_bmpTinted.GetSafeHandle() != nullptr)
    {
        HDC hScreen = ::GetDC(nullptr);
        HDC hMem = ::CreateCompatibleDC(hScreen);
        HGDIOBJ hOld = ::SelectObject(hMem, m_bmpTinted.GetSafeHandle());
        ::BitBlt(hMem, 0, 0, rc.Width(), rc.Height(), hScreen, rc.left, rc.top, SRCCOPY);
        ::GdiFlush();
        const bool bTab = pMarker->m_nKind == CExtDynDockMarkerWnd::KindCentre;
        CFrameWnd* pSite = pDragged->GetDockingFrame();
        // The docking frame's right-to-left layout sets where the tab of the tabbed shape goes.
        const bool bRtl = pSite != nullptr && (pSite->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
        const kxdock::TabbedPageShape shape = kxdock::TabbedHighlightShape(rc.Size(), bRtl);
        g_PaintManager->PaintDockingHighlight(pBits, rc.Width(), rc.Height(), bTab, false,
                                              bTab ? shape.rcBody : CRect(0, 0, rc.Width(), rc.Height()), shape.rcTab,
                                              static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), 2);
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
        ::ReleaseDC(nullptr, hScreen);
    }
    // The window is created at the strip's screen position with the shared owner, so it goes when
    // the owner is destroyed.
    if (!CreateEx(WS_EX_TOPMOST, kHighlightClass, "", WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(),
                  pOwner->m_hWnd, nullptr))
        return;
    ::SetWindowPos(m_hWnd, pOwner->m_hWnd, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Not every window manager keeps owned windows above their owner.
    for (CExtDockMarkerWndArray* pArr :
         {&CExtDynDockMarkerWnd::g_arrTargetMarkers, &CExtDynDockMarkerWnd::g_arrFrameMarkers})
        for (INT_PTR i = 0; i < pArr->GetSize(); ++i)
            if ((*pArr)[i]->m_hWnd != nullptr)
                ::SetWindowPos((*pArr)[i]->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

BOOL CExtDynDockHighlightWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!RegisterClassOnce(kHighlightClass))
        return FALSE;
    cs.lpszClass = kHighlightClass;
    return TRUE;
}

CExtDynDockHighlightWnd::~CExtDynDockHighlightWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

int CExtDynDockHighlightWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return MA_NOACTIVATEANDEAT;
}

// The markers under the highlight stay what the cursor points at, however
// the window manager stacks the two.
LRESULT CExtDynDockHighlightWnd::OnNcHitTest(CPoint)
{
    return HTTRANSPARENT;
}

void CExtDynDockHighlightWnd::OnPaint()
{
    CPaintDC dc(this);
    if (m_bmpTinted.GetSafeHandle() == nullptr)
        return;
    CRect rc;
    // The whole client area is copied from the capture taken at creation, so the highlight shows
    // the tinted picture even if what lies below changes later.
    GetClientRect(&rc);
    HDC hMem = ::CreateCompatibleDC(dc.m_hDC);
    HGDIOBJ hOld = ::SelectObject(hMem, m_bmpTinted.GetSafeHandle());
    ::BitBlt(dc.m_hDC, 0, 0, rc.Width(), rc.Height(), hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
}
