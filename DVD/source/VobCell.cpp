/*
 * Models one cell of source VOB content: the sector pieces it covers, the start sectors of its
 * VOBUs in the source and after an export, cached navigation packs of its first and last VOBU, its
 * button segments and an optional still picture source. The constructor builds the first piece and
 * its VOBU tables from the address map, then reads VOBU 0's NAV pack to take the user-operation
 * mask; AddPiece appends later pieces. FirstPci and LastPci read and cache on first use through
 * mutable fields, and the reset helpers drop those caches when the VOBU table or the source may
 * have changed. Size queries combine piece sector counts with per-stream sizes from the VOB data,
 * and the output getters read the tables SetOutput fills after an export. Each cell and still
 * source takes a reference on its CVobData and releases it on destruction.
 */
#include "DVD/source/VobCell.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/PGC.h"
#include "DVD/source/RefCollector.h"
#include "DVD/source/VTS.h"
#include "DVD/source/Validator.h"
#include "DVD/source/VobData.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/StockCells.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// The VOBUs of the map that start inside [first, last], appended to both
// tables. The tables grow once by the whole count: growing them VOBU by VOBU
// copies them over and over for a cell of many VOBUs.
void AppendVobusInRange(const CVobuAddressList& vobus, DWORD dwFirst, DWORD dwLast, CGrowArray<DWORD>& source,
                        CGrowArray<DWORD>& output)
{
    // The first pass only counts, so that each table is resized once. Example: map starts 100,
    // 110, 120, 130 and range [105, 125] give a count of 2, and each table grows by 2.
    int32_t nInRange = 0;
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
        if (vobus[i] >= dwFirst && vobus[i] <= dwLast)
            ++nInRange;
    // The old sizes serve as write cursors into the newly added tail; the VOBUs keep the order of
    // the map.
    int32_t nSource = source.GetSize();
    int32_t nOutput = output.GetSize();
    source.SetSize(nSource + nInRange);
    output.SetSize(nOutput + nInRange);
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
    {
        // This must be the same inclusive test as in the counting pass, so that exactly the
        // nInRange new slots are written.
        if (vobus[i] >= dwFirst && vobus[i] <= dwLast)
        {
            source[nSource++] = vobus[i];
            output[nOutput++] = vobus[i];
        }
    }
}

// A reset cache plays at the resting rate until a real pack is read.
void ResetNav(PciPacket& pci, DsiPacket& dsi, BYTE nRate)
{
    // Both packets start zeroed, and then only the rate bits go into the C_ELTM frames field.
    // GetFrameRate of a reset cache therefore follows nRate: DVDTIME_RATE_25 gives 25.
    pci = PciPacket();
    dsi = DsiPacket();
    CDvdTime rate;
    rate.frames = nRate;
    pci.SetCEltm(rate);
}

void CopyPieces(const CDvdPtrArray<CVobCellPiece>& from, CDvdPtrArray<CVobCellPiece>& to)
{
    // The destination's old entries are removed first; it then holds one newly allocated copy of
    // each source piece, in order.
    to.RemoveAll();
    for (uint32_t i = 0; i < from.GetSize(); ++i)
        to.Add(new CVobCellPiece(*from[i]));
}

uint32_t CountSectors(const CDvdPtrArray<CVobCellPiece>& pieces)
{
    uint32_t nSectors = 0;
    // Ranges are inclusive: first 200 and last 209 count 10 sectors. A piece whose last sector
    // lies below its first adds nothing instead of wrapping the unsigned subtraction.
    for (uint32_t i = 0; i < pieces.GetSize(); ++i)
        if (pieces[i]->m_dwLastSector >= pieces[i]->m_dwFirstSector)
            nSectors += pieces[i]->m_dwLastSector - pieces[i]->m_dwFirstSector + 1;
    return nSectors;
}

const DWORD kPictureStartCode = 0x00000100;
const DWORD kSequenceEndCode = 0x000001B7;
// Byte offset in the NAV pack sector of the big-endian value the still source reads as the first
// reference picture's end, counted in sectors after the NAV pack.
const size_t kVobuFirstRefEaOffset = 1043;

// The first packet of a sector after the pack header and its stuffing; null
// when the sector does not start with a pack header.
const BYTE* FirstPacket(const BYTE* pSector)
{
    // A pack must open with the 0x000001BA pack start code.
    if (GetBE32(pSector) != 0x000001BA)
        return nullptr;
    // The low three bits of byte 13 give the stuffing length after the 14 fixed header bytes: a
    // stuffing of 3 puts the packet at offset 17.
    const size_t nStuffing = pSector[13] & 0x07;
    return pSector + 14 + nStuffing;
}

