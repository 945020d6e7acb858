// The log pane under Wine: what each sink call shows and writes, the line
// limit with the user's place kept, the summary box, copying and clearing,
// and a worker thread reporting while the window's thread appends.
#include "DvdGui/source/LogCtrl.h"

#include "DvdGui/core/AppLog.h"
#include "DvdGui/source/Resource.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/ControlStage.h"
#include "tests/support/PopupStage.h"
#include "tests/support/ScratchFolder.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{

// Style every pane in these tests is created with: multi-line, read-only, and scrolling on its own
// in both directions. The copying test checks that ES_READONLY is still set after the log is
// cleared.
const DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                         ES_AUTOHSCROLL | ES_NOHIDESEL | ES_READONLY;
// Text the summary box must contain. It is matched as a substring of what the answerer saw, so a
// caption or other text around it does not matter.
const char kLogSummary[] = "There were problems performing the operation. Please examine the log for details.";

class LogCtrlTest : public ::testing::Test
{
protected:
    // The scratch folder becomes the current directory before any pane exists, so every pane's
    // "kestrelux.log" lands there and starts empty. The old directory is saved so TearDown can
    // restore it.
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.Created());
        // The popup-menu test needs a paint manager. Turning animation off lets the menu take keys
        // as soon as it appears.
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        // the menu takes keys only once it is shown in full
        g_nDefaultAnimationKind = CExtPopupAnimation::AnimationNone;
        ::GetCurrentDirectoryA(MAX_PATH, m_oldDir);
        ASSERT_TRUE(::SetCurrentDirectoryA(m_scratch.Path().c_str()));
        HWND hHost = kxgui::CreateTestWindow(520, 300, "Log pane");
        ASSERT_NE(hHost, nullptr);
        m_host.Attach(hHost);
        // 400 is the limit the main frame uses, and the line-limit test counts against it.
        MakePane(400);
    }
    // g_pLog is cleared before the pane is destroyed, so no later LogError reaches a freed sink.
    // The pane goes before its host window.
    void TearDown() override
    {
        g_pLog = nullptr;
        m_log.reset();
        ::DestroyWindow(m_host.Detach());
        ::SetCurrentDirectoryA(m_oldDir);
    }

    // The old pane is unhooked and destroyed before the new one is built, so it lets go of the log
    // file first. Otherwise the new pane would find the file taken and write nothing, as the
    // second-pane test shows.
    void MakePane(int nMaxLines)
    {
        g_pLog = nullptr;
        m_log.reset();
        m_log = std::make_unique<CLogCtrl>(nMaxLines);
        ASSERT_TRUE(m_log->Create(&m_host, 0xFFFFFFFF, CRect(0, 0, 520, 300), kPaneStyle));
        g_pLog = m_log.get();
    }

    std::string PaneText() const
    {
        CString text;
        m_log->GetWindowText(text);
        return std::string(text);
    }
    // Binary mode keeps each "\r\n" as two bytes, so file expectations compare byte for byte.
    std::string FileText() const
    {
        std::ifstream in("kestrelux.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Reads the format of the one character at nPos by selecting it. This moves the pane's
    // selection as a side effect.
    CHARFORMATA FormatAt(long nPos)
    {
        m_log->SetSel(nPos, nPos + 1);
        CHARFORMATA cf = {};
        cf.cbSize = sizeof(cf);
        m_log->GetSelectionCharFormat(cf);
        return cf;
    }

    kxtest::ScratchFolder m_scratch;
    char m_oldDir[MAX_PATH] = {};
    CWnd m_host;
    std::unique_ptr<CLogCtrl> m_log;
};

TEST_F(LogCtrlTest, EachSinkCallShowsAndWritesItsMessage)
{
    const struct
    {
        const char* name;
        std::function<void(CLogCtrl&)> call;
        const char* pane;
        const char* file;
        COLORREF firstColor;
        bool bold;
        // For the error case the pane text is "x (12:a.cpp)". Index 1 is the space after "x", so
        // the message is red and the location part is black.
        long blackFrom; // first character drawn in black, -1: all of it
    } cases[] = {
        {"error", [](CLogCtrl&) { g_pLog->ReportError("x", "12:a.cpp"); }, "x (12:a.cpp)\r\n", "x (12:a.cpp)\r\n",
         RGB(200, 0, 0), false, 1},
        {"warning", [](CLogCtrl&) { g_pLog->ReportWarning("w", "3:b.cpp"); }, "w (3:b.cpp)\r\n", "w (3:b.cpp)\r\n",
         RGB(255, 128, 0), false, 1},
        {"information", [](CLogCtrl&) { g_pLog->ReportInfo("i", "5:c.cpp"); }, "i\r\n", "i\r\n", RGB(0, 0, 0), false,
         -1},
        {"bare error", [](CLogCtrl&) { g_pLog->ReportError("e", nullptr); }, "e\r\n", "e\r\n", RGB(200, 0, 0), false,
         -1},
        {"cancel", [](CLogCtrl&) { g_pLog->ReportCancel(); }, "Operation canceled.\r\n", "Operation canceled\r\n",
         RGB(0, 0, 0), true, -1},
        {"heading", [](CLogCtrl& l) { l.AppendText("\r\nImporting DVD...\r\n", RGB(0, 0, 0), true); },
         "\r\nImporting DVD...\r\n", "", RGB(0, 0, 0), true, -1},
    };
    // The cases share one pane and one file. Each case is checked only against the text it adds
    // after the snapshot taken before it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string paneBefore = PaneText();
        const std::string fileBefore = FileText();
        c.call(*m_log);
        // on disc before the call returned
        EXPECT_EQ(FileText(), fileBefore + c.file);
        const std::string pane = PaneText();
        ASSERT_EQ(pane, paneBefore + c.pane);
        const long nStart = long(paneBefore.size());
        // The heading starts with "\r\n", so its format is read at offset 2, the "I" of
        // "Importing", rather than on the line break.
        const CHARFORMATA first = FormatAt(nStart + (c.pane[0] == '\r' ? 2 : 0));
        EXPECT_EQ(first.crTextColor, c.firstColor);
        EXPECT_EQ((first.dwEffects & CFE_BOLD) != 0, c.bold);
        if (c.blackFrom >= 0)
        {
            EXPECT_EQ(FormatAt(nStart + c.blackFrom).crTextColor, RGB(0, 0, 0));
        }
    }
    // The five sink calls (error, warning, information, bare error, cancel) each add a record
    // entry. AppendText adds none.
    EXPECT_TRUE(m_log->HasError());
    EXPECT_TRUE(m_log->IsCancelled());
    EXPECT_EQ(m_log->GetEntries().GetSize(), 5u);
}

