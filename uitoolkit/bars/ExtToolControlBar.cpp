// The tool bar's button array, sizing protocol, row layout and painting.
#include "uitoolkit/bars/ExtToolControlBar.h"

#include "framework/win/DockContext.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/core/ExtColorTable.h"
#include "uitoolkit/core/ExtToolBarLayout.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

// Registers runtime class information and dynamic creation, so the
// IsKindOf(RUNTIME_CLASS(CExtToolControlBar)) test in BarRowsInfo::Collect can recognize a bar
// among a window's parents.
IMPLEMENT_DYNCREATE(CExtToolControlBar, CExtControlBar)

bool CExtToolControlBar::g_bMenuTracking = false;
bool CExtToolControlBar::g_bMenuTrackingExpanded = false;
bool CExtToolControlBar::g_bUseLargeIcons = false;
bool CExtToolControlBar::g_bShowTips = true;
bool CExtToolControlBar::g_bShowAccelInTips = false;
bool CExtToolControlBar::g_bHelpLoop = false;
// RegisterWindowMessageA returns the same message number for the same string anywhere in the
// session, so every window agrees on these two messages without sharing a constant.
const UINT CExtToolControlBar::g_nMsgTrackButtonMenu =
    ::RegisterWindowMessageA("CExtToolControlBar::g_nMsgTrackButtonMenu");
const UINT CExtToolControlBar::g_nMsgContinueTrackMenu =
    ::RegisterWindowMessageA("CExtToolControlBar::g_nMsgContinueTrackMenu");

namespace
{

// The bar's buttons as the portable layout sees them, measured in a client
// DC with the bar's font for the orientation.
class CBarButtons : public kxtoolbar::CExtToolBarButtons
{
public:
    // The client DC lives as long as this object and gets the bar's font, so every Measure call
    // uses that font. The layout kind is read once here, so all wrap flags read or written through
    // this object belong to the orientation current at construction.
    CBarButtons(CExtToolControlBar& bar, bool bVerticalFont) : m_bar(bar), m_dc(&bar), m_nKind(bar.GetLayoutKind())
    {
        CFont* pFont = bar.GetBarFont(bVerticalFont);
        // The previous font is kept only when a font was selected, so the destructor can tell
        // whether there is anything to put back.
        m_pOldFont = pFont != nullptr ? m_dc.SelectObject(pFont) : nullptr;
    }
    // Runs before the CClientDC member is destroyed, so the original font goes back into the DC
    // while it is still valid.
    ~CBarButtons() override
    {
        if (m_pOldFont != nullptr)
            m_dc.SelectObject(m_pOldFont);
    }
    // A copy would share the same selection and restore the old font twice.
    CBarButtons(const CBarButtons&) = delete;
    CBarButtons& operator=(const CBarButtons&) = delete;

    int GetCount() const override { return m_bar.GetButtonsCount(); }
    bool IsSeparator(int i) const override { return B(i)->IsSeparator(); }
    bool IsHidden(int i) const override { return (B(i)->GetStyle() & TBBS_HIDDEN) != 0; }
    bool IsMdiDocButton(int i) const override { return B(i)->IsKindOf(RUNTIME_CLASS(CExtBarMdiDocButton)); }
    bool IsMdiRightButton(int i) const override { return B(i)->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton)); }
    // Wrap flags are stored per layout kind, so horizontal, vertical and floating layouts each
    // keep their own row breaks, and switching orientation does not overwrite the others.
    bool GetWrap(int i) const override { return B(i)->GetWrapAfter(m_nKind); }
    void SetWrap(int i, bool bWrap) override { B(i)->SetWrapAfter(m_nKind, bWrap); }
    // Each measurement starts from the bar's default button size and uses the DC with the selected
    // font, so text width follows the bar's current font.
    CSize Measure(int i, bool bHorz) override
    {
        return B(i)->MeasureButton(&m_dc, m_bar.GetDefaultButtonSize(), bHorz);
    }
    CSize GetStoredSize(int i) const override { return B(i)->GetSize(); }
    void SetInVertBar(int i, bool bVert) override { B(i)->SetInVertBar(bVert); }
    void SetVisible(int i, bool bVisible) override { B(i)->SetVisible(bVisible); }
    bool IsVisible(int i) const override { return B(i)->IsVisible(); }
    void SetRect(int i, const CRect& rc) override { B(i)->SetRect(rc); }
    CRect GetRect(int i) const override { return B(i)->GetRect(); }

private:
    // Every accessor goes through the bar's GetButton with the index the layout passes in.
    CExtBarButton* B(int i) const { return m_bar.GetButton(i); }

    CExtToolControlBar& m_bar;
    CClientDC m_dc;
    int m_nKind;
    CFont* m_pOldFont;
};

// Takes a fresh snapshot of the bar's state and the paint manager's metrics on each call, so the
// portable layout works with the current docking side, direction and monitor rather than with
// cached values.
kxtoolbar::BarGeometry CollectGeometry(CExtToolControlBar& bar)
{
    kxtoolbar::BarGeometry geo;
    geo.bHasChevron = bar.GetChevron() != nullptr;
    geo.bFloating = bar.IsFloating();
    geo.bHorz = bar.IsHorzLying();
    geo.bRightToLeft = std::as_const(bar).IsRightToLeft();
    geo.bMultiRow = bar.IsMultiRowLayout();
    geo.bPanel = bar.IsPanelBar();
    geo.rcBorders = CRect(bar.m_cxLeftBorder, bar.m_cyTopBorder, bar.m_cxRightBorder, bar.m_cyBottomBorder);
    geo.nRowGap = g_PaintManager->GetToolBarRowGap(&bar);
    SIZE size;
    // The same SIZE receives the extra button space; only its horizontal part is used as the
    // spacing before the chevron, and the variable is then reused for the size adjustment.
    geo.nChevronSpacing = g_PaintManager->GetToolBarButtonExtraSpace(&size)->cx;
    geo.bThemedBackground = g_PaintManager->IsBackgroundInherited(&bar, false);
    geo.sizeButtonsOffset = *g_PaintManager->GetToolBarSizeAdjustment(&size, geo.bHorz);
    CExtPaintManager::MonitorParams mp;
    CExtPaintManager::GetMonitorParamsFromWnd(mp, &bar);
    // Width of the work area of the monitor the bar is on, which the layout uses as a limit when
    // the bar has no length of its own.
    geo.nWorkAreaWidth = mp.WorkArea.right - mp.WorkArea.left;
    geo.sizeDefaultButton = bar.GetDefaultButtonSize();
    return geo;
}

} // namespace

