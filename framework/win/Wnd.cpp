/*
 * Wraps Win32 windows in CWnd objects and routes their messages to per-object handlers. Each
 * thread keeps its own map from HWND to CWnd and a state block holding the message being handled,
 * the object waiting to be created and a CBT hook. CreateEx parks the object in that state, and
 * the hook attaches it to the new handle and swaps the window procedure for AfxWndProc. AfxWndProc
 * looks the object up and calls AfxCallWndProc, which records the message so that Default can
 * replay it. WindowProc hands each message to OnWndMsg, which first reflects control notifications
 * back to the sending child, then searches the message maps from the most derived class down, and
 * finally falls back to the saved earlier window procedure. The rest covers modal loops, bar
 * layout, tooltip hit tests, walks over parents and owners, and thin wrappers over window calls.
 */
#include "framework/win/Wnd.h"

#include "framework/core/CException.h"
#include "framework/win/Dc.h"
#include "framework/win/GdiObjects.h"
#include "framework/win/HandleMap.h"
#include "framework/win/Menu.h"
#include "framework/win/WinThread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <shellapi.h>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

const char AFX_WND_CLASS_NAME[] = "KxWnd";

namespace
{

// Returns this thread's HWND-to-CWnd map, making it on first use. The map is given a callback that
// stores a handle into a CWnd's m_hWnd, so the map itself can set the handle of objects it deals
// out.
CHandleMap<CWnd, HWND>& WndMap()
{
    // Never freed: objects that outlive the thread's locals (statics) still
    // look their handles up when they are destroyed.
    thread_local CHandleMap<CWnd, HWND>* t_pMap = nullptr;
    if (!t_pMap)
        t_pMap = new CHandleMap<CWnd, HWND>([](CWnd* p, HWND h) { p->m_hWnd = h; });
    return *t_pMap;
}

// Catches the first real window created on this thread after AfxHookWindowCreate, before the
// window is sent WM_NCCREATE or WM_CREATE. Because of this, even those first messages reach the
// object's handlers.
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // Other hook codes, and creations while no object is pending, pass straight along the hook
    // chain.
    if (code != HCBT_CREATEWND || !pState->m_pWndInit)
        return ::CallNextHookEx(pState->m_hHookOldCbtFilter, code, wParam, lParam);

    HWND hWnd = reinterpret_cast<HWND>(wParam);
    // The system may make the thread's input-method window inside the
    // creation we are waiting for; that one is not ours.
    char szClass[16] = "";
    ::GetClassNameA(hWnd, szClass, sizeof(szClass));
    if (lstrcmpiA(szClass, "IME") == 0)
        return ::CallNextHookEx(pState->m_hHookOldCbtFilter, code, wParam, lParam);

    // Clearing m_pWndInit before anything else makes the object claim only this one window, so
    // windows created during its WM_CREATE pass by. It also tells AfxUnhookWindowCreate that the
    // attach took place.
    CWnd* pWnd = pState->m_pWndInit;
    pState->m_pWndInit = nullptr;
    pWnd->Attach(hWnd);
    // PreSubclassWindow runs after the attach but before the procedure swap, in the same order
    // that SubclassWindow uses.
    pWnd->PreSubclassWindow();
    WNDPROC* ppSuper = pWnd->GetSuperWndProcAddr();
    WNDPROC pfnOld =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // When the class already names AfxWndProc, the swap returns AfxWndProc itself. Storing that as
    // the super procedure would make DefWindowProc call back into AfxWndProc without end, so the
    // super procedure is left as it was.
    if (pfnOld != &AfxWndProc)
        *ppSuper = pfnOld;
    return ::CallNextHookEx(pState->m_hHookOldCbtFilter, code, wParam, lParam);
}

// Registers the default class once per process; the flag is a function static, not per thread. The
// class procedure is DefWindowProcA, and the hook replaces it for each window, so DefWindowProcA
// becomes each window's super procedure. COLOR_WINDOW + 1 is the documented way to give a system
// colour as a class brush.
void RegisterDefaultClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = AFX_WND_CLASS_NAME;
    if (!AfxRegisterClass(&wc))
        AfxThrowResourceException();
    registered = true;
}

bool IsControlColorMessage(UINT message)
{
    // The WM_CTLCOLORxxx messages are consecutive from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC, so
    // one range test covers all of them.
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// A modal box opens over its owner unless it placed or showed itself while
// it initialised, or its template places it (CheckAutoCenter): its own
// template position is only a corner of the owner.
class CInitDialogPlacement
{
public:
    // Takes the style and the screen rectangle before WM_INITDIALOG is handled. OnWndMsg holds
    // this object in an optional, so the destructor runs after the handler has returned, on every
    // return path.
    explicit CInitDialogPlacement(HWND hWnd)
        : m_hWnd(hWnd), m_dwStyle(static_cast<DWORD>(::GetWindowLongPtrA(hWnd, GWL_STYLE)))
    {
        ::GetWindowRect(hWnd, &m_rect);
    }
    ~CInitDialogPlacement()
    {
        // A box that was already visible before initialising, or that the handler destroyed, is
        // left alone.
        if ((m_dwStyle & WS_VISIBLE) != 0 || !::IsWindow(m_hWnd))
            return;
        // So is a box that the handler showed, and any child window.
        if ((::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & (WS_VISIBLE | WS_CHILD)) != 0)
            return;
        RECT rect = {};
        ::GetWindowRect(m_hWnd, &rect);
        // A handler that moved the box has chosen its place, and that place wins.
        if (rect.left != m_rect.left || rect.top != m_rect.top)
            return;
        // a modeless box (its owner still enabled) stays where it was put
        const HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
        if (hWndOwner != nullptr && ::IsWindowEnabled(hWndOwner))
            return;
        // Only an object attached through the map is asked, and its CheckAutoCenter can still
        // refuse the centring.
        CWnd* pWnd = CWnd::FromHandlePermanent(m_hWnd);
        if (pWnd != nullptr && pWnd->CheckAutoCenter())
            pWnd->CenterWindow();
    }
    CInitDialogPlacement(const CInitDialogPlacement&) = delete;
    CInitDialogPlacement& operator=(const CInitDialogPlacement&) = delete;

private:
    HWND m_hWnd;
    DWORD m_dwStyle;
    RECT m_rect = {};
};

} // namespace

