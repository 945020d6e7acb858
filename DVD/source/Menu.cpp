/*
 * Language units of a menu domain: each CLanguageUnit is a PGC table tagged with language bytes,
 * and CLanguageUnits holds the list. Edits, validation, notices and command retargeting are
 * forwarded to every unit and their answers combined. ReadIfo parses the unit table from a bounded
 * view and caps the cost of units that name one shared PGC table. GetIfoSize and WriteIfo lay the
 * table out again: a header, one entry per unit, then each unit's PGC table in order. WriteIfo
 * relies on each unit's GetIfoSize matching what its WriteIfo writes, and checks the total at the
 * end.
 */
#include "DVD/source/Menu.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavRetarget.h"
#include "DVD/source/Validator.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/button.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{

// How many times the bytes of a unit table the PGC tables that units read
// again may hold together.
const size_t SHARED_TABLE_ALLOWANCE = 16;

// The header holds the unit count at byte 0 and the end address at byte 4.
const size_t UNIT_TABLE_HEADER_SIZE = 8;
// Each entry holds the language bytes, the menu existence byte at 3 and the table offset at 4.
const size_t UNIT_ENTRY_SIZE = 8;

} // namespace

// ---- CLanguageUnit -----------------------------------------------------------------

CLanguageUnit::CLanguageUnit(WORD wLanguage, CLanguageUnits* pParent)
    : CPgcTable(DVDNODE_LANGUAGE_UNIT, 1, pParent), m_wLanguage(wLanguage)
{
}

CLanguageUnit::CLanguageUnit(const CLanguageUnit& src, const CBlockMap* pBlockMap, CLanguageUnits* pParent)
    : CPgcTable(src, pBlockMap, pParent), m_wLanguage(src.m_wLanguage)
{
}

void CLanguageUnit::CopyFrom(const CLanguageUnit& src, const CBlockMap* pBlockMap)
{
    // Self-assignment is a no-op. Otherwise RemoveAll would empty the source before it is copied.
    if (&src == this)
        return;
    SetModified();
    RemoveAll();
    m_wLanguage = src.m_wLanguage;
    Assign(src, pBlockMap);
}

BYTE CLanguageUnit::GetMenuExistence() const
{
    // Types 3 to 7 each set one bit, from 0x80 down to 0x08. Type 2 replaces what was gathered so
    // far with 0x80, so order matters: types 4 then 2 give 0x80, while 2 then 4 give 0xC0.
    BYTE nExistence = 0;
    for (uint32_t i = 0; i < GetPgcCount(); ++i)
    {
        switch (GetPgc(i)->GetMenuType())
        {
        case 2: nExistence = 0x80; break;
        case 3: nExistence |= 0x80; break;
        case 4: nExistence |= 0x40; break;
        case 5: nExistence |= 0x20; break;
        case 6: nExistence |= 0x10; break;
        case 7: nExistence |= 0x08; break;
        default: break;
        }
    }
    return nExistence;
}

void CLanguageUnit::ConvertMenusToStill()
{
    for (uint32_t p = 0; p < GetPgcCount(); ++p)
    {
        CPgc* pPgc = GetPgc(p);
        // Only single-angle PGCs are changed.
        if (pPgc->GetMaxAngleCount() != 1)
            continue;
        for (uint32_t c = 0; c < pPgc->GetCellCount(); ++c)
        {
            CPgcCell* pCell = pPgc->GetCell(c);
            CAngleBlock* pBlock = pCell->GetBlock();
            // A cell whose block has buttons keeps it, with its first ILVU turned into a still.
            // Every other cell of the PGC is detached from its block.
            if (pBlock && pBlock->HasButtons())
            {
                // A block that several cells play is a still after the first
                // of them: converting it again changes nothing.
                if (CVobCell* pIlvu = pBlock->GetIlvu(0))
                    pIlvu->ConvertToStill();
            }
            else
                pCell->SetBlock(nullptr, false, true);
        }
    }
}

