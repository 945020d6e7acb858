// The floating frame: its own non-client area drawn by the theme, moving a
// bar by the caption, a resizing loop of its own for panes, and the rule
// that its caption never leaves the monitor's work area.
#include "framework/win/DockContext.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>

// Hosts one floating control bar inside a dock bar, in a frame that strips the platform's border
// and caption and draws its own non-client area through the paint manager. OnNcCalcSize sets that
// geometry, and HitTestAt maps points on it to caption, border or caption-button codes. Caption
// presses hand off to the bar's dragging or the dock context. Border presses either go to the dock
// context or enter StartResizing, a local message loop that feeds ResizeStep until a release, key,
// capture loss or quit calls StopResizing. A non-zero m_nResizingHT marks that state for every
// mouse handler. After each move KeepCaptionOnWorkArea pulls the frame back vertically, and OnSize
// and OnGetMinMaxInfo cap its size at the monitor's work area.
IMPLEMENT_DYNCREATE(CExtMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(CExtMiniDockFrameWnd, CMiniDockFrameWnd)
ON_WM_NCCALCSIZE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_WINDOWPOSCHANGING()
ON_WM_GETMINMAXINFO()
ON_WM_NCACTIVATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_NCRBUTTONDOWN()
ON_WM_CANCELMODE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_CAPTURECHANGED()
ON_WM_NCMOUSEMOVE()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

bool CExtMiniDockFrameWnd::g_bFloatingFrameToTopOnHover = false;

namespace
{

// These styles are taken off after creation and again on every position change, so the platform
// draws no border or caption and the geometry from OnNcCalcSize is the one in force.
const DWORD kStripStyle = WS_CAPTION | WS_THICKFRAME | MFS_4THICKFRAME;
const DWORD kStripExStyle = WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;
// Right-to-left layout bits are removed from both the frame and its dock bar; right-to-left
// captions are instead asked for from the resource manager when painting.
const DWORD kRtlExStyle = WS_EX_LAYOUTRTL | WS_EX_RTLREADING;
// With the flags ModifyStyle adds itself: 0x073F.
const UINT kStyleChangeFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                               SWP_NOREDRAW | SWP_NOCOPYBITS | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
// Taken off the frame while a pane is resized by it.
const DWORD kResizeStyleBit = 0x2000;
// Timer ids, distinct from each other. OnTimer treats any other id that equals the floating bar's
// control id as the bring-to-front timer.
const UINT_PTR kTimerLayoutButtons = 1;
const UINT_PTR kTimerCloseBoxHover = 2;
const UINT_PTR kTimerButtonHover = 4;

// File-wide reentrancy guards. ResizeStep calls SetWindowPos and RecalcLayout, which can lead back
// into it, and KeepCaptionOnWorkArea moves the window from inside OnWindowPosChanged, which would
// call it again.
bool g_bInResizeStep = false;
bool g_bInWorkAreaCheck = false;

// Returns both rects relative to the window's top-left corner, the space a window DC draws in.
// Example: window (100,50)-(300,250) with client at screen (104,70)-(296,246) gives
// (0,0)-(200,200) and (4,20)-(196,196).
void RectsAtWindowOrigin(const CWnd* pWnd, CRect& rcWindow, CRect& rcClient)
{
    pWnd->GetWindowRect(&rcWindow);
    pWnd->GetClientRect(&rcClient);
    pWnd->ClientToScreen(&rcClient);
    // The client rect must be shifted before rcWindow is zeroed, because the shift uses the
    // window's original origin.
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
}

// A press on the frame brings the program's main window forward first.
void ActivateTopParent(CWnd* pWnd)
{
    CWnd* pTop = pWnd->GetTopLevelParent();
    const HWND hForeground = ::GetForegroundWindow();
    // Nothing is switched when the top-level parent or this frame is already in the foreground, so
    // repeated presses do not reactivate anything.
    if (pTop != nullptr && hForeground != pTop->m_hWnd && hForeground != pWnd->m_hWnd)
        ::SetForegroundWindow(pTop->m_hWnd);
}

bool IsBorderCode(UINT nHitTest)
{
    // In the platform's hit-test numbering, this range holds exactly the eight edge and corner
    // codes.
    return nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT;
}

bool EndsResizing(UINT nMsg)
{
    // Ends resizing on an application activation change, on any command, and on the key messages
    // from WM_KEYFIRST through the upper bound given.
    return nMsg == WM_ACTIVATEAPP || nMsg == WM_COMMAND || (nMsg >= WM_KEYFIRST && nMsg <= 0x0108);
}

} // namespace

CExtMiniDockFrameWnd::CExtMiniDockFrameWnd() = default;

CExtMiniDockFrameWnd::~CExtMiniDockFrameWnd() = default;

// Hands out a new CExtDockBar built with 0, so the dock bar that holds the floating bar is the
// toolkit's own class.
CDockBar* CExtMiniDockFrameWnd::CreateFloatingDockBar()
{
    return new CExtDockBar(0);
}

// After the base creation, adds clipping so the frame and dock bar do not paint over their
// children, strips the platform frame and right-to-left styles, starts the one-shot button-layout
// timer, and sets up the frame's own tooltip control.
BOOL CExtMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    if (!CMiniDockFrameWnd::Create(pParent, dwBarStyle))
        return FALSE;
    const DWORD dwClip = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    ModifyStyle(0, dwClip);
    m_pWndDockBar->ModifyStyle(0, dwClip);
    m_pWndDockBar->ModifyStyleEx(kRtlExStyle, 0, SWP_FRAMECHANGED);
    // Comes after the base Create, because the base Create builds the frame with these styles.
    ModifyStyle(kStripStyle, 0, kStyleChangeFlags);
    ModifyStyleEx(kStripExStyle, 0, kStyleChangeFlags);
    ModifyStyleEx(kRtlExStyle, 0, SWP_FRAMECHANGED);
    // The timer fires once the queue reaches it, after creation has returned, and OnTimer kills it
    // at its first firing.
    SetTimer(kTimerLayoutButtons, 1, nullptr);
    EnableToolTips(TRUE);
    if (m_wndToolTip.Create(this))
        m_wndToolTip.Activate(TRUE);
    return TRUE;
}

