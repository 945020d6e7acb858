/*
 * Round-trips the VOB content records of ILVUs, blocks, domains, stills and segments through
 * memory writers and readers. Source builds a three-cell VOB set in memory, whose pristine ILVUs
 * serve as the cells under test and as the pristine list. Tests store a record, load it back, and
 * compare the result field by field and, when it is stored again, byte for byte. OldIlvu writes
 * records of earlier versions by hand to exercise each version branch of the loader. Other tests
 * change single bytes, truncate records or flip bits to check that refusals leave the log, the
 * reader and the objects consistent.
 */
#include "DVD/source/AngleBlock.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/RecordTestSupport.h"
#include "tests/support/VobTestSupport.h"
#include "tests/support/TestSinks.h"

using kxtest::RecordBytes;

namespace
{

// A memory set of three cells of two VOBUs each whose NAV packs carry a
// highlight of one button: HLI times 1000 to 5000 after each VOBU's start,
// forced selection of button 1, user operations 0x40.
struct Source
{
    Source()
    {
        kxtest::VobBuilder vob;
        for (BYTE cell = 1; cell <= 3; ++cell)
            for (int v = 0; v < 2; ++v)
            {
                // For cell 2, VOBU 1, start is 9000 * 2 + 3000 = 21000, so its highlight runs from
                // 22000 to 26000, which is 1000 to 5000 after the VOBU's start.
                const DWORD start = 9000u * cell + 3000u * v;
                vob.Nav(1, cell, start,
                        [start](PciPacket& pci)
                        {
                            pci.SetVobuUopCtl(0x40);
                            pci.SetHliStatus(1);
                            pci.SetHliSPtm(start + 1000);
                            pci.SetHliEPtm(start + 5000);
                            pci.SetBtnSlEPtm(start + 4000);
                            pci.SetButtonGroupCount(1);
                            pci.SetBtnNs(1);
                            pci.SetNslBtnNs(1);
                            pci.SetFoslBtnn(1);
                        });
                // A video packet (stream id 0xE0) follows each navigation pack.
                vob.Pes(0xE0);
            }
        BYTE block[STREAM_BLOCK_SIZE] = {};
        block[3] = 1;
        CStreamSet streams(nullptr, true);
        streams.ReadIfo(block, true);
        // The set owns the memory copy of the VOB bytes, and sets is a list of one, so the set's
        // index in every record is 0.
        set.reset(new CVobData(log, "records", uint32_t(vob.bytes.size()), vob.bytes.data(), &streams));
        sets.Add(set.get());
    }
    const CAngleBlockList& Pristine() const { return set->GetPristineBlocks(); }
    // Each pristine block is used through its first angle only.
    CVobCell* Pristine(uint32_t block) const { return Pristine().GetBlock(block)->GetIlvu(0); }
    // The pristine list of a domain that uses this set: none, then every
    // pristine ILVU.
    CGrowArray<CVobCell*> PristineList() const
    {
        CGrowArray<CVobCell*> list;
        list.Add(nullptr);
        for (uint32_t b = 0; b < Pristine().GetBlockCount(); ++b)
            list.Add(Pristine(b));
        return list;
    }

