// The buttons in a control bar's caption: where they sit, when they show,
// how they look under the mouse, their tips, and what a click on each does;
// and the bar's side of them: creating, painting, hit testing and clicks.
#include "framework/win/FrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/core/ExtNcButtonGeometry.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CExtBarNcAreaButton, CObject)
IMPLEMENT_DYNCREATE(CExtBarNcAreaButtonExpand, CExtBarNcAreaButton)
IMPLEMENT_DYNCREATE(CExtBarNcAreaButtonClose, CExtBarNcAreaButton)
IMPLEMENT_DYNCREATE(CExtBarNcAreaButtonAutoHide, CExtBarNcAreaButton)
IMPLEMENT_DYNCREATE(CExtBarNcAreaButtonMenu, CExtBarNcAreaButton)

namespace
{

// Glyphs of the theme's caption-button table.
enum : int
{
    kGlyphClose = 1,
    kGlyphExpandVert = 2,
    kGlyphContractVert = 3,
    kGlyphExpandHorz = 4,
    kGlyphContractHorz = 5,
    kGlyphMenu = 3,
    kGlyphAutoHideOff = 10,
    kGlyphAutoHideOn = 11,
};

// String resource ids; LoadToolkitText falls back to the caller's English text when an id cannot
// be loaded.
constexpr UINT kIdsShowHidePanels = 30009;
constexpr UINT kIdsExpand = 30046;
constexpr UINT kIdsContract = 30047;
constexpr UINT kIdsHide = 30048;
constexpr UINT kIdsOptions = 30049;
constexpr UINT kIdsAutoHide = 30056;

// The options menu's events for the frame.
constexpr WORD kOptionsMenuEvent = 10;
constexpr WORD kOptionsBarsEvent = 11;
constexpr DWORD kOptionsTrackFlags = 0x0824;

// The two marks a button carries under the mouse; the code that drops highlighting clears both
// together.
const BYTE kHoverAndPressed = CExtBarNcAreaButton::StateHover | CExtBarNcAreaButton::StatePressed;

CString LoadToolkitText(UINT nStringId, LPCTSTR lpszDefault)
{
    CString sText;
    // An id that loads but yields an empty string is treated like a failed load, so a tip or menu
    // item never gets blank text.
    if (!g_ResourceManager->LoadString(sText, nStringId) || sText.IsEmpty())
        sText = lpszDefault;
    return sText;
}

} // namespace

// ---- the base button ----

CFrameWnd* CExtBarNcAreaButton::GetBarDockingFrame() const
{
    return m_pBar != nullptr ? m_pBar->GetDockingFrame() : nullptr;
}

bool CExtBarNcAreaButton::IsBarFixedMode() const
{
    return m_pBar->IsFixedMode();
}

bool CExtBarNcAreaButton::IsBarVisible() const
{
    return m_pBar->IsVisible() != FALSE;
}

bool CExtBarNcAreaButton::IsBarFloating() const
{
    return m_pBar->IsFloating();
}

bool CExtBarNcAreaButton::IsBarDockedHorizontally() const
{
    return m_pBar->IsDockedHorizontally();
}

bool CExtBarNcAreaButton::IsBarWndActive() const
{
    // A docked bar is active when focus is inside it; a floating one when focus is its parent
    // frame or any window below that frame.
    if (!IsBarFloating())
        return m_pBar->IsFocusInside();
    const CFrameWnd* pFrame = m_pBar->GetParentFrame();
    const HWND hFocus = ::GetFocus();
    return pFrame != nullptr && hFocus != nullptr && (hFocus == pFrame->m_hWnd || ::IsChild(pFrame->m_hWnd, hFocus));
}

namespace
{

// The slider that shows the bar now, else null.
CExtDynAutoHideSlider* SliderShowing(const CExtControlBar* pBar)
{
    // Only an auto-hidden bar can be in a slider, and the slider counts only while its window
    // exists and it is showing this very bar.
    if (pBar == nullptr || !pBar->m_bAutoHidden)
        return nullptr;
    CExtDynAutoHideArea* pArea = CExtDynAutoHideArea::FindControlBarArea(pBar);
    CExtDynAutoHideSlider* pSlider = pArea != nullptr ? pArea->GetSlider() : nullptr;
    return pSlider != nullptr && pSlider->GetSafeHwnd() != nullptr && pSlider->IsShowingBar() &&
                   pSlider->GetShownBar() == pBar
               ? pSlider
               : nullptr;
}

} // namespace

