// Reading VIDEO_TS.IFO into the Video Manager.
#include "DVD/source/IfoRead.h"
#include "DVD/source/VMG.h"

#include "DVD/source/StreamSet.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"

#include <string>

namespace
{
// VMGI_MAT, by byte offset from the start of the file.
const size_t VMG_LAST_SECTOR = 0x0C;
// A sector number, like the other table fields below; ReadIfo compares each of them against this
// value and against VMG_LAST_SECTOR.
const size_t VMGI_LAST_SECTOR = 0x1C;
const size_t VMG_CATEGORY = 0x22;
const size_t VMG_VOLUMES = 0x26;
const size_t VMG_VOLUME_NUMBER = 0x28;
const size_t VMG_SIDE = 0x2A;
const size_t VMG_TITLE_SETS = 0x3E;
const size_t VMG_POS_CODE = 0x60;
// A byte count, unlike the sector fields. It bounds first_play_pgc, which is also a byte offset.
const size_t VMGI_LAST_BYTE = 0x80;
const size_t VMG_FIRST_PLAY_PGC = 0x84;
const size_t VMGM_VOBS = 0xC0;
const size_t VMG_TT_SRPT = 0xC4;
const size_t VMGM_PGCI_UT = 0xC8;
const size_t VMG_PTL_MAIT = 0xCC;
const size_t VMG_VTS_ATRT = 0xD0;
const size_t VMG_TXTDT_MGI = 0xD4;
const size_t VMGM_C_ADT = 0xD8;
const size_t VMGM_VOBU_ADMAP = 0xDC;
// The menu stream attributes are read straight from the header bytes at this offset. It lies
// inside the first sector that ReadIfo requires.
const size_t VMGM_ATTRIBUTES = 0x100;

// The smallest VMGI_MAT that holds every field above.
const DWORD MIN_VMGI_LAST_BYTE = 341;

// Compared over its 12 characters only, so the terminator plays no part.
const char kExpectedVmgIdentifier[] = "DVDVIDEO-VMG";

// TT_SRPT: a 8-byte header, then 12 bytes per title.
const size_t TT_SRPT_HEADER_SIZE = 8;
// Within each entry, byte 6 holds the title set number and byte 7 the title number within that
// set. Both are stored counting from 1.
const size_t TT_SRPT_ENTRY_SIZE = 12;
const size_t TT_SRPT_VTS = 6;
const size_t TT_SRPT_VTS_TITLE = 7;

// PTL_MAIT: a 8-byte header, then 8 bytes per country.
const size_t PTL_MAIT_HEADER_SIZE = 8;
// Bytes 4-5 of each country entry hold the offset of that country's PTL_MAI, counted from the
// start of the table.
const size_t PTL_MAIT_ENTRY_SIZE = 8;
const size_t PTL_MAIT_ENTRY_OFFSET = 4;
const int PARENTAL_LEVELS = 8;

// TXTDT_MGI.
const size_t TXTDT_HEADER = 14;
// Bytes 0-13 are copied as the header and byte 15 is read on its own. The end address in bytes
// 16-19 closes the 20-byte header.
const size_t TXTDT_BYTE = 15;
const size_t TXTDT_END_ADDRESS = 16;

// A header field; the image is at least one sector long, so every field of
// VMGI_MAT lies inside it.
DWORD VmgField32(const CIfoView& ifo, size_t nOffset)
{
    // Callers pass only header offsets below 0x200. ReadIfo has already refused any image shorter
    // than IFO_SECTOR_SIZE before it reads a field, so the result of Get32 goes unchecked.
    DWORD dwValue = 0;
    ifo.Get32(nOffset, dwValue);
    return dwValue;
}

// The 16-bit counterpart of VmgField32, used for the same header fields.
WORD Field16(const CIfoView& ifo, size_t nOffset)
{
    WORD wValue = 0;
    ifo.Get16(nOffset, wValue);
    return wValue;
}

// A sector field of a table, with the text of the header check that holds it
// to the IFO's last sector.
struct VmgTableField
{
    size_t nOffset;
    const char* pszCheck;
};

// The checks run in this order and stop at the first failure, so when several fields are out of
// range, the earliest entry's text is the one reported.
const VmgTableField kVmgTables[] = {
    {VMG_TT_SRPT, "tt_srpt <= vmgi_last_sector"},
    {VMGM_PGCI_UT, "vmgm_pgci_ut <= vmgi_last_sector"},
    {VMG_PTL_MAIT, "ptl_mait <= vmgi_last_sector"},
    {VMG_VTS_ATRT, "vts_atrt <= vmgi_last_sector"},
    {VMG_TXTDT_MGI, "txtdt_mgi <= vmgi_last_sector"},
    {VMGM_C_ADT, "vmgm_c_adt <= vmgi_last_sector"},
    {VMGM_VOBU_ADMAP, "vmgm_vobu_admap <= vmgi_last_sector"},
};
} // namespace

