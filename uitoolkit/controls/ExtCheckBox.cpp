/*
 * Draws and drives check boxes and radio buttons on top of CExtButton: a glyph beside the caption,
 * a check value changed by clicks and, for radios, a group kept to one checked member.
 * PreTranslateMessage records in m_bBoxPressed whether the mouse or Space is down so the glyph can
 * show a pressed look, and OnPressCancelled clears that record. PaintFace builds the paint
 * manager's push button record and hands it to RenderCheckBox, which lays out the glyph and the
 * text and calls the virtual DrawCheckGlyph. DrawCheckGlyph tries the paint manager's box first,
 * then the visual style, then DrawFrameControl, and kinds that are neither check nor radio fall
 * back to CExtButton's click.
 */
#include "uitoolkit/controls/ExtCheckBox.h"

#include "framework/win/ControlBar.h"
#include "framework/win/Dc.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/controls/ExtControlSupport.h"
#include "uitoolkit/core/ExtCheckBoxRules.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CExtCheckBox, CExtButton)
IMPLEMENT_DYNCREATE(CExtRadioButton, CExtCheckBox)

namespace
{

// The visual style's parts of the class "BUTTON".
constexpr int kRadioButtonPart = 2;
constexpr int kCheckBoxPart = 3;

} // namespace

void CExtCheckBox::Repaint()
{
    // Does nothing before the window exists or after it is gone; otherwise it paints at once
    // instead of waiting for WM_PAINT.
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
        return;
    Invalidate();
    UpdateWindow();
}

BOOL CExtCheckBox::PreTranslateMessage(MSG* pMsg)
{
    // Only messages for this window are tracked, and the flags are updated before CExtButton sees
    // the message.
    if (pMsg->hwnd == m_hWnd)
    {
        switch (pMsg->message)
        {
        case WM_LBUTTONDOWN: m_bBoxPressed |= BOX_MOUSE_DOWN; break;
        case WM_LBUTTONUP: m_bBoxPressed &= ~BOX_MOUSE_DOWN; break;
        case WM_KEYDOWN:
            // Any other key going down ends the Space press look, even while Space is still held.
            if (pMsg->wParam == VK_SPACE)
                m_bBoxPressed |= BOX_SPACE_DOWN;
            else
                m_bBoxPressed &= ~BOX_SPACE_DOWN;
            break;
        case WM_KEYUP: m_bBoxPressed &= ~BOX_SPACE_DOWN; break;
        default: break;
        }
    }
    return CExtButton::PreTranslateMessage(pMsg);
}

// The button up or Space up of a press the push button gave up, or the
// Space up of a Space down it ignored during a mouse press, goes to another
// window: left set, the box would stay drawn hot or pressed.
bool CExtCheckBox::OnPressCancelled()
{
    const bool bWasPressed = m_bBoxPressed != 0;
    m_bBoxPressed = 0;
    // The base class is always asked first, and the result is true when either level had a press
    // to clear.
    return CExtButton::OnPressCancelled() || bWasPressed;
}

void CExtCheckBox::OnClick(bool bByKeyboard, bool bArrowPart)
{
    // Only check and radio kinds toggle here.
    if (!IsCheckOrRadio())
    {
        CExtButton::OnClick(bByKeyboard, bArrowPart);
        return;
    }
    // The handle is kept because the parent's BN_CLICKED handler may destroy the window, after
    // which Repaint must not run.
    HWND hWnd = m_hWnd;
    // The next check value comes from CExtCheckBoxRules, given the current value and whether the
    // box has three states.
    SendMessage(BM_SETCHECK, CExtCheckBoxRules::NextCheck(static_cast<int>(SendMessage(BM_GETCHECK)), Is3State()));
    // BN_CLICKED is sent to the parent directly, with the control ID in the high-word pair and the
    // window handle as lParam.
    if (HWND hParent = ::GetParent(hWnd))
        ::SendMessageA(hParent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(hWnd));
    if (::IsWindow(hWnd))
        Repaint();
}

