/*
 * Holds one decoded picture in a single buffer, laid out either packed (RGB, YUYV) or planar (Y,
 * then V, U and, for the alpha layouts, A), and converts between layouts, copies fields, blends
 * overlays and measures brightness on it. SetFormat fixes the size and layout, builds the bitmap
 * header, and grows the buffer together with the scratch pictures. GetPlanes then derives each
 * plane's address from that layout, and the conversion and blend paths borrow the scratch pictures
 * as 4:2:2 or 4:2:0 intermediates. Reference counting under each picture's own lock decides when a
 * picture goes back to its CPicturePool. The pool hands free pictures out oldest first and blocks
 * on an event while none is free.
 */
#include "VDS/source/VideoPicture.h"

#include "VDS/source/ColorConvert.h"

#include <cmath>
#include <cstring>

namespace
{

// A whole image: the bytes beyond the last whole 64-byte block first, one by
// one, then the blocks eight MMX registers at a time.
void CopyImage(BYTE* dst, const BYTE* src, size_t bytes)
{
    // Example: 204 bytes (17 x 3 in RGB32) give a head of 12, copied here, and three 64-byte
    // blocks from offset 12 on; an image of whole blocks, such as 720 x 576 in 4:2:0 (622080
    // bytes), has no head.
    const size_t head = bytes % 64;
    for (size_t i = 0; i < head; ++i)
        dst[i] = src[i];
#if defined(__i386__) || defined(__x86_64__)
    if (g_bMmx)
    {
        // Because the head is the remainder, i steps from head to bytes in whole blocks and never
        // reads past the end.
        for (size_t i = head; i < bytes; i += 64)
        {
            const UnalignedM64* s = reinterpret_cast<const UnalignedM64*>(src + i);
            UnalignedM64* d = reinterpret_cast<UnalignedM64*>(dst + i);
            const __m64 r0 = s[0], r1 = s[1], r2 = s[2], r3 = s[3], r4 = s[4], r5 = s[5], r6 = s[6], r7 = s[7];
            d[0] = r0, d[1] = r1, d[2] = r2, d[3] = r3, d[4] = r4, d[5] = r5, d[6] = r6, d[7] = r7;
        }
        // Leave the floating-point registers usable.
        _mm_empty();
        return;
    }
#endif
    // Without MMX the blocks go in one memcpy after the same head.
    std::memcpy(dst + head, src + head, bytes - head);
}

// Bytes per row of the packed layouts and of the Y plane.
DWORD StrideOf(DWORD width, DWORD format)
{
    // Planar layouts and any unlisted format fall to the default of one byte per pixel, so a width
    // of 720 gives 720 both for 4:2:0 and for an unknown format.
    switch (format)
    {
    case kPicRgb32: return 4 * width;
    case kPicRgb24: return 3 * width;
    case kPicYuyv: return 2 * width;
    default: return width;
    }
}

// Only the four layouts with a fixed pixel size have a bit count; 4:2:2, 4:4:4 and the alpha
// layouts get 0, which SetFormat writes into biBitCount.
DWORD BitsPerPixelOf(DWORD format)
{
    switch (format)
    {
    case kPicRgb32: return 32;
    case kPicRgb24: return 24;
    case kPicYuyv: return 16;
    case kPicYuv420: return 12;
    default: return 0;
    }
}

// The pixels of an odd-sized 4:2:0 picture that the conversion to RGB, which
// works on whole 2 x 2 blocks (whole groups of four rows for field chroma),
// leaves out: the rows past its last group and the last column. Each takes
// the chroma sample of the block next to it, so that no pixel of a painted
// picture keeps what the buffer held before.
void ConvertRgbEdges(const PicturePlanes& s, BYTE* dst, DWORD stride, bool progressive)
{
    const DWORD w = s.width, h = s.height, cw = s.chromaWidth, ch = s.chromaHeight;
    // Rows the whole-block conversion covers: 2 per chroma row for progressive material, whole
    // groups of four for field material. For example, chroma height 3 gives 6 progressive rows but
    // only 4 field rows, so rows 4 to 6 of a 7-row picture fall to this pass.
    const DWORD rows = progressive ? 2 * ch : 4 * (ch / 2);
    const BYTE neutral = 128;
    auto pixel = [&](DWORD x, DWORD j)
    {
        // With no chroma plane at all (a width or height of 1 halves to 0), both samples stay at
        // the neutral 128.
        const BYTE *u = &neutral, *v = &neutral;
        if (cw != 0 && ch != 0)
        {
            // Field chroma interleaves: row j takes chroma row (j/4)*2 + j%2, so j = 5 gives 3.
            // The clamps bend a row past the last chroma row, and a column x/2 past the last
            // chroma column, back to the neighbouring block; x = 6 of a 7-wide picture with 3
            // chroma columns uses column 2.
            DWORD c = progressive ? j / 2 : (j / 4) * 2 + j % 2;
            c = c < ch ? c : ch - 1;
            const size_t at = size_t(c) * cw + (x / 2 < cw ? x / 2 : cw - 1);
            u = s.pU + at;
            v = s.pV + at;
        }
        // The one sample goes in as both rows and a single pixel pair is converted. Only the first
        // four output bytes, one RGB32 pixel, are copied out, to row h - 1 - j as in the main
        // conversion.
        const BYTE y[2] = {s.pY[size_t(j) * w + x], s.pY[size_t(j) * w + x]};
        BYTE pair[8];
        ConvertYuvRowPair(pair, pair, y, y, u, v, 1);
        std::memcpy(dst + size_t(h - 1 - j) * stride + 4 * size_t(x), pair, 4);
    };
    // Rows past the covered ones are converted whole; inside the covered rows, only the last
    // column of an odd width is missing.
    for (DWORD j = 0; j < h; ++j)
        if (j >= rows)
            for (DWORD x = 0; x < w; ++x)
                pixel(x, j);
        else if (w % 2)
            pixel(w - 1, j);
}

// The layouts GetPlanes splits into planes; for packed layouts it returns zeroed planes.
bool IsPlanar(DWORD format)
{
    return format == kPicYuv420 || format == kPicYuv422 || format == kPicYuv444 || format == kPicYuva444 ||
           format == kPicYuva420;
}

} // namespace

