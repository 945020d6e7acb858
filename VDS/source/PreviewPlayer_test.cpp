#include "VDS/source/PreviewPlayer.h"

#include "VDS/source/Idct.h"

#include "tests/support/AudioClips.h"
#include "tests/support/ByteStreams.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FrameDigests.h"
#include "tests/support/ProgramStreamWriter.h"
#include "tests/support/VobTestSupport.h"
#include "tests/support/ReferenceIdct.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{

const WORD kAc3 = 0x80BD, kLayer2 = 0xC0, kLpcm = 0xA0BD;
const BYTE kSecondSubpicture = 0x21, kNoSubpicture = 0xFF;
const DWORD kPalette[16] = {};

struct Recorded
{
    int32_t code;
    DWORD flag;
    int64_t due;   // picture events: the picture's time, 0.1 ms
    int64_t clock; // the player's clock when the event came
    DWORD period;
};

// Collects every event the client sees, with the picture's time and the
// clock's reading; a hook may act on each picture during its event.
class Recorder : public CPlayerCallbackBase
{
public:
    CPreviewPlayer* player = nullptr;
    std::function<void(CVideoPicture*, Recorded&)> onPicture;

    int64_t Invoke(const CPlayerEvent* event) override
    {
        Recorded r = {event->code, event->flag, 0, player ? player->GetClock().GetTime() : 0, 0};
        if (event->code == kPlayerPicture)
        {
            CVideoPicture* picture = reinterpret_cast<CVideoPicture*>(uintptr_t(event->value));
            r.due = int64_t(picture->GetTimeStamp() / 2700);
            r.period = picture->GetFramePeriod();
            if (onPicture)
                onPicture(picture, r);
        }
        std::lock_guard<std::mutex> hold(m_mutex);
        m_events.push_back(r);
        m_changed.notify_all();
        return 0;
    }

    // Waits until the events seen hold count events of a code; a player
    // that never sends them fails the test instead of hanging it.
    void WaitFor(int32_t code, size_t count = 1)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        if (!m_changed.wait_for(hold, std::chrono::seconds(120), [&] { return Count(code) >= count; }))
            ADD_FAILURE() << "no " << count << " player events of code " << code << " within 120 s";
    }
    size_t CountOf(int32_t code)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return Count(code);
    }
    std::vector<Recorded> Take()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::vector<Recorded> events;
        events.swap(m_events);
        return events;
    }
    std::vector<int32_t> Codes()
    {
        std::vector<int32_t> codes;
        for (const Recorded& r : Take())
            codes.push_back(r.code);
        return codes;
    }

private:
    size_t Count(int32_t code) const
    {
        size_t n = 0;
        for (const Recorded& r : m_events)
            n += r.code == code;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Recorded> m_events;
};

// Plays a player a given number of pictures at a time. Under the manual
// clock that follows the pictures none of them waits, so a Play left running
// while a busy test thread is slow to pause it reaches the end of the stream,
// and the next turn waits for pictures that never come: the picture that
// completes a turn holds the video thread until the turn's pause is under way.
class PictureTurns
{
public:
    // From the client's picture hook, on the video thread.
    void Shown()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        if (m_nLeft <= 0 || --m_nLeft > 0)
            return;
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_nLeft != 0; });
    }

    // Plays until count more pictures are shown, then pauses; false when
    // they did not come within 120 s. A few more may be shown before the
    // pause takes effect.
    bool PlayThenPause(CPreviewPlayer& player, int count)
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_nLeft = count;
        }
        player.Play();
        bool bShown = false;
        {
            std::unique_lock<std::mutex> hold(m_mutex);
            bShown = m_changed.wait_for(hold, std::chrono::seconds(120), [this] { return m_nLeft == 0; });
            m_nLeft = -1;
        }
        m_changed.notify_all();
        player.Pause();
        return bShown;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nLeft = -1; // pictures the turn still shows; -1 outside a turn
};

// Installs a device for the player's audio thread, which opens it when the
// player is built.
class DeviceScope
{
public:
    explicit DeviceScope(CAudioDevice* device) : m_previous(SetAudioDevice(device)) {}
    ~DeviceScope() { SetAudioDevice(m_previous); }

private:
    CAudioDevice* m_previous;
};

std::string Vob(const std::string& fixture, int titleSet)
{
    char name[32];
    std::snprintf(name, sizeof name, "VIDEO_TS/VTS_%02d_1.VOB", titleSet);
    return kxtest::FixturePath(fixture, name);
}

using Codes = std::vector<int32_t>;

TEST(PlayerLevel, PeakOfWholeStereoFrames)
{
    const int16_t samples[] = {100, -300, -20000, -20001, 32767, 32767, 5, 7};
    EXPECT_EQ(0, GetPeakLevel(reinterpret_cast<const BYTE*>(samples), 3));
    EXPECT_EQ(100, GetPeakLevel(reinterpret_cast<const BYTE*>(samples), 4));    // (100 - 300) / 2
    EXPECT_EQ(20000, GetPeakLevel(reinterpret_cast<const BYTE*>(samples), 11)); // toward zero
    EXPECT_EQ(32767, GetPeakLevel(reinterpret_cast<const BYTE*>(samples), 16));
}

TEST(PlaybackClock, ManualModeHoldsWhatWasSet)
{
    CPlaybackClock clock(1);
    EXPECT_TRUE(clock.Init());
    clock.SetTime(int64_t(1) << 40);
    EXPECT_EQ(int64_t(1) << 40, clock.GetTime());

    CPlaybackClock counter(0);
    ASSERT_TRUE(counter.Init());
    counter.SetTime(-5000);
    const int64_t a = counter.GetTime();
    EXPECT_GE(a, -5000);
    EXPECT_LE(counter.GetTime() - a, 10000 * 60) << "the split product keeps the clock continuous";
}

