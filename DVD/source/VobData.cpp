/*
 * Opens the video object sectors of a DVD domain, a single VOB file or a buffer in memory, and
 * turns their cell address and VOBU address tables into a list of angle blocks of cells. A
 * constructor opens the files and checks any given tables against the sector count and the NAV
 * packs. It then builds the blocks, and when that fails it rebuilds the tables by scanning every
 * sector for NAV packs and builds again. ReadSector serves NAV packs kept by that scan and remakes
 * overwritten ones. A process-wide registry keeps the opened sets and the paths the user
 * relocated: open functions reuse a matching set, register new ones under the scan scheduler's
 * lock, and purge those no one outside references.
 */
#include "DVD/source/VobData.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DvdTime.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/NavRebuild.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VobCell.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/platform/UiServices.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"
#include "Shared/source/SystemError.h"
#include "Shared/source/dataAccess/DataBlock.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

const char kPathTooLong[] = "Path to DVD is too long.";
const char kRecovering[] = "Recovering C_ADT & VOBU_ADMAP tables.";
const char kRecoveryFailed[] = "Failed to recover C_ADT & VOBU_ADMAP tables.";

// Recovery reads the set in loads of this size.
const uint32_t RECOVERY_LOAD_SIZE = 1048576;
// A recovery keeps at most this many bytes of NAV sectors for the block
// build (those of a title set of a few gigabytes).
const size_t RECOVERED_NAVS_LIMIT = 16 << 20;

// The sets opened from files and the sets built from sectors in memory are kept apart, and only
// the first list is reachable through GetVobDataCount and GetVobDataAt. Additions to it are made
// under the scan scheduler's lock. The relocations pair each path the user could not find with the
// one chosen instead.
struct CVobDataRegistry
{
    CVobDataArray sets;
    CVobDataArray memory;
    CPathRelocationArray relocations;
};

// A function-local static, created on the first call, which InitVobDataRegistry can force early.
CVobDataRegistry& GetRegistry()
{
    static CVobDataRegistry registry;
    return registry;
}

// Deletes element i and closes the gap.
void RemoveSetAt(CVobDataArray& array, uint32_t i)
{
    // The pointer is taken before the shift so the set is deleted only once the array no longer
    // holds it; for n = 4 and i = 1, elements 2 and 3 move to 1 and 2, slot 3 is cleared and the
    // size becomes 3.
    CVobData* pSet = array[i];
    uint32_t n = array.GetSize();
    for (uint32_t j = i + 1; j < n; ++j)
        array.SetAt(j - 1, array[j]);
    array.SetAt(n - 1, nullptr);
    array.SetSize(n - 1);
    delete pSet;
}

void PurgeUnused(CVobDataArray& array)
{
    // Walks from the end so that removing entry i never shifts an entry still to be checked; an
    // empty array runs no pass, and null entries are kept.
    for (uint32_t i = array.GetSize(); i-- > 0;)
        if (array[i] != nullptr && array[i]->GetExternalRefCount() == 0)
            RemoveSetAt(array, i);
}

// Index of the table entry equal to the sector or just before it; -1 when
// the sector lies outside the table.
int32_t FindVobuIndexIn(const CVobuAddressList& vobus, DWORD dwSector)
{
    int32_t n = vobus.GetSize();
    if (n == 0 || dwSector < vobus[0] || dwSector > vobus[n - 1])
        return -1;
    // The range test above leaves only the first or the last entry for a short table: for {10,
    // 20}, sector 15 gives 0 and sector 20 gives 1.
    if (n <= 2)
        return vobus[n - 1] == dwSector ? n - 1 : 0;
    int32_t lo = 0;
    int32_t hi = n - 1;
    // Keeps vobus[lo] <= dwSector <= vobus[hi] on an ascending table until the two are adjacent.
    // For {0, 5, 9, 14} and sector 12: mid 1 moves lo to 1, mid 2 moves lo to 2, and 14 differs
    // from 12, so 2 is returned; sector 9 ends with hi = 2 and returns 2.
    while (lo < hi - 1)
    {
        int32_t mid = (lo + hi) / 2;
        if (vobus[mid] < dwSector)
            lo = mid;
        else
            hi = mid;
    }
    return vobus[hi] == dwSector ? hi : lo;
}

// The user pointed at newPath for the path given: every entry that led
// from it now leads there, and the pair is remembered for the rest of the
// run.
void RememberRelocation(CPathRelocationArray& relocations, const CString& given, const CString& newPath)
{
    // Earlier pairs for the same given path are pointed at the new place as well as a new pair
    // being added, so the open functions, which stop at the first matching pair, see the newest
    // location.
    for (uint32_t i = 0; i < relocations.GetSize(); ++i)
        if (relocations[i]->oldPath.CompareNoCase(given) == 0)
            relocations[i]->newPath = newPath;
    CPathRelocation* pEntry = new CPathRelocation;
    pEntry->oldPath = given;
    pEntry->newPath = newPath;
    relocations.Add(pEntry);
}

CString FirstVobFileName(const CString& folder, BYTE nVts, bool bMenu)
{
    // The folder is put in front unchanged, so it must end with a separator; for VTS 3 titles it
    // yields folder plus VTS_03_1.VOB, for its menus VTS_03_0.VOB.
    if (nVts == VOBDATA_VMG)
        return FormatString("%sVIDEO_TS.VOB", (const char*)folder);
    return FormatString("%sVTS_%02d_%d.VOB", (const char*)folder, nVts, bMenu ? 0 : 1);
}

} // namespace

std::string PromptForMovedFile(const char* pszPath)
{
    // Returns an empty string when the user declines to browse or cancels the dialog, otherwise
    // the chosen path; the dialog starts with the missing file's name and extension.
    kx::UiServices& ui = kx::GetUiServices();
    CString text = FormatString("File %s is not found. Would you like to browse for its new location?", pszPath);
    // No caption of its own: the editor's message box shows the program's
    // name.
    if (ui.ShowMessage(kx::MessageOwner::MainWindow, text, nullptr, kx::MessageButtons::YesNo,
                       kx::MessageIcon::Warning) != kx::MessageResult::Yes)
        return std::string();
    const std::string name = kx::PathStem(pszPath);
    const std::string extension = kx::PathExtension(pszPath);
    CString fileName = FormatString("%s%s", name.c_str(), extension.c_str());
    std::string chosen;
    if (!ui.PromptOpenFile(nullptr, nullptr, "DVD vob file (*.vob)||", "vob", (const char*)fileName, chosen))
        return std::string();
    return chosen;
}

