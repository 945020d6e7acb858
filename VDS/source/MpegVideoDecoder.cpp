// The video decoder object: demultiplexing, decoding order to display order,
// field assembly, time stamps and sub-pictures.
#include "VDS/source/MpegVideoDecoder.h"
#include "VDS/source/Idct.h"

#include <algorithm>
#include <cstring>

namespace
{
// Frames per second by frame_rate_code; 0 for the reserved codes.
double FrameRate(int code)
{
    switch (code)
    {
    case 1: return 24000.0 / 1001.0;
    case 2: return 24.0;
    case 3: return 25.0;
    case 4: return 30000.0 / 1001.0;
    case 5: return 30.0;
    case 6: return 50.0;
    case 7: return 60000.0 / 1001.0;
    case 8: return 60.0;
    default: return 0.0;
    }
}

const uint64_t kTicksPerMillisecond = 27000;

const int kMostReferenceFetches = 6;

// A time on the demultiplexer's time line, which starts at the first clock
// reference read: a packet stamped before it has a negative time, held in
// the unsigned field. Such a time counts as the start of the time line.
uint64_t OnTimeLine(uint64_t time)
{
    return int64_t(time) < 0 ? 0 : time;
}

// Packets read while it lives are read as they are, on no time line.
class SearchScope
{
public:
    explicit SearchScope(bool& searching) : m_searching(searching), m_outer(searching) { m_searching = true; }
    ~SearchScope() { m_searching = m_outer; }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;

private:
    bool& m_searching;
    bool m_outer;
};
}

CMpegVideoDecoder::CMpegVideoDecoder() : m_pOutput(nullptr), m_pNextOutput(nullptr)
{
    m_sectorBuffer.reset(new BYTE[CPsDemuxer::kSectorSize]);
    m_demux.SetSectorBuffer(m_sectorBuffer.get());
    SetFramePictures(m_reference);
    Reset();
}

CMpegVideoDecoder::~CMpegVideoDecoder()
{
    ForgetHeldPictures();
}

void CMpegVideoDecoder::ForgetHeldPictures()
{
    if (m_pOutput)
        m_pOutput->Release();
    if (m_pNextOutput)
        m_pNextOutput->Release();
    m_pOutput = m_pNextOutput = nullptr;
}

void CMpegVideoDecoder::Reset()
{
    kx::ScopedLock lock(m_stateLock);
    ForgetHeldPictures();
    m_pool.reset();
    for (CVideoPicture& picture : m_reference)
        picture.SetFormat(0, 0, kPicYuv420, kPicProgressive);
    // Nothing of the last cell's sequence stays for the next one.
    ResetDecoding();
    std::memset(&m_packet, 0, sizeof(m_packet));
    std::memset(&m_display, 0, sizeof(m_display));
    m_nVideoStreamId = kPsFirstVideoStream;
    m_nSubStream = 0xFF;
    m_dFrameRate = m_dFramePeriod = 0;
    m_nCodedWidth = m_nCodedHeight = 0;
    m_qwStreamSize = 0;
    m_pDisplayFrame = nullptr;
    m_bSecondFieldPending = false;
    m_qwPicturePosition = 0;
    m_qwClock = 0;
    m_bPositioned = false;
    m_bCarryParity = true;
    m_bFilm = false;
    m_bFlushed = false;
    m_nReferenceFetches = 0;
    m_bFetchReferences = m_bReferencesMissing = false;
    m_pPayload = nullptr;
    m_nPayloadConsumed = m_nPayloadLength = m_nPayloadBehind = 0;
    m_qwSavedPosition = m_qwPreviousPayloadEnd = 0;
    m_nParseState = 2;
    m_bSearching = false;
    m_qwBackPacket = m_qwBackPayloadStart = m_nBackHistory = 0;
    m_pBackPayload = nullptr;
    m_nBackLength = m_nBackIndex = 0;
    m_nBackSeen = 0;
    for (int i = 0; i < 3; i++)
        m_bBeforeStart[i] = m_bComplete[i] = false;
    std::memset(m_places, 0, sizeof(m_places));
    m_subpicture.Clear();
    m_nSubpictureStream = -1;
    m_nSubpictureStreamId = kPsPrivateStream1;
    std::memset(m_palette, 0, sizeof(m_palette));
    // The sub-picture reader holds a clone of the last cell's stream, which
    // may keep the cell's VOB set alive: nothing of a closed cell stays.
    m_subDemux.Attach(nullptr);
    m_subSource.reset();
    m_bSubpicturesEnded = false;
    m_qwSubpictureClock = 0;
}

