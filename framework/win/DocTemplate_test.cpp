// Document templates' strings and file matching, the recent-file list's
// display names and the shell registration of the document type.
#include "framework/win/DocManager.h"
#include "framework/win/DocTemplate.h"
#include "framework/win/Document.h"
#include "framework/win/RecentFileList.h"
#include "framework/win/WinThread.h"
#include "framework/win/testapp/TestAppRes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Loading the template must also give it a shared menu and an accelerator table. Every field
// listed below must then be found in its newline-separated document string, windowTitle included,
// even though its expected text is empty.
TEST(DocTemplateTest, TheDocumentStringGivesItsFields)
{
    CMultiDocTemplate tmpl(IDR_PROJECTTYPE, nullptr, nullptr, nullptr);
    tmpl.LoadTemplate();
    EXPECT_NE(tmpl.m_hMenuShared, nullptr);
    EXPECT_NE(tmpl.m_hAccelTable, nullptr);
    const struct
    {
        CDocTemplate::DocStringIndex index;
        const char* text;
    } fields[] = {
        {CDocTemplate::windowTitle, ""},
        {CDocTemplate::docName, "project"},
        {CDocTemplate::fileNewName, "KLX Project"},
        {CDocTemplate::filterName, "Kestrelux Project Files (*.kxp)"},
        {CDocTemplate::filterExt, ".kxp"},
        {CDocTemplate::regFileTypeId, "Kestrelux.Document"},
        {CDocTemplate::regFileTypeName, "Kestrelux Document"},
    };
    for (const auto& f : fields)
    {
        CString text;
        // Streaming f.index labels a failed check with the field it came from, since the loop
        // otherwise reports every field alike.
        EXPECT_TRUE(tmpl.GetDocString(text, f.index)) << f.index;
        EXPECT_STREQ(text, f.text) << f.index;
    }
    // a string with fewer fields answers FALSE for the missing ones
    CMultiDocTemplate shortTmpl(IDR_MAINFRAME, nullptr, nullptr, nullptr);
    // This template's string has fewer fields, so a later index such as filterExt returns FALSE.
    // The check on text also shows that GetDocString clears its output on failure rather than
    // leaving the previous field's "KxFrameTest" in it.
    shortTmpl.LoadTemplate();
    CString text;
    EXPECT_TRUE(shortTmpl.GetDocString(text, CDocTemplate::windowTitle));
    EXPECT_STREQ(text, "KxFrameTest");
    EXPECT_FALSE(shortTmpl.GetDocString(text, CDocTemplate::filterExt));
    EXPECT_STREQ(text, "");
}

TEST(DocTemplateTest, FilesMatchByExtension)
{
    // Each case is a path and the confidence MatchDocType must give it.
    CMultiDocTemplate tmpl(IDR_PROJECTTYPE, nullptr, nullptr, nullptr);
    tmpl.LoadTemplate();
    const struct
    {
        const char* path;
        // Matching compares the extension without regard to case, and only the last path
        // component's extension counts. A dot in a folder name, as in "dvd.kxp\noext", does not
        // make a native match. Paths with other or no extensions still get yesAttemptForeign.
        CDocTemplate::Confidence match;
    } cases[] = {
        {"C:\\dvd\\a.kxp", CDocTemplate::yesAttemptNative},
        {"C:\\dvd\\A.KXP", CDocTemplate::yesAttemptNative},
        {"C:\\dvd\\VIDEO_TS.IFO", CDocTemplate::yesAttemptForeign},
        {"C:\\dvd.kxp\\noext", CDocTemplate::yesAttemptForeign},
    };
    for (const auto& c : cases)
    {
        // pOpen starts non-null so the check below shows MatchDocType writes it. With no document
        // of the template open, it must come back null.
        CDocument* pOpen = reinterpret_cast<CDocument*>(1);
        EXPECT_EQ(tmpl.MatchDocType(c.path, pOpen), c.match) << c.path;
        EXPECT_EQ(pOpen, nullptr);
    }
}

