// The window an auto-hidden bar's content slides out in. While it shows a
// bar it owns a mouse and a keyboard hook of the GUI thread, so that it can
// follow the mouse over any window and close itself once mouse and focus
// have gone.
#include "framework/win/FrameWnd.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>
#include <cstdlib>

// Shows an auto-hidden control bar's content in a child window of the frame that slides out beside
// the bar's auto-hide area, and gives the content back when it hides. ShowBarNow finds the free
// client space between the frame's visible dock bars or auto-hide areas, sizes the slider from the
// bar's docked size, moves the bar's first child window into it, optionally animates, then
// installs thread mouse and keyboard hooks and starts a watch timer. The hooks route clicks,
// edge-drag resizing and caption-button hover to the slider wherever the cursor is, and the watch
// timer arms a close timer once cursor and focus have left. HideBarNow undoes each of those steps,
// and one global record lets a single slider at a time own the hooks.
IMPLEMENT_DYNAMIC(CExtDynAutoHideSlider, CWnd)

int CExtDynAutoHideSlider::g_nSlideSteps = 5;
// Minimum milliseconds per animation step, paced by PaceStep; a zero here or in g_nSlideSteps
// turns animation off.
int CExtDynAutoHideSlider::g_nMinStepTime = 10;
// Both flags start off, so slides are instant until set; they are checked on top of each caller's
// own animate request.
bool CExtDynAutoHideSlider::g_bAnimateOnShow = false;
bool CExtDynAutoHideSlider::g_bAnimateOnHide = false;

namespace
{

// Registered once per process by RegisterWndClass; Create and PreCreateWindow both create windows
// of this class.
const char kSliderClass[] = "Quorbis-AutohideSlider";
// Frame width in pixels on every side, shared by the inset and rectangle calculations so the
// client area and the painted frame agree.
constexpr int kBorder = 2;
// Extra inset on the edge facing away from the area, which is also the edge the user drags to
// resize.
constexpr int kInnerEdge = 3;
// Width of the band along that inner edge where WM_NCHITTEST reports a resize hit.
constexpr int kResizeBand = 5;
// Milliseconds between the watch timer seeing the cursor outside and the close check that may hide
// the slider.
constexpr UINT kCloseDelay = 500;
// Period of the watch timer in milliseconds.
constexpr UINT kWatchPeriod = 100;

// Set after registration succeeds or the class is found already registered; never reset.
bool g_bClassRegistered = false;

// The hook state of the GUI thread: at most one slider owns the hooks. The
// owner's window handle is kept apart so that a hook never touches a slider
// whose window has gone.
struct HookState
{
    // The slider whose handlers the hook procedures call.
    CExtDynAutoHideSlider* pOwner = nullptr;
    // Compared by LiveHookOwner with the permanent handle map before pOwner is touched.
    HWND hWndOwner = nullptr;
    // Stays null if SetWindowsHookExA fails; RemoveHooks skips null handles.
    HHOOK hMouse = nullptr;
    HHOOK hKeyboard = nullptr;
};
// One record per process, though the hooks it names are installed for the installing thread only.
HookState g_hooks;

bool IsLiveWnd(const CWnd* pWnd)
{
    // Used before each call through m_pBar and m_pArea, because those windows can be destroyed
    // while the slider still points at them.
    return pWnd != nullptr && pWnd->m_hWnd != nullptr && ::IsWindow(pWnd->m_hWnd);
}

// The owner when its window is still the one that installed the hooks.
CExtDynAutoHideSlider* LiveHookOwner()
{
    // Returns null when the window is gone or its handle now maps to another object, so a hook
    // firing during teardown only passes the input on.
    CExtDynAutoHideSlider* pOwner = g_hooks.pOwner;
    if (pOwner == nullptr || g_hooks.hWndOwner == nullptr || !::IsWindow(g_hooks.hWndOwner) ||
        CWnd::FromHandlePermanent(g_hooks.hWndOwner) != pOwner)
        return nullptr;
    return pOwner;
}

bool IsSelfOrDescendant(HWND hParent, HWND hWnd)
{
    // Counts hParent itself as a match; a null hWnd never matches.
    return hWnd != nullptr && (hWnd == hParent || ::IsChild(hParent, hWnd));
}

} // namespace

CExtDynAutoHideSlider::~CExtDynAutoHideSlider()
{
    // Hooks still owned at destruction are removed so that no hook can call into this object
    // through g_hooks.pOwner afterwards.
    if (g_hooks.pOwner == this)
        RemoveHooks();
}

CExtDynAutoHideSlider* CExtDynAutoHideSlider::GetHookOwner()
{
    // Returns the recorded owner without the liveness check LiveHookOwner makes.
    return g_hooks.pOwner;
}

// Registers with DefWindowProcA as the procedure; CWnd::Create then subclasses each window so
// messages reach WindowProc. A class already registered in the module is reused, and a
// RegisterClassA failure leaves the flag clear so the next call tries again.
bool CExtDynAutoHideSlider::RegisterWndClass()
{
    if (g_bClassRegistered)
        return true;
    HINSTANCE hInst = ::AfxGetInstanceHandle();
    WNDCLASSA wc{};
    if (!::GetClassInfoA(hInst, kSliderClass, &wc))
    {
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kSliderClass;
        if (!::RegisterClassA(&wc))
            return false;
    }
    g_bClassRegistered = true;
    return true;
}

