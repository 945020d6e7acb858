// The control bar object: construction into the process-wide bar list, the
// bar's window, the queries of where it is docked, the records it sends.
#include "framework/win/FrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/core/ExtBarFilter.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>

// Each constructed bar is added to this list in the constructor and removed in the destructor. The
// list always goes to kxbars::RegistryAdd and RegistryRemove together with g_csAllBars.
CArray<CExtControlBar*, CExtControlBar*> CExtControlBar::g_AllBars;
CCriticalSection CExtControlBar::g_csAllBars;
// Maps a dock bar's control id to the alignment and border style of that side. FillDockBarStyles
// fills it during static initialization. The 10 is the CMap block size.
CMap<UINT, UINT, DWORD, DWORD> CExtControlBar::g_DockBarStyles(10);
// These cursors are loaded once at static initialization from the system cursor set, because the
// instance handle is null, and all bars share them. The arrow cursor is used both for the
// registered bar class and for the class built in Create.
HCURSOR CExtControlBar::g_hCursorArrow = ::LoadCursor(nullptr, IDC_ARROW);
HCURSOR CExtControlBar::g_hCursorSizeAll = ::LoadCursor(nullptr, IDC_SIZEALL);
HCURSOR CExtControlBar::g_hCursorSizeNS = ::LoadCursor(nullptr, IDC_SIZENS);
HCURSOR CExtControlBar::g_hCursorSizeWE = ::LoadCursor(nullptr, IDC_SIZEWE);
// When set, PutToPopupMenu refuses to list any bar in a bars menu.
bool CExtControlBar::g_bLockAllBars = false;
bool CExtControlBar::g_bCustomNcAreaEnabled = false;
bool CExtControlBar::g_bCloseButtonFlag = false;
bool CExtControlBar::g_bIdleInTrackingLoops = false;
bool CExtControlBar::g_bUseSharedTipWnd = true;
bool CExtControlBar::g_bDirectStatusText = true;
int CExtControlBar::g_nTabHoverSelectDelay = 500;
// With -1 there is no override, and GetEffectiveDockingStyle falls back to the paint manager's
// theme docking type.
CExtControlBar* CExtControlBar::g_pBarBeingFloated = nullptr;
int CExtControlBar::g_nDockingStyle = -1;

// RegisterWindowMessageA returns the same id for the same string anywhere in the session, so each
// of these ids is fixed by its name. They are registered during static initialization.
// NotifyTarget sends g_nMsgConstructPopupMenu with a record's address as wParam.
const UINT CExtControlBar::g_nMsgQueryRepositionCalcEffect =
    ::RegisterWindowMessageA("CExtControlBar::g_nMsgQueryRepositionCalcEffect");
const UINT CExtControlBar::g_nMsgQueryIcon = ::RegisterWindowMessageA("CExtControlBar::g_nMsgQueryIcon");
const UINT CExtControlBar::g_nMsgPutToPopupMenu = ::RegisterWindowMessageA("CExtControlBar::g_nMsgPutToPopupMenu");
const UINT CExtControlBar::g_nMsgConstructPopupMenu =
    ::RegisterWindowMessageA("CExtControlBar::g_nMsgConstructPopupMenu");
const UINT CExtControlBar::g_nMsgCreateDynBar = ::RegisterWindowMessageA("CExtControlBar::g_nMsgCreateDynBar");
const UINT CExtControlBar::g_nMsgCreateTabbedBar = ::RegisterWindowMessageA("CExtControlBar::g_nMsgCreateTabbedBar");
const UINT CExtControlBar::g_nMsgDrawTrackedArea = ::RegisterWindowMessageA("CExtControlBar::g_nMsgDrawTrackedArea");
const UINT CExtControlBar::g_nMsgCustomNcAreaQuery =
    ::RegisterWindowMessageA("CExtControlBar::g_nMsgCustomNcAreaQuery");

