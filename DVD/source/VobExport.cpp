#include "DVD/source/VobExport.h"

#include "DVD/source/DiskVobFile.h"
#include "DVD/source/DvdTime.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DVD/source/button.h"
#include "Shared/source/QuickSort.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

const DWORD PICTURE_START_CODE = 0x00000100;
const DWORD GOP_START_CODE = 0x000001B8;
const DWORD SEQUENCE_END_CODE = 0x000001B7;
const BYTE STREAM_PADDING = 0xBE;
// 33-bit PTS arithmetic wraps here.
const uint64_t PTS_WRAP = uint64_t(1) << 33;

// A pack header, a video packet holding only a sequence end code, and a
// padding packet: ends a still whose picture fills its last pack. The VOB
// writer stamps its fixed clock on behind the picture's packs where it would
// not rise above them.
const BYTE END_SECTOR_HEAD[33] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x12, 0x4C, 0x55, 0x01,
                                  0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x07, 0x81, 0x00,
                                  0x00, 0x00, 0x00, 0x01, 0xB7, 0x00, 0x00, 0x01, 0xBE, 0x07, 0xDF};

bool IsPal(const CVobData* pSet)
{
    return pSet != nullptr && pSet->GetStreams().GetVideo().GetStandard() == 1;
}

// The PES header data of a video packet starts 9 bytes in; the payload
// behind it. 0 when the header does not fit the sector.
size_t PayloadOffset(const BYTE* pSector, size_t nPacket)
{
    size_t nPayload = nPacket + 9 + pSector[nPacket + 8];
    return nPayload < VOB_SECTOR_SIZE ? nPayload : 0;
}

// Pictures get temporal reference 0 and GOPs are closed until one of each
// was met, so that the first picture decodes and shows on its own; answers
// the offset just behind the first picture start code (0 when none was met).
size_t PrepareFirstPicture(BYTE* pSector)
{
    bool bPicture = false;
    bool bGop = false;
    size_t nAfterPicture = 0;
    for (size_t i = 0; i + 4 < VOB_SECTOR_SIZE && !(bPicture && bGop); ++i)
    {
        DWORD code = GetBE32(pSector + i);
        if (code == PICTURE_START_CODE && i + 6 <= VOB_SECTOR_SIZE)
        {
            pSector[i + 4] = 0;
            pSector[i + 5] &= 0x3F;
            if (!bPicture)
                nAfterPicture = i + 4;
            bPicture = true;
        }
        else if (code == GOP_START_CODE && i + 8 <= VOB_SECTOR_SIZE)
        {
            pSector[i + 7] |= 0x40;
            bGop = true;
        }
    }
    return nAfterPicture;
}

// The PTS and DTS of a video packet, found behind the pack's stuffing.
void SetPictureTimes(BYTE* pSector, size_t nPacket, DWORD dwPts, bool bPal)
{
    const BYTE flags = pSector[nPacket + 7];
    const size_t nHeaderEnd = nPacket + 9 + pSector[nPacket + 8];
    if (!(flags & 0x80) || nHeaderEnd > VOB_SECTOR_SIZE || nPacket + 14 > nHeaderEnd)
        return;
    EncodePts(pSector + nPacket + 9, dwPts);
    if ((flags & 0x40) && nPacket + 19 <= nHeaderEnd)
        EncodePts(pSector + nPacket + 14, (uint64_t(dwPts) + PTS_WRAP - (bPal ? 3600 : 3003)) % PTS_WRAP);
}

// Ends the picture in its last pack at the next picture start or sequence
// end behind nFrom; false when the pack holds neither.
bool EndPicture(BYTE* pSector, size_t nPacket, size_t nFrom)
{
    for (size_t p = nFrom; p + 4 <= VOB_SECTOR_SIZE; ++p)
    {
        DWORD code = GetBE32(pSector + p);
        if (code != PICTURE_START_CODE && code != SEQUENCE_END_CODE)
            continue;
        pSector[p] = 0;
        pSector[p + 1] = 0;
        pSector[p + 2] = 1;
        pSector[p + 3] = 0xB7;
        if (p + 10 < VOB_SECTOR_SIZE)
        {
            BYTE* pPad = pSector + p + 4;
            pPad[0] = 0;
            pPad[1] = 0;
            pPad[2] = 1;
            pPad[3] = STREAM_PADDING;
            PutBE16(pPad + 4, WORD(VOB_SECTOR_SIZE - (p + 10)));
            std::memset(pPad + 6, 0xFF, VOB_SECTOR_SIZE - (p + 10));
            PutBE16(pSector + nPacket + 4, WORD(p + 4 - (nPacket + 6)));
        }
        else
        {
            // No room for a padding packet: the video packet runs to the end
            // of the sector, its tail zero bytes behind the end code.
            std::memset(pSector + p + 4, 0, VOB_SECTOR_SIZE - (p + 4));
            PutBE16(pSector + nPacket + 4, WORD(VOB_SECTOR_SIZE - (nPacket + 6)));
        }
        return true;
    }
    return false;
}

} // namespace

// ---- Still pictures ------------------------------------------------------------

bool WriteStillPicture(const CStillSource& still, DWORD dwPts, std::vector<BYTE>& out)
{
    out.clear();
    const CVobData* pSet = still.GetVobData();
    if (pSet == nullptr)
        return false;
    CVobSectorRun run(*pSet);
    const BYTE* nav = run.Get(still.GetNavSector(), still.GetNavSector());
    if (nav == nullptr)
        return false;
    // A NAV pack that was overwritten is read as the set makes it anew.
    BYTE mended[VOB_SECTOR_SIZE];
    if (!IsNavPackSector(nav))
    {
        if (!pSet->ReadSector(still.GetNavSector(), mended))
            return false;
        nav = mended;
    }
    DsiPacket dsi;
    dsi.ReadFromSector(nav);
    const DWORD dwRefEnd = dsi.GetVobuRefEa(0);
    // The reference picture lies inside its VOBU; anything else is damage and
    // must not make us read (or hold) the rest of the disc.
    if (dwRefEnd == 0 || dwRefEnd > dsi.GetVobuEa())
        return false;
    const bool bPal = IsPal(pSet);
    out.insert(out.end(), nav, nav + VOB_SECTOR_SIZE);

    // The last video pack is known only once all are read; hold it back.
    std::vector<BYTE> last;
    size_t nLastPacket = 0;
    size_t nSearchFrom = 0;
    bool bFirst = true;
    BYTE sector[VOB_SECTOR_SIZE];
    for (DWORD n = 1; n <= dwRefEnd; ++n)
    {
        const BYTE* pSource = run.Get(still.GetNavSector() + n, still.GetNavSector() + dwRefEnd);
        if (pSource == nullptr)
            return false;
        std::memcpy(sector, pSource, VOB_SECTOR_SIZE);
        const size_t nPacket = FindVideoPacket(sector);
        if (nPacket == 0)
            continue;
        const size_t nPayload = PayloadOffset(sector, nPacket);
        if (nPayload == 0)
            continue;
        EncodeScr(0, GetPackScrField(sector));
        size_t nFrom = nPayload;
        if (bFirst)
        {
            const size_t nAfterPicture = PrepareFirstPicture(sector);
            SetPictureTimes(sector, nPacket, dwPts, bPal);
            // A picture that starts in this pack ends only behind its own
            // start code.
            nFrom = std::max(nPayload, nAfterPicture);
            bFirst = false;
        }
        if (!last.empty())
            out.insert(out.end(), last.begin(), last.end());
        last.assign(sector, sector + VOB_SECTOR_SIZE);
        nLastPacket = nPacket;
        nSearchFrom = nFrom;
    }
    if (last.empty())
        return false;
    const bool bEnded = EndPicture(last.data(), nLastPacket, nSearchFrom);
    out.insert(out.end(), last.begin(), last.end());
    if (!bEnded)
    {
        size_t nAt = out.size();
        out.resize(nAt + VOB_SECTOR_SIZE, 0xFF);
        std::memcpy(out.data() + nAt, END_SECTOR_HEAD, sizeof END_SECTOR_HEAD);
    }
    return true;
}

