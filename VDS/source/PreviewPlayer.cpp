#include "VDS/source/PreviewPlayer.h"

#include "Shared/platform/PlatformTime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Commands of the video thread beyond quit.
enum : uint32_t
{
    kVideoSeek = 2,
    kVideoFromStart = 3,
    kVideoPosition = 4,
    kVideoPlay = 5,
    kVideoPause = 6,
    kVideoSubpicture = 8,
};

// Commands of the audio thread beyond quit.
enum : uint32_t
{
    kAudioSeek = 2,
    kAudioResume = 3,
    kAudioStop = 4,
    kAudioMeter = 5,
    kAudioSelect = 6,
};

const uint32_t kAudioRate = 48000;
const int kAudioBlockFrames = 8192;
const CAudioOutFormat kAudioFormat = {2, kAudioRate, kAudioBlockFrames * 4};

std::unique_ptr<CPreviewPlayer> g_player;

} // namespace

// ---------------------------------------------------------------------------

CPlaybackClock::CPlaybackClock(int32_t mode) : m_nMode(mode), m_qwFrequency(0), m_nOffset(0), m_nManualTime(0)
{
}

bool CPlaybackClock::Init()
{
    if (m_nMode != 0)
        return true;
    kx::ScopedLock hold(m_lock);
    m_qwFrequency = kx::MonotonicFrequency();
    return m_qwFrequency != 0;
}

int64_t CPlaybackClock::CounterTime() const
{
    if (m_qwFrequency == 0)
        return 0;
    // Split so that the product never overflows, however long the machine
    // has been up.
    const uint64_t ticks = kx::MonotonicTicks();
    return int64_t(ticks / m_qwFrequency * 10000 + ticks % m_qwFrequency * 10000 / m_qwFrequency);
}

void CPlaybackClock::SetTime(int64_t time)
{
    kx::ScopedLock hold(m_lock);
    if (m_nMode == 0)
        m_nOffset = CounterTime() - time;
    else
        m_nManualTime = time;
}

int64_t CPlaybackClock::GetTime()
{
    kx::ScopedLock hold(m_lock);
    return m_nMode == 0 ? CounterTime() - m_nOffset : m_nManualTime;
}

void CPlaybackClock::SleepUntilDue(uint64_t a, uint64_t b)
{
    kx::SleepMilliseconds(uint32_t(std::min(a, b) / 10));
}

// ---------------------------------------------------------------------------

CVideoThread::CVideoThread() : m_pCallback(nullptr), m_pClock(nullptr), m_bFilm(0), m_nState(kIdle), m_bOpen(false)
{
    Start();
}

CVideoThread::~CVideoThread()
{
    CWorkerThread::Stop();
}

void CVideoThread::SetClock(CPlaybackClock* clock, CPlayerCallbackBase* callback)
{
    m_pClock = clock;
    m_pCallback = callback;
}

bool CVideoThread::Open(const MpegVideoInitAttributes& attributes, BYTE bFilm)
{
    if (!m_pClock)
        return false;
    Close();
    if (!m_decoder.Init(attributes))
        return false;
    m_decoder.Start(m_bFilm != 0, true, 0);
    m_decoder.Stop();
    m_bFilm = bFilm;
    m_nPictureWidth = m_decoder.GetCodedWidth();
    m_nPictureHeight = m_decoder.GetCodedHeight();
    m_qwShownPosition = 0;
    m_bOpen = true;
    return true;
}

bool CVideoThread::Close()
{
    Pause();
    // The stream is the client's and may go once closed: the thread is idle,
    // and nothing of the decoder reads it again (a Play on a closed player
    // asks the demultiplexer for a pack, which then answers 0).
    m_bOpen = false;
    m_nPictureWidth = 0;
    m_nPictureHeight = 0;
    m_decoder.Reset();
    m_decoder.GetDemuxer().Attach(nullptr);
    Send(kPlayerClosed);
    return true;
}

void CVideoThread::Pause()
{
    ClearMessages();
    SendMessage(kVideoPause, 0);
}

void CVideoThread::Seek(uint64_t position)
{
    SendMessage(kVideoSeek, position);
}

void CVideoThread::Play()
{
    PostMessage(kVideoPlay, 0);
}

uint64_t CVideoThread::GetPicturePosition()
{
    return SendMessage(kVideoPosition, 0);
}

