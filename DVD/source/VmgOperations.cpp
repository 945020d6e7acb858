// Operations on the Video Manager as a whole: the menu commands of the
// editor, the disc-wide passes and the steps of merging projects.

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/NavRetarget.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VobCell.h"

// Forwards to the menu domain alone; the first-play PGC and the language units are not visited by
// this call or the four that follow.
void CVmg::HideAllBlocks()
{
    m_menuDomain.HideAllBlocks();
}

void CVmg::RestoreAllBlocks()
{
    m_menuDomain.RestoreAllBlocks();
}

bool CVmg::CanRestoreBlocks() const
{
    return m_menuDomain.CanRestoreBlocks();
}

void CVmg::HideMenuTransitions()
{
    m_menuDomain.HideMenuTransitions();
}

void CVmg::ConvertMenusToStill()
{
    m_menuDomain.ConvertMenusToStill();
}

// Applies the same mask to the first-play PGC, when there is one, and through the language units
// to their PGCs; the test reads exactly dwMask back from a menu PGC afterwards.
void CVmg::SetUops(DWORD dwMask)
{
    if (m_pFirstPlay)
        m_pFirstPlay->SetUops(dwMask);
    m_languageUnits.SetUops(dwMask);
}

// On a PGC whose mask is 0x4, clearing 0x4 and setting 0x100 leaves 0x100, as the test checks on a
// menu PGC.
void CVmg::ModifyUops(DWORD dwClear, DWORD dwSet)
{
    if (m_pFirstPlay)
        m_pFirstPlay->ModifyUops(dwClear, dwSet);
    m_languageUnits.ModifyUops(dwClear, dwSet);
}

void CVmg::RemoveParentalManagement()
{
    m_parentalRecords.RemoveAll();
    // After RemoveAll the array is empty, and FreeExtra then gives back its storage, so the
    // capacity reads 0 afterwards.
    m_parentalRecords.FreeExtra();
    if (m_pFirstPlay)
        m_pFirstPlay->RemoveParentalManagement();
    m_languageUnits.RemoveParentalManagement();
}

// The button commands receive a copy built by WithValues, while the first-play PGC and the
// language units get the operation with a and b separately; a bypass operation leaves the button
// commands as they are.
bool CVmg::RetargetCommands(const CCommandOperation& operation, uint32_t a, uint32_t b)
{
    bool bChanged = false;
    if (operation.nOperation != COMMANDOP_BYPASS)
        bChanged = m_menuDomain.RetargetButtonCommands(WithValues(operation, a, b));
    if (m_pFirstPlay)
        bChanged = m_pFirstPlay->RetargetCommands(operation, a, b) || bChanged;
    return m_languageUnits.RetargetCommands(operation, a, b) || bChanged;
}

// Stops at the first part that refuses; the first-play PGC is asked through CanAdjustForMerge with
// the same combined operation the buttons get.
bool CVmg::CheckCommands(const CCommandOperation& operation, uint32_t a, uint32_t b) const
{
    const CCommandOperation check = WithValues(operation, a, b);
    if (operation.nOperation != COMMANDOP_BYPASS && !m_menuDomain.CheckButtonCommands(check))
        return false;
    if (m_pFirstPlay && !m_pFirstPlay->CanAdjustForMerge(check))
        return false;
    return m_languageUnits.CheckCommands(operation, a, b);
}

// Masks are ORed, so a register counts as used if any part uses it: first-play 0x0003 and language
// units 0x0010 give 0x0013.
WORD CVmg::GetUsedRegisters() const
{
    WORD wRegisters = m_pFirstPlay ? m_pFirstPlay->GetGeneralRegisters() : 0;
    return WORD(wRegisters | m_languageUnits.GetUsedRegisters() | m_menuDomain.GetUsedRegisters());
}

// Button commands of every menu block, then the first-play PGC, the language units and the title
// table are each renumbered, and none is skipped once one reports a change.
bool CVmg::RetargetReferences(int nKind, int nFirst, int nDelta, int nLimit)
{
    CAngleBlockArray blocks;
    m_menuDomain.GetBlocks(blocks);
    bool bChanged = RetargetButtonCommands(blocks, nKind, nFirst, nDelta, nLimit);
    if (m_pFirstPlay)
        bChanged = m_pFirstPlay->RetargetReferences(nKind, nFirst, nDelta, nLimit) || bChanged;
    bChanged = m_languageUnits.RetargetReferences(nKind, nFirst, nDelta, nLimit) || bChanged;
    return m_titles.RenumberTitles(nKind, nFirst, nDelta, nLimit) || bChanged;
}

void CVmg::DeleteFirstPlayPgc()
{
    // Only an existing PGC marks the VMG modified; deleting when there is none changes nothing.
    if (m_pFirstPlay)
    {
        m_pFirstPlay.reset();
        SetModified();
    }
}

