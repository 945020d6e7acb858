#include "DVD/source/NavRebuild.h"

#include "DVD/source/DiskVobFile.h"
#include "DVD/source/DvdTime.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// How far along the address map a neighbouring NAV pack is looked for.
const uint32_t NEIGHBOUR_REACH = 64;

bool ReadRaw(const CVobData& set, DWORD dwSector, BYTE* pSector)
{
    return set.GetFiles().Read(pSector, uint64_t(dwSector) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE) == VOB_SECTOR_SIZE;
}

// The C_ADT entry whose sectors hold dwSector; null when none does.
const CCellAddress* FindEntry(const CCellAddressList& cells, DWORD dwSector)
{
    for (uint32_t c = 0; c < cells.GetSize(); ++c)
        if (cells[c]->m_dwFirstSector <= dwSector && dwSector <= cells[c]->m_dwLastSector)
            return cells[c];
    return nullptr;
}

// A whole NAV pack along the map from VOBU nVobu in direction nStep: with
// pEntry, the nearest of that cell (any of its pieces), else the nearest of
// any cell. Answers its map index, -1 when none lies within reach.
int64_t FindNeighbour(const CVobData& set, uint32_t nVobu, int nStep, const CCellAddress* pEntry, BYTE* pSector)
{
    const CVobuAddressList& vobus = set.GetVobus();
    int64_t i = int64_t(nVobu);
    for (uint32_t n = 0; n < NEIGHBOUR_REACH; ++n)
    {
        i += nStep;
        if (i < 0 || i >= int64_t(vobus.GetSize()))
            return -1;
        if (!ReadRaw(set, vobus[int32_t(i)], pSector) || !IsNavPackSector(pSector))
            continue;
        DsiPacket dsi;
        dsi.ReadFromSector(pSector);
        if (pEntry == nullptr || (dsi.GetVobuVobIdn() == pEntry->m_wVobId && dsi.GetVobuCIdn() == pEntry->m_nCellId))
            return i;
    }
    return -1;
}

// The PTS of the first video packet of the sectors that carries one; false
// when none does.
bool FindFirstVideoPts(const CVobData& set, DWORD dwFirst, DWORD dwLast, DWORD& dwPts)
{
    BYTE sector[VOB_SECTOR_SIZE];
    for (DWORD s = dwFirst; s <= dwLast; ++s)
    {
        if (!ReadRaw(set, s, sector))
            return false;
        const size_t nPacket = FindVideoPacket(sector);
        if (nPacket != 0 && (sector[nPacket + 7] & 0x80) && nPacket + 14 <= VOB_SECTOR_SIZE)
        {
            dwPts = DecodePts(sector + nPacket + 9);
            return true;
        }
    }
    return false;
}

// Offset from the NAV pack of the VOBU's last video pack (0 when it has
// none): the first reference picture ends there at the latest.
DWORD FindLastVideoPack(const CVobData& set, DWORD dwNav, DWORD dwLast)
{
    BYTE sector[VOB_SECTOR_SIZE];
    DWORD dwFound = 0;
    for (DWORD s = dwNav + 1; s <= dwLast; ++s)
        if (ReadRaw(set, s, sector) && FindVideoPacket(sector) != 0)
            dwFound = s - dwNav;
    return dwFound;
}

// The display fields the pictures whose video the sectors carry fill (in
// the payload of the video packets); 0 when no picture is found.
DWORD CountFields(const CVobData& set, DWORD dwFirst, DWORD dwLast)
{
    BYTE sector[VOB_SECTOR_SIZE];
    std::vector<BYTE> video;
    for (DWORD s = dwFirst; s <= dwLast; ++s)
        if (ReadRaw(set, s, sector))
            AppendVideoPayload(sector, video);
    return CountDisplayFields(video);
}

// The map indices of the first and the last VOBU of a cell (all its
// pieces); false when the cell has none.
bool FindCellEnds(const CVobData& set, WORD wVobId, BYTE nCellId, int32_t& nFirst, int32_t& nLast)
{
    const CCellAddressList& cells = set.GetCellAddresses();
    DWORD dwFirst = 0xFFFFFFFF;
    DWORD dwLast = 0;
    for (uint32_t c = 0; c < cells.GetSize(); ++c)
        if (cells[c]->m_wVobId == wVobId && cells[c]->m_nCellId == nCellId)
        {
            dwFirst = std::min(dwFirst, cells[c]->m_dwFirstSector);
            dwLast = std::max(dwLast, cells[c]->m_dwLastSector);
        }
    nFirst = dwFirst == 0xFFFFFFFF ? -1 : set.FindVobuIndex(dwFirst);
    nLast = dwFirst == 0xFFFFFFFF ? -1 : set.FindVobuIndex(dwLast);
    return nFirst >= 0 && nLast >= 0;
}

