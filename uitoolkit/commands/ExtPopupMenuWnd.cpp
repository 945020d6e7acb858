/*
 * Builds and maintains popup menus as trees of CExtPopupMenuWnd windows whose rows are
 * MENUITEMDATA records. Items are filled either from a Windows menu handle or from command records
 * that g_CmdManager keeps under the profile of the command receiver window. UpdateFromMenu walks
 * the handle recursively, creating a child popup per sub-menu and linking it back through
 * m_pWndParentMenu. Each record re-measures itself with MeasureItem after its text, icon or state
 * changes. UpdateCmdUI walks the tree and routes ordinary commands through CExtPopupMenuCmdUI,
 * which writes enabled, checked, radio and text state back into the item; DestroyItems empties
 * each child before deleting it.
 */
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include "framework/win/AfxMsg.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/Menu.h"
#include "framework/win/RecentFileList.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/core/ExtMenuItemRules.h"
#include "uitoolkit/paint/ExtPaintManager.h"

IMPLEMENT_DYNCREATE(CExtPopupMenuWnd, CExtPopupBaseWnd)

BEGIN_MESSAGE_MAP(CExtPopupMenuWnd, CExtPopupBaseWnd)
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_ACTIVATEAPP()
ON_WM_SHOWWINDOW()
ON_WM_CANCELMODE()
ON_WM_TIMER()
END_MESSAGE_MAP()

bool CExtPopupMenuWnd::g_bCollapseRarelyUsed = true;
bool CExtPopupMenuWnd::g_bHighlightRarelyUsed = true;
int CExtPopupMenuWnd::g_nPaletteTipType = CExtPopupMenuTipWnd::TipTypeRectBelow;
int CExtPopupMenuWnd::g_nItemTipType = CExtPopupMenuTipWnd::TipTypeNone;
int CExtPopupMenuWnd::g_nTearOffTipType = CExtPopupMenuTipWnd::TipTypeRectAbove;
bool CExtPopupMenuWnd::g_bUseWorkArea = true;

namespace
{

using MENUITEMDATA = CExtPopupMenuWnd::MENUITEMDATA;

// Command lookups are keyed by the profile name the command manager associates with a window, so
// every item query passes its receiver handle through here.
LPCTSTR ProfileOf(HWND hWnd)
{
    return g_CmdManager->GetWindowProfileName(hWnd);
}

// A string resource of the program, or the built-in text.
CString ResourceText(UINT nID, LPCTSTR lpszDefault)
{
    CString sText;
    if (!g_ResourceManager->LoadString(sText, nID))
        sText = lpszDefault;
    return sText;
}

// Registers a new command only when none exists for this ID; callers treat a null result, meaning
// registration failed, as failure.
CExtCmdItem* FindOrNewCommand(LPCTSTR lpszProfile, UINT nCmdID)
{
    CExtCmdItem* pCmd = g_CmdManager->FindCommand(lpszProfile, nCmdID);
    return pCmd != nullptr ? pCmd : g_CmdManager->NewCommand(lpszProfile, nCmdID);
}

bool IsWindowMenuCmdID(UINT nCmdID)
{
    return CExtCmdItem::IsSystemMenuCmdID(nCmdID);
}

} // namespace

// ---- MENUITEMDATA ------------------------------------------------------------

MENUITEMDATA::MENUITEMDATA()
{
    m_rcItem.SetRectEmpty();
    m_rcItemWithIndents.SetRectEmpty();
}

// Copy construction delegates to assignment, so a field added to the record must also be added to
// operator= or copies will not carry it.
MENUITEMDATA::MENUITEMDATA(const MENUITEMDATA& other)
{
    *this = other;
}

MENUITEMDATA& MENUITEMDATA::operator=(const MENUITEMDATA& other)
{
    // Self-assignment returns early. The copy is member-wise, and m_pWndChild and
    // m_pInplaceEditWnd are copied as plain pointers, so after a copy two records name the same
    // child and only one of them may call DestroyPopup.
    if (this == &other)
        return *this;
    m_pWndChild = other.m_pWndChild;
    m_nItemIndex = other.m_nItemIndex;
    m_nCmdID = other.m_nCmdID;
    m_sItemText = other.m_sItemText;
    m_sAccelText = other.m_sAccelText;
    m_sTipText = other.m_sTipText;
    m_iconPopup = other.m_iconPopup;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_rcItem = other.m_rcItem;
    m_rcItemWithIndents = other.m_rcItemWithIndents;
    m_nIconAreaWidth = other.m_nIconAreaWidth;
    m_nMarginLeft = other.m_nMarginLeft;
    m_nMarginTop = other.m_nMarginTop;
    m_nMarginRight = other.m_nMarginRight;
    m_nMarginBottom = other.m_nMarginBottom;
    m_nStateFlags = other.m_nStateFlags;
    m_nExtraFlags = other.m_nExtraFlags;
    m_nThirdFlags = other.m_nThirdFlags;
    m_pCbClick = other.m_pCbClick;
    m_pCbCustom = other.m_pCbCustom;
    m_cMnemonic = other.m_cMnemonic;
    m_hWndSpecCmdReceiver = other.m_hWndSpecCmdReceiver;
    m_pInplaceEditWnd = other.m_pInplaceEditWnd;
    m_pInplaceEditStr = other.m_pInplaceEditStr;
    for (int i = 0; i < 4; ++i)
        m_nInplaceParams[i] = other.m_nInplaceParams[i];
    m_nInplaceEditWidth = other.m_nInplaceEditWidth;
    m_nInplaceFlags = other.m_nInplaceFlags;
    m_sInplaceEditText = other.m_sInplaceEditText;
    return *this;
}

