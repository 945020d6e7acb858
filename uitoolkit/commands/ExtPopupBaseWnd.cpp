/*
 * Implements the common popup window: the constructor copies the process-wide default animation
 * kind and resets the animation, StartAnimation sets a timer whose OnTimer steps advance it by
 * GetClock time against one last-step time shared by all popups, and OnPaint draws the screen
 * captured beneath the window, then either an animation frame or the finished look.
 * PaintAnimationKindFrame makes three 32-bit DIB surfaces (background, finished, output) on the
 * first frame and composes each kind from them, and the finishing step releases them.
 * CaptureScreenBeneath has to run before the window is shown, as the delayed-show timer does it.
 * Mouse activation is answered with a no-activate code except for a click landing on a child
 * window of the popup.
 */
#include "uitoolkit/commands/ExtPopupBaseWnd.h"

#include "framework/win/AfxMsg.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/controls/ExtBitmapDC.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/commands/ExtSoundPlayer.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <chrono>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CExtPopupBaseWnd, CWnd)

int g_nDefaultAnimationKind = CExtPopupAnimation::AnimationFade;
// Read by IsShadowEnabled on every call, so changing it changes GetShadowSize for popups that
// already exist, not only for new ones.
bool g_bMenuShadows = true;
// Shared by every popup: each animation step measures its time from the last step any popup took,
// and StartAnimation sets it to the current clock.
clock_t CExtPopupBaseWnd::g_tLastAnimationStep = 0;

namespace
{

// The popups' clock counts from here, as clock() counts from the start of
// the process.
const std::chrono::steady_clock::time_point g_tProcessStart = std::chrono::steady_clock::now();

// Handed to the animation code wherever it needs random numbers, both to Reset and to
// ComposeNoise.
int DrawRandom()
{
    return ::rand();
}

} // namespace

BEGIN_MESSAGE_MAP(CExtPopupBaseWnd, CWnd)
ON_WM_MOUSEACTIVATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_NCCALCSIZE()
ON_WM_SIZE()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

CExtPopupBaseWnd::CExtPopupBaseWnd() : m_bExcludeAreaSpec(false), m_bCombineWithEA(false)
{
    // The exclude area stays empty until the owner sets one; PaintCombinedAreaFirst reads it only
    // while m_bCombineWithEA is set.
    m_rcExcludeArea.SetRectEmpty();
    // The default is copied once here; a later change to g_nDefaultAnimationKind reaches this
    // popup only when a step finishes its animation and the kind is read again.
    m_animation.Kind = g_nDefaultAnimationKind;
    // Reset may still change the kind: with an 8-bit screen the tests see AnimationNone and
    // Finished right after construction.
    ResetAnimation();
}