// ---- thread state ----------------------------------------------------------

_AFX_THREAD_STATE* AfxGetThreadState()
{
    // Never freed, for the same reason as the handle maps; the creation hook
    // ends with the thread.
    thread_local _AFX_THREAD_STATE* t_pState = nullptr;
    // Made on first use in each thread, so every thread has its own hook, its own pending object
    // and its own last message.
    if (!t_pState)
        t_pState = new _AFX_THREAD_STATE;
    return t_pState;
}

void AfxAddFrameWnd(CWnd* pFrame)
{
    // Frame windows register in their own thread's list only.
    AfxGetThreadState()->m_frameList.push_back(pFrame);
}

// Removes just the first entry equal to pFrame. A pointer that is not in the list is ignored.
void AfxRemoveFrameWnd(CWnd* pFrame)
{
    auto& list = AfxGetThreadState()->m_frameList;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (*it == pFrame)
        {
            list.erase(it);
            return;
        }
    }
}

// ---- window procedure and creation hook -----------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // Any window running this procedure answers 1, even one with no object attached.
    if (nMsg == WM_QUERYAFXWNDPROC)
        return 1;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // Messages to a handle with no object get the system default. This covers messages that arrive
    // after Detach while this procedure is still installed.
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// Runs one message through the object with the thread's last-sent message set to it, so Default
// and GetCurrentMessage can see it. The previous value is saved and restored because handlers
// often send messages that re-enter here, and the outer handler's Default must still see its own
// message. Only hwnd, message, wParam and lParam are set; time and pt keep whatever the saved copy
// held.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    MSG saved = pState->m_lastSentMsg;
    pState->m_lastSentMsg.hwnd = hWnd;
    pState->m_lastSentMsg.message = nMsg;
    pState->m_lastSentMsg.wParam = wParam;
    pState->m_lastSentMsg.lParam = lParam;

    LRESULT lResult = 0;
    // Only exceptions thrown as CException pointers are caught here; any other kind leaves the
    // function.
    try
    {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    }
    catch (CException* e)
    {
        // A C++ exception must not unwind through the system's frames: the
        // message fails here, as gently as the message allows.
        if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
            e->ReportError(MB_ICONEXCLAMATION);
        e->Delete();
        // Returning -1 from WM_CREATE makes CreateWindowEx fail. Validating the whole window stops
        // the system from sending WM_PAINT again at once for the same area that was never painted.
        if (nMsg == WM_CREATE)
            lResult = -1;
        else if (nMsg == WM_PAINT)
            ::ValidateRect(hWnd, nullptr);
    }
    pState->m_lastSentMsg = saved;
    return lResult;
}

// Arms the creation hook for pWnd. The hook is installed once per thread and kept; only m_pWndInit
// changes for each creation, and a failed install throws. The caller must call
// AfxUnhookWindowCreate after its create call, or a later, unrelated creation on this thread would
// be attached to pWnd.
void AfxHookWindowCreate(CWnd* pWnd)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (!pState->m_hHookOldCbtFilter)
    {
        pState->m_hHookOldCbtFilter = ::SetWindowsHookExA(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
        if (!pState->m_hHookOldCbtFilter)
            AfxThrowMemoryException();
    }
    pState->m_pWndInit = pWnd;
}

// Returns TRUE when the hook used up the pending object, meaning the window was attached. It
// returns FALSE when the object was still pending, for example when creation failed before
// HCBT_CREATEWND. Either way nothing stays pending afterwards.
BOOL AfxUnhookWindowCreate()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    BOOL bAttached = pState->m_pWndInit == nullptr;
    pState->m_pWndInit = nullptr;
    return bAttached;
}

// A class already registered under that name and instance counts as success. Registering the same
// class twice, or from several threads, is therefore not an error.
BOOL AfxRegisterClass(WNDCLASSA* lpWndClass)
{
    WNDCLASSA existing;
    if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassA(lpWndClass) != 0;
}

// The name encodes the instance and every argument. Identical requests yield identical names and
// reuse the class through AfxRegisterClass, while any difference gives a new class. A caller that
// needs the name past this thread's next call must copy it.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The name stays valid until this thread registers the next one.
    thread_local char szName[96];
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    std::snprintf(szName, sizeof(szName), "Kx:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = hInst;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = szName;
    if (!AfxRegisterClass(&wc))
        AfxThrowResourceException();
    return szName;
}

// ---- handle maps -----------------------------------------------------------

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return WndMap().FromHandle(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    // Finds only objects attached through Attach. A null handle gives null without touching the
    // map.
    return hWnd ? WndMap().LookupPermanent(hWnd) : nullptr;
}

