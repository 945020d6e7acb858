// The project record of a source VOB set: where it was, its address tables
// and total size, so that a project reopens it without a scan and notices a
// missing file; from version 2 on also its pristine blocks and the progress
// of its background scan. The scan's own record tells, from its second
// version on, the codings of one audio stream number apart, so that a
// project reopened shows the sizes it showed.

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/VobData.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Version that Store writes; Load refuses any higher number.
constexpr uint8_t kVobDataRecordVersion = 2;
// The scan state follows the tables from this version on.
constexpr uint8_t kVobDataScanStateVersion = 2;
// Highest scan data version that CVobScanData::Load accepts; version 0 is refused as well.
constexpr uint8_t kScanDataRecordVersion = 2;
// Version that StoreScanData writes when no stream number has counts in a second coding.
constexpr uint8_t kScanDataPlainVersion = 1;
// The codings counted first and the packs of other codings follow the
// records from this version on.
constexpr uint8_t kScanDataCodingsVersion = 2;
// A VOBU's count of one stream: VOBU index, stream key, packs.
constexpr uint32_t kOtherCodingEntryBytes = 2 + 1 + 2;
// The record's table counts are 16-bit.
constexpr uint32_t kMaxTableEntries = 0xFFFF;
// One cell entry is a word VOB id, a byte cell id, a reserved byte and two dword sectors: 2 + 1 +
// 1 + 4 + 4 bytes.
constexpr uint32_t kCellAddressBytes = 12;

// Reports how many bytes the reader has consumed as the progress position; it does nothing without
// a progress object.
void SetProgress(CDvdProgress* pProgress, const CProjectReader& reader)
{
    if (pProgress != nullptr)
        pProgress->SetPosition(reader.GetTransferred());
}

} // namespace

// 0xFF marks a stream number with no coding, which StoreScanData's key lambda treats as no stream
// key.
CVobScanData::CVobScanData()
{
    memset(audioIds, 0xFF, sizeof(audioIds));
    memset(firstAudioIds, 0xFF, sizeof(firstAudioIds));
    records.SetGrowBy(1000);
}

// Reads what StoreScanData writes, in the same order: version, counts, last ids, records, last
// scanned VOBU, then codings from version 2. Any short read or impossible count logs "unexpected
// archive content" and returns false, and members may be left partly overwritten.
bool CVobScanData::Load(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress)
{
    uint8_t nVersion = 0;
    if (!ReadByte(reader, nVersion) || nVersion == 0 || nVersion > kScanDataRecordVersion)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    // Ids past nAudio stay 0xFF, so a reused object keeps no ids from an earlier load.
    memset(audioIds, 0xFF, sizeof(audioIds));
    otherAudio.clear();
    // Emptied first so that no record from an earlier load survives into the resize below.
    records.SetSize(0);
    uint8_t nAudio = 0;
    uint8_t nSubpictures = 0;
    // Each record takes 2 + 2·audio + 2·sub-picture bytes. With 2 audio and 1 sub-picture stream
    // that is 8 bytes, so a count of 2 needs 16. CanHold checks this before the table is sized to
    // the count.
    uint16_t nRecords = 0;
    // Counts beyond the record's 8 audio and 32 sub-picture streams would
    // run past it.
    if (!ReadByte(reader, nAudio) || !ReadByte(reader, nSubpictures) || nAudio > 8 || nSubpictures > 32 ||
        TransferBytes(reader, audioIds, nAudio) != nAudio || !ReadWord(reader, nRecords) ||
        !reader.CanHold(nRecords, 2 + 2 * uint32_t(nAudio) + 2 * uint32_t(nSubpictures)))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    nAudioStreams = nAudio;
    nSubpictureStreams = nSubpictures;
    records.SetSize(nRecords, true);
    bool bOk = true;
    for (uint16_t i = 0; bOk && i < nRecords; ++i)
    {
        CVobuScanRecord& record = records[i];
        bOk = ReadWord(reader, record.length);
        for (uint8_t a = 0; bOk && a < nAudio; ++a)
            bOk = ReadWord(reader, record.audio[a]);
        for (uint8_t p = 0; bOk && p < nSubpictures; ++p)
            bOk = ReadWord(reader, record.subpictures[p]);
    }
    uint32_t nLast = 0;
    if (!bOk || !ReadDword(reader, nLast))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    // The index is stored as an unsigned dword, so 0xFFFFFFFF reads back as -1.
    nLastScanned = int32_t(nLast);
    // In a version 1 record the codings counted first are the last codings; LoadCodings overwrites
    // this copy from version 2 on.
    memcpy(firstAudioIds, audioIds, sizeof(firstAudioIds));
    if (nVersion >= kScanDataCodingsVersion && !LoadCodings(reader, nAudio, nRecords))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    SetProgress(pProgress, reader);
    return true;
}

