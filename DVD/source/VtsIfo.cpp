// Reading a title set's VTS_nn_0.IFO into its node.
#include "DVD/source/IfoRead.h"
#include "DVD/source/VTS.h"

#include "DVD/source/StreamSet.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"

namespace
{
// VTSI_MAT, by byte offset from the start of the file.
const size_t VTS_LAST_SECTOR = 12;
// VTS_LAST_SECTOR, VTSI_LAST_SECTOR and the VOBS and table fields hold sector numbers, while
// VTSI_LAST_BYTE holds a byte count that is divided by IFO_SECTOR_SIZE before it is compared.
const size_t VTSI_LAST_SECTOR = 28;
const size_t VTS_CATEGORY = 34;
const size_t VTSI_LAST_BYTE = 128;
const size_t VTSM_VOBS = 192;
const size_t VTSTT_VOBS = 196;
// The table fields from VTS_PTT_SRPT to VTS_VOBU_ADMAP are sectors inside the IFO; kVtsTables
// bounds each of them against vtsi_last_sector.
const size_t VTS_PTT_SRPT = 200;
const size_t VTS_PGCIT = 204;
const size_t VTSM_PGCI_UT = 208;
const size_t VTS_TMAPT = 212;
const size_t VTSM_C_ADT = 216;
const size_t VTSM_VOBU_ADMAP = 220;
const size_t VTS_C_ADT = 224;
const size_t VTS_VOBU_ADMAP = 228;
// The attribute blocks are handed to CStreamSet::ReadIfo as raw pointers into the loaded view.
// ReadIfo only gets that far after checking that the view holds at least IFO_SECTOR_SIZE bytes.
const size_t VTSM_ATTRIBUTES = 256;
const size_t VTS_ATTRIBUTES = 512;

// Compared on its 12 characters only; the terminating null is not part of the check.
const char kExpectedVtsIdentifier[] = "DVDVIDEO-VTS";

// Pairs a header offset with the text logged when its bound fails; the tests search the log for
// exactly this text.
struct VtsTableField
{
    size_t nOffset;
    const char* pszCheck;
};

// Checked in this order, each against the IFO's last sector only: a table
// past the bytes of the file fails its own read, with its own message, and
// the time map is never read.
const VtsTableField kVtsTables[] = {
    {VTS_PTT_SRPT, "vts_ptt_srpt <= vtsi_last_sector"}, {VTS_PGCIT, "vts_pgcit <= vtsi_last_sector"},
    {VTSM_PGCI_UT, "vtsm_pgci_ut <= vtsi_last_sector"}, {VTS_TMAPT, "vts_tmapt <= vtsi_last_sector"},
    {VTSM_C_ADT, "vtsm_c_adt <= vtsi_last_sector"},     {VTSM_VOBU_ADMAP, "vtsm_vobu_admap <= vtsi_last_sector"},
    {VTS_C_ADT, "vts_c_adt <= vtsi_last_sector"},       {VTS_VOBU_ADMAP, "vts_vobu_admap <= vtsi_last_sector"},
};

// dwValue starts at 0. Every table and VOBS field read through here treats a sector of 0 as "not
// present".
DWORD VtsField32(const CIfoView& ifo, size_t nOffset)
{
    DWORD dwValue = 0;
    ifo.Get32(nOffset, dwValue);
    return dwValue;
}

// The address tables of one domain. Each domain starts from empty tables, so
// that a title domain without a table of its own never takes the menu's.
bool ReadDomainTables(CDvdLog& log, const CIfoImage& image, DWORD dwCells, DWORD dwVobus, CCellAddressList& cells,
                      CVobuAddressList& vobus, const char* pszAdmapError, const char* pszCellError)
{
    cells.RemoveAll();
    vobus.SetSize(0);
    // The VOBU map is read before the cell table, so its error is the one reported when both are
    // damaged. A list whose sector is 0 stays empty.
    if (dwVobus != 0 && !ReadVobuAddressMap(image.GetTable(dwVobus), vobus))
    {
        log.ReportError(pszAdmapError, DVD_LOCATION);
        return false;
    }
    if (dwCells != 0 && !ReadCellAddressTable(image.GetTable(dwCells), cells))
    {
        log.ReportError(pszCellError, DVD_LOCATION);
        return false;
    }
    return true;
}
} // namespace

