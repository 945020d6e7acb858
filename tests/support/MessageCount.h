// Counts the messages of one kind that a window of this thread gets, sent
// to it or taken from its queue, while the counter lives: how often a step
// that shows no result of its own (a frame's layout, a deferred timer) ran.
#pragma once

#include <windows.h>

namespace kxtest
{

class MessageCount
{
public:
    // nMessage to hWnd; with nWParam other than -1, only those with that
    // WPARAM.
    MessageCount(HWND hWnd, UINT nMessage, WPARAM nWParam = WPARAM(-1))
        : m_hWnd(hWnd), m_nMessage(nMessage), m_nWParam(nWParam)
    {
        s_pCounting = this;
        m_hSent = ::SetWindowsHookExA(WH_CALLWNDPROC, Sent, nullptr, ::GetCurrentThreadId());
        m_hTaken = ::SetWindowsHookExA(WH_GETMESSAGE, Taken, nullptr, ::GetCurrentThreadId());
    }
    ~MessageCount()
    {
        if (m_hSent != nullptr)
            ::UnhookWindowsHookEx(m_hSent);
        if (m_hTaken != nullptr)
            ::UnhookWindowsHookEx(m_hTaken);
        s_pCounting = nullptr;
    }
    MessageCount(const MessageCount&) = delete;
    MessageCount& operator=(const MessageCount&) = delete;

    bool IsSet() const { return m_hSent != nullptr && m_hTaken != nullptr; }
    int Count() const { return m_nCount; }
    void Reset() { m_nCount = 0; }

private:
    void Note(HWND hWnd, UINT nMessage, WPARAM wParam)
    {
        if (hWnd == m_hWnd && nMessage == m_nMessage && (m_nWParam == WPARAM(-1) || wParam == m_nWParam))
            ++m_nCount;
    }
    static LRESULT CALLBACK Sent(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (nCode == HC_ACTION && s_pCounting != nullptr)
            s_pCounting->Note(pMsg->hwnd, pMsg->message, pMsg->wParam);
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static LRESULT CALLBACK Taken(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
        if (nCode == HC_ACTION && wParam == PM_REMOVE && s_pCounting != nullptr)
            s_pCounting->Note(pMsg->hwnd, pMsg->message, pMsg->wParam);
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    static inline MessageCount* s_pCounting = nullptr;
    HWND m_hWnd;
    UINT m_nMessage;
    WPARAM m_nWParam;
    HHOOK m_hSent = nullptr;
    HHOOK m_hTaken = nullptr;
    int m_nCount = 0;
};

} // namespace kxtest