// Starts in fixed mode with one-pixel left and right borders and no top or bottom border; the
// caption extents give the gripper its room.
CExtToolControlBar::CExtToolControlBar()
{
    m_bFixedMode = true;
    m_bCaptionAlwaysAtTop = false;
    m_bChildFillsClient = false;
    m_cxLeftBorder = m_cxRightBorder = 1;
    m_cyTopBorder = m_cyBottomBorder = 0;
    m_nCaptionHeight = 10;
    m_nCaptionWidth = 8;
}

// Deletes every owned button first, then takes the lock and drops every entry for this bar from
// the global list. The loop runs backwards so RemoveAt does not shift an entry that has not been
// checked yet.
CExtToolControlBar::~CExtToolControlBar()
{
    RemoveAllButtons();
    CSingleLock lock(&g_csAllBars, TRUE);
    for (INT_PTR i = g_AllBars.GetSize() - 1; i >= 0; --i)
        if (g_AllBars[i] == this)
            g_AllBars.RemoveAt(i);
}

// ---- buttons ----

int CExtToolControlBar::GetButtonIndex(const CExtBarButton* pButton) const
{
    // A linear search by pointer; a button that does not belong to this bar yields -1.
    for (int i = 0; i < GetButtonsCount(); ++i)
        if (m_arrButtons[i] == pButton)
            return i;
    return -1;
}

// Every command button that SetButtons and InsertButton add is made here with style 0; the bar
// takes ownership and deletes it in RemoveButton or RemoveAllButtons.
CExtBarButton* CExtToolControlBar::CreateCommandButton(UINT nCmdID, DWORD dwStyle)
{
    return new CExtBarButton(this, nCmdID, dwStyle);
}

// Panel bars get no chevron, so callers must accept null. Any other bar gets a chevron carrying
// the fixed chevron command ID.
CExtBarContentExpandButton* CExtToolControlBar::CreateChevronButton()
{
    if (IsPanelBar())
        return nullptr;
    auto* pChevron = new CExtBarContentExpandButton(this);
    pChevron->SetCmdID(CExtBarContentExpandButton::kChevronCmdID);
    return pChevron;
}

// Replaces all buttons. A null list or zero count leaves the bar empty, with no chevron, and still
// returns true. In right-to-left mode each new button goes to the front, so IDs {A, B, C} end up
// stored as C, B, A. The chevron is appended last in both directions.
bool CExtToolControlBar::SetButtons(const UINT* pIDs, int nCount)
{
    RemoveAllButtons();
    if (pIDs == nullptr || nCount == 0)
        return true;
    for (int i = 0; i < nCount; ++i)
    {
        CExtBarButton* pButton = CreateCommandButton(pIDs[i], 0);
        if (IsRightToLeft())
            m_arrButtons.InsertAt(0, pButton);
        else
            m_arrButtons.Add(pButton);
    }
    m_pChevron = CreateChevronButton();
    if (m_pChevron != nullptr)
        m_arrButtons.Add(m_pChevron);
    return true;
}

// The bar owns pButton from this call on: on every failure path it is deleted here, so the caller
// must never touch it after a false return. A negative position means append.
bool CExtToolControlBar::InsertSpecButton(int nPos, CExtBarButton* pButton, bool bRecalcLayout)
{
    const int nCount = GetButtonsCount();
    if (nPos < 0)
        nPos = nCount;
    if (nPos > nCount)
    {
        delete pButton;
        return false;
    }
    // Keeps the chevron last: with five buttons and the chevron at index 4, appending (position -1
    // or 5) inserts at 4 and pushes the chevron to 5.
    if (nCount >= 1 && nPos == nCount && IsChevronButton(nCount - 1))
        nPos = nCount - 1;
    // InsertAt can fail either with a standard bad_alloc or with the framework's heap-allocated
    // exception; both paths free the button so it does not leak.
    try
    {
        m_arrButtons.InsertAt(nPos, pButton);
    }
    catch (const std::bad_alloc&)
    {
        delete pButton;
        return false;
    }
    // the framework's arrays report a failed growth in their own way
    catch (CMemoryException* e)
    {
        // The framework's exception object is heap-allocated and must be released with Delete
        // rather than left behind.
        e->Delete();
        delete pButton;
        return false;
    }
    if (bRecalcLayout)
        RequestFrameRecalcLayout();
    return true;
}

