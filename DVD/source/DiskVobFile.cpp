#include "DVD/source/DiskVobFile.h"

#include "DVD/source/DvdTime.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/NavPack.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/SystemError.h"
#include "Shared/source/dataAccess/DataFile.h"

#include <algorithm>
#include <cstring>

namespace
{

const uint32_t SECTOR = 2048;
// Written VOBUs whose item and NAV buffer are kept for the next ones.
const size_t kSpareItems = 8;

uint64_t SectorsIn(uint64_t nBytes)
{
    return (nBytes + SECTOR - 1) / SECTOR;
}

// Packs built for a still picture carry SCR 0; they take the clock on from
// their NAV pack. A picture may need more packs than the video it replaces,
// so once it is placed the source packs behind it in the VOBU may lie at or
// before its clock: those are stamped on as well, each at least one pack's
// transfer time after the one before, so that the clock rises from pack to
// pack. VOBUs without a still keep their packs untouched.
void StampClock(BYTE* pSector, CVobuClock& clock)
{
    BYTE* pField = GetPackScrField(pSector);
    const bool bPack = GetBE32(pSector) == 0x000001BA;
    if (FindVideoPacket(pSector) != 0 && DecodeScr(pField) == 0)
    {
        clock.previous = std::max(clock.next, clock.previous + SCR_TICKS_PER_PACK);
        EncodeScr(clock.previous, pField);
        clock.stamping = true;
    }
    else if (bPack && clock.stamping && GetPackScr(pSector) < clock.previous + SCR_TICKS_PER_PACK)
    {
        clock.previous += SCR_TICKS_PER_PACK;
        EncodeScr(clock.previous, pField);
    }
    else if (bPack)
        clock.previous = GetPackScr(pSector);
    AdvanceScr(clock.next, 1);
}

} // namespace

size_t FindVideoPacket(const BYTE* pSector)
{
    if (!IsPackHeader(pSector))
        return 0;
    size_t pos = 14 + (pSector[13] & 0x07);
    if (pos + 9 > SECTOR)
        return 0;
    const BYTE* p = pSector + pos;
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xE0 ? pos : 0;
}

CVobuWriteItem::CVobuWriteItem(std::unique_ptr<BYTE[]> pNav)
{
    ranges.SetGrowBy(1000);
    Reset(std::move(pNav));
}

void CVobuWriteItem::Reset(std::unique_ptr<BYTE[]> pNav)
{
    nav = std::move(pNav);
    ranges.SetSize(0);
    PciPacket pci;
    pci.ReadFromSector(nav.get());
    DsiPacket dsi;
    dsi.ReadFromSector(nav.get());
    const int32_t nNsml = GetFarthestNsmlReference(pci);
    reach = std::max(GetFarthestForwardReference(dsi), DWORD(nNsml > 0 ? nNsml : 0));
}

void CVobuWriteItem::AddRange(const CDataRange& range)
{
    const uint32_t n = ranges.GetSize();
    if (n > 0 && ranges[n - 1]->Merge(range))
        return;
    ranges.Add(new CDataRange(range));
}

CDiskVobFile::CDiskVobFile() = default;

CDiskVobFile::~CDiskVobFile()
{
    CDvdLog discarded;
    Flush(discarded);
    m_queue.clear();
    Close();
}

std::string CDiskVobFile::GetFileName(const std::string& folder, BYTE nVts, bool bMenu, uint32_t k)
{
    if (bMenu && nVts == 0)
        return std::string(FormatString("%sVIDEO_TS.VOB", folder.c_str()));
    return std::string(FormatString("%sVTS_%02d_%d.VOB", folder.c_str(), int(nVts), bMenu ? 0 : int(k)));
}

bool CDiskVobFile::StartDomain(CDvdLog& log, const char* pszFolder, BYTE nVts, bool bMenu)
{
    bool bFlushed = Flush(log);
    Close();
    return bFlushed && Open(log, pszFolder, nVts, bMenu);
}

