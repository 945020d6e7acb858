// The export of a project as a DVD-Video folder, with the checks of its
// destination.
#include "DVD/source/VobData.h"
#include "DvdGui/core/ExportFolderName.h"
#include "DvdGui/core/TestExportCuts.h"
#include "DvdGui/source/DvdDoc.h"
#include "DvdGui/source/DvdGuiApp.h"
#include "DvdGui/source/DvdProgressWnd.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/MainFrm.h"
#include "DvdGui/source/Options.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/source/DvdFormat.h"
#include "framework/win/MessageBox.h"

#include <cstring>
#include <functional>
#include <vector>

namespace
{

const char kLastExportFolder[] = "MF_ED";

bool FolderExists(const CString& folder)
{
    return kx::FolderExists(static_cast<LPCSTR>(folder));
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The one spelling of a folder: full, long names, backslashes, ending in a
// backslash. Two spellings of the same folder (relative, with "..", with
// forward slashes or short names) compare equal without regard to case.
CString CanonicalFolder(LPCTSTR lpszPath)
{
    char szFull[2048];
    const DWORD nFull = ::GetFullPathNameA(lpszPath, sizeof(szFull), szFull, nullptr);
    if (nFull == 0 || nFull >= sizeof(szFull))
        return CString(lpszPath);
    char szLong[2048];
    const DWORD nLong = ::GetLongPathNameA(szFull, szLong, sizeof(szLong));
    CString result = (nLong != 0 && nLong < sizeof(szLong)) ? szLong : szFull;
    result.Replace('/', '\\');
    if (result.IsEmpty() || result[result.GetLength() - 1] != '\\')
        result += '\\';
    return result;
}

// The folder a source set reads from: its path when it names a folder, the
// file's folder when it names one file; empty for a set held in memory.
CString SourceFolder(const CVobData& set)
{
    CString path = set.GetPath();
    if (path.IsEmpty())
        return path;
    if (!IsSeparator(path[path.GetLength() - 1]))
    {
        const int nSlash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
        if (nSlash < 0)
            return CString();
        path = path.Left(nSlash + 1);
    }
    return CanonicalFolder(path);
}

// A source folder under any spelling, and also reached through a link or
// another path to it, which only the file system's identity of the folder
// shows.
bool IsSourceFolder(const CString& canonicalFolder)
{
    const uint32_t nCount = GetVobDataCount();
    for (uint32_t i = 0; i < nCount; ++i)
    {
        const CVobData* pSet = GetVobDataAt(i);
        if (pSet == nullptr)
            continue;
        const CString source = SourceFolder(*pSet);
        if (!source.IsEmpty() && (source.CompareNoCase(canonicalFolder) == 0 ||
                                  kx::IsSameFolder(static_cast<LPCSTR>(source), static_cast<LPCSTR>(canonicalFolder))))
            return true;
    }
    return false;
}

// Removes the old files of the destination: asks once, and only when one
// of the patterns finds a file. False when the user cancelled or a file
// could not be removed (with its message).
bool RemoveOldFiles(const CString& folder)
{
    bool bAsked = false;
    for (const char* pattern : {"*.ifo", "*.bup", "*.vob"})
    {
        WIN32_FIND_DATAA found;
        HANDLE hFind = ::FindFirstFileA(folder + pattern, &found);
        if (hFind == INVALID_HANDLE_VALUE)
            continue;
        ::FindClose(hFind);
        if (!bAsked)
        {
            const int nAnswer =
                AfxMessageBox("There are *.ifo, *.bup or *.vob files in the destination directory. Remove these files?",
                              MB_YESNOCANCEL);
            if (nAnswer == IDCANCEL)
                return false;
            if (nAnswer == IDNO)
                return true;
            bAsked = true;
        }
        hFind = ::FindFirstFileA(folder + pattern, &found);
        while (hFind != INVALID_HANDLE_VALUE)
        {
            const CString path = folder + found.cFileName;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !::DeleteFileA(path))
            {
                ::FindClose(hFind);
                CString message;
                message.Format("Can't remove %s. Stop export.", static_cast<LPCSTR>(path));
                AfxMessageBox(message, MB_OK);
                return false;
            }
            if (!::FindNextFileA(hFind, &found))
            {
                ::FindClose(hFind);
                hFind = INVALID_HANDLE_VALUE;
            }
        }
    }
    return true;
}

} // namespace

