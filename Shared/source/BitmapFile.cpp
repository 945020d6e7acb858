#include "Shared/source/BitmapFile.h"

#include "Shared/platform/UiServices.h"
#include "Shared/source/dataAccess/DataFile.h"

namespace
{

void Put16(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// Creates the file for writing, empty, replacing one of that name: the
// writes grow it, so that a disk too full for them fails the writes and not
// the create. The system's OpenFile would cut a path to the 128 bytes of its
// OFSTRUCT; this takes any path the file layer takes.
bool OpenFile(CDataFile& file, const char* path)
{
    return file.Create(nullptr, path, 0, false);
}

} // namespace

bool SaveBitmapFile(const BITMAPINFOHEADER& info, const void* pixels, const char* path, bool* pReported)
{
    if (pReported != nullptr)
        *pReported = false;
    // Without a colour table only these depths describe their pixels.
    if (info.biBitCount != 16 && info.biBitCount != 24 && info.biBitCount != 32)
        return false;
    if (pixels == nullptr && info.biSizeImage != 0)
        return false;
    const uint32_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    if (info.biSizeImage > UINT32_MAX - offset)
        return false;
    const uint32_t fileSize = info.biSizeImage + offset;

    unsigned char headers[kBitmapFileHeaderSize + kBitmapInfoHeaderSize] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    Put32(headers + 2, fileSize);
    Put32(headers + 10, offset);
    unsigned char* h = headers + kBitmapFileHeaderSize;
    Put32(h + 0, info.biSize);
    Put32(h + 4, static_cast<uint32_t>(info.biWidth));
    Put32(h + 8, static_cast<uint32_t>(info.biHeight));
    Put16(h + 12, info.biPlanes);
    Put16(h + 14, info.biBitCount);
    Put32(h + 16, info.biCompression);
    Put32(h + 20, info.biSizeImage);
    Put32(h + 24, static_cast<uint32_t>(info.biXPelsPerMeter));
    Put32(h + 28, static_cast<uint32_t>(info.biYPelsPerMeter));
    Put32(h + 32, info.biClrUsed);
    Put32(h + 36, info.biClrImportant);

    CDataFile file;
    if (!OpenFile(file, path))
    {
        kx::GetUiServices().ShowMessage(kx::MessageOwner::MainWindow, "Can't open file", "Kestrelux",
                                        kx::MessageButtons::Ok, kx::MessageIcon::None);
        if (pReported != nullptr)
            *pReported = true;
        return false;
    }
    const bool headersWritten = file.WriteAt(headers, 0, offset) == offset;
    const bool pixelsWritten =
        info.biSizeImage == 0 || file.WriteAt(pixels, offset, info.biSizeImage) == info.biSizeImage;
    file.Close();
    return headersWritten && pixelsWritten;
}
