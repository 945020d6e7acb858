// Bit reader, headers and frame stores of the MPEG video decoding core.
#include "VDS/source/MpegVideoCore.h"
#include "VDS/source/MpegVideoTables.h"
#include "VDS/source/VideoPicture.h"

#include <cstdio>
#include <cstring>

namespace
{
// What the reader reads once the data have ended: sequence_end_code over and
// over, so every search for a header stops there.
const uint8_t kSequenceEnd[16] = {0, 0, 1, 0xB7, 0, 0, 1, 0xB7, 0, 0, 1, 0xB7, 0, 0, 1, 0xB7};

// Default intra matrix, used by ReadSequenceHeader when the stream sends none. It is kept in the
// same block-position order that LoadMatrix writes, so it can be copied into m_intraQ unchanged.
const uint8_t kDefaultIntraQ[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};
}

// m_pFramePictures starts null, so until pictures are supplied, AllocateFrameStores only checks
// sizes and fills no store.
CMpegVideoCore::CMpegVideoCore() : m_pFramePictures(nullptr)
{
    ResetDecoding();
}

void CMpegVideoCore::ResetDecoding()
{
    // Assigning to the MpegStreamValues base sets every stream value back to its defaults in one
    // step, leaving the reader and decoder state to the lines below.
    static_cast<MpegStreamValues&>(*this) = MpegStreamValues();
    // With a length of zero, none of the table's bytes count as data yet.
    m_pBuffer = m_pRead = kSequenceEnd;
    m_nBufferLength = 0;
    m_nWindow = 0;
    m_nBitCount = 0;
    m_nBitsConsumed = 0;
    m_bEndOfData = false;
    m_bHeaderPending = false;
    std::memset(m_store, 0, sizeof(m_store));
    // -1 means no frame store holds a forward, backward or current picture.
    m_nForward = m_nBackward = m_nCurrent = -1;
    m_bSecondField = false;
    m_nFirstFieldStructure = 0;
    m_pfnIdct = nullptr;
    m_nCodedBlocks = 0;
    m_nMbType = m_nMotionType = m_nMvCount = m_bMvField = m_bDmv = m_bDctType = 0;
    m_nQuantiserScale = 0;
    std::memset(m_pmv, 0, sizeof(m_pmv));
    std::memset(m_mv, 0, sizeof(m_mv));
    std::memset(m_fieldSelect, 0, sizeof(m_fieldSelect));
    std::memset(m_dmvector, 0, sizeof(m_dmvector));
    std::memset(m_dcPred, 0, sizeof(m_dcPred));
    std::memset(m_block, 0, sizeof(m_block));
    m_pScan = g_mpegZigzag;
}

// ---- bit reader --------------------------------------------------------------

void CMpegVideoCore::FillBuffer()
{
    const uint8_t* pData = nullptr;
    size_t nLength = 0;
    // The stamps of the packet being left stay available, because ReadPictureHeader gives them to
    // a picture whose start code lay wholly in that packet.
    m_nPreviousPacketPts = m_nPacketPts;
    m_nPreviousPacketScr = m_nPacketScr;
    // Empty packets are skipped. A failed read ends the data for good, until RestartBits clears
    // the flag.
    while (!m_bEndOfData)
    {
        if (!ReadVideoData(&pData, &nLength))
        {
            m_bEndOfData = true;
            break;
        }
        if (nLength > 0)
        {
            // The serial goes up once for each non-empty packet, so a picture's start position can
            // be tied to the packet that held it.
            m_nBufferSerial++;
            m_pBuffer = m_pRead = pData;
            m_nBufferLength = nLength;
            return;
        }
    }
    // After the end, the reader is fed the sequence-end table of 16 bytes each time. Every header
    // search then reaches 0x1B7, and GetHeader returns 0.
    m_pBuffer = m_pRead = kSequenceEnd;
    m_nBufferLength = sizeof(kSequenceEnd);
}

