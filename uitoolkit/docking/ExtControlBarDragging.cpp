// Dragging a pane by its caption: the click-or-drag detection, the modal
// tracking loop with its step timer and cancellation, and the two drag
// states every other part of the toolkit asks while a bar moves.
#include "framework/win/DockContext.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtMessageQueue.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtBarFilter.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

#include <cstdlib>

namespace
{

const UINT_PTR kDragStepTimer = 0x1004;
const UINT kDragStatusStringId = 30057;

bool IsMouseMessage(UINT nMsg)
{
    return nMsg >= WM_MOUSEFIRST && nMsg <= WM_MOUSELAST;
}

bool IsKeyboardMessage(UINT nMsg)
{
    return nMsg >= WM_KEYFIRST && nMsg <= WM_KEYLAST;
}

bool IsCtrlKeyDown(const MSG& msg)
{
    return msg.message == WM_KEYDOWN && msg.wParam == VK_CONTROL;
}

// Whether the mouse still holds the drag of the bar: its capture, the left
// button down and neither of the others.
bool MouseStillDrags(HWND hWnd)
{
    return CExtMouseCaptureSink::GetCapture() == hWnd && ::GetKeyState(VK_LBUTTON) < 0 &&
           ::GetKeyState(VK_RBUTTON) >= 0 && ::GetKeyState(VK_MBUTTON) >= 0;
}

// Messages after which a press on the caption is no drag and no click.
bool AbandonsDetection(const MSG& msg)
{
    return msg.message == WM_CONTEXTMENU || msg.message == WM_ACTIVATEAPP || msg.message == WM_CANCELMODE;
}

// Messages that end a running drag as cancelled.
bool CancelsDrag(UINT nMsg)
{
    switch (nMsg)
    {
    case WM_ACTIVATEAPP:
    case WM_CANCELMODE:
    case WM_CONTEXTMENU:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return true;
    default: return false;
    }
}

void RemovePeeked(const MSG& msg)
{
    MSG removed;
    CExtMessageQueue::Take(removed, msg.message, msg.message, msg.hwnd);
}

} // namespace

CExtControlBar::InternalDraggingState_t CExtControlBar::g_DragStateShown;
CExtControlBar::InternalDraggingState_t CExtControlBar::g_DragStateNew;
bool CExtControlBar::g_bInContinueDragging = false;

CExtControlBar::InternalDraggingState_t& CExtControlBar::InternalDraggingState_t::operator=(
    const InternalDraggingState_t& other)
{
    Assign(other);
    return *this;
}

void CExtControlBar::InternalDraggingState_t::Assign(const InternalDraggingState_t& other)
{
    if (m_pTarget != other.m_pTarget)
        SetTarget(other.m_pTarget, false);
    m_bEmpty = other.m_bEmpty;
    m_bTargetFlag = other.m_bTargetFlag;
    m_eDropKind = other.m_eDropKind;
    m_nShift = other.m_nShift;
    m_nCircle = other.m_nCircle;
    m_rect = other.m_rect;
    m_pBar = other.m_pBar;
    m_pTarget = other.m_pTarget;
    m_nTabIndex = other.m_nTabIndex;
}

bool CExtControlBar::InternalDraggingState_t::operator==(const InternalDraggingState_t& other) const
{
    return m_bEmpty == other.m_bEmpty && m_eDropKind == other.m_eDropKind && m_nCircle == other.m_nCircle &&
           ::EqualRect(&m_rect, &other.m_rect) && m_pBar == other.m_pBar && m_pTarget == other.m_pTarget &&
           m_bTargetFlag == other.m_bTargetFlag && m_nTabIndex == other.m_nTabIndex;
}

void CExtControlBar::InternalDraggingState_t::Reset()
{
    m_bEmpty = true;
    m_bTargetFlag = false;
    m_eDropKind = DropFloat;
    m_nShift = 0;
    m_nCircle = 0;
    ::SetRectEmpty(&m_rect);
    // A preview the target still shows goes with it.
    SetTarget(nullptr, false);
}

void CExtControlBar::RunIdleInTrackingLoop()
{
    if (!g_bIdleInTrackingLoops)
        return;
    if (CWinThread* pThread = AfxGetThread())
        for (LONG nCount = 0; pThread->OnIdle(nCount); ++nCount)
        {
        }
}

