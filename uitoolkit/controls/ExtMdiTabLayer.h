// CExtTMWI: the layer that turns a tab window into the tab strip of an MDI
// frame's children: a tab per child in z-order with the child's small icon
// and title, the active child's tab selected, and children activated or
// closed from the strip. It hooks the MDI client's procedure to follow
// creation, destruction and activation at once and resynchronises in full a
// moment later (timer 3), and it gives the client a themed two-pixel frame
// that joins the strip. Hidden while there are no tabs.
#pragma once

#include "framework/win/Document.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/MdiFrameWnd.h"
#include "uitoolkit/commands/ExtHookSink.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <map>

// Whether the window's system menu has a Close item that is neither grayed
// nor disabled.
inline bool ExtIsSysMenuCloseEnabled(HWND hWnd)
{
    HMENU hMenu = ::GetSystemMenu(hWnd, FALSE);
    if (hMenu == nullptr)
        return false;
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STATE;
    if (!::GetMenuItemInfoA(hMenu, SC_CLOSE, FALSE, &mii))
        return false;
    return (mii.fState & (MFS_GRAYED | MFS_DISABLED)) == 0;
}

// The window's small icon, else its big one, else its class's small or big
// icon; null without any.
inline HICON ExtFindWindowIcon(HWND hWnd)
{
    HICON hIcon = reinterpret_cast<HICON>(::SendMessageA(hWnd, WM_GETICON, ICON_SMALL, 0));
    if (hIcon == nullptr)
        hIcon = reinterpret_cast<HICON>(::SendMessageA(hWnd, WM_GETICON, ICON_BIG, 0));
    if (hIcon == nullptr)
        hIcon = reinterpret_cast<HICON>(::GetClassLongPtrA(hWnd, GCLP_HICONSM));
    if (hIcon == nullptr)
        hIcon = reinterpret_cast<HICON>(::GetClassLongPtrA(hWnd, GCLP_HICON));
    return hIcon;
}

template <class TTabWnd>
class CExtTMWI : public TTabWnd, public CExtHookSink
{
public:
    enum : BYTE
    {
        MdiSyncRunning = 0x01,
    };
    static constexpr UINT_PTR TimerSync = 3;
    static constexpr UINT SyncDelay = 10;

    CExtTMWI() : CExtHookSink(true) { this->m_nMdiFlags |= 0x01; }
    // A strip that goes before the MDI client must not stay in the client's
    // chain: the client's next message would reach a freed sink.
    ~CExtTMWI() override
    {
        RemoveAllWndHooks();
        // the copy the buffer holds is the strip's to destroy
        m_iconMdiItem.DetachIcon(false);
        for (const auto& copy : m_mapIconCopies)
            ::DestroyIcon(copy.second);
    }

    mutable CExtCmdIcon m_iconMdiItem;
    BYTE m_nMdiLayerFlags = 0;
    // Extra room inside the MDI client's frame: outside and inside the
    // painted frame.
    CRect m_rcMdiMarginsOuter{0, 0, 0, 0};
    CRect m_rcMdiMarginsInner{0, 0, 0, 0};
    // The children's icons by handle and their 16 x 16 copies, the strip's own.
    mutable std::map<HICON, HICON> m_mapIconCopies;

    bool IsSysNotifyRelay() const override { return true; }

    BOOL Create(CWnd* pParentWnd, const RECT& rcWnd, UINT nDlgCtrlID = UINT(-1),
                DWORD dwWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, DWORD dwTabStyle = 0,
                CCreateContext* pContext = nullptr) override
    {
        if (!TTabWnd::Create(pParentWnd, rcWnd, nDlgCtrlID, dwWindowStyle, dwTabStyle, pContext))
            return FALSE;
        // First in the client's chain: a sink hooked before it (the menu
        // bar's) takes WM_MDISETMENU, the only news of a child activated by
        // a click into it; the strip lets every such message go on.
        const HWND hWndClient = GetMdiClientHwnd();
        if (hWndClient != nullptr && !IsSinkOfWindow(hWndClient) && !SetupHookWndSink(hWndClient, false, true))
            return FALSE;
        this->SetTimer(TimerSync, SyncDelay);
        return TRUE;
    }