    kxtest::RecordingLog log;
    std::unique_ptr<CVobData> set;
    CVobDataList sets;
};

// Compares what an ILVU record stores; the serial number is not compared, and the still only by
// its presence.
void ExpectSameIlvu(const CVobCell& a, const CVobCell& b)
{
    EXPECT_EQ(a.GetFlags(), b.GetFlags());
    EXPECT_EQ(a.GetVobData(), b.GetVobData());
    EXPECT_EQ(a.GetVobId(), b.GetVobId());
    EXPECT_EQ(a.GetCellId(), b.GetCellId());
    EXPECT_EQ(a.IsStock(), b.IsStock());
    EXPECT_EQ(a.GetUopMask().GetMask(), b.GetUopMask().GetMask());
    ASSERT_EQ(a.GetVobuCount(), b.GetVobuCount());
    for (uint32_t i = 0; i < a.GetVobuCount(); ++i)
        EXPECT_EQ(a.GetSourceVobus()[i], b.GetSourceVobus()[i]);
    ASSERT_EQ(a.GetSourcePieces().GetSize(), b.GetSourcePieces().GetSize());
    for (uint32_t i = 0; i < a.GetSourcePieces().GetSize(); ++i)
    {
        EXPECT_EQ(a.GetSourcePieces()[i]->m_dwFirstSector, b.GetSourcePieces()[i]->m_dwFirstSector);
        EXPECT_EQ(a.GetSourcePieces()[i]->m_dwLastSector, b.GetSourcePieces()[i]->m_dwLastSector);
    }
    ASSERT_EQ(a.GetSegmentCount(), b.GetSegmentCount());
    for (uint32_t i = 0; i < a.GetSegmentCount(); ++i)
    {
        const CButtonSegment& sa = *a.GetSegment(i);
        const CButtonSegment& sb = *b.GetSegment(i);
        EXPECT_EQ(sa.GetFirstVobu(), sb.GetFirstVobu());
        EXPECT_EQ(sa.GetVobuCount(), sb.GetVobuCount());
        EXPECT_EQ(sa.GetButtonCount(), sb.GetButtonCount());
        EXPECT_EQ(sa.GetHliStartPtm(), sb.GetHliStartPtm());
        EXPECT_EQ(sa.GetHliEndPtm(), sb.GetHliEndPtm());
        EXPECT_EQ(sa.GetForcedSelect(), sb.GetForcedSelect());
    }
    EXPECT_EQ(a.HasStillSource(), b.HasStillSource());
}

// Uses its own log so that a failed store shows its messages in the expectation; the bytes are
// returned even after a failure.
std::vector<uint8_t> StoreIlvu(const CVobCell& ilvu, const CVobDataList& sets)
{
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    EXPECT_TRUE(ilvu.Store(log, writer, sets)) << log.Dump();
    return writer.bytes;
}

TEST(VobContentRecord, IlvuRoundTripsFieldByField)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    std::unique_ptr<CVobCell> ilvu(CVobCell::CopyConstruct(*s.Pristine(1), nullptr));
    // A nonzero flags value so that the flags byte is actually written and read back.
    ilvu->SetFlags(0x08);
    const std::vector<uint8_t> bytes = StoreIlvu(*ilvu, s.sets);

    kxtest::MemoryProjectReader reader(bytes);
    kxtest::RecordingLog log;
    std::unique_ptr<CVobCell> loaded(CVobCell::Load(log, reader, s.sets, nullptr));
    ASSERT_NE(loaded, nullptr) << log.Dump();
    // The reader consumed exactly the stored bytes, no more and no less.
    EXPECT_EQ(reader.GetTransferred(), bytes.size());
    ExpectSameIlvu(*ilvu, *loaded);
    // The output tables stand for the source until the next export.
    EXPECT_EQ(loaded->GetOutputVobus().GetSize(), int32_t(loaded->GetVobuCount()));
    // Storing the loaded cell gives the same bytes, serial number included.
    EXPECT_EQ(StoreIlvu(*loaded, s.sets), bytes);
}

TEST(VobContentRecord, IlvuOfASetOutsideTheListIsRefused)
{
    Source s;
    std::unique_ptr<CVobCell> ilvu(CVobCell::CopyConstruct(*s.Pristine(0), nullptr));
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    // An empty set list holds no set the cell can be named by.
    EXPECT_FALSE(ilvu->Store(log, writer, CVobDataList()));
    EXPECT_EQ(log.lines, std::vector<std::string>{"E:Can't find source data"});

    std::vector<uint8_t> bytes = StoreIlvu(*ilvu, s.sets);
    // The set index word begins after the version and flags bytes, and its low byte is at offset
    // 2.
    bytes[2] = 1; // VOB-set index 1 of a list of one
    kxtest::MemoryProjectReader reader(bytes);
    kxtest::RecordingLog readLog;
    EXPECT_EQ(CVobCell::Load(readLog, reader, s.sets, nullptr), nullptr);
    EXPECT_EQ(readLog.lines, std::vector<std::string>{"E:Unexpected archive content"});
}

