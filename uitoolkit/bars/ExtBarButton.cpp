// The bar button: state, measuring, painting, drop-down tracking, command
// delivery, tips, help and command-UI update of one tool bar item.
#include "uitoolkit/bars/ExtToolControlBar.h"

#include "framework/win/AfxRes.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtToolBarLayout.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <cstdlib>
#include <cstring>

// Registers runtime class data, which the IsKindOf tests in this file and dynamic creation by
// class name depend on.
IMPLEMENT_DYNCREATE(CExtBarButton, CObject)

namespace
{

// Only checks that a handle is set, not that it still names a window; IsLiveToolBar below asks the
// system with IsWindow instead.
bool HasBarWindow(const CExtToolControlBar* pBar)
{
    return pBar != nullptr && pBar->GetSafeHwnd() != nullptr;
}

// Null for a bar window outside every profile, which the command manager
// takes for its default profile.
LPCTSTR BarProfileName(const CExtToolControlBar* pBar)
{
    if (!HasBarWindow(pBar))
        return nullptr;
    return g_CmdManager->GetWindowProfileName(pBar->GetSafeHwnd());
}

bool IsLiveToolBar(const CExtToolControlBar* pBar)
{
    return pBar != nullptr && ::IsWindow(pBar->GetSafeHwnd());
}

} // namespace

CExtBarButton::CExtBarButton(CExtToolControlBar* pBar, UINT nCmdID, UINT nStyle) : m_pBar(pBar), m_nStyle(nStyle)
{
    // With both flags false, nID becomes both the command id and the effective id, and id 0 marks
    // the button as a separator; no relayout is asked for.
    SetCmdID(nCmdID, false, false);
}

CExtBarButton::~CExtBarButton()
{
    // Only a menu the button owns (FlagBOwnMenu, set through SetMenu) is destroyed, and only while
    // the handle still names a menu; a borrowed menu is left to its owner.
    if (m_hMenu != nullptr && (m_nFlagsB & FlagBOwnMenu) != 0 && ::IsMenu(m_hMenu))
        ::DestroyMenu(m_hMenu);
}

void CExtBarButton::SetFlagA(BYTE nBit, bool bOn)
{
    // Sets or clears every bit of nBit and nothing else; unlike SetFlagB it never syncs the
    // embedded control, so SetVisible and SetHover call SyncCtrlState themselves.
    m_nFlagsA = static_cast<BYTE>(bOn ? m_nFlagsA | nBit : m_nFlagsA & ~nBit);
}

void CExtBarButton::SetFlagB(BYTE nBit, bool bOn, bool bAlwaysSync)
{
    const BYTE nOld = m_nFlagsB;
    m_nFlagsB = static_cast<BYTE>(bOn ? m_nFlagsB | nBit : m_nFlagsB & ~nBit);
    // The control is resynced only when the byte really changed, unless bAlwaysSync forces it;
    // clearing a bit that is already clear leaves nOld equal and skips the sync.
    if (bAlwaysSync || nOld != m_nFlagsB)
        SyncCtrlState();
}

bool CExtBarButton::BarUsesLargeIcons() const
{
    // A separator or a button without a bar never reports large icons; the same rule holds for the
    // two tip checks below.
    return m_pBar != nullptr && !IsSeparator() && m_pBar->UseLargeIcons();
}

bool CExtBarButton::BarShowsTips() const
{
    return m_pBar != nullptr && !IsSeparator() && m_pBar->ShowTips();
}

bool CExtBarButton::BarShowsAccelInTips() const
{
    return m_pBar != nullptr && !IsSeparator() && m_pBar->ShowAccelInTips();
}

void CExtBarButton::SetCmdID(UINT nID, bool bEffectiveOnly, bool bRecalcLayout)
{
    // Computed before the assignment because it compares against the old effective id; an
    // unchanged id, or bRecalcLayout false, causes no relayout.
    const bool bLayout = bRecalcLayout && m_nEffectiveCmdID != nID;
    m_nEffectiveCmdID = nID;
    // With bEffectiveOnly only the id used for icon, tip and delivery changes (the auto-change
    // drop-down relies on this); otherwise id 0 turns the button into a separator and any other id
    // clears that style.
    if (!bEffectiveOnly)
    {
        m_nCmdID = nID;
        m_nStyle = nID == 0 ? m_nStyle | TBBS_SEPARATOR : m_nStyle & ~TBBS_SEPARATOR;
    }
    // Without a live bar window there is nothing to invalidate or lay out.
    if (!bLayout || !IsLiveToolBar(m_pBar))
        return;
    m_pBar->Invalidate(TRUE);
    // A new icon or text can change the button's size, so the frame lays out again; a bar without
    // a parent frame asks for the recalculation itself.
    CFrameWnd* pFrame = m_pBar->GetParentFrame();
    if (pFrame != nullptr)
        pFrame->RecalcLayout(TRUE);
    else
        m_pBar->RequestFrameRecalcLayout();
}

