// The video decoder against mpeg2dec's pictures and ffprobe's frame list of
// the video fixture discs, with the reference transform installed.
#include "VDS/source/MpegVideoDecoder.h"
#include "VDS/source/Idct.h"
#include "tests/support/ByteStreams.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FrameDigests.h"
#include "tests/support/MpegVideoWriter.h"
#include "tests/support/ProgramStreamWriter.h"
#include "tests/support/ReferenceIdct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{
// One frame of a pgm stream as mpeg2dec writes it: Y, then rows holding a U
// row and a V row side by side.
struct RefFrame
{
    int width = 0, height = 0;
    std::vector<BYTE> y, u, v;
};

std::vector<RefFrame> ReadPgmStream(const std::string& path)
{
    std::vector<RefFrame> frames;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    while (in >> magic && magic == "P5")
    {
        int w, h, maxval;
        in >> w >> h >> maxval;
        in.get();
        RefFrame f;
        f.width = w;
        f.height = h * 2 / 3;
        std::vector<BYTE> raw(size_t(w) * h);
        in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
        f.y.assign(raw.begin(), raw.begin() + size_t(w) * f.height);
        for (int r = 0; r < f.height / 2; r++)
        {
            const BYTE* row = raw.data() + size_t(w) * (f.height + r);
            f.u.insert(f.u.end(), row, row + w / 2);
            f.v.insert(f.v.end(), row + w / 2, row + w);
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// ffprobe's compact lines: key=value fields separated by '|'.
std::vector<std::map<std::string, std::string>> ReadFrameList(const std::string& path)
{
    std::vector<std::map<std::string, std::string>> list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.find("pict_type=") == std::string::npos)
            continue;
        std::map<std::string, std::string> fields;
        std::stringstream ss(line);
        std::string item;
        while (std::getline(ss, item, '|'))
        {
            size_t eq = item.find('=');
            if (eq != std::string::npos)
                fields[item.substr(0, eq)] = item.substr(eq + 1);
        }
        list.push_back(fields);
    }
    return list;
}

struct DecodedPicture
{
    std::vector<BYTE> y, u, v;
    int stride;
    uint64_t stamp;
    DWORD period, flags, type;
};

class DecoderFixture
{
public:
    // The fixture's title VOB from a sector on, as a cell that starts there.
    explicit DecoderFixture(const std::string& name, uint64_t firstSector = 0)
        : m_stream(
              std::vector<kxtest::SectorExtent>{{kxtest::FixturePath(name, "VIDEO_TS/VTS_01_1.VOB"), firstSector, -1}})
    {
        kxtest::InstallReferenceIdct();
    }

    bool Open(int nSubpicture = -1)
    {
        MpegVideoInitAttributes attributes;
        attributes.pStream = &m_stream;
        attributes.nSubpictureStream = nSubpicture;
        return decoder.Init(attributes);
    }

    // Every picture to the end (or the first most of them), each released
    // at once after copying.
    std::vector<DecodedPicture> DecodeAll(bool bFilm = false, bool bSeek = false, uint64_t position = 0,
                                          size_t most = SIZE_MAX)
    {
        std::vector<DecodedPicture> out;
        EXPECT_TRUE(decoder.Start(bFilm, bSeek, position));
        CVideoPicture* picture = nullptr;
        while (out.size() < most && decoder.GetNextPicture(&picture))
        {
            PicturePlanes p;
            picture->GetPlanes(&p);
            DecodedPicture d;
            d.y.assign(p.pY, p.pY + size_t(p.width) * p.height);
            d.u.assign(p.pU, p.pU + size_t(p.chromaWidth) * p.chromaHeight);
            d.v.assign(p.pV, p.pV + size_t(p.chromaWidth) * p.chromaHeight);
            d.stride = int(p.width);
            d.stamp = picture->GetTimeStamp();
            d.period = picture->GetFramePeriod();
            d.flags = picture->GetFlags();
            d.type = picture->GetCodingType();
            picture->Release();
            out.push_back(std::move(d));
        }
        if (out.size() < most)
        {
            EXPECT_FALSE(decoder.GetNextPicture(&picture));
            EXPECT_EQ(picture, nullptr);
        }
        decoder.Stop();
        return out;
    }

    CMpegVideoDecoder decoder;

private:
    kxtest::SectorExtentStream m_stream;
};

// Squared error over the rows of one parity (-1 all rows) of a plane.
void AddError(const BYTE* a, const BYTE* b, int width, int height, int stride, int parity, double& sum, double& n)
{
    for (int r = parity < 0 ? 0 : parity; r < height; r += parity < 0 ? 1 : 2)
        for (int c = 0; c < width; c++)
        {
            double d = double(a[size_t(r) * stride + c]) - b[size_t(r) * width + c];
            sum += d * d;
            n += 1;
        }
}

double Psnr(double sum, double n)
{
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * n / sum);
}

// The fields an output picture holds: the reference frames its top and
// bottom rows come from, following the decoder's field assembly.
struct FieldSource
{
    int top, bottom;
};

std::vector<FieldSource> ExpectedFields(const std::vector<std::map<std::string, std::string>>& frames,
                                        bool bProgressiveSequence)
{
    std::vector<FieldSource> out;
    bool carry = true;
    int pendingTop = -1;
    for (int i = 0; i < int(frames.size()); i++)
    {
        bool progressive = frames[i].at("interlaced_frame") == "0";
        bool tff = frames[i].at("top_field_first") == "1";
        bool rff = frames[i].at("repeat_pict") != "0";
        if (bProgressiveSequence || tff)
        {
            out.push_back({i, i});
            if (!bProgressiveSequence && progressive && rff)
            {
                pendingTop = i;
                carry = false;
            }
            else
            {
                carry = true;
            }
            continue;
        }
        out.push_back({carry ? i : pendingTop, i});
        pendingTop = i;
        if (progressive && rff)
        {
            out.push_back({i, i});
            carry = true;
        }
        else
        {
            carry = false;
        }
    }
    return out;
}

