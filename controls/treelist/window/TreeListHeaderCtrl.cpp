/*
 * Implements a header strip that paints the owner tree list's columns and lets the user resize and
 * reorder them. Column widths, formats, display order and sort order live in the owner; the header
 * reads them while painting and hit-testing and writes widths back during a resize. A left press
 * either starts a resize, when it lands within a few pixels of a column's right edge, or a column
 * drag. A drag is tracked until release or cancel, with a floating column image and a drop marker.
 * Both operations capture the mouse and keep their column in m_nColumn until they end.
 */
#include "controls/treelist/window/TreeListHeaderCtrl.h"

#include "controls/treelist/window/MemDC.h"
#include "controls/treelist/window/TreeListCtrl.h"
#include "controls/treelist/window/TreeListRes.h"

#include <algorithm>
#include <cstdlib>

namespace
{

const char kHeaderClass[] = "VUDE.TLHC";
const COLORREF kHeaderImageMask = RGB(255, 0, 255);

// Maps column format flags to DrawText flags: left wins over right and top over bottom, and no
// flag means centred on that axis. For example, TLF_HDR_RIGHT alone gives right-aligned,
// vertically centred single-line text.
UINT HeaderTextFormat(DWORD dwFormat)
{
    UINT nFormat = DT_SINGLELINE | DT_NOPREFIX;
    if (dwFormat & TLF_HDR_LEFT)
        nFormat |= DT_LEFT;
    else if (dwFormat & TLF_HDR_RIGHT)
        nFormat |= DT_RIGHT;
    else
        nFormat |= DT_CENTER;
    if (dwFormat & TLF_HDR_TOP)
        nFormat |= DT_TOP;
    else if (dwFormat & TLF_HDR_BOTTOM)
        nFormat |= DT_BOTTOM;
    else
        nFormat |= DT_VCENTER;
    if (dwFormat & TLF_HDR_ELLIPSIS)
        nFormat |= DT_WORD_ELLIPSIS;
    return nFormat;
}

} // namespace

BEGIN_MESSAGE_MAP(CTreeListHeaderCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONDBLCLK()
ON_WM_CANCELMODE()
ON_MESSAGE(TLHM_LAYOUT, OnLayout)
END_MESSAGE_MAP()

CTreeListHeaderCtrl::CTreeListHeaderCtrl()
{
    WNDCLASSA wc = {};
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    if (!::GetClassInfoA(hInst, kHeaderClass, &wc))
    {
        wc = {};
        // CS_DBLCLKS makes the window receive the double-click messages its handlers expect.
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kHeaderClass;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
    m_hDivider = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_TREELIST_DIVIDER));
    m_hDividerHidden = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_TREELIST_DIVIDER_HIDDEN));
    m_hArrow = ::LoadCursor(nullptr, IDC_ARROW);
    m_crFace = ::GetSysColor(COLOR_BTNFACE);
    m_crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
}

CTreeListHeaderCtrl::~CTreeListHeaderCtrl()
{
    delete m_pColumnImage;
    delete m_pMarker;
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTreeListHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CTreeListCtrl* pOwner, UINT nID)
{
    m_pOwner = pOwner;
    // Set before CreateEx, so PreSubclassWindow, which MFC calls during creation, leaves the image
    // lists to the line below.
    m_bCreated = TRUE;
    if (!CreateEx(0, kHeaderClass, nullptr, dwStyle | WS_CHILD | WS_VISIBLE | 0x20, rect, pOwner, nID))
        return FALSE;
    return CreateImageLists();
}

void CTreeListHeaderCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // For a window that is subclassed rather than created here, the image lists are built at this
    // point; failure throws because there is no return value to report it.
    if (!m_bCreated && !CreateImageLists())
        AfxThrowMemoryException();
}

bool CTreeListHeaderCtrl::CreateImageLists()
{
    // Sort marks are 8 pixels wide and column images 16, the steps the drawing and hit-testing
    // code use; magenta pixels are transparent.
    if (!m_imgSort.Create(IDB_TREELIST_SORTMARKS, 8, 4, kHeaderImageMask) ||
        !m_imgColumns.Create(IDB_TREELIST_COLUMNIMAGES, 16, 0, kHeaderImageMask))
        return false;
    // Column images are drawn through this pointer, which starts at the header's own list.
    m_pColumnImages = &m_imgColumns;
    return true;
}