// The clip table pointer is offset by kClipTableLow, so it can be indexed directly with values
// from kClipTableLow to kClipTableHigh; the destructor undoes the offset before delete[].
CVideoPicture::CVideoPicture(CPicturePoolBase* owner)
    : m_pOwner(owner), m_bOwnsBuffer(false), m_bOrphaned(false), m_qwTimeStamp(0), m_nWidth(0), m_nHeight(0),
      m_nStride(0), m_nFormat(0), m_nBitsPerPixel(0), m_nRefCount(0), m_nFramePeriod(0), m_nFlags(0), m_buffer(256),
      m_nCodingType(0), m_pClipTable(new BYTE[kClipTableHigh - kClipTableLow + 1] - kClipTableLow)
{
    for (int i = kClipTableLow; i <= kClipTableHigh; ++i)
        m_pClipTable[i] = BYTE(i < 0 ? 0 : i > 255 ? 255 : i);
    // A picture without a format has no bitmap to describe: its header stays
    // all zero until SetFormat builds one.
    m_bitmapInfo = CPictureBitmapInfo();
}

CVideoPicture::~CVideoPicture()
{
    // Adds back the offset applied in the constructor to recover the address that new[] returned.
    delete[](m_pClipTable + kClipTableLow);
    ReleaseStorage();
}