    virtual HWND GetMdiFrameHwnd() const { return ::GetParent(this->m_hWnd); }

    virtual HWND GetMdiClientHwnd() const
    {
        const HWND hWndFrame = GetMdiFrameHwnd();
        if (hWndFrame == nullptr)
            return nullptr;
        CWnd* pFrame = CWnd::FromHandlePermanent(hWndFrame);
        if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            return static_cast<CMDIFrameWnd*>(pFrame)->m_hWndMDIClient;
        return CExtControlBar::FindMdiClientWindow(hWndFrame);
    }

    virtual void SyncAllItems()
    {
        if (IsQuiet())
            return;
        m_nMdiLayerFlags |= MdiSyncRunning;
        const HWND hWndFrame = GetMdiFrameHwnd(), hWndClient = GetMdiClientHwnd();
        const HWND hWndActive =
            hWndFrame != nullptr && hWndClient != nullptr ? ActiveChild(hWndFrame, hWndClient) : nullptr;
        if (hWndActive == nullptr)
        {
            m_nMdiLayerFlags &= ~MdiSyncRunning;
            // The last child's tab went while the strip held still
            // (WM_MDIDESTROY): nothing else hides the empty strip.
            if (this->GetItemCount() == 0)
                OnSyncAllItemsDone();
            return;
        }
        const bool bCloseEnabled = ExtIsSysMenuCloseEnabled(hWndActive);
        this->ModifyTabWndStyle(bCloseEnabled ? 0 : DWORD(TTabWnd::StyleCloseEnabled),
                                bCloseEnabled ? DWORD(TTabWnd::StyleCloseEnabled) : 0, false);
        for (HWND hWnd = ::GetWindow(hWndActive, GW_HWNDFIRST); hWnd != nullptr; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        {
            int nIndex = FindItemByHwnd(hWnd);
            if (nIndex < 0)
            {
                this->InsertItem(nullptr, nullptr, false, 0, -1, reinterpret_cast<LPARAM>(hWnd), false);
                nIndex = this->GetItemCount() - 1;
            }
            if (hWnd == hWndActive)
                this->SelectItem(nIndex, true, false);
        }
        for (int i = 0; i < this->GetItemCount();)
        {
            const HWND hWnd = reinterpret_cast<HWND>(this->GetItem(i)->m_lParam);
            if (!::IsWindow(hWnd))
            {
                this->DeleteItems(i, 1, false);
                continue;
            }
            this->GetItem(i)->SetVisible(::IsWindowVisible(hWnd) != FALSE);
            ++i;
        }
        m_nMdiLayerFlags &= ~MdiSyncRunning;
        OnSyncAllItemsDone();
    }

    virtual void OnSyncAllItemsDone()
    {
        const bool bWasVisible = (this->GetStyle() & WS_VISIBLE) != 0;
        this->SyncVisibility();
        if (bWasVisible != ((this->GetStyle() & WS_VISIBLE) != 0))
        {
            CWnd* pFrame = CWnd::FromHandlePermanent(GetMdiFrameHwnd());
            if (pFrame != nullptr && pFrame->IsFrameWnd())
                static_cast<CFrameWnd*>(pFrame)->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
        }
        this->UpdateTabWnd(true);
    }

    virtual int FindItemByHwnd(HWND hWnd, int nStartAfter = -1, bool bVisible = true, bool bHidden = true) const
    {
        return this->FindItemByData(reinterpret_cast<LONG_PTR>(hWnd), nStartAfter, bVisible, bHidden);
    }

    // Hidden while there is no tab.
    void SyncVisibility() override
    {
        const bool bShow = this->GetItemCount() > 0;
        if (bShow != ((this->GetStyle() & WS_VISIBLE) != 0))
            this->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    }

    virtual void OnMdiClientNcCalcSize(NCCALCSIZE_PARAMS*) {}
    virtual void OnMdiClientNcPaint(CDC&, const CRect&, const CRect&, const CRect&) {}

    bool OnItemClick(int nIndex, bool bPressed, int nButton, UINT nFlags) override
    {
        if (nButton != 1)
            return false;
        return TTabWnd::OnItemClick(nIndex, bPressed, nButton, nFlags);
    }

    bool OnButtonClick(int nCode, bool bPressed, int nButton, UINT nFlags) override
    {
        if (nButton != 1)
            return false;
        const bool bResult = TTabWnd::OnButtonClick(nCode, bPressed, nButton, nFlags);
        if (bPressed || (nCode != TTabWnd::HitClose && nCode != TTabWnd::HitHelp))
            return bResult;
        // a disabled button only refuses the press; its release over the
        // button must not act either
        const DWORD dwEnabled =
            nCode == TTabWnd::HitClose ? DWORD(TTabWnd::StyleCloseEnabled) : DWORD(TTabWnd::StyleHelpEnabled);
        if ((this->GetTabWndStyle() & dwEnabled) == 0)
            return bResult;
        const typename TTabWnd::TAB_ITEM_INFO* pItem = this->GetSelectedItem();
        const HWND hWndChild = pItem != nullptr ? reinterpret_cast<HWND>(pItem->m_lParam) : nullptr;
        if (hWndChild == nullptr || !::IsWindow(hWndChild))
            return bResult;
        this->PostMessage(WM_CANCELMODE);
        POINT pt;
        ::GetCursorPos(&pt);
        ::PostMessageA(hWndChild, WM_SYSCOMMAND, nCode == TTabWnd::HitClose ? SC_CLOSE : SC_CONTEXTHELP,
                       MAKELPARAM(pt.x, pt.y));
        return bResult;
    }

    bool OnSelectionChange(int nOld, int nNew, bool bBefore) override
    {
        const bool bResult = TTabWnd::OnSelectionChange(nOld, nNew, bBefore);
        // a click selects while its press is tracked: only a drag holds the
        // activation back
        if (!bBefore && (m_nMdiLayerFlags & MdiSyncRunning) == 0 && !this->m_bDragLoop)
        {
            const typename TTabWnd::TAB_ITEM_INFO* pItem = this->GetItem(nNew);
            const HWND hWndChild = pItem != nullptr ? reinterpret_cast<HWND>(pItem->m_lParam) : nullptr;
            const HWND hWndClient = GetMdiClientHwnd();
            if (hWndChild != nullptr && ::IsWindow(hWndChild) && hWndClient != nullptr)
                ::SendMessageA(hWndClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWndChild), 0);
        }
        if (const HWND hWndClient = GetMdiClientHwnd())
            ::SetWindowPos(hWndClient, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOCOPYBITS |
                               SWP_NOOWNERZORDER);
        return bResult;
    }

