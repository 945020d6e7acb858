/*
 * Keeps the angle blocks of a DVD domain: each CAngleBlock holds the ILVU cells of one block, one
 * per angle, plus a parallel list of pristine ILVUs, and CAngleBlockList holds the blocks of one
 * menu or title domain with its stream set. The list builds per-PGC maps from logical to physical
 * audio and subpicture streams out of the owner's PGC tables, and each block caches the masks it
 * gets from them to size its output. Pristine entries hold a reference on their VOB set, taken in
 * AddPristine and dropped in ReleasePristine, so every change to the pristine list goes through
 * those helpers. Edits that change streams invalidate both the list's maps and every block's
 * cached masks. Sizes, scans, button command rewrites and register queries are totals or unions
 * over blocks and their ILVUs.
 */
#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"

#include "DVD/source/Menu.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/NavRetarget.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DVD/source/Validator.h"
#include "DVD/source/VobData.h"
#include "DVD/source/VobScan.h"
#include "Shared/source/DvdProgress.h"
#include "Shared/source/QuickSort.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdFormat.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{

// A domain may hold thousands of blocks (one per cell of a disc, more after
// splits); growing the list one slot at a time copies it at every block.
const uint32_t BLOCK_LIST_GROW_BY = 256;

// Adds a VOB set once, compared by pointer, so a set shared by many ILVUs is scanned or counted a
// single time; null is ignored.
void AddVobData(CVobDataList& sets, CVobData* pSet)
{
    if (!pSet)
        return;
    for (int32_t i = 0; i < sets.GetSize(); ++i)
        if (sets[i] == pSet)
            return;
    sets.Add(pSet);
}

// Collects both the ILVU's own VOB set and, for a still-based ILVU, the set that feeds its still
// picture.
void AddIlvuVobData(CVobDataList& sets, const CVobCell* pIlvu)
{
    if (!pIlvu)
        return;
    AddVobData(sets, pIlvu->GetVobData());
    if (const CStillSource* pStill = pIlvu->GetStillSource())
        AddVobData(sets, pStill->GetVobData());
}

// The aspect ratio code of a 16:9 picture.
const BYTE kAspectWide = 3;

} // namespace

// ---- CAngleBlock ----------------------------------------------------------------

CAngleBlock::CAngleBlock(CVobCell* pFirst, CVobCell* pPristine, CAngleBlockList* pList)
    : CDvdObject(DVDNODE_ANGLE_BLOCK, pList)
{
    // A null first cell leaves an empty block with no pristine entry, so both lists stay the same
    // length (zero).
    if (pFirst)
    {
        m_ilvus.Add(pFirst);
        AddPristine(pPristine);
        // The block counts as interleaved when its first ILVU starts with an ILVU-flagged DSI;
        // AddCell can only turn this on later, never off.
        m_bInterleaved = pFirst->GetFirstDsi().IsIlvu() ? 1 : 0;
    }
}

// The cached masks are copied too, so a copy in a list with the same streams need not rebuild
// them.
CAngleBlock::CAngleBlock(const CAngleBlock& source, CAngleBlockList* pList)
    : CDvdObject(source, pList), m_bInterleaved(source.m_bInterleaved), m_bMasksValid(source.m_bMasksValid),
      m_audioMask(source.m_audioMask), m_dwSubpictureMask(source.m_dwSubpictureMask)
{
    // Each ILVU is deep-copied and parented to the new block; the source's cells stay with the
    // source.
    for (uint32_t i = 0; i < source.m_ilvus.GetSize(); ++i)
        m_ilvus.Add(CVobCell::CopyConstruct(*source.m_ilvus[i], this));
    // The pristine list is copied whole: a hidden block of several angles
    // keeps one blank ILVU but the pristine ILVUs of all its angles, and a
    // restore in any later revision brings them all back. The blocks of a
    // source VOB set's own domain are the imported content itself: a copy
    // of one restores to it.
    const CDvdObject* pSourceList = source.GetParent();
    // Each pristine entry goes through AddPristine, so the copy holds its own reference on every
    // pristine VOB set and the source's destructor can release its references without affecting
    // the copy.
    for (uint32_t i = 0; i < source.GetPristineCount(); ++i)
    {
        CVobCell* pPristine = source.GetPristine(i);
        const CVobCell* pIlvu = i < source.m_ilvus.GetSize() ? source.m_ilvus[i] : nullptr;
        const CVobData* pSet = pIlvu ? pIlvu->GetVobData() : nullptr;
        // Stock cells never become their own pristine copy; only imported content that lives in
        // its set's pristine-block list does.
        if (!pPristine && pSet && !pIlvu->IsStock() && pSourceList == &pSet->GetPristineBlocks())
            pPristine = const_cast<CVobCell*>(pIlvu);
        AddPristine(pPristine);
    }
}

CAngleBlock* CAngleBlock::CopyConstruct(const CAngleBlock& source, CAngleBlockList* pList)
{
    return new CAngleBlock(source, pList);
}

CAngleBlock::~CAngleBlock()
{
    // Drops the VOB set references of all pristine entries taken by AddPristine.
    ReleasePristine(0);
}

int CAngleBlock::GetChildIndex(const CDvdObject* pChild) const
{
    // Matches by the node pChild's Self() returns, so a lookup given a wrapper of an ILVU still
    // finds its index; null gives -1.
    const CDvdObject* pNode = pChild ? pChild->Self() : nullptr;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        if (m_ilvus[i] == pNode)
            return int(i);
    return -1;
}

bool CAngleBlock::IsModified() const
{
    // The block is modified when it or any of its ILVUs is.
    if (CDvdObject::IsModified())
        return true;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        if (m_ilvus[i]->IsModified())
            return true;
    return false;
}

void CAngleBlock::ClearModified()
{
    CDvdObject::ClearModified();
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        m_ilvus[i]->ClearModified();
}

bool CAngleBlock::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    // Each ILVU's Validate is called before the || so every angle is checked even after an earlier
    // one reported.
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        bReported = m_ilvus[i]->Validate(validator, messages) || bReported;
    return bReported;
}