bool CMpegVideoDecoder::Init(const MpegVideoInitAttributes& attributes)
{
    kx::ScopedLock lock(m_stateLock);
    Reset();
    m_nCodedWidth = m_nCodedHeight = 0;
    m_qwPicturePosition = 0;
    kx::ScopedLock demuxLock(m_demux.GetLock());
    if (!m_demux.Attach(attributes.pStream))
        return false;
    m_nVideoStreamId = attributes.nVideoStreamId;
    m_nSubStream = attributes.nSubStream;
    m_nSubpictureStream = attributes.nSubpictureStream;
    m_nSubpictureStreamId = kPsPrivateStream1;

    // The first sequence header and the first picture header after it.
    RestartBits(nullptr, 0, 0);
    for (;;)
    {
        NextStartCode();
        uint32_t code = ShowBits();
        if (code == 0x1B3)
            break;
        if (code == 0x1B7)
        {
            m_demux.Attach(nullptr);
            return false;
        }
        FlushBits(8);
    }
    // The frame stores: the three reference pictures at the coded size.
    if (GetHeader() != 1 || !AllocateFrameStores())
    {
        m_demux.Attach(nullptr);
        return false;
    }
    m_nCodedWidth = GetCodedWidth();
    m_nCodedHeight = GetCodedHeight();
    for (CVideoPicture& reference : m_reference)
    {
        // Pictures that are never decoded show black rather than old memory.
        PicturePlanes planes;
        reference.GetPlanes(&planes);
        std::memset(planes.pY, 16, size_t(m_nCodedWidth) * m_nCodedHeight);
        std::memset(planes.pU, 128, size_t(planes.chromaWidth) * planes.chromaHeight);
        std::memset(planes.pV, 128, size_t(planes.chromaWidth) * planes.chromaHeight);
    }
    m_dFrameRate = FrameRate(m_nFrameRateCode);
    m_dFramePeriod = m_dFrameRate > 0 ? 1.0 / m_dFrameRate : 0.0;

    ReadFrom(0, true);
    ResetFrameStores();
    m_pool.reset(new CPicturePool(DWORD(m_nCodedWidth), DWORD(m_nCodedHeight), kPicYuv420, 3));
    m_qwStreamSize = m_demux.GetSize();
    std::memcpy(m_palette, attributes.palette, sizeof(m_palette));
    SetIdct(g_pfnIdct);
    return true;
}

uint32_t SubpictureTime(uint64_t presentationTime)
{
    if (presentationTime == 0)
        return 0;
    // At the start of the time line, or before it, a packet is due at once:
    // its first millisecond, since time 0 would mean a packet without one.
    return std::max<uint32_t>(uint32_t(OnTimeLine(presentationTime) / kTicksPerMillisecond), 1);
}

bool CMpegVideoDecoder::Start(bool bFilm, bool bSeek, uint64_t position)
{
    kx::ScopedLock lock(m_demux.GetLock());
    if (!IsOpen())
        return false;
    m_bSecondFieldPending = false;
    // A start without a stop before it gives the pictures held back to the pool.
    ForgetHeldPictures();
    m_bCarryParity = true;
    m_qwClock = 0;
    m_bFilm = bFilm && (m_nFrameRateCode == 4 || m_nFrameRateCode == 5);
    SetIdct(g_pfnIdct);
    m_recLastDecoded = MpegPictureRecord();
    m_nReferenceFetches = 0;
    for (bool& before : m_bBeforeStart)
        before = bSeek;
    // Without a seek the first picture's references are fetched by the
    // first decode step, from where the reader stands.
    m_bFetchReferences = !bSeek;
    m_bReferencesMissing = false;
    if (!bSeek)
    {
        m_bPositioned = false;
    }
    else
    {
        m_demux.Seek(position);
        m_qwSavedPosition = position;
        m_nParseState = 0;
        // The picture before the first one at or after the position is
        // decoded with its references: the stores the pictures after the
        // position predict from. What comes before the position is not
        // shown.
        m_bFlushed = false;
        ResetFrameStores();
        for (bool& complete : m_bComplete)
            complete = false;
        const DWORD anyType = 1u << MPEG_PICTURE_I | 1u << MPEG_PICTURE_P | 1u << MPEG_PICTURE_B;
        uint64_t next = 0, previous = 0;
        int type = 0;
        if (FindPicture(anyType, true, true, position, &next, &type) &&
            FindPicture(anyType, false, true, next, &previous, &type))
        {
            SearchScope search(m_bSearching);
            FetchReferences(previous, type, nullptr);
            if (DecodeFetched(previous))
                NoteDecoded(type);
        }
        // The references were read on no time line: the pictures shown
        // after them take the clock.
        m_recLastReference.nPts = m_recLastReference.nScr = 0;
        m_recPreviousReference.nPts = m_recPreviousReference.nScr = 0;
        m_packet.presentationTime = m_packet.clockReference = 0;
        // Time stamps count from the first packet read after the position.
        m_bPositioned = true;
        ReadFrom(position, true);
        m_qwPicturePosition = position;
    }
    kx::ScopedLock stateLock(m_stateLock);
    if (bSeek)
        OpenSubpictureReader(position);
    if (m_nSubpictureStream >= 0)
        m_subpicture.SetPalette(m_palette);
    return true;
}