BOOL CExtDynAutoHideSlider::PreCreateWindow(CREATESTRUCT& cs)
{
    // Whatever class the caller set in cs is replaced by the slider's class; registration failure
    // aborts creation.
    if (!RegisterWndClass() || !CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.lpszClass = kSliderClass;
    return TRUE;
}

BOOL CExtDynAutoHideSlider::Create(CFrameWnd* pFrame)
{
    if (!RegisterWndClass())
        return FALSE;
    // The slider starts hidden and zero-sized as a child of the frame, with control id -1 cast to
    // UINT; ShowBarNow places it later.
    if (!CWnd::Create(kSliderClass, "", WS_CHILD, CRect(0, 0, 0, 0), pFrame, static_cast<UINT>(-1)))
        return FALSE;
    // A mirrored layout inherited from the frame is stripped so the slider's own coordinates run
    // left to right; ShowBarNow and OnHookMouseMove rely on this when they swap edges in the
    // frame's mirrored coordinates.
    constexpr DWORD kRtlExStyles = WS_EX_LAYOUTRTL | WS_EX_RTLREADING;
    if ((GetExStyle() & kRtlExStyles) != 0)
        ModifyStyleEx(kRtlExStyles, 0, SWP_FRAMECHANGED);
    // Tool tips are enabled so OnToolHitTest is called; a failed tool-tip creation is tolerated
    // because later code tests m_wndToolTip's handle before use.
    EnableToolTips(TRUE);
    if (m_wndToolTip.Create(this))
        m_wndToolTip.Activate(TRUE);
    return TRUE;
}

void CExtDynAutoHideSlider::PostNcDestroy()
{
    // The object deletes itself once its window is destroyed, so it lives exactly as long as the
    // window; hooks are released first if still held.
    if (g_hooks.pOwner == this)
        RemoveHooks();
    delete this;
}

CExtPopupMenuTipWnd* CExtDynAutoHideSlider::GetBarTipWnd() const
{
    // Null when the bar is gone or has no caption-button tip window.
    return IsLiveWnd(m_pBar) ? m_pBar->GetNcButtonsTipWnd() : nullptr;
}

// ---- geometry ----

UINT CExtDynAutoHideSlider::GetSide() const
{
    // The side is the area's dialog id, one of the AFX_IDW_DOCKBAR_ ids; with no live area the top
    // side is assumed.
    return IsLiveWnd(m_pArea) ? static_cast<UINT>(m_pArea->GetDlgCtrlID()) : AFX_IDW_DOCKBAR_TOP;
}

UINT CExtDynAutoHideSlider::GetLayoutSide() const
{
    // Maps the logical side to the screen edge it occupies: in a right-to-left frame the left area
    // lies on the right edge and the reverse, while top and bottom stay.
    UINT nSide = GetSide();
    CWnd* pParent = GetParent();
    if (pParent != nullptr && (pParent->GetExStyle() & WS_EX_LAYOUTRTL) != 0)
    {
        if (nSide == AFX_IDW_DOCKBAR_LEFT)
            nSide = AFX_IDW_DOCKBAR_RIGHT;
        else if (nSide == AFX_IDW_DOCKBAR_RIGHT)
            nSide = AFX_IDW_DOCKBAR_LEFT;
    }
    return nSide;
}

bool CExtDynAutoHideSlider::IsLiveAreaAndBar() const
{
    // Caption-dependent sizing and painting run only while both the area and the bar still exist.
    return IsLiveWnd(m_pArea) && IsLiveWnd(m_pBar);
}

// Client insets for WM_NCCALCSIZE: kBorder on every side, kInnerEdge more on the dragged edge,
// plus the caption strip and one pixel with a gripper. A top-side slider with a 20-pixel caption
// at top gets left 2, right 2, top 23, bottom 5.
void CExtDynAutoHideSlider::CalcNcInsets(RECT& rcInsets) const
{
    rcInsets = {kBorder, kBorder, kBorder, kBorder};
    switch (GetSide())
    {
    case AFX_IDW_DOCKBAR_TOP: rcInsets.bottom += kInnerEdge; break;
    case AFX_IDW_DOCKBAR_LEFT: rcInsets.right += kInnerEdge; break;
    case AFX_IDW_DOCKBAR_RIGHT: rcInsets.left += kInnerEdge; break;
    default: rcInsets.top += kInnerEdge; break;
    }
    bool bCaptionAtTop = false;
    if (!IsLiveWnd(m_pBar) || !m_pBar->HasGripper(&bCaptionAtTop))
        return;
    if (bCaptionAtTop)
        rcInsets.top += m_pBar->m_nCaptionHeight + 1;
    else
        rcInsets.left += m_pBar->m_nCaptionWidth + 1;
}

// Rectangles in window coordinates. The frame starts kBorder outside the window and is pulled back
// only on the inner edge, so the border drawn on it is clipped away except along that edge. For a
// 200 by 300 left-side slider the inner rectangle is (2,2,195,298) and the frame (-2,-2,200,302);
// the caption takes its height across the top or its width down the left of the inner rectangle,
// and is empty without a gripper.
void CExtDynAutoHideSlider::CalcNcRects(RECT* prcWindow, RECT* prcFrame, RECT* prcCaption) const
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
    CRect rcInner = rcWindow;
    rcInner.DeflateRect(kBorder, kBorder);
    CRect rcFrame = rcWindow;
    rcFrame.InflateRect(kBorder, kBorder);
    switch (GetSide())
    {
    case AFX_IDW_DOCKBAR_TOP:
        rcInner.bottom -= kInnerEdge;
        rcFrame.bottom -= kBorder;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        rcInner.right -= kInnerEdge;
        rcFrame.right -= kBorder;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        rcInner.left += kInnerEdge;
        rcFrame.left += kBorder;
        break;
    default:
        rcInner.top += kInnerEdge;
        rcFrame.top += kBorder;
        break;
    }
    if (prcWindow != nullptr)
        *prcWindow = rcWindow;
    if (prcFrame != nullptr)
        *prcFrame = rcFrame;
    if (prcCaption == nullptr)
        return;
    CRect rcCaption = rcInner;
    bool bCaptionAtTop = false;
    if (!IsLiveWnd(m_pBar) || !m_pBar->HasGripper(&bCaptionAtTop))
        rcCaption.SetRectEmpty();
    else if (bCaptionAtTop)
        rcCaption.bottom = rcCaption.top + m_pBar->m_nCaptionHeight;
    else
        rcCaption.right = rcCaption.left + m_pBar->m_nCaptionWidth;
    *prcCaption = rcCaption;
}

bool CExtDynAutoHideSlider::IsFocusInSlider() const
{
    // True also when the slider window itself has the focus.
    return IsSelfOrDescendant(m_hWnd, ::GetFocus());
}

// The point is in screen coordinates; it counts as inside over the slider or within two pixels of
// the area's window, so moving from the area's tab into the slider never arms the close timer.
// With no live area only the slider counts.
bool CExtDynAutoHideSlider::IsCursorOutside(CPoint ptScreen) const
{
    CRect rcSlider, rcArea;
    GetWindowRect(&rcSlider);
    if (rcSlider.PtInRect(ptScreen))
        return false;
    if (!IsLiveWnd(m_pArea))
        return true;
    m_pArea->GetWindowRect(&rcArea);
    rcArea.InflateRect(2, 2);
    return !rcArea.PtInRect(ptScreen);
}

// ---- showing and hiding ----

void CExtDynAutoHideSlider::SlideBar(CExtControlBar* pBar, bool bShow, bool bAnimate)
{
    // Hiding is skipped when nothing shows or pBar is gone, and animates only if the caller asked,
    // g_bAnimateOnHide is set and both step values are positive; the pBar given to a hide is
    // checked for life only, not compared with m_pBar.
    if (bShow)
        ShowBarNow(pBar, bAnimate);
    else if (IsShowingBar() && IsLiveWnd(pBar))
        HideBarNow(bAnimate && g_bAnimateOnHide && g_nSlideSteps > 0 && g_nMinStepTime > 0);
}

