/*
 * Tests CStreamSet against synthetic attribute blocks and against the IFO headers of generated
 * fixture discs. MakeBlock builds a 768-byte block in the layout the set reads: the video word at
 * 0, the audio count at 2 with 8-byte entries from 4, the sub-picture count at 84 with 6-byte
 * entries from 86, and the multichannel table at 280. Each test reads a block with ReadIfo, then
 * checks the counts and entries, what WriteIfo or WriteExportIfo puts back, removal and resizing,
 * copying, Equals and the project record. The fixture tests take each domain block from the first
 * sector of a disc's IFO files, check that it writes back unchanged, and check that it agrees with
 * an external dump.
 */
#include "DVD/source/StreamSet.h"

#include "DVD/source/IfoView.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MemoryProjectStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// An attribute block whose entries carry their stream number, so moved or
// lost entries show.
std::vector<BYTE> MakeBlock(WORD nAudio, WORD nSubpictures)
{
    // Zero fill means every byte MakeBlock does not set, such as the tail from 472 to 767, reads
    // as 0.
    std::vector<BYTE> block(STREAM_BLOCK_SIZE, 0);
    block[0] = 0x5D; // MPEG-2, 625/50, 16:9
    // With 0x48 the resolution field (bits 4-3 of this byte) is 1, so under 625/50 the picture is
    // 704 by 576.
    block[1] = 0x48;
    PutBE16(block.data() + 2, nAudio);
    // All 8 audio slots are filled whatever nAudio says, so an entry kept past the count carries a
    // visible pattern: byte k of entry i is 0x10 * i + k + 1, so entry 1 starts with 0x11 and
    // entry 2 ends with 0x28.
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++)
        for (int k = 0; k < 8; k++)
            block[4 + 8 * i + k] = (BYTE)(0x10 * i + k + 1);
    PutBE16(block.data() + 84, nSubpictures);
    // Byte k of sub-picture entry i is 0x80 + i + k, so entry 2 starts with 0x82 and entry 31 ends
    // with 0xA4.
    for (int i = 0; i < MAX_SUBPICTURE_STREAMS; i++)
        for (int k = 0; k < 6; k++)
            block[86 + 6 * i + k] = (BYTE)(0x80 + i + k);
    // Byte i of the table is i ^ 0x5A. A title set must carry this pattern through, and a menu set
    // must not pick it up.
    for (int i = 0; i < 192; i++)
        block[280 + i] = (BYTE)(i ^ 0x5A);
    return block;
}