int CMpegVideoDecoder::Stop()
{
    kx::ScopedLock lock(m_demux.GetLock());
    kx::ScopedLock stateLock(m_stateLock);
    ForgetHeldPictures();
    m_subpicture.Clear();
    return 0;
}

uint64_t CMpegVideoDecoder::GetPosition()
{
    kx::ScopedLock lock(m_demux.GetLock());
    // A picture that starts in the packet before the current one: its
    // bytes there end at that packet's payload end, not at the headers of
    // the current packet in between.
    if (m_nPayloadBehind)
        return m_qwPreviousPayloadEnd - m_nPayloadBehind;
    const uint64_t source = m_nParseState == 0 ? m_qwSavedPosition : m_demux.GetPosition();
    const size_t left = m_nPayloadLength - m_nPayloadConsumed;
    return source > left ? source - left : 0;
}

// The cursor follows the reader once a picture is decoded, so that the
// position points at the first byte of the next picture.
void CMpegVideoDecoder::SetCursorToReader()
{
    const ptrdiff_t at = GetBufferPosition();
    m_nPayloadConsumed = at > 0 ? std::min(size_t(at), m_nPayloadLength) : 0;
    m_nPayloadBehind = at < 0 ? size_t(-at) : 0;
}

// The cell position of a byte of the reader: offset bytes into the payload
// of buffer serial; an offset below 0 counts back through the payloads of
// the buffers before, whose ends are the ends of their packets (not through
// the packet headers between).
uint64_t CMpegVideoDecoder::PlaceInCell(uint64_t serial, ptrdiff_t offset) const
{
    for (size_t back = 1; offset < 0 && back < sizeof(m_places) / sizeof(m_places[0]); back++)
    {
        serial--;
        offset += ptrdiff_t(m_places[serial % 4].nLength);
    }
    const PacketPlace& place = m_places[serial % 4];
    int64_t position = int64_t(place.qwEnd - place.nLength) + offset;
    return position > 0 ? uint64_t(position) : 0;
}

bool CMpegVideoDecoder::SetSubpictureStream(int nSubStreamId)
{
    kx::ScopedLock lock(m_stateLock);
    if (m_nSubpictureStream >= 0)
        m_subpicture.Clear();
    m_nSubpictureStream = nSubStreamId;
    if (nSubStreamId >= 0)
        m_subpicture.SetPalette(m_palette);
    return true;
}

bool CMpegVideoDecoder::ReadVideoData(const uint8_t** ppData, size_t* pnLength)
{
    if (m_nParseState == 0)
        m_demux.Seek(m_qwSavedPosition);
    const uint64_t payloadEnd = m_nParseState == 1 ? m_demux.GetPosition() : m_qwSavedPosition;
    const BYTE* payload = nullptr;
    bool read = false;
    {
        kx::ScopedLock lock(m_stateLock);
        do
        {
            read =
                m_bSearching ? m_demux.ReadPacket(&payload, &m_packet) : m_demux.ReadTimedPacket(&payload, &m_packet);
        } while (read && m_packet.streamId != m_nVideoStreamId);
    }
    if (!read)
        return false;
    m_qwPreviousPayloadEnd = payloadEnd;
    m_nPayloadBehind = 0;
    m_nPacketPts = m_packet.presentationTime;
    m_nPacketScr = m_packet.clockReference;
    // The serial this buffer gets once the reader takes it.
    PacketPlace& place = m_places[(m_nBufferSerial + 1) % 4];
    place.qwEnd = m_demux.GetPosition();
    place.nLength = m_packet.payloadLength;
    m_pPayload = payload;
    m_nPayloadLength = m_nPayloadConsumed = m_packet.payloadLength;
    m_nParseState = 1;
    *ppData = payload;
    *pnLength = m_packet.payloadLength;
    return true;
}

