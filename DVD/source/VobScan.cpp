/*
 * Counts, for each VOB set, the packs of every audio and sub-picture stream VOBU by VOBU, on the
 * set's own worker thread, under one process-wide scheduler. A set's Run loop answers commands
 * and, between them, calls DoScanUnit. Each call covers one angle block (preliminary) or one VOBU
 * (full), through ScanVobu and CountPacket, into per-VOBU records. When a set falls idle it pokes
 * the scheduler, which resumes the first registered set whose preliminary scan is not done.
 * GetStreamSizes sums the records under the set's lock and extrapolates over VOBUs not yet
 * counted.
 */
#include "DVD/source/VobScan.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "Shared/source/dataAccess/DataBlock.h"

#include <algorithm>
#include <cstring>

namespace
{

// Counts stop at 0xFFFF, the largest a WORD holds, instead of wrapping to zero.
void AddSaturated(WORD& count)
{
    if (count < 0xFFFF)
        ++count;
}

// Maps a sector address to its index in the set's VOBU table. When addresses come in table order,
// each is the entry after the previous match and is found without a search; otherwise, as for the
// first address or a repeat, the set's own lookup is used.
int32_t NextVobuIndex(const CVobData& set, int32_t nPrevious, DWORD dwSector)
{
    const CVobuAddressList& vobus = set.GetVobus();
    if (nPrevious + 1 < vobus.GetSize() && vobus[nPrevious + 1] == dwSector)
        return nPrevious + 1;
    return set.FindVobuIndex(dwSector);
}

} // namespace

// ---- Counting --------------------------------------------------------------------------

void CVobData::ResetScanData()
{
    // 0xFF marks a stream number whose coding has not been seen; CountPacket and GetStreamSizes
    // test for it.
    memset(m_audioIds, 0xFF, sizeof(m_audioIds));
    memset(m_firstAudioIds, 0xFF, sizeof(m_firstAudioIds));
    // Grown again by CountPacket only once some stream number arrives in a second coding.
    m_otherAudio.clear();
    // One record per VOBU, indexed like the VOBU table; ScanVobu treats a record of length 0 as
    // not scanned.
    m_records.SetSize(m_vobus.GetSize(), true);
    m_nAudioStreams = 0;
    m_nSubpictureStreams = 0;
}

void CVobData::CountPacket(int32_t i, const BYTE* pPacket)
{
    // Out-of-range indices and a null packet are ignored and change nothing.
    if (i < 0 || i >= m_records.GetSize() || !pPacket)
        return;
    CVobuScanRecord& record = m_records[i];
    BYTE nStream = 0;
    // A coding of 255 means the packet is not audio; audio numbers of 8 and above fall through to
    // the sub-picture test.
    BYTE nCoding = GetPacketAudioStreamInfo(pPacket, nStream);
    if (nCoding != 255 && nStream < 8)
    {
        // m_audioIds keeps the coding seen last and m_firstAudioIds the first, while record.audio
        // counts every coding of the number together.
        m_audioIds[nStream] = nCoding;
        AddSaturated(record.audio[nStream]);
        if (m_firstAudioIds[nStream] == 0xFF)
            m_firstAudioIds[nStream] = nCoding;
        // A packet whose coding maps to another key than the number's first coding is also counted
        // apart per VOBU, so GetStreamSizes can split the number's total between codings.
        const int nBit = GetAudioStreamBit(nCoding, nStream);
        if (nBit != GetAudioStreamBit(m_firstAudioIds[nStream], nStream))
        {
            if (m_otherAudio.size() < size_t(m_records.GetSize()))
                m_otherAudio.resize(size_t(m_records.GetSize()), {});
            AddSaturated(m_otherAudio[size_t(i)][size_t(nBit)]);
        }
        // Counts are the highest number seen plus one: a lone packet of audio number 3 makes the
        // count 4.
        m_nAudioStreams = std::max<BYTE>(m_nAudioStreams, BYTE(nStream + 1));
        // An audio packet is never also counted as a sub-picture.
        return;
    }
    int nSubpicture = GetPacketSubpictureStream(pPacket);
    if (nSubpicture >= 0 && nSubpicture < 32)
    {
        AddSaturated(record.subpictures[nSubpicture]);
        m_nSubpictureStreams = std::max<BYTE>(m_nSubpictureStreams, BYTE(nSubpicture + 1));
    }
}