// Just behind the first picture start code of a sector; 0 when it holds
// none.
size_t AfterPictureStart(const BYTE* pSector)
{
    // The bound i + 6 keeps the 4-byte read inside the sector. A match answers its offset plus 4,
    // so a real find is never 0.
    for (size_t i = 0; i + 6 <= VOB_SECTOR_SIZE; ++i)
        if (GetBE32(pSector + i) == kPictureStartCode)
            return i + 4;
    return 0;
}

// Whether the video packet of this sector holds no further picture start or
// sequence end behind its PES header and nFrom: the picture then runs on
// into the next sector.
bool PictureRunsOn(const BYTE* pSector, const BYTE* pPacket, size_t nFrom)
{
    // The search never starts inside the PES header: packet offset plus 9 fixed bytes plus the
    // header data length at byte 8. When nFrom is 0, this header end is the start.
    nFrom = std::max(nFrom, size_t(pPacket - pSector) + 9 + pPacket[8]);
    // This is the last position where a whole 4-byte code still fits in the sector.
    for (size_t i = nFrom; i <= VOB_SECTOR_SIZE - 4; ++i)
    {
        const DWORD code = GetBE32(pSector + i);
        if (code == kPictureStartCode || code == kSequenceEndCode)
            return false;
    }
    return true;
}

} // namespace

// ---- CStillSource ------------------------------------------------------------------

CStillSource::CStillSource(const CVobCell& ilvu, uint32_t nVobu) : m_pVobData(ilvu.GetVobData())
{
    // The reference is taken before any early return, so the destructor's Release balances it on
    // every path.
    if (m_pVobData)
        m_pVobData->AddRef();
    // An out-of-range VOBU or missing data leaves every count at 0.
    if (!m_pVobData || nVobu >= ilvu.GetVobuCount())
        return;
    m_dwNavSector = ilvu.GetSourceVobus()[int32_t(nVobu)];
    BYTE sector[VOB_SECTOR_SIZE];
    if (!m_pVobData->ReadSector(m_dwNavSector, sector))
        return;
    // The sectors 1 through m_dwFirstRefEnd after the NAV pack are scanned. A read failure in the
    // loop returns with m_dwPictureSectors still 0.
    m_dwFirstRefEnd = GetBE32(sector + kVobuFirstRefEaOffset);
    DWORD nVideo = 0;
    bool bRunsOn = false;
    for (DWORD n = 1; n <= m_dwFirstRefEnd; ++n)
    {
        if (!m_pVobData->ReadSector(m_dwNavSector + n, sector))
            return;
        const BYTE* pPacket = FirstPacket(sector);
        // Only packs whose first packet is video stream 0xE0, with its PES header fields inside
        // the sector, count; other packs in between are skipped. bRunsOn ends up reflecting only
        // the last video pack seen.
        if (pPacket && size_t(pPacket - sector) + 9 <= VOB_SECTOR_SIZE && GetBE32(pPacket) == 0x000001E0)
        {
            ++nVideo;
            // The picture starts in the first video pack and ends only behind
            // its own start code, as the export ends it.
            bRunsOn = PictureRunsOn(sector, pPacket, nVideo == 1 ? AfterPictureStart(sector) : 0);
        }
    }
    // Example: 3 video packs whose last one holds no further picture start or sequence end give 4
    // sectors; otherwise 3.
    m_dwPictureSectors = nVideo + (nVideo > 0 && bRunsOn ? 1 : 0);
}

CStillSource::CStillSource(const CStillSource& other)
    : m_pVobData(other.m_pVobData), m_dwNavSector(other.m_dwNavSector), m_dwFirstRefEnd(other.m_dwFirstRefEnd),
      m_dwPictureSectors(other.m_dwPictureSectors)
{
    // The copy shares the same VOB data and holds its own reference to it.
    if (m_pVobData)
        m_pVobData->AddRef();
}

CStillSource::~CStillSource()
{
    if (m_pVobData)
        m_pVobData->Release();
}

// ---- CVobCell ----------------------------------------------------------------------

CVobCell::CVobCell(CVobData* pVobData, const CCellAddress& address, const CVobuAddressList& vobus, CAngleBlock* pParent)
    : CDvdObject(DVDNODE_VOB_CELL, pParent), m_wVobId(address.m_wVobId), m_nCellId(address.m_nCellId),
      m_pVobData(pVobData)
{
    if (m_pVobData)
    {
        // Only a cell with VOB data takes an ILVU serial; without one, m_wSerial stays 0.
        m_pVobData->AddRef();
        m_wSerial = m_pVobData->TakeIlvuSerial();
    }
    // The caches are reset before AddPiece. FirstPci below then reads VOBU 0's pack; without VOB
    // data or VOBUs, the mask comes from the zeroed reset packet.
    ResetFirstNav();
    ResetLastNav();
    AddPiece(address, vobus);
    m_uops.SetMask(FirstPci().GetVobuUopCtl());
}

