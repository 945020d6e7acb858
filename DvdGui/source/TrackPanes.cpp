/*
 * Fills a tree list with the tracks of a domain's stream set and, under each track, the stream
 * numbers its programs map it to, then keeps the size column current from the domain's background
 * scan. SetDomain rebuilds the rows, starts one of two timers and restores a location. OnTimer
 * moves between the fast timer, which calls UpdateSizes and turns the search animation, and the
 * slow one, which only watches for a scan worth showing. List notices, the context menu and F5
 * lead to the command handlers, which edit the domain's PGC container inside an edit guard. A
 * CVariant chooses audio or sub-picture behaviour at every branch, and the two subclasses differ
 * only in the variant and class-name string they pass.
 */
#include "DvdGui/source/TrackPanes.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/Menu.h"
#include "DVD/source/PgcTable.h"
#include "DvdGui/core/EditGuard.h"
#include "DvdGui/core/TrackRows.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Resource.h"
#include "Shared/source/DvdFormat.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include <algorithm>

namespace
{

// Tree with buttons and images, a header, full-row selection and grid
// lines; nothing is edited or dragged.
const DWORD kTrackListStyle = 0x677FC9;
// The number of 16-pixel images taken from the search bitmap; UpdateSizes also uses it as the
// modulus of each track's animation frame.
const int kAnimationFrames = 8;
// Timer periods in milliseconds: fast while a scan runs, slow while idle.
const UINT kFastPeriod = 200;
const UINT kSlowPeriod = 1000;

// Command offsets from CVariant::nFirstCommand. OnCommand accepts ids up to nFirstCommand +
// kDeleteTracks, so kDeleteTracks has to stay the highest offset.
enum : UINT
{
    kDeleteStreams = 0,
    kSearch = 1,
    kRefresh = 2,
    kDeleteTracks = 3,
};

// Profile keys for the widths of columns 0 to 2. Create reads them, and a TLN_COLUMNRESIZED notice
// writes them, each indexed by column number.
const char* const kAudioWidthKeys[] = {"SAV_B_CW0", "SAV_B_CW1", "SAV_B_CW2"};
const char* const kSubpictureWidthKeys[] = {"SSV_B_CW0", "SSV_B_CW1", "SSV_B_CW2"};

// A stream row's data holds its stream number, so its track comes from the parent row's data; a
// track row holds its own track index. For example, a stream row under " Track 1 " gives 1.
int TrackOf(const CTreeListItem* pItem)
{
    return int(pItem->m_pParent != nullptr && pItem->m_nLevel > 1 ? pItem->m_pParent->m_dwData : pItem->m_dwData);
}

// Track rows give -1, which GetLocation stores as "no stream".
int StreamOf(const CTreeListItem* pItem)
{
    return pItem->m_nLevel > 1 ? int(pItem->m_dwData) : -1;
}

// A track row stands for the first stream its programs map it to: the
// preview has to be told a stream the domain's data carry, and a track that
// none of them uses any more plays none.
int PlayedStreamOf(const CTreeListItem* pItem)
{
    if (pItem->m_nLevel > 1)
        return int(pItem->m_dwData);
    // A track with no stream rows gives -1, so NotifySelection leaves the stream ids of its notice
    // at 0.
    return pItem->m_pChild != nullptr ? int(pItem->m_pChild->m_dwData) : -1;
}

} // namespace

BEGIN_MESSAGE_MAP(CTrackListWnd, CWnd)
ON_WM_SIZE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CTrackListWnd::CTrackListWnd(const CVariant& variant, CString& strClassName)
    : m_variant(variant), m_strClassName(strClassName)
{
    // The class-name string belongs to the subclass and is passed by reference, so every pane of
    // one kind shares it; Create refuses to run while it is empty.
    RegisterPaneClass(strClassName);
}

