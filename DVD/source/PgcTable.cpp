/*
 * Builds and serializes a table of owned PGCs, which are either the title PGCs of a title set or
 * the menu PGCs of a language unit. Tree operations such as modified flags, validation and notices
 * go first to the table and then to each PGC in order. ReadIfo parses a PGCIT in two passes: it
 * first joins angle cells into the domain for every PGC, then builds each PGC from its search
 * pointer. WriteIfo and CreateTimeMap each write a header, then an array of pointers, then each
 * PGC's bytes at offsets summed from GetIfoSize or GetTimeMapSize, so those sizes must match what
 * the writers emit. PlanTimeMap decides each PGC's time map, and both the entry count and the map
 * writer use it.
 */
#include "DVD/source/PgcTable.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/Menu.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DVD/source/Validator.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/title.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

namespace
{

// PGCIT layout as the reader and writer use it: the PGC count is at byte 0 and the offset of the
// last byte is at byte 4. Each search pointer holds a category byte, a zero byte, a parental mask
// word, and a 32-bit offset from the start of the table.
const size_t PGCIT_HEADER_SIZE = 8;
const size_t SEARCH_POINTER_SIZE = 8;
// The TMAPTI header has the count at byte 0 and the last-byte offset at byte 4. Each map header
// holds the unit in byte 0 and the entry count in bytes 2–3.
const size_t TMAPTI_HEADER_SIZE = 8;
const size_t TMAP_HEADER_SIZE = 4;

// PTS clock rate used to turn playback time into seconds and entry steps.
const int64_t TICKS_PER_SECOND = 90000;
// The map of one PGC holds at most this many entries.
const int64_t MAX_TIME_MAP_ENTRIES = 2048;
// Top bit of an entry, set on the entry before a gap in playback time and on the last entry of a
// map.
const DWORD TIME_MAP_DISCONTINUITY = 0x80000000;

// A plan with zero entries means the PGC gets an empty map.
struct TimeMapPlan
{
    uint32_t nEntries = 0;
    BYTE nUnit = 0; // seconds per entry
};

} // namespace

// ---- CPgcTable -------------------------------------------------------------------------

CPgcTable::CPgcTable(BYTE nMenu, CDvdObject* pParent) : CDvdObject(DVDNODE_PGC_TABLE, pParent), m_nMenu(nMenu)
{
}

// Lets a derived language unit reuse the table under its own node kind.
CPgcTable::CPgcTable(uint8_t nKind, BYTE nMenu, CDvdObject* pParent) : CDvdObject(nKind, pParent), m_nMenu(nMenu)
{
}

// Deep-copies every PGC through Assign, passing pBlockMap on to each CPgc copy.
CPgcTable::CPgcTable(const CPgcTable& src, const CBlockMap* pBlockMap, CDvdObject* pParent)
    : CDvdObject(src, pParent), m_nMenu(src.m_nMenu)
{
    Assign(src, pBlockMap);
}

// Resolves pChild through Self() before comparing, so any pointer to a stored PGC matches; null or
// a non-member gives -1.
int CPgcTable::GetChildIndex(const CDvdObject* pChild) const
{
    const CDvdObject* pNode = pChild ? pChild->Self() : nullptr;
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        if (m_pgcs[i] == pNode)
            return int(i);
    return -1;
}

bool CPgcTable::IsModified() const
{
    if (CDvdObject::IsModified())
        return true;
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        if (m_pgcs[i]->IsModified())
            return true;
    return false;
}

void CPgcTable::ClearModified()
{
    CDvdObject::ClearModified();
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        m_pgcs[i]->ClearModified();
}

// The PGC call comes before the || so every PGC is validated even after an earlier report.
bool CPgcTable::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        bReported = m_pgcs[i]->Validate(validator, messages) || bReported;
    return bReported;
}

