/*
 * Runs a thread's message loop and keeps the program-wide application pointer and resource handle.
 * Run alternates two phases. While no message waits it calls OnIdle with a rising count; it then
 * pumps messages until one that IsIdleMessage accepts has arrived and the queue is empty again.
 * PumpMessage takes a message, drops paints hidden by a maximised MDI child, and offers it to
 * PreTranslateMessage, which tries the thread's message map first and then the window tree up to
 * the main window. Whatever is not taken there is dispatched. Constructing a thread object makes
 * it the thread's current one, and without one the Afx helpers use a thread-local MSG.
 */
#include "framework/win/WinThread.h"

#include "framework/win/AfxRes.h"
#include "framework/win/Dc.h"
#include "framework/win/GdiObjects.h"
#include "framework/win/ImageList.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/Menu.h"
#include "framework/win/Wnd.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace
{
// Set by the newest CWinApp constructor and cleared only by that same object's destructor;
// AfxGetApp returns it and AfxGetMainWnd falls back to it.
CWinApp* g_pApp = nullptr;
// Null until AfxSetResourceHandle; while null, resources load from the instance handle.
HINSTANCE g_hInstResource = nullptr;
// The loop state of a thread that has no thread object (tests, helpers).
thread_local MSG t_msgCur;
} // namespace

CWinThread::CWinThread()
{
    // Records the constructing thread, so the object belongs to whichever thread creates it.
    m_nThreadID = ::GetCurrentThreadId();
    // The newest object constructed on a thread replaces any earlier one as what AfxGetThread
    // returns.
    AfxGetThreadState()->m_pCurrentWinThread = this;
}

CWinThread::~CWinThread()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // Clears the slot only if it still names this object, so destroying an older, already replaced
    // object leaves the newer one in place.
    if (pState->m_pCurrentWinThread == this)
        pState->m_pCurrentWinThread = nullptr;
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd;
}

int CWinThread::ExitInstance()
{
    // After GetMessage returns FALSE, m_msgCur holds WM_QUIT and its wParam is the code given to
    // PostQuitMessage; PostQuitMessage(3) makes Run return 3.
    return static_cast<int>(m_msgCur.wParam);
}