namespace
{

// Splits a requested style: bits inside this mask go to m_dwStyle, and bits outside it become the
// window style in Create.
const DWORD kBarStyleBits = 0x40FFFF; // CBRS_ALL
// Create and PreSubclassWindow strip both of these extended styles, together with a frame change,
// whenever either is present.
const DWORD kRtlExStyles = WS_EX_LAYOUTRTL | WS_EX_RTLREADING;

// InitHashTable is called before any SetAt, as CMap requires, and fixes the bucket count at 17.
// Each of the four sides maps to its alignment plus the border that faces the client area.
bool FillDockBarStyles()
{
    CExtControlBar::g_DockBarStyles.InitHashTable(17);
    CExtControlBar::g_DockBarStyles.SetAt(AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM);
    CExtControlBar::g_DockBarStyles.SetAt(AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP);
    CExtControlBar::g_DockBarStyles.SetAt(AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT);
    CExtControlBar::g_DockBarStyles.SetAt(AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT);
    return true;
}
// This flag exists only to run FillDockBarStyles during dynamic initialization. The map it fills
// is defined earlier in this same file, so it is already constructed by then.
const bool g_bDockBarStylesFilled = FillDockBarStyles();

// The text a bar without a caption of its own shows: its command's menu
// text, else the string of its id. A bar without a parent (a popup) has no
// profile to ask and goes straight to the string.
CString BarTextFromCommand(HWND hParent, UINT nID)
{
    CString sText;
    LPCTSTR sProfile = hParent != nullptr ? g_CmdManager->GetWindowProfileName(hParent) : nullptr;
    // A parent whose profile name comes back null skips the command lookup and uses the string
    // resource.
    CExtCmdItem* pCmd = sProfile != nullptr ? g_CmdManager->FindCommand(sProfile, nID) : nullptr;
    if (pCmd != nullptr)
    {
        sText = pCmd->m_sMenuText;
        // The mnemonic markers are removed, so a menu text of "Tool&bar" gives the caption
        // "Toolbar".
        sText.Remove('&');
    }
    else if (!g_ResourceManager->LoadString(sText, nID))
        sText.Empty();
    return sText;
}

} // namespace

// Messages not listed in this map are reached through the WindowProc override below. That override
// handles several of them before the map is consulted.
BEGIN_MESSAGE_MAP(CExtControlBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_SETFOCUS()
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
ON_WM_CONTEXTMENU()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_CANCELMODE()
ON_WM_CAPTURECHANGED()
ON_WM_SIZE()
ON_WM_SETTINGCHANGE()
ON_WM_SHOWWINDOW()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
ON_MESSAGE(WM_THEMECHANGED, OnThemeChanged)
END_MESSAGE_MAP()

CExtControlBar::CExtControlBar()
    : m_bCaptionAlwaysAtTop(true), m_bEraseBackground(false), m_bDialogHosted(false), m_bFrameLayoutRequests(true),
      m_bUpdateSuspended(false), m_bClosing(false), m_bListedInBarsMenu(true), m_bFixedMode(false),
      m_bRowResizing(false), m_bInRowResizing(false), m_bDragging(false), m_bChildFillsClient(true),
      m_bNoSizeHandling(false), m_bFocusInside(false), m_bInRowResizeFromLeading(false), m_bNcButtonHover(false),
      m_bAutoHidden(false)
{
    // The caption is one pixel taller and wider than the system's small caption. Each frame side
    // is capped at 4 pixels, so an SM_CYFRAME of 8 gives 4.
    const int nSmCaption = ::GetSystemMetrics(SM_CYSMCAPTION);
    m_nCaptionHeight = nSmCaption + 1;
    m_nCaptionWidth = nSmCaption + 1;
    m_nFrameHeight = std::min(::GetSystemMetrics(SM_CYFRAME), 4);
    m_nFrameWidth = std::min(::GetSystemMetrics(SM_CXFRAME), 4);
    // The window class is registered when the object is built. Its result is ignored here, because
    // Create and PreCreateWindow check it again.
    RegisterBarClass();
    // The non-client extent is caption plus frame plus one. For example, a small caption of 22 and
    // a frame of 4 give 27. GetMinimalWidth and GetMinimalHeight build on these values.
    m_nNcWidth = nSmCaption + m_nFrameWidth + 1;
    m_nNcHeight = nSmCaption + m_nFrameHeight + 1;
    // The bar is added to the process-wide list only after all of its fields are set.
    kxbars::RegistryAdd(g_AllBars, g_csAllBars, this);
}

CExtControlBar::~CExtControlBar()
{
    // The bar leaves the shared list before its caption buttons are released.
    kxbars::RegistryRemove(g_AllBars, g_csAllBars, this);
    DestroyNcButtons();
}

// Each caption button is told OnNcDestroy, and then the array is emptied. WM_NCDESTROY and the
// destructor both call this, so the second call finds nothing to do.
void CExtControlBar::DestroyNcButtons()
{
    for (INT_PTR i = 0; i < m_arrNcButtons.GetSize(); ++i)
        m_arrNcButtons[i]->OnNcDestroy();
    m_arrNcButtons.RemoveAll();
}

bool CExtControlBar::Create(LPCTSTR lpszCaption, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!RegisterBarClass())
        return false;
    // m_dwStyle must be set before CreateEx, because WM_CREATE handling, including OnBarCreated,
    // reads it during creation.
    m_dwStyle = dwStyle & kBarStyleBits;
    CString sText;
    // The caption comes from the explicit text first, even if it is empty. Otherwise it comes from
    // the command for a real id; 0 and -1 get no text.
    if (lpszCaption != nullptr)
        sText = lpszCaption;
    else if (nID != 0 && nID != static_cast<UINT>(-1))
        sText = BarTextFromCommand(pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nID);
    // Only the first line of any text serves as the window text.
    const int nBreak = sText.Find('\n');
    if (nBreak >= 0)
        sText = sText.Left(nBreak);
    LPCTSTR sClass = AfxRegisterWndClass(CS_DBLCLKS, g_hCursorArrow, g_PaintManager->GetBrush(COLOR_BTNFACE), nullptr);
    // The window is created with an empty rectangle, and docking layout sizes it later.
    // WS_CLIPCHILDREN keeps the bar's painting off its child windows.
    if (!CWnd::CreateEx(0, sClass, sText, (dwStyle & ~kBarStyleBits) | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParentWnd,
                        nID))
        return false;
    // A bar that became dialog-hosted took its bar style from a window
    // style that no longer carries it; the style it was made with holds.
    if (m_bDialogHosted)
    {
        m_dwStyle = dwStyle & kBarStyleBits;
        // Tooltips are enabled again here, because the check in PreSubclassWindow saw the stripped
        // style.
        if ((m_dwStyle & CBRS_TOOLTIPS) != 0)
            EnableToolTips(TRUE);
    }
    if ((GetExStyle() & kRtlExStyles) != 0)
        ModifyStyleEx(kRtlExStyles, 0, SWP_FRAMECHANGED);
    return true;
}