bool CExtBarNcAreaButton::IsBarAutoHideMode(bool* pbShownInSlider, bool* pbSliderActive) const
{
    // Both outputs start false, so callers can read them even when the bar is not auto-hidden.
    if (pbShownInSlider != nullptr)
        *pbShownInSlider = false;
    if (pbSliderActive != nullptr)
        *pbSliderActive = false;
    if (!m_pBar->m_bAutoHidden)
        return false;
    if (CExtDynAutoHideSlider* pSlider = SliderShowing(m_pBar))
    {
        if (pbShownInSlider != nullptr)
            *pbShownInSlider = true;
        if (pbSliderActive != nullptr)
            *pbSliderActive = pSlider->IsFocusInside();
    }
    // True for every auto-hidden bar, whether or not a slider shows it right now.
    return true;
}

bool CExtBarNcAreaButton::GetBarNcAreaInfo(RECT* prcCaption, RECT* prcWindow, bool* pbHorzCaption,
                                           bool* pbCaptionShown) const
{
    // All outputs are reset first, so on a false return the caller sees empty rectangles and false
    // flags.
    if (prcCaption != nullptr)
        ::SetRectEmpty(prcCaption);
    if (prcWindow != nullptr)
        ::SetRectEmpty(prcWindow);
    if (pbHorzCaption != nullptr)
        *pbHorzCaption = false;
    if (pbCaptionShown != nullptr)
        *pbCaptionShown = false;
    if (m_pBar == nullptr || m_pBar->m_hWnd == nullptr)
        return false;
    // The caption of a floating frame, which draws it; the buttons then live
    // in the frame's window coordinates.
    auto floatingFrameInfo = [&](CFrameWnd* pFrame)
    {
        if (pFrame == nullptr || !pFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
            return false;
        if (prcWindow != nullptr)
            pFrame->GetWindowRect(prcWindow);
        if (prcCaption != nullptr)
        {
            *prcCaption = static_cast<CExtMiniDockFrameWnd*>(pFrame)->m_rcCaption;
            // The frame's caption is widened by two pixels left, top and bottom and one pixel
            // right: a caption of (10,5,100,20) becomes (8,3,101,22).
            prcCaption->left -= 2;
            prcCaption->top -= 2;
            prcCaption->right += 1;
            prcCaption->bottom += 2;
        }
        if (pbHorzCaption != nullptr)
            *pbHorzCaption = true;
        if (pbCaptionShown != nullptr)
            *pbCaptionShown = true;
        return true;
    };
    if (IsBarFloating())
        return floatingFrameInfo(m_pBar->GetParentFrame());
    // the one visible pane of a floating container shows its caption in the
    // floating frame's
    CFrameWnd* pParentFrame = m_pBar->GetParentFrame();
    // Only a resizable bar counts here; a fixed-mode bar in such a frame goes on to the docked
    // path below.
    if (!m_pBar->IsFixedMode() && pParentFrame != nullptr &&
        pParentFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)) && m_pBar->IsSingleInFloatingFrame())
        return floatingFrameInfo(pParentFrame);
    // an auto-hidden bar shows its caption in the slider that shows it
    CExtDynAutoHideSlider* pSlider = m_pBar->m_bAutoHidden ? SliderShowing(m_pBar) : nullptr;
    // The window rectangle, the origin of the button rectangles, comes from the slider while it
    // shows the bar, else from the bar.
    if (prcWindow != nullptr)
        (pSlider != nullptr ? static_cast<CWnd*>(pSlider) : m_pBar)->GetWindowRect(prcWindow);
    // HasGripper fills the orientation and shown flags; without a gripper there is no caption to
    // place buttons in.
    if (!m_pBar->HasGripper(pbHorzCaption, pbCaptionShown))
        return false;
    // A caller that asked only for the window rectangle and flags gets true here.
    if (prcCaption == nullptr)
        return true;
    if (!m_pBar->m_bAutoHidden)
    {
        *prcCaption = m_pBar->m_rectCaption;
        return true;
    }
    // The buttons of an auto-hidden bar only ever show in its strip's slider,
    // also while that slider shows another bar or none.
    if (pSlider == nullptr)
        if (CExtDynAutoHideArea* pArea = CExtDynAutoHideArea::FindControlBarArea(m_pBar))
            pSlider = pArea->GetSlider();
    // With no slider window the caption stays empty while the result is still true;
    // OnQueryVisibility then hides the buttons.
    if (pSlider != nullptr && pSlider->GetSafeHwnd() != nullptr)
        pSlider->CalcNcRects(nullptr, nullptr, prcCaption);
    return true;
}