// Title domains take up to 8 audio and 32 sub-picture streams, and menus 8 and 28. One more in
// either count is refused.
TEST(StreamSet, StreamCountLimits)
{
    struct Case
    {
        bool menu;
        WORD audio;
        WORD subpictures;
        bool accepted;
    };
    const Case cases[] = {
        {false, 8, 32, true}, {false, 9, 0, false}, {false, 0, 33, false}, {true, 8, 28, true},
        {true, 9, 1, false},  {true, 1, 29, false}, {true, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        // The set is built as the opposite kind, so the IsMenu check shows that ReadIfo's own
        // bMenu decides the kind, even for a refused block.
        CStreamSet set(nullptr, !c.menu);
        std::vector<BYTE> block = MakeBlock(c.audio, c.subpictures);
        EXPECT_EQ(c.accepted, set.ReadIfo(block.data(), c.menu)) << c.menu << " " << c.audio << " " << c.subpictures;
        EXPECT_EQ(c.menu, set.IsMenu());
        // Counts are checked only for accepted blocks, because a refused one may keep the streams
        // read before the refusal.
        if (c.accepted)
        {
            EXPECT_EQ(c.audio, set.GetAudioCount());
            EXPECT_EQ(c.subpictures, set.GetSubpictureCount());
        }
    }
}

TEST(StreamSet, RefusedSubpictureCountKeepsTheAudioRead)
{
    CStreamSet set(nullptr, false);
    std::vector<BYTE> block = MakeBlock(3, 40);
    // With 40 sub-pictures in a title domain ReadIfo fails. The three audio entries read first
    // remain, and no sub-picture entry is kept.
    EXPECT_FALSE(set.ReadIfo(block.data(), false));
    EXPECT_EQ(3, set.GetAudioCount());
    EXPECT_EQ(0, set.GetSubpictureCount());
}

TEST(StreamSet, WritesOnlyWhatItHolds)
{
    std::vector<BYTE> block = MakeBlock(3, 2);
    CStreamSet set(nullptr, false);
    ASSERT_TRUE(set.ReadIfo(block.data(), false));
    // ReadIfo keeps 7 of each audio entry's 8 bytes and all 6 bytes of a sub-picture entry. Entry
    // 1 begins at 12 and at 92 respectively.
    EXPECT_EQ(0, memcmp(block.data() + 4 + 8, set.GetAudio(1)->bytes, 7));
    EXPECT_EQ(0, memcmp(block.data() + 86 + 6, set.GetSubpicture(1)->bytes, 6));

    // 0xEE marks bytes WriteIfo leaves untouched.
    std::vector<BYTE> out(STREAM_BLOCK_SIZE, 0xEE);
    set.WriteIfo(out.data());
    for (size_t i = 0; i < STREAM_BLOCK_SIZE; i++)
    {
        // The written bytes are the video word and audio count, the first 7 bytes of the 3 held
        // audio entries, the sub-picture count, the 2 held sub-picture entries and the
        // multichannel table. For example, byte 11 is the eighth byte of audio entry 0, since (11
        // - 4) % 8 = 7, so it must stay 0xEE.
        bool written = i < 4 || (i >= 4 && i < 4 + 8 * 3 && (i - 4) % 8 != 7) || i == 84 || i == 85 ||
                       (i >= 86 && i < 86 + 6 * 2) || (i >= 280 && i < 280 + 192);
        EXPECT_EQ(written ? block[i] : 0xEE, out[i]) << i;
    }
}

// A damaged source's reserved bits never reach an exported IFO: an entry of
// all ones keeps exactly the fields the format defines.
TEST(StreamSet, ExportClearsReservedBits)
{
    struct Case
    {
        bool bMenu;
        BYTE audio[7];
        BYTE subpicture[6];
    } cases[] = {
        // no multichannel extension, application mode or fifth byte
        {true, {0xEC, 0xF7, 0xFF, 0xFF, 0, 0xFF, 0}, {0xE3, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        // the title domain keeps languages and extensions, not bit 3 of the
        // second byte nor the seventh byte
        {false, {0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0}, {0xE3, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> block = MakeBlock(2, 2);
        // All held entry and table bytes are set to ones, so every reserved bit is set and the
        // export's masks show directly in the output.
        std::memset(block.data() + 4, 0xFF, 8 * 2);
        std::memset(block.data() + 86, 0xFF, 6 * 2);
        std::memset(block.data() + 280, 0xFF, 192);
        CStreamSet set(nullptr, c.bMenu);
        ASSERT_TRUE(set.ReadIfo(block.data(), c.bMenu));
        // The output starts at 0, so the cleared entries behind a menu's first streams and its
        // absent multichannel table both read as zeros.
        std::vector<BYTE> out(STREAM_BLOCK_SIZE, 0);
        set.WriteExportIfo(out.data());
        // A menu is written with its first audio and sub-picture stream
        // only, the entries behind them cleared.
        const BYTE none[8] = {};
        for (int i = 0; i < 2; i++)
        {
            const bool bCut = c.bMenu && i > 0;
            EXPECT_EQ(0, memcmp(out.data() + 4 + 8 * i, bCut ? none : c.audio, 7)) << c.bMenu << " audio " << i;
            EXPECT_EQ(0, memcmp(out.data() + 86 + 6 * i, bCut ? none : c.subpicture, 6))
                << c.bMenu << " sub-picture " << i;
        }
        // The held values and the rest of the block are those of WriteIfo.
        EXPECT_EQ(block[0], out[0]);
        // The counts follow the export limit: a menu's 2 and 2 are written as 1 and 1, while a
        // title's stay at 2.
        EXPECT_EQ(c.bMenu ? 1 : 2, GetBE16(out.data() + 2));
        EXPECT_EQ(c.bMenu ? 1 : 2, GetBE16(out.data() + 84));
        EXPECT_EQ(c.bMenu, set.IsCutForExport());
        EXPECT_EQ(0xFF, set.GetAudio(1)->bytes[6]) << "the set itself keeps what it read";
        // Each multichannel entry keeps the guide flags in the low bits of
        // its first five bytes; a menu writes no such table.
        const BYTE multichannel[24] = {0x01, 0x01, 0x0F, 0x0F, 0x0F};
        // From all-ones input only the low bits of the first five bytes of each 24-byte entry
        // survive, and the other 19 bytes come out 0.
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(0,
                      memcmp(out.data() + 280 + 24 * i, c.bMenu ? std::vector<BYTE>(24, 0).data() : multichannel, 24))
                << c.bMenu << " multichannel " << i;
    }
}

TEST(StreamSet, MenuSetLeavesMultichannelAlone)
{
    std::vector<BYTE> block = MakeBlock(1, 1);
    CStreamSet set(nullptr, true);
    // The block holds MakeBlock's multichannel pattern, but a menu ReadIfo takes none of it, and
    // the menu's WriteIfo leaves 280 to 471 as they were.
    ASSERT_TRUE(set.ReadIfo(block.data(), true));
    for (BYTE b : set.GetMultichannel().bytes)
        ASSERT_EQ(0, b);
    std::vector<BYTE> out(STREAM_BLOCK_SIZE, 0xEE);
    set.WriteIfo(out.data());
    for (size_t i = 280; i < 280 + 192; i++)
        ASSERT_EQ(0xEE, out[i]) << i;
}

TEST(StreamSet, RemoveStreamsRenumbersLaterOnes)
{
    std::vector<BYTE> block = MakeBlock(3, 4);
    CStreamSet set(nullptr, false);
    ASSERT_TRUE(set.ReadIfo(block.data(), false));
    // Clearing the flag first lets the IsModified check show that the removal itself marks the
    // set.
    set.ClearModified();

    set.RemoveAudioStream(0);
    EXPECT_TRUE(set.IsModified());
    ASSERT_EQ(2, set.GetAudioCount());
    // Removing audio 0 moves original entries 1 and 2 to numbers 0 and 1.
    EXPECT_EQ(0, memcmp(block.data() + 4 + 8, set.GetAudio(0)->bytes, 7));
    EXPECT_EQ(0, memcmp(block.data() + 4 + 16, set.GetAudio(1)->bytes, 7));

    // Removing 3 before 1 keeps each number pointing at its original stream. From 0, 1, 2, 3 this
    // leaves 0 and 2, and original 2 (at 86 + 12) becomes number 1. In the other order, number 3
    // would no longer exist once 1 was removed.
    set.RemoveSubpictureStream(3);
    set.RemoveSubpictureStream(1);
    ASSERT_EQ(2, set.GetSubpictureCount());
    EXPECT_EQ(0, memcmp(block.data() + 86 + 12, set.GetSubpicture(1)->bytes, 6));

    // A stream that is not there changes nothing.
    set.RemoveAudioStream(7);
    EXPECT_EQ(2, set.GetAudioCount());
}

TEST(StreamSet, SetSubpictureCount)
{
    std::vector<BYTE> block = MakeBlock(0, 2);
    CStreamSet set(nullptr, true);
    ASSERT_TRUE(set.ReadIfo(block.data(), true));

    // Growing from 2 to 4 without bClearAll keeps the two read entries and appends zeroed ones.
    set.SetSubpictureCount(4, false);
    ASSERT_EQ(4, set.GetSubpictureCount());
    EXPECT_EQ(0, memcmp(block.data() + 86 + 6, set.GetSubpicture(1)->bytes, 6));
    const BYTE zero[6] = {};
    EXPECT_EQ(0, memcmp(zero, set.GetSubpicture(3)->bytes, 6));

    // Shrinking to 3 with bClearAll zeroes every remaining entry, including the first one read.
    set.SetSubpictureCount(3, true);
    ASSERT_EQ(3, set.GetSubpictureCount());
    EXPECT_EQ(0, memcmp(zero, set.GetSubpicture(0)->bytes, 6));

    // No more than the domain holds, so the block can always be written.
    set.SetSubpictureCount(200, false);
    EXPECT_EQ(MAX_MENU_SUBPICTURE_STREAMS, set.GetSubpictureCount());
    CStreamSet title(nullptr, false);
    // A new title set starts with no streams, and 255 is held to 32.
    title.SetSubpictureCount(255, false);
    EXPECT_EQ(MAX_SUBPICTURE_STREAMS, title.GetSubpictureCount());
}

TEST(StreamSet, CopyAndEquals)
{
    std::vector<BYTE> block = MakeBlock(2, 3);
    CStreamSet set(nullptr, false);
    ASSERT_TRUE(set.ReadIfo(block.data(), false));

    // The copy takes the source's id as well as its streams, but owns separate entry objects.
    CStreamSet copy(set, nullptr);
    EXPECT_EQ(set.GetId(), copy.GetId());
    EXPECT_TRUE(copy.Equals(set));
    EXPECT_NE(set.GetAudio(0), copy.GetAudio(0)); // deep copy

    // Neither the menu flag nor the multichannel table is compared.
    std::vector<BYTE> other = block;
    // Byte 300 lies in the multichannel table (entry 0, byte 20). A menu read ignores that table
    // anyway, so only the menu flag differs from set.
    other[300] ^= 0xFF;
    CStreamSet menu(nullptr, true);
    ASSERT_TRUE(menu.ReadIfo(other.data(), true));
    EXPECT_TRUE(menu.Equals(set));

    other[4 + 8 + 6] ^= 1; // last held byte of audio entry 1
    // Reading with bMenu false turns menu into a title set, and the one flipped held byte makes
    // Equals false.
    ASSERT_TRUE(menu.ReadIfo(other.data(), false));
    EXPECT_FALSE(menu.Equals(set));
    // Resetting other undoes the earlier flip, so the next read differs from set only in a byte
    // the set does not keep.
    other = block;
    other[4 + 8 + 7] ^= 1; // the 8th byte is not held
    ASSERT_TRUE(menu.ReadIfo(other.data(), false));
    EXPECT_TRUE(menu.Equals(set));

    CStreamSet assigned(nullptr, true);
    // Assignment copies the id, the kind and the multichannel table over a menu set, as the checks
    // below show.
    assigned = set;
    EXPECT_EQ(set.GetId(), assigned.GetId());
    EXPECT_FALSE(assigned.IsMenu());
    EXPECT_TRUE(assigned.Equals(set));
    EXPECT_EQ(0, memcmp(set.GetMultichannel().bytes, assigned.GetMultichannel().bytes, 192));

    set.RemoveAll();
    EXPECT_EQ(0, set.GetAudioCount());
    EXPECT_EQ(0, set.GetSubpictureCount());
    // After RemoveAll, set has no streams while assigned keeps 2 audio and 3 sub-picture entries,
    // so they differ.
    EXPECT_FALSE(set.Equals(assigned));
}

TEST(StreamSet, ProjectRecordRoundTrip)
{
    std::vector<BYTE> block = MakeBlock(4, 5);
    CStreamSet set(nullptr, false);
    ASSERT_TRUE(set.ReadIfo(block.data(), false));

    kxtest::MemoryProjectWriter writer;
    ASSERT_TRUE(set.Store(writer));
    // The record is one leading byte followed by the whole 768-byte block, and for this title set
    // the leading byte is 0.
    ASSERT_EQ(1 + STREAM_BLOCK_SIZE, writer.bytes.size());
    EXPECT_EQ(0, writer.bytes[0]);

    kxtest::MemoryProjectReader reader(writer.bytes);
    // loaded starts as a menu, so a false IsMenu shows that the kind comes from the record.
    CStreamSet loaded(nullptr, true);
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_TRUE(reader.IsOk());
    EXPECT_FALSE(loaded.IsMenu());
    EXPECT_TRUE(loaded.Equals(set));
    EXPECT_EQ(0, memcmp(set.GetMultichannel().bytes, loaded.GetMultichannel().bytes, 192));
}

// A damaged record costs the streams it cannot hold, not the project: the
// set keeps what the IFO reader takes, and a record cut short is left to the
// reader's ok flag.
TEST(StreamSet, DamagedProjectRecordLoadsWithoutTheRefusedStreams)
{
    struct Case
    {
        const char* name;
        BYTE menu;
        WORD audio;
        WORD subpictures;
        size_t blockBytes;
        int audioLoaded;
        int subpicturesLoaded;
        bool whole;
    };
    // Nine audio streams are refused before any sub-picture is read, so nothing loads. With 29
    // menu sub-pictures the one audio stream stays. 500 bytes still cover both counts and both
    // first entries (up to byte 91), so one of each loads and only IsOk reports the shortage.
    const Case cases[] = {
        {"nine audio streams", 0, 9, 2, STREAM_BLOCK_SIZE, 0, 0, true},
        {"29 menu sub-pictures", 1, 1, 29, STREAM_BLOCK_SIZE, 1, 0, true},
        {"cut short", 0, 1, 1, 500, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        // The record is the leading kind byte followed by blockBytes of MakeBlock's block.
        std::vector<BYTE> record(1, c.menu);
        std::vector<BYTE> block = MakeBlock(c.audio, c.subpictures);
        record.insert(record.end(), block.begin(), block.begin() + (std::ptrdiff_t)c.blockBytes);
        kxtest::MemoryProjectReader reader(record);
        CStreamSet set(nullptr, c.menu == 0);
        EXPECT_TRUE(set.Load(reader)) << c.name;
        EXPECT_EQ(c.menu != 0, set.IsMenu()) << c.name;
        EXPECT_EQ(c.audioLoaded, set.GetAudioCount()) << c.name;
        EXPECT_EQ(c.subpicturesLoaded, set.GetSubpictureCount()) << c.name;
        EXPECT_EQ(c.whole, reader.IsOk()) << c.name;
        // Load consumes every byte of the record in all three cases, so a refused count still
        // leaves the reader after the block.
        EXPECT_EQ(record.size(), reader.GetTransferred()) << c.name;
    }
}

TEST(StreamSet, VideoSizes)
{
    struct Case
    {
        BYTE b0, b1;
        int width, height;
    };
    // A b0 of 0x40 is 525/60, and 0x50 or 0x5C is 625/50. Bits 4-3 of b1 select 720, 704, 352, or
    // 352 at half height. For example, 0x18 is resolution 3, giving 352 by 240 or 288.
    const Case cases[] = {
        {0x40, 0x00, 720, 480},
        {0x40, 0x08, 704, 480},
        {0x40, 0x10, 352, 480},
        {0x40, 0x18, 352, 240},
        {0x50, 0x00, 720, 576},
        {0x5C, 0x08, 704, 576},
        {0x50, 0x10, 352, 576},
        {0x50, 0x18, 352, 288},
        // The letterbox and film bits below the resolution are no part of it.
        {0x50, 0x05, 720, 576},
        {0x40, 0x1C, 352, 240},
    };
    for (const Case& c : cases)
    {
        CVideoAttributes v = {{c.b0, c.b1}};
        EXPECT_EQ(c.width, v.GetWidth());
        EXPECT_EQ(c.height, v.GetHeight());
        // Setting the size back over a word of the other standard and size
        // changes only the standard and the resolution.
        CVideoAttributes other = {{BYTE(0x4C | ((c.b0 & 0x30) ^ 0x10)), BYTE(0xC5 | ((c.b1 & 0x38) ^ 0x08))}};
        other.SetPictureSize(c.width, c.height);
        EXPECT_EQ(c.width, other.GetWidth());
        EXPECT_EQ(c.height, other.GetHeight());
        // Masking out the standard bits (0x30) and the resolution bits (0x38) must leave the other
        // bits exactly as they were set in other.
        EXPECT_EQ(other.bytes[0] & 0xCF, 0x4C);
        EXPECT_EQ(other.bytes[1] & 0xC7, 0xC5);
    }
}

TEST(StreamSet, StreamIdsAndTexts)
{
    struct Case
    {
        BYTE coding;
        BYTE stream;
        const char* name;
        BYTE id;
        BYTE sub;
        const char* formatted;
    };
    // Sub-stream ids are a base plus the stream number: 0x80 for AC3, 0xA0 for LPCM, 0x88 for DTS
    // and 0x90 for SDDS. MPEG-1 and MPEG-2ext use 0xC0 and 0xD0 plus the number as the stream id
    // itself. Modes 1 and 5 get no name and no ids, yet still format as 0xBD:0x00.
    const Case cases[] = {
        {0, 2, "AC3", 0xBD, 0x82, "0xBD:0x82"},
        {2, 1, "Mpeg-1", 0xC1, 0, "0xC1"},
        {3, 7, "Mpeg-2ext", 0xD7, 0, "0xD7"},
        {4, 0, "LPCM", 0xBD, 0xA0, "0xBD:0xA0"},
        {6, 3, "DTS", 0xBD, 0x8B, "0xBD:0x8B"},
        {7, 5, "SDDS", 0xBD, 0x95, "0xBD:0x95"},
        {1, 0, "", 0, 0, "0xBD:0x00"},
        {5, 0, "", 0, 0, "0xBD:0x00"},
        // The editor's "no stream" names no stream of any format.
        {0, 255, "AC3", 0xBD, 0x7F, "0xBD:0x7F"},
        {2, 255, "Mpeg-1", 0xBF, 0, "0xBF"},
        {3, 255, "Mpeg-2ext", 0xCF, 0, "0xCF"},
        {4, 255, "LPCM", 0xBD, 0x9F, "0xBD:0x9F"},
        {6, 255, "DTS", 0xBD, 0xFF, "0xBD:0xFF"},
        {7, 255, "SDDS", 0xBD, 0xFF, "0xBD:0xFF"},
        {6, 8, "DTS", 0xBD, 0xFF, "0xBD:0xFF"},
        {7, 7, "SDDS", 0xBD, 0x97, "0xBD:0x97"},
    };
    // For stream 255 the AC3, LPCM and MPEG ids are the base plus 255 kept to 8 bits, for example
    // 0x80 + 255 = 0x17F gives 0x7F. DTS from stream 8 and SDDS at 255 give 0xFF instead.
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, GetAudioCodingName(c.coding));
        EXPECT_EQ(c.id, GetAudioStreamId(c.coding, c.stream));
        EXPECT_EQ(c.sub, GetAudioSubstreamId(c.coding, c.stream));
        EXPECT_STREQ(c.formatted, (const char*)FormatAudioStreamId(c.coding, c.stream));
    }
    EXPECT_STREQ("", GetAudioCodingName(9));
    // Sub-picture sub-streams are 0x20 plus the number in 8 bits: 31 gives 0x3F, and 255 gives
    // 0x11F cut to 0x1F.
    EXPECT_EQ(0x3F, GetSubpictureSubstreamId(31));
    EXPECT_EQ(0x1F, GetSubpictureSubstreamId(255));
    EXPECT_STREQ("0xBD:0x25", (const char*)FormatSubpictureStreamId(5));

    // Code extensions without a text, such as audio 5 and sub-picture 4 or 16, give an empty
    // string.
    EXPECT_STREQ("for visually impaired", GetAudioCodeExtensionText(2));
    EXPECT_STREQ("alternate director comments", GetAudioCodeExtensionText(4));
    EXPECT_STREQ("", GetAudioCodeExtensionText(5));
    EXPECT_STREQ("childrens captions", GetSubpictureCodeExtensionText(7));
    EXPECT_STREQ("forced", GetSubpictureCodeExtensionText(9));
    EXPECT_STREQ("director comments for children", GetSubpictureCodeExtensionText(15));
    EXPECT_STREQ("", GetSubpictureCodeExtensionText(4));
    EXPECT_STREQ("", GetSubpictureCodeExtensionText(16));
}

// ---- The attribute blocks of the generated discs ---------------------------------

struct IfoDomain
{
    std::string file;
    std::string dom;
    int vts;
    // Byte offset of the domain's attribute block within the IFO's first sector.
    size_t offset;
    bool menu;
};

std::vector<IfoDomain> DomainsOf(const std::string& fixture)
{
    // The manager's menu block is at 0x100 of VIDEO_TS.IFO. Each title set file gives its menu
    // block at 0x100 and its title block at 0x200.
    std::vector<IfoDomain> domains = {{"VIDEO_TS.IFO", "vmgm", 0, 0x100, true}};
    // Title sets are taken in order from 1, and the first missing VTS_nn_0.IFO ends the list.
    for (int vts = 1; vts <= 99; vts++)
    {
        char name[16];
        snprintf(name, sizeof(name), "VTS_%02d_0.IFO", vts);
        if (!std::ifstream(kxtest::FixturePath(fixture, std::string("VIDEO_TS/") + name)))
            break;
        domains.push_back({name, "vtsm", vts, 0x100, true});
        domains.push_back({name, "vts", vts, 0x200, false});
    }
    return domains;
}

std::vector<BYTE> ReadHeaderSector(const std::string& path)
{
    // Both block offsets plus 768 stay within this 2048-byte sector, since 0x200 + 768 = 1280.
    std::vector<BYTE> bytes(2048, 0);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), (std::streamsize)bytes.size());
    // A file shorter than a sector yields an empty vector, which the callers assert against.
    if (in.gcount() != (std::streamsize)bytes.size())
        bytes.clear();
    return bytes;
}

class FixtureStreamSets : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FixtureStreamSets, IfoBlocksReadAndWriteBack)
{
    KX_REQUIRE_FIXTURE(dir, GetParam());
    for (const IfoDomain& d : DomainsOf(GetParam()))
    {
        SCOPED_TRACE(d.file + " " + d.dom);
        std::vector<BYTE> ifo = ReadHeaderSector(kxtest::FixturePath(GetParam(), "VIDEO_TS/" + d.file));
        ASSERT_FALSE(ifo.empty());
        const BYTE* block = ifo.data() + d.offset;
        CStreamSet set(nullptr, d.menu);
        ASSERT_TRUE(set.ReadIfo(block, d.menu));
        EXPECT_EQ(GetBE16(block + 2), set.GetAudioCount());
        EXPECT_EQ(GetBE16(block + 84), set.GetSubpictureCount());

        // Clear every byte the set writes, then write: the header comes back.
        std::vector<BYTE> cleared = ifo;
        BYTE* p = cleared.data() + d.offset;
        memset(p, 0, 4);
        for (int i = 0; i < set.GetAudioCount(); i++)
            memset(p + 4 + 8 * i, 0, 7);
        // The sub-picture count and its held entries form one run starting at 84.
        memset(p + 84, 0, 2 + 6 * (size_t)set.GetSubpictureCount());
        // Menu sets neither read nor write the multichannel table, so it stays as it is on disc.
        if (!d.menu)
            memset(p + 280, 0, 192);
        set.WriteIfo(p);
        EXPECT_EQ(0, memcmp(ifo.data(), cleared.data(), ifo.size()));

        // The project record carries the same block.
        kxtest::MemoryProjectWriter writer;
        ASSERT_TRUE(set.Store(writer));
        kxtest::MemoryProjectReader reader(writer.bytes);
        // loaded starts as the opposite kind, so the kind must come from the record.
        CStreamSet loaded(nullptr, !d.menu);
        ASSERT_TRUE(loaded.Load(reader));
        EXPECT_EQ(d.menu, loaded.IsMenu());
        EXPECT_TRUE(loaded.Equals(set));
    }
}

TEST_P(FixtureStreamSets, AttributesMatchLibdvdread)
{
    KX_REQUIRE_FIXTURE(dir, GetParam());
    KX_REQUIRE_IFODUMP();
    std::vector<kxtest::IfoRecord> records = kxtest::IfoDump(dir);
    int domains = 0;
    for (const IfoDomain& d : DomainsOf(GetParam()))
    {
        SCOPED_TRACE(d.file + " " + d.dom);
        std::vector<BYTE> ifo = ReadHeaderSector(kxtest::FixturePath(GetParam(), "VIDEO_TS/" + d.file));
        ASSERT_FALSE(ifo.empty());
        CStreamSet set(nullptr, d.menu);
        ASSERT_TRUE(set.ReadIfo(ifo.data() + d.offset, d.menu));
        // Dump records are selected by domain name and title set number, with 0 for the manager.
        const std::vector<std::pair<std::string, std::string>> where = {{"dom", d.dom}, {"vts", std::to_string(d.vts)}};
        std::vector<kxtest::IfoRecord> streams = kxtest::Select(records, "streams", where);
        ASSERT_EQ(1u, streams.size());
        EXPECT_EQ(streams[0].Num("audio"), set.GetAudioCount());
        EXPECT_EQ(streams[0].Num("subp"), set.GetSubpictureCount());
        for (const kxtest::IfoRecord& a : kxtest::Select(records, "attr", where))
        {
            std::string raw = a.Get("raw");
            int i = (int)a.Num("index");
            // Two hex digits plus the terminator. Each snprintf fills hex, and the comma
            // expression then appends it to mine.
            char hex[3];
            std::string mine;
            if (a.Get("kind") == "video")
                for (BYTE b : set.GetVideo().bytes)
                    mine += (snprintf(hex, sizeof(hex), "%02x", b), hex);
            else if (a.Get("kind") == "audio" && i < set.GetAudioCount())
            {
                // The set holds 7 of the 8 audio bytes, so only the first 14 hex digits of the
                // dump's entry are compared.
                raw = raw.substr(0, 14);
                for (BYTE b : set.GetAudio(i)->bytes)
                    mine += (snprintf(hex, sizeof(hex), "%02x", b), hex);
            }
            else if (a.Get("kind") == "subp" && i < set.GetSubpictureCount())
                for (BYTE b : set.GetSubpicture(i)->bytes)
                    mine += (snprintf(hex, sizeof(hex), "%02x", b), hex);
            else if (a.Get("kind") == "mcext")
            {
                for (int k = 0; k < 24; k++)
                    mine += (snprintf(hex, sizeof(hex), "%02x", set.GetMultichannel().bytes[24 * i + k]), hex);
            }
            else
                continue;
            EXPECT_EQ(raw, mine) << a.Get("kind") << " " << i;
        }
        domains++;
    }
    // Every fixture has the manager's menu plus at least one title set's menu and title domains.
    EXPECT_GE(domains, 3);
}

INSTANTIATE_TEST_SUITE_P(Discs, FixtureStreamSets, ::testing::Values("pal1", "ntscmenu", "twovts", "cmdtable"));

} // namespace