// Meters the selected audio of the stream on an audio thread without a
// sound device, until the thread stops by itself; the peak level it found.
WORD MeterToTheEnd(CByteStream& stream, const WORD& selection)
{
    CNullAudioDevice none;
    DeviceScope scope(&none);
    CPlaybackClock clock(1);
    Recorder client;
    CAudioThread audio;
    audio.SetCallback(&clock, &client);
    EXPECT_TRUE(audio.Open(&stream));
    audio.SetStream(&selection);
    client.WaitFor(kPlayerAudioSet);
    audio.StartMetering();
    EXPECT_TRUE(kxtest::WaitUntil([&] { return audio.GetState() == CAudioThread::kStopped; }))
        << "metering ending by itself";
    const WORD peak = audio.GetPeakLevel();
    audio.Open(nullptr);
    return peak;
}

// Level metering reads the selected stream from its start and raises the
// peak level; at the end of the stream it stops by itself instead of
// reading on for ever.
TEST(AudioThread, MeteringMeasuresTheStreamAndEndsWithIt)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    EXPECT_GT(MeterToTheEnd(stream, kAc3), 0);
}

// Metering measures the sound to its very end, what the chain still holds
// when the packets run out included: here the stream is silent but for a
// tone in its last tenth of a second.
TEST(AudioThread, MeteringMeasuresTheSoundHeldAtTheEnd)
{
    KX_REQUIRE_FIXTURE(dir, "audio");
    std::vector<BYTE> clip = kxtest::ReadWholeFile(kxtest::AudioClip("l2_48_stereo.mp2"));
    const auto frames = kxtest::SplitFrames(clip, AUDIO_TYPE_MPEG);
    ASSERT_EQ(84u, frames.size()); // 2 s
    // A frame that allocates no bits is silent; the last four keep the tone.
    for (size_t i = 0; i + 4 < frames.size(); ++i)
        std::fill(clip.begin() + long(frames[i].offset) + 4, clip.begin() + long(frames[i].offset) + frames[i].size,
                  BYTE(0));
    CMpegAudioInput decoder;
    decoder.Init();
    WORD tone = 0;
    std::vector<BYTE> pcm(MPEG_FRAME_SAMPLES * 4);
    for (const auto& f : frames)
    {
        std::fill(pcm.begin(), pcm.end(), BYTE(0));
        decoder.DecodeFrame(pcm.data(), &clip[f.offset], f.size);
        tone = std::max(tone, GetPeakLevel(pcm.data(), DWORD(pcm.size())));
    }
    ASSERT_GT(tone, 1000);

    // 2,000 bytes of the 192 kbit/s stream a sector, its sound sent 0.2 s
    // ahead of its time as on a disc; a closing pack ends the clock there.
    const uint64_t ticks = 27000000;
    kxtest::ProgramStreamWriter w;
    for (size_t at = 0; at < clip.size(); at += 2000)
    {
        const uint64_t scr = ticks + at * ticks / 24000;
        w.Pack(scr, 25200);
        w.Packet({0xC0, -1, at == 0 ? (scr + ticks / 5) / 300 : 0,
                  std::vector<BYTE>(clip.begin() + long(at), clip.begin() + long(std::min(at + 2000, clip.size())))});
        w.PadSector();
    }
    w.Pack(ticks + clip.size() * ticks / 24000, 25200);
    w.Packet({0xC7, -1, 0, {0}});
    w.PadSector();
    kxtest::MemoryByteStream stream(w.Bytes());
    EXPECT_EQ(tone, MeterToTheEnd(stream, kLayer2));
}

// A device that takes every block at once, so a stream plays to its end
// as fast as it decodes.
class SwallowingAudioDevice : public CAudioDevice
{
public:
    BOOL Open(const CAudioOutFormat&) override { return TRUE; }
    void Reset() override {}
    DWORD GetLatency(const CAudioOutFormat&) override { return 0; }
    BOOL Write(const CAudioOutFormat&, const BYTE*) override { return TRUE; }
    void Close() override {}
};

// The player passes one thread's stop on only while the other thread is not
// playing. When the video and the sound end together, each stop must find
// its own thread stopped already, or each could see the other still playing
// and the client would never hear that playback stopped.
TEST(AudioThread, ItsStopEventFindsItStoppedAlready)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    SwallowingAudioDevice device;
    DeviceScope scope(&device);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    CPlaybackClock clock(1);
    CAudioThread audio;
    struct StateAtStop : CPlayerCallbackBase
    {
        CAudioThread* thread = nullptr;
        std::atomic<int32_t> state{-1};
        int64_t Invoke(const CPlayerEvent* event) override
        {
            if (event->code == kPlayerStopped)
                state = thread->GetState();
            return 0;
        }
    } client;
    client.thread = &audio;
    audio.SetCallback(&clock, &client);
    ASSERT_TRUE(audio.Open(&stream));
    audio.SetStream(&kAc3);
    audio.Resume();
    ASSERT_TRUE(kxtest::WaitUntil([&] { return client.state != -1; })) << "the stop at the end of the sound";
    EXPECT_EQ(CAudioThread::kStopped, client.state);
    audio.Open(nullptr);
}