void CTreeListHeaderCtrl::SetDividerCursor(int nKind)
{
    // Records 1 for the zero-width divider kind and 0 otherwise, then sets the matching cursor at
    // once.
    m_nDividerCursor = nKind == 2 ? 1 : 0;
    ::SetCursor(GetDividerCursor(nKind));
}

void CTreeListHeaderCtrl::SetFont(CFont* pFont)
{
    // The font is the given one, else the owner's, else the stock GUI font. It is then made 200
    // heavier, so a weight of 400 becomes 600.
    HFONT hFont =
        pFont ? static_cast<HFONT>(pFont->GetSafeHandle()) : reinterpret_cast<HFONT>(m_pOwner->SendMessage(WM_GETFONT));
    if (!hFont)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA lf;
    ::GetObjectA(hFont, sizeof(lf), &lf);
    lf.lfWeight += 200;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

int CTreeListHeaderCtrl::SetHeight(int nHeight)
{
    int nOld = m_nHeight;
    if (nHeight == -1)
    {
        LOGFONTA lf = {};
        m_font.GetLogFont(&lf);
        int h = lf.lfHeight;
        // -1 derives the height from the font: a character height of -12 gives 18, a cell height
        // of 16 gives 22, and 0 gives 20.
        nHeight = h < 0 ? 6 - h : (h == 0 ? 20 : h + 6);
    }
    m_nHeight = nHeight;
    return nOld;
}

int CTreeListHeaderCtrl::GetHeight() const
{
    // A hidden header reports 0, so layout, painting and hit tests treat it as taking no room.
    return (m_dwStyle & TLHS_VISIBLE) ? m_nHeight : 0;
}

DWORD CTreeListHeaderCtrl::SetStyle(DWORD dwStyle)
{
    DWORD dwOld = m_dwStyle;
    // Stores the style only; nothing is repainted or laid out here.
    m_dwStyle = dwStyle;
    return dwOld;
}

LRESULT CTreeListHeaderCtrl::OnLayout(WPARAM, LPARAM lParam)
{
    RECT* pRect = reinterpret_cast<RECT*>(lParam);
    // Only shrinks the offered rectangle to the header height; a shorter rectangle is used as it
    // is.
    if (pRect->bottom - pRect->top >= GetHeight())
        pRect->bottom = pRect->top + GetHeight();
    MoveWindow(pRect);
    return 1;
}

// ---- painting --------------------------------------------------------------

BOOL CTreeListHeaderCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CTreeListHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClip;
    // Nothing is painted when the update region is empty.
    if (dc.GetClipBox(&rcClip) == NULLREGION || rcClip.IsRectEmpty())
        return;
    if (m_bOffscreen)
    {
        CMemDC memDC(&dc);
        DrawColumns(&memDC);
    }
    else
    {
        DrawColumns(&dc);
    }
}

