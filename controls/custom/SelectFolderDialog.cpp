/*
 * Turns the system's Explorer-style file dialog into a folder picker by subclassing the dialog
 * window once it is built. OnInitDone renames the confirm button, hides the file-name control and
 * puts a read-only edit in its place, then lays out Select, the field and its label on Cancel's
 * row. SubclassProc handles Select by itself and ends the dialog with the folder held in
 * m_strFolder. It also posts a private message whenever a child window is created, so the field is
 * refreshed after a change of folder finishes. After each WM_SIZE it lets FollowSize keep the
 * field and label next to Select.
 */
#include "controls/custom/SelectFolderDialog.h"

#include <dlgs.h>

#include <cstdlib>

IMPLEMENT_DYNAMIC(CSelectFolderDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CSelectFolderDialog, CFileDialog)
END_MESSAGE_MAP()

namespace
{
// A child's rectangle in its dialog's client coordinates; false when the
// dialog has no such control (the system's layouts differ).
bool GetChildRect(HWND hDialog, int nID, RECT& rect)
{
    HWND hChild = ::GetDlgItem(hDialog, nID);
    if (!hChild)
        return false;
    ::GetWindowRect(hChild, &rect);
    ::MapWindowPoints(nullptr, hDialog, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

void MoveChild(HWND hDialog, int nID, const RECT& rect)
{
    if (HWND hChild = ::GetDlgItem(hDialog, nID))
        ::MoveWindow(hChild, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}
} // namespace

CSelectFolderDialog::CSelectFolderDialog(BOOL bOpen, LPCTSTR lpszInitialFolder, DWORD dwFlags, LPCTSTR lpszFilter,
                                         CWnd* pParentWnd)
    : CFileDialog(bOpen, nullptr, bOpen ? (lpszFilter ? nullptr : "*.*") : "*..*", dwFlags, lpszFilter, pParentWnd),
      m_bOpen(bOpen != FALSE)
{
    if (lpszInitialFolder)
    {
        m_strInitialFolder = lpszInitialFolder;
        m_strFolder = m_strInitialFolder;
        // lpstrInitialDir points into m_strInitialFolder's buffer, so that member must stay
        // unchanged until the dialog has read it.
        m_ofn.lpstrInitialDir = m_strInitialFolder;
    }
}

CSelectFolderDialog::~CSelectFolderDialog()
{
    // m_pFolderEdit stays null when the dialog was never shown, and deleting null does nothing.
    delete m_pFolderEdit;
}

void CSelectFolderDialog::OnInitDone()
{
    HWND hDialog = m_hWnd;
    RECT ok = {}, cancel = {}, label = {}, name = {};
    // Both button rectangles are read before any control is moved, so the layout below starts from
    // the system's own positions.
    const bool bHasOk = GetChildRect(hDialog, IDOK, ok);
    const bool bHasCancel = GetChildRect(hDialog, IDCANCEL, cancel);
    SetControlText(IDOK, "Select");
    SetWindowText(m_strTitle);

    // The previous procedure is saved so SubclassProc can pass on every message it does not handle
    // itself.
    m_pfnPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hDialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSelectFolderDialog::SubclassProc)));

    // The file-name control is cmb13 when the dialog has one, otherwise edt1; the new field takes
    // over its rectangle.
    const int nNameId = ::GetDlgItem(hDialog, cmb13) ? cmb13 : edt1;
    const bool bHasName = GetChildRect(hDialog, nNameId, name);
    if (HWND hName = ::GetDlgItem(hDialog, nNameId))
        ::ShowWindow(hName, SW_HIDE);
    const bool bHasLabel = GetChildRect(hDialog, stc3, label);
    ::SetDlgItemTextA(hDialog, stc3, "Folder name");

