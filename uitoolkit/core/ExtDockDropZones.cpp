/*
 * Computes docking feedback geometry from plain rectangles and numbers, without windows.
 * CalcTargetZone tests a point against a target's caption strip, top and bottom strips, tab strip
 * and side strips in that order and returns the drop kind with its outline rectangle. The split
 * checks tell whether a target's halves fit a dragged pane. The resize helpers turn a cursor
 * offset into a clamped row thickness or in-row extent, and the tabbed helpers derive body, tab
 * and band rectangles from TabBandHeight. No function keeps state.
 */
#include "uitoolkit/core/ExtDockDropZones.h"

#include <algorithm>

namespace kxdock
{

namespace
{

// Caption and edge strips of a target.
const int kZoneStrip = 32;
// The tab of a tabbed-page shape: its inset from the page's edge and width.
const int kTabInset = 8;
const int kTabWidth = 36;
// Tab band height, halved for pages lower than twice this.
const int kTabBand = 18;
// A docked target splits only for panes no thicker than this.
const int kSplitLimit = 64;

// Half-open: nTo itself is outside, so adjacent strips never both match.
bool InBand(int n, int nFrom, int nTo)
{
    return n >= nFrom && n < nTo;
}

} // namespace

CRect EdgeStrip(const RECT& rc, int nSide, int nDepth)
{
    switch (nSide)
    {
    case SideTop: return CRect(rc.left, rc.top, rc.right, rc.top + nDepth);
    case SideBottom: return CRect(rc.left, rc.bottom - nDepth, rc.right, rc.bottom);
    case SideLeft: return CRect(rc.left, rc.top, rc.left + nDepth, rc.bottom);
    default: return CRect(rc.right - nDepth, rc.top, rc.right, rc.bottom);
    }
}

DropZoneResult CalcTargetZone(const DropZoneInput& in, POINT pt)
{
    DropZoneResult result;
    const CRect& rcF = in.rcTarget;
    if (!rcF.PtInRect(pt))
        return result;
    const bool bHasTabs = !in.rcTabs.IsRectEmpty();
    const bool bTabStrip = in.bTabbing && bHasTabs;
    if (in.bTopBottom)
    {
        int nStripTop = rcF.top;
        if (in.bTabbing)
        {
            // The caption strip is the first 32 pixels; kind 28 when a tab strip shows, else 27,
            // and the whole target is outlined.
            if (InBand(pt.y, rcF.top, rcF.top + kZoneStrip))
            {
                result.nKind = bHasTabs ? 28 : 27;
                result.rc = rcF;
                return result;
            }
            nStripTop += kZoneStrip;
        }
        // Past the caption strip, panes that refuse to sit beside each other float instead of
        // taking a zone.
        if (!in.bBeside)
        {
            result.bFloat = true;
            return result;
        }
        // With a tab strip the bottom strip and lower half end at the strip's top: tabs at 370 put
        // the bottom strip at 338 to 370.
        const int nBottom = bTabStrip ? in.rcTabs.top : rcF.bottom;
        if (!in.bIgnoreTopBottom && InBand(pt.y, nStripTop, nStripTop + kZoneStrip))
        {
            result.nKind = 1;
            result.rc = CRect(rcF.left, rcF.top, rcF.right, rcF.top + rcF.Height() / 2);
        }
        else if (bTabStrip && in.rcTabs.PtInRect(pt))
        {
            result.nKind = 29;
            result.rc = rcF;
            return result;
        }
        else if (!in.bIgnoreTopBottom && InBand(pt.y, nBottom - kZoneStrip, nBottom))
        {
            result.nKind = 2;
            result.rc = CRect(rcF.left, rcF.top + rcF.Height() / 2, rcF.right, nBottom);
        }
        // A floating target's half stretches across its dock bar: target 100..400 and bar 96..404
        // give 96..404.
        if (result.nKind != 0 && in.bFloating)
        {
            result.rc.left = std::min(rcF.left, in.rcDockBar.left);
            result.rc.right = std::max(rcF.right, in.rcDockBar.right);
        }
    }
    // Side strips are tried only when no top or bottom zone matched.
    if (result.nKind == 0 && in.bLeftRight && !in.bIgnoreLeftRight)
    {
        if (InBand(pt.x, rcF.left, rcF.left + kZoneStrip))
        {
            result.nKind = 3;
            result.rc = CRect(rcF.left, rcF.top, rcF.left + rcF.Width() / 2, rcF.bottom);
        }
        else if (InBand(pt.x, rcF.right - kZoneStrip, rcF.right))
        {
            result.nKind = 4;
            result.rc = CRect(rcF.right - rcF.Width() / 2, rcF.top, rcF.right, rcF.bottom);
        }
        if (result.nKind != 0 && in.bFloating)
        {
            result.rc.top = std::min(rcF.top, in.rcDockBar.top);
            result.rc.bottom = std::max(rcF.bottom, in.rcDockBar.bottom);
        }
    }
    return result;
}

// The width must hold the dragged pane first. Docked, only the limit of 64 applies; floating, each
// half must hold both, so height 200 allows 100 but not 101.
bool CanSplitTopBottom(const RECT& rcTarget, SIZE szDrag, int nTargetMin, bool bDocked)
{
    const int cx = rcTarget.right - rcTarget.left;
    const int cy = rcTarget.bottom - rcTarget.top;
    if (cx < szDrag.cx)
        return false;
    if (bDocked)
        return szDrag.cy <= kSplitLimit && nTargetMin <= kSplitLimit;
    return cy / 2 >= szDrag.cy && cy / 2 >= nTargetMin;
}

bool CanSplitLeftRight(const RECT& rcTarget, SIZE szDrag, int nTargetMin, bool bDocked)
{
    const int cx = rcTarget.right - rcTarget.left;
    const int cy = rcTarget.bottom - rcTarget.top;
    if (cy < szDrag.cy)
        return false;
    if (bDocked)
        return szDrag.cx <= kSplitLimit && nTargetMin <= kSplitLimit;
    return cx / 2 >= szDrag.cx && cx / 2 >= nTargetMin;
}

// nUpper leaves the other side one minimum. Leading: 117 + 3 = 120; trailing: 100 - (-17) + 3 =
// 120. The floor is twice the minimum, but the upper limit is applied last and wins.
int RowResizeThickness(int nCursor, int nStripThickness, bool bAtLeadingSide, int nCurrent, int nMinimal,
                       int nSiteLength)
{
    const int nUpper = nSiteLength - nMinimal;
    if (nUpper < 1)
        return -1;
    const int nHalf = nStripThickness / 2;
    const int nWanted = bAtLeadingSide ? nCursor + nHalf : nCurrent - nCursor + nHalf;
    return std::min(std::max(nWanted, 2 * nMinimal), nUpper);
}

int InRowResizeExtent(int nCursor, int nStripWidth, bool bFromLeading, int nCurrent, int nMinimal)
{
    // Leading: 2 - (-20) + 200 = 222; trailing: 2 + 150 = 152.
    const int nWanted = bFromLeading ? nStripWidth / 2 - nCursor + nCurrent : nStripWidth / 2 + nCursor;
    return std::max(nMinimal, nWanted);
}

InRowShares ShareInRowDelta(int nBar, int nBarMinimal, int nNeighbour, int nNeighbourMinimal, bool bHasNeighbour,
                            int nShrink)
{
    InRowShares shares{nBar, nNeighbour};
    if (bHasNeighbour)
    {
        // A neighbour pushed below its minimum has the shortfall added back to nShrink, so the bar
        // gives less: 100 - 80 = 20 is raised to 60, nShrink becomes -40 and the bar 240.
        shares.nNeighbour = nNeighbour + nShrink;
        if (shares.nNeighbour < nNeighbourMinimal)
        {
            nShrink += nNeighbourMinimal - shares.nNeighbour;
            shares.nNeighbour = nNeighbourMinimal;
        }
    }
    // With no neighbour the bar alone absorbs nShrink, floored at its minimum.
    shares.nBar = std::max(nBarMinimal, nBar - nShrink);
    return shares;
}

int ClampTrackLine(int nPos, int nLow, int nHigh)
{
    return std::min(std::max(nPos, nLow), nHigh);
}

int TabBandHeight(int nHeight)
{
    return nHeight < 2 * kTabBand ? nHeight / 2 : kTabBand;
}

std::array<CRect, 4> TabbedOutlineHoles(const RECT& rc, int cx, int cy, bool bRightToLeft)
{
    const int th = TabBandHeight(rc.bottom - rc.top);
    const int nBandTop = rc.bottom - th;
    // With rc 200x100 and frame 4: band 18 starting at 82, body (4,4,196,78).
    CRect rcBody(rc.left + cx, rc.top + cy, rc.right - cx, rc.bottom - cy - th);
    const int nTabLeft = rc.left + kTabInset + cx;
    int nTabWidth = kTabWidth;
    if (nTabLeft + nTabWidth > rc.right - cx)
        nTabWidth = (rc.right - cx - nTabLeft) / 2;
    // The tab starts cy above the band so it joins the body: (12,78,48,96).
    CRect rcTab(nTabLeft, nBandTop - cy, nTabLeft + nTabWidth, rc.bottom - cy);
    CRect rcLeftBand(rc.left, nBandTop, rc.left + kTabInset, rc.bottom);
    CRect rcRightBand(rcTab.right + cx, nBandTop, rc.right, rc.bottom);
    if (bRightToLeft)
    {
        // Moves the tab so its right edge is rc.right - 8 - 2cx, 184 above, and lets the two bands
        // flank it.
        rcTab.OffsetRect(rc.right - kTabInset - 2 * cx - rcTab.right, 0);
        rcLeftBand.right = rcTab.left - cx;
        rcRightBand.left = rc.right - kTabInset - cx;
    }
    return {rcBody, rcTab, rcLeftBand, rcRightBand};
}

TabbedPageShape TabbedHighlightShape(SIZE szClient, bool bRightToLeft)
{
    const int th = TabBandHeight(szClient.cy);
    TabbedPageShape shape;
    shape.rcBody = CRect(0, 0, szClient.cx, szClient.cy - th);
    int nTabWidth = kTabWidth;
    // Same layout with no frame inset; a 40-wide client gives the tab (40 - 8) / 2 = 16.
    if (kTabInset + nTabWidth > szClient.cx)
        nTabWidth = (szClient.cx - kTabInset) / 2;
    shape.rcTab = CRect(kTabInset, szClient.cy - th, kTabInset + nTabWidth, szClient.cy);
    if (bRightToLeft)
        shape.rcTab.OffsetRect(szClient.cx - kTabInset - shape.rcTab.right, 0);
    return shape;
}

} // namespace kxdock