void CExtBarNcAreaButton::OnNcAreaReposition(CExtBarNcAreaButton* pPrevVisible)
{
    CRect rcCaption;
    bool bHorz = false;
    if (!GetBarNcAreaInfo(&rcCaption, nullptr, &bHorz))
    {
        // An empty rectangle makes NcDrawDefault skip painting and every PtInRect test fail.
        m_rc.SetRectEmpty();
        return;
    }
    // The previous visible button's rectangle is passed so this one is placed relative to it; the
    // first visible button passes null.
    m_rc = kxdock::PlaceCaptionButton(rcCaption, bHorz, pPrevVisible != nullptr ? &pPrevVisible->m_rc : nullptr);
}

bool CExtBarNcAreaButton::OnQueryVisibility() const
{
    if (m_pBar == nullptr)
        return false;
    // A hidden bar still shows its buttons while it is auto-hidden and shown in its slider.
    if (!IsBarVisible())
    {
        bool bShownInSlider = false;
        return IsBarAutoHideMode(&bShownInSlider) && bShownInSlider;
    }
    CRect rcCaption;
    return GetBarNcAreaInfo(&rcCaption) && !rcCaption.IsRectEmpty();
}

bool CExtBarNcAreaButton::TrackHover(CPoint ptWindow)
{
    // Leaving the button drops both marks, so the next paint shows it plain.
    if (!m_rc.PtInRect(ptWindow))
    {
        m_nState &= static_cast<BYTE>(~kHoverAndPressed);
        return false;
    }
    m_nState |= StateHover;
    // Pressed looks apply only while the left button alone is down; GetKeyState reports a held key
    // as negative.
    const bool bPressed =
        ::GetKeyState(VK_LBUTTON) < 0 && ::GetKeyState(VK_MBUTTON) >= 0 && ::GetKeyState(VK_RBUTTON) >= 0;
    m_nState = static_cast<BYTE>(bPressed ? m_nState | StatePressed : m_nState & ~StatePressed);
    return true;
}

UINT CExtBarNcAreaButton::UpdateHoverState(CPoint ptWindow)
{
    // Any value but HTCLIENT counts as a hit for NcButtonsHitTest; derived buttons return
    // HTMINBUTTON instead.
    return TrackHover(ptWindow) ? HTNOWHERE : HTCLIENT;
}

HCURSOR CExtBarNcAreaButton::OnQueryCursor(CPoint ptWindow) const
{
    return m_rc.PtInRect(ptWindow) ? CExtControlBar::g_hCursorArrow : nullptr;
}

bool CExtBarNcAreaButton::TakeClick(CPoint ptWindow)
{
    if (!m_rc.PtInRect(ptWindow))
        return false;
    // The marks go before the action runs, so the repaint after the click shows the button plain.
    m_nState &= static_cast<BYTE>(~kHoverAndPressed);
    return true;
}

bool CExtBarNcAreaButton::HandleClick(CPoint ptWindow)
{
    return m_rc.PtInRect(ptWindow) != FALSE;
}

INT_PTR CExtBarNcAreaButton::OnToolHitTest(CPoint, TOOLINFO*)
{
    return -1;
}

void CExtBarNcAreaButton::NcDrawDefault(CDC& dc, int nGlyph)
{
    if (m_rc.IsRectEmpty())
        return;
    const bool bDisabled = (m_nState & StateDisabled) != 0;
    // Hover and pressed looks are suppressed while disabled, while any popup menu tracks, and
    // while PaintUnderMenu draws under the options menu.
    const bool bLive = !bDisabled && !IsPopupTrackingActive() && (m_nState & StateMenuShown) == 0;
    bool bSliderActive = false;
    // An auto-hidden bar takes its active look from focus in the slider, any other bar from focus
    // in itself.
    const bool bActive = IsBarAutoHideMode(nullptr, &bSliderActive) ? bSliderActive : IsBarWndActive();
    CExtPaintManager::BarNcButtonParams params(
        this, m_rc, nGlyph, bLive && (m_nState & StateHover) != 0, bLive && (m_nState & StatePressed) != 0, !bDisabled,
        !IsBarFixedMode() || (m_nState & StateMenuShown) != 0, bActive, IsBarFloating());
    g_PaintManager->PaintBarNcButton(dc, params);
}