void CWnd::DeleteTempMap()
{
    WndMap().DeleteTemp();
}

// Fails on a null handle or when the object already holds a handle, so an object owns at most one
// window. The map entry is what lets FromHandlePermanent and AfxWndProc find it.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    WndMap().SetPermanent(hWndNew, this);
    return TRUE;
}

// Returns the handle that was attached, or null if there was none; m_hWnd is null afterwards in
// both cases.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd)
        WndMap().RemovePermanent(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

CWnd::~CWnd()
{
    // wndTop and its kin hold HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and
    // HWND_NOTOPMOST (0, 1, -1, -2), no windows; they die after the maps.
    if (reinterpret_cast<UINT_PTR>(m_hWnd) + 2 <= 3)
        return;
    // The window is destroyed only when this object is the one mapped to it, so wrappers that were
    // never attached leave the window alone. DestroyWindow brings WM_NCDESTROY, whose CWnd handler
    // detaches the object and clears m_hWnd.
    if (FromHandlePermanent(m_hWnd) == this)
    {
        // The object goes first: its window must not outlive it. The
        // derived parts are already gone, so this window only sees CWnd's
        // handling while it is destroyed.
        ::DestroyWindow(m_hWnd);
    }
    // m_hWnd is still set here when the handle was not mapped to this object.
    if (m_hWnd)
        Detach();
}

// ---- creation --------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A null class means the caller left the choice of class to the framework.
    if (!cs.lpszClass)
    {
        RegisterDefaultClass();
        cs.lpszClass = AFX_WND_CLASS_NAME;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // One window per object: a second CreateEx fails without calling PostNcDestroy.
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = ::GetModuleHandleA(nullptr);
    cs.lpCreateParams = lpParam;

    // A refusal still gets PostNcDestroy, so objects that delete themselves there go away just as
    // they would after their window was destroyed.
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }
    // The hook must be armed right before the create call; any window made on this thread in
    // between would be taken for this one.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // A window that was attached and then failed in WM_CREATE has already
    // been through WM_NCDESTROY and PostNcDestroy; one that never got as far
    // as the hook still needs its PostNcDestroy. Either way `this` may be
    // gone now when the object deletes itself.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // For example, rect {10, 20, 110, 70} gives x 10, y 20, cx 100 and cy 50. For child windows
    // the hMenu argument carries the control ID, widened to pointer size.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // Create makes child windows; top-level windows go through CreateEx.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow()
{
    // Without a handle this returns FALSE. Otherwise the object is unmapped later, in OnNcDestroy,
    // not here.
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::OnNcDestroy()
{
    // The thread's main window is gone: the application ends.
    CWinThread* pThread = AfxGetThread();
    if (pThread && pThread->m_pMainWnd == this)
    {
        pThread->m_pMainWnd = nullptr;
        // Only the application's own thread posts WM_QUIT. A secondary thread that loses its main
        // window just clears the pointer.
        if (pThread == AfxGetApp())
            ::PostQuitMessage(0);
    }
    if (m_nFlags & WF_TOOLTIPS)
        CancelToolTips();

    // Default passes WM_NCDESTROY to the super procedure while the subclass and the map entry are
    // still in place.
    Default();
    // Put the original procedure back so late messages reach it, then let
    // go of the handle before the object may delete itself.
    WNDPROC pfnWndProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC));
    WNDPROC* ppSuper = GetSuperWndProcAddr();
    // The procedure is restored only while this procedure is still the installed one. If another
    // subclass sits on top, overwriting it would cut that subclass out.
    if (pfnWndProc == &AfxWndProc && *ppSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*ppSuper));
    Detach();
    // PostNcDestroy comes last because it may delete the object, so no member is touched after it.
    PostNcDestroy();
}

// ---- subclassing -----------------------------------------------------------

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Fails without changing anything if the handle is not a window or if this object already has
    // one.
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC* ppSuper = GetSuperWndProcAddr();
    WNDPROC pfnOld =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (pfnOld != &AfxWndProc)
        *ppSuper = pfnOld;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // A missing control ID yields FALSE without touching the object.
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

// Undoes SubclassWindow: the saved procedure goes back first, and clearing it stops a later
// DefWindowProc call from forwarding to it. Then the handle is released and returned.
HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    WNDPROC* ppSuper = GetSuperWndProcAddr();
    if (*ppSuper)
    {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*ppSuper));
        *ppSuper = nullptr;
    }
    return Detach();
}