bool CDiskVobFile::Open(CDvdLog& log, const char* pszFolder, BYTE nVts, bool bMenu)
{
    Close();
    m_folder = pszFolder != nullptr ? pszFolder : "";
    if (!m_folder.empty() && !kx::IsPathSeparator(m_folder.back()))
        m_folder += kx::NativePathSeparator();
    m_nVts = nVts;
    m_bMenu = bMenu ? 1 : 0;
    DeleteOldFiles();
    if (!OpenNextFile(log))
    {
        Close();
        return false;
    }
    return true;
}

void CDiskVobFile::Close()
{
    m_file.Close();
    m_folder.clear();
    m_nDomainBytes = 0;
    m_nFileBytes = 0;
    m_bMenu = 0;
    m_nVts = 255;
    m_nFiles = 0;
    m_fileStarts.clear();
    m_earlier.Close();
    m_nEarlier = 0;
    if (m_queue.empty())
    {
        m_made.Close();
        m_nMadeBytes = 0;
    }
}

void CDiskVobFile::DeleteOldFiles()
{
    if (m_bMenu)
    {
        kx::RemoveFile(GetFileName(m_folder, m_nVts, true, 0));
        return;
    }
    // Title files are numbered without gaps, so the first missing one ends
    // the set; anything beyond it belongs to no disc and is left alone.
    for (uint32_t k = 1; kx::RemoveFile(GetFileName(m_folder, m_nVts, false, k)); ++k)
    {
    }
}

bool CDiskVobFile::OpenNextFile(CDvdLog& log)
{
    // Closing would hand the gathered bytes on and drop a failure.
    if (m_file.IsOpen() && !m_file.WriteGathered())
    {
        log.ReportError(GetLastErrorText(), DVD_LOCATION);
        return false;
    }
    m_file.Close();
    if (m_bMenu && m_nFiles >= 1)
    {
        log.ReportError("Bad index", DVD_LOCATION);
        return false;
    }
    if (!m_bMenu && m_nFiles >= VOB_MAX_TITLE_FILES)
    {
        // Players reject a title set with a tenth file, so the disc would be
        // unusable while the export looked successful.
        log.ReportError("Too large VTS. Max 9 VOB files are allowed.", DVD_LOCATION);
        return false;
    }
    ++m_nFiles;
    m_fileStarts.push_back(DWORD(SectorsIn(m_nDomainBytes)));
    m_nFileBytes = 0;
    kx::FileOpenOptions options;
    options.access = kx::kFileReadWrite;
    options.disposition = kx::FileDisposition::CreateAlways;
    options.hint = kx::FileHint::SequentialScan;
    // The packs are written one at a time; a write call each would cost more
    // than the copy itself.
    options.gatherWrites = true;
    const std::string name = GetFileName(m_folder, m_nVts, m_bMenu != 0, m_nFiles);
    if (!m_file.Open(name.c_str(), options))
    {
        log.ReportError(GetLastErrorText(), DVD_LOCATION);
        return false;
    }
    return true;
}

uint32_t CDiskVobFile::Write(CDvdLog& log, const BYTE* pBytes, uint32_t nCount)
{
    if (!m_file.IsOpen())
    {
        log.ReportError("No VOB file is open", DVD_LOCATION);
        return 0;
    }
    // The counters are 64-bit, so the sum cannot wrap; a file that holds
    // nothing yet takes the bytes whatever their count.
    if (m_nFileBytes > 0 && m_nFileBytes + nCount > m_nFileLimit && !OpenNextFile(log))
        return 0;
    if (m_file.Write(pBytes, nCount) != int64_t(nCount))
    {
        log.ReportError(GetLastErrorText(), DVD_LOCATION);
        return 0;
    }
    m_nFileBytes += nCount;
    m_nDomainBytes += nCount;
    return nCount;
}

bool CDiskVobFile::QueueVobu(CDvdLog& log, std::unique_ptr<BYTE[]>& pNav)
{
    if (!pNav)
        return false;
    if (m_spareItems.empty())
        m_queue.push_back(std::unique_ptr<CVobuWriteItem>(new CVobuWriteItem(std::move(pNav))));
    else
    {
        m_spareItems.back()->Reset(std::move(pNav));
        m_queue.push_back(std::move(m_spareItems.back()));
        m_spareItems.pop_back();
    }
    m_nQueuedBytes += SECTOR;
    m_bWriteFailed = false;
    while (WriteNextVobu(log, false))
    {
    }
    // The writer's own failure, not the log's error flag: the log may hold
    // the errors of an earlier export (Export All runs every project into
    // one log) or of another thread, and those leave this domain writable.
    return !log.IsCancelled() && !m_bWriteFailed;
}

