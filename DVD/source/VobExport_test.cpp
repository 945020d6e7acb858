/*
 * Tests the VOB export declared in VobExport.h against hand-built sectors from VobBuilder and
 * against disc fixtures. Still pictures are built from a crafted VOBU and checked byte by byte.
 * Domains are copied from a set's pristine blocks, their buttons parsed and numbered by
 * AssignVobCellIds, then written by WriteVobsKeeping through a CDiskVobFile into a scratch folder
 * and read back with ReadDomainFiles. Each export test then walks the output: a NAV pack must name
 * its own sector, end its VOBU at the next NAV pack and carry the ids of the C_ADT entry around
 * it, while data sectors are compared with the source. The decoder checks run ffmpeg or mpeg2dec
 * only when the native build and the tools are there, and skip or return otherwise.
 */
#include "DVD/source/VobExport.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DiskVobFile.h"
#include "DVD/source/DvdTime.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DVD/source/VobScan.h"
#include "tests/support/VobTestSupport.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/source/dataAccess/DataFile.h"
#include "tests/support/DiscTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MemoryProjectStream.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"
#include "tests/support/UnitPci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using kxtest::RecordingLog;
using kxtest::VobBuilder;

namespace
{

// ---- Crafted still pictures ---------------------------------------------------------

// Rewrites sector n of the builder as a video pack with nStuffing stuffing
// bytes in its pack header, a PES header with PTS (and DTS), and the payload
// at the start of the packet's data; zero bytes fill the rest.
size_t MakeVideoPack(VobBuilder& vob, uint32_t n, int nStuffing, bool bPts, bool bDts, const std::vector<BYTE>& payload)
{
    BYTE* s = vob.bytes.data() + size_t(n) * VOB_SECTOR_SIZE;
    // The 14-byte pack header at the start of the sector is kept; everything behind it is cleared
    // first so that bytes of the old pack cannot show through behind a shorter payload.
    std::memset(s + 14, 0, VOB_SECTOR_SIZE - 14);
    // The low three bits of byte 13 hold the pack's stuffing length, so nStuffing must stay below
    // 8; the stuffing bytes themselves are 0xFF.
    s[13] = BYTE(0xF8 | nStuffing);
    std::memset(s + 14, 0xFF, size_t(nStuffing));
    // pos is where the PES packet starts: 14 with no stuffing, 17 for the three stuffing bytes of
    // the "stuffed" case.
    size_t pos = 14 + size_t(nStuffing);
    BYTE* p = s + pos;
    p[0] = 0;
    p[1] = 0;
    p[2] = 1;
    p[3] = 0xE0;
    // The packet length counts the bytes after the length field, so this packet runs to the end of
    // the sector: with no stuffing, the sector size minus 20.
    PutBE16(p + 4, WORD(VOB_SECTOR_SIZE - pos - 6));
    p[6] = 0x81;
    // p[7] says which time stamps follow and p[8] is the header data length that holds them: 10
    // for a PTS and a DTS, 5 for a PTS alone, 0 for neither.
    p[7] = BYTE((bPts ? 0x80 : 0) | (bDts ? 0x40 : 0));
    p[8] = BYTE(bPts ? (bDts ? 10 : 5) : 0);
    if (bPts)
    {
        // The marker nibble that tells a PTS followed by a DTS from a PTS alone is written before
        // EncodePts is called on the same five bytes; the still test checks below that the nibble
        // survives.
        p[9] = bDts ? 0x31 : 0x21;
        EncodePts(p + 9, 77777);
    }
    if (bDts)
    {
        // The DTS sits right behind the five PTS bytes and gets a value below the PTS, so the
        // still's rewrite of both can be told from the source.
        p[14] = 0x11;
        EncodePts(p + 14, 70000);
    }
    // The payload starts right behind the header data, and the returned offset is that position
    // within the sector: 14 + 9 + 10 = 33 for a PTS and a DTS with no stuffing, 28 for a PTS
    // alone.
    std::memcpy(p + 9 + p[8], payload.data(), payload.size());
    return pos + 9 + p[8];
}

// A NAV pack whose VOBU ends dwVobuEa sectors behind it and whose first
// reference picture ends dwRefEnd sectors behind it.
void StillNav(VobBuilder& vob, DWORD dwVobuEa, DWORD dwRefEnd)
{
    // Source VOB 1, cell 1, start time 0, PCI untouched. Both DSI addresses count sectors behind
    // the NAV pack, so a VOBU end of 3 means the VOBU holds four sectors.
    vob.Nav(1, 1, 0, nullptr,
            [&](DsiPacket& dsi)
            {
                dsi.SetVobuEa(dwVobuEa);
                dsi.SetVobuRefEa(0, dwRefEnd);
            });
}

std::vector<BYTE> Code(BYTE id, std::vector<BYTE> tail)
{
    // A start code with its one-byte id, followed by the bytes given, as used to build elementary
    // stream payloads.
    std::vector<BYTE> c = {0, 0, 1, id};
    c.insert(c.end(), tail.begin(), tail.end());
    return c;
}

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts)
{
    // The parts laid end to end in the order given.
    std::vector<BYTE> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A sequence header, a GOP header (open) and a picture with temporal
// reference 5, then slice bytes.
std::vector<BYTE> PictureStart()
{
    // The sequence header takes 12 bytes and the GOP header 8, so the GOP starts 12 bytes into the
    // payload and the picture 20 bytes in; the tests below rely on these offsets.
    return Join({Code(0xB3, {0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xE0, 0x18}), Code(0xB8, {0x00, 0x08, 0x00, 0x00}),
                 Code(0x00, {0x01, 0x4F, 0xFF, 0xF8}), Code(0x01, {0x12, 0x34, 0x56})});
}

struct StillCase
{
    // One case of a still picture; the name becomes the test's name.
    const char* name;
    int nPacks;         // video packs up to the reference end
    int nStuffing;      // of the first pack
    size_t nNextCodeAt; // where the last pack holds the next picture (0: nowhere)
};

class StillPicture : public ::testing::TestWithParam<StillCase>
{
};

TEST_P(StillPicture, EndsThePictureAndClearsItsClock)
{
    const StillCase& c = GetParam();
    VobBuilder vob;
    // With nPacks 2, the reference picture ends at sector 3 and the VOBU, which holds one more
    // video pack, ends at sector 4.
    const DWORD refEnd = DWORD(c.nPacks) + 1; // an audio pack sits between NAV and picture
    // The VOBU spans the NAV pack, the audio pack, the picture's packs and one video pack behind
    // them, so it ends one sector after the reference.
    StillNav(vob, refEnd + 1, refEnd);
    // The audio pack inside the picture's range must not reach the still: the expected output has
    // no sector for it.
    vob.Pes(0xC0);
    // One video pack more than the picture needs, standing for what follows the reference picture,
    // which the still must leave out.
    for (int i = 0; i < c.nPacks + 1; ++i)
        vob.Pes(0xE0);
    // The first picture pack gets a nonzero clock, so the zero clocks checked below prove that the
    // still clears it instead of copying it.
    EncodeScr(5000000, GetPackScrField(vob.bytes.data() + 2 * VOB_SECTOR_SIZE));
    // Sector 2 is the first video pack; the returned payload offset locates the GOP and picture
    // headers again in the output, where the pack keeps its layout.
    size_t payloadAt = MakeVideoPack(vob, 2, c.nStuffing, true, true, PictureStart());
    const size_t firstPacket = 14 + size_t(c.nStuffing);
    // The later picture packs carry only a slice start code, so the headers the still rewrites
    // appear in the first pack alone.
    for (int i = 1; i < c.nPacks; ++i)
        MakeVideoPack(vob, 2 + uint32_t(i), 0, false, false, {0x00, 0x00, 0x01, 0x05});
    // The next picture's start code is planted in the last reference pack at nNextCodeAt, over
    // that pack's zero fill; the still must end the picture there.
    if (c.nNextCodeAt != 0)
    {
        BYTE* last = vob.bytes.data() + size_t(refEnd) * VOB_SECTOR_SIZE;
        std::memcpy(last + c.nNextCodeAt, "\x00\x00\x01\x00", 4);
    }
    RecordingLog log;
    CVobData set(log, c.name, uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CStillSource still(*set.GetPristineBlocks().GetBlock(0)->GetIlvu(0), 0);

    std::vector<BYTE> out;
    ASSERT_TRUE(WriteStillPicture(still, 90000, out));
    // A picture with no following start code in its last pack needs a sector of its own for the
    // sequence end: for "runs_on" that is 1 NAV + 3 packs + 1 = 5 sectors.
    const size_t extra = c.nNextCodeAt == 0 ? 1 : 0;
    ASSERT_EQ(out.size(), (1 + size_t(c.nPacks) + extra) * VOB_SECTOR_SIZE);
    EXPECT_EQ(0, std::memcmp(out.data(), vob.bytes.data(), VOB_SECTOR_SIZE)); // the NAV copy

    const BYTE* first = out.data() + VOB_SECTOR_SIZE;
    // Bytes 4 to 9 of a pack header hold its clock; every picture pack must carry these six bytes,
    // the zero clock the still gives its packs.
    const BYTE zeroScr[6] = {0x44, 0x00, 0x04, 0x00, 0x04, 0x01};
    for (size_t s = 1; s <= size_t(c.nPacks); ++s)
        EXPECT_EQ(0, std::memcmp(out.data() + s * VOB_SECTOR_SIZE + 4, zeroScr, 6)) << "pack " << s;
    // PTS and DTS behind the stuffing; an NTSC source decodes 3003 earlier.
    EXPECT_EQ(DecodePts(first + firstPacket + 9), 90000u);
    EXPECT_EQ(DecodePts(first + firstPacket + 14), 90000u - 3003u);
    // The top nibble of the PTS byte still says that a PTS and a DTS follow.
    EXPECT_EQ(first[firstPacket + 9] & 0xF0, 0x30);
    // The GOP header starts 12 bytes into the payload, behind the sequence header; its fourth data
    // byte holds the closed GOP flag, which the source left clear and the still must set.
    const BYTE* gop = first + payloadAt + 12;
    EXPECT_EQ(gop[7] & 0x40, 0x40);
    const BYTE* picture = gop + 8;
    // The ten-bit temporal reference spans byte 4 and the top two bits of byte 5; the source's 5
    // must become 0 while the rest of byte 5 stays, hence 0x4F & 0x3F.
    EXPECT_EQ(picture[4], 0);
    EXPECT_EQ(picture[5], 0x4F & 0x3F);

    const BYTE* last = out.data() + size_t(c.nPacks) * VOB_SECTOR_SIZE;
    // Where the video packet starts in the last picture pack: behind the first pack's stuffing
    // when the picture has only one pack, else right behind a plain 14-byte pack header.
    const size_t lastPacket = c.nPacks == 1 ? firstPacket : 14;
    // With no code to end the picture in its last pack, that pack keeps its packet as it was and
    // the end code goes into the extra sector.
    if (c.nNextCodeAt == 0)
    {
        const BYTE* end = out.data() + out.size() - VOB_SECTOR_SIZE;
        const BYTE head[33] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x12, 0x4C, 0x55, 0x01,
                               0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x07, 0x81, 0x00,
                               0x00, 0x00, 0x00, 0x01, 0xB7, 0x00, 0x00, 0x01, 0xBE, 0x07, 0xDF};
        EXPECT_EQ(0, std::memcmp(end, head, sizeof head));
        // Behind the fixed head, the end sector is filled with 0xFF to its end.
        for (size_t i = sizeof head; i < VOB_SECTOR_SIZE; ++i)
            EXPECT_EQ(end[i], 0xFF) << i;
        EXPECT_EQ(
            0, std::memcmp(last + 14, vob.bytes.data() + size_t(refEnd) * VOB_SECTOR_SIZE + 14, VOB_SECTOR_SIZE - 14));
    }
    else
    {
        // The next picture's start code is overwritten by the sequence end code. For "padded", p
        // is 600 and lastPacket 14, so the shortened video packet length is 604 − 20 = 584.
        const size_t p = c.nNextCodeAt;
        EXPECT_EQ(GetBE32(last + p), 0x000001B7u);
        // A padding packet needs 6 bytes of header behind the 4 of the end code; one is expected
        // only when a byte is left for its data, so at p = sector size − 10 there is none and at −
        // 11 there is one of length 1.
        if (p + 10 < VOB_SECTOR_SIZE)
        {
            EXPECT_EQ(GetBE32(last + p + 4), 0x000001BEu);
            EXPECT_EQ(GetBE16(last + p + 8), VOB_SECTOR_SIZE - (p + 10));
            EXPECT_EQ(GetBE16(last + lastPacket + 4), p + 4 - (lastPacket + 6));
        }
        else
        {
            // Every byte stays inside the video packet.
            EXPECT_EQ(GetBE16(last + lastPacket + 4), VOB_SECTOR_SIZE - (lastPacket + 6));
            // The bytes behind the end code, once the next picture's code and the zero fill, come
            // out zero.
            for (size_t i = p + 4; i < VOB_SECTOR_SIZE; ++i)
                EXPECT_EQ(last[i], 0) << i;
        }
    }
}

// The cases cover one and several packs, stuffing in the first pack, an end code far from the
// sector's end, end codes on both sides of the room a padding packet needs, and a picture that
// runs to its pack's end.
INSTANTIATE_TEST_SUITE_P(Endings, StillPicture,
                         ::testing::Values(StillCase{"padded", 1, 0, 600}, StillCase{"stuffed", 2, 3, 1000},
                                           StillCase{"tight", 2, 0, VOB_SECTOR_SIZE - 8},
                                           StillCase{"no_room_for_padding", 2, 0, VOB_SECTOR_SIZE - 10},
                                           StillCase{"room_for_padding", 2, 0, VOB_SECTOR_SIZE - 11},
                                           StillCase{"runs_on", 3, 2, 0}),
                         [](const ::testing::TestParamInfo<StillCase>& info) { return info.param.name; });

TEST(StillPictureDamage, AReferenceBeyondItsVobuIsRefused)
{
    VobBuilder vob;
    // A reference end of 5000000 sectors lies far beyond a VOBU that ends one sector behind its
    // NAV pack, so no still can be built.
    StillNav(vob, 1, 5000000);
    vob.Pes(0xE0);
    RecordingLog log;
    CVobData set(log, "damaged", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CStillSource still(*set.GetPristineBlocks().GetBlock(0)->GetIlvu(0), 0);
    std::vector<BYTE> out;
    EXPECT_FALSE(WriteStillPicture(still, 0, out));
}

TEST(StillPicture, EveryPictureBeforeTheGopStartsAtTemporalReferenceZero)
{
    VobBuilder vob;
    // A VOBU of four sectors whose reference picture ends in sector 2.
    StillNav(vob, 3, 2);
    vob.Pes(0xE0);
    vob.Pes(0xE0);
    vob.Pes(0xE0);
    // Two pictures ahead of an open GOP, and a picture behind it.
    const size_t at = MakeVideoPack(vob, 1, 0, true, false,
                                    Join({Code(0x00, {0x01, 0x4F, 0xFF, 0xF8}), Code(0x00, {0x02, 0x8F, 0xFF, 0xF8}),
                                          Code(0xB8, {0x00, 0x08, 0x00, 0x00}), Code(0x00, {0x03, 0x4F, 0xFF, 0xF8})}));
    MakeVideoPack(vob, 2, 0, false, false, {0x00, 0x00, 0x01, 0x05});
    RecordingLog log;
    CVobData set(log, "pictures", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CStillSource still(*set.GetPristineBlocks().GetBlock(0)->GetIlvu(0), 0);
    std::vector<BYTE> out;
    ASSERT_TRUE(WriteStillPicture(still, 90000, out));
    // p points at the payload in the output's first picture pack: each picture header is 8 bytes,
    // so the second picture's reference sits at 12 and 13, the GOP at 16 and the third picture at
    // 24.
    const BYTE* p = out.data() + VOB_SECTOR_SIZE + at;
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[5], 0x0F);
    // The second picture's reference is cleared too: 0x8F & 0x3F leaves 0x0F.
    EXPECT_EQ(p[12], 0);
    EXPECT_EQ(p[13], 0x0F);
    EXPECT_EQ(p[16 + 7] & 0x40, 0x40);
    // The scan ends with the GOP: the picture behind it keeps its reference.
    EXPECT_EQ(p[28], 0x03);
    EXPECT_EQ(p[29], 0x4F);
}

// ---- Vob and cell ids ----------------------------------------------------------------

// One-VOBU cells whose times run from start to end; each becomes one block.
struct TimedCell
{
    WORD vob;
    BYTE cell;
    // start goes into the NAV pack as the VOBU's start time and end into its PCI end PTM.
    DWORD start;
    DWORD end;
};

std::unique_ptr<CVobData> TimedSet(RecordingLog& log, const std::vector<TimedCell>& cells)
{
    // One NAV pack and one video pack per cell, in the order given.
    VobBuilder vob;
    for (const TimedCell& c : cells)
    {
        DWORD end = c.end;
        // Each cell's end time is copied into a local so that the PCI lambda captures it by value.
        vob.Nav(c.vob, c.cell, c.start, [end](PciPacket& pci) { pci.SetVobuEPtm(end); });
        vob.Pes(0xE0);
    }
    return std::unique_ptr<CVobData>(new CVobData(log, "timed", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr));
}

std::vector<std::pair<int, int>> Ids(const CAngleBlockList& domain)
{
    // The (VOB id, cell id) of every ILVU, blocks in order and angles in order within each block.
    std::vector<std::pair<int, int>> ids;
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        for (uint32_t a = 0; a < domain.GetBlock(b)->GetIlvuCount(); ++a)
            ids.emplace_back(domain.GetBlock(b)->GetIlvu(a)->GetVobId(), domain.GetBlock(b)->GetIlvu(a)->GetCellId());
    return ids;
}

TEST(AssignVobCellIds, ContinuingTimesShareAVob)
{
    RecordingLog log;
    // Source ids differ so that each cell is a block of its own.
    auto set =
        TimedSet(log, {{7, 1, 0, 100}, {8, 1, 100, 200}, {9, 1, 200, 300}, {10, 1, 500, 600}, {11, 1, 600, 700}});
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    domain.CopyConstruct(set->GetPristineBlocks(), nullptr);
    ASSERT_EQ(domain.GetBlockCount(), 5u);
    // Blocks 0 to 2 run on in time (100 meets 100, 200 meets 200) and become cells 1 to 3 of VOB
    // 1; the jump from 300 to 500 opens VOB 2.
    domain.AssignVobCellIds();
    EXPECT_EQ(Ids(domain), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}));
    // Block 1 covered 100 to 200 in the source, yet its cell start and end come out as 0 and 300,
    // the span of VOB 1's three cells; block 4 starts at 500 with VOB 2.
    EXPECT_EQ(domain.GetBlock(1)->GetIlvu(0)->GetCellStartPtm(), 0u);
    EXPECT_EQ(domain.GetBlock(1)->GetIlvu(0)->GetCellEndPtm(), 300u);
    EXPECT_EQ(domain.GetBlock(4)->GetIlvu(0)->GetCellStartPtm(), 500u);
}