// A second program in the same folder finds the log taken: it leaves the
// first program's lines alone and writes none of its own; the next start
// after both empties the file.
TEST_F(LogCtrlTest, ASecondPaneNeverEmptiesTheLogAnotherIsWriting)
{
    g_pLog->ReportError("first", nullptr);
    ASSERT_EQ(FileText(), "first\r\n");
    {
        // Built without Create while the first pane holds the file. Constructing it must neither
        // empty the file nor get a line into it.
        CLogCtrl second(400);
        EXPECT_EQ(FileText(), "first\r\n");
        CDvdLog& secondSink = second;
        secondSink.ReportError("second", nullptr);
        g_pLog->ReportInfo("still the first", nullptr);
        EXPECT_EQ(FileText(), "first\r\nstill the first\r\n");
    }
    // readers are let in while it is written
    std::ifstream reader("kestrelux.log", std::ios::binary);
    // The file is still open in the first pane.
    EXPECT_TRUE(reader.is_open());
    reader.close();
    // MakePane releases the old pane first, so the new one finds the file free and empties it.
    MakePane(400);
    EXPECT_EQ(FileText(), "");
    g_pLog->ReportWarning("again", "1:a.cpp");
    EXPECT_EQ(FileText(), "again (1:a.cpp)\r\n");
}

TEST_F(LogCtrlTest, TheLineLimitDropsTheOldestLinesAndKeepsTheUsersPlace)
{
    // the empty line after the last line break counts: 399 lines of text
    // and that one make the 400
    for (int i = 1; i <= 399; ++i)
        m_log->AppendText(("line " + std::to_string(i) + "\r\n").c_str(), 0, false);
    // 399 appended lines plus the empty line after the last break make exactly 400, the limit, so
    // nothing has been dropped yet.
    EXPECT_EQ(m_log->GetLineCount(), 400);
    EXPECT_EQ(PaneText().rfind("line 1\r\n", 0), 0u);

    // the user selected a line: it stays selected as the text moves up
    const long nAt = long(PaneText().find("line 200\r\n"));
    m_log->SetSel(nAt, nAt + 8);
    m_log->AppendText("line 400\r\n", 0, false);
    EXPECT_EQ(m_log->GetLineCount(), 400);
    EXPECT_EQ(PaneText().rfind("line 2\r\n", 0), 0u);
    EXPECT_STREQ(m_log->GetSelText(), "line 200");

    // one line goes per append, however many lines it brought
    m_log->AppendText("a\r\nb\r\nc\r\n", 0, false);
    // Three lines come in and only one goes: 400 + 3 - 1 = 402.
    EXPECT_EQ(m_log->GetLineCount(), 402);
    EXPECT_EQ(PaneText().rfind("line 3\r\n", 0), 0u);
    EXPECT_STREQ(m_log->GetSelText(), "line 200");
    m_log->AppendText("d", 0, false);
    EXPECT_EQ(m_log->GetLineCount(), 401);
    EXPECT_EQ(PaneText().rfind("line 4\r\n", 0), 0u);

    // a selection in the first line moves to the start as the line goes
    m_log->SetSel(2, 4);
    m_log->AppendText("e\r\n", 0, false);
    long nFrom = -1, nTo = -1;
    m_log->GetSel(nFrom, nTo);
    EXPECT_EQ(nFrom, 0);
    EXPECT_EQ(nTo, 0);
}

