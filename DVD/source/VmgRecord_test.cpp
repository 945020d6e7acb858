/*
 * Builds VMG project records byte by byte for each record version and loads them into a fresh CDvd
 * whose VMG already holds two parental records. Version 4 must load every field and store back the
 * identical bytes. Older versions must load with text, parental records and title flags left out.
 * Presence bytes other than 1 must announce nothing, and a newer version, a parental count beyond
 * the stream and every truncation must be refused.
 */
#include "DVD/source/DVD.h"
#include "DVD/source/VMG.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RecordTestSupport.h"
#include "tests/support/TestSinks.h"

using kxtest::RecordBytes;

namespace
{

// The record of an empty menu domain and of a domain's empty language units.
std::vector<uint8_t> EmptyMenuDomain()
{
    // Produced by the domain's own Store, so the bytes match what CVmg::Store writes for an empty
    // domain.
    CAngleBlockList domain(nullptr, true);
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    EXPECT_TRUE(domain.Store(log, writer, nullptr));
    return writer.bytes;
}

// A VMG record of the given version with two title entries, a first-play
// PGC without cells (from version 1 on the record carries one), text data
// from version 2 and one parental record from version 3. A presence byte
// other than 1 leaves out what it announces.
RecordBytes Vmg(uint8_t version, uint8_t firstPlay = 1, uint8_t text = 1)
{
    RecordBytes record;
    // Flags 0x08, the category, 2 volumes, volume 1, side 1 and the position code, in the order
    // Load reads them; the round-trip test expects each of these values back.
    record.U8(version).U8(0x08).U32(0x00FE0001).U16(2).U16(1).U8(1).U64(0x0102030405060708ull);
    record.Raw(EmptyMenuDomain());
    record.U8(firstPlay);
    if (firstPlay == 1)
    {
        record.U8(5).U8(0).U8(30).U8(0).U8(0).U16(0).U32(0); // first-play PGC
        record.Fill(8 * 2 + 32 * 5).U16(3).U16(0).U16(0).U8(0).U8(0).Fill(64);
        for (int t = 0; t < 3; ++t)
            record.U8(2).U8(0).U16(0);
        record.U8(4).U8(0).U16(0).U16(0);
    }
    record.U8(1).U8(0x08).U16(0); // no language units
    // Two entries, VTS 0 title 0 and VTS 0 title 1, with flags 0x40 and 0x41 from version 4 on.
    record.U16(2);
    record.U8(0).U8(0);
    if (version >= 4)
        record.U8(0x40);
    record.U8(0).U8(1);
    if (version >= 4)
        record.U8(0x41);
    if (version >= 2)
        record.U8(text);
    if (version >= 2 && text == 1)
    {
        // 24 bytes: 14 header bytes, a zero, the kept byte 7, the big-endian end address 23 (24 -
        // 1), then a 4-byte payload.
        record.U32(24);
        for (int i = 0; i < 14; ++i)
            record.U8('A' + i);
        record.U8(0).U8(7).U8(0).U8(0).U8(0).U8(23).U32(0xDEADBEEF);
    }
    if (version >= 3)
    {
        // One parental record: its country, then the masks 1 to 8 for levels 0 to 7.
        record.U32(1).U16(0x5553);
        for (int level = 0; level < 8; ++level)
            record.U16(level + 1);
    }
    return record;
}

struct Loaded
{
    explicit Loaded(const RecordBytes& record) : reader(kxtest::ReaderOf(record))
    {
        // What the disc held before the load.
        dvd.GetVmg().GetParentalRecords().Add(new CParentalRecord);
        dvd.GetVmg().GetParentalRecords().Add(new CParentalRecord);
        ok = dvd.GetVmg().Load(log, reader, nullptr);
    }
    CDvd dvd;
    kxtest::MemoryProjectReader reader;
    kxtest::RecordingLog log;
    bool ok = false;
};

TEST(VmgRecord, CurrentVersionLoadsEveryFieldAndStoresTheSameBytes)
{
    const RecordBytes record = Vmg(4);
    Loaded l(record);
    ASSERT_TRUE(l.ok) << l.log.Dump();
    // The load must consume the record exactly, no byte short and none over.
    EXPECT_EQ(l.reader.GetTransferred(), record.Size());
    const CVmg& vmg = l.dvd.GetVmg();
    EXPECT_EQ(vmg.GetFlags(), 0x08);
    EXPECT_EQ(vmg.GetCategory(), 0x00FE0001u);
    EXPECT_EQ(vmg.GetVolumeCount(), 2);
    EXPECT_EQ(vmg.GetVolumeNumber(), 1);
    EXPECT_EQ(vmg.GetSide(), 1);
    EXPECT_EQ(vmg.GetPosCode(), 0x0102030405060708ull);
    const std::array<BYTE, 8> posCode = {1, 2, 3, 4, 5, 6, 7, 8};
    // The position code is written big-endian, most significant byte first, so 0x0102030405060708
    // encodes as 1 to 8.
    EXPECT_EQ(vmg.EncodePosCode(), posCode);
    ASSERT_NE(vmg.GetFirstPlayPgc(), nullptr);
    EXPECT_EQ(vmg.GetFirstPlayPgc()->GetParent(), &vmg);
    ASSERT_EQ(vmg.GetTitles().GetEntryCount(), 2u);
    EXPECT_EQ(vmg.GetTitles().GetEntry(1)->nTitle, 1);
    EXPECT_EQ(vmg.GetTitles().GetFlag(0), 0x40);
    EXPECT_EQ(vmg.GetTitles().GetFlag(1), 0x41);
    ASSERT_NE(vmg.GetTextData(), nullptr);
    // 24 bytes minus the 20-byte header leave a payload of 4.
    EXPECT_EQ(vmg.GetTextData()->GetPayloadLength(), 4u);
    ASSERT_EQ(vmg.GetParentalRecords().GetSize(), 1u);
    EXPECT_EQ(vmg.GetParentalRecords()[0]->masks[7], 8);

    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    ASSERT_TRUE(l.dvd.GetVmg().Store(log, writer, nullptr)) << log.Dump();
    // Storing the loaded VMG must give back the record byte for byte.
    ASSERT_EQ(writer.bytes.size(), record.Size());
    for (size_t i = 0; i < record.Size(); ++i)
        ASSERT_EQ(writer.bytes[i], record.bytes[i]) << "byte " << i;
}

TEST(VmgRecord, OlderVersionsLoadWithoutWhatTheyLacked)
{
    struct Case
    {
        uint8_t version;
        bool text;
        uint32_t parental;
    };
    // Version 1 has no text, and the two earlier parental records are removed; version 2 adds text
    // but still removes them; version 3 loads its one record.
    const Case cases[] = {{1, false, 0}, {2, true, 0}, {3, true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.version));
        const RecordBytes record = Vmg(c.version);
        Loaded l(record);
        ASSERT_TRUE(l.ok) << l.log.Dump();
        EXPECT_EQ(l.reader.GetTransferred(), record.Size());
        const CVmg& vmg = l.dvd.GetVmg();
        EXPECT_EQ(vmg.GetTextData() != nullptr, c.text);
        EXPECT_EQ(vmg.GetParentalRecords().GetSize(), c.parental);
        ASSERT_EQ(vmg.GetTitles().GetEntryCount(), 2u);
        // Flags start only with version 4, so every entry reads 0.
        EXPECT_EQ(vmg.GetTitles().GetFlag(0), 0);
        EXPECT_EQ(vmg.GetTitles().GetFlag(1), 0);
    }
}