void CMpegVideoDecoder::OpenSubpictureReader(uint64_t position)
{
    m_subDemux.Attach(nullptr);
    m_subSource.reset();
    m_bSubpicturesEnded = false;
    m_qwSubpictureClock = 0;
    CByteStream* source = m_demux.GetSource();
    if (!source)
        return;
    m_subSource.reset(source->Clone(0));
    if (!m_subSource || !m_subDemux.Attach(m_subSource.get()))
        return;
    m_subDemux.Seek(position);
    m_subDemux.Reset();
}

void CMpegVideoDecoder::ReadSubpictures(uint64_t qwUntil)
{
    // Sub-picture packets are multiplexed close to the time they are shown,
    // well after the video of that time; a reader of their own takes every
    // packet whose clock reference has come before the picture's time.
    const BYTE* payload = nullptr;
    CPsPacketInfo info;
    while (!m_bSubpicturesEnded && m_subSource && m_qwSubpictureClock <= qwUntil)
    {
        if (!m_subDemux.ReadTimedPacket(&payload, &info))
        {
            m_bSubpicturesEnded = true;
            break;
        }
        m_qwSubpictureClock = info.clockReference;
        if (info.streamId == m_nSubpictureStreamId && info.subStreamId == DWORD(m_nSubpictureStream))
        {
            m_subpicture.AddPacket(payload, info.payloadLength, SubpictureTime(info.presentationTime));
        }
    }
}

void CMpegVideoDecoder::ReadFrom(uint64_t position, bool bNewTimeLine)
{
    m_demux.Seek(position);
    m_qwSavedPosition = position;
    m_nParseState = 0;
    m_nPayloadConsumed = m_nPayloadLength = m_nPayloadBehind = 0;
    if (bNewTimeLine)
        m_demux.Reset();
    RestartBits(nullptr, 0, 0);
    SetCursorToReader();
}

// Through the pack at or before the position to the video packet that holds
// it (or the first one after it), and into its payload; that packet's time
// stamp stays for a picture that starts there.
void CMpegVideoDecoder::ReadAt(uint64_t position)
{
    m_qwSavedPosition = m_demux.SeekToPack(position);
    m_nParseState = 0;
    m_nPayloadConsumed = m_nPayloadLength = m_nPayloadBehind = 0;
    m_demux.Reset();
    const uint8_t* data = nullptr;
    size_t length = 0;
    while (ReadVideoData(&data, &length))
    {
        const uint64_t end = m_demux.GetPosition();
        if (length == 0 || end <= position)
            continue;
        const uint64_t start = end - length;
        const uint64_t pts = m_nPacketPts, scr = m_nPacketScr;
        const size_t offset = position > start ? size_t(position - start) : 0;
        // Near the payload's end the reader's window reaches into the next
        // packet already: the packet's times are then those of the packet
        // before, and the cursor counts back from its end.
        const uint64_t serial = m_nBufferSerial + 1;
        RestartBits(data, length, offset);
        if (m_nBufferSerial == serial)
        {
            m_nPacketPts = pts;
            m_nPacketScr = scr;
        }
        else
        {
            m_nPreviousPacketPts = pts;
            m_nPreviousPacketScr = scr;
        }
        SetCursorToReader();
        return;
    }
    RestartBits(nullptr, 0, 0); // the end of the data
}

// Where the picture whose header was read last starts in the cell.
uint64_t CMpegVideoDecoder::GetPictureStart() const
{
    return PlaceInCell(m_nPictureStartSerial, m_nPictureStartOffset);
}

