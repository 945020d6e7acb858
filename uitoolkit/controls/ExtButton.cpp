/*
 * Draws a push, check or radio button entirely through the paint manager and keeps its own state:
 * check value, button kind, hover and press bits, and which part, main or drop-down arrow, was
 * pressed. Mouse presses are followed with the capture sink, and Space and Enter are handled in
 * PreTranslateMessage. Either kind of press ends on button up, Space up, focus loss or capture
 * loss, and a finished press calls OnClick. A click either sends BN_CLICKED to the parent or opens
 * the attached drop-down menu; in take-over mode the chosen command becomes the button's own id.
 * The button owns its icons, cursor and tooltip and frees them on destruction.
 */
#include "uitoolkit/controls/ExtButton.h"

#include "framework/win/ControlBar.h"
#include "framework/win/MiniFrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/controls/ExtControlSupport.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/core/ExtGlyphBitmap.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>
#include <cctype>

IMPLEMENT_DYNAMIC(CExtButton, CButton)

namespace
{

// hover and the two kinds of press, each of which the focus or the capture
// leaving the button ends
const BYTE kPressStates =
    CExtButton::STATE_HOVER | CExtButton::STATE_PUSHED | CExtButton::STATE_MOUSE_TRACKING | CExtButton::STATE_KEY_PRESS;

} // namespace

// Capture, focus, mouse, paint and enable messages come here; check, style and menu-tracking
// messages are picked off earlier in WindowProc.
BEGIN_MESSAGE_MAP(CExtButton, CButton)
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
END_MESSAGE_MAP()

CExtButton::CExtButton()
{
    // Lets the framework ask OnToolHitTest for tips.
    EnableToolTips();
}

CExtButton::~CExtButton()
{
    // No handle is kept, so both icons are destroyed; the cursor is always one the button loaded
    // or copied itself.
    DestroyIcons();
    if (m_hCursor != nullptr)
        ::DestroyCursor(m_hCursor);
    if (m_wndToolTip.GetSafeHwnd() != nullptr)
        m_wndToolTip.DestroyWindow();
}

void CExtButton::DestroyIcons(HICON hKeepA, HICON hKeepB)
{
    // A handle equal to either argument survives; SetIcon passes the incoming handles here so that
    // setting the same icon again leaves it alive.
    auto kept = [hKeepA, hKeepB](HICON hIcon) { return hIcon == hKeepA || hIcon == hKeepB; };
    if (m_hIconHot != nullptr && !kept(m_hIconHot))
        ::DestroyIcon(m_hIconHot);
    // Hover and normal may be one handle (SetIcon with a null normal icon), which must be
    // destroyed only once.
    if (m_hIcon != nullptr && m_hIcon != m_hIconHot && !kept(m_hIcon))
        ::DestroyIcon(m_hIcon);
    m_hIconHot = m_hIcon = nullptr;
}

void CExtButton::RepaintNow()
{
    if (m_hWnd == nullptr)
        return;
    Invalidate();
    UpdateWindow();
}

void CExtButton::SetStateBits(BYTE bSet, BYTE bClear)
{
    // Clears first, then sets, so a bit named in both masks ends up set.
    m_bState = static_cast<BYTE>((m_bState & ~bClear) | bSet);
}

void CExtButton::ReleaseOwnCapture()
{
    // Releases only a capture this button holds, never another window's.
    if (CExtMouseCaptureSink::GetCapture() == m_hWnd)
        CExtMouseCaptureSink::ReleaseCapture();
}

// A press the button no longer sees the end of, its button up or Space up
// going to another window, would otherwise eat the next keys or clicks.
void CExtButton::EndPress()
{
    // cleared before the capture goes, so that the capture's change finds
    // nothing left to end
    SetStateBits(0, kPressStates);
    m_nPressedPart = 0;
    // Subclasses are told after the bits are cleared, so they see the press as already over.
    OnPressCancelled();
    ReleaseOwnCapture();
    RepaintNow();
}

bool CExtButton::OnPressCancelled()
{
    // The base has nothing extra to cancel; true would mean the face needs repainting (see
    // OnKillFocus).
    return false;
}

bool CExtButton::SetIconFromResource(UINT nIdHover, UINT nIdNormal)
{
    const HINSTANCE hInst = AfxGetResourceHandle();
    auto load = [hInst](UINT nId) -> HICON
    {
        // Id 0 stands for no icon, so no load is tried.
        if (nId == 0)
            return nullptr;
        return static_cast<HICON>(::LoadImageA(hInst, MAKEINTRESOURCEA(nId), IMAGE_ICON, 0, 0, 0));
    };
    const HICON hHover = load(nIdHover);
    const HICON hNormal = load(nIdNormal);
    SetIcon(hHover, hNormal);
    // Success means only that the hover icon loaded; a missing normal icon falls back to the hover
    // one in SetIcon.
    return hHover != nullptr;
}

void CExtButton::SetIcon(HICON hIconHover, HICON hIconNormal)
{
    // For example SetIcon(h) draws h both hovered and not.
    if (hIconNormal == nullptr)
        hIconNormal = hIconHover;
    // a handle the button already holds may come back (set again, or hover
    // and normal swapped); destroying it would leave the face a dead icon
    DestroyIcons(hIconHover, hIconNormal);
    m_hIconHot = hIconHover;
    m_hIcon = hIconNormal;
    RepaintNow();
}

