// The menu bar: building its buttons from the menu, following the MDI
// client, the hooks on the frame's windows, moving between menus and system
// menus, and the keyboard protocol.
#include "uitoolkit/bars/ExtMenuControlBar.h"

#include "framework/win/MdiFrameWnd.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CExtMenuControlBar, CExtToolControlBar)

BEGIN_MESSAGE_MAP(CExtMenuControlBar, CExtToolControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_REGISTERED_MESSAGE(CExtToolControlBar::g_nMsgTrackButtonMenu, OnTrackButtonMenu)
END_MESSAGE_MAP()

const UINT CExtMenuControlBar::g_nMsgPrepareSystemMenu =
    ::RegisterWindowMessageA("CExtMenuControlBar::g_nMsgPrepareSystemMenu");
// Set when something other than a plain Alt tap came between Alt down and Alt up (a focus or
// activation change, a command, a non-character key). HandleAltKey clears it on Alt down and opens
// keyboard mode on Alt up only while it is still false.
bool CExtMenuControlBar::g_bAltUsed = false;
// One WH_GETMESSAGE hook per process is shared by all bars on the thread that installed it; see
// SyncKeyboardModeHook.
HHOOK CExtMenuControlBar::s_hKeyboardModeHook = nullptr;
// The bar whose keyboard mode owns the hook, and the only bar that removes it.
CExtMenuControlBar* CExtMenuControlBar::s_pKeyboardModeBar = nullptr;

namespace
{

bool IsKeyMessage(UINT nMessage)
{
    // The four key messages that PreTranslateMessage, the keyboard-mode hook and
    // TranslateMainFrameMessage treat as keys.
    return nMessage == WM_KEYDOWN || nMessage == WM_KEYUP || nMessage == WM_SYSKEYDOWN || nMessage == WM_SYSKEYUP;
}

// The non-client mouse-button messages: left, right and middle
// (0x00A1-0x00A9) and the X buttons (0x00AB-0x00AD).
bool IsNcMouseButtonMessage(UINT nMessage)
{
    return (nMessage >= WM_NCLBUTTONDOWN && nMessage <= WM_NCMBUTTONDBLCLK) ||
           (nMessage >= WM_NCXBUTTONDOWN && nMessage <= WM_NCXBUTTONDBLCLK);
}

bool IsDocButton(const CExtBarButton* pButton)
{
    // The right button derives from the document button, so IsKindOf alone would also match it;
    // the exact document button is the first button SyncMdiButtons inserts.
    return pButton != nullptr && pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiDocButton)) &&
           !pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton));
}

// The focus window or its parent when it is a combo box with its list down.
HWND FindDroppedCombo()
{
    // Checks the focus window and then its parent, which covers the edit field of a drop-down
    // combo. The 16-character class buffer is enough to compare against the 8-character class
    // name.
    HWND hWnd = ::GetFocus();
    for (int i = 0; i < 2 && hWnd != nullptr; ++i, hWnd = ::GetParent(hWnd))
    {
        char szClass[16] = {0};
        ::GetClassNameA(hWnd, szClass, sizeof(szClass));
        if (::lstrcmpiA(szClass, "ComboBox") == 0 && ::SendMessageA(hWnd, CB_GETDROPPEDSTATE, 0, 0) != 0)
            return hWnd;
    }
    return nullptr;
}

// The system enables a system menu's items from the window's state each
// time it shows the menu; a popup made from that menu needs the same first.
void EnableSystemMenuItems(HWND hWnd, HMENU hSysMenu)
{
    // A maximised child with a thick frame gets restore enabled, move and size grayed, and
    // maximise grayed.
    const LONG nStyle = ::GetWindowLongA(hWnd, GWL_STYLE);
    const bool bMaximized = ::IsZoomed(hWnd) != FALSE;
    const bool bMinimized = ::IsIconic(hWnd) != FALSE;
    const struct
    {
        UINT nCmd;
        bool bEnabled;
    } items[] = {
        {SC_RESTORE, bMaximized || bMinimized},
        {SC_MOVE, !bMaximized},
        {SC_SIZE, (nStyle & WS_THICKFRAME) != 0 && !bMaximized && !bMinimized},
        {SC_MINIMIZE, (nStyle & WS_MINIMIZEBOX) != 0 && !bMinimized},
        {SC_MAXIMIZE, (nStyle & WS_MAXIMIZEBOX) != 0 && !bMaximized},
    };
    // MF_BYCOMMAND addresses each item by its command, wherever it stands in the menu; a menu
    // without that item is left as it is.
    for (const auto& item : items)
        ::EnableMenuItem(hSysMenu, item.nCmd, MF_BYCOMMAND | (item.bEnabled ? MF_ENABLED : MF_GRAYED));
}

CString TrimmedMenuName(LPCTSTR lpszText)
{
    // Drops every '&' and the surrounding blanks, so " &Window " compares equal to "Window"; a
    // null text gives an empty name.
    CString s(lpszText != nullptr ? lpszText : "");
    s.Replace("&", "");
    s.TrimLeft();
    s.TrimRight();
    return s;
}

} // namespace

CExtMenuControlBar::CExtMenuControlBar() : CExtHookSink(true)
{
}

// Keyboard mode is turned off first, so SyncKeyboardModeHook removes the thread hook if this bar
// owns it. The MDI menu is detached because an MFC CMenu destroys the menu it holds, and that menu
// is the MDI client's.
CExtMenuControlBar::~CExtMenuControlBar()
{
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    SyncKeyboardModeHook();
    RemoveAllWndHooks();
    m_menuMdi.Detach();
}

void CExtMenuControlBar::SetMdiMenu(HMENU hMenu)
{
    // The previous MDI menu is only detached, never destroyed. A null handle leaves m_menuMdi
    // empty, so GetMenu falls back to the bar's own menu.
    m_menuMdi.Detach();
    if (hMenu != nullptr)
        m_menuMdi.Attach(hMenu);
}

CFrameWnd* CExtMenuControlBar::DockingFrameOrNull() const
{
    // Null for a dialog-hosted bar or a bar without a window, so callers never ask a dialog parent
    // for a docking frame.
    return m_bDialogHosted || GetSafeHwnd() == nullptr ? nullptr : GetDockingFrame();
}

HWND CExtMenuControlBar::GetMdiClientHwnd() const
{
    return FindFrameMdiClient(DockingFrameOrNull());
}

HWND CExtMenuControlBar::FindFrameMdiClient(CFrameWnd* pFrame)
{
    if (pFrame == nullptr)
        return nullptr;
    // A framework MDI frame stores its client handle; any other frame is searched for an MDI
    // client window.
    if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        return static_cast<CMDIFrameWnd*>(pFrame)->m_hWndMDIClient;
    return FindMdiClientWindow(pFrame->GetSafeHwnd());
}

HWND CExtMenuControlBar::FindFrameActiveMdiChild(CFrameWnd* pFrame, bool* pbMaximized)
{
    // The maximised flag is false on every path that returns null; WM_MDIGETACTIVE fills it
    // through the lParam pointer.
    if (pbMaximized != nullptr)
        *pbMaximized = false;
    const HWND hWndClient = FindFrameMdiClient(pFrame);
    if (hWndClient == nullptr)
        return nullptr;
    BOOL bMaximized = FALSE;
    const HWND hWndChild =
        reinterpret_cast<HWND>(::SendMessageA(hWndClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMaximized)));
    if (hWndChild == nullptr)
        return nullptr;
    // a hidden child counts only in a framework MDI frame, whose children
    // are never pseudo-inactive
    if (!::IsWindowVisible(hWndChild) && !pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        return nullptr;
    if (pbMaximized != nullptr)
        *pbMaximized = bMaximized != FALSE;
    return hWndChild;
}

// ---- menus and buttons ----

void CExtMenuControlBar::SetMdiWindowPopupName(LPCTSTR lpszName)
{
    m_sMdiWindowPopupName = TrimmedMenuName(lpszName);
}

HMENU CExtMenuControlBar::GetMenu() const
{
    // The MDI client's menu wins while it is a valid menu; otherwise the bar's own menu, and null
    // when neither handle is a valid menu.
    const HMENU hMenuMdi = m_menuMdi.GetSafeHmenu();
    if (hMenuMdi != nullptr && ::IsMenu(hMenuMdi))
        return hMenuMdi;
    return m_menu.GetSafeHmenu() != nullptr && ::IsMenu(m_menu.GetSafeHmenu()) ? m_menu.GetSafeHmenu() : nullptr;
}

