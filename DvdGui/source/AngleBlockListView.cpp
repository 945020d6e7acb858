/*
 * Shows a row of thumbnail tiles, one per angle block, with a horizontal scroll bar, and turns
 * clicks, keys and the context menu into selection notices and block edits. SetBlocks rebuilds the
 * tile records, starts a decoder per tile and finds its thumbnail, then SetState runs OnLayout to
 * size the tiles and restores the scroll position and selection. Tiles are painted in two layers:
 * PaintBackground draws pictures, captions and progress bars into the buffered background, and
 * Draw lays the red selection frame and the inverted hot tile on top. Tiles not decoded by
 * SetBlocks are started lazily when PaintBackground first reaches them. A 500 ms timer clears the
 * hot tile once the cursor has left the window.
 */
#include "DvdGui/source/AngleBlockListView.h"
#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VobCell.h"
#include "DvdGui/core/AppLog.h"
#include "DvdGui/core/BlockEdits.h"
#include "DvdGui/core/ThumbnailSearch.h"
#include "DvdGui/core/TileCaption.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Options.h"
#include "Shared/source/DvdFormat.h"

#include <vfw.h>

#include <exception>
#include <functional>

namespace
{

// Window class name handed to the CCustomWnd base by every view's constructor.
CString s_strRowClass;

// Id of the mouse watch timer: SetBlocks starts it only when the window exists, and SetBlocks and
// OnDestroy kill it.
const UINT_PTR kRowWatchTimer = 0;
// Tile sizes used by OnLayout for an empty strip; the minimum height is also passed to
// ComputeRowLayout for a filled one.
const int kEmptyTileWidth = 106;
const int kMinTileHeight = 80;

#define ROW_LOCATION FormatLocation("AngleBlockListView.cpp", __LINE__)

} // namespace

BEGIN_MESSAGE_MAP(CAngleBlockListView, CCustomWnd)
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_TIMER()
ON_COMMAND(ID_BLOCK_HIDE, OnHideBlock)
ON_COMMAND(ID_BLOCK_HIDE_BEFORE, OnHideBlocksBefore)
ON_COMMAND(ID_BLOCK_HIDE_AFTER, OnHideBlocksAfter)
ON_COMMAND(ID_BLOCK_RESTORE, OnRestoreBlock)
END_MESSAGE_MAP()

CAngleBlockListView::BlockItem::BlockItem(CAngleBlock* pBlock) : pBlock(pBlock)
{
    // A tile starts with a zero-size picture until StartItem and FindPicture give it a decoded
    // one.
    picture.SetFormat(0, 0, kPicRgb32, kPicProgressive);
}

CAngleBlockListView::BlockItem::~BlockItem()
{
    // Only StartItem sets bStarted, so a decoder is stopped only if it was started.
    if (bStarted)
        decoder.Stop();
}

CAngleBlockListView::CAngleBlockListView(bool bReadOnly, bool bShowCaptions)
    : CCustomWnd(s_strRowClass), m_bReadOnly(bReadOnly), m_bShowCaptions(bShowCaptions)
{
    InitializeCriticalSection(&m_lock);
}

CAngleBlockListView::~CAngleBlockListView()
{
    // Destroying the window here runs OnDestroy, which kills the timer and closes DrawDib, before
    // the tile records go.
    if (m_hWnd != nullptr)
        DestroyWindow();
    m_items.RemoveAll();
    DeleteCriticalSection(&m_lock);
}

int CAngleBlockListView::GetPreferredHeight()
{
    return GetSystemMetrics(SM_CYHSCROLL) + 120;
}

void CAngleBlockListView::OnCreated()
{
    m_hScroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 0, 0), this, IDC_BLOCKLIST_HSCROLL);
    // A null font makes SetFont take the parent's font.
    SetFont(nullptr);
    m_hDrawDib = DrawDibOpen();
}

void CAngleBlockListView::OnDestroy()
{
    KillTimer(kRowWatchTimer);
    if (m_hDrawDib != nullptr)
        DrawDibClose(static_cast<HDRAWDIB>(m_hDrawDib));
    m_hDrawDib = nullptr;
    CCustomWnd::OnDestroy();
}

