// The two layers under the toolkit's resizable windows, as class templates
// over the window base they extend (a dialog, page or sheet base, or CWnd):
//
// CExtWS paints the window's and its controls' backgrounds through the
// current theme, draws and hit-tests a size gripper in the bottom-right
// corner, and saves and restores the window's placement as a profile
// string of the application.
//
// CExtWA, over a CExtWS, keeps a table of anchored child controls, moves
// and sizes them whenever the client area changes, and reports the initial
// outer size as the smallest the user may make the window.
#pragma once

#include "framework/core/CMap.h"
#include "framework/win/Dialog.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtAnchorLayout.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <utility>

// Whether the theme paints the window's background; sizing also wants more
// than 256 colours, since repainting everything at 8 bits flickers.
bool ExtIsThemedBackground(CWnd* pWnd, bool bForSizing);
// A dialog, or a window of a dialog-like class ("#32770" and the like).
bool ExtIsDialogLike(CWnd* pWnd);
// Restores a stored placement onto hWnd: false, changing nothing, when the
// text is refused. The normal rectangle is pulled fully onto a monitor's work
// area first, so a window never comes back off every screen.
bool ExtApplyWindowPlacement(HWND hWnd, const char* pszText, bool bHide);
// The placement of hWnd as it is stored.
CString ExtFormatWindowPlacementOf(HWND hWnd);
// Shows the system menu of a popup window as a toolkit popup menu at pPoint
// (below the caption at the client area's left edge when null); false when
// the window has no system menu or the menu cannot be shown.
bool ExtTrackSystemMenu(CWnd* pWnd, const POINT* pPoint, bool bSelectFirst);

// t_nSysMenuTimer is the timer identifier WindowProc polls while the toolkit's system menu is
// open. A WM_TIMER carrying any other identifier goes on to the base unchanged.
template <class TBase, UINT t_nSysMenuTimer = 301>
class CExtWS : public TBase
{
public:
    // The constructor forwards every argument to TBase, so any constructor of the base can be
    // used. The gripper, saving and menu tracking all start off.
    template <typename... TArgs>
    explicit CExtWS(TArgs&&... args)
        : TBase(std::forward<TArgs>(args)...), m_bSaveRestore(false), m_bSysMenuTracking(false), m_bShowGripper(false)
    {
    }
    ~CExtWS() override = default;

    // Nothing happens when the state does not change. The rectangle invalidated is the one last
    // computed on WM_SIZE; it is computed again only on a size change while the gripper is shown.
    virtual void ShowGripper(bool bShow)
    {
        if (m_bShowGripper == bShow)
            return;
        m_bShowGripper = bShow;
        if (this->GetSafeHwnd() != nullptr)
            this->InvalidateRect(&m_rcGripper, TRUE);
    }
    bool IsGripperShown() const { return m_bShowGripper; }
    const CRect& GetGripperRect() const { return m_rcGripper; }

