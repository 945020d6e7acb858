/*
 * Computes the cell preview's geometry and overlay texts as free functions that share no state.
 * GetPreviewFrameSize supplies the display size of a frame. ComputePictureRect places that frame
 * inside the client area with even sides. A CPreviewMapping holding both converts window points
 * and button rectangles to coded-picture points and back, undoing the 16:9 widening on the way.
 * The remaining functions place link markers and arrow outlines, build the two overlay strings,
 * and find the VOBU that a player position falls in.
 */
#include "DvdGui/core/CellPreviewCore.h"

#include "DVD/source/DvdTime.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/button.h"
#include "DvdGui/core/CellDataStream.h"
#include "DvdGui/core/GuiText.h"

#include <algorithm>

void GetPreviewFrameSize(int nDecodedWidth, int nDecodedHeight, bool bWideScreen, int& nWidth, int& nHeight)
{
    nWidth = nDecodedWidth;
    nHeight = nDecodedHeight;
    // Either dimension being 0 replaces both, so 0 x 576 becomes 720 x 480.
    if (nWidth == 0 || nHeight == 0)
    {
        nWidth = 720;
        nHeight = 480;
    }
    // Only the width widens, so 720 x 480 becomes 960 x 480.
    if (bWideScreen)
        nWidth = nWidth * 4 / 3;
}

CRect ComputePictureRect(int nClientWidth, int nClientHeight, int nFrameWidth, int nFrameHeight, bool bNaturalSize)
{
    const int cx = nClientWidth > PREVIEW_MAX_CLIENT ? 0 : nClientWidth;
    const int cy = nClientHeight > PREVIEW_MAX_CLIENT ? 0 : nClientHeight;
    // The bottom row is removed first and the 3-pixel inset after it, so client 806 x 625 gives
    // the area (3, 3, 803, 603).
    CRect area(0, 0, cx, std::max(0, cy - PREVIEW_ROW_HEIGHT));
    area.DeflateRect(3, 3);
    // Deflating a zero or tiny area inverts it. Clamping keeps it empty with its corner at (3, 3),
    // so IsRectEmpty holds and no fitting is tried.
    area.right = std::max(area.right, area.left);
    area.bottom = std::max(area.bottom, area.top);

    CRect rect = area;
    if (bNaturalSize && nFrameWidth != 0 && nFrameHeight != 0 && !area.IsRectEmpty())
    {
        const int aw = area.Width();
        const int ah = area.Height();
        // A frame that fits is centred at its own size: 720 x 480 in (3, 3, 803, 603) gives (43,
        // 63, 763, 543).
        if (nFrameWidth <= aw && nFrameHeight <= ah)
        {
            rect.left = (area.left + area.right) / 2 - nFrameWidth / 2;
            rect.right = rect.left + nFrameWidth;
            rect.top = (area.top + area.bottom) / 2 - nFrameHeight / 2;
            rect.bottom = rect.top + nFrameHeight;
        }
        else
        {
            // rx and ry say how many times the frame exceeds the area on each axis. The larger one
            // fills its axis, and the other axis shrinks by the ratio of the two around the
            // centre.
            const double rx = double(nFrameWidth) / aw;
            const double ry = double(nFrameHeight) / ah;
            if (rx < ry)
            {
                // Here the height fills. A 720 x 480 frame in an 800 x 240 area gives rx 0.9 and
                // ry 2, so half is 0.45 * 800 / 2 = 180 and the span is 223..583 around 403.
                const int half = int(rx / ry * aw * 0.5);
                const int centre = (area.left + area.right) / 2;
                rect.left = centre - half;
                rect.right = centre + half;
            }
            else
            {
                // Here the width fills, including when rx equals ry. A 720 x 480 frame in a 360 x
                // 600 area gives half 0.4 * 600 / 2 = 120 around 303, so the span is 183..423.
                const int half = int(ry / rx * ah * 0.5);
                const int centre = (area.top + area.bottom) / 2;
                rect.top = centre - half;
                rect.bottom = centre + half;
            }
        }
    }
    // One pixel is trimmed from the right or bottom, so a centred 721-wide frame ends at 763
    // instead of 764.
    if (rect.Width() % 2 != 0)
        --rect.right;
    if (rect.Height() % 2 != 0)
        --rect.bottom;
    return rect;
}

namespace
{

double CodedWidth(const CPreviewMapping& mapping)
{
    // Reverses the 4/3 widening, mapping 960 back to 720 so that window points land in
    // coded-picture coordinates.
    return mapping.bWideScreen ? mapping.nFrameWidth * 0.75 : double(mapping.nFrameWidth);
}

} // namespace

CPoint CPreviewMapping::ToFrame(int x, int y) const
{
    // An empty rectangle would divide by zero, so every point goes to the frame origin instead.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return CPoint(0, 0);
    // Scales proportionally and truncates. In rect (10, 20, 370, 260) over 720 x 480, x 190 gives
    // 180 / 360 * 720 = 360.
    return CPoint(int(double(x - rect.left) / rect.Width() * CodedWidth(*this)),
                  int(double(y - rect.top) / rect.Height() * nFrameHeight));
}

CPoint CPreviewMapping::ToPicture(int fx, int fy) const
{
    const double w = CodedWidth(*this);
    // Without a coded size there is no scale, so the picture's top-left corner is returned.
    if (w <= 0 || nFrameHeight <= 0)
        return rect.TopLeft();
    return CPoint(int(rect.left + rect.Width() * (fx / w)), int(rect.top + double(fy) / nFrameHeight * rect.Height()));
}