BOOL CExtMiniDockFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMiniDockFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Right-to-left is stripped before creation as well, so the window is never created mirrored.
    cs.dwExStyle &= ~kRtlExStyle;
    return TRUE;
}

// Mirrors OnNcCalcSize: frame thickness on every side plus a small caption on top. Example: client
// 200x100 with frame 4 and caption 15 gives a window of 208x123.
void CExtMiniDockFrameWnd::CalcWindowRect(LPRECT lpClientRect, UINT)
{
    const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
    ::InflateRect(lpClientRect, cx, cy);
    lpClientRect->top -= ::GetSystemMetrics(SM_CYSMCAPTION);
}

BOOL CExtMiniDockFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_wndToolTip.GetSafeHwnd() != nullptr)
        m_wndToolTip.RelayEvent(pMsg);
    return CMiniDockFrameWnd::PreTranslateMessage(pMsg);
}

// Asks the bar for a tool. When the bar gives plain text, rather than a callback, that text and
// rect are re-registered as the single tool id 1 on m_wndToolTip, which PreTranslateMessage feeds.
// Every path returns -1, so the framework finds no tool here.
INT_PTR CExtMiniDockFrameWnd::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    CControlBar* pBar = GetFloatingBar();
    if (pTI == nullptr || m_wndToolTip.GetSafeHwnd() == nullptr || pBar == nullptr ||
        (pBar->m_dwStyle & CBRS_TOOLTIPS) == 0)
        return -1;
    if (pBar->OnToolHitTest(point, pTI) != -1 && pTI->lpszText != nullptr && pTI->lpszText != LPSTR_TEXTCALLBACKA)
    {
        auto* pToolTip = const_cast<CToolTipCtrl*>(&m_wndToolTip);
        pToolTip->DelTool(const_cast<CExtMiniDockFrameWnd*>(this), 1);
        pToolTip->AddTool(const_cast<CExtMiniDockFrameWnd*>(this), pTI->lpszText, &pTI->rect, 1);
    }
    return -1;
}

// The bar is the first child of the first child, the dock bar. Only permanent objects derived from
// CControlBar count; any other first grandchild gives null.
CControlBar* CExtMiniDockFrameWnd::GetFloatingBar() const
{
    if (m_hWnd == nullptr)
        return nullptr;
    const HWND hDockBar = ::GetWindow(m_hWnd, GW_CHILD);
    const HWND hBar = hDockBar != nullptr ? ::GetWindow(hDockBar, GW_CHILD) : nullptr;
    CWnd* pWnd = hBar != nullptr ? CWnd::FromHandlePermanent(hBar) : nullptr;
    return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(pWnd) : nullptr;
}

CExtControlBar* CExtMiniDockFrameWnd::GetFloatingExtBar() const
{
    CControlBar* pBar = GetFloatingBar();
    return pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pBar)
                                                                            : nullptr;
}

// Uses the monitor nearest the frame, and falls back to the primary work area when the monitor
// query fails.
CRect CExtMiniDockFrameWnd::GetWorkArea() const
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (!::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi))
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &mi.rcWork, 0);
    return mi.rcWork;
}

// ---- messages ----

LRESULT CExtMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only print requests are handled here: the non-client part is drawn by RenderNC, clipped to
    // leave out the client rect, and the children are drawn through the paint manager's tree
    // printer.
    if (message != WM_PRINT && message != WM_PRINTCLIENT)
        return CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
    CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if ((lParam & PRF_NONCLIENT) != 0)
    {
        CRect rcWindow, rcClient;
        RectsAtWindowOrigin(this, rcWindow, rcClient);
        const int nSaved = pDC->SaveDC();
        pDC->ExcludeClipRect(&rcClient);
        RenderNC(*pDC);
        pDC->RestoreDC(nSaved);
    }
    if ((lParam & PRF_CHILDREN) != 0)
        CExtPaintManager::PrintWindowTree(m_hWnd, message, pDC->GetSafeHdc(), static_cast<UINT>(lParam), true);
    // Returns 1 whichever print flags were set.
    return 1;
}

// Example: rect (0,0,200,150) with frame 4 and caption 15 gives client (4,19,196,146). The clamps
// keep the rect from being inverted when the window is smaller than its non-client parts.
void CExtMiniDockFrameWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    RECT* pRect = &lpncsp->rgrc[0];
    ::InflateRect(pRect, -::GetSystemMetrics(SM_CXFRAME), -::GetSystemMetrics(SM_CYFRAME));
    pRect->top += ::GetSystemMetrics(SM_CYSMCAPTION);
    pRect->bottom = std::max(pRect->bottom, pRect->top);
    pRect->right = std::max(pRect->right, pRect->left);
}

void CExtMiniDockFrameWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CMiniDockFrameWnd::OnWindowPosChanged(lpwndpos);
    // Only real moves trigger the caption check; size-only changes skip it.
    if ((lpwndpos->flags & SWP_NOMOVE) == 0)
        KeepCaptionOnWorkArea();
}

void CExtMiniDockFrameWnd::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CMiniDockFrameWnd::OnWindowPosChanging(lpwndpos);
    // The platform may give the frame its own border and caption back.
    if ((GetStyle() & kStripStyle) != 0)
        ModifyStyle(kStripStyle, 0, kStyleChangeFlags);
    if ((GetExStyle() & kStripExStyle) != 0)
        ModifyStyleEx(kStripExStyle, 0, kStyleChangeFlags);
}

void CExtMiniDockFrameWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // The base limits stand unless the work area is smaller, so the frame cannot be dragged larger
    // than its monitor.
    CMiniDockFrameWnd::OnGetMinMaxInfo(lpMMI);
    const CRect rcWork = GetWorkArea();
    lpMMI->ptMaxTrackSize.x = std::min(lpMMI->ptMaxTrackSize.x, static_cast<LONG>(rcWork.Width()));
    lpMMI->ptMaxTrackSize.y = std::min(lpMMI->ptMaxTrackSize.y, static_cast<LONG>(rcWork.Height()));
}

BOOL CExtMiniDockFrameWnd::OnNcActivate(BOOL bActive)
{
    const BOOL bResult = CMiniDockFrameWnd::OnNcActivate(bActive);
    // Repaints the toolkit's caption right after the base handler, so the active state is drawn in
    // the frame's own look. The bar itself is redrawn only on activation.
    SendMessage(WM_NCPAINT);
    CControlBar* pBar = GetFloatingBar();
    if (bActive != FALSE && pBar != nullptr)
        pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return bResult;
}

void CExtMiniDockFrameWnd::OnPaint()
{
    // Only validates the update region; OnEraseBkgnd likewise leaves the background alone, so the
    // frame draws nothing in its client area.
    CPaintDC dc(this);
}

BOOL CExtMiniDockFrameWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

LRESULT CExtMiniDockFrameWnd::OnNcHitTest(CPoint point)
{
    return HitTestAt(point);
}

void CExtMiniDockFrameWnd::OnNcLButtonUp(UINT nHitTest, CPoint point)
{
    // Order matters: a running resize ends first, a release during a bar drag is ignored, and a
    // hovered caption button takes the click before the base handler.
    if (IsResizing())
    {
        StopResizing();
        return;
    }
    if (CExtControlBar::GetDraggedBar() != nullptr)
        return;
    if (CExtControlBar* pBar = GetFloatingExtBar(); pBar != nullptr && pBar->m_bNcButtonHover)
    {
        pBar->HandleNcButtonsClick(point);
        return;
    }
    CMiniDockFrameWnd::OnNcLButtonUp(nHitTest, point);
}

void CExtMiniDockFrameWnd::OnCancelMode()
{
    // Closes popup menus and tips before ending any resize, so a cancel leaves no tracking state
    // behind.
    CloseActivePopupTree();
    CancelToolTips(FALSE);
    if (IsResizing())
        StopResizing();
    else
        CMiniDockFrameWnd::OnCancelMode();
}

void CExtMiniDockFrameWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (IsResizing())
        StopResizing();
    else
        CMiniDockFrameWnd::OnLButtonUp(nFlags, point);
}

void CExtMiniDockFrameWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (IsResizing())
        StopResizing();
    else
        CMiniDockFrameWnd::OnRButtonDown(nFlags, point);
}

void CExtMiniDockFrameWnd::OnCaptureChanged(CWnd* pWnd)
{
    // Capture going to another window or to none ends resizing; capture staying on this frame does
    // not.
    if (IsResizing() && (pWnd == nullptr || pWnd->m_hWnd != m_hWnd))
        StopResizing();
    else
        CMiniDockFrameWnd::OnCaptureChanged(pWnd);
}

void CExtMiniDockFrameWnd::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    // Hovering brings the frame forward only when the global flag is set and no popup is tracking.
    // For non-client moves, a bar drag also prevents it.
    if (g_bFloatingFrameToTopOnHover && !IsPopupTrackingActive() && CExtControlBar::GetDraggedBar() == nullptr)
        BringWindowToTop();
    if (IsResizing())
        return;
    CMiniDockFrameWnd::OnNcMouseMove(nHitTest, point);
    TrackHover(point);
}

void CExtMiniDockFrameWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (g_bFloatingFrameToTopOnHover && !IsPopupTrackingActive())
        BringWindowToTop();
    if (!IsResizing())
    {
        CMiniDockFrameWnd::OnMouseMove(nFlags, point);
        return;
    }
    // ResizeStep works in screen points, like the positions of the queued moves in StartResizing.
    ClientToScreen(&point);
    ResizeStep(point);
}

void CExtMiniDockFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    // An oversized frame is shrunk to the work area and the handler returns; the WM_SIZE from that
    // SetWindowPos does the layout. Example: work area 1280 wide and cx 1400 gives a width of
    // 1280.
    const CRect rcWork = GetWorkArea();
    if (cx > rcWork.Width() || cy > rcWork.Height())
    {
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        SetWindowPos(nullptr, rcWindow.left, rcWindow.top, std::min(cx, static_cast<int>(rcWork.Width())),
                     std::min(cy, static_cast<int>(rcWork.Height())), SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CMiniDockFrameWnd::OnSize(nType, cx, cy);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int nFrameX = ::GetSystemMetrics(SM_CXFRAME), nFrameY = ::GetSystemMetrics(SM_CYFRAME);
    // Both rects are in window coordinates. Example: frame 4, SM_CYSMSIZE 15, SM_CXSMSIZE 15 and
    // width 200 give caption (4,4)-(196,19) and close box (181,6)-(193,17).
    m_rcCaption.SetRect(nFrameX, nFrameY, rcWindow.Width() - nFrameX, nFrameY + ::GetSystemMetrics(SM_CYSMSIZE));
    m_rcCloseBox.SetRect(m_rcCaption.right - ::GetSystemMetrics(SM_CXSMSIZE), m_rcCaption.top + 2,
                         m_rcCaption.right - 3, m_rcCaption.bottom - 2);
    if (CExtControlBar* pBar = GetFloatingExtBar())
    {
        pBar->CreateNcButtons();
        pBar->LayoutNcButtons();
    }
    // Pending paints are flushed so the new layout shows at once.
    CExtPaintManager::DispatchPendingPaint(true, true, true);
}

void CExtMiniDockFrameWnd::KeepCaptionOnWorkArea()
{
    CExtControlBar* pBar = GetFloatingExtBar();
    // Skipped while resizing, while already inside this check, and when the bar is not floating.
    if (IsResizing() || g_bInWorkAreaCheck || pBar == nullptr || !pBar->IsFloating())
        return;
    // Set because SetWindowPos below re-enters OnWindowPosChanged.
    g_bInWorkAreaCheck = true;
    const CRect rcWork = GetWorkArea();
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int nCaption = ::GetSystemMetrics(SM_CYSMCAPTION);
    int nTop = rcWindow.top;
    // Only the vertical position is corrected. Example: work area top 0, bottom 1040, caption 15:
    // a window whose bottom is above 0 moves to top 0; a window with top 1100 moves to top 1025.
    if (rcWindow.bottom < rcWork.top)
        nTop = rcWork.top;
    else if (rcWindow.top + nCaption > rcWork.bottom)
        nTop = std::max(rcWork.bottom - nCaption, rcWork.top);
    if (nTop != rcWindow.top)
    {
        SetWindowPos(nullptr, rcWindow.left, nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pBar->LayoutNcButtons();
        PostMessage(WM_NCPAINT);
        CExtPaintManager::DispatchPendingPaint(true, true, true);
    }
    g_bInWorkAreaCheck = false;
}

// ---- painting ----

void CExtMiniDockFrameWnd::OnNcPaint()
{
    CRect rcWindow, rcClient;
    RectsAtWindowOrigin(this, rcWindow, rcClient);
    CWindowDC dcWindow(this);
    dcWindow.ExcludeClipRect(&rcClient);
    {
        // Drawing goes to an offscreen DC the size of the window, clipped around the client rect,
        // and the inner scope ends that DC before the window DC it draws into.
        CExtMemoryDC dc(&dcWindow, &rcWindow, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
        RenderNC(dc);
        g_PaintManager->OnPaintSessionComplete(this, 0);
    }
}

// A bar gives its own title. A non-tab container takes the title of its caption source, and an
// empty result falls back to the container's own text. A frame with no toolkit bar uses its window
// text.
CString CExtMiniDockFrameWnd::GetCaptionText() const
{
    CString sText;
    CExtControlBar* pBar = GetFloatingExtBar();
    if (pBar == nullptr)
    {
        GetWindowText(sText);
        return sText;
    }
    // A tabbed container names its selected page itself; another container
    // takes the title of the one pane it shows.
    if (pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)) && !pBar->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)))
        if (CExtControlBar* pSource = static_cast<CExtDynControlBar*>(pBar)->GetCaptionSource())
            pSource->GetBarText(1, sText);
    if (sText.IsEmpty())
        pBar->GetBarText(1, sText);
    return sText;
}

void CExtMiniDockFrameWnd::RenderNC(CDC& dc)
{
    // Draws the frame border, then the caption, then the bar's caption buttons on top. Resizable
    // means a toolkit bar that is not in fixed mode.
    CExtControlBar* pExtBar = GetFloatingExtBar();
    const bool bResizable = pExtBar != nullptr && !pExtBar->IsFixedMode();
    CRect rcWindow, rcClient;
    RectsAtWindowOrigin(this, rcWindow, rcClient);
    CExtPaintManager* pPM = g_PaintManager.operator->();
    // a floating frame never asks for the docked bars' dotted outline
    CExtPaintManager::BarFrameParams frame(this, rcWindow, rcClient, true, bResizable, false);
    pPM->PaintBarFrame(dc, frame);

    const CString sText = GetCaptionText();
    CRect rcText = m_rcCaption;
    if (pExtBar != nullptr)
        pExtBar->AdjustCaptionTextRect(rcText);
    else
        rcText.right = std::min(rcText.right, m_rcCloseBox.left);
    rcText.DeflateRect(2, 0);
    const HWND hFocus = ::GetFocus();
    // The active look follows keyboard focus inside the frame, not window activation.
    const bool bActive = hFocus != nullptr && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
    CExtPaintManager::BarCaptionParams caption(this, m_rcCaption, rcText, bActive, true, false, bResizable,
                                               sText.IsEmpty() ? nullptr : static_cast<LPCTSTR>(sText),
                                               (g_ResourceManager->IsRTL() & 1) != 0);
    pPM->PaintBarCaption(dc, caption);
    if (pExtBar != nullptr)
        pExtBar->DrawNcButtons(&dc);
}