bool CExtBarButton::IsForceHorzLayout() const
{
    // A panel bar or FlagBForceHorz forces horizontal layout; MeasureButton and PaintButton
    // override their bHorz with it and GetDropDownRect uses it too.
    return (m_pBar != nullptr && m_pBar->IsPanelBar()) || (m_nFlagsB & FlagBForceHorz) != 0;
}

void CExtBarButton::SetEmbeddedCtrl(CWnd* pCtrl, bool bNotOwned)
{
    // The control it already holds stays as it is, only its ownership follows.
    if (m_pCtrl != nullptr && m_pCtrl != pCtrl)
    {
        if (::IsWindow(m_pCtrl->GetSafeHwnd()))
            m_pCtrl->DestroyWindow();
        // The ownership bit still describes the old control here; it is replaced only by the
        // SetFlagA call below, so this order must stay.
        if ((m_nFlagsA & FlagACtrlNotOwned) == 0)
            delete m_pCtrl;
    }
    m_pCtrl = pCtrl;
    SetFlagA(FlagACtrlNotOwned, bNotOwned);
}

void CExtBarButton::SetStyle(DWORD nStyle)
{
    m_nStyle = nStyle;
    // Dropping the pressed style also forgets that the press began on the arrow part, so a later
    // paint does not draw the arrow pushed.
    if ((nStyle & TBBS_PRESSED) == 0)
        m_nFlagsB &= static_cast<BYTE>(~FlagBPressedInArrow);
    // A separator style drops both ids, matching SetCmdID where id 0 adds the separator style.
    if ((nStyle & TBBS_SEPARATOR) != 0)
        m_nCmdID = m_nEffectiveCmdID = 0;
    SyncCtrlState();
}

void CExtBarButton::SetVisible(bool bOn)
{
    SetFlagA(FlagAVisible, bOn);
    SyncCtrlState();
}

void CExtBarButton::SetHover(bool bOn)
{
    SetFlagA(FlagAHover, bOn);
    SyncCtrlState();
}

bool CExtBarButton::IsCtrlWindowVisible() const
{
    return m_pCtrl != nullptr && ::IsWindow(m_pCtrl->GetSafeHwnd()) && (m_pCtrl->GetStyle() & WS_VISIBLE) != 0;
}

void CExtBarButton::SyncCtrlState()
{
    if (m_pCtrl == nullptr || !::IsWindow(m_pCtrl->GetSafeHwnd()))
        return;
    // The control is shown only while the button is visible, lacks TBBS_HIDDEN and IsCtrlShown
    // holds; its enabled state follows the button's disabled state.
    const bool bShow = IsVisible() && (m_nStyle & TBBS_HIDDEN) == 0 && IsCtrlShown();
    m_pCtrl->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    m_pCtrl->EnableWindow(!IsDisabled());
    // Button controls mirror the check state: 1 when pressed, 2 when indeterminate, else 0;
    // pressed wins when both hold.
    if (m_pCtrl->IsKindOf(RUNTIME_CLASS(CButton)))
        m_pCtrl->SendMessage(BM_SETCHECK, IsPressed() ? 1 : IsIndeterminate() ? 2 : 0);
}