// Luma and chroma of each output picture, field by field, against the
// reference frames its fields come from. A picture made from a wrong
// reference falls far below the bound for each picture; the mean over a
// whole stream holds the decoder's rounding close to the reference decoder's
// (checkMean), which the few pictures after a seek are too few to show.
void ComparePictures(const std::vector<DecodedPicture>& pictures, const std::vector<RefFrame>& ref,
                     const std::vector<FieldSource>& fields, size_t first, size_t firstRef, bool checkMean)
{
    ASSERT_GE(pictures.size() + first, fields.size() - firstRef);
    double total[2] = {0, 0}, count = 0;
    for (size_t k = first; k < pictures.size() && k - first + firstRef < fields.size(); k++)
    {
        const FieldSource& src = fields[k - first + firstRef];
        if (size_t(src.top) >= ref.size() || size_t(src.bottom) >= ref.size())
            continue;
        const DecodedPicture& pic = pictures[k];
        double sum[2] = {0, 0}, n[2] = {0, 0};
        for (int parity = 0; parity < 2; parity++)
        {
            const RefFrame& f = ref[size_t(parity ? src.bottom : src.top)];
            int w = f.width, h = f.height;
            int stride = pic.stride;
            AddError(pic.y.data(), f.y.data(), w, h, stride, parity, sum[0], n[0]);
            AddError(pic.u.data(), f.u.data(), w / 2, h / 2, stride / 2, parity, sum[1], n[1]);
            AddError(pic.v.data(), f.v.data(), w / 2, h / 2, stride / 2, parity, sum[1], n[1]);
        }
        for (int c = 0; c < 2; c++)
        {
            double p = Psnr(sum[c], n[c]);
            EXPECT_GE(p, 40.0) << "picture " << k << (c ? " chroma" : " luma");
            total[c] += p;
        }
        count++;
    }
    ASSERT_GT(count, 0);
    if (!checkMean)
        return;
    EXPECT_GE(total[0] / count, 50.0);
    EXPECT_GE(total[1] / count, 50.0);
}

struct VideoCase
{
    const char* name;
    int width, height;
    bool mpeg2;
    uint64_t period; // 27 MHz ticks between frames
};

class VideoFixtures : public ::testing::TestWithParam<VideoCase>
{
};

TEST_P(VideoFixtures, PicturesMatchTheReferenceFieldByField)
{
    const VideoCase& c = GetParam();
    KX_REQUIRE_FIXTURE(dir, c.name);
    std::vector<RefFrame> ref = ReadPgmStream(kxtest::FixturePath(c.name, "ref.pgm"));
    auto frames = ReadFrameList(kxtest::FixturePath(c.name, "frames.txt"));
    // mpeg2dec leaves out the last frames, which the end of the stream would
    // have to flush.
    ASSERT_LE(ref.size(), frames.size());
    ASSERT_GE(ref.size() + 3, frames.size());

    DecoderFixture fx(c.name);
    ASSERT_TRUE(fx.Open());
    EXPECT_EQ(fx.decoder.m_nHorizontalSize, c.width);
    EXPECT_EQ(fx.decoder.m_nVerticalSize, c.height);
    EXPECT_EQ(fx.decoder.m_bMpeg2, c.mpeg2);
    if (!c.mpeg2)
    {
        EXPECT_EQ(fx.decoder.m_bProgressiveSequence, 1);
        EXPECT_EQ(fx.decoder.m_nPictureStructure, MPEG_FRAME_PICTURE);
        EXPECT_EQ(fx.decoder.m_bFramePredFrameDct, 1);
        EXPECT_EQ(fx.decoder.m_nMatrixCoefficients, 5);
    }
    std::vector<DecodedPicture> pictures = fx.DecodeAll();
    std::vector<FieldSource> fields = ExpectedFields(frames, fx.decoder.m_bProgressiveSequence != 0);
    ASSERT_EQ(pictures.size(), fields.size());
    ComparePictures(pictures, ref, fields, 0, 0, true);

    // Frames follow each other by one frame period.
    for (size_t k = 1; k < pictures.size(); k++)
    {
        if (fields[k].top == fields[k].bottom && fields[k - 1].top == fields[k - 1].bottom)
        {
            EXPECT_NEAR(double(pictures[k].stamp - pictures[k - 1].stamp), double(c.period), 2) << k;
        }
    }
    for (const DecodedPicture& d : pictures)
        EXPECT_EQ(d.period, DWORD(double(c.period) / 2700.0));
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, VideoFixtures,
    ::testing::Values(VideoCase{"vprog", 720, 576, true, 1080000}, VideoCase{"vtff", 720, 576, true, 1080000},
                      VideoCase{"vbff", 720, 576, true, 1080000}, VideoCase{"vwide", 720, 480, true, 900900},
                      VideoCase{"vmpeg1", 352, 240, false, 900900}, VideoCase{"vfilm", 720, 480, true, 900900},
                      VideoCase{"vfields", 352, 288, true, 1080000}),
    [](const ::testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });
}