// The loading constructors read the records themselves; what they refuse
// is in the log, and what they read stores the same bytes again.
TEST(VobContentRecord, LoadingConstructorsReadWhatStoreWrote)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    const std::vector<uint8_t> ilvuBytes = StoreIlvu(*s.Pristine(2), s.sets);
    {
        kxtest::MemoryProjectReader reader(ilvuBytes);
        kxtest::RecordingLog log;
        CVobCell loaded(log, reader, s.sets, nullptr);
        EXPECT_TRUE(log.lines.empty()) << log.Dump();
        EXPECT_TRUE(reader.IsOk());
        ExpectSameIlvu(*s.Pristine(2), loaded);
        EXPECT_EQ(StoreIlvu(loaded, s.sets), ilvuBytes);

        ASSERT_GE(loaded.GetSegmentCount(), 1u);
        kxtest::MemoryProjectWriter segmentWriter;
        ASSERT_TRUE(loaded.GetSegment(0)->Store(log, segmentWriter));
        kxtest::MemoryProjectReader segmentReader(segmentWriter.bytes);
        // A segment's loading constructor takes the ILVU as its parent.
        CButtonSegment segment(log, segmentReader, &loaded);
        EXPECT_TRUE(log.lines.empty()) << log.Dump();
        EXPECT_EQ(segment.GetParent(), &loaded);
        kxtest::MemoryProjectWriter again;
        ASSERT_TRUE(segment.Store(log, again));
        EXPECT_EQ(again.bytes, segmentWriter.bytes);
    }
    {
        std::vector<uint8_t> bytes = ilvuBytes;
        bytes[2] = 1; // VOB-set index 1 of a list of one
        kxtest::MemoryProjectReader reader(bytes);
        kxtest::RecordingLog log;
        CVobCell refused(log, reader, s.sets, nullptr);
        EXPECT_EQ(log.lines, std::vector<std::string>{"E:Unexpected archive content"});
    }
    {
        RecordBytes record;
        // A segment record whose button count word is 37 is refused with its own message.
        record.U8(3).U8(0).U32(13).U32(0).U32(1).U16(37);
        kxtest::MemoryProjectReader reader(record.bytes);
        kxtest::RecordingLog log;
        CButtonSegment refused(log, reader, nullptr);
        EXPECT_EQ(log.lines, std::vector<std::string>{"E:Too many buttons (37)."});
    }
}

// A loaded ILVU that has no NAV pack to read plays at 25 fps, as a new one
// does; the source's packs say 30.
TEST(VobContentRecord, AnIlvuWithoutVobusLoadsAt25Frames)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    ASSERT_EQ(s.Pristine(0)->GetFrameRate(), 30);
    CCellAddress address;
    address.m_wVobId = 1;
    address.m_nCellId = 1;
    // A cell with an empty VOBU list has no navigation pack to take a frame rate from.
    CVobCell empty(s.set.get(), address, CVobuAddressList(), nullptr);
    const std::vector<uint8_t> bytes = StoreIlvu(empty, s.sets);
    kxtest::MemoryProjectReader reader(bytes);
    kxtest::RecordingLog log;
    std::unique_ptr<CVobCell> loaded(CVobCell::Load(log, reader, s.sets, nullptr));
    ASSERT_NE(loaded, nullptr) << log.Dump();
    EXPECT_EQ(loaded->GetVobuCount(), 0u);
    EXPECT_EQ(loaded->GetFrameRate(), 25);
}