bool CExtMenuControlBar::LoadMenuBar(UINT nResourceID)
{
    // Both menus are dropped before loading. A bar inside a frame whose window is not created yet
    // fails here, because RebuildMenuBar needs the window's command profile.
    m_menu.DestroyMenu();
    SetMdiMenu(nullptr);
    if (GetDockingFrame() != nullptr && GetSafeHwnd() == nullptr)
        return false;
    if (!g_ResourceManager->LoadMenu(m_menu, nResourceID))
        return false;
    // The menu's commands go into the window's profile before the buttons are built from them.
    g_CmdManager->LoadMenuCommands(g_CmdManager->GetWindowProfileName(GetSafeHwnd()), m_menu.GetSafeHmenu());
    return RebuildMenuBar(true);
}

CExtBarContentExpandButton* CExtMenuControlBar::CreateChevronButton()
{
    // With OptNoChevron there is no chevron; IsMultiRowLayout then lets the bar wrap its buttons
    // onto more rows.
    return (m_nMenuBarOptions & OptNoChevron) != 0 ? nullptr : CExtToolControlBar::CreateChevronButton();
}

bool CExtMenuControlBar::RebuildMenuBar(bool bRecalcLayout)
{
    // The profile the buttons' commands belong to is the window's: a bar not
    // created yet would build them where the bar will not look once it is.
    if (GetSafeHwnd() == nullptr)
        return false;
    LPCTSTR pszProfile = g_CmdManager->GetWindowProfileName(GetSafeHwnd());
    // The highlight indexes would point at buttons that no longer exist, so they are reset along
    // with the buttons.
    SetButtons(nullptr, 0);
    m_nHighlight = m_nPrevHighlight = -1;
    g_CmdManager->RemoveCommandsByFlags(pszProfile, CExtCmdItem::kStateMenuBarTemporary);
    const HMENU hMenu = GetMenu();
    if (hMenu != nullptr)
    {
        // Right to left, every button is inserted at position 0, so File, Edit, View shows as
        // View, Edit, File from the left, and the newest button is always index 0.
        const bool bReversed = IsRightToLeft();
        const int nCount = ::GetMenuItemCount(hMenu);
        for (int i = 0; i < nCount; ++i)
        {
            // 1025 bytes with cch 1024 leave room for the terminator; a longer item text is cut.
            char szText[1025] = {0};
            MENUITEMINFOA mii = {};
            mii.cbSize = sizeof(mii);
            mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
            mii.dwTypeData = szText;
            mii.cch = 1024;
            if (!::GetMenuItemInfoA(hMenu, static_cast<UINT>(i), TRUE, &mii))
                continue;
            const int nPos = bReversed ? 0 : -1;
            // An item with neither a submenu nor an id is a separator.
            if (mii.hSubMenu == nullptr && mii.wID == 0)
            {
                InsertSpecButton(nPos, CreateCommandButton(0, TBBS_SEPARATOR), false);
                continue;
            }
            CExtCmdItem* pCmd = nullptr;
            if (mii.hSubMenu == nullptr)
            {
                // a command the application did not register would lose its
                // button: it is registered here as the menu names it
                pCmd = g_CmdManager->FindCommand(pszProfile, mii.wID);
                if (pCmd == nullptr)
                    pCmd = g_CmdManager->NewCommand(pszProfile, mii.wID);
            }
            else
            {
                pCmd = g_CmdManager->NewCommand(pszProfile, 0);
                if (pCmd != nullptr)
                    pCmd->SetMenuBarTemporary(true);
            }
            if (pCmd == nullptr)
                continue;
            // Texts are filled in only where the command has none, so texts the application
            // registered take precedence over the menu's.
            if (pCmd->m_sMenuText.IsEmpty())
                pCmd->m_sMenuText = szText;
            if (pCmd->m_sToolbarText.IsEmpty())
                pCmd->m_sToolbarText = szText;
            // A failed insertion, or a plain command item, needs nothing more; a popup item's
            // submenu is attached to the button just inserted.
            if (!InsertButton(nPos, pCmd->m_nCmdID, false) || mii.hSubMenu == nullptr)
                continue;
            const int nIndex = bReversed ? 0 : GetButtonsCount() - 1;
            SetButtonMenu(nIndex, mii.hSubMenu, false, false, false);
            // In MDI mode the popup whose trimmed name equals the configured window-popup name
            // gets the list of MDI windows appended.
            if (IsMdiMode() && !m_sMdiWindowPopupName.IsEmpty() && TrimmedMenuName(szText) == m_sMdiWindowPopupName)
                SetButtonAppendMdiWindows(nIndex, true);
        }
    }
    // The chevron is added straight to the array after every menu button, so it is the last
    // button; ArrangeButtons and SyncMdiButtons both look for it there.
    if (CExtBarContentExpandButton* pChevron = CreateChevronButton())
    {
        m_pChevron = pChevron;
        m_arrButtons.Add(pChevron);
    }
    bool bChanged = bRecalcLayout;
    if (IsMdiMode())
    {
        // The MDI buttons are not synced while an OLE in-place object is active in the frame.
        // SyncActiveMdiChild always runs in MDI mode and moves the hook to the current child.
        if (!IsDockingFrameOleInPlaceActive() && SyncMdiButtons(false))
            bChanged = true;
        SyncActiveMdiChild();
    }
    if (bChanged)
    {
        // A floating menu bar's mini frame also gets SWP_FRAMECHANGED so its frame is recalculated
        // for the new content.
        Invalidate();
        UpdateWindow();
        RequestFrameRecalcLayout();
        CFrameWnd* pParentFrame = GetParentFrame();
        if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
            pParentFrame->SetWindowPos(nullptr, 0, 0, 0, 0,
                                       SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                                           SWP_NOMOVE | SWP_NOSIZE);
    }
    return true;
}

void CExtMenuControlBar::RequestFrameRecalcLayout()
{
    CExtToolControlBar::RequestFrameRecalcLayout();
    // the menu's rows follow the frame at once, not on the next idle pass
    CFrameWnd* pFrame = m_bDialogHosted || GetSafeHwnd() == nullptr ? nullptr : GetParentFrame();
    // The immediate pass is skipped while the frame is already inside RecalcLayout, which avoids
    // reentering it, and while the frame is minimised.
    if (pFrame != nullptr && ::IsWindow(pFrame->m_hWnd) && !pFrame->m_bInRecalcLayout && !pFrame->IsIconic())
        pFrame->RecalcLayout();
}

void CExtMenuControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // Forwards to the tool bar's update unchanged.
    CExtToolControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
}

void CExtMenuControlBar::PreSubclassWindow()
{
    CExtToolControlBar::PreSubclassWindow();
    // a bar that is a dialog's control gets no WM_CREATE: it hooks the
    // dialog here
    if (!m_bDialogHosted || m_hWndHooked != nullptr)
        return;
    CWnd* pParent = GetParent();
    if (pParent != nullptr && SetupHookWndSink(pParent->GetSafeHwnd()))
        m_hWndHooked = pParent->GetSafeHwnd();
}

bool CExtMenuControlBar::IsRightToLeft() const
{
    // Right-to-left comes from bit 0 of the resource manager's flag, not from the bar's window
    // style.
    return (g_ResourceManager->IsRTL() & 1) != 0;
}

bool CExtMenuControlBar::IsMultiRowLayout() const
{
    // Several rows only when docked in a frame, not floating, and with the chevron turned off.
    if (m_bDialogHosted || m_pDockSite == nullptr || IsFloating())
        return false;
    return (m_nMenuBarOptions & OptNoChevron) != 0;
}

void CExtMenuControlBar::ArrangeButtons()
{
    // After the base layout, the right MDI button is pinned to the far end of the row, with the
    // chevron after it. Floating bars and bars with fewer than two buttons keep the base layout.
    CExtToolControlBar::ArrangeButtons();
    const int nCount = GetButtonsCount();
    if (nCount < 2 || GetSafeHwnd() == nullptr || IsFloating())
        return;
    int nRight = nCount - 1;
    CExtBarButton* pChevron = IsChevronButton(nRight) ? GetButton(nRight--) : nullptr;
    CExtBarButton* pButton = GetButton(nRight);
    if (pButton == nullptr || !pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton)) || !pButton->IsVisible())
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    const bool bHorz = !IsDockedVertically();
    // Client width 500 gives nEnd 499. A 12-pixel chevron moves to end at 499 and nEnd drops to
    // 487, so the right button ends at 487.
    int nEnd = (bHorz ? rcClient.right : rcClient.bottom) - 1;
    if (pChevron != nullptr && pChevron->IsVisible())
    {
        CRect rcChevron = pChevron->GetRect();
        const int nExtent = bHorz ? rcChevron.Width() : rcChevron.Height();
        if (bHorz)
            rcChevron.OffsetRect(nEnd - rcChevron.right, 0);
        else
            rcChevron.OffsetRect(0, nEnd - rcChevron.bottom);
        pChevron->SetRect(rcChevron);
        nEnd -= nExtent;
    }
    CRect rc = pButton->GetRect();
    if (bHorz)
        rc.OffsetRect(nEnd - rc.right, 0);
    else
        rc.OffsetRect(0, nEnd - rc.bottom);
    pButton->SetRect(rc);
}