// Runs on WM_CREATE, before the base class sees it. It walks up the parent chain to the first
// window that is wrapped by a CFrameWnd. A mini frame hands over to its own parent frame. Docking
// on all sides is enabled there once, and the walk then stops. Unwrapped and non-frame ancestors
// are skipped. Fixed-mode and dialog-hosted bars skip the walk entirely.
void CExtControlBar::OnBarCreated()
{
    if (m_bFixedMode || m_bDialogHosted)
        return;
    for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h))
    {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            continue;
        auto* pFrame = static_cast<CFrameWnd*>(pWnd);
        if (pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
            pFrame = pFrame->GetParentFrame();
        if (pFrame != nullptr)
            EnableFrameDocking(pFrame, CBRS_ALIGN_ANY, true);
        return;
    }
}

void CExtControlBar::PreSubclassWindow()
{
    CControlBar::PreSubclassWindow();
    // The closing flags are reset, so an object whose earlier window was destroyed starts out live
    // again.
    m_bUpdateSuspended = m_bClosing = false;
    if (!m_bDialogHosted)
    {
        // Only a parent with a permanent wrapper is tested. An unwrapped parent leaves the bar not
        // dialog-hosted.
        CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
        if (pParent != nullptr && !pParent->IsKindOf(RUNTIME_CLASS(CControlBar)) &&
            !pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        {
            m_bDialogHosted = true;
            // A dialog-hosted bar takes its bar bits from the window's own style, such as one set
            // by a dialog template.
            m_dwStyle = GetStyle() & kBarStyleBits;
        }
    }
    if ((m_dwStyle & CBRS_TOOLTIPS) != 0)
        EnableToolTips(TRUE);
    if ((GetExStyle() & kRtlExStyles) != 0)
        ModifyStyleEx(kRtlExStyles, 0, SWP_FRAMECHANGED);
}

// Every bar window gets the registered bar class, whatever class name Create passed in.
BOOL CExtControlBar::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!RegisterBarClass() || !CControlBar::PreCreateWindow(cs))
        return FALSE;
    cs.lpszClass = "Quorbis-ControlBar";
    return TRUE;
}

// The static flag limits registration to once per process. A class that already exists is reused,
// and since it is CS_GLOBALCLASS it may have been registered by another module. MFC subclasses the
// window during creation, so DefWindowProcA is only the class default. A failed registration
// leaves the flag false, so the next call tries again.
bool CExtControlBar::RegisterBarClass()
{
    static bool s_bRegistered = false;
    if (s_bRegistered)
        return true;
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(hInst, "Quorbis-ControlBar", &wc))
    {
        // GetClassInfoA may have partly filled the structure before failing, so it is cleared
        // before being filled in.
        wc = {};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = g_hCursorArrow;
        wc.lpszClassName = "Quorbis-ControlBar";
        if (!AfxRegisterClass(&wc))
            return false;
    }
    s_bRegistered = true;
    return true;
}