void CAngleBlock::Invalidate()
{
    // Clears the cached stream masks so the next GetStreamMasks rebuilds them from the list.
    m_bMasksValid = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        m_ilvus[i]->Invalidate();
}

CAngleBlockList* CAngleBlock::GetList() const
{
    CDvdObject* pParent = GetParent();
    // Null when the block is detached or parented to something other than a block list, e.g.
    // during copying.
    return pParent && pParent->GetKind() == DVDNODE_ANGLE_BLOCK_LIST ? static_cast<CAngleBlockList*>(pParent) : nullptr;
}

// Returns the angle index of the first ILVU with both IDs, or -1.
int CAngleBlock::FindIlvu(WORD wVobId, BYTE nCellId) const
{
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        if (m_ilvus[i]->GetVobId() == wVobId && m_ilvus[i]->GetCellId() == nCellId)
            return int(i);
    return -1;
}

bool CAngleBlock::AddCell(CVobCell* pIlvu, CVobCell* pPristine)
{
    // A block never holds two ILVUs with the same VOB and cell ID; the caller keeps ownership of
    // pIlvu when false is returned.
    if (HasCell(pIlvu->GetVobId(), pIlvu->GetCellId()))
        return false;
    m_ilvus.Add(pIlvu);
    // Pristine is added in step with the ILVU, keeping angle i of both lists aligned.
    AddPristine(pPristine);
    if (!m_bInterleaved)
        m_bInterleaved = pIlvu->GetFirstDsi().IsIlvu() ? 1 : 0;
    return true;
}

bool CAngleBlock::TakeAngleOf(CAngleBlock& other)
{
    // Only a block of exactly one angle can give it up; this also keeps the other block's pristine
    // entry 0 matched to that angle.
    if (&other == this || other.GetIlvuCount() != 1 || other.m_ilvus[0] == nullptr)
        return false;
    CVobCell* pIlvu = other.m_ilvus[0];
    // AddCell takes a new reference on the pristine set before the other block releases its own in
    // SetPristineCount(0), so the count never falls to zero in between.
    if (!AddCell(pIlvu, other.GetPristine(0)))
        return false;
    pIlvu->SetParent(this);
    // The slot is emptied before shrinking so the other block no longer refers to the cell now
    // parented here.
    other.m_ilvus.SetAt(0, nullptr);
    other.m_ilvus.SetSize(0);
    other.SetPristineCount(0);
    // A new angle changes the streams the block carries, so its cached masks are rebuilt.
    m_bMasksValid = 0;
    SetModified();
    other.SetModified();
    return true;
}

// Orders by VOB ID only; cell IDs are not compared.
bool CAngleBlock::CompareVobId(const CVobCell* pFirst, const CVobCell* pSecond)
{
    return pFirst->GetVobId() < pSecond->GetVobId();
}

void CAngleBlock::SortByVobId()
{
    const uint32_t nCount = m_ilvus.GetSize();
    if (nCount < 2)
        return;
    // The pristine ILVU of each angle stays with it: a restore copies it
    // back into that angle.
    SetPristineCount(nCount);
    // Records each ILVU's pristine entry before sorting; after the sort each slot gets back the
    // entry paired with the ILVU now in it. Example: ILVUs with VOB IDs 3, 1 and pristine P3, P1
    // become 1, 3 with P1, P3. Reference counts are unchanged since entries only move.
    std::vector<std::pair<const CVobCell*, CVobCell*>> pristineOf;
    for (uint32_t i = 0; i < nCount; ++i)
        pristineOf.emplace_back(m_ilvus[i], m_pristine[int32_t(i)]);
    SortPointers(m_ilvus.GetData(), 0, int(nCount) - 1, CompareVobId);
    for (uint32_t i = 0; i < nCount; ++i)
        for (const auto& pair : pristineOf)
            if (pair.first == m_ilvus[i])
                m_pristine[int32_t(i)] = pair.second;
}

void CAngleBlock::Clear()
{
    // Releases the pristine references and invalidates the masks along with dropping the ILVUs.
    m_ilvus.RemoveAll();
    SetPristineCount(0);
    m_bMasksValid = 0;
}

// ---- Pristine ILVUs ---------------------------------------------------------------

CVobCell* CAngleBlock::GetPristine(uint32_t nAngle) const
{
    // Out-of-range angles give null rather than failing, since the pristine list may be shorter
    // than the ILVU list.
    return nAngle < GetPristineCount() ? m_pristine[int32_t(nAngle)] : nullptr;
}

void CAngleBlock::AddPristine(CVobCell* pPristine)
{
    // Null entries and cells without a VOB set are still stored, to keep the list aligned by
    // angle, but take no reference.
    if (pPristine && pPristine->GetVobData())
        pPristine->GetVobData()->AddRef();
    m_pristine.Add(pPristine);
}

void CAngleBlock::ReleasePristine(uint32_t nFrom)
{
    // Releases from nFrom to the end and nulls each slot, so a later resize or destructor never
    // releases the same entry twice.
    for (uint32_t i = nFrom; i < GetPristineCount(); ++i)
    {
        CVobCell* pPristine = m_pristine[int32_t(i)];
        if (pPristine && pPristine->GetVobData())
            pPristine->GetVobData()->Release();
        m_pristine[int32_t(i)] = nullptr;
    }
}

void CAngleBlock::SetPristineCount(uint32_t n)
{
    const uint32_t nOld = GetPristineCount();
    // Shrinking releases the dropped entries' references before the array loses them; growing
    // fills new slots with null.
    if (n < nOld)
        ReleasePristine(n);
    m_pristine.SetSize(int32_t(n));
    for (uint32_t i = nOld; i < n; ++i)
        m_pristine[int32_t(i)] = nullptr;
}

bool CAngleBlock::GetSourceStreams(CStreamSet& streams) const
{
    // Reads angle 0 only, so the caller must know the block has at least one ILVU; stock cells and
    // cells without a VOB set report no source streams.
    const CVobCell* pFirst = m_ilvus[0];
    if (!pFirst || pFirst->IsStock() || !pFirst->GetVobData())
        return false;
    streams = pFirst->GetVobData()->GetStreams();
    return true;
}