// Returns the next 32 bits without consuming them. The window holds m_nBitCount bits from its top
// down.
uint32_t CMpegVideoCore::ShowBits()
{
    if (m_nBitCount >= 32)
        return m_nWindow;
    // The bits the window lacks are the leading bits of the next byte, which
    // stays unread.
    if (m_pRead == BufferEnd())
        FillBuffer();
    // The shift assumes 24 to 31 bits are held. With 28 held, for example, the byte moves right by
    // 4 and its top four bits fill the window's lowest four.
    return m_nWindow | uint32_t(*m_pRead) >> (m_nBitCount - 24);
}

void CMpegVideoCore::NextStartCode()
{
    // Treats the bit count modulo 8 as the distance to the next byte boundary. With 27 bits held,
    // for example, 3 bits are dropped.
    FlushBits(m_nBitCount & 7);
    // Scans a byte at a time until 00 00 01 leads. At the end of the data, the sequence-end table
    // makes sure the loop stops.
    while (PeekBits(24) != 1)
        FlushBits(8);
}

// Points the reader at a buffer chosen by the caller. An offset at or past the length gives an
// empty buffer, so the next read has no bytes from it.
void CMpegVideoCore::RestartBits(const uint8_t* pData, size_t nLength, size_t nOffset)
{
    if (nOffset < nLength)
    {
        m_pBuffer = pData;
        m_pRead = pData + nOffset;
        m_nBufferLength = nLength;
    }
    else
    {
        m_pBuffer = m_pRead = pData;
        m_nBufferLength = 0;
    }
    // A new serial, so that picture start offsets are never measured against the old buffer.
    m_nBufferSerial++;
    m_nWindow = 0;
    m_nBitCount = 0;
    m_bHeaderPending = false;
    m_bEndOfData = false;
    m_nPacketPts = m_nPreviousPacketPts = 0;
    Refill();
    // Set after Refill, so whatever Refill does to the count is discarded and counting starts at
    // the restart point.
    m_nBitsConsumed = 0;
}

// ---- headers -------------------------------------------------------------------

int CMpegVideoCore::GetHeader()
{
    // A picture header already read ahead is reported once, without reading again.
    if (m_bHeaderPending)
    {
        m_bHeaderPending = false;
        return 1;
    }
    for (;;)
    {
        NextStartCode();
        // NextStartCode left the 00 00 01 prefix in front, so these 32 bits are the whole start
        // code. Sequence and GOP headers are consumed and the search goes on. Any other code, such
        // as a slice, is passed over by the next NextStartCode.
        uint32_t code = GetBits32();
        switch (code)
        {
        case 0x100: ReadPictureHeader(); return 1;
        case 0x1B3: ReadSequenceHeader(); break;
        case 0x1B8: ReadGopHeader(); break;
        case 0x1B7: return 0;
        default: break;
        }
    }
}

// The 64 values arrive in zigzag scan order and are stored by their position in the block.
void CMpegVideoCore::LoadMatrix(uint8_t* q)
{
    for (int i = 0; i < 64; i++)
        q[g_mpegZigzag[i]] = uint8_t(GetBits(8));
}

void CMpegVideoCore::ReadSequenceHeader()
{
    m_nHorizontalSize = GetBits(12);
    m_nVerticalSize = GetBits(12);
    m_nAspectRatioInformation = GetBits(4);
    m_nFrameRateCode = GetBits(4);
    // The field counts units of 400 bit/s. ReadSequenceExtension adds the upper bits.
    m_dBitRate = GetBits(18) * 400.0;
    FlushBits(1); // marker
    m_nVbvBufferSize = GetBits(10);
    m_bConstrainedParameters = GetBits(1);
    if (GetBits(1))
        LoadMatrix(m_intraQ);
    else
        std::memcpy(m_intraQ, kDefaultIntraQ, 64);
    if (GetBits(1))
        LoadMatrix(m_nonIntraQ);
    else
        std::memset(m_nonIntraQ, 16, 64);
    // The chroma matrices start as copies of the luma ones. A quant matrix extension read
    // afterwards may replace them.
    std::memcpy(m_chromaIntraQ, m_intraQ, 64);
    std::memcpy(m_chromaNonIntraQ, m_nonIntraQ, 64);
    ReadExtensionsAndUserData();
}

