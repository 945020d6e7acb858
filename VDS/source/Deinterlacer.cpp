/*
 * Deinterlaces a picture into a target of the same format and size. RGB32 frames go through a
 * motion filter whose buffers Init sizes. FilterMotion marks interior pixels that changed since
 * the stored previous frame, stores the new frame, then blends the marked pixels and their
 * vertical neighbours. YUV 4:2:0 planes are averaged row by row without Init, and other formats
 * are copied.
 */
#include "VDS/source/Deinterlacer.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Only the three low bytes are compared: 0x00C80000 against 0 differs by 200 in the third byte.
bool Moves(uint32_t a, uint32_t b, int32_t threshold)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        if (std::abs(d) > threshold)
            return true;
    }
    return false;
}

// Per colour byte, each term shifted before adding; the fourth byte is 0.
uint32_t Blend3(uint32_t above, uint32_t self, uint32_t below)
{
    // The masks stop bits from crossing into the next byte, and 63+127+63 = 253 cannot carry. For
    // example, above 0x00C80000, self 0x64 and below 0x00FFFFFF give 0x713F71.
    return ((above >> 2) & 0x3F3F3F) + ((self >> 1) & 0x7F7F7F) + ((below >> 2) & 0x3F3F3F);
}

uint32_t Blend2(uint32_t above, uint32_t below)
{
    // Each byte sums to at most 127+127 = 254, and each input loses its low bit.
    return ((above >> 1) & 0x7F7F7F) + ((below >> 1) & 0x7F7F7F);
}

} // namespace

CDeinterlacer::CDeinterlacer()
    : m_bInitialised(false), m_nFilterMode(0), m_nFilterThreshold(0), m_nMaskWords(0), m_nMode(0), m_nThreshold(0),
      m_nWidth(0), m_nHeight(0), m_nFormat(0)
{
}

void CDeinterlacer::Init(DWORD width, DWORD height, DWORD format, int32_t mode, int32_t threshold)
{
    Free();
    m_nWidth = width;
    m_nHeight = height;
    m_nFormat = format;
    m_nMode = mode;
    m_nThreshold = threshold;
    if (format == kPicRgb32)
    {
        // One bit per pixel, rounded up to whole words: width 40 needs 2 words, the second holding
        // 8 used bits.
        m_nMaskWords = (width + 31) / 32;
        // Zeroed, so the first frame counts as moving wherever a colour byte exceeds the
        // threshold.
        m_previous.assign(size_t(width) * height, 0);
        m_mask.assign(size_t(m_nMaskWords) * height, 0);
        m_nFilterMode = mode;
        m_nFilterThreshold = threshold;
    }
    m_bInitialised = true;
}

void CDeinterlacer::Free()
{
    // Assigning empty vectors, unlike clear(), also gives up their storage.
    m_previous = std::vector<uint32_t>();
    m_mask = std::vector<uint32_t>();
    m_bInitialised = false;
}

bool CDeinterlacer::Process(const CVideoPicture* source, CVideoPicture* target)
{
    // A mismatch is refused before either picture is touched, so a false return leaves the target
    // as it was.
    if (!source || !target || !source->IsValid() || !target->IsValid() || source->GetFormat() != target->GetFormat() ||
        source->GetWidth() != target->GetWidth() || source->GetHeight() != target->GetHeight())
        return false;
    switch (source->GetFormat())
    {
    case kPicRgb32:
        // The filter reads the rows around the one it writes.
        if (!m_bInitialised || m_nFormat != kPicRgb32 || source->GetWidth() != m_nWidth ||
            source->GetHeight() != m_nHeight || source == target)
            return false;
        FilterMotion(source->GetData(), target->GetData());
        break;
    case kPicYuv420:
    {
        PicturePlanes s, t;
        source->GetPlanes(&s);
        target->GetPlanes(&t);
        BlendLines(s.pY, t.pY, s.width, s.height);
        BlendLines(s.pV, t.pV, s.chromaWidth, s.chromaHeight);
        BlendLines(s.pU, t.pU, s.chromaWidth, s.chromaHeight);
        break;
    }
    default:
        // Convert copies only formats 1 and 8 into themselves: the other
        // formats go across unchanged byte for byte.
        std::memmove(target->GetData(), source->GetData(), source->GetImageSize());
        // Only this branch copies the coding type; the flags below are copied for every accepted
        // picture.
        target->SetCodingType(source->GetCodingType());
        break;
    }
    target->SetFlags(source->GetFlags());
    return true;
}