// Cache contents and valid flags are copied too, so the copy needs no reread. Pieces and the still
// source are copied anew, and segments are copied with the new cell as their owner.
CVobCell::CVobCell(const CVobCell& source, CAngleBlock* pParent)
    : CDvdObject(source, pParent), m_dwCutAtEnd(source.m_dwCutAtEnd), m_dwCutAtStart(source.m_dwCutAtStart),
      m_wVobId(source.m_wVobId), m_nCellId(source.m_nCellId), m_bStock(source.m_bStock), m_uops(source.m_uops),
      m_sourceVobus(source.m_sourceVobus), m_outputVobus(source.m_outputVobus),
      m_outputStartPtms(source.m_outputStartPtms), m_outputEndPtms(source.m_outputEndPtms),
      m_bPlainRun(source.m_bPlainRun), m_bPrecedesInterleaved(source.m_bPrecedesInterleaved),
      m_dwCellStartPtm(source.m_dwCellStartPtm), m_dwCellEndPtm(source.m_dwCellEndPtm),
      m_nEndlessHighlight(source.m_nEndlessHighlight), m_nPlayedAngle(source.m_nPlayedAngle),
      m_pVobData(source.m_pVobData), m_wSerial(source.m_wSerial), m_wThumbnailVobu(source.m_wThumbnailVobu),
      m_bFirstNavValid(source.m_bFirstNavValid), m_firstPci(source.m_firstPci), m_firstDsi(source.m_firstDsi),
      m_bLastNavValid(source.m_bLastNavValid), m_lastPci(source.m_lastPci), m_lastDsi(source.m_lastDsi),
      m_nRestingRate(source.m_nRestingRate)
{
    // An array member cannot be copied in the initializer list.
    memcpy(m_firstScr, source.m_firstScr, sizeof(m_firstScr));
    CopyPieces(source.m_sourcePieces, m_sourcePieces);
    CopyPieces(source.m_outputPieces, m_outputPieces);
    for (uint32_t i = 0; i < source.m_segments.GetSize(); ++i)
        m_segments.Add(CButtonSegment::CopyConstruct(*source.m_segments[i], this));
    if (source.m_pStill)
        m_pStill = new CStillSource(*source.m_pStill);
    if (m_pVobData)
        m_pVobData->AddRef();
}

CVobCell* CVobCell::CopyConstruct(const CVobCell& source, CAngleBlock* pParent)
{
    return new CVobCell(source, pParent);
}

CVobCell::~CVobCell()
{
    // The segments go before the still source and before the VOB data reference is released.
    m_segments.RemoveAll();
    delete m_pStill;
    if (m_pVobData)
        m_pVobData->Release();
}

bool CVobCell::IsModified() const
{
    // The cell counts as modified when it or any of its button segments is.
    if (CDvdObject::IsModified())
        return true;
    for (uint32_t i = 0; i < m_segments.GetSize(); ++i)
        if (m_segments[i]->IsModified())
            return true;
    return false;
}

void CVobCell::ClearModified()
{
    CDvdObject::ClearModified();
    for (uint32_t i = 0; i < m_segments.GetSize(); ++i)
        m_segments[i]->ClearModified();
}

bool CVobCell::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    // The cell's own check runs first. Each segment's Validate is called before the ||, so every
    // segment is checked even after a report; the answer is true when anything reported.
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_segments.GetSize(); ++i)
        bReported = m_segments[i]->Validate(validator, messages) || bReported;
    return bReported;
}

void CVobCell::Invalidate()
{
    // The next access rereads both packs from the source; the segments drop their own state too.
    ResetFirstNav();
    ResetLastNav();
    for (uint32_t i = 0; i < m_segments.GetSize(); ++i)
        m_segments[i]->Invalidate();
}

void CVobCell::AddPiece(const CCellAddress& address, const CVobuAddressList& vobus)
{
    // Source and output get the same range. The output tables mirror the source until an export's
    // SetOutput replaces them.
    CVobCellPiece piece;
    piece.m_dwFirstSector = address.m_dwFirstSector;
    piece.m_dwLastSector = address.m_dwLastSector;
    m_sourcePieces.Add(new CVobCellPiece(piece));
    m_outputPieces.Add(new CVobCellPiece(piece));
    AppendVobusInRange(vobus, address.m_dwFirstSector, address.m_dwLastSector, m_sourceVobus, m_outputVobus);
    // The last VOBU may have moved on.
    ResetLastNav();
}

void CVobCell::SetIds(WORD wVobId, BYTE nCellId)
{
    // Assigning equal ids leaves the modified bit alone.
    if (wVobId != m_wVobId || nCellId != m_nCellId)
    {
        m_wVobId = wVobId;
        m_nCellId = nCellId;
        SetModified();
    }
}

