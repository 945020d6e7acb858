/*
 * Implements the popup windows a tree list shows during item and column drags. A shared base
 * registers a window class by name, creates disabled, topmost tool popups, and shows or hides them
 * without activating them; when layered windows are available it applies opacity 160. The
 * arrow-shaped popups clip an 80-by-80 window to polygon regions and fill it with one colour. The
 * item drag image either renders an owner snapshot into a 32-bit DIB or paints the selected row.
 * The column image draws its header column through the owner.
 */
#include "controls/treelist/window/TreeListDragWnds.h"

#include "controls/treelist/core/DragImageFade.h"
#include "controls/treelist/window/MemDC.h"
#include "controls/treelist/window/TreeListCtrl.h"
#include "controls/treelist/window/TreeListLayered.h"

#include <algorithm>

namespace
{

const char kImageClass[] = "VUDE.TLCDAW";
const char kArrowClass[] = "VUDE.TLCDOW";
const int kImageSize = 320;
const BYTE kDragAlpha = 160;

} // namespace

// ---- what the popups share -------------------------------------------------------

BEGIN_MESSAGE_MAP(CTreeListDragWnd, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTreeListDragWnd::CTreeListDragWnd(const char* pszClass) : m_pszClass(pszClass)
{
    // The class is registered only the first time a popup with this name is constructed; later
    // constructions find it through GetClassInfoA. Both image popups share one name, and both
    // arrow-shaped popups share the other.
    WNDCLASSA wc = {};
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    if (!::GetClassInfoA(hInst, pszClass, &wc))
    {
        wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        // DefWindowProcA is only the registered procedure; MFC's CreateEx routes the window's
        // messages into the message maps here.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = pszClass;
        // A failed registration throws, so a constructed popup always has its class.
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
    // Read once per object; the later choices between layered and opaque creation and drawing test
    // this flag.
    m_bLayered = treelist::IsLayeredAvailable();
}

CTreeListDragWnd::~CTreeListDragWnd()
{
    // Destroying the window here lets a caller end a popup just by deleting it, as the header does
    // when a column drag ends.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTreeListDragWnd::CreatePopup(DWORD dwExStyle, const CRect& rc, CWnd* pOwner)
{
    // WS_DISABLED keeps the popup from taking mouse input, WS_EX_TOOLWINDOW keeps it off the
    // taskbar, and WS_EX_TOPMOST keeps it above other windows during the drag.
    return CreateEx(dwExStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, m_pszClass, nullptr, WS_POPUP | WS_DISABLED, rc.left,
                    rc.top, rc.Width(), rc.Height(), pOwner->GetSafeHwnd(), nullptr);
}

HRGN CTreeListDragWnd::PolygonRegion(const POINT* pPoints, int nCount, int dy)
{
    // Holds up to 16 points; the callers here pass 7 and 9.
    POINT moved[16];
    for (int i = 0; i < nCount; ++i)
        moved[i] = {pPoints[i].x, pPoints[i].y + dy};
    return ::CreatePolygonRgn(moved, nCount, ALTERNATE);
}

void CTreeListDragWnd::ApplyRegion(const CRgn& rgn)
{
    // SetWindowRgn takes ownership of the region it is given, so the window gets a copy and m_rgn
    // stays valid for the object's lifetime.
    HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hCopy, static_cast<HRGN>(rgn.GetSafeHandle()), nullptr, RGN_COPY);
    // FALSE skips the redraw; in this code the region is set before the popup is first shown.
    SetWindowRgn(hCopy, FALSE);
}

void CTreeListDragWnd::ShowAt(int x, int y)
{
    // Moves without resizing; SWP_NOACTIVATE leaves keyboard focus where it was.
    SetWindowPos(&CWnd::wndTopMost, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
    // A layered window stays invisible until it is given attributes, so the opacity is set on each
    // show.
    if (m_bLayered)
        treelist::SetLayeredAlpha(m_hWnd, 0, kDragAlpha);
}

void CTreeListDragWnd::Show()
{
    Raise(SWP_SHOWWINDOW);
    if (m_bLayered)
        treelist::SetLayeredAlpha(m_hWnd, 0, kDragAlpha);
}

void CTreeListDragWnd::Hide()
{
    Raise(SWP_HIDEWINDOW);
}

void CTreeListDragWnd::Raise(UINT nShowFlag)
{
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | nShowFlag);
}

BOOL CTreeListDragWnd::OnEraseBkgnd(CDC*)
{
    // Each paint handler here fills the whole client area, so skipping the erase avoids a flash of
    // the class brush.
    return TRUE;
}

// ---- the item drop arrow -------------------------------------------------------

BEGIN_MESSAGE_MAP(CTreeListDropArrow, CTreeListDragWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTreeListDropArrow::CTreeListDropArrow() : CTreeListDragWnd(kArrowClass)
{
}

BOOL CTreeListDropArrow::Create(CTreeListCtrl* pOwner)
{
    m_pOwner = pOwner;
    // The window is larger than the arrow; the region set below cuts it down to the arrow's
    // outline.
    if (!CreatePopup(m_bLayered ? WS_EX_LAYERED : 0, CRect(0, 0, 80, 80), pOwner))
        return FALSE;
    // A right-pointing arrow: a shaft from x 0 to 6 and a head whose tip is at (15, 8).
    static const POINT kArrow[] = {{0, 5}, {6, 5}, {6, 0}, {15, 8}, {6, 16}, {6, 12}, {0, 12}};
    m_rgn.DeleteObject();
    m_rgn.Attach(PolygonRegion(kArrow, 7, 0));
    ApplyRegion(m_rgn);
    return TRUE;
}

void CTreeListDropArrow::ShowAt(int x, int y)
{
    // Places the tip at (15, 8) on (x - 3, y - 1); for x 200, y 100 the window goes to (182, 91).
    CTreeListDragWnd::ShowAt(x - 18, y - 9);
}

void CTreeListDropArrow::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // The blue fill only shows through the arrow-shaped region; buffering follows the owner's
    // setting.
    if (m_pOwner->IsPaintingOffscreen())
    {
        CMemDC memDC(&dc);
        memDC.FillSolidRect(&rc, RGB(0, 0, 255));
    }
    else
    {
        dc.FillSolidRect(&rc, RGB(0, 0, 255));
    }
}

// ---- the item drag image -------------------------------------------------------

BEGIN_MESSAGE_MAP(CTreeListDragImage, CTreeListDragWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTreeListDragImage::CTreeListDragImage() : CTreeListDragWnd(kImageClass)
{
}

CTreeListDragImage::~CTreeListDragImage()
{
    // The window goes first; then the DIB is deselected from the memory DC, because GDI does not
    // delete a bitmap that is still selected into a DC.
    if (m_hWnd)
        DestroyWindow();
    if (m_hDib)
    {
        ::SelectObject(m_dcMem.m_hDC, m_hOldBitmap);
        ::DeleteObject(m_hDib);
    }
}

BOOL CTreeListDragImage::Create(const CRect& rcScreen, CTreeListCtrl* pOwner)
{
    m_pOwner = pOwner;
    // Layered: a square 32-bit DIB section is selected into a memory DC that Render draws into and
    // hands to the window; the popup covers rcScreen.
    if (m_bLayered)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = kImageSize;
        bmi.bmiHeader.biHeight = kImageSize; // bottom-up
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* pBits = nullptr;
        m_hDib = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        // Returns FALSE before the window exists; a DIB already made is still deleted by the
        // destructor.
        if (!m_hDib || !m_dcMem.CreateCompatibleDC(nullptr))
            return FALSE;
        m_pBits = static_cast<uint32_t*>(pBits);
        m_hOldBitmap = ::SelectObject(m_dcMem.m_hDC, m_hDib);
        return CreatePopup(WS_EX_LAYERED | WS_EX_TRANSPARENT, rcScreen, pOwner);
    }
    // opaque: one row as wide as the owner
    CRect rcOwner;
    pOwner->GetClientRect(&rcOwner);
    // Opaque fallback: a strip at rcScreen's top-left, as wide as the owner's client area and one
    // row high, which OnPaint fills with the selected row.
    CRect rc(rcScreen.TopLeft(), CSize(rcOwner.Width(), pOwner->GetRowHeight()));
    return CreatePopup(0, rc, pOwner);
}

void CTreeListDragImage::Show()
{
    // Once a window has had SetLayeredWindowAttributes, UpdateLayeredWindow
    // fails on it, and an attribute set after it replaces the rendered
    // picture by the window's own painting: the image's opacity goes into
    // the blend of its one update instead.
    Raise(SWP_SHOWWINDOW);
    if (m_bLayered)
        Render();
}

void CTreeListDragImage::Render()
{
    // Every pixel is first set to all ones, so areas DrawSnapshot leaves untouched start from that
    // value before fading.
    std::fill(m_pBits, m_pBits + kImageSize * kImageSize, 0xFFFFFFFFu);
    // Converts the grab point from client to list coordinates. With drag start (50, 100),
    // horizontal scroll 20, vertical scroll of 3 rows of 18 pixels and a 24-pixel header, it
    // becomes (70, 130).
    CPoint ptList = m_pOwner->m_ptDragStart;
    ptList.x += m_pOwner->GetScrollPos(SB_HORZ);
    ptList.y += m_pOwner->GetScrollPos(SB_VERT) * m_pOwner->GetRowHeight() - m_pOwner->GetHeaderRect().Height();
    m_pOwner->DrawSnapshot(&m_dcMem, ptList, kImageSize);
    ::GdiFlush();
    FadeDragImage(m_pBits, kImageSize);
    CRect rc;
    GetWindowRect(&rc);
    // The memory DC is pushed at the window's current screen position and size, with opacity 160.
    treelist::UpdateLayeredFrom(m_hWnd, rc.TopLeft(), rc.Size(), m_dcMem.m_hDC, kDragAlpha);
}

void CTreeListDragImage::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // The background is the owner's colour 0; with no primary selection, only that background
    // shows.
    dc.FillSolidRect(&rc, m_pOwner->GetColor(0));
    CTreeListItem* pItem = m_pOwner->GetPrimarySelection();
    if (!pItem)
        return;
    CFont* pOldFont = dc.SelectObject(m_pOwner->GetFont());
    dc.SetBkMode(TRANSPARENT);
    // The row starts at minus the horizontal scroll, so the strip shows the same columns as the
    // list.
    int x = -m_pOwner->GetScrollPos(SB_HORZ);
    CRect rcRow(x, 0, x + m_pOwner->GetTotalWidth(), m_pOwner->GetRowHeight());
    m_pOwner->DrawItem(&dc, pItem, rcRow);
    dc.SelectObject(pOldFont);
}

// ---- the column drop marker ------------------------------------------------------

BEGIN_MESSAGE_MAP(CTreeListColumnMarker, CTreeListDragWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTreeListColumnMarker::CTreeListColumnMarker() : CTreeListDragWnd(kArrowClass)
{
    m_crFace = ::GetSysColor(COLOR_BTNFACE);
    m_crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
}

BOOL CTreeListColumnMarker::Create(CTreeListHeaderCtrl* pOwner)
{
    m_pOwner = pOwner;
    // Like the drop arrow, an 80-by-80 popup cut down by a region.
    if (!CreatePopup(m_bLayered ? WS_EX_LAYERED : 0, CRect(0, 0, 80, 80), pOwner))
        return FALSE;
    // a downward arrow above the header and an upward one below it
    static const POINT kDown[] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}, {6, 0}, {0, 0}};
    static const POINT kUp[] = {{8, 0}, {8, -4}, {12, -4}, {6, -10}, {0, -4}, {4, -4}, {4, 0}, {6, 0}, {0, 0}};
    HRGN hRegion = PolygonRegion(kDown, 9, 0);
    // The up arrow's points reach y -10, so shifting them by 21 plus header height h places it at
    // rows 11 + h to 21 + h. With a 24-pixel header that is rows 35 to 45; shown at header y -11,
    // this is header rows 24 to 34, just below the header, while the down arrow covers rows -11 to
    // -2 above it.
    HRGN hUp = PolygonRegion(kUp, 9, 21 + pOwner->GetHeight());
    ::CombineRgn(hRegion, hRegion, hUp, RGN_OR);
    ::DeleteObject(hUp);
    // Drops any region from an earlier Create before taking the combined one, which m_rgn then
    // owns.
    m_rgn.DeleteObject();
    m_rgn.Attach(hRegion);
    ApplyRegion(m_rgn);
    return TRUE;
}

