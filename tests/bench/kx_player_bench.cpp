// kx_player_bench: the preview's picture processing, the cost of playing a
// cell beside ffmpeg doing the same work in the same run, and how late the
// player shows its pictures in real time. Not a test: it prints what it
// measured. kUsage below says what it does and prints (also printed by
// --help).

#include "Shared/platform/PlatformPath.h"
#include "VDS/source/Deinterlacer.h"
#include "VDS/source/Idct.h"
#include "VDS/source/PictureScaler.h"
#include "VDS/source/PreviewPlayer.h"
#include "tests/support/ByteStreams.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

const char kUsage[] = R"(usage: kx_player_bench [--cache DIR] [--fixtures FIXTURE_ROOT] [--runs N] [--real-time]

The pictures are the first 100 of the video benchmark's stream (60 s of
25 fps PAL at 8 Mb/s, made by kx_video_bench in the cache folder DIR,
kx_bench_cache by default), decoded once by ffmpeg into a raw 4:2:0 file.
On them, as processor time per picture (medians of N alternating runs,
5 by default), ours, ffmpeg's and the ratio ours / ffmpeg's:
- scaling 720 x 576 to 1280 x 720, against ffmpeg's bilinear scale;
- the conversion of 720 x 576 to 32-bit RGB, against format=bgra;
- both in a row, against scale=1280:720,format=bgra.
ffmpeg runs as a process on one thread over the raw file, the pictures
looped 10 times; its time for the same run without the filter (reading the
file and handing the pictures on) is taken off.
Then the scaling to a thumbnail, the line blend and the motion-adaptive
filter alone; and the share of one core that playing the whole stream takes
when each picture is scaled to 1280 x 720 and converted to RGB during its
event, against a manual clock that lets no picture wait, beside ffmpeg
decoding, scaling and converting the stream on one thread.

Last (alone with --real-time, which needs neither the cache nor ffmpeg),
the title of the fixture disc pal1 (6 s of 25 fps PAL with AC-3 sound;
FIXTURE_ROOT is KX_FIXTURE_DIR by default) played N times in real time
through the preview player, nothing done with a picture during its event:
"sound" with the AC-3 stream going to a device that plays by the wall
clock, the pictures paced by the clock the queued sound sets; "no sound"
with no device, the pictures paced by their frame rate from the moment of
Play. One line per play:
  pictures   pictures shown
  late ms    how late each picture came against its time on the player's
             clock, read as its event arrives: median, 95th percentile and
             maximum in milliseconds (negative: early)
  periods    the same three in frame periods (40 ms at 25 fps)
  >1 period  share of the pictures later than one frame period
  flagged    pictures the player marked late itself (3 periods or more),
             which the preview does not draw
  pace       wall-clock time from the first picture not early to the last
             picture over the time their stamps span: 1.00 kept to real
             time, above 1 fell behind
  load       the machine's load average over the last minute after the play
The player waits at most four frame periods for a picture, so the first
pictures after Play come early until the clock reaches them: they count
with negative lateness. How late pictures come depends on
what else the machine runs: read the figures with the load beside them,
printed also before and after the whole run.
)";

const DWORD kPictures = 100;
const int kLoops = 10;
const WORD kAc3 = 0x80BD;

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "kx_player_bench: %s\n", message.c_str());
    std::exit(1);
}

// The value at fraction p of the sorted values (p 0.5: the median).
template <class T>
T Percentile(std::vector<T> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1) + 0.5)];
}

