/*
 * Shows a strip of block tiles whose thumbnails a background thread makes. SetBlocks pauses the
 * thread, then under m_lock refills the tiles, probes the frame size and restores the view state,
 * then starts a new numbered pass. The thread reports the start and end of a pass through the sink
 * methods. A finished pass posts WM_BLOCKLIST_THUMBNAILS_DONE, and the GUI thread then ends the
 * repaint timer for that pass. OnLayout picks the orientation and tile size and shows one scroll
 * bar measured in pixels. Painting has two layers: PaintVisibleFrames fills the buffered
 * background with thumbnails and captions, and Draw overlays the selection and hot marks.
 */
#include "DvdGui/source/AngleBlockListExView.h"
#include "DVD/source/AngleBlock.h"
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

// The window class name every strip hands to CCustomWnd; all instances share it.
CString s_strStripClass;

// The strip's timers: the hot tile and caption watch, and the repaints while
// thumbnails are made.
const UINT_PTR kStripWatchTimer = 0;
// OnTimer and IsTimerIdleMessage tell the two timers apart only by these ids, so they must stay
// distinct.
const UINT_PTR kRepaintTimer = 3;

// Expands to the file name and the line where the macro is used; it is undefined at the end of the
// file so it stays local.
#define STRIP_LOCATION FormatLocation("AngleBlockListExView.cpp", __LINE__)

// Scoped hold on m_lock: it enters in the constructor and leaves in the destructor, so an early
// return or an exception still releases the section. Copying is deleted so each hold leaves
// exactly once.
class CStripLock
{
public:
    explicit CStripLock(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
    ~CStripLock() { LeaveCriticalSection(&m_lock); }
    CStripLock(const CStripLock&) = delete;
    CStripLock& operator=(const CStripLock&) = delete;

private:
    CRITICAL_SECTION& m_lock;
};

} // namespace

// WM_BLOCKLIST_THUMBNAILS_DONE arrives posted from OnThumbnailPassEnded. The ID_ commands come
// either from the context menu or from the WM_COMMAND that PreTranslateMessage sends for a
// shortcut key.
BEGIN_MESSAGE_MAP(CAngleBlockListExView, CCustomWnd)
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_TIMER()
ON_MESSAGE(WM_BLOCKLIST_THUMBNAILS_DONE, OnThumbnailsDone)
ON_COMMAND(ID_BLOCKLIST_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_BLOCK_HIDE, OnHideBlocks)
ON_COMMAND(ID_BLOCK_HIDE_BEFORE, OnHideBlocksBefore)
ON_COMMAND(ID_BLOCK_HIDE_AFTER, OnHideBlocksAfter)
ON_COMMAND(ID_BLOCK_RESTORE, OnRestoreBlocks)
ON_COMMAND(ID_BLOCK_CONVERT_TO_STILL, OnConvertToStill)
END_MESSAGE_MAP()

CAngleBlockListExView::CAngleBlockListExView(bool bReadOnly, bool bShowCaptions)
    : CCustomWnd(s_strStripClass), CBlockThumbnailThread(this), m_bReadOnly(bReadOnly), m_bShowCaptions(bShowCaptions)
{
    // Initialised before any window exists, since SetBlocks, StopThumbnails and OnTimer all enter
    // it.
    InitializeCriticalSection(&m_lock);
}

CAngleBlockListExView::~CAngleBlockListExView()
{
    // While the strip is still itself: its WM_DESTROY pauses the thread.
    if (m_hWnd != nullptr)
        DestroyWindow();
    // The thread reports to this strip: it ends before the strip's parts go.
    CBlockThumbnailThread::Pause();
    // Pause comes before Stop, and both run before the critical section is deleted on the next
    // line, so the thread is ended while the strip's members are still intact.
    CBlockThumbnailThread::Stop();
    DeleteCriticalSection(&m_lock);
}

// The notify target is resolved once here and stored as an HWND. The zero rectangle gives the
// window no size; OnLayout works from whatever client rectangle it later has.
BOOL CAngleBlockListExView::Create(LPCTSTR lpszTitle, UINT nID, CWnd* pParent, CWnd* pNotifyTarget, DWORD dwStyle,
                                   DWORD dwExStyle)
{
    CWnd* pTarget = pNotifyTarget != nullptr ? pNotifyTarget : pParent;
    m_hNotifyTarget = pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr;
    return CCustomWnd::CreateEx(dwExStyle, lpszTitle, dwStyle, CRect(0, 0, 0, 0), pParent, nID);
}