void CExtBarButton::SetRect(const RECT& rc)
{
    m_rc = rc;
    if (m_pCtrl == nullptr || !::IsWindow(m_pCtrl->GetSafeHwnd()))
        return;
    // The control keeps its own size and is only moved: centred across the bar's thickness, e.g. a
    // 20 pixel high control in a 24 pixel high button of a horizontal bar lands 2 pixels below the
    // top.
    if (IsCtrlShown())
    {
        CRect rcCtrl;
        // Only the width and height of this screen rectangle are used, so its screen origin does
        // not matter.
        m_pCtrl->GetWindowRect(&rcCtrl);
        CPoint pt = m_rc.TopLeft();
        if (IsInVertBar())
            pt.x += (m_rc.Width() - rcCtrl.Width()) / 2;
        else
            pt.y += (m_rc.Height() - rcCtrl.Height()) / 2;
        m_pCtrl->SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // Synced even when the control is not shown, so a control that must stay hidden is hidden
    // here.
    SyncCtrlState();
}

CExtCmdItem* CExtBarButton::FindCmdItem(UINT nCmdID) const
{
    // Without a bar window no command is found, so text, tips, measuring and delivery treat the
    // button as unregistered.
    return HasBarWindow(m_pBar) ? g_CmdManager->FindCommand(BarProfileName(m_pBar), nCmdID) : nullptr;
}

CString CExtBarButton::GetText() const
{
    if (IsSeparator())
        return CString();
    // The text comes from m_nCmdID, not the effective id, so an auto-changed button keeps its
    // label.
    const CExtCmdItem* pItem = FindCmdItem(m_nCmdID);
    return pItem != nullptr ? kxtoolbar::CutAtTab(pItem->m_sToolbarText) : CString();
}

CRect CExtBarButton::GetDropDownRect() const
{
    const CRect rc = GetRect();
    // Vertical only when the bar is docked vertically and nothing forces horizontal layout; a
    // button without a bar counts as horizontal.
    const bool bHorz = IsForceHorzLayout() || m_pBar == nullptr || !m_pBar->IsDockedVertically();
    bool bRightToLeft = false;
    if (m_pBar != nullptr && m_pBar->GetSafeHwnd() != nullptr)
    {
        // Right-to-left comes from the bar's own style, or, for a bar outside any dock bar, from
        // its parent's.
        bRightToLeft = (m_pBar->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
        CWnd* pParent = m_pBar->GetParent();
        if (!bRightToLeft && m_pBar->m_pDockBar == nullptr && pParent != nullptr)
            bRightToLeft = (pParent->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    }
    const int n = kxtoolbar::kArrowPartExtent;
    // Vertically the arrow is a strip kArrowPartExtent high along the bottom; horizontally a strip
    // that wide at the right edge, or at the left for right-to-left layout.
    if (!bHorz)
        return CRect(rc.left, rc.bottom - n, rc.right, rc.bottom);
    return bRightToLeft ? CRect(rc.left, rc.top, rc.left + n, rc.bottom)
                        : CRect(rc.right - n, rc.top, rc.right, rc.bottom);
}

void CExtBarButton::SetMenu(HMENU hMenu, bool bFirstSubmenu, bool bOwnMenu)
{
    // Given again, the menu it holds is kept rather than left dead in its place.
    if (m_hMenu != nullptr && m_hMenu != hMenu && (m_nFlagsB & FlagBOwnMenu) != 0 && ::IsMenu(m_hMenu))
        ::DestroyMenu(m_hMenu);
    m_hMenu = hMenu;
    // A null menu only releases the old one; the first-submenu and disabled state stay as they
    // were.
    if (hMenu == nullptr)
        return;
    // The menu's commands are registered in the bar's profile so the drop-down finds their texts
    // and icons.
    if (HasBarWindow(m_pBar))
        g_CmdManager->LoadMenuCommands(BarProfileName(m_pBar), hMenu, false, true, true);
    SetFlagA(FlagAFirstSubmenu, bFirstSubmenu);
    // A button carrying a menu is made enabled; the ownership bit is set directly, without the
    // control sync SetFlagB would do.
    m_nStyle &= ~TBBS_DISABLED;
    m_nFlagsB = static_cast<BYTE>(bOwnMenu ? m_nFlagsB | FlagBOwnMenu : m_nFlagsB & ~FlagBOwnMenu);
}

bool CExtBarButton::CanTrackMenu(bool) const
{
    // The chevron counts as trackable even without a menu; the parameter is ignored.
    return m_hMenu != nullptr || IsKindOf(RUNTIME_CLASS(CExtBarContentExpandButton));
}

CExtCmdIcon* CExtBarButton::GetCmdIcon() const
{
    // Icons need a profile name, so a bar without a window, or one in no profile, yields no icon.
    LPCTSTR pszProfile = BarProfileName(m_pBar);
    return pszProfile != nullptr ? g_CmdManager->GetCommandIcon(pszProfile, m_nEffectiveCmdID) : nullptr;
}

CWnd* CExtBarButton::GetCommandTarget() const
{
    if (m_pBar == nullptr)
        return nullptr;
    CWnd* pOwner = m_pBar->GetOwner();
    // Commands and menus go to the bar's owner, falling back to its parent.
    return pOwner != nullptr ? pOwner : m_pBar->GetParent();
}

CSize CExtBarButton::MeasureButton(CDC* pDC, CSize sizePreCalc, bool bHorz)
{
    if (IsForceHorzLayout())
        bHorz = true;
    // A shown embedded control sets the size: its width, and its height raised to the offered
    // height, e.g. 120x18 with sizePreCalc.cy 22 gives 120x22.
    if (m_pCtrl != nullptr && ::IsWindow(m_pCtrl->GetSafeHwnd()) && IsCtrlShown())
    {
        CRect rc;
        m_pCtrl->GetWindowRect(&rc);
        m_size = CSize(rc.Width(), std::max<int>(rc.Height(), sizePreCalc.cy));
        return m_size;
    }
    kxtoolbar::ButtonFace face;
    MeasureFace(pDC, face);
    // Either way the result is cached in m_size.
    m_size = kxtoolbar::MeasureButtonFace(face, sizePreCalc, bHorz);
    return m_size;
}

void CExtBarButton::MeasureFace(CDC* pDC, kxtoolbar::ButtonFace& face) const
{
    // The arrow part is measured only for drop-downs outside a menu bar.
    face.bArrowPart = CanTrackMenu(false) && m_pBar != nullptr && !m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar));
    face.bSeparator = IsSeparator();
    // A separator's id 0 names no command: what measures it as a command
    // (a slider with id 0) keeps the size it was offered.
    face.bRegistered = !face.bSeparator && FindCmdItem(m_nEffectiveCmdID) != nullptr;
    if (face.bSeparator)
        return;
    // An empty or missing icon leaves face.sizeIcon as ButtonFace initialises it.
    if (const CExtCmdIcon* pIcon = GetCmdIcon(); pIcon != nullptr && !pIcon->IsEmpty())
        face.sizeIcon = pIcon->GetSize();
    face.bLargeIcons = BarUsesLargeIcons();
    const CString sText = kxtoolbar::StripMnemonics(GetText());
    // Text is measured as one line in the DC's current font after StripMnemonics; without a DC the
    // text size stays at its default.
    if (!sText.IsEmpty() && pDC != nullptr)
    {
        CRect rcText(0, 0, 0, 0);
        pDC->DrawText(sText, &rcText, DT_CALCRECT | DT_SINGLELINE);
        face.sizeText = rcText.Size();
    }
}

bool CExtBarButton::AddToPopupMenu(CExtPopupMenuWnd* pPopup)
{
    // An embedded control is asked first; a nonzero reply to g_nMsgPutToPopupMenu means it put
    // itself into the popup and the button adds nothing.
    if (m_pCtrl != nullptr && ::IsWindow(m_pCtrl->GetSafeHwnd()) &&
        m_pCtrl->SendMessage(CExtControlBar::g_nMsgPutToPopupMenu, reinterpret_cast<WPARAM>(pPopup)) != 0)
        return true;
    CWnd* pTarget = GetCommandTarget();
    const HWND hWndTarget = pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr;
    // A drop-down becomes a submenu item built from m_hMenu, labelled with the menu text or, when
    // that is empty, the tool bar text.
    if (CanTrackMenu(false))
    {
        const CExtCmdItem* pItem = FindCmdItem(m_nCmdID);
        CString sText;
        if (pItem != nullptr)
            sText = pItem->m_sMenuText.IsEmpty() ? pItem->m_sToolbarText : pItem->m_sMenuText;
        CExtCmdIcon* pIcon = GetCmdIcon();
        const HICON hIcon = pIcon != nullptr && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr;
        if (!pPopup->ItemInsert(CExtPopupMenuWnd::CMD_POPUP, -1, sText, hIcon))
            return false;
        // The item was appended with index -1, so it is the last one.
        CExtPopupMenuWnd* pSub = pPopup->ItemGetPopup(pPopup->ItemGetCount() - 1);
        if (pSub != nullptr)
            pSub->UpdateFromMenuHandle(hWndTarget, m_hMenu, IsFirstSubmenu(), false, false);
        // In palette popups the submenu opens to the side.
        if ((pPopup->TrackFlagsGet() & CExtPopupMenuWnd::TRACK_PALETTE) != 0)
            pPopup->GetItemAt(pPopup->ItemGetCount() - 1)
                .SetStateBit(CExtPopupMenuWnd::MENUITEMDATA::STATE_SUBMENU_SIDE, true);
        return true;
    }
    // In a palette popup a plain button becomes an own item carrying the button's checked and
    // enabled state, not the command's.
    if ((pPopup->TrackFlagsGet() & CExtPopupMenuWnd::TRACK_PALETTE) != 0 && !IsSeparator())
    {
        const CExtCmdItem* pItem = FindCmdItem(m_nEffectiveCmdID);
        const CString sText = GetText();
        CExtCmdIcon* pIcon = GetCmdIcon();
        const HICON hIcon = pIcon != nullptr && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr;
        // Empty text is passed as null; the check value is 1 only when TBBS_CHECKED is set.
        if (!pPopup->InsertItemWithIcon(m_nEffectiveCmdID, -1, sText.IsEmpty() ? nullptr : LPCTSTR(sText), nullptr,
                                        hIcon, true, (m_nStyle & TBBS_CHECKED) != 0 ? 1 : 0, hWndTarget))
            return false;
        const int nLast = pPopup->ItemGetCount() - 1;
        // an own item: the button's state, not the command's update,
        // enables it
        CExtPopupMenuWnd::MENUITEMDATA& mi = pPopup->GetItemAt(nLast);
        // Items with id 0 keep whatever enabled bit the popup gave them.
        if (m_nEffectiveCmdID != 0)
            mi.SetExtraBit(CExtPopupMenuWnd::MENUITEMDATA::EXTRA_ENABLED, !IsDisabled());
        mi.SetExtraBit(CExtPopupMenuWnd::MENUITEMDATA::EXTRA_OWN_ITEM, true);
        if (pItem != nullptr && !pItem->m_sTipTool.IsEmpty())
            mi.SetTipText(pItem->m_sTipTool);
        return true;
    }
    // Anything else, separators included, becomes an item for the effective id.
    return pPopup->ItemInsert(m_nEffectiveCmdID, -1);
}

void CExtBarButton::PaintButton(CDC* pDC, bool bHorz)
{
    if (IsForceHorzLayout())
        bHorz = true;
    // A shown embedded control paints itself.
    if (m_pCtrl != nullptr && IsCtrlShown())
        return;
    // Nothing is drawn for an empty rectangle, an invisible or hidden button, or one outside the
    // DC's clip area.
    if (m_rc.right <= m_rc.left || m_rc.bottom <= m_rc.top || !IsVisible() || (m_nStyle & TBBS_HIDDEN) != 0 ||
        !pDC->RectVisible(&m_rc))
        return;
    const bool bPushed = IsPressed();
    const bool bEnabled = !IsDisabled();
    // Hover is suppressed while any menu is tracked, so only the tracked button looks active;
    // IsMenuTracked alone still counts as hover.
    const bool bHover =
        (IsHover() || IsMenuTracked()) && !CExtToolControlBar::g_bMenuTracking && !IsPopupTrackingActive();
    // The face is drawn transparent unless the button is enabled and hovered or pushed, e.g. a
    // disabled button under the mouse stays transparent.
    const bool bTransparent = !(bEnabled && (bHover || bPushed));
    const bool bDropDown = CanTrackMenu(false) && !m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar));
    CExtCmdIcon iconLarge;
    // iconLarge must outlive PaintPushButton, since pIcon may point at it.
    CExtCmdIcon* pIcon = GetPaintIcon(iconLarge);
    const CString sText = GetText();
    CFont* pFont = m_pBar->GetBarFont(!bHorz);
    CExtPaintManager::PushButtonParams params(
        this, bHorz, m_rc, sText, pIcon, true, bHover, bPushed, IsIndeterminate(), bEnabled, true, false, false,
        CExtPaintManager::PushButtonParams::AlignCenter | CExtPaintManager::PushButtonParams::AlignVCenter,
        pFont != nullptr ? static_cast<HFONT>(pFont->GetSafeHandle()) : nullptr, bDropDown, 0, bTransparent);
    if (IsSeparatedDropDown())
    {
        params.SeparateDropDown = true;
        // The arrow of a separated drop-down is drawn pushed only when the press began on it, or
        // while menus are tracked, and the button is pushed.
        if (((m_nFlagsB & FlagBPressedInArrow) != 0 || CExtToolControlBar::g_bMenuTracking) && bPushed)
            params.DropDownPushed = true;
    }
    params.IconEffectColor = GetIconCustomColor(pDC);
    g_PaintManager->PaintPushButton(*pDC, params);
}

