#pragma once
// Steps that a test runs inside a modal dialog's own loop, once the dialog is
// shown and in front (so that input sent by a step reaches it). Each dialog
// a step was set for must close within a few seconds of its last step: if it
// does not, or never shows, the test fails naming it and the dialog is sent
// WM_CLOSE, so that its loop ends instead of waiting for ever.

#include "tests/gui/GuiHarness.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kxtest
{

// Generous: a step may load a disc or take screenshots on a busy machine.
constexpr DWORD kDialogStepLimitMs = 10000;

// The window can take input: shown, enabled and (through its top-level
// window) in front.
inline bool IsUpAndInFront(HWND hWnd)
{
    return hWnd != nullptr && ::IsWindowVisible(hWnd) && ::IsWindowEnabled(hWnd) &&
           ::GetForegroundWindow() == ::GetAncestor(hWnd, GA_ROOT);
}

inline std::vector<std::pair<HWND, std::unique_ptr<kxgui::LoopSteps>>>& DialogStepsSet()
{
    static std::vector<std::pair<HWND, std::unique_ptr<kxgui::LoopSteps>>> s_set;
    return s_set;
}

// Runs the step on the dialog from inside its loop once it is up and in
// front. A step may set the next one for the same dialog.
inline void Then(HWND hWnd, std::function<void(HWND)> step)
{
    auto steps = std::make_unique<kxgui::LoopSteps>(
        [hWnd] { ::PostMessageA(::GetAncestor(hWnd, GA_ROOT), WM_CLOSE, 0, 0); }, kDialogStepLimitMs);
    steps
        ->When(
            "the dialog shown and in front", [hWnd] { return IsUpAndInFront(hWnd); },
            [hWnd, step = std::move(step)] { step(hWnd); })
        .EndsWhen("the dialog to close after its last step", [hWnd] { return !::IsWindow(hWnd); });
    auto& set = DialogStepsSet();
    set.erase(std::remove_if(set.begin(), set.end(),
                             [hWnd](const auto& entry) { return entry.first == hWnd || !::IsWindow(entry.first); }),
              set.end());
    set.emplace_back(hWnd, std::move(steps));
}

// Forgets the steps of every dialog (between tests).
inline void CancelDialogSteps()
{
    DialogStepsSet().clear();
}

inline std::unique_ptr<kxgui::LoopSteps>& PendingWindowSteps()
{
    static std::unique_ptr<kxgui::LoopSteps> s_steps;
    return s_steps;
}

// Runs the step on the window find gives from inside the modal loop that
// shows it, once it is up and in front (a window made by the code under
// test, which the test cannot reach before); what names it for a failure.
inline void WhenShown(std::function<HWND()> find, const std::string& what, std::function<void(HWND)> step)
{
    auto shown = std::make_shared<HWND>(nullptr);
    auto steps = std::make_unique<kxgui::LoopSteps>(
        [find, shown]
        {
            const HWND hWnd = *shown != nullptr ? *shown : find();
            if (hWnd != nullptr && ::IsWindow(hWnd))
                ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
        },
        kDialogStepLimitMs);
    steps
        ->When(
            what + " shown and in front",
            [find, shown]
            {
                const HWND hWnd = find();
                if (!IsUpAndInFront(hWnd))
                    return false;
                *shown = hWnd;
                return true;
            },
            [shown, step = std::move(step)] { step(*shown); })
        .EndsWhen(what + " to close after the step", [shown] { return !::IsWindow(*shown); });
    PendingWindowSteps() = std::move(steps);
}

// The top-level window of that caption.
inline void WhenShown(const char* caption, std::function<void(HWND)> step)
{
    const std::string title = caption;
    WhenShown([title] { return ::FindWindowA(nullptr, title.c_str()); }, "the window \"" + title + "\"",
              std::move(step));
}

// Forgets a step whose window never came.
inline void CancelWhenShown()
{
    PendingWindowSteps().reset();
}

} // namespace kxtest
