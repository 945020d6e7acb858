/*
 * Holds the video, audio, sub-picture and multichannel attributes of one domain and moves them
 * between objects and the attribute block layout of an IFO file. ReadIfo and WriteIfo map the
 * fields to fixed offsets. WriteExportIfo also masks reserved bits and cuts menu stream counts,
 * and Store and Load keep the menu flag and a whole block in a project file. m_bMenu sets the
 * sub-picture limit and whether the multichannel bytes are read or written. The free functions
 * name audio codings and turn stream numbers into MPEG stream and substream ids.
 */
#include "DVD/source/StreamSet.h"

#include "DVD/source/IfoView.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/Validator.h"
#include "Shared/source/DvdFormat.h"

#include <cstring>

namespace
{

// Offsets inside an attribute block.
const size_t BLOCK_VIDEO = 0;
// Big-endian count of audio entries; the entries start at 4 and take 8 bytes each.
const size_t BLOCK_AUDIO_COUNT = 2;
const size_t BLOCK_AUDIO = 4;
const size_t BLOCK_AUDIO_ENTRY = 8;
// Big-endian sub-picture count; the entries follow from 86, each the size of
// CSubpictureAttributes::bytes.
const size_t BLOCK_SUBPICTURE_COUNT = 84;
const size_t BLOCK_SUBPICTURE = 86;
// Read and written only for title domains.
const size_t BLOCK_MULTICHANNEL = 280;

// The bits an exported entry keeps; the format reserves the others.
const BYTE kTitleAudioBits[7] = {0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// Menu entries keep fewer bits than title entries, and both masks clear their last byte.
const BYTE kMenuAudioBits[7] = {0xEC, 0xF7, 0xFF, 0xFF, 0x00, 0xFF, 0x00};
const BYTE kSubpictureBits[6] = {0xE3, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
// A multichannel entry: the guide flags of its first five channels, in the
// low bits of its first five bytes.
const BYTE kMultichannelBits[24] = {0x01, 0x01, 0x0F, 0x0F, 0x0F};

// ANDs nBytes bytes of pEntry with the mask, clearing every bit the mask lacks.
void KeepBits(BYTE* pEntry, const BYTE* pBits, size_t nBytes)
{
    for (size_t i = 0; i < nBytes; ++i)
        pEntry[i] &= pBits[i];
}

template <class T>
void CopyEntries(CDvdPtrArray<T>& to, const CDvdPtrArray<T>& from)
{
    // Emptied first so no entry of the old list survives, then sized to match. A null entry in
    // from is not copied.
    to.SetSize(0);
    to.SetSize(from.GetSize());
    for (uint32_t i = 0; i < from.GetSize(); i++)
        if (const T* p = from.GetAt(i))
            to.SetAt(i, new T(*p));
}

} // namespace

int CVideoAttributes::GetWidth() const
{
    static const int widths[4] = {720, 704, 352, 352};
    // Resolutions 0 to 3 give 720, 704, 352 and 352; resolutions 2 and 3 differ only in height.
    return widths[GetResolution()];
}

int CVideoAttributes::GetHeight() const
{
    static const int heights525[4] = {480, 480, 480, 240};
    static const int heights625[4] = {576, 576, 576, 288};
    // Standard 1 takes the 625-line heights and any other value the 525-line ones; for example
    // resolution 3 gives 288 or 240.
    return (GetStandard() == 1 ? heights625 : heights525)[GetResolution()];
}

void CVideoAttributes::SetPictureSize(int nWidth, int nHeight)
{
    // Only 576 and 288 count as 625-line and only 288 and 240 as half height. Widths other than
    // 704 and 352 become resolution 0.
    const bool b625 = nHeight == 576 || nHeight == 288;
    const bool bHalf = nHeight == 288 || nHeight == 240;
    const BYTE nResolution = nWidth == 704 ? 1 : nWidth == 352 ? (bHalf ? 3 : 2) : 0;
    // Only bit 0x10 of byte 0 and bits 3 to 5 of byte 1 change. For example 352 x 288 sets 0x10
    // and resolution 3, which is 0x18 in byte 1.
    bytes[0] = BYTE((bytes[0] & ~0x30) | (b625 ? 0x10 : 0x00));
    bytes[1] = BYTE((bytes[1] & ~0x38) | nResolution << 3);
}

// ---- CStreamSet ----------------------------------------------------------------

CStreamSet::CStreamSet(CDvdObject* pParent, bool bMenu) : CDvdObject(DVDNODE_STREAM_SET, pParent), m_bMenu(bMenu)
{
    // Zeroed so a set that never reads a block holds zero video and multichannel bytes.
    memset(&m_video, 0, sizeof(m_video));
    memset(&m_multichannel, 0, sizeof(m_multichannel));
}

CStreamSet::CStreamSet(const CStreamSet& other, CDvdObject* pParent)
    : CDvdObject(other, pParent), m_bMenu(other.m_bMenu), m_video(other.m_video), m_multichannel(other.m_multichannel)
{
    // The audio and sub-picture entries are duplicated, so the two sets never share an entry
    // object.
    CopyStreams(other);
}

CStreamSet& CStreamSet::operator=(const CStreamSet& other)
{
    if (this == &other)
        return *this;
    CDvdObject::operator=(other);
    m_bMenu = other.m_bMenu;
    m_video = other.m_video;
    m_multichannel = other.m_multichannel;
    CopyStreams(other);
    return *this;
}

void CStreamSet::CopyStreams(const CStreamSet& other)
{
    CopyEntries(m_audio, other.m_audio);
    CopyEntries(m_subpictures, other.m_subpictures);
}

bool CStreamSet::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    return validator.Check(CDvdReference(this, 0, 0), messages);
}

int CStreamSet::GetMaxSubpictureCount() const
{
    return m_bMenu ? MAX_MENU_SUBPICTURE_STREAMS : MAX_SUBPICTURE_STREAMS;
}

void CStreamSet::RemoveAll()
{
    m_audio.RemoveAll();
    m_subpictures.RemoveAll();
}

void CStreamSet::RemoveAudioStream(BYTE i)
{
    m_audio.RemoveAt(i);
    SetModified();
}

void CStreamSet::RemoveSubpictureStream(BYTE i)
{
    m_subpictures.RemoveAt(i);
    SetModified();
}

void CStreamSet::SetSubpictureCount(BYTE n, bool bClearAll)
{
    // More entries than the domain can hold would not fit the IFO block.
    uint32_t count = n;
    if (count > (uint32_t)GetMaxSubpictureCount())
        count = (uint32_t)GetMaxSubpictureCount();
    // bClearAll is passed to SetSize. The loop then fills any empty slot with default attributes,
    // so every index below count has an entry.
    m_subpictures.SetSize(count, bClearAll);
    for (uint32_t i = 0; i < count; i++)
        if (!m_subpictures.GetAt(i))
            m_subpictures.SetAt(i, new CSubpictureAttributes());
    SetModified();
}

bool CStreamSet::ReadIfo(const BYTE* pBlock, bool bMenu)
{
    m_bMenu = bMenu;
    // The old entries go before reading. A count over its limit returns false with the video bytes
    // already taken, and for the sub-picture count the audio entries too.
    RemoveAll();
    memcpy(m_video.bytes, pBlock + BLOCK_VIDEO, sizeof(m_video.bytes));

    WORD nAudio = GetBE16(pBlock + BLOCK_AUDIO_COUNT);
    if (nAudio > MAX_AUDIO_STREAMS)
        return false;
    for (WORD i = 0; i < nAudio; i++)
    {
        CAudioAttributes* p = new CAudioAttributes;
        memcpy(p->bytes, pBlock + BLOCK_AUDIO + BLOCK_AUDIO_ENTRY * i, sizeof(p->bytes));
        m_audio.Add(p);
    }

    WORD nSubpictures = GetBE16(pBlock + BLOCK_SUBPICTURE_COUNT);
    if (nSubpictures > GetMaxSubpictureCount())
        return false;
    for (WORD i = 0; i < nSubpictures; i++)
    {
        CSubpictureAttributes* p = new CSubpictureAttributes;
        memcpy(p->bytes, pBlock + BLOCK_SUBPICTURE + sizeof(p->bytes) * i, sizeof(p->bytes));
        m_subpictures.Add(p);
    }

    // For a menu, m_multichannel keeps whatever it held before.
    if (!m_bMenu)
        memcpy(m_multichannel.bytes, pBlock + BLOCK_MULTICHANNEL, sizeof(m_multichannel.bytes));
    return true;
}

void CStreamSet::WriteIfo(BYTE* pBlock) const
{
    memcpy(pBlock + BLOCK_VIDEO, m_video.bytes, sizeof(m_video.bytes));
    // Counts come from the list sizes; a null entry leaves its slot in pBlock untouched.
    PutBE16(pBlock + BLOCK_AUDIO_COUNT, (WORD)m_audio.GetSize());
    for (uint32_t i = 0; i < m_audio.GetSize(); i++)
        if (const CAudioAttributes* p = m_audio.GetAt(i))
            memcpy(pBlock + BLOCK_AUDIO + BLOCK_AUDIO_ENTRY * i, p->bytes, sizeof(p->bytes));
    PutBE16(pBlock + BLOCK_SUBPICTURE_COUNT, (WORD)m_subpictures.GetSize());
    for (uint32_t i = 0; i < m_subpictures.GetSize(); i++)
        if (const CSubpictureAttributes* p = m_subpictures.GetAt(i))
            memcpy(pBlock + BLOCK_SUBPICTURE + sizeof(p->bytes) * i, p->bytes, sizeof(p->bytes));
    if (!m_bMenu)
        memcpy(pBlock + BLOCK_MULTICHANNEL, m_multichannel.bytes, sizeof(m_multichannel.bytes));
}

void CStreamSet::WriteExportIfo(BYTE* pBlock) const
{
    // Masks the bytes that WriteIfo has just written, entry by entry.
    WriteIfo(pBlock);
    for (uint32_t i = 0; i < m_audio.GetSize(); i++)
        KeepBits(pBlock + BLOCK_AUDIO + BLOCK_AUDIO_ENTRY * i, m_bMenu ? kMenuAudioBits : kTitleAudioBits,
                 sizeof(kTitleAudioBits));
    for (uint32_t i = 0; i < m_subpictures.GetSize(); i++)
        KeepBits(pBlock + BLOCK_SUBPICTURE + sizeof(kSubpictureBits) * i, kSubpictureBits, sizeof(kSubpictureBits));
    // The multichannel area is masked in 24-byte entries, as many as fit in m_multichannel.bytes,
    // and only for titles.
    for (size_t i = 0; !m_bMenu && i < sizeof(m_multichannel.bytes) / sizeof(kMultichannelBits); i++)
        KeepBits(pBlock + BLOCK_MULTICHANNEL + sizeof(kMultichannelBits) * i, kMultichannelBits,
                 sizeof(kMultichannelBits));
    if (!m_bMenu)
        return;
    // A damaged menu header can list more; the entries beyond the first
    // stay 0 like the reserved bytes around them.
    if (m_audio.GetSize() > uint32_t(MAX_EXPORTED_MENU_STREAMS))
    {
        PutBE16(pBlock + BLOCK_AUDIO_COUNT, WORD(MAX_EXPORTED_MENU_STREAMS));
        memset(pBlock + BLOCK_AUDIO + BLOCK_AUDIO_ENTRY * MAX_EXPORTED_MENU_STREAMS, 0,
               BLOCK_AUDIO_ENTRY * (m_audio.GetSize() - MAX_EXPORTED_MENU_STREAMS));
    }
    if (m_subpictures.GetSize() > uint32_t(MAX_EXPORTED_MENU_STREAMS))
    {
        PutBE16(pBlock + BLOCK_SUBPICTURE_COUNT, WORD(MAX_EXPORTED_MENU_STREAMS));
        memset(pBlock + BLOCK_SUBPICTURE + sizeof(kSubpictureBits) * MAX_EXPORTED_MENU_STREAMS, 0,
               sizeof(kSubpictureBits) * (m_subpictures.GetSize() - MAX_EXPORTED_MENU_STREAMS));
    }
}

bool CStreamSet::IsCutForExport() const
{
    // True exactly when WriteExportIfo would lower a count.
    return m_bMenu && (m_audio.GetSize() > uint32_t(MAX_EXPORTED_MENU_STREAMS) ||
                       m_subpictures.GetSize() > uint32_t(MAX_EXPORTED_MENU_STREAMS));
}

bool CStreamSet::Store(CProjectWriter& writer) const
{
    // Zeroed so the bytes that WriteIfo skips are stored as 0.
    BYTE block[STREAM_BLOCK_SIZE] = {};
    WriteIfo(block);
    // The menu flag goes first, and Load reads it back before the block in the same order.
    WriteByte(writer, m_bMenu ? 1 : 0);
    TransferBytes(writer, block, sizeof(block));
    return writer.IsOk();
}

bool CStreamSet::Load(CProjectReader& reader)
{
    BYTE bMenu = 0;
    // Bytes a short read leaves unread are taken as 0, not as whatever the
    // stack held.
    BYTE block[STREAM_BLOCK_SIZE] = {};
    ReadByte(reader, bMenu);
    TransferBytes(reader, block, sizeof(block));
    // The flag read from the stream decides how the block is parsed.
    ReadIfo(block, bMenu != 0);
    return true;
}

bool CStreamSet::Equals(const CStreamSet& other) const
{
    // Compares the video bytes and each audio and sub-picture entry; m_bMenu and the multichannel
    // bytes are not compared, and a null entry equals only a null one.
    if (memcmp(m_video.bytes, other.m_video.bytes, sizeof(m_video.bytes)) != 0)
        return false;
    if (m_audio.GetSize() != other.m_audio.GetSize() || m_subpictures.GetSize() != other.m_subpictures.GetSize())
        return false;
    for (uint32_t i = 0; i < m_audio.GetSize(); i++)
    {
        const CAudioAttributes* a = m_audio.GetAt(i);
        const CAudioAttributes* b = other.m_audio.GetAt(i);
        if (!a || !b ? a != b : memcmp(a->bytes, b->bytes, sizeof(a->bytes)) != 0)
            return false;
    }
    for (uint32_t i = 0; i < m_subpictures.GetSize(); i++)
    {
        const CSubpictureAttributes* a = m_subpictures.GetAt(i);
        const CSubpictureAttributes* b = other.m_subpictures.GetAt(i);
        if (!a || !b ? a != b : memcmp(a->bytes, b->bytes, sizeof(a->bytes)) != 0)
            return false;
    }
    return true;
}

// ---- Texts and ids -------------------------------------------------------------

const char* GetAudioCodingName(BYTE nCodingMode)
{
    // Codings 1 and 5, and any value from 8 up, have no name.
    static const char* const names[8] = {"AC3", "", "Mpeg-1", "Mpeg-2ext", "LPCM", "", "DTS", "SDDS"};
    return nCodingMode < 8 ? names[nCodingMode] : "";
}

BYTE GetAudioStreamId(BYTE nCodingMode, BYTE nStream)
{
    switch (nCodingMode)
    {
    case AUDIO_CODING_AC3:
    case AUDIO_CODING_LPCM:
    case AUDIO_CODING_DTS:
    // These codings share MPEG private stream 1 and are told apart by substream id.
    case AUDIO_CODING_SDDS: return 0xBD;
    // For example MPEG-1 stream 2 is 0xC2; an unknown coding gives 0.
    case AUDIO_CODING_MPEG1: return (BYTE)(0xC0 + nStream);
    case AUDIO_CODING_MPEG2EXT: return (BYTE)(0xD0 + nStream);
    default: return 0;
    }
}

// The sums wrap in 8 bits: the editor's "no stream" (255) names no stream.
// DTS and SDDS numbers above 7 would wrap onto another format's streams
// (255 onto AC-3 stream 7 and DTS stream 7), so they name none at all.
BYTE GetAudioSubstreamId(BYTE nCodingMode, BYTE nStream)
{
    const BYTE kNoSubstream = 0xFF;
    switch (nCodingMode)
    {
    // AC-3 stream 1 is 0x81 and DTS stream 3 is 0x8B; LPCM stream numbers are not limited.
    case AUDIO_CODING_AC3: return (BYTE)(0x80 + nStream);
    case AUDIO_CODING_LPCM: return (BYTE)(0xA0 + nStream);
    case AUDIO_CODING_DTS: return nStream < 8 ? (BYTE)(0x88 + nStream) : kNoSubstream;
    case AUDIO_CODING_SDDS: return nStream < 8 ? (BYTE)(0x90 + nStream) : kNoSubstream;
    default: return 0;
    }
}

CString FormatAudioStreamId(BYTE nCodingMode, BYTE nStream)
{
    CString text;
    // MPEG audio has its own stream id, as in "0xC2". The other codings print private stream 1 and
    // the substream, as in "0xBD:0x81" for AC-3 stream 1.
    if (nCodingMode == AUDIO_CODING_MPEG1 || nCodingMode == AUDIO_CODING_MPEG2EXT)
        text.Format("0x%02X", GetAudioStreamId(nCodingMode, nStream));
    else
        text.Format("0xBD:0x%02X", GetAudioSubstreamId(nCodingMode, nStream));
    return text;
}

BYTE GetSubpictureSubstreamId(BYTE nStream)
{
    // Stream 0 is 0x20 and stream 31 is 0x3F; the sum wraps in 8 bits like the audio ones.
    return (BYTE)(0x20 + nStream);
}

CString FormatSubpictureStreamId(BYTE nStream)
{
    CString text;
    text.Format("0xBD:0x%02X", GetSubpictureSubstreamId(nStream));
    return text;
}

const char* GetAudioCodeExtensionText(BYTE nCode)
{
    switch (nCode)
    {
    // Codes above 4 have no text.
    case 0: return "not specified";
    case 1: return "normal";
    case 2: return "for visually impaired";
    case 3: return "director comments";
    case 4: return "alternate director comments";
    default: return "";
    }
}

const char* GetSubpictureCodeExtensionText(BYTE nCode)
{
    switch (nCode)
    {
    // Codes without a case, such as 4 or 8, give an empty text.
    case 0: return "not specified";
    case 1: return "normal";
    case 2: return "large";
    case 3: return "children";
    case 5: return "normal captions";
    case 6: return "large captions";
    case 7: return "childrens captions";
    case 9: return "forced";
    case 13: return "director comments";
    case 14: return "large director comments";
    case 15: return "director comments for children";
    default: return "";
    }
}