void CExtCheckBox::PaintFace(CDC& dc, bool bTransparentBackground, bool bHonourMirroring)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    CString sText;
    GetButtonText(sText);
    const bool bInBar = IsInsideControlBar();
    // There is no focus look inside a control bar, and otherwise only when STATE_DRAW_FOCUS is
    // set.
    const bool bFocus = !bInBar && ::GetFocus() == m_hWnd && (m_bState & STATE_DRAW_FOCUS) != 0;
    const bool bDefault = IsDefaultButton();
    const bool bEnabled = IsEnabled();
    const bool bFlat = bInBar || GetFlat();
    // Hover is dropped while a popup menu is tracking, and any nonzero check value draws the face
    // pushed.
    const bool bHover = (m_bState & STATE_HOVER) != 0 && !IsPopupTrackingActive();
    const bool bPushed = (m_bState & STATE_PUSHED) != 0 || m_nCheck != 0;
    // PaintBackground may fill the background itself and then report the face as transparent for
    // the rest of the paint.
    if (!bTransparentBackground)
        bTransparentBackground = CExtControlSupport::PaintBackground(*this, dc, rcClient, m_clrBackground);
    LOGFONTA lf = {};
    ::GetObjectA(GetButtonFont(), sizeof(lf), &lf);
    // Makes a copy of the button font that is bold for the default button and normal otherwise,
    // keeping the rest of the font's attributes.
    lf.lfWeight = bDefault ? FW_BOLD : FW_NORMAL;
    CFont font;
    font.CreateFontIndirect(&lf);
    CExtPaintManager::PushButtonParams params(this, true, rcClient, sText, nullptr, bFlat, bHover, bPushed, false,
                                              bEnabled, (m_bState & STATE_DRAW_BORDER) != 0, bFocus, bDefault,
                                              m_nTextAlign, font, false, 0, bTransparentBackground);
    CompleteFaceRecord(params, bHonourMirroring);
    RenderCheckBox(dc, params);
    g_PaintManager->OnPaintSessionComplete(this, 0);
}