CExtCmdIcon* CExtBarButton::GetPaintIcon(CExtCmdIcon& iconLarge) const
{
    CExtCmdIcon* pIcon = GetCmdIcon();
    // In large-icon mode the icon is scaled to twice its size into the caller's iconLarge, e.g.
    // 16x16 to 32x32; if scaling fails the normal icon is used.
    if (pIcon != nullptr && !pIcon->IsEmpty() && BarUsesLargeIcons())
    {
        const CSize size = pIcon->GetSize();
        if (iconLarge.Scale(*pIcon, size.cx * 2, size.cy * 2))
            return &iconLarge;
    }
    return pIcon;
}

COLORREF CExtBarButton::GetIconCustomColor(CDC*) const
{
    return m_pBar != nullptr ? m_pBar->GetIconCustomColor() : static_cast<COLORREF>(-1);
}

void CExtBarButton::ShowStatusText(UINT nCmdID) const
{
    CExtControlBar::ShowCommandStatusText(GetCommandTarget(), nCmdID);
}

void CExtBarButton::OnHoverChanged(CPoint point, bool bOn, bool& bSuspendTips)
{
    bSuspendTips = false;
    // Without a live bar nothing happens and tips stay allowed.
    if (!IsLiveToolBar(m_pBar))
        return;
    const HWND hWndBar = m_pBar->GetSafeHwnd();
    // the bar's own docking frame decides: a frame around it in help mode
    // still wants to know what the mouse covers
    const CFrameWnd* pFrame = CExtDockBar::GetBarDockingFrame(m_pBar);
    // Unless the bar's docking frame is in help mode or a popup is tracking, listeners hear that
    // the button was covered or uncovered and may ask to suppress tips.
    if ((pFrame == nullptr || !pFrame->m_bHelpMode) && !IsPopupTrackingActive())
    {
        CExtPopupMenuWnd::ItemCoveringNotice notice;
        notice.m_pBarButton = this;
        notice.m_nCode = bOn ? CExtPopupMenuWnd::ItemCoveringNotice::CODE_COVERED
                             : CExtPopupMenuWnd::ItemCoveringNotice::CODE_UNCOVERED;
        notice.Notify();
        bSuspendTips = (notice.m_nFlags & CExtPopupMenuWnd::ItemCoveringNotice::SUPPRESS_TIPS) != 0;
        // A listener may have destroyed the bar, so its handle, saved before the notice, is
        // checked before anything else touches it.
        if (!::IsWindow(hWndBar))
            return;
    }
    // Leaving the button restores the idle status text and releases mouse capture.
    if (!bOn)
    {
        ShowStatusText(AFX_IDS_IDLEMESSAGE);
        CExtMouseCaptureSink::ReleaseCapture();
        return;
    }
    // While menus are tracked, entering a drop-down moves tracking to it.
    if (CExtToolControlBar::g_bMenuTracking)
    {
        TrackDropDownMenu(point, false, false);
        return;
    }
    // Menu bar buttons, the chevron and ids that are zero or negative as int show the idle text;
    // others show their effective command's status text.
    const bool bIdle = m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)) ||
                       IsKindOf(RUNTIME_CLASS(CExtBarContentExpandButton)) || static_cast<int>(m_nCmdID) <= 0;
    ShowStatusText(bIdle ? AFX_IDS_IDLEMESSAGE : m_nEffectiveCmdID);
    // The bar takes capture only while no embedded control window is visible.
    if (!IsCtrlWindowVisible())
        static_cast<CExtMouseCaptureSink*>(m_pBar)->SetCapture(hWndBar);
}