// Only the clear-marks notice changes the table itself; every notice, that one included, is also
// forwarded to each PGC.
void CPgcTable::Notify(CDvdObject* pSender, int nCode, intptr_t a, intptr_t b)
{
    if (nCode == DVDNOTICE_CLEAR_MARKS)
        SetFlags(GetFlags() & ~DVDFLAG_MARK);
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        m_pgcs[i]->Notify(pSender, nCode, a, b);
}

// Names are 1-based. For example, index 0 holding title 3 gives "PGC 1  (title 3)". A menu PGC
// whose type has an empty label gets no suffix.
CString CPgcTable::GetChildName(unsigned nIndex) const
{
    CString strName = FormatString("PGC %d", int(nIndex + 1));
    const CPgc* pPgc = m_pgcs[nIndex];
    if (!pPgc)
        return strName;
    if (pPgc->m_nMenu)
    {
        const char* pszLabel = CPgc::GetMenuTypeLabel(pPgc->GetMenuType());
        if (*pszLabel)
            strName += FormatString(" (%s menu)", pszLabel);
    }
    else if (pPgc->GetTitleNumber() != 0)
    {
        strName += FormatString("  (title %d)", pPgc->GetTitleNumber());
    }
    return strName;
}

// Reparents the PGC before storing it, so a PGC moved from another table reports this one as its
// parent.
uint32_t CPgcTable::AddPgc(CPgc* pPgc)
{
    pPgc->SetParent(this);
    SetModified();
    return m_pgcs.Add(pPgc);
}

// The self-check stops RemoveAll from deleting the PGCs that are about to be copied. The base
// state is copied last.
void CPgcTable::Assign(const CPgcTable& src, const CBlockMap* pBlockMap)
{
    if (&src == this)
        return;
    SetModified();
    m_pgcs.RemoveAll();
    for (uint32_t i = 0; i < src.m_pgcs.GetSize(); ++i)
        m_pgcs.Add(new CPgc(*src.m_pgcs[i], pBlockMap, this));
    CDvdObject::operator=(src);
}

void CPgcTable::AddCopy(const CPgc& pgc, const CBlockMap* pBlockMap)
{
    m_pgcs.Add(new CPgc(pgc, pBlockMap, this));
    SetModified();
}

void CPgcTable::RemoveAll()
{
    m_pgcs.RemoveAll();
}

// A title table under the VMG, or a table without an owner, has no domain and returns null.
CAngleBlockList* CPgcTable::GetDomain() const
{
    // A title table plays the title domain of its title set; a language unit
    // the menus of the VMG or title set that owns its list.
    CDvdObject* pOwner = GetDomainOwner();
    const bool bUnit = GetKind() == DVDNODE_LANGUAGE_UNIT;
    if (pOwner != nullptr && pOwner->GetKind() == DVDNODE_VTS)
    {
        CVts* pVts = static_cast<CVts*>(pOwner);
        return bUnit ? &pVts->GetMenuDomain() : &pVts->GetTitleDomain();
    }
    if (bUnit && pOwner != nullptr && pOwner->GetKind() == DVDNODE_VMG)
        return &static_cast<CVmg*>(pOwner)->GetMenuDomain();
    return nullptr;
}

// Only a plain title table whose direct parent is a VTS has titles; language units always get
// null.
const CVtsTitles* CPgcTable::GetTitles() const
{
    const CDvdObject* pParent = GetParent();
    if (GetKind() != DVDNODE_PGC_TABLE || pParent == nullptr || pParent->GetKind() != DVDNODE_VTS)
        return nullptr;
    return &static_cast<const CVts*>(pParent)->GetTitles();
}

// A language unit reaches its owner through its parent list. A unit with no grandparent counts as
// a VTS menu.
uint8_t CPgcTable::GetDomainCode() const
{
    if (GetKind() != DVDNODE_LANGUAGE_UNIT)
        return DVDDOMAIN_TITLE;
    const CDvdObject* pUnits = GetParent();
    const CDvdObject* pOwner = pUnits ? pUnits->GetParent() : nullptr;
    return pOwner && pOwner->GetKind() == DVDNODE_VMG ? DVDDOMAIN_VMG_MENU : DVDDOMAIN_VTS_MENU;
}