void CTreeListHeaderCtrl::DrawColumnContent(CDC* pDC, int nColumn, CRect rcContent)
{
    CTreeListColumn* pColumn = m_pOwner->GetColumn(nColumn);
    const std::vector<int>& sorts = m_pOwner->GetSortOrder();
    CFont* pOldFont = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_crText);
    DWORD dwFormat = pColumn->m_dwFormat;
    // The mark slot is reserved only for sortable columns while a sort is active; a column outside
    // the sort order still gets image 0.
    if ((dwFormat & TLF_SORTABLE) && !sorts.empty())
    {
        auto it = std::find(sorts.begin(), sorts.end(), nColumn);
        int nMark = 0;
        if (it != sorts.end())
        {
            bool bAscending = (dwFormat & TLF_SORT_ASC) != 0;
            // Image index: 1 or 2 for the first sort key ascending or descending, 3 or 4 for later
            // keys.
            nMark = it == sorts.begin() ? (bAscending ? 1 : 2) : (bAscending ? 3 : 4);
        }
        // The 8-pixel mark sits against the right edge, vertically centred, and its width is taken
        // from the text area.
        m_imgSort.Draw(pDC, nMark, CPoint(rcContent.right - 8, (rcContent.top + rcContent.bottom - 8) / 2),
                       ILD_TRANSPARENT);
        rcContent.right -= 8;
    }
    bool bText = (dwFormat & TLF_SHOWTEXT) != 0;
    if ((dwFormat & TLF_SHOWIMAGE) && pColumn->m_nImage >= 0)
    {
        int y = (rcContent.top + rcContent.bottom - 16) / 2;
        // A centred image replaces the text; a left or right image takes 16 pixels from that side.
        if (dwFormat & TLF_IMAGE_CENTER)
        {
            m_pColumnImages->Draw(pDC, pColumn->m_nImage, CPoint((rcContent.left + rcContent.right - 16) / 2, y),
                                  ILD_TRANSPARENT);
            bText = false;
        }
        else if (dwFormat & TLF_IMAGE_RIGHT)
        {
            m_pColumnImages->Draw(pDC, pColumn->m_nImage, CPoint(rcContent.right - 16, y), ILD_TRANSPARENT);
            rcContent.right -= 16;
        }
        else
        {
            m_pColumnImages->Draw(pDC, pColumn->m_nImage, CPoint(rcContent.left, y), ILD_TRANSPARENT);
            rcContent.left += 16;
        }
    }
    rcContent.DeflateRect(1, 1);
    // Text is drawn only if some width is left after the 1-pixel inset.
    if (bText && rcContent.Width() > 0)
        pDC->DrawText(pColumn->m_strText, &rcContent, HeaderTextFormat(dwFormat));
    pDC->SelectObject(pOldFont);
}

void CTreeListHeaderCtrl::DrawColumns(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    // With TLC_BKGNDCOLOR, the area beyond the columns takes m_crLine instead of a raised face.
    if (m_pOwner->GetStyle() & TLC_BKGNDCOLOR)
    {
        pDC->FillSolidRect(&rcClient, m_crLine);
    }
    else
    {
        pDC->FillSolidRect(&rcClient, m_crFace);
        pDC->Draw3dRect(&rcClient, m_crHighlight, m_crShadow);
    }
    int nScroll = m_pOwner->GetScrollPos(SB_HORZ);
    int nTotal = m_pOwner->GetTotalWidth();
    if (nTotal != 0)
    {
        // The band under all columns, shifted by the horizontal scroll: a total of 300 at scroll
        // 40 covers x -40 to 260.
        CRect rcBand(-nScroll, 0, nTotal - nScroll, rcClient.bottom);
        pDC->FillSolidRect(&rcBand, m_crFace);
        pDC->Draw3dRect(&rcBand, m_crHighlight, m_crShadow);
    }
    const std::vector<int>& shows = m_pOwner->GetDisplayOrder();
    // a control lower than its header shows the header's top part
    const int nHeight = GetHeight();
    // x advances before the visibility test, so skipped columns still push later ones to the
    // right.
    int x = -nScroll;
    for (size_t i = 0; i < shows.size(); ++i)
    {
        CTreeListColumn* pColumn = m_pOwner->GetColumn(shows[i]);
        int w = pColumn->m_nWidth;
        CRect rc(x, 0, x + w, nHeight);
        x += w;
        // Zero-width columns and columns wholly outside the client area draw nothing.
        if (w <= 0 || rc.right <= rcClient.left || rc.left >= rcClient.right)
            continue;
        bool bDragged = m_bDragging && shows[i] == m_nColumn;
        CRect rcContent;
        if (bDragged)
        {
            // The dragged column gets a blue frame, and its content is drawn one pixel right and
            // down.
            CBrush brush(RGB(0, 0, 255));
            pDC->FrameRect(&rc, &brush);
            rcContent.SetRect(rc.left + 1 + 2, rc.top + 1, rc.right + 1 - 3, rc.bottom + 1);
        }
        else
        {
            CRect rcEdge(rc.left, rc.top + 2, rc.right, rc.bottom - 2);
            // Separators go only between columns: none on the left of the first or the right of
            // the last.
            UINT nEdges = (i > 0 ? BF_LEFT : 0) | (i + 1 < shows.size() ? BF_RIGHT : 0);
            if (nEdges)
                pDC->DrawEdge(&rcEdge, BDR_RAISEDINNER, nEdges);
            rcContent.SetRect(rc.left + 2, rc.top, rc.right - 1 - 3, rc.bottom - 1);
        }
        DrawColumnContent(pDC, shows[i], rcContent);
    }
}

