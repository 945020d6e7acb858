/*
 * Shows a cell's whole text in a borderless topmost popup over the owner's cell when the text is
 * wider than the cell. Show measures the text with the tip's own font, places the window in screen
 * coordinates around the cell and shows it without activating it. Hide takes it away. When layered
 * windows exist, two timers fade the tip in and out by stepping m_nAlpha by m_nFadeStep, and the
 * mouse passes through the window; otherwise the tip hides at once and forwards mouse messages
 * itself. m_rcCell holds the shown cell and is emptied when the tip is hidden, so the same cell
 * can show it again.
 */
#include "controls/treelist/window/TreeListTipCtrl.h"

#include "controls/treelist/window/TreeListCtrl.h"
#include "controls/treelist/window/TreeListLayered.h"

#include <windowsx.h>

#include <algorithm>

namespace
{

const char kTipClass[] = "VUDE.TLTC";
const UINT_PTR kFadeInTimer = 1;
const UINT_PTR kFadeOutTimer = 2;

} // namespace

BEGIN_MESSAGE_MAP(CTreeListTipCtrl, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_MOUSEACTIVATE()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

CTreeListTipCtrl::CTreeListTipCtrl()
{
    // The class is registered once per process; later instances find it with GetClassInfoA. A
    // failed registration throws.
    WNDCLASSA wc = {};
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    if (!::GetClassInfoA(hInst, kTipClass, &wc))
    {
        wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
        wc.lpszClassName = kTipClass;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
    // Decided once here; Create, Show, Hide and PreTranslateMessage all follow this choice.
    m_bLayered = treelist::IsLayeredAvailable();
}

CTreeListTipCtrl::~CTreeListTipCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTreeListTipCtrl::Create(CTreeListCtrl* pOwner)
{
    m_pOwner = pOwner;
    DWORD dwExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // WS_EX_TRANSPARENT lets mouse input fall through the layered tip to the window below.
    if (m_bLayered)
        dwExStyle |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
    return CreateEx(dwExStyle, kTipClass, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0, pOwner->GetSafeHwnd(), nullptr);
}

void CTreeListTipCtrl::SetFont(CFont* pFont)
{
    // A null font falls back to the owner's WM_GETFONT, which needs Create to have set m_pOwner,
    // and then to the stock GUI font.
    HFONT hFont =
        pFont ? static_cast<HFONT>(pFont->GetSafeHandle()) : reinterpret_cast<HFONT>(m_pOwner->SendMessage(WM_GETFONT));
    if (!hFont)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA lf;
    ::GetObjectA(hFont, sizeof(lf), &lf);
    // The tip copies the LOGFONT into a font of its own, so it does not depend on how long the
    // caller's font lives.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

BOOL CTreeListTipCtrl::Show(CRect rcCell, LPCTSTR lpszText, UINT nFormat, BOOL bKeepOnScreen)
{
    if (rcCell.IsRectEmpty())
    {
        Hide();
        return FALSE;
    }
    // A repeated call for the same cell rectangle keeps the current tip and returns TRUE.
    if (rcCell == m_rcCell)
        return TRUE;
    m_rcCell = rcCell;
    CRect rcText(0, 0, 0, 0);
    {
        CClientDC dc(this);
        CFont* pOldFont = dc.SelectObject(&m_font);
        dc.DrawText(lpszText, -1, &rcText, nFormat | DT_CALCRECT | DT_NOPREFIX);
        dc.SelectObject(pOldFont);
    }
    int w = rcText.Width();
    int h = rcText.Height();
    // The tip shows only when the text plus a 5-pixel margin is wider than the cell. For example,
    // text 95 wide in a cell 100 wide is hidden.
    if (w + 5 <= rcCell.Width())
    {
        Hide();
        return FALSE;
    }
    m_strText = lpszText;
    m_nFormat = nFormat;
    CRect rc = rcCell;
    m_pOwner->ClientToScreen(&rc);
    rc.OffsetRect(-1, -1);
    if (nFormat & DT_RIGHT)
    {
        rc.left = rc.right - w - 6;
    }
    else if (nFormat & DT_CENTER)
    {
        // Centred text spreads the overflow over both sides. With w 120 and a cell 100 wide, d is
        // 10, left moves 13 and right moves 12, giving width 125, which is w plus 5.
        int d = (w - rcCell.Width()) / 2;
        rc.left -= d + 3;
        rc.right += d + 2;
    }
    else
    {
        rc.right = rc.left + w + 5;
    }
    // Only a cell lower than the text grows, and it grows upward from its bottom.
    if (rc.Height() < h + 5)
        rc.top = rc.bottom - h - 5;
    rc.right += 1;
    if (bKeepOnScreen)
    {
        int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
        if (rc.right > cxScreen)
            rc.OffsetRect(cxScreen - rc.right, 0);
        if (rc.left < 0)
            rc.OffsetRect(-rc.left, 0);
    }
    m_rcWindow = rc;
    // Stops a fade-out in progress, so fading in resumes from the current alpha.
    KillTimer(kFadeOutTimer);
    SetWindowPos(&wndTopMost, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    Invalidate();
    UpdateWindow();
    if (m_bLayered)
    {
        // The interval spreads the fade over 255 / m_nFadeStep ticks. For example, a step of 15
        // and a time of 170 give 17 ticks of 10 ms.
        if (m_nAlpha < 255)
            SetTimer(kFadeInTimer, m_nFadeInTime / (255 / m_nFadeStep));
        ApplyAlpha();
    }
    return TRUE;
}

void CTreeListTipCtrl::Hide()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    if (m_bLayered)
    {
        KillTimer(kFadeInTimer);
        SetTimer(kFadeOutTimer, m_nFadeOutTime / (255 / m_nFadeStep));
    }
    else
    {
        // Emptying the cell lets a later Show for the same cell display the tip again.
        m_rcCell.SetRectEmpty();
        ShowWindow(SW_HIDE);
    }
}

void CTreeListTipCtrl::ApplyAlpha()
{
    // With LWA_ALPHA only, the key colour is ignored; the whole window takes m_nAlpha.
    treelist::SetLayeredAlpha(m_hWnd, RGB(255, 0, 255), static_cast<BYTE>(m_nAlpha));
}

void CTreeListTipCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kFadeInTimer)
    {
        if (m_nAlpha >= 255)
        {
            KillTimer(kFadeInTimer);
            return;
        }
        // The redraw comes before the alpha step, so each new alpha shows current contents.
        RedrawWindow();
        m_nAlpha = std::min(255, m_nAlpha + m_nFadeStep);
        if (m_nAlpha == 255)
            KillTimer(kFadeInTimer);
        ApplyAlpha();
    }
    else if (nIDEvent == kFadeOutTimer)
    {
        if (m_nAlpha > 0)
        {
            RedrawWindow();
            m_nAlpha = std::max(0, m_nAlpha - m_nFadeStep);
        }
        // Hiding and emptying happen only once the alpha reaches 0. This is the layered
        // counterpart of the immediate branch in Hide.
        if (m_nAlpha == 0)
        {
            KillTimer(kFadeOutTimer);
            ShowWindow(SW_HIDE);
            m_rcCell.SetRectEmpty();
        }
        ApplyAlpha();
    }
}

void CTreeListTipCtrl::OnPaint()
{
    CPaintDC dc(this);
    // The client rectangle is taken from the stored window size, then inset by 2 left, 3 right and
    // 1 bottom for the text.
    CRect rc(0, 0, m_rcWindow.Width(), m_rcWindow.Height());
    rc.left += 2;
    rc.right -= 3;
    rc.bottom -= 1;
    CFont* pOldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_INFOTEXT));
    dc.DrawText(m_strText, &rc, m_nFormat | DT_NOPREFIX);
    dc.SelectObject(pOldFont);
}