void CExtBarButton::OnMouseClick(CPoint point, bool bDown)
{
    // bOnArrow uses the current point; a disabled button reacts only to the arrow of a button with
    // a drop-down menu.
    bool bOnArrow = IsSeparatedDropDown() && GetDropDownRect().PtInRect(point);
    if (IsDisabled() && !(HasDropDownMenu() && bOnArrow))
        return;
    if (bDown)
    {
        // A press closes any menu tracked in any bar and forgets an earlier arrow press.
        CExtToolControlBar::CancelTrackingInAllBars();
        m_nFlagsB &= static_cast<BYTE>(~FlagBPressedInArrow);
        if (IsSeparatedDropDown())
        {
            // On a separated drop-down only an arrow press opens the menu; a body press just shows
            // status text and the command follows on release.
            if (bOnArrow)
                m_nFlagsB |= FlagBPressedInArrow;
            else
            {
                ShowStatusText(m_nCmdID);
                return;
            }
        }
        // A drop-down opens on press, tracking only the visible items.
        if (CanTrackMenu(false))
        {
            CExtToolControlBar::g_bMenuTrackingExpanded = false;
            TrackDropDownMenu(point, false, false);
            return;
        }
        ShowStatusText(m_nCmdID);
        return;
    }
    ShowStatusText(AFX_IDS_IDLEMESSAGE);
    // the release counts on the arrow only when the press began there too
    bOnArrow = bOnArrow && (m_nFlagsB & FlagBPressedInArrow) != 0;
    m_nFlagsB &= static_cast<BYTE>(~FlagBPressedInArrow);
    // Drop-downs already acted on press, and an arrow release delivers nothing.
    if ((CanTrackMenu(false) && !IsSeparatedDropDown()) || bOnArrow)
        return;
    // With a visible control no command is sent; a capture held by the bar is ended with
    // WM_CANCELMODE.
    if (IsCtrlWindowVisible())
    {
        if (::GetCapture() == m_pBar->GetSafeHwnd())
            m_pBar->SendMessage(WM_CANCELMODE);
        return;
    }
    DeliverCommand();
}