void CMpegVideoCore::ReadGopHeader()
{
    m_bDropFrame = GetBits(1);
    m_nHour = GetBits(5);
    m_nMinute = GetBits(6);
    FlushBits(1);
    m_nSecond = GetBits(6);
    m_nFrame = GetBits(6);
    m_bClosedGop = GetBits(1);
    m_bBrokenLink = GetBits(1);
    ReadExtensionsAndUserData();
}

void CMpegVideoCore::ReadPictureHeader()
{
    // The picture takes the time stamp of the packet that holds its start
    // code when at least 4 bytes follow the code there; a code that ends in
    // the last 4 bytes of a packet takes none, and so does a code split
    // between two packets (the second's stamp belongs to the next picture
    // that starts in it). A code the reader's window has already left behind
    // lies wholly in the packet before.
    uint64_t nPts = 0, nScr = 0;
    // Negative values lie in the previous buffer. With a length of 100, an end of 10 leaves 90
    // bytes after the code, so the current stamp is taken. An end of 98 leaves 2, so none is
    // taken. An end of -5 takes the previous packet's stamp. An end from -3 to 3 means a split
    // code, which takes none.
    const ptrdiff_t end = GetBufferPosition(); // below 4: in the buffer before
    m_nPictureStartSerial = m_nBufferSerial;
    m_nPictureStartOffset = end - 4;
    if (end >= 4 && ptrdiff_t(m_nBufferLength) - end >= 4)
    {
        nPts = m_nPacketPts;
        nScr = m_nPacketScr;
        // Clearing the stamp keeps a second picture in the same packet from taking it too.
        m_nPacketPts = 0;
    }
    else if (end <= -4)
    {
        nPts = m_nPreviousPacketPts;
        nScr = m_nPreviousPacketScr;
        m_nPreviousPacketPts = 0;
    }
    m_nTemporalReference = GetBits(10);
    m_nPictureCodingType = GetBits(3);
    m_nVbvDelay = GetBits(16);
    if (m_nPictureCodingType == MPEG_PICTURE_P || m_nPictureCodingType == MPEG_PICTURE_B)
    {
        m_bFullPelForward = GetBits(1);
        m_nForwardFCode = GetBits(3);
    }
    if (m_nPictureCodingType == MPEG_PICTURE_B)
    {
        m_bFullPelBackward = GetBits(1);
        m_nBackwardFCode = GetBits(3);
    }
    // Each set extra bit is followed by one byte of extra information, which is skipped.
    while (GetBits(1))
        FlushBits(8);
    if (!m_bMpeg2)
    {
        // MPEG-1 has one vector range per direction for both components.
        m_fCode[0][0] = m_fCode[0][1] = m_nForwardFCode;
        m_fCode[1][0] = m_fCode[1][1] = m_nBackwardFCode;
    }
    ReadExtensionsAndUserData();

    // A field whose structure differs from the recorded first field is the second field of a pair.
    // It returns at the check below, so the records describe each frame once.
    bool bFirst = m_nPictureStructure == MPEG_FRAME_PICTURE || m_nFirstFieldStructure == 0 ||
                  m_nPictureStructure == m_nFirstFieldStructure;
    // Field pictures code top_field_first as 0; their order is the order of
    // the fields, which the first field's structure gives.
    int bTopFirst =
        m_nPictureStructure == MPEG_FRAME_PICTURE ? m_bTopFieldFirst : m_nPictureStructure == MPEG_TOP_FIELD;
    MpegPictureRecord rec = {
        nPts, nScr, m_nPictureCodingType, m_bProgressiveFrame, m_bRepeatFirstField, m_nPictureStructure, bTopFirst};
    if (!bFirst)
        return;
    if (m_nPictureCodingType == MPEG_PICTURE_I || m_nPictureCodingType == MPEG_PICTURE_P)
    {
        m_recPreviousReference = m_recLastReference;
        m_recLastReference = rec;
        m_recLastDecoded = rec;
    }
    else if (m_nPictureCodingType == MPEG_PICTURE_B)
    {
        m_recLastDecoded = rec;
    }
}

