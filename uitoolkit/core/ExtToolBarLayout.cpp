/*
 * Measures bar buttons and lays out a tool bar through the abstract CExtToolBarButtons and
 * CExtToolBarSizing interfaces, so no window is needed. WrapToolBar and WrapToolBarVert share
 * WrapAlong to set each button's wrap flag for a width or height. CalcSize reads those flags to
 * compute the bar's outer size. SizeToolBar runs wrap and size steps repeatedly to choose flags
 * for a requested length. ArrangeButtons then turns the current flags into rectangles and the
 * chevron's list. Measure stores each size it returns, so GetStoredSize only holds values from the
 * latest Measure of that button.
 */
#include "uitoolkit/core/ExtToolBarLayout.h"

#include <algorithm>

namespace kxtoolbar
{

// Walks the text once: a lone '&' is dropped, and "&&" emits one '&' and skips its second
// character. For example, "&&&A&" gives "&A": the pair becomes '&', the '&' before 'A' is dropped,
// and the trailing '&' has no successor and is dropped.
CString StripMnemonics(const CString& sText)
{
    CString sOut;
    const int nLength = sText.GetLength();
    for (int i = 0; i < nLength; ++i)
    {
        if (sText[i] != '&')
            sOut += sText[i];
        else if (i + 1 < nLength && sText[i + 1] == '&')
        {
            sOut += '&';
            ++i;
        }
    }
    return sOut;
}

CString CutAtTab(const CString& sText)
{
    // Without a tab, Find returns a negative index and the whole text is kept.
    const int nTab = sText.Find('\t');
    return nTab < 0 ? sText : sText.Left(nTab);
}

// The pre-calculated size is a floor for a command button. With icon 16x16 and text 40x13, a
// horizontal button gives content 16+40+6 by 16 and then 68x22 against a 16x16 floor. A vertical
// one turns the text to give 16 by 16+40+3, so 22x65.
CSize MeasureButtonFace(const ButtonFace& face, CSize sizePreCalc, bool bHorz)
{
    CSize size = sizePreCalc;
    // A separator takes kSeparatorExtent along the bar and keeps the pre-calculated size across
    // it.
    if (face.bSeparator)
    {
        (bHorz ? size.cx : size.cy) = kSeparatorExtent;
    }
    else
    {
        // Returning here skips the arrow part too, so an unregistered command keeps exactly the
        // pre-calculated size.
        if (!face.bRegistered)
            return size;
        CSize icon = face.sizeIcon;
        if (face.bLargeIcons)
            icon = CSize(icon.cx * 2, icon.cy * 2);
        CSize content = icon;
        if (face.sizeText.cx > 0 || face.sizeText.cy > 0)
        {
            const CSize& text = face.sizeText;
            // a vertical bar turns its text to run top to bottom
            content = bHorz ? CSize(icon.cx + text.cx + 6, std::max<int>(icon.cy, text.cy))
                            : CSize(std::max<int>(icon.cx, text.cy), icon.cy + text.cx + 3);
        }
        // Six pixels of padding on each axis, never below the pre-calculated size.
        size = CSize(std::max<int>(sizePreCalc.cx, content.cx + 6), std::max<int>(sizePreCalc.cy, content.cy + 6));
    }
    // a separator that holds a menu gets its arrow part as well
    if (face.bArrowPart)
        (bHorz ? size.cx : size.cy) += kArrowPartExtent;
    return size;
}

CSize MeasureChevron(CSize sizePreCalc, bool bHorz)
{
    return bHorz ? CSize(kChevronExtent, sizePreCalc.cy) : CSize(sizePreCalc.cx, kChevronExtent);
}

// Only the next index is checked, so the last separator is skipped only when it is hidden itself.
bool IsSkipped(const CExtToolBarButtons& buttons, int nIndex)
{
    if (buttons.IsHidden(nIndex))
        return true;
    return buttons.IsSeparator(nIndex) && nIndex + 1 < buttons.GetCount() && buttons.IsHidden(nIndex + 1);
}

namespace
{

// Only the last index can be the chevron, and only when the geometry says the bar has one.
bool IsChevron(const CExtToolBarButtons& buttons, const BarGeometry& geo, int nIndex)
{
    return geo.bHasChevron && nIndex == buttons.GetCount() - 1;
}

} // namespace

namespace
{

// Sets the wrap flags along rows (bAlongX) or columns within nLimit; the
// number of rows or columns. A panel keeps the breaks it was given;
// elsewhere a separator that does not fit stays at the row's end and the
// next button wraps, and a separator starting a row takes no room.
int WrapAlong(CExtToolBarButtons& buttons, const BarGeometry& geo, int nLimit, bool bWrapping, bool bMeasureHorz,
              bool bAlongX)
{
    // nAt is the running extent of the current row or column; nPrev is the last shown button,
    // which is the one that receives the wrap flag when the next button overflows.
    const int nCount = buttons.GetCount();
    int nRows = 1, nAt = 0, nPrev = -1;
    for (int i = 0; i < nCount; ++i)
    {
        // Flags are cleared before the chevron check, so a stale flag on the chevron is cleared as
        // well.
        if (!geo.bPanel)
            buttons.SetWrap(i, false);
        if (IsChevron(buttons, geo, i))
            break;
        if (IsSkipped(buttons, i))
            continue;
        const bool bSeparator = buttons.IsSeparator(i);
        const CSize size = buttons.Measure(i, bMeasureHorz);
        int nExtent = bAlongX ? size.cx : size.cy;
        if (bSeparator && nAt == 0)
            nExtent = 0;
        // The first shown button never breaks, even when it is wider than nLimit. A separator
        // never causes a break. With a limit of 0, every later non-separator wraps, which gives
        // one button per row. With b30 b30 s b30 b30 at 66: 30, 60, then the separator fits at 66,
        // and the fourth button makes 96, so index 2 gets the flag.
        const bool bBreak = geo.bPanel ? nPrev >= 0 && buttons.GetWrap(nPrev)
                                       : bWrapping && nPrev >= 0 && nAt + nExtent > nLimit && !bSeparator;
        if (bBreak)
        {
            if (!geo.bPanel)
                buttons.SetWrap(nPrev, true);
            ++nRows;
            nAt = 0;
        }
        nAt += nExtent;
        nPrev = i;
    }
    return nRows;
}

} // namespace

// Wrapping is on for floating and multi-row bars, and whenever the height is kUnlimited. For a
// docked bar given a finite height, the flags are only cleared and the result is one row.
int WrapToolBar(CExtToolBarButtons& buttons, const BarGeometry& geo, int nWidth, int nHeight)
{
    const bool bWrapping = geo.bFloating || nHeight == kUnlimited || geo.bMultiRow;
    const int nCount = buttons.GetCount();
    if (!bWrapping && geo.bHorz && geo.bHasChevron && !geo.bPanel && nCount > 0)
        nWidth -= buttons.GetStoredSize(nCount - 1).cx;
    // Buttons are measured horizontally unless the bar is vertical and not a panel.
    return WrapAlong(buttons, geo, nWidth, bWrapping, geo.bHorz || geo.bPanel, true);
}

// The limit always applies here. The chevron's vertical height is taken off first: for 48 with an
// 11-pixel chevron, columns get 37, so b30 b30 s b30 wraps after indices 0 and 2 and gives 3
// columns.
int WrapToolBarVert(CExtToolBarButtons& buttons, const BarGeometry& geo, int nHeight)
{
    const int nCount = buttons.GetCount();
    if (geo.bHasChevron && !geo.bPanel && nCount > 0)
        nHeight -= buttons.Measure(nCount - 1, geo.bPanel).cy;
    return WrapAlong(buttons, geo, nHeight, true, geo.bPanel, false);
}

// Three walks share this loop: a single vertical column that ignores wrap flags, right-to-left
// columns for a multi-row vertical bar, and rows. The maxima start at the default button size, so
// that size is also the result for an empty bar.
CSize CalcSize(CExtToolBarButtons& buttons, const BarGeometry& geo, bool bVertical, bool* pbWrapped)
{
    if (pbWrapped != nullptr)
        *pbWrapped = false;
    const int nCount = buttons.GetCount();
    const CSize sizeDefault = geo.sizeDefaultButton;
    if (nCount == 0)
        return sizeDefault;
    const int nGap = geo.nRowGap;
    const bool bColumns = bVertical && geo.bMultiRow && !geo.bPanel;
    const bool bSingleColumn = bVertical && !geo.bMultiRow && !geo.bPanel;
    int nMaxWidth = sizeDefault.cx, nMaxHeight = sizeDefault.cy;
    int nThickness = bColumns ? sizeDefault.cx : sizeDefault.cy;
    int x = 0, y = 0, nWraps = 0;
    for (int i = 0; i < nCount; ++i)
    {
        if (IsSkipped(buttons, i))
            continue;
        CSize size = buttons.Measure(i, !bVertical || geo.bPanel);
        // A multi-row or floating bar stops at the chevron; a multi-row bar adds its extent along
        // the bar. Any other bar measures the chevron like an ordinary button.
        if (IsChevron(buttons, geo, i) && (geo.bMultiRow || geo.bFloating))
        {
            if (geo.bMultiRow)
            {
                if (bVertical)
                    nMaxHeight += size.cy;
                else
                    nMaxWidth += size.cx;
                // pbWrapped can only become true here, so a multi-row bar reports a wrap only when
                // it has a chevron.
                if (nWraps > 0 && !geo.bPanel && pbWrapped != nullptr)
                    *pbWrapped = true;
            }
            break;
        }
        const bool bWrap = buttons.GetWrap(i);
        if (bSingleColumn)
        {
            nMaxWidth = std::max<int>(nMaxWidth, size.cx);
            y += size.cy;
            nMaxHeight = std::max(nMaxHeight, y);
            continue;
        }
        if (bColumns)
        {
            // A separator at a column's top or carrying the break takes no room, matching
            // WrapAlong.
            if (buttons.IsSeparator(i) && (y == 0 || bWrap))
                size = CSize(0, 0);
            nThickness = std::max<int>(nThickness, size.cx);
            nMaxWidth = std::max<int>(nMaxWidth, x + size.cx);
            y += size.cy;
            nMaxHeight = std::max(nMaxHeight, y);
            if (bWrap)
            {
                // The next column starts one column thickness plus the gap further along, and the
                // running thickness restarts from the default width.
                x += nThickness + nGap;
                y = 0;
                nThickness = sizeDefault.cx;
                ++nWraps;
            }
            continue;
        }
        if (buttons.IsSeparator(i) && (x == 0 || bWrap))
            size = CSize(0, 0);
        nThickness = std::max<int>(nThickness, size.cy);
        nMaxWidth = std::max<int>(nMaxWidth, x + size.cx);
        nMaxHeight = std::max<int>(nMaxHeight, y + size.cy);
        x += size.cx;
        if (bWrap)
        {
            y += nThickness + nGap;
            x = 0;
            nThickness = sizeDefault.cy;
            ++nWraps;
        }
    }
    const CRect& b = geo.rcBorders;
    // Vertical adds 1 across and the top and bottom borders plus a full gap along the bar;
    // horizontal adds half the gap and the side borders. For six floating b30 buttons in two rows:
    // width 90+3+2 and height 22+6+22, then +1 each way for floating, giving 96x51.
    CSize size = bVertical ? CSize(nMaxWidth + 1, nMaxHeight + b.top + b.bottom + nGap)
                           : CSize(nMaxWidth + nGap / 2 + b.left + b.right, nMaxHeight);
    if (geo.bFloating)
        size += CSize(1, 1);
    return size;
}

void SizeToolBar(CExtToolBarSizing& sizing, const BarGeometry& geo, int nLength, bool bVertical)
{
    if (geo.bPanel)
        return;
    // Tries column heights from nLength minus one button height downward, in half-height steps,
    // until the bar fits. For 70 with a height of 22, the first try, 48, already gives 41. If no
    // height fits, the last try is left in place.
    if (geo.bMultiRow && bVertical)
    {
        // the tallest columns that still fit the length
        const int nHeight = geo.sizeDefaultButton.cy;
        for (int h = std::max(nLength - nHeight, nHeight); h > 0; h -= nHeight / 2)
        {
            sizing.WrapToolBarVert(h);
            if (sizing.CalcSize(true).cy <= nLength)
                return;
        }
        return;
    }
    if (geo.bMultiRow)
    {
        sizing.WrapToolBar(nLength, kUnlimited);
        return;
    }
    // A horizontal request wraps at nLength because the height is unlimited. A vertical request
    // passes a finite height, which only clears the flags unless nLength is kUnlimited.
    if (!geo.bFloating)
    {
        if (bVertical)
            sizing.WrapToolBar(kUnlimited, nLength);
        else
            sizing.WrapToolBar(nLength, kUnlimited);
        return;
    }
    const int nStep = geo.sizeDefaultButton.cx / 2;
    if (bVertical)
    {
        if (nLength >= kUnlimited)
        {
            sizing.WrapToolBar(kUnlimited, kUnlimited);
            return;
        }
        // Widens from one step until the wrapped height fits, then rewraps at the measured width.
        // Four b30 buttons with a length of 80 first fit at 66 (two rows, 51 high). Once the width
        // passes the work area width plus a step, the search stops with that wrap.
        const int nLimit = geo.nWorkAreaWidth + nStep;
        for (int w = nStep;; w += nStep)
        {
            sizing.WrapToolBar(w, kUnlimited);
            const CSize size = sizing.CalcSize(false);
            if (w > nLimit)
                return;
            if (size.cy <= nLength)
            {
                sizing.WrapToolBar(size.cx, kUnlimited);
                return;
            }
        }
    }
    // the smallest width that keeps the row count of the length
    const int nTarget = sizing.WrapToolBar(nLength, kUnlimited);
    int nLo = nStep, nHi = nLength;
    if (sizing.WrapToolBar(nLo, kUnlimited) != nTarget && nLo < nHi)
    {
        while (nLo < nHi)
        {
            const int nMid = (nLo + nHi) / 2;
            if (sizing.WrapToolBar(nMid, kUnlimited) == nTarget)
                nHi = nMid;
            else if (nLo == nMid)
            {
                sizing.WrapToolBar(nHi, kUnlimited);
                break;
            }
            else
                nLo = nMid;
        }
    }
    // Rewraps at the bar's own outer width. For six b30 buttons at 100, the search finds 90, then
    // CalcSize gives 96, which still wraps after index 2.
    sizing.WrapToolBar(sizing.CalcSize(false).cx, kUnlimited);
}

namespace
{

// The working state of one button before it is copied back. bSeparator is filled in even for
// skipped buttons.
struct Entry
{
    CRect rc;
    bool bVisible = false;
    bool bSeparator = false;
};

// Hides the separators that lead or end what is left of a bar that dropped
// buttons, and closes the gap the leading ones leave.
void CloseUpAfterDrops(std::vector<Entry>& entries, bool bHorz)
{
    // Only leading separators contribute to nShift. Trailing ones are hidden without moving
    // anything. For b20h s b20 b90 c in a 60-wide client, separator 1 is hidden and button 2 moves
    // from 7..27 to 1..21.
    const int n = static_cast<int>(entries.size());
    int nShift = 0;
    for (int i = 0; i < n; ++i)
    {
        if (!entries[i].bVisible)
            continue;
        if (!entries[i].bSeparator)
            break;
        entries[i].bVisible = false;
        nShift += bHorz ? entries[i].rc.Width() : entries[i].rc.Height();
    }
    for (int i = n - 1; i >= 0; --i)
    {
        if (!entries[i].bVisible)
            continue;
        if (!entries[i].bSeparator)
            break;
        entries[i].bVisible = false;
    }
    for (Entry& e : entries)
        if (e.bVisible)
            e.rc.OffsetRect(bHorz ? -nShift : 0, bHorz ? 0 : -nShift);
}

// A right-to-left row hugs the bar's far end; an MDI document button stays
// at its start.
void AlignRowsRightToLeft(CExtToolBarButtons& buttons, const BarGeometry& geo, bool bWrapping,
                          std::vector<Entry>& entries, int nClientWidth)
{
    // Per row, nWidth sums the stored widths of the visible buttons after the document button. The
    // shift moves the row so it ends at the client width minus the reserve. With a client of 200,
    // a 20-wide document button and two 30-wide buttons, the shift is 200-60-20, so 120.
    const int n = static_cast<int>(entries.size());
    int nFirst = 0, nWidth = 0, nReserved = 0;
    for (int i = 0; i < n; ++i)
    {
        const bool bDoc = buttons.IsMdiDocButton(i) && !buttons.IsMdiRightButton(i);
        if (entries[i].bVisible)
        {
            if (bDoc)
            {
                const int cx = buttons.GetStoredSize(i).cx;
                // A document button with no stored width reserves 20.
                nReserved = cx == 0 ? 20 : cx;
                nWidth = 0;
                nFirst = i + 1;
            }
            else
                nWidth += buttons.GetStoredSize(i).cx;
        }
        // A row also ends at an MDI right button and at the last entry, even without wrapping.
        const bool bRowEnd = (bWrapping && buttons.GetWrap(i)) || buttons.IsMdiRightButton(i) || i == n - 1;
        if (!bRowEnd)
            continue;
        const int nShift = nClientWidth - nWidth - nReserved - (geo.bFloating ? 3 : 0);
        for (int j = nFirst; j <= i; ++j)
            if (entries[j].bVisible)
                entries[j].rc.OffsetRect(nShift, 0);
        nFirst = i + 1;
        nWidth = nReserved = 0;
    }
}

// The first separator between two hidden buttons that were not neighbours
// goes between them in the chevron's list.
void AddSeparatorsToHiddenList(const CExtToolBarButtons& buttons, std::vector<int>& arrHidden)
{
    // Only pairs of hidden command buttons are handled. ++k steps past the inserted separator, so
    // it is never paired itself. Hidden 2, 4, 6 with separators at 3 and 5 becomes 2 3 4 5 6.
    for (size_t k = 0; k + 1 < arrHidden.size(); ++k)
    {
        const int a = arrHidden[k], b = arrHidden[k + 1];
        if (b == a + 1 || buttons.IsSeparator(a) || buttons.IsSeparator(b))
            continue;
        for (int s = a + 1; s < b; ++s)
            if (buttons.IsSeparator(s))
            {
                arrHidden.insert(arrHidden.begin() + static_cast<std::ptrdiff_t>(k) + 1, s);
                ++k;
                break;
            }
    }
}

} // namespace

void ArrangeButtons(CExtToolBarButtons& buttons, const BarGeometry& geo, const CRect& rcClient,
                    std::vector<int>& arrHidden)
{
    // The list is cleared first, so an empty bar returns with an empty list.
    arrHidden.clear();
    const int nCount = buttons.GetCount();
    if (nCount == 0)
        return;
    const bool bHorz = geo.bHorz;
    const bool bPanel = geo.bPanel;
    const bool bMulti = geo.bMultiRow;
    // buttons measured and advanced along a row
    const bool bAlongRow = bHorz || bPanel;
    const bool bColumns = bMulti && !bAlongRow;
    const bool bWrapping = geo.bFloating || bMulti || bPanel;
    const CRect& b = geo.rcBorders;
    CRect rc = rcClient;
    rc.DeflateRect(b.left, b.top, b.right, b.bottom);
    CRect rcInner = rc;
    int n = nCount;
    // rcInner keeps the full area inside the borders, while rc becomes the limit past which
    // single-row buttons drop. A docked chevron is pinned to the far end across the whole
    // thickness, and rc gives up its extent plus the spacing. A floating or panel chevron is
    // hidden.
    if (geo.bHasChevron)
    {
        n = nCount - 1;
        const CSize size = buttons.Measure(n, bAlongRow);
        if (!geo.bFloating && !bPanel)
        {
            buttons.SetRect(n, bHorz ? CRect(rcInner.right - size.cx, rcInner.top, rcInner.right, rcInner.bottom)
                                     : CRect(rcInner.left, rcInner.bottom - size.cy, rcInner.right, rcInner.bottom));
            buttons.SetVisible(n, true);
            if (bHorz)
                rc.right -= size.cx + geo.nChevronSpacing;
            else
                rc.bottom -= size.cy + geo.nChevronSpacing;
        }
        else
        {
            buttons.SetVisible(n, false);
            buttons.SetRect(n, CRect(rcInner.TopLeft(), size));
            if (nCount == 1)
                return;
        }
    }
    // Docked multi-row bars are nudged by a pixel or two depending on the themed background.
    if (bMulti && !geo.bFloating)
    {
        if (bHorz)
            rcInner.top += geo.bThemedBackground ? 1 : 0;
        else
        {
            rcInner.right -= geo.bThemedBackground ? 2 : 1;
            rcInner.top -= 1;
        }
    }

    std::vector<Entry> entries(static_cast<size_t>(n));
    // columns grow from right to left: x is their right edge
    int x = bColumns ? rcInner.right : rcInner.left, y = rcInner.top;
    int nThickness = bColumns ? geo.sizeDefaultButton.cx : geo.sizeDefaultButton.cy;
    bool bLastWasSeparator = false, bDropped = false;
    for (int i = 0; i < n; ++i)
    {
        Entry& e = entries[static_cast<size_t>(i)];
        e.bSeparator = buttons.IsSeparator(i);
        if (IsSkipped(buttons, i))
            continue;
        buttons.SetInVertBar(i, !bAlongRow);
        // A separator at index 0, or after a placed separator, stays invisible and unplaced.
        // bLastWasSeparator changes only on visible entries, so dropped buttons do not reset it.
        if (e.bSeparator && (i == 0 || bLastWasSeparator))
            continue;
        const CSize size = buttons.Measure(i, bAlongRow);
        CRect r(x, y, x + size.cx, y + size.cy);
        nThickness = std::max<int>(nThickness, bColumns ? size.cx : size.cy);
        e.bVisible = true;
        // A wrapped button is always kept. It is placed at the current pen position, and only the
        // pen moves to the next row or column start.
        if (bWrapping && buttons.GetWrap(i))
        {
            if (bColumns)
            {
                y = rcInner.top;
                x -= nThickness + geo.nRowGap;
                nThickness = geo.sizeDefaultButton.cx;
            }
            else
            {
                x = rcInner.left;
                y += nThickness + geo.nRowGap;
                nThickness = geo.sizeDefaultButton.cy;
            }
        }
        else if (!bAlongRow)
        {
            y += size.cy;
            // The pen steps back after a drop, so a later, narrower button can still fit. With a
            // limit of 88: 1..41, 41..71, a 50-wide button dropped, then a 10-wide one at 71..81.
            if (!bMulti && y > rc.bottom)
            {
                e.bVisible = false;
                y -= size.cy;
            }
        }
        else
        {
            x += size.cx;
            if (!bMulti && x > rc.right)
            {
                e.bVisible = false;
                x -= size.cx;
            }
        }
        if (!e.bVisible && !geo.bFloating && !bPanel)
            bDropped = true;
        // In columns, r was built with x as its left edge; moving it left by its width makes x its
        // right edge.
        if (bColumns)
            r.OffsetRect(-r.Width(), 0);
        e.rc = r;
        if (e.bVisible)
            bLastWasSeparator = e.bSeparator;
        else if (geo.bHasChevron && !bMulti && !e.bSeparator)
            arrHidden.push_back(i);
    }

    if (bDropped)
        CloseUpAfterDrops(entries, bHorz);
    // A floating vertical bar is laid out as rows too; only multi-row vertical docking makes
    // columns.
    const bool bRows = (bHorz || geo.bFloating || bPanel) && !bColumns;
    if (bRows && geo.bRightToLeft)
        AlignRowsRightToLeft(buttons, geo, bWrapping, entries, rc.Width());

    // every row takes the thickness of its thickest button
    const auto isRowEnd = [&](int i) { return (bWrapping && buttons.GetWrap(i)) || i == n - 1; };
    int nRows = 0;
    // Row thickness comes from the stored sizes of every entry in the row, shown or not.
    // Separators stretch to that thickness, and other buttons are centred across it. Floating and
    // multi-row bars then move down one pixel.
    for (int nFirst = 0, i = 0; i < n; ++i)
    {
        if (!isRowEnd(i))
            continue;
        ++nRows;
        int nRowThickness = 0;
        for (int j = nFirst; j <= i; ++j)
        {
            const CSize size = buttons.GetStoredSize(j);
            nRowThickness = std::max<int>(nRowThickness, bRows ? size.cy : size.cx);
        }
        for (int j = nFirst; j <= i; ++j)
        {
            Entry& e = entries[static_cast<size_t>(j)];
            if (!e.bVisible)
                continue;
            if (e.bSeparator)
            {
                if (bRows)
                    e.rc.bottom = e.rc.top + nRowThickness;
                else
                    e.rc.left = e.rc.right - nRowThickness;
            }
            else if (bRows)
                e.rc.OffsetRect(0, (nRowThickness - e.rc.Height()) / 2);
            else
                e.rc.OffsetRect(-((nRowThickness - e.rc.Width()) / 2), 0);
            if (geo.bFloating || bMulti)
                e.rc.OffsetRect(0, 1);
        }
        nFirst = i + 1;
    }

    // Uses the full client thickness, ignoring the borders. In a 26-wide vertical bar, a 22-wide
    // button goes to 2..24, and a separator runs from the left border to 26 plus the right border.
    const bool bSingleDockedRow = nRows == 1 && !geo.bFloating && !bPanel && !bMulti;
    if (bSingleDockedRow)
    {
        // one docked row: centred across the whole client area
        const int nFull = bHorz ? rcClient.Height() : rcClient.Width();
        for (Entry& e : entries)
        {
            if (!e.bVisible)
                continue;
            if (bHorz)
            {
                if (e.bSeparator)
                    e.rc.top = b.top, e.rc.bottom = nFull + b.bottom;
                else
                {
                    const int cy = e.rc.Height();
                    e.rc.top = (nFull - cy) / 2;
                    e.rc.bottom = e.rc.top + cy;
                }
            }
            else if (e.bSeparator)
                e.rc.left = b.left, e.rc.right = nFull + b.right;
            else
            {
                const int cx = e.rc.Width();
                e.rc.left = (nFull - cx) / 2;
                e.rc.right = e.rc.left + cx;
            }
        }
    }
    else if (!bPanel)
    {
        // separators span their whole row
        for (int nFirst = 0, i = 0; i < n; ++i)
        {
            if (!isRowEnd(i))
                continue;
            int nMin = kUnlimited, nMax = -kUnlimited;
            for (int j = nFirst; j <= i; ++j)
            {
                const Entry& e = entries[static_cast<size_t>(j)];
                if (!e.bVisible)
                    continue;
                nMin = std::min<int>(nMin, bHorz ? e.rc.top : e.rc.left);
                nMax = std::max<int>(nMax, bHorz ? e.rc.bottom : e.rc.right);
            }
            for (int j = nFirst; j < i; ++j)
            {
                Entry& e = entries[static_cast<size_t>(j)];
                if (!e.bVisible || !e.bSeparator)
                    continue;
                if (bHorz)
                {
                    const int d = geo.bThemedBackground ? 2 : 1;
                    e.rc.top = nMin - d;
                    e.rc.bottom = nMax + d;
                }
                else
                {
                    e.rc.left = nMin - (geo.bThemedBackground ? 2 : 1);
                    e.rc.right = nMax + (geo.bThemedBackground ? 3 : 2);
                }
            }
            nFirst = i + 1;
        }
    }

    // Entries that end up invisible keep whatever rectangle their button already had.
    for (int i = 0; i < n; ++i)
    {
        const Entry& e = entries[static_cast<size_t>(i)];
        buttons.SetVisible(i, e.bVisible);
        if (e.bVisible)
            buttons.SetRect(i, e.rc);
    }

    arrHidden.erase(
        std::remove_if(arrHidden.begin(), arrHidden.end(), [&buttons](int i) { return buttons.IsHidden(i); }),
        arrHidden.end());
    if (geo.bHasChevron && !geo.bFloating && !bMulti && !bPanel && arrHidden.size() >= 2)
        AddSeparatorsToHiddenList(buttons, arrHidden);

    // A floating bar takes no theme offset.
    if (geo.bFloating)
        return;
    // A panel also moves 2 pixels across the bar. The loop runs over all buttons including the
    // chevron: an offset of (0,-1) moves a chevron at 33,0-44,22 to 33,-1-44,21.
    CSize offset = geo.sizeButtonsOffset;
    if (bPanel)
        (bHorz ? offset.cy : offset.cx) += 2;
    if (offset.cx == 0 && offset.cy == 0)
        return;
    for (int i = 0; i < nCount; ++i)
        if (buttons.IsVisible(i) && !buttons.IsHidden(i))
        {
            CRect r = buttons.GetRect(i);
            r.OffsetRect(offset);
            buttons.SetRect(i, r);
        }
}

} // namespace kxtoolbar
