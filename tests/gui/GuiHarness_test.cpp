/*
 * Tests for the harness itself. A fixture opens a 200x120 window whose procedure paints four
 * coloured quadrants and writes clicks, keys and characters into a global record that is reset for
 * each test. The tests check three things. First, that both capture paths show that painting.
 * Second, that real, scripted and played input reaches the window or a hand-written tracking loop
 * in order, held back by gates where asked. Third, that pumps stop where they say, that LoopSteps
 * and DialogAnswerer drive a message box's modal loop, and that the PNG encoder lays out its
 * bytes.
 */
#include "tests/gui/GuiHarness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// What the window procedure saw; lastClick starts at (-1, -1) so a test can tell that no
// button-down arrived at all.
struct Recorded
{
    POINT lastClick = {-1, -1};
    WPARAM clickFlags = 0;
    int buttonUps = 0;
    WORD lastKey = 0;
    bool shiftHeldAtKey = false;
    std::string typed;
};
// Global because RecordingProc has no per-window state; SetUp resets it so one test's input never
// shows in the next.
Recorded g_rec;

// Four solid quadrants: red, green, blue, white.
void PaintQuadrants(HWND hWnd, HDC dc)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    // For the fixture's 200x120 client area mx is 100 and my is 60, so each quadrant is 100x60 and
    // red covers 6000 pixels, the count the capture test expects.
    int mx = rc.right / 2, my = rc.bottom / 2;
    const struct
    {
        RECT r;
        COLORREF c;
    } parts[] = {
        {{0, 0, mx, my}, RGB(255, 0, 0)},
        {{mx, 0, rc.right, my}, RGB(0, 255, 0)},
        {{0, my, mx, rc.bottom}, RGB(0, 0, 255)},
        {{mx, my, rc.right, rc.bottom}, RGB(255, 255, 255)},
    };
    for (const auto& p : parts)
    {
        HBRUSH b = CreateSolidBrush(p.c);
        FillRect(dc, &p.r, b);
        DeleteObject(b);
    }
}

// Paints on both WM_PAINT and WM_PRINTCLIENT so the screen capture and the WM_PRINT capture see
// the same image.
LRESULT CALLBACK RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        PaintQuadrants(hWnd, dc);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: PaintQuadrants(hWnd, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_LBUTTONDOWN:
        // Through short so a coordinate left of or above the client area under capture keeps its
        // sign instead of becoming a large unsigned value.
        g_rec.lastClick = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        g_rec.clickFlags = wParam;
        return 0;
    case WM_LBUTTONUP: ++g_rec.buttonUps; return 0;
    case WM_KEYDOWN:
        g_rec.lastKey = static_cast<WORD>(wParam);
        // GetKeyState reports the state as of this message, so it shows whether real input held
        // Shift when the key came; the high bit means down.
        g_rec.shiftHeldAtKey = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        return 0;
    // Narrowed to char, which the ASCII text the tests type survives.
    case WM_CHAR: g_rec.typed += static_cast<char>(wParam); return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class GuiHarnessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_rec = Recorded();
        m_hWnd = kxgui::CreateTestWindow(200, 120, "Harness", RecordingProc);
        ASSERT_NE(m_hWnd, nullptr);
        // Forces a synchronous WM_PAINT so the quadrants are on screen before any test captures;
        // the pump then drains what showing the window queued.
        InvalidateRect(m_hWnd, nullptr, TRUE);
        UpdateWindow(m_hWnd);
        kxgui::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Pumped after destruction so its messages are handled before the next test's window
        // exists.
        DestroyWindow(m_hWnd);
        kxgui::PumpUntilIdle();
    }
    HWND m_hWnd = nullptr;
};

TEST_F(GuiHarnessTest, BothCapturesShowWhatTheWindowPainted)
{
    // The same checks over the WM_PRINT capture and the screen capture; the trace names which one
    // failed.
    for (bool screen : {false, true})
    {
        SCOPED_TRACE(screen ? "screen" : "print");
        kxgui::PixelBuffer img = screen ? kxgui::CaptureScreen(m_hWnd) : kxgui::CaptureWindow(m_hWnd);
        ASSERT_EQ(img.width, 200);
        ASSERT_EQ(img.height, 120);
        EXPECT_EQ(img.At(10, 10), RGB(255, 0, 0));
        EXPECT_EQ(img.At(190, 10), RGB(0, 255, 0));
        EXPECT_EQ(img.At(10, 110), RGB(0, 0, 255));
        EXPECT_EQ(img.At(190, 110), RGB(255, 255, 255));
        EXPECT_EQ(img.CountColor(RGB(255, 0, 0), RECT{0, 0, 200, 120}), 100 * 60);
    }
    kxgui::PixelBuffer whole = kxgui::CaptureScreen(m_hWnd, false);
    // The whole window includes the frame, so it is wider than the 200-pixel client area.
    EXPECT_GT(whole.width, 200);
    EXPECT_FALSE(kxgui::SaveArtifact(whole, "harness_quadrants.png").empty());
}

