/*
 * Draws and drives a row of overlapping tabs, laid along the top or down the side, with optional
 * arrow buttons that scroll it. LayoutTabs measures each text and stores every tab's rectangle and
 * outline region in strip coordinates that start at zero. GetScrollShift turns m_nFirstVisible
 * into the offset that Draw, HitTest and InvalidateTab use to map those coordinates onto the
 * client area, behind the buttons' extent. A held CFolderButton sends its parent BN_CLICKED on
 * each timer tick, and the strip's OnPrevious and OnNext move m_nFirstVisible. Clicks become
 * selections through HitTest and reach the parent as WM_NOTIFY from Notify.
 */
#include "controls/custom/TabStripCtrl.h"

namespace
{

// Neighbouring tabs overlap by this much; a tab's outline narrows by it.
const int kOverlap = 8;
// Text width plus this is a tab's length.
const int kTabPadding = 22;
// The text keeps this far from both ends of its tab.
const int kTextInset = 10;

COLORREF SysColor(int nIndex)
{
    return ::GetSysColor(nIndex);
}

// The four corners of a tab: its wide edge lies along the strip's edge (the
// top, or the right of a vertical strip) and it narrows towards the other.
void GetOutline(const CRect& r, BOOL bHorizontal, CPoint pts[4])
{
    // Horizontal example: r = (0, 0, 30, 18) gives (0,0), (8,18), (21,18), (29,0), so the outline
    // is wide at the top and 16 pixels narrower at the bottom. The right-hand points sit one pixel
    // in because a CRect's right and bottom lie outside it.
    if (bHorizontal)
    {
        pts[0] = CPoint(r.left, r.top);
        pts[1] = CPoint(r.left + kOverlap, r.bottom);
        pts[2] = CPoint(r.right - kOverlap - 1, r.bottom);
        pts[3] = CPoint(r.right - 1, r.top);
    }
    else
    {
        pts[0] = CPoint(r.right, r.top);
        pts[1] = CPoint(r.left, r.top + kOverlap);
        pts[2] = CPoint(r.left, r.bottom - kOverlap - 1);
        pts[3] = CPoint(r.right, r.bottom - 1);
    }
}

// The old pen goes back into the DC before the local CPen is destroyed at return. LineTo leaves
// out its end point.
void DrawLine(CDC* pDC, POINT from, POINT to, COLORREF color)
{
    CPen pen(PS_SOLID, 1, color);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(from);
    pDC->LineTo(to);
    pDC->SelectObject(pOld);
}

} // namespace

// ---- CFolderButton ---------------------------------------------------------

IMPLEMENT_DYNAMIC(CFolderButton, CButton)