bool CAngleBlock::HasButtons() const
{
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        if (m_ilvus[i]->HasButtons())
            return true;
    return false;
}

namespace
{

// The blank cell of the standard whose pictures have the size the domain
// states, since a title set keeps one picture size; when it states none, the
// size of the stock cell's (720 wide for a cell that is not in the table).
CVobCell* GetMatchingBlank(const CVobCell& stock, bool bPal, const CAngleBlockList* pList)
{
    // Defaults to the full frame of the standard: 720x576 for PAL, 720x480 otherwise.
    int nWidth = 720;
    int nHeight = bPal ? 576 : 480;
    const CVideoAttributes* pVideo = pList ? &pList->GetStreams().GetVideo() : nullptr;
    if (pVideo && pVideo->IsStated())
    {
        nWidth = pVideo->GetWidth();
        nHeight = pVideo->GetHeight();
    }
    else
    {
        GetStockPictureSize(stock, nWidth, nHeight);
    }
    // Heights up to 288 pass true as the last argument. Example: a PAL domain stating 352x288 asks
    // for GetBlankStockIndex(true, 352, true).
    return GetStockCell(GetBlankStockIndex(bPal, nWidth, nHeight <= 288));
}

} // namespace

void CAngleBlock::MatchStockStandard(bool bPal)
{
    // Only a block that already holds a stock cell asks for the table.
    const int nWanted = bPal ? 25 : 30;
    CVobCell* pFirst = m_ilvus[0];
    if (pFirst && pFirst->IsStock() && pFirst->GetFrameRate() != nWanted)
    {
        if (CVobCell* pStock = GetMatchingBlank(*pFirst, bPal, GetList()))
        {
            // The replacement takes over the VOB and cell IDs of the old cell so PGC cell
            // references still find it; the old cell is deleted once it is out of the array.
            CVobCell* pCopy = CVobCell::CopyConstruct(*pStock, this);
            pCopy->SetIds(pFirst->GetVobId(), pFirst->GetCellId());
            m_ilvus.SetAt(0, pCopy);
            delete pFirst;
            m_bMasksValid = 0;
            SetModified();
        }
    }
    // The pristine stock entry is swapped for the table's own blank, not a copy;
    // SetPristineCount(0) releases all old entries first, leaving one entry for angle 0.
    const CVobCell* pPristine = GetPristine(0);
    if (pPristine && pPristine->IsStock() && pPristine->GetFrameRate() != nWanted)
    {
        if (CVobCell* pStock = GetMatchingBlank(*pPristine, bPal, GetList()))
        {
            SetPristineCount(0);
            AddPristine(pStock);
        }
    }
}

// ---- Sizes --------------------------------------------------------------------------

bool CAngleBlock::GetStreamMasks(AudioStreamMask& audio, DWORD& dwSubpictures)
{
    // Masks are built once and kept until Invalidate clears the flag.
    if (!m_bMasksValid)
    {
        CAngleBlockList* pList = GetList();
        if (!pList)
        {
            // Outside a domain no PGC drops a stream.
            audio = ~AudioStreamMask(0);
            // All 32 subpicture bits and every audio bit are set, so sizes count every stream.
            dwSubpictures = 0xFFFFFFFF;
            return true;
        }
        // The domain's logical stream masks are mapped through its PGC tables to the physical
        // streams any PGC can play.
        m_audioMask = pList->MapAudioMask(pList->GetAudioStreamMask());
        m_dwSubpictureMask = pList->MapSubpictureMask(pList->GetSubpictureStreamMask());
        m_bMasksValid = 1;
    }
    audio = m_audioMask;
    dwSubpictures = m_dwSubpictureMask;
    return true;
}

uint64_t CAngleBlock::GetOutputSize()
{
    AudioStreamMask audio = 0;
    DWORD dwSubpictures = 0;
    // Fills the cached masks first, then sizes with them; that is why this is not const.
    GetStreamMasks(audio, dwSubpictures);
    return GetOutputSizeWithMasks(audio, dwSubpictures);
}

uint64_t CAngleBlock::GetOutputSizeWithMasks(AudioStreamMask audio, DWORD dwSubpictures) const
{
    uint64_t nSize = 0;
    // The output size is the sum over all angles, each stripped of streams outside the masks.
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        nSize += m_ilvus[i]->GetOutputSize(audio, dwSubpictures);
    return nSize;
}

uint64_t CAngleBlock::GetSourceSize() const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        nSize += uint64_t(m_ilvus[i]->GetSectorCount()) * VOB_SECTOR_SIZE;
    return nSize;
}

uint64_t CAngleBlock::GetExportedSize() const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        nSize += uint64_t(m_ilvus[i]->GetExportedSectorCount()) * VOB_SECTOR_SIZE;
    return nSize;
}

uint64_t CAngleBlock::GetAudioStreamSize(int nStream, bool& bExact) const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        nSize += m_ilvus[i]->GetAudioStreamSize(nStream, bExact);
    return nSize;
}

uint64_t CAngleBlock::GetSubpictureStreamSize(int nStream, bool& bExact) const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        nSize += m_ilvus[i]->GetSubpictureStreamSize(nStream, bExact);
    return nSize;
}

uint32_t CAngleBlock::GetVobuAddressMapSize() const
{
    uint32_t nSize = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        nSize += 4 * m_ilvus[i]->GetVobuCount();
    return nSize;
}

uint32_t CAngleBlock::GetCellAddressTableSize() const
{
    uint32_t nSize = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        nSize += 12 * m_ilvus[i]->GetSourcePieces().GetSize();
    return nSize;
}

// ---- Scans ----------------------------------------------------------------------------

void CAngleBlock::CollectVobData(CVobDataList& sets) const
{
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        AddVobData(sets, m_ilvus[i]->GetVobData());
}

void CAngleBlock::StartFullScan() const
{
    // Only the ILVUs' own VOB sets, deduplicated, are passed to the scan functions; still and
    // pristine sets are not scanned here.
    CVobDataList sets;
    CollectVobData(sets);
    ::StartFullScan(sets.GetData(), uint32_t(sets.GetSize()));
}

void CAngleBlock::StopScan() const
{
    CVobDataList sets;
    CollectVobData(sets);
    ::StopScan(sets.GetData(), uint32_t(sets.GetSize()));
}

