// The buttons of a maximised MDI child in the menu bar: the document button
// with the child's icon and system menu, and the right button with the
// child's caption buttons.
#include "uitoolkit/bars/ExtMenuControlBar.h"

#include "framework/win/MdiFrameWnd.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtMdiTabLayer.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CExtBarMdiDocButton, CExtBarButton)
IMPLEMENT_DYNCREATE(CExtBarMdiRightButton, CExtBarMdiDocButton)

namespace
{

// Resource string for the text of the popup item that carries the child's system menu;
// AddToPopupMenu falls back to a literal text when it cannot be loaded or loads empty.
constexpr UINT kStringActiveDocument = 30003;

// Asks the window itself first, with the bar's registered query-icon message; only a null answer
// falls back to ExtFindWindowIcon, so a window that answers the message decides its own icon.
HICON QueryWindowIcon(HWND hWnd)
{
    const HICON hIcon = reinterpret_cast<HICON>(::SendMessageA(hWnd, CExtControlBar::g_nMsgQueryIcon, 0, 0));
    return hIcon != nullptr ? hIcon : ExtFindWindowIcon(hWnd);
}

// The part of each system command, in the order the parts stand.
struct PartCommand
{
    // Pointer to the member of MDI_BUTTONS_INFO that holds this part's rectangle; HitTestPart and
    // PaintButton read it as info.*pRect after LayoutParts has filled the record.
    CRect CExtMenuControlBar::MDI_BUTTONS_INFO::*pRect;
    // The WM_SYSCOMMAND code sent when the part is clicked; it is also handed to the paint manager
    // to pick the glyph.
    UINT nSysCmd;
    // The id that ToolHitTest and HelpHitTest return for the part; ToolHitTest also loads the tip
    // text with it.
    UINT nStringId;
};
// HitTestPart, PaintButton, ToolHitTest and HelpHitTest all walk this table. Each lookup by
// nSysCmd relies on the five commands being distinct.
const PartCommand kParts[] = {
    {&CExtMenuControlBar::MDI_BUTTONS_INFO::m_rcHelp, SC_CONTEXTHELP, 57669},
    {&CExtMenuControlBar::MDI_BUTTONS_INFO::m_rcMinimize, SC_MINIMIZE, 61186},
    {&CExtMenuControlBar::MDI_BUTTONS_INFO::m_rcRestore, SC_RESTORE, 61202},
    {&CExtMenuControlBar::MDI_BUTTONS_INFO::m_rcMaximize, SC_MAXIMIZE, 61187},
    {&CExtMenuControlBar::MDI_BUTTONS_INFO::m_rcClose, SC_CLOSE, 61190},
};

} // namespace

// ---- the record ----

void CExtMenuControlBar::MDI_BUTTONS_INFO::LayoutParts(const CRect& rcButton, bool bHorz)
{
    // Every rectangle is emptied first: a part whose flag is off must stay empty, because
    // HitTestPart and PaintButton skip empty rectangles, and a rectangle left from an earlier
    // layout would still be painted and clickable.
    m_rcClose = m_rcMaximize = m_rcRestore = m_rcMinimize = m_rcHelp = CRect(0, 0, 0, 0);
    // A record without the Filled flag has no child to act on, so all five parts stay empty.
    if (!IsFilled())
        return;
    // Each part moves the pen by its own extent plus a 2-pixel gap; with 16x16 buttons in a
    // horizontal bar the step is 18.
    const int nStep = (bHorz ? m_sizeButton.cx : m_sizeButton.cy) + 2;
    // Start 2 pixels in from the leading edge and centre the parts across the bar: rcButton
    // (100,0)-(170,22) with 16x16 buttons gives pt (102,3).
    CPoint pt = bHorz ? CPoint(rcButton.left + 2, rcButton.top + (rcButton.Height() - m_sizeButton.cy) / 2)
                      : CPoint(rcButton.left + (rcButton.Width() - m_sizeButton.cx) / 2, rcButton.top + 2);
    // Places one part at the pen and then advances the pen along the bar's axis only.
    const auto place = [&](CRect& rc)
    {
        rc = CRect(pt, m_sizeButton);
        (bHorz ? pt.x : pt.y) += nStep;
    };
    if ((m_nFlags & HelpBox) != 0)
        place(m_rcHelp);
    // A minimize box yields two slots, minimize and then restore. A maximize slot is laid out only
    // when there is no minimize box, so at most four parts are placed.
    if ((m_nFlags & MinimizeBox) != 0)
    {
        place(m_rcMinimize);
        place(m_rcRestore);
    }
    else if ((m_nFlags & MaximizeBox) != 0)
        place(m_rcMaximize);
    // Close always comes last, and only when the child's system menu has Close enabled.
    if ((m_nFlags & CloseEnabled) != 0)
        place(m_rcClose);
}