bool CExtButton::SetButtonCursor(int nCursorId)
{
    if (m_hCursor != nullptr)
        ::DestroyCursor(m_hCursor);
    m_hCursor = nullptr;
    // -1 removes the custom cursor, so OnSetCursor falls back to the base class.
    if (nCursorId == -1)
    {
        RepaintNow();
        return true;
    }
    m_hCursor =
        static_cast<HCURSOR>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nCursorId), IMAGE_CURSOR, 0, 0, 0));
    // a shared system cursor must not be destroyed, so keep a copy of it
    if (m_hCursor == nullptr)
        if (const HCURSOR hSystem = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(nCursorId)))
            m_hCursor = static_cast<HCURSOR>(::CopyImage(hSystem, IMAGE_CURSOR, 0, 0, 0));
    RepaintNow();
    // False when neither the resource module nor the system has that cursor id.
    return m_hCursor != nullptr;
}

void CExtButton::SetFlat(bool bFlat)
{
    if (m_hWnd == nullptr)
        return;
    // Removes or adds BS_FLAT and makes the frame redraw for the new style.
    ModifyStyle(bFlat ? 0 : BS_FLAT, bFlat ? BS_FLAT : 0, SWP_FRAMECHANGED);
    RepaintNow();
}

bool CExtButton::GetFlat() const
{
    // Without a window there is no style, so the button counts as not flat.
    return m_hWnd != nullptr && (GetStyle() & BS_FLAT) != 0;
}

void CExtButton::SetTextAlign(UINT nTextAlign)
{
    m_nTextAlign = nTextAlign;
    RepaintNow();
}

void CExtButton::SetDrawBorder(bool bEnable)
{
    // Sets or clears the one bit, leaving the other state bits alone.
    SetStateBits(bEnable ? STATE_DRAW_BORDER : 0, bEnable ? 0 : STATE_DRAW_BORDER);
    RepaintNow();
}

void CExtButton::SetDrawFocusRect(bool bEnable)
{
    SetStateBits(bEnable ? STATE_DRAW_FOCUS : 0, bEnable ? 0 : STATE_DRAW_FOCUS);
    RepaintNow();
}

void CExtButton::EnsureToolTip()
{
    // The tip is created at most once and only when the button has a window; it starts inactive
    // until text is given.
    if (m_wndToolTip.GetSafeHwnd() != nullptr || m_hWnd == nullptr)
        return;
    if (m_wndToolTip.Create(this))
        m_wndToolTip.Activate(FALSE);
}

void CExtButton::SetTooltipText(const CString& sText, bool bActivate)
{
    SetTooltipText(static_cast<LPCTSTR>(sText), bActivate);
}

void CExtButton::SetTooltipText(LPCTSTR lpszText, bool bActivate)
{
    // Null or empty text leaves the tip as it is.
    if (lpszText == nullptr || *lpszText == '\0' || m_hWnd == nullptr)
        return;
    EnsureToolTip();
    if (m_wndToolTip.GetSafeHwnd() == nullptr)
        return;
    // A single tool, id 1, is registered on the first call over the client rect as it is then;
    // later calls only change its text.
    if (m_wndToolTip.GetToolCount() == 0)
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        m_wndToolTip.AddTool(this, lpszText, &rcClient, 1);
    }
    CancelToolTips();
    m_wndToolTip.UpdateTipText(lpszText, this, 1);
    const CString sText(lpszText);
    // Text with a line break gets a width limit so the tip is shown over several lines; -1 lifts
    // any limit.
    m_wndToolTip.SetMaxTipWidth(sText.Find('\r') >= 0 ? GetTooltipMaxWidth(sText) : -1);
    m_wndToolTip.Activate(bActivate);
    RepaintNow();
}

void CExtButton::ActivateTooltip(bool bActivate)
{
    // Activating a tip that has no tool yet does nothing.
    if (m_wndToolTip.GetSafeHwnd() != nullptr && m_wndToolTip.GetToolCount() != 0)
        m_wndToolTip.Activate(bActivate);
    RepaintNow();
}

bool CExtButton::IsDefaultButton() const
{
    return m_nButtonType == BS_DEFPUSHBUTTON;
}

bool CExtButton::IsPushButtonType() const
{
    // BS_USERBUTTON and BS_OWNERDRAW count as push buttons for clicks and text alignment.
    return m_nButtonType == BS_PUSHBUTTON || m_nButtonType == BS_DEFPUSHBUTTON || m_nButtonType == BS_USERBUTTON ||
           m_nButtonType == BS_OWNERDRAW;
}

bool CExtButton::IsCheckOrRadio() const
{
    switch (m_nButtonType)
    {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
    }
}

bool CExtButton::Is3State() const
{
    return m_nButtonType == BS_3STATE || m_nButtonType == BS_AUTO3STATE;
}

bool CExtButton::HasDropDownMenu() const
{
    return m_menu.GetSafeHmenu() != nullptr;
}

void CExtButton::GetButtonText(CString& sText) const
{
    sText.Empty();
    if (m_hWnd != nullptr)
        GetWindowText(sText);
}