int CExtBarNcAreaButton::DoDefaultToolHitTest(TOOLINFO* pTI, LPCTSTR lpszText)
{
    // Returns 0 with no tip for an auto-hidden bar that has no shared tip window; -1 means no tool
    // record was given.
    if (IsBarAutoHideMode() && m_pBar->GetNcButtonsTipWnd() == nullptr)
        return 0;
    if (pTI == nullptr)
        return -1;
    CWnd* pWnd = IsBarFloating() ? static_cast<CWnd*>(m_pBar->GetParentFrame()) : m_pBar;
    CRect rcWindow, rcClient;
    pWnd->GetWindowRect(&rcWindow);
    pWnd->GetClientRect(&rcClient);
    pWnd->ClientToScreen(&rcClient);
    // The button rectangle is in window coordinates and is moved to client coordinates: with a
    // 4-pixel left border, client.left is window.left+4 and the offset is -4.
    pTI->rect = m_rc;
    ::OffsetRect(&pTI->rect, rcWindow.left - rcClient.left, rcWindow.top - rcClient.top);
    pTI->uId = static_cast<UINT_PTR>(m_pBar->GetDlgCtrlID());
    pTI->hwnd = m_pBar->m_hWnd;
    // The framework frees the text with the run-time library.
    char* pszCopy = ::_strdup(lpszText);
    // When the copy fails the callback marker is stored, which ShowNcButtonTipAt treats as no
    // text.
    pTI->lpszText = pszCopy != nullptr ? pszCopy : LPSTR_TEXTCALLBACKA;
    return m_pBar->GetDlgCtrlID();
}

INT_PTR CExtBarNcAreaButton::DoToolHitTestWithString(TOOLINFO* pTI, UINT nStringId, LPCTSTR lpszDefault)
{
    return DoDefaultToolHitTest(pTI, LoadToolkitText(nStringId, lpszDefault));
}

// ---- expand and contract ----

bool CExtBarNcAreaButtonExpand::IsBarAloneOrAutoHidden() const
{
    return IsBarAutoHideMode() || m_pBar->IsAloneInRow(true, true);
}

bool CExtBarNcAreaButtonExpand::OnQueryVisibility() const
{
    return CExtBarNcAreaButton::OnQueryVisibility() && m_pBar->CanResizeInRow(m_pBar) && !IsBarAutoHideMode() &&
           !IsBarFixedMode() && !IsBarFloating();
}

void CExtBarNcAreaButtonExpand::OnNcDraw(CDC& dc)
{
    // The button is disabled while the bar is alone in its row or auto-hidden, since there is
    // nothing to expand against.
    m_nState = static_cast<BYTE>(IsBarAloneOrAutoHidden() ? m_nState | StateDisabled : m_nState & ~StateDisabled);
    const bool bMaximized = m_pBar->IsMaximizedInRow();
    // The glyph follows orientation and state: a horizontally docked, maximized bar shows the
    // horizontal contract glyph.
    const int nGlyph = IsBarDockedHorizontally() ? (bMaximized ? kGlyphContractHorz : kGlyphExpandHorz)
                                                 : (bMaximized ? kGlyphContractVert : kGlyphExpandVert);
    NcDrawDefault(dc, nGlyph);
}

UINT CExtBarNcAreaButtonExpand::UpdateHoverState(CPoint ptWindow)
{
    const bool bInside = TrackHover(ptWindow);
    // Hover is still tracked for a disabled button, but it reports no hit so NcButtonsHitTest
    // ignores it.
    return bInside && !IsBarAloneOrAutoHidden() ? HTMINBUTTON : HTCLIENT;
}

