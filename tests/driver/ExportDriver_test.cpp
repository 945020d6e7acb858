// End-to-end round trips through kx_export_driver: every fixture disc is
// imported and exported unchanged, then the VOB data, the decoded video and
// a second import of the export are compared with the source; the edits of
// the driver are exported and read back with kx_ifodump.

#include "DVD/source/DVD.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/Menu.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VobData.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MemoryProjectStream.h"
#include "tests/support/MultiAngleDiscTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <regex>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const size_t kSector = 2048;

std::string Driver()
{
    const char* path = std::getenv("KX_EXPORT_DRIVER");
    return path ? std::string(path) : std::string();
}

// Runs a command; its standard output lands in a file whose text is
// answered in output. Answers the exit status.
int RunCommand(const std::string& command, const std::string& outputFile, std::string& output)
{
    const int status = std::system((command + " > '" + outputFile + "' 2>&1").c_str());
    output.clear();
    if (std::FILE* f = std::fopen(outputFile.c_str(), "rb"))
    {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            output.append(buf, n);
        std::fclose(f);
    }
    return status;
}

bool Exists(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
    {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// The VOB files of one domain of a VIDEO_TS folder, in order.
std::vector<std::string> DomainFiles(const std::string& videoTs, int vts, bool menu)
{
    std::vector<std::string> files;
    char name[32];
    if (menu)
    {
        if (vts == 0)
            std::snprintf(name, sizeof name, "VIDEO_TS.VOB");
        else
            std::snprintf(name, sizeof name, "VTS_%02d_0.VOB", vts);
        if (Exists(videoTs + "/" + name))
            files.push_back(videoTs + "/" + name);
        return files;
    }
    for (int k = 1; k <= 9; ++k)
    {
        std::snprintf(name, sizeof name, "VTS_%02d_%d.VOB", vts, k);
        if (!Exists(videoTs + "/" + name))
            break;
        files.push_back(videoTs + "/" + name);
    }
    return files;
}

std::vector<unsigned char> Concat(const std::vector<std::string>& files)
{
    std::vector<unsigned char> all;
    for (const std::string& f : files)
    {
        std::vector<unsigned char> part = ReadAll(f);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Removes an exported folder and its files (a scratch folder removes only
// its own files).
void RemoveExport(const std::string& folder)
{
    std::vector<std::string> names;
    kx::ListFiles(folder, names);
    for (const std::string& name : names)
        kx::RemoveFile(kx::JoinPath(folder, name));
    kx::RemoveFolder(folder);
}

bool IsNavPack(const unsigned char* s)
{
    return s[14] == 0 && s[15] == 0 && s[16] == 1 && s[17] == 0xBB;
}

class ExportRoundTrip : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ExportRoundTrip, AnUnchangedDiscComesBackTheSame)
{
    KX_REQUIRE_FIXTURE(dir, GetParam());
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    const std::string source = dir + "/VIDEO_TS";
    const std::string out = scratch.File("VIDEO_TS");
    std::string log;
    ASSERT_EQ(RunCommand("'" + Driver() + "' '" + source + "' --export '" + out + "'", scratch.File("export.txt"), log),
              0)
        << log;
    EXPECT_NE(log.find("write: ok"), std::string::npos) << log;

    // Every domain: the same sectors, NAV packs that know their new place.
    int domains = 0;
    for (int vts = 0; vts <= 99; ++vts)
    {
        for (bool menu : {true, false})
        {
            if (vts == 0 && !menu)
                continue;
            std::vector<std::string> sourceFiles = DomainFiles(source, vts, menu);
            if (sourceFiles.empty())
                continue;
            ++domains;
            SCOPED_TRACE("vts " + std::to_string(vts) + (menu ? " menu" : " titles"));
            std::vector<unsigned char> a = Concat(sourceFiles);
            std::vector<unsigned char> b = Concat(DomainFiles(out, vts, menu));
            ASSERT_EQ(a.size(), b.size());
            for (size_t s = 0; s < a.size() / kSector; ++s)
            {
                const unsigned char* pa = a.data() + s * kSector;
                const unsigned char* pb = b.data() + s * kSector;
                if (IsNavPack(pa))
                {
                    PciPacket pci;
                    pci.ReadFromSector(pb);
                    EXPECT_EQ(pci.GetNvPckLbn(), s);
                }
                else
                    EXPECT_EQ(0, std::memcmp(pa, pb, kSector)) << "sector " << s;
            }
        }
    }
    EXPECT_GE(domains, 1);

    // The decoded video of the first title set's titles.
    std::string md5a, md5b;
    auto concat = [](const std::vector<std::string>& files)
    {
        std::string list = "concat:";
        for (size_t i = 0; i < files.size(); ++i)
            list += (i ? "|" : "") + files[i];
        return list;
    };
    if (RunCommand("ffmpeg -version", scratch.File("v.txt"), md5a) == 0)
    {
        ASSERT_EQ(
            RunCommand("ffmpeg -v error -i '" + concat(DomainFiles(source, 1, false)) + "' -map 0:v -f framemd5 -",
                       scratch.File("a.md5"), md5a),
            0);
        ASSERT_EQ(RunCommand("ffmpeg -v error -i '" + concat(DomainFiles(out, 1, false)) + "' -map 0:v -f framemd5 -",
                             scratch.File("b.md5"), md5b),
                  0);
        EXPECT_FALSE(md5a.empty());
        EXPECT_EQ(md5a, md5b);
    }

    // The export imports again without any repair.
    ASSERT_EQ(RunCommand("'" + Driver() + "' '" + out + "'", scratch.File("reimport.txt"), log), 0) << log;
    EXPECT_EQ(log.find("warning"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExportRoundTrip, ::testing::Values("pal1", "pal1split", "ntscmenu", "twovts"));

// ffmpeg's input that reads a list of VOB files as one stream.
std::string ConcatInput(const std::vector<std::string>& files)
{
    std::string list = "concat:";
    for (size_t i = 0; i < files.size(); ++i)
        list += (i ? "|" : "") + files[i];
    return list;
}

// The decoded pictures (4:2:0, each frame as it was decoded, none repeated
// to fill gaps in time) of a list of VOB files, or "" when ffmpeg is not
// there.
std::string DecodeFrames(const std::vector<std::string>& files, const kxtest::ScratchFolder& scratch)
{
    const std::string list = ConcatInput(files);
    std::string luma;
    if (RunCommand("ffmpeg -version", scratch.File("v.txt"), luma) != 0)
        return std::string();
    RunCommand("ffmpeg -v error -i '" + list + "' -map 0:v -vsync passthrough -f rawvideo -pix_fmt yuv420p -",
               scratch.File("frames.raw"), luma);
    return luma;
}

// The MD5 of the pictures DecodeFrames would give, hashed by ffmpeg as it
// decodes (a title set's pictures fill hundreds of megabytes), or "" when
// ffmpeg is not there.
std::string HashFrames(const std::vector<std::string>& files, const kxtest::ScratchFolder& scratch)
{
    std::string hash;
    if (RunCommand("ffmpeg -v error -i '" + ConcatInput(files) +
                       "' -map 0:v -vsync passthrough -pix_fmt yuv420p -f hash -hash md5 -",
                   scratch.File("frames.md5"), hash) != 0 ||
        hash.rfind("MD5=", 0) != 0)
        return std::string();
    return hash;
}

// The number of frames ffmpeg decodes from a list of VOB files.
size_t CountFrames(const std::vector<std::string>& files, const kxtest::ScratchFolder& scratch)
{
    const std::string list = ConcatInput(files);
    std::string md5;
    RunCommand("ffmpeg -v error -i '" + list + "' -map 0:v -vsync passthrough -f framemd5 -",
               scratch.File("frames.md5"), md5);
    size_t frames = 0;
    for (size_t line = 0; line < md5.size(); line = md5.find('\n', line) + 1)
    {
        if (md5[line] != '#')
            ++frames;
        if (md5.find('\n', line) == std::string::npos)
            break;
    }
    return frames;
}

// Every cell of the title hidden: the export decodes as one black frame
// (Y = 16) per cell, the length of the blank stock cell; cut cells decode to
// fewer frames than their source.
TEST(ExportEdits, HiddenCellsDecodeBlackAndCutCellsShorter)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    kxtest::ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    const std::string source = dir + "/VIDEO_TS";
    const std::string hidden = scratch.File("hidden");
    const std::string cut = scratch.File("cut");
    std::string log;
    ASSERT_EQ(RunCommand("'" + Driver() + "' '" + source +
                             "' --edit hide:vts1:0 --edit hide:vts1:1 --edit hide:vts1:2" + " --export '" + hidden +
                             "'",
                         scratch.File("hidden.txt"), log),
              0)
        << log;
    ASSERT_EQ(RunCommand("'" + Driver() + "' '" + source +
                             "' --edit cutfrom:vts1:0:0 --edit cutto:vts1:2:2 --export '" + cut + "'",
                         scratch.File("cut.txt"), log),
              0)
        << log;

    const size_t luma = 720 * 576;
    const size_t frame = luma * 3 / 2;
    const std::string blank = DecodeFrames(DomainFiles(hidden, 1, false), scratch);
    if (blank.empty())
        GTEST_SKIP() << "ffmpeg is not available";
    ASSERT_EQ(blank.size(), 3 * frame);
    size_t off = 0;
    for (size_t f = 0; f < 3; ++f)
        for (size_t i = 0; i < luma; ++i)
            if (static_cast<unsigned char>(blank[f * frame + i]) != 16)
                ++off;
    EXPECT_EQ(off, 0u);

    const size_t full = CountFrames(DomainFiles(source, 1, false), scratch);
    const size_t shorter = CountFrames(DomainFiles(cut, 1, false), scratch);
    EXPECT_GT(shorter, 0u);
    EXPECT_LT(shorter, full);

    for (const std::string& folder : {hidden, cut})
        RemoveExport(folder);
}

// ---- Disc-wide operations, merge and the validator through the driver ----------------

// Runs the driver with the arguments; answers its exit code (-1 when it did
// not exit normally) and its output in log.
int RunDriver(const std::string& arguments, const kxtest::ScratchFolder& scratch, std::string& log)
{
    const int status = RunCommand("'" + Driver() + "' " + arguments, scratch.File("driver.txt"), log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stores a disc as a project file.
bool StoreProjectFile(CDvd& dvd, const std::string& path)
{
    kxtest::RecordingLog log;
    kxtest::MemoryProjectWriter writer;
    if (!dvd.Store(log, writer, nullptr))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool bWritten = std::fwrite(writer.bytes.data(), 1, writer.bytes.size(), f) == writer.bytes.size();
    return std::fclose(f) == 0 && bWritten;
}

// The disc of a fixture, read in this process.
struct FixtureDisc
{
    explicit FixtureDisc(const std::string& dir) { ok = dvd.Read(log, (dir + "/VIDEO_TS").c_str(), nullptr); }
    kxtest::RecordingLog log;
    CDvd dvd;
    bool ok = false;
};

// The file names of an exported folder, sorted.
std::vector<std::string> SortedFiles(const std::string& folder)
{
    std::vector<std::string> names;
    kx::ListFiles(folder, names);
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of two exports has the same bytes.
void ExpectSameExport(const std::string& a, const std::string& b)
{
    const std::vector<std::string> names = SortedFiles(a);
    EXPECT_EQ(names, SortedFiles(b));
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_TRUE(ReadAll(a + "/" + name) == ReadAll(b + "/" + name)) << name;
}

// The commands of one kind of a PGC in kx_ifodump's record form, in order.
std::vector<std::string> CommandBytes(const std::vector<kxtest::IfoRecord>& records,
                                      const std::vector<std::pair<std::string, std::string>>& place)
{
    std::vector<std::string> bytes;
    for (const kxtest::IfoRecord& r : kxtest::Select(records, "cmd", place))
        bytes.push_back(r.Get("bytes"));
    return bytes;
}

std::vector<unsigned char> HexBytes(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

TEST(DriverOperations, EnableUopsOnAStoredProjectThatProhibitsOperations)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    KX_REQUIRE_IFODUMP();
    kxtest::ScratchFolder scratch;
    FixtureDisc disc(dir);
    ASSERT_TRUE(disc.ok);
    disc.dvd.ModifyUops(0, 0x00FFF800);
    const std::string project = scratch.File("uops.kxp");
    ASSERT_TRUE(StoreProjectFile(disc.dvd, project));
    const std::string plain = scratch.File("plain");
    const std::string enabled = scratch.File("enabled");
    std::string log;
    ASSERT_EQ(RunDriver("--load '" + project + "' --export '" + plain + "'", scratch, log), 0) << log;
    ASSERT_EQ(RunDriver("--load '" + project + "' --op enable-uops --export '" + enabled + "'", scratch, log), 0)
        << log;

    auto prohibited = [](const std::vector<kxtest::IfoRecord>& records, const char* kind)
    {
        size_t count = 0;
        for (const kxtest::IfoRecord& r : kxtest::Select(records, kind))
            count += r.Num("uops") != 0;
        return count;
    };
    const auto plainIfo = kxtest::IfoDump(plain);
    const auto plainNav = kxtest::IfoDump(plain, true);
    EXPECT_EQ(prohibited(plainIfo, "pgc"), kxtest::Select(plainIfo, "pgc").size());
    EXPECT_GT(prohibited(plainNav, "nav"), 0u);
    const auto enabledIfo = kxtest::IfoDump(enabled);
    const auto enabledNav = kxtest::IfoDump(enabled, true);
    EXPECT_GE(kxtest::Select(enabledIfo, "pgc").size(), 8u);
    EXPECT_EQ(prohibited(enabledIfo, "pgc"), 0u);
    EXPECT_GT(kxtest::Select(enabledNav, "nav").size(), 0u);
    EXPECT_EQ(prohibited(enabledNav, "nav"), 0u);
    RemoveExport(plain);
    RemoveExport(enabled);
}

TEST(DriverOperations, RemoveParentalDropsTheTableAndTheLevelChanges)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    KX_REQUIRE_IFODUMP();
    kxtest::ScratchFolder scratch;
    FixtureDisc disc(dir);
    ASSERT_TRUE(disc.ok);
    // No fixture maker writes parental management: a table for one country
    // and a SetTmpPML 4 (then goto line 1) in the VMG menu.
    CParentalRecord* pRecord = new CParentalRecord;
    pRecord->nCountry = uint16_t('U' << 8 | 'S');
    for (int level = 0; level < 8; ++level)
        pRecord->masks[level] = 0xFFFF;
    disc.dvd.GetVmg().GetParentalRecords().Add(pRecord);
    const BYTE setLevel[8] = {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01};
    disc.dvd.GetVmg().GetLanguageUnits().GetUnit(0)->GetPgc(0)->m_preCommands.Add(setLevel);
    const std::string project = scratch.File("parental.kxp");
    ASSERT_TRUE(StoreProjectFile(disc.dvd, project));
    const std::string plain = scratch.File("plain");
    const std::string removed = scratch.File("removed");
    std::string log;
    ASSERT_EQ(RunDriver("--load '" + project + "' --export '" + plain + "'", scratch, log), 0) << log;
    ASSERT_EQ(RunDriver("--load '" + project + "' --op remove-parental --export '" + removed + "'", scratch, log), 0)
        << log;
    EXPECT_NE(log.find("op: has-parental: false"), std::string::npos) << log;

    auto levelChanges = [](const std::vector<kxtest::IfoRecord>& records)
    {
        size_t count = 0;
        for (const kxtest::IfoRecord& r : kxtest::Select(records, "cmd"))
            count += r.Get("bytes").compare(0, 4, "0003") == 0;
        return count;
    };
    const auto plainIfo = kxtest::IfoDump(plain);
    EXPECT_EQ(kxtest::Select(plainIfo, "vmg")[0].Num("ptl"), 1);
    EXPECT_EQ(kxtest::Select(plainIfo, "vmg")[0].Num("ptl_countries"), 1);
    EXPECT_EQ(levelChanges(plainIfo), 1u);
    const auto removedIfo = kxtest::IfoDump(removed);
    EXPECT_EQ(kxtest::Select(removedIfo, "vmg")[0].Num("ptl"), 0);
    EXPECT_EQ(levelChanges(removedIfo), 0u);
    // The level change became its goto.
    const std::vector<std::string> pre =
        CommandBytes(removedIfo, {{"dom", "vmgm"}, {"lu", "1"}, {"pgc", "1"}, {"kind", "pre"}});
    ASSERT_FALSE(pre.empty());
    EXPECT_EQ(pre.back(), "0001000000000001");
    RemoveExport(plain);
    RemoveExport(removed);
}

// The highlight records of a navigation dump without the VOBU number.
std::multiset<std::string> Buttons(const std::vector<kxtest::IfoRecord>& nav)
{
    std::multiset<std::string> buttons;
    for (const kxtest::IfoRecord& r : kxtest::Select(nav, "btn"))
    {
        std::string text = r.Get("dom") + r.Get("vts");
        for (const auto& field : r.fields)
            if (field.first != "n")
                text += " " + field.first + "=" + field.second;
        buttons.insert(text);
    }
    return buttons;
}

// The luma of the pictures ffmpeg decodes from sectors of a VOB file.
std::string DecodeSectors(const std::string& vob, long long first, long long last, const kxtest::ScratchFolder& scratch)
{
    const std::vector<unsigned char> all = ReadAll(vob);
    const std::string part = scratch.File("part.vob");
    if (std::FILE* f = std::fopen(part.c_str(), "wb"))
    {
        std::fwrite(all.data() + first * kSector, 1, size_t(last - first + 1) * kSector, f);
        std::fclose(f);
    }
    return DecodeFrames({part}, scratch);
}

TEST(DriverOperations, MenuTransitionsAndStillMenus)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    KX_REQUIRE_IFODUMP();
    kxtest::ScratchFolder scratch;
    const std::string source = dir + "/VIDEO_TS";
    const std::string hidden = scratch.File("hidden");
    const std::string still = scratch.File("still");
    std::string log;
    ASSERT_EQ(RunDriver("'" + source + "' --op hide-transitions --export '" + hidden + "'", scratch, log), 0) << log;
    ASSERT_EQ(RunDriver("'" + source + "' --op menus-to-still --export '" + still + "'", scratch, log), 0) << log;
    const std::multiset<std::string> sourceButtons = Buttons(kxtest::IfoDump(dir, true));
    EXPECT_GE(sourceButtons.size(), 3u);
    const size_t luma = 720 * 480;
    const size_t frame = luma * 3 / 2;
    for (const std::string& out : {hidden, still})
    {
        SCOPED_TRACE(out);
        const auto ifo = kxtest::IfoDump(out);
        // The menus with buttons keep them, commands and all.
        EXPECT_EQ(Buttons(kxtest::IfoDump(out, true)), sourceButtons);
        // The French unit's still without buttons plays a blank.
        const auto blank = kxtest::Select(ifo, "cell", {{"dom", "vtsm"}, {"lu", "2"}, {"pgc", "2"}});
        ASSERT_EQ(blank.size(), 1u);
        const std::string pictures =
            DecodeSectors(out + "/VTS_01_0.VOB", blank[0].Num("first"), blank[0].Num("last"), scratch);
        if (pictures.empty())
            GTEST_SKIP() << "ffmpeg is not available";
        ASSERT_EQ(pictures.size() % frame, 0u);
        size_t off = 0;
        for (size_t f = 0; f < pictures.size() / frame; ++f)
            for (size_t i = 0; i < luma; ++i)
                off += static_cast<unsigned char>(pictures[f * frame + i]) != 16;
        EXPECT_EQ(off, 0u);
    }
    // Every menu with buttons is one still picture.
    const auto ifo = kxtest::IfoDump(still);
    for (const auto& place :
         std::vector<std::pair<std::string, std::string>>{{"vmgm", "1"}, {"vtsm", "1"}, {"vtsm", "2"}})
    {
        const auto cells = kxtest::Select(ifo, "cell", {{"dom", place.first}, {"lu", place.second}, {"pgc", "1"}});
        ASSERT_EQ(cells.size(), 1u);
        const std::string vob = still + (place.first == "vmgm" ? "/VIDEO_TS.VOB" : "/VTS_01_0.VOB");
        const std::string pictures = DecodeSectors(vob, cells[0].Num("first"), cells[0].Num("last"), scratch);
        EXPECT_EQ(pictures.size(), frame) << place.first << " " << place.second;
    }
    RemoveExport(hidden);
    RemoveExport(still);
}

TEST(DriverOperations, BypassOnADiscWithoutHiddenBlocksChangesNoByte)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    const std::string source = dir + "/VIDEO_TS";
    const std::string plain = scratch.File("plain");
    const std::string bypassed = scratch.File("bypassed");
    std::string log;
    ASSERT_EQ(RunDriver("'" + source + "' --export '" + plain + "'", scratch, log), 0) << log;
    ASSERT_EQ(RunDriver("'" + source + "' --op bypass-hidden --export '" + bypassed + "'", scratch, log), 0) << log;
    EXPECT_NE(log.find("op: bypass-hidden: false"), std::string::npos) << log;
    ExpectSameExport(plain, bypassed);
    RemoveExport(plain);
    RemoveExport(bypassed);
}

TEST(DriverValidate, BrokenReferencesArePrintedAndFail)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::ScratchFolder scratch;
    std::string log;
    ASSERT_EQ(RunDriver("'" + dir + "/VIDEO_TS' --validate", scratch, log), 0) << log;
    EXPECT_NE(log.find("validate: 0 messages"), std::string::npos) << log;

    FixtureDisc disc(dir);
    ASSERT_TRUE(disc.ok);
    disc.dvd.GetVts(0)->GetPgcTable().GetPgc(1)->GetCell(0)->m_nCellCommand = 4;
    disc.dvd.GetVts(0)->GetPgcTable().GetPgc(0)->m_wNextPgc = 9;
    const std::string project = scratch.File("broken.kxp");
    ASSERT_TRUE(StoreProjectFile(disc.dvd, project));
    ASSERT_EQ(RunDriver("--load '" + project + "' --validate", scratch, log), 1) << log;
    EXPECT_NE(log.find("\nVTS 1/PGCs/PGC 1:NextPgc >> Invalid NextPGC destination\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nVTS 1/PGCs/PGC 2/ c1 >> Reference to Cell Command 4 while there are only 1 Cell "
                       "Commands(s).\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("validate: 2 messages"), std::string::npos) << log;
}

TEST(DriverMerge, RefusedMergesPrintTheCheckAndFail)
{
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    KX_REQUIRE_FIXTURE(twovts, "twovts");
    kxtest::ScratchFolder scratch;
    std::string log;
    EXPECT_EQ(RunDriver("'" + pal1 + "/VIDEO_TS' --merge '" + twovts + "' --merge '" + pal1 + "'", scratch, log), 1);
    EXPECT_NE(log.find("merge: Select two disks for merger.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("merge: failed"), std::string::npos) << log;
}

// The validator's messages of a driver run, without their paths. (A merge
// copies the VMG menus into every language that a title set's menus have, so
// a source message may come back once per language.)
std::set<std::string> ValidatorTexts(const std::string& log)
{
    std::set<std::string> texts;
    for (size_t line = 0; line < log.size();)
    {
        size_t end = log.find('\n', line);
        if (end == std::string::npos)
            end = log.size();
        std::string text = log.substr(line, end - line);
        const size_t arrow = text.find(" >> ");
        // A warning of the export names where it was reported; the same
        // message of --validate does not.
        const size_t location = text.rfind(" @");
        if (arrow != std::string::npos && location != std::string::npos && location > arrow)
            text.erase(location);
        if (arrow != std::string::npos)
            texts.insert(text.substr(arrow));
        line = end + 1;
    }
    return texts;
}

class DriverMerge : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(DriverMerge, MergedDiscPlaysBothSourcesFromItsChooser)
{
    KX_REQUIRE_FIXTURE(first, GetParam().first);
    KX_REQUIRE_FIXTURE(second, GetParam().second);
    KX_REQUIRE_IFODUMP();
    kxtest::ScratchFolder scratch;
    const std::string merged = scratch.File("merged");
    const std::string again = scratch.File("again");
    const std::string project = scratch.File("merged.kxp");
    std::string log;
    ASSERT_EQ(RunDriver("'" + first + "/VIDEO_TS' --merge '" + second + "' --store '" + project + "' --export '" +
                            merged + "'",
                        scratch, log),
              0)
        << log;
    const auto a = kxtest::IfoDump(first);
    const auto b = kxtest::IfoDump(second);
    const auto m = kxtest::IfoDump(merged);
    const kxtest::IfoRecord va = kxtest::Select(a, "vmg")[0];
    const kxtest::IfoRecord vb = kxtest::Select(b, "vmg")[0];
    const kxtest::IfoRecord vm = kxtest::Select(m, "vmg")[0];
    const long long n = va.Num("vts_count") + vb.Num("vts_count") + 1;
    ASSERT_EQ(vm.Num("vts_count"), n);
    ASSERT_EQ(vm.Num("titles"), va.Num("titles") + vb.Num("titles") + 1);
    const auto last = kxtest::Select(m, "title", {{"n", std::to_string(vm.Num("titles"))}});
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].Num("vts"), n);
    EXPECT_EQ(last[0].Num("ttn"), 1);
    const std::string vtsN = std::to_string(n);
    const auto titlePgcs = kxtest::Select(m, "pgc", {{"dom", "vts"}, {"vts", vtsN}});
    ASSERT_EQ(titlePgcs.size(), 1u);
    EXPECT_EQ(titlePgcs[0].Num("programs"), 1);
    EXPECT_EQ(kxtest::Select(m, "ptt", {{"vts", vtsN}}).size(), 1u);

    // First Play: Jump VMG PGC x + 1, whose one command starts the root menu
    // of title set n.
    const std::vector<std::string> fp = CommandBytes(m, {{"dom", "fp"}, {"kind", "pre"}});
    ASSERT_EQ(fp.size(), 1u);
    const CNavCommand jump = CNavCommand::FromBytes(DVDDOMAIN_FIRST_PLAY, HexBytes(fp[0]).data());
    ASSERT_EQ(jump.GetInstruction().GetCode(), NAV_JUMP_VMG_PGC);
    const std::string x1 = std::to_string(jump.GetInstruction().GetParam(0));
    const std::vector<std::string> start =
        CommandBytes(m, {{"dom", "vmgm"}, {"lu", "1"}, {"pgc", x1}, {"kind", "pre"}});
    ASSERT_EQ(start.size(), 1u);
    const CNavCommand root = CNavCommand::FromBytes(DVDDOMAIN_VMG_MENU, HexBytes(start[0]).data());
    EXPECT_EQ(root.GetInstruction().GetCode(), NAV_JUMP_VTS_MENU);
    EXPECT_EQ(root.GetInstruction().GetParam(0), n);
    EXPECT_EQ(root.GetInstruction().GetParam(1), 3);
    EXPECT_EQ(root.GetInstruction().GetParam(2), 1);

    // The chooser: registers cleared, then the highlighted button picks the
    // disc.
    std::vector<std::string> pre;
    for (int r = 0; r < 16; ++r)
        pre.push_back(std::string("53000000000") + "0123456789abcdef"[r] + "0000");
    pre.push_back("5400000000000000");
    EXPECT_EQ(CommandBytes(m, {{"dom", "vtsm"}, {"vts", vtsN}, {"lu", "1"}, {"pgc", "1"}, {"kind", "pre"}}), pre);
    const std::vector<std::string> post =
        CommandBytes(m, {{"dom", "vtsm"}, {"vts", vtsN}, {"lu", "1"}, {"pgc", "1"}, {"kind", "post"}});
    ASSERT_EQ(post.size(), 6u);
    EXPECT_EQ(post[0], "6100000000880000");
    EXPECT_EQ(post[1], "00b1000004000005");
    EXPECT_EQ(post[2], "5300000000000000");
    EXPECT_EQ(post[4], "5300000000000000");
    const CNavCommand disc1 = CNavCommand::FromBytes(DVDDOMAIN_VTS_MENU, HexBytes(post[3]).data());
    const CNavCommand disc2 = CNavCommand::FromBytes(DVDDOMAIN_VTS_MENU, HexBytes(post[5]).data());
    ASSERT_EQ(disc1.GetInstruction().GetCode(), NAV_JUMP_VMG_PGC);
    ASSERT_EQ(disc2.GetInstruction().GetCode(), NAV_JUMP_VMG_PGC);
    // Button 2's path ends at disc 2's former First Play.
    const std::vector<std::string> former = CommandBytes(
        m,
        {{"dom", "vmgm"}, {"lu", "1"}, {"pgc", std::to_string(disc2.GetInstruction().GetParam(0))}, {"kind", "pre"}});
    EXPECT_EQ(former.size(), CommandBytes(b, {{"dom", "fp"}, {"kind", "pre"}}).size());
    const auto buttons = kxtest::Select(kxtest::IfoDump(merged, true), "btn", {{"dom", "vtsm"}, {"vts", vtsN}});
    ASSERT_GE(buttons.size(), 2u);
    for (const kxtest::IfoRecord& button : buttons)
    {
        EXPECT_LE(button.Num("b"), 2);
        EXPECT_EQ(button.Get("cmd"), "200100000000000d");
    }

    // Every title set plays the frames of its source.
    std::vector<std::pair<std::string, int>> sources;
    for (int v = 1; v <= va.Num("vts_count"); ++v)
        sources.emplace_back(first, v);
    for (int v = 1; v <= vb.Num("vts_count"); ++v)
        sources.emplace_back(second, v);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const std::string from =
            HashFrames(DomainFiles(sources[i].first + "/VIDEO_TS", sources[i].second, false), scratch);
        if (from.empty())
            break;
        EXPECT_EQ(from, HashFrames(DomainFiles(merged, int(i + 1), false), scratch)) << "title set " << i + 1;
    }

    // No validator message beyond those of the sources.
    std::string logA, logB, logM;
    RunDriver("'" + first + "/VIDEO_TS' --validate", scratch, logA);
    RunDriver("'" + second + "/VIDEO_TS' --validate", scratch, logB);
    RunDriver("--load '" + project + "' --validate --export '" + again + "'", scratch, logM);
    std::set<std::string> expected = ValidatorTexts(logA);
    const std::set<std::string> fromB = ValidatorTexts(logB);
    expected.insert(fromB.begin(), fromB.end());
    EXPECT_EQ(ValidatorTexts(logM), expected) << logM;
    // Stored and loaded, the merged disc exports the same bytes again.
    ExpectSameExport(merged, again);
    RemoveExport(merged);
    RemoveExport(again);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DriverMerge,
                         ::testing::Values(std::make_pair("pal1", "twovts"), std::make_pair("ntscmenu", "cmdtable")));

// The first cell kx_navwalk reports for a disc (after activating a button of
// the first title-set menu when button is not 0), or "" when it failed.
std::string FirstCell(const std::string& disc, int button, const kxtest::ScratchFolder& scratch)
{
    const char* walker = std::getenv("KX_NAVWALK");
    std::string output;
    if (walker == nullptr)
        return output;
    const std::string command =
        std::string("'") + walker + "' '" + disc + "'" + (button ? " " + std::to_string(button) : std::string());
    // libdvdnav talks on both streams; the answer is the line of the cell.
    size_t at = std::string::npos;
    if (RunCommand(command, scratch.File("walk.txt"), output) != 0 ||
        (at = output.rfind("cell dom=")) == std::string::npos)
        return std::string();
    return output.substr(at, output.find('\n', at) - at);
}

// A walker's cell line with its title-set number moved by delta (the VMG's 0
// stays).
std::string MoveTitleSet(const std::string& cell, int delta)
{
    const size_t at = cell.find(" vts=");
    if (at == std::string::npos)
        return cell;
    const size_t end = cell.find(' ', at + 5);
    const int vts = std::atoi(cell.substr(at + 5, end - at - 5).c_str());
    return cell.substr(0, at + 5) + std::to_string(vts ? vts + delta : 0) + cell.substr(end);
}

class DriverMergePlayback : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

// A player that starts the merged disc and activates button k of the chooser
// plays first the cell that disc k plays first on its own.
TEST_P(DriverMergePlayback, ChooserButtonPlaysWhatEachDiscPlaysFirst)
{
    KX_REQUIRE_FIXTURE(first, GetParam().first);
    KX_REQUIRE_FIXTURE(second, GetParam().second);
    KX_REQUIRE_IFODUMP();
    if (std::getenv("KX_NAVWALK") == nullptr)
        GTEST_SKIP() << "kx_navwalk is only built natively";
    kxtest::ScratchFolder scratch;
    const std::string merged = scratch.File("merged");
    std::string log;
    ASSERT_EQ(RunDriver("'" + first + "/VIDEO_TS' --merge '" + second + "' --export '" + merged + "'", scratch, log), 0)
        << log;
    const std::string alone1 = FirstCell(first, 0, scratch);
    const std::string alone2 = FirstCell(second, 0, scratch);
    ASSERT_FALSE(alone1.empty());
    ASSERT_FALSE(alone2.empty());
    const int a = int(kxtest::Select(kxtest::IfoDump(first), "vmg")[0].Num("vts_count"));
    EXPECT_EQ(FirstCell(merged, 1, scratch), alone1);
    EXPECT_EQ(FirstCell(merged, 2, scratch), MoveTitleSet(alone2, a));
    RemoveExport(merged);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DriverMergePlayback,
                         ::testing::Values(std::make_pair("pal1", "twovts"), std::make_pair("ntscmenu", "pal1")));

// ---- Driver switches and edits ----------------------------------------------------------

using kxtest::IfoRecord;
using kxtest::Select;

// Runs the driver with the arguments (already quoted where needed) in a
// scratch folder of its own; the exported folder is "out" there.
struct DriverRun
{
    kxtest::ScratchFolder scratch;
    std::string out = scratch.File("out");
    std::string log;
    int status = -1;

    bool Run(const std::string& arguments)
    {
        status = RunCommand("'" + Driver() + "' " + arguments, scratch.File("log.txt"), log);
        return status == 0;
    }
    std::vector<IfoRecord> Ifo() const { return kxtest::IfoDump(out); }

    ~DriverRun()
    {
        for (const std::string& folder : {out, scratch.File("VIDEO_TS")})
        {
            std::vector<std::string> names;
            kx::ListFiles(folder, names);
            for (const std::string& name : names)
                kx::RemoveFile(kx::JoinPath(folder, name));
            kx::RemoveFolder(folder);
        }
    }
};

// The comma-separated entries of a field.
std::vector<std::string> Entries(const std::string& list)
{
    std::vector<std::string> entries;
    std::stringstream in(list);
    std::string entry;
    while (std::getline(in, entry, ','))
        entries.push_back(entry);
    return entries;
}

// --help names every switch and every edit, each on a line of its own.
TEST(DriverSwitches, HelpListsEverySwitchAndEdit)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    DriverRun run;
    ASSERT_TRUE(run.Run("--help")) << run.log;
    for (const char* item : {"--load",          "--edit",
                             "--store",         "--export",
                             "--modified-only", "--no-ifo",
                             "--help",          "hide:",
                             "restore:",        "separate:",
                             "still:",          "split:",
                             "cutfrom:",        "cutto:",
                             "keepangle:",      "bypass:",
                             "disableaudio:",   "disablesubpicture:",
                             "deleteaudio:",    "deletesubpicture:",
                             "hideall:",        "restoreall:",
                             "stripangles:"})
    {
        EXPECT_NE(run.log.find(std::string("\n  ") + item), std::string::npos) << item << "\n" << run.log;
    }
}

// Given the folder that holds VIDEO_TS, the driver says it retries there and
// reads the disc; a project that holds a hidden block (a stock cell) stores
// and loads again, and exports the hidden cell.
TEST(DriverSwitches, ReadRetriesInVideoTsAndHiddenBlocksLoadFromAProject)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    KX_REQUIRE_IFODUMP();
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    DriverRun run;
    const std::string project = run.scratch.File("hidden.kxp");
    ASSERT_TRUE(run.Run("'" + dir + "' --edit hide:vts1:1 --store '" + project + "'")) << run.log;
    EXPECT_NE(run.log.find("read: retrying in " + dir + "/VIDEO_TS"), std::string::npos) << run.log;
    DriverRun loaded;
    ASSERT_TRUE(loaded.Run("--load '" + project + "' --export '" + loaded.out + "'")) << loaded.log;
    EXPECT_EQ(loaded.log.find("retrying"), std::string::npos) << loaded.log;

    const auto source = Select(kxtest::IfoDump(dir), "cell", {{"dom", "vts"}, {"vts", "1"}});
    const auto cells = Select(loaded.Ifo(), "cell", {{"dom", "vts"}, {"vts", "1"}});
    ASSERT_EQ(cells.size(), source.size());
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_LT(cells[1].Num("last") - cells[1].Num("first"), source[1].Num("last") - source[1].Num("first"));
    EXPECT_EQ(cells[0].Num("last") - cells[0].Num("first"), source[0].Num("last") - source[0].Num("first"));
}

// The packs of each stream of a VOB: the stream id of the first packet, the
// sub-stream byte with it for private stream 1 (0xBD80 AC-3 stream 0).
std::map<unsigned, size_t> StreamPacks(const std::vector<unsigned char>& vob)
{
    std::map<unsigned, size_t> packs;
    for (size_t at = 0; at + kSector <= vob.size(); at += kSector)
    {
        const unsigned char* p = vob.data() + at;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
            continue;
        const size_t packet = 14 + (p[13] & 7);
        unsigned id = p[packet + 3];
        if (id == 0xBD)
            id = 0xBD00 | p[packet + 9 + p[packet + 8]];
        ++packs[id];
    }
    return packs;
}

// The stream edits: a disabled track keeps its attributes but no PGC selects
// it; deleted tracks are gone from the attributes too. The packs of exactly
// the stream of that track leave the export, also where a track of another
// coding plays a stream of the same number (pal1: AC-3 and MPEG audio 0;
// twovts's second title set: LPCM and MPEG audio 0).
TEST(DriverSwitches, StreamEditsDisableOrDeleteTracks)
{
    KX_REQUIRE_IFODUMP();
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    struct Case
    {
        const char* fixture;
        int vts;
        const char* edit;
        long long audio, subpictures;   // tracks left in the attributes
        size_t audioOff, subpictureOff; // control entry that no longer selects a stream (99: none)
        unsigned dropped;               // the stream whose packs leave
    };
    const Case cases[] = {
        {"pal1", 1, "disableaudio:vts1:0", 2, 1, 0, 99, 0xBD80},
        {"pal1", 1, "disableaudio:vts1:1", 2, 1, 1, 99, 0xC0},
        {"pal1", 1, "deleteaudio:vts1:1", 1, 1, 1, 99, 0xC0},
        {"pal1", 1, "disablesubpicture:vts1:0", 2, 1, 99, 0, 0xBD20},
        {"pal1", 1, "deletesubpicture:vts1:0", 2, 0, 99, 0, 0xBD20},
        {"twovts", 2, "disableaudio:vts2:0", 2, 1, 0, 99, 0xBDA0},
        {"twovts", 2, "disableaudio:vts2:1", 2, 1, 1, 99, 0xC0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.edit);
        KX_REQUIRE_FIXTURE(dir, c.fixture);
        const std::string vts = std::to_string(c.vts);
        const auto sourceStreams = Select(kxtest::IfoDump(dir), "streams", {{"dom", "vts"}, {"vts", vts}});
        ASSERT_EQ(sourceStreams.size(), 1u);
        ASSERT_EQ(sourceStreams[0].Num("audio"), 2);
        DriverRun run;
        ASSERT_TRUE(run.Run("'" + dir + "/VIDEO_TS' --edit " + c.edit + " --export '" + run.out + "'")) << run.log;
        const auto records = run.Ifo();
        const auto streams = Select(records, "streams", {{"dom", "vts"}, {"vts", vts}});
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].Num("audio"), c.audio);
        EXPECT_EQ(streams[0].Num("subp"), c.subpictures);
        const auto pgcs = Select(records, "pgc", {{"dom", "vts"}, {"vts", vts}});
        ASSERT_FALSE(pgcs.empty());
        for (const IfoRecord& pgc : pgcs)
        {
            const auto audio = Entries(pgc.Get("audio_ctl"));
            const auto subpictures = Entries(pgc.Get("subp_ctl"));
            ASSERT_EQ(audio.size(), 8u);
            ASSERT_EQ(subpictures.size(), 32u);
            if (c.audioOff != 99)
            {
                EXPECT_EQ(std::strtoul(audio[c.audioOff].c_str(), nullptr, 16) & 0x8000, 0u);
                EXPECT_NE(std::strtoul(audio[1 - c.audioOff].c_str(), nullptr, 16) & 0x8000, 0u);
            }
            if (c.subpictureOff != 99)
            {
                EXPECT_EQ(std::strtoul(subpictures[c.subpictureOff].c_str(), nullptr, 16) & 0x80000000, 0u);
            }
        }
        const std::vector<unsigned char> source = Concat(DomainFiles(dir + "/VIDEO_TS", c.vts, false));
        const std::vector<unsigned char> out = Concat(DomainFiles(run.out, c.vts, false));
        std::map<unsigned, size_t> expected = StreamPacks(source);
        ASSERT_GT(expected[c.dropped], 0u);
        const size_t nDropped = expected[c.dropped];
        expected.erase(c.dropped);
        EXPECT_EQ(StreamPacks(out), expected);
        EXPECT_EQ(out.size(), source.size() - nDropped * kSector);
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << "invalid: " << r.Get("cause") << " " << r.Get("message");
    }
}

// Bypassing the VMG menu with its first button: the PGC that played it runs
// the button's command as the command of a blank cell.
TEST(DriverSwitches, BypassRunsTheButtonCommandInABlankCell)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    KX_REQUIRE_IFODUMP();
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    DriverRun run;
    ASSERT_TRUE(run.Run("'" + dir + "' --edit bypass:vmgm:0:0 --export '" + run.out + "'")) << run.log;
    const auto records = run.Ifo();
    const auto cells = Select(records, "cell", {{"dom", "vmgm"}, {"pgc", "1"}});
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].Num("cmd"), 1);
    const auto commands = Select(records, "cmd", {{"dom", "vmgm"}, {"pgc", "1"}, {"kind", "cell"}});
    ASSERT_EQ(commands.size(), 1u);
    const auto buttons = Select(kxtest::IfoDump(dir, true), "btn", {{"dom", "vmgm"}, {"b", "1"}});
    ASSERT_FALSE(buttons.empty());
    // The button's link, with button 1 to highlight (bits 15-10 of the last
    // word).
    std::string expected = buttons[0].Get("cmd");
    ASSERT_EQ(expected.size(), 16u);
    EXPECT_EQ(commands[0].Get("bytes").substr(0, 12), expected.substr(0, 12));
    EXPECT_EQ(std::strtoul(commands[0].Get("bytes").substr(12).c_str(), nullptr, 16) >> 10, 1u);
    EXPECT_LT(Concat(DomainFiles(run.out, 0, true)).size(), Concat(DomainFiles(dir + "/VIDEO_TS", 0, true)).size());
}

