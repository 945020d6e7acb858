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

// Looked at in a process of its own, where no test has made a menu yet.
TEST(ExtPopupMenuTracker, BuiltBeforeTheProgramStarts)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CExtPopupMenuTracker::IsBuilt() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
