/*
 * Builds and runs the main MDI window. OnCreate registers the main menu and tool bar commands with
 * the toolkit's command profile and creates the bars through CreateBars. It then points the
 * document history hook and the global log at this frame, and either restores the saved dock state
 * with its window placement or docks the default layout. The theme, docking style, menu animation
 * and projects-bar settings are read from the settings section as the frame is built;
 * StoreSettings writes them back, with the bar state, on each close request. OnPrepareMenu edits
 * each toolkit popup before it shows, and the layout commands write or read a signature followed
 * by the active view's content-pane layout.
 */
#include "DvdGui/source/MainFrm.h"

#include "DvdGui/core/AppLog.h"
#include "DvdGui/core/LayoutFile.h"
#include "DvdGui/source/ChildFrm.h"
#include "DvdGui/source/ContentPanesWnd.h"
#include "DvdGui/source/DvdDoc.h"
#include "DvdGui/source/DvdView.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Resource.h"
#include "DvdGui/source/WebLink.h"
#include "DvdGui/source/WindowsListDlg.h"
#include "controls/custom/SkinControls.h"
#include "framework/core/CException.h"
#include "framework/win/FileDialog.h"
#include "framework/win/MessageBox.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtPopupAnimation.h"
#include "uitoolkit/paint/ExtPaintManager.h"

namespace
{

// Handed to the log control's constructor.
const int kLogLineLimit = 400;
const DWORD kBarStyle = 0x5640283C;
const DWORD kStatusBarStyle = 0x50008200;
const DWORD kHistoryPaneStyle = 0x50004A27;
const COLORREF kToolBarTransparent = RGB(192, 192, 192);
const UINT kStatusIndicators[] = {ID_SEPARATOR};
// The history and log bars get this size in all three of their states (docked horizontally, docked
// vertically and floating).
const CSize kPaneBarSize(200, 200);

// Commands the toolkit's menus carry that the frame trims or answers.
const UINT kNewProjectCmd = 57600;
const UINT kPlayerSettingsCmd = 32856;
const UINT kFirstWindowCmd = 65280;
const UINT kLastWindowCmd = 65288;
const UINT kMoreWindowsCmd = 65289;

const char kLayoutFilter[] = "Kestrelux Layout files (*.LAY)|*.LAY|All files (*.*)|*.*||";
const char kLayoutDefaultName[] = ".\\Default.LAY";
const char kLayoutSaveFailed[] = "Layout save failed";
const char kLayoutLoadFailed[] = "Layout load failed";
const char kUnknownException[] = "Unknown exception caught";

// Drops a stored profile unless the version value says the current layout
// wrote it, then records the current version.
void ResetProfileVersion(LPCTSTR lpszEntry, int nDefault, int nCurrent, void (*deleteProfile)())
{
    // Example for "MF_RVER" with default 2 and current 3: a missing entry reads as 2, which
    // differs from 3, so the profile is deleted; an entry of 3 keeps it. Either way 3 is written,
    // so the delete runs at most once per version change.
    CWinApp* pApp = AfxGetApp();
    if (int(pApp->GetProfileInt(kSettingsSection, lpszEntry, nDefault)) != nCurrent)
        deleteProfile();
    pApp->WriteProfileInt(kSettingsSection, lpszEntry, nCurrent);
}

int ProfileInt(LPCTSTR lpszEntry, int nDefault)
{
    return int(AfxGetApp()->GetProfileInt(kSettingsSection, lpszEntry, nDefault));
}

void WriteProfile(LPCTSTR lpszEntry, int nValue)
{
    AfxGetApp()->WriteProfileInt(kSettingsSection, lpszEntry, nValue);
}

void ShowLayoutError(LPCTSTR lpszText, LPCTSTR lpszCaption)
{
    AfxGetMainWnd()->MessageBox(lpszText, lpszCaption, MB_OK | MB_ICONERROR);
}

// GetErrorMessage cuts a longer message to fit the 512-byte buffer.
CString ExceptionText(CException* pException)
{
    char szText[512] = "";
    pException->GetErrorMessage(szText, sizeof(szText));
    return szText;
}

} // namespace