    // The placement goes under m_strSection and m_strEntry as text. Without an application object
    // nothing is written.
    virtual void SaveWindowRect()
    {
        if (CWinApp* pApp = AfxGetApp())
            pApp->WriteProfileString(m_strSection, m_strEntry, ExtFormatWindowPlacementOf(this->m_hWnd));
    }
    // A missing or empty profile entry leaves the window as it is. Once an entry exists, the frame
    // and every child are redrawn at once, whether or not the stored text was accepted.
    virtual void LoadWindowRect(bool bHide)
    {
        CWinApp* pApp = AfxGetApp();
        if (pApp == nullptr)
            return;
        const CString sText = pApp->GetProfileString(m_strSection, m_strEntry, nullptr);
        if (sText.IsEmpty())
            return;
        ExtApplyWindowPlacement(this->m_hWnd, sText, bHide);
        this->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
    // Sets the keys and arms saving on WM_DESTROY. With no window yet, nothing is loaded until
    // LoadWindowRect is called after creation.
    virtual void EnableSaveRestore(LPCTSTR pszSection, LPCTSTR pszEntry, bool bHide = false)
    {
        m_strSection = pszSection;
        m_strEntry = pszEntry;
        m_bSaveRestore = true;
        if (this->GetSafeHwnd() != nullptr)
            LoadWindowRect(bHide);
    }

    // Watched by timer t_nSysMenuTimer until the menu closes.
    virtual bool TrackSystemMenu(const POINT* pPoint, bool bSelectFirst)
    {
        // Only popup windows get the toolkit menu; child windows answer false at once.
        if ((this->GetStyle() & WS_POPUP) == 0)
            return false;
        // A popup tree already being tracked is closed first, so the new menu is the only one
        // open.
        if (IsPopupTrackingActive())
            CloseActivePopupTree();
        // The flag is cleared first, so a failed attempt leaves IsSysMenuTracking false.
        m_bSysMenuTracking = false;
        if (!ExtTrackSystemMenu(this, pPoint, bSelectFirst))
            return false;
        m_bSysMenuTracking = true;
        // Every 20 ms WM_TIMER checks whether tracking has ended. When it has, the flag is cleared
        // and this timer is killed.
        this->SetTimer(t_nSysMenuTimer, 20, nullptr);
        return true;
    }
    bool IsSysMenuTracking() const { return m_bSysMenuTracking; }

    // Alt+Space opens the toolkit's system menu in popup windows.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Bit 29 of lParam is the context code, set while Alt is held, so this matches Alt+Space
        // only.
        if ((pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_SYSKEYUP || pMsg->message == WM_KEYDOWN) &&
            (pMsg->lParam & (1 << 29)) != 0 && pMsg->wParam == VK_SPACE)
        {
            const bool bPopup = (this->GetStyle() & WS_POPUP) != 0;
            // Returning TRUE keeps the message from being dispatched. In popups the key-up
            // therefore never reaches the default handling.
            if (pMsg->message == WM_SYSKEYUP)
                return bPopup;
            // The menu opens only when the active window is this one or a non-popup window, and
            // this window has a system menu; its first item is selected.
            const HWND hActive = ::GetActiveWindow();
            if (hActive != nullptr && ::IsWindow(hActive) &&
                (hActive == this->m_hWnd || (::GetWindowLongA(hActive, GWL_STYLE) & WS_POPUP) == 0) && bPopup &&
                ::GetSystemMenu(this->m_hWnd, FALSE) != nullptr)
                TrackSystemMenu(nullptr, true);
            // In a popup the key-down is swallowed even when no menu was shown.
            return bPopup;
        }
        return TBase::PreTranslateMessage(pMsg);
    }