// hideall and restoreall, for a domain and for one PGC: hidden, every cell is
// a blank one of the same length; restored, the cells are those of the
// source.
TEST(DriverSwitches, HideAllAndRestoreAllOfADomainOrAPgc)
{
    KX_REQUIRE_FIXTURE(dir, "twovts");
    KX_REQUIRE_IFODUMP();
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    const auto source = Select(kxtest::IfoDump(dir), "cell", {{"dom", "vts"}, {"vts", "1"}});
    ASSERT_EQ(source.size(), 2u);
    struct Case
    {
        const char* edits;
        bool hidden;
    };
    const Case cases[] = {
        {"--edit hideall:vts1", true},
        {"--edit hideall:vts1:0", true},
        {"--edit hideall:vts1 --edit restoreall:vts1", false},
        {"--edit hideall:vts1:0 --edit restoreall:vts1:0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edits);
        DriverRun run;
        ASSERT_TRUE(run.Run("'" + dir + "' " + c.edits + " --export '" + run.out + "'")) << run.log;
        const auto cells = Select(run.Ifo(), "cell", {{"dom", "vts"}, {"vts", "1"}});
        ASSERT_EQ(cells.size(), source.size());
        for (size_t n = 0; n < cells.size(); ++n)
        {
            const long long length = cells[n].Num("last") - cells[n].Num("first");
            if (c.hidden)
            {
                EXPECT_EQ(length, cells[0].Num("last") - cells[0].Num("first"));
                EXPECT_LT(length, source[n].Num("last") - source[n].Num("first"));
            }
            else
            {
                EXPECT_EQ(length, source[n].Num("last") - source[n].Num("first"));
            }
        }
        // The second title set keeps its cells.
        EXPECT_EQ(Concat(DomainFiles(run.out, 2, false)).size(),
                  Concat(DomainFiles(dir + "/VIDEO_TS", 2, false)).size());
    }
}

// Edits the disc cannot take fail the run with a message and export
// nothing: a title set without angles has none to strip, a PGC or a track
// that does not exist cannot be edited.
TEST(DriverSwitches, EditsTheDiscCannotTakeFailTheRun)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    for (const char* edit : {"stripangles:vts1:0", "stripangles:vts2:0", "hideall:vts1:5", "restoreall:vts1",
                             "disableaudio:vts1:2", "deletesubpicture:vtsm1:0", "bypass:vts1:0:0", "nonsense:vts1"})
    {
        SCOPED_TRACE(edit);
        DriverRun run;
        EXPECT_FALSE(run.Run("'" + dir + "' --edit " + edit + " --export '" + run.out + "'")) << run.log;
        EXPECT_NE(run.log.find("edit: failed"), std::string::npos) << run.log;
        EXPECT_FALSE(kx::FolderExists(run.out));
    }
}