// The scroll bars are created without WS_VISIBLE, so OnLayout decides which one shows.
// SetFont(nullptr) takes the parent's font and builds the caption font from it. m_hThreadTarget is
// set last, so the thread only posts to a window that exists.
void CAngleBlockListExView::OnCreated()
{
    m_hScroll.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 0, 0), this, IDC_BLOCKLIST_HSCROLL);
    m_vScroll.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, IDC_BLOCKLIST_VSCROLL);
    SetFont(nullptr);
    m_hDrawDib = DrawDibOpen();
    m_hThreadTarget = m_hWnd;
}

// The thumbnails stop first, and then the thread target is cleared, so a pass that ends afterwards
// posts nothing to a dying window. Once the DrawDib handle is closed and nulled, DrawThumbnail
// falls back to StretchDIBits.
void CAngleBlockListExView::OnDestroy()
{
    CBlockThumbnailThread::StopThumbnails();
    m_hThreadTarget = nullptr;
    KillTimer(kStripWatchTimer);
    KillTimer(kRepaintTimer);
    if (m_hDrawDib != nullptr)
        DrawDibClose(static_cast<HDRAWDIB>(m_hDrawDib));
    m_hDrawDib = nullptr;
    CCustomWnd::OnDestroy();
}

// When pFont is null and the parent has no font, both the window font and the caption font are
// left as they were.
void CAngleBlockListExView::SetFont(CFont* pFont, BOOL bRedraw)
{
    if (pFont == nullptr)
        pFont = GetParentFont(*this);
    if (pFont == nullptr)
        return;
    CCustomWnd::SetFont(pFont, bRedraw);
    m_captionFont.CopyFrom(*pFont);
    m_captionFont.Grow(-2);
}

// ---- tiles -----------------------------------------------------------------

void CAngleBlockListExView::SetBlocks(const std::vector<CAngleBlock*>* pBlocks, const ViewState* pState)
{
    // The thread is paused before the lock is taken and before any tile record changes. The size
    // locals live outside the lock so StartPass can use them after the lock is released.
    CBlockThumbnailThread::StopThumbnails();
    int nFrameWidth = 0;
    int nFrameHeight = 0;
    bool bWideScreen = false;
    {
        CStripLock lock(m_lock);
        KillTimer(kStripWatchTimer);
        KillTimer(kRepaintTimer);
        m_nHot = -1;
        ResetSelection();
        SetFirstVisible(0.0f);
        m_nFrameWidth = m_nFrameHeight = 0;
        m_bWideScreen = 0;
        // The lambda writes the probed size into the locals by reference. The assignments below
        // copy whatever it left there, and zeros fall through to the 720 by 480 default.
        RunReported("Ops. CAngleBlockListExView::BlockInfo::SetBlocks", "AngleBlockListExView.cpp", __LINE__,
                    [&]
                    {
                        // A null pBlocks becomes this empty list, so the tiles are cleared rather
                        // than left stale.
                        const std::vector<CAngleBlock*> none;
                        const std::vector<CAngleBlock*>& blocks = pBlocks != nullptr ? *pBlocks : none;
                        SetTiles(blocks);
                        if (!blocks.empty())
                            ProbeFrameSize(blocks, nFrameWidth, nFrameHeight, bWideScreen);
                    });
        m_bWideScreen = bWideScreen ? 1 : 0;
        m_nFrameWidth = nFrameWidth;
        m_nFrameHeight = nFrameHeight;
        // Either dimension being zero takes the whole default. For example, a probe of 720 by 0
        // gives 720 by 480. This default is only the strip's layout aspect; StartPass still gets
        // the raw probe.
        if (m_nFrameWidth == 0 || m_nFrameHeight == 0)
        {
            m_nFrameWidth = 720;
            m_nFrameHeight = 480;
        }
        // A null state applies a default ViewState. bNotify is true, so the host hears of the
        // resulting selection.
        SetViewState(pState != nullptr ? *pState : ViewState(), true);
        // The hot-tile and caption watch runs every 500 ms for as long as the strip has blocks.
        SetTimer(kStripWatchTimer, 500, nullptr);
    }
    // The thread makes thumbnails of the probed size (an unknown one gets
    // its own default width).
    ++m_nPass;
    // The pass counter is raised just before this, so the end of this pass posts the new number.
    StartPass(nFrameWidth, nFrameHeight, bWideScreen);
    // The repaint timer starts only if the thread has already reported this pass as started
    // through OnThumbnailPassStarted.
    if (m_bThreadActive != 0)
        SetTimer(kRepaintTimer, 200, nullptr);
}

// Pauses the thread, then under the lock kills both timers. Thumbnails already made stay in the
// tiles and are still painted.
void CAngleBlockListExView::StopThumbnails()
{
    CBlockThumbnailThread::StopThumbnails();
    CStripLock lock(m_lock);
    KillTimer(kStripWatchTimer);
    KillTimer(kRepaintTimer);
}