TEST(AssignVobCellIds, AVobOf255CellsIsClosedInsteadOfWrappingTheCellId)
{
    RecordingLog log;
    std::vector<TimedCell> cells;
    // 257 cells of 10 time units each, whose source ids change at cell 200 so that each is a block
    // of its own; the times never jump, so only MAX_CELLS_PER_VOB can split them.
    for (DWORD n = 0; n < 257; ++n)
        cells.push_back({WORD(1 + n / 200), BYTE(1 + n % 200), n * 10, n * 10 + 10});
    auto set = TimedSet(log, cells);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    domain.CopyConstruct(set->GetPristineBlocks(), nullptr);
    ASSERT_EQ(domain.GetBlockCount(), 257u);
    domain.AssignVobCellIds();
    auto ids = Ids(domain);
    // Index 254 is VOB 1's 255th and last cell; the 256th opens VOB 2 at cell 1 instead of
    // wrapping the one-byte cell id to 0.
    EXPECT_EQ(ids[254], std::make_pair(1, 255));
    EXPECT_EQ(ids[255], std::make_pair(2, 1));
    EXPECT_EQ(ids[256], std::make_pair(2, 2));
    // VOB 1 ends with its 255th cell at 255 × 10 = 2550, where VOB 2 begins.
    EXPECT_EQ(domain.GetBlock(0)->GetIlvu(0)->GetCellEndPtm(), 2550u);
    EXPECT_EQ(domain.GetBlock(255)->GetIlvu(0)->GetCellStartPtm(), 2550u);
}