// ---- Damaged sources --------------------------------------------------------------------

void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Copies a fixture's VIDEO_TS folder into the run's scratch folder, where it
// is damaged; answers the copy's path.
std::string CopyDisc(const std::string& dir, const DriverRun& run)
{
    const std::string to = run.scratch.File("VIDEO_TS");
    kx::CreateFolder(to);
    std::vector<std::string> names;
    kx::ListFiles(dir + "/VIDEO_TS", names);
    for (const std::string& name : names)
        WriteAll(to + "/" + name, ReadAll(dir + "/VIDEO_TS/" + name));
    return to;
}

// The sector of every NAV pack of a file.
std::vector<size_t> NavSectors(const std::vector<unsigned char>& vob)
{
    std::vector<size_t> navs;
    for (size_t s = 0; (s + 1) * kSector <= vob.size(); ++s)
        if (IsNavPack(vob.data() + s * kSector))
            navs.push_back(s);
    return navs;
}

std::string DomainKey(const IfoRecord& r)
{
    return r.Get("dom") + "/" + r.Get("vts");
}

// What the address tables and every NAV pack of an exported folder say,
// read with libdvdread, agrees with the VOB files written: each VOBU ends
// where the next one starts (the last at the end of its files) and inside
// its C_ADT range, its reference pictures end inside it, and every cell's
// playback entry covers its C_ADT ranges with a last VOBU from the map.
void ExpectConsistentExport(const std::string& out)
{
    const auto tables = kxtest::IfoDump(out);
    const auto navs = kxtest::IfoDump(out, true);
    std::map<std::string, std::vector<long long>> vobus;
    for (const IfoRecord& v : Select(tables, "vobu"))
        vobus[DomainKey(v)].push_back(v.Num("sector"));
    const auto cadrs = Select(tables, "cadr");
    size_t checked = 0;
    for (const IfoRecord& nav : Select(navs, "nav"))
    {
        SCOPED_TRACE(DomainKey(nav) + " sector " + nav.Get("sector"));
        const std::vector<long long>& map = vobus[DomainKey(nav)];
        const long long sector = nav.Num("sector");
        const long long end = sector + nav.Num("vobu_ea");
        auto next = std::upper_bound(map.begin(), map.end(), sector);
        const int vts = int(nav.Num("vts"));
        const long long total = (long long)(Concat(DomainFiles(out, vts, nav.Get("dom") != "vts")).size() / kSector);
        EXPECT_EQ(end + 1, next == map.end() ? total : *next);
        for (const char* ref : {"ref1", "ref2", "ref3"})
            EXPECT_LE(nav.Num(ref), nav.Num("vobu_ea")) << ref;
        bool inCell = false;
        for (const IfoRecord& c : cadrs)
            if (DomainKey(c) == DomainKey(nav) && c.Num("vob") == nav.Num("vob") && c.Num("cell") == nav.Num("cell") &&
                c.Num("first") <= sector && end <= c.Num("last"))
                inCell = true;
        EXPECT_TRUE(inCell);
        ++checked;
    }
    EXPECT_GT(checked, 0u);

    const auto positions = Select(tables, "cellpos");
    for (const IfoRecord& cell : Select(tables, "cell"))
    {
        SCOPED_TRACE(DomainKey(cell) + " pgc " + cell.Get("pgc") + " cell " + cell.Get("n"));
        IfoRecord pos;
        for (const IfoRecord& p : positions)
            if (DomainKey(p) == DomainKey(cell) && p.Get("lu") == cell.Get("lu") && p.Get("pgc") == cell.Get("pgc") &&
                p.Get("n") == cell.Get("n"))
                pos = p;
        long long first = -1;
        long long last = -1;
        for (const IfoRecord& c : cadrs)
            if (DomainKey(c) == DomainKey(cell) && c.Num("vob") == pos.Num("vob") && c.Num("cell") == pos.Num("cell"))
            {
                first = first < 0 ? c.Num("first") : std::min(first, c.Num("first"));
                last = std::max(last, c.Num("last"));
            }
        EXPECT_EQ(cell.Num("first"), first);
        EXPECT_EQ(cell.Num("last"), last);
        const std::vector<long long>& map = vobus[DomainKey(cell)];
        auto lastVobu = std::find(map.begin(), map.end(), cell.Num("last_vobu"));
        ASSERT_NE(lastVobu, map.end());
        EXPECT_GE(*lastVobu, first);
        EXPECT_TRUE(lastVobu + 1 == map.end() || *(lastVobu + 1) > last);
    }
}

