// The block strip's thumbnail thread on fixture discs and on a unit without
// video, reporting to a recording strip.
#include "DvdGui/core/BlockThumbnailThread.h"
#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DvdGui/core/AppLog.h"
#include "DvdGui/core/CellDataStream.h"
#include "VDS/source/Idct.h"
#include "tests/support/Fixtures.h"
#include "tests/support/IllegalInstruction.h"
#include "tests/support/TestSinks.h"
#include "tests/support/TwoRangeUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// Stands in for the strip window: counts the passes and lets a test wait
// for the end of one.
class CRecordingStrip : public CThumbnailSink
{
public:
    void OnThumbnailPassStarted() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++nStarted;
        if (bSkipFromPassStart)
            bSkipBlank = true;
    }
    void OnThumbnailPassEnded(bool bFinished) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++(bFinished ? nFinished : nPaused);
        m_changed.notify_all();
    }
    bool SkipsBlankFrames() override { return bSkipBlank; }
    // The default limit is a safety net only: a pass over the fixtures takes
    // well under it.
    bool WaitFinished(int n, std::chrono::milliseconds limit = std::chrono::minutes(2))
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] { return nFinished >= n; });
    }

    int nStarted = 0;
    int nFinished = 0;
    int nPaused = 0;
    // The option "SB" as the thread reads it, and a user who turns it on
    // once the pass has started.
    std::atomic<bool> bSkipBlank{false};
    std::atomic<bool> bSkipFromPassStart{false};

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// A unit of patterned sectors: no video at all.
class NoVideoBlock
{
public:
    NoVideoBlock()
    {
        std::vector<BYTE> sectors(20 * 2048, 0x5A);
        m_set = new CVobData(m_log, "", uint32_t(sectors.size()), sectors.data(), nullptr);
        CVobuAddressList vobus;
        vobus.Add(2);
        vobus.Add(10);
        m_block = std::make_unique<CAngleBlock>(new CVobCell(m_set, CCellAddress{1, 1, 2, 19}, vobus, nullptr), nullptr,
                                                nullptr);
    }
    ~NoVideoBlock()
    {
        m_block.reset();
        delete m_set;
    }
    CAngleBlock* Block() const { return m_block.get(); }

private:
    kxtest::RecordingLog m_log;
    CVobData* m_set;
    std::unique_ptr<CAngleBlock> m_block;
};

class BlockThumbnailThreadTest : public ::testing::Test
{
protected:
    // The program selects its transform at start-up.
    void SetUp() override
    {
        InitRefIdct();
        g_pfnIdct = RefIdct;
    }
    void TearDown() override
    {
        m_dvd.reset();
        g_pLog = nullptr;
        PurgeUnusedVobData();
    }

    std::vector<CAngleBlock*> TitleBlocks(const char* fixture)
    {
        std::vector<CAngleBlock*> blocks;
        if (kxtest::FixtureDir(fixture).empty())
            return blocks;
        m_dvd = std::make_unique<CDvd>();
        EXPECT_TRUE(m_dvd->Read(m_log, kxtest::FixturePath(fixture, "VIDEO_TS").c_str(), nullptr));
        CAngleBlockList& titles = m_dvd->GetVts(0)->GetTitleDomain();
        for (uint32_t i = 0; i < titles.GetBlockCount(); ++i)
            blocks.push_back(titles.GetBlock(i));
        return blocks;
    }

    kxtest::RecordingLog m_log;
    std::unique_ptr<CDvd> m_dvd;
};

// A later VOBU is decoded from where it lies in the unit's stream, not at
// its distance from the first VOBU in the source: the unit's second range
// starts right after its first.
TEST(VobuPosition, FollowsTheRangesOfTheUnit)
{
    kxtest::TwoRangeUnit unit;
    CCellDataStream stream;
    ASSERT_TRUE(stream.Open(unit.Unit(), 0));
    ASSERT_EQ(unit.Unit()->GetVobuCount(), 2u);
    EXPECT_EQ(VobuPosition(stream, *unit.Unit(), 0), 0u);
    EXPECT_EQ(VobuPosition(stream, *unit.Unit(), 1), 5 * kxtest::kTwoRangeSector);
}