// The PCI of VOBU n of the map when its NAV pack is whole and, with
// bInterleaved, of an interleaved unit.
bool ReadWholePci(const CVobData& set, int32_t n, PciPacket& pci, bool bInterleaved = false)
{
    BYTE sector[VOB_SECTOR_SIZE];
    if (n < 0 || n >= set.GetVobus().GetSize() || !ReadRaw(set, set.GetVobus()[n], sector) || !IsNavPackSector(sector))
        return false;
    DsiPacket dsi;
    dsi.ReadFromSector(sector);
    pci.ReadFromSector(sector);
    return !bInterleaved || dsi.IsIlvu();
}

// How long the other angles of the interleaved block of the entry's cell
// play: an interleaved cell of the same cell id and another vob id, near in
// the map, whose first and last NAV packs are whole. False when there is
// none.
bool FindAngleLength(const CVobData& set, const CCellAddress& entry, uint32_t nVobu, DWORD& dwLength)
{
    const CCellAddressList& cells = set.GetCellAddresses();
    for (uint32_t c = 0; c < cells.GetSize(); ++c)
    {
        const CCellAddress& other = *cells[c];
        int32_t nFirst = -1;
        int32_t nLast = -1;
        PciPacket first;
        PciPacket last;
        if (other.m_nCellId == entry.m_nCellId && other.m_wVobId != entry.m_wVobId &&
            FindCellEnds(set, other.m_wVobId, other.m_nCellId, nFirst, nLast) &&
            uint64_t(std::abs(int64_t(nFirst) - int64_t(nVobu))) <= NEIGHBOUR_REACH &&
            ReadWholePci(set, nFirst, first, true) && ReadWholePci(set, nLast, last, true) &&
            last.GetVobuEPtm() > first.GetVobuSPtm())
        {
            dwLength = last.GetVobuEPtm() - first.GetVobuSPtm();
            return true;
        }
    }
    return false;
}

// The clock of a pack taking the place of dwSector: on from the pack before
// it, else back from the pack behind it, else the neighbour's.
uint64_t NavClock(const CVobData& set, DWORD dwSector, uint64_t fallback)
{
    BYTE sector[VOB_SECTOR_SIZE];
    if (dwSector > 0 && ReadRaw(set, dwSector - 1, sector) && IsPackHeader(sector))
    {
        uint64_t scr = GetPackScr(sector);
        AdvanceScr(scr, 1);
        return scr;
    }
    if (ReadRaw(set, dwSector + 1, sector) && IsPackHeader(sector) && GetPackScr(sector) >= SCR_TICKS_PER_PACK)
        return GetPackScr(sector) - SCR_TICKS_PER_PACK;
    return fallback;
}

// A search word to VOBU nTarget of the map from dwSector when it lies in
// the same piece, else the empty word.
DWORD SearchWord(const CVobuAddressList& vobus, int64_t nTarget, DWORD dwSector, const CCellAddress& entry,
                 DWORD dwEmpty)
{
    if (nTarget < 0 || nTarget >= int64_t(vobus.GetSize()))
        return dwEmpty;
    const DWORD dwTarget = vobus[int32_t(nTarget)];
    if (dwTarget < entry.m_dwFirstSector || dwTarget > entry.m_dwLastSector)
        return dwEmpty;
    return SRI_VIDEO_FLAG | (dwTarget > dwSector ? dwTarget - dwSector : dwSector - dwTarget);
}

} // namespace