// Rebuilds the record from scratch. With no button or no command target it returns with Filled
// clear, and callers read that through IsFilled.
void CExtMenuControlBar::GetMdiButtonsInfo(MDI_BUTTONS_INFO& info, CExtBarMdiRightButton* pButton, bool bHorz)
{
    info = MDI_BUTTONS_INFO();
    info.m_pBar = this;
    CWnd* pChild = pButton != nullptr ? pButton->GetCommandTarget() : nullptr;
    if (pChild == nullptr)
        return;
    info.m_pWndMdiChildFrame = pChild;
    // Each flag is taken from the child's live styles, so a style change shows at the next measure
    // or paint.
    const DWORD dwStyle = pChild->GetStyle();
    if (ExtIsSysMenuCloseEnabled(pChild->GetSafeHwnd()))
        info.m_nFlags |= MDI_BUTTONS_INFO::CloseEnabled;
    if ((dwStyle & WS_MAXIMIZEBOX) != 0)
        info.m_nFlags |= MDI_BUTTONS_INFO::MaximizeBox;
    if ((dwStyle & WS_MINIMIZEBOX) != 0)
        info.m_nFlags |= MDI_BUTTONS_INFO::MinimizeBox;
    // The help part needs both a maximize box and the context-help extended style.
    if ((dwStyle & WS_MAXIMIZEBOX) != 0 && (pChild->GetExStyle() & WS_EX_CONTEXTHELP) != 0)
        info.m_nFlags |= MDI_BUTTONS_INFO::HelpBox;
    // Square buttons on newer systems: side = max(max(SM_CXSMSIZE, SM_CYSMSIZE) + 1, 18) - 2.
    // Metrics of 22 give 21; metrics of 14 give max(15,18) - 2 = 16, so the side is never below
    // 16.
    if (g_PaintManager.OsFlags.WinXPOrLater)
    {
        const int nSide =
            std::max(std::max(::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE)) + 1, 18) - 2;
        info.m_sizeButton = CSize(nSide, nSide);
    }
    else
        info.m_sizeButton = CSize(::GetSystemMetrics(SM_CXSIZE) - 2, ::GetSystemMetrics(SM_CYSIZE) - 2);
    // The total must match what LayoutParts places: a 2-pixel lead plus extent + 2 for each part,
    // with a minimize box counting two parts. Horizontal 16x16 with minimize and close gives 2 +
    // 36 + 18 = 56 by 18.
    const int nAlong = bHorz ? info.m_sizeButton.cx : info.m_sizeButton.cy;
    const int nAcross = (bHorz ? info.m_sizeButton.cy : info.m_sizeButton.cx) + 2;
    int nTotal = 2;
    if ((info.m_nFlags & MDI_BUTTONS_INFO::MinimizeBox) != 0)
        nTotal += 2 * nAlong + 4;
    else if ((info.m_nFlags & MDI_BUTTONS_INFO::MaximizeBox) != 0)
        nTotal += nAlong + 2;
    if ((info.m_nFlags & MDI_BUTTONS_INFO::HelpBox) != 0)
        nTotal += nAlong + 2;
    if ((info.m_nFlags & MDI_BUTTONS_INFO::CloseEnabled) != 0)
        nTotal += nAlong + 2;
    info.m_sizeTotal = bHorz ? CSize(nTotal, nAcross) : CSize(nAcross, nTotal);
    // Filled is set only on this path, after a child was found, so IsFilled means the sizes above
    // are valid.
    info.m_nFlags |= MDI_BUTTONS_INFO::Filled;
}

// ---- the document button ----