std::unique_ptr<BYTE[]> CDiskVobFile::TakeNavBuffer()
{
    if (m_spareNavs.empty())
        return std::unique_ptr<BYTE[]>(new BYTE[SECTOR]);
    std::unique_ptr<BYTE[]> nav = std::move(m_spareNavs.back());
    m_spareNavs.pop_back();
    return nav;
}

void CDiskVobFile::AddData(const CDataRange& range)
{
    if (m_queue.empty() || range.GetLength() == 0 || range.GetFile() == nullptr)
        return;
    m_queue.back()->AddRange(range);
    m_nQueuedBytes += range.GetLength();
}

bool CDiskVobFile::AddSector(CDvdLog& log, const BYTE* pSector)
{
    if (m_queue.empty())
        return true;
    const uint32_t nAt = m_nMadeBytes;
    if (!m_made.IsOpen() ? !m_made.CreateTemp(&log, nAt + SECTOR, true) : !m_made.SetSize(&log, nAt + SECTOR, true))
    {
        // After the file's own message, if any: a temporary file whose name
        // could not be made says so only in a message box.
        log.ReportError("Can't create a temporary file", DVD_LOCATION);
        return false;
    }
    if (m_made.WriteAt(pSector, nAt, SECTOR) != SECTOR)
    {
        log.ReportError(FormatString("Can't write %s", m_made.GetName()), DVD_LOCATION);
        return false;
    }
    m_nMadeBytes += SECTOR;
    AddData(CDataRange(&m_made, nAt, SECTOR));
    return true;
}

void CDiskVobFile::AddRemovedRange(DWORD dwFirst, DWORD dwLast, DWORD nKept)
{
    CSectorRange range;
    range.first = dwFirst;
    range.last = dwLast;
    range.kept = nKept;
    m_map.AddRange(range);
}

bool CDiskVobFile::Flush(CDvdLog& log)
{
    while (WriteNextVobu(log, true))
    {
    }
    // The file gathers small writes: what was written is handed on, so that
    // the file holds every VOBU written.
    if (m_file.IsOpen() && !m_file.WriteGathered())
    {
        log.ReportError(GetLastErrorText(), DVD_LOCATION);
        return false;
    }
    if (!m_queue.empty())
    {
        log.ReportError("Not all vobus are written", DVD_LOCATION);
        return false;
    }
    m_map.Reset();
    return true;
}

bool CDiskVobFile::WriteNextVobu(CDvdLog& log, bool bFlushing)
{
    if (m_queue.empty())
        return false;
    const CVobuWriteItem& item = *m_queue.front();
    PciPacket pci;
    pci.ReadFromSector(item.nav.get());
    DsiPacket dsi;
    dsi.ReadFromSector(item.nav.get());
    m_map.SetPosition(pci.GetNvPckLbn());
    if (!bFlushing)
    {
        // Source sectors after this NAV pack that are already accounted for:
        // queued for output or recorded as removed.
        const uint64_t nSeen = uint64_t(m_map.GetRemovedAfter()) + SectorsIn(m_nQueuedBytes);
        if (m_queue.size() == 1 || item.reach > nSeen)
            return false;
    }
    // The item keeps its NAV pack as prepared until it is written whole.
    BYTE nav[SECTOR];
    std::memcpy(nav, item.nav.get(), SECTOR);
    const DWORD dwSector = DWORD(SectorsIn(m_nDomainBytes));
    pci.SetNvPckLbn(dwSector);
    dsi.SetNvPckLbn(dwSector);
    UpdateNsmlAgli(pci, m_map);
    UpdateDsi(dsi, m_map);
    pci.WriteToSector(nav);
    dsi.WriteToSector(nav);

    CVobuClock clock;
    clock.previous = GetPackScr(nav);
    clock.next = clock.previous;
    if (Write(log, nav, SECTOR) != SECTOR)
    {
        m_bWriteFailed = true;
        return false;
    }
    AdvanceScr(clock.next, 1);
    uint64_t nSize = SECTOR;
    for (uint32_t r = 0; r < item.ranges.GetSize(); ++r)
    {
        if (!WriteRange(log, *item.ranges[r], clock))
        {
            m_bWriteFailed = true;
            return false;
        }
        nSize += item.ranges[r]->GetLength();
    }
    m_nQueuedBytes -= nSize;
    // VOBUs mostly go out one for each that comes in: a few spares serve.
    std::unique_ptr<CVobuWriteItem> done = std::move(m_queue.front());
    m_queue.pop_front();
    if (m_spareNavs.size() < kSpareItems)
        m_spareNavs.push_back(std::move(done->nav));
    if (m_spareItems.size() < kSpareItems)
    {
        done->ranges.SetSize(0);
        m_spareItems.push_back(std::move(done));
    }
    return true;
}