namespace
{
// What a maximised MDI child hides would be painted pane by pane for
// nothing, on every switch of children: it is all taken as painted.
bool DropHiddenPaint(const MSG& msg)
{
    // Only paints of windows the maximised child covers are validated; every other message is left
    // to the caller.
    if (msg.message != WM_PAINT || !AfxIsHiddenByMaximizedMDIChild(msg.hwnd))
        return false;
    ::RedrawWindow(msg.hwnd, nullptr, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_NOFRAME | RDW_ALLCHILDREN);
    // Validating empties the update region, so no further WM_PAINT for that window is generated
    // and callers treat the message as handled.
    return true;
}

// The next message, left in the queue; the hidden paints are dropped before
// they are taken.
BOOL PeekUnhiddenMessage(MSG* pMsg)
{
    // PM_NOREMOVE keeps the message queued; a hidden paint is validated away, so the next peek
    // sees what follows instead of spinning on the same paint.
    while (::PeekMessageA(pMsg, nullptr, 0, 0, PM_NOREMOVE))
        if (!DropHiddenPaint(*pMsg))
            return TRUE;
    return FALSE;
}
} // namespace

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;)
    {
        // OnIdle is called with 0, 1, 2, … while no message waits and it keeps returning TRUE; the
        // count still rises on the call that returns FALSE.
        while (bIdle && !PeekUnhiddenMessage(&m_msgCur))
        {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        // Until a message restarts idle processing the queue is not looked
        // at before it is waited on: under Wine each look is a round trip
        // to the server, paid on every tick of a watch timer.
        do
        {
            // GetMessage blocks here when the queue is empty; FALSE means WM_QUIT was taken.
            if (!PumpMessage())
                return ExitInstance();
            // Only a message that counts as activity re-enables idle work; repeated mouse moves,
            // paints and watch-timer ticks leave OnIdle alone.
            if (IsIdleMessage(&m_msgCur))
            {
                // Once idle is wanted again, the outer idle phase resumes only after a peek finds
                // the queue drained; without idle the loop blocks on the next message without
                // peeking.
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (!bIdle || PeekUnhiddenMessage(&m_msgCur));
    }
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // Without an earlier peek, GetMessage can return a hidden paint, so it is checked again here
    // and counts as pumped.
    if (DropHiddenPaint(m_msgCur))
        return TRUE;
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    // Searches the class's map, then each base map in turn, so a derived entry wins; the first
    // match is called and ends the search.
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
    {
        // Thread messages match on the message number alone, with 0 for the code and id.
        const AFX_MSGMAP_ENTRY* pEntry = AfxFindMessageEntry(pMap->lpEntries, pMsg->message, 0, 0);
        if (pEntry)
        {
            AfxCallMessageEntry(this, pEntry, pMsg->message, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // A message without a window is a thread message; when no map entry takes it, it still goes on
    // to the window walk.
    if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg))
        return TRUE;
    CWnd* pMainWnd = GetMainWnd();
    HWND hWndMain = pMainWnd->GetSafeHwnd();
    // Walks from the message's window through its parents up to the main window; TRUE from any
    // PreTranslateMessage on the way takes the message.
    if (CWnd::WalkPreTranslateTree(hWndMain, pMsg))
        return TRUE;
    // A message of a window outside the main window (a modeless popup) is
    // still offered to the main window, which the walk did not reach.
    if (hWndMain && pMsg->hwnd && pMsg->hwnd != hWndMain && !::IsChild(hWndMain, pMsg->hwnd))
        return pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // A move restarts idle only when its kind or point differs from the last one, e.g. two
    // WM_MOUSEMOVE at (10,20) give TRUE then FALSE.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE)
    {
        if (m_nMsgLast == pMsg->message && m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    if (pMsg->message == WM_TIMER)
    {
        // Only a window with a permanent object can call a timer a watch timer; ticks of other
        // windows and thread timers (null hwnd) count as activity.
        const CWnd* pWnd = CWnd::FromHandlePermanent(pMsg->hwnd);
        return pWnd == nullptr || pWnd->IsTimerIdleMessage(pMsg->wParam);
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118; // 0x118: caret blink timer
}

namespace
{
void IdleUpdate(CWnd* pFrame)
{
    // The frame's own window procedure is called directly first, then every descendant is sent the
    // same update.
    AfxCallWndProc(pFrame, pFrame->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}
} // namespace

BOOL CWinThread::OnIdle(LONG lCount)
{
    // Count 0 is the first idle call after activity: the visible, non-minimised main window and
    // every other visible frame refresh their command UI.
    if (lCount <= 0)
    {
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible() && !pMainWnd->IsIconic())
            IdleUpdate(pMainWnd);
        // A handler may close a frame, which takes it off the list.
        std::vector<CWnd*> frames = AfxGetThreadState()->m_frameList;
        for (CWnd* pFrame : frames)
        {
            const auto& live = AfxGetThreadState()->m_frameList;
            // A frame removed from the live list by an earlier handler in this pass is skipped.
            if (std::find(live.begin(), live.end(), pFrame) == live.end())
                continue;
            // The main window was updated above, so it is not updated twice; other frames are
            // updated even when minimised.
            if (pFrame != pMainWnd && pFrame->m_hWnd && pFrame->IsWindowVisible())
                IdleUpdate(pFrame);
        }
    }
    else if (lCount == 1)
    {
        // Count 1 frees the wrappers FromHandle made since the last idle pass.
        AfxDeleteTempMaps();
    }
    // TRUE only for count 0 (or below), so Run stops idling after the call with count 1.
    return lCount < 1;
}

// ---- CWinApp ---------------------------------------------------------------

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // The copy makes the object own the name, so the caller's buffer need not outlive it; without
    // a name m_pszAppName stays null here.
    if (lpszAppName)
    {
        size_t n = std::strlen(lpszAppName) + 1;
        m_pszOwnedAppName = new char[n];
        std::memcpy(m_pszOwnedAppName, lpszAppName, n);
        m_pszAppName = m_pszOwnedAppName;
    }
    // The executable's module, used by AfxGetInstanceHandle and through it by resource loads.
    m_hInstance = ::GetModuleHandleA(nullptr);
    // The newest application object becomes the one AfxGetApp returns.
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
    delete[] m_pszOwnedAppName;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    // Goes through AfxGetResourceHandle, so a module set by AfxSetResourceHandle is searched
    // instead of the executable.
    return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName);
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName);
}

// ---- globals ---------------------------------------------------------------

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWinThread* AfxGetThread()
{
    CWinThread* pThread = AfxGetThreadState()->m_pCurrentWinThread;
    return pThread ? pThread : nullptr;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    // The current thread's main window comes first; without a thread object or its main window,
    // the application's is used.
    if (pThread && pThread->GetMainWnd())
        return pThread->GetMainWnd();
    return g_pApp ? g_pApp->GetMainWnd() : nullptr;
}

BOOL AfxHelpEnabled()
{
    // help is there when someone answers ID_HELP: the main window, else the
    // application
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    CWnd* pMainWnd = AfxGetMainWnd();
    // info only receives the handler lookup's result; a handler reached by the main window's
    // command routing counts as help.
    if (pMainWnd != nullptr && pMainWnd->OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, &info))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, &info);
}

HINSTANCE AfxGetInstanceHandle()
{
    // Falls back to the executable's module when there is no application object or its handle is
    // null.
    return g_pApp && g_pApp->m_hInstance ? g_pApp->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hInstResource ? g_hInstResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hInstResource = hInstResource;
}

HCURSOR AfxGetContextHelpCursor()
{
    HCURSOR hCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(AFX_IDC_CONTEXTHELP));
    // When the resource module has no such cursor, the system's IDC_HELP cursor is used.
    return hCursor ? hCursor : ::LoadCursorA(nullptr, IDC_HELP);
}