// ---- message dispatch ------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handle is read before dispatch because a handler may destroy or detach the window and
    // leave m_hWnd null.
    const HWND hWnd = m_hWnd;
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    // The system tells top-level windows only of these changes; the windows
    // inside them that draw with system colours, fonts or metrics would
    // otherwise never hear of them.
    if ((message == WM_SYSCOLORCHANGE || message == WM_SETTINGCHANGE || message == WM_DISPLAYCHANGE) &&
        hWnd != nullptr && FromHandlePermanent(hWnd) == this && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) == 0)
        SendMessageToDescendants(message, wParam, lParam, TRUE, TRUE);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Forwards to the procedure that was replaced at subclassing. A window with none saved gets
    // the system default.
    WNDPROC pfnSuper = *GetSuperWndProcAddr();
    if (pfnSuper)
        return ::CallWindowProcA(pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message set by the innermost AfxCallWndProc, with that message's own wParam and
// lParam. It means something only inside a handler reached through AfxCallWndProc. A reflected
// message handled in a child still replays the parent's original message.
LRESULT CWnd::Default()
{
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    return &AfxGetThreadState()->m_lastSentMsg;
}

// Returns TRUE with the result in *pResult when something handled the message. FALSE sends
// WindowProc on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    std::optional<CInitDialogPlacement> placement;
    // Set up before any dispatch, so the placement check sees the state from before the handler
    // ran.
    if (message == WM_INITDIALOG)
        placement.emplace(m_hWnd);
    // WM_COMMAND and WM_NOTIFY never reach the message maps here; they go to the command routing
    // in OnCommand and OnNotify.
    if (message == WM_COMMAND)
    {
        if (OnCommand(wParam, lParam))
        {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY)
    {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        // A notification with a null header or a null sender falls through to the default
        // procedure.
        if (pNMHDR && pNMHDR->hwndFrom && OnNotify(wParam, lParam, &lResult))
        {
            *pResult = lResult;
            return TRUE;
        }
        return FALSE;
    }

    // Messages a control sends its parent go back to the control first.
    HWND hWndChild = nullptr;
    switch (message)
    {
    case WM_DRAWITEM:
        // A zero wParam marks an item that belongs to a menu rather than a control, which leaves
        // no control window to reflect to.
        if (wParam)
            hWndChild = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        // Only the ID is given, so the control is looked for among this window's direct children.
        if (wParam)
            hWndChild = ::GetDlgItem(m_hWnd, static_cast<int>(wParam));
        break;
    case WM_COMPAREITEM:
        if (wParam)
            hWndChild = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
        break;
    case WM_DELETEITEM:
        if (wParam)
            hWndChild = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem;
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    // For scroll messages lParam is the scroll-bar control, which is null for the window's own
    // scroll bars, so those are not reflected.
    case WM_CHARTOITEM: hWndChild = reinterpret_cast<HWND>(lParam); break;
    case WM_PARENTNOTIFY:
        // Only the create and destroy notices carry the child's handle in lParam; the mouse
        // notices carry coordinates.
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
            hWndChild = reinterpret_cast<HWND>(lParam);
        break;
    default:
        if (IsControlColorMessage(message))
            hWndChild = reinterpret_cast<HWND>(lParam);
        break;
    }
    // A child that handles its reflected message ends the dispatch, and the parent's own handlers
    // never see it.
    if (hWndChild && ReflectLastMsg(hWndChild, message, wParam, lParam, &lResult))
    {
        *pResult = lResult;
        return TRUE;
    }

    // The seven control-colour messages share the one ON_WM_CTLCOLOR entry.
    UINT nLookup = message;
    // ctl lives in this stack frame, and lLookup points at it only for the length of the handler
    // call.
    AFX_CTLCOLOR ctl;
    WPARAM wLookup = wParam;
    LPARAM lLookup = lParam;
    if (IsControlColorMessage(message))
    {
        nLookup = WM_CTLCOLOR;
        ctl.hWnd = reinterpret_cast<HWND>(lParam);
        ctl.hDC = reinterpret_cast<HDC>(wParam);
        // For example, WM_CTLCOLORBTN gives 3, which is the value of CTLCOLOR_BTN, so nCtlType
        // holds the matching CTLCOLOR_ code.
        ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
        lLookup = reinterpret_cast<LPARAM>(&ctl);
    }

    // Walks from the most derived class's map to each base map in turn. The first entry found
    // wins, so a derived handler hides the base one.
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
    {
        const AFX_MSGMAP_ENTRY* pEntry = AfxFindMessageEntry(pMap->lpEntries, nLookup, 0, 0);
        if (!pEntry)
            continue;
        AFX_MSGARGS args = {message, wLookup, lLookup, 0, nullptr, TRUE};
        lResult = pEntry->pfn(this, args);
        // The handler may have deleted this object: only locals from here.
        *pResult = lResult;
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The command ID sits in the low word of wParam and the notification code in the high word.
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);

    // A null lParam means a menu or an accelerator, whose high word is 0 or 1. It is replaced by
    // CN_COMMAND so that both take the same route.
    if (!hWndCtrl)
    {
        // A menu item or accelerator: a disabled command does nothing, as
        // its update handler says right now.
        struct CTestCmdUI : CCmdUI
        {
            BOOL m_bEnabled = TRUE;
            void Enable(BOOL bOn) override
            {
                m_bEnabled = bOn;
                m_bEnableChanged = TRUE;
            }
            void SetCheck(int) override {}
            void SetRadio(BOOL) override {}
            void SetText(LPCTSTR) override {}
        } test;
        test.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &test, nullptr);
        if (!test.m_bEnabled)
            return TRUE;
        nCode = CN_COMMAND;
    }
    else
    {
        // The command is reflected only to a direct child or to a window with an object attached.
        // If the control handles it, that ends the command.
        if (::GetParent(hWndCtrl) == m_hWnd || FromHandlePermanent(hWndCtrl))
        {
            LRESULT lResult = 0;
            if (ReflectLastMsg(hWndCtrl, WM_COMMAND, wParam, lParam, &lResult))
                return TRUE;
        }
        // A control with ID 0 cannot be routed by ID.
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    // The caller, OnWndMsg, has already checked that the header and hwndFrom are not null.
    HWND hWndCtrl = pNMHDR->hwndFrom;
    UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    int nCode = static_cast<int>(pNMHDR->code);

    if (ReflectLastMsg(hWndCtrl, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;

    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = pNMHDR;
    // MAKELONG puts the notify code in the low word and WM_NOTIFY in the high word, so one number
    // carries both. Codes are often negative: NM_CLICK (-2) becomes the low word 0xFFFE. The
    // handler writes its result through notify.pResult straight into *pResult.
    return OnCmdMsg(nID, MAKELONG(nCode, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only children with a permanent object receive reflections; for the others this returns FALSE
    // and the parent handles the message.
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    if (!pWnd)
        return FALSE;
    return pWnd->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A control may override this; the base version forwards to ReflectChildNotify.
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Reflected messages go to this control's own maps under WM_REFLECT_BASE plus the message number,
// so reflection entries sit beside ordinary ones without clashing.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM: return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);

    case WM_COMMAND:
    {
        int nCode = HIWORD(wParam);
        // Reflected commands are routed with ID 0, because the control itself is the target.
        if (OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr))
        {
            // pResult may be null for callers that do not want the result.
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }

    case WM_NOTIFY:
    {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        int nCode = static_cast<int>(pNMHDR->code);
        AFX_NOTIFY notify;
        notify.pResult = pResult;
        notify.pNMHDR = pNMHDR;
        return OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }

    default:
        if (IsControlColorMessage(message))
        {
            // The control answers its own colours; a null brush lets the
            // parent answer instead.
            AFX_CTLCOLOR ctl;
            ctl.hDC = reinterpret_cast<HDC>(wParam);
            ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
            // Here the control is both the sender and the handler, so ctl.hWnd is this window.
            ctl.hWnd = m_hWnd;
            LRESULT lResult = 0;
            if (!OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), &lResult) || lResult == 0)
                return FALSE;
            if (pResult)
                *pResult = lResult;
            return TRUE;
        }
        return FALSE;
    }
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Default() still holds the original WM_CTLCOLORxxx message.
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_nFlags & WF_TOOLTIPS)
        FilterToolTipMessage(pMsg);
    // The base class only feeds tooltips. FALSE lets the message go on to translation and
    // dispatch.
    return FALSE;
}

// Gives the target window and then each ancestor, innermost first, a chance to consume the
// message. hWndStop is still asked and then ends the walk; a stop not on the chain lets the walk
// follow GetParent to the end.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd))
    {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG lpMsg)
{
    // Only key and mouse messages go to IsDialogMessageA, which makes tab, arrow and
    // default-button keys work. Every other message passes through.
    if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
        (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, lpMsg);
}

// Asks pTarget's update handlers about each child that has a non-zero ID. bDisable tells DoUpdate
// whether a control with no handler gets disabled.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        const UINT nID = static_cast<UINT>(::GetDlgCtrlID(hWndChild));
        if (nID == 0)
            continue;
        // check boxes, radio buttons and every other kind of control keep
        // their state when nobody answers for them
        BOOL bDisable = bDisableIfNoHndler;
        // Controls that are not buttons are never disabled this way.
        if ((::SendMessageA(hWndChild, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) == 0)
            bDisable = FALSE;
        else
        {
            // BS_TYPEMASK isolates the button type. Automatic check boxes and radio buttons toggle
            // themselves, and group boxes cannot be clicked.
            const LONG nType = ::GetWindowLongA(hWndChild, GWL_STYLE) & BS_TYPEMASK;
            if (nType == BS_AUTOCHECKBOX || nType == BS_AUTO3STATE || nType == BS_AUTORADIOBUTTON ||
                nType == BS_GROUPBOX)
                bDisable = FALSE;
        }
        CCmdUI state;
        state.m_nID = nID;
        state.m_pOther = FromHandle(hWndChild);
        state.DoUpdate(pTarget, bDisable);
    }
}

