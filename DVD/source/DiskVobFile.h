// The VOB files of one domain as an export writes them: VIDEO_TS.VOB for the
// VMG menus, VTS_nn_0.VOB for a title set's menus, VTS_nn_1.VOB onwards for
// its titles, each at most VOB_FILE_SIZE_LIMIT bytes.
//
// VOBUs come in as a prepared NAV sector and the source ranges of the packs
// that follow it. A VOBU's relative addresses are known only when every
// source sector its navigation data can point at (up to two minutes ahead)
// has been either queued or recorded as removed in the sector map, so VOBUs
// wait in a queue; when one leaves it, its NAV pack gets its new sector
// number and remapped addresses and its packs are read from their sources
// and written. The queue holds no pack but the NAV pack.
#pragma once

#include "DVD/source/SectorMap.h"
#include "Shared/platform/PlatformFile.h"
#include "Shared/source/DvdArray.h"
#include "Shared/source/dataAccess/DataFile.h"
#include "Shared/source/dataAccess/DataRange.h"
#include "framework/core/AfxTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CDvdLog;

// Players take no VOB file of 1 GiB or more.
const uint32_t VOB_FILE_SIZE_LIMIT = 0x3FFFF800;
// A title domain may spread over this many files at most.
const BYTE VOB_MAX_TITLE_FILES = 9;

// One VOBU in the write queue.
struct CVobuWriteItem
{
    // Takes the NAV sector as the export prepared it; the reach is read from
    // its PCI and DSI.
    explicit CVobuWriteItem(std::unique_ptr<BYTE[]> nav);
    // The item holds another VOBU from now on: its NAV sector and no ranges
    // (the room for them stays).
    void Reset(std::unique_ptr<BYTE[]> nav);
    // Appends the range of the next packs, joined to the last range when it
    // continues it.
    void AddRange(const CDataRange& range);

    // The 2,048-byte NAV pack; its NV_PCK_LBN fields hold the VOBU's source
    // sector.
    std::unique_ptr<BYTE[]> nav;
    // The packs after the NAV pack, in output order.
    CDvdPtrArray<CDataRange> ranges;
    // How far ahead of the NAV pack, in source sectors, its navigation data
    // points.
    DWORD reach = 0;
};

// The clock of the packs of the VOBU being written.
struct CVobuClock
{
    uint64_t next = 0;     // 27 MHz clock of the next pack
    uint64_t previous = 0; // that of the last pack written
    bool stamping = false; // a still picture's packs were placed
};

class CDiskVobFile
{
public:
    CDiskVobFile();
    // Writes what is still queued (its messages are dropped) and closes.
    ~CDiskVobFile();
    CDiskVobFile(const CDiskVobFile&) = delete;
    CDiskVobFile& operator=(const CDiskVobFile&) = delete;

    // Flushes the previous domain, closes it and, when the flush succeeded,
    // opens the files of the next one. nVts 0 is the VMG.
    bool StartDomain(CDvdLog& log, const char* pszFolder, BYTE nVts, bool bMenu);
    // Deletes the domain's old VOB files and creates its first one.
    bool Open(CDvdLog& log, const char* pszFolder, BYTE nVts, bool bMenu);
    // Closes the file; every byte written is in it already.
    void Close();

    // Appends bytes to the domain, starting the next file first where the
    // current one would pass the size limit; answers the bytes written, 0
    // on failure.
    uint32_t Write(CDvdLog& log, const BYTE* pBytes, uint32_t nCount);