// A video thread over the first packs of a cell, whose client holds the
// thread in its end-of-stream event until a command is queued behind it.
// Every picture is due already, so the end comes at once.
struct EndOfStreamScene : CPlayerCallbackBase
{
    kxtest::SectorExtentStream stream{std::vector<kxtest::SectorExtent>{{Vob("pal1", 1), 0, 8}}};
    CPlaybackClock clock{1};
    std::unique_ptr<CVideoThread> video{new CVideoThread};
    CVideoThread* const thread = video.get(); // still there while video is being reset
    std::mutex mutex;
    Codes codes; // all but pictures
    std::atomic<bool> holdAtEnd{false};
    kx::AutoResetEvent atEnd;

    EndOfStreamScene()
    {
        clock.SetTime(int64_t(1) << 40);
        video->SetClock(&clock, this);
    }
    bool Open()
    {
        MpegVideoInitAttributes attributes;
        attributes.pStream = &stream;
        attributes.nSubpictureStream = 0x20;
        return video->Open(attributes, 0);
    }
    // Plays; true once the thread is held at the end of the stream.
    bool PlayToTheEnd()
    {
        TakeCodes();
        holdAtEnd = true;
        video->Play();
        return atEnd.Wait(10000);
    }
    Codes TakeCodes()
    {
        std::lock_guard<std::mutex> hold(mutex);
        Codes taken;
        taken.swap(codes);
        return taken;
    }
    int64_t Invoke(const CPlayerEvent* event) override
    {
        if (event->code == kPlayerPicture)
            return 0;
        {
            std::lock_guard<std::mutex> hold(mutex);
            if (codes.size() < 16) // a thread that loops at the end sends it again and again
                codes.push_back(event->code);
        }
        if (event->code == kPlayerEndOfStream && holdAtEnd.exchange(false))
        {
            atEnd.Set();
            EXPECT_TRUE(kxtest::WaitUntil([&] { return thread->GetMessageCount() > 0; }))
                << "a command queued behind the end of the stream";
        }
        return 0;
    }
};

// Runs a step on a thread of its own; false when it has not ended within
// 10 s. The thread is then left running, and whatever the step uses must be
// left alive with it, so that the test fails instead of hanging.
bool FinishesWithinTenSeconds(const std::function<void()>& step)
{
    auto done = std::make_shared<kx::AutoResetEvent>();
    std::thread runner(
        [step, done]
        {
            step();
            done->Set();
        });
    if (!done->Wait(10000))
    {
        runner.detach();
        return false;
    }
    runner.join();
    return true;
}

// The preview window closes the player as the cell ends. The close waits
// until playback has stopped, and leaves the thread idle. After the end of
// the stream the thread turns to its queue in about the time a close takes
// to go on after its answer, so the close is repeated to catch both orders.
TEST(VideoThread, ACloseAtTheEndOfTheStreamWaitsUntilPlaybackHasStopped)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    auto scene = std::make_unique<EndOfStreamScene>();
    EndOfStreamScene& s = *scene;
    for (int round = 0; round < 200; ++round)
    {
        ASSERT_TRUE(s.Open());
        ASSERT_TRUE(s.PlayToTheEnd()) << "no end of the stream within 10 s, round " << round;
        int32_t stateAfterClose = -1;
        if (!FinishesWithinTenSeconds(
                [&s, &stateAfterClose]
                {
                    s.video->Close();
                    stateAfterClose = s.video->GetState();
                }))
        {
            (void)scene.release();
            FAIL() << "a close at the end of the stream did not return within 10 s, round " << round;
        }
        if (stateAfterClose != CVideoThread::kIdle)
        {
            (void)scene.release();
            FAIL() << "the close returned while the video thread still played, round " << round;
        }
        ASSERT_EQ((Codes{kPlayerStarted, kPlayerEndOfStream, kPlayerStopped, kPlayerClosed}), s.TakeCodes())
            << "round " << round;
    }
    if (!FinishesWithinTenSeconds([&s] { s.video.reset(); }))
    {
        (void)scene.release();
        FAIL() << "the video thread did not end within 10 s of being told to quit";
    }
}

// The player is destroyed as the cell ends: the quit queued behind the end
// of the stream still ends the thread.
TEST(VideoThread, AQuitAtTheEndOfTheStreamEndsTheThread)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    auto scene = std::make_unique<EndOfStreamScene>();
    EndOfStreamScene& s = *scene;
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.PlayToTheEnd()) << "no end of the stream within 10 s";
    if (!FinishesWithinTenSeconds([&s] { s.video.reset(); }))
    {
        (void)scene.release();
        FAIL() << "the video thread did not end within 10 s of being told to quit at the end of the stream";
    }
    EXPECT_EQ((Codes{kPlayerStarted, kPlayerEndOfStream, kPlayerStopped}), s.TakeCodes());
}

TEST(PreviewPlayer, EventSequencesWhileIdleAndOnClose)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1)), other(Vob("pal1", 1));
    Recorder client, second;
    CPreviewPlayer player(1);
    client.player = &player;

    EXPECT_FALSE(player.Open(nullptr, false, kPalette, &client));
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    EXPECT_EQ(Codes{}, client.Codes());

    // A seek shows one picture and leaves the video idle.
    player.Seek(100 * 2048);
    client.WaitFor(kPlayerPicture);
    player.SetAudioStream(&kLayer2); // idle: only the selection changes
    client.WaitFor(kPlayerAudioSet);
    player.SetSubpictureStream(&kSecondSubpicture);
    client.WaitFor(kPlayerSubpictureSet);
    Codes codes = client.Codes();
    std::sort(codes.begin() + 1, codes.end()); // the two setters run on different threads
    EXPECT_EQ((Codes{kPlayerPicture, kPlayerSubpictureSet, kPlayerAudioSet}), codes);

    // Opening a second cell closes the first.
    ASSERT_TRUE(player.Open(&other, false, kPalette, &second));
    EXPECT_EQ(Codes{kPlayerClosed}, client.Codes());
    EXPECT_TRUE(player.Close());
    EXPECT_EQ(Codes{kPlayerClosed}, second.Codes());
    player.Seek(0); // closed: nothing happens
    player.Play();
    EXPECT_EQ(Codes{}, second.Codes());
}