bool CVobCell::ModifyUops(DWORD dwClear, DWORD dwSet)
{
    // When Modify answers false, the cell is not marked modified.
    if (!m_uops.Modify(dwClear, dwSet))
        return false;
    SetModified();
    return true;
}

bool CVobCell::SetUops(DWORD dwMask)
{
    if (m_uops.GetMask() == dwMask)
        return false;
    m_uops.SetMask(dwMask);
    SetModified();
    return true;
}

uint32_t CVobCell::GetSectorCount() const
{
    return CountSectors(m_sourcePieces);
}

uint32_t CVobCell::GetExportedSectorCount() const
{
    return CountSectors(m_outputPieces);
}

// ---- Navigation packs ------------------------------------------------------------------

bool CVobCell::ReadNavSector(uint32_t nVobu, BYTE* pSector) const
{
    const uint32_t nCount = GetVobuCount();
    // A missing source, an out-of-range VOBU or a failed read answers false and leaves both caches
    // as they were.
    if (!m_pVobData || nVobu >= nCount || !m_pVobData->ReadSector(m_sourceVobus[int32_t(nVobu)], pSector))
        return false;
    // The else-if means that in a one-VOBU cell, index 0 refreshes only the first cache; LastPci
    // reads the last cache for itself.
    if (nVobu == 0)
    {
        m_firstPci.ReadFromSector(pSector);
        m_firstDsi.ReadFromSector(pSector);
        // The SCR bytes come from the NAV pack sector at NAV_SCR_OFFSET and are kept only for VOBU
        // 0.
        memcpy(m_firstScr, pSector + NAV_SCR_OFFSET, sizeof(m_firstScr));
        m_bFirstNavValid = 1;
    }
    else if (nVobu + 1 == nCount)
    {
        m_lastPci.ReadFromSector(pSector);
        m_lastDsi.ReadFromSector(pSector);
        m_bLastNavValid = 1;
    }
    return true;
}

void CVobCell::ResetFirstNav() const
{
    ResetNav(m_firstPci, m_firstDsi, m_nRestingRate);
    // Only the first cache has SCR bytes, so only this reset zeroes them.
    memset(m_firstScr, 0, sizeof(m_firstScr));
    m_bFirstNavValid = 0;
}

void CVobCell::ResetLastNav() const
{
    ResetNav(m_lastPci, m_lastDsi, m_nRestingRate);
    m_bLastNavValid = 0;
}

bool CVobCell::ReadNavPack(PciPacket& pci, uint32_t nVobu) const
{
    BYTE sector[VOB_SECTOR_SIZE];
    // Reading VOBU 0 or the last VOBU through here also refreshes the matching cache as a side
    // effect.
    if (!ReadNavSector(nVobu, sector))
        return false;
    pci.ReadFromSector(sector);
    return true;
}

bool CVobCell::ReadDsi(DsiPacket& dsi, uint32_t nVobu) const
{
    BYTE sector[VOB_SECTOR_SIZE];
    if (!ReadNavSector(nVobu, sector))
        return false;
    dsi.ReadFromSector(sector);
    return true;
}

const PciPacket& CVobCell::FirstPci() const
{
    // A failed read leaves the flag at 0. Each later call retries, and until then the reset packet
    // is returned.
    if (!m_bFirstNavValid)
    {
        BYTE sector[VOB_SECTOR_SIZE];
        ReadNavSector(0, sector);
    }
    return m_firstPci;
}

void CVobCell::GetFirstPci(PciPacket& pci) const
{
    pci = FirstPci();
}

const DsiPacket& CVobCell::GetFirstDsi() const
{
    // FirstPci is called only for its side effect: one read fills the PCI, DSI and SCR caches
    // together.
    FirstPci();
    return m_firstDsi;
}

const BYTE* CVobCell::GetFirstScr() const
{
    FirstPci();
    return m_firstScr;
}

const PciPacket& CVobCell::LastPci() const
{
    // Read here: for a one-VOBU cell a read of VOBU 0 fills the first cache
    // only.
    const uint32_t nCount = GetVobuCount();
    BYTE sector[VOB_SECTOR_SIZE];
    // The sector is read directly, not through ReadNavSector, so that when nCount - 1 is 0 the
    // last cache is filled too.
    if (!m_bLastNavValid && nCount > 0 && m_pVobData &&
        m_pVobData->ReadSector(m_sourceVobus[int32_t(nCount - 1)], sector))
    {
        m_lastPci.ReadFromSector(sector);
        m_lastDsi.ReadFromSector(sector);
        m_bLastNavValid = 1;
    }
    return m_lastPci;
}

void CVobCell::GetLastPci(PciPacket& pci) const
{
    pci = LastPci();
}