CRect CPreviewMapping::ToPicture(const CButtonGroupEntry& entry) const
{
    const CPoint topLeft = ToPicture(int(entry.dwXStart), int(entry.dwYStart));
    const CPoint bottomRight = ToPicture(int(entry.dwXEnd), int(entry.dwYEnd));
    // Each corner maps on its own. Entry (100, 50)-(300, 150) in a half-scale rect at (10, 20)
    // becomes (60, 45, 160, 95).
    return CRect(topLeft, bottomRight);
}

bool GetLinkMarkerPoint(const CButtonGroupEntry& linked, int nDirection, int nMode, CPoint& point)
{
    // Mode 0 leaves point untouched.
    if (nMode == 0)
        return false;
    const int x1 = int(linked.dwXStart);
    const int x2 = int(linked.dwXEnd);
    const int y1 = int(linked.dwYStart);
    const int y2 = int(linked.dwYEnd);
    // The centre is stored before the direction is checked, so an unknown direction returns false
    // with point already moved.
    point = CPoint((x1 + x2) / 2, (y1 + y2) / 2);
    // the first value is for a marker near the centre, the second outside
    // the linked button and the third inside it
    switch (nDirection)
    {
    // With x 100..200, a left link gives 153 for mode 1, 200 for mode 3 and 100 for any other
    // mode. The other directions mirror this in sign or on y.
    case BTNDIR_LEFT: point.x = nMode == 1 ? point.x + 3 : nMode == 3 ? x2 : x1; break;
    case BTNDIR_RIGHT: point.x = nMode == 1 ? point.x - 3 : nMode == 3 ? x1 : x2; break;
    case BTNDIR_UP: point.y = nMode == 1 ? point.y + 3 : nMode == 3 ? y2 : y1; break;
    case BTNDIR_DOWN: point.y = nMode == 1 ? point.y - 3 : nMode == 3 ? y1 : y2; break;
    default: return false;
    }
    return true;
}

void GetArrowOutline(int x, int y, int nDirection, int a, int b, int c, POINT points[8])
{
    // offsets along the arrow (back from the tip) and across it
    const int along[8] = {0, a, a, c, c, a, a, 0};
    // The eight points run from the tip to one barb, along one side of the shaft and back along
    // the other, then to the other barb and the tip again. For a left arrow at (50, 60) with a 5,
    // b 3, c 9, the second and fourth points are (55, 65) and (59, 63).
    const int across[8] = {0, a, b, b, -b, -b, -a, 0};
    // a left or up arrow opens toward larger coordinates behind its tip
    const int sign = nDirection == BTNDIR_RIGHT || nDirection == BTNDIR_DOWN ? -1 : 1;
    // Vertical arrows swap the axes, so the along offset moves y and the across offset moves x.
    const bool bVertical = nDirection == BTNDIR_UP || nDirection == BTNDIR_DOWN;
    for (int i = 0; i < 8; ++i)
    {
        const int dAlong = sign * along[i];
        points[i].x = x + (bVertical ? across[i] : dAlong);
        points[i].y = y + (bVertical ? dAlong : across[i]);
    }
}

CString FormatPreviewInfo(uint64_t nEstimatedSize, int32_t nDurationTicks, int nFrameRate, bool bEdited)
{
    CString text = " " + FormatMegabytes(nEstimatedSize);
    text += " \n " + FormatPlaybackTime(MakeDvdTime(nDurationTicks, nFrameRate));
    if (bEdited)
        text += " \n edited";
    return text + " ";
}

CString FormatPreviewPosition(uint64_t nPosition, uint64_t nSize, int nVobu, BYTE nAudioId, BYTE nAudioSubId,
                              BYTE nSubpictureId)
{
    // Clamping keeps nSize - p from wrapping. A position of 9999999 in a 1572864-byte unit reads
    // 1.50 Mb <> 0.00 Mb.
    const uint64_t p = std::min(nPosition, nSize);
    CString text;
    text.Format(" %s <> %s \n VOBU %d ", static_cast<const char*>(FormatMegabytes(p)),
                static_cast<const char*>(FormatMegabytes(nSize - p)), nVobu);
    CString streams;
    streams.Format("\n audio: {0x%02X:0x%02X} ", nAudioId, nAudioSubId);
    // An id outside the 32 sub-picture streams selects none: the number -1
    // of a disc without sub-pictures or of a track no program uses.
    CString subpicture = "\n subpicture: none ";
    // The bounds are the ids of streams 0 and 31, so 0x20 and 0x3F are printed while 0x1F and 0x40
    // read none.
    if (nSubpictureId >= GetSubpictureSubstreamId(0) && nSubpictureId <= GetSubpictureSubstreamId(31))
        subpicture.Format("\n subpicture: {0xBD:0x%02X} ", nSubpictureId);
    return text + streams + subpicture;
}

uint32_t FindPreviewVobu(const CVobCell& unit, const CCellDataStream& stream, uint64_t nPosition, uint64_t nStreamSize)
{
    const uint32_t nCount = unit.GetVobuCount();
    // This return comes before nCount - 1 could wrap to the largest uint32_t.
    if (nCount == 0)
        return 0;
    const uint32_t nLast = nCount - 1;
    if (nPosition >= nStreamSize)
        return nLast;
    const uint64_t nAddress = stream.StreamToSourcePosition(nPosition);
    // Address 0 takes VOBU 0 without a lookup. A negative lookup result clamps to 0, and one past
    // the count clamps to the last VOBU.
    const int nVobu = nAddress == 0 ? 0 : FindVobuAtOffset(unit, nAddress);
    return std::min(uint32_t(std::max(nVobu, 0)), nLast);
}