TEST_F(BlockThumbnailThreadTest, EveryTileGetsItsFirstPicture)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<CAngleBlock*> blocks = TitleBlocks("pal1");
    ASSERT_FALSE(blocks.empty());
    int nWidth = 0, nHeight = 0;
    bool bWide = true;
    ProbeFrameSize(blocks, nWidth, nHeight, bWide);
    EXPECT_EQ(nWidth, 720);
    EXPECT_EQ(nHeight, 576);
    EXPECT_FALSE(bWide);

    CRecordingStrip strip;
    CBlockThumbnailThread thread(&strip);
    thread.SetTiles(blocks);
    thread.StartPass(nWidth, nHeight, false);
    ASSERT_TRUE(strip.WaitFinished(1));
    ASSERT_EQ(thread.GetTileCount(), blocks.size());
    for (size_t n = 0; n < thread.GetTileCount(); ++n)
    {
        const CThumbnailTile& tile = thread.GetTile(n);
        EXPECT_TRUE(tile.bDone);
        EXPECT_TRUE(tile.thumbnail.IsValid()) << n;
        EXPECT_EQ(tile.thumbnail.GetWidth(), 350u);
        EXPECT_EQ(tile.thumbnail.GetHeight(), 280u);
        EXPECT_EQ(tile.thumbnail.GetBitsPerPixel(), 32u);
        EXPECT_EQ(tile.nVobu, 0u);
        // The fixture's pictures are colour bars, never one flat colour.
        const BYTE* pData = tile.thumbnail.GetData();
        EXPECT_FALSE(std::all_of(pData, pData + tile.thumbnail.GetImageSize(), [&](BYTE b) { return b == pData[0]; }))
            << n;
    }
    EXPECT_EQ(strip.nStarted, 1);
}

TEST_F(BlockThumbnailThreadTest, ProbeOfAWideScreenDisc)
{
    KX_REQUIRE_FIXTURE(dir, "vwide");
    int nWidth = 0, nHeight = 0;
    bool bWide = false;
    ProbeFrameSize(TitleBlocks("vwide"), nWidth, nHeight, bWide);
    EXPECT_TRUE(bWide);
    EXPECT_GT(nWidth, 0);
    EXPECT_GT(nHeight, 0);

    NoVideoBlock unit;
    ProbeFrameSize({unit.Block()}, nWidth, nHeight, bWide);
    EXPECT_EQ(nWidth, 0);
    EXPECT_EQ(nHeight, 0);
    EXPECT_FALSE(bWide);
}

#ifndef _WIN32
// The mean difference per colour byte between a thumbnail and the first
// frame, in display order, that ffmpeg decodes from the packets at or after
// a byte offset of a VOB file, scaled alike. The thumbnail is a bottom-up
// bitmap of blue, green, red bytes, as DrawDib takes it.
double DifferenceFromFfmpeg(const CVideoPicture& thumbnail, const std::string& vob, uint64_t nOffset)
{
    const DWORD nWidth = thumbnail.GetWidth();
    const DWORD nHeight = thumbnail.GetHeight();
    std::string command = "ffmpeg -hide_banner -loglevel error -i '" + vob + "' -vf 'select=gte(pos\\," +
                          std::to_string(nOffset) + "),scale=" + std::to_string(nWidth) + ":" +
                          std::to_string(nHeight) + ":flags=bilinear' -frames:v 1 -f rawvideo -pix_fmt bgra -";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return 1e9;
    std::vector<BYTE> frame(size_t(nWidth) * nHeight * 4);
    size_t nRead = std::fread(frame.data(), 1, frame.size(), p);
    pclose(p);
    if (nRead != frame.size())
        return 1e9;
    double dDifference = 0;
    for (DWORD y = 0; y < nHeight; ++y)
        for (DWORD x = 0; x < nWidth; ++x)
            for (DWORD c = 0; c < 3; ++c)
                dDifference +=
                    std::abs(int(thumbnail.GetData()[(nHeight - 1 - y) * thumbnail.GetStride() + x * 4 + c]) -
                             int(frame[(y * nWidth + x) * 4 + c]));
    return dDifference / (double(nWidth) * nHeight * 3);
}

TEST_F(BlockThumbnailThreadTest, ThumbnailMatchesFfmpegsFirstFrame)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<CAngleBlock*> blocks = TitleBlocks("pal1");
    blocks.resize(1);
    CRecordingStrip strip;
    CBlockThumbnailThread thread(&strip);
    thread.SetTiles(blocks);
    thread.StartPass(720, 576, false);
    ASSERT_TRUE(strip.WaitFinished(1));
    const CVideoPicture& thumbnail = thread.GetTile(0).thumbnail;
    ASSERT_TRUE(thumbnail.IsValid());
    EXPECT_LT(DifferenceFromFfmpeg(thumbnail, kxtest::FixturePath("pal1", "VIDEO_TS/VTS_01_1.VOB"), 0), 4.0);
}

