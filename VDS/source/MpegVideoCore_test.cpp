// The decoding core on streams written bit by bit here: header values and
// derived sizes, refused formats, time stamps of picture start codes,
// coefficients beyond the transforms' range, dual-prime prediction, skipped
// macroblocks of B pictures and damaged slices.
#include "VDS/source/MpegVideoCore.h"
#include "VDS/source/Idct.h"
#include "VDS/source/VideoPicture.h"
#include "tests/support/IllegalInstruction.h"
#include "tests/support/MpegVideoWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using kxtest::BitWriter;
using kxtest::PictureCodingExtension;
using kxtest::PictureHeader;
using kxtest::SequenceExtension;
using kxtest::SequenceHeader;

// A data source of packets, each with its presentation time.
class PacketCore : public CMpegVideoCore
{
public:
    bool ReadVideoData(const uint8_t** ppData, size_t* pnLength) override
    {
        if (m_nNext >= packets.size())
            return false;
        m_nPacketPts = pts[m_nNext];
        *ppData = packets[m_nNext].data();
        *pnLength = packets[m_nNext].size();
        m_nNext++;
        return true;
    }
    void Add(std::vector<BYTE> bytes, uint64_t time = 0)
    {
        packets.push_back(std::move(bytes));
        pts.push_back(time);
    }
    void Begin() { RestartBits(nullptr, 0, 0); }

    std::vector<std::vector<BYTE>> packets;
    std::vector<uint64_t> pts;

private:
    size_t m_nNext = 0;
};