void CVideoPicture::ReleaseStorage()
{
    // Dropping the scratch pictures along with the buffer keeps them present only while the
    // picture has storage; SetFormat makes new ones when it allocates again.
    for (std::unique_ptr<CVideoPicture>& scratch : m_scratch)
        scratch.reset();
    m_buffer.Resize(0);
    m_bOwnsBuffer = false;
}

DWORD CVideoPicture::ImageSize(DWORD width, DWORD height, DWORD format)
{
    // The chroma planes of odd sizes round down, but the Y and alpha planes
    // keep every pixel: sizes count the bytes the planes really use.
    uint64_t w = width, h = height;
    // The products are taken in 64 bits so that a large width times height cannot wrap before the
    // range check below.
    uint64_t luma = w * h;
    uint64_t size;
    switch (format)
    {
    case kPicRgb32: size = 4 * luma; break;
    case kPicRgb24: size = 3 * luma; break;
    case kPicYuyv: size = 2 * luma; break;
    // Example: 720 x 576 gives 414720 luma bytes plus 2 * 360 * 288 = 207360 chroma bytes, 622080
    // in all; 641 x 481 keeps all 308321 luma bytes but only 320 x 240 per chroma plane.
    case kPicYuv420: size = luma + 2 * (w / 2) * (h / 2); break;
    // Per row: w luma bytes plus two chroma planes of w/2 each, which is w rounded down to even; a
    // width of 721 gives 721 + 720 = 1441 bytes a row.
    case kPicYuv422: size = (w + (w & ~uint64_t(1))) * h; break;
    case kPicYuv444: size = 3 * luma; break;
    case kPicYuva444: size = 4 * luma; break;
    // The alpha plane is full size like Y, hence twice the luma count.
    case kPicYuva420: size = 2 * luma + 2 * (w / 2) * (h / 2); break;
    default: return 0;
    }
    // A size that does not fit a DWORD becomes 0, which SetFormat treats like an unlisted format:
    // storage released, picture invalid.
    return size > 0xFFFFFFFFu ? 0 : DWORD(size);
}

DWORD CVideoPicture::GetImageSize() const
{
    return ImageSize(m_nWidth, m_nHeight, m_nFormat);
}

bool CVideoPicture::IsValid() const
{
    return m_buffer.GetData() != nullptr && m_nWidth != 0 && m_nHeight != 0;
}

void CVideoPicture::SetFormat(DWORD width, DWORD height, DWORD format, DWORD flags)
{
    // An unchanged size and layout returns before anything is written, so new flags are ignored
    // too. For a picture never formatted, a call with 0, 0, 0 matches the constructor's values and
    // leaves the header all zero.
    if (width == m_nWidth && height == m_nHeight && format == m_nFormat)
        return;
    m_nFormat = format;
    m_nBitsPerPixel = BitsPerPixelOf(format);
    m_nStride = StrideOf(width, format);
    m_nWidth = width;
    m_nHeight = height;
    m_nFlags = flags;

    DWORD size = GetImageSize();
    BITMAPINFOHEADER& h = m_bitmapInfo.header;
    h = BITMAPINFOHEADER();
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = int32_t(width);
    h.biHeight = int32_t(height);
    h.biPlanes = 1;
    h.biBitCount = WORD(m_nBitsPerPixel);
    // Only the RGB layouts use compression 0; every other layout stores its own format value, such
    // as 8 for 4:2:0.
    h.biCompression = (format == kPicRgb32 || format == kPicRgb24) ? 0 : format;
    h.biSizeImage = size;

    // The buffer only grows: a smaller or equal size reuses the storage and keeps its bytes, while
    // size 0 (no pixels, an unlisted format or overflow) releases everything.
    if (size > m_buffer.GetCapacity() || size == 0)
    {
        ReleaseStorage();
        if (size != 0)
        {
            // New, unformatted scratch pictures are made whenever the buffer is reallocated; they
            // take a size only when Convert or BlendOverlay formats them.
            for (std::unique_ptr<CVideoPicture>& scratch : m_scratch)
                scratch.reset(new CVideoPicture());
            m_bOwnsBuffer = m_buffer.Resize(size) != nullptr;
        }
    }
}