CString GetFolderOfPath(const char* pszPath)
{
    // Returns everything up to and including the last separator; a path without any separator
    // gives an empty folder (or the drive alone when one is present).
    const std::string path = pszPath;
    // A drive is a letter and a colon.
    const bool bDrive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    const std::string drive = bDrive ? path.substr(0, 2) : std::string();
    const std::string rest = path.substr(drive.size());
    size_t nEnd = rest.size();
    // Scans back from the end, so for \\server\share\a.vob nEnd stops just after the last
    // backslash and the folder is \\server\share\.
    while (nEnd > 0 && !kx::IsPathSeparator(rest[nEnd - 1]))
        --nEnd;
    const std::string directory = rest.substr(0, nEnd);
    // Without a drive a separator in front would turn a network path
    // (\\server\share\) or a root folder into another path.
    if (!bDrive)
        return CString(directory.c_str());
    return FormatString("%s\\%s", drive.c_str(), directory.c_str());
}

// ---- Construction ------------------------------------------------------------------

void CVobData::Init()
{
    // Grow steps for the cell, VOBU and scan record arrays, which reserve room in steps rather
    // than one entry at a time.
    m_cells.SetGrowBy(100);
    m_vobus.SetGrowBy(1000);
    m_records.SetGrowBy(1000);
    // Both audio id tables start with every byte 0xFF, not zero.
    memset(m_audioIds, 0xFF, sizeof(m_audioIds));
    memset(m_firstAudioIds, 0xFF, sizeof(m_firstAudioIds));
    // Made with no parent and the menu flag of the stream set, which each constructor's
    // initializer sets before Init runs.
    m_pBlocks.reset(new CAngleBlockList(nullptr, m_streams.IsMenu()));
}

void CVobData::StartThread()
{
    // The set is itself a thread; each constructor starts it right after Init, before any file is
    // opened, and lowers its priority below normal.
    Start();
    SetPriority(kx::ThreadPriority::BelowNormal);
}

CVobData::CVobData(bool bMenu) : m_streams(nullptr, bMenu)
{
    // An empty set of the throwaway kind: no file is opened and no table is read.
    Init();
    StartThread();
    m_nVts = VOBDATA_THROWAWAY;
    m_bMenu = bMenu ? 1 : 0;
}

CVobData::CVobData(CDvdLog& log, CProjectReader* pReader, const char* pszFolder, BYTE nVts, bool bMenu,
                   const CStreamSet* pStreams, const CCellAddressList& cells, const CVobuAddressList& vobus,
                   bool bCheck, CDvdProgress* pProgress)
    : m_streams(nullptr, bMenu)
{
    Init();
    StartThread();
    // A stream set taken from the IFO is copied and marked as given; only then may
    // MatchVideoToPictures correct its video size.
    if (pStreams)
    {
        m_streams = *pStreams;
        m_bStreamsGiven = 1;
    }
    // The cell entries are copied one by one, skipping null entries, so the set owns its own
    // copies; the VOBU table is copied whole.
    for (uint32_t i = 0; i < cells.GetSize(); ++i)
        if (cells[i])
            m_cells.Add(new CCellAddress(*cells[i]));
    m_vobus = vobus;

    if (!OpenVobFiles(log, pszFolder, nVts, bMenu))
        return;

    // With a project to read, the set takes the tables as they are and its usability is what
    // LoadScanState reports; no check and no block build happen here.
    if (pReader != nullptr)
    {
        m_bUsable = LoadScanState(log, *pReader, pProgress, false);
        return;
    }
    bool bBuilt = false;
    // When bCheck is false the tables are not checked and the blocks are built straight from them.
    if (!bCheck || CheckTables())
    {
        // The first build may fail only because the tables are damaged. Its
        // messages are held back until recovery shows whether the set can be
        // used, so that a set repaired by the second build is not dropped for
        // the errors of the first.
        CDvdLog firstLog;
        bBuilt = BuildBlocks(firstLog, *m_pBlocks, pProgress);
        const CDvdLogEntryArray& entries = firstLog.GetEntries();
        for (uint32_t i = 0; i < entries.GetSize(); ++i)
        {
            const CDvdLogEntry* e = entries[i];
            // Errors of a failed first build are passed on as warnings because recovery follows;
            // errors of a successful build stay errors, and warnings, cancels and other messages
            // pass through unchanged.
            switch (e->GetKind())
            {
            case CDvdLogEntry::kError:
                if (bBuilt)
                    log.ReportError(e->GetText(), e->GetLocation());
                else
                    log.ReportWarning(e->GetText(), e->GetLocation());
                break;
            case CDvdLogEntry::kWarning: log.ReportWarning(e->GetText(), e->GetLocation()); break;
            case CDvdLogEntry::kCancelled: log.ReportCancel(); break;
            default: log.ReportInfo(e->GetText(), e->GetLocation()); break;
            }
        }
    }
    // Reached when the check found the tables wrong or the first build failed; recovery replaces
    // the tables with those found in the NAV packs.
    if (!bBuilt)
    {
        // A cancel during the first build ends construction here, with no recovery and without
        // marking the set usable.
        if (log.IsCancelled())
            return;
        log.ReportWarning(kRecovering, DVD_LOCATION);
        if (!RecoverCells(log, pProgress))
        {
            if (!log.IsCancelled())
                log.ReportInfo(kRecoveryFailed, DVD_LOCATION);
            return;
        }
        // The second build reports into the caller's log directly, so its errors count.
        if (!BuildBlocks(log, *m_pBlocks, pProgress))
            return;
    }
    MatchVideoToPictures(log);
    ResetScanData();
    m_bUsable = true;
}