TEST_F(GuiHarnessTest, ClickArrivesAtTheClientPoint)
{
    kxgui::Click(m_hWnd, POINT{30, 20});
    EXPECT_EQ(g_rec.lastClick.x, 30);
    EXPECT_EQ(g_rec.lastClick.y, 20);
}

TEST_F(GuiHarnessTest, KeysChangeTheKeyStateAndTextArrivesAsCharacters)
{
    // Shift is held around Q, yet it must be up again once PressKey returns, as the check on the
    // live key state shows.
    kxgui::PressKey('Q', false, false, true);
    EXPECT_EQ(g_rec.lastKey, 'Q');
    EXPECT_TRUE(g_rec.shiftHeldAtKey);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    g_rec.typed.clear();
    kxgui::TypeText("ab1");
    EXPECT_EQ(g_rec.typed, "ab1");
}

TEST_F(GuiHarnessTest, ScriptedInputHoldsKeysOverClicksAndTheFilterSeesItFirst)
{
    // Send queues everything at once and pumps nothing, so the click is not recorded until the
    // pump below.
    kxgui::InputScript()
        .KeyDown(VK_SHIFT)
        .MoveTo(m_hWnd, POINT{40, 30})
        .ButtonDown()
        .MoveTo(m_hWnd, POINT{60, 30})
        .ButtonUp()
        .KeyUp(VK_SHIFT)
        .Key('Z')
        .Send();
    // nothing is pumped until the caller pumps
    EXPECT_EQ(g_rec.lastClick.x, -1);
    std::vector<UINT> filtered;
    kxgui::PumpUntilIdle(
        [&filtered](MSG& msg)
        {
            filtered.push_back(msg.message);
            // Returning true for WM_KEYDOWN keeps Z from RecordingProc, so lastKey stays 0
            // although the filter saw the key.
            return msg.message == WM_KEYDOWN; // swallowed before dispatch
        });
    EXPECT_EQ(g_rec.lastClick.x, 40);
    // MK_SHIFT is set because the Shift press was sent before the button went down.
    EXPECT_TRUE(g_rec.clickFlags & MK_SHIFT);
    EXPECT_EQ(g_rec.buttonUps, 1);
    EXPECT_EQ(g_rec.lastKey, 0);
    EXPECT_NE(std::find(filtered.begin(), filtered.end(), static_cast<UINT>(WM_KEYDOWN)), filtered.end());
}

TEST_F(GuiHarnessTest, PlayedInputReachesAModalLoopInOrder)
{
    // A tracking loop as a drag runs it: capture, read each message as it
    // comes, end on release (bounded here, as no test may wait for ever).
    kxgui::InputScript input;
    input.MoveTo(m_hWnd, POINT{40, 30}).ButtonDown().MoveTo(m_hWnd, POINT{90, 60}).ButtonUp();
    input.Play();
    // Capture makes the mouse messages come to this window wherever the cursor is, as in a drag
    // loop.
    SetCapture(m_hWnd);
    std::vector<UINT> seen;
    POINT ptCursorAtMove = {-1, -1};
    bool released = false;
    const DWORD start = GetTickCount();
    while (!released && GetTickCount() - start < 5000)
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        // Only the move to client x 90 is counted; earlier or coalesced moves are ignored.
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP ||
            (msg.message == WM_MOUSEMOVE && LOWORD(msg.lParam) == 90))
        {
            seen.push_back(msg.message);
            if (msg.message == WM_MOUSEMOVE)
                GetCursorPos(&ptCursorAtMove);
        }
        // The release ends the loop and is not dispatched; everything else is dispatched so the
        // window keeps painting.
        released = msg.message == WM_LBUTTONUP;
        if (!released)
            DispatchMessageA(&msg);
    }
    ReleaseCapture();
    EXPECT_TRUE(released) << "the played button release";
    // Waiting lets the helper thread finish before the results are checked and before the script
    // is destroyed.
    input.Wait();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(seen[1], static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(seen.back(), static_cast<UINT>(WM_LBUTTONUP));
    POINT ptExpected = {90, 60};
    ClientToScreen(m_hWnd, &ptExpected);
    // When the loop took the move, the cursor stood at that move's point in screen coordinates, so
    // the player had not already moved on.
    EXPECT_EQ(ptCursorAtMove.x, ptExpected.x);
    EXPECT_EQ(ptCursorAtMove.y, ptExpected.y);
}

