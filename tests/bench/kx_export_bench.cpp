// kx_export_bench: the engine's walks over a title set of more than 1 GiB
// made by public tools, each against a system tool doing the same amount of
// reading, run as a process in the same bench run. Not a test: it prints
// what it measured.
//
//   - the export of the whole disc right after its import, as the program
//     makes it (a copy of the disc written with a progress sink, the
//     domains' own stream masks, the background scan just started), in a
//     process of its own under /usr/bin/time -v for its peak memory, against
//     `dd bs=1M` of the same VOB files, in pairs taking turns at going first,
//     each run started after a sync: once from a cold page cache (dropped
//     before each run, the export's source dropped again after its import)
//     with the writes synced inside the timing (dd conv=fsync, and an fsync
//     of every file the export wrote), once with the source files in the
//     page cache and the writes left to the system; the export's throughput
//     as a share of dd's is the median of the pairs' ratios. `cp -r` of the
//     folder runs beside the second, before the pair and after it by turns:
//     the processor time (user and system) of the import and export as a
//     multiple of cp's is the median of the runs' ratios;
//   - the background full scan of the title set, and the recovery of its
//     address tables (as an import does when they are damaged), each
//     against `dd bs=1M` of its VOB files to /dev/null.
//
//   kx_export_bench [--work FOLDER] [--size-mib N] [--runs N] [--export-only]
//
// The disc (at least N MiB of title VOBs, 1100 by default) is made the first
// time by make_big_disc.sh beside this file (ffmpeg, spumux, dvdauthor) in
// the work folder, by default kx_export_bench in the system's temporary
// folder, and kept there for later runs. Every timing is taken --runs times
// (7 by default); medians count. The page cache is dropped through
// /proc/sys/vm/drop_caches where that may be written (as root), else the
// disc's files alone are dropped from it (POSIX_FADV_DONTNEED).
//
// --export-only leaves out the full scan and the recovery.
//
// Internally the export runs as `kx_export_bench --export-child DISC OUT
// cold|warm`.
//
//   kx_export_bench --disc VIDEO_TS_FOLDER [--runs N]
//
// measures instead the load of a project of a whole disc against the import
// of that disc: both with the disc's files in the page cache and with them
// dropped from it first (the bench's own disc serves, in
// FOLDER/disc/VIDEO_TS).

#include "DVD/source/AngleBlock.h"
#include "DVD/source/CellAddress.h"
#include "DVD/source/DVD.h"
#include "DVD/source/DiskVobFile.h"
#include "DVD/source/IfoView.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VobData.h"
#include "DVD/source/VobScan.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/source/DvdLog.h"
#include "tests/support/MemoryProjectStream.h"
#include "tests/support/TestSinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace
{

const uint32_t kSector = 2048;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "kx_export_bench: %s\n", what.c_str());
    std::exit(1);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command; answers its wall time in seconds.
double TimeCommand(const std::string& command)
{
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        Fail("failed: " + command);
    return Seconds(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LoadAverage()
{
    std::string text = ReadText("/proc/loadavg");
    return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::string text = ReadText(path);
    return std::vector<BYTE>(text.begin(), text.end());
}

// The VOB files of a VIDEO_TS folder, as one shell word list.
std::string VobFiles(const std::string& videoTs)
{
    std::string files;
    std::vector<std::string> names;
    if (!kx::ListFiles(videoTs, names))
        Fail("can't list " + videoTs);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".VOB") == 0)
            files += " " + Quote(kx::JoinPath(videoTs, name));
    return files;
}

uint64_t TitleBytes(const std::string& videoTs)
{
    uint64_t n = 0;
    for (uint32_t k = 1; k <= 9; ++k)
    {
        const std::string name = CDiskVobFile::GetFileName(videoTs + "/", 1, false, k);
        if (!kx::FileExists(name))
            break;
        n += std::filesystem::file_size(name);
    }
    return n;
}