// ---- hit testing and clicks ----

UINT CExtMiniDockFrameWnd::HitTestAt(CPoint pt)
{
    // During a bar drag the frame reports nowhere, so it takes no part in the drag.
    if (CExtControlBar::GetDraggedBar() != nullptr)
        return HTNOWHERE;
    // MFS_MOVEFRAME is cleared whenever it is found, so the base frame style never stays set.
    if ((GetStyle() & MFS_MOVEFRAME) != 0)
        ModifyStyle(MFS_MOVEFRAME, 0);
    CRect rc;
    GetWindowRect(&rc);
    if (!rc.PtInRect(pt))
        return HTNOWHERE;
    const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
    const int ch = ::GetSystemMetrics(SM_CYSMCAPTION);
    UINT nHit;
    // Corner zones run ch along the top and bottom edges and ch down the sides. Example: rect
    // (0,0)-(200,150), frame 4, caption 15: (10,2) is HTTOPLEFT, (100,2) is HTTOP, (100,10) is
    // HTCAPTION and (100,30) is HTCLIENT.
    if (pt.y < rc.top + cy)
        nHit = pt.x < rc.left + ch ? HTTOPLEFT : pt.x >= rc.right - cy ? HTTOPRIGHT : HTTOP;
    else if (pt.y >= rc.bottom - cy)
        nHit = pt.x < rc.left + ch ? HTBOTTOMLEFT : pt.x >= rc.right - cy ? HTBOTTOMRIGHT : HTBOTTOM;
    else if (pt.x < rc.left + cx)
        nHit = pt.y < rc.top + ch ? HTTOPLEFT : pt.y >= rc.bottom - ch ? HTBOTTOMLEFT : HTLEFT;
    else if (pt.x >= rc.right - cx)
        nHit = pt.y < rc.top + ch ? HTTOPRIGHT : pt.y >= rc.bottom - ch ? HTBOTTOMRIGHT : HTRIGHT;
    else if (pt.y < rc.top + cy + ch)
        nHit = HTCAPTION;
    else
        nHit = HTCLIENT;

    CExtControlBar* pBar = GetFloatingExtBar();
    if (pBar == nullptr || !pBar->IsFloating())
        return nHit;
    // The bar's caption buttons win over the frame codes. When the bar defers its updates, the
    // hover timer later clears the hover flag once the cursor leaves.
    const UINT nButtonHit = pBar->NcButtonsHitTest(pt);
    if (nButtonHit != HTCLIENT)
    {
        pBar->m_bNcButtonHover = true;
        if (pBar->DefersWindowUpdate())
            SetTimer(kTimerButtonHover, 20, nullptr);
        return nButtonHit;
    }
    pBar->m_bNcButtonHover = false;
    // Sent on every hit test outside the buttons, so a hover look from a moment before is painted
    // away.
    SendMessage(WM_NCPAINT);
    // Fixed-mode bars get no diagonal sizing, so corners become top or bottom. A panel toolbar
    // turns every border into caption, so it can only be moved.
    if (pBar->IsFixedMode() && IsBorderCode(nHit))
    {
        // A panel is moved by every border; it sizes itself.
        if (pBar->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)) && static_cast<CExtToolControlBar*>(pBar)->IsPanelBar())
            nHit = HTCAPTION;
        else if (nHit == HTTOPLEFT || nHit == HTTOPRIGHT)
            nHit = HTTOP;
        else if (nHit == HTBOTTOMLEFT || nHit == HTBOTTOMRIGHT)
            nHit = HTBOTTOM;
    }
    return nHit;
}

void CExtMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint ptScreen)
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The close-box area at the caption's end takes no press, whatever
    // floats: a toolkit pane's own buttons sit there.
    if (m_rcCloseBox.PtInRect(CPoint(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top)))
        return;
    CControlBar* pBar = GetFloatingBar();
    CExtControlBar* pExtBar = GetFloatingExtBar();
    // Multi-bar frames, or frames with no bar, use the base move. Fixed non-marker bars and
    // non-toolkit bars drag through the dock context. Other bars use the toolkit's own dragging.
    if (nHitTest == HTCAPTION)
    {
        ActivateTopParent(this);
        if (pExtBar == nullptr || !pExtBar->DefersWindowUpdate())
            BringWindowToTop();
        if (m_pWndDockBar == nullptr || (m_pWndDockBar->m_dwStyle & CBRS_FLOAT_MULTI) != 0 || pBar == nullptr)
        {
            CMiniDockFrameWnd::OnNcLButtonDown(nHitTest, ptScreen);
            return;
        }
        if (pExtBar == nullptr || (pExtBar->IsFixedMode() && !pExtBar->IsMarkerDockingStyle()))
        {
            if (pBar->m_pDockContext != nullptr)
                pBar->m_pDockContext->StartDrag(ptScreen);
            return;
        }
        const CRect rcCaption = pExtBar->GetCaptionRect();
        const int e = std::min(rcCaption.Width(), rcCaption.Height());
        // Example: caption 180x15 gives e 15, and a press at window-relative (50,8) gives a grab
        // point of (35,1).
        const CPoint ptGrab(ptScreen.x - rcWindow.left - e, ptScreen.y - rcWindow.top - e / 2);
        pExtBar->StartDragging(ptScreen, ptGrab, 1, 1);
        return;
    }
    // Fixed non-marker toolkit bars resize through the dock context; other toolkit bars use the
    // frame's own loop.
    if (IsBorderCode(nHitTest))
    {
        ActivateTopParent(this);
        if (pExtBar == nullptr)
            CMiniDockFrameWnd::OnNcLButtonDown(nHitTest, ptScreen);
        else if (pExtBar->IsFixedMode() && !pExtBar->IsMarkerDockingStyle())
        {
            if (pExtBar->m_pDockContext != nullptr)
                pExtBar->m_pDockContext->StartResize(static_cast<int>(nHitTest), ptScreen);
        }
        else
            StartResizing(nHitTest);
        return;
    }
    // These codes are swallowed, so the base frame never acts on them.
    if (nHitTest == HTMINBUTTON || nHitTest == HTMAXBUTTON || nHitTest == HTGROWBOX)
        return;
    CMiniDockFrameWnd::OnNcLButtonDown(nHitTest, ptScreen);
}

void CExtMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint ptScreen)
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (nHitTest == HTCAPTION && m_rcCloseBox.PtInRect(CPoint(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top)))
        return;
    // With a toolkit bar, a double-click anywhere in the non-client area except the caption's
    // close box toggles docking, if the bar allows it.
    CExtControlBar* pBar = GetFloatingExtBar();
    if (pBar == nullptr)
    {
        CMiniDockFrameWnd::OnNcLButtonDblClk(nHitTest, ptScreen);
        return;
    }
    if (pBar->CanToggleDocking(pBar))
        pBar->ToggleDocking();
}

void CExtMiniDockFrameWnd::OnNcRButtonDown(UINT nHitTest, CPoint ptScreen)
{
    // A right press during resizing only ends the resize.
    if (IsResizing())
    {
        StopResizing();
        return;
    }
    CExtControlBar* pBar = GetFloatingExtBar();
    // Only a caption press on a toolkit bar outside help mode opens the bars menu; everything else
    // goes to the base handler.
    if (nHitTest != HTCAPTION || pBar == nullptr || CExtControlBar::IsFrameHelpMode(this))
    {
        CMiniDockFrameWnd::OnNcRButtonDown(nHitTest, ptScreen);
        return;
    }
    CFrameWnd* pFrame = pBar->GetDockingFrame();
    if (pFrame == nullptr)
        return;
    // The menu opens where the mouse is now, which may have left the press.
    CPoint ptCursor = ptScreen;
    ::GetCursorPos(&ptCursor);
    CExtDockBar::TrackBarsPopupMenu(pFrame, pFrame, nullptr, 5, pBar, WM_NCRBUTTONDOWN, ptCursor);
}

// With a toolkit bar, the bar tracks its own buttons. Without one, the close box hover is tracked
// here, and a polling timer keeps checking until the cursor leaves, since no further non-client
// move may arrive.
void CExtMiniDockFrameWnd::TrackHover(CPoint ptScreen)
{
    if (CExtControlBar* pBar = GetFloatingExtBar())
    {
        // The buttons follow the mouse also where no tip can show.
        if (pBar->GetNcButtonsTipWnd() != nullptr)
            pBar->ShowNcButtonTipAt(ptScreen);
        else
        {
            CExtBarNcAreaButton* pButton = nullptr;
            pBar->NcButtonsHitTest(ptScreen, &pButton);
        }
        return;
    }
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const BOOL bHover = m_rcCloseBox.PtInRect(CPoint(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top));
    if (bHover == m_bCloseBoxHover)
        return;
    m_bCloseBoxHover = bHover;
    SendMessage(WM_NCPAINT);
    if (bHover)
        SetTimer(kTimerCloseBoxHover, 20, nullptr);
    else
        KillTimer(kTimerCloseBoxHover);
}

// The layout timer fires once. The close-box timer polls the cursor. The button timer clears the
// bar's hover flag once the cursor leaves its buttons, and it stops when there is no hover, no
// bar, or a drag is running.
void CExtMiniDockFrameWnd::OnTimer(UINT_PTR nIDEvent)
{
    CExtControlBar* pBar = GetFloatingExtBar();
    switch (nIDEvent)
    {
    case kTimerLayoutButtons:
        KillTimer(kTimerLayoutButtons);
        if (pBar != nullptr)
        {
            pBar->LayoutNcButtons();
            if (IsWindowVisible())
                SendMessage(WM_NCPAINT);
        }
        return;
    case kTimerCloseBoxHover:
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        TrackHover(pt);
        return;
    }
    case kTimerButtonHover:
    {
        CPoint pt;
        if (CExtControlBar::GetDraggedBar() == nullptr && pBar != nullptr && ::GetCursorPos(&pt) &&
            pBar->NcButtonsHitTest(pt) == HTCLIENT)
        {
            PostMessage(WM_NCPAINT);
            pBar->m_bNcButtonHover = false;
        }
        if (CExtControlBar::GetDraggedBar() != nullptr || pBar == nullptr || !pBar->m_bNcButtonHover)
            KillTimer(kTimerButtonHover);
        return;
    }
    default: break;
    }
    // The floating bar's own id: the frame comes forward under the mouse.
    CControlBar* pFloating = GetFloatingBar();
    // Ids that match no timer here, or any id while resizing, go to the base handler.
    if (pFloating == nullptr || nIDEvent != static_cast<UINT_PTR>(pFloating->GetDlgCtrlID()) || IsResizing())
    {
        CMiniDockFrameWnd::OnTimer(nIDEvent);
        return;
    }
    CPoint pt;
    if (!::GetCursorPos(&pt))
        return;
    const HWND hUnder = ::WindowFromPoint(pt);
    // Acts only when the cursor is over this frame or one of its children.
    if (hUnder != m_hWnd && !::IsChild(m_hWnd, hUnder))
        return;
    // The frame comes forward only when no popup tracks, the frame is enabled and some window has
    // focus.
    if (!IsPopupTrackingActive() && IsWindowEnabled() && ::GetFocus() != nullptr)
        BringWindowToTop();
}

