/*
 * Paints the framework's status bar through the global paint manager, and adds per-pane text
 * formats and tooltips, child windows held inside panes, a corner gripper and the frame's bars
 * menu. Per-pane extras sit in a map keyed by pane command id, while pane controls sit in an owned
 * array of records. A text or icon change goes through DefWindowProc, which holds off the
 * control's own repaint and then repaints the whole bar. OnPaint then walks the panes in order,
 * calling GetPaneRect, PaintPaneBackground, PaintPane and PaintPaneSeparator into an offscreen DC.
 * m_nOptions picks between theme painting and the control's own painting for every step.
 */
#include "uitoolkit/bars/ExtStatusControlBar.h"

#include "framework/win/FrameWnd.h"
#include "framework/win/MiniDockFrameWnd.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CExtStatusControlBar, CStatusBar)

BEGIN_MESSAGE_MAP(CExtStatusControlBar, CStatusBar)
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_CREATE()
ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
ON_MESSAGE(WM_THEMECHANGED, OnThemeChanged)
ON_WM_NCHITTEST()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CExtStatusControlBar::CExtStatusControlBar()
{
    // Sets 17 hash buckets before any entry is added; entries are keyed by command id, so they
    // stay with a pane whose index moves.
    m_mapExtraData.InitHashTable(17, FALSE);
}

CExtStatusControlBar::~CExtStatusControlBar()
{
    // The records live as long as the object, not its window: a control
    // placed over the bar from outside stays until then.
    for (INT_PTR i = 0; i < m_arrPaneControls.GetSize(); ++i)
    {
        _STATUSBAR_PANE_CTRL_* pRecord = m_arrPaneControls[i];
        // The owner may already have destroyed the window, so a dead handle is skipped instead of
        // being hidden or destroyed.
        if (pRecord->m_hWnd != nullptr && ::IsWindow(pRecord->m_hWnd))
        {
            ::ShowWindow(pRecord->m_hWnd, SW_HIDE);
            // A control added without bAutoDestroy is only hidden and stays its owner's to
            // destroy.
            if (pRecord->m_bAutoDestroy)
                ::DestroyWindow(pRecord->m_hWnd);
        }
        // Each record was allocated with new in AddPaneControl and is owned only by this array.
        delete pRecord;
    }
    m_arrPaneControls.RemoveAll();
    m_mapExtraData.RemoveAll();
}

// ---- panes ----

int CExtStatusControlBar::GetPaneCount() const
{
    return m_nCount;
}

UINT CExtStatusControlBar::GetPaneCommandID(int nIndex) const
{
    // Guards GetPaneInfo against a bad index or a bar with no window; callers read 0 as "no pane".
    if (m_hWnd == nullptr || nIndex < 0 || nIndex >= GetPaneCount())
        return 0;
    UINT nID = 0, nStyle = 0;
    int cxWidth = 0;
    GetPaneInfo(nIndex, nID, nStyle, cxWidth);
    return nID;
}

bool CExtStatusControlBar::ExtraDataOf(int nIndex, _ED_& data) const
{
    if (m_hWnd == nullptr)
        return false;
    // Only looks up the entry and never creates one, so it can run from const getters.
    return m_mapExtraData.Lookup(GetPaneCommandID(nIndex), data) != FALSE;
}

CExtStatusControlBar::_ED_& CExtStatusControlBar::ExtraDataFor(int nIndex)
{
    const UINT nID = GetPaneCommandID(nIndex);
    _ED_ data;
    // Seeds a new entry with the bar's current default format instead of the struct's own; Lookup
    // overwrites data when an entry already exists.
    data.m_nTextFormat = m_nDefaultTextFormat;
    if (!m_mapExtraData.Lookup(nID, data))
        m_mapExtraData.SetAt(nID, data);
    // Returns the stored entry itself, so the setters write straight into the map.
    return m_mapExtraData[nID];
}