bool CExtBarNcAreaButtonExpand::HandleClick(CPoint ptWindow)
{
    // TakeClick has already cleared the marks when an auto-hidden bar makes this return false.
    if (!TakeClick(ptWindow) || IsBarAutoHideMode())
        return false;
    // A bar alone in its row cannot change size, so the click only moves focus into it.
    if (m_pBar->IsAloneInRow(true, true))
    {
        if (!IsBarWndActive())
            m_pBar->SetFocus();
        return true;
    }
    if (m_pBar->IsMaximizedInRow())
    {
        // Contracting leaves focus where it is; expanding below also focuses the bar.
        m_pBar->MinimizeInRow();
        return true;
    }
    m_pBar->MaximizeInRow();
    m_pBar->SetFocus();
    return true;
}

INT_PTR CExtBarNcAreaButtonExpand::OnToolHitTest(CPoint, TOOLINFO* pTI)
{
    return m_pBar->IsMaximizedInRow() ? DoToolHitTestWithString(pTI, kIdsContract, "Contract")
                                      : DoToolHitTestWithString(pTI, kIdsExpand, "Expand");
}

// ---- close ----

bool CExtBarNcAreaButtonClose::OnQueryVisibility() const
{
    return CExtBarNcAreaButton::OnQueryVisibility() && m_pBar->CanClose(m_pBar) &&
           (!IsBarFixedMode() || IsBarFloating());
}

void CExtBarNcAreaButtonClose::OnNcDraw(CDC& dc)
{
    NcDrawDefault(dc, kGlyphClose);
}

UINT CExtBarNcAreaButtonClose::UpdateHoverState(CPoint ptWindow)
{
    return TrackHover(ptWindow) ? HTMINBUTTON : HTCLIENT;
}

bool CExtBarNcAreaButtonClose::HandleClick(CPoint ptWindow)
{
    if (!TakeClick(ptWindow))
        return false;
    // A fixed-mode bar never takes the auto-hide path and is hidden with its close-button flag
    // below.
    if (!m_pBar->IsFixedMode() && m_pBar->IsAutoHideMode())
    {
        // Closed from the slider: it comes back docked when shown again.
        m_pBar->SetAutoHideMode(false, 0, true, true);
        m_pBar->ShowBar(false, false, 0);
        return true;
    }
    m_pBar->ShowBar(false, false, m_pBar->GetCloseButtonFlag());
    return true;
}

INT_PTR CExtBarNcAreaButtonClose::OnToolHitTest(CPoint, TOOLINFO* pTI)
{
    return DoToolHitTestWithString(pTI, kIdsHide, "Hide");
}

// ---- auto-hide ----

void CExtBarNcAreaButtonAutoHide::OnNcAreaReposition(CExtBarNcAreaButton* pPrevVisible)
{
    // Whenever the bar is not auto-hidden the marks are dropped before the button is placed.
    if (!IsBarAutoHideMode())
        m_nState &= static_cast<BYTE>(~kHoverAndPressed);
    CExtBarNcAreaButton::OnNcAreaReposition(pPrevVisible);
}

bool CExtBarNcAreaButtonAutoHide::OnQueryVisibility() const
{
    if (!CExtBarNcAreaButton::OnQueryVisibility() || !m_pBar->CanAutoHide(m_pBar) || IsBarFixedMode() ||
        IsBarFloating())
        return false;
    // Auto-hide needs the bar docked in a CExtDockBar that has an auto-hide area; a bar inside a
    // mini frame never shows this button.
    CDockBar* pDockBar = m_pBar->m_pDockBar;
    if (pDockBar == nullptr || !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ||
        static_cast<CExtDockBar*>(pDockBar)->GetAutoHideArea() == nullptr)
        return false;
    const CFrameWnd* pParentFrame = m_pBar->GetParentFrame();
    return pParentFrame == nullptr || !pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd));
}

void CExtBarNcAreaButtonAutoHide::OnNcDraw(CDC& dc)
{
    NcDrawDefault(dc, IsBarAutoHideMode() ? kGlyphAutoHideOn : kGlyphAutoHideOff);
}

UINT CExtBarNcAreaButtonAutoHide::UpdateHoverState(CPoint ptWindow)
{
    return TrackHover(ptWindow) ? HTMINBUTTON : HTCLIENT;
}