// ---- Vob and cell ids ------------------------------------------------------------

namespace
{

typedef std::vector<CVobCell*> CVobGroup;

// The ILVUs of a closed group become one VOB each 255 cells, so that cell
// ids never wrap.
void AssignGroupIds(CVobGroup& group, WORD& wVobCounter)
{
    for (size_t nStart = 0; nStart < group.size(); nStart += MAX_CELLS_PER_VOB)
    {
        const size_t nEnd = std::min(group.size(), nStart + MAX_CELLS_PER_VOB);
        ++wVobCounter;
        PciPacket first, last;
        group[nStart]->GetFirstPci(first);
        group[nEnd - 1]->GetLastPci(last);
        const DWORD dwStart = first.GetVobuSPtm();
        const DWORD dwEnd = last.GetVobuEPtm();
        for (size_t i = nStart; i < nEnd; ++i)
        {
            group[i]->SetIds(wVobCounter, BYTE(i - nStart + 1));
            group[i]->SetPtmRange(dwStart, dwEnd);
        }
    }
    group.clear();
}

// The first of the open groups from g on whose last ILVU ends where pIlvu
// starts; nOpen when none does.
size_t FindContinuedGroup(const std::vector<CVobGroup>& groups, size_t g, size_t nOpen, const CVobCell& ilvu)
{
    PciPacket pci;
    ilvu.GetFirstPci(pci);
    const DWORD dwStart = pci.GetVobuSPtm();
    size_t t = g;
    for (; t < nOpen; ++t)
    {
        if (groups[t].empty())
            continue;
        groups[t].back()->GetLastPci(pci);
        if (pci.GetVobuEPtm() == dwStart)
            break;
    }
    return t;
}

// Whether every ILVU of a block of angles continues one of the open groups,
// all of one length: only then do the angles keep one cell id in their VOBs
// (as after a block of as many angles), which is how a reader finds them to
// be one block.
bool ContinuesAsAngles(const CAngleBlock& block, const std::vector<CVobGroup>& groups, size_t nOpen)
{
    size_t g = 0;
    size_t nLength = 0;
    for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
    {
        const CVobCell* pIlvu = block.GetIlvu(a);
        if (pIlvu == nullptr)
            continue;
        const size_t t = FindContinuedGroup(groups, g, nOpen, *pIlvu);
        if (t == nOpen || (nLength != 0 && groups[t].size() != nLength))
            return false;
        nLength = groups[t].size();
        g = t + 1;
    }
    return true;
}

} // namespace

void CAngleBlockList::AssignVobCellIds()
{
    CAngleBlockList& domain = *this;
    std::vector<CVobGroup> groups;
    WORD wVobCounter = 0;
    size_t nOpen = 0;
    const uint32_t nBlocks = domain.GetBlockCount();
    for (uint32_t b = 0; b < nBlocks; ++b)
    {
        const CAngleBlock* pBlock = domain.GetBlock(b);
        // The first angle mostly goes on from the cell before the block; the
        // others cannot, so each angle then starts a VOB of its own.
        if (pBlock->GetIlvuCount() > 1 && !ContinuesAsAngles(*pBlock, groups, nOpen))
        {
            for (size_t k = 0; k < nOpen; ++k)
                AssignGroupIds(groups[k], wVobCounter);
            nOpen = 0;
        }
        size_t g = 0;
        for (uint32_t a = 0; a < pBlock->GetIlvuCount(); ++a)
        {
            CVobCell* pIlvu = pBlock->GetIlvu(a);
            if (pIlvu == nullptr)
                continue;
            size_t t = FindContinuedGroup(groups, g, nOpen, *pIlvu);
            if (t < nOpen)
            {
                for (size_t k = g; k < t; ++k)
                    AssignGroupIds(groups[k], wVobCounter);
            }
            else
            {
                for (size_t k = g; k < nOpen; ++k)
                    AssignGroupIds(groups[k], wVobCounter);
                t = g;
            }
            if (groups.size() <= t)
                groups.resize(t + 1);
            groups[t].push_back(pIlvu);
            g = t + 1;
        }
        // A group beyond this block's angles can never be continued: close
        // it now, or its ILVUs would keep stale ids.
        for (size_t k = g; k < groups.size(); ++k)
            AssignGroupIds(groups[k], wVobCounter);
        nOpen = g;
    }
    for (size_t k = 0; k < groups.size(); ++k)
        AssignGroupIds(groups[k], wVobCounter);

    for (uint32_t b = 0; b < nBlocks; ++b)
    {
        const CAngleBlock* pBlock = domain.GetBlock(b);
        if (pBlock->GetIlvuCount() != 1 || pBlock->GetIlvu(0) == nullptr)
            continue;
        const CAngleBlock* pNext = b + 1 < nBlocks ? domain.GetBlock(b + 1) : nullptr;
        const CAngleBlock* pAfter = b + 2 < nBlocks ? domain.GetBlock(b + 2) : nullptr;
        const bool bPrecedes =
            pNext != nullptr && pNext->IsInterleaved() &&
            (pNext->GetIlvuCount() > 1 || pBlock->IsInterleaved() || (pAfter != nullptr && pAfter->IsInterleaved()));
        pBlock->GetIlvu(0)->SetPrecedesInterleaved(bPrecedes);
    }
}

// ---- One ILVU piece ----------------------------------------------------------------