namespace
{
// A fixture, seen whole or as a cell that starts at its second group of
// pictures (an open one: its leading B pictures predict from the last
// reference of the first group, outside the cell).
class SeekFixtures : public ::testing::TestWithParam<std::tuple<const char*, bool>>
{
};

// The plain native build seeks to 20 places spread over each fixture. The
// sanitized build and the Windows build run the same decoder code several
// times slower and look for other faults (memory, the platform layer): half
// the places there.
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr int kSeeks = 10;
#else
constexpr int kSeeks = 20;
#endif

// The sector where the second group of pictures starts, whose first I
// picture a later cell starts at.
bool SecondGroupSector(const std::vector<std::map<std::string, std::string>>& frames, uint64_t* sector)
{
    size_t intra = 0;
    for (const auto& frame : frames)
        if (frame.at("pict_type") == "I" && ++intra == 2)
        {
            *sector = std::stoull(frame.at("pkt_pos")) / 2048;
            return true;
        }
    return false;
}

// After a seek to a sector, the first picture handed out is the first in
// display order whose data start at or after it. The picture before the
// sector is decoded with its nearest references first: the pictures shown
// predict from those approximations until the next I picture, from which on
// every picture matches the reference. A picture that predicts from a
// reference before the cell's start is not shown. After the last picture
// every call fails.
TEST_P(SeekFixtures, FirstPictureAfterASeekStartsAtOrAfterThePosition)
{
    const char* name = std::get<0>(GetParam());
    const bool laterCell = std::get<1>(GetParam());
    KX_REQUIRE_FIXTURE(dir, name);
    std::vector<RefFrame> ref = ReadPgmStream(kxtest::FixturePath(name, "ref.pgm"));
    auto frames = ReadFrameList(kxtest::FixturePath(name, "frames.txt"));
    auto position = [&](size_t i) { return std::stoull(frames[i].at("pkt_pos")); };
    auto isReference = [&](size_t i) { return frames[i].at("pict_type") != "B"; };
    uint64_t cellStart = 0;
    if (laterCell)
    {
        ASSERT_TRUE(SecondGroupSector(frames, &cellStart));
    }
    cellStart *= 2048;
    // The reference before each frame in display order, whose data a B
    // picture needs.
    std::vector<uint64_t> olderReference(frames.size(), 0);
    for (size_t i = 0, last = 0; i < frames.size(); i++)
    {
        olderReference[i] = position(last);
        if (isReference(i))
            last = i;
    }
    DecoderFixture fx(name, cellStart / 2048);
    ASSERT_TRUE(fx.Open());
    uint64_t size = kxtest::SectorExtentStream(
                        std::vector<kxtest::SectorExtent>{{kxtest::FixturePath(name, "VIDEO_TS/VTS_01_1.VOB"), 0, -1}})
                        .GetSize();
    uint64_t sectors = (size - cellStart) / 2048;
    size_t leadingHidden = 0;
    for (int k = 0; k < kSeeks; k++)
    {
        uint64_t seek = sectors * uint64_t(k) / kSeeks * 2048;
        // Frames whose data start before the position are not shown while
        // they come before the first frame that is: a reference decoded
        // before the position that comes later in display order is shown in
        // its turn. The fields of those shown pair up as from a start there.
        std::vector<std::map<std::string, std::string>> kept;
        std::vector<int> index;
        std::vector<DWORD> types;
        for (size_t i = 0; i < frames.size(); i++)
        {
            if (position(i) < cellStart + seek && kept.empty())
                continue;
            if (!isReference(i) && olderReference[i] < cellStart)
            {
                leadingHidden += k == 0;
                continue;
            }
            kept.push_back(frames[i]);
            index.push_back(int(i));
            // A picture carries the type of the picture decoded in the step
            // that gave it out: a B picture its own, an I or P picture that
            // of the next I or P picture (the last one, given out at the end
            // of the data, its own).
            size_t decoded = i;
            for (size_t j = i + 1; isReference(i) && j < frames.size(); j++)
                if (isReference(j))
                {
                    decoded = j;
                    break;
                }
            std::string type = frames[decoded].at("pict_type");
            types.push_back(type == "I" ? 1 : type == "P" ? 2 : 3);
        }
        std::vector<FieldSource> shown = ExpectedFields(kept, fx.decoder.m_bProgressiveSequence != 0);
        for (FieldSource& f : shown)
            f = {index[size_t(f.top)], index[size_t(f.bottom)]};
        // Enough pictures to reach the next I picture of every fixture;
        // those further on are compared by the plain decode above.
        const size_t most = 24;
        const bool onePerFrame = shown.size() == kept.size();
        shown.resize(std::min(shown.size(), most));
        types.resize(std::min(types.size(), most));
        std::vector<DecodedPicture> pictures = fx.DecodeAll(false, true, seek, most);
        ASSERT_EQ(pictures.size(), shown.size()) << "sector " << seek / 2048;
        if (onePerFrame)
        {
            // One picture per frame, each with the coding type above.
            std::vector<DWORD> got;
            for (const DecodedPicture& d : pictures)
                got.push_back(d.type);
            EXPECT_EQ(got, types) << "sector " << seek / 2048;
        }
        // The time stamps go on frame by frame from the first picture, the
        // references decoded before the position included; where a frame
        // repeats a field they still only rise.
        const double period = 27e6 / fx.decoder.GetFrameRate();
        for (size_t k = 1; k < pictures.size(); k++)
        {
            if (onePerFrame)
            {
                EXPECT_NEAR(double(pictures[k].stamp) - double(pictures[k - 1].stamp), period, 2)
                    << "sector " << seek / 2048 << ", picture " << k;
            }
            else
            {
                EXPECT_GT(pictures[k].stamp, pictures[k - 1].stamp) << "sector " << seek / 2048 << ", picture " << k;
            }
        }
        // Exact from the first picture whose fields both come from the next
        // I picture or later.
        size_t exact = 0;
        while (exact < kept.size() && kept[exact].at("pict_type") != "I")
            exact++;
        size_t first = 0;
        while (exact < kept.size() && first < shown.size() &&
               std::min(shown[first].top, shown[first].bottom) < index[exact])
            first++;
        if (exact < kept.size() && first < shown.size() &&
            size_t(std::max(shown[first].top, shown[first].bottom)) < ref.size())
            ComparePictures(pictures, ref, shown, first, first, false);
    }
    // Every fixture with B pictures has open groups of pictures.
    const bool anyB = std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f.at("pict_type") == "B"; });
    if (laterCell && anyB)
    {
        EXPECT_GT(leadingHidden, 0u) << "the cell starts with an open group of pictures";
    }
}

// The player shows a picture after a seek, or plays and pauses, and then
// plays on from the pack at or before the last decoded picture's position:
// the pictures go on from where they stood without one left out (one may be
// shown again). Each picture is found among those of a decode of the whole
// cell by its frame.
TEST_P(SeekFixtures, RestartAtThePackOfTheLastDecodedPictureLeavesNoGap)
{
    const char* name = std::get<0>(GetParam());
    const bool laterCell = std::get<1>(GetParam());
    KX_REQUIRE_FIXTURE(dir, name);
    uint64_t cellStart = 0;
    if (laterCell)
    {
        ASSERT_TRUE(SecondGroupSector(ReadFrameList(kxtest::FixturePath(name, "frames.txt")), &cellStart));
    }
    cellStart *= 2048;
    DecoderFixture fx(name, cellStart / 2048);
    // Frames are told apart by their bits, which any transform gives alike
    // to the whole decode and the seeks: the fast one.
    kxtest::InstallFastIdct();
    kxtest::SectorExtentStream whole(
        std::vector<kxtest::SectorExtent>{{kxtest::FixturePath(name, "VIDEO_TS/VTS_01_1.VOB"), cellStart / 2048, -1}});
    const std::map<uint64_t, int> frames = kxtest::WholeCellFrames(whole);
    ASSERT_GT(frames.size(), 5u);
    ASSERT_TRUE(fx.Open());
    auto framesOf = [&](const std::vector<DecodedPicture>& pictures)
    {
        std::vector<int> found;
        for (const DecodedPicture& d : pictures)
            found.push_back(kxtest::FrameOf(
                frames, kxtest::BottomFieldDigest(d.y.data(), size_t(d.stride), d.y.size() / size_t(d.stride))));
        return found;
    };
    const uint64_t sectors = fx.decoder.GetDemuxer().GetSize() / 2048;
    for (int k = 0; k < kSeeks; k++)
    {
        // Seek (one picture), Play and Pause after five, Play again.
        const uint64_t seek = sectors * uint64_t(k) / kSeeks * 2048;
        std::vector<std::vector<int>> runs = {framesOf(fx.DecodeAll(false, true, seek, 1))};
        for (size_t most : {size_t(5), size_t(6)})
        {
            if (runs.back().empty())
                break; // the end of the cell
            const uint64_t pack = fx.decoder.GetDemuxer().SeekToPack(fx.decoder.GetPicturePosition());
            runs.push_back(framesOf(fx.DecodeAll(false, true, pack, most)));
            ASSERT_FALSE(runs.back().empty()) << "sector " << seek / 2048 << ", then " << pack / 2048;
        }
        EXPECT_EQ("", kxtest::FindGap(runs)) << "sector " << seek / 2048;
    }
}

