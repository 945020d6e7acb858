// The panel bar: a tool bar without buttons whose size follows the window it
// hosts.
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/paint/ExtPaintManager.h"

// Sizes a tool-bar-derived panel from its first child window plus its margins, and keeps that
// child at the top-left corner inside the margins. CalcLayout picks a panel kind (0 floating, 1
// docked horizontally, 2 docked vertically, -1 without a dock bar) and adds a border or caption
// allowance; the minimal-size queries ask for the same kinds. Size and position messages move the
// child back into place, painting fills only around visible children, and focus is handed to the
// child.
IMPLEMENT_DYNCREATE(CExtPanelControlBar, CExtToolControlBar)

BEGIN_MESSAGE_MAP(CExtPanelControlBar, CExtToolControlBar)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CSize CExtPanelControlBar::GetChildSize() const
{
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
        return CSize(0, 0);
    // Only the first child in z-order is measured; any further children do not affect the size.
    const HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
    CRect rc;
    if (hChild == nullptr || !::IsWindow(hChild) || !::GetWindowRect(hChild, &rc))
        return CSize(0, 0);
    return rc.Size();
}

CSize CExtPanelControlBar::GetPanelSizeImpl(int) const
{
    CRect rcMargins;
    GetMargins(&rcMargins);
    const CSize sizeChild = GetChildSize();
    // With 5-pixel margins, a 100x30 child gives 110x40, and no child gives 10x10.
    return CSize(sizeChild.cx + rcMargins.left + rcMargins.right, sizeChild.cy + rcMargins.top + rcMargins.bottom);
}

CSize CExtPanelControlBar::CalcLayout(DWORD, int)
{
    const bool bFloating = IsFloating();
    CSize sizeExtra(0, 0);
    if (!bFloating)
    {
        // A docked bar gets 2 extra pixels each way, so 110x40 becomes 112x42.
        sizeExtra = CSize(2, 2);
        bool bCaptionAtTop = false;
        // A caption replaces the 2 along its own axis with its height or width plus 2.
        if (HasGripper(&bCaptionAtTop))
        {
            const CRect rcCaption = GetCaptionRect();
            if (bCaptionAtTop)
                sizeExtra.cy = rcCaption.Height() + 2;
            else
                sizeExtra.cx = rcCaption.Width() + 2;
        }
    }
    // a bar placed by itself (in a dialog, say) has no panel kind
    const int nKind = bFloating ? 0 : m_pDockBar == nullptr ? -1 : IsDockedVertically() ? 2 : 1;
    // Without a dock bar the panel size is a fixed 20x20, so the result is 22x22.
    return KeepLayoutSize((nKind < 0 ? CSize(20, 20) : GetPanelSize(nKind)) + sizeExtra);
}

CSize CExtPanelControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    const CSize size = CExtToolControlBar::CalcFixedLayout(bStretch, bHorz);
    // RecalcNcFrame needs a window, so a bar measured before creation skips it.
    if (m_hWnd != nullptr)
        RecalcNcFrame();
    return size;
}

int CExtPanelControlBar::GetMinimalWidth() const
{
    return GetPanelSize(1).cx;
}

int CExtPanelControlBar::GetMinimalHeight() const
{
    return GetPanelSize(2).cy;
}

CSize CExtPanelControlBar::GetMinimalFloatingSize() const
{
    return GetPanelSize(0);
}

void CExtPanelControlBar::RepositionChild(bool bRedraw)
{
    const HWND hChild = m_hWnd != nullptr ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
    if (hChild == nullptr)
        return;
    CRect rcTarget, rcMargins;
    GetClientRect(&rcTarget);
    GetMargins(&rcMargins);
    rcTarget.DeflateRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
    CRect rcChild;
    ::GetWindowRect(hChild, &rcChild);
    ScreenToClient(&rcChild);
    // The child is only moved and never resized; returning when it is already in place avoids a
    // needless move and redraw.
    if (rcChild.TopLeft() == rcTarget.TopLeft())
        return;
    ::MoveWindow(hChild, rcTarget.left, rcTarget.top, rcChild.Width(), rcChild.Height(), bRedraw ? TRUE : FALSE);
}

void CExtPanelControlBar::OnSize(UINT nType, int cx, int cy)
{
    CExtToolControlBar::OnSize(nType, cx, cy);
    if (::IsWindow(m_hWnd))
        RepositionChild(true);
}

void CExtPanelControlBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CExtToolControlBar::OnWindowPosChanged(lpwndpos);
    if (::IsWindow(m_hWnd))
        RepositionChild(true);
}

void CExtPanelControlBar::OnPaint()
{
    CPaintDC dcPaint(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CExtMemoryDC dc(&dcPaint, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    // Excluding visible children stops the fill from drawing over them; the clip region is cleared
    // again at the end.
    CExtPaintManager::ExcludeVisibleChildren(dc.GetSafeHdc(), m_hWnd, nullptr, 0);
    // Falls back to the flat face colour when the theme does not inherit backgrounds or fails to
    // paint one.
    if (!g_PaintManager->IsBackgroundInherited(this, 0) || !g_PaintManager->PaintInheritedBackground(true, dc, this, 0))
        dc.FillSolidRect(&rcClient, g_PaintManager->GetColor(CExtColorTable::TC_FACE_NORMAL, this));
    ::SelectClipRgn(dc.GetSafeHdc(), nullptr);
}

void CExtPanelControlBar::OnSetFocus(CWnd* pOldWnd)
{
    CExtControlBar::OnSetFocus(pOldWnd);
    if (const HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != nullptr)
        ::SetFocus(hChild);
}