bool CExtBarNcAreaButtonAutoHide::HandleClick(CPoint ptWindow)
{
    if (!TakeClick(ptWindow))
        return false;
    CExtControlBar* pTarget = m_pBar;
    // A pane inside a tabbed dock bar switches its whole tabbed container, while the new mode is
    // always the opposite of the clicked bar's own mode.
    if (m_pBar->m_pDockBar != nullptr && m_pBar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar)))
        if (CExtControlBar* pContainer = m_pBar->GetTabbedContainer())
            pTarget = pContainer;
    pTarget->SetAutoHideMode(!m_pBar->IsAutoHideMode(), 0, true, false);
    return true;
}

INT_PTR CExtBarNcAreaButtonAutoHide::OnToolHitTest(CPoint, TOOLINFO* pTI)
{
    return DoToolHitTestWithString(pTI, kIdsAutoHide, "Auto Hide");
}

// ---- options menu ----

bool CExtBarNcAreaButtonMenu::OnQueryVisibility() const
{
    // The options button appears only for floating fixed-mode bars, the case the close button's
    // rule also covers.
    return CExtBarNcAreaButton::OnQueryVisibility() && m_pBar->CanShowOptionsMenu(m_pBar) && IsBarFixedMode() &&
           IsBarFloating();
}

void CExtBarNcAreaButtonMenu::OnNcDraw(CDC& dc)
{
    NcDrawDefault(dc, kGlyphMenu);
}

UINT CExtBarNcAreaButtonMenu::UpdateHoverState(CPoint ptWindow)
{
    return TrackHover(ptWindow) ? HTMINBUTTON : HTCLIENT;
}

bool CExtBarNcAreaButtonMenu::HandleClick(CPoint ptWindow)
{
    if (!TakeClick(ptWindow))
        return false;
    CFrameWnd* pFrame = GetBarDockingFrame();
    if (pFrame == nullptr)
        return false;
    // In the frame's help mode the click is consumed without opening a menu.
    if (CExtControlBar::IsFrameHelpMode(pFrame))
        return true;
    auto* pPopup = new CExtPopupMenuWnd;
    if (!pPopup->CreatePopupMenu(pFrame->m_hWnd))
    {
        // The popup is deleted directly here since its window was never created.
        delete pPopup;
        return false;
    }
    CPoint ptCursor(-1, -1);
    CExtControlBar::POPUP_MENU_EVENT_DATA data(kOptionsMenuEvent, pPopup, m_pBar, ptCursor, WM_NCLBUTTONDOWN,
                                               reinterpret_cast<LPARAM>(this));
    // The frame is told before and after the menu is filled; when the first notification returns
    // false, a submenu listing the frame's bars is appended.
    if (!data.NotifyTarget(false) &&
        pPopup->ItemInsert(CExtPopupMenuWnd::CMD_POPUP, -1, LoadToolkitText(kIdsShowHidePanels, "&Show/hide panels")))
    {
        const int nItem = pPopup->ItemGetCount() - 1;
        CExtPopupMenuWnd* pSub = pPopup->ItemGetPopup(nItem);
        // The submenu item is removed again if it has no popup, cannot be filled, or stays empty.
        if (pSub == nullptr ||
            !CExtDockBar::FillBarsPopupMenu(pFrame, pSub, kOptionsBarsEvent, m_pBar, WM_NCLBUTTONDOWN,
                                            reinterpret_cast<LPARAM>(this)) ||
            pSub->ItemGetCount() == 0)
            pPopup->ItemRemove(nItem);
    }
    data.NotifyTarget(true);
    // An empty menu is never shown; its window is destroyed and the object freed.
    if (pPopup->ItemGetCount() == 0)
    {
        pPopup->DestroyWindow();
        delete pPopup;
        return false;
    }
    CRect rcWindow;
    GetBarNcAreaInfo(nullptr, &rcWindow);
    // The button is moved to screen coordinates and grown by one pixel: m_rc (80,4,96,20) in a
    // window at (300,200) gives (379,203,397,221), and the menu tracks at its center (388,212).
    CRect rcExclude = m_rc;
    rcExclude.OffsetRect(rcWindow.TopLeft());
    rcExclude.InflateRect(1, 1);
    pFrame->SetFocus();
    // A menu that fails to track is deleted by the call itself.
    return pPopup->TrackPopupMenu(kOptionsTrackFlags, rcExclude.CenterPoint().x, rcExclude.CenterPoint().y, &rcExclude,
                                  this, &CExtBarNcAreaButtonMenu::PaintUnderMenu);
}

