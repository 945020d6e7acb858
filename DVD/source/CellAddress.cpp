/*
 * Converts the big-endian cell address table and VOBU address map to in-memory lists and back. The
 * readers compare the stated end address with the view before creating any entry. The cell table
 * writer sorts and merges the list in place before emitting it, so afterwards the list matches the
 * bytes written.
 */
#include "DVD/source/CellAddress.h"

#include "Shared/source/QuickSort.h"

namespace
{

// Default order for SortCellAddresses. It puts the pieces of one cell next to each other by
// position, which the merge in WriteCellAddressTable relies on.
bool LessByIds(const CCellAddress* pFirst, const CCellAddress* pSecond)
{
    if (pFirst->m_wVobId != pSecond->m_wVobId)
        return pFirst->m_wVobId < pSecond->m_wVobId;
    if (pFirst->m_nCellId != pSecond->m_nCellId)
        return pFirst->m_nCellId < pSecond->m_nCellId;
    return pFirst->m_dwFirstSector < pSecond->m_dwFirstSector;
}

} // namespace

bool CompareCellAddressSectors(const CCellAddress* pFirst, const CCellAddress* pSecond)
{
    return pFirst->m_dwFirstSector < pSecond->m_dwFirstSector;
}

void SortCellAddresses(CCellAddress** ppEntries, int nLow, int nHigh,
                       bool (*pfnLess)(const CCellAddress*, const CCellAddress*))
{
    SortPointers(ppEntries, nLow, nHigh, pfnLess ? pfnLess : LessByIds);
}

bool ReadCellAddressTable(const CIfoView& bytes, CCellAddressList& list)
{
    list.RemoveAll();
    list.SetGrowBy(2048);

    DWORD dwEnd = 0;
    // The end address at offset 4 is the table's last byte, so an end of 31 gives (31 - 7) / 12 =
    // 2 entries and 7 gives none. Values below 7 are refused before they can wrap, and leftover
    // bytes short of a full entry are ignored.
    if (!bytes.Get32(4, dwEnd) || dwEnd < CELL_ADDRESS_TABLE_HEADER_SIZE - 1)
        return false;
    const size_t nCount = (size_t(dwEnd) - (CELL_ADDRESS_TABLE_HEADER_SIZE - 1)) / CELL_ADDRESS_ENTRY_SIZE;
    if (!bytes.Contains(CELL_ADDRESS_TABLE_HEADER_SIZE, nCount * CELL_ADDRESS_ENTRY_SIZE))
        return false;

    for (size_t i = 0; i < nCount; ++i)
    {
        const BYTE* p = bytes.GetData() + CELL_ADDRESS_TABLE_HEADER_SIZE + i * CELL_ADDRESS_ENTRY_SIZE;
        CCellAddress* pEntry = new CCellAddress;
        pEntry->m_wVobId = GetBE16(p);
        pEntry->m_nCellId = p[2];
        pEntry->m_dwFirstSector = GetBE32(p + 4);
        pEntry->m_dwLastSector = GetBE32(p + 8);
        list.Add(pEntry);
    }
    return true;
}

bool ReadVobuAddressMap(const CIfoView& bytes, CVobuAddressList& list)
{
    list.SetSize(0);
    list.FreeExtra();
    list.SetGrowBy(4096);

    DWORD dwEnd = 0;
    if (!bytes.Get32(0, dwEnd))
        return false;
    // The end address at offset 0 is the map's last byte, so 15 gives 3 entries. The limit keeps
    // the count inside the int32_t size of the list.
    const size_t nCount = dwEnd / 4;
    if (nCount > INT32_MAX / 4 || !bytes.Contains(VOBU_ADDRESS_MAP_HEADER_SIZE, nCount * 4))
        return false;

    list.SetSize(int32_t(nCount));
    for (size_t i = 0; i < nCount; ++i)
        list[int32_t(i)] = GetBE32(bytes.GetData() + VOBU_ADDRESS_MAP_HEADER_SIZE + 4 * i);
    return true;
}

void WriteCellAddressTable(BYTE* pDest, CCellAddressList& list)
{
    WORD wLastVobId = 0;
    uint32_t nKept = 0;
    if (list.GetSize() > 0)
    {
        SortCellAddresses(list.GetData(), 0, int(list.GetSize()) - 1);
        // After the sort the last entry has the highest VOB id, which goes into the first two
        // header bytes; an empty list writes 0 there.
        wLastVobId = list[list.GetSize() - 1]->m_wVobId;

        // Pieces of one cell that continue each other become one entry.
        CCellAddress** ppEntries = list.GetData();
        nKept = 1;
        // Each entry is compared only with the last one kept, so touching pieces chain: 0-9, 10-19
        // and 20-29 of one cell become 0-29.
        for (uint32_t i = 1; i < list.GetSize(); ++i)
        {
            CCellAddress* pKept = ppEntries[nKept - 1];
            CCellAddress* pEntry = ppEntries[i];
            if (pEntry->m_wVobId == pKept->m_wVobId && pEntry->m_nCellId == pKept->m_nCellId &&
                pKept->m_dwLastSector != 0xFFFFFFFF && pEntry->m_dwFirstSector == pKept->m_dwLastSector + 1)
            {
                pKept->m_dwLastSector = pEntry->m_dwLastSector;
                delete pEntry;
            }
            else
            {
                ppEntries[nKept++] = pEntry;
            }
            // Once an entry has been merged, the kept prefix trails i. Clearing slot i leaves
            // every slot past the prefix null, so no pointer is held twice or after its deletion.
            if (i >= nKept)
                ppEntries[i] = nullptr;
        }
        list.SetSize(nKept);
    }

    PutBE16(pDest, wLastVobId);
    const size_t nSize = CELL_ADDRESS_TABLE_HEADER_SIZE + CELL_ADDRESS_ENTRY_SIZE * size_t(nKept);
    // The end address is the size minus one: two entries give 8 + 24 - 1 = 31, and an empty list
    // gives 7.
    PutBE32(pDest + 4, DWORD(nSize - 1));
    for (uint32_t i = 0; i < nKept; ++i)
    {
        const CCellAddress* pEntry = list[i];
        BYTE* p = pDest + CELL_ADDRESS_TABLE_HEADER_SIZE + CELL_ADDRESS_ENTRY_SIZE * size_t(i);
        PutBE16(p, pEntry->m_wVobId);
        p[2] = pEntry->m_nCellId;
        PutBE32(p + 4, pEntry->m_dwFirstSector);
        PutBE32(p + 8, pEntry->m_dwLastSector);
    }
}

void WriteVobuAddressMap(BYTE* pDest, const CVobuAddressList& list)
{
    const size_t nSize = VOBU_ADDRESS_MAP_HEADER_SIZE + 4 * size_t(list.GetSize());
    // The same rule applies here: three entries give 4 + 12 - 1 = 15.
    PutBE32(pDest, DWORD(nSize - 1));
    for (int32_t i = 0; i < list.GetSize(); ++i)
        PutBE32(pDest + VOBU_ADDRESS_MAP_HEADER_SIZE + 4 * size_t(i), list[i]);
}