// User and system time of this process so far.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Drops the files of a folder from the page cache, so that the next read
// comes from the disk: the whole cache where the system lets this process
// drop it, else the folder's files one by one. Answers how.
const char* DropFromCache(const std::string& folder)
{
    std::vector<std::string> names;
    kx::ListFiles(folder, names);
    for (const std::string& name : names)
    {
        const int fd = ::open(kx::JoinPath(folder, name).c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    const bool bAll = fd >= 0 && ::write(fd, "3\n", 2) == 2;
    if (fd >= 0)
        ::close(fd);
    return bAll ? "the page cache dropped (/proc/sys/vm/drop_caches)"
                : "the disc's files dropped from the page cache (POSIX_FADV_DONTNEED)";
}

// Every file of a folder on the disk.
void SyncFolder(const std::string& folder)
{
    std::vector<std::string> names;
    if (!kx::ListFiles(folder, names))
        Fail("can't list " + folder);
    for (const std::string& name : names)
    {
        const int fd = ::open(kx::JoinPath(folder, name).c_str(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0)
            Fail("can't sync " + kx::JoinPath(folder, name));
        ::close(fd);
    }
}

// The child: imports the disc, then exports it at once as the program does,
// and prints the time of the export alone. Cold: the source is dropped from
// the page cache after the import, and the written files are synced inside
// the timing.
int ExportChild(const std::string& disc, const std::string& out, bool bCold)
{
    CreateStockCells();
    CDvdLog log;
    CDvd dvd;
    auto start = std::chrono::steady_clock::now();
    const std::string videoTs = kx::JoinPath(disc, "VIDEO_TS");
    if (!dvd.Read(log, videoTs.c_str(), nullptr))
        Fail("the import failed");
    std::printf("import seconds: %.6f, processor seconds: %.6f\n", Seconds(start), ProcessorSeconds());
    if (bCold)
        DropFromCache(videoTs);
    start = std::chrono::steady_clock::now();
    // The program writes a copy of the document's disc, with hidden parts
    // bypassed (the option's default), reporting to its progress window.
    CDvd copy(dvd);
    copy.BypassHiddenParts();
    kxtest::RecordingProgress progress;
    if (!copy.Write(log, out.c_str(), false, &progress, true))
        Fail("the export failed");
    if (bCold)
        SyncFolder(out);
    std::printf("export seconds: %.6f\n", Seconds(start));
    return 0;
}

// The title set's tables and streams, from its IFO.
struct TitleTables
{
    CCellAddressList cells;
    CVobuAddressList vobus;
    std::vector<BYTE> ifo;
};

void ReadTables(const std::string& videoTs, TitleTables& t)
{
    t.ifo = ReadAll(kx::JoinPath(videoTs, "VTS_01_0.IFO"));
    if (t.ifo.size() < 0x200 + STREAM_BLOCK_SIZE)
        Fail("can't read " + kx::JoinPath(videoTs, "VTS_01_0.IFO"));
    const size_t cadt = size_t(GetBE32(&t.ifo[0xE0])) * kSector;
    const size_t admap = size_t(GetBE32(&t.ifo[0xE4])) * kSector;
    if (cadt >= t.ifo.size() || admap >= t.ifo.size() ||
        !ReadCellAddressTable(CIfoView(t.ifo.data() + cadt, t.ifo.size() - cadt), t.cells) ||
        !ReadVobuAddressMap(CIfoView(t.ifo.data() + admap, t.ifo.size() - admap), t.vobus))
        Fail("can't read the title set's address tables");
}

// A number of /usr/bin/time -v's report; -1 when it is missing.
double TimeField(const std::string& report, const std::string& key)
{
    const size_t at = report.find(key);
    return at == std::string::npos ? -1 : std::atof(report.c_str() + at + key.size());
}

// What /usr/bin/time -v says of a process and its children.
struct ProcessTimes
{
    double seconds = 0; // wall time
    double cpu = 0;     // user + system
    long peakKiB = 0;
};

// Runs a shell command under /usr/bin/time -v.
ProcessTimes TimeProcess(const std::string& command, const std::string& reportFile)
{
    ProcessTimes t;
    t.seconds = TimeCommand("/usr/bin/time -v -o " + Quote(reportFile) + " sh -c " + Quote(command));
    const std::string report = ReadText(reportFile);
    t.cpu = TimeField(report, "User time (seconds):") + TimeField(report, "System time (seconds):");
    t.peakKiB = long(TimeField(report, "Maximum resident set size (kbytes):"));
    return t;
}

void KeepBest(double& best, double seconds)
{
    if (best == 0 || seconds < best)
        best = seconds;
}

uint64_t FolderBytes(const std::string& folder)
{
    std::vector<std::string> names;
    kx::ListFiles(folder, names);
    uint64_t nTotal = 0;
    for (const std::string& name : names)
    {
        std::FILE* f = std::fopen(kx::JoinPath(folder, name).c_str(), "rb");
        if (f == nullptr)
            continue;
        std::fseek(f, 0, SEEK_END);
        nTotal += uint64_t(std::ftell(f));
        std::fclose(f);
    }
    return nTotal;
}

// The import of a disc against the load of its project, each alone in the
// registry of source sets, so that the load reopens every set.
int BenchProjectLoad(const std::string& folder, int nRuns)
{
    if (!CreateStockCells())
        Fail("can't build the stock cells");
    std::vector<uint8_t> project;
    double importWarm = 0, importCold = 0, loadWarm = 0, loadCold = 0;
    for (int run = 0; run < nRuns; ++run)
    {
        for (bool bCold : {false, true})
        {
            CDvdLog log;
            if (bCold)
                DropFromCache(folder);
            auto importStart = std::chrono::steady_clock::now();
            {
                std::unique_ptr<CDvd> disc(new CDvd);
                if (!disc->Read(log, folder.c_str(), nullptr) || log.HasError())
                    Fail("the import of " + folder + " failed");
                KeepBest(bCold ? importCold : importWarm, Seconds(importStart));
                kxtest::MemoryProjectWriter writer;
                if (!disc->Store(log, writer, nullptr) || !writer.IsOk())
                    Fail("the disc does not store");
                project = writer.bytes;
            }
            PurgeUnusedVobData();

            if (bCold)
                DropFromCache(folder);
            auto loadStart = std::chrono::steady_clock::now();
            {
                std::unique_ptr<CDvd> disc(new CDvd);
                kxtest::MemoryProjectReader reader(project);
                if (!disc->Load(log, reader, nullptr) || log.HasError())
                    Fail("the project does not load");
                KeepBest(bCold ? loadCold : loadWarm, Seconds(loadStart));
            }
            PurgeUnusedVobData();
        }
    }
    std::printf("disc: %.1f MiB in %s, project %.1f KiB\n", FolderBytes(folder) / 1048576.0, folder.c_str(),
                project.size() / 1024.0);
    std::printf("files in the page cache:   import %.3f s, project load %.3f s, ratio load/import %.2f (target 0.50)\n",
                importWarm, loadWarm, loadWarm / importWarm);
    if (importCold > 0)
        std::printf(
            "files dropped from cache:  import %.3f s, project load %.3f s, ratio load/import %.2f (target 0.50)\n",
            importCold, loadCold, loadCold / importCold);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* const kUsage = "usage: kx_export_bench [--work FOLDER] [--size-mib N] [--runs N] [--export-only]\n"
                               "       kx_export_bench --disc VIDEO_TS_FOLDER [--runs N]";
    if (argc == 5 && std::string(argv[1]) == "--export-child")
        return ExportChild(argv[2], argv[3], std::string(argv[4]) == "cold");

    std::string work = kx::JoinPath(kx::TempFolder(), "kx_export_bench");
    uint64_t nMiB = 1100;
    int nRuns = 7;
    std::string discFolder;
    bool bExportOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--export-only")
        {
            bExportOnly = true;
            continue;
        }
        if (i + 1 >= argc)
            Fail(kUsage);
        const char* value = argv[++i];
        if (arg == "--work")
            work = value;
        else if (arg == "--size-mib")
            nMiB = std::strtoull(value, nullptr, 10);
        else if (arg == "--runs")
            nRuns = std::max(1, std::atoi(value));
        else if (arg == "--disc")
            discFolder = value;
        else
            Fail(kUsage);
    }
    if (!discFolder.empty())
        return BenchProjectLoad(discFolder, nRuns);
    if (!kx::FileExists("/usr/bin/time"))
        Fail("/usr/bin/time is not installed (Debian package time)");

    kx::CreateFolder(work);
    const std::string disc = kx::JoinPath(work, "disc");
    const std::string videoTs = kx::JoinPath(disc, "VIDEO_TS");
    const std::string out = kx::JoinPath(work, "out");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::printf("load average at the start: %s\n", LoadAverage().c_str());
    if (std::system(("bash " + Quote(KX_BIG_DISC_SCRIPT) + " " + Quote(disc) + " " + std::to_string(nMiB)).c_str()) !=
        0)
        Fail("can't make the disc in " + disc);
    const uint64_t nTitleBytes = TitleBytes(videoTs);
    if (nTitleBytes < (nMiB << 20))
        Fail("the title set in " + disc + " is smaller than asked");

    // Each timed copy starts with the written data of the one before on
    // disc, so that none pays for another's writing.
    const std::string reset = "rm -rf " + Quote(out) + " && mkdir -p " + Quote(out) + " && sync";
    auto ddCommand = [&](bool bSync)
    {
        return "for f in" + VobFiles(videoTs) + "; do dd if=\"$f\" of=" + Quote(out) + "/\"${f##*/}\" bs=1M" +
               (bSync ? " conv=fsync" : "") + " status=none || exit 1; done";
    };
    const std::string warm = "cat" + VobFiles(videoTs) + " > /dev/null";
    const std::string cp = "cp -r " + Quote(videoTs) + " " + Quote(out);
    const std::string timeReport = kx::JoinPath(work, "time.txt");
    const std::string childOutput = kx::JoinPath(work, "child.txt");
    auto exportCommand = [&](bool bCold)
    {
        return "exec " + Quote(self) + " --export-child " + Quote(disc) + " " + Quote(out) +
               (bCold ? " cold" : " warm") + " > " + Quote(childOutput);
    };

    // Times of one way of running the pairs.
    struct Pairs
    {
        std::vector<double> dd, exported, ratio, ddCpu, exportCpu, importCpu;
    };
    Pairs cold, warmed;
    std::vector<double> cpSeconds, cpCpu, cpRatio;
    long nPeakKiB = 0;
    const char* pszDropped = "";
    for (bool bCold : {true, false})
    {
        Pairs& pairs = bCold ? cold : warmed;
        for (int run = 0; run < nRuns; ++run)
        {
            double ddTime = 0;
            double exportTime = 0;
            auto copy = [&]
            {
                TimeCommand(reset);
                const ProcessTimes t = TimeProcess(cp, timeReport);
                cpSeconds.push_back(t.seconds);
                cpCpu.push_back(t.cpu);
            };
            if (!bCold && run % 2 == 0)
                copy();
            // dd and the export take turns at going first.
            for (int k = 0; k < 2; ++k)
            {
                TimeCommand(reset);
                if (bCold)
                    pszDropped = DropFromCache(videoTs);
                else
                    TimeCommand(warm);
                if ((run + k) % 2 == 0)
                {
                    const ProcessTimes t = TimeProcess(ddCommand(bCold), timeReport);
                    ddTime = t.seconds;
                    pairs.ddCpu.push_back(t.cpu);
                    continue;
                }
                const ProcessTimes t = TimeProcess(exportCommand(bCold), timeReport);
                const std::string child = ReadText(childOutput);
                const size_t at = child.find("export seconds: ");
                if (at == std::string::npos)
                    Fail("the export child printed no time");
                exportTime = std::atof(child.c_str() + at + 16);
                const size_t importAt = child.find("processor seconds: ");
                pairs.importCpu.push_back(importAt == std::string::npos ? 0 : std::atof(child.c_str() + importAt + 19));
                pairs.exportCpu.push_back(t.cpu);
                nPeakKiB = std::max(nPeakKiB, t.peakKiB);
                if (TitleBytes(out) != nTitleBytes)
                    Fail("the export wrote a title set of another size");
            }
            pairs.dd.push_back(ddTime);
            pairs.exported.push_back(exportTime);
            pairs.ratio.push_back(ddTime / exportTime);
            if (!bCold && run % 2 == 1)
                copy();
            if (!bCold)
                cpRatio.push_back(pairs.exportCpu.back() / cpCpu.back());
        }
    }
    TimeCommand("rm -rf " + Quote(out));
    const std::string loadAfterExport = LoadAverage();

    // The full scan and the recovery, each alternating with dd to /dev/null.
    TitleTables tables;
    ReadTables(videoTs, tables);
    CStreamSet streams(nullptr, false);
    streams.ReadIfo(tables.ifo.data() + 0x200, false);
    const std::string folder = videoTs + kx::NativePathSeparator();
    const std::string readAll = "for f in" + VobFiles(videoTs) +
                                "; do case \"$f\" in *VTS_01_[1-9].VOB) dd if=\"$f\" of=/dev/null bs=1M status=none "
                                "|| exit 1;; esac; done";
    std::vector<double> readSeconds, scanSeconds, recoverSeconds;
    int32_t nRecoveredVobus = 0;
    CDvdLog log;
    for (int run = 0; run < (bExportOnly ? 0 : nRuns); ++run)
    {
        readSeconds.push_back(TimeCommand(readAll));
        std::unique_ptr<CVobData> scanned(
            new CVobData(log, nullptr, folder.c_str(), 1, false, &streams, tables.cells, tables.vobus, false, nullptr));
        CVobData* pScanned = scanned.get();
        auto scanStart = std::chrono::steady_clock::now();
        StartFullScan(&pScanned, 1);
        while (!IsFullScanComplete(&pScanned, 1))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        scanSeconds.push_back(Seconds(scanStart));

        readSeconds.push_back(TimeCommand(readAll));
        // Tables that do not fit the files (every VOBU a sector late): the
        // set recovers them from every sector.
        CVobuAddressList garbled;
        for (int32_t i = 0; i < tables.vobus.GetSize(); ++i)
            garbled.Add(tables.vobus[i] + 1);
        auto recoverStart = std::chrono::steady_clock::now();
        std::unique_ptr<CVobData> recovered(
            new CVobData(log, nullptr, folder.c_str(), 1, false, &streams, tables.cells, garbled, true, nullptr));
        recoverSeconds.push_back(Seconds(recoverStart));
        if (!recovered->IsUsable())
            Fail("the recovery failed");
        nRecoveredVobus = recovered->GetVobus().GetSize();
    }

    const double mib = double(nTitleBytes) / (1 << 20);
    auto line = [&](const char* what, const std::vector<double>& seconds)
    {
        std::printf("%-28s median %.3f s, best %.3f s; runs:", what, Median(seconds),
                    *std::min_element(seconds.begin(), seconds.end()));
        for (double s : seconds)
            std::printf(" %.3f", s);
        std::printf("\n");
    };
    std::printf("title set: %.1f MiB in %d VOBUs, %d cells\n", mib, int(tables.vobus.GetSize()),
                int(tables.cells.GetSize()));
    auto pairLines = [&](const char* what, const Pairs& pairs)
    {
        std::printf("%s:\n", what);
        line("  dd bs=1M of the VOB files", pairs.dd);
        line("  export after the import", pairs.exported);
        line("  CPU of dd (user+sys)", pairs.ddCpu);
        line("  CPU of the export process", pairs.exportCpu);
        line("  CPU of the import in it", pairs.importCpu);
        std::printf("  export throughput / dd's (time of dd / time of the export), pair by pair: median %.2f; "
                    "pairs:",
                    Median(pairs.ratio));
        for (double r : pairs.ratio)
            std::printf(" %.2f", r);
        // dd's large writes now and then take a slow path of the system
        // (several times its usual time, all of it system time): its best
        // run against the export's best says what the export gives away.
        std::printf("; best against best %.2f\n", *std::min_element(pairs.dd.begin(), pairs.dd.end()) /
                                                      *std::min_element(pairs.exported.begin(), pairs.exported.end()));
    };
    pairLines(("From a cold page cache (" + std::string(pszDropped) + "), the writes synced inside the timing").c_str(),
              cold);
    pairLines("With the source files in the page cache, the writes left to the system", warmed);
    line("cp -r (reference, cache warm)", cpSeconds);
    line("  CPU of cp", cpCpu);
    std::printf("  CPU of the import and export / cp's, run by run: median %.2f (goal at most 3); runs:",
                Median(cpRatio));
    for (double r : cpRatio)
        std::printf(" %.2f", r);
    std::printf("\n");
    std::printf("peak memory of the export process: %.1f MiB (goal < 64)\n", nPeakKiB / 1024.0);
    std::printf("load average after the export runs: %s\n", loadAfterExport.c_str());
    if (!bExportOnly)
    {
        line("dd of the title VOBs to null", readSeconds);
        line("full scan", scanSeconds);
        line("recovery of the tables", recoverSeconds);
        std::printf("recovery found %d VOBUs, %d in the tables\n", int(nRecoveredVobus), int(tables.vobus.GetSize()));
        std::printf("ratio full scan/dd: %.2f, recovery/dd: %.2f (time of dd / time of the walk)\n",
                    Median(readSeconds) / Median(scanSeconds), Median(readSeconds) / Median(recoverSeconds));
    }
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    return 0;
}
