#include "DvdGui/source/PopupButtonRow.h"

#include "DvdGui/core/PopupLayout.h"
#include "DvdGui/source/GuiHelpers.h"

namespace
{

CString PlacementEntry(const char* pszPrefix, const char* pszSuffix)
{
    return CString(pszPrefix) + pszSuffix;
}

} // namespace

void MakePopupButtonFont(CWnd& popup, CFont& font, const char* pszMeasure, int& nWidth, int& nHeight)
{
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font.CreateFontIndirect(&metrics.lfMessageFont);
    else
        font.Attach(::GetStockObject(DEFAULT_GUI_FONT));
    CClientDC dc(&popup);
    CFont* pOld = dc.SelectObject(&font);
    const CSize extent = dc.GetTextExtent(pszMeasure);
    dc.SelectObject(pOld);
    nWidth = extent.cx + 4 * ::GetSystemMetrics(SM_CXEDGE);
    nHeight = extent.cy + 3 * ::GetSystemMetrics(SM_CYEDGE);
}

void CreatePopupButtons(CWnd& popup, CButton& cancel, CButton& confirm, const char* pszConfirm, CFont& font, int nWidth,
                        int nHeight)
{
    const CRect size(0, 0, nWidth, nHeight);
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    cancel.Create("Cancel", dwStyle, size, &popup, IDC_POPUP_CANCEL);
    cancel.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
    confirm.Create(pszConfirm, dwStyle, size, &popup, IDC_POPUP_CONFIRM);
    confirm.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
}

void MovePopupToStoredPlacement(CWnd& popup, const char* pszPrefix)
{
    const int sw = ::GetSystemMetrics(SM_CXSCREEN);
    const int sh = ::GetSystemMetrics(SM_CYSCREEN);
    const CPopupPlacement defaults = DefaultPopupPlacement(sw, sh);
    CPopupPlacement stored;
    CWinApp* pApp = AfxGetApp();
    stored.x = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_X"), defaults.x));
    stored.y = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_Y"), defaults.y));
    stored.w = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_W"), defaults.w));
    stored.h = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_H"), defaults.h));
    const CPopupPlacement placement = FitPopupOnScreen(stored, sw, sh);
    popup.SetWindowPos(nullptr, placement.x, placement.y, placement.w, placement.h, SWP_NOZORDER);
}

void SavePopupPlacement(CWnd& popup, const char* pszPrefix)
{
    if (popup.m_hWnd == nullptr)
        return;
    CRect rect;
    popup.GetWindowRect(&rect);
    CWinApp* pApp = AfxGetApp();
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_X"), rect.left);
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_Y"), rect.top);
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_W"), rect.Width());
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(pszPrefix, "_H"), rect.Height());
}

int PlacePopupButtons(CWnd& popup, CButton& cancel, CButton& confirm, int nWidth, int nHeight)
{
    CRect client;
    popup.GetClientRect(&client);
    const CPopupButtonRow row = LayoutPopupButtons(client.Width(), client.Height(), nWidth, nHeight);
    cancel.SetWindowPos(nullptr, row.xCancel, row.nButtonTop, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    confirm.SetWindowPos(nullptr, row.xConfirm, row.nButtonTop, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    return row.nContentHeight;
}

void PaintPopupBackground(CDC& dc, const CRect& client, int nButtonWidth, int nButtonHeight)
{
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_3DFACE));
    const int y = LayoutPopupButtons(client.Width(), client.Height(), nButtonWidth, nButtonHeight).nContentHeight;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&black);
    dc.MoveTo(1, y);
    dc.LineTo(client.Width() - 1, y);
    dc.SelectObject(pOld);
}
