/*
 * Holds a cell view as its own child, filling its client area, and places four panels, the block
 * strip, video info, sub-picture tracks and audio tracks, in bars a CPaneHost adds when Create
 * runs. Create must come first, and any window that could not be made stays without an HWND, which
 * every later operation checks before using it. SetBlocks fills the strip first, then hands the
 * cell view the strip's caret block, then gives the track and video panels the domain found
 * through the first block's parent. Selection notices from the panels come back through
 * DefWindowProc and steer the cell view and its preview. GetLocation and SetLocation gather and
 * restore all five parts together.
 */
#include "DvdGui/source/DomainContentWnd.h"

#include "DVD/source/AngleBlock.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Resource.h"

// Filled by RegisterPaneClass in the constructor. Create refuses to make a window while it is
// empty.
CString CDomainContentWnd::s_strClassName;

BEGIN_MESSAGE_MAP(CDomainContentWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDomainContentWnd::CDomainContentWnd() : m_strip(false, true)
{
    RegisterPaneClass(s_strClassName);
}

CDomainContentWnd::~CDomainContentWnd() = default;

BOOL CDomainContentWnd::Create(LPCTSTR lpszTitle, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID,
                               CPaneHost* pPaneHost)
{
    // WS_CLIPCHILDREN keeps this window's painting off the cell view that covers it.
    if (s_strClassName.IsEmpty() ||
        !CWnd::Create(s_strClassName, lpszTitle, dwStyle | WS_CLIPCHILDREN, rect, pParent, nID))
        return FALSE;
    // Its result is not checked, which is why later code tests m_cellView.m_hWnd.
    m_cellView.Create("BV", WS_CHILD | WS_VISIBLE, rect, this, IDC_DOMAIN_CELL_VIEW);

    m_pPaneHost = pPaneHost;
    if (pPaneHost != nullptr)
    {
        // The strip is 180 high and docked at the top. The video pane is docked at the right.
        m_nStripPane = pPaneHost->AddPane("Domain Content", 400, 180, PANE_DOCK_TOP, 0, -1, 50);
        m_nVideoPane = pPaneHost->AddPane("Video", 200, 201, PANE_DOCK_RIGHT, 0, -1, 50);
        // Sub-picture is tabbed onto video and audio onto sub-picture. All three share one group,
        // with audio added last.
        m_nSubpicturePane = pPaneHost->AddTabbedPane("SubPicture Tracks", m_nVideoPane);
        m_nAudioPane = pPaneHost->AddTabbedPane("Audio Tracks", m_nSubpicturePane);
    }
    // A pane whose bar could not be made stays without a window; every
    // operation below copes with that.
    const auto barOf = [pPaneHost](int nPane) -> CWnd*
    {
        const CPaneRecord* pRecord = pPaneHost != nullptr ? pPaneHost->GetPane(nPane) : nullptr;
        return pRecord != nullptr ? pRecord->bar : nullptr;
    };
    const DWORD dwPaneStyle = WS_CHILD | WS_VISIBLE;
    if (CWnd* pBar = barOf(m_nStripPane))
        m_strip.Create("Domain Content", IDC_DOMAIN_STRIP, pBar, this, dwPaneStyle, 0);
    if (CWnd* pBar = barOf(m_nVideoPane))
        m_videoInfo.Create("Video", IDC_DOMAIN_VIDEO, pBar, this, dwPaneStyle, 0);
    if (CWnd* pBar = barOf(m_nAudioPane))
        m_audioTracks.Create("Audio Tracks", IDC_DOMAIN_AUDIO, pBar, this, dwPaneStyle, 0);
    if (CWnd* pBar = barOf(m_nSubpicturePane))
        m_subpictureTracks.Create("SubPicture Tracks", IDC_DOMAIN_SUBPICTURE, pBar, this, dwPaneStyle, 0);
    // TRUE even when panes or the cell view failed; only the window itself decides the result.
    return TRUE;
}

int CDomainContentWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CDomainContentWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A size message can arrive during CWnd::Create, before the cell view exists.
    if (m_cellView.m_hWnd != nullptr)
        RecalcLayout();
    Invalidate();
}

// The host shows and hides the window as the selected node changes; the
// panes in their bars follow their bars, not this window.
void CDomainContentWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
}

