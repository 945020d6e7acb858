/*
 * Builds a modal popup with a Cancel button and a confirm button in a row along its bottom, and
 * remembers the window's position and size between openings. OnCreated runs the steps in a fixed
 * order: it derives the font and the button size, creates both buttons, lets CreateContent make
 * the content, restores the stored placement, lays everything out and then fills the content.
 * OnLayout hands the content the area above the button row through LayoutContent, and
 * PaintBackground draws a separator line at the top of that row. Both buttons end in OnOK or
 * OnCancel, which write the placement back to the application profile before the base class closes
 * the window.
 */
#include "DvdGui/source/ButtonRowPopup.h"

#include "DvdGui/core/PopupLayout.h"
#include "DvdGui/source/GuiHelpers.h"

namespace
{

// Joins the placement prefix and a suffix into one profile entry name; for example, the prefix "P"
// and "_X" give "P_X". There is one entry for each of the four stored values.
CString PlacementEntry(const char* pszPrefix, const char* pszSuffix)
{
    return CString(pszPrefix) + pszSuffix;
}

} // namespace

// Both buttons go through OnOK and OnCancel rather than straight to the base class, so that a
// click also saves the placement.
BEGIN_MESSAGE_MAP(CButtonRowPopup, CModalPopupWnd)
ON_BN_CLICKED(IDC_POPUP_CONFIRM, OnConfirm)
ON_BN_CLICKED(IDC_POPUP_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CButtonRowPopup::CButtonRowPopup(LPCTSTR lpszTitle, CWnd* pOwner, const char* pszConfirm, const char* pszMeasure,
                                 const char* pszPlacement)
    : CModalPopupWnd(lpszTitle, CRect(0, 0, 540, 400), pOwner), m_pszConfirm(pszConfirm), m_pszMeasure(pszMeasure),
      m_pszPlacement(pszPlacement)
{
}

void CButtonRowPopup::OnCreated()
{
    // The font and the button size have to exist before the buttons are created at that size and
    // before OnLayout positions anything with them.
    MakeFontAndButtonSize();
    const CRect size(0, 0, m_nButtonWidth, m_nButtonHeight);
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The buttons start at the origin; OnLayout moves them into the row.
    m_btnCancel.Create("Cancel", dwStyle, size, this, IDC_POPUP_CANCEL);
    m_btnCancel.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
    m_btnConfirm.Create(m_pszConfirm, dwStyle, size, this, IDC_POPUP_CONFIRM);
    m_btnConfirm.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
    // The content is created before the layout so that LayoutContent has windows to place, and it
    // is filled only after its final size is known.
    CreateContent();
    MoveToStoredPlacement();
    OnLayout();
    FillContent();
    Invalidate();
}

// Uses the system message font, or the stock GUI font if that can't be read. The button size is
// the measure text's extent plus edge margins: a 60×15 extent with 2-pixel edges gives buttons of
// 68×21.
void CButtonRowPopup::MakeFontAndButtonSize()
{
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font.CreateFontIndirect(&metrics.lfMessageFont);
    else
        m_font.Attach(::GetStockObject(DEFAULT_GUI_FONT));
    CClientDC dc(this);
    // The font is selected into the DC before measuring, so that the extent matches the text the
    // buttons will draw; the old font is selected back afterwards.
    CFont* pOld = dc.SelectObject(&m_font);
    const CSize extent = dc.GetTextExtent(m_pszMeasure);
    dc.SelectObject(pOld);
    m_nButtonWidth = extent.cx + 4 * ::GetSystemMetrics(SM_CXEDGE);
    m_nButtonHeight = extent.cy + 3 * ::GetSystemMetrics(SM_CYEDGE);
}

void CButtonRowPopup::MoveToStoredPlacement()
{
    const int sw = ::GetSystemMetrics(SM_CXSCREEN);
    const int sh = ::GetSystemMetrics(SM_CYSCREEN);
    const CPopupPlacement defaults = DefaultPopupPlacement(sw, sh);
    CPopupPlacement stored;
    CWinApp* pApp = AfxGetApp();
    // GetProfileInt returns the default for a missing entry, so on the first opening the popup
    // takes DefaultPopupPlacement for the current screen size. The stored or default rectangle
    // then goes through FitPopupOnScreen before the window moves.
    stored.x = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_X"), defaults.x));
    stored.y = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_Y"), defaults.y));
    stored.w = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_W"), defaults.w));
    stored.h = int(pApp->GetProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_H"), defaults.h));
    const CPopupPlacement placement = FitPopupOnScreen(stored, sw, sh);
    SetWindowPos(nullptr, placement.x, placement.y, placement.w, placement.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CButtonRowPopup::SavePlacement()
{
    // Once the window is gone there is no rectangle to read, and nothing is written.
    if (m_hWnd == nullptr)
        return;
    // Stores the outer window rectangle, which is the same quantity that MoveToStoredPlacement
    // hands to SetWindowPos.
    CRect rect;
    GetWindowRect(&rect);
    CWinApp* pApp = AfxGetApp();
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_X"), rect.left);
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_Y"), rect.top);
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_W"), rect.Width());
    pApp->WriteProfileInt(kSettingsSection, PlacementEntry(m_pszPlacement, "_H"), rect.Height());
}

void CButtonRowPopup::OnLayout()
{
    // OnLayout can arrive before OnCreated has made the buttons; until then there is nothing to
    // place.
    if (m_btnCancel.m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const CPopupButtonRow row = LayoutPopupButtons(client.Width(), client.Height(), m_nButtonWidth, m_nButtonHeight);
    LayoutContent(client.Width(), row.nContentHeight);
    m_btnCancel.SetWindowPos(nullptr, row.xCancel, row.nButtonTop, m_nButtonWidth, m_nButtonHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    m_btnConfirm.SetWindowPos(nullptr, row.xConfirm, row.nButtonTop, m_nButtonWidth, m_nButtonHeight,
                              SWP_NOZORDER | SWP_NOACTIVATE);
    // The separator's height depends on the client size, so the background is redrawn on every
    // layout.
    PaintBackground();
    Invalidate(FALSE);
}

void CButtonRowPopup::PaintBackground()
{
    if (!m_bmBack.GetSafeHandle() || m_btnCancel.m_hWnd == nullptr)
        return;
    CBufferedDC dc(this, FALSE);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_3DFACE));
    // Recomputes the row the same way OnLayout does, so the black line sits exactly at the top of
    // the button row.
    const int y = LayoutPopupButtons(client.Width(), client.Height(), m_nButtonWidth, m_nButtonHeight).nContentHeight;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&black);
    dc.MoveTo(1, y);
    dc.LineTo(client.Width() - 1, y);
    dc.SelectObject(pOld);
}

void CButtonRowPopup::OnOK()
{
    // The placement is saved while m_hWnd is still valid; the base class's close comes after it.
    SavePlacement();
    CModalPopupWnd::OnOK();
}

void CButtonRowPopup::OnCancel()
{
    SavePlacement();
    CModalPopupWnd::OnCancel();
}

void CButtonRowPopup::OnConfirm()
{
    OnOK();
}

void CButtonRowPopup::OnCancelButton()
{
    OnCancel();
}