CLogCtrl& GetLogPane()
{
    // The cast checks nothing, so this holds only while the main window is a CMainFrame.
    return static_cast<CMainFrame*>(AfxGetMainWnd())->GetLog();
}

void DeleteContentPaneProfile()
{
    CMyExtBarHostFrame::DeleteProfile(kContentPaneProfile);
}

void ResetBarProfiles()
{
    // The lambda captures nothing, so it converts to the plain function pointer that
    // ResetProfileVersion takes.
    ResetProfileVersion("MF_RVER", 2, 3, [] { CMyExtBarHostFrame::DeleteProfile(AfxGetApp()->m_pszProfileName); });
}

void ResetContentPaneProfile()
{
    ResetProfileVersion("CF_RVER", 1, 2, DeleteContentPaneProfile);
}

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_GETMINMAXINFO()
ON_COMMAND_RANGE(ID_THEME_OFFICE2003, ID_THEME_STUDIO2005, OnTheme)
ON_UPDATE_COMMAND_UI_RANGE(ID_THEME_OFFICE2003, ID_THEME_STUDIO2005, OnUpdateTheme)
ON_COMMAND_RANGE(ID_DOCKING_BY_THEME, ID_DOCKING_STUDIO2005, OnDockingType)
ON_UPDATE_COMMAND_UI_RANGE(ID_DOCKING_BY_THEME, ID_DOCKING_STUDIO2005, OnUpdateDockingType)
ON_COMMAND_RANGE(ID_MENU_ANIMATION_FIRST, ID_MENU_ANIMATION_LAST, OnMenuAnimation)
ON_UPDATE_COMMAND_UI_RANGE(ID_MENU_ANIMATION_FIRST, ID_MENU_ANIMATION_LAST, OnUpdateMenuAnimation)
ON_COMMAND(ID_PROJECTS_BAR_HIDE, OnProjectsBarHide)
ON_UPDATE_COMMAND_UI(ID_PROJECTS_BAR_HIDE, OnUpdateProjectsBarHide)
ON_COMMAND_RANGE(ID_PROJECTS_BAR_BOTTOM, ID_PROJECTS_BAR_TOP, OnProjectsBarSide)
ON_UPDATE_COMMAND_UI_RANGE(ID_PROJECTS_BAR_BOTTOM, ID_PROJECTS_BAR_TOP, OnUpdateProjectsBarSide)
ON_COMMAND_EX(ID_VIEW_MENUBAR, OnToggleBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_MENUBAR, OnUpdateToggleBar)
ON_COMMAND_EX(ID_VIEW_HISTORY, OnToggleBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_HISTORY, OnUpdateToggleBar)
ON_COMMAND_EX(ID_VIEW_LOG, OnToggleBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_LOG, OnUpdateToggleBar)
ON_COMMAND_EX(ID_VIEW_PROJECTS_BAR, OnToggleBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_PROJECTS_BAR, OnUpdateToggleBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_WINDOWS, OnUpdateWindowsList)
ON_COMMAND(ID_LAYOUT_SAVE, SaveLayout)
ON_COMMAND(ID_LAYOUT_LOAD, LoadLayout)
ON_COMMAND_RANGE(ID_HELP_MANUAL, ID_HELP_DOWNLOAD, OnHelpPage)
ON_REGISTERED_MESSAGE(CExtPopupMenuWnd::g_nMsgPrepareMenu, OnPrepareMenu)
ON_REGISTERED_MESSAGE(CExtControlBar::g_nMsgConstructPopupMenu, OnConstructPopupMenu)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_wndLog(kLogLineLimit), m_wpStored{}
{
    // The placement must carry its own size before LoadFrameStateFromRegistry fills it or
    // SetWindowPlacement reads it. showCmd stays 0 from the value-initialisation until a stored
    // state is loaded, and ActivateFrame reads 0 as "nothing stored".
    m_wpStored.length = sizeof(m_wpStored);
    // No window exists yet, so the paint manager is installed without a redraw. A stored number
    // outside 1 to 4 installs nothing.
    SetTheme(ProfileInt("MF_PM", ThemeStudio2005), false);
}

