/*
 * Implements the title-set node, which holds a menu domain with language units, a title domain
 * with its PGC table and title list, and parental records. Like the VMG, it forwards modification
 * state, validation, invalidation and notices to each part. Its tree children are the language
 * units, then the PGC table, then the titles. The angle helpers take each title's angle count from
 * the PGCs its chapters point to. CollectAngleBlocks then builds, for each angle, the angle value
 * that multi-angle cells give each angle block. The file also writes the set's attribute record
 * and drops blocks that no PGC plays.
 */
#include "DVD/source/VTS.h"

#include "DVD/source/DVDTypes.h"
#include "DVD/source/OrphanBlocks.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/Validator.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

#include <algorithm>
#include <cstring>

CVts::CVts(CDvdObject* pParent)
    : CDvdObject(DVDNODE_VTS, pParent), m_titleDomain(this, false), m_titles(this), m_pgcTable(0, this),
      m_menuDomain(this, true), m_languageUnits(this)
{
    // Clear marks the node modified, so a new title set starts out modified.
    Clear();
}

// The base copy takes the new parent; operator= then copies the contents.
CVts::CVts(const CVts& src, CDvdObject* pParent)
    : CDvdObject(src, pParent), m_titleDomain(this, false), m_titles(this), m_pgcTable(0, this),
      m_menuDomain(this, true), m_languageUnits(this)
{
    *this = src;
}

CVts::~CVts()
{
    Clear();
}

CVts& CVts::operator=(const CVts& src)
{
    if (this == &src)
        return *this;
    Clear();
    m_nCategory = src.m_nCategory;
    // The copied PGCs play the copies of the blocks.
    CBlockMap blockMap;
    // The menu domain is copied before the units so their PGCs are mapped onto the copied menu
    // blocks.
    m_menuDomain.Assign(src.m_menuDomain, &blockMap);
    m_languageUnits.Assign(src.m_languageUnits, &blockMap);
    // The map is emptied between the domains, so the title PGCs map only onto the title blocks.
    blockMap.SetSize(0);
    m_titleDomain.Assign(src.m_titleDomain, &blockMap);
    m_pgcTable.Assign(src.m_pgcTable, &blockMap);
    m_titles = src.m_titles;
    CopyParentalRecords(m_parentalRecords, src.m_parentalRecords);
    // Identity and flags are copied last, after the parts.
    CDvdObject::operator=(src);
    return *this;
}

bool CVts::IsModified() const
{
    return CDvdObject::IsModified() || m_menuDomain.IsModified() || m_languageUnits.IsModified() ||
           m_titleDomain.IsModified() || m_titles.IsModified() || m_pgcTable.IsModified();
}

void CVts::ClearModified()
{
    CDvdObject::ClearModified();
    m_menuDomain.ClearModified();
    m_languageUnits.ClearModified();
    m_titleDomain.ClearModified();
    m_titles.ClearModified();
    m_pgcTable.ClearModified();
}

bool CVts::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    // Each part is validated even after an earlier one has reported.
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    bReported = m_menuDomain.Validate(validator, messages) || bReported;
    bReported = m_languageUnits.Validate(validator, messages) || bReported;
    bReported = m_titleDomain.Validate(validator, messages) || bReported;
    bReported = m_titles.Validate(validator, messages) || bReported;
    bReported = m_pgcTable.Validate(validator, messages) || bReported;
    return bReported;
}

void CVts::Invalidate()
{
    m_menuDomain.Invalidate();
    m_languageUnits.Invalidate();
    m_titleDomain.Invalidate();
    m_titles.Invalidate();
    m_pgcTable.Invalidate();
}

void CVts::Notify(CDvdObject* pSender, int nCode, intptr_t a, intptr_t b)
{
    // This answers an is-in-tree query for this node by setting the byte that a points to, without
    // forwarding it.
    if (nCode == DVDNOTICE_IS_IN_TREE && pSender == this)
    {
        *reinterpret_cast<uint8_t*>(a) = 1;
        return;
    }
    // Only the mark bit is cleared, then the notice goes to every part.
    if (nCode == DVDNOTICE_CLEAR_MARKS)
        SetFlags(static_cast<uint8_t>(GetFlags() & ~DVDFLAG_MARK));
    m_menuDomain.Notify(pSender, nCode, a, b);
    m_languageUnits.Notify(pSender, nCode, a, b);
    m_titleDomain.Notify(pSender, nCode, a, b);
    m_titles.Notify(pSender, nCode, a, b);
    m_pgcTable.Notify(pSender, nCode, a, b);
}

