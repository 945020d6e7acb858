// Writing one title set: its menu VOB, its title VOBs, VTS_nn_0.IFO laid out
// around the addresses the VOB export produced, and the backup copy.
#include "DVD/source/VTS.h"

#include "DVD/source/IfoWrite.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobExport.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

#include <cstring>

namespace
{

// VTSI_MAT, by byte offset.
const size_t kVtsLastSector = 12;
const size_t kVtsiLastSector = 28;
const size_t kVtsVersion = 33;
const size_t kVtsCategory = 34;
const size_t kVtsiMatLastByte = 128;
// Start sectors of the menu and title VOBs, counted from the first sector of the IFO; zero when
// the domain wrote no bytes.
const size_t kVtsMenuVobs = 192;
const size_t kTitleVobs = 196;
// Start sectors of the tables inside the IFO, as CIfoLayout placed them; an absent table keeps the
// zero of the zeroed buffer.
const size_t kPttSrpt = 200;
const size_t kPgcit = 204;
const size_t kVtsMenuPgciUt = 208;
const size_t kTimeMaps = 212;
const size_t kVtsMenuCellAddresses = 216;
const size_t kVtsMenuVobuMap = 220;
const size_t kTitleCellAddresses = 224;
const size_t kTitleVobuMap = 228;
const size_t kVtsMenuAttributes = 256;
const size_t kTitleAttributes = 512;

// Copied without its terminator: the twelve characters fill the start of VTSI_MAT.
const char kVtsIdentifier[] = "DVDVIDEO-VTS";
const BYTE kVtsFormatVersion = 0x11;

// UOP bits that decide the two lowest bits of a title's playback type.
const BYTE kUop1Prohibited = 0x02;
const BYTE kUop0Prohibited = 0x01;

// One domain's VOB files, or what the previous export left of them when
// the domain is unchanged and only changes are written. bReplaced is set
// once the domain's files in the folder are being replaced.
bool ExportTitleSetDomain(CDvdLog& log, CAngleBlockList& domain, const char* pszFolder, uint8_t nNumber, bool bMenu,
                          bool bModifiedOnly, CDvdProgress* pProgress, CCellAddressList& cells, CVobuAddressList& vobus,
                          uint64_t& nBytes, bool& bReplaced)
{
    // Reset first, so an empty domain, or one whose export fails, adds nothing to the total.
    nBytes = 0;
    if (domain.GetBlockCount() == 0)
        return true;
    // An unchanged domain in a modified-only export has its address tables rebuilt from the
    // previous export's output and its size counted, with progress advanced as if written. The IFO
    // then describes the files already on disk.
    if (bModifiedOnly && !domain.IsModified())
    {
        domain.BuildAddressTables(cells, vobus);
        nBytes = domain.GetExportedSize();
        if (pProgress != nullptr)
            pProgress->Advance(nBytes);
        return true;
    }
    const CString strText =
        FormatString(bMenu ? "Writing VTS %d menu vob file." : "Writing VTS %d vob files.", int(nNumber));
    // Set before the export starts, so a failure partway through still tells Write that the
    // folder's earlier IFO no longer matches the VOBs.
    bReplaced = true;
    return ExportDomainVobs(log, domain, pszFolder, nNumber, bMenu, pProgress, strText, cells, vobus, nBytes, false) ==
           VobExportResult::Written;
}

} // namespace

