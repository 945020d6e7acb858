// The bar registry's order and the frame-bar query's filter over plain bar
// descriptions.
#include "uitoolkit/core/ExtBarFilter.h"

#include <gtest/gtest.h>

namespace bar_filter_test
{

using kxbars::BarFacts;

struct FakeBar
{
    int nId;
};

// Adds three bars and checks that they stay in insertion order. Removing the middle one shifts the
// last one down, so the indices stay contiguous, and the removed bar is no longer found.
TEST(ExtBarRegistry, KeepsConstructionOrderAndClosesGaps)
{
    CArray<FakeBar*, FakeBar*> arrBars;
    CCriticalSection cs;
    FakeBar a{1}, b{2}, c{3};
    for (FakeBar* p : {&a, &b, &c})
        kxbars::RegistryAdd(arrBars, cs, p);
    ASSERT_EQ(arrBars.GetSize(), 3);
    EXPECT_EQ(arrBars[0], &a);
    EXPECT_EQ(arrBars[1], &b);
    EXPECT_EQ(arrBars[2], &c);

    kxbars::RegistryRemove(arrBars, cs, &b);
    ASSERT_EQ(arrBars.GetSize(), 2);
    EXPECT_EQ(arrBars[0], &a);
    EXPECT_EQ(arrBars[1], &c);
    EXPECT_FALSE(kxbars::RegistryContains(arrBars, cs, &b));

    // RegistrySnapshot fills a separate array: removing a from the registry afterwards leaves both
    // snapshot entries in place, with a first.
    CArray<FakeBar*, FakeBar*> arrCopy;
    kxbars::RegistrySnapshot(arrBars, cs, arrCopy);
    kxbars::RegistryRemove(arrBars, cs, &a);
    ASSERT_EQ(arrCopy.GetSize(), 2);
    EXPECT_EQ(arrCopy[0], &a);
    EXPECT_FALSE(kxbars::RegistryContains(arrBars, cs, &a));
    EXPECT_TRUE(kxbars::RegistryContains(arrBars, cs, &c));
}

// Builds visible docked facts on the given dock-bar id; with the header's ids, 59419 to 59422 are
// top, left, right and bottom. Other fields keep BarFacts' own defaults.
BarFacts Docked(unsigned nSide, bool bFixed = false)
{
    BarFacts f;
    f.bFixed = bFixed;
    f.bBarVisible = f.bWndVisible = true;
    f.nDockBarId = nSide;
    return f;
}

// Builds visible floating facts; bHasPoint says whether the queried point lies in the bar's
// window.
BarFacts Floating(bool bHasPoint)
{
    BarFacts f;
    f.bBarVisible = f.bWndVisible = true;
    f.bFloating = true;
    f.bWindowHasPoint = bHasPoint;
    return f;
}

// Clears both the bar and the window visibility flags and leaves every other fact as given.
BarFacts Hidden(BarFacts f)
{
    f.bBarVisible = f.bWndVisible = false;
    return f;
}

// Marks the bar as minimal in its row; the other facts stay as given.
BarFacts Minimal(BarFacts f)
{
    f.bMinimalInRow = true;
    return f;
}

// Puts the point inside the window together with the hit code and the client and caption flags, so
// hit-code filters have a point to test.
BarFacts WithHit(BarFacts f, int nHitCode, bool bClient = false, bool bCaption = false)
{
    f.bWindowHasPoint = true;
    f.nHitCode = nHitCode;
    f.bClientHasPoint = bClient;
    f.bCaptionHasPoint = bCaption;
    return f;
}

// One table row: a named set of facts, a filter word, and whether FilterKeeps must keep the bar.
struct FilterCase
{
    const char* name;
    BarFacts facts;
    uint32_t nFilter;
    bool bKept;
};

TEST(ExtBarFilter, Table)
{
    // The rows reuse the builders above, and each row's name states the condition that row checks.
    const FilterCase cases[] = {
        {"all visible: docked top", Docked(59419), 0x5FF, true},
        {"all visible: docked right, fixed", Docked(59421, true), 0x5FF, true},
        {"all visible: floating", Floating(false), 0x5FF, true},
        {"all visible: minimal in row", Minimal(Docked(59420)), 0x5FF, true},
        {"all visible: nested dock bar", Docked(0xE900), 0x5FF, true},
        {"all visible: hidden bar", Hidden(Docked(59419)), 0x5FF, false},
        {"everything takes hidden bars too", Hidden(Docked(59422)), 0xFFF, true},
        {"fixed only, resizable bar", Docked(59419), 0x5F9, false},
        {"no kind bit: nothing", Docked(59419, true), 0x5F8, false},
        {"no visibility bit: nothing", Docked(59419), 0x4FF, false},
        {"no window bit: nothing", Docked(59419), 0x1FF, false},
        {"fixed not wanted", Docked(59419, true), 0x5FE, false},
        {"only minimal resizable", Docked(59419), 0x5FB, false},
        {"only minimal resizable, minimal bar", Minimal(Docked(59419)), 0x5FB, true},
        {"top only, bottom bar", Docked(59422), 0x58F, false},
        {"top only, top bar", Docked(59419), 0x58F, true},
        {"no edge bit: docked never", Docked(59419), 0x587, false},
        {"no edge bit: other dock bar never", Docked(0xE900), 0x587, false},
        {"floating not wanted", Floating(false), 0x57F, false},
        {"hidden wanted", Hidden(Docked(59419)), 0xAFF, true},
        {"floating under the point", Floating(true), 0x8584, true},
        {"floating away from the point", Floating(false), 0x8584, false},
        {"docked under the point", WithHit(Docked(59419), 1), 0x8584, false},
        {"fixed floating under the point",
         []
         {
             // No builder makes a fixed floating bar, so this lambda starts from a floating bar
             // under the point and adds the fixed flag.
             BarFacts f = Floating(true);
             f.bFixed = true;
             return f;
         }(),
         0x8584, false},
        {"hit left", WithHit(Docked(59419), 10), 0x405FF, true},
        {"hit right asked, left found", WithHit(Docked(59419), 10), 0x805FF, false},
        {"hit client", WithHit(Docked(59419), 1), 0x800005FFu, true},
        {"hit nowhere", WithHit(Docked(59419), 0), 0x40005FF, true},
        {"client point wanted, caption point found", WithHit(Docked(59419), 2, false, true), 0x105FF, false},
        {"caption point wanted", WithHit(Docked(59419), 2, false, true), 0x205FF, true},
        {"point outside the window", Docked(59419), 0x105FF, false},
    };
    // Streaming the name into the expectation labels any failing row.
    for (const FilterCase& c : cases)
        EXPECT_EQ(kxbars::FilterKeeps(c.facts, c.nFilter), c.bKept) << c.name;
}

// Checks the walk-control predicates on sample filter words and pins the value of HitCodeMask.
TEST(ExtBarFilter, WalkControl)
{
    EXPECT_TRUE(kxbars::FilterEndsAtFirst(0x8584));
    EXPECT_FALSE(kxbars::FilterEndsAtFirst(0x5FF));
    EXPECT_FALSE(kxbars::FilterNeedsHitCode(0x8584));
    EXPECT_TRUE(kxbars::FilterNeedsHitCode(0x405FF));
    EXPECT_FALSE(kxbars::FilterNeedsHitCode(0x105FF));
    EXPECT_FALSE(kxbars::FilterCollectsAnything(0x8F8));
    EXPECT_EQ(kxbars::HitCodeMask(), 0xF7FC0000u);
}

} // namespace