// The chosen PGC gets the type in the low nibble, plus 0x80 in a menu table when the type is
// nonzero; for example, type 3 gives 0x83. Every other PGC holding the type is cleared to 0. The
// previous holder is looked up before any change, so it can be pPgc itself. Only categories that
// changed are marked modified.
CPgc* CPgcTable::SetMenuType(CPgc* pPgc, BYTE nType)
{
    CPgc* pPrevious = FindMenu(nType);
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
    {
        CPgc* pOther = m_pgcs[i];
        BYTE nCategory = pOther->m_nCategory;
        if (pOther == pPgc)
            nCategory = BYTE((nType & 0x0F) | (pOther->m_nMenu && nType != 0 ? 0x80 : 0));
        else if (pOther->GetMenuType() == nType)
            nCategory = 0;
        if (nCategory != pOther->m_nCategory)
        {
            pOther->m_nCategory = nCategory;
            pOther->SetModified();
        }
    }
    return pPrevious;
}

CPgc* CPgcTable::FindMenu(BYTE nType) const
{
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        if (m_pgcs[i]->GetMenuType() == nType)
            return m_pgcs[i];
    return nullptr;
}

// An out-of-range stream is ignored. Every PGC is marked modified even if its entry was already
// empty.
void CPgcTable::DisableAudioStream(BYTE nStream)
{
    if (nStream >= PGC_AUDIO_CONTROLS)
        return;
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
    {
        m_pgcs[i]->m_audio[nStream] = CAudioControl();
        m_pgcs[i]->SetModified();
    }
}

void CPgcTable::DisableSubpictureStream(BYTE nStream)
{
    if (nStream >= PGC_SUBPICTURE_CONTROLS)
        return;
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
    {
        m_pgcs[i]->m_subpictures[nStream] = CSubpictureControl();
        m_pgcs[i]->SetModified();
    }
}

// nTitle is 0-based while GetTitleNumber is 1-based. Matches are appended without clearing indices
// first.
void CPgcTable::GetPgcsOfTitle(uint32_t nTitle, CGrowArray<WORD>& indices) const
{
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        if (m_pgcs[i]->GetTitleNumber() == nTitle + 1)
            indices.Add(WORD(i));
}

// True only when exactly one PGC carries the title and every chapter names that PGC's index. A
// title with no chapters passes on the first condition alone.
bool CPgcTable::IsSinglePgcTitle(uint32_t nTitle) const
{
    CGrowArray<WORD> indices;
    GetPgcsOfTitle(nTitle, indices);
    const CVtsTitles* pTitles = GetTitles();
    if (indices.GetSize() != 1 || !pTitles || nTitle >= pTitles->GetTitleCount())
        return false;
    const CVtsTitle* pTitle = pTitles->GetTitle(nTitle);
    for (uint32_t c = 0; c < pTitle->GetChapterCount(); ++c)
        if (pTitle->GetChapter(c)->m_wPgc != indices[0])
            return false;
    return true;
}

// ---- PGCIT ----------------------------------------------------------------------------------