CTrackListWnd::~CTrackListWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CTrackListWnd::Create(LPCTSTR lpszTitle, UINT nID, CWnd* pParent, CWnd* pOwner, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_strClassName.IsEmpty())
        return FALSE;
    // WS_CLIPCHILDREN keeps the pane's own painting out of the list child that fills it.
    const BOOL bCreated = CWnd::CreateEx(dwExStyle, m_strClassName, lpszTitle, dwStyle | WS_CLIPCHILDREN,
                                         CRect(0, 0, 0, 0), pParent, nID);
    if (!bCreated)
        return FALSE;
    // Selection notices go to the owner, or to the parent when no owner is given.
    m_pOwner = pOwner != nullptr ? pOwner : pParent;
    // a list without a window still takes its style and columns
    m_list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, m_variant.nListId);
    m_list.SetStyle(kTrackListStyle);
    m_list.SetExtendedStyle(TLC_EX_FILLLAST | TLC_EX_EMPTYROWS);
    // Eight 16-pixel frames, with magenta as the transparent colour.
    if (!m_images.Create(IDB_STREAM_SEARCH, 16, kAnimationFrames, RGB(255, 0, 255)))
        return FALSE;
    m_list.SetImageList(&m_images);
    if (pParent != nullptr && pParent->GetFont() != nullptr)
        m_list.SetFont(pParent->GetFont());
    // Four columns: track or stream label, size, info, and an unnamed last one. Only the first
    // three get stored widths.
    m_list.InsertColumn("Tracks", 0x100101, 0, -1);
    m_list.InsertColumn("Size", 0x100101, 0, -1);
    m_list.InsertColumn("Info", 0x100101, 0, -1);
    m_list.InsertColumn("", 0x100201, 0, -1);
    // A missing profile entry gives a width of 150.
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        m_list.SetColumnWidth(nColumn,
                              AfxGetApp()->GetProfileInt(kSettingsSection, m_variant.ppszWidthKeys[nColumn], 150), 50);
    return bCreated;
}

// ---- The domain's tracks ---------------------------------------------------------------

int CTrackListWnd::GetTrackCount() const
{
    const CStreamSet& streams = m_pDomain->GetStreams();
    return m_variant.bAudio ? streams.GetAudioCount() : streams.GetSubpictureCount();
}

std::vector<std::vector<BYTE>> CTrackListWnd::GetTrackStreams() const
{
    // The outer vector is indexed by track and the inner one lists stream numbers. SetDomain
    // indexes it for every track up to GetTrackCount.
    return m_variant.bAudio ? GetAudioTrackStreams(*m_pDomain) : GetSubpictureTrackStreams(*m_pDomain);
}

CString CTrackListWnd::GetTrackInfo(int nTrack) const
{
    const CStreamSet& streams = m_pDomain->GetStreams();
    return m_variant.bAudio ? GetAudioTrackInfo(*streams.GetAudio(nTrack))
                            : GetSubpictureTrackInfo(*streams.GetSubpicture(nTrack));
}

CString CTrackListWnd::GetStreamText(int nTrack, BYTE nStream) const
{
    // An audio stream id depends on the track's coding mode as well as on the number; a
    // sub-picture id depends on the number alone.
    const CString strId = m_variant.bAudio
                              ? FormatAudioStreamId(m_pDomain->GetStreams().GetAudio(nTrack)->GetCodingMode(), nStream)
                              : FormatSubpictureStreamId(nStream);
    // The leading spaces indent the stream text within the info column.
    return FormatString("     %s", static_cast<LPCSTR>(strId));
}

uint64_t CTrackListWnd::GetStreamSize(int nTrack, BYTE nStream, bool& bExact) const
{
    // Sub-picture sizes are keyed by stream number alone.
    if (!m_variant.bAudio)
        return m_pDomain->GetSubpictureStreamSize(nStream, bExact);
    // The packs of the track's own coding: another track's stream may have
    // the same number. A coding no pack carries names every coding of the
    // number, as the export keeps them.
    const AudioStreamMask streams = m_pDomain->MapAudioTrack(nTrack, nStream);
    // The loop sums the size of every key the mask sets, so a mask with two keys set adds two
    // sizes. Each call may clear bExact.
    uint64_t nSize = 0;
    for (int nKey = 0; nKey < AUDIO_STREAM_KEYS; ++nKey)
        if (streams & (AudioStreamMask(1) << nKey))
            nSize += m_pDomain->GetAudioStreamSize(nKey, bExact);
    return nSize;
}