// ---- MDI following ----

HWND CExtMenuControlBar::GetActiveMdiChild(bool* pbMaximized) const
{
    if (pbMaximized != nullptr)
        *pbMaximized = false;
    // Outside MDI mode there is never an active child.
    if (!IsMdiMode())
        return nullptr;
    return FindFrameActiveMdiChild(DockingFrameOrNull(), pbMaximized);
}

bool CExtMenuControlBar::SyncMdiButtons(bool bRecalcLayout)
{
    // The buttons are left alone while any bar is being dragged, and when MDI buttons are
    // disabled.
    if (!IsMdiButtonsEnabled() || GetDraggedBar() != nullptr || GetSafeHwnd() == nullptr)
        return false;
    bool bMaximized = false;
    const HWND hWndChild = GetActiveMdiChild(&bMaximized);
    if (GetButtonsCount() == 0 && hWndChild == nullptr)
        return false;
    CExtBarButton* pFirst = GetButton(0);
    // The document button is looked for only at index 0, and the right button only as the last
    // button before the chevron.
    auto* pDoc = IsDocButton(pFirst) ? static_cast<CExtBarMdiDocButton*>(pFirst) : nullptr;
    int nLast = GetButtonsCount() - 1;
    if (IsChevronButton(nLast))
        --nLast;
    CExtBarButton* pLast = GetButton(nLast);
    auto* pRight = pLast != nullptr && pLast->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton))
                       ? static_cast<CExtBarMdiRightButton*>(pLast)
                       : nullptr;
    bool bChanged = false;
    // No active child, or a child that is not maximised: both MDI buttons go. The right button is
    // removed first so index 0 still names the document button.
    if (hWndChild == nullptr || !bMaximized)
    {
        if (pRight != nullptr)
            bChanged |= RemoveButton(nLast, false);
        if (pDoc != nullptr)
            bChanged |= RemoveButton(0, false);
    }
    else
    {
        // One command id serves both buttons. It is allocated once and kept with the profile it
        // came from, because OnDestroy removes it from that same profile.
        if (m_nMdiButtonsCmdID == 0)
        {
            LPCTSTR pszProfile = g_CmdManager->GetWindowProfileName(GetSafeHwnd());
            if (CExtCmdItem* pCmd = g_CmdManager->NewCommand(pszProfile, 0))
            {
                m_nMdiButtonsCmdID = pCmd->m_nCmdID;
                m_sMdiButtonsProfile = pszProfile;
            }
        }
        if (pRight == nullptr)
        {
            // A new button is created only when none is present. bChanged is set even if inserting
            // it failed.
            pRight = new CExtBarMdiRightButton(this, m_nMdiButtonsCmdID);
            if (!InsertSpecButton(-1, pRight, false))
                pRight = nullptr;
            bChanged = true;
        }
        const HMENU hSysMenu = ::GetSystemMenu(hWndChild, FALSE);
        // The document button exists only when the child has a system menu, which becomes the
        // button's menu.
        if (pDoc == nullptr && hSysMenu != nullptr)
        {
            pDoc = new CExtBarMdiDocButton(this, m_nMdiButtonsCmdID);
            pDoc->SetDocFlags((m_nMenuBarOptions & OptDocButtonCloses) != 0 ? CExtBarMdiDocButton::DocFlagSeparatePopup
                                                                            : 0);
            pDoc->SetMenu(hSysMenu, false, false);
            if (!InsertSpecButton(0, pDoc, false))
                pDoc = nullptr;
            bChanged = true;
        }
        // Both buttons are pointed at the current child on every call, so switching between
        // maximised children changes their target and icon without recreating them.
        if (pRight != nullptr)
            pRight->SetChildHwnd(hWndChild);
        if (pDoc != nullptr)
            pDoc->SetChildHwnd(hWndChild);
    }
    if (bChanged)
    {
        // Adding or removing buttons shifts every index, so the highlight is reset and keyboard
        // mode ends.
        m_nHighlight = m_nPrevHighlight = -1;
        m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    }
    if (bRecalcLayout)
    {
        // The frame lays out first, then the right button is pinned again to the row's end.
        if (CFrameWnd* pFrame = DockingFrameOrNull())
            pFrame->RecalcLayout();
        ArrangeButtons();
        Invalidate();
    }
    return bChanged;
}

void CExtMenuControlBar::SyncActiveMdiChild()
{
    // Nothing is done for a dialog-hosted or hidden bar, or while another bar is being dragged.
    if (m_bDialogHosted || GetSafeHwnd() == nullptr || !IsWindowVisible())
        return;
    CExtControlBar* pDragged = GetDraggedBar();
    if (pDragged != nullptr && pDragged != this)
        return;
    const HWND hWndChild = GetActiveMdiChild();
    if (hWndChild != m_hWndHooked)
    {
        const bool bLastChildGone = hWndChild == nullptr && m_hWndHooked != nullptr;
        // The previous child, if still a window, is passed back to SetupHookWndSink with true. The
        // new child is stored only when hooking it succeeds, so a failed hook leaves m_hWndHooked
        // null and the next call tries again.
        if (m_hWndHooked != nullptr && ::IsWindow(m_hWndHooked))
            SetupHookWndSink(m_hWndHooked, true);
        m_hWndHooked = nullptr;
        if (hWndChild != nullptr && SetupHookWndSink(hWndChild))
            m_hWndHooked = hWndChild;
        // The frame's menu was taken over before the framework could note it
        // as the frame's default, so nobody sets it again when the last
        // document closes: the closed document's menu must not stay.
        if (bLastChildGone && m_menuMdi.GetSafeHmenu() != nullptr)
        {
            SetMdiMenu(nullptr);
            PostRebuild();
        }
    }
    // Runs even when the active child did not change, because the child's maximised state may
    // have.
    SyncMdiButtons(true);
}

bool CExtMenuControlBar::HookMdiClient(HWND hWndMdiClient)
{
    // An MDI client that is already a sink is accepted without being hooked again.
    if (hWndMdiClient == nullptr || (!IsSinkOfWindow(hWndMdiClient) && !SetupHookWndSink(hWndMdiClient)))
        return false;
    m_hWndMdiClient = hWndMdiClient;
    ::SetWindowPos(hWndMdiClient, nullptr, 0, 0, 0, 0,
                   SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE |
                       SWP_NOSIZE);
    SyncActiveMdiChild();
    return true;
}

void CExtMenuControlBar::PostSyncActiveMdiChild()
{
    // The pending bit lets at most one sync message be in the queue. The message is a posted
    // WM_TIMER with the timer's id, not a SetTimer timer, so nothing has to be killed.
    if ((m_nMenuBarOptions & OptSyncPending) != 0 || GetSafeHwnd() == nullptr)
        return;
    m_nMenuBarOptions |= OptSyncPending;
    PostMessage(WM_TIMER, TimerSyncActiveChild);
}

void CExtMenuControlBar::PostRebuild()
{
    if ((m_nMenuBarOptions & OptRebuildPending) != 0 || GetSafeHwnd() == nullptr)
        return;
    m_nMenuBarOptions &= static_cast<BYTE>(~OptSyncPending);
    m_nMenuBarOptions |= OptRebuildPending;
    PostMessage(WM_TIMER, TimerRebuild);
}

void CExtMenuControlBar::RemoveFrameMenu()
{
    CFrameWnd* pFrame = DockingFrameOrNull();
    // Only a frame that has a native menu again loses it. The menu is left in place while an OLE
    // in-place object is active.
    if (pFrame == nullptr || IsDockingFrameOleInPlaceActive() || ::GetMenu(pFrame->GetSafeHwnd()) == nullptr)
        return;
    ::SetMenu(pFrame->GetSafeHwnd(), nullptr);
    PostRebuild();
}

// ---- creation, timers, window messages ----

int CExtMenuControlBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CExtToolControlBar::OnCreate(lpcs) == -1)
        return -1;
    // No docking frame means the bar lives in a dialog: it hooks its parent, and none of the frame
    // setup below applies.
    CFrameWnd* pFrame = GetDockingFrame();
    if (pFrame == nullptr)
    {
        m_bDialogHosted = true;
        CWnd* pParent = GetParent();
        if (pParent != nullptr && m_hWndHooked == nullptr && SetupHookWndSink(pParent->GetSafeHwnd()))
            m_hWndHooked = pParent->GetSafeHwnd();
        return 0;
    }
    const HWND hWndFrame = pFrame->GetSafeHwnd();
    // the menus send their commands and their moves to the next menu there
    SetOwner(pFrame);
    // Only a top-level frame's native menu is taken over. m_menu now holds that handle, and the
    // frame is left with no menu of its own.
    if ((pFrame->GetStyle() & WS_CHILD) == 0)
        if (const HMENU hMenu = ::GetMenu(hWndFrame))
        {
            m_menu.DestroyMenu();
            m_menu.Attach(hMenu);
            RebuildMenuBar(false);
            ::SetMenu(hWndFrame, nullptr);
        }
    CWnd* pTop = GetTopLevelWnd(pFrame);
    // If a hook cannot be set, creation still succeeds, but MDI mode is never entered.
    if (pTop == nullptr || !SetupHookWndSink(pTop->GetSafeHwnd()))
        return 0;
    if (pTop->GetSafeHwnd() != hWndFrame && !SetupHookWndSink(hWndFrame))
        return 0;
    // In MDI mode the client is hooked at once, or looked for every 10 ms by TimerFindMdiClient
    // until it exists.
    if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) || IsMdiMode())
    {
        m_nMenuBarOptions |= OptMdiMode;
        if (!HookMdiClient(GetMdiClientHwnd()))
            SetTimer(TimerFindMdiClient, 10, nullptr);
    }
    PumpPendingMessages();
    return 0;
}

