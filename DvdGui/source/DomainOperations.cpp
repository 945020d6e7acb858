// The disc tree pane's edits of a whole domain: the entries of its context
// menu per node kind and the command behind each entry. Every edit is one
// revision: the begin notice names the domain's owner and the path of the
// node the user chose.
#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DvdGui/core/DomainRows.h"
#include "DvdGui/core/EditGuard.h"
#include "DvdGui/source/DvdTreePane.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Resource.h"
#include "DvdGui/source/SelectAngleDlg.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include <functional>

namespace
{

// True when the table holds at least one unit. The VMG and VTS menus use it to grey the two
// menu-wide entries on a domain that has no menus.
bool HasLanguageUnits(const CLanguageUnits& units)
{
    return units.GetUnitCount() > 0;
}

// The operation of one command for each node kind; an empty one where the
// kind has none.
struct CDomainOperation
{
    // RunDomainOperation calls only the member that matches the node's kind. A member left empty
    // makes the command change nothing for that kind, though the edit guard is still created.
    std::function<void(CDvd&)> dvd;
    std::function<void(CVmg&)> vmg;
    std::function<void(CVts&)> vts;
    std::function<void(CLanguageUnit&)> unit;
};

} // namespace

// ---- Menu entries ----------------------------------------------------------------------

// Every entry keeps the enabled state given here, where the command update
// of the pane, which handles every one of these commands, would enable
// them all.

bool CDvdTreePane::AppendDomainCommands(CExtPopupMenuWnd& menu, CDvdObject* pNode)
{
    // False for a null node or a kind with no domain entries. True for the four kinds even when
    // the appender returns early on a node that cannot be edited and adds nothing.
    if (pNode == nullptr)
        return false;
    switch (pNode->GetKind())
    {
    case DVDNODE_DVD: AppendDvdCommands(menu, pNode); return true;
    case DVDNODE_VMG: AppendVmgCommands(menu, pNode); return true;
    case DVDNODE_VTS: AppendVtsCommands(menu, pNode); return true;
    case DVDNODE_LANGUAGE_UNIT: AppendLanguageUnitCommands(menu, pNode); return true;
    default: return false;
    }
}

void CDvdTreePane::AppendDvdCommands(CExtPopupMenuWnd& menu, CDvdObject* pNode)
{
    if (!pNode->CanEdit())
        return;
    // Self() gives the object behind the tree node; this cast relies on the kind that
    // AppendDomainCommands switched on.
    CDvd* pDvd = static_cast<CDvd*>(pNode->Self());
    AddPopupMenuItem(menu, ID_DOMAIN_HIDE_MENU_TRANSITIONS, "Hide menu &transitions", nullptr, true, false);
    AddPopupMenuItem(menu, ID_DOMAIN_CONVERT_MENUS_TO_STILL, "Convert menus to &still", nullptr, true, false);
    AddPopupMenuSeparator(menu);
    // The entry is enabled only when the disc has parental management to remove.
    AddPopupMenuItem(menu, ID_DOMAIN_REMOVE_PARENTAL_MANAGEMENT, "&Remove Parental Management", nullptr,
                     pDvd->HasParentalManagement(), false);
    AddPopupMenuItem(menu, ID_DOMAIN_ENABLE_ALL_OPERATIONS, "&Enable all operations", "Ctrl+Shift+O", true, false);
}

void CDvdTreePane::AppendVmgCommands(CExtPopupMenuWnd& menu, CDvdObject* pNode)
{
    if (!pNode->CanEdit())
        return;
    CVmg* pVmg = static_cast<CVmg*>(pNode->Self());
    const bool bMenus = HasLanguageUnits(pVmg->GetLanguageUnits());
    AddPopupMenuItem(menu, ID_DOMAIN_HIDE_ALL_BLOCKS, "&Hide all blocks", "Ctrl+H", true, false);
    // Restoring is enabled only when the VMG reports blocks it can restore; hiding is always
    // enabled.
    AddPopupMenuItem(menu, ID_DOMAIN_RESTORE_ALL_BLOCKS, "Rest&ore all blocks", "Ctrl+Shift+Z",
                     pVmg->CanRestoreBlocks(), false);
    AddPopupMenuSeparator(menu);
    AddPopupMenuItem(menu, ID_DOMAIN_HIDE_MENU_TRANSITIONS, "Hide menu &transitions", nullptr, bMenus, false);
    AddPopupMenuItem(menu, ID_DOMAIN_CONVERT_MENUS_TO_STILL, "Convert menus to &still", nullptr, bMenus, false);
    AddPopupMenuSeparator(menu);
    AddPopupMenuItem(menu, ID_DOMAIN_REMOVE_PARENTAL_MANAGEMENT, "&Remove Parental Management", nullptr,
                     pVmg->HasParentalManagement(), false);
    AddPopupMenuItem(menu, ID_DOMAIN_ENABLE_ALL_OPERATIONS, "&Enable all operations", "Ctrl+Shift+O", true, false);
}