void CExtCheckBox::RenderCheckBox(CDC& dc, CExtPaintManager::PushButtonParams& params)
{
    const CRect rcArea = params.ButtonRect;
    if (rcArea.IsRectEmpty())
        return;
    // A disabled box shows no hover, extra state or focus, whatever the record says.
    if (!params.Enabled)
    {
        params.Hover = false;
        params.ExtraState = false;
        params.DrawFocusRect = false;
    }
    const DWORD dwStyle = GetStyle();
    // The glyph goes to the right for BS_LEFTTEXT or a right-aligned extended style, and the text
    // then runs from one pixel inside the left edge to 2 pixels short of the glyph.
    const bool bGlyphRight = (dwStyle & BS_LEFTTEXT) != 0 || (GetExStyle() & WS_EX_RIGHT) != 0;
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    CRect rcGlyph(rcArea.left, rcArea.top, rcArea.left + kGlyphSize, rcArea.top + kGlyphSize);
    CRect rcText(rcArea);
    if (bGlyphRight)
    {
        rcGlyph.OffsetRect(rcArea.Width() - kGlyphSize, 0);
        rcText.left = rcArea.left + 1;
        rcText.right = rcGlyph.left - 2;
    }
    else
        rcText.left = rcArea.left + kGlyphSize + 4;
    // With the glyph on the left, the text starts kGlyphSize + 4 past the area's left edge, and
    // both layouts then lose one more pixel on each side.
    rcText.DeflateRect(1, 1);

    // the glyph follows the caption's vertical alignment
    const DWORD dwVAlign = dwStyle & BS_VCENTER;
    // BS_VCENTER is BS_TOP | BS_BOTTOM, so the mask gives top, bottom, centre or none, and none
    // centres just like BS_VCENTER. For an area 24 high, the centred glyph's top is (24 -
    // kGlyphSize) / 2 below the area's top.
    if (dwVAlign == BS_BOTTOM)
        rcGlyph.OffsetRect(0, rcArea.bottom - kGlyphSize - rcGlyph.top);
    else if (dwVAlign != BS_TOP)
        rcGlyph.OffsetRect(0, rcArea.top + (rcArea.Height() - kGlyphSize) / 2 - rcGlyph.top);

    COLORREF clrOldText = dc.GetTextColor();
    HGDIOBJ hOldFont = nullptr;
    const CString sText(params.Text != nullptr ? params.Text : "");
    if (!sText.IsEmpty() && !rcText.IsRectEmpty())
    {
        // The paint manager's control text colour comes first; a result of -1 means it has none,
        // and the record's colours then decide.
        COLORREF clrText =
            g_PaintManager->GetControlTextColor(dc, params.Enabled, params.Pushed, params.Hover, 0, this, 0);
        if (clrText == static_cast<COLORREF>(-1))
        {
            if (params.Enabled)
            {
                // The first of the pushed, hover and normal colours that is set wins, in that
                // order, with the first two counting only in their own state; COLOR_BTNTEXT is the
                // last resort.
                for (COLORREF clr :
                     {params.Pushed ? params.TextPushedColor : static_cast<COLORREF>(-1),
                      params.Hover ? params.TextHoverColor : static_cast<COLORREF>(-1), params.TextNormalColor})
                    if (clrText == static_cast<COLORREF>(-1))
                        clrText = clr;
                if (clrText == static_cast<COLORREF>(-1))
                    clrText = g_PaintManager->GetColor(COLOR_BTNTEXT, this);
            }
            else
                clrText = params.TextDisabledColor != static_cast<COLORREF>(-1)
                              ? params.TextDisabledColor
                              : g_PaintManager->GetColor(COLOR_BTNSHADOW, this);
        }
        dc.SetTextColor(clrText);
        // Uses the record's font, or the paint manager's normal font when the record has none; the
        // old font is put back after the glyph is drawn.
        hOldFont = dc.SelectObject(params.Font != nullptr ? params.Font : g_PaintManager->FontNormal.GetSafeHandle());
        const UINT nBreak = (dwStyle & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
        // The text is measured against the text width and then clipped to the text box; for
        // example, a caption measuring 150 by 16 in a box of 100 by 14 is laid out as 100 by 14.
        CRect rcMeasured(0, 0, rcText.Width(), 0);
        dc.DrawText(sText, &rcMeasured, DT_CALCRECT | nBreak);
        rcMeasured.right = rcMeasured.left + std::min(rcMeasured.Width(), rcText.Width());
        rcMeasured.bottom = rcMeasured.top + std::min(rcMeasured.Height(), rcText.Height());
        UINT nFlags = nBreak;
        // The text is left-aligned and vertically centred by default, and right or centre
        // alignment only moves x. Because BS_CENTER is BS_LEFT | BS_RIGHT, BS_LEFT alone falls to
        // the left case.
        CPoint ptText(rcText.left, rcText.top + (rcText.Height() - rcMeasured.Height()) / 2);
        const DWORD dwHAlign = dwStyle & BS_CENTER;
        if (dwHAlign == BS_RIGHT)
        {
            nFlags |= DT_RIGHT;
            ptText.x = rcText.right - rcMeasured.Width();
        }
        else if (dwHAlign == BS_CENTER)
        {
            nFlags |= DT_CENTER;
            ptText.x = rcText.left + (rcText.Width() - rcMeasured.Width()) / 2;
        }
        // Bottom and top alignment override the centred y; every other case keeps it and adds
        // DT_VCENTER.
        if (dwVAlign == BS_BOTTOM)
        {
            nFlags |= DT_BOTTOM;
            ptText.y = rcText.bottom - rcMeasured.Height();
        }
        else if (dwVAlign == BS_TOP)
            ptText.y = rcText.top;
        else
            nFlags |= DT_VCENTER;
        CRect rcDraw(ptText, rcMeasured.Size());
        dc.DrawText(sText, &rcDraw, nFlags);
        if (params.DrawFocusRect)
        {
            CRect rcFocus(rcDraw);
            // The focus rectangle is 2 pixels larger than the text on each side but never leaves
            // the area.
            rcFocus.InflateRect(2, 2);
            rcFocus.IntersectRect(&rcFocus, &rcArea);
            dc.DrawFocusRect(&rcFocus);
        }
    }
    // The glyph is drawn after the text, with the text colour and font still selected.
    DrawCheckGlyph(dc, rcGlyph, params);
    dc.SetTextColor(clrOldText);
    if (hOldFont != nullptr)
        dc.SelectObject(hOldFont);
    dc.SetBkMode(nOldMode);
}

int CExtCheckBox::GetGlyphStateIndex(const CExtPaintManager::PushButtonParams& params) const
{
    // The look depends on whether the box is enabled and hovered and whether the mouse or Space
    // holds it down, and the index combines that look with the check value.
    const int nLook = CExtCheckBoxRules::GlyphLook(params.Enabled, params.Hover, (m_bBoxPressed & BOX_MOUSE_DOWN) != 0,
                                                   (m_bBoxPressed & BOX_SPACE_DOWN) != 0);
    return CExtCheckBoxRules::GlyphStateIndex(m_nCheck, nLook);
}

bool CExtCheckBox::DrawBox(CDC& dc, const CRect& rcGlyph, int nStateIndex)
{
    // Returns true when the paint manager drew the box itself, which skips the platform fallbacks.
    return g_PaintManager->PaintCheckBoxBox(dc, rcGlyph, static_cast<UINT>(nStateIndex), this, 0);
}

void CExtCheckBox::DrawPlatformGlyph(CDC& dc, const CRect& rcGlyph, int nPart, int nVisualState, UINT nClassicType,
                                     const CExtPaintManager::PushButtonParams& params)
{
    CExtVisualStylesApi& vs = g_PaintManager.VisualStyles;
    // The visual style is tried first, and its theme data is closed even when drawing fails; only
    // S_OK ends the function here.
    if (vs.IsAvailable() && vs.OpenThemeData(m_hWnd, L"BUTTON") != nullptr)
    {
        const bool bDrawn = vs.DrawThemeBackground(dc.GetSafeHdc(), nPart, nVisualState, &rcGlyph, nullptr) == S_OK;
        vs.CloseThemeData();
        if (bDrawn)
            return;
    }
    // In the classic fallback the glyph is pushed while the mouse is down with the cursor over it,
    // or while Space is down, and it is checked for any nonzero check value.
    UINT nState = nClassicType;
    if (!params.Enabled)
        nState |= DFCS_INACTIVE;
    if ((params.Hover && (m_bBoxPressed & BOX_MOUSE_DOWN) != 0) || (m_bBoxPressed & BOX_SPACE_DOWN) != 0)
        nState |= DFCS_PUSHED;
    if (m_nCheck != 0)
        nState |= DFCS_CHECKED;
    if ((GetStyle() & BS_FLAT) != 0)
        nState |= DFCS_FLAT;
    CRect rc(rcGlyph);
    dc.DrawFrameControl(&rc, DFC_BUTTON, nState);
}

void CExtCheckBox::DrawCheckGlyph(CDC& dc, const CRect& rcGlyph, const CExtPaintManager::PushButtonParams& params)
{
    const int nIndex = GetGlyphStateIndex(params);
    if (DrawBox(dc, rcGlyph, nIndex))
        return;
    // A check value of 2 adds DFCS_BUTTON3STATE to the classic glyph.
    DrawPlatformGlyph(dc, rcGlyph, kCheckBoxPart, CExtCheckBoxRules::CheckBoxVisualState(nIndex),
                      DFCS_BUTTONCHECK | (m_nCheck == 2 ? DFCS_BUTTON3STATE : 0), params);
}

bool CExtRadioButton::IsRadioKind() const
{
    // Only the two radio kinds count, so a CExtRadioButton set to any other kind stays out of the
    // groups GetGroupRadios collects.
    return m_nButtonType == BS_RADIOBUTTON || m_nButtonType == BS_AUTORADIOBUTTON;
}

void CExtRadioButton::DrawCheckGlyph(CDC& dc, const CRect& rcGlyph, const CExtPaintManager::PushButtonParams& params)
{
    // A radio has no third state, so check value 2 is drawn with index 0.
    const int nIndex = m_nCheck == 2 ? 0 : GetGlyphStateIndex(params);
    if (DrawBox(dc, rcGlyph, nIndex))
        return;
    DrawPlatformGlyph(dc, rcGlyph, kRadioButtonPart, CExtCheckBoxRules::RadioVisualState(nIndex), DFCS_BUTTONRADIO,
                      params);
}

void CExtRadioButton::NotifyParent()
{
    if (HWND hParent = ::GetParent(m_hWnd))
        ::SendMessageA(hParent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

std::vector<CExtRadioButton*> CExtRadioButton::GetGroupRadios(bool bPrevious) const
{
    std::vector<CExtRadioButton*> radios;
    HWND hParent = ::GetParent(m_hWnd);
    HWND hFirst = nullptr;
    // Walks the dialog group from this button, forward or backward. The walk stops at null, on
    // reaching this button again, or on coming back to the first window it saw, which ends a walk
    // that never returns here.
    for (HWND hWnd = ::GetNextDlgGroupItem(hParent, m_hWnd, bPrevious);
         hWnd != nullptr && hWnd != m_hWnd && hWnd != hFirst; hWnd = ::GetNextDlgGroupItem(hParent, hWnd, bPrevious))
    {
        if (hFirst == nullptr)
            hFirst = hWnd;
        // Only windows with a permanent CExtRadioButton object of a radio kind are collected, and
        // this button itself never is.
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtRadioButton)) &&
            static_cast<CExtRadioButton*>(pWnd)->IsRadioKind())
            radios.push_back(static_cast<CExtRadioButton*>(pWnd));
    }
    return radios;
}

