// The video decoder of the preview engine: turns the video of one cell into
// displayable pictures in display order, with time stamps, frame periods,
// fields assembled from interlaced material and the selected sub-pictures.
#pragma once

#include "VDS/source/MpegVideoCore.h"
#include "VDS/source/PsDemuxer.h"
#include "VDS/source/SubpictureDecoder.h"
#include "VDS/source/VideoPicture.h"

#include <memory>

// What Init opens the decoder on.
struct MpegVideoInitAttributes
{
    CByteStream* pStream = nullptr; // not owned; must outlive the opening
    DWORD nVideoStreamId = kPsFirstVideoStream;
    DWORD nSubStream = 0xFF;    // a private-stream sub-stream id; 0xFF none
    int nSubpictureStream = -1; // sub-stream id 0x20..0x3F, or -1
    DWORD palette[16] = {};     // the program chain's colours, bytes 0, Y, Cr, Cb
};

// The time in milliseconds that a sub-picture packet with a presentation
// time on the demultiplexer's time line is given; 0 for none.
uint32_t SubpictureTime(uint64_t presentationTime);

class CMpegVideoDecoder : public CMpegVideoCore
{
public:
    CMpegVideoDecoder();
    ~CMpegVideoDecoder();

    void Reset();
    bool Init(const MpegVideoInitAttributes& attributes);
    // Decoding from where the source stands, or from a byte position of the
    // cell (sector x 2,048); the film flag stamps 29.97 material as 23.976.
    bool Start(bool bFilm, bool bSeek, uint64_t position);
    // The next picture in display order with one reference for the caller.
    bool GetNextPicture(CVideoPicture** ppPicture);
    int Stop();
    // The byte position of the first video byte not yet decoded.
    uint64_t GetPosition();
    // Where the data of the last decoded picture start.
    uint64_t GetPicturePosition() const { return m_qwPicturePosition; }
    bool SetSubpictureStream(int nSubStreamId);
    // The picture search of a seek: the nearest picture at or after a cell
    // position (forward) or before it (backward) whose picture_coding_type
    // is in the mask (bit 1 << type), the two fields of a frame as one with
    // the field-pair option; where it starts and its type. The reader is
    // left at its start code.
    bool FindPicture(DWORD typeMask, bool forward, bool fieldPair, uint64_t from, uint64_t* position, int* type);
    // The demultiplexer the video is read through; its pack search serves
    // the player's positioning.
    CPsDemuxer& GetDemuxer() { return m_demux; }
    bool ReadVideoData(const uint8_t** ppData, size_t* pnLength) override;

    double GetFrameRate() const { return m_dFrameRate; }

private:
    bool IsOpen() const { return m_demux.GetSource() != nullptr; }
    bool DecodeStep();
    void FetchFirstReferences();
    // Restarts the reader at a position of the source (a pack's), on a new
    // time line when asked.
    void ReadFrom(uint64_t position, bool bNewTimeLine);
    // Restarts the reader exactly at a byte of the cell on a time line that
    // begins at the pack at or before it.
    void ReadAt(uint64_t position);
    uint64_t GetPictureStart() const;
    uint64_t PlaceInCell(uint64_t serial, ptrdiff_t offset) const;
    bool NextPictureStart(uint64_t* at, int* temporalReference, int* type);
    int ReadPictureStructure(int type);
    int ReadPictureStructureAt(uint64_t at, int type);
    bool OpenBackward(uint64_t from);
    bool ReadBackwardPacket(uint64_t packet);
    bool PreviousVideoByte(BYTE* value, uint64_t* at);
    bool PreviousPictureStart(uint64_t* at, int* temporalReference, int* type);
    bool FetchReferences(uint64_t position, int type, int* fetched);
    bool DecodeFetched(uint64_t position);
    bool ReferencesDecoded(int type);
    void SetCursorToReader();
    void NoteDecoded(int type);
    void Stamp(CVideoPicture* picture, uint64_t qwFramePeriod);
    void ForgetHeldPictures();
    void OpenSubpictureReader(uint64_t position);
    void ReadSubpictures(uint64_t qwUntil);

    CPsPacketInfo m_packet;
    MpegPictureRecord m_display;
    CPsDemuxer m_demux;
    std::unique_ptr<BYTE[]> m_sectorBuffer; // the demultiplexer's backward search
    DWORD m_nVideoStreamId;
    DWORD m_nSubStream; // kept with the stream ids; the video reads none
    double m_dFrameRate;
    double m_dFramePeriod;
    int m_nCodedWidth, m_nCodedHeight;
    uint64_t m_qwStreamSize;
    std::unique_ptr<CPicturePool> m_pool;
    CVideoPicture* m_pOutput;
    CVideoPicture* m_pNextOutput;
    CVideoPicture m_reference[3];
    CVideoPicture* m_pDisplayFrame; // one of the three, to be shown next
    bool m_bSecondFieldPending;
    uint64_t m_qwPicturePosition;
    uint64_t m_qwClock;
    bool m_bPositioned;
    bool m_bCarryParity;
    bool m_bFilm;
    bool m_bFlushed;         // the last reference picture has been shown
    int m_nReferenceFetches; // for B pictures, during one search
    // The first picture decoded without a seek has its references fetched
    // first.
    bool m_bFetchReferences;
    // Until a picture is decoded with its references, the next one has
    // its references fetched too.
    bool m_bReferencesMissing;
    // The video payload cursor: the current packet's payload, how much of it
    // the reader has used, and the source position read again after a search.
    const BYTE* m_pPayload;
    size_t m_nPayloadConsumed;
    size_t m_nPayloadLength;
    uint64_t m_qwSavedPosition;
    int m_nParseState; // 2 nothing read, 1 inside a packet, 0 reading the saved position again
    // Bytes of the packet before that the reader still held after the last
    // picture, and where that packet's payload ended.
    size_t m_nPayloadBehind;
    uint64_t m_qwPreviousPayloadEnd;
    // The backward byte reader of the picture search: the video packet it
    // stands in (where its start code is, its payload and the payload's cell
    // position), the bytes of it not yet given, and the last six bytes given
    // in stream order.
    uint64_t m_qwBackPacket;
    const BYTE* m_pBackPayload;
    size_t m_nBackLength;
    uint64_t m_qwBackPayloadStart;
    size_t m_nBackIndex;
    uint64_t m_nBackHistory;
    int m_nBackSeen;
    // The searches read packets as they are, on no time line, and leave the
    // demultiplexer's time line as it stands.
    bool m_bSearching;
    // Stores holding a picture whose data start before the seek position:
    // decoded to predict from, and not shown while they come before the
    // first picture shown after the seek.
    bool m_bBeforeStart[3];
    // Stores holding a picture whose references were found: a prediction
    // from a missing reference (one before the start of the cell) is never
    // shown.
    bool m_bComplete[3];
    // Source positions of the last packets' ends and their payload lengths,
    // by buffer serial, to place a byte of the reader in the cell.
    struct PacketPlace
    {
        uint64_t qwEnd;
        size_t nLength;
    } m_places[4];
    CSubpictureDecoder m_subpicture;
    // The sub-picture stream is read ahead of the video through a clone of
    // the source.
    std::unique_ptr<CByteStream> m_subSource;
    CPsDemuxer m_subDemux;
    uint64_t m_qwSubpictureClock;
    bool m_bSubpicturesEnded;
    int m_nSubpictureStream;
    DWORD m_nSubpictureStreamId; // the stream that carries the sub-pictures
    DWORD m_palette[16];
    kx::RecursiveLock m_stateLock;
};
