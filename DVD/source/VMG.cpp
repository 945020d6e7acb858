/*
 * Implements the Video Manager node, its title table, its text data and the helpers that find,
 * copy, store and load parental records. Each disc title entry keeps a flag byte in a parallel
 * array. Renumbering keeps entries in step when titles or title sets are inserted or deleted, and
 * ResolveTitle follows an entry through the disc to a title-set title. CVmg forwards modification
 * state, validation, invalidation and notices to the menu domain, language units, first-play PGC
 * and title table. Its tree children are the optional first play, then the units, then the title
 * table. Assignment copies blocks through one block map so the copied PGCs play the copied blocks.
 */
#include "DVD/source/VMG.h"

#include "DVD/source/DVD.h"
#include "DVD/source/DVDTypes.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/OrphanBlocks.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/Validator.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

// A linear scan that skips null slots and answers the first match, so a duplicated country is
// found at its lower index.
int FindParentalRecord(const CParentalRecordArray& records, uint16_t nCountry)
{
    for (uint32_t i = 0; i < records.GetSize(); ++i)
    {
        const CParentalRecord* pRecord = records[i];
        if (pRecord != nullptr && pRecord->nCountry == nCountry)
            return static_cast<int>(i);
    }
    return -1;
}

void CopyParentalRecords(CParentalRecordArray& dst, const CParentalRecordArray& src)
{
    // Without this guard RemoveAll would empty src before anything was copied from it.
    if (&dst == &src)
        return;
    dst.RemoveAll();
    for (uint32_t i = 0; i < src.GetSize(); ++i)
    {
        const CParentalRecord* pRecord = src[i];
        // A null slot is copied as null so the indices of dst line up with those of src.
        dst.Add(pRecord != nullptr ? new CParentalRecord(*pRecord) : nullptr);
    }
}

bool StoreParentalRecords(CProjectWriter& writer, const CParentalRecordArray& records)
{
    // The count comes first so the load knows how many 18-byte records follow.
    WriteDword(writer, records.GetSize());
    // A null slot is written as a zeroed record (country 0, all eight masks 0). This keeps the
    // stream at exactly count × 18 bytes: 2 for the country plus 8 × 2 for the masks.
    static const CParentalRecord kEmpty;
    for (uint32_t i = 0; i < records.GetSize(); ++i)
    {
        const CParentalRecord& record = records[i] != nullptr ? *records[i] : kEmpty;
        WriteWord(writer, record.nCountry);
        for (uint16_t nMask : record.masks)
            WriteWord(writer, nMask);
    }
    // Write errors are checked only here, once every word has been written.
    return writer.IsOk();
}

bool LoadParentalRecords(CDvdLog& log, CProjectReader& reader, CParentalRecordArray& records)
{
    uint32_t nCount = 0;
    // The count is checked against the bytes left before anything is allocated or removed. For
    // example, a count of 3 needs 54 bytes, and fewer makes the load fail with the old records
    // still in place.
    if (!ReadDword(reader, nCount) || !reader.CanHold(nCount, CParentalRecord::kStoredSize))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    // Existing records go only after the count is accepted. A record cut short further on leaves
    // the array holding just the records read so far.
    records.RemoveAll();
    for (uint32_t i = 0; i < nCount; ++i)
    {
        CParentalRecord record;
        bool bOk = ReadWord(reader, record.nCountry);
        for (uint16_t& nMask : record.masks)
            bOk = bOk && ReadWord(reader, nMask);
        if (!bOk)
        {
            log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
            return false;
        }
        // A record is heap-copied only after all 18 bytes of it were read.
        records.Add(new CParentalRecord(record));
    }
    return true;
}

// ---- CVmgTitles ------------------------------------------------------------------

CVmgTitles::CVmgTitles(CDvdObject* pParentVmg) : CDvdObject(DVDNODE_VMG_TITLES, pParentVmg)
{
}

bool CVmgTitles::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    // Checks the table node itself, then each entry through its kind-1 reference. The call comes
    // before `||`, so every check runs even after one has reported.
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_entries.GetSize(); ++i)
        bReported = validator.Check(GetTitleReference(i), messages) || bReported;
    return bReported;
}

void CVmgTitles::Notify(CDvdObject*, int nCode, intptr_t, intptr_t)
{
    // Only the clear-marks notice matters here; it zeroes the per-entry flag bytes.
    if (nCode == DVDNOTICE_CLEAR_MARKS)
        ClearFlags();
}