TEST(MpegVideoCore, SizesAndDefaultsOfTheSequence)
{
    struct Case
    {
        bool mpeg2, progressive;
        int chroma, width, height;
        bool accepted;
        int mbWidth, mbHeight;
    };
    const Case cases[] = {
        {true, false, 1, 720, 480, true, 45, 30},    {true, false, 1, 720, 578, true, 45, 38},
        {true, true, 1, 720, 578, true, 45, 37},     {false, true, 1, 352, 240, true, 22, 15},
        {true, false, 1, 1920, 1152, true, 120, 72}, {true, false, 1, 16383, 16383, false, 0, 0},
        {true, false, 1, 1921, 1080, false, 0, 0},   {true, false, 2, 720, 576, false, 0, 0},
        {true, false, 3, 720, 576, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        BitWriter w;
        SequenceHeader(w, c.width, c.height);
        if (c.mpeg2)
            SequenceExtension(w, c.progressive, c.chroma, c.width, c.height);
        PictureHeader(w);
        if (c.mpeg2)
            PictureCodingExtension(w);
        w.StartCode(0xB7);
        PacketCore core;
        CVideoPicture pictures[3];
        core.SetFramePictures(pictures);
        core.Add(w.bytes);
        core.Begin();
        ASSERT_EQ(core.GetHeader(), 1);
        EXPECT_EQ(core.m_nHorizontalSize, c.width);
        EXPECT_EQ(core.m_nVerticalSize, c.height);
        EXPECT_EQ(core.AllocateFrameStores(), c.accepted) << c.width << "x" << c.height << " chroma " << c.chroma;
        if (!c.accepted)
        {
            for (const CVideoPicture& picture : pictures)
                EXPECT_EQ(picture.GetFormat(), 0u) << "a refused stream formats no picture";
            continue;
        }
        EXPECT_EQ(core.m_nMbWidth, c.mbWidth);
        EXPECT_EQ(core.m_nMbHeight, c.mbHeight);
        EXPECT_EQ(core.GetCodedHeight(), 16 * c.mbHeight);
        // The frame stores are the three pictures at the coded size.
        for (const CVideoPicture& picture : pictures)
        {
            EXPECT_EQ(picture.GetWidth(), DWORD(16 * c.mbWidth));
            EXPECT_EQ(picture.GetHeight(), DWORD(16 * c.mbHeight));
            EXPECT_EQ(picture.GetFormat(), DWORD(kPicYuv420));
            EXPECT_EQ(picture.GetFlags(), DWORD(kPicProgressive));
        }
        EXPECT_EQ(core.m_bMpeg2, c.mpeg2);
        if (!c.mpeg2)
        {
            EXPECT_EQ(core.m_bProgressiveSequence, 1);
            EXPECT_EQ(core.m_bProgressiveFrame, 1);
            EXPECT_EQ(core.m_nPictureStructure, MPEG_FRAME_PICTURE);
            EXPECT_EQ(core.m_bFramePredFrameDct, 1);
            EXPECT_EQ(core.m_nMatrixCoefficients, 5);
        }
    }
}

TEST(MpegVideoCore, ReservedExtensionIsReportedAndParsingGoesOn)
{
    BitWriter w;
    SequenceHeader(w, 720, 576);
    SequenceExtension(w, false, 1, 720, 576);
    w.StartCode(0xB5);
    w.Put(6, 4);
    w.Put(0xAB, 8);
    PictureHeader(w);
    PictureCodingExtension(w);
    PacketCore core;
    core.Add(w.bytes);
    core.Begin();
    testing::internal::CaptureStderr();
    EXPECT_EQ(core.GetHeader(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "reserved extension start code ID 6\n");
    EXPECT_EQ(core.m_nPictureStructure, MPEG_FRAME_PICTURE);
    EXPECT_EQ(core.m_nPictureCodingType, MPEG_PICTURE_I);
}

// A picture takes the time stamp of the packet that holds its start code,
// unless the code ends in the last 4 bytes of it; a code split between two
// packets takes the first one's, not the next picture's in the second.
TEST(MpegVideoCore, PictureTakesTheTimeOfThePacketFourBytesPastItsStartCode)
{
    BitWriter head;
    SequenceHeader(head, 720, 576);
    SequenceExtension(head, false, 1, 720, 576);
    BitWriter pic;
    PictureHeader(pic);
    PictureCodingExtension(pic);
    const struct
    {
        size_t split; // bytes of the picture in the first packet
        uint64_t pts;
    } cases[] = {
        {0, 2000},  // the start code opens the second packet
        {2, 0},     // across the two packets
        {4, 0},     // the code ends the first packet
        {6, 0},     // 2 bytes follow it there
        {7, 0},     // 3 bytes
        {8, 1000},  // 4 bytes
        {12, 1000}, // 8 bytes
    };
    for (const auto& c : cases)
    {
        std::vector<BYTE> first = head.bytes, second;
        first.insert(first.end(), pic.bytes.begin(), pic.bytes.begin() + std::ptrdiff_t(c.split));
        second.assign(pic.bytes.begin() + std::ptrdiff_t(c.split), pic.bytes.end());
        PacketCore core;
        core.Add(first, 1000);
        core.Add(second, 2000);
        core.Add({0, 0, 1, 0xB7});
        core.Begin();
        ASSERT_EQ(core.GetHeader(), 1);
        EXPECT_EQ(core.m_recLastReference.nPts, c.pts) << c.split;
    }
}

// The stream cut into packets of the given sizes, the last one taking the rest.
void AddInPackets(PacketCore& core, const std::vector<BYTE>& bytes, const std::vector<size_t>& sizes)
{
    size_t at = 0;
    for (size_t k = 0; at < bytes.size(); k++)
    {
        const size_t n = k < sizes.size() ? std::min(sizes[k], bytes.size() - at) : bytes.size() - at;
        core.Add(std::vector<BYTE>(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n)));
        at += n;
    }
}

// The reader against the bits of the stream read one at a time: ShowBits ()
// is always the next 32 bits, whether or not the window holds them all and
// wherever the packets end, and every bit taken counts once.
TEST(MpegVideoCore, BitReaderShowsTheNext32BitsAndCountsWhatItConsumes)
{
    std::vector<BYTE> bytes;
    for (int i = 0; i < 32; i++) // 176 bits are read, and 32 shown beyond them
        bytes.push_back(BYTE(0x35 * i + 0x9C));
    auto bitsAt = [&](uint64_t position, int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; i++, position++)
            v = v << 1 | ((bytes[size_t(position / 8)] >> (7 - position % 8)) & 1);
        return v;
    };
    enum Op
    {
        kGet,
        kFlush,
        kGet32,
        kFlush32
    };
    const std::pair<Op, int> ops[] = {{kGet, 5},  {kGet32, 32}, {kGet, 1},  {kFlush, 25},   {kGet, 13},
                                      {kGet, 32}, {kFlush, 3},  {kGet, 26}, {kFlush32, 32}, {kGet, 7}};
    const std::vector<std::vector<size_t>> cuts = {
        {}, {5, 3, 1, 7}, std::vector<size_t>(bytes.size(), 1), {4, 4, 2, 6}, {9, 2}};
    for (const std::vector<size_t>& sizes : cuts)
    {
        PacketCore core;
        AddInPackets(core, bytes, sizes);
        core.Begin();
        uint64_t position = 0;
        EXPECT_EQ(core.ShowBits(), bitsAt(0, 32));
        for (const auto& op : ops)
        {
            const uint32_t expected = bitsAt(position, op.second);
            switch (op.first)
            {
            case kGet: EXPECT_EQ(core.GetBits(op.second), expected) << "GetBits " << op.second; break;
            case kGet32: EXPECT_EQ(core.GetBits32(), expected) << "GetBits32"; break;
            case kFlush: core.FlushBits(op.second); break;
            case kFlush32: core.FlushBits32(); break;
            }
            position += uint64_t(op.second);
            ASSERT_EQ(core.GetBitsConsumed(), position) << "packets of " << (sizes.empty() ? 0 : sizes[0]);
            ASSERT_EQ(core.ShowBits(), bitsAt(position, 32)) << "at bit " << position;
        }
        EXPECT_EQ(core.GetBitsConsumed(), 5u + 32u + 1u + 25u + 13u + 32u + 3u + 26u + 32u + 7u);
    }
}

