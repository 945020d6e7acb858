/*
 * Checks the time and clock helpers against hand-worked tables. The tables cover tick-to-time
 * conversion with its rounding and undefined marker, frame counts and ticks at each rate code,
 * rebuilding a time from frames, add and subtract across rates, and the pack-header clock layout.
 * Each table row is checked on its own and reports its input on failure.
 */
#include "DVD/source/DvdTime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

CDvdTime Time(BYTE h, BYTE m, BYTE s, BYTE f)
{
    // Builds the time from raw bytes, so the frames byte keeps its rate bits exactly as given.
    const BYTE bytes[4] = {h, m, s, f};
    return CDvdTime::FromBytes(bytes);
}

TEST(RoundToInt, RoundsHalvesUp)
{
    EXPECT_EQ(3, RoundToInt(2.5));
    EXPECT_EQ(2, RoundToInt(2.4));
    EXPECT_EQ(3, RoundToInt(2.9999));
    EXPECT_EQ(0, RoundToInt(0.0));
}

struct MakeCase
{
    int32_t ticks;
    int rate;
    CDvdTime expected;
};

TEST(DvdTime, MakeFromTicks)
{
    // 0x40 and 0xC0 are the 25 and 30 fps codes with frame zero. 3003*29 ticks at 30 are 28.999
    // frames and round to 29. 90000*3661+3600*12 ticks at 25 are 3661 seconds and 12 frames, which
    // gives 01:01:01 and 0x52.
    const MakeCase cases[] = {
        {-1, 25, Time(0x99, 0x59, 0x59, 0x40)},
        {-1, 30, Time(0x99, 0x59, 0x59, 0xC0)},
        {90000, 25, Time(0, 0, 1, 0x40)},
        {90000, 30, Time(0, 0, 1, 0xC0)}, // 29.97 frames round to 30
        {1000, 25, Time(0, 0, 0, 0x40)},  // 0.28 frames
        {2000, 25, Time(0, 0, 0, 0x41)},  // 0.56 frames
        {3003 * 29, 30, Time(0, 0, 0, 0xC0 | 0x29)},
        {90000 * 3661 + 3600 * 12, 25, Time(0x01, 0x01, 0x01, 0x52)},
        {-5, 25, Time(0, 0, 0, 0x40)},
    };
    for (const MakeCase& c : cases)
        EXPECT_EQ(c.expected, MakeDvdTime(c.ticks, c.rate)) << c.ticks << " at " << c.rate;
}

struct FrameCase
{
    CDvdTime time;
    DWORD frames;
    int64_t pts;
    double rate;
};

TEST(DvdTime, FramesAndTicks)
{
    // At 25 fps each frame is 3600 ticks, so the third row's ticks are its frame count times 3600.
    // The undefined rows still count a full 99:59:59 of frames but give -1 ticks.
    const FrameCase cases[] = {
        {Time(0, 0, 1, 0x40), 25, 90000, 25.0},
        {Time(0, 0, 1, 0xC0), 30, 90090, DVDTIME_NTSC_RATE},
        {Time(0x01, 0x02, 0x03, 0x64), 3723 * 25 + 24, RoundToInt((3723 * 25 + 24) * 3600.0), 25.0},
        {Time(0x10, 0x59, 0x59, 0xE9), (10 * 3600 + 59 * 60 + 59) * 30 + 29,
         RoundToInt(((10 * 3600 + 59 * 60 + 59) * 30 + 29) * 90000.0 / DVDTIME_NTSC_RATE), DVDTIME_NTSC_RATE},
        // Rate codes 00 and 10 play as 29.97.
        {Time(0, 0, 2, 0x05), 65, RoundToInt(65 * 3003.0), DVDTIME_NTSC_RATE},
        {Time(0, 0, 2, 0x85), 65, RoundToInt(65 * 3003.0), DVDTIME_NTSC_RATE},
        {Time(0x99, 0x59, 0x59, 0x40), 359999 * 25, -1, 25.0},
        {Time(0x99, 0x59, 0x59, 0xC0), 359999 * 30, -1, DVDTIME_NTSC_RATE},
        // With frames, 99:59:59 is a time like any other.
        {Time(0x99, 0x59, 0x59, 0x45), 359999 * 25 + 5, int64_t(359999 * 25 + 5) * 3600, 25.0},
    };
    for (const FrameCase& c : cases)
    {
        EXPECT_EQ(c.frames, c.time.GetFrames());
        EXPECT_EQ(c.pts, c.time.DvdTimeToPts());
        EXPECT_EQ(c.rate, c.time.GetDvdTimeFrameRate());
    }
}

struct SetCase
{
    BYTE rateBits;
    DWORD frames;
    CDvdTime expected;
};

TEST(DvdTime, SetFromFrames)
{
    // 30*16000 frames are 16000 seconds, which is 4:26:40. 25*3600*2+25*61+13 frames are 2:01:01
    // and 13 frames.
    const SetCase cases[] = {
        {0xC0, 30 * 16000, Time(0x04, 0x26, 0x40, 0xC0)},
        {0x40, 25 * 3600 * 2 + 25 * 61 + 13, Time(0x02, 0x01, 0x01, 0x53)},
        {0x40, 0, Time(0, 0, 0, 0x40)},
        {0xC0, 29, Time(0, 0, 0, 0xE9)},
        // Rate codes 00 and 10 are written back as 0xC0.
        {0x00, 31, Time(0, 0, 1, 0xC1)},
        {0x80, 31, Time(0, 0, 1, 0xC1)},
    };
    for (const SetCase& c : cases)
    {
        // The start time has every field and a frame count set, so each row shows that
        // SetFromFrames overwrites them all and keeps only the rate code.
        CDvdTime t = Time(0x12, 0x34, 0x56, c.rateBits | 0x17);
        t.SetFromFrames(c.frames);
        EXPECT_EQ(c.expected, t) << c.frames;
    }
}

