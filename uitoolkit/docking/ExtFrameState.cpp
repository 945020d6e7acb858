// Storing a frame's whole bar layout and restoring it: on any archive, in
// the registry under the toolkit profile, and the frame-level capture and
// rebuild around the bar records.
#include "framework/core/CArchive.h"
#include "framework/core/CMemFile.h"
#include "framework/core/DockState.h"
#include "framework/win/AfxMsg.h"
#include "framework/win/AfxRes.h"
#include "framework/win/DockContext.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/core/ExtBarFilter.h"
#include "uitoolkit/core/ExtRegistryArchiver.h"
#include "uitoolkit/docking/ExtDynControlBar.h"

#include <vector>

using kxdock::InternalDockStateBar;
using kxdock::InternalDockStateSite;

namespace
{

// The frames being serialized: 1 while loading, 0 while storing.
CMapPtrToWord g_SerializingFrames(10);

// Any bar that is not a toolkit bar counts as fixed-size.
bool IsFixedSizeBar(CControlBar* pBar)
{
    // Any bar whose class does not derive from the toolkit bar class is treated as fixed-size. A
    // toolkit bar is treated as fixed when either its fixed mode or its fixed dock style is set.
    if (!pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
        return true;
    auto* pExtBar = static_cast<CExtControlBar*>(pBar);
    return pExtBar->IsFixedMode() || pExtBar->IsFixedDockStyle();
}

// Each bar is judged by one of the two flags, chosen by its kind. For example, a plain toolbar
// with bIncludeFixed false and bIncludeResizable true is left out.
bool IsIncluded(CControlBar* pBar, bool bIncludeFixed, bool bIncludeResizable)
{
    return IsFixedSizeBar(pBar) ? bIncludeFixed : bIncludeResizable;
}

// A container is a dynamic control bar that holds other panes. Containers are skipped or captured
// separately by the passes below.
bool IsContainer(CControlBar* pBar)
{
    return pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar));
}

// The frame's bars now: the operations below change the frame's list.
std::vector<CControlBar*> FrameBars(CFrameWnd* pFrame)
{
    // The frame's list is copied into a vector, so docking, floating or destroying a bar during a
    // later loop cannot invalidate the position being walked.
    std::vector<CControlBar*> arrBars;
    POSITION pos = pFrame->m_listControlBars.GetHeadPosition();
    while (pos != nullptr)
        arrBars.push_back(static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos)));
    return arrBars;
}

bool IsListedBar(CFrameWnd* pFrame, CControlBar* pBar)
{
    // A bar taken from an earlier snapshot may since have left the frame's list or lost its
    // window. It is used only while both still hold.
    return pFrame->m_listControlBars.Find(pBar) != nullptr && pBar->GetSafeHwnd() != nullptr;
}

// Puts the window's own placement back, shown without activation when it
// is visible: a stored layout that is not applied leaves it where it is.
// A maximised or minimised window is already where the system put it: a
// placement given to it would move it to the placement's maximised
// position, the screen's corner, so that its sizing borders, which the
// system keeps beyond the screen's edges, push the close button off it.
void ReapplyOwnPlacement(CFrameWnd* pFrame)
{
    // Placement is set on the top-level window, which may be a parent of the frame rather than the
    // frame itself.
    CWnd* pTop = CExtControlBar::GetTopLevelWnd(pFrame);
    if (pTop == nullptr || pTop->IsZoomed() || pTop->IsIconic())
        return;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    pTop->GetWindowPlacement(&wp);
    wp.ptMinPosition = wp.ptMaxPosition = {0, 0};
    // A visible window is shown with SW_SHOWNA so it is not activated. A hidden window stays
    // hidden instead of being made visible by the call.
    wp.showCmd = (pTop->GetStyle() & WS_VISIBLE) != 0 ? SW_SHOWNA : SW_HIDE;
    pTop->SetWindowPlacement(&wp);
}

// Returns the work area of the monitor nearest to rc. If the monitor query fails, rc itself comes
// back unchanged.
CRect WorkAreaNearest(const RECT& rc)
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (!::GetMonitorInfoA(::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST), &mi))
        return CRect(rc);
    return CRect(mi.rcWork);
}

// The outer dock bar of a side, whatever bars share its id.
CExtDockBar* FrameSideDockBar(CFrameWnd* pFrame, UINT nId)
{
    // The first bar that passes every test is returned. Inner dynamic dock bars, dock bars on a
    // circle other than 0 and floating dock bars are all passed over, so a floating or inner dock
    // bar carrying the same id is never chosen. The result is nullptr when no such bar exists.
    for (CControlBar* pBar : FrameBars(pFrame))
        if (pBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) && !pBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)) &&
            static_cast<UINT>(pBar->GetDlgCtrlID()) == nId && static_cast<CExtDockBar*>(pBar)->GetCircleNo() == 0 &&
            !static_cast<CExtDockBar*>(pBar)->m_bFloating)
            return static_cast<CExtDockBar*>(pBar);
    return nullptr;
}

// Top comes first. CaptureFromFrame stops scanning every side when the top one has no auto-hide
// area, so this order matters.
const UINT kAutoHideSides[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                               AFX_IDW_DOCKBAR_RIGHT};

