#include "DVD/source/AngleBlock.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VobData.h"
#include "DVD/source/VobScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DiscTestSupport.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/VobTestSupport.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

namespace
{

using kxtest::DiscCopy;
using kxtest::RecordingLog;

// The menu and title domains of title set 1 of a disc copy.
struct Domains
{
    explicit Domains(const std::string& folder)
    {
        const std::string ifo = kx::JoinPath(folder, "VTS_01_0.IFO");
        // A title set without menus has no menu tables.
        menuOk = kxtest::ReadDomainTables(ifo, true, menuCells, menuVobus);
        ok = kxtest::ReadDomainTables(ifo, false, titleCells, titleVobus);
    }
    CVobData* Open(RecordingLog& log, const std::string& folder, bool menu) const
    {
        const std::string path = folder + kx::NativePathSeparator();
        return OpenDomainVobData(log, nullptr, path.c_str(), 1, menu, nullptr, menu ? menuCells : titleCells,
                                 menu ? menuVobus : titleVobus, false, nullptr, false);
    }
    bool ok = false;
    bool menuOk = false;
    CCellAddressList menuCells, titleCells;
    CVobuAddressList menuVobus, titleVobus;
};

std::vector<uint8_t> StoreSets(const std::vector<CVobData*>& sets)
{
    kxtest::MemoryProjectWriter writer;
    RecordingLog log;
    for (CVobData* set : sets)
        EXPECT_TRUE(set->Store(log, writer)) << log.Dump();
    return writer.bytes;
}

// One set's record loaded once the sets of this run are gone, so that the
// set is built from it; the record is read whole.
CVobData* LoadAfterPurge(const std::vector<uint8_t>& bytes)
{
    PurgeUnusedVobData();
    RecordingLog log;
    kxtest::MemoryProjectReader reader(bytes);
    CVobData* loaded = CVobData::Load(log, reader, nullptr);
    EXPECT_NE(loaded, nullptr) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), bytes.size());
    return loaded;
}

TEST(VobDataRecord, ALoadInTheSameRunSharesTheRegisteredSets)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    DiscCopy copy("ntscmenu", kx::JoinPath(scratch.Path(), "disc"));
    ASSERT_TRUE(copy.Ok());
    Domains d(copy.Folder());
    ASSERT_TRUE(d.ok && d.menuOk);
    RecordingLog log;
    CVobData* menu = d.Open(log, copy.Folder(), true);
    CVobData* titles = d.Open(log, copy.Folder(), false);
    ASSERT_TRUE(menu != nullptr && titles != nullptr) << log.Dump();
    const std::vector<uint8_t> bytes = StoreSets({menu, titles});

    kxtest::ScriptedUi ui;
    kxtest::MemoryProjectReader reader(bytes);
    kxtest::RecordingProgress progress;
    EXPECT_EQ(CVobData::Load(log, reader, &progress), menu) << log.Dump();
    EXPECT_EQ(CVobData::Load(log, reader, &progress), titles) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), bytes.size());
    EXPECT_EQ(progress.position, bytes.size());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
}

TEST(VobDataRecord, AMovedFolderIsAskedForOnceAndTheScanStateIsTaken)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    const std::string before = kx::JoinPath(scratch.Path(), "before");
    std::vector<uint8_t> bytes;
    size_t menuRecord = 0;
    {
        DiscCopy copy("ntscmenu", before);
        ASSERT_TRUE(copy.Ok());
        Domains d(copy.Folder());
        ASSERT_TRUE(d.ok && d.menuOk);
        RecordingLog log;
        CVobData* menu = d.Open(log, copy.Folder(), true);
        CVobData* titles = d.Open(log, copy.Folder(), false);
        ASSERT_TRUE(menu != nullptr && titles != nullptr) << log.Dump();
        menuRecord = StoreSets({menu}).size();
        bytes = StoreSets({menu, titles});
    } // the sets are purged and the folder removed
    DiscCopy moved("ntscmenu", kx::JoinPath(scratch.Path(), "after"));
    ASSERT_TRUE(moved.Ok());

    kxtest::ScriptedUi ui;
    ui.answers.push_back(kx::MessageResult::Yes);
    ui.paths.push_back(moved.File("VTS_01_0.VOB"));
    RecordingLog log;
    kxtest::MemoryProjectReader reader(bytes);
    CVobData* menu = CVobData::Load(log, reader, nullptr);
    ASSERT_NE(menu, nullptr) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), menuRecord);
    CVobData* titles = CVobData::Load(log, reader, nullptr);
    ASSERT_NE(titles, nullptr) << log.Dump();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(std::string(titles->GetPath()), moved.Folder() + kx::NativePathSeparator());
    EXPECT_EQ(titles->GetScanRecords().GetSize(), titles->GetVobus().GetSize());
}