    CExtCmdIcon* OnQueryItemIcon(const typename TTabWnd::TAB_ITEM_INFO* pItem) const override
    {
        const HWND hWnd = reinterpret_cast<HWND>(pItem->m_lParam);
        if (!::IsWindow(hWnd))
            return nullptr;
        const HICON hIcon = ExtFindWindowIcon(hWnd);
        if (hIcon == nullptr)
            return nullptr;
        // the copy the buffer holds stays the strip's
        m_iconMdiItem.DetachIcon(false);
        m_iconMdiItem.Empty();
        // a small copy: the child's own icon stays the child's
        if (const HICON hSmall = IconCopy16(hIcon))
            m_iconMdiItem.AssignFromHICON(hSmall, false);
        return m_iconMdiItem.IsEmpty() ? nullptr : &m_iconMdiItem;
    }

    const CString* OnQueryItemText(const typename TTabWnd::TAB_ITEM_INFO* pItem) const override
    {
        static CString g_sText;
        g_sText.Empty();
        const HWND hWnd = reinterpret_cast<HWND>(pItem->m_lParam);
        if (!::IsWindow(hWnd))
            return &g_sText;
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->IsFrameWnd())
        {
            CFrameWnd* pFrame = static_cast<CFrameWnd*>(pWnd);
            if (CDocument* pDoc = pFrame->GetActiveDocument())
                g_sText = pDoc->GetTitle();
            if (g_sText.IsEmpty())
                g_sText = pFrame->GetTitle();
            if (!g_sText.IsEmpty() && pFrame->m_nWindow > 0)
            {
                CString sNumber;
                sNumber.Format(":%d", pFrame->m_nWindow);
                g_sText += sNumber;
            }
        }
        if (g_sText.IsEmpty())
            CWnd::FromHandle(hWnd)->GetWindowText(g_sText);
        return &g_sText;
    }

    void OnItemInserted(int nIndex, typename TTabWnd::TAB_ITEM_INFO* pItem) override
    {
        TTabWnd::OnItemInserted(nIndex, pItem);
        if (!IsQuiet() && this->GetItemCount() == 1)
            OnSyncAllItemsDone();
    }

    void OnItemsRemoved(int nIndex, int nCount, bool bBefore) override
    {
        TTabWnd::OnItemsRemoved(nIndex, nCount, bBefore);
        if (!bBefore && !IsQuiet() && this->GetItemCount() == 0)
            OnSyncAllItemsDone();
    }

    void OnAllItemsRemoved(bool bBefore) override
    {
        TTabWnd::OnAllItemsRemoved(bBefore);
        if (!bBefore && !IsQuiet())
            OnSyncAllItemsDone();
    }

    bool DispatchHookedMessage(LRESULT& lResult, HWND hWndHooked, UINT nMessage, WPARAM& wParam,
                               LPARAM& lParam) override
    {
        if (this->GetSafeHwnd() == nullptr || !::IsWindow(this->m_hWnd) || hWndHooked != GetMdiClientHwnd())
            return CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam);
        switch (nMessage)
        {
        case WM_MDIDESTROY:
        case WM_MDIACTIVATE:
        {
            const int nIndex = FindItemByHwnd(reinterpret_cast<HWND>(wParam));
            if (nIndex >= 0)
            {
                m_nMdiLayerFlags |= MdiSyncRunning;
                if (nMessage == WM_MDIDESTROY)
                    this->DeleteItems(nIndex, 1, true);
                else
                    this->SelectItem(nIndex, true, true);
                m_nMdiLayerFlags &= ~MdiSyncRunning;
            }
            this->PostMessage(WM_TIMER, TimerSync);
            return false;
        }
        case WM_MDICREATE:
        case WM_MDIREFRESHMENU: this->PostMessage(WM_TIMER, TimerSync); return false;
        // the next or previous child, or a child activated by a click in
        // it (it sets its menu), is activated without WM_MDIACTIVATE
        case WM_MDINEXT:
        case WM_MDISETMENU: PostSyncUnlessWaiting(); return false;
        case WM_WINDOWPOSCHANGING: reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_FRAMECHANGED; return false;
        case WM_NCCALCSIZE:
        {
            NCCALCSIZE_PARAMS* pParams = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            OnMdiClientNcCalcSize(pParams);
            CRect rc(pParams->rgrc[0]);
            rc.DeflateRect(AllSidesBut(StripSide(), 2));
            rc.DeflateRect(m_rcMdiMarginsOuter.left + m_rcMdiMarginsInner.left,
                           m_rcMdiMarginsOuter.top + m_rcMdiMarginsInner.top,
                           m_rcMdiMarginsOuter.right + m_rcMdiMarginsInner.right,
                           m_rcMdiMarginsOuter.bottom + m_rcMdiMarginsInner.bottom);
            pParams->rgrc[0] = rc;
            lResult = 0;
            return true;
        }
        case WM_NCPAINT:
            PaintMdiClientFrame(hWndHooked);
            lResult = 0;
            return true;
        }
        return CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_DESTROY: RemoveAllWndHooks(); break;
        case WM_TIMER:
            if (wParam != TimerSync)
                break;
            this->KillTimer(TimerSync);
            if ((m_nMdiLayerFlags & MdiSyncRunning) == 0)
                SyncAllItems();
            return 0;
        case WM_WINDOWPOSCHANGING: reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_FRAMECHANGED; break;
        case WM_NCCALCSIZE:
            if ((this->GetStyle() & WS_VISIBLE) != 0)
            {
                NCCALCSIZE_PARAMS* pParams = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
                CRect rc(pParams->rgrc[0]);
                rc.DeflateRect(AllSidesBut(ClientSide(), 2));
                pParams->rgrc[0] = rc;
            }
            return 0;
        case WM_NCPAINT: PaintStripFrame(); return 0;
        case WM_CONTEXTMENU:
            OnStripContextMenu(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
            return 0;
        }
        return TTabWnd::WindowProc(message, wParam, lParam);
    }