// Only a stream set from the IFO with a stated video size is checked. When every ILVU that reports
// a picture size has the same size, that size is a DVD one, and it differs from the attributes,
// the attributes are rewritten and passed on to the blocks. For example, a set stated as 720x480
// whose pictures are all 720x576 is repaired to 720x576 with a warning.
void CVobData::MatchVideoToPictures(CDvdLog& log)
{
    CVideoAttributes video = m_streams.GetVideo();
    if (!m_bStreamsGiven || !video.IsStated())
        return;
    int nWidth = 0;
    int nHeight = 0;
    for (uint32_t b = 0; b < m_pBlocks->GetBlockCount(); ++b)
    {
        const CAngleBlock& block = *m_pBlocks->GetBlock(b);
        for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
        {
            int w = 0;
            int h = 0;
            if (block.GetIlvu(a) == nullptr || !block.GetIlvu(a)->GetPictureSize(w, h))
                continue;
            // Pictures of several sizes: no attributes can describe them.
            if (nWidth != 0 && (w != nWidth || h != nHeight))
                return;
            nWidth = w;
            nHeight = h;
        }
    }
    // Accepted widths are 720, 704 and 352; heights 576 or 480 go with any of them, 288 and 240
    // only with 352. When no picture size was found nWidth stays 0, fails this test and nothing
    // changes.
    const bool bDvdWidth = nWidth == 720 || nWidth == 704 || nWidth == 352;
    const bool bDvdHeight = nHeight == 576 || nHeight == 480 || (nWidth == 352 && (nHeight == 288 || nHeight == 240));
    if (!bDvdWidth || !bDvdHeight || (nWidth == video.GetWidth() && nHeight == video.GetHeight()))
        return;
    const CString stated = FormatString("%dx%d", video.GetWidth(), video.GetHeight());
    video.SetPictureSize(nWidth, nHeight);
    m_streams.SetVideo(video);
    m_pBlocks->SetStreams(m_streams);
    // VTS number 0 is named as the VMG menus in the warning.
    const CString name = m_nVts == 0 ? CString("the VMG menus")
                                     : FormatString("the VTS %d %s", int(m_nVts), m_bMenu ? "menus" : "titles");
    log.ReportWarning(FormatString("The video attributes of %s say %s but its pictures are %dx%d: the attributes are "
                                   "repaired to %dx%d",
                                   LPCSTR(name), LPCSTR(stated), nWidth, nHeight, nWidth, nHeight),
                      DVD_LOCATION);
}

CVobData::CVobData(CDvdLog& log, CProjectReader* pReader, const char* pszPath, CDvdProgress* pProgress)
    : m_streams(nullptr, false)
{
    Init();
    StartThread();
    // A lone VOB file comes with no IFO tables, so its cell and VOBU tables are always recovered
    // by scanning its sectors.
    m_nVts = VOBDATA_SINGLE_FILE;
    if (!SetPath(log, pszPath) || !m_files.OpenAndAdd(&log, pszPath, true, true))
        return;
    // Trimmed before the scan, which counts only whole sectors.
    DropPartialSector(log);
    if (!RecoverCells(log, pProgress))
        return;
    if (pReader != nullptr)
    {
        // The NAV packs the recovery kept are for a block build.
        std::vector<BYTE>().swap(m_recoveredNavs);
        m_bUsable = LoadScanState(log, *pReader, pProgress, false);
        return;
    }
    if (!BuildBlocks(log, *m_pBlocks, pProgress))
        return;
    // Without an IFO stream set the video standard is taken from the first NAV pack.
    TakeVideoStandard();
    ResetScanData();
    m_bUsable = true;
}

CVobData::CVobData(CDvdLog& log, const char* pszName, uint32_t nSize, const BYTE* pSectors, const CStreamSet* pStreams)
    : m_streams(nullptr, false)
{
    Init();
    StartThread();
    // A set made from a caller's buffer of whole sectors: the bytes are copied into a temporary
    // file, which then serves as the set's only file.
    m_nVts = VOBDATA_MEMORY;
    if (!SetPath(log, pszName))
        return;

    CDataFile* pFile = new CDataFile(0);
    if (!pFile->CreateTemp(&log, nSize, false))
    {
        delete pFile;
        log.ReportError("Can't create stock cell", DVD_LOCATION);
        return;
    }
    bool bCopied = false;
    {
        // The block is scoped so that its bytes are written back before the file is checked or
        // handed on.
        CDataBlock block(CDataRange(pFile, 0, nSize));
        if (block.GetCount() == nSize)
        {
            memcpy(block.GetData(), pSectors, nSize);
            bCopied = true;
        }
    }
    // The block writes its bytes back to the file when it goes, so the file
    // must outlive it.
    if (!bCopied)
    {
        delete pFile;
        log.ReportError("Can't create stock cell", DVD_LOCATION);
        return;
    }
    m_files.Add(pFile);

    // The tables are always recovered from the copied sectors, with no progress shown.
    if (!RecoverCells(log, nullptr))
        return;
    // The stream set is taken after recovery, so that BuildBlocks passes it to the blocks.
    if (pStreams)
    {
        m_streams = *pStreams;
        m_bStreamsGiven = 1;
    }
    if (!BuildBlocks(log, *m_pBlocks, nullptr))
        return;
    // The blocks already hold the stream set from BuildBlocks, so after TakeVideoStandard changes
    // it the blocks are given it again.
    if (!pStreams && TakeVideoStandard())
        m_pBlocks->SetStreams(m_streams);
    ResetScanData();
    m_bUsable = true;
}

CVobData::~CVobData()
{
    // The set's thread is paused and stopped before the blocks, streams and files are released, in
    // that order.
    Pause();
    Stop();
    m_pBlocks.reset();
    m_streams.RemoveAll();
    m_files.Clear();
}

// A set without a stream set from the IFO plays PAL when its first cell's
// elapsed time counts 25 frames a second. Only the set's own stream set
// changes; false when there is no cell to tell.
bool CVobData::TakeVideoStandard()
{
    // Needs at least one block and one VOBU; the first VOBU's NAV pack carries the elapsed time
    // read below.
    if (m_pBlocks->GetBlockCount() == 0 || m_vobus.GetSize() == 0)
        return false;
    BYTE sector[VOB_SECTOR_SIZE];
    if (!ReadSector(m_vobus[0], sector))
        return false;
    PciPacket pci;
    pci.ReadFromSector(sector);
    // The stream set is read anew by ReadIfo from an otherwise zeroed block whose first byte alone
    // differs between the two rates, then marked modified.
    BYTE block[STREAM_BLOCK_SIZE] = {};
    if ((pci.GetCEltm().frames & DVDTIME_RATE_MASK) == DVDTIME_RATE_25)
        block[0] = 0x10;
    m_streams.ReadIfo(block, m_streams.IsMenu());
    m_streams.SetModified();
    return true;
}

