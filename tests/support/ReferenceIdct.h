#pragma once
// The reference transform for tests that compare decoded pictures with
// another decoder's: the samples of Ref_iDCT, with a block of zeros (the
// decoder hands every uncoded block to the transform) answered without the
// 1,024 products, which would take most of such a test's time.

#include "VDS/source/Idct.h"

namespace kxtest
{

inline void RefIdctSparingZeros(int16_t* block)
{
    for (int i = 0; i < 64; i++)
        if (block[i] != 0)
        {
            RefIdct(block);
            return;
        }
}

// Installs it as the decoder's transform.
inline void InstallReferenceIdct()
{
    InitRefIdct();
    g_pfnIdct = RefIdctSparingZeros;
}

} // namespace kxtest