void CTreeListColumnMarker::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(255, 0, 0));
}

// ---- the column drag image -------------------------------------------------------

BEGIN_MESSAGE_MAP(CTreeListColumnImage, CTreeListDragWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTreeListColumnImage::CTreeListColumnImage() : CTreeListDragWnd(kImageClass)
{
    m_crFace = ::GetSysColor(COLOR_BTNFACE);
    m_crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
}

BOOL CTreeListColumnImage::Create(const CRect& rcScreen, CTreeListHeaderCtrl* pOwner, int nColumn)
{
    m_pOwner = pOwner;
    m_nColumn = nColumn;
    // The popup covers rcScreen as given; no region is applied, so the whole rectangle shows.
    return CreatePopup(m_bLayered ? WS_EX_LAYERED : 0, rcScreen, pOwner);
}

void CTreeListColumnImage::OnPaint()
{
    CPaintDC dc(this);
    if (m_pOwner->IsPaintingOffscreen())
    {
        CMemDC memDC(&dc);
        Draw(&memDC);
    }
    else
    {
        Draw(&dc);
    }
}

void CTreeListColumnImage::Draw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    if (m_bLayered)
    {
        // Layered: a flat shadow-coloured fill shown at opacity 160. Opaque: a raised button face.
        pDC->FillSolidRect(&rc, m_crShadow);
    }
    else
    {
        pDC->FillSolidRect(&rc, m_crFace);
        pDC->Draw3dRect(&rc, m_crHighlight, m_crShadow);
    }
    // Uses the same insets as an undragged column in the header (2 on the left, 4 on the right, 1
    // at the bottom), so the content lines up.
    m_pOwner->DrawColumnContent(pDC, m_nColumn, CRect(rc.left + 2, rc.top, rc.right - 1 - 3, rc.bottom - 1));
}