// The damages a copy gets, each applied to a fresh copy of a fixture disc.
enum class Damage
{
    CutTitleVob,    // inside the file's last-but-one VOBU, inside a sector
    NoMenuVob,      // the title set's menu VOB is gone
    GarbledTables,  // C_ADT and VOBU_ADMAP of the title set overwritten
    LostNavPack,    // the NAV pack of the file's second VOBU overwritten with random bytes
    MovedVobuEntry, // the title set's third VOBU map entry names a sector inside its VOBU
    OneSectorLeft,  // the file cut inside its second sector: its first cell is its NAV pack
    NoChapters,     // the chapter table of the file's title set gives its title none
};

struct DamageCase
{
    const char* fixture;
    const char* file;
    Damage damage;
    const char* warning;
    bool lastPart; // the file is the last of its set
};

// Each damage imports with warnings, exports, and the export agrees with
// itself as a player reads it.
TEST(DamagedSource, ImportsWithWarningsAndExportsAValidDisc)
{
    KX_REQUIRE_IFODUMP();
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    const DamageCase cases[] = {
        {"pal1", "VTS_01_1.VOB", Damage::CutTitleVob, "Dropped the partial sector at byte ", true},
        {"pal1split", "VTS_01_3.VOB", Damage::CutTitleVob, "Dropped the partial sector at byte ", true},
        {"ntscmenu", "VTS_01_0.VOB", Damage::NoMenuVob, "will substitute blanks", true},
        {"pal1", "VTS_01_1.VOB", Damage::GarbledTables, "Recovering C_ADT & VOBU_ADMAP tables.", true},
        // Title and menu VOBs alike get a NAV pack made anew.
        {"ntscmenu", "VTS_01_1.VOB", Damage::LostNavPack, "is damaged: written as a NAV pack made anew", true},
        {"ntscmenu", "VTS_01_0.VOB", Damage::LostNavPack, "is damaged: written as a NAV pack made anew", true},
        {"ntscmenu", "VTS_01_1.VOB", Damage::MovedVobuEntry, "Recovering C_ADT & VOBU_ADMAP tables.", true},
        {"ntscmenu", "VTS_01_0.VOB", Damage::OneSectorLeft, "is a single sector: a blank cell stands in for it", true},
        {"twovts", "VTS_02_1.VOB", Damage::NoChapters, "Title 1 of VTS 2 has no chapter: written with one", true},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.file + " " + std::to_string(int(c.damage)));
        KX_REQUIRE_FIXTURE(dir, c.fixture);
        DriverRun run;
        const std::string source = CopyDisc(dir, run);
        const std::string vob = source + "/" + c.file;
        std::vector<unsigned char> bytes = ReadAll(vob);
        long long lostEa = -1;
        std::string expected = c.warning;
        switch (c.damage)
        {
        case Damage::CutTitleVob:
        {
            const std::vector<size_t> navs = NavSectors(bytes);
            ASSERT_GE(navs.size(), 2u);
            const size_t nav = navs[navs.size() - 2];
            const size_t keep = (nav + navs.back()) / 2 * kSector + 1000;
            // The NAV pack of the cut VOBU reaches past the cut: the export
            // must not keep that end.
            DsiPacket dsi;
            dsi.ReadFromSector(bytes.data() + nav * kSector);
            lostEa = dsi.GetVobuEa();
            ASSERT_GT((long long)(nav * kSector) + (lostEa + 1) * (long long)kSector, (long long)keep);
            bytes.resize(keep);
            WriteAll(vob, bytes);
            expected += std::to_string(keep - 1000) + " of " + vob;
            break;
        }
        case Damage::NoMenuVob: kx::RemoveFile(vob); break;
        case Damage::NoChapters:
            for (const char* ifo : {"VTS_02_0.IFO", "VTS_02_0.BUP"})
            {
                std::vector<unsigned char> table = ReadAll(source + "/" + ifo);
                // The table's last byte just before its title's chapters.
                const size_t ptt = size_t(GetBE32(table.data() + 0xC8)) * kSector;
                PutBE32(table.data() + ptt + 4, GetBE32(table.data() + ptt + 8) - 1);
                WriteAll(source + "/" + ifo, table);
            }
            break;
        case Damage::OneSectorLeft:
            bytes.resize(kSector + 1000);
            WriteAll(vob, bytes);
            break;
        case Damage::MovedVobuEntry:
            for (const char* ifo : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
            {
                std::vector<unsigned char> table = ReadAll(source + "/" + ifo);
                const size_t entry = size_t(GetBE32(table.data() + 0xE4)) * kSector + 4 + 2 * 4;
                ASSERT_LT(entry + 4, table.size());
                PutBE32(table.data() + entry, GetBE32(table.data() + entry) + 5);
                WriteAll(source + "/" + ifo, table);
            }
            break;
        case Damage::LostNavPack:
        {
            const std::vector<size_t> navs = NavSectors(bytes);
            ASSERT_GE(navs.size(), 2u);
            std::mt19937 random(7);
            for (size_t b = 0; b < kSector; ++b)
                bytes[navs[1] * kSector + b] = (unsigned char)random();
            WriteAll(vob, bytes);
            break;
        }
        case Damage::GarbledTables:
            for (const char* ifo : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
            {
                std::vector<unsigned char> table = ReadAll(source + "/" + ifo);
                // The entries behind each table's header (8 bytes for the
                // C_ADT, 4 for the VOBU_ADMAP).
                for (const std::pair<size_t, size_t>& at :
                     {std::make_pair(size_t(0xE0), size_t(8)), std::make_pair(size_t(0xE4), size_t(4))})
                {
                    const size_t start = size_t(GetBE32(table.data() + at.first)) * kSector + at.second;
                    ASSERT_LT(start + 36, table.size());
                    for (size_t k = 0; k < 36; ++k)
                        table[start + k] = (unsigned char)(k * 37 + 11);
                }
                WriteAll(source + "/" + ifo, table);
            }
            break;
        }
        ASSERT_TRUE(run.Run("'" + source + "' --export '" + run.out + "'")) << run.log;
        EXPECT_NE(run.log.find(expected), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find(c.warning), run.log.rfind(c.warning)) << "warned more than once\n" << run.log;
        EXPECT_NE(run.log.find("read: ok"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("write: ok"), std::string::npos) << run.log;
        ExpectConsistentExport(run.out);
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << "invalid: " << r.Get("cause") << " " << r.Get("message");
        // Every cell keeps its place in the address table.
        EXPECT_EQ(Select(run.Ifo(), "cadr", {{"dom", "vts"}}).size(),
                  Select(kxtest::IfoDump(dir), "cadr", {{"dom", "vts"}}).size());
        if (c.damage == Damage::CutTitleVob && c.lastPart)
        {
            // Whole sectors only, and the cut VOBU ends where its data end.
            const auto navs = Select(kxtest::IfoDump(run.out, true), "nav", {{"dom", "vts"}});
            ASSERT_FALSE(navs.empty());
            EXPECT_LT(navs.back().Num("vobu_ea"), lostEa);
        }
    }
}

// pal1split's first cell runs from its first VOB file into the second: a
// copy that cut the first file short inside that cell lost VOBUs from the
// middle of the cell. An export that ends "ok" is valid, its NAV pointers and
// times checked VOBU by VOBU; one that cannot write the cell says why.
TEST(DamagedSource, AFileCutInsideACellThatRunsOnIntoTheNextFile)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "pal1split");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    const auto cells = Select(kxtest::IfoDump(dir), "cadr", {{"dom", "vts"}, {"n", "1"}});
    ASSERT_EQ(cells.size(), 1u);
    const size_t fileSectors = ReadAll(dir + "/VIDEO_TS/VTS_01_1.VOB").size() / kSector;
    ASSERT_GT(cells[0].Num("last"), (long long)fileSectors) << "the first cell ends in the first file";
    // On a sector boundary and off it, early and late in the file.
    for (const size_t keep : {150 * kSector, 150 * kSector + 1000, 100 * kSector + 77, (fileSectors - 1) * kSector + 5})
    {
        SCOPED_TRACE(keep);
        DriverRun run;
        const std::string source = CopyDisc(dir, run);
        std::vector<unsigned char> bytes = ReadAll(source + "/VTS_01_1.VOB");
        bytes.resize(keep);
        WriteAll(source + "/VTS_01_1.VOB", bytes);
        const bool bOk = run.Run("'" + source + "' --export '" + run.out + "'");
        EXPECT_NE(run.log.find("read: ok"), std::string::npos) << run.log;
        if (!bOk)
        {
            EXPECT_NE(run.log.find("lost its data after VOBU"), std::string::npos) << run.log;
            continue;
        }
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << "invalid: " << r.Get("cause") << " " << r.Get("message");
    }
}