void CAngleBlockListView::SetFont(CFont* pFont, BOOL bRedraw)
{
    if (pFont == nullptr)
        pFont = GetParentFont(*this);
    if (pFont == nullptr)
        return;
    CCustomWnd::SetFont(pFont, bRedraw);
    // The caption font is a copy of the window font, two steps smaller.
    m_captionFont.CopyFrom(*pFont);
    m_captionFont.Grow(-2);
}

// ---- tiles -----------------------------------------------------------------

void CAngleBlockListView::SetBlocks(const std::vector<CAngleBlock*>* pBlocks, const ViewState* pState)
{
    // Every piece of view state is reset before the new records are built, so nothing points at
    // the old tiles.
    KillTimer(kRowWatchTimer);
    // With m_nSelected at -1, the SelectItem call at the end sees the restored selection as a
    // change and sends its notice.
    m_nHot = m_nSelected = -1;
    m_fFirstVisible = 0.0f;
    m_nFrameWidth = m_nFrameHeight = 0;
    m_items.RemoveAll();
    m_pDvd = nullptr;
    try
    {
        if (pBlocks != nullptr)
            for (CAngleBlock* pBlock : *pBlocks)
            {
                // The unique_ptr is released only after Add has returned, so an Add that throws
                // still deletes the record.
                auto pItem = std::make_unique<BlockItem>(pBlock);
                m_items.Add(pItem.get());
                pItem.release();
            }
        const CAngleBlockList* pDomain =
            m_items.GetSize() == 0 || m_items[0]->pBlock == nullptr ? nullptr : m_items[0]->pBlock->GetList();
        // Any tile is drawn widescreen only when the first block's video aspect code equals 3; an
        // empty or null first block gives 0.
        m_nWideScreen = pDomain != nullptr && pDomain->GetStreams().GetVideo().GetAspectRatio() == 3 ? 1 : 0;
        for (uint32_t n = 0; n < m_items.GetSize(); ++n)
        {
            BlockItem* pItem = m_items[n];
            // Tiles are started in order only until one yields a non-zero coded size; that size
            // becomes the frame size and the rest start lazily in PaintBackground.
            if (m_nFrameWidth != 0 && m_nFrameHeight != 0)
                break;
            const CSize size = StartItem(*pItem);
            m_nFrameWidth = size.cx;
            m_nFrameHeight = size.cy;
        }
        if (m_items.GetSize() > 0 && m_items[0]->pBlock != nullptr)
            m_pDvd = m_items[0]->pBlock->GetDvd();
    }
    catch (const std::exception&)
    {
        LogError("Ops. CAngleBlockListView::SetBlocks", ROW_LOCATION);
    }
    // When no tile yields a size (no blocks, all empty, or an exception), 720 by 480 keeps
    // TileAspect's input non-zero.
    if (m_nFrameWidth == 0 || m_nFrameHeight == 0)
    {
        m_nFrameWidth = 720;
        m_nFrameHeight = 480;
    }
    // SetState runs the layout, which can clamp the restored first visible tile, before the
    // selection is applied.
    SetState(pState != nullptr ? *pState : ViewState());
    if (m_hWnd != nullptr)
        SetTimer(kRowWatchTimer, 500, nullptr);
}

CAngleBlockListView::ViewState CAngleBlockListView::GetState() const
{
    ViewState state;
    state.fFirstVisible = m_fFirstVisible;
    state.nSelected = m_nSelected;
    return state;
}

void CAngleBlockListView::SetState(const ViewState& state)
{
    m_fFirstVisible = state.fFirstVisible;
    OnLayout();
    SelectItem(state.nSelected);
}

