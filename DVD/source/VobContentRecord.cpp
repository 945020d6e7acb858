// Project records of VOB content: a domain with the source VOB sets it uses,
// its blocks, their ILVUs with the pristine ILVUs they came from, still
// pictures and (through the button records) the highlights.
//
// Records name a source VOB set by its index in the domain's list of sets
// and a pristine ILVU by its index in the pristine list, which is not stored:
// both sides build it from the list of sets (see BuildPristineList).

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/OldRecords.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

#include <memory>

namespace
{
// Load accepts exactly this version and refuses any other, while blocks and ILVUs also accept
// their older versions.
constexpr uint8_t kDomainRecordVersion = 1;

// Load accepts any version up to this one: records before version 2 have no pristine index, and
// records before version 3 have no interleaved byte.
constexpr uint8_t kBlockRecordVersion = 3;
constexpr uint8_t kBlockPristineVersion = 2;    // a pristine index after each ILVU
constexpr uint8_t kBlockInterleavedVersion = 3; // the interleaved flag

constexpr uint8_t kStillRecordVersion = 1;
constexpr uint8_t kStillConstant = 1; // written for earlier readers, not read back

// ILVU record versions and what each added.
constexpr uint8_t kIlvuRecordVersion = 10;
// Only version 1 is affected: the loading constructor resets m_bStock to 0 for that version alone,
// and versions 0 and 2 onward keep the stored byte.
constexpr uint8_t kIlvuNoStockVersion = 1;   // its stock byte means nothing
constexpr uint8_t kIlvuUopsVersion = 3;      // the user operations mask
constexpr uint8_t kIlvuSegmentsVersion = 4;  // usable button segments
constexpr uint8_t kIlvuNoPlayerVersion = 5;  // no more decoder records
constexpr uint8_t kIlvuCutsVersion = 6;      // sectors cut at either end
constexpr uint8_t kIlvuSerialVersion = 7;    // the serial number
constexpr uint8_t kIlvuStillVersion = 8;     // the still picture
constexpr uint8_t kIlvuHighlightVersion = 9; // segments keep their times
constexpr uint8_t kIlvuFlagsVersion = 10;    // the node flags
constexpr uint32_t kIlvuConstant = 12;       // written for earlier readers, not read back

// Serial numbers of ILVUs whose records are older than the serial number.
uint16_t g_wNextSerial = 0;

// Smallest records, to hold counts against the bytes left.
constexpr uint32_t kMinBlockRecordBytes = 1 + 1 + 2;
// The shortest ILVU layout: version, set index, VOB id, cell id, constant, stock byte and three
// counts at zero, 17 bytes in all. The flags byte is not counted because old versions lack it.
// Block loading passes this to CanHold so that an ILVU count the remaining bytes cannot carry is
// refused before any read.
constexpr uint32_t kMinIlvuRecordBytes = 1 + 2 + 2 + 1 + 4 + 1 + 2 + 2 + 2;
// Bounds the count of VOB set records that the domain loader will try to read.
constexpr uint32_t kMinVobDataRecordBytes = 1 + 4 + 1 + 1;
// A segment record is at least 39 bytes: a version byte, three dwords, a button count word and 24
// more bytes.
constexpr uint32_t kMinSegmentRecordBytes = 1 + 4 + 4 + 4 + 2 + 24;

// A linear search by pointer that returns the first match, or -1, so a null pSet matches a null
// entry. It stops at 0x10000, so any index it returns fits the 16-bit word that records write.
int FindSet(const CVobDataList& sets, const CVobData* pSet)
{
    for (int32_t i = 0; i < sets.GetSize() && i < 0x10000; ++i)
        if (sets[i] == pSet)
            return int(i);
    return -1;
}

// Index 0 is none; then, for every set in order, every ILVU of every block
// of its pristine domain, in block and angle order. A set storing its own
// pristine domain uses none of them: its blocks are what is being read.
void BuildPristineList(const CVobDataList& sets, const CVobData* pOwnSet, CGrowArray<CVobCell*>& list)
{
    // The list is cleared first so a caller can reuse it, and entry 0 (null) is what a stored
    // pristine index of 0 resolves to.
    list.SetSize(0);
    list.Add(nullptr);
    // With its own set the list holds only the none entry, so the only pristine index a block
    // record can validly carry is 0.
    if (pOwnSet != nullptr)
        return;
    // With one set of three single-angle pristine blocks the list is [none, b0, b1, b2], so the
    // ILVU of block 1 is stored as index 2.
    for (int32_t s = 0; s < sets.GetSize(); ++s)
    {
        const CAngleBlockList& pristine = sets[s]->GetPristineBlocks();
        for (uint32_t b = 0; b < pristine.GetBlockCount(); ++b)
        {
            const CAngleBlock* pBlock = pristine.GetBlock(b);
            for (uint32_t a = 0; a < pBlock->GetIlvuCount(); ++a)
                list.Add(pBlock->GetIlvu(a));
        }
    }
}

// Every refused record is logged under the same error code, whatever field caused the refusal.
void ReportUnexpected(CDvdLog& log, const CString& location)
{
    log.ReportError(kUnexpectedArchiveContent, location);
}
} // namespace