// Shows pBar's content in the slider. Tips and popup menus close first, a different bar already
// shown is hidden, the free rectangle and size are computed, the per-show fields are set before
// CalcNcInsets reads them, the content is moved in, the window animates or is placed, and only
// then start the hooks and watch timer. Returns without showing when pBar is dead, has no
// auto-hide area, or the free space is under MinSlideSize either way.
void CExtDynAutoHideSlider::ShowBarNow(CExtControlBar* pBar, bool bAnimate)
{
    if (!IsLiveWnd(pBar))
        return;
    if (CExtPopupMenuTipWnd* pTip = GetBarTipWnd())
        pTip->Hide();
    // Zero steps, zero step time or the global flag off override the caller's request to animate.
    if (g_nSlideSteps == 0 || g_nMinStepTime == 0 || !g_bAnimateOnShow)
        bAnimate = false;
    CloseActivePopupTree();
    CancelToolTips();
    // Asking to show the bar already shown only closes tips and menus.
    if (IsShowingBar() && m_pBar == pBar)
        return;
    // The previous bar is hidden with the same animation decision, so its content is back in its
    // own bar before this one's is taken.
    if (IsShowingBar())
        SlideBar(m_pBar, false, bAnimate);

    // The parent is the frame passed to Create.
    auto* pFrame = static_cast<CFrameWnd*>(GetParent());
    CRect rcFree;
    pFrame->GetClientRect(&rcFree);
    // rcFree narrows with max and min so it never grows past the client rectangle; rcBounds takes
    // each edge as found and is kept in m_rcBounds to limit later resizing.
    CRect rcBounds = rcFree;
    // A right-to-left frame lays its left strip out at the high end of its
    // client coordinates and its right strip at the low end.
    const bool bRtl = (pFrame->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    // On each side the visible auto-hide area, else the visible dock bar, marks where that side's
    // strip ends; sides with neither, or with no CExtDockBar, leave the client edge.
    static const UINT kSides[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                  AFX_IDW_DOCKBAR_RIGHT};
    for (UINT nSide : kSides)
    {
        CControlBar* pDockBar = pFrame->GetControlBar(nSide);
        if (pDockBar == nullptr || !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
            continue;
        CExtDynAutoHideArea* pSideArea = static_cast<CExtDockBar*>(pDockBar)->GetAutoHideArea();
        CWnd* pEdgeWnd = nullptr;
        if (pSideArea != nullptr && pSideArea->IsWindowVisible())
            pEdgeWnd = pSideArea;
        else if (pDockBar->IsWindowVisible())
            pEdgeWnd = pDockBar;
        if (pEdgeWnd == nullptr)
            continue;
        CRect rc;
        pEdgeWnd->GetWindowRect(&rc);
        pFrame->ScreenToClient(&rc);
        switch (nSide)
        {
        case AFX_IDW_DOCKBAR_TOP:
            rcFree.top = std::max(rcFree.top, rc.bottom);
            rcBounds.top = rc.bottom;
            break;
        case AFX_IDW_DOCKBAR_BOTTOM:
            rcFree.bottom = std::min(rcFree.bottom, rc.top);
            rcBounds.bottom = rc.top;
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            if (bRtl)
            {
                rcFree.right = std::min(rcFree.right, rc.left);
                rcBounds.right = rc.left;
            }
            else
            {
                rcFree.left = std::max(rcFree.left, rc.right);
                rcBounds.left = rc.right;
            }
            break;
        default:
            if (bRtl)
            {
                rcFree.left = std::max(rcFree.left, rc.right);
                rcBounds.left = rc.right;
            }
            else
            {
                rcFree.right = std::min(rcFree.right, rc.left);
                rcBounds.right = rc.left;
            }
            break;
        }
    }
    // Clips rcFree to rcBounds. A client 800 wide with a left area ending at 24 and a right area
    // starting at 776 gives a free width of 752.
    rcFree.IntersectRect(&rcFree, &rcBounds);
    // Returns before any state for pBar is recorded.
    if (rcFree.Width() < MinSlideSize || rcFree.Height() < MinSlideSize)
        return;

    // Only a bar docked in a CExtDockBar that has an auto-hide area can slide.
    CExtDockBar* pDockBar = pBar->m_pDockBar != nullptr && pBar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar))
                                ? static_cast<CExtDockBar*>(pBar->m_pDockBar)
                                : nullptr;
    CExtDynAutoHideArea* pArea = pDockBar != nullptr ? pDockBar->GetAutoHideArea() : nullptr;
    if (pArea == nullptr)
        return;
    const UINT nSide = static_cast<UINT>(pArea->GetDlgCtrlID());
    const bool bHorzSide = nSide == AFX_IDW_DOCKBAR_TOP || nSide == AFX_IDW_DOCKBAR_BOTTOM;
    const CExtControlBar* pSized = pBar;
    // A bar in a dynamic dock bar inside a tabbed container takes its size from the container, the
    // same object WM_SIZE writes the new size back to.
    if (pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)) && pBar->GetTabbedContainer() != nullptr)
        pSized = pBar->GetTabbedContainer();
    // Top and bottom sides use the horizontal docked size, left and right the vertical one; each
    // dimension is clamped into MinSlideSize up to the free extent, a range the check above keeps
    // non-empty.
    CSize size = bHorzSide ? pSized->m_sizeDockedH : pSized->m_sizeDockedV;
    size.cx = std::min(std::max(size.cx, static_cast<LONG>(MinSlideSize)), static_cast<LONG>(rcFree.Width()));
    size.cy = std::min(std::max(size.cy, static_cast<LONG>(MinSlideSize)), static_cast<LONG>(rcFree.Height()));

    // m_pBar and m_pArea must be set before CalcNcInsets and GetLayoutSide below, which read them.
    m_nState |= StateShown;
    m_pBar = pBar;
    m_rcBounds = rcBounds;
    m_pArea = pArea;
    m_cxContent = size.cx;
    m_cyContent = size.cy;
    CRect rcInsets;
    CalcNcInsets(rcInsets);
    CRect rcTarget;
    // The slider spans the whole free width for top and bottom, the whole free height for left and
    // right, and takes the docked size across, against the screen edge after right-to-left
    // mapping.
    switch (GetLayoutSide())
    {
    case AFX_IDW_DOCKBAR_TOP:
        rcTarget.SetRect(rcFree.left, rcFree.top, rcFree.right, rcFree.top + size.cy);
        m_cxContent = rcFree.Width();
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        rcTarget.SetRect(rcFree.left, rcFree.bottom - size.cy, rcFree.right, rcFree.bottom);
        m_cxContent = rcFree.Width();
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        rcTarget.SetRect(rcFree.left, rcFree.top, rcFree.left + size.cx, rcFree.bottom);
        m_cyContent = rcFree.Height();
        break;
    default:
        rcTarget.SetRect(rcFree.right - size.cx, rcFree.top, rcFree.right, rcFree.bottom);
        m_cyContent = rcFree.Height();
        break;
    }
    // Content size is the target less the insets, never negative: a 250-wide left slider without
    // gripper has insets 2 and 5, leaving 243.
    m_cxContent = std::max(0, m_cxContent - static_cast<int>(rcInsets.left + rcInsets.right));
    m_cyContent = std::max(0, m_cyContent - static_cast<int>(rcInsets.top + rcInsets.bottom));

    // The bar's first child is the borrowed content; it moves into the slider until HideBarNow
    // returns it, and the frame's OLE container flags are updated after the parent change.
    if (CWnd* pChild = pBar->GetWindow(GW_CHILD))
    {
        pChild->SetParent(this);
        CExtControlBar::UpdateOleControlContainerFlags(pFrame);
        pChild->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW |
                                 SWP_NOOWNERZORDER);
    }
    bool bPlaced = false;
    if (bAnimate)
    {
        // While this flag is set WM_SIZE keeps the content and docked sizes, so the shrunken steps
        // are never stored, and WM_NCHITTEST reports only client.
        m_nState |= StateAnimating;
        const int nSteps = g_nSlideSteps;
        // Each step grows the slider against its edge to i/(nSteps+1) of the target: 5 steps on a
        // 300-pixel height give 0, 50, 100, 150 and 200, and the placement below gives the full
        // 300.
        for (int i = 0; i < nSteps; ++i)
        {
            const DWORD dwStart = ::GetTickCount();
            CRect rcStep = rcTarget;
            switch (GetLayoutSide())
            {
            case AFX_IDW_DOCKBAR_TOP: rcStep.bottom = rcTarget.top + ::MulDiv(rcTarget.Height(), i, nSteps + 1); break;
            case AFX_IDW_DOCKBAR_BOTTOM:
                rcStep.top = rcTarget.bottom - ::MulDiv(rcTarget.Height(), i, nSteps + 1);
                break;
            case AFX_IDW_DOCKBAR_LEFT: rcStep.right = rcTarget.left + ::MulDiv(rcTarget.Width(), i, nSteps + 1); break;
            default: rcStep.left = rcTarget.right - ::MulDiv(rcTarget.Width(), i, nSteps + 1); break;
            }
            // SWP_FRAMECHANGED on the first placement only makes the system recompute the
            // non-client area from CalcNcInsets once.
            PlaceAnimationStep(rcStep, SWP_SHOWWINDOW | SWP_NOCOPYBITS | (bPlaced ? 0 : SWP_FRAMECHANGED));
            bPlaced = true;
            PaceStep(dwStart);
        }
        m_nState &= static_cast<BYTE>(~StateAnimating);
    }
    // The content reaches its final size before the slider does; RDW_UPDATENOW repaints frame and
    // children at once.
    if (CWnd* pChild = GetWindow(GW_CHILD))
        pChild->SetWindowPos(&CWnd::wndBottom, 0, 0, m_cxContent, m_cyContent, SWP_SHOWWINDOW | SWP_NOCOPYBITS);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // The full-size placement sends WM_SIZE, which with animation over stores the real client size
    // as content and docked size.
    SetWindowPos(&CWnd::wndTop, rcTarget.left, rcTarget.top, rcTarget.Width(), rcTarget.Height(),
                 SWP_SHOWWINDOW | SWP_NOCOPYBITS | (bPlaced ? 0 : SWP_FRAMECHANGED));
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);

    // Hooks and the watch timer start last so neither sees the intermediate states above;
    // InstallHooks does nothing while another slider owns the hooks.
    InstallHooks();
    // The bar's own focus flag is cleared; the slider tracks focus itself through
    // StateFocusInside.
    m_pBar->m_bFocusInside = false;
    ResetCaptionButtons();
    SetTimer(TimerWatch, kWatchPeriod, nullptr);
}