UINT CExtStatusControlBar::GetPaneTextFormat(int nIndex) const
{
    _ED_ data;
    // A pane with no entry follows m_nDefaultTextFormat, so changing the default later affects
    // only those panes.
    return ExtraDataOf(nIndex, data) ? data.m_nTextFormat : m_nDefaultTextFormat;
}

CString CExtStatusControlBar::GetPaneTipText(int nIndex) const
{
    _ED_ data;
    return ExtraDataOf(nIndex, data) ? data.m_sTipText : CString();
}

void CExtStatusControlBar::SetPaneTextFormat(int nIndex, UINT nTextFormat)
{
    ExtraDataFor(nIndex).m_nTextFormat = nTextFormat;
    // FALSE skips the erase, because OnPaint fills the whole background itself.
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void CExtStatusControlBar::SetPaneTipText(int nIndex, LPCTSTR lpszTipText)
{
    // A null tip is stored as empty; an empty tip shows no tip window in OnMouseMove and makes
    // OnToolHitTest answer with the text callback.
    ExtraDataFor(nIndex).m_sTipText = lpszTipText != nullptr ? lpszTipText : "";
}

bool CExtStatusControlBar::AddPaneControl(HWND hWnd, UINT nID, bool bAutoDestroy)
{
    // Rejects a null or dead window and a command id that has no pane; two different windows may
    // still share one pane.
    if (hWnd == nullptr || !::IsWindow(hWnd) || CommandToIndex(nID) < 0)
        return false;
    for (INT_PTR i = 0; i < m_arrPaneControls.GetSize(); ++i)
        if (m_arrPaneControls[i]->m_hWnd == hWnd)
            return false;
    auto* pRecord = new _STATUSBAR_PANE_CTRL_;
    pRecord->m_hWnd = hWnd;
    pRecord->m_nID = nID;
    pRecord->m_bAutoDestroy = bAutoDestroy;
    m_arrPaneControls.Add(pRecord);
    // Places the new control at once instead of waiting for the next WM_SIZE.
    RepositionPaneControls();
    return true;
}

CRect CExtStatusControlBar::GetPaneRect(int nIndex) const
{
    CRect rcPane;
    GetItemRect(nIndex, &rcPane);
    // Only the last pane is reshaped; every other pane keeps the control's item rectangle.
    if (nIndex != GetPaneCount() - 1)
        return rcPane;
    UINT nID = 0, nStyle = 0;
    int cxWidth = 0;
    GetPaneInfo(nIndex, nID, nStyle, cxWidth);
    // A stretched last pane reaches the client's right edge, stopping short of the size grip.
    // Otherwise its width is rebuilt from cxWidth: with cxWidth 100 and an edge of 2, right is
    // left + 106.
    if (nStyle & SBPS_STRETCH)
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        rcPane.right = rcClient.right;
        if (GetStyle() & SBARS_SIZEGRIP)
            rcPane.right -= ::GetSystemMetrics(SM_CXSMICON) + ::GetSystemMetrics(SM_CXEDGE);
    }
    else
        rcPane.right = rcPane.left + cxWidth + 3 * ::GetSystemMetrics(SM_CXEDGE);
    return rcPane;
}

CRect CExtStatusControlBar::GetGripperRect() const
{
    CWnd* pParent = GetParent();
    // Answers an empty rectangle when the parent is missing, maximised or borderless, which makes
    // OnPaint and OnNcHitTest skip the gripper.
    if (pParent == nullptr || pParent->IsZoomed() || (pParent->GetStyle() & WS_BORDER) == 0)
        return CRect(0, 0, 0, 0);
    CRect rc;
    GetClientRect(&rc);
    // The gripper is one scroll-bar width wide at the right end: with a client right of 800 and a
    // width of 17, it spans 783 to 800.
    rc.left = rc.right - ::GetSystemMetrics(SM_CXVSCROLL);
    return rc;
}