// ---- Tables -----------------------------------------------------------------------

bool CVmgTitles::ReadIfo(const CIfoView& bytes)
{
    WORD nCount = 0;
    // The entries end 8 + 12 * count bytes into the table. For example, 3 titles need 44 bytes,
    // and a count of 4 over those same 44 bytes is refused before any entry is added.
    if (!bytes.Get16(0, nCount) || !bytes.Contains(TT_SRPT_HEADER_SIZE, TT_SRPT_ENTRY_SIZE * size_t(nCount)))
        return false;
    for (WORD i = 0; i < nCount; ++i)
    {
        // In bounds for every i because of the Contains check above.
        const BYTE* pEntry = bytes.GetData() + TT_SRPT_HEADER_SIZE + TT_SRPT_ENTRY_SIZE * i;
        CVmgTitleEntry entry;
        // A stored 0 (no title set, no title) becomes VMGTITLE_UNDEFINED.
        entry.nVts = BYTE(pEntry[TT_SRPT_VTS] - 1);
        // A stored 1 becomes 0, so the stored pair {1, 2} reads as title set 0, title 1.
        entry.nTitle = BYTE(pEntry[TT_SRPT_VTS_TITLE] - 1);
        AddEntry(entry);
    }
    return true;
}

bool CVmg::ReadTitleTable(const CIfoView& bytes)
{
    return m_titles.ReadIfo(bytes);
}