CExtControlBar* CExtControlBar::GetDraggedBar()
{
    return g_DragStateShown.m_bEmpty ? nullptr : g_DragStateShown.m_pBar;
}

void CExtControlBar::FocusAfterClick()
{
    // A tabbed container's own children are its strip and its pages: the
    // focus goes into the page it shows, or stays with the container when
    // it shows none.
    CWnd* pTarget = this;
    if (IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)))
    {
        CExtControlBar* pPage = static_cast<CExtDynTabControlBar*>(this)->GetSelectedPage();
        if (pPage == nullptr)
        {
            SetFocus();
            return;
        }
        pTarget = pPage;
    }
    HWND hChild = ::GetWindow(pTarget->m_hWnd, GW_CHILD);
    ::SetFocus(hChild != nullptr ? hChild : pTarget->m_hWnd);
}

bool CExtControlBar::DetectDragStart(int cxThreshold, int cyThreshold)
{
    const HWND hWnd = m_hWnd;
    MSG msg;
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        ::WaitMessage();
    // The cursor as it stands once the first message has come: a move that
    // ends before the press is looked at is a click, not a drag.
    CPoint ptStart;
    ::GetCursorPos(&ptStart);
    bool bWait = false;
    for (;;)
    {
        if (!::IsWindow(hWnd))
            return false;
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            // After a pumped message the loop sleeps until the next one;
            // otherwise it watches the queue.
            if (bWait)
            {
                ::WaitMessage();
                bWait = false;
            }
            continue;
        }
        if (msg.message == WM_QUIT)
            break;
        if (msg.message == WM_LBUTTONUP && msg.hwnd == hWnd)
        {
            FocusAfterClick();
            break;
        }
        if (msg.hwnd == hWnd && msg.message == WM_MOUSEMOVE)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            if (std::abs(pt.x - ptStart.x) >= cxThreshold || std::abs(pt.y - ptStart.y) >= cyThreshold)
                return true;
            RemovePeeked(msg);
            continue;
        }
        if (IsCtrlKeyDown(msg))
        {
            RemovePeeked(msg);
            continue;
        }
        const bool bForeignCapture =
            msg.hwnd == hWnd && msg.message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(msg.lParam) != hWnd;
        if (AbandonsDetection(msg) || IsMouseMessage(msg.message) || IsKeyboardMessage(msg.message) || bForeignCapture)
            break;
        if (!AfxPumpMessage())
        {
            // The quit that slipped in is the program's: pass it on.
            ::PostQuitMessage(static_cast<int>(AfxGetCurrentMessage()->wParam));
            break;
        }
        RunIdleInTrackingLoop();
        bWait = true;
    }
    if (::IsWindow(hWnd) && CExtMouseCaptureSink::GetCapture() == hWnd)
        CExtMouseCaptureSink::ReleaseCapture();
    return false;
}

