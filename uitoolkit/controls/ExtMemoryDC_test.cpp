// The off-screen device context over a 32-bit canvas: filling, copying back,
// discarding, starting from the target's pixels, and drawing straight onto a
// printing target.
#include "uitoolkit/controls/ExtMemoryDC.h"

#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace memory_dc_test
{

struct Target
{
    kxgui::DibCanvas canvas{60, 40, RGB(255, 255, 255)};
    CDC dc;
    Target() { dc.Attach(canvas.Dc()); }
    ~Target() { dc.Detach(); }
};

TEST(ExtMemoryDC, DefaultFillsAndCopiesBackOnDestruction)
{
    Target t;
    t.dc.SetBkColor(RGB(10, 20, 30));
    {
        CExtMemoryDC mem(&t.dc, CRect(10, 10, 50, 30));
        ASSERT_TRUE(mem.m_bMemDC);
        ASSERT_NE(mem.m_hDC, t.dc.m_hDC);
        mem.FillSolidRect(20, 15, 5, 5, RGB(200, 0, 0)); // the target's coordinates
        EXPECT_EQ(t.canvas.Pixels().CountColor(RGB(255, 255, 255), CRect(0, 0, 60, 40)), 60 * 40);
    }
    const kxgui::PixelBuffer p = t.canvas.Pixels();
    EXPECT_EQ(p.CountColor(RGB(200, 0, 0), CRect(20, 15, 25, 20)), 25);
    EXPECT_EQ(p.CountColor(RGB(10, 20, 30), CRect(10, 10, 50, 30)), 40 * 20 - 25);
    EXPECT_EQ(p.At(9, 9), RGB(255, 255, 255));
    EXPECT_EQ(p.At(50, 30), RGB(255, 255, 255));
}

TEST(ExtMemoryDC, NullAreaBuffersTheClipBox)
{
    Target t;
    t.dc.SetBkColor(RGB(0, 0, 90));
    HRGN hClip = ::CreateRectRgn(5, 6, 25, 16);
    ::SelectClipRgn(t.dc.m_hDC, hClip);
    ::DeleteObject(hClip);
    {
        CExtMemoryDC mem(&t.dc, nullptr);
        EXPECT_EQ(mem.m_rect, CRect(5, 6, 25, 16));
    }
    ::SelectClipRgn(t.dc.m_hDC, nullptr);
    const kxgui::PixelBuffer p = t.canvas.Pixels();
    EXPECT_EQ(p.CountColor(RGB(0, 0, 90), CRect(0, 0, 60, 40)), 20 * 10);
    EXPECT_EQ(p.CountColor(RGB(0, 0, 90), CRect(5, 6, 25, 16)), 20 * 10);
}

TEST(ExtMemoryDC, FlushWithoutCopyLeavesTheTarget)
{
    Target t;
    {
        CExtMemoryDC mem(&t.dc, CRect(0, 0, 60, 40));
        mem.FillSolidRect(0, 0, 60, 40, RGB(0, 0, 0));
        mem.FlushAndRelease(false);
        EXPECT_EQ(mem.m_pDC, nullptr);
        mem.FlushAndRelease(true); // released: nothing more happens
    }
    EXPECT_EQ(t.canvas.Pixels().CountColor(RGB(255, 255, 255), CRect(0, 0, 60, 40)), 60 * 40);
}

TEST(ExtMemoryDC, CopySourceStartsFromTheTargetsPixels)
{
    Target t;
    t.dc.FillSolidRect(CRect(30, 20, 40, 25), RGB(0, 128, 0));
    {
        CExtMemoryDC mem(&t.dc, CRect(25, 15, 55, 35), CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_COPY_SOURCE);
        EXPECT_EQ(mem.GetPixel(32, 22), RGB(0, 128, 0));
        mem.FillSolidRect(45, 30, 4, 4, RGB(0, 0, 255));
    }
    const kxgui::PixelBuffer p = t.canvas.Pixels();
    EXPECT_EQ(p.CountColor(RGB(0, 128, 0), CRect(0, 0, 60, 40)), 50); // kept where it was
    EXPECT_EQ(p.CountColor(RGB(0, 0, 255), CRect(45, 30, 49, 34)), 16);
}

TEST(ExtMemoryDC, PrintingTargetIsDrawnOnDirectly)
{
    Target t;
    t.dc.m_bPrinting = TRUE;
    {
        CExtMemoryDC mem(&t.dc, CRect(0, 0, 60, 40));
        EXPECT_FALSE(mem.m_bMemDC);
        EXPECT_EQ(mem.m_hDC, t.dc.m_hDC);
        EXPECT_TRUE(mem.IsPrinting());
        mem.FillSolidRect(0, 0, 5, 5, RGB(1, 2, 3));
        EXPECT_EQ(t.canvas.Pixels().CountColor(RGB(1, 2, 3), CRect(0, 0, 5, 5)), 25);
    }
    // the borrowed handle survives the object
    EXPECT_EQ(::GetObjectType(t.dc.m_hDC), static_cast<DWORD>(OBJ_MEMDC));
}

TEST(ExtMemoryDC, DibSectionGivesItsBits)
{
    Target t;
    CExtMemoryDC mem(&t.dc, CRect(0, 0, 8, 4), CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_DIB_SECTION);
    ASSERT_NE(mem.m_pBits, nullptr);
    mem.FillSolidRect(0, 0, 8, 4, RGB(0x11, 0x22, 0x33));
    ::GdiFlush();
    EXPECT_EQ(static_cast<const uint32_t*>(mem.m_pBits)[0], 0x00112233u);
}

TEST(ExtMemoryDC, FailedDibSectionLeavesTheTarget)
{
    Target t;
    t.dc.SetBkColor(RGB(0, 0, 0));
    {
        // far too large for a DIB section: no surface is made
        CExtMemoryDC mem(&t.dc, CRect(0, 0, 100000, 100000),
                         CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_DIB_SECTION |
                             CExtMemoryDC::MDC_FILL_BACKGROUND);
        EXPECT_EQ(mem.m_pBits, nullptr);
        EXPECT_TRUE(mem.m_bMemDC);
    }
    // the empty memory context is not copied over the target
    EXPECT_EQ(t.canvas.Pixels().CountColor(RGB(255, 255, 255), CRect(0, 0, 60, 40)), 60 * 40);
}

TEST(ExtMemoryDC, FailedBitmapLeavesNoContextAndTheTarget)
{
    for (DWORD dwFlags : {DWORD(CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND),
                          DWORD(CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_MONOCHROME)})
    {
        Target t;
        t.dc.SetBkColor(RGB(0, 0, 0));
        {
            // far too large for a bitmap: callers see a null handle and draw
            // on the source directly
            CExtMemoryDC mem(&t.dc, CRect(0, 0, 1000000, 1000000), dwFlags);
            EXPECT_EQ(mem.GetSafeHdc(), nullptr) << dwFlags;
        }
        EXPECT_EQ(t.canvas.Pixels().CountColor(RGB(255, 255, 255), CRect(0, 0, 60, 40)), 60 * 40) << dwFlags;
    }
}

TEST(ExtMemoryDC, ClearedSourceStillReleasesByTheObjectsState)
{
    {
        // borrowed handles are forgotten, not deleted with the object
        Target t;
        t.dc.m_bPrinting = TRUE;
        {
            CExtMemoryDC mem(&t.dc, CRect(0, 0, 60, 40));
            ASSERT_FALSE(mem.m_bMemDC);
            mem.m_pDC = nullptr;
        }
        EXPECT_EQ(::GetObjectType(t.dc.m_hDC), static_cast<DWORD>(OBJ_MEMDC));
    }
    {
        // the surface is deselected before it is deleted, and nothing is
        // copied back
        Target t;
        HBITMAP hSurface = nullptr;
        {
            CExtMemoryDC mem(&t.dc, CRect(0, 0, 60, 40));
            mem.FillSolidRect(0, 0, 60, 40, RGB(0, 0, 0));
            hSurface = static_cast<HBITMAP>(mem.m_bitmap.GetSafeHandle());
            ASSERT_NE(hSurface, nullptr);
            mem.m_pDC = nullptr;
        }
        EXPECT_EQ(::GetObjectType(hSurface), 0u);
        EXPECT_EQ(t.canvas.Pixels().CountColor(RGB(255, 255, 255), CRect(0, 0, 60, 40)), 60 * 40);
    }
}

// The smallest rectangle holding every pixel of the colour.
CRect Bounds(const kxgui::PixelBuffer& p, COLORREF clr)
{
    CRect rc(p.width, p.height, 0, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) == clr)
                rc = CRect(std::min<int>(rc.left, x), std::min<int>(rc.top, y), std::max<int>(rc.right, x + 1),
                           std::max<int>(rc.bottom, y + 1));
    return rc;
}

