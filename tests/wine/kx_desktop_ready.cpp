// Answers whether this Wine session can make windows yet (exit status 0).
//
// The first window of a session starts Wine's desktop process, which the
// program making that window waits for only so long: on a busy machine it
// gives up, and every window that program makes afterwards fails, so all its
// tests fail at once. A later program of the same session finds the desktop
// up. wine-run.sh runs this until it answers yes, before the program it runs.
//
// A session serves one run after another: what an earlier run left pressed
// (a test that failed in the middle of a drag, say) is let go, and the
// cursor goes back to the middle of the screen, where a new session has it,
// so that no run starts with a button held or hovering over its window.
#include <windows.h>

namespace
{

void LetGoOfWhatIsHeld()
{
    static const struct
    {
        int vk;
        DWORD mouseUp; // 0: a key
    } held[] = {{VK_LBUTTON, MOUSEEVENTF_LEFTUP},
                {VK_RBUTTON, MOUSEEVENTF_RIGHTUP},
                {VK_MBUTTON, MOUSEEVENTF_MIDDLEUP},
                {VK_LSHIFT, 0},
                {VK_RSHIFT, 0},
                {VK_LCONTROL, 0},
                {VK_RCONTROL, 0},
                {VK_LMENU, 0},
                {VK_RMENU, 0},
                {VK_LWIN, 0},
                {VK_RWIN, 0}};
    for (const auto& h : held)
    {
        if ((::GetAsyncKeyState(h.vk) & 0x8000) == 0)
            continue;
        INPUT input = {};
        if (h.mouseUp != 0)
        {
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = h.mouseUp;
        }
        else
        {
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = WORD(h.vk);
            input.ki.dwFlags = KEYEVENTF_KEYUP;
        }
        ::SendInput(1, &input, sizeof(input));
    }
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2);
}

} // namespace

int main()
{
    HWND hWnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (hWnd == nullptr)
        return 1;
    ::DestroyWindow(hWnd);
    LetGoOfWhatIsHeld();
    return 0;
}