void CDvdTreePane::AppendVtsCommands(CExtPopupMenuWnd& menu, CDvdObject* pNode)
{
    // a title set lists its entries even on a disc that forbids edits,
    // greyed, so that the user sees what the disc would offer
    const bool bEdit = pNode->CanEdit();
    CVts* pVts = static_cast<CVts*>(pNode->Self());
    const bool bMenus = HasLanguageUnits(pVts->GetLanguageUnits());
    // Each enabled state from here on is ANDed with bEdit, so on a disc without edit rights every
    // entry appears and none can be chosen.
    AddPopupMenuItem(menu, ID_DOMAIN_HIDE_ALL_BLOCKS, "&Hide all blocks", "Ctrl+H", bEdit, false);
    AddPopupMenuItem(menu, ID_DOMAIN_RESTORE_ALL_BLOCKS, "Rest&ore all blocks", "Ctrl+Shift+Z",
                     bEdit && pVts->CanRestoreBlocks(), false);
    AddPopupMenuSeparator(menu);
    AddPopupMenuItem(menu, ID_DOMAIN_HIDE_MENU_TRANSITIONS, "Hide menu &transitions", nullptr, bEdit && bMenus, false);
    AddPopupMenuItem(menu, ID_DOMAIN_CONVERT_MENUS_TO_STILL, "Convert menus to &still", nullptr, bEdit && bMenus,
                     false);
    AddPopupMenuSeparator(menu);
    // Enabled only when GetMinAngleCount exceeds 1: a result of 2 enables the entry, a result of 1
    // greys it.
    AddPopupMenuItem(menu, ID_DOMAIN_STRIP_ANGLES, "Strip angles ...", nullptr, bEdit && pVts->GetMinAngleCount() > 1,
                     false);
    AddPopupMenuSeparator(menu);
    AddPopupMenuItem(menu, ID_DOMAIN_REMOVE_PARENTAL_MANAGEMENT, "&Remove Parental Management", nullptr,
                     bEdit && pVts->HasParentalManagement(), false);
    AddPopupMenuItem(menu, ID_DOMAIN_ENABLE_ALL_OPERATIONS, "&Enable all operations", "Ctrl+Shift+O", bEdit, false);
}

void CDvdTreePane::AppendLanguageUnitCommands(CExtPopupMenuWnd& menu, CDvdObject* pNode)
{
    if (!pNode->CanEdit())
        return;
    CLanguageUnit* pUnit = static_cast<CLanguageUnit*>(pNode->Self());
    // The unit's parent is cast to the language-unit table; its unit count decides whether
    // deletion is offered below.
    const CLanguageUnits* pTable = static_cast<const CLanguageUnits*>(pUnit->GetParent()->Self());
    // A unit with no PGCs greys both menu-wide entries, the unit-level counterpart of
    // HasLanguageUnits.
    const bool bPgcs = pUnit->GetPgcCount() > 0;
    AddPopupMenuItem(menu, ID_DOMAIN_HIDE_ALL_BLOCKS, "&Hide all blocks", "Ctrl+H", true, false);
    AddPopupMenuItem(menu, ID_DOMAIN_RESTORE_ALL_BLOCKS, "Rest&ore all blocks", "Ctrl+Shift+Z",
                     pUnit->CanRestoreBlocks(), false);
    AddPopupMenuSeparator(menu);
    AddPopupMenuItem(menu, ID_DOMAIN_HIDE_MENU_TRANSITIONS, "Hide menu &transitions", nullptr, bPgcs, false);
    AddPopupMenuItem(menu, ID_DOMAIN_CONVERT_MENUS_TO_STILL, "Convert menus to &still", nullptr, bPgcs, false);
    // Deletion is enabled only while the table holds more than one unit, so this menu never offers
    // to delete a domain's last unit. With 2 units each offers it; with 1 it is greyed.
    AddPopupMenuSeparator(menu);
    // the key is only shown: no key deletes a unit
    AddPopupMenuItem(menu, ID_DOMAIN_DELETE_LANGUAGE_UNIT, GetDeleteMenusText(pUnit->GetLanguageCode()), "Del",
                     pTable->GetUnitCount() > 1, false);
    AddPopupMenuSeparator(menu);
    AddPopupMenuItem(menu, ID_DOMAIN_ENABLE_ALL_OPERATIONS, "&Enable all operations", "Ctrl+Shift+O", true, false);
}