    void PostNcDestroy() override { TBase::PostNcDestroy(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_TIMER:
            if (wParam != t_nSysMenuTimer)
                break;
            if (!IsPopupTrackingActive())
            {
                m_bSysMenuTracking = false;
                this->KillTimer(t_nSysMenuTimer);
            }
            return 0;
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP:
            // Presses on the system-menu icon are consumed so the system's own menu cannot open;
            // the toolkit menu opens on release, below the caption.
            if (wParam == HTSYSMENU)
            {
                // the system's own menu never opens
                if (message == WM_NCLBUTTONUP || message == WM_NCRBUTTONUP)
                    TrackSystemMenu(nullptr, false);
                return 0;
            }
            // A right click on the caption opens the menu at the cursor. Left clicks fall through
            // to the base, so dragging by the caption still works.
            if (wParam == HTCAPTION && (message == WM_NCRBUTTONDOWN || message == WM_NCRBUTTONUP))
            {
                POINT pt = {};
                if (::GetCursorPos(&pt))
                    TrackSystemMenu(&pt, false);
                return 0;
            }
            break;
        case WM_SIZE: return OnSizeMessage(wParam, lParam);
        case WM_WINDOWPOSCHANGED:
        {
            // The base runs first, so the window already has its new position when the whole
            // client area is invalidated for the themed background.
            const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
            if ((this->GetStyle() & WS_VISIBLE) != 0 && ExtIsThemedBackground(this, true))
                this->Invalidate(TRUE);
            return lResult;
        }
        case WM_NCHITTEST:
            if (m_bShowGripper)
            {
                // lParam holds screen coordinates. Casting each word to short keeps negative
                // values on monitors left of or above the primary one.
                CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
                this->ScreenToClient(&pt);
                // In a mirrored layout the client's right edge lies on the screen's left, so the
                // corner reported is bottom-left.
                if (m_rcGripper.PtInRect(pt))
                    return (this->GetExStyle() & WS_EX_LAYOUTRTL) != 0 ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            }
            break;
        case WM_PAINT: OnPaintMessage(); return 0;
        case WM_ERASEBKGND: return OnEraseMessage(wParam, lParam);
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return OnCtlColorMessage(message, wParam, lParam);
        case WM_DESTROY:
            // Saved before the base handles WM_DESTROY, while the window still has a placement to
            // read.
            if (m_bSaveRestore)
                SaveWindowRect();
            break;
        default: break;
        }
        return TBase::WindowProc(message, wParam, lParam);
    }

protected:
    CString m_strSection;
    CString m_strEntry;
    // The three flags are one-bit fields. They are set only through the constructor,
    // EnableSaveRestore, TrackSystemMenu, the timer and ShowGripper.
    bool m_bSaveRestore : 1;
    bool m_bSysMenuTracking : 1;
    bool m_bShowGripper : 1;
    // Client coordinates, one scroll-bar width by one scroll-bar height at the bottom-right
    // corner. Valid only after a WM_SIZE with the gripper shown.
    CRect m_rcGripper;

private:
    LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam)
    {
        const bool bRepaintAll = (this->GetStyle() & WS_VISIBLE) != 0 && ExtIsThemedBackground(this, true);
        // The old gripper area is invalidated before the base resizes, so the stale gripper is
        // erased. When the whole window will be repainted anyway, single invalidations are
        // skipped.
        if (m_bShowGripper && !m_rcGripper.IsRectEmpty() && !bRepaintAll)
            this->InvalidateRect(&m_rcGripper, TRUE);
        const LRESULT lResult = TBase::WindowProc(WM_SIZE, wParam, lParam);
        if (m_bShowGripper)
        {
            this->GetClientRect(&m_rcGripper);
            // Example: a 400x300 client with scroll bars 17 pixels wide and high gives a gripper
            // of (383,283)-(400,300).
            m_rcGripper.left = m_rcGripper.right - ::GetSystemMetrics(SM_CXVSCROLL);
            m_rcGripper.top = m_rcGripper.bottom - ::GetSystemMetrics(SM_CYHSCROLL);
            if (!bRepaintAll)
                this->InvalidateRect(&m_rcGripper, TRUE);
        }
        if (!bRepaintAll)
            return lResult;
        this->Invalidate(TRUE);
        // In dialog-like windows each visible direct child is invalidated as well, so controls
        // redraw over the parent's new background.
        if (ExtIsDialogLike(this))
            for (HWND hChild = ::GetWindow(this->m_hWnd, GW_CHILD); hChild != nullptr;
                 hChild = ::GetWindow(hChild, GW_HWNDNEXT))
            {
                if (!::IsWindowVisible(hChild))
                    continue;
                ::InvalidateRect(hChild, nullptr, TRUE);
                // bordered children repaint their frames too
                CRect rcWindow, rcClient;
                ::GetWindowRect(hChild, &rcWindow);
                ::ScreenToClient(hChild, reinterpret_cast<POINT*>(&rcWindow.left));
                ::ScreenToClient(hChild, reinterpret_cast<POINT*>(&rcWindow.right));
                ::GetClientRect(hChild, &rcClient);
                // The child's window rectangle in its own client coordinates equals its client
                // rectangle only when it has no border or nonclient part. Otherwise its frame is
                // asked to repaint too.
                if (rcWindow != rcClient)
                    ::PostMessageA(hChild, WM_NCPAINT, 0, 0);
            }
        CExtPaintManager::DispatchPendingPaint(true, true, true);
        return lResult;
    }

    // A handler the most-derived class declares itself, not one it inherits.
    const AFX_MSGMAP_ENTRY* FindOwnEntry(UINT nMessage) const
    {
        const AFX_MSGMAP* pMap = this->GetMessageMap();
        // GetMessageMap is virtual, so this reads the most-derived class's table. A null map gives
        // null, and the callers then fall back to their default behaviour.
        return pMap != nullptr ? AfxFindMessageEntry(pMap->lpEntries, nMessage, 0, 0) : nullptr;
    }

    void OnPaintMessage()
    {
        CPaintDC dc(this);
        if (ExtIsThemedBackground(this, false))
        {
            // Visible children are clipped out before the inherited background is painted, so the
            // background cannot paint over them.
            CExtPaintManager::ExcludeVisibleChildren(dc.GetSafeHdc(), this->m_hWnd,
                                                     &CExtPaintManager::InheritedBackgroundChildFilter, 0);
            g_PaintManager->PaintInheritedBackground(true, dc, this, 0);
        }
        // A maximized window cannot be resized by dragging, so no gripper is drawn then.
        if (m_bShowGripper && !this->IsZoomed())
        {
            g_PaintManager->PaintResizingGripper(dc, m_rcGripper, this, 0);
            g_PaintManager->OnPaintSessionComplete(this, 0);
        }
        // The derived class's own WM_PAINT handler runs last, after the theme's background and the
        // gripper.
        if (const AFX_MSGMAP_ENTRY* pEntry = FindOwnEntry(WM_PAINT))
            AfxCallMessageEntry(this, pEntry, WM_PAINT, 0, 0);
    }

    LRESULT OnEraseMessage(WPARAM wParam, LPARAM lParam)
    {
        // A derived class that handles WM_ERASEBKGND itself replaces this behaviour entirely.
        if (const AFX_MSGMAP_ENTRY* pEntry = FindOwnEntry(WM_ERASEBKGND))
            return AfxCallMessageEntry(this, pEntry, WM_ERASEBKGND, wParam, lParam);
        // With WS_CLIPCHILDREN and a themed background, WM_PAINT paints everything, so erasing is
        // reported done (1) without drawing.
        if ((this->GetStyle() & WS_CLIPCHILDREN) != 0 && ExtIsThemedBackground(this, false))
            return 1;
        CExtPaintManager::ExcludeVisibleChildren(reinterpret_cast<HDC>(wParam), this->m_hWnd,
                                                 &CExtPaintManager::InheritedBackgroundChildFilter, 0);
        return TBase::WindowProc(WM_ERASEBKGND, wParam, lParam);
    }

    LRESULT OnCtlColorMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
        switch (message)
        {
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        // Edit, list box, button and scroll bar colours stay as the base returned them.
        case WM_CTLCOLORSCROLLBAR: return lResult;
        case WM_CTLCOLORSTATIC:
        {
            const HWND hCtrl = reinterpret_cast<HWND>(lParam);
            char szClass[16] = {};
            // Only real static controls, or a handle that is no window, go on. A 16-character
            // buffer still holds "static" in full, and any longer class name cannot compare equal
            // to it.
            if (::IsWindow(hCtrl) &&
                (::GetClassNameA(hCtrl, szClass, sizeof(szClass)) == 0 || lstrcmpiA(szClass, "static") != 0))
                return lResult;
            ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            // A child window with a themed background gives statics a null brush, so the parent's
            // painted background shows through their transparent text.
            if ((this->GetStyle() & WS_CHILD) != 0 && ExtIsThemedBackground(this, false))
                return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
            break;
        }
        default: break;
        }
        // one brush for every window of the instantiation, in the theme's
        // face colour and made again when that colour changes
        static CBrush s_brush;
        // Starts at a value no RGB colour equals. On the first call the brush is missing anyway,
        // so it is created with the current face colour.
        static COLORREF s_clrBrush = static_cast<COLORREF>(-1);
        const COLORREF clrFace = g_PaintManager->GetColor(1000, this);
        // Example: when the face colour changes from gray to white, the gray brush is deleted and
        // a white one is created below.
        if (clrFace != s_clrBrush && s_brush.GetSafeHandle() != nullptr)
            s_brush.DeleteObject();
        if (s_brush.GetSafeHandle() == nullptr)
        {
            s_clrBrush = clrFace;
            s_brush.CreateSolidBrush(clrFace);
        }
        return reinterpret_cast<LRESULT>(s_brush.GetSafeHandle());
    }
};