// The content keeps its full size during a step and is aligned with the slider's inner edge
// (bottom for top, right for left, origin otherwise), so it seems to slide out of the area rather
// than be uncovered in place.
void CExtDynAutoHideSlider::PlaceAnimationStep(const CRect& rcSlider, UINT nFlags)
{
    SetWindowPos(&CWnd::wndTop, rcSlider.left, rcSlider.top, rcSlider.Width(), rcSlider.Height(), nFlags);
    if (CWnd* pChild = GetWindow(GW_CHILD))
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        CPoint pt(0, 0);
        switch (GetSide())
        {
        case AFX_IDW_DOCKBAR_TOP: pt.y = rcClient.bottom - m_cyContent; break;
        case AFX_IDW_DOCKBAR_LEFT: pt.x = rcClient.right - m_cxContent; break;
        default: break;
        }
        pChild->SetWindowPos(&CWnd::wndBottom, pt.x, pt.y, m_cxContent, m_cyContent,
                             (nFlags & SWP_SHOWWINDOW) | SWP_NOCOPYBITS);
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // Called after every step because the animation loop does not return to the message loop until
    // it ends.
    CExtPaintManager::DispatchPendingPaint(true, true, true);
}

// Sleeps out the rest of g_nMinStepTime since dwStart; unsigned subtraction of tick counts stays
// right across GetTickCount's wraparound. A step that took 4 of 10 milliseconds sleeps 6; a longer
// one does not sleep.
void CExtDynAutoHideSlider::PaceStep(DWORD dwStart)
{
    const DWORD dwSpent = ::GetTickCount() - dwStart;
    if (dwSpent < static_cast<DWORD>(g_nMinStepTime))
        ::Sleep(static_cast<DWORD>(g_nMinStepTime) - dwSpent);
}

// Undoes ShowBarNow. Hooks go before the animation so no hook sees the shrinking window, then
// timers are killed, the content returns to the bar, the slider is hidden and every per-show field
// is reset for the next showing.
void CExtDynAutoHideSlider::HideBarNow(bool bAnimate)
{
    CExtControlBar* pBar = m_pBar;
    if (CExtPopupMenuTipWnd* pTip = GetBarTipWnd())
        pTip->Hide();
    if (CExtDynAutoHideArea* pHolder = CExtDynAutoHideArea::FindControlBarArea(pBar))
        pHolder->SelectItem(-1, false, false);
    if (g_hooks.pOwner == this)
        RemoveHooks();
    if (bAnimate)
    {
        m_nState |= StateAnimating;
        CRect rcStart;
        GetWindowRect(&rcStart);
        GetParent()->ScreenToClient(&rcStart);
        const int nSteps = g_nSlideSteps;
        // Shrinks through (nSteps-i-1)/(nSteps+1) of the start size: 5 steps on 300 pixels give
        // 200, 150, 100, 50 and 0 before the window is hidden.
        for (int i = 0; i < nSteps; ++i)
        {
            const DWORD dwStart = ::GetTickCount();
            CRect rcStep = rcStart;
            switch (GetLayoutSide())
            {
            case AFX_IDW_DOCKBAR_TOP:
                rcStep.bottom = rcStart.top + ::MulDiv(rcStart.Height(), nSteps - i - 1, nSteps + 1);
                break;
            case AFX_IDW_DOCKBAR_BOTTOM:
                rcStep.top = rcStart.bottom - ::MulDiv(rcStart.Height(), nSteps - i - 1, nSteps + 1);
                break;
            case AFX_IDW_DOCKBAR_LEFT:
                rcStep.right = rcStart.left + ::MulDiv(rcStart.Width(), nSteps - i - 1, nSteps + 1);
                break;
            default: rcStep.left = rcStart.right - ::MulDiv(rcStart.Width(), nSteps - i - 1, nSteps + 1); break;
            }
            // No SWP_SHOWWINDOW here, so the content's shown state is left as it is.
            PlaceAnimationStep(rcStep, SWP_NOCOPYBITS);
            PaceStep(dwStart);
        }
        m_nState &= static_cast<BYTE>(~StateAnimating);
    }
    if (IsLiveWnd(pBar))
        pBar->m_bFocusInside = false;
    ResetCaptionButtons();
    KillTimer(TimerWatch);
    KillTimer(TimerClose);
    m_nState &= static_cast<BYTE>(~StateCloseTimer);

    bool bFocusWasInside = false;
    CWnd* pChild = GetWindow(GW_CHILD);
    if (pChild != nullptr && IsLiveWnd(pBar))
    {
        // Focus is tested before the child leaves, since afterwards it is no longer a descendant
        // of the slider.
        bFocusWasInside = IsFocusInSlider();
        pChild->SetParent(pBar);
        CExtControlBar::UpdateOleControlContainerFlags(GetParent());
        CRect rcClient;
        pBar->GetClientRect(&rcClient);
        // The content fills the bar's client rectangle again.
        pChild->SetWindowPos(&CWnd::wndBottom, rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(),
                             SWP_SHOWWINDOW | SWP_NOCOPYBITS);
    }
    // Hiding keeps the slider's position and size; the next ShowBarNow replaces both.
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    if (IsLiveWnd(m_pArea))
        m_pArea->SelectItem(-1, false, false);
    m_pArea = nullptr;
    m_pBar = nullptr;
    m_nState &= static_cast<BYTE>(~(StateShown | StateFocusInside | StateCloseTimer));
    m_nResizeMode = NotResizing;
    m_pHoverButton = m_pTipButton = m_pPressedButton = nullptr;
    m_rcBounds.SetRectEmpty();
    // Focus that was in the slider goes to the frame, because the slider is now hidden.
    if (bFocusWasInside)
        GetParent()->SetFocus();
}