// Garbage over a NAV pack, alone or with the sectors behind it: the packs
// the export makes in their place (a NAV pack made anew, padding packs)
// carry clocks that keep every pack of the cell's unit above the one before
// it, from the VOBU before them on, also where the source's packs lie far
// less than a pack's transfer time apart (vmpeg1).
TEST(DamagedSource, PacksMadeForGarbageKeepTheUnitsClockRising)
{
    KX_REQUIRE_IFODUMP();
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    const struct
    {
        const char* fixture;
        const char* file;
        size_t nVobu;  // of the file, from 0
        size_t nFirst; // sector of the VOBU, 0 its NAV pack
        size_t nCount;
        const char* warning;
    } cases[] = {
        {"pal1", "VTS_01_1.VOB", 0, 0, 2, "written as a NAV pack made anew"},
        {"vmpeg1", "VTS_01_1.VOB", 1, 0, 1, "written as a NAV pack made anew"},
        {"vmpeg1", "VTS_01_1.VOB", 1, 0, 3, "written as a NAV pack made anew"},
        {"vmpeg1", "VTS_01_1.VOB", 0, 28, 2, "is not a pack: written as a padding pack"},
        {"ntscmenu", "VTS_01_0.VOB", 2, 0, 2, "written as a NAV pack made anew"},
        // The last pack of a VOBU, and the NAV pack and the pack behind it of
        // the next.
        {"ntscmenu", "VIDEO_TS.VOB", 0, 10, 3, "written as a NAV pack made anew"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.file + " VOBU " + std::to_string(c.nVobu) + " sector " +
                     std::to_string(c.nFirst));
        KX_REQUIRE_FIXTURE(dir, c.fixture);
        DriverRun run;
        const std::string source = CopyDisc(dir, run);
        const std::string vob = source + "/" + c.file;
        std::vector<unsigned char> bytes = ReadAll(vob);
        const std::vector<size_t> navs = NavSectors(bytes);
        ASSERT_GT(navs.size(), c.nVobu);
        ASSERT_LE(navs[c.nVobu] + c.nFirst + c.nCount, bytes.size() / kSector);
        std::mt19937 random(7);
        for (size_t b = 0; b < c.nCount * kSector; ++b)
            bytes[(navs[c.nVobu] + c.nFirst) * kSector + b] = (unsigned char)random();
        WriteAll(vob, bytes);

        ASSERT_TRUE(run.Run("'" + source + "' --export '" + run.out + "'")) << run.log;
        EXPECT_NE(run.log.find(c.warning), std::string::npos) << run.log;
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << "invalid: " << r.Get("cause") << " sector " << r.Get("sector") << " scr " << r.Get("scr")
                          << " before " << r.Get("before");
    }
}

// A title set of two VOB files whose first was cut short: the set reads on
// in the second file, whose packs up to its first NAV pack join the VOBU the
// cut ended. darkstart's two VOBs each start their clock at 0; split inside
// the first VOBU of the second VOB, a cut inside the first VOB joins packs of
// the second to one of its VOBUs, whose clock would fall back there: the
// export ends that VOBU before them, with a warning, and writes every other
// sector. A cut inside the second VOB joins packs whose clock goes on, and
// they stay. The cuts fall inside a sector, on a sector boundary, and right
// behind a NAV pack (its VOBU keeps nothing but it).
TEST(DamagedSource, AVobuCutShortEndsWhereThePacksOfTheNextFileSetItsClockBack)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "darkstart");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    const std::vector<unsigned char> whole = ReadAll(dir + "/VIDEO_TS/VTS_01_1.VOB");
    const std::vector<size_t> navs = NavSectors(whole);
    auto vobId = [&](size_t nav)
    {
        DsiPacket dsi;
        dsi.ReadFromSector(whole.data() + nav * kSector);
        return dsi.GetVobuVobIdn();
    };
    size_t second = 1;
    while (second < navs.size() && vobId(navs[second]) == vobId(navs[0]))
        ++second;
    ASSERT_GE(second, 3u);
    ASSERT_LT(second + 1, navs.size());
    const size_t split = (navs[second] + navs[second + 1]) / 2;
    ASSERT_GT(split, navs[second] + 1);
    // The packs of the second file that go with the VOBU of a cut in the
    // first VOB.
    const size_t joined = navs[second + 1] - split;
    const struct
    {
        size_t keep; // bytes of the first file
        bool bFallsBack;
    } cases[] = {
        {(navs[1] + 3) * kSector + 700, true},
        {(navs[second - 1] + 2) * kSector, true},
        {navs[2] * kSector + kSector, true},
        {(navs[second] + 1) * kSector + 700, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("split at sector " + std::to_string(split) + ", cut at byte " + std::to_string(c.keep));
        DriverRun run;
        const std::string source = CopyDisc(dir, run);
        WriteAll(source + "/VTS_01_1.VOB", std::vector<unsigned char>(whole.begin(), whole.begin() + c.keep));
        WriteAll(source + "/VTS_01_2.VOB", std::vector<unsigned char>(whole.begin() + split * kSector, whole.end()));

        // A cut that lost VOBUs from the middle of a cell stops the export
        // with the reason; every other export is valid.
        if (!run.Run("'" + source + "' --export '" + run.out + "'"))
        {
            EXPECT_NE(run.log.find("lost its data after VOBU"), std::string::npos) << run.log;
            continue;
        }
        EXPECT_NE(run.log.find("write: ok"), std::string::npos) << run.log;
        const std::string warning = "falls back at sector 0 of " + source + "/VTS_01_2.VOB: the VOBU ends before it (" +
                                    std::to_string(joined) + " sectors dropped)";
        EXPECT_EQ(run.log.find(warning) != std::string::npos, c.bFallsBack) << run.log;
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << "invalid: " << r.Get("cause") << " sector " << r.Get("sector") << " scr " << r.Get("scr")
                          << " before " << r.Get("before");
        ExpectConsistentExport(run.out);
        const size_t read = c.keep / kSector + whole.size() / kSector - split;
        EXPECT_EQ(Concat(DomainFiles(run.out, 1, false)).size() / kSector, read - (c.bFallsBack ? joined : 0));
    }
}