BEGIN_MESSAGE_MAP(CFolderButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

void CFolderButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // Everything is painted into a memory bitmap first, and the screen gets the finished picture
    // in one BitBlt.
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rcItem(lpDIS->rcItem);
    int cx = rcItem.Width();
    int cy = rcItem.Height();
    if (cx <= 0 || cy <= 0)
        return;
    BOOL bPressed = (lpDIS->itemState & ODS_SELECTED) != 0;
    BOOL bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;

    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pDC, cx, cy);
    CBitmap* pOldBitmap = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, cx, cy, SysColor(COLOR_BTNFACE));
    // While pressed, the frame and the arrow drawn after this point move one pixel right and down.
    if (bPressed)
        mem.SetViewportOrg(1, 1);

    // A disabled button draws its top line and arrow in the shadow colour instead of black.
    COLORREF clrLine = bDisabled ? SysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0);
    DrawLine(&mem, CPoint(0, 0), CPoint(cx, 0), clrLine);
    // the frame below the line
    CRect rc(0, 1, cx, cy);
    // Pressed, the highlight edge takes the face colour, so the frame looks sunk.
    mem.Draw3dRect(&rc, bPressed ? SysColor(COLOR_BTNFACE) : SysColor(COLOR_BTNHIGHLIGHT), SysColor(COLOR_BTNSHADOW));
    rc.DeflateRect(1, 1);
    mem.Draw3dRect(&rc, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNSHADOW));

    // four lines of 7, 5, 3 and 1 pixels, the 1 at the tip
    BOOL bBack = GetDlgCtrlID() == CTabStripCtrl::idPrevious;
    // For idNext, i = 0 gives nHalf 3, a 7-pixel line at xc - 2, and i = 3 gives the single pixel
    // at xc + 1, so the arrow points right, or down when vertical. For idPrevious the order
    // reverses.
    int xc = cx / 2;
    int yc = cy / 2;
    for (int i = 0; i < 4; ++i)
    {
        int nHalf = bBack ? i : 3 - i; // 1, 3, 5, 7 pixels from the tip
        int nAlong = i - 2;            // the tip and base straddle the centre
        if (m_bHorizontal)
            DrawLine(&mem, CPoint(xc + nAlong, yc - nHalf), CPoint(xc + nAlong, yc + nHalf + 1), clrLine);
        else
            DrawLine(&mem, CPoint(xc - nHalf, yc + nAlong), CPoint(xc + nHalf + 1, yc + nAlong), clrLine);
    }

    // The origin goes back to 0 so that BitBlt's source (0, 0) is the bitmap's first pixel even
    // after a pressed offset.
    mem.SetViewportOrg(0, 0);
    pDC->BitBlt(rcItem.left, rcItem.top, cx, cy, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(pOldBitmap);
}

// Resetting the count lets the first tick of this press re-arm the timer with the shorter delay.
void CFolderButton::StartRepeat()
{
    m_nRepeat = 0;
    SetTimer(idRepeat, firstDelay);
}

void CFolderButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The default handler presses the button and takes the mouse capture before the repeat starts.
    CButton::OnLButtonDown(nFlags, point);
    StartRepeat();
}

void CFolderButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // a quick second press repeats like the first
    DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    StartRepeat();
}

void CFolderButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The timer dies before the default handler sends the release's click, so no tick can come
    // after it.
    KillTimer(idRepeat);
    // the button's own click, sent when released over it
    CButton::OnLButtonUp(nFlags, point);
}

void CFolderButton::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the mouse: the release will never come here, and
    // the strip would scroll on by itself.
    if (pWnd == nullptr || pWnd->GetSafeHwnd() != m_hWnd)
        KillTimer(idRepeat);
    CButton::OnCaptureChanged(pWnd);
}

void CFolderButton::OnTimer(UINT_PTR nIDEvent)
{
    // Timers with other ids go to the base class.
    if (nIDEvent != idRepeat)
    {
        CButton::OnTimer(nIDEvent);
        return;
    }
    // A button disabled while held stops at its next tick and sends nothing.
    if (!IsWindowEnabled())
    {
        KillTimer(idRepeat);
        return;
    }
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    // Only the first tick, 500 ms after the press, re-arms the timer. SetTimer with the same id
    // replaces it, and later ticks keep 150 ms.
    if (m_nRepeat++ == 0)
        SetTimer(idRepeat, repeatDelay);
}

// ---- CTabStripCtrl ---------------------------------------------------------

CString CTabStripCtrl::s_strClassName;

BEGIN_MESSAGE_MAP(CTabStripCtrl, CCustomWnd)
ON_COMMAND(CTabStripCtrl::idPrevious, OnPrevious)
ON_COMMAND(CTabStripCtrl::idNext, OnNext)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CTabStripCtrl::CTabStripCtrl() : CCustomWnd(s_strClassName)
{
}

// The list owns its tabs, so each one is deleted here.
CTabStripCtrl::~CTabStripCtrl()
{
    while (!m_tabs.IsEmpty())
        delete m_tabs.RemoveHead();
}