// The sub-menu belongs to the menu, which destroys it through DestroyPopup.
MENUITEMDATA::~MENUITEMDATA() = default;

// Returns the previous ID so a caller can restore it; the item is not re-measured here.
UINT MENUITEMDATA::SetCmdID(UINT nCmdID)
{
    const UINT nOld = m_nCmdID;
    m_nCmdID = nCmdID;
    return nOld;
}

// nBit may hold several bits at once: for example, 0x03 with bOn false clears both low bits and
// leaves the rest.
void MENUITEMDATA::SetStateBit(BYTE nBit, bool bOn)
{
    m_nStateFlags = bOn ? (m_nStateFlags | nBit) : (m_nStateFlags & ~nBit);
}

void MENUITEMDATA::SetExtraBit(BYTE nBit, bool bOn)
{
    m_nExtraFlags = bOn ? (m_nExtraFlags | nBit) : (m_nExtraFlags & ~nBit);
}

// Separators never expose text, so both getters return an empty string for them whatever
// m_sItemText holds.
CString MENUITEMDATA::GetText() const
{
    return IsSeparator() ? CString() : m_sItemText;
}

CString MENUITEMDATA::GetAccelText() const
{
    return IsSeparator() ? CString() : m_sAccelText;
}

// Setting text on a separator is ignored, and a null pointer stores an empty string.
void MENUITEMDATA::SetText(LPCTSTR lpszText)
{
    if (!IsSeparator())
        m_sItemText = lpszText != nullptr ? lpszText : "";
}

void MENUITEMDATA::SetAccelText(LPCTSTR lpszText)
{
    if (!IsSeparator())
        m_sAccelText = lpszText != nullptr ? lpszText : "";
}

// After the text is stored, SplitPopupText writes both m_sItemText and m_sAccelText; the input is
// copied first because m_sItemText is also an output. The method always reports success.
bool MENUITEMDATA::SetPopupText(LPCTSTR lpszText)
{
    SetText(lpszText);
    if (!IsSeparator())
        CExtMenuItemRules::SplitPopupText(CString(m_sItemText), m_sItemText, m_sAccelText);
    return true;
}

// Unlike SetAccelText, this writes even on a separator.
bool MENUITEMDATA::SetPopupAccelText(LPCTSTR lpszText)
{
    m_sAccelText = lpszText != nullptr ? lpszText : "";
    return true;
}

void MENUITEMDATA::SetTipText(LPCTSTR lpszText)
{
    m_sTipText = lpszText != nullptr ? lpszText : "";
}

// A missing tip is reported as null rather than as an empty string.
LPCTSTR MENUITEMDATA::GetTipText() const
{
    return m_sTipText.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_sTipText);
}

// The mnemonic is cleared first, so text without one leaves 0. CharUpperA treats an argument whose
// high word is zero as a single character and returns it uppercased, hence the casts; going
// through BYTE keeps characters above 127 from sign-extending.
void MENUITEMDATA::UpdateMnemonic()
{
    m_cMnemonic = 0;
    const char ch = CExtMenuItemRules::MnemonicOf(GetText());
    if (ch != 0)
        m_cMnemonic = static_cast<TCHAR>(
            reinterpret_cast<UINT_PTR>(::CharUpperA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(BYTE(ch))))));
}

// Separators, sub-menus and own items have no command record. The rest are looked up under the
// receiver's profile and can still yield null if the ID was never registered.
CExtCmdItem* MENUITEMDATA::GetCmd() const
{
    if (IsSeparator() || IsPopup() || IsOwnItem())
        return nullptr;
    return g_CmdManager->FindCommand(ProfileOf(m_hWndSpecCmdReceiver), m_nCmdID);
}

// An icon stored on the record wins. A sub-menu without one has no icon, while a command falls
// back to the icon the manager keeps for its ID.
CExtCmdIcon* MENUITEMDATA::GetIcon()
{
    if (IsSeparator())
        return nullptr;
    if (!m_iconPopup.IsEmpty())
        return &m_iconPopup;
    if (IsPopup())
        return nullptr;
    return g_CmdManager->GetCommandIcon(ProfileOf(m_hWndSpecCmdReceiver), m_nCmdID);
}

bool MENUITEMDATA::IsExecutable() const
{
    return !IsSeparator() && !IsPopup() && !IsInplaceEdit();
}

// A negative margin selects the default: 1 pixel left, right and bottom, and 0 on top. Any pointer
// may be null to skip that side.
void MENUITEMDATA::GetMargins(int* pLeft, int* pTop, int* pRight, int* pBottom) const
{
    if (pLeft != nullptr)
        *pLeft = m_nMarginLeft < 0 ? 1 : m_nMarginLeft;
    if (pTop != nullptr)
        *pTop = m_nMarginTop < 0 ? 0 : m_nMarginTop;
    if (pRight != nullptr)
        *pRight = m_nMarginRight < 0 ? 1 : m_nMarginRight;
    if (pBottom != nullptr)
        *pBottom = m_nMarginBottom < 0 ? 1 : m_nMarginBottom;
}

// With width 100 and default margins, for example, this gives 100 + 1 + 1 = 102.
int MENUITEMDATA::GetFullWidth() const
{
    int nLeft = 0, nRight = 0;
    GetMargins(&nLeft, nullptr, &nRight, nullptr);
    return m_nWidth + nLeft + nRight;
}

