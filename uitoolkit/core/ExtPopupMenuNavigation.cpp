/*
 * Decides where keyboard and timer input move a popup menu that is described as a Menu value,
 * without touching a window. NextSelectable first checks the collapsed and empty cases. It then
 * hands list codes to Next or Prev, and row codes either to that same list order or, when the
 * highlighted item is an icon without text, to NextRow or PrevRow, which match columns by slot
 * edges. The expand button stands in wherever the items run out, if the menu can expand. The
 * searches scan past nAfter and then wrap, and the two tick functions advance state that the
 * caller keeps between timer ticks.
 */
#include "uitoolkit/core/ExtPopupMenuNavigation.h"

namespace
{

using N = CExtPopupMenuNavigation;

// Returned for id 0, for ids with the top bit set and for window commands that the table below
// lacks.
const UINT kIdlePrompt = 0xE001;
// From a counter of 0 or 1 it takes 1500 / 50 = 30 ticks to reach the end.
const int kExpandHoverEnd = 1500;
const int kExpandHoverStep = 50;

int Count(const N::Menu& menu)
{
    return static_cast<int>(menu.Items.size());
}

// The answer when no item qualifies: a collapsed menu that can expand offers its expand button
// instead.
int NothingLeft(const N::Menu& menu)
{
    return menu.CanExpand ? N::ResultExpandButton : N::ResultNothing;
}

// Searches the half-open range [nFrom, nTo); an empty range, as when nFrom equals nTo, gives -1.
int FirstSelectable(const N::Menu& menu, int nFrom, int nTo)
{
    for (int i = nFrom; i < nTo; ++i)
        if (menu.Items[i].Selectable)
            return i;
    return -1;
}

// Searches downward from nFrom to nDownTo inclusive; an nFrom of -1 runs no step and gives -1.
int LastSelectable(const N::Menu& menu, int nFrom, int nDownTo)
{
    for (int i = nFrom; i >= nDownTo; --i)
        if (menu.Items[i].Selectable)
            return i;
    return -1;
}

// Items after the current one come first, and a menu that can expand offers its button before
// wrapping, so such a menu never wraps to the top. The wrap range [0, nCur) leaves out the current
// item, so a lone selectable item yields ResultNothing. From 4 in a list whose items 0, 3 and 4
// are selectable, the wrap finds 0.
int Next(const N::Menu& menu)
{
    const int nCur = menu.Current;
    int n = FirstSelectable(menu, nCur + 1, Count(menu));
    if (n >= 0)
        return n;
    if (menu.CanExpand)
        return N::ResultExpandButton;
    if (nCur == 0)
        return N::ResultNothing;
    n = FirstSelectable(menu, 0, nCur);
    return n >= 0 ? n : N::ResultNothing;
}

// Searches upward first, then wraps from the last item down to just below the current one; unlike
// Next it never offers the expand button. From 0 the first search is empty and the wrap from 4
// finds 4.
int Prev(const N::Menu& menu)
{
    const int nCur = menu.Current;
    int n = LastSelectable(menu, nCur - 1, 0);
    if (n < 0)
        n = LastSelectable(menu, Count(menu) - 1, nCur + 1);
    return n >= 0 ? n : N::ResultNothing;
}

// A hidden item ends no row even when it carries Wrap.
bool EndsRow(const N::Item& item)
{
    return item.Displayed && item.Wrap;
}

// Skips to the end of the current row, then scans on. The first selectable item whose left edge is
// not left of the current one wins; otherwise the last selectable item seen is taken where its row
// ends, and rows with nothing selectable are passed over. From index 1 (left 20), with the next
// row holding index 3 at left 0 and a disabled index 4 ending the row, 3 is remembered and
// returned at 4. With no row end after the current item, the result is NothingLeft.
int NextRow(const N::Menu& menu)
{
    const N::Item& cur = menu.Items[menu.Current];
    int nRowEnd = menu.Current;
    while (nRowEnd < Count(menu) && !EndsRow(menu.Items[nRowEnd]))
        ++nRowEnd;
    int nRemembered = -1;
    for (int i = nRowEnd + 1; i < Count(menu); ++i)
    {
        const N::Item& item = menu.Items[i];
        if (item.Selectable)
        {
            if (item.Left >= cur.Left)
                return i;
            nRemembered = i;
        }
        if (EndsRow(item) && nRemembered >= 0)
            return nRemembered;
    }
    return nRemembered >= 0 ? nRemembered : NothingLeft(menu);
}

// Finds the end of the previous row; finding none means the current item is in the first row.
// Scanning back from there, the first selectable item whose right edge is not right of the current
// one wins; otherwise the left-most selectable item of that row is returned once the scan meets
// the end of the row before it. From index 3 (right 20), with right edges 20, 40 and 60 above,
// items 2 and 1 are remembered and 0 is returned.
int PrevRow(const N::Menu& menu)
{
    const N::Item& cur = menu.Items[menu.Current];
    int nPrevRowEnd = menu.Current - 1;
    while (nPrevRowEnd >= 0 && !EndsRow(menu.Items[nPrevRowEnd]))
        --nPrevRowEnd;
    if (nPrevRowEnd < 0)
        return NothingLeft(menu);
    int nRemembered = -1;
    for (int i = nPrevRowEnd; i >= 0; --i)
    {
        const N::Item& item = menu.Items[i];
        // i equal to nPrevRowEnd is excluded because that item ends the very row being scanned.
        if (i != nPrevRowEnd && EndsRow(item) && nRemembered >= 0)
            return nRemembered;
        if (!item.Selectable)
            continue;
        if (item.Right <= cur.Right)
            return i;
        nRemembered = i;
    }
    return nRemembered >= 0 ? nRemembered : NothingLeft(menu);
}

} // namespace