void CLanguageUnit::HideMenuTransitions()
{
    for (uint32_t p = 0; p < GetPgcCount(); ++p)
    {
        CPgc* pPgc = GetPgc(p);
        if (pPgc->GetMaxAngleCount() != 1)
            continue;
        // Collected first: blanking a cell changes the blocks the others see.
        std::vector<CPgcCell*> transitions;
        for (uint32_t c = 0; c < pPgc->GetCellCount(); ++c)
        {
            CPgcCell* pCell = pPgc->GetCell(c);
            const CVobCell* pIlvu = pCell->GetIlvu(0);
            // A transition is a cell whose first ILVU has one segment with no buttons.
            if (pIlvu && pIlvu->GetSegmentCount() == 1 && pIlvu->GetSegment(0)->GetButtonCount() == 0)
                transitions.push_back(pCell);
        }
        for (CPgcCell* pCell : transitions)
            pCell->SetBlock(nullptr, false, true);
    }
}

// ---- CLanguageUnits ----------------------------------------------------------------

CLanguageUnits::CLanguageUnits(CDvdObject* pParent) : CDvdObject(DVDNODE_LANGUAGE_UNITS, pParent)
{
}

int CLanguageUnits::GetChildIndex(const CDvdObject* pChild) const
{
    // A child is matched through Self(); null or a node that is not a unit gives -1.
    const CDvdObject* pNode = pChild ? pChild->Self() : nullptr;
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        if (m_units[i] == pNode)
            return int(i);
    return -1;
}

bool CLanguageUnits::IsModified() const
{
    if (CDvdObject::IsModified())
        return true;
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        if (m_units[i]->IsModified())
            return true;
    return false;
}

void CLanguageUnits::ClearModified()
{
    CDvdObject::ClearModified();
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        m_units[i]->ClearModified();
}

bool CLanguageUnits::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        bReported = m_units[i]->Validate(validator, messages) || bReported;
    return bReported;
}

void CLanguageUnits::Notify(CDvdObject* pSender, int nCode, intptr_t a, intptr_t b)
{
    // Only the clear-marks notice touches the list's own flags; every notice goes on to each unit.
    if (nCode == DVDNOTICE_CLEAR_MARKS)
        SetFlags(GetFlags() & ~DVDFLAG_MARK);
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        m_units[i]->Notify(pSender, nCode, a, b);
}

CLanguageUnit* CLanguageUnits::AddUnit()
{
    CLanguageUnit* pUnit = new CLanguageUnit(0, this);
    m_units.Add(pUnit);
    return pUnit;
}

void CLanguageUnits::ModifyUops(DWORD dwClear, DWORD dwSet)
{
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        m_units[i]->ModifyUops(dwClear, dwSet);
}

void CLanguageUnits::SetUops(DWORD dwMask)
{
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        m_units[i]->SetUops(dwMask);
}

bool CLanguageUnits::RetargetCommands(const CCommandOperation& operation, uint32_t a, uint32_t b)
{
    bool bChanged = false;
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        bChanged = m_units[i]->RetargetCommands(operation, a, b) || bChanged;
    return bChanged;
}

bool CLanguageUnits::RetargetReferences(int nKind, int nStart, int nDelta, int nLimit)
{
    bool bChanged = false;
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        bChanged = m_units[i]->RetargetReferences(nKind, nStart, nDelta, nLimit) || bChanged;
    return bChanged;
}

bool CLanguageUnits::CheckCommands(const CCommandOperation& operation, uint32_t a, uint32_t b) const
{
    // The check is built once, and the first unit that cannot adjust answers false.
    const CCommandOperation check = WithValues(operation, a, b);
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        if (!m_units[i]->CanAdjustForMerge(check))
            return false;
    return true;
}

WORD CLanguageUnits::GetUsedRegisters() const
{
    WORD wRegisters = 0;
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        wRegisters |= m_units[i]->GetGeneralRegisters();
    return wRegisters;
}

void CLanguageUnits::RemoveParentalManagement()
{
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        m_units[i]->RemoveParentalManagement();
}

void CLanguageUnits::DisableAudioStream(BYTE nStream)
{
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        m_units[i]->DisableAudioStream(nStream);
}

void CLanguageUnits::DisableSubpictureStream(BYTE nStream)
{
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        m_units[i]->DisableSubpictureStream(nStream);
}