TEST(AssignVobCellIds, GroupsOfAnglesThatEndAreClosedWithIdsOfTheirOwn)
{
    // Two angles, then one block that continues angle 1 only, then a block
    // that continues nothing.
    auto twoAngles = [](DsiPacket& dsi)
    {
        // The category and the two angle entries make the scan see this unit as the first angle of
        // an interleaved block; the ilvu lambda marks an interleaved unit with no angle table.
        dsi.SetSmlCategory(0x40);
        dsi.SetSmlAgli(0, 4, 2);
        dsi.SetSmlAgli(1, 6, 2);
    };
    auto ilvu = [](DsiPacket& dsi) { dsi.SetSmlCategory(0x40); };
    auto ends = [](DWORD e) { return [e](PciPacket& pci) { pci.SetVobuEPtm(e); }; };
    VobBuilder vob;
    // Source VOBs 1 and 2 both start at 0 and end at 100, forming the two angles of block 0; VOB 3
    // starts at 100, where they end, and VOB 4 jumps to 900.
    vob.Nav(1, 1, 0, ends(100), twoAngles);
    vob.Pes(0xE0);
    vob.Nav(2, 1, 0, ends(100), ilvu);
    vob.Pes(0xE0);
    vob.Nav(3, 1, 100, ends(200));
    vob.Pes(0xE0);
    vob.Nav(4, 1, 900, ends(1000));
    vob.Pes(0xE0);
    RecordingLog log;
    CVobData set(log, "angles", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    domain.CopyConstruct(set.GetPristineBlocks(), nullptr);
    // Four NAV packs give three blocks, the first holding both angles.
    ASSERT_EQ(domain.GetBlockCount(), 3u);
    ASSERT_EQ(domain.GetBlock(0)->GetIlvuCount(), 2u);
    domain.AssignVobCellIds();
    auto ids = Ids(domain);
    // Angle 1 and its continuation share a VOB; angle 2 got one of its own.
    EXPECT_EQ(ids[0].first, ids[2].first);
    // Block 1 is cell 2 of angle 1's VOB.
    EXPECT_EQ(ids[2].second, 2);
    EXPECT_NE(ids[1].first, ids[0].first);
    EXPECT_NE(ids[3].first, ids[0].first);
    EXPECT_NE(ids[3].first, ids[1].first);
    // No (VOB, cell) pair is given twice.
    std::set<std::pair<int, int>> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
}

// A one-angle block announces an interleaved block after it only when
// that block has angles, or when the two of them, or the two after it, are
// interleaved. 'P' plain, 'I' interleaved one-angle block, 'A' interleaved
// block of two angles (which gets no flag).
TEST(AssignVobCellIds, APlainBlockPrecedesAnInterleavedOneByTheRule)
{
    struct Case
    {
        const char* blocks;
        const char* flags; // per block: '1' set, '0' clear, '-' not looked at
    } cases[] = {
        {"PIP", "000"}, {"IIP", "100"}, {"PII", "110"}, {"PAP", "1-0"}, {"PPI", "000"}, {"IPI", "000"},
    };
    auto twoAngles = [](DsiPacket& dsi)
    {
        dsi.SetSmlCategory(0x40);
        dsi.SetSmlAgli(0, 4, 2);
        dsi.SetSmlAgli(1, 6, 2);
    };
    auto ilvu = [](DsiPacket& dsi) { dsi.SetSmlCategory(0x40); };
    // Through the rule: in "PII" block 0 is followed by two interleaved blocks and is flagged, and
    // block 1 is flagged as it and block 2 are both interleaved; in "PPI" block 1 is followed by
    // one interleaved block at the end and gets no flag.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blocks);
        VobBuilder vob;
        WORD vobId = 1;
        for (BYTE b = 0; c.blocks[b] != 0; ++b)
        {
            // Ids of their own, so that no block joins another as an angle.
            const BYTE cellId = BYTE(b + 1);
            // 'A' is two units under different VOB ids and one cell id, the first with the angle
            // table, so that they join as the angles of one block.
            if (c.blocks[b] == 'P')
                vob.Nav(vobId++, cellId);
            else if (c.blocks[b] == 'I')
                vob.Nav(vobId++, cellId, 0, nullptr, ilvu);
            else
            {
                vob.Nav(vobId++, cellId, 0, nullptr, twoAngles);
                vob.Pes(0xE0);
                vob.Nav(vobId++, cellId, 0, nullptr, ilvu);
            }
            vob.Pes(0xE0);
        }
        RecordingLog log;
        CVobData set(log, "precedes", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
        ASSERT_TRUE(set.IsUsable()) << log.Dump();
        CAngleBlockList domain(nullptr);
        domain.CopyConstruct(set.GetPristineBlocks(), nullptr);
        // Each letter must have become one block, or the flags would be read from the wrong
        // blocks.
        ASSERT_EQ(domain.GetBlockCount(), strlen(c.blocks));
        std::string flags;
        for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        {
            const CAngleBlock* block = domain.GetBlock(b);
            ASSERT_EQ(block->IsInterleaved(), c.blocks[b] != 'P') << "block " << b;
            ASSERT_EQ(block->GetIlvuCount(), c.blocks[b] == 'A' ? 2u : 1u) << "block " << b;
            // A flag left from an earlier export must not survive.
            block->GetIlvu(0)->SetPrecedesInterleaved(true);
        }
        domain.AssignVobCellIds();
        for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        {
            const CAngleBlock* block = domain.GetBlock(b);
            // A block of two angles gets '-', as its flag is not looked at.
            flags += block->GetIlvuCount() != 1 ? '-' : block->GetIlvu(0)->PrecedesInterleaved() ? '1' : '0';
        }
        EXPECT_EQ(flags, c.flags);
    }
}

std::vector<BYTE> ReadDomainFiles(const std::string& folder, BYTE vts, bool menu)
{
    std::vector<BYTE> all;
    // The title files are numbered 1 to 9 and read in order until the first missing one; a menu
    // domain has a single file, so the loop ends after it.
    for (uint32_t k = 1; k <= 9; ++k)
    {
        // The name is built for the domain's VTS, menu or title, and file number k.
        std::string name = CDiskVobFile::GetFileName(folder, vts, menu, k);
        if (!kx::FileExists(name))
            break;
        std::vector<BYTE> part = kxtest::ReadWholeFile(name);
        all.insert(all.end(), part.begin(), part.end());
        if (menu)
            break;
    }
    return all;
}

// ---- Crafted domains -------------------------------------------------------------------

// Exports a memory set's pristine blocks keeping every stream; answers the
// output sectors (empty on failure, the log says why).
std::vector<BYTE> ExportCrafted(RecordingLog& log, CVobData& set, CAngleBlockList& domain, CCellAddressList& cells,
                                CVobuAddressList& vobus, CDvdProgress* pProgress = nullptr,
                                const std::function<void(CAngleBlockList&)>& prepare = nullptr)
{
    // The copy keeps the domain's own parent.
    domain.CopyConstruct(set.GetPristineBlocks(), domain.GetParent());
    // Every ILVU's buttons are parsed before numbering, as the export looks up each VOBU's button
    // segment.
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        for (uint32_t a = 0; a < domain.GetBlock(b)->GetIlvuCount(); ++a)
            EXPECT_TRUE(domain.GetBlock(b)->GetIlvu(a)->ParseButtons(log, false, nullptr));
    domain.AssignVobCellIds();
    if (prepare)
        prepare(domain);
    // The scratch folder lives to the end of the function, so the files are read back before it
    // goes.
    kxtest::ScratchFolder scratch;
    std::string folder = scratch.Path() + kx::NativePathSeparator();
    bool bOk;
    {
        // The writer lives only in this block and is destroyed before the files are read back.
        CDiskVobFile writer;
        EXPECT_TRUE(writer.StartDomain(log, folder.c_str(), 1, false));
        // Every audio bit and all 32 sub-picture bits set: no stream is dropped.
        bOk = WriteVobsKeeping(domain, ~AudioStreamMask(0), 0xFFFFFFFF, log, writer, cells, vobus, pProgress);
    }
    // On failure the partial files are not read; the log says why.
    return bOk ? ReadDomainFiles(folder, 1, false) : std::vector<BYTE>();
}

// A still's NAV pack and one video pack that holds the whole picture; with
// pPayloadAt, where the pack's payload starts.
VobBuilder OnePackStill(size_t* pPayloadAt = nullptr)
{
    VobBuilder vob;
    // VOBU end 1 and reference end 1: the NAV pack and one video pack that holds the whole picture
    // with a PTS and no DTS.
    StillNav(vob, 1, 1);
    vob.Pes(0xE0);
    const size_t payloadAt = MakeVideoPack(vob, 1, 0, true, false, PictureStart());
    if (pPayloadAt)
        *pPayloadAt = payloadAt;
    return vob;
}

// A still whose one video pack holds the whole picture and no code behind
// it: its sequence end needs a sector of its own, which the export places
// and the cell's addresses and size estimate count.
TEST(CraftedExport, AStillHeldInOnePackGetsAnEndSector)
{
    size_t payloadAt = 0;
    const VobBuilder vob = OnePackStill(&payloadAt);
    RecordingLog log;
    CVobData set(log, "onepack", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr, false);
    CCellAddressList cells;
    CVobuAddressList vobus;
    uint64_t estimate = 0;
    std::vector<BYTE> out = ExportCrafted(log, set, domain, cells, vobus, nullptr,
                                          [&](CAngleBlockList& d)
                                          {
                                              CVobCell& ilvu = *d.GetBlock(0)->GetIlvu(0);
                                              EXPECT_TRUE(ilvu.ConvertToStillAt(ilvu, 0));
                                              // The estimate is taken before the export and must
                                              // equal the size the export writes.
                                              estimate = ilvu.GetOutputSize(0xFF, 0xFFFFFFFF);
                                          });
    // The NAV pack, the picture pack and the end sector.
    ASSERT_EQ(out.size(), 3u * VOB_SECTOR_SIZE) << log.Dump();
    EXPECT_TRUE(IsNavPackSector(out.data()));
    const BYTE* picture = out.data() + VOB_SECTOR_SIZE;
    ASSERT_NE(FindVideoPacket(picture), 0u);
    // 20 bytes into the payload, behind the sequence and GOP headers, the picture start code is
    // unchanged.
    EXPECT_EQ(GetBE32(picture + payloadAt + 20), 0x00000100u) << "the picture start stays";
    const BYTE* end = out.data() + 2 * VOB_SECTOR_SIZE;
    // The end sector begins with a pack header, holds a video packet at byte 14 and the sequence
    // end code at byte 23.
    EXPECT_EQ(GetBE32(end), 0x000001BAu);
    EXPECT_EQ(GetBE32(end + 14), 0x000001E0u);
    EXPECT_EQ(GetBE32(end + 23), 0x000001B7u);
    ASSERT_EQ(cells.GetSize(), 1);
    // The cell covers all three sectors, and the ILVU's last VOBU ends at the end sector.
    EXPECT_EQ(cells[0]->m_dwFirstSector, 0u);
    EXPECT_EQ(cells[0]->m_dwLastSector, 2u);
    EXPECT_EQ(domain.GetBlock(0)->GetIlvu(0)->GetLastVobuEndSector(), 2u);
    EXPECT_EQ(estimate, out.size());
}

// A still record saved with a picture count other than that of the picture
// the export builds (a project of an earlier version counted no end sector):
// every sector of the built picture is placed, no more, and the cell ends
// behind the last of them.
class StillRecordCount : public ::testing::TestWithParam<int>
{
};

TEST_P(StillRecordCount, ThePictureAsBuiltIsPlacedWhole)
{
    const VobBuilder vob = OnePackStill();
    RecordingLog log;
    CVobData set(log, "onepack", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr, false);
    CCellAddressList cells;
    CVobuAddressList vobus;
    DWORD dwStored = 0;
    std::vector<BYTE> out =
        ExportCrafted(log, set, domain, cells, vobus, nullptr,
                      [&](CAngleBlockList& d)
                      {
                          CAngleBlock& block = *d.GetBlock(0);
                          ASSERT_TRUE(block.GetIlvu(0)->ConvertToStillAt(*block.GetIlvu(0), 0));
                          // The built picture takes 2 sectors: the video pack and the end sector.
                          ASSERT_EQ(block.GetIlvu(0)->GetStillSource()->GetPictureSectorCount(), 2u);
                          CVobDataList sets;
                          sets.Add(&set);
                          // The pristine list given to Store and Load holds a single null entry.
                          CGrowArray<CVobCell*> pristine;
                          pristine.Add(nullptr);
                          kxtest::MemoryProjectWriter writer;
                          ASSERT_TRUE(block.Store(log, writer, sets, pristine)) << log.Dump();
                          // The block record ends with the still's count, its set index,
                          // the pristine index and the interleaved flag.
                          std::vector<uint8_t> bytes = writer.bytes;
                          // The count is read at nine bytes from the record's end, rewritten as 1
                          // or 3, and the block loaded back from the altered bytes.
                          uint8_t* pCount = bytes.data() + bytes.size() - 9;
                          ASSERT_EQ(pCount[0], 2u);
                          pCount[0] = uint8_t(2 + GetParam());
                          kxtest::MemoryProjectReader reader(bytes);
                          ASSERT_TRUE(block.Load(log, reader, pristine, sets, nullptr)) << log.Dump();
                          // The loaded count is kept to show that the altered value really came
                          // back.
                          dwStored = block.GetIlvu(0)->GetStillSource()->GetPictureSectorCount();
                          // ExportCrafted numbered the blocks before this prepare step, so the
                          // reloaded block is numbered again.
                          d.AssignVobCellIds();
                      });
    EXPECT_EQ(dwStored, DWORD(2 + GetParam()));
    // Whatever count was stored, the export places the picture as WriteStillPicture builds it:
    // three sectors in all.
    ASSERT_EQ(out.size(), 3u * VOB_SECTOR_SIZE) << log.Dump();
    EXPECT_NE(FindVideoPacket(out.data() + VOB_SECTOR_SIZE), 0u);
    const BYTE* end = out.data() + 2 * VOB_SECTOR_SIZE;
    EXPECT_EQ(GetBE32(end), 0x000001BAu);
    EXPECT_EQ(GetBE32(end + 23), 0x000001B7u);
    ASSERT_EQ(cells.GetSize(), 1);
    EXPECT_EQ(cells[0]->m_dwLastSector, 2u);
    EXPECT_EQ(domain.GetBlock(0)->GetIlvu(0)->GetLastVobuEndSector(), 2u);
}

// One case counts a sector fewer than the built picture, the other one more.
INSTANTIATE_TEST_SUITE_P(CountedOtherwise, StillRecordCount, ::testing::Values(-1, 1),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return info.param < 0 ? std::string("OneLess") : std::string("OneMore"); });