HFONT CExtButton::GetButtonFont() const
{
    // Font order: the button's own, then its parent's, then the stock GUI font, then the system
    // font.
    if (m_hWnd != nullptr)
    {
        if (const HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
            return hFont;
        if (const HWND hParent = ::GetParent(m_hWnd))
            if (const HFONT hFont = reinterpret_cast<HFONT>(::SendMessageA(hParent, WM_GETFONT, 0, 0)))
                return hFont;
    }
    if (const HGDIOBJ hFont = ::GetStockObject(DEFAULT_GUI_FONT))
        return static_cast<HFONT>(hFont);
    return static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
}

int CExtButton::GetTooltipMaxWidth(const CString&) const
{
    // The text is not looked at; every multi-line tip gets the same limit.
    return g_nTooltipMaxWidth;
}

bool CExtButton::IsEnabled() const
{
    return m_hWnd != nullptr && IsWindowEnabled();
}

void CExtButton::GetButtonRects(CRect& rcMain, CRect& rcArrow) const
{
    GetClientRect(&rcMain);
    rcArrow.SetRectEmpty();
    if ((m_bState & STATE_SPLIT_ARROW) == 0)
        return;
    rcArrow = rcMain;
    // The arrow part is the glyph width plus 6 pixels at the right edge, never starting left of
    // the client area: a 7-pixel glyph on a client 0..80 gives arrow 67..80 and main 0..67.
    rcArrow.left = std::max(rcMain.left, rcMain.right - (CExtGlyphBitmap::GlyphDropDownArrow.GetSize().cx + 6));
    rcMain.right = rcArrow.left;
}

int CExtButton::HitTestCursor() const
{
    // Tests the live cursor position, so another window lying over the button yields PART_NONE.
    if (m_hWnd == nullptr)
        return PART_NONE;
    POINT pt = {};
    if (!::GetCursorPos(&pt) || ::WindowFromPoint(pt) != m_hWnd)
        return PART_NONE;
    CRect rcMain, rcArrow;
    GetButtonRects(rcMain, rcArrow);
    // Without an arrow part any point over the window counts as the main part.
    if (rcArrow.IsRectEmpty())
        return PART_MAIN;
    ScreenToClient(&pt);
    if (rcMain.PtInRect(pt))
        return PART_MAIN;
    return rcArrow.PtInRect(pt) ? PART_ARROW : PART_NONE;
}

void CExtButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    const DWORD dwStyle = GetStyle();
    // The low four style bits are the button kind, kept so that the control itself can be switched
    // to owner-draw.
    m_nButtonType = dwStyle & 0x0F;
    // the kind is kept above; the control itself only ever draws through us
    // (the window still runs its own procedure here)
    ::SendMessageA(m_hWnd, BM_SETSTYLE, BS_OWNERDRAW, TRUE);
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so this mask yields one of four cases; with no
    // horizontal style bit push buttons and push-like buttons centre their text, the rest align
    // left.
    switch (dwStyle & BS_CENTER)
    {
    case BS_CENTER: m_nTextAlign = DT_CENTER | DT_VCENTER; break;
    case BS_LEFT: m_nTextAlign = DT_LEFT | DT_VCENTER; break;
    case BS_RIGHT: m_nTextAlign = DT_RIGHT | DT_VCENTER; break;
    default:
        m_nTextAlign =
            IsPushButtonType() || (dwStyle & BS_PUSHLIKE) != 0 ? DT_CENTER | DT_VCENTER : DT_LEFT | DT_VCENTER;
        break;
    }
    // WindowProc answers BM_GETCHECK from m_nCheck later on, so the control's own value has to be
    // read now, while messages still reach it.
    m_nCheck = static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0));
    // Posted, so that the repaint on WM_ENABLE happens once the window has been subclassed.
    PostMessage(WM_ENABLE, IsWindowEnabled());
}