// ---- Still picture ------------------------------------------------------------------

CStillSource::CStillSource(CVobData* pVobData) : m_pVobData(pVobData)
{
    // Takes a reference on the set; a null set is allowed and takes none.
    if (m_pVobData)
        m_pVobData->AddRef();
}

// Layout: version, constant, navigation sector, first reference end, picture sectors and set
// index, 16 bytes. If the set is not in the list, nothing is written.
bool CStillSource::Store(CDvdLog& log, CProjectWriter& writer, const CVobDataList& sets) const
{
    const int nSet = FindSet(sets, m_pVobData);
    if (nSet < 0)
    {
        log.ReportError("Can't find source data", DVD_LOCATION);
        return false;
    }
    WriteByte(writer, kStillRecordVersion);
    WriteByte(writer, kStillConstant);
    WriteDword(writer, m_dwNavSector);
    WriteDword(writer, m_dwFirstRefEnd);
    WriteDword(writer, m_dwPictureSectors);
    WriteWord(writer, uint16_t(nSet));
    return writer.IsOk();
}

// Everything is read into locals first, so no object is created until the whole record has passed.
// The constant is read and discarded, and the version must equal 1 exactly.
CStillSource* CStillSource::Load(CDvdLog& log, CProjectReader& reader, const CVobDataList& sets)
{
    uint8_t nVersion = 0;
    uint8_t nConstant = 0;
    uint32_t values[3] = {};
    uint16_t nSet = 0;
    bool bOk = ReadByte(reader, nVersion) && nVersion == kStillRecordVersion && ReadByte(reader, nConstant);
    // The three dwords are read in the order Store wrote them: navigation sector, first reference
    // end, picture sector count.
    for (uint32_t& dwValue : values)
        bOk = bOk && ReadDword(reader, dwValue);
    // The set index must lie inside the list: index 1 against a list of one set is refused.
    if (!bOk || !ReadWord(reader, nSet) || nSet >= uint32_t(sets.GetSize()))
    {
        ReportUnexpected(log, DVD_LOCATION);
        return nullptr;
    }
    CStillSource* pStill = new CStillSource(sets[nSet]);
    pStill->m_dwNavSector = values[0];
    pStill->m_dwFirstRefEnd = values[1];
    pStill->m_dwPictureSectors = values[2];
    return pStill;
}

// ---- ILVU -----------------------------------------------------------------------------