// A thumbnail found further in is the first picture of its VOBU in display
// order. That picture predicts from references decoded only approximately
// after the seek (up to the next I picture), so it is told by being nearer
// to the frame there than to the dark frame the cell starts with.
TEST_F(BlockThumbnailThreadTest, ASkippedToThumbnailIsThePictureOfItsVobu)
{
    KX_REQUIRE_FIXTURE(dir, "darkstart");
    std::vector<CAngleBlock*> blocks = TitleBlocks("darkstart");
    ASSERT_EQ(blocks.size(), 2u);
    blocks.erase(blocks.begin());
    CVobCell* pUnit = blocks[0]->GetIlvu(0);
    pUnit->SetThumbnailVobu(0);
    CRecordingStrip strip;
    CBlockThumbnailThread thread(&strip);
    strip.bSkipBlank = true;
    thread.SetTiles(blocks);
    thread.StartPass(720, 576, false);
    ASSERT_TRUE(strip.WaitFinished(1));
    const CThumbnailTile& tile = thread.GetTile(0);
    ASSERT_TRUE(tile.thumbnail.IsValid());
    ASSERT_EQ(tile.nVobu, 4u);
    const uint64_t nOffset = uint64_t(pUnit->GetSourceVobus()[4]) * 2048;
    const std::string vob = kxtest::FixturePath("darkstart", "VIDEO_TS/VTS_01_1.VOB");
    const double there = DifferenceFromFfmpeg(tile.thumbnail, vob, nOffset);
    const double atStart = DifferenceFromFfmpeg(tile.thumbnail, vob, 0);
    EXPECT_LT(there, atStart);
}
#endif

TEST_F(BlockThumbnailThreadTest, UnknownFrameSizeAndWideScreen)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<CAngleBlock*> blocks = TitleBlocks("pal1");
    blocks.resize(1);
    const struct
    {
        bool wide;
        DWORD width;
    } cases[] = {{false, 372}, {true, 496}};
    CRecordingStrip strip;
    CBlockThumbnailThread thread(&strip);
    int nPass = 0;
    for (const auto& c : cases)
    {
        thread.SetTiles(blocks);
        thread.StartPass(0, 0, c.wide);
        ASSERT_TRUE(strip.WaitFinished(++nPass));
        EXPECT_EQ(thread.GetTile(0).thumbnail.GetWidth(), c.width);
        EXPECT_EQ(thread.GetTile(0).thumbnail.GetHeight(), 280u);
    }
}

TEST_F(BlockThumbnailThreadTest, ARememberedVobuBeyondACutStartsAtZero)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<CAngleBlock*> blocks = TitleBlocks("pal1");
    blocks.resize(1);
    CVobCell* pUnit = blocks[0]->GetIlvu(0);
    pUnit->SetThumbnailVobu(WORD(pUnit->GetVobuCount()));
    CRecordingStrip strip;
    CBlockThumbnailThread thread(&strip);
    thread.SetTiles(blocks);
    EXPECT_EQ(thread.GetTile(0).nVobu, 0u);
    EXPECT_EQ(pUnit->GetThumbnailVobu(), 0u);
    strip.bSkipBlank = true;
    thread.StartPass(720, 576, false);
    ASSERT_TRUE(strip.WaitFinished(1));
    EXPECT_TRUE(thread.GetTile(0).thumbnail.IsValid());
    EXPECT_LT(pUnit->GetThumbnailVobu(), pUnit->GetVobuCount());
    EXPECT_EQ(thread.GetTile(0).nVobu, pUnit->GetThumbnailVobu());
}

// The spread of a thumbnail's colour bytes: small for a flat picture.
int ColourSpread(const CVideoPicture& picture)
{
    const BYTE* pData = picture.GetData();
    int nMin = 255, nMax = 0;
    for (DWORD n = 0; n < picture.GetImageSize(); ++n)
        if (n % 4 != 3)
        {
            nMin = std::min<int>(nMin, pData[n]);
            nMax = std::max<int>(nMax, pData[n]);
        }
    return nMax - nMin;
}