// A project keeps what the import built of the VOBs: a load takes the
// pristine blocks (with their buttons) and the scan progress from the record
// and reads no navigation pack. With every byte of the VOBs cleared after
// the store, the sets load as they were stored.
TEST(VobDataRecord, ANewSetTakesItsPristineBlocksAndScanStateFromTheRecord)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    DiscCopy copy("ntscmenu", kx::JoinPath(scratch.Path(), "disc"));
    ASSERT_TRUE(copy.Ok());
    Domains d(copy.Folder());
    ASSERT_TRUE(d.ok && d.menuOk);
    std::vector<uint8_t> bytes;
    {
        RecordingLog log;
        CVobData* menu = d.Open(log, copy.Folder(), true);
        CVobData* titles = d.Open(log, copy.Folder(), false);
        ASSERT_TRUE(menu != nullptr && titles != nullptr) << log.Dump();
        ASSERT_GT(menu->GetPristineBlocks().GetBlock(0)->GetIlvu(0)->GetSegmentCount(), 0u);
        // Scan progress of its own, which a rebuilt set would not have.
        CVobData* sets[] = {menu, titles};
        StartFullScan(sets, 2);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto scanned = [&sets]() { return IsFullScanComplete(sets, 2) && IsPreliminaryScanDone(sets, 2); };
        while (!scanned() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(scanned()) << "the preliminary and the full scan of the two sets";
        bytes = StoreSets({menu, titles});
    }
    PurgeUnusedVobData();
    for (const char* name : {"VTS_01_0.VOB", "VTS_01_1.VOB"})
    {
        const std::vector<BYTE> blank(copy.Read(name).size(), 0);
        ASSERT_TRUE(kxtest::WriteFile(copy.File(name), blank.data(), blank.size()));
    }

    RecordingLog log;
    kxtest::MemoryProjectReader reader(bytes);
    CVobData* menu = CVobData::Load(log, reader, nullptr);
    CVobData* titles = CVobData::Load(log, reader, nullptr);
    ASSERT_TRUE(menu != nullptr && titles != nullptr) << log.Dump();
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), bytes.size());
    EXPECT_TRUE(titles->IsPreliminaryDone());
    EXPECT_TRUE(StoreSets({menu, titles}) == bytes) << "the sets store other records than they were loaded from";
}