void CTrackListWnd::SetDomain(CAngleBlockList* pDomain, const CTrackListLocation* pLocation)
{
    StopTimers();
    // The old location is taken before the rows are cleared, so that a refill given no location
    // comes back to the same place.
    const CTrackListLocation previous = GetLocation();
    m_pDomain = pDomain;
    // The remembered context row would point into the rows deleted next.
    m_pContextItem = nullptr;
    m_list.DeleteAllItems();
    if (pDomain != nullptr)
    {
        const std::vector<std::vector<BYTE>> trackStreams = GetTrackStreams();
        // Each insertion goes after the previous row, which keeps tracks and streams in index
        // order.
        CTreeListItem* pAfter = TLI_LAST;
        for (int n = 0; n < GetTrackCount(); ++n)
        {
            // Tracks are inserted expanded; SetLocation then collapses the ones the location
            // names.
            CTreeListItem* pTrack =
                m_list.InsertItem(FormatString(" Track %d ", n), TLIS_EXPANDED | TLIS_CHILDRENKNOWN, TLI_ROOT, pAfter);
            pTrack->m_dwData = DWORD_PTR(n);
            pTrack->SetText(GetTrackInfo(n), 2);
            // Frame 0 stays hidden until UpdateSizes finds a scan running.
            pTrack->SetImages(0, 0, 0, 0);
            pTrack->ShowImage(false);
            CTreeListItem* pStreamAfter = TLI_LAST;
            for (BYTE s : trackStreams[size_t(n)])
            {
                CTreeListItem* pStream =
                    m_list.InsertItem(FormatString(" Stream %d ", s), TLIS_CHILDRENKNOWN, pTrack, pStreamAfter);
                pStream->m_dwData = s;
                pStream->SetText(GetStreamText(n, s), 2);
                pStreamAfter = pStream;
            }
            pAfter = pTrack;
        }
        // A running scan starts the fast timer; otherwise the slow timer waits for one to begin.
        if (UpdateSizes())
            SetTimer(kFastTimer, kFastPeriod);
        else
            SetTimer(kSlowTimer, kSlowPeriod);
    }
    // SetLocation may send the owner a notice of no track when the remembered track is absent.
    SetLocation(pLocation != nullptr ? *pLocation : previous);
}

bool CTrackListWnd::UpdateSizes()
{
    // Reset before the domain check, so that an empty pane reports its sizes as exact.
    m_bAllExact = 1;
    // No domain, no scan.
    if (m_pDomain == nullptr)
        return false;
    const bool bPreliminary = m_pDomain->IsPreliminaryScanDone();
    // Sizes are still being searched while the preliminary scan is unfinished or any scan is
    // running.
    bool bSearching = !bPreliminary || m_pDomain->IsScanning();
    // one flag serves the whole pass: once a size was estimated, every
    // later row shows its estimate too
    for (CTreeListItem* pTrack = m_list.GetFirstItem(); pTrack != nullptr; pTrack = pTrack->m_pNext)
    {
        uint64_t nTotal = 0;
        for (CTreeListItem* pStream = pTrack->m_pChild; pStream != nullptr; pStream = pStream->m_pNext)
        {
            bool bExact = true;
            const uint64_t nSize = GetStreamSize(int(pTrack->m_dwData), BYTE(pStream->m_dwData), bExact);
            if (!bExact)
                m_bAllExact = 0;
            pStream->SetText(FormatStreamSize(nSize, m_bAllExact != 0), 1);
            nTotal += nSize;
        }
        // A track's size is the sum of its stream rows; a track with no stream rows shows 0.
        pTrack->SetText(FormatStreamSize(nTotal, m_bAllExact != 0), 1);
    }
    // Requiring bPreliminary leaves an unfinished preliminary scan running even when every size so
    // far is exact.
    if (m_bAllExact && bSearching && bPreliminary)
    {
        // every size shown is exact: the rest of the full scan would only
        // cost time
        m_pDomain->StopScan();
        bSearching = false;
    }
    for (CTreeListItem* pTrack = m_list.GetFirstItem(); pTrack != nullptr; pTrack = pTrack->m_pNext)
    {
        if (bSearching)
        {
            // The frame advances by one on each call and wraps from 7 to 0, so at the fast period
            // a full turn takes 1.6 s.
            const int nFrame = (pTrack->m_nImages[0] + 1) % kAnimationFrames;
            pTrack->SetImages(nFrame, nFrame, nFrame, nFrame);
        }
        // A track's image shows only while a search is running.
        pTrack->ShowImage(bSearching);
    }
    return bSearching;
}