void CExtControlBar::StartDragging(const POINT& ptScreen, const POINT& grabOffset, int cxThreshold, int cyThreshold)
{
    // A layout being stored or rebuilt must not change under the loader.
    if (IsFrameStateSerializing(m_pDockSite) || !CanDrag(this))
        return;
    MSG msg;
    while (CExtMessageQueue::Take(msg, WM_KEYFIRST, WM_KEYLAST))
    {
    }
    const HWND hWnd = m_hWnd;
    // Through the sink's virtual operation, so that a bar class may take
    // the capture its own way.
    auto* pCaptureSink = static_cast<CExtMouseCaptureSink*>(this);
    pCaptureSink->SetCapture(hWnd);
    if (cxThreshold > 0 && cyThreshold > 0 && !DetectDragStart(cxThreshold, cyThreshold))
        return;

    g_DragStateShown.m_pBar = g_DragStateNew.m_pBar = this;
    g_DragStateNew.m_bEmpty = false;
    OnDragStarted();
    m_bDragging = true;

    int m = std::min(m_rectCaption.Width(), m_rectCaption.Height());
    if (m <= 2)
        m = ::GetSystemMetrics(SM_CYSMCAPTION);
    m_ptGrabFloating = m_ptGrabDockedH = m_ptGrabDockedV = CPoint(m / 2, m / 2);
    if (grabOffset.x != 0 || grabOffset.y != 0)
        (IsFloating() ? m_ptGrabFloating : IsDockedHorizontally() ? m_ptGrabDockedH : m_ptGrabDockedV) = grabOffset;
    ContinueDragging(ptScreen, ::GetKeyState(VK_CONTROL) < 0);
    if (UsesDockingMarkers())
    {
        // A pane leaves its row at once when the first step floats it; the
        // markers wait hidden until the next step.
        if (g_DragStateNew.m_eDropKind == DropFloat && !g_DragStateNew.m_bEmpty)
        {
            ApplyDrop(g_DragStateNew, false);
            // Floating moved the bar to another parent; the drag keeps the mouse.
            if (::IsWindow(hWnd) && CExtMouseCaptureSink::GetCapture() != hWnd)
                pCaptureSink->SetCapture(hWnd);
        }
        CFrameWnd* pFrame = GetDockingFrame();
        CExtDynDockMarkerWnd::CreateFrameMarkers(pFrame, false);
        CExtDynDockMarkerWnd::UpdateTargetMarkers(pFrame, false);
    }
    SetTimer(kDragStepTimer, 50, nullptr);

    while (m_bDragging && ::IsWindow(hWnd))
    {
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            RunIdleInTrackingLoop();
            ::WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            // The program ends: the drag cannot outlive its loop.
            RemovePeeked(msg);
            StopDragging(true);
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kDragStepTimer)
        {
            RemovePeeked(msg);
            CPoint pt;
            ::GetCursorPos(&pt);
            ScreenToClient(&pt);
            PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
            continue;
        }
        if (msg.message == WM_MOUSEMOVE)
        {
            MSG last = msg;
            while (CExtMessageQueue::Take(msg, WM_MOUSEMOVE, WM_MOUSEMOVE))
                last = msg;
            CPoint pt(static_cast<short>(LOWORD(last.lParam)), static_cast<short>(HIWORD(last.lParam)));
            if (last.hwnd != hWnd)
            {
                ::ClientToScreen(last.hwnd, &pt);
                ScreenToClient(&pt);
            }
            if (HandleMouseMove(static_cast<UINT>(last.wParam), pt))
                continue;
            // A move the bar does not take is any other message.
            if (!MouseStillDrags(hWnd))
                StopDragging(true);
            else
                AfxPumpTakenMessage(&last);
            continue;
        }
        if (CancelsDrag(msg.message))
        {
            StopDragging(true);
            continue;
        }
        if (IsKeyboardMessage(msg.message) && !g_bInContinueDragging)
        {
            const bool bCtrl = (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_CONTROL;
            if (!bCtrl)
            {
                StopDragging(true);
                continue;
            }
            CPoint pt;
            ::GetCursorPos(&pt);
            if (pt == m_ptLastDrag)
                --m_ptLastDrag.x;
            ScreenToClient(&pt);
            PostMessage(WM_MOUSEMOVE, msg.message == WM_KEYDOWN ? 0x11 : 0, MAKELPARAM(pt.x, pt.y));
            // The pump would take the posted move first (posted messages come
            // before input) and meet the key again: the key is handled here.
            RemovePeeked(msg);
            AfxPumpTakenMessage(&msg);
            continue;
        }
        else if (!IsKeyboardMessage(msg.message) && !MouseStillDrags(hWnd))
        {
            StopDragging(true);
            continue;
        }
        if (!AfxPumpMessage())
        {
            StopDragging(true);
            ::PostQuitMessage(static_cast<int>(AfxGetCurrentMessage()->wParam));
            break;
        }
    }
    if (::IsWindow(hWnd))
        ::KillTimer(hWnd, kDragStepTimer);
}

bool CExtControlBar::UsesDockingMarkers() const
{
    return GetEffectiveDockingStyle() == 1 && !m_bFixedMode && !IsFixedDockStyle();
}