// A single VOB file named in a project is scanned for its tables, but its
// pristine blocks and scan progress come from the record: with the
// highlights cleared from its NAV packs after the store, it loads as it was
// stored, while a set built from the file has other blocks. A second load
// shares the open set and skips the stored state.
TEST(VobDataRecord, ASingleVobFileTakesItsPristineBlocksAndScanStateFromTheRecord)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    const std::string path = scratch.File("single.vob");
    std::vector<BYTE> vob = kxtest::ReadWholeFile(kxtest::FixturePath("ntscmenu", "VIDEO_TS/VTS_01_0.VOB"));
    ASSERT_FALSE(vob.empty());
    ASSERT_TRUE(kxtest::WriteFile(path, vob.data(), vob.size()));
    const auto openFile = [&path](RecordingLog& log)
    { return OpenVobFileData(log, nullptr, path.c_str(), nullptr, false); };
    std::vector<uint8_t> bytes;
    std::vector<DWORD> navs;
    {
        RecordingLog log;
        CVobData* single = openFile(log);
        ASSERT_NE(single, nullptr) << log.Dump();
        ASSERT_EQ(single->GetVtsNumber(), VOBDATA_SINGLE_FILE);
        CVobData* sets[] = {single};
        StartFullScan(sets, 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto scanned = [&sets]() { return IsFullScanComplete(sets, 1) && IsPreliminaryScanDone(sets, 1); };
        while (!scanned() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(scanned());
        bytes = StoreSets({single});
        for (int32_t i = 0; i < single->GetVobus().GetSize(); ++i)
            navs.push_back(single->GetVobus()[i]);
    }
    PurgeUnusedVobData();
    // The PCI's highlight information: 694 bytes from byte 96 of the PCI,
    // which begins at byte 45 of the NAV pack.
    for (DWORD nav : navs)
        std::fill_n(vob.begin() + size_t(nav) * 2048 + 45 + 96, 694, 0);
    ASSERT_TRUE(kxtest::WriteFile(path, vob.data(), vob.size()));
    {
        RecordingLog log;
        CVobData* rebuilt = openFile(log);
        ASSERT_NE(rebuilt, nullptr) << log.Dump();
        EXPECT_FALSE(StoreSets({rebuilt}) == bytes) << "the cleared highlights make other blocks";
    }
    PurgeUnusedVobData();

    RecordingLog log;
    kxtest::MemoryProjectReader reader(bytes);
    CVobData* loaded = CVobData::Load(log, reader, nullptr);
    ASSERT_NE(loaded, nullptr) << log.Dump();
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), bytes.size());
    EXPECT_TRUE(loaded->IsPreliminaryDone());
    EXPECT_TRUE(StoreSets({loaded}) == bytes) << "the set stores another record than it was loaded from";

    kxtest::MemoryProjectReader again(bytes);
    EXPECT_EQ(CVobData::Load(log, again, nullptr), loaded) << log.Dump();
    EXPECT_EQ(again.GetTransferred(), bytes.size());
}

// A file whose VOBUs changed while its size stayed (a NAV pack turned into
// padding) no longer fits the stored scan counts: the set loads, and its
// scan starts afresh with one cleared record per VOBU it has now.
TEST(VobDataRecord, ScanCountsThatDoNotFitTheVobusStartAfresh)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    const std::string path = scratch.File("single.vob");
    std::vector<BYTE> vob = kxtest::ReadWholeFile(kxtest::FixturePath("ntscmenu", "VIDEO_TS/VTS_01_0.VOB"));
    ASSERT_TRUE(kxtest::WriteFile(path, vob.data(), vob.size()));
    std::vector<uint8_t> bytes;
    DWORD dwLastNav = 0;
    int32_t nVobus = 0;
    {
        RecordingLog log;
        CVobData* single = OpenVobFileData(log, nullptr, path.c_str(), nullptr, false);
        ASSERT_NE(single, nullptr) << log.Dump();
        nVobus = single->GetVobus().GetSize();
        ASSERT_GE(nVobus, 2);
        dwLastNav = single->GetVobus()[nVobus - 1];
        CVobData* sets[] = {single};
        StartFullScan(sets, 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!IsFullScanComplete(sets, 1) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(IsFullScanComplete(sets, 1)) << "counts to store";
        bytes = StoreSets({single});
    }
    PurgeUnusedVobData();
    // The PCI and DSI packets (stream ids at bytes 41 and 1027) become
    // padding packets.
    vob[size_t(dwLastNav) * 2048 + 41] = 0xBE;
    vob[size_t(dwLastNav) * 2048 + 1027] = 0xBE;
    ASSERT_TRUE(kxtest::WriteFile(path, vob.data(), vob.size()));

    RecordingLog log;
    kxtest::MemoryProjectReader reader(bytes);
    CVobData* loaded = CVobData::Load(log, reader, nullptr);
    ASSERT_NE(loaded, nullptr) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), bytes.size());
    // The preliminary scan of the loaded set may already have counted some
    // VOBUs afresh: a record is either still clear or the VOBU as it is now,
    // never the stored count (the last VOBU now runs to the end of the file).
    StopScan(&loaded, 1);
    kx::ScopedLock lock(loaded->GetLock());
    const int32_t n = nVobus - 1;
    ASSERT_EQ(loaded->GetVobus().GetSize(), n);
    ASSERT_EQ(loaded->GetScanRecords().GetSize(), n);
    const DWORD nSectors = DWORD(vob.size() / 2048);
    for (int32_t i = 0; i < n; ++i)
    {
        const DWORD nNow = (i + 1 < n ? loaded->GetVobus()[i + 1] : nSectors) - loaded->GetVobus()[i];
        const WORD length = loaded->GetScanRecords()[i].length;
        EXPECT_TRUE(length == 0 || length == nNow) << i << ": " << length << " of " << nNow;
    }
}