// Playback-type byte of a title, taken from the PGC of its first chapter. An out-of-range title, a
// title without chapters, or a first chapter naming no PGC in the table gives 0.
BYTE CVts::GetTitleType(uint32_t nTitle) const
{
    if (nTitle >= m_titles.GetTitleCount())
        return 0;
    const CVtsTitle* pTitle = m_titles.GetTitle(nTitle);
    if (pTitle->GetChapterCount() == 0)
        return 0;
    const CChapterEntry* pFirst = pTitle->GetChapter(0);
    if (pFirst->m_wPgc >= m_pgcTable.GetPgcCount())
        return 0;
    const CPgc& pgc = *m_pgcTable.GetPgc(pFirst->m_wPgc);

    BYTE nType = 0;
    // Bit 0x40 marks a title that is not one PGC, or whose PGC plays in a mode other than 0 or
    // holds an infinite still.
    if (!m_pgcTable.IsSinglePgcTitle(nTitle) || pgc.m_nPlaybackMode != 0 || pgc.HasInfiniteStill())
        nType |= 0x40;
    // Each navigation source sets its own bit together with the shared 0x04: buttons plus cell
    // commands give 0x0C | 0x24 = 0x2C.
    if (pgc.HasNavigatingButtons())
        nType |= 0x0C;
    if (pgc.HasNavigationInPrePost())
        nType |= 0x14;
    if (pgc.HasNavigationInCellCommands())
        nType |= 0x24;
    BYTE uops[4];
    pgc.m_uops.ToBytes(uops);
    // The two lowest bits copy the UOP0 and UOP1 prohibitions from the fourth byte that ToBytes
    // produces.
    nType |= BYTE(uops[3] & (kUop1Prohibited | kUop0Prohibited));
    return nType;
}

uint64_t CVts::GetIfoSize() const
{
    // One sector for VTSI_MAT, then each present table rounded up to whole sectors. The conditions
    // and order match the placement in WriteFiles, whose buffer has this size. One title and one
    // PGC without VOB blocks give 4 sectors: header, title table, PGC table and time map.
    uint64_t nSectors = 1;
    if (m_titles.GetTitleCount() > 0)
        nSectors += IfoSectors(m_titles.GetIfoSize());
    if (m_pgcTable.GetPgcCount() > 0)
        nSectors += IfoSectors(m_pgcTable.GetIfoSize());
    if (m_languageUnits.GetUnitCount() > 0)
        nSectors += IfoSectors(m_languageUnits.GetIfoSize());
    if (m_pgcTable.GetPgcCount() > 0)
        nSectors += IfoSectors(m_pgcTable.GetTimeMapSize());
    for (const CAngleBlockList* pDomain : {&m_menuDomain, &m_titleDomain})
    {
        if (pDomain->GetBlockCount() > 0)
            nSectors += IfoSectors(pDomain->GetCellAddressTableSize()) + IfoSectors(pDomain->GetVobuAddressMapSize());
    }
    return nSectors * IFO_SECTOR_SIZE;
}

uint64_t CVts::Write(CDvdLog& log, const char* pszFolder, bool bModifiedOnly, uint8_t nNumber, CDvdProgress* pProgress,
                     bool bWriteIfo)
{
    bool bVobsReplaced = false;
    // WriteFiles sets bVobsReplaced once a domain's VOB export begins, and clears it once the new
    // IFO is on disk.
    const uint64_t nTotal = WriteFiles(log, pszFolder, bModifiedOnly, nNumber, pProgress, bWriteIfo, bVobsReplaced);
    // The IFO and BUP that an earlier export left in the folder describe
    // VOB files that this write has begun to replace: a reader would take
    // them for the title set's. A failure before any VOB file was touched
    // leaves the earlier title set whole, and it stays. Once this write's
    // own IFO is on disk, a failed backup leaves that IFO, and what the
    // backup's failure left, as they are.
    if (nTotal == 0 && bVobsReplaced)
        RemoveIfoAndBackup(log, pszFolder, LPCSTR(FormatString("VTS_%02d_0", int(nNumber))),
                           "whose title set could not be written");
    return nTotal;
}