DiskFreeSpaceFunction FindDiskFreeSpaceFunction()
{
    HMODULE hKernel = ::GetModuleHandleA("kernel32.dll");
    return hKernel ? reinterpret_cast<DiskFreeSpaceFunction>(
                         reinterpret_cast<void*>(::GetProcAddress(hKernel, "GetDiskFreeSpaceExA")))
                   : nullptr;
}

DiskFreeSpaceFunction (*g_pfnFindDiskFreeSpace)() = FindDiskFreeSpaceFunction;

bool CheckDiskFreeSpace(LPCTSTR lpszFolder, uint64_t nNeeded)
{
    DiskFreeSpaceFunction pfnFreeSpace = g_pfnFindDiskFreeSpace();
    if (!pfnFreeSpace)
        return true;
    ULARGE_INTEGER available, total, free;
    if (!pfnFreeSpace(lpszFolder, &available, &total, &free))
        return true;
    if (available.QuadPart >= nNeeded)
        return true;
    const double kMegabyte = 1.0 / 1048576;
    CString message;
    message.Format("Not enough space in %s. Needed - %d Mb, disk free size - %d Mb.", lpszFolder,
                   int(double(nNeeded) * kMegabyte), int(double(available.QuadPart) * kMegabyte));
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    return false;
}

bool CheckExportFolder(LPCTSTR lpszFolder, uint64_t nNeeded, bool bCheckOldFiles)
{
    CString folder = CString(lpszFolder).Left(2047);
    if (folder.IsEmpty() || !IsSeparator(folder[folder.GetLength() - 1]))
        folder += '\\';
    if (!FolderExists(folder))
    {
        AfxMessageBox("Path specified for DVD export does not exist.", MB_OK);
        return false;
    }
    // Any path to a source folder is refused: the next step would offer to
    // delete the project's own VOB files.
    if (IsSourceFolder(CanonicalFolder(folder)))
    {
        AfxMessageBox("Can't export disk to source directory.", MB_ICONEXCLAMATION);
        return false;
    }
    if (bCheckOldFiles && !RemoveOldFiles(folder))
        return false;
    return CheckDiskFreeSpace(folder, nNeeded);
}

namespace
{

bool PathExists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The folder picker, started where startFolder says, with the process's
// current folder kept as it was from before the start is found.
CString ChooseFolder(LPCTSTR lpszTitle, const std::function<CString()>& startFolder)
{
    char szCurrentDir[2048] = "";
    ::GetCurrentDirectoryA(sizeof(szCurrentDir), szCurrentDir);
    const CString start = startFolder();
    CString folder;
    SelectFolder(folder, lpszTitle, start);
    ::SetCurrentDirectoryA(szCurrentDir);
    return folder;
}

// Where the choice of an export folder starts: the project's last export,
// else the last export of any project, else the option "EXP".
CString ExportStartFolder(const CString& projectFolder)
{
    CString start = projectFolder.IsEmpty() ? AfxGetApp()->GetProfileString(kSettingsSection, kLastExportFolder, "")
                                            : projectFolder;
    return FolderExists(start) ? start : GetOptionExportFolder();
}

// An option's folder when it names one, else the fallback.
CString OptionFolderOr(const CString& option, const CString& fallback)
{
    return !option.IsEmpty() && FolderExists(option) ? option : fallback;
}

} // namespace

void CDvdDoc::OnExportDvd()
{
    PausePreviewPlayer();
    const CString folder =
        ChooseFolder("Select directory for DVD export", [this] { return ExportStartFolder(m_strExportFolder); });
    if (folder.IsEmpty())
        return;
    m_strExportFolder = folder;
    AfxGetApp()->WriteProfileString(kSettingsSection, kLastExportFolder, folder);
    if (!CheckExportFolder(folder, GetCurrentDvd().GetOutputSize(), true))
        return;
    RunExport(folder, ExportForm::Whole, true);
}

void CDvdDoc::OnUpdateExport()
{
    PausePreviewPlayer();
    if (m_strExportFolder.IsEmpty())
        return;
    // The folder holds the last export: its files are what the update
    // keeps, so nobody is asked to remove them.
    const CString folder = m_strExportFolder;
    if (!CheckExportFolder(folder, GetCurrentDvd().GetOutputSize(), false))
        return;
    RunExport(folder, CanWriteChangesOnly() ? ExportForm::ChangesOnly : ExportForm::Whole, true);
}