// Invalidate repaints the red selection frames that Draw overlays.
void CAngleBlockListExView::SelectAll()
{
    CTileSelection::SelectAll();
    Invalidate();
}

void CAngleBlockListExView::OnSelectAll()
{
    SelectAll();
}

// Runs on the thumbnail thread; the flag is atomic because the GUI thread reads it in SetBlocks
// and IsThumbnailPassActive.
void CAngleBlockListExView::OnThumbnailPassStarted()
{
    m_bThreadActive = 1;
}

void CAngleBlockListExView::OnThumbnailPassEnded(bool bFinished)
{
    // Cleared whether the pass finished or was paused.
    m_bThreadActive = 0;
    // A pause comes from the GUI thread, which stops the repaints itself.
    HWND hWnd = m_hThreadTarget;
    // The HWND is read once into a local, because OnDestroy can clear m_hThreadTarget from the GUI
    // thread. The message carries m_nPass as it stands when the pass ends.
    if (bFinished && hWnd != nullptr && ::IsWindow(hWnd))
        ::PostMessage(hWnd, WM_BLOCKLIST_THUMBNAILS_DONE, m_nPass, 0);
}

// Called on the thread; it reads the global option each time, so a change applies to later
// searches.
bool CAngleBlockListExView::SkipsBlankFrames()
{
    return g_bSkipBlankFrames;
}

LRESULT CAngleBlockListExView::OnThumbnailsDone(WPARAM wParam, LPARAM)
{
    // Only a message carrying the current pass number ends the repaint timer, but every done
    // message still repaints the background.
    if (wParam == m_nPass)
        KillTimer(kRepaintTimer);
    PaintBackground();
    Invalidate();
    return 0;
}

// ---- layout ----------------------------------------------------------------

CTileStrip CAngleBlockListExView::GetStrip() const
{
    // A snapshot of the layout. bVertical is simply the inverse of m_bHorizontal, and every
    // geometry query (HitTest, PictureRect, EnsureVisible) works from such a copy.
    CTileStrip strip;
    strip.nTiles = GetTileCount();
    strip.nTileWidth = m_nTileWidth;
    strip.nTileHeight = m_nTileHeight;
    strip.bVertical = !m_bHorizontal;
    strip.fFirstVisible = m_fFirstVisible;
    return strip;
}

// The client length along the strip: the width when horizontal, the height when stacked.
int CAngleBlockListExView::ClientExtent() const
{
    CRect rc;
    GetClientRect(&rc);
    return m_bHorizontal ? rc.Width() : rc.Height();
}

// Only the bar of the current orientation counts. The other bar is hidden by OnLayout.
bool CAngleBlockListExView::ScrollBarShown() const
{
    const CScrollBar& bar = m_bHorizontal ? m_hScroll : m_vScroll;
    return bar.m_hWnd != nullptr && (bar.GetStyle() & WS_VISIBLE) != 0;
}

// Every change of the first visible tile goes through here, so the thread's copy never differs
// from the selection's.
void CAngleBlockListExView::SetFirstVisible(float fFirst)
{
    m_fFirstVisible = fFirst;
    CBlockThumbnailThread::m_fFirstVisible = fFirst;
}

