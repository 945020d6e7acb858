// The engine's progress sink over the progress dialog: percentages of 64-bit
// ranges in the caption and on the bar, status texts, and the cancel poll.
#include "DvdGui/source/DvdProgressWnd.h"

#include "Shared/platform/PlatformTime.h"
#include "framework/win/WinThread.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class DvdProgressWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        HWND hMain = kxgui::CreateTestWindow(600, 400, "Kestrelux main");
        ASSERT_NE(hMain, nullptr);
        m_main.Attach(hMain);
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        ::DestroyWindow(m_main.Detach());
        kxgui::PumpUntilIdle();
    }
    static int BarPos(CDvdProgressWnd& wnd)
    {
        return static_cast<int>(wnd.GetDlgItem(CProgressDlg::IDC_PROGRESS_BAR)->SendMessage(PBM_GETPOS));
    }
    static std::string Caption(CDvdProgressWnd& wnd)
    {
        CString s;
        wnd.GetWindowText(s);
        return std::string(s);
    }

    CWinApp m_app{"Kestrelux"};
    CWnd m_main;
};

TEST_F(DvdProgressWndTest, PositionsOfTheEnginesRangeAsPercentages)
{
    CDvdProgressWnd wnd;
    wnd.m_bRememberPosition = false;
    ASSERT_TRUE(wnd.Create("Importing DVD ... ", true, true, true));
    CDvdProgress& sink = wnd;

    // a position before any range: a full bar
    sink.SetPosition(77);
    EXPECT_EQ(BarPos(wnd), 100);
    EXPECT_EQ(Caption(wnd), "Importing DVD ...  [100%]");

    const uint64_t kTotal = 6ull << 32;
    sink.SetRange(kTotal);
    EXPECT_EQ(sink.GetRange(), kTotal);
    EXPECT_EQ(sink.GetPosition(), 0u);
    sink.Advance(kTotal / 4);
    EXPECT_EQ(BarPos(wnd), 25);
    EXPECT_EQ(Caption(wnd), "Importing DVD ...  [25%]");
    sink.Advance(kTotal / 4);
    EXPECT_EQ(sink.GetPosition(), kTotal / 2);
    EXPECT_EQ(Caption(wnd), "Importing DVD ...  [50%]");

    // beyond the total: the caption says so, the bar stops at its end
    sink.SetPosition(kTotal / 2 * 3);
    EXPECT_EQ(Caption(wnd), "Importing DVD ...  [150%]");
    EXPECT_EQ(BarPos(wnd), 100);

    sink.SetText("Reading VTS_01_0.IFO");
    EXPECT_STREQ(sink.GetText(), "Reading VTS_01_0.IFO");
    CString status;
    wnd.GetDlgItem(CProgressDlg::IDC_PROGRESS_STATUS)->GetWindowText(status);
    EXPECT_STREQ(status, "Reading VTS_01_0.IFO");
    EXPECT_FALSE(sink.IsCancelled());
}

TEST_F(DvdProgressWndTest, WithoutButtonsEscapeDoesNotCancel)
{
    CDvdProgressWnd wnd;
    wnd.m_bRememberPosition = false;
    ASSERT_TRUE(wnd.Create("Saving project ... ", true, false, false));
    CDvdProgress& sink = wnd;
    sink.SetRange(10);
    wnd.PostMessage(WM_CHAR, VK_ESCAPE, 1);
    sink.SetPosition(5);
    EXPECT_FALSE(sink.IsCancelled());

    CDvdProgressWnd cancellable;
    cancellable.m_bRememberPosition = false;
    ASSERT_TRUE(cancellable.Create("Exporting DVD ... ", true, true, true));
    CDvdProgress& other = cancellable;
    other.SetRange(10);
    cancellable.PostMessage(WM_CHAR, VK_ESCAPE, 1);
    other.SetPosition(5);
    EXPECT_TRUE(other.IsCancelled());
}

// The engine reports every sector it copies. Positions that come faster
// than the interval and leave the percentage as it is take the messages at
// most once an interval; a new percentage is shown and painted at once; a
// cancel is still answered while the positions come.
TEST_F(DvdProgressWndTest, PositionsInATightLoopLookAtTheQueueOnceAnInterval)
{
    CDvdProgressWnd wnd;
    wnd.m_bRememberPosition = false;
    ASSERT_TRUE(wnd.Create("Exporting DVD ... ", true, true, true));
    CDvdProgress& sink = wnd;
    const uint64_t kTotal = 1ull << 40;
    sink.SetRange(kTotal);
    sink.Advance(1);
    kxgui::PumpUntilIdle();

    // A message of the thread's own waits in the queue until the window
    // takes the messages.
    const DWORD thread = ::GetCurrentThreadId();
    auto waiting = []
    {
        MSG msg;
        return ::PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE) != FALSE;
    };
    ASSERT_TRUE(::PostThreadMessageA(thread, WM_APP, 0, 0));
    const uint64_t nFrequency = kx::MonotonicFrequency();
    ASSERT_GT(nFrequency, 0u);
    const uint64_t nStart = kx::MonotonicTicks();
    uint64_t nElapsedMs = 0;
    int nPositions = 0;
    int nPumps = 0;
    while (nPositions < 2000 || nElapsedMs < 300)
    {
        sink.Advance(1);
        ++nPositions;
        if (!waiting())
        {
            ++nPumps;
            ASSERT_TRUE(::PostThreadMessageA(thread, WM_APP, 0, 0));
        }
        nElapsedMs = (kx::MonotonicTicks() - nStart) * 1000 / nFrequency;
    }
    EXPECT_EQ(Caption(wnd), "Exporting DVD ...  [0%]");
    EXPECT_GE(nPumps, 1) << "the window never took the messages in " << nElapsedMs << " ms";
    EXPECT_LE(nPumps, int(nElapsedMs / CPumpSchedule::kIntervalMs) + 1)
        << nPositions << " positions in " << nElapsedMs << " ms";

    // a new percentage: the bar and the caption show it, and the messages
    // are taken in the same call
    ASSERT_TRUE(waiting());
    sink.SetPosition(kTotal / 2);
    EXPECT_FALSE(waiting());
    EXPECT_EQ(Caption(wnd), "Exporting DVD ...  [50%]");
    EXPECT_EQ(BarPos(wnd), 50);

    wnd.PostMessage(WM_COMMAND, CProgressDlg::IDC_PROGRESS_CANCEL);
    EXPECT_TRUE(kxgui::PumpUntil([&] { return sink.IsCancelled(); }, 5000, [&] { sink.Advance(1); }))
        << "the cancel was not taken while the positions came";
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE))
    {
    }
}

} // namespace
