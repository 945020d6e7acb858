/*
 * Tests the VOB scan on VOB images built in memory or on disk and on the pal1split fixture. Some
 * tests call ScanVobu, CountPacket and GetStreamSizes directly on the test's thread with the set's
 * lock held; others post commands to the set's thread and poll with WaitUntil for the state they
 * expect. The fixture test checks every record against a count of its own, read from the pack
 * headers, and the scheduler tests register sets and watch the order in which their preliminary
 * scans finish, also at process exit.
 */
#include "DVD/source/VobScan.h"

#include "DVD/source/VobData.h"
#include "tests/support/VobTestSupport.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using kxtest::RecordingLog;
using kxtest::VobBuilder;

// Builds a set over an in-memory VOB image; the log is dumped when the set cannot be used.
std::unique_ptr<CVobData> MemorySet(const VobBuilder& vob, const char* name = "scan")
{
    RecordingLog log;
    std::unique_ptr<CVobData> set(new CVobData(log, name, uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr));
    EXPECT_TRUE(set->IsUsable()) << log.Dump();
    return set;
}

// Packs of each stream in one VOBU, counted here without the engine: the
// stream of the first packet behind each pack header.
struct StreamCounts
{
    // Eight audio numbers and 32 sub-picture numbers, as in CVobuScanRecord.
    std::vector<int> audio = std::vector<int>(8, 0);
    std::vector<int> subpictures = std::vector<int>(32, 0);
};

StreamCounts CountVobu(const std::vector<BYTE>& bytes, size_t first, size_t end)
{
    StreamCounts counts;
    // Sectors are 2048 bytes; a partial sector at the end of the image is not read.
    for (size_t s = first; s < end && (s + 1) * 2048 <= bytes.size(); ++s)
    {
        const BYTE* p = bytes.data() + s * 2048;
        // Sectors that do not start with a pack header are skipped.
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
            continue;
        // The pack header is 14 bytes plus the stuffing in the low three bits of byte 13; a system
        // header behind it is skipped by its length plus 6.
        size_t pos = 14 + (p[13] & 7);
        if (p[pos + 3] == 0xBB)
            pos += 6 + ((p[pos + 4] << 8) | p[pos + 5]);
        BYTE id = p[pos + 3];
        // Audio ids count by their low three bits, as does private stream 1 audio, and private
        // stream 1 sub-pictures by their low five bits. The sub-stream byte lies behind the PES
        // header, whose data length is at byte 8.
        if (id >= 0xC0 && id <= 0xC7)
        {
            counts.audio[id - 0xC0]++;
        }
        else if (id >= 0xD0 && id <= 0xD7)
        {
            counts.audio[id - 0xD0]++;
        }
        else if (id == 0xBD)
        {
            BYTE sub = p[pos + 9 + p[pos + 8]];
            if ((sub >= 0x80 && sub <= 0x97) || (sub >= 0xA0 && sub <= 0xA7))
                counts.audio[sub & 7]++;
            else if (sub >= 0x20 && sub <= 0x3F)
                counts.subpictures[sub & 31]++;
        }
    }
    return counts;
}

// pal1split's title domain over its three VOB files, with the VOBU table
// its IFO gives.
std::unique_ptr<CVobData> OpenSplitTitles(RecordingLog& log, CVobuAddressList& vobus)
{
    // The cells and VOBU table come from the title set's IFO; vobus is filled for the caller to
    // check the records against.
    CCellAddressList cells;
    EXPECT_TRUE(
        kxtest::ReadDomainTables(kxtest::FixturePath("pal1split", "VIDEO_TS/VTS_01_0.IFO"), false, cells, vobus));
    std::string folder = kxtest::FixturePath("pal1split", "VIDEO_TS") + kx::NativePathSeparator();
    std::unique_ptr<CVobData> set(
        new CVobData(log, nullptr, folder.c_str(), 1, false, nullptr, cells, vobus, true, nullptr));
    EXPECT_TRUE(set->IsUsable()) << log.Dump();
    return set;
}

