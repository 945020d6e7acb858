// The colour button of a tool bar and the chevron that offers the buttons
// that do not fit.
#include "uitoolkit/bars/ExtToolControlBar.h"

#include "framework/win/AfxRes.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupColorMenuWnd.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/core/ExtToolBarLayout.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CExtBarColorButton, CExtBarButton)
IMPLEMENT_DYNCREATE(CExtBarContentExpandButton, CExtBarButton)

namespace
{

// Toolkit strings that the application's string table does not carry.
constexpr UINT kIdsBarsMenuShowHidePanels = 30009;
// Text of the chevron's tip; the default below is used when the resource manager has no such
// string.
constexpr UINT kIdsWhereAreButtons = 30045;
// The chevron's bars submenu and its menu: the frame's handler tells them
// apart by these.
constexpr WORD kChevronMenuEvent = 12;
constexpr WORD kChevronBarsEvent = 13;
constexpr WORD kChevronBarsFill = 14;
// Passed with each chevron menu event as its source message, together with the chevron's pointer.
constexpr UINT kChevronSourceMessage = 161;

// Falls back to lpszDefault both when loading fails and when the loaded string is empty.
CString ToolkitString(UINT nID, LPCTSTR lpszDefault)
{
    CString s;
    if (!g_ResourceManager->LoadString(s, nID) || s.IsEmpty())
        s = lpszDefault;
    return s;
}

// Builds a zero-filled copy with room for the terminator; if allocation fails the tool asks for
// its text later through LPSTR_TEXTCALLBACKA.
LPSTR CopyTipText(const CString& sText)
{
    const int nLength = sText.GetLength();
    auto* psz = static_cast<char*>(std::calloc(static_cast<size_t>(nLength) + 1, 1));
    if (psz == nullptr)
        return LPSTR_TEXTCALLBACKA;
    std::memcpy(psz, LPCTSTR(sText), static_cast<size_t>(nLength));
    return psz;
}

} // namespace

// ---- colour button ----

CExtBarColorButton::CExtBarColorButton(CExtToolControlBar* pBar, UINT nCmdID, UINT nStyle, COLORREF clrSelected,
                                       COLORREF clrDefault, LPARAM lNotifyParam)
    : CExtBarButton(pBar, nCmdID, nStyle), m_clrSelected(clrSelected), m_clrDefault(clrDefault),
      m_lNotifyParam(lNotifyParam)
{
    // The command's icon shows the initial selected colour at once; without a bar RefreshColorIcon
    // does nothing.
    RefreshColorIcon();
}

void CExtBarColorButton::MakeColorIcon(HICON* phIcon) const
{
    // The icon kind picks a framed sample, a letter drawn in the selected colour, or a plain
    // sample for any other kind.
    switch (m_nIconKind)
    {
    case IconFramedColorSample: *phIcon = CExtPaintManager::CreateFramedColorSampleIcon(m_clrSelected); break;
    case IconColorLetter:
    {
        LOGFONTA lf = {};
        g_PaintManager->FontBold.GetLogFont(&lf);
        // The letter uses the toolkit's bold font half again as tall, e.g. a height of -12 becomes
        // -18, at weight 900.
        lf.lfHeight = ::MulDiv(lf.lfHeight, 3, 2);
        lf.lfWeight = 900;
        ::lstrcpynA(lf.lfFaceName, "Times New Roman", LF_FACESIZE);
        const HFONT hFont = ::CreateFontIndirectA(&lf);
        *phIcon = CExtPaintManager::CreateColorLetterIcon(m_clrSelected, hFont, 'A');
        // The font is released once the icon has been made.
        if (hFont != nullptr)
            ::DeleteObject(hFont);
        break;
    }
    default: *phIcon = CExtPaintManager::CreateColorSampleIcon(m_clrSelected); break;
    }
}

void CExtBarColorButton::RefreshColorIcon()
{
    if (m_pBar == nullptr)
        return;
    HICON hIcon = nullptr;
    MakeColorIcon(&hIcon);
    if (hIcon == nullptr)
        return;
    // The icon becomes the command icon of GetCmdID(true) in the bar's profile; an icon the
    // manager refuses is destroyed here.
    LPCTSTR pszProfile = g_CmdManager->GetWindowProfileName(m_pBar->GetSafeHwnd());
    if (!g_CmdManager->SetCommandIconFromHICON(pszProfile, GetCmdID(true), hIcon, false))
        ::DestroyIcon(hIcon);
}