CMainFrame::~CMainFrame()
{
    // Clears the global pointer only if it still names this log, so a log installed by another
    // frame is left alone.
    if (g_pLog == &m_wndLog)
        g_pLog = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Keeps the frame from painting over its bars and the MDI client when it redraws.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return TRUE;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // The menu bar gets the first look at each message; whatever it consumes never reaches the
    // frame's accelerators.
    if (m_wndMenuBar.TranslateMainFrameMessage(pMsg))
        return TRUE;
    return CMDIFrameWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::ActivateFrame(int nCmdShow)
{
    if (m_wpStored.showCmd == 0)
    {
        CMDIFrameWnd::ActivateFrame(nCmdShow);
        return;
    }
    // The stored placement, with its show command, is used once, at the
    // first activation, which shows the window: a later activation leaves it
    // where the user has put it.
    SetWindowPlacement(&m_wpStored);
    CMDIFrameWnd::ActivateFrame(int(m_wpStored.showCmd));
    m_wpStored.showCmd = 0;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The null handler info marks the real execution. The probing call that only asks whether a
    // handler exists does not open the dialog.
    if (nID == ID_VIEW_WINDOWS && nCode == CN_COMMAND && pHandlerInfo == nullptr)
    {
        CWindowsListDlg dlg(this, this);
        dlg.DoModal();
    }
    // The log pane lies on no route of the frame's commands: the copy
    // command (the accelerator Ctrl+Insert) and its update reach it while it
    // has the keyboard focus, wherever its bar is.
    if (nID == ID_EDIT_COPY && m_wndLog.m_hWnd != nullptr && ::GetFocus() == m_wndLog.m_hWnd &&
        m_wndLog.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The command profile must be set up before the bars are created, because the tool bar and
    // menu bar take their buttons and items from the commands loaded here. Any failure returns -1,
    // so the window is not created.
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CWinApp* pApp = AfxGetApp();
    LPCTSTR lpszProfile = pApp->m_pszProfileName;
    // The project menu's commands join the profile as its menus are built.
    if (!g_CmdManager->SetupProfile(lpszProfile, m_hWnd) ||
        !g_CmdManager->LoadMenuResourceCommands(lpszProfile, IDR_MAINFRAME) ||
        !g_CmdManager->LoadToolBarResourceCommands(lpszProfile, MAKEINTRESOURCE(IDR_MAINFRAME), nullptr, nullptr, false,
                                                   true, kToolBarTransparent))
        return -1;
    // The bars must exist before docking is enabled on them below.
    if (!CreateBars())
        return -1;
    CDvdDoc::s_refreshHistory = [](CDvdDoc*)
    {
        // dynamic_cast makes the hook do nothing when no main window exists or it is not this
        // frame type.
        if (auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            pMain->RefreshHistory();
    };
    // Set only after the log window has been created, so reports always land in a live control.
    g_pLog = &m_wndLog;

    for (CControlBar* pBar : {static_cast<CControlBar*>(&m_wndMenuBar), static_cast<CControlBar*>(&m_wndToolBar),
                              static_cast<CControlBar*>(&m_wndHistoryBar), static_cast<CControlBar*>(&m_wndLogBar)})
        pBar->EnableDocking(CBRS_ALIGN_ANY);
    if (!CExtControlBar::EnableFrameDocking(this, CBRS_ALIGN_ANY, true) || !CExtControlBar::InstallAutoHideAreas(this))
        return -1;
    // Menus always show every command, none drawn as rarely used.
    CExtPopupMenuWnd::g_bCollapseRarelyUsed = false;
    CExtPopupMenuWnd::g_bHighlightRarelyUsed = false;

    // This fails when no state was stored, as on a first start with an empty registry; the default
    // docking is then used. On success it also fills m_wpStored, which the first ActivateFrame
    // applies.
    if (!CExtControlBar::LoadFrameStateFromRegistry(this, pApp->m_pszRegistryKey, lpszProfile, lpszProfile, &m_wpStored,
                                                    true, true))
        DockDefaultLayout();
    return 0;
}

bool CMainFrame::CreateBars()
{
    // Each step returns false on its first failure, which makes OnCreate fail.
    m_wndMenuBar.SetMdiWindowPopupName("Window");
    if (!m_wndMenuBar.Create(nullptr, this, ID_VIEW_MENUBAR, kBarStyle))
        return false;
    if (!m_wndToolBar.Create("Toolbar", this, AFX_IDW_TOOLBAR, kBarStyle) ||
        !m_wndToolBar.LoadToolBarResource(IDR_MAINFRAME, kToolBarTransparent))
        return false;
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kStatusIndicators, 1))
        return false;
    if (!m_wndMdiTabs.Create(this, CRect(0, 0, 0, 0), ID_VIEW_PROJECTS_BAR, WS_CHILD | WS_VISIBLE))
        return false;
    // A missing entry means visible, at the bottom. SyncVisibility then shows or hides the tab
    // strip to match.
    m_wndMdiTabs.SetVisibleFlag(ProfileInt("MF_PTV", 1) != 0);
    m_wndMdiTabs.SetOrientation(ProfileInt("MF_PTO", CExtTabWnd::OrientationBottom), false);
    m_wndMdiTabs.SyncVisibility();

    // Defaults to the fade animation and docking style 0 when nothing was stored.
    g_nDefaultAnimationKind = ProfileInt("MF_MA", CExtPopupAnimation::AnimationFade);
    CExtControlBar::g_nDockingStyle = ProfileInt("MF_DT", 0);

    if (!m_wndHistoryBar.Create("History", this, ID_VIEW_HISTORY, kBarStyle) ||
        !m_wndHistory.Create(kHistoryPaneStyle, CRect(0, 0, 0, 0), &m_wndHistoryBar, IDC_HISTORY_PANE))
        return false;
    const DWORD dwLogStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                             ES_AUTOHSCROLL | ES_NOHIDESEL | ES_READONLY;
    return m_wndLogBar.Create("Log", this, ID_VIEW_LOG, kBarStyle) &&
           m_wndLog.Create(&m_wndLogBar, 0xFFFFFFFF, CRect(0, 0, 0, 0), dwLogStyle);
}

void CMainFrame::DockDefaultLayout()
{
    // RecalcLayout runs after the top bars dock, so the right edge used below is measured below
    // them.
    DockControlBar(&m_wndMenuBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
    RecalcLayout();
    // The history bar docks first and the log second. Both go to the right edge and are then set
    // to auto-hide, so they start as tabs of the right strip.
    for (CExtControlBar* pBar : {&m_wndHistoryBar, &m_wndLogBar})
    {
        pBar->m_sizeDockedH = kPaneBarSize;
        pBar->m_sizeDockedV = kPaneBarSize;
        pBar->m_sizeFloated = kPaneBarSize;
        pBar->DockAtFrameEdge(AFX_IDW_DOCKBAR_RIGHT, true, this, false);
        pBar->SetAutoHideMode(true, 0, false, true);
    }
    RecalcLayout();
}

// The frame offers no menu of its bars.
LRESULT CMainFrame::OnConstructPopupMenu(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CMainFrame::OnPrepareMenu(WPARAM wParam, LPARAM)
{
    auto* pNotify = reinterpret_cast<CExtPopupMenuWnd::PrepareMenuNotify_t*>(wParam);
    // Returning 1 leaves a menu unchanged when the notification carries no popup.
    CExtPopupMenuWnd* pPopup = pNotify != nullptr ? pNotify->m_pPopup : nullptr;
    if (pPopup == nullptr)
        return 1;
    // New projects come from imports and merges only; the manual, the debug
    // tools and the player settings are not offered.
    for (UINT nCmd : {kNewProjectCmd, UINT(ID_HELP_MANUAL)})
    {
        // Each item is looked up afresh, because every removal shifts the positions that follow
        // it.
        const int nPos = pPopup->ItemFindPosForCmdID(nCmd);
        if (nPos >= 0)
            pPopup->ItemRemove(nPos);
    }
    // Only a submenu item whose text is exactly "&Debug..." is removed, and only the first such
    // one.
    for (int nPos = 0; nPos < pPopup->ItemGetCount(); ++nPos)
        if (pPopup->ItemGetPopup(nPos) != nullptr && pPopup->ItemGetText(nPos) == "&Debug...")
        {
            pPopup->ItemRemove(nPos);
            break;
        }
    const int nPlayerPos = pPopup->ItemFindPosForCmdID(kPlayerSettingsCmd);
    if (nPlayerPos >= 0)
    {
        // Removes the player settings item, then the item that moved into its place, unless the
        // removed item was the last one.
        pPopup->ItemRemove(nPlayerPos);
        if (nPlayerPos < pPopup->ItemGetCount())
            pPopup->ItemRemove(nPlayerPos);
    }
    const int nAboutPos = pPopup->ItemFindPosForCmdID(ID_APP_ABOUT);
    if (nAboutPos >= 0)
        pPopup->ItemSetPopupText(nAboutPos, "About Kestrelux");

    int nInsertAt = -1;
    const int nMorePos = pPopup->ItemFindPosForCmdID(kMoreWindowsCmd);
    // A "more windows" item at position 0 is not taken. When one exists, the windows-list command
    // takes its exact place.
    if (nMorePos >= 1)
    {
        pPopup->ItemRemove(nMorePos);
        nInsertAt = nMorePos;
    }
    else
    {
        int nLastWindowPos = -1;
        UINT nLastWindowCmd = 0;
        // Finds the position of the highest window command in range, starting at position 1.
        // Example: four windows listed at positions 8 to 11 give nLastWindowPos 11, a separator
        // inserted at 12 and "Windows..." at 13.
        for (int nPos = 1; nPos < pPopup->ItemGetCount(); ++nPos)
        {
            const UINT nCmd = pPopup->ItemGetCmdID(nPos);
            if (nCmd >= kFirstWindowCmd && nCmd <= kLastWindowCmd && nCmd >= nLastWindowCmd)
            {
                nLastWindowCmd = nCmd;
                nLastWindowPos = nPos;
            }
        }
        // A menu that lists no windows gets no windows-list entry.
        if (nLastWindowPos < 0)
            return 1;
        pPopup->ItemInsert(0, nLastWindowPos + 1);
        nInsertAt = nLastWindowPos + 2;
    }
    LPCTSTR lpszProfile = AfxGetApp()->m_pszProfileName;
    CExtCmdItem* pCmd = g_CmdManager->FindCommand(lpszProfile, ID_VIEW_WINDOWS);
    // The command is created in the profile the first time it is needed; later menus find it
    // already there.
    if (pCmd == nullptr)
        pCmd = g_CmdManager->NewCommand(lpszProfile, ID_VIEW_WINDOWS);
    if (pCmd == nullptr)
        return 1;
    pCmd->m_sMenuText = pCmd->m_sToolbarText = "Windows...";
    pCmd->m_sTipTool = pCmd->m_sTipStatus = "Manages the currently open windows";
    // Marks it as a basic command so the menu always shows it.
    pCmd->SetBasicCommand(true);
    pPopup->ItemInsert(ID_VIEW_WINDOWS, nInsertAt);
    return 1;
}

// ---- themes, docking style, menu animation ----

int CMainFrame::GetTheme()
{
    // Returns 0 while no paint manager is installed.
    return g_PaintManager.operator->() != nullptr ? g_PaintManager->GetThemeId() : 0;
}

void CMainFrame::SetTheme(int nTheme, bool bRedraw)
{
    CExtPaintManager* pTheme = nullptr;
    switch (nTheme)
    {
    case ThemeOffice2000: pTheme = new CExtPaintManager; break;
    case ThemeOfficeXP: pTheme = new CExtPaintManagerXP; break;
    case ThemeOffice2003: pTheme = new CExtPaintManagerOffice2003; break;
    case ThemeStudio2005: pTheme = new CExtPaintManagerStudio2005; break;
    // Numbers outside 1 to 4 return before anything changes, which also keeps the index into
    // kCheckBoxSkins within 0 to 3.
    default: return;
    }
    g_PaintManager.InstallPaintManager(pTheme);
    // Indexed by theme minus 1: theme 1 gives skin 0, theme 2 gives 1, and themes 3 and 4 both
    // give 2.
    static const int kCheckBoxSkins[] = {0, 1, 2, 2};
    g_nCheckBoxSkin = kCheckBoxSkins[nTheme - 1];
    // Repaints only when asked and only once the window exists; the constructor's call reaches
    // this point with no window.
    if (!bRedraw || m_hWnd == nullptr)
        return;
    RecalcLayout();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    CExtControlBar::RecalcFloatingFrames(this);
    CExtControlBar::RedrawFrameBarFrames(this);
}

namespace
{

int ThemeOfCommand(UINT nID)
{
    switch (nID)
    {
    case ID_THEME_OFFICE2000: return CMainFrame::ThemeOffice2000;
    case ID_THEME_OFFICEXP: return CMainFrame::ThemeOfficeXP;
    case ID_THEME_OFFICE2003: return CMainFrame::ThemeOffice2003;
    // Any command that is not one of the first three maps to theme 4.
    default: return CMainFrame::ThemeStudio2005;
    }
}

} // namespace

void CMainFrame::OnTheme(UINT nID)
{
    const int nTheme = ThemeOfCommand(nID);
    // Choosing the installed theme again installs nothing new.
    if (nTheme != GetTheme())
        SetTheme(nTheme, true);
}

void CMainFrame::OnUpdateTheme(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetRadio(ThemeOfCommand(pCmdUI->m_nID) == GetTheme());
}

void CMainFrame::OnDockingType(UINT nID)
{
    // The style is the offset from ID_DOCKING_STUDIO2003, so that command gives style 0 and each
    // later id one more. The value takes effect without a relayout here.
    CExtControlBar::g_nDockingStyle = int(nID) - int(ID_DOCKING_STUDIO2003);
}

void CMainFrame::OnUpdateDockingType(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetRadio(CExtControlBar::g_nDockingStyle == int(pCmdUI->m_nID) - int(ID_DOCKING_STUDIO2003));
}

void CMainFrame::OnMenuAnimation(UINT nID)
{
    // The animation kind is the offset in the range. Example: ID_MENU_ANIMATION_FIRST + 7 gives
    // kind 7.
    g_nDefaultAnimationKind = int(nID - ID_MENU_ANIMATION_FIRST);
}

void CMainFrame::OnUpdateMenuAnimation(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetRadio(g_nDefaultAnimationKind == int(pCmdUI->m_nID - ID_MENU_ANIMATION_FIRST));
}

// ---- the projects bar and the other bars ----

namespace
{

int OrientationOfCommand(UINT nID)
{
    switch (nID)
    {
    case ID_PROJECTS_BAR_BOTTOM: return CExtTabWnd::OrientationBottom;
    case ID_PROJECTS_BAR_LEFT: return CExtTabWnd::OrientationLeft;
    case ID_PROJECTS_BAR_RIGHT: return CExtTabWnd::OrientationRight;
    default: return CExtTabWnd::OrientationTop;
    }
}

} // namespace

// An orientation below 0 keeps the current one. The frame is laid out again before the tabs
// update, so the strip gets its new place first.
void CMainFrame::SetProjectsBar(bool bVisible, int nOrientation)
{
    m_wndMdiTabs.SetVisibleFlag(bVisible);
    if (nOrientation >= 0)
        m_wndMdiTabs.SetOrientation(nOrientation, false);
    m_wndMdiTabs.SyncVisibility();
    RecalcLayout();
    m_wndMdiTabs.UpdateTabWnd(true);
}

void CMainFrame::OnProjectsBarHide()
{
    SetProjectsBar(false, -1);
}

void CMainFrame::OnUpdateProjectsBarHide(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(!m_wndMdiTabs.IsVisibleFlag());
}

void CMainFrame::OnProjectsBarSide(UINT nID)
{
    // Only the bottom command and ids from ID_PROJECTS_BAR_LEFT upward act. Each of them also
    // makes the strip visible again.
    if (nID == ID_PROJECTS_BAR_BOTTOM || nID >= ID_PROJECTS_BAR_LEFT)
        SetProjectsBar(true, OrientationOfCommand(nID));
}

void CMainFrame::OnUpdateProjectsBarSide(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // A side is checked only while the strip is visible and has that orientation, so hiding the
    // strip clears every side mark.
    pCmdUI->SetCheck(m_wndMdiTabs.IsVisibleFlag() &&
                     m_wndMdiTabs.GetOrientation() == OrientationOfCommand(pCmdUI->m_nID));
}

void CMainFrame::InvalidateProjectTabs()
{
    if (m_wndMdiTabs.m_hWnd != nullptr)
        m_wndMdiTabs.Invalidate();
}

BOOL CMainFrame::OnToggleBar(UINT nID)
{
    CExtControlBar::ToggleFrameBarByCommand(this, nID, true);
    // Returning TRUE ends routing, so no later handler sees the toggle commands.
    return TRUE;
}

void CMainFrame::OnUpdateToggleBar(CCmdUI* pCmdUI)
{
    CExtControlBar::UpdateFrameBarCommandUI(this, pCmdUI, true);
}

void CMainFrame::RefreshHistory()
{
    // Does nothing before the history pane exists.
    if (m_wndHistory.m_hWnd)
        m_wndHistory.Refill();
}

// ---- windows list, help pages ----

void CMainFrame::OnUpdateWindowsList(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CMainFrame::OnHelpPage(UINT nID)
{
    const char* pszTarget = nullptr;
    switch (nID)
    {
    case ID_HELP_MANUAL: pszTarget = "https://www.brannwick.example/kestrelux/"; break;
    case ID_HELP_DOWNLOAD: pszTarget = "https://www.brannwick.example/downloads/"; break;
    case ID_HELP_FORUM: pszTarget = "https://forum.brannwick.example/kestrelux/"; break;
    // Ids in the range with no page do nothing.
    default: return;
    }
    // A temporary link button only opens the page and is then destroyed.
    CWebLinkButton link;
    link.OpenUrl(pszTarget, 0, true);
}

// ---- layout files ----

void CMainFrame::SaveLayout()
{
    CDvdView* pView = CDvdView::GetActiveDvdView();
    // Without an active DVD view there is no pane layout, so no dialog shows.
    if (pView == nullptr)
        return;
    CFileDialog dlg(FALSE, "LAY", kLayoutDefaultName,
                    OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_NODEREFERENCELINKS |
                        OFN_LONGNAMES | OFN_ENABLESIZING,
                    kLayoutFilter, this);
    dlg.m_ofn.lpstrTitle = "Save layout to file";
    if (dlg.DoModal() != IDOK)
        return;
    try
    {
        // The signature is written first and the panes write right after it; LoadLayout reads in
        // the same order.
        CFile file(dlg.GetPathName(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        WriteLayoutSignature(file);
        const bool bSaved = pView->GetContentPanes().SaveLayoutFile(file);
        // The file is closed before any message shows. On the exception paths the CFile destructor
        // closes it instead.
        file.Close();
        // the panes fail only when their part could not be written: the file
        // is incomplete and must not pass for saved
        if (!bSaved)
            ShowLayoutError(kLayoutSaveFailed, kLayoutSaveFailed);
    }
    catch (CException* pException)
    {
        ShowLayoutError(ExceptionText(pException), kLayoutSaveFailed);
        // MFC exceptions caught by pointer must be deleted by the catcher.
        pException->Delete();
    }
    catch (...)
    {
        ShowLayoutError(kUnknownException, kLayoutSaveFailed);
    }
}

void CMainFrame::LoadLayout()
{
    CDvdView* pView = CDvdView::GetActiveDvdView();
    if (pView == nullptr)
        return;
    CFileDialog dlg(TRUE, "LAY", kLayoutDefaultName,
                    OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_NODEREFERENCELINKS |
                        OFN_LONGNAMES | OFN_ENABLESIZING,
                    kLayoutFilter, this);
    dlg.m_ofn.lpstrTitle = "Open layout from file";
    if (dlg.DoModal() != IDOK)
        return;
    // The child frame is hidden while the panes rebuild and shown again on every path after that:
    // success, failed load and both catch branches.
    CFrameWnd* pChild = pView->GetParentFrame();
    auto showChild = [pChild]
    {
        if (pChild != nullptr)
            pChild->ActivateFrame(SW_SHOW);
    };
    try
    {
        CFile file(dlg.GetPathName(), CFile::modeRead | CFile::shareExclusive);
        // A file that is not a layout never reaches the panes.
        if (!ReadLayoutSignature(file))
        {
            AfxMessageBox("Wrong file format", MB_OK);
            // Returns before the child is hidden, so nothing needs showing again.
            return;
        }
        if (pChild != nullptr)
            pChild->ShowWindow(SW_HIDE);
        const bool bLoaded = pView->GetContentPanes().LoadLayoutFile(file);
        showChild();
        if (!bLoaded)
            ShowLayoutError(kLayoutLoadFailed, kLayoutLoadFailed);
    }
    catch (CException* pException)
    {
        showChild();
        ShowLayoutError(ExceptionText(pException), kLayoutLoadFailed);
        pException->Delete();
    }
    catch (...)
    {
        showChild();
        ShowLayoutError(kUnknownException, kLayoutLoadFailed);
    }
}

// ---- size, close ----

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // Default fills the other limits first; only the minimum tracking size, 640 by 480, is
    // overridden.
    Default();
    lpMMI->ptMinTrackSize.x = 640;
    lpMMI->ptMinTrackSize.y = 480;
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // only commands (menus, accelerators, posted ids) are held off; the
    // notices of the frame's own controls still arrive
    if (lParam == 0 && !IsWindowEnabled())
        return TRUE;
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::StoreSettings()
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    // The normal-position rectangle is stored as a size. Example: left 100, right 900 gives MF_W
    // 800. These entries and the tab-strip state are skipped if the placement cannot be read.
    if (::GetWindowPlacement(m_hWnd, &placement))
    {
        const RECT& rc = placement.rcNormalPosition;
        WriteProfile("MF_X", rc.left);
        WriteProfile("MF_Y", rc.top);
        WriteProfile("MF_W", rc.right - rc.left);
        WriteProfile("MF_H", rc.bottom - rc.top);
        WriteProfile("MF_MX", placement.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
        WriteProfile("MF_PTV", m_wndMdiTabs.IsVisibleFlag() ? 1 : 0);
        WriteProfile("MF_PTO", m_wndMdiTabs.GetOrientation());
    }
    WriteProfile("MF_PM", GetTheme());
    WriteProfile("MF_MA", g_nDefaultAnimationKind);
    WriteProfile("MF_DT", CExtControlBar::g_nDockingStyle);
    CWinApp* pApp = AfxGetApp();
    // Stores the dock state under the same profile name that OnCreate loads it from.
    CExtControlBar::SaveFrameStateToRegistry(this, pApp->m_pszRegistryKey, pApp->m_pszProfileName,
                                             pApp->m_pszProfileName, nullptr, true, true);
}

void CMainFrame::OnClose()
{
    // A close request while the window is disabled is dropped, like the posted commands in
    // OnCommand.
    if (!IsWindowEnabled())
        return;
    // Written whether or not the user then cancels the close; the log stays
    // in use until the frame is really destroyed.
    StoreSettings();
    CMDIFrameWnd::OnClose();
}

BOOL CMainFrame::DestroyWindow()
{
    // Runs before the handle is destroyed, while m_hWnd still names this frame in the command
    // manager.
    g_CmdManager->DetachWindowFromProfile(m_hWnd);
    return CMDIFrameWnd::DestroyWindow();
}

void CMainFrame::OnDestroy()
{
    // Reports that come while the projects close are dropped rather than
    // written into a pane that is going away.
    if (g_pLog == &m_wndLog)
        g_pLog = nullptr;
    CMDIFrameWnd::OnDestroy();
}