TEST(CraftedExport, InterleavedAnglesKeepTheirSourceOrder)
{
    auto twoAngles = [](DsiPacket& dsi)
    {
        dsi.SetSmlCategory(0x40);
        dsi.SetSmlAgli(0, 4, 2);
        dsi.SetSmlAgli(1, 6, 2);
    };
    auto ilvu = [](DsiPacket& dsi) { dsi.SetSmlCategory(0x40); };
    // Sectors: 0 NAV of VOB 1 (angle 1) and 1 video, 2 NAV of VOB 2 (angle 2) and 3 video, then
    // one-sector units at 4 (VOB 1), 5 (VOB 2) and 6 (VOB 3), and 7, a plain NAV of VOB 4, cell 2.
    VobBuilder vob;
    vob.Nav(1, 1, 0, nullptr, twoAngles);
    vob.Pes(0xE0);
    vob.Nav(2, 1, 0, nullptr, ilvu);
    vob.Pes(0xE0);
    vob.Nav(1, 1, 0, nullptr, ilvu);
    vob.Nav(2, 1, 0, nullptr, ilvu);
    vob.Nav(3, 1, 0, nullptr, ilvu);
    vob.Nav(4, 2);
    RecordingLog log;
    CVobData set(log, "angles", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    CCellAddressList cells;
    CVobuAddressList vobus;
    std::vector<BYTE> out = ExportCrafted(log, set, domain, cells, vobus);
    // Nothing is dropped, so the output has as many sectors as the source.
    ASSERT_EQ(out.size(), vob.bytes.size()) << log.Dump();
    ASSERT_EQ(vobus.GetSize(), 6);
    // Pieces written in source order leave every NAV pack where it was.
    const DWORD expectedVobus[6] = {0, 2, 4, 5, 6, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vobus[i], expectedVobus[i]);
    for (DWORD s : expectedVobus)
    {
        PciPacket pci;
        pci.ReadFromSector(out.data() + size_t(s) * VOB_SECTOR_SIZE);
        // Each NAV pack's own address is rewritten to its output sector.
        EXPECT_EQ(pci.GetNvPckLbn(), s);
    }
    // Angle 1's video pack keeps its packet; bytes 0 to 13, the pack header with its clock, are
    // left out of the comparison.
    EXPECT_EQ(0, std::memcmp(out.data() + VOB_SECTOR_SIZE + 14, vob.bytes.data() + VOB_SECTOR_SIZE + 14,
                             VOB_SECTOR_SIZE - 14));
    // One C_ADT entry per piece in the order written; each angle's output
    // pieces are where its pieces landed.
    ASSERT_EQ(cells.GetSize(), 6u);
    // Angle 1's pieces landed at 0 to 1 and 4, angle 2's at 2 to 3 and 5.
    const CVobCell* angle1 = domain.GetBlock(0)->GetIlvu(0);
    const CVobCell* angle2 = domain.GetBlock(0)->GetIlvu(1);
    ASSERT_EQ(angle1->GetOutputPieces().GetSize(), 2u);
    EXPECT_EQ(angle1->GetOutputPieces()[0]->m_dwLastSector, 1u);
    EXPECT_EQ(angle1->GetOutputPieces()[1]->m_dwFirstSector, 4u);
    EXPECT_EQ(angle2->GetOutputPieces()[1]->m_dwFirstSector, 5u);
    // The second entry written is angle 2's first piece.
    EXPECT_EQ(cells[1]->m_wVobId, angle2->GetVobId());
    EXPECT_NE(angle1->GetVobId(), angle2->GetVobId());
    EXPECT_FALSE(angle1->IsPlainRun());
    EXPECT_EQ(log.Count('E'), 0) << log.Dump();

    // Rebuilt from the units: the C_ADT in block and angle order, the VOBU
    // map still ascending.
    CCellAddressList rebuiltCells;
    CVobuAddressList rebuiltVobus;
    // Rebuilt by block and then by angle, angle 1's two pieces (0 and 4) come before angle 2's (2
    // and 5), unlike the written order.
    domain.BuildAddressTables(rebuiltCells, rebuiltVobus);
    ASSERT_EQ(rebuiltVobus.GetSize(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rebuiltVobus[i], expectedVobus[i]);
    ASSERT_EQ(rebuiltCells.GetSize(), 6u);
    const std::pair<const CVobCell*, DWORD> expectedCells[4] = {{angle1, 0}, {angle1, 4}, {angle2, 2}, {angle2, 5}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rebuiltCells[i]->m_wVobId, expectedCells[i].first->GetVobId()) << i;
        EXPECT_EQ(rebuiltCells[i]->m_dwFirstSector, expectedCells[i].second) << i;
    }
}

TEST(CraftedExport, AForeignSectorBetweenTwoPiecesIsRemoved)
{
    // Cell (1,1) has the pieces 0-1 and 4-6; cell (1,2) sits between them.
    VobBuilder vob;
    // Cell (1,1)'s first NAV pack: its VOBU ends behind its one video pack, and its next VOBU lies
    // 4 sectors ahead in the source.
    vob.Nav(1, 1, 0, nullptr,
            [](DsiPacket& dsi)
            {
                dsi.SetVobuEa(1);
                dsi.SetSri(SRI_NEXT, 4);
            });
    vob.Pes(0xE0);
    // The foreign cell (1,2): a NAV pack and an audio pack at sectors 2 and 3.
    vob.Nav(1, 2);
    vob.Pes(0xC0);
    // Sector 4: the second VOBU of (1,1), three sectors long, pointing back 4 sectors to the
    // first.
    vob.Nav(1, 1, 0, nullptr,
            [](DsiPacket& dsi)
            {
                dsi.SetVobuEa(2);
                dsi.SetSri(SRI_PREV, 4);
            });
    vob.Pes(0xE0);
    // Sector 6: a private stream pack with sub-stream id 0x20.
    vob.Pes(0xBD, 0x20);
    RecordingLog log;
    CVobData set(log, "pieces", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    CCellAddressList cells;
    CVobuAddressList vobus;
    std::vector<BYTE> out = ExportCrafted(log, set, domain, cells, vobus);
    // The foreign sectors move behind (1,1) instead of leaving the domain, so the size stays.
    ASSERT_EQ(out.size(), vob.bytes.size()) << log.Dump();
    // Block 1 (the two pieces) first, then block 2.
    ASSERT_EQ(vobus.GetSize(), 3);
    // (1,1)'s VOBUs at 0 and 2 (it was 4), then (1,2)'s at 5 (it was 2).
    EXPECT_EQ(vobus[0], 0u);
    EXPECT_EQ(vobus[1], 2u);
    EXPECT_EQ(vobus[2], 5u);
    DsiPacket first;
    first.ReadFromSector(out.data());
    EXPECT_EQ(first.GetSri(SRI_NEXT) & SRI_OFFSET_MASK, 2u); // the gap of 2 sectors is gone
    DsiPacket second;
    second.ReadFromSector(out.data() + 2 * VOB_SECTOR_SIZE);
    // The second VOBU's NAV pack names its new sector.
    EXPECT_EQ(second.GetNvPckLbn(), 2u);
    EXPECT_EQ(second.GetSri(SRI_PREV) & SRI_OFFSET_MASK, 2u);
    // The crafted packs carry no clock, so the writer stamps them: the
    // packet behind the pack header is what counts.
    EXPECT_EQ(0, std::memcmp(out.data() + 4 * VOB_SECTOR_SIZE + 14, vob.bytes.data() + 6 * VOB_SECTOR_SIZE + 14,
                             VOB_SECTOR_SIZE - 14));
    // (1,1), although split in two pieces in the source, is written as a plain run.
    EXPECT_TRUE(domain.GetBlock(0)->GetIlvu(0)->IsPlainRun());
    ASSERT_EQ(cells.GetSize(), 3u);
    // Each piece gets its own C_ADT entry: 0 to 1, 2 to 4, then (1,2) at 5 to 6.
    EXPECT_EQ(cells[0]->m_dwLastSector, 1u);
    EXPECT_EQ(cells[1]->m_dwFirstSector, 2u);
    EXPECT_EQ(cells[1]->m_dwLastSector, 4u);
}

TEST(CraftedExport, TheLastVobusBeforeAnInterleavedBlockAnnounceIt)
{
    auto twoAngles = [](DsiPacket& dsi)
    {
        dsi.SetSmlCategory(0x40);
        dsi.SetSmlAgli(0, 1, 1);
        dsi.SetSmlAgli(1, 2, 1);
    };
    auto ilvu = [](DsiPacket& dsi) { dsi.SetSmlCategory(0x40); };
    VobBuilder vob;
    // Four VOBUs of one plain cell with the same category, then a block of two interleaved angles
    // of one unit each.
    for (int i = 0; i < 4; ++i)
        vob.Nav(1, 1, 0, nullptr, [](DsiPacket& dsi) { dsi.SetSmlCategory(0x20); });
    vob.Nav(2, 1, 0, nullptr, twoAngles);
    vob.Nav(3, 1, 0, nullptr, ilvu);
    RecordingLog log;
    CVobData set(log, "seamless", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    CCellAddressList cells;
    CVobuAddressList vobus;
    std::vector<BYTE> out = ExportCrafted(log, set, domain, cells, vobus);
    ASSERT_EQ(out.size(), vob.bytes.size()) << log.Dump();
    ASSERT_EQ(domain.GetBlockCount(), 2u);
    EXPECT_TRUE(domain.GetBlock(0)->GetIlvu(0)->PrecedesInterleaved());
    // The first VOBU's category comes out 0x00 and those of the last three 0xA0, 0x80 and 0x90;
    // the plain block was flagged as preceding the interleaved one.
    const BYTE expected[4] = {0x00, 0xA0, 0x80, 0x90};
    for (int i = 0; i < 4; ++i)
    {
        DsiPacket dsi;
        dsi.ReadFromSector(out.data() + size_t(i) * VOB_SECTOR_SIZE);
        EXPECT_EQ(dsi.GetSmlCategory(), expected[i]) << "VOBU " << i;
    }
}

TEST(CraftedExport, ACancelStopsTheExport)
{
    VobBuilder vob;
    vob.Nav(1, 1);
    // One VOBU of seven sectors: the NAV pack and six video packs.
    for (int i = 0; i < 6; ++i)
        vob.Pes(0xE0);
    RecordingLog log;
    CVobData set(log, "cancel", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    CCellAddressList cells;
    CVobuAddressList vobus;
    kxtest::RecordingProgress progress(2);
    // The export ends with the log marked cancelled and nothing read back, the progress at 3
    // sectors and not at the 6 data sectors the VOBU holds.
    EXPECT_TRUE(ExportCrafted(log, set, domain, cells, vobus, &progress).empty());
    EXPECT_TRUE(log.IsCancelled());
    EXPECT_EQ(progress.position, 3u * VOB_SECTOR_SIZE);
}

TEST(CraftedExport, AVobuOutsideEveryButtonSegmentFailsTheExport)
{
    VobBuilder vob;
    vob.Nav(1, 1);
    vob.Pes(0xE0);
    vob.Nav(1, 1);
    vob.Pes(0xE0);
    RecordingLog log;
    CVobData set(log, "nosegments", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    CCellAddressList cells;
    CVobuAddressList vobus;
    // The segments end before the ILVU's second VOBU.
    auto shorten = [](CAngleBlockList& d)
    {
        CVobCell* ilvu = d.GetBlock(0)->GetIlvu(0);
        ASSERT_GE(ilvu->GetSegmentCount(), 1u);
        CButtonSegment* last = ilvu->GetSegment(ilvu->GetSegmentCount() - 1);
        // The last segment's count is set so that it ends with VOBU 0: a count of 1 − first covers
        // the indexes up to 0.
        last->SetVobuCount(1 - last->GetFirstVobu());
    };
    EXPECT_TRUE(ExportCrafted(log, set, domain, cells, vobus, nullptr, shorten).empty());
    // The error names the VOB and cell, the VOBU index 1 that fell outside and the button segment
    // index it looked for.
    EXPECT_TRUE(log.Has('E', "ops: vobid=1, cellid=1, segmentIdx=0, vobuIdx=1, btnSegmentIdx=1")) << log.Dump();
    // The ILVU keeps what was stored up to the failing VOBU: its output
    // sector was placed before its segment was looked for.
    const CVobCell* ilvu = domain.GetBlock(0)->GetIlvu(0);
    ASSERT_EQ(ilvu->GetOutputVobus().GetSize(), 2);
    // The second VOBU was placed at sector 2, behind the first VOBU's two sectors, before the
    // failure stopped the export.
    EXPECT_EQ(ilvu->GetOutputVobus()[0], 0u);
    EXPECT_EQ(ilvu->GetOutputVobus()[1], 2u);
    ASSERT_EQ(ilvu->GetOutputPieces().GetSize(), 1u);
    EXPECT_EQ(ilvu->GetOutputPieces()[0]->m_dwFirstSector, 0u);
    // The one piece recorded so far begins and ends at sector 0.
    EXPECT_EQ(ilvu->GetOutputPieces()[0]->m_dwLastSector, 0u);
}

// ---- Fixture domains -------------------------------------------------------------------

struct ExportDomain
{
    const char* fixture;
    // The IFO's path inside the fixture; only its file name is used, under the fixture's VIDEO_TS
    // folder.
    const char* ifo;
    BYTE vts;
    bool menu;
};

// The domain of the IFO file ifoName in the VIDEO_TS folder videoTs.
std::unique_ptr<CVobData> OpenDomainIn(RecordingLog& log, const std::string& videoTs, const std::string& ifoName,
                                       BYTE vts, bool menu)
{
    CCellAddressList cells;
    CVobuAddressList vobus;
    const std::string ifoPath = kx::JoinPath(videoTs, ifoName);
    // The domain's C_ADT and VOBU_ADMAP are read from the IFO first; the set is built on them.
    EXPECT_TRUE(kxtest::ReadDomainTables(ifoPath, menu, cells, vobus));
    std::vector<BYTE> ifo = kxtest::ReadWholeFile(ifoPath);
    CStreamSet streams(nullptr, menu);
    // The stream attributes are read from a fixed offset of the IFO that differs for menu and
    // title domains; a file too short only fails the expectation and leaves the streams unread.
    const size_t at = menu ? 0x100 : 0x200;
    EXPECT_GE(ifo.size(), at + STREAM_BLOCK_SIZE);
    if (ifo.size() >= at + STREAM_BLOCK_SIZE)
    {
        EXPECT_TRUE(streams.ReadIfo(ifo.data() + at, menu));
    }
    std::string folder = videoTs + kx::NativePathSeparator();
    // The set opens the domain's VOB files in that folder with the tables and streams read above.
    return std::unique_ptr<CVobData>(
        new CVobData(log, nullptr, folder.c_str(), vts, menu, &streams, cells, vobus, true, nullptr));
}

std::unique_ptr<CVobData> OpenExportDomain(RecordingLog& log, const ExportDomain& d)
{
    return OpenDomainIn(log, kxtest::FixturePath(d.fixture, "VIDEO_TS"), kx::PathFileName(d.ifo), d.vts, d.menu);
}

// A copy of the set's pristine blocks with their buttons, numbered for
// export.
void PrepareDomain(RecordingLog& log, const CVobData& set, CAngleBlockList& domain, bool menu)
{
    // As in ExportCrafted, but with the menu flag passed to ParseButtons and a failed parse ending
    // the test.
    domain.CopyConstruct(set.GetPristineBlocks(), domain.GetParent());
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
        for (uint32_t a = 0; a < domain.GetBlock(b)->GetIlvuCount(); ++a)
            ASSERT_TRUE(domain.GetBlock(b)->GetIlvu(a)->ParseButtons(log, menu, nullptr)) << log.Dump();
    domain.AssignVobCellIds();
}

// The masks of exactly the audio and sub-picture streams whose packs the set
// holds: an export with them keeps everything, but not by keeping all.
void MasksOfTheStreamsHeld(const CVobData& set, AudioStreamMask& audio, DWORD& dwSubpictures)
{
    audio = 0;
    dwSubpictures = 0;
    BYTE sector[VOB_SECTOR_SIZE];
    for (uint32_t s = 0; s < set.GetSectorCount(); ++s)
    {
        ASSERT_TRUE(set.ReadSector(s, sector));
        BYTE nStream = 0;
        // GetAudioStreamInfo answers 255 for a sector that is no audio pack; otherwise the coding
        // and stream number choose the bit, so AC-3 stream 0 and MPEG stream 0 get bits of their
        // own.
        const BYTE nCoding = GetAudioStreamInfo(sector, nStream);
        if (nCoding != 255)
            audio |= AudioStreamMask(1) << GetAudioStreamBit(nCoding, nStream);
        // A negative answer means no sub-picture pack.
        const int nSub = GetSubpictureStream(sector);
        if (nSub >= 0)
            dwSubpictures |= DWORD(1) << nSub;
    }
}

// Nothing removed: the data packs come out as they went in, and every NAV
// pack knows where it landed and where its VOBU ends. So it is whether every
// stream is kept outright or the masks name exactly the streams the domain
// holds (the path of a real export, where every pack is looked at), and
// whether the background scan has been over the set or not.
struct MaskCase
{
    const char* name;
    // With bStreamsHeld the export must still look at every pack to decide it, though none is
    // dropped.
    bool bStreamsHeld; // the masks of the streams held, else keep all
    bool bScanned;
};

class DomainExport : public ::testing::TestWithParam<std::tuple<ExportDomain, MaskCase>>
{
};

TEST_P(DomainExport, AnUnchangedDomainKeepsEverySectorAndAddress)
{
    const ExportDomain& d = std::get<0>(GetParam());
    const MaskCase& m = std::get<1>(GetParam());
    KX_REQUIRE_FIXTURE(dir, d.fixture);
    RecordingLog log;
    std::unique_ptr<CVobData> set = OpenExportDomain(log, d);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr, d.menu);
    PrepareDomain(log, *set, domain, d.menu);
    // By default every stream is kept outright.
    AudioStreamMask keptAudio = ~AudioStreamMask(0);
    DWORD dwKeptSubpictures = 0xFFFFFFFF;
    if (m.bStreamsHeld)
        MasksOfTheStreamsHeld(*set, keptAudio, dwKeptSubpictures);
    if (m.bScanned)
    {
        // With bScanned, the background full scan is started on the set and awaited for up to 10
        // seconds in 2 ms steps, so the export meets a set whose scan has finished.
        CVobData* pSet = set.get();
        StartFullScan(&pSet, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!IsFullScanComplete(&pSet, 1) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(IsFullScanComplete(&pSet, 1)) << "the full scan of the set did not end";
    }

    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    std::string folder = scratch.Path() + kx::NativePathSeparator();
    CCellAddressList cells;
    CVobuAddressList vobus;
    kxtest::RecordingProgress progress;
    {
        CDiskVobFile writer;
        // Title domains spread over several files: sector numbers go on.
        if (!d.menu)
            writer.SetFileSizeLimit(uint32_t(set->GetFiles().GetTotalSize() / VOB_SECTOR_SIZE / 4 + 1) *
                                    VOB_SECTOR_SIZE);
        ASSERT_TRUE(writer.StartDomain(log, folder.c_str(), d.vts, d.menu)) << log.Dump();
        ASSERT_TRUE(WriteVobsKeeping(domain, keptAudio, dwKeptSubpictures, log, writer, cells, vobus, &progress))
            << log.Dump();
        // Nothing is left queued after the domain is written.
        EXPECT_EQ(writer.GetQueueCount(), 0u);
        writer.Close();
    }
    EXPECT_EQ(log.Count('E'), 0) << log.Dump();

    std::vector<BYTE> out = ReadDomainFiles(folder, d.vts, d.menu);
    // Nothing is dropped, so the output is as large as the source files together.
    ASSERT_EQ(out.size(), set->GetFiles().GetTotalSize());
    const CVobuAddressList& sourceVobus = set->GetVobus();
    ASSERT_EQ(vobus.GetSize(), sourceVobus.GetSize());
    std::vector<bool> isNav(out.size() / VOB_SECTOR_SIZE, false);
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
    {
        // Every VOBU stays at its source address.
        EXPECT_EQ(vobus[i], sourceVobus[i]);
        isNav[vobus[i]] = true;
    }
    BYTE sector[VOB_SECTOR_SIZE];
    for (uint32_t s = 0; s < out.size() / VOB_SECTOR_SIZE; ++s)
    {
        const BYTE* o = out.data() + size_t(s) * VOB_SECTOR_SIZE;
        if (isNav[s])
        {
            PciPacket pci;
            pci.ReadFromSector(o);
            DsiPacket dsi;
            dsi.ReadFromSector(o);
            EXPECT_EQ(pci.GetNvPckLbn(), s);
            EXPECT_EQ(dsi.GetNvPckLbn(), s);
            // The VOBU end is relative: the sector after the VOBU is s + end + 1, which must be
            // the next NAV pack or the end of the output.
            DWORD next = s + dsi.GetVobuEa() + 1;
            EXPECT_TRUE(next == out.size() / VOB_SECTOR_SIZE || isNav[next]) << "VOBU at " << s;
            // Search entries land on NAV packs unless they are the end marker.
            for (int w = 0; w < SRI_WORD_COUNT; ++w)
            {
                const DWORD offset = dsi.GetSri(w) & SRI_OFFSET_MASK;
                if (offset == SRI_OFFSET_MASK)
                    continue;
                // Search words up to SRI_NEXT point forward and the rest backward; an offset of
                // all mask bits is the end marker and is skipped above.
                const int64_t target = w <= SRI_NEXT ? int64_t(s) + offset : int64_t(s) - offset;
                EXPECT_TRUE(target >= 0 && target < int64_t(isNav.size()) && isNav[size_t(target)])
                    << "search word " << w << " of the VOBU at " << s;
            }
            // The ids are those of the C_ADT entry that holds the VOBU.
            const CCellAddress* pCell = nullptr;
            // The first C_ADT entry whose sector range holds s.
            for (uint32_t c = 0; c < cells.GetSize() && pCell == nullptr; ++c)
                if (cells[c]->m_dwFirstSector <= s && s <= cells[c]->m_dwLastSector)
                    pCell = cells[c];
            ASSERT_NE(pCell, nullptr) << s;
            EXPECT_EQ(dsi.GetVobuVobIdn(), pCell->m_wVobId) << s;
            EXPECT_EQ(dsi.GetVobuCIdn(), pCell->m_nCellId) << s;
            continue;
        }
        // Every data sector must be byte for byte the source's.
        ASSERT_TRUE(set->ReadSector(s, sector));
        EXPECT_EQ(0, std::memcmp(o, sector, VOB_SECTOR_SIZE)) << "sector " << s;
    }
    // Progress counts only data sectors: the output minus one sector per NAV pack.
    EXPECT_EQ(progress.position, out.size() - uint64_t(vobus.GetSize()) * VOB_SECTOR_SIZE);

    // The C_ADT written matches the source's (same cells, same sectors) and
    // the address tables rebuilt from the ILVUs agree with what was written.
    const CCellAddressList& sourceCells = set->GetCellAddresses();
    ASSERT_EQ(cells.GetSize(), sourceCells.GetSize());
    CCellAddressList rebuiltCells;
    CVobuAddressList rebuiltVobus;
    domain.BuildAddressTables(rebuiltCells, rebuiltVobus);
    ASSERT_EQ(rebuiltCells.GetSize(), cells.GetSize());
    ASSERT_EQ(rebuiltVobus.GetSize(), vobus.GetSize());
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
        EXPECT_EQ(rebuiltVobus[i], vobus[i]);
    // The C_ADT entries' lengths must add up to the output's sector count.
    uint64_t written = 0;
    for (uint32_t i = 0; i < cells.GetSize(); ++i)
    {
        written += cells[i]->m_dwLastSector - cells[i]->m_dwFirstSector + 1;
        EXPECT_EQ(rebuiltCells[i]->m_dwFirstSector, cells[i]->m_dwFirstSector);
        EXPECT_EQ(rebuiltCells[i]->m_dwLastSector, cells[i]->m_dwLastSector);
    }
    EXPECT_EQ(written, out.size() / VOB_SECTOR_SIZE);
}

// Each of the five fixture domains is run with each of the three mask cases: 15 tests.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DomainExport,
    ::testing::Combine(::testing::Values(ExportDomain{"pal1", "VIDEO_TS/VTS_01_0.IFO", 1, false},
                                         ExportDomain{"pal1split", "VIDEO_TS/VTS_01_0.IFO", 1, false},
                                         ExportDomain{"ntscmenu", "VIDEO_TS/VIDEO_TS.IFO", 0, true},
                                         ExportDomain{"ntscmenu", "VIDEO_TS/VTS_01_0.IFO", 1, true},
                                         ExportDomain{"twovts", "VIDEO_TS/VTS_02_0.IFO", 2, false}),
                       ::testing::Values(MaskCase{"KeepAll", false, false}, MaskCase{"StreamsHeld", true, false},
                                         MaskCase{"StreamsHeldScanned", true, true})),
    [](const ::testing::TestParamInfo<std::tuple<ExportDomain, MaskCase>>& info)
    {
        const ExportDomain& d = std::get<0>(info.param);
        return std::string(d.fixture) + (d.menu ? "Menu" : "Titles") + std::to_string(d.vts) + "_" +
               std::get<1>(info.param).name;
    });

} // namespace

// Dropping a stream of pal1 (its AC-3 and its MPEG audio share the number
// 0): its packs leave, the other stream of that number stays, the size
// shrinks by exactly them, and the NAV packs that stay point at the right
// places.
struct DropCase
{
    const char* name;
    AudioStreamMask keptAudio;
    DWORD dwKeptSubpictures;
};

// AC-3 and MPEG audio of stream number 0 each have a bit of their own in the mask.
const AudioStreamMask kAc3Audio0 = AudioStreamMask(1) << GetAudioStreamBit(AUDIO_CODING_AC3, 0);
const AudioStreamMask kMpegAudio0 = AudioStreamMask(1) << GetAudioStreamBit(AUDIO_CODING_MPEG1, 0);

class DomainExportDrop : public ::testing::TestWithParam<DropCase>
{
};

// Whether an export with these masks must drop the sector: an audio pack whose coding and stream
// bit is clear, or a sub-picture pack whose stream bit is clear.
bool IsDropped(const DropCase& c, const BYTE* pSector)
{
    BYTE nStream = 0;
    const BYTE nCoding = GetAudioStreamInfo(pSector, nStream);
    if (nCoding != 255 && !(c.keptAudio & (AudioStreamMask(1) << GetAudioStreamBit(nCoding, nStream))))
        return true;
    const int nSub = GetSubpictureStream(pSector);
    return nSub >= 0 && !(c.dwKeptSubpictures & (DWORD(1) << nSub));
}

TEST_P(DomainExportDrop, ADroppedStreamLeavesNoPackAndAddressesFollow)
{
    const DropCase& c = GetParam();
    const ExportDomain d{"pal1", "VIDEO_TS/VTS_01_0.IFO", 1, false};
    KX_REQUIRE_FIXTURE(dir, d.fixture);
    RecordingLog log;
    std::unique_ptr<CVobData> set = OpenExportDomain(log, d);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr, d.menu);
    PrepareDomain(log, *set, domain, d.menu);

    BYTE sector[VOB_SECTOR_SIZE];
    const uint32_t nSource = set->GetSectorCount();
    uint32_t nDropped = 0;
    for (uint32_t s = 0; s < nSource; ++s)
    {
        ASSERT_TRUE(set->ReadSector(s, sector));
        nDropped += IsDropped(c, sector) ? 1 : 0;
    }
    // The fixture must hold packs of the dropped stream, or the test would prove nothing.
    ASSERT_GT(nDropped, 0u);

    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    std::string folder = scratch.Path() + kx::NativePathSeparator();
    CCellAddressList cells;
    CVobuAddressList vobus;
    {
        CDiskVobFile writer;
        ASSERT_TRUE(writer.StartDomain(log, folder.c_str(), d.vts, d.menu));
        ASSERT_TRUE(WriteVobsKeeping(domain, c.keptAudio, c.dwKeptSubpictures, log, writer, cells, vobus, nullptr))
            << log.Dump();
    }
    std::vector<BYTE> out = ReadDomainFiles(folder, d.vts, d.menu);
    const uint32_t nOut = uint32_t(out.size() / VOB_SECTOR_SIZE);
    // The output shrinks by exactly the dropped packs.
    EXPECT_EQ(nOut, nSource - nDropped);
    std::vector<bool> isNav(nOut, false);
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
    {
        ASSERT_LT(vobus[i], nOut);
        isNav[vobus[i]] = true;
    }
    for (uint32_t s = 0; s < nOut; ++s)
    {
        const BYTE* o = out.data() + size_t(s) * VOB_SECTOR_SIZE;
        EXPECT_FALSE(IsDropped(c, o)) << "sector " << s;
        if (!isNav[s])
            continue;
        PciPacket pci;
        pci.ReadFromSector(o);
        DsiPacket dsi;
        dsi.ReadFromSector(o);
        EXPECT_EQ(pci.GetNvPckLbn(), s);
        // Stream number 0 is gone only when neither its AC-3 nor its MPEG bit is kept; then every
        // NAV pack's audio sync entry 0 must read 0, otherwise the entry is not checked.
        if (!(GetAudioStreamNumbers(c.keptAudio) & 1))
        {
            EXPECT_EQ(dsi.GetAudioSync(0), 0) << s;
        }
        if (!(c.dwKeptSubpictures & 1))
        {
            EXPECT_EQ(dsi.GetSubpictureSync(0), 0) << s;
        }
        const DWORD next = s + dsi.GetVobuEa() + 1;
        EXPECT_TRUE(next == nOut || isNav[next]) << "VOBU at " << s;
        const DWORD nextWord = dsi.GetSri(SRI_NEXT);
        // A next-VOBU word that is empty or 0 is not followed.
        if ((nextWord & SRI_OFFSET_MASK) != SRI_EMPTY && (nextWord & SRI_OFFSET_MASK) != 0)
        {
            const DWORD target = s + (nextWord & SRI_OFFSET_MASK);
            EXPECT_TRUE(target < nOut && isNav[target]) << "next VOBU of " << s;
        }
    }
    uint64_t nCells = 0;
    for (uint32_t i = 0; i < cells.GetSize(); ++i)
        nCells += cells[i]->m_dwLastSector - cells[i]->m_dwFirstSector + 1;
    // The C_ADT entries together cover as many sectors as were written.
    EXPECT_EQ(nCells, nOut);
}

// Both codings of number 0, each coding alone, and sub-picture stream 0 are dropped in turn.
INSTANTIATE_TEST_SUITE_P(Streams, DomainExportDrop,
                         ::testing::Values(DropCase{"audio0", ~(kAc3Audio0 | kMpegAudio0), 0xFFFFFFFF},
                                           DropCase{"ac3audio0", ~kAc3Audio0, 0xFFFFFFFF},
                                           DropCase{"mpegaudio0", ~kMpegAudio0, 0xFFFFFFFF},
                                           DropCase{"subpicture0", ~AudioStreamMask(0), 0xFFFFFFFE}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });

// A sector inside a VOBU that is no pack (a damaged copy) is written as a
// padding pack in its place, clocked between the packs around it, so that
// the VOB stays a program stream and no address moves; the log names the
// file and the sector. So it is whether packs around it are dropped or not.
class DamagedSector : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DamagedSector, BecomesAPaddingPackAndIsReported)
{
    const DropCase& c = GetParam();
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    KX_REQUIRE_DISC_COPY(disc, scratch, "pal1");
    CCellAddressList sourceCells;
    CVobuAddressList sourceVobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(disc.File("VTS_01_0.IFO"), false, sourceCells, sourceVobus));
    ASSERT_GE(sourceVobus.GetSize(), 3);
    // The third sector of a VOBU in the middle of the title.
    const int32_t nVobu = sourceVobus.GetSize() / 2;
    const uint32_t nDamaged = sourceVobus[nVobu] + 2;
    ASSERT_LT(nDamaged + 1, sourceVobus[nVobu + 1]);
    std::vector<BYTE> vob = disc.Read("VTS_01_1.VOB");
    ASSERT_GT(vob.size(), size_t(nDamaged + 1) * VOB_SECTOR_SIZE);
    // The sector is overwritten with bytes of a linear congruential sequence from a fixed seed, so
    // each run damages it alike.
    uint32_t seed = 12345;
    for (size_t i = 0; i < VOB_SECTOR_SIZE; ++i)
    {
        seed = seed * 1103515245 + 12345;
        vob[size_t(nDamaged) * VOB_SECTOR_SIZE + i] = BYTE(seed >> 16);
    }
    vob[size_t(nDamaged) * VOB_SECTOR_SIZE + 3] = 0xBB;
    ASSERT_TRUE(disc.Write("VTS_01_1.VOB", vob));

    RecordingLog log;
    std::unique_ptr<CVobData> set = OpenDomainIn(log, disc.Folder(), "VTS_01_0.IFO", 1, false);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr, false);
    PrepareDomain(log, *set, domain, false);
    kxtest::ScratchFolder outFolder;
    ASSERT_TRUE(outFolder.Created());
    std::string folder = outFolder.Path() + kx::NativePathSeparator();
    CCellAddressList cells;
    CVobuAddressList vobus;
    {
        CDiskVobFile writer;
        ASSERT_TRUE(writer.StartDomain(log, folder.c_str(), 1, false));
        ASSERT_TRUE(WriteVobsKeeping(domain, c.keptAudio, c.dwKeptSubpictures, log, writer, cells, vobus, nullptr))
            << log.Dump();
    }
    EXPECT_EQ(log.Count('E'), 0) << log.Dump();
    // A single warning names the sector's index and the file, and no error is logged.
    EXPECT_TRUE(log.Has('W', "Sector " + std::to_string(nDamaged) + " of ")) << log.Dump();
    EXPECT_TRUE(log.Has('W', "VTS_01_1.VOB is not a pack")) << log.Dump();
    EXPECT_EQ(log.Count('W'), 1) << log.Dump();

    // Where every source sector went; dropped ones nowhere.
    std::vector<BYTE> out = ReadDomainFiles(folder, 1, false);
    // outputOf maps each source sector to its output sector, or −1 when dropped; the damaged
    // sector counts as kept whatever IsDropped says of its bytes.
    std::vector<int64_t> outputOf(vob.size() / VOB_SECTOR_SIZE, -1);
    uint32_t nOut = 0;
    for (uint32_t s = 0; s < outputOf.size(); ++s)
        if (s == nDamaged || !IsDropped(c, vob.data() + size_t(s) * VOB_SECTOR_SIZE))
            outputOf[s] = nOut++;
    ASSERT_EQ(out.size(), size_t(nOut) * VOB_SECTOR_SIZE);
    // The replacement is a pack header, then a padding packet at byte 14 whose length covers the
    // rest of the sector (sector size − 20), filled with 0xFF.
    const BYTE* pad = out.data() + size_t(outputOf[nDamaged]) * VOB_SECTOR_SIZE;
    EXPECT_TRUE(IsPackHeader(pad));
    EXPECT_EQ(GetBE32(pad + 14), 0x000001BEu);
    EXPECT_EQ(GetBE16(pad + 18), VOB_SECTOR_SIZE - 20);
    EXPECT_EQ(std::count(pad + 20, pad + VOB_SECTOR_SIZE, BYTE(0xFF)), VOB_SECTOR_SIZE - 20);
    const BYTE* before = pad - VOB_SECTOR_SIZE;
    const BYTE* after = pad + VOB_SECTOR_SIZE;
    // Its clock lies strictly between those of the packs around it.
    EXPECT_LT(GetPackScr(before), GetPackScr(pad));
    EXPECT_LT(GetPackScr(pad), GetPackScr(after));
    // The other packs are those of the source; the NAV packs still find
    // the VOBU around the padding whole.
    std::vector<bool> isNav(outputOf.size(), false);
    for (int32_t i = 0; i < sourceVobus.GetSize(); ++i)
        isNav[sourceVobus[i]] = true;
    for (uint32_t s = 0; s < outputOf.size(); ++s)
    {
        // Dropped, damaged and NAV sectors are skipped; every other pack must be the source's.
        if (outputOf[s] < 0 || s == nDamaged || isNav[s])
            continue;
        EXPECT_EQ(0, std::memcmp(out.data() + size_t(outputOf[s]) * VOB_SECTOR_SIZE,
                                 vob.data() + size_t(s) * VOB_SECTOR_SIZE, VOB_SECTOR_SIZE))
            << "source sector " << s;
    }
    // The NAV pack of the damaged VOBU still ends its VOBU right before the next VOBU's NAV pack
    // in the output.
    const DWORD dwNav = DWORD(outputOf[sourceVobus[nVobu]]);
    DsiPacket dsi;
    dsi.ReadFromSector(out.data() + size_t(dwNav) * VOB_SECTOR_SIZE);
    EXPECT_EQ(dsi.GetVobuEa(), DWORD(outputOf[sourceVobus[nVobu + 1]] - 1 - dwNav));
}

