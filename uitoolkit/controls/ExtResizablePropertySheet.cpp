/*
 * Makes a property sheet and its pages resizable in two stages. Until WM_CREATE the sheet runs on
 * the plain sheet's handling; it then posts itself g_nMsgInitLayout. The handler for that message
 * routes later messages through the resizable layer, anchors the tab control, statics, buttons and
 * active page, and sets the size limits. Pages are anchored as they appear, over a page anchored
 * before or else in the tab control's display area, and a visible page that moves has the sheet
 * rearrange itself. Wizard back and next, from buttons or Ctrl+Tab, put the new page on the old
 * one's rectangle, and a child sheet lays its tabs over its client area and sends unhandled
 * program commands to the thread.
 */
#include "uitoolkit/controls/ExtResizablePropertySheet.h"

#include "uitoolkit/docking/ExtControlBar.h"

#include <cstring>

// These registrations supply the runtime class that ProcessInSheet's IsKindOf test of the parent
// checks against.
IMPLEMENT_DYNCREATE(CExtResizablePropertyPage, CExtResPP)
IMPLEMENT_DYNCREATE(CExtResizablePropertySheet, CExtResPS)

// Empty, so that a derived class without a map of its own is not taken for
// one that paints or erases itself.
BEGIN_MESSAGE_MAP(CExtResizablePropertyPage, CExtResPP)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CExtResizablePropertySheet, CExtResPS)
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

typedef CExtWA<CExtWS<CExtResPP, 301>> CExtResizablePageBase;
// The same bases the header derives from, named here for the initialiser lists and for the calls
// that pass messages down.
typedef CExtWA<CExtWS<CExtResPS, 301>> CExtResizableSheetBase;

// ---- CExtResizablePropertyPage ----

CExtResizablePropertyPage::CExtResizablePropertyPage() : m_bWindowAlive(false), m_bInIdleUpdate(false)
{
}

CExtResizablePropertyPage::CExtResizablePropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CExtResizablePageBase(nIDTemplate, nIDCaption), m_bWindowAlive(false), m_bInIdleUpdate(false)
{
}

CExtResizablePropertyPage::~CExtResizablePropertyPage() = default;

// The alive flag is set only once the base has attached the window, so a page whose window was
// never made reads false.
void CExtResizablePropertyPage::PreSubclassWindow()
{
    CExtResizablePageBase::PreSubclassWindow();
    m_bWindowAlive = true;
    EnableToolTips(TRUE);
}

// The lambda captures the arguments by reference, so it can only be run while this call is still
// on the stack.
LRESULT CExtResizablePropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // the sheet's layout follows before the hosted bars are refreshed
    return ExtProcessHostingBars(this, message, [&]() { return ProcessInSheet(message, wParam, lParam); });
}

LRESULT CExtResizablePropertyPage::ProcessInSheet(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Copied before the call: a message such as WM_NCDESTROY can end with the page deleting
    // itself, after which m_hWnd may not be read.
    const HWND hWnd = m_hWnd;
    const LRESULT lResult = CExtResizablePageBase::WindowProc(message, wParam, lParam);
    // the message may have destroyed the window together with its object
    if (!::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != this)
        return lResult;
    // The page acts through its parent only when the parent is this toolkit's resizable sheet;
    // otherwise pSheet stays null and only the page's own layout is arranged.
    CWnd* pParent = GetParent();
    CExtResizablePropertySheet* pSheet =
        pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CExtResizablePropertySheet))
            ? static_cast<CExtResizablePropertySheet*>(pParent)
            : nullptr;
    // Both messages count only while the page is visible, so hidden pages are not laid out, and
    // the sheet is arranged before the page.
    if ((message == WM_SHOWWINDOW || message == WM_WINDOWPOSCHANGED) && IsWindowVisible())
    {
        if (pSheet != nullptr)
            pSheet->ArrangeLayout(-1, -1);
        ArrangeLayout(-1, -1);
    }
    else if (message == WM_INITDIALOG && pSheet != nullptr && pSheet->GetActiveIndex() != 0)
        pSheet->AnchorPage(this);
    return lResult;
}

BOOL CExtResizablePropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // The short-circuit means a key the hosted bars take never reaches the page's base handling.
    return CExtControlBar::PreTranslateChildBars(this, pMsg) || CExtResizablePageBase::PreTranslateMessage(pMsg);
}

void CExtResizablePropertyPage::OnOK()
{
    // Only a page made without WS_CHILD reaches the base handling; a page inside a sheet returns
    // having done nothing.
    if ((GetStyle() & WS_CHILD) == 0)
        CExtResizablePageBase::OnOK();
}