bool CExtToolControlBar::InsertButton(int nPos, UINT nCmdID, bool bRecalcLayout)
{
    // Checking the position before creating the button avoids building one just to delete it; a
    // negative position still passes through and appends.
    if (nPos > GetButtonsCount())
        return false;
    CExtBarButton* pButton = nullptr;
    try
    {
        // If creation throws there is nothing to free, so failure is reported at once.
        pButton = CreateCommandButton(nCmdID, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return InsertSpecButton(nPos, pButton, bRecalcLayout);
}

bool CExtToolControlBar::RemoveButton(int nIndex, bool bRecalcLayout)
{
    // Out-of-range indices and the chevron itself cannot be removed; the chevron goes only with
    // RemoveAllButtons.
    if (GetButton(nIndex) == nullptr || IsChevronButton(nIndex))
        return false;
    CExtBarButton* pButton = m_arrButtons[nIndex];
    m_arrButtons.RemoveAt(nIndex);
    // The chevron's hidden list holds plain pointers to buttons, so the removed button is dropped
    // from it before deletion, or the chevron would later use a deleted object.
    if (m_pChevron != nullptr)
        for (INT_PTR i = m_pChevron->m_arrHidden.GetSize() - 1; i >= 0; --i)
            if (m_pChevron->m_arrHidden[i] == pButton)
                m_pChevron->m_arrHidden.RemoveAt(i);
    delete pButton;
    // Removing an entry shifts the indices of every later button down by one, so cached hover,
    // capture and menu-tracking indices are reset instead of adjusted.
    m_nBtnIdxMenuTracking = m_nBtnIdxCapture = m_nBtnIdxHover = -1;
    if (bRecalcLayout)
        RequestFrameRecalcLayout();
    return true;
}

void CExtToolControlBar::RemoveAllButtons()
{
    // The hidden list is emptied first because it points into the array whose buttons are deleted
    // next; the chevron is deleted with the rest, since it is also an array element.
    if (m_pChevron != nullptr)
        m_pChevron->m_arrHidden.RemoveAll();
    for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i)
        delete m_arrButtons[i];
    m_arrButtons.RemoveAll();
    m_pChevron = nullptr;
    m_nBtnIdxMenuTracking = m_nBtnIdxCapture = m_nBtnIdxHover = -1;
}

UINT CExtToolControlBar::GetButtonID(int nIndex) const
{
    const CExtBarButton* pButton = GetButton(nIndex);
    // An out-of-range index yields command ID 0 rather than failing.
    return pButton != nullptr ? pButton->GetCmdID(false) : 0;
}

UINT CExtToolControlBar::GetButtonStyle(int nIndex) const
{
    const CExtBarButton* pButton = GetButton(nIndex);
    return pButton != nullptr ? pButton->GetStyle() : 0;
}

void CExtToolControlBar::SetButtonStyle(int nIndex, DWORD dwStyle)
{
    CExtBarButton* pButton = GetButton(nIndex);
    // An unchanged style returns early, so no repaint is forced.
    if (pButton == nullptr || pButton->GetStyle() == dwStyle)
        return;
    // The new style is shown at once: the button's area is invalidated and, when the window
    // exists, painted synchronously.
    pButton->SetStyle(dwStyle);
    InvalidateButton(nIndex);
    if (GetSafeHwnd() != nullptr)
        UpdateWindow();
}

bool CExtToolControlBar::SetButtonMenu(int nIndex, HMENU hMenu, bool bFirstSubmenu, bool bOwnMenu, bool bRecalcLayout)
{
    CExtBarButton* pButton = GetButton(nIndex);
    if (pButton == nullptr)
        return false;
    // bOwnMenu is passed through, so the button decides whether it destroys hMenu later.
    pButton->SetMenu(hMenu, bFirstSubmenu, bOwnMenu);
    if (bRecalcLayout)
        RequestFrameRecalcLayout();
    return true;
}

bool CExtToolControlBar::SetButtonAppendMdiWindows(int nIndex, bool bOn)
{
    CExtBarButton* pButton = GetButton(nIndex);
    if (pButton == nullptr)
        return false;
    pButton->SetAppendMdiWindows(bOn);
    return true;
}

bool CExtToolControlBar::IsChevronButton(int nIndex) const
{
    const CExtBarButton* pButton = GetButton(nIndex);
    // Recognizes a chevron by its runtime class, not by comparing with m_pChevron, so any expand
    // button in the array counts.
    return pButton != nullptr && pButton->IsKindOf(RUNTIME_CLASS(CExtBarContentExpandButton));
}

void CExtToolControlBar::GetButtonRect(int nIndex, RECT* pRect) const
{
    // An out-of-range index produces an empty rectangle; pRect must point to writable storage.
    const CExtBarButton* pButton = GetButton(nIndex);
    *pRect = pButton != nullptr ? RECT(pButton->GetRect()) : RECT{0, 0, 0, 0};
}

// Returns the first eligible button whose text has a character after its first '&' that,
// upper-cased with CharUpperA, equals ch. For "&File" that character is 'F', so ch must already be
// upper-case to match.
int CExtToolControlBar::FindButtonByMnemonic(char ch) const
{
    for (int i = 0; i < GetButtonsCount(); ++i)
    {
        const CExtBarButton* pButton = m_arrButtons[i];
        if (pButton->IsSeparator() || !pButton->IsVisible() || (pButton->GetStyle() & TBBS_HIDDEN) != 0 ||
            IsChevronButton(i) || pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiDocButton)))
            continue;
        const CString sText = pButton->GetText();
        const int nAmp = sText.Find('&');
        // Text without '&', or with '&' as its last character, has no mnemonic and is skipped.
        if (nAmp < 0 || nAmp == sText.GetLength() - 1)
            continue;
        char sz[2] = {sText[nAmp + 1], 0};
        ::CharUpperA(sz);
        if (sz[0] == ch)
            return i;
    }
    return -1;
}

// Steps around the array as a ring, forward or back, skipping hidden, invisible, separator and
// right-side MDI buttons and, when asked, disabled ones.
int CExtToolControlBar::GetNextVisibleButton(int nIndex, bool bNext, bool bSkipDisabled) const
{
    const int nCount = GetButtonsCount();
    if (nCount == 0)
        return -1;
    // A single button is returned without checking whether it is eligible.
    if (nCount == 1)
        return 0;
    for (int n = 1; n < nCount; ++n)
    {
        // The double modulo keeps the index in range when stepping back: with five buttons, index
        // 0 and step -1 give (-1 % 5 + 5) % 5 = 4.
        const int i = ((nIndex + (bNext ? n : -n)) % nCount + nCount) % nCount;
        const CExtBarButton* pButton = m_arrButtons[i];
        if (pButton->IsVisible() && (pButton->GetStyle() & TBBS_HIDDEN) == 0 && !pButton->IsSeparator() &&
            !pButton->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton)) && !(bSkipDisabled && pButton->IsDisabled()))
            return i;
    }
    // When no other button qualifies, the starting index comes back unchanged, even if that button
    // itself is not eligible.
    return nIndex;
}

