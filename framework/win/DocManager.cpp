/*
 * Holds the document templates the application registers and routes file commands through them:
 * new, open, save all, close all, and registering file types with the shell. Opening a file asks
 * each template in turn how well it matches the name, then either brings forward a document that
 * is already open or hands the file to the template that matched best. The open and save prompt
 * builds its filter list from the templates' doc strings. The manager owns its templates and
 * deletes them in its destructor.
 */
#include "framework/win/DocManager.h"

#include "framework/win/DocTemplate.h"
#include "framework/win/Document.h"
#include "framework/win/FileDialog.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/MessageBox.h"
#include "framework/win/View.h"
#include "framework/win/WinThread.h"

IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocManager::~CDocManager()
{
    // The manager owns each template, so every one is deleted here.
    while (!m_templateList.IsEmpty())
        delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // Null and repeat additions are ignored; a template listed twice would be deleted twice by the
    // destructor.
    if (!pTemplate || m_templateList.Find(pTemplate))
        return;
    // The template loads its resources before it becomes visible in the list.
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

int CDocManager::GetOpenDocumentCount()
{
    int nCount = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
    {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION docPos = pTemplate->GetFirstDocPosition();
        while (docPos)
        {
            pTemplate->GetNextDoc(docPos);
            ++nCount;
        }
    }
    return nCount;
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (!lpszFileName || !*lpszFileName)
        return nullptr;
    // The template that likes the file best; an open document wins outright.
    CDocTemplate* pBestTemplate = nullptr;
    CDocument* pOpenDocument = nullptr;
    // Starting at noAttempt means only a template that reports some confidence is chosen. The
    // comparison is strict, so on a tie the earlier template keeps the file.
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
    {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CDocument* pOpen = nullptr;
        CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszFileName, pOpen);
        if (match > bestMatch)
        {
            bestMatch = match;
            pBestTemplate = pTemplate;
            pOpenDocument = pOpen;
        }
        // The scan stops at the first template that reports the file as already open.
        if (match == CDocTemplate::yesAlreadyOpen)
            break;
    }

    if (pOpenDocument)
    {
        // Bring the document's window forward instead of opening it twice.
        POSITION viewPos = pOpenDocument->GetFirstViewPosition();
        if (viewPos)
        {
            CView* pView = pOpenDocument->GetNextView(viewPos);
            CFrameWnd* pFrame = pView->GetParentFrame();
            if (pFrame)
            {
                pFrame->ActivateFrame();
                // The application's main frame is activated as well when it is a different frame
                // from the document's.
                CFrameWnd* pAppFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
                if (pAppFrame && pAppFrame != pFrame)
                    pAppFrame->ActivateFrame();
            }
        }
        return pOpenDocument;
    }
    // This is reached when no template rose above noAttempt.
    if (!pBestTemplate)
    {
        AfxMessageBox("Failed to open document.", MB_ICONEXCLAMATION);
        return nullptr;
    }
    return pBestTemplate->OpenDocumentFile(lpszFileName);
}

BOOL CDocManager::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
    {
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

namespace
{
// Adds "Name (*.ext)|*.ext" of one template to a filter list.
void AppendFilterSuffix(CString& filter, OPENFILENAMEA& ofn, CDocTemplate* pTemplate, CString* pstrDefaultExt)
{
    CString filterExt, filterName;
    // A template lacking either string adds nothing and is not counted.
    if (!pTemplate->GetDocString(filterExt, CDocTemplate::filterExt) || filterExt.IsEmpty() ||
        !pTemplate->GetDocString(filterName, CDocTemplate::filterName) || filterName.IsEmpty())
        return;
    if (pstrDefaultExt)
    {
        // The default extension is the first one, without its dot.
        int nSemi = filterExt.Find(';');
        CString first = nSemi < 0 ? filterExt : filterExt.Left(nSemi);
        *pstrDefaultExt = first.GetAt(0) == '.' ? first.Mid(1) : first;
        // The index is set before the count rises, so the first filter added gets index 1.
        ofn.nFilterIndex = ofn.nMaxCustFilter + 1;
    }
    filter += filterName;
    filter += '|';
    int nStart = 0;
    bool bFirst = true;
    for (;;)
    {
        int nSemi = filterExt.Find(';', nStart);
        CString one = nSemi < 0 ? filterExt.Mid(nStart) : filterExt.Mid(nStart, nSemi - nStart);
        // Empty pieces, such as those from ";;" or a trailing ";", are skipped.
        if (!one.IsEmpty())
        {
            if (!bFirst)
                filter += ';';
            filter += '*';
            filter += one;
            bFirst = false;
        }
        if (nSemi < 0)
            break;
        nStart = nSemi + 1;
    }
    filter += '|';
    ++ofn.nMaxCustFilter;
}
} // namespace

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate)
{
    CString filter;
    CString defaultExt;
    OPENFILENAMEA counter = {}; // counts the filters as they are added
    if (pTemplate)
    {
        AppendFilterSuffix(filter, counter, pTemplate, &defaultExt);
    }
    else
    {
        POSITION pos = GetFirstDocTemplatePosition();
        bool bFirst = true;
        while (pos)
        {
            // Only the first template gives the default extension.
            AppendFilterSuffix(filter, counter, GetNextDocTemplate(pos), bFirst ? &defaultExt : nullptr);
            bFirst = false;
        }
    }
    // The "||" ends the pipe-separated list that CFileDialog takes.
    filter += "All Files (*.*)|*.*||";

    CFileDialog dlg(bOpenFileDialog, defaultExt.IsEmpty() ? nullptr : static_cast<LPCSTR>(defaultExt), fileName,
                    lFlags | OFN_EXPLORER, filter, AfxGetMainWnd());
    CString title;
    // A title string ID is used when it is nonzero and loads; otherwise the title is "Open" or
    // "Save As".
    if (nIDSTitle && title.LoadString(nIDSTitle))
        dlg.m_ofn.lpstrTitle = title;
    else
        dlg.m_ofn.lpstrTitle = bOpenFileDialog ? "Open" : "Save As";
    if (dlg.DoModal() != IDOK)
        return FALSE;
    fileName = dlg.GetPathName();
    return TRUE;
}

void CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty())
    {
        AfxMessageBox("No document types are registered.", MB_ICONEXCLAMATION);
        return;
    }
    // With several templates a real program asks which; the first serves.
    CDocTemplate* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
    // A null file name asks the template for a new, empty document.
    pTemplate->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    CString newName;
    if (!DoPromptFileName(newName, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    // Opening goes through the application object rather than straight to this manager.
    if (AfxGetApp())
        AfxGetApp()->OpenDocumentFile(newName);
}

namespace
{

// Whether the type's key can be made in the classes root, whose new keys
// go to the machine-wide classes: rights an ordinary user may not have.
bool CanWriteClassesRoot(const CString& typeId)
{
    HKEY hKey = nullptr;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, typeId, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(hKey);
    return true;
}

} // namespace

void CDocManager::RegisterShellFileTypes(BOOL bCompat)
{
    char szModule[MAX_PATH * 2];
    // A return equal to the buffer size means the path was cut short, so nothing is registered.
    DWORD n = ::GetModuleFileNameA(nullptr, szModule, sizeof(szModule));
    if (n == 0 || n >= sizeof(szModule))
        return;
    const bool bDde = !m_strDdeServer.IsEmpty();
    CString openCommand;
    // With a DDE server name, the shell starts the program with /dde and sends the open over DDE;
    // otherwise the file name is passed as "%1", which the doubled %% in Format produces.
    if (bDde)
        openCommand.Format("\"%s\" /dde", szModule);
    else
        openCommand.Format("\"%s\" \"%%1\"", szModule);

    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
    {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CString typeId, typeName, ext;
        // Templates with no file type ID are skipped.
        if (!pTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty())
            continue;
        pTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName);
        pTemplate->GetDocString(ext, CDocTemplate::filterExt);

        // The shell reads the classes root; a user who may not write there
        // gets the per-user classes, which the system's shell merges into
        // it (some shells do not).
        HKEY hRoot = HKEY_CLASSES_ROOT;
        CString base;
        // The classes root is probed per type, so one type can end up under the machine and
        // another under the user.
        if (!CanWriteClassesRoot(typeId))
        {
            hRoot = HKEY_CURRENT_USER;
            base = "Software\\Classes\\";
        }
        // Each call writes the key's default value as REG_SZ, with the terminator counted in the
        // length; a key that cannot be created is skipped without notice.
        auto setValue = [hRoot](const CString& key, LPCSTR value)
        {
            HKEY hKey = nullptr;
            if (::RegCreateKeyExA(hRoot, key, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
                return;
            ::RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(strlen(value) + 1));
            ::RegCloseKey(hKey);
        };
        setValue(base + typeId, typeName);
        setValue(base + typeId + "\\shell\\open\\command", openCommand);
        if (bDde)
        {
            setValue(base + typeId + "\\shell\\open\\ddeexec", "[open(\"%1\")]");
            setValue(base + typeId + "\\shell\\open\\ddeexec\\application", m_strDdeServer);
            setValue(base + typeId + "\\shell\\open\\ddeexec\\topic", "System");
        }
        else
        {
            // a shell that still found the verb's DDE would open the file
            // twice: through DDE and from the command line
            ::RegDeleteTreeA(hRoot, base + typeId + "\\shell\\open\\ddeexec");
        }
        // The compatibility mode also registers a print verb that passes /p with the file.
        if (bCompat)
        {
            CString printCommand;
            printCommand.Format("\"%s\" /p \"%%1\"", szModule);
            setValue(base + typeId + "\\shell\\print\\command", printCommand);
        }
        // Only the first extension is mapped to the type ID, and only when it starts with a dot.
        int nSemi = ext.Find(';');
        if (nSemi >= 0)
            ext = ext.Left(nSemi);
        if (!ext.IsEmpty() && ext.GetAt(0) == '.')
            setValue(base + ext, typeId);
    }
}