void CExtBarColorButton::SetColor(COLORREF clr, bool bDefault)
{
    // bDefault picks the default colour, otherwise the selected one; an unchanged value does
    // nothing, and any change rebuilds the icon.
    COLORREF& clrField = bDefault ? m_clrDefault : m_clrSelected;
    if (clrField == clr)
        return;
    clrField = clr;
    RefreshColorIcon();
}

void CExtBarColorButton::ShowDefaultButton(bool bOn)
{
    // Only the default-button bit of the popup options changes; the next function does the same
    // for the custom button.
    m_nPopupOptions =
        static_cast<BYTE>(bOn ? m_nPopupOptions | ShowDefaultColorButton : m_nPopupOptions & ~ShowDefaultColorButton);
}

void CExtBarColorButton::ShowCustomButton(bool bOn)
{
    m_nPopupOptions =
        static_cast<BYTE>(bOn ? m_nPopupOptions | ShowCustomColorButton : m_nPopupOptions & ~ShowCustomColorButton);
}

void CExtBarColorButton::SetupColorPopup(CExtPopupColorMenuWnd* pPopup) const
{
    pPopup->m_lParamCookie = m_lNotifyParam;
    // The popup's buttons follow the two options; empty button texts leave the popup's own texts
    // in place.
    pPopup->m_nButtons = static_cast<BYTE>((IsDefaultButtonShown() ? CExtPopupColorMenuWnd::BUTTON_DEFAULT : 0) |
                                           (IsCustomButtonShown() ? CExtPopupColorMenuWnd::BUTTON_CUSTOM : 0));
    pPopup->m_clrDefault = GetColor(false);
    pPopup->m_clrInitial = GetColor(true);
    if (!m_sDefaultButtonText.IsEmpty())
        pPopup->m_sBtnTextColorDefault = m_sDefaultButtonText;
    if (!m_sCustomButtonText.IsEmpty())
        pPopup->m_sBtnTextColorCustom = m_sCustomButtonText;
}

int CExtBarColorButton::TrackDropDownMenu(CPoint point, bool bSelectFirst, bool bExtraFlag)
{
    // Unlike the base class, a disabled colour button never opens its popup.
    if (IsDisabled() || m_pBar == nullptr || m_pBar->GetSafeHwnd() == nullptr)
        return -1;
    const int nIndex = m_pBar->GetButtonIndex(this);
    bool bWasTracking = false;
    if (!StartTracking(nIndex, bWasTracking))
        return -1;
    BringFloatingFrameForward();
    CWnd* pTarget = GetCommandTarget();
    const HWND hWndTarget = pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr;
    auto* pPopup = new CExtPopupColorMenuWnd;
    if (!pPopup->CreatePopupMenu(hWndTarget))
    {
        delete pPopup;
        return -1;
    }
    SetupColorPopup(pPopup);
    // The command target also receives the popup's colour change notices.
    pPopup->m_hWndNotifyColorChanged = hWndTarget;
    CExtToolControlBar::g_bMenuTracking = bWasTracking;
    CRect rcExclude;
    const DWORD dwFlags = PrepareTracking(point, rcExclude,
                                          GetTrackAlignment() | CExtPopupMenuWnd::TRACK_OWNER_DRAW |
                                              CExtPopupMenuWnd::TRACK_COMBINE_BY_THEME,
                                          bSelectFirst, bExtraFlag);
    m_pBar->SetTrackedButton(nIndex);
    // ShowPopup marks tracking active on success and cancels tracking in all bars on failure; -1
    // is returned either way.
    ShowPopup(pPopup, dwFlags, point, rcExclude, nIndex);
    return -1;
}

bool CExtBarColorButton::AddToPopupMenu(CExtPopupMenuWnd* pPopup)
{
    const CExtCmdItem* pItem = FindCmdItem(GetCmdID(false));
    // Only the menu text labels the item, with no fallback to the tool bar text.
    const CString sText = pItem != nullptr ? pItem->m_sMenuText : CString();
    CExtCmdIcon* pIcon = GetCmdIcon();
    const HICON hIcon = pIcon != nullptr && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr;
    auto* pColorPopup = new CExtPopupColorMenuWnd;
    SetupColorPopup(pColorPopup);
    CWnd* pTarget = GetCommandTarget();
    pColorPopup->m_hWndNotifyColorChanged = pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr;
    if (!pPopup->ItemInsertSpecPopup(pColorPopup, -1, sText, hIcon))
        return false;
    const int nLast = pPopup->ItemGetCount() - 1;
    // Items with id 0 keep the enabled state the popup gave them; others follow the button.
    if (GetCmdID(false) != 0)
        pPopup->ItemEnable(nLast, !IsDisabled());
    if ((pPopup->TrackFlagsGet() & CExtPopupMenuWnd::TRACK_PALETTE) != 0)
        pPopup->GetItemAt(nLast).SetStateBit(CExtPopupMenuWnd::MENUITEMDATA::STATE_SUBMENU_SIDE, true);
    return true;
}