void CVmgTitles::AddEntry(const CVmgTitleEntry& entry)
{
    // A zero flag is appended with every entry, which keeps m_flags exactly as long as m_entries.
    m_entries.Add(new CVmgTitleEntry(entry));
    m_flags.Add(0);
}

void CVmgTitles::ClearFlags()
{
    for (int32_t i = 0; i < m_flags.GetSize(); ++i)
        m_flags[i] = 0;
}

void CVmgTitles::RemoveAll()
{
    m_entries.RemoveAll();
    // Shrinking to zero and then FreeExtra also releases the flag storage, not just the count.
    m_flags.SetSize(0);
    m_flags.FreeExtra();
}

void CVmgTitles::CopyFrom(const CVmgTitles& src)
{
    if (this == &src)
        return;
    // The entries are deep-copied, so the two tables never share entry objects.
    m_entries.RemoveAll();
    for (uint32_t i = 0; i < src.m_entries.GetSize(); ++i)
        m_entries.Add(new CVmgTitleEntry(*src.m_entries[i]));
    m_flags = src.m_flags;
    // The base assignment comes last and carries the node's flags and identity.
    CDvdObject::operator=(src);
}

namespace
{
// One 0-based index under a renumbering of the 1-based numbers from nFirst;
// answers whether it changed.
bool RenumberIndex(BYTE& nIndex, int nFirst, int nDelta)
{
    // The stored index is 0-based, while nFirst counts from 1.
    const int nNumber = nIndex + 1;
    if (nNumber < nFirst)
        return false;
    // With a negative delta, numbers nFirst to nFirst - nDelta - 1 are the deleted ones. For
    // example, nFirst 3 and nDelta -2 make number 3 (index 2) VMGTITLE_UNDEFINED, and number 5
    // (index 4) becomes index 2. A delta of zero or more just shifts every number from nFirst.
    if (nDelta >= 0 || nNumber >= nFirst - nDelta)
        nIndex = BYTE(nIndex + nDelta);
    else
        nIndex = VMGTITLE_UNDEFINED;
    return true;
}
} // namespace

bool CVmgTitles::RenumberTitles(int nKind, int nFirst, int nDelta, int nLimit)
{
    // Any other kind of retarget leaves the table untouched.
    if (nKind != RETARGET_VTS_TITLE && nKind != RETARGET_TITLE_SET)
        return false;
    bool bChanged = false;
    for (uint32_t i = 0; i < m_entries.GetSize(); ++i)
    {
        CVmgTitleEntry& entry = *m_entries[i];
        bool bEntryChanged = false;
        if (nKind == RETARGET_VTS_TITLE)
        {
            // Titles are renumbered only for entries in title set nLimit; nLimit is 1-based, hence
            // nLimit - 1. Undefined titles are skipped so 255 is never shifted.
            if (entry.nTitle != VMGTITLE_UNDEFINED && entry.nVts == nLimit - 1)
                bEntryChanged = RenumberIndex(entry.nTitle, nFirst, nDelta);
        }
        else if (entry.nVts != VMGTITLE_UNDEFINED && entry.nVts + 1 <= nLimit)
        {
            // Only title sets numbered up to nLimit are moved, and undefined ones are skipped.
            bEntryChanged = RenumberIndex(entry.nVts, nFirst, nDelta);
        }
        if (bEntryChanged)
        {
            // The node is marked modified once per changed entry.
            SetModified();
            bChanged = true;
        }
    }
    return bChanged;
}