bool CVobCell::Store(CDvdLog& log, CProjectWriter& writer, const CVobDataList& sets) const
{
    // A cell whose set is not in the list cannot be named by an index, so it is refused before any
    // byte is written.
    const int nSet = FindSet(sets, m_pVobData);
    if (nSet < 0)
    {
        log.ReportError("Can't find source data", DVD_LOCATION);
        return false;
    }
    // The record's counts are 16-bit: a cell edited beyond them cannot be
    // stored faithfully.
    if (m_sourceVobus.GetSize() > 0xFFFF || m_sourcePieces.GetSize() > 0xFFFF || m_segments.GetSize() > 0xFFFF)
    {
        log.ReportError(FormatString("Too many VOBUs in cell %u/%u to store.", unsigned(m_wVobId), unsigned(m_nCellId)),
                        DVD_LOCATION);
        return false;
    }
    // The fields follow in the order the loading constructor reads them: version, flags, set
    // index, VOB id, cell id, constant, stock byte, the VOBU list, the piece ranges, the segments,
    // the user operations mask, both cuts, the serial number, a has-still byte and then the still
    // record.
    WriteByte(writer, kIlvuRecordVersion);
    WriteByte(writer, GetFlags());
    WriteWord(writer, uint16_t(nSet));
    WriteWord(writer, m_wVobId);
    WriteByte(writer, m_nCellId);
    WriteDword(writer, kIlvuConstant);
    WriteByte(writer, m_bStock);
    WriteWord(writer, uint16_t(m_sourceVobus.GetSize()));
    for (int32_t i = 0; i < m_sourceVobus.GetSize(); ++i)
        WriteDword(writer, m_sourceVobus[i]);
    WriteWord(writer, uint16_t(m_sourcePieces.GetSize()));
    for (uint32_t i = 0; i < m_sourcePieces.GetSize(); ++i)
    {
        WriteDword(writer, m_sourcePieces[i]->m_dwFirstSector);
        WriteDword(writer, m_sourcePieces[i]->m_dwLastSector);
    }
    WriteWord(writer, uint16_t(m_segments.GetSize()));
    for (uint32_t i = 0; i < m_segments.GetSize(); ++i)
        if (!m_segments[i]->Store(log, writer))
            return false;
    WriteDword(writer, m_uops.GetMask());
    WriteDword(writer, m_dwCutAtStart);
    WriteDword(writer, m_dwCutAtEnd);
    WriteWord(writer, m_wSerial);
    // This writes 0 or 1, but the loader treats any nonzero byte as a still record that follows.
    WriteByte(writer, m_pStill != nullptr ? 1 : 0);
    if (m_pStill != nullptr && !m_pStill->Store(log, writer, sets))
        return false;
    // The write helpers return nothing, so this single check at the end catches any write that
    // failed along the way.
    return writer.IsOk();
}