bool CAngleBlock::IsScanning() const
{
    CVobDataList sets;
    CollectVobData(sets);
    return IsFullScanRunning(sets.GetData(), uint32_t(sets.GetSize()));
}

bool CAngleBlock::IsFullScanComplete() const
{
    CVobDataList sets;
    CollectVobData(sets);
    return ::IsFullScanComplete(sets.GetData(), uint32_t(sets.GetSize()));
}

// ---- Button commands ------------------------------------------------------------------

bool CAngleBlock::ForEachButtonCommand(int nKind, int nStart, int nDelta, int nLimit, bool bWriteBack)
{
    bool bChanged = false;
    // The ILVU call is placed first in the || so every angle is visited even after one already
    // reported a change.
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        bChanged =
            m_ilvus[i]->ForEachButtonCommand(
                [&](BYTE* pCommand) { return RetargetCommand(pCommand, nKind, nStart, nDelta, nLimit); }, bWriteBack) ||
            bChanged;
    return bChanged;
}

bool CAngleBlock::RetargetButtonCommands(int nKind, int nStart, int nDelta, int nLimit)
{
    // Writes back the rewritten commands; with false the same walk only reports whether any would
    // change.
    return ForEachButtonCommand(nKind, nStart, nDelta, nLimit, true);
}

bool CAngleBlock::ButtonsReferTo(int nKind, int nFirst, int nLast) const
{
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        if (m_ilvus[i]->AnyButtonCommand([&](const BYTE* pCommand)
                                         { return CommandRefersTo(pCommand, nKind, nFirst, nLast); }))
            return true;
    return false;
}

bool CAngleBlock::AdjustButtonCommandsForMerge(const CCommandOperation& operation)
{
    bool bChanged = false;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        bChanged =
            m_ilvus[i]->ForEachButtonCommand(
                [&](BYTE* pCommand) { return AdjustCommandForMerge(pCommand, operation, operation.a, operation.b); },
                true) ||
            bChanged;
    return bChanged;
}

bool CAngleBlock::CheckButtonCommands(const CCommandOperation& operation) const
{
    // A title register operation with a nonzero a is accepted only when no button command uses bit
    // 4 of the system registers; the button commands themselves are not inspected for it.
    if (operation.nOperation == COMMANDOP_TITLE_REGISTER)
        return operation.a == 0 || (GetUsedSystemRegisters() & (1u << 4)) == 0;
    // Any one button command that cannot be adjusted rejects the whole operation.
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        if (m_ilvus[i]->AnyButtonCommand(
                [&](const BYTE* pCommand)
                { return !CanAdjustCommandForMerge(pCommand, operation, operation.a, operation.b); }))
            return false;
    return true;
}

WORD CAngleBlock::GetUsedRegisters() const
{
    WORD wMask = 0;
    // Union of the registers used by every angle's button commands.
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        wMask |= m_ilvus[i]->GetUsedRegisters();
    return wMask;
}

DWORD CAngleBlock::GetUsedSystemRegisters() const
{
    DWORD dwMask = 0;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        dwMask |= m_ilvus[i]->GetUsedSystemRegisters();
    return dwMask;
}

// ---- User operations ------------------------------------------------------------------

bool CAngleBlock::ModifyUops(DWORD dwSet, DWORD dwClear)
{
    bool bChanged = false;
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        bChanged = m_ilvus[i]->ModifyUops(dwClear, dwSet) || bChanged;
    return bChanged;
}

bool CAngleBlock::SetUops(DWORD dwMask)
{
    bool bChanged = false;
    // Every angle gets the same mask; true when any angle changed.
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
        bChanged = m_ilvus[i]->SetUops(dwMask) || bChanged;
    return bChanged;
}

void CAngleBlock::CollectAddresses(CCellAddressList& cells, CVobuAddressList& vobus) const
{
    for (uint32_t i = 0; i < m_ilvus.GetSize(); ++i)
    {
        const CVobCell* pIlvu = m_ilvus[i];
        const CDvdPtrArray<CVobCellPiece>& pieces = pIlvu->GetOutputPieces();
        // One cell address entry per output piece, all tagged with the ILVU's VOB and cell ID; the
        // entries are allocated here and handed to cells.
        for (uint32_t p = 0; p < pieces.GetSize(); ++p)
        {
            CCellAddress* pEntry = new CCellAddress();
            pEntry->m_wVobId = pIlvu->GetVobId();
            pEntry->m_nCellId = pIlvu->GetCellId();
            pEntry->m_dwFirstSector = pieces[p]->m_dwFirstSector;
            pEntry->m_dwLastSector = pieces[p]->m_dwLastSector;
            cells.Add(pEntry);
        }
        const CGrowArray<DWORD>& starts = pIlvu->GetOutputVobus();
        // VOBU start sectors are appended in angle order, following that angle's cell entries.
        for (int32_t v = 0; v < starts.GetSize(); ++v)
            vobus.Add(starts[v]);
    }
}

// ---- CBlockMap ------------------------------------------------------------------

CAngleBlock* CBlockMap::Lookup(const CAngleBlock* pSource) const
{
    // Linear search; a block that was not copied maps to itself, so references to blocks outside
    // the copied set stay as they were.
    for (int32_t i = 0; i < GetSize(); ++i)
        if ((*this)[i].pSource == pSource)
            return (*this)[i].pCopy;
    return const_cast<CAngleBlock*>(pSource);
}

// ---- CAngleBlockList ------------------------------------------------------------

CAngleBlockList::CAngleBlockList(CDvdObject* pOwner, bool bMenu)
    : CDvdObject(DVDNODE_ANGLE_BLOCK_LIST, pOwner), m_streams(this, bMenu)
{
    // Grows the block array in steps of 256 to avoid copying it on every block added.
    m_blocks.SetGrowBy(BLOCK_LIST_GROW_BY);
}

CAngleBlockList::CAngleBlockList(const CStreamSet& streams, CDvdObject* pOwner)
    : CDvdObject(DVDNODE_ANGLE_BLOCK_LIST, pOwner), m_streams(streams, this)
{
    m_blocks.SetGrowBy(BLOCK_LIST_GROW_BY);
}