void CExtResizablePropertyPage::OnCancel()
{
    if ((GetStyle() & WS_CHILD) == 0)
        CExtResizablePageBase::OnCancel();
}

// ---- CExtResizablePropertySheet ----

CExtResizablePropertySheet::CButtonInSheetHook::~CButtonInSheetHook() = default;

// The button is made with new in InitLayoutDeferred and belongs to its window: it is deleted once
// the base has handled the window's last message.
void CExtResizablePropertySheet::CButtonInSheetHook::PostNcDestroy()
{
    CExtButton::PostNcDestroy();
    delete this;
}

CExtResizablePropertySheet::CExtResizablePropertySheet() : m_bLayoutInitialized(false)
{
    // The resizable base's gripper is switched on in both constructors.
    m_bShowGripper = true;
}

CExtResizablePropertySheet::CExtResizablePropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CExtResizableSheetBase(pszCaption, pParentWnd, iSelectPage), m_bLayoutInitialized(false)
{
    m_bShowGripper = true;
}

CExtResizablePropertySheet::~CExtResizablePropertySheet() = default;

BOOL CExtResizablePropertySheet::PreCreateWindow(CREATESTRUCT& cs)
{
    return CExtResizableSheetBase::PreCreateWindow(cs) ? TRUE : FALSE;
}

void CExtResizablePropertySheet::PreSubclassWindow()
{
    CExtResizableSheetBase::PreSubclassWindow();
    EnableToolTips(TRUE);
}

// A child's window rectangle in the sheet's client coordinates, the coordinates MoveWindow expects
// for a child.
CRect CExtResizablePropertySheet::ChildRect(HWND hChild) const
{
    CRect rc;
    ::GetWindowRect(hChild, &rc);
    ScreenToClient(&rc);
    return rc;
}

void CExtResizablePropertySheet::AnchorPage(CPropertyPage* pPage)
{
    // A null page, or one without a window, falls back to the active page; an already anchored
    // page is not moved, but the layout is still arranged at the end.
    if (pPage == nullptr || pPage->GetSafeHwnd() == nullptr)
        pPage = GetActivePage();
    if (pPage != nullptr && ::IsWindow(pPage->GetSafeHwnd()) && !IsAnchored(pPage->m_hWnd))
    {
        // a page shown for the first time takes the place of those before it
        bool bPlaced = false;
        // The map is walked in its own order and stops at the first entry that is a live property
        // page; the tab control, buttons and statics it also holds fail the IsKindOf test.
        for (POSITION pos = m_mapAnchors.GetStartPosition(); pos != nullptr && !bPlaced;)
        {
            HWND hWnd = nullptr;
            RDI_t rdi;
            m_mapAnchors.GetNextAssoc(pos, hWnd, rdi);
            CWnd* pWnd = ::IsWindow(hWnd) ? CWnd::FromHandlePermanent(hWnd) : nullptr;
            if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CPropertyPage)))
                continue;
            const CRect rcPlace = ChildRect(hWnd);
            pPage->MoveWindow(&rcPlace, TRUE);
            bPlaced = true;
        }
        // The first page anchored may still lie where it was made, at the
        // top left over the tabs (the system places a page only after its
        // initialisation): it goes to the tabs' display area first, where
        // the system puts pages.
        const HWND hTab = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
        // Reading the style bit rather than calling IsWindowVisible counts the tab control as
        // shown even while the sheet itself is still hidden.
        if (!bPlaced && hTab != nullptr && (::GetWindowLongA(hTab, GWL_STYLE) & WS_VISIBLE) != 0)
        {
            // TCM_ADJUSTRECT with FALSE shrinks the tab control's client rectangle to its display
            // area; mapping two points moves that rectangle into sheet coordinates.
            CRect rcPlace;
            ::GetClientRect(hTab, &rcPlace);
            ::SendMessage(hTab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rcPlace));
            ::MapWindowPoints(hTab, m_hWnd, reinterpret_cast<POINT*>(&rcPlace), 2);
            pPage->MoveWindow(&rcPlace, TRUE);
        }
        // Anchors at both corners make the page grow exactly as the sheet does: a sheet 50 wider
        // and 40 taller gives a page 50 wider and 40 taller at the same top left.
        AddAnchor(pPage->m_hWnd, AnchorTopLeft, AnchorBottomRight);
    }
    ArrangeLayout(-1, -1);
}

void CExtResizablePropertySheet::InitLayout()
{
    // A popup sheet clips its children and may restore its saved rectangle; a child sheet leaves
    // layout to OnEmbeddedLayout instead.
    if ((GetStyle() & WS_CHILD) == 0)
    {
        ModifyStyle(0, WS_CLIPCHILDREN);
        if (m_bSaveRestore)
            LoadWindowRect(false);
    }
    else
        OnEmbeddedLayout();
    // SWP_FRAMECHANGED with nothing moved makes the system recompute the non-client area after the
    // style changes, before ArrangeLayout runs.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
    ArrangeLayout(-1, -1);
}