void CAngleBlockListView::SelectItem(int nItem)
{
    // An unchanged or out-of-range item changes nothing and sends no notice; without a window the
    // selection is stored silently.
    if (nItem == m_nSelected || nItem < 0 || nItem >= GetItemCount())
        return;
    m_nSelected = nItem;
    if (m_hWnd == nullptr)
        return;
    NMBLOCKLIST nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = UINT(ABLN_SELCHANGED);
    nm.nItem = nItem;
    // An unstarted tile reports VOBU 0, since nVobu is only set by StartItem.
    nm.nVobu = m_items[uint32_t(nItem)]->bStarted ? int32_t(m_items[uint32_t(nItem)]->nVobu) : 0;
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

CAngleBlock* CAngleBlockListView::GetSelectedBlock() const
{
    return m_nSelected >= 0 && m_nSelected < GetItemCount() ? m_items[uint32_t(m_nSelected)]->pBlock : nullptr;
}

std::vector<CAngleBlock*> CAngleBlockListView::GetBlocks() const
{
    std::vector<CAngleBlock*> blocks;
    for (uint32_t n = 0; n < m_items.GetSize(); ++n)
        blocks.push_back(m_items[n]->pBlock);
    return blocks;
}

CSize CAngleBlockListView::StartItem(BlockItem& item)
{
    // Marked started before any early return, so PaintBackground never retries a tile with no ILVU
    // or no VOBUs.
    item.bStarted = true;
    CVobCell* pUnit = item.pBlock != nullptr && item.pBlock->GetIlvuCount() > 0 ? item.pBlock->GetIlvu(0) : nullptr;
    item.picture.SetFormat(0, 0, kPicRgb32, kPicProgressive);
    if (pUnit == nullptr || pUnit->GetVobuCount() == 0)
        return CSize(0, 0);
    // The stream is opened on the block's first ILVU; only that unit feeds the thumbnail, caption
    // progress and notice.
    item.stream.Open(pUnit, 0);
    CClut palette;
    pUnit->GetPalette(palette);
    // A decoder that found no sequence header has no size and yields no
    // picture: the tile stays empty.
    CSize size(0, 0);
    if (InitDecoder(item.decoder, item.stream, &palette))
        size = CSize(item.decoder.GetCodedWidth(), item.decoder.GetCodedHeight());
    item.picture.SetFormat(DWORD(size.cx), DWORD(size.cy), kPicRgb32, kPicProgressive);
    // This start at position 0 is replaced when FindPicture restarts the decoder.
    item.decoder.Start(false, true, 0);
    item.nVobu = 0;
    FindPicture(item, *pUnit);
    return size;
}

void CAngleBlockListView::FindPicture(BlockItem& item, const CVobCell& unit)
{
    CVideoPicture* pCurrent = nullptr;
    CVideoPicture* pPrevious = nullptr;
    // Decodes the next picture, from VOBU n when the search moved on.
    auto decodeAt = [&](uint32_t nVobu, double& dLuma)
    {
        // Moving on to a later VOBU restarts the decoder at that VOBU's position; VOBU 0 keeps
        // decoding from where it is.
        if (nVobu > 0)
        {
            item.decoder.Stop();
            item.decoder.Start(false, true, VobuPosition(item.stream, unit, nVobu));
        }
        // Two pictures are kept: the one two steps back is released and the current one becomes
        // the previous, so a failed decode can still fall back to the last good picture.
        if (pPrevious != nullptr)
            pPrevious->Release();
        pPrevious = pCurrent;
        pCurrent = nullptr;
        CVideoPicture* pPicture = nullptr;
        if (item.decoder.GetNextPicture(&pPicture))
        {
            pCurrent = pPicture;
            ++item.nPictures;
        }
        const CVideoPicture* pShown = pCurrent != nullptr ? pCurrent : pPrevious;
        if (pShown == nullptr)
            return false;
        dLuma = pShown->GetLumaDeviation();
        // The luma comes from the previous picture when nothing new decoded, but the result is
        // true only for a fresh picture.
        return pCurrent != nullptr;
    };
    item.decoder.Stop();
    item.decoder.Start(false, true, 0);
    // SearchRowThumbnail drives decodeAt and returns the VOBU chosen; with skipping off, the first
    // picture decoded is taken and nVobu stays 0.
    if (g_bSkipBlankFrames)
        item.nVobu = SearchRowThumbnail(unit.GetVobuCount(), decodeAt);
    else
    {
        double dLuma = 0.0;
        decodeAt(0, dLuma);
    }
    // The newest picture wins over the previous one; with neither valid the tile is reset to zero
    // size.
    const CVideoPicture* pChosen = pCurrent != nullptr ? pCurrent : pPrevious;
    if (pChosen != nullptr && pChosen->IsValid())
    {
        item.picture.SetFormat(pChosen->GetWidth(), pChosen->GetHeight(), kPicRgb32, kPicProgressive);
        item.picture.Convert(*pChosen);
    }
    else
        item.picture.SetFormat(0, 0, kPicRgb32, kPicProgressive);
    if (pCurrent != nullptr)
        pCurrent->Release();
    if (pPrevious != nullptr)
        pPrevious->Release();
}

// ---- layout ----------------------------------------------------------------

CTileStrip CAngleBlockListView::GetStrip() const
{
    CTileStrip strip;
    strip.nTiles = GetItemCount();
    strip.nTileWidth = m_nTileWidth;
    strip.nTileHeight = m_nTileHeight;
    strip.fFirstVisible = m_fFirstVisible;
    return strip;
}

void CAngleBlockListView::OnLayout()
{
    if (m_hWnd == nullptr || m_hScroll.m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int nBar = GetSystemMetrics(SM_CYHSCROLL);
    if (m_items.GetSize() == 0)
    {
        m_nTileHeight = kMinTileHeight;
        m_nTileWidth = kEmptyTileWidth;
        m_bScrollBarNeeded = false;
    }
    else
    {
        const CTileLayout layout = ComputeRowLayout(GetItemCount(), rc.Width(), rc.Height(), nBar,
                                                    TileAspect(m_nFrameWidth, m_nFrameHeight, m_nWideScreen == 1),
                                                    m_fFirstVisible, kMinTileHeight);
        m_nTileWidth = layout.nTileWidth;
        m_nTileHeight = layout.nTileHeight;
        m_bScrollBarNeeded = layout.bScrollBar;
        m_fFirstVisible = layout.fFirstVisible;
    }
    if (m_bScrollBarNeeded)
    {
        m_hScroll.MoveWindow(0, rc.Height() - nBar, rc.Width(), nBar);
        m_hScroll.ShowWindow(SW_SHOW);
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        // Scroll units are pixels: for 10 tiles 106 px wide the range is 0 to 1060, and a first
        // visible tile of 2.5 puts the thumb at 265.
        si.nMax = GetItemCount() * m_nTileWidth;
        si.nPage = UINT(rc.Width());
        si.nPos = int(float(m_nTileWidth) * m_fFirstVisible);
        m_hScroll.SetScrollInfo(&si, TRUE);
    }
    else
        m_hScroll.ShowWindow(SW_HIDE);
    Invalidate();
    m_hScroll.Invalidate();
    PaintBackground();
}

// ---- painting --------------------------------------------------------------

void CAngleBlockListView::PaintBackground()
{
    // Without the background bitmap there is nothing to paint into.
    if (!m_bmBack.GetSafeHandle())
        return;
    try
    {
        CBufferedDC dc(this, FALSE);
        // The parent draws its background stage into the buffer first, then the tile area is
        // covered with the current brush.
        NotifyParentDraw(CWN_STAGE_BACKGROUND, &dc);
        CRect rc;
        GetClientRect(&rc);
        // The bar's strip at the bottom is left out of the tile area when the bar shows.
        if (m_bScrollBarNeeded)
            rc.bottom -= GetSystemMetrics(SM_CYHSCROLL);
        dc.PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
        const CTileStrip strip = GetStrip();
        int nPos = 0;
        // Drawing starts at the first partly visible tile and steps one tile width at a time until
        // the next tile would start beyond the client width, taking DrawOffset into account.
        for (int n = strip.FirstDrawn(); n >= 0 && n < strip.nTiles && nPos < rc.Width() - strip.DrawOffset();
             ++n, nPos += m_nTileWidth)
        {
            BlockItem& item = *m_items[uint32_t(n)];
            // Lazy start: decoding a tile's thumbnail happens the first time it scrolls into view.
            if (!item.bStarted)
                StartItem(item);
            CRect picture = strip.PictureRect(n);
            if (item.picture.IsValid())
            {
                const CPictureBitmapInfo& info = item.picture.GetBitmapInfo();
                const int nWidth = int(item.picture.GetWidth());
                const int nHeight = int(item.picture.GetHeight());
                // DrawDibDraw only reads the header, though its parameter is not const.
                if (m_hDrawDib == nullptr ||
                    !DrawDibDraw(static_cast<HDRAWDIB>(m_hDrawDib), dc.GetSafeHdc(), picture.left, picture.top,
                                 picture.Width(), picture.Height(), const_cast<LPBITMAPINFOHEADER>(&info.header),
                                 item.picture.GetData(), 0, 0, nWidth, nHeight, 0))
                    ::StretchDIBits(dc.GetSafeHdc(), picture.left, picture.top, picture.Width(), picture.Height(), 0, 0,
                                    nWidth, nHeight, item.picture.GetData(), reinterpret_cast<const BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS, SRCCOPY);
            }
            else
                dc.FillSolidRect(&picture, RGB(80, 80, 80));
            if (!m_bShowCaptions || item.pBlock == nullptr)
                continue;
            picture.DeflateRect(5, 5);
            const CVobCell* pUnit = item.pBlock->GetIlvuCount() > 0 ? item.pBlock->GetIlvu(0) : nullptr;
            // A 6 px green progress bar runs down the right edge of the caption area.
            CRect bar(picture.right - 6, picture.top, picture.right, picture.bottom);
            dc.FillSolidRect(&bar, RGB(0, 128, 0));
            if (pUnit != nullptr)
            {
                // The divisor is the unit's size in bytes less one 2048-byte sector per VOBU, so
                // 100 sectors with 10 VOBUs give 184320; zero becomes 1 to avoid dividing by it.
                uint64_t nDivisor = uint64_t(pUnit->GetSectorCount()) * 2048 - uint64_t(pUnit->GetVobuCount()) * 2048;
                if (nDivisor == 0)
                    nDivisor = 1;
                CRect remainder;
                const double dDone = item.bStarted ? double(item.decoder.GetPosition()) / double(nDivisor) : 0.0;
                // The undone part of the bar is painted grey over the green when
                // ProgressBarRemainder finds one.
                if (ProgressBarRemainder(bar, dDone, remainder))
                    dc.FillSolidRect(&remainder, RGB(80, 80, 80));
            }
            // The caption font is selected only when it exists, and the old font is put back after
            // the text.
            CFont* pOld = m_captionFont.GetSafeHandle() ? dc.SelectObject(&m_captionFont) : nullptr;
            dc.SetTextColor(RGB(255, 255, 255));
            dc.SetBkColor(RGB(0, 128, 0));
            dc.SetBkMode(OPAQUE);
            dc.DrawText(FormatRowTileCaption(GetTileCaptionFacts(*item.pBlock)), &picture, 0);
            if (pOld != nullptr)
                dc.SelectObject(pOld);
        }
    }
    catch (const std::exception&)
    {
        LogError("Ops. CAngleBlockListView::PaintBackground", ROW_LOCATION);
    }
}

void CAngleBlockListView::Draw(CDC* pDC)
{
    const CTileStrip strip = GetStrip();
    const HDC hDC = pDC->GetSafeHdc();
    if (m_nSelected >= 0 && m_nSelected < strip.nTiles)
    {
        CBrush red(RGB(255, 0, 0));
        CRect frame = strip.PictureRect(m_nSelected);
        frame.InflateRect(2, 2);
        // FrameRgn paints a 2 px red border on the inside of the picture rectangle grown by 2, so
        // the frame sits just outside the picture.
        HRGN hRgn = ::CreateRectRgnIndirect(&frame);
        ::FrameRgn(hDC, hRgn, static_cast<HBRUSH>(red.GetSafeHandle()), 2, 2);
        ::DeleteObject(hRgn);
    }
    if (m_nHot >= 0 && m_nHot < strip.nTiles)
    {
        // Inverting the whole picture and then re-inverting it shrunk by 5 leaves only a 5 px
        // inverted border.
        CRect picture = strip.PictureRect(m_nHot);
        ::InvertRect(hDC, &picture);
        picture.DeflateRect(5, 5);
        ::InvertRect(hDC, &picture);
    }
}

// ---- scrolling -------------------------------------------------------------

void CAngleBlockListView::ScrollTo(float fFirst)
{
    m_fFirstVisible = fFirst;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    // The same pixel conversion as OnLayout, so the thumb and m_fFirstVisible agree.
    si.nPos = int(float(m_nTileWidth) * fFirst);
    if (m_hScroll.m_hWnd != nullptr)
        m_hScroll.SetScrollInfo(&si, TRUE);
    PaintBackground();
    Invalidate();
}

void CAngleBlockListView::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // Only this view's own bar is answered; OnVScroll passes it explicitly so wheel pages get
    // through.
    if (pScrollBar == nullptr || pScrollBar->m_hWnd != m_hScroll.m_hWnd)
        return;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    if (!m_hScroll.GetScrollInfo(&si, SIF_ALL))
        return;
    CTileScrollInfo info;
    info.nMin = si.nMin;
    info.nMax = si.nMax;
    info.nPage = int(si.nPage);
    info.nPos = si.nPos;
    info.nTrackPos = si.nTrackPos;
    // ScrollTilePosition maps the scroll code to a pixel position; an unchanged position repaints
    // nothing.
    const int nPos = ScrollTilePosition(int(nSBCode), info, m_nTileWidth);
    if (nPos == si.nPos)
        return;
    // The bar takes the position itself: the next step starts from there.
    m_hScroll.SetScrollPos(nPos, TRUE);
    // The first visible tile is derived back from the pixel position, so the bar stays the
    // reference for the next step.
    m_fFirstVisible = FirstVisibleAtPosition(nPos, m_nTileWidth);
    PaintBackground();
    Invalidate();
}

void CAngleBlockListView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    // The wheel's pages: the strip scrolls along its only direction.
    OnHScroll(nSBCode, nPos, &m_hScroll);
}