void CMpegVideoCore::ReadExtensionsAndUserData()
{
    for (;;)
    {
        NextStartCode();
        // The code is only peeked, so any other start code is left whole for GetHeader.
        uint32_t code = ShowBits();
        if (code == 0x1B2)
        {
            FlushBits32();
            // NextStartCode at the top of the loop skips the user data bytes.
            continue; // user data run to the next start code
        }
        if (code != 0x1B5)
            return;
        FlushBits32();
        int id = GetBits(4);
        switch (id)
        {
        case 1: ReadSequenceExtension(); break;
        // Sequence display extension, read in place. The colour fields change only when their flag
        // is set.
        case 2:
            m_nVideoFormat = GetBits(3);
            if (GetBits(1))
            {
                m_nColourPrimaries = GetBits(8);
                m_nTransferCharacteristics = GetBits(8);
                m_nMatrixCoefficients = GetBits(8);
            }
            m_nDisplayHorizontalSize = GetBits(14);
            FlushBits(1);
            m_nDisplayVerticalSize = GetBits(14);
            break;
        case 3: ReadQuantMatrixExtension(); break;
        case 4: ReadCopyrightExtension(); break;
        case 5: ReadSequenceScalableExtension(); break;
        case 7: ReadPictureDisplayExtension(); break;
        case 8: ReadPictureCodingExtension(); break;
        case 9: ReadPictureSpatialScalableExtension(); break;
        // Nothing is read here; NextStartCode skips the extension's bytes. The default case does
        // the same after printing.
        case 10: break; // the next start code ends it
        default: std::fprintf(stderr, "reserved extension start code ID %d\n", id); break;
        }
    }
}

void CMpegVideoCore::ReadSequenceExtension()
{
    int pl = GetBits(8);
    m_nProfile = (pl >> 4) & 7;
    m_nLevel = pl & 15;
    // With the escape bit set and level 5, the profile and level are replaced by fixed values.
    if ((pl & 0x80) && m_nLevel == 5)
    {
        m_nProfile = 133;
        m_nLevel = 8;
    }
    m_bProgressiveSequence = GetBits(1);
    m_nChromaFormat = GetBits(2);
    int hExt = GetBits(2);
    int vExt = GetBits(2);
    int brExt = GetBits(12);
    FlushBits(1);
    int vbvExt = GetBits(8);
    m_bLowDelay = GetBits(1);
    m_nFrameRateExtN = GetBits(2);
    m_nFrameRateExtD = GetBits(5);
    // The two extension bits sit above the 12 header bits. With hExt = 1 and a header width of
    // 0x780, for example, the width becomes 0x1780.
    m_nHorizontalSize = (hExt << 12) | (m_nHorizontalSize & 0xFFF);
    m_nVerticalSize = (vExt << 12) | (m_nVerticalSize & 0xFFF);
    // The 12 extension bits are the upper part of a 30-bit rate in units of 400 bit/s.
    m_dBitRate += double(brExt) * (1 << 18) * 400.0;
    m_nVbvBufferSize |= vbvExt << 10;
    // Once this is set, ReadPictureHeader no longer fills the f codes from the picture header, and
    // AllocateFrameStores keeps the sequence's own flags.
    m_bMpeg2 = true;
}

