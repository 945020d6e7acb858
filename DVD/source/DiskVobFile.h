// The VOB files of one domain as an export writes them: VIDEO_TS.VOB for the
// VMG menus, VTS_nn_0.VOB for a title set's menus, VTS_nn_1.VOB onwards for
// its titles, each at most VOB_FILE_SIZE_LIMIT bytes.
//
// VOBUs come in as a prepared NAV sector and then the packs that follow it.
// The export reads the source through the writer (ReadSource): the sectors
// land in the output buffer where they are written, the export looks at each
// pack there, and the packs it keeps go out from there, each source byte
// read once. A VOBU's NAV pack takes its place in the output at once, but
// its relative addresses are known only when every source sector its
// navigation data can point at (up to two minutes ahead) has been either
// queued or recorded as removed in the sector map; until then the VOBU
// waits in the queue, and then its NAV pack is rewritten in place with its
// new sector number and remapped addresses.
#pragma once

#include "DVD/source/SectorMap.h"
#include "Shared/platform/PlatformFile.h"
#include "Shared/source/DvdArray.h"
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

// One VOBU whose NAV pack waits for its addresses. The NAV pack itself
// waits in the output, where it was put as prepared: keeping a copy of
// every one would hold 2 KiB per VOBU of a domain whose first NAV packs
// point at its end.
struct CVobuWriteItem
{
    // The VOBU's source sector, which NV_PCK_LBN of the prepared NAV pack
    // holds.
    DWORD dwSource = 0;
    // How far ahead of the NAV pack, in source sectors, the navigation data
    // points.
    DWORD reach = 0;
    // 2,048 for the NAV sector plus the bytes queued behind it.
    uint64_t size = 0;
    // Where the NAV pack went: its sector in the domain, the number of its
    // file and its offset there.
    DWORD dwSector = 0;
    BYTE nFile = 0;
    uint64_t nFileOffset = 0;
};

// The clock references of one VOBU as it is written.
struct CVobuClock
{
    uint64_t previous = 0; // 27 MHz clock of the last pack written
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
    // Writes what the output buffer still holds (failures are reported only
    // by Flush) and closes the file.
    void Close();

    // Appends bytes to the domain, starting the next file where the current
    // one would pass the size limit; answers the bytes taken, 0 on failure.
    // Bytes are gathered in an output buffer: a failure to write them may
    // show only at a later call, at the latest at Flush.
    uint32_t Write(CDvdLog& log, const BYTE* pBytes, uint32_t nCount);

    // Source bytes for the export to look at before it queues them: range
    // (at most an output buffer), read together with up to nFollowing bytes
    // behind it in its file when it is not held yet. They are read into the
    // output buffer at the write position, so that queuing them (AddData)
    // moves them at most a few sectors down, by the packs dropped before
    // them, and they are written from there; bytes read and not queued yet
    // stay while the reads that follow them fit the buffer. The bytes stay
    // valid until the next call to the writer. Null when the range cannot
    // be read (or the output buffer not written: the log says so).
    const BYTE* ReadSource(CDvdLog& log, const CDataRange& range, uint32_t nFollowing);
    // Queues a VOBU behind its prepared 2,048-byte NAV sector and writes
    // the NAV pack of every queued VOBU whose references are settled. False
    // once the log holds an error or a cancel.
    bool QueueVobu(CDvdLog& log, const BYTE* pNav);
    // Appends source bytes to the newest VOBU (read unless ReadSource holds
    // them); false when they cannot be read or written.
    bool AddData(CDvdLog& log, const CDataRange& range);
    // Appends a 2,048-byte sector that the export made to the newest VOBU.
    bool AddSector(CDvdLog& log, const BYTE* pSector);
    // Source sectors first..last that became nKept output sectors.
    void AddRemovedRange(DWORD dwFirst, DWORD dwLast, DWORD nKept);
    // Writes the NAV pack of every queued VOBU; the sector map is reset
    // when all went out. The output buffer may still hold them.
    bool FlushQueue(CDvdLog& log);
    // Writes every queued VOBU and the output buffer.
    bool Flush(CDvdLog& log);

    // Reads (bWrite false) or writes a 2,048-byte sector of the domain as
    // written so far, wherever it lies: in the output buffer or in one of
    // the domain's files. False for a sector not written yet or a failed
    // transfer (the log says why).
    bool TransferSector(CDvdLog& log, DWORD dwSector, BYTE* pSector, bool bWrite);