TEST(VobContentRecord, IlvuBeyondTheRecordsCountsIsNotStored)
{
    CCellAddress address;
    address.m_wVobId = 3;
    address.m_nCellId = 4;
    address.m_dwLastSector = 0x20000;
    CVobuAddressList vobus;
    // 0x10000 VOBUs is one more than the 16-bit count can hold.
    vobus.SetSize(0x10000);
    for (int32_t v = 0; v < vobus.GetSize(); ++v)
        vobus[v] = DWORD(v);
    std::unique_ptr<CVobCell> ilvu(new CVobCell(nullptr, address, vobus, nullptr));
    CVobDataList sets;
    // The list holds a null set, which FindSet matches to the cell's null set, so the count check
    // is what refuses the cell.
    sets.Add(nullptr);
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    EXPECT_FALSE(ilvu->Store(log, writer, sets));
    EXPECT_EQ(log.lines, std::vector<std::string>{"E:Too many VOBUs in cell 3/4 to store."});
    // The checks come before any write, so nothing is written.
    EXPECT_TRUE(writer.bytes.empty());
}

// An ILVU record of an older version for cell 2 of the source: its two
// VOBUs, one range and one segment of version 1 without times.
RecordBytes OldIlvu(const Source& s, uint8_t version, uint8_t stock = 0)
{
    const CVobCell& cell = *s.Pristine(1);
    RecordBytes record;
    record.U8(version);
    // Only from version 10 does the flags byte follow the version.
    if (version >= 10)
        record.U8(0);
    // The set index is 0 and the constant is 12, as the writer stores it.
    record.U16(0).U16(cell.GetVobId()).U8(cell.GetCellId()).U32(12).U8(stock);
    record.U16(2).U32(cell.GetSourceVobus()[0]).U32(cell.GetSourceVobus()[1]);
    record.U16(1).U32(cell.GetSourcePieces()[0]->m_dwFirstSector).U32(cell.GetSourcePieces()[0]->m_dwLastSector);
    // A version-1 segment with no buttons and 24 colour bytes of 0x5A, so the tests can see
    // whether the colours survive.
    record.U16(1).U8(1).U32(13).U32(0).U32(2).U16(0).Fill(24, 0x5A);
    // Two zero presence bytes mean no decoder source record and no parser record.
    if (version < 5)
        record.U8(0).U8(0); // no decoder records
    if (version >= 3)
        record.U32(0x1234);
    if (version >= 6)
        record.U32(0).U32(0);
    // The serial number 77 exists only from version 7, and the has-still byte only from version 8.
    if (version >= 7)
        record.U16(77);
    if (version >= 8)
        record.U8(0);
    return record;
}

TEST(VobContentRecord, OlderIlvuVersionsLoad)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    // Versions 4, 5 and 8 cover records whose segments are kept but retimed from the packs.
    for (uint8_t version : {4, 5, 8})
    {
        SCOPED_TRACE(int(version));
        const RecordBytes record = OldIlvu(s, version);
        auto reader = kxtest::ReaderOf(record);
        kxtest::RecordingLog log;
        std::unique_ptr<CVobCell> loaded(CVobCell::Load(log, reader, s.sets, nullptr));
        ASSERT_NE(loaded, nullptr) << log.Dump();
        EXPECT_EQ(reader.GetTransferred(), record.Size());
        EXPECT_EQ(loaded->GetVobuCount(), 2u);
        EXPECT_EQ(loaded->GetUopMask().GetMask(), 0x1234u);
        EXPECT_FALSE(loaded->HasStillSource());
        // A segment of an ILVU before version 9 takes its times and forced
        // buttons from the highlight of its first VOBU; its colours stay.
        ASSERT_EQ(loaded->GetSegmentCount(), 1u);
        const CButtonSegment& segment = *loaded->GetSegment(0);
        EXPECT_EQ(segment.GetHliStartPtm(), 1000u);
        EXPECT_EQ(segment.GetHliEndPtm(), 5000u);
        EXPECT_EQ(segment.GetForcedSelect(), 0);
        EXPECT_EQ(segment.GetColorTable()[0], 0x5A);
        EXPECT_EQ(segment.GetButtonCount(), 0u);
    }
}

