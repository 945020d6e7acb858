#pragma once
// The system's bitmap information header. The Windows build takes it from
// <windows.h>; the native build declares it the same way, with the same
// members and layout, so that code holding bitmap headers builds in both.

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
typedef struct tagBITMAPINFOHEADER
{
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight; // positive: rows stored bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage; // bytes of pixels, rows padded to 4 bytes
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;
#endif

static_assert(sizeof(BITMAPINFOHEADER) == 40, "the information header of a bitmap file is 40 bytes");