// A set held in memory is found by its name among the sets of this run; one
// this run does not have is refused at once, without asking for files.
TEST(VobDataRecord, AMemorySetThisRunDoesNotHaveIsRefusedWithoutAQuestion)
{
    RecordingLog log;
    std::unique_ptr<CVobData> gone(
        new CVobData(log, "Stock::Gone", sizeof(g_abStockEmptyPal), g_abStockEmptyPal, nullptr));
    ASSERT_TRUE(gone->IsUsable()) << log.Dump();
    const std::vector<uint8_t> bytes = StoreSets({gone.get()});
    kxtest::ScriptedUi ui;
    kxtest::MemoryProjectReader reader(bytes);
    EXPECT_EQ(CVobData::Load(log, reader, nullptr), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"E:File Stock::Gone is not found"});
    EXPECT_TRUE(ui.messages.empty());
}

TEST(VobDataRecord, ASetWhoseFilesChangedIsRefused)
{
    struct Case
    {
        const char* fixture;
        const char* file;
        bool remove; // else the file grows by a sector
    };
    const Case cases[] = {{"pal1split", "VTS_01_3.VOB", true}, {"ntscmenu", "VTS_01_1.VOB", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        KX_REQUIRE_FIXTURE(dir, c.fixture);
        kxtest::ScratchFolder scratch;
        DiscCopy copy(c.fixture, kx::JoinPath(scratch.Path(), "disc"));
        ASSERT_TRUE(copy.Ok());
        Domains d(copy.Folder());
        ASSERT_TRUE(d.ok);
        std::vector<uint8_t> bytes;
        {
            RecordingLog log;
            CVobData* titles = d.Open(log, copy.Folder(), false);
            ASSERT_NE(titles, nullptr) << log.Dump();
            bytes = StoreSets({titles});
        }
        PurgeUnusedVobData();
        if (c.remove)
        {
            ASSERT_TRUE(kx::RemoveFile(copy.File(c.file)));
        }
        else
        {
            std::vector<BYTE> vob = kxtest::ReadWholeFile(copy.File(c.file));
            vob.resize(vob.size() + 2048);
            ASSERT_TRUE(kxtest::WriteFile(copy.File(c.file), vob.data(), vob.size()));
        }
        RecordingLog log;
        kxtest::MemoryProjectReader reader(bytes);
        EXPECT_EQ(CVobData::Load(log, reader, nullptr), nullptr);
        EXPECT_TRUE(log.Has('E', "Not all needed vob files are available.")) << log.Dump();
    }
}

TEST(VobDataRecord, Version1RecordBuildsThePristineBlocksFromItsTables)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    DiscCopy copy("ntscmenu", kx::JoinPath(scratch.Path(), "disc"));
    ASSERT_TRUE(copy.Ok());
    Domains d(copy.Folder());
    ASSERT_TRUE(d.ok);
    std::vector<uint8_t> bytes;
    uint32_t blocks = 0;
    {
        RecordingLog log;
        CVobData* titles = d.Open(log, copy.Folder(), false);
        ASSERT_NE(titles, nullptr) << log.Dump();
        blocks = titles->GetPristineBlocks().GetBlockCount();
        bytes = StoreSets({titles});
        // Version 1 ends after the total size: no scan state.
        const size_t path = 4 + std::string(titles->GetPath()).size() + 1;
        const size_t tables =
            2 + 12 * titles->GetCellAddresses().GetSize() + 2 + 4 * size_t(titles->GetVobus().GetSize());
        bytes.resize(1 + path + 1 + 1 + 1 + STREAM_BLOCK_SIZE + tables + 8);
        bytes[0] = 1;
    }
    CVobData* loaded = LoadAfterPurge(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPristineBlocks().GetBlockCount(), blocks);
}