template <class TBase>
class CExtWA : public TBase
{
public:
    // The type of each entry in the anchor map.
    typedef ExtAnchorRecord RDI_t;

    template <typename... TArgs>
    explicit CExtWA(TArgs&&... args)
        : TBase(std::forward<TArgs>(args)...), m_bInitialSizeKnown(false), m_bApplyMaxTrackSize(false),
          m_bApplyMinTrackSize(true), m_bApplyMaxPosSize(false)
    {
        // InitHashTable must come before the first insert. It sets 17 buckets in place of the
        // default count.
        m_mapAnchors.InitHashTable(17);
    }
    ~CExtWA() override { m_mapAnchors.RemoveAll(); }

    // Records the control's current rectangle in this window's client coordinates against the
    // current client size. Later layouts are computed relative to that moment. Adding the same
    // handle again replaces its record.
    virtual BOOL AddAnchor(HWND hWnd, CSize szLT, CSize szRB = AnchorNone)
    {
        if (szLT == AnchorNone || this->GetSafeHwnd() == nullptr || !::IsWindow(this->m_hWnd) || !::IsWindow(hWnd) ||
            !::IsChild(this->m_hWnd, hWnd))
            return FALSE;
        CRect rcClient, rcCtrl;
        this->GetClientRect(&rcClient);
        ::GetWindowRect(hWnd, &rcCtrl);
        this->ScreenToClient(&rcCtrl);
        m_mapAnchors[hWnd] = ExtMakeAnchorRecord(rcClient.Width(), rcClient.Height(), rcCtrl, szLT, szRB);
        return TRUE;
    }
    BOOL AddAnchor(UINT nCtrlID, CSize szLT, CSize szRB = AnchorNone)
    {
        if (szLT == AnchorNone || this->GetSafeHwnd() == nullptr)
            return FALSE;
        // GetDlgItem finds only direct children; an unknown identifier gives FALSE.
        const HWND hCtrl = ::GetDlgItem(this->m_hWnd, static_cast<int>(nCtrlID));
        return hCtrl != nullptr ? AddAnchor(hCtrl, szLT, szRB) : FALSE;
    }
    bool IsAnchored(HWND hWnd) const
    {
        // Lookup copies the record into a local only to test whether the handle is present.
        RDI_t rdi;
        return m_mapAnchors.Lookup(hWnd, rdi) != FALSE;
    }