void CVobData::ScanVobu(int32_t i)
{
    // A record with a non-zero length was scanned already and is left as it is, m_nLastScanned
    // too.
    if (i < 0 || i >= m_records.GetSize() || i >= m_vobus.GetSize() || m_records[i].length != 0)
        return;
    const uint32_t nSectors = GetSectorCount();
    // The VOBU's first sector, its NAV pack, is not counted; the VOBU ends where the next starts,
    // or at the set's end. Example: VOBUs at 10 and 15 count sectors 11 to 14 and store length 5.
    const DWORD dwStart = m_vobus[i] + 1;
    DWORD dwEnd = i + 1 < m_vobus.GetSize() ? m_vobus[i + 1] : nSectors;
    dwEnd = std::min<DWORD>(dwEnd, nSectors);
    for (DWORD s = dwStart; s < dwEnd; ++s)
    {
        CDataBlock sector(m_files.Locate(uint64_t(s) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE));
        if (sector.GetCount() < VOB_SECTOR_SIZE)
            break; // the files end early: what is missing holds no packs
        CountPacket(i, GetFirstPacket(sector.GetData()));
    }
    // A damaged table may give a VOBU no sectors; it still counts as scanned.
    DWORD dwLength = dwEnd > m_vobus[i] ? dwEnd - m_vobus[i] : 1;
    // The stored length is never 0, so the record reads as scanned; lengths above 0xFFFF are
    // stored as 0xFFFF.
    m_records[i].length = WORD(std::min<DWORD>(dwLength, 0xFFFF));
    // The VOBU scanned last, not the highest index scanned.
    m_nLastScanned = i;
}

bool CVobData::GetStreamSizes(const CGrowArray<DWORD>& vobus, DWORD* pAudio, DWORD* pSubpictures)
{
    kx::ScopedLock lock(GetLock());
    memset(pAudio, 0, sizeof(DWORD) * AUDIO_STREAM_KEYS);
    memset(pSubpictures, 0, sizeof(DWORD) * 32);
    uint32_t nScanned = 0;
    uint32_t nNotScanned = 0;
    int32_t nIndex = -1;
    // The list may repeat VOBUs or leave table order; each entry counts once per appearance.
    for (int32_t k = 0; k < vobus.GetSize(); ++k)
    {
        nIndex = NextVobuIndex(*this, nIndex, vobus[k]);
        if (nIndex >= 0 && nIndex < m_records.GetSize() && m_records[nIndex].length != 0)
        {
            const CVobuScanRecord& record = m_records[nIndex];
            const CAudioStreamCounts* pOther =
                size_t(nIndex) < m_otherAudio.size() ? &m_otherAudio[size_t(nIndex)] : nullptr;
            // Keys are family*8+number: packs counted under other codings go to their own keys and
            // leave the record's total; the rest goes to the first coding. Example: 30 packs of
            // number 0, 10 in another coding, give 10 to that key and 20 to the first.
            for (int a = 0; a < m_nAudioStreams; ++a)
            {
                DWORD nFirst = record.audio[a];
                for (int nFamily = 0; pOther != nullptr && nFamily < 8; ++nFamily)
                {
                    const WORD nPacks = (*pOther)[size_t(nFamily * 8 + a)];
                    pAudio[nFamily * 8 + a] += nPacks;
                    // The subtraction stops at zero, so saturated counts cannot wrap.
                    nFirst -= std::min<DWORD>(nFirst, nPacks);
                }
                // Counts of a damaged record without a coding go with AC-3.
                const BYTE nCoding = m_firstAudioIds[a] == 0xFF ? 0 : m_firstAudioIds[a];
                pAudio[GetAudioStreamBit(nCoding, BYTE(a))] += nFirst;
            }
            for (int p = 0; p < m_nSubpictureStreams; ++p)
                pSubpictures[p] += record.subpictures[p];
            ++nScanned;
        }
        else
        {
            ++nNotScanned;
        }
    }
    // With nothing scanned the totals stay 0; with everything scanned they are exact.
    if (nNotScanned > 0 && nScanned > 0)
    {
        // The product of a large total and many VOBUs does not fit 32 bits.
        auto extrapolate = [&](DWORD& total)
        {
            // Each total grows by its share of the VOBUs not counted: 20 packs in 1 scanned VOBU
            // with 3 not scanned give 20 + 20 x 3 / 1 = 80, capped at 0xFFFFFFFF.
            uint64_t nExtra = uint64_t(total) * nNotScanned / nScanned;
            total = DWORD(std::min<uint64_t>(uint64_t(total) + nExtra, 0xFFFFFFFF));
        };
        // Every audio key is scaled, since a number's packs may lie in any family; sub-pictures
        // only up to the count seen.
        for (int a = 0; a < AUDIO_STREAM_KEYS; ++a)
            extrapolate(pAudio[a]);
        for (int p = 0; p < m_nSubpictureStreams; ++p)
            extrapolate(pSubpictures[p]);
    }
    // True only when every listed VOBU was counted.
    return nNotScanned == 0;
}