TEST(VobDataRecord, DamagedRecordsAreRefused)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    DiscCopy copy("ntscmenu", kx::JoinPath(scratch.Path(), "disc"));
    ASSERT_TRUE(copy.Ok());
    Domains d(copy.Folder());
    ASSERT_TRUE(d.ok && d.menuOk);
    RecordingLog openLog;
    CVobData* menu = d.Open(openLog, copy.Folder(), true);
    ASSERT_NE(menu, nullptr) << openLog.Dump();
    const std::vector<uint8_t> bytes = StoreSets({menu});

    std::vector<uint8_t> newer = bytes;
    newer[0] = 3;
    std::vector<uint8_t> longPath = {2};
    kxtest::RecordBytes path;
    path.Text(std::string(1024, 'x'));
    longPath.insert(longPath.end(), path.bytes.begin(), path.bytes.end());
    // The menu flag is 0 or 1; any other value is damage, not a menu.
    std::vector<uint8_t> badMenu = bytes;
    const size_t nPathBytes =
        size_t(bytes[1]) | size_t(bytes[2]) << 8 | size_t(bytes[3]) << 16 | size_t(bytes[4]) << 24;
    ASSERT_EQ(badMenu.at(1 + 4 + nPathBytes + 1), 1);
    badMenu[1 + 4 + nPathBytes + 1] = 2;
    for (const auto& damaged : {newer, longPath, badMenu})
    {
        RecordingLog log;
        kxtest::MemoryProjectReader reader(damaged);
        EXPECT_EQ(CVobData::Load(log, reader, nullptr), nullptr);
        EXPECT_EQ(log.lines, std::vector<std::string>{"E:Unexpected archive content"});
    }
    // Cut anywhere, the record fails without reading past its end; the set
    // itself stays registered and shared.
    kxtest::ScriptedUi ui;
    for (size_t keep = 0; keep < bytes.size(); keep += 5)
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + keep);
        RecordingLog log;
        kxtest::MemoryProjectReader reader(cut);
        EXPECT_EQ(CVobData::Load(log, reader, nullptr), nullptr) << keep;
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A byte of a good scan data record changed to a value of damage.
struct ScanDataDamage
{
    size_t at;
    uint8_t value;
};

// Each damage alone makes the record refused as "Unexpected archive content".
void ExpectDamageRefused(const std::vector<uint8_t>& good, std::initializer_list<ScanDataDamage> damages)
{
    for (const ScanDataDamage& damage : damages)
    {
        std::vector<uint8_t> bytes = good;
        bytes[damage.at] = damage.value;
        RecordingLog log;
        kxtest::MemoryProjectReader reader(bytes);
        CVobScanData data;
        EXPECT_FALSE(data.Load(log, reader, nullptr)) << damage.at;
        EXPECT_EQ(log.lines, std::vector<std::string>{"E:Unexpected archive content"}) << damage.at;
    }
}