    // Queues a VOBU behind its prepared 2,048-byte NAV sector, which the
    // writer takes (pNav is left empty), and writes every queued VOBU whose
    // references are settled. False when one of them could not be written
    // or the log holds a cancel.
    bool QueueVobu(CDvdLog& log, std::unique_ptr<BYTE[]>& pNav);
    // A 2,048-byte buffer for the next NAV sector to queue: one of a VOBU
    // written already where there is one, so that an export does not ask
    // for memory VOBU by VOBU.
    std::unique_ptr<BYTE[]> TakeNavBuffer();
    // Appends source bytes to the newest VOBU.
    void AddData(const CDataRange& range);
    // Appends a 2,048-byte sector that the export made (a damaged sector's
    // stand-in) to the newest VOBU; the writer keeps it in a temporary file
    // until it is written. False when it cannot be kept.
    bool AddSector(CDvdLog& log, const BYTE* pSector);
    // Source sectors first..last that became nKept output sectors.
    void AddRemovedRange(DWORD dwFirst, DWORD dwLast, DWORD nKept);
    // Writes every queued VOBU; the sector map is reset when all went out.
    bool Flush(CDvdLog& log);

    // Reads (bWrite false) or writes a 2,048-byte sector of the domain as
    // written so far, in whichever of the domain's files it lies. False for
    // a sector not written yet or a failed transfer (the log says why).
    bool TransferSector(CDvdLog& log, DWORD dwSector, BYTE* pSector, bool bWrite);

    // Bytes of the queued VOBUs: 2,048 for each NAV sector and the lengths
    // of its ranges.
    uint64_t GetQueuedSize() const { return m_nQueuedBytes; }
    // Bytes written in the domain and queued: where the next VOBU will go.
    uint64_t GetTotalSize() const { return m_nDomainBytes + m_nQueuedBytes; }
    uint64_t GetWrittenSize() const { return m_nDomainBytes; }
    uint32_t GetQueueCount() const { return uint32_t(m_queue.size()); }
    BYTE GetFileCount() const { return m_nFiles; }
    bool IsOpen() const { return m_file.IsOpen(); }
    const CSectorMap& GetSectorMap() const { return m_map; }

    // The per-file limit; tests lower it to see rollover without writing
    // gigabytes.
    void SetFileSizeLimit(uint32_t nLimit) { m_nFileLimit = nLimit; }

    // The name of file k of a domain (k is ignored for menus).
    static std::string GetFileName(const std::string& folder, BYTE nVts, bool bMenu, uint32_t k);

private:
    void DeleteOldFiles();
    bool OpenNextFile(CDvdLog& log);
    // Writes the oldest VOBU unless, when not flushing, it must still wait.
    bool WriteNextVobu(CDvdLog& log, bool bFlushing);
    // Reads the packs of a range one by one and writes each with its clock
    // set.
    bool WriteRange(CDvdLog& log, const CDataRange& range, CVobuClock& clock);
    // Where the next nCount bytes written will be gathered, when that write
    // goes to the current file and is gathered: the sector is read straight
    // into it. Null otherwise.
    BYTE* WriteRoom(uint32_t nCount);

    kx::PlatformFile m_file;
    std::string m_folder; // ends with a separator
    uint64_t m_nDomainBytes = 0;
    uint64_t m_nFileBytes = 0;
    BYTE m_bMenu = 0;
    BYTE m_nVts = 255;
    BYTE m_nFiles = 0;
    // Oldest first; grows as far as a VOBU's references reach.
    std::deque<std::unique_ptr<CVobuWriteItem>> m_queue;
    // Items and NAV buffers of VOBUs written, for the next ones.
    std::vector<std::unique_ptr<CVobuWriteItem>> m_spareItems;
    std::vector<std::unique_ptr<BYTE[]>> m_spareNavs;
    CSectorMap m_map;

    uint64_t m_nQueuedBytes = 0;
    // A VOBU's write failed since the last VOBU was queued.
    bool m_bWriteFailed = false;
    uint32_t m_nFileLimit = VOB_FILE_SIZE_LIMIT;
    // The domain sector each file of the domain starts at.
    std::vector<DWORD> m_fileStarts;
    // An earlier file of the domain, opened again for a sector rewritten
    // after its file was done.
    kx::PlatformFile m_earlier;
    BYTE m_nEarlier = 0;
    // Sectors the export made, until they are written.
    CDataFile m_made;
    uint32_t m_nMadeBytes = 0;
};

// Where the video packet of a 2,048-byte pack starts; 0 when the pack holds
// none (or its header does not fit the sector).
size_t FindVideoPacket(const BYTE* pSector);
