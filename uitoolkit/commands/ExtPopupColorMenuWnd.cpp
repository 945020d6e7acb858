/*
 * Shows a popup menu whose body is a grid of colour cells, with a default-colour button above the
 * grid and a custom-colour button below it. The grid's size, cell rectangles, hit tests and
 * arrow-key moves come from CExtColorGrid, applied to the entries in m_colors. GetWindowSize
 * measures the two captions and stores button rectangles relative to the grid area, and
 * CreateMenuWindow later shifts them to the client origin plus the left area. The mouse and key
 * handlers keep m_nHoverIndex, which holds either a cell index or one of the two negative button
 * indices, and each change of it posts a preview through NotifyColor. Choose posts the final
 * colour and also writes it through m_pClrResult.
 */
#include "uitoolkit/commands/ExtPopupColorMenuWnd.h"

#include "framework/win/AfxMsg.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/commands/ExtSoundPlayer.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

IMPLEMENT_DYNCREATE(CExtPopupColorMenuWnd, CExtPopupMenuWnd)

BEGIN_MESSAGE_MAP(CExtPopupColorMenuWnd, CExtPopupMenuWnd)
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

const UINT CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged =
    ::RegisterWindowMessageA("CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged");
// Each name is registered once per process, so every window that registers the same string
// receives the same message number.
const UINT CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally =
    ::RegisterWindowMessageA("CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally");
const UINT CExtPopupColorMenuWnd::g_nMsgNotifyCustColor =
    ::RegisterWindowMessageA("CExtPopupColorMenuWnd::g_nMsgNotifyCustColor");
// Shared by every colour menu, since GetItemTipType returns this value for both colour tips and
// the tear-off tip.
int CExtPopupColorMenuWnd::g_nColorTipType = CExtPopupMenuTipWnd::TipTypeRectBelow;

// Built once at static initialisation by copying the standard named colours in grid order;
// LoadDefaultColors copies from this table into each menu.
const std::vector<CExtPopupColorMenuWnd::COLORREF_TABLE_ENTRY> CExtPopupColorMenuWnd::g_ColorTableFull = []
{
    int n = 0;
    const CExtColorGrid::NamedColor* pTable = CExtColorGrid::StandardColors(&n);
    std::vector<COLORREF_TABLE_ENTRY> table;
    table.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        table.emplace_back(pTable[i].StringID, pTable[i].Color, pTable[i].Name);
    return table;
}();

