/*
 * Builds docking-marker image sets and turns them into marker windows. A DockMarkerBase is either
 * a single marker, holding one kind's normal and hover pictures, a window region cut from the
 * normal picture by a key colour, and its placed rectangle, or a composite (the outer set and the
 * compass kinds) holding child markers that the current theme makes through CreateDockMarker.
 * Create fills a marker, CreateFromBitmaps takes over the bitmaps and calls the virtual Layout,
 * and DockMarkerBeta2's Layout gives outer arrows a frame picture that becomes their shape.
 * CreateMarkerWindows then hands each picture-bearing marker's handles to a CExtDynDockMarkerWnd,
 * depth first, and empties the marker as it goes.
 */
#include "uitoolkit/paint/ExtPaintManagerDockMarkers.h"

#include "uitoolkit/core/ExtDockMarkerGeometry.h"
#include "uitoolkit/core/ExtDockMarkerImages.h"
#include "uitoolkit/docking/ExtControlBar.h"

#include <initializer_list>
#include <new>
#include <vector>

namespace
{

typedef CExtDockMarkerGeometry Geometry;

// Kinds KindTop through KindRight are the four arrows; this range check depends on them being
// consecutive.
bool IsArrowKind(int nKind)
{
    return nKind >= Geometry::KindTop && nKind <= Geometry::KindRight;
}

// Gets the built-in picture bytes for a kind, either the plain picture or, with bOuterFrame, its
// outer frame; null when there is no picture or it cannot be decoded. Each call makes a new bitmap
// that the caller owns.
HBITMAP LoadBuiltInBitmap(int nKind, bool bOuterFrame)
{
    const BYTE* pData = nullptr;
    size_t nSize = 0;
    if (!CExtDockMarkerImages::GetBmp(nKind, bOuterFrame, pData, nSize))
        return nullptr;
    return CExtPaintManager::LoadBitmapFromMemory(pData, (UINT)nSize);
}

// Gives {-1, -1} for a null or unreadable handle, so callers can treat cx < 0 as failure.
SIZE BitmapSize(HBITMAP hBitmap)
{
    BITMAP bm = {};
    if (hBitmap == nullptr || ::GetObjectA(hBitmap, sizeof(bm), &bm) == 0)
        return SIZE{-1, -1};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// Skips null entries, so failure paths can pass handles that were never made.
void DeleteHandles(std::initializer_list<HGDIOBJ> handles)
{
    for (HGDIOBJ h : handles)
        if (h != nullptr)
            ::DeleteObject(h);
}

} // namespace

// ---- DockMarkerBase ----

void CExtPaintManager::DockMarkerBase::DeleteChildMarkers()
{
    // Children are owned raw pointers: each is deleted, and its destructor empties it in turn. The
    // array is then cleared so no freed pointer stays in it.
    for (INT_PTR i = 0; i < m_arrChildren.GetSize(); ++i)
        delete m_arrChildren[i];
    m_arrChildren.RemoveAll();
}

void CExtPaintManager::DockMarkerBase::DetachImages()
{
    // The window owns these now; it keeps a copy of the frame, which the
    // marker frees with the rest.
    m_bmpNormal.Detach();
    m_bmpHover.Detach();
    m_rgn.Detach();
}

CExtPaintManager::DockMarkerBase::~DockMarkerBase()
{
    // Empty frees whatever handles are still attached, plus every child, so a marker whose handles
    // CreateMarkerWindows detached frees only what is left.
    Empty();
}

bool CExtPaintManager::DockMarkerBase::IsEmpty() const
{
    return m_nKind == Geometry::KindEmpty;
}

void CExtPaintManager::DockMarkerBase::Empty()
{
    // Frees the pictures, frame and region, resets kind, size and rectangle, then deletes the
    // children. m_nFlags and the image offsets are kept, which matters because NewChild sets
    // FlagOuter before calling Create, and Create starts with Empty.
    m_bmpNormal.DeleteObject();
    m_bmpHover.DeleteObject();
    m_bmpFrame.DeleteObject();
    m_rgn.DeleteObject();
    m_nKind = Geometry::KindEmpty;
    m_cx = m_cy = 0;
    m_rc.SetRectEmpty();
    DeleteChildMarkers();
}

bool CExtPaintManager::DockMarkerBase::CreateFromResources(const RECT& rc, int nKind, COLORREF clrKey,
                                                           LPCTSTR lpszNormal, LPCTSTR lpszHover,
                                                           LPCTSTR lpszTypeNormal, LPCTSTR lpszTypeHover,
                                                           HINSTANCE hInstNormal, HINSTANCE hInstHover)
{
    // The normal picture is loaded first; if it fails, nothing has been made and nothing needs
    // freeing.
    HBITMAP hNormal = LoadBitmapResource(lpszNormal, lpszTypeNormal, hInstNormal);
    if (hNormal == nullptr)
        return false;
    // Without a hover name, the normal resource is loaded a second time so the marker owns two
    // distinct bitmaps.
    HBITMAP hHover = lpszHover != nullptr ? LoadBitmapResource(lpszHover, lpszTypeHover, hInstHover)
                                          : LoadBitmapResource(lpszNormal, lpszTypeNormal, hInstNormal);
    if (hHover == nullptr)
    {
        ::DeleteObject(hNormal);
        return false;
    }
    // From here on, CreateFromBitmaps owns both handles, even when it fails.
    return CreateFromBitmaps(rc, nKind, clrKey, hNormal, hHover);
}

bool CExtPaintManager::DockMarkerBase::CreateFromBitmaps(const RECT& rc, int nKind, COLORREF clrKey, HBITMAP hNormal,
                                                         HBITMAP hHover)
{
    const SIZE size = BitmapSize(hNormal), sizeHover = BitmapSize(hHover);
    // Both pictures must exist and share one size. A null normal gives cx -1, and a null hover
    // gives -1, which cannot match a real width. On failure both handles are deleted and the
    // marker's members are not touched.
    if (size.cx < 0 || size.cx != sizeHover.cx || size.cy != sizeHover.cy)
    {
        DeleteHandles({hNormal, hHover});
        return false;
    }
    // The region covers the non-key pixels of the normal picture and becomes the window's shape.
    HRGN hRgn = CreateRegionFromBitmap(hNormal, clrKey, 0);
    if (hRgn == nullptr)
    {
        DeleteHandles({hNormal, hHover});
        return false;
    }
    // The old handles go only once every new one is in hand, so a failure above leaves the
    // previous pictures in place.
    m_bmpNormal.DeleteObject();
    m_bmpHover.DeleteObject();
    m_rgn.DeleteObject();
    m_bmpNormal.Attach(hNormal);
    m_bmpHover.Attach(hHover);
    m_rgn.Attach(hRgn);
    m_cx = size.cx;
    m_cy = size.cy;
    m_nKind = nKind;
    // Virtual: for DockMarkerBeta2 this is where an outer arrow swaps in its frame, size and
    // region. m_cx and m_cy must already be set, because placement uses them.
    Layout(nKind, rc, false);
    // The theme may recolour the pictures only after the region has been cut, so the shape follows
    // the pictures as loaded; the base theme changes nothing.
    if (CExtPaintManager* pTheme = g_PaintManager.operator->())
        pTheme->AdjustDockMarkerColors(nKind, hNormal, clrKey, hHover, clrKey);
    return true;
}

CExtPaintManager::DockMarkerBase* CExtPaintManager::DockMarkerBase::NewChild(int nKind, const RECT& rc, bool bFlag,
                                                                             bool bOuter)
{
    CExtPaintManager* pTheme = g_PaintManager.operator->();
    // The child's class comes from the current theme, so a theme that overrides CreateDockMarker
    // decides which Create and Layout every child runs. The result is null when there is no theme
    // or the allocation fails.
    DockMarkerBase* pChild = pTheme != nullptr ? pTheme->CreateDockMarker() : nullptr;
    if (pChild == nullptr)
        return nullptr;
    // The flag has to be set before Create, because Create lays the child out and Beta2's Layout
    // reads the flag to decide on the frame.
    if (bOuter)
        pChild->m_nFlags |= FlagOuter;
    if (!pChild->Create(bFlag, nKind, rc))
    {
        // A child that fails is deleted here, so callers free only the children they already hold.
        delete pChild;
        return nullptr;
    }
    return pChild;
}

bool CExtPaintManager::DockMarkerBase::Create(bool bFlag, int nKind, const RECT& rc)
{
    // Each kind starts from an empty marker, so a repeated Create replaces the old contents and a
    // failed one leaves nothing behind.
    Empty();
    switch (nKind)
    {
    case Geometry::KindEmpty: return true;
    case Geometry::KindOuterSet:
    {
        // Arrows are gathered locally and moved into m_arrChildren only once all four exist. For
        // example, if the third fails, the two already made are deleted here, NewChild has already
        // deleted the third, and the set ends up empty.
        std::vector<DockMarkerBase*> arrows;
        for (int nArrow = Geometry::KindTop; nArrow <= Geometry::KindRight; ++nArrow)
        {
            // With bFlag false the arrows become outer markers that get frames; with bFlag true
            // they are plain arrows placed at the edges of rc.
            DockMarkerBase* pArrow = NewChild(nArrow, rc, bFlag, !bFlag);
            if (pArrow == nullptr)
            {
                for (DockMarkerBase* p : arrows)
                    delete p;
                return false;
            }
            arrows.push_back(pArrow);
        }
        for (DockMarkerBase* p : arrows)
            m_arrChildren.Add(p);
        m_nKind = Geometry::KindOuterSet;
        return true;
    }
    case Geometry::KindCompass:
    {
        // Recursively builds the four plain arrows on this same marker; the centre is made next,
        // and its size sets the compass box.
        if (!Create(true, Geometry::KindOuterSet, rc))
            return false;
        DockMarkerBase* pCentre = NewChild(Geometry::KindCompassCentre, rc, true, false);
        if (pCentre == nullptr)
        {
            // Empty deletes the four arrows already held.
            Empty();
            return false;
        }
        // The arrows are laid out again against the box with bCompass set, which lets the layout
        // shift them onto the centre's arms.
        const RECT rcBox = Geometry::CompassBox(rc, pCentre->m_cx, pCentre->m_cy);
        for (INT_PTR i = 0; i < m_arrChildren.GetSize(); ++i)
        {
            DockMarkerBase* pArrow = m_arrChildren[i];
            // Cleared so that Beta2's Layout never gives a compass arrow a frame.
            pArrow->m_nFlags &= ~FlagOuter;
            pArrow->Layout(pArrow->m_nKind, rcBox, true);
        }
        // The centre goes first so its window is made first; the arrows follow in kind order.
        m_arrChildren.InsertAt(0, pCentre);
        m_nKind = Geometry::KindCompass;
        return true;
    }
    case Geometry::KindCompassWithTab:
        // A full compass comes first and the tab target is appended after it; if the tab fails,
        // the whole compass is emptied.
        if (!Create(true, Geometry::KindCompass, rc))
            return false;
        if (DockMarkerBase* pTab = NewChild(Geometry::KindTab, rc, true, false))
            m_arrChildren.Add(pTab);
        else
        {
            Empty();
            return false;
        }
        m_nKind = Geometry::KindCompassWithTab;
        return true;
    default:
    {
        // Any other kind must be a single marker with a built-in picture; an unknown kind fails
        // and leaves the marker empty.
        if (!IsArrowKind(nKind) && nKind != Geometry::KindCompassCentre && nKind != Geometry::KindTab)
            return false;
        // the hover picture is a second copy: each window owns both of its own
        HBITMAP hNormal = LoadBuiltInBitmap(nKind, false);
        HBITMAP hHover = LoadBuiltInBitmap(nKind, false);
        if (hNormal == nullptr || hHover == nullptr)
        {
            DeleteHandles({hNormal, hHover});
            return false;
        }
        // Built-in pictures use the image set's own key colour.
        return CreateFromBitmaps(rc, nKind, CExtDockMarkerImages::g_clrKey, hNormal, hHover);
    }
    }
}

// Depth first: a marker with a picture makes one window, then its children are visited in order,
// so a compass with tab yields windows for the centre, the four arrows and the tab, in that order.
// Composite sets have no picture and go straight to their children. Returns false if any window
// fails, but still carries on with the rest.
bool CExtPaintManager::DockMarkerBase::CreateMarkerWindows(LPARAM lOwnerParam, CExtDockMarkerWndArray& arrWnds)
{
    bool bAllCreated = true;
    if (m_bmpNormal.GetSafeHandle() != nullptr)
    {
        CExtDynDockMarkerWnd* pWnd = new CExtDynDockMarkerWnd(
            reinterpret_cast<HWND>(lOwnerParam), m_nKind, static_cast<HBITMAP>(m_bmpNormal.GetSafeHandle()),
            static_cast<HBITMAP>(m_bmpHover.GetSafeHandle()), static_cast<HRGN>(m_rgn.GetSafeHandle()), m_rc.left,
            m_rc.top, m_rc.right, m_rc.bottom, static_cast<HBITMAP>(m_bmpFrame.GetSafeHandle()), m_nImageOffsetX,
            m_nImageOffsetY, (m_nFlags & FlagOuter) != 0);
        // Detached before Empty so Empty does not delete the handles just handed to the window;
        // Empty still deletes the frame.
        DetachImages();
        Empty();
        // An object without an HWND was not created; deleting it frees the handles it was handed.
        if (pWnd->GetSafeHwnd() != nullptr)
            arrWnds.Add(pWnd);
        else
        {
            delete pWnd; // it owns the handles it was given, and a failed window leaves it to us
            bAllCreated = false;
        }
    }
    for (INT_PTR i = 0; i < m_arrChildren.GetSize(); ++i)
        if (!m_arrChildren[i]->CreateMarkerWindows(lOwnerParam, arrWnds))
            bAllCreated = false;
    return bAllCreated;
}

void CExtPaintManager::DockMarkerBase::Layout(int nKind, const RECT& rc, bool)
{
    // Placement depends only on the kind, rc and the current m_cx/m_cy. For example, a 23x26 top
    // arrow over (0,0,200,200) lands at (88,0,111,26), since (200 - 23) / 2 rounds down to 88.
    m_rc = Geometry::PlaceMarker(nKind, rc, m_cx, m_cy);
}

// ---- DockMarkerBeta2 ----

CExtPaintManager::DockMarkerBeta2::~DockMarkerBeta2() = default;

// The Beta 2 set's pictures are the base ones; its look lies in the outer
// frames and compass shifts of its Layout.
bool CExtPaintManager::DockMarkerBeta2::Create(bool bFlag, int nKind, const RECT& rc)
{
    return DockMarkerBase::Create(bFlag, nKind, rc);
}

void CExtPaintManager::DockMarkerBeta2::Layout(int nKind, const RECT& rc, bool bCompass)
{
    DockMarkerBase::Layout(nKind, rc, bCompass);
    // Only outer arrows get a frame; the centre, the tab and compass arrows use the base placement
    // plus the shift below.
    if ((m_nFlags & FlagOuter) != 0 && IsArrowKind(nKind))
    {
        // The frame is loaded once, so later layouts of the same marker keep its frame, size,
        // region and offsets.
        if (m_bmpFrame.GetSafeHandle() == nullptr)
        {
            HBITMAP hFrame = LoadBuiltInBitmap(nKind, true);
            HRGN hRgn = hFrame != nullptr ? CreateRegionFromBitmap(hFrame, CExtDockMarkerImages::g_clrKey, 0) : nullptr;
            // The frame is adopted only if its region could be cut; otherwise the arrow stays a
            // plain marker with its picture's size and region.
            if (hRgn != nullptr)
            {
                const SIZE size = BitmapSize(hFrame);
                m_bmpFrame.Attach(hFrame);
                m_rgn.DeleteObject();
                m_rgn.Attach(hRgn);
                // From here m_cx and m_cy are the frame's size, not the picture's; the offsets say
                // where the picture sits inside the frame.
                m_cx = size.cx;
                m_cy = size.cy;
                const POINT ptOffset = Geometry::OuterImageOffset(nKind);
                m_nImageOffsetX = ptOffset.x;
                m_nImageOffsetY = ptOffset.y;
            }
            else
                DeleteHandles({hFrame});
        }
        if (m_bmpFrame.GetSafeHandle() != nullptr)
        {
            RECT rcMargins = {0, 0, 0, 0};
            if (CExtPaintManager* pTheme = g_PaintManager.operator->())
                pTheme->GetDockMarkerMargins(&rcMargins);
            // Frames sit inside rc's edges by the theme's margins. With the default 5 on each
            // side, the 29x31 top frame over (0,0,400,300) goes to (185,5,214,36).
            m_rc = Geometry::PlaceOuterFrame(nKind, rc, m_cx, m_cy, rcMargins);
        }
    }
    // Applied after either placement; bCompass tells compass arrows apart from the others.
    const POINT ptShift = Geometry::LayoutShift(nKind, bCompass);
    m_rc.OffsetRect(ptShift.x, ptShift.y);
}

// ---- the theme's docking-marker operations ----

CExtPaintManager::DockMarkerBase* CExtPaintManager::CreateDockMarker()
{
    // With the nothrow form, an allocation failure returns null, which NewChild turns into a
    // failed set.
    return new (std::nothrow) DockMarkerBeta2;
}

bool CExtPaintManager::CreateDockMarkerWindows(LPARAM lOwnerParam, int nKind, RECT rc, CExtDockMarkerWndArray& arrWnds)
{
    // Windows from an earlier call are destroyed first, so the array only ever holds the new set's
    // windows.
    CExtDynDockMarkerWnd::DestroyMarkers(arrWnds, true);
    // The top-level marker is a plain DockMarkerBase; only its children come from the theme. With
    // bFlag false, a kind-5 set gets outer arrows.
    DockMarkerBase markers;
    if (!markers.Create(false, nKind, rc))
        return false;
    // The stack marker is emptied as windows are made, and its destructor frees whatever is left.
    return markers.CreateMarkerWindows(lOwnerParam, arrWnds);
}

void CExtPaintManager::PaintDockMarkerHighlight(CDC& dc, const RECT& rc, int nKind, bool bOuterHighlight,
                                                CWnd* pMarkerWnd)
{
    // Only marker windows carry the outer flag and the hovered part; for any other window nothing
    // is painted.
    if (pMarkerWnd == nullptr || !pMarkerWnd->IsKindOf(RUNTIME_CLASS(CExtDynDockMarkerWnd)))
        return;
    const CExtDynDockMarkerWnd* pMarker = static_cast<CExtDynDockMarkerWnd*>(pMarkerWnd);
    // The nearest colour gives palette devices a solid match; on a true-colour DIB the colour
    // stays RGB(0,96,196).
    const COLORREF clr = dc.GetNearestColor(RGB(0, 96, 196));
    // The outer highlight is a one-pixel border around rc, minus the side opposite the marker's
    // own edge. For the top marker the bottom line is skipped, while the side lines still run the
    // full height.
    if (bOuterHighlight && pMarker->m_bOuter)
    {
        const CRect r(rc);
        // the side towards the frame's interior stays open
        if (nKind != Geometry::KindBottom)
            dc.FillSolidRect(r.left, r.top, r.Width(), 1, clr);
        if (nKind != Geometry::KindTop)
            dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, clr);
        if (nKind != Geometry::KindRight)
            dc.FillSolidRect(r.left, r.top, 1, r.Height(), clr);
        if (nKind != Geometry::KindLeft)
            dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), clr);
        return;
    }
    // Otherwise only the compass centre highlights, and only while a live part window is under the
    // mouse.
    if (nKind != Geometry::KindCompassCentre || pMarker->m_hWndHoverPart == nullptr ||
        !::IsWindow(pMarker->m_hWndHoverPart))
        return;
    // FromHandlePermanent yields null for a handle that has no permanent CWnd object.
    CWnd* pPartWnd = CWnd::FromHandlePermanent(pMarker->m_hWndHoverPart);
    if (pPartWnd == nullptr || !pPartWnd->IsKindOf(RUNTIME_CLASS(CExtDynDockMarkerWnd)))
        return;
    const int nPart = static_cast<CExtDynDockMarkerWnd*>(pPartWnd)->m_nKind;
    // the outline of each arm in the compass picture's own coordinates
    static const RECT kArmOutlines[4][3] = {
        {{29, 0, 58, 1}, {29, 0, 30, 23}, {57, 0, 58, 23}},
        {{29, 87, 58, 88}, {29, 64, 30, 88}, {57, 64, 58, 88}},
        {{0, 29, 23, 30}, {0, 57, 23, 58}, {0, 29, 1, 58}},
        {{64, 29, 88, 30}, {64, 57, 88, 58}, {87, 29, 88, 58}},
    };
    // Arrow kinds index the outline table as top, bottom, left, right; each arm gets its tip line
    // and its two sides.
    if (IsArrowKind(nPart))
    {
        for (const RECT& r : kArmOutlines[nPart])
            dc.FillSolidRect(&r, clr);
        return;
    }
    // The tab target lights the centre's four cut corners; any other part draws nothing.
    if (nPart != Geometry::KindTab)
        return;
    // the centre's four cut corners
    static const POINT kCornerLines[4][2] = {
        {{23, 28}, {29, 22}}, {{58, 23}, {64, 29}}, {{58, 63}, {64, 57}}, {{23, 58}, {29, 64}}};
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, clr);
    CPen* pOldPen = dc.SelectObject(&pen);
    for (const auto& line : kCornerLines)
    {
        dc.MoveTo(line[0].x, line[0].y);
        // LineTo stops one pixel short of its end point, so each diagonal covers six pixels.
        dc.LineTo(line[1].x, line[1].y);
    }
    // The old pen is put back before pen's destructor deletes the new one.
    dc.SelectObject(pOldPen);
}

