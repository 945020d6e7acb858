/*
 * Tests for the slider layout helpers. They check how a slider face is sized from its icon, text
 * and slider extent, and how a rect is split into label, slider, track, thumb, page and arrow
 * parts. In slider mode the thumb is a fixed 6 pixels; in scroll-bar mode, where a page size is
 * set, the thumb is sized by the page's share of the range. Other tests cover press hit-testing,
 * step sizes, clamped stepping and thumb drags, the groove rect, and how SetTotalRange treats the
 * position. The parts are always computed with the scrollable range taken from the same state and
 * orientation.
 */
#include "uitoolkit/core/ExtSliderLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace slider_layout_test
{

using namespace kxtoolbar;

// Computes every part rect in its constructor, so each test reads a finished layout; the range
// passed in comes from the same state, keeping thumb size and range consistent.
struct Layout
{
    CRect parts[SliderPartCount];
    Layout(const SliderState& state, const CRect& rc, bool bHorz)
    {
        CalcSliderParts(state, rc, bHorz, GetSliderScrollableRange(state, bHorz), parts);
    }
    // Length along the slider's axis: width for a horizontal layout, height for a vertical one.
    int Length(int nPart, bool bHorz) const { return bHorz ? parts[nPart].Width() : parts[nPart].Height(); }
};

TEST(ExtSliderLayout, MeasuresFromIconTextAndExtent)
{
    struct Case
    {
        CSize icon, text;
        bool bHorz, bRegistered;
        CSize expected;
    };
    const Case cases[] = {
        {{16, 16}, {0, 0}, true, true, {72, 22}}, // 16 + 50 + 6, max(16, 15) + 6
        {{0, 0}, {0, 0}, true, true, {50, 19}},   // 50, 15 + 4
        {{0, 0}, {0, 0}, false, true, {20, 50}},  // 16 + 4, 50
        {{16, 16}, {30, 13}, true, true, {16 + 30 + 6 + 50 + 6, 16 + 6}},
        {{16, 16}, {30, 13}, false, true, {16 + 6, 16 + 30 + 3 + 50 + 6}},
        {{16, 16}, {0, 0}, false, true, {16 + 6, 16 + 50 + 6}},
        {{16, 16}, {0, 0}, true, false, {23, 22}}, // unregistered: the pre-calculated size
    };
    for (const Case& c : cases)
    {
        ButtonFace face;
        face.sizeIcon = c.icon;
        face.sizeText = c.text;
        face.bRegistered = c.bRegistered;
        // Every case passes the same 23 by 22 pre-calculated size, but only the unregistered face
        // expects it back; registered faces are measured from their parts.
        EXPECT_EQ(MeasureSliderFace(face, SliderState(), CSize(23, 22), c.bHorz), c.expected)
            << c.icon.cx << " " << c.text.cx << " " << c.bHorz;
    }
    // the pre-calculated size is no minimum
    ButtonFace face;
    // With bLargeIcons the 16-pixel icon is counted as 32 in both directions, giving 32 + 50 + 6
    // by 32 + 6.
    face.sizeIcon = CSize(16, 16);
    face.bLargeIcons = true;
    EXPECT_EQ(MeasureSliderFace(face, SliderState(), CSize(23, 22), true), CSize(32 + 50 + 6, 32 + 6));
    face = ButtonFace();
    // A default face with a 200 by 40 pre-calculated size still measures 50 by 19, so that size is
    // neither a floor nor used at all for registered faces.
    EXPECT_EQ(MeasureSliderFace(face, SliderState(), CSize(200, 40), true), CSize(50, 19));
}

TEST(ExtSliderLayout, SliderModeThumbIsSixPixelsAndMovesWithThePosition)
{
    SliderState state;
    state.nTotalRange = 11;
    state.nPos = 5;
    // The 72-pixel width splits into a 22-pixel label and a 50-pixel slider; with no page size and
    // no arrows the track is the whole slider.
    const Layout layout(state, CRect(10, 0, 82, 22), true); // label 22, slider 50
    EXPECT_EQ(layout.parts[SliderPartLabel], CRect(10, 0, 32, 22));
    EXPECT_EQ(layout.parts[SliderPartSlider], CRect(32, 0, 82, 22));
    EXPECT_EQ(layout.parts[SliderPartTrack], layout.parts[SliderPartSlider]);
    EXPECT_TRUE(layout.parts[SliderPartArrowBackward].IsRectEmpty());
    EXPECT_TRUE(layout.parts[SliderPartArrowForward].IsRectEmpty());
    // Without a page size the scrollable range is the whole total range.
    EXPECT_EQ(GetSliderScrollableRange(state, true), 11u);
    // MulDiv(44, 5, 11) = 20
    EXPECT_EQ(layout.parts[SliderPartThumb], CRect(52, 0, 58, 22));
    // The page areas fill the gaps between the track ends and the thumb: 32 to 52 behind it and 58
    // to 82 ahead of it.
    EXPECT_EQ(layout.parts[SliderPartPageBackward], CRect(32, 0, 52, 22));
    EXPECT_EQ(layout.parts[SliderPartPageForward], CRect(58, 0, 82, 22));

    // at either end one page area is empty
    state.nPos = 0;
    EXPECT_TRUE(Layout(state, CRect(10, 0, 82, 22), true).parts[SliderPartPageBackward].IsRectEmpty());
    state.nPos = 11;
    const Layout atEnd(state, CRect(10, 0, 82, 22), true);
    EXPECT_TRUE(atEnd.parts[SliderPartPageForward].IsRectEmpty());
    // At position 11 the offset is MulDiv(44, 11, 11) = 44, so the thumb starts at 32 + 44 = 76
    // and ends flush with the right edge.
    EXPECT_EQ(atEnd.parts[SliderPartThumb], CRect(76, 0, 82, 22));
}

TEST(ExtSliderLayout, ScrollBarModeThumbIsThePagesShare)
{
    SliderState state;
    state.nTotalRange = 100;
    state.nPageSize = 10;
    state.nScrollButtonExtentVert = 12;
    for (bool bHorz : {true, false})
    {
        SliderState s = state;
        // The vertical pass zeroes the horizontal arrow extent, so its 12-pixel arrows can only
        // come from nScrollButtonExtentVert.
        s.nScrollButtonExtentHorz = bHorz ? 12 : 0;
        const CRect rc = bHorz ? CRect(0, 0, 70, 22) : CRect(0, 0, 22, 70);
        const Layout layout(s, rc, bHorz);
        EXPECT_EQ(layout.Length(SliderPartTrack, bHorz), 26) << bHorz;
        EXPECT_EQ(layout.Length(SliderPartArrowBackward, bHorz), 12) << bHorz;
        EXPECT_EQ(layout.Length(SliderPartArrowForward, bHorz), 12) << bHorz;
        // MulDiv(26, 10, 100) = 3, raised to 4
        EXPECT_EQ(layout.Length(SliderPartThumb, bHorz), 4) << bHorz;
        // With a page size the range is total minus page: 100 - 10 = 90.
        EXPECT_EQ(GetSliderScrollableRange(s, bHorz), 90u) << bHorz;
        const CPoint ptBack = layout.parts[SliderPartArrowBackward].TopLeft();
        // The backward arrow starts 20 pixels in along the axis; 12 + 26 + 12 = 50 pixels then
        // reach the 70-pixel end.
        EXPECT_EQ(ptBack, bHorz ? CPoint(20, 0) : CPoint(0, 20)) << bHorz;
    }
}

TEST(ExtSliderLayout, RangesThumbsAndPresses)
{
    struct Case
    {
        UINT nTotal, nPage;
        int nButtons, nWidth; // arrow buttons, slider extent
        UINT nRange;
        int nThumb; // 0: none
    };
    // Ranges follow total minus page, or the total when no page is set, and fall to 0 when the
    // page covers the total; for 1000 and 20 the 76-pixel track gives MulDiv(76, 20, 1000) = 2,
    // raised to 4.
    const Case cases[] = {
        {0, 0, 0, 50, 0, 0},                              // a new slider: no thumb
        {10, 10, 12, 50, 0, 0},                           // the page covers everything
        {10, 20, 0, 50, 0, 0},      {11, 0, 0, 5, 11, 0}, // a 5-pixel track
        {11, 0, 0, 6, 11, 6},                             // a 6-pixel track still shows the thumb
        {11, 0, 12, 29, 11, 0},                           // arrows leave 5 pixels
        {11, 0, 12, 100, 11, 12},   {1000, 20, 12, 100, 980, 4},
        {1000, 1, 12, 100, 999, 0}, // a page too small for a pixel
    };
    for (const Case& c : cases)
    {
        SliderState state;
        state.nTotalRange = c.nTotal;
        state.nPageSize = c.nPage;
        state.nScrollButtonExtentHorz = c.nButtons;
        state.nExtentHorz = c.nWidth;
        // The client rect is 22 pixels longer than the slider extent nWidth, which is also stored
        // as nExtentHorz.
        const Layout layout(state, CRect(0, 0, 22 + c.nWidth, 22), true);
        EXPECT_EQ(GetSliderScrollableRange(state, true), c.nRange) << c.nTotal << " " << c.nWidth;
        EXPECT_EQ(layout.parts[SliderPartThumb].Width(), c.nThumb) << c.nTotal << " " << c.nWidth;
        // without a thumb the track takes no press
        if (c.nThumb == 0)
        {
            EXPECT_EQ(HitTestSliderPress(layout.parts, layout.parts[SliderPartTrack].CenterPoint()), -1);
        }
    }
}

TEST(ExtSliderLayout, PressesStepsAndThumbDrags)
{
    SliderState state;
    state.nTotalRange = 100;
    state.nPageSize = 10;
    state.nScrollButtonExtentHorz = 12;
    state.nPos = 45;
    // Same geometry as the scroll-bar test: arrows at 20 to 32 and 58 to 70, a 26-pixel track and
    // a 4-pixel thumb; position 45 of 90 puts it at 32 + MulDiv(22, 45, 90) = 43.
    const Layout layout(state, CRect(0, 0, 70, 22), true);
    EXPECT_EQ(HitTestSliderPress(layout.parts, CPoint(25, 5)), SliderPartArrowBackward);
    EXPECT_EQ(HitTestSliderPress(layout.parts, CPoint(69, 5)), SliderPartArrowForward);
    EXPECT_EQ(HitTestSliderPress(layout.parts, layout.parts[SliderPartThumb].CenterPoint()), SliderPartThumb);
    EXPECT_EQ(HitTestSliderPress(layout.parts, CPoint(33, 5)), SliderPartPageBackward);
    EXPECT_EQ(HitTestSliderPress(layout.parts, CPoint(56, 5)), SliderPartPageForward);
    EXPECT_EQ(HitTestSliderPress(layout.parts, CPoint(5, 5)), -1); // the label

    // Page parts step by the page size, arrows by 1 and the thumb by 0; a page step is capped by
    // the range passed in, so 10 becomes 4.
    EXPECT_EQ(GetSliderStep(state, SliderPartPageForward, 90), 10u);
    EXPECT_EQ(GetSliderStep(state, SliderPartArrowBackward, 90), 1u);
    EXPECT_EQ(GetSliderStep(state, SliderPartThumb, 90), 0u);
    EXPECT_EQ(GetSliderStep(SliderState(), SliderPartPageBackward, 90), 1u); // no page size: 1
    EXPECT_EQ(GetSliderStep(state, SliderPartPageBackward, 4), 4u);          // within the range
    EXPECT_TRUE(IsSliderStepForward(SliderPartArrowForward));
    EXPECT_FALSE(IsSliderStepForward(SliderPartPageBackward));

    // holding the forward arrow steps until the range ends
    UINT nPos = 85;
    std::vector<UINT> steps;
    for (int i = 0; i < 8; ++i)
        steps.push_back(nPos = StepSliderPosition(nPos, 1, true, 90));
    EXPECT_EQ(steps, (std::vector<UINT>{86, 87, 88, 89, 90, 90, 90, 90}));
    // Stepping back from 3 by 10 stops at 0 rather than wrapping the unsigned position, and
    // forward steps stop at the range end 90.
    EXPECT_EQ(StepSliderPosition(3, 10, false, 90), 0u);
    EXPECT_EQ(StepSliderPosition(85, 10, true, 90), 90u);

    struct Drag
    {
        UINT nPressPos;
        int nOffset;
        bool bChanged;
        UINT nNewPos;
    };
    const Drag drags[] = {
        {45, 11, true, 90},   // MulDiv(90, 11, 22) = 45
        {45, -11, true, 0},   //
        {45, 100, true, 90},  // held to the free length
        {45, -2, true, 37},   // MulDiv(90, 2, 22) = 8
        {90, 5, false, 0},    // at the forward end forward changes nothing
        {90, -11, true, 45},  // and follows back
        {120, -22, true, 30}, // a position past the range
    };
    for (const Drag& d : drags)
    {
        UINT nNew = 0;
        // The third argument is the thumb's free length, 26 - 4 = 22; the offset scales as
        // MulDiv(90, offset, 22) and is added to the press position. A start of 120 is not clamped
        // first: 120 - 90 = 30.
        EXPECT_EQ(DragSliderThumb(d.nPressPos, d.nOffset, 22, 90, nNew), d.bChanged) << d.nPressPos << " " << d.nOffset;
        if (d.bChanged)
        {
            EXPECT_EQ(nNew, d.nNewPos) << d.nPressPos << " " << d.nOffset;
        }
    }
    UINT nNew = 7;
    // A free length of 0 reports no change, whatever the offset.
    EXPECT_FALSE(DragSliderThumb(45, 3, 0, 90, nNew));
}

TEST(ExtSliderLayout, TheGrooveLiesOnTheTracksCentreLine)
{
    struct Case
    {
        CRect track;
        bool bHorz;
        CRect groove;
    };
    const Case cases[] = {
        {CRect(22, 0, 72, 22), true, CRect(22, 10, 72, 12)}, // even: two pixels about the middle
        {CRect(22, 0, 72, 21), true, CRect(22, 9, 72, 12)},  // odd: the middle row and one each side
        {CRect(22, 4, 72, 22), true, CRect(22, 12, 72, 14)}, // 18 high, whose half is odd
        {CRect(5, 30, 12, 80), false, CRect(7, 30, 10, 80)}, // 7 wide
        {CRect(5, 30, 15, 80), false, CRect(9, 30, 11, 80)}, // 10 wide
    };
    // The groove spans the whole track length; across the track it is two pixels about the middle
    // for an even thickness and three for an odd one, e.g. 18 high from 4 gives middle 13 and rows
    // 12 to 14.
    for (const Case& c : cases)
        EXPECT_EQ(GetSliderGrooveRect(c.track, c.bHorz), c.groove) << c.track.left << "," << c.track.top;
}

TEST(ExtSliderLayout, TotalRangeLowersThePositionFirst)
{
    SliderState state;
    state.nTotalRange = 20;
    state.nPos = 9;
    // SetTotalRange returns the old range and pulls the position down to the new range, 9 to 5,
    // before storing it; raising the range later leaves the position where it is.
    EXPECT_EQ(state.SetTotalRange(5), 20u);
    EXPECT_EQ(state.nPos, 5u);
    EXPECT_EQ(state.nTotalRange, 5u);
    EXPECT_EQ(state.SetTotalRange(50), 5u);
    EXPECT_EQ(state.nPos, 5u);
}

} // namespace