const DsiPacket& CVobCell::GetLastDsi() const
{
    LastPci();
    return m_lastDsi;
}

void CVobCell::SetFirstNav(const PciPacket& pci, const DsiPacket& dsi, const BYTE* pScr)
{
    // Only a cell without VOB data adopts the given rate, masked to the rate bits; later resets
    // then use it.
    if (!m_pVobData)
        m_nRestingRate = pci.GetCEltm().frames & DVDTIME_RATE_MASK;
    m_firstPci = pci;
    m_firstDsi = dsi;
    // A null pScr keeps the previous SCR bytes.
    if (pScr)
        memcpy(m_firstScr, pScr, sizeof(m_firstScr));
    m_bFirstNavValid = 1;
}

void CVobCell::SetLastNav(const PciPacket& pci, const DsiPacket& dsi)
{
    m_lastPci = pci;
    m_lastDsi = dsi;
    m_bLastNavValid = 1;
}

// Every entry that is not 0 names an angle of the block, 0x7FFFFFFF (an
// address the export leaves alone) included.
int CVobCell::GetAngleCount() const
{
    // The scan runs from the highest index downward, so the first non-zero entry decides: with
    // only entries 0 to 2 set, the answer is 3.
    const PciPacket& pci = FirstPci();
    for (int i = NSML_AGLI_COUNT - 1; i >= 0; --i)
        if (pci.GetNsmlAgliRaw(i) != 0)
            return i + 1;
    // When no NSML_AGLI entry is set, the count falls back to the seamless angle information of
    // the first DSI.
    return GetSmlAngleCount(GetFirstDsi());
}

bool CVobCell::AnnouncesAngles() const
{
    // FirstPci reads at most once here: after a successful read, the cache stays valid.
    for (int i = 0; i < NSML_AGLI_COUNT; ++i)
        if (FirstPci().GetNsmlAgliRaw(i) != 0)
            return true;
    return HasSeamlessAngleInfo(GetFirstDsi());
}

bool CVobCell::IsInterleaved() const
{
    // A plain-run flag set by the last export overrides the DSI's ILVU flag.
    return !m_bPlainRun && GetFirstDsi().IsIlvu();
}

int CVobCell::GetFrameRate() const
{
    // Any rate bits other than DVDTIME_RATE_25 give 30.
    return (FirstPci().GetCEltm().frames & DVDTIME_RATE_MASK) == DVDTIME_RATE_25 ? 25 : 30;
}

namespace
{

// A VOBU's video begins with its sequence header, in its first video pack
// unless audio packs came first: a few packs are enough to find it.
const DWORD kPictureSearchSectors = 16;

// The picture size of the first sequence header in the video.
bool FindSequenceSize(const std::vector<BYTE>& video, int& nWidth, int& nHeight)
{
    // The loop looks for the sequence header code 00 00 01 B3 and needs 7 bytes, which reach
    // through the size fields.
    for (size_t i = 0; i + 7 <= video.size(); ++i)
    {
        if (video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && video[i + 3] == 0xB3)
        {
            // Width and height are 12 bits each: bytes 2D 02 40 give width 0x2D0 = 720 and height
            // 0x240 = 576.
            nWidth = video[i + 4] << 4 | video[i + 5] >> 4;
            nHeight = (video[i + 5] & 0x0F) << 8 | video[i + 6];
            // The first header found decides; a zero dimension answers false without searching
            // further.
            return nWidth > 0 && nHeight > 0;
        }
    }
    return false;
}

} // namespace

DWORD GetDuration(const CVobCell* pIlvu)
{
    PciPacket first, last;
    pIlvu->GetFirstPci(first);
    pIlvu->GetLastPci(last);
    // End PTM of the last VOBU minus start PTM of the first, computed as unsigned DWORDs.
    return last.GetVobuEPtm() - first.GetVobuSPtm();
}

bool CVobCell::GetPictureSize(int& nWidth, int& nHeight) const
{
    // A stock cell's size comes from the stock table, without reading any sectors.
    if (GetStockPictureSize(*this, nWidth, nHeight))
        return true;
    if (!m_pVobData || GetVobuCount() == 0 || m_sourcePieces.GetSize() == 0)
        return false;
    // The search runs from the sector after VOBU 0's NAV pack to whichever comes first: VOBU 1's
    // NAV pack or the end of the first piece. It also stops after kPictureSearchSectors sectors.
    // Example: VOBUs at 1000 and 1005 search 1001 to 1004.
    const DWORD dwFirst = m_sourceVobus[0] + 1;
    DWORD dwEnd = m_sourcePieces[0]->m_dwLastSector + 1;
    if (GetVobuCount() > 1)
        dwEnd = std::min(dwEnd, m_sourceVobus[1]);
    // Payloads accumulate, so a header split across two packs is still found; the whole buffer is
    // rescanned after each sector.
    std::vector<BYTE> video;
    BYTE sector[VOB_SECTOR_SIZE];
    for (DWORD s = dwFirst; s < dwEnd && s - dwFirst < kPictureSearchSectors; ++s)
    {
        // One unreadable sector ends the search with false.
        if (!m_pVobData->ReadSector(s, sector))
            return false;
        AppendVideoPayload(sector, video);
        if (FindSequenceSize(video, nWidth, nHeight))
            return true;
    }
    return false;
}