// Painting is skipped when a visible child covers exactly the client rectangle, because that child
// paints all of it. Otherwise the background is drawn off screen, with visible children excluded
// from the target's clipping.
void CExtControlBar::DoPaint(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    if (m_bChildFillsClient && !m_bFixedMode)
    {
        // A child that covers the whole client area paints all of it.
        const HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
        CRect rcChild;
        if (hChild != nullptr && ::IsWindowVisible(hChild) && ::GetWindowRect(hChild, &rcChild))
        {
            ScreenToClient(&rcChild);
            // The comparison is exact: a child even one pixel smaller than the client area lets
            // the bar paint.
            if (rcChild == rcClient)
                return;
        }
    }
    // An empty client area, or one clipped out of the update region, needs no painting.
    if (rcClient.IsRectEmpty() || !pDC->RectVisible(&rcClient))
        return;
    // Children are excluded from pDC's clipping before the memory DC is built on it.
    CExtPaintManager::ExcludeVisibleChildren(pDC->GetSafeHdc(), m_hWnd, nullptr, 0);
    CExtMemoryDC dc(pDC, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    DoPaintBackground(&dc);
    g_PaintManager->OnPaintSessionComplete(this, 0);
}

void CExtControlBar::DoPaintBackground(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    g_PaintManager->PaintControlBarClientArea(*pDC, rcClient, this, 0);
}

LRESULT CExtControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // Close is swallowed. The bar is marked as closing, but the base class never sees WM_CLOSE, so
    // the window is not destroyed by it.
    case WM_CLOSE: m_bUpdateSuspended = m_bClosing = true; return 0;
    // Updates are suspended during teardown, and the message still reaches the base class.
    case WM_DESTROY: m_bUpdateSuspended = m_bClosing = true; break;
    case WM_NCDESTROY:
        m_bUpdateSuspended = m_bClosing = true;
        // The caption buttons are released together with the window. The destructor's later call
        // then finds an empty array.
        DestroyNcButtons();
        break;
    case WM_NCCALCSIZE:
        // Only bars in a dock bar, or hosted in a dialog, compute their own non-client area. Any
        // other bar gets the default.
        if (m_pDockBar != nullptr || m_bDialogHosted)
        {
            // A floating bar's frame carries its caption and its border: a
            // fixed-size bar's client area is its whole window, whatever
            // border style it has, and a resizable one keeps a one-pixel
            // ring of its own inside it.
            if (IsFloating())
            {
                if (!m_bFixedMode)
                {
                    // A resizable floating bar keeps a one-pixel ring. A 0,0,100,50 window gets
                    // client area 1,1,99,49. The clamps stop a window narrower than 2 pixels from
                    // inverting: with width 1, right becomes 0 and is raised to left, which is 1.
                    CRect rc(*reinterpret_cast<RECT*>(lParam));
                    rc.DeflateRect(1, 1);
                    rc.right = std::max(rc.right, rc.left);
                    rc.bottom = std::max(rc.bottom, rc.top);
                    *reinterpret_cast<RECT*>(lParam) = rc;
                }
                // Returning with the rectangle untouched makes a fixed-size floating bar's client
                // area equal to its whole window.
                return 0;
            }
            OnNcCalcSize(*reinterpret_cast<RECT*>(lParam));
            return 0;
        }
        break;
    case WM_NCHITTEST:
        // The coordinates are cast through short, so points on monitors left of or above the
        // primary stay negative. The base class never sees the hit test.
        return OnNcHitTestAt(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
    case WM_NCPAINT:
        if (m_pDockBar != nullptr || m_bDialogHosted)
        {
            OnNcPaintBar();
            return 0;
        }
        break;
    case WM_PRINT:
    // Both print messages are answered entirely by OnPrintBar, with lParam carrying the print
    // flags.
    case WM_PRINTCLIENT: return OnPrintBar(message, reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam));
    case WM_ERASEBKGND:
        // By default erasing is reported as done without drawing, since DoPaint fills the area.
        // With m_bEraseBackground set, children are excluded first and the base class erases.
        if (!m_bEraseBackground)
            return TRUE;
        CExtPaintManager::ExcludeVisibleChildren(reinterpret_cast<HDC>(wParam), m_hWnd, nullptr, 0);
        break;
    case WM_NCMOUSEMOVE:
        // The caption-button tip is updated, and the message still reaches the base class.
        ShowNcButtonTipAt(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        break;
    case WM_NCLBUTTONUP:
        // A release is checked in this order: a caption-button click, then the end of a resize,
        // then a drag in progress.
        if (m_bNcButtonHover &&
            HandleNcButtonsClick(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))))
            return 0;
        if (m_bRowResizing || m_bInRowResizing)
        {
            // Only one resize ends, the row resize taking precedence. The argument is false here
            // and true in OnCancelMode and OnCaptureChanged.
            m_bRowResizing ? StopRowResizing(false) : StopInRowResizing(false);
            return 0;
        }
        // A release outside the client area never ends a drag, this bar's
        // own included: only the drag loop decides how a drag ends.
        if (m_bDragging || GetDraggedBar() != nullptr)
            return 0;
        break;
    case WM_NCLBUTTONDBLCLK:
        // The caption answers the client hit test, so its double clicks come
        // as client ones; a non-client one toggles only on the caption code.
        if (m_pDockBar == nullptr || wParam != HTCAPTION)
            break;
        // Zero is returned even when toggling is refused, so the base class never handles a
        // caption double click on a docked bar.
        if (CanToggleDocking(this))
            ToggleDocking();
        return 0;
    case WM_NCLBUTTONDOWN:
        // A true result means the press was handled, and the base class is skipped.
        if (OnNcLeftButtonDown(static_cast<UINT>(wParam),
                               CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))))
            return 0;
        break;
    case WM_NCRBUTTONUP:
        // A menu shown for the non-client release keeps the message from the base class.
        if (TrackBarsMenu(2, message))
            return 0;
        break;
    case WM_TIMER:
        // This timer id makes an immediate full redraw of the bar, its children and its frame.
        // Other ids go to OnFlyByTimer, and ids it does not claim go to the base class.
        if (wParam == 0x1005)
        {
            RedrawWindow(nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
            return 0;
        }
        if (OnFlyByTimer(wParam))
            return 0;
        break;
    case WM_WINDOWPOSCHANGING:
        if (m_pDockBar != nullptr || m_bDialogHosted)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_FRAMECHANGED;
        break;
    case WM_WINDOWPOSCHANGED:
        // The caption-button tip is hidden on any position change, so it does not stay where the
        // bar used to be.
        if (CExtPopupMenuTipWnd* pTip = GetNcButtonsTipWnd())
            pTip->Hide();
        if (m_pDockBar != nullptr || m_bDialogHosted)
            OnDockedPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
        // OnShowWindow sets the pending flag. The row adjustment waits for the position change
        // that actually shows or hides the window, and runs once.
        if (m_bShowWindowPending &&
            (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0)
        {
            m_bShowWindowPending = false;
            AdjustRowOnShowHide();
        }
        break;
    case WM_IDLEUPDATECMDUI:
        // Hidden bars skip command UI updates, and the message never reaches the base class.
        if (IsWindowVisible())
            DoUpdateCmdUI(static_cast<BOOL>(wParam));
        return 0;
    default: break;
    }
    // The frame is ready for docking before the bar's own creation runs.
    if (message == WM_CREATE)
        OnBarCreated();
    // The base class dispatches through the message map, so for WM_SETTEXT OnSetText, and with it
    // OnBarTextChanged, runs before OnPaneTextChanged.
    const LRESULT lResult = CControlBar::WindowProc(message, wParam, lParam);
    if (message == WM_SETTEXT)
        OnPaneTextChanged(reinterpret_cast<LPCTSTR>(lParam));
    return lResult;
}