LRESULT CExtButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // Swallowed: neither the base class nor the control sees it.
    case WM_UPDATEUISTATE: return 0;
    case WM_ENABLE:
    case WM_SETTEXT:
    {
        // Enabled state and text show on the face, so it is repainted right after the base has
        // handled them.
        const LRESULT lResult = CButton::WindowProc(message, wParam, lParam);
        RepaintNow();
        return lResult;
    }
    // Check value and kind live only in this object; BM_SETCHECK and BM_SETSTYLE never reach the
    // control, so it stays owner-drawn.
    case BM_GETCHECK: return m_nCheck;
    case BM_SETCHECK:
        m_nCheck = static_cast<int>(wParam);
        RepaintNow();
        return 0;
    case BM_SETSTYLE:
        m_nButtonType = static_cast<UINT>(wParam) & 0x0F;
        RepaintNow();
        return 0;
    case WM_NOTIFY:
    {
        const NMHDR* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        // When this button's own tip shows, it is put on top of the z-order without being
        // activated.
        if (pHdr != nullptr && pHdr->code == TTN_SHOW && m_wndToolTip.GetSafeHwnd() != nullptr &&
            pHdr->hwndFrom == m_wndToolTip.GetSafeHwnd())
            ::SetWindowPos(pHdr->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    }
    case WM_MOUSEMOVE:
        // lets the user slide from one tool-bar drop-down to the next
        if (CExtToolControlBar::g_bMenuTracking)
            if (CWnd* pParent = GetParent(); pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)))
            {
                TrackDropDownMenu(false);
                return 0;
            }
        break;
    default:
        // These message ids are registered at run time, so they are compared here rather than used
        // as case labels.
        if (message == CExtToolControlBar::g_nMsgContinueTrackMenu)
        {
            TrackDropDownMenu(lParam != 0);
            return 1;
        }
        if (message == CExtControlBar::g_nMsgPutToPopupMenu)
            return PutToPopupMenu(reinterpret_cast<CExtPopupMenuWnd*>(wParam)) ? 1 : 0;
        // Menu messages from the drop-down go to the parent, whose answer is returned; without a
        // parent the answer is 0.
        if (message == CExtPopupMenuWnd::g_nMsgPrepareMenu || message == CExtPopupMenuWnd::g_nMsgPopupNext ||
            message == CExtPopupMenuWnd::g_nMsgPopupPrev || message == CExtPopupMenuWnd::g_nMsgNotifyMenuExpanded ||
            message == CExtPopupMenuWnd::g_nMsgNotifyMenuClosed || message == CExtPopupMenuWnd::g_nMsgPopupDrawItem ||
            message == CExtPopupMenuWnd::g_nMsgPopupDrawLeftArea)
        {
            const HWND hParent = ::GetParent(m_hWnd);
            return hParent != nullptr ? ::SendMessageA(hParent, message, wParam, lParam) : 0;
        }
        break;
    }
    // Size, position, state and image changes invalidate after the base has run; system
    // notifications go on to the paint manager.
    const LRESULT lResult = CButton::WindowProc(message, wParam, lParam);
    switch (message)
    {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case BM_SETSTATE:
    case BM_CLICK:
    case BM_SETIMAGE:
    case WM_LBUTTONDBLCLK: Invalidate(); break;
    default:
        if (CExtPaintManagerHolder::IsSysNotifyMessage(message))
            g_PaintManager.RelaySysNotify(this, message, wParam, lParam);
        break;
    }
    return lResult;
}

LRESULT CExtButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The same repaint on messages that reach the default procedure, checked against m_hWnd since
    // the window may be gone by then.
    const LRESULT lResult = CButton::DefWindowProc(message, wParam, lParam);
    switch (message)
    {
    case WM_SIZE:
    case WM_SETTEXT:
    case WM_WINDOWPOSCHANGED:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_CLICK:
    case BM_SETIMAGE:
        if (m_hWnd != nullptr)
            Invalidate();
        break;
    default: break;
    }
    return lResult;
}

INT_PTR CExtButton::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    CString sText;
    // When the bar takes over the tip, the bar's text is shown through this button's tooltip and
    // -1 tells the framework there is no tool.
    if (!CExtControlSupport::TakeToolBarTip(*this, m_wndToolTip, GetParent(), point, sText))
        return CButton::OnToolHitTest(point, pTI);
    // the bar's tip shows in the button's own tooltip, never a second one
    if (!sText.IsEmpty())
        const_cast<CExtButton*>(this)->SetTooltipText(sText, true);
    return -1;
}

BOOL CExtButton::PreTranslateMessage(MSG* pMsg)
{
    // a tip must not pop up over an open menu
    if (!IsPopupTrackingActive())
    {
        EnsureToolTip();
        if (m_wndToolTip.GetSafeHwnd() != nullptr)
            m_wndToolTip.RelayEvent(pMsg);
    }
    // Enter and Space are always eaten, also when disabled, hidden or pressed with the mouse, so
    // the base never sees them.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE))
    {
        if (!IsWindowEnabled() || !IsWindowVisible() || (m_bState & STATE_MOUSE_TRACKING) != 0)
            return TRUE;
        const bool bSpaceUp = pMsg->message == WM_KEYUP && pMsg->wParam == VK_SPACE;
        // Enter down clicks at once; Space clicks only on its key up, and only while the key press
        // still holds the button pushed.
        const bool bClick =
            (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) ||
            (bSpaceUp && (m_bState & (STATE_KEY_PRESS | STATE_PUSHED)) == (STATE_KEY_PRESS | STATE_PUSHED));
        if (bClick)
        {
            // The press is ended and drawn released before OnClick runs, as a menu or command may
            // follow.
            ReleaseOwnCapture();
            SetStateBits(0, STATE_HOVER | STATE_PUSHED | STATE_MOUSE_TRACKING | STATE_KEY_PRESS);
            RepaintNow();
            OnClick(true, false);
        }
        else if (bSpaceUp && (m_bState & STATE_KEY_PRESS) != 0)
            EndPress();
        else if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE)
        {
            // Space down starts a key press and takes the capture, so mouse handlers ignore the
            // mouse until Space up or EndPress.
            SetStateBits(STATE_KEY_PRESS | STATE_PUSHED | STATE_HOVER, 0);
            static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
            RepaintNow();
        }
        return TRUE;
    }
    // An accelerator key release clicks the button; the message then still goes on to normal
    // translation.
    if ((m_bAccelOptions & ACCEL_CLICKS) != 0 && (pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP) &&
        IsAccelKey(static_cast<UINT>(pMsg->wParam)) && OnAccelPressed())
        return FALSE;
    return CButton::PreTranslateMessage(pMsg);
}