TEST_F(LogCtrlTest, ThePaneFollowsOnlyWhenTheCaretIsAtTheEnd)
{
    for (int i = 1; i <= 100; ++i)
        m_log->AppendText(("line " + std::to_string(i) + "\r\n").c_str(), 0, false);
    // After 100 appends the caret is at the end and the view has followed it. In a 300-pixel pane
    // the top visible line is well past 50.
    const int nFollowing = m_log->GetFirstVisibleLine();
    EXPECT_GT(nFollowing, 50);

    m_log->AppendText("more\r\n", 0, false);
    EXPECT_GE(m_log->GetFirstVisibleLine(), nFollowing);

    // scrolled up with a selection: the view stays where it is
    m_log->SetSel(20, 25);
    m_log->LineScroll(10 - m_log->GetFirstVisibleLine());
    const int nTop = m_log->GetFirstVisibleLine();
    for (int i = 0; i < 20; ++i)
        m_log->AppendText("later\r\n", 0, false);
    EXPECT_EQ(m_log->GetFirstVisibleLine(), nTop);
    long nFrom = 0, nTo = 0;
    m_log->GetSel(nFrom, nTo);
    EXPECT_EQ(nFrom, 20);
    EXPECT_EQ(nTo, 25);
}

TEST_F(LogCtrlTest, FinishShowsTheSummaryBoxOnlyAfterProblems)
{
    // Answers every message box with IDOK and keeps the text of each, so Finish cannot block the
    // test.
    kxgui::DialogAnswerer answerer(IDOK);
    g_pLog->ReportInfo("fine", nullptr);
    // Information and a cancel are not problems, so neither Finish brings up a box.
    g_pLog->Finish();
    g_pLog->ReportCancel();
    g_pLog->Finish();
    EXPECT_TRUE(answerer.Seen().empty());

    g_pLog->ReportWarning("careful", "1:w.cpp");
    g_pLog->Finish();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_NE(answerer.Seen()[0].find(kLogSummary), std::string::npos) << answerer.Seen()[0];
    // The summary ends the record, so a second Finish right after finds nothing and shows no box.
    EXPECT_EQ(m_log->GetEntries().GetSize(), 0u);
    g_pLog->Finish();
    EXPECT_EQ(answerer.Seen().size(), 1u);

    // a first attempt's problems dropped without a box
    g_pLog->ReportError("first attempt", nullptr);
    // Ends the record without a box. This clears the error flag and the entries, so the following
    // Finish stays quiet.
    m_log->ShowSummary(false);
    EXPECT_FALSE(m_log->HasError());
    EXPECT_EQ(m_log->GetEntries().GetSize(), 0u);
    g_pLog->Finish();
    EXPECT_EQ(answerer.Seen().size(), 1u);
    // the pane keeps its text
    EXPECT_NE(PaneText().find("first attempt"), std::string::npos);
}