CExtPopupBaseWnd::~CExtPopupBaseWnd()
{
    // PostNcDestroy is empty, so the window never deletes this object; a popup that still has a
    // window when the object goes is destroyed here.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CExtPopupBaseWnd::IsRightToLeft() const
{
    // Only bit zero of the resource manager's answer counts, so an answer of 2 means left-to-right
    // and an answer of 3 right-to-left.
    return (g_ResourceManager->IsRTL() & 1) != 0;
}

LPVOID CExtPopupBaseWnd::GetCombinedCookie() const
{
    // A stored cookie is handed out only while m_bUseCombinedCookie is set; otherwise callers get
    // null.
    return m_bUseCombinedCookie ? m_pCbPaintCombinedCookie : nullptr;
}

bool CExtPopupBaseWnd::IsSubMenuOfPopupMenu() const
{
    return false; // only a popup menu opened from another one is
}

bool CExtPopupBaseWnd::IsNoHookTracking() const
{
    return false;
}

void CExtPopupBaseWnd::ResetAnimation()
{
    // Both percents go back to zero, so the kinds that compare the current percent with the
    // previous one start from nothing revealed.
    m_animation.Percent = m_animation.PreviousPercent = 0;
    // The hook runs before Reset, which gets the screen depth and the random source and decides
    // whether the animation is already finished.
    AdjustAnimationKind(m_animation.Kind);
    m_animation.Reset(CExtPaintManager::GetScreenBitsPerPixel(), DrawRandom);
}

void CExtPopupBaseWnd::StartAnimation()
{
    ResetAnimation();
    if (m_animation.Kind == CExtPopupAnimation::AnimationNone)
        return;
    // No timer is needed for AnimationNone, because Reset has already finished it and OnPaint
    // draws the finished look. Every other kind is stepped by this timer.
    SetTimer(ID_TIMER_ANIMATION, ANIMATION_PERIOD);
    // The first step measures its elapsed time from this moment.
    g_tLastAnimationStep = GetClock();
}

void CExtPopupBaseWnd::AdjustAnimationKind(int&)
{
}

void CExtPopupBaseWnd::ReleaseAnimationSurfaces()
{
    // Each bitmap is deleted if it exists; a null m_bmpBackground afterwards is what makes
    // PaintAnimationKindFrame create fresh surfaces on the next frame.
    m_bmpBackground.DeleteObject();
    m_bmpFinished.DeleteObject();
    m_bmpOutput.DeleteObject();
    // The pointers point into the DIB sections just deleted, so they are cleared together with
    // them.
    m_pBitsBackground = m_pBitsFinished = m_pBitsOutput = nullptr;
}

bool CExtPopupBaseWnd::IsShadowEnabled() const
{
    return g_bMenuShadows;
}

void CExtPopupBaseWnd::PaintAnimationFrame(CDC& dc)
{
    PaintFinished(dc, true);
}

int CExtPopupBaseWnd::GetShadowSize()
{
    // Zero when shadows are off, so painters that take this width off the right and bottom of the
    // client area leave no shadow strip.
    return IsShadowEnabled() ? g_PaintManager->GetPopupShadowSize() : 0;
}

void CExtPopupBaseWnd::PaintFinished(CDC&, bool)
{
}

void CExtPopupBaseWnd::PostDelayedRepaint()
{
    // Posting the timer message instead of setting a timer runs the repaint once, after the
    // current message, through OnTimer's delayed-repaint case.
    PostMessage(WM_TIMER, ID_TIMER_DELAYED_REPAINT);
}

void CExtPopupBaseWnd::GetClientRect(RECT* pRect) const
{
    // Virtual, so a popup can report another client area. OnPaint and CaptureScreenBeneath read
    // the real window size instead.
    CWnd::GetClientRect(pRect);
}

bool CExtPopupBaseWnd::IsHelpModeTracking() const
{
    return false;
}

BOOL CExtPopupBaseWnd::DestroyWindow()
{
    // An absent or already destroyed window counts as success, so the destructor can call this
    // after an earlier explicit destroy.
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
        return TRUE;
    return CWnd::DestroyWindow();
}

clock_t CExtPopupBaseWnd::GetClock() const
{
    // Tests install a clock here and move it by hand.
    if (ExtTestHooks().pfnClock != nullptr)
        return ExtTestHooks().pfnClock();
    // Milliseconds since g_tProcessStart on the steady clock, so changing the wall clock cannot
    // make a step jump; ClockFromElapsed turns the count into the clock_t the animation compares.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_tProcessStart);
    return CExtPopupAnimation::ClockFromElapsed(static_cast<unsigned long long>(elapsed.count()));
}

bool CExtPopupBaseWnd::CaptureScreenBeneath()
{
    // An earlier capture is dropped first, so a failed capture leaves no bitmap rather than an old
    // one.
    m_bmpScreenBeneath.DeleteObject();
    CRect rc;
    // The window must exist and have a non-empty rectangle, because the bitmap is made with
    // exactly that width and height.
    if (m_hWnd == nullptr || !::GetWindowRect(m_hWnd, &rc) || rc.IsRectEmpty())
        return false;
    CDC dcScreen;
    // This is the DC of the whole screen; once it is attached it is released below on every path.
    if (!dcScreen.Attach(::GetDC(nullptr)))
        return false;
    bool bCaptured = false;
    if (m_bmpScreenBeneath.CreateCompatibleBitmap(&dcScreen, rc.Width(), rc.Height()))
    {
        CExtBitmapDC dcCapture(dcScreen, m_bmpScreenBeneath.GetSafeHandle());
        // Copies the screen at the window's position to the bitmap's origin, so bitmap pixel (0,0)
        // is the window's top-left corner.
        bCaptured =
            dcCapture.IsReady() && dcCapture.BitBlt(0, 0, rc.Width(), rc.Height(), &dcScreen, rc.left, rc.top, SRCCOPY);
    }
    ::ReleaseDC(nullptr, dcScreen.Detach());
    // A failed copy leaves no bitmap, so OnPaint skips the background blit instead of drawing an
    // unfilled bitmap.
    if (!bCaptured)
        m_bmpScreenBeneath.DeleteObject();
    return bCaptured;
}

void CExtPopupBaseWnd::ReleaseScreenBeneath()
{
    m_bmpScreenBeneath.DeleteObject();
}

int CExtPopupBaseWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    // In no-hook tracking the popup is raised but the click still reaches it (MA_NOACTIVATE, not
    // the eating variant).
    if (IsNoHookTracking())
    {
        // a menu brings its open sub-menus along, which a click would
        // otherwise leave behind it
        if (IsKindOf(RUNTIME_CLASS(CExtPopupMenuWnd)))
            static_cast<CExtPopupMenuWnd*>(this)->BringTreeToFront();
        else
            SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return MA_NOACTIVATE;
    }
    // The cursor is examined only when the popup has at least one child window.
    if (::GetWindow(m_hWnd, GW_CHILD) != nullptr)
    {
        // a click into a child of the popup (an in-place edit) may activate
        POINT pt;
        ::GetCursorPos(&pt);
        const HWND hWndHit = ::WindowFromPoint(pt);
        // The window under the cursor must have WS_CHILD and lie inside this popup; a hit on the
        // popup's own face fails this test and the click is eaten.
        if (hWndHit != nullptr && (::GetWindowLongA(hWndHit, GWL_STYLE) & WS_CHILD) != 0 && ::IsChild(m_hWnd, hWndHit))
            return MA_ACTIVATE;
    }
    // The owner keeps both the activation and the focus; the tests check that with a real click.
    return MA_NOACTIVATEANDEAT;
}