// ---- References ------------------------------------------------------------------

uint32_t CVobData::GetExternalRefCount() const
{
    // A memory set is referenced only from outside, so its whole count is external.
    if (m_nVts == VOBDATA_MEMORY)
        return m_nRefCount;
    // The set's own cells point back at it and hold references of their own; those are subtracted,
    // so a count of 5 with 3 own cells gives 2, and the result never drops below 0.
    uint32_t nOwn = 0;
    for (uint32_t b = 0; b < m_pBlocks->GetBlockCount(); ++b)
    {
        const CAngleBlock* pBlock = m_pBlocks->GetBlock(b);
        for (uint32_t i = 0; i < pBlock->GetIlvuCount(); ++i)
            if (pBlock->GetIlvu(i)->GetVobData() == this)
                ++nOwn;
    }
    return m_nRefCount > nOwn ? m_nRefCount - nOwn : 0;
}

// ---- Files ---------------------------------------------------------------------------

uint32_t CVobData::GetSectorCount() const
{
    // Counts whole sectors of all files together and caps the result at the largest 32-bit value.
    uint64_t n = m_files.GetTotalSize() / VOB_SECTOR_SIZE;
    return n > 0xFFFFFFFF ? 0xFFFFFFFF : uint32_t(n);
}

bool CVobData::ReadSector(uint32_t nSector, BYTE* pBuffer) const
{
    // From RecoverCells until the end of BuildBlocks the NAV packs found by the scan are held in
    // memory, copy i being the NAV pack of VOBU i; a VOBU start whose copy was kept is served from
    // it without reading the files.
    if (!m_recoveredNavs.empty())
    {
        const int32_t i = FindVobuIndex(nSector);
        // The size test covers VOBUs found after the recovery stopped keeping copies at its limit.
        if (i >= 0 && m_vobus[i] == nSector && size_t(i + 1) * VOB_SECTOR_SIZE <= m_recoveredNavs.size())
        {
            std::memcpy(pBuffer, m_recoveredNavs.data() + size_t(i) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE);
            return true;
        }
    }
    if (m_files.Read(pBuffer, uint64_t(nSector) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE) != VOB_SECTOR_SIZE)
        return false;
    // A VOBU whose NAV pack was overwritten (the sector is no pack at all) is
    // read with one made anew, so that neither the blocks nor an export take
    // garbage for its addresses, times or buttons.
    if (!IsPackHeader(pBuffer))
    {
        const int32_t i = FindVobuIndex(nSector);
        // Only a sector that starts a VOBU in the table is remade; any other sector without a pack
        // header is returned as read.
        if (i >= 0 && m_vobus[i] == nSector)
            RebuildNavPack(*this, uint32_t(i), pBuffer);
    }
    return true;
}

// ---- Runs of sectors ----------------------------------------------------------------

namespace
{

const uint32_t VOB_RUN_SECTORS = 512;

} // namespace

const BYTE* CVobSectorRun::Get(uint32_t nSector, uint32_t nLast)
{
    // Returns a pointer into a run of sectors read ahead. On a miss a new run starts at nSector
    // and reaches towards nLast, at most VOB_RUN_SECTORS sectors: nSector 100 and nLast 2000 read
    // sectors 100 to 611, and nLast not above nSector reads one sector. The buffer only grows. A
    // read cut short at the end of the files shortens m_nCount, so a later sector past it starts a
    // new run. The pointer stays valid until a Get that misses. Null is returned when nothing
    // could be read.
    if (nSector < m_nFirst || nSector - m_nFirst >= m_nCount)
    {
        const uint32_t nWanted =
            nLast > nSector ? uint32_t(std::min<uint64_t>(uint64_t(nLast) - nSector + 1, VOB_RUN_SECTORS)) : 1;
        if (m_buffer.size() < size_t(nWanted) * VOB_SECTOR_SIZE)
            m_buffer.resize(size_t(nWanted) * VOB_SECTOR_SIZE);
        m_nFirst = nSector;
        m_nCount =
            m_set.GetFiles().Read(m_buffer.data(), uint64_t(nSector) * VOB_SECTOR_SIZE, nWanted * VOB_SECTOR_SIZE) /
            VOB_SECTOR_SIZE;
        if (m_nCount == 0)
            return nullptr;
    }
    return m_buffer.data() + size_t(nSector - m_nFirst) * VOB_SECTOR_SIZE;
}

bool CVobData::OpenVobFiles(CDvdLog& log, const char* pszFolder, BYTE nVts, bool bMenu)
{
    m_nVts = nVts;
    m_bMenu = bMenu ? 1 : 0;
    if (!SetPath(log, pszFolder))
        return false;
    // Menus live in one file: VIDEO_TS.VOB for the VMG, VTS_nn_0.VOB otherwise, and it must open.
    if (bMenu)
    {
        if (!m_files.OpenAndAdd(&log, FirstVobFileName(m_path, nVts, true), true, true))
            return false;
        DropPartialSector(log);
        return true;
    }
    // Title parts VTS_nn_1, VTS_nn_2 and so on are opened until the first one that fails. Each
    // part is trimmed to whole sectors as soon as it is added, so that sector numbers run on
    // across the concatenated files.
    for (int nPart = 1;; ++nPart)
    {
        CString name = FormatString("%sVTS_%02d_%d.VOB", m_path, nVts, nPart);
        if (!m_files.OpenAndAdd(&log, name, true, false))
            break;
        DropPartialSector(log);
    }
    // Reached only for titles: not even part 1 could be opened.
    if (m_files.GetSize() == 0)
    {
        log.ReportError(FormatString("Can't find VTS %d movie vob file.", nVts), DVD_LOCATION);
        return false;
    }
    return true;
}

bool CVobData::SetPath(CDvdLog& log, const char* pszPath)
{
    // A null path is stored as empty. A length equal to the buffer size is refused too, since the
    // terminator needs the last byte.
    const size_t nLength = pszPath != nullptr ? strlen(pszPath) : 0;
    if (nLength >= sizeof(m_path))
    {
        log.ReportError(kPathTooLong, DVD_LOCATION);
        return false;
    }
    memcpy(m_path, pszPath, nLength);
    m_path[nLength] = 0;
    return true;
}