// The collapsed-and-empty check comes first, so it overrides every code, NavCurrent included.
// Without a valid highlight any code except NavNone gives the first selectable item, which is why
// NavPrev from nothing lands on the top item. With fewer than two items the downward codes give
// NothingLeft and the upward ones ResultNothing, while the page codes fall to the default.
int CExtPopupMenuNavigation::NextSelectable(const Menu& menu, int nCode)
{
    if (menu.CanExpand && menu.NoItemDisplayed)
        return ResultExpandButton;
    if (nCode == NavNone || menu.Items.empty())
        return NothingLeft(menu);
    const bool bHighlighted = menu.Current >= 0 && menu.Current < Count(menu);
    if (nCode == NavCurrent && bHighlighted)
        return menu.Current;
    if (!bHighlighted)
    {
        const int n = FirstSelectable(menu, 0, Count(menu));
        return n >= 0 ? n : NothingLeft(menu);
    }
    const bool bSeveral = Count(menu) >= 2;
    const bool bText = !menu.Items[menu.Current].NoText;
    switch (nCode)
    {
    case NavNext: return bSeveral ? Next(menu) : NothingLeft(menu);
    case NavPrev: return bSeveral ? Prev(menu) : ResultNothing;
    case NavNextRow: return !bSeveral ? NothingLeft(menu) : bText ? Next(menu) : NextRow(menu);
    case NavPrevRow: return !bSeveral ? ResultNothing : bText ? Prev(menu) : PrevRow(menu);
    default: return ResultNothing;
    }
}

// A match needs a nonzero mnemonic equal to chUpper on a selectable item; Displayed is not
// consulted. The forward scan starts after nAfter and the wrap stops before it, so the item
// searched from is never returned.
int CExtPopupMenuNavigation::FindByAccessChar(const Menu& menu, char chUpper, int nAfter)
{
    if (chUpper == '0' || chUpper == 0)
        return ResultNothing;
    auto matches = [&](int i)
    {
        const Item& item = menu.Items[i];
        return item.Mnemonic != 0 && item.Selectable && item.Mnemonic == chUpper;
    };
    for (int i = nAfter < 0 ? 0 : nAfter + 1; i < Count(menu); ++i)
        if (matches(i))
            return i;
    for (int i = 0; i < nAfter && i < Count(menu); ++i)
        if (matches(i))
            return i;
    return ResultNothing;
}

// Uses the same scan order as FindByAccessChar. A null or empty text gives ResultNothing before
// any comparison, and pfnCompareNoCase alone decides equality.
int CExtPopupMenuNavigation::FindByText(const std::vector<CString>& texts, LPCSTR lpszText, int nAfter,
                                        int (*pfnCompareNoCase)(LPCSTR, LPCSTR))
{
    if (lpszText == nullptr || *lpszText == 0)
        return ResultNothing;
    const int nCount = static_cast<int>(texts.size());
    for (int i = nAfter < 0 ? 0 : nAfter + 1; i < nCount; ++i)
        if (pfnCompareNoCase(texts[i], lpszText) == 0)
            return i;
    for (int i = 0; i < nAfter && i < nCount; ++i)
        if (pfnCompareNoCase(texts[i], lpszText) == 0)
            return i;
    return ResultNothing;
}

// Ids outside the window-command range pass through as their own string id; inside that range only
// the ids in the table map to a prompt, and the rest get the idle prompt.
UINT CExtPopupMenuNavigation::StatusTextID(UINT nCmdID)
{
    if (nCmdID == 0 || static_cast<int>(nCmdID) < 0)
        return kIdlePrompt;
    if (nCmdID < 0xF000 || nCmdID > 0xF1EF)
        return nCmdID;
    // the window commands share the framework's prompts
    static const struct
    {
        UINT nSysCmd;
        UINT nPrompt;
    } kSysPrompts[] = {{0xF000, 0xEF00}, {0xF010, 0xEF01}, {0xF020, 0xEF02}, {0xF030, 0xEF03}, {0xF040, 0xEF04},
                       {0xF050, 0xEF05}, {0xF060, 0xEF06}, {0xF120, 0xEF12}, {0xF130, 0xEF13}};
    for (const auto& p : kSysPrompts)
        if (p.nSysCmd == nCmdID)
            return p.nPrompt;
    return kIdlePrompt;
}

// Both bounds clamp, and the end is reported only when a step overshoots them. Landing exactly on
// 0 or on nScrollPosMin returns false, so the following tick ends scrolling. A step of 0 ends
// scrolling at once without moving.
bool CExtPopupMenuNavigation::ScrollTick(int& nOffset, int nStep, int nScrollPosMin)
{
    if (nStep == 0)
        return true;
    nOffset += nStep;
    if (nOffset > 0)
    {
        nOffset = 0;
        return true;
    }
    if (nOffset < nScrollPosMin)
    {
        nOffset = nScrollPosMin;
        return true;
    }
    return false;
}

bool CExtPopupMenuNavigation::ExpandHoverTick(int& nCounter)
{
    // the tick that reaches the end only counts; the next one checks
    if (nCounter < kExpandHoverEnd)
    {
        // A counter of 0 or 1, the value set when hovering starts, restarts from 0, so the number
        // of ticks is the same from either.
        nCounter = (nCounter <= 1 ? 0 : nCounter) + kExpandHoverStep;
        return false;
    }
    nCounter = 0;
    return true;
}