void CTrackListWnd::StopTimers()
{
    // SetDomain calls this first, and the guard lets it run before the window exists.
    if (m_hWnd == nullptr)
        return;
    KillTimer(kFastTimer);
    KillTimer(kSlowTimer);
}

BOOL CTrackListWnd::IsTimerIdleMessage(UINT_PTR nIDEvent) const
{
    // The slow timer only looks whether a scan started; the fast one shows
    // new sizes.
    return nIDEvent != kSlowTimer;
}

void CTrackListWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (m_pDomain == nullptr)
        return;
    if (nIDEvent == kFastTimer)
    {
        const bool bSearching = UpdateSizes();
        m_list.Invalidate();
        if (!bSearching)
        {
            // When the scan has ended, the pane falls back to slow polling.
            KillTimer(kFastTimer);
            SetTimer(kSlowTimer, kSlowPeriod);
        }
    }
    else if (nIDEvent == kSlowTimer)
    {
        const bool bIdle = m_pDomain->IsPreliminaryScanDone() && !m_pDomain->IsScanning();
        // The pane stays idle while no scan runs and either every size is exact or the full scan
        // did not complete. Example: idle, full scan complete and m_bAllExact 0 switch to the fast
        // timer, whose next UpdateSizes shows the exact sizes.
        if (bIdle && (m_bAllExact || !m_pDomain->IsFullScanComplete()))
            return;
        // a scan runs, or a full scan ended with sizes not yet shown exact
        KillTimer(kSlowTimer);
        SetTimer(kFastTimer, kFastPeriod);
    }
}

void CTrackListWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // OnSize can arrive during CreateEx, before the list is created.
    if (m_list.m_hWnd != nullptr)
        m_list.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Locations -------------------------------------------------------------------------

CTreeListItem* CTrackListWnd::GetCurrentItem() const
{
    return (m_list.GetStyle() & TLC_MULTIPLESELECT) != 0 ? m_list.GetSelectedItem() : m_list.GetCaretItem();
}

CTrackListLocation CTrackListWnd::GetLocation() const
{
    CTrackListLocation location;
    if (CTreeListItem* pItem = GetCurrentItem())
    {
        // The screen row is restored by SetLocation, so a refill keeps the current row at the same
        // height in view.
        location.row = m_list.GetItemScreenRow(pItem);
        location.track = TrackOf(pItem);
        location.stream = StreamOf(pItem);
    }
    for (CTreeListItem* pTrack = m_list.GetFirstItem(); pTrack != nullptr; pTrack = pTrack->m_pNext)
        if (!pTrack->IsExpanded())
            location.collapsedTracks.Add(int32_t(pTrack->m_dwData));
    return location;
}