void CVobData::DropPartialSector(CDvdLog& log)
{
    if (m_files.GetSize() == 0)
        return;
    // Only the last file added is trimmed, which is why OpenVobFiles calls this after each part.
    // With sectors of S bytes, a file of 3S + 100 bytes loses its last 100.
    CDataFile* pLast = m_files[m_files.GetSize() - 1];
    const uint32_t nPartial = pLast->GetSize() % VOB_SECTOR_SIZE;
    if (nPartial == 0)
        return;
    log.ReportWarning(FormatString("Dropped the partial sector at byte %u of %s (%u bytes)",
                                   pLast->GetSize() - nPartial, pLast->GetName(), nPartial),
                      DVD_LOCATION);
    pLast->ClipSize(pLast->GetSize() - nPartial);
}

// ---- Address tables ----------------------------------------------------------------

int32_t CVobData::FindVobuIndex(DWORD dwSector) const
{
    return FindVobuIndexIn(m_vobus, dwSector);
}

bool CVobData::GetCellVobus(CDvdLog& log, const CCellAddress& address, const CVobuAddressList& vobus,
                            CVobuAddressList& out) const
{
    out.SetSize(0);
    // The cell's first sector need not be a VOBU start: the VOBU at or before it is taken first.
    // From there every VOBU start up to the cell's last sector is collected. A first sector
    // outside the table is an error and leaves out empty.
    int32_t i = FindVobuIndexIn(vobus, address.m_dwFirstSector);
    if (i < 0)
    {
        log.ReportError("can't find segment", DVD_LOCATION);
        return false;
    }
    for (; i < vobus.GetSize() && vobus[i] <= address.m_dwLastSector; ++i)
        out.Add(vobus[i]);
    return true;
}

bool CVobData::CheckTables()
{
    // In order: each cell lies within the files and does not end before it starts; the VOBU starts
    // are strictly ascending and within the files; once sorted by sector, the cells follow one
    // another without gap or overlap; and the NAV packs agree. Sorting reorders m_cells itself.
    // For example, cells 0-99 and 100-249 pass, while 0-99 and 101-249 fail.
    const uint32_t nSectors = GetSectorCount();
    for (uint32_t i = 0; i < m_cells.GetSize(); ++i)
        if (m_cells[i]->m_dwLastSector >= nSectors || m_cells[i]->m_dwFirstSector > m_cells[i]->m_dwLastSector)
            return false;
    for (int32_t i = 0; i < m_vobus.GetSize(); ++i)
        if (m_vobus[i] >= nSectors || (i > 0 && m_vobus[i] <= m_vobus[i - 1]))
            return false;
    if (m_cells.GetSize() > 1)
        SortCellAddresses(m_cells.GetData(), 0, int(m_cells.GetSize()) - 1, CompareCellAddressSectors);
    for (uint32_t i = 1; i < m_cells.GetSize(); ++i)
        if (m_cells[i]->m_dwFirstSector != m_cells[i - 1]->m_dwLastSector + 1)
            return false;
    return TablesAgreeWithNavPacks();
}

bool CVobData::TablesAgreeWithNavPacks() const
{
    // Every cell starts a VOBU, and every VOBU starts with a NAV pack that
    // names its own sector and the cell holding it. A sector that is no
    // pack at all is a NAV pack that was overwritten (it is read as one
    // made anew); a pack of another kind means the tables are wrong.
    // Every entry is looked at, not a sample of them: one entry off its NAV
    // pack would give its VOBU another's sectors, buttons and addresses,
    // and an export would write that into the new disc. The blocks read
    // each of these NAV packs next anyway.
    int32_t v = 0;
    BYTE sector[VOB_SECTOR_SIZE];
    for (uint32_t c = 0; c < m_cells.GetSize(); ++c)
    {
        const CCellAddress& cell = *m_cells[c];
        while (v < m_vobus.GetSize() && m_vobus[v] < cell.m_dwFirstSector)
            ++v;
        // Each cell must begin exactly on a VOBU start.
        if (v >= m_vobus.GetSize() || m_vobus[v] != cell.m_dwFirstSector)
            return false;
        for (; v < m_vobus.GetSize() && m_vobus[v] <= cell.m_dwLastSector; ++v)
        {
            if (m_files.Read(sector, uint64_t(m_vobus[v]) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE) != VOB_SECTOR_SIZE)
                return false;
            if (!IsNavPackSector(sector))
            {
                if (IsPackHeader(sector))
                    return false;
                continue;
            }
            PciPacket pci;
            pci.ReadFromSector(sector);
            DsiPacket dsi;
            dsi.ReadFromSector(sector);
            if (pci.GetNvPckLbn() != m_vobus[v] || dsi.GetNvPckLbn() != m_vobus[v] ||
                dsi.GetVobuVobIdn() != cell.m_wVobId || dsi.GetVobuCIdn() != cell.m_nCellId)
                return false;
        }
    }
    // VOBU starts left over past the last cell also make the tables wrong.
    return v == m_vobus.GetSize();
}

