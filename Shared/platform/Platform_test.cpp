/*
 * Exercises the platform layer through gtest: file transfers and positioning, file hints,
 * case-insensitive lookup, temporary files, path splitting and joining, folder identity, the event
 * and the lock, threads, the clock and the replaceable UI services. File tests work inside a
 * ScratchFolder so their files stay apart from those of other tests. WriteWhole is the shared
 * helper that creates or truncates a file and writes the given bytes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Shared/platform/PlatformFile.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/platform/PlatformSync.h"
#include "Shared/platform/PlatformThread.h"
#include "Shared/platform/PlatformTime.h"
#include "Shared/platform/UiServices.h"
#include "tests/support/ScratchFolder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kx
{
namespace
{

using kxtest::ScratchFolder;

// True only when the file opened and every byte was written in one call.
bool WriteWhole(const std::string& path, const std::string& bytes)
{
    PlatformFile f;
    FileOpenOptions o;
    o.access = kFileReadWrite;
    o.disposition = FileDisposition::CreateAlways;
    return f.Open(path.c_str(), o) && f.Write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

TEST(PlatformFile, WritesSeeksReadsAndTruncates)
{
    ScratchFolder dir;
    std::string path = dir.File("data.bin");
    ASSERT_TRUE(WriteWhole(path, "0123456789"));

    PlatformFile f;
    FileOpenOptions o;
    o.access = kFileReadWrite;
    ASSERT_TRUE(f.Open(path.c_str(), o));
    EXPECT_EQ(f.GetSize(), 10);
    char buf[8] = {};
    EXPECT_EQ(f.Seek(6), 6);
    EXPECT_EQ(f.Read(buf, 8), 4); // short at the end of the file
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(f.Tell(), 10);
    // Measured from the end of the 10-byte file, -3 lands at 7.
    EXPECT_EQ(f.Seek(-3, SeekOrigin::End), 7);
    // 7 - 8 would fall before the start, so the seek fails with -1 and the position stays at 7.
    EXPECT_EQ(f.Seek(-8, SeekOrigin::Current), -1);
    EXPECT_EQ(f.Tell(), 7);
    EXPECT_EQ(f.Seek(4), 4);
    // Truncates at the position, so the size drops from 10 to 4.
    EXPECT_TRUE(f.SetEndOfFile());
    EXPECT_EQ(f.GetSize(), 4);
    EXPECT_EQ(f.Seek(20), 20);
    // Seeking past the end and setting the end there extends the file to 20.
    EXPECT_TRUE(f.SetEndOfFile());
    EXPECT_EQ(f.GetSize(), 20);
}

// A hint given to an open file changes nothing of what it reads and writes:
// the transfers go on where they were.
TEST(PlatformFile, AdviceKeepsThePosition)
{
    ScratchFolder dir;
    std::string path = dir.File("data.bin");
    ASSERT_TRUE(WriteWhole(path, "0123456789"));
    // Runs once read-only and once read-write, each time with a random-access hint given at open.
    for (unsigned access : {unsigned(kFileRead), unsigned(kFileReadWrite)})
    {
        SCOPED_TRACE(access);
        PlatformFile f;
        FileOpenOptions o;
        o.access = access;
        o.hint = FileHint::RandomAccess;
        ASSERT_TRUE(f.Open(path.c_str(), o));
        char buf[4] = {};
        EXPECT_EQ(f.Read(buf, 3), 3);
        // A file open for reading takes the hint everywhere; whether one
        // open for writing does is the system's affair.
        const bool bAdvised = f.Advise(FileHint::SequentialScan);
        if (access == kFileRead)
        {
            EXPECT_TRUE(bAdvised);
        }
        EXPECT_EQ(f.Tell(), 3);
        EXPECT_EQ(f.Read(buf, 3), 3);
        EXPECT_EQ(std::string(buf, 3), "345");
        if (access & kFileWrite)
        {
            // Writes at position 6 over "67", so the size stays 10. Only the read-write pass
            // writes, so the final read finds "012345ab89".
            EXPECT_EQ(f.Write("ab", 2), 2);
            EXPECT_EQ(f.GetSize(), 10);
        }
    }
    PlatformFile closed;
    // A file that was never opened takes no hint.
    EXPECT_FALSE(closed.Advise(FileHint::SequentialScan));
    PlatformFile f;
    FileOpenOptions o;
    ASSERT_TRUE(f.Open(path.c_str(), o));
    char buf[10] = {};
    EXPECT_EQ(f.Read(buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), "012345ab89");
}

TEST(PlatformFile, MissingFileFailsWithSystemError)
{
    ScratchFolder dir;
    PlatformFile f;
    // Cleared first, so a nonzero code afterwards can only come from the failed Open.
    SetLastErrorCode(0);
    EXPECT_FALSE(f.Open(dir.File("absent.ifo").c_str(), FileOpenOptions()));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(LastErrorCode(), 0u);
    EXPECT_FALSE(LastErrorText().empty());
    // A read on a file that is not open fails with -1, even for zero bytes.
    EXPECT_EQ(f.Read(nullptr, 0), -1);
}

TEST(PlatformFile, OverlongPathIsRefused)
{
    PlatformFile f;
    // kMaxPathLength + 10 characters; both the open and the existence check refuse it.
    std::string path(kMaxPathLength + 10, 'a');
    EXPECT_FALSE(f.Open(path.c_str(), FileOpenOptions()));
    EXPECT_FALSE(FileExists(path));
}

TEST(PlatformFile, FindsNamesWhateverTheirCase)
{
    ScratchFolder dir;
    // Created in lower case and looked up in upper case, so the lookup must ignore case on every
    // system.
    ASSERT_TRUE(WriteWhole(dir.File("video_ts.ifo"), "abc"));
    std::string upper = dir.File("VIDEO_TS.IFO");
    EXPECT_TRUE(FileExists(upper));
    PlatformFile f;
    ASSERT_TRUE(f.Open(upper.c_str(), FileOpenOptions()));
    EXPECT_EQ(f.GetSize(), 3);
    EXPECT_FALSE(ResolveExistingFile(upper).empty());
    // A name with no match in any case resolves to the empty string.
    EXPECT_TRUE(ResolveExistingFile(dir.File("VIDEO_TS.BUP")).empty());
}

TEST(PlatformFile, TempFileHasPrefixAndGoesAwayOnClose)
{
    std::string name;
    // MakeTempFileName itself creates the file, as the FileExists check shows, and the file's name
    // starts with the prefix.
    ASSERT_TRUE(MakeTempFileName("ZEV", name));
    EXPECT_EQ(PathFileName(name).substr(0, 3), "ZEV");
    EXPECT_TRUE(FileExists(name));
    PlatformFile f;
    FileOpenOptions options;
    options.access = kFileReadWrite;
    options.disposition = FileDisposition::CreateAlways;
    options.deleteOnClose = true;
    // Reopened with CreateAlways and deleteOnClose, so Close removes the file.
    ASSERT_TRUE(f.Open(name.c_str(), options));
    EXPECT_EQ(f.Write("xyz", 3), 3);
    EXPECT_EQ(f.Seek(0), 0);
    char buf[3];
    EXPECT_EQ(f.Read(buf, 3), 3);
    f.Close();
    EXPECT_FALSE(FileExists(name));
}

TEST(PlatformPath, Splitting)
{
    // Each row gives a path and its expected folder, file name, extension with its dot, and stem.
    // A name starting with a dot has no extension, a root folder keeps its '/', and both
    // separators split.
    struct Case
    {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* stem;
    } cases[] = {
        {"a/b/VTS_01_1.VOB", "a/b", "VTS_01_1.VOB", ".VOB", "VTS_01_1"},
        {"C:\\dvd\\VIDEO_TS\\VIDEO_TS.IFO", "C:\\dvd\\VIDEO_TS", "VIDEO_TS.IFO", ".IFO", "VIDEO_TS"},
        {"name", "", "name", "", "name"},
        {"dir/.hidden", "dir", ".hidden", "", ".hidden"},
        {"/top", "/", "top", "", "top"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(PathFileName(c.path), c.name) << c.path;
        EXPECT_EQ(PathExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(PathStem(c.path), c.stem) << c.path;
    }
    std::string sep(1, NativePathSeparator());
    // JoinPath adds the native separator only when the first part lacks one, and an empty first
    // part leaves the second alone.
    EXPECT_EQ(JoinPath("a", "b"), "a" + sep + "b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(PlatformFileSystem, FoldersAndFreeSpace)
{
    ScratchFolder dir;
    EXPECT_TRUE(FolderExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.Path()));
    ASSERT_TRUE(WriteWhole(dir.File("one.vob"), "1"));
    EXPECT_FALSE(FolderExists(dir.File("one.vob")));
    std::vector<std::string> names;
    ASSERT_TRUE(ListFiles(dir.Path(), names));
    // ListFiles gives bare names, not full paths.
    EXPECT_EQ(names, std::vector<std::string>{"one.vob"});
    uint64_t free = 0;
    EXPECT_TRUE(GetFreeDiskSpace(dir.Path(), free));
    EXPECT_GT(free, 0u);
}

// A folder is itself under another spelling and, where the test can make a
// link, through a link to it; another folder, a file or a missing path is
// not.
TEST(PlatformFileSystem, SameFolderByIdentity)
{
    ScratchFolder dir;
    const std::string a = dir.File("a");
    const std::string b = dir.File("b");
    ASSERT_TRUE(CreateFolder(a));
    ASSERT_TRUE(CreateFolder(b));
    ASSERT_TRUE(WriteWhole(dir.File("video_ts.ifo"), "1"));
    EXPECT_TRUE(IsSameFolder(a, a));
    EXPECT_TRUE(IsSameFolder(a, JoinPath(b, "../a")));
    // Differs from a only in the case of its last level.
    EXPECT_TRUE(IsSameFolder(dir.File("A"), a));
    EXPECT_FALSE(IsSameFolder(a, b));
    EXPECT_FALSE(IsSameFolder(dir.Path(), dir.File("video_ts.ifo")));
    EXPECT_FALSE(IsSameFolder(a, dir.File("missing")));
    // A missing path is not the same folder even as itself.
    EXPECT_FALSE(IsSameFolder(dir.File("missing"), dir.File("missing")));
#ifndef _WIN32
    // Links are only tried outside Windows; the trailing '/' is one more spelling of the link.
    ASSERT_EQ(::symlink(a.c_str(), dir.File("link").c_str()), 0);
    EXPECT_TRUE(IsSameFolder(dir.File("link"), a));
    EXPECT_TRUE(IsSameFolder(a, dir.File("link") + "/"));
    EXPECT_FALSE(IsSameFolder(dir.File("link"), b));
#endif
}

TEST(PlatformSync, AutoResetEventLetsOneWaiterThroughPerSet)
{
    AutoResetEvent e;
    // Wait(0) only polls.
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(0)); // reset by the wait
    e.Set();
    // Reset drops a pending Set, so the next wait finds nothing.
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(PlatformSync, LockIsReentrant)
{
    RecursiveLock lock;
    ScopedLock a(lock);
    ScopedLock b(lock);
    // The same thread takes the lock a third time; TryLock succeeds while the lock is already
    // held, and Unlock balances only that one.
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(PlatformThread, RunsJoinsAndRefusesSecondStart)
{
    PlatformThread t;
    AutoResetEvent go;
    std::atomic<int> runs{0};
    uint64_t mainId = PlatformThread::CurrentThreadId();
    std::atomic<uint64_t> workerId{0};
    ASSERT_TRUE(t.Start(
        [&]
        {
            // The worker blocks here until go is set, so it is surely still running while the
            // second Start and SetPriority are tried.
            go.Wait();
            workerId = PlatformThread::CurrentThreadId();
            ++runs;
            return 0xC0DE7u;
        }));
    EXPECT_TRUE(t.IsStarted());
    EXPECT_FALSE(t.Start(
        [&]
        {
            ++runs;
            return 0u;
        }));
    t.SetPriority(ThreadPriority::BelowNormal); // best effort, may be refused
    go.Set();
    EXPECT_EQ(t.Join(), 0xC0DE7u); // the body's result is the thread's exit code
    EXPECT_FALSE(t.IsStarted());
    // Only the first body ran; the refused second start never called its body.
    EXPECT_EQ(runs, 1);
    EXPECT_NE(workerId.load(), mainId);
    EXPECT_EQ(t.Join(), 0u); // nothing held: returns at once
}

TEST(PlatformTime, ClockDoesNotGoBack)
{
    uint64_t a = MonotonicTicks();
    SleepMilliseconds(1);
    EXPECT_GE(MonotonicTicks(), a);
    EXPECT_GT(MonotonicFrequency(), 0u);
}

// A scripted UiServices that answers every message with answer, remembers the last text, picks
// "picked.vob" at every open prompt and declines folder prompts.
struct ScriptedUi : UiServices
{
    MessageResult answer = MessageResult::Yes;
    std::string lastText;
    MessageResult ShowMessage(MessageOwner, const char* text, const char*, MessageButtons, MessageIcon) override
    {
        lastText = text;
        return answer;
    }
    bool PromptOpenFile(void*, const char*, const char*, const char*, const std::string&, std::string& chosen) override
    {
        chosen = "picked.vob";
        return true;
    }
    bool PromptFolder(void*, const char*, const std::string&, std::string&) override { return false; }
};

TEST(UiServices, HeadlessDeclinesAndScriptedAnswersAreUsed)
{
    // The default services show nothing: they answer No to YesNo and Cancel to OkCancel, and
    // refuse file prompts with false and an empty choice.
    UiServices& headless = GetUiServices();
    EXPECT_EQ(headless.ShowMessage(MessageOwner::MainWindow, "Delete?", "Kestrelux", MessageButtons::YesNo,
                                   MessageIcon::Question),
              MessageResult::No);
    EXPECT_EQ(headless.ShowMessage(MessageOwner::MainWindow, "Go?", "Kestrelux", MessageButtons::OkCancel,
                                   MessageIcon::Question),
              MessageResult::Cancel);
    std::string chosen;
    EXPECT_FALSE(headless.PromptOpenFile(nullptr, "Open", "*.vob", "vob", "", chosen));
    EXPECT_TRUE(chosen.empty());

    ScriptedUi scripted;
    // SetUiServices returns the services it replaced, which are restored at the end so later tests
    // see the headless ones again.
    UiServices* before = SetUiServices(&scripted);
    EXPECT_EQ(GetUiServices().ShowMessage(MessageOwner::MainWindow, "Delete?", "", MessageButtons::YesNo,
                                          MessageIcon::Question),
              MessageResult::Yes);
    EXPECT_EQ(scripted.lastText, "Delete?");
    SetUiServices(before);
    EXPECT_EQ(&GetUiServices(), &headless);
}

} // namespace
} // namespace kx
