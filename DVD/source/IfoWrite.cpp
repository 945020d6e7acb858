/*
 * Shared steps for writing IFO files: a cursor that hands out sector-aligned slices of an IFO
 * image sized beforehand, the preparation of a domain's ILVUs before export, the export of its VOB
 * files, the copy of its address lists into the image, and the writing or removal of IFO and
 * backup files. PrepareDomainExport runs before ExportDomainVobs. The export fills the cell and
 * VOBU lists that PlaceAddressTables then copies, through a CIfoLayout, into sectors reserved from
 * the block sizes. WriteIfoFile finally stores the finished image.
 */
#include "DVD/source/IfoWrite.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DiskVobFile.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobExport.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/source/dataAccess/DataFile.h"

#include <algorithm>

BYTE* CIfoLayout::Place(uint64_t nBytes, DWORD& dwSector)
{
    // The byte start is worked out in 64 bits so that sector times 2048 cannot wrap. Example: at
    // sector 3 a table of 5000 bytes starts at byte 6144 and needs an image of at least 11144
    // bytes.
    const uint64_t nStart = uint64_t(m_nSector) * IFO_SECTOR_SIZE;
    if (nStart + nBytes > m_image.size())
    {
        m_log.ReportError(FormatString("IFO table at sector %u exceeds the %u bytes of the file", m_nSector,
                                       unsigned(m_image.size())),
                          DVD_LOCATION);
        return nullptr;
    }
    // The out sector and the cursor change only when the table fits, so a refused table leaves the
    // layout as it was.
    dwSector = m_nSector;
    // The cursor moves by whole sectors: the 5000 bytes take 3, so the next table starts at sector
    // 6. The unused tail of the last sector keeps whatever the image held.
    m_nSector += uint32_t(IfoSectors(nBytes));
    return m_image.data() + nStart;
}

void CollectPgcs(const CPgcTable& table, std::vector<const CPgc*>& pgcs)
{
    // Appends without clearing, so the tables of several units can be gathered into one list.
    for (uint32_t i = 0; i < table.GetPgcCount(); ++i)
        pgcs.push_back(table.GetPgc(i));
}

void PrepareDomainExport(CAngleBlockList& domain, const std::vector<const CPgc*>& pgcs)
{
    // Every ILVU is reset first, so a value left from an earlier export cannot survive in a block
    // that no still cell plays now.
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
    {
        const CAngleBlock* pBlock = domain.GetBlock(b);
        for (uint32_t a = 0; a < pBlock->GetIlvuCount(); ++a)
            pBlock->GetIlvu(a)->SetEndlessHighlight(0);
    }
    // The longest still time of the cells that play each ILVU; an ILVU is
    // only ever held by cells of its own domain.
    for (const CPgc* pPgc : pgcs)
    {
        for (uint32_t c = 0; c < pPgc->GetCellCount(); ++c)
        {
            const CPgcCell* pCell = pPgc->GetCell(c);
            const CAngleBlock* pBlock = pCell->GetBlock();
            // Cells without a still time, or without a block, leave the flag alone.
            if (pCell->m_nStillTime == 0 || pBlock == nullptr)
                continue;
            for (uint32_t a = 0; a < pBlock->GetIlvuCount(); ++a)
            {
                CVobCell* pIlvu = pBlock->GetIlvu(a);
                // The maximum is kept: two cells with stills of 5 and 255 that play one block
                // leave 255 on each of its ILVUs.
                pIlvu->SetEndlessHighlight(std::max(pIlvu->HasEndlessHighlight(), pCell->m_nStillTime));
            }
        }
    }
    // The angle addresses of the units name the angles as the PGCs play
    // them, and none where no cell plays the block as several angles.
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        for (uint32_t a = 0; a < domain.GetBlock(b)->GetIlvuCount(); ++a)
            if (CVobCell* pIlvu = domain.GetBlock(b)->GetIlvu(a))
                pIlvu->SetPlayedAngle(0);
    // The first multi-angle cell that plays an ILVU numbers it; the zero test keeps later cells
    // from renumbering it. A cell of three angles gives its ILVUs 1, 2 and 3.
    for (const CPgc* pPgc : pgcs)
        for (uint32_t c = 0; c < pPgc->GetCellCount(); ++c)
        {
            const CPgcCell* pCell = pPgc->GetCell(c);
            // The count test ends the loop at once for a single-angle cell, so such cells number
            // nothing.
            for (int a = 0; pCell->GetAngleCount() > 1 && a < pCell->GetAngleCount(); ++a)
                if (CVobCell* pIlvu = pCell->GetIlvu(a))
                    if (pIlvu->GetPlayedAngle() == 0)
                        pIlvu->SetPlayedAngle(BYTE(a + 1));
        }
    // The ids are numbered only after the flags and angles are set.
    domain.AssignVobCellIds();
}