// The tab style bit of the item that is its group's active one.
constexpr DWORD kAutoHideActiveItem = 0x8;

// Whether any bar the stored rows of a floating dock bar name is here and
// takes part.
bool NamesAnIncludedBar(CFrameWnd* pFrame, const CControlBarInfo& info, bool bIncludeFixed, bool bIncludeResizable)
{
    // Each stored row holds a bar id in its masked bits. Rows marked as placeholders and rows
    // whose id is 0 name no bar and are skipped.
    for (INT_PTR i = 0; i < info.m_arrBarID.GetSize(); ++i)
    {
        const DWORD dwEntry = info.m_arrBarID[i];
        if ((dwEntry & CControlBarInfo::barIdPlaceholder) != 0 || (dwEntry & CControlBarInfo::barIdMask) == 0)
            continue;
        // A dock bar named in the rows does not count, so a floating frame is only made when a
        // real bar will fill it.
        CControlBar* pBar = pFrame->GetControlBar(dwEntry & CControlBarInfo::barIdMask);
        if (pBar != nullptr && !pBar->IsDockBar() && IsIncluded(pBar, bIncludeFixed, bIncludeResizable))
            return true;
    }
    return false;
}

bool IsLiveToolkitBar(CExtControlBar* pBar)
{
    // A record's bar pointer may point at a bar that has since been destroyed. It counts only
    // while the global toolkit bar registry, guarded by its lock, still holds it and it still has
    // a window.
    return pBar != nullptr && kxbars::RegistryContains(CExtControlBar::g_AllBars, CExtControlBar::g_csAllBars, pBar) &&
           pBar->GetSafeHwnd() != nullptr;
}

// Walks a record and its children depth-first, parent before children. Every live bar found is
// appended after whatever the vector already holds.
void CollectRecordBars(const InternalDockStateBar* pRecord, std::vector<CControlBar*>& arrBars)
{
    if (IsLiveToolkitBar(pRecord->m_pBar))
        arrBars.push_back(pRecord->m_pBar);
    for (INT_PTR i = 0; i < pRecord->m_arrChildren.GetSize(); ++i)
        CollectRecordBars(pRecord->m_arrChildren[i], arrBars);
}

// Shows and hides at once what the restore left pending: panes inside
// containers and floating frames are laid out by no dock bar of the frame
// that would carry it out.
void ShowPendingBars(CFrameWnd* pFrame, const std::vector<InternalDockStateBar*>& arrRecords)
{
    // The frame's own bars come first, then the bars reached through the records. This lets panes
    // inside containers and floating frames get their delayed show or hide as well.
    std::vector<CControlBar*> arrBars = FrameBars(pFrame);
    for (const InternalDockStateBar* pRecord : arrRecords)
        CollectRecordBars(pRecord, arrBars);
    AFX_SIZEPARENTPARAMS layout = {};
    // All moves go into one deferred batch. If the batch cannot be started, nothing is shown or
    // hidden.
    layout.hDWP = ::BeginDeferWindowPos(static_cast<int>(arrBars.size()));
    if (layout.hDWP == nullptr)
        return;
    // The handle is tested on each pass because a deferral that fails inside RecalcDelayShow
    // leaves it null. From then on nothing more is deferred, and the batch is not ended.
    for (CControlBar* pBar : arrBars)
        if (pBar->GetSafeHwnd() != nullptr && layout.hDWP != nullptr)
            pBar->RecalcDelayShow(&layout);
    if (layout.hDWP != nullptr)
        ::EndDeferWindowPos(layout.hDWP);
}

} // namespace

// ---- the serializing map ----

bool CExtControlBar::IsFrameStateSerializing(CFrameWnd* pFrame, bool* pbLoading)
{
    // Returns false when the frame is not in the map. pbLoading is optional and is written only on
    // a hit.
    WORD nValue = 0;
    if (!g_SerializingFrames.Lookup(pFrame, nValue))
        return false;
    if (pbLoading != nullptr)
        *pbLoading = nValue != 0;
    return true;
}

bool CExtControlBar::BeginFrameStateSerializing(CFrameWnd* pFrame, bool bLoading)
{
    WORD nValue = 0;
    // A frame already being stored or loaded cannot start again. A nested call for the same frame
    // gets false and changes nothing.
    if (g_SerializingFrames.Lookup(pFrame, nValue))
        return false;
    g_SerializingFrames.SetAt(pFrame, bLoading ? 1 : 0);
    return true;
}

bool CExtControlBar::EndFrameStateSerializing(CFrameWnd* pFrame)
{
    // True only if the frame was in the map. Every successful Begin must be paired with this, or
    // every later attempt on that frame is refused.
    return g_SerializingFrames.RemoveKey(pFrame) != FALSE;
}

CString& CExtControlBar::MakeBarStateRegPath(CString& sOut, LPCTSTR sRegKeyName, LPCTSTR sProfileName,
                                             LPCTSTR sBarProfileName)
{
    // The bar state lives under the "ControlBar" section of the profile path. The bar profile name
    // comes before the key and profile names in the arguments.
    return CExtRegistryArchiver::MakeProfileRegPath(sOut, "ControlBar", sBarProfileName, sRegKeyName, sProfileName);
}

// ---- archives and the registry ----