int CTreeListTipCtrl::OnMouseActivate(CWnd*, UINT, UINT)
{
    // The tip never takes activation or focus from the owner when clicked.
    return MA_NOACTIVATE;
}

void CTreeListTipCtrl::OnNcPaint()
{
    CWindowDC dc(this);
    CRect rc;
    GetWindowRect(&rc);
    rc.OffsetRect(-rc.left, -rc.top);
    // A one-pixel black frame over the whole window area replaces the default border.
    dc.Draw3dRect(&rc, RGB(0, 0, 0), RGB(0, 0, 0));
}

BOOL CTreeListTipCtrl::PreTranslateMessage(MSG* pMsg)
{
    // A layered tooltip lets the mouse through by its extended style; an
    // opaque one hands what it catches to the window below.
    bool bClientMouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MBUTTONDBLCLK;
    bool bNcMouse = pMsg->message >= WM_NCMOUSEMOVE && pMsg->message <= WM_NCMBUTTONDBLCLK;
    if (!m_bLayered && pMsg->hwnd == m_hWnd && (bClientMouse || bNcMouse))
    {
        // Where the mouse was when the message was made, not where it is
        // now: a message that waited in the queue belongs to its own point.
        CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        if (bClientMouse)
            ::ClientToScreen(m_hWnd, &pt);
        // A point that lands on the tip itself, or on no window, goes to the owner.
        HWND hTarget = ::WindowFromPoint(pt);
        if (!hTarget || hTarget == m_hWnd)
            hTarget = m_pOwner->GetSafeHwnd();
        ::ScreenToClient(hTarget, &pt);
        // The non-client mouse messages lie in the same order as the client ones. For example,
        // WM_NCLBUTTONDOWN maps to WM_LBUTTONDOWN. wParam becomes 0 because a non-client wParam is
        // a hit-test code, not key flags.
        UINT message = bNcMouse ? pMsg->message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : pMsg->message;
        ::SendMessageA(hTarget, message, bNcMouse ? 0 : pMsg->wParam, MAKELPARAM(pt.x, pt.y));
    }
    return CWnd::PreTranslateMessage(pMsg);
}