// With bOnlyPerm, AfxCallWndProc is called directly, which skips the system and any other subclass
// procedure, and windows without an object are skipped. Otherwise every child gets SendMessageA.
// bDeep recurses into grandchildren.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        if (bOnlyPerm)
        {
            CWnd* pWnd = FromHandlePermanent(hWndChild);
            if (pWnd)
                AfxCallWndProc(pWnd, hWndChild, message, wParam, lParam);
        }
        else
        {
            ::SendMessageA(hWndChild, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(hWndChild))
        {
            // A stack wrapper exists only to recurse. Clearing m_hWnd before it dies makes its
            // destructor return early, without unmapping or destroying the child.
            CWnd child(hWndChild);
            child.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
            child.m_hWnd = nullptr;
        }
    }
}

// ---- modal loops -----------------------------------------------------------

int CWnd::RunModalLoop(DWORD dwFlags)
{
    // The loop alternates two phases: idle work while the queue is empty, then pumping messages
    // until the queue is empty again.
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    // The box is shown at the first idle moment only when that was asked for and it is still
    // hidden, so it appears after its first messages have been handled.
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    MSG msg;

    for (;;)
    {
        while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (bShowIdle)
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // WM_ENTERIDLE goes to the parent once, at the start of each idle phase, while the
            // count is still 0.
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            // Idle work goes on while WM_KICKIDLE returns nonzero, with the count passed as 0, 1,
            // 2 and so on. MLF_NOKICKIDLE ends the idle phase after a single pass.
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
                bIdle = FALSE;
        }

        do
        {
            // FALSE means WM_QUIT was taken off the queue. It is posted again so the outer message
            // loop ends too, and the modal loop returns -1.
            if (!AfxPumpMessage())
            {
                ::PostQuitMessage(0);
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            MSG* pMsg = AfxGetCurrentMessage();
            if (bShowIdle && (pMsg->message == 0x118 /* WM_SYSTIMER: caret blink */ || pMsg->message == WM_SYSKEYDOWN))
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // Checked after every message, so EndModalLoop called from any handler ends the loop
            // once that message is done, returning m_nModalResult.
            if (!ContinueModal())
            {
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return m_nModalResult;
            }
            // A message worth idling after starts a new idle phase with the count at 0, so
            // WM_ENTERIDLE is sent again.
            if (AfxIsIdleMessage(pMsg))
            {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    // The result is recorded even when no loop is running. Posting WM_NULL makes the pump return,
    // so the flag is checked even when the queue is otherwise empty.
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL)
    {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // wake the loop so it sees the end at once
        PostMessage(WM_NULL);
    }
}

void CWnd::BeginModalState()
{
}

void CWnd::EndModalState()
{
}

// ---- layout ----------------------------------------------------------------

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    // Grows a client rectangle into the window rectangle for this window's styles, with no menu
    // bar counted. Adjust type 0 leaves out the client edge.
    DWORD dwExStyle = GetExStyle();
    if (nAdjustType == 0)
        dwExStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, dwExStyle);
}

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return nullptr;
}