BOOL CExtPopupBaseWnd::OnEraseBkgnd(CDC*)
{
    // Nothing is erased here; OnPaint covers the client area with the captured screen and the
    // popup's own painting.
    return TRUE;
}

void CExtPopupBaseWnd::OnNcPaint()
{
}

// The rectangle is left unchanged, so the client area is the whole window and the popups draw
// their borders and shadow in client coordinates.
void CExtPopupBaseWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
}

void CExtPopupBaseWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A resize repaints the whole window without erasing it.
    Invalidate(FALSE);
}

BOOL CExtPopupBaseWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // In help mode the context-help cursor is shown over the whole popup, whatever the hit-test
    // result.
    if (IsHelpModeTracking())
    {
        ::SetCursor(AfxGetContextHelpCursor());
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CExtPopupBaseWnd::OnPaint()
{
    // The paint DC is made before any early return, so the update region is validated on every
    // path.
    CPaintDC dc(this);
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd) || !IsWindowVisible())
        return;
    // Visible children paint themselves; excluding them keeps the popup from painting over, say,
    // an in-place edit.
    CExtPaintManager::ExcludeVisibleChildren(dc.GetSafeHdc(), m_hWnd, nullptr, 0);
    // The captured screen goes down first, so a kind that reveals only part of the popup shows
    // what lay beneath rather than an empty background.
    if (m_bmpScreenBeneath.GetSafeHandle() != nullptr)
    {
        CExtBitmapDC dcCapture(dc, m_bmpScreenBeneath.GetSafeHandle());
        CRect rc;
        CWnd::GetClientRect(&rc);
        if (dcCapture.IsReady())
            dc.BitBlt(0, 0, rc.Width(), rc.Height(), &dcCapture, 0, 0, SRCCOPY);
    }
    // While the animation runs this draws its current frame; once it is finished, the finished
    // look.
    if (!m_animation.Finished)
        PaintAnimationFrame(dc);
    else
        PaintFinished(dc, true);
}