bool RebuildNavPack(const CVobData& set, uint32_t nVobu, BYTE* pSector)
{
    const CVobuAddressList& vobus = set.GetVobus();
    if (nVobu >= uint32_t(vobus.GetSize()))
        return false;
    const DWORD dwSector = vobus[int32_t(nVobu)];
    const CCellAddress* pEntry = FindEntry(set.GetCellAddresses(), dwSector);
    if (pEntry == nullptr)
        return false;
    const CCellAddress& entry = *pEntry;
    DWORD dwLast = entry.m_dwLastSector;
    if (nVobu + 1 < uint32_t(vobus.GetSize()) && vobus[int32_t(nVobu + 1)] - 1 < dwLast)
        dwLast = vobus[int32_t(nVobu + 1)] - 1;

    BYTE before[VOB_SECTOR_SIZE];
    BYTE after[VOB_SECTOR_SIZE];
    const int64_t nBefore = FindNeighbour(set, nVobu, -1, pEntry, before);
    const int64_t nAfter = FindNeighbour(set, nVobu, 1, pEntry, after);
    // What does not depend on the VOBU (the pack's system header, the
    // category and user operations, the audio gaps) comes from a neighbour,
    // of the same cell when there is one.
    const BYTE* pTemplate = nBefore >= 0 ? before : nAfter >= 0 ? after : nullptr;
    int64_t nTemplate = nBefore >= 0 ? nBefore : nAfter;
    if (pTemplate == nullptr)
    {
        nTemplate = FindNeighbour(set, nVobu, -1, nullptr, before);
        pTemplate = before;
        if (nTemplate < 0)
        {
            nTemplate = FindNeighbour(set, nVobu, 1, nullptr, before);
            if (nTemplate < 0)
                return false;
        }
    }
    std::memcpy(pSector, pTemplate, VOB_SECTOR_SIZE);
    PciPacket pci;
    pci.ReadFromSector(pSector);
    DsiPacket dsi;
    dsi.ReadFromSector(pSector);
    const DWORD dwTemplate = vobus[int32_t(nTemplate)];

    const uint64_t scr = NavClock(set, dwSector, GetPackScr(pTemplate));
    EncodeScr(scr, GetPackScrField(pSector));
    dsi.SetNvPckScr(DWORD(scr / 300));
    pci.SetNvPckLbn(dwSector);
    dsi.SetNvPckLbn(dwSector);
    pci.ClearHli();
    pci.ClearNsmlAgli();
    dsi.SetVobuVobIdn(entry.m_wVobId);
    dsi.SetVobuCIdn(entry.m_nCellId);
    dsi.SetVobuEa(dwLast - dwSector);
    dsi.SetVobuRefEa(0, FindLastVideoPack(set, dwSector, dwLast));
    dsi.SetVobuRefEa(1, 0);
    dsi.SetVobuRefEa(2, 0);

    // Times: the VOBU fills the gap between its neighbours of the cell, or
    // lasts as long as its pictures play (as the neighbour it was copied
    // from when they cannot be counted): the angles of an interleaved block
    // then keep their equal lengths.
    PciPacket pciBefore;
    pciBefore.ReadFromSector(before);
    PciPacket pciAfter;
    pciAfter.ReadFromSector(after);
    PciPacket pciTemplate;
    pciTemplate.ReadFromSector(pTemplate);
    const int nRate = (pciTemplate.GetCEltm().frames & DVDTIME_RATE_MASK) == DVDTIME_RATE_25 ? 25 : 30;
    // A field lasts 1,800 ticks at 25 fps, 1,501.5 at 29.97.
    const DWORD nFields = CountFields(set, dwSector + 1, dwLast);
    const DWORD dwDuration = nFields == 0  ? pciTemplate.GetVobuEPtm() - pciTemplate.GetVobuSPtm()
                             : nRate == 25 ? nFields * 1800
                                           : nFields * 3003 / 2;
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    if (nBefore >= 0)
        dwStart = pciBefore.GetVobuEPtm();
    else if (nAfter >= 0)
        dwStart = pciAfter.GetVobuSPtm() - dwDuration;
    else if (!FindFirstVideoPts(set, dwSector + 1, dwLast, dwStart))
        dwStart = pciTemplate.GetVobuSPtm();
    dwEnd = nAfter >= 0 ? pciAfter.GetVobuSPtm() : dwStart + dwDuration;
    // The first or last VOBU of an angle of an interleaved block: the angle
    // lasts as long as the block's other angles.
    DsiPacket dsiTemplate;
    dsiTemplate.ReadFromSector(pTemplate);
    int32_t nCellFirst = -1;
    int32_t nCellLast = -1;
    DWORD dwLength = 0;
    PciPacket other;
    if (dsiTemplate.IsIlvu() && FindCellEnds(set, entry.m_wVobId, entry.m_nCellId, nCellFirst, nCellLast) &&
        nCellFirst != nCellLast && FindAngleLength(set, entry, nVobu, dwLength))
    {
        if (uint32_t(nCellFirst) == nVobu && ReadWholePci(set, nCellLast, other) &&
            other.GetVobuEPtm() - dwLength < dwEnd)
            dwStart = other.GetVobuEPtm() - dwLength;
        else if (uint32_t(nCellLast) == nVobu && ReadWholePci(set, nCellFirst, other) &&
                 other.GetVobuSPtm() + dwLength > dwStart)
            dwEnd = other.GetVobuSPtm() + dwLength;
    }
    pci.SetVobuSPtm(dwStart);
    pci.SetVobuEPtm(dwEnd);
    pci.SetVobuSeEPtm(0);
    CDvdTime eltm = MakeDvdTime(0, nRate);
    if (nBefore >= 0)
    {
        eltm = pciBefore.GetCEltm();
        eltm.AddDvdTime(MakeDvdTime(int32_t(dwStart - pciBefore.GetVobuSPtm()), nRate));
    }
    else if (nAfter >= 0)
    {
        eltm = pciAfter.GetCEltm();
        eltm.SubtractDvdTime(MakeDvdTime(int32_t(pciAfter.GetVobuSPtm() - dwStart), nRate));
    }
    pci.SetCEltm(eltm);
    dsi.SetCEltm(eltm);

    // Inside an interleaved unit every address of the unit points where the
    // neighbour's does when both lie in the same piece; else they are
    // computed from the address table, the angles left out.
    const bool bSamePiece =
        nBefore >= 0 ? dwTemplate >= entry.m_dwFirstSector : nAfter >= 0 && dwTemplate <= entry.m_dwLastSector;
    if (!dsi.IsIlvu())
    {
        dsi.SetIlvuEa(0);
        dsi.SetNxtIlvuSa(0);
        dsi.SetNxtIlvuSz(0);
        ClearSmlAgli(dsi);
    }
    else if (bSamePiece)
    {
        const int64_t shift = int64_t(dwTemplate) - int64_t(dwSector);
        dsi.SetIlvuEa(DWORD(int64_t(dsi.GetIlvuEa()) + shift));
        if (dsi.GetNxtIlvuSa() != AGLI_NONE)
            dsi.SetNxtIlvuSa(DWORD(int64_t(dsi.GetNxtIlvuSa()) + shift));
        for (int a = 0; a < SML_AGLI_COUNT; ++a)
            if (!dsi.IsSmlAgliEmpty(a))
                dsi.SetSmlAgli(a, int32_t(dsi.GetSmlAgliAddress(a) + shift), dsi.GetSmlAgliSize(a));
    }
    else
    {
        dsi.SetIlvuEa(entry.m_dwLastSector - dwSector);
        dsi.SetNxtIlvuSa(AGLI_NONE);
        dsi.SetNxtIlvuSz(0);
        const CCellAddressList& cells = set.GetCellAddresses();
        for (uint32_t c = 0; c < cells.GetSize(); ++c)
            if (cells[c]->m_dwFirstSector > entry.m_dwLastSector && cells[c]->m_wVobId == entry.m_wVobId &&
                cells[c]->m_nCellId == entry.m_nCellId)
            {
                dsi.SetNxtIlvuSa(cells[c]->m_dwFirstSector - dwSector);
                dsi.SetNxtIlvuSz(WORD(cells[c]->m_dwLastSector - cells[c]->m_dwFirstSector + 1));
                break;
            }
        ClearSmlAgli(dsi);
    }

    for (int w = 0; w < SRI_WORD_COUNT; ++w)
        dsi.SetSri(w, w == SRI_NEXT_VIDEO || w == SRI_PREV_VIDEO ? SRI_EMPTY_VIDEO : SRI_EMPTY);
    const DWORD dwNext = SearchWord(vobus, int64_t(nVobu) + 1, dwSector, entry, SRI_EMPTY);
    const DWORD dwPrevious = SearchWord(vobus, int64_t(nVobu) - 1, dwSector, entry, SRI_EMPTY);
    dsi.SetSri(SRI_NEXT, dwNext);
    dsi.SetSri(SRI_FWD_LAST, dwNext);
    dsi.SetSri(SRI_PREV, dwPrevious);
    dsi.SetSri(SRI_BWD_FIRST, dwPrevious);
    dsi.SetSri(SRI_NEXT_VIDEO, dwNext == SRI_EMPTY ? SRI_EMPTY_VIDEO : dwNext);
    dsi.SetSri(SRI_PREV_VIDEO, dwPrevious == SRI_EMPTY ? SRI_EMPTY_VIDEO : dwPrevious);
    for (int a = 0; a < NAV_AUDIO_STREAMS; ++a)
        dsi.SetAudioSync(a, 0);
    for (int s = 0; s < NAV_SUBPICTURE_STREAMS; ++s)
        dsi.SetSubpictureSync(s, 0);

    pci.WriteToSector(pSector);
    dsi.WriteToSector(pSector);
    return true;
}