void CVideoThread::SetSubpictureStream(const BYTE* streamId)
{
    PostMessage(kVideoSubpicture, *streamId);
}

void CVideoThread::Send(int32_t code, uint64_t value, DWORD flag)
{
    if (!m_pCallback)
        return;
    CPlayerEvent event = {code, value, flag};
    m_pCallback->Invoke(&event);
}

void CVideoThread::StopStep()
{
    if (m_nState == kIdle)
        return;
    m_decoder.Stop();
    m_nState = kIdle;
    Send(kPlayerStopped);
}

uint32_t CVideoThread::Run()
{
    for (;;)
    {
        Message message;
        if (GetMessage(message))
        {
            if (message.command == kQuit)
            {
                StopStep();
                Reply(message, 0);
                return 0;
            }
            if (!m_bOpen)
            {
                Reply(message, 0);
                continue;
            }
            uint64_t position = 0;
            switch (message.command)
            {
            case kVideoPosition: Reply(message, m_decoder.GetPicturePosition()); continue;
            case kVideoSubpicture:
                m_decoder.SetSubpictureStream(int(message.parameter & 0xFF));
                Send(kPlayerSubpictureSet);
                continue;
            case kVideoSeek:
            case kVideoFromStart:
            case kVideoPlay:
            case kVideoPause:
                StopStep();
                if (message.command == kVideoSeek)
                    position = message.parameter;
                if (message.command == kVideoPlay)
                {
                    position = PlayStart();
                    m_nState = kPlaying;
                    Send(kPlayerStarted);
                }
                else if (message.command != kVideoPause)
                {
                    m_nState = kOnePicture;
                }
                Reply(message, 0);
                if (m_nState != kIdle)
                    m_decoder.Start(m_bFilm != 0, true, position);
                break;
            default: Reply(message, 0); continue;
            }
        }
        else if (m_nState == kIdle)
        {
            WaitForMessage();
            continue;
        }

        if (m_nState == kOnePicture)
        {
            CVideoPicture* picture = nullptr;
            if (!m_decoder.GetNextPicture(&picture) || !picture)
                Send(kPlayerEndOfStream);
            else
            {
                m_qwShownPosition = m_decoder.GetPicturePosition();
                Send(kPlayerPicture, uint64_t(uintptr_t(picture)), 0);
                picture->Release();
            }
            m_decoder.Stop();
            m_nState = kIdle;
        }
        else if (m_nState == kPlaying)
            PlayNextPicture();
    }
}

bool CVideoThread::ClockReferenceAt(uint64_t pack, uint64_t* clock)
{
    CPsDemuxer& demux = m_decoder.GetDemuxer();
    demux.Seek(pack);
    const BYTE* payload = nullptr;
    CPsPacketInfo info = {};
    // Time lines start at the first packet read, which a navigation pack
    // does not give: its own pack's clock reference counts.
    if (!demux.ReadPacket(&payload, &info))
        return false;
    *clock = info.clockReference;
    return true;
}

// Playback goes on from the pack at or before the last decoded picture, where
// the sound starts too. Decoding from that pack would predict the first
// pictures from stores made up by the seek, and they would break up until the
// next I picture: the decoder starts instead at an I picture early enough for
// every reference of the resumed pictures, and the pictures before the resume
// point are decoded but not shown. The time line starts at the earlier pack;
// the pictures are moved back by the clock references' distance so that they
// stay in step with the sound.
uint64_t CVideoThread::PlayStart()
{
    const uint64_t resume = m_decoder.GetPicturePosition();
    CPsDemuxer& demux = m_decoder.GetDemuxer();
    const uint64_t resumePack = demux.SeekToPack(resume);
    // The picture decoded last shows the reference before it, whose own
    // references lie before the I picture that precedes it: that I picture
    // opens a run of exact pictures (its own leading B pictures apart).
    const DWORD references = 1u << MPEG_PICTURE_I | 1u << MPEG_PICTURE_P;
    uint64_t reference = 0, intra = 0;
    int type = 0;
    uint64_t start = resumePack;
    if (m_decoder.FindPicture(references, false, true, resume, &reference, &type) &&
        m_decoder.FindPicture(1u << MPEG_PICTURE_I, false, true, reference, &intra, &type))
        start = std::min(demux.SeekToPack(intra), resumePack);
    m_qwResumePosition = start < resumePack ? resume : 0;
    m_qwTimeShift = 0;
    if (m_qwResumePosition != 0)
    {
        uint64_t from = 0, to = 0;
        if (ClockReferenceAt(start, &from) && ClockReferenceAt(resumePack, &to) && to > from)
            m_qwTimeShift = to - from;
    }
    return start;
}