// An application switch leaves a popup alone here; the menus and the tip
// close themselves in their own handlers.
void CExtPopupBaseWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CWnd::OnActivateApp(bActive, dwThreadID);
}

void CExtPopupBaseWnd::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
    case ID_TIMER_ANIMATION:
    {
        if (!m_animation.Finished)
        {
            const clock_t t = GetClock();
            // Step advances Percent from the time since the last step and returns true on the step
            // that finishes. In the tests each 30 ms tick adds 20 percent, and the tick after 100
            // percent is the one that returns true.
            if (m_animation.Step(t, g_tLastAnimationStep))
            {
                // The sound plays only at the finishing step and is then cleared, so later ticks
                // stay silent; it is skipped in no-hook tracking.
                if (!IsNoHookTracking())
                {
                    g_SoundPlayer->PlaySound(m_nSoundId);
                    m_nSoundId = CExtSoundPlayer::SoundNone;
                }
                KillTimer(ID_TIMER_ANIMATION);
                // The popup returns to whatever the default is now, which is the kind the next
                // StartAnimation will use.
                m_animation.Kind = g_nDefaultAnimationKind;
            }
            if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
            {
                // A finished popup drops its surfaces at once, because OnPaint now draws the
                // finished look directly.
                if (m_animation.Finished)
                    ReleaseAnimationSurfaces();
                else
                    Invalidate(FALSE);
            }
            // Recorded after each step, for whichever popup steps next.
            g_tLastAnimationStep = t;
        }
        // the menus ignore pointer input while one of them animates
        if (m_animation.Finished && IsKindOf(RUNTIME_CLASS(CExtPopupMenuWnd)))
            static_cast<CExtPopupMenuWnd*>(this)->GetTracker().SetAnimatingPopup(nullptr);
        return;
    }
    case ID_TIMER_DELAYED_SHOW:
        KillTimer(ID_TIMER_DELAYED_SHOW);
        // The capture has to come before SWP_SHOWWINDOW, because after it the screen in that
        // rectangle shows the popup itself.
        CaptureScreenBeneath();
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
        Invalidate(FALSE);
        // Paints at once, so the window is never on screen unpainted.
        UpdateWindow();
        return;
    case ID_TIMER_DELAYED_REPAINT:
    {
        // The repaint id arrives posted by PostDelayedRepaint, so this may stop a timer that was
        // never set.
        KillTimer(ID_TIMER_DELAYED_REPAINT);
        // Paints through a client DC, bypassing WM_PAINT and the captured background.
        CClientDC dc(this);
        PaintFinished(dc, true);
        return;
    }
    case ID_TIMER_TIP_HIDE: return; // the tip window's own timer
    // Any other id, such as the delayed sub-menu timer, goes to the default handling.
    default: CWnd::OnTimer(nIDEvent); return;
    }
}

bool CExtPopupBaseWnd::CreateAnimationSurfaces(CDC& dc, const CRect& rcClient)
{
    // Only the surfaces go when one cannot be made: the frame is skipped
    // without repainting or taking the capture, so the next timer step
    // still comes and finishes the animation.
    CBitmap* const surfaces[3] = {&m_bmpBackground, &m_bmpFinished, &m_bmpOutput};
    // This array runs parallel to surfaces: DIB section i gets its bits pointer stored through
    // bits[i].
    DWORD** const bits[3] = {&m_pBitsBackground, &m_pBitsFinished, &m_pBitsOutput};
    for (int i = 0; i < 3; ++i)
        if (!surfaces[i]->Attach(CExtPaintManager::CreateDibSection32(rcClient.Width(), rcClient.Height(), bits[i])))
        {
            // The qualified call runs the base release even when a derived class overrides it,
            // freeing whatever was made before the failure.
            CExtPopupBaseWnd::ReleaseAnimationSurfaces();
            return false;
        }
    {
        CExtBitmapDC dcBackground(dc, m_bmpBackground.GetSafeHandle());
        CExtBitmapDC dcFinished(dc, m_bmpFinished.GetSafeHandle());
        if (!dcBackground.IsReady() || !dcFinished.IsReady())
        {
            CExtPopupBaseWnd::ReleaseAnimationSurfaces();
            return false;
        }
        // Called from OnPaint, the dc already holds the captured screen, so both bitmaps start
        // from the background at the client rectangle.
        dcBackground.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dc, rcClient.left, rcClient.top, SRCCOPY);
        dcFinished.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dc, rcClient.left, rcClient.top, SRCCOPY);
        // The finished bitmap is the finished look drawn over that background.
        PaintFinished(dcFinished, false);
    }
    ::GdiFlush();
    // True only after the GDI batch above has been flushed, so the compose functions, which read
    // the DIB bits through the pointers, see the blits and the finished paint.
    return true;
}