// The scan data record: the counts say how many words each record holds,
// and a count beyond the 8 audio or 32 sub-picture streams of a record is
// damage that would be read past it.
TEST(VobDataRecord, ScanDataRecordsReadTheirCountsAndRefuseImpossibleOnes)
{
    const std::vector<uint8_t> good = {1,    2,    1,    0x80, 0x81, 2, 0,    // version, a, p, ids, 2 records
                                       10,   0,    3,    0,    4,    0, 5, 0, // length, audio 0 and 1, sub-picture 0
                                       20,   0,    6,    0,    7,    0, 8, 0, //
                                       0xFF, 0xFF, 0xFF, 0xFF};               // scanned last: -1
    {
        RecordingLog log;
        kxtest::MemoryProjectReader reader(good);
        CVobScanData data;
        data.records.SetSize(5);
        ASSERT_TRUE(data.Load(log, reader, nullptr)) << log.Dump();
        EXPECT_TRUE(log.lines.empty()) << log.Dump();
        EXPECT_EQ(data.nAudioStreams, 2);
        EXPECT_EQ(data.nSubpictureStreams, 1);
        EXPECT_EQ(data.audioIds[0], 0x80);
        EXPECT_EQ(data.audioIds[1], 0x81);
        EXPECT_EQ(data.audioIds[2], 0xFF);
        ASSERT_EQ(data.records.GetSize(), 2);
        EXPECT_EQ(data.records[1].length, 20);
        EXPECT_EQ(data.records[1].audio[0], 6);
        EXPECT_EQ(data.records[1].audio[1], 7);
        EXPECT_EQ(data.records[1].audio[2], 0);
        EXPECT_EQ(data.records[1].subpictures[0], 8);
        EXPECT_EQ(data.records[1].subpictures[1], 0);
        EXPECT_EQ(data.nLastScanned, -1);
    }
    ExpectDamageRefused(good, {{0, 3}, {0, 0}, {1, 9}, {2, 33}});
}

// The second version goes on after the first's fields: the coding of each
// number counted first, then the packs of a number in another coding, by
// VOBU and stream key. A count of a VOBU or a stream number the records do
// not have is damage.
TEST(VobDataRecord, ScanDataRecordsOfTheSecondVersionTellTheCodingsOfANumberApart)
{
    const std::vector<uint8_t> good = {2,    2,    1,    2,    0, 2, 0,    // version, a, p, last ids, 2 records
                                       10,   0,    9,    0,    4, 0, 5, 0, // length, audio 0 and 1, sub-picture 0
                                       20,   0,    6,    0,    7, 0, 8, 0, //
                                       0xFF, 0xFF, 0xFF, 0xFF,             // scanned last: -1
                                       0,    0,                            // counted first: AC-3 and AC-3
                                       1,    0,    0,    0,                // one count of another coding:
                                       0,    0,    16,   5,    0};         // VOBU 0, MPEG stream 0, 5 packs
    {
        RecordingLog log;
        kxtest::MemoryProjectReader reader(good);
        CVobScanData data;
        ASSERT_TRUE(data.Load(log, reader, nullptr)) << log.Dump();
        EXPECT_EQ(reader.GetTransferred(), good.size());
        EXPECT_EQ(data.audioIds[0], 2);
        EXPECT_EQ(data.firstAudioIds[0], 0);
        EXPECT_EQ(data.firstAudioIds[1], 0);
        EXPECT_EQ(data.firstAudioIds[2], 0xFF);
        ASSERT_EQ(data.otherAudio.size(), 2u);
        EXPECT_EQ(data.otherAudio[0][size_t(GetAudioStreamBit(AUDIO_CODING_MPEG1, 0))], 5);
        EXPECT_EQ(std::count(data.otherAudio[0].begin(), data.otherAudio[0].end(), 0), AUDIO_STREAM_KEYS - 1);
        EXPECT_EQ(std::count(data.otherAudio[1].begin(), data.otherAudio[1].end(), 0), AUDIO_STREAM_KEYS);
        EXPECT_EQ(data.records[0].audio[0], 9);
    }
    // VOBU 2 of 2, key 64, stream number 2 of 2, more entries than bytes
    ExpectDamageRefused(good, {{33, 2}, {35, 64}, {35, 18}, {29, 2}});
}

