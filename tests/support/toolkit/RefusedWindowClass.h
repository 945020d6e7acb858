// Window creation that fails as it does on a system out of window memory:
// while the object lives, a WH_CBT hook of the thread refuses every window
// of one class when it is about to be made. And the question whether the
// heaps of the process are still sound after such a failure.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CRefusedWindowClass
{
public:
    explicit CRefusedWindowClass(const char* pszClass) : m_sClass(pszClass)
    {
        Current() = this;
        m_hHook = ::SetWindowsHookExA(WH_CBT, &CRefusedWindowClass::HookProc, nullptr, ::GetCurrentThreadId());
    }
    ~CRefusedWindowClass()
    {
        if (m_hHook != nullptr)
            ::UnhookWindowsHookEx(m_hHook);
        Current() = nullptr;
    }
    CRefusedWindowClass(const CRefusedWindowClass&) = delete;
    CRefusedWindowClass& operator=(const CRefusedWindowClass&) = delete;

    bool IsHooked() const { return m_hHook != nullptr; }
    // How many windows of the class were refused so far.
    int Refusals() const { return m_nRefusals; }

private:
    static CRefusedWindowClass*& Current()
    {
        static thread_local CRefusedWindowClass* s_pCurrent = nullptr;
        return s_pCurrent;
    }
    static LRESULT CALLBACK HookProc(int nCode, WPARAM wParam, LPARAM lParam)
    {
        CRefusedWindowClass* pThis = Current();
        if (nCode == HCBT_CREATEWND && pThis != nullptr)
        {
            char szClass[128] = {};
            ::GetClassNameA(reinterpret_cast<HWND>(wParam), szClass, sizeof(szClass));
            if (::lstrcmpiA(szClass, pThis->m_sClass.c_str()) == 0)
            {
                ++pThis->m_nRefusals;
                return 1;
            }
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    std::string m_sClass;
    HHOOK m_hHook = nullptr;
    int m_nRefusals = 0;
};

// Every heap of the process passes the system's validation.
inline bool ProcessHeapsAreSound()
{
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
    const DWORD nHeaps = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    for (DWORD i = 0; i < nHeaps && i < heaps.size(); ++i)
        if (!::HeapValidate(heaps[i], 0, nullptr))
            return false;
    return true;
}