INSTANTIATE_TEST_SUITE_P(Streams, DamagedSector,
                         ::testing::Values(DropCase{"AllKept", ~AudioStreamMask(0), 0xFFFFFFFF},
                                           DropCase{"Audio0Dropped", ~(kAc3Audio0 | kMpegAudio0), 0xFFFFFFFF}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });

// ---- A still picture made from a fixture's VOBU ------------------------------------------

namespace
{

// Runs a shell command with its output into a file and answers that
// output; false when the command failed (or the tool is not there).
bool RunTool(const std::string& command, const std::string& outputFile, std::string& output)
{
    // The redirect uses shell syntax with a single-quoted path and sends stderr to /dev/null; any
    // nonzero status counts as failure.
    if (std::system((command + " > '" + outputFile + "' 2>/dev/null").c_str()) != 0)
        return false;
    std::vector<BYTE> bytes = kxtest::ReadWholeFile(outputFile);
    output.assign(bytes.begin(), bytes.end());
    return true;
}

// The frame checksums of a framemd5 listing, in order.
std::vector<std::string> FrameMd5s(const std::string& listing)
{
    std::vector<std::string> md5s;
    size_t pos = 0;
    while (pos < listing.size())
    {
        size_t end = listing.find('\n', pos);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(pos, end - pos);
        // Lines starting with '#' are headers; of the others the field behind the last comma is
        // the checksum, with its leading spaces removed below.
        if (!line.empty() && line[0] != '#')
            md5s.push_back(line.substr(line.rfind(',') + 1));
        pos = end + 1;
    }
    for (std::string& m : md5s)
        m.erase(0, m.find_first_not_of(' '));
    return md5s;
}

// mpeg2dec's md5 output: one "<md5> *<n>.pgm" line per frame.
std::vector<std::string> Mpeg2decMd5s(const std::string& listing)
{
    std::vector<std::string> md5s;
    size_t pos = 0;
    while ((pos = listing.find(".pgm", pos)) != std::string::npos)
    {
        // Each ".pgm" found is traced back to the start of its line, and the first 32 characters
        // there are taken as the checksum.
        size_t start = listing.rfind('\n', pos);
        start = start == std::string::npos ? 0 : start + 1;
        md5s.push_back(listing.substr(start, 32));
        pos += 4;
    }
    return md5s;
}

} // namespace