TEST(RecentFileListTest, DisplayNamesAreShortAndKeepTheFileName)
{
    // Add puts each path at the top, so the expected order below is newest first. Adding a path
    // already present moves it up instead of storing it twice, so the last slot stays empty.
    CRecentFileList list(0, "Recent File List", "File%d", 4, 24);
    list.Add("C:\\projects\\short.kxp");
    list.Add("C:\\projects\\deep\\folder\\below\\name.kxp");
    list.Add("C:\\projects\\a_file_name_longer_than_the_limit.kxp");
    list.Add("C:\\projects\\short.kxp"); // again: moves to the top, no copy
    EXPECT_STREQ(list[0], "C:\\projects\\short.kxp");
    EXPECT_STREQ(list[1], "C:\\projects\\a_file_name_longer_than_the_limit.kxp");
    EXPECT_STREQ(list[2], "C:\\projects\\deep\\folder\\below\\name.kxp");
    EXPECT_STREQ(list[3], "");

    const struct
    {
        int index;
        const char* curDir;
        const char* shown;
    } cases[] = {
        {0, "C:\\projects\\", "short.kxp"},
        {0, "C:\\other\\", "C:\\projects\\short.kxp"},
        {1, "", "a_file_name_longer_than_the_limit.kxp"},
        {2, "", "C:\\...\\below\\name.kxp"},
    };
    for (const auto& c : cases)
    {
        CString shown;
        // The first two cases compare the current directory with the file's folder. When they are
        // equal the folder is dropped; otherwise the full path is kept. A file name longer than
        // the limit is still shown whole, not cut. A deep path keeps the drive and its last folder
        // and file name, with "..." in place of the folders between.
        ASSERT_TRUE(list.GetDisplayName(shown, c.index, c.curDir, static_cast<int>(strlen(c.curDir))));
        EXPECT_STREQ(shown, c.shown);
    }
    CString shown;
    // An empty slot and an index past the list's end both return FALSE.
    EXPECT_FALSE(list.GetDisplayName(shown, 3, "", 0));
    EXPECT_FALSE(list.GetDisplayName(shown, 9, "", 0));

    // Remove shifts the later entries up, so the former second entry becomes first and the freed
    // slot at the end reads empty.
    list.Remove(0);
    EXPECT_STREQ(list[0], "C:\\projects\\a_file_name_longer_than_the_limit.kxp");
    EXPECT_STREQ(list[2], "");
}

// The default value of a key under root and prefix; "(missing)" without it.
std::string ReadDefault(HKEY root, const std::string& prefix, const char* key)
{
    // The buffer is zero-filled by its initializer. cb gives its size in bytes to RegQueryValueA,
    // which reads the key's unnamed value.
    char value[MAX_PATH * 2] = "";
    LONG cb = sizeof(value);
    const std::string path = prefix + key;
    if (::RegQueryValueA(root, path.c_str(), value, &cb) != ERROR_SUCCESS)
        return "(missing)";
    return value;
}

// Deletes the type's key and the extension's key with all their subkeys, so a run starts from no
// registration. Errors such as an absent key are ignored.
void DeleteRegistration(HKEY root, const std::string& prefix)
{
    ::RegDeleteTreeA(root, (prefix + "Kestrelux.Document").c_str());
    ::RegDeleteTreeA(root, (prefix + ".kxp").c_str());
}