RECT* CExtPaintManager::GetDockMarkerMargins(RECT* pRect)
{
    *pRect = {5, 5, 5, 5};
    return pRect;
}

bool CExtPaintManager::IsDockMarkerStyleBase(int)
{
    // Every theme keeps style 3, so no kind is of the base style.
    return DockMarkerStyle == 1;
}

bool CExtPaintManager::AdjustDockMarkerColors(int, HBITMAP, COLORREF, HBITMAP, COLORREF)
{
    // The base theme leaves the pictures unchanged.
    return false;
}

void CExtPaintManager::PaintDockingHighlight(COLORREF* pPixels, int nWidth, int nHeight, bool bTabShape, bool bTabTop,
                                             const CRect& rcBody, const CRect& rcTab, COLORREF, COLORREF clrBorder,
                                             int nBorderWidth)
{
    // A border colour of -1 means the button-face system colour, but only when a border is drawn
    // at all.
    if (clrBorder == static_cast<COLORREF>(-1) && nBorderWidth >= 1)
        clrBorder = SysColor(COLOR_BTNFACE);
    // The caller's fill colour is never used; the preview is always shaded toward RGB(0,64,196).
    // At 32 bits, a pixel of 240 grey becomes the halfway mix (120,152,218), then lightened. At 8
    // bits or fewer, a pattern using the 3D shadow colour is used instead.
    Geometry::ShadeDockingPreview(reinterpret_cast<DWORD*>(pPixels), nWidth, nHeight, bTabShape, bTabTop, rcBody, rcTab,
                                  RGB(0, 64, 196), clrBorder, nBorderWidth, GetScreenBitsPerPixel() <= 8,
                                  GetColor(COLOR_3DSHADOW));
}