// ---- dividers and resizing ---------------------------------------------------

int CTreeListHeaderCtrl::DividerHitTest(CPoint point, int& nKind) const
{
    nKind = 0;
    int nScroll = m_pOwner->GetScrollPos(SB_HORZ);
    // X is in column coordinates; a point more than 2 pixels past the last column, or outside the
    // header's height, hits nothing.
    int X = point.x + nScroll;
    if (X < 0 || X > m_pOwner->GetTotalWidth() + 2 || point.y < 0 || point.y >= GetHeight())
        return -1;
    int nBest = -1;
    int nBestDistance = 0;
    int R = 0;
    for (int nColumn : m_pOwner->GetDisplayOrder())
    {
        CTreeListColumn* pColumn = m_pOwner->GetColumn(nColumn);
        R += pColumn->m_nWidth;
        // Fixed columns still add to R but cannot be grabbed.
        if (pColumn->m_dwFormat & TLF_FIXED)
            continue;
        // A divider catches from 3 pixels left of a column's right edge to 2 pixels right of it.
        if (!(R - 3 <= X && X <= R + 2))
            continue;
        // With widths 50 then 0, both edges are at 50. X 49 picks the first column (kind 1); X 51
        // picks the second, zero-width one (kind 2).
        int nDistance = std::abs(X - R);
        // Right of an edge the later column wins a tie, so a column of width
        // 0 can be grabbed there.
        if (nBest < 0 || nDistance < nBestDistance || (nDistance == nBestDistance && X >= R))
        {
            nBest = nColumn;
            nBestDistance = nDistance;
        }
    }
    if (nBest >= 0)
        nKind = m_pOwner->GetColumn(nBest)->m_nWidth != 0 ? 1 : 2;
    return nBest;
}

void CTreeListHeaderCtrl::OnMouseMove(UINT, CPoint point)
{
    // An active drag or resize consumes every move; otherwise the cursor changes only over a
    // divider.
    if (m_bDragging)
    {
        TrackColumnDrag(point);
        return;
    }
    if (m_bResizing)
    {
        TrackResize(point);
        return;
    }
    int nKind;
    if (DividerHitTest(point, nKind) >= 0)
        SetDividerCursor(nKind);
}

void CTreeListHeaderCtrl::OnLButtonDown(UINT, CPoint point)
{
    // A press on the header moves keyboard focus to the owner list.
    m_pOwner->SetFocus();
    int nKind;
    int nColumn = DividerHitTest(point, nKind);
    if (nColumn < 0)
    {
        // Off a divider, a press starts a drag only when a drag style is set and the press lands
        // inside a column.
        if ((m_dwStyle & (TLHS_DRAGCOLUMN | TLHS_DRAGFREE)) && ColumnZones(point, nColumn) != 0)
        {
            m_nColumn = nColumn;
            m_bDragging = TRUE;
            m_ptPress = point;
            SetCapture();
            // Repaints so the pressed column shows its blue frame.
            Invalidate();
        }
        return;
    }
    m_nColumn = nColumn;
    m_bResizing = TRUE;
    SetCapture();
    SetDividerCursor(nKind);
    CTreeListColumn* pColumn = m_pOwner->GetColumn(nColumn);
    // The start width and the scroll-adjusted press position are kept on the column, so scrolling
    // during the resize does not change the result.
    pColumn->m_nResizeStartWidth = pColumn->m_nWidth;
    pColumn->m_nResizeStartPos = point.x + m_pOwner->GetScrollPos(SB_HORZ);
}