// ---- Sizes -------------------------------------------------------------------------------

uint64_t CVobCell::GetOutputSize(AudioStreamMask keptAudio, DWORD dwKeptSubpictures) const
{
    // Per-stream sector counts for the source VOBUs; they stay zero without VOB data. The answer
    // of GetStreamSizes is not checked here.
    DWORD audio[AUDIO_STREAM_KEYS] = {};
    DWORD subpictures[32] = {};
    if (m_pVobData)
        m_pVobData->GetStreamSizes(m_sourceVobus, audio, subpictures);
    uint64_t nSectors = 0;
    if (m_pStill)
    {
        // A still counts its picture sectors, one NAV pack per VOBU and the sectors of each kept
        // stream; the source's other video does not count.
        nSectors = uint64_t(m_pStill->GetPictureSectorCount()) + GetVobuCount();
        for (int i = 0; i < AUDIO_STREAM_KEYS; ++i)
            if (keptAudio & (AudioStreamMask(1) << i))
                nSectors += audio[i];
        for (int i = 0; i < 32; ++i)
            if (dwKeptSubpictures & (1u << i))
                nSectors += subpictures[i];
    }
    else
    {
        // A normal cell counts its source sectors minus the dropped streams; a stock cell keeps
        // its full count.
        nSectors = GetSectorCount();
        if (!IsStock())
        {
            uint64_t nDropped = 0;
            for (int i = 0; i < AUDIO_STREAM_KEYS; ++i)
                if (!(keptAudio & (AudioStreamMask(1) << i)))
                    nDropped += audio[i];
            for (int i = 0; i < 32; ++i)
                if (!(dwKeptSubpictures & (1u << i)))
                    nDropped += subpictures[i];
            // Extrapolated counts may overshoot what the cell holds.
            nSectors = nDropped < nSectors ? nSectors - nDropped : 0;
        }
    }
    return nSectors * VOB_SECTOR_SIZE;
}

uint64_t CVobCell::GetEstimatedSize() const
{
    // All streams count as kept, unless the parent is an angle block: then the block's masks
    // decide.
    AudioStreamMask audio = ~AudioStreamMask(0);
    DWORD dwSubpictures = 0xFFFFFFFF;
    CDvdObject* pParent = GetParent();
    if (pParent && pParent->GetKind() == DVDNODE_ANGLE_BLOCK)
        static_cast<CAngleBlock*>(pParent)->GetStreamMasks(audio, dwSubpictures);
    return GetOutputSize(audio, dwSubpictures);
}

uint64_t CVobCell::GetAudioStreamSize(int nStream, bool& bExact) const
{
    DWORD audio[AUDIO_STREAM_KEYS] = {};
    DWORD subpictures[32] = {};
    // Out of range or without VOB data, the answer is 0 and bExact is untouched. bExact is only
    // ever cleared, so the caller sets it true beforehand.
    if (!m_pVobData || nStream < 0 || nStream >= AUDIO_STREAM_KEYS)
        return 0;
    if (!m_pVobData->GetStreamSizes(m_sourceVobus, audio, subpictures))
        bExact = false;
    return uint64_t(audio[nStream]) * VOB_SECTOR_SIZE;
}

uint64_t CVobCell::GetSubpictureStreamSize(int nStream, bool& bExact) const
{
    DWORD audio[AUDIO_STREAM_KEYS] = {};
    DWORD subpictures[32] = {};
    // The same rules as the audio query, over the 32 sub-picture streams.
    if (!m_pVobData || nStream < 0 || nStream >= 32)
        return 0;
    if (!m_pVobData->GetStreamSizes(m_sourceVobus, audio, subpictures))
        bExact = false;
    return uint64_t(subpictures[nStream]) * VOB_SECTOR_SIZE;
}

// ---- Edit checks -------------------------------------------------------------------------

bool CVobCell::CanSplitAt(uint32_t nVobu) const
{
    // Splits are allowed only at VOBUs 1 through count - 1, so both parts keep at least one VOBU.
    if (nVobu < 1 || nVobu >= GetVobuCount())
        return false;
    // A lone segment without buttons allows any split without reading a pack.
    if (m_segments.GetSize() == 1 && m_segments[0]->GetButtonCount() == 0)
        return true;
    PciPacket pci;
    if (!ReadNavPack(pci, nVobu))
        return false;
    // Only highlight status 0 or 1 at that VOBU permits the split; any other value, or an
    // unreadable pack, refuses it.
    const WORD wStatus = pci.GetHliStatus();
    return wStatus == 0 || wStatus == 1;
}

