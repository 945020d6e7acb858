/*
 * Hosts a tree-list control that shows a disc as rows: the disc, then its Video Manager, title
 * sets and menu language units, with an optional size column. Fill clears the tree and rebuilds it
 * recursively through AddChildren, storing each node pointer in its item's m_dwData. It then
 * writes the sizes if they are switched on and reapplies a location. GetLocation and SetLocation
 * save and restore the selection path, the expanded node ids and the screen row by node id, so a
 * location still applies after a refill. DefWindowProc catches the tree's notices: it forwards
 * selection changes to the parent, saves column widths to the profile and opens the context menu.
 * That menu, like the shortcut keys in PreTranslateMessage, works on m_pContextItem.
 */
#include "DvdGui/source/DvdTreePane.h"

#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DvdGui/core/DomainRows.h"
#include "DvdGui/core/EditGuard.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Options.h"
#include "DvdGui/source/Resource.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include <algorithm>
#include <functional>

namespace
{

// Tree with lines, buttons and images, a header, full-row selection and
// grid lines; nothing is edited, checked or dragged.
const DWORD kTreeStyle = 0x6775C9;
// Orange used for the disc row's text in every column when GetOverTargetTip reports the disc as
// too big.
const COLORREF kOverTargetColor = RGB(255, 128, 0);
// Indexes into the 16x16 image strip loaded from IDB_DISC_TREE: one for the top disc row, one for
// every row below it.
const int kDiscImage = 6;
const int kDomainImage = 4;
// Profile keys for the widths of columns 0 and 1, indexed by column number both when OnCreate
// reads them and when a resize notice writes them.
const char* const kColumnWidthKeys[] = {"DSV_CW0", "DSV_CW1"};

// Only these kinds get a row; AddChildren skips any other child together with its whole subtree.
bool IsShownKind(uint8_t nKind)
{
    return nKind == DVDNODE_DVD || nKind == DVDNODE_VMG || nKind == DVDNODE_VTS || nKind == DVDNODE_LANGUAGE_UNIT;
}

// Reads back the node pointer that Fill and AddChildren stored in m_dwData; a null item gives
// null.
CDvdObject* NodeOf(const CTreeListItem* pItem)
{
    return pItem != nullptr ? reinterpret_cast<CDvdObject*>(pItem->m_dwData) : nullptr;
}

// The items below pItem (or every item), parents before their children.
void ForEachItem(CTreeListItem* pFirst, const std::function<void(CTreeListItem*)>& visit)
{
    // Walks siblings through m_pNext and recurses into m_pChild for each one, following the links
    // rather than what is shown, so rows under collapsed parents are visited too.
    for (CTreeListItem* p = pFirst; p != nullptr; p = p->m_pNext)
    {
        visit(p);
        ForEachItem(p->m_pChild, visit);
    }
}

} // namespace

// Window class name that the constructor registers; CreateEx refuses to create the pane while it
// is still empty.
CString CDvdTreePane::s_strClassName;