int MENUITEMDATA::GetFullHeight() const
{
    int nTop = 0, nBottom = 0;
    GetMargins(nullptr, &nTop, nullptr, &nBottom);
    return m_nHeight + nTop + nBottom;
}

// The edit box sits at the trailing edge, inset 1 pixel horizontally and 2 vertically. With rcItem
// 0,0,200,24 and an edit width of 80, left-to-right gives 119..199 and right-to-left gives 1..81.
// A sub-menu item also loses SM_CXHTHUMB from its right edge.
CRect MENUITEMDATA::GetInplaceEditRect(const RECT& rcItem, bool bRTL) const
{
    CRect rc(rcItem);
    rc.DeflateRect(1, 2);
    if (bRTL)
        rc.right = rc.left + m_nInplaceEditWidth;
    else
        rc.left = rc.right - m_nInplaceEditWidth;
    if (IsPopup())
        rc.right -= ::GetSystemMetrics(SM_CXHTHUMB);
    return rc;
}

// Items without an in-place edit yield empty text. With INPLACE_OWN_TEXT the record's own copy is
// returned; otherwise the text is read through m_pInplaceEditStr, which must then point at a live
// string.
CString MENUITEMDATA::GetInplaceEditText() const
{
    if (!IsInplaceEdit())
        return CString();
    if ((m_nInplaceFlags & INPLACE_OWN_TEXT) != 0)
        return m_sInplaceEditText;
    return *m_pInplaceEditStr;
}

// The order is: explicit tip text first, then, for a window-menu command, the first line of its
// string resource, and otherwise the command's status text. Separators, sub-menus and items
// without a command record end with empty text.
void MENUITEMDATA::GetTip(CString& sText) const
{
    sText.Empty();
    if (IsSeparator() || IsPopup())
        return;
    if (!m_sTipText.IsEmpty())
    {
        sText = m_sTipText;
        return;
    }
    CExtCmdItem* pCmd = GetCmd();
    if (pCmd == nullptr)
        return;
    // Maps each window-menu command to the string resource that holds its tip.
    static const struct
    {
        UINT nSysCmd;
        UINT nStringID;
    } kWindowCommandTips[] = {{SC_SIZE, 61184},     {SC_MOVE, 61185},       {SC_MINIMIZE, 61186},
                              {SC_MAXIMIZE, 61187}, {SC_NEXTWINDOW, 61188}, {SC_PREVWINDOW, 61189},
                              {SC_CLOSE, 61190},    {SC_RESTORE, 61202},    {SC_TASKLIST, 61203}};
    for (const auto& tip : kWindowCommandTips)
    {
        if (tip.nSysCmd != m_nCmdID)
            continue;
        // Only the part before the first newline is kept. A matching entry whose string fails to
        // load breaks out to the status-text fallback.
        if (g_ResourceManager->LoadString(sText, tip.nStringID))
        {
            const int nEnd = sText.Find('\n');
            if (nEnd >= 0)
                sText = sText.Left(nEnd);
            return;
        }
        break;
    }
    sText = pCmd->GetStatusText();
}

// Creates only the child popup object, not its window, and the child inherits the item's receiver.
// From here the record owns the pointer until DestroyPopup.
bool MENUITEMDATA::ConstructPopup()
{
    m_pWndChild = new CExtPopupMenuWnd;
    m_pWndChild->m_hWndCmdReceiver = m_hWndSpecCmdReceiver;
    return true;
}

// The stored icon is dropped only for sub-menus and own items. A still-existing child window is
// destroyed before the object is deleted. The pointer is then cleared, so a repeated call touches
// only the icon.
void MENUITEMDATA::DestroyPopup()
{
    if (IsPopup() || IsOwnItem())
        m_iconPopup.Empty();
    if (m_pWndChild == nullptr)
        return;
    if (m_pWndChild->GetSafeHwnd() != nullptr && ::IsWindow(m_pWndChild->GetSafeHwnd()))
        m_pWndChild->DestroyWindow();
    delete m_pWndChild;
    m_pWndChild = nullptr;
}

// The text fields are cleared before the ID check either way. An invalid ID turns the record into
// a separator with index -100 and reports failure; a negative nPos keeps the current index.
bool MENUITEMDATA::UpdateFromCmdItem(const CExtCmdItem* pCmdItem, int nPos)
{
    m_sItemText.Empty();
    m_sAccelText.Empty();
    m_nCmdID = pCmdItem->m_nCmdID;
    if (!CExtCmdItem::IsValidCmdID(m_nCmdID))
    {
        m_nCmdID = CMD_SEPARATOR;
        m_nItemIndex = -100;
        return false;
    }
    if (nPos >= 0)
        m_nItemIndex = nPos;
    SetText(pCmdItem->m_sMenuText);
    SetAccelText(pCmdItem->m_sAccelText);
    UpdateMnemonic();
    MeasureItem();
    return true;
}