// One 16 x 16 intra picture whose blocks carry escape-coded coefficients far
// beyond what the transforms take.
std::vector<BYTE> LoudIntraPicture()
{
    BitWriter w;
    SequenceHeader(w, 16, 16);
    SequenceExtension(w, true, 1, 16, 16);
    PictureHeader(w);
    PictureCodingExtension(w);
    w.StartCode(0x01);
    w.Put(31, 5); // quantiser_scale_code 31: scale 62
    w.Put(0, 1);
    w.Code("1"); // macroblock_address_increment 1
    w.Code("1"); // intra
    for (int b = 0; b < 6; b++)
    {
        w.Code(b < 4 ? "100" : "00"); // DC size 0
        // 2047 x 16 x 62 / 16 on the first AC coefficient, negative in
        // every other block: beyond 16 bits unless saturated.
        w.Code("000001"); // escape
        w.Put(0, 6);
        w.Put(b & 1 ? 0x801 : 0x7FF, 12);
        w.Code("10"); // end of block
    }
    w.StartCode(0xB7);
    return w.bytes;
}

// Three frame stores of a width x height picture, in the stores vector.
void AttachStores(CMpegVideoCore& core, int width, int height, std::vector<BYTE>& stores)
{
    const size_t luma = size_t(width) * size_t(height), size = luma * 3 / 2;
    stores.assign(3 * size, 0);
    for (size_t s = 0; s < 3; s++)
        core.SetFrameStore(int(s), {&stores[s * size], &stores[s * size + luma], &stores[s * size + luma * 5 / 4]});
}

TEST(MpegVideoCore, CoefficientsBeyondTheRangeAreSaturatedForEveryTransform)
{
    std::vector<BYTE> reference;
    const CGrowArray<IdctDescriptor>& registry = GetIdctRegistry();
    ASSERT_GT(registry.GetSize(), 0);
    int refIndex = -1;
    for (int32_t i = 0; i < registry.GetSize(); i++)
        if (std::string(registry[i].name) == "Ref_iDCT")
            refIndex = i;
    ASSERT_GE(refIndex, 0);
    std::vector<std::vector<BYTE>> pictures(size_t(registry.GetSize()));
    for (int32_t i = 0; i < registry.GetSize(); i++)
    {
        const IdctDescriptor& d = registry[i];
        if (d.init)
            d.init();
        PacketCore core;
        core.Add(LoudIntraPicture());
        core.Begin();
        ASSERT_EQ(core.GetHeader(), 1);
        ASSERT_TRUE(core.AllocateFrameStores());
        std::vector<BYTE> stores;
        AttachStores(core, 16, 16, stores);
        core.SetIdct(d.transform);
        core.DecodePicture();
        pictures[size_t(i)].assign(stores.begin(), stores.begin() + 384);
    }
    const std::vector<BYTE>& ref = pictures[size_t(refIndex)];
    EXPECT_NE(ref, std::vector<BYTE>(384, 0));
    for (int32_t i = 0; i < registry.GetSize(); i++)
        for (size_t k = 0; k < ref.size(); k++)
            ASSERT_LE(std::abs(int(pictures[size_t(i)][k]) - int(ref[k])), 1) << registry[i].name << " sample " << k;
}