// Each caption button's hover state is updated with point (-1,-1); called both on show and on
// hide.
void CExtDynAutoHideSlider::ResetCaptionButtons()
{
    if (!IsLiveWnd(m_pBar))
        return;
    for (INT_PTR i = 0; i < m_pBar->m_arrNcButtons.GetSize(); ++i)
        m_pBar->m_arrNcButtons[i]->UpdateHoverState(CPoint(-1, -1));
}

// ---- hooks ----

void CExtDynAutoHideSlider::InstallHooks()
{
    // At most one owner: while another slider holds the hooks this one runs without them. A null
    // module and the current thread id hook only this thread's input.
    if (g_hooks.pOwner != nullptr)
        return;
    const DWORD dwThread = ::GetCurrentThreadId();
    g_hooks.hMouse = ::SetWindowsHookExA(WH_MOUSE, MouseHookProc, nullptr, dwThread);
    g_hooks.hKeyboard = ::SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, nullptr, dwThread);
    // Owner and handle are recorded after both hooks; a hook firing in between finds no owner and
    // passes the input on.
    g_hooks.pOwner = this;
    g_hooks.hWndOwner = m_hWnd;
}

void CExtDynAutoHideSlider::RemoveHooks()
{
    if (g_hooks.hMouse != nullptr)
        ::UnhookWindowsHookEx(g_hooks.hMouse);
    if (g_hooks.hKeyboard != nullptr)
        ::UnhookWindowsHookEx(g_hooks.hKeyboard);
    // Clears the owner as well, so a later InstallHooks by any slider succeeds.
    g_hooks = HookState{};
}

// Turns the thread's mouse messages into move or click calls on the owner, using GetCursorPos
// rather than the hook data. A nonzero return from a WH_MOUSE hook discards the message, which the
// owner asks for by returning true; unlisted messages, or any without a live, showing, visible
// owner, go on unchanged.
LRESULT CALLBACK CExtDynAutoHideSlider::MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    // Saved first because a handler below can hide the slider and clear g_hooks; the saved handle
    // is still used to pass the message on.
    const HHOOK hHook = g_hooks.hMouse;
    CExtDynAutoHideSlider* pSlider = LiveHookOwner();
    if (pSlider == nullptr || !pSlider->IsShowingBar() || !pSlider->IsWindowVisible())
        return ::CallNextHookEx(hHook, nCode, wParam, lParam);
    bool bMove = false, bNonClient = false, bDown = false;
    int nButton = 0;
    switch (wParam)
    {
    case WM_NCMOUSEMOVE: bNonClient = true; [[fallthrough]];
    case WM_MOUSEMOVE: bMove = true; break;
    case WM_NCLBUTTONDOWN:
        bNonClient = bDown = true;
        nButton = 1;
        break;
    case WM_NCLBUTTONUP:
        bNonClient = true;
        nButton = 1;
        break;
    case WM_NCRBUTTONDOWN:
        bNonClient = bDown = true;
        nButton = 2;
        break;
    case WM_NCRBUTTONUP:
        bNonClient = true;
        nButton = 2;
        break;
    case WM_NCMBUTTONDOWN:
        bNonClient = bDown = true;
        nButton = MK_MBUTTON;
        break;
    case WM_NCMBUTTONUP:
        bNonClient = true;
        nButton = MK_MBUTTON;
        break;
    case WM_LBUTTONDOWN:
        bDown = true;
        nButton = 1;
        break;
    case WM_LBUTTONUP: nButton = 1; break;
    case WM_RBUTTONDOWN:
        bDown = true;
        nButton = 2;
        break;
    case WM_RBUTTONUP: nButton = 2; break;
    case WM_MBUTTONDOWN:
        bDown = true;
        nButton = MK_MBUTTON;
        break;
    case WM_MBUTTONUP: nButton = MK_MBUTTON; break;
    default: return ::CallNextHookEx(hHook, nCode, wParam, lParam);
    }
    CPoint pt;
    if (!::GetCursorPos(&pt))
        return -1;
    const bool bConsume = bMove ? pSlider->OnHookMouseMove(bNonClient, pt.x, pt.y)
                                : pSlider->OnHookMouseClick(nButton, bDown, bNonClient, pt.x, pt.y);
    if (bConsume)
        return -1;
    return ::CallNextHookEx(g_hooks.hMouse != nullptr ? g_hooks.hMouse : hHook, nCode, wParam, lParam);
}