TEST(ExtMemoryDC, MirroredTargetGetsThePaintingWhereItWouldPaintItself)
{
    // what a right-to-left target shows when painted on directly, and through
    // the object over the whole target and over a part of it
    const COLORREF clrShapes[] = {RGB(200, 0, 0), RGB(0, 0, 200)};
    auto paint = [&clrShapes](CDC& dc)
    {
        dc.FillSolidRect(12, 14, 9, 5, clrShapes[0]);
        dc.FillSolidRect(30, 20, 4, 12, clrShapes[1]);
    };
    Target direct;
    ::SetLayout(direct.dc.m_hDC, LAYOUT_RTL);
    paint(direct.dc);
    const kxgui::PixelBuffer expected = direct.canvas.Pixels();
    for (const CRect& rcArea : {CRect(0, 0, 60, 40), CRect(10, 10, 50, 35)})
    {
        Target t;
        ::SetLayout(t.dc.m_hDC, LAYOUT_RTL);
        {
            CExtMemoryDC mem(&t.dc, &rcArea);
            ASSERT_TRUE(mem.m_bMemDC);
            EXPECT_EQ(::GetLayout(mem.m_hDC), static_cast<DWORD>(LAYOUT_RTL));
            EXPECT_EQ(mem.m_rect, rcArea);
            paint(mem);
        }
        const kxgui::PixelBuffer got = t.canvas.Pixels();
        for (COLORREF clr : clrShapes)
        {
            const CRect rcWanted = Bounds(expected, clr);
            EXPECT_EQ(Bounds(got, clr), rcWanted) << "area left " << rcArea.left << ", colour " << clr;
            EXPECT_EQ(got.CountColor(clr, rcWanted), rcWanted.Width() * rcWanted.Height()) << rcArea.left;
        }
    }
}

TEST(ExtMemoryDC, EmptyAreaLeavesTheTarget)
{
    Target t;
    t.dc.SetBkColor(RGB(0, 0, 0));
    {
        CExtMemoryDC mem(&t.dc, CRect(20, 20, 20, 20));
        EXPECT_TRUE(mem.m_bMemDC);
        EXPECT_TRUE(mem.m_rect.IsRectEmpty());
    }
    EXPECT_EQ(t.canvas.Pixels().CountColor(RGB(255, 255, 255), CRect(0, 0, 60, 40)), 60 * 40);
}

} // namespace
