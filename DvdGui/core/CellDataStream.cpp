/*
 * Presents a unit's sector ranges as one contiguous byte stream: offset 0 is the first byte of the
 * first range, and each next range follows straight on from the end of the one before. Open
 * chooses what is read: the unit itself, or in mode 0 a still's navigation sector and the sectors
 * after it. Read copies out of a buffer that Fill reloads from the VOB files whenever the position
 * leaves it, and Seek only moves the position. The two mappings convert between stream offsets and
 * source byte addresses through the ranges of the unit given to Open.
 */
#include "DvdGui/core/CellDataStream.h"

#include "DVD/source/CellAddress.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint64_t kSector = 2048;

// Both ends are inclusive sectors, so the range 100..104 gives 5 * 2048 = 10240 bytes. The cast to
// 64 bits keeps the product from overflowing 32 bits.
uint64_t RangeBytes(const CVobCellPiece& piece)
{
    return (uint64_t(piece.m_dwLastSector) - piece.m_dwFirstSector + 1) * kSector;
}
} // namespace

CCellDataStream::~CCellDataStream()
{
    delete m_pStill;
}

bool CCellDataStream::Open(CVobCell* pUnit, DWORD nMode)
{
    m_pSource = pUnit;
    delete m_pStill;
    m_pStill = nullptr;
    m_pReading = pUnit;
    // In mode 0 a still is read through a temporary unit on its navigation sector, reaching up to
    // the low 16 bits of its first-reference end. The size set below stays the whole unit's, so
    // reads of a still simply end early.
    if (pUnit != nullptr && pUnit->HasStillSource() && nMode == 0)
    {
        const CStillSource& still = *pUnit->GetStillSource();
        CCellAddress address;
        address.m_dwFirstSector = still.GetNavSector();
        address.m_dwLastSector = still.GetNavSector() + (still.GetFirstRefEnd() & 0xFFFF);
        CVobuAddressList vobus;
        vobus.Add(still.GetNavSector());
        m_pStill = new CVobCell(still.GetVobData(), address, vobus, nullptr);
        m_pReading = m_pStill;
    }
    m_nPosition = 0;
    m_nBufferStart = 0;
    m_nBufferLength = 0;
    m_nSize = pUnit != nullptr ? uint64_t(pUnit->GetSectorCount()) * kSector : 0;
    return true;
}

CByteStream* CCellDataStream::Clone(DWORD nMode)
{
    CCellDataStream* pClone = new CCellDataStream;
    pClone->Open(m_pSource, nMode);
    return pClone;
}

// Walks the ranges, taking each one's length off the offset, until the offset falls inside one.
// With ranges of 10240 and 4096 bytes, offset 12000 gives range 1, 1760 bytes inside and 2336
// left; an offset past the last range gives false.
bool CCellDataStream::Locate(const CVobCell& unit, uint64_t nOffset, uint32_t& nRange, uint64_t& nInside,
                             uint64_t& nLeft)
{
    const CDvdPtrArray<CVobCellPiece>& pieces = unit.GetSourcePieces();
    for (uint32_t i = 0; i < pieces.GetSize(); ++i)
    {
        const uint64_t nBytes = RangeBytes(*pieces[i]);
        if (nBytes > nOffset)
        {
            nRange = i;
            nInside = nOffset;
            nLeft = nBytes - nOffset;
            return true;
        }
        nOffset -= nBytes;
    }
    return false;
}