namespace
{

// The still picture of the ILVU's first VOBU while it is being exported.
struct CStillExport
{
    CVobData* pPicture = nullptr; // the memory set holding its packs
    DWORD dwSectors = 0;          // picture packs (behind the NAV copy)
    DWORD dwPlaced = 0;
    DWORD dwVideoSeen = 0;  // S: video packs of the VOBU that the picture replaces
    DWORD dwVideoPacks = 0; // video packs met so far in the VOBU
};

// Index of the VOBU starting at dwSector, or of the nearest one before it.
uint32_t FindVobu(const CGrowArray<DWORD>& vobus, DWORD dwSector)
{
    int32_t lo = 0;
    int32_t hi = vobus.GetSize() - 1;
    int32_t found = 0;
    while (lo <= hi)
    {
        int32_t mid = lo + (hi - lo) / 2;
        if (vobus[mid] <= dwSector)
        {
            found = mid;
            lo = mid + 1;
        }
        else
            hi = mid - 1;
    }
    return uint32_t(found);
}

// Sector dwSector of the set, read into pSector; range becomes where it lies
// in its file. False when it does not lie whole inside the files or cannot
// be read.
bool ReadSourceSector(const CVobData& set, DWORD dwSector, BYTE* pSector, CDataRange& range)
{
    range = set.GetFiles().Locate(uint64_t(dwSector) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE);
    return range.GetLength() == VOB_SECTOR_SIZE &&
           range.GetFile()->ReadAt(pSector, range.GetOffset(), VOB_SECTOR_SIZE) == VOB_SECTOR_SIZE;
}

// The lookahead over a still VOBU's packs: the PTS of its first picture and
// how many of its video packs the picture replaces (the last of them sets
// VOBU_1STREF_EA).
void MeasureStillVobu(const CVobData& set, DWORD dwNav, DWORD dwLast, DWORD dwPictureSectors, DWORD& dwPts,
                      DWORD& dwSeen, DWORD& dwRefEnd)
{
    bool bPts = false;
    dwSeen = 0;
    dwRefEnd = 0;
    for (DWORD s = dwNav + 1; s <= dwLast && dwSeen < dwPictureSectors; ++s)
    {
        CDataRange range;
        BYTE sector[VOB_SECTOR_SIZE];
        if (!ReadSourceSector(set, s, sector, range))
            break;
        const size_t nPacket = FindVideoPacket(sector);
        if (nPacket == 0)
            continue;
        if (!bPts && (sector[nPacket + 7] & 0x80) && nPacket + 14 <= VOB_SECTOR_SIZE)
        {
            dwPts = DecodePts(sector + nPacket + 9);
            bPts = true;
        }
        ++dwSeen;
        dwRefEnd = s - dwNav;
    }
}

// The last sector of the VOBU whose NAV pack (pNav) lies at dwNav and whose
// sectors run to dwLast that keeps the VOBU's clock rising. A VOB file cut
// short ends inside a VOBU, and the set reads on in the next file, whose
// packs up to its first NAV pack belong to a VOBU whose NAV pack went with
// the cut: of the same VOB, whose clock goes on, or of another, whose clock
// starts anew. Players and readers take a clock that falls back inside a
// cell's unit for a broken stream, so the VOBU ends before the first pack
// whose clock is not above the pack before it. Sectors that are no pack are
// passed over (they are written as padding packs with clocks of their own).
// Inside one file the packs lie as they were multiplexed: only a VOBU that
// reaches into the next file is read ahead. A NAV pack made anew (pNav null)
// has a clock of our making, which may lie above source packs that lie
// closer together than a pack's transfer time: the packs are then compared
// from the first one behind it.
DWORD LastRisingSector(const CVobData& set, DWORD dwNav, const BYTE* pNav, DWORD dwLast)
{
    const CDataFileSet& files = set.GetFiles();
    if (dwLast <= dwNav || files.Locate(uint64_t(dwNav) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE).GetFile() ==
                               files.Locate(uint64_t(dwLast) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE).GetFile())
        return dwLast;
    bool bPrevious = pNav != nullptr;
    uint64_t previous = bPrevious ? GetPackScr(pNav) : 0;
    for (DWORD s = dwNav + 1; s <= dwLast && s != 0; ++s)
    {
        CDataRange range;
        BYTE sector[VOB_SECTOR_SIZE];
        // A sector that cannot be read fails the copy, which says so.
        if (!ReadSourceSector(set, s, sector, range))
            return dwLast;
        if (!IsPackHeader(sector))
            continue;
        const uint64_t scr = GetPackScr(sector);
        if (bPrevious && scr <= previous)
            return s - 1;
        previous = scr;
        bPrevious = true;
    }
    return dwLast;
}

// Sectors that are no pack are each reported up to this many times per
// piece; the rest are counted.
const uint32_t MAX_DAMAGE_WARNINGS = 10;

// The clock of the packs that an export makes in place of damaged sectors
// of one source piece (a NAV pack made anew, padding packs). Players and
// readers take a cell's unit as one stream whose clock rises from pack to
// pack, and source clocks may lie far less than a pack's transfer time
// apart: each made pack lies between the pack written before it in the
// unit and the next whole pack of the piece, the made packs between them
// spread evenly, at most a pack's transfer time apart.
class CMadeClock
{
public:
    CMadeClock(const CVobData& set, const CGrowArray<DWORD>& vobus, DWORD dwLast)
        : m_set(set), m_vobus(vobus), m_dwLast(dwLast)
    {
    }

    // A pack of the unit was written with this clock.
    void Written(uint64_t scr)
    {
        m_bWritten = true;
        m_written = scr;
    }

    // The clock of the pack made for source sector dwSector; fallback when
    // the piece gives neither bound.
    uint64_t Made(DWORD dwSector, uint64_t fallback)
    {
        if (dwSector < m_dwSearched || dwSector >= m_dwNext)
            FindNext(dwSector);
        const bool bNext = m_dwNext <= m_dwLast;
        const uint64_t nMade = m_dwNext - dwSector;
        if (m_bWritten && bNext && m_next > m_written)
            return m_written + std::max<uint64_t>(1, std::min(SCR_TICKS_PER_PACK, (m_next - m_written) / (nMade + 1)));
        if (m_bWritten)
            return m_written + SCR_TICKS_PER_PACK;
        if (bNext)
            return m_next - nMade * std::min(SCR_TICKS_PER_PACK, m_next / (nMade + 1));
        return fallback;
    }

private:
    // A whole pack is a pack header; at the start of a VOBU, a NAV pack.
    bool IsWhole(DWORD dwSector, const BYTE* pSector) const
    {
        if (!IsPackHeader(pSector))
            return false;
        const uint32_t v = FindVobu(m_vobus, dwSector);
        return m_vobus.GetSize() == 0 || m_vobus[int32_t(v)] != dwSector || IsNavPackSector(pSector);
    }

    void FindNext(DWORD dwSector)
    {
        m_dwSearched = dwSector;
        m_dwNext = dwSector + 1;
        for (; m_dwNext != 0 && m_dwNext <= m_dwLast; ++m_dwNext)
        {
            CDataRange range;
            BYTE sector[VOB_SECTOR_SIZE];
            if (!ReadSourceSector(m_set, m_dwNext, sector, range))
                break;
            if (IsWhole(m_dwNext, sector))
            {
                m_next = GetPackScr(sector);
                return;
            }
        }
        m_dwNext = m_dwLast + 1;
    }

    const CVobData& m_set;
    const CGrowArray<DWORD>& m_vobus;
    const DWORD m_dwLast;
    bool m_bWritten = false;
    uint64_t m_written = 0;
    DWORD m_dwSearched = 1; // the next whole pack behind m_dwSearched is m_dwNext
    DWORD m_dwNext = 0;
    uint64_t m_next = 0;
};

// The NAV pack of VOBU i of the ILVU when the source sector read for it is
// not one: the set reads the VOBU with a NAV pack made anew, which the
// export takes, with a warning; null (the log says why) when none could be
// made.
const BYTE* MendNavPack(CDvdLog& log, const CVobCell& ilvu, uint32_t i, const CDataRange& range, BYTE* pBuffer)
{
    const DWORD dwSource = ilvu.GetSourceVobus()[int32_t(i)];
    const char* pszFile = range.GetFile() != nullptr ? range.GetFile()->GetName() : "";
    const unsigned nFileSector = unsigned(range.GetOffset() / VOB_SECTOR_SIZE);
    if (!ilvu.GetVobData()->ReadSector(dwSource, pBuffer) || !IsNavPackSector(pBuffer))
    {
        log.ReportError(FormatString("The NAV pack of VOBU %u of cell %u/%u (sector %u of %s) is damaged and "
                                     "cannot be made anew",
                                     i + 1, unsigned(ilvu.GetVobId()), unsigned(ilvu.GetCellId()), nFileSector,
                                     pszFile),
                        DVD_LOCATION);
        return nullptr;
    }
    log.ReportWarning(FormatString("The NAV pack of VOBU %u of cell %u/%u (sector %u of %s) is damaged: written as "
                                   "a NAV pack made anew, without highlights",
                                   i + 1, unsigned(ilvu.GetVobId()), unsigned(ilvu.GetCellId()), nFileSector, pszFile),
                      DVD_LOCATION);
    return pBuffer;
}

} // namespace