void CExtResizablePropertySheet::InitLayoutDeferred()
{
    // Set first, so the SetWindowPos and WM_SIZE this method causes already pass through the
    // resizable base in WindowProc.
    m_bLayoutInitialized = true;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The size on arrival becomes the minimum tracking size, so the sheet can grow but never
    // shrink below where it started.
    m_szInitial = rcWindow.Size();
    m_bApplyMinTrackSize = true;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);

    const HWND hTab = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        // Only the system's static and button classes are picked out here; other children, pages
        // included, are left to AnchorPage.
        char szClass[16] = {};
        ::GetClassNameA(hChild, szClass, sizeof(szClass));
        if (hChild == hTab)
        {
            ModifyStyle(hChild, 0, WS_CLIPSIBLINGS, 0);
            AddAnchor(hChild, AnchorTopLeft, AnchorBottomRight);
        }
        else if (lstrcmpiA(szClass, "static") == 0)
        {
            ModifyStyle(hChild, 0, WS_CLIPSIBLINGS, 0);
            AddAnchor(hChild, AnchorBottomLeft, AnchorBottomRight);
        }
        else if (lstrcmpiA(szClass, "button") == 0)
        {
            CRect rc = ChildRect(hChild);
            rc.OffsetRect(-10, 0);
            ::MoveWindow(hChild, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
            ModifyStyle(hChild, 0, WS_CLIPSIBLINGS, 0);
            // With only the bottom-right anchor a button keeps its size and follows the lower
            // right corner: growing by 50 by 40 moves OK 50 right and 40 down.
            AddAnchor(hChild, AnchorBottomRight, AnchorNone);
            CButtonInSheetHook* pButton = new CButtonInSheetHook;
            // A button whose subclassing failed never reaches PostNcDestroy through this object,
            // so it is deleted here instead.
            if (!pButton->SubclassWindow(hChild))
                delete pButton;
        }
    }
    // A page not yet anchored finds no other page in the map and is put in the tab control's
    // display area.
    AnchorPage(nullptr);

    CExtPaintManager::MonitorParams mp;
    CExtPaintManager::GetMonitorParamsFromWnd(mp, this);
    const CRect rcWork(mp.WorkArea);
    // The monitor's work area becomes both the largest tracking size and the maximised position
    // and size.
    m_szMaxTrack = rcWork.Size();
    m_ptMaxPos = rcWork.TopLeft();
    m_szMaxSize = rcWork.Size();
    m_bApplyMaxTrackSize = true;
    m_bApplyMaxPosSize = true;

    GetWindowRect(&rcWindow);
    // A WM_SIZE carrying the current size applies the new anchors once without the window changing
    // size.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rcWindow.Width(), rcWindow.Height()));
    if (IsWindowVisible())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // InitLayout runs last and is virtual, so a derived sheet's override sees the limits already
    // set.
    InitLayout();
}

LRESULT CExtResizablePropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DESTROY:
    // Once destruction starts, messages bypass the resizable base again, as they did before
    // initialisation.
    case WM_NCDESTROY: m_bLayoutInitialized = false; break;
    case WM_SIZE: AnchorPage(nullptr); break;
    case WM_CLOSE:
        if (m_bSaveRestore)
            SaveWindowRect();
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of a WM_SYSCOMMAND's wParam, so they are masked off
        // before the comparison with SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE && m_bSaveRestore)
            SaveWindowRect();
        break;
    case WM_COMMAND:
        if ((wParam == IDOK || wParam == IDCANCEL) && m_bSaveRestore)
            SaveWindowRect();
        // Remembered before the base switches pages, for the move after the base call.
        if (wParam == ID_WIZBACK || wParam == ID_WIZNEXT)
            m_pPageBeforeSwitch = GetActivePage();
        break;
    default: break;
    }
    const LRESULT lResult = m_bLayoutInitialized ? CExtResizableSheetBase::WindowProc(message, wParam, lParam)
                                                 : CExtResPS::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE)
    {
        ModifyStyle(0, WS_CLIPCHILDREN | WS_THICKFRAME);
        // Posted, not handled here, so the rest of the layout runs when the message loop reaches
        // it, after creation has returned.
        PostMessage(g_nMsgInitLayout);
    }
    else if (message == g_nMsgInitLayout && !m_bLayoutInitialized)
        InitLayoutDeferred();
    else if (message == WM_COMMAND && (wParam == ID_WIZBACK || wParam == ID_WIZNEXT) && m_bLayoutInitialized)
    {
        CPropertyPage* pActive = GetActivePage();
        // The new page takes the old page's rectangle only when a switch really happened and both
        // pages still have windows; the remembered page is cleared either way.
        if (m_pPageBeforeSwitch != nullptr && pActive != m_pPageBeforeSwitch &&
            ::IsWindow(m_pPageBeforeSwitch->GetSafeHwnd()) && pActive != nullptr && pActive->GetSafeHwnd() != nullptr)
        {
            const CRect rcPlace = ChildRect(m_pPageBeforeSwitch->m_hWnd);
            pActive->MoveWindow(&rcPlace, TRUE);
        }
        m_pPageBeforeSwitch = nullptr;
        AnchorPage(nullptr);
        ArrangeLayout(-1, -1);
    }
    return lResult;
}