void CCellDataStream::Fill()
{
    // The buffer is kept while the position lies inside it; otherwise it is refilled starting
    // exactly at the position.
    if (m_nBufferLength != 0 && m_nBufferStart <= m_nPosition && m_nPosition < m_nBufferStart + m_nBufferLength)
        return;
    m_nBufferLength = 0;
    m_nBufferStart = m_nPosition;
    uint32_t nRange = 0;
    uint64_t nInside = 0, nLeft = 0;
    // With no data, or with a position past every range, the buffer stays empty, and ReadChunk
    // reports that as the end.
    if (m_pReading == nullptr || m_pReading->GetVobData() == nullptr ||
        !Locate(*m_pReading, m_nPosition, nRange, nInside, nLeft))
        return;
    const CDataFileSet& files = m_pReading->GetVobData()->GetFiles();
    const CDvdPtrArray<CVobCellPiece>& pieces = m_pReading->GetSourcePieces();
    DWORD nWanted = CELL_STREAM_BUFFER_SIZE;
    // A short read does not stop the filling: the next range is read next,
    // into the room the short read left.
    while (nWanted > 0 && nRange < pieces.GetSize())
    {
        const uint32_t nPart = uint32_t(std::min<uint64_t>(nWanted, nLeft));
        const uint64_t nAddress = uint64_t(pieces[nRange]->m_dwFirstSector) * kSector + nInside;
        const uint32_t nGot = files.Read(m_buffer + m_nBufferLength, nAddress, nPart);
        m_nBufferLength += nGot;
        nWanted -= nGot;
        // Each later range is read from its start. When the ranges run out, the loop ends with the
        // buffer only partly filled.
        if (++nRange < pieces.GetSize())
        {
            nInside = 0;
            nLeft = RangeBytes(*pieces[nRange]);
        }
    }
}

DWORD CCellDataStream::ReadChunk(BYTE* pOut, DWORD nCount)
{
    Fill();
    const uint64_t nEnd = m_nBufferStart + m_nBufferLength;
    // An empty buffer after Fill means the end of the data; the 0 returned here ends Read's loop.
    if (nEnd <= m_nPosition)
        return 0;
    const DWORD n = DWORD(std::min<uint64_t>(nEnd - m_nPosition, nCount));
    std::memcpy(pOut, m_buffer + (m_nPosition - m_nBufferStart), n);
    m_nPosition += n;
    return n;
}

int32_t CCellDataStream::Read(void* pBuffer, DWORD nCount)
{
    BYTE* pOut = static_cast<BYTE*>(pBuffer);
    DWORD nDone = 0;
    while (nDone < nCount)
    {
        const DWORD n = ReadChunk(pOut + nDone, nCount - nDone);
        if (n == 0)
            break;
        nDone += n;
    }
    return int32_t(nDone);
}

bool CCellDataStream::Seek(uint64_t nPosition)
{
    // A position past the size is clamped to it. The buffer is not touched, because Fill checks by
    // itself whether it still covers the position.
    if (nPosition != m_nPosition)
        m_nPosition = std::min(nPosition, m_nSize);
    return true;
}

// Finds the first range that ends after the address, and adds the address's distance from that
// range's start to the lengths of the ranges before it. Address 201 * 2048 + 1 in the ranges
// 100..104 and 200..201 gives 10240 + 2049 = 12289. The result is -1 past every range and 0
// without a unit.
int64_t CCellDataStream::SourceToStreamPosition(uint64_t nAddress) const
{
    if (m_pSource == nullptr)
        return 0;
    const CDvdPtrArray<CVobCellPiece>& pieces = m_pSource->GetSourcePieces();
    uint64_t nTotal = 0;
    for (uint32_t i = 0; i < pieces.GetSize(); ++i)
    {
        const CVobCellPiece& piece = *pieces[i];
        if ((uint64_t(piece.m_dwLastSector) + 1) * kSector > nAddress)
            return int64_t(nTotal) + int64_t(nAddress) - int64_t(uint64_t(piece.m_dwFirstSector) * kSector);
        nTotal += RangeBytes(piece);
    }
    return -1;
}

uint64_t CCellDataStream::StreamToSourcePosition(uint64_t nOffset) const
{
    if (m_pSource == nullptr)
        return 0;
    const CDvdPtrArray<CVobCellPiece>& pieces = m_pSource->GetSourcePieces();
    // The offset just past the stream maps to the byte after the last range's last sector, so an
    // end position has a source address too. Any other offset outside the ranges gives 0.
    if (pieces.GetSize() > 0 && nOffset == uint64_t(m_pSource->GetSectorCount()) * kSector)
        return (uint64_t(pieces[pieces.GetSize() - 1]->m_dwLastSector) + 1) * kSector;
    uint32_t nRange = 0;
    uint64_t nInside = 0, nLeft = 0;
    if (!Locate(*m_pSource, nOffset, nRange, nInside, nLeft))
        return 0;
    return uint64_t(pieces[nRange]->m_dwFirstSector) * kSector + nInside;
}