void CExtRadioButton::UncheckRestOfGroup()
{
    // A disabled or parentless radio leaves its group alone.
    if (::GetParent(m_hWnd) == nullptr || !IsWindowEnabled())
        return;
    for (CExtRadioButton* pRadio : GetGroupRadios(false))
    {
        // Only members with check value 1 are cleared, and each one loses its tab stop and
        // repaints at once.
        if (pRadio->m_nCheck != 1)
            continue;
        pRadio->SendMessage(BM_SETCHECK, 0);
        pRadio->ModifyStyle(WS_TABSTOP, 0);
        pRadio->Repaint();
    }
}

void CExtRadioButton::OnClick(bool bByKeyboard, bool bArrowPart)
{
    if (!IsCheckOrRadio())
    {
        CExtCheckBox::OnClick(bByKeyboard, bArrowPart);
        return;
    }
    // A click on an already checked radio keeps the check but still takes the tab stop and
    // notifies the parent.
    if (m_nCheck == 0)
    {
        UncheckRestOfGroup();
        SendMessage(BM_SETCHECK, 1);
    }
    ModifyStyle(0, WS_TABSTOP);
    // The handle is kept so Repaint is skipped if the parent destroyed the window while handling
    // the notification.
    HWND hWnd = m_hWnd;
    NotifyParent();
    if (::IsWindow(hWnd))
        Repaint();
}

