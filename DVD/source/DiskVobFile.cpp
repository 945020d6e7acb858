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
// The output goes to the files in writes of up to this size, and the source
// sectors are read into it: large enough that the system calls do not
// dominate, small enough that what is read is still in the processor's
// cache when it is written (4 MiB took half as long again as 1 MiB).
const uint32_t OUTPUT_BUFFER_SIZE = 512 * SECTOR;
// Each write call hands the system at most this much: on the virtual
// machines measured, 1 MiB writes ran at a third of the speed of 128 KiB
// ones in about half the runs (all of it system time), and never faster.
const uint32_t WRITE_CALL_SIZE = 64 * SECTOR;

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
void StampClock(BYTE* pSector, uint64_t& scr, CVobuClock& clock)
{
    BYTE* pField = GetPackScrField(pSector);
    const bool bPack = GetBE32(pSector) == 0x000001BA;
    if (FindVideoPacket(pSector) != 0 && DecodeScr(pField) == 0)
    {
        clock.previous = std::max(scr, clock.previous + SCR_TICKS_PER_PACK);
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
    AdvanceScr(scr, 1);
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
        return folder + "VIDEO_TS.VOB";
    return folder + std::string(FormatString("VTS_%02d_%u.VOB", int(nVts), bMenu ? 0u : k));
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
    if (!m_out)
        m_out.reset(new BYTE[OUTPUT_BUFFER_SIZE]);
    return true;
}

void CDiskVobFile::Close()
{
    CDvdLog discarded;
    WriteOut(discarded);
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
    m_nSourceBytes = 0;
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
    for (uint32_t k = 1; k <= 99; ++k)
    {
        if (!kx::RemoveFile(GetFileName(m_folder, m_nVts, false, k)))
            break;
    }
}

bool CDiskVobFile::OpenNextFile(CDvdLog& log)
{
    if (!WriteOut(log))
        return false;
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
    const std::string name = GetFileName(m_folder, m_nVts, m_bMenu != 0, m_nFiles);
    if (!m_file.Open(name.c_str(), options))
    {
        // The system's text alone does not say which file it was about.
        CPlainString reason = GetLastErrorText();
        log.ReportError(FormatString("%s: %s", name.c_str(), reason.GetText()), DVD_LOCATION);
        return false;
    }
    return true;
}

uint32_t CDiskVobFile::MakeRoom(CDvdLog& log, uint64_t nWanted)
{
    if (!m_file.IsOpen())
    {
        log.ReportError("No VOB file is open", DVD_LOCATION);
        return 0;
    }
    for (;;)
    {
        const uint64_t nFileRoom = m_nFileLimit > m_nFileBytes ? m_nFileLimit - m_nFileBytes : 0;
        const uint64_t nRoom = std::min<uint64_t>(nFileRoom, OUTPUT_BUFFER_SIZE - m_nOut);
        if (nWanted <= nRoom)
            return uint32_t(nWanted);
        // Split where a sector-by-sector writer would have started the next
        // file, so batching never changes where files end.
        const uint32_t nChunk = uint32_t(nRoom / SECTOR * SECTOR);
        if (nChunk > 0)
            return nChunk;
        if (nFileRoom < SECTOR ? !OpenNextFile(log) : !WriteOut(log))
            return 0;
    }
}

void CDiskVobFile::Commit(uint32_t nChunk)
{
    m_nOut += nChunk;
    m_nFileBytes += nChunk;
    m_nDomainBytes += nChunk;
}

bool CDiskVobFile::WriteOut(CDvdLog& log)
{
    if (m_nOut == 0)
        return true;
    const uint32_t nCount = m_nOut;
    m_nOut = 0;
    bool bWritten = true;
    for (uint32_t nDone = 0; bWritten && nDone < nCount; nDone += WRITE_CALL_SIZE)
    {
        const uint32_t nCall = std::min(WRITE_CALL_SIZE, nCount - nDone);
        bWritten = m_file.Write(m_out.get() + nDone, nCall) == int64_t(nCall);
    }
    if (m_nSourceBytes > 0)
        std::memmove(m_out.get(), m_out.get() + m_nSourceAt, m_nSourceBytes);
    m_nSourceAt = 0;
    if (!bWritten)
    {
        log.ReportError(GetLastErrorText(), DVD_LOCATION);
        return false;
    }
    return true;
}

uint32_t CDiskVobFile::Write(CDvdLog& log, const BYTE* pBytes, uint32_t nCount)
{
    return Put(log, pBytes, nullptr, 0, nCount, false) ? nCount : 0;
}

BYTE* CDiskVobFile::FindSource(CDataFile* pFile, uint32_t nOffset, uint32_t nLength) const
{
    if (m_nSourceBytes == 0 || pFile != m_pSourceFile || nOffset < m_nSourceOffset ||
        uint64_t(nOffset) + nLength > uint64_t(m_nSourceOffset) + m_nSourceBytes)
        return nullptr;
    return m_out.get() + m_nSourceAt + (nOffset - m_nSourceOffset);
}

void CDiskVobFile::CutSource(uint64_t nEnd)
{
    if (m_nSourceBytes == 0 || nEnd <= m_nSourceAt)
        return;
    SkipSource(uint32_t(std::min<uint64_t>(uint64_t(m_nSourceOffset) + (nEnd - m_nSourceAt), UINT32_MAX)));
}

void CDiskVobFile::SkipSource(uint32_t nOffset)
{
    if (nOffset <= m_nSourceOffset)
        return;
    const uint32_t n = std::min(nOffset - m_nSourceOffset, m_nSourceBytes);
    m_nSourceAt += n;
    m_nSourceOffset += n;
    m_nSourceBytes -= n;
}

const BYTE* CDiskVobFile::ReadSource(CDvdLog& log, const CDataRange& range, uint32_t nFollowing)
{
    CDataFile* pFile = range.GetFile();
    const uint32_t nLength = range.GetLength();
    if (pFile == nullptr || nLength == 0 || nLength > OUTPUT_BUFFER_SIZE || !m_out)
        return nullptr;
    if (const BYTE* pHeld = FindSource(pFile, range.GetOffset(), nLength))
        return pHeld;
    // Bytes read before and not queued yet stay when these follow them.
    const bool bFollows =
        m_nSourceBytes > 0 && pFile == m_pSourceFile && uint64_t(m_nSourceOffset) + m_nSourceBytes == range.GetOffset();
    if (!bFollows)
    {
        m_nSourceBytes = 0;
        m_nSourceAt = m_nOut;
    }
    const uint32_t nWanted = uint32_t(std::min<uint64_t>(uint64_t(nLength) + nFollowing, OUTPUT_BUFFER_SIZE));
    // Written bytes make way for a long read.
    if (uint64_t(m_nSourceAt) + m_nSourceBytes + nWanted > OUTPUT_BUFFER_SIZE && !WriteOut(log))
        return nullptr;
    if (uint64_t(m_nSourceAt) + m_nSourceBytes + nLength > OUTPUT_BUFFER_SIZE)
    {
        m_nSourceBytes = 0;
        m_nSourceAt = m_nOut;
    }
    const uint32_t nAt = m_nSourceAt + m_nSourceBytes;
    uint32_t nRead = std::min(nWanted, OUTPUT_BUFFER_SIZE - nAt);
    // Whole sectors only, so that each read ends on a pack.
    nRead = std::max(nLength, nRead / SECTOR * SECTOR);
    BYTE* pTo = m_out.get() + nAt;
    const uint32_t nGot = pFile->ReadAt(pTo, range.GetOffset(), nRead);
    if (nGot < nLength)
        return nullptr;
    if (m_nSourceBytes == 0)
    {
        m_pSourceFile = pFile;
        m_nSourceOffset = range.GetOffset();
    }
    m_nSourceBytes += nGot;
    return pTo;
}

bool CDiskVobFile::Put(CDvdLog& log, const BYTE* pBytes, CDataFile* pFile, uint32_t nOffset, uint32_t nLength,
                       bool bStamp)
{
    uint32_t nDone = 0;
    while (nDone < nLength)
    {
        const uint32_t nChunk = MakeRoom(log, nLength - nDone);
        if (nChunk == 0)
            return false;
        BYTE* pTo = m_out.get() + m_nOut;
        const BYTE* pHeld = pBytes == nullptr ? FindSource(pFile, nOffset + nDone, nChunk) : nullptr;
        if (pHeld != nullptr)
        {
            // Read at their place, or behind it by the packs dropped before.
            if (pHeld != pTo)
                std::memmove(pTo, pHeld, nChunk);
            SkipSource(nOffset + nDone + nChunk);
        }
        else
        {
            CutSource(uint64_t(m_nOut) + nChunk);
            if (pBytes != nullptr)
                std::memcpy(pTo, pBytes + nDone, nChunk);
            else if (pFile->ReadAt(pTo, nOffset + nDone, nChunk) != nChunk)
            {
                log.ReportError(FormatString("Can't read %s", pFile->GetName()), DVD_LOCATION);
                return false;
            }
        }
        for (uint32_t s = 0; bStamp && s + SECTOR <= nChunk; s += SECTOR)
            StampClock(pTo + s, m_scr, m_clock);
        Commit(nChunk);
        nDone += nChunk;
    }
    return true;
}

bool CDiskVobFile::QueueVobu(CDvdLog& log, const BYTE* pNav)
{
    CVobuWriteItem item;
    PciPacket pci;
    pci.ReadFromSector(pNav);
    DsiPacket dsi;
    dsi.ReadFromSector(pNav);
    item.dwSource = pci.GetNvPckLbn();
    int32_t nNsml = GetFarthestNsmlReference(pci);
    item.reach = std::max(GetFarthestForwardReference(dsi), DWORD(nNsml > 0 ? nNsml : 0));
    // The NAV pack takes its place now, as prepared; it is written again
    // once its addresses are known.
    if (MakeRoom(log, SECTOR) != SECTOR)
        return false;
    item.dwSector = DWORD(SectorsIn(m_nDomainBytes));
    item.nFile = m_nFiles;
    item.nFileOffset = m_nFileBytes;
    if (!Put(log, pNav, nullptr, 0, SECTOR, false))
        return false;
    m_clock = CVobuClock();
    m_clock.previous = GetPackScr(pNav);
    m_scr = m_clock.previous;
    AdvanceScr(m_scr, 1);
    item.size = SECTOR;
    m_queue.push_back(item);
    m_nQueuedBytes += SECTOR;
    while (WriteNextVobu(log, false))
    {
    }
    return !log.IsCancelled() && !log.HasError();
}

bool CDiskVobFile::AddData(CDvdLog& log, const CDataRange& range)
{
    if (m_queue.empty() || range.GetLength() == 0 || range.GetFile() == nullptr)
        return true;
    if (!Put(log, nullptr, range.GetFile(), range.GetOffset(), range.GetLength(), true))
        return false;
    m_queue.back().size += range.GetLength();
    m_nQueuedBytes += range.GetLength();
    return true;
}

bool CDiskVobFile::AddSector(CDvdLog& log, const BYTE* pSector)
{
    if (m_queue.empty())
        return true;
    if (!Put(log, pSector, nullptr, 0, SECTOR, true))
        return false;
    m_queue.back().size += SECTOR;
    m_nQueuedBytes += SECTOR;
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
    return FlushQueue(log) && WriteOut(log);
}

bool CDiskVobFile::FlushQueue(CDvdLog& log)
{
    while (WriteNextVobu(log, true))
    {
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
    const CVobuWriteItem& item = m_queue.front();
    m_map.SetPosition(item.dwSource);
    if (!bFlushing)
    {
        // Source sectors after this NAV pack that are already accounted for:
        // queued for output or recorded as removed.
        uint64_t nSeen = uint64_t(m_map.GetRemovedAfter()) + SectorsIn(m_nQueuedBytes);
        if (m_queue.size() == 1 || item.reach > nSeen)
            return false;
    }
    BYTE nav[SECTOR];
    if (!TransferNav(log, item, nav, false))
        return false;
    PciPacket pci;
    pci.ReadFromSector(nav);
    DsiPacket dsi;
    dsi.ReadFromSector(nav);
    pci.SetNvPckLbn(item.dwSector);
    dsi.SetNvPckLbn(item.dwSector);
    UpdateNsmlAgli(pci, m_map);
    UpdateDsi(dsi, m_map);
    pci.WriteToSector(nav);
    dsi.WriteToSector(nav);
    if (!TransferNav(log, item, nav, true))
        return false;
    m_nQueuedBytes -= item.size;
    m_queue.pop_front();
    return true;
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
    CVobuWriteItem item;
    item.dwSector = dwSector;
    item.nFile = BYTE(nFile);
    item.nFileOffset = uint64_t(dwSector - m_fileStarts[nFile - 1]) * SECTOR;
    return TransferNav(log, item, pSector, bWrite);
}

bool CDiskVobFile::TransferNav(CDvdLog& log, const CVobuWriteItem& item, BYTE* pNav, bool bWrite)
{
    // Mostly the NAV pack is still in the buffer or in the current file.
    const uint64_t nBufferStart = m_nFileBytes - m_nOut;
    if (item.nFile == m_nFiles && m_file.IsOpen() && item.nFileOffset >= nBufferStart)
    {
        BYTE* pPlace = m_out.get() + (item.nFileOffset - nBufferStart);
        std::memcpy(bWrite ? pPlace : pNav, bWrite ? pNav : pPlace, SECTOR);
        return true;
    }
    kx::PlatformFile* pFile = &m_file;
    if (item.nFile != m_nFiles || !m_file.IsOpen())
    {
        if (m_nEarlier != item.nFile || !m_earlier.IsOpen())
        {
            kx::FileOpenOptions options;
            options.access = kx::kFileReadWrite;
            const std::string name = GetFileName(m_folder, m_nVts, m_bMenu != 0, item.nFile);
            m_nEarlier = item.nFile;
            if (!m_earlier.Open(name.c_str(), options))
            {
                CPlainString reason = GetLastErrorText();
                log.ReportError(FormatString("%s: %s", name.c_str(), reason.GetText()), DVD_LOCATION);
                return false;
            }
        }
        pFile = &m_earlier;
    }
    const int64_t nEnd = pFile->Tell();
    const bool bDone = pFile->Seek(int64_t(item.nFileOffset)) == int64_t(item.nFileOffset) &&
                       (bWrite ? pFile->Write(pNav, SECTOR) : pFile->Read(pNav, SECTOR)) == int64_t(SECTOR);
    if (pFile->Seek(nEnd) != nEnd || !bDone)
    {
        log.ReportError(GetLastErrorText(), DVD_LOCATION);
        return false;
    }
    return true;
}