VobExportResult ExportDomainVobs(CDvdLog& log, CAngleBlockList& domain, const char* pszFolder, BYTE nVts, bool bMenu,
                                 CDvdProgress* pProgress, const char* pszText, CCellAddressList& cells,
                                 CVobuAddressList& vobus, uint64_t& nBytes, bool bGoOnAfterCancel)
{
    // Zero stays in nBytes on every path that fails before the size is known.
    nBytes = 0;
    // A writer that fails is dropped with whatever it still holds: its
    // destructor writes the queue out and closes the file, and its messages
    // add nothing to the failure already in the log.
    CDiskVobFile writer;
    if (!writer.StartDomain(log, pszFolder, nVts, bMenu))
        return VobExportResult::OpenFailed;
    if (pProgress != nullptr)
        pProgress->SetText(pszText);
    const bool bWritten = domain.WriteVobs(log, writer, cells, vobus, pProgress);
    // A cancel counts as a failure unless the caller asked to go on, in which case the partial
    // output is flushed below.
    if (!bWritten && !(bGoOnAfterCancel && log.IsCancelled()))
        return VobExportResult::WriteFailed;
    nBytes = writer.GetTotalSize();
    if (!writer.Flush(log))
        return VobExportResult::FlushFailed;
    // The file is closed explicitly only after a successful flush.
    writer.Close();
    return bWritten ? VobExportResult::Written : VobExportResult::WriteCancelled;
}

bool PlaceAddressTables(CDvdLog& log, CIfoLayout& layout, const CAngleBlockList& domain, CCellAddressList& cells,
                        const CVobuAddressList& vobus, DWORD& dwCellSector, DWORD& dwVobuSector)
{
    // The sizes reserved come from the blocks; the lists from what the
    // export wrote. Both count the same pieces and VOBUs unless something
    // went wrong, and then the table must not spill into its neighbour.
    const uint32_t nCellBytes = domain.GetCellAddressTableSize();
    // Example: 10 cells need the table header plus 10 entries.
    const uint64_t nCellNeeded = CELL_ADDRESS_TABLE_HEADER_SIZE + CELL_ADDRESS_ENTRY_SIZE * uint64_t(cells.GetSize());
    BYTE* pCells = layout.Place(nCellBytes, dwCellSector);
    if (pCells == nullptr)
        return false;
    // The check is against the whole sectors reserved, so slack in the last sector can take extra
    // entries without error.
    if (nCellNeeded > IfoSectors(nCellBytes) * IFO_SECTOR_SIZE)
    {
        log.ReportError(FormatString("Cell address table of %u entries exceeds its %u bytes", unsigned(cells.GetSize()),
                                     unsigned(nCellBytes)),
                        DVD_LOCATION);
        return false;
    }
    WriteCellAddressTable(pCells, cells);

    const uint32_t nVobuBytes = domain.GetVobuAddressMapSize();
    // Each VOBU takes a 4-byte entry after the header.
    const uint64_t nVobuNeeded = VOBU_ADDRESS_MAP_HEADER_SIZE + 4 * uint64_t(vobus.GetSize());
    // The VOBU map is placed after the cell table, so their sectors follow each other.
    BYTE* pVobus = layout.Place(nVobuBytes, dwVobuSector);
    if (pVobus == nullptr)
        return false;
    if (nVobuNeeded > IfoSectors(nVobuBytes) * IFO_SECTOR_SIZE)
    {
        log.ReportError(FormatString("VOBU address map of %u entries exceeds its %u bytes", unsigned(vobus.GetSize()),
                                     unsigned(nVobuBytes)),
                        DVD_LOCATION);
        return false;
    }
    WriteVobuAddressMap(pVobus, vobus);
    return true;
}

bool WriteIfoFile(CDvdLog& log, const std::string& path, const std::vector<BYTE>& bytes)
{
    const uint32_t nSize = uint32_t(bytes.size());
    CDataFile file;
    if (!file.Create(&log, path.c_str(), nSize, true))
        return false;
    // A short write counts as failure even though the file was created.
    if (file.WriteAt(bytes.data(), 0, nSize) != nSize)
    {
        log.ReportError(FormatString("Can't write %s", path.c_str()), DVD_LOCATION);
        return false;
    }
    file.Close();
    return true;
}

void RemoveExportedFile(CDvdLog& log, const std::string& folder, const std::string& name, const char* pszWhy)
{
    // The name is appended to the folder as it stands. A failed removal is only a warning.
    if (kx::RemoveFile(folder + name))
        log.ReportInfo(FormatString("Removed %s, %s", name.c_str(), pszWhy), DVD_LOCATION);
    else
        log.ReportWarning(FormatString("Can't remove %s, %s", name.c_str(), pszWhy), DVD_LOCATION);
}

void RemoveIfoAndBackup(CDvdLog& log, const std::string& folder, const std::string& stem, const char* pszWhy)
{
    for (const char* pszExtension : {".IFO", ".BUP"})
    {
        const std::string name = stem + pszExtension;
        // Only existing files are removed, so a missing one adds nothing to the log.
        if (kx::FileExists(folder + name))
            RemoveExportedFile(log, folder, name, pszWhy);
    }
}