// The picture search: the nearest picture that starts at or after a cell
// position (forward) or before it (backward) and whose type is in the mask
// (bit 1 << type). Only picture start codes are looked for, with the
// temporal_reference and picture_coding_type after each; backward the video
// is read a byte at a time from the end. With the field-pair option the two
// fields of a frame count as one picture of the type of the field met first:
// forward the fields of one temporal_reference; backward any field and the
// one before it, the pair found at its first field in stream order (from
// its second one, decoding would pair it with the next frame's first field).
// The reader ends at the start code of the result; the frame stores are left
// as they are.
bool CMpegVideoDecoder::FindPicture(DWORD typeMask, bool forward, bool fieldPair, uint64_t from, uint64_t* position,
                                    int* type)
{
    kx::ScopedLock lock(m_demux.GetLock());
    SearchScope search(m_bSearching);
    if (forward)
        ReadAt(from);
    else if (!OpenBackward(from))
        return false;
    struct
    {
        uint64_t position;
        int type;
        int temporalReference;
    } remembered = {};
    bool pending = false;
    uint64_t at = 0;
    int temporalReference = 0, codingType = 0;
    while (forward ? NextPictureStart(&at, &temporalReference, &codingType)
                   : PreviousPictureStart(&at, &temporalReference, &codingType))
    {
        int structure = MPEG_FRAME_PICTURE;
        if (fieldPair)
            structure = forward ? ReadPictureStructure(codingType) : ReadPictureStructureAt(at, codingType);
        const bool field = structure == MPEG_TOP_FIELD || structure == MPEG_BOTTOM_FIELD;
        if (field && (!pending || (forward && temporalReference != remembered.temporalReference)))
        {
            remembered = {at, codingType, temporalReference};
            pending = true;
            continue;
        }
        if (field)
        {
            codingType = remembered.type;
            if (forward)
                at = remembered.position;
        }
        pending = false;
        if (typeMask & (1u << codingType))
        {
            *position = at;
            *type = codingType;
            ReadAt(at);
            return true;
        }
    }
    return false;
}

// The next picture start code of the reader: where it starts, and the
// temporal_reference and picture_coding_type after it; false at the end of
// the data.
bool CMpegVideoDecoder::NextPictureStart(uint64_t* at, int* temporalReference, int* type)
{
    for (;;)
    {
        NextStartCode();
        const uint32_t code = ShowBits();
        if (code == 0x1B7 && IsEndOfData())
            return false;
        if (code != 0x100)
        {
            FlushBits(32);
            continue;
        }
        *at = PlaceInCell(m_nBufferSerial, GetBufferPosition());
        FlushBits(32);
        *temporalReference = int(GetBits(10));
        *type = int(GetBits(3));
        return true;
    }
}

// After a picture header's picture_coding_type: passes the rest of the
// header and reads the next start code; the picture_structure of a picture
// coding extension there, else a frame picture (MPEG-1).
int CMpegVideoDecoder::ReadPictureStructure(int type)
{
    FlushBits(16); // vbv_delay
    if (type == MPEG_PICTURE_P || type == MPEG_PICTURE_B)
        FlushBits(4);
    if (type == MPEG_PICTURE_B)
        FlushBits(4);
    while (GetBits(1))
        FlushBits(8);
    NextStartCode();
    if (ShowBits() != 0x1B5 || IsEndOfData())
        return MPEG_FRAME_PICTURE;
    FlushBits(32);
    if (PeekBits(4) != 8)
        return MPEG_FRAME_PICTURE;
    FlushBits(4 + 16 + 2); // the identifier, f_code[2][2], intra_dc_precision
    return int(GetBits(2));
}

// The picture_structure of the picture whose start code the backward reader
// found, read forward from there; the backward reader goes on where it stood.
int CMpegVideoDecoder::ReadPictureStructureAt(uint64_t at, int type)
{
    ReadAt(at);
    FlushBits(32 + 10 + 3);
    const int structure = ReadPictureStructure(type);
    if (!ReadBackwardPacket(m_qwBackPacket))
        m_nBackIndex = 0;
    return structure;
}

// The backward byte reader at a cell position: the first byte it gives is
// the last byte of the video stream before it.
bool CMpegVideoDecoder::OpenBackward(uint64_t from)
{
    m_nBackHistory = 0;
    m_nBackSeen = 0;
    m_demux.Seek(from);
    if (!m_demux.SeekToPreviousPacket(m_nVideoStreamId) || !ReadBackwardPacket(m_demux.GetPosition()))
        return false;
    m_nBackIndex =
        from > m_qwBackPayloadStart ? size_t(std::min<uint64_t>(from - m_qwBackPayloadStart, m_nBackLength)) : 0;
    return true;
}

// The video packet whose start code is at a position, for the backward
// reader.
bool CMpegVideoDecoder::ReadBackwardPacket(uint64_t packet)
{
    m_demux.Seek(packet);
    const BYTE* payload = nullptr;
    CPsPacketInfo info;
    if (!m_demux.ReadPacket(&payload, &info) || info.streamId != m_nVideoStreamId)
        return false;
    m_qwBackPacket = packet;
    m_pBackPayload = payload;
    m_nBackLength = info.payloadLength;
    m_qwBackPayloadStart = m_demux.GetPosition() - info.payloadLength;
    return true;
}