void CExtBarNcAreaButtonMenu::PaintUnderMenu(LPVOID pCookie, CDC& dc, const CWnd& wndPopup, const CRect& rcExcludeArea,
                                             int)
{
    if (rcExcludeArea.IsRectEmpty())
        return;
    auto* pButton = static_cast<CExtBarNcAreaButtonMenu*>(pCookie);
    CRect rcWindow;
    pButton->GetBarNcAreaInfo(nullptr, &rcWindow);
    CPoint ptPopupOrigin(0, 0);
    wndPopup.ClientToScreen(&ptPopupOrigin);
    const CPoint ptOldOrg = dc.GetViewportOrg();
    // The viewport is shifted so window coordinates of the bar land on the popup's client area,
    // letting OnNcDraw draw with its own rectangle unchanged.
    dc.SetViewportOrg(ptOldOrg.x + rcWindow.left - ptPopupOrigin.x, ptOldOrg.y + rcWindow.top - ptPopupOrigin.y);
    // The flag is set only for this one draw, so the button looks pressed by its menu without
    // hover or pressed marks, and is cleared before the viewport is restored.
    pButton->m_nState |= StateMenuShown;
    pButton->OnNcDraw(dc);
    pButton->m_nState &= static_cast<BYTE>(~StateMenuShown);
    dc.SetViewportOrg(ptOldOrg);
}

INT_PTR CExtBarNcAreaButtonMenu::OnToolHitTest(CPoint, TOOLINFO* pTI)
{
    return DoToolHitTestWithString(pTI, kIdsOptions, "Options");
}

// ---- the bar's side ----

void CExtControlBar::CreateNcButtons()
{
    // Buttons are made once; array order is the order of drawing, hit testing and clicks.
    if (m_arrNcButtons.GetSize() > 0)
        return;
    m_arrNcButtons.Add(new CExtBarNcAreaButtonClose(this));
    m_arrNcButtons.Add(new CExtBarNcAreaButtonAutoHide(this));
    m_arrNcButtons.Add(new CExtBarNcAreaButtonMenu(this));
}

void CExtControlBar::DrawNcButtons(CDC* pDC)
{
    for (INT_PTR i = 0; i < m_arrNcButtons.GetSize(); ++i)
        if (m_arrNcButtons[i]->OnQueryVisibility())
            m_arrNcButtons[i]->OnNcDraw(*pDC);
}

CWnd* CExtControlBar::GetNcButtonsReferenceWnd()
{
    CFrameWnd* pFrame = GetParentFrame();
    const bool bInFloatingFrame = pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd));
    // A floating bar whose frame is not a CExtMiniDockFrameWnd has no button host and gets null.
    if (IsFloating())
        return bInFloatingFrame ? pFrame : nullptr;
    // the one visible pane of a floating container has its buttons in the
    // floating frame's caption
    if (bInFloatingFrame && !IsFixedMode() && IsSingleInFloatingFrame())
        return pFrame;
    // An auto-hidden bar not shown in a slider gets null, so hit tests and clicks on it do
    // nothing.
    return m_bAutoHidden ? static_cast<CWnd*>(SliderShowing(this)) : this;
}