void CVmg::CreateFirstPlayPgc()
{
    // Replaces any first-play PGC already there, with this VMG as parent.
    m_pFirstPlay.reset(new CPgc(1, this));
    SetModified();
}

// Appends a copy of the first-play PGC to every language unit, creating one unit first when there
// are none, and returns the copy's index in unit 0; a unit that held 1 PGC holds 2 afterwards and
// the result is 1. Without a first-play PGC nothing is copied and the result is 0.
uint16_t CVmg::CopyFirstPlayToMenus()
{
    if (!m_pFirstPlay)
        return 0;
    if (m_languageUnits.GetUnitCount() == 0)
        m_languageUnits.AddUnit();
    // The copies play the menu blocks the first-play PGC plays.
    CBlockMap map;
    // Each block maps to itself, so the copied cells keep naming the blocks of this same menu
    // domain.
    for (uint32_t i = 0; i < m_menuDomain.GetBlockCount(); ++i)
        map.Add(CBlockMapEntry{m_menuDomain.GetBlock(i), m_menuDomain.GetBlock(i)});
    for (uint32_t i = 0; i < m_languageUnits.GetUnitCount(); ++i)
        m_languageUnits.GetUnit(i)->AddCopy(*m_pFirstPlay, &map);
    return uint16_t(m_languageUnits.GetUnit(0)->GetPgcCount() - 1);
}

// For each code with no unit yet, appends a unit copied from unit 0 and gives it that code; a code
// listed twice finds the unit added for its first occurrence and adds nothing more.
void CVmg::AddMissingLanguageUnits(const CGrowArray<WORD>& codes)
{
    CBlockMap map;
    for (uint32_t i = 0; i < m_menuDomain.GetBlockCount(); ++i)
        map.Add(CBlockMapEntry{m_menuDomain.GetBlock(i), m_menuDomain.GetBlock(i)});
    for (int32_t c = 0; c < codes.GetSize(); ++c)
    {
        bool bFound = false;
        for (uint32_t u = 0; u < m_languageUnits.GetUnitCount() && !bFound; ++u)
            bFound = m_languageUnits.GetUnit(u)->GetLanguageCode() == codes[c];
        if (bFound)
            continue;
        CLanguageUnit* pUnit = m_languageUnits.AddUnit();
        CLanguageUnit* pFirst = m_languageUnits.GetUnit(0);
        // Equal only when the list was empty before AddUnit, so the new unit is unit 0 itself and
        // just receives the code.
        if (pUnit != pFirst)
            pUnit->CopyFrom(*pFirst, &map);
        pUnit->SetLanguageCode(codes[c]);
        pUnit->SetModified();
        SetModified();
    }
}

// Copies the other VMG's blocks into this menu domain, recording old-to-new in map; each of this
// VMG's units then receives copies of the PGCs of the other's unit with the same language code, or
// of its unit 0 if none matches, with their cells redirected through map. A VMG without units
// receives the blocks but no menu PGCs.
void CVmg::AppendMenusAndTitles(const CVmg& other)
{
    // The first blocks that bring streams define the domain's, as when a
    // block is added: a VMG without menus of its own takes the streams of
    // the menus it receives, or its IFO would describe no video and no audio
    // for them.
    const bool bHadStreams = m_menuDomain.HasSourceStreams(nullptr);
    // Taken before CopyBlocks adds the other's blocks, so it reflects only what this domain held.
    CAngleBlockArray blocks;
    other.m_menuDomain.GetBlocks(blocks);
    CBlockMap map;
    m_menuDomain.CopyBlocks(blocks, map);
    if (!bHadStreams && other.m_menuDomain.HasSourceStreams(nullptr))
    {
        m_menuDomain.SetStreams(other.m_menuDomain.GetStreams());
        m_menuDomain.SetModified();
    }

    const CLanguageUnits& otherUnits = other.m_languageUnits;
    // Does nothing when the other VMG has no units, since there is no unit 0 to fall back on.
    for (uint32_t u = 0; u < m_languageUnits.GetUnitCount() && otherUnits.GetUnitCount() > 0; ++u)
    {
        CLanguageUnit* pUnit = m_languageUnits.GetUnit(u);
        const CLanguageUnit* pSource = otherUnits.GetUnit(0);
        for (uint32_t k = 0; k < otherUnits.GetUnitCount(); ++k)
        {
            if (otherUnits.GetUnit(k)->GetLanguageCode() == pUnit->GetLanguageCode())
            {
                pSource = otherUnits.GetUnit(k);
                break;
            }
        }
        for (uint32_t p = 0; p < pSource->GetPgcCount(); ++p)
            pUnit->AddCopy(*pSource->GetPgc(p), &map);
        SetModified();
    }
    // Entries are added without their flags; the test reads flag 0 on the first appended entry.
    for (uint32_t i = 0; i < other.m_titles.GetEntryCount(); ++i)
        m_titles.AddEntry(*other.m_titles.GetEntry(i));
    m_titles.SetModified();
}