// Reads item nPos by position. Separators get CMD_SEPARATOR. Sub-menus get a fresh child popup and
// CMD_POPUP. Own items keep the menu's text plus enabled and checked flags from its state. Other
// commands must be registered: menu text is preferred, then toolbar text, then the menu's own
// text. The method returns false, leaving the record partly filled, when the item can't be read,
// the ID is invalid or no command is registered.
bool MENUITEMDATA::UpdateFromMenu(HWND hWndCmdRecv, HMENU hMenu, int nPos, bool bOwnItem)
{
    char szText[1024] = "";
    MENUITEMINFOA mii = {};
    // the structure's size on this platform: the 32-bit size fails on 64 bits
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;
    mii.dwTypeData = szText;
    // The size passed is one short of the buffer, keeping room for the terminator.
    mii.cch = sizeof(szText) - 1;
    if (!::GetMenuItemInfoA(hMenu, nPos, TRUE, &mii))
        return false;
    m_nItemIndex = nPos;
    CString sText;
    if ((mii.fType & MFT_SEPARATOR) != 0)
    {
        m_sItemText.Empty();
        m_nCmdID = CMD_SEPARATOR;
    }
    else
    {
        const bool bDefault = (mii.fState & MFS_DEFAULT) != 0;
        // The item is re-measured only when the default flag changes, since the default item is
        // measured with the bold font.
        if (bDefault != IsDefault())
        {
            SetStateBit(STATE_DEFAULT, bDefault);
            MeasureItem();
        }
        if (mii.hSubMenu != nullptr)
        {
            if (!ConstructPopup())
                return false;
            m_nCmdID = CMD_POPUP;
            sText = szText;
        }
        else
        {
            if (!CExtCmdItem::IsValidCmdID(mii.wID))
                return false;
            m_nCmdID = mii.wID;
            if (bOwnItem)
            {
                SetExtraBit(EXTRA_OWN_ITEM, true);
                SetExtraBit(EXTRA_ENABLED, (mii.fState & (MFS_DISABLED | MFS_GRAYED)) == 0);
                SetExtraBit(EXTRA_CHECKED, (mii.fState & MFS_CHECKED) != 0);
                sText = szText;
            }
            else
            {
                CExtCmdItem* pCmd = g_CmdManager->FindCommand(ProfileOf(hWndCmdRecv), m_nCmdID);
                if (pCmd == nullptr)
                    return false;
                sText = pCmd->m_sMenuText;
                if (sText.IsEmpty())
                    sText = pCmd->m_sToolbarText;
                if (sText.IsEmpty())
                    sText = szText;
                m_sAccelText = pCmd->m_sAccelText;
            }
        }
    }
    // Every branch ends here: SetPopupText stores and splits the chosen text, which separators
    // ignore, and the size is then recomputed.
    SetPopupText(sText);
    MeasureItem();
    return true;
}

// Describes the item's shape to CExtMenuItemRules::MeasureItem, together with a lambda for the
// text extent, and stores the resulting width, height and icon-area width. Separators skip the
// icon lookup and pass the paint manager's separator height instead.
void MENUITEMDATA::MeasureItem()
{
    CExtPaintManager* pPM = g_PaintManager.operator->();
    CExtMenuItemRules::ItemShape shape;
    shape.Separator = IsSeparator();
    shape.ToolButton = IsToolButton();
    shape.SubMenu = IsPopup();
    shape.Bold = IsDefault();
    shape.IconOnly = (m_nThirdFlags & THIRD_NO_TEXT) != 0;
    shape.CustomHandler = m_pCbCustom != nullptr && !IsPopup();
    shape.InplaceEdit = IsInplaceEdit();
    shape.InplaceEditWidth = m_nInplaceEditWidth;
    shape.SeparatorHeight = shape.Separator ? pPM->GetSeparatorHeight() : 0;
    if (!shape.Separator)
    {
        CExtCmdIcon* pIcon = GetIcon();
        if (pIcon != nullptr && !pIcon->IsEmpty())
            shape.IconSize = pIcon->GetSize();
    }
    const CExtMenuItemRules::ItemSize size = CExtMenuItemRules::MeasureItem(
        shape,
        [&]
        {
            UpdateMnemonic();
            CString sMeasured = m_sItemText;
            // The accelerator counts toward the width except for in-place edit and tool-button
            // items. Ampersands are stripped so mnemonic markers take no space. The screen DC
            // measures with the bold font for the default item, and the previous font is restored
            // before the DC is released.
            if (!IsInplaceEdit() && !IsToolButton())
                sMeasured += m_sAccelText;
            sMeasured = CExtMenuItemRules::StripAmpersands(sMeasured);
            HDC hDC = ::GetDC(nullptr);
            HGDIOBJ hOldFont = ::SelectObject(hDC, (shape.Bold ? pPM->FontBold : pPM->FontNormal).GetSafeHandle());
            RECT rc = {0, 0, 0, 0};
            ::DrawTextA(hDC, sMeasured, sMeasured.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE);
            ::SelectObject(hDC, hOldFont);
            ::ReleaseDC(nullptr, hDC);
            return CSize(rc.right - rc.left, rc.bottom - rc.top);
        });
    m_nWidth = size.Width;
    m_nHeight = size.Height;
    m_nIconAreaWidth = size.IconAreaWidth;
}

// ---- CExtPopupMenuWnd --------------------------------------------------------

CExtPopupMenuWnd::CExtPopupMenuWnd()
{
    m_rcClient.SetRectEmpty();
    ResetTrackingState();
}

// The open sub-menu chain is closed first, so no child window outlives the tree. A root then
// empties itself through UpdateFromMenu with a null menu.
CExtPopupMenuWnd::~CExtPopupMenuWnd()
{
    CloseTree(true);
    if (IsRoot())
        UpdateFromMenu(nullptr, true, false);
    // a sub-menu is normally emptied by its parent; emptying here as well
    // keeps a menu deleted on its own from leaking its tree
    DestroyItems(false);
    m_rgnWnd.DeleteObject();
}

void CExtPopupMenuWnd::OnMouseMove(UINT, CPoint)
{
}

void CExtPopupMenuWnd::OnLButtonDown(UINT, CPoint)
{
}

void CExtPopupMenuWnd::OnRButtonDown(UINT, CPoint)
{
}