int CExtStatusControlBar::HitTestPane(int x, int y) const
{
    if (m_hWnd == nullptr || GetPaneCount() == 0)
        return -1;
    POINT pt = {x, y};
    ::ClientToScreen(m_hWnd, &pt);
    // A point covered by another top window gives -1, while one over a pane control still counts,
    // since that control is a child of the bar.
    HWND hWndUnder = ::WindowFromPoint(pt);
    if (hWndUnder != m_hWnd && !::IsChild(m_hWnd, hWndUnder))
        return -1;
    for (int i = 0; i < GetPaneCount(); ++i)
    {
        CRect rcPane;
        // Tests the control's item rectangles, not GetPaneRect, so a stretched last pane is hit
        // only inside its item rectangle.
        GetItemRect(i, &rcPane);
        if (rcPane.PtInRect(CPoint(x, y)))
            return i;
    }
    return -1;
}

// ---- colours and painting ----

void CExtStatusControlBar::UpdateColors()
{
    const COLORREF clrBackground = g_PaintManager->GetColor(CExtPaintManager::TC_FACE_NORMAL, this, 0);
    // The background is sent to the control only when it changes. The call goes straight to the
    // base default procedure, past this class's DefWindowProc.
    if (clrBackground != m_clrBackground)
    {
        m_clrBackground = clrBackground;
        if (m_hWnd != nullptr)
            CStatusBar::DefWindowProc(SB_SETBKCOLOR, 0, static_cast<LPARAM>(m_clrBackground));
    }
    m_clrText = g_PaintManager->GetColor(COLOR_BTNTEXT, this, 0);
    m_clrDisabledText = g_PaintManager->GetColor(COLOR_BTNSHADOW, this, 0);
}

void CExtStatusControlBar::OnPaint()
{
    // A paint that arrives during a text or icon change leaves the region invalid; DefWindowProc
    // invalidates once the lock is released.
    if (m_nLocks & RedrawLocked)
        return;
    // Colours are read again on every paint, so a theme switch shows without waiting for a
    // notification.
    UpdateColors();
    CRect rcClient;
    GetClientRect(&rcClient);
    PAINTSTRUCT ps;
    CDC dcPaint;
    // BeginPaint is called directly, and the DC is detached before EndPaint so that the CDC never
    // releases the handle itself.
    dcPaint.Attach(::BeginPaint(m_hWnd, &ps));
    // Visible children accepted by the filter are clipped out, so the offscreen copy does not
    // paint over pane controls.
    CExtPaintManager::ExcludeVisibleChildren(dcPaint.GetSafeHdc(), m_hWnd,
                                             &CExtPaintManager::InheritedBackgroundChildFilter, 0);
    {
        CExtMemoryDC dc(&dcPaint, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
        PaintBackground(&dc, rcClient);
        const CRect rcGripper = GetGripperRect();
        // Panes are kept out of the gripper area; the clip is removed again before the gripper is
        // painted last.
        if (!rcGripper.IsRectEmpty())
            dc.ExcludeClipRect(&rcGripper);
        const bool bToolkitPaints = (m_nOptions & OptToolkitPaints) != 0;
        HGDIOBJ hOldFont = nullptr;
        int nOldBkMode = 0;
        COLORREF clrOldText = 0;
        // The theme's font, a transparent background and the text colour are selected only when
        // the theme paints; they are restored after the loop.
        if (bToolkitPaints)
        {
            hOldFont = ::SelectObject(dc.GetSafeHdc(), g_PaintManager->FontNormal.GetSafeHandle());
            nOldBkMode = dc.SetBkMode(TRANSPARENT);
            clrOldText = dc.SetTextColor(m_clrText);
        }
        CRect rcPrev;
        for (int i = 0; i < GetPaneCount(); ++i)
        {
            const CRect rcPane = GetPaneRect(i);
            const UINT nStyle = GetPaneStyle(i);
            HICON hIcon = nullptr;
            if ((m_nOptions & OptNoPaneIcons) == 0)
                hIcon = reinterpret_cast<HICON>(CStatusBar::DefWindowProc(SB_GETICON, static_cast<WPARAM>(i), 0));
            const CString sText = GetPaneText(i);
            PaintPaneBackground(&dc, i, rcPane);
            PaintPane(&dc, i, rcPane, nStyle, hIcon, sText.IsEmpty() ? nullptr : static_cast<LPCTSTR>(sText),
                      GetPaneTextFormat(i));
            // The first pane gets no separator; each later one gets a separator in the gap after
            // its left neighbour, held in rcPrev.
            if (i > 0 && bToolkitPaints && (m_nOptions & OptPaneSeparators))
                PaintPaneSeparator(&dc, i, rcPrev, rcPane);
            rcPrev = rcPane;
        }
        if (bToolkitPaints)
        {
            dc.SetTextColor(clrOldText);
            dc.SetBkMode(nOldBkMode);
            ::SelectObject(dc.GetSafeHdc(), hOldFont);
        }
        if (!rcGripper.IsRectEmpty())
        {
            dc.SelectClipRgn(nullptr);
            PaintGripper(&dc, rcGripper);
        }
    }
    g_PaintManager->OnPaintSessionComplete(this, 0);
    dcPaint.Detach();
    ::EndPaint(m_hWnd, &ps);
}

void CExtStatusControlBar::PaintBackground(CDC* pDC, const CRect& rc)
{
    // An inherited background replaces everything else when the theme supplies one.
    if ((m_nOptions & OptToolkitPaints) && g_PaintManager->IsBackgroundInherited(this, false) &&
        g_PaintManager->PaintInheritedBackground(true, *pDC, this, 0))
        return;
    pDC->FillSolidRect(&rc, m_clrBackground);
    // When the theme does not paint, the control draws itself into the memory DC, because WM_PAINT
    // is passed with that DC's handle.
    if ((m_nOptions & OptToolkitPaints) == 0)
        CStatusBar::DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), 0);
}