// vmpeg1's packs lie far less than a pack's transfer time apart. A VOBU
// that reaches into the next VOB file and whose NAV pack is garbage gets a
// NAV pack made anew, whose clock lies a pack's transfer time above the pack
// before it and so above the source packs behind it: those still rise among
// themselves, and the VOBU keeps every one of them.
TEST(DamagedSource, AVobuWithAMadeNavPackKeepsItsPacksIntoTheNextFile)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "vmpeg1");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    const std::vector<unsigned char> whole = ReadAll(dir + "/VIDEO_TS/VTS_01_1.VOB");
    const std::vector<size_t> navs = NavSectors(whole);
    ASSERT_GE(navs.size(), 2u);
    const size_t end = navs.size() > 2 ? navs[2] : whole.size() / kSector;
    const size_t split = (navs[1] + end) / 2;
    ASSERT_GT(split, navs[1] + 1);
    ASSERT_LT(GetPackScr(whole.data() + (navs[1] + 1) * kSector),
              GetPackScr(whole.data() + (navs[1] - 1) * kSector) + SCR_TICKS_PER_PACK)
        << "the packs lie a pack's transfer time apart";

    DriverRun run;
    const std::string source = CopyDisc(dir, run);
    std::vector<unsigned char> bytes = whole;
    std::mt19937 random(7);
    for (size_t b = 0; b < kSector; ++b)
        bytes[navs[1] * kSector + b] = (unsigned char)random();
    WriteAll(source + "/VTS_01_1.VOB", std::vector<unsigned char>(bytes.begin(), bytes.begin() + split * kSector));
    WriteAll(source + "/VTS_01_2.VOB", std::vector<unsigned char>(bytes.begin() + split * kSector, bytes.end()));

    ASSERT_TRUE(run.Run("'" + source + "' --export '" + run.out + "'")) << run.log;
    EXPECT_NE(run.log.find("write: ok"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("written as a NAV pack made anew"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("falls back"), std::string::npos) << run.log;
    for (const IfoRecord& r : kxtest::IfoCheck(run.out))
        ADD_FAILURE() << "invalid: " << r.Get("cause") << " sector " << r.Get("sector") << " scr " << r.Get("scr")
                      << " before " << r.Get("before");
    ExpectConsistentExport(run.out);
    EXPECT_EQ(Concat(DomainFiles(run.out, 1, false)).size(), whole.size());
}

// Values a damaged IFO can hold that the format forbids: the reserved bits of
// the VMG menu's audio entry, a volume set of no volumes, disc side 7, a First Play
// command that jumps to title set 5
// of a disc of one, a title PGC that enables a sub-picture stream its domain
// does not have and links to a PGC its table does not hold, a chapter of a
// PGC the title set does not have. The export writes the reserved bits as
// 0, names the two dangling references before it writes, and writes the
// jump as one to title 1, the stream's control disabled, the link as none
// and the chapter as a program of its title.
TEST(DamagedSource, ForbiddenIfoValuesAreClearedOrNamed)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    DriverRun run;
    const std::string source = CopyDisc(dir, run);
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"})
    {
        std::vector<unsigned char> ifo = ReadAll(source + "/" + name);
        ASSERT_GT(ifo.size(), size_t(0x800));
        ifo[0x104 + 1] |= 0x08; // second byte, bit 3
        ifo[0x104 + 4] = 0x5a;  // fifth byte
        ifo[0x26 + 1] = 0;      // a set of no volumes
        ifo[0x2A] = 7;          // a side no disc has
        // First Play pre-command 2: JumpSS to the root menu of title set 5.
        const size_t fp = GetBE32(ifo.data() + 0x84);
        const size_t commands = fp + GetBE16(ifo.data() + fp + 0xe4) + 8;
        const unsigned char jump[8] = {0x30, 0x06, 0x00, 0x01, 0x05, 0x83, 0x00, 0x00};
        std::memcpy(ifo.data() + commands + 8, jump, sizeof jump);
        WriteAll(source + "/" + name, ifo);
    }
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
    {
        std::vector<unsigned char> ifo = ReadAll(source + "/" + name);
        const size_t table = size_t(GetBE32(ifo.data() + 0xcc)) * kSector;
        const size_t pgc = table + GetBE32(ifo.data() + table + 12);
        ifo[pgc + 0x1c + 4 * 5] |= 0x80;     // sub-picture stream 6 enabled
        PutBE16(ifo.data() + pgc + 0x9c, 9); // NextPGC: PGC 9 of 2
        // Chapter 1 of title 1: PGC 5 of 2.
        const size_t ptt = size_t(GetBE32(ifo.data() + 0xc8)) * kSector;
        PutBE16(ifo.data() + ptt + GetBE32(ifo.data() + ptt + 8), 5);
        WriteAll(source + "/" + name, ifo);
    }

    ASSERT_TRUE(run.Run("'" + source + "' --export '" + run.out + "'")) << run.log;
    EXPECT_NE(run.log.find("write: warning: VMG/First Play/pre cmd 2 >> Reference to VTS 5 while there are only 1 "
                           "Video Title Sets available. @"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("write: warning: VTS 1/PGCs/PGC 1:subs 6 >> There are only 0 sub-picture tracks defined "
                           "in this domain @"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("write: warning: Chapter 1 of title 1 names no program (Reference to PGC 5 while there "
                           "are only 2 PGC(s) available in the VTS.): written as program 1 of PGC 1"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("write: info: NextPGC link of a PGC names PGC 9 of 2: written as none"), std::string::npos)
        << run.log;
    // The control that enables a stream the domain does not declare is
    // written disabled.
    EXPECT_NE(run.log.find("write: warning: Sub-picture stream 6 of a PGC is enabled while its domain declares 0: "
                           "written disabled"),
              std::string::npos)
        << run.log;
    // The First Play's one jump goes to title 1 instead.
    EXPECT_NE(run.log.find("write: warning: Pre command 2 of a PGC can't be run (Reference to VTS 5 while there are "
                           "only 1 Video Title Sets available.): written as a jump to title 1, the First Play's only "
                           "way to a cell"),
              std::string::npos)
        << run.log;
    std::set<std::string> causes;
    for (const IfoRecord& r : kxtest::IfoCheck(run.out))
        causes.insert(r.Get("cause"));
    // libdvdread's own checks find nothing (the volume count among them).
    EXPECT_EQ(causes, std::set<std::string>{});
    EXPECT_EQ(
        Select(run.Ifo(), "attr", {{"dom", "vmgm"}, {"kind", "audio"}, {"index", "0"}}).at(0).Get("raw"),
        Select(kxtest::IfoDump(dir), "attr", {{"dom", "vmgm"}, {"kind", "audio"}, {"index", "0"}}).at(0).Get("raw"));
}

// Values of a damaged IFO that a player can't use. A goto to a line its
// group does not have is read as what players make of it; a jump to a title
// the disc does not have is written as a command that does nothing; a First Play
// of no cells whose one jump is damaged gets a jump to title 1 in its place,
// so that the disc plays, as does a disc that lost its First Play or one
// whose First Play lost its commands and leads nowhere. A title
// table of no titles lists the title sets' titles. A PGC whose program count
// was lost gets one program at its first cell; one whose count grew past its
// cells keeps a program per cell, the chapter of a dropped one played by the
// one before; a title whose PGC lost its programs and cells has nothing to
// play: the export fails and writes nothing.
struct BadIfoCase
{
    const char* fixture;
    const char* file;
    const char* before; // bytes as hex, found in the file; "" for the title PGC's counts
    const char* after;  // what they become; "" for no programs and no cells, "-" for no programs, "+" for
                        // one program more than the map holds
    const char* logged;
    const char* written = nullptr; // bytes as hex the exported file holds in their place
};

TEST(DamagedSource, IfoValuesAPlayerCantUseAreWrittenSoThatTheDiscPlays)
{
    KX_REQUIRE_IFODUMP();
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    const BadIfoCase cases[] = {
        // A goto to line 0 (lines count from 1) and one past the end of its
        // group: players go on with the next command, or leave the group.
        {"ntscmenu", "VIDEO_TS", "00a1000e00010007", "00a1000e00010000",
         "read: warning: Post command 3 of a PGC goes to line 0 of 13: read as a command that does nothing, as "
         "players take it"},
        {"ntscmenu", "VTS_01_0", "00a1000500010003", "00a1000500010004",
         "read: warning: Pre command 1 of a PGC goes to line 4 of 3: read as a break, which leaves the commands "
         "there as players do"},
        {"ntscmenu", "VIDEO_TS", "3002000000010000", "3002000000090000",
         "write: warning: Post command 8 of a PGC can't be run (Reference to VMG Title 9 while there are only 2 "
         "Title(s) available in the VMG.): written as a command that does nothing"},
        {"twovts", "VTS_02_0", "3001000000000000", "3003000000050000",
         "write: warning: Post command 1 of a PGC can't be run (Reference to Title 5 while there are only 1 "
         "Title(s) available in the VTS.): written as a command that does nothing"},
        // A VMG menu's jump to disc title 2 became one to title 2 of the
        // current title set, which the VMG does not have.
        {"ntscmenu", "VIDEO_TS", "73000002000100003002000000020000", "73000002000100003003000000020000",
         "write: warning: Post command 11 of a PGC can't be run (Invalid command format or command is not allowed in "
         "this domain): written as a command that does nothing"},
        // A VMG menu's jump to the root menu of title set 1 names its title
        // 9 of 2.
        {"ntscmenu", "VIDEO_TS", "710000010c0000003006000101830000", "710000010c0000003006000901830000",
         "write: warning: Post command 13 of a PGC names title 9 of VTS 1, which has 2: written with title 1"},
        // A VMG menu's jump to disc title 2 with a bit set beyond the title
        // field names title 6 of 2.
        {"ntscmenu", "VIDEO_TS", "73000002000100003002000000020000", "73000002000100003002000000860000",
         "write: warning: Post command 11 of a PGC can't be run (Reference to VMG Title 6 while there are only 2 "
         "Title(s) available in the VMG.): written as a command that does nothing"},
        // A call of VMG menu 10: the VMG has only its title menu.
        {"ntscmenu", "VTS_01_0", "3008000001420000", "30080000014a0000",
         "write: warning: Post command 2 of a PGC names a VMG menu other than the title menu: written with the title "
         "menu"},
        // A set whose link names PGC 9 of 2: the set stays, the link goes.
        {"ntscmenu", "VTS_01_0", "3008000001420000", "7104000100050009",
         "write: warning: Post command 2 of a PGC can't be run (Reference to PGC 9 while there are only 2 Program "
         "Chain(s) available.): written as the command without its link",
         "7100000100050000"},
        // A call of menu 0 of the title set, with bits set that the call does
        // not use.
        {"ntscmenu", "VTS_01_0", "3008000101c00000", "3008000101800000",
         "write: warning: Post command 2 of a PGC can't be run (Unknown menu category): written as a command that "
         "does nothing"},
        {"pal1", "VIDEO_TS", "3002000000010000", "300e000000010000",
         "write: warning: Pre command 1 of a PGC can't be run (Invalid command format or command is not allowed in "
         "this domain): written as a jump to title 1, the First Play's only way to a cell"},
        // A jump back to the First Play.
        {"pal1", "VIDEO_TS", "3002000000010000", "3006000000010000",
         "write: warning: Pre command 1 of a PGC can't be run (Invalid command format or command is not allowed in "
         "this domain): written as a jump to title 1, the First Play's only way to a cell"},
        // The First Play's table header counts its one command as a cell
        // command, which a First Play of no cells never runs.
        {"pal1", "VIDEO_TS", "000100000000000f3002000000010000", "000000000001000f3002000000010000",
         "write: warning: The 1 cell commands of a First Play of no cells are never run: written as post-commands "
         "that do nothing, the first as a jump to title 1, the First Play's only way to a cell"},
        // The First Play's offset is lost.
        {"pal1", "VIDEO_TS", "000004fb00000400", "000004fb00000000",
         "read: warning: The disc has no First Play PGC: one that jumps to title 1 is given to it"},
        // The First Play's command-table offset points 6 bytes early, into
        // the general information: the table is read where it lies.
        {"pal1", "VIDEO_TS", "00ec00000000000000010000", "00e600000000000000010000",
         "read: warning: PGC Commands Table offset 230 lies inside the PGC information: read at 236"},
        // The First Play lost its one command.
        {"pal1", "VIDEO_TS", "00ec000000000000000100000000000f", "00ec0000000000000000000000000007",
         "read: warning: The disc's First Play PGC leads nowhere: a jump to title 1 is given to it"},
        // The title table lists no title.
        {"pal1", "VIDEO_TS", "00010000000000133c0100030000010100000020", "00000000000000133c0100030000010100000020",
         "read: warning: The disc's title table lists no title: the title sets' 1 title(s) are listed in their order"},
        {"pal1", "VTS_01_0", "", "-", "read: warning: PGC of 3 cells has no program: its first cell starts program 1"},
        // Program 3 of 2 cells reads the cell table's first byte, 2.
        {"ntscmenu", "VTS_01_0", "", "+",
         "read: warning: PGC of 2 cells has 3 programs: the programs after program 2 are dropped"},
        {"pal1", "VTS_01_0", "", "",
         "write: error: Chapter 1 of title 1 names no program (Reference to Program 1 while there are only 0 "
         "Program(s) available in PGC 1.), and the title has no program to play in its place"},
    };
    auto bytes = [](const std::string& hex)
    {
        std::vector<unsigned char> out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    };
    for (const BadIfoCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.file + " " + c.before + " -> " + c.after);
        KX_REQUIRE_FIXTURE(dir, c.fixture);
        DriverRun run;
        const std::string source = CopyDisc(dir, run);
        for (const char* ext : {".IFO", ".BUP"})
        {
            const std::string path = source + "/" + c.file + ext;
            std::vector<unsigned char> ifo = ReadAll(path);
            if (*c.before != 0)
            {
                const std::vector<unsigned char> from = bytes(c.before), to = bytes(c.after);
                const auto at = std::search(ifo.begin(), ifo.end(), from.begin(), from.end());
                ASSERT_NE(at, ifo.end());
                std::copy(to.begin(), to.end(), at);
            }
            else
            {
                // The title's PGC: no programs (and no cells).
                const size_t table = size_t(GetBE32(ifo.data() + 0xcc)) * kSector;
                const size_t pgc = table + GetBE32(ifo.data() + table + 12);
                ifo[pgc + 2] = *c.after == '+' ? BYTE(ifo[pgc + 2] + 1) : 0;
                if (*c.after == 0)
                    ifo[pgc + 3] = 0;
            }
            WriteAll(path, ifo);
        }

        const bool ok = run.Run("'" + source + "' --export '" + run.out + "'");
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
        if (*c.after == 0)
        {
            EXPECT_FALSE(ok) << run.log;
            EXPECT_FALSE(Exists(run.out + "/VIDEO_TS.IFO"));
            EXPECT_FALSE(Exists(run.out + "/VTS_01_0.IFO"));
            continue;
        }
        ASSERT_TRUE(ok) << run.log;
        if (c.written != nullptr)
        {
            const std::vector<unsigned char> ifo = ReadAll(run.out + "/" + c.file + ".IFO");
            const std::vector<unsigned char> damaged = bytes(c.after), to = bytes(c.written);
            EXPECT_EQ(std::search(ifo.begin(), ifo.end(), damaged.begin(), damaged.end()), ifo.end());
            EXPECT_NE(std::search(ifo.begin(), ifo.end(), to.begin(), to.end()), ifo.end());
        }
        std::string invalid;
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            invalid += " " + r.Get("cause") + "(" + r.Get("message") + ")";
        EXPECT_EQ(invalid, "");
        EXPECT_NE(FirstCell(run.out, 0, run.scratch), "");
    }
}

// ---- Exports over earlier ones ---------------------------------------------------------

// An export into the folder of an earlier one, whose old files the user
// chose to keep (No to "Remove these files?"): the leftovers inside the new
// disc's VMG and title set (a menu VOB it has no menus for, a title VOB
// behind its own) are removed, each named, as they would be read as part of
// it; the files of title sets beyond the new disc's and files of other
// names stay. The files of the new disc are those of an export into an
// empty folder.
TEST(DriverExport, AnExportOverAnEarlierOneRemovesOnlyTheLeftoversOfItsOwnTitleSets)
{
    KX_REQUIRE_FIXTURE(twovts, "twovts");
    KX_REQUIRE_FIXTURE(ntscmenu, "ntscmenu");
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    DriverRun fresh;
    ASSERT_TRUE(fresh.Run("'" + pal1 + "' --export '" + fresh.out + "'")) << fresh.log;
    const std::vector<std::string> written = SortedFiles(fresh.out);
    for (const std::string& earlier : {twovts, ntscmenu})
    {
        SCOPED_TRACE(earlier);
        DriverRun run;
        ASSERT_TRUE(run.Run("'" + earlier + "' --export '" + run.out + "'")) << run.log;
        const std::vector<std::string> others = {"VTS_09_1.VOB", "notes.txt", "VTS_01_0.TXT"};
        for (const std::string& name : others)
            WriteAll(run.out + "/" + name, {'x'});
        WriteAll(run.out + "/VTS_01_3.VOB", {'x'});
        std::vector<std::string> before = SortedFiles(run.out);
        ASSERT_TRUE(run.Run("'" + pal1 + "' --export '" + run.out + "'")) << run.log;

        std::set<std::string> expected(written.begin(), written.end());
        expected.insert(others.begin(), others.end());
        for (const std::string& name : before)
            if (name.compare(0, 4, "VTS_") == 0 && name.compare(0, 6, "VTS_01") != 0)
                expected.insert(name);
        const std::vector<std::string> after = SortedFiles(run.out);
        EXPECT_EQ(after, std::vector<std::string>(expected.begin(), expected.end()));
        for (const std::string& name : before)
            if (expected.count(name) == 0)
            {
                EXPECT_NE(run.log.find("write: info: Removed " + name + ", which the written disc does not have"),
                          std::string::npos)
                    << run.log;
            }
        for (const std::string& name : written)
            EXPECT_TRUE(ReadAll(run.out + "/" + name) == ReadAll(fresh.out + "/" + name)) << name;
    }
}

// An export that fails part way removes no file: neither those of an
// earlier disc the user chose to keep nor those it wrote. It says what
// failed at once. Here the VMG's IFO cannot be written, last of all, as a
// folder holds its name.
TEST(DriverExport, AFailedExportRemovesNoFile)
{
    KX_REQUIRE_FIXTURE(dir, "twovts");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    DriverRun run;
    kx::CreateFolder(run.out);
    kx::CreateFolder(run.out + "/VIDEO_TS.IFO");
    for (const char* name : {"notes.txt", "VTS_05_0.IFO", "VTS_05_1.VOB"})
        WriteAll(run.out + "/" + name, {'x'});
    EXPECT_FALSE(run.Run("'" + dir + "' --export '" + run.out + "'")) << run.log;
    EXPECT_NE(run.log.find("write: info: Can't write VMG."), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("write: failed"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Removed "), std::string::npos) << run.log;
    const std::vector<std::string> after = SortedFiles(run.out);
    for (const char* name : {"notes.txt", "VTS_05_0.IFO", "VTS_05_1.VOB", "VTS_01_0.IFO", "VTS_02_1.VOB"})
        EXPECT_NE(std::find(after.begin(), after.end(), name), after.end()) << name;
    for (const char* name : {"VTS_05_0.IFO", "VTS_05_1.VOB"})
        EXPECT_EQ(ReadAll(run.out + "/" + name), std::vector<unsigned char>{'x'}) << name;
    kx::RemoveFolder(run.out + "/VIDEO_TS.IFO");
}

// An export whose last file, VIDEO_TS.BUP, cannot be made (a folder holds
// its name) fails, and leaves the VIDEO_TS.IFO it wrote whole: the folder
// reads as the same disc as a whole export.
TEST(DriverExport, AFailedBackupLeavesTheVmgIfoWritten)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    DriverRun whole;
    ASSERT_TRUE(whole.Run("'" + dir + "' --export '" + whole.out + "'")) << whole.log;
    DriverRun run;
    kx::CreateFolder(run.out);
    kx::CreateFolder(run.out + "/VIDEO_TS.BUP");
    EXPECT_FALSE(run.Run("'" + dir + "' --export '" + run.out + "'")) << run.log;
    EXPECT_NE(run.log.find("write: info: Can't write VMG."), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Removed "), std::string::npos) << run.log;
    ASSERT_TRUE(Exists(run.out + "/VIDEO_TS.IFO"));
    EXPECT_TRUE(ReadAll(run.out + "/VIDEO_TS.IFO") == ReadAll(whole.out + "/VIDEO_TS.IFO"));
    std::vector<std::string> wholeRecords, runRecords;
    for (const IfoRecord& r : whole.Ifo())
        wholeRecords.push_back(r.kind + " " + ::testing::PrintToString(r.fields));
    for (const IfoRecord& r : run.Ifo())
        runRecords.push_back(r.kind + " " + ::testing::PrintToString(r.fields));
    EXPECT_FALSE(runRecords.empty());
    EXPECT_EQ(runRecords, wholeRecords);
    kx::RemoveFolder(run.out + "/VIDEO_TS.BUP");
}

// A title set of 352x288 MPEG-2 video, 4:3, whose only title VOB is missing
// plays blank cells of that picture size: the exported attributes (the
// title set's and the VMG's copy) describe the video written.
TEST(DamagedSource, AllBlankTitlesAreDescribedAsTheBlankCells)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "vfields");
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    ASSERT_EQ(Select(kxtest::IfoDump(dir), "attr", {{"dom", "vts"}, {"kind", "video"}}).at(0).Get("raw"), "5318");
    DriverRun run;
    const std::string source = CopyDisc(dir, run);
    kx::RemoveFile(source + "/VTS_01_1.VOB");
    ASSERT_TRUE(run.Run("'" + source + "' --export '" + run.out + "'")) << run.log;
    EXPECT_EQ(run.log.find("Every cell of the VTS 1 titles is blank"), std::string::npos) << run.log;
    const std::vector<IfoRecord> ifo = run.Ifo();
    const std::string raw = Select(ifo, "attr", {{"dom", "vts"}, {"kind", "video"}}).at(0).Get("raw");
    EXPECT_EQ(raw, "5318");
    // The VMG's copy: the title attributes lie 0x100 bytes into it.
    EXPECT_EQ(Select(ifo, "vtsatrt").at(0).Get("attrs").substr(2 * 0x100, 4), raw);
    // Every sequence header of the VOB is 352 x 288.
    const std::vector<unsigned char> vob = ReadAll(run.out + "/VTS_01_1.VOB");
    size_t headers = 0;
    for (size_t i = 0; i + 7 <= vob.size(); ++i)
        if (vob[i] == 0 && vob[i + 1] == 0 && vob[i + 2] == 1 && vob[i + 3] == 0xB3)
        {
            ++headers;
            EXPECT_EQ((vob[i + 4] << 4) | (vob[i + 5] >> 4), 352);
            EXPECT_EQ(((vob[i + 5] & 15) << 8) | vob[i + 6], 288);
        }
    EXPECT_GT(headers, 0u);
    for (const IfoRecord& r : kxtest::IfoCheck(run.out))
        ADD_FAILURE() << "invalid: " << r.Get("cause");
}

// ---- Randomly damaged sources ---------------------------------------------------------

// The damages of the random test; each case applies one to three of them to
// a fresh copy of a fixture disc.
enum class RandomDamage
{
    IfoFlips,      // bits flipped anywhere in an IFO or BUP file
    IfoCut,        // an IFO or BUP file cut short
    VobCut,        // a VOB file cut short
    GarbageSector, // whole VOB sectors of random bytes
    MissingFile,   // a file removed
};

// Applies one damage of the given kind to the copy; answers what was done,
// or "" when the copy has no file for it.
std::string Damage(RandomDamage kind, const std::string& source, std::mt19937& random)
{
    std::vector<std::string> names, candidates;
    kx::ListFiles(source, names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const bool vob = name.find(".VOB") != std::string::npos;
        const bool wanted = kind == RandomDamage::MissingFile ||
                            (vob == (kind == RandomDamage::VobCut || kind == RandomDamage::GarbageSector));
        if (wanted)
            candidates.push_back(name);
    }
    if (candidates.empty())
        return std::string();
    const std::string name = candidates[random() % candidates.size()];
    const std::string path = source + "/" + name;
    std::vector<unsigned char> bytes = ReadAll(path);
    std::string what;
    switch (kind)
    {
    case RandomDamage::IfoFlips:
    {
        // Half of the flips hit a byte that is not 0: most of an IFO file is
        // padding, and flips there would test little.
        std::vector<size_t> used;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != 0)
                used.push_back(i);
        const int flips = 1 + int(random() % 16);
        for (int k = 0; k < flips && !bytes.empty(); ++k)
        {
            const size_t at = k % 2 == 0 || used.empty() ? random() % bytes.size() : used[random() % used.size()];
            bytes[at] ^= (unsigned char)(1u << (random() % 8));
        }
        what = "flipped " + std::to_string(flips) + " bits of " + name;
        break;
    }
    case RandomDamage::IfoCut:
    case RandomDamage::VobCut:
        bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
        what = "cut " + name + "@" + std::to_string(bytes.size());
        break;
    case RandomDamage::GarbageSector:
    {
        const int sectors = 1 + int(random() % 4);
        for (int k = 0; k < sectors && bytes.size() >= kSector; ++k)
        {
            const size_t at = random() % (bytes.size() / kSector) * kSector;
            for (size_t b = 0; b < kSector; ++b)
                bytes[at + b] = (unsigned char)random();
            what += (k ? " " : "") + std::string("garbage ") + name + "@" + std::to_string(at / kSector);
        }
        break;
    }
    case RandomDamage::MissingFile: kx::RemoveFile(path); return "removed " + name;
    }
    WriteAll(path, bytes);
    return what;
}

// The tally of the random test, printed at its end.
struct DamageTally
{
    int cases = 0;
    int exportsOk = 0;
    int valid = 0;
    int invalid = 0;
    std::map<std::string, int> byCause;    // cause: invalid exports
    std::vector<std::string> invalidCases; // what each invalid export was
};

// The discs the random test damages, each a folder holding a VIDEO_TS
// folder: fixture discs, and discs of an angle block built from pal1 (see
// MultiAngleDisc) that live as long as the object.
class DamageDiscs
{
public:
    struct Disc
    {
        std::string name;
        std::string dir;
        // The undamaged disc plays a cell from its First Play (a disc made
        // to test commands may not): only then must a damaged one.
        bool bPlays;
    };
    const std::vector<Disc>& Discs() const { return m_discs; }

    void AddFixture(const std::string& name, const kxtest::ScratchFolder& scratch)
    {
        const std::string dir = kxtest::FixtureDir(name);
        if (!dir.empty())
            m_discs.push_back(Disc{name, dir, !FirstCell(dir, 0, scratch).empty()});
    }

    // False (with the reasons in log) when the disc could not be built.
    bool AddAngleDisc(int nAngles, bool bSeamless, std::string& log)
    {
        kxtest::MultiAngleDisc disc(nAngles, bSeamless);
        const bool bBuilt = disc.Build();
        PurgeUnusedVobData();
        if (!bBuilt)
        {
            log = disc.log.Dump();
            return false;
        }
        m_built.emplace_back(new kxtest::ScratchFolder);
        const kxtest::ScratchFolder& holder = *m_built.back();
        const std::string to = holder.File("VIDEO_TS");
        kx::CreateFolder(to);
        std::vector<std::string> names;
        kx::ListFiles(disc.out.Path(), names);
        for (const std::string& name : names)
            WriteAll(to + "/" + name, ReadAll(kx::JoinPath(disc.out.Path(), name)));
        m_discs.push_back(Disc{"angles" + std::to_string(nAngles) + (bSeamless ? "-seamless" : "-non-seamless"),
                               holder.Path(), true});
        return true;
    }

    ~DamageDiscs()
    {
        for (const std::unique_ptr<kxtest::ScratchFolder>& holder : m_built)
        {
            const std::string folder = holder->File("VIDEO_TS");
            std::vector<std::string> names;
            kx::ListFiles(folder, names);
            for (const std::string& name : names)
                kx::RemoveFile(kx::JoinPath(folder, name));
            kx::RemoveFolder(folder);
        }
    }

private:
    std::vector<Disc> m_discs;
    std::vector<std::unique_ptr<kxtest::ScratchFolder>> m_built;
};

// The angle blocks of a disc as the independent reader sees them: each
// title's angle count, and the category of every title cell (block mode and
// type, seamless playback, interleaved, clock discontinuity, seamless angle
// change: the category's top byte) with the cell's place.
std::vector<std::string> AngleLayout(const std::string& disc)
{
    std::vector<std::string> layout;
    for (const IfoRecord& r : kxtest::IfoDump(disc))
        if (r.kind == "title")
            layout.push_back("title " + r.Get("n") + " angles=" + r.Get("angles"));
        else if (r.kind == "cell" && r.Get("dom") == "vts")
            layout.push_back("vts " + r.Get("vts") + " pgc " + r.Get("pgc") + " cell " + r.Get("n") +
                             " mode=" + std::to_string((r.Num("cat") >> 14) & 3) +
                             " type=" + std::to_string((r.Num("cat") >> 12) & 3) +
                             " seamless=" + std::to_string((r.Num("cat") >> 11) & 1) +
                             " interleaved=" + std::to_string((r.Num("cat") >> 10) & 1) +
                             " discontinuity=" + std::to_string((r.Num("cat") >> 9) & 1) +
                             " seamless_angle=" + std::to_string((r.Num("cat") >> 8) & 1));
    return layout;
}

// The NAV packs of the first title set's titles that name a VOBU of
// another angle (non-seamless angle addresses).
size_t NavPacksNamingAngles(const std::string& videoTs)
{
    const std::vector<unsigned char> vobs = Concat(DomainFiles(videoTs, 1, false));
    size_t n = 0;
    for (size_t s : NavSectors(vobs))
    {
        PciPacket pci;
        pci.ReadFromSector(vobs.data() + s * kSector);
        bool bNames = false;
        for (int j = 0; j < NSML_AGLI_COUNT; ++j)
            bNames = bNames || !pci.IsNsmlAgliEmpty(j);
        n += bNames ? 1 : 0;
    }
    return n;
}

// An unchanged export keeps every angle block: the seamless blocks of two
// and three angles, a non-seamless interleaved block (see MultiAngleDisc),
// and the angles fixture's non-seamless blocks whose cells are not
// interleaved (two titles of two and three angles).
TEST(DriverExport, AnUnchangedExportKeepsEveryAngleBlock)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    KX_REQUIRE_FIXTURE(angles, "angles");
    DamageDiscs discs;
    const kxtest::ScratchFolder scratch;
    discs.AddFixture("angles", scratch);
    CreateStockCells();
    for (const auto& built : {std::make_pair(2, true), std::make_pair(3, true), std::make_pair(2, false)})
    {
        std::string log;
        ASSERT_TRUE(discs.AddAngleDisc(built.first, built.second, log)) << log;
    }
    for (const DamageDiscs::Disc& disc : discs.Discs())
    {
        SCOPED_TRACE(disc.name);
        const std::vector<std::string> source = AngleLayout(disc.dir);
        // The source does have angle blocks.
        ASSERT_TRUE(std::any_of(source.begin(), source.end(),
                                [](const std::string& line) { return line.find(" type=1 ") != std::string::npos; }));
        DriverRun run;
        const std::string project = run.scratch.File("disc.kxp");
        ASSERT_TRUE(run.Run("'" + disc.dir + "/VIDEO_TS' --store '" + project + "' --export '" + run.out + "'"))
            << run.log;
        EXPECT_EQ(AngleLayout(run.out), source);
        // A player switches non-seamless angles where the source let it.
        EXPECT_EQ(NavPacksNamingAngles(run.out), NavPacksNamingAngles(disc.dir + "/VIDEO_TS"));
        EXPECT_TRUE(kxtest::IfoCheck(run.out).empty());
        // The project keeps the blocks as they were too.
        DriverRun loaded;
        ASSERT_TRUE(loaded.Run("--load '" + project + "' --export '" + loaded.out + "'")) << loaded.log;
        EXPECT_EQ(AngleLayout(loaded.out), source);
    }
}