void CExtControlBar::ContinueDragging(const POINT& ptScreen, bool forceFloat)
{
    if (g_bInContinueDragging || CPoint(ptScreen) == m_ptLastDrag)
        return;
    m_ptLastDrag = ptScreen;
    g_bInContinueDragging = true;
    g_DragStateNew.CalcDropTarget(ptScreen, forceFloat);
    const bool bMarkerStyle = GetEffectiveDockingStyle() == 1;
    const bool bMarkers = UsesDockingMarkers();
    CFrameWnd* pFrame = GetDockingFrame();
    const int nNewKind = g_DragStateNew.m_eDropKind;
    if (g_DragStateNew == g_DragStateShown)
    {
        if (forceFloat)
            CExtDynDockMarkerWnd::ShowAllMarkers(false);
        else if (IsTabStripKind(nNewKind))
            HideMarkersOverTabStrip(nNewKind, bMarkerStyle);
        else if (bMarkers)
            ShowTargetMarkers(pFrame);
        CExtPaintManager::DispatchPendingPaint(true, true, true);
    }
    else
    {
        const int nShownKind = g_DragStateShown.m_eDropKind;
        if (!g_DragStateShown.m_bEmpty)
        {
            // A tab preview over the same pane stays while the tab moves.
            const bool bKeep = !g_DragStateNew.m_bEmpty &&
                               (nShownKind == DropTabStrip || nShownKind == DropMarkerTabbedCenter) &&
                               g_DragStateNew.m_pTarget == g_DragStateShown.m_pTarget;
            if (!bKeep)
            {
                if (!IsTabStripKind(nShownKind))
                    CExtPaintManager::DispatchPendingPaint(true, true, true);
                g_DragStateShown.DrawTrackingOutline(true);
            }
            CExtPaintManager::DispatchPendingPaint(true, true, true);
        }
        // Tab previews come and go with the target: every shown strip repaints.
        InvalidateTabStrips(pFrame);
        if (!g_DragStateNew.m_bEmpty)
        {
            if (!g_DragStateShown.m_bEmpty && IsTabStripKind(nShownKind))
                g_DragStateShown.SetTarget(nullptr, false);
            if (!IsTabStripKind(nNewKind))
                CExtPaintManager::DispatchPendingPaint(true, true, true);
            g_DragStateNew.DrawTrackingOutline(false);
        }
        bool bApply = IsMarkerDockingStyle();
        if (bApply && IsTabStripKind(nNewKind))
        {
            HideMarkersOverTabStrip(nNewKind, bMarkerStyle);
            bApply = !bMarkerStyle;
        }
        else if (bApply && nNewKind != DropMarkerBarCenter && bMarkers)
        {
            CExtDynDockMarkerWnd::UpdateTargetMarkers(pFrame, true);
            if (!forceFloat)
                CExtDynDockMarkerWnd::ShowAllMarkers(true);
        }
        if (bApply && !g_DragStateShown.m_bEmpty && g_DragStateNew != g_DragStateShown)
            ApplyDrop(g_DragStateNew, false);
        g_DragStateShown = g_DragStateNew;
    }
    MSG msg;
    while (CExtMessageQueue::Take(msg, WM_TIMER, WM_TIMER))
        ::DispatchMessageA(&msg);
    if (::IsWindow(m_hWnd) && CExtMouseCaptureSink::GetCapture() != m_hWnd)
        static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
    g_bInContinueDragging = false;
}

void CExtControlBar::InvalidateTabStrips(CFrameWnd* pFrame)
{
    if (pFrame == nullptr)
        return;
    CArray<CExtControlBar*, CExtControlBar*> arrBars;
    CollectFrameBars(nullptr, pFrame, arrBars, kxbars::FilterEverything, CPoint(0, 0));
    for (INT_PTR i = 0; i < arrBars.GetSize(); ++i)
    {
        CExtControlBar* pBar = arrBars[i];
        if (!pBar->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)) || !pBar->IsVisible())
            continue;
        CExtDynTabWnd& tabs = static_cast<CExtDynTabControlBar*>(pBar)->m_wndTabs;
        if (tabs.GetSafeHwnd() != nullptr && tabs.IsWindowVisible())
            tabs.Invalidate();
    }
}

bool CExtControlBar::IsTabStripKind(int nDropKind)
{
    return nDropKind >= DropTabCaptionTabbed && nDropKind <= DropMarkerTabbedCenter;
}