CAngleBlockList& CAngleBlockList::operator=(const CAngleBlockList& source)
{
    Assign(source, nullptr);
    return *this;
}

void CAngleBlockList::Assign(const CAngleBlockList& source, CBlockMap* pMap)
{
    // Self-assignment returns early; otherwise RemoveAll would drop the blocks about to be copied.
    if (this == &source)
        return;
    m_blocks.RemoveAll();
    CAngleBlockArray blocks;
    source.GetBlocks(blocks);
    CBlockMap map;
    // Uses the caller's map when given so it can redirect references from source blocks to their
    // copies; otherwise a local map is filled and discarded.
    CopyBlocks(blocks, pMap ? *pMap : map);
    m_streams = source.m_streams;
    // The stream maps and their valid flag are copied with the blocks, so the copy does not
    // rebuild them until it is invalidated.
    memcpy(m_audioMaps, source.m_audioMaps, sizeof(m_audioMaps));
    memcpy(m_subpictureMaps, source.m_subpictureMaps, sizeof(m_subpictureMaps));
    m_bMapsValid = source.m_bMapsValid;
    CDvdObject::operator=(source);
}

int CAngleBlockList::GetChildIndex(const CDvdObject* pChild) const
{
    return GetBlockIndex(static_cast<const CAngleBlock*>(pChild ? pChild->Self() : nullptr));
}

bool CAngleBlockList::IsModified() const
{
    // The list is modified when it, its stream set or any block is.
    if (CDvdObject::IsModified() || m_streams.IsModified())
        return true;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        if (m_blocks[i]->IsModified())
            return true;
    return false;
}

void CAngleBlockList::ClearModified()
{
    CDvdObject::ClearModified();
    m_streams.ClearModified();
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        m_blocks[i]->ClearModified();
}

bool CAngleBlockList::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        bReported = m_blocks[i]->Validate(validator, messages) || bReported;
    return bReported;
}

void CAngleBlockList::Invalidate()
{
    // Clears the list's stream maps and, through each block, their cached masks.
    m_bMapsValid = 0;
    m_streams.Invalidate();
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        m_blocks[i]->Invalidate();
}

int CAngleBlockList::GetBlockIndex(const CAngleBlock* pBlock) const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        if (m_blocks[i] == pBlock)
            return int(i);
    return -1;
}

void CAngleBlockList::GetBlocks(CAngleBlockArray& blocks) const
{
    // Replaces the contents of blocks with the list's pointers in order; the list keeps ownership.
    blocks.SetSize(0);
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        blocks.Add(m_blocks[i]);
}

bool CAngleBlockList::ParseAllButtons(CDvdLog& log, CDvdProgress* pProgress)
{
    // An empty domain has nothing to parse and succeeds.
    if (m_blocks.GetSize() == 0)
        return true;
    // Only what is reported during this parse counts: an import's log may
    // hold the errors of other domains already. The count, not the entries:
    // other threads report into the editor's log meanwhile, and each report
    // may move the entries.
    const uint32_t nErrors = log.GetErrorCount();
    // The progress range is the total VOBU count over all angles, so the position advances as each
    // ILVU parses its VOBUs.
    uint64_t nTotal = 0;
    for (uint32_t b = 0; b < m_blocks.GetSize(); ++b)
        for (uint32_t i = 0; i < m_blocks[b]->GetIlvuCount(); ++i)
            nTotal += m_blocks[b]->GetIlvu(i)->GetVobuCount();
    // The domain's kind is read from the first block's first ILVU; without one it is treated as a
    // throwaway set.
    const CVobData* pSet = m_blocks[0]->GetIlvuCount() > 0 ? m_blocks[0]->GetIlvu(0)->GetVobData() : nullptr;
    const BYTE nVts = pSet != nullptr ? pSet->GetVtsNumber() : BYTE(VOBDATA_THROWAWAY);
    const bool bMenuSet = pSet != nullptr && pSet->IsMenu();
    CSavedProgress saved(pProgress);
    if (pProgress)
    {
        // Progress text by domain: the VMG, a VTS number up to 99 with menus or BOV, or a plain
        // VOB file.
        if (nVts == VOBDATA_VMG)
            pProgress->SetText("Processing VMG menus information ... ");
        else if (nVts <= 99)
            pProgress->SetText(
                FormatString("Processing VTS %d%s information ... ", nVts, bMenuSet ? " menus" : " BOV"));
        else
            pProgress->SetText("Processing vob file BOV information ... ");
        pProgress->SetRange(nTotal);
        pProgress->SetPosition(0);
    }
    // Buttons are parsed as menu buttons for the VMG and for menu VOB sets.
    const bool bMenu = nVts == VOBDATA_VMG || bMenuSet;
    for (uint32_t b = 0; b < m_blocks.GetSize(); ++b)
    {
        for (uint32_t i = 0; i < m_blocks[b]->GetIlvuCount(); ++i)
        {
            m_blocks[b]->GetIlvu(i)->ParseButtons(log, bMenu, pProgress);
            // Stops at cancellation or at the first error this parse added, leaving later ILVUs
            // unparsed; the earlier progress state is restored only on success.
            if (log.IsCancelled() || log.GetErrorCount() > nErrors)
                return false;
        }
    }
    saved.Restore();
    return true;
}

void CAngleBlockList::CopyConstruct(const CAngleBlockList& source, CDvdObject* pOwner)
{
    // Unlike Assign, this appends to the existing blocks and does not mark the list modified.
    SetParent(pOwner);
    m_streams = source.m_streams;
    for (uint32_t i = 0; i < source.m_blocks.GetSize(); ++i)
        m_blocks.Add(CAngleBlock::CopyConstruct(*source.m_blocks[i], this));
    memcpy(m_audioMaps, source.m_audioMaps, sizeof(m_audioMaps));
    memcpy(m_subpictureMaps, source.m_subpictureMaps, sizeof(m_subpictureMaps));
    m_bMapsValid = source.m_bMapsValid;
}

