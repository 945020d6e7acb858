// The disc's project record: store, load and the refusal of damaged streams.
#include "DVD/source/DVD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "DVD/source/IfoView.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/StreamSet.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MemoryProjectStream.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using kxtest::MemoryProjectReader;
using kxtest::MemoryProjectWriter;
using kxtest::RecordingLog;

namespace
{

CParentalRecord* MakeProjectParental(uint16_t country, uint16_t firstMask)
{
    auto* record = new CParentalRecord;
    record->nCountry = country;
    for (int k = 0; k < 8; ++k)
        record->masks[k] = static_cast<uint16_t>(firstMask + k);
    return record;
}

std::vector<uint8_t> Store(CDvd& dvd)
{
    RecordingLog log;
    MemoryProjectWriter writer;
    EXPECT_TRUE(dvd.Store(log, writer, nullptr)) << log.Dump();
    return writer.bytes;
}

// A disc of three title sets with parental records and distinct values.
void Fill(CDvd& dvd)
{
    dvd.AddVtsCopy(*dvd.GetVts(0));
    dvd.AddVtsCopy(*dvd.GetVts(0));
    for (unsigned i = 0; i < 3; ++i)
    {
        dvd.GetVts(i)->SetCategory(0x100 + i);
        dvd.GetVts(i)->GetParentalRecords().Add(MakeProjectParental(0x4445, static_cast<uint16_t>(10 * i)));
    }
    dvd.GetVmg().SetCategory(0x00FE0001);
    dvd.GetVmg().GetParentalRecords().Add(MakeProjectParental(0x4445, 500));
    dvd.GetVmg().GetParentalRecords().Add(MakeProjectParental(0x5553, 600));
    dvd.SetFlags(0x48);
}

// The layout of a stored disc whose title sets are all empty: the disc's
// own fields with the VMG record, the 16-bit count, then one title-set
// record per title set, all alike. Measured on what the disc stores, so the
// shells below follow the records as they grow.
struct StoredLayout
{
    StoredLayout()
    {
        CDvd one;
        CDvd two;
        two.AddVtsCopy(*two.GetVts(0));
        const std::vector<uint8_t> oneBytes = Store(one);
        const std::vector<uint8_t> twoBytes = Store(two);
        vtsRecord.assign(oneBytes.end() - static_cast<std::ptrdiff_t>(twoBytes.size() - oneBytes.size()),
                         oneBytes.end());
        head.assign(oneBytes.begin(), oneBytes.end() - static_cast<std::ptrdiff_t>(vtsRecord.size()) - 2);
    }
    std::vector<uint8_t> head;      // version, marker, flags, VMG record
    std::vector<uint8_t> vtsRecord; // the record of one empty title set
};

// A stream of count empty title sets with the given disc record version.
std::vector<uint8_t> ShellWithTitleSets(uint8_t version, unsigned count)
{
    const StoredLayout layout;
    std::vector<uint8_t> bytes = layout.head;
    bytes[0] = version;
    if (version == 1)
        bytes.erase(bytes.begin() + 1); // no marker
    bytes.push_back(static_cast<uint8_t>(count));
    bytes.push_back(static_cast<uint8_t>(count >> 8));
    for (unsigned i = 0; i < count; ++i)
        bytes.insert(bytes.end(), layout.vtsRecord.begin(), layout.vtsRecord.end());
    return bytes;
}

// Reports the first read of nCount bytes as one byte short, though it moved
// them all: a short read that the record holding it lets pass.
class OneShortReadReader : public MemoryProjectReader
{
public:
    OneShortReadReader(std::vector<uint8_t> data, uint32_t count) : MemoryProjectReader(std::move(data)), m_count(count)
    {
    }

    uint32_t Read(void* buffer, uint32_t count) override
    {
        const uint32_t moved = MemoryProjectReader::Read(buffer, count);
        if (shortened || count != m_count || moved != count)
            return moved;
        shortened = true;
        return moved - 1;
    }