void CExtToolControlBar::InvalidateButton(int nIndex)
{
    const CExtBarButton* pButton = GetButton(nIndex);
    if (pButton == nullptr || GetSafeHwnd() == nullptr)
        return;
    CRect rc = pButton->GetRect();
    // An empty rectangle means the button has not been placed by a layout, so there is nothing on
    // screen to repaint.
    if (rc.IsRectEmpty())
        return;
    // With an inherited themed background, the chevron's repaint area is widened by the extra
    // button spacing plus one pixel on each side.
    if (IsChevronButton(nIndex) && g_PaintManager->IsBackgroundInherited(this, false))
    {
        SIZE sizeSpacing;
        g_PaintManager->GetToolBarButtonExtraSpace(&sizeSpacing);
        rc.InflateRect(sizeSpacing.cx + 1, sizeSpacing.cy + 1);
    }
    // One more pixel on each side of every button rectangle is repainted as well.
    rc.InflateRect(1, 1);
    InvalidateRect(&rc, TRUE);
}

// Returns the button under point that passes the style filters (all dwMustHave bits set, no
// dwMustNotHave bits). With bNearest it instead returns the closest qualifying button, or -1 when
// none qualifies.
int CExtToolControlBar::HitTestButton(CPoint point, DWORD dwMustHave, DWORD dwMustNotHave, bool bNearest)
{
    if (GetSafeHwnd() == nullptr)
        return -1;
    // While this window holds the capture it gets mouse points from anywhere, so an exact hit test
    // first requires that the point is actually over this window.
    if (!bNearest && ::GetCapture() == GetSafeHwnd())
    {
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        if (::WindowFromPoint(ptScreen) != GetSafeHwnd())
            return -1;
    }
    const bool bHorz = IsHorzLying();
    int nBest = -1, nBestDistance = kxtoolbar::kUnlimited;
    bool bBestInLine = false;
    for (int i = 0; i < GetButtonsCount(); ++i)
    {
        const CExtBarButton* pButton = m_arrButtons[i];
        const UINT nStyle = pButton->GetStyle();
        // A separator whose next button is hidden is skipped, matching how DoPaint and
        // CollectRowRects leave out such separators.
        if (!pButton->IsVisible() || (nStyle & TBBS_HIDDEN) != 0 ||
            (pButton->IsSeparator() && i + 1 < GetButtonsCount() &&
             (m_arrButtons[i + 1]->GetStyle() & TBBS_HIDDEN) != 0) ||
            (nStyle & dwMustHave) != dwMustHave || (nStyle & dwMustNotHave) != 0)
            continue;
        const CRect rc = pButton->GetRect();
        // An exact hit wins at once, even in nearest mode.
        if (rc.PtInRect(point))
            return i;
        if (!bNearest)
            continue;
        // A button in the point's row (horizontal bar) or column (vertical bar) beats any button
        // outside it, whatever their distances.
        const bool bInLine =
            bHorz ? point.y >= rc.top && point.y < rc.bottom : point.x >= rc.left && point.x < rc.right;
        // Distance is measured to the integer centre, truncated: point (10,5) and rectangle
        // (0,0,8,8) give centre (4,4), dx 6, dy 1, sqrt(37) about 6.08, so 6.
        const double dx = point.x - (rc.left + rc.right) / 2, dy = point.y - (rc.top + rc.bottom) / 2;
        const int nDistance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        if ((bInLine && !bBestInLine) || (bInLine == bBestInLine && nDistance < nBestDistance))
        {
            nBest = i;
            nBestDistance = nDistance;
            bBestInLine = bInLine;
        }
    }
    return bNearest ? nBest : -1;
}

// ---- sizing and layout ----

int CExtToolControlBar::GetLayoutKind() const
{
    // Kind 2 covers dialog-hosted, windowless and floating bars, 1 a vertically docked bar and 0
    // any other; these are the indices of the per-button wrap flags.
    if (m_bDialogHosted || GetSafeHwnd() == nullptr || IsFloating())
        return 2;
    return IsDockedVertically() ? 1 : 0;
}

CFont* CExtToolControlBar::GetBarFont(bool bVertical) const
{
    // The vertical font is used for vertical layouts.
    return bVertical ? &g_PaintManager->FontNormalVert : &g_PaintManager->FontNormal;
}

bool CExtToolControlBar::IsMultiRowLayout() const
{
    // Rows filling a dock row apply only to a non-panel bar docked in a frame; dialog-hosted and
    // floating bars never use them.
    if (m_bDialogHosted || m_pDockSite == nullptr || IsPanelBar() || IsFloating())
        return false;
    return WantsMultiRowDocking();
}

CRect CExtToolControlBar::GetMultiRowArea() const
{
    // The area is the dock bar's layout rectangle, otherwise the parent's client area, otherwise
    // empty.
    CRect rc(0, 0, 0, 0);
    if (m_pDockBar != nullptr)
        rc = m_pDockBar->m_rectLayout;
    else if (CWnd* pParent = GetParent(); pParent != nullptr)
        pParent->GetClientRect(&rc);
    return rc;
}

int CExtToolControlBar::WrapToolBarVert(int nHeight)
{
    // The measuring object, with its DC and font, lives only for this call; panels always measure
    // with the horizontal font.
    CBarButtons buttons(*this, !IsPanelBar());
    return kxtoolbar::WrapToolBarVert(buttons, CollectGeometry(*this), nHeight);
}

int CExtToolControlBar::WrapToolBar(int nWidth, int nHeight)
{
    // The vertical font is used only for a non-panel bar that is not lying horizontally.
    CBarButtons buttons(*this, !IsHorzLying() && !IsPanelBar());
    return kxtoolbar::WrapToolBar(buttons, CollectGeometry(*this), nWidth, nHeight);
}