uint64_t CVobCell::ExportVobus(CDvdLog& log, CDiskVobFile& writer, uint32_t nPiece, AudioStreamMask keptAudio,
                               DWORD dwKeptSubpictures, CCellAddressList& cells, CVobuAddressList& vobus,
                               CDvdProgress* pProgress)
{
    CVobCell& ilvu = *this;
    const CDvdPtrArray<CVobCellPiece>& pieces = ilvu.GetSourcePieces();
    const CGrowArray<DWORD>& sourceVobus = ilvu.GetSourceVobus();
    CVobData* pSet = ilvu.GetVobData();
    if (nPiece >= pieces.GetSize() || pSet == nullptr || sourceVobus.GetSize() == 0)
    {
        log.ReportError(FormatString("Cell %d/%d has no source data", int(ilvu.GetVobId()), int(ilvu.GetCellId())),
                        DVD_LOCATION);
        return 0;
    }
    const CVobCellPiece& piece = *pieces[nPiece];
    const uint32_t nVobus = uint32_t(sourceVobus.GetSize());

    CGrowArray<DWORD> outVobus(ilvu.GetOutputVobus());
    CGrowArray<DWORD> outStart(ilvu.GetOutputStartPtms());
    CGrowArray<DWORD> outEnd(ilvu.GetOutputEndPtms());
    CDvdPtrArray<CVobCellPiece> outPieces;
    outPieces.SetSize(pieces.GetSize());
    if (nPiece == 0 || outVobus.GetSize() != int32_t(nVobus) || ilvu.GetOutputPieces().GetSize() != pieces.GetSize())
    {
        outVobus.SetSize(int32_t(nVobus), true);
        outStart.SetSize(int32_t(nVobus), true);
        outEnd.SetSize(int32_t(nVobus), true);
        for (uint32_t k = 0; k < pieces.GetSize(); ++k)
            outPieces.SetAt(k, new CVobCellPiece);
    }
    else
    {
        for (uint32_t k = 0; k < pieces.GetSize(); ++k)
            outPieces.SetAt(k, new CVobCellPiece(*ilvu.GetOutputPieces()[k]));
    }
    // The ILVU holds what the piece has stored when it ends, also when it
    // fails part way.
    struct CStoreOutput
    {
        CVobCell& ilvu;
        const CGrowArray<DWORD>& vobus;
        const CGrowArray<DWORD>& start;
        const CGrowArray<DWORD>& end;
        const CDvdPtrArray<CVobCellPiece>& pieces;
        ~CStoreOutput() { ilvu.SetOutput(vobus, start, end, pieces); }
    } storeOutput{ilvu, outVobus, outStart, outEnd, outPieces};

    // Sectors a cut took away still hold what the kept NAV packs refer to;
    // as removed sectors those references map to the cell's edge.
    const DWORD dwCutAtStart = ilvu.GetSectorsCutAtStart();
    if (nPiece == 0 && dwCutAtStart > 0 && pieces[0]->m_dwFirstSector >= dwCutAtStart)
        writer.AddRemovedRange(pieces[0]->m_dwFirstSector - dwCutAtStart, pieces[0]->m_dwFirstSector - 1, 0);

    int64_t delta = int64_t(writer.GetTotalSize() / VOB_SECTOR_SIZE) - int64_t(piece.m_dwFirstSector);
    CCellAddress* pEntry = new CCellAddress;
    pEntry->m_wVobId = ilvu.GetVobId();
    pEntry->m_nCellId = ilvu.GetCellId();
    pEntry->m_dwFirstSector = DWORD(int64_t(piece.m_dwFirstSector) + delta);
    cells.Add(pEntry);
    outPieces[nPiece]->m_dwFirstSector = pEntry->m_dwFirstSector;

    // Both packets count the cell's time from its first exported VOBU, which
    // a cut or a split may have moved into the source cell.
    PciPacket firstPci;
    ilvu.GetFirstPci(firstPci);
    const CDvdTime basePciEltm = firstPci.GetCEltm();
    const CDvdTime baseDsiEltm = ilvu.GetFirstDsi().GetCEltm();
    const DWORD dwRangesFirst = pieces[0]->m_dwFirstSector;
    const DWORD dwRangesLast = pieces[pieces.GetSize() - 1]->m_dwLastSector;
    const bool bPlainSeamless = !ilvu.GetFirstDsi().IsIlvu() || ilvu.IsPlainRun();
    const CStillSource* pStill = ilvu.GetStillSource();
    const uint32_t nSegments = ilvu.GetSegmentCount();
    CStillExport still;
    uint64_t nBytes = 0;
    int32_t nSegmentCached = -1;
    DWORD dwSegmentBase = 0;
    uint32_t nDamaged = 0;
    CDataRange lastDamaged;
    CMadeClock madeClock(*pSet, sourceVobus, piece.m_dwLastSector);

    for (uint32_t i = FindVobu(sourceVobus, piece.m_dwFirstSector);
         i < nVobus && sourceVobus[int32_t(i)] <= piece.m_dwLastSector; ++i)
    {
        const DWORD dwSource = sourceVobus[int32_t(i)];
        const DWORD dwNew = DWORD(int64_t(dwSource) + delta);
        vobus.Add(dwNew);
        outVobus[int32_t(i)] = dwNew;

        uint32_t nSegment = 0;
        while (nSegment < nSegments &&
               uint64_t(ilvu.GetSegment(nSegment)->GetFirstVobu()) + ilvu.GetSegment(nSegment)->GetVobuCount() <= i)
            ++nSegment;
        if (nSegment >= nSegments)
        {
            log.ReportError(FormatString("ops: vobid=%d, cellid=%d, segmentIdx=%d, vobuIdx=%d, btnSegmentIdx=%d\n",
                                         int(ilvu.GetVobId()), int(ilvu.GetCellId()), int(nPiece), int(i),
                                         int(nSegment)),
                            DVD_LOCATION);
            return 0;
        }
        // The VOBU's other sectors end at the next VOBU, the ILVU's last
        // range, and this piece.
        DWORD dwLast = i + 1 < nVobus ? sourceVobus[int32_t(i + 1)] - 1 : dwRangesLast;
        dwLast = std::min(dwLast, piece.m_dwLastSector);
        CDataRange navRange;
        BYTE source[VOB_SECTOR_SIZE];
        const BYTE* pNavSector = source;
        if (!ReadSourceSector(*pSet, dwSource, source, navRange))
        {
            log.ReportError(FormatString("Can't read the NAV pack at sector %u", unsigned(dwSource)), DVD_LOCATION);
            return 0;
        }
        BYTE mended[VOB_SECTOR_SIZE];
        if (!IsNavPackSector(pNavSector) && (pNavSector = MendNavPack(log, ilvu, i, navRange, mended)) == nullptr)
            return 0;
        const DWORD dwSourceLast = dwLast;
        dwLast = LastRisingSector(*pSet, dwSource, pNavSector == mended ? nullptr : pNavSector, dwSourceLast);
        if (dwLast < dwSourceLast)
        {
            const CDataRange fallback =
                pSet->GetFiles().Locate(uint64_t(dwLast + 1) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE);
            log.ReportWarning(
                FormatString("The clock of VOBU %u of cell %u/%u falls back at sector %u of %s: the VOBU ends "
                             "before it (%u sectors dropped)",
                             i + 1, unsigned(ilvu.GetVobId()), unsigned(ilvu.GetCellId()),
                             unsigned(fallback.GetOffset() / VOB_SECTOR_SIZE),
                             fallback.GetFile() != nullptr ? fallback.GetFile()->GetName() : "",
                             unsigned(dwSourceLast - dwLast)),
                DVD_LOCATION);
        }
        const CButtonSegment* pSegment = ilvu.GetSegment(nSegment);
        if (nSegmentCached != int32_t(nSegment))
        {
            // A segment mostly starts at this VOBU, whose NAV pack is at hand.
            PciPacket first;
            if (pSegment->GetFirstVobu() == i)
                first.ReadFromSector(pNavSector);
            else if (!ilvu.ReadNavPack(first, pSegment->GetFirstVobu()))
            {
                log.ReportError(FormatString("Can't read the NAV pack at sector %u", unsigned(dwSource)), DVD_LOCATION);
                return 0;
            }
            dwSegmentBase = first.GetVobuSPtm();
            nSegmentCached = int32_t(nSegment);
        }
        std::unique_ptr<BYTE[]> nav = writer.TakeNavBuffer();
        std::memcpy(nav.get(), pNavSector, VOB_SECTOR_SIZE);
        PciPacket pci;
        pci.ReadFromSector(nav.get());
        DsiPacket dsi;
        dsi.ReadFromSector(nav.get());
        pci.SetNvPckLbn(dwSource);
        dsi.SetNvPckLbn(dwSource);
        // A copy cut short inside a cell that runs on into the next file
        // loses the VOBUs in between: the cell's data stop and resume later,
        // in time as well. Written as one cell, a player would end the cell
        // at the gap or meet time running back; refuse rather than write a
        // disc that does not play.
        const DWORD dwNextWord = dsi.GetSri(SRI_NEXT);
        if (pNavSector != mended && i + 1 < nVobus && sourceVobus[int32_t(i + 1)] <= piece.m_dwLastSector &&
            (dwNextWord & SRI_OFFSET_MASK) != SRI_EMPTY && (dwNextWord & SRI_OFFSET_MASK) != 0 &&
            dwSource + (dwNextWord & SRI_OFFSET_MASK) != sourceVobus[int32_t(i + 1)])
        {
            log.ReportError(FormatString("Cell %u/%u lost its data after VOBU %u (sector %u of %s): the rest of the "
                                         "cell can't follow it. Stop export.",
                                         unsigned(ilvu.GetVobId()), unsigned(ilvu.GetCellId()), i + 1,
                                         unsigned(navRange.GetOffset() / VOB_SECTOR_SIZE),
                                         navRange.GetFile() != nullptr ? navRange.GetFile()->GetName() : ""),
                            DVD_LOCATION);
            return 0;
        }
        // A source cut short ends inside a VOBU whose NAV pack still
        // describes the sectors that were lost; the new disc must not send a
        // player past what is written.
        ClampToData(dsi, dwLast - dwSource, piece.m_dwLastSector - dwSource, pSet->GetSectorCount() - dwSource);
        ClearForwardSri(dsi, pSet->GetSectorCount() - 1 - dwSource);
        ClearSriOffVobus(dsi, dwSource, pSet->GetVobus().GetData(), size_t(pSet->GetVobus().GetSize()));

        const WORD wSourceStatus = pci.GetHliStatus();
        pSegment->WriteHli(pci, dwSegmentBase, ilvu.HasEndlessHighlight() != 0 && nSegment + 1 == nSegments);
        if (wSourceStatus == 0 && pSegment->GetButtonCount() > 0)
            pci.SetHliStatus(i == 0 ? 1 : 2);
        else if (nSegments == 1 && pSegment->GetButtonCount() == 0)
            pci.SetHliStatus(0);

        dsi.SetVobuCIdn(ilvu.GetCellId());
        dsi.SetVobuVobIdn(ilvu.GetVobId());
        pci.SetVobuUopCtl(ilvu.GetUopMask().GetMask());
        ClearDeletedAudio(dsi, GetAudioStreamNumbers(keptAudio));
        ClearDeletedSubpictures(dsi, dwKeptSubpictures);

        if (bPlainSeamless)
        {
            BYTE nCategory = 0;
            if (ilvu.PrecedesInterleaved())
            {
                if (i + 1 == nVobus)
                    nCategory = 0x90;
                else if (i + 2 == nVobus)
                    nCategory = 0x80;
                else if (i + 3 == nVobus)
                    nCategory = 0xA0;
            }
            dsi.SetSmlCategory(nCategory);
            dsi.SetIlvuEa(0);
            dsi.SetNxtIlvuSa(0);
            dsi.SetNxtIlvuSz(0);
            ClearSmlAgli(dsi);
            // The angles of a non-seamless block that is not interleaved
            // keep their addresses; the block's units are fitted once the
            // run is written.
            if (ilvu.IsPlainRun())
                pci.ClearNsmlAgli();
            ClearForwardSri(dsi, dwRangesLast - dwSource);
            ClearBackwardSri(dsi, dwSource - dwRangesFirst);
        }
        else if (nPiece + 1 == pieces.GetSize() && dsi.GetNxtIlvuSa() != AGLI_NONE)
        {
            // The source goes on with this angle, but nothing more of it is
            // written (a source cut short, or a cut): the angle ends here, no
            // other angle can be joined from here, and no search reaches
            // past what is written.
            dsi.SetNxtIlvuSa(AGLI_NONE);
            dsi.SetNxtIlvuSz(0);
            ClearSmlAgli(dsi);
            ClearForwardSri(dsi, dwRangesLast - dwSource);
        }

        const bool bStillVobu = pStill != nullptr && i == 0;
        if (pStill != nullptr)
        {
            if (bStillVobu)
            {
                DWORD dwPts = pci.GetVobuSPtm();
                DWORD dwRefEnd = 0;
                MeasureStillVobu(*pSet, dwSource, dwLast, pStill->GetPictureSectorCount(), dwPts, still.dwVideoSeen,
                                 dwRefEnd);
                std::vector<BYTE> picture;
                if (!WriteStillPicture(*pStill, dwPts, picture))
                {
                    log.ReportError("Can't extract frame data", DVD_LOCATION);
                    return 0;
                }
                // The picture as built, not the count its record holds: a
                // record saved by an earlier version may count it otherwise,
                // and placing that many would drop its end or read past it.
                still.dwSectors = DWORD(picture.size() / VOB_SECTOR_SIZE - 1);
                still.pPicture = CreateMemoryVobData(log, uint32_t(picture.size()), picture.data());
                if (still.pPicture == nullptr)
                    return 0;
                dsi.SetVobuRefEa(0, dwRefEnd);
            }
            else
                dsi.SetVobuRefEa(0, 0);
            dsi.SetVobuRefEa(1, 0);
            dsi.SetVobuRefEa(2, 0);
            ResetSri(dsi);
        }

        CDvdTime pciEltm = pci.GetCEltm();
        pciEltm.SubtractDvdTime(basePciEltm);
        pci.SetCEltm(pciEltm);
        CDvdTime dsiEltm = dsi.GetCEltm();
        dsiEltm.SubtractDvdTime(baseDsiEltm);
        dsi.SetCEltm(dsiEltm);
        if (bStillVobu)
            pci.SetVobuSeEPtm(pci.GetVobuSPtm() + (IsPal(pStill->GetVobData()) ? 3600 : 3003));
        dsi.SetVobVSPtm(ilvu.GetCellStartPtm());
        dsi.SetVobVEPtm(ilvu.GetCellEndPtm());
        outStart[int32_t(i)] = pci.GetVobuSPtm();
        outEnd[int32_t(i)] = pci.GetVobuEPtm();
        if (pNavSector == mended)
        {
            const uint64_t scr = madeClock.Made(dwSource, GetPackScr(nav.get()));
            EncodeScr(scr, GetPackScrField(nav.get()));
            dsi.SetNvPckScr(DWORD(scr / 300));
        }
        madeClock.Written(GetPackScr(nav.get()));
        pci.WriteToSector(nav.get());
        dsi.WriteToSector(nav.get());
        if (!writer.QueueVobu(log, nav))
            return 0;
        nBytes += VOB_SECTOR_SIZE;

        int64_t nDropped = 0;
        for (DWORD s = dwSource + 1; s <= dwLast && s != 0; ++s)
        {
            CDataRange range;
            BYTE sector[VOB_SECTOR_SIZE];
            if (!ReadSourceSector(*pSet, s, sector, range))
            {
                log.ReportError(FormatString("Can't read sector %u", unsigned(s)), DVD_LOCATION);
                return 0;
            }
            BYTE nStream = 0;
            const BYTE nCoding = GetAudioStreamInfo(sector, nStream);
            const int nSubpicture = GetSubpictureStream(sector);
            const bool bPack = IsPackHeader(sector);
            bool bRemove = false;
            if (!bPack)
            {
                // Not a pack: players and readers take no such sector, and
                // dropping it would move every address behind it.
                if (++nDamaged <= MAX_DAMAGE_WARNINGS)
                    log.ReportWarning(FormatString("Sector %u of %s is not a pack: written as a padding pack",
                                                   unsigned(range.GetOffset() / VOB_SECTOR_SIZE),
                                                   range.GetFile()->GetName()),
                                      DVD_LOCATION);
                lastDamaged = range;
                BYTE padding[VOB_SECTOR_SIZE];
                const uint64_t scr = madeClock.Made(s, 0);
                MakePaddingPack(padding, scr);
                madeClock.Written(scr);
                if (!writer.AddSector(log, padding))
                    return 0;
                nBytes += VOB_SECTOR_SIZE;
            }
            else if (nCoding != 255 && !(keptAudio & (AudioStreamMask(1) << GetAudioStreamBit(nCoding, nStream))))
                bRemove = true;
            else if (nSubpicture >= 0 && !(dwKeptSubpictures & (DWORD(1) << nSubpicture)))
                bRemove = true;
            else if (pStill != nullptr && FindVideoPacket(sector) != 0)
            {
                ++still.dwVideoPacks;
                if (bStillVobu && still.dwPlaced < still.dwSectors)
                {
                    DWORD n = 1;
                    if (still.dwVideoPacks == still.dwVideoSeen && still.dwSectors - still.dwPlaced > 1)
                        n = still.dwSectors - still.dwPlaced;
                    if (n > 1)
                        writer.AddRemovedRange(s, s, n);
                    CDataRange picture = still.pPicture->GetFiles().Locate(
                        uint64_t(still.dwPlaced + 1) * VOB_SECTOR_SIZE, n * VOB_SECTOR_SIZE);
                    writer.AddData(picture);
                    still.dwPlaced += n;
                    nBytes += uint64_t(n) * VOB_SECTOR_SIZE;
                    nDropped += 1 - int64_t(n);
                }
                else
                    bRemove = true;
            }
            else
            {
                writer.AddData(range);
                madeClock.Written(GetPackScr(sector));
                nBytes += VOB_SECTOR_SIZE;
            }
            if (bRemove)
            {
                writer.AddRemovedRange(s, s, 0);
                ++nDropped;
            }
            if (pProgress != nullptr)
            {
                pProgress->Advance(VOB_SECTOR_SIZE);
                if (pProgress->IsCancelled())
                {
                    log.ReportCancel();
                    return 0;
                }
            }
        }
        if (dwLast < dwSourceLast)
        {
            writer.AddRemovedRange(dwLast + 1, dwSourceLast, 0);
            nDropped += int64_t(dwSourceLast - dwLast);
            if (pProgress != nullptr)
                pProgress->Advance(uint64_t(dwSourceLast - dwLast) * VOB_SECTOR_SIZE);
        }
        delta -= nDropped;
    }
    if (nDamaged > MAX_DAMAGE_WARNINGS)
        log.ReportWarning(FormatString("%u more sectors up to sector %u of %s are not packs: written as padding packs",
                                       unsigned(nDamaged - MAX_DAMAGE_WARNINGS),
                                       unsigned(lastDamaged.GetOffset() / VOB_SECTOR_SIZE),
                                       lastDamaged.GetFile()->GetName()),
                          DVD_LOCATION);

    pEntry->m_dwLastSector = DWORD(int64_t(piece.m_dwLastSector) + delta);
    outPieces[nPiece]->m_dwLastSector = pEntry->m_dwLastSector;
    const DWORD dwCutAtEnd = ilvu.GetSectorsCutAtEnd();
    if (nPiece + 1 == pieces.GetSize() && dwCutAtEnd > 0 && piece.m_dwLastSector <= 0xFFFFFFFF - dwCutAtEnd)
        writer.AddRemovedRange(piece.m_dwLastSector + 1, piece.m_dwLastSector + dwCutAtEnd, 0);
    return nBytes;
}