void CDvdDoc::OnExportModified()
{
    PausePreviewPlayer();
    const CString folder = ChooseFolder("Select directory for modified files export", [this]
                                        { return OptionFolderOr(GetOptionModifiedExportFolder(), m_strExportFolder); });
    if (folder.IsEmpty() || !CheckExportFolder(folder, GetCurrentDvd().GetOutputSize(), true))
        return;
    // Without an export to differ from, every file differs.
    RunExport(folder, CanWriteChangesOnly() ? ExportForm::ChangesOnly : ExportForm::Whole, false);
}

void CDvdDoc::OnExportTestDvd()
{
    PausePreviewPlayer();
    const CString folder = ChooseFolder("Select directory for test DVD export",
                                        [] { return OptionFolderOr(GetOptionTestExportFolder(), CString()); });
    if (folder.IsEmpty() || !CheckExportFolder(folder, GetCurrentDvd().GetOutputSize(), true))
        return;
    RunExport(folder, ExportForm::Test, false);
}

void CDvdDoc::OnExportAll()
{
    PausePreviewPlayer();
    CDocTemplate* pTemplate = GetDocTemplate();
    if (pTemplate == nullptr)
        return;
    CString parent = ChooseFolder("Select parent directory for exporting all projects",
                                  [this] { return ExportStartFolder(m_strExportFolder); });
    if (parent.IsEmpty())
        return;
    if (!FolderExists(parent))
    {
        AfxMessageBox("Path specified for DVD export does not exist.", MB_OK);
        return;
    }
    if (!IsSeparator(parent[parent.GetLength() - 1]))
        parent += '\\';
    // In the order the projects were opened, which is the Window menu's.
    std::vector<CDvdDoc*> projects;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
        if (auto* pDoc = dynamic_cast<CDvdDoc*>(pTemplate->GetNextDoc(pos)))
            projects.push_back(pDoc);

    CLogCtrl& log = GetLogPane();
    HCURSOR hPrevious = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    CDvdProgressWnd progress;
    progress.Create("Exporting DVD ... ", true, true, true, AfxGetMainWnd());
    const WINDOWPLACEMENT placement = MinimizeMainWindow();
    // One log holds every project's messages: each export succeeds or fails
    // by its own result, and the last line names the projects not exported,
    // which the messages of a dozen projects would bury.
    CString notExported;
    size_t nNotExported = 0;
    auto noteNotExported = [&](CDvdDoc* pDoc)
    { notExported += (nNotExported++ == 0 ? CString() : CString(", ")) + pDoc->GetTitle(); };
    for (size_t i = 0; i < projects.size(); ++i)
    {
        CDvdDoc* pDoc = projects[i];
        const CString name =
            MakeExportFolderName(pDoc->GetTitle(), [&](const CString& n) { return PathExists(parent + n); });
        const CString folder = parent + name;
        bool bOk = ::CreateDirectoryA(folder, nullptr) != FALSE;
        if (bOk)
        {
            pDoc->m_strExportFolder = folder;
            const bool bModified = pDoc->GetCurrentDvd().IsModified();
            bOk = CheckExportFolder(folder, pDoc->GetCurrentDvd().GetOutputSize(), true) &&
                  pDoc->WriteExport(folder, progress, ExportForm::Whole, true);
            if (bOk)
                pDoc->RecordExport(bModified);
            else
                pDoc->m_strExportFolder.Empty();
        }
        if (!bOk)
        {
            log.ReportError(FormatString("The project %s was not exported to %s.",
                                         static_cast<LPCSTR>(pDoc->GetTitle()), static_cast<LPCSTR>(folder)),
                            nullptr);
            noteNotExported(pDoc);
        }
        if (log.IsCancelled())
        {
            // A cancel stops them all: the user wants the program back.
            for (size_t k = i + 1; k < projects.size(); ++k)
                noteNotExported(projects[k]);
            break;
        }
    }
    if (nNotExported > 0)
        log.ReportError(FormatString("%u of %u projects were not exported: %s.", unsigned(nNotExported),
                                     unsigned(projects.size()), static_cast<LPCSTR>(notExported)),
                        nullptr);
    log.Finish();
    RestoreMainWindow(placement);
    ::SetCursor(hPrevious);
    ::MessageBeep(MB_ICONEXCLAMATION);
    progress.DestroyWindow();
}