// Keystrokes of the thread are wrapped as WM_KEYDOWN or WM_KEYUP for the slider and run through
// its PreTranslateMessage, so the area sees them wherever focus is; a handled key is discarded by
// returning 1. Bit 31 of lParam, the transition state, is set on a release.
LRESULT CALLBACK CExtDynAutoHideSlider::KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    const HHOOK hHook = g_hooks.hKeyboard;
    CExtDynAutoHideSlider* pSlider = LiveHookOwner();
    if (nCode == HC_ACTION && pSlider != nullptr && pSlider->IsShowingBar() && pSlider->IsWindowVisible())
    {
        MSG msg{};
        msg.hwnd = pSlider->m_hWnd;
        msg.message = (static_cast<DWORD>(lParam) & 0x80000000u) != 0 ? WM_KEYUP : WM_KEYDOWN;
        msg.wParam = wParam;
        msg.lParam = lParam;
        if (pSlider->PreTranslateMessage(&msg))
            return 1;
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

// Decides whether a click is consumed. A left press over the slider starts a resize on an edge
// hit, focuses the content on a caption press and records the caption button under it; a left
// release ends a resize or completes a button click only over the same button. Right and middle
// clicks are never consumed.
bool CExtDynAutoHideSlider::OnHookMouseClick(int nButton, bool bDown, bool, int x, int y)
{
    if (!IsShowingBar() || !IsWindowVisible() || !IsLiveWnd(m_pBar))
        return false;
    const CPoint pt(x, y);
    const HWND hUnder = ::WindowFromPoint(pt);
    const bool bUnderSlider = IsSelfOrDescendant(m_hWnd, hUnder);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (nButton == 1)
    {
        if (bDown)
        {
            if (!bUnderSlider)
                return false;
            if (!IsResizing())
            {
                // Uses the slider's own WM_NCHITTEST with the screen point, so the kResizeBand
                // rules decide.
                const UINT nHit = static_cast<UINT>(SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y)));
                if (nHit == HTLEFT || nHit == HTRIGHT || nHit == HTTOP || nHit == HTBOTTOM)
                {
                    // The HT value itself is the resize mode, read back by OnHookMouseMove and
                    // WM_NCHITTEST.
                    m_nResizeMode = static_cast<int>(nHit);
                    return true;
                }
            }
            if (!rcWindow.PtInRect(pt))
                return false;
            CRect rcCaption;
            CalcNcRects(nullptr, nullptr, &rcCaption);
            // The caption rectangle from CalcNcRects is in window coordinates and is moved to
            // screen ones to test the point.
            rcCaption.OffsetRect(rcWindow.TopLeft());
            const bool bOnCaption = rcCaption.PtInRect(pt) != FALSE;
            if (bOnCaption)
            {
                CWnd* pChild = GetWindow(GW_CHILD);
                (pChild != nullptr ? pChild : this)->SetFocus();
            }
            SendMessage(WM_NCPAINT);
            CExtBarNcAreaButton* pButton = nullptr;
            m_pBar->NcButtonsHitTest(pt, &pButton);
            m_pPressedButton = pButton;
            // Presses elsewhere in the slider, such as on the content, go on to their window.
            return pButton != nullptr || bOnCaption;
        }
        // The release that ends a resize is swallowed like its press.
        if (IsResizing())
        {
            m_nResizeMode = NotResizing;
            return true;
        }
        if (!rcWindow.PtInRect(pt))
        {
            m_pPressedButton = nullptr;
            return false;
        }
        if (m_pPressedButton == nullptr)
            return false;
        CExtBarNcAreaButton* pButton = nullptr;
        m_pBar->NcButtonsHitTest(pt, &pButton);
        // A release over another button or none cancels the click and repaints the frame.
        if (pButton != m_pPressedButton)
        {
            m_pPressedButton = nullptr;
            SendMessage(WM_NCPAINT);
            return false;
        }
        m_pPressedButton = nullptr;
        const CPoint ptWindow(pt.x - rcWindow.left, pt.y - rcWindow.top);
        // The slider hides before the click is handled for buttons that report they hide it;
        // HandleClick gets the point in window coordinates.
        if (pButton->HidesSliderOnClick())
            SlideBar(m_pBar, false, false);
        pButton->HandleClick(ptWindow);
        return true;
    }
    // A right button pressed or released over the slider takes the focus
    // into it; the click goes on and opens the context menu.
    if (nButton == 2 && bUnderSlider && !IsFocusInSlider())
        SetFocus();
    m_pPressedButton = nullptr;
    return false;
}

// Returns true only when a resize was running and the physical left button is up, ending the
// resize.
bool CExtDynAutoHideSlider::EndResizeIfButtonReleased()
{
    if (!IsResizing())
        return false;
    // The physical button: a swapped mouse presses the right one for the
    // left button's messages.
    const int nVirtKey = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if ((::GetAsyncKeyState(nVirtKey) & 0x8000) != 0)
        return false;
    m_nResizeMode = NotResizing;
    return true;
}