// ---- resizing ----

void CExtMiniDockFrameWnd::StartResizing(UINT nHitTest)
{
    // Runs a local message loop until StopResizing clears m_nResizingHT. Popups and tips close
    // first, the mouse is captured, and the start rect is kept for anchored fixed-mode steps.
    CloseActivePopupTree();
    CancelToolTips(FALSE);
    CExtControlBar* pBar = GetFloatingExtBar();
    const bool bResizable = pBar != nullptr && !pBar->IsFixedMode();
    m_nResizingHT = nHitTest;
    // The style bit comes off only for resizable bars, and StopResizing restores it under the same
    // test.
    if (bResizable)
        ModifyStyle(kResizeStyleBit, 0);
    BringWindowToTop();
    static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
    GetWindowRect(&m_rcResizeStart);
    const HWND hWnd = m_hWnd;
    // IsWindow is checked on each turn because a message dispatched here may destroy the frame;
    // hWnd is copied so that check has a handle to test.
    while (::IsWindow(hWnd) && IsResizing())
    {
        ::WaitMessage();
        MSG msg;
        while (::IsWindow(hWnd) && IsResizing() && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                // The program ends: the frame keeps the size reached and the
                // quit goes on to the loop outside.
                ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
                StopResizing();
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // The ending message is left in the queue, so the loop outside the resize still
            // delivers it.
            if (EndsResizing(msg.message))
            {
                StopResizing();
                break;
            }
            if (msg.message == WM_MOUSEMOVE)
            {
                // Only the moves next in the queue are skipped, and the step
                // goes to where the last of them was: a key or a release
                // queued behind them ends the resizing before any move that
                // came after it, wherever the cursor is by now.
                MSG move = msg;
                do
                    ::PeekMessageA(&move, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
                while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_MOUSEMOVE);
                ResizeStep(CPoint(move.pt));
                continue;
            }
            // Any other message arriving after capture has moved elsewhere ends the resize without
            // being dispatched here.
            if (CExtMouseCaptureSink::GetCapture() != hWnd)
            {
                StopResizing();
                break;
            }
            // AfxPumpMessage removes and dispatches the next message; FALSE means a quit was
            // taken, so a quit is posted again for the outer loop.
            if (!AfxPumpMessage())
            {
                StopResizing();
                ::PostQuitMessage(0);
                return;
            }
        }
        // Idle work runs between batches of messages, as it does outside the loop.
        if (::IsWindow(hWnd) && IsResizing())
            CExtControlBar::RunIdleInTrackingLoop();
    }
}

void CExtMiniDockFrameWnd::StopResizing()
{
    // Always reset, so the first step of the next resize is not skipped as a repeat of the last
    // point.
    m_ptLastResize = CPoint(-1, -1);
    if (!IsResizing())
        return;
    // Cleared first: releasing the capture comes back here.
    m_nResizingHT = 0;
    // The capture release can call back into OnCaptureChanged, which now finds no resize and goes
    // to the base.
    if (CExtMouseCaptureSink::GetCapture() == m_hWnd)
        CExtMouseCaptureSink::ReleaseCapture();
    CExtControlBar* pBar = GetFloatingExtBar();
    if (pBar != nullptr && !pBar->IsFixedMode())
        ModifyStyle(0, kResizeStyleBit);
}