// Empty hook that derived bars can override; OnPaint calls it before each pane.
void CExtStatusControlBar::PaintPaneBackground(CDC*, int, const CRect&)
{
}

COLORREF CExtStatusControlBar::GetPaneTextColor(int) const
{
    // -1 means "no colour of its own", and PaintPane then uses the disabled colour or the DC's
    // current text colour.
    return static_cast<COLORREF>(-1);
}

void CExtStatusControlBar::PaintPane(CDC* pDC, int nIndex, const CRect& rcPane, UINT nStyle, HICON hIcon,
                                     LPCTSTR lpszText, UINT nTextFormat)
{
    if (m_nOptions & OptToolkitPaints)
    {
        CRect rcText(rcPane);
        if (hIcon != nullptr)
        {
            // The handle stays the control's: borrowed for the paint only.
            CExtCmdIcon icon;
            // false borrows the handle, and DetachIcon drops it before the icon object goes away.
            icon.AssignFromHICON(hIcon, false);
            const CSize sizeIcon = icon.GetSize();
            icon.PaintState(*pDC, CPoint(rcPane.left + 1, rcPane.top + (rcPane.Height() - sizeIcon.cy) / 2),
                            CExtCmdIcon::PS_NORMAL);
            icon.DetachIcon(false);
            // Text starts one pixel past the icon: with the pane left at 10 and a 16-pixel icon,
            // the icon sits at 11 and the text at 27, then 29 after the deflate below.
            rcText.left += sizeIcon.cx + 1;
        }
        const bool bDisabled = (nStyle & SBPS_DISABLED) != 0;
        // With OptHideDisabledText, which is on by default, a disabled pane draws no text at all.
        const bool bText =
            lpszText != nullptr && *lpszText != '\0' && !(bDisabled && (m_nOptions & OptHideDisabledText));
        rcText.DeflateRect(2, 0);
        if (bText && !rcText.IsRectEmpty())
        {
            COLORREF clr = GetPaneTextColor(nIndex);
            if (clr == static_cast<COLORREF>(-1) && bDisabled)
                clr = m_clrDisabledText;
            // The old colour is kept and restored only when a colour was actually set.
            const COLORREF clrOld = clr != static_cast<COLORREF>(-1) ? pDC->SetTextColor(clr) : 0;
            pDC->DrawText(lpszText, static_cast<int>(std::strlen(lpszText)), &rcText, nTextFormat);
            if (clr != static_cast<COLORREF>(-1))
                pDC->SetTextColor(clrOld);
        }
    }
    // Borders are drawn in every case except theme painting with separators on, so the control's
    // own painting always gets them.
    if ((m_nOptions & (OptToolkitPaints | OptPaneSeparators)) != (OptToolkitPaints | OptPaneSeparators))
    {
        // The first pane is bordered only with OptFirstPaneBorder; any other pane is bordered
        // unless it has SBPS_NOBORDERS.
        const bool bBorder = nIndex == 0 ? (m_nOptions & OptFirstPaneBorder) != 0 : (nStyle & SBPS_NOBORDERS) == 0;
        if (bBorder)
        {
            CExtPaintManager::StatusBarItemParams params(this, CExtPaintManager::StatusBarItemParams::KindPane, 0,
                                                         rcPane);
            g_PaintManager->PaintStatusBarItem(*pDC, params);
        }
    }
    // Under visual styles with the control painting, a one-pixel frame inset by one is drawn in
    // the background colour over what the control drew.
    if ((m_nOptions & OptToolkitPaints) == 0 && g_PaintManager.VisualStyles.IsAppThemed())
    {
        CRect rcFrame(rcPane);
        rcFrame.DeflateRect(1, 1);
        pDC->Draw3dRect(&rcFrame, m_clrBackground, m_clrBackground);
    }
}

