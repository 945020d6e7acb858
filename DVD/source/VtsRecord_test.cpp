/*
 * Builds title-set records byte by byte, loads them into the first title set of a fresh CDvd and
 * checks what CVts::Load restores for each record version. A version-3 record must load whole and
 * store back to identical bytes. A version-2 record must get its PGC title numbers from the titles
 * without marking the PGCs modified. A version-1 record must leave the existing parental records
 * alone. Further cases refuse a newer version before any state changes, check the trailing
 * parental count, and require every cut record to fail.
 */
#include "DVD/source/DVD.h"
#include "DVD/source/VTS.h"

#include <gtest/gtest.h>

#include "tests/support/RecordTestSupport.h"
#include "tests/support/TestSinks.h"

using kxtest::RecordBytes;

namespace
{

// Stores a fresh domain and returns its bytes, so the records follow whatever an empty domain
// writes instead of spelling its layout out; menu goes to the constructor's second argument.
std::vector<uint8_t> EmptyDomain(bool menu)
{
    CAngleBlockList domain(nullptr, menu);
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    EXPECT_TRUE(domain.Store(log, writer, nullptr));
    return writer.bytes;
}

// A PGC record without cells, commands or programs.
void AddPgc(RecordBytes& record, uint8_t category)
{
    record.U8(5).U8(0).U8(30).U8(0).U8(category).U16(0).U32(0).Fill(16 + 160);
    record.U16(0).U16(0).U16(0).U8(0).U8(0).Fill(64);
    for (int t = 0; t < 3; ++t)
        record.U8(2).U8(0).U16(0);
    record.U8(4).U8(0).U16(0).U16(0);
}

// A title-set record of the given version: two title PGCs and two titles,
// the first playing PGC 1, the second PGCs 1 and 2; from version 2 one
// parental record.
RecordBytes Vts(uint8_t version)
{
    RecordBytes record;
    record.U8(version).U8(0x08).U32(0x00000001);
    record.Raw(EmptyDomain(false));
    record.U8(1).U8(0).U16(2);               // titles
    record.U8(1).U8(0).U16(1).U16(0).U16(1); // title 1: PGC 1, program 1
    record.U8(1).U8(0).U16(2).U16(0).U16(1).U16(1).U16(1);
    record.U8(1).U8(0x08).U8(0).U16(2); // the title PGC table
    // Only version 3 carries the title numbers in the PGC's category byte. Older versions carry
    // zero, so what the version-2 test reads back comes from the rebuild in Load.
    AddPgc(record, version >= 3 ? 0x81 : 0x00);
    AddPgc(record, version >= 3 ? 0x02 : 0x00);
    record.Raw(EmptyDomain(true));
    record.U8(1).U8(0).U16(0); // no language units
    if (version >= 2)
    {
        // A parental count of one, then the record whose nCountry the version-3 test checks,
        // followed by eight level words.
        record.U32(1).U16(0x4445);
        for (int level = 0; level < 8; ++level)
            record.U16(0x00FF >> level);
    }
    return record;
}

struct LoadedVts
{
    explicit LoadedVts(const RecordBytes& record) : reader(kxtest::ReaderOf(record))
    {
        CVts* vts = dvd.GetVts(0);
        // An extra record is added before loading. The version-1 test shows Load keeps it when the
        // record has no parental part; the version-3 count of one shows the stored record takes
        // its place.
        vts->GetParentalRecords().Add(new CParentalRecord);
        ok = vts->Load(log, reader, nullptr);
    }
    CVts& Vts() { return *dvd.GetVts(0); }
    CDvd dvd;
    kxtest::MemoryProjectReader reader;
    kxtest::RecordingLog log;
    bool ok = false;
};

TEST(VtsRecord, CurrentVersionStoresTheSameBytes)
{
    const RecordBytes record = Vts(3);
    LoadedVts l(record);
    ASSERT_TRUE(l.ok) << l.log.Dump();
    // Every byte is consumed, so nothing of the record is left unread.
    EXPECT_EQ(l.reader.GetTransferred(), record.Size());
    EXPECT_EQ(l.Vts().GetFlags(), 0x08);
    EXPECT_EQ(l.Vts().GetCategory(), 1u);
    ASSERT_EQ(l.Vts().GetPgcTable().GetPgcCount(), 2u);
    EXPECT_EQ(l.Vts().GetTitles().GetTitleCount(), 2u);
    ASSERT_EQ(l.Vts().GetParentalRecords().GetSize(), 1u);
    EXPECT_EQ(l.Vts().GetParentalRecords()[0]->nCountry, 0x4445);

    kxtest::MemoryProjectWriter writer;
    ASSERT_TRUE(l.Vts().Store(l.log, writer)) << l.log.Dump();
    EXPECT_TRUE(writer.bytes == record.bytes);
}

TEST(VtsRecord, Version2TakesTheTitleNumbersFromTheTitles)
{
    const RecordBytes record = Vts(2);
    LoadedVts l(record);
    ASSERT_TRUE(l.ok) << l.log.Dump();
    // Both titles start with PGC 1: the later one wins, with the entry flag.
    EXPECT_EQ(l.Vts().GetPgcTable().GetPgc(0)->m_nCategory, 0x82);
    EXPECT_EQ(l.Vts().GetPgcTable().GetPgc(1)->m_nCategory, 0x02);
    // The numbers are part of reading the record: the PGCs keep the flags
    // they were stored with.
    EXPECT_FALSE(l.Vts().GetPgcTable().GetPgc(0)->IsModified());
    // Load saves each PGC's flags before UpdatePgcTitleNumber and puts them back afterwards, so
    // restoring the numbers leaves the PGCs unmodified.
    EXPECT_FALSE(l.Vts().GetPgcTable().GetPgc(1)->IsModified());
}

TEST(VtsRecord, Version1HasNoParentalRecords)
{
    const RecordBytes record = Vts(1);
    LoadedVts l(record);
    ASSERT_TRUE(l.ok) << l.log.Dump();
    EXPECT_EQ(l.reader.GetTransferred(), record.Size());
    // The title set keeps what it had.
    EXPECT_EQ(l.Vts().GetParentalRecords().GetSize(), 1u);
}

TEST(VtsRecord, NewerRecordIsRefusedBeforeAnythingChanges)
{
    RecordBytes record = Vts(3);
    // The version byte; 4 is above kVtsRecordVersion.
    record.bytes[0] = 4;
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    vts.SetCategory(7);
    // With the modified state cleared, IsModified staying false shows Load returned before Clear
    // ran.
    vts.ClearModified();
    kxtest::MemoryProjectReader reader(record.bytes);
    kxtest::RecordingLog log;
    EXPECT_FALSE(vts.Load(log, reader, nullptr));
    EXPECT_EQ(log.lines, std::vector<std::string>{"E:Unexpected archive content"});
    EXPECT_EQ(vts.GetCategory(), 7u);
    EXPECT_FALSE(vts.IsModified());
}

TEST(VtsRecord, NoParentalRecordsWriteOnlyTheirCount)
{
    CDvd dvd;
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.GetVts(0)->Store(log, writer));
    ASSERT_GE(writer.bytes.size(), 4u);
    // With no parental records, the record ends with their 32-bit count of zero.
    EXPECT_EQ(std::vector<uint8_t>(writer.bytes.end() - 4, writer.bytes.end()), std::vector<uint8_t>(4, 0));
}

TEST(VtsRecord, CutRecordsFail)
{
    const RecordBytes record = Vts(3);
    for (size_t keep = 0; keep < record.Size(); ++keep)
    {
        // Every prefix, the empty one included, must fail rather than load partly.
        RecordBytes cut = record;
        cut.bytes.resize(keep);
        LoadedVts l(cut);
        EXPECT_FALSE(l.ok) << keep;
    }
}

} // namespace