namespace
{

// Turns an arrow key into a grid move. For any other key it clears bMove, and the MoveLeft it
// returns is then ignored by the caller.
CExtColorGrid::e_move MoveOfKey(UINT nVirtualKey, bool& bMove)
{
    bMove = true;
    switch (nVirtualKey)
    {
    case VK_LEFT: return CExtColorGrid::MoveLeft;
    case VK_UP: return CExtColorGrid::MoveUp;
    case VK_RIGHT: return CExtColorGrid::MoveRight;
    case VK_DOWN: return CExtColorGrid::MoveDown;
    default: bMove = false; return CExtColorGrid::MoveLeft;
    }
}

// A button caption measured as the theme's normal font shows it.
CSize MeasureButtonText(const CString& sText)
{
    // The ampersand only marks a mnemonic and is never drawn, so all of them are removed before
    // measuring. This keeps "&Custom" as wide as "Custom".
    CString sPlain(sText);
    sPlain.Replace("&", "");
    CSize size(0, 0);
    const HDC hDC = ::GetDC(nullptr);
    // If there is no screen DC, a zero size is returned, and the layout then sizes the button from
    // its minimum alone.
    if (hDC == nullptr)
        return size;
    const HGDIOBJ hOldFont = ::SelectObject(hDC, g_PaintManager->FontNormal.GetSafeHandle());
    CRect rc(0, 0, 0, 0);
    ::DrawTextA(hDC, sPlain, sPlain.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(hDC, hOldFont);
    ::ReleaseDC(nullptr, hDC);
    return CSize(rc.Width(), rc.Height());
}

// The resource string is used when it loads; otherwise the English default given here is used.
CString ButtonText(UINT nID, LPCTSTR lpszDefault)
{
    CString sText;
    if (!g_ResourceManager->LoadString(sText, nID))
        sText = lpszDefault;
    return sText;
}

} // namespace

CExtPopupColorMenuWnd::COLORREF_TABLE_ENTRY::COLORREF_TABLE_ENTRY(UINT, COLORREF clr, LPCTSTR lpszName)
    : m_clrValue(clr), m_sName(lpszName)
{
}

CExtPopupColorMenuWnd::CExtPopupColorMenuWnd()
    : m_sBtnTextColorDefault(ButtonText(30011, "Default Color")),
      m_sBtnTextColorCustom(ButtonText(30010, "Custom Color ..."))
{
    // Every new menu starts with 8 columns and its own heap copies of the standard table.
    LoadDefaultColors();
}

CExtPopupColorMenuWnd::~CExtPopupColorMenuWnd()
{
    RemoveAllColors();
}

// Resets the column count to 8 and frees any colours already present, so calling it more than once
// never leaves duplicate entries.
void CExtPopupColorMenuWnd::LoadDefaultColors()
{
    SetColumnCount(8);
    RemoveAllColors();
    for (const COLORREF_TABLE_ENTRY& entry : g_ColorTableFull)
        m_colors.push_back(new COLORREF_TABLE_ENTRY(entry));
}

// The menu owns each entry in m_colors, so it deletes them here. A subclass that pushes its own
// entries must allocate them with new.
void CExtPopupColorMenuWnd::RemoveAllColors()
{
    for (COLORREF_TABLE_ENTRY* pEntry : m_colors)
        delete pEntry;
    m_colors.clear();
}

CSize CExtPopupColorMenuWnd::GetGridSize() const
{
    return CExtColorGrid::GridSize(GetColorCount(), GetColumnCount());
}

CExtPopupColorMenuWnd::COLORREF_TABLE_ENTRY* CExtPopupColorMenuWnd::GetColorEntry(int nIndex) const
{
    // For an index outside 0 to count-1, including the negative button indices, the result is null
    // rather than an out-of-range element.
    return nIndex >= 0 && nIndex < GetColorCount() ? m_colors[static_cast<size_t>(nIndex)] : nullptr;
}

COLORREF CExtPopupColorMenuWnd::GetColorAt(int nIndex) const
{
    const COLORREF_TABLE_ENTRY* pEntry = GetColorEntry(nIndex);
    // With no entry at the index this returns 0, which is black, so a button index must never
    // reach this as a colour.
    return pEntry != nullptr ? pEntry->m_clrValue : 0;
}

CString CExtPopupColorMenuWnd::GetColorNameAt(int nIndex) const
{
    const COLORREF_TABLE_ENTRY* pEntry = GetColorEntry(nIndex);
    return pEntry != nullptr ? pEntry->GetName() : CString();
}

int CExtPopupColorMenuWnd::GetNextColorIndex(int nIndex, UINT nVirtualKey) const
{
    bool bMove = false;
    const CExtColorGrid::e_move move = MoveOfKey(nVirtualKey, bMove);
    // Any key other than an arrow key does not move the mark; it only brings it into range. For
    // example, an index of -1 becomes 0, and an empty grid gives -1.
    if (!bMove)
        return GetColorCount() == 0 ? -1 : (nIndex < 0 || nIndex >= GetColorCount() ? 0 : nIndex);
    return CExtColorGrid::NextIndex(nIndex, move, GetColorCount(), GetColumnCount());
}

int CExtPopupColorMenuWnd::FindColorIndex(COLORREF clr) const
{
    std::vector<COLORREF> colors;
    colors.reserve(m_colors.size());
    for (const COLORREF_TABLE_ENTRY* pEntry : m_colors)
        colors.push_back(pEntry->m_clrValue);
    // The search runs over a flat copy of the values. If a colour appears twice, the tests expect
    // the first index to be found.
    return CExtColorGrid::FindColor(colors, clr);
}

CPoint CExtPopupColorMenuWnd::GetCellPos(int nIndex) const
{
    return CExtColorGrid::CellPos(nIndex, GetColorCount(), GetColumnCount());
}

CExtColorGrid::Frame CExtPopupColorMenuWnd::GridFrame() const
{
    // GetShadowSize is reached through a non-const pointer, which is why const is cast away here.
    CExtPopupColorMenuWnd* pThis = const_cast<CExtPopupColorMenuWnd*>(this);
    CExtColorGrid::Frame f;
    f.Count = GetColorCount();
    f.Columns = GetColumnCount();
    f.Cell = GetCellSize();
    f.Spacing = GetCellSpacing();
    f.Border = GetMenuBorderSize();
    f.Shadow = pThis->GetShadowSize();
    f.SeparatorHeight = g_PaintManager->GetSeparatorHeight();
    // With no tear-off caption the height is 0, so the grid starts directly below the border.
    f.TearOffHeight = IsTearOffCaption() ? GetTearOffCaptionHeight() : 0;
    f.LeftAreaWidth = m_nLeftAreaWidth;
    f.DefaultButton = IsDefaultButtonShown();
    f.CustomButton = IsCustomButtonShown();
    return f;
}

CRect CExtPopupColorMenuWnd::GetCellRect(int nIndex) const
{
    CRect rcClient;
    GetClientRect(&rcClient);
    // The default button's height is passed so that the cells can be placed below that button.
    return CExtColorGrid::CellRect(GridFrame(), nIndex, rcClient, m_rcDefaultButton.Height());
}

void CExtPopupColorMenuWnd::GetWindowSize(CSize& size)
{
    CExtColorGrid::Frame f = GridFrame();
    // Only the captions of visible buttons are measured; a hidden button keeps a zero size in the
    // frame.
    if (f.DefaultButton)
        f.DefaultText = MeasureButtonText(m_sBtnTextColorDefault);
    if (f.CustomButton)
        f.CustomText = MeasureButtonText(m_sBtnTextColorCustom);
    const CExtColorGrid::Layout layout = CExtColorGrid::WindowLayout(f);
    // The stored rectangles are relative to the grid area and are not yet shifted;
    // CreateMenuWindow moves them into client coordinates.
    if (f.DefaultButton)
        m_rcDefaultButton = layout.DefaultButton;
    if (f.CustomButton)
        m_rcCustomButton = layout.CustomButton;
    size = layout.Window;
}

bool CExtPopupColorMenuWnd::CreateMenuWindow(HWND hWndCmdRecv)
{
    if (!CExtPopupMenuWnd::CreateMenuWindow(hWndCmdRecv))
        return false;
    // The initial colour marks its first matching cell as selected. A colour that is not in the
    // grid, such as the 0xFFFFFFFF default, leaves the selection at -1.
    const int nIndex = FindColorIndex(m_clrInitial);
    if (nIndex >= 0)
    {
        m_nSelectedIndex = nIndex;
        Invalidate();
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    // The button rectangles are moved past the left area and the client origin so that they line
    // up with the cell rectangles used in hit tests.
    const CPoint ptShift(rcClient.left + m_nLeftAreaWidth, rcClient.top);
    if (IsDefaultButtonShown())
        m_rcDefaultButton.OffsetRect(ptShift);
    if (IsCustomButtonShown())
        m_rcCustomButton.OffsetRect(ptShift);
    return true;
}

int CExtPopupColorMenuWnd::OnHitTest(const POINT&, bool* pbOverEdit, bool* pbOverDropArrow)
{
    if (pbOverEdit != nullptr)
        *pbOverEdit = false;
    if (pbOverDropArrow != nullptr)
        *pbOverDropArrow = false;
    // Returns nothing for every point, so the base class never matches a menu item here. Colour
    // hits go through HitTestColor instead.
    return IDX_NOTHING;
}

int CExtPopupColorMenuWnd::HitTestColor(const POINT& ptClient) const
{
    // Cells are tested before the buttons, so a cell wins where it overlaps a button rectangle.
    // The scan is linear over all cells.
    for (int i = 0; i < GetColorCount(); ++i)
        if (GetCellRect(i).PtInRect(ptClient))
            return i;
    if (m_rcDefaultButton.PtInRect(ptClient))
        return IDX_DEFAULT_BUTTON;
    if (m_rcCustomButton.PtInRect(ptClient))
        return IDX_CUSTOM_BUTTON;
    return IDX_NOTHING;
}

HWND CExtPopupColorMenuWnd::GetNotifyWnd() const
{
    // Falls back to the command target window when the owner has set no notification window.
    return m_hWndNotifyColorChanged != nullptr ? m_hWndNotifyColorChanged : GetCmdTargetWnd();
}

void CExtPopupColorMenuWnd::NotifyColor(bool bFinal)
{
    // The guard means that if a call from inside NotifyColor reaches here again, for example
    // through an overridden GetColorAt, it returns before posting anything.
    if ((m_nNotifyFlags & NOTIFY_RUNNING) != 0)
        return;
    m_nNotifyFlags |= NOTIFY_RUNNING;
    const HWND hWndTarget = GetNotifyWnd();
    // Nothing is posted unless a cell or a button is marked, so closing with no mark leaves the
    // result and the owner untouched.
    if (m_nHoverIndex == IDX_CUSTOM_BUTTON)
    {
        // When the custom button is chosen, the result is the CUSTOM_COLOR_CHOSEN marker and
        // wParam is 0. Opening the colour dialog is left to the owner.
        if (bFinal && m_pClrResult != nullptr)
            *m_pClrResult = CUSTOM_COLOR_CHOSEN;
        ::PostMessageA(hWndTarget, g_nMsgNotifyCustColor, 0, m_lParamCookie);
    }
    else if (m_nHoverIndex == IDX_DEFAULT_BUTTON || m_nHoverIndex >= 0)
    {
        // The default button reports m_clrDefault, and any other marked item reports the colour of
        // its cell.
        const COLORREF clr = m_nHoverIndex == IDX_DEFAULT_BUTTON ? m_clrDefault : GetColorAt(m_nHoverIndex);
        if (bFinal && m_pClrResult != nullptr)
            *m_pClrResult = clr;
        ::PostMessageA(hWndTarget, bFinal ? g_nMsgNotifyColorChangedFinally : g_nMsgNotifyColorChanged,
                       static_cast<WPARAM>(clr), m_lParamCookie);
    }
    // The guard is cleared even when nothing was posted, so the next change notifies normally.
    m_nNotifyFlags &= ~NOTIFY_RUNNING;
}

bool CExtPopupColorMenuWnd::IsSubMenuOpenAllowed() const
{
    return !IsHelpModeTracking() && !IsNoHookTracking();
}

void CExtPopupColorMenuWnd::Choose()
{
    // In no-hook tracking, choosing does nothing, so a release closes the menu without a result or
    // a final message.
    if (IsNoHookTracking())
        return;
    // The colour reported is the one under m_nHoverIndex, not one taken from the click point.
    NotifyColor(true);
    g_SoundPlayer->PlaySound(CExtSoundPlayer::SoundMenuCommand);
}

bool CExtPopupColorMenuWnd::OnMouseMove(UINT nFlags, CPoint ptClient, bool& bPassOn)
{
    const HWND hWnd = GetSafeHwnd();
    if (!IsLiveWindow(hWnd))
        return false;
    if (GetTracker().GetAnimatingPopup() != nullptr)
        return true;
    CPoint ptScreen(ptClient);
    ClientToScreen(&ptScreen);
    const HWND hWndUnder = ::WindowFromPoint(ptScreen);
    // The pointer is over a child window of the menu, so the move is left for that child to
    // handle.
    if (hWndUnder != nullptr && hWndUnder != hWnd && ::GetParent(hWndUnder) == hWnd &&
        (::GetWindowLongA(hWndUnder, GWL_STYLE) & WS_CHILD) != 0)
        return false;
    if (!IsPointOverThisWindow(ptClient))
    {
        if (m_pWndParentMenu != nullptr && m_pWndParentMenu->GetSafeHwnd() != nullptr)
        {
            CPoint ptParent(ptScreen);
            m_pWndParentMenu->ScreenToClient(&ptParent);
            // A move outside this popup is passed to the parent menu. If the parent takes the move
            // and does not pass it on, this submenu's tree is closed.
            if (m_pWndParentMenu->OnMouseMove(nFlags, ptParent, bPassOn) && !bPassOn)
            {
                if (IsLiveWindow(hWnd))
                    CloseTree(false);
                return true;
            }
        }
        return false;
    }
    if (IsTearOffCaption())
    {
        // Hovering the tear-off bar shows its tip, and the colour mark is left as it is.
        if (CExtPopupMenuWnd::OnHitTest(ptClient) == IDX_TEAR_OFF)
        {
            HoverTearOffBar(GetItemTipType());
            return true;
        }
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    }
    const int nHit = HitTestColor(ptClient);
    // Work is done only when the item under the pointer changes; a move within the same cell
    // repeats nothing.
    const bool bChanged = nHit != m_nHoverIndex;
    if (bChanged)
    {
        m_nHoverIndex = nHit;
        Invalidate();
        // Hovering the custom button does not post a preview, because no colour belongs to it
        // until it is chosen.
        if (nHit != IDX_CUSTOM_BUTTON)
            NotifyColor(false);
    }
    // Both button indices are negative, so hovering a button or empty space lands here. The tip is
    // hidden, and only cells get colour tips.
    if (m_nHoverIndex < 0)
    {
        TipHide(true);
        return true;
    }
    if (g_bItemTips && (m_nMenuState & MENU_NO_ITEM_TIPS) == 0 && bChanged)
    {
        const CString sName = GetColorNameAt(m_nHoverIndex);
        // A tip is shown only for a named colour, and only while this menu holds capture and no
        // popup is animating.
        if (!sName.IsEmpty() && CaptureGet() == this && GetTracker().GetAnimatingPopup() == nullptr)
        {
            CRect rcCell = GetCellRect(m_nHoverIndex);
            ClientToScreen(&rcCell);
            ShowTipAt(rcCell, sName, GetItemTipType());
        }
    }
    return true;
}

bool CExtPopupColorMenuWnd::OnMouseClick(UINT message, CPoint ptClient, bool& bPassOn)
{
    const HWND hWnd = GetSafeHwnd();
    if (!IsLiveWindow(hWnd))
        return false;
    if (GetTracker().GetAnimatingPopup() != nullptr)
        return true;
    const bool bRelease = message == WM_LBUTTONUP || message == WM_NCLBUTTONUP;
    // The exclude area is the rectangle a combined root menu is attached to. A press inside it
    // closes the tree, while a release inside it is passed on unhandled.
    if (IsRoot() && m_bCombineWithEA)
    {
        CRect rcExclude(m_rcExcludeArea);
        ScreenToClient(&rcExclude);
        if (rcExclude.PtInRect(ptClient))
        {
            if (bRelease)
                return false;
            CloseTree(false);
            return true;
        }
    }
    if (IsTearOffCaption() && CExtPopupMenuWnd::OnHitTest(ptClient) == IDX_TEAR_OFF)
    {
        // every button message but the left release tears the menu off
        if (!bRelease)
            DoTearOff();
        return true;
    }
    // A press over the grid returns unhandled. Only a release chooses, which lets the press land
    // first.
    if (!bRelease)
        return false;
    // A release over a cell or a button chooses what is marked: the cell the
    // keyboard moved to since the pointer last moved stays the one chosen.
    if (IsChoosable(HitTestColor(ptClient)))
        Choose();
    // Choosing can destroy the window, so nothing more is done once the window is gone.
    if (!IsLiveWindow(hWnd))
        return true;
    CPoint ptScreen(ptClient);
    ClientToScreen(&ptScreen);
    // When the pointer is released over the parent menu, the click belongs to the parent and is
    // forwarded to it.
    if (m_pWndParentMenu != nullptr && m_pWndParentMenu->GetSafeHwnd() != nullptr &&
        ::WindowFromPoint(ptScreen) == m_pWndParentMenu->GetSafeHwnd())
    {
        CPoint ptParent(ptScreen);
        m_pWndParentMenu->ScreenToClient(&ptParent);
        return m_pWndParentMenu->OnMouseClick(message, ptParent, bPassOn);
    }
    // A release anywhere else, including empty space, closes the menu whether or not anything was
    // chosen.
    OnItemCommand(0, nullptr);
    return true;
}

bool CExtPopupColorMenuWnd::OnKeyDown(UINT nVirtualKey, UINT, UINT, bool&)
{
    const HWND hWnd = GetSafeHwnd();
    if (!IsLiveWindow(hWnd) || GetTracker().GetAnimatingPopup() != nullptr)
        return true;
    switch (nVirtualKey)
    {
    case VK_RETURN:
        // Return chooses only when something is marked; with nothing marked it still closes the
        // menu.
        if (IsChoosable(m_nHoverIndex))
            Choose();
        if (IsLiveWindow(hWnd))
            OnItemCommand(0, nullptr);
        return true;
    // Alt closes the whole menu without choosing, even when a cell is marked.
    case VK_MENU: OnItemCommand(0, nullptr); return true;
    case VK_ESCAPE:
        if (m_pWndParentMenu == nullptr)
        {
            OnItemCommand(0, nullptr);
            return true;
        }
        // Escape closes a root menu, but in a submenu it returns to the parent menu.
        return BackToParent(true);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    {
        // Example with 8 columns: starting from -1, Right gives 0, and Down from 0 gives 8. Each
        // move posts its own preview.
        const int nNext = GetNextColorIndex(m_nHoverIndex, nVirtualKey);
        // If the index does not change, for example at the edge of the grid, the key is returned
        // unhandled so that the base class can use it.
        if (nNext == m_nHoverIndex)
            return false;
        m_nHoverIndex = nNext;
        TipHide(true);
        if (IsLiveWindow(hWnd))
        {
            Invalidate();
            NotifyColor(false);
        }
        return true;
    }
    default: return false;
    }
}

BOOL CExtPopupColorMenuWnd::OnQueryNewPalette()
{
    // The cells are repainted in case the newly realized palette changes how their colours map.
    Invalidate();
    return static_cast<BOOL>(Default());
}

void CExtPopupColorMenuWnd::OnPaletteChanged(CWnd* pFocusWnd)
{
    Default();
    // Repaints only when another window changed the palette, which avoids a repaint loop after
    // this window's own realization.
    if (pFocusWnd == nullptr || pFocusWnd->GetSafeHwnd() != GetSafeHwnd())
        Invalidate();
}

void CExtPopupColorMenuWnd::PaintFinished(CDC& dc, bool bOffscreen)
{
    const HWND hWnd = GetSafeHwnd();
    const int b = GetMenuBorderSize();
    const int s = GetShadowSize();
    const int nSep = g_PaintManager->GetSeparatorHeight();
    CRect rcWnd(0, 0, 0, 0);
    if (IsLiveWindow(hWnd))
        ::GetClientRect(hWnd, &rcWnd);
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcExclude(m_rcExcludeArea);
    // Without a live window the exclude area stays in screen coordinates, so it is not shifted.
    if (IsLiveWindow(hWnd))
        ScreenToClient(&rcExclude);

    CPalette* pOldPalette = nullptr;
    // On palette devices the paint manager's palette is selected and realized so that the cell
    // colours map to it. The old palette is restored at the end.
    if ((dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0)
    {
        pOldPalette = dc.SelectPalette(&g_PaintManager->Palette, FALSE);
        dc.RealizePalette();
    }
    {
        CExtMemoryDC dcBuffer;
        // When painting offscreen, everything is drawn into a DIB-section buffer the size of the
        // client area, and d refers to that buffer. Otherwise d refers to the target DC.
        if (bOffscreen)
            dcBuffer.Init(&dc, &rcClient, CExtMemoryDC::MDC_DEFAULT | CExtMemoryDC::MDC_DIB_SECTION);
        CDC& d = bOffscreen ? static_cast<CDC&>(dcBuffer) : dc;
        CFont* pOldFont = d.SelectObject(&g_PaintManager->FontNormal);
        d.FillSolidRect(&rcClient, g_PaintManager->GetMenuBackgroundColor(this, 0));
        g_PaintManager->PaintMenuBorder(d, rcClient, this, 0);
        // The border's top and bottom bands are clipped out once the border is drawn, so later
        // content cannot paint over them.
        const CRect rcTopBand(rcWnd.left, rcWnd.top, rcWnd.right, rcClient.top + b);
        const CRect rcBottomBand(rcWnd.left, rcClient.bottom - b, rcWnd.right, rcWnd.bottom);
        d.ExcludeClipRect(&rcTopBand);
        d.ExcludeClipRect(&rcBottomBand);

        const auto paintButton = [&](const CRect& rc, const CString& sText, bool bHover)
        {
            CExtPaintManager::PushButtonParams pbp(
                this, true, rc, sText, nullptr, true, bHover, false, false, true, bHover, false, false,
                CExtPaintManager::PushButtonParams::AlignCenter | CExtPaintManager::PushButtonParams::AlignVCenter,
                nullptr, false, 0, !bHover);
            g_PaintManager->PaintPushButton(d, pbp);
        };
        const auto paintSeparator = [&](const CRect& rcRow)
        { g_PaintManager->PaintSeparator(d, rcRow, false, true, this, 0); };
        if (IsDefaultButtonShown())
        {
            paintButton(m_rcDefaultButton, m_sBtnTextColorDefault, m_nHoverIndex == IDX_DEFAULT_BUTTON);
            CRect rcSep(m_rcDefaultButton);
            // The separator sits 3 pixels below the default button, moved down half a separator
            // height, and is 1 pixel tall.
            rcSep.OffsetRect(0, m_rcDefaultButton.Height() + 3);
            rcSep.top += nSep / 2;
            rcSep.bottom = rcSep.top + 1;
            paintSeparator(rcSep);
        }
        if (IsCustomButtonShown())
        {
            paintButton(m_rcCustomButton, m_sBtnTextColorCustom, m_nHoverIndex == IDX_CUSTOM_BUTTON);
            // The custom separator sits a cell spacing plus a separator height above the button,
            // then moves back down by half that height. For example, with a top of 150, a spacing
            // of 2 and a separator height of 8, the line is at 150 - 2 - 8 + 4 = 144.
            const int y = m_rcCustomButton.top - GetCellSpacing().cy - nSep + nSep / 2;
            paintSeparator(CRect(m_rcCustomButton.left, y, m_rcCustomButton.right, y + 1));
        }
        const COLORREF clrFrame = g_PaintManager->GetColor(COLOR_3DDKSHADOW, this, 0);
        const CSize spacing = GetCellSpacing();
        for (int i = 0; i < GetColorCount(); ++i)
        {
            // Both the hovered cell and the initial colour's cell are drawn pressed, so two cells
            // can be marked at once.
            const bool bMarked = i == m_nHoverIndex || i == m_nSelectedIndex;
            const CRect rcCell = GetCellRect(i);
            CExtPaintManager::PushButtonParams pbp(
                this, true, rcCell, "", nullptr, true, bMarked, bMarked, false, true, bMarked, false, false,
                CExtPaintManager::PushButtonParams::AlignCenter | CExtPaintManager::PushButtonParams::AlignVCenter,
                nullptr, false, 0, !bMarked);
            g_PaintManager->PaintPushButton(d, pbp);
            CRect rcColor(rcCell);
            // The colour swatch is inset by the cell spacing on each side, and the button face
            // shows around it as the mark.
            rcColor.DeflateRect(spacing.cx, spacing.cy);
            d.FillSolidRect(&rcColor, GetColorAt(i));
            CBrush brFrame;
            brFrame.CreateSolidBrush(clrFrame);
            d.FrameRect(&rcColor, &brFrame);
        }
        if (m_nLeftAreaWidth > 0)
        {
            const CRect rcLeft(rcClient.left + b, rcClient.top + b, rcClient.left + b + m_nLeftAreaWidth,
                               rcClient.bottom - b);
            // The command target is offered the left area of the DC being painted, which may be
            // the offscreen buffer, so it can draw there.
            LeftAreaDrawRecord_t left(d, &rcLeft, this);
            left.NotifyCmdTarget();
        }
        if (IsTearOffCaption())
        {
            POINT ptCursor = {0, 0};
            // If the cursor position cannot be read in client coordinates, (0, 0) is used, and a
            // bar that does not contain that point is drawn cold.
            if (!IsLiveWindow(hWnd) || !::GetCursorPos(&ptCursor) || !::ScreenToClient(hWnd, &ptCursor))
                ptCursor = POINT{0, 0};
            CRect rc;
            ItemGetRect(IDX_TEAR_OFF, rc, false);
            const bool bHot = rc.PtInRect(ptCursor) && !IsNoHookTracking();
            g_PaintManager->PaintMenuTearOffButton(d, rc, bHot, bHot, this, 0);
        }
        // The border clipping is removed so the combined area can be painted across the top and
        // bottom bands.
        d.SelectClipRgn(nullptr);
        if (m_bCombineWithEA)
        {
            g_PaintManager->PaintMenuCombinedArea(d, rcExclude, rcClient, m_nCombineAlign, this, 0);
            if (m_pCbPaintCombinedContent != nullptr)
                m_pCbPaintCombinedContent(m_pCbPaintCombinedCookie, d, *this, m_rcExcludeArea, m_nCombineAlign);
        }
        d.SelectObject(pOldFont);
    }

    // The shadow is painted directly on dc, outside the buffer scope, and only after the opening
    // animation has finished.
    if (IsShadowEnabled() && m_animation.Finished && s > 0 && IsLiveWindow(hWnd))
    {
        dc.SelectClipRgn(nullptr);
        CRect rcClientScreen(rcClient);
        ClientToScreen(&rcClientScreen);
        const CRect rcNone(0, 0, 0, 0);
        // For a combined menu, the exclude area's shadow is drawn outside the client area first.
        // The area itself is then clipped out so the menu shadow does not cover it.
        if (m_bCombineWithEA)
        {
            dc.ExcludeClipRect(&rcClient);
            m_shadowCombined.Paint(dc, rcExclude, m_rcExcludeArea, rcClientScreen, s, 75, 100, true, true, nullptr);
            dc.SelectClipRgn(nullptr);
            dc.ExcludeClipRect(&rcExclude);
        }
        m_shadow.Paint(dc, rcClient, m_bCombineWithEA ? rcClientScreen : rcNone,
                       m_bCombineWithEA ? m_rcExcludeArea : rcNone, s, 75, 100, true, true, nullptr);
    }
    if (pOldPalette != nullptr)
        dc.SelectPalette(pOldPalette, FALSE);
}