// Reads the second version's tail: the first codings of nAudio streams, then 5-byte entries, each
// giving the packs of one VOBU and one stream key.
bool CVobScanData::LoadCodings(CProjectReader& reader, uint8_t nAudio, uint16_t nRecords)
{
    uint32_t nEntries = 0;
    if (TransferBytes(reader, firstAudioIds, nAudio) != nAudio || !ReadDword(reader, nEntries) ||
        !reader.CanHold(nEntries, kOtherCodingEntryBytes))
        return false;
    for (uint32_t e = 0; e < nEntries; ++e)
    {
        uint16_t nVobu = 0;
        uint8_t nKey = 0;
        // For example, bytes 0,0,16,5,0 give VOBU 0, key 16 and 5 packs. Since 16 & 7 is 0, the
        // entry counts stream number 0, while key 18 (number 2) is refused when only 2 audio
        // streams are counted.
        uint16_t nPacks = 0;
        // A count must name a VOBU of the records and a stream number they
        // count.
        if (!ReadWord(reader, nVobu) || !ReadByte(reader, nKey) || !ReadWord(reader, nPacks) || nVobu >= nRecords ||
            nKey >= AUDIO_STREAM_KEYS || (nKey & 7) >= nAudio)
            return false;
        // Rows are made only on the first entry, one zeroed row per record, so an empty table
        // means no pack of another coding; nVobu < nRecords keeps the index inside it.
        if (otherAudio.empty())
            otherAudio.resize(nRecords, {});
        // A repeated VOBU and key overwrites the earlier count.
        otherAudio[nVobu][nKey] = nPacks;
    }
    return true;
}

// Writes the length and only the first nAudio and nSubpictures counts, which is exactly what
// CVobScanData::Load reads back per record.
void CVobuScanRecord::Store(CProjectWriter& writer, BYTE nAudio, BYTE nSubpictures) const
{
    WriteWord(writer, length);
    for (BYTE a = 0; a < nAudio; ++a)
        WriteWord(writer, audio[a]);
    for (BYTE p = 0; p < nSubpictures; ++p)
        WriteWord(writer, subpictures[p]);
}

// The field order here must match Load followed by LoadScanState. Table counts are written as
// words, so sets with more than 0xFFFF cells or VOBUs are refused before anything is written.
bool CVobData::Store(CDvdLog& log, CProjectWriter& writer)
{
    if (m_cells.GetSize() > kMaxTableEntries || uint32_t(m_vobus.GetSize()) > kMaxTableEntries)
    {
        log.ReportError(FormatString("Too many cells or VOBUs in %s to store.", m_path), DVD_LOCATION);
        return false;
    }
    WriteByte(writer, kVobDataRecordVersion);
    writer.WriteString(m_path);
    WriteByte(writer, m_nVts);
    WriteByte(writer, m_bMenu);
    if (!m_streams.Store(writer))
        return false;
    WriteWord(writer, uint16_t(m_cells.GetSize()));
    for (uint32_t i = 0; i < m_cells.GetSize(); ++i)
    {
        const CCellAddress& cell = *m_cells[i];
        WriteWord(writer, cell.m_wVobId);
        WriteByte(writer, cell.m_nCellId);
        // Reserved byte; Load reads it and ignores it.
        WriteByte(writer, 0);
        WriteDword(writer, cell.m_dwFirstSector);
        WriteDword(writer, cell.m_dwLastSector);
    }
    WriteWord(writer, uint16_t(m_vobus.GetSize()));
    for (int32_t i = 0; i < m_vobus.GetSize(); ++i)
        WriteDword(writer, m_vobus[i]);
    // Load compares this size with the files it finds and refuses a set whose files were removed
    // or resized.
    WriteQword(writer, m_files.GetTotalSize());

    // The scan thread changes what follows.
    kx::ScopedLock lock(GetLock());
    // Only sets below VOBDATA_MEMORY carry scan state; for the others the flag is 0, and
    // LoadScanState then reads nothing more.
    const bool bScanState = m_nVts < VOBDATA_MEMORY;
    WriteByte(writer, bScanState ? 1 : 0);
    if (bScanState)
    {
        if (!m_pBlocks->Store(log, writer, this) || !StoreScanData(log, writer))
            return false;
        // Preliminary flag, then block cursor, then VOBU cursor, in the order LoadScanState reads
        // them.
        WriteByte(writer, m_bPreliminaryDone.load() ? 1 : 0);
        WriteDword(writer, m_nBlockCursor);
        WriteDword(writer, m_nVobuCursor.load());
    }
    return writer.IsOk();
}