// ---- Commands --------------------------------------------------------------------------

CDvdObject* CDvdTreePane::GetContextNode() const
{
    // The tree item's m_dwData holds the pointer of its CDvdObject. The result is null when there
    // is no context item.
    return m_pContextItem != nullptr ? reinterpret_cast<CDvdObject*>(m_pContextItem->m_dwData) : nullptr;
}

// One domain-wide edit of the context node, one revision; a node whose kind
// has no operation for the command (the keys reach commands the node's menu
// does not offer) changes nothing in it. False when the node cannot be
// edited.
static bool RunDomainOperation(CDvdObject* pNode, const char* pszAction, const CDomainOperation& operation)
{
    // Edit rights are checked before the guard exists, so a null or read-only node opens no edit
    // and returns false.
    if (pNode == nullptr || !pNode->CanEdit())
        return false;
    CDvdObject* pSelf = pNode->Self();
    // The guard lives until the function returns, so the kind's member runs inside it. The guard
    // is created even when that member is empty.
    CDvdEditGuard edit(pNode->GetDomainOwner(), pszAction, pNode);
    switch (pNode->GetKind())
    {
    case DVDNODE_DVD:
        if (operation.dvd)
            operation.dvd(*static_cast<CDvd*>(pSelf));
        break;
    case DVDNODE_VMG:
        if (operation.vmg)
            operation.vmg(*static_cast<CVmg*>(pSelf));
        break;
    case DVDNODE_VTS:
        if (operation.vts)
            operation.vts(*static_cast<CVts*>(pSelf));
        break;
    case DVDNODE_LANGUAGE_UNIT:
        if (operation.unit)
            operation.unit(*static_cast<CLanguageUnit*>(pSelf));
        break;
    default: break;
    }
    // True whenever the guard was made, matched member or not; every caller then gives focus back
    // to the tree.
    return true;
}

// Only a successful run refocuses the tree. For a VTS only the title PGC table gets SetUops(0),
// and the unit lambda covers menus reached through a language-unit node.
void CDvdTreePane::OnEnableAllOperations()
{
    CDomainOperation operation;
    operation.dvd = [](CDvd& dvd) { dvd.EnableAllOperations(); };
    operation.vmg = [](CVmg& vmg) { vmg.SetUops(0); };
    // the title PGCs only: the menus are reached through their units
    operation.vts = [](CVts& vts) { vts.GetPgcTable().SetUops(0); };
    operation.unit = [](CLanguageUnit& unit) { unit.SetUops(0); };
    if (RunDomainOperation(GetContextNode(), "enable all operations", operation))
        m_tree.SetFocus();
}

// There is no unit member here, so on a language-unit node, whose menu lacks this entry, the
// command changes nothing.
void CDvdTreePane::OnRemoveParentalManagement()
{
    CDomainOperation operation;
    operation.dvd = [](CDvd& dvd) { dvd.RemoveParentalManagement(); };
    operation.vmg = [](CVmg& vmg) { vmg.RemoveParentalManagement(); };
    operation.vts = [](CVts& vts) { vts.RemoveParentalManagement(); };
    if (RunDomainOperation(GetContextNode(), "remove parental management", operation))
        m_tree.SetFocus();
}

// There is no DVD member, so on the disc node, whose menu has no such entry, the guard is made and
// nothing changes.
void CDvdTreePane::OnHideAllBlocks()
{
    CDomainOperation operation;
    operation.vmg = [](CVmg& vmg) { vmg.HideAllBlocks(); };
    operation.vts = [](CVts& vts) { vts.HideAllBlocks(); };
    operation.unit = [](CLanguageUnit& unit) { unit.HideAllBlocks(); };
    if (RunDomainOperation(GetContextNode(), "hide all blocks", operation))
        m_tree.SetFocus();
}

// These are the same three kinds as hiding. The menu's CanRestoreBlocks test is not repeated here;
// the member is called whenever the node is editable.
void CDvdTreePane::OnRestoreAllBlocks()
{
    CDomainOperation operation;
    operation.vmg = [](CVmg& vmg) { vmg.RestoreAllBlocks(); };
    operation.vts = [](CVts& vts) { vts.RestoreAllBlocks(); };
    operation.unit = [](CLanguageUnit& unit) { unit.RestoreAllBlocks(); };
    if (RunDomainOperation(GetContextNode(), "restore all blocks", operation))
        m_tree.SetFocus();
}