    // Bytes of the VOBUs whose NAV packs wait.
    uint64_t GetQueuedSize() const { return m_nQueuedBytes; }
    uint64_t GetTotalSize() const { return m_nDomainBytes; }
    // Bytes of the VOBUs written whole, their NAV packs included.
    uint64_t GetWrittenSize() const { return m_nDomainBytes - m_nQueuedBytes; }
    uint32_t GetQueueCount() const { return uint32_t(m_queue.size()); }
    BYTE GetFileCount() const { return m_nFiles; }
    bool IsOpen() const { return m_file.IsOpen(); }
    const CSectorMap& GetSectorMap() const { return m_map; }

    // The per-file limit; tests lower it (in whole sectors) to see rollover
    // without writing gigabytes.
    void SetFileSizeLimit(uint32_t nLimit) { m_nFileLimit = nLimit; }

    // The name of file k of a domain (k is ignored for menus).
    static std::string GetFileName(const std::string& folder, BYTE nVts, bool bMenu, uint32_t k);

private:
    void DeleteOldFiles();
    bool OpenNextFile(CDvdLog& log);
    // Room in the output buffer at the write position for the next at most
    // nWanted bytes of the domain, in the file they belong to, made by
    // writing the buffer out or starting the next file: answers how many fit
    // (whole sectors unless all of nWanted fits), 0 on failure.
    uint32_t MakeRoom(CDvdLog& log, uint64_t nWanted);
    // Takes nChunk bytes at the write position into the domain.
    void Commit(uint32_t nChunk);
    // Writes the bytes before the write position to the current file and
    // moves the source bytes read behind them to the front of the buffer.
    bool WriteOut(CDvdLog& log);
    // Appends nLength bytes to the domain: from pBytes, or else the source
    // bytes of pFile at nOffset, from where ReadSource put them or read.
    // With bStamp the packs' clocks are set as the newest VOBU's.
    bool Put(CDvdLog& log, const BYTE* pBytes, CDataFile* pFile, uint32_t nOffset, uint32_t nLength, bool bStamp);
    // Writes the NAV pack of the oldest VOBU unless, when not flushing, it
    // must still wait.
    bool WriteNextVobu(CDvdLog& log, bool bFlushing);
    // Reads the NAV pack of a queued VOBU back from where it was put, in
    // the buffer or its file, or (bWrite) writes its final form there.
    bool TransferNav(CDvdLog& log, const CVobuWriteItem& item, BYTE* pNav, bool bWrite);
    // The source bytes held for nLength bytes of pFile at nOffset, null when
    // they are not.
    BYTE* FindSource(CDataFile* pFile, uint32_t nOffset, uint32_t nLength) const;
    // The write position now reaches nEnd in the buffer: source bytes read
    // there are gone.
    void CutSource(uint64_t nEnd);
    // The source bytes before nOffset of their file are done with.
    void SkipSource(uint32_t nOffset);

    kx::PlatformFile m_file;
    std::string m_folder; // ends with a separator
    uint64_t m_nDomainBytes = 0;
    uint64_t m_nFileBytes = 0;
    BYTE m_bMenu = 0;
    BYTE m_nVts = 255;
    BYTE m_nFiles = 0;
    // The domain sector each file of the domain starts at.
    std::vector<DWORD> m_fileStarts;
    std::deque<CVobuWriteItem> m_queue;
    uint64_t m_nQueuedBytes = 0;
    CSectorMap m_map;
    uint32_t m_nFileLimit = VOB_FILE_SIZE_LIMIT;
    // An earlier file of the domain, opened again for NAV packs that wait
    // longer than their file was written.
    kx::PlatformFile m_earlier;
    BYTE m_nEarlier = 0;
    // The clock of the newest VOBU's packs.
    uint64_t m_scr = 0;
    CVobuClock m_clock;
    // The output buffer: the bytes to write next (m_nOut, all of the current
    // file), then the source bytes read for the export.
    std::unique_ptr<BYTE[]> m_out;
    uint32_t m_nOut = 0;
    // Source bytes read for the export, in the output buffer at m_nSourceAt,
    // never before the write position.
    CDataFile* m_pSourceFile = nullptr;
    uint32_t m_nSourceOffset = 0; // in the file, of the first byte held
    uint32_t m_nSourceBytes = 0;
    uint32_t m_nSourceAt = 0;
};

// Where the video packet of a 2,048-byte pack starts; 0 when the pack holds
// none (or its header does not fit the sector).
size_t FindVideoPacket(const BYTE* pSector);
