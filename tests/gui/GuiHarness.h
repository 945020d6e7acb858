// Helpers for the Windows GUI tests: a top-level window to host what is under
// test, a message pump that runs until the queue is quiet, real input through
// SendInput, message boxes that answer themselves, and window captures that
// tests can probe and people can look at as PNG files.
//
// Plain Win32 only, so that the framework's own window layer can be tested
// with it without depending on itself.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kxgui
{

// A top-level overlapped window of the harness's own class whose client area
// is exactly width x height. Messages go to proc (DefWindowProc when null).
// The window is shown, brought to the foreground and painted once.
HWND CreateTestWindow(int width, int height, const char* title = "Kestrelux test", WNDPROC proc = nullptr);

// Dispatches messages (and the paints and timers they cause) until the queue
// has stayed empty for a few rounds. Returns false when WM_QUIT was seen; the
// quit is posted again so an outer loop still sees it.
bool PumpUntilIdle();
// The same with a filter that sees each message before it is dispatched and
// swallows it by returning true, as a program's own loop pre-translates.
bool PumpUntilIdle(const std::function<bool(MSG& msg)>& preTranslate);
// Dispatches the messages queued now, without waiting for a quiet queue:
// the pump for waiting on a window that keeps posting work (a playing
// video), where PumpUntilIdle would go on to its round cap before the
// caller could look again. Returns false when WM_QUIT was seen (posted
// again); pWork, when given, is set when anything but the polling of
// LoopSteps was dispatched.
bool PumpQueued(const std::function<bool(MSG& msg)>& preTranslate = nullptr, bool* pWork = nullptr);
// Pumps (through pump, or PumpUntilIdle when none is given) until done
// holds, waking on each message so that timers are served; false when it
// still does not hold after limitMs.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 5000, const std::function<void()>& pump = nullptr);
// Dispatches messages one at a time until seen holds for one just
// dispatched; false when none did within limitMs or WM_QUIT came first (the
// quit is posted again for an outer loop).
bool PumpUntilMessage(const std::function<bool(const MSG& msg)>& seen, DWORD limitMs = 5000);

// Acts from inside a message loop the test cannot reach into: the modal loop
// under test, entered by the call that follows the set-up. A thread timer
// polls the state each step is meant for and runs the step once it holds, so
// that input goes out only once the menu, window or dialog it is for is
// there and the loop has started. When a step's state has not come within
// limitMs, or the loop has not ended (as EndsWhen tells) limitMs after the
// last step, the test fails naming what was waited for and failSafe runs to
// end the loop (close the menu, end the dialog): the test fails, it does not
// hang. Polling stops when this object goes, so keep it no longer than the
// loop when no EndsWhen is given.
class LoopSteps
{
public:
    explicit LoopSteps(std::function<void()> failSafe, DWORD limitMs = 5000);
    ~LoopSteps();
    LoopSteps(const LoopSteps&) = delete;
    LoopSteps& operator=(const LoopSteps&) = delete;

    // what names the state ready waits for (null ready: the loop is running).
    LoopSteps& When(std::string what, std::function<bool()> ready, std::function<void()> act);
    // The state in which the loop is over; once it holds after the last
    // step, polling stops.
    LoopSteps& EndsWhen(std::string what, std::function<bool()> ended);

    bool AllRan() const { return m_next == m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }
    UINT_PTR TimerId() const { return m_timer; }

private:
    struct Step
    {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    void Poll();
    void Stop();

    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::string m_endWhat = "the loop's end";
    std::function<bool()> m_ended;
    std::function<void()> m_failSafe;
    DWORD m_limitMs;
    DWORD m_since;
    UINT_PTR m_timer = 0;
    bool m_busy = false;
    bool m_timedOut = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Real input: the system's key state changes as for a user.
void MoveMouseTo(POINT screen);
void Click(HWND hWnd, POINT client, bool right = false);
void PressKey(WORD vk, bool withAlt = false, bool withCtrl = false, bool withShift = false);
void TypeText(const char* text);

// Real input built up step by step and sent in one go, without pumping:
// keys held over clicks, presses and releases apart, drags. The caller
// pumps afterwards (through its own loop when the program pre-translates).
//
// Play sends the steps from a helper thread instead, one at a time with a
// short pause between them, while the test thread sits in the modal loop
// under test: tracking loops read GetCursorPos and GetKeyState, which only
// real input moves, and they only return once the input has come.
//
// A loop that keeps only the newest of its waiting mouse moves skips a
// point the input outran on a busy machine. Until holds the steps after it
// back until the loop under test shows it got that far: the condition runs
// on the helper thread (so it reads what the loop sets through atomics),
// and once a few seconds have passed without it the rest is sent anyway,
// so that the loop still ends, and Wait reports what never came.
class InputScript
{
public:
    InputScript() = default;
    ~InputScript() { Wait(); }
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    InputScript& KeyDown(WORD vk);
    InputScript& KeyUp(WORD vk);
    InputScript& MoveTo(HWND hWnd, POINT client);
    InputScript& ButtonDown(bool right = false);
    InputScript& ButtonUp(bool right = false);
    InputScript& Key(WORD vk) { return KeyDown(vk).KeyUp(vk); }
    InputScript& Until(std::function<bool()> ready, std::string what);
    // Holds the steps after it back until the playing thread's loop has
    // taken the last move off its queue. A loop that notes the cursor when
    // its first message comes (a drag's start detection) has noted it then,
    // so the next move is measured from there and not swallowed with it.
    InputScript& UntilMoveTaken(std::string what);
    InputScript& Click(HWND hWnd, POINT client, bool right = false)
    {
        return MoveTo(hWnd, client).ButtonDown(right).ButtonUp(right);
    }
    void Send();
    // Starts playing the steps on the helper thread and returns at once.
    void Play(DWORD pauseMs = 30);
    // Returns once every played step has been sent.
    void Wait();

private:
    static constexpr DWORD kGateMs = 5000;
    struct Gate
    {
        size_t beforeStep;
        std::function<bool()> ready;
        std::string what;
    };
    static DWORD WINAPI PlayThread(LPVOID param);
    static LRESULT CALLBACK TakenMoveHook(int nCode, WPARAM wParam, LPARAM lParam);
    std::vector<INPUT> m_inputs;
    std::vector<Gate> m_gates;
    POINT m_screen = {0, 0};
    std::vector<INPUT> m_playing;
    std::vector<Gate> m_playingGates;
    std::string m_missed; // the first gate that ran out, set by the helper thread
    DWORD m_pauseMs = 0;
    std::atomic<bool> m_stop{false};
    HANDLE m_thread = nullptr;
    HHOOK m_hTakenMoveHook = nullptr;
    POINT m_sentCursor = {0, 0}; // where the last sent move put the cursor; helper thread only
};

// Brings a window to the foreground and gives it the focus (input from
// SendInput goes to the foreground window), and pumps until the window
// manager agrees; false when it did not within a few seconds.
bool Activate(HWND hWnd);
// The window is the foreground window and holds the focus itself or
// through one of its children: keys sent now reach it.
bool HasKeyboard(HWND hWnd);
// A window of this thread is in front: keys sent now come to this thread
// (to a menu's hook, say, while the menu's owner is in front).
bool KeysComeHere();

// While alive, every dialog box (class "#32770", e.g. a MessageBox) created
// on this thread is answered with `answer` (IDOK, IDYES, IDCANCEL...) as soon
// as it is activated. The texts of the boxes seen are kept in order. A
// message box still open a few seconds after its answer fails the test and
// is closed.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(int answer = IDOK);
    // The callback sees each dialog when it is activated (to fill in fields,
    // say) and returns the command to answer with, or 0 to leave it open.
    explicit DialogAnswerer(std::function<int(HWND dialog)> decide);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    int Answer() const { return m_answer; }
    // Caption and, for message boxes, the message text, "caption|text".
    const std::vector<std::string>& Seen() const { return m_seen; }

private:
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
    void Install();
    void WatchAnswered(HWND box, const std::string& caption, int answer);
    HHOOK m_hook = nullptr;
    int m_answer = IDOK;
    std::function<int(HWND)> m_decide;
    std::vector<std::string> m_seen;
    std::vector<std::pair<HWND, std::unique_ptr<LoopSteps>>> m_answered;
    DialogAnswerer* m_previous = nullptr;
};

// 32-bit pixels, top-down rows, each pixel 0x00RRGGBB.
struct PixelBuffer
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool IsEmpty() const { return pixels.empty(); }
    // As a COLORREF (0x00BBGGRR) so tests compare with RGB(...).
    COLORREF At(int x, int y) const;
    // Pixels of the given colour inside [left, right) x [top, bottom).
    int CountColor(COLORREF color, RECT area) const;
};

// A 32-bit top-down DIB section selected into a memory DC, for painting tests.
class DibCanvas
{
public:
    DibCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~DibCanvas();
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    // Flushes GDI and copies the bits.
    PixelBuffer Pixels() const;

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    const uint32_t* m_bits = nullptr;
};

// The window (client area only, or the whole window) as the window paints
// it into a DIB section: WM_PRINT with its children and background, the way
// PrintWindow asks.
PixelBuffer CaptureWindow(HWND hWnd, bool clientOnly = true);
// What the screen shows in the window's rectangle (needs the window on top).
PixelBuffer CaptureScreen(HWND hWnd, bool clientOnly = true);

// The PNG bytes of an image (8-bit RGB, zlib stored blocks).
std::vector<uint8_t> EncodePng(const PixelBuffer& image);
// Writes the image as PNG into the folder of the running test executable
// and prints where it went. Returns the Windows path, empty on failure.
std::string SaveArtifact(const PixelBuffer& image, const std::string& fileName);

} // namespace kxgui
