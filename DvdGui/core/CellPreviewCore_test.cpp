// The cell preview's picture placement, coordinate mapping, link markers,
// overlay texts and the VOBU of a player position.
#include "DvdGui/core/CellPreviewCore.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DVD/source/button.h"
#include "DvdGui/core/CellDataStream.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Client sizes whose picture area (less the bottom row and the 3-pixel
// inset) is the given size.
int ClientWidth(int areaWidth)
{
    // Adds the 3-pixel inset on both sides, so ClientWidth(800) gives an area from x 3 to 803.
    return areaWidth + 6;
}
int ClientHeight(int areaHeight)
{
    // Also adds the bottom row, so ClientHeight(600) is 625 and gives an area from y 3 to 603.
    return areaHeight + 6 + PREVIEW_ROW_HEIGHT;
}

// Each case names itself through SCOPED_TRACE. The huge case uses 3000, which is above the 2800
// limit, so the client counts as 0 and shrinks to the empty rect at (3, 3).
TEST(CellPreviewCore, PictureRectTable)
{
    const struct
    {
        const char* what;
        int cx, cy, fw, fh;
        bool bNatural;
        CRect expected;
    } cases[] = {
        {"fits: natural size, centred", ClientWidth(800), ClientHeight(600), 720, 480, true, CRect(43, 63, 763, 543)},
        {"too wide: the width fills", ClientWidth(360), ClientHeight(600), 720, 480, true, CRect(3, 183, 363, 423)},
        {"too high: the height fills", ClientWidth(800), ClientHeight(240), 720, 480, true, CRect(223, 3, 583, 243)},
        {"no natural size: stretched", ClientWidth(800), ClientHeight(600), 720, 480, false, CRect(3, 3, 803, 603)},
        {"unknown frame: stretched", ClientWidth(800), ClientHeight(600), 0, 480, true, CRect(3, 3, 803, 603)},
        {"odd sizes become even", ClientWidth(801), ClientHeight(601), 720, 480, false, CRect(3, 3, 803, 603)},
        {"odd frame becomes even", ClientWidth(800), ClientHeight(600), 721, 481, true, CRect(43, 63, 763, 543)},
        {"huge client counts as 0", 3000, 3000, 720, 480, true, CRect(3, 3, 3, 3)},
        {"smaller than the row and inset", 4, 10, 720, 480, true, CRect(3, 3, 3, 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CRect rect = ComputePictureRect(c.cx, c.cy, c.fw, c.fh, c.bNatural);
        EXPECT_EQ(c.expected, rect);
        // Every case, whether centred, fitted or stretched, must come out with an even width and
        // height.
        EXPECT_EQ(0, rect.Width() % 2);
        EXPECT_EQ(0, rect.Height() % 2);
    }
}

// Covers the 4/3 widening, the 720 x 480 fallback and a small frame passed through unchanged.
TEST(CellPreviewCore, FrameSize)
{
    int w = 0, h = 0;
    GetPreviewFrameSize(720, 480, true, w, h);
    EXPECT_EQ(960, w);
    EXPECT_EQ(480, h);
    // Only the width is 0, yet the height 576 is replaced as well.
    GetPreviewFrameSize(0, 576, false, w, h);
    EXPECT_EQ(720, w);
    EXPECT_EQ(480, h);
    GetPreviewFrameSize(352, 240, false, w, h);
    EXPECT_EQ(352, w);
    EXPECT_EQ(240, h);
}

// The frame is laid out at its widened width of 960, while button coordinates stay in the 720-wide
// coded space. Coded x 360 must therefore reach the picture's centre.
TEST(CellPreviewCore, WideScreenButtonLandsOnTheCentre)
{
    CPreviewMapping mapping;
    GetPreviewFrameSize(720, 480, true, mapping.nFrameWidth, mapping.nFrameHeight);
    mapping.bWideScreen = true;
    // Client 1000 x 600 leaves a 994 x 575 area, which holds 960 x 480 at natural size.
    mapping.rect = ComputePictureRect(1000, 600, mapping.nFrameWidth, mapping.nFrameHeight, true);
    EXPECT_EQ(960, mapping.rect.Width());
    EXPECT_EQ(mapping.rect.CenterPoint().x, mapping.ToPicture(360, 0).x);
    EXPECT_EQ(mapping.rect.TopLeft(), mapping.ToPicture(0, 0));
    // Mapping the centre back undoes the widening: 480 / 960 * 720 = 360.
    EXPECT_EQ(CPoint(360, 240), mapping.ToFrame(mapping.rect.CenterPoint().x, mapping.rect.CenterPoint().y));
}

TEST(CellPreviewCore, MappingRoundTrips)
{
    CPreviewMapping mapping;
    // With the default 720 x 480 frame, this rect halves every coordinate and offsets it by (10,
    // 20).
    mapping.rect = CRect(10, 20, 370, 260); // half of 720 x 480
    EXPECT_EQ(CPoint(190, 140), mapping.ToPicture(360, 240));
    EXPECT_EQ(CPoint(360, 240), mapping.ToFrame(190, 140));
    EXPECT_EQ(CPoint(0, 0), mapping.ToFrame(10, 20));
    CButtonGroupEntry entry = {};
    entry.dwXStart = 100;
    entry.dwYStart = 50;
    entry.dwXEnd = 300;
    entry.dwYEnd = 150;
    EXPECT_EQ(CRect(60, 45, 160, 95), mapping.ToPicture(entry));
    // an empty picture maps everything to the frame origin
    mapping.rect = CRect(5, 5, 5, 5);
    EXPECT_EQ(CPoint(0, 0), mapping.ToFrame(100, 100));
}

// The linked button's centre is (150, 150). The down row uses mode 7 to show that any non-zero
// mode other than 1 and 3 behaves like mode 2.
TEST(CellPreviewCore, LinkMarkerTable)
{
    CButtonGroupEntry linked = {};
    linked.dwXStart = 100;
    linked.dwXEnd = 200;
    linked.dwYStart = 120;
    linked.dwYEnd = 180;
    const struct
    {
        int direction, mode;
        CPoint expected;
    } cases[] = {
        {BTNDIR_LEFT, 1, CPoint(153, 150)},  {BTNDIR_LEFT, 2, CPoint(100, 150)},  {BTNDIR_LEFT, 3, CPoint(200, 150)},
        {BTNDIR_RIGHT, 1, CPoint(147, 150)}, {BTNDIR_RIGHT, 2, CPoint(200, 150)}, {BTNDIR_RIGHT, 3, CPoint(100, 150)},
        {BTNDIR_UP, 1, CPoint(150, 153)},    {BTNDIR_UP, 2, CPoint(150, 120)},    {BTNDIR_UP, 3, CPoint(150, 180)},
        {BTNDIR_DOWN, 1, CPoint(150, 147)},  {BTNDIR_DOWN, 7, CPoint(150, 180)},  {BTNDIR_DOWN, 3, CPoint(150, 120)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " mode " << c.mode);
        CPoint point;
        // ASSERT ends the test at the first refusal, so the comparison never reads an unset point.
        ASSERT_TRUE(GetLinkMarkerPoint(linked, c.direction, c.mode, point));
        EXPECT_EQ(c.expected, point);
    }
    CPoint point;
    EXPECT_FALSE(GetLinkMarkerPoint(linked, BTNDIR_LEFT, 0, point));
}

// The left arrow is checked point by point. The other directions check the points that show the
// sign flip and the axis swap.
TEST(CellPreviewCore, ArrowOutlines)
{
    POINT points[8];
    GetArrowOutline(50, 60, BTNDIR_LEFT, 5, 3, 9, points);
    const POINT left[8] = {{50, 60}, {55, 65}, {55, 63}, {59, 63}, {59, 57}, {55, 57}, {55, 55}, {50, 60}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CPoint(left[i]), CPoint(points[i])) << i;
    GetArrowOutline(50, 60, BTNDIR_RIGHT, 5, 3, 9, points);
    // Right flips the along offset, so c 9 back from x 50 gives 41, while b 3 across moves y to
    // 63.
    EXPECT_EQ(CPoint(41, 63), CPoint(points[3]));
    GetArrowOutline(50, 60, BTNDIR_UP, 5, 3, 9, points);
    // Up swaps the axes: across b moves x to 53 and along c moves y to 69.
    EXPECT_EQ(CPoint(53, 69), CPoint(points[3]));
    EXPECT_EQ(CPoint(45, 65), CPoint(points[6]));
    GetArrowOutline(50, 60, BTNDIR_DOWN, 5, 3, 9, points);
    EXPECT_EQ(CPoint(53, 51), CPoint(points[3]));
    // The last point returns to the tip, which closes the outline.
    EXPECT_EQ(CPoint(50, 60), CPoint(points[7]));
}

// 1572864 bytes are 1.5 * 1048576, hence 1.50 Mb.
TEST(CellPreviewCore, OverlayTexts)
{
    // 2 s at 25 frames per second
    EXPECT_EQ(CString(" 1.50 Mb \n 00:00:02.00 "), FormatPreviewInfo(1572864, 180000, 25, false));
    EXPECT_EQ(CString(" 1.50 Mb \n 00:00:02.00 \n edited "), FormatPreviewInfo(1572864, 180000, 25, true));
    // 524288 bytes are 0.50 Mb played and 1.00 Mb left. The VOBU number and audio ids print as
    // given.
    EXPECT_EQ(CString(" 0.50 Mb <> 1.00 Mb \n VOBU 3 \n audio: {0xBD:0x80} \n subpicture: {0xBD:0x21} "),
              FormatPreviewPosition(524288, 1572864, 3, 0xBD, 0x80, 0x21));
    // a position beyond the unit counts as its end
    EXPECT_EQ(CString(" 1.50 Mb <> 0.00 Mb \n VOBU 9 \n audio: {0x00:0x00} \n subpicture: {0xBD:0x20} "),
              FormatPreviewPosition(9999999, 1572864, 9, 0, 0, 0x20));
    // an id beyond the 32 sub-picture streams selects none: the number -1
    // gives 0x1F
    EXPECT_EQ(CString(" 0.00 Mb <> 1.50 Mb \n VOBU 1 \n audio: {0xBD:0x80} \n subpicture: none "),
              FormatPreviewPosition(0, 1572864, 1, 0xBD, 0x80, 0x1F));
    // 0x3F is stream 31, the last id that prints.
    EXPECT_EQ(CString(" 0.00 Mb <> 1.50 Mb \n VOBU 1 \n audio: {0xBD:0x80} \n subpicture: {0xBD:0x3F} "),
              FormatPreviewPosition(0, 1572864, 1, 0xBD, 0x80, 0x3F));
    // 0x40 is one past the range.
    EXPECT_EQ(CString(" 0.00 Mb <> 1.50 Mb \n VOBU 1 \n audio: {0xBD:0x80} \n subpicture: none "),
              FormatPreviewPosition(0, 1572864, 1, 0xBD, 0x80, 0x40));
}

// Reads the pal1 fixture and uses unit 0 of block 0 in title set 0's title domain, which must hold
// more than two VOBUs.
TEST(CellPreviewCore, VobuOfAPlayerPosition)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    kxtest::RecordingLog log;
    CDvd dvd;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr));
    CVobCell& unit = *dvd.GetVts(0)->GetTitleDomain().GetBlock(0)->GetIlvu(0);
    ASSERT_GT(unit.GetVobuCount(), 2u);
    CCellDataStream stream;
    stream.Open(&unit, 0);
    const uint64_t nSize = stream.GetSize();
    for (uint32_t v = 0; v < unit.GetVobuCount(); ++v)
    {
        // A VOBU start is its source sector times 2048, translated into stream bytes. ASSERT_GE
        // rejects a negative result before the cast to unsigned.
        const int64_t nStart = stream.SourceToStreamPosition(uint64_t(unit.GetSourceVobus()[v]) * 2048);
        ASSERT_GE(nStart, 0);
        EXPECT_EQ(v, FindPreviewVobu(unit, stream, uint64_t(nStart), nSize));
        // The last byte of the VOBU's first sector must still resolve to that VOBU.
        EXPECT_EQ(v, FindPreviewVobu(unit, stream, uint64_t(nStart) + 2047, nSize));
    }
    // A position equal to the size counts as the end and gives the last VOBU, and position 0 gives
    // VOBU 0.
    EXPECT_EQ(unit.GetVobuCount() - 1, FindPreviewVobu(unit, stream, nSize, nSize));
    EXPECT_EQ(0u, FindPreviewVobu(unit, stream, 0, nSize));
}

} // namespace