void CVideoThread::PlayNextPicture()
{
    CVideoPicture* picture = nullptr;
    if (!m_decoder.GetNextPicture(&picture) || !picture)
    {
        Send(kPlayerEndOfStream);
        // A play still queued is cancelled. A command whose sender waits (a
        // close's pause, a seek, the quit) is acted on instead: answered
        // unseen, it would let a close reset the decoder while this thread
        // still plays, and a quit would never end the thread.
        ClearPostedMessages();
        PostMessage(kVideoPause, 0);
        return;
    }
    if (m_qwResumePosition != 0)
    {
        if (m_decoder.GetPicturePosition() < m_qwResumePosition)
        {
            picture->Release();
            return;
        }
        m_qwResumePosition = 0;
    }
    // The client sees the picture on the sound's time line too. Stamps hold
    // the whole time line: a shift cut to 32 bits would send every picture
    // after 159 s of play back to the start, and all of them would be late.
    if (m_qwTimeShift != 0)
    {
        const uint64_t stamp = picture->GetTimeStamp();
        picture->SetTimeStamp(stamp > m_qwTimeShift ? stamp - m_qwTimeShift : 0);
    }
    const int64_t due = int64_t(picture->GetTimeStamp() / 2700);
    const int64_t now = m_pClock->GetTime();
    const uint64_t period = picture->GetFramePeriod();
    DWORD late = 0;
    if (due == 0)
        m_pClock->SleepUntilDue(period, period);
    else if (due >= now)
        m_pClock->SleepUntilDue(uint64_t(due - now), 4 * period);
    else if (uint64_t(now - due) >= 3 * period)
        late = 1;
    m_qwShownPosition = m_decoder.GetPicturePosition();
    Send(kPlayerPicture, uint64_t(uintptr_t(picture)), late);
    picture->Release();
}

// ---------------------------------------------------------------------------

WORD GetPeakLevel(const BYTE* samples, DWORD bytes)
{
    WORD peak = 0;
    for (DWORD i = 0; i + 4 <= bytes; i += 4)
    {
        int16_t left, right;
        std::memcpy(&left, samples + i, 2);
        std::memcpy(&right, samples + i + 2, 2);
        const WORD level = WORD(std::abs((left + right) / 2));
        peak = std::max(peak, level);
    }
    return peak;
}

CAudioThread::CAudioThread()
    : m_pClock(nullptr), m_nPeakLevel(0), m_nState(kStopped), m_pCallback(nullptr), m_settings(), m_bDevice(false),
      m_qwSamplesPlayed(0)
{
    Start();
}

CAudioThread::~CAudioThread()
{
    CWorkerThread::Stop();
}

void CAudioThread::SetCallback(CPlaybackClock* clock, CPlayerCallbackBase* callback)
{
    m_pClock = clock;
    m_pCallback = callback;
}

bool CAudioThread::Open(CByteStream* stream)
{
    return m_player.Open(stream, false);
}

void CAudioThread::Seek(uint64_t position)
{
    SendMessage(kAudioSeek, position);
}

void CAudioThread::Stop()
{
    ClearMessages();
    SendMessage(kAudioStop, 0);
}

void CAudioThread::SetStream(const WORD* selection)
{
    PostMessage(kAudioSelect, uint64_t(uintptr_t(selection)));
}

void CAudioThread::StartMetering()
{
    SendMessage(kAudioMeter, 0);
}

void CAudioThread::Send(int32_t code)
{
    if (!m_pCallback)
        return;
    CPlayerEvent event = {code, 0, 0};
    m_pCallback->Invoke(&event);
}

void CAudioThread::StopPlaying(bool bResetDevice)
{
    // The player passes this stop on only while the video is not playing,
    // and the video's only while the sound is not: each thread shows itself
    // stopped before its event, or two that end together could each see the
    // other still playing and the stop would reach nobody.
    if (m_nState.exchange(kStopped) != kStopped)
    {
        m_player.Stop();
        Send(kPlayerStopped);
    }
    if (bResetDevice && m_bDevice)
        ResetWaveOut();
}

