// Pixel arithmetic of the decoded picture: 4:2:0 to 32-bit RGB and back, the
// chroma resampling between 4:2:0, 4:2:2 and 4:4:4, packing to 4:2:2 pixels,
// and the blend of a sub-picture overlay. Planes are packed (the stride of a
// chroma plane is its width) unless a stride is given. Conversions that work
// on 2 x 2 blocks leave an odd last row or column as it was.
#pragma once

#include "framework/core/AfxTypes.h"

#if defined(__i386__) || defined(__x86_64__)
#include <mmintrin.h>

// An MMX register's worth at any byte address.
typedef __m64 __attribute__((__aligned__(1), __may_alias__)) UnalignedM64;
#endif

// Two luma rows that share one chroma row to 32-bit RGB (blue, green, red,
// 0): chroma sample i serves pixels 2i and 2i + 1 of both rows (the two rows
// may be the same). The table form.
void ConvertYuvRowPair(BYTE* dstA, BYTE* dstB, const BYTE* yA, const BYTE* yB, const BYTE* u, const BYTE* v,
                       DWORD chromaWidth);

// A SIMD form of ConvertYuvRowPair: it converts the leading chroma samples in
// whole groups, byte for byte as the table form, and answers how many; the
// table form converts the rest.
typedef DWORD (*YuvRowPairKernel)(BYTE* dstA, BYTE* dstB, const BYTE* yA, const BYTE* yB, const BYTE* u, const BYTE* v,
                                  DWORD chromaWidth);

DWORD ConvertYuvRowPairSse2(BYTE* dstA, BYTE* dstB, const BYTE* yA, const BYTE* yB, const BYTE* u, const BYTE* v,
                            DWORD chromaWidth);

// The loop the processor runs best, chosen once from the start-up flags;
// null: the table form alone.
YuvRowPairKernel InstalledYuvRowPairKernel();

// 4:2:0 to a 32-bit RGB picture of 2 x chromaWidth by 2 x chromaHeight
// pixels, rows bottom-up: luma row j goes to destination row
// 2 x chromaHeight - 1 - j. Progressive: chroma row i serves luma rows 2i and
// 2i + 1. Field: in each group of four luma rows, chroma row 2k serves luma
// rows 4k and 4k + 2, chroma row 2k + 1 rows 4k + 1 and 4k + 3; an odd last
// chroma row is not converted.
void ConvertYuvToRgb32(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, DWORD dstStride, DWORD chromaWidth,
                       DWORD chromaHeight, DWORD yStride, DWORD chromaStride, bool progressive,
                       YuvRowPairKernel kernel = InstalledYuvRowPairKernel());

// 32-bit RGB rows in memory order to a 4:2:0 picture at dst: Y, then V, then
// U. Chroma comes from whole 2 x 2 blocks.
void ConvertRgb32ToYuv420(const BYTE* src, BYTE* dst, DWORD width, DWORD height);

// A 4:2:0 chroma plane (width / 2 by height / 2) to a 4:2:2 one (width / 2
// by height).
void UpsampleChromaVertical(const BYTE* src, BYTE* dst, DWORD width, DWORD height, bool progressive);

// A 4:2:2 chroma plane (width / 2 by height) to a 4:4:4 one (width by height).
void UpsampleChromaHorizontal(const BYTE* src, BYTE* dst, DWORD width, DWORD height);

// 4:2:2 planes to packed Y0, U, Y1, V pixels (stride 2 x width): the even
// and the odd rows.
void PackYuyvEvenRows(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, DWORD width, DWORD height);
void PackYuyvOddRows(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, DWORD width, DWORD height);

// The clip table of the decimation filters: clip[i] is i clamped to 0..255
// for i from kClipTableLow to kClipTableHigh (the pointer is to entry 0).
enum : int
{
    kClipTableLow = -384,
    kClipTableHigh = 639,
};

// Filter forms of the decimation.
enum : DWORD
{
    kDecimateMpeg2 = 0,       // across: MPEG-2 siting (co-sited with even columns)
    kDecimateInterlaced = 0,  // down: each field on its own
    kDecimateCentred = 1,     // across: between two columns (MPEG-1 siting)
    kDecimateProgressive = 1, // down: between two rows
};

// A full-width plane (width by height) to one of width / 2 columns.
void DecimateChromaHorizontal(const BYTE* src, BYTE* dst, DWORD width, DWORD height, DWORD mode, const BYTE* clip);

// A plane of width / 2 columns and height rows to height / 2 rows.
void DecimateChromaVertical(const BYTE* src, BYTE* dst, DWORD width, DWORD height, const BYTE* clip, DWORD mode);

// Blends a 4:2:0 overlay (planes Y, V, U of overlayWidth x overlayHeight)
// into a 4:2:0 picture at (x, y): Y with the full alpha plane, V and U with
// the quarter one (overlayWidth / 2 by overlayHeight / 2). The caller makes
// sure the overlay fits.
void BlendOverlayYuv(BYTE* dst, DWORD dstWidth, DWORD dstHeight, const BYTE* overlay, const BYTE* fullAlpha,
                     const BYTE* quarterAlpha, DWORD x, DWORD y, DWORD overlayWidth, DWORD overlayHeight);
