/*
 * Hosts dockable pane bars inside a child frame and keeps their layout in a registry profile named
 * by m_strProfile. Subclassed bars, tab groups and dynamic containers override the toolkit's
 * end-of-resize and end-of-drag hooks and its auto-hide caption button, so that each completed
 * user change calls SaveBarState on the host. The frame answers the toolkit's creation messages
 * with these subclasses, so containers the toolkit builds on its own also report back.
 * LoadBarState restores from the registry, or otherwise places the panes from their records.
 * Layout files hold a profile header followed by the serialized frame state.
 */
#include "DvdGui/source/MyExtBarHostFrame.h"

#include "DvdGui/core/LayoutFile.h"
#include "DvdGui/source/Resource.h"
#include "Shared/platform/PlatformRegistry.h"
#include "Shared/source/RegistryKey.h"
#include "framework/core/CArchive.h"
#include "framework/core/CException.h"
#include "framework/core/CMemFile.h"
#include "uitoolkit/commands/ExtCmdManager.h"

#include <new>

namespace
{

// Each pane bar's id is this plus its record's index.
const UINT kFirstPaneBarId = 3224;
const DWORD kPaneBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP | CBRS_GRIPPER |
                            CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_HIDE_INPLACE;
// The toolkit's bars menu of a tool bar's chevron; every other bars menu
// is suppressed, as the panes have no menu of their own.
const WORD kChevronMenuEvent = 12;
// The archive buffer size and the memory file's growth step, used when the frame state is
// serialized to or from a layout file.
const UINT kStateBufferSize = 4096;
const UINT kStateGrowBytes = 1024;

} // namespace

// ---- caption button ----

IMPLEMENT_DYNCREATE(CMyExtBarNcAreaButtonAutoHide, CExtBarNcAreaButtonAutoHide)

bool CMyExtBarNcAreaButtonAutoHide::HandleClick(CPoint ptWindow)
{
    // the click may take the button away with the bar's caption
    CMyExtBarHostFrame* pHost = m_pHost;
    if (!CExtBarNcAreaButtonAutoHide::HandleClick(ptWindow))
        return false;
    // Nothing is saved when the base does not handle the click.
    if (pHost != nullptr)
        pHost->SaveBarState();
    return true;
}

// ---- CMyExtControlBar ----

void CMyExtControlBar::CreateNcButtons()
{
    // The array is filled only while it is empty, so repeated calls still leave a single auto-hide
    // button.
    if (m_arrNcButtons.GetSize() > 0)
        return;
    m_arrNcButtons.Add(new CMyExtBarNcAreaButtonAutoHide(this, m_pHost));
}

void CMyExtControlBar::StopRowResizing(bool bCancel)
{
    // The flag is captured before the base call ends the resize. Nothing is saved for a cancelled
    // resize, or when no resize was running.
    const bool bWasResizing = m_bRowResizing;
    CExtControlBar::StopRowResizing(bCancel);
    if (bWasResizing && !bCancel)
        m_pHost->SaveBarState();
}

void CMyExtControlBar::StopInRowResizing(bool bCancel)
{
    const bool bWasResizing = m_bInRowResizing;
    CExtControlBar::StopInRowResizing(bCancel);
    if (bWasResizing && !bCancel)
        m_pHost->SaveBarState();
}

void CMyExtControlBar::StopDragging(bool bCancel)
{
    const bool bWasDragging = m_bDragging;
    CExtControlBar::StopDragging(bCancel);
    if (bWasDragging && !bCancel)
        m_pHost->SaveBarState();
}

LRESULT CMyExtControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CExtControlBar::WindowProc(message, wParam, lParam);
    // Once the base has handled focus, the bar's tab is brought forward so the focused pane is the
    // one shown. The m_hWnd check covers a window that is gone after the base call.
    if (message == WM_SETFOCUS && m_hWnd != nullptr && !IsAutoHideMode())
        SelectOwnTab();
    return result;
}

