#pragma once
// Transforms for tests that decode whole fixtures: the samples of a built-in
// transform, with a block of zeros (the decoder hands every uncoded block to
// the transform, and every transform makes zeros of it) answered without
// running it, which would take much of such a test's time.

#include "VDS/source/Idct.h"

namespace kxtest
{

template <void (*Transform)(int16_t*)>
void SparingZeros(int16_t* block)
{
    for (int i = 0; i < 64; i++)
        if (block[i] != 0)
        {
            Transform(block);
            return;
        }
}

// Ref_iDCT, for pictures compared with another decoder's.
inline void InstallReferenceIdct()
{
    InitRefIdct();
    g_pfnIdct = SparingZeros<RefIdct>;
}

// FAST_iDCT, where any transform serves.
inline void InstallFastIdct()
{
    InitFastIdct();
    g_pfnIdct = SparingZeros<FastIdct>;
}

} // namespace kxtest