BOOL CAngleBlockListView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // A forward notch of 120 gives 1 and pages back; -120 gives -1 and pages forward.
    const WPARAM nCode = zDelta / WHEEL_DELTA >= 1 ? SB_PAGEUP : SB_PAGEDOWN;
    PostMessage(WM_VSCROLL, nCode, 0);
    return TRUE;
}

void CAngleBlockListView::EnsureItemVisible(int nItem)
{
    CRect rc;
    GetClientRect(&rc);
    // EnsureVisible returns the first visible tile that brings nItem into the client width; the
    // view scrolls only if that differs.
    const float fFirst = GetStrip().EnsureVisible(nItem, rc.Width());
    if (fFirst != m_fFirstVisible)
        ScrollTo(fFirst);
}

// ---- input -----------------------------------------------------------------

void CAngleBlockListView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_items.GetSize() > 0)
    {
        const int nHot = HitTest(point);
        // The hot tile is repainted at once, so the inverted border follows the cursor without
        // waiting for idle painting.
        if (nHot != m_nHot)
        {
            m_nHot = nHot;
            Invalidate();
            UpdateWindow();
        }
    }
    CCustomWnd::OnMouseMove(nFlags, point);
}

void CAngleBlockListView::ClickItem(CPoint point)
{
    // Taking the focus lets PreTranslateMessage's keys and the edit commands reach this view after
    // a click.
    SetFocus();
    m_nHot = HitTest(point);
    if (m_nHot >= 0)
    {
        SelectItem(m_nHot);
        EnsureItemVisible(m_nHot);
        // Scrolling to the clicked tile may move another tile under the cursor, so the hot tile is
        // tested again.
        m_nHot = HitTest(point);
    }
    Invalidate();
}