BEGIN_MESSAGE_MAP(CDvdTreePane, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(ID_DOMAIN_ENABLE_ALL_OPERATIONS, OnEnableAllOperations)
ON_COMMAND(ID_DOMAIN_HIDE_ALL_BLOCKS, OnHideAllBlocks)
ON_COMMAND(ID_DOMAIN_STRIP_ANGLES, OnStripAngles)
ON_COMMAND(ID_DOMAIN_HIDE_MENU_TRANSITIONS, OnHideMenuTransitions)
ON_COMMAND(ID_DOMAIN_DELETE_LANGUAGE_UNIT, OnDeleteLanguageUnit)
ON_COMMAND(ID_DOMAIN_RESTORE_ALL_BLOCKS, OnRestoreAllBlocks)
ON_COMMAND(ID_TREE_EXPAND_ALL, OnExpandAll)
ON_COMMAND(ID_TREE_COLLAPSE_ALL, OnCollapseAll)
ON_COMMAND(ID_DOMAIN_REMOVE_PARENTAL_MANAGEMENT, OnRemoveParentalManagement)
ON_COMMAND(ID_DOMAIN_CONVERT_MENUS_TO_STILL, OnConvertMenusToStill)
END_MESSAGE_MAP()

CDvdTreePane::CDvdTreePane()
{
    // Each construction calls the registration, so CreateEx finds s_strClassName set.
    RegisterPaneClass(s_strClassName);
}

// The images and the child tree are released before the pane's own window, and each window is
// destroyed only if it still has a handle.
CDvdTreePane::~CDvdTreePane()
{
    m_imageList.DeleteImageList();
    if (m_tree.m_hWnd != nullptr)
        m_tree.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CDvdTreePane::Create(LPCTSTR lpszTitle, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID,
                          CCreateContext* pContext)
{
    // Create only forwards to CreateEx with no extended style.
    return CreateEx(0, lpszTitle, dwStyle, rect, pParent, nID, pContext);
}

BOOL CDvdTreePane::CreateEx(DWORD dwExStyle, LPCTSTR lpszTitle, DWORD dwStyle, const RECT& rect, CWnd* pParent,
                            UINT nID, CCreateContext* pContext)
{
    if (s_strClassName.IsEmpty())
        return FALSE;
    // WS_CLIPCHILDREN keeps the pane from painting over the tree, which covers its whole client
    // area.
    if (!CWnd::CreateEx(dwExStyle, s_strClassName, lpszTitle, dwStyle | WS_CLIPCHILDREN, rect, pParent, nID, pContext))
        return FALSE;
    // OnCreate has run inside CWnd::CreateEx by now, so the tree exists and is sized to the client
    // area as created.
    FitTree();
    return TRUE;
}

int CDvdTreePane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The tree starts at the size in the create struct; FitTree sizes it to the client area
    // afterwards.
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, lpCreateStruct->cx, lpCreateStruct->cy), this, IDC_DISC_TREE))
        return -1;
    m_tree.SetStyle(kTreeStyle);
    m_tree.SetExtendedStyle(TLC_EX_FILLLAST);
    if (!m_imageList.Create(IDB_DISC_TREE, 16, 16, RGB(255, 0, 255)))
        return 0;
    m_tree.SetImageList(&m_imageList);
    // Column 0 holds the node name and column 1 the size text that ShowSizes writes.
    m_tree.InsertColumn("Domain", 0x504144);
    m_tree.InsertColumn("Size", 0x104246);
    CWinApp* pApp = AfxGetApp();
    // Widths saved by the TLN_COLUMNRESIZED handler win over the defaults of 180 and 100; on a
    // clean profile the test expects 180.
    m_tree.SetColumnWidth(0, pApp->GetProfileInt(kSettingsSection, kColumnWidthKeys[0], 180), 80);
    m_tree.SetColumnWidth(1, pApp->GetProfileInt(kSettingsSection, kColumnWidthKeys[1], 100), 60);
    FitTree();
    Invalidate();
    return 0;
}

void CDvdTreePane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    FitTree();
    Invalidate();
}