void CExtControlBar::HideMarkersOverTabStrip(int nDropKind, bool bMarkerStyle)
{
    if (!bMarkerStyle)
        return;
    CExtDynDockMarkerWnd::HideAllHighlights(false);
    // Over the strip itself the markers would hide the tabs.
    if (nDropKind == DropTabCaptionTabbed || nDropKind == DropTabStrip)
        CExtDynDockMarkerWnd::ShowAllMarkers(false);
}

void CExtControlBar::ShowTargetMarkers(CFrameWnd* pFrame)
{
    // The highlight of the hovered marker is the drop's to show, when it
    // is applied.
    CExtDynDockMarkerWnd::UpdateTargetMarkers(pFrame, true);
    CExtDynDockMarkerWnd::ShowAllMarkers(true);
}

void CExtControlBar::StopDragging(bool bCancel)
{
    CExtDynDockMarkerWnd::DestroyAllMarkers();
    if (!m_bDragging)
        return;
    m_bDragging = false;
    m_ptLastDrag = CPoint(-1, -1);
    const bool bShownEmpty = g_DragStateShown.m_bEmpty;
    const bool bShownSame = g_DragStateShown == g_DragStateNew;
    const bool bMarkerStyle = GetEffectiveDockingStyle() == 1;
    // Marker docking has nothing to undo: a cancel applies what is shown.
    if (bMarkerStyle)
        bCancel = false;
    if (!g_DragStateNew.m_bEmpty)
    {
        const InternalDraggingState_t computed = g_DragStateNew;
        if (!IsTabStripKind(computed.m_eDropKind))
            CExtPaintManager::DispatchPendingPaint(true, true, true);
        g_DragStateNew.DrawTrackingOutline(true);
        OnDragFinished(g_DragStateShown, computed, bCancel);
        // A live drag applied its steps already; only the markers finish it.
        if (!bCancel && (!IsMarkerDockingStyle() || !(bShownEmpty || bShownSame) || bMarkerStyle))
            ApplyDrop(computed, true);
    }
    g_DragStateShown.Reset();
    g_DragStateNew.Reset();
    if (!::IsWindow(m_hWnd))
        return;
    if (CExtMouseCaptureSink::GetCapture() == m_hWnd)
        CExtMouseCaptureSink::ReleaseCapture();
    if (IsFloating() && !IsMarkerDockingStyle())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (bCancel && m_pDockSite != nullptr)
        m_pDockSite->DelayRecalcLayout(TRUE);
}

void CExtControlBar::OnDragStarted()
{
    CancelToolTips(FALSE);
    CloseActivePopupTree();
    // A page remembers where its tab was, for a drag that is called off; a
    // tabbed container is no page of its own.
    if (CExtDynTabControlBar* pContainer = GetTabbedContainer(); pContainer != nullptr && pContainer != this)
        pContainer->m_wndTabs.m_nDragOutTabIndex = pContainer->m_wndTabs.FindBarItem(this);
    ShowDragStatus(kDragStatusStringId);
}

void CExtControlBar::OnDragFinished(const InternalDraggingState_t&, const InternalDraggingState_t& computed,
                                    bool bCancelled)
{
    ShowDragStatus(AFX_IDS_IDLEMESSAGE);
    if (m_bFixedMode)
        return;
    if (CExtDynTabControlBar* pContainer = GetTabbedContainer(); pContainer != nullptr && pContainer != this)
    {
        CExtDynTabWnd& tabs = pContainer->m_wndTabs;
        tabs.RemoveTemporaryItems(false);
        if (!bCancelled)
            return;
        // The page's tab goes back where it was, shown and selected.
        int nIndex = tabs.FindBarItem(this);
        if (nIndex != tabs.m_nDragOutTabIndex)
        {
            if (nIndex >= 0)
                tabs.DeleteItems(nIndex, 1, false);
            tabs.InsertBarItem(this, tabs.m_nDragOutTabIndex, false, false);
        }
        tabs.m_nDragOutTabIndex = -1;
        tabs.UpdateTabWnd(true);
        nIndex = tabs.FindBarItem(this);
        if (nIndex >= 0)
        {
            tabs.GetItem(nIndex)->ModifyStyle(CExtTabCore::ItemHidden, 0);
            tabs.SelectItem(nIndex, true, true);
        }
        SetFocus();
    }
    if (bCancelled && computed.m_pTarget != nullptr &&
        computed.m_pTarget->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)))
        static_cast<CExtDynTabControlBar*>(computed.m_pTarget)->m_wndTabs.RemoveTemporaryItems(false);
}