// Closing lets go of the client's stream: no clone of it is left (a still
// cell's stream holds its VOB set), and the client may delete it, since
// nothing the editor can ask of a closed player reads it again.
TEST(PreviewPlayer, CloseLetsGoOfTheStream)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    auto watch = std::make_shared<kxtest::WatchedByteStream::Watch>();
    kxtest::WatchedByteStream stream(new kxtest::SectorExtentStream(Vob("pal1", 1)), watch);
    Recorder client;
    {
        CPreviewPlayer player(1);
        ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
        player.Seek(100 * 2048);
        client.WaitFor(kPlayerPicture);
        EXPECT_GT(watch->living, 1) << "the player reads the cell through clones";
        EXPECT_TRUE(player.Close());
        EXPECT_EQ(1, watch->living) << "clones of the stream left after Close";
        watch->gone = true;
        player.Play();
        player.SetAudioStream(&kAc3);
        player.SetSubpictureStream(&kSecondSubpicture);
        player.Seek(0);
        player.Pause();
        player.Play();
        // Destroyed here: its threads take what was posted before they end.
    }
    EXPECT_EQ(0, watch->callsWhenGone) << "calls on the stream after Close";
}

// An Open that fails keeps nothing of the stream either: the client may
// delete it at once, and what it asks of the closed player reads none of it.
TEST(PreviewPlayer, FailedOpenLetsGoOfTheStream)
{
    CNullAudioDevice none;
    DeviceScope scope(&none);
    auto watch = std::make_shared<kxtest::WatchedByteStream::Watch>();
    // Packs without a sequence header: the video cannot be initialised.
    kxtest::WatchedByteStream stream(new kxtest::MemoryByteStream(std::vector<BYTE>(16 * 2048, 0)), watch);
    Recorder client;
    {
        CPreviewPlayer player(1);
        EXPECT_FALSE(player.Open(&stream, false, kPalette, &client));
        EXPECT_EQ(1, watch->living) << "clones of the stream left after a failed Open";
        watch->gone = true;
        player.SetAudioStream(&kAc3);
        player.Play();
        player.Seek(0);
        player.Pause();
    }
    EXPECT_EQ(0, watch->callsWhenGone) << "calls on the stream after a failed Open";
    EXPECT_EQ(Codes{}, client.Codes());
}

// Play after a Seek, and Play after a Pause, go on from the picture shown
// last without leaving one out (it may be shown again). Each picture is
// found among the frames of a decode of the whole cell.
TEST(PreviewPlayer, PlayAfterSeekAndAfterPauseLeavesNoPictureOut)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    kxtest::InstallFastIdct();
    kxtest::SectorExtentStream whole(Vob("pal1", 1));
    const std::map<uint64_t, int> frames = kxtest::WholeCellFrames(whole);
    ASSERT_GT(frames.size(), 100u);

    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player(1);
    client.player = &player;
    std::mutex mutex;
    std::vector<int> shown; // the frame of each picture
    PictureTurns turns;
    client.onPicture = [&](CVideoPicture* picture, Recorded& r)
    {
        // The manual clock follows the pictures: none of them waits.
        player.GetClock().SetTime(r.due + r.period);
        const int frame = kxtest::FrameOf(frames, kxtest::BottomFieldDigest(picture));
        {
            std::lock_guard<std::mutex> hold(mutex);
            shown.push_back(frame);
        }
        turns.Shown();
    };
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    // Without sub-pictures, which are drawn by the time line that each Play
    // starts afresh.
    player.SetSubpictureStream(&kNoSubpicture);
    client.WaitFor(kPlayerSubpictureSet);
    player.Seek(100 * 2048);
    client.WaitFor(kPlayerPicture);
    // The pictures of each turn: the Seek's, then those of each Play up to
    // its Pause (Pause returns once the video thread has stopped).
    std::vector<std::vector<int>> seen;
    auto endTurn = [&]
    {
        std::lock_guard<std::mutex> hold(mutex);
        seen.push_back(shown);
        shown.clear();
    };
    endTurn();
    for (int pictures : {5, 7, 3, 8, 4, 6})
    {
        ASSERT_TRUE(turns.PlayThenPause(player, pictures)) << "no " << pictures << " pictures within 120 s";
        endTurn();
    }
    player.Close();
    EXPECT_EQ("", kxtest::FindGap(seen));
}

// The clock reference of the first packet read from a pack on: where the
// time lines of both streams start when playback starts there.
uint64_t ClockReferenceFrom(kxtest::SectorExtentStream& stream, uint64_t position)
{
    CPsDemuxer demux;
    demux.Attach(&stream);
    demux.Seek(demux.SeekToPack(position));
    const BYTE* payload = nullptr;
    CPsPacketInfo info = {};
    EXPECT_TRUE(demux.ReadPacket(&payload, &info));
    return info.clockReference;
}