TEST(VobScan, FullScanCountsEveryPackOfTheFixture)
{
    // Skipped when the fixture is absent.
    KX_REQUIRE_FIXTURE(dir, "pal1split");
    CVobuAddressList vobus;
    RecordingLog log;
    std::unique_ptr<CVobData> pSet = OpenSplitTitles(log, vobus);
    ASSERT_TRUE(pSet->IsUsable());
    CVobData& set = *pSet;

    // The full scan runs on the set's thread; the test waits until it is complete and the set has
    // fallen idle.
    set.PostMessage(VOBSCAN_CMD_FULL, 0);
    CVobData* sets[] = {&set};
    ASSERT_TRUE(kxtest::WaitUntil([&] { return IsFullScanComplete(sets, 1) && set.GetScanState() == VOBSCAN_IDLE; }));
    EXPECT_FALSE(IsFullScanRunning(sets, 1));

    std::vector<BYTE> bytes;
    // The three files are joined into one byte run, so that the table's sector addresses index it
    // directly.
    for (int part = 1; part <= 3; ++part)
    {
        auto file =
            kxtest::ReadWholeFile(kxtest::FixturePath("pal1split", "VIDEO_TS/VTS_01_" + std::to_string(part) + ".VOB"));
        bytes.insert(bytes.end(), file.begin(), file.end());
    }
    // The lock keeps the records still while they are read.
    kx::ScopedLock lock(set.GetLock());
    const CVobuScanRecordArray& records = set.GetScanRecords();
    ASSERT_EQ(records.GetSize(), vobus.GetSize());
    StreamCounts total;
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
    {
        // Each VOBU runs to the next one or to the end of the joined files; its length includes
        // the NAV pack, its counts start after it.
        size_t end = i + 1 < vobus.GetSize() ? vobus[i + 1] : bytes.size() / 2048;
        StreamCounts expected = CountVobu(bytes, vobus[i] + 1, end);
        EXPECT_EQ(records[i].length, end - vobus[i]) << "VOBU " << i;
        for (int a = 0; a < 8; ++a)
        {
            EXPECT_EQ(records[i].audio[a], expected.audio[a]) << "VOBU " << i << " audio " << a;
            total.audio[a] += expected.audio[a];
        }
        for (int p = 0; p < 32; ++p)
        {
            EXPECT_EQ(records[i].subpictures[p], expected.subpictures[p]) << "VOBU " << i << " sub-picture " << p;
            total.subpictures[p] += expected.subpictures[p];
        }
    }
    // pal1 has audio and one sub-picture stream.
    EXPECT_GE(set.GetAudioStreamCount(), 1);
    EXPECT_EQ(set.GetSubpictureStreamCount(), 1);
    EXPECT_GT(total.audio[0], 0);
    EXPECT_GT(total.subpictures[0], 0);

    DWORD audio[AUDIO_STREAM_KEYS];
    DWORD subpictures[32];
    // True because every VOBU of the table was scanned.
    EXPECT_TRUE(set.GetStreamSizes(set.GetVobus(), audio, subpictures));
    // The AC-3 and the MPEG stream of number 0 are told apart, and together
    // make the record's count of the number.
    EXPECT_GT(audio[GetAudioStreamBit(AUDIO_CODING_AC3, 0)], 0u);
    EXPECT_GT(audio[GetAudioStreamBit(AUDIO_CODING_MPEG1, 0)], 0u);
    // Summed over the eight families, each number's keys must equal the independent count.
    for (int a = 0; a < 8; ++a)
    {
        DWORD nCodings = 0;
        for (int nFamily = 0; nFamily < 8; ++nFamily)
            nCodings += audio[nFamily * 8 + a];
        EXPECT_EQ(nCodings, DWORD(total.audio[a])) << "audio " << a;
    }
    for (int p = 0; p < 32; ++p)
        EXPECT_EQ(subpictures[p], DWORD(total.subpictures[p]));
}