bool CExtButton::IsAccelKey(UINT nVirtualKey) const
{
    if ((m_bAccelOptions & ACCEL_CLICKS) == 0 || m_hWnd == nullptr)
        return false;
    // Shift or Ctrl held means the key is not the button's accelerator.
    if ((::GetKeyState(VK_SHIFT) & 0x8000) != 0 || (::GetKeyState(VK_CONTROL) & 0x8000) != 0)
        return false;
    CString sText;
    GetWindowText(sText);
    const int nAmp = sText.Find('&');
    // Only the first '&' counts, and it must have a character after it: "Sa&ve" gives 'V',
    // compared with the virtual-key code as upper case.
    if (nAmp < 0 || nAmp + 1 >= sText.GetLength())
        return false;
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(sText[nAmp + 1]))) == nVirtualKey;
}

bool CExtButton::OnAccelPressed()
{
    // The accelerator options pick whether the click acts on the arrow part.
    OnClick(true, (m_bAccelOptions & ACCEL_ARROW_PART) != 0);
    return true;
}

HWND CExtButton::FindMenuOwner(DWORD& dwAlignment) const
{
    dwAlignment = 0;
    CWnd* pWnd = GetParent();
    if (pWnd == nullptr)
        return nullptr;
    // A button outside any control bar sends its menu commands to its parent.
    if (!pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)))
        return pWnd->m_hWnd;
    // Walks up through nested bars; the first one with a dock bar sets the alignment, and the loop
    // ends at the first ancestor that is not a control bar.
    for (; pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)); pWnd = pWnd->GetParent())
    {
        if (dwAlignment != 0)
            continue;
        const CControlBar* pBar = static_cast<CControlBar*>(pWnd);
        if (pBar->m_pDockBar == nullptr)
            continue;
        switch (pBar->m_pDockBar->GetDlgCtrlID())
        {
        case AFX_IDW_DOCKBAR_LEFT: dwAlignment = 1; break;
        case AFX_IDW_DOCKBAR_RIGHT: dwAlignment = 3; break;
        case AFX_IDW_DOCKBAR_BOTTOM: dwAlignment = 6; break;
        // Any dock-bar id other than left, right and bottom gives 4.
        default: dwAlignment = 4; break;
        }
    }
    // A floating bar's mini frame is skipped in favour of the frame that owns it.
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        pWnd = pWnd->GetParentFrame();
    return pWnd != nullptr ? pWnd->m_hWnd : nullptr;
}

bool CExtButton::TrackDropDownMenu(bool bSelectFirstItem)
{
    if (!HasDropDownMenu())
        return false;
    // The profile's commands are loaded into the menu before every showing.
    const LPCTSTR sProfile = g_CmdManager->GetWindowProfileName(m_hWnd);
    if (sProfile != nullptr)
        g_CmdManager->LoadMenuCommands(sProfile, m_menu.GetSafeHmenu(), false, true, true);
    DWORD dwAlignment = 0;
    const HWND hOwner = FindMenuOwner(dwAlignment);
    DWORD dwTrackFlags = m_dwMenuTrackFlags;
    // A dock alignment replaces only the alignment bits of the configured flags.
    if (dwAlignment != 0)
        dwTrackFlags = (dwTrackFlags & ~CExtPopupMenuWnd::TRACK_ALIGN_MASK) | dwAlignment;
    CExtPopupMenuWnd* pPopup = new CExtPopupMenuWnd;
    pPopup->SetLeftAreaWidth(m_nMenuLeftAreaWidth);
    // Until tracking starts the popup is still this method's to delete.
    if (!pPopup->UpdateFromMenuHandle(hOwner, m_menu.GetSafeHmenu(), true, true, false))
    {
        delete pPopup;
        return false;
    }
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The menu is anchored at the button's centre, with the button's window rect as the area to
    // keep clear.
    const CPoint ptAnchor = rcWindow.CenterPoint();
    SetFocus();
    DWORD dwFlags = (bSelectFirstItem ? DWORD(CExtPopupMenuWnd::TRACK_SELECT_FIRST) : 0) | dwTrackFlags |
                    CExtPopupMenuWnd::TRACK_COMBINE_BY_THEME;
    // the tracker owns the popup from here, also when tracking fails
    if ((m_bState & STATE_TAKE_OVER_COMMAND) == 0)
    {
        pPopup->TrackPopupMenu(dwFlags, ptAnchor.x, ptAnchor.y, &rcWindow, this, &PaintOnPopup, nullptr, true);
        return true;
    }
    // Take-over mode runs its own loop and returns the chosen command instead of posting it.
    dwFlags |= CExtPopupMenuWnd::TRACK_NO_CMD_POST | CExtPopupMenuWnd::TRACK_OWN_LOOP;
    // Saved first: the command may destroy the window and this object, after which m_hWnd cannot
    // be read.
    const HWND hWndSelf = m_hWnd;
    UINT nResultCmdID = 0;
    const bool bTracked =
        pPopup->TrackPopupMenu(dwFlags, ptAnchor.x, ptAnchor.y, &rcWindow, this, &PaintOnPopup, &nResultCmdID, true);
    // the menu's command may have destroyed the button (and this object)
    if (bTracked && nResultCmdID != 0 && ::IsWindow(hWndSelf) && CWnd::FromHandlePermanent(hWndSelf) == this)
        TakeOverCommand(nResultCmdID);
    // True means the menu was shown, whether or not a command was chosen.
    return true;
}