unsigned CVts::GetChildCount() const
{
    // The units, plus the PGC table and the titles. A set without units has 2 children.
    return m_languageUnits.GetUnitCount() + 2;
}

CDvdObject* CVts::GetChild(unsigned nIndex) const
{
    const unsigned nUnits = m_languageUnits.GetUnitCount();
    if (nIndex < nUnits)
        return m_languageUnits.GetUnit(nIndex);
    if (nIndex == nUnits)
        return const_cast<CPgcTable*>(&m_pgcTable);
    if (nIndex == nUnits + 1)
        return const_cast<CVtsTitles*>(&m_titles);
    return nullptr;
}

CString CVts::GetChildName(unsigned nIndex) const
{
    const unsigned nUnits = m_languageUnits.GetUnitCount();
    if (nIndex < nUnits)
    {
        BYTE code[2];
        m_languageUnits.GetUnit(nIndex)->GetLanguageBytes(code);
        return FormatString("Menus %s", GetLanguageCodeText(code[0], code[1]));
    }
    if (nIndex == nUnits)
        return CString("Program Chains");
    if (nIndex == nUnits + 1)
        return CString("Titles");
    return CString();
}

void CVts::Clear()
{
    // Unlike operator=, this leaves the parental records as they are.
    m_nCategory = 0;
    SetModified();
    m_titleDomain.RemoveAll();
    m_menuDomain.RemoveAll();
    m_languageUnits.RemoveAll();
    m_titles.RemoveAll();
    m_pgcTable.RemoveAll();
}

const CPgc* CVts::GetChapterPgc(const CChapterEntry& chapter) const
{
    // A chapter with the invalid marker or an index past the table gives null, and callers skip
    // it.
    if (chapter.m_wPgc == INVALID_CHAPTER_INDEX || chapter.m_wPgc >= m_pgcTable.GetPgcCount())
        return nullptr;
    return m_pgcTable.GetPgc(chapter.m_wPgc);
}

// The result is the largest angle count among the PGCs the title's chapters reach. A missing title
// or one without chapters gives 0.
BYTE CVts::GetTitleAngleCount(uint32_t nTitle) const
{
    const CVtsTitle* pTitle = m_titles.GetTitle(nTitle);
    int nAngles = 0;
    for (uint32_t c = 0; pTitle != nullptr && c < pTitle->GetChapterCount(); ++c)
    {
        if (const CPgc* pPgc = GetChapterPgc(*pTitle->GetChapter(c)))
            nAngles = std::max(nAngles, pPgc->GetMaxAngleCount());
    }
    return BYTE(nAngles);
}

// The smallest angle count above 1 among the titles, or 0 when none has angles. For example,
// titles with 1, 3 and 2 angles give 2.
BYTE CVts::GetMinAngleCount() const
{
    BYTE nMin = 0;
    for (uint32_t t = 0; t < m_titles.GetTitleCount(); ++t)
    {
        const BYTE nAngles = GetTitleAngleCount(t);
        if (nAngles > 1 && (nMin == 0 || nAngles < nMin))
            nMin = nAngles;
    }
    return nMin;
}

WORD CVts::GetTitleParentalMask(uint32_t nTitle) const
{
    const CVtsTitle* pTitle = m_titles.GetTitle(nTitle);
    WORD wMask = 0;
    for (uint32_t c = 0; pTitle != nullptr && c < pTitle->GetChapterCount(); ++c)
    {
        if (const CPgc* pPgc = GetChapterPgc(*pTitle->GetChapter(c)))
            wMask = WORD(wMask | pPgc->m_wParentalMask);
    }
    return wMask;
}

namespace
{
// Whether a cell of the PGCs plays the block as two or more angles.
bool IsPlayedAsAngles(const CPgcTable& pgcs, const CAngleBlock* pBlock)
{
    // Scans every cell of every PGC and stops at the first multi-angle cell on the block.
    for (uint32_t p = 0; p < pgcs.GetPgcCount(); ++p)
    {
        const CPgc& pgc = *pgcs.GetPgc(p);
        for (uint32_t c = 0; c < pgc.GetCellCount(); ++c)
            if (pgc.GetCell(c)->GetAngleCount() > 1 && pgc.GetCell(c)->GetBlock() == pBlock)
                return true;
    }
    return false;
}
} // namespace