// The constructor cannot return a failure: on bad input it logs and returns early, leaving a
// partly filled cell, and Load detects this through the log and the reader.
CVobCell::CVobCell(CDvdLog& log, CProjectReader& reader, const CVobDataList& sets, CAngleBlock* pParent)
    : CDvdObject(DVDNODE_VOB_CELL, pParent)
{
    // The navigation state is reset before any read, so it is also reset after an early return.
    ResetFirstNav();
    ResetLastNav();
    uint8_t nVersion = 0;
    uint8_t nFlags = 0;
    uint16_t nSet = 0;
    uint32_t dwConstant = 0;
    // Versions above the current one are refused; every older version is accepted and handled
    // field by field below.
    bool bOk = ReadByte(reader, nVersion) && nVersion <= kIlvuRecordVersion;
    // The flags byte exists only from version 10; older records leave nFlags at 0.
    if (bOk && nVersion >= kIlvuFlagsVersion)
        bOk = ReadByte(reader, nFlags);
    // The set index is checked against the list before sets[nSet] is used.
    bOk = bOk && ReadWord(reader, nSet) && nSet < uint32_t(sets.GetSize()) && ReadWord(reader, m_wVobId) &&
          ReadByte(reader, m_nCellId) && ReadDword(reader, dwConstant) && ReadByte(reader, m_bStock);
    if (!bOk)
    {
        ReportUnexpected(log, DVD_LOCATION);
        return;
    }
    m_pVobData = sets[nSet];
    if (m_pVobData)
        m_pVobData->AddRef();
    if (nVersion == kIlvuNoStockVersion)
        m_bStock = 0;

    uint16_t nCount = 0;
    // CanHold refuses a count whose 4-byte entries cannot fit in the bytes left, so a damaged
    // count cannot drive tens of thousands of reads.
    bOk = ReadWord(reader, nCount) && reader.CanHold(nCount, 4);
    for (uint16_t i = 0; bOk && i < nCount; ++i)
    {
        uint32_t dwSector = 0;
        bOk = ReadDword(reader, dwSector);
        m_sourceVobus.Add(dwSector);
    }
    bOk = bOk && ReadWord(reader, nCount) && reader.CanHold(nCount, 8);
    for (uint16_t i = 0; bOk && i < nCount; ++i)
    {
        uint32_t dwFirst = 0;
        uint32_t dwLast = 0;
        bOk = ReadDword(reader, dwFirst) && ReadDword(reader, dwLast);
        m_sourcePieces.Add(new CVobCellPiece{dwFirst, dwLast});
    }
    // Each segment record is at least 39 bytes, so the count is held against that size.
    bOk = bOk && ReadWord(reader, nCount) && reader.CanHold(nCount, kMinSegmentRecordBytes);
    for (uint16_t i = 0; bOk && i < nCount; ++i)
    {
        CButtonSegment* pSegment = CButtonSegment::Load(log, reader, this);
        bOk = pSegment != nullptr;
        if (bOk)
            m_segments.Add(pSegment);
    }

    // The first versions kept records of the decoder objects of their time.
    if (bOk && nVersion < kIlvuNoPlayerVersion)
    {
        uint8_t bPresent = 0;
        // The decoder records are read through their loaders only to move past their bytes; the
        // results are not kept.
        bOk = ReadByte(reader, bPresent) && (bPresent == 0 || MPEGVideoSource::Load(log, reader)) &&
              ReadByte(reader, bPresent) && (bPresent == 0 || MPEGVideoParser::Load(log, reader));
    }
    uint32_t dwUops = 0;
    uint8_t bStill = 0;
    // Before version 3 dwUops stays 0 here and is filled from the first navigation pack further
    // down.
    if (bOk && nVersion >= kIlvuUopsVersion)
        bOk = ReadDword(reader, dwUops);
    uint32_t dwCutAtStart = 0;
    uint32_t dwCutAtEnd = 0;
    if (bOk && nVersion >= kIlvuCutsVersion)
        bOk = ReadDword(reader, dwCutAtStart) && ReadDword(reader, dwCutAtEnd);
    // Records older than version 6 leave both cuts at 0.
    m_dwCutAtStart = dwCutAtStart;
    m_dwCutAtEnd = dwCutAtEnd;
    // Records older than version 7 take the shared counter instead: two such records loaded in
    // turn get n and n+1, wrapping at 65536.
    if (bOk && nVersion >= kIlvuSerialVersion)
        bOk = ReadWord(reader, m_wSerial);
    else if (bOk)
        m_wSerial = g_wNextSerial++;
    // Older records have no has-still byte, so bStill stays 0 and no still record is read.
    if (bOk && nVersion >= kIlvuStillVersion)
        bOk = ReadByte(reader, bStill);
    if (bOk && bStill != 0)
    {
        m_pStill = CStillSource::Load(log, reader, sets);
        bOk = m_pStill != nullptr;
    }
    if (!bOk)
    {
        // The segment and still loaders may already have logged their own error; this keeps the
        // log to a single error.
        if (!log.HasError())
            ReportUnexpected(log, DVD_LOCATION);
        return;
    }

    // What a record keeps of the source also stands for the last export.
    m_outputVobus = m_sourceVobus;
    // The pieces are copied into new objects, so the source and output lists never share a piece.
    for (uint32_t i = 0; i < m_sourcePieces.GetSize(); ++i)
        m_outputPieces.Add(new CVobCellPiece(*m_sourcePieces[i]));

    // Older records lack what the source's navigation packs still hold.
    if (nVersion < kIlvuUopsVersion)
        dwUops = FirstPci().GetVobuUopCtl();
    m_uops.SetMask(dwUops);
    // Segments stored before version 4 are discarded, and ParseButtons rebuilds them from the
    // navigation packs.
    if (nVersion < kIlvuSegmentsVersion)
    {
        m_segments.RemoveAll();
        if (!ParseButtons(log, true, nullptr))
        {
            // A cancelled parse is not reported as unexpected content.
            if (!log.HasError() && !log.IsCancelled())
                ReportUnexpected(log, DVD_LOCATION);
            return;
        }
    }
    else if (nVersion < kIlvuHighlightVersion)
    {
        // Versions 4 to 8 keep their segments but take their times from the highlight of each
        // segment's first VOBU, relative to that VOBU's start. A segment whose pack cannot be read
        // keeps its stored values.
        for (uint32_t i = 0; i < m_segments.GetSize(); ++i)
        {
            CButtonSegment* pSegment = m_segments[i];
            PciPacket pci;
            if (ReadNavPack(pci, pSegment->GetFirstVobu()))
                pSegment->SetFromHli(pci, pci.GetVobuSPtm());
        }
    }
    // Flags are applied only once the whole record has loaded, so every early return leaves them
    // unset.
    SetFlags(nFlags);
}