TEST(VmgRecord, PresenceBytesOtherThanOneAnnounceNothing)
{
    struct Case
    {
        uint8_t firstPlay;
        uint8_t text;
    };
    // 2, 0xFF and 0x80 must each count as absent, like 0.
    for (const Case& c : {Case{2, 1}, Case{1, 2}, Case{0xFF, 0x80}})
    {
        SCOPED_TRACE(std::to_string(c.firstPlay) + " " + std::to_string(c.text));
        const RecordBytes record = Vmg(4, c.firstPlay, c.text);
        Loaded l(record);
        ASSERT_TRUE(l.ok) << l.log.Dump();
        EXPECT_EQ(l.reader.GetTransferred(), record.Size());
        const CVmg& vmg = l.dvd.GetVmg();
        EXPECT_EQ(vmg.GetFirstPlayPgc() != nullptr, c.firstPlay == 1);
        EXPECT_EQ(vmg.GetTextData() != nullptr, c.text == 1);
        ASSERT_EQ(vmg.GetTitles().GetEntryCount(), 2u);
        EXPECT_EQ(vmg.GetTitles().GetFlag(1), 0x41);
        // The record's single parental record replaces the two held before.
        EXPECT_EQ(vmg.GetParentalRecords().GetSize(), 1u);
    }
}

TEST(VmgRecord, NewerAndDamagedRecordsAreRefused)
{
    RecordBytes newer = Vmg(4);
    // A version byte of 5 is newer than the newest known, 4.
    newer.bytes[0] = 5;
    Loaded refused(newer);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.log.lines, std::vector<std::string>{"E:Unexpected archive content"});

    // A parental count beyond the stream, and every cut.
    RecordBytes parental = Vmg(4);
    // Cuts the 22-byte parental part (4-byte count, 2-byte country, 16 bytes of masks) and appends
    // a count far beyond the bytes left.
    parental.bytes.resize(parental.Size() - 18 - 4);
    parental.U32(0x10000000);
    Loaded counted(parental);
    EXPECT_FALSE(counted.ok);
    EXPECT_TRUE(counted.log.Has('E', "Unexpected archive content"));
    const RecordBytes record = Vmg(4);
    // Every proper prefix, including the empty one, must fail to load.
    for (size_t keep = 0; keep < record.Size(); ++keep)
    {
        RecordBytes cut = record;
        cut.bytes.resize(keep);
        Loaded l(cut);
        EXPECT_FALSE(l.ok) << keep;
    }
}

} // namespace