void CExtStatusControlBar::PaintGripper(CDC* pDC, const CRect& rc)
{
    // When the control paints, the gripper area is first filled with the background colour.
    if ((m_nOptions & OptToolkitPaints) == 0)
        pDC->FillSolidRect(&rc, m_clrBackground);
    if (!IsGripperShown())
        return;
    CRect rcGripper(rc);
    // The grip is drawn one pixel up and to the left of the gripper rectangle.
    rcGripper.OffsetRect(-1, -1);
    g_PaintManager->PaintResizingGripper(*pDC, rcGripper, this, 0);
}

void CExtStatusControlBar::PaintPaneSeparator(CDC* pDC, int nIndex, const CRect& rcPrev, const CRect& rcPane)
{
    // The gap runs from the previous pane's right to this pane's left, one pixel shorter at top
    // and bottom.
    const CRect rcGap(rcPrev.right, rcPane.top + 1, rcPane.left, rcPane.bottom - 1);
    g_PaintManager->PaintSeparator(*pDC, rcGap, true, true, this, nIndex);
}

void CExtStatusControlBar::OnNcPaint()
{
    // The base handler is not called, so this draws the whole non-client border.
    UpdateColors();
    CRect rcWindow, rcClient;
    GetWindowRect(&rcWindow);
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    // Moves the client rectangle into window coordinates: a window at (100,500) with a client
    // origin at (102,502) gives a client rectangle starting at (2,2).
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
    CWindowDC dc(this);
    dc.ExcludeClipRect(&rcClient);
    CExtPaintManager::StatusBarItemParams params(this, CExtPaintManager::StatusBarItemParams::KindBarBorders,
                                                 GetBarStyle(), rcWindow);
    g_PaintManager->PaintStatusBarItem(dc, params);
}

// ---- messages ----

int CExtStatusControlBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CStatusBar::OnCreate(lpcs) == -1)
        return -1;
    EnableToolTips(TRUE);
    // Clip children so the bar's paints do not cover pane controls.
    ModifyStyle(0, WS_CLIPCHILDREN);
    // Raises the bar to the top of the Z order without moving, sizing or redrawing it.
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS | SWP_NOSENDCHANGING);
    UpdateColors();
    return 0;
}

