// Small helpers that many windows of the editor share: the registry section
// of their settings, the key state, the folder choice, the main window
// around long operations and the drop-down lists whose items carry a value
// (pointer-sized, so a list may carry a disc), and the entries of context
// menus.
#pragma once

#include "DvdGui/core/AppLog.h"
#include "DvdGui/core/EditMenus.h"
#include "DvdGui/core/GuiText.h"
#include "framework/win/AfxWin.h"
#include "Shared/source/DvdFormat.h"
#include "framework/core/CException.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include <exception>

// The registry section of the window places and the last chosen folders.
inline constexpr char kSettingsSection[] = "Settings";

// Whether the key is held down now (while a message is handled).
bool IsKeyDown(int vk);

// The font a self-drawn window takes for SetFont (null): its parent's; null
// when the parent has none.
CFont* GetParentFont(CWnd& wnd);

#include <functional>

// The chosen folder, or an empty text when the user cancelled.
void SelectFolder(CString& strResult, LPCTSTR lpszTitle, LPCTSTR lpszStartFolder);

// Minimises the main window and answers its placement as it was; a main
// window not shown yet shows minimised while the work runs.
WINDOWPLACEMENT MinimizeMainWindow();
void RestoreMainWindow(const WINDOWPLACEMENT& placement);

// The selected item's value; -1 when nothing is selected.
DWORD_PTR GetComboSelectedData(const CComboBox& combo);
// Selects the first item with the value; without one selects the first item
// and answers false.
bool SelectComboByData(CComboBox& combo, DWORD_PTR dwData);

// Context menus are filled entry by entry, so that each window decides the
// enabled states itself rather than through update handlers.
void AddPopupMenuSeparator(CExtPopupMenuWnd& menu);
// A command entry without an icon; lpszAccelText may be null. The entry keeps
// the texts and the enabled state given here: the window's update handlers
// do not change them while the menu is shown. bCopyIcon is the toolkit's
// insertion flag, of no effect without an icon.
void AddPopupMenuItem(CExtPopupMenuWnd& menu, UINT nCmdID, LPCTSTR lpszText, LPCTSTR lpszAccelText, bool bEnabled,
                      bool bCopyIcon);

// Registers the window class of the editor's list panes once, with the arrow
// cursor and no background brush; the name goes into the class's own static
// string, which stays empty when the registration fails (reported in a
// message box).
void RegisterPaneClass(CString& strClassName);

// A context menu of the entries at a client point of the window, which
// receives the chosen command. The menu tracks on its own from here on.
void TrackContextMenu(CWnd& wnd, const std::vector<CMenuEntry>& entries, CPoint point);

// Runs one edit command of a window. An exception is logged with
// pszWhere (its guard has sent the end notice). Answers whether the edit ran.
bool RunEditCommand(const std::function<bool()>& edit, const char* pszWhere, const CString& location);

// Runs one step of a window's own work (painting, a refill). Any exception
// is reported to the log as pszError with the location of line nLine of
// pszFile, and the window goes on with what it has.
template <typename F>
void RunReported(const char* pszError, const char* pszFile, int nLine, F&& step)
{
    try
    {
        step();
    }
    catch (CException* e)
    {
        LogError(pszError, FormatLocation(pszFile, nLine));
        e->Delete();
    }
    catch (...)
    {
        LogError(pszError, FormatLocation(pszFile, nLine));
    }
}