// Moves hWnd to lpRect, given in its parent's client coordinates. The move is deferred through
// lpLayout when one is given, and made at once otherwise.
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    // A layout with no hDWP means query mode or a failed defer, and nothing moves.
    if (lpLayout && !lpLayout->hDWP)
        return;
    HWND hWndParent = ::GetParent(hWnd);
    RECT rcOld;
    ::GetWindowRect(hWnd, &rcOld);
    ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rcOld), 2);
    if (::EqualRect(&rcOld, lpRect))
        return;
    int cx = lpRect->right - lpRect->left;
    int cy = lpRect->bottom - lpRect->top;
    if (lpLayout)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top, cx, cy,
                                          SWP_NOACTIVATE | SWP_NOZORDER);
    else
        ::SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

// Lays out the bars whose IDs lie between nIDFirst and nIDLast, inclusive, and fits the leftover
// pane into the space that remains.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout = {};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);

    // reposNoPosLeftOver is a flag bit; the rest of nFlags is the mode.
    UINT nMode = nFlags & ~reposNoPosLeftOver;
    // Query mode never begins a deferral, so hDWP stays null and nothing moves.
    if (nMode != reposQuery)
        layout.hDWP = ::BeginDeferWindowPos(8);

    // The bars take their sides in z-order; each shrinks what is left.
    HWND hWndLeftOver = nullptr;
    // Bars take their sides in the order they appear among the children, and only bars with an
    // object get WM_SIZEPARENT.
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        UINT nIDC = static_cast<UINT>(::GetDlgCtrlID(hWndChild));
        if (nIDC == nIDLeftOver)
            hWndLeftOver = hWndChild;
        else if (nIDC >= nIDFirst && nIDC <= nIDLast && FromHandlePermanent(hWndChild))
            ::SendMessageA(hWndChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    // Query mode reports the remaining rectangle when bStretch is set, and otherwise the total
    // size the bars asked for.
    if (nMode == reposQuery)
    {
        if (lpRectParam)
        {
            if (bStretch)
                *lpRectParam = layout.rect;
            else
                ::SetRect(lpRectParam, 0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy);
        }
        return;
    }

    if (nIDLeftOver != 0 && hWndLeftOver && !(nFlags & reposNoPosLeftOver))
    {
        // With reposExtra, lpRectParam holds margin widths rather than a rectangle. Values 5, 5,
        // 5, 5 shrink the area by 5 on every side.
        if (nMode == reposExtra && lpRectParam)
        {
            // extra borders the caller keeps free around the pane
            layout.rect.left += lpRectParam->left;
            layout.rect.top += lpRectParam->top;
            layout.rect.right -= lpRectParam->right;
            layout.rect.bottom -= lpRectParam->bottom;
        }
        CWnd* pLeftOver = FromHandle(hWndLeftOver);
        // The pane's whole window rectangle, borders included, fills the leftover client area.
        pLeftOver->CalcWindowRect(&layout.rect);
        AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    }
    // EndDeferWindowPos applies every deferred move in one step.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

// ---- tooltips --------------------------------------------------------------

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    // Returns the previous state so a caller can put it back. PreTranslateMessage and OnNcDestroy
    // read this flag.
    BOOL bWasEnabled = (m_nFlags & WF_TOOLTIPS) != 0;
    if (bEnable)
        m_nFlags |= WF_TOOLTIPS;
    else
        m_nFlags &= ~WF_TOOLTIPS;
    return bWasEnabled;
}

void CWnd::CancelToolTips(BOOL)
{
    // The framework shows no tips of its own (the toolkit's windows show
    // theirs from their OnToolHitTest), so there is nothing to take down.
}

void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    // Mouse moves over a window with tooltips ask it which tool is under
    // the mouse; the window's OnToolHitTest shows its tip.
    if (pMsg->message != WM_MOUSEMOVE)
        return;
    // Casting each word through short sign-extends it, so a point left of the window reads -10
    // rather than 65526. The point is then mapped into this window's coordinates, because the
    // message may be addressed to a child.
    POINT pt = {static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
    ::MapWindowPoints(pMsg->hwnd, m_hWnd, &pt, 1);
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    OnToolHitTest(CPoint(pt.x, pt.y), &ti);
    // Any text other than the callback marker belongs to this code and is freed with std::free.
    // When g_pfnToolTipTextFreed is set, it is called first.
    if (ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACKA)
    {
        if (g_pfnToolTipTextFreed != nullptr)
            g_pfnToolTipTextFreed(ti.lpszText);
        std::free(ti.lpszText);
    }
}