BYTE CVts::CollectAngleBlocks(CAngleBlockArray& blocks, CAngleMap& angleMap) const
{
    // Both outputs are emptied first, so a result below 2 or no qualifying blocks returns them
    // empty.
    blocks.SetSize(0);
    angleMap.RemoveAll();
    const BYTE nAngles = GetMinAngleCount();
    if (nAngles < 2)
        return nAngles;
    for (uint32_t b = 0; b < m_titleDomain.GetBlockCount(); ++b)
    {
        CAngleBlock* pBlock = m_titleDomain.GetBlock(b);
        // A block of several units is one of angles when its packs say
        // where the angles are, or when a title plays it as angles: the
        // cells of a block that is not interleaved need carry no angle
        // addresses, and only the cell playback table held them together.
        if (pBlock->GetIlvuCount() >= 2 &&
            (pBlock->GetIlvu(0)->GetAngleCount() > 0 || IsPlayedAsAngles(m_pgcTable, pBlock)))
            blocks.Add(pBlock);
    }
    if (blocks.GetSize() == 0)
        return nAngles;
    // One row per angle, with one byte per collected block.
    for (BYTE a = 0; a < nAngles; ++a)
    {
        CGrowArray<BYTE>* pAngle = new CGrowArray<BYTE>;
        pAngle->SetSize(blocks.GetSize(), true);
        angleMap.Add(pAngle);
    }
    for (uint32_t p = 0; p < m_pgcTable.GetPgcCount(); ++p)
    {
        const CPgc& pgc = *m_pgcTable.GetPgc(p);
        for (uint32_t c = 0; c < pgc.GetCellCount(); ++c)
        {
            const CPgcCell& cell = *pgc.GetCell(c);
            if (cell.GetAngleCount() < 2)
                continue;
            // The cell's block is looked up by linear search; cells on blocks not collected are
            // skipped.
            int32_t nIndex = -1;
            for (int32_t i = 0; i < blocks.GetSize() && nIndex < 0; ++i)
                if (blocks[i] == cell.GetBlock())
                    nIndex = i;
            if (nIndex < 0)
                continue;
            // Only angles below both nAngles and the cell's own count are written. For example,
            // with nAngles 2 a three-angle cell fills rows 0 and 1 only. A later cell on the same
            // block overwrites the earlier values.
            for (int a = 0; a < nAngles && a < cell.GetAngleCount(); ++a)
                (*angleMap[uint32_t(a)])[nIndex] = cell.GetAngle(a);
        }
    }
    return nAngles;
}

void CVts::WriteAttributeRecord(BYTE* pDest) const
{
    // After the two words the entry is VTSI_MAT's attribute area: 256 bytes
    // of menu attributes, then 512 of title attributes.
    const size_t kMenuAttributes = 8;
    const size_t kTitleAttributes = 264;
    // The first word is the record's last byte offset, which is its size minus 1.
    PutBE32(pDest, kAttributeRecordSize - 1);
    PutBE32(pDest + 4, m_nCategory);
    // Each stream table is produced in a full scratch block, and only the part that fits its area
    // is copied. Menu attributes fill bytes 8 to 263.
    BYTE block[STREAM_BLOCK_SIZE] = {};
    m_menuDomain.GetStreams().WriteExportIfo(block);
    memcpy(pDest + kMenuAttributes, block, kTitleAttributes - kMenuAttributes);
    // The block is zeroed again so the title attributes carry no menu leftovers.
    memset(block, 0, sizeof(block));
    m_titleDomain.GetStreams().WriteExportIfo(block);
    memcpy(pDest + kTitleAttributes, block, kAttributeRecordSize - kTitleAttributes);
}

void CVts::RemoveOrphanMenuBlocks()
{
    // Same order as in the VMG: mark every block unplayed, then mark the blocks each unit's PGCs
    // play, then remove the rest. This version has no first play.
    MarkBlocksUnplayed(m_menuDomain);
    for (uint32_t u = 0; u < m_languageUnits.GetUnitCount(); ++u)
        MarkBlocksPlayed(*m_languageUnits.GetUnit(u));
    if (RemoveUnplayedBlocks(m_menuDomain) && m_menuDomain.GetBlockCount() == 0)
        DisableAllStreams(m_languageUnits);
}

void CVts::RemoveOrphanTitleBlocks()
{
    // Title blocks survive only when a PGC of the table plays them. Emptying the domain also
    // disables the PGC table's streams.
    MarkBlocksUnplayed(m_titleDomain);
    MarkBlocksPlayed(m_pgcTable);
    if (RemoveUnplayedBlocks(m_titleDomain) && m_titleDomain.GetBlockCount() == 0)
        DisableAllStreams(m_pgcTable);
}