// Does nothing until OnCreated has made both scroll bars.
void CAngleBlockListExView::OnLayout()
{
    if (m_hWnd == nullptr || m_hScroll.m_hWnd == nullptr || m_vScroll.m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    m_bHorizontal = !IsVerticalStrip(rc.Width(), rc.Height());
    CScrollBar& bar = m_bHorizontal ? m_hScroll : m_vScroll;
    (m_bHorizontal ? m_vScroll : m_hScroll).ShowWindow(SW_HIDE);
    // The horizontal bar's height doubles as the vertical bar's width, so both orientations
    // reserve the same thickness.
    const int nBar = GetSystemMetrics(SM_CYHSCROLL);
    CTileLayout layout =
        ComputeTileLayout(GetTileCount(), rc.Width(), rc.Height(), nBar,
                          TileAspect(m_nFrameWidth, m_nFrameHeight, m_bWideScreen == 1), m_fFirstVisible);
    m_nTileWidth = layout.nTileWidth;
    m_nTileHeight = layout.nTileHeight;
    m_bScrollBarNeeded = layout.bScrollBar;
    // The layout may adjust the first visible tile for the new size, and this keeps the thread's
    // copy in step.
    SetFirstVisible(layout.fFirstVisible);
    if (m_bScrollBarNeeded)
    {
        if (m_bHorizontal)
            bar.MoveWindow(0, rc.Height() - nBar, rc.Width(), nBar);
        else
            bar.MoveWindow(rc.Width() - nBar, 0, nBar, rc.Height());
        bar.ShowWindow(SW_SHOW);
        // Scroll units are pixels: the range is tile count times tile size, the page is the client
        // extent, and the position is tile size times the fractional first tile. For example, 10
        // tiles of 66 px in a 300 px window with 2.5 first gives max 660, page 300, pos 165.
        const int nTileSize = GetStrip().TileSize();
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = GetTileCount() * nTileSize;
        si.nPage = UINT(m_bHorizontal ? rc.Width() : rc.Height());
        si.nPos = int(float(nTileSize) * m_fFirstVisible);
        bar.SetScrollInfo(&si, TRUE);
    }
    else
        bar.ShowWindow(SW_HIDE);
    Invalidate();
    bar.Invalidate();
    // The background is rebuilt after every layout, since tile sizes and positions may have
    // changed.
    PaintBackground();
}

void CAngleBlockListExView::OnEnableChanged(BOOL bEnabled)
{
    // Only the bar of the current orientation follows the strip's enabled state.
    CScrollBar& bar = m_bHorizontal ? m_hScroll : m_vScroll;
    if (bar.m_hWnd != nullptr)
        bar.EnableWindow(bEnabled);
}

void CAngleBlockListExView::OnDrawNotify(DWORD dwStage, CDC* pDC)
{
    // At the background stage it selects the white stock brush, which is the brush a PATCOPY fill
    // of this DC paints with.
    if (dwStage == CWN_STAGE_BACKGROUND)
        pDC->SelectStockObject(WHITE_BRUSH);
}

// ---- painting --------------------------------------------------------------

template <typename F>
void CAngleBlockListExView::ForVisibleTiles(const CTileStrip& strip, F&& visit) const
{
    // Tiles are counted from FirstDrawn, in steps of one tile size, until the drawn length reaches
    // the extent minus DrawOffset. For example, extent 300, offset 33 and size 66 give an end of
    // 267 and visit five tiles. A zero tile size visits none. The rectangles come from
    // PictureRect, not from nPos.
    const int nSize = strip.TileSize();
    const int nEnd = ClientExtent() - strip.DrawOffset();
    int nPos = 0;
    for (int n = strip.FirstDrawn(); n < strip.nTiles && nPos < nEnd && nSize > 0; ++n, nPos += nSize)
        visit(n, strip.PictureRect(n));
}

void CAngleBlockListExView::PaintBackground()
{
    PaintVisibleFrames();
}

void CAngleBlockListExView::PaintVisibleFrames()
{
    // Nothing is drawn until the back bitmap exists.
    if (!m_bmBack.GetSafeHandle())
        return;
    RunReported("Ops. CAngleBlockListExView::PaintVisibleFrames", "AngleBlockListExView.cpp", __LINE__,
                [&]
                {
                    CBufferedDC dc(this, FALSE);
                    NotifyParentDraw(CWN_STAGE_BACKGROUND, &dc);
                    CRect rc;
                    GetClientRect(&rc);
                    // The scroll bar's band is left out of the fill, so the bar is not painted
                    // over.
                    if (ScrollBarShown())
                    {
                        const int nBar = GetSystemMetrics(SM_CYHSCROLL);
                        (m_bHorizontal ? rc.bottom : rc.right) -= nBar;
                    }
                    dc.PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
                    const int nOldMode = dc.SetBkMode(OPAQUE);
                    CFont* pFont = GetFont();
                    // The window font is selected only when it has a handle, and only then is it
                    // restored at the end.
                    CFont* pOldFont = pFont->GetSafeHandle() ? dc.SelectObject(pFont) : nullptr;
                    ForVisibleTiles(
                        GetStrip(),
                        [&](int n, CRect picture)
                        {
                            const CThumbnailTile& tile = GetTile(n);
                            // A done tile with no valid picture stays plain grey. A tile still
                            // being searched is grey with the white text.
                            if (tile.bDone && tile.thumbnail.IsValid())
                                DrawThumbnail(dc, tile.thumbnail, picture);
                            else
                            {
                                dc.FillSolidRect(&picture, RGB(80, 80, 80));
                                if (!tile.bDone)
                                {
                                    dc.SetTextColor(RGB(255, 255, 255));
                                    dc.SetBkMode(TRANSPARENT);
                                    dc.DrawText("searching...", &picture,
                                                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
                                    // Opaque mode is restored so the caption's green background is
                                    // painted behind its text.
                                    dc.SetBkMode(OPAQUE);
                                }
                            }
                            // A caption needs three things: the constructor flag, the F6 state and
                            // a block.
                            if (!m_bShowCaptions || !m_bCaptionsVisible || tile.pBlock == nullptr)
                                return;
                            picture.DeflateRect(5, 5);
                            // Progress is measured against the VOBU count of the block's first
                            // ILVU. A block with no ILVU counts 0.
                            const CVobCell* pUnit = tile.pBlock->GetIlvuCount() > 0 ? tile.pBlock->GetIlvu(0) : nullptr;
                            const uint32_t nVobus = pUnit != nullptr ? pUnit->GetVobuCount() : 0;
                            // A 6 px bar at the right edge of the inset picture is painted green.
                            // Any part that ProgressBarRemainder reports beyond the progress is
                            // then painted over grey.
                            CRect bar(picture.right - 6, picture.top, picture.right, picture.bottom);
                            dc.FillSolidRect(&bar, RGB(0, 128, 0));
                            CRect remainder;
                            if (ProgressBarRemainder(bar, ThumbnailProgress(tile.nVobu, nVobus), remainder))
                                dc.FillSolidRect(&remainder, RGB(80, 80, 80));
                            CFont* pCaptionOld =
                                m_captionFont.GetSafeHandle() ? dc.SelectObject(&m_captionFont) : nullptr;
                            dc.SetTextColor(RGB(255, 255, 255));
                            dc.SetBkColor(RGB(0, 128, 0));
                            CString strCaption = FormatTileCaption(GetTileCaptionFacts(*tile.pBlock));
                            dc.DrawText(strCaption, &picture, 0);
                            if (pCaptionOld != nullptr)
                                dc.SelectObject(pCaptionOld);
                        });
                    if (pOldFont != nullptr)
                        dc.SelectObject(pOldFont);
                    dc.SetBkMode(nOldMode);
                });
}

// DrawDib is tried first. When it is not open or reports failure, StretchDIBits draws the same
// bits with HALFTONE stretching.
void CAngleBlockListExView::DrawThumbnail(CDC& dc, const CVideoPicture& picture, const CRect& rect)
{
    const CPictureBitmapInfo& info = picture.GetBitmapInfo();
    const int nWidth = int(picture.GetWidth());
    const int nHeight = int(picture.GetHeight());
    // DrawDibDraw only reads the header, though its parameter is not const.
    if (m_hDrawDib != nullptr && DrawDibDraw(static_cast<HDRAWDIB>(m_hDrawDib), dc.GetSafeHdc(), rect.left, rect.top,
                                             rect.Width(), rect.Height(), const_cast<LPBITMAPINFOHEADER>(&info.header),
                                             picture.GetData(), 0, 0, nWidth, nHeight, 0))
        return;
    // The brush origin is reset right after HALFTONE mode is chosen, as that mode needs.
    const int nOldMode = dc.SetStretchBltMode(HALFTONE);
    ::SetBrushOrgEx(dc.GetSafeHdc(), 0, 0, nullptr);
    ::StretchDIBits(dc.GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, nWidth, nHeight,
                    picture.GetData(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    dc.SetStretchBltMode(nOldMode);
}

// Selected tiles get a 2 px red frame just outside the picture. The hot tile is inverted whole and
// then inverted again 5 px inside, which leaves only a 5 px inverted border.
void CAngleBlockListExView::Draw(CDC* pDC)
{
    CBrush red(RGB(255, 0, 0));
    const HDC hDC = pDC->GetSafeHdc();
    ForVisibleTiles(GetStrip(),
                    [&](int n, CRect picture)
                    {
                        if (IsItemSelected(n))
                        {
                            CRect frame = picture;
                            frame.InflateRect(2, 2);
                            HRGN hRgn = ::CreateRectRgnIndirect(&frame);
                            ::FrameRgn(hDC, hRgn, static_cast<HBRUSH>(red.GetSafeHandle()), 2, 2);
                            ::DeleteObject(hRgn);
                        }
                        if (n == m_nHot)
                        {
                            ::InvertRect(hDC, &picture);
                            picture.DeflateRect(5, 5);
                            ::InvertRect(hDC, &picture);
                        }
                    });
}

// ---- scrolling -------------------------------------------------------------

void CAngleBlockListExView::Scroll(CScrollBar& bar, UINT nCode, int nTileSize)
{
    // A hidden bar keeps the range it had when it was last shown, and the
    // tiles it scrolled then fit now.
    if (bar.m_hWnd == nullptr || (bar.GetStyle() & WS_VISIBLE) == 0)
        return;
    // The pixel range is read back from the bar, so scrolling agrees with what OnLayout and
    // EnsureItemVisible last wrote.
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    if (!bar.GetScrollInfo(&si, SIF_ALL))
        return;
    CTileScrollInfo info;
    info.nMin = si.nMin;
    info.nMax = si.nMax;
    info.nPage = int(si.nPage);
    info.nPos = si.nPos;
    info.nTrackPos = si.nTrackPos;
    // An unchanged position repaints nothing.
    const int nPos = ScrollTilePosition(int(nCode), info, nTileSize);
    if (nPos == si.nPos)
        return;
    bar.SetScrollPos(nPos, TRUE);
    // The pixel position is turned back into a fractional first tile, using the tile size along
    // this orientation.
    SetFirstVisible(FirstVisibleAtPosition(nPos, nTileSize));
    PaintBackground();
    Invalidate();
}

// Whoever sends the request, it scrolls the strip's own bar of that
// orientation.
void CAngleBlockListExView::OnHScroll(UINT nSBCode, UINT, CScrollBar*)
{
    // Horizontal scrolling steps in tile widths and vertical scrolling in tile heights.
    Scroll(m_hScroll, nSBCode, m_nTileWidth);
}

void CAngleBlockListExView::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    Scroll(m_vScroll, nSBCode, m_nTileHeight);
}

BOOL CAngleBlockListExView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Only a forward delta of at least one notch pages up. A partial forward delta of 60 gives 60
    // / 120 = 0 and pages down, like any backward turn. The message is posted, so the scroll runs
    // after this handler returns.
    const WPARAM nCode = zDelta / WHEEL_DELTA >= 1 ? SB_PAGEUP : SB_PAGEDOWN;
    const CScrollBar& bar = m_bHorizontal ? m_hScroll : m_vScroll;
    PostMessage(m_bHorizontal ? WM_HSCROLL : WM_VSCROLL, nCode, reinterpret_cast<LPARAM>(bar.m_hWnd));
    return TRUE;
}

void CAngleBlockListExView::EnsureItemVisible(int32_t nItem)
{
    // Negative items, such as "no caret", are ignored.
    if (nItem < 0)
        return;
    // The bar position below uses the same formula as OnLayout, tile size times first tile.
    // Invalidate runs even when nothing scrolled, so the selection overlay is redrawn.
    const float fFirst = GetStrip().EnsureVisible(nItem, ClientExtent());
    if (fFirst != m_fFirstVisible)
    {
        SetFirstVisible(fFirst);
        CScrollBar& bar = m_bHorizontal ? m_hScroll : m_vScroll;
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_POS;
        si.nPos = int(float(GetStrip().TileSize()) * fFirst);
        if (bar.m_hWnd != nullptr)
            bar.SetScrollInfo(&si, TRUE);
        PaintBackground();
    }
    Invalidate();
}

// ---- input -----------------------------------------------------------------

void CAngleBlockListExView::RedrawItems()
{
    Invalidate();
}

int CAngleBlockListExView::SendNotify(int nCode, int32_t nItem, int, int)
{
    // Returns -1 without a target. Otherwise it returns the host's reply, since SendMessage is
    // synchronous.
    if (m_hNotifyTarget == nullptr)
        return -1;
    NMBLOCKLIST nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = UINT(nCode);
    nm.nItem = nItem;
    // An index outside the tiles reports VOBU 0. The x and y parameters are not passed on.
    nm.nVobu = nItem >= 0 && nItem < GetTileCount() ? int32_t(GetTile(nItem).nVobu) : 0;
    return int(::SendMessage(m_hNotifyTarget, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)));
}

void CAngleBlockListExView::SetItemSelected(int32_t nItem, bool bSelected)
{
    if (nItem >= 0 && nItem < GetTileCount())
        CBlockThumbnailThread::GetTile(size_t(nItem)).bSelected = bSelected ? 1 : 0;
}

bool CAngleBlockListExView::IsItemSelected(int32_t nItem) const
{
    return nItem >= 0 && nItem < GetTileCount() && GetTile(nItem).bSelected != 0;
}

CAngleBlock* CAngleBlockListExView::GetTileBlock(int nItem) const
{
    return nItem >= 0 && nItem < GetTileCount() ? GetTile(nItem).pBlock : nullptr;
}

void CAngleBlockListExView::OnMouseMove(UINT nFlags, CPoint point)
{
    // Hot tracking. UpdateWindow repaints the inverted border at once, not at the next idle paint.
    if (GetTileCount() > 0)
    {
        const int nHot = HitTest(point);
        if (nHot != m_nHot)
        {
            m_nHot = nHot;
            Invalidate();
            UpdateWindow();
        }
    }
    CCustomWnd::OnMouseMove(nFlags, point);
}

void CAngleBlockListExView::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    m_nHot = HitTest(point);
    if (m_nHot >= 0)
    {
        OnItemClick(m_nHot, (nFlags & MK_CONTROL) != 0, (nFlags & MK_SHIFT) != 0, point.x, point.y);
        // The hit test is repeated after the click, because it reads the first visible tile, which
        // the click may have scrolled.
        m_nHot = HitTest(point);
    }
    Invalidate();
    CCustomWnd::OnLButtonDown(nFlags, point);
}

