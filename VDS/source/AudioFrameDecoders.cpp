#include "VDS/source/AudioFrameDecoders.h"

#include "VDS/source/MpegAudioDecoder.h"

#include <cstring>
#include <new>

#include <cstdint>

extern "C"
{
#include <a52dec/a52.h>
}

static a52_state_t* State(void* p)
{
    return static_cast<a52_state_t*>(p);
}

// ---------------------------------------------------------------- tables ---

static const int kAc3Rates[4] = {48000, 44100, 32000, 0};
static const int kAc3Channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
static const BYTE kAc3LfeMask[8] = {0x10, 0x10, 0x04, 0x04, 0x04, 0x01, 0x04, 0x01};
// The frame-size code table of ATSC A/52 by frmsizecod: the bit rate in
// kbit/s and the frame size in 16-bit words at 48, 44.1 and 32 kHz.
static const struct
{
    short nBitRate;
    short nWords[3];
} kAc3FrameSizes[38] = {
    {32, {64, 69, 96}},        {32, {64, 70, 96}},        {40, {80, 87, 120}},       {40, {80, 88, 120}},
    {48, {96, 104, 144}},      {48, {96, 105, 144}},      {56, {112, 121, 168}},     {56, {112, 122, 168}},
    {64, {128, 139, 192}},     {64, {128, 140, 192}},     {80, {160, 174, 240}},     {80, {160, 175, 240}},
    {96, {192, 208, 288}},     {96, {192, 209, 288}},     {112, {224, 243, 336}},    {112, {224, 244, 336}},
    {128, {256, 278, 384}},    {128, {256, 279, 384}},    {160, {320, 348, 480}},    {160, {320, 349, 480}},
    {192, {384, 417, 576}},    {192, {384, 418, 576}},    {224, {448, 487, 672}},    {224, {448, 488, 672}},
    {256, {512, 557, 768}},    {256, {512, 558, 768}},    {320, {640, 696, 960}},    {320, {640, 697, 960}},
    {384, {768, 835, 1152}},   {384, {768, 836, 1152}},   {448, {896, 975, 1344}},   {448, {896, 976, 1344}},
    {512, {1024, 1114, 1536}}, {512, {1024, 1115, 1536}}, {576, {1152, 1253, 1728}}, {576, {1152, 1254, 1728}},
    {640, {1280, 1393, 1920}}, {640, {1280, 1394, 1920}},
};

int Ac3SampleRate(int fscod)
{
    return kAc3Rates[fscod & 3];
}

int Ac3BitRate(int frmsizecod)
{
    return frmsizecod >= 0 && frmsizecod < 38 ? kAc3FrameSizes[frmsizecod].nBitRate : 0;
}

int Ac3FrameBytes(int fscod, int frmsizecod)
{
    if (fscod < 0 || fscod > 2 || frmsizecod < 0 || frmsizecod >= 38)
        return 0;
    return 2 * kAc3FrameSizes[frmsizecod].nWords[fscod];
}