void CTreeListHeaderCtrl::TrackResize(CPoint point)
{
    CTreeListColumn* pColumn = m_pOwner->GetColumn(m_nColumn);
    // Width follows the mouse in column coordinates: start width 100 pressed at 300, now at 340,
    // gives 140. It is then raised to the minimum and, unless the maximum is 0, lowered to it, so
    // a maximum of 120 gives 120.
    int nWidth =
        pColumn->m_nResizeStartWidth + (point.x + m_pOwner->GetScrollPos(SB_HORZ) - pColumn->m_nResizeStartPos);
    nWidth = std::max(nWidth, pColumn->m_nMinWidth);
    if (pColumn->m_nMaxWidth != 0)
        nWidth = std::min(nWidth, pColumn->m_nMaxWidth);
    pColumn->m_nWidth = nWidth;
    // Scroll ranges depend on total width, and the owner is redrawn at once so the column follows
    // the mouse.
    m_pOwner->UpdateScrollBars();
    m_pOwner->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CTreeListHeaderCtrl::EndResize(CPoint point)
{
    TrackResize(point);
    CTreeListColumn* pColumn = m_pOwner->GetColumn(m_nColumn);
    pColumn->m_nResizeStartWidth = 0;
    pColumn->m_nResizeStartPos = 0;
    m_bResizing = FALSE;
    int nColumn = m_nColumn;
    m_nColumn = -1;
    // Capture is released only if the header still holds it, since it may already have been taken
    // away.
    if (GetCapture() == this)
        ::ReleaseCapture();
    // The owner is told only after all resize state is cleared, so a handler sees no resize in
    // progress.
    m_pOwner->Notify(TLN_COLUMNRESIZED, nullptr, nColumn, point.x, point.y);
}

void CTreeListHeaderCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_bResizing)
        EndResize(point);
    else if (m_bDragging)
        EndColumnDrag(point);
}

void CTreeListHeaderCtrl::OnCancelMode()
{
    // Cancel mode finishes the operation at the current cursor position rather than undoing it.
    if (!m_bResizing && !m_bDragging)
        return;
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (m_bResizing)
        EndResize(point);
    else
        EndColumnDrag(point);
}

// ---- column dragging -----------------------------------------------------------

bool CTreeListHeaderCtrl::GetColumnRect(int nColumn, CRect& rc) const
{
    // Rectangles are in header client coordinates and span the header's height; a column not in
    // the display order gives false.
    int x = -m_pOwner->GetScrollPos(SB_HORZ);
    for (int nShown : m_pOwner->GetDisplayOrder())
    {
        int w = m_pOwner->GetColumn(nShown)->m_nWidth;
        if (nShown == nColumn)
        {
            rc.SetRect(x, 0, x + w, GetHeight());
            return true;
        }
        x += w;
    }
    return false;
}

UINT CTreeListHeaderCtrl::ColumnZones(CPoint point, int& nColumn) const
{
    nColumn = -1;
    CRect rc;
    for (int nShown : m_pOwner->GetDisplayOrder())
    {
        // Zero-width columns are never hit, so a press on a shared edge finds the column that has
        // width.
        if (GetColumnRect(nShown, rc) && rc.Width() > 0 && rc.PtInRect(point))
        {
            nColumn = nShown;
            break;
        }
    }
    if (nColumn < 0)
        return 0;
    // Zone codes: 0 for no column, 1 for the 2-pixel left and 3-pixel right margins, 2 for the
    // sort mark, 4 for the image, 8 for the text. Any other content point gives 0.
    CRect rcContent(rc.left + 2, rc.top, rc.right - 3, rc.bottom);
    if (!rcContent.PtInRect(point))
        return 1;
    DWORD dwFormat = m_pOwner->GetColumn(nColumn)->m_dwFormat;
    if (dwFormat & TLF_SORTABLE)
    {
        // The sort zone is the 8 pixels at the content's right edge of a sortable column.
        if (point.x >= rcContent.right - 8)
            return 2;
        rcContent.right -= 8;
    }
    if ((dwFormat & TLF_SHOWIMAGE) && m_pOwner->GetColumn(nColumn)->m_nImage >= 0)
    {
        int xImage = (dwFormat & TLF_IMAGE_CENTER)  ? (rcContent.left + rcContent.right - 16) / 2
                     : (dwFormat & TLF_IMAGE_RIGHT) ? rcContent.right - 16
                                                    : rcContent.left;
        if (point.x >= xImage && point.x < xImage + 16)
            return 4;
        // a centred image leaves the content on both sides of it
        if (dwFormat & TLF_IMAGE_RIGHT && !(dwFormat & TLF_IMAGE_CENTER))
            rcContent.right -= 16;
        else if (!(dwFormat & TLF_IMAGE_CENTER))
            rcContent.left += 16;
    }
    return (dwFormat & TLF_SHOWTEXT) && rcContent.PtInRect(point) ? 8 : 0;
}