    bool shortened = false;

private:
    uint32_t m_count;
};

void ExpectResetDisc(const CDvd& dvd)
{
    ASSERT_EQ(dvd.GetVtsCount(), 1u);
    EXPECT_EQ(dvd.GetVts(0)->GetCategory(), 0u);
    EXPECT_EQ(dvd.GetVts(0)->GetParentalRecords().GetSize(), 0u);
    EXPECT_EQ(dvd.GetVmg().GetCategory(), 0u);
}

} // namespace

TEST(DvdProject, EmptyDiscStoresAndLoads)
{
    CDvd dvd;
    dvd.ClearModified();
    const std::vector<uint8_t> bytes = Store(dvd);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 2); // version
    EXPECT_EQ(bytes[1], 1); // marker
    EXPECT_EQ(bytes[2], 0); // flags

    CDvd loaded;
    loaded.AddVtsCopy(*loaded.GetVts(0));
    const uint64_t id = loaded.GetId();
    RecordingLog log;
    MemoryProjectReader reader(bytes);
    EXPECT_TRUE(loaded.Load(log, reader, nullptr)) << log.Dump();
    EXPECT_EQ(reader.GetBytesLeft(), 0u);
    EXPECT_EQ(loaded.GetVtsCount(), 1u);
    EXPECT_EQ(loaded.GetFlags(), 0);
    EXPECT_EQ(loaded.GetId(), id); // a loaded disc keeps its own identity
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
}

TEST(DvdProject, StoreThenLoadGivesTheSameDisc)
{
    CDvd dvd;
    Fill(dvd);
    kxtest::RecordingProgress storeProgress;
    RecordingLog log;
    MemoryProjectWriter writer;
    ASSERT_TRUE(dvd.Store(log, writer, &storeProgress));
    EXPECT_EQ(storeProgress.range, 4u);
    EXPECT_EQ(storeProgress.position, 4u);
    EXPECT_EQ(storeProgress.texts,
              (std::vector<std::string>{"Writing VMG.", "Writing VTS 1.", "Writing VTS 2.", "Writing VTS 3."}));

    CDvd loaded;
    kxtest::RecordingProgress loadProgress;
    MemoryProjectReader reader(writer.bytes);
    ASSERT_TRUE(loaded.Load(log, reader, &loadProgress)) << log.Dump();
    EXPECT_EQ(loadProgress.range, writer.bytes.size());
    EXPECT_EQ(loadProgress.position, writer.bytes.size());
    EXPECT_EQ(loadProgress.texts, (std::vector<std::string>{"Reading VMG.", "Reading VTS 1 of 3.",
                                                            "Reading VTS 2 of 3.", "Reading VTS 3 of 3."}));
    EXPECT_EQ(loaded.GetFlags(), 0x48);
    EXPECT_EQ(loaded.GetVmg().GetCategory(), 0x00FE0001u);
    EXPECT_EQ(loaded.GetVmg().GetFlags(), dvd.GetVmg().GetFlags());
    ASSERT_EQ(loaded.GetVmg().GetParentalRecords().GetSize(), 2u);
    EXPECT_EQ(loaded.GetVmg().GetParentalRecords()[1]->nCountry, 0x5553);
    EXPECT_EQ(loaded.GetVmg().GetParentalRecords()[1]->masks[7], 607);
    ASSERT_EQ(loaded.GetVtsCount(), 3u);
    for (unsigned i = 0; i < 3; ++i)
    {
        const CVts* vts = loaded.GetVts(i);
        EXPECT_EQ(vts->GetParent(), &loaded);
        EXPECT_EQ(vts->GetCategory(), 0x100 + i);
        EXPECT_EQ(vts->GetFlags(), dvd.GetVts(i)->GetFlags());
        ASSERT_EQ(vts->GetParentalRecords().GetSize(), 1u);
        EXPECT_EQ(vts->GetParentalRecords()[0]->masks[1], 10 * i + 1);
    }
    // Storing the loaded disc gives the same bytes.
    EXPECT_EQ(Store(loaded), writer.bytes);
}