bool CVobData::StoreScanData(CDvdLog& log, CProjectWriter& writer) const
{
    if (uint32_t(m_records.GetSize()) > kMaxTableEntries || m_nAudioStreams > 8 || m_nSubpictureStreams > 32)
    {
        log.ReportError(FormatString("Too many cells or VOBUs in %s to store.", m_path), DVD_LOCATION);
        return false;
    }
    // The other-coding table may be empty or shorter than the records, so entries are counted only
    // over rows that also have a record.
    const size_t nVobus = std::min(m_otherAudio.size(), size_t(m_records.GetSize()));
    uint32_t nEntries = 0;
    for (size_t i = 0; i < nVobus; ++i)
        nEntries +=
            uint32_t(std::count_if(m_otherAudio[i].begin(), m_otherAudio[i].end(), [](WORD n) { return n != 0; }));
    // A set whose stream numbers each came in one coding stores the first
    // version, which every reader of projects takes. MPEG-1 packs and their
    // MPEG-2 extension packs count as one stream: the first version, which
    // keeps the last coding, loses nothing of them.
    // A number without a coding (0xFF) is no stream key.
    const auto key = [](BYTE nCoding, BYTE a) { return nCoding == 0xFF ? -1 : GetAudioStreamBit(nCoding, a); };
    // Version 2 is needed if any pack of another coding was counted, or if a stream's first key
    // differs from its last; two 0xFF ids both give -1 and match.
    bool bCodings = nEntries != 0;
    for (BYTE a = 0; a < m_nAudioStreams && !bCodings; ++a)
        bCodings = key(m_firstAudioIds[a], a) != key(m_audioIds[a], a);
    WriteByte(writer, bCodings ? kScanDataCodingsVersion : kScanDataPlainVersion);
    WriteByte(writer, m_nAudioStreams);
    WriteByte(writer, m_nSubpictureStreams);
    // These are the last codings; the first ones follow only in version 2.
    TransferBytes(writer, m_audioIds, m_nAudioStreams);
    WriteWord(writer, uint16_t(m_records.GetSize()));
    for (int32_t i = 0; i < m_records.GetSize(); ++i)
        m_records[i].Store(writer, m_nAudioStreams, m_nSubpictureStreams);
    WriteDword(writer, uint32_t(m_nLastScanned.load()));
    if (!bCodings)
        return writer.IsOk();

    // Entries are written in VOBU order, then key order, and their number matches nEntries
    // computed above, which LoadCodings checks against the bytes left.
    TransferBytes(writer, m_firstAudioIds, m_nAudioStreams);
    WriteDword(writer, nEntries);
    for (size_t i = 0; i < nVobus; ++i)
        for (int nKey = 0; nKey < AUDIO_STREAM_KEYS; ++nKey)
            if (m_otherAudio[i][size_t(nKey)] != 0)
            {
                WriteWord(writer, uint16_t(i));
                WriteByte(writer, uint8_t(nKey));
                WriteWord(writer, m_otherAudio[i][size_t(nKey)]);
            }
    return writer.IsOk();
}

// The whole state is read into locals before the lock is taken, so a failed read, or a read with
// bDrop, leaves the set as it was while still moving the reader past the state.
bool CVobData::LoadScanState(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress, bool bDrop)
{
    uint8_t nPresent = 0;
    if (!ReadByte(reader, nPresent) || nPresent > 1)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    if (nPresent == 0)
        return true;

    // Built on its own and moved in under the lock below, so the scan thread never sees a
    // half-loaded list.
    std::unique_ptr<CAngleBlockList> pBlocks(new CAngleBlockList(nullptr, m_bMenu != 0));
    if (!pBlocks->Load(log, reader, pProgress, this))
        return false;
    CVobScanData data;
    if (!data.Load(log, reader, pProgress))
        return false;
    uint8_t bPreliminaryDone = 0;
    uint32_t nBlockCursor = 0;
    uint32_t nVobuCursor = 0;
    if (!ReadByte(reader, bPreliminaryDone) || !ReadDword(reader, nBlockCursor) || !ReadDword(reader, nVobuCursor))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    SetProgress(pProgress, reader);
    if (bDrop)
        return true;

    kx::ScopedLock lock(GetLock());
    // The loaded blocks are kept even when the scan counts below are dropped.
    m_pBlocks = std::move(pBlocks);
    // Counts that do not fit the VOBU table would be read past its end: the
    // scan starts afresh instead.
    if (data.records.GetSize() != m_vobus.GetSize())
    {
        ResetScanData();
        return true;
    }
    memcpy(m_audioIds, data.audioIds, sizeof(m_audioIds));
    memcpy(m_firstAudioIds, data.firstAudioIds, sizeof(m_firstAudioIds));
    m_otherAudio = std::move(data.otherAudio);
    m_nAudioStreams = data.nAudioStreams;
    m_nSubpictureStreams = data.nSubpictureStreams;
    // Copied, since data is a local that goes away on return.
    m_records = data.records;
    m_nLastScanned = data.nLastScanned;
    m_bPreliminaryDone = bPreliminaryDone != 0;
    m_nBlockCursor = nBlockCursor;
    m_nVobuCursor = nVobuCursor;
    return true;
}