uint64_t CVts::WriteFiles(CDvdLog& log, const char* pszFolder, bool bModifiedOnly, uint8_t nNumber,
                          CDvdProgress* pProgress, bool bWriteIfo, bool& bVobsReplaced)
{
    // In a modified-only export of an unchanged title set with no IFO to write, the size comes
    // from the last written sizes, with the IFO counted twice for the IFO and its BUP. No file is
    // touched.
    if (bModifiedOnly && !IsModified() && !bWriteIfo)
        return 2 * GetIfoSize() + GetMenuWrittenSize() + GetTitleWrittenSize();

    std::vector<const CPgc*> titlePgcs;
    CollectPgcs(m_pgcTable, titlePgcs);
    // Each domain is prepared from every PGC that plays it: the title PGCs from the table, and the
    // menu PGCs from all language units. Both are prepared before either domain's VOBs are
    // exported.
    PrepareDomainExport(m_titleDomain, titlePgcs);
    std::vector<const CPgc*> menuPgcs;
    for (uint32_t u = 0; u < m_languageUnits.GetUnitCount(); ++u)
        CollectPgcs(*m_languageUnits.GetUnit(u), menuPgcs);
    PrepareDomainExport(m_menuDomain, menuPgcs);

    CCellAddressList menuCells;
    CVobuAddressList menuVobus;
    uint64_t nMenuBytes = 0;
    // Menus come first: the menu VOB follows the IFO and precedes the title VOBs in the sector
    // order written at kVtsMenuVobs and kTitleVobs.
    if (!ExportTitleSetDomain(log, m_menuDomain, pszFolder, nNumber, true, bModifiedOnly, pProgress, menuCells,
                              menuVobus, nMenuBytes, bVobsReplaced))
        return 0;
    CCellAddressList titleCells;
    CVobuAddressList titleVobus;
    uint64_t nTitleBytes = 0;
    if (!ExportTitleSetDomain(log, m_titleDomain, pszFolder, nNumber, false, bModifiedOnly, pProgress, titleCells,
                              titleVobus, nTitleBytes, bVobsReplaced))
        return 0;

    const uint64_t nIfoSize = GetIfoSize();
    // IFO and BUP plus both domains: an empty title set gives 2 × 2048 = 4096 bytes.
    const uint64_t nTotal = 2 * nIfoSize + nMenuBytes + nTitleBytes;
    if (!bWriteIfo)
    {
        // No IFO is written, yet progress still counts both copies, so it ends at the reported
        // total.
        if (pProgress != nullptr)
            pProgress->Advance(2 * nIfoSize);
        return nTotal;
    }
    // Sector fields are 32 bits: a title set beyond them cannot be described.
    if (nTotal / IFO_SECTOR_SIZE > UINT32_MAX)
    {
        log.ReportError(FormatString("VTS %d is too large", nNumber), DVD_LOCATION);
        return 0;
    }

    if (pProgress != nullptr)
        PrintfToSink(pProgress, "Writing VTS %d ifo file.", nNumber);
    std::vector<BYTE> ifo(size_t(nIfoSize), 0);
    BYTE* pMat = ifo.data();
    memcpy(pMat, kVtsIdentifier, strlen(kVtsIdentifier));
    // Last sectors are zero-based: an empty title set of 4096 bytes ends at sector 1, and its
    // one-sector IFO at sector 0.
    PutBE32(pMat + kVtsLastSector, DWORD(nTotal / IFO_SECTOR_SIZE - 1));
    PutBE32(pMat + kVtsiLastSector, DWORD(nIfoSize / IFO_SECTOR_SIZE - 1));
    pMat[kVtsVersion] = kVtsFormatVersion;
    PutBE32(pMat + kVtsCategory, m_nCategory);
    PutBE32(pMat + kVtsiMatLastByte, DWORD(IFO_SECTOR_SIZE - 1));
    PutBE32(pMat + kVtsMenuVobs, nMenuBytes != 0 ? DWORD(nIfoSize / IFO_SECTOR_SIZE) : 0);
    // The title VOB starts after the IFO and the menu VOB: a four-sector IFO and a ten-sector menu
    // VOB put it at sector 14.
    PutBE32(pMat + kTitleVobs, nTitleBytes != 0 ? DWORD((nIfoSize + nMenuBytes) / IFO_SECTOR_SIZE) : 0);

    // Tables are placed from sector 1, after VTSI_MAT, in the order GetIfoSize counted them.
    // dwSector receives each table's start, and a null result stops the write.
    CIfoLayout layout(log, ifo, 1);
    DWORD dwSector = 0;
    if (m_titles.GetTitleCount() > 0)
    {
        BYTE* pTable = layout.Place(m_titles.GetIfoSize(), dwSector);
        if (pTable == nullptr || !m_titles.WriteIfo(log, pTable))
            return 0;
        PutBE32(pMat + kPttSrpt, dwSector);
    }
    if (m_pgcTable.GetPgcCount() > 0)
    {
        BYTE* pTable = layout.Place(m_pgcTable.GetIfoSize(), dwSector);
        if (pTable == nullptr || !m_pgcTable.WriteIfo(log, pTable))
            return 0;
        PutBE32(pMat + kPgcit, dwSector);
    }
    if (m_languageUnits.GetUnitCount() > 0)
    {
        BYTE* pTable = layout.Place(m_languageUnits.GetIfoSize(), dwSector);
        if (pTable == nullptr || !m_languageUnits.WriteIfo(log, pTable))
            return 0;
        PutBE32(pMat + kVtsMenuPgciUt, dwSector);
    }
    if (m_pgcTable.GetPgcCount() > 0)
    {
        BYTE* pTable = layout.Place(m_pgcTable.GetTimeMapSize(), dwSector);
        if (pTable == nullptr || !m_pgcTable.CreateTimeMap(log, pTable, pProgress))
            return 0;
        PutBE32(pMat + kTimeMaps, dwSector);
    }
    // Shared by both domains: the menu pair is stored into the header before the title domain
    // overwrites it.
    DWORD dwCells = 0;
    DWORD dwVobus = 0;
    if (m_menuDomain.GetBlockCount() > 0)
    {
        if (!PlaceAddressTables(log, layout, m_menuDomain, menuCells, menuVobus, dwCells, dwVobus))
            return 0;
        PutBE32(pMat + kVtsMenuCellAddresses, dwCells);
        PutBE32(pMat + kVtsMenuVobuMap, dwVobus);
    }
    if (m_titleDomain.GetBlockCount() > 0)
    {
        if (!PlaceAddressTables(log, layout, m_titleDomain, titleCells, titleVobus, dwCells, dwVobus))
            return 0;
        PutBE32(pMat + kTitleCellAddresses, dwCells);
        PutBE32(pMat + kTitleVobuMap, dwVobus);
    }
    // This is only a warning; the attribute blocks below are written either way.
    if (m_menuDomain.GetStreams().IsCutForExport())
        log.ReportWarning(FormatString("The menus of VTS %d list more than one audio or sub-picture stream: only the "
                                       "first of each is written, as players take one",
                                       int(nNumber)),
                          DVD_LOCATION);
    m_menuDomain.GetStreams().WriteExportIfo(pMat + kVtsMenuAttributes);
    m_titleDomain.GetStreams().WriteExportIfo(pMat + kTitleAttributes);

    if (!WriteIfoFile(log, LPCSTR(FormatString("%sVTS_%02d_0.IFO", pszFolder, nNumber)), ifo))
        return 0;
    // Cleared once the new IFO is whole on disk, so a failing BUP does not make Write remove it.
    bVobsReplaced = false;
    if (pProgress != nullptr)
    {
        pProgress->Advance(nIfoSize);
        PrintfToSink(pProgress, "Writing VTS %d bup file.", nNumber);
    }
    if (!WriteIfoFile(log, LPCSTR(FormatString("%sVTS_%02d_0.BUP", pszFolder, nNumber)), ifo))
        return 0;
    if (pProgress != nullptr)
        pProgress->Advance(nIfoSize);
    return nTotal;
}