void CMpegVideoCore::ReadQuantMatrixExtension()
{
    if (GetBits(1))
    {
        // Loading a luma matrix also replaces its chroma copy. The chroma flags after it can then
        // override that copy, so this order must be kept.
        LoadMatrix(m_intraQ);
        std::memcpy(m_chromaIntraQ, m_intraQ, 64);
    }
    if (GetBits(1))
    {
        LoadMatrix(m_nonIntraQ);
        std::memcpy(m_chromaNonIntraQ, m_nonIntraQ, 64);
    }
    if (GetBits(1))
        LoadMatrix(m_chromaIntraQ);
    if (GetBits(1))
        LoadMatrix(m_chromaNonIntraQ);
}

void CMpegVideoCore::ReadPictureCodingExtension()
{
    // First index is direction (0 forward, 1 backward), second is horizontal then vertical.
    m_fCode[0][0] = GetBits(4);
    m_fCode[0][1] = GetBits(4);
    m_fCode[1][0] = GetBits(4);
    m_fCode[1][1] = GetBits(4);
    m_nIntraDcPrecision = GetBits(2);
    m_nPictureStructure = GetBits(2);
    m_bTopFieldFirst = GetBits(1);
    m_bFramePredFrameDct = GetBits(1);
    m_bConcealmentMotionVectors = GetBits(1);
    m_nQScaleType = GetBits(1);
    m_bIntraVlcFormat = GetBits(1);
    m_bAlternateScan = GetBits(1);
    m_bRepeatFirstField = GetBits(1);
    m_bChroma420Type = GetBits(1);
    m_bProgressiveFrame = GetBits(1);
    m_bCompositeDisplay = GetBits(1);
    if (m_bCompositeDisplay)
    {
        m_bVAxis = GetBits(1);
        m_nFieldSequence = GetBits(3);
        m_bSubCarrier = GetBits(1);
        m_nBurstAmplitude = GetBits(7);
        m_nSubCarrierPhase = GetBits(8);
    }
}

void CMpegVideoCore::ReadCopyrightExtension()
{
    m_bCopyright = GetBits(1);
    m_nCopyrightIdentifier = GetBits(8);
    m_bOriginalOrCopy = GetBits(1);
    FlushBits(7 + 1); // reserved, marker
    uint64_t first = GetBits(20);
    FlushBits(1);
    uint64_t second = GetBits(22);
    FlushBits(1);
    uint64_t third = GetBits(22);
    // The number is joined from 20, 22 and 22 bits, with markers between them, into one 64-bit
    // value.
    m_nCopyrightNumber = first << 44 | second << 22 | third;
}

void CMpegVideoCore::ReadSequenceScalableExtension()
{
    m_nScalableMode = GetBits(2);
    m_nLayerId = GetBits(4);
    if (m_nScalableMode == 1) // spatial scalability
    {
        m_nLowerLayerPredictionHorizontalSize = GetBits(14);
        FlushBits(1);
        m_nLowerLayerPredictionVerticalSize = GetBits(14);
        m_nHorizontalSubsamplingFactorM = GetBits(5);
        m_nHorizontalSubsamplingFactorN = GetBits(5);
        m_nVerticalSubsamplingFactorM = GetBits(5);
        m_nVerticalSubsamplingFactorN = GetBits(5);
    }
}

void CMpegVideoCore::ReadPictureDisplayExtension()
{
    int count;
    // The count depends on flags from the sequence and picture coding extensions, so it reflects
    // those that precede this one. An interlaced frame with repeat_first_field, for example,
    // carries 3 offsets.
    if (m_bProgressiveSequence)
        count = m_bRepeatFirstField ? (m_bTopFieldFirst ? 3 : 2) : 1;
    else if (m_nPictureStructure != MPEG_FRAME_PICTURE)
        count = 1;
    else
        count = m_bRepeatFirstField ? 3 : 2;
    for (int i = 0; i < count; i++)
    {
        m_nFrameCentreHorizontalOffset[i] = int16_t(GetBits(16));
        FlushBits(1);
        m_nFrameCentreVerticalOffset[i] = int16_t(GetBits(16));
        FlushBits(1);
    }
}