TEST(VobScan, AScanKeepsNoSectorsOnceItIsDone)
{
    KX_REQUIRE_FIXTURE(dir, "pal1split");
    CVobuAddressList vobus;
    RecordingLog log;
    std::unique_ptr<CVobData> pSet = OpenSplitTitles(log, vobus);
    ASSERT_TRUE(pSet->IsUsable());
    CVobData& set = *pSet;

    // ScanVobu is called on this thread with the lock held, as DoScanUnit calls it.
    kx::ScopedLock lock(set.GetLock());
    size_t before = 0;
    // Platforms whose heap use cannot be measured skip the test.
    if (!kxtest::HeapBytesInUse(before))
        GTEST_SKIP() << "the heap of this platform can't be asked what it holds";
    for (int32_t i = 0; i < set.GetVobus().GetSize(); ++i)
        set.ScanVobu(i);
    size_t after = 0;
    ASSERT_TRUE(kxtest::HeapBytesInUse(after));
    ASSERT_EQ(set.GetLastScannedVobu(), set.GetVobus().GetSize() - 1);
    // A pooled sector buffer may be made on the way; a VOBU's worth of
    // sectors must not stay behind.
    EXPECT_LT(after, before + 32 * 2048) << "held after the scan: " << (after > before ? after - before : 0)
                                         << " bytes";
}
TEST(VobScan, TotalsAreExtrapolatedOverVobusNotScanned)
{
    VobBuilder vob;
    // Four VOBUs, each a NAV pack and 20 packets of MPEG audio number 0.
    for (int v = 0; v < 4; ++v)
    {
        vob.Nav(1, 1);
        for (int k = 0; k < 20; ++k)
            vob.Pes(0xC0);
    }
    auto set = MemorySet(vob);
    kx::ScopedLock lock(set->GetLock());
    const int nMpeg0 = GetAudioStreamBit(AUDIO_CODING_MPEG1, 0);
    DWORD audio[AUDIO_STREAM_KEYS];
    DWORD subpictures[32];
    // Nothing scanned: the totals stay 0, nothing is extrapolated and the result is false.
    EXPECT_FALSE(set->GetStreamSizes(set->GetVobus(), audio, subpictures));
    EXPECT_EQ(audio[nMpeg0], 0u);

    // One of four scanned gives 80 on the MPEG key of number 0 and 0 on every other key.
    set->ScanVobu(0);
    EXPECT_FALSE(set->GetStreamSizes(set->GetVobus(), audio, subpictures));
    EXPECT_EQ(audio[nMpeg0], 80u); // 20 + 20 x 3 / 1
    for (int a = 0; a < AUDIO_STREAM_KEYS; ++a)
    {
        if (a != nMpeg0)
        {
            EXPECT_EQ(audio[a], 0u);
        }
    }
    for (int p = 0; p < 32; ++p)
        EXPECT_EQ(subpictures[p], 0u);

    // With all four scanned the 80 is exact and the result true.
    for (int32_t i = 1; i < 4; ++i)
        set->ScanVobu(i);
    EXPECT_TRUE(set->GetStreamSizes(set->GetVobus(), audio, subpictures));
    EXPECT_EQ(audio[nMpeg0], 80u);
}

TEST(VobScan, ExtrapolationOfLargeTotalsDoesNotOverflow)
{
    // 1000 packs counted a thousand times over, 10,000 VOBUs not scanned: the
    // product 10^6 x 10^4 needs more than 32 bits, the result does not.
    VobBuilder vob;
    // VOBU 0 holds 1000 audio packets; VOBU 1 holds only its NAV pack.
    vob.Nav(1, 1);
    for (int k = 0; k < 1000; ++k)
        vob.Pes(0xC0);
    vob.Nav(1, 1);
    auto set = MemorySet(vob);
    kx::ScopedLock lock(set->GetLock());
    set->ScanVobu(0);
    // VOBU 0 listed 1000 times and counted, VOBU 1 listed 10,000 times and never scanned: 10^6
    // counted plus 10^6 x 10^4 / 1000 = 10^7 extrapolated gives 11,000,000.
    CGrowArray<DWORD> list;
    for (int i = 0; i < 1000; ++i)
        list.Add(set->GetVobus()[0]);
    for (int i = 0; i < 10000; ++i)
        list.Add(set->GetVobus()[1]);
    DWORD audio[AUDIO_STREAM_KEYS];
    DWORD subpictures[32];
    EXPECT_FALSE(set->GetStreamSizes(list, audio, subpictures));
    EXPECT_EQ(audio[GetAudioStreamBit(AUDIO_CODING_MPEG1, 0)], 11000000u);
}