// In-place edit windows are destroyed and deleted first, even when the menu has no window of its
// own. Without a live HWND the method reports success and skips the base class.
BOOL CExtPopupMenuWnd::DestroyWindow()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        if (mi.m_pInplaceEditWnd == nullptr)
            continue;
        mi.m_pInplaceEditWnd->DestroyWindow();
        delete mi.m_pInplaceEditWnd;
        mi.m_pInplaceEditWnd = nullptr;
    }
    if (GetSafeHwnd() == nullptr || !::IsWindow(GetSafeHwnd()))
        return TRUE;
    return CExtPopupBaseWnd::DestroyWindow();
}

// Sub-menus take their direction from the parent chain, so the root decides for the whole tree.
bool CExtPopupMenuWnd::IsRightToLeft() const
{
    if (m_pWndParentMenu != nullptr)
        return m_pWndParentMenu->IsRightToLeft();
    return CExtPopupBaseWnd::IsRightToLeft();
}

// Returns true if this menu or any ancestor was tracked with TRACK_NO_HOOKS, so the flag holds for
// the whole tree below the menu that set it.
bool CExtPopupMenuWnd::IsNoHookTracking() const
{
    for (const CExtPopupMenuWnd* p = this; p != nullptr; p = p->m_pWndParentMenu)
        if ((p->m_dwTrackFlags & TRACK_NO_HOOKS) != 0)
            return true;
    return false;
}

// Recurses into the current item's visible sub-menu first. The deepest open menu goes to
// HWND_TOPMOST, and each parent is placed right behind its child, so open menus keep
// child-over-parent order. Returns this window for the caller's own placement.
HWND CExtPopupMenuWnd::BringTreeToFront()
{
    HWND hAbove = nullptr;
    if (m_nCurIndex >= 0)
    {
        CExtPopupMenuWnd* pSub = ItemGetPopup(m_nCurIndex);
        if (pSub != nullptr && pSub->GetSafeHwnd() != nullptr && pSub->IsWindowVisible())
            hAbove = pSub->BringTreeToFront();
    }
    ::SetWindowPos(m_hWnd, hAbove != nullptr ? hAbove : HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // what covered it is gone: the finished look shows again
    CClientDC dc(this);
    PaintFinished(dc, false);
    return m_hWnd;
}

// Same ancestor walk as IsNoHookTracking, but for TRACK_HELP_MODE.
bool CExtPopupMenuWnd::IsHelpModeTracking() const
{
    for (const CExtPopupMenuWnd* p = this; p != nullptr; p = p->m_pWndParentMenu)
        if ((p->m_dwTrackFlags & TRACK_HELP_MODE) != 0)
            return true;
    return false;
}

// An out-of-range position throws a not-supported exception instead of returning a bad reference;
// the const overload behaves the same.
CExtPopupMenuWnd::MENUITEMDATA& CExtPopupMenuWnd::GetItemAt(int nPos)
{
    if (!IsValidIndex(nPos))
        AfxThrowNotSupportedException();
    return m_items[nPos];
}

const CExtPopupMenuWnd::MENUITEMDATA& CExtPopupMenuWnd::GetItemAt(int nPos) const
{
    if (!IsValidIndex(nPos))
        AfxThrowNotSupportedException();
    return m_items[nPos];
}

// The CMenu is local and releases the handle on return, so filling must copy everything it needs
// from the menu during this call.
bool CExtPopupMenuWnd::LoadMenu(HWND hWndCmdRecv, UINT nIDResource, bool bPopupMenuOnly, bool bNoRefToCmdMngr)
{
    CMenu menu;
    if (!g_ResourceManager->LoadMenu(menu, nIDResource))
        return false;
    return UpdateFromMenuHandle(hWndCmdRecv, menu.GetSafeHmenu(), bPopupMenuOnly, true, bNoRefToCmdMngr);
}

// A non-null hWndCmdRecv replaces the stored receiver even if the menu then proves invalid. With
// bPopupMenuOnly the first sub-menu is used instead. Unless bNoRefToCmdMngr is set, the menu's
// commands are registered first so the per-item lookups in MENUITEMDATA::UpdateFromMenu can find
// them.
bool CExtPopupMenuWnd::UpdateFromMenuHandle(HWND hWndCmdRecv, HMENU hMenu, bool bPopupMenuOnly, bool bTopLevel,
                                            bool bNoRefToCmdMngr)
{
    if (hWndCmdRecv != nullptr)
        m_hWndCmdReceiver = hWndCmdRecv;
    if (hMenu == nullptr || !::IsMenu(hMenu))
        return false;
    if (bPopupMenuOnly)
    {
        hMenu = ::GetSubMenu(hMenu, 0);
        if (hMenu == nullptr || !::IsMenu(hMenu))
            return false;
    }
    if (!bNoRefToCmdMngr && !g_CmdManager->LoadMenuCommands(ProfileOf(m_hWndCmdReceiver), hMenu, false, true, true))
        return false;
    return UpdateFromMenu(hMenu, bTopLevel, bNoRefToCmdMngr);
}

// Each child popup first gets this menu's receiver, then closes its open chain and empties its own
// items recursively. DestroyPopup then deletes the child, and the list is cleared last.
void CExtPopupMenuWnd::DestroyItems(bool bNoRefToCmdMngr)
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        if (mi.IsPopup() && mi.m_pWndChild != nullptr)
        {
            mi.m_pWndChild->m_hWndCmdReceiver = m_hWndCmdReceiver;
            mi.m_pWndChild->CloseTree(false);
            mi.m_pWndChild->UpdateFromMenu(nullptr, false, bNoRefToCmdMngr);
        }
        mi.DestroyPopup();
    }
    m_items.RemoveAll();
}

