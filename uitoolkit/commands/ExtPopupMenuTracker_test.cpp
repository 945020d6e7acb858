// The popup-menu family's registered messages carry their qualified names.
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace popup_menu_tracker_test
{

TEST(ExtPopupMenuMessages, RegisteredUnderTheirQualifiedNames)
{
    const struct
    {
        UINT Id;
        const char* Name;
    } messages[] = {
        {CExtPopupMenuWnd::g_nMsgPrepareMenu, "CExtPopupMenuWnd::g_nMsgPrepareMenu"},
        {CExtPopupMenuWnd::g_nMsgPrepareOneMenuLevel, "CExtPopupMenuWnd::g_nMsgPrepareOneMenuLevel"},
        {CExtPopupMenuWnd::g_nMsgPrepareDesktopBk, "CExtPopupMenuWnd::g_nMsgPrepareDesktopBk"},
        {CExtPopupMenuWnd::g_nMsgPopupNext, "CExtPopupMenuWnd::g_nMsgPopupNext"},
        {CExtPopupMenuWnd::g_nMsgPopupPrev, "CExtPopupMenuWnd::g_nMsgPopupPrev"},
        {CExtPopupMenuWnd::g_nMsgNotifyMenuExpanded, "CExtPopupMenuWnd::g_nMsgNotifyMenuExpanded"},
        {CExtPopupMenuWnd::g_nMsgNotifyMenuClosed, "CExtPopupMenuWnd::g_nMsgNotifyMenuClosed"},
        {CExtPopupMenuWnd::g_nMsgPopupDrawItem, "CExtPopupMenuWnd::g_nMsgPopupDrawItem"},
        {CExtPopupMenuWnd::g_nMsgPopupDrawLeftArea, "CExtPopupMenuWnd::g_nMsgPopupDrawLeftArea"},
        {CExtPopupMenuWnd::g_nMsgPopupDrawBackground, "CExtPopupMenuWnd::g_nMsgPopupDrawBackground"},
        {CExtPopupMenuWnd::g_nMsgCreateInplaceEdit, "CExtPopupMenuWnd::g_nMsgCreateInplaceEdit"},
    };
    std::set<UINT> ids;
    for (const auto& m : messages)
    {
        // registered ids lie in 0xC000..0xFFFF
        EXPECT_GE(m.Id, 0xC000u) << m.Name;
        EXPECT_EQ(m.Id, ::RegisterWindowMessageA(m.Name)) << m.Name;
        ids.insert(m.Id);
    }
    EXPECT_EQ(ids.size(), std::size(messages));
}

namespace
{

// A mouse hook the tracker put in place, looked for once the process exits.
HHOOK g_hTrackerHook = nullptr;

void ExitWithWhetherTheTrackersHookIsInPlace()
{
    std::_Exit(::UnhookWindowsHookEx(g_hTrackerHook) ? 0 : 1);
}

} // namespace

// Looked at in a process of its own, where no test has made a menu yet. What
// is built before the program starts goes at exit after whatever the running
// program registers for its exit; a tracker first built when the test asks
// for it would go first and take its hooks with it.
TEST(ExtPopupMenuTracker, BuiltBeforeTheProgramStarts)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(ExitWithWhetherTheTrackersHookIsInPlace);
            CExtPopupMenuTracker& tracker = CExtPopupMenuTracker::Instance();
            tracker.SetHooks(true);
            g_hTrackerHook = tracker.GetMouseHook();
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