void CAngleBlockListView::OnLButtonDown(UINT nFlags, CPoint point)
{
    ClickItem(point);
    CCustomWnd::OnLButtonDown(nFlags, point);
}

void CAngleBlockListView::OnRButtonDown(UINT nFlags, CPoint point)
{
    ClickItem(point);
    CCustomWnd::OnRButtonDown(nFlags, point);
    // the menu belongs to the tile pressed, not to one selected earlier
    CAngleBlock* pBlock = GetSelectedBlock();
    // The menu opens only when not read-only and the press hit a tile; a press on empty space
    // keeps the old selection but shows no menu.
    if (m_bReadOnly || pBlock == nullptr || HitTest(point) < 0)
        return;
    // The menu's restore entry follows the selected block's CanRestore.
    TrackContextMenu(*this, SimpleStripMenu(pBlock->CanRestore()), point);
}

void CAngleBlockListView::KeySelect(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return;
    // Keyboard selection drops the hot tile so no stale hover border stays on screen.
    m_nHot = -1;
    SelectItem(nItem);
    EnsureItemVisible(nItem);
    Invalidate();
}

BOOL CAngleBlockListView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CCustomWnd::PreTranslateMessage(pMsg);
    const bool bCtrl = IsKeyDown(VK_CONTROL);
    const bool bShift = IsKeyDown(VK_SHIFT);
    UINT nCommand = 0;
    switch (pMsg->wParam)
    {
    // Navigation keys are swallowed even in a read-only strip, so they never reach accelerators.
    case VK_END: KeySelect(GetItemCount() - 1); return TRUE;
    case VK_HOME: KeySelect(0); return TRUE;
    case VK_LEFT:
        // Left at the first tile, or with nothing selected, does nothing.
        if (m_nSelected >= 1)
            KeySelect(m_nSelected - 1);
        return TRUE;
    // Right with nothing selected picks tile 0; past the last tile KeySelect ignores it.
    case VK_RIGHT: KeySelect(m_nSelected + 1); return TRUE;
    // Ctrl+H hides; Ctrl+Shift with Z, comma or period restores, hides before or hides after;
    // other keys fall through to the base.
    case 'H': nCommand = bCtrl ? UINT(ID_BLOCK_HIDE) : 0; break;
    case 'Z': nCommand = bCtrl && bShift ? UINT(ID_BLOCK_RESTORE) : 0; break;
    case VK_OEM_COMMA: nCommand = bCtrl && bShift ? UINT(ID_BLOCK_HIDE_BEFORE) : 0; break;
    case VK_OEM_PERIOD: nCommand = bCtrl && bShift ? UINT(ID_BLOCK_HIDE_AFTER) : 0; break;
    }
    // A read-only strip shows blocks that are not the project's to edit.
    if (nCommand == 0 || m_bReadOnly)
        return CCustomWnd::PreTranslateMessage(pMsg);
    SendMessage(WM_COMMAND, nCommand);
    return TRUE;
}