LRESULT CExtBarColorButton::DeliverCommand()
{
    CWnd* pTarget = GetCommandTarget();
    if (pTarget == nullptr || pTarget->GetSafeHwnd() == nullptr)
        return 0;
    // Instead of a command, the target is told the selected colour and the notify cookie, and its
    // reply is returned.
    return pTarget->SendMessage(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally,
                                static_cast<WPARAM>(m_clrSelected), m_lNotifyParam);
}

// ---- chevron ----

CSize CExtBarContentExpandButton::MeasureButton(CDC*, CSize sizePreCalc, bool bHorz)
{
    // The chevron's size depends only on the offered size and direction; no DC is used.
    m_size = kxtoolbar::MeasureChevron(sizePreCalc, bHorz);
    return m_size;
}

bool CExtBarContentExpandButton::HasNothingToOffer() const
{
    // True when no buttons are hidden and the bars menu option is off, or there is no bar; such a
    // chevron is drawn disabled and opens nothing.
    return (m_pBar == nullptr || (m_pBar->m_nToolBarOptions & CExtToolControlBar::TbOptDefault) == 0) &&
           m_arrHidden.GetSize() == 0;
}

void CExtBarContentExpandButton::PaintButton(CDC* pDC, bool bHorz)
{
    // Only an empty rectangle prevents painting; pushed and hover are shown only while enabled,
    // and the face is transparent unless hovered or pushed.
    if (m_rc.right <= m_rc.left || m_rc.bottom <= m_rc.top)
        return;
    const bool bEnabled = !IsDisabled() && !HasNothingToOffer();
    const bool bPushed = bEnabled && IsPressed();
    const bool bHover = bEnabled && IsHover() && !CExtToolControlBar::g_bMenuTracking && !IsPopupTrackingActive();
    g_PaintManager->PaintToolBarExpandButton(*pDC, m_rc, bHorz, m_arrHidden.GetSize() == 0, bEnabled, bPushed, bHover,
                                             this, 0, !(bHover || bPushed));
}

void CExtBarContentExpandButton::OnMouseClick(CPoint point, bool bDown)
{
    // The chevron opens on press alone and ignores the release.
    if (!bDown)
        return;
    CExtToolControlBar::g_bMenuTrackingExpanded = false;
    TrackDropDownMenu(point, false, false);
}

UINT CExtBarContentExpandButton::GetTrackAlignment() const
{
    // The base alignment with both combine flags cleared; palette columns follow the bar's option
    // and combine-by-theme returns only with the paint manager's style bit.
    UINT nAlign = CExtBarButton::GetTrackAlignment() &
                  ~(CExtPopupMenuWnd::TRACK_COMBINE | CExtPopupMenuWnd::TRACK_COMBINE_BY_THEME);
    if (m_pBar != nullptr && m_pBar->IsChevronMenuInColumns())
        nAlign |= CExtPopupMenuWnd::TRACK_PALETTE;
    if (g_PaintManager->GetExpandButtonStyleBit())
        nAlign |= CExtPopupMenuWnd::TRACK_COMBINE_BY_THEME;
    return nAlign;
}