// The current items are always emptied first, so a null menu simply clears the menu and succeeds.
// bTopLevel marks the root and cuts the parent link.
bool CExtPopupMenuWnd::UpdateFromMenu(HMENU hMenu, bool bTopLevel, bool bNoRefToCmdMngr)
{
    DestroyItems(bNoRefToCmdMngr);
    if (hMenu == nullptr)
        return true;
    if (bTopLevel)
    {
        m_nMenuState |= MENU_ROOT;
        m_pWndParentMenu = nullptr;
    }
    else
        m_nMenuState &= ~MENU_ROOT;

    int nRecentFilePos = -1;
    const int nCount = ::GetMenuItemCount(hMenu);
    for (int nPos = 0; nPos < nCount; ++nPos)
    {
        const UINT nID = ::GetMenuItemID(hMenu, nPos);
        // Recent-file entries are not copied one by one. Only the item position of the first is
        // remembered, and InsertRecentFiles rebuilds the list there afterwards.
        if (CExtCmdItem::IsRecentFileCmdID(nID))
        {
            if (nRecentFilePos < 0)
                nRecentFilePos = ItemGetCount();
            continue;
        }
        MENUITEMDATA mi;
        mi.m_hWndSpecCmdReceiver = m_hWndCmdReceiver;
        // Items that can't be read or have no registered command are skipped, and DestroyPopup
        // frees any child popup already created for them.
        if (!mi.UpdateFromMenu(m_hWndCmdReceiver, hMenu, nPos, bNoRefToCmdMngr))
        {
            mi.DestroyPopup();
            continue;
        }
        // Runs of separators collapse to one, so two consecutive separators in the menu yield a
        // single item; a leading separator is kept.
        if (mi.IsSeparator() && ItemGetCount() > 0 && m_items[ItemGetCount() - 1].IsSeparator())
            continue;
        if (mi.IsPopup())
        {
            CExtPopupMenuWnd* pSub = mi.m_pWndChild;
            pSub->m_hWndCmdReceiver = m_hWndCmdReceiver;
            // The sub-menu is filled recursively before the record is copied in, and it is linked
            // back to this menu as its parent.
            pSub->UpdateFromMenu(::GetSubMenu(hMenu, nPos), false, bNoRefToCmdMngr);
            pSub->m_pWndParentMenu = this;
        }
        // The stored copy takes over the child pointer; the local record goes out of scope without
        // freeing it because its destructor does nothing.
        ItemInsertRecord(-1, mi, 0);
    }
    // A failed recent-file insert fails the whole update and leaves the items built so far
    // unsynced.
    if (nRecentFilePos >= 0 && !bNoRefToCmdMngr && !InsertRecentFiles(nRecentFilePos))
        return false;
    SyncItems();
    return true;
}

// With no application object or no recent file list there is nothing to add, and that counts as
// success.
bool CExtPopupMenuWnd::InsertRecentFiles(int nPos)
{
    CWinApp* pApp = AfxGetApp();
    CRecentFileList* pList = pApp != nullptr ? pApp->m_pRecentFileList : nullptr;
    if (pList == nullptr)
        return true;
    char szCurDir[MAX_PATH + 1] = "";
    ::GetCurrentDirectoryA(MAX_PATH, szCurDir);
    const int nCurDir = lstrlenA(szCurDir);
    LPCTSTR lpszProfile = ProfileOf(m_hWndCmdReceiver);
    int nInserted = 0;
    // Entries without a display name are skipped, but i stays the 1-based slot, so IDs and numbers
    // follow list position: slot 3 maps to ID_RECENT_FILE_FIRST + 2.
    for (int i = 1; i <= pList->GetSize(); ++i)
    {
        CString sName;
        if (!pList->GetDisplayName(sName, i - 1, szCurDir, nCurDir, TRUE))
            continue;
        const UINT nCmdID = ID_RECENT_FILE_FIRST - 1 + i;
        CExtCmdItem* pCmd = FindOrNewCommand(lpszProfile, nCmdID);
        if (pCmd == nullptr)
            return false;
        // Slots 1 to 9 put the mnemonic on the single digit. From 10 on it goes on the last digit,
        // so slot 12 becomes "1&2 name".
        if (i < 10)
            pCmd->m_sMenuText.Format("&%d %s", i, static_cast<LPCTSTR>(sName));
        else
            pCmd->m_sMenuText.Format("%d&%d %s", i / 10, i % 10, static_cast<LPCTSTR>(sName));
        pCmd->m_sToolbarText.Format(ResourceText(30004, "Recent file %d"), i);
        pCmd->m_sTipTool.Format(ResourceText(30005, "Recent file %d (\"%s\")"), i, static_cast<LPCTSTR>(sName));
        pCmd->m_sTipStatus = pCmd->m_sTipTool;
        // right after the entries inserted so far: an entry that cannot be
        // shown leaves no gap that would push the next past the menu's end
        if (!ItemInsert(nCmdID, nPos + nInserted))
            return false;
        ++nInserted;
    }
    // A separator follows the block only when at least one entry was inserted.
    if (nInserted > 0)
    {
        MENUITEMDATA separator;
        separator.m_hWndSpecCmdReceiver = m_hWndCmdReceiver;
        separator.MeasureItem();
        ItemInsertRecord(nPos + nInserted, separator, 0);
    }
    return true;
}