CSize CExtToolControlBar::CalcSize(bool bVertical)
{
    // An empty bar reports one default button's size, so it never collapses to nothing.
    if (GetButtonsCount() == 0)
        return GetDefaultButtonSize();
    CBarButtons buttons(*this, bVertical && !IsPanelBar());
    bool bWrapped = false;
    CSize size = kxtoolbar::CalcSize(buttons, CollectGeometry(*this), bVertical, &bWrapped);
    // The flag is only set here; CalcLayout clears it at the start of an outer layout pass.
    if (bWrapped)
        m_nLayoutFlags |= LayoutWrapped;
    // A dialog-hosted panel sizes its whole window. The window rectangle for a 1 x 1 client gives
    // the frame: a 2-pixel frame on each side makes it 5 x 5, so 4 plus the borders is added in
    // each direction.
    if (IsPanelBar() && m_bDialogHosted)
    {
        // the non-client extent around a 1 x 1 client
        CRect rc(0, 0, 1, 1);
        CalcWindowRect(&rc);
        size.cx += rc.Width() - 1 + m_cxLeftBorder + m_cxRightBorder;
        size.cy += rc.Height() - 1 + m_cyTopBorder + m_cyBottomBorder;
    }
    return size;
}

void CExtToolControlBar::SizeToolBar(int nLength, bool bVertical)
{
    // With no buttons nothing is wrapped and the stored wraps stay as they are.
    if (GetButtonsCount() == 0)
        return;
    // every wrap and size of the search goes through the bar's own steps
    class CBarSizing : public kxtoolbar::CExtToolBarSizing
    {
    public:
        explicit CBarSizing(CExtToolControlBar& bar) : m_bar(bar) {}
        int WrapToolBar(int nWidth, int nHeight) override { return m_bar.WrapToolBar(nWidth, nHeight); }
        int WrapToolBarVert(int nHeight) override { return m_bar.WrapToolBarVert(nHeight); }
        CSize CalcSize(bool bVertical) override { return m_bar.CalcSize(bVertical); }

    private:
        CExtToolControlBar& m_bar;
    } sizing(*this);
    kxtoolbar::SizeToolBar(sizing, CollectGeometry(*this), nLength, bVertical);
}

void CExtToolControlBar::ArrangeButtons()
{
    // Needs a window for the client rectangle and at least one button to place.
    if (GetSafeHwnd() == nullptr || GetButtonsCount() == 0)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    std::vector<int> arrHidden;
    {
        CBarButtons buttons(*this, !IsHorzLying() && !IsPanelBar());
        kxtoolbar::ArrangeButtons(buttons, CollectGeometry(*this), rcClient, arrHidden);
    }
    if (m_pChevron == nullptr)
        return;
    // The chevron's hidden list is rebuilt from the indices the layout could not fit, as pointers
    // to those buttons.
    m_pChevron->m_arrHidden.RemoveAll();
    for (int i : arrHidden)
        m_pChevron->m_arrHidden.Add(m_arrButtons[i]);
    // a dialog offers no bars menu: the chevron only serves hidden buttons
    if (m_bDialogHosted)
        m_pChevron->ModifyStyle(arrHidden.empty() ? DWORD(TBBS_DISABLED) : 0,
                                arrHidden.empty() ? 0 : DWORD(TBBS_DISABLED));
}

CSize CExtToolControlBar::CalcLayout(DWORD dwMode, int nLength)
{
    // An outer call starts with the wrap flag cleared; the nested call made below keeps it, so the
    // wraps found in either pass survive.
    if ((m_nLayoutFlags & LayoutReentered) == 0)
        m_nLayoutFlags &= static_cast<BYTE>(~LayoutWrapped);
    CSize size = GetDefaultButtonSize();
    const bool bHorz = (dwMode & LM_HORZ) != 0;
    if (GetButtonsCount() > 0)
    {
        // Without other input a horizontal bar is laid out in one unlimited row and a vertical one
        // in a single column of length 0.
        int nLen = bHorz ? kxtoolbar::kUnlimited : 0;
        bool bLengthVertical = false;
        const bool bDynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
        if (bDynamic)
        {
            if ((dwMode & LM_MRUWIDTH) != 0)
                nLen = m_nMRUWidth;
            else if ((dwMode & LM_HORZDOCK) != 0)
                nLen = kxtoolbar::kUnlimited;
            else if ((dwMode & LM_VERTDOCK) != 0)
                nLen = 0;
            else if (nLength != -1)
            {
                CRect rcInside(0, 0, 0, 0);
                CalcInsideRect(rcInside, bHorz);
                bLengthVertical = (dwMode & LM_LENGTHY) != 0;
                // the inside of an empty rectangle is negative: the length
                // asked for is the window's, the buttons get it less the
                // borders
                nLen = nLength + (bLengthVertical ? rcInside.Height() : rcInside.Width());
            }
            else if ((m_dwStyle & CBRS_FLOATING) != 0)
                nLen = m_nMRUWidth;
        }
        const bool bMultiRow = IsMultiRowLayout() && !IsPanelBar();
        // A vertical bar in rows filling a dock row uses the dock area's height as its length.
        if (bMultiRow && !bHorz)
        {
            nLen = GetMultiRowArea().Height();
            bLengthVertical = true;
        }
        SizeToolBar(nLen, bLengthVertical);
        size = CalcSize(!bHorz);
        // Reserves 6 pixels plus the visible chevron's extent at the row end. With an area 500
        // wide, a chevron 12 wide and a measured width of 490, 490 + 18 > 500, so the layout is
        // redone with length 482.
        if (bDynamic && bMultiRow)
        {
            // leave room for the chevron at the row's end
            int nReserve = 6;
            if (m_pChevron != nullptr && m_pChevron->IsVisible())
                nReserve += bHorz ? m_pChevron->GetSize().cx : m_pChevron->GetSize().cy;
            const CRect rcArea = GetMultiRowArea();
            int nLen2 = nLen;
            if (bHorz && size.cx + nReserve > rcArea.Width())
                nLen2 = rcArea.Width() - nReserve;
            else if (!bHorz && size.cy + nReserve > rcArea.Height())
                nLen2 = rcArea.Height() - nReserve;
            // The retry length is at least 1, so a tiny area cannot give a zero or negative
            // length.
            nLen2 = std::max(nLen2, 1);
            // LayoutReentered allows exactly one nested pass; the nested call does not retry
            // again, which bounds the recursion.
            if (nLen2 != nLen && (m_nLayoutFlags & LayoutReentered) == 0)
            {
                m_nLayoutFlags |= LayoutWrapped | LayoutReentered;
                size = CalcLayout(dwMode, nLen2);
                // Buttons are placed only for a bounded length; an unlimited length means no row
                // break, so nothing is arranged.
                if (nLen != kxtoolbar::kUnlimited)
                    ArrangeButtons();
                m_nLayoutFlags &= static_cast<BYTE>(~LayoutReentered);
                // The nested pass already ran KeepLayoutSize, so its size is returned as is.
                return size;
            }
            if (nLen != kxtoolbar::kUnlimited)
                ArrangeButtons();
        }
        // A committed horizontal size of a floating or dynamic bar becomes the remembered width
        // for later LM_MRUWIDTH requests.
        if ((dwMode & LM_COMMIT) != 0 && (m_dwStyle & (CBRS_FLOATING | CBRS_SIZE_DYNAMIC)) != 0 && bHorz)
            m_nMRUWidth = size.cx;
        CRect rcInside(0, 0, 0, 0);
        CalcInsideRect(rcInside, bHorz);
        // Subtracting the negative inside extent adds the borders back to the button area.
        size.cx -= rcInside.Width();
        size.cy -= rcInside.Height();
        // The result never drops below the framework's fixed layout size.
        const CSize sizeBase = CControlBar::CalcFixedLayout((dwMode & LM_STRETCH) != 0, bHorz);
        size.cx = std::max<int>(size.cx, sizeBase.cx);
        size.cy = std::max<int>(size.cy, sizeBase.cy);
        if (IsFloating() && HasGripper())
        {
            const CRect rcCaption = GetCaptionRect();
            size.cy += std::min<int>(rcCaption.Width(), rcCaption.Height());
        }
    }
    if (IsFloating())
        size.cx = std::max<int>(size.cx, 2 * GetDefaultButtonSize().cx);
    return KeepLayoutSize(size);
}