void CMyExtControlBar::SelectOwnTab()
{
    CWnd* pTabDockBar = GetParent();
    // Only a bar whose parent is a tab dock bar sits in a tab group. Any other bar has no tab to
    // select.
    if (pTabDockBar == nullptr || !pTabDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar)))
        return;
    CExtDynTabControlBar* pGroup = static_cast<CExtDockDynTabBar*>(pTabDockBar)->GetTabContainer();
    if (pGroup == nullptr || !pGroup->IsWindowVisible())
        return;
    CExtDynTabWnd& tabs = pGroup->m_wndTabs;
    const int nTab = tabs.FindBarItem(this);
    // A bar that is not found gives -1, and a tab that is already selected is left alone.
    if (nTab >= 0 && nTab != tabs.GetSelectedIndex())
        tabs.SelectItem(nTab, true, true);
}

// ---- containers ----

void CMyExtDynTabControlBar::CreateNcButtons()
{
    if (m_arrNcButtons.GetSize() > 0)
        return;
    m_arrNcButtons.Add(new CMyExtBarNcAreaButtonAutoHide(this, m_pHost));
}

void CMyExtDynTabControlBar::StopRowResizing(bool bCancel)
{
    const bool bWasResizing = m_bRowResizing;
    CExtDynTabControlBar::StopRowResizing(bCancel);
    if (bWasResizing && !bCancel)
        m_pHost->SaveBarState();
}

void CMyExtDynTabControlBar::StopDragging(bool bCancel)
{
    // a group dropped into another group is gone afterwards
    CMyExtBarHostFrame* pHost = m_pHost;
    const bool bWasDragging = m_bDragging;
    CExtDynTabControlBar::StopDragging(bCancel);
    if (bWasDragging && !bCancel)
        pHost->SaveBarState();
}

void CMyExtDynControlBar::StopRowResizing(bool bCancel)
{
    const bool bWasResizing = m_bRowResizing;
    CExtDynControlBar::StopRowResizing(bCancel);
    if (bWasResizing && !bCancel)
        m_pHost->SaveBarState();
}

// ---- CMyExtBarHostFrame ----

BEGIN_MESSAGE_MAP(CMyExtBarHostFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CMyExtBarHostFrame::CMyExtBarHostFrame(LPCTSTR lpszProfile) : m_strProfile(lpszProfile)
{
}

CMyExtBarHostFrame::~CMyExtBarHostFrame() = default;

bool CMyExtBarHostFrame::CreateInner(CWnd* pParent)
{
    // The zero rectangle leaves the size to the parent's layout.
    if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParent))
        return false;
    // Drops the sunken edges. SWP_FRAMECHANGED makes the non-client area be recomputed at once.
    ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0, SWP_FRAMECHANGED);
    return true;
}

int CMyExtBarHostFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Ties the command manager profile, named after the application's profile, to this window.
    // DestroyWindow detaches it again.
    g_CmdManager->SetupProfile(AfxGetApp()->m_pszProfileName, m_hWnd);
    // If either docking setup fails, window creation fails with -1.
    if (!CExtControlBar::EnableFrameDocking(this, CBRS_ALIGN_ANY, true) || !CExtControlBar::InstallAutoHideAreas(this))
        return -1;
    return 0;
}

BOOL CMyExtBarHostFrame::DestroyWindow()
{
    g_CmdManager->DetachWindowFromProfile(m_hWnd);
    return CFrameWnd::DestroyWindow();
}