// The angles fixture copied into the run's scratch folder with NAV packs
// that name no other angle: only the cell playback table marks its angle
// blocks. Answers the copy's VIDEO_TS folder.
std::string CopyWithoutAngleAddresses(const std::string& dir, const DriverRun& run)
{
    const std::string copy = CopyDisc(dir, run);
    for (const std::string& vob : DomainFiles(copy, 1, false))
    {
        std::vector<unsigned char> bytes = ReadAll(vob);
        for (size_t s : NavSectors(bytes))
        {
            PciPacket pci;
            pci.ReadFromSector(bytes.data() + s * kSector);
            pci.ClearNsmlAgli();
            pci.WriteToSector(bytes.data() + s * kSector);
        }
        WriteAll(vob, bytes);
    }
    return copy;
}

// The title cells of PGC pgc of the first title set, in order.
std::vector<IfoRecord> TitleCells(const std::vector<IfoRecord>& ifo, int pgc)
{
    return kxtest::Select(ifo, "cell", {{"dom", "vts"}, {"vts", "1"}, {"pgc", std::to_string(pgc)}});
}

// The video of a title cell of a title set held in one VOB file: the
// payload of its video packets (stream 0xE0) in order, which the decoder
// turns into its pictures.
std::vector<unsigned char> CellVideo(const std::string& videoTs, const IfoRecord& cell)
{
    const std::vector<unsigned char> vob = ReadAll(videoTs + "/VTS_01_1.VOB");
    std::vector<unsigned char> video;
    for (long long n = cell.Num("first"); n >= 0 && n <= cell.Num("last") && size_t(n + 1) * kSector <= vob.size(); ++n)
    {
        const unsigned char* s = vob.data() + size_t(n) * kSector;
        // An MPEG-2 pack header, its stuffing, then the packets.
        size_t at = 14 + (s[13] & 7);
        while (at + 9 <= kSector && s[at] == 0 && s[at + 1] == 0 && s[at + 2] == 1)
        {
            const size_t end = at + 6 + (size_t(s[at + 4]) << 8 | s[at + 5]);
            const size_t payload = at + 9 + s[at + 8];
            if (end > kSector)
                break;
            if (s[at + 3] == 0xE0 && payload < end)
                video.insert(video.end(), s + payload, s + end);
            at = end;
        }
    }
    return video;
}

// "Strip angles" with angle k leaves each title of the angles fixture one
// angle, an ordinary cell with the video of the source's angle k, in a
// valid export: on the fixture, whose NAV packs name the other angles, and
// on a copy whose packs do not.
TEST(DriverExport, StrippingAnglesKeepsTheChosenAngleOfEveryTitle)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "angles");
    const DriverRun copy;
    const std::string unmarked = CopyWithoutAngleAddresses(dir, copy);
    ASSERT_GT(NavPacksNamingAngles(dir + "/VIDEO_TS"), 0u);
    ASSERT_EQ(NavPacksNamingAngles(unmarked), 0u);
    for (const std::string& source : {dir + "/VIDEO_TS", unmarked})
    {
        const std::vector<IfoRecord> in = kxtest::IfoDump(source);
        // The video of every angle, by PGC.
        std::map<int, std::vector<std::vector<unsigned char>>> angles;
        for (int pgc = 1; pgc <= 2; ++pgc)
        {
            const std::vector<IfoRecord> sources = TitleCells(in, pgc);
            for (size_t n = 1; n < sources.size(); ++n)
                angles[pgc].push_back(CellVideo(source, sources[n]));
            ASSERT_GE(angles[pgc].size(), 2u);
            ASSERT_FALSE(angles[pgc][0].empty());
            EXPECT_NE(angles[pgc][0], angles[pgc][1]) << "PGC " << pgc;
        }
        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE(source + ", angle " + std::to_string(k + 1));
            DriverRun run;
            ASSERT_TRUE(run.Run("'" + source + "' --edit stripangles:vts1:" + std::to_string(k) + " --export '" +
                                run.out + "'"))
                << run.log;
            const std::vector<IfoRecord> out = run.Ifo();
            const std::vector<IfoRecord> titles = kxtest::Select(out, "title");
            ASSERT_EQ(titles.size(), 2u);
            for (const IfoRecord& title : titles)
                EXPECT_EQ(title.Num("angles"), 1);
            for (int pgc = 1; pgc <= 2; ++pgc)
            {
                const std::vector<IfoRecord> cells = TitleCells(out, pgc);
                ASSERT_EQ(cells.size(), 2u) << "PGC " << pgc;
                EXPECT_EQ((cells[1].Num("cat") >> 12) & 15, 0) << "PGC " << pgc << ": block mode and type";
                EXPECT_EQ(cells[1].Num("time"), TitleCells(in, pgc)[size_t(k + 1)].Num("time")) << "PGC " << pgc;
                EXPECT_TRUE(CellVideo(run.out, cells[1]) == angles[pgc][size_t(k)]) << "PGC " << pgc;
            }
            EXPECT_EQ(NavPacksNamingAngles(run.out), 0u);
            EXPECT_TRUE(kxtest::IfoCheck(run.out).empty());
        }
    }
}

// The angles of a block that is not interleaved may last differently long
// (title 1 of the angles fixture: 90 and 60 frames): an unchanged export
// keeps every one whole, each cell with the video and the time of its
// source cell.
TEST(DriverExport, AnUnchangedExportKeepsAnglesOfDifferentLengthsWhole)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "angles");
    const std::string source = dir + "/VIDEO_TS";
    const std::vector<IfoRecord> in = kxtest::IfoDump(source);
    const std::vector<IfoRecord> angles = TitleCells(in, 1);
    ASSERT_EQ(angles.size(), 3u);
    ASSERT_NE(angles[1].Num("time"), angles[2].Num("time"));
    DriverRun run;
    ASSERT_TRUE(run.Run("'" + source + "' --export '" + run.out + "'")) << run.log;
    EXPECT_EQ(run.log.find("cut from"), std::string::npos) << run.log;
    const std::vector<IfoRecord> out = run.Ifo();
    for (int pgc = 1; pgc <= 2; ++pgc)
    {
        const std::vector<IfoRecord> sources = TitleCells(in, pgc);
        const std::vector<IfoRecord> cells = TitleCells(out, pgc);
        ASSERT_EQ(cells.size(), sources.size()) << "PGC " << pgc;
        for (size_t n = 0; n < cells.size(); ++n)
        {
            SCOPED_TRACE("PGC " + std::to_string(pgc) + " cell " + std::to_string(n + 1));
            EXPECT_EQ(cells[n].Num("time"), sources[n].Num("time"));
            const std::vector<unsigned char> video = CellVideo(source, sources[n]);
            ASSERT_FALSE(video.empty());
            EXPECT_TRUE(CellVideo(run.out, cells[n]) == video);
        }
    }
    EXPECT_TRUE(kxtest::IfoCheck(run.out).empty());
}