HWND CExtBarMdiDocButton::GetChildHwnd() const
{
    // The stored handle is used while it still names a window. If it is null or stale, the child
    // is looked up afresh each call, so a dead child is never returned.
    if (m_hWndChild != nullptr && ::IsWindow(m_hWndChild))
        return m_hWndChild;
    if (m_pBar == nullptr)
        return nullptr;
    // In a menu bar, the bar's active MDI child. In any other bar, the active child of the MDI
    // client of that bar's docking frame, or none while the bar has no window.
    if (m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)))
        return static_cast<CExtMenuControlBar*>(m_pBar)->GetActiveMdiChild();
    // in another bar: the active child of the MDI client of its frame
    return CExtMenuControlBar::FindFrameActiveMdiChild(m_pBar->GetSafeHwnd() != nullptr ? m_pBar->GetDockingFrame()
                                                                                        : nullptr);
}

void CExtBarMdiDocButton::SetChildHwnd(HWND hWnd)
{
    // Setting the same handle again keeps the cached icon.
    if (hWnd == m_hWndChild)
        return;
    m_hWndChild = hWnd;
    // The icon cache belongs to the previous child, so it is dropped; GetCmdIcon then loads the
    // new child's icon on its next call.
    m_icon.Empty();
}

CExtCmdIcon* CExtBarMdiDocButton::GetCmdIcon() const
{
    // The cached icon is reused only while the stored child is alive. Otherwise the cache is
    // emptied and the icon is queried again from whatever GetChildHwnd returns.
    if (m_hWndChild != nullptr && ::IsWindow(m_hWndChild) && !m_icon.IsEmpty())
        return &m_icon;
    m_icon.Empty();
    const HWND hWndChild = GetChildHwnd();
    const HICON hIcon = hWndChild != nullptr ? QueryWindowIcon(hWndChild) : nullptr;
    if (hIcon == nullptr)
        return nullptr;
    // The child's icon is scaled to 16x16 into the cache; when scaling fails the button has no
    // icon and null is returned.
    const CExtCmdIcon source(hIcon, true);
    if (!m_icon.Scale(source, 16, 16))
        return nullptr;
    return &m_icon;
}

CWnd* CExtBarMdiDocButton::GetCommandTarget() const
{
    const HWND hWndChild = GetChildHwnd();
    if (hWndChild == nullptr)
        return nullptr;
    // A permanent CWnd is preferred, so the child's own framework object receives the calls.
    // Otherwise MFC's temporary wrapper for the handle is used, which is meant only for the
    // current message.
    CWnd* pChild = CWnd::FromHandlePermanent(hWndChild);
    return pChild != nullptr ? pChild : CWnd::FromHandle(hWndChild);
}

CSize CExtBarMdiDocButton::MeasureButton(CDC*, CSize, bool)
{
    const CExtCmdIcon* pIcon = GetCmdIcon();
    // The icon's size plus 3 pixels on each side; a 16x16 icon, or no icon at all, gives 22x22.
    // The result is also stored in m_size.
    CSize size = pIcon != nullptr ? pIcon->GetSize() : CSize(16, 16);
    size += CSize(6, 6);
    m_size = size;
    return size;
}