// The scan data of a set's record sits before the preliminary flag and the
// two cursors at its end; in the first version it ends with the index of the
// VOBU scanned last.
void ExpectFirstScanDataVersion(const std::vector<uint8_t>& bytes, const CVobData& set)
{
    const size_t nAudio = set.GetAudioStreamCount(), nSubpictures = set.GetSubpictureStreamCount();
    const size_t nScanData =
        3 + nAudio + 2 + size_t(set.GetScanRecords().GetSize()) * (2 + 2 * nAudio + 2 * nSubpictures) + 4;
    ASSERT_GT(bytes.size(), nScanData + 9);
    const size_t nAt = bytes.size() - 9 - nScanData;
    EXPECT_EQ(bytes[nAt], 1);
    EXPECT_EQ(bytes[nAt + 1], nAudio);
    EXPECT_EQ(bytes[nAt + 2], nSubpictures);
}

// A set whose stream numbers each come in one coding stores its scan data
// in the first version: a program that reads only that version still opens
// the project.
TEST(VobDataRecord, ASetOfOneCodingPerStreamStoresTheFirstScanDataVersion)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    DiscCopy copy("ntscmenu", kx::JoinPath(scratch.Path(), "disc"));
    ASSERT_TRUE(copy.Ok());
    Domains d(copy.Folder());
    ASSERT_TRUE(d.ok);
    RecordingLog log;
    CVobData* set = d.Open(log, copy.Folder(), false);
    ASSERT_NE(set, nullptr) << log.Dump();
    CVobData* sets[] = {set};
    StartFullScan(sets, 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsFullScanComplete(sets, 1) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(IsFullScanComplete(sets, 1)) << "counts to store";
    const std::vector<uint8_t> bytes = StoreSets({set});
    ASSERT_GT(set->GetAudioStreamCount(), 0);
    ExpectFirstScanDataVersion(bytes, *set);
}

// MPEG-1 audio packs (0xC0) and the MPEG-2 extension packs (0xD0) of the
// same number are one stream to the counts: a set of both stores the first
// version, and reopened shows the size it showed.
TEST(VobDataRecord, MpegAudioWithItsExtensionPacksStoresTheFirstScanDataVersion)
{
    kxtest::VobBuilder vob;
    for (const BYTE id : {0xC0, 0xC0, 0xD0, 0xD0})
    {
        vob.Nav(1, 1);
        vob.Pes(0xE0);
        vob.Pes(id);
        vob.Pes(id);
    }
    kxtest::ScratchFolder scratch;
    const std::string path = scratch.File("mpeg.vob");
    ASSERT_TRUE(kxtest::WriteFile(path, vob.bytes.data(), vob.bytes.size()));
    const int nMpeg0 = GetAudioStreamBit(AUDIO_CODING_MPEG1, 0);
    std::vector<uint8_t> bytes;
    uint64_t nSize = 0;
    {
        RecordingLog log;
        CVobData* single = OpenVobFileData(log, nullptr, path.c_str(), nullptr, false);
        ASSERT_NE(single, nullptr) << log.Dump();
        ASSERT_EQ(single->GetVtsNumber(), VOBDATA_SINGLE_FILE);
        CVobData* sets[] = {single};
        StartFullScan(sets, 1);
        ASSERT_TRUE(kxtest::WaitUntil(
            [&] {
                return IsFullScanComplete(sets, 1) && IsPreliminaryScanDone(sets, 1) &&
                       single->GetScanState() == VOBSCAN_IDLE;
            }))
            << "the scan of " << path;
        ASSERT_EQ(single->GetAudioId(0), AUDIO_CODING_MPEG2EXT);
        bool bExact = true;
        nSize = single->GetPristineBlocks().GetAudioStreamSize(nMpeg0, bExact);
        ASSERT_TRUE(bExact);
        ASSERT_EQ(nSize, 8u * 2048);
        bytes = StoreSets({single});
        ExpectFirstScanDataVersion(bytes, *single);
    }
    CVobData* loaded = LoadAfterPurge(bytes);
    ASSERT_NE(loaded, nullptr);
    bool bExact = true;
    EXPECT_EQ(loaded->GetPristineBlocks().GetAudioStreamSize(nMpeg0, bExact), nSize);
    EXPECT_TRUE(bExact);
}

} // namespace