BOOL CTabStripCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwFlags)
{
    // Exactly one of the two orientations ends up set: TSF_VERTICAL clears TSF_HORIZONTAL, and
    // otherwise TSF_HORIZONTAL is added. For example 0x2 becomes 0x82, and 0x102 keeps only its
    // own bits.
    m_dwFlags = dwFlags;
    if (dwFlags & TSF_VERTICAL)
        m_dwFlags &= ~(TSF_HORIZONTAL | 0x8); // 0x8 is a horizontal-only flag too
    else
        m_dwFlags |= TSF_HORIZONTAL;
    return CCustomWnd::Create(nullptr, dwStyle, rect, pParentWnd, nID);
}

void CTabStripCtrl::OnCreated()
{
    // The font height is two pixels less than a horizontal scroll bar. Escapement is in tenths of
    // a degree, so 900 turns vertical text by 90 degrees. The selected font has weight 400 against
    // 200, so it is the bolder one.
    int nHeight = ::GetSystemMetrics(SM_CYHSCROLL) - 2;
    int nEscapement = IsHorizontal() ? 0 : 900;
    m_fontNormal.CreateFont(nHeight, 0, nEscapement, nEscapement, 200, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                            "Arial");
    m_fontSelected.CreateFont(nHeight, 0, nEscapement, nEscapement, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                              0, "Arial");
    if (m_dwFlags & TSF_BUTTONS)
    {
        // The buttons get ids idPrevious and idPrevious + 1, which is idNext, and a zero size
        // until LayoutButtons. m_nButtons counts only the buttons that were created, and every
        // later loop stops there.
        for (int i = 0; i < 2; ++i)
        {
            m_buttons[i].m_bHorizontal = IsHorizontal() ? 1 : 0;
            if (m_buttons[i].Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, idPrevious + i))
                ++m_nButtons;
        }
    }
    // Tabs added before the window existed could not be measured then, nor
    // know the orientation; they take their places now that the fonts are
    // made and the buttons placed.
    for (POSITION pos = m_tabs.GetHeadPosition(); pos;)
        m_tabs.GetNext(pos)->m_bHorizontal = IsHorizontal() ? 1 : 0;
    // This order matters: LayoutTabs adds m_nButtonsExtent to m_nTabsExtent, so the buttons must
    // be measured first.
    LayoutButtons();
    LayoutTabs();
}

void CTabStripCtrl::OnLayout()
{
    // Only the buttons follow the client size. Tab rectangles depend on their text and on the
    // system metric alone.
    LayoutButtons();
    PaintBackground();
}

void CTabStripCtrl::LayoutButtons()
{
    CRect rc;
    GetClientRect(&rc);
    // The buttons are squares as wide as the strip is thick. For a strip 20 pixels high they are
    // (0,0,20,20) and (20,0,40,20), with an extent of 40.
    int nSide = IsHorizontal() ? rc.Height() : rc.Width();
    for (int i = 0; i < m_nButtons; ++i)
    {
        CRect rcButton =
            IsHorizontal() ? CRect(i * nSide, 0, (i + 1) * nSide, nSide) : CRect(0, i * nSide, nSide, (i + 1) * nSide);
        m_buttons[i].MoveWindow(&rcButton);
    }
    m_nButtonsExtent = m_nButtons * nSide;
}

void CTabStripCtrl::OnEnableChanged(BOOL bEnabled)
{
    // a disabled strip shows no tabs
    Invalidate(FALSE);
}

// Returns the new tab's index. Before the window exists, LayoutTabs does nothing and the rectangle
// stays empty until OnCreated.
int CTabStripCtrl::AddTab(LPCTSTR lpszText)
{
    CTabStripItem* pTab = new CTabStripItem;
    pTab->m_bHorizontal = IsHorizontal() ? 1 : 0;
    pTab->m_strText = lpszText;
    m_tabs.AddTail(pTab);
    LayoutTabs();
    Invalidate(FALSE);
    return GetTabCount() - 1;
}