void CExtControlBar::OnLButtonDown(UINT, CPoint point)
{
    // A press that OnLeftButtonDown does not claim gets default handling.
    if (!OnLeftButtonDown(point))
        Default();
}

void CExtControlBar::OnLButtonUp(UINT, CPoint)
{
    // A release ends a drag first, or else a resize. Only when neither is in progress does it
    // reach default handling.
    if (m_bDragging)
        StopDragging(false);
    else if (m_bRowResizing || m_bInRowResizing)
        m_bRowResizing ? StopRowResizing(false) : StopInRowResizing(false);
    else
        Default();
}

void CExtControlBar::OnLButtonDblClk(UINT, CPoint)
{
    // Without a dock bar, a double click gets default handling. With one, it toggles docking when
    // allowed and is otherwise dropped.
    if (m_pDockBar == nullptr)
        Default();
    else if (CanToggleDocking(this))
        ToggleDocking();
}

void CExtControlBar::OnRButtonUp(UINT, CPoint)
{
    // A release that does not open a bars menu gets default handling.
    if (!TrackBarsMenu(1, WM_RBUTTONUP))
        Default();
}

void CExtControlBar::OnCancelMode()
{
    // A cancel ends any resize as cut short, before the drag is stopped.
    if (m_bRowResizing || m_bInRowResizing)
        m_bRowResizing ? StopRowResizing(true) : StopInRowResizing(true);
    // Sent rather than queued, the cancel never reaches the drag loop,
    // which would take the capture back and drag on.
    if (m_bDragging)
        StopDragging(true);
    CloseActivePopupTree();
    CancelToolTips(FALSE);
    if (m_bNcButtonHover)
    {
        m_bNcButtonHover = false;
        // The repaint is posted, so the hover look is cleared after this handler returns.
        PostMessage(WM_NCPAINT);
    }
    Default();
}

void CExtControlBar::OnCaptureChanged(CWnd* pWnd)
{
    // Only a capture lost to another window ends a resizing: the pane
    // taking the capture again keeps the mouse and goes on.
    if ((m_bRowResizing || m_bInRowResizing) && (pWnd == nullptr || pWnd->GetSafeHwnd() != m_hWnd))
        m_bRowResizing ? StopRowResizing(true) : StopInRowResizing(true);
    Default();
}

void CExtControlBar::OnSize(UINT, int cx, int cy)
{
    // When size handling is off, the child is not repositioned, the caption buttons are not laid
    // out, and no default handling runs.
    if (m_bNoSizeHandling)
        return;
    RepositionChild(cx, cy, true);
    // A floating frame shows this bar's caption buttons in its own caption.
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
    {
        LayoutNcButtons();
        // The frame repaints its caption at once, with the buttons in their new places.
        pFrame->SendMessage(WM_NCPAINT);
    }
}