// Where the shell reads file types: the classes root, which is the
// machine-wide classes for keys made there; the per-user classes only for a
// user who may not write there.
TEST(DocTemplateTest, TheDocumentTypeIsRegisteredInTheShellsClassesRoot)
{
    // Both places are cleared first, so what is read back through HKEY_CLASSES_ROOT can only be
    // what this run wrote.
    DeleteRegistration(HKEY_CLASSES_ROOT, "");
    DeleteRegistration(HKEY_CURRENT_USER, "Software\\Classes\\");
    CWinApp app("Kestrelux");
    app.AddDocTemplate(new CMultiDocTemplate(IDR_PROJECTTYPE, nullptr, nullptr, nullptr));
    app.RegisterShellFileTypes(FALSE);
    const auto readDefault = [](const char* key) { return ReadDefault(HKEY_CLASSES_ROOT, "", key); };
    EXPECT_EQ(readDefault(".kxp"), "Kestrelux.Document");
    // The machine-wide classes hold the extension and the per-user classes do not, which shows the
    // write went to the classes root itself.
    EXPECT_EQ(ReadDefault(HKEY_LOCAL_MACHINE, "Software\\Classes\\", ".kxp"), "Kestrelux.Document");
    EXPECT_EQ(ReadDefault(HKEY_CURRENT_USER, "Software\\Classes\\", ".kxp"), "(missing)");
    EXPECT_EQ(readDefault("Kestrelux.Document"), "Kestrelux Document");
    std::string command = readDefault("Kestrelux.Document\\shell\\open\\command");
    // Without a DDE server the open command passes the file as a quoted %1 after the quoted
    // program path. No print verb and no ddeexec key are written.
    EXPECT_NE(command.find(".exe\" \"%1\""), std::string::npos) << command;
    EXPECT_EQ(readDefault("Kestrelux.Document\\shell\\print\\command"), "(missing)");
    EXPECT_EQ(readDefault("Kestrelux.Document\\shell\\open\\ddeexec"), "(missing)");

    // Shell open by DDE: the running program gets the file, and a start for
    // the conversation has no path to open a second time.
    app.EnableShellOpen();
    // EnableShellOpen gives the application a DDE server name. Registering again replaces the %1
    // argument with /dde and adds ddeexec with its application and the System topic.
    app.RegisterShellFileTypes(FALSE);
    command = readDefault("Kestrelux.Document\\shell\\open\\command");
    // The size check keeps substr from throwing on a short value. A missing key reads as
    // "(missing)", nine characters, and is then compared whole and fails.
    EXPECT_EQ(command.size() > 10 ? command.substr(command.size() - 10) : command, ".exe\" /dde") << command;
    EXPECT_EQ(readDefault("Kestrelux.Document\\shell\\open\\ddeexec"), "[open(\"%1\")]");
    EXPECT_EQ(readDefault("Kestrelux.Document\\shell\\open\\ddeexec\\application"), "Kestrelux");
    EXPECT_EQ(readDefault("Kestrelux.Document\\shell\\open\\ddeexec\\topic"), "System");

    // registered again by a program without it: no DDE left for the shell
    CDocManager plain;
    plain.AddDocTemplate(new CMultiDocTemplate(IDR_PROJECTTYPE, nullptr, nullptr, nullptr));
    // A manager with an empty m_strDdeServer rewrites the keys. It removes the ddeexec key left by
    // the previous registration and puts %1 back into the command.
    plain.RegisterShellFileTypes(FALSE);
    EXPECT_EQ(readDefault("Kestrelux.Document\\shell\\open\\ddeexec"), "(missing)");
    command = readDefault("Kestrelux.Document\\shell\\open\\command");
    EXPECT_NE(command.find(".exe\" \"%1\""), std::string::npos) << command;
    DeleteRegistration(HKEY_CLASSES_ROOT, "");
    app.ExitInstance();

    // A user whom the classes root refuses still gets the type, in the
    // per-user classes.
    // a root that takes no new keys: one deleted while it was open
    HKEY hRefusing = nullptr;
    // A key created and then deleted while its handle stays open takes no new subkeys. Overriding
    // HKEY_CLASSES_ROOT with that handle makes the classes root refuse writes for this process.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KxRefusingClasses", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &hRefusing, nullptr),
              ERROR_SUCCESS);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KxRefusingClasses");
    ASSERT_EQ(::RegOverridePredefKey(HKEY_CLASSES_ROOT, hRefusing), ERROR_SUCCESS);
    HKEY hProbe = nullptr;
    // The probe shows whether the refusal took effect. Registration runs only when it did, and the
    // assertion after the root is restored fails the test otherwise.
    const LONG nProbe =
        ::RegCreateKeyExA(HKEY_CLASSES_ROOT, "probe", 0, nullptr, 0, KEY_WRITE, nullptr, &hProbe, nullptr);
    if (nProbe == ERROR_SUCCESS)
        ::RegCloseKey(hProbe);
    {
        CDocManager manager;
        manager.m_strDdeServer = "Kestrelux";
        manager.AddDocTemplate(new CMultiDocTemplate(IDR_PROJECTTYPE, nullptr, nullptr, nullptr));
        if (nProbe != ERROR_SUCCESS)
            manager.RegisterShellFileTypes(FALSE);
    }
    ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    ::RegCloseKey(hRefusing);
    // This is checked only after the override is undone and the handle closed, so a failing
    // assertion cannot leave the classes root redirected for the tests that follow.
    ASSERT_NE(nProbe, ERROR_SUCCESS) << "a deleted key took a new key";

    const std::string perUser = "Software\\Classes\\";
    // The fallback wrote both the extension and the DDE keys under the current user's classes.
    EXPECT_EQ(ReadDefault(HKEY_CURRENT_USER, perUser, ".kxp"), "Kestrelux.Document");
    EXPECT_EQ(ReadDefault(HKEY_CURRENT_USER, perUser, "Kestrelux.Document\\shell\\open\\ddeexec"), "[open(\"%1\")]");
    EXPECT_EQ(ReadDefault(HKEY_CURRENT_USER, perUser, "Kestrelux.Document\\shell\\open\\ddeexec\\topic"), "System");
    DeleteRegistration(HKEY_CURRENT_USER, perUser);
}

} // namespace
