// The VOB files of one domain as an export writes them: VIDEO_TS.VOB for the
// VMG menus, VTS_nn_0.VOB for a title set's menus, VTS_nn_1.VOB onwards for
// its titles, each at most VOB_FILE_SIZE_LIMIT bytes.
//
// VOBUs come in as a prepared NAV sector plus the source ranges of the packs
// that follow it. A VOBU waits in the queue until every source sector its
// navigation data can point at has been either queued or recorded as removed
// in the sector map; only then are its relative addresses known, so only
// then is it written, with its new sector number and remapped addresses.
//
// The export reads the source through the writer (ReadSource): the sectors
// land in the output buffer where they are written, the export looks at
// each pack there, and the packs it keeps are written from there. Every
// source byte is read once.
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

// A part of a queued VOBU: source bytes, or bytes the export made itself.
struct CVobuWritePart
{
    CDataFile* file = nullptr; // none: the item's own bytes
    uint32_t offset = 0;       // in the file, or in the item's own bytes
    uint32_t length = 0;
    // The bytes already lie in the output buffer where they are written;
    // otherwise they are read (or copied) there when the VOBU goes out.
    bool placed = false;
};

// One VOBU waiting to be written.
struct CVobuWriteItem
{
    // The NAV pack as the export prepared it; NV_PCK_LBN still holds the
    // VOBU's source sector.
    std::unique_ptr<BYTE[]> nav;
    // The packs after the NAV pack in output order, adjacent parts merged.
    std::vector<CVobuWritePart> parts;
    // Sectors the export made in place of damaged ones.
    std::vector<BYTE> made;
    // How far ahead of the NAV pack, in source sectors, the navigation data
    // points.
    DWORD reach = 0;
    // 2,048 for the NAV sector plus the bytes of the parts.
    uint64_t size = 0;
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
    // Nothing may be queued. Bytes are gathered in an output buffer: a
    // failure to write them may show only at a later call, at the latest at
    // Flush.
    uint32_t Write(CDvdLog& log, const BYTE* pBytes, uint32_t nCount);

    // Source bytes for the export to look at before it queues them: range,
    // read together with up to nFollowing bytes behind it in its file when
    // it is not held yet. They are read into the output buffer behind the
    // queued VOBUs, where they go when nothing before them is dropped, so
    // that queuing them (AddData) moves them at most a few sectors down and
    // they are written from there, never read again. The bytes stay valid
    // until the next call to the writer. Null when the range cannot be read
    // (or the output buffer not written: the log says so).
    const BYTE* ReadSource(CDvdLog& log, const CDataRange& range, uint32_t nFollowing);
    // Queues a VOBU (the writer owns its NAV sector from now on) and writes
    // every queued VOBU whose references are settled. False once the log
    // holds an error or a cancel.
    bool QueueVobu(CDvdLog& log, std::unique_ptr<BYTE[]> nav);
    // Appends source bytes to the newest VOBU.
    void AddData(const CDataRange& range);
    // Appends a 2,048-byte sector that the export made to the newest VOBU.
    void AddSector(const BYTE* pSector);
    // Source sectors first..last that became nKept output sectors.
    void AddRemovedRange(DWORD dwFirst, DWORD dwLast, DWORD nKept);
    // Writes every queued VOBU; the sector map is reset when all went out.
    // The output buffer may still hold them.
    bool FlushQueue(CDvdLog& log);
    // Writes every queued VOBU and the output buffer.
    bool Flush(CDvdLog& log);

    uint64_t GetQueuedSize() const { return m_nQueuedBytes; }
    uint64_t GetTotalSize() const { return m_nDomainBytes + m_nQueuedBytes; }
    uint64_t GetWrittenSize() const { return m_nDomainBytes; }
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
    // moves what lies behind them (queued VOBUs, source bytes read ahead) to
    // the front of the buffer.
    bool WriteOut(CDvdLog& log);
    // Writes the oldest VOBU unless, when not flushing, it must still wait.
    bool WriteNextVobu(CDvdLog& log, bool bFlushing);
    // The parts of a VOBU, from where they lie in the output buffer or read
    // there.
    bool WriteParts(CDvdLog& log, const CVobuWriteItem& item, uint64_t& scr, CVobuClock& clock);
    // Appends a part to the newest VOBU; bytes is where its bytes are (null
    // when nowhere at hand) and file null for bytes of the VOBU's own.
    void AddPart(CDataFile* pFile, uint32_t nOffset, uint32_t nLength, const BYTE* pBytes);
    // Where the queue ends in the output buffer (it may run past the end).
    uint64_t GetQueueEnd() const { return uint64_t(m_nOut) + m_nPending; }
    // The source bytes held for range, null when they are not.
    BYTE* FindSource(const CDataRange& range) const;
    // The queue now reaches nEnd in the buffer: source bytes read there are
    // gone.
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
    std::deque<std::unique_ptr<CVobuWriteItem>> m_queue;
    uint64_t m_nQueuedBytes = 0;
    CSectorMap m_map;
    uint32_t m_nFileLimit = VOB_FILE_SIZE_LIMIT;
    // The output buffer: the bytes written last (m_nOut, all of the current
    // file), then the queued VOBUs in output order (m_nPending bytes, as far
    // as the buffer reaches), then the source bytes read for the export.
    std::unique_ptr<BYTE[]> m_out;
    uint32_t m_nOut = 0;
    uint64_t m_nPending = 0; // queued bytes not yet taken into the domain
    // Source bytes read for the export and not yet queued: in the output
    // buffer at m_nSourceAt, never before the end of the queue, or, when the
    // queue left no room there, in the side buffer.
    CDataFile* m_pSourceFile = nullptr;
    uint32_t m_nSourceOffset = 0; // in the file, of the first byte held
    uint32_t m_nSourceBytes = 0;
    uint32_t m_nSourceAt = 0;
    bool m_bSourceAside = false;
    std::vector<BYTE> m_aside;
};

// Where the video packet of a 2,048-byte pack starts; 0 when the pack holds
// none (or its header does not fit the sector).
size_t FindVideoPacket(const BYTE* pSector);