void CVideoPicture::Clear()
{
    // Zeroes only the current image size, not the whole capacity, so the bytes of a larger earlier
    // image beyond that size survive.
    DWORD size = GetImageSize();
    if (size != 0 && m_buffer.GetData())
        std::memset(m_buffer.GetData(), 0, size);
}

void CVideoPicture::GetPlanes(PicturePlanes* planes) const
{
    // Without a buffer the struct is left untouched; for packed layouts it is zeroed and returned,
    // so a null pY marks a picture without planes.
    if (!planes || !m_buffer.GetData())
        return;
    std::memset(planes, 0, sizeof(*planes));
    if (!IsPlanar(m_nFormat))
        return;
    BYTE* data = m_buffer.GetData();
    planes->width = m_nWidth;
    planes->height = m_nHeight;
    // Chroma sizes round down, matching ImageSize: 4:2:0 halves both ways, 4:2:2 only across, and
    // the full-size layouts keep the luma size.
    switch (m_nFormat)
    {
    case kPicYuv420:
    case kPicYuva420:
        planes->chromaWidth = m_nWidth / 2;
        planes->chromaHeight = m_nHeight / 2;
        break;
    case kPicYuv422:
        planes->chromaWidth = m_nWidth / 2;
        planes->chromaHeight = m_nHeight;
        break;
    default:
        planes->chromaWidth = m_nWidth;
        planes->chromaHeight = m_nHeight;
        break;
    }
    size_t luma = size_t(m_nWidth) * m_nHeight;
    size_t chroma = size_t(planes->chromaWidth) * planes->chromaHeight;
    // The planes follow one another with V before U; for 720 x 576 in 4:2:0, V starts at 414720
    // and U at 518400. A follows U in both alpha layouts and is full luma size in each.
    planes->pY = data;
    planes->pV = data + luma;
    planes->pU = planes->pV + chroma;
    if (m_nFormat == kPicYuva444 || m_nFormat == kPicYuva420)
        planes->pA = planes->pU + chroma;
}

// Valid for i from 0 to 2, and only while the picture has storage, because ReleaseStorage empties
// the slots.
CVideoPicture& CVideoPicture::Scratch(int i)
{
    return *m_scratch[i];
}