void CExtControlBar::OnMouseMove(UINT nFlags, CPoint point)
{
    // Moves that HandleMouseMove does not claim get default handling.
    if (!HandleMouseMove(nFlags, point))
        Default();
}

LRESULT CExtControlBar::OnSetText(WPARAM, LPARAM lParam)
{
    // Default handling runs first, so the window already holds the new text when OnBarTextChanged
    // is told of it.
    const LRESULT lResult = Default();
    OnBarTextChanged(reinterpret_cast<LPCTSTR>(lParam));
    return lResult;
}

void CExtControlBar::OnSysColorChange()
{
    Default();
    // The change goes first to default handling, then to the paint manager, and finally into a
    // frame layout request, so changed metrics take effect.
    g_PaintManager.RelaySysNotify(this, WM_SYSCOLORCHANGE, 0, 0);
    RequestFrameRecalcLayout();
}

void CExtControlBar::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    Default();
    g_PaintManager.RelaySysNotify(this, WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
    RequestFrameRecalcLayout();
}

LRESULT CExtControlBar::OnDisplayChange(WPARAM wParam, LPARAM lParam)
{
    const LRESULT lResult = Default();
    // Display changes, like theme changes below, are only passed on to the paint manager, with no
    // layout request.
    g_PaintManager.RelaySysNotify(this, WM_DISPLAYCHANGE, wParam, lParam);
    return lResult;
}

LRESULT CExtControlBar::OnThemeChanged(WPARAM wParam, LPARAM lParam)
{
    const LRESULT lResult = Default();
    g_PaintManager.RelaySysNotify(this, WM_THEMECHANGED, wParam, lParam);
    return lResult;
}

void CExtControlBar::OnShowWindow(BOOL bShow, UINT nStatus)
{
    Default();
    if (CExtPopupMenuTipWnd* pTip = GetNcButtonsTipWnd())
        pTip->Hide();
    // Only an explicit show or hide moves row space around, and only once
    // the window's visibility has changed.
    m_bShowWindowPending = nStatus == 0;
    // Under a hidden parent (a hidden container) a show or hide only flips
    // the style: no position change follows to finish it, so it is finished
    // here with the visibility it is about to have.
    CWnd* pParent = GetParent();
    if (m_bShowWindowPending && pParent != nullptr && !pParent->IsWindowVisible())
    {
        m_bShowWindowPending = false;
        const UINT nDelayBits = delayShow | delayHide;
        const UINT nSavedDelay = m_nStateFlags & nDelayBits;
        // For example, when showing under a hidden parent, the delay bits are set to delayShow for
        // AdjustRowOnShowHide. Whatever delay bits were there before, such as delayHide, are then
        // put back unchanged.
        m_nStateFlags = (m_nStateFlags & ~nDelayBits) | (bShow ? delayShow : delayHide);
        AdjustRowOnShowHide();
        m_nStateFlags = (m_nStateFlags & ~nDelayBits) | nSavedDelay;
    }
}

// ---- where the bar is ----

CFrameWnd* CExtControlBar::GetDockingFrame() const
{
    // The dock site answers first. Otherwise the parent frame answers, and a mini dock frame hands
    // over to its own parent frame.
    if (m_pDockSite != nullptr)
        return m_pDockSite;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
        pFrame = pFrame->GetParentFrame();
    return pFrame;
}

UINT CExtControlBar::GetDockBarCtrlId() const
{
    // Without a dock bar, the parent window is tested. Anything that is not a live window wrapped
    // as a CDockBar, such as a dialog parent, gives AFX_IDW_DOCKBAR_FLOAT.
    HWND hDockBar = m_pDockBar != nullptr ? m_pDockBar->GetSafeHwnd() : ::GetParent(m_hWnd);
    if (hDockBar == nullptr || !::IsWindow(hDockBar))
        return AFX_IDW_DOCKBAR_FLOAT;
    CWnd* pWnd = CWnd::FromHandlePermanent(hDockBar);
    if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CDockBar)))
        return AFX_IDW_DOCKBAR_FLOAT;
    return static_cast<UINT>(::GetDlgCtrlID(hDockBar));
}

bool CExtControlBar::IsDockedAtTop() const
{
    // With a dock site, the side comes from the dock bar's id. Without one, it comes from bits of
    // m_dwStyle. The other side queries below follow the same split.
    return m_pDockSite != nullptr ? GetDockBarCtrlId() == AFX_IDW_DOCKBAR_TOP : (m_dwStyle & 0x2800) != 0;
}

bool CExtControlBar::IsDockedAtBottom() const
{
    return m_pDockSite != nullptr ? GetDockBarCtrlId() == AFX_IDW_DOCKBAR_BOTTOM : (m_dwStyle & 0x8200) != 0;
}

bool CExtControlBar::IsDockedAtLeft() const
{
    return m_pDockSite != nullptr ? GetDockBarCtrlId() == AFX_IDW_DOCKBAR_LEFT : (m_dwStyle & 0x1400) != 0;
}