void CExtControlBar::ShowDragStatus(UINT nStringId)
{
    CWnd* pTarget = GetOwner() != nullptr ? GetOwner() : GetParent();
    if (pTarget != nullptr)
        pTarget->SendMessage(WM_SETMESSAGESTRING, nStringId);
}

bool CExtControlBar::HandleMouseMove(UINT, POINT ptClient)
{
    SetCursorForPoint(ptClient);
    if (m_bNcButtonHover)
        return true;
    if (m_bRowResizing)
    {
        ContinueRowResizing();
        return true;
    }
    if (m_bInRowResizing)
    {
        ContinueInRowResizing();
        return true;
    }
    if (m_bDragging)
    {
        CPoint ptScreen = ptClient;
        ClientToScreen(&ptScreen);
        ContinueDragging(ptScreen, ::GetKeyState(VK_CONTROL) < 0);
        return true;
    }
    if (IsFloating() && CExtMiniDockFrameWnd::g_bFloatingFrameToTopOnHover && !IsPopupTrackingActive())
        if (CFrameWnd* pFloatFrame = GetParentFrame())
            pFloatFrame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return false;
}

void CExtControlBar::SetCursorForPoint(const POINT& ptClient)
{
    if (IsFrameHelpMode(this))
        return;
    HCURSOR hCursor = reinterpret_cast<HCURSOR>(::GetClassLongPtrA(m_hWnd, GCLP_HCURSOR));
    const bool bResizing = m_bRowResizing || m_bInRowResizing;
    if (m_bDragging)
    {
        if (m_bFixedMode)
        {
            const int nShift = g_DragStateShown.m_nShift;
            hCursor = nShift == 1 ? g_hCursorSizeWE : nShift == 2 ? g_hCursorSizeNS : g_hCursorSizeAll;
        }
    }
    else if (bResizing)
        hCursor = (IsDockedHorizontally() == m_bInRowResizing) ? g_hCursorSizeWE : g_hCursorSizeNS;
    else if (!m_bDialogHosted && !IsFloating())
    {
        CPoint pt(ptClient);
        ClientToScreen(&pt);
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        pt.Offset(-rcWindow.left, -rcWindow.top);
        if (m_rectCaption.PtInRect(pt))
        {
            HCURSOR hButtonCursor = nullptr;
            for (INT_PTR i = 0; i < m_arrNcButtons.GetSize() && hButtonCursor == nullptr; ++i)
                if (m_arrNcButtons[i]->OnQueryVisibility() && m_arrNcButtons[i]->m_rc.PtInRect(pt))
                    hButtonCursor = m_arrNcButtons[i]->OnQueryCursor(pt);
            hCursor = hButtonCursor != nullptr ? hButtonCursor : CanDrag(this) ? g_hCursorSizeAll : g_hCursorArrow;
        }
    }
    if (hCursor != nullptr && hCursor != ::GetCursor())
        ::SetCursor(hCursor);
}

bool CExtControlBar::OnLeftButtonDown(CPoint ptClient)
{
    if (m_pDockBar == nullptr || IsPopupTrackingActive())
        return false;
    CPoint ptScreen = ptClient;
    ClientToScreen(&ptScreen);
    // A fixed-size bar that does not drag live keeps the framework's drag.
    if (m_bFixedMode && !IsMarkerDockingStyle())
    {
        if (m_pDockContext == nullptr)
            return false;
        m_pDockContext->StartDrag(ptScreen);
        return true;
    }
    if (IsFloating())
    {
        // The toolkit's floating frame moves the bar as if its caption was
        // pressed; in another frame the bar drags itself.
        CFrameWnd* pFloatFrame = GetParentFrame();
        if (pFloatFrame != nullptr && pFloatFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
        {
            pFloatFrame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
            return true;
        }
    }
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (!m_bFixedMode)
        SetFocus();
    const CPoint ptGrab(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
    StartDragging(ptScreen, ptGrab, 1, 1);
    return true;
}
