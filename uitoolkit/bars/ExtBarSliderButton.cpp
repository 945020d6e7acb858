// The slider button: its parts, measuring, painting and the tracking loop
// that runs while the left button holds an arrow, a page area or the thumb.
#include "uitoolkit/bars/ExtBarSliderButton.h"

#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtHookSink.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtGlyphBitmap.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

// Implements a tool bar button that paints its command's face followed by a slider or a small
// scroll bar, and moves its position while the left button holds one of its parts. Every setter
// and SetRect pass GetSliderState to kxtoolbar's layout, so the part rectangles in m_parts stay in
// step with the state and the button's rectangle; measuring, painting and hit testing read those
// rectangles. A press goes from OnMouseClick to TrackPressedPart, a modal loop on the bar's queue
// that steps the position on timer ticks and mouse moves, drags the thumb, and ends on release or
// other input. m_nPressedPart and m_nTrackedPart carry that press state into painting.
IMPLEMENT_DYNCREATE(CExtBarSliderButton, CExtBarButton)

namespace
{

bool IsShown(CDC* pDC, const CRect& rc)
{
    // An empty part is never painted, even where the clip region would pass it.
    return !rc.IsRectEmpty() && pDC->RectVisible(&rc);
}

// The mouse messages from the left button's release to the middle
// button's double click end tracking.
bool EndsTracking(const MSG& msg, HWND hWndBar)
{
    switch (msg.message)
    {
    case WM_ACTIVATEAPP:
    case WM_CANCELMODE:
    case WM_KEYDOWN:
    case WM_KEYUP: return true;
    // A capture change to the bar itself, as from the loop's own SetCapture, keeps tracking;
    // capture going anywhere else ends it.
    case WM_CAPTURECHANGED: return reinterpret_cast<HWND>(msg.lParam) != hWndBar;
    default: break;
    }
    if (msg.message >= WM_LBUTTONUP && msg.message <= WM_MBUTTONDBLCLK)
        return true;
    // Messages that end nothing by themselves still end tracking once the left button is up, the
    // right or middle button is down, or popup menu tracking has begun.
    const bool bLeftDown = (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    const bool bOthersUp = (::GetKeyState(VK_RBUTTON) & 0x8000) == 0 && (::GetKeyState(VK_MBUTTON) & 0x8000) == 0;
    return !bLeftDown || !bOthersUp || IsPopupTrackingActive();
}

} // namespace

CExtBarSliderButton::CExtBarSliderButton(CExtToolControlBar* pBar, UINT nCmdID, UINT nStyle)
    : CExtBarButton(pBar, nCmdID, nStyle)
{
}

UINT CExtBarSliderButton::SetScrollTotalRange(UINT n)
{
    const UINT nOld = m_state.SetTotalRange(n);
    RecalcSliderLayout();
    return nOld;
}

UINT CExtBarSliderButton::SetScrollPos(UINT n)
{
    return Store(m_state.nPos, n);
}

UINT CExtBarSliderButton::SetScrollPageSize(UINT n)
{
    return Store(m_state.nPageSize, n);
}

int CExtBarSliderButton::SetScrollButtonExtentHorz(int n)
{
    return Store(m_state.nScrollButtonExtentHorz, n);
}

int CExtBarSliderButton::SetScrollButtonExtentVert(int n)
{
    return Store(m_state.nScrollButtonExtentVert, n);
}

int CExtBarSliderButton::SetExtentHorz(int n)
{
    return Store(m_state.nExtentHorz, n);
}

int CExtBarSliderButton::SetExtentVert(int n)
{
    return Store(m_state.nExtentVert, n);
}

bool CExtBarSliderButton::IsHorzSlider() const
{
    // Horizontal unless the bar is docked vertically; a button without a bar counts as horizontal,
    // and a forced horizontal layout wins over the docking.
    return m_pBar == nullptr || !m_pBar->IsDockedVertically() || IsForceHorzLayout();
}

kxtoolbar::SliderState CExtBarSliderButton::GetSliderState() const
{
    kxtoolbar::SliderState state;
    state.nTotalRange = GetScrollTotalRange();
    state.nPos = GetScrollPos();
    state.nPageSize = GetScrollPageSize();
    state.nScrollButtonExtentHorz = GetScrollButtonExtentHorz();
    state.nScrollButtonExtentVert = GetScrollButtonExtentVert();
    state.nExtentHorz = GetExtentHorz();
    state.nExtentVert = GetExtentVert();
    return state;
}

UINT CExtBarSliderButton::GetScrollableRange() const
{
    // by the bar's docking alone: a button laid out horizontally in a
    // vertical bar keeps the vertical bar's range
    const bool bDockedVert = m_pBar != nullptr && m_pBar->IsDockedVertically();
    // With total 100 and page 10 in a vertical bar, a vertical scroll-button extent of 0 gives the
    // slider range 100, and one of 12 gives the scroll-bar range 90, whatever the horizontal
    // extent is.
    return kxtoolbar::GetSliderScrollableRange(GetSliderState(), !bDockedVert);
}

CRect CExtBarSliderButton::GetPartRect(int nPart) const
{
    // Guards the array, so GetPartRect(SliderPartCount) answers an empty rectangle rather than
    // reading past m_parts.
    return nPart >= 0 && nPart < kxtoolbar::SliderPartCount ? m_parts[nPart] : CRect(0, 0, 0, 0);
}

void CExtBarSliderButton::RecalcSliderLayout()
{
    // Rebuilds every part rectangle from the getters, the button's rectangle, the orientation and
    // the range; it is run after each setter and each move, so the parts never lag the state.
    kxtoolbar::CalcSliderParts(GetSliderState(), GetRect(), IsHorzSlider(), GetScrollableRange(), m_parts);
}

void CExtBarSliderButton::SetRect(const RECT& rc)
{
    m_rc = rc;
    // Without this the parts would stay where the previous arrangement put them and hit tests
    // would miss after the bar moves its buttons.
    RecalcSliderLayout();
}

CSize CExtBarSliderButton::MeasureButton(CDC* pDC, CSize sizePreCalc, bool bHorz)
{
    // A forced horizontal layout is measured horizontally even in a vertical bar, matching
    // PaintButton.
    if (IsForceHorzLayout())
        bHorz = true;
    kxtoolbar::ButtonFace face;
    MeasureFace(pDC, face);
    // The size is kept in m_size as well as returned; a separator slider (command 0) offered 23 x
    // 22 keeps 23 x 22.
    m_size = kxtoolbar::MeasureSliderFace(face, GetSliderState(), sizePreCalc, bHorz);
    return m_size;
}

void CExtBarSliderButton::PaintButton(CDC* pDC, bool bHorz)
{
    if (IsForceHorzLayout())
        bHorz = true;
    // Nothing is painted for a hidden button or one wholly outside the clip region.
    if (!IsVisible() || (m_nStyle & TBBS_HIDDEN) != 0 || !pDC->RectVisible(&m_rc))
        return;
    // The label is what remains of the button once the slider's extent is cut from its right or
    // bottom edge: a 72-pixel button with a 50-pixel extent keeps 22 pixels for the icon.
    CRect rcLabel = m_rc;
    (bHorz ? rcLabel.right : rcLabel.bottom) -= bHorz ? GetExtentHorz() : GetExtentVert();
    if (IsShown(pDC, rcLabel))
    {
        CExtCmdIcon iconLarge;
        CExtCmdIcon* pIcon = GetPaintIcon(iconLarge);
        const CString sText = GetText();
        // The bar's font for the other orientation is asked for when painting vertically.
        CFont* pFont = m_pBar != nullptr ? m_pBar->GetBarFont(!bHorz) : nullptr;
        CExtPaintManager::PushButtonParams params(
            this, bHorz, rcLabel, sText, pIcon, true, false, false, false, !IsDisabled(), true, false, false,
            CExtPaintManager::PushButtonParams::AlignCenter | CExtPaintManager::PushButtonParams::AlignVCenter,
            pFont != nullptr ? static_cast<HFONT>(pFont->GetSafeHandle()) : nullptr, false, 0, true);
        g_PaintManager->PaintPushButton(*pDC, params);
    }
    // When the whole slider area is hidden, none of its parts is tried.
    if (!IsShown(pDC, m_parts[kxtoolbar::SliderPartSlider]))
        return;
    for (int nPart = kxtoolbar::SliderPartSlider; nPart < kxtoolbar::SliderPartCount; ++nPart)
        if (IsShown(pDC, m_parts[nPart]))
            PaintSliderPart(pDC, nPart, bHorz);
}

void CExtBarSliderButton::PaintSliderPart(CDC* pDC, int nPart, bool bHorz)
{
    CRect rc = GetPartRect(nPart);
    if (rc.right < rc.left || rc.bottom < rc.top || !pDC->RectVisible(&rc))
        return;
    CExtPaintManager& pm = *g_PaintManager.operator->();
    // Only an enabled button whose total exceeds its page is drawn active: total 11 with no page
    // is active, total 15 with page 15 is not.
    const bool bActive = !IsDisabled() && GetScrollTotalRange() > GetScrollPageSize();
    bool bHover = IsHover() && bActive;
    const bool bPressed = nPart == m_nTrackedPart && bActive;
    // During menu or popup tracking no part shows hover; otherwise a menu-tracked button also
    // counts as hovered.
    if (!CExtToolControlBar::g_bMenuTracking && !IsPopupTrackingActive())
        bHover = bHover || IsMenuTracked();
    else
        bHover = false;
    // A non-zero scroll-button extent for the painted orientation selects scroll-bar drawing; zero
    // selects the slider's groove.
    const bool bScrollBar = (bHorz ? GetScrollButtonExtentHorz() : GetScrollButtonExtentVert()) != 0;
    using PM = CExtPaintManager;
    switch (nPart)
    {
    case kxtoolbar::SliderPartTrack:
        if (bScrollBar)
        {
            // In scroll-bar mode the track is one flat fill, lighter while hovered and active.
            pDC->FillRect(&rc, &pm.FillBrushes[bHover && bActive ? PM::BrushLight80 : PM::BrushLight50]);
            return;
        }
        // In slider mode only a groove inside the track is drawn: an outline, then a fill one
        // pixel in from each edge.
        rc = kxtoolbar::GetSliderGrooveRect(rc, bHorz);
        if (bActive && bHover)
        {
            pDC->FillSolidRect(&rc, pm.GetColor(COLOR_3DDKSHADOW, this));
            rc.DeflateRect(1, 1);
            pDC->FillRect(&rc, &pm.FillBrushes[PM::BrushLight80]);
        }
        else
        {
            pDC->FillRect(&rc, &pm.FillBrushes[PM::BrushShadow50]);
            rc.DeflateRect(1, 1);
            pDC->FillRect(&rc, &pm.FillBrushes[PM::BrushLight60]);
        }
        return;
    case kxtoolbar::SliderPartPageBackward:
    case kxtoolbar::SliderPartPageForward:
        // Page areas exist only in scroll-bar mode and are filled only while pressed or hovered;
        // otherwise the track fill shows through.
        if (!bScrollBar)
            return;
        if (bPressed)
            pDC->FillRect(&rc, &pm.FillBrushes[PM::BrushShadow50]);
        else if (bHover)
            pDC->FillRect(&rc, &pm.FillBrushes[PM::BrushLight80]);
        return;
    case kxtoolbar::SliderPartArrowBackward:
    case kxtoolbar::SliderPartArrowForward:
    // Arrows and the thumb fall through to be drawn as push buttons; any other index is not
    // painted.
    case kxtoolbar::SliderPartThumb: break;
    default: return;
    }
    const bool bArrow = nPart != kxtoolbar::SliderPartThumb;
    const bool bArrowPressed = bArrow && bPressed;
    PM::PushButtonParams params(this, bHorz, rc, "", nullptr, bArrowPressed, bHover, bPressed, IsIndeterminate(),
                                bActive, !bArrowPressed, false, false,
                                PM::PushButtonParams::AlignCenter | PM::PushButtonParams::AlignVCenter);
    pm.PaintPushButton(*pDC, params);
    if (!bArrow)
        return;
    // The arrow glyph is shifted by the theme's pushed offset so it moves with the pressed face.
    if (bPressed)
    {
        SIZE offset = {0, 0};
        pm.GetPushedContentOffset(&offset);
        rc.OffsetRect(offset.cx, offset.cy);
    }
    // Inactive arrows take the edge color, hovered or pressed ones the active text color, the rest
    // the normal text color.
    const COLORREF clrGlyph = !bActive             ? pm.GetColor(PM::TC_XP_EDGE_ACTIVE, this)
                              : bHover || bPressed ? pm.GetColor(PM::TC_TEXT_ACTIVE, this)
                                                   : pm.GetColor(PM::TC_TEXT_NORMAL, this);
    using G = CExtGlyphBitmap;
    const bool bBackward = nPart == kxtoolbar::SliderPartArrowBackward;
    // The arrow points along the orientation: left or up for the backward arrow, right or down for
    // the forward one.
    const int nGlyph = bHorz ? (bBackward ? G::GlyphArrowLeft : G::GlyphArrowRight)
                             : (bBackward ? G::GlyphArrowUp : G::GlyphArrowDown);
    const COLORREF colors[2] = {RGB(0, 0, 0), clrGlyph};
    pm.PaintGlyphCentered(*pDC, rc, *G::g_GlyphTable[nGlyph], colors);
}

bool CExtBarSliderButton::MovePosition(UINT nPos)
{
    // Answering false for an unchanged position lets the tracking loop tell a step that hit the
    // range's end from one that moved.
    if (nPos == GetScrollPos())
        return false;
    m_state.nPos = nPos;
    RecalcSliderLayout();
    Redraw(true);
    return true;
}

void CExtBarSliderButton::OnMouseClick(CPoint point, bool bDown)
{
    // The base class handles the press first, which lets the command's update handler refresh the
    // button before the slider reads its state.
    CExtBarButton::OnMouseClick(point, bDown);
    if (m_pBar == nullptr || !::IsWindow(m_pBar->GetSafeHwnd()))
        return;
    // Only the bar's own docking frame's help mode stops the press: a
    // frame around it in help mode leaves the slider to track.
    const CFrameWnd* pFrame = CExtDockBar::GetBarDockingFrame(m_pBar);
    if (pFrame != nullptr && pFrame->m_bHelpMode)
        return;
    // Both parts are cleared on every click, so a release, or a press with nothing to track,
    // leaves no part drawn as pressed.
    m_nPressedPart = m_nTrackedPart = -1;
    // A release, or a button whose range is 0, only repaints; the test's new slider with total 0
    // never tracks.
    if (!bDown || GetScrollableRange() == 0)
    {
        Redraw(true);
        return;
    }
    // Answers -1 where no part takes a press, as when the thumb is empty; then the click ends
    // after the repaint.
    m_nPressedPart = kxtoolbar::HitTestSliderPress(m_parts, point);
    Redraw(true);
    if (m_nPressedPart < 0)
        return;
    const UINT nStep = kxtoolbar::GetSliderStep(GetSliderState(), m_nPressedPart, GetScrollableRange());
    // The thumb is drawn pressed from the start; arrows and page areas become tracked only after
    // their first step.
    if (m_nPressedPart == kxtoolbar::SliderPartThumb)
    {
        m_nTrackedPart = kxtoolbar::SliderPartThumb;
        Redraw(false);
    }
    // Returns only when tracking ends, so OnMouseClick blocks for as long as the button is held.
    TrackPressedPart(point, nStep);
}

void CExtBarSliderButton::TrackPressedPart(CPoint ptPress, UINT nStep)
{
    const HWND hWndBar = m_pBar->GetSafeHwnd();
    // Capture goes through the bar's capture sink, which counts it, rather than straight to the
    // window.
    static_cast<CExtMouseCaptureSink*>(m_pBar)->SetCapture(hWndBar);
    // The repeat timer runs only for parts with a step; bTimer remembers whether it has to be
    // killed.
    const bool bTimer = nStep != 0 && ::SetTimer(hWndBar, kStepTimerID, kStepPeriod, nullptr) != 0;
    const bool bHorz = IsHorzSlider();
    // Thumb drags are measured from the position and point at the press, not accumulated move by
    // move.
    const UINT nPressPos = GetScrollPos();
    // where the cursor was when the message came, so that bunched input is
    // followed step by step
    const auto cursor = [hWndBar](const MSG& msg)
    {
        CPoint pt = msg.pt;
        ::ScreenToClient(hWndBar, &pt);
        return pt;
    };
    for (;;)
    {
        // If the bar is destroyed inside the loop, nothing is cleaned up, since the timer and
        // capture went with the window.
        if (!::IsWindow(hWndBar))
            return;
        MSG msg;
        // The message is only peeked, so one that ends tracking, such as the left button's
        // release, stays queued for the normal pump to deliver.
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            ::WaitMessage();
            continue;
        }
        if (EndsTracking(msg, hWndBar))
            break;
        // Steps come from this bar's own timer ticks and, for parts with a step, from any mouse
        // move.
        const bool bStepMessage = (msg.message == WM_TIMER && msg.hwnd == hWndBar && msg.wParam == kStepTimerID) ||
                                  (msg.message == WM_MOUSEMOVE && nStep != 0);
        if (bStepMessage)
        {
            ::PeekMessageA(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            // While the cursor is outside the pressed part no step happens and the part is drawn
            // released; stepping resumes when the cursor comes back.
            if (!m_parts[m_nPressedPart].PtInRect(cursor(msg)))
            {
                if (m_nTrackedPart != -1)
                {
                    m_nTrackedPart = -1;
                    Redraw(true);
                }
                continue;
            }
            const UINT nRange = GetScrollableRange();
            // at the end of the range the part stays as it is drawn
            if (!MovePosition(kxtoolbar::StepSliderPosition(GetScrollPos(), nStep,
                                                            kxtoolbar::IsSliderStepForward(m_nPressedPart), nRange)))
                continue;
            // Tracked is set only after a step that moved, so a part held at the end of the range
            // is never drawn pressed again.
            if (m_nTrackedPart != m_nPressedPart)
            {
                m_nTrackedPart = m_nPressedPart;
                Redraw(true);
            }
            // The message after a step goes to the pump as it comes, so
            // that a held button steps on every other tick.
        }
        else if (msg.message == WM_MOUSEMOVE && m_nPressedPart == kxtoolbar::SliderPartThumb)
        {
            ::PeekMessageA(&msg, msg.hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
            const CRect& rcTrack = m_parts[kxtoolbar::SliderPartTrack];
            const CRect& rcThumb = m_parts[kxtoolbar::SliderPartThumb];
            // Free pixels are the track less the thumb: a 50-pixel track with a 6-pixel thumb
            // leaves 44.
            const int nFree = bHorz ? rcTrack.Width() - rcThumb.Width() : rcTrack.Height() - rcThumb.Height();
            // A thumb that fills its track cannot be dragged, so tracking ends.
            if (nFree <= 0)
                break;
            const CPoint pt = cursor(msg);
            UINT nPos = 0;
            // With position 11 of 11 pressed, a move 20 pixels forward stays at 11 and one 8
            // pixels back from the press point gives MulDiv (11, 8, 44) = 2, so 9.
            if (kxtoolbar::DragSliderThumb(nPressPos, bHorz ? pt.x - ptPress.x : pt.y - ptPress.y, nFree,
                                           GetScrollableRange(), nPos))
                MovePosition(nPos);
            continue;
        }
        // Every other message is dispatched normally; a WM_QUIT is posted again for the outer loop
        // and tracking stops.
        if (!AfxPumpMessage())
        {
            ::PostQuitMessage(0);
            break;
        }
    }
    if (!::IsWindow(hWndBar))
        return;
    // The timer is killed only if this call set it.
    if (bTimer)
        ::KillTimer(hWndBar, kStepTimerID);
    m_nPressedPart = m_nTrackedPart = -1;
    Redraw(true);
    // Capture is released only while it is still the bar's, so capture taken by another window is
    // left alone.
    if (CExtMouseCaptureSink::GetCapture() == hWndBar)
        CExtMouseCaptureSink::ReleaseCapture();
}