// Without a resize only caption-button hover is updated and the move goes on. While resizing, the
// point is clamped into m_rcBounds shrunk by MinSlideSize, taken to frame client coordinates and
// set as the dragged edge; every move is consumed.
bool CExtDynAutoHideSlider::OnHookMouseMove(bool, int x, int y)
{
    if (!IsShowingBar() || !IsWindowVisible())
        return false;
    if (!IsResizing())
    {
        UpdateNcButtonHover();
        return false;
    }
    CRect rcLimit = m_rcBounds;
    rcLimit.DeflateRect(MinSlideSize, MinSlideSize);
    CPoint pt(x, y);
    GetParent()->ScreenToClient(&pt);
    // If the bounds are narrower than twice MinSlideSize the upper limit is raised to the lower,
    // keeping std::clamp's range valid.
    pt.x = std::clamp(pt.x, rcLimit.left, std::max(rcLimit.left, rcLimit.right));
    pt.y = std::clamp(pt.y, rcLimit.top, std::max(rcLimit.top, rcLimit.bottom));
    CRect rc;
    GetWindowRect(&rc);
    GetParent()->ScreenToClient(&rc);
    CRect rcNew = rc;
    // The slider itself is not mirrored: in a right-to-left frame's client
    // coordinates its right edge is the low one and its left edge the high one.
    const bool bRtl = (GetParent()->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    switch (m_nResizeMode)
    {
    case HTBOTTOM: rcNew.bottom = pt.y; break;
    case HTTOP: rcNew.top = pt.y; break;
    case HTRIGHT: (bRtl ? rcNew.left : rcNew.right) = pt.x; break;
    default: (bRtl ? rcNew.right : rcNew.left) = pt.x; break;
    }
    // An unchanged rectangle skips the move; a move sends WM_SIZE, which stores the new content
    // and docked sizes.
    if (rcNew != rc)
    {
        SetWindowPos(nullptr, rcNew.left, rcNew.top, rcNew.Width(), rcNew.Height(),
                     SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    }
    return true;
}

// Skipped while a popup tracks. Over the slider, with no menu tracking or bar drag, the button
// under the cursor shows its tip and becomes the hover button, with a frame repaint only when it
// changes; elsewhere the last hover button loses hover and pressed state.
void CExtDynAutoHideSlider::UpdateNcButtonHover()
{
    if (IsPopupTrackingActive())
        return;
    CPoint pt;
    const bool bCursor = ::GetCursorPos(&pt) != FALSE;
    if (bCursor && IsLiveWnd(m_pBar) && !CExtToolControlBar::g_bMenuTracking &&
        CExtControlBar::GetDraggedBar() == nullptr && IsSelfOrDescendant(m_hWnd, ::WindowFromPoint(pt)))
    {
        CExtBarNcAreaButton* pButton = nullptr;
        m_pBar->NcButtonsHitTest(pt, &pButton);
        if (pButton != nullptr && m_pBar->GetNcButtonsTipWnd() != nullptr)
            m_pBar->ShowNcButtonTipAt(pt, ::AfxGetInstanceHandle(), 1);
        if (pButton != m_pHoverButton)
        {
            m_pHoverButton = pButton;
            SendMessage(WM_NCPAINT);
        }
        return;
    }
    if (m_pHoverButton != nullptr)
    {
        m_pHoverButton->m_nState &=
            static_cast<BYTE>(~(CExtBarNcAreaButton::StateHover | CExtBarNcAreaButton::StatePressed));
        m_pHoverButton = nullptr;
        SendMessage(WM_NCPAINT);
    }
}

// ---- timers ----

void CExtDynAutoHideSlider::OnWatchTimer()
{
    // The timer stops itself once nothing is shown.
    if (!IsShowingBar() || !IsWindowVisible())
    {
        KillTimer(TimerWatch);
        return;
    }
    // No capture is taken while the edge is dragged: a button released over
    // another program's window never reaches the thread's hooks. A tick comes
    // only once the queued input is handled, so a release of this thread's
    // own has ended the resizing by then.
    if (EndResizeIfButtonReleased() || IsResizing() || IsAnimating())
        return;
    // Dragging a bar or print preview sends WM_CANCELMODE, which hides the slider since no
    // animation or resize runs at this point.
    if (CExtControlBar::GetDraggedBar() != nullptr ||
        CExtControlBar::IsFramePrintPreview(static_cast<CFrameWnd*>(GetParent())))
    {
        SendMessage(WM_CANCELMODE);
        return;
    }
    const bool bFocusInside = IsFocusInSlider();
    // A focus change is only recorded and painted on this tick; closing is considered from the
    // next.
    if (bFocusInside != IsFocusInside())
    {
        m_nState ^= StateFocusInside;
        SendMessage(WM_NCPAINT);
        return;
    }
    CPoint pt;
    // While focus is inside the slider stays; an armed close timer is not armed again.
    if (bFocusInside || (m_nState & StateCloseTimer) != 0 || !::GetCursorPos(&pt))
        return;
    // The cursor outside arms TimerClose; OnCloseTimer checks again after kCloseDelay, so a short
    // excursion does not close.
    if (IsCursorOutside(pt))
    {
        m_nState |= StateCloseTimer;
        SetTimer(TimerClose, kCloseDelay, nullptr);
    }
}

void CExtDynAutoHideSlider::OnCloseTimer()
{
    // While a menu tracks, the timer keeps running and the check repeats each kCloseDelay;
    // otherwise it is one-shot.
    if (CExtToolControlBar::g_bMenuTracking || IsPopupTrackingActive())
        return;
    KillTimer(TimerClose);
    m_nState &= static_cast<BYTE>(~StateCloseTimer);
    CPoint pt;
    if (IsShowingBar() && IsWindowVisible() && ::GetCursorPos(&pt) && IsCursorOutside(pt))
        SlideBar(m_pBar, false, true);
}

// ---- messages ----

INT_PTR CExtDynAutoHideSlider::OnToolHitTest(CPoint, TOOLINFOA*) const
{
    // No framework tool: the caption button under the cursor registers its
    // own tip with the slider's tool-tip control.
    if (!IsShowingBar() || !IsLiveWnd(m_pBar) || (m_pBar->GetBarStyle() & CBRS_TOOLTIPS) == 0 ||
        m_pBar->GetNcButtonsTipWnd() != nullptr || m_wndToolTip.GetSafeHwnd() == nullptr ||
        CExtToolControlBar::g_bMenuTracking || IsPopupTrackingActive() || CExtControlBar::GetDraggedBar() != nullptr)
        return -1;
    // A tool is registered only when the bar uses tool tips and has no tip window of its own, and
    // once per button: m_pTipButton holds the last one.
    CPoint pt;
    if (!::GetCursorPos(&pt))
        return -1;
    CExtBarNcAreaButton* pButton = nullptr;
    m_pBar->NcButtonsHitTest(pt, &pButton);
    if (pButton == nullptr || pButton == m_pTipButton)
        return -1;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    TOOLINFOA ti{};
    ti.cbSize = sizeof(ti);
    ti.hinst = ::AfxGetInstanceHandle();
    // A return of 1 from the button counts as no tool; otherwise its text is registered under id
    // 1, replacing the previous tool.
    if (pButton->OnToolHitTest(CPoint(pt.x - rcWindow.left, pt.y - rcWindow.top), &ti) == 1)
        return -1;
    // The override is const, yet it updates the tip cache and the tool-tip control.
    auto* pThis = const_cast<CExtDynAutoHideSlider*>(this);
    pThis->m_pTipButton = pButton;
    if (ti.lpszText == nullptr || ti.lpszText == LPSTR_TEXTCALLBACKA)
        return -1;
    // the button's rectangle is in window coordinates, a tool's in client ones
    CRect rcClient;
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    CRect rcTool = pButton->m_rc;
    rcTool.OffsetRect(rcWindow.left - rcClient.left, rcWindow.top - rcClient.top);
    pThis->m_wndToolTip.DelTool(pThis, 1);
    pThis->m_wndToolTip.AddTool(pThis, ti.lpszText, &rcTool, 1);
    ::free(ti.lpszText);
    // Always -1, so the framework adds no tool of its own; the tip shows through the tool
    // registered above.
    return -1;
}

BOOL CExtDynAutoHideSlider::PreTranslateMessage(MSG* pMsg)
{
    // The area sees each message first, keys from the keyboard hook included; the tool tip gets
    // relayed events only when the bar has no tip window of its own.
    if (IsLiveWnd(m_pArea) && m_pArea->PreTranslateMessage(pMsg))
        return TRUE;
    if (IsShowingBar() && m_wndToolTip.GetSafeHwnd() != nullptr && IsLiveWnd(m_pBar) &&
        m_pBar->GetNcButtonsTipWnd() == nullptr)
        m_wndToolTip.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

// Paints the whole non-client area through an off-screen DC with the client rectangle clipped out,
// so the content is not overdrawn. With the bar or area gone only the face color is filled;
// otherwise a two-line border on the inner edge follows and, with a gripper, caption text and
// buttons clipped to the caption, drawn active while focus is inside.
void CExtDynAutoHideSlider::OnNcPaintSlider()
{
    CWindowDC dcWindow(this);
    CRect rcWindow, rcFrame, rcCaption, rcClient;
    CalcNcRects(&rcWindow, &rcFrame, &rcCaption);
    GetClientRect(&rcClient);
    CRect rcScreenWnd;
    GetWindowRect(&rcScreenWnd);
    ClientToScreen(&rcClient);
    // Client rectangle moved into window coordinates, those of the window DC.
    rcClient.OffsetRect(-rcScreenWnd.left, -rcScreenWnd.top);
    dcWindow.ExcludeClipRect(&rcClient);
    CExtMemoryDC dc(&dcWindow, &rcWindow, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    dc.FillSolidRect(&rcWindow, g_PaintManager->GetColor(COLOR_3DFACE, this));
    if (!IsLiveAreaAndBar())
        return;
    dc.Draw3dRect(&rcFrame, g_PaintManager->GetColor(COLOR_3DFACE, this),
                  g_PaintManager->GetColor(COLOR_3DDKSHADOW, this));
    rcFrame.DeflateRect(1, 1);
    dc.Draw3dRect(&rcFrame, g_PaintManager->GetColor(COLOR_3DHIGHLIGHT, this),
                  g_PaintManager->GetColor(COLOR_3DSHADOW, this));
    bool bCaptionAtTop = false;
    if (!m_pBar->HasGripper(&bCaptionAtTop) || rcCaption.IsRectEmpty())
        return;
    m_pBar->LayoutNcButtons();
    CRect rcText = rcCaption;
    // A side caption belongs to a horizontally docked bar whose caption is not at top; its text
    // rectangle shrinks vertically and shifts two pixels left.
    const bool bSideCaption = m_pBar->IsDockedHorizontally() && !bCaptionAtTop;
    if (bSideCaption)
    {
        rcText.DeflateRect(0, 2);
        rcText.OffsetRect(-2, 0);
    }
    else
        rcText.DeflateRect(2, 0);
    m_pBar->AdjustCaptionTextRect(rcText);
    CString sText;
    m_pBar->GetBarText(6, sText);
    const int nSaved = dc.SaveDC();
    dc.IntersectClipRect(&rcCaption);
    CExtPaintManager::BarCaptionParams caption(this, rcCaption, rcText, IsFocusInside(), false, bSideCaption, true,
                                               sText.IsEmpty() ? nullptr : static_cast<LPCTSTR>(sText),
                                               (g_ResourceManager->IsRTL() & 1) != 0);
    g_PaintManager->PaintBarCaption(dc, caption);
    m_pBar->DrawNcButtons(&dc);
    dc.RestoreDC(nSaved);
}

// Computes non-client geometry, hit tests and paints the frame itself, routes the two timers, and
// hides the slider on WM_CANCELMODE. WM_CLOSE and WM_SIZEPARENT are swallowed, so neither a close
// request nor the frame's RepositionBars moves or closes the slider.
LRESULT CExtDynAutoHideSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCALCSIZE:
    {
        // Without area and bar the default calculation applies.
        if (!IsLiveAreaAndBar())
            break;
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        CRect rcInsets;
        CalcNcInsets(rcInsets);
        pRect->left += rcInsets.left;
        pRect->top += rcInsets.top;
        pRect->right -= rcInsets.right;
        pRect->bottom -= rcInsets.bottom;
        // Insets larger than the window give an empty client rectangle, not an inverted one.
        pRect->right = std::max(pRect->right, pRect->left);
        pRect->bottom = std::max(pRect->bottom, pRect->top);
        return 0;
    }
    case WM_NCHITTEST:
    {
        // Hidden or animating, the whole window is client, so no resize cursor or drag can start.
        if (!IsShowingBar() || IsAnimating())
            return HTCLIENT;
        // During a resize the active edge is reported wherever the cursor is.
        if (IsResizing())
            return m_nResizeMode;
        CRect rc;
        GetWindowRect(&rc);
        // The casts through short keep points on monitors left of or above the primary one
        // negative.
        const CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // Only the band along the inner edge resizes: a top-side slider whose bottom is 300
        // reports HTBOTTOM for y from 295 to 299.
        switch (GetSide())
        {
        case AFX_IDW_DOCKBAR_TOP: return pt.y >= rc.bottom - kResizeBand ? HTBOTTOM : HTCLIENT;
        case AFX_IDW_DOCKBAR_LEFT: return pt.x >= rc.right - kResizeBand ? HTRIGHT : HTCLIENT;
        case AFX_IDW_DOCKBAR_RIGHT: return pt.x < rc.left + kResizeBand ? HTLEFT : HTCLIENT;
        default: return pt.y < rc.top + kResizeBand ? HTTOP : HTCLIENT;
        }
    }
    case WM_NCPAINT: OnNcPaintSlider(); return 0;
    // Erasing is skipped; WM_PAINT fills the client only when no content child exists.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT:
    {
        CPaintDC dc(this);
        if (GetWindow(GW_CHILD) == nullptr)
        {
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, g_PaintManager->GetColor(COLOR_3DFACE, this));
        }
        return 0;
    }
    case WM_SIZE:
    {
        // After default handling the new client size becomes the content size and, plus insets,
        // the bar's docked size on the side's axis, so the next showing opens at the size the user
        // left.
        const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        // Skipped while animating so the intermediate sizes of the steps are never stored.
        if (!IsShowingBar() || IsAnimating() || !IsLiveWnd(m_pBar))
            return lResult;
        m_cxContent = LOWORD(lParam);
        m_cyContent = HIWORD(lParam);
        if (CWnd* pChild = GetWindow(GW_CHILD))
            pChild->SetWindowPos(nullptr, 0, 0, m_cxContent, m_cyContent, SWP_NOZORDER | SWP_NOACTIVATE);
        CExtControlBar* pSized = m_pBar;
        if (m_pBar->m_pDockBar != nullptr && m_pBar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)) &&
            m_pBar->GetTabbedContainer() != nullptr)
            pSized = m_pBar->GetTabbedContainer();
        CRect rcInsets;
        CalcNcInsets(rcInsets);
        const UINT nSide = GetSide();
        if (nSide == AFX_IDW_DOCKBAR_TOP || nSide == AFX_IDW_DOCKBAR_BOTTOM)
            pSized->m_sizeDockedH.cy = m_cyContent + rcInsets.top + rcInsets.bottom;
        else
            pSized->m_sizeDockedV.cx = m_cxContent + rcInsets.left + rcInsets.right;
        return lResult;
    }
    case WM_TIMER:
        if (wParam == TimerWatch)
        {
            OnWatchTimer();
            return 0;
        }
        if (wParam == TimerClose)
        {
            OnCloseTimer();
            return 0;
        }
        // Other timer ids go to the default handling.
        break;
    case WM_CANCELMODE:
    {
        const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        // Hides without animation; refused while animating or resizing.
        if (IsShowingBar() && !IsAnimating() && !IsResizing())
            SlideBar(m_pBar, false, false);
        return lResult;
    }
    case WM_DESTROY:
        // Sent, not posted, so the content is back in its bar while the window still exists.
        SendMessage(WM_CANCELMODE);
        // Cancelling is refused while animating or resizing: the hooks must
        // go all the same, they would reach a slider that no longer exists.
        if (g_hooks.pOwner == this)
            RemoveHooks();
        KillTimer(TimerWatch);
        KillTimer(TimerClose);
        break;
    case WM_CLOSE: return 0;
    case WM_SIZEPARENT: return 0;
    case WM_SETFOCUS:
    {
        // Focus given to the slider passes to the content while it shows.
        const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        if (IsShowingBar() && IsWindowVisible())
            if (CWnd* pChild = GetWindow(GW_CHILD))
                pChild->SetFocus();
        return lResult;
    }
    case WM_CONTEXTMENU:
    {
        // Where the cursor is decides, whatever point the message names: a
        // click on the borrowed content reaches here from the content.
        CPoint pt;
        if (!IsShowingBar() || !IsLiveWnd(m_pBar) || CExtControlBar::IsFrameHelpMode(this) || !::GetCursorPos(&pt))
            break;
        CRect rcClient;
        GetClientRect(&rcClient);
        ClientToScreen(&rcClient);
        // Inside the client area, the content, the default handling applies; over the frame or
        // caption the frame's bars menu opens at the cursor.
        if (rcClient.PtInRect(pt))
            break;
        auto* pFrame = static_cast<CFrameWnd*>(GetParent());
        CExtDockBar::TrackBarsPopupMenu(pFrame, pFrame, nullptr, 4, m_pBar, WM_CONTEXTMENU, pt);
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