// Playing on after a pause shows whole pictures from the first one: each is
// a frame of the cell as a decode from its start gives it, the first the frame
// shown last or the one after it, each due where the sound starts (at the
// pack at or before the last decoded picture) as when played from the start.
TEST(PreviewPlayer, PlayingOnAfterAPauseShowsWholePicturesFromTheFirst)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    kxtest::InstallFastIdct();
    kxtest::SectorExtentStream whole(Vob("pal1", 1));
    const std::map<uint64_t, int> frames = kxtest::WholeCellFrames(whole);
    ASSERT_GT(frames.size(), 100u);

    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player(1);
    client.player = &player;
    std::mutex mutex;
    std::vector<std::pair<int, int64_t>> shown; // frame and time of each picture
    PictureTurns turns;
    client.onPicture = [&](CVideoPicture* picture, Recorded& r)
    {
        // The manual clock follows the pictures: none of them waits.
        player.GetClock().SetTime(r.due + r.period);
        const int frame = kxtest::FrameOf(frames, kxtest::BottomFieldDigest(picture));
        {
            std::lock_guard<std::mutex> hold(mutex);
            shown.emplace_back(frame, r.due);
        }
        turns.Shown();
    };
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    player.SetSubpictureStream(&kNoSubpicture);
    client.WaitFor(kPlayerSubpictureSet);
    // Played from the start: the time of each frame from the first pack.
    player.Play();
    client.WaitFor(kPlayerPicture, 40);
    player.Pause();
    std::map<int, int64_t> fromStart;
    for (const auto& picture : shown)
        fromStart.emplace(picture.first, picture.second);
    const uint64_t firstClock = ClockReferenceFrom(whole, 0);
    // Back among those frames (the picture of a seek is predicted from
    // approximate references; playing on from it is not); then pauses after
    // every count of pictures up to a GOP's, so that most fall between its I
    // pictures.
    player.Seek(100 * 2048);
    client.WaitFor(kPlayerPicture, client.CountOf(kPlayerPicture) + 1);
    ASSERT_TRUE(turns.PlayThenPause(player, 3));
    for (int pictures = 1; pictures <= 5; pictures++)
    {
        int last = 0;
        {
            std::lock_guard<std::mutex> hold(mutex);
            last = shown.back().first;
            shown.clear();
        }
        ASSERT_GE(last, 0) << pictures;
        const int64_t start = int64_t(ClockReferenceFrom(whole, player.GetPosition()) - firstClock) / 2700;
        ASSERT_TRUE(turns.PlayThenPause(player, pictures)) << pictures;
        std::lock_guard<std::mutex> hold(mutex);
        ASSERT_FALSE(shown.empty());
        const int first = shown[0].first;
        EXPECT_TRUE(first == last || first == last + 1) << pictures << ": frame " << first << " after " << last;
        for (size_t i = 0; i < shown.size(); i++)
        {
            EXPECT_GE(shown[i].first, 0) << pictures << " picture " << i;
            auto it = fromStart.find(shown[i].first);
            if (it != fromStart.end())
            {
                EXPECT_NEAR(it->second - start, shown[i].second, 1) << pictures << " picture " << i;
            }
        }
    }
    player.Close();
}

TEST(PreviewPlayer, SeekWhilePlayingStopsAndShowsOnePicture)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player(1);
    client.player = &player;
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    player.SetAudioStream(&kAc3);
    client.WaitFor(kPlayerAudioSet);
    client.Take();

    // A client that keeps the pictures it is shown copies them: the pool
    // never runs dry however many pictures pass.
    std::vector<std::unique_ptr<CVideoPicture>> copies;
    client.onPicture = [&](CVideoPicture* picture, Recorded& r)
    {
        // The manual clock follows the pictures: none of them waits.
        player.GetClock().SetTime(r.due + r.period);
        copies.emplace_back(new CVideoPicture());
        copies.back()->SetFormat(picture->GetWidth(), picture->GetHeight(), picture->GetFormat(), 0);
        copies.back()->Convert(*picture);
    };
    player.Play();
    client.WaitFor(kPlayerPicture, 30);
    player.Seek(0);
    // The stop came before Seek returned; the one picture follows.
    client.WaitFor(kPlayerPicture, client.CountOf(kPlayerPicture) + 1);
    std::vector<int32_t> codes = client.Codes();
    ASSERT_GE(codes.size(), 33u);
    EXPECT_EQ(kPlayerStarted, codes[0]);
    // No sound device: the audio never plays, so the video's stop reaches
    // the client; then exactly one picture and nothing more.
    EXPECT_EQ(kPlayerStopped, codes[codes.size() - 2]);
    EXPECT_EQ(kPlayerPicture, codes.back());
    player.Pause(); // idle already: no event
    EXPECT_EQ(Codes{}, client.Codes());
    EXPECT_GE(copies.size(), 31u);

    // Played to its end: event 7, then the video pauses itself.
    player.Play();
    client.WaitFor(kPlayerEndOfStream);
    client.WaitFor(kPlayerStopped);
    codes = client.Codes();
    EXPECT_EQ(kPlayerEndOfStream, codes[codes.size() - 2]);
    EXPECT_EQ(kPlayerStopped, codes.back());
}