void CVideoPicture::Convert(const CVideoPicture& source)
{
    // A size mismatch returns before anything changes. Flags and coding type are taken next, ahead
    // of the validity and format checks, so every same-size call passes them on even when no pixel
    // is converted.
    if (source.m_nWidth != m_nWidth || source.m_nHeight != m_nHeight)
        return;
    m_nFlags = source.m_nFlags;
    m_nCodingType = source.m_nCodingType;
    if (!IsValid() || !source.IsValid())
        return;
    const DWORD w = m_nWidth, h = m_nHeight;
    BYTE* dst = GetData();
    const BYTE* src = source.GetData();
    const bool progressive = (source.m_nFlags & kPicProgressive) != 0;
    PicturePlanes d, s;
    GetPlanes(&d);
    source.GetPlanes(&s);
    // Every format is below 65536, so shifting the target into the high 16 bits gives one distinct
    // key per pair; RGB32 from 4:2:0, for example, is 0x10008.
    switch (m_nFormat << 16 | source.m_nFormat)
    {
    case kPicRgb32 << 16 | kPicRgb32:
    // Same-format copies exist only for these two layouts; any other same-format pair falls to the
    // default and copies nothing.
    case kPicYuv420 << 16 | kPicYuv420: CopyImage(dst, src, GetImageSize()); break;
    case kPicRgb32 << 16 | kPicYuv420:
        // Luma row j goes to row h - 1 - j, also for an odd height.
        ConvertYuvToRgb32(s.pY, s.pU, s.pV, dst + size_t(h % 2) * m_nStride, m_nStride, s.chromaWidth, s.chromaHeight,
                          w, s.chromaWidth, progressive);
        // Fills the bottom rows and the last column that the block conversion leaves out for odd
        // sizes.
        ConvertRgbEdges(s, dst, m_nStride, progressive);
        break;
    case kPicRgb24 << 16 | kPicRgb32:
        // Keeps the blue, green and red bytes of each 4-byte pixel and drops the fourth.
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
            std::memcpy(dst + 3 * i, src + 4 * i, 3);
        break;
    case kPicYuyv << 16 | kPicYuv420:
    {
        // The 4:2:2 scratch receives chroma at full height, from which both row parities are
        // packed.
        CVideoPicture& mid = Scratch(1);
        mid.SetFormat(w, h, kPicYuv422, kPicProgressive);
        if (!mid.IsValid())
            return;
        PicturePlanes m;
        mid.GetPlanes(&m);
        UpsampleChromaVertical(s.pU, m.pU, w, h, progressive);
        UpsampleChromaVertical(s.pV, m.pV, w, h, progressive);
        PackYuyvEvenRows(s.pY, m.pU, m.pV, dst, w, h);
        PackYuyvOddRows(s.pY, m.pU, m.pV, dst, w, h);
        break;
    }
    case kPicYuv420 << 16 | kPicRgb32: ConvertRgb32ToYuv420(src, dst, w, h); break;
    case kPicYuv444 << 16 | kPicYuv420:
    {
        // Chroma is first doubled vertically into the 4:2:2 scratch, then doubled across straight
        // into this picture's full-size planes.
        CVideoPicture& mid = Scratch(1);
        mid.SetFormat(w, h, kPicYuv422, kPicProgressive);
        if (!mid.IsValid())
            return;
        PicturePlanes m;
        mid.GetPlanes(&m);
        UpsampleChromaVertical(s.pU, m.pU, w, h, progressive);
        UpsampleChromaVertical(s.pV, m.pV, w, h, progressive);
        std::memcpy(d.pY, s.pY, size_t(w) * h);
        UpsampleChromaHorizontal(m.pU, d.pU, w, h);
        UpsampleChromaHorizontal(m.pV, d.pV, w, h);
        break;
    }
    case kPicYuva420 << 16 | kPicYuva444:
    {
        // Only even sizes are decimated; an odd size returns after the flags have already been
        // copied.
        if (w % 2 || h % 2)
            return;
        CVideoPicture& mid = Scratch(1);
        mid.SetFormat(w, h, kPicYuv422, kPicProgressive);
        if (!mid.IsValid())
            return;
        PicturePlanes m;
        mid.GetPlanes(&m);
        // The reverse of the 4:4:4 path: chroma is halved across into the 4:2:2 scratch, then
        // halved down into this picture, with the clip table bounding the filtered values; alpha
        // is copied at full size.
        DecimateChromaHorizontal(s.pU, m.pU, w, h, kDecimateMpeg2, m_pClipTable);
        DecimateChromaHorizontal(s.pV, m.pV, w, h, kDecimateMpeg2, m_pClipTable);
        std::memcpy(d.pY, s.pY, size_t(w) * h);
        DecimateChromaVertical(m.pU, d.pU, w, h, m_pClipTable, kDecimateProgressive);
        DecimateChromaVertical(m.pV, d.pV, w, h, m_pClipTable, kDecimateProgressive);
        std::memcpy(d.pA, s.pA, size_t(w) * h);
        break;
    }
    default: break;
    }
}