void CAudioThread::Handle(const Message& message)
{
    switch (message.command)
    {
    case kQuit: StopPlaying(false); break;
    case kAudioSeek:
        StopPlaying(false);
        m_player.GetDemuxer().Seek(message.parameter);
        break;
    case kAudioResume:
    {
        if (!m_bDevice)
            break;
        if (m_nState != kStopped)
            m_player.Stop();
        m_nState = kStopped;
        const bool started = m_player.Start(int(kAudioRate), AUDIOPLAYER_CHAIN | AUDIOPLAYER_RESTATE, &m_settings);
        m_qwSamplesPlayed = 0;
        if (started)
        {
            Send(kPlayerStarted);
            m_nState = kPlaying;
        }
        break;
    }
    case kAudioStop: StopPlaying(true); break;
    case kAudioMeter:
        if (m_nState != kStopped)
            m_player.Stop();
        m_player.GetDemuxer().Seek(0);
        m_player.Start(int(kAudioRate), AUDIOPLAYER_CHAIN | AUDIOPLAYER_RESTATE | AUDIOPLAYER_METERING, &m_settings);
        m_nState = kMetering;
        break;
    case kAudioSelect:
    {
        const WORD* selection = reinterpret_cast<const WORD*>(uintptr_t(message.parameter));
        m_player.SelectStream(selection);
        m_settings.dwStream = *selection;
        Send(kPlayerAudioSet);
        break;
    }
    default: break;
    }
}

uint32_t CAudioThread::Run()
{
    m_bDevice = OpenWaveOut(kAudioFormat) == TRUE;
    SetPriority(kx::ThreadPriority::AboveNormal);
    m_nState = kStopped;
    for (;;)
    {
        Message message;
        if (GetMessage(message))
        {
            Handle(message);
            Reply(message, 0);
            if (message.command == kQuit)
            {
                if (m_bDevice)
                    CloseWaveOut();
                return 0;
            }
        }
        else if (m_nState == kStopped)
        {
            WaitForMessage();
            continue;
        }
        if (m_nState == kStopped)
            continue;

        BYTE* samples = nullptr;
        const bool more = m_player.Read(nullptr, &samples, kAudioBlockFrames);
        // The read that meets the end of the stream still hands out sound of
        // it, and the chain may hold more: all of it is played or measured
        // before the thread stops.
        const bool last = !more && m_player.GetHeldBytes() == 0;
        if (m_nState == kMetering)
        {
            m_qwSamplesPlayed += kAudioBlockFrames;
            if (samples)
                m_nPeakLevel = std::max<WORD>(m_nPeakLevel, ::GetPeakLevel(samples, kAudioFormat.nBlockSize));
            // A metered stream that ended has nothing more to measure.
            if (last)
            {
                m_player.Stop();
                m_nState = kStopped;
            }
            continue;
        }
        if (samples)
        {
            m_qwSamplesPlayed += kAudioBlockFrames;
            if (m_bDevice)
            {
                int64_t audioTime = int64_t(m_qwSamplesPlayed * 10000 / kAudioRate);
                audioTime -= 10 * int64_t(GetWaveOutLatency(kAudioFormat));
                m_pClock->SetTime(audioTime);
                // A device that stopped taking sound is closed by the write;
                // the clock runs by itself from then on.
                if (!WriteWaveOut(kAudioFormat, samples))
                    m_bDevice = false;
            }
        }
        // The device plays out what it has queued: no reset here.
        if (last)
            StopPlaying(false);
    }
}

// ---------------------------------------------------------------------------

CPreviewPlayer::CPreviewPlayer(int32_t clockMode)
    : m_clock(clockMode), m_pClient(nullptr),
      m_videoFilter(new CPlayerCallback<CPreviewPlayer>(&CPreviewPlayer::OnVideoEvent, this)),
      m_audioFilter(new CPlayerCallback<CPreviewPlayer>(&CPreviewPlayer::OnAudioEvent, this))
{
    m_clock.Init();
    m_video.SetClock(&m_clock, m_videoFilter.get());
    m_audio.SetCallback(&m_clock, m_audioFilter.get());
}