// ---- Runs and the domain -----------------------------------------------------------

namespace
{

bool IsPlainRun(const CAngleBlockArray& run)
{
    const CVobCell* pFirst = run[0]->GetIlvuCount() == 1 ? run[0]->GetIlvu(0) : nullptr;
    if (pFirst == nullptr || pFirst->GetVobId() == 0)
        return false;
    for (int32_t b = 0; b < run.GetSize(); ++b)
    {
        if (run[b]->GetIlvuCount() != 1 || run[b]->GetIlvu(0) == nullptr ||
            run[b]->GetIlvu(0)->GetVobId() != pFirst->GetVobId())
            return false;
    }
    return true;
}

// The interleaved units of an ILVU (one per source piece) that are whole:
// only a source cut short ends a unit early, and only the last, whose first
// VOBU then declares an end (ILVU_EA) past the piece's last sector. The last
// unit of an ILVU cut on purpose counts as whole.
uint32_t CountWholeUnits(const CVobCell& ilvu)
{
    const CDvdPtrArray<CVobCellPiece>& pieces = ilvu.GetSourcePieces();
    const CGrowArray<DWORD>& vobus = ilvu.GetSourceVobus();
    const uint32_t n = pieces.GetSize();
    if (n == 0 || vobus.GetSize() == 0 || ilvu.GetSectorsCutAtEnd() > 0)
        return n;
    const CVobCellPiece& last = *pieces[n - 1];
    const uint32_t v = FindVobu(vobus, last.m_dwFirstSector);
    DsiPacket dsi;
    const bool bWhole = vobus[int32_t(v)] == last.m_dwFirstSector && ilvu.ReadDsi(dsi, v) &&
                        uint64_t(last.m_dwFirstSector) + dsi.GetIlvuEa() <= last.m_dwLastSector;
    return bWhole ? n : n - 1;
}

// The angles of a block play side by side and must last equally long; a
// source cut short inside the block leaves some longer than others, which
// players refuse, and the unit where the cut lies ends early. Every angle is
// cut to the whole units that all of them have, or, when one has not even a
// whole first unit, to the VOBUs of the shortest. The angles of a block
// that is not interleaved are cells of their own, which a player changes
// between only at the addresses their packs name: they may differ in
// length, and each is kept whole.
void CutAnglesToTheShortest(CDvdLog& log, CAngleBlock& block)
{
    if (block.GetIlvuCount() < 2 || !block.IsInterleaved())
        return;
    uint32_t nShortest = UINT32_MAX;
    uint32_t nUnits = UINT32_MAX;
    for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
        if (const CVobCell* pIlvu = block.GetIlvu(a))
        {
            nShortest = std::min(nShortest, pIlvu->GetVobuCount());
            nUnits = std::min(nUnits, CountWholeUnits(*pIlvu));
        }
    if (nShortest == UINT32_MAX)
        return;
    for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
    {
        CVobCell* pIlvu = block.GetIlvu(a);
        if (pIlvu == nullptr)
            continue;
        const uint32_t nCount = pIlvu->GetVobuCount();
        uint32_t nKept = nShortest;
        if (nUnits > 0 && nUnits < pIlvu->GetSourcePieces().GetSize())
            nKept = FindVobu(pIlvu->GetSourceVobus(), pIlvu->GetSourcePieces()[nUnits]->m_dwFirstSector);
        else if (nUnits > 0)
            nKept = nCount;
        if (nCount > nKept && pIlvu->TruncateAt(nKept))
            log.ReportWarning(FormatString("Angle %u of cell %u/%u cut from %u to %u VOBUs, the length of its "
                                           "shortest angle",
                                           a + 1, unsigned(pIlvu->GetVobId()), unsigned(pIlvu->GetCellId()), nCount,
                                           nKept),
                              DVD_LOCATION);
    }
}

// Whether the source sector of some VOBU of the block's angles is no NAV
// pack: its times were made anew.
bool HasMendedNavPack(const CAngleBlock& block)
{
    BYTE sector[VOB_SECTOR_SIZE];
    for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
    {
        const CVobCell* pIlvu = block.GetIlvu(a);
        for (uint32_t i = 0; pIlvu != nullptr && pIlvu->GetVobData() != nullptr && i < pIlvu->GetVobuCount(); ++i)
            if (pIlvu->GetVobData()->GetFiles().Read(sector,
                                                     uint64_t(pIlvu->GetSourceVobus()[int32_t(i)]) * VOB_SECTOR_SIZE,
                                                     VOB_SECTOR_SIZE) == VOB_SECTOR_SIZE &&
                !IsNavPackSector(sector))
                return true;
    }
    return false;
}

// The angles of an interleaved block play side by side: a player needs
// their cells equally long. NAV packs made anew for a damaged source whose
// lost times could not be found again leave them otherwise; the block is
// then not written and the error names the cell. (Angles that the source
// itself gave other lengths stay as they are.)
bool CheckAngleLengths(CDvdLog& log, const CAngleBlock& block)
{
    const CVobCell* pFirst = block.GetIlvuCount() > 1 && block.IsInterleaved() ? block.GetIlvu(0) : nullptr;
    for (uint32_t a = 1; pFirst != nullptr && a < block.GetIlvuCount(); ++a)
    {
        const CVobCell* pIlvu = block.GetIlvu(a);
        if (pIlvu == nullptr || GetDuration(pIlvu) == GetDuration(pFirst) || !HasMendedNavPack(block))
            continue;
        log.ReportError(FormatString("Angle %u of cell %u/%u plays %.2f s and its first angle %.2f s: the times of "
                                     "the damaged angle block cannot be made equal",
                                     a + 1, unsigned(pIlvu->GetVobId()), unsigned(pIlvu->GetCellId()),
                                     GetDuration(pIlvu) / 90000.0, GetDuration(pFirst) / 90000.0),
                        DVD_LOCATION);
        return false;
    }
    return true;
}

// The search word nWord of a NAV pack at dwSector as it must be in an
// interleaved unit: a pointer to a VOBU of the same angle (angle) stays,
// the next and previous VOBU are the angle's neighbours of VOBU i, any other
// word is empty.
void FitSearchWord(DsiPacket& dsi, int nWord, DWORD dwSector, const std::vector<DWORD>& angle, size_t i)
{
    const bool bForward = nWord <= SRI_NEXT;
    const bool bVideo = nWord == SRI_NEXT_VIDEO || nWord == SRI_PREV_VIDEO;
    const DWORD dwEmpty = bVideo ? SRI_EMPTY_VIDEO : SRI_EMPTY;
    const DWORD word = dsi.GetSri(nWord);
    if (nWord == SRI_NEXT || nWord == SRI_PREV)
    {
        const bool bHas = bForward ? i + 1 < angle.size() : i > 0;
        const DWORD dwOffset = !bHas ? 0 : bForward ? angle[i + 1] - dwSector : dwSector - angle[i - 1];
        dsi.SetSri(nWord, bHas ? (word & SRI_FLAG_MASK) | dwOffset : dwEmpty);
        return;
    }
    const DWORD dwOffset = word & SRI_OFFSET_MASK;
    if (dwOffset == SRI_EMPTY || dwOffset == 0)
        return;
    const uint64_t target = bForward ? uint64_t(dwSector) + dwOffset : uint64_t(dwSector) - dwOffset;
    if ((!bForward && dwOffset > dwSector) || !std::binary_search(angle.begin(), angle.end(), DWORD(target)))
        dsi.SetSri(nWord, dwEmpty);
}

// The output units of each angle of a block as written.
struct CAngleUnits
{
    const CVobCell* pIlvu;
    std::vector<DWORD> vobus; // ascending
};

// Rewrites the NAV packs of the written units of a block that is not a
// plain run from what was written: each VOBU's end; in an interleaved block
// its unit's end and the next unit of its angle (none in the last); the next
// unit of every angle of a seamless
// angle block (none in the last unit and outside such a block), non-seamless
// angle addresses that name a written VOBU of their angle (none outside a
// non-seamless angle block, one for every other angle, at the VOBU of the
// same place in it when the source named none that was written), search
// pointers that name VOBUs of the same angle.
bool FitUnitNavigation(CDvdLog& log, CDiskVobFile& writer, const CAngleBlock& block)
{
    std::vector<CAngleUnits> ilvus;
    const bool bSeamless = HasSeamlessAngles(block);
    bool bPrepared = false;
    for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
        if (const CVobCell* pIlvu = block.GetIlvu(a))
        {
            CAngleUnits units;
            units.pIlvu = pIlvu;
            const CGrowArray<DWORD>& vobus = pIlvu->GetOutputVobus();
            units.vobus.assign(vobus.GetData(), vobus.GetData() + vobus.GetSize());
            ilvus.push_back(units);
            bPrepared = bPrepared || pIlvu->GetPlayedAngle() != ILVU_ANGLES_UNKNOWN;
        }
    // The angles as the PGCs play them (all, in order, when that is not
    // known); a block that no cell plays as several angles has none.
    std::vector<const CAngleUnits*> angles;
    for (const CAngleUnits& units : ilvus)
    {
        const size_t nAngle = bPrepared ? units.pIlvu->GetPlayedAngle() : angles.size() + 1;
        if (nAngle == 0 || nAngle > size_t(SML_AGLI_COUNT))
            continue;
        if (angles.size() < nAngle)
            angles.resize(nAngle, nullptr);
        angles[nAngle - 1] = &units;
    }
    const bool bAngles = std::count(angles.begin(), angles.end(), nullptr) + 1 < ptrdiff_t(angles.size());
    for (const CAngleUnits& angle : ilvus)
    {
        const size_t nOwn = size_t(std::find(angles.begin(), angles.end(), &angle) - angles.begin());
        const CDvdPtrArray<CVobCellPiece>& pieces = angle.pIlvu->GetOutputPieces();
        const std::vector<DWORD>& vobus = angle.vobus;
        if (pieces.GetSize() == 0)
            continue;
        uint32_t k = 0;
        for (size_t i = 0; i < vobus.size(); ++i)
        {
            const DWORD v = vobus[i];
            while (k + 1 < pieces.GetSize() && pieces[k]->m_dwLastSector < v)
                ++k;
            const CVobCellPiece& unit = *pieces[k];
            const DWORD dwEnd =
                i + 1 < vobus.size() && vobus[i + 1] <= unit.m_dwLastSector ? vobus[i + 1] - 1 : unit.m_dwLastSector;
            BYTE nav[VOB_SECTOR_SIZE];
            if (!writer.TransferSector(log, v, nav, false))
                return false;
            PciPacket pci;
            pci.ReadFromSector(nav);
            DsiPacket dsi;
            dsi.ReadFromSector(nav);
            dsi.SetVobuEa(dwEnd - v);
            for (int r = 0; r < 3; ++r)
                if (dsi.GetVobuRefEa(r) > dsi.GetVobuEa())
                    dsi.SetVobuRefEa(r, 0);
            const bool bLastUnit = k + 1 >= pieces.GetSize();
            if (block.IsInterleaved())
            {
                dsi.SetIlvuEa(unit.m_dwLastSector - v);
                dsi.SetNxtIlvuSa(bLastUnit ? AGLI_NONE : pieces[k + 1]->m_dwFirstSector - v);
                dsi.SetNxtIlvuSz(bLastUnit ? 0
                                           : WORD(pieces[k + 1]->m_dwLastSector - pieces[k + 1]->m_dwFirstSector + 1));
            }
            ClearSmlAgli(dsi);
            for (size_t j = 0; bSeamless && bAngles && !bLastUnit && j < angles.size(); ++j)
            {
                if (angles[j] == nullptr)
                    continue;
                const CDvdPtrArray<CVobCellPiece>& other = angles[j]->pIlvu->GetOutputPieces();
                if (k + 1 < other.GetSize())
                    dsi.SetSmlAgli(int(j), int32_t(int64_t(other[k + 1]->m_dwFirstSector) - v),
                                   WORD(other[k + 1]->m_dwLastSector - other[k + 1]->m_dwFirstSector + 1));
            }
            for (int j = 0; j < NSML_AGLI_COUNT; ++j)
            {
                const int64_t target = int64_t(v) + pci.GetNsmlAgli(j);
                const CAngleUnits* pTo = size_t(j) < angles.size() ? angles[size_t(j)] : nullptr;
                const bool bNamed = bAngles && !bSeamless && pTo != nullptr && !pTo->vobus.empty();
                const bool bKept = bNamed && !pci.IsNsmlAgliEmpty(j) &&
                                   std::binary_search(pTo->vobus.begin(), pTo->vobus.end(), DWORD(target));
                // A player changes to another angle at its entry: one that a
                // damaged source lost names the VOBU of the same place.
                if (bNamed && !bKept && size_t(j) != nOwn)
                    pci.SetNsmlAgli(j, int32_t(int64_t(pTo->vobus[std::min(i, pTo->vobus.size() - 1)]) - v));
                else if (!bKept)
                    pci.SetNsmlAgli(j, 0);
            }
            for (int w = 0; w < SRI_WORD_COUNT; ++w)
                FitSearchWord(dsi, w, v, vobus, i);
            pci.WriteToSector(nav);
            dsi.WriteToSector(nav);
            if (!writer.TransferSector(log, v, nav, true))
                return false;
        }
    }
    return true;
}

} // namespace