bool CVmg::ReadParentalTable(const CIfoView& bytes, CParentalTableArray& parentalTables)
{
    WORD nCountries = 0;
    WORD nTitleSets = 0;
    // The header holds the country count at byte 0 and the title set count at byte 2. Contains
    // covers only the country entries; each country's rows are checked in the first loop.
    if (!bytes.Get16(0, nCountries) || !bytes.Get16(2, nTitleSets) ||
        !bytes.Contains(PTL_MAIT_HEADER_SIZE, PTL_MAIT_ENTRY_SIZE * size_t(nCountries)))
        return false;
    // Each country's PTL_MAI: one row per level, from level 8 down, each the
    // VMG's mask and then one per title set.
    const size_t nRowSize = 2 * size_t(nTitleSets) + 2;
    // This first pass checks every country before anything is created. A country whose rows run
    // past the table therefore leaves parentalTables and m_parentalRecords untouched.
    for (WORD c = 0; c < nCountries; ++c)
    {
        WORD wOffset = 0;
        // Always in bounds: the Contains check above covers all the country entries.
        bytes.Get16(PTL_MAIT_HEADER_SIZE + PTL_MAIT_ENTRY_SIZE * c + PTL_MAIT_ENTRY_OFFSET, wOffset);
        if (!bytes.Contains(wOffset, nRowSize * PARENTAL_LEVELS))
            return false;
    }

    // New lists are appended after any that parentalTables already holds. Title set j (counting
    // from 1) goes to list nFirstList + j - 1.
    const uint32_t nFirstList = parentalTables.GetSize();
    // One list per title set is added even when there are no countries.
    for (WORD j = 0; j < nTitleSets; ++j)
        parentalTables.Add(new CParentalRecordArray);
    for (WORD c = 0; c < nCountries; ++c)
    {
        const size_t nEntry = PTL_MAIT_HEADER_SIZE + PTL_MAIT_ENTRY_SIZE * c;
        // The direct reads in this loop rely on the bounds that the first pass proved.
        const WORD wCountry = GetBE16(bytes.GetData() + nEntry);
        const size_t nTable = GetBE16(bytes.GetData() + nEntry + PTL_MAIT_ENTRY_OFFSET);
        // Inclusive upper bound: column 0 is the VMG's mask and columns 1 to nTitleSets belong to
        // the title sets.
        for (size_t j = 0; j <= nTitleSets; ++j)
        {
            CParentalRecord* pRecord = new CParentalRecord;
            pRecord->nCountry = wCountry;
            for (int nLevel = 1; nLevel <= PARENTAL_LEVELS; ++nLevel)
                pRecord->masks[nLevel - 1] =
                    GetBE16(bytes.GetData() + nTable + size_t(PARENTAL_LEVELS - nLevel) * nRowSize + 2 * j);
            if (j == 0)
                m_parentalRecords.Add(pRecord);
            else
                parentalTables[nFirstList + uint32_t(j) - 1]->Add(pRecord);
        }
    }
    return true;
}

bool CTextData::ReadIfo(const CIfoView& bytes)
{
    Clear();
    DWORD dwEnd = 0;
    // The end address needs the table to be at least 20 bytes long. A 19-byte table fails here
    // even when its end address would mean an empty payload.
    if (!bytes.GetBytes(0, m_header, TXTDT_HEADER) || !bytes.Get8(TXTDT_BYTE, m_nByte) ||
        !bytes.Get32(TXTDT_END_ADDRESS, dwEnd))
        return false;
    // The end address is the table's last byte, so the table is end + 1
    // bytes long, counted in 32 bits; the payload follows the 20-byte
    // header. A table no longer than its header has none.
    if (uint32_t(dwEnd + 1u) < kHeaderBytes + 1u)
        return true;
    // The payload runs from byte 20 to the end address. An end of 30 gives 11 bytes; an end of
    // 0xFFFFFFFE gives 0xFFFFFFEB, which Contains refuses.
    const uint32_t nLength = dwEnd - (kHeaderBytes - 1);
    // Checked before the allocation, so a huge end address is refused without trying to allocate
    // that many bytes.
    if (!bytes.Contains(kHeaderBytes, nLength))
        return false;
    m_payload.reset(new BYTE[nLength]);
    bytes.GetBytes(kHeaderBytes, m_payload.get(), nLength);
    m_nPayloadLength = nLength;
    return true;
}

// ---- VIDEO_TS.IFO -----------------------------------------------------------------