CDvdReference CVmgTitles::ResolveTitle(uint16_t nTitle, CString& strMessage) const
{
    // The checks run from the outside in: table size, then title set, then title. The first
    // failure fills strMessage and returns a null reference.
    if (nTitle >= m_entries.GetSize())
    {
        strMessage = FormatString("Reference to VMG title %d while there are only %d title(s)", nTitle + 1,
                                  int(m_entries.GetSize()));
        return CDvdReference();
    }
    const CVmgTitleEntry& entry = *m_entries[nTitle];
    const CDvd* pDvd = GetDvd();
    if (entry.nVts == VMGTITLE_UNDEFINED)
    {
        strMessage = "Reference to undefined VTS. Was it deleted?";
        return CDvdReference();
    }
    // Without a disc the count is 0, so the next check fails and pDvd is never dereferenced as
    // null below.
    const unsigned nVtsCount = pDvd != nullptr ? pDvd->GetVtsCount() : 0;
    if (entry.nVts >= nVtsCount)
    {
        strMessage = FormatString("Reference to VTS %d while there are only %d Video Title Set(s) in this DVD",
                                  entry.nVts + 1, int(nVtsCount));
        return CDvdReference();
    }
    if (entry.nTitle == VMGTITLE_UNDEFINED)
    {
        strMessage = "Reference to undefined title. Was it deleted?";
        return CDvdReference();
    }
    const CVtsTitles& titles = pDvd->GetVts(entry.nVts)->GetTitles();
    if (entry.nTitle >= titles.GetTitleCount())
    {
        strMessage = FormatString("Reference to Title %d in VTS %d while there are only %d Title(s) in the VTS",
                                  entry.nTitle + 1, entry.nVts + 1, int(titles.GetTitleCount()));
        return CDvdReference();
    }
    // The reference points at the title-set title itself, with both extra values 0.
    return CDvdReference(titles.GetTitle(entry.nTitle), 0, 0);
}

// ---- CTextData -------------------------------------------------------------------

CTextData::CTextData(const CTextData& src)
{
    *this = src;
}

// The copy constructor delegates here, which relies on a default-constructed object having a null
// payload and a zero length.
CTextData& CTextData::operator=(const CTextData& src)
{
    if (this == &src)
        return *this;
    memcpy(m_header, src.m_header, sizeof(m_header));
    m_nByte = src.m_nByte;
    m_nPayloadLength = src.m_nPayloadLength;
    // The old payload is released first. A zero length then leaves it null, so memcpy never reads
    // a null source.
    m_payload.reset();
    if (m_nPayloadLength > 0)
    {
        m_payload.reset(new BYTE[m_nPayloadLength]);
        memcpy(m_payload.get(), src.m_payload.get(), m_nPayloadLength);
    }
    return *this;
}

void CTextData::Clear()
{
    // Only the payload goes; the header bytes and m_nByte are kept.
    m_payload.reset();
    m_nPayloadLength = 0;
}

// ---- CVmg ------------------------------------------------------------------------

CVmg::CVmg(CDvd* pDvd) : CDvdObject(DVDNODE_VMG, pDvd), m_menuDomain(this, true), m_languageUnits(this), m_titles(this)
{
}

CVmg::~CVmg()
{
    // Clear releases the owned PGC, text data, blocks, units and entries.
    Clear();
}

CVmg& CVmg::operator=(const CVmg& src)
{
    if (this == &src)
        return *this;
    // Clear resets the header values and empties the parts, so a part the source lacks stays
    // absent after the copy.
    Clear();
    m_nCategory = src.m_nCategory;
    m_nVolumes = src.m_nVolumes;
    m_nVolumeNumber = src.m_nVolumeNumber;
    m_nSide = src.m_nSide;
    m_nPosCode = src.m_nPosCode;
    // The copies of the PGCs play the copies of the blocks.
    CBlockMap blockMap;
    // The menu domain must be assigned first. That fills blockMap before the first-play PGC and
    // the language units, which are copied through it.
    m_menuDomain.Assign(src.m_menuDomain, &blockMap);
    if (src.m_pFirstPlay)
        m_pFirstPlay.reset(new CPgc(*src.m_pFirstPlay, &blockMap, this));
    if (src.m_pTextData)
        m_pTextData.reset(new CTextData(*src.m_pTextData));
    m_languageUnits.Assign(src.m_languageUnits, &blockMap);
    m_titles.CopyFrom(src.m_titles);
    // The parental records are replaced explicitly, because Clear leaves them in place.
    CopyParentalRecords(m_parentalRecords, src.m_parentalRecords);
    // Identity and flags are copied last. The parent stays this object's own, as VMG_test shows.
    CDvdObject::operator=(src);
    return *this;
}

bool CVmg::IsModified() const
{
    // The text data and parental records have no modified state of their own here.
    return CDvdObject::IsModified() || m_menuDomain.IsModified() || m_languageUnits.IsModified() ||
           (m_pFirstPlay && m_pFirstPlay->IsModified()) || m_titles.IsModified();
}

void CVmg::ClearModified()
{
    CDvdObject::ClearModified();
    m_menuDomain.ClearModified();
    m_languageUnits.ClearModified();
    if (m_pFirstPlay)
        m_pFirstPlay->ClearModified();
    m_titles.ClearModified();
}