bool CExtControlBar::SerializeFrameState(CArchive& ar, CFrameWnd* pFrame, WINDOWPLACEMENT* pWP, bool bIncludeFixed,
                                         bool bIncludeResizable)
{
    if (pFrame == nullptr)
        return false;
    // The archive's direction decides the whole path. A loading archive rebuilds the frame, and a
    // storing one captures it.
    const bool bLoading = ar.IsLoading() != FALSE;
    // Refusing a re-entrant call here returns before the try block, so End is not run for a frame
    // this call did not register.
    if (!BeginFrameStateSerializing(pFrame, bLoading))
        return false;
    bool bResult = false;
    try
    {
        // The site holds the captured records, the window placement and the two inclusion flags
        // for the length of this call.
        InternalDockStateSite site(pFrame, bIncludeFixed, bIncludeResizable);
        if (bLoading)
        {
            // Everything is read and checked before the bars change; a read
            // that fails leaves the window its own placement only.
            ReapplyOwnPlacement(pFrame);
            site.Serialize(ar);
            site.DropUnusableRecords();
            // The stored placement is applied only when the caller asked for it by passing pWP.
            site.ApplyToFrame(pWP != nullptr);
        }
        else
        {
            // A frame stored while minimized is written with the state it would be restored to, so
            // a later load does not open it minimized. For example, minimized from maximized gives
            // SW_SHOWMAXIMIZED, and minimized from normal gives SW_SHOWNORMAL.
            site.CaptureFromFrame();
            if (site.m_wp.showCmd == SW_SHOWMINIMIZED)
                site.m_wp.showCmd = (site.m_wp.flags & WPF_RESTORETOMAXIMIZED) != 0 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
            site.Serialize(ar);
            ShowCommandStatusText(pFrame, AFX_IDS_IDLEMESSAGE);
        }
        // In both directions the caller receives the placement the site holds: the one read on
        // load, or the adjusted one captured on store.
        if (pWP != nullptr)
            *pWP = site.m_wp;
        // Only toolkit bars that pass the inclusion flags are told. The argument is true after
        // storing and false after loading.
        for (CControlBar* pBar : FrameBars(pFrame))
            if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && IsIncluded(pBar, bIncludeFixed, bIncludeResizable))
                static_cast<CExtControlBar*>(pBar)->OnFrameStateSerialized(!bLoading);
        bResult = true;
    }
    catch (CException* pException)
    {
        // Framework exceptions are thrown as heap pointers and must be deleted by the catcher. Any
        // failure leaves bResult false.
        pException->Delete();
    }
    catch (...)
    {
    }
    // These two steps run on success and on failure alike. The OLE container flags follow whatever
    // bars were changed, and End frees the frame for the next call.
    if (bLoading)
        UpdateOleControlContainerFlags(pFrame);
    EndFrameStateSerializing(pFrame);
    return bResult;
}

bool CExtControlBar::LoadFrameStateFromRegistry(CFrameWnd* pFrame, LPCTSTR sRegKeyName, LPCTSTR sProfileName,
                                                LPCTSTR sBarProfileName, WINDOWPLACEMENT* pWP, bool bIncludeFixed,
                                                bool bIncludeResizable)
{
    // Registry storage needs a live window and a non-empty command profile name for it. Without
    // them, false is returned before anything is read.
    if (pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr)
        return false;
    LPCTSTR sCmdProfile = g_CmdManager->GetWindowProfileName(pFrame->m_hWnd);
    if (sCmdProfile == nullptr || *sCmdProfile == '\0')
        return false;
    try
    {
        CString sKeyPath;
        MakeBarStateRegPath(sKeyPath, sRegKeyName, sProfileName, sBarProfileName);
        CMemFile file(1024);
        // When nothing usable is in the registry, the window still gets its own placement back, as
        // a failed read inside SerializeFrameState would give it.
        if (!CExtRegistryArchiver::ReadArchiveFromRegistry(file, sKeyPath, HKEY_CURRENT_USER))
        {
            ReapplyOwnPlacement(pFrame);
            return false;
        }
        // The read leaves the file position at its end, so it is rewound before the archive reads
        // from the start.
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load, 4096);
        // The result is whatever the archive load returns. Exceptions from setting up the read are
        // caught below and give false.
        return SerializeFrameState(ar, pFrame, pWP, bIncludeFixed, bIncludeResizable);
    }
    catch (CException* pException)
    {
        pException->Delete();
    }
    catch (...)
    {
    }
    return false;
}

bool CExtControlBar::SaveFrameStateToRegistry(CFrameWnd* pFrame, LPCTSTR sRegKeyName, LPCTSTR sProfileName,
                                              LPCTSTR sBarProfileName, WINDOWPLACEMENT* pWP, bool bIncludeFixed,
                                              bool bIncludeResizable)
{
    // The same preconditions as loading apply: a live window and a non-empty command profile name.
    if (pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr)
        return false;
    LPCTSTR sCmdProfile = g_CmdManager->GetWindowProfileName(pFrame->m_hWnd);
    if (sCmdProfile == nullptr || *sCmdProfile == '\0')
        return false;
    try
    {
        CString sKeyPath;
        MakeBarStateRegPath(sKeyPath, sRegKeyName, sProfileName, sBarProfileName);
        CMemFile file(1024);
        {
            // The archive is scoped so that it is flushed and closed into the memory file before
            // the file is rewound and copied to the registry.
            CArchive ar(&file, CArchive::store, 4096);
            // The stored layout stays as it was unless a whole new one is there.
            if (!SerializeFrameState(ar, pFrame, pWP, bIncludeFixed, bIncludeResizable))
            {
                // Abort drops the archive without writing its buffer, and returning here skips the
                // registry write entirely.
                ar.Abort();
                return false;
            }
            ar.Flush();
            ar.Close();
        }
        file.SeekToBegin();
        // HKEY_CURRENT_USER is used, so each user keeps a separate layout.
        return CExtRegistryArchiver::WriteArchiveToRegistry(file, sKeyPath, HKEY_CURRENT_USER);
    }
    catch (CException* pException)
    {
        pException->Delete();
    }
    catch (...)
    {
    }
    return false;
}