// A stream-set record whose audio count no IFO can hold costs the domain its
// audio streams; the rest of the project loads as stored.
TEST(DvdProject, StreamSetOfTooManyAudioStreamsLoadsWithoutThem)
{
    CDvd dvd;
    Fill(dvd);
    std::vector<BYTE> block(STREAM_BLOCK_SIZE, 0);
    block[0] = 0x5D;
    block[1] = 0x48;
    PutBE16(block.data() + 2, 2);
    for (size_t i = 0; i < 16; ++i)
        block[4 + i] = static_cast<BYTE>(0xA0 + i);
    CStreamSet& streams = dvd.GetVmg().GetMenuDomain().GetStreams();
    ASSERT_TRUE(streams.ReadIfo(block.data(), true));
    MemoryProjectWriter record;
    ASSERT_TRUE(streams.Store(record));

    std::vector<uint8_t> bytes = Store(dvd);
    const auto at = std::search(bytes.begin(), bytes.end(), record.bytes.begin(), record.bytes.end());
    ASSERT_NE(at, bytes.end());
    PutBE16(&*at + 1 + 2, 9);

    CDvd loaded;
    RecordingLog log;
    MemoryProjectReader reader(bytes);
    ASSERT_TRUE(loaded.Load(log, reader, nullptr)) << log.Dump();
    EXPECT_EQ(reader.GetBytesLeft(), 0u);
    EXPECT_EQ(log.Count('E'), 0) << log.Dump();
    const CStreamSet& loadedStreams = loaded.GetVmg().GetMenuDomain().GetStreams();
    EXPECT_TRUE(loadedStreams.IsMenu());
    EXPECT_EQ(loadedStreams.GetAudioCount(), 0);
    EXPECT_EQ(loaded.GetVtsCount(), 3u);
    EXPECT_EQ(loaded.GetVmg().GetParentalRecords().GetSize(), 2u);
}

TEST(DvdProject, VersionAndMarkerAreChecked)
{
    CDvd dvd;
    std::vector<uint8_t> good = Store(dvd);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    std::vector<uint8_t> marker0 = good;
    marker0[1] = 0;
    std::vector<uint8_t> version0 = good;
    version0[0] = 0;
    std::vector<uint8_t> newer = good;
    newer[0] = 3;
    std::vector<uint8_t> newest = good;
    newest[0] = 0xFF;
    std::vector<uint8_t> marker7 = good;
    marker7[1] = 7;
    const Case cases[] = {
        {"as stored", good, true},
        {"any marker but 0", marker7, true},
        {"version 1 has no marker", ShellWithTitleSets(1, 2), true},
        {"marker 0", marker0, false},
        {"version 0", version0, false},
        {"newer version", newer, false},
        {"newest version", newest, false},
        {"empty stream", {}, false},
    };
    for (const Case& c : cases)
    {
        CDvd loaded;
        loaded.AddVtsCopy(*loaded.GetVts(0));
        RecordingLog log;
        MemoryProjectReader reader(c.bytes);
        EXPECT_EQ(loaded.Load(log, reader, nullptr), c.loads) << c.name << "\n" << log.Dump();
        if (c.loads)
            continue;
        EXPECT_TRUE(log.Has('E', "Unexpected archive content")) << c.name << "\n" << log.Dump();
        EXPECT_NE(log.locations[0].find("DVD.cpp"), std::string::npos) << c.name;
        ExpectResetDisc(loaded);
    }
}

TEST(DvdProject, At99TitleSetsTheLimitHolds)
{
    {
        CDvd loaded;
        RecordingLog log;
        MemoryProjectReader reader(ShellWithTitleSets(2, 99));
        EXPECT_TRUE(loaded.Load(log, reader, nullptr)) << log.Dump();
        ASSERT_EQ(loaded.GetVtsCount(), 99u);
        EXPECT_EQ(loaded.GetVts(98)->GetParent(), &loaded);
    }
    for (unsigned count : {100u, 0xFFFFu})
    {
        CDvd loaded;
        RecordingLog log;
        MemoryProjectReader reader(ShellWithTitleSets(2, count));
        EXPECT_FALSE(loaded.Load(log, reader, nullptr));
        ASSERT_EQ(log.lines.size(), 1u) << log.Dump();
        EXPECT_EQ(log.lines[0], "E:Too many titlesets (" + std::to_string(count) + ")");
        ExpectResetDisc(loaded);
    }
}