void CExtBarButton::BringFloatingFrameForward(bool bParentFrame) const
{
    // Only floating bars are raised; callers must pass a bar, as it is dereferenced here.
    if (!m_pBar->IsFloating())
        return;
    CWnd* pTop = m_pBar->GetTopLevelParent();
    const HWND hWndForeground = ::GetForegroundWindow();
    // The top-level window is activated unless it, or a child of it, is already the foreground
    // window.
    if (pTop != nullptr && hWndForeground != pTop->GetSafeHwnd() && !::IsChild(pTop->GetSafeHwnd(), hWndForeground))
        pTop->SetForegroundWindow();
    CFrameWnd* pFrame = bParentFrame ? m_pBar->GetParentFrame() : CExtDockBar::GetBarDockingFrame(m_pBar);
    if (pFrame != nullptr)
        pFrame->BringWindowToTop();
}

DWORD CExtBarButton::PrepareTracking(CPoint& point, CRect& rcExclude, DWORD dwFlags, bool bSelectFirst,
                                     bool bExtraFlag) const
{
    // Both the button rectangle and the point are converted from bar client to screen coordinates
    // in place; the rectangle is the area the popup must keep clear.
    rcExclude = GetRect();
    m_pBar->ClientToScreen(&rcExclude);
    m_pBar->ClientToScreen(&point);
    if (bSelectFirst)
        dwFlags |= CExtPopupMenuWnd::TRACK_SELECT_FIRST;
    if (CExtToolControlBar::g_bMenuTrackingExpanded)
        dwFlags |= CExtPopupMenuWnd::TRACK_SHOW_ALL;
    if (bExtraFlag)
        dwFlags |= CExtPopupMenuWnd::TRACK_NO_ANIMATION;
    return dwFlags;
}