// Nothing is inserted when the command ID is invalid. Otherwise a measured record goes in at nPos,
// where a negative position or one past the end appends.
bool CExtPopupMenuWnd::InsertCommandRecord(const CExtCmdItem& cmd, HWND hWndCmdRecv, int nPos)
{
    MENUITEMDATA mi;
    mi.m_hWndSpecCmdReceiver = hWndCmdRecv;
    if (!mi.UpdateFromCmdItem(&cmd, nPos))
        return false;
    ItemInsertRecord(nPos, mi, 0);
    return true;
}

// The unnamed third argument is ignored. Every insert renumbers all records, so m_nItemIndex
// always equals the array position.
void CExtPopupMenuWnd::ItemInsertRecord(int nPos, const MENUITEMDATA& mi, int)
{
    if (nPos < 0 || nPos > ItemGetCount())
        nPos = ItemGetCount();
    m_items.InsertAt(nPos, mi);
    RenumberItems();
}

void CExtPopupMenuWnd::RenumberItems()
{
    for (int i = 0; i < ItemGetCount(); ++i)
        m_items[i].m_nItemIndex = i;
}

// Builds a new Windows popup menu that the caller owns, joining accelerator text after a tab. With
// bDeep false, or with no child object, sub-menus are exported empty. Returns null if the top menu
// can't be created.
HMENU CExtPopupMenuWnd::ExportToMenu(bool bDeep) const
{
    HMENU hMenu = ::CreatePopupMenu();
    if (hMenu == nullptr)
        return nullptr;
    for (int i = 0; i < ItemGetCount(); ++i)
    {
        const MENUITEMDATA& mi = m_items[i];
        if (mi.IsSeparator())
        {
            ::AppendMenuA(hMenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        CString sText = mi.GetText();
        if (!mi.GetAccelText().IsEmpty())
            sText += "\t" + mi.GetAccelText();
        if (mi.IsPopup())
        {
            HMENU hSub = bDeep && mi.m_pWndChild != nullptr ? mi.m_pWndChild->ExportToMenu(true) : ::CreatePopupMenu();
            // the parent menu owns the sub-menu from here on
            ::AppendMenuA(hMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hSub), sText);
        }
        else
            ::AppendMenuA(hMenu, MF_STRING, mi.GetCmdID(), sText);
    }
    return hMenu;
}

// Walks from pFrame, or from the receiver's window, up through parent frames to an MDI frame, and
// fails when there is none. Then appends a separator unless the menu is empty or already ends in
// one.
bool CExtPopupMenuWnd::AddMoreWindowsItems(CWnd* pFrame)
{
    CWnd* pWnd = pFrame != nullptr ? pFrame : CWnd::FromHandle(m_hWndCmdReceiver);
    while (pWnd != nullptr && !pWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        pWnd = pWnd->GetParentFrame();
    if (pWnd == nullptr)
        return false;
    CMDIFrameWnd* pMdiFrame = static_cast<CMDIFrameWnd*>(pWnd);
    const HWND hWndClient = pMdiFrame->m_hWndMDIClient;
    LPCTSTR lpszProfile = ProfileOf(pMdiFrame->GetSafeHwnd());

    auto appendSeparator = [&]
    {
        MENUITEMDATA separator;
        separator.m_hWndSpecCmdReceiver = m_hWndCmdReceiver;
        separator.MeasureItem();
        ItemInsertRecord(-1, separator, 0);
    };
    if (ItemGetCount() > 0 && !m_items[ItemGetCount() - 1].IsSeparator())
        appendSeparator();

    HWND hWndActive = reinterpret_cast<HWND>(::SendMessageA(hWndClient, WM_MDIGETACTIVE, 0, 0));
    // An active child that is hidden and has its own shared menu is not marked active.
    if (hWndActive != nullptr && !::IsWindowVisible(hWndActive))
    {
        CWnd* pActive = CWnd::FromHandlePermanent(hWndActive);
        if (pActive != nullptr && pActive->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) &&
            static_cast<CMDIChildWnd*>(pActive)->m_hMenuShared != nullptr)
            hWndActive = nullptr;
    }

    int n = 0;
    // MDI children are found by consecutive dialog IDs from ID_MDI_CHILD_FIRST, and the first
    // missing ID ends the scan. Hidden children are skipped and not counted.
    for (UINT nID = ID_MDI_CHILD_FIRST;; ++nID)
    {
        HWND hWndChild = ::GetDlgItem(hWndClient, static_cast<int>(nID));
        if (hWndChild == nullptr)
            break;
        if (!::IsWindowVisible(hWndChild))
            continue;
        // The tenth visible child is not listed. A separator and one More Windows command replace
        // the rest, so at most nine children appear.
        if (++n > 9)
        {
            appendSeparator();
            CExtCmdItem* pMore = FindOrNewCommand(lpszProfile, ID_MORE_WINDOWS);
            if (pMore == nullptr)
                return false;
            pMore->m_sMenuText = pMore->m_sToolbarText = ResourceText(30007, "More Windows");
            pMore->m_sTipTool = pMore->m_sTipStatus = ResourceText(30008, "Manage opened document windows");
            if (!InsertCommandRecord(*pMore, pMdiFrame->GetSafeHwnd(), -1))
                return false;
            break;
        }
        CExtCmdItem* pCmd = FindOrNewCommand(lpszProfile, nID);
        if (pCmd == nullptr)
            return false;
        CString sTitle;
        const int nLen = ::GetWindowTextLengthA(hWndChild);
        ::GetWindowTextA(hWndChild, sTitle.GetBuffer(nLen + 1), nLen + 1);
        sTitle.ReleaseBuffer();
        pCmd->m_sMenuText.Format("&%d %s", n, static_cast<LPCTSTR>(sTitle));
        pCmd->m_sToolbarText = pCmd->m_sMenuText;
        pCmd->m_sTipTool.Format(ResourceText(30006, "Document \"%s\""), static_cast<LPCTSTR>(sTitle));
        pCmd->m_sTipStatus = pCmd->m_sTipTool;
        const bool bActive = hWndChild == hWndActive;
        // Radio state is set both on the shared command and, after insertion, on the new item
        // itself, because UpdateFromCmdItem doesn't copy it into the record.
        pCmd->SetRadio(bActive);
        if (!InsertCommandRecord(*pCmd, pMdiFrame->GetSafeHwnd(), -1))
            return false;
        m_items[ItemGetCount() - 1].SetExtraBit(MENUITEMDATA::EXTRA_RADIO, bActive);
    }
    SyncItems();
    return true;
}

// A root tracked with TRACK_NO_CMD_UI_UPDATE skips the whole pass, sub-menus included. First each
// plain command item refreshes its accelerator, mnemonic and size from its command. Sub-menus then
// recurse, and the remaining commands go through cmdUI to each item's own receiver. Own items,
// separators, custom-handled items, window-menu commands and MDI window-list commands get no
// update.
void CExtPopupMenuWnd::UpdateCmdUI()
{
    if (IsRoot() && (m_dwTrackFlags & TRACK_NO_CMD_UI_UPDATE) != 0)
        return;
    CExtPopupMenuCmdUI cmdUI(m_hWndCmdReceiver, this, static_cast<UINT>(ItemGetCount()));
    bool bCustomSeen = false;
    for (int i = 0; i < ItemGetCount(); ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        const UINT nID = mi.GetCmdID();
        if (!mi.IsSeparator() && !mi.IsPopup() && !IsWindowMenuCmdID(nID))
        {
            CExtCmdItem* pCmd = mi.GetCmd();
            if (pCmd != nullptr)
            {
                mi.SetAccelText(pCmd->m_sAccelText);
                mi.UpdateMnemonic();
                mi.MeasureItem();
            }
        }
        if (mi.IsOwnItem() || mi.IsSeparator())
            continue;
        if (mi.IsPopup())
        {
            if (mi.m_pWndChild != nullptr)
                mi.m_pWndChild->UpdateCmdUI();
            continue;
        }
        if (mi.m_pCbCustom != nullptr)
        {
            bCustomSeen = true;
            continue;
        }
        if (IsWindowMenuCmdID(nID) || CExtCmdItem::IsMdiWindowListCmdID(nID))
            continue;
        // The single cmdUI object is reused, with its ID, index, item and receiver reset for each
        // item before DoUpdate.
        cmdUI.m_nID = nID;
        cmdUI.m_nIndex = static_cast<UINT>(i);
        cmdUI.m_pItemData = &mi;
        cmdUI.m_hWndCmdReceiver = mi.m_hWndSpecCmdReceiver;
        CWnd* pTarget = CWnd::FromHandle(mi.m_hWndSpecCmdReceiver);
        if (pTarget != nullptr)
            cmdUI.DoUpdate(pTarget, TRUE);
    }
    if (bCustomSeen)
        SyncItems();
}

// ---- CExtPopupMenuCmdUI ------------------------------------------------------

CExtPopupMenuWnd::CExtPopupMenuCmdUI::CExtPopupMenuCmdUI(HWND hWndCmdRecv, CExtPopupMenuWnd* pPopup, UINT nIndexMax)
    : m_hWndCmdReceiver(hWndCmdRecv), m_pPopup(pPopup)
{
    // m_nIndexMax is set to the item count, bounding m_nIndex for the CCmdUI base.
    m_nIndexMax = nIndexMax;
}

// m_bEnableChanged is set even when no item is attached, which tells DoUpdate that a handler
// answered. An item marked force-enabled stays enabled whatever bOn says, and sub-menus and
// separators are left alone.
void CExtPopupMenuWnd::CExtPopupMenuCmdUI::Enable(BOOL bOn)
{
    m_bEnableChanged = TRUE;
    if (m_pItemData == nullptr || m_pItemData->IsPopup() || m_pItemData->IsSeparator())
        return;
    m_pItemData->SetExtraBit(MENUITEMDATA::EXTRA_ENABLED, bOn != FALSE || m_pItemData->IsForceEnabled());
}

// Any non-zero state, including the indeterminate value 2, counts as checked.
void CExtPopupMenuWnd::CExtPopupMenuCmdUI::SetCheck(int nCheck)
{
    if (m_pItemData != nullptr && !m_pItemData->IsPopup())
        m_pItemData->SetExtraBit(MENUITEMDATA::EXTRA_CHECKED, nCheck != 0);
}

void CExtPopupMenuWnd::CExtPopupMenuCmdUI::SetRadio(BOOL bOn)
{
    if (m_pItemData != nullptr && !m_pItemData->IsPopup())
        m_pItemData->SetExtraBit(MENUITEMDATA::EXTRA_RADIO, bOn != FALSE);
}

// Null text is ignored rather than clearing the caption. The item is re-measured because its width
// depends on the text.
void CExtPopupMenuWnd::CExtPopupMenuCmdUI::SetText(LPCTSTR lpszText)
{
    if (lpszText == nullptr || m_pItemData == nullptr || m_pItemData->IsPopup())
        return;
    m_pItemData->SetText(lpszText);
    m_pItemData->MeasureItem();
}