// ---- The set's thread ----------------------------------------------------------------

bool CVobData::DoScanUnit()
{
    // One unit of work per call under the lock, so a reader waits for at most one angle block or
    // one VOBU.
    kx::ScopedLock lock(GetLock());
    switch (m_nScanState.load())
    {
    case VOBSCAN_PRELIMINARY:
        // m_nBlockCursor keeps its place between calls; for each ILVU of the block only the first
        // VOBSCAN_PRELIMINARY_VOBUS VOBUs are scanned, so an ILVU of 25 has VOBUs 0 to 9 counted.
        if (m_nBlockCursor < m_pBlocks->GetBlockCount())
        {
            const CAngleBlock* pBlock = m_pBlocks->GetBlock(m_nBlockCursor);
            for (uint32_t c = 0; c < pBlock->GetIlvuCount(); ++c)
            {
                const CGrowArray<DWORD>& cellVobus = pBlock->GetIlvu(c)->GetSourceVobus();
                int32_t nCount = std::min<int32_t>(cellVobus.GetSize(), VOBSCAN_PRELIMINARY_VOBUS);
                int32_t nIndex = -1;
                for (int32_t k = 0; k < nCount; ++k)
                {
                    nIndex = NextVobuIndex(*this, nIndex, cellVobus[k]);
                    ScanVobu(nIndex);
                }
            }
            ++m_nBlockCursor;
        }
        else
        {
            // Once every block is visited the set is marked done, which lets the scheduler move to
            // the next set.
            m_nScanState = VOBSCAN_IDLE;
            m_bPreliminaryDone = true;
        }
        break;
    case VOBSCAN_FULL:
        if (m_nVobuCursor < uint32_t(m_vobus.GetSize()))
        {
            // ScanVobu returns at once for VOBUs scanned before, so the cursor passes them.
            ScanVobu(int32_t(m_nVobuCursor.load()));
            ++m_nVobuCursor;
        }
        else
        {
            m_nScanState = VOBSCAN_IDLE;
        }
        // The last VOBUs may have been scanned before VOBUs the cursor met
        // later, and the cursor skips them: once it has passed every VOBU,
        // the set is scanned to its last one.
        if (m_nVobuCursor >= uint32_t(m_vobus.GetSize()))
            m_nLastScanned = m_vobus.GetSize() - 1;
        break;
    default: break;
    }
    // Run ignores this result and reads the state itself.
    return m_nScanState.load() != VOBSCAN_IDLE;
}

uint32_t CVobData::Run()
{
    // Each run starts idle, whatever state the set had.
    m_nScanState = VOBSCAN_IDLE;
    for (;;)
    {
        Message message;
        // One message is taken before each unit of work, so a command is answered between two
        // units instead of after a whole scan.
        if (GetMessage(message))
        {
            switch (message.command)
            {
            case VOBSCAN_CMD_QUIT: Reply(message, 0); return 0;
            case VOBSCAN_CMD_STOP: m_nScanState = VOBSCAN_IDLE; break;
            case VOBSCAN_CMD_PRELIMINARY: m_nScanState = VOBSCAN_PRELIMINARY; break;
            case VOBSCAN_CMD_FULL:
                // A repeated full request changes nothing, and the cursor is never reset here, so
                // a stopped full scan goes on from where it stopped.
                if (m_nScanState.load() != VOBSCAN_FULL)
                {
                    // The full scan walks the whole set.
                    m_files.AdviseSequential();
                    m_nScanState = VOBSCAN_FULL;
                }
                break;
            default: break;
            }
            Reply(message, 0);
        }
        else if (m_nScanState.load() == VOBSCAN_IDLE)
        {
            // With no message and nothing to scan, the set pokes the scheduler so the next set
            // needing a preliminary scan can start, then sleeps until a message arrives.
            GetVobScanScheduler().Poke();
            WaitForMessage();
            continue;
        }
        if (m_nScanState.load() != VOBSCAN_IDLE)
            DoScanUnit();
    }
}