bool CDiskVobFile::WriteRange(CDvdLog& log, const CDataRange& range, CVobuClock& clock)
{
    CDataFile* pFile = range.GetFile();
    BYTE buffer[SECTOR];
    for (uint32_t nDone = 0; nDone < range.GetLength(); nDone += SECTOR)
    {
        const uint32_t n = std::min(SECTOR, range.GetLength() - nDone);
        BYTE* pSector = WriteRoom(n);
        if (pSector == nullptr)
            pSector = buffer;
        if (pFile->ReadAt(pSector, range.GetOffset() + nDone, n) != n)
        {
            log.ReportError(FormatString("Can't read %s", pFile->GetName()), DVD_LOCATION);
            return false;
        }
        if (n == SECTOR)
            StampClock(pSector, clock);
        if (Write(log, pSector, n) != n)
            return false;
    }
    return true;
}

BYTE* CDiskVobFile::WriteRoom(uint32_t nCount)
{
    // A write that opens the next file first cannot be made in place: the
    // current file's gathered bytes go with it.
    if (!m_file.IsOpen() || (m_nFileBytes > 0 && m_nFileBytes + nCount > m_nFileLimit))
        return nullptr;
    return static_cast<BYTE*>(m_file.GatherRoom(nCount));
}

bool CDiskVobFile::TransferSector(CDvdLog& log, DWORD dwSector, BYTE* pSector, bool bWrite)
{
    if (m_fileStarts.empty() || uint64_t(dwSector) >= m_nDomainBytes / SECTOR)
    {
        log.ReportError(FormatString("Sector %u is not written", unsigned(dwSector)), DVD_LOCATION);
        return false;
    }
    size_t nFile = m_fileStarts.size();
    while (nFile > 1 && m_fileStarts[nFile - 1] > dwSector)
        --nFile;
    const uint64_t nFileOffset = uint64_t(dwSector - m_fileStarts[nFile - 1]) * SECTOR;
    // Mostly the sector lies in the current file.
    kx::PlatformFile* pFile = &m_file;
    if (nFile != m_nFiles || !m_file.IsOpen())
    {
        if (m_nEarlier != nFile || !m_earlier.IsOpen())
        {
            kx::FileOpenOptions options;
            options.access = kx::kFileReadWrite;
            const std::string name = GetFileName(m_folder, m_nVts, m_bMenu != 0, uint32_t(nFile));
            m_nEarlier = BYTE(nFile);
            if (!m_earlier.Open(name.c_str(), options))
            {
                log.ReportError(GetLastErrorText(), DVD_LOCATION);
                return false;
            }
        }
        pFile = &m_earlier;
    }
    const int64_t nEnd = pFile->Tell();
    const bool bDone = pFile->Seek(int64_t(nFileOffset)) == int64_t(nFileOffset) &&
                       (bWrite ? pFile->Write(pSector, SECTOR) : pFile->Read(pSector, SECTOR)) == int64_t(SECTOR);
    if (pFile->Seek(nEnd) != nEnd || !bDone)
    {
        log.ReportError(GetLastErrorText(), DVD_LOCATION);
        return false;
    }
    return true;
}