int CExtBarMdiDocButton::TrackDropDownMenu(CPoint point, bool bSelectFirst, bool bExtraFlag)
{
    // Outside a menu bar the button behaves as a plain bar button. In a menu bar it shows the
    // child's system menu through the bar, and it always returns -1.
    if (m_pBar == nullptr || !m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)))
        return CExtBarButton::TrackDropDownMenu(point, bSelectFirst, bExtraFlag);
    auto* pBar = static_cast<CExtMenuControlBar*>(m_pBar);
    const int nIndex = pBar->GetButtonIndex(this);
    // Asking again for the button whose menu is already tracking does nothing, so a second click
    // does not reopen the menu.
    if (CExtToolControlBar::g_bMenuTracking && pBar->GetMenuTrackingButton() == nIndex)
        return -1;
    // Any menu tracked in another bar is closed before the system menu opens.
    CExtToolControlBar::CancelTrackingInAllBars();
    BringFloatingFrameForward(true);
    CWnd* pChild = GetCommandTarget();
    if (pChild == nullptr)
        return -1;
    // The alignment depends on which dock bar holds the menu bar. Left and right swap their values
    // when the child lays out right to left; a top or floating bar keeps the default 4.
    const bool bChildRtl = (pChild->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    DWORD dwAlign = 4;
    switch (pBar->GetDockBarCtrlId())
    {
    case AFX_IDW_DOCKBAR_LEFT: dwAlign = bChildRtl ? 3 : 1; break;
    case AFX_IDW_DOCKBAR_RIGHT: dwAlign = bChildRtl ? 1 : 3; break;
    case AFX_IDW_DOCKBAR_BOTTOM: dwAlign = 6; break;
    default: break;
    }
    // With the extra flag set, the popup opens without animation.
    if (bExtraFlag)
        dwAlign |= CExtPopupMenuWnd::TRACK_NO_ANIMATION;
    // The button's rectangle in screen coordinates serves both as the anchor (its centre) and as
    // the area the popup is to keep clear.
    CRect rc = GetRect();
    pBar->ClientToScreen(&rc);
    const CPoint pt = rc.CenterPoint();
    const HWND hWndBar = pBar->GetSafeHwnd();
    // The system menu opens with an item selected however it was asked for,
    // by a click as by the keyboard.
    const bool bShown =
        pBar->TrackFrameSystemMenu(pChild, &pt, true, &rc, dwAlign, (m_nDocFlags & DocFlagSeparatePopup) == 0);
    // The bar's window is checked again after tracking, and nothing of the bar is touched if it is
    // gone.
    if (!::IsWindow(hWndBar))
        return -1;
    // KbSysMenuShown records whether the popup appeared; the bar clears it when it receives the
    // popup's menu-closed notification.
    pBar->m_nKeyboardState = bShown ? (pBar->m_nKeyboardState | CExtMenuControlBar::KbSysMenuShown)
                                    : (pBar->m_nKeyboardState & ~CExtMenuControlBar::KbSysMenuShown);
    if (bShown)
    {
        CExtToolControlBar::g_bMenuTracking = true;
        pBar->SetTrackedButton(nIndex);
    }
    return -1;
}

bool CExtBarMdiDocButton::OnMouseDblClick(CPoint point)
{
    // Only a document button with DocFlagSeparatePopup closes the child on a double-click;
    // SyncMdiButtons sets that flag when OptDocButtonCloses is on.
    if (IsDisabled() || (m_nDocFlags & DocFlagSeparatePopup) == 0 || m_pBar == nullptr)
        return false;
    const HWND hWndChild = GetChildHwnd();
    if (hWndChild == nullptr || !ExtIsSysMenuCloseEnabled(hWndChild))
        return false;
    // SC_CLOSE is posted, not sent, with the point in screen coordinates, so the close runs after
    // the click's own handling has returned.
    m_pBar->ClientToScreen(&point);
    ::PostMessageA(hWndChild, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(point.x, point.y));
    return true;
}

// Appends one item, a submenu holding the child's system menu. It fails when there is no popup, no
// child or no system menu.
bool CExtBarMdiDocButton::AddToPopupMenu(CExtPopupMenuWnd* pPopup)
{
    const HWND hWndChild = GetChildHwnd();
    const HMENU hSysMenu = hWndChild != nullptr ? ::GetSystemMenu(hWndChild, FALSE) : nullptr;
    if (pPopup == nullptr || hSysMenu == nullptr)
        return false;
    CString sText;
    // If loading fails or gives an empty text, the literal text is used.
    if (!g_ResourceManager->LoadString(sText, kStringActiveDocument) || sText.IsEmpty())
        sText = "Active document";
    CExtCmdIcon* pIcon = GetCmdIcon();
    if (!pPopup->ItemInsert(CExtPopupMenuWnd::CMD_POPUP, -1, sText, pIcon != nullptr ? pIcon->GetIcon() : nullptr))
        return false;
    // The item just inserted is the last one, so its submenu is found at count - 1.
    if (CExtPopupMenuWnd* pSub = pPopup->ItemGetPopup(pPopup->ItemGetCount() - 1))
        pSub->UpdateFromMenuHandle(hWndChild, hSysMenu, false, false, false);
    return true;
}

// ---- the right button ----

bool CExtBarMdiRightButton::GetInfo(CExtMenuControlBar::MDI_BUTTONS_INFO& info) const
{
    // The record is rebuilt and laid out within the button's current rectangle on each call.
    // Orientation follows the button's bar, and the result is IsFilled.
    if (m_pBar == nullptr || !m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)))
        return false;
    const bool bHorz = !IsInVertBar();
    static_cast<CExtMenuControlBar*>(m_pBar)->GetMdiButtonsInfo(info, const_cast<CExtBarMdiRightButton*>(this), bHorz);
    info.LayoutParts(GetRect(), bHorz);
    return info.IsFilled();
}