// Before version 4 the stored segments are not usable: the highlights are
// parsed again from the NAV packs (each VOBU of the source announces its
// own, so each starts a segment), and the parse adds the packs' user
// operations to the mask, which before version 3 is the first pack's alone.
TEST(VobContentRecord, IlvusBeforeVersion4ParseTheirHighlightsAgain)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    struct Case
    {
        uint8_t version;
        DWORD uops;
    } cases[] = {{0, 0x40}, {2, 0x40}, {3, 0x1234 | 0x40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.version));
        const RecordBytes record = OldIlvu(s, c.version);
        auto reader = kxtest::ReaderOf(record);
        kxtest::RecordingLog log;
        std::unique_ptr<CVobCell> loaded(CVobCell::Load(log, reader, s.sets, nullptr));
        ASSERT_NE(loaded, nullptr) << log.Dump();
        EXPECT_EQ(reader.GetTransferred(), record.Size());
        EXPECT_EQ(loaded->GetUopMask().GetMask(), c.uops);
        // Each of the cell's two VOBUs announces its own highlight, so the parse makes one segment
        // per VOBU.
        ASSERT_EQ(loaded->GetSegmentCount(), 2u);
        for (uint32_t i = 0; i < 2; ++i)
        {
            const CButtonSegment& segment = *loaded->GetSegment(i);
            EXPECT_EQ(segment.GetFirstVobu(), i);
            EXPECT_EQ(segment.GetVobuCount(), 1u);
            EXPECT_EQ(segment.GetButtonCount(), 1u);
            EXPECT_EQ(segment.GetHliStartPtm(), 1000u);
            EXPECT_EQ(segment.GetColorTable()[0], 0);
        }
        EXPECT_EQ(log.Count('E'), 0) << log.Dump();
    }
}

// Only version 1 wrote a stock byte without meaning; every other version
// keeps the flag, the first one too.
TEST(VobContentRecord, StockFlagIsDroppedOnlyInVersion1)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    const struct
    {
        uint8_t version;
        bool stock;
    } cases[] = {{0, true}, {1, false}, {2, true}, {4, true}, {10, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.version));
        const RecordBytes record = OldIlvu(s, c.version, 1);
        auto reader = kxtest::ReaderOf(record);
        kxtest::RecordingLog log;
        std::unique_ptr<CVobCell> loaded(CVobCell::Load(log, reader, s.sets, nullptr));
        ASSERT_NE(loaded, nullptr) << log.Dump();
        EXPECT_EQ(reader.GetTransferred(), record.Size());
        EXPECT_EQ(c.stock, loaded->IsStock());
    }
}

TEST(VobContentRecord, IlvusBeforeTheSerialNumberTakeTheNextOne)
{
    Source s;
    const RecordBytes record = OldIlvu(s, 5);
    std::vector<CVobCell*> loaded;
    for (int i = 0; i < 2; ++i)
    {
        auto reader = kxtest::ReaderOf(record);
        kxtest::RecordingLog log;
        loaded.push_back(CVobCell::Load(log, reader, s.sets, nullptr));
        ASSERT_NE(loaded.back(), nullptr) << log.Dump();
    }
    // Stored again, each record carries its own serial number.
    const std::vector<uint8_t> first = StoreIlvu(*loaded[0], s.sets);
    const std::vector<uint8_t> second = StoreIlvu(*loaded[1], s.sets);
    // A record ends with the serial word and a has-still byte of 0, so the serial starts three
    // bytes from the end.
    const size_t serial = first.size() - 3;
    // The word is stored low byte first.
    const int a = first[serial] | first[serial + 1] << 8;
    const int b = second[serial] | second[serial + 1] << 8;
    // The mask lets 0xFFFF followed by 0 count as consecutive.
    EXPECT_EQ((a + 1) & 0xFFFF, b);
    for (CVobCell* ilvu : loaded)
        delete ilvu;
}