void CAngleBlockListExView::OnRButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    m_nHot = HitTest(point);
    // Right-clicking a tile that is already selected keeps the whole selection for the menu. Any
    // other tile becomes the only selection.
    if (m_nHot >= 0 && !IsItemSelected(m_nHot))
    {
        OnItemClick(m_nHot, false, false, 0, 0);
        m_nHot = HitTest(point);
    }
    Invalidate();
    CCustomWnd::OnRButtonDown(nFlags, point);
}

void CAngleBlockListExView::OnRButtonUp(UINT nFlags, CPoint point)
{
    // The menu opens on release, after the base handler.
    CCustomWnd::OnRButtonUp(nFlags, point);
    ShowContextMenu(point);
}

void CAngleBlockListExView::OnContextMenu(CWnd*, CPoint point)
{
    // A right click opened its menu on the release; the keyboard's request
    // (no point) opens it at the tile the keys act on.
    if (point.x != -1 || point.y != -1)
    {
        Default();
        return;
    }
    // Without a caret the loop settles on the lowest selected tile, since it stops once nItem is
    // set.
    int32_t nItem = GetCaretItem();
    for (int32_t n = 0; nItem < 0 && n < GetTileCount(); ++n)
        if (IsItemSelected(n))
            nItem = n;
    if (nItem < 0)
        return;
    EnsureItemVisible(nItem);
    const CRect rcPicture = GetStrip().PictureRect(nItem);
    // The menu opens at the centre of that tile's picture.
    ShowContextMenu(CPoint(rcPicture.left + rcPicture.Width() / 2, rcPicture.top + rcPicture.Height() / 2));
}