TEST(DvdProject, TheFirstMissingTitleSetIsNamed)
{
    // 50 title sets announced, 2 present: the third fails its own load.
    const StoredLayout layout;
    std::vector<uint8_t> bytes = ShellWithTitleSets(2, 2);
    bytes[layout.head.size()] = 50;
    CDvd loaded;
    RecordingLog log;
    MemoryProjectReader reader(bytes);
    EXPECT_FALSE(loaded.Load(log, reader, nullptr));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "I:Can't read VTS 3.") << log.Dump();
    ExpectResetDisc(loaded);
}

TEST(DvdProject, FailedTitleSetLoadNamesIt)
{
    const StoredLayout layout;
    std::vector<uint8_t> bytes = ShellWithTitleSets(2, 3);
    bytes[layout.head.size() + 2 + 2 * layout.vtsRecord.size()] = 99; // third title set: a version from the future
    CDvd loaded;
    RecordingLog log;
    MemoryProjectReader reader(bytes);
    EXPECT_FALSE(loaded.Load(log, reader, nullptr));
    ASSERT_EQ(log.lines.size(), 2u) << log.Dump();
    EXPECT_EQ(log.lines[0], "E:Unexpected archive content");
    EXPECT_EQ(log.lines[1], "I:Can't read VTS 3.");
    ExpectResetDisc(loaded);
}

TEST(DvdProject, TruncatedStreamsAreRefused)
{
    CDvd dvd;
    Fill(dvd);
    const std::vector<uint8_t> bytes = Store(dvd);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        CDvd loaded;
        RecordingLog log;
        MemoryProjectReader reader(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        EXPECT_FALSE(loaded.Load(log, reader, nullptr)) << "length " << length;
        EXPECT_GE(log.Count('E'), 1) << "length " << length << "\n" << log.Dump();
        ExpectResetDisc(loaded);
    }
}

TEST(DvdProject, BitFlippedStreamsNeverCrash)
{
    CDvd dvd;
    Fill(dvd);
    const std::vector<uint8_t> bytes = Store(dvd);
    int refused = 0;
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            std::vector<uint8_t> flipped = bytes;
            flipped[at] ^= static_cast<uint8_t>(1 << bit);
            CDvd loaded;
            RecordingLog log;
            MemoryProjectReader reader(flipped);
            if (loaded.Load(log, reader, nullptr))
            {
                // What loads is a whole disc; a smaller title-set count leaves
                // the later records unread.
                EXPECT_EQ(log.Count('E'), 0);
                EXPECT_LE(loaded.GetVtsCount(), 3u) << "byte " << at << " bit " << bit;
                if (loaded.GetVtsCount() < 3)
                {
                    EXPECT_GT(reader.GetBytesLeft(), 0u);
                }
                for (unsigned i = 0; i < loaded.GetVtsCount(); ++i)
                    EXPECT_EQ(loaded.GetVts(i)->GetParent(), &loaded);
            }
            else
            {
                ++refused;
                EXPECT_GE(log.Count('E'), 1) << "byte " << at << " bit " << bit;
                ExpectResetDisc(loaded);
            }
        }
    }
    EXPECT_GT(refused, 0);
}

// The disc's own fields set the ok flag again when they move whole: a short
// read inside the VMG record that the VMG lets pass does not outlive it.
TEST(DvdProject, TheDiscFieldsSetTheOkFlagAgain)
{
    CDvd dvd;
    Fill(dvd);
    OneShortReadReader reader(Store(dvd), STREAM_BLOCK_SIZE);
    CDvd loaded;
    RecordingLog log;
    ASSERT_TRUE(loaded.Load(log, reader, nullptr)) << log.Dump();
    EXPECT_TRUE(reader.shortened);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(loaded.GetVtsCount(), 3u);
}