void CDomainContentWnd::RecalcLayout()
{
    if (m_cellView.m_hWnd == nullptr)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    // The cell view takes the whole client area from (0, 0).
    m_cellView.SetWindowPos(nullptr, 0, 0, rcClient.Width(), rcClient.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDomainContentWnd::SetDomain(CAngleBlockList* pDomain, const CDomainContentLocation* pLocation)
{
    // A null domain clears the strip, the cell view and every panel through the same path as an
    // empty list.
    if (pDomain == nullptr)
    {
        SetBlocks(nullptr, nullptr);
        return;
    }
    // SetBlocks takes a std::vector, so the domain's block array is copied into one that lasts
    // only for this call.
    CAngleBlockArray array;
    pDomain->GetBlocks(array);
    std::vector<CAngleBlock*> blocks(array.GetData(), array.GetData() + array.GetSize());
    SetBlocks(&blocks, pLocation);
}

void CDomainContentWnd::SetBlocks(const std::vector<CAngleBlock*>* pBlocks, const CDomainContentLocation* pLocation)
{
    if (m_strip.m_hWnd != nullptr)
    {
        m_strip.SetBlocks(pBlocks, pLocation != nullptr ? &pLocation->strip : nullptr);
        m_strip.Invalidate();
    }
    // This comes after the strip fill because the cell view's block is read from the strip's
    // caret. With a location, the caret is the stored one; without one, a fresh fill puts it on
    // the first tile.
    CAngleBlock* pCurrent = m_strip.m_hWnd != nullptr ? m_strip.GetTileBlock(m_strip.GetCaretItem()) : nullptr;
    if (m_cellView.m_hWnd != nullptr)
        m_cellView.SetBlock(pCurrent, pLocation != nullptr ? &pLocation->cell : nullptr);

    CAngleBlockList* pDomain = nullptr;
    // The domain is recovered from the first block's parent. With no blocks, or a parent that is
    // not a block list, the panels get null and empty themselves.
    CAngleBlock* pFirst = pBlocks != nullptr && !pBlocks->empty() ? pBlocks->front() : nullptr;
    if (pFirst != nullptr && pFirst->GetParent() != nullptr)
        pDomain = dynamic_cast<CAngleBlockList*>(pFirst->GetParent()->Self());
    if (m_audioTracks.m_hWnd != nullptr)
        m_audioTracks.SetDomain(pDomain, pLocation != nullptr ? &pLocation->audio : nullptr);
    if (m_subpictureTracks.m_hWnd != nullptr)
        m_subpictureTracks.SetDomain(pDomain, pLocation != nullptr ? &pLocation->subpicture : nullptr);
    if (m_videoInfo.m_hWnd != nullptr)
        m_videoInfo.SetDomain(pDomain, pLocation != nullptr ? &pLocation->video : nullptr);
    RecalcLayout();
}

CDomainContentLocation CDomainContentWnd::GetLocation() const
{
    CDomainContentLocation location;
    location.strip = m_strip.GetViewState();
    location.cell = m_cellView.GetLocation();
    location.audio = m_audioTracks.GetLocation();
    location.subpicture = m_subpictureTracks.GetLocation();
    location.video = m_videoInfo.GetLocation();
    return location;
}

void CDomainContentWnd::SetLocation(const CDomainContentLocation& location)
{
    if (m_strip.m_hWnd != nullptr)
        m_strip.SetViewState(location.strip, true);
    if (m_cellView.m_hWnd != nullptr)
        m_cellView.SetLocation(location.cell);
    if (m_audioTracks.m_hWnd != nullptr)
        m_audioTracks.SetLocation(location.audio);
    if (m_subpictureTracks.m_hWnd != nullptr)
        m_subpictureTracks.SetLocation(location.subpicture);
    if (m_videoInfo.m_hWnd != nullptr)
        m_videoInfo.SetLocation(location.video);
}

void CDomainContentWnd::SetFont(CFont* pFont)
{
    if (m_cellView.m_hWnd != nullptr)
        m_cellView.SetFont(pFont);
    if (m_strip.m_hWnd != nullptr)
        m_strip.SetFont(pFont);
    if (m_audioTracks.m_hWnd != nullptr)
        m_audioTracks.GetList().SetFont(pFont);
    if (m_subpictureTracks.m_hWnd != nullptr)
        m_subpictureTracks.GetList().SetFont(pFont);
    if (m_videoInfo.m_hWnd != nullptr)
        m_videoInfo.GetList().SetFont(pFont);
}

// Halts thumbnail work, the preview and the track panels' timers. It leaves the shown content in
// place until the next fill.
void CDomainContentWnd::Stop()
{
    if (m_strip.m_hWnd != nullptr)
        m_strip.StopThumbnails();
    if (m_cellView.m_hWnd != nullptr)
        m_cellView.GetPreview().StopPreview();
    if (m_audioTracks.m_hWnd != nullptr)
        m_audioTracks.StopTimers();
    if (m_subpictureTracks.m_hWnd != nullptr)
        m_subpictureTracks.StopTimers();
}

void CDomainContentWnd::OnStripSelection(const NMBLOCKLIST& record)
{
    // The block is set with no location, and the location is read back, so only the preview's VOBU
    // changes.
    m_cellView.SetBlock(m_strip.GetTileBlock(record.nItem), nullptr);
    CCellViewLocation location = m_cellView.GetLocation();
    // Only the low 16 bits are kept: 0x10003 becomes VOBU 3.
    location.preview.nVobu = int32_t(uint16_t(record.nVobu));
    m_cellView.SetLocation(location);
}

LRESULT CDomainContentWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handles the panels' selection notices here, then still passes every message on to
    // CWnd::DefWindowProc.
    if (message == WM_NOTIFY && lParam != 0)
    {
        const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (int(pHeader->code) == BLN_SELCHANGED)
        {
            switch (pHeader->idFrom)
            {
            case IDC_DOMAIN_STRIP: OnStripSelection(*reinterpret_cast<const NMBLOCKLIST*>(lParam)); break;
            case IDC_DOMAIN_AUDIO:
            {
                const auto* pRecord = reinterpret_cast<const NMAUDIOTRACK*>(lParam);
                // Stream id and substream id go to the preview as one pair, together with the
                // track index.
                const BYTE ids[2] = {pRecord->nStreamId, pRecord->nSubstreamId};
                m_cellView.GetPreview().SetAudioStream(ids, DWORD(pRecord->nTrack));
                break;
            }
            case IDC_DOMAIN_SUBPICTURE:
            {
                const auto* pRecord = reinterpret_cast<const NMSUBPICTURETRACK*>(lParam);
                m_cellView.GetPreview().SetSubpictureStream(pRecord->nStream, DWORD(pRecord->nTrack));
                break;
            }
            default: break;
            }
        }
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