// The import clears the error of a step it repaired while the thumbnail
// thread may be reporting into the same pane.
TEST_F(LogCtrlTest, TheErrorIsClearedWhileAWorkerReports)
{
    // The worker reports through the global sink while the window's thread keeps clearing the
    // error flag. This checks that ClearError and reports from another thread do not corrupt each
    // other.
    const int kReports = 2000;
    g_pLog->ReportWarning("careful", nullptr);
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < kReports; ++i)
                LogError("thumbnail", "1:t.cpp");
            done = true;
        });
    CDvdLog& log = *g_pLog;
    const DWORD start = ::GetTickCount();
    // Pumping lets the posted drain messages run. The 60-second cap turns a hang into a failure
    // instead of a stuck test.
    while (!done && ::GetTickCount() - start < 60000)
    {
        log.ClearError();
        kxgui::PumpUntilIdle();
    }
    // done is read before the join, so a timeout is still reported after the worker has been
    // joined.
    const bool bFinished = done;
    worker.join();
    ASSERT_TRUE(bFinished) << "the worker did not finish";
    // One more clear after the worker's last error, so the flag is known to be down.
    log.ClearError();
    EXPECT_FALSE(m_log->HasError());
    // only the error flag: the warning and every entry stay
    EXPECT_TRUE(m_log->HasWarning());
    // The count is 2000 worker errors plus the first warning. Clearing the error flag removes no
    // entries.
    EXPECT_EQ(m_log->GetEntries().GetSize(), uint32_t(kReports + 1));
    kxgui::DialogAnswerer answerer(IDOK);
    g_pLog->Finish();
}

TEST_F(LogCtrlTest, TheRecordIsClearedAfterTheSummaryBox)
{
    // The callback reads the warning flag while the box is up. This shows the record is cleared
    // only after the box is closed.
    bool bWarningWhileShown = false;
    kxgui::DialogAnswerer answerer(
        [&](HWND)
        {
            bWarningWhileShown = m_log->HasWarning();
            return IDOK;
        });
    g_pLog->ReportWarning("careful", nullptr);
    g_pLog->Finish();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_TRUE(bWarningWhileShown);
    EXPECT_FALSE(m_log->HasWarning());
    EXPECT_EQ(m_log->GetEntries().GetSize(), 0u);
}

TEST_F(LogCtrlTest, CopyingAndClearing)
{
    // The pane now holds "alpha\r\n" followed by "beta\r\n".
    m_log->AppendText("alpha\r\n", 0, false);
    g_pLog->ReportError("beta", nullptr);
    const std::string all = PaneText();

    // nothing selected: the whole log, the caret back at the start
    ASSERT_TRUE(kxtest::SetClipboardText(nullptr, "sentinel"));
    // With an empty selection, Copy Log takes the whole pane and puts the caret back at 0.
    m_log->SetSel(3, 3);
    m_log->SendMessage(WM_COMMAND, ID_LOG_COPY);
    EXPECT_EQ(kxtest::ClipboardText(), all);
    long nFrom = -1, nTo = -1;
    m_log->GetSel(nFrom, nTo);
    EXPECT_EQ(nFrom, 0);
    EXPECT_EQ(nTo, 0);

    // the edit command copies a selection only
    ASSERT_TRUE(kxtest::SetClipboardText(nullptr, "sentinel"));
    // The caret is still at 0 with nothing selected, so the edit copy leaves the sentinel in
    // place.
    m_log->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_EQ(kxtest::ClipboardText(), "sentinel");
    // Characters 0 to 5 are "alpha".
    m_log->SetSel(0, 5);
    m_log->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_EQ(kxtest::ClipboardText(), "alpha");

    // Ctrl+C typed in the pane comes before any accelerator
    ASSERT_TRUE(kxtest::SetClipboardText(nullptr, "sentinel"));
    m_log->SetSel(2, 2);
    kxgui::Activate(m_host.m_hWnd);
    m_log->SetFocus();
    kxgui::InputScript().KeyDown(VK_CONTROL).Key('C').KeyUp(VK_CONTROL).Send();
    // Pumping through WalkPreTranslateTree gives the pane's PreTranslateMessage the key first.
    // With only a caret at 2, Ctrl+C copies the whole log, just as Copy Log does.
    kxgui::PumpUntilIdle([](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; });
    EXPECT_EQ(kxtest::ClipboardText(), all);

    const std::string file = FileText();
    // Clearing empties the pane only. The file keeps every line written so far.
    m_log->SendMessage(WM_COMMAND, ID_LOG_CLEAR);
    EXPECT_EQ(PaneText(), "");
    EXPECT_EQ(FileText(), file);
    EXPECT_NE(file.find("beta"), std::string::npos);
    // still read-only for the user
    EXPECT_NE(m_log->GetStyle() & ES_READONLY, 0u);
}