BOOL CAngleBlockListView::IsTimerIdleMessage(UINT_PTR nIDEvent) const
{
    // Watching the mouse changes no command.
    return nIDEvent != kRowWatchTimer;
}

void CAngleBlockListView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRowWatchTimer)
        return;
    // Each tick clears the hot tile once the window under the cursor is no longer this one,
    // covering a cursor that left without a mouse move reaching the view.
    EnterCriticalSection(&m_lock);
    POINT pt;
    if (m_nHot != -1 && ::GetCursorPos(&pt) && ::WindowFromPoint(pt) != m_hWnd)
    {
        m_nHot = -1;
        Invalidate();
        UpdateWindow();
    }
    LeaveCriticalSection(&m_lock);
}

// ---- edit commands -----------------------------------------------------------

void CAngleBlockListView::RunEdit(const std::function<bool()>& edit)
{
    // the strip takes the focus after an edit that ran
    if (!m_bReadOnly && RunEditCommand(edit, "Ops. CAngleBlockListView edit", ROW_LOCATION) && m_hWnd != nullptr)
        SetFocus();
}

void CAngleBlockListView::OnHideBlock()
{
    // Hide and restore act on the selected block, which may be null when nothing is selected.
    RunEdit([this] { return HideBlock(GetSelectedBlock()); });
}

void CAngleBlockListView::OnHideBlocksBefore()
{
    // Hiding before or after passes every block and the selected index, so the edit decides which
    // neighbours to hide.
    RunEdit([this] { return HideBlocksBefore(GetBlocks(), m_nSelected); });
}

void CAngleBlockListView::OnHideBlocksAfter()
{
    RunEdit([this] { return HideBlocksAfter(GetBlocks(), m_nSelected); });
}

void CAngleBlockListView::OnRestoreBlock()
{
    RunEdit([this] { return RestoreBlock(GetSelectedBlock()); });
}

#undef ROW_LOCATION