// The video byte before the last one given and its cell position, reading
// the video packets before through the demultiplexer; false at the
// beginning of the data.
bool CMpegVideoDecoder::PreviousVideoByte(BYTE* value, uint64_t* at)
{
    while (m_nBackIndex == 0)
    {
        m_demux.Seek(m_qwBackPacket);
        if (!m_demux.SeekToPreviousPacket(m_nVideoStreamId) || !ReadBackwardPacket(m_demux.GetPosition()))
            return false;
        m_nBackIndex = m_nBackLength;
    }
    m_nBackIndex--;
    *value = m_pBackPayload[m_nBackIndex];
    *at = m_qwBackPayloadStart + m_nBackIndex;
    return true;
}

// The picture start code before the last one the backward reader found, as
// NextPictureStart gives it.
bool CMpegVideoDecoder::PreviousPictureStart(uint64_t* at, int* temporalReference, int* type)
{
    BYTE value = 0;
    uint64_t position = 0;
    while (PreviousVideoByte(&value, &position))
    {
        // Six bytes in stream order, the one just read the first: a start
        // code and the two bytes of the header after it.
        m_nBackHistory = m_nBackHistory >> 8 | uint64_t(value) << 40;
        if (m_nBackSeen < 6)
            m_nBackSeen++;
        if (m_nBackSeen < 6 || (m_nBackHistory >> 16) != 0x100)
            continue;
        *at = position;
        *temporalReference = int(m_nBackHistory >> 6 & 0x3FF);
        *type = int(m_nBackHistory >> 3 & 7);
        return true;
    }
    return false;
}

// The references of the picture at a position, each decoded from its own
// start on the stores as they stand: the nearest earlier I or P picture, for
// a B picture the two nearest. They are approximations where they predict
// from earlier pictures themselves, up to the next I picture; a seek thereby
// decodes a few pictures, not the chain back to an I picture. A search
// fetches at most six references for B pictures; then the counter starts
// again and the B picture goes without them. Whether every reference was
// found (not so for the first I picture of a cell); how many, in fetched.
bool CMpegVideoDecoder::FetchReferences(uint64_t position, int type, int* fetched)
{
    const bool bidirectional = type == MPEG_PICTURE_B;
    if (bidirectional && m_nReferenceFetches >= kMostReferenceFetches)
    {
        m_nReferenceFetches = 0;
        return true;
    }
    const DWORD references = 1u << MPEG_PICTURE_I | 1u << MPEG_PICTURE_P;
    const int wanted = bidirectional ? 2 : 1;
    uint64_t found[2] = {};
    int count = 0, foundType = 0;
    for (uint64_t from = position;
         count < wanted && FindPicture(references, false, true, from, &found[count], &foundType);)
        from = found[count++];
    if (fetched)
        *fetched = count;
    for (int i = count; i-- > 0;)
    {
        if (DecodeFetched(found[i]))
            m_bComplete[GetDecodedStore()] = true;
        if (bidirectional)
            m_nReferenceFetches++;
    }
    return count == wanted;
}

// Decodes the picture that starts at a position, the reader placed exactly
// there; false when no picture header follows.
bool CMpegVideoDecoder::DecodeFetched(uint64_t position)
{
    ReadAt(position);
    if (GetHeader() != 1)
        return false;
    DecodePicture();
    SetCursorToReader();
    return GetDecodedStore() >= 0;
}

// The references of a picture that follows one decoded without all of its
// own (the first pictures of a cell): its nearest earlier I and P pictures
// are the ones just decoded, which the stores hold; read again from their
// starts, they would restart the time line that the pictures are stamped
// on. They count as fetches all the same; whether both (for a B picture)
// or the one are there.
bool CMpegVideoDecoder::ReferencesDecoded(int type)
{
    const bool bidirectional = type == MPEG_PICTURE_B;
    if (bidirectional && m_nReferenceFetches >= kMostReferenceFetches)
    {
        m_nReferenceFetches = 0;
        return true;
    }
    const int present = (GetNewestReference() >= 0 ? 1 : 0) + (bidirectional && GetOlderReference() >= 0 ? 1 : 0);
    if (bidirectional)
        m_nReferenceFetches += present;
    return present == (bidirectional ? 2 : 1);
}