protected:
    // The resynchronisation for a child activated without WM_MDIACTIVATE.
    // One already waiting in the strip's queue runs after this message and
    // finds the children as they are then: the activation that sets a
    // child's menu (WM_MDISETMENU) comes inside WM_MDINEXT or
    // WM_MDIACTIVATE, and a second run would lay out the strip and refresh
    // the client's frame again for nothing.
    void PostSyncUnlessWaiting()
    {
        MSG msg;
        if (!::PeekMessageA(&msg, this->m_hWnd, WM_TIMER, WM_TIMER, PM_NOREMOVE | PM_NOYIELD) ||
            msg.wParam != TimerSync)
            this->PostMessage(WM_TIMER, TimerSync);
    }

    // The 16 x 16 copy of a child's icon. Each icon is copied once: a copy
    // costs the system many rounds of work, and the strip asks for its
    // items' icons at every layout and paint. An icon handle always shows
    // the same picture. Copies of icons no child shows any more go as a new
    // one comes.
    HICON IconCopy16(HICON hIcon) const
    {
        const auto found = m_mapIconCopies.find(hIcon);
        if (found != m_mapIconCopies.end())
            return found->second;
        for (auto it = m_mapIconCopies.begin(); it != m_mapIconCopies.end();)
        {
            bool bShown = false;
            for (int i = 0; i < this->GetItemCount() && !bShown; ++i)
            {
                const HWND hWnd = reinterpret_cast<HWND>(this->GetItem(i)->m_lParam);
                bShown = ::IsWindow(hWnd) && ExtFindWindowIcon(hWnd) == it->first;
            }
            if (bShown)
                ++it;
            else
            {
                ::DestroyIcon(it->second);
                it = m_mapIconCopies.erase(it);
            }
        }
        const HICON hCopy = static_cast<HICON>(::CopyImage(hIcon, IMAGE_ICON, 16, 16, 0));
        if (hCopy != nullptr)
            m_mapIconCopies[hIcon] = hCopy;
        return hCopy;
    }

    // While a resynchronisation or the strip's drag loop runs, the strip
    // leaves its items and its visibility to the end of that run; a press
    // held on a tab is no such run.
    bool IsQuiet() const { return (m_nMdiLayerFlags & MdiSyncRunning) != 0 || this->m_bDragLoop; }

    static HWND ActiveChild(HWND hWndFrame, HWND hWndClient)
    {
        CWnd* pFrame = CWnd::FromHandlePermanent(hWndFrame);
        if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            return static_cast<CMDIFrameWnd*>(pFrame)->MDIGetActive()->GetSafeHwnd();
        return reinterpret_cast<HWND>(::SendMessageA(hWndClient, WM_MDIGETACTIVE, 0, 0));
    }

    // nWidth on one side (a tab orientation), 0 on the others.
    static CRect OneSide(int nSide, int nWidth)
    {
        CRect rc(0, 0, 0, 0);
        switch (nSide)
        {
        case TTabWnd::OrientationTop: rc.top = nWidth; break;
        case TTabWnd::OrientationBottom: rc.bottom = nWidth; break;
        case TTabWnd::OrientationLeft: rc.left = nWidth; break;
        default: rc.right = nWidth; break;
        }
        return rc;
    }
    // The side of the MDI client where a visible strip lies, -1 for none.
    int StripSide() const { return (this->GetStyle() & WS_VISIBLE) != 0 ? this->GetOrientation() : -1; }
    // The strip's side that adjoins the MDI client: the opposite one.
    int ClientSide() const { return this->GetOrientation() ^ 1; }
    static CRect AllSidesBut(int nSide, int nWidth)
    {
        CRect rc(nWidth, nWidth, nWidth, nWidth);
        if (nSide >= 0)
            rc.DeflateRect(OneSide(nSide, nWidth));
        return rc;
    }

    // Fills the non-client ring of hWnd with the face colour and draws the
    // strip's frame around rcFrame grown by rcJoin.
    void PaintFrameRing(HWND hWnd, CRect rcFrame, const CRect& rcJoin, bool bMdiClient)
    {
        CRect rcWindow, rcClient;
        ::GetWindowRect(hWnd, &rcWindow);
        ::GetClientRect(hWnd, &rcClient);
        ::ClientToScreen(hWnd, reinterpret_cast<LPPOINT>(&rcClient.left));
        ::ClientToScreen(hWnd, reinterpret_cast<LPPOINT>(&rcClient.right));
        if (rcWindow == rcClient)
            return;
        rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
        rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
        CWnd* pWnd = CWnd::FromHandle(hWnd);
        CWindowDC dc(pWnd);
        dc.ExcludeClipRect(&rcClient);
        dc.FillSolidRect(&rcFrame, g_PaintManager->GetColor(COLOR_3DFACE));
        if (bMdiClient && rcFrame != rcClient)
        {
            CRect rcInner = rcWindow;
            rcInner.DeflateRect(&m_rcMdiMarginsInner);
            OnMdiClientNcPaint(dc, rcFrame, rcClient, rcInner);
        }
        rcFrame.InflateRect(rcJoin.left, rcJoin.top, rcJoin.right, rcJoin.bottom);
        g_PaintManager->PaintTabNcFrame(dc, rcFrame, this, 0);
    }

    void PaintMdiClientFrame(HWND hWndClient)
    {
        CRect rcWindow;
        ::GetWindowRect(hWndClient, &rcWindow);
        rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
        rcWindow.DeflateRect(&m_rcMdiMarginsOuter);
        PaintFrameRing(hWndClient, rcWindow, StripSide() >= 0 ? OneSide(StripSide(), 2) : CRect(0, 0, 0, 0), true);
    }

    void PaintStripFrame()
    {
        CRect rcWindow;
        this->GetWindowRect(&rcWindow);
        rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
        PaintFrameRing(this->m_hWnd, rcWindow, OneSide(ClientSide(), 2), false);
    }

    void OnStripContextMenu(CPoint ptScreen)
    {
        CWnd* pFrame = CWnd::FromHandle(GetMdiFrameHwnd());
        if (pFrame == nullptr || CExtControlBar::IsFrameHelpMode(pFrame))
            return;
        CPoint ptClient = ptScreen;
        this->ScreenToClient(&ptClient);
        const int nIndex = this->HitTest(ptClient);
        if (nIndex >= 0)
            this->SelectItem(nIndex, true, true);
        CExtPopupMenuWnd* pPopup = new CExtPopupMenuWnd;
        if (!pPopup->CreatePopupMenu(pFrame->m_hWnd))
        {
            delete pPopup;
            return;
        }
        CExtControlBar::POPUP_MENU_EVENT_DATA data(7, pPopup, this, ptScreen, WM_CONTEXTMENU);
        if (!data.NotifyTarget(false))
        {
            delete pPopup;
            return;
        }
        data.NotifyTarget(true);
        if (pPopup->ItemGetCount() == 0)
        {
            delete pPopup;
            return;
        }
        const HWND hWndStrip = this->m_hWnd;
        pFrame->SetFocus();
        pPopup->TrackPopupMenu(0x880, ptScreen.x, ptScreen.y); // the tracker owns the menu from here on
        if (::IsWindow(hWndStrip))
        {
            this->Invalidate();
            this->UpdateWindow();
        }
    }
};