void CExtButton::TakeOverCommand(UINT nCmdID)
{
    // The chosen command becomes the button's id, so later clicks send it.
    SetDlgCtrlID(static_cast<int>(nCmdID));
    if ((m_bStateEx & STATE_EX_TAKE_TEXT_AND_ICON) != 0)
    {
        const LPCTSTR sProfile = g_CmdManager->GetWindowProfileName(m_hWnd);
        // The toolbar text is preferred; an empty one falls back to the menu text.
        if (const CExtCmdItem* pCmd = sProfile != nullptr ? g_CmdManager->FindCommand(sProfile, nCmdID) : nullptr)
            SetWindowText(pCmd->m_sToolbarText.IsEmpty() ? pCmd->m_sMenuText : pCmd->m_sToolbarText);
        CExtCmdIcon* pIcon = sProfile != nullptr ? g_CmdManager->GetCommandIcon(sProfile, nCmdID) : nullptr;
        HICON hIcon = nullptr;
        if (pIcon != nullptr && !pIcon->IsEmpty())
            if (const HICON hCommandIcon = pIcon->GetIcon())
                hIcon = ::CopyIcon(hCommandIcon);
        SetIcon(hIcon);
    }
    // The parent is told at once, with the new id as the command.
    if (const HWND hParent = ::GetParent(m_hWnd))
        ::SendMessageA(hParent, WM_COMMAND, MAKEWPARAM(nCmdID, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    RepaintNow();
}

void CExtButton::PaintOnPopup(LPVOID pCookie, CDC& dc, const CWnd& wndPopup, const CRect& rcExcludeArea, int)
{
    CExtButton* pButton = static_cast<CExtButton*>(pCookie);
    // The cookie is the button passed as this to TrackPopupMenu; a destroyed window or no exclude
    // area paints nothing.
    if (pButton == nullptr || rcExcludeArea.IsRectEmpty() || !::IsWindow(pButton->m_hWnd))
        return;
    CRect rcButton;
    pButton->GetWindowRect(&rcButton);
    wndPopup.ScreenToClient(&rcButton);
    // The popup's DC is shifted to where the button lies in the popup's client area, and restored
    // after the face is drawn there.
    const CPoint ptOldOrg = dc.OffsetViewportOrg(rcButton.left, rcButton.top);
    pButton->PaintFace(dc, true, true);
    dc.SetViewportOrg(ptOldOrg);
}

bool CExtButton::PutToPopupMenu(CExtPopupMenuWnd* pPopup)
{
    if (!HasDropDownMenu() || pPopup == nullptr)
        return false;
    CExtPopupMenuWnd* pSub = new CExtPopupMenuWnd;
    DWORD dwAlignment = 0;
    // The submenu is built from the same menu and owner as the drop-down; on failure it is deleted
    // here.
    if (!pSub->CreatePopupMenu(pPopup->GetCmdTargetWnd()) ||
        !pSub->UpdateFromMenuHandle(FindMenuOwner(dwAlignment), m_menu.GetSafeHmenu(), true, true, false))
    {
        delete pSub;
        return false;
    }
    CString sText;
    const LPCTSTR sProfile = g_CmdManager->GetWindowProfileName(m_hWnd);
    if (const CExtCmdItem* pCmd =
            sProfile != nullptr ? g_CmdManager->FindCommand(sProfile, static_cast<UINT>(GetDlgCtrlID())) : nullptr)
        sText = pCmd->m_sMenuText;
    // The command's menu text is preferred; without one the window text names the item.
    if (sText.IsEmpty())
        GetWindowText(sText);
    // the item copies the icon
    if (!pPopup->ItemInsertSpecPopup(pSub, -1, sText, m_hIconHot))
    {
        delete pSub;
        return false;
    }
    // On success the popup item holds the submenu.
    return true;
}

void CExtButton::OnClick(bool bByKeyboard, bool bArrowPart)
{
    const HWND hParent = ::GetParent(m_hWnd);
    if (hParent == nullptr)
        return;
    const WPARAM wCommand = MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED);
    if (IsCheckOrRadio())
    {
        // The check value toggles between 0 and 1; a three-state button showing 2 goes to 0.
        SendMessage(BM_SETCHECK, SendMessage(BM_GETCHECK) == 0 ? 1 : 0);
        ::SendMessageA(hParent, WM_COMMAND, wCommand, reinterpret_cast<LPARAM>(m_hWnd));
        RepaintNow();
        return;
    }
    // Kinds that are neither push nor check or radio do nothing on a click.
    if (!IsPushButtonType())
        return;
    // without an arrow part of its own the menu is the button's only action
    const bool bMenuPart = (m_bState & STATE_SPLIT_ARROW) == 0 || bArrowPart;
    // With a menu the click never sends BN_CLICKED, even when tracking fails.
    if (bMenuPart && (TrackDropDownMenu(bByKeyboard) || HasDropDownMenu()))
        return;
    ::SendMessageA(hParent, WM_COMMAND, wCommand, reinterpret_cast<LPARAM>(m_hWnd));
    RepaintNow();
}

void CExtButton::OnMouseMove(UINT nFlags, CPoint point)
{
    // While a key press is on, mouse moves change nothing.
    if ((m_bState & STATE_KEY_PRESS) != 0)
        return;
    CButton::OnMouseMove(nFlags, point);
    const int nPart = HitTestCursor();
    const bool bTracking = (m_bState & STATE_MOUSE_TRACKING) != 0;
    // During a mouse press the button only counts as hovered over the part that was pressed;
    // otherwise any part counts.
    bool bOver = bTracking ? nPart == m_nPressedPart : nPart != 0;
    // an inactive program's buttons do not light up
    if (bOver && !CExtPopupMenuWnd::HaveCommonVisibleAncestor(m_hWnd, ::GetActiveWindow(), true, true, true))
        bOver = false;
    if (bOver)
    {
        // The capture is held while hovering so that the move off the button is seen.
        if (CExtMouseCaptureSink::GetCapture() != m_hWnd)
            static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
        if ((m_bState & STATE_HOVER) == 0)
        {
            // PUSHED comes back only when a pressed mouse returns over the pressed part with the
            // left button still down.
            const bool bPushed = (nFlags & MK_LBUTTON) != 0 && bTracking;
            SetStateBits(static_cast<BYTE>(STATE_HOVER | (bPushed ? STATE_PUSHED : 0)), 0);
            RepaintNow();
        }
        return;
    }
    // During a press the capture stays, so the button up still arrives after the mouse has left.
    if (!bTracking)
        ReleaseOwnCapture();
    if ((m_bState & STATE_HOVER) != 0)
    {
        SetStateBits(0, STATE_HOVER | STATE_PUSHED);
        RepaintNow();
    }
}

void CExtButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    if ((m_bState & STATE_KEY_PRESS) != 0)
        return;
    CButton::OnLButtonDown(nFlags, point);
    // A press outside both parts (0) starts nothing.
    m_nPressedPart = HitTestCursor();
    if (m_nPressedPart == 0)
        return;
    SetStateBits(STATE_HOVER | STATE_PUSHED | STATE_MOUSE_TRACKING, 0);
    static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
    RepaintNow();
}

void CExtButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // A double click counts as a second press, not as a click of its own.
    OnLButtonDown(nFlags, point);
}

void CExtButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    if ((m_bState & STATE_KEY_PRESS) != 0)
        return;
    static_cast<void>(nFlags);
    static_cast<void>(point);
    const int nPart = HitTestCursor();
    // Only a release over the part that was pressed clicks: pressed on main and released on the
    // arrow gives no click.
    const bool bClick = (m_bState & (STATE_PUSHED | STATE_MOUSE_TRACKING)) == (STATE_PUSHED | STATE_MOUSE_TRACKING) &&
                        nPart == m_nPressedPart;
    SetStateBits(0, STATE_HOVER | STATE_PUSHED | STATE_MOUSE_TRACKING);
    m_nPressedPart = 0;
    ReleaseOwnCapture();
    RepaintNow();
    // State is cleared and the face redrawn before OnClick, and a disabled or hidden button never
    // clicks.
    if (bClick && IsWindowEnabled() && IsWindowVisible())
        OnClick(false, (m_bState & STATE_SPLIT_ARROW) != 0 && nPart == PART_ARROW);
}

void CExtButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    // Losing focus ends any press; otherwise a subclass may still ask for a repaint.
    if ((m_bState & kPressStates) != 0)
        EndPress();
    else if (OnPressCancelled())
        RepaintNow();
}

void CExtButton::OnCaptureChanged(CWnd* pWnd)
{
    // The capture moving elsewhere or ending cancels a press; EndPress clears the bits first, so
    // its own release ends nothing here.
    if ((pWnd == nullptr || pWnd->GetSafeHwnd() != m_hWnd) && (m_bState & kPressStates) != 0)
    {
        SetStateBits(0, kPressStates);
        m_nPressedPart = 0;
        OnPressCancelled();
        // Only invalidates, without painting at once.
        Invalidate();
    }
    CButton::OnCaptureChanged(pWnd);
}

BOOL CExtButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // A custom cursor is used on every hit-test area of the button.
    if (m_hCursor != nullptr)
    {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CExtButton::OnEraseBkgnd(CDC*)
{
    // No erase: DoPaint fills the whole background in its memory DC.
    return TRUE;
}

void CExtButton::OnPaint()
{
    // PreSubclassWindow made the style owner-draw, so Default lets the control ask for DrawItem;
    // any other kind is painted here directly.
    const UINT nKind = GetStyle() & 0x0F;
    if (nKind != BS_OWNERDRAW && nKind != BS_USERBUTTON)
    {
        CPaintDC dc(this);
        DoPaint(&dc);
        return;
    }
    Default();
}

void CExtButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    DoPaint(CDC::FromHandle(lpDrawItemStruct->hDC));
}

void CExtButton::OnEnable(BOOL bEnable)
{
    CButton::OnEnable(bEnable);
    CClientDC dc(this);
    // Repaints at once through a client DC, outside WM_PAINT.
    DoPaint(&dc);
}