TEST(VobScan, RecordsCountTheStreamsOfEachVobu)
{
    VobBuilder vob;
    // VOBU 0 is five sectors: NAV, video, audio 3 and two packets of sub-picture 1.
    vob.Nav(1, 1);
    vob.Pes(0xE0);
    vob.Pes(0xC3);       // MPEG-1 audio stream 3 only
    vob.Pes(0xBD, 0x21); // sub-picture stream 1
    vob.Pes(0xBD, 0x21);
    vob.Nav(1, 1);
    vob.Pes(0xE0); // video only
    auto set = MemorySet(vob);
    kx::ScopedLock lock(set->GetLock());
    set->ScanVobu(0);
    set->ScanVobu(1);
    const CVobuScanRecordArray& records = set->GetScanRecords();
    EXPECT_EQ(records[0].length, 5);
    EXPECT_EQ(records[0].audio[3], 1);
    EXPECT_EQ(records[0].subpictures[1], 2);
    // Counts are the highest number plus one: audio 3 gives 4, sub-picture 1 gives 2.
    EXPECT_EQ(set->GetAudioStreamCount(), 4);
    EXPECT_EQ(set->GetSubpictureStreamCount(), 2);
    // Only number 3 has a coding recorded; the lower numbers keep 0xFF.
    EXPECT_EQ(set->GetAudioId(3), 2);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(set->GetAudioId(a), 0xFF);
    // VOBU 1, NAV and video, has only its length of 2; the byte compare with a zeroed record holds
    // because the record is 82 bytes with no padding.
    CVobuScanRecord onlyLength = {};
    onlyLength.length = 2;
    EXPECT_EQ(memcmp(&records[1], &onlyLength, sizeof onlyLength), 0);
    EXPECT_EQ(set->GetLastScannedVobu(), 1);
    // A VOBU scanned already is left alone, its index too.
    set->ScanVobu(0);
    EXPECT_EQ(set->GetLastScannedVobu(), 1);
    EXPECT_EQ(records[0].subpictures[1], 2);
}

// A packet is counted by itself, without a pack header in front: its stream
// id and the sub-stream byte behind its PES header.
TEST(VobScan, CountPacketReadsABarePacket)
{
    VobBuilder vob;
    vob.Nav(1, 1);
    vob.Pes(0xE0);
    auto set = MemorySet(vob);
    kx::ScopedLock lock(set->GetLock());
    // Private stream 1, no PTS, header data length 0, AC-3 stream 2.
    const std::vector<BYTE> packet = {0x00, 0x00, 0x01, 0xBD, 0x00, 0x04, 0x81, 0x00, 0x00, 0x82};
    // Record 0 is not scanned yet; CountPacket counts into it regardless of its length.
    const CVobuScanRecord before = set->GetScanRecords()[0];
    // A null packet and an index of -1 are both rejected without change.
    set->CountPacket(0, nullptr);
    set->CountPacket(-1, packet.data());
    EXPECT_EQ(memcmp(&set->GetScanRecords()[0], &before, sizeof before), 0);
    EXPECT_EQ(set->GetAudioStreamCount(), 0);
    EXPECT_EQ(set->GetAudioId(2), 0xFF);

    // Counted: number 2 gains one pack, its coding is recorded and the audio count becomes 3.
    set->CountPacket(0, packet.data());
    EXPECT_EQ(set->GetScanRecords()[0].audio[2], before.audio[2] + 1);
    EXPECT_EQ(set->GetAudioId(2), 0);
    EXPECT_EQ(set->GetAudioStreamCount(), 3);
}