void (*CWnd::g_pfnToolTipTextFreed)(LPCSTR lpszText) = nullptr;

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    // Finds the visible child under the point. No child, or this window itself, gives -1.
    // Otherwise pTI gets the child's handle as the tool ID and callback text, and the child's
    // control ID is returned.
    HWND hWndChild = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!hWndChild || hWndChild == m_hWnd)
        return -1;
    if (pTI && pTI->cbSize >= sizeof(TTTOOLINFOA_V1_SIZE))
    {
        pTI->hwnd = m_hWnd;
        pTI->uId = reinterpret_cast<UINT_PTR>(hWndChild);
        pTI->uFlags |= TTF_IDISHWND;
        pTI->lpszText = LPSTR_TEXTCALLBACKA;
    }
    return ::GetDlgCtrlID(hWndChild);
}

// ---- relations -------------------------------------------------------------

CWnd* CWnd::GetOwner() const
{
    // An explicit owner in m_hWndOwner takes precedence over the parent.
    return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}

CWnd* CWnd::GetParentOwner() const
{
    HWND hWndParent = m_hWnd;
    HWND hWndT;
    // Climbs parents while the window is a child, stopping at the first window without WS_CHILD or
    // without a parent.
    while ((::GetWindowLongPtrA(hWndParent, GWL_STYLE) & WS_CHILD) && (hWndT = ::GetParent(hWndParent)) != nullptr)
        hWndParent = hWndT;
    return FromHandle(hWndParent);
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!GetSafeHwnd())
        return nullptr;
    HWND hWndParent = m_hWnd;
    HWND hWndT;
    while ((hWndT = ::GetParent(hWndParent)) != nullptr && (::GetWindowLongPtrA(hWndParent, GWL_STYLE) & WS_CHILD))
        hWndParent = hWndT;
    return FromHandle(hWndParent);
}

CWnd* CWnd::GetTopLevelOwner() const
{
    if (!GetSafeHwnd())
        return nullptr;
    HWND hWndOwner = m_hWnd;
    HWND hWndT;
    // Follows the owner chain, not the parents, up to a window that no one owns.
    while ((hWndT = ::GetWindow(hWndOwner, GW_OWNER)) != nullptr)
        hWndOwner = hWndT;
    return FromHandle(hWndOwner);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    if (!GetSafeHwnd())
        return nullptr;
    for (CWnd* pParent = GetParent(); pParent; pParent = pParent->GetParent())
    {
        if (pParent->IsFrameWnd())
            // Only CFrameWnd answers IsFrameWnd with TRUE, and CWnd is its
            // first and only base, so the object starts at the same address.
            return reinterpret_cast<CFrameWnd*>(pParent);
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (!GetSafeHwnd())
        return nullptr;
    // Starts from this window when it is a frame, so a frame with no frame above it returns
    // itself. The walk then climbs from frame to frame until there is none above.
    CWnd* pFrame = const_cast<CWnd*>(this);
    if (!IsFrameWnd())
        pFrame = reinterpret_cast<CWnd*>(GetParentFrame());
    while (pFrame)
    {
        CWnd* pNext = reinterpret_cast<CWnd*>(pFrame->GetParentFrame());
        if (!pNext)
            break;
        pFrame = pNext;
    }
    return reinterpret_cast<CFrameWnd*>(pFrame);
}

// Searches depth first: the direct child with that ID and its subtree come first, then every
// child's subtree in turn. With bOnlyPerm only windows with attached objects count, so a match
// without one is passed over and the search goes on.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    HWND hWndChild = ::GetDlgItem(m_hWnd, nID);
    if (hWndChild)
    {
        if (::GetTopWindow(hWndChild))
        {
            // a direct child with its own children: it may hold the match
            CWnd child(hWndChild);
            CWnd* pWnd = child.GetDescendantWindow(nID, bOnlyPerm);
            child.m_hWnd = nullptr;
            if (pWnd)
                return pWnd;
        }
        if (!bOnlyPerm)
            return FromHandle(hWndChild);
        if (CWnd* pWnd = FromHandlePermanent(hWndChild))
            return pWnd;
    }
    for (hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        CWnd child(hWndChild);
        CWnd* pWnd = child.GetDescendantWindow(nID, bOnlyPerm);
        child.m_hWnd = nullptr;
        if (pWnd)
            return pWnd;
    }
    return nullptr;
}

// ---- styles, geometry and the rest -----------------------------------------