// ---- frame-level capture and rebuild ----

void InternalDockStateSite::CaptureFromFrame()
{
    // Records from any earlier capture are dropped. Empty container circles are removed first so
    // they are never recorded.
    Clear();
    CExtDockBar::RemoveEmptyCirclesInFrame(m_pDockSite);
    if (CWnd* pTop = CExtControlBar::GetTopLevelWnd(m_pDockSite))
        pTop->GetWindowPlacement(&m_wp);
    // The length is set after the query, so it is valid even when no top-level window filled in
    // the rest.
    m_wp.length = sizeof(WINDOWPLACEMENT);

    // Of the non-dock bars, only floating containers inside mini dock frames are captured here.
    // Every other non-dock bar is left to CaptureFrameDockState.
    for (CControlBar* pBar : FrameBars(m_pDockSite))
    {
        if (pBar->GetSafeHwnd() == nullptr)
            continue;
        if (!pBar->IsDockBar())
        {
            CFrameWnd* pParentFrame = pBar->GetParentFrame();
            if (IsContainer(pBar) && static_cast<CExtControlBar*>(pBar)->IsFloating() && pParentFrame != nullptr &&
                pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
                CaptureFloatingContainer(static_cast<CMiniDockFrameWnd*>(pParentFrame));
            continue;
        }
        // Only toolkit dock bars on an inner circle (number above 0) that do not float get
        // records. Outer circle-0 bars go into the standard dock state instead.
        if (!pBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) || static_cast<CExtDockBar*>(pBar)->GetCircleNo() == 0)
            continue;
        CFrameWnd* pParentFrame = pBar->GetParentFrame();
        if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
            continue;
        CaptureDockBar(static_cast<CExtDockBar*>(pBar));
    }

    // Per side, the ids of bars whose auto-hide tab carries the active bit are kept so that
    // ApplyToFrame can mark them again.
    for (UINT nSide : kAutoHideSides)
    {
        CExtDockBar* pSide = FrameSideDockBar(m_pDockSite, nSide);
        CExtDynAutoHideArea* pArea = pSide != nullptr ? pSide->GetAutoHideArea() : nullptr;
        if (pArea == nullptr)
        {
            // A frame without a top auto-hide area is taken to have none on any side, so the scan
            // stops here.
            if (nSide == AFX_IDW_DOCKBAR_TOP)
                break;
            continue;
        }
        for (int i = 0; i < pArea->GetItemCount(); ++i)
        {
            CExtTabWnd::TAB_ITEM_INFO* pItem = pArea->GetItem(i);
            // Each tab item's lParam holds the bar it stands for. Items with a null bar are
            // skipped.
            auto* pItemBar = reinterpret_cast<CControlBar*>(pItem->m_lParam);
            if ((pItem->GetItemStyle() & kAutoHideActiveItem) != 0 && pItemBar != nullptr)
                m_arrAutoHideIDs.Add(static_cast<UINT>(pItemBar->GetDlgCtrlID()));
        }
    }

    // Outer bars and their extra sizes and positions are captured last, after the inner records.
    CExtControlBar::CaptureFrameDockState(m_pDockSite, *m_pDockState, m_arrOuterItems);
}