    m_pFolderEdit = new CEdit;
    m_pFolderEdit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, name, this,
                          IDC_SELECT_FOLDER_EDIT);
    m_pFolderEdit->SetFont(GetFont());
    m_pFolderEdit->SetWindowText(m_strInitialFolder);
    m_pFolderEdit->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    // Placing the field just after the list in z-order also puts it after the list in the dialog's
    // tab order.
    if (HWND hList = ::GetDlgItem(hDialog, lst1))
        ::SetWindowPos(m_pFolderEdit->m_hWnd, hList, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The type label and list stay visible only when opening with a non-empty filter.
    if (!(m_bOpen && m_strFilter.GetLength() > 0))
    {
        for (int nID : {stc2, cmb1})
            if (HWND hChild = ::GetDlgItem(hDialog, nID))
                ::ShowWindow(hChild, SW_HIDE);
    }

    if (bHasOk && bHasCancel)
    {
        // "Select" beside Cancel, on its row.
        const int nWidth = ok.right - ok.left;
        // Select keeps its width and ends 4 pixels left of Cancel: with Cancel's left at 300 and a
        // width of 75, Select spans 221 to 296.
        ok.right = cancel.left - 4;
        ok.left = ok.right - nWidth;
        ok.bottom = cancel.bottom;
        ok.top = cancel.top;
        MoveChild(hDialog, IDOK, ok);

        RECT list;
        if (GetChildRect(hDialog, lst1, list))
        {
            // For a list top of 60 and a Cancel top of 300, |60 - 300 + 45| + 25 puts the bottom
            // at 280, 20 pixels above Cancel.
            list.bottom = list.top + std::abs(list.top - cancel.top + 45) + 25;
            MoveChild(hDialog, lst1, list);
        }
        if (bHasName && bHasLabel)
        {
            // The field keeps the name control's height, runs from the label's left edge to 10
            // pixels before Select, and shares Cancel's bottom.
            RECT field = {label.left, cancel.bottom - (name.bottom - name.top), ok.left - 10, cancel.bottom};
            m_pFolderEdit->MoveWindow(&field);
            const int nLabelHeight = label.bottom - label.top;
            // The label sits 4 pixels above the field and is 20 pixels wider than before.
            label = {label.left, field.top - 4 - nLabelHeight, label.right + 20, field.top - 4};
            MoveChild(hDialog, stc3, label);
        }
    }
    CenterWindow();
}

void CSelectFolderDialog::OnFolderChange()
{
    if (!m_hWnd)
        return;
    ShowFolder(CFileDialog::GetFolderPath());
}

void CSelectFolderDialog::ShowFolder(const CString& strFolder)
{
    m_strFolder = strFolder;
    if (m_pFolderEdit && m_pFolderEdit->m_hWnd)
        m_pFolderEdit->SetWindowText(m_strFolder);
}

// An empty path keeps the folder already shown, unlike OnFolderChange, which shows an empty one.
void CSelectFolderDialog::FollowOpenFolder()
{
    const CString strFolder = CFileDialog::GetFolderPath();
    if (!strFolder.IsEmpty())
        ShowFolder(strFolder);
}

void CSelectFolderDialog::FollowSize()
{
    HWND hDialog = m_hWnd;
    RECT ok, field, label;
    if (!m_pFolderEdit || !m_pFolderEdit->m_hWnd || !GetChildRect(hDialog, IDOK, ok) ||
        !GetChildRect(hDialog, IDC_SELECT_FOLDER_EDIT, field))
        return;
    // Only the right edge follows Select, so the field's left edge, top and height stay as
    // OnInitDone set them.
    field.right = ok.left - 4;
    m_pFolderEdit->MoveWindow(&field);
    if (GetChildRect(hDialog, stc3, label))
    {
        const int nHeight = label.bottom - label.top;
        label.bottom = field.top - 4;
        label.top = label.bottom - nHeight;
        MoveChild(hDialog, stc3, label);
        ::InvalidateRect(::GetDlgItem(hDialog, stc3), nullptr, TRUE);
    }
}

LRESULT CALLBACK CSelectFolderDialog::SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows with no permanent MFC object of this class go straight to DefWindowProcA.
    auto* pDlg = dynamic_cast<CSelectFolderDialog*>(CWnd::FromHandlePermanent(hWnd));
    if (!pDlg || !pDlg->m_pfnPrevious)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // The system's own confirm handling would look for a file name.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
    {
        // The message is not passed on, so the system never checks for a file name.
        pDlg->FollowOpenFolder();
        ::EndDialog(hWnd, IDOK);
        return 0;
    }
    // Every change of folder makes the list's window again; the dialog
    // names the new folder once the change is over.
    static const UINT nMsgFollowFolder = ::RegisterWindowMessageA("CSelectFolderDialog::g_nMsgFollowFolder");
    if (message == nMsgFollowFolder)
    {
        // A place without a path (the drive list above a root) leaves the
        // field empty, as the dialog's own notice does, so that "Select"
        // never answers the folder the user has left.
        pDlg->OnFolderChange();
        return 0;
    }
    if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE)
        ::PostMessageA(hWnd, nMsgFollowFolder, 0, 0);
    const LRESULT lResult = ::CallWindowProcA(pDlg->m_pfnPrevious, hWnd, message, wParam, lParam);
    // FollowSize runs after the system's own handling, so it sees Select at its new place.
    if (message == WM_SIZE)
        pDlg->FollowSize();
    return lResult;
}