CExtRadioButton* CExtRadioButton::FindGroupNeighbour(bool bPrevious) const
{
    for (CExtRadioButton* pRadio : GetGroupRadios(bPrevious))
        if (pRadio->IsWindowVisible() && pRadio->IsWindowEnabled())
            return pRadio;
    return nullptr;
}

BOOL CExtRadioButton::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd && ::GetParent(m_hWnd) != nullptr)
    {
        // Left and Up search backward through the group, and Right and Down search forward.
        const bool bPrevious = pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP;
        const bool bNext = pMsg->wParam == VK_RIGHT || pMsg->wParam == VK_DOWN;
        if (bPrevious || bNext)
        {
            CExtRadioButton* pFound = FindGroupNeighbour(bPrevious);
            // The check moves only to an unchecked, visible and enabled neighbour, and the arrow
            // key is then eaten; otherwise the key goes on to the check box handling.
            if (pFound != nullptr && pFound->m_nCheck == 0)
            {
                SendMessage(BM_SETCHECK, 0);
                ModifyStyle(WS_TABSTOP, 0);
                pFound->SendMessage(BM_SETCHECK, 1);
                pFound->ModifyStyle(0, WS_TABSTOP);
                pFound->SetFocus();
                pFound->NotifyParent();
                return TRUE;
            }
        }
    }
    return CExtCheckBox::PreTranslateMessage(pMsg);
}

LRESULT CExtRadioButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return CExtCheckBox::WindowProc(message, wParam, lParam) | DLGC_RADIOBUTTON;
    return CExtCheckBox::WindowProc(message, wParam, lParam);
}