void CTrackListWnd::SetLocation(const CTrackListLocation& location)
{
    for (CTreeListItem* pTrack = m_list.GetFirstItem(); pTrack != nullptr; pTrack = pTrack->m_pNext)
    {
        const CGrowArray<int32_t>& collapsed = location.collapsedTracks;
        const bool bCollapsed = std::find(collapsed.GetData(), collapsed.GetData() + collapsed.GetSize(),
                                          int32_t(pTrack->m_dwData)) != collapsed.GetData() + collapsed.GetSize();
        // Every track is expanded or collapsed here, which undoes the expanded state SetDomain
        // inserts rows with.
        m_list.Expand(pTrack, bCollapsed ? TLE_COLLAPSE : TLE_EXPAND);
    }
    // The first call finds the row whose data is the track index. The second passes that track's
    // first child as its start, to reach the stream row with the stream number.
    CTreeListItem* pTrack = m_list.SelectItemByData(DWORD_PTR(location.track));
    if (pTrack != nullptr && pTrack->m_pChild != nullptr)
        m_list.SelectItemByData(DWORD_PTR(location.stream), pTrack->m_pChild);
    if (CTreeListItem* pCurrent = GetCurrentItem())
        m_list.SetItemScreenRow(pCurrent, location.row);
    else
    {
        // The track chosen before is gone (deleted, or not in this domain):
        // the owner stops playing it.
        NotifySelection(nullptr);
    }
    m_list.Invalidate();
}

// ---- Notices, menu and keys ------------------------------------------------------------