void CAngleBlockList::CopyBlocks(const CAngleBlockArray& blocks, CBlockMap& map)
{
    for (int32_t i = 0; i < blocks.GetSize(); ++i)
    {
        // Copies are appended in order, and each source-to-copy pair is recorded in map for later
        // redirection.
        CAngleBlock* pCopy = CAngleBlock::CopyConstruct(*blocks[i], this);
        m_blocks.Add(pCopy);
        map.Add(CBlockMapEntry{blocks[i], pCopy});
    }
    // Copying no blocks leaves the modified flag as it was.
    if (blocks.GetSize() > 0)
        SetModified();
}

CAngleBlock* CAngleBlockList::AddCell(CVobCell* pIlvu, CVobCell* pPristine)
{
    // The new block takes pIlvu as angle 0 and is parented to this list before AddBlock adopts
    // streams from it.
    CAngleBlock* pBlock = new CAngleBlock(pIlvu, pPristine, this);
    pIlvu->SetParent(pBlock);
    AddBlock(pBlock);
    return pBlock;
}

void CAngleBlockList::AddBlock(CAngleBlock* pBlock)
{
    // The block's streams are read before it joins the list, so they are adopted only when no
    // existing block already supplies source streams.
    CStreamSet streams(nullptr, m_streams.IsMenu());
    if (pBlock->GetIlvuCount() > 0 && pBlock->GetSourceStreams(streams))
        UpdateStreams(streams, nullptr);
    pBlock->SetParent(this);
    m_blocks.Add(pBlock);
    SetModified();
}

void CAngleBlockList::InsertAfter(const CAngleBlock* pBlock, CAngleBlock* pNew)
{
    const int nIndex = GetBlockIndex(pBlock);
    if (nIndex < 0)
        return;
    pNew->SetParent(this);
    const uint32_t nSize = m_blocks.GetSize();
    m_blocks.SetSize(nSize + 1);
    CAngleBlock** ppBlocks = m_blocks.GetData();
    // Shifts the tail up one slot to open index nIndex + 1. Example: blocks A B C D with pBlock B
    // (index 1) become A B N C D.
    for (uint32_t i = nSize; i > uint32_t(nIndex) + 1; --i)
        ppBlocks[i] = ppBlocks[i - 1];
    ppBlocks[nIndex + 1] = pNew;
    SetModified();
    // pNew is excluded from the check, so its streams are adopted only when no other block has
    // source streams.
    CStreamSet streams(nullptr, m_streams.IsMenu());
    if (pNew->GetIlvuCount() > 0 && pNew->GetSourceStreams(streams))
        UpdateStreams(streams, pNew);
}

void CAngleBlockList::RemoveBlock(uint32_t nIndex, bool bRecompute)
{
    if (nIndex >= m_blocks.GetSize())
        return;
    // With bRecompute the streams are reset to an empty set once no remaining block supplies
    // source streams; otherwise they stay.
    m_blocks.RemoveAt(nIndex);
    SetModified();
    if (bRecompute)
        UpdateStreams(CStreamSet(nullptr, m_streams.IsMenu()), nullptr);
}

bool CAngleBlockList::JoinAngles(const CAngleBlockArray& blocks)
{
    // All blocks are checked first so nothing moves unless each is in this list, has exactly one
    // angle and appears once.
    std::set<const CAngleBlock*> seen;
    for (int32_t i = 0; i < blocks.GetSize(); ++i)
        if (GetBlockIndex(blocks[i]) < 0 || blocks[i]->GetIlvuCount() != 1 || !seen.insert(blocks[i]).second)
            return false;
    for (int32_t i = 1; i < blocks.GetSize(); ++i)
    {
        // Each later block hands its angle to the first block and its empty shell is removed;
        // streams are not recomputed since the joined angles stay in the list. A failing
        // TakeAngleOf returns false with earlier joins kept.
        if (!blocks[0]->TakeAngleOf(*blocks[i]))
            return false;
        RemoveBlock(uint32_t(GetBlockIndex(blocks[i])), false);
    }
    return true;
}

void CAngleBlockList::RemoveAll()
{
    m_blocks.RemoveAll();
    m_streams.RemoveAll();
    m_bMapsValid = 0;
    SetModified();
}

void CAngleBlockList::MoveBlock(uint32_t nFrom, uint32_t nTo)
{
    const uint32_t nSize = m_blocks.GetSize();
    if (nFrom == nTo || nFrom >= nSize || nTo >= nSize)
        return;
    CAngleBlock** ppBlocks = m_blocks.GetData();
    CAngleBlock* pBlock = ppBlocks[nFrom];
    // Slides the blocks between the two positions by one and drops the moved block in place.
    // Example: A B C D moving from 1 to 3 gives A C D B.
    for (uint32_t i = nFrom; i < nTo; ++i)
        ppBlocks[i] = ppBlocks[i + 1];
    for (uint32_t i = nFrom; i > nTo; --i)
        ppBlocks[i] = ppBlocks[i - 1];
    ppBlocks[nTo] = pBlock;
    SetModified();
}

CAngleBlock* CAngleBlockList::FindCell(WORD wVobId, BYTE nCellId, int& nAngle) const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
    {
        // Returns the first block in list order that holds the cell; nAngle is set only when
        // found.
        const int nFound = m_blocks[i]->FindIlvu(wVobId, nCellId);
        if (nFound >= 0)
        {
            nAngle = nFound;
            return m_blocks[i];
        }
    }
    return nullptr;
}

// ---- Button commands --------------------------------------------------------------------

bool CAngleBlockList::RetargetButtonCommands(int nKind, int nStart, int nDelta, int nLimit)
{
    bool bChanged = false;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        bChanged = m_blocks[i]->RetargetButtonCommands(nKind, nStart, nDelta, nLimit) || bChanged;
    return bChanged;
}

bool CAngleBlockList::RetargetButtonCommands(const CCommandOperation& operation)
{
    bool bChanged = false;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        bChanged = m_blocks[i]->AdjustButtonCommandsForMerge(operation) || bChanged;
    return bChanged;
}

bool CAngleBlockList::CheckButtonCommands(const CCommandOperation& operation) const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        if (!m_blocks[i]->CheckButtonCommands(operation))
            return false;
    return true;
}