bool CPgcTable::ReadIfo(CDvdLog& log, CAngleBlockList* pDomain, const CIfoView& bytes)
{
    // The table is emptied first. On failure it keeps the PGCs read so far, including the one that
    // failed.
    SetModified();
    m_pgcs.RemoveAll();

    WORD nCount = 0;
    if (!bytes.Get16(0, nCount))
    {
        log.ReportError("PGC table is cut short", DVD_LOCATION);
        return false;
    }
    // Every PGC's cells join the domain before any PGC is built. A pointer whose offset can't be
    // read is skipped in this pass.
    for (WORD i = 0; i < nCount; ++i)
    {
        DWORD dwOffset = 0;
        if (bytes.Get32(PGCIT_HEADER_SIZE + SEARCH_POINTER_SIZE * i + 4, dwOffset))
            CPgc::JoinAngleCells(pDomain, bytes.From(dwOffset));
    }
    for (WORD i = 0; i < nCount; ++i)
    {
        const size_t nPointer = PGCIT_HEADER_SIZE + SEARCH_POINTER_SIZE * i;
        CPgcCategory category;
        category.nMenu = m_nMenu;
        DWORD dwOffset = 0;
        // A search pointer outside the table leaves the PGC without bytes,
        // which its reader reports.
        const bool bPointer = bytes.Get8(nPointer, category.nCategory) &&
                              bytes.Get16(nPointer + 2, category.wParentalMask) && bytes.Get32(nPointer + 4, dwOffset);
        // The PGC is added before it is read, so a PGC that fails to read still stays in the
        // table.
        CPgc* pPgc = new CPgc(m_nMenu, this);
        m_pgcs.Add(pPgc);
        if (!pPgc->ReadIfo(log, category, pDomain, bPointer ? bytes.From(dwOffset) : CIfoView()))
        {
            log.ReportInfo(FormatString("Can't read PGC (%d)", i + 1), DVD_LOCATION);
            return false;
        }
    }
    return true;
}

// WriteIfo stores this value minus one as the end offset and lays PGCs out in this same order. For
// example, one PGC of 236 bytes gives 8+8+236=252, and 251 is stored.
size_t CPgcTable::GetIfoSize() const
{
    size_t nSize = PGCIT_HEADER_SIZE;
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        nSize += SEARCH_POINTER_SIZE + m_pgcs[i]->GetIfoSize();
    return nSize;
}

bool CPgcTable::WriteIfo(CDvdLog& log, BYTE* pDest) const
{
    const uint32_t nCount = m_pgcs.GetSize();
    PutBE16(pDest, WORD(nCount));
    PutBE32(pDest + 4, DWORD(GetIfoSize() - 1));
    // PGC data starts right after the pointer array. Each offset is relative to pDest.
    size_t nOffset = PGCIT_HEADER_SIZE + SEARCH_POINTER_SIZE * nCount;
    for (uint32_t i = 0; i < nCount; ++i)
    {
        const CPgc* pPgc = m_pgcs[i];
        BYTE* pPointer = pDest + PGCIT_HEADER_SIZE + SEARCH_POINTER_SIZE * i;
        pPointer[0] = pPgc->m_nCategory;
        pPointer[1] = 0;
        PutBE16(pPointer + 2, pPgc->m_wParentalMask);
        PutBE32(pPointer + 4, DWORD(nOffset));
        if (!pPgc->WriteIfo(log, pDest + nOffset))
        {
            log.ReportError(FormatString("Can't write PGC (%d)", int(i + 1)), DVD_LOCATION);
            return false;
        }
        nOffset += pPgc->GetIfoSize();
    }
    return true;
}

// ---- Time map ----------------------------------------------------------------------------

namespace
{

// A PGC gets no entries if it is shorter than a second, has an infinite still, lies outside the
// title domain, has no title, has a nonzero playback mode, or shares its title with other PGCs.
// The unit is ceil(seconds/2048), so 5000 s gives a unit of 3 and 1666 entries.
TimeMapPlan PlanTimeMap(const CPgc& pgc)
{
    TimeMapPlan plan;
    const int64_t nTicks = pgc.GetPlaybackTime().DvdTimeToPts();
    if (nTicks < TICKS_PER_SECOND || pgc.HasInfiniteStill() || pgc.GetDomainCode() != DVDDOMAIN_TITLE ||
        pgc.GetTitleNumber() == 0 || pgc.m_nPlaybackMode != 0)
        return plan;
    const CPgcTable* pTable = pgc.GetTable();
    if (!pTable || !pTable->IsSinglePgcTitle(uint32_t(pgc.GetTitleNumber() - 1)))
        return plan;
    const int64_t nSeconds = nTicks / TICKS_PER_SECOND;
    int64_t nUnit = (nSeconds + MAX_TIME_MAP_ENTRIES - 1) / MAX_TIME_MAP_ENTRIES;
    if (nUnit < 1)
        nUnit = 1;
    // A playback time of at most 99 hours keeps the unit within its byte.
    plan.nEntries = uint32_t(nSeconds / nUnit);
    plan.nUnit = BYTE(nUnit);
    return plan;
}

} // namespace