BOOL CExtResizablePropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_hWnd == nullptr)
        return CExtResizableSheetBase::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // Wizard commands are tested before the child check, so an embedded sheet still anchors its
    // new page; the window is checked again in case the command destroyed the sheet.
    if (nID == ID_WIZNEXT || nID == ID_WIZBACK)
    {
        const BOOL bResult = CExtResizableSheetBase::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (nCode == CN_COMMAND && ::IsWindow(m_hWnd))
            AnchorPage(nullptr);
        return bResult;
    }
    if ((GetStyle() & WS_CHILD) == 0)
        return CExtResizableSheetBase::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // A child sheet tries its own handlers, then offers only command and update-UI requests for
    // ids with the 0x8000 bit and below 0xF000 to the thread: 0x8123 reaches it, 0x7123 returns
    // FALSE unasked.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if ((nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI) && (nID & 0x8000) != 0 && nID < 0xF000)
        if (CWinThread* pThread = AfxGetThread())
            return pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

void CExtResizablePropertySheet::LayOutEmbedded(const CRect& rcTabs)
{
    if (CWnd* pTabs = GetTabControl())
        pTabs->MoveWindow(&rcTabs, FALSE);
    ArrangeLayout(-1, -1);
    OnEmbeddedLayout();
}

void CExtResizablePropertySheet::OnSize(UINT, int cx, int cy)
{
    // Default runs the system's handling first; a popup sheet is laid out by its anchors, so only
    // a child sheet goes on.
    Default();
    if ((GetStyle() & WS_CHILD) == 0)
        return;
    // kept as the sheet has always done: without a caption of its own the
    // tab control stops short by a caption and two dialog frames
    const int nCaption =
        (GetStyle() & WS_CAPTION) != 0 ? 0 : 2 * ::GetSystemMetrics(SM_CYDLGFRAME) + ::GetSystemMetrics(SM_CYCAPTION);
    // With a 3-pixel dialog frame and a 23-pixel caption, a captionless sheet 300 high gets tabs
    // 300 - 29 = 271 high.
    LayOutEmbedded(CRect(0, 0, cx, cy - nCaption));
}

void CExtResizablePropertySheet::OnWindowPosChanged(WINDOWPOS*)
{
    // The system's handling here sends WM_SIZE when the size changed, so OnSize's shorter
    // rectangle is then replaced by the full client area whenever the sheet is visible.
    Default();
    if ((GetStyle() & WS_CHILD) == 0 || !IsWindowVisible())
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    LayOutEmbedded(rcClient);
}

BOOL CExtResizablePropertySheet::PreTranslateMessage(MSG* pMsg)
{
    // Only Tab presses with the focus in the sheet or one of its descendants are handled, and each
    // is consumed so the base never sees it.
    const HWND hFocus = ::GetFocus();
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && hFocus != nullptr &&
        (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus)))
    {
        const bool bCtrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool bShift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // WM_NEXTDLGCTL with wParam 1 moves to the previous control and with 0 to the next.
        if (!bCtrl)
            SendMessage(WM_NEXTDLGCTL, bShift ? 1 : 0, 0);
        else if (!bShift)
        {
            // page switching stops at the ends instead of wrapping around
            if (GetActiveIndex() != GetPageCount() - 1)
                SendMessage(WM_COMMAND, ID_WIZNEXT);
        }
        else if (GetActiveIndex() != 0)
            SendMessage(WM_COMMAND, ID_WIZBACK);
        // the page that had the focus is hidden now; the tab control keeps
        // the keyboard in the sheet, as the system's own page switch does
        const HWND hFocusAfter = ::GetFocus();
        if (bCtrl && (hFocusAfter == nullptr || (hFocusAfter != m_hWnd && !::IsChild(m_hWnd, hFocusAfter))))
            if (CWnd* pTab = GetTabControl())
                pTab->SetFocus();
        return TRUE;
    }
    return CExtResizableSheetBase::PreTranslateMessage(pMsg);
}