bool CVmg::ReadIfo(CDvdLog& log, const char* pszFolder, uint16_t& nTitleSets, CParentalTableArray& parentalTables,
                   CDvdProgress* pProgress)
{
    Clear();
    // A failed read, a second read into the same disc or the retry in the
    // VIDEO_TS subfolder must not leave the records of an earlier read.
    m_parentalRecords.RemoveAll();
    // Zeroed first, so every failure path reports no title sets.
    nTitleSets = 0;

    // The folder is joined as is, so pszFolder must already end with a path separator.
    const std::string path = std::string(pszFolder) + "VIDEO_TS.IFO";
    log.ReportInfo("Read VMG", DVD_LOCATION);
    CIfoImage image;
    // Open takes the log, and this message follows whatever Open reports itself.
    if (!image.Open(log, path.c_str()))
    {
        log.ReportError("Can't open VIDEO_TS.IFO.", DVD_LOCATION);
        return false;
    }
    // Filled from the header at 218. It is passed on only to OpenDomainContent for the menu
    // content.
    CStreamSet streams(nullptr, true);
    // One sector holds the whole VMGI_MAT. Once the size is checked here, none of the header reads
    // below needs its own bounds check.
    if (image.GetFileSize() < IFO_SECTOR_SIZE)
    {
        log.ReportError("Bad file size.", DVD_LOCATION);
        return false;
    }
    // The result of Load is not checked. The view's size is checked again on the next lines
    // instead.
    image.Load();
    const CIfoView ifo = image.GetView();
    if (ifo.GetSize() < IFO_SECTOR_SIZE || memcmp(ifo.GetData(), kExpectedVmgIdentifier, 12) != 0)
    {
        log.ReportError("Bad file format.", DVD_LOCATION);
        return false;
    }

    m_nCategory = VmgField32(ifo, VMG_CATEGORY);
    m_nVolumes = Field16(ifo, VMG_VOLUMES);
    m_nVolumeNumber = Field16(ifo, VMG_VOLUME_NUMBER);
    ifo.Get8(VMG_SIDE, m_nSide);
    nTitleSets = Field16(ifo, VMG_TITLE_SETS);
    // The field is 8 bytes read as two big 32-bit halves, high half first.
    m_nPosCode = (uint64_t(VmgField32(ifo, VMG_POS_CODE)) << 32) | VmgField32(ifo, VMG_POS_CODE + 4);
    if (!streams.ReadIfo(ifo.GetData() + VMGM_ATTRIBUTES, true))
    {
        log.ReportError("VMG: error reading streams attributes", DVD_LOCATION);
        return false;
    }

    const DWORD vmg_last_sector = VmgField32(ifo, VMG_LAST_SECTOR);
    const DWORD vmgi_last_sector = VmgField32(ifo, VMGI_LAST_SECTOR);
    const DWORD vmgi_last_byte = VmgField32(ifo, VMGI_LAST_BYTE);
    const DWORD first_play_pgc = VmgField32(ifo, VMG_FIRST_PLAY_PGC);
    const DWORD vmgm_vobs = VmgField32(ifo, VMGM_VOBS);
    // Only the first check that fails sets pszFailed. Each message is the text of the condition
    // that failed, except the one for a zero title set count.
    const char* pszFailed = nullptr;
    if (vmg_last_sector == 0)
        pszFailed = "vmg_last_sector != 0";
    else if (!(uint64_t(vmgi_last_sector) * 2 <= vmg_last_sector))
        pszFailed = "vmgi_last_sector * 2 <= vmg_last_sector";
    else if (nTitleSets == 0)
        pszFailed = "No TitleSets specified in VMG";
    else if (!(vmgi_last_byte >= MIN_VMGI_LAST_BYTE))
        pszFailed = "vmgi_last_byte >= 341";
    else if (!(vmgi_last_byte / IFO_SECTOR_SIZE <= vmgi_last_sector))
        pszFailed = "vmgi_last_byte / SECTOR_SIZE <= vmgi_last_sector";
    else if (!(first_play_pgc < vmgi_last_byte))
        pszFailed = "first_play_pgc < vmgi_last_byte";
    else if (!(vmgm_vobs == 0 || (vmgm_vobs > vmgi_last_sector && vmgm_vobs < vmg_last_sector)))
        pszFailed = "vmgm_vobs == 0 || (vmgm_vobs > vmgi_last_sector && vmgm_vobs < vmg_last_sector)";
    // The checks hold the tables to the header, not to the file: a table past
    // the file's end fails its own read below, with that table's message.
    for (const VmgTableField& table : kVmgTables)
    {
        // Once any check has failed, the loop makes no further comparisons.
        if (pszFailed != nullptr)
            break;
        // A 0 sector always passes, which is what the nonzero tests on the reads below depend on.
        if (VmgField32(ifo, table.nOffset) > vmgi_last_sector)
            pszFailed = table.pszCheck;
    }
    if (pszFailed != nullptr)
    {
        log.ReportError(pszFailed, DVD_LOCATION);
        return false;
    }

    const DWORD tt_srpt = VmgField32(ifo, VMG_TT_SRPT);
    // The tables are read in this order: title table, parental table, VOBU map, cell table. Only
    // then come the menu content, the first play PGC, the menu units and the text data. VTS_ATRT
    // is checked above but never read here.
    if (tt_srpt != 0 && !ReadTitleTable(image.GetTable(tt_srpt)))
    {
        log.ReportError("VMG: error reading title table", DVD_LOCATION);
        return false;
    }
    const DWORD ptl_mait = VmgField32(ifo, VMG_PTL_MAIT);
    if (ptl_mait != 0 && !ReadParentalTable(image.GetTable(ptl_mait), parentalTables))
    {
        log.ReportError("VMG: error reading parental management table", DVD_LOCATION);
        return false;
    }

    // Filled by the two table reads below and used only when OpenDomainContent opens the menu
    // content.
    CVobuAddressList vobus;
    CCellAddressList cells;
    const DWORD vmgm_vobu_admap = VmgField32(ifo, VMGM_VOBU_ADMAP);
    if (vmgm_vobu_admap != 0 && !ReadVobuAddressMap(image.GetTable(vmgm_vobu_admap), vobus))
    {
        log.ReportError("VMG: error reading admap", DVD_LOCATION);
        return false;
    }
    const DWORD vmgm_c_adt = VmgField32(ifo, VMGM_C_ADT);
    if (vmgm_c_adt != 0 && !ReadCellAddressTable(image.GetTable(vmgm_c_adt), cells))
    {
        log.ReportError("VMG: error reading cell address table", DVD_LOCATION);
        return false;
    }
    // Menu content is opened only when the cell table lists cells. On failure OpenDomainContent's
    // own reporting stands and nothing more is logged here.
    if (cells.GetSize() > 0 && !OpenDomainContent(log, pszFolder, 0, true, streams, cells, vobus, pProgress,
                                                  m_menuDomain, "Can't open VIDEO_TS.VOB - will substitute blanks."))
        return false;

    if (first_play_pgc != 0)
    {
        // The first play PGC is read after OpenDomainContent because its read uses m_menuDomain.
        m_pFirstPlay.reset(new CPgc(0, this));
        CPgcCategory category;
        category.nMenu = 1;
        // first_play_pgc is a byte offset into the IFO, not a sector. The checks above keep it
        // below vmgi_last_byte.
        if (!m_pFirstPlay->ReadIfo(log, category, &m_menuDomain, ifo.From(first_play_pgc)))
        {
            // Logged as information; the error itself comes from the PGC read.
            log.ReportInfo("VMG: can't read first play pgc", DVD_LOCATION);
            return false;
        }
    }

    const DWORD vmgm_pgci_ut = VmgField32(ifo, VMGM_PGCI_UT);
    if (vmgm_pgci_ut != 0)
    {
        m_languageUnits.SetModified();
        // Any earlier units are dropped before the read, so the units do not pile up across reads.
        m_languageUnits.RemoveAll();
        if (!m_languageUnits.ReadIfo(log, &m_menuDomain, image.GetTable(vmgm_pgci_ut)))
        {
            log.ReportInfo("VMG: can't read menu", DVD_LOCATION);
            return false;
        }
    }

    const DWORD txtdt_mgi = VmgField32(ifo, VMG_TXTDT_MGI);
    if (txtdt_mgi != 0)
    {
        // Replaces any text data that an earlier read created.
        m_pTextData.reset(new CTextData);
        if (!m_pTextData->ReadIfo(image.GetTable(txtdt_mgi)))
        {
            log.ReportError("can't read text data", DVD_LOCATION);
            return false;
        }
    }
    return true;
}
