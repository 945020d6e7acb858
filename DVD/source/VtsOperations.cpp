// Edits of a whole title set: the editor's commands on a title set node, and
// the passes that disc-wide operations and merging run over every title set.
#include "DVD/source/VTS.h"

#include "DVD/source/NavCommand.h"
#include "DVD/source/NavRetarget.h"
#include "DVD/source/VobCell.h"

// Hiding and restoring act on the title domain only; menu blocks are never touched here.
void CVts::HideAllBlocks()
{
    m_titleDomain.HideAllBlocks();
}

void CVts::RestoreAllBlocks()
{
    m_titleDomain.RestoreAllBlocks();
}

bool CVts::CanRestoreBlocks() const
{
    return m_titleDomain.CanRestoreBlocks();
}

// Both menu edits reach only this set's menu domain, not the title blocks.
void CVts::HideMenuTransitions()
{
    m_menuDomain.HideMenuTransitions();
}

void CVts::ConvertMenusToStill()
{
    m_menuDomain.ConvertMenusToStill();
}

// Clears the node's own records and those held by the menu and title PGC containers.
void CVts::RemoveParentalManagement()
{
    m_parentalRecords.RemoveAll();
    m_languageUnits.RemoveParentalManagement();
    m_pgcTable.RemoveParentalManagement();
}

void CVts::ModifyUops(DWORD dwClear, DWORD dwSet)
{
    m_pgcTable.ModifyUops(dwClear, dwSet);
    m_languageUnits.ModifyUops(dwClear, dwSet);
}

// Under COMMANDOP_BYPASS, button commands in both domains are left alone and only PGC commands
// move. Each call sits before its || so no container is skipped once another reports a change.
bool CVts::RetargetCommands(const CCommandOperation& operation, uint32_t a, uint32_t b)
{
    bool bChanged = false;
    if (operation.nOperation != COMMANDOP_BYPASS)
    {
        const CCommandOperation adjustment = WithValues(operation, a, b);
        bChanged = m_titleDomain.RetargetButtonCommands(adjustment);
        bChanged = m_menuDomain.RetargetButtonCommands(adjustment) || bChanged;
    }
    bChanged = m_pgcTable.RetargetCommands(operation, a, b) || bChanged;
    return m_languageUnits.RetargetCommands(operation, a, b) || bChanged;
}

// Mirrors RetargetCommands: buttons are skipped under bypass, and the title PGCs are checked
// through CanAdjustForMerge with the values already applied.
bool CVts::CheckCommands(const CCommandOperation& operation, uint32_t a, uint32_t b) const
{
    const CCommandOperation check = WithValues(operation, a, b);
    if (operation.nOperation != COMMANDOP_BYPASS &&
        (!m_titleDomain.CheckButtonCommands(check) || !m_menuDomain.CheckButtonCommands(check)))
        return false;
    return m_languageUnits.CheckCommands(operation, a, b) && m_pgcTable.CanAdjustForMerge(check);
}

// The OR of every container's register bitmask; GPRM3 and GPRM5 give 0x28.
WORD CVts::GetUsedRegisters() const
{
    return WORD(m_languageUnits.GetUsedRegisters() | m_pgcTable.GetGeneralRegisters() |
                m_menuDomain.GetUsedRegisters() | m_titleDomain.GetUsedRegisters());
}

// bButtons is computed first so the language units are always retargeted too.
bool CVts::RetargetMenuReferences(int nKind, int nFirst, int nDelta, int nLimit)
{
    CAngleBlockArray blocks;
    m_menuDomain.GetBlocks(blocks);
    const bool bButtons = RetargetButtonCommands(blocks, nKind, nFirst, nDelta, nLimit);
    return m_languageUnits.RetargetReferences(nKind, nFirst, nDelta, nLimit) || bButtons;
}

bool CVts::RetargetTitleReferences(int nKind, int nFirst, int nDelta, int nLimit)
{
    CAngleBlockArray blocks;
    m_titleDomain.GetBlocks(blocks);
    const bool bButtons = RetargetButtonCommands(blocks, nKind, nFirst, nDelta, nLimit);
    return m_pgcTable.RetargetReferences(nKind, nFirst, nDelta, nLimit) || bButtons;
}

// Menus first, then titles, with both passes always run.
bool CVts::RetargetReferences(int nKind, int nFirst, int nDelta, int nLimit)
{
    const bool bMenus = RetargetMenuReferences(nKind, nFirst, nDelta, nLimit);
    return RetargetTitleReferences(nKind, nFirst, nDelta, nLimit) || bMenus;
}

// nAngle is a zero-based key into angleMap, whose entry gives, for block i, the index of the ILVU
// to keep. Blocks and entries are paired up to the shorter of the two, and an angle with no entry
// changes nothing.
void StripAngles(const CAngleBlockArray& blocks, const CAngleMap& angleMap, uint32_t nAngle)
{
    const CGrowArray<BYTE>* pIlvus = angleMap.GetAt(nAngle);
    if (pIlvus == nullptr)
        return;
    for (int32_t i = 0; i < blocks.GetSize() && i < pIlvus->GetSize(); ++i)
        blocks[i]->KeepAngle((*pIlvus)[i]);
}