uint8_t CVobCell::GetDomain() const
{
    // Walks block, list and owner through three parent links. A missing link, or an owner of
    // another kind, answers DVDDOMAIN_ANY.
    const CDvdObject* pBlock = GetParent();
    const CDvdObject* pList = pBlock ? pBlock->GetParent() : nullptr;
    const CDvdObject* pOwner = pList ? pList->GetParent() : nullptr;
    if (!pOwner)
        return DVDDOMAIN_ANY;
    if (pOwner->GetKind() == DVDNODE_VMG)
        return DVDDOMAIN_VMG_MENU;
    if (pOwner->GetKind() == DVDNODE_VTS)
        return static_cast<const CVts*>(pOwner)->GetDomainCode(static_cast<const CAngleBlockList*>(pList));
    return DVDDOMAIN_ANY;
}

void CVobCell::GetPalette(CClut& clut) const
{
    // The palette is cleared first, so every early return leaves it zeroed.
    clut.Clear();
    CDvdObject* pBlock = GetParent();
    if (!pBlock || pBlock->GetKind() != DVDNODE_ANGLE_BLOCK)
        return;
    CPgcCellArray cells;
    CollectCellsPlaying(static_cast<CAngleBlock*>(pBlock), cells);
    if (cells.GetSize() == 0)
        return;
    // Only the first collected PGC cell counts; a cell without a PGC leaves the palette cleared.
    if (const CPgc* pPgc = cells[0]->GetPgc())
        clut = pPgc->m_colours;
}

// ---- Buttons -------------------------------------------------------------------------------

bool CVobCell::HasButtons() const
{
    for (uint32_t i = 0; i < m_segments.GetSize(); ++i)
        if (m_segments[i]->GetButtonCount() > 0)
            return true;
    return false;
}

bool CVobCell::ParseButtons(CDvdLog& log, bool bMenu, CDvdProgress* pProgress)
{
    // ParseButtonSegments may change the mask through dwUops. It is stored back with SetMask,
    // which does not mark the cell modified.
    DWORD dwUops = m_uops.GetMask();
    const bool bParsed = ParseButtonSegments(log, *this, bMenu, g_nBovShortestDuration, pProgress, m_segments, dwUops);
    m_uops.SetMask(dwUops);
    return bParsed;
}

bool CVobCell::ForEachButtonCommand(const std::function<bool(BYTE* pCommand)>& operation, bool bWriteBack)
{
    bool bChanged = false;
    for (uint32_t s = 0; s < m_segments.GetSize(); ++s)
    {
        CButtonSegment* pSegment = m_segments[s];
        for (uint32_t b = 0; b < pSegment->GetButtonCount(); ++b)
        {
            CDvdButton* pButton = pSegment->GetButton(b);
            for (uint32_t g = 0; g < pButton->GetGroupCount(); ++g)
            {
                BYTE command[8];
                // The operation works on a local 8-byte copy. Without bWriteBack the button stays
                // as it was, while the change still counts in the answer.
                memcpy(command, pButton->GetGroup(int(g)).command, sizeof(command));
                if (!operation(command))
                    continue;
                bChanged = true;
                if (bWriteBack)
                {
                    memcpy(pButton->GetGroup(int(g)).command, command, sizeof(command));
                    pSegment->SetModified();
                }
            }
        }
    }
    return bChanged;
}

bool CVobCell::AnyButtonCommand(const std::function<bool(const BYTE* pCommand)>& test) const
{
    for (uint32_t s = 0; s < m_segments.GetSize(); ++s)
    {
        const CButtonSegment* pSegment = m_segments[s];
        for (uint32_t b = 0; b < pSegment->GetButtonCount(); ++b)
        {
            const CDvdButton* pButton = pSegment->GetButton(b);
            // The scan stops at the first command the test accepts.
            for (uint32_t g = 0; g < pButton->GetGroupCount(); ++g)
                if (test(pButton->GetGroup(int(g)).command))
                    return true;
        }
    }
    return false;
}

bool CVobCell::HasNavigatingButtons() const
{
    for (uint32_t s = 0; s < m_segments.GetSize(); ++s)
        for (uint32_t b = 0; b < m_segments[s]->GetButtonCount(); ++b)
            if (m_segments[s]->GetButton(b)->HasNavigation())
                return true;
    return false;
}

WORD CVobCell::GetUsedRegisters() const
{
    WORD wMask = 0;
    for (uint32_t s = 0; s < m_segments.GetSize(); ++s)
        for (uint32_t b = 0; b < m_segments[s]->GetButtonCount(); ++b)
            wMask |= m_segments[s]->GetButton(b)->GetUsedRegisters();
    return wMask;
}