bool CVmg::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    // Every part is validated, even after an earlier one has reported.
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    bReported = m_menuDomain.Validate(validator, messages) || bReported;
    bReported = m_languageUnits.Validate(validator, messages) || bReported;
    if (m_pFirstPlay)
        bReported = m_pFirstPlay->Validate(validator, messages) || bReported;
    bReported = m_titles.Validate(validator, messages) || bReported;
    return bReported;
}

void CVmg::Invalidate()
{
    m_menuDomain.Invalidate();
    m_languageUnits.Invalidate();
    if (m_pFirstPlay)
        m_pFirstPlay->Invalidate();
    m_titles.Invalidate();
}

void CVmg::Notify(CDvdObject* pSender, int nCode, intptr_t a, intptr_t b)
{
    // This answers an is-in-tree query aimed at this node by setting the byte that a points to,
    // and stops the notice here.
    if (nCode == DVDNOTICE_IS_IN_TREE && pSender == this)
    {
        *reinterpret_cast<uint8_t*>(a) = 1;
        return;
    }
    // Only the mark bit is cleared; the modified bit survives.
    if (nCode == DVDNOTICE_CLEAR_MARKS)
        SetFlags(static_cast<uint8_t>(GetFlags() & ~DVDFLAG_MARK));
    // Every notice goes to all parts, including the menu domain, which is not a tree child.
    m_menuDomain.Notify(pSender, nCode, a, b);
    m_languageUnits.Notify(pSender, nCode, a, b);
    if (m_pFirstPlay)
        m_pFirstPlay->Notify(pSender, nCode, a, b);
    m_titles.Notify(pSender, nCode, a, b);
}

unsigned CVmg::GetChildCount() const
{
    // The count is the optional first play, the units, and one for the title table. For example,
    // two units without a first play make 3 children, and with one they make 4.
    return (m_pFirstPlay ? 1u : 0u) + m_languageUnits.GetUnitCount() + 1u;
}

CDvdObject* CVmg::GetChild(unsigned nIndex) const
{
    if (m_pFirstPlay)
    {
        if (nIndex == 0)
            return m_pFirstPlay.get();
        // With a first play present, the remaining indices shift down by one.
        --nIndex;
    }
    if (nIndex < m_languageUnits.GetUnitCount())
        return m_languageUnits.GetUnit(nIndex);
    if (nIndex == m_languageUnits.GetUnitCount())
        return const_cast<CVmgTitles*>(&m_titles);
    return nullptr;
}

CString CVmg::GetChildName(unsigned nIndex) const
{
    if (m_pFirstPlay)
    {
        if (nIndex == 0)
            return CString("First Play");
        --nIndex;
    }
    if (nIndex < m_languageUnits.GetUnitCount())
    {
        BYTE code[2];
        m_languageUnits.GetUnit(nIndex)->GetLanguageBytes(code);
        // The label comes from GetLanguageCodeText. A code that is not two letters gives "Menus "
        // in VMG_test.
        return FormatString("Menus %s", GetLanguageCodeText(code[0], code[1]));
    }
    if (nIndex == m_languageUnits.GetUnitCount())
        return CString("VMG Titles");
    return CString();
}

void CVmg::Clear()
{
    m_nCategory = 0;
    m_nVolumes = 1;
    m_nVolumeNumber = 1;
    m_nSide = 1;
    m_nPosCode = 0;
    // The node is marked modified even though its parts are emptied.
    SetModified();
    m_pFirstPlay.reset();
    m_pTextData.reset();
    m_menuDomain.RemoveAll();
    m_languageUnits.SetModified();
    m_languageUnits.RemoveAll();
    m_titles.RemoveAll();
}

void CVmg::RemoveOrphanMenuBlocks()
{
    // Every menu block starts out unplayed, then each block that a unit's PGCs or the first play
    // reaches is marked played. Only blocks still unplayed are removed.
    MarkBlocksUnplayed(m_menuDomain);
    for (uint32_t u = 0; u < m_languageUnits.GetUnitCount(); ++u)
        MarkBlocksPlayed(*m_languageUnits.GetUnit(u));
    if (m_pFirstPlay)
        MarkBlocksPlayed(*m_pFirstPlay);
    // The units' streams are disabled only when the removal empties the domain completely.
    if (RemoveUnplayedBlocks(m_menuDomain) && m_menuDomain.GetBlockCount() == 0)
        DisableAllStreams(m_languageUnits);
}