void CMpegVideoCore::ReadPictureSpatialScalableExtension()
{
    // A signed 15-bit field.
    auto signed15 = [this]
    {
        int v = int(GetBits(15));
        // Bit 14 is the sign. For example, 0x7FFF becomes -1.
        return v & 0x4000 ? v - 0x8000 : v;
    };
    m_nLowerLayerTemporalReference = GetBits(10);
    FlushBits(1);
    m_nLowerLayerHorizontalOffset = signed15();
    FlushBits(1);
    m_nLowerLayerVerticalOffset = signed15();
    m_nSpatialTemporalWeightCodeTableIndex = GetBits(2);
    m_bLowerLayerProgressiveFrame = GetBits(1);
    m_bLowerLayerDeinterlacedFieldSelect = GetBits(1);
}

bool CMpegVideoCore::AllocateFrameStores()
{
    // MPEG-1 has no extensions, so these values are forced for it.
    if (!m_bMpeg2)
    {
        m_bProgressiveSequence = 1;
        m_bProgressiveFrame = 1;
        m_nPictureStructure = MPEG_FRAME_PICTURE;
        m_bFramePredFrameDct = 1;
        m_nChromaFormat = 1;
        m_nMatrixCoefficients = 5;
    }
    // Only chroma format 1 is accepted.
    if (m_nHorizontalSize < 1 || m_nVerticalSize < 1 || m_nHorizontalSize > MPEG_MAX_WIDTH ||
        m_nVerticalSize > MPEG_MAX_HEIGHT || m_nChromaFormat != 1)
        return false;
    m_nMbWidth = (m_nHorizontalSize + 15) / 16;
    // Interlaced MPEG-2 pictures round the height up to a multiple of 32, so each field has whole
    // macroblock rows. For example, 490 lines give 2 × 16 = 32 rows, where progressive rounding
    // gives 31.
    m_nMbHeight =
        (m_bMpeg2 && !m_bProgressiveSequence) ? 2 * ((m_nVerticalSize + 31) / 32) : (m_nVerticalSize + 15) / 16;
    // The coded height may exceed MPEG_MAX_HEIGHT by at most 16 lines.
    if (m_nMbHeight * 16 > MPEG_MAX_HEIGHT + 16)
        return false;
    if (!m_pFramePictures)
        return true;
    // Three stores are set up, all at the coded size.
    for (int i = 0; i < 3; i++)
    {
        CVideoPicture& picture = m_pFramePictures[i];
        picture.SetFormat(DWORD(GetCodedWidth()), DWORD(GetCodedHeight()), kPicYuv420, kPicProgressive);
        PicturePlanes planes;
        picture.GetPlanes(&planes);
        if (!picture.IsValid() || !planes.pY)
        {
            // A failure clears every store, so none is left half set.
            std::memset(m_store, 0, sizeof(m_store));
            return false;
        }
        // The planes are stored in the order Y, V, U.
        m_store[i] = MpegFrameStore{planes.pY, planes.pV, planes.pU};
    }
    return true;
}

// Forgets which stores hold the reference and current pictures, and clears the picture records,
// but leaves the stores themselves allocated. Clearing the pending flag keeps a header read ahead
// from being reported.
void CMpegVideoCore::ResetFrameStores()
{
    m_nForward = m_nBackward = m_nCurrent = -1;
    m_bSecondField = false;
    m_bHeaderPending = false;
    std::memset(&m_recLastDecoded, 0, sizeof(m_recLastDecoded));
    std::memset(&m_recLastReference, 0, sizeof(m_recLastReference));
    std::memset(&m_recPreviousReference, 0, sizeof(m_recPreviousReference));
}
