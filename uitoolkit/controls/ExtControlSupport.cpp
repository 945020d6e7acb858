#include "uitoolkit/controls/ExtControlSupport.h"

#include "framework/win/Dc.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <cstdlib>

void CExtControlSupport::EnsureToolTip(CWnd& wnd, CToolTipCtrl& tip)
{
    if (tip.GetSafeHwnd() != nullptr || wnd.GetSafeHwnd() == nullptr)
        return;
    if (tip.Create(&wnd))
        tip.Activate(FALSE);
}

void CExtControlSupport::SetToolTipText(CWnd& wnd, CToolTipCtrl& tip, LPCTSTR lpszText, bool bActivate, int nMaxWidth)
{
    if (lpszText == nullptr || *lpszText == '\0' || wnd.GetSafeHwnd() == nullptr)
        return;
    EnsureToolTip(wnd, tip);
    if (tip.GetSafeHwnd() == nullptr)
        return;
    if (tip.GetToolCount() == 0)
    {
        CRect rcClient;
        wnd.GetClientRect(&rcClient);
        tip.AddTool(&wnd, lpszText, &rcClient, 1);
    }
    CWnd::CancelToolTips();
    tip.UpdateTipText(lpszText, &wnd, 1);
    tip.SetMaxTipWidth(CString(lpszText).Find('\r') >= 0 ? nMaxWidth : -1);
    tip.Activate(bActivate);
}

void CExtControlSupport::ActivateToolTip(CToolTipCtrl& tip, bool bActivate)
{
    if (tip.GetSafeHwnd() != nullptr && tip.GetToolCount() != 0)
        tip.Activate(bActivate);
}

bool CExtControlSupport::OnToolTipNotify(const CToolTipCtrl& tip, LPARAM lParam)
{
    const NMHDR* pHdr = reinterpret_cast<const NMHDR*>(lParam);
    if (pHdr == nullptr || tip.GetSafeHwnd() == nullptr || pHdr->hwndFrom != tip.GetSafeHwnd() ||
        pHdr->code != TTN_SHOW)
        return false;
    ::SetWindowPos(tip.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

HBRUSH CExtControlSupport::ApplyColors(CDC* pDC, COLORREF clrText, COLORREF clrBack, CBrush& brush, COLORREF& clrBrush)
{
    pDC->SetTextColor(clrText);
    pDC->SetBkColor(clrBack);
    if (clrBack != clrBrush || brush.GetSafeHandle() == nullptr)
    {
        brush.DeleteObject();
        brush.CreateSolidBrush(clrBack);
        clrBrush = clrBack;
    }
    return static_cast<HBRUSH>(brush.GetSafeHandle());
}

bool CExtControlSupport::IsInActiveContext(HWND hWnd)
{
    return CExtPopupMenuWnd::HaveCommonVisibleAncestor(hWnd, ::GetActiveWindow(), true, true, true);
}

HFONT CExtControlSupport::GetControlFont(HWND hWnd)
{
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageA(hWnd, WM_GETFONT, 0, 0));
    HWND hWndParent = ::GetParent(hWnd);
    if (hFont == nullptr && hWndParent != nullptr)
        hFont = reinterpret_cast<HFONT>(::SendMessageA(hWndParent, WM_GETFONT, 0, 0));
    if (hFont == nullptr)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (hFont == nullptr)
        hFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    return hFont;
}

bool CExtControlSupport::PaintBackground(CWnd& wnd, CDC& dc, const CRect& rcClient, COLORREF clrBackground)
{
    if (clrBackground == static_cast<COLORREF>(-1) && g_PaintManager->IsBackgroundInherited(&wnd, 0))
    {
        const int nSaved = dc.SaveDC();
        CExtPaintManager::ExcludeVisibleChildren(dc.GetSafeHdc(), wnd.GetSafeHwnd(),
                                                 &CExtPaintManager::InheritedBackgroundChildFilter, 0);
        const bool bPainted = g_PaintManager->PaintInheritedBackground(true, dc, &wnd, 0);
        dc.RestoreDC(nSaved);
        if (bPainted)
            return true;
    }
    dc.FillSolidRect(&rcClient, clrBackground != static_cast<COLORREF>(-1)
                                    ? clrBackground
                                    : g_PaintManager->GetColor(CExtColorTable::TC_FACE_NORMAL, &wnd));
    return false;
}

bool CExtControlSupport::TakeToolBarTip(const CWnd& wnd, const CToolTipCtrl& tip, CWnd* pBar, CPoint ptClient,
                                        CString& sText)
{
    sText.Empty();
    if (pBar == nullptr || !pBar->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)))
        return false;
    CPoint pt(ptClient);
    wnd.ClientToScreen(&pt);
    pBar->ScreenToClient(&pt);
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    const INT_PTR nHit = static_cast<const CWnd*>(pBar)->OnToolHitTest(pt, &ti);
    if (ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACKA)
    {
        if (nHit != -1 && !(tip.GetSafeHwnd() != nullptr && tip.IsWindowVisible()))
            sText = ti.lpszText;
        std::free(ti.lpszText);
    }
    return true;
}