CPreviewPlayer::~CPreviewPlayer()
{
    Close();
    // Both threads are idle now; they forget the filters before these go.
    m_video.SetClock(&m_clock, nullptr);
    m_audio.SetCallback(&m_clock, nullptr);
    m_videoFilter.reset();
    m_audioFilter.reset();
}

bool CPreviewPlayer::Open(CByteStream* stream, BYTE bFilm, const DWORD palette[16], CPlayerCallbackBase* callback)
{
    if (!stream)
    {
        Close();
        return false;
    }
    if (IsOpen())
        Close();
    m_pClient = callback;
    m_audioStream.reset(stream->Clone(1));
    MpegVideoInitAttributes attributes;
    attributes.pStream = stream;
    attributes.nVideoStreamId = kPsFirstVideoStream;
    attributes.nSubpictureStream = 0x20;
    if (palette)
        std::memcpy(attributes.palette, palette, sizeof attributes.palette);
    m_audio.Open(m_audioStream.get());
    // The decoder starts from the first sub-picture stream; the sound keeps
    // the stream chosen last, which a cell without it plays as silence.
    m_nSubpictureStream = BYTE(attributes.nSubpictureStream);
    if (m_video.Open(attributes, bFilm))
        return true;
    m_audio.Stop();
    m_audio.Open(nullptr);
    m_audioStream.reset();
    m_pClient = nullptr;
    return false;
}

bool CPreviewPlayer::Close()
{
    m_audio.Stop();
    // The audio player forgets the stream before it is deleted.
    m_audio.Open(nullptr);
    m_audioStream.reset();
    const bool result = m_video.Close();
    if (CPlayerCallbackBase* client = m_pClient.exchange(nullptr))
    {
        CPlayerEvent event = {kPlayerClosed, 0, 0};
        client->Invoke(&event);
    }
    return result;
}

void CPreviewPlayer::Seek(uint64_t position)
{
    m_audio.Stop();
    m_video.Seek(position);
}

uint64_t CPreviewPlayer::PlayPosition()
{
    return m_video.GetDemuxer().SeekToPack(m_video.GetPicturePosition());
}

void CPreviewPlayer::Play()
{
    m_audio.Stop();
    m_video.Pause();
    m_clock.SetTime(0);
    m_audio.Seek(PlayPosition());
    m_audio.Resume();
    m_video.Play();
}

void CPreviewPlayer::Pause()
{
    m_audio.Stop();
    m_video.Pause();
}

void CPreviewPlayer::SetAudioStream(const WORD* selection)
{
    m_wAudioStream = *selection;
    const bool videoPlaying = m_video.GetState() == CVideoThread::kPlaying;
    if (m_audio.GetState() != CAudioThread::kPlaying && !videoPlaying)
    {
        m_audio.SetStream(selection);
        return;
    }
    m_audio.Stop();
    m_video.Pause();
    m_clock.SetTime(0);
    m_audio.SetStream(selection);
    // When only the sound was playing it goes on from where it stopped.
    if (videoPlaying)
        m_audio.Seek(PlayPosition());
    m_audio.Resume();
    m_video.Play();
}

void CPreviewPlayer::SetSubpictureStream(const BYTE* streamId)
{
    m_nSubpictureStream = *streamId;
    m_video.SetSubpictureStream(streamId);
}
int64_t CPreviewPlayer::OnVideoEvent(const CPlayerEvent* event)
{
    CPlayerCallbackBase* client = m_pClient;
    if (!client || event->code == kPlayerClosed ||
        (event->code == kPlayerStopped && m_audio.GetState() == CAudioThread::kPlaying))
        return -1;
    return client->Invoke(event);
}

int64_t CPreviewPlayer::OnAudioEvent(const CPlayerEvent* event)
{
    CPlayerCallbackBase* client = m_pClient;
    if (!client || event->code == kPlayerStarted ||
        (event->code == kPlayerStopped && m_video.GetState() == CVideoThread::kPlaying))
        return -1;
    return client->Invoke(event);
}

CPreviewPlayer* CPreviewPlayer::StartGlobal()
{
    if (!g_player)
        g_player.reset(new CPreviewPlayer());
    return g_player.get();
}

void CPreviewPlayer::StopGlobal()
{
    g_player.reset();
}

CPreviewPlayer* CPreviewPlayer::GetGlobal()
{
    return g_player.get();
}