TEST(DvdTime, AddAndSubtractCountEachSideAtItsOwnRate)
{
    CDvdTime t = Time(0, 0x59, 0x59, 0x64); // 25 fps, 24 frames
    t.AddDvdTime(Time(0, 0, 0, 0x41));
    // 0:59:59 and 24 frames plus one frame carries through every field to 1:00:00.
    EXPECT_EQ(Time(0x01, 0, 0, 0x40), t);

    // One 30 fps second is 30 frames, added as 30 frames to a 25 fps time.
    t.AddDvdTime(Time(0, 0, 1, 0xC0));
    EXPECT_EQ(Time(0x01, 0, 0x01, 0x45), t);

    // 90030 frames minus 6 leave 90024, which is one hour and 24 frames.
    t.SubtractDvdTime(Time(0, 0, 0, 0x46));
    EXPECT_EQ(Time(0x01, 0, 0, 0x64), t);

    CDvdTime ntsc = Time(0, 0x01, 0, 0xC0);
    ntsc.SubtractDvdTime(Time(0, 0, 0x01, 0xC1));
    // 1800 frames minus 31 leave 1769, which is 58 seconds and 29 frames.
    EXPECT_EQ(Time(0, 0, 0x58, 0xE9), ntsc);
}

TEST(DvdTime, SubtractingALongerTimeStopsAtZero)
{
    CDvdTime t = Time(0, 0, 0x02, 0x40);
    t.SubtractDvdTime(Time(0, 0, 0x03, 0x40));
    EXPECT_EQ(Time(0, 0, 0, 0x40), t);
}

TEST(DvdTime, BytesRoundTrip)
{
    const BYTE in[4] = {0x01, 0x23, 0x45, 0xD9};
    BYTE out[4] = {};
    CDvdTime::FromBytes(in).ToBytes(out);
    // The frames byte 0xD9 holds rate bits and BCD frames together and comes back unchanged.
    EXPECT_EQ(0, memcmp(in, out, 4));
}

TEST(Scr, EncodeZero)
{
    BYTE scr[6] = {};
    EncodeScr(0, scr);
    // Zero still carries the prefix and marker bits, so the bytes are not all zero.
    const BYTE expected[6] = {0x44, 0x00, 0x04, 0x00, 0x04, 0x01};
    EXPECT_EQ(0, memcmp(expected, scr, 6));
    EXPECT_EQ(0u, DecodeScr(scr));
    EXPECT_EQ(0u, DecodeScrExtension(scr));
}

TEST(Scr, EncodeWithoutBytesIsHarmless)
{
    // Passes if the early return on a null buffer keeps EncodeScr from writing anything.
    EncodeScr(12345, nullptr);
}

TEST(Scr, RoundTripKeepsBaseAndExtension)
{
    // The base is 33 bits wide.
    const uint64_t maxBase = (1ull << 33) - 1;
    const uint64_t values[] = {
        1,
        299,
        300,
        301,
        27000000,
        43886ull * 1000 + 17,
        maxBase * 300 + 299, // every bit of base and extension set
        0x155555555ull * 300 + 41,
        0x0AAAAAAAAull * 300 + 170,
    };
    for (uint64_t v : values)
    {
        BYTE scr[6] = {};
        EncodeScr(v, scr);
        // Decoding gives the base and the extension separately, matching division by 300 and its
        // remainder.
        EXPECT_EQ(v / 300, DecodeScr(scr)) << v;
        EXPECT_EQ(v % 300, DecodeScrExtension(scr)) << v;
        // Marker bits and the '01' prefix.
        EXPECT_EQ(0x44, scr[0] & 0xC4);
        EXPECT_EQ(0x04, scr[2] & 0x04);
        EXPECT_EQ(0x04, scr[4] & 0x04);
        EXPECT_EQ(0x01, scr[5] & 0x01);
    }
}

TEST(Scr, KnownPackHeaderBytes)
{
    // Base 0x1_2345_6789 and extension 0x123, laid out as the MPEG-2 pack
    // header bit string '01' base[32..30] 1 base[29..15] 1 base[14..0] 1 ext 1.
    BYTE scr[6] = {};
    EncodeScr(0x123456789ull * 300 + 0x123, scr);
    const BYTE expected[6] = {0x66, 0x34, 0x57, 0x3C, 0x4E, 0x47};
    EXPECT_EQ(0, memcmp(expected, scr, 6));
}

TEST(Scr, AdvanceByPacks)
{
    uint64_t clock = 1000;
    AdvanceScr(clock, 3);
    // Three packs add 131658 ticks, 43886 each. Zero packs leave the value unchanged.
    EXPECT_EQ(1000u + 131658u, clock);
    AdvanceScr(clock, 0);
    EXPECT_EQ(1000u + 131658u, clock);
}

} // namespace