double Median(const std::vector<double>& v)
{
    return Percentile(v, 0.5);
}

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// Processor time of this process, all its threads.
double ProcessSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string Load()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3)
        return "?";
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Processor time (user and system) of one ffmpeg process with the given
// arguments; it must succeed.
double FfmpegSeconds(const std::string& arguments)
{
    const std::string command = "exec ffmpeg -hide_banner -loglevel error -nostdin " + arguments + " >/dev/null";
    const pid_t child = fork();
    if (child < 0)
        Fail("cannot start ffmpeg");
    if (child == 0)
    {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage;
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("ffmpeg failed: " + command);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

bool Exists(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

// The pictures of a raw 4:2:0 file of 720 x 576 pictures (planes Y, U, V).
std::vector<std::unique_ptr<CVideoPicture>> ReadPictures(const std::string& path)
{
    std::vector<std::unique_ptr<CVideoPicture>> pictures;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        Fail("cannot read " + path);
    for (DWORD i = 0; i < kPictures; ++i)
    {
        auto picture = std::make_unique<CVideoPicture>();
        picture->SetFormat(720, 576, kPicYuv420, 0);
        PicturePlanes p;
        picture->GetPlanes(&p);
        const size_t luma = size_t(p.width) * p.height, chroma = size_t(p.chromaWidth) * p.chromaHeight;
        if (std::fread(p.pY, 1, luma, f) != luma || std::fread(p.pU, 1, chroma, f) != chroma ||
            std::fread(p.pV, 1, chroma, f) != chroma)
            Fail(path + " is short");
        pictures.push_back(std::move(picture));
    }
    std::fclose(f);
    return pictures;
}

// Milliseconds of this thread's processor time per picture, the call made
// for every picture kLoops times.
double OursMs(const std::vector<std::unique_ptr<CVideoPicture>>& pictures,
              const std::function<void(const CVideoPicture&)>& call)
{
    call(*pictures[0]); // first touch of the buffers
    const double start = ThreadSeconds();
    for (int loop = 0; loop < kLoops; ++loop)
        for (const auto& picture : pictures)
            call(*picture);
    return (ThreadSeconds() - start) * 1e3 / (double(kLoops) * pictures.size());
}

// Milliseconds of ffmpeg's processor time per picture for a filter chain on
// the raw file, less its time without a filter.
double FfmpegMs(const std::string& raw, const std::string& filter)
{
    const std::string input = "-threads 1 -filter_threads 1 -f rawvideo -pix_fmt yuv420p -s 720x576 -stream_loop " +
                              std::to_string(kLoops - 1) + " -i \"" + raw + "\" ";
    const double with = FfmpegSeconds(input + "-vf " + filter + " -f null -");
    const double without = FfmpegSeconds(input + "-f null -");
    return (with - without) * 1e3 / (double(kLoops) * kPictures);
}

double MsPerCall(int count, const std::function<void()>& call)
{
    call(); // first touch of the buffers
    const double start = ThreadSeconds();
    for (int i = 0; i < count; ++i)
        call();
    return (ThreadSeconds() - start) * 1e3 / count;
}

void Fill(CVideoPicture& picture, int seed)
{
    BYTE* data = picture.GetData();
    for (DWORD i = 0; i < picture.GetImageSize(); ++i)
        data[i] = BYTE(i * 13 + (i >> 9) * seed);
}

// Against a manual clock (the player's clock mode 1), scales and converts
// each picture during its event and sets the clock one period past it, so
// that the next picture is due at once. Against the running clock, notes how
// late each picture came, and does nothing else with it.
class Consumer : public CPlayerCallbackBase
{
public:
    Consumer(CPreviewPlayer& player) : m_player(player)
    {
        ScaleGeometry g;
        g.width = 1280;
        g.height = 720;
        m_scaler.SetGeometry(g);
        m_scaled.SetFormat(1280, 720, kPicYuv420, 0);
        m_rgb.SetFormat(1280, 720, kPicRgb32, 0);
    }
    int64_t Invoke(const CPlayerEvent* event) override
    {
        if (event->code == kPlayerPicture)
        {
            CPlaybackClock& clock = m_player.GetClock();
            const int64_t now = clock.GetTime();
            const auto wall = std::chrono::steady_clock::now();
            CVideoPicture* picture = reinterpret_cast<CVideoPicture*>(uintptr_t(event->value));
            const int64_t due = int64_t(picture->GetTimeStamp() / 2700);
            if (clock.GetMode() == 1)
            {
                m_scaler.Scale(*picture, m_scaled);
                m_rgb.Convert(m_scaled);
                clock.SetTime(due + picture->GetFramePeriod());
            }
            else
            {
                late.push_back(now - due);
                period = picture->GetFramePeriod();
                flagged += event->flag;
                if (!caughtUp && now >= due)
                {
                    caughtUp = true;
                    firstDue = due;
                    firstWall = wall;
                }
                lastDue = due;
                lastWall = wall;
            }
            ++pictures;
        }
        std::lock_guard<std::mutex> hold(m_mutex);
        m_seen.push_back(event->code);
        m_changed.notify_all();
        return 0;
    }
    // Waits for an event of the code, after the first one of another code
    // when one is given; a player that never sends it ends the benchmark.
    void WaitFor(int32_t code, int32_t after = 0)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        if (!m_changed.wait_for(hold, std::chrono::minutes(5),
                                [&]
                                {
                                    auto from = after ? std::find(m_seen.begin(), m_seen.end(), after) : m_seen.begin();
                                    return from != m_seen.end() && std::find(from, m_seen.end(), code) != m_seen.end();
                                }))
            Fail("no player event of code " + std::to_string(code) + " within 5 minutes");
    }

    int pictures = 0;
    // Against the running clock, in 0.1 ms: how late each picture came, the
    // frame period, and the times of the first picture not early and of the
    // last picture.
    std::vector<int64_t> late;
    int64_t period = 0, firstDue = 0, lastDue = 0;
    int flagged = 0;
    bool caughtUp = false;
    std::chrono::steady_clock::time_point firstWall, lastWall;

private:
    CPreviewPlayer& m_player;
    CPictureScaler m_scaler;
    CVideoPicture m_scaled, m_rgb;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int32_t> m_seen;
};

// How the player is paced: by a manual clock that lets no picture wait, in
// real time by the clock the sound sets, or in real time with no sound.
enum class Pacing
{
    kNoWait,
    kSound,
    kNoSound
};

// Plays the stream to its end; the consumer holds what it saw. The seconds
// of processor time and of wall-clock time it took go to processor and wall.
void Play(const std::string& stream, Pacing pacing, const std::function<void(const Consumer&)>& result,
          double* processor = nullptr, double* wall = nullptr)
{
    kxtest::SectorExtentStream source(stream);
    CCaptureAudioDevice capture;
    CNullAudioDevice none;
    SetAudioDevice(pacing == Pacing::kSound ? static_cast<CAudioDevice*>(&capture) : &none);
    {
        CPreviewPlayer player(pacing == Pacing::kNoWait ? 1 : 0);
        Consumer consumer(player);
        const DWORD palette[16] = {};
        if (!player.Open(&source, false, palette, &consumer))
            Fail(stream + " does not open");
        if (pacing == Pacing::kSound)
        {
            player.SetAudioStream(&kAc3);
            consumer.WaitFor(kPlayerAudioSet);
        }
        const double startProcessor = ProcessSeconds();
        const auto start = std::chrono::steady_clock::now();
        player.Play();
        consumer.WaitFor(kPlayerEndOfStream);
        if (wall)
            *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (processor)
            *processor = ProcessSeconds() - startProcessor;
        // The video thread goes idle by itself at the end of the stream;
        // closing before it has would race with it.
        consumer.WaitFor(kPlayerStopped, kPlayerEndOfStream);
        player.Close();
        result(consumer);
    }
    SetAudioDevice(nullptr);
}

// One line of the real-time plays (kUsage says what each figure is).
void PrintLateness(const char* pacing, int run, const Consumer& c)
{
    if (c.late.empty() || c.period <= 0)
        Fail("no pictures shown");
    std::vector<double> ms;
    size_t overPeriod = 0;
    for (int64_t late : c.late)
    {
        ms.push_back(double(late) / 10);
        overPeriod += late > c.period;
    }
    const double periodMs = double(c.period) / 10;
    const double a = Percentile(ms, 0.5), b = Percentile(ms, 0.95), m = *std::max_element(ms.begin(), ms.end());
    const double span = double(c.lastDue - c.firstDue) / 1e4;
    const double wall = std::chrono::duration<double>(c.lastWall - c.firstWall).count();
    double load = 0;
    getloadavg(&load, 1);
    std::printf("%-9s %3d %8d %8.1f %6.1f %6.1f %7.2f %5.2f %5.2f %7.1f %% %7d %6.2f %6.2f\n", pacing, run, c.pictures,
                a, b, m, a / periodMs, b / periodMs, m / periodMs, 100.0 * double(overPeriod) / double(ms.size()),
                c.flagged, c.caughtUp && span > 0 ? wall / span : 0.0, load);
}

void PrintRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs)
{
    const double a = Median(ours), b = Median(theirs);
    std::printf("%-34s %8.3f ms %8.3f ms   %5.2f\n", what, a, b, b > 0 ? a / b : 0.0);
}

// The picture processing and the cost of playing, beside ffmpeg.
void MeasureCost(const std::string& cache, int runs)
{
    const std::string stream = kx::JoinPath(cache, "video_60s_8mbps.mpg");
    if (!Exists(stream))
        Fail(stream + " is missing; kx_video_bench makes it");
    const std::string raw = kx::JoinPath(cache, "pal_100_pictures.yuv");
    if (!Exists(raw))
        FfmpegSeconds("-y -i \"" + stream + "\" -frames:v " + std::to_string(kPictures) +
                      " -f rawvideo -pix_fmt yuv420p \"" + raw + "\"");

    const auto pictures = ReadPictures(raw);
    CPictureScaler toWide;
    ScaleGeometry g;
    g.width = 1280;
    g.height = 720;
    toWide.SetGeometry(g);
    CVideoPicture wide, rgb, wideRgb;
    wide.SetFormat(1280, 720, kPicYuv420, 0);
    rgb.SetFormat(720, 576, kPicRgb32, 0);
    wideRgb.SetFormat(1280, 720, kPicRgb32, 0);

    std::vector<double> scaleOurs, scaleTheirs, convertOurs, convertTheirs, bothOurs, bothTheirs;
    for (int run = 0; run < runs; ++run)
    {
        scaleOurs.push_back(OursMs(pictures, [&](const CVideoPicture& p) { toWide.Scale(p, wide); }));
        scaleTheirs.push_back(FfmpegMs(raw, "scale=1280:720:flags=bilinear"));
        convertOurs.push_back(OursMs(pictures, [&](const CVideoPicture& p) { rgb.Convert(p); }));
        convertTheirs.push_back(FfmpegMs(raw, "format=bgra"));
        bothOurs.push_back(OursMs(pictures,
                                  [&](const CVideoPicture& p)
                                  {
                                      toWide.Scale(p, wide);
                                      wideRgb.Convert(wide);
                                  }));
        bothTheirs.push_back(FfmpegMs(raw, "scale=1280:720:flags=bilinear,format=bgra"));
    }
    std::printf("\nprocessor time per picture, medians of %d runs: ours, ffmpeg's, ratio (ours / theirs)\n", runs);
    PrintRatio("scale 720x576 to 1280x720", scaleOurs, scaleTheirs);
    PrintRatio("convert 720x576 to RGB", convertOurs, convertTheirs);
    PrintRatio("scale to 1280x720, then RGB", bothOurs, bothTheirs);

    CVideoPicture thumb, pal, palOut, rgbOne, rgbOther, rgbOut;
    thumb.SetFormat(160, 120, kPicYuv420, 0);
    pal.SetFormat(720, 576, kPicYuv420, 0);
    palOut.SetFormat(720, 576, kPicYuv420, 0);
    rgbOne.SetFormat(720, 576, kPicRgb32, 0);
    rgbOther.SetFormat(720, 576, kPicRgb32, 0);
    rgbOut.SetFormat(720, 576, kPicRgb32, 0);
    Fill(pal, 1);
    CPictureScaler toThumb;
    g.width = 160;
    g.height = 120;
    g.keepAspect = 1;
    g.pictureAspect = 0.75;
    g.targetAspect = 0.75;
    toThumb.SetGeometry(g);
    std::printf("\nscale 720x576 to 160x120:  %.3f ms per picture\n",
                MsPerCall(400, [&] { toThumb.Scale(pal, thumb); }));
    CDeinterlacer blend, motion;
    std::printf("line blend 720x576:        %.3f ms per picture\n",
                MsPerCall(200, [&] { blend.Process(&pal, &palOut); }));
    // Two frames in turn: every pixel moves, the filter's dearest case.
    Fill(rgbOne, 1);
    Fill(rgbOther, 3);
    motion.Init(720, 576, kPicRgb32, 1, 20);
    int frame = 0;
    std::printf("motion filter 720x576:     %.3f ms per picture\n",
                MsPerCall(100, [&] { motion.Process(++frame & 1 ? &rgbOne : &rgbOther, &rgbOut); }));

    std::vector<double> playOurs, playWall, playTheirs;
    int shown = 0;
    for (int run = 0; run < runs; ++run)
    {
        double processor = 0, wall = 0;
        Play(
            stream, Pacing::kNoWait, [&](const Consumer& c) { shown = c.pictures; }, &processor, &wall);
        const double seconds = shown / 25.0;
        playOurs.push_back(100 * processor / seconds);
        playWall.push_back(100 * wall / seconds);
        playTheirs.push_back(100 *
                             FfmpegSeconds("-threads 1 -filter_threads 1 -i \"" + stream +
                                           "\" -an -vf scale=1280:720:flags=bilinear,format=bgra -f null -") /
                             seconds);
    }
    std::printf("\nplay 25 fps PAL at 8 Mb/s, decode + scale to 1280x720 + RGB, %d pictures, share of one core:\n"
                "  ours %.1f %% (wall clock %.1f %%), ffmpeg -threads 1 %.1f %%\n",
                shown, Median(playOurs), Median(playWall), Median(playTheirs));
}

void MeasureLateness(const std::string& fixtures, int runs)
{
    const std::string vob = kx::JoinPath(kx::JoinPath(kx::JoinPath(fixtures, "pal1"), "VIDEO_TS"), "VTS_01_1.VOB");
    if (!Exists(vob))
        Fail(vob + " is missing; set KX_FIXTURE_DIR or pass --fixtures");
    std::printf("\nreal-time play of pal1's title, %d runs:\n"
                "                       |-------late ms------| |-late in periods--|\n"
                "pacing    run pictures   median    p95    max   median   p95   max >1 period flagged   pace   load\n",
                runs);
    for (int run = 1; run <= runs; ++run)
    {
        Play(vob, Pacing::kSound, [&](const Consumer& c) { PrintLateness("sound", run, c); });
        Play(vob, Pacing::kNoSound, [&](const Consumer& c) { PrintLateness("no sound", run, c); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string cache = "kx_bench_cache", fixtures;
    if (const char* env = std::getenv("KX_FIXTURE_DIR"))
        fixtures = env;
    int runs = 5;
    bool realTimeOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 < argc && arg == "--cache")
            cache = argv[++i];
        else if (i + 1 < argc && arg == "--fixtures")
            fixtures = argv[++i];
        else if (i + 1 < argc && arg == "--runs")
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--real-time")
            realTimeOnly = true;
        else
        {
            std::fputs(kUsage, arg == "--help" ? stdout : stderr);
            return arg == "--help" ? 0 : 1;
        }
    }
#ifdef __OPTIMIZE__
    const char* build = "optimised";
#else
    const char* build = "unoptimised";
#endif
    std::printf("load average before: %s (%ld processors), %s build\n", Load().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                build);
    SelectFastestIdct(); // as the editor does at start-up
    if (!realTimeOnly)
        MeasureCost(cache, runs);
    MeasureLateness(fixtures, runs);
    std::printf("load average after: %s\n", Load().c_str());
    return 0;
}