bool HasSeamlessAngles(const CAngleBlock& block)
{
    for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
        if (const CVobCell* pIlvu = block.GetIlvu(a))
            if (HasSeamlessAngleInfo(pIlvu->GetFirstDsi()))
                return true;
    return false;
}

bool WriteBlockRun(CDvdLog& log, const CAngleBlockArray& run, AudioStreamMask keptAudio, DWORD dwKeptSubpictures,
                   CDiskVobFile& writer, CCellAddressList& cells, CVobuAddressList& vobus, CDvdProgress* pProgress)
{
    if (run.GetSize() == 0)
        return true;
    if (IsPlainRun(run))
    {
        for (int32_t b = 0; b < run.GetSize(); ++b)
        {
            CVobCell& ilvu = *run[b]->GetIlvu(0);
            ilvu.SetPlainRun(true);
            const CDvdPtrArray<CVobCellPiece>& pieces = ilvu.GetSourcePieces();
            for (uint32_t k = 0; k < pieces.GetSize(); ++k)
            {
                if (k > 0)
                {
                    const DWORD dwGapFirst = pieces[k - 1]->m_dwLastSector + 1;
                    const DWORD dwNext = pieces[k]->m_dwFirstSector;
                    if (dwNext > dwGapFirst)
                        writer.AddRemovedRange(dwGapFirst, dwNext - 1, 0);
                }
                if (ilvu.ExportVobus(log, writer, k, keptAudio, dwKeptSubpictures, cells, vobus, pProgress) == 0)
                    return false;
            }
        }
        return true;
    }

    for (int32_t b = 0; b < run.GetSize(); ++b)
    {
        CutAnglesToTheShortest(log, *run[b]);
        if (!CheckAngleLengths(log, *run[b]))
            return false;
    }
    std::vector<CVobCell*> ilvus;
    for (int32_t b = 0; b < run.GetSize(); ++b)
        for (uint32_t a = 0; a < run[b]->GetIlvuCount(); ++a)
            if (CVobCell* pIlvu = run[b]->GetIlvu(a))
            {
                pIlvu->SetPlainRun(false);
                ilvus.push_back(pIlvu);
            }
    std::vector<uint32_t> next(ilvus.size(), 0);
    bool bWritten = false;
    DWORD dwPreviousEnd = 0;
    for (;;)
    {
        size_t nChosen = ilvus.size();
        DWORD dwLowest = 0;
        for (size_t n = 0; n < ilvus.size(); ++n)
        {
            if (next[n] >= ilvus[n]->GetSourcePieces().GetSize())
                continue;
            DWORD dwFirst = ilvus[n]->GetSourcePieces()[next[n]]->m_dwFirstSector;
            if (nChosen == ilvus.size() || dwFirst < dwLowest)
            {
                nChosen = n;
                dwLowest = dwFirst;
            }
        }
        if (nChosen == ilvus.size())
            break;
        if (dwLowest != 0 && bWritten && dwLowest > dwPreviousEnd + 1)
            writer.AddRemovedRange(dwPreviousEnd + 1, dwLowest - 1, 0);
        if (ilvus[nChosen]->ExportVobus(log, writer, next[nChosen], keptAudio, dwKeptSubpictures, cells, vobus,
                                        pProgress) == 0)
            return false;
        dwPreviousEnd = ilvus[nChosen]->GetSourcePieces()[next[nChosen]]->m_dwLastSector;
        bWritten = true;
        ++next[nChosen];
    }
    // Every NAV pack of the run is written before its units are fitted.
    if (!writer.Flush(log))
        return false;
    for (int32_t b = 0; b < run.GetSize(); ++b)
        if (!FitUnitNavigation(log, writer, *run[b]))
            return false;
    return true;
}