// Resets the node, then validates the header, then fills the menu domain, the language units, the
// title domain, the titles and the PGC table, in that order. The first failure logs and returns
// false, leaving whatever was already read.
bool CVts::ReadIfo(CDvdLog& log, const CParentalRecordArray& parentalRecords, const char* pszFolder, uint8_t nNumber,
                   CDvdProgress* pProgress)
{
    Clear();
    CopyParentalRecords(m_parentalRecords, parentalRecords);
    log.ReportInfo(FormatString("Read VTS%d", nNumber), DVD_LOCATION);

    // Folder and name are joined directly, so pszFolder must end with its separator; nNumber 1
    // gives "...VTS_01_0.IFO".
    const CString path = FormatString("%sVTS_%02d_0.IFO", pszFolder, nNumber);
    CIfoImage image;
    if (!image.Open(log, path))
        return false;
    if (image.GetFileSize() < IFO_SECTOR_SIZE)
    {
        log.ReportError("Bad file size", DVD_LOCATION);
        return false;
    }
    image.Load();
    const CIfoView ifo = image.GetView();
    // The loaded view is checked again after Load, so the fixed-offset reads below stay inside its
    // bytes.
    if (ifo.GetSize() < IFO_SECTOR_SIZE || memcmp(ifo.GetData(), kExpectedVtsIdentifier, 12) != 0)
    {
        log.ReportError("Bad file format", DVD_LOCATION);
        return false;
    }

    m_nCategory = VtsField32(ifo, VTS_CATEGORY);
    const DWORD vts_last_sector = VtsField32(ifo, VTS_LAST_SECTOR);
    const DWORD vtsi_last_sector = VtsField32(ifo, VTSI_LAST_SECTOR);
    const DWORD vtsi_last_byte = VtsField32(ifo, VTSI_LAST_BYTE);
    const DWORD vtsm_vobs = VtsField32(ifo, VTSM_VOBS);
    const DWORD vtstt_vobs = VtsField32(ifo, VTSTT_VOBS);
    const char* pszFailed = nullptr;
    // Widened to 64 bits so that doubling can't wrap: 0x80000001 * 2 is 0x100000002, which 32 bits
    // would cut to 2 and so pass against 614.
    if (!(uint64_t(vtsi_last_sector) * 2 <= vts_last_sector))
        pszFailed = "vtsi_last_sector*2 <= vts_last_sector";
    else if (!(vtsi_last_byte / IFO_SECTOR_SIZE <= vtsi_last_sector))
        pszFailed = "vtsi_last_byte/SECTOR_SIZE <= vtsi_last_sector";
    else if (!(vtsm_vobs == 0 || (vtsm_vobs > vtsi_last_sector && vtsm_vobs < vts_last_sector)))
        pszFailed = "vtsm_vobs == 0 || (vtsm_vobs > vtsi_last_sector && vtsm_vobs < vts_last_sector)";
    else if (!(vtstt_vobs == 0 || (vtstt_vobs > vtsi_last_sector && vtstt_vobs < vts_last_sector)))
        pszFailed = "vtstt_vobs == 0 || (vtstt_vobs > vtsi_last_sector && vtstt_vobs < vts_last_sector)";
    // Runs only when the header checks passed, and stops at the first table out of bounds, so just
    // one check is ever logged.
    for (const VtsTableField& table : kVtsTables)
    {
        if (pszFailed != nullptr)
            break;
        const DWORD dwSector = VtsField32(ifo, table.nOffset);
        // Only the upper bound is tested here; a table inside that bound but past the file's bytes
        // is caught later by its own read.
        if (dwSector > vtsi_last_sector)
            pszFailed = table.pszCheck;
    }
    if (pszFailed != nullptr)
    {
        log.ReportError(pszFailed, DVD_LOCATION);
        return false;
    }

    // One stream set and one pair of address lists serve both domains. The streams are read again
    // from the title attributes before the title domain is opened.
    CStreamSet streams(nullptr, true);
    CCellAddressList cells;
    CVobuAddressList vobus;

    // Menus: the domain is filled before the language units, whose cells
    // play its blocks.
    if (!streams.ReadIfo(ifo.GetData() + VTSM_ATTRIBUTES, true))
    {
        log.ReportError("VTS menu: error reading streams attributes", DVD_LOCATION);
        return false;
    }
    if (!ReadDomainTables(log, image, VtsField32(ifo, VTSM_C_ADT), VtsField32(ifo, VTSM_VOBU_ADMAP), cells, vobus,
                          "VTS menu: error reading admap", "VTS menu: error reading cell address table"))
        return false;
    // With no menu cells, no menu VOB is opened at all, so a set without menus never warns about a
    // missing menu VOB.
    if (cells.GetSize() > 0 &&
        !OpenDomainContent(log, pszFolder, nNumber, true, streams, cells, vobus, pProgress, m_menuDomain,
                           "Can't open title set menu vob - will substitute blanks."))
        return false;
    const DWORD vtsm_pgci_ut = VtsField32(ifo, VTSM_PGCI_UT);
    if (vtsm_pgci_ut != 0)
    {
        // The unit list is emptied and marked modified only when the header names a unit table;
        // otherwise it stays as Clear left it.
        m_languageUnits.SetModified();
        m_languageUnits.RemoveAll();
        if (!m_languageUnits.ReadIfo(log, &m_menuDomain, image.GetTable(vtsm_pgci_ut)))
        {
            // Logged as information, because the table read has already reported its own error
            // before this line (e.g. "Language unit table is cut short").
            log.ReportInfo("can't read vts menu.", DVD_LOCATION);
            return false;
        }
    }

    // Titles.
    if (!streams.ReadIfo(ifo.GetData() + VTS_ATTRIBUTES, false))
    {
        log.ReportError("VTS: error reading streams attributes", DVD_LOCATION);
        return false;
    }
    if (!ReadDomainTables(log, image, VtsField32(ifo, VTS_C_ADT), VtsField32(ifo, VTS_VOBU_ADMAP), cells, vobus,
                          "VTS: error reading admap", "VTS: error reading cell address table"))
        return false;
    if (cells.GetSize() > 0 && !OpenDomainContent(log, pszFolder, nNumber, false, streams, cells, vobus, pProgress,
                                                  m_titleDomain, "Can't open title set vob - will substitute blanks."))
        return false;
    // The chapter table needs no domain, while the PGC table is read against m_titleDomain so that
    // its cells can bind to the title blocks just opened.
    const DWORD vts_ptt_srpt = VtsField32(ifo, VTS_PTT_SRPT);
    if (vts_ptt_srpt != 0 && !m_titles.ReadIfo(log, image.GetTable(vts_ptt_srpt)))
    {
        log.ReportInfo("can't read vts titles.", DVD_LOCATION);
        return false;
    }
    const DWORD vts_pgcit = VtsField32(ifo, VTS_PGCIT);
    if (vts_pgcit != 0 && !m_pgcTable.ReadIfo(log, &m_titleDomain, image.GetTable(vts_pgcit)))
    {
        log.ReportInfo("can't read vts program chains.", DVD_LOCATION);
        return false;
    }
    return true;
}