// Records the final size for the current state, then adds the frame space a bar without a dock
// site needs, and returns the adjusted size.
CSize CExtToolControlBar::KeepLayoutSize(CSize size)
{
    if (IsFloating())
        m_sizeFloated = size;
    else if (!IsPanelBar() || m_pDockBar != nullptr)
    {
        // A tool bar that a dialog places itself lies by its alignment style
        // and keeps its sizes as a docked one does; a panel there has no
        // size of its kind to keep. A tool bar's minimal extent is its
        // thickness, a panel's its length.
        if (IsDockedHorizontally())
        {
            m_sizeDockedH = size;
            // The minimal non-client extent is the thickness of a tool bar but the length of a
            // panel.
            m_nNcWidth = IsPanelBar() ? size.cx : size.cy;
        }
        else if (IsDockedVertically())
        {
            m_sizeDockedV = size;
            m_nNcHeight = IsPanelBar() ? size.cy : size.cx;
        }
    }
    if (m_pDockSite == nullptr)
    {
        const bool bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        (bHorz ? size.cy : size.cx) += 4;
        if (m_bDialogHosted && !IsPanelBar())
        {
            // A bar in a dialog draws the theme's frame around its buttons
            // as a docked one does. The 4 pixels cover the frame across the
            // bar; its ends along the bar are added, or the bar's own size
            // would leave its last button to the chevron. A panel has no
            // buttons to leave, and its size does not follow its child.
            CRect rcClient(0, 0, size.cx, size.cy);
            // The growth is how much the theme's client adjustment took off along the bar: a width
            // of 200 shrunk to 194 adds 6, giving 206.
            g_PaintManager->AdjustBarClientRect(this, &rcClient);
            if (bHorz)
                size.cx += size.cx - rcClient.Width();
            else
                size.cy += size.cy - rcClient.Height();
        }
    }
    return size;
}

void CExtToolControlBar::CalcInsideRect(CRect& rect, bool bHorz) const
{
    // Converts the flag to the BOOL the base class expects.
    CExtControlBar::CalcInsideRect(rect, bHorz ? TRUE : FALSE);
}

CSize CExtToolControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // A length of -1 means no explicit length, so CalcLayout falls back to the dock, MRU or
    // default choices.
    return CalcLayout((bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ : 0), -1);
}

CSize CExtToolControlBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    // A pure docking query, with no length, MRU or commit, gets the fixed layout, horizontal when
    // LM_HORZDOCK is set.
    if (nLength == -1 && (dwMode & (LM_MRUWIDTH | LM_COMMIT)) == 0 && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) != 0)
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    return CalcLayout(dwMode, nLength);
}

CSize CExtToolControlBar::GetMinimalSize(bool bHorz) const
{
    // Measuring is not const, hence the cast.
    auto* pThis = const_cast<CExtToolControlBar*>(this);
    if (IsPanelBar())
        return pThis->CalcFixedLayout(FALSE, bHorz);
    CSize size(0, 0);
    // Otherwise the minimum is the chevron's size plus the smallest button extent along the bar
    // plus the non-client extent; without a window it is only the chevron. A chevron 12 x 22,
    // smallest button 23 and non-client width 4 give a width of 39.
    if (m_pChevron != nullptr)
        size = m_pChevron->GetSize();
    int nSmallest = 0;
    if (GetSafeHwnd() != nullptr)
    {
        CBarButtons buttons(*pThis, !bHorz);
        // The chevron is last when present, so it is left out of the smallest-button search.
        const int nLast = m_pChevron != nullptr ? GetButtonsCount() - 1 : GetButtonsCount();
        for (int i = 0; i < nLast; ++i)
        {
            if (m_arrButtons[i]->IsSeparator() || (m_arrButtons[i]->GetStyle() & TBBS_HIDDEN) != 0)
                continue;
            const CSize s = buttons.Measure(i, bHorz);
            const int n = bHorz ? s.cx : s.cy;
            nSmallest = nSmallest == 0 ? n : std::min(nSmallest, n);
        }
        CRect rcWindow, rcClient;
        GetWindowRect(&rcWindow);
        GetClientRect(&rcClient);
        nSmallest += bHorz ? rcWindow.Width() - rcClient.Width() : rcWindow.Height() - rcClient.Height();
    }
    (bHorz ? size.cx : size.cy) += nSmallest;
    return size;
}