// Whether the picture just decoded had every reference it predicts from: an
// I picture needs none, a P picture the reference before it, a B picture
// both, or in a closed group of pictures only the newer one.
void CMpegVideoDecoder::NoteDecoded(int type)
{
    const int store = GetDecodedStore();
    if (store < 0)
        return;
    auto complete = [this](int reference) { return reference >= 0 && m_bComplete[reference]; };
    const bool older = complete(GetOlderReference()), newer = complete(GetNewestReference());
    if (type == MPEG_PICTURE_B)
        m_bComplete[store] = newer && (older || m_bClosedGop);
    else if (type == MPEG_PICTURE_P)
        m_bComplete[store] = older;
    else
        m_bComplete[store] = true;
}

// The first picture after a start without a seek: the next one after the
// reader, its references fetched first. Left where it stood, the reader
// keeps its time line; placed at the picture after a fetch, it starts one
// at the pack there, the sub-pictures too.
void CMpegVideoDecoder::FetchFirstReferences()
{
    m_bFetchReferences = false;
    const bool untouched = GetBitsConsumed() == 0 && !IsHeaderPending();
    const uint64_t standing = m_qwSavedPosition;
    const uint64_t from = IsHeaderPending() ? GetPictureStart() : GetPosition();
    const MpegPictureRecord records[2] = {m_recLastReference, m_recPreviousReference};
    const DWORD anyType = 1u << MPEG_PICTURE_I | 1u << MPEG_PICTURE_P | 1u << MPEG_PICTURE_B;
    uint64_t next = 0;
    int type = 0;
    if (!FindPicture(anyType, true, true, from, &next, &type))
    {
        // The end of the data: the last reference picture may still be due.
        m_recLastReference = records[0];
        m_recPreviousReference = records[1];
        return;
    }
    int fetched = 0;
    {
        SearchScope search(m_bSearching);
        m_bReferencesMissing = !FetchReferences(next, type, &fetched);
    }
    m_bFlushed = false;
    uint64_t timeLine = standing;
    if (untouched && fetched == 0)
    {
        ReadFrom(standing, true);
    }
    else
    {
        // The references were read on no time line: the pictures shown
        // after them take the clock.
        m_recLastReference.nPts = m_recLastReference.nScr = 0;
        m_recPreviousReference.nPts = m_recPreviousReference.nScr = 0;
        timeLine = m_demux.SeekToPack(next);
        ReadAt(next);
    }
    kx::ScopedLock stateLock(m_stateLock);
    OpenSubpictureReader(timeLine);
}

bool CMpegVideoDecoder::DecodeStep()
{
    // The picture whose references were fetched just now.
    bool fetched = !m_bPositioned && m_bFetchReferences;
    if (fetched)
        FetchFirstReferences();
    for (;;)
    {
        // Where reading this picture begins: the first byte after the
        // picture before it (the headers before an I picture included), or
        // the start code of a header already read after a lone field.
        const uint64_t position = IsHeaderPending() ? GetPictureStart() : GetPosition();
        int header = GetHeader();
        if (header != 1)
        {
            if (!IsEndOfData())
                continue; // a sequence end inside the cell
            // The last reference picture has not been shown yet.
            int newest = GetNewestReference();
            if (m_bFlushed || newest < 0 || m_bBeforeStart[newest] || !m_bComplete[newest])
                return false;
            m_bFlushed = true;
            m_pDisplayFrame = &m_reference[newest];
            m_display = m_recLastReference;
            m_pDisplayFrame->SetCodingType(DWORD(m_display.nCodingType));
            return true;
        }
        m_qwPicturePosition = position;
        int type = m_nPictureCodingType;
        if (!fetched && m_bReferencesMissing)
            m_bReferencesMissing = !ReferencesDecoded(type);
        fetched = false;
        int display = DecodePicture();
        SetCursorToReader();
        NoteDecoded(type);
        if (GetDecodedStore() >= 0)
            m_bBeforeStart[GetDecodedStore()] = false;
        if (display < 0 || m_bBeforeStart[display] || !m_bComplete[display])
            continue;
        m_pDisplayFrame = &m_reference[display];
        m_display = type == MPEG_PICTURE_B ? m_recLastDecoded : m_recPreviousReference;
        m_display.nCodingType = type;
        m_pDisplayFrame->SetCodingType(DWORD(type));
        // Only what comes before the first picture shown after a seek is
        // hidden: a reference decoded before the position that follows it in
        // display order is shown in its turn. Playing on from the pack of the
        // last decoded picture depends on it, that reference being next.
        for (bool& before : m_bBeforeStart)
            before = false;
        return true;
    }
}