// Success is judged from the log and the reader; on an error, a cancellation or a failed reader,
// the unique_ptr deletes the half-built cell. An error already in the log before the call also
// makes this return null.
CVobCell* CVobCell::Load(CDvdLog& log, CProjectReader& reader, const CVobDataList& sets, CAngleBlock* pParent)
{
    std::unique_ptr<CVobCell> pIlvu(new CVobCell(log, reader, sets, pParent));
    if (log.IsCancelled() || log.HasError() || !reader.IsOk())
        return nullptr;
    return pIlvu.release();
}

// ---- Block ------------------------------------------------------------------------------

bool CAngleBlock::Store(CDvdLog& log, CProjectWriter& writer, const CVobDataList& sets,
                        const CGrowArray<CVobCell*>& pristine) const
{
    // Layout: version, flags, ILVU count, then each ILVU record followed by its pristine index
    // word, and finally the interleaved byte.
    WriteByte(writer, kBlockRecordVersion);
    WriteByte(writer, GetFlags());
    WriteWord(writer, uint16_t(m_ilvus.GetSize()));
    for (uint32_t a = 0; a < m_ilvus.GetSize(); ++a)
    {
        if (!m_ilvus[a]->Store(log, writer, sets))
            return false;
        // A pristine ILVU outside the list (the stock cell of a hidden
        // block) is stored as none.
        const CVobCell* pPristine = GetPristine(a);
        uint16_t nPristine = 0;
        // The search starts at 1 because 0 means none, and it stops below 0x10000 so the index
        // fits the word. With the list [none, p0, p1, p2], an ILVU whose pristine is p1 writes 2.
        for (int32_t i = 1; pPristine != nullptr && i < pristine.GetSize() && i < 0x10000; ++i)
        {
            if (pristine[i] == pPristine)
            {
                nPristine = uint16_t(i);
                break;
            }
        }
        WriteWord(writer, nPristine);
    }
    WriteByte(writer, m_bInterleaved);
    return writer.IsOk();
}

bool CAngleBlock::Load(CDvdLog& log, CProjectReader& reader, const CGrowArray<CVobCell*>& pristine,
                       const CVobDataList& sets, CDvdProgress*)
{
    // Cleared first, and again on each failure below, so a refused record leaves the block with no
    // ILVUs.
    Clear();
    uint8_t nVersion = 0;
    uint8_t nFlags = 0;
    uint16_t nCount = 0;
    // Refuses a newer version, a node that is not an angle block, and an ILVU count the remaining
    // bytes cannot hold at 17 bytes each.
    if (!ReadByte(reader, nVersion) || nVersion > kBlockRecordVersion || GetKind() != DVDNODE_ANGLE_BLOCK ||
        !ReadByte(reader, nFlags) || !ReadWord(reader, nCount) || !reader.CanHold(nCount, kMinIlvuRecordBytes))
    {
        ReportUnexpected(log, DVD_LOCATION);
        return false;
    }
    for (uint16_t a = 0; a < nCount; ++a)
    {
        CVobCell* pIlvu = CVobCell::Load(log, reader, sets, this);
        if (pIlvu == nullptr)
        {
            Clear();
            return false;
        }
        uint16_t nPristine = 0;
        // Records before version 2 carry no index, so nPristine stays 0 and the ILVU gets no
        // pristine.
        bool bOk = nVersion < kBlockPristineVersion ||
                   (ReadWord(reader, nPristine) && nPristine < uint32_t(pristine.GetSize()));
        // A second angle with the ids of another is not a block the program
        // could have written.
        bOk = bOk && !log.IsCancelled() && !log.HasError() && AddCell(pIlvu, pristine[nPristine]);
        if (!bOk)
        {
            if (!log.HasError() && !log.IsCancelled())
                ReportUnexpected(log, DVD_LOCATION);
            // The ILVU did not enter the block, so Clear would not reach it; it is deleted here.
            delete pIlvu;
            Clear();
            return false;
        }
    }
    // Records before version 3 have no interleaved byte: a block of more than one angle is taken
    // as interleaved.
    uint8_t bInterleaved = nCount > 1 ? 1 : 0;
    if (nVersion >= kBlockInterleavedVersion && !ReadByte(reader, bInterleaved))
    {
        ReportUnexpected(log, DVD_LOCATION);
        Clear();
        return false;
    }
    // Any nonzero byte means interleaved.
    m_bInterleaved = bInterleaved != 0;
    SetFlags(nFlags);
    return true;
}