void InternalDockStateSite::ApplyToFrame(bool bApplyPlacement)
{
    CFrameWnd* pFrame = m_pDockSite;
    if (bApplyPlacement)
    {
        // A stored rectangle on a monitor that is gone is brought back onto
        // one that exists, or the window would open out of reach.
        m_wp.rcNormalPosition = CExtPaintManager::FitRectIntoMonitor(m_wp.rcNormalPosition, true, false);
        CRect rcTarget = m_wp.rcNormalPosition;
        // For hidden, minimized and maximized states, the window is sized to the nearest monitor's
        // work area instead of its normal rectangle. For example, a maximized window with normal
        // rectangle 100,100,900,700 is placed over the whole work area.
        switch (m_wp.showCmd)
        {
        case SW_HIDE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMAXIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE: rcTarget = WorkAreaNearest(rcTarget); break;
        default: break;
        }
        CWnd* pTop = CExtControlBar::GetTopLevelWnd(pFrame);
        // When the frame is its own top-level window it is moved directly. Otherwise it is sized
        // at 0,0 inside its parent, and the top-level window takes the position.
        if (pTop == pFrame || pTop == nullptr)
            pFrame->SetWindowPos(nullptr, rcTarget.left, rcTarget.top, rcTarget.Width(), rcTarget.Height(), 0x061C);
        else
        {
            pFrame->SetWindowPos(nullptr, 0, 0, rcTarget.Width(), rcTarget.Height(), 0x061E);
            pTop->SetWindowPos(nullptr, rcTarget.left, rcTarget.top, rcTarget.Width(), rcTarget.Height(), 0x0614);
        }
    }

    // Everything that takes part goes out of sight first; floating panes
    // come back to the frame's edges.
    std::vector<CExtControlBar*> arrFloating;
    for (CControlBar* pBar : FrameBars(pFrame))
    {
        // Bars that are gone or filtered out by the inclusion flags are not touched at all.
        if (!IsListedBar(pFrame, pBar) || !IsIncluded(pBar, m_bIncludeFixed, m_bIncludeResizable))
            continue;
        CFrameWnd* pParentFrame = pBar->GetParentFrame();
        // Floating non-container toolkit bars are only collected here. They are docked back after
        // this loop, once the frame's list is no longer being used to decide what to hide.
        if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) &&
            pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && !IsContainer(pBar))
        {
            arrFloating.push_back(static_cast<CExtControlBar*>(pBar));
            continue;
        }
        // Dock bars, and bars that cannot dock, are left alone.
        if (pBar->IsDockBar() || pBar->m_pDockSite == nullptr || pBar->m_pDockContext == nullptr)
            continue;
        // A bar docked nowhere is docked by the default rules so that the restore can move it. It
        // is then hidden with the hide delayed until layout.
        if (pBar->m_pDockBar == nullptr)
        {
            pFrame->DockControlBar(pBar);
            pFrame->ShowControlBar(pBar, FALSE, TRUE);
            continue;
        }
        // Outer, fixed and container bars are restored by ApplyFrameDockState. Only resizable
        // panes sitting in inner dock bars are hidden here.
        if (!pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) || IsContainer(pBar) || IsFixedSizeBar(pBar))
            continue;
        CDockBar* pDockBar = pBar->m_pDockBar;
        const bool bInner =
            pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)) ||
            (pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) && static_cast<CExtDockBar*>(pDockBar)->GetCircleNo() != 0);
        if (!bInner)
            continue;
        auto* pPane = static_cast<CExtControlBar*>(pBar);
        // Auto-hide is turned off before hiding, so the rebuild does not meet a pane that still
        // sits in an auto-hide tab.
        if (m_bIncludeResizable && pPane->IsAutoHideMode())
            pPane->SetAutoHideMode(false, 0, false, true);
        pFrame->ShowControlBar(pPane, FALSE, TRUE);
    }
    for (CExtControlBar* pBar : arrFloating)
    {
        const DWORD dwStyle = pBar->GetBarStyle();
        // The side is chosen from the alignment bits in this order: bottom, left, right, then top.
        // For example, a style with only CBRS_ALIGN_LEFT docks to the left side, and one with no
        // alignment bit docks to the top.
        const UINT nId = (dwStyle & CBRS_ALIGN_BOTTOM) != 0  ? AFX_IDW_DOCKBAR_BOTTOM
                         : (dwStyle & CBRS_ALIGN_LEFT) != 0  ? AFX_IDW_DOCKBAR_LEFT
                         : (dwStyle & CBRS_ALIGN_RIGHT) != 0 ? AFX_IDW_DOCKBAR_RIGHT
                                                             : AFX_IDW_DOCKBAR_TOP;
        if (pBar->IsFixedMode())
        {
            // A floating fixed bar is hidden at once rather than delayed, so that its mini frame
            // is emptied before DockControlBar moves it.
            if (pBar->IsFloating())
                pFrame->ShowControlBar(pBar, FALSE, FALSE);
            pFrame->DockControlBar(pBar, nId);
        }
        else
            pBar->DockAtCircle(nId, 1, pFrame, false);
        pFrame->ShowControlBar(pBar, FALSE, TRUE);
    }
    CExtDockBar::RemoveEmptyCirclesInFrame(pFrame);
    pFrame->RecalcLayout(TRUE);

    // A single copy of the record pointers, in stored order, is walked by every later pass.
    const std::vector<InternalDockStateBar*> arrOrdered(m_arrBars.GetData(), m_arrBars.GetData() + m_arrBars.GetSize());
    if (m_bIncludeResizable)
    {
        // While the flag is set, the framework's RecalcLayout returns at once, so each rebuilt
        // record does not trigger a full layout of the frame.
        pFrame->m_bInRecalcLayout = TRUE;
        try
        {
            for (InternalDockStateBar* pRecord : arrOrdered)
                pRecord->RebuildBar(pFrame, nullptr);
        }
        catch (...)
        {
            // A rebuild that fails must not leave the frame unable to lay
            // itself out again.
            pFrame->m_bInRecalcLayout = FALSE;
            throw;
        }
        pFrame->m_bInRecalcLayout = FALSE;

        // Bars restored as auto-hidden are put back into auto-hide mode. Their tab is then found
        // on the side reached by climbing to the first outer toolkit dock bar.
        for (INT_PTR i = 0; i < m_arrAutoHideIDs.GetSize(); ++i)
        {
            CControlBar* pBar = pFrame->GetControlBar(m_arrAutoHideIDs[i]);
            // Ids that are missing, name a dock bar or a non-toolkit bar, or refuse auto-hide mode
            // are skipped.
            if (pBar == nullptr || pBar->IsDockBar() || !pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ||
                !static_cast<CExtControlBar*>(pBar)->SetAutoHideMode(true, 0, false, true))
                continue;
            CWnd* pWalk = pBar->m_pDockBar;
            while (pWalk != nullptr &&
                   (!pWalk->IsKindOf(RUNTIME_CLASS(CExtDockBar)) || pWalk->IsKindOf(RUNTIME_CLASS(CExtDockDynBar))))
                pWalk = pWalk->GetParent();
            if (pWalk == nullptr)
                continue;
            CExtDockBar* pSide = FrameSideDockBar(pFrame, static_cast<UINT>(pWalk->GetDlgCtrlID()));
            CExtDynAutoHideArea* pArea = pSide != nullptr ? pSide->GetAutoHideArea() : nullptr;
            if (pArea == nullptr)
                continue;
            // Only the first tab item for the bar is marked active.
            for (int nItem = 0; nItem < pArea->GetItemCount(); ++nItem)
                if (pArea->GetItem(nItem)->m_lParam == reinterpret_cast<LONG_PTR>(pBar))
                {
                    pArea->GetItem(nItem)->ModifyStyle(0, kAutoHideActiveItem);
                    break;
                }
        }
    }

    // Outer bars are placed only after the inner records are rebuilt. Their metrics are applied
    // afterwards so that the sizes set by docking do not overwrite them.
    CExtControlBar::ApplyFrameDockState(pFrame, *m_pDockState, m_arrOuterItems, m_bIncludeFixed, m_bIncludeResizable);
    if (m_bIncludeResizable)
        for (InternalDockStateBar* pRecord : arrOrdered)
            pRecord->ApplyMetrics(pFrame, nullptr);
    pFrame->RecalcLayout(TRUE);
    // FinishRebuild runs after a full layout. Floating containers then recompute their borders and
    // child position, and their mini frames are laid out again.
    if (m_bIncludeResizable)
    {
        for (InternalDockStateBar* pRecord : arrOrdered)
        {
            pRecord->FinishRebuild(pFrame, nullptr);
            CExtControlBar* pBar = pRecord->m_pBar;
            if ((pRecord->m_dwStateFlags & InternalDockStateBar::StateFloatingContainer) == 0 ||
                !IsLiveToolkitBar(pBar))
                continue;
            pBar->RecalcNcFrame();
            pBar->RepositionChild(-1, -1, true);
            if (CFrameWnd* pFloatingFrame = pBar->GetParentFrame())
                pFloatingFrame->RecalcLayout(TRUE);
        }
        // Containers the rebuild emptied dissolve.
        CExtDockBar::RemoveEmptyCirclesInFrame(pFrame);
    }
    // The delayed shows and hides queued by the hide pass and the rebuild take effect here, in one
    // deferred batch.
    ShowPendingBars(pFrame, arrOrdered);
    pFrame->RecalcLayout(TRUE);
    // A floating container's mini frame is laid out and shown without activation only when the
    // container itself is visible, so a hidden container leaves its frame hidden.
    for (InternalDockStateBar* pRecord : arrOrdered)
    {
        CExtControlBar* pBar = pRecord->m_pBar;
        if ((pRecord->m_dwStateFlags & InternalDockStateBar::StateFloatingContainer) == 0 || !IsLiveToolkitBar(pBar))
            continue;
        CFrameWnd* pFloatingFrame = pBar->GetParentFrame();
        if (pFloatingFrame == nullptr || pFloatingFrame == pFrame)
            continue;
        pFloatingFrame->RecalcLayout(TRUE);
        if ((pBar->GetStyle() & WS_VISIBLE) != 0)
            pFloatingFrame->ShowWindow(SW_SHOWNA);
    }

    // Fixed-mode toolkit bars recompute their borders. Floating ones also ask their mini frame for
    // a new layout.
    for (CControlBar* pBar : FrameBars(pFrame))
    {
        if (!IsListedBar(pFrame, pBar) || pBar->IsDockBar() || !pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ||
            IsContainer(pBar) || !static_cast<CExtControlBar*>(pBar)->IsFixedMode())
            continue;
        auto* pExtBar = static_cast<CExtControlBar*>(pBar);
        pExtBar->RecalcNcFrame();
        if (pExtBar->IsFloating())
            pExtBar->RequestFrameRecalcLayout();
    }
    // The first call updates the command UI of every descendant. The second passes TRUE for the
    // last argument, reaching only permanent window objects.
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, FALSE);
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    pFrame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