void CMpegVideoDecoder::Stamp(CVideoPicture* picture, uint64_t qwFramePeriod)
{
    picture->SetTimeStamp(m_qwClock);
    m_qwClock += qwFramePeriod;
}

bool CMpegVideoDecoder::GetNextPicture(CVideoPicture** ppPicture)
{
    kx::ScopedLock lock(m_demux.GetLock());
    *ppPicture = nullptr;
    if (!IsOpen() || !m_pool)
        return false;
    if (m_bPositioned && m_qwPicturePosition >= m_qwStreamSize)
        return false;
    DWORD p10 = DWORD(m_dFramePeriod * 10000.0);
    DWORD p12 = DWORD(m_dFramePeriod * 12500.0);
    uint64_t t = uint64_t(m_dFramePeriod * 27000000.0);
    uint64_t f = m_bFilm ? uint64_t(double(t) * 1.25) : t;
    uint64_t h = t >> 1;

    if (!m_pOutput)
        m_pOutput = m_pool->GetPicture();
    if (!m_pNextOutput)
        m_pNextOutput = m_pool->GetPicture();
    if (!m_pOutput || !m_pNextOutput)
        return false;

    if (m_bSecondFieldPending)
    {
        m_bSecondFieldPending = false;
    }
    else
    {
        m_pOutput->SetFramePeriod(p10);
        if (!DecodeStep())
            return false;
        CVideoPicture& d = *m_pDisplayFrame;
        // Before the time line's start, the picture takes its start: the
        // clock as it stands at 0.
        const uint64_t pts = OnTimeLine(m_display.nPts);
        CVideoPicture* out = m_pOutput;
        if (m_bProgressiveSequence)
        {
            out->Convert(d);
            if (pts)
                m_qwClock = pts;
            Stamp(out, f);
            out->SetFlags(kPicProgressive);
        }
        else if (m_display.bProgressiveFrame && m_bFilm)
        {
            out->Convert(d);
            if (pts)
                m_qwClock = pts;
            Stamp(out, f);
            out->SetFlags(kPicProgressive);
            out->SetFramePeriod(p12);
            m_bCarryParity = true;
        }
        else if (m_display.bTopFieldFirst)
        {
            out->Convert(d);
            if (pts)
                m_qwClock = pts;
            Stamp(out, f);
            out->SetFlags(kPicFieldPicture);
            if (m_display.bProgressiveFrame && m_display.bRepeatFirstField)
            {
                m_pNextOutput->CopyField(d, true);
                m_bCarryParity = false;
            }
            else
            {
                m_bCarryParity = true;
            }
        }
        else
        {
            // Bottom field first: this picture completes with the bottom
            // field; the top field waits for the next frame's bottom one.
            out->CopyField(d, false);
            if (pts)
                m_qwClock = pts > h ? pts - h : 0;
            Stamp(out, f);
            out->SetFlags(kPicFieldPicture);
            if (m_bCarryParity)
                out->CopyField(d, true);
            m_pNextOutput->CopyField(d, true);
            if (m_display.bProgressiveFrame && m_display.bRepeatFirstField)
            {
                m_pNextOutput->CopyField(d, false);
                m_pNextOutput->SetTimeStamp(pts ? pts + h : m_qwClock);
                m_qwClock += f;
                m_pNextOutput->SetFlags(kPicFieldPicture);
                m_pNextOutput->SetFramePeriod(p10);
                m_pNextOutput->SetCodingType(d.GetCodingType());
                m_bSecondFieldPending = true;
                m_bCarryParity = true;
            }
            else
            {
                m_bCarryParity = false;
            }
        }
        // A picture built from fields takes the type as a copy does, rather
        // than keep the one it had when it was last handed out.
        out->SetCodingType(d.GetCodingType());
    }

    {
        kx::ScopedLock stateLock(m_stateLock);
        if (m_nSubpictureStream >= 0)
        {
            ReadSubpictures(m_pOutput->GetTimeStamp());
            m_subpicture.Render(m_pOutput, uint32_t(m_pOutput->GetTimeStamp() / kTicksPerMillisecond));
        }
    }
    *ppPicture = m_pOutput;
    m_pOutput = m_pNextOutput;
    m_pNextOutput = nullptr;
    return true;
}