void CDvdTreePane::FitTree()
{
    // FitTree is called from CreateEx, OnCreate and OnSize, and it does nothing until the tree
    // window exists.
    if (m_tree.m_hWnd == nullptr)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    m_tree.SetWindowPos(nullptr, 0, 0, rcClient.Width(), rcClient.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Filling ---------------------------------------------------------------------------

void CDvdTreePane::Fill(CDvd* pDvd, const CDvdTreeLocation* pLocation)
{
    // The context item points into the tree, so it is dropped before the items it points to are
    // deleted.
    m_pContextItem = nullptr;
    m_tree.DeleteAllItems();
    m_pDvd = pDvd;
    // A null disc leaves the tree empty, and ShowContextMenu then finds no context item and opens
    // no menu.
    if (pDvd == nullptr)
        return;
    // The disc is the single top-level item; AddChildren hangs every other row below it.
    CTreeListItem* pTop = m_tree.InsertItem("DVD", TLIS_SHOWIMAGE | TLIS_CHILDRENKNOWN, TLI_ROOT, TLI_FIRST);
    pTop->SetImages(kDiscImage, kDiscImage, kDiscImage, kDiscImage);
    pTop->m_dwData = reinterpret_cast<DWORD_PTR>(pDvd);
    AddChildren(pDvd, pTop);
    if (g_bShowSizes)
        ShowSizes();
    // With no location given, a default-constructed one is applied, so SetLocation always runs and
    // falls back to selecting the top item when its path finds nothing.
    SetLocation(pLocation != nullptr ? *pLocation : CDvdTreeLocation());
}

void CDvdTreePane::AddChildren(CDvdObject* pNode, CTreeListItem* pItem)
{
    // Each child is inserted after the last row inserted so far, which keeps the disc's child
    // order; pAfter moves on only when a row is actually added.
    CTreeListItem* pAfter = TLI_FIRST;
    for (unsigned i = 0; i < pNode->GetChildCount(); ++i)
    {
        CDvdObject* pChild = pNode->GetChild(i);
        // Null children and kinds rejected by IsShownKind get no row, so their descendants never
        // appear either.
        if (pChild == nullptr || !IsShownKind(pChild->GetKind()))
            continue;
        CTreeListItem* pChildItem =
            m_tree.InsertItem(pNode->GetChildName(i), TLIS_SHOWIMAGE | TLIS_CHILDRENKNOWN, pItem, pAfter);
        pChildItem->SetImages(kDomainImage, kDomainImage, kDomainImage, kDomainImage);
        pChildItem->m_dwData = reinterpret_cast<DWORD_PTR>(pChild);
        // The whole subtree is built before the next sibling, and every row is marked
        // TLIS_CHILDRENKNOWN up front because all of its children are inserted here.
        AddChildren(pChild, pChildItem);
        pAfter = pChildItem;
    }
}

// Writes each row's size, from GetTreeNodeSize, into column 1 and flags only the disc row when it
// is over g_nTargetSize. An empty tip means the disc fits, so the row keeps the default colour and
// gets no tip. In the test, a target of 1 gives a tip starting "Disk is " and turns both columns
// orange.
void CDvdTreePane::ShowSizes()
{
    ForEachItem(m_tree.GetFirstItem(),
                [this](CTreeListItem* pItem)
                {
                    CDvdObject* pNode = NodeOf(pItem);
                    const uint64_t nSize = GetTreeNodeSize(pNode);
                    pItem->SetText(FormatMegabytes(nSize), 1);
                    // Only the disc row can be coloured; domain rows keep the default colour
                    // whatever their size.
                    if (pNode->GetKind() != DVDNODE_DVD)
                        return;
                    const CString strTip = GetOverTargetTip(nSize, g_nTargetSize);
                    if (strTip.IsEmpty())
                        return;
                    // The colour and tip go on every column, so the whole row warns whichever cell
                    // the mouse rests on.
                    for (int nColumn = 0; nColumn < m_tree.GetColumnCount(); ++nColumn)
                    {
                        pItem->SetTextColor(kOverTargetColor, nColumn);
                        pItem->SetTipText(strTip, nColumn);
                    }
                });
    // One repaint after every row has been updated.
    m_tree.Invalidate();
}

// ---- Locations -------------------------------------------------------------------------

CDvdTreeLocation CDvdTreePane::GetLocation() const
{
    // The location keeps node ids rather than item pointers, so it outlives DeleteAllItems in Fill
    // and can be applied to a rebuilt tree.
    CDvdTreeLocation location;
    // In multi-select style the selected item counts; otherwise the caret item does.
    // PreTranslateMessage chooses its context item by the same rule.
    CTreeListItem* pSelected =
        (m_tree.GetStyle() & TLC_MULTIPLESELECT) != 0 ? m_tree.GetSelectedItem() : m_tree.GetCaretItem();
    if (pSelected != nullptr)
    {
        location.row = m_tree.GetItemScreenRow(pSelected);
        // The path runs from the selection up to, but not including, the control's root item, so
        // it starts at the leaf. For a menu unit under title set 0 it is unit, title set, disc, as
        // the test expects.
        for (CTreeListItem* p = pSelected; p != nullptr && p != m_tree.GetRootItem(); p = p->m_pParent)
            location.selectedPath.Add(NodeOf(p)->GetId());
    }
    else
    {
        // A row of -1 tells SetLocation to expand the top item instead of restoring a screen row.
        location.row = -1;
    }
    ForEachItem(m_tree.GetFirstItem(),
                [&location](CTreeListItem* pItem)
                {
                    // Every expanded row is recorded, including rows hidden under a collapsed
                    // parent.
                    if (pItem->IsExpanded())
                        location.expandedIds.Add(NodeOf(pItem)->GetId());
                });
    return location;
}

void CDvdTreePane::SetLocation(const CDvdTreeLocation& location)
{
    CTreeListItem* pTop = m_tree.GetFirstItem();
    if (pTop == nullptr)
        return;
    // Each row is expanded or collapsed to match the saved ids; a row whose id is absent is
    // collapsed, so an empty location collapses everything.
    ForEachItem(pTop,
                [this, &location](CTreeListItem* pItem)
                {
                    const uint64_t nId = NodeOf(pItem)->GetId();
                    const CGrowArray<uint64_t>& expanded = location.expandedIds;
                    // A linear search over the saved ids, repeated for each row.
                    const bool bExpand = std::find(expanded.GetData(), expanded.GetData() + expanded.GetSize(), nId) !=
                                         expanded.GetData() + expanded.GetSize();
                    m_tree.Expand(pItem, bExpand ? TLE_EXPAND : TLE_COLLAPSE);
                });
    CTreeListItem* pSelect = nullptr;
    // The path starts at the leaf, so the first id still in the tree is the deepest surviving
    // ancestor; if the selected unit was removed, its title set is chosen.
    for (int32_t i = 0; i < location.selectedPath.GetSize() && pSelect == nullptr; ++i)
        pSelect = FindNode(location.selectedPath[i]);
    // An empty path, or one whose ids are all gone, falls back to the top item.
    if (pSelect == nullptr)
        pSelect = pTop;
    m_tree.SelectItem(pSelect, 0, false, false);
    m_tree.EnsureVisible(pSelect, 0);
    // A non-negative row puts the selection back on its former screen row; otherwise the top item
    // is expanded so a fresh tree shows its domains.
    if (location.row >= 0)
        m_tree.SetItemScreenRow(pSelect, location.row);
    else
        m_tree.Expand(pTop, TLE_EXPAND);
}

// Depth-first search by node id in which the first match wins; later matches are passed over, and
// the result is null when no row carries the id.
CTreeListItem* CDvdTreePane::FindNode(uint64_t nId) const
{
    CTreeListItem* pFound = nullptr;
    ForEachItem(m_tree.GetFirstItem(),
                [&pFound, nId](CTreeListItem* pItem)
                {
                    if (pFound == nullptr && NodeOf(pItem)->GetId() == nId)
                        pFound = pItem;
                });
    return pFound;
}

// Matches by node pointer rather than id, then selects the first match and scrolls to it; if the
// node has no row it returns null and leaves the selection as it was.
CTreeListItem* CDvdTreePane::SelectNode(const CDvdObject* pNode)
{
    CTreeListItem* pFound = nullptr;
    ForEachItem(m_tree.GetFirstItem(),
                [&pFound, pNode](CTreeListItem* pItem)
                {
                    if (pFound == nullptr && NodeOf(pItem) == pNode)
                        pFound = pItem;
                });
    if (pFound != nullptr)
    {
        m_tree.SelectItem(pFound, 0, false, false);
        m_tree.EnsureVisible(pFound, 0);
    }
    return pFound;
}

// ---- Notices, menu and keys ------------------------------------------------------------

LRESULT CDvdTreePane::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tree's notices arrive as WM_NOTIFY with its control id in wParam; every message, handled
    // or not, still goes on to the default procedure.
    if (message == WM_NOTIFY && wParam == IDC_DISC_TREE)
    {
        const NMTREELIST* pRecord = reinterpret_cast<const NMTREELIST*>(lParam);
        switch (int(pRecord->hdr.code))
        {
        // pItem is null when the click was below the rows; the click point from nValue1 and
        // nValue2 becomes the menu position.
        case TLN_RBUTTONUP: ShowContextMenu(pRecord->pItem, CPoint(pRecord->nValue1, pRecord->nValue2)); break;
        case TLN_COLUMNRESIZED:
            // Only the two known columns map to a profile key; any other index is ignored, so
            // kColumnWidthKeys is never read out of range.
            if (pRecord->nCol == 0 || pRecord->nCol == 1)
                AfxGetApp()->WriteProfileInt(kSettingsSection, kColumnWidthKeys[pRecord->nCol],
                                             m_tree.GetColumnWidth(pRecord->nCol));
            break;
        case TLN_SELCHANGED:
        {
            CWnd* pParent = GetParent();
            if (pParent != nullptr)
            {
                // The parent gets its own notice under the pane's control id, with the same
                // TLN_SELCHANGED code but carrying the node rather than the tree item; the test
                // host records pNode from it.
                NMDVDTREE notice = {};
                notice.hdr.hwndFrom = m_hWnd;
                notice.hdr.idFrom = GetDlgCtrlID();
                notice.hdr.code = UINT(TLN_SELCHANGED);
                notice.pNode = NodeOf(pRecord->pItem);
                pParent->SendMessage(WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
            }
            // Focus goes back to the tree after the parent has handled the change.
            m_tree.SetFocus();
            break;
        }
        default: break;
        }
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Opens a menu for the right-clicked item, or for the top item when the click hit empty space.
// Domain commands are added only for a real item. The expand and collapse pair appears whenever
// the context item has children, after a separator if anything came before it. In the test, empty
// space on a filled tree gives just those two entries, and an empty tree gives no menu.
void CDvdTreePane::ShowContextMenu(CTreeListItem* pItem, CPoint ptScreen)
{
    // The command handlers act on m_pContextItem, so it is set before the menu opens.
    m_pContextItem = pItem != nullptr ? pItem : m_tree.GetFirstItem();
    if (m_pContextItem == nullptr)
        return;
    CExtPopupMenuWnd* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(m_hWnd);
    if (pItem != nullptr)
        AppendDomainCommands(*pMenu, NodeOf(pItem));
    if (m_pContextItem->m_pChild != nullptr)
    {
        if (pMenu->ItemGetCount() > 0)
            AddPopupMenuSeparator(*pMenu);
        AddPopupMenuItem(*pMenu, ID_TREE_EXPAND_ALL, "&Expand all", "Shift+E", true, false);
        AddPopupMenuItem(*pMenu, ID_TREE_COLLAPSE_ALL, "&Collapse all", "Ctrl+Shift+C", true, false);
    }
    // A menu with nothing in it is never tracked, so it is deleted here.
    if (pMenu->ItemGetCount() == 0)
    {
        delete pMenu;
        return;
    }
    // the tracker owns the menu from here on, whatever the outcome
    pMenu->TrackPopupMenu(0, ptScreen.x, ptScreen.y);
}

// Handles shortcut keys before the tree sees them, taking the context item by the same rule as
// GetLocation. Shift+C and Shift+E need an item, while Ctrl+H, Ctrl+Shift+O and Ctrl+Shift+Z call
// their handlers even with none. A handled key returns TRUE so it goes no further; any other
// message falls through to the base class.
BOOL CDvdTreePane::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN)
    {
        m_pContextItem =
            (m_tree.GetStyle() & TLC_MULTIPLESELECT) != 0 ? m_tree.GetSelectedItem() : m_tree.GetCaretItem();
        // GetKeyState is negative when the high bit is set, meaning the key is down as of this
        // message.
        const bool bCtrl = ::GetKeyState(VK_CONTROL) < 0;
        const bool bShift = ::GetKeyState(VK_SHIFT) < 0;
        switch (pMsg->wParam)
        {
        case 'C':
            // the menu's "Ctrl+Shift+C", and Shift+C that users know
            if (bShift && m_pContextItem != nullptr)
            {
                OnCollapseAll();
                return TRUE;
            }
            break;
        case 'E':
            if (bShift && m_pContextItem != nullptr)
            {
                OnExpandAll();
                return TRUE;
            }
            break;
        case 'H':
            // Only Ctrl is checked, so Ctrl+Shift+H also hides all blocks.
            if (bCtrl)
            {
                OnHideAllBlocks();
                return TRUE;
            }
            break;
        case 'O':
            if (bCtrl && bShift)
            {
                OnEnableAllOperations();
                return TRUE;
            }
            break;
        case 'Z':
            if (bCtrl && bShift)
            {
                OnRestoreAllBlocks();
                return TRUE;
            }
            break;
        default: break;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}