UINT CExtControlBar::NcButtonsHitTest(CPoint ptScreen, CExtBarNcAreaButton** ppButton)
{
    if (ppButton != nullptr)
        *ppButton = nullptr;
    CWnd* pRefWnd = GetNcButtonsReferenceWnd();
    // Nothing is hit while any bar is dragged or a popup menu tracks.
    if (pRefWnd == nullptr || GetDraggedBar() != nullptr || IsPopupTrackingActive())
        return HTCLIENT;
    CRect rcWindow;
    pRefWnd->GetWindowRect(&rcWindow);
    // Screen points become offsets from the host window's top-left, the coordinates of every
    // button rectangle.
    const CPoint pt(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
    const bool bTracking = m_bDragging || m_bRowResizing || m_bInRowResizing;
    UINT nHit = HTCLIENT;
    bool bRepaint = false;
    for (INT_PTR i = 0; i < m_arrNcButtons.GetSize(); ++i)
    {
        CExtBarNcAreaButton* pButton = m_arrNcButtons[i];
        if (!pButton->OnQueryVisibility())
            continue;
        // While the bar is dragged or resized a marked button loses its
        // marks instead of being asked; the others still answer.
        if (ppButton == nullptr && bTracking && (pButton->m_nState & kHoverAndPressed) != 0)
        {
            pButton->m_nState &= static_cast<BYTE>(~kHoverAndPressed);
            bRepaint = true;
            continue;
        }
        // Each visible button updates its own hover marks; without an output pointer all buttons
        // are asked and the last hit's code wins.
        const UINT nButtonHit = pButton->UpdateHoverState(pt);
        if (nButtonHit == HTCLIENT)
            continue;
        nHit = nButtonHit;
        bRepaint = true;
        // With an output pointer the first hit button is returned and later buttons are not
        // updated.
        if (ppButton != nullptr)
        {
            *ppButton = pButton;
            break;
        }
    }
    // One non-client repaint covers every button whose marks may have changed.
    if (bRepaint)
        pRefWnd->SendMessage(WM_NCPAINT);
    return nHit;
}

bool CExtControlBar::HandleNcButtonsClick(CPoint ptScreen)
{
    CWnd* pRefWnd = GetNcButtonsReferenceWnd();
    if (pRefWnd == nullptr)
        return false;
    CRect rcWindow;
    pRefWnd->GetWindowRect(&rcWindow);
    const CPoint pt(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
    // The handle is taken now so the window can be checked after the click without using the
    // pointer.
    const HWND hRefWnd = pRefWnd->m_hWnd;
    for (INT_PTR i = 0; i < m_arrNcButtons.GetSize(); ++i)
    {
        CExtBarNcAreaButton* pButton = m_arrNcButtons[i];
        // The first visible button that takes the click ends the loop; others are not asked.
        if (!pButton->OnQueryVisibility() || !pButton->HandleClick(pt))
            continue;
        // The click may have hidden or destroyed the bar.
        if (::IsWindow(hRefWnd))
            ::SendMessage(hRefWnd, WM_NCPAINT, 0, 0);
        return true;
    }
    return false;
}

CExtPopupMenuTipWnd* CExtControlBar::GetNcButtonsTipWnd() const
{
    // Null when shared tips are off or this bar opts out of button tips; callers then show none.
    if (!g_bUseSharedTipWnd || m_bNoNcButtonTips != 0)
        return nullptr;
    return &CExtPopupMenuTracker::Instance().GetTipWnd();
}

void CExtControlBar::ShowNcButtonTip(CExtPopupMenuTipWnd* pTip, const RECT& rcScreen, LPCTSTR lpszText)
{
    pTip->SetTipType(CExtPopupMenuTipWnd::TipTypeRectBelow);
    pTip->SetText(lpszText);
    pTip->Show(this, rcScreen);
}

void CExtControlBar::ShowNcButtonTipAt(CPoint ptScreen, HINSTANCE hInst, INT_PTR nLowestCode)
{
    CExtPopupMenuTipWnd* pTip = GetNcButtonsTipWnd();
    CExtBarNcAreaButton* pButton = nullptr;
    // Only a hit that names a button gets a tip.
    if (pTip == nullptr || NcButtonsHitTest(ptScreen, &pButton) == HTCLIENT || pButton == nullptr)
        return;
    CWnd* pRefWnd = GetNcButtonsReferenceWnd();
    CRect rcWindow;
    pRefWnd->GetWindowRect(&rcWindow);
    TOOLINFO ti;
    std::memset(&ti, 0, sizeof(ti));
    // The record without the reserved pointer at its end.
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    // Without a given module the tool record uses the application's resource handle.
    ti.hinst = hInst != nullptr ? hInst : ::AfxGetResourceHandle();
    const INT_PTR nCode = pButton->OnToolHitTest(CPoint(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top), &ti);
    if (ti.lpszText == nullptr || ti.lpszText == LPSTR_TEXTCALLBACKA)
        return;
    // Codes below the caller's lowest code get no tip, but the copied text is still freed.
    if (nCode < nLowestCode)
    {
        std::free(ti.lpszText);
        return;
    }
    // An empty string is freed without showing a tip.
    if (ti.lpszText[0] != '\0')
    {
        // The tip is placed against the button's rectangle in screen coordinates.
        CRect rcButton = pButton->m_rc;
        rcButton.OffsetRect(rcWindow.TopLeft());
        ShowNcButtonTip(pTip, rcButton, ti.lpszText);
    }
    std::free(ti.lpszText);
}