LRESULT CExtStatusControlBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == SB_SETTEXTA || message == SB_SETICON)
    {
        // The control would repaint the pane itself; the bar repaints once,
        // all of it, when the change is in.
        m_nLocks |= RedrawLocked;
        const LRESULT lResult = CStatusBar::DefWindowProc(message, wParam, lParam);
        m_nLocks &= ~RedrawLocked;
        if (m_hWnd != nullptr)
        {
            Invalidate(FALSE);
            UpdateWindow();
        }
        return lResult;
    }
    // While the lock is held, the control's own paints are swallowed: WM_PAINT answers 0 and
    // WM_ERASEBKGND answers 1, meaning erased.
    if (m_nLocks & RedrawLocked)
    {
        if (message == WM_PAINT)
            return 0;
        if (message == WM_ERASEBKGND)
            return 1;
    }
    return CStatusBar::DefWindowProc(message, wParam, lParam);
}

LRESULT CExtStatusControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT lResult = CStatusBar::WindowProc(message, wParam, lParam);
    // The base class runs first, so the new size and pane layout are in place before the controls
    // are moved.
    if (message == WM_SIZE)
        RepositionPaneControls();
    return lResult;
}

void CExtStatusControlBar::OnSysColorChange()
{
    CStatusBar::OnSysColorChange();
    g_PaintManager.RelaySysNotify(this, WM_SYSCOLORCHANGE, 0, 0);
    UpdateColors();
}

void CExtStatusControlBar::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    CStatusBar::OnSettingChange(uFlags, lpszSection);
    g_PaintManager.RelaySysNotify(this, WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
    UpdateColors();
}

LRESULT CExtStatusControlBar::OnDisplayChange(WPARAM wParam, LPARAM lParam)
{
    // Default handling runs first; colours are left for the next paint to refresh.
    const LRESULT lResult = Default();
    g_PaintManager.RelaySysNotify(this, WM_DISPLAYCHANGE, wParam, lParam);
    return lResult;
}

LRESULT CExtStatusControlBar::OnThemeChanged(WPARAM wParam, LPARAM lParam)
{
    const LRESULT lResult = Default();
    g_PaintManager.RelaySysNotify(this, WM_THEMECHANGED, wParam, lParam);
    return lResult;
}

LRESULT CExtStatusControlBar::OnNcHitTest(CPoint point)
{
    const CRect rcGripper = GetGripperRect();
    if (!rcGripper.IsRectEmpty())
    {
        CPoint ptClient(point);
        ScreenToClient(&ptClient);
        // Inside the gripper this answers the bottom-right sizing code, or the bottom-left one in
        // a right-to-left layout.
        if (rcGripper.PtInRect(ptClient))
            return (GetExStyle() & WS_EX_LAYOUTRTL) ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    }
    const LRESULT nHit = CStatusBar::OnNcHitTest(point);
    // When IsGripperShown is false, every other answer from the base class becomes HTCLIENT.
    return IsGripperShown() ? nHit : HTCLIENT;
}

LRESULT CExtStatusControlBar::OnContextMenu(WPARAM, LPARAM lParam)
{
    if (CExtControlBar::IsFrameHelpMode(this))
        return 1;
    CFrameWnd* pFrame = GetParentFrame();
    // A bar floating in a mini frame uses the frame behind it for the menu.
    if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
        pFrame = pFrame->GetParentFrame();
    if (pFrame == nullptr)
        return Default();
    CWnd* pOwner = GetOwner();
    if (pOwner == nullptr)
        pOwner = GetParent();
    // The short casts sign-extend the screen coordinates, so points on monitors left of or above
    // the primary stay negative.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    CExtDockBar::TrackBarsPopupMenu(pFrame, pOwner, pOwner, 3, this, 123, point);
    return 0;
}

INT_PTR CExtStatusControlBar::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    // No tooltips while a menu or popup is being tracked.
    if (CExtToolControlBar::g_bMenuTracking || IsPopupTrackingActive() || m_hWnd == nullptr)
        return -1;
    const int nIndex = HitTestPane(point.x, point.y);
    if (nIndex < 0)
        return -1;
    const UINT nID = GetPaneCommandID(nIndex);
    if (pTI != nullptr)
    {
        GetItemRect(nIndex, &pTI->rect);
        pTI->uId = nID;
        pTI->hwnd = m_hWnd;
        const CString sTip = GetPaneTipText(nIndex);
        if (sTip.IsEmpty())
            pTI->lpszText = LPSTR_TEXTCALLBACKA;
        else
        {
            // The caller frees the copy.
            const size_t nSize = static_cast<size_t>(sTip.GetLength()) + 1;
            pTI->lpszText = static_cast<LPSTR>(std::malloc(nSize));
            if (pTI->lpszText != nullptr)
                std::memcpy(pTI->lpszText, static_cast<LPCSTR>(sTip), nSize);
        }
    }
    return static_cast<INT_PTR>(nID);
}