DWORD CVobCell::GetUsedSystemRegisters() const
{
    DWORD dwMask = 0;
    for (uint32_t s = 0; s < m_segments.GetSize(); ++s)
        for (uint32_t b = 0; b < m_segments[s]->GetButtonCount(); ++b)
            dwMask |= m_segments[s]->GetButton(b)->GetUsedSystemRegisters();
    return dwMask;
}

// ---- Output addresses ------------------------------------------------------------------

void CVobCell::SetOutput(const CGrowArray<DWORD>& vobus, const CGrowArray<DWORD>& startPtms,
                         const CGrowArray<DWORD>& endPtms, const CDvdPtrArray<CVobCellPiece>& pieces)
{
    // The output tables are replaced wholesale. The pieces are copied, so the caller's array keeps
    // its own pieces.
    m_outputVobus = vobus;
    m_outputStartPtms = startPtms;
    m_outputEndPtms = endPtms;
    CopyPieces(pieces, m_outputPieces);
}

void CVobCell::TakeWrittenAddresses(const CVobCell& written)
{
    m_wVobId = written.m_wVobId;
    m_nCellId = written.m_nCellId;
    SetOutput(written.m_outputVobus, written.m_outputStartPtms, written.m_outputEndPtms, written.m_outputPieces);
    // The plain-run flag is taken too, so IsInterleaved answers as it does for the written cell.
    // The caches and segments stay as they are.
    m_bPlainRun = written.m_bPlainRun;
}

namespace
{
// A constant with static storage, so the getters can return a reference to it when a table is
// empty.
const DWORD kUnwrittenSector = 0;
} // namespace

const DWORD& CVobCell::GetFirstVobuSector() const
{
    // The answer points into m_outputVobus; replacing the table in SetOutput may leave such a
    // reference pointing at freed storage.
    return m_outputVobus.GetSize() > 0 ? m_outputVobus[0] : kUnwrittenSector;
}

const DWORD& CVobCell::GetLastVobuSector() const
{
    return m_outputVobus.GetSize() > 0 ? m_outputVobus[m_outputVobus.GetSize() - 1] : kUnwrittenSector;
}

const DWORD& CVobCell::GetLastVobuEndSector() const
{
    return m_outputPieces.GetSize() > 0 ? m_outputPieces[m_outputPieces.GetSize() - 1]->m_dwLastSector
                                        : kUnwrittenSector;
}

DWORD CVobCell::GetFirstIlvuEndSector() const
{
    // The result is 0 when the cell is not interleaved or has no output pieces; otherwise it is
    // the last sector of the first output piece.
    if (!IsInterleaved() || m_outputPieces.GetSize() == 0)
        return 0;
    return m_outputPieces[0]->m_dwLastSector;
}

// ---- Free functions ------------------------------------------------------------------------

int FindVobuAtOffset(const CVobCell& ilvu, uint64_t nOffset)
{
    const CGrowArray<DWORD>& vobus = ilvu.GetSourceVobus();
    int nFound = -1;
    // The start sectors are taken as ascending; the loop stops at the first VOBU whose byte offset
    // passes nOffset. With VOBUs at sectors 10 and 20, an offset of exactly 20 sectors gives 1,
    // and one byte before sector 10 gives -1.
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
    {
        if (uint64_t(vobus[i]) * VOB_SECTOR_SIZE > nOffset)
            break;
        nFound = i;
    }
    return nFound;
}

DWORD DecodePts(const BYTE* p)
{
    // Byte 0 bits 3 to 1 carry PTS bits 32 to 30, byte 2 bits 7 to 1 carry bits 21 to 15, and byte
    // 4 bits 7 to 1 carry bits 6 to 0; the marker bits drop out. The DWORD cast drops bit 32.
    const uint64_t nPts = (uint64_t(p[0] & 0x0E) << 29) | (uint64_t(p[1]) << 22) | (uint64_t(p[2] & 0xFE) << 14) |
                          (uint64_t(p[3]) << 7) | (uint64_t(p[4]) >> 1);
    return DWORD(nPts);
}

void EncodePts(BYTE* p, uint64_t nPts)
{
    // The high nibble of byte 0 keeps the prefix, and each of the three marker bits is set to 1.
    p[0] = BYTE((p[0] & 0xF0) | ((nPts >> 29) & 0x0E) | 0x01);
    p[1] = BYTE(nPts >> 22);
    p[2] = BYTE(((nPts >> 14) & 0xFE) | 0x01);
    p[3] = BYTE(nPts >> 7);
    p[4] = BYTE(((nPts << 1) & 0xFE) | 0x01);
}