TEST(VobContentRecord, IlvuBeforeVersion5DropsTheDecoderRecords)
{
    Source s;
    RecordBytes record = OldIlvu(s, 4);
    // The two zero presence bytes and the mask are removed so that a record with a decoder source
    // can be written in their place.
    record.bytes.resize(record.Size() - 2 - 4);
    record.U8(1).U8(1).U8(0).U64(0).U32(0).U16(0).U16(0).U16(1).U16(2).U16(3); // a source, frames set v0
    record.U8(0);                                                              // no parser
    record.U32(0x1234);
    auto reader = kxtest::ReaderOf(record);
    kxtest::RecordingLog log;
    std::unique_ptr<CVobCell> loaded(CVobCell::Load(log, reader, s.sets, nullptr));
    ASSERT_NE(loaded, nullptr) << log.Dump();
    // Reading to the exact end shows the decoder bytes were skipped exactly, not just accepted.
    EXPECT_EQ(reader.GetTransferred(), record.Size());
}

TEST(VobContentRecord, BlockStoresTheIndicesOfItsPristineIlvus)
{
    Source s;
    const CGrowArray<CVobCell*> pristine = s.PristineList();
    CAngleBlockList domain(nullptr);
    CAngleBlock* block = domain.AddCell(CVobCell::CopyConstruct(*s.Pristine(0), nullptr), s.Pristine(0));
    CVobCell* second = CVobCell::CopyConstruct(*s.Pristine(1), nullptr);
    ASSERT_TRUE(block->AddCell(second, s.Pristine(1)));
    // AddCell does not set the cell's parent, so it is set here to match a loaded cell.
    second->SetParent(block);

    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    ASSERT_TRUE(block->Store(log, writer, s.sets, pristine)) << log.Dump();

    CAngleBlock loaded(nullptr, nullptr, &domain);
    kxtest::MemoryProjectReader reader(writer.bytes);
    ASSERT_TRUE(loaded.Load(log, reader, pristine, s.sets, nullptr)) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), writer.bytes.size());
    ASSERT_EQ(loaded.GetIlvuCount(), 2u);
    // The stored indices 1 and 2 resolve back to the same pristine objects.
    EXPECT_EQ(loaded.GetPristine(0), s.Pristine(0));
    EXPECT_EQ(loaded.GetPristine(1), s.Pristine(1));
    EXPECT_EQ(loaded.IsInterleaved(), block->IsInterleaved());
    ExpectSameIlvu(*block->GetIlvu(1), *loaded.GetIlvu(1));
}

TEST(VobContentRecord, RefusedBlocks)
{
    Source s;
    const CGrowArray<CVobCell*> pristine = s.PristineList();
    CAngleBlockList domain(nullptr);
    CAngleBlock* block = domain.AddCell(CVobCell::CopyConstruct(*s.Pristine(0), nullptr), s.Pristine(0));
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    ASSERT_TRUE(block->Store(log, writer, s.sets, pristine));
    // The single ILVU's pristine word comes just before the interleaved byte, and Pristine(0) is
    // stored as index 1.
    const size_t pristineAt = writer.bytes.size() - 3;
    ASSERT_EQ(writer.bytes[pristineAt], 1);

    struct Case
    {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"version 4", 0, 4},
        {"pristine index outside the list", pristineAt, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = writer.bytes;
        bytes[c.offset] = c.value;
        CAngleBlock loaded(nullptr, nullptr, &domain);
        kxtest::MemoryProjectReader reader(bytes);
        kxtest::RecordingLog readLog;
        EXPECT_FALSE(loaded.Load(readLog, reader, pristine, s.sets, nullptr));
        EXPECT_EQ(readLog.lines, std::vector<std::string>{"E:Unexpected archive content"});
        // A refused block keeps none of the ILVUs it had read.
        EXPECT_EQ(loaded.GetIlvuCount(), 0u);
    }
}