// Moves the reader past a stored scan state without using it, by loading into a temporary set of
// the given menu kind.
bool CVobData::DropScanState(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress, bool bMenu)
{
    CVobData throwAway(bMenu);
    return throwAway.LoadScanState(log, reader, pProgress, true);
}

// Reads the fixed fields into locals, then finds or builds the set through OpenVobFileData or
// OpenDomainVobData. Returns null on damage, cancellation, a logged error or a size mismatch;
// within one run it can return a set already registered.
CVobData* CVobData::Load(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress)
{
    uint8_t nVersion = 0;
    CString path;
    uint8_t nVts = 0;
    uint8_t bMenu = 0;
    // A path longer than VOBDATA_PATH_SIZE - 1 is damage; any menu flag other than 0 or 1 is
    // refused.
    if (!ReadByte(reader, nVersion) || nVersion > kVobDataRecordVersion ||
        !reader.ReadString(path, VOBDATA_PATH_SIZE - 1) || !ReadByte(reader, nVts) || !ReadByte(reader, bMenu) ||
        bMenu > 1)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return nullptr;
    }
    CStreamSet streams(nullptr, bMenu != 0);
    if (!streams.Load(reader))
        return nullptr;
    SetProgress(pProgress, reader);

    CCellAddressList cells;
    uint16_t nCount = 0;
    // Each cell entry is kCellAddressBytes long, so a count the reader cannot hold stops before
    // the loop.
    bool bOk = ReadWord(reader, nCount) && reader.CanHold(nCount, kCellAddressBytes);
    for (uint16_t i = 0; bOk && i < nCount; ++i)
    {
        CCellAddress* pCell = new CCellAddress;
        cells.Add(pCell);
        uint8_t nReserved = 0;
        uint32_t dwFirst = 0;
        uint32_t dwLast = 0;
        bOk = ReadWord(reader, pCell->m_wVobId) && ReadByte(reader, pCell->m_nCellId) && ReadByte(reader, nReserved) &&
              ReadDword(reader, dwFirst) && ReadDword(reader, dwLast);
        pCell->m_dwFirstSector = dwFirst;
        pCell->m_dwLastSector = dwLast;
    }
    SetProgress(pProgress, reader);
    CVobuAddressList vobus;
    // The && chain skips the VOBU table once the cell table has failed.
    bOk = bOk && ReadWord(reader, nCount) && reader.CanHold(nCount, 4);
    for (uint16_t i = 0; bOk && i < nCount; ++i)
    {
        uint32_t dwSector = 0;
        bOk = ReadDword(reader, dwSector);
        vobus.Add(dwSector);
    }
    SetProgress(pProgress, reader);
    uint64_t nTotalSize = 0;
    if (!bOk || !ReadQword(reader, nTotalSize))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return nullptr;
    }

    // A version 1 record ends after the total size, so no reader is passed and the set builds its
    // pristine blocks from its tables.
    CProjectReader* pScanState = nVersion >= kVobDataScanStateVersion ? &reader : nullptr;
    CVobData* pSet = nVts == VOBDATA_SINGLE_FILE ? OpenVobFileData(log, pScanState, path, pProgress, true)
                                                 : OpenDomainVobData(log, pScanState, path, nVts, bMenu != 0, &streams,
                                                                     cells, vobus, false, pProgress, true);
    if (pSet == nullptr || log.IsCancelled() || log.HasError())
        return nullptr;
    // A removed file, or one grown by a sector, changes the total, and the set is refused.
    if (pSet->m_files.GetTotalSize() != nTotalSize)
    {
        log.ReportError("Not all needed vob files are available.", DVD_LOCATION);
        return nullptr;
    }
    return pSet;
}