// Shares the plan with WriteTimeMap, so the reported count matches what the writer plans.
uint32_t CPgc::GetTimeMapEntryCount() const
{
    return PlanTimeMap(*this).nEntries;
}

// Walks the first ILVU of each cell VOBU by VOBU. Targets fall at each nStep of PGC playback time,
// and nBefore (the length of earlier cells) moves each target into the current cell's PTS range.
// An entry is the output sector of the VOBU whose [start, end) holds the target. Progress advances
// 1 first, 4 per entry, and the rest at the end, whatever is written.
bool CPgc::WriteTimeMap(CDvdLog& log, BYTE* pDest, CDvdProgress* pProgress) const
{
    const TimeMapPlan plan = PlanTimeMap(*this);
    if (pProgress)
        pProgress->Advance(1);

    uint32_t nWritten = 0;
    if (plan.nEntries > 0)
    {
        pDest[0] = plan.nUnit;
        const int64_t nStep = int64_t(plan.nUnit) * TICKS_PER_SECOND;
        int64_t nTarget = nStep;
        int64_t nBefore = 0;
        bool bMark = false;
        BYTE* pEntries = pDest + TMAP_HEADER_SIZE;
        const uint32_t nCells = GetCellCount();
        for (uint32_t c = 0; c < nCells && nWritten < plan.nEntries; ++c)
        {
            const CVobCell* pIlvu = GetCell(c)->GetIlvu(0);
            if (!pIlvu)
                continue;
            PciPacket pci;
            pIlvu->GetFirstPci(pci);
            const int64_t s = pci.GetVobuSPtm();
            pIlvu->GetLastPci(pci);
            const int64_t e = pci.GetVobuEPtm();
            const CGrowArray<DWORD>& sectors = pIlvu->GetOutputVobus();
            const CGrowArray<DWORD>& starts = pIlvu->GetOutputStartPtms();
            const CGrowArray<DWORD>& ends = pIlvu->GetOutputEndPtms();
            const int32_t nVobus = sectors.GetSize();
            // Per-VOBU PTMs are used only when both arrays match the sector count. Otherwise the
            // cell's time is split evenly; for example, a 90000-tick cell with 3 VOBUs gives 30000
            // ticks each.
            const bool bPtsTable = nVobus > 0 && starts.GetSize() == nVobus && ends.GetSize() == nVobus;
            // A cell without VOBUs has no place for an entry (and no share
            // of its time to give each VOBU).
            const int64_t nShare = nVobus > 0 ? (e - s) / nVobus : 0;
            for (int32_t k = 0; k < nVobus && nWritten < plan.nEntries; ++k)
            {
                const int64_t nStart = bPtsTable ? int64_t(starts[k]) : s + k * nShare;
                const int64_t nEnd = bPtsTable ? int64_t(ends[k]) : s + (k + 1) * nShare;
                const int64_t nPosition = s - nBefore + nTarget;
                if (nPosition >= nStart && nPosition < nEnd)
                {
                    // A gap seen after the previously written VOBU flags that earlier entry.
                    if (bMark && nWritten > 0)
                    {
                        BYTE* pPrevious = pEntries + 4 * (nWritten - 1);
                        PutBE32(pPrevious, GetBE32(pPrevious) | TIME_MAP_DISCONTINUITY);
                    }
                    bMark = false;
                    DWORD dwEntry = sectors[k];
                    // The final VOBU of the final cell is flagged where it is written.
                    if (c + 1 == nCells && k + 1 == nVobus)
                        dwEntry |= TIME_MAP_DISCONTINUITY;
                    PutBE32(pEntries + 4 * nWritten, dwEntry);
                    ++nWritten;
                    nTarget += nStep;
                    if (pProgress)
                    {
                        pProgress->Advance(4);
                        if (pProgress->IsCancelled())
                        {
                            log.ReportCancel();
                            return false;
                        }
                    }
                }
                // The k+1 == nVobus test comes first so starts[k+1] is never read past its end.
                // The last VOBU of a cell, or a start that doesn't meet the previous end, sets the
                // mark.
                if (bPtsTable && (k + 1 == nVobus || starts[k + 1] != ends[k]))
                    bMark = true;
            }
            // A next cell whose first start differs from this cell's end also counts as a gap.
            if (c + 1 < nCells)
            {
                const CVobCell* pNext = GetCell(c + 1)->GetIlvu(0);
                if (pNext)
                {
                    pNext->GetFirstPci(pci);
                    if (int64_t(pci.GetVobuSPtm()) != e)
                        bMark = true;
                }
            }
            nBefore += e - s;
        }
        // Whatever entry ends the map is flagged, even when fewer entries than planned were
        // written.
        if (nWritten > 0)
        {
            BYTE* pLast = pEntries + 4 * (nWritten - 1);
            PutBE32(pLast, GetBE32(pLast) | TIME_MAP_DISCONTINUITY);
        }
    }
    // Stores the number actually written, which can be less than planned.
    PutBE16(pDest + 2, WORD(nWritten));
    if (pProgress)
        pProgress->Advance(4 * uint64_t(plan.nEntries - nWritten) + 1);
    return true;
}