    virtual void ArrangeLayout(int cx = -1, int cy = -1)
    {
        // A negative width or height makes both come from the current client rectangle.
        if (cx < 0 || cy < 0)
        {
            CRect rcClient;
            this->GetClientRect(&rcClient);
            cx = rcClient.Width();
            cy = rcClient.Height();
        }
        // If the batch cannot begin, or DeferWindowPos fails later, the remaining controls with a
        // plain background are not moved in this pass.
        HDWP hDwp = ::BeginDeferWindowPos(static_cast<int>(m_mapAnchors.GetCount()));
        CArray<HWND, HWND> arrDead;
        for (POSITION pos = m_mapAnchors.GetStartPosition(); pos != nullptr;)
        {
            HWND hWnd = nullptr;
            RDI_t rdi;
            m_mapAnchors.GetNextAssoc(pos, hWnd, rdi);
            if (!::IsWindow(hWnd))
            {
                // Handles of destroyed controls are removed only after the walk, so the map is
                // never changed while POSITION iterates over it.
                arrDead.Add(hWnd);
                continue;
            }
            const CRect rc = ExtAnchoredRect(rdi, cx, cy);
            // a control showing its parent's background must repaint over the
            // parent's new picture, so it cannot wait for the batch
            if (CExtPaintManager::HasInheritedBackground(hWnd))
            {
                ::MoveWindow(hWnd, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
                // The whole control, in its own client coordinates, is repainted and erased
                // immediately.
                const CRect rcRedraw(0, 0, rc.Width(), rc.Height());
                ::RedrawWindow(hWnd, &rcRedraw, nullptr,
                               RDW_INVALIDATE | RDW_ERASE | RDW_VALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW |
                                   RDW_ERASENOW | RDW_NOFRAME);
            }
            else if (hDwp != nullptr)
                hDwp = ::DeferWindowPos(hDwp, hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                        SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // All deferred moves are applied together, in one repaint.
        if (hDwp != nullptr)
            ::EndDeferWindowPos(hDwp);
        for (INT_PTR i = 0; i < arrDead.GetSize(); ++i)
            m_mapAnchors.RemoveKey(arrDead[i]);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        // The message is answered here and never reaches the base. Example: a first size of
        // 500x350 makes 500x350 the smallest tracking size. The other three limits take effect
        // only when a derived class sets their flags and values.
        case WM_GETMINMAXINFO:
            // the system's values stand until the initial size is known
            if (m_bInitialSizeKnown)
            {
                MINMAXINFO* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
                if (m_bApplyMinTrackSize)
                    pInfo->ptMinTrackSize = CPoint(m_szInitial.cx, m_szInitial.cy);
                if (m_bApplyMaxTrackSize)
                    pInfo->ptMaxTrackSize = CPoint(m_szMaxTrack.cx, m_szMaxTrack.cy);
                if (m_bApplyMaxPosSize)
                {
                    pInfo->ptMaxPosition = m_ptMaxPos;
                    pInfo->ptMaxSize = CPoint(m_szMaxSize.cx, m_szMaxSize.cy);
                }
            }
            return 0;
        case WM_SIZE:
        {
            // The base runs first, so CExtWS has already recomputed its gripper.
            const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
            // Minimized windows report a zero client size, which would collapse every anchored
            // control.
            if (wParam == SIZE_MINIMIZED)
                return lResult;
            if (!m_bInitialSizeKnown)
            {
                CRect rcWindow;
                this->GetWindowRect(&rcWindow);
                // The outer window size, not the client size, because WM_GETMINMAXINFO limits the
                // whole window.
                m_szInitial = rcWindow.Size();
                m_bInitialSizeKnown = true;
                ArrangeLayout(-1, -1);
            }
            else if (wParam != SIZE_MAXSHOW && wParam != SIZE_MAXHIDE)
                ArrangeLayout(LOWORD(lParam), HIWORD(lParam));
            return lResult;
        }
        case WM_DESTROY:
        case WM_NCDESTROY:
        {
            const HWND hWnd = this->m_hWnd;
            const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
            // The map is cleared only while the handle is still a window attached to this very
            // object.
            if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this)
                m_mapAnchors.RemoveAll();
            return lResult;
        }
        default: break;
        }
        return TBase::WindowProc(message, wParam, lParam);
    }

protected:
    bool m_bInitialSizeKnown : 1;
    bool m_bApplyMaxTrackSize : 1;
    bool m_bApplyMinTrackSize : 1;
    bool m_bApplyMaxPosSize : 1;
    // The window size at the first non-minimized WM_SIZE, in pixels; meaningful only once
    // m_bInitialSizeKnown is set.
    CSize m_szInitial;
    CSize m_szMaxTrack;
    CPoint m_ptMaxPos;
    CSize m_szMaxSize;
    // Keyed by the child's handle. The constructor argument is the map's block size.
    CMap<HWND, HWND, RDI_t, RDI_t> m_mapAnchors{10};
};