// All four kinds have a member, so this command reaches every domain-level node. On a VMG or VTS
// the menu's language-unit test is not repeated.
void CDvdTreePane::OnHideMenuTransitions()
{
    CDomainOperation operation;
    operation.dvd = [](CDvd& dvd) { dvd.HideMenuTransitions(); };
    operation.vmg = [](CVmg& vmg) { vmg.HideMenuTransitions(); };
    operation.vts = [](CVts& vts) { vts.HideMenuTransitions(); };
    operation.unit = [](CLanguageUnit& unit) { unit.HideMenuTransitions(); };
    if (RunDomainOperation(GetContextNode(), "hide transitions", operation))
        m_tree.SetFocus();
}

void CDvdTreePane::OnConvertMenusToStill()
{
    CDomainOperation operation;
    operation.dvd = [](CDvd& dvd) { dvd.ConvertMenusToStill(); };
    operation.vmg = [](CVmg& vmg) { vmg.ConvertMenusToStill(); };
    operation.vts = [](CVts& vts) { vts.ConvertMenusToStill(); };
    operation.unit = [](CLanguageUnit& unit) { unit.ConvertMenusToStill(); };
    if (RunDomainOperation(GetContextNode(), "convert menus to still", operation))
        m_tree.SetFocus();
}

// This handler uses its own guard on the table rather than RunDomainOperation, because it needs
// the unit's index to choose a neighbour after the edit.
void CDvdTreePane::OnDeleteLanguageUnit()
{
    CDvdObject* pNode = GetContextNode();
    if (pNode == nullptr || !pNode->CanEdit() || pNode->GetKind() != DVDNODE_LANGUAGE_UNIT)
        return;
    CLanguageUnits* pTable = static_cast<CLanguageUnits*>(pNode->GetParent()->Self());
    CDvdObject* pSelect = nullptr;
    {
        CDvdEditGuard edit(pTable->GetDomainOwner(), "delete LU", pTable);
        // The index is read before removal and reused below. A result of -1 means the node is not
        // a child of the table, and then nothing is removed or selected.
        const int nIndex = pTable->GetChildIndex(pNode);
        if (nIndex >= 0)
        {
            pTable->SetModified();
            pTable->RemoveUnit(uint32_t(nIndex));
            // The table's parent is either a VMG or, in every other case, cast to a VTS. Its
            // RemoveOrphanMenuBlocks runs inside the same guard, so both changes form one edit.
            CDvdObject* pOwner = pTable->GetParent();
            if (pOwner->GetKind() == DVDNODE_VMG)
                static_cast<CVmg*>(pOwner->Self())->RemoveOrphanMenuBlocks();
            else
                static_cast<CVts*>(pOwner->Self())->RemoveOrphanMenuBlocks();
            const uint32_t nCount = pTable->GetUnitCount();
            if (nCount > 0)
                pSelect = pTable->GetUnit(uint32_t(nIndex) < nCount ? uint32_t(nIndex) : nCount - 1);
        }
    }
    // Selection waits until the guard's scope has closed, so the tree is moved only after the edit
    // has ended. The tree takes focus even when nothing was removed.
    if (pSelect != nullptr)
        SelectNode(pSelect);
    m_tree.SetFocus();
}

// Blocks are collected and the dialog is shown before any guard exists, so cancelling opens no
// edit.
void CDvdTreePane::OnStripAngles()
{
    CDvdObject* pNode = GetContextNode();
    if (pNode == nullptr || !pNode->CanEdit() || pNode->GetKind() != DVDNODE_VTS)
        return;
    CVts* pVts = static_cast<CVts*>(pNode->Self());
    CAngleBlockArray blocks;
    CAngleMap angleMap;
    pVts->CollectAngleBlocks(blocks, angleMap);
    const int nAngle = ChooseAngle(blocks, angleMap);
    if (nAngle < 0)
        return;
    {
        CDvdEditGuard edit(pVts, "strip angles");
        // Only a non-negative choice reaches this point, so the conversion to unsigned keeps its
        // value.
        StripAngles(blocks, angleMap, uint32_t(nAngle));
    }
    m_tree.SetFocus();
}

// Acts on the context item's whole subtree; this neither edits the disc nor makes a guard.
void CDvdTreePane::OnExpandAll()
{
    if (m_pContextItem != nullptr)
        m_tree.ExpandAll(m_pContextItem, TLE_EXPAND);
}

void CDvdTreePane::OnCollapseAll()
{
    if (m_pContextItem != nullptr)
        m_tree.ExpandAll(m_pContextItem, TLE_COLLAPSE);
}

// Returns the dialog's angle on OK and -1 on any other close, which OnStripAngles takes as a
// cancel.
int CDvdTreePane::ChooseAngle(const CAngleBlockArray& blocks, const CAngleMap& angleMap)
{
    CSelectAngleDlg dialog(blocks, angleMap, this);
    return dialog.DoModal() == IDOK ? dialog.GetSelectedAngle() : -1;
}