namespace
{
BOOL ModifyStyleImpl(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Unchanged styles return FALSE without touching the window. A nonzero nFlags asks
    // SetWindowPos to apply the change without moving, sizing or reordering, for example with
    // SWP_FRAMECHANGED for frame styles.
    DWORD dwStyle = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, nStyleOffset));
    DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, nStyleOffset, dwNewStyle);
    if (nFlags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleImpl(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleImpl(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// Passing a count of 2 maps the rectangle as its two corner points.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // wndTop and its kin hold the HWND_ placement values, so passing &CWnd::wndTopMost puts
    // HWND_TOPMOST into the call.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter->GetSafeHwnd(), x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT rcArea;
    // The box centres on the alternate owner if one is given, otherwise on its owner, and a child
    // always centres in its parent. A missing, hidden or minimized target falls back to the work
    // area.
    HWND hWndCenter = pAlternateOwner ? pAlternateOwner->GetSafeHwnd() : ::GetWindow(m_hWnd, GW_OWNER);
    if (GetStyle() & WS_CHILD)
        hWndCenter = ::GetParent(m_hWnd);
    if (hWndCenter && (::GetWindowLongPtrA(hWndCenter, GWL_STYLE) & WS_VISIBLE) && !::IsIconic(hWndCenter))
    {
        ::GetWindowRect(hWndCenter, &rcArea);
    }
    else
    {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
    }
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Over an area from 0 to 1000 wide, a window 300 wide gets x = 500 - 150 = 350.
    int x = (rcArea.left + rcArea.right) / 2 - w / 2;
    int y = (rcArea.top + rcArea.bottom) / 2 - h / 2;
    if (!(GetStyle() & WS_CHILD))
    {
        // Over an owner near the screen's edge a box still opens whole on
        // the work area of the owner's monitor, its caption in sight.
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        HMONITOR hMonitor = ::MonitorFromRect(&rcArea, MONITOR_DEFAULTTONEAREST);
        if (hMonitor && ::GetMonitorInfoA(hMonitor, &mi))
        {
            // For example, with a work area from 0 to 1920 and a window 300 wide placed at 1800,
            // min(1800, 1620) pulls x back to 1620.
            x = std::max(static_cast<int>(mi.rcWork.left), std::min(x, static_cast<int>(mi.rcWork.right) - w));
            y = std::max(static_cast<int>(mi.rcWork.top), std::min(y, static_cast<int>(mi.rcWork.bottom) - h));
        }
    }
    if (GetStyle() & WS_CHILD)
    {
        // A child's position was worked out in screen coordinates and must be given in its
        // parent's client coordinates.
        POINT pt = {x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &pt);
        x = pt.x;
        y = pt.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, static_cast<HRGN>(prgnUpdate->GetSafeHandle()), flags);
}

CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags)
{
    return CDC::FromHandle(::GetDCEx(m_hWnd, static_cast<HRGN>(prgnClip->GetSafeHandle()), flags));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc());
}

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip, static_cast<HRGN>(prgnUpdate->GetSafeHandle()),
                            lpRectUpdate, flags);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The buffer is sized to the length, and a count of nLen + 1 leaves room for the terminating
    // null. ReleaseBuffer trims the string if the text came back shorter.
    int nLen = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Gives an empty string and 0 when there is no such item.
    rString.Empty();
    HWND hWnd = ::GetDlgItem(m_hWnd, nID);
    if (hWnd)
    {
        CWnd item(hWnd);
        item.GetWindowText(rString);
        item.m_hWnd = nullptr;
    }
    return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu());
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollLimit(int nBar) const
{
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (!::GetScrollInfo(m_hWnd, nBar, &info))
        return 0;
    // For example, range 0 to 99 with a page of 10 gives 99 - 9 = 90. A page of 0 gives nMax. The
    // result is never below nMin.
    const int nLimit = info.nMax - (info.nPage != 0 ? static_cast<int>(info.nPage) - 1 : 0);
    return nLimit > info.nMin ? nLimit : info.nMin;
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // Returns TRUE whatever happens, because ::SetScrollInfo returns the new position rather than
    // a success flag.
    return TRUE;
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    // Returns the first checked button, counting up from nIDFirstButton, or 0 when none in the
    // range is checked.
    for (int nID = nIDFirstButton; nID <= nIDLastButton; ++nID)
    {
        if (::IsDlgButtonChecked(m_hWnd, nID))
            return nID;
    }
    return 0;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    if (!lpszCaption)
    {
        CWinApp* pApp = AfxGetApp();
        lpszCaption = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "";
    }
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

BOOL CWnd::IsTopParentActive() const
{
    CWnd* pTop = GetTopLevelParent();
    if (!pTop)
        return FALSE;
    HWND hWndActive = ::GetForegroundWindow();
    HWND hWndTop = pTop->m_hWnd;
    // The top-level parent counts as active when it is the foreground window, when it directly
    // owns the foreground window, or when the foreground window is its last active popup.
    return hWndActive == hWndTop || (hWndActive && ::GetWindow(hWndActive, GW_OWNER) == hWndTop) ||
           ::GetLastActivePopup(hWndTop) == hWndActive;
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    // Without a parent the main window is used, and the choice climbs to its top-level window.
    // pWndTop gets that top-level window before the substitution below.
    HWND hWnd = pParent->GetSafeHwnd();
    if (!hWnd)
    {
        CWnd* pMainWnd = AfxGetMainWnd();
        hWnd = pMainWnd->GetSafeHwnd();
    }
    // up to the top-level window
    while (hWnd && (::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    HWND hWndTop = hWnd;
    if (pWndTop)
        *pWndTop = hWndTop;
    // a disabled window cannot own a box the user can reach: its popup can
    if (hWnd && !::IsWindowEnabled(hWnd))
        hWnd = ::GetLastActivePopup(hWnd);
    return FromHandle(hWnd);
}

int CWnd::GetUpdateRgn(CRgn* pRgn, BOOL bErase)
{
    return ::GetUpdateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

void CWnd::ValidateRgn(CRgn* pRgn)
{
    ::ValidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()));
}

// Routes WM_NCDESTROY to OnNcDestroy, which detaches the object at the end of its window's life.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()
