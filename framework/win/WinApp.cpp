// CWinApp's documents, recent files, command line and profile.
#include "framework/win/WinThread.h"

#include "framework/core/ShellExecuteString.h"
#include "framework/win/CommandLineInfo.h"
#include "framework/win/DocManager.h"
#include "framework/win/DocTemplate.h"
#include "framework/win/Document.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/RecentFileList.h"
#include "framework/win/Wnd.h"

#include <cstring>

// ID_APP_EXIT goes to OnAppExit and each of the sixteen recent-file ids goes to OnOpenRecentFile.
// Only ID_FILE_MRU_FILE1 has an update handler, and OnUpdateRecentFileMenu passes that command's
// CCmdUI to the list.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

namespace
{
// These are the profile section and the entry format under which the recent file list is read and
// written; %d takes the entry's number.
const char szRecentFileSection[] = "Recent File List";
const char szRecentFileEntry[] = "File%d";
} // namespace

// The list is saved before it is deleted, because SaveStdProfileSettings reads m_pRecentFileList.
// Every pointer is reset to null, so a second call, such as the one a test's TearDown makes after
// the program already exited, frees nothing twice.
int CWinApp::ExitInstance()
{
    if (m_pRecentFileList)
        SaveStdProfileSettings();
    delete m_pDocManager;
    m_pDocManager = nullptr;
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    // Global atoms outlive the program unless it deletes them.
    if (m_atomApp != 0)
        ::GlobalDeleteAtom(m_atomApp);
    if (m_atomSystemTopic != 0)
        ::GlobalDeleteAtom(m_atomSystemTopic);
    // Zeroing both atoms stops a later call from deleting them a second time.
    m_atomApp = m_atomSystemTopic = 0;
    return CWinThread::ExitInstance();
}

// ---- documents -------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The document manager is created on first use here and in DoPromptFileName, OnFileOpen and
    // EnableShellOpen. The other document calls treat a missing manager as having no templates or
    // documents.
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    // With no manager this returns a null position, which ends a template loop before its first
    // step.
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::SaveAllModified()
{
    // With no manager there is nothing unsaved, so closing may go on.
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

// This does nothing without a manager, unlike OnFileOpen, which creates one first.
void CWinApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->OnFileOpen();
}

// Handles each recent-file id. It returns FALSE, leaving the command unhandled, when there is no
// list or the slot is out of range or empty. For example, ID_FILE_MRU_FILE1 + 2 gives index 2.
BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return FALSE;
    int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[nIndex].IsEmpty())
        return FALSE;
    // The path is copied out because the entry at nIndex is removed when opening fails.
    CString path = (*m_pRecentFileList)[nIndex];
    // A file that cannot be opened any more leaves the list.
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(nIndex);
    // The result is TRUE even when the file failed to open, because the command itself was
    // handled.
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (!m_pRecentFileList)
        pCmdUI->Enable(FALSE);
    else
        m_pRecentFileList->UpdateMenu(pCmdUI);
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// An nMaxMRU of 0 keeps whatever list exists. Any other value drops the old list without writing
// it and reads a new one of that size from the profile.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU != 0)
    {
        delete m_pRecentFileList;
        m_pRecentFileList = new CRecentFileList(0, szRecentFileSection, szRecentFileEntry, static_cast<int>(nMaxMRU));
        m_pRecentFileList->ReadList();
    }
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

// ---- command line ----------------------------------------------------------

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // Each argument goes to ParseParam with a leading '/' or '-' stripped and marked as a flag,
    // and the last argument is marked as last. For example, "/p x" gives ("p", flag, not last) and
    // then ("x", not flag, last). A lone "/" has length 1 and passes as a plain parameter.
    CStringArray args;
    CCommandLineInfo::SplitCommandLine(m_lpCmdLine, args);
    INT_PTR nArgs = args.GetSize();
    for (INT_PTR i = 0; i < nArgs; ++i)
    {
        const CString& arg = args[i];
        BOOL bFlag = arg.GetLength() > 1 && (arg.GetAt(0) == '/' || arg.GetAt(0) == '-');
        rCmdInfo.ParseParam(bFlag ? static_cast<LPCSTR>(arg) + 1 : static_cast<LPCSTR>(arg), bFlag, i == nArgs - 1);
    }
}