// Copies of damaged discs, chosen at random: every run ends with "ok" or
// "failed" by itself, never by a crash or a sanitizer report, and leaves the
// source as it was; every export that ends "ok" is valid as the independent
// reader sees it (kx_ifodump --check, and kx_navwalk plays a cell from the
// First Play), whatever its log warned of. The discs are four fixture discs
// of one angle and the angle discs (a seamless block of two and of three
// angles, a non-seamless block of two); KX_DAMAGE_DISCS=all takes every
// fixture disc instead of the four. The cases are repeatable: case n uses
// seed KX_DAMAGE_SEED (default 1) + n; KX_DAMAGE_CASES (default 40) runs
// more by hand.
TEST(RandomDamage, EveryOkExportIsValid)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    ASSERT_NE(std::getenv("KX_NAVWALK"), nullptr) << "KX_NAVWALK is not set";
    const char* seedText = std::getenv("KX_DAMAGE_SEED");
    const char* casesText = std::getenv("KX_DAMAGE_CASES");
    const char* discsText = std::getenv("KX_DAMAGE_DISCS");
    const unsigned firstSeed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 1u;
    const int cases = casesText ? std::atoi(casesText) : 40;
    DamageDiscs discs;
    const kxtest::ScratchFolder scratch;
    if (discsText && std::string(discsText) == "all")
    {
        std::vector<std::string> names;
        if (DIR* folder = opendir(kxtest::FixtureRoot().c_str()))
        {
            while (const dirent* entry = readdir(folder))
                names.push_back(entry->d_name);
            closedir(folder);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            if (name[0] != '.' && !kxtest::FixtureDir(name).empty() &&
                Exists(kxtest::FixtureDir(name) + "/VIDEO_TS/VIDEO_TS.IFO"))
                discs.AddFixture(name, scratch);
    }
    else
        for (const char* name : {"pal1", "pal1split", "ntscmenu", "twovts"})
            discs.AddFixture(name, scratch);
    // Blank cells stand in for what a damage loses, as in the program.
    CreateStockCells();
    const std::pair<int, bool> angleDiscs[] = {{2, true}, {3, true}, {2, false}};
    for (const auto& angles : angleDiscs)
    {
        std::string log;
        ASSERT_TRUE(discs.AddAngleDisc(angles.first, angles.second, log)) << log;
        // Undamaged, the angle disc is valid.
        EXPECT_TRUE(kxtest::IfoCheck(discs.Discs().back().dir).empty()) << discs.Discs().back().name;
    }
    DamageTally tally;
    for (int c = 0; c < cases; ++c)
    {
        const unsigned seed = firstSeed + unsigned(c);
        std::mt19937 random(seed);
        const DamageDiscs::Disc& disc = discs.Discs()[random() % discs.Discs().size()];
        DriverRun run;
        const std::string source = CopyDisc(disc.dir, run);
        std::string what = "seed " + std::to_string(seed) + ": " + disc.name;
        const int damages = 1 + int(random() % 3);
        for (int d = 0; d < damages; ++d)
            what += " " + Damage(RandomDamage(random() % 5), source, random);
        SCOPED_TRACE(what);
        std::vector<std::string> names;
        kx::ListFiles(source, names);
        std::sort(names.begin(), names.end());
        std::vector<std::vector<unsigned char>> before;
        for (const std::string& name : names)
            before.push_back(ReadAll(source + "/" + name));

        ++tally.cases;
        run.Run("'" + source + "' --export '" + run.out + "'");
        ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
        const int code = WEXITSTATUS(run.status);
        EXPECT_TRUE(code == 0 || code == 1) << run.log;
        EXPECT_TRUE(run.log.find(": ok\n") != std::string::npos || run.log.find(": failed\n") != std::string::npos)
            << run.log;
        if (code == 0)
        {
            EXPECT_NE(run.log.find("write: ok"), std::string::npos) << run.log;
            ++tally.exportsOk;
            int checkCode = 0;
            std::set<std::string> causes;
            std::string found;
            for (const IfoRecord& r : kxtest::IfoCheck(run.out, &checkCode))
                if (r.kind == "invalid" && causes.insert(r.Get("cause")).second)
                    found += " " + r.Get("cause") + (r.Has("message") ? "(" + r.Get("message") + ")" : "");
            // A player must get from the First Play to a cell that plays.
            if (disc.bPlays && FirstCell(run.out, 0, run.scratch).empty())
            {
                causes.insert("navwalk");
                found += " navwalk";
            }
            if (causes.empty())
                ++tally.valid;
            else
            {
                ++tally.invalid;
                tally.invalidCases.push_back(what + " ->" + found);
            }
            for (const std::string& cause : causes)
                ++tally.byCause[cause];
        }

        std::vector<std::string> after;
        kx::ListFiles(source, after);
        std::sort(after.begin(), after.end());
        ASSERT_EQ(after, names);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_TRUE(ReadAll(source + "/" + names[i]) == before[i]) << names[i] << " changed";
    }

    std::printf("damage cases %d over %zu discs, exports ok %d: valid %d, invalid %d\n", tally.cases,
                discs.Discs().size(), tally.exportsOk, tally.valid, tally.invalid);
    for (const auto& cause : tally.byCause)
        std::printf("  cause %s: %d\n", cause.first.c_str(), cause.second);
    std::string invalid;
    for (const std::string& line : tally.invalidCases)
        invalid += "\n  " + line;
    EXPECT_TRUE(tally.invalidCases.empty()) << "exports that end ok and are invalid (re-run one with "
                                               "KX_DAMAGE_SEED=n KX_DAMAGE_CASES=1):"
                                            << invalid;
}

// ---- Picture sizes ----------------------------------------------------------------------

// What the reader found invalid, every field of its record.
std::string Invalidity(const IfoRecord& r)
{
    std::string text = "invalid:";
    for (const auto& field : r.fields)
        text += " " + field.first + "=" + field.second;
    return text;
}

// The picture size of every sequence header of the VOB files, with how
// many have it.
std::map<std::string, size_t> SequenceSizes(const std::vector<std::string>& files)
{
    std::map<std::string, size_t> sizes;
    const std::vector<unsigned char> vob = Concat(files);
    for (size_t i = 0; i + 7 <= vob.size(); ++i)
        if (vob[i] == 0 && vob[i + 1] == 0 && vob[i + 2] == 1 && vob[i + 3] == 0xB3)
            ++sizes[std::to_string((vob[i + 4] << 4) | (vob[i + 5] >> 4)) + "x" +
                    std::to_string(((vob[i + 5] & 15) << 8) | vob[i + 6])];
    return sizes;
}

// Hiding a block of a title set of smaller pictures plays a blank of that
// picture size: the title set keeps one size, the one its attributes state
// (each title set of smallpics, the first of its two cells hidden; vfields'
// only cell, so that every cell of it is blank).
TEST(DriverExport, AHiddenBlockKeepsTheTitleSetsPictureSize)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(small, "smallpics");
    KX_REQUIRE_FIXTURE(fields, "vfields");
    struct Case
    {
        std::string dir;
        int vts;
        const char* size;
    };
    const Case cases[] = {{small, 1, "352x576"}, {small, 2, "352x288"}, {small, 3, "704x576"}, {fields, 1, "352x288"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dir + " VTS " + std::to_string(c.vts));
        const std::string source = c.dir + "/VIDEO_TS";
        ASSERT_EQ(SequenceSizes(DomainFiles(source, c.vts, false)).begin()->first, c.size);
        DriverRun run;
        ASSERT_TRUE(
            run.Run("'" + source + "' --edit hide:vts" + std::to_string(c.vts) + ":0 --export '" + run.out + "'"))
            << run.log;
        const std::map<std::string, size_t> sizes = SequenceSizes(DomainFiles(run.out, c.vts, false));
        ASSERT_EQ(sizes.size(), 1u) << sizes.begin()->first << " and " << sizes.rbegin()->first;
        EXPECT_EQ(sizes.begin()->first, c.size);
        const std::vector<std::pair<std::string, std::string>> video = {
            {"dom", "vts"}, {"vts", std::to_string(c.vts)}, {"kind", "video"}};
        EXPECT_EQ(Select(run.Ifo(), "attr", video).at(0).Get("raw"),
                  Select(kxtest::IfoDump(source), "attr", video).at(0).Get("raw"));
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << Invalidity(r);
    }
}

// A title set whose IFO states another picture size than its pictures have
// (a damaged IFO and its backup): the import names the repair, and the
// export states the size of the pictures, in the title set's attributes and
// in the VMG's copy of them.
TEST(DamagedSource, VideoAttributesThatContradictThePicturesAreRepaired)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    KX_REQUIRE_FIXTURE(small, "smallpics");
    struct Case
    {
        std::string dir;
        int vts;
        unsigned char word[2]; // the damaged attribute word
        const char* stated;
        const char* pictures;
    };
    const Case cases[] = {
        {pal1, 1, {0x53, 0x10}, "352x576", "720x576"},
        {pal1, 1, {0x53, 0x18}, "352x288", "720x576"},
        {small, 2, {0x53, 0x00}, "720x576", "352x288"},
        {small, 3, {0x43, 0x08}, "704x480", "704x576"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dir + " VTS " + std::to_string(c.vts) + " " + c.stated);
        DriverRun run;
        const std::string source = CopyDisc(c.dir, run);
        const std::vector<IfoRecord> before = kxtest::IfoDump(source);
        const std::vector<std::pair<std::string, std::string>> title = {
            {"dom", "vts"}, {"vts", std::to_string(c.vts)}, {"kind", "video"}};
        const std::string raw = Select(before, "attr", title).at(0).Get("raw");
        char name[16];
        for (const char* ext : {"IFO", "BUP"})
        {
            std::snprintf(name, sizeof name, "VTS_%02d_0.%s", c.vts, ext);
            std::vector<unsigned char> table = ReadAll(source + "/" + name);
            table[0x200] = c.word[0];
            table[0x201] = c.word[1];
            WriteAll(source + "/" + name, table);
        }
        ASSERT_TRUE(run.Run("'" + source + "' --export '" + run.out + "'")) << run.log;
        EXPECT_NE(run.log.find("The video attributes of the VTS " + std::to_string(c.vts) + " titles say " + c.stated +
                               " but its pictures are " + c.pictures + ": the attributes are repaired to " +
                               c.pictures),
                  std::string::npos)
            << run.log;
        const std::vector<IfoRecord> ifo = run.Ifo();
        EXPECT_EQ(Select(ifo, "attr", title).at(0).Get("raw"), raw);
        // The VMG's copy: the title attributes lie 0x100 bytes into it.
        EXPECT_EQ(Select(ifo, "vtsatrt").at(size_t(c.vts - 1)).Get("attrs").substr(2 * 0x100, 4), raw);
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << Invalidity(r);
    }
}

// ---- Damaged angle blocks --------------------------------------------------------------

// The non-seamless angle disc (a plain cell, an interleaved block of two
// angles, a plain cell: VOBUs plain, angle 1, angle 2, angle 1, angle 2,
// plain) damaged inside its block: the title VOB cut at the start, inside
// and at the end of each VOBU of the block, on a sector boundary and off it,
// and the NAV pack of each VOBU of the block overwritten. Every export that
// ends "ok" is valid as the reader sees it, the angle cells' times and the
// angle tables of every NAV pack included; one that does not end "ok" names
// the cell it could not write.
TEST(DamagedSource, ADamagedAngleBlockExportsValidOrNamesTheCell)
{
    ASSERT_FALSE(Driver().empty()) << "KX_EXPORT_DRIVER is not set";
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(pal1, "pal1");
    CreateStockCells();
    DamageDiscs discs;
    std::string built;
    ASSERT_TRUE(discs.AddAngleDisc(2, false, built)) << built;
    const std::string dir = discs.Discs().back().dir;
    ASSERT_TRUE(kxtest::IfoCheck(dir).empty());
    std::vector<long long> starts;
    for (const IfoRecord& r : Select(kxtest::IfoDump(dir), "vobu", {{"dom", "vts"}}))
        starts.push_back(r.Num("sector"));
    ASSERT_EQ(starts.size(), 6u);
    const long long total = (long long)(ReadAll(dir + "/VIDEO_TS/VTS_01_1.VOB").size() / kSector);
    // Each damage: bytes of the file kept, or a NAV pack overwritten (-1 - its VOBU).
    std::vector<long long> damages;
    for (size_t v = 1; v <= 4; ++v)
    {
        const long long first = starts[v], end = v + 1 < starts.size() ? starts[v + 1] : total;
        for (long long sector : {first, first + 1, (first + end) / 2, end - 1})
            for (long long partial : {0, 1000})
                damages.push_back(sector * (long long)kSector + partial);
        damages.push_back(-1 - (long long)v);
    }
    int nOk = 0;
    for (long long damage : damages)
    {
        SCOPED_TRACE(damage < 0 ? "NAV pack of VOBU " + std::to_string(-1 - damage)
                                : "cut at byte " + std::to_string(damage));
        DriverRun run;
        const std::string source = CopyDisc(dir, run);
        std::vector<unsigned char> bytes = ReadAll(source + "/VTS_01_1.VOB");
        if (damage >= 0)
            bytes.resize(size_t(damage));
        else
        {
            std::mt19937 random(unsigned(-damage));
            for (size_t b = 0; b < kSector; ++b)
                bytes[size_t(starts[size_t(-1 - damage)]) * kSector + b] = (unsigned char)random();
        }
        WriteAll(source + "/VTS_01_1.VOB", bytes);
        if (!run.Run("'" + source + "' --export '" + run.out + "'"))
        {
            EXPECT_NE(run.log.find(": failed"), std::string::npos) << run.log;
            EXPECT_TRUE(std::regex_search(run.log, std::regex("[Cc]ell [0-9]+/[0-9]+"))) << run.log;
            continue;
        }
        ++nOk;
        for (const IfoRecord& r : kxtest::IfoCheck(run.out))
            ADD_FAILURE() << Invalidity(r) << "\n" << run.log;
    }
    EXPECT_GT(nOk, 0);
}

} // namespace