// Start without a seek after a Stop goes on where decoding stood: the
// pictures of the runs between the stops follow each other as in a decode of
// the whole cell, none shown twice and none left out, the references of the
// first picture after each start fetched first (approximations up to the
// next I picture).
TEST_P(SeekFixtures, StartWithoutASeekGoesOnWhereDecodingStood)
{
    const char* name = std::get<0>(GetParam());
    const bool laterCell = std::get<1>(GetParam());
    KX_REQUIRE_FIXTURE(dir, name);
    uint64_t cellStart = 0;
    if (laterCell)
    {
        ASSERT_TRUE(SecondGroupSector(ReadFrameList(kxtest::FixturePath(name, "frames.txt")), &cellStart));
    }
    DecoderFixture fx(name, cellStart);
    kxtest::InstallFastIdct();
    kxtest::SectorExtentStream whole(
        std::vector<kxtest::SectorExtent>{{kxtest::FixturePath(name, "VIDEO_TS/VTS_01_1.VOB"), cellStart, -1}});
    const std::map<uint64_t, int> frames = kxtest::WholeCellFrames(whole);
    ASSERT_GT(frames.size(), 5u);
    ASSERT_TRUE(fx.Open());
    const size_t lengths[] = {7, 5, 9, 4, 11, 6};
    std::vector<std::vector<int>> runs;
    for (size_t r = 0; runs.empty() || !runs.back().empty(); r++)
    {
        std::vector<int> run;
        const std::vector<DecodedPicture> pictures = fx.DecodeAll(false, false, 0, lengths[r % 6]);
        for (const DecodedPicture& d : pictures)
            run.push_back(kxtest::FrameOf(
                frames, kxtest::BottomFieldDigest(d.y.data(), size_t(d.stride), d.y.size() / size_t(d.stride))));
        // Each run's pictures are stamped on one time line.
        for (size_t k = 1; k < pictures.size(); k++)
            EXPECT_GT(pictures[k].stamp, pictures[k - 1].stamp) << "run " << r << ", picture " << k;
        runs.push_back(run);
        ASSERT_LT(r, frames.size()) << "the runs end with the cell";
    }
    // Every picture once, none shown twice, none left out; only a picture
    // of a repeated first field that waits at a Stop is not handed out
    // after the Start, which clears it.
    EXPECT_EQ("", kxtest::FindGap(runs));
    size_t pictures = 0;
    for (const std::vector<int>& run : runs)
        pictures += run.size();
    DecoderFixture once(name, cellStart);
    ASSERT_TRUE(once.Open());
    const size_t inOneRun = once.DecodeAll(false, false, 0, size_t(-1)).size();
    EXPECT_LE(pictures, inOneRun);
    EXPECT_GE(pictures + (once.decoder.m_bProgressiveSequence ? 0 : runs.size() - 1), inOneRun);
    EXPECT_EQ(runs.front().front(), 0);
}