WORD CAngleBlockList::GetUsedRegisters() const
{
    WORD wMask = 0;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        wMask |= m_blocks[i]->GetUsedRegisters();
    return wMask;
}

// Same rewrite as the list method, over any array of blocks, e.g. blocks not in a list.
bool RetargetButtonCommands(const CAngleBlockArray& blocks, int nKind, int nStart, int nDelta, int nLimit)
{
    bool bChanged = false;
    for (int32_t i = 0; i < blocks.GetSize(); ++i)
        bChanged = blocks[i]->RetargetButtonCommands(nKind, nStart, nDelta, nLimit) || bChanged;
    return bChanged;
}

// ---- Streams ----------------------------------------------------------------------------

void CAngleBlockList::SetStreams(const CStreamSet& streams)
{
    m_streams = streams;
    // Stream counts and the aspect ratio decide the masks.
    m_bMapsValid = 0;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        m_blocks[i]->Invalidate();
    // A change of standard can leave stock cells at the wrong frame rate, so each block re-picks
    // its blank cell.
    MatchStockStandard();
}

void CAngleBlockList::UpdateStreams(const CStreamSet& streams, const CAngleBlock* pExcluded)
{
    // Streams from any block other than pExcluded win; the new set is adopted only when none has
    // them.
    if (HasSourceStreams(pExcluded))
        return;
    SetStreams(streams);
    SetModified();
}

bool CAngleBlockList::HasSourceStreams(const CAngleBlock* pExcluded) const
{
    CStreamSet streams(nullptr, m_streams.IsMenu());
    return GetSourceStreams(streams, pExcluded);
}

bool CAngleBlockList::GetSourceStreams(CStreamSet& streams, const CAngleBlock* pExcluded) const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        if (m_blocks[i] != pExcluded && m_blocks[i]->GetIlvuCount() > 0 && m_blocks[i]->GetSourceStreams(streams))
            return true;
    return false;
}

bool CAngleBlockList::IsPalForBlankCells() const
{
    // Stated video decides the standard; otherwise the disc's, and false when the list has no
    // disc.
    if (m_streams.GetVideo().IsStated())
        return IsPal();
    const CDvd* pDvd = GetDvd();
    return pDvd != nullptr && pDvd->IsPal();
}

void CAngleBlockList::MatchStockStandard()
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        m_blocks[i]->MatchStockStandard(IsPal());
}

BYTE CAngleBlockList::GetAudioStreamMask() const
{
    // One bit per audio stream, at most 8. Example: 3 streams give 0x07.
    const int n = std::min(m_streams.GetAudioCount(), 8);
    return BYTE((1u << n) - 1);
}

DWORD CAngleBlockList::GetSubpictureStreamMask() const
{
    const int n = std::min(m_streams.GetSubpictureCount(), 32);
    // At most 32 bits; 32 streams take the all-ones value directly since shifting 1u by 32 is
    // undefined.
    return n >= 32 ? 0xFFFFFFFF : DWORD((1u << n) - 1);
}

void CAngleBlockList::BuildStreamMaps()
{
    memset(m_audioMaps, 0, sizeof(m_audioMaps));
    memset(m_subpictureMaps, 0, sizeof(m_subpictureMaps));
    // Byte 0 of the video attributes holds the aspect ratio in bits 2-3, and bits 0 and 1 decide
    // whether the letterbox and pan-scan entries are included.
    const BYTE nVideo = m_streams.GetVideo().bytes[0];
    const bool bWide = ((nVideo >> 2) & 0x03) == kAspectWide;
    const bool bLetterbox = (nVideo & 0x01) == 0;
    const bool bPanScan = (nVideo & 0x02) == 0;

    auto addTable = [&](const CPgcTable& table)
    {
        for (uint32_t p = 0; p < table.GetPgcCount(); ++p)
        {
            const CPgc* pPgc = table.GetPgc(p);
            for (int i = 0; i < 8; ++i)
                if (pPgc->m_audio[i].bEnabled)
                    m_audioMaps[i] |= MapAudioTrack(i, pPgc->m_audio[i].nStream);
            for (int i = 0; i < 32; ++i)
            {
                const CSubpictureControl& control = pPgc->m_subpictures[i];
                if (!control.bEnabled)
                    continue;
                // For a picture that is not 16:9 only entry 0 of the control is used; the & 31
                // keeps the shift within 32 bits.
                if (!bWide)
                {
                    m_subpictureMaps[i] |= 1u << (control.nStreams[0] & 31);
                    continue;
                }
                // For 16:9, entry 1 is always used and entries 2 and 3 only when their bits are
                // clear. Example: entries 0, 1, 2, 3 with both bits clear map to 0xE.
                m_subpictureMaps[i] |= 1u << (control.nStreams[1] & 31);
                if (bLetterbox)
                    m_subpictureMaps[i] |= 1u << (control.nStreams[2] & 31);
                if (bPanScan)
                    m_subpictureMaps[i] |= 1u << (control.nStreams[3] & 31);
            }
        }
    };

    const CDvdObject* pContainer = GetPgcContainer();
    // Menu domains keep one PGC table per language unit, and the maps are the union over all of
    // them.
    if (pContainer && pContainer->GetKind() == DVDNODE_LANGUAGE_UNITS)
    {
        const CLanguageUnits* pUnits = static_cast<const CLanguageUnits*>(pContainer);
        for (uint32_t u = 0; u < pUnits->GetUnitCount(); ++u)
            addTable(*pUnits->GetUnit(u));
    }
    else if (pContainer)
    {
        addTable(*static_cast<const CPgcTable*>(pContainer));
    }
    // Marked valid even when the owner has no PGC table, leaving all maps zero.
    m_bMapsValid = 1;
}

AudioStreamMask CAngleBlockList::MapAudioTrack(int nTrack, BYTE nStream) const
{
    // A track without attributes states no coding.
    const BYTE nCoding =
        nTrack >= 0 && nTrack < m_streams.GetAudioCount() ? m_streams.GetAudio(nTrack)->GetCodingMode() : BYTE(0xFF);
    // Tracks outside the stated count pass coding 0xFF to the mapping.
    return GetTrackAudioStreams(nCoding, nStream);
}