void CExtPopupBaseWnd::PaintCombinedAreaFirst(CDC& dc, CDC& dcFinished, int nCombineSide, bool bExcludeShadowStrips)
{
    // The part over the exclude area is copied straight from the finished image, without
    // animation.
    if (m_bCombineWithEA)
    {
        CRect rcEA(m_rcExcludeArea);
        // m_rcExcludeArea is held in screen coordinates.
        ScreenToClient(&rcEA);
        dc.BitBlt(rcEA.left, rcEA.top, rcEA.Width(), rcEA.Height(), &dcFinished, rcEA.left, rcEA.top, SRCCOPY);
        if (nCombineSide >= 1 && nCombineSide <= 4)
        {
            // grown by the shadow on every side but the one joined to
            const int s = GetShadowSize();
            // Example: for side 1 with a shadow of 4, an exclude area (10,0,50,20) becomes
            // (6,-4,54,20); its bottom edge is not grown.
            const CRect rcGrown(
                nCombineSide == 3 ? rcEA.left : rcEA.left - s, nCombineSide == 2 ? rcEA.top : rcEA.top - s,
                nCombineSide == 4 ? rcEA.right : rcEA.right + s, nCombineSide == 1 ? rcEA.bottom : rcEA.bottom + s);
            dc.ExcludeClipRect(&rcGrown);
        }
    }
    // The right and bottom strips s wide are left out; with a 100x60 client and s of 4 these are x
    // 96 to 100 and y 56 to 60.
    if (bExcludeShadowStrips)
    {
        CRect rc;
        GetClientRect(&rc);
        const int s = GetShadowSize();
        dc.ExcludeClipRect(rc.right - s, rc.top, rc.right, rc.bottom);
        dc.ExcludeClipRect(rc.left, rc.bottom - s, rc.right, rc.bottom);
    }
}