// Without skipping both titles show their first, black picture. With it
// the black title of 4 VOBUs is tried at 0, 1, 2 and 3 and keeps the last
// one, and the title that starts black is shown where it moves.
TEST_F(BlockThumbnailThreadTest, SkippingBlankPicturesOnTheDarkStartDisc)
{
    KX_REQUIRE_FIXTURE(dir, "darkstart");
    std::vector<CAngleBlock*> blocks = TitleBlocks("darkstart");
    ASSERT_EQ(blocks.size(), 2u);
    CVobCell* pBlack = blocks[0]->GetIlvu(0);
    CVobCell* pLate = blocks[1]->GetIlvu(0);
    ASSERT_EQ(pBlack->GetVobuCount(), 4u);
    ASSERT_GT(pLate->GetVobuCount(), 5u);
    const struct
    {
        bool bSkip;
        uint32_t nBlack;
        uint32_t nLate;
    } cases[] = {{false, 0, 0}, {true, 3, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bSkip);
        pBlack->SetThumbnailVobu(0);
        pLate->SetThumbnailVobu(0);
        CRecordingStrip strip;
        CBlockThumbnailThread thread(&strip);
        strip.bSkipBlank = c.bSkip;
        thread.SetTiles(blocks);
        thread.StartPass(720, 576, false);
        ASSERT_TRUE(strip.WaitFinished(1));
        const CThumbnailTile& black = thread.GetTile(0);
        const CThumbnailTile& late = thread.GetTile(1);
        ASSERT_TRUE(black.thumbnail.IsValid());
        ASSERT_TRUE(late.thumbnail.IsValid());
        EXPECT_EQ(black.nVobu, c.nBlack);
        EXPECT_EQ(pBlack->GetThumbnailVobu(), c.nBlack);
        EXPECT_EQ(late.nVobu, c.nLate);
        EXPECT_EQ(pLate->GetThumbnailVobu(), c.nLate);
        EXPECT_LT(ColourSpread(black.thumbnail), 16);
        if (c.bSkip)
            EXPECT_GT(ColourSpread(late.thumbnail), 128);
        else
            EXPECT_LT(ColourSpread(late.thumbnail), 16);
    }
}

// The option is read at every picture tried, not once per pass: turned on
// while the pass runs, it takes the tile that starts black past its first
// VOBU.
TEST_F(BlockThumbnailThreadTest, SkippingTurnedOnDuringThePassTakesEffect)
{
    KX_REQUIRE_FIXTURE(dir, "darkstart");
    std::vector<CAngleBlock*> blocks = TitleBlocks("darkstart");
    ASSERT_EQ(blocks.size(), 2u);
    blocks.erase(blocks.begin());
    CVobCell* pLate = blocks[0]->GetIlvu(0);
    pLate->SetThumbnailVobu(0);
    CRecordingStrip strip;
    strip.bSkipFromPassStart = true;
    CBlockThumbnailThread thread(&strip);
    thread.SetTiles(blocks);
    ASSERT_FALSE(strip.bSkipBlank);
    thread.StartPass(720, 576, false);
    ASSERT_TRUE(strip.WaitFinished(1));
    EXPECT_GT(thread.GetTile(0).nVobu, 0u);
    EXPECT_GT(ColourSpread(thread.GetTile(0).thumbnail), 128);
}

// The option turned off while a tile's search has moved on twice: the step
// without skipping decodes holding no more than one picture, so the pass
// ends with the picture of the VOBU reached, and the thread still answers.
TEST_F(BlockThumbnailThreadTest, SkippingTurnedOffDuringASearchEndsTheTileWhereItStood)
{
    KX_REQUIRE_FIXTURE(dir, "darkstart");
    std::vector<CAngleBlock*> blocks = TitleBlocks("darkstart");
    ASSERT_EQ(blocks.size(), 2u);
    blocks.erase(blocks.begin() + 1);
    CVobCell* pBlack = blocks[0]->GetIlvu(0);
    ASSERT_EQ(pBlack->GetVobuCount(), 4u);
    pBlack->SetThumbnailVobu(0);
    class CTurnedOffStrip : public CRecordingStrip
    {
    public:
        bool SkipsBlankFrames() override { return nAsked++ < 2; }
        std::atomic<int> nAsked{0};
    } strip;
    auto thread = std::make_unique<CBlockThumbnailThread>(&strip);
    thread->SetTiles(blocks);
    thread->StartPass(720, 576, false);
    if (!strip.WaitFinished(1, std::chrono::seconds(10)))
    {
        // A thread that waits for a picture for ever cannot be stopped: it
        // is left behind so that the other tests still run.
        thread.release();
        FAIL() << "the pass did not finish within 10 s: the thread waits for a picture";
    }
    const CThumbnailTile& tile = thread->GetTile(0);
    EXPECT_TRUE(tile.bDone);
    EXPECT_TRUE(tile.thumbnail.IsValid());
    EXPECT_EQ(tile.nVobu, 2u);
    EXPECT_EQ(pBlack->GetThumbnailVobu(), 2u);
    thread->StopThumbnails();
    EXPECT_EQ(strip.nAsked.load(), 3);
}