// The header, then a 4-byte pointer per PGC, then each PGC's map, in the same order that
// CreateTimeMap writes them.
size_t CPgcTable::GetTimeMapSize() const
{
    size_t nSize = TMAPTI_HEADER_SIZE;
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
        nSize += 4 + m_pgcs[i]->GetTimeMapSize();
    return nSize;
}

// Saves the caller's progress text, range and position, runs its own range over the map sizes, and
// restores them afterwards even on failure or cancel. It stops at the first map that fails, which
// leaves the later pointers unwritten.
bool CPgcTable::CreateTimeMap(CDvdLog& log, BYTE* pDest, CDvdProgress* pProgress) const
{
    uint64_t nSavedRange = 0;
    uint64_t nSavedPosition = 0;
    CString strSavedText;
    const size_t nSize = GetTimeMapSize();
    if (pProgress)
    {
        nSavedRange = pProgress->GetRange();
        nSavedPosition = pProgress->GetPosition();
        strSavedText = pProgress->GetText() ? pProgress->GetText() : "";
        uint64_t nMaps = 0;
        for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
            nMaps += m_pgcs[i]->GetTimeMapSize();
        pProgress->SetText("Creating time map ... ");
        pProgress->SetRange(nMaps);
        pProgress->Advance(0);
    }

    const uint32_t nCount = m_pgcs.GetSize();
    PutBE16(pDest, WORD(nCount));
    PutBE32(pDest + 4, DWORD(nSize - 1));
    // Maps start right after the pointer array. Offsets are relative to pDest.
    size_t nOffset = TMAPTI_HEADER_SIZE + 4 * size_t(nCount);
    bool bOk = true;
    for (uint32_t i = 0; i < nCount && bOk; ++i)
    {
        PutBE32(pDest + TMAPTI_HEADER_SIZE + 4 * i, DWORD(nOffset));
        bOk = m_pgcs[i]->WriteTimeMap(log, pDest + nOffset, pProgress);
        nOffset += m_pgcs[i]->GetTimeMapSize();
    }

    if (pProgress)
    {
        pProgress->SetText(strSavedText);
        pProgress->SetRange(nSavedRange);
        pProgress->SetPosition(nSavedPosition);
    }
    return bOk;
}