// A FALSE result tells the caller not to go on running. For FileNew, ID_FILE_NEW is routed through
// the application's command map first, so a mapped handler runs; OnFileNew is only the fallback.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        if (!AfxGetApp()->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    // Registering ends the run as well, as does unregistering, which does nothing here.
    case CCommandLineInfo::AppRegister: RegisterShellFileTypes(FALSE); return FALSE; // registered; nothing more to run
    case CCommandLineInfo::AppUnregister: return FALSE;
    // Any other command, FilePrint among them, is not acted on here and lets the program continue.
    default: return TRUE;
    }
}

// Needs the application name, hence EnsureAppName first. It adds one global atom for that name and
// one for "System", only if not already added, and ExitInstance deletes them. The manager's DDE
// server name is set to the application name as well.
void CWinApp::EnableShellOpen()
{
    EnsureAppName();
    if (m_atomApp == 0)
        m_atomApp = ::GlobalAddAtomA(m_pszAppName);
    if (m_atomSystemTopic == 0)
        m_atomSystemTopic = ::GlobalAddAtomA("System");
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->m_strDdeServer = m_pszAppName;
}

// Every path that ParseShellOpenCommands extracts is tried, even after a failure. The result is
// TRUE only when the string parsed and every path opened. A string that does not parse returns
// FALSE with nothing opened.
BOOL CWinApp::OnDDECommand(LPCTSTR lpszCommand)
{
    CStringArray paths;
    if (!ParseShellOpenCommands(lpszCommand, paths))
        return FALSE;
    BOOL bOpened = TRUE;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i)
        if (!OpenDocumentFile(paths[i]))
            bOpened = FALSE;
    return bOpened;
}

void CWinApp::RegisterShellFileTypes(BOOL bCompat)
{
    if (m_pDocManager)
        m_pDocManager->RegisterShellFileTypes(bCompat);
}

// ---- profile ---------------------------------------------------------------

void CWinApp::EnsureAppName()
{
    // A name that is already set, by the constructor or an earlier call, is kept.
    if (m_pszAppName)
        return;
    CString title;
    // If the AFX_IDS_APP_TITLE string is missing or empty, the name falls back to the module's
    // file name.
    if (!title.LoadString(AFX_IDS_APP_TITLE) || title.IsEmpty())
    {
        // The module's name without folder and extension.
        char szModule[MAX_PATH * 2] = "";
        ::GetModuleFileNameA(nullptr, szModule, sizeof(szModule) - 1);
        title = szModule;
        // For example, "C:\apps\tool.exe" becomes "tool.exe" after the last backslash, and the dot
        // at index 4 leaves "tool". With no backslash, ReverseFind gives -1 and Mid(0) keeps the
        // whole string. The check nDot > 0 keeps a name such as ".cfg" whole.
        int nSlash = title.ReverseFind('\\');
        title = title.Mid(nSlash + 1);
        int nDot = title.ReverseFind('.');
        if (nDot > 0)
            title = title.Left(nDot);
    }
    // The name is copied into a heap buffer held in m_pszOwnedAppName, so m_pszAppName stays valid
    // after the local CString is gone.
    m_pszOwnedAppName = new char[title.GetLength() + 1];
    std::memcpy(m_pszOwnedAppName, static_cast<LPCSTR>(title), title.GetLength() + 1);
    m_pszAppName = m_pszOwnedAppName;
}

// The strings are kept in CString members, and the LPCTSTR members point into those. The profile
// name is always the application name. Once m_pszRegistryKey is non-null, every profile call uses
// the registry instead of the .ini file.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    EnsureAppName();
    m_strRegistryKey = lpszRegistryKey;
    m_strProfileName = m_pszAppName;
    m_pszRegistryKey = m_strRegistryKey;
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    // If the resource string fails to load, the key is left empty, yet the registry path is still
    // switched on.
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