void CAngleBlockListExView::ShowContextMenu(CPoint point)
{
    const std::vector<CAngleBlock*> selected = GetSelectedBlocks();
    // Read-only strips and empty selections show no menu.
    if (m_bReadOnly || selected.empty())
        return;
    // The loop ends because a non-empty selection has at least one selected tile.
    int nFirst = 0;
    while (!IsItemSelected(nFirst))
        ++nFirst;
    TrackContextMenu(*this, BlockStripMenu(GetBlockMenuFacts(selected, GetTileCount(), nFirst)), point);
}

// ---- edit commands -----------------------------------------------------------

std::vector<CAngleBlock*> CAngleBlockListExView::GetBlocks() const
{
    // Null blocks are kept, so each index matches its tile. This matters because
    // GetSingleSelection passes a tile index with this list.
    std::vector<CAngleBlock*> blocks;
    for (int n = 0; n < GetTileCount(); ++n)
        blocks.push_back(GetTile(n).pBlock);
    return blocks;
}

std::vector<CAngleBlock*> CAngleBlockListExView::GetSelectedBlocks() const
{
    // Selected tiles without a block are skipped.
    std::vector<CAngleBlock*> blocks;
    for (int n = 0; n < GetTileCount(); ++n)
        if (IsItemSelected(n) && GetTile(n).pBlock != nullptr)
            blocks.push_back(GetTile(n).pBlock);
    return blocks;
}