INSTANTIATE_TEST_SUITE_P(Decoder, SeekFixtures,
                         ::testing::Combine(::testing::Values("vprog", "vtff", "vbff", "vwide", "vmpeg1", "vfilm"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info)
                         { return std::string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Cell2" : ""); });

// 200 s of video: the stamps keep rising past 2^32 ticks, and the subtitle
// at 170 s to 172 s is drawn on the pictures of its interval.
TEST(DecoderLong, StampsPassTwoToThe32AndTheLateSubtitleIsDrawn)
{
    KX_REQUIRE_FIXTURE(dir, "vlong");
    DecoderFixture plain("vlong"), sub("vlong");
    ASSERT_TRUE(plain.Open());
    ASSERT_TRUE(sub.Open(0x20));
    ASSERT_TRUE(plain.decoder.Start(false, false, 0));
    ASSERT_TRUE(sub.decoder.Start(false, false, 0));
    CVideoPicture *a = nullptr, *b = nullptr;
    uint64_t last = 0;
    size_t count = 0, drawn = 0;
    double firstDrawn = 0, lastDrawn = 0;
    while (plain.decoder.GetNextPicture(&a))
    {
        ASSERT_TRUE(sub.decoder.GetNextPicture(&b));
        uint64_t stamp = a->GetTimeStamp();
        EXPECT_EQ(stamp, b->GetTimeStamp());
        if (count > 0)
        {
            EXPECT_EQ(stamp - last, 1080000u) << count;
        }
        last = stamp;
        count++;
        PicturePlanes pa, pb;
        a->GetPlanes(&pa);
        b->GetPlanes(&pb);
        if (std::memcmp(pa.pY, pb.pY, size_t(pa.width) * pa.height) != 0)
        {
            double seconds = double(stamp) / 27e6;
            if (!drawn++)
                firstDrawn = seconds;
            lastDrawn = seconds;
        }
        a->Release();
        b->Release();
    }
    EXPECT_EQ(count, 5000u);
    EXPECT_GT(last, uint64_t(1) << 32);
    EXPECT_NEAR(double(drawn), 50.0, 1.0);
    // The clip starts 0.54 s into its own time line.
    EXPECT_NEAR(firstDrawn, 170.54, 0.05);
    EXPECT_NEAR(lastDrawn, 172.50, 0.05);
}
}

namespace
{
std::vector<uint64_t> Stamps(const char* name, bool bFilm)
{
    DecoderFixture fx(name);
    EXPECT_TRUE(fx.Open());
    std::vector<uint64_t> stamps;
    for (const DecodedPicture& d : fx.DecodeAll(bFilm))
        stamps.push_back(d.stamp);
    return stamps;
}

TEST(DecoderTimes, FilmFlagStampsFilmAt29_97AndIsIgnoredAt25)
{
    KX_REQUIRE_FIXTURE(film, "vfilm");
    KX_REQUIRE_FIXTURE(prog, "vprog");
    std::vector<uint64_t> a = Stamps("vfilm", true), b = Stamps("vprog", true);
    ASSERT_GT(a.size(), 10u);
    ASSERT_GT(b.size(), 10u);
    for (size_t k = 1; k < a.size(); k++)
        EXPECT_EQ(a[k] - a[k - 1], 1126125u) << k;
    for (size_t k = 1; k < b.size(); k++)
        EXPECT_EQ(b[k] - b[k - 1], 1080000u) << k;
}

// The first two stamps of a fixture whose first video packet has its PTS
// moved to the SCR of its pack (the clock reference, 0 on the time line)
// plus a number of 90 kHz ticks; for a number below 0, the SCRs of the packs
// up to that one are raised by it instead.
std::vector<uint64_t> StampsWithFirstPtsAt(const char* name, int64_t fromClock)
{
    std::vector<BYTE> bytes;
    {
        std::ifstream in(kxtest::FixturePath(name, "VIDEO_TS/VTS_01_1.VOB"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The first video packet, with PTS and DTS, in the second pack.
    const BYTE video[] = {0, 0, 1, 0xE0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(video), std::end(video));
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end())
        return {};
    const size_t packet = size_t(at - bytes.begin()), pack = packet / 2048 * 2048;
    EXPECT_EQ(bytes[packet + 7] & 0xC0, 0xC0);
    // The SCR base of the pack header whose SCR bytes start at h.
    auto scrOf = [](const BYTE* h)
    {
        return uint64_t(h[0] >> 3 & 7) << 30 | uint64_t(h[0] & 3) << 28 | uint64_t(h[1]) << 20 |
               uint64_t(h[2] >> 3) << 15 | uint64_t(h[2] & 3) << 13 | uint64_t(h[3]) << 5 | uint64_t(h[4] >> 3);
    };
    const BYTE* scr = &bytes[pack + 4];
    const uint64_t base = scrOf(scr);
    EXPECT_EQ(scr[4] & 3, 0);
    EXPECT_EQ(scr[5] >> 1, 0) << "an SCR without extension";
    // Before the clock reference: the packs up to this one say a later time.
    for (size_t other = 0; fromClock < 0 && other <= pack; other += 2048)
    {
        BYTE* h = &bytes[other + 4];
        const uint64_t later = scrOf(h) + uint64_t(-fromClock);
        h[0] = BYTE(0x44 | (later >> 27 & 0x38) | (later >> 28 & 3));
        h[1] = BYTE(later >> 20);
        h[2] = BYTE((later >> 12 & 0xF8) | 4 | (later >> 13 & 3));
        h[3] = BYTE(later >> 5);
        h[4] = BYTE(later << 3 | 4);
        h[5] = 1;
    }
    const uint64_t pts = fromClock < 0 ? base : base + uint64_t(fromClock);
    BYTE* p = &bytes[packet + 9];
    p[0] = BYTE(0x31 | (pts >> 29 & 0x0E));
    p[1] = BYTE(pts >> 22);
    p[2] = BYTE(pts >> 14 | 1);
    p[3] = BYTE(pts >> 7);
    p[4] = BYTE(pts << 1 | 1);

    kxtest::InstallReferenceIdct();
    kxtest::MemoryByteStream stream(bytes);
    CMpegVideoDecoder decoder;
    MpegVideoInitAttributes attributes;
    attributes.pStream = &stream;
    std::vector<uint64_t> stamps;
    EXPECT_TRUE(decoder.Init(attributes));
    EXPECT_TRUE(decoder.Start(false, false, 0));
    CVideoPicture* picture = nullptr;
    while (stamps.size() < 2 && decoder.GetNextPicture(&picture))
    {
        stamps.push_back(picture->GetTimeStamp());
        picture->Release();
    }
    decoder.Stop();
    return stamps;
}

// A frame stamped before the start of the time line starts at 0, and the
// next one takes its own time, rather than some 2^64 ticks away:
// - a bottom-field-first frame less than half a frame after the first pack,
//   whose bottom field's time would lie before the start;
// - a frame of either field order stamped before the first pack's clock
//   reference (its time on the time line is negative).
TEST(DecoderTimes, FramesStampedBeforeTheTimeLineStartAtZero)
{
    const struct
    {
        const char* name;
        int64_t fromClock; // 90 kHz
    } cases[] = {{"vbff", 1000}, {"vbff", -1000}, {"vprog", -1000}, {"vtff", -30000}};
    for (const auto& c : cases)
    {
        KX_REQUIRE_FIXTURE(dir, c.name);
        const std::vector<uint64_t> stamps = StampsWithFirstPtsAt(c.name, c.fromClock);
        ASSERT_EQ(stamps.size(), 2u) << c.name << " " << c.fromClock;
        EXPECT_EQ(stamps[0], 0u) << c.name << " " << c.fromClock;
        EXPECT_GT(stamps[1], 0u) << c.name << " " << c.fromClock;
        EXPECT_LT(stamps[1], uint64_t(1) << 31) << c.name << " " << c.fromClock;
    }
}

// A sub-picture packet keeps a time when it has one: one stamped before the
// start of the time line (a negative time in the unsigned field) or within
// its first millisecond is due at once, not dropped as a packet without a
// time, nor put some 2^64 ticks away.
TEST(DecoderTimes, SubpicturePacketsBeforeTheTimeLineAreDueAtOnce)
{
    const struct
    {
        uint64_t ticks;
        uint32_t ms;
    } cases[] = {{0, 0},
                 {1, 1},
                 {26999, 1},
                 {27000, 1},
                 {27000 * 1500 + 26999, 1500},
                 {uint64_t(-int64_t(900)), 1},
                 {uint64_t(-int64_t(27000) * 3000), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(SubpictureTime(c.ticks), c.ms) << c.ticks;
}

TEST(DecoderTimes, BottomFieldFirstFramesAreStampedHalfAFrameEarly)
{
    KX_REQUIRE_FIXTURE(tff, "vtff");
    KX_REQUIRE_FIXTURE(bff, "vbff");
    // Both clips are multiplexed alike: the same PTS on the same time line.
    std::vector<uint64_t> t = Stamps("vtff", false), b = Stamps("vbff", false);
    ASSERT_FALSE(t.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(t[0] - b[0], 540000u);
}
}

namespace
{
// The first 40 sectors of vprog with every sequence header and extension
// patched.
std::vector<BYTE> PatchedHead(bool bHuge, bool b422)
{
    std::vector<BYTE> bytes;
    std::FILE* f = std::fopen(kxtest::FixturePath("vprog", "VIDEO_TS/VTS_01_1.VOB").c_str(), "rb");
    if (!f)
        return bytes;
    bytes.resize(40 * 2048);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    for (size_t i = 0; i + 8 < bytes.size(); i++)
    {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1)
            continue;
        if (bytes[i + 3] == 0xB3 && bHuge)
        {
            bytes[i + 4] = bytes[i + 5] = 0xFF;
            bytes[i + 6] |= 0xF0;
        }
        if (bytes[i + 3] == 0xB5 && (bytes[i + 4] >> 4) == 1)
        {
            if (bHuge)
            {
                bytes[i + 5] |= 0x01; // horizontal size extension 3
                bytes[i + 6] |= 0xE0; // and vertical
            }
            if (b422)
                bytes[i + 5] = BYTE((bytes[i + 5] & ~0x06) | 0x04);
        }
    }
    return bytes;
}

TEST(DecoderInit, RefusesSizesBeyondTheStoresAndOtherChromaFormats)
{
    KX_REQUIRE_FIXTURE(dir, "vprog");
    struct Case
    {
        const char* what;
        bool huge, c422, opens;
    } cases[] = {
        {"unchanged", false, false, true}, {"16383 x 16383", true, false, false}, {"4:2:2", false, true, false}};
    for (const Case& c : cases)
    {
        kxtest::MemoryByteStream stream(PatchedHead(c.huge, c.c422));
        CMpegVideoDecoder decoder;
        MpegVideoInitAttributes attributes;
        attributes.pStream = &stream;
        EXPECT_EQ(decoder.Init(attributes), c.opens) << c.what;
        CVideoPicture* picture = nullptr;
        if (!c.opens)
        {
            EXPECT_FALSE(decoder.Start(false, false, 0)) << c.what;
            EXPECT_FALSE(decoder.GetNextPicture(&picture)) << c.what;
        }
    }
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A frame store the system refuses leaves the decoder closed rather than
// with null planes to decode into. A fresh child process (whose heap holds no
// memory earlier tests freed) caps its address space just above what it
// uses, so the first store cannot be had. (The address sanitiser reserves
// address space of its own and is left out.)
TEST(DecoderInit, RefusedFrameStoreMakesInitFail)
{
    KX_REQUIRE_FIXTURE(dir, "vprog");
    std::vector<BYTE> head = PatchedHead(false, false);
    ASSERT_FALSE(head.empty());
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kxtest::MemoryByteStream stream(head);
            CMpegVideoDecoder decoder;
            MpegVideoInitAttributes attributes;
            attributes.pStream = &stream;
            long pages = 0;
            if (std::FILE* f = std::fopen("/proc/self/statm", "r"))
            {
                if (std::fscanf(f, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(f);
            }
            // Less than one 720 x 576 store beyond what is in use.
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + 256 * 1024;
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(3);
            if (decoder.Init(attributes))
                std::_Exit(1);
            CVideoPicture* picture = nullptr;
            std::_Exit(decoder.Start(false, false, 0) || decoder.GetNextPicture(&picture) ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
#endif
}

namespace
{
// vprog's video in packets of its own, each picture start code split after
// its first two bytes, so that the reader meets every picture header with
// the code's start in the packet before. The position of each decoded
// picture, as the decoder reports it, is where reading that picture began:
// the first byte after the picture before it (the sequence and GOP headers
// before an I picture, else its own start code), placed in the packet that
// holds that byte, not in the header bytes of the packet where the code ends.
// The video elementary stream of fixture vprog's title VOB: the payloads of
// its video packets joined; empty when the VOB cannot be read.
std::vector<BYTE> VprogVideo()
{
    kxtest::SectorExtentStream vob(
        std::vector<kxtest::SectorExtent>{{kxtest::FixturePath("vprog", "VIDEO_TS/VTS_01_1.VOB"), 0, -1}});
    CPsDemuxer demux;
    std::vector<BYTE> video;
    if (!demux.Attach(&vob))
        return video;
    const BYTE* payload = nullptr;
    CPsPacketInfo info;
    while (demux.ReadPacket(&payload, &info))
        if (info.streamId == kPsFirstVideoStream)
            video.insert(video.end(), payload, payload + info.payloadLength);
    return video;
}

TEST(DecoderPositions, PicturePositionIsWhereReadingThePictureBegan)
{
    KX_REQUIRE_FIXTURE(dir, "vprog");
    kxtest::InstallReferenceIdct();
    const std::vector<BYTE> video = VprogVideo();
    ASSERT_FALSE(video.empty());
    // Where each picture is read from: the first picture from the start of
    // the video, every other from the first start code after the last slice
    // of the picture before.
    std::vector<size_t> starts, readFrom;
    bool afterSlice = false;
    for (size_t i = 0; i + 4 <= video.size(); i++)
    {
        if (video[i] != 0 || video[i + 1] != 0 || video[i + 2] != 1)
            continue;
        const BYTE code = video[i + 3];
        const bool slice = code >= 0x01 && code <= 0xAF;
        if (readFrom.empty())
            readFrom.push_back(0);
        else if (afterSlice && !slice && code != 0xB7)
            readFrom.push_back(i);
        afterSlice = slice;
        if (code == 0)
            starts.push_back(i);
    }
    ASSERT_GT(starts.size(), 10u);
    ASSERT_EQ(readFrom.size(), starts.size());
    ASSERT_LT(std::mismatch(readFrom.begin(), readFrom.end(), starts.begin()).first, readFrom.end())
        << "an I picture with headers before it";

    kxtest::ProgramStreamWriter w;
    struct Piece
    {
        size_t from;
        uint64_t at; // stream position of the payload's first byte
    };
    std::vector<Piece> pieces;
    size_t next = 0, from = 0;
    while (from < video.size())
    {
        size_t to = std::min(video.size(), from + 2000);
        while (next < starts.size() && starts[next] + 2 <= from)
            next++;
        if (next < starts.size() && starts[next] + 2 < to)
            to = starts[next] + 2;
        w.Pack(0, 25200);
        pieces.push_back({from, w.Position() + 9}); // after the PES header without PTS
        w.Packet({kPsFirstVideoStream, -1, 0,
                  std::vector<BYTE>(video.begin() + std::ptrdiff_t(from), video.begin() + std::ptrdiff_t(to))});
        w.PadSector();
        from = to;
    }
    std::vector<uint64_t> placed; // stream position where each picture is read from
    for (size_t offset : readFrom)
    {
        auto piece = std::prev(std::upper_bound(pieces.begin(), pieces.end(), offset,
                                                [](size_t o, const Piece& p) { return o < p.from; }));
        placed.push_back(piece->at + (offset - piece->from));
    }
    std::sort(placed.begin(), placed.end());

    kxtest::MemoryByteStream stream(w.Bytes());
    CMpegVideoDecoder decoder;
    MpegVideoInitAttributes attributes;
    attributes.pStream = &stream;
    ASSERT_TRUE(decoder.Init(attributes));
    ASSERT_TRUE(decoder.Start(false, false, 0));
    CVideoPicture* picture = nullptr;
    size_t count = 0;
    while (decoder.GetNextPicture(&picture))
    {
        picture->Release();
        const uint64_t position = decoder.GetPicturePosition();
        EXPECT_TRUE(std::binary_search(placed.begin(), placed.end(), position))
            << "picture " << count << " at " << position;
        count++;
    }
    EXPECT_GE(count + 3, starts.size());

    // Positioned at the end of the stream: no picture.
    ASSERT_TRUE(decoder.Start(false, true, stream.GetSize()));
    EXPECT_FALSE(decoder.GetNextPicture(&picture));
    EXPECT_EQ(picture, nullptr);
}
} // namespace

namespace
{
// Digests and time stamps of every picture of a cell from Start without a
// seek, each picture released at once.
std::vector<std::pair<uint64_t, uint64_t>> DigestsAndStamps(CMpegVideoDecoder& decoder)
{
    std::vector<std::pair<uint64_t, uint64_t>> out;
    EXPECT_TRUE(decoder.Start(false, false, 0));
    CVideoPicture* picture = nullptr;
    while (decoder.GetNextPicture(&picture))
    {
        out.push_back({kxtest::BottomFieldDigest(picture), picture->GetTimeStamp()});
        picture->Release();
    }
    decoder.Stop();
    return out;
}

// The player opens its one decoder on cell after cell: a cell decodes alike
// whatever cell the decoder was open on before, an MPEG-1 cell after an
// interlaced MPEG-2 one too (no sequence, picture or coding value of the
// first cell is left over).
TEST(DecoderInit, ReopeningOnAnotherCellDecodesItAsAFreshDecoderDoes)
{
    KX_REQUIRE_FIXTURE(first, "vbff");
    KX_REQUIRE_FIXTURE(second, "vmpeg1");
    kxtest::InstallReferenceIdct();
    auto vob = [](const char* name)
    {
        return kxtest::SectorExtentStream(
            std::vector<kxtest::SectorExtent>{{kxtest::FixturePath(name, "VIDEO_TS/VTS_01_1.VOB"), 0, -1}});
    };
    kxtest::SectorExtentStream interlaced = vob("vbff"), mpeg1 = vob("vmpeg1"), fresh = vob("vmpeg1");
    CMpegVideoDecoder reused, clean;
    MpegVideoInitAttributes attributes;
    attributes.pStream = &interlaced;
    ASSERT_TRUE(reused.Init(attributes));
    ASSERT_FALSE(DigestsAndStamps(reused).empty());
    attributes.pStream = &mpeg1;
    ASSERT_TRUE(reused.Init(attributes));
    attributes.pStream = &fresh;
    ASSERT_TRUE(clean.Init(attributes));
    EXPECT_EQ(reused.GetCodedWidth(), clean.GetCodedWidth());
    EXPECT_EQ(reused.GetCodedHeight(), clean.GetCodedHeight());
    const auto expected = DigestsAndStamps(clean);
    ASSERT_GT(expected.size(), 10u);
    EXPECT_EQ(DigestsAndStamps(reused), expected);
}
} // namespace

namespace
{
// Started again without a Stop, the decoder gives the two pictures it held
// back to its pool of three: taking them along would leave the next
// GetNextPicture waiting for ever on an empty pool. Run in a child process
// that a watchdog ends after 10 s, so that a decoder that waits fails the
// test instead of holding it.
TEST(DecoderStart, StartWithoutStopKeepsThePoolFull)
{
    KX_REQUIRE_FIXTURE(dir, "vprog");
    kxtest::InstallReferenceIdct();
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::thread(
                []
                {
                    std::this_thread::sleep_for(std::chrono::seconds(10));
                    std::fprintf(stderr, "GetNextPicture still waits for a picture of the pool\n");
                    std::_Exit(2);
                })
                .detach();
            DecoderFixture fx("vprog");
            if (!fx.Open())
                std::_Exit(3);
            for (int start = 0; start < 5; start++)
            {
                CVideoPicture* picture = nullptr;
                if (!fx.decoder.Start(false, true, 0) || !fx.decoder.GetNextPicture(&picture))
                    std::_Exit(4);
                picture->Release();
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
} // namespace

namespace
{
const DWORD kAnyPicture = 1u << MPEG_PICTURE_I | 1u << MPEG_PICTURE_P | 1u << MPEG_PICTURE_B;
const DWORD kReferencePicture = 1u << MPEG_PICTURE_I | 1u << MPEG_PICTURE_P;

// A video elementary stream as a program stream, cut into video packets
// where asked (or every most bytes), each in a pack of its own with a
// navigation and an audio packet after it; where each byte of the video lies.
struct CutStream
{
    CutStream(const std::vector<BYTE>& video, std::vector<size_t> cuts, size_t most)
    {
        std::sort(cuts.begin(), cuts.end());
        kxtest::ProgramStreamWriter w;
        size_t from = 0;
        auto cut = cuts.begin();
        while (from < video.size())
        {
            while (cut != cuts.end() && *cut <= from)
                ++cut;
            const size_t to = std::min({video.size(), from + most, cut != cuts.end() ? *cut : video.size()});
            w.Pack(0, 25200);
            starts.push_back(from);
            places.push_back(w.Position() + 9); // after the PES header without PTS
            w.Packet({kPsFirstVideoStream, -1, 0,
                      std::vector<BYTE>(video.begin() + std::ptrdiff_t(from), video.begin() + std::ptrdiff_t(to))});
            w.OtherPacket(BYTE(kPsPrivateStream2), 40);
            w.Packet({kPsFirstAudioStream, -1, 0, std::vector<BYTE>(64, 0)});
            w.PadSector();
            from = to;
        }
        bytes = w.Bytes();
    }

    // The cell position of a byte of the video.
    uint64_t Place(size_t offset) const
    {
        const size_t i = size_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
        return places[i] + (offset - starts[i]);
    }

    std::vector<BYTE> bytes;
    std::vector<size_t> starts;
    std::vector<uint64_t> places;
};

// vprog's video with every picture start code cut 1 to 5 bytes after its
// first byte, so that the start code or the two header bytes after it lie
// in two packets, with other packets between. Backward the search finds
// each picture before a picture start (the nearest I or P picture with
// their mask), and nothing before the first; forward each picture at its
// start, the next one a byte after it. The reader is left at the start code
// found.
TEST(PictureSearch, FindsEveryPictureAcrossPacketBoundaries)
{
    KX_REQUIRE_FIXTURE(dir, "vprog");
    const std::vector<BYTE> video = VprogVideo();
    ASSERT_FALSE(video.empty());
    std::vector<size_t> pictures, cuts;
    std::vector<int> types;
    for (size_t i = 0; i + 6 <= video.size(); i++)
        if (video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && video[i + 3] == 0)
        {
            cuts.push_back(i + 1 + pictures.size() % 5);
            pictures.push_back(i);
            types.push_back(video[i + 5] >> 3 & 7);
        }
    ASSERT_GT(pictures.size(), 10u);
    ASSERT_NE(std::find(types.begin(), types.end(), int(MPEG_PICTURE_B)), types.end());
    const CutStream cut(video, cuts, 1800);
    kxtest::MemoryByteStream stream(cut.bytes);
    CMpegVideoDecoder decoder;
    MpegVideoInitAttributes attributes;
    attributes.pStream = &stream;
    ASSERT_TRUE(decoder.Init(attributes));

    uint64_t found = 0;
    int type = 0;
    EXPECT_FALSE(decoder.FindPicture(kAnyPicture, false, true, cut.Place(pictures[0]), &found, &type));
    for (size_t k = 0; k < pictures.size(); k++)
    {
        const uint64_t at = cut.Place(pictures[k]);
        for (bool fieldPair : {false, true})
        {
            if (k > 0)
            {
                ASSERT_TRUE(decoder.FindPicture(kAnyPicture, false, fieldPair, at, &found, &type)) << k;
                EXPECT_EQ(found, cut.Place(pictures[k - 1])) << k;
                EXPECT_EQ(type, types[k - 1]) << k;
                EXPECT_EQ(decoder.GetPosition(), found) << k;
            }
            size_t reference = k;
            while (reference > 0 && types[--reference] == MPEG_PICTURE_B)
            {
            }
            if (reference < k && types[reference] != MPEG_PICTURE_B)
            {
                ASSERT_TRUE(decoder.FindPicture(kReferencePicture, false, fieldPair, at, &found, &type)) << k;
                EXPECT_EQ(found, cut.Place(pictures[reference])) << k;
            }
            ASSERT_TRUE(decoder.FindPicture(kAnyPicture, true, fieldPair, at, &found, &type)) << k;
            EXPECT_EQ(found, at) << k;
            EXPECT_EQ(type, types[k]) << k;
            const bool next =
                decoder.FindPicture(kAnyPicture, true, fieldPair, cut.Place(pictures[k] + 1), &found, &type);
            ASSERT_EQ(next, k + 1 < pictures.size()) << k;
            if (next)
            {
                EXPECT_EQ(found, cut.Place(pictures[k + 1])) << k;
                EXPECT_EQ(decoder.GetPosition(), found) << k;
            }
        }
    }
}

// Field pictures written here, only their headers and a slice start code
// each, in packets of 11 bytes: the field-pair option pairs the first field
// met with the next one by temporal_reference (backward with any field
// before it) and counts the pair as a picture of the first field's type,
// found at the first field in stream order; a frame picture counts by its
// type; without the option every field counts.
TEST(PictureSearch, FieldPairsGoByTemporalReference)
{
    struct Coded
    {
        int type, structure, temporalReference;
    };
    const Coded coded[] = {
        {MPEG_PICTURE_I, MPEG_TOP_FIELD, 0},     {MPEG_PICTURE_I, MPEG_BOTTOM_FIELD, 0}, // a pair
        {MPEG_PICTURE_P, MPEG_TOP_FIELD, 1},                                             // a lone field
        {MPEG_PICTURE_P, MPEG_BOTTOM_FIELD, 2},  {MPEG_PICTURE_P, MPEG_TOP_FIELD, 2},    // a pair, bottom first
        {MPEG_PICTURE_B, MPEG_FRAME_PICTURE, 3},                                         //
        {MPEG_PICTURE_B, MPEG_BOTTOM_FIELD, 4},  {MPEG_PICTURE_B, MPEG_TOP_FIELD, 4},    // a pair
        {MPEG_PICTURE_P, MPEG_FRAME_PICTURE, 5},
    };
    kxtest::BitWriter w;
    kxtest::SequenceHeader(w, 352, 288);
    kxtest::SequenceExtension(w, false, 1, 352, 288);
    std::vector<size_t> at;
    for (const Coded& c : coded)
    {
        at.push_back(w.bytes.size());
        kxtest::PictureHeader(w, c.type, c.temporalReference);
        kxtest::PictureCodingExtension(w, true, true, c.type == MPEG_PICTURE_B, c.structure);
        w.StartCode(0x01);
        w.Put(0x5555, 16);
    }
    w.StartCode(0xB7);
    const CutStream cut(w.bytes, {}, 11);
    kxtest::MemoryByteStream stream(cut.bytes);
    CMpegVideoDecoder decoder;
    MpegVideoInitAttributes attributes;
    attributes.pStream = &stream;
    ASSERT_TRUE(decoder.Init(attributes));

    const DWORD intra = 1u << MPEG_PICTURE_I, predicted = 1u << MPEG_PICTURE_P;
    struct Case
    {
        DWORD mask;
        bool forward, fieldPair;
        size_t from; // a picture, or the end of the video
        int found;   // a picture, or -1 for none
        int type;
    };
    const size_t end = std::size(coded);
    const Case cases[] = {
        {kAnyPicture, true, true, 0, 0, MPEG_PICTURE_I},
        {kAnyPicture, true, true, 1, 3, MPEG_PICTURE_P}, // 1 and 2 lone, 3 and 4 a pair
        {kAnyPicture, true, true, 2, 3, MPEG_PICTURE_P},
        {kAnyPicture, true, true, 5, 5, MPEG_PICTURE_B},
        {kAnyPicture, true, true, 6, 6, MPEG_PICTURE_B},
        {kReferencePicture, true, true, 5, 8, MPEG_PICTURE_P},
        {intra, true, true, 1, -1, 0},
        {kAnyPicture, true, false, 1, 1, MPEG_PICTURE_I},
        {predicted, true, false, 0, 2, MPEG_PICTURE_P},
        {kAnyPicture, false, true, end, 8, MPEG_PICTURE_P},
        {kAnyPicture, false, true, 8, 6, MPEG_PICTURE_B},
        {kAnyPicture, false, true, 6, 5, MPEG_PICTURE_B},
        {kAnyPicture, false, true, 5, 3, MPEG_PICTURE_P},
        {kAnyPicture, false, true, 3, 1, MPEG_PICTURE_P}, // 2 and 1 pair backward, of 2's type
        {intra, false, true, 3, -1, 0},                   // 2 and 1 a P picture, 0 alone
        {intra, false, true, 2, 0, MPEG_PICTURE_I},
        {intra, false, false, 3, 1, MPEG_PICTURE_I},
        {kAnyPicture, false, false, 8, 7, MPEG_PICTURE_B},
    };
    for (const Case& c : cases)
    {
        const uint64_t from = c.from < end ? cut.Place(at[c.from]) : stream.GetSize();
        uint64_t found = 0;
        int type = 0;
        const bool any = decoder.FindPicture(c.mask, c.forward, c.fieldPair, from, &found, &type);
        SCOPED_TRACE(testing::Message() << (c.forward ? "forward" : "backward") << " from " << c.from
                                        << (c.fieldPair ? " in pairs" : ""));
        ASSERT_EQ(any, c.found >= 0);
        if (!any)
            continue;
        EXPECT_EQ(found, cut.Place(at[size_t(c.found)]));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(decoder.GetPosition(), found);
    }
}

// A seek to the sector of the second frame of the field pictures: the picture before it,
// found backward as a pair, is decoded from its first field, so that the
// first picture shown, predicted from it, is the second frame.
TEST(PictureSearch, SeekAfterAFieldPairShowsTheNextFrame)
{
    KX_REQUIRE_FIXTURE(dir, "vfields");
    std::vector<RefFrame> ref = ReadPgmStream(kxtest::FixturePath("vfields", "ref.pgm"));
    ASSERT_GE(ref.size(), 3u);
    DecoderFixture fx("vfields");
    ASSERT_TRUE(fx.Open());
    uint64_t first = 0, second = 0;
    int type = 0;
    ASSERT_TRUE(fx.decoder.FindPicture(kAnyPicture, true, true, 0, &first, &type));
    EXPECT_EQ(type, MPEG_PICTURE_I);
    ASSERT_TRUE(fx.decoder.FindPicture(kAnyPicture, true, true, first + 1, &second, &type));
    EXPECT_EQ(type, MPEG_PICTURE_P);
    uint64_t before = 0;
    ASSERT_TRUE(fx.decoder.FindPicture(kAnyPicture, false, true, second, &before, &type));
    EXPECT_EQ(before, first);
    // A seek goes to a sector: the one where the second frame starts.
    const uint64_t sector = second / 2048 * 2048;
    ASSERT_GT(sector, first);
    std::vector<DecodedPicture> pictures = fx.DecodeAll(false, true, sector, 2);
    ASSERT_EQ(pictures.size(), 2u);
    ComparePictures(pictures, ref, {{1, 1}, {2, 2}}, 0, 0, false);
}
} // namespace