LRESULT CTrackListWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && wParam == m_variant.nListId)
    {
        const NMTREELIST* pRecord = reinterpret_cast<const NMTREELIST*>(lParam);
        switch (int(pRecord->hdr.code))
        {
        case TLN_RBUTTONUP: ShowContextMenu(pRecord->pItem, CPoint(pRecord->nValue1, pRecord->nValue2)); break;
        case TLN_COLUMNRESIZED:
            // Only columns 0 to 2 have width keys; resizing the last column is not stored.
            if (pRecord->nCol >= 0 && pRecord->nCol <= 2)
                AfxGetApp()->WriteProfileInt(kSettingsSection, m_variant.ppszWidthKeys[pRecord->nCol],
                                             m_list.GetColumnWidth(pRecord->nCol));
            break;
        case TLN_SELCHANGED:
            if (pRecord->pItem != nullptr)
                NotifySelection(pRecord->pItem);
            break;
        default: break;
        }
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CTrackListWnd::NotifySelection(CTreeListItem* pItem)
{
    // An empty pane sends nothing, which the test of a pane without a domain relies on.
    if (m_pOwner == nullptr || m_pDomain == nullptr)
        return;
    // no item: no track, no stream
    const int nTrack = pItem != nullptr ? TrackOf(pItem) : -1;
    const int nStream = pItem != nullptr ? PlayedStreamOf(pItem) : -1;
    if (m_variant.bAudio)
    {
        NMAUDIOTRACK notice = {};
        notice.hdr.hwndFrom = m_hWnd;
        notice.hdr.idFrom = GetDlgCtrlID();
        notice.hdr.code = UINT(TLN_SELCHANGED);
        // A track beyond the count or a missing stream leaves both ids at 0 from the zero
        // initialisation. For example, a track row with no streams sends its track and zero ids.
        if (nTrack < m_pDomain->GetStreams().GetAudioCount() && nStream >= 0)
        {
            const BYTE nCoding = m_pDomain->GetStreams().GetAudio(nTrack)->GetCodingMode();
            notice.nStreamId = GetAudioStreamId(nCoding, BYTE(nStream));
            notice.nSubstreamId = GetAudioSubstreamId(nCoding, BYTE(nStream));
        }
        notice.nTrack = nTrack;
        m_pOwner->SendMessage(WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    }
    else
    {
        NMSUBPICTURETRACK notice = {};
        notice.hdr.hwndFrom = m_hWnd;
        notice.hdr.idFrom = GetDlgCtrlID();
        notice.hdr.code = UINT(TLN_SELCHANGED);
        notice.nTrack = nTrack;
        notice.nStream = nStream;
        m_pOwner->SendMessage(WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    }
}

void CTrackListWnd::ShowContextMenu(CTreeListItem* pItem, CPoint ptScreen)
{
    if (m_pDomain == nullptr)
        return;
    // The row under the click is kept for the command handlers, which run after the menu closes.
    m_pContextItem = pItem;
    const bool bEdit = m_pDomain->CanEdit();
    const UINT nFirst = m_variant.nFirstCommand;
    CExtPopupMenuWnd* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(m_hWnd);
    // Deleting streams needs a clicked row, and every edit needs CanEdit.
    AddPopupMenuItem(*pMenu, nFirst + kDeleteStreams, m_variant.pszDeleteStreamsText, nullptr,
                     pItem != nullptr && bEdit, false);
    AddPopupMenuSeparator(*pMenu);
    AddPopupMenuItem(*pMenu, nFirst + kDeleteTracks, "Delete &tracks from selected", nullptr, bEdit, false);
    AddPopupMenuSeparator(*pMenu);
    // GetSearchEntry picks the search item's text and enabled state from the scan state and from
    // whether every size is exact.
    const CSearchEntry search =
        GetSearchEntry(m_pDomain->IsPreliminaryScanDone(), m_bAllExact != 0, m_pDomain->IsScanning());
    AddPopupMenuItem(*pMenu, nFirst + kSearch, search.pszText, nullptr, search.bEnabled, false);
    // Refresh is offered only while some size is still an estimate.
    AddPopupMenuItem(*pMenu, nFirst + kRefresh, "&Refresh", "F5", !m_bAllExact, false);
    // the tracker owns the menu from here on, whatever the outcome
    pMenu->TrackPopupMenu(0, ptScreen.x, ptScreen.y);
}

BOOL CTrackListWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    // An lParam of 0 marks a menu or accelerator command rather than a control notice.
    if (lParam == 0 && nID >= m_variant.nFirstCommand && nID <= m_variant.nFirstCommand + kDeleteTracks)
    {
        switch (nID - m_variant.nFirstCommand)
        {
        case kDeleteStreams: OnDeleteStreams(); break;
        case kSearch: OnToggleSearch(); break;
        case kRefresh: OnRefresh(); break;
        // Offset kDeleteTracks is the only one left by the range check.
        default: OnDeleteTracksFromSelected(); break;
        }
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CTrackListWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP)
    {
        // Keyboard commands act on the current row, so the context row follows it.
        m_pContextItem = GetCurrentItem();
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5)
        {
            OnRefresh();
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- Commands --------------------------------------------------------------------------

void CTrackListWnd::DisableTrack(int nTrack)
{
    CDvdObject* pContainer = m_pDomain->GetPgcContainer();
    // The container is either a PGC table or language units, and the cast is chosen by its kind.
    if (pContainer->GetKind() == DVDNODE_PGC_TABLE)
    {
        CPgcTable* pTable = static_cast<CPgcTable*>(pContainer->Self());
        if (m_variant.bAudio)
            pTable->DisableAudioStream(BYTE(nTrack));
        else
            pTable->DisableSubpictureStream(BYTE(nTrack));
    }
    else
    {
        CLanguageUnits* pUnits = static_cast<CLanguageUnits*>(pContainer->Self());
        if (m_variant.bAudio)
            pUnits->DisableAudioStream(BYTE(nTrack));
        else
            pUnits->DisableSubpictureStream(BYTE(nTrack));
    }
}

void CTrackListWnd::OnDeleteStreams()
{
    if (m_pDomain == nullptr || !m_pDomain->CanEdit() || m_pContextItem == nullptr)
        return;
    CDvdObject* pContainer = m_pDomain->GetPgcContainer();
    if (pContainer == nullptr)
        return;
    const int nTrack = TrackOf(m_pContextItem);
    // The domain's physical stream mask; the sub-picture mask is widened to the audio mask's type
    // so both compare the same way.
    auto physicalMask = [this]
    {
        return m_variant.bAudio ? m_pDomain->MapAudioMask(m_pDomain->GetAudioStreamMask())
                                : AudioStreamMask(m_pDomain->MapSubpictureMask(m_pDomain->GetSubpictureStreamMask()));
    };
    {
        const AudioStreamMask dwBefore = physicalMask();
        // The guard's scope is the edit that becomes one revision, named by the variant's disable
        // text.
        CDvdEditGuard edit(pContainer, m_variant.pszDisableAction);
        DisableTrack(nTrack);
        m_pDomain->Invalidate();
        // The mask is compared after Invalidate, so a disabling that leaves the physical streams
        // unchanged does not mark the domain modified.
        if (physicalMask() != dwBefore)
            m_pDomain->SetModified();
    }
    m_list.SetFocus();
}

void CTrackListWnd::OnDeleteTracksFromSelected()
{
    if (m_pDomain == nullptr || !m_pDomain->CanEdit() || m_pContextItem == nullptr)
        return;
    CDvdObject* pContainer = m_pDomain->GetPgcContainer();
    if (pContainer == nullptr)
        return;
    const int nFirst = TrackOf(m_pContextItem);
    {
        CDvdEditGuard edit(pContainer, m_variant.pszDeleteAction);
        CStreamSet& streams = m_pDomain->GetStreams();
        // Removing from the last track down keeps the indices of the tracks still to go unchanged.
        // With 5 tracks and nFirst 2, it removes tracks 4, 3 and 2, leaving 2.
        for (int t = GetTrackCount() - 1; t >= nFirst; --t)
        {
            DisableTrack(t);
            if (m_variant.bAudio)
                streams.RemoveAudioStream(BYTE(t));
            else
                streams.RemoveSubpictureStream(BYTE(t));
        }
    }
    // The context row describes a track that is now removed.
    m_pContextItem = nullptr;
    // The selection moves to the track before the first one deleted; deleting from track 0 selects
    // nothing.
    if (nFirst > 0)
        m_list.SelectItemByData(DWORD_PTR(nFirst - 1));
    m_list.SetFocus();
}

void CTrackListWnd::OnToggleSearch()
{
    if (m_pDomain == nullptr)
        return;
    if (m_pDomain->IsScanning())
        m_pDomain->StopScan();
    else
        m_pDomain->StartFullScan();
    // the audio pane leaves the sizes to its timers
    if (!m_variant.bAudio)
        OnRefresh();
}

void CTrackListWnd::OnRefresh()
{
    if (m_pDomain == nullptr)
        return;
    UpdateSizes();
    m_list.Invalidate();
}

// ---- The twins -------------------------------------------------------------------------

namespace
{
// Fields in CVariant order: audio flag, list id, first command id, delete-streams text, width
// keys, disable action and delete action.
const CTrackListWnd::CVariant kAudioVariant = {true,
                                               IDC_AUDIO_TRACK_LIST,
                                               ID_AUDIO_DELETE_STREAMS,
                                               "Delete &streams",
                                               kAudioWidthKeys,
                                               "disable audio track",
                                               "delete audio track(s)"};
const CTrackListWnd::CVariant kSubpictureVariant = {false,
                                                    IDC_SUBPICTURE_TRACK_LIST,
                                                    ID_SUBPICTURE_DELETE_STREAMS,
                                                    "&Delete streams",
                                                    kSubpictureWidthKeys,
                                                    "disable subpictures track",
                                                    "delete subpictures track(s)"};
} // namespace

// Each pane kind has one class-name string, registered by its first constructed pane.
CString CAudioTracksWnd::s_strClassName;
CString CSubPictureTracksWnd::s_strClassName;

CAudioTracksWnd::CAudioTracksWnd() : CTrackListWnd(kAudioVariant, s_strClassName)
{
}

CSubPictureTracksWnd::CSubPictureTracksWnd() : CTrackListWnd(kSubpictureVariant, s_strClassName)
{
}