int CAngleBlockListExView::GetSingleSelection() const
{
    // Returns on the second selected tile. For example, with tiles 3 and 5 selected it returns -1
    // on reaching 5.
    int nSelected = -1;
    for (int n = 0; n < GetTileCount(); ++n)
    {
        if (!IsItemSelected(n))
            continue;
        if (nSelected >= 0)
            return -1;
        nSelected = n;
    }
    return nSelected;
}

void CAngleBlockListExView::RunEdit(const std::function<bool()>& edit)
{
    // A read-only strip only offers no menu; its keys edit all the same.
    // The strip takes the focus after an edit that ran.
    if (RunEditCommand(edit, "Ops. CAngleBlockListExView edit", STRIP_LOCATION) && m_hWnd != nullptr)
        SetFocus();
}

void CAngleBlockListExView::OnHideBlocks()
{
    // Each edit takes the selection at the moment it runs.
    RunEdit([this] { return HideSelectedBlocks(GetSelectedBlocks()); });
}

void CAngleBlockListExView::OnRestoreBlocks()
{
    RunEdit([this] { return RestoreSelectedBlocks(GetSelectedBlocks()); });
}

void CAngleBlockListExView::OnConvertToStill()
{
    RunEdit([this] { return ConvertSelectedBlocksToStill(GetSelectedBlocks()); });
}