// ---- The scheduler ------------------------------------------------------------------

CVobScanScheduler::CVobScanScheduler()
{
    // The registry is set up before the thread starts, since Run reads it.
    InitVobDataRegistry();
    Start();
    SetPriority(kx::ThreadPriority::BelowNormal);
}

CVobScanScheduler::~CVobScanScheduler()
{
    // The scheduler's thread is paused and stopped first; the sets are deleted last, under the
    // registry lock.
    Pause();
    Stop();
    ReleaseStockCells();
    kx::ScopedLock lock(GetLock());
    DeleteAllVobData();
}

uint32_t CVobScanScheduler::Run()
{
    // Waits for a run command; stop clears the flag and quit ends the thread.
    m_bRunning = 0;
    for (;;)
    {
        while (!m_bRunning)
        {
            Message message;
            if (!GetMessage(message))
            {
                WaitForMessage();
                continue;
            }
            if (message.command == VOBSCAN_CMD_QUIT)
            {
                Reply(message, 0);
                return 0;
            }
            if (message.command == VOBSCAN_CMD_STOP)
                m_bRunning = 0;
            else if (message.command == VOBSCAN_CMD_PRELIMINARY)
                m_bRunning = 1;
            Reply(message, 0);
        }
        // Only the first registered set whose preliminary scan is not done is resumed, so sets
        // start one at a time in registration order; the poke a set sends when it falls idle moves
        // on.
        kx::ScopedLock lock(GetLock());
        for (uint32_t i = 0; i < GetVobDataCount(); ++i)
        {
            CVobData* pSet = GetVobDataAt(i);
            if (!pSet->IsPreliminaryDone())
            {
                pSet->Resume();
                break;
            }
        }
        m_bRunning = 0;
    }
}

void CVobScanScheduler::Poke()
{
    // Only posts; the choice of set is made on the scheduler's thread.
    PostMessage(VOBSCAN_CMD_PRELIMINARY, 0);
}

CVobScanScheduler& GetVobScanScheduler()
{
    // A function-local static, built on the first call.
    static CVobScanScheduler scheduler;
    return scheduler;
}

namespace
{
// The scheduler and its thread are built by a static initialiser, before the
// program starts: at exit they go after whatever the running program has set
// up for its exit, which may still use the registered sets.
[[maybe_unused]] CVobScanScheduler& g_scheduler = GetVobScanScheduler();
} // namespace

// ---- Queries over sets ------------------------------------------------------------

bool IsPreliminaryScanDone(CVobData* const* ppSets, uint32_t nCount)
{
    // Null entries are skipped; an empty list counts as done.
    for (uint32_t i = 0; i < nCount; ++i)
        if (ppSets[i] && !ppSets[i]->IsPreliminaryDone())
            return false;
    return true;
}

bool IsFullScanRunning(CVobData* const* ppSets, uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount; ++i)
        if (ppSets[i] && ppSets[i]->GetScanState() == VOBSCAN_FULL)
            return true;
    return false;
}

// Judged by the VOBU scanned last reaching the last table index; a set that scanned nothing gives
// -1 + 1 = 0, below the size unless the table is empty.
bool IsFullScanComplete(CVobData* const* ppSets, uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount; ++i)
        if (ppSets[i] && int64_t(ppSets[i]->GetLastScannedVobu()) + 1 < ppSets[i]->GetVobus().GetSize())
            return false;
    return true;
}

void StartFullScan(CVobData* const* ppSets, uint32_t nCount)
{
    // Posts without waiting for the sets to act.
    for (uint32_t i = 0; i < nCount; ++i)
        if (ppSets[i])
            ppSets[i]->PostMessage(VOBSCAN_CMD_FULL, 0);
}

void StopScan(CVobData* const* ppSets, uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount; ++i)
        if (ppSets[i])
            ppSets[i]->PostMessage(VOBSCAN_CMD_STOP, 0);
}