void CExtMenuControlBar::OnDestroy()
{
    // the frame may leave its profile before its bars are destroyed; the id
    // then belongs to the profile it came from, not to the one the bar
    // resolves to now
    if (m_nMdiButtonsCmdID != 0)
        g_CmdManager->RemoveCommand(m_sMdiButtonsProfile, m_nMdiButtonsCmdID);
    // The id is forgotten together with its profile, so a second destroy does not remove it again.
    m_nMdiButtonsCmdID = 0;
    m_sMdiButtonsProfile.Empty();
    // Keyboard mode is turned off so the thread hook is released before the window hooks go.
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    SyncKeyboardModeHook();
    RemoveAllWndHooks();
    m_hWndHooked = m_hWndMdiClient = nullptr;
    CExtToolControlBar::OnDestroy();
}

void CExtMenuControlBar::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
    // A posted timer that PostRebuild or WM_MDISETMENU already took off the
    // pending bits still runs: the bits only keep a second one from being
    // posted meanwhile.
    case TimerSyncActiveChild:
        m_nMenuBarOptions &= static_cast<BYTE>(~OptSyncPending);
        SyncActiveMdiChild();
        return;
    case TimerRebuild:
        m_nMenuBarOptions &= static_cast<BYTE>(~OptRebuildPending);
        RebuildMenuBar(true);
        return;
    // The only real timer here; it runs until the MDI client is found and hooked.
    case TimerFindMdiClient:
        if (HookMdiClient(GetMdiClientHwnd()))
            KillTimer(TimerFindMdiClient);
        return;
    // A one-shot timer, killed before the frame menu is removed.
    case TimerRemoveFrameMenu:
        KillTimer(TimerRemoveFrameMenu);
        RemoveFrameMenu();
        return;
    default: CExtToolControlBar::OnTimer(nIDEvent); return;
    }
}

BOOL CExtMenuControlBar::PreTranslateMessage(MSG* pMsg)
{
    // keys that keyboard mode took from the focus window come addressed to
    // the bar itself
    const bool bTakenKey = pMsg->hwnd == m_hWnd && IsKeyMessage(pMsg->message);
    // A dialog-hosted bar has no frame hook feeding TranslateMainFrameMessage, so it translates
    // every message here; a bar in a frame only translates the keys the hook readdressed to it.
    if ((m_bDialogHosted || bTakenKey) && TranslateMainFrameMessage(pMsg))
        return TRUE;
    return CExtToolControlBar::PreTranslateMessage(pMsg);
}

void CExtMenuControlBar::OnDragStarted()
{
    // A drag ends keyboard mode and closes any tracked menu before the base drag starts.
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    UpdateKeyboardHighlight(true);
    CancelTrackingInAllBars();
    CExtToolControlBar::OnDragStarted();
}

void CExtMenuControlBar::ContinueDragging(const POINT& ptScreen, bool forceFloat)
{
    // After each base drag step the MDI buttons are synced and the right button is pinned again to
    // the end of the row.
    CExtToolControlBar::ContinueDragging(ptScreen, forceFloat);
    if (IsMdiMode() && GetSafeHwnd() != nullptr)
    {
        SyncMdiButtons(true);
        ArrangeButtons();
    }
}

bool CExtMenuControlBar::HandleMouseMove(UINT nFlags, POINT point)
{
    // Outside keyboard mode the tool bar handles the mouse; in keyboard mode, moving onto another
    // button highlights it through the posted TrackButtonMenu, and the move is always consumed.
    if (!IsKeyboardMode())
        return CExtToolControlBar::HandleMouseMove(nFlags, point);
    const int nIndex = HitTest(point);
    if (nIndex >= 0 && nIndex != m_nHighlight)
        TrackButtonMenu(nIndex);
    return true;
}

void CExtMenuControlBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A press on the button whose menu is already open is swallowed, so it neither closes nor
    // reopens the menu.
    if (!IsKeyboardMode() && g_bMenuTracking && HitTest(point) == GetMenuTrackingButton())
        return;
    CExtToolControlBar::OnLButtonDown(nFlags, point);
}

void CExtMenuControlBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    // A mouse release ends keyboard mode. The bar is repainted as a whole afterwards instead of
    // per button.
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    UpdateKeyboardHighlight(false);
    CExtToolControlBar::OnLButtonUp(nFlags, point);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// ---- hooks ----

bool CExtMenuControlBar::DispatchHookedMessage(LRESULT& lResult, HWND hWndHooked, UINT nMessage, WPARAM& wParam,
                                               LPARAM& lParam)
{
    if (GetSafeHwnd() == nullptr || !::IsWindow(GetSafeHwnd()))
        return CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam);
    // The hooked window is the MDI client, the active MDI child (never in a dialog), or else taken
    // as the frame side: the frame, its top-level window or a dialog parent.
    const bool bClient = hWndHooked == m_hWndMdiClient && m_hWndMdiClient != nullptr;
    const bool bChild = !m_bDialogHosted && !bClient && hWndHooked == m_hWndHooked;
    const bool bFrame = !bClient && !bChild;
    const auto consumed = [&lResult](LRESULT l)
    {
        lResult = l;
        return true;
    };

    if (bClient)
    {
        switch (nMessage)
        {
        // The menu the client would put on the frame is kept by the bar instead, and the result is
        // the previous MDI menu, as the message returns. A zero wParam keeps the current MDI menu.
        case WM_MDISETMENU:
        {
            const HMENU hOld = m_menuMdi.GetSafeHmenu();
            if (wParam != 0)
                SetMdiMenu(reinterpret_cast<HMENU>(wParam));
            CFrameWnd* pFrame = DockingFrameOrNull();
            if (pFrame != nullptr && !IsDockingFrameOleInPlaceActive())
            {
                // The frame's native menu is removed and the bar rebuilt later. During OLE
                // in-place activation the frame shows the MDI menu natively.
                if (::GetMenu(pFrame->GetSafeHwnd()) != nullptr)
                    ::SetMenu(pFrame->GetSafeHwnd(), nullptr);
                PostRebuild();
            }
            else if (pFrame != nullptr)
                ::SetMenu(pFrame->GetSafeHwnd(), m_menuMdi.GetSafeHmenu());
            // The sync has just run, so a queued one is marked as no longer pending.
            SyncActiveMdiChild();
            m_nMenuBarOptions &= static_cast<BYTE>(~OptSyncPending);
            return consumed(reinterpret_cast<LRESULT>(hOld));
        }
        case WM_MDIREFRESHMENU:
            SyncActiveMdiChild();
            // Answers with the menu the bar holds for the client.
            return consumed(reinterpret_cast<LRESULT>(m_menuMdi.GetSafeHmenu()));
        case WM_MDIACTIVATE:
        case WM_MDIDESTROY:
        // These change the active child only while the client handles them, so the sync is posted
        // to run afterwards.
        case WM_MDINEXT: PostSyncActiveMdiChild(); break;
        case WM_PARENTNOTIFY:
            if (IsPopupTrackingActive())
                return consumed(0);
            break;
        case WM_CONTEXTMENU:
        {
            CFrameWnd* pFrame = DockingFrameOrNull();
            // In help mode the client's context menu is left to the frame; otherwise the bars'
            // popup menu opens at the cursor.
            if (pFrame == nullptr || IsFrameHelpMode(pFrame))
                break;
            // At the cursor, also when the keyboard asked for the menu and
            // the message carries no point.
            CPoint ptCursor;
            if (!::GetCursorPos(&ptCursor))
                break;
            CExtDockBar::TrackBarsPopupMenu(pFrame, pFrame, nullptr, 6, CWnd::FromHandle(hWndHooked), WM_CONTEXTMENU,
                                            ptCursor);
            return consumed(0);
        }
        default: break;
        }
    }
    else
    {
        // A WM_COMMAND with lParam 0 comes from a menu or accelerator, not from a control.
        const bool bMenuCommand = nMessage == WM_COMMAND && lParam == 0;
        // Sizing, application switches, system commands, menu commands and moves of the active
        // child all end any menu activity; a dialog-hosted bar is left alone.
        const bool bEnds = nMessage == WM_SIZE || nMessage == WM_ACTIVATEAPP || nMessage == WM_SYSCOMMAND ||
                           bMenuCommand || (bChild && nMessage == WM_WINDOWPOSCHANGED);
        if (bEnds && !m_bDialogHosted)
        {
            EndMenuActivity();
            if (bChild)
            {
                const bool bFrameChanged = nMessage == WM_WINDOWPOSCHANGED &&
                                           (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED) != 0;
                // For the child, a system command, menu command, application switch or frame
                // change removes a native frame menu that came back; a plain size or move does
                // not.
                if (nMessage != WM_SIZE && (nMessage != WM_WINDOWPOSCHANGED || bFrameChanged))
                    RemoveFrameMenu();
                // A frame change on the child may be a maximise or restore. The bar is rebuilt
                // unless the child is maximised and the document button is already there.
                if (bFrameChanged)
                {
                    bool bMaximized = false;
                    GetActiveMdiChild(&bMaximized);
                    if (!bMaximized || !IsDocButton(GetButton(0)))
                        PostRebuild();
                }
            }
        }
        // Whichever window the notification reaches, a closed menu clears the system-menu flag.
        if (nMessage == CExtPopupMenuWnd::g_nMsgNotifyMenuClosed)
        {
            m_nKeyboardState &= static_cast<BYTE>(~KbSysMenuShown);
            return consumed(0);
        }
        // Only frame-side windows mark the menu as expanded.
        if (nMessage == CExtPopupMenuWnd::g_nMsgNotifyMenuExpanded && bFrame)
        {
            g_bMenuTrackingExpanded = true;
            return consumed(0);
        }
        else if (nMessage == CExtPopupMenuWnd::g_nMsgPopupNext || nMessage == CExtPopupMenuWnd::g_nMsgPopupPrev)
        {
            // Moving to the next or previous menu is consumed only when OnPopupNextPrev handles
            // it.
            if (OnPopupNextPrev(hWndHooked, nMessage == CExtPopupMenuWnd::g_nMsgPopupNext))
                return consumed(0);
        }
        else if (!m_bDialogHosted && IsNcMouseButtonMessage(nMessage) && IsFramePrintPreview(DockingFrameOrNull()))
        {
            // a print preview takes no clicks on captions and frames
            return consumed(0);
        }
        else if (nMessage >= WM_NCLBUTTONDOWN && nMessage <= WM_NCRBUTTONUP && !m_bDialogHosted)
        {
            if (OnCaptionMouse(hWndHooked, nMessage, wParam, lParam))
                return consumed(0);
        }
    }
    // Every other message from the hooked windows also goes through the keyboard protocol; a
    // consumed one answers 0.
    MSG msg = {};
    msg.hwnd = hWndHooked;
    msg.message = nMessage;
    msg.wParam = wParam;
    msg.lParam = lParam;
    if (TranslateMainFrameMessage(&msg))
        return consumed(0);
    return CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam);
}