void CExtButton::DoPaint(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    // Drawn off-screen with the background filled first, then copied to pDC.
    CExtMemoryDC dc(pDC, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    PaintFace(dc, false, false);
}

void CExtButton::PrepareFaceLook(CExtCmdIcon& icon, bool bHover, bool& bFocus, bool& bFlat, bool& bPushed)
{
    // The hover icon is used while hovered, otherwise the normal one.
    if (const HICON hIcon = bHover ? m_hIconHot : m_hIcon)
        icon.AssignFromHICON(hIcon, true);
    if (IsCheckOrRadio())
    {
        // A check or radio button that is not push-like shows a 24 by 16 glyph instead of its
        // icon, and is drawn flat without a focus rect.
        if ((GetStyle() & BS_PUSHLIKE) == 0)
        {
            bFocus = false;
            bFlat = true;
            // the theme's default colours: its glyph colour and magenta
            const COLORREF clrDefault = CExtCmdIcon::g_clrNone;
            icon.Empty();
            if (m_nCheck == 0)
                icon.CreateEmpty(clrDefault, 24, 16);
            else if (m_nButtonType == BS_RADIOBUTTON || m_nButtonType == BS_AUTORADIOBUTTON)
                icon.CreateRadioDot(clrDefault, clrDefault, 24, 16);
            else
                icon.CreateCheckMark(clrDefault, clrDefault, 24, 16);
        }
        else if (m_nCheck != 0)
            bPushed = true;
    }
    // Inside any control bar ancestor the button is drawn flat and without focus.
    if (IsInsideControlBar())
    {
        bFocus = false;
        bFlat = true;
    }
}

bool CExtButton::IsInsideControlBar() const
{
    for (CWnd* pParent = GetParent(); pParent != nullptr; pParent = pParent->GetParent())
        if (pParent->IsKindOf(RUNTIME_CLASS(CControlBar)))
            return true;
    return false;
}

void CExtButton::SetArrowPartLook(CExtPaintManager::PushButtonParams& params) const
{
    params.SeparateDropDown = (m_bState & STATE_SPLIT_ARROW) != 0;
    // a press on the arrow part pushes only the arrow part
    if (params.SeparateDropDown && m_nPressedPart == PART_ARROW && params.Pushed)
    {
        params.Pushed = false;
        params.DropDownPushed = true;
    }
}

void CExtButton::PaintFace(CDC& dc, bool bTransparentBackground, bool bHonourMirroring)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    CString sText;
    GetButtonText(sText);
    // The focus rect needs both the focus and the draw-focus bit.
    bool bFocus = ::GetFocus() == m_hWnd && (m_bState & STATE_DRAW_FOCUS) != 0;
    const bool bDefault = IsDefaultButton();
    bool bPushed = (m_bState & STATE_PUSHED) != 0;
    const bool bEnabled = IsEnabled();
    bool bFlat = GetFlat();
    // No hover look while a popup menu is being tracked.
    const bool bHover = (m_bState & STATE_HOVER) != 0 && !IsPopupTrackingActive();
    CExtCmdIcon icon;
    PrepareFaceLook(icon, bHover, bFocus, bFlat, bPushed);
    if (!bTransparentBackground)
    {
        // a hovered or pushed face always has a background of its own
        if (bHover || bPushed)
            dc.FillSolidRect(&rcClient, m_clrBackground != static_cast<COLORREF>(-1)
                                            ? m_clrBackground
                                            : g_PaintManager->GetColor(1000, this));
        else
            bTransparentBackground = CExtControlSupport::PaintBackground(*this, dc, rcClient, m_clrBackground);
    }
    LOGFONTA lf = {};
    ::GetObjectA(GetButtonFont(), sizeof(lf), &lf);
    // The default button's text is bold and every other button's is normal, whatever the base
    // font's weight.
    lf.lfWeight = bDefault ? FW_BOLD : FW_NORMAL;
    CFont font;
    font.CreateFontIndirect(&lf);

    CExtPaintManager::PushButtonParams params(this, true, rcClient, sText, icon.IsEmpty() ? nullptr : &icon, bFlat,
                                              bHover, bPushed, false, bEnabled, (m_bState & STATE_DRAW_BORDER) != 0,
                                              bFocus, bDefault, m_nTextAlign, font, HasDropDownMenu(), 0,
                                              bTransparentBackground);
    // Arrow part, colours, mirroring and word break are added before painting.
    CompleteFaceRecord(params, bHonourMirroring);
    g_PaintManager->PaintPushButton(dc, params);
}

void CExtButton::CompleteFaceRecord(CExtPaintManager::PushButtonParams& params, bool bHonourMirroring) const
{
    SetArrowPartLook(params);
    params.BackgroundColor = m_clrBackground;
    params.TextDisabledColor = m_clrTextDisabled;
    params.TextNormalColor = m_clrTextNormal;
    params.TextHoverColor = m_clrTextHover;
    params.TextPushedColor = m_clrTextPressed;
    // Right-to-left drawing is used only when the caller asks to honour mirroring and the window
    // has a right-to-left layout.
    params.ForceRightToLeft = bHonourMirroring && (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    params.WordBreak = (GetStyle() & BS_MULTILINE) != 0;
}