void CExtPopupBaseWnd::PaintAnimationKindFrame(CDC& dc, int nCombineSide)
{
    CRect rc;
    GetClientRect(&rc);
    // An empty client area draws nothing and makes no surfaces.
    if (rc.IsRectEmpty())
        return;
    // The surfaces are made on the first frame only; if making them fails, this frame paints
    // nothing and the next timer step tries again.
    if (m_bmpBackground.GetSafeHandle() != nullptr || CreateAnimationSurfaces(dc, rc))
    {
        const int w = rc.Width(), h = rc.Height();
        const int p = m_animation.Percent;
        CExtPopupAnimation::Surfaces s;
        s.Background = m_pBitsBackground;
        s.Finished = m_pBitsFinished;
        s.Output = m_pBitsOutput;
        s.Width = w;
        s.Height = h;
        CExtBitmapDC dcFinished(dc, m_bmpFinished.GetSafeHandle());
        switch (m_animation.Kind)
        {
        // Instant shows the whole finished image whatever the percent.
        case CExtPopupAnimation::AnimationInstant: dc.BitBlt(rc.left, rc.top, w, h, &dcFinished, 0, 0, SRCCOPY); break;
        case CExtPopupAnimation::AnimationFade:
        {
            // Fade mixes background and finished pixels by p; the tests expect each channel at 40
            // percent to be (background*60 + finished*40)/100.
            CExtPopupAnimation::ComposeFade(s, p);
            CExtBitmapDC dcOutput(dc, m_bmpOutput.GetSafeHandle());
            dc.BitBlt(rc.left, rc.top, w, h, &dcOutput, 0, 0, SRCCOPY);
            break;
        }
        case CExtPopupAnimation::AnimationRoll:
        case CExtPopupAnimation::AnimationSlide:
        {
            int dx = 0, dy = 0;
            // dx and dy are how far the finished image is still displaced at this percent.
            CExtPopupAnimation::RollOffset(p, w, h, m_animation.Kind == CExtPopupAnimation::AnimationRoll, dx, dy);
            PaintCombinedAreaFirst(dc, dcFinished, nCombineSide, false);
            if (nCombineSide == 3 || nCombineSide == 2)
                dc.IntersectClipRect(&rc);
            // Side 3 shifts the image right by dx and side 2 shifts it down by dy; every other
            // side shifts it left and up.
            const int x = nCombineSide == 3 ? rc.left + dx : rc.left - dx;
            const int y = nCombineSide == 2 ? rc.top + dy : rc.top - dy;
            dc.BitBlt(x, y, w, h, &dcFinished, 0, 0, SRCCOPY);
            // The clip region is removed so later painting on the same dc is not clipped.
            dc.SelectClipRgn(nullptr);
            break;
        }
        case CExtPopupAnimation::AnimationRollStretch:
        case CExtPopupAnimation::AnimationSlideStretch:
        {
            const bool bRoll = m_animation.Kind == CExtPopupAnimation::AnimationRollStretch;
            int cw = 0, ch = 0;
            // cw and ch are the image's size at this percent.
            CExtPopupAnimation::StretchSize(p, w, h, bRoll, cw, ch);
            PaintCombinedAreaFirst(dc, dcFinished, nCombineSide, false);
            int x = rc.left, y = rc.top;
            // For side 3 with roll the right edge stays fixed; for side 2 the bottom edge stays at
            // rc.bottom.
            if (nCombineSide == 3 && bRoll)
                x = rc.left + w - cw;
            else if (nCombineSide == 2)
            {
                x = rc.left + cw - w;
                y = rc.top + h - ch;
            }
            if (nCombineSide == 3 || nCombineSide == 2)
                dc.IntersectClipRect(&rc);
            // HALFTONE on NT, COLORONCOLOR otherwise; the old mode is restored after the blit.
            const int nOldMode = dc.SetStretchBltMode(g_PaintManager.OsFlags.WinNT ? HALFTONE : COLORONCOLOR);
            dc.StretchBlt(x, y, cw, ch, &dcFinished, 0, 0, w, h, SRCCOPY);
            dc.SetStretchBltMode(nOldMode);
            dc.SelectClipRgn(nullptr);
            break;
        }
        case CExtPopupAnimation::AnimationNoise:
        case CExtPopupAnimation::AnimationBoxes:
        case CExtPopupAnimation::AnimationCircles:
        case CExtPopupAnimation::AnimationHoles:
        {
            // These kinds reveal pixels step by step, comparing the current percent with the
            // previous one.
            const int prev = m_animation.PreviousPercent;
            bool bChanged = false;
            if (m_animation.Kind == CExtPopupAnimation::AnimationNoise)
                bChanged = CExtPopupAnimation::ComposeNoise(s, p, prev, DrawRandom);
            else if (m_animation.Kind == CExtPopupAnimation::AnimationBoxes)
                bChanged = CExtPopupAnimation::ComposeBoxes(s, p, prev);
            else
                bChanged = CExtPopupAnimation::ComposeCircles(s, p, prev,
                                                              m_animation.Kind == CExtPopupAnimation::AnimationHoles);
            // When no output pixel changed since the last step, the blit is skipped.
            if (!bChanged)
                break;
            // Unlike the roll and slide kinds, these also leave out the shadow strips.
            PaintCombinedAreaFirst(dc, dcFinished, nCombineSide, true);
            CExtBitmapDC dcOutput(dc, m_bmpOutput.GetSafeHandle());
            dc.BitBlt(rc.left, rc.top, w, h, &dcOutput, 0, 0, SRCCOPY);
            dc.SelectClipRgn(nullptr);
            break;
        }
        default: break;
        }
    }
}