#ifdef KX_HAS_UNDEFINED_INSTRUCTION
// A thread whose first decoder opening runs an instruction no processor has.
class CFaultingThread : public CBlockThumbnailThread
{
public:
    explicit CFaultingThread(CThumbnailSink* pSink) : CBlockThumbnailThread(pSink) {}
    ~CFaultingThread() override
    {
        Pause();
        Stop();
    }

protected:
    bool InitTileDecoder(CMpegVideoDecoder& decoder, CCellDataStream& stream, const CClut* pPalette) override
    {
        if (m_nOpenings++ == 0)
            kxtest::ExecuteUndefinedInstruction();
        return CBlockThumbnailThread::InitTileDecoder(decoder, stream, pPalette);
    }

private:
    int m_nOpenings = 0;
};

// A processor fault while a tile's decoder opens is reported as the step it
// happened in; that tile ends empty and the pass makes the others.
TEST_F(BlockThumbnailThreadTest, AFaultInTheDecodersOpeningEndsOnlyItsTile)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<CAngleBlock*> blocks = TitleBlocks("pal1");
    ASSERT_GE(blocks.size(), 3u);
    blocks.resize(3);
    kxtest::RecordingLog log;
    g_pLog = &log;
    CRecordingStrip strip;
    {
        CFaultingThread thread(&strip);
        thread.SetTiles(blocks);
        thread.StartPass(720, 576, false);
        ASSERT_TRUE(strip.WaitFinished(1));
        EXPECT_TRUE(thread.GetTile(0).bDone);
        EXPECT_FALSE(thread.GetTile(0).thumbnail.IsValid());
        for (size_t n = 1; n < 3; ++n)
            EXPECT_TRUE(thread.GetTile(n).thumbnail.IsValid()) << n;
    }
    g_pLog = nullptr;
    ASSERT_EQ(log.lines, std::vector<std::string>{"E:videoDecoder.Init failed"});
    EXPECT_NE(log.locations[0].find("AngleBlockListExView.cpp"), std::string::npos) << log.locations[0];
}
#endif

// A unit without a sequence header is a grey tile, not an error: nothing is
// logged, on the first pass or on the passes after it, so the next operation
// does not end in the problems box.
TEST_F(BlockThumbnailThreadTest, AUnitWithoutVideoEndsAsAnEmptyTileWithoutAWord)
{
    for (bool bLog : {true, false})
    {
        NoVideoBlock unit;
        kxtest::RecordingLog log;
        g_pLog = bLog ? &log : nullptr;
        CRecordingStrip strip;
        CBlockThumbnailThread thread(&strip);
        for (int nPass = 1; nPass <= 2; ++nPass)
        {
            thread.SetTiles({unit.Block()});
            thread.StartPass(0, 0, false);
            ASSERT_TRUE(strip.WaitFinished(nPass)) << "pass " << nPass;
            EXPECT_TRUE(thread.GetTile(0).bDone);
            EXPECT_FALSE(thread.GetTile(0).thumbnail.IsValid());
        }
        EXPECT_TRUE(log.lines.empty()) << log.lines[0];
        EXPECT_FALSE(log.HasError());
        g_pLog = nullptr;
    }
}

TEST_F(BlockThumbnailThreadTest, PausesBeforeTheRecordsChangeAndSurvivesAStress)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<CAngleBlock*> blocks = TitleBlocks("pal1");
    CRecordingStrip strip;
    {
        CBlockThumbnailThread thread(&strip);
        for (int round = 0; round < 20; ++round)
        {
            thread.SetTiles(blocks);
            thread.StartPass(720, 576, false);
            thread.m_fFirstVisible = float(round % 3);
            if (round % 2 == 0)
                thread.StopThumbnails();
        }
        thread.SetTiles(blocks);
        thread.StartPass(720, 576, false);
    }
    // Every pass that did not finish was paused: none was left running.
    EXPECT_EQ(strip.nStarted, 21);
    EXPECT_EQ(strip.nFinished + strip.nPaused, 21);
}

} // namespace