TEST_F(GuiHarnessTest, PlayedInputHeldBackUntilTheLoopGotThatFar)
{
    // The release waits for the test to have seen the move: however slow the
    // loop, the move is never outrun.
    std::atomic<bool> moveSeen{false};
    kxgui::InputScript input;
    input.MoveTo(m_hWnd, POINT{40, 30})
        .ButtonDown()
        .MoveTo(m_hWnd, POINT{90, 60})
        .Until([&moveSeen] { return moveSeen.load(); }, "the move to be seen")
        .ButtonUp();
    // No pause between steps, so only the gate keeps the release behind the move.
    input.Play(0);
    std::vector<UINT> seen;
    bool releasedEarly = false;
    const DWORD start = GetTickCount();
    while ((seen.empty() || seen.back() != WM_LBUTTONUP) && GetTickCount() - start < 5000)
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        // The loop stalls 300 ms before opening the gate; a release sent regardless would be
        // queued by then and found by the non-removing peek.
        if (msg.message == WM_MOUSEMOVE && LOWORD(msg.lParam) == 90 && !moveSeen)
        {
            // Slower than the player: anything it sent too early is queued by now.
            Sleep(300);
            MSG up;
            releasedEarly = PeekMessageA(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE);
            seen.push_back(msg.message);
            // Opens the gate; it is atomic because the condition reads it on the helper thread.
            moveSeen = true;
        }
        else if (msg.message == WM_LBUTTONUP)
            seen.push_back(msg.message);
        else
            DispatchMessageA(&msg);
    }
    input.Wait();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_FALSE(releasedEarly);
}

TEST_F(GuiHarnessTest, AConditionThatNeverHoldsFailsTheScriptButTheRestIsSent)
{
    kxgui::InputScript input;
    // The condition never holds, so after the gate's limit the rest is sent anyway and Wait
    // reports a failure whose text must contain the quoted phrase.
    input.MoveTo(m_hWnd, POINT{40, 30}).Until([] { return false; }, "a step that never comes").Key('Q');
    input.Play(0);
    EXPECT_NONFATAL_FAILURE(input.Wait(), "in vain for a step that never comes");
    // The key queued after the gate still arrives even though the gate gave up.
    EXPECT_TRUE(kxgui::PumpUntilMessage([](const MSG& msg) { return msg.message == WM_KEYDOWN && msg.wParam == 'Q'; }))
        << "the key after the condition";
}

TEST_F(GuiHarnessTest, PumpingForAMessageStopsAtItOrGivesUp)
{
    const UINT kAwaited = WM_APP + 7;
    // PumpUntilMessage dispatches one message at a time, so it stops right after the awaited one
    // and leaves WM_APP + 8 queued.
    PostMessageA(m_hWnd, WM_APP + 6, 0, 0);
    PostMessageA(m_hWnd, kAwaited, 0, 0);
    PostMessageA(m_hWnd, WM_APP + 8, 0, 0);
    std::vector<UINT> dispatched;
    EXPECT_TRUE(kxgui::PumpUntilMessage(
        [&](const MSG& msg)
        {
            dispatched.push_back(msg.message);
            return msg.message == kAwaited;
        }));
    EXPECT_EQ(dispatched, (std::vector<UINT>{WM_APP + 6, kAwaited}));
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, m_hWnd, WM_APP + 8, WM_APP + 8, PM_NOREMOVE)) << "the later message stays queued";
    // No further awaited message is posted, so the 200 ms limit runs out and it returns false.
    EXPECT_FALSE(kxgui::PumpUntilMessage([&](const MSG& m) { return m.message == kAwaited; }, 200));
}

// A message box runs a modal loop of the system's that the test only
// reaches through the steps.
const char kBoxCaption[] = "Loop steps";

// Found by caption; null once the box has closed.
HWND FindBox()
{
    return FindWindowA(nullptr, kBoxCaption);
}