TEST(PreviewPlayer, ReportsItsPictureSizePositionAndSelectionsWithoutWaiting)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player(1);
    EXPECT_EQ(0, player.GetPictureWidth());
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    EXPECT_EQ(720, player.GetPictureWidth());
    EXPECT_EQ(576, player.GetPictureHeight());
    EXPECT_EQ(0u, player.GetPosition());
    player.SetAudioStream(&kAc3);
    player.SetSubpictureStream(&kSecondSubpicture);
    EXPECT_EQ(kAc3, player.GetAudioStream());
    EXPECT_EQ(0x21, player.GetSubpictureStream());
    // the position of the shown picture, read in the client's own event
    uint64_t nSeen = 0;
    client.onPicture = [&](CVideoPicture*, Recorded&) { nSeen = player.GetPosition(); };
    player.Seek(200 * 2048);
    client.WaitFor(kPlayerPicture);
    EXPECT_GE(nSeen, 200u * 2048);
    EXPECT_EQ(nSeen, player.GetPosition());
    EXPECT_FALSE(player.IsPlaying());
    player.Close();
    EXPECT_EQ(0, player.GetPictureWidth());
}

// The decoder of a new opening starts from the first sub-picture stream; the
// sound stream chosen last stays chosen.
TEST(PreviewPlayer, AnOpeningStartsFromTheFirstSubpictureStreamAndKeepsTheSound)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player(1);
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    player.SetAudioStream(&kAc3);
    player.SetSubpictureStream(&kSecondSubpicture);
    player.Close();
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    EXPECT_EQ(kAc3, player.GetAudioStream());
    EXPECT_EQ(0x20, player.GetSubpictureStream());
    player.Close();
}

TEST(PreviewPlayer, ManualClockMarksPicturesThreePeriodsBehindAsLate)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player(1);
    client.player = &player;
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    // Picture n sets the clock so that picture n + 1 is behind by a number
    // of periods that cycles through 0, 1, 2, 3, 4 (the next picture is due
    // one period after this one).
    int n = 0;
    std::vector<int> behind;
    client.onPicture = [&](CVideoPicture*, Recorded& r)
    {
        const int periods = n++ % 5;
        behind.push_back(periods);
        player.GetClock().SetTime(r.due + (periods + 1) * int64_t(r.period));
    };
    player.Play();
    client.WaitFor(kPlayerPicture, 40);
    player.Pause();
    std::vector<Recorded> events = client.Take();
    int index = 0, checked = 0;
    for (const Recorded& r : events)
    {
        if (r.code != kPlayerPicture)
            continue;
        if (index > 0 && index < int(behind.size()))
        {
            EXPECT_EQ(behind[index - 1] >= 3 ? 1u : 0u, r.flag) << index;
            ++checked;
        }
        ++index;
    }
    EXPECT_GE(checked, 39);
}

// The first title cell of a fixture in a player without sound whose clock
// the test sets.
struct ManualPlayer
{
    CNullAudioDevice none;
    DeviceScope scope{&none};
    kxtest::SectorExtentStream stream;
    Recorder client;
    CPreviewPlayer player{1};

    explicit ManualPlayer(const char* fixture) : stream(Vob(fixture, 1)) { client.player = &player; }
    bool Open() { return player.Open(&stream, false, kPalette, &client); }
};

// vlong: 200 s of video and a subtitle at 170 s, played without waiting.
TEST(PreviewPlayer, LongCellKeepsItsPacePastTheThirtyTwoBitStamps)
{
    KX_REQUIRE_FIXTURE(dir, "vlong");
    ManualPlayer cell("vlong");
    ASSERT_TRUE(cell.Open());
    CPreviewPlayer& player = cell.player;
    Recorder& client = cell.client;
    // A digest of the luma of each picture from 169 s to 174 s.
    using Digests = std::map<int64_t, uint64_t>;
    auto digestInto = [](CPreviewPlayer& p, Digests& digests)
    {
        return [&p, &digests](CVideoPicture* picture, Recorded& r)
        {
            p.GetClock().SetTime(r.due + r.period);
            if (r.due < 1690000 || r.due >= 1740000)
                return;
            uint64_t digest = 14695981039346656037ull;
            for (DWORD i = 0; i < picture->GetWidth() * picture->GetHeight(); ++i)
                digest = (digest ^ picture->GetData()[i]) * 1099511628211ull;
            digests[r.due] = digest;
        };
    };
    Digests drawnDigests, plainDigests;
    client.onPicture = digestInto(player, drawnDigests);
    player.Play();
    client.WaitFor(kPlayerEndOfStream);
    client.WaitFor(kPlayerStopped);
    size_t pictures = 0, late = 0;
    int64_t last = 0;
    for (const Recorded& r : client.Take())
        if (r.code == kPlayerPicture)
        {
            ++pictures;
            late += r.flag;
            last = r.due;
        }
    EXPECT_EQ(5000u, pictures);
    EXPECT_EQ(0u, late);
    EXPECT_GT(last, 1590000);

    // The same cell without sub-pictures: only the pictures of the
    // subtitle's interval (170.54 s to 172.50 s on the clip's time line)
    // differ.
    kxtest::SectorExtentStream plainStream(Vob("vlong", 1));
    Recorder plainClient;
    CPreviewPlayer plain(1);
    ASSERT_TRUE(plain.Open(&plainStream, false, kPalette, &plainClient));
    plainClient.onPicture = digestInto(plain, plainDigests);
    plain.SetSubpictureStream(&kNoSubpicture);
    plainClient.WaitFor(kPlayerSubpictureSet);
    plain.Play();
    plainClient.WaitFor(kPlayerEndOfStream);
    plainClient.WaitFor(kPlayerStopped);
    ASSERT_EQ(125u, drawnDigests.size());
    ASSERT_EQ(125u, plainDigests.size());
    int64_t first = 0, final = 0;
    size_t drawn = 0;
    for (const auto& entry : drawnDigests)
        if (plainDigests[entry.first] != entry.second)
        {
            first = drawn++ ? first : entry.first;
            final = entry.first;
        }
    EXPECT_NEAR(50.0, double(drawn), 1.0);
    EXPECT_NEAR(1705400.0, double(first), 500.0);
    EXPECT_NEAR(1725000.0, double(final), 500.0);
}

