/*
 * Small helpers shared by the editor's windows: key state, a parent's font, a modal folder choice,
 * minimising and restoring the main window, drop-down lists looked up by item value, popup menus
 * filled entry by entry, one-time pane class registration, and an exception guard for edit
 * commands. MinimizeMainWindow and RestoreMainWindow work as a pair: the placement returned by the
 * first is what the second needs, and a zero-length placement makes the restore do nothing.
 * TrackContextMenu builds on AddPopupMenuItem and AddPopupMenuSeparator.
 */
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/core/AppLog.h"

#include "controls/custom/SelectFolderDialog.h"

#include <exception>

bool IsKeyDown(int vk)
{
    // GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
    // negative.
    return GetKeyState(vk) < 0;
}

CFont* GetParentFont(CWnd& wnd)
{
    CWnd* pParent = wnd.GetParent();
    // Without a parent, or when the parent answers WM_GETFONT with null, no font is wrapped and
    // null comes back.
    HFONT hFont = pParent != nullptr ? reinterpret_cast<HFONT>(pParent->SendMessage(WM_GETFONT)) : nullptr;
    return hFont != nullptr ? CFont::FromHandle(hFont) : nullptr;
}

void SelectFolder(CString& strResult, LPCTSTR lpszTitle, LPCTSTR lpszStartFolder)
{
    CSelectFolderDialog dlg(TRUE, lpszStartFolder, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, AfxGetMainWnd());
    dlg.SetTitle(lpszTitle);
    if (dlg.DoModal() == IDOK)
        strResult = dlg.GetFolderPath();
    else
        strResult.Empty();
}

WINDOWPLACEMENT MinimizeMainWindow()
{
    // Without a placement (its length 0) the restore does nothing.
    WINDOWPLACEMENT placement = {};
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain || !pMain->m_hWnd)
        return placement;
    // GetWindowPlacement needs length filled in first, and the returned copy keeps it, which is
    // how RestoreMainWindow tells a real placement from the empty one.
    placement.length = sizeof(placement);
    ::GetWindowPlacement(pMain->m_hWnd, &placement);
    WINDOWPLACEMENT minimized = placement;
    // Only the show state changes, so the copy returned to the caller keeps the window's earlier
    // show command and normal rectangle.
    minimized.showCmd = SW_SHOWMINIMIZED;
    ::SetWindowPlacement(pMain->m_hWnd, &minimized);
    return placement;
}

void RestoreMainWindow(const WINDOWPLACEMENT& placement)
{
    CWnd* pMain = AfxGetMainWnd();
    // The empty placement from the no-window path has length 0 and is skipped here.
    if (pMain && pMain->m_hWnd && placement.length == sizeof(placement))
        ::SetWindowPlacement(pMain->m_hWnd, &placement);
}

DWORD_PTR GetComboSelectedData(const CComboBox& combo)
{
    const int nSelected = combo.GetCurSel();
    // With no selection the answer is -1 as an unsigned value, every bit set.
    return nSelected < 0 ? DWORD_PTR(-1) : combo.GetItemData(nSelected);
}

bool SelectComboByData(CComboBox& combo, DWORD_PTR dwData)
{
    const int nCount = combo.GetCount();
    // A linear scan from the top, so with duplicate values the first matching item wins.
    for (int i = 0; i < nCount; ++i)
    {
        if (combo.GetItemData(i) == dwData)
        {
            combo.SetCurSel(i);
            return true;
        }
    }
    // On an empty list there is no item 0, so nothing ends up selected.
    combo.SetCurSel(0);
    return false;
}

void AddPopupMenuSeparator(CExtPopupMenuWnd& menu)
{
    CExtPopupMenuWnd::MENUITEMDATA separator;
    separator.m_hWndSpecCmdReceiver = menu.GetCmdTargetWnd();
    separator.MeasureItem();
    // Position -1 appends the separator at the end.
    menu.ItemInsertRecord(-1, separator, 0);
}

void AddPopupMenuItem(CExtPopupMenuWnd& menu, UINT nCmdID, LPCTSTR lpszText, LPCTSTR lpszAccelText, bool bEnabled,
                      bool bCopyIcon)
{
    using MENUITEMDATA = CExtPopupMenuWnd::MENUITEMDATA;
    // Position -1 appends; when insertion fails the menu is left as it was and the state is not
    // touched.
    if (!menu.InsertItemWithIcon(nCmdID, -1, lpszText, lpszAccelText, nullptr, bCopyIcon, 0, nullptr))
        return;
    // an id of 0 is a separator, which has no enabled state of its own
    MENUITEMDATA& added = menu.GetItemAt(menu.ItemGetCount() - 1);
    if (added.GetCmdID() != CExtPopupMenuWnd::CMD_SEPARATOR)
        added.SetExtraBit(MENUITEMDATA::EXTRA_ENABLED, bEnabled);
}

void RegisterPaneClass(CString& strClassName)
{
    // A non-empty name means this string was registered already, so each caller's string leads to
    // one registration.
    if (!strClassName.IsEmpty())
        return;
    try
    {
        // the framework's name lives in a buffer its next registration
        // overwrites
        strClassName = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    }
    catch (CResourceException* e)
    {
        AfxMessageBox("Couldn't register class! (Already registered?)");
        // Framework exceptions are thrown by pointer and must be released with Delete; the name
        // stays empty, so a later call tries again.
        e->Delete();
    }
}

void TrackContextMenu(CWnd& wnd, const std::vector<CMenuEntry>& entries, CPoint point)
{
    // Allocated on the heap because the tracker takes it over.
    CExtPopupMenuWnd* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(wnd.m_hWnd);
    for (const CMenuEntry& entry : entries)
    {
        // An id of 0 marks a separator entry.
        if (entry.nId == 0)
            AddPopupMenuSeparator(*pMenu);
        else
            AddPopupMenuItem(*pMenu, entry.nId, entry.pszText, entry.pszAccel, entry.bEnabled, false);
    }
    // The point arrives in client coordinates; the tracker takes screen coordinates.
    wnd.ClientToScreen(&point);
    // the tracker owns the menu from here on, whatever the outcome
    pMenu->TrackPopupMenu(0, point.x, point.y);
}

bool RunEditCommand(const std::function<bool()>& edit, const char* pszWhere, const CString& location)
{
    bool bRan = false;
    try
    {
        bRan = edit();
    }
    catch (const std::exception&)
    {
        // A std::exception counts as the edit having run, so callers treat it as handled; other
        // exception types pass through uncaught.
        bRan = true;
        LogError(pszWhere, location);
    }
    return bRan;
}
