#pragma once
// Uncompressed bitmap files for exported frames: the 14-byte file header,
// the 40-byte information header, then the pixels (no colour table, so
// images of 16, 24 or 32 bits per pixel only).

#include "Shared/platform/PlatformBitmap.h"

#include <cstdint>

constexpr uint32_t kBitmapFileHeaderSize = 14;
constexpr uint32_t kBitmapInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// Writes info.biSizeImage bytes of pixels behind the headers. A file that
// cannot be created is reported in a message box "Can't open file"; false
// for that, for a failed write and for an image this format cannot hold.
// *pReported (when given) tells whether the failure was shown to the user.
bool SaveBitmapFile(const BITMAPINFOHEADER& info, const void* pixels, const char* path, bool* pReported = nullptr);