// Always returns 1. With no tabs left, LayoutTabs sets m_nTabsExtent to the buttons' extent alone.
int CTabStripCtrl::DeleteAllTabs()
{
    while (!m_tabs.IsEmpty())
        delete m_tabs.RemoveHead();
    // The selection and the scroll position stay, so a strip refilled with
    // as many tabs shows the row as it was.
    LayoutTabs();
    Invalidate(FALSE);
    return 1;
}

CTabStripItem* CTabStripCtrl::GetTab(int nIndex) const
{
    // FindIndex gives no position for a negative or too-large index, so such an index yields
    // nullptr.
    POSITION pos = m_tabs.FindIndex(nIndex);
    return pos ? m_tabs.GetAt(pos) : nullptr;
}

void CTabStripCtrl::LayoutTabs()
{
    // Measuring needs the window's DC, so nothing is laid out before creation.
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    // Texts are measured with the bolder selected font, so a tab keeps room for either font.
    CFont* pOldFont = dc.SelectObject(&m_fontSelected);
    // Every tab is 3 pixels thicker than the font height set in OnCreated.
    int nThick = ::GetSystemMetrics(SM_CYHSCROLL) + 1;
    int nOffset = 0;
    for (POSITION pos = m_tabs.GetHeadPosition(); pos;)
    {
        CTabStripItem* pTab = m_tabs.GetNext(pos);
        CRect rcText(0, 0, 0, 0);
        dc.DrawText(pTab->m_strText, &rcText, DT_CALCRECT);
        // A text 30 pixels wide gives a tab 52 long. The next tab starts at 44, because the offset
        // grows by 52 - 8.
        int nLength = rcText.Width() + kTabPadding;
        CRect& r = pTab->m_rect;
        if (pTab->m_bHorizontal)
            r.SetRect(nOffset, 0, nOffset + nLength, nThick);
        else
            r.SetRect(0, nOffset, nThick, nOffset + nLength);
        CPoint pts[4];
        GetOutline(r, pTab->m_bHorizontal, pts);
        // The old region is freed before a new one is made from the updated outline.
        pTab->m_rgn.DeleteObject();
        pTab->m_rgn.CreatePolygonRgn(pts, 4, WINDING);
        nOffset += nLength - kOverlap;
    }
    dc.SelectObject(pOldFont);
    const CTabStripItem* pLast = m_tabs.IsEmpty() ? nullptr : m_tabs.GetTail();
    // Example: with buttons 40 long and the last tab ending at 120, the extent is 160. A vertical
    // strip uses the bottom instead of the right.
    m_nTabsExtent = m_nButtonsExtent + (pLast == nullptr       ? 0
                                        : pLast->m_bHorizontal ? pLast->m_rect.right
                                                               : pLast->m_rect.bottom);
}

// Example: with buttons 40 long and tab 1 starting at 24, scrolling to tab 1 gives 24 - 40 = -16.
// Unscrolled the shift is -40, which puts tab 0 right after the buttons. An empty strip gives 0.
int CTabStripCtrl::GetScrollShift() const
{
    CTabStripItem* pFirst = GetTab(m_nFirstVisible);
    if (!pFirst)
        return 0;
    int nStart = IsHorizontal() ? pFirst->m_rect.left : pFirst->m_rect.top;
    return nStart - m_nButtonsExtent;
}

int CTabStripCtrl::SetCurSel(int nIndex)
{
    // An out-of-range index is refused before anything is invalidated, so the selection and the
    // screen stay as they were.
    if (nIndex < 0 || nIndex >= GetTabCount())
        return -1;
    // After DeleteAllTabs, the old index may name no tab, and InvalidateTab then does nothing.
    InvalidateTab(m_nSelected);
    m_nSelected = nIndex;
    InvalidateTab(nIndex);
    return nIndex;
}