BOOL AfxPumpMessage()
{
    // With a thread object the full pump runs, including hidden-paint dropping into m_msgCur;
    // without one the message lands in t_msgCur.
    if (CWinThread* pThread = AfxGetThread())
        return pThread->PumpMessage();
    if (!::GetMessageA(&t_msgCur, nullptr, 0, 0))
        return FALSE;
    AfxPumpTakenMessage(&t_msgCur);
    return TRUE;
}

void AfxPumpTakenMessage(MSG* pMsg)
{
    CWinThread* pThread = AfxGetThread();
    // Without a thread object the walk gets no main window (null) at which to stop.
    const BOOL bTaken =
        pThread != nullptr ? pThread->PreTranslateMessage(pMsg) : CWnd::WalkPreTranslateTree(nullptr, pMsg);
    if (!bTaken)
    {
        ::TranslateMessage(pMsg);
        ::DispatchMessageA(pMsg);
    }
}

BOOL AfxIsIdleMessage(MSG* pMsg)
{
    if (CWinThread* pThread = AfxGetThread())
        return pThread->IsIdleMessage(pMsg);
    // Without a thread object there is no last point to compare, so no mouse move restarts idle.
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 && pMsg->message != WM_MOUSEMOVE &&
           pMsg->message != WM_NCMOUSEMOVE;
}

MSG* AfxGetCurrentMessage()
{
    // The same storage the pumps write into: the thread object's m_msgCur, else the thread-local
    // record.
    if (CWinThread* pThread = AfxGetThread())
        return &pThread->m_msgCur;
    return &t_msgCur;
}

void AfxDeleteTempMaps()
{
    // Wrapper pointers obtained from FromHandle must not be kept past this call.
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
    CImageList::DeleteTempMap();
}