// Opens, and creates if missing, HKCU\Software\<key>\<profile>; the caller must close the handle.
// For example, key "Acme" and profile "Tool" give "Software\Acme\Tool". It returns null before
// SetRegistryKey or when the key cannot be opened.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s", m_pszRegistryKey, m_pszProfileName);
    HKEY hAppKey = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          &hAppKey, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return hAppKey;
}

// The section is created under the application key, which is closed on both outcomes. Because the
// key is created even on a read, reading a missing section leaves an empty key behind.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY hAppKey = GetAppRegistryKey();
    if (!hAppKey)
        return nullptr;
    HKEY hSectionKey = nullptr;
    if (::RegCreateKeyExA(hAppKey, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          &hSectionKey, nullptr) != ERROR_SUCCESS)
        hSectionKey = nullptr;
    ::RegCloseKey(hAppKey);
    return hSectionKey;
}

namespace
{
// The .ini file of a program without a registry key: beside the program.
CString ProfileFile(LPCTSTR lpszAppName)
{
    // For example, "C:\apps\tool.exe" with the name "Tool" gives "C:\apps\Tool.ini". With no
    // backslash, Left(0) is empty and the file name stands alone.
    char szModule[MAX_PATH * 2] = "";
    ::GetModuleFileNameA(nullptr, szModule, sizeof(szModule) - 1);
    CString path = szModule;
    int nSlash = path.ReverseFind('\\');
    return path.Left(nSlash + 1) + (lpszAppName ? lpszAppName : "") + ".ini";
}
} // namespace

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (!m_pszRegistryKey)
    {
        EnsureAppName();
        return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, ProfileFile(m_pszAppName));
    }
    // Only a REG_DWORD of exactly four bytes counts. Any other type, such as text "3", gives the
    // default. A default of -1 comes back as 0xFFFFFFFF, which callers cast back to int.
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (!hSecKey)
        return static_cast<UINT>(nDefault);
    DWORD dwValue = 0, dwType = 0, dwCount = sizeof(DWORD);
    LONG lResult =
        ::RegQueryValueExA(hSecKey, lpszEntry, nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue), &dwCount);
    ::RegCloseKey(hSecKey);
    if (lResult == ERROR_SUCCESS && dwType == REG_DWORD && dwCount == sizeof(DWORD))
        return static_cast<UINT>(dwValue);
    return static_cast<UINT>(nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    CString strDefault = lpszDefault ? lpszDefault : "";
    if (!m_pszRegistryKey)
    {
        EnsureAppName();
        CString file = ProfileFile(m_pszAppName);
        // GetPrivateProfileStringA returns nSize - 1 when it cuts the value off, so the buffer
        // doubles from 256 up to 65536 until the value fits. For example, a 300-character value
        // returns 255 at size 256 and then 300 at size 512. A value still too long at 65536 yields
        // the default.
        for (int nSize = 256; nSize <= 65536; nSize *= 2)
        {
            CString value;
            DWORD n =
                ::GetPrivateProfileStringA(lpszSection, lpszEntry, strDefault, value.GetBuffer(nSize), nSize, file);
            if (n < static_cast<DWORD>(nSize - 1))
            {
                value.ReleaseBuffer(static_cast<int>(n));
                return value;
            }
            value.ReleaseBuffer(0);
        }
        return strDefault;
    }
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (!hSecKey)
        return strDefault;
    CString value = strDefault;
    DWORD dwType = 0, dwCount = 0;
    // This first query asks only for the type and size. Any type but REG_SZ keeps the default.
    if (::RegQueryValueExA(hSecKey, lpszEntry, nullptr, &dwType, nullptr, &dwCount) == ERROR_SUCCESS &&
        dwType == REG_SZ)
    {
        // The stored size may lack the terminator; never trust it for one.
        CString stored;
        // The extra byte lets a terminator always be written. For example, "abc" stored in 3 bytes
        // gives dwCount 3, a buffer of 4, p[3] = '\0' and a length of 3.
        LPSTR p = stored.GetBuffer(static_cast<int>(dwCount) + 1);
        DWORD dwRead = dwCount;
        if (::RegQueryValueExA(hSecKey, lpszEntry, nullptr, &dwType, reinterpret_cast<LPBYTE>(p), &dwRead) ==
                ERROR_SUCCESS &&
            dwType == REG_SZ)
        {
            // The index never goes past dwCount, the extra byte, whatever the second read reports.
            p[dwRead <= dwCount ? dwRead : dwCount] = '\0';
            // strnlen stops at the first NUL, so a stored terminator and anything after an
            // embedded NUL are dropped.
            stored.ReleaseBuffer(static_cast<int>(strnlen(p, dwCount + 1)));
            value = stored;
        }
        else
        {
            // If the second read fails, the value keeps the default.
            stored.ReleaseBuffer(0);
        }
    }
    ::RegCloseKey(hSecKey);
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (!m_pszRegistryKey)
    {
        EnsureAppName();
        CString text;
        // In the .ini file the number is stored as decimal text. In the registry it is stored as a
        // REG_DWORD holding the int's bits, so -1 reads back as 0xFFFFFFFF.
        text.Format("%d", nValue);
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, ProfileFile(m_pszAppName));
    }
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (!hSecKey)
        return FALSE;
    DWORD dwValue = static_cast<DWORD>(nValue);
    LONG lResult =
        ::RegSetValueExA(hSecKey, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
    ::RegCloseKey(hSecKey);
    return lResult == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (!m_pszRegistryKey)
    {
        EnsureAppName();
        // Null entries and values pass straight to WritePrivateProfileStringA, which treats them
        // as deletions.
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, ProfileFile(m_pszAppName));
    }
    if (!lpszEntry)
    {
        // No entry: the whole section goes.
        HKEY hAppKey = GetAppRegistryKey();
        if (!hAppKey)
            return FALSE;
        // If the section was already missing, that counts as success.
        LONG lResult = ::RegDeleteTreeA(hAppKey, lpszSection);
        ::RegCloseKey(hAppKey);
        return lResult == ERROR_SUCCESS || lResult == ERROR_FILE_NOT_FOUND;
    }
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (!hSecKey)
        return FALSE;
    LONG lResult;
    if (!lpszValue)
    {
        // Deleting an entry that does not exist also counts as success.
        lResult = ::RegDeleteValueA(hSecKey, lpszEntry);
        if (lResult == ERROR_FILE_NOT_FOUND)
            lResult = ERROR_SUCCESS;
    }
    else
    {
        // The byte count includes the terminator. For example, a 15-character path is stored as 16
        // bytes.
        lResult = ::RegSetValueExA(hSecKey, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                   static_cast<DWORD>(std::strlen(lpszValue) + 1));
    }
    ::RegCloseKey(hSecKey);
    return lResult == ERROR_SUCCESS;
}

// ---- entry -----------------------------------------------------------------

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    // The application object must already exist, because AfxGetApp returns it; with none, the
    // result is -1.
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return -1;
    // These fields are set before InitInstance because it reads them, as the command line and
    // m_nCmdShow show.
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    ::InitCommonControls();
    int nResult;
    // If InitInstance fails, any main window it created is destroyed first, and ExitInstance then
    // still runs. The tests expect ExitInstance to run exactly once on either path.
    if (!pApp->InitInstance())
    {
        if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd)
            pApp->m_pMainWnd->DestroyWindow();
        nResult = pApp->ExitInstance();
    }
    else
    {
        nResult = pApp->Run();
    }
    // Temporary maps are freed only after the last call into the application has returned.
    AfxDeleteTempMaps();
    return nResult;
}