// The parts are measured only while the active child is maximised; in every other case the button
// shrinks to 1x1 and takes almost no room in the row.
CSize CExtBarMdiRightButton::MeasureButton(CDC*, CSize sizePreCalc, bool bHorz)
{
    CExtMenuControlBar::MDI_BUTTONS_INFO info;
    bool bMaximized = false;
    if (m_pBar != nullptr && m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)))
    {
        auto* pBar = static_cast<CExtMenuControlBar*>(m_pBar);
        pBar->GetActiveMdiChild(&bMaximized);
        if (bMaximized)
            pBar->GetMdiButtonsInfo(info, this, bHorz);
    }
    CSize size(1, 1);
    if (info.IsFilled())
    {
        size = info.m_sizeTotal;
        // Across the bar the size grows to the row's precalculated size: a 56x18 total in a
        // 22-pixel row gives 56x22.
        if (bHorz)
            size.cy = std::max(size.cy, sizePreCalc.cy);
        else
            size.cx = std::max(size.cx, sizePreCalc.cx);
    }
    m_size = size;
    return size;
}

// Takes a point in the bar's client coordinates. Returns the SC_ code of the part under it, or 0
// when there is none, and the part's rectangle if asked.
UINT CExtBarMdiRightButton::HitTestPart(CPoint point, CRect* prcPart) const
{
    CExtMenuControlBar::MDI_BUTTONS_INFO info;
    if (!GetInfo(info))
        return 0;
    // Empty rectangles belong to absent parts and are skipped, so a point can match only a
    // laid-out part.
    for (const PartCommand& part : kParts)
    {
        const CRect& rc = info.*part.pRect;
        if (!rc.IsRectEmpty() && rc.PtInRect(point))
        {
            if (prcPart != nullptr)
                *prcPart = rc;
            return part.nSysCmd;
        }
    }
    return 0;
}

// Each laid-out part is painted as a push button that carries its system command. The hover and
// pressed looks go only to the part under the cursor, not to the whole button.
void CExtBarMdiRightButton::PaintButton(CDC* pDC, bool bHorz)
{
    CExtMenuControlBar::MDI_BUTTONS_INFO info;
    if (pDC == nullptr || !GetInfo(info))
        return;
    // The cursor is read at paint time and turned into bar client coordinates, the same space the
    // parts were laid out in.
    CPoint ptCursor(-1, -1);
    ::GetCursorPos(&ptCursor);
    m_pBar->ScreenToClient(&ptCursor);
    const bool bPressed = (GetStyle() & TBBS_PRESSED) != 0;
    for (const PartCommand& part : kParts)
    {
        const CRect& rc = info.*part.pRect;
        if (rc.IsRectEmpty())
            continue;
        const bool bInside = rc.PtInRect(ptCursor) != FALSE;
        CExtPaintManager::PushButtonParams params(m_pBar, bHorz, rc, "", nullptr, true, IsHover() && bInside,
                                                  bPressed && bInside, false, true, false, false, false,
                                                  DT_CENTER | DT_VCENTER, nullptr, false, part.nSysCmd, false);
        g_PaintManager->PaintPushButton(*pDC, params);
    }
}

void CExtBarMdiRightButton::OnMouseClick(CPoint point, bool bDown)
{
    // Only the release acts; the press does nothing here.
    if (bDown)
        return;
    const UINT nPart = HitTestPart(point);
    CWnd* pChild = GetCommandTarget();
    if (nPart == 0 || pChild == nullptr)
        return;
    // The maximise part is never a system command: the MDI client, the child's parent, is asked to
    // restore the child with WM_MDIRESTORE.
    if (nPart == SC_MAXIMIZE)
    {
        const HWND hWndClient = ::GetParent(pChild->GetSafeHwnd());
        if (hWndClient != nullptr)
            ::SendMessageA(hWndClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(pChild->GetSafeHwnd()), 0);
        return;
    }
    CPoint ptScreen;
    ::GetCursorPos(&ptScreen);
    // Restore and minimize take the child out of the maximised state, which removes both MDI
    // buttons.
    if (nPart == SC_RESTORE || nPart == SC_MINIMIZE)
    {
        // gone at once, before the menu bar takes both buttons out
        SetVisible(false);
        // The first button is hidden only when it is the document button itself, not the right
        // button.
        CExtBarButton* pFirst = m_pBar->GetButton(0);
        if (pFirst != nullptr && pFirst->IsKindOf(RUNTIME_CLASS(CExtBarMdiDocButton)) &&
            !pFirst->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton)))
            pFirst->SetVisible(false);
    }
    // The part's system command is sent to the child with the cursor's screen position.
    pChild->SendMessage(WM_SYSCOMMAND, nPart, MAKELPARAM(ptScreen.x, ptScreen.y));
}