void CDvdDoc::RunExport(const CString& folder, ExportForm form, bool bKeepBooks)
{
    HCURSOR hPrevious = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    CDvdProgressWnd progress;
    progress.Create("Exporting DVD ... ", true, true, true, AfxGetMainWnd());
    const WINDOWPLACEMENT placement = MinimizeMainWindow();
    const bool bModified = GetCurrentDvd().IsModified();
    const bool bOk = ExportDvd(folder, progress, form, bKeepBooks);
    if (bKeepBooks)
    {
        if (bOk)
            RecordExport(bModified);
        else
            m_strExportFolder.Empty();
    }
    RestoreMainWindow(placement);
    ::SetCursor(hPrevious);
    ::MessageBeep(MB_ICONEXCLAMATION);
    progress.DestroyWindow();
}

void CDvdDoc::RecordExport(bool bModified)
{
    m_bExportedBypass = BYTE(GetOptionAutoBypass());
    SetExportedIndex(m_nCurrentRevision);
    if (bModified)
    {
        CDvd& dvd = GetCurrentDvd();
        dvd.CDvdObject::NotifyAction("export");
        // the live disc, now the revision after the exported copy
        CDvd& live = GetCurrentDvd();
        live.ClearModified();
        live.CDvdObject::NotifyChanged();
    }
}

bool CDvdDoc::CanWriteChangesOnly()
{
    const int nExported = m_nExportedRevision;
    return m_bHasExportAddresses && nExported >= 0 && m_nCurrentRevision >= nExported &&
           BYTE(GetOptionAutoBypass()) == m_bExportedBypass;
}

bool CDvdDoc::ExportDvd(LPCTSTR lpszFolder, CDvdProgressWnd& progress)
{
    return ExportDvd(lpszFolder, progress, ExportForm::Whole, true);
}

bool CDvdDoc::ExportDvd(LPCTSTR lpszFolder, CDvdProgressWnd& progress, ExportForm form, bool bRecord)
{
    const bool bResult = WriteExport(lpszFolder, progress, form, bRecord);
    GetLogPane().Finish();
    return bResult;
}

bool CDvdDoc::WriteExport(LPCTSTR lpszFolder, CDvdProgressWnd& progress, ExportForm form, bool bRecord)
{
    CLogCtrl& log = GetLogPane();
    CString heading;
    heading.Format("\r\nExport dvd(%s)...\r\n", lpszFolder);
    log.AppendText(heading, RGB(0, 0, 0), true);
    PrintfToSink(&progress, "Preparing disk for export...");
    CDvd copy(GetCurrentDvd());
    // The commands asked about the old files before the progress came: a
    // second question would repeat the first, and after No it found the
    // same files again. The folder and the copy's size are checked anew.
    bool bResult = CheckExportFolder(lpszFolder, copy.GetOutputSize(), false);
    if (bResult)
    {
        if (form == ExportForm::Test)
            ApplyTestExportCuts(PlanTestExportCuts(copy, GetOptionSceneCutDuration(), GetOptionCutMotionMenus(),
                                                   GetOptionMenuCutDuration()));
        if (GetOptionAutoBypass())
            copy.BypassHiddenParts();
        const WINDOWPLACEMENT placement = MinimizeMainWindow();
        bResult = copy.Write(log, lpszFolder, form == ExportForm::ChangesOnly, &progress, true);
        RestoreMainWindow(placement);
        if (bResult && bRecord)
            m_bHasExportAddresses = GetCurrentDvd().TakeWrittenAddresses(copy);
    }
    return bResult;
}

void CDvdDoc::OnUpdateUpdateExport(CCmdUI* pCmdUI)
{
    const bool bBypass = GetOptionAutoBypass();
    const bool bUpToDate = m_nExportedRevision >= m_nCurrentRevision && BYTE(bBypass) == m_bExportedBypass;
    pCmdUI->Enable(!m_strExportFolder.IsEmpty() && !bUpToDate);
}

void CDvdDoc::OnUpdateExportTestDvd(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CDvdDoc::OnUpdateExportModified(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetCurrentDvd().IsModified());
}