void CExtMenuControlBar::EndMenuActivity()
{
    // Capture is released when this bar holds it, or when another control bar holds it and is not
    // resizing a row or dragging, so an active drag keeps the mouse.
    const HWND hWndCapture = ::GetCapture();
    CWnd* pCapture = CWnd::FromHandlePermanent(hWndCapture);
    if (hWndCapture == GetSafeHwnd())
        CExtMouseCaptureSink::ReleaseCapture();
    else if (pCapture != nullptr && pCapture->IsKindOf(RUNTIME_CLASS(CExtControlBar)) &&
             !static_cast<CExtControlBar*>(pCapture)->m_bRowResizing &&
             !static_cast<CExtControlBar*>(pCapture)->m_bInRowResizing &&
             !static_cast<CExtControlBar*>(pCapture)->m_bDragging)
        CExtMouseCaptureSink::ReleaseCapture();
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    UpdateKeyboardHighlight(true);
    CancelTrackingInAllBars();
    if (IsPopupTrackingActive())
        CloseActivePopupTree();
}

bool CExtMenuControlBar::OnCaptionMouse(HWND hWndHooked, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CFrameWnd* pFrame = DockingFrameOrNull();
    if (pFrame == nullptr)
        return false;
    // In print preview every caption click is consumed.
    if (IsFramePrintPreview(pFrame))
        return true;
    const bool bChild = hWndHooked == m_hWndHooked;
    CWnd* pTop = GetTopLevelWnd(pFrame);
    // Only the active child's caption and the frame's top-level caption are handled.
    if (!bChild && (pTop == nullptr || hWndHooked != pTop->GetSafeHwnd()))
        return false;
    const bool bRight = nMessage == WM_NCRBUTTONDOWN || nMessage == WM_NCRBUTTONUP;
    const bool bDown = nMessage == WM_NCLBUTTONDOWN || nMessage == WM_NCRBUTTONDOWN;
    if (!bRight && !bDown && nMessage != WM_NCLBUTTONUP)
        return false;
    // The screen coordinates are read as signed 16-bit values, so points left of or above the
    // primary monitor stay negative.
    const CPoint ptCursor(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    const BYTE nOption = bChild ? OptChildSysMenu : OptFrameSysMenu;
    const auto track = [&](const POINT* pPoint)
    { return bChild ? TrackChildFrameSystemMenu(pPoint, false) : TrackMainFrameSystemMenu(pPoint, false); };
    // On the system-menu icon a press is consumed only when the matching option is on. The release
    // opens the menu: at the cursor for a right click, at the default place for a left click.
    if (wParam == HTSYSMENU)
    {
        if (bDown)
            return (m_nMenuBarOptions & nOption) != 0;
        return track(bRight ? &ptCursor : nullptr);
    }
    if (wParam != HTCAPTION)
        return false;
    // A right click on a caption opens the system menu at the cursor.
    if (bRight)
        return track(&ptCursor);
    // A left click on a minimised child's caption opens the child's menu on the press and consumes
    // the release; other left clicks pass through.
    if (!bChild || !::IsIconic(hWndHooked))
        return false;
    return bDown ? track(nullptr) : true;
}

// ---- menus and system menus ----

bool CExtMenuControlBar::TrackButtonMenu(int nIndex, bool, bool, bool bExtraFlag)
{
    // The button whose menu is already open needs nothing, and it reports success.
    if (g_bMenuTracking && GetMenuTrackingButton() == nIndex)
        return true;
    if (GetSafeHwnd() == nullptr || !IsWindowVisible())
        return false;
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    UpdateKeyboardHighlight(true);
    // Nothing opens here; the request is posted, so the current message finishes before
    // OnTrackButtonMenu runs.
    PostMessage(g_nMsgTrackButtonMenu, static_cast<WPARAM>(nIndex), bExtraFlag ? 1 : 0);
    return true;
}

LRESULT CExtMenuControlBar::OnTrackButtonMenu(WPARAM wParam, LPARAM lParam)
{
    const int nIndex = static_cast<int>(wParam);
    CWnd* pOwner = m_bDialogHosted ? (GetOwner() != nullptr ? GetOwner() : GetParent()) : DockingFrameOrNull();
    // Nothing happens while the owner is disabled, for instance behind a modal dialog, or when the
    // bar has no buttons.
    if (pOwner == nullptr || !pOwner->IsWindowEnabled() || GetButtonsCount() == 0)
        return 0;
    CExtBarButton* pButton = GetButton(nIndex);
    if (pButton == nullptr)
    {
        // An index with no button ends keyboard mode and all tracking.
        m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
        UpdateKeyboardHighlight(true);
        CancelTrackingInAllBars();
        return 0;
    }
    // With a menu already open, a button that can show a menu simply takes over the tracking.
    if (pButton->CanTrackMenu(false) && IsPopupTrackingActive())
    {
        CExtToolControlBar::TrackButtonMenu(nIndex, true, false, lParam != 0);
        return 0;
    }
    // Otherwise the button is only highlighted in keyboard mode. The focus window gets
    // WM_CANCELMODE only when the bar was not already in keyboard mode.
    const bool bWasKeyboardMode = IsKeyboardMode();
    CancelTrackingInAllBars();
    if (::GetCapture() == GetSafeHwnd())
        CExtMouseCaptureSink::ReleaseCapture();
    if (!bWasKeyboardMode)
        CancelFocusMode();
    m_nKeyboardState |= KbModeOn;
    m_nHighlight = nIndex;
    UpdateKeyboardHighlight(true);
    return 0;
}

void CExtMenuControlBar::UpdateKeyboardHighlight(bool bRepaint)
{
    // With nothing highlighted, keyboard mode cannot stay on; the hook is released if this bar
    // owns it.
    if (m_nHighlight < 0 && m_nPrevHighlight < 0)
    {
        m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
        SyncKeyboardModeHook();
        return;
    }
    SyncKeyboardModeHook();
    // A combo box with its list down would keep the keys, so its list is closed.
    if (const HWND hWndCombo = FindDroppedCombo())
        ::SendMessageA(hWndCombo, CB_SHOWDROPDOWN, FALSE, 0);
    const auto unpress = [this, bRepaint](int nIndex, UINT nStyles)
    {
        if (CExtBarButton* pButton = GetButton(nIndex))
        {
            pButton->ModifyStyle(0, nStyles);
            if (bRepaint)
                InvalidateButton(nIndex);
        }
    };
    if (IsKeyboardMode())
    {
        // In keyboard mode the pressed look moves from the previous button to the new one, and
        // only when the index changed.
        if (m_nHighlight != m_nPrevHighlight)
        {
            unpress(m_nPrevHighlight, TBBS_PRESSED | TBBS_CHECKED);
            if (CExtBarButton* pButton = GetButton(m_nHighlight))
            {
                pButton->ModifyStyle(TBBS_PRESSED);
                if (bRepaint)
                    InvalidateButton(m_nHighlight);
            }
            m_nPrevHighlight = m_nHighlight;
        }
    }
    else
    {
        // Out of keyboard mode, both highlighted buttons are restored and the indexes go back to
        // -1.
        unpress(m_nHighlight, TBBS_PRESSED);
        if (m_nPrevHighlight != m_nHighlight)
            unpress(m_nPrevHighlight, TBBS_PRESSED);
        m_nHighlight = m_nPrevHighlight = -1;
    }
    if (bRepaint && GetSafeHwnd() != nullptr)
        UpdateWindow();
}

void CExtMenuControlBar::SyncKeyboardModeHook()
{
    // The last bar to enter keyboard mode becomes the owner; the hook is installed once, on the
    // current thread.
    if (IsKeyboardMode() && GetSafeHwnd() != nullptr)
    {
        s_pKeyboardModeBar = this;
        if (s_hKeyboardModeHook == nullptr)
            s_hKeyboardModeHook =
                ::SetWindowsHookExA(WH_GETMESSAGE, &KeyboardModeMessageHook, nullptr, ::GetCurrentThreadId());
        return;
    }
    // A bar leaving keyboard mode removes the hook only while it is still the owner, so another
    // bar that took over keeps its hook.
    if (s_pKeyboardModeBar != this)
        return;
    s_pKeyboardModeBar = nullptr;
    if (s_hKeyboardModeHook != nullptr)
        ::UnhookWindowsHookEx(s_hKeyboardModeHook);
    s_hKeyboardModeHook = nullptr;
}

LRESULT CALLBACK CExtMenuControlBar::KeyboardModeMessageHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    // A native menu bar's menu mode keeps the keys from the focus window.
    // Here the frame would see them only after the focus window and its
    // parents pre-translated them, and a pane that moves its selection with
    // the arrow keys takes them there: so a key for any window of the
    // frame's tree is readdressed to the bar, whose pre-translation plays
    // the keyboard protocol, before anything else sees it.
    const HHOOK hHook = s_hKeyboardModeHook;
    auto* pMsg = reinterpret_cast<MSG*>(lParam);
    CExtMenuControlBar* pBar = s_pKeyboardModeBar;
    // Only messages being removed from the queue are changed, not peeks, and never the bar's own
    // messages. GA_ROOTOWNER counts owned popups as part of the frame's tree.
    if (nCode == HC_ACTION && wParam == PM_REMOVE && pMsg != nullptr && IsKeyMessage(pMsg->message) &&
        pBar != nullptr && pBar->IsKeyboardMode() && ::IsWindow(pBar->GetSafeHwnd()) && pMsg->hwnd != nullptr &&
        pMsg->hwnd != pBar->GetSafeHwnd())
    {
        CWnd* pFrame = pBar->m_bDialogHosted ? pBar->GetParent() : pBar->DockingFrameOrNull();
        const HWND hWndFrame = pFrame != nullptr ? pFrame->GetSafeHwnd() : nullptr;
        if (hWndFrame != nullptr && ::GetAncestor(pMsg->hwnd, GA_ROOTOWNER) == ::GetAncestor(hWndFrame, GA_ROOTOWNER))
            pMsg->hwnd = pBar->GetSafeHwnd();
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

void CExtMenuControlBar::CancelFocusMode() const
{
    // While a popup tracks, the focus window is not disturbed.
    if (IsPopupTrackingActive())
        return;
    if (const HWND hWndFocus = ::GetFocus())
        ::SendMessageA(hWndFocus, WM_CANCELMODE, 0, 0);
}

bool CExtMenuControlBar::TrackFrameSystemMenu(CWnd* pFrame, const POINT* pPoint, bool bSelectAny, LPCRECT prcExclude,
                                              DWORD dwTrackFlags, bool bCombined)
{
    // Builds an owner-drawn popup from the window's own system menu and shows it; returns true
    // once the popup is tracking.
    if (pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr || GetSafeHwnd() == nullptr)
        return false;
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    UpdateKeyboardHighlight(true);
    // The tracking state is read before it is cancelled: when a menu was open, the new popup shows
    // all its items, and the tracked button stays marked.
    const bool bWasTracking = g_bMenuTracking;
    const int nWasTracked = GetMenuTrackingButton();
    CancelTrackingInAllBars();
    const HMENU hSysMenu = ::GetSystemMenu(pFrame->GetSafeHwnd(), FALSE);
    if (hSysMenu == nullptr)
        return false;
    EnableSystemMenuItems(pFrame->GetSafeHwnd(), hSysMenu);
    // Each window's own items: the frame and an MDI child share one command
    // profile, whose entries would give the frame's Close the child's text
    // and enable what the window's state does not allow.
    auto* pPopup = new CExtPopupMenuWnd;
    if (!pPopup->UpdateFromMenuHandle(pFrame->GetSafeHwnd(), hSysMenu, false, true, true))
    {
        delete pPopup;
        return false;
    }
    const bool bRtl = (pFrame->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    CPoint pt;
    // The default point is the frame's leading edge inside its sizing border, at the top of the
    // client area. Left 100, border 4 and client top 130 give (104,130); right to left uses the
    // right edge minus 4.
    if (pPoint != nullptr)
        pt = *pPoint;
    else
    {
        CRect rcWindow, rcClient;
        pFrame->GetWindowRect(&rcWindow);
        pFrame->GetClientRect(&rcClient);
        pFrame->ClientToScreen(&rcClient);
        const int nBorder = pFrame->IsZoomed() ? 0 : ::GetSystemMetrics(SM_CXFRAME);
        pt = CPoint(bRtl ? rcWindow.right - nBorder : rcWindow.left + nBorder, rcClient.top);
    }
    // -1 means the caller gave no flags. Without an alignment in the mask, 3 is used right to left
    // and 4 otherwise.
    DWORD dwFlags = dwTrackFlags == static_cast<DWORD>(-1) ? 0 : dwTrackFlags;
    if ((dwFlags & CExtPopupMenuWnd::TRACK_ALIGN_MASK) == 0)
        dwFlags |= bRtl ? 3 : 4;
    if (bSelectAny)
        dwFlags |= CExtPopupMenuWnd::TRACK_SELECT_FIRST;
    if (bWasTracking)
        dwFlags |= CExtPopupMenuWnd::TRACK_SHOW_ALL;
    if (bSelectAny)
        g_bMenuTracking = bWasTracking;
    // a button that opened the menu stays marked as its button
    if (nWasTracked >= 0)
        SetTrackedButton(nWasTracked);
    CFrameWnd* pDockingFrame = DockingFrameOrNull();
    // The frame, or the parent in a dialog, gets the registered message with the popup and the
    // window, so it can change the items before they are shown.
    CWnd* pNotify = pDockingFrame != nullptr ? static_cast<CWnd*>(pDockingFrame) : GetParent();
    if (pNotify != nullptr)
        pNotify->SendMessage(g_nMsgPrepareSystemMenu, reinterpret_cast<WPARAM>(pPopup),
                             reinterpret_cast<LPARAM>(pFrame));
    // a right-to-left frame's menu, aligned to the right (3), already ends
    // at the point: moving it by its width would take it off the caption
    const CRect rcExclude = prcExclude != nullptr ? CRect(*prcExclude) : CRect(pt, pt);
    dwFlags |= CExtPopupMenuWnd::TRACK_OWNER_DRAW;
    // A combined popup is drawn joined to the tracked button through the bar's paint callback.
    if (bCombined)
        dwFlags |= CExtPopupMenuWnd::TRACK_COMBINE_BY_THEME;
    // the popup deletes itself when it cannot be shown
    if (!pPopup->TrackPopupMenu(dwFlags, pt.x, pt.y, &rcExclude, this,
                                bCombined ? &TrackedButtonPaintCallback : nullptr, nullptr, true))
    {
        CancelTrackingInAllBars();
        return false;
    }
    g_bMenuTracking = true;
    return true;
}

bool CExtMenuControlBar::TrackMainFrameSystemMenu(const POINT* pPoint, bool bSelectAny)
{
    // Only with OptFrameSysMenu; the menu is that of the frame's top-level window, and no button
    // is marked as tracked.
    if ((m_nMenuBarOptions & OptFrameSysMenu) == 0)
        return false;
    CWnd* pTop = GetTopLevelWnd(DockingFrameOrNull());
    if (pTop == nullptr)
        return false;
    g_bMenuTracking = true;
    SetTrackedButton(-1);
    const bool bShown = TrackFrameSystemMenu(pTop, pPoint, bSelectAny, nullptr, static_cast<DWORD>(-1), false);
    // KbSysMenuShown records whether the popup appeared.
    m_nKeyboardState = bShown ? (m_nKeyboardState | KbSysMenuShown) : (m_nKeyboardState & ~KbSysMenuShown);
    return bShown;
}

bool CExtMenuControlBar::TrackChildFrameSystemMenu(const POINT* pPoint, bool bSelectAny)
{
    if ((m_nMenuBarOptions & OptChildSysMenu) == 0 || !IsMdiMode())
        return false;
    // When the document button is present, its drop-down shows the child's menu hanging from the
    // button; otherwise the menu opens at the child's caption point.
    if (IsDocButton(GetButton(0)))
    {
        CancelFocusMode();
        return CExtToolControlBar::TrackButtonMenu(0, bSelectAny);
    }
    const HWND hWndChild = GetActiveMdiChild();
    CWnd* pChild = hWndChild != nullptr ? CWnd::FromHandle(hWndChild) : nullptr;
    if (pChild == nullptr)
        return false;
    g_bMenuTracking = true;
    SetTrackedButton(-1);
    const bool bShown = TrackFrameSystemMenu(pChild, pPoint, bSelectAny, nullptr, static_cast<DWORD>(-1), false);
    m_nKeyboardState = bShown ? (m_nKeyboardState | KbSysMenuShown) : (m_nKeyboardState & ~KbSysMenuShown);
    return bShown;
}

bool CExtMenuControlBar::OnPopupNextPrev(HWND hWndHooked, bool bNext)
{
    const int nTracked = GetMenuTrackingButton();
    // With no menu open there is nothing to move to, and the message is consumed.
    if ((nTracked < 0 || !g_bMenuTracking) && !IsSystemMenuShown())
        return true;
    // the next selectable button, circular, but the document button: its
    // menu is the child's system menu, which has its own place in the
    // round; a button without a menu is highlighted by TrackButtonMenu
    const auto neighbour = [this](int nFrom, bool bForward)
    {
        // The walk makes at most as many steps as there are buttons, and it stops at nFrom when it
        // comes round again or finds no button.
        int n = nFrom;
        for (int nStep = 0; nStep < GetButtonsCount(); ++nStep)
        {
            n = GetNextVisibleButton(n, bForward, true);
            if (n < 0 || n == nFrom)
                return nFrom;
            if (!IsDocButton(GetButton(n)))
                return n;
        }
        return nFrom;
    };
    // the first and the last button: searched from just outside the ends
    const int nCount = GetButtonsCount();
    // Searching forward from -1 finds the first selectable button, and backward from the count the
    // last; when none is found, the clamps give 0 and count - 1.
    const int nFirst = std::max(neighbour(-1, true), 0);
    const int nLast = std::min(neighbour(nCount, false), nCount - 1);
    const bool bFrameOptionOff = (m_nMenuBarOptions & OptFrameSysMenu) == 0;
    const auto openButton = [this](int nIndex)
    {
        TrackButtonMenu(nIndex, true);
        return true;
    };
    const auto hasChild = [this]() { return IsMdiMode() && GetActiveMdiChild() != nullptr; };
    const bool bButtonMenu = nTracked >= 0 && g_bMenuTracking;
    const bool bDocMenu = bButtonMenu && IsDocButton(GetButton(nTracked));
    if (bButtonMenu && !bDocMenu)
    {
        const int nNext = neighbour(nTracked, bNext);
        // A move that did not go onward has wrapped. With 5 buttons, moving forward from 4 gives
        // 0, which is <= 4, so it wrapped.
        const bool bWrapped = bNext ? nNext <= nTracked : nNext >= nTracked;
        if (!bWrapped)
            return openButton(nNext);
        // Forward past the last button goes to the frame's system menu. If that menu is off, the
        // round wraps to the first button; if it is on but fails, the move is refused.
        if (bNext)
        {
            if (TrackMainFrameSystemMenu(nullptr, true))
                return true;
            if (!bFrameOptionOff)
                return false;
            return openButton(nFirst);
        }
        // Backward past the first button goes to the child's menu (not in print preview), then to
        // the frame's, and only if the frame's menu is off, to the last button.
        if ((hasChild() && !IsFramePrintPreview(DockingFrameOrNull()) && TrackChildFrameSystemMenu(nullptr, true)) ||
            TrackMainFrameSystemMenu(nullptr, true))
            return true;
        if (!bFrameOptionOff)
            return false;
        return openButton(nLast);
    }
    // The round runs child menu, buttons, frame menu; so from the child's menu, next is the first
    // button and previous is the frame's menu.
    if (bDocMenu || (hWndHooked == m_hWndHooked && !m_bDialogHosted))
    {
        // from the active child's system menu
        if (bNext)
            return openButton(nFirst);
        if (TrackMainFrameSystemMenu(nullptr, true))
            return true;
        if (!bFrameOptionOff)
            return false;
        return openButton(nLast);
    }
    // from the frame's system menu
    if (!bNext)
        return openButton(nLast);
    if (hasChild() && IsMdiButtonsEnabled() && TrackChildFrameSystemMenu(nullptr, true))
        return true;
    if ((m_nMenuBarOptions & OptChildSysMenu) != 0)
        return false;
    return openButton(nFirst);
}

// ---- the keyboard protocol ----

bool CExtMenuControlBar::TranslateMainFrameMessage(MSG* pMsg)
{
    if (pMsg == nullptr || GetSafeHwnd() == nullptr)
        return false;
    CFrameWnd* pFrame = DockingFrameOrNull();
    if (!m_bDialogHosted && (pFrame == nullptr || !::IsWindow(pFrame->GetSafeHwnd()) || !pFrame->IsWindowEnabled()))
        return false;
    const UINT nMessage = pMsg->message;
    switch (nMessage)
    {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_SETFOCUS:
    // A focus or activation change counts as Alt being used, so a later Alt release does not open
    // the bar.
    case WM_KILLFOCUS: g_bAltUsed = true; return false;
    // A minimised frame that is being opened gets its bar rebuilt.
    case WM_QUERYOPEN: PostRebuild(); return false;
    case WM_COMMAND:
        // A menu command while Alt is held counts as Alt being used.
        if (HIWORD(pMsg->wParam) == 0 && pMsg->lParam == 0)
            g_bAltUsed = ::GetAsyncKeyState(VK_MENU) < 0;
        return false;
    // Context menus are swallowed while a menu is open or while in keyboard mode.
    case WM_CONTEXTMENU: return g_bMenuTracking || IsKeyboardMode();
    default: break;
    }
    if (IsKeyMessage(nMessage))
    {
        // Print preview or a dropped combo blocks the Alt tap, mnemonics and navigation, but not
        // Alt+Space or Alt+minus, which are tested before the block.
        const bool bBlocked = (pFrame != nullptr && IsFramePrintPreview(pFrame)) || FindDroppedCombo() != nullptr;
        const bool bAltState = (HIWORD(pMsg->lParam) & KF_ALTDOWN) != 0;
        const UINT nKey = static_cast<UINT>(pMsg->wParam);
        // A plain Alt, without Ctrl or Shift, goes to HandleAltKey; while blocked it passes
        // through unconsumed.
        if (nKey == VK_MENU && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0)
            return !bBlocked && HandleAltKey(*pMsg, bBlocked);
        // Alt+Space asks for the frame's system menu, and in MDI mode Alt+minus for the child's.
        if (bAltState && !m_bDialogHosted &&
            (nKey == VK_SPACE || (IsMdiMode() && (nKey == VK_SUBTRACT || nKey == VK_OEM_MINUS))))
            return HandleSystemMenuKey(*pMsg);
        if (bBlocked)
            return false;
        // Without Alt, only the arrows, Enter and Escape in keyboard mode navigate; outside
        // keyboard mode plain keys pass on, while other keys in keyboard mode go on to mnemonics.
        if (!bAltState)
        {
            if (!IsKeyboardMode())
                return false;
            switch (nKey)
            {
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
            case VK_RETURN:
            case VK_ESCAPE: return HandleKeyboardNavigation(*pMsg);
            default: break;
            }
        }
        return HandleMnemonic(*pMsg);
    }
    // Any client mouse button (left, right or middle) ends keyboard mode.
    if (IsKeyboardMode() && nMessage >= WM_LBUTTONDOWN && nMessage <= WM_MBUTTONDBLCLK)
    {
        m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
        UpdateKeyboardHighlight(true);
    }
    return false;
}

bool CExtMenuControlBar::HandleAltKey(const MSG& msg, bool)
{
    const bool bUp = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    // In keyboard mode both halves of Alt are consumed, and the release leaves the mode.
    if (IsKeyboardMode())
    {
        if (bUp)
        {
            m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
            UpdateKeyboardHighlight(true);
        }
        return true;
    }
    // Alt down clears g_bAltUsed and passes on; anything before the release marks it used, and
    // only a clean tap goes on.
    if (!bUp)
    {
        g_bAltUsed = false;
        return false;
    }
    if (g_bAltUsed)
        return false;
    // With a menu already open, or no buttons, the tap is consumed and does nothing.
    if (g_bMenuTracking || GetButtonsCount() == 0)
        return true;
    CancelFocusMode();
    g_bMenuTrackingExpanded = false;
    // only while the frame's window tree is in the foreground
    CWnd* pFrame = m_bDialogHosted ? GetParent() : DockingFrameOrNull();
    CWnd* pTop = GetTopLevelWnd(pFrame);
    const HWND hWndFrame = pFrame->GetSafeHwnd(), hWndTop = pTop->GetSafeHwnd();
    bool bForeground = false;
    // The foreground window, or one of its ancestors, must be the frame or its top-level window. A
    // frame that is a child window also counts when it lies inside the foreground window.
    for (HWND hWnd = ::GetForegroundWindow(); hWnd != nullptr && !bForeground; hWnd = ::GetParent(hWnd))
        bForeground = hWnd == hWndFrame || hWnd == hWndTop;
    if (!bForeground && (::GetWindowLongA(hWndFrame, GWL_STYLE) & WS_CHILD) != 0)
        bForeground = ::IsChild(::GetForegroundWindow(), hWndFrame) != FALSE;
    if (bForeground)
        TrackButtonMenu(0);
    return true;
}

bool CExtMenuControlBar::HandleSystemMenuKey(const MSG& msg)
{
    // Only the key press acts; the release is consumed.
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
        return true;
    CFrameWnd* pFrame = DockingFrameOrNull();
    const HWND hWndActive = ::GetActiveWindow();
    // While a popup window other than the frame is active, such as a dialog, the key is consumed
    // without opening a menu.
    if (pFrame != nullptr && hWndActive != pFrame->GetSafeHwnd() &&
        (::GetWindowLongA(hWndActive, GWL_STYLE) & WS_POPUP) != 0)
        return true;
    g_bMenuTrackingExpanded = false;
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    UpdateKeyboardHighlight(true);
    if (msg.wParam == VK_SPACE)
        return TrackMainFrameSystemMenu(nullptr, true);
    // Alt+minus acts only as WM_SYSKEYDOWN; a WM_KEYDOWN is consumed without effect.
    if (msg.message == WM_KEYDOWN)
        return true;
    if (GetActiveMdiChild() == nullptr)
    {
        g_bAltUsed = true;
        return true;
    }
    // Without the document button the child's menu opens at its caption; with the button present,
    // the button's drop-down opens.
    if (!IsDocButton(GetButton(0)))
        return TrackChildFrameSystemMenu(nullptr, true);
    CExtToolControlBar::TrackButtonMenu(0, true);
    return true;
}

bool CExtMenuControlBar::HandleMnemonic(const MSG& msg)
{
    // Mnemonics act on key presses only; releases are consumed.
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
        return true;
    BYTE state[256] = {0};
    ::GetKeyboardState(state);
    const UINT nKey = static_cast<UINT>(msg.wParam);
    WORD wChar = 0;
    // The key is turned into a character with the current keyboard state and layout, then
    // uppercased: Alt+F gives 'f', so the search looks for 'F'.
    const int nChars =
        ::ToAsciiEx(nKey, ::MapVirtualKeyA(nKey, 0), state, &wChar, 0, ::GetKeyboardLayout(::GetCurrentThreadId()));
    // A key that makes no character counts as Alt being used, and it is consumed only in keyboard
    // mode.
    if (nChars <= 0)
    {
        g_bAltUsed = true;
        return IsKeyboardMode();
    }
    char sz[2] = {static_cast<char>(wChar & 0xFF), 0};
    ::CharUpperA(sz);
    CExtToolControlBar* pBar = this;
    int nIndex = FindButtonByMnemonic(sz[0]);
    if (nIndex < 0)
    {
        // Visible bars only: a hidden bar's button is not there for the user
        // to mean.
        CArray<CExtControlBar*, CExtControlBar*> arrBars;
        CWnd* pParent = GetParent();
        // A bar in a frame searches its sibling bars. A bar in a dialog whose parent is a frame
        // searches the parent's visible control-bar children.
        if (DockingFrameOrNull() != nullptr)
            CollectSiblingBars(true, arrBars, 0x5FF, CPoint(-1000, -1000));
        else if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            for (CWnd* pChild = pParent->GetWindow(GW_CHILD); pChild != nullptr;
                 pChild = pChild->GetWindow(GW_HWNDNEXT))
            {
                CWnd* pPermanent = CWnd::FromHandlePermanent(pChild->GetSafeHwnd());
                if (pPermanent != nullptr && pPermanent != this && pPermanent->IsWindowVisible() &&
                    pPermanent->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
                    arrBars.Add(static_cast<CExtControlBar*>(pPermanent));
            }
        // The first bar with a match wins, in the order of the array.
        for (INT_PTR i = 0; i < arrBars.GetSize() && nIndex < 0; ++i)
        {
            CExtControlBar* pOther = arrBars[i];
            if (pOther == this || pOther->GetSafeHwnd() == nullptr ||
                !pOther->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)))
                continue;
            nIndex = static_cast<CExtToolControlBar*>(pOther)->FindButtonByMnemonic(sz[0]);
            if (nIndex >= 0)
                pBar = static_cast<CExtToolControlBar*>(pOther);
        }
    }
    if (nIndex < 0)
    {
        g_bAltUsed = true;
        return false;
    }
    CancelFocusMode();
    m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
    UpdateKeyboardHighlight(true);
    CExtBarButton* pButton = pBar->GetButton(nIndex);
    // A button with a menu opens it at once, not through a posted request. A plain button delivers
    // its command, and Alt still held counts as used so its release does not open the bar.
    if (pButton->CanTrackMenu(false))
    {
        g_bMenuTrackingExpanded = false;
        pBar->CExtToolControlBar::TrackButtonMenu(nIndex, true, false, (m_nMenuBarOptions & OptKeyboardTrackFlag) != 0);
    }
    else
    {
        g_bAltUsed = ::GetAsyncKeyState(VK_MENU) < 0;
        pButton->DeliverCommand();
    }
    return true;
}

bool CExtMenuControlBar::HandleKeyboardNavigation(const MSG& msg)
{
    // Releases are consumed; only presses navigate.
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
        return true;
    switch (msg.wParam)
    {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
    {
        CExtBarButton* pButton = GetButton(m_nHighlight);
        if (IsPopupTrackingActive() || pButton == nullptr)
            return true;
        // For a button without a menu, Enter clicks it (press and release at its centre) when its
        // command id is positive; Up and Down do nothing.
        if (!pButton->CanTrackMenu(false))
        {
            if (msg.wParam == VK_RETURN && static_cast<int>(pButton->GetCmdID(false)) > 0)
            {
                const CPoint pt = pButton->GetRect().CenterPoint();
                pButton->OnMouseClick(pt, true);
                pButton->OnMouseClick(pt, false);
            }
            return true;
        }
        // The index is saved before keyboard mode ends, because leaving the mode resets the
        // highlight to -1.
        const int nIndex = m_nHighlight;
        CancelFocusMode();
        m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
        UpdateKeyboardHighlight(false);
        CExtToolControlBar::TrackButtonMenu(nIndex, true, false, (m_nMenuBarOptions & OptKeyboardTrackFlag) != 0);
        return true;
    }
    case VK_ESCAPE:
        m_nKeyboardState &= static_cast<BYTE>(~KbModeOn);
        UpdateKeyboardHighlight(true);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    {
        // Left and right wrap around: -1 becomes the last button and the count becomes the first.
        int nIndex = GetNextVisibleButton(m_nHighlight, msg.wParam == VK_RIGHT, true);
        if (nIndex == -1)
            nIndex = GetButtonsCount() - 1;
        else if (nIndex == GetButtonsCount())
            nIndex = 0;
        m_nHighlight = nIndex;
        UpdateKeyboardHighlight(true);
        return true;
    }
    default: UpdateKeyboardHighlight(true); return true;
    }
}