bool CExtControlBar::IsDockedAtRight() const
{
    return m_pDockSite != nullptr ? GetDockBarCtrlId() == AFX_IDW_DOCKBAR_RIGHT : (m_dwStyle & 0x4100) != 0;
}

bool CExtControlBar::IsDockedHorizontally() const
{
    return m_pDockSite != nullptr ? IsDockedAtTop() || IsDockedAtBottom() : (m_dwStyle & 0xAA00) != 0;
}

bool CExtControlBar::IsDockedVertically() const
{
    return m_pDockSite != nullptr ? IsDockedAtLeft() || IsDockedAtRight() : (m_dwStyle & 0x5500) != 0;
}

bool CExtControlBar::IsDocked() const
{
    // A bar with no dock site always counts as docked. So IsFloating needs a dock site, a dock bar
    // id matching none of the four sides, and a parent frame.
    return m_pDockSite == nullptr || IsDockedHorizontally() || IsDockedVertically();
}

bool CExtControlBar::IsFloating() const
{
    return !IsDocked() && GetParentFrame() != nullptr;
}

int CExtControlBar::GetMinimalWidth() const
{
    const int nWidth = m_nNcWidth + m_rectLeadingSplitter.Width();
    // With the caption at the top, the width never goes below 10. For example, 8 plus a zero-width
    // splitter gives 10, while 27 stays 27.
    return m_bCaptionAlwaysAtTop && nWidth < 11 ? 10 : nWidth;
}

int CExtControlBar::GetMinimalHeight() const
{
    return m_nNcHeight + m_rectLeadingSplitter.Height();
}

bool CExtControlBar::IsMinimizedInRow() const
{
    if (m_hWnd == nullptr || IsFloating())
        return false;
    // A bar counts as minimized when its docked extent along the row equals the minimum exactly.
    // That is the width for horizontal docking and the height for vertical docking.
    if (IsDockedHorizontally())
        return m_sizeDockedH.cx == GetMinimalWidth();
    if (IsDockedVertically())
        return m_sizeDockedV.cy == GetMinimalHeight();
    return false;
}

void CExtControlBar::CollectSiblingBars(bool bExcludeSelf, CArray<CExtControlBar*, CExtControlBar*>& arrOut,
                                        DWORD dwFilter, POINT ptScreen) const
{
    // The const_cast only passes this bar as the one to leave out. A null pointer keeps it in the
    // collected set.
    CollectFrameBars(bExcludeSelf ? const_cast<CExtControlBar*>(this) : nullptr, GetDockingFrame(), arrOut, dwFilter,
                     ptScreen);
}

// ---- base behaviour of the bar's options ----

void CExtControlBar::ResetOuterPosition()
{
    // A bar with no outer position record has nothing to reset.
    if (OuterPositionData_t* pPos = GetOuterPosition())
        pPos->Reset();
}