DWORD CExtToolControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout)
{
    const DWORD dw = CExtControlBar::RecalcDelayShow(lpLayout);
    // Once a docked bar is shown, its buttons are placed again for its new client area.
    if (!IsFloating() && IsVisible())
        ArrangeButtons();
    return dw;
}

void CExtToolControlBar::RequestFrameRecalcLayout()
{
    // Skips bars without a live window, since arranging and invalidating need one.
    if (GetSafeHwnd() == nullptr || !::IsWindow(GetSafeHwnd()))
        return;
    CExtControlBar::RequestFrameRecalcLayout();
    ArrangeButtons();
    Invalidate(TRUE);
    // A dialog-hosted bar is painted at once rather than waiting for the dialog's next paint.
    if (m_bDialogHosted)
        UpdateWindow();
}

void CExtToolControlBar::ToggleDocking()
{
    CFrameWnd* pFrame = GetParentFrame();
    // A parent frame other than the dock site is hidden before the docking state is toggled.
    if (pFrame != nullptr && pFrame != m_pDockSite)
        pFrame->ShowWindow(SW_HIDE);
    if (m_pDockContext != nullptr)
        m_pDockContext->ToggleDocking();
    // The docking frame lays out on its next idle pass rather than at once.
    if (CFrameWnd* pDockingFrame = GetDockingFrame(); pDockingFrame != nullptr)
        pDockingFrame->DelayRecalcLayout(TRUE);
    RecalcNcFrame();
}

// ---- painting ----