bool CVobData::RecoverCells(CDvdLog& log, CDvdProgress* pProgress)
{
    // Everything the old tables produced is cleared first; on failure the set is left with empty
    // tables.
    m_vobus.SetSize(0);
    m_cells.RemoveAll();
    ResetScanData();
    m_records.SetSize(0);

    const uint32_t nSectors = GetSectorCount();
    // Reserved whole: growing would copy what is kept again and again.
    std::vector<BYTE>().swap(m_recoveredNavs);
    // At most RECOVERED_NAVS_LIMIT bytes, or one sector per sector of the set when that is less.
    m_recoveredNavs.reserve(std::min<size_t>(RECOVERED_NAVS_LIMIT, size_t(nSectors) * VOB_SECTOR_SIZE));
    m_files.AdviseSequential();
    CSavedProgress saved(pProgress);
    if (pProgress)
    {
        pProgress->SetText("Recovering cells information ... ");
        pProgress->SetRange(nSectors);
        pProgress->SetPosition(0);
    }

    // Starting ids the first NAV pack is compared against. When that pack is not at sector 0, the
    // sectors before it are closed as a cell from sector 0 carrying these ids.
    WORD wVobId = 0xFFFF;
    BYTE nCellId = 0xFF;
    DWORD dwCellStart = 0;
    // The sectors are read in loads of a file each, one pooled block at a
    // time.
    std::unique_ptr<CDataBlock> pBlock;
    const BYTE* pLoaded = nullptr;
    uint32_t nLoadStart = 0;
    uint32_t nLoaded = 0;
    bool bOk = nSectors > 0;
    if (!bOk)
        log.ReportError("Bad segment size", DVD_LOCATION);
    // Appends the C_ADT entry of the current cell up to the last sector; a
    // set of very many cells may find no memory for it.
    auto closeCell = [&](DWORD dwLast, const char* pszFailure)
    {
        try
        {
            std::unique_ptr<CCellAddress> pCell(new CCellAddress);
            pCell->m_wVobId = wVobId;
            pCell->m_nCellId = nCellId;
            pCell->m_dwFirstSector = dwCellStart;
            pCell->m_dwLastSector = dwLast;
            m_cells.Add(pCell.get());
            pCell.release();
            return true;
        }
        catch (const std::bad_alloc&)
        {
            log.ReportError(pszFailure, DVD_LOCATION);
            return false;
        }
    };

    for (uint32_t s = 0; bOk && s < nSectors; ++s)
    {
        // A new load starts when s leaves the loaded sectors. Locate stops at the end of a file,
        // so a load may be shorter than asked, and nLoaded comes from the count actually read.
        if (s >= nLoadStart + nLoaded)
        {
            pBlock.reset();
            const uint32_t nWant = std::min<uint32_t>(nSectors - s, RECOVERY_LOAD_SIZE / VOB_SECTOR_SIZE);
            // A range never crosses the end of a file.
            const CDataRange range = m_files.Locate(uint64_t(s) * VOB_SECTOR_SIZE, nWant * VOB_SECTOR_SIZE);
            if (range.GetLength() < VOB_SECTOR_SIZE)
            {
                log.ReportError("Bad segment size", DVD_LOCATION);
                bOk = false;
                break;
            }
            pBlock.reset(new CDataBlock(range));
            if (pBlock->GetData() == nullptr || pBlock->GetCount() < VOB_SECTOR_SIZE)
            {
                log.ReportError(FormatString("MVF: %s", GetLastErrorText().GetText()), DVD_LOCATION);
                bOk = false;
                break;
            }
            pLoaded = pBlock->GetData();
            nLoadStart = s;
            nLoaded = pBlock->GetCount() / VOB_SECTOR_SIZE;
        }
        const BYTE* p = pLoaded + size_t(s - nLoadStart) * VOB_SECTOR_SIZE;

        // A sector without a start code is only reported with its sector number within its own
        // file; the scan goes on.
        if (!HasStartCode(p))
        {
            CDataRange range = m_files.Locate(uint64_t(s) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE);
            CDataFile* pFile = range.GetFile();
            log.ReportWarning(FormatString("Invalid block header in sector %d in %s",
                                           int(range.GetOffset() / VOB_SECTOR_SIZE), pFile ? pFile->GetName() : ""),
                              DVD_LOCATION);
        }

        CountPacket(m_vobus.GetSize() - 1, GetFirstPacket(p));

        // The packets of the sector; every length is checked against the
        // sector before it is followed.
        const BYTE* pPci = nullptr;
        const BYTE* pDsi = nullptr;
        // The MPEG-2 pack header is 14 bytes followed by as many stuffing bytes as the low 3 bits
        // of byte 13 say; the packets begin after them.
        size_t pos = 14 + (p[13] & 0x07);
        // Each packet has a start code, a stream id at +3 and a big-endian length at +4, so the
        // next one lies 6 + length bytes on. A private stream 2 packet (id 0xBF) holds a PCI when
        // its first payload byte is 0 and a DSI when it is 1. The DSI is taken only when the 28
        // bytes read from it fit in the sector.
        while (pos + 7 <= VOB_SECTOR_SIZE && HasStartCode(p + pos))
        {
            if (p[pos + 3] == 0xBF)
            {
                if (p[pos + 6] == 0)
                {
                    // A second PCI, or below a second DSI, in one sector stops the whole recovery.
                    if (pPci)
                    {
                        log.ReportError("BBH1", DVD_LOCATION);
                        bOk = false;
                        break;
                    }
                    pPci = p + pos + 7;
                }
                else if (p[pos + 6] == 1 && pos + 7 + 28 <= VOB_SECTOR_SIZE)
                {
                    if (pDsi)
                    {
                        log.ReportError("BBH2", DVD_LOCATION);
                        bOk = false;
                        break;
                    }
                    pDsi = p + pos + 7;
                }
            }
            pos += 6 + GetBE16(p + pos + 4);
        }
        if (!bOk)
            break;
        // A NAV pack must hold both packets; either one alone stops the recovery.
        if (pDsi && !pPci)
        {
            log.ReportError("BBH3", DVD_LOCATION);
            bOk = false;
            break;
        }
        if (pPci && !pDsi)
        {
            log.ReportError("BBH3a", DVD_LOCATION);
            bOk = false;
            break;
        }

        if (pPci)
        {
            int32_t n = m_vobus.GetSize();
            // The previous VOBU's length is known only once the next one is found, and is capped
            // at 0xFFFF sectors.
            if (n > 0)
                m_records[n - 1].length = WORD(std::min<DWORD>(s - m_vobus[n - 1], 0xFFFF));
            m_vobus.Add(s);
            // A copy is kept only while every earlier VOBU's copy was kept and the limit is not
            // passed, so copy i always belongs to VOBU i; after the first skip no later copy is
            // kept.
            if (m_recoveredNavs.size() == size_t(n) * VOB_SECTOR_SIZE &&
                m_recoveredNavs.size() + VOB_SECTOR_SIZE <= RECOVERED_NAVS_LIMIT)
                m_recoveredNavs.insert(m_recoveredNavs.end(), p, p + VOB_SECTOR_SIZE);
            CVobuScanRecord cleared = {};
            m_records.Add(cleared);
            m_nLastScanned = n;

            // The DSI's vob id at bytes 24-25 and cell id at byte 27 decide cells: a change closes
            // the running cell at the sector before and starts a new one here.
            WORD wNewVob = GetBE16(pDsi + 24);
            BYTE nNewCell = pDsi[27];
            if (wNewVob != wVobId || nNewCell != nCellId)
            {
                if (s != 0 && !closeCell(s - 1, "BBH4"))
                {
                    bOk = false;
                    break;
                }
                wVobId = wNewVob;
                nCellId = nNewCell;
                dwCellStart = s;
            }
        }

        // Progress is moved and a cancel is looked for every 50 sectors; a cancel ends the loop
        // through bOk.
        if (pProgress && (s + 1) % 50 == 0)
        {
            pProgress->SetPosition(s + 1);
            if (pProgress->IsCancelled())
            {
                log.ReportCancel();
                bOk = false;
            }
        }
    }

    if (bOk)
        bOk = closeCell(nSectors - 1, "BBH5");
    if (!bOk)
    {
        m_vobus.SetSize(0);
        m_cells.RemoveAll();
        m_records.SetSize(0);
        m_otherAudio.clear();
        std::vector<BYTE>().swap(m_recoveredNavs);
        return false;
    }

    int32_t n = m_vobus.GetSize();
    // The last VOBU runs to the end of the set.
    if (n > 0)
        m_records[n - 1].length = WORD(std::min<DWORD>(nSectors - m_vobus[n - 1], 0xFFFF));
    saved.Restore();
    return true;
}