TEST(VobScan, PreliminaryScanCoversTheFirstTenVobusOfEachIlvu)
{
    VobBuilder vob;
    // 25 VOBUs with one second Nav argument, then three with another; the expected records treat
    // them as two ILVUs.
    for (int v = 0; v < 25; ++v)
    {
        vob.Nav(1, 1);
        vob.Pes(0xC0);
    }
    for (int v = 0; v < 3; ++v)
    {
        vob.Nav(1, 2);
        vob.Pes(0xC0);
    }
    auto set = MemorySet(vob);
    ASSERT_EQ(set->GetVobus().GetSize(), 28);
    // Posted straight to the set's thread, without the scheduler's registry.
    set->PostMessage(VOBSCAN_CMD_PRELIMINARY, 0);
    ASSERT_TRUE(kxtest::WaitUntil([&] { return set->IsPreliminaryDone(); }));
    EXPECT_EQ(set->GetScanState(), VOBSCAN_IDLE);
    kx::ScopedLock lock(set->GetLock());
    const CVobuScanRecordArray& records = set->GetScanRecords();
    for (int32_t i = 0; i < 28; ++i)
    {
        // The first 10 VOBUs of the long ILVU and all 3 of the short one are counted.
        bool expected = i < 10 || i >= 25;
        EXPECT_EQ(records[i].length != 0, expected) << "VOBU " << i;
    }
    // The short ILVU is scanned last, so its last VOBU is the one scanned last.
    EXPECT_EQ(set->GetLastScannedVobu(), 27);
}

// The preliminary scan covers the short last ILVU whole but not the end of
// the long one before it: the full scan skips the last VOBUs, and its end
// still makes the set scanned to its last VOBU.
TEST(VobScan, AFullScanEndsCompleteWhenItsLastVobusWereScannedBefore)
{
    VobBuilder vob;
    for (int v = 0; v < 28; ++v)
    {
        vob.Nav(1, v < 25 ? 1 : 2);
        vob.Pes(0xC0);
    }
    auto set = MemorySet(vob);
    ASSERT_EQ(set->GetVobus().GetSize(), 28);
    set->PostMessage(VOBSCAN_CMD_PRELIMINARY, 0);
    ASSERT_TRUE(kxtest::WaitUntil([&] { return set->IsPreliminaryDone(); })) << "the preliminary scan";
    set->PostMessage(VOBSCAN_CMD_FULL, 0);
    // A cursor of 28 means the full scan walked past VOBUs 25 to 27 without scanning them again.
    ASSERT_TRUE(kxtest::WaitUntil([&] { return set->GetVobuCursor() == 28u && set->GetScanState() == VOBSCAN_IDLE; }))
        << "the full scan";
    CVobData* sets[] = {set.get()};
    EXPECT_TRUE(IsFullScanComplete(sets, 1)) << "VOBU scanned last: " << set->GetLastScannedVobu();
    // The full scan's last real scan was VOBU 24; 27 comes from the rule applied once the cursor
    // passes the end.
    EXPECT_EQ(set->GetLastScannedVobu(), 27);
}