void CDeinterlacer::BlendLines(const BYTE* source, BYTE* target, DWORD width, DWORD height)
{
    // Keeps height - 1 below from wrapping around.
    if (height == 0)
        return;
    // Each row but the last becomes the truncated mean of itself and the next row: 10 over 13
    // gives 11. Rows are taken as exactly width bytes apart.
    for (DWORD row = 0; row + 1 < height; ++row)
    {
        const BYTE* a = source + size_t(row) * width;
        const BYTE* b = a + width;
        BYTE* out = target + size_t(row) * width;
        for (DWORD x = 0; x < width; ++x)
            out[x] = BYTE((a[x] + b[x]) / 2);
    }
    std::memmove(target + size_t(height - 1) * width, source + size_t(height - 1) * width, width);
}

void CDeinterlacer::FilterMotion(const BYTE* sourceBytes, BYTE* targetBytes)
{
    const DWORD w = m_nWidth, h = m_nHeight;
    const size_t rowBytes = size_t(w) * 4;
    // Pixels are read as whole words through memcpy: picture rows carry no
    // alignment promise beyond the byte.
    auto pixel = [&](DWORD x, DWORD y)
    {
        uint32_t p;
        std::memcpy(&p, sourceBytes + y * rowBytes + size_t(x) * 4, 4);
        return p;
    };
    // Rows 0 and h-1 are never measured, so their mask rows stay zero from Init, while each
    // interior mask row is rebuilt from scratch.
    for (DWORD y = 1; y + 1 < h; ++y)
    {
        uint32_t* maskRow = &m_mask[size_t(y) * m_nMaskWords];
        std::memset(maskRow, 0, size_t(m_nMaskWords) * 4);
        uint32_t* previous = &m_previous[size_t(y) * w];
        for (DWORD x = 0; x < w; ++x)
        {
            const uint32_t p = pixel(x, y);
            // Bits run from the top of the word down: column 35 sets 0x80000000 >> 3 in the row's
            // second word.
            if (Moves(p, previous[x], m_nFilterThreshold))
                maskRow[x / 32] |= 0x80000000u >> (x % 32);
            // Stored as it is read, so the next call compares against this frame.
            previous[x] = p;
        }
    }
    // The h test keeps a zero-height picture from copying a row.
    std::memmove(targetBytes, sourceBytes, h ? rowBytes : 0);
    if (h > 1)
        std::memmove(targetBytes + (h - 1) * rowBytes, sourceBytes + (h - 1) * rowBytes, rowBytes);
    for (DWORD y = 1; y + 1 < h; ++y)
    {
        const uint32_t* above = &m_mask[size_t(y - 1) * m_nMaskWords];
        const uint32_t* own = above + m_nMaskWords;
        const uint32_t* below = own + m_nMaskWords;
        BYTE* out = targetBytes + y * rowBytes;
        for (DWORD x = 0; x < w; ++x)
        {
            const uint32_t bit = 0x80000000u >> (x % 32);
            // A pixel counts when it or the pixel directly above or below changed, so one changed
            // pixel marks three rows of its column.
            const bool moving = ((above[x / 32] | own[x / 32] | below[x / 32]) & bit) != 0;
            uint32_t p = pixel(x, y);
            // Mode 1 blends every marked pixel. Mode 0 blends only marked pixels in odd rows,
            // replacing them with the mean of their neighbours. Any other mode copies.
            if (moving && m_nFilterMode == 1)
                p = Blend3(pixel(x, y - 1), p, pixel(x, y + 1));
            else if (moving && m_nFilterMode == 0 && (y & 1))
                p = Blend2(pixel(x, y - 1), pixel(x, y + 1));
            std::memcpy(out + size_t(x) * 4, &p, 4);
        }
    }
}