int CExtBarContentExpandButton::TrackDropDownMenu(CPoint point, bool bSelectFirst, bool bExtraFlag)
{
    if (IsDisabled() || m_pBar == nullptr || m_pBar->GetSafeHwnd() == nullptr || HasNothingToOffer())
        return -1;
    const int nIndex = m_pBar->GetButtonIndex(this);
    bool bWasTracking = false;
    if (!StartTracking(nIndex, bWasTracking))
        return -1;
    // The global flag is restored after StartTracking cancelled other bars, and the parent frame,
    // not the docking frame, is raised.
    CExtToolControlBar::g_bMenuTracking = bWasTracking;
    BringFloatingFrameForward(true);
    DWORD dwFlags = GetTrackAlignment() | CExtPopupMenuWnd::TRACK_OWNER_DRAW;
    CWnd* pTarget = GetCommandTarget();
    auto* pPopup = new CExtPopupMenuWnd;
    if (!pPopup->CreatePopupMenu(pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr))
    {
        delete pPopup;
        return -1;
    }
    pPopup->TrackFlagsSet(dwFlags);
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    CExtControlBar::POPUP_MENU_EVENT_DATA menuData(kChevronMenuEvent, pPopup, m_pBar, ptCursor, kChevronSourceMessage,
                                                   reinterpret_cast<LPARAM>(this));
    // A handler that answers the first notice fills the menu itself and the default items below
    // are skipped.
    if (!menuData.NotifyTarget(false))
    {
        bool bAdded = false;
        for (INT_PTR i = 0; i < m_arrHidden.GetSize(); ++i)
        {
            // Only a separator at the very start of the hidden list is skipped.
            if (i == 0 && m_arrHidden[i]->IsSeparator())
                continue;
            // bAdded is kept on the right so every hidden button is added even after one succeeds.
            bAdded = m_arrHidden[i]->AddToPopupMenu(pPopup) || bAdded;
        }
        if ((dwFlags & CExtPopupMenuWnd::TRACK_PALETTE) != 0)
        {
            // Palette menus drop their separators and are wrapped into rows.
            pPopup->ItemRemoveAllSeparators();
            pPopup->WrapPaletteItems(true, 0, -1);
        }
        const bool bOwnAlignment = m_pBar->IsDialogHosted();
        const bool bBarsMenu = (m_pBar->m_nToolBarOptions & CExtToolControlBar::TbOptDefault) != 0;
        // The separator and the panels submenu appear only for bars outside dialogs with the bars
        // option set; the separator also needs at least one added button.
        if (bAdded && !bOwnAlignment && bBarsMenu)
            pPopup->ItemInsert(CExtPopupMenuWnd::CMD_SEPARATOR, -1);
        CFrameWnd* pFrame = CExtDockBar::GetBarDockingFrame(m_pBar);
        if (!bOwnAlignment && bBarsMenu && pFrame != nullptr)
        {
            const CString sText = ToolkitString(kIdsBarsMenuShowHidePanels, "&Show/hide panels");
            CExtControlBar::POPUP_MENU_EVENT_DATA barsData(kChevronBarsEvent, pPopup, m_pBar, ptCursor,
                                                           kChevronSourceMessage, reinterpret_cast<LPARAM>(this));
            // A handler answering the second notice supplies its own panels menu; otherwise the
            // submenu is inserted and filled here.
            if (!barsData.NotifyTarget(false) && pPopup->ItemInsert(CExtPopupMenuWnd::CMD_POPUP, -1, sText))
            {
                const int nItem = pPopup->ItemGetCount() - 1;
                // a row of its own, its submenu opening at the side
                using MI = CExtPopupMenuWnd::MENUITEMDATA;
                MI& mi = pPopup->GetItemAt(nItem);
                mi.SetStateBit(MI::STATE_SUBMENU_SIDE, true);
                if (!mi.IsToolButton())
                {
                    mi.SetStateBit(MI::STATE_TOOL_BUTTON, true);
                    // Marking the item as a tool button changes its size, so it is measured again.
                    mi.MeasureItem();
                }
                mi.SetStateBit(MI::STATE_WRAP, true);
                CExtPopupMenuWnd* pSub = pPopup->ItemGetPopup(nItem);
                // A submenu that cannot be filled is removed again rather than left empty.
                if (pSub == nullptr ||
                    !CExtDockBar::FillBarsPopupMenu(pFrame, pSub, kChevronBarsFill, m_pBar, kChevronSourceMessage,
                                                    reinterpret_cast<LPARAM>(this)))
                    pPopup->ItemRemove(nItem);
            }
            barsData.NotifyTarget(true);
        }
    }
    // Handlers get a closing notice after filling, whichever side filled the menu.
    menuData.NotifyTarget(true);
    // A popup with no items is never shown and is deleted here.
    if (pPopup->ItemGetCount() == 0)
    {
        delete pPopup;
        return -1;
    }
    CRect rcExclude;
    dwFlags = PrepareTracking(point, rcExclude, dwFlags, bSelectFirst, bExtraFlag);
    m_pBar->SetTrackedButton(nIndex);
    ShowPopup(pPopup, dwFlags, point, rcExclude, nIndex);
    return -1;
}

INT_PTR CExtBarContentExpandButton::ToolHitTest(CPoint, TOOLINFOA* pTI)
{
    // Without a tool info structure there is no tip; otherwise the tip is always given, with
    // AFX_IDS_IDLEMESSAGE as both tool id and result.
    if (pTI == nullptr)
        return -1;
    pTI->rect = GetRect();
    pTI->uId = AFX_IDS_IDLEMESSAGE;
    pTI->hwnd = m_pBar != nullptr ? m_pBar->GetSafeHwnd() : nullptr;
    pTI->lpszText = CopyTipText(ToolkitString(kIdsWhereAreButtons, "Where are buttons?"));
    return AFX_IDS_IDLEMESSAGE;
}