bool CAngleBlockList::WriteVobs(CDvdLog& log, CDiskVobFile& writer, CCellAddressList& cells, CVobuAddressList& vobus,
                                CDvdProgress* pProgress)
{
    CAngleBlockList& domain = *this;
    const AudioStreamMask audio = domain.MapAudioMask(domain.GetAudioStreamMask());
    const DWORD dwSubpictures = domain.MapSubpictureMask(domain.GetSubpictureStreamMask());
    return WriteVobsKeeping(domain, audio, dwSubpictures, log, writer, cells, vobus, pProgress);
}

bool WriteVobsKeeping(CAngleBlockList& domain, AudioStreamMask keptAudio, DWORD dwKeptSubpictures, CDvdLog& log,
                      CDiskVobFile& writer, CCellAddressList& cells, CVobuAddressList& vobus, CDvdProgress* pProgress)
{
    cells.SetSize(0);
    cells.SetGrowBy(4096);
    vobus.SetSize(0);
    vobus.SetGrowBy(4096);
    // The export reads the domain's source sets from start to end.
    CVobDataList sets;
    domain.CollectVobData(sets);
    for (int32_t i = 0; i < sets.GetSize(); ++i)
        if (sets[i]->GetVtsNumber() != VOBDATA_MEMORY)
            sets[i]->GetFiles().AdviseSequential();
    const uint32_t nBlocks = domain.GetBlockCount();
    for (uint32_t b = 0; b < nBlocks;)
    {
        CAngleBlockArray run;
        run.Add(domain.GetBlock(b++));
        if (run[0]->IsInterleaved())
            while (b < nBlocks && domain.GetBlock(b)->IsInterleaved())
                run.Add(domain.GetBlock(b++));
        if (!writer.Flush(log))
            return false;
        if (!WriteBlockRun(log, run, keptAudio, dwKeptSubpictures, writer, cells, vobus, pProgress))
            return false;
    }
    return writer.Flush(log);
}

void CAngleBlockList::BuildAddressTables(CCellAddressList& cells, CVobuAddressList& vobus) const
{
    const CAngleBlockList& domain = *this;
    cells.SetSize(0);
    cells.SetGrowBy(4096);
    vobus.SetSize(0);
    vobus.SetGrowBy(4096);
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        domain.GetBlock(b)->CollectAddresses(cells, vobus);
    if (vobus.GetSize() > 1)
        SortSectors(vobus.GetData(), 0, vobus.GetSize() - 1);
}