bool CExtBarButton::StartTracking(int nIndex, bool& bWasTracking) const
{
    // A click on the button whose menu is already open does not reopen it.
    if (CExtToolControlBar::g_bMenuTracking && m_pBar->GetMenuTrackingButton() == nIndex)
        return false;
    // The flag is read before CancelTrackingInAllBars so callers can put it back afterwards.
    bWasTracking = CExtToolControlBar::g_bMenuTracking;
    CExtToolControlBar::CancelTrackingInAllBars();
    return true;
}

void CExtBarButton::ShowPopup(CExtPopupMenuWnd* pPopup, DWORD dwFlags, CPoint point, const CRect& rcExclude, int nIndex)
{
    // the popup deletes itself when it cannot be shown
    if (!pPopup->TrackPopupMenu(dwFlags, point.x, point.y, &rcExclude, m_pBar,
                                &CExtToolControlBar::TrackedButtonPaintCallback, nullptr, true))
    {
        // The popup is not deleted here, because it already deleted itself.
        CExtToolControlBar::CancelTrackingInAllBars();
        return;
    }
    // Only a shown popup marks tracking as active and records this button as the tracked one.
    CExtToolControlBar::g_bMenuTracking = true;
    m_pBar->SetTrackedButton(nIndex);
}

int CExtBarButton::TrackDropDownMenu(CPoint point, bool bSelectFirst, bool bExtraFlag)
{
    // Disabled buttons still track when they have a drop-down menu; every path of this method
    // returns -1.
    if (IsDisabled() && !HasDropDownMenu())
        return -1;
    // A button with a control window hands tracking to the control, passing itself and the
    // select-first flag.
    if (m_pCtrl != nullptr && ::IsWindow(m_pCtrl->GetSafeHwnd()))
    {
        m_pCtrl->SendMessage(CExtToolControlBar::g_nMsgContinueTrackMenu, reinterpret_cast<WPARAM>(this),
                             bSelectFirst ? 1 : 0);
        return -1;
    }
    if (!CanTrackMenu(false) || !IsLiveToolBar(m_pBar))
        return -1;
    const int nIndex = m_pBar->GetButtonIndex(this);
    bool bWasTracking = false;
    if (!StartTracking(nIndex, bWasTracking))
        return -1;
    BringFloatingFrameForward();
    CWnd* pTarget = GetCommandTarget();
    const HWND hWndTarget = pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr;
    auto* pPopup = new CExtPopupMenuWnd;
    // The popup has not been shown yet, so a failed build deletes it here.
    if (!pPopup->UpdateFromMenuHandle(hWndTarget, m_hMenu, IsFirstSubmenu(), true, false))
    {
        delete pPopup;
        return -1;
    }
    if (IsAppendMdiWindows())
        pPopup->AddMoreWindowsItems(pTarget);
    CExtToolControlBar::g_bMenuTracking = bWasTracking;
    CRect rcExclude;
    DWORD dwFlags = PrepareTracking(point, rcExclude,
                                    GetTrackAlignment() | CExtPopupMenuWnd::TRACK_OWNER_DRAW |
                                        CExtPopupMenuWnd::TRACK_COMBINE_BY_THEME,
                                    bSelectFirst, bExtraFlag);
    m_pBar->SetTrackedButton(nIndex);
    const HWND hWndBar = m_pBar->GetSafeHwnd();
    // Auto-change buttons run their own modal loop without posting a command, except in frame help
    // mode where the normal path runs.
    if (IsAutoChangeID() && !CExtControlBar::IsFrameHelpMode(m_pBar))
    {
        CExtToolControlBar::g_bMenuTracking = true;
        dwFlags |= CExtPopupMenuWnd::TRACK_OWN_LOOP | CExtPopupMenuWnd::TRACK_NO_CMD_POST;
        UINT nResult = 0;
        if (!pPopup->TrackPopupMenu(dwFlags, point.x, point.y, &rcExclude, m_pBar,
                                    &CExtToolControlBar::TrackedButtonPaintCallback, &nResult, true))
        {
            // The bar can be destroyed during the loop, so the saved handle is checked before each
            // use.
            if (::IsWindow(hWndBar))
                CExtToolControlBar::CancelTrackingInAllBars();
            return -1;
        }
        if (::IsWindow(hWndBar) && nResult != 0)
        {
            // The chosen id becomes only the effective id, so the label from m_nCmdID stays while
            // the icon and delivered command change, and the command UI of the button is
            // refreshed.
            SetCmdID(nResult, true, true);
            DeliverCommand();
            if (::IsWindow(hWndBar))
                m_pBar->UpdateButtonCmdUI(m_pBar->GetButtonIndex(this));
        }
        return -1;
    }
    ShowPopup(pPopup, dwFlags, point, rcExclude, nIndex);
    return -1;
}