static const short kMpegBitRates[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                               {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                               {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                              {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                               {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                               {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

int MpegBitRate(bool lsf, int layer, int index)
{
    if (layer < 1 || layer > 3 || index < 0 || index > 14)
        return 0;
    return kMpegBitRates[lsf ? 1 : 0][layer - 1][index];
}

int MpegSampleRate(int index)
{
    static const int rates[4] = {44100, 48000, 32000, 0};
    return rates[index & 3];
}

int MpegFrameBytes(const BYTE* h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int layer = 4 - ((h[1] >> 1) & 3);
    const bool lsf = (h[1] & 0x08) == 0;
    const int index = h[2] >> 4;
    int rate = MpegSampleRate((h[2] >> 2) & 3);
    if (layer == 4 || index == 0 || index == 15 || rate == 0 || (h[1] & 0xF0) != 0xF0)
        return 0;
    if (lsf)
        rate /= 2;
    const int bitRate = MpegBitRate(lsf, layer, index) * 1000;
    const int padding = (h[2] >> 1) & 1;
    if (layer == 1)
        return (12 * bitRate / rate + padding) * 4;
    return (layer == 3 && lsf ? 72 : 144) * bitRate / rate + padding;
}

int Ac3ChannelCount(int acmod)
{
    return kAc3Channels[acmod & 7];
}

BYTE Ac3LfeMask(int acmod)
{
    return kAc3LfeMask[acmod & 7];
}

// ------------------------------------------------------------------ AC-3 ---

CAc3Decoder::~CAc3Decoder()
{
    if (m_pState)
        a52_free(State(m_pState));
}

int CAc3Decoder::Init()
{
    if (!m_pState)
        m_pState = a52_init(0);
    m_frame.assign(kMaxFrameBytes + kReadSlack, 0);
    return 1;
}

// liba52 adds the bias to each sample, so -1..1 lands in 383..385, where a
// float's low mantissa bits are the 16-bit sample.
static int16_t BiasedToPcm(float f)
{
    int32_t p;
    memcpy(&p, &f, sizeof(p));
    if (p > 0x43C07FFF)
        return 32767;
    if (p < 0x43BF8000)
        return -32768;
    return int16_t(p - 0x43C00000);
}

int CAc3Decoder::DecodeFrame(BYTE* pDest, const BYTE* pFrame, int nSize)
{
    int flags = A52_STEREO | A52_ADJUST_LEVEL;
    sample_t level = 1.0f;
    bool ok = m_pState && !m_frame.empty() && nSize > 0 && nSize <= kMaxFrameBytes;
    if (ok)
    {
        memcpy(m_frame.data(), pFrame, size_t(nSize));
        memset(m_frame.data() + nSize, 0, size_t(kMaxFrameBytes - nSize));
        ok = a52_frame(State(m_pState), m_frame.data(), &flags, &level, 384.0f) == 0;
    }
    int16_t* out = reinterpret_cast<int16_t*>(pDest);
    for (int block = 0; ok && block < 6; block++)
    {
        if (a52_block(State(m_pState)) != 0)
        {
            ok = false;
            break;
        }
        const sample_t* s = a52_samples(State(m_pState));
        for (int i = 0; i < 256; i++)
        {
            out[block * 512 + 2 * i] = BiasedToPcm(s[i]);
            out[block * 512 + 2 * i + 1] = BiasedToPcm(s[256 + i]);
        }
    }
    if (!ok)
        memset(pDest, 0, AC3_FRAME_BYTES_OUT);
    return AC3_FRAME_BYTES_OUT;
}

// ------------------------------------------------------------ MPEG audio ---

CMpegAudioInput::~CMpegAudioInput()
{
    delete m_pDecoder;
}

int CMpegAudioInput::Init()
{
    m_nReadOffset = 0;
    m_nFrameSize = 0;
    m_pFrame = nullptr;
    if (!m_pDecoder)
        m_pDecoder = CreateMpegAudioDecoder();
    if (!m_pDecoder)
        return 0;
    m_pDecoder->Reset();
    m_pDecoder->SetInput(this);
    return 1;
}

int CMpegAudioInput::Read(BYTE* pDest, int nCount)
{
    int n = nCount < m_nFrameSize - m_nReadOffset ? nCount : m_nFrameSize - m_nReadOffset;
    if (n <= 0)
        return 0;
    memcpy(pDest, m_pFrame + m_nReadOffset, size_t(n));
    m_nReadOffset += n;
    return n;
}

bool CMpegAudioInput::DecodeFrame(BYTE* pDest, const BYTE* pFrame, int nSize)
{
    if (!m_pDecoder)
        return false;
    m_pFrame = pFrame;
    m_nFrameSize = nSize;
    m_nReadOffset = 0;
    CMpegAudioFormat format = {};
    try
    {
        m_pDecoder->ReadHeader();
        m_pDecoder->GetFormat(&format);
        int16_t* out = format.bStereo ? reinterpret_cast<int16_t*>(pDest) : m_mono;
        m_pDecoder->SetOutput(out);
        if (!m_pDecoder->Decode())
            return false;
    }
    catch (...)
    {
        return false;
    }
    if (!format.bStereo)
    {
        int16_t* out = reinterpret_cast<int16_t*>(pDest);
        int n = m_pDecoder->GetOutputCount();
        for (int i = 0; i < n && i < MPEG_FRAME_SAMPLES; i++)
            out[2 * i] = out[2 * i + 1] = m_mono[i];
    }
    return true;
}