AudioStreamMask CAngleBlockList::MapAudioMask(BYTE nLogical)
{
    // An empty domain maps to no streams without building the maps.
    if (m_blocks.GetSize() == 0)
        return 0;
    if (!m_bMapsValid)
        BuildStreamMaps();
    AudioStreamMask mask = 0;
    // ORs the map of each logical audio stream set in nLogical. Example: nLogical 0x05 unites the
    // maps of streams 0 and 2.
    for (int i = 0; i < 8; ++i)
        if (nLogical & (1u << i))
            mask |= m_audioMaps[i];
    return mask;
}

DWORD CAngleBlockList::MapSubpictureMask(DWORD dwLogical)
{
    // Same lazy build as the audio mask; an empty domain gives 0.
    if (m_blocks.GetSize() == 0)
        return 0;
    if (!m_bMapsValid)
        BuildStreamMaps();
    DWORD dwMask = 0;
    for (int i = 0; i < 32; ++i)
        if (dwLogical & (1u << i))
            dwMask |= m_subpictureMaps[i];
    return dwMask;
}

// ---- Owner ------------------------------------------------------------------------------

bool CAngleBlockList::IsMenuDomain() const
{
    const CDvdObject* pOwner = GetParent();
    if (!pOwner)
        return false;
    // The VMG's only domain is a menu; for a VTS only its menu domain counts.
    if (pOwner->GetKind() == DVDNODE_VMG)
        return true;
    return pOwner->GetKind() == DVDNODE_VTS && &static_cast<const CVts*>(pOwner)->GetMenuDomain() == this;
}

CDvdObject* CAngleBlockList::GetPgcContainer() const
{
    CDvdObject* pOwner = GetParent();
    if (!pOwner)
        return nullptr;
    // The VMG and VTS menu domains take their PGCs from language units, the VTS title domain from
    // its PGC table; an unknown owner has none.
    if (pOwner->GetKind() == DVDNODE_VMG)
        return &static_cast<CVmg*>(pOwner)->GetLanguageUnits();
    if (pOwner->GetKind() != DVDNODE_VTS)
        return nullptr;
    CVts* pVts = static_cast<CVts*>(pOwner);
    if (&pVts->GetMenuDomain() == this)
        return &pVts->GetLanguageUnits();
    return &pVts->GetPgcTable();
}

void CAngleBlockList::CollectVobData(CVobDataList& sets) const
{
    for (uint32_t b = 0; b < m_blocks.GetSize(); ++b)
    {
        const CAngleBlock* pBlock = m_blocks[b];
        // Unlike the block version, this also gathers still-source sets and the sets of pristine
        // ILVUs, so sets only a restore needs are included.
        for (uint32_t i = 0; i < pBlock->GetIlvuCount(); ++i)
            AddIlvuVobData(sets, pBlock->GetIlvu(i));
        for (uint32_t i = 0; i < pBlock->GetPristineCount(); ++i)
            AddIlvuVobData(sets, pBlock->GetPristine(i));
    }
}

// ---- Sizes ------------------------------------------------------------------------------

uint64_t CAngleBlockList::GetOutputSize()
{
    // The masks are computed once for the whole list and passed to every block, bypassing the
    // blocks' caches.
    const AudioStreamMask audio = MapAudioMask(GetAudioStreamMask());
    const DWORD dwSubpictures = MapSubpictureMask(GetSubpictureStreamMask());
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        nSize += m_blocks[i]->GetOutputSizeWithMasks(audio, dwSubpictures);
    return nSize;
}

uint64_t CAngleBlockList::GetSourceSize() const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        nSize += m_blocks[i]->GetSourceSize();
    return nSize;
}

uint64_t CAngleBlockList::GetExportedSize() const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        nSize += m_blocks[i]->GetExportedSize();
    return nSize;
}

uint64_t CAngleBlockList::GetAudioStreamSize(int nStream, bool& bExact) const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        nSize += m_blocks[i]->GetAudioStreamSize(nStream, bExact);
    return nSize;
}

uint64_t CAngleBlockList::GetSubpictureStreamSize(int nStream, bool& bExact) const
{
    uint64_t nSize = 0;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        nSize += m_blocks[i]->GetSubpictureStreamSize(nStream, bExact);
    return nSize;
}

uint32_t CAngleBlockList::GetVobuAddressMapSize() const
{
    // The VOBU map adds 4 fixed bytes to the blocks' 4 bytes per VOBU. Example: blocks of 10 and 5
    // VOBUs give 4 + 40 + 20 = 64.
    uint32_t nSize = 4;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        nSize += m_blocks[i]->GetVobuAddressMapSize();
    return nSize;
}

uint32_t CAngleBlockList::GetCellAddressTableSize() const
{
    // The cell address table adds 8 fixed bytes to the blocks' 12 bytes per piece.
    uint32_t nSize = 8;
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        nSize += m_blocks[i]->GetCellAddressTableSize();
    return nSize;
}

// ---- Scans ------------------------------------------------------------------------------

void CAngleBlockList::StartFullScan() const
{
    // Each block starts a scan of its own distinct sets; a set shared by blocks is passed once per
    // block.
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        m_blocks[i]->StartFullScan();
}

void CAngleBlockList::StopScan() const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        m_blocks[i]->StopScan();
}

bool CAngleBlockList::IsScanning() const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        if (m_blocks[i]->IsScanning())
            return true;
    return false;
}

bool CAngleBlockList::IsFullScanComplete() const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
        if (!m_blocks[i]->IsFullScanComplete())
            return false;
    return true;
}

bool CAngleBlockList::IsPreliminaryScanDone() const
{
    for (uint32_t i = 0; i < m_blocks.GetSize(); ++i)
    {
        const CAngleBlock* pBlock = m_blocks[i];
        // Only each block's first angle's set is checked; blocks without ILVUs or a set do not
        // hold the answer back.
        CVobData* pSet = pBlock->GetIlvuCount() > 0 ? pBlock->GetIlvu(0)->GetVobData() : nullptr;
        if (pSet && !pSet->IsPreliminaryDone())
            return false;
    }
    return true;
}