void CTabStripCtrl::InvalidateTab(int nIndex)
{
    CTabStripItem* pTab = GetTab(nIndex);
    if (!pTab || !m_hWnd)
        return;
    CRect rc = pTab->m_rect;
    int nShift = GetScrollShift();
    // A client position is the strip position minus the shift. This matches the viewport that Draw
    // sets.
    rc.OffsetRect(IsHorizontal() ? -nShift : 0, IsHorizontal() ? 0 : -nShift);
    InvalidateRect(&rc, FALSE);
}

int CTabStripCtrl::SelectTab(int nIndex)
{
    // The old selection is read first, so a notice goes out only when the index really changes.
    int nOld = m_nSelected;
    int nResult = SetCurSel(nIndex);
    if (nResult >= 0 && nResult != nOld)
        Notify(TSN_SELCHANGED, nResult);
    return nResult;
}

void CTabStripCtrl::Notify(UINT nCode, int nTab, POINT ptScreen)
{
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    // The structure lives on the stack. SendMessage returns only after the parent has handled it,
    // so the pointer is good only during that handler. strText stays empty.
    NMTABSTRIP nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = nCode;
    nm.nTab = nTab;
    nm.ptScreen = ptScreen;
    pParent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

int CTabStripCtrl::HitTest(int x, int y) const
{
    CRect rc;
    GetClientRect(&rc);
    if (IsHorizontal())
        rc.left += m_nButtonsExtent;
    else
        rc.top += m_nButtonsExtent;
    // Points over the arrow buttons or outside the client area hit no tab.
    if (!rc.PtInRect(CPoint(x, y)))
        return -1;
    int nShift = GetScrollShift();
    // Client to strip: with an unscrolled shift of -40, the client point (50, 8) becomes (10, 8).
    // Regions are tried in list order, and the first that holds the point wins.
    CPoint pt = IsHorizontal() ? CPoint(x + nShift, y) : CPoint(x, y + nShift);
    int nIndex = 0;
    for (POSITION pos = m_tabs.GetHeadPosition(); pos; ++nIndex)
    {
        if (m_tabs.GetNext(pos)->m_rgn.PtInRegion(pt))
            return nIndex;
    }
    return -1;
}

void CTabStripCtrl::PaintBackground()
{
    // Does nothing until m_bmBack holds a bitmap.
    if (!m_bmBack.GetSafeHandle())
        return;
    CBufferedDC dc(this, FALSE);
    CRect rc;
    GetClientRect(&rc);
    // The button area is skipped so the fill does not paint over the buttons.
    if (IsHorizontal())
        rc.left += m_nButtonsExtent;
    else
        rc.top += m_nButtonsExtent;
    dc.FillSolidRect(&rc, SysColor(COLOR_BTNFACE));
}

void CTabStripCtrl::Draw(CDC* pDC)
{
    // A disabled strip draws no tabs, leaving only its background.
    if (!IsWindowEnabled())
        return;
    int nShift = GetScrollShift();
    // The viewport moves by -nShift, so rectangles kept in strip coordinates land where scrolling
    // puts them. It is restored at the end.
    CPoint oldOrg = IsHorizontal() ? pDC->SetViewportOrg(-nShift, 0) : pDC->SetViewportOrg(0, -nShift);
    int nIndex = 0;
    for (POSITION pos = m_tabs.GetHeadPosition(); pos; ++nIndex)
    {
        CTabStripItem* pTab = m_tabs.GetNext(pos);
        // Unselected tabs are drawn in list order, so each one covers the overlap of the tab
        // before it.
        if (nIndex != m_nSelected)
            DrawTab(pDC, pTab, FALSE);
    }
    // the selected tab lies over its neighbours
    if (CTabStripItem* pSelected = GetTab(m_nSelected))
        DrawTab(pDC, pSelected, TRUE);
    pDC->SetViewportOrg(oldOrg);
}

void CTabStripCtrl::DrawTab(CDC* pDC, CTabStripItem* pTab, BOOL bSelected)
{
    const CRect& r = pTab->m_rect;
    BOOL bHorizontal = pTab->m_bHorizontal;
    CBrush brush(SysColor(bSelected ? COLOR_WINDOW : COLOR_BTNFACE));
    // The face fills the outline region. Then the two sides are drawn in black and the narrow edge
    // in the shadow colour.
    pDC->FillRgn(&pTab->m_rgn, &brush);

    CPoint pts[4];
    GetOutline(r, bHorizontal, pts);
    DrawLine(pDC, pts[0], pts[1], RGB(0, 0, 0));
    DrawLine(pDC, pts[2], pts[3], RGB(0, 0, 0));
    DrawLine(pDC, pts[1], pts[2], SysColor(COLOR_BTNSHADOW));
    if (!bSelected)
    {
        // the neighbour's edge shows through under the overlap
        CSize inward = bHorizontal ? CSize(-1, 0) : CSize(0, -1);
        DrawLine(pDC, pts[2] + inward, pts[3] + inward, SysColor(COLOR_BTNSHADOW));
    }

    CFont* pOldFont = pDC->SelectObject(bSelected ? &m_fontSelected : &m_fontNormal);
    COLORREF clrOld = pDC->SetTextColor(SysColor(bSelected ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText = r;
    if (bHorizontal)
    {
        // Horizontal text keeps kTextInset from both ends and is centred on a single line.
        rcText.DeflateRect(kTextInset, 1);
        pDC->DrawText(pTab->m_strText, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    else
    {
        rcText.DeflateRect(1, kTextInset);
        // Text turned by 90 degrees runs upwards from its starting point, so
        // it starts at the bottom to stay inside its tab.
        pDC->TextOut(rcText.left, rcText.bottom, pTab->m_strText);
    }
    // Text colour, background mode and font are restored in the reverse order of setting.
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
    pDC->SelectObject(pOldFont);
}

void CTabStripCtrl::OnPrevious()
{
    // Scrolling stops at the first tab. Every tab moves, so the whole strip is repainted, and both
    // buttons are enabled again.
    if (m_nFirstVisible > 0)
        --m_nFirstVisible;
    Invalidate(FALSE);
    for (int i = 0; i < m_nButtons; ++i)
        m_buttons[i].EnableWindow(TRUE);
}

void CTabStripCtrl::OnNext()
{
    // Scrolling stops at the last tab, index count - 1. With no tabs the limit is -1, so nothing
    // changes.
    if (m_nFirstVisible < GetTabCount() - 1)
        ++m_nFirstVisible;
    Invalidate(FALSE);
    for (int i = 0; i < m_nButtons; ++i)
        m_buttons[i].EnableWindow(TRUE);
}

void CTabStripCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click on no tab selects nothing, and SelectTab notifies only a real change. The base
    // handler runs afterwards in either case.
    int nTab = HitTest(point.x, point.y);
    if (nTab >= 0)
        SelectTab(nTab);
    CCustomWnd::OnLButtonDown(nFlags, point);
}

void CTabStripCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The second click of a quick pair is not lost: it selects as a single click would.
    int nTab = HitTest(point.x, point.y);
    if (nTab >= 0)
        SelectTab(nTab);
    CCustomWnd::OnLButtonDblClk(nFlags, point);
}

void CTabStripCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    int nTab = HitTest(point.x, point.y);
    // The tab is selected through SetCurSel, so no TSN_SELCHANGED is sent. TSN_RCLICK then always
    // follows, with -1 over empty space or the buttons, and the mouse point in screen coordinates.
    if (nTab >= 0 && nTab != m_nSelected)
        SetCurSel(nTab);
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    Notify(TSN_RCLICK, nTab, ptScreen);
    CCustomWnd::OnRButtonDown(nFlags, point);
}