TEST(StillFromFixture, DecodesToTheSourceIFrameWithRisingClocks)
{
    const ExportDomain d{"pal1", "VIDEO_TS/VTS_01_0.IFO", 1, false};
    KX_REQUIRE_FIXTURE(dir, d.fixture);
    RecordingLog log;
    std::unique_ptr<CVobData> set = OpenExportDomain(log, d);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    // The still is made from the first ILVU of pal1's title domain, its PTS the start time of that
    // ILVU's first PCI.
    const CVobCell& ilvu = *set->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
    CStillSource still(ilvu, 0);
    ASSERT_GT(still.GetPictureSectorCount(), 0u);
    std::vector<BYTE> picture;
    ASSERT_TRUE(WriteStillPicture(still, kxtest::FirstPci(ilvu).GetVobuSPtm(), picture));

    // Through the writer, as an export places it after its NAV pack.
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    const std::string packs = scratch.File("packs.bin");
    // Only the picture's packs, without the NAV copy, go into a file the writer reads as data.
    ASSERT_TRUE(kxtest::WriteFile(packs, picture.data() + VOB_SECTOR_SIZE, picture.size() - VOB_SECTOR_SIZE));
    CDataFile source;
    ASSERT_TRUE(source.Open(&log, packs.c_str(), true, true));
    std::string folder = scratch.Path() + kx::NativePathSeparator();
    {
        CDiskVobFile writer;
        // With number 0 the writer writes VIDEO_TS.VOB, the file read back below.
        ASSERT_TRUE(writer.Open(log, folder.c_str(), 0, true));
        std::unique_ptr<BYTE[]> nav(new BYTE[VOB_SECTOR_SIZE]);
        std::memcpy(nav.get(), picture.data(), VOB_SECTOR_SIZE);
        // The NAV copy is queued as the head of a VOBU and the picture packs added behind it, so
        // the writer clocks the still's zero-clock packs on from the NAV pack.
        ASSERT_TRUE(writer.QueueVobu(log, nav));
        writer.AddData(CDataRange(&source, 0, uint32_t(picture.size() - VOB_SECTOR_SIZE)));
        ASSERT_TRUE(writer.Flush(log)) << log.Dump();
    }
    const std::string stillPath = folder + "VIDEO_TS.VOB";
    std::vector<BYTE> out = kxtest::ReadWholeFile(stillPath);
    ASSERT_EQ(out.size(), picture.size());
    // Each pack's clock must rise above the one before it.
    for (size_t s = 1; s < out.size() / VOB_SECTOR_SIZE; ++s)
        EXPECT_GT(GetPackScr(out.data() + s * VOB_SECTOR_SIZE), GetPackScr(out.data() + (s - 1) * VOB_SECTOR_SIZE))
            << s;

    // The source VOBU alone, for the reference decode.
    DsiPacket dsi;
    dsi.ReadFromSector(picture.data());
    // The source VOBU is the NAV sector and the VOBU end's count of sectors behind it.
    std::vector<BYTE> vobu((size_t(dsi.GetVobuEa()) + 1) * VOB_SECTOR_SIZE);
    for (DWORD s = 0; s <= dsi.GetVobuEa(); ++s)
        ASSERT_TRUE(set->ReadSector(still.GetNavSector() + s, vobu.data() + size_t(s) * VOB_SECTOR_SIZE));
    const std::string vobuPath = scratch.File("vobu.vob");
    ASSERT_TRUE(kxtest::WriteFile(vobuPath, vobu.data(), vobu.size()));

    // The decoders are native programs that take the native build's paths.
    if (kxtest::IfoDumpTool().empty())
        GTEST_SKIP() << "the decoders run only in the native build";
    std::string listing;
    if (!RunTool("ffmpeg -version", scratch.File("version.txt"), listing))
        GTEST_SKIP() << "ffmpeg is not available";
    // ffmpeg decodes the source VOBU, keeps only its first I-frame and prints its checksum; the
    // still must decode to that one frame.
    ASSERT_TRUE(RunTool("ffmpeg -v error -i '" + vobuPath +
                            "' -an -sn -vf \"select='eq(pict_type,I)'\" -frames:v 1 -f framemd5 -",
                        scratch.File("source.md5"), listing));
    std::vector<std::string> sourceMd5 = FrameMd5s(listing);
    ASSERT_EQ(sourceMd5.size(), 1u) << listing;
    ASSERT_TRUE(
        RunTool("ffmpeg -v error -i '" + stillPath + "' -an -sn -f framemd5 -", scratch.File("still.md5"), listing));
    EXPECT_EQ(FrameMd5s(listing), sourceMd5) << listing;

    // The elementary stream ends with the sequence end code.
    ASSERT_TRUE(RunTool("ffmpeg -v error -i '" + stillPath + "' -map 0:v -c copy -f mpeg2video -",
                        scratch.File("still.m2v"), listing));
    ASSERT_GE(listing.size(), 4u);
    EXPECT_EQ(listing.substr(listing.size() - 4), std::string("\x00\x00\x01\xB7", 4));

    std::string reference;
    // mpeg2dec is optional: only when it runs on the source must the still's one frame match the
    // source's first.
    if (RunTool("cd '" + scratch.Path() + "' && mpeg2dec -s -o md5 '" + vobuPath + "'", scratch.File("m1.txt"),
                reference))
    {
        ASSERT_TRUE(RunTool("cd '" + scratch.Path() + "' && mpeg2dec -s -o md5 '" + stillPath + "'",
                            scratch.File("m2.txt"), listing));
        std::vector<std::string> frames = Mpeg2decMd5s(listing);
        ASSERT_EQ(frames.size(), 1u) << listing;
        std::vector<std::string> sourceFrames = Mpeg2decMd5s(reference);
        ASSERT_FALSE(sourceFrames.empty());
        EXPECT_EQ(frames[0], sourceFrames[0]);
    }
}