void CExtControlBar::RecalcNcFrame()
{
    // Only visible bars are touched. The frame change makes the system recompute and repaint the
    // non-client area without moving the bar.
    if (IsVisible())
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

bool CExtControlBar::IsLiveRowResizing() const
{
    // Both live-resizing queries return false under docking style 1. Under any other style, they
    // follow IsMarkerDockingStyle.
    return GetEffectiveDockingStyle() != 1 ? IsMarkerDockingStyle() : false;
}

bool CExtControlBar::IsLiveInRowResizing() const
{
    return GetEffectiveDockingStyle() != 1 ? IsMarkerDockingStyle() : false;
}

bool CExtControlBar::CanDockAsTabWith(CExtControlBar*) const
{
    // Tab docking is refused only under marker docking styles other than style 1. The other bar is
    // not examined.
    return !IsMarkerDockingStyle() || GetEffectiveDockingStyle() == 1;
}

void CExtControlBar::ShowBar(bool bShow, bool bDelay, int)
{
    // A bar with no docking frame is neither shown nor hidden. The last argument is ignored.
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->ShowControlBar(this, bShow, bDelay);
}

bool CExtControlBar::EnsureVisible()
{
    // A dialog-hosted bar is only checked, never shown.
    if (m_bDialogHosted)
        return m_hWnd != nullptr && IsWindowVisible();
    if (IsVisible() && (m_nStateFlags & delayShow) == 0)
        return true;
    // A bar that is temporarily hidden, or hidden during in-place activation, is not forced
    // visible.
    if ((m_nStateFlags & tempHide) != 0 || (IsDockingFrameOleInPlaceActive() && (m_dwStyle & CBRS_HIDE_INPLACE) != 0))
        return false;
    CFrameWnd* pFrame = GetDockingFrame();
    if (pFrame == nullptr)
        return false;
    // The handle is saved because showing the bar may destroy the window together with this
    // object. The result is only trusted if the handle still maps to this object.
    const HWND hWnd = m_hWnd;
    ToggleFrameBarByCommand(pFrame, GetDlgCtrlID(), false);
    PumpPendingMessages();
    // showing may have destroyed the bar together with this object
    return ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this && IsVisible();
}

void CExtControlBar::GetBarText(int, CString& sText) const
{
    // The index argument is ignored, and a bar without a live window gives empty text.
    sText.Empty();
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        GetWindowText(sText);
}

bool CExtControlBar::PutToPopupMenu(CExtPopupMenuWnd* pPopup)
{
    // A bar left out of the bars menu, or any bar while all bars are locked, adds no item.
    // Otherwise the item is keyed by the bar's control id.
    if (!m_bListedInBarsMenu || g_bLockAllBars)
        return false;
    return pPopup->ItemInsert(static_cast<UINT>(GetDlgCtrlID()));
}

int CExtControlBar::GetEffectiveDockingStyle()
{
    // A global docking style other than -1 overrides the theme's style.
    if (g_nDockingStyle != -1)
        return g_nDockingStyle;
    return g_PaintManager->GetThemeDockingType();
}

// ---- records ----

CExtControlBar::POPUP_MENU_EVENT_DATA::POPUP_MENU_EVENT_DATA(WORD nEventType, CExtPopupMenuWnd* pPopupMenu,
                                                             CWnd* pSourceWnd, const POINT& ptScreen,
                                                             UINT nSourceMessage, LPARAM lParam)
    : m_nEventType(nEventType), m_pPopupMenu(pPopupMenu), m_pSourceWnd(pSourceWnd), m_nSourceMessage(nSourceMessage),
      m_lParam(lParam), m_bPostNotification(false), m_ptScreen(ptScreen)
{
    // A negative x or y means the cursor position is used instead. If that cannot be read, the
    // point is 0,0.
    if ((m_ptScreen.x < 0 || m_ptScreen.y < 0) && !::GetCursorPos(&m_ptScreen))
        m_ptScreen = {0, 0};
}

bool CExtControlBar::POPUP_MENU_EVENT_DATA::IsBarsListMenu() const
{
    // The field is unsigned, so types 0 through 6, plus 11 and 14, are the bars-list events.
    return m_nEventType <= 6 || m_nEventType == 11 || m_nEventType == 14;
}

bool CExtControlBar::POPUP_MENU_EVENT_DATA::NotifyTarget(bool bPostNotification)
{
    // The flag is stored before sending, so the receiver can tell a notice sent after the menu is
    // built from one sent before. The target frame is cleared first, so a failed call leaves it
    // null.
    m_bPostNotification = bPostNotification;
    m_pTargetFrame = nullptr;
    if (m_pSourceWnd == nullptr || m_pSourceWnd->GetSafeHwnd() == nullptr)
        return false;
    CWnd* pTarget = nullptr;
    // The target is a control bar's dock site if it has one. Otherwise it is the source's parent
    // frame, with a mini dock frame handing over to its own parent frame. Failing both, it is the
    // raw parent window.
    if (m_pSourceWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) &&
        static_cast<CControlBar*>(m_pSourceWnd)->m_pDockSite != nullptr)
        pTarget = static_cast<CControlBar*>(m_pSourceWnd)->m_pDockSite;
    else if (CFrameWnd* pFrame = m_pSourceWnd->GetParentFrame())
    {
        if (pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
            pFrame = pFrame->GetParentFrame();
        pTarget = pFrame;
    }
    else
    {
        // A parent the framework does not wrap is told all the same.
        const HWND hParent = ::GetParent(m_pSourceWnd->m_hWnd);
        // CWnd::FromHandle may return a temporary wrapper, which is used only for the send below.
        pTarget = hParent != nullptr ? CWnd::FromHandle(hParent) : nullptr;
    }
    if (pTarget == nullptr)
        return false;
    // m_pTargetFrame is set only when the target is a frame, so a dialog parent is told of the
    // event but leaves it null.
    if (pTarget->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        m_pTargetFrame = static_cast<CFrameWnd*>(pTarget);
    // The record's address travels in wParam, and the send is synchronous. A nonzero reply means
    // the target handled the event.
    return pTarget->SendMessage(g_nMsgConstructPopupMenu, reinterpret_cast<WPARAM>(this)) != 0;
}

CExtControlBar::QUERY_REPOSITION_CALC_EFFECT_DATA::QUERY_REPOSITION_CALC_EFFECT_DATA(
    UINT nMode, CWnd* pWnd, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, LPRECT lpRectParam, LPCRECT lpRectClient,
    BOOL bStretch)
    : m_nFlags(static_cast<WORD>(nMode & ModeMask)), m_pWnd(pWnd), m_nIDFirst(nIDFirst), m_nIDLast(nIDLast),
      m_nIDLeftOver(nIDLeftOver), m_lpRectParam(lpRectParam), m_lpRectClient(lpRectClient), m_nStretch(bStretch ? 1 : 0)
{
}