void CExtControlBar::CaptureFrameDockState(CFrameWnd* pFrame, CDockState& state,
                                           CArray<OuterItemData_t, const OuterItemData_t&>& arrOuterItems)
{
    // Anything captured before is discarded.
    state.Clear();
    arrOuterItems.RemoveAll();
    for (CControlBar* pBar : FrameBars(pFrame))
    {
        // Containers and bars inside dynamic dock bars belong to the site's own records, not to
        // the standard dock state.
        if (pBar->GetSafeHwnd() == nullptr || IsContainer(pBar) || pBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)))
            continue;
        CDockBar* pDockBar = pBar->m_pDockBar;
        if (pDockBar != nullptr && pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)))
            continue;
        // A floating dock bar is kept only when its first child is a known window that is not a
        // container. A floating container's frame is already recorded by CaptureFloatingContainer.
        if (pBar->IsDockBar() && static_cast<UINT>(pBar->GetDlgCtrlID()) == AFX_IDW_DOCKBAR_FLOAT)
        {
            CWnd* pFirst = pBar->GetWindow(GW_CHILD);
            pFirst = pFirst != nullptr ? CWnd::FromHandlePermanent(pFirst->m_hWnd) : nullptr;
            if (pFirst == nullptr || pFirst->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
                continue;
        }
        if (pBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) && static_cast<CExtDockBar*>(pBar)->GetCircleNo() != 0)
            continue;
        CSize sizeFloatFrame(0, 0);
        // Toolkit bars also get an outer item holding their extra sizes and position. Resizable,
        // docked bars whose dock bar is not an outer toolkit one are skipped completely, since a
        // record already covers them.
        if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && !pBar->IsDockBar())
        {
            auto* pExtBar = static_cast<CExtControlBar*>(pBar);
            const bool bFloating = pExtBar->IsFloating();
            if (!pExtBar->IsFixedMode() && !bFloating &&
                (pDockBar == nullptr || !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ||
                 static_cast<CExtDockBar*>(pDockBar)->GetCircleNo() != 0))
                continue;
            OuterItemData_t item;
            item.m_nBarID = static_cast<UINT>(pBar->GetDlgCtrlID());
            item.m_ptFloatPos = pExtBar->m_ptFloatPos;
            item.m_sizeDockedH = pExtBar->m_sizeDockedH;
            item.m_sizeDockedV = pExtBar->m_sizeDockedV;
            item.m_sizeFloated = pExtBar->m_sizeFloated;
            if (const OuterPositionData_t* pPos = pExtBar->GetOuterPosition())
                item.m_posOuter = *pPos;
            CFrameWnd* pFloatingFrame = bFloating ? pBar->GetParentFrame() : nullptr;
            if (pFloatingFrame != nullptr)
            {
                CRect rcFrame, rcBar;
                pFloatingFrame->GetWindowRect(&rcFrame);
                pBar->GetWindowRect(&rcBar);
                item.m_ptFloatPos = rcFrame.TopLeft();
                // For a fixed floating bar, the frame's border is added to the stored bar size so
                // it becomes the frame's size. For example, bar 200x100 in a 210x125 frame with
                // floated size 200x100 gives 210x125, and 210 becomes the MRU width below.
                if (pExtBar->IsFixedMode())
                {
                    item.m_sizeFloated.cx += rcFrame.Width() - rcBar.Width();
                    item.m_sizeFloated.cy += rcFrame.Height() - rcBar.Height();
                    sizeFloatFrame = CSize(item.m_sizeFloated.cx, item.m_sizeFloated.cy);
                }
                item.m_bFloating = true;
            }
            arrOuterItems.Add(item);
        }
        auto* pInfo = new CControlBarInfo;
        pBar->GetBarInfo(pInfo);
        // A record the bar did not fill is freed. Every other record is owned by state from here
        // on.
        if (pInfo->m_pBar == nullptr)
        {
            delete pInfo;
            continue;
        }
        if (sizeFloatFrame.cx > 0 && sizeFloatFrame.cy > 0)
            pInfo->m_nMRUWidth = sizeFloatFrame.cx;
        state.m_arrBarInfo.Add(pInfo);
    }
}