void CVideoPicture::CopyField(const CVideoPicture& source, bool top)
{
    // Both pictures must be same-size 4:2:0 with storage; otherwise nothing changes.
    if (m_nFormat != kPicYuv420 || source.m_nFormat != kPicYuv420 || source.m_nWidth != m_nWidth ||
        source.m_nHeight != m_nHeight || !IsValid() || !source.IsValid())
    {
        return;
    }
    PicturePlanes d, s;
    GetPlanes(&d);
    source.GetPlanes(&s);
    // Top takes the even rows and bottom the odd ones, in the luma plane and, by the same parity
    // of chroma row, in both chroma planes.
    DWORD first = top ? 0 : 1;
    for (DWORD row = first; row < m_nHeight; row += 2)
        std::memcpy(d.pY + size_t(row) * m_nWidth, s.pY + size_t(row) * m_nWidth, m_nWidth);
    for (DWORD row = first; row < d.chromaHeight; row += 2)
    {
        size_t offset = size_t(row) * d.chromaWidth;
        std::memcpy(d.pV + offset, s.pV + offset, d.chromaWidth);
        std::memcpy(d.pU + offset, s.pU + offset, d.chromaWidth);
    }
}

void CVideoPicture::BlendOverlay(DWORD x, DWORD y, const CVideoPicture& overlay)
{
    const DWORD w = overlay.m_nWidth, h = overlay.m_nHeight;
    // The sums are taken in 64 bits so that a large x or y cannot wrap around and pass the bounds
    // check.
    if (overlay.m_nFormat != kPicYuva420 || m_nFormat != kPicYuv420 || uint64_t(x) + w > m_nWidth ||
        uint64_t(y) + h > m_nHeight || !IsValid() || !overlay.IsValid())
    {
        return;
    }
    // An alpha value for every chroma sample: the alpha plane decimated
    // across into the 4:2:2 scratch, then down into the 4:2:0 one.
    CVideoPicture& across = Scratch(1);
    CVideoPicture& quarter = Scratch(0);
    across.SetFormat(w, h, kPicYuv422, kPicProgressive);
    quarter.SetFormat(w, h, kPicYuv420, kPicProgressive);
    if (!across.IsValid() || !quarter.IsValid())
        return;
    PicturePlanes o, a, q;
    overlay.GetPlanes(&o);
    across.GetPlanes(&a);
    quarter.GetPlanes(&q);
    // Only the alpha plane goes through the chroma decimators: w x h becomes w/2 x h in across.pU,
    // then w/2 x h/2 in quarter.pU, giving one alpha value per chroma sample; the other planes of
    // the scratch pictures stay unused.
    DecimateChromaHorizontal(o.pA, a.pU, w, h, kDecimateMpeg2, m_pClipTable);
    DecimateChromaVertical(a.pU, q.pU, w, h, m_pClipTable, kDecimateProgressive);
    BlendOverlayYuv(GetData(), m_nWidth, m_nHeight, o.pY, o.pA, q.pU, x, y, w, h);
}

double CVideoPicture::GetLumaDeviation() const
{
    size_t n = size_t(m_nWidth) * m_nHeight;
    if (n == 0 || !m_buffer.GetData())
        return 0.0;
    const BYTE* p = m_buffer.GetData();
    double s1 = 0.0, s2 = 0.0;
    // RGB32 bytes run blue, green, red, so p[2] is red in the weighted sum. Only RGB32 and the Y
    // plane of 4:2:0 are measured; for any other layout the sums stay 0.
    if (m_nFormat == kPicRgb32)
    {
        for (size_t i = 0; i < n; ++i, p += 4)
        {
            double b = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
            s1 += b;
            s2 += b * b;
        }
    }
    else if (m_nFormat == kPicYuv420)
    {
        for (size_t i = 0; i < n; ++i)
        {
            double b = p[i];
            s1 += b;
            s2 += b * b;
        }
    }
    // The sum of squared deviations from the mean, S2 - S1*S1/n; the result is its square root
    // divided by n. Example: 100 samples, half 0 and half 100, give S1 = 5000 and S2 = 500000,
    // hence 250000, and 500 / 100 = 5.
    double variance = s2 - s1 * s1 / double(n);
    // Rounding can leave a uniform picture a hair below zero.
    return variance > 0.0 ? std::sqrt(variance) / double(n) : 0.0;
}