namespace
{

// ---- Edited ILVUs of a fixture --------------------------------------------------------------

// A domain of a fixture (pal1's title domain unless told) with its first
// ILVU edited, exported keeping every stream; the output sectors and where
// its VOBUs start.
struct EditedExport
{
    RecordingLog log;
    // set, domain and the tables stay members so that tests can look at the units and entries
    // after Run.
    std::unique_ptr<CVobData> set;
    std::unique_ptr<CAngleBlockList> domain;
    CCellAddressList cells;
    CVobuAddressList vobus;
    std::vector<BYTE> out;
    std::vector<bool> isNav;

    // Opens the domain, copies its blocks, parses the buttons of each block's first ILVU, edits
    // block 0's first ILVU, numbers and exports; false at any failing step, the log says why.
    bool Run(const std::function<bool(CVobCell&)>& edit,
             const ExportDomain& d = {"pal1", "VIDEO_TS/VTS_01_0.IFO", 1, false})
    {
        set = OpenExportDomain(log, d);
        if (!set->IsUsable())
            return false;
        domain.reset(new CAngleBlockList(nullptr, false));
        domain->CopyConstruct(set->GetPristineBlocks(), nullptr);
        for (uint32_t b = 0; b < domain->GetBlockCount(); ++b)
            if (!domain->GetBlock(b)->GetIlvu(0)->ParseButtons(log, false, nullptr))
                return false;
        if (!edit(*domain->GetBlock(0)->GetIlvu(0)))
            return false;
        // The blocks are numbered after the edit.
        domain->AssignVobCellIds();
        kxtest::ScratchFolder scratch;
        std::string folder = scratch.Path() + kx::NativePathSeparator();
        {
            CDiskVobFile writer;
            if (!writer.StartDomain(log, folder.c_str(), d.vts, d.menu) ||
                !WriteVobsKeeping(*domain, ~AudioStreamMask(0), 0xFFFFFFFF, log, writer, cells, vobus, nullptr))
                return false;
        }
        out = ReadDomainFiles(folder, d.vts, d.menu);
        isNav.assign(out.size() / VOB_SECTOR_SIZE, false);
        for (int32_t i = 0; i < vobus.GetSize(); ++i)
        {
            // A VOBU address beyond the output makes Run fail instead of indexing past isNav.
            if (vobus[i] >= isNav.size())
                return false;
            isNav[vobus[i]] = true;
        }
        return true;
    }