bool CLanguageUnits::ReadIfo(CDvdLog& log, CAngleBlockList* pDomain, const CIfoView& bytes)
{
    WORD nCount = 0;
    // The unit count is the first 16-bit value.
    if (!bytes.Get16(0, nCount))
    {
        log.ReportError("Language unit table is cut short", DVD_LOCATION);
        return false;
    }
    // Units may name the PGC table of an earlier unit; each of them reads it
    // again. The repeated tables together may hold 16 times the bytes of the
    // table area, room for every language of a disc whose menus are the same
    // in all; beyond that a unit is dropped, so that many units naming one
    // large table cannot make the reader allocate without bound.
    std::map<DWORD, size_t> tableSizes;
    size_t nRepeated = 0;
    for (WORD i = 0; i < nCount; ++i)
    {
        // Entry i starts at 8 + 8 × i: the third entry is at 24.
        const size_t nEntry = UNIT_TABLE_HEADER_SIZE + UNIT_ENTRY_SIZE * i;
        BYTE code[2] = {};
        DWORD dwOffset = 0;
        // A cut-short entry still creates a unit, which then reads from an empty view.
        const bool bEntry = bytes.GetBytes(nEntry, code, 2) && bytes.Get32(nEntry + 4, dwOffset);
        const auto known = bEntry ? tableSizes.find(dwOffset) : tableSizes.end();
        if (known != tableSizes.end())
        {
            const size_t nAllowance = SHARED_TABLE_ALLOWANCE * bytes.GetSize();
            // This tests repeated plus this size against the allowance without overflow. Example:
            // a 1000-byte view allows 16000 bytes. A 3000-byte shared table is read on its first
            // use and then five more times (15000); the next repeat would pass 16000 and is
            // dropped.
            if (known->second > nAllowance - std::min(nRepeated, nAllowance))
            {
                log.ReportWarning(
                    FormatString("Language unit %d repeats the menus of another unit and is dropped", i + 1),
                    DVD_LOCATION);
                continue;
            }
            nRepeated += known->second;
        }
        CLanguageUnit* pUnit = new CLanguageUnit(0, this);
        pUnit->SetLanguageBytes(code);
        m_units.Add(pUnit);
        // A unit that fails ends the whole read; it stays in the list.
        if (!pUnit->ReadIfo(log, pDomain, bEntry ? bytes.From(dwOffset) : CIfoView()))
        {
            log.ReportInfo(FormatString("Can't read LU (%d)", i + 1), DVD_LOCATION);
            return false;
        }
        if (bEntry)
            tableSizes.emplace(dwOffset, pUnit->GetIfoSize());
    }
    return true;
}

uint32_t CLanguageUnits::GetIfoSize() const
{
    // Every unit's table is counted separately, so units that shared one table when read are
    // written as separate copies.
    size_t nSize = UNIT_TABLE_HEADER_SIZE;
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
        nSize += UNIT_ENTRY_SIZE + m_units[i]->GetIfoSize();
    return uint32_t(nSize);
}

bool CLanguageUnits::WriteIfo(CDvdLog& log, BYTE* pDest) const
{
    const uint32_t nCount = m_units.GetSize();
    PutBE16(pDest, WORD(nCount));
    // The tables start after all entries: three units put the first one at 8 + 24 = 32.
    size_t nOffset = UNIT_TABLE_HEADER_SIZE + UNIT_ENTRY_SIZE * nCount;
    for (uint32_t i = 0; i < nCount; ++i)
    {
        const CLanguageUnit* pUnit = m_units[i];
        BYTE* pEntry = pDest + UNIT_TABLE_HEADER_SIZE + UNIT_ENTRY_SIZE * i;
        pUnit->GetLanguageBytes(pEntry);
        pEntry[3] = pUnit->GetMenuExistence();
        PutBE32(pEntry + 4, DWORD(nOffset));
        if (!pUnit->WriteIfo(log, pDest + nOffset))
            return false;
        nOffset += pUnit->GetIfoSize();
    }
    // The end address is the offset of the last byte, one less than the total size.
    PutBE32(pDest + 4, DWORD(nOffset - 1));
    // A unit whose written size differs from its GetIfoSize shows here as a mismatch.
    if (nOffset != GetIfoSize())
    {
        log.ReportError("LUs: Incorrect footprint", DVD_LOCATION);
        return false;
    }
    return true;
}

void CLanguageUnits::Assign(const CLanguageUnits& src, const CBlockMap* pBlockMap)
{
    // The self check keeps RemoveAll from emptying the source before it is copied.
    if (&src == this)
        return;
    SetModified();
    m_units.RemoveAll();
    for (uint32_t i = 0; i < src.m_units.GetSize(); ++i)
        m_units.Add(CLanguageUnit::CopyConstruct(*src.m_units[i], pBlockMap, this));
    CDvdObject::operator=(src);
}
