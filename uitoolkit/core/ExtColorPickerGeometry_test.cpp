// The colour picker's geometry: honeycomb, mixers and difference view, the
// cube projection and its handles, the panel layout and the axis mappings,
// down to controls too small to hold anything.
#include "uitoolkit/core/ExtColorPickerGeometry.h"

#include "uitoolkit/core/ExtColorMath.h"

#include <gtest/gtest.h>

namespace
{

// Uses the top apex's x, and the midpoint of the top and bottom apex y values. For s = 13 at y =
// 40 that is (34 + 47) / 2 = 40.
POINT HexagonCentre(const CExtColorPickerCell& cell)
{
    return POINT{cell.m_pts[1].x, (cell.m_pts[1].y + cell.m_pts[4].y) / 2};
}

// At 200 x 200 the cell size is min(200 / 16 + 2, 190 / 16 + 2) = 13, and Y = (200 - 36) / 2 = 82,
// the centre the ring test measures angles from.
TEST(ExtColorPickerCells, HoneycombAt200)
{
    EXPECT_EQ(CExtColorPickerCells::HoneycombCellSize(200, 200), 13);
    CExtColorPickerCellArray cells;
    CExtColorPickerCells::LayoutHoneycomb(cells, 200, 200, false);
    ASSERT_EQ(cells.GetSize(), 144);
    EXPECT_EQ(cells[0].m_clr, RGB(255, 255, 255));
    EXPECT_EQ(HexagonCentre(cells[0]).x, 100);
    // The grey row starts at HONEYCOMB_GRAY_FIRST with white. Greys then fall by 15 from 240, so
    // grey 15 at cell 142 is 255 - 225 = 30.
    EXPECT_EQ(cells[127].m_clr, RGB(255, 255, 255));
    EXPECT_EQ(cells[128].m_clr, RGB(240, 240, 240));
    EXPECT_EQ(cells[142].m_clr, RGB(30, 30, 30));
    EXPECT_EQ(cells[143].m_clr, RGB(0, 0, 0));
    // the grey row's end cells are twice the size of the others
    EXPECT_EQ(cells[127].m_pts[2].x - cells[127].m_pts[0].x, 26);
    EXPECT_EQ(cells[128].m_pts[2].x - cells[128].m_pts[0].x, 12);
    // ring 1 starts right of the centre at hue 0, ring 6 is the darkest
    EXPECT_EQ(cells[1].m_clr, CExtColorMath::HlsToRgbDegrees(0, 6 * 0.14285714285714285 + 0.1, 1.0));
    EXPECT_EQ(cells[126].m_clr, CExtColorMath::HlsToRgbDegrees(CExtColorMath::AngleOf(HexagonCentre(cells[126]).x - 100,
                                                                                      HexagonCentre(cells[126]).y - 82),
                                                               0.14285714285714285 + 0.1, 1.0));
    for (int i = 0; i < 144; ++i)
    {
        EXPECT_TRUE(cells[i].m_bHexagon);
    }

    int hl[3];
    // White appears at the centre and at the start of the grey row. The scan returns both in index
    // order.
    ASSERT_EQ(CExtColorPickerCells::HoneycombHighlights(cells, RGB(255, 255, 255), hl), 2);
    EXPECT_EQ(hl[0], 0);
    EXPECT_EQ(hl[1], 127);
    EXPECT_EQ(CExtColorPickerCells::HoneycombHighlights(cells, RGB(1, 2, 3), hl), 0);
}

// Resizing to 300 x 260 gives s = min(20, 17) = 17, so cell 5 moves. With bKeepColors its colour
// survives, and the next layout without the flag resets it.
TEST(ExtColorPickerCells, HoneycombKeepsColorsOnResize)
{
    CExtColorPickerCellArray cells;
    CExtColorPickerCells::LayoutHoneycomb(cells, 200, 200, false);
    cells[5].m_clr = RGB(1, 2, 3);
    const POINT before = cells[5].m_pts[0];
    CExtColorPickerCells::LayoutHoneycomb(cells, 300, 260, true);
    EXPECT_EQ(cells[5].m_clr, RGB(1, 2, 3));
    EXPECT_NE(cells[5].m_pts[0].x, before.x);
    CExtColorPickerCells::LayoutHoneycomb(cells, 300, 260, false);
    EXPECT_NE(cells[5].m_clr, RGB(1, 2, 3));
}

// y - a = 36.25 rounds to 36 and y + a = 43.75 rounds to 44. The lower points then move one pixel
// further down, to 45, and the bottom apex goes from 46 to 47.
TEST(ExtColorPickerCells, HexagonOutlinePointsUpAndDown)
{
    POINT pts[6];
    CExtColorPickerCells::HexagonOutline(50.0f, 40.0f, 13, pts);
    // h = 6, a = 13 * 0.57735026 / 2 = 3.75
    const POINT expected[6] = {{44, 36}, {50, 34}, {56, 36}, {56, 45}, {50, 47}, {44, 45}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(pts[i].x, expected[i].x) << i;
        EXPECT_EQ(pts[i].y, expected[i].y) << i;
    }
}

// Bars are 200 / 3 - 20 = 46 wide with the middle one centred at 77. Cell 300 is column 1 (green),
// row 44.
TEST(ExtColorPickerCells, MixersAt200)
{
    CExtColorPickerCellArray cells;
    CExtColorPickerCells::LayoutMixer(cells, CExtColorPickerCells::MIXER_RGB, 200, 200, false);
    ASSERT_EQ(cells.GetSize(), 768);
    // columns 46 wide, 20 apart, centred; rows of 2 from 10 down
    EXPECT_EQ(cells[0].m_rect.left, 11);
    EXPECT_EQ(cells[0].m_rect.right, 57);
    EXPECT_EQ(cells[256].m_rect.left, 77);
    EXPECT_EQ(cells[512].m_rect.left, 143);
    EXPECT_EQ(cells[255].m_rect.top, 189);
    EXPECT_EQ(cells[255].m_rect.bottom, 191);
    EXPECT_EQ(cells[300].m_clr, RGB(0, 44, 0));

    int hl[3];
    // Grey 50 marks row 50 in each column: 50, 256 + 50 and 512 + 50.
    ASSERT_EQ(CExtColorPickerCells::MixerHighlights(CExtColorPickerCells::MIXER_RGB, RGB(50, 50, 50), hl), 3);
    EXPECT_EQ(hl[0], 50);
    EXPECT_EQ(hl[1], 306);
    EXPECT_EQ(hl[2], 562);
    EXPECT_EQ(CExtColorPickerCells::MixerHighlights(CExtColorPickerCells::MIXER_GRAY, RGB(50, 51, 50), hl), 0);
    ASSERT_EQ(CExtColorPickerCells::MixerHighlights(CExtColorPickerCells::MIXER_GRAY, RGB(9, 9, 9), hl), 1);
    EXPECT_EQ(hl[0], 9);
    // The CMY mixer inverts RGB(255, 0, 250) to (0, 255, 5) before indexing the columns.
    ASSERT_EQ(CExtColorPickerCells::MixerHighlights(CExtColorPickerCells::MIXER_CMY, RGB(255, 0, 250), hl), 3);
    EXPECT_EQ(hl[1], 256 + 255);
    EXPECT_EQ(hl[2], 512 + 5);

    EXPECT_EQ(CExtColorPickerCells::MixerPick(CExtColorPickerCells::MIXER_RGB, 300, RGB(1, 2, 3)), RGB(1, 44, 3));
    // Inverting white gives black. Red becomes 10, and inverting again gives 245.
    EXPECT_EQ(CExtColorPickerCells::MixerPick(CExtColorPickerCells::MIXER_CMY, 10, RGB(255, 255, 255)),
              RGB(245, 255, 255));
    EXPECT_EQ(CExtColorPickerCells::MixerPick(CExtColorPickerCells::MIXER_GRAY, 77, RGB(1, 2, 3)), RGB(77, 77, 77));

    CExtColorPickerCells::LayoutMixer(cells, CExtColorPickerCells::MIXER_CMY, 200, 200, false);
    EXPECT_EQ(cells[512 + 255].m_clr, RGB(255, 255, 0)); // full yellow
    CExtColorPickerCells::LayoutMixer(cells, CExtColorPickerCells::MIXER_GRAY, 200, 200, false);
    ASSERT_EQ(cells.GetSize(), 256);
    EXPECT_EQ(cells[128].m_clr, RGB(128, 128, 128));
}

TEST(ExtColorPickerCells, DiffHalves)
{
    CExtColorPickerCellArray cells;
    // 41 / 2 = 20, so the reference half ends at 40 and the odd last row stays bare.
    CExtColorPickerCells::LayoutDiff(cells, 60, 41, false, RGB(1, 1, 1), RGB(2, 2, 2));
    ASSERT_EQ(cells.GetSize(), 2);
    EXPECT_EQ(cells[0].m_rect.bottom, 20);
    EXPECT_EQ(cells[1].m_rect.top, 20);
    EXPECT_EQ(cells[1].m_rect.bottom, 40);
    EXPECT_EQ(cells[1].m_clr, RGB(2, 2, 2));
}

TEST(ExtColorCubeGeometry, SquaredAndTrimmed)
{
    struct Case
    {
        int cx, cy, w, h;
    } cases[] = {{150, 150, 140, 140}, {151, 151, 138, 138}, {250, 150, 140, 140}, {150, 300, 140, 140}};
    for (const auto& c : cases)
    {
        CExtColorCubeGeometry g;
        g.Build(c.cx, c.cy);
        EXPECT_EQ(g.Width(), c.w) << c.cx << "x" << c.cy;
        EXPECT_EQ(g.Height(), c.h) << c.cx << "x" << c.cy;
    }
}

TEST(ExtColorCubeGeometry, MarginAndHandleSquaresAreTheCubesOwn)
{
    CExtColorCubeGeometry g;
    g.m_nMargin = 10;
    g.Build(150, 150);
    EXPECT_EQ(g.m_rcCube.left, 10);
    EXPECT_EQ(g.m_rcCube.top, 10);
    // The margin is read by Build, so a margin of 10 leaves 130, which is trimmed to 127.
    EXPECT_EQ(g.Width(), 127); // 130 trimmed by 3
    g.PlaceHandles(0, 0, 0);
    const POINT o = g.m_ptO;
    // With half size 4 the square spans o - 4 inclusive to o + 4 exclusive. All handles sit on O
    // at value 0, and handle 1 wins.
    EXPECT_EQ(g.HandleAt(o.x + 3, o.y - 4), 1);
    EXPECT_EQ(g.HandleAt(o.x + 4, o.y), 0);
    g.m_sizeHandleHalf = SIZE{6, 2};
    // A half size of (6, 2) widens the square to 12 pixels and narrows it to 4 pixels high, so 3
    // above O misses.
    EXPECT_EQ(g.HandleAt(o.x + 5, o.y + 1), 1);
    EXPECT_EQ(g.HandleAt(o.x, o.y - 3), 0);
}

TEST(ExtColorCubeGeometry, HandlesAndTracking)
{
    CExtColorCubeGeometry g;
    g.Build(150, 150);
    EXPECT_EQ(g.m_ptA.x, 75);
    EXPECT_EQ(g.m_ptA.y, 5);
    EXPECT_EQ(g.m_ptB.y, 110);
    EXPECT_EQ(g.m_ptO.y, 75);
    g.PlaceHandles(0, 0, 0);
    for (const POINT& p :
         {g.m_ptFirst, g.m_ptSecond, g.m_ptThird, g.m_ptAll, g.m_ptFirstSecond, g.m_ptFirstThird, g.m_ptSecondThird})
    {
        EXPECT_EQ(p.x, g.m_ptO.x);
        EXPECT_EQ(p.y, g.m_ptO.y);
    }
    g.PlaceHandles(255, 255, 255);
    EXPECT_EQ(g.m_ptFirst.y, g.m_ptA.y);
    EXPECT_EQ(g.m_ptSecond.x, g.m_ptB.x);
    EXPECT_EQ(g.m_ptSecond.y, g.m_ptB.y);
    EXPECT_EQ(g.m_ptThird.x, g.m_ptC.x);
    EXPECT_EQ(g.m_ptThird.y, g.m_ptC.y);
    EXPECT_EQ(g.m_ptAll.x, 75);
    // m_ptAll = O.y + 35 + 35 - 70: the two downward half-offsets cancel the full upward offset.
    EXPECT_EQ(g.m_ptAll.y, 75 + 70 - 70);
    EXPECT_EQ(g.HandleAt(g.m_ptFirst.x + 3, g.m_ptFirst.y - 4), 1);
    EXPECT_EQ(g.HandleAt(g.m_ptThird.x, g.m_ptThird.y + 4), 0); // right and bottom outside

    int v = -1;
    // y = -50 clamps to A.y and 140 clamps to O.y. x = 40 is half-way from O (75) to B (5), which
    // gives 127.
    ASSERT_TRUE(g.TrackHandle(1, 0, -50, &v));
    EXPECT_EQ(v, 255); // above A
    ASSERT_TRUE(g.TrackHandle(1, 0, 140, &v));
    EXPECT_EQ(v, 0); // below O
    ASSERT_TRUE(g.TrackHandle(2, 40, 0, &v));
    EXPECT_EQ(v, 127);
    ASSERT_TRUE(g.TrackHandle(3, 500, 0, &v));
    EXPECT_EQ(v, 255);
}

TEST(ExtColorCubeGeometry, FacesAndDots)
{
    CExtColorCubeGeometry g;
    g.Build(150, 150);
    POINT p;
    int a, b, c;
    // FaceSteps is 70. Dot (70, 0) on the first-second face sits at x = 70 - 1 and y = 70 - 70,
    // with first = 255.
    g.FaceDot(CExtColorCubeGeometry::FACE_FIRST_SECOND, 70, 0, &p, &a, &b, &c);
    EXPECT_EQ(p.x, 69); // the near edge of the top-left face
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    // x = 70 + 35 - 70 and y = 70 + 35 + 17. i drives the third component (127) and j drives the
    // second (255).
    g.FaceDot(CExtColorCubeGeometry::FACE_SECOND_THIRD, 35, 70, &p, &a, &b, &c);
    EXPECT_EQ(p.x, 70 + 35 - 70);
    EXPECT_EQ(p.y, 70 + 35 + 17);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(c, 127);
}

TEST(ExtColorCubeGeometry, TinyCubesDivideByNothing)
{
    // The margins of 5 leave sides of -9, 0, 1 and 2. After the trim by 3 they become -12, 0, -2
    // and -1, so no axis has length. PlaceHandles, and FaceDot with FaceSteps at 0 or below, must
    // return without dividing.
    for (int size : {1, 10, 11, 12})
    {
        CExtColorCubeGeometry g;
        g.Build(size, size);
        EXPECT_FALSE(g.HasPicture()) << size;
        int v = 77;
        for (int handle = 1; handle <= 3; ++handle)
            EXPECT_FALSE(g.TrackHandle(handle, 0, 0, &v));
        EXPECT_EQ(v, 77);
        g.PlaceHandles(255, 255, 255);
        POINT p;
        int a, b, c;
        g.FaceDot(CExtColorCubeGeometry::FACE_FIRST_THIRD, 1, 1, &p, &a, &b, &c);
    }
}

TEST(ExtColorPanelGeometry, LayoutAndClamps)
{
    struct Case
    {
        int cx, cy, pw, ph, radius;
    } cases[] = {{200, 200, 192, 168, 82}, {10, 10, 2, 1, 1}, {1, 1, 1, 1, 1}, {-5, 0, 1, 1, 1}};
    for (const auto& c : cases)
    {
        CExtColorPanelGeometry g;
        g.Build(c.cx, c.cy);
        EXPECT_EQ(g.m_nPanelWidth, c.pw) << c.cx;
        EXPECT_EQ(g.m_nStripWidth, c.pw) << c.cx;
        EXPECT_EQ(g.m_nPanelHeight, c.ph) << c.cx;
        EXPECT_EQ(g.m_nStripHeight, 20);
        EXPECT_EQ(g.RollerRadius(), c.radius) << c.cx;
    }
    const RECT rc = CExtColorPanelGeometry::MarkerRect(10, 20, 6, 20);
    EXPECT_EQ(rc.left, 7);
    EXPECT_EQ(rc.top, 10);
    EXPECT_EQ(rc.right, 13);
    EXPECT_EQ(rc.bottom, 30);
}

TEST(ExtColorPanelGeometry, StripHeightAndMarginAreThePanelsOwn)
{
    CExtColorPanelGeometry g;
    g.m_nStripHeightSetting = 30;
    g.Build(200, 200);
    EXPECT_EQ(g.m_nPanelWidth, 192);
    // Height 200 - 12 - 30 = 158. Point 167 lies 159 past two margins, which is beyond the panel's
    // 158.
    EXPECT_EQ(g.m_nPanelHeight, 158);
    EXPECT_EQ(g.m_nStripHeight, 30);
    EXPECT_TRUE(g.IsStripPoint(158 + 9));
    g.m_nMargin = 10;
    g.Build(200, 200);
    // Margin 10 gives 180 x (200 - 30 - 30) = 140. The strip starts at 140 + 20. Radius is (140 -
    // 10) / 2 = 65.
    EXPECT_EQ(g.m_nPanelWidth, 180);
    EXPECT_EQ(g.m_nPanelHeight, 140);
    EXPECT_EQ(g.StripTop(), 160);
    EXPECT_FALSE(g.IsStripPoint(160));
    EXPECT_EQ(g.RollerRadius(), 65);
}

TEST(ExtColorPanelGeometry, AxisModes)
{
    CExtColorPanelGeometry g;
    g.Build(200, 200);
    EXPECT_EQ(g.AxisStripColor(0, 192), RGB(255, 0, 0));
    // Position 96 of 192 maps to 127.
    EXPECT_EQ(g.AxisStripColor(2, 96), RGB(0, 0, 127));
    EXPECT_EQ(g.AxisStripColor(3, 192), RGB(0, 255, 255));
    EXPECT_EQ(g.AxisPanelColor(0, RGB(77, 1, 2), 192, 168), RGB(77, 255, 255));
    EXPECT_EQ(g.AxisPanelColor(0, RGB(77, 1, 2), 0, 0), RGB(77, 0, 0));
    EXPECT_EQ(g.AxisPanelColor(1, RGB(1, 77, 2), 192, 0), RGB(255, 77, 0));
    EXPECT_EQ(g.AxisPanelColor(2, RGB(1, 2, 77), 0, 168), RGB(0, 255, 77));
    // cyan axis: the panel spans magenta across and yellow down
    EXPECT_EQ(g.AxisPanelColor(3, RGB(200, 0, 0), 0, 168), RGB(200, 255, 0));
    int across, down, strip;
    g.AxisMarkers(1, RGB(255, 0, 255), &across, &down, &strip);
    EXPECT_EQ(across, 192);
    EXPECT_EQ(down, 168);
    EXPECT_EQ(strip, 0);
    // Yellow inverts to pure blue, so axis 5's component is at the strip end. Red and green, 0
    // across and down, sit at 0.
    g.AxisMarkers(5, RGB(255, 255, 0), &across, &down, &strip); // full yellow
    EXPECT_EQ(across, 0);
    EXPECT_EQ(down, 0);
    EXPECT_EQ(strip, 192);
    EXPECT_EQ(CExtColorPanelGeometry::AxisSetComponent(1, RGB(1, 2, 3), 99), RGB(1, 99, 3));
    // Magenta: green 2 inverts to 253, is set to 99, and inverts back to 156.
    EXPECT_EQ(CExtColorPanelGeometry::AxisSetComponent(4, RGB(1, 2, 3), 99), RGB(1, 156, 3));
}

TEST(ExtColorPanelGeometry, RollerPick)
{
    double h, s;
    // On the positive x axis the hue is 0. A distance equal to the radius gives saturation exactly
    // 1, and a point beyond it is held at 1.
    CExtColorPanelGeometry::RollerPick(82, 0, 82, &h, &s);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 1.0);
    CExtColorPanelGeometry::RollerPick(0, 41, 82, &h, &s);
    EXPECT_NEAR(h, 0.25, 1e-12);
    EXPECT_DOUBLE_EQ(s, 0.25); // the square of the distance
    CExtColorPanelGeometry::RollerPick(100, 0, 82, &h, &s);
    EXPECT_EQ(s, 1.0);
}

} // namespace