void CVideoPicture::AddRef()
{
    kx::ScopedLock hold(m_lock);
    ++m_nRefCount;
}

void CVideoPicture::Release()
{
    // Locked by hand rather than with a scoped lock because the picture may delete itself, and the
    // lock, being one of its members, must be released first.
    m_lock.Lock();
    if (m_nRefCount == 0)
    {
        m_lock.Unlock();
        return;
    }
    if (--m_nRefCount == 0)
    {
        // The return to the pool runs with this picture's lock held and takes the pool's lock
        // inside ReturnPicture. A picture with no owner that was never orphaned, such as one made
        // directly, just stays at count 0.
        if (m_pOwner)
        {
            m_pOwner->ReturnPicture(this);
        }
        else if (m_bOrphaned)
        {
            m_lock.Unlock();
            delete this;
            return;
        }
    }
    m_lock.Unlock();
}

// Every picture gets this pool as its owner and the same format, and is listed both as made and as
// free.
CPicturePool::CPicturePool(DWORD width, DWORD height, DWORD format, DWORD count)
{
    for (DWORD i = 0; i < count; ++i)
    {
        CVideoPicture* picture = new CVideoPicture(this);
        picture->SetFormat(width, height, format, kPicProgressive);
        m_all.Add(picture);
        m_free.Add(picture);
    }
    // The event starts clear; GetPicture waits on it only after finding the free list empty, so
    // the pictures made here need no signal.
    m_event.Reset();
}

CPicturePool::~CPicturePool()
{
    // A picture at count 0 is in the free list (its Release returned it under
    // its own lock); any other is out and is cut loose under its lock, so a
    // Release running now either finished returning it or will delete it.
    for (int32_t i = 0; i < m_all.GetSize(); ++i)
    {
        CVideoPicture* picture = m_all[i];
        kx::ScopedLock hold(picture->m_lock);
        if (picture->m_nRefCount != 0)
        {
            picture->m_pOwner = nullptr;
            picture->m_bOrphaned = true;
        }
    }
    // Only pictures in the free list are deleted here; orphaned ones delete themselves in their
    // last Release.
    for (int32_t i = 0; i < m_free.GetSize(); ++i)
        delete m_free[i];
}

int32_t CPicturePool::GetFreeCount()
{
    kx::ScopedLock hold(m_lock);
    return m_free.GetSize();
}

CVideoPicture* CPicturePool::GetPicture()
{
    for (;;)
    {
        // This first look at the count only decides whether to wait; the list is read again under
        // the lock below.
        m_lock.Lock();
        int32_t count = m_free.GetSize();
        m_lock.Unlock();
        if (count == 0)
            m_event.Wait();

        kx::ScopedLock hold(m_lock);
        count = m_free.GetSize();
        // With one caller at a time a picture is here now; should another
        // caller have taken it, wait again rather than hand out none.
        if (count == 0)
            continue;
        // The oldest free picture is taken and the rest shift down one slot, so pictures come out
        // again in the order they were returned.
        CVideoPicture* picture = m_free[0];
        picture->AddRef();
        std::memmove(m_free.GetData(), m_free.GetData() + 1, sizeof(CVideoPicture*) * size_t(count - 1));
        m_free.SetSize(count - 1);
        // When the last free picture leaves, the event is cleared so that a signal from an earlier
        // return does not let a later caller skip the wait.
        if (count == 1)
            m_event.Reset();
        return picture;
    }
}

void CPicturePool::ReturnPicture(CVideoPicture* picture)
{
    kx::ScopedLock hold(m_lock);
    m_free.Add(picture);
    // Each return signals the auto-reset event, which wakes one waiting GetPicture.
    m_event.Set();
}