// The tip's id is the part's string id, and -1 means no part is under the point. The text is
// copied into a zero-filled buffer of length + 1; if allocation fails, the text is left to a
// callback.
INT_PTR CExtBarMdiRightButton::ToolHitTest(CPoint point, TOOLINFOA* pTI)
{
    CRect rcPart;
    const UINT nPart = HitTestPart(point, &rcPart);
    // Looks up the table entry for the part that was hit; the nPart == 0 test below covers a point
    // that hits no part.
    const PartCommand* pPart = std::find_if(std::begin(kParts), std::end(kParts),
                                            [nPart](const PartCommand& part) { return part.nSysCmd == nPart; });
    if (nPart == 0 || pPart == std::end(kParts))
        return -1;
    // a part without a text in the string table (help) still answers its
    // id; it just shows no tip
    CString sText;
    if (!g_ResourceManager->LoadString(sText, pPart->nStringId))
        sText.Empty();
    if (pTI != nullptr)
    {
        pTI->rect = rcPart;
        pTI->uId = pPart->nStringId;
        pTI->hwnd = m_pBar->GetSafeHwnd();
        auto* pszText = static_cast<char*>(std::calloc(static_cast<size_t>(sText.GetLength()) + 1, 1));
        if (pszText != nullptr)
            std::memcpy(pszText, LPCTSTR(sText), static_cast<size_t>(sText.GetLength()));
        pTI->lpszText = pszText != nullptr ? pszText : LPSTR_TEXTCALLBACKA;
    }
    return static_cast<INT_PTR>(pPart->nStringId);
}

// Returns the string id of the part under the point, or -1 when no part is there.
int CExtBarMdiRightButton::HelpHitTest(CPoint point)
{
    const UINT nPart = HitTestPart(point);
    for (const PartCommand& part : kParts)
        if (nPart != 0 && part.nSysCmd == nPart)
            return static_cast<int>(part.nStringId);
    return -1;
}

// Appends the child's caption commands as menu items addressed to the child window. A separator
// comes first unless the popup already ends with one.
bool CExtBarMdiRightButton::AddToPopupMenu(CExtPopupMenuWnd* pPopup)
{
    CExtMenuControlBar::MDI_BUTTONS_INFO info;
    if (pPopup == nullptr || !GetInfo(info))
        return false;
    const HWND hWndChild = info.m_pWndMdiChildFrame->GetSafeHwnd();
    const int nCount = pPopup->ItemGetCount();
    if (nCount == 0 || !pPopup->GetItemAt(nCount - 1).IsSeparator())
        pPopup->ItemInsert(CExtPopupMenuWnd::CMD_SEPARATOR);
    const auto add = [&](UINT nCmd) { pPopup->ItemInsert(nCmd, -1, nullptr, nullptr, hWndChild); };
    if ((info.m_nFlags & CExtMenuControlBar::MDI_BUTTONS_INFO::HelpBox) != 0)
        add(SC_CONTEXTHELP);
    if ((info.m_nFlags & CExtMenuControlBar::MDI_BUTTONS_INFO::MinimizeBox) != 0)
    {
        add(SC_MINIMIZE);
        add(SC_RESTORE);
    }
    // With a minimize box, the maximize box adds SC_MAXIMIZE after minimize and restore; without
    // one, it adds SC_RESTORE. Help, minimize, maximize and close styles give help, minimize,
    // restore, maximize, close.
    if ((info.m_nFlags & CExtMenuControlBar::MDI_BUTTONS_INFO::MaximizeBox) != 0)
        add((info.m_nFlags & CExtMenuControlBar::MDI_BUTTONS_INFO::MinimizeBox) != 0 ? SC_MAXIMIZE : SC_RESTORE);
    if ((info.m_nFlags & CExtMenuControlBar::MDI_BUTTONS_INFO::CloseEnabled) != 0)
        add(SC_CLOSE);
    return true;
}