void CExtToolControlBar::DoPaint(CDC* pDC)
{
    // Child windows are excluded from the clip so the bar's background does not paint over them.
    CExtPaintManager::ExcludeVisibleChildren(pDC->GetSafeHdc(), GetSafeHwnd(), nullptr, 0);
    CRect rcClient;
    GetClientRect(&rcClient);
    // Everything is drawn off screen onto a filled background and copied out when the memory DC is
    // destroyed at the end of this method, which avoids flicker.
    CExtMemoryDC dc(pDC, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    CExtControlBar::DoPaint(&dc);
    dc.SetTextColor(g_PaintManager->GetColor(CExtColorTable::TC_TEXT_NORMAL, this));
    dc.SetBkMode(TRANSPARENT);
    const bool bHorz = IsHorzLying() || IsPanelBar();
    // Panels and horizontal bars use the horizontal font.
    CFont* pOldFont = dc.SelectObject(GetBarFont(!bHorz));
    // Row backgrounds are painted under the buttons, when the theme has them.
    CollectRowRects(nullptr, &dc);
    const int nKind = GetLayoutKind();
    const int nGap = g_PaintManager->GetToolBarRowGap(this);
    const bool bMultiRow = IsMultiRowLayout();
    for (int i = 0; i < GetButtonsCount(); ++i)
    {
        CExtBarButton* pButton = m_arrButtons[i];
        if (!pButton->IsVisible() || (pButton->GetStyle() & TBBS_HIDDEN) != 0)
            continue;
        // A separator before a hidden button is not drawn.
        if (pButton->IsSeparator() && i + 1 < GetButtonsCount() && (m_arrButtons[i + 1]->GetStyle() & TBBS_HIDDEN) != 0)
            continue;
        CRect rc = pButton->GetRect();
        // Buttons outside the repaint region are skipped.
        if (!dc.RectVisible(&rc))
            continue;
        if (!pButton->IsSeparator())
        {
            pButton->PaintButton(&dc, bHorz);
            continue;
        }
        // a vertical bar draws its separators across, each in the band of
        // the row end that the sizing marked on it
        bool bVertLine = bHorz;
        CRect rcRowEnd = rc;
        if (!bHorz && !bMultiRow)
        {
            bVertLine = true;
            rcRowEnd.OffsetRect(0, -rc.Height());
        }
        if (pButton->GetWrapAfter(nKind))
        {
            // A row-end separator with no row gap has no band to draw in.
            if (nGap == 0)
                continue;
            // The band between rows spans the whole client area with the gap's thickness, and the
            // line is drawn along it, so the direction flips.
            if (bVertLine)
                rc = CRect(rcClient.left, rcRowEnd.bottom, rcClient.right, rcRowEnd.bottom + nGap);
            else
                rc = CRect(rcRowEnd.left - nGap, rcClient.top, rcRowEnd.left, rcClient.bottom);
            bVertLine = !bVertLine;
            // in rows filling a dock row the line stops short of the chevron
            if (bMultiRow && m_pChevron != nullptr && m_pChevron->IsVisible())
            {
                const CRect rcChevron = m_pChevron->GetRect();
                if (IsHorzLying())
                    rc.right = std::min<int>(rc.right, rcChevron.left - 3);
                else
                    rc.bottom = std::min<int>(rc.bottom, rcChevron.top - 3);
            }
        }
        // Two pixels are taken off each end of the line.
        if (bVertLine)
            rc.DeflateRect(0, 2);
        else
            rc.DeflateRect(2, 0);
        g_PaintManager->PaintSeparator(dc, rc, bVertLine, true, this, 0);
    }
    dc.SelectObject(pOldFont);
    // Tells the paint manager the paint session for this bar is done.
    g_PaintManager->OnPaintSessionComplete(this, 0);
}

bool CExtToolControlBar::CollectRowRects(BarRowsInfo* pRows, CDC* pDC)
{
    // Returns false, with nothing collected or painted, when the theme has no row backgrounds.
    if (!g_PaintManager->HasToolBarRowBackground(this))
        return false;
    CRect rcClient;
    GetClientRect(&rcClient);
    const int nKind = GetLayoutKind();
    // Each row spans the full client width, and its top and bottom grow to cover its buttons.
    CRect rcRow(rcClient.left, rcClient.top, rcClient.right, rcClient.top);
    // Rows of zero height are dropped; each kept row is stored with the index of its last button,
    // or the button count for the final row, and/or painted.
    auto finishRow = [&](int nIndex)
    {
        if (rcRow.Height() <= 0)
            return;
        if (pRows != nullptr)
        {
            pRows->m_arrRowRects.Add(rcRow);
            pRows->m_arrLastButtons.Add(nIndex);
        }
        if (pDC != nullptr)
            g_PaintManager->PaintToolBarRowBackground(*pDC, this, nIndex, rcRow);
    };
    for (int i = 0; i < GetButtonsCount(); ++i)
    {
        const CExtBarButton* pButton = m_arrButtons[i];
        if (!pButton->IsVisible() || (pButton->GetStyle() & TBBS_HIDDEN) != 0 ||
            (pButton->IsSeparator() && i + 1 < GetButtonsCount() &&
             (m_arrButtons[i + 1]->GetStyle() & TBBS_HIDDEN) != 0))
            continue;
        if (!pButton->IsSeparator())
        {
            const CRect rc = pButton->GetRect();
            rcRow.top = std::min<int>(rcRow.top, rc.top);
            rcRow.bottom = std::max<int>(rcRow.bottom, rc.bottom);
        }
        // Rows split only in a horizontal layout; otherwise the whole bar is one row.
        if (pButton->GetWrapAfter(nKind) && IsHorzLying())
        {
            finishRow(i);
            // The next row starts one pixel below this one. With buttons at 2..24 and 26..48 in a
            // client starting at 0, the rows are 0..24 and 25..48.
            rcRow.top = rcRow.bottom = rcRow.bottom + 1;
        }
    }
    finishRow(GetButtonsCount());
    return true;
}

// ---- rows of a floating bar for the windows on it ----

void CExtToolControlBar::BarRowsInfo::Clear()
{
    // Resets everything, so a failed Collect leaves an empty, unusable result.
    m_arrRowRects.RemoveAll();
    m_arrLastButtons.RemoveAll();
    m_pBar = nullptr;
    m_pFloatingFrame = nullptr;
    m_hWndTarget = nullptr;
}

// Walks up the parents of hWnd to the tool bar inside a floating mini frame, then collects that
// bar's rows in bar client coordinates. Returns false if any link is missing or if hWnd is the bar
// itself.
bool CExtToolControlBar::BarRowsInfo::Collect(HWND hWnd)
{
    Clear();
    if (hWnd == nullptr || !::IsWindow(hWnd))
        return false;
    m_hWndTarget = hWnd;
    for (HWND h = hWnd;;)
    {
        // Reaching the floating frame before a bar means the window is not on a bar.
        if (m_pFloatingFrame != nullptr && h == m_pFloatingFrame->GetSafeHwnd())
            return false;
        // A top-level window found before any wrapped window ends the search.
        if ((::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0 && m_pFloatingFrame == nullptr)
            return false;
        // The first wrapped window fixes the frame; it must be a mini dock frame, otherwise the
        // window is not on a floating bar.
        if (CWnd* pWnd = CWnd::FromHandlePermanent(h); pWnd != nullptr)
        {
            if (m_pFloatingFrame == nullptr)
            {
                CFrameWnd* pFrame = pWnd->GetParentFrame();
                if (pFrame == nullptr || !pFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
                    return false;
                m_pFloatingFrame = static_cast<CExtMiniDockFrameWnd*>(pFrame);
            }
            if (pWnd->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)))
            {
                m_pBar = static_cast<CExtToolControlBar*>(pWnd);
                break;
            }
        }
        h = ::GetParent(h);
        if (h == nullptr)
            return false;
    }
    if (m_pBar->GetSafeHwnd() == hWnd)
        return false;
    return m_pBar->CollectRowRects(this, nullptr);
}

void CExtToolControlBar::BarRowsInfo::MapToClient()
{
    if (!::IsWindow(m_hWndTarget) || m_pBar == nullptr || m_pBar->GetSafeHwnd() == nullptr)
        return;
    for (INT_PTR i = 0; i < m_arrRowRects.GetSize(); ++i)
        ::MapWindowPoints(m_pBar->GetSafeHwnd(), m_hWndTarget, reinterpret_cast<LPPOINT>(&m_arrRowRects[i]), 2);
}

void CExtToolControlBar::BarRowsInfo::MapToWindow()
{
    if (!::IsWindow(m_hWndTarget) || m_pBar == nullptr || m_pBar->GetSafeHwnd() == nullptr)
        return;
    CRect rcWindow;
    ::GetWindowRect(m_hWndTarget, &rcWindow);
    // Coordinates go through the screen and then become relative to the target's window rectangle,
    // as needed for drawing in its non-client area.
    for (INT_PTR i = 0; i < m_arrRowRects.GetSize(); ++i)
    {
        ::MapWindowPoints(m_pBar->GetSafeHwnd(), nullptr, reinterpret_cast<LPPOINT>(&m_arrRowRects[i]), 2);
        m_arrRowRects[i].OffsetRect(-rcWindow.left, -rcWindow.top);
    }
}

void CExtToolControlBar::BarRowsInfo::Paint(CDC* pDC)
{
    if (!::IsWindow(m_hWndTarget) || m_pBar == nullptr || m_pBar->GetSafeHwnd() == nullptr)
        return;
    // Only rows in the DC's visible region are painted, each with the last-button index stored for
    // it.
    for (INT_PTR i = 0; i < m_arrRowRects.GetSize(); ++i)
        if (pDC->RectVisible(&m_arrRowRects[i]))
            g_PaintManager->PaintToolBarRowBackground(*pDC, m_pBar, m_arrLastButtons[i], m_arrRowRects[i]);
}