// Playing on from a picture shown after a seek starts the time line at an
// earlier pack than the sound's and moves the pictures back to the sound's:
// past 159 s of such a play every picture is still due after the one before.
// A suite of its own: in the sanitized build it takes minutes.
TEST(PreviewPlayerLongCell, PlayingOnFromAShownPictureKeepsItsPacePastTheThirtyTwoBitStamps)
{
    KX_REQUIRE_FIXTURE(dir, "vlong");
    ManualPlayer cell("vlong");
    ASSERT_TRUE(cell.Open());
    // about 7 s into the cell, past its first group of pictures
    cell.player.Seek(100 * 2048);
    cell.client.WaitFor(kPlayerPicture);
    cell.client.Take();
    cell.client.onPicture = [&](CVideoPicture*, Recorded& r) { cell.player.GetClock().SetTime(r.due + r.period); };
    cell.player.Play();
    cell.client.WaitFor(kPlayerEndOfStream);
    cell.client.WaitFor(kPlayerStopped);
    size_t pictures = 0, late = 0, backwards = 0;
    int64_t last = -1;
    for (const Recorded& r : cell.client.Take())
        if (r.code == kPlayerPicture)
        {
            ++pictures;
            late += r.flag;
            backwards += r.due <= last;
            last = r.due;
        }
    EXPECT_GT(pictures, 4500u);
    EXPECT_EQ(0u, late);
    EXPECT_EQ(0u, backwards) << "pictures due no later than the one before";
    EXPECT_GT(last, 1590000);
}

// The instrumented build decodes a few times slower than real time on a busy
// machine: there the timing checks would measure the machine, not the player.
#if defined(__SANITIZE_ADDRESS__)
#define KX_SKIP_REAL_TIME_UNDER_SANITIZERS() GTEST_SKIP() << "real-time timing is checked by the plain build"
#else
#define KX_SKIP_REAL_TIME_UNDER_SANITIZERS() (void)0
#endif

bool HasSound(const std::vector<BYTE>& pcm)
{
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        if (std::abs(int16_t(pcm[i] | pcm[i + 1] << 8)) > 1000)
            return true;
    return false;
}

// The "pal1" title cell in a player whose sound goes to a capture device,
// which plays by the wall clock.
struct CapturedPlayer
{
    CCaptureAudioDevice capture;
    kxtest::SectorExtentStream stream{Vob("pal1", 1)};
    Recorder client;
    DeviceScope scope{&capture};
    CPreviewPlayer player;

    // Opens the cell with its AC-3 stream selected.
    bool Open()
    {
        client.player = &player;
        if (!player.Open(&stream, false, kPalette, &client))
            return false;
        player.SetAudioStream(&kAc3);
        client.WaitFor(kPlayerAudioSet);
        return true;
    }
};

// Real play into the capture device, which plays by the wall clock: the
// pictures come in order with the sound, and the video's stop is the only
// one the client sees. How near each picture comes to its time depends on
// what else the machine runs, and is not judged by a test.
TEST(PreviewPlayerRealTime, PicturesTrackTheAudioClock)
{
    KX_SKIP_REAL_TIME_UNDER_SANITIZERS();
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CapturedPlayer captured;
    ASSERT_TRUE(captured.Open());
    CCaptureAudioDevice& capture = captured.capture;
    Recorder& client = captured.client;
    CPreviewPlayer& player = captured.player;
    client.Take();
    player.Play();
    client.WaitFor(kPlayerPicture, 60);
    player.Pause();
    std::vector<Recorded> events = client.Take();
    ASSERT_GE(events.size(), 62u);
    EXPECT_EQ(kPlayerStarted, events.front().code);
    // The audio stops first, while the video still plays: only the video's
    // stop reaches the client.
    EXPECT_EQ(kPlayerStopped, events.back().code);
    EXPECT_EQ(1,
              std::count_if(events.begin(), events.end(), [](const Recorded& r) { return r.code == kPlayerStopped; }));
    int64_t previous = -1;
    for (const Recorded& r : events)
        if (r.code == kPlayerPicture)
        {
            EXPECT_GT(r.due, previous) << "pictures in the order of their times";
            previous = r.due;
        }
    EXPECT_TRUE(HasSound(capture.GetCaptured()));
}