void CExtControlBar::ApplyFrameDockState(CFrameWnd* pFrame, CDockState& state,
                                         CArray<OuterItemData_t, const OuterItemData_t&>& arrOuterItems,
                                         bool bIncludeFixed, bool bIncludeResizable)
{
    auto isFilteredOut = [&](CControlBar* pBar) { return !IsIncluded(pBar, bIncludeFixed, bIncludeResizable); };
    std::vector<CMiniDockFrameWnd*> arrNewFrames;

    // The first pass resolves each row to a live bar. Rows whose bar is missing or filtered out
    // keep a null pointer and are skipped by every later pass.
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
    {
        CControlBarInfo* pInfo = state.GetBarInfo(i);
        // Cleared first, so a pointer left from an earlier capture is never used.
        pInfo->m_pBar = nullptr;
        if (pInfo->m_bFloating && pInfo->m_bDockBar)
        {
            // A floating frame only for bars that are here to fill it.
            if (!NamesAnIncludedBar(pFrame, *pInfo, bIncludeFixed, bIncludeResizable))
                continue;
            CMiniDockFrameWnd* pFloatingFrame = nullptr;
            try
            {
                // Horizontal rows get a top-aligned frame, and vertical rows a left-aligned one.
                pFloatingFrame = pFrame->CreateFloatingFrame(pInfo->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
            }
            catch (CException*)
            {
                // The load fails with the exception; the frames made for it
                // so far, still empty, go.
                for (CMiniDockFrameWnd* pMade : arrNewFrames)
                    if (::IsWindow(pMade->m_hWnd))
                        pMade->DestroyWindow();
                throw;
            }
            // A 10x10 client rectangle at the stored point is widened to the frame's outer
            // rectangle. Only the position is applied from it, and the frame is not resized.
            CRect rc(pInfo->m_pointPos, CSize(10, 10));
            pFloatingFrame->CalcWindowRect(&rc);
            pFloatingFrame->SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The new frame's dock bar stands in for the stored floating dock bar, so SetBarInfo
            // below docks the named bars into it.
            pInfo->m_pBar = pFloatingFrame->m_pWndDockBar;
            arrNewFrames.push_back(pFloatingFrame);
        }
        else
        {
            CControlBar* pBar = pFrame->GetControlBar(pInfo->m_nBarID);
            if (pBar == nullptr || isFilteredOut(pBar))
                continue;
            pInfo->m_pBar = pBar;
        }
        if (pInfo->m_pBar != nullptr)
            pInfo->m_pBar->m_nMRUWidth = pInfo->m_nMRUWidth;
    }

    // Outer metrics are restored before SetBarInfo, so docking and floating already use the stored
    // sizes and position.
    for (INT_PTR i = 0; i < arrOuterItems.GetSize(); ++i)
    {
        const OuterItemData_t& item = arrOuterItems[i];
        CControlBar* pBar = pFrame->GetControlBar(item.m_nBarID);
        if (pBar == nullptr || pBar->IsDockBar() || !pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ||
            isFilteredOut(pBar))
            continue;
        auto* pExtBar = static_cast<CExtControlBar*>(pBar);
        pExtBar->m_ptFloatPos = item.m_ptFloatPos;
        pExtBar->m_sizeDockedH = item.m_sizeDockedH;
        pExtBar->m_sizeDockedV = item.m_sizeDockedV;
        pExtBar->m_sizeFloated = item.m_sizeFloated;
        pExtBar->SetOuterPosition(item.m_posOuter);
    }

    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
    {
        CControlBarInfo* pInfo = state.GetBarInfo(i);
        CControlBar* pBar = pInfo->m_pBar;
        if (pBar == nullptr)
            continue;
        // Bars that can dock take their last floating position from the stored row.
        if (pBar->m_pDockContext != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
            static_cast<CExtControlBar*>(pBar)->m_ptFloatPos = pInfo->m_ptMRUFloatPos;
        pBar->SetBarInfo(pInfo, pFrame);
    }

    for (INT_PTR i = 0; i < arrOuterItems.GetSize(); ++i)
    {
        const OuterItemData_t& item = arrOuterItems[i];
        if (!item.m_bFloating)
            continue;
        CControlBar* pBar = pFrame->GetControlBar(item.m_nBarID);
        if (pBar == nullptr || pBar->IsDockBar() || !pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ||
            isFilteredOut(pBar))
            continue;
        // Each floating outer bar is placed at its stored rectangle, fitted onto an existing
        // monitor.
        const CRect rc =
            CExtPaintManager::FitRectIntoMonitor(CRect(item.m_ptFloatPos, item.m_sizeFloated), true, false);
        CFrameWnd* pParentFrame = pBar->GetParentFrame();
        if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
        {
            CRect rcFrame;
            pParentFrame->GetWindowRect(&rcFrame);
            // A toolkit mini frame is moved only when its rectangle differs. The idle flags make
            // it lay out and notify on the next idle pass instead of being redrawn now.
            if (rcFrame != rc)
            {
                pParentFrame->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
                pParentFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
            }
        }
        else
            static_cast<CExtControlBar*>(pBar)->FloatAt(rc.left, rc.top, CBRS_ALIGN_TOP);
    }

    // Newly restored floating frames that hold a visible bar are laid out and shown without
    // activation.
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
    {
        CControlBarInfo* pInfo = state.GetBarInfo(i);
        if (!pInfo->m_bFloating || !pInfo->m_bDockBar || pInfo->m_pBar == nullptr)
            continue;
        auto* pDockBar = static_cast<CDockBar*>(pInfo->m_pBar);
        if (pDockBar->GetDockedVisibleCount() > 0)
        {
            if (CFrameWnd* pFloatingFrame = pDockBar->GetParentFrame())
            {
                pFloatingFrame->RecalcLayout(TRUE);
                pFloatingFrame->ShowWindow(SW_SHOWNA);
            }
        }
        // Entry 0 of a framework dock bar's array is a null separator, so scanning starts at 1.
        // Placeholder entries stand for absent bars and are skipped.
        for (INT_PTR n = 1; n < pDockBar->m_arrBars.GetSize(); ++n)
        {
            void* pEntry = pDockBar->m_arrBars[n];
            if (pEntry == nullptr || CDockBar::IsPlaceholder(pEntry))
                continue;
            auto* pBar = static_cast<CControlBar*>(pEntry);
            // Only resizable toolkit bars recompute their non-client frame here.
            if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && !IsFixedSizeBar(pBar))
                static_cast<CExtControlBar*>(pBar)->RecalcNcFrame();
        }
    }
    // A floating frame whose bars all went elsewhere is not left behind.
    for (CMiniDockFrameWnd* pFloatingFrame : arrNewFrames)
        if (::IsWindow(pFloatingFrame->m_hWnd) && pFloatingFrame->m_pWndDockBar != nullptr &&
            pFloatingFrame->m_pWndDockBar->GetDockedCount() == 0)
            pFloatingFrame->DestroyWindow();
}