// A flag byte says yes with any value but 0: a block stored with
// interleaved 2 is interleaved, and an ILVU whose has-still byte is 2 is
// followed by its still record.
TEST(VobContentRecord, FlagBytesAboveOneAreSet)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    const CGrowArray<CVobCell*> pristine = s.PristineList();
    CAngleBlockList domain(nullptr);
    CAngleBlock* block = domain.AddCell(CVobCell::CopyConstruct(*s.Pristine(0), nullptr), s.Pristine(0));
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    ASSERT_TRUE(block->Store(log, writer, s.sets, pristine));
    // A single-angle block is stored with interleaved 0 as its last byte.
    ASSERT_EQ(writer.bytes.back(), 0);
    writer.bytes.back() = 2;
    CAngleBlock loaded(nullptr, nullptr, &domain);
    kxtest::MemoryProjectReader reader(writer.bytes);
    ASSERT_TRUE(loaded.Load(log, reader, pristine, s.sets, nullptr)) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), writer.bytes.size());
    EXPECT_TRUE(loaded.IsInterleaved());

    std::vector<uint8_t> bytes = StoreIlvu(*s.Pristine(1), s.sets);
    // Pristine(1) has no still, so its last byte is the has-still byte, 0.
    ASSERT_EQ(bytes.back(), 0);
    bytes.back() = 2;
    RecordBytes still;
    // A still record: version 1, the constant, three dwords and set index 0.
    still.U8(1).U8(0).U32(7).U32(8).U32(2).U16(0);
    bytes.insert(bytes.end(), still.bytes.begin(), still.bytes.end());
    kxtest::MemoryProjectReader ilvuReader(bytes);
    std::unique_ptr<CVobCell> ilvu(CVobCell::Load(log, ilvuReader, s.sets, nullptr));
    ASSERT_NE(ilvu, nullptr) << log.Dump();
    EXPECT_EQ(ilvuReader.GetTransferred(), bytes.size());
    EXPECT_TRUE(ilvu->HasStillSource());
}

TEST(VobContentRecord, OwnPristineDomainRoundTripsAndSurvivesDamage)
{
    Source s;
    ASSERT_TRUE(s.set->IsUsable()) << s.log.Dump();
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    // Stored with its own set, the domain carries no set records, and every pristine index is 0.
    ASSERT_TRUE(s.Pristine().Store(log, writer, s.set.get())) << log.Dump();

    CAngleBlockList loaded(nullptr, true);
    kxtest::MemoryProjectReader reader(writer.bytes);
    kxtest::RecordingProgress progress;
    ASSERT_TRUE(loaded.Load(log, reader, &progress, s.set.get())) << log.Dump();
    // Progress ends at the full record size.
    EXPECT_EQ(progress.position, writer.bytes.size());
    ASSERT_EQ(loaded.GetBlockCount(), s.Pristine().GetBlockCount());
    for (uint32_t b = 0; b < loaded.GetBlockCount(); ++b)
        ExpectSameIlvu(*s.Pristine(b), *loaded.GetBlock(b)->GetIlvu(0));
    EXPECT_TRUE(loaded.GetStreams().Equals(s.Pristine().GetStreams()));

    // Every truncation, the empty record included, must be refused and must leave the domain with
    // no blocks.
    for (size_t keep = 0; keep < writer.bytes.size(); keep += 7)
    {
        std::vector<uint8_t> cut(writer.bytes.begin(), writer.bytes.begin() + keep);
        CAngleBlockList damaged(nullptr, true);
        kxtest::MemoryProjectReader cutReader(cut);
        kxtest::RecordingLog cutLog;
        EXPECT_FALSE(damaged.Load(cutLog, cutReader, nullptr, s.set.get())) << keep;
        EXPECT_EQ(damaged.GetBlockCount(), 0u);
    }
    // With any single byte inverted, the load may succeed or fail, but the reader must never
    // report more bytes than the buffer holds.
    for (size_t i = 0; i < writer.bytes.size(); ++i)
    {
        std::vector<uint8_t> bytes = writer.bytes;
        bytes[i] ^= 0xFF;
        CAngleBlockList damaged(nullptr, true);
        kxtest::MemoryProjectReader damagedReader(bytes);
        kxtest::RecordingLog damagedLog;
        damaged.Load(damagedLog, damagedReader, nullptr, s.set.get());
        EXPECT_LE(damagedReader.GetTransferred(), bytes.size());
    }
}

} // namespace