void CTreeListHeaderCtrl::TrackColumnDrag(CPoint point)
{
    // Until the image exists, moves within the system drag distance of the press are ignored, so a
    // plain click does not start a drag.
    if (!m_pColumnImage)
    {
        if (std::abs(point.x - m_ptPress.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
            std::abs(point.y - m_ptPress.y) <= ::GetSystemMetrics(SM_CYDRAG))
            return;
    }
    CRect rc;
    if (!GetColumnRect(m_nColumn, rc))
        return;
    // The image follows the mouse sideways, and vertically only with TLHS_DRAGFREE.
    rc.OffsetRect(point.x - m_ptPress.x, (m_dwStyle & TLHS_DRAGFREE) ? point.y - m_ptPress.y : 0);
    ClientToScreen(&rc);
    if (!m_pColumnImage)
    {
        m_pColumnImage = new CTreeListColumnImage;
        m_pColumnImage->Create(rc, this, m_nColumn);
        m_pColumnImage->Show();
    }
    else
    {
        m_pColumnImage->SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    int nScroll = m_pOwner->GetScrollPos(SB_HORZ);
    int nAfter;
    // Drop positions are asked in column coordinates; when there is none, the marker hides but the
    // image stays.
    if (!m_pOwner->GetColumnDropPosition(point.x + nScroll, point.y, GetHeight(), nAfter))
    {
        if (m_pMarker)
            m_pMarker->Hide();
        return;
    }
    int xBoundary = 0;
    // xBoundary is the right edge of column nAfter; a negative nAfter means the left end, x 0.
    if (nAfter >= 0)
    {
        for (int nShown : m_pOwner->GetDisplayOrder())
        {
            xBoundary += m_pOwner->GetColumn(nShown)->m_nWidth;
            if (nShown == nAfter)
                break;
        }
    }
    // The marker's arrow tips sit at window x 6, so the -6 puts them on the boundary, and -11 puts
    // the down arrow above the header's top.
    CPoint ptMarker(xBoundary - nScroll - 6, -11);
    ClientToScreen(&ptMarker);
    if (!m_pMarker)
    {
        m_pMarker = new CTreeListColumnMarker;
        m_pMarker->Create(this);
    }
    m_pMarker->ShowAt(ptMarker.x, ptMarker.y);
}

void CTreeListHeaderCtrl::EndColumnDrag(CPoint point)
{
    // Deleting the popups destroys their windows.
    delete m_pColumnImage;
    m_pColumnImage = nullptr;
    delete m_pMarker;
    m_pMarker = nullptr;
    m_bDragging = FALSE;
    int nColumn = m_nColumn;
    m_nColumn = -1;
    if (GetCapture() == this)
        ::ReleaseCapture();
    int nAfter;
    // The drop position is computed again at the release point; if there is none, the column stays
    // where it was.
    if (m_pOwner->GetColumnDropPosition(point.x + m_pOwner->GetScrollPos(SB_HORZ), point.y, GetHeight(), nAfter))
        m_pOwner->MoveColumn(nColumn, nAfter);
    // Both header and list are repainted, since the column order may have changed.
    Invalidate();
    m_pOwner->Invalidate();
}

void CTreeListHeaderCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    int nKind;
    int nColumn = DividerHitTest(point, nKind);
    if (nColumn < 0)
        return;
    CTreeListColumn* pColumn = m_pOwner->GetColumn(nColumn);
    // A double-click on a divider passes -2 and the column's limits to SetColumnWidth; elsewhere
    // it does nothing.
    m_pOwner->SetColumnWidth(nColumn, -2, pColumn->m_nMinWidth, pColumn->m_nMaxWidth);
}

void CTreeListHeaderCtrl::OnRButtonDown(UINT, CPoint)
{
    // A right press only moves focus to the owner.
    m_pOwner->SetFocus();
}

void CTreeListHeaderCtrl::OnRButtonDblClk(UINT, CPoint point)
{
    int nKind;
    int nColumn = DividerHitTest(point, nKind);
    if (nColumn < 0)
        return;
    CTreeListColumn* pColumn = m_pOwner->GetColumn(nColumn);
    // The right-button double-click differs from the left only in passing -1.
    m_pOwner->SetColumnWidth(nColumn, -1, pColumn->m_nMinWidth, pColumn->m_nMaxWidth);
}