bool CVobData::BuildBlocks(CDvdLog& log, CAngleBlockList& domain, CDvdProgress* pProgress)
{
    // The kept NAV packs are dropped on every return, so once the blocks are built ReadSector
    // reads the files again.
    struct CDropRecoveredNavs
    {
        std::vector<BYTE>& navs;
        ~CDropRecoveredNavs() { std::vector<BYTE>().swap(navs); }
    } drop{m_recoveredNavs};

    domain.RemoveAll();
    CVobuAddressList vobus;
    // The block holding each vob and cell id: a search of the blocks for
    // every C_ADT entry would take quadratic time on a set of many cells.
    std::unordered_map<DWORD, CAngleBlock*> blocksOfCells;
    // Key of vob id and cell id: vob 3, cell 2 gives 0x302.
    auto cellKey = [](const CVobCell& cell) { return DWORD(cell.GetVobId()) << 8 | cell.GetCellId(); };
    // Counts the entries of each key: a cell cut into pieces by interleaving has several.
    std::unordered_map<DWORD, uint32_t> entriesOfCells;
    for (uint32_t i = 0; i < m_cells.GetSize(); ++i)
        ++entriesOfCells[DWORD(m_cells[i]->m_wVobId) << 8 | m_cells[i]->m_nCellId];
    for (uint32_t i = 0; i < m_cells.GetSize(); ++i)
    {
        const CCellAddress& entry = *m_cells[i];
        // The entries must still be contiguous here, because recovered tables have not passed
        // CheckTables.
        if (i > 0 && entry.m_dwFirstSector != m_cells[i - 1]->m_dwLastSector + 1)
        {
            log.ReportError("Bad segments info", DVD_LOCATION);
            return false;
        }
        // A disc's cell of its NAV pack alone (a file cut short behind it)
        // plays nothing and readers refuse it: the PGCs get a blank cell
        // instead. A one-sector piece of an interleaved cell stays.
        if (entry.m_dwFirstSector == entry.m_dwLastSector && m_nVts < VOBDATA_THROWAWAY &&
            entriesOfCells[DWORD(entry.m_wVobId) << 8 | entry.m_nCellId] == 1)
        {
            log.ReportWarning(FormatString("Cell %u/%u is a single sector: a blank cell stands in for it",
                                           unsigned(entry.m_wVobId), unsigned(entry.m_nCellId)),
                              DVD_LOCATION);
            continue;
        }
        if (!GetCellVobus(log, entry, m_vobus, vobus))
            return false;

        // A later piece of a cell already placed is added to that cell rather than made a new one.
        const auto known = blocksOfCells.find(DWORD(entry.m_wVobId) << 8 | entry.m_nCellId);
        if (known != blocksOfCells.end())
        {
            CAngleBlock* pBlock = known->second;
            pBlock->GetIlvu(uint32_t(pBlock->FindIlvu(entry.m_wVobId, entry.m_nCellId)))->AddPiece(entry, vobus);
            continue;
        }

        CVobCell* pCell = new CVobCell(this, entry, vobus, nullptr);
        // A cell that is not interleaved, or the first cell of all, starts a block of its own.
        if (!pCell->GetFirstDsi().IsIlvu() || domain.GetBlockCount() == 0)
        {
            blocksOfCells.emplace(cellKey(*pCell), domain.AddCell(pCell, nullptr));
            continue;
        }
        bool bAdded = false;
        // Searches back from the newest block for an interleaved block whose first cell has the
        // same cell id. The search stops at a block that is not interleaved or at one already
        // holding all the angles its first cell announces. When none is found, the cell starts a
        // new block.
        for (uint32_t b = domain.GetBlockCount(); b-- > 0;)
        {
            CAngleBlock* pBlock = domain.GetBlock(b);
            const CVobCell* pFirst = pBlock->GetIlvu(0);
            if (!pFirst->GetFirstDsi().IsIlvu())
                break;
            if (pFirst->AnnouncesAngles() && int(pBlock->GetIlvuCount()) >= pFirst->GetAngleCount())
                break;
            if (pFirst->GetCellId() == pCell->GetCellId())
            {
                if (pBlock->AddCell(pCell, nullptr))
                    blocksOfCells.emplace(cellKey(*pCell), pBlock);
                pCell->SetParent(pBlock);
                bAdded = true;
                break;
            }
        }
        if (!bAdded)
            blocksOfCells.emplace(cellKey(*pCell), domain.AddCell(pCell, nullptr));
    }
    // Each block's cells are put in vob id order.
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        domain.GetBlock(b)->SortByVobId();
    domain.SetStreams(m_streams);
    // The build succeeds only when the buttons of every block parse.
    return domain.ParseAllButtons(log, pProgress);
}

void CVobData::GetBlocks(CAngleBlockList& domain) const
{
    // Copies the built blocks into domain, keeping domain's own parent.
    domain.CopyConstruct(*m_pBlocks, domain.GetParent());
}

// ---- Registry ----------------------------------------------------------------------

void RegisterVobData(CVobData* pSet)
{
    CVobScanScheduler& scheduler = GetVobScanScheduler();
    // Added under the scan scheduler's lock; the scheduler is poked afterwards.
    kx::ScopedLock lock(scheduler.GetLock());
    GetRegistry().sets.Add(pSet);
    scheduler.Poke();
}