    const BYTE* Sector(uint32_t s) const { return out.data() + size_t(s) * VOB_SECTOR_SIZE; }

    // Every NAV pack names its own sector and ends its VOBU before the next.
    void CheckNavPacks() const
    {
        const uint32_t n = uint32_t(isNav.size());
        for (uint32_t s = 0; s < n; ++s)
        {
            if (!isNav[s])
                continue;
            PciPacket pci;
            pci.ReadFromSector(Sector(s));
            DsiPacket dsi;
            dsi.ReadFromSector(Sector(s));
            EXPECT_EQ(pci.GetNvPckLbn(), s);
            const DWORD next = s + dsi.GetVobuEa() + 1;
            // next equal to n is the end of the output; anything else must be a NAV pack.
            EXPECT_TRUE(next == n || (next < n && isNav[next])) << "VOBU at " << s;
        }
    }
};

TEST(EditedExport, ACellCutAtItsStartBeginsAtElapsedTimeZero)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    EditedExport e;
    DWORD dwCutSectors = 0;
    ASSERT_TRUE(e.Run(
        [&](CVobCell& ilvu)
        {
            // dwCutSectors is how far the ILVU's first source VOBU moved: the sectors the cut
            // removed.
            const DWORD dwFirst = ilvu.GetSourceVobus()[0];
            const bool bCut = ilvu.CutTo(2);
            dwCutSectors = ilvu.GetSourceVobus()[0] - dwFirst;
            return bCut;
        }))
        << e.log.Dump();
    ASSERT_GT(dwCutSectors, 0u);
    // The output shrinks by exactly those sectors.
    EXPECT_EQ(e.out.size(), e.set->GetFiles().GetTotalSize() - uint64_t(dwCutSectors) * VOB_SECTOR_SIZE);
    e.CheckNavPacks();
    PciPacket first;
    first.ReadFromSector(e.Sector(0));
    // The cut cell's first NAV pack starts cell elapsed time at 0 frames.
    EXPECT_EQ(first.GetCEltm().GetFrames(), 0u);
    DsiPacket dsi;
    dsi.ReadFromSector(e.Sector(0));
    // Nothing before the cell's new start is referred to.
    EXPECT_EQ(dsi.GetSri(SRI_PREV) & SRI_OFFSET_MASK, SRI_EMPTY);
    EXPECT_EQ(e.cells[0]->m_dwFirstSector, 0u);
}

TEST(EditedExport, AStillCellShowsOnePictureClockedAfterItsNavPack)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    EditedExport e;
    ASSERT_TRUE(e.Run([](CVobCell& ilvu) { return ilvu.ConvertToStillAt(ilvu, 0); })) << e.log.Dump();
    EXPECT_EQ(e.log.Count('E'), 0) << e.log.Dump();
    e.CheckNavPacks();
    const CVobCell& still = *e.domain->GetBlock(0)->GetIlvu(0);
    ASSERT_GE(still.GetOutputVobus().GetSize(), 2);
    // The second output VOBU marks the end of the still's picture VOBU.
    const DWORD dwSecond = still.GetOutputVobus()[1];

    PciPacket pci;
    pci.ReadFromSector(e.Sector(0));
    // The still's VOBU lasts one frame: 3600 ticks of the 90 kHz clock at 25 frames per second.
    EXPECT_EQ(pci.GetVobuSeEPtm(), pci.GetVobuSPtm() + 3600); // PAL
    DsiPacket dsi;
    dsi.ReadFromSector(e.Sector(0));
    // The first reference end is set inside the picture VOBU; the second and third stay 0, as the
    // still holds only one picture.
    const DWORD dwRefEnd = dsi.GetVobuRefEa(0);
    ASSERT_GT(dwRefEnd, 0u);
    ASSERT_LT(dwRefEnd, dwSecond);
    EXPECT_EQ(dsi.GetVobuRefEa(1), 0u);
    EXPECT_EQ(dsi.GetVobuRefEa(2), 0u);
    // The sector at the reference end holds video.
    EXPECT_NE(FindVideoPacket(e.Sector(dwRefEnd)), 0u);

    // The picture's packs follow the NAV pack's clock; the ILVU's other
    // VOBUs carry no video.
    uint64_t previous = GetPackScr(e.Sector(0));
    uint32_t nVideo = 0;
    for (uint32_t s = 1; s < dwSecond; ++s)
    {
        if (FindVideoPacket(e.Sector(s)) == 0)
            continue;
        ++nVideo;
        EXPECT_GT(GetPackScr(e.Sector(s)), previous) << s;
        previous = GetPackScr(e.Sector(s));
    }
    EXPECT_GT(nVideo, 0u);
    // The cell's last sector is that of its last output piece; from the second VOBU on, no sector
    // carries video.
    const DWORD dwCellEnd = still.GetOutputPieces()[still.GetOutputPieces().GetSize() - 1]->m_dwLastSector;
    for (uint32_t s = dwSecond; s <= dwCellEnd; ++s)
        EXPECT_EQ(FindVideoPacket(e.Sector(s)), 0u) << s;

    // The exported cell decodes to one picture: the source's I-frame.
    if (kxtest::IfoDumpTool().empty())
        return; // the decoders run only in the native build
    kxtest::ScratchFolder scratch;
    const std::string cellPath = scratch.File("cell.vob");
    ASSERT_TRUE(kxtest::WriteFile(cellPath, e.Sector(0), size_t(dwCellEnd + 1) * VOB_SECTOR_SIZE));
    const std::string sourcePath = kxtest::FixturePath("pal1", "VIDEO_TS/VTS_01_1.VOB");
    std::string listing;
    if (!RunTool("ffmpeg -version", scratch.File("version.txt"), listing))
        return;
    ASSERT_TRUE(RunTool("ffmpeg -v error -i '" + sourcePath +
                            "' -an -sn -vf \"select='eq(pict_type,I)'\" -frames:v 1 -f framemd5 -",
                        scratch.File("source.md5"), listing));
    std::vector<std::string> sourceMd5 = FrameMd5s(listing);
    ASSERT_EQ(sourceMd5.size(), 1u) << listing;
    ASSERT_TRUE(
        RunTool("ffmpeg -v error -i '" + cellPath + "' -an -sn -f framemd5 -", scratch.File("cell.md5"), listing));
    EXPECT_EQ(FrameMd5s(listing), sourceMd5) << listing;
}

// A still made from a menu whose sub-picture packs follow its picture: the
// picture may take more packs than the video it replaces, and every pack
// of the VOBU still starts at least one pack's transfer time after the one
// before it.
TEST(EditedExport, AStillMenuClocksRiseThroughItsSubpictures)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    EditedExport e;
    ASSERT_TRUE(e.Run([](CVobCell& ilvu) { return ilvu.ConvertToStillAt(ilvu, 0); },
                      {"ntscmenu", "VIDEO_TS/VIDEO_TS.IFO", 0, true}))
        << e.log.Dump();
    e.CheckNavPacks();
    const CVobCell& still = *e.domain->GetBlock(0)->GetIlvu(0);
    // The picture VOBU ends at the second output VOBU or, with one VOBU only, behind the cell's
    // last piece.
    const DWORD dwEnd = still.GetOutputVobus().GetSize() > 1
                            ? still.GetOutputVobus()[1]
                            : still.GetOutputPieces()[still.GetOutputPieces().GetSize() - 1]->m_dwLastSector + 1;
    bool bPicture = false;
    uint32_t nSubpicturesBehind = 0;
    // Every clock rises; from the first video pack on, each rises by at least SCR_TICKS_PER_PACK,
    // and sub-picture packs behind the picture are counted to show that the case was met.
    for (uint32_t s = 1; s < dwEnd; ++s)
    {
        const uint64_t previous = GetPackScr(e.Sector(s - 1));
        if (FindVideoPacket(e.Sector(s)) != 0)
            bPicture = true;
        else if (bPicture && GetSubpictureStream(e.Sector(s)) >= 0)
            ++nSubpicturesBehind;
        EXPECT_GT(GetPackScr(e.Sector(s)), previous) << s;
        if (bPicture)
        {
            EXPECT_GE(GetPackScr(e.Sector(s)), previous + SCR_TICKS_PER_PACK) << s;
        }
    }
    EXPECT_TRUE(bPicture);
    // The menu must hold sub-picture packs behind the picture, or the test would prove nothing.
    EXPECT_GT(nSubpicturesBehind, 0u);
}

} // namespace