TEST(LoopSteps, ActInsideTheLoopOnceTheStateHolds)
{
    bool shownAtAct = false;
    // The fail-safe closes the box so a failing test does not hang in MessageBoxA.
    kxgui::LoopSteps steps([] { PostMessageA(FindBox(), WM_CLOSE, 0, 0); });
    steps
        .When(
            "the box shown", [] { return FindBox() != nullptr && IsWindowVisible(FindBox()); },
            [&shownAtAct]
            {
                shownAtAct = IsWindowVisible(FindBox()) != FALSE;
                // The posted command ends the box with IDNO, which MessageBoxA then returns.
                PostMessageA(FindBox(), WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
            })
        .EndsWhen("the box closed", [] { return FindBox() == nullptr; });
    EXPECT_EQ(MessageBoxA(nullptr, "Answered from inside", kBoxCaption, MB_YESNOCANCEL), IDNO);
    EXPECT_TRUE(shownAtAct);
    EXPECT_TRUE(steps.AllRan());
    EXPECT_FALSE(steps.TimedOut());
}

TEST(LoopSteps, AWaitThatRunsOutFailsNamingItAndTheFailSafeEndsTheLoop)
{
    const struct
    {
        const char* name;
        bool ready;
        const char* failure;
    } cases[] = {
        {"the state never comes", false, "the state that never comes"},
        {"the step leaves the loop running", true, "the box closed by the step"},
    };
    // First case: the state never holds and the 300 ms wait is named. Second: the step runs but
    // does nothing, so the box is still open 300 ms later and the end condition is named.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int result = 0;
        bool timedOut = false;
        EXPECT_NONFATAL_FAILURE(
            {
                kxgui::LoopSteps steps([] { PostMessageA(FindBox(), WM_CLOSE, 0, 0); }, 300);
                const bool ready = c.ready;
                steps
                    .When(
                        "the state that never comes", [ready] { return ready; }, [] {})
                    .EndsWhen("the box closed by the step", [] { return FindBox() == nullptr; });
                result = MessageBoxA(nullptr, "Never answered", kBoxCaption, MB_OKCANCEL);
                timedOut = steps.TimedOut();
            },
            c.failure);
        // Both cases end through the fail-safe's WM_CLOSE, which a box with a Cancel button
        // answers with IDCANCEL.
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(timedOut);
    }
}

TEST(DialogAnswerer, AnswersMessageBoxesAndRecordsTheirText)
{
    kxgui::DialogAnswerer answerer(IDNO);
    int r1 = MessageBoxA(nullptr, "Save changes?", "Kestrelux", MB_YESNOCANCEL);
    int r2 = MessageBoxA(nullptr, "Second", "Other", MB_YESNO);
    EXPECT_EQ(r1, IDNO);
    EXPECT_EQ(r2, IDNO);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    // Each entry is "caption|text", in the order the boxes appeared.
    EXPECT_EQ(answerer.Seen()[0], "Kestrelux|Save changes?");
    EXPECT_EQ(answerer.Seen()[1], "Other|Second");
}

TEST(DialogAnswerer, ACallbackDecidesPerDialog)
{
    std::vector<HWND> boxes;
    kxgui::DialogAnswerer answerer(
        [&boxes](HWND hDlg)
        {
            boxes.push_back(hDlg);
            char text[64] = "";
            GetDlgItemTextA(hDlg, 0xFFFF, text, sizeof(text));
            // The callback reads the box's own text and picks the answer from it, so each box gets
            // a different answer.
            return std::string(text).find("Save") != std::string::npos ? IDYES : IDNO;
        });
    EXPECT_EQ(MessageBoxA(nullptr, "Save changes?", "A", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Discard?", "B", MB_YESNO), IDNO);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0], nullptr);
}

TEST(PngEncoder, WritesChunksAroundStoredScanlines)
{
    kxgui::PixelBuffer img;
    img.width = 2;
    img.height = 1;
    // Pixels are 0x00RRGGBB, so the RGB triples in the data come out as 11 22 33 and A0 B0 C0.
    img.pixels = {0x00112233, 0x00A0B0C0};
    std::vector<uint8_t> png = kxgui::EncodePng(img);
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 8 signature bytes, a 25-byte IHDR chunk (length, type, 13 data bytes, CRC) and the 12-byte
    // IEND chunk.
    ASSERT_GT(png.size(), 8u + 25u + 12u);
    EXPECT_EQ(std::memcmp(png.data(), sig, 8), 0);
    // IHDR: length 13, width 2, height 1, depth 8, colour type 2.
    const uint8_t ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(png.data() + 8, ihdr, sizeof(ihdr)), 0);
    // The IEND chunk is always these twelve bytes (its CRC is fixed).
    const uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(std::memcmp(png.data() + png.size() - 12, iend, 12), 0);
    // The one stored block holds the filter byte and the RGB triples.
    const uint8_t row[] = {0x01, 7, 0, 0xF8, 0xFF, 0, 0x11, 0x22, 0x33, 0xA0, 0xB0, 0xC0};
    const uint8_t* idat = png.data() + 8 + 25 + 8; // past IHDR and the IDAT header
    // 0x78 is the zlib header's first byte; the stored block starts after the two-byte header.
    EXPECT_EQ(idat[0], 0x78);
    EXPECT_EQ(std::memcmp(idat + 2, row, sizeof(row)), 0);
}

} // namespace