void CAngleBlockListExView::OnHideBlocksBefore()
{
    // Before and after act on one selected tile within the full block list, and pass -1 when the
    // selection is not exactly one tile.
    RunEdit([this] { return HideBlocksBefore(GetBlocks(), GetSingleSelection()); });
}

void CAngleBlockListExView::OnHideBlocksAfter()
{
    RunEdit([this] { return HideBlocksAfter(GetBlocks(), GetSingleSelection()); });
}

// Captions are painted into the background, so it is rebuilt before invalidating.
void CAngleBlockListExView::ShowCaptions(bool bShow)
{
    m_bCaptionsVisible = bShow;
    PaintBackground();
    Invalidate();
}

void CAngleBlockListExView::OnNavigationKey(ETileKey key)
{
    // A negative target, such as one from an empty strip, is ignored. The hot mark is cleared so
    // it does not linger while keys move the caret.
    const int32_t nTarget = TileKeyTarget(key, GetCaretItem(), GetTileCount());
    if (nTarget < 0)
        return;
    m_nHot = -1;
    OnItemClick(nTarget, IsKeyDown(VK_CONTROL), IsKeyDown(VK_SHIFT), 0, 0);
}

BOOL CAngleBlockListExView::PreTranslateMessage(MSG* pMsg)
{
    // F6 is hold-to-hide: the key-down below hides the captions, and this key-up shows them again.
    if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_F6)
    {
        ShowCaptions(true);
        return TRUE;
    }
    // Only key-downs are looked at below; every other message goes to the base class.
    if (pMsg->message != WM_KEYDOWN)
        return CCustomWnd::PreTranslateMessage(pMsg);
    const bool bCtrl = IsKeyDown(VK_CONTROL);
    const bool bShift = IsKeyDown(VK_SHIFT);
    UINT nCommand = 0;
    switch (pMsg->wParam)
    {
    case VK_END: OnNavigationKey(TILEKEY_END); return TRUE;
    case VK_HOME: OnNavigationKey(TILEKEY_HOME); return TRUE;
    // Left and Up both step back, and Right and Down both step forward, whatever the orientation.
    case VK_LEFT:
    case VK_UP: OnNavigationKey(TILEKEY_PREV); return TRUE;
    case VK_RIGHT:
    case VK_DOWN: OnNavigationKey(TILEKEY_NEXT); return TRUE;
    case VK_F6:
        if (m_bCaptionsVisible)
            ShowCaptions(false);
        return TRUE;
    case 'A':
        if (bCtrl && !bShift)
        {
            SelectAll();
            return TRUE;
        }
        break;
    // Ctrl+H hides whether or not Shift is also held. Converting to still has no key.
    case 'H': nCommand = bCtrl ? UINT(ID_BLOCK_HIDE) : 0; break;
    // Restore, Hide Before and Hide After need both Ctrl and Shift.
    case 'Z': nCommand = bCtrl && bShift ? UINT(ID_BLOCK_RESTORE) : 0; break;
    case VK_OEM_COMMA: nCommand = bCtrl && bShift ? UINT(ID_BLOCK_HIDE_BEFORE) : 0; break;
    case VK_OEM_PERIOD: nCommand = bCtrl && bShift ? UINT(ID_BLOCK_HIDE_AFTER) : 0; break;
    }
    if (nCommand == 0)
        return CCustomWnd::PreTranslateMessage(pMsg);
    // Sent as WM_COMMAND, so the message map runs the same handler the context menu does.
    SendMessage(WM_COMMAND, nCommand);
    return TRUE;
}

// ---- timers ----------------------------------------------------------------

BOOL CAngleBlockListExView::IsTimerIdleMessage(UINT_PTR nIDEvent) const
{
    // Watching the mouse and repainting thumbnails change no command.
    return nIDEvent != kStripWatchTimer && nIDEvent != kRepaintTimer;
}

void CAngleBlockListExView::OnTimer(UINT_PTR nIDEvent)
{
    // The lock is held for the whole tick, the same lock SetBlocks holds while it swaps the tiles.
    CStripLock lock(m_lock);
    if (nIDEvent == kRepaintTimer)
    {
        PaintBackground();
        Invalidate();
        return;
    }
    if (nIDEvent != kStripWatchTimer)
        return;
    // A key-up of F6 that went to another window leaves no hidden captions.
    if (!m_bCaptionsVisible && GetFocus() != this)
        ShowCaptions(true);
    POINT pt;
    // Clears the hot tile once the cursor is over another window. The strip has no other way of
    // hearing that the mouse left.
    if (m_nHot != -1 && ::GetCursorPos(&pt) && ::WindowFromPoint(pt) != m_hWnd)
    {
        m_nHot = -1;
        Invalidate();
        UpdateWindow();
    }
}

#undef STRIP_LOCATION