TEST_F(LogCtrlTest, TheContextMenuOffersCopyAndClear)
{
    g_pLog->ReportInfo("something to clear", nullptr);
    kxgui::Activate(m_host.m_hWnd);
    // The click opens the pane's context menu, which is then found as the tracker's top popup.
    kxgui::Click(m_log->m_hWnd, {40, 40}, true);
    kxgui::PumpUntilIdle();
    CExtPopupMenuWnd* pMenu = CExtPopupMenuTracker::Instance().GetTopPopup();
    ASSERT_NE(pMenu, nullptr);
    ASSERT_EQ(pMenu->ItemGetCount(), 2);
    const struct
    {
        UINT id;
        const char* text;
    } items[] = {{ID_LOG_COPY, "&Copy Log to Clipboard"}, {ID_LOG_CLEAR, "&Clear Log"}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(pMenu->ItemGetCmdID(i), items[i].id);
        EXPECT_STREQ(pMenu->ItemGetText(i), items[i].text);
        EXPECT_TRUE(pMenu->ItemIsEnabled(i));
    }
    // Only the first item, Copy Log, shows an accelerator: Ctrl+C.
    EXPECT_STREQ(pMenu->ItemGetAccelText(0), "Ctrl+C");

    // Two Down presses land on the second item, Clear Log, and Return chooses it. The empty pane
    // afterwards confirms the choice.
    kxtest::PressMenuKey(VK_DOWN);
    kxtest::PressMenuKey(VK_DOWN);
    kxtest::PressMenuKey(VK_RETURN);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(CExtPopupMenuTracker::Instance().GetTopPopup(), nullptr);
    EXPECT_EQ(PaneText(), "");
}

TEST_F(LogCtrlTest, AWorkerReportsWhileTheWindowThreadAppends)
{
    const int kReports = 10000;
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            char text[32];
            for (int i = 0; i < kReports; ++i)
            {
                snprintf(text, sizeof text, "w%d", i);
                LogError(text, "1:t.cpp");
            }
            done = true;
        });
    const DWORD start = ::GetTickCount();
    while (!done && ::GetTickCount() - start < 120000)
    {
        // The window's thread appends and drains between the worker's posts. This mixes its own
        // texts into the same pane while the queue is being filled.
        m_log->AppendText("gui\r\n", 0, false);
        kxgui::PumpUntilIdle();
    }
    const bool bFinished = done;
    worker.join();
    ASSERT_TRUE(bFinished) << "the worker did not finish";
    // One last pump drains whatever the worker queued after the loop ended.
    kxgui::PumpUntilIdle();
    {
        kxgui::DialogAnswerer answerer(IDOK);
        g_pLog->Finish();
        EXPECT_EQ(answerer.Seen().size(), 1u);
    }

    // every worker line whole and in order in the file
    std::istringstream file(FileText());
    std::string line;
    int next = 0;
    // AppendText writes to the pane only, so the file holds worker lines alone. getline splits on
    // "\n", which leaves each line ending in "\r".
    while (std::getline(file, line))
    {
        ASSERT_EQ(line, "w" + std::to_string(next) + " (1:t.cpp)\r");
        ++next;
    }
    EXPECT_EQ(next, kReports);

    // the pane's worker lines follow each other
    std::istringstream pane(PaneText());
    int last = -1;
    while (std::getline(pane, line))
    {
        // The "gui" lines are skipped. The worker numbers must still run one after another,
        // wherever the window's texts fell between them.
        if (line.rfind("w", 0) != 0)
            continue;
        const int n = std::stoi(line.substr(1));
        if (last >= 0)
        {
            EXPECT_EQ(n, last + 1);
        }
        last = n;
    }
    EXPECT_EQ(last, kReports - 1);

    // With no sink installed, LogError must simply return. The test passes if the call does not
    // crash.
    g_pLog = nullptr;
    LogError("nobody listens", nullptr);
}

TEST_F(LogCtrlTest, Screenshot)
{
    m_log->AppendText("\r\nImporting DVD...\r\n", RGB(0, 0, 0), true);
    g_pLog->ReportError("Can't read VTS_01_1.VOB", "812:VobFile.cpp");
    g_pLog->ReportWarning("Cell 3 of title 2 is shorter than its VOBUs", "95:VobCell.cpp");
    g_pLog->ReportInfo("4 title sets read", nullptr);
    kxgui::PumpUntilIdle();
    // The capture is taken after pumping, so every queued text has been drawn.
    const kxgui::PixelBuffer shot = kxgui::CaptureScreen(m_log->m_hWnd);
    ASSERT_FALSE(shot.IsEmpty());
    // error red and warning orange both reach the screen
    EXPECT_GT(shot.CountColor(RGB(200, 0, 0), {0, 0, shot.width, shot.height}), 0);
    EXPECT_GT(shot.CountColor(RGB(255, 128, 0), {0, 0, shot.width, shot.height}), 0);
    kxgui::SaveArtifact(shot, "log_pane.png");
}

} // namespace