LRESULT CExtBarButton::DeliverCommand()
{
    // Ids that are zero or negative as int deliver nothing; otherwise the effective id's command
    // is delivered from the bar, and 0 is returned either way.
    if (static_cast<int>(m_nCmdID) <= 0)
        return 0;
    CExtCmdItem* pItem = FindCmdItem(m_nEffectiveCmdID);
    if (pItem != nullptr)
        pItem->DeliverFromWindow(m_pBar, true);
    return 0;
}

INT_PTR CExtBarButton::ToolHitTest(CPoint, TOOLINFOA* pTI)
{
    // Tips need a bar that shows them and a command with tip text.
    if (!BarShowsTips())
        return -1;
    const CExtCmdItem* pItem = FindCmdItem(m_nEffectiveCmdID);
    if (pItem == nullptr || pItem->m_sTipTool.IsEmpty())
        return -1;
    if (pTI != nullptr)
    {
        pTI->rect = GetRect();
        pTI->uId = m_nEffectiveCmdID;
        pTI->hwnd = m_pBar->GetSafeHwnd();
        const int nLength = pItem->m_sTipTool.GetLength();
        // calloc zero-fills length + 1 bytes, so the copy keeps its terminator; if allocation
        // fails LPSTR_TEXTCALLBACKA is set instead.
        auto* pszText = static_cast<char*>(std::calloc(static_cast<size_t>(nLength) + 1, 1));
        if (pszText != nullptr)
            std::memcpy(pszText, LPCTSTR(pItem->m_sTipTool), static_cast<size_t>(nLength));
        pTI->lpszText = pszText != nullptr ? pszText : LPSTR_TEXTCALLBACKA;
    }
    return static_cast<INT_PTR>(m_nEffectiveCmdID);
}

int CExtBarButton::HelpHitTest(CPoint point)
{
    if (IsSeparator())
        return -1;
    // A plain button answers with its own command id when registered, else -1.
    if (!CanTrackMenu(false))
        return FindCmdItem(m_nCmdID) != nullptr ? static_cast<int>(m_nCmdID) : -1;
    const CFrameWnd* pFrame = CExtDockBar::GetBarDockingFrame(m_pBar);
    // A drop-down outside help mode answers -3; in help mode its menu opens and the help loop's
    // result is returned.
    if (pFrame == nullptr || !pFrame->m_bHelpMode)
        return -3;
    TrackDropDownMenu(point, false, false);
    return CExtToolControlBar::ContextHelpLoop(m_pBar);
}

void CExtBarButton::OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler, int nIndex)
{
    // Separators and drop-downs of a menu bar take no command UI update.
    if (IsSeparator() || (CanTrackMenu(false) && m_pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar))))
        return;
    CExtToolControlBar::CExtToolControlBarCmdUI state;
    state.m_pOther = m_pBar;
    state.m_nIndex = static_cast<UINT>(nIndex);
    state.m_nIndexMax = static_cast<UINT>(m_pBar->GetButtonsCount());
    // The update uses m_nCmdID, not the effective id, and reports this button's index within the
    // bar's count.
    state.m_nID = m_nCmdID;
    state.DoUpdate(pTarget, bDisableIfNoHandler);
}

bool CExtBarButton::IsSelfPainted() const
{
    return !IsSeparator() && (m_pCtrl == nullptr || m_pCtrl->GetSafeHwnd() == nullptr);
}

void CExtBarButton::Redraw(bool bUpdateNow)
{
    if (m_pBar == nullptr)
        return;
    // Only a visible, non-hidden button is invalidated; painting at once needs a live window.
    if (IsVisible() && (m_nStyle & TBBS_HIDDEN) == 0)
        m_pBar->InvalidateButton(m_pBar->GetButtonIndex(this));
    if (bUpdateNow && IsLiveToolBar(m_pBar))
        m_pBar->UpdateWindow();
}

UINT CExtBarButton::GetTrackAlignment() const
{
    // Floating bars and buttons without a bar get 4; docked bars map left to 1, right to 3, bottom
    // to 6 and any other dock bar to 4.
    if (m_pBar == nullptr || m_pBar->IsFloating())
        return 4;
    if (m_pBar->m_pDockBar != nullptr)
    {
        switch (m_pBar->GetDockBarCtrlId())
        {
        case AFX_IDW_DOCKBAR_LEFT: return 1;
        case AFX_IDW_DOCKBAR_RIGHT: return 3;
        case AFX_IDW_DOCKBAR_BOTTOM: return 6;
        default: return 4;
        }
    }
    // A dialog-hosted bar has no dock bar, so its own docked side decides, with 4 for the top or
    // none.
    if (m_pBar->IsDialogHosted())
    {
        if (m_pBar->IsDockedAtRight())
            return 3;
        if (m_pBar->IsDockedAtLeft())
            return 1;
        if (m_pBar->IsDockedAtBottom())
            return 6;
    }
    return 4;
}