void CMyExtBarHostFrame::RecalcLayout(BOOL)
{
    // The flag guards against re-entry, since repositioning bars can lead back into RecalcLayout.
    // Calls made before the window exists are ignored.
    if (m_bInRecalcLayout || m_hWnd == nullptr)
        return;
    m_bInRecalcLayout = true;
    // Pending idle layout requests are cleared, because the layout is done here and now.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // the domain content window takes what the panes leave
    RepositionBars(0, 0xFFFF, IDC_DOMAIN_CONTENT, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = false;
}

LRESULT CMyExtBarHostFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CExtControlBar::g_nMsgCreateTabbedBar)
    {
        *reinterpret_cast<CExtDynTabControlBar**>(wParam) = new (std::nothrow) CMyExtDynTabControlBar(this);
        return 1;
    }
    if (message == CExtControlBar::g_nMsgCreateDynBar)
    {
        *reinterpret_cast<CExtDynControlBar**>(wParam) = new (std::nothrow) CMyExtDynControlBar(this);
        return 1;
    }
    if (message == CExtControlBar::g_nMsgConstructPopupMenu)
    {
        const auto* pData = reinterpret_cast<const CExtControlBar::POPUP_MENU_EVENT_DATA*>(wParam);
        // A null pointer or any event other than the chevron menu returns 1.
        return pData != nullptr && pData->m_nEventType == kChevronMenuEvent ? 0 : 1;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

CWnd* CMyExtBarHostFrame::CreatePaneBar(LPCTSTR lpszTitle, CSize)
{
    auto pBar = std::make_unique<CMyExtControlBar>(this);
    // The id comes from the pane count before this pane is added. For example, with two panes
    // already present the new bar gets 3226.
    if (!pBar->Create(lpszTitle, this, kFirstPaneBarId + UINT(GetPaneCount()), kPaneBarStyle))
        return nullptr;
    pBar->EnableDocking(CBRS_ALIGN_ANY);
    // m_bars owns the bar, so the returned pointer lives as long as the frame.
    m_bars.push_back(std::move(pBar));
    return m_bars.back().get();
}

CExtControlBar* CMyExtBarHostFrame::GetPaneBar(int nIndex) const
{
    const CPaneRecord* pRecord = GetPane(nIndex);
    // The record keeps the CWnd pointer that CreatePaneBar returned, and it is cast back here.
    return pRecord != nullptr ? static_cast<CExtControlBar*>(pRecord->bar) : nullptr;
}

bool CMyExtBarHostFrame::SaveBarState()
{
    CWinApp* pApp = AfxGetApp();
    // State is written under the application's registry key and profile name, with m_strProfile as
    // the section.
    return CExtControlBar::SaveFrameStateToRegistry(this, pApp->m_pszRegistryKey, pApp->m_pszProfileName, m_strProfile,
                                                    nullptr, true, true);
}

bool CMyExtBarHostFrame::LoadBarState()
{
    CWinApp* pApp = AfxGetApp();
    // When the registry gives no layout, the panes go to their default places.
    if (CExtControlBar::LoadFrameStateFromRegistry(this, pApp->m_pszRegistryKey, pApp->m_pszProfileName, m_strProfile,
                                                   nullptr, true, true))
        return true;
    try
    {
        // Exceptions from the toolkit are caught, so a failed default layout returns false.
        ApplyDefaultPlaces();
        RecalcLayout();
        return true;
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
    return false;
}

void CMyExtBarHostFrame::ApplyDefaultPlaces()
{
    // a pane docks only out of its strip
    for (int nPane = GetPaneCount() - 1; nPane >= 0; --nPane)
    {
        CExtControlBar* pBar = GetPaneBar(nPane);
        if (pBar->IsAutoHideMode())
            pBar->SetAutoHideMode(false, 0, false, true);
    }
    for (int nPane = 0; nPane < GetPaneCount(); ++nPane)
    {
        const CPaneRecord& record = *GetPane(nPane);
        CExtControlBar* pBar = GetPaneBar(nPane);
        // Horizontal docked and floating sizes are width by height, and the vertical size swaps
        // them. A 300×200 record docks vertically as 200×300.
        pBar->m_sizeDockedH = CSize(record.width, record.height);
        pBar->m_sizeFloated = CSize(record.width, record.height);
        pBar->m_sizeDockedV = CSize(record.height, record.width);
        // only a pane placed before this one can take it in; any other
        // reference docks the pane at its own side
        CExtControlBar* pOther =
            record.dockIndex >= 0 && record.dockIndex < nPane ? GetPaneBar(record.dockIndex) : nullptr;
        if (pOther == nullptr)
        {
            // laid out at once: a pane tabbed into it takes its docked size,
            // not the size its window had in its last place
            pBar->DockAtFrameEdge(record.dockPlace, true, this, true);
            if (record.autoHide != 0)
                pBar->SetAutoHideMode(true, 0, false, true);
        }
        else if (record.tabbed)
            pOther->TabInto(pBar, -1, this, false);
        else
            pBar->DockBeside(record.percent, pOther, record.dockPlace, false);
    }
    // A group leaves its strip with its panes hidden, and a pane may have
    // been hidden otherwise: at its default place every pane shows, unless
    // its place is a strip.
    for (int nPane = 0; nPane < GetPaneCount(); ++nPane)
    {
        CExtControlBar* pBar = GetPaneBar(nPane);
        if (pBar->IsVisible() || pBar->IsAutoHideMode())
            continue;
        ShowControlBar(pBar, TRUE, FALSE);
        // no explicit ShowWindow: the bar's row, or its tab group, is told
        // here that it shows
        pBar->AdjustRowOnShowHide();
    }
}

void CMyExtBarHostFrame::ResetLayout()
{
    // Deletes the key built by MakeProfilePath, then reloads. When no stored layout is found
    // there, LoadBarState applies the default places.
    DeleteProfile(m_strProfile);
    LoadBarState();
}

bool CMyExtBarHostFrame::SaveLayoutFile(CFile& file)
{
    try
    {
        // The header carries m_strProfile, and LoadLayoutFile passes the same name to
        // ReadLayoutBody.
        if (!WriteLayoutHeader(file, m_strProfile))
            return false;
        CMemFile memory(kStateGrowBytes);
        bool bSerialized = false;
        {
            CArchive ar(&memory, CArchive::store, kStateBufferSize);
            bSerialized = CExtControlBar::SerializeFrameState(ar, this, nullptr, true, true);
            // The archive is closed inside its scope so its buffered bytes reach the memory file
            // before its length is read.
            ar.Close();
        }
        // a layout that could not be taken leaves a file that loads and
        // changes nothing
        std::vector<uint8_t> state;
        if (bSerialized)
        {
            state.resize(size_t(memory.GetLength()));
            memory.SeekToBegin();
            // A short read marks the state as not taken, so partial bytes are never written.
            if (!state.empty() && memory.Read(state.data(), UINT(state.size())) != state.size())
                bSerialized = false;
        }
        WriteLayoutState(file, bSerialized ? &state : nullptr);
        return true;
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
    return false;
}

bool CMyExtBarHostFrame::LoadLayoutFile(CFile& file)
{
    try
    {
        std::vector<uint8_t> state;
        if (!ReadLayoutBody(file, m_strProfile, state))
            return false;
        // a file without a layout, or with one this frame cannot take, is
        // read and leaves the panes and the stored layout alone
        if (state.empty())
            return true;
        // The memory file reads straight from the vector's bytes.
        CMemFile memory(state.data(), UINT(state.size()));
        CArchive ar(&memory, CArchive::load, kStateBufferSize);
        // Only a successful load is laid out and saved to the registry, where it becomes the
        // stored layout.
        if (CExtControlBar::SerializeFrameState(ar, this, nullptr, true, true))
        {
            RecalcLayout();
            SaveBarState();
        }
        return true;
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
    return false;
}

CString CMyExtBarHostFrame::MakeProfilePath(LPCTSTR lpszProfile)
{
    CWinApp* pApp = AfxGetApp();
    CString path;
    // Builds Software\<registry key>\<profile name>\…\Profiles\<lpszProfile>, with fixed subkeys
    // in between.
    path.Format("Software\\%s\\%s\\%s\\%s\\%s", pApp->m_pszRegistryKey, pApp->m_pszProfileName, "Quorbis", "Profiles",
                lpszProfile);
    return path;
}

void CMyExtBarHostFrame::DeleteProfile(LPCTSTR lpszProfile)
{
    // Removes the key and everything below it from the current-user hive.
    CRegistryKey::DeleteKeyRecursive(kx::RegistryCurrentUser(), MakeProfilePath(lpszProfile));
}