// A writer with room for the VMG record and no more: the title-set count is
// cut, and the first title set, which meets the cleared flag, is named.
TEST(DvdProject, StoreCutAfterTheVmgNamesTheFirstTitleSet)
{
    const StoredLayout layout;
    CDvd dvd;
    RecordingLog log;
    MemoryProjectWriter writer(layout.head.size());
    EXPECT_FALSE(dvd.Store(log, writer, nullptr));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "I:Can't write VTS 1");

    // A disc of no title set has nothing after the count to meet the flag:
    // the cut count alone fails the store.
    CDvd empty;
    RecordingLog loadLog;
    MemoryProjectReader reader(ShellWithTitleSets(2, 0));
    ASSERT_TRUE(empty.Load(loadLog, reader, nullptr)) << loadLog.Dump();
    ASSERT_EQ(empty.GetVtsCount(), 0u);
    RecordingLog emptyLog;
    MemoryProjectWriter cut(layout.head.size() + 1);
    EXPECT_FALSE(empty.Store(emptyLog, cut, nullptr));
}

TEST(DvdProject, FailedTitleSetStoreIsNamedUnlessCancelled)
{
    CDvd dvd;
    Fill(dvd);
    const size_t whole = Store(dvd).size();
    // Room for everything but the last title set's record.
    const size_t limit = whole - 10;
    {
        RecordingLog log;
        MemoryProjectWriter writer(limit);
        EXPECT_FALSE(dvd.Store(log, writer, nullptr));
        EXPECT_EQ(log.lines.back(), "I:Can't write VTS 3");
    }
    {
        RecordingLog log;
        log.ReportCancel();
        MemoryProjectWriter writer(limit);
        EXPECT_FALSE(dvd.Store(log, writer, nullptr));
        EXPECT_EQ(log.lines.size(), 1u) << log.Dump();
    }
    for (size_t tiny : {0, 2, 10})
    {
        RecordingLog log;
        MemoryProjectWriter writer(tiny);
        EXPECT_FALSE(dvd.Store(log, writer, nullptr)) << tiny;
    }
}

#ifndef _WIN32
// A disc read from the longest folder a read takes (1,022 characters, 1,023
// with the separator) saves and loads again: the project keeps the folder of
// every source VOB set in the same 1,024 bytes. One character more is refused
// by the read already, so no project can hold a folder its load refuses.
TEST(DvdProject, DiscOfTheLongestReadableFolderSavesAndLoads)
{
    KX_REQUIRE_FIXTURE(fixture, "cmdtable");
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    std::vector<std::string> made;
    std::string folder = scratch.Path();
    while (folder.size() + 1 + 200 + 10 < 1023)
    {
        folder += "/" + std::string(200, 'd');
        ASSERT_TRUE(kx::CreateFolder(folder));
        made.push_back(folder);
    }
    // Links to the fixture's VIDEO_TS whose names fill the path to 1,022 and
    // 1,023 characters.
    const std::string source = kxtest::FixturePath("cmdtable", "VIDEO_TS");
    const std::string longest = folder + "/" + std::string(1022 - folder.size() - 1, 'v');
    const std::string tooLong = longest + "v";
    ASSERT_EQ(::symlink(source.c_str(), longest.c_str()), 0);
    ASSERT_EQ(::symlink(source.c_str(), tooLong.c_str()), 0);
    made.push_back(longest);
    made.push_back(tooLong);

    {
        CDvd dvd;
        RecordingLog log;
        ASSERT_TRUE(dvd.Read(log, longest.c_str(), nullptr)) << log.Dump();
        const std::vector<uint8_t> bytes = Store(dvd);
        CDvd loaded;
        RecordingLog loadLog;
        MemoryProjectReader reader(bytes);
        EXPECT_TRUE(loaded.Load(loadLog, reader, nullptr)) << loadLog.Dump();
        EXPECT_EQ(loaded.GetVtsCount(), dvd.GetVtsCount());
        EXPECT_EQ(loaded.GetVts(0)->GetTitleDomain().GetBlockCount(), dvd.GetVts(0)->GetTitleDomain().GetBlockCount());

        CDvd refused;
        RecordingLog refusedLog;
        EXPECT_FALSE(refused.Read(refusedLog, tooLong.c_str(), nullptr));
        EXPECT_TRUE(refusedLog.Has('E', "Path to DVD is too long.")) << refusedLog.Dump();
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it)
    {
        if (!kx::RemoveFile(*it))
            kx::RemoveFolder(*it);
    }
}
#endif