TEST(VobScan, PauseAnswersBetweenUnitsAndTheFullScanGoesOnFromItsCursor)
{
    VobBuilder vob;
    for (int v = 0; v < 3000; ++v)
    {
        vob.Nav(1, 1);
        vob.Pes(0xC0);
    }
    auto set = MemorySet(vob);
    set->PostMessage(VOBSCAN_CMD_FULL, 0);
    // The state is FULL already, so neither the cursor nor the file advice is touched again.
    set->PostMessage(VOBSCAN_CMD_FULL, 0); // a second request changes nothing
    // Pause has the value of the stop command; once it returns the state must have left FULL.
    set->Pause();
    EXPECT_NE(set->GetScanState(), VOBSCAN_FULL);
    // The cursor must not move while the scan is stopped.
    uint32_t cursor = set->GetVobuCursor();
    for (int i = 0; i < 20; ++i)
        kx::SleepMilliseconds(1);
    EXPECT_EQ(set->GetVobuCursor(), cursor);

    // The new request goes on from the cursor; each record ending with exactly one audio pack
    // shows no VOBU was counted twice.
    set->PostMessage(VOBSCAN_CMD_FULL, 0);
    CVobData* sets[] = {set.get()};
    ASSERT_TRUE(kxtest::WaitUntil([&] { return IsFullScanComplete(sets, 1) && set->GetScanState() == VOBSCAN_IDLE; }));
    EXPECT_EQ(set->GetVobuCursor(), 3000u);
    {
        kx::ScopedLock lock(set->GetLock());
        for (int32_t i = 0; i < 3000; ++i)
            ASSERT_EQ(set->GetScanRecords()[i].audio[0], 1) << i;
    }
    set->Stop();
    EXPECT_FALSE(set->IsRunning());
}

TEST(VobScan, SchedulerScansOneSetAtATimeInRegistrationOrder)
{
    kxtest::ScratchFolder folder;
    std::vector<CVobData*> sets;
    for (int k = 0; k < 3; ++k)
    {
        VobBuilder vob;
        for (int c = 0; c < 150; ++c)
        {
            // Each VOBU gets its own second Nav argument, since c stays below 200.
            vob.Nav(1, BYTE(1 + c % 200));
            vob.Pes(0xC0);
            vob.Pes(0xE0);
        }
        std::string path = folder.File("ORDER" + std::to_string(k) + ".VOB");
        ASSERT_TRUE(kxtest::WriteFile(path, vob.bytes.data(), vob.bytes.size()));
        RecordingLog log;
        CVobData* set = new CVobData(log, nullptr, path.c_str(), nullptr);
        ASSERT_TRUE(set->IsUsable()) << log.Dump();
        sets.push_back(set);
    }
    // Registering hands the sets to the scheduler, which starts their preliminary scans in order.
    for (CVobData* set : sets)
        RegisterVobData(set);

    bool ordered = true;
    ASSERT_TRUE(kxtest::WaitUntil(
        [&]
        {
            // Later sets first: a set seen started or done means every earlier set
            // was done before it started, so it is still done when read afterwards.
            bool laterStarted = false;
            for (size_t k = sets.size(); k-- > 0;)
            {
                bool done = sets[k]->IsPreliminaryDone();
                if (laterStarted && !done)
                    ordered = false;
                laterStarted |= done || sets[k]->GetScanState() != VOBSCAN_IDLE;
            }
            return IsPreliminaryScanDone(sets.data(), uint32_t(sets.size()));
        }));
    EXPECT_TRUE(ordered);
    // After their scans the sets are purged, and none may remain in the registry.
    PurgeUnusedVobData();
    for (uint32_t i = 0; i < GetVobDataCount(); ++i)
        for (CVobData* set : sets)
            EXPECT_NE(GetVobDataAt(i), set);
}

void ExitWithWhetherTheSetIsStillRegistered()
{
    // _Exit ends the process at once, running no further exit handlers: code 0 only if the
    // registry still holds the one set when this handler runs.
    std::_Exit(GetVobDataCount() == 1 ? 0 : 1);
}

// Looked at in a process of its own, where no set was registered yet. The
// scheduler built before the program starts goes at exit after what the
// running program registers for its exit, and the sets it deletes with it.
TEST(VobScanScheduler, BuiltBeforeTheProgramStarts)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the death test in a fresh process of the test binary, where only
    // the static initialiser has built the scheduler; the old style is put back afterwards.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is registered after the scheduler was built, so it runs before the scheduler is
    // destroyed; std::exit(2) starts the exit, and code 0 shows the set was still registered then.
    EXPECT_EXIT(
        {
            std::atexit(ExitWithWhetherTheSetIsStillRegistered);
            VobBuilder vob;
            vob.Nav(1, 1);
            vob.Pes(0xE0);
            RecordingLog log;
            RegisterVobData(new CVobData(log, "exit", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr));
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