// Resizable bars get a rect clamped to minimum and work-area sizes, and their floating size is set
// from it. Fixed bars ask the bar for a size that fits the dragged length, and the window moves
// only when that size changes.
void CExtMiniDockFrameWnd::ResizeStep(CPoint pt)
{
    CExtControlBar* pBar = GetFloatingExtBar();
    if (g_bInResizeStep || !IsResizing() || pBar == nullptr || pt == m_ptLastResize)
        return;
    m_ptLastResize = pt;
    g_bInResizeStep = true;
    CRect rcWindow, rcClient;
    GetWindowRect(&rcWindow);
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    const int nNcWidth = rcWindow.Width() - rcClient.Width();
    const int nNcHeight = rcWindow.Height() - rcClient.Height();
    // The minimum is never smaller than the non-client size, so the client never goes negative.
    const int nMinWidth = std::max(nNcWidth, pBar->GetMinimalWidth());
    const int nMinHeight = std::max(nNcHeight, pBar->GetMinimalHeight());
    const bool bFixed = pBar->IsFixedMode();

    UINT nHit = m_nResizingHT;
    if (bFixed)
    {
        if (nHit == HTTOPLEFT || nHit == HTTOPRIGHT)
            nHit = HTTOP;
        else if (nHit == HTBOTTOMLEFT || nHit == HTBOTTOMRIGHT)
            nHit = HTBOTTOM;
    }
    bool bAnchored = false;
    if (bFixed && nHit == HTLEFT)
    {
        nHit = HTRIGHT;
        pt.x = rcWindow.right - pt.x + rcWindow.left;
        bAnchored = true;
    }
    else if (bFixed && nHit == HTTOP)
    {
        nHit = HTBOTTOM;
        pt.y = rcWindow.bottom - pt.y + rcWindow.top;
        bAnchored = true;
    }
    const bool bLeft = nHit == HTLEFT || nHit == HTTOPLEFT || nHit == HTBOTTOMLEFT;
    const bool bRight = nHit == HTRIGHT || nHit == HTTOPRIGHT || nHit == HTBOTTOMRIGHT;
    const bool bTop = nHit == HTTOP || nHit == HTTOPLEFT || nHit == HTTOPRIGHT;
    const bool bBottom = nHit == HTBOTTOM || nHit == HTBOTTOMLEFT || nHit == HTBOTTOMRIGHT;
    CRect rc = rcWindow;
    if (bLeft)
        rc.left = std::min(static_cast<LONG>(pt.x), rc.right);
    if (bRight)
        rc.right = std::max(static_cast<LONG>(pt.x), rc.left);
    if (bTop)
        rc.top = std::min(static_cast<LONG>(pt.y), rc.bottom);
    if (bBottom)
        rc.bottom = std::max(static_cast<LONG>(pt.y), rc.top);
    auto keepFarEdges = [&](CRect& r)
    {
        // A dragged left or top edge leaves the opposite edge where it was.
        if (bLeft)
            r.OffsetRect(rcWindow.right - r.right, 0);
        if (bTop)
            r.OffsetRect(0, rcWindow.bottom - r.bottom);
    };
    // Example: left 100, right 300, left edge dragged to 290 with a minimum of 50: rc becomes
    // 290..340, then keepFarEdges shifts it to 250..300.
    if (rc.Width() < nMinWidth)
        rc.right = rc.left + nMinWidth;
    if (rc.Height() < nMinHeight)
        rc.bottom = rc.top + nMinHeight;
    keepFarEdges(rc);

    if (!bFixed)
    {
        const CSize sizeMin = pBar->GetMinimalFloatingSize();
        const CRect rcWork = GetWorkArea();
        const int cx = std::min(std::max(rc.Width(), static_cast<int>(sizeMin.cx)), static_cast<int>(rcWork.Width()));
        const int cy = std::min(std::max(rc.Height(), static_cast<int>(sizeMin.cy)), static_cast<int>(rcWork.Height()));
        rc.right = rc.left + cx;
        rc.bottom = rc.top + cy;
        keepFarEdges(rc);
        // The frame snaps to its bar at the next layout: the bar takes what
        // the frame's border, caption and dock bar leave of the new size.
        const CSize sizeOverhead = rcWindow.Size() - pBar->m_sizeFloated;
        pBar->m_sizeFloated = CSize(cx, cy) - sizeOverhead;
        SetWindowPos(nullptr, rc.left, rc.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        RecalcLayout();
        SetTimer(kTimerLayoutButtons, 1, nullptr);
        // The guard is cleared on both return paths.
        g_bInResizeStep = false;
        return;
    }

    const bool bHorzStep = nHit == HTRIGHT;
    // The right edge drives a horizontal layout from the width; top and bottom drive the length
    // from the height.
    const CSize sizeNew = bHorzStep ? pBar->CalcDynamicLayout(rc.Width() + nNcWidth, LM_COMMIT | LM_HORZ)
                                    : pBar->CalcDynamicLayout(rc.Height() + nNcHeight - ::GetSystemMetrics(SM_CYFRAME),
                                                              LM_COMMIT | LM_HORZ | LM_LENGTHY);
    if (sizeNew != pBar->m_sizeFloated)
    {
        pBar->m_sizeFloated = sizeNew;
        const int nLeftBorder = rcClient.left - rcWindow.left;
        const int nTopNc = rcClient.top - rcWindow.top;
        CPoint ptTopLeft = rcWindow.TopLeft();
        // The start rect anchors the whole gesture. With borders of SM_CXFRAME and SM_CYFRAME, as
        // OnNcCalcSize makes them, the right and bottom edges land at m_rcResizeStart's right and
        // bottom.
        if (bAnchored)
            ptTopLeft =
                CPoint(m_rcResizeStart.right - sizeNew.cx - nLeftBorder, m_rcResizeStart.bottom - sizeNew.cy - nTopNc);
        pBar->m_ptFloatPos = ptTopLeft;
        SetWindowPos(nullptr, ptTopLeft.x, ptTopLeft.y, sizeNew.cx + nNcWidth - ::GetSystemMetrics(SM_CXFRAME),
                     sizeNew.cy + nNcHeight - ::GetSystemMetrics(SM_CYFRAME), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessage(WM_NCPAINT);
        RecalcLayout();
        pBar->RedrawWindow(nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    }
    g_bInResizeStep = false;
}