CVobData* OpenDomainVobData(CDvdLog& log, CProjectReader* pReader, const char* pszFolder, BYTE nVts, bool bMenu,
                            const CStreamSet* pStreams, const CCellAddressList& cells, const CVobuAddressList& vobus,
                            bool bCheck, CDvdProgress* pProgress, bool bPrompt)
{
    CVobDataRegistry& registry = GetRegistry();
    CString folder = pszFolder;
    // The first relocation whose old path matches, ignoring case, replaces the folder.
    for (uint32_t i = 0; i < registry.relocations.GetSize(); ++i)
    {
        if (registry.relocations[i]->oldPath.CompareNoCase(folder) == 0)
        {
            folder = registry.relocations[i]->newPath;
            break;
        }
    }
    for (uint32_t i = 0; i < registry.sets.GetSize(); ++i)
    {
        CVobData* pSet = registry.sets[i];
        // A set already open for the same VTS number, domain and folder is returned instead of
        // opening the files again.
        if (pSet->GetVtsNumber() == nVts && pSet->IsMenu() == bMenu &&
            CString(pSet->GetPath()).CompareNoCase(folder) == 0)
        {
            // The registered set keeps its own scan progress.
            if (pReader != nullptr && !CVobData::DropScanState(log, *pReader, pProgress, bMenu))
                return nullptr;
            return pSet;
        }
    }
    // A set held in memory has no files to look for: a project naming one
    // that this run does not have is refused.
    if (nVts == VOBDATA_MEMORY)
    {
        log.ReportError(FormatString("File %s is not found", (const char*)folder), DVD_LOCATION);
        return nullptr;
    }
    // Prompts only when asked to and the folder is missing. The pair remembered is the caller's
    // original folder and the chosen file's folder, so later opens of that folder go straight to
    // the new one.
    if (bPrompt && !kx::FolderExists((const char*)folder))
    {
        CString fileName = FirstVobFileName(folder, nVts, bMenu);
        std::string chosen = PromptForMovedFile(fileName);
        if (chosen.empty())
        {
            log.ReportError(FormatString("File %s is not found", (const char*)fileName), DVD_LOCATION);
            return nullptr;
        }
        CString newFolder = GetFolderOfPath(chosen.c_str());
        RememberRelocation(registry.relocations, pszFolder, newFolder);
        folder = newFolder;
    }
    // The set is kept only when it judges itself usable and no cancel was logged; otherwise it is
    // deleted and null returned.
    CVobData* pSet = new CVobData(log, pReader, folder, nVts, bMenu, pStreams, cells, vobus, bCheck, pProgress);
    if (log.IsCancelled() || !pSet->IsUsable())
    {
        delete pSet;
        return nullptr;
    }
    RegisterVobData(pSet);
    return pSet;
}

CVobData* OpenVobFileData(CDvdLog& log, CProjectReader* pReader, const char* pszPath, CDvdProgress* pProgress,
                          bool bPrompt)
{
    CVobDataRegistry& registry = GetRegistry();
    CString path = pszPath;
    for (uint32_t i = 0; i < registry.relocations.GetSize(); ++i)
    {
        if (registry.relocations[i]->oldPath.CompareNoCase(path) == 0)
        {
            path = registry.relocations[i]->newPath;
            break;
        }
    }
    for (uint32_t i = 0; i < registry.sets.GetSize(); ++i)
    {
        // Any file of any registered set counts, so a path naming one part of a title set returns
        // that set.
        const CDataFileSet& files = registry.sets[i]->GetFiles();
        for (uint32_t f = 0; f < files.GetSize(); ++f)
            if (files[f] && CString(files[f]->GetName()).CompareNoCase(path) == 0)
            {
                if (pReader != nullptr && !CVobData::DropScanState(log, *pReader, pProgress, false))
                    return nullptr;
                return registry.sets[i];
            }
    }
    if (bPrompt && !kx::FileExists((const char*)path))
    {
        // The chosen file itself, not its folder, becomes the new path.
        std::string chosen = PromptForMovedFile(path);
        if (chosen.empty())
        {
            log.ReportError(FormatString("File %s is not found", (const char*)path), DVD_LOCATION);
            return nullptr;
        }
        CString newPath = chosen.c_str();
        RememberRelocation(registry.relocations, pszPath, newPath);
        path = newPath;
    }
    CVobData* pSet = new CVobData(log, pReader, path, pProgress);
    if (log.IsCancelled() || !pSet->IsUsable())
    {
        delete pSet;
        return nullptr;
    }
    RegisterVobData(pSet);
    return pSet;
}

CVobData* CreateMemoryVobData(CDvdLog& log, uint32_t nSize, const BYTE* pSectors)
{
    // Memory sets go to their own list, without the scheduler's lock or a poke, and are never
    // looked up again by name.
    CVobData* pSet = new CVobData(log, "", nSize, pSectors, nullptr);
    // As for the sets of a disc, the set judges its own construction: the
    // log may hold errors of earlier work or of other threads.
    if (log.IsCancelled() || !pSet->IsUsable())
    {
        delete pSet;
        return nullptr;
    }
    GetRegistry().memory.Add(pSet);
    return pSet;
}

uint16_t CountUnusedVobData()
{
    // Counts only the sets opened from files; memory sets are not included.
    const CVobDataArray& sets = GetRegistry().sets;
    uint16_t n = 0;
    for (uint32_t i = 0; i < sets.GetSize(); ++i)
        if (sets[i]->GetExternalRefCount() == 0)
            ++n;
    return n;
}

void PurgeUnusedVobData()
{
    CVobDataRegistry& registry = GetRegistry();
    // Memory sets are purged without the lock; the sets opened from files are purged under it.
    PurgeUnused(registry.memory);
    kx::ScopedLock lock(GetVobScanScheduler().GetLock());
    PurgeUnused(registry.sets);
}

uint32_t GetVobDataCount()
{
    return GetRegistry().sets.GetSize();
}

CVobData* GetVobDataAt(uint32_t nIndex)
{
    return GetRegistry().sets[nIndex];
}

const CPathRelocationArray& GetPathRelocations()
{
    return GetRegistry().relocations;
}

void DeleteAllVobData()
{
    CVobDataRegistry& registry = GetRegistry();
    // Empties all three lists of the registry.
    registry.sets.RemoveAll();
    registry.memory.RemoveAll();
    registry.relocations.RemoveAll();
}

void InitVobDataRegistry()
{
    // Forces the registry's static into existence.
    GetRegistry();
}