// The coefficient loop reads through a copy of the reader's state and gives
// it back: wherever the packets end, the picture comes out the same and the
// bits up to the sequence end code count once each.
TEST(MpegVideoCore, CoefficientsReadAcrossPacketsLeaveTheReaderWhereTheyEnd)
{
    const std::vector<BYTE> bytes = LoudIntraPicture();
    std::vector<BYTE> whole;
    const std::vector<std::vector<size_t>> cuts = {{},
                                                   std::vector<size_t>(bytes.size(), 1),
                                                   {23, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
                                                   {21, 5, 2, 7, 1, 6, 2, 3},
                                                   {38, 5}};
    InitRefIdct();
    for (const std::vector<size_t>& sizes : cuts)
    {
        PacketCore core;
        AddInPackets(core, bytes, sizes);
        core.Begin();
        ASSERT_EQ(core.GetHeader(), 1);
        ASSERT_TRUE(core.AllocateFrameStores());
        std::vector<BYTE> stores;
        AttachStores(core, 16, 16, stores);
        core.SetIdct(RefIdct);
        core.DecodePicture();
        ASSERT_GE(core.GetDecodedStore(), 0);
        const std::vector<BYTE> picture(stores.begin() + core.GetDecodedStore() * 384,
                                        stores.begin() + core.GetDecodedStore() * 384 + 384);
        if (whole.empty())
            whole = picture;
        EXPECT_EQ(picture, whole) << "packets of " << (sizes.empty() ? 0 : sizes.back());
        EXPECT_EQ(core.GetHeader(), 0);
        EXPECT_EQ(core.GetBitsConsumed(), 8 * bytes.size()) << "packets of " << (sizes.empty() ? 0 : sizes.back());
    }
    EXPECT_NE(whole, std::vector<BYTE>(384, 0));
}

// Before any transform is installed (the start-up benchmark installs one) a
// picture's slices are passed over rather than run through a null
// transform: the stores keep what they held and the reader goes on to the
// next header.
TEST(MpegVideoCore, WithoutATransformThePictureDataIsPassedOver)
{
    PacketCore core;
    core.Add(LoudIntraPicture());
    core.Begin();
    ASSERT_EQ(core.GetHeader(), 1);
    ASSERT_TRUE(core.AllocateFrameStores());
    std::vector<BYTE> stores;
    AttachStores(core, 16, 16, stores);
    std::fill(stores.begin(), stores.end(), BYTE(0x55));
    core.DecodePicture();
    EXPECT_EQ(stores, std::vector<BYTE>(stores.size(), BYTE(0x55)));
    EXPECT_EQ(core.GetHeader(), 0);
}

#if defined(KX_HAS_UNDEFINED_INSTRUCTION)
// A 32 x 16 intra picture of two macroblocks: the blocks of the first carry
// an AC coefficient, those of the second their DC value only.
std::vector<BYTE> TwoMacroblockPicture()
{
    BitWriter w;
    SequenceHeader(w, 32, 16);
    SequenceExtension(w, true, 1, 32, 16);
    PictureHeader(w);
    PictureCodingExtension(w);
    w.StartCode(0x01);
    w.Put(8, 5); // quantiser_scale_code 8: scale 16
    w.Put(0, 1);
    for (int mb = 0; mb < 2; mb++)
    {
        w.Code("1"); // macroblock_address_increment 1
        w.Code("1"); // intra
        for (int b = 0; b < 6; b++)
        {
            w.Code(b < 4 ? "100" : "00"); // DC size 0
            if (mb == 0)
            {
                w.Code("000001"); // escape: run 0, level 40
                w.Put(0, 6);
                w.Put(40, 12);
            }
            w.Code("10"); // end of block
        }
    }
    w.StartCode(0xB7);
    return w.bytes;
}

// The reference transform, but an illegal instruction for a block with an
// AC coefficient.
void FaultingOnAcIdct(short* block)
{
    for (int i = 1; i < 64; i++)
        if (block[i] != 0)
            kxtest::ExecuteUndefinedInstruction();
    RefIdct(block);
}

// A processor exception while a macroblock is reconstructed (here its
// transform's) leaves that macroblock as the store held it, and the next
// macroblock is decoded as ever; the picture and the stream go on.
TEST(MpegVideoCore, FaultInAMacroblocksTransformLeavesItAndDecodingGoesOn)
{
    InitRefIdct();
    std::vector<BYTE> pictures[2];
    for (int faulting = 0; faulting < 2; faulting++)
    {
        PacketCore core;
        core.Add(TwoMacroblockPicture());
        core.Begin();
        ASSERT_EQ(core.GetHeader(), 1);
        ASSERT_TRUE(core.AllocateFrameStores());
        std::vector<BYTE> stores;
        AttachStores(core, 32, 16, stores);
        std::fill(stores.begin(), stores.end(), BYTE(0x55));
        core.SetIdct(faulting ? FaultingOnAcIdct : RefIdct);
        core.DecodePicture();
        ASSERT_GE(core.GetDecodedStore(), 0);
        pictures[faulting].assign(stores.begin() + core.GetDecodedStore() * 768,
                                  stores.begin() + core.GetDecodedStore() * 768 + 768);
        EXPECT_EQ(core.GetHeader(), 0) << "the reader goes on to the end code";
    }
    // Luma 32 x 16, then two chroma planes of 16 x 8: the first macroblock
    // holds columns 0 to 15 of the luma and 0 to 7 of the chroma.
    for (size_t i = 0; i < 768; i++)
    {
        const bool luma = i < 512;
        const size_t column = luma ? i % 32 : (i - 512) % 16;
        const bool first = column < (luma ? 16u : 8u);
        if (first)
        {
            EXPECT_EQ(pictures[1][i], 0x55) << "sample " << i << " of the faulting macroblock";
            EXPECT_NE(pictures[0][i], 0x55) << "sample " << i;
        }
        else
        {
            EXPECT_EQ(pictures[1][i], pictures[0][i]) << "sample " << i << " of the macroblock after it";
        }
    }
}
#endif

// The blocks the transform is given, in order.
std::vector<std::vector<short>> g_transformed;
void RecordingIdct(short* block)
{
    g_transformed.emplace_back(block, block + 64);
}

// MPEG-1 intra inverse quantisation: weight x quantiser_scale x level / 8,
// made odd. Level 1 at weight 16 (the default matrix's second coefficient)
// with quantiser_scale 2 gives 4, stored as 3; level -1 gives -3.
TEST(MpegVideoCore, Mpeg1IntraCoefficientIsMadeOdd)
{
    BitWriter w;
    SequenceHeader(w, 16, 16);
    PictureHeader(w);
    w.StartCode(0x01);
    w.Put(2, 5); // quantiser_scale 2
    w.Put(0, 1);
    w.Code("1"); // macroblock_address_increment 1
    w.Code("1"); // intra
    for (int b = 0; b < 6; b++)
    {
        w.Code(b < 4 ? "100" : "00"); // DC size 0
        w.Code("000001");             // escape: run 0, level 1 or -1
        w.Put(0, 6);
        w.Put(b == 1 ? 0xFF : 0x01, 8);
        w.Code("10"); // end of block
    }
    w.StartCode(0xB7);
    PacketCore core;
    core.Add(w.bytes);
    core.Begin();
    ASSERT_EQ(core.GetHeader(), 1);
    ASSERT_TRUE(core.AllocateFrameStores());
    ASSERT_FALSE(core.m_bMpeg2);
    std::vector<BYTE> stores;
    AttachStores(core, 16, 16, stores);
    g_transformed.clear();
    core.SetIdct(RecordingIdct);
    core.DecodePicture();
    ASSERT_EQ(g_transformed.size(), 6u);
    EXPECT_EQ(g_transformed[0][1], 3);
    EXPECT_EQ(g_transformed[1][1], -3);
    EXPECT_EQ(g_transformed[0][0], 0) << "the DC of predictor 128, centred on 0";
}

// The difference of an intra DC coefficient from its predictor.
void DcDifference(BitWriter& w, int diff, bool chroma)
{
    static const char* const luma[] = {"100", "00", "01", "101", "110", "1110", "11110", "111110", "1111110"};
    static const char* const chromaCodes[] = {"00", "01", "10", "110", "1110", "11110", "111110", "1111110"};
    int size = 0;
    while ((1 << size) <= std::abs(diff))
        size++;
    w.Code(chroma ? chromaCodes[size] : luma[size]);
    if (size)
        w.Put(uint32_t(diff > 0 ? diff : diff + (1 << size) - 1), size);
}

// A slice of the given row (from 1) with quantiser_scale_code 8 and no
// extra information.
void SliceStart(BitWriter& w, int row)
{
    w.StartCode(BYTE(row));
    w.Put(8, 5);
    w.Put(0, 1);
}

// An interlaced I picture, two macroblock rows high, of field-coded
// macroblocks whose fields differ: top field lines 100 and 140 in the left
// and right eight columns of each macroblock, bottom field lines 60 and 180,
// chroma 128.
void FieldIntraPicture(BitWriter& w, int nMbWidth, bool topFieldFirst)
{
    PictureHeader(w);
    PictureCodingExtension(w, true, topFieldFirst);
    const int values[4] = {100, 140, 60, 180};
    for (int row = 0; row < 2; row++)
    {
        SliceStart(w, row + 1);
        int pred = 128;
        for (int mb = 0; mb < nMbWidth; mb++)
        {
            w.Code("1"); // macroblock_address_increment 1
            w.Code("1"); // intra
            w.Put(1, 1); // field DCT: blocks 0 and 1 top field, 2 and 3 bottom
            for (int value : values)
            {
                DcDifference(w, value - pred, false);
                pred = value;
                w.Code("10"); // end of block
            }
            for (int c = 0; c < 2; c++)
            {
                DcDifference(w, 0, true);
                w.Code("10");
            }
        }
    }
}

// A sequence of nMbWidth macroblocks by two rows, its field-coded I picture,
// and the headers of an interlaced frame picture of the given type after it.
void FieldIntraThen(BitWriter& w, int nMbWidth, bool topFieldFirst, int type, bool backward = false)
{
    SequenceHeader(w, 16 * nMbWidth, 32);
    SequenceExtension(w, false, 1, 16 * nMbWidth, 32);
    FieldIntraPicture(w, nMbWidth, topFieldFirst);
    PictureHeader(w, type);
    PictureCodingExtension(w, true, topFieldFirst, backward);
}

// The field-coded I picture 32 x 32, then a P picture whose first
// macroblock is dual-prime predicted, vector (1.5, 0) and differential
// (1, 0), without a residual.
std::vector<BYTE> DualPrimePictures(bool topFieldFirst)
{
    BitWriter w;
    FieldIntraThen(w, 2, topFieldFirst, MPEG_PICTURE_P);
    SliceStart(w, 1);
    w.Code("1");     // macroblock_address_increment 1
    w.Code("001");   // motion compensated, not coded
    w.Put(3, 2);     // dual prime
    w.Code("00010"); // horizontal motion_code 3
    w.Code("10");    // dmvector 1
    w.Code("1");     // vertical motion_code 0
    w.Code("0");     // dmvector 0
    w.StartCode(0xB7);
    return w.bytes;
}

// Each field of a dual-prime macroblock averages the same-parity field at
// the vector with the opposite-parity field at the vector scaled by the
// fields' distance (1 or 3 fields, by top_field_first) plus the
// differential; the fields here differ across columns, so every scale shows.
// Decodes the I picture of the core's stream and the picture of the given
// type after it into three frame stores of a width x height picture, the
// first with the reference transform, the second with the given one.
void DecodeTwoPictures(PacketCore& core, int width, int height, int secondType, std::vector<BYTE>& stores,
                       MpegIdctFn second = RefIdct)
{
    core.Begin();
    ASSERT_EQ(core.GetHeader(), 1);
    ASSERT_TRUE(core.AllocateFrameStores());
    AttachStores(core, width, height, stores);
    InitRefIdct();
    core.SetIdct(RefIdct);
    core.DecodePicture();
    ASSERT_EQ(core.GetHeader(), 1);
    ASSERT_EQ(core.m_nPictureCodingType, secondType);
    core.SetIdct(second);
    core.DecodePicture();
    ASSERT_GE(core.GetDecodedStore(), 0);
}

TEST(MpegVideoCore, DualPrimePredictsEachFieldFromBothParities)
{
    struct Case
    {
        bool topFieldFirst;
        int topOpposite, bottomOpposite; // horizontal vectors, half samples
    } cases[] = {{true, 3, 6}, {false, 6, 3}};
    const int top[2] = {100, 140}, bottom[2] = {60, 180};
    // A field row at a horizontal vector in half samples.
    auto sample = [](const int* field, int x, int vector)
    {
        auto at = [&](int c) { return field[(c % 16) / 8]; };
        int c = x + vector / 2;
        return vector % 2 ? (at(c) + at(c + 1) + 1) / 2 : at(c);
    };
    for (const Case& c : cases)
    {
        PacketCore core;
        core.Add(DualPrimePictures(c.topFieldFirst));
        std::vector<BYTE> stores;
        ASSERT_NO_FATAL_FAILURE(DecodeTwoPictures(core, 32, 32, MPEG_PICTURE_P, stores));
        const BYTE* p = &stores[size_t(core.GetDecodedStore()) * 32 * 32 * 3 / 2];
        for (int y = 0; y < 16; y++)
        {
            bool bTop = y % 2 == 0;
            for (int x = 0; x < 16; x++)
            {
                int same = sample(bTop ? top : bottom, x, 3);
                int opposite = sample(bTop ? bottom : top, x, bTop ? c.topOpposite : c.bottomOpposite);
                ASSERT_EQ(p[y * 32 + x], (same + opposite + 1) / 2)
                    << "top field first " << c.topFieldFirst << " x " << x << " y " << y;
            }
        }
        for (int k = 0; k < 8 * 8; k++)
        {
            ASSERT_EQ(p[1024 + (k / 8) * 16 + k % 8], 128);
            ASSERT_EQ(p[1280 + (k / 8) * 16 + k % 8], 128);
        }
    }
}

// The field-coded I picture 48 x 32, then a P picture of zero vectors: in
// each macroblock row one macroblock, a skipped one and one not coded; the
// first macroblock codes block 0 alone, with a DC coefficient of 24.
std::vector<BYTE> PartlyCodedPPicture()
{
    BitWriter w;
    FieldIntraThen(w, 3, true, MPEG_PICTURE_P);
    for (int row = 1; row <= 2; row++)
    {
        SliceStart(w, row);
        w.Code("1"); // macroblock_address_increment 1
        if (row == 1)
        {
            w.Code("1");    // motion compensated, coded
            w.Put(2, 2);    // frame motion
            w.Code("0");    // frame DCT
            w.Code("11");   // vector (0, 0)
            w.Code("1010"); // coded_block_pattern 32: block 0
            w.Code("10");   // (0, 1): 3 x 16 x 16 / 32
            w.Code("10");   // end of block
        }
        else
        {
            w.Code("001"); // motion compensated, not coded
            w.Put(2, 2);
            w.Code("11");
        }
        w.Code("011"); // macroblock_address_increment 2: one skipped
        w.Code("001");
        w.Put(2, 2);
        w.Code("11");
    }
    w.StartCode(0xB7);
    return w.bytes;
}

int g_nTransforms = 0;
int g_nZeroTransforms = 0;

void CountingRefIdct(int16_t* block)
{
    g_nTransforms++;
    g_nZeroTransforms += std::all_of(block, block + 64, [](int16_t v) { return v == 0; });
    RefIdct(block);
}

// A transform of the caller's that makes something of zeros.
void CountingRefIdctPlusOne(int16_t* block)
{
    CountingRefIdct(block);
    for (int k = 0; k < 64; k++)
        block[k]++;
}

// Every block of every macroblock reaches the installed transform, the
// blocks that were not coded (all of a skipped macroblock) as zeros, and
// what it makes of each is added to the prediction.
TEST(MpegVideoCore, EveryBlockOfAPredictedPictureGoesThroughTheTransform)
{
    const struct
    {
        MpegIdctFn transform;
        int offset; // what it adds to every sample
    } cases[] = {{CountingRefIdct, 0}, {CountingRefIdctPlusOne, 1}};
    for (const auto& c : cases)
    {
        PacketCore core;
        core.Add(PartlyCodedPPicture());
        std::vector<BYTE> stores;
        g_nTransforms = g_nZeroTransforms = 0;
        ASSERT_NO_FATAL_FAILURE(DecodeTwoPictures(core, 48, 32, MPEG_PICTURE_P, stores, c.transform));
        EXPECT_EQ(g_nTransforms, 6 * 6);
        EXPECT_EQ(g_nZeroTransforms, 6 * 6 - 1);
        const int reference = core.GetOlderReference();
        ASSERT_GE(reference, 0);
        ASSERT_NE(core.GetDecodedStore(), reference);
        const size_t luma = 48 * 32, size = luma * 3 / 2;
        const BYTE* i = &stores[size_t(reference) * size];
        const BYTE* p = &stores[size_t(core.GetDecodedStore()) * size];
        for (size_t k = 0; k < size; k++)
        {
            const bool bCoded = k < luma && k % 48 < 8 && k / 48 < 8;
            ASSERT_EQ(int(p[k]), int(i[k]) + c.offset + (bCoded ? 3 : 0)) << "offset " << c.offset << " byte " << k;
        }
    }
}

// The field-coded I picture 48 x 32, then a B picture whose first row has a
// backward field-predicted macroblock (top field from the top field at
// (-1, 0), bottom field from the bottom field at (0, 0)), a skipped one and a
// frame-predicted one, none with a residual.
std::vector<BYTE> SkippedAfterFieldMotion()
{
    BitWriter w;
    FieldIntraThen(w, 3, true, MPEG_PICTURE_B, true);
    SliceStart(w, 1);
    w.Code("1");    // macroblock_address_increment 1
    w.Code("010");  // backward, not coded
    w.Put(1, 2);    // field motion
    w.Code("0");    // top field from the top field
    w.Code("0011"); // horizontal motion_code -2
    w.Code("1");    // vertical motion_code 0
    w.Code("1");    // bottom field from the bottom field
    w.Code("1");
    w.Code("1");
    w.Code("011"); // macroblock_address_increment 2: one skipped
    w.Code("010");
    w.Put(2, 2); // frame motion
    w.Code("1");
    w.Code("1");
    w.StartCode(0xB7);
    return w.bytes;
}

// A skipped macroblock of a B frame picture is predicted as a frame from the
// predictors, whatever motion the macroblock before it had: here the whole
// macroblock, both fields, moves by the top field's vector.
TEST(MpegVideoCore, SkippedMacroblockOfABPicturePredictsTheFrame)
{
    PacketCore core;
    core.Add(SkippedAfterFieldMotion());
    std::vector<BYTE> stores;
    ASSERT_NO_FATAL_FAILURE(DecodeTwoPictures(core, 48, 32, MPEG_PICTURE_B, stores));
    const BYTE* p = &stores[size_t(core.GetDecodedStore()) * 48 * 32 * 3 / 2];
    const int top[2] = {100, 140}, bottom[2] = {60, 180};
    for (int y = 0; y < 16; y++)
        for (int x = 16; x < 32; x++)
        {
            const int* field = y % 2 == 0 ? top : bottom;
            ASSERT_EQ(p[y * 48 + x], field[((x - 1) % 16) / 8]) << "x " << x << " y " << y;
        }
}

// The field-coded I picture 32 x 32, then a P picture whose first slice has
// no decodable macroblock_address_increment and whose second slice has a
// macroblock with the reserved motion_type followed by one predicted from
// the I picture without motion.
std::vector<BYTE> DamagedSlices()
{
    BitWriter w;
    FieldIntraThen(w, 2, true, MPEG_PICTURE_P);
    SliceStart(w, 1);
    w.Put(0, 11); // begins no macroblock_address_increment
    SliceStart(w, 2);
    w.Code("1");   // macroblock_address_increment 1
    w.Code("001"); // motion compensated, not coded
    w.Put(0, 2);   // reserved motion_type
    w.Code("1");
    w.Code("001");
    w.Put(2, 2); // frame motion
    w.Code("1"); // vector (0, 0)
    w.Code("1");
    w.StartCode(0xB7);
    return w.bytes;
}

// A slice without a first macroblock is dropped with its message and the next
// one is decoded; a macroblock of the reserved motion_type is left as the
// store held it, with its own message.
TEST(MpegVideoCore, DamagedSlicesAndMotionTypesAreReportedAndSkipped)
{
    PacketCore core;
    core.Add(DamagedSlices());
    std::vector<BYTE> stores;
    testing::internal::CaptureStdout();
    DecodeTwoPictures(core, 32, 32, MPEG_PICTURE_P, stores);
    std::fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(output, "start_of_slice(): MBAinc unsuccessful\ninvalid motion_type\n");
    const BYTE* p = &stores[size_t(core.GetDecodedStore()) * 32 * 32 * 3 / 2];
    const int top[2] = {100, 140}, bottom[2] = {60, 180};
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
        {
            const int* field = y % 2 == 0 ? top : bottom;
            const int expected = y >= 16 && x >= 16 ? field[(x % 16) / 8] : 0;
            ASSERT_EQ(p[y * 32 + x], expected) << "x " << x << " y " << y;
        }
}

// A macroblock of a P picture predicted from the I picture without motion.
void StillMacroblock(BitWriter& w)
{
    w.Code("001"); // motion compensated, not coded
    w.Put(2, 2);   // frame motion
    w.Code("1");   // vector (0, 0)
    w.Code("1");
}

// Slices of a P picture 32 x 32 that reach the end of the picture: one that
// begins below it, one whose increment runs past it. Either way the picture
// ends there: the macroblocks skipped up to the end are predicted, and a
// slice after it is not decoded, its area keeping what the store held.
TEST(MpegVideoCore, ASliceThatReachesTheEndOfThePictureEndsIt)
{
    struct Case
    {
        const char* name;
        int firstRow;          // of the slice that reaches the end
        bool bPredicted[2][2]; // [row][column] of the macroblocks
    } cases[] = {
        {"a slice below the picture", 5, {{false, false}, {false, false}}},
        {"an increment past the picture", 2, {{false, false}, {true, true}}},
    };
    for (const Case& c : cases)
    {
        BitWriter w;
        FieldIntraThen(w, 2, true, MPEG_PICTURE_P);
        SliceStart(w, c.firstRow);
        w.Code("1"); // macroblock_address_increment 1
        StillMacroblock(w);
        w.Code("010"); // macroblock_address_increment 3: past the last address
        StillMacroblock(w);
        SliceStart(w, 1);
        w.Code("1");
        StillMacroblock(w);
        w.StartCode(0xB7);
        PacketCore core;
        core.Add(w.bytes);
        std::vector<BYTE> stores;
        ASSERT_NO_FATAL_FAILURE(DecodeTwoPictures(core, 32, 32, MPEG_PICTURE_P, stores));
        const BYTE* p = &stores[size_t(core.GetDecodedStore()) * 32 * 32 * 3 / 2];
        const int top[2] = {100, 140}, bottom[2] = {60, 180};
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
            {
                const int* field = y % 2 == 0 ? top : bottom;
                const int expected = c.bPredicted[y / 16][x / 16] ? field[(x % 16) / 8] : 0;
                ASSERT_EQ(p[y * 32 + x], expected) << c.name << ": x " << x << " y " << y;
            }
    }
}
} // namespace