// ---- Domain --------------------------------------------------------------------------------

bool CAngleBlockList::Store(CDvdLog& log, CProjectWriter& writer, CVobData* pOwnSet) const
{
    // The set list is either the own set alone or the sets gathered by CollectVobData, and its
    // order fixes every set and pristine index written below.
    CVobDataList sets;
    if (pOwnSet != nullptr)
        sets.Add(pOwnSet);
    else
        CollectVobData(sets);
    // Both counts are written as 16-bit words.
    if (sets.GetSize() > 0xFFFF || m_blocks.GetSize() > 0xFFFF)
    {
        ReportUnexpected(log, DVD_LOCATION);
        return false;
    }
    WriteByte(writer, kDomainRecordVersion);
    WriteByte(writer, GetFlags());
    // No set records are written for the own set: the loader builds the same one-set list from
    // pOwnSet.
    if (pOwnSet == nullptr)
    {
        WriteWord(writer, uint16_t(sets.GetSize()));
        for (int32_t i = 0; i < sets.GetSize(); ++i)
            if (!sets[i]->Store(log, writer))
                return false;
    }
    if (!m_streams.Store(writer))
        return false;
    CGrowArray<CVobCell*> pristine;
    // This is built from the same sets in the same order as in Load, so the indices each side uses
    // agree.
    BuildPristineList(sets, pOwnSet, pristine);
    WriteWord(writer, uint16_t(m_blocks.GetSize()));
    for (uint32_t b = 0; b < m_blocks.GetSize(); ++b)
        if (!m_blocks[b]->Store(log, writer, sets, pristine))
            return false;
    return writer.IsOk();
}

bool CAngleBlockList::Load(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress, CVobData* pOwnSet)
{
    uint8_t nVersion = 0;
    if (!ReadByte(reader, nVersion) || nVersion != kDomainRecordVersion)
    {
        ReportUnexpected(log, DVD_LOCATION);
        return false;
    }
    // The domain is emptied only after the version has passed, and the maps are marked stale
    // because the blocks they describe are being replaced.
    RemoveAll();
    m_bMapsValid = 0;
    uint8_t nFlags = 0;
    if (!ReadByte(reader, nFlags) || GetKind() != DVDNODE_ANGLE_BLOCK_LIST)
    {
        ReportUnexpected(log, DVD_LOCATION);
        return false;
    }

    CVobDataList sets;
    if (pOwnSet != nullptr)
    {
        sets.Add(pOwnSet);
    }
    else
    {
        uint16_t nSets = 0;
        if (!ReadWord(reader, nSets) || !reader.CanHold(nSets, kMinVobDataRecordBytes))
        {
            ReportUnexpected(log, DVD_LOCATION);
            return false;
        }
        for (uint16_t i = 0; i < nSets; ++i)
        {
            // A failed set load returns without a report of its own here.
            CVobData* pSet = CVobData::Load(log, reader, pProgress);
            if (pSet == nullptr || log.IsCancelled() || log.HasError())
                return false;
            sets.Add(pSet);
        }
    }
    CGrowArray<CVobCell*> pristine;
    // With pOwnSet this list is only [none], matching what Store built.
    BuildPristineList(sets, pOwnSet, pristine);

    uint16_t nBlocks = 0;
    if (!m_streams.Load(reader))
        return false;
    if (!ReadWord(reader, nBlocks) || !reader.CanHold(nBlocks, kMinBlockRecordBytes))
    {
        ReportUnexpected(log, DVD_LOCATION);
        RemoveAll();
        return false;
    }
    for (uint16_t b = 0; b < nBlocks; ++b)
    {
        // The block is added before it loads, so the RemoveAll below also removes a partly loaded
        // block.
        CAngleBlock* pBlock = new CAngleBlock(nullptr, nullptr, this);
        AddBlock(pBlock);
        if (!pBlock->Load(log, reader, pristine, sets, pProgress))
        {
            RemoveAll();
            return false;
        }
        // Progress advances by the bytes read after each block, ending at the record's full size.
        if (pProgress != nullptr)
            pProgress->SetPosition(reader.GetTransferred());
    }
    // Flags are set last, only once every block has loaded.
    SetFlags(nFlags);
    if (pProgress != nullptr)
        pProgress->SetPosition(reader.GetTransferred());
    return true;
}