void CExtStatusControlBar::OnMouseMove(UINT nFlags, CPoint point)
{
    CStatusBar::OnMouseMove(nFlags, point);
    // The framework asks OnToolHitTest but shows no tip: the bar shows its
    // panes' tips in the toolkit's shared tip window.
    const int nIndex = OnToolHitTest(point, nullptr) >= 0 ? HitTestPane(point.x, point.y) : -1;
    // Staying on the same pane does nothing, so the tip is not shown again on every move.
    if (nIndex == m_nTipPane)
        return;
    m_nTipPane = nIndex;
    CExtPopupMenuTipWnd& tip = CExtPopupMenuTracker::Instance().GetTipWnd();
    const CString sTip = nIndex >= 0 ? GetPaneTipText(nIndex) : CString();
    if (sTip.IsEmpty())
    {
        if (tip.GetSafeHwnd() != nullptr && tip.IsWindowVisible())
            tip.Hide();
        return;
    }
    // Asks for WM_MOUSELEAVE, which resets m_nTipPane so that coming back to the same pane shows
    // its tip again.
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    CRect rcPane;
    GetItemRect(nIndex, &rcPane);
    ClientToScreen(&rcPane);
    tip.SetTipType(CExtPopupMenuTipWnd::TipTypeRectAbove);
    tip.SetText(sTip);
    tip.Show(this, rcPane);
}

void CExtStatusControlBar::OnMouseLeave()
{
    // Forgets the last pane, so the next move starts over.
    m_nTipPane = -1;
    CStatusBar::OnMouseLeave();
}

void CExtStatusControlBar::RepositionPaneControls()
{
    if (m_hWnd == nullptr)
        return;
    // All controls move in one deferred batch; if DeferWindowPos fails it returns null, the loop
    // stops and no batch is ended.
    HDWP hDwp = ::BeginDeferWindowPos(static_cast<int>(m_arrPaneControls.GetSize()));
    const int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
    for (INT_PTR i = 0; i < m_arrPaneControls.GetSize() && hDwp != nullptr; ++i)
    {
        const _STATUSBAR_PANE_CTRL_* pRecord = m_arrPaneControls[i];
        const int nIndex = CommandToIndex(pRecord->m_nID);
        // Records whose pane is gone or whose window is dead are skipped but kept, and they are
        // placed again once a pane with that id returns.
        if (nIndex < 0 || pRecord->m_hWnd == nullptr || !::IsWindow(pRecord->m_hWnd))
            continue;
        CRect rc = GetPaneRect(nIndex);
        // A bordered pane without separators is inset by the edge on every side: a pane of
        // (10,2,110,22) with an edge of 2 gives (12,4,108,20). Otherwise the inset is the edge
        // horizontally and one pixel vertically.
        if ((GetPaneStyle(nIndex) & SBPS_NOBORDERS) == 0 && (m_nOptions & OptPaneSeparators) == 0)
            rc.DeflateRect(cxEdge, cxEdge);
        else
            rc.DeflateRect(cxEdge, 1);
        // SWP_SHOWWINDOW shows each placed control, including one the destructor path or its owner
        // had hidden.
        hDwp = ::DeferWindowPos(hDwp, pRecord->m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW |
                                    SWP_NOCOPYBITS);
    }
    if (hDwp != nullptr)
        ::EndDeferWindowPos(hDwp);
    // Repaints the bar and all its children at once, so the panes and controls show their new
    // positions together.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
}
