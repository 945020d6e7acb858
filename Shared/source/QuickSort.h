#pragma once
// The in-place quicksort of the engine's tables: the pivot is the element at
// the centre index; the sort recurses into the smaller part and loops over
// the larger one, so a table of many thousand entries cannot exhaust the
// stack. Equal elements may change their order.

#include "framework/core/AfxTypes.h"

template <class T, class Less>
void QuickSort(T* pItems, int nLow, int nHigh, Less less)
{
    while (nLow < nHigh)
    {
        const T pivot = pItems[nLow + (nHigh - nLow) / 2];
        int i = nLow;
        int j = nHigh;
        while (i <= j)
        {
            while (less(pItems[i], pivot))
                ++i;
            while (less(pivot, pItems[j]))
                --j;
            if (i <= j)
            {
                const T swap = pItems[i];
                pItems[i] = pItems[j];
                pItems[j] = swap;
                ++i;
                --j;
            }
        }
        if (j - nLow < nHigh - i)
        {
            if (nLow < j)
                QuickSort(pItems, nLow, j, less);
            nLow = i;
        }
        else
        {
            if (i < nHigh)
                QuickSort(pItems, i, nHigh, less);
            nHigh = j;
        }
    }
}

// Sorts the pointers from nLow to nHigh (inclusive) by a less-than function.
template <class T>
void SortPointers(T** ppItems, int nLow, int nHigh, bool (*pfnLess)(const T*, const T*))
{
    QuickSort(ppItems, nLow, nHigh, [pfnLess](const T* pFirst, const T* pSecond) { return pfnLess(pFirst, pSecond); });
}

// Sorts sector numbers from nLow to nHigh (inclusive) ascending.
inline void SortSectors(DWORD* pSectors, int nLow, int nHigh)
{
    QuickSort(pSectors, nLow, nHigh, [](DWORD dwFirst, DWORD dwSecond) { return dwFirst < dwSecond; });
}
