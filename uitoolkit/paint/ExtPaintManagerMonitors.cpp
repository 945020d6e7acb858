// Monitor lookup and fitting rectangles onto a monitor.
#include "uitoolkit/core/ExtBitmapRoutines.h"
#include "framework/win/Wnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

namespace
{

typedef HMONITOR(WINAPI* MonitorFromPointFn)(POINT, DWORD);
typedef HMONITOR(WINAPI* MonitorFromRectFn)(LPCRECT, DWORD);
typedef BOOL(WINAPI* GetMonitorInfoFn)(HMONITOR, LPMONITORINFO);

// The multi-monitor functions are looked up by name: a system without them
// has the desktop as its one monitor.
struct MonitorApi
{
    MonitorFromPointFn pfnFromPoint = nullptr;
    MonitorFromRectFn pfnFromRect = nullptr;
    GetMonitorInfoFn pfnGetInfo = nullptr;

    MonitorApi()
    {
        HMODULE hUser32 = ::GetModuleHandleA("user32.dll");
        if (hUser32 == nullptr)
            return;
        pfnFromPoint = reinterpret_cast<MonitorFromPointFn>(
            reinterpret_cast<void*>(::GetProcAddress(hUser32, "MonitorFromPoint")));
        pfnFromRect =
            reinterpret_cast<MonitorFromRectFn>(reinterpret_cast<void*>(::GetProcAddress(hUser32, "MonitorFromRect")));
        pfnGetInfo =
            reinterpret_cast<GetMonitorInfoFn>(reinterpret_cast<void*>(::GetProcAddress(hUser32, "GetMonitorInfoA")));
    }
};

const MonitorApi& Monitors()
{
    static const MonitorApi api;
    return api;
}

void FromMonitor(CExtPaintManager::MonitorParams& mp, HMONITOR hMonitor)
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (hMonitor != nullptr && Monitors().pfnGetInfo != nullptr && Monitors().pfnGetInfo(hMonitor, &mi))
    {
        mp.Monitor = mi.rcMonitor;
        mp.WorkArea = mi.rcWork;
        mp.Flags = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0 ? 1 : 0;
    }
    else
    {
        ::GetWindowRect(::GetDesktopWindow(), &mp.Monitor);
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &mp.WorkArea, 0);
        mp.Flags = 1;
    }
    const RECT& rcTest = ExtTestHooks().rcWorkArea;
    if (rcTest.right > rcTest.left && rcTest.bottom > rcTest.top)
        mp.WorkArea = rcTest;
}

} // namespace

void CExtPaintManager::GetMonitorParamsFromPoint(MonitorParams& mp, POINT pt)
{
    const MonitorFromPointFn pfn = Monitors().pfnFromPoint;
    FromMonitor(mp, pfn != nullptr ? pfn(pt, MONITOR_DEFAULTTONEAREST) : nullptr);
}

void CExtPaintManager::GetMonitorParamsFromRect(MonitorParams& mp, const RECT& rc)
{
    const MonitorFromRectFn pfn = Monitors().pfnFromRect;
    FromMonitor(mp, pfn != nullptr ? pfn(&rc, MONITOR_DEFAULTTONEAREST) : nullptr);
}

void CExtPaintManager::GetMonitorParamsFromHwnd(MonitorParams& mp, HWND hWnd)
{
    RECT rc = {0, 0, 0, 0};
    if (hWnd == nullptr || !::GetWindowRect(hWnd, &rc))
        rc = RECT{0, 0, 0, 0};
    GetMonitorParamsFromRect(mp, rc);
}

void CExtPaintManager::GetMonitorParamsFromWnd(MonitorParams& mp, const CWnd* pWnd)
{
    GetMonitorParamsFromHwnd(mp, pWnd != nullptr ? pWnd->m_hWnd : nullptr);
}

RECT CExtPaintManager::FitRectIntoMonitor(RECT rc, bool bWorkArea, bool bFullyInside)
{
    MonitorParams mp;
    GetMonitorParamsFromRect(mp, rc);
    return CExtBitmapRoutines::FitRectIntoArea(rc, bWorkArea ? mp.WorkArea : mp.Monitor, bFullyInside);
}