// Without a sound device the clock runs from the moment of Play, and no
// picture is shown before its time: a player that ran fast would show its
// pictures early, which no load of the machine can cause. Every picture of
// the two seconds judged is shown. How late pictures come on a busy machine
// is the machine's as much as the player's, and is not judged by a test.
TEST(PreviewPlayerRealTime, WithoutSoundVideoKeepsItsFrameRate)
{
    KX_SKIP_REAL_TIME_UNDER_SANITIZERS();
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player;
    client.player = &player;
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    // Two seconds of pictures, stamped from 1 s after the first one.
    const int64_t second = 10000;
    std::mutex mutex;
    std::condition_variable past;
    int64_t from = -1;
    std::vector<Recorded> judged;
    client.onPicture = [&](CVideoPicture*, Recorded& r)
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (from < 0)
            from = r.due + second;
        if (r.due >= from)
            judged.push_back(r);
        past.notify_all();
    };
    player.Play();
    {
        std::unique_lock<std::mutex> hold(mutex);
        ASSERT_TRUE(past.wait_for(hold, std::chrono::seconds(60),
                                  [&] { return !judged.empty() && judged.back().due >= from + 2 * second; }))
            << "no picture stamped 3 s after the first within 60 s";
    }
    player.Pause();
    std::lock_guard<std::mutex> hold(mutex);
    const int64_t period = judged.front().period;
    ASSERT_GT(period, 0);
    int64_t counted[2] = {0, 0};
    for (const Recorded& r : judged)
    {
        if (r.due >= from + 2 * second)
            break;
        // The player sleeps whole milliseconds, rounded down.
        EXPECT_GE(r.clock - r.due, -period / 4) << "the picture of " << r.due << " shown early, at " << r.clock;
        ++counted[(r.due - from) / second];
    }
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(second / period, counted[s]) << "pictures stamped in second " << s + 1;
}

// Stereo frames from the first loud sample to the last one, both included.
size_t ToneFrames(const std::vector<BYTE>& pcm)
{
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        if (std::abs(int16_t(pcm[i] | pcm[i + 1] << 8)) > 1000)
        {
            first = std::min(first, i / 4);
            last = i / 4;
        }
    return first == SIZE_MAX ? 0 : last - first + 1;
}

// The sound still held in the audio chain and queued in the device when the
// stream ends is played to its end: the 6 s tone of the cell lasts 6 s.
TEST(PreviewPlayer, TheCellsSoundIsPlayedToItsEnd)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CapturedPlayer cell;
    ASSERT_TRUE(cell.Open());
    cell.client.Take();
    cell.player.Play();
    cell.client.WaitFor(kPlayerEndOfStream);
    // The stop reaches the client once both the video and the sound have
    // ended, from whichever ended last.
    cell.client.WaitFor(kPlayerStopped);
    const CAudioOutFormat format = {2, 48000, 32768};
    EXPECT_TRUE(kxtest::WaitUntil([&] { return GetWaveOutLatency(format) == 0; }))
        << "the device playing out what was queued";
    const std::vector<BYTE> captured = cell.capture.GetCaptured();
    EXPECT_NEAR(6.0 * 48000, double(ToneFrames(captured)), 32768 / 4);
}

// A cell opened again after a close plays the sound stream chosen before.
TEST(PreviewPlayer, AReopenedCellPlaysTheSoundChosenBefore)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CapturedPlayer cell;
    ASSERT_TRUE(cell.Open());
    cell.player.Close();
    ASSERT_TRUE(cell.player.Open(&cell.stream, false, kPalette, &cell.client));
    cell.client.Take();
    cell.player.Play();
    cell.client.WaitFor(kPlayerEndOfStream);
    cell.client.WaitFor(kPlayerStopped);
    EXPECT_TRUE(HasSound(cell.capture.GetCaptured()));
}

// A stream the audio player cannot decode plays no sound; the video plays.
TEST(PreviewPlayerRealTime, LpcmSelectionPlaysSilently)
{
    KX_REQUIRE_FIXTURE(dir, "twovts");
    CCaptureAudioDevice capture;
    kxtest::SectorExtentStream stream(Vob("twovts", 2));
    Recorder client;
    DeviceScope scope(&capture);
    CPreviewPlayer player(1);
    client.player = &player;
    client.onPicture = [&](CVideoPicture*, Recorded& r) { player.GetClock().SetTime(r.due + r.period); };
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    player.SetAudioStream(&kLpcm);
    player.Play();
    client.WaitFor(kPlayerPicture, 10);
    player.Pause();
    std::vector<int32_t> codes = client.Codes();
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), kPlayerStarted)); // the video's alone
    EXPECT_TRUE(capture.GetCaptured().empty());
}

// Switching the audio while playing restarts both streams where the video
// stood, on a new time line.
TEST(PreviewPlayer, SetAudioStreamWhilePlayingRestartsBoth)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    CNullAudioDevice none;
    DeviceScope scope(&none);
    kxtest::SectorExtentStream stream(Vob("pal1", 1));
    Recorder client;
    CPreviewPlayer player(1);
    client.player = &player;
    client.onPicture = [&](CVideoPicture*, Recorded& r) { player.GetClock().SetTime(r.due + r.period); };
    ASSERT_TRUE(player.Open(&stream, false, kPalette, &client));
    player.Play();
    client.WaitFor(kPlayerPicture, 40);
    player.SetAudioStream(&kLayer2);
    client.WaitFor(kPlayerStarted, 2);
    client.WaitFor(kPlayerPicture, client.CountOf(kPlayerPicture) + 1);
    player.Pause();
    std::vector<Recorded> events = client.Take();
    auto restart =
        std::find_if(events.begin(), events.end(), [](const Recorded& r) { return r.code == kPlayerStopped; });
    ASSERT_NE(events.end(), restart);
    ASSERT_GE(events.end() - restart, 4);
    EXPECT_EQ(kPlayerAudioSet, restart[1].code);
    EXPECT_EQ(kPlayerStarted, restart[2].code);
    EXPECT_EQ(kPlayerPicture, restart[3].code);
    // The pictures before the switch were well on; the first after it is on
    // a new time line that starts at the pack before the last picture.
    EXPECT_GT(restart[-1].due, 15000);
    EXPECT_LT(restart[3].due, 10000);
}

} // namespace

#undef KX_SKIP_REAL_TIME_UNDER_SANITIZERS
