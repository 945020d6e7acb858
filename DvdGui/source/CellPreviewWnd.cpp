/*
 * Shows the pictures of one VOB cell, the unit, through the process's single preview player. A
 * bottom row holds segment tabs, a splitter, five transport buttons and a VOBU slider, and the
 * unit's menu-button rectangles are drawn over the picture. Player events reach OnPlayerEvent,
 * possibly off the GUI thread. It updates the shared frame under m_lock and posts WM_PREVIEW_*
 * messages, and their handlers do the window work. The slider position serves as the current VOBU:
 * seeks, scan timer steps, slider moves and tab clicks all go through SeekToVobu and then
 * UpdateButtonGroup, which picks the segment tab and the button group from that VOBU. Painting
 * goes into the buffered background through PaintBackground and RepaintPicture, and Draw inverts
 * the button under the mouse on top. Context-menu edits run through RunEdit on the unit and VOBU
 * that were shown when the command was chosen.
 */
#include "DvdGui/source/CellPreviewWnd.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/PGC.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/button.h"
#include "DvdGui/core/AppLog.h"
#include "DvdGui/core/BlockEdits.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/OriginalPreviewDlg.h"
#include "DvdGui/source/Options.h"
#include "DvdGui/source/Resource.h"
#include "Shared/source/BitmapFile.h"
#include "Shared/source/DvdFormat.h"
#include "framework/win/FileDialog.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{

// Window class name that every preview window hands to CCustomWnd.
CString s_strPreviewClass;

// Timer 1 brings the overlay back and clears a stale hot button; timer 2
// steps a scan.
const UINT_PTR kPreviewWatchTimer = 1;
const UINT_PTR kScanTimer = 2;
// The splitter keeps at least this many pixels from either side: OnLayout and OnSplitterMoved both
// clamp to it.
const int kSplitMargin = 57;
// Number of VOBUs moved on each scan tick; with the 100 ms scan timer, that is 30 VOBUs per
// second.
const int kScanStep = 3;
// Page size of the slider, which is also the step taken by SB_PAGEUP and SB_PAGEDOWN.
const int kSliderPage = 10;

// Tags each edit command with this file and the line where the macro is used.
#define PREVIEW_LOCATION FormatLocation("CellPreviewWnd.cpp", __LINE__)

// Profile entry that holds the splitter position between sessions.
const char kSplitEntry[] = "VCV_S";

// The transport buttons in the order of the bottom row, with their normal
// and hover icons and their tooltip.
struct CTransportLook
{
    UINT nId;
    UINT nIcon;
    UINT nHoverIcon;
    const char* pszTip;
};
// m_buttons is indexed in the same order as this table, so a table index is also a button index.
const CTransportLook kTransport[5] = {
    {IDC_PREVIEW_GOTO_START, IDI_PREVIEW_START, IDI_PREVIEW_START_HOVER, "Goto Start"},
    {IDC_PREVIEW_REWIND, IDI_PREVIEW_REWIND, IDI_PREVIEW_REWIND_HOVER, "Rewind"},
    {IDC_PREVIEW_PLAY, IDI_PREVIEW_PLAY, IDI_PREVIEW_PLAY_HOVER, "Play"},
    {IDC_PREVIEW_FAST_FORWARD, IDI_PREVIEW_FORWARD, IDI_PREVIEW_FORWARD_HOVER, "Fast Forward"},
    {IDC_PREVIEW_GOTO_END, IDI_PREVIEW_END, IDI_PREVIEW_END_HOVER, "Goto End"},
};

// Maps a control ID to its table index. An unknown ID falls back to 2, the Play button, so
// GetTransportButton and SetTransportLook never index outside the five entries.
int TransportIndex(UINT nId)
{
    for (int i = 0; i < 5; ++i)
        if (kTransport[i].nId == nId)
            return i;
    return 2;
}

CPreviewPlayer* Player()
{
    // There is one player for the whole process, and the callers here check it for null before
    // each use.
    return CPreviewPlayer::GetGlobal();
}

WORD AudioSelection(const BYTE ids[2])
{
    // Packs the two audio IDs, the first into the low byte: {0x80, 0x81} gives 0x8180.
    // PaintOverlay splits the packed value back with LOBYTE and HIBYTE.
    return WORD(ids[0] | ids[1] << 8);
}

bool IsWideScreenUnit(const CVobCell& unit)
{
    // A unit counts as wide screen only when its parent is an angle block whose list reports a
    // video aspect ratio of 3. A unit with no such parent or list is treated as not wide.
    const CAngleBlock* pBlock = dynamic_cast<const CAngleBlock*>(unit.GetParent());
    const CAngleBlockList* pDomain = pBlock != nullptr ? pBlock->GetList() : nullptr;
    return pDomain != nullptr && pDomain->GetStreams().GetVideo().GetAspectRatio() == 3;
}

// Three arrow outlines pointing along a link: two cyan ones around a red one.
void DrawLinkMarker(CDC& dc, CPoint point, int nDirection)
{
    // nDirection must be 0 to 3. The large cyan outline is shifted one pixel along this vector,
    // the small cyan one a pixel the opposite way, and the red one sits on the point itself.
    static const int kAhead[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int dx = kAhead[nDirection][0];
    const int dy = kAhead[nDirection][1];
    POINT points[8];
    CPen cyan(PS_SOLID, 1, RGB(0, 255, 255));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* pOld = dc.SelectObject(&cyan);
    GetArrowOutline(point.x + dx, point.y + dy, nDirection, 7, 4, 11, points);
    dc.Polyline(points, 8);
    GetArrowOutline(point.x - dx, point.y - dy, nDirection, 3, 2, 7, points);
    dc.Polyline(points, 8);
    dc.SelectObject(&red);
    GetArrowOutline(point.x, point.y, nDirection, 5, 3, 9, points);
    dc.Polyline(points, 8);
    dc.SelectObject(pOld);
}

} // namespace

// The WM_PREVIEW_* handlers receive what OnPlayerEvent posts, so their work runs on the window's
// thread.
BEGIN_MESSAGE_MAP(CCellPreviewWnd, CCustomWnd)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_HSCROLL()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_CAPTURECHANGED()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_PREVIEW_PLAY, OnPlayStop)
ON_BN_CLICKED(IDC_PREVIEW_GOTO_START, OnGotoStart)
ON_BN_CLICKED(IDC_PREVIEW_GOTO_END, OnGotoEnd)
ON_BN_CLICKED(IDC_PREVIEW_REWIND, OnRewind)
ON_BN_CLICKED(IDC_PREVIEW_FAST_FORWARD, OnFastForward)
ON_COMMAND(ID_PREVIEW_EXPORT_FRAME, OnExportFrame)
ON_COMMAND(ID_PREVIEW_HIDE_BLOCK, OnHideBlock)
ON_COMMAND(ID_PREVIEW_CUT_FROM, OnCutFromHere)
ON_COMMAND(ID_PREVIEW_CUT_TO, OnCutToHere)
ON_COMMAND(ID_PREVIEW_SPLIT, OnSplitHere)
ON_COMMAND(ID_PREVIEW_RESTORE_BLOCK, OnRestoreBlock)
ON_COMMAND(ID_PREVIEW_CONVERT_TO_STILL, OnConvertToStill)
ON_COMMAND(ID_PREVIEW_HIDE_BUTTON, OnHideButton)
ON_COMMAND(ID_PREVIEW_BYPASS_MENU, OnBypassMenu)
ON_COMMAND(ID_PREVIEW_SHOW_ORIGINAL, OnShowOriginal)
ON_NOTIFY(TSN_SELCHANGED, IDC_PREVIEW_SEGMENTS, OnSegmentSelected)
ON_NOTIFY(SPN_MOVED, IDC_PREVIEW_SPLITTER, OnSplitterMoved)
ON_MESSAGE(WM_PREVIEW_STOPPED, OnPreviewStopped)
ON_MESSAGE(WM_PREVIEW_STARTED, OnPreviewStarted)
ON_MESSAGE(WM_PREVIEW_VOBU, OnPreviewVobu)
ON_MESSAGE(WM_PREVIEW_PICTURE, OnPreviewPicture)
ON_MESSAGE(WM_PREVIEW_END, OnPreviewEnd)
END_MESSAGE_MAP()

CCellPreviewWnd::CCellPreviewWnd(bool bReadOnly, BYTE nDisplayFlags)
    : CCustomWnd(s_strPreviewClass), m_nDisplayFlags(nDisplayFlags), m_bReadOnly(bReadOnly ? 1 : 0),
      m_pCallback(new CPlayerCallback<CCellPreviewWnd>(&CCellPreviewWnd::OnPlayerEvent, this))
{
    // The member's initial value is the default for the profile read; without an application
    // object, that value stays in place.
    if (CWinApp* pApp = AfxGetApp())
        m_nSplitPosition = int(pApp->GetProfileInt(kSettingsSection, kSplitEntry, m_nSplitPosition));
    // The frame starts empty, so PaintFrame shows the caption until the first picture arrives.
    m_frame.SetFormat(0, 0, kPicYuv420, kPicProgressive);
}

CCellPreviewWnd::~CCellPreviewWnd()
{
    // DestroyWindow runs OnDestroy, which closes the player and kills both timers. The ClosePlayer
    // below then does nothing beyond clearing the flag.
    if (m_hWnd != nullptr)
        DestroyWindow();
    // the player must not call a callback that is going
    ClosePlayer();
}

// ---- creation and layout ---------------------------------------------------

void CCellPreviewWnd::OnCreated()
{
    // Every child is created at zero or nominal size; OnLayout gives them their places.
    m_slider.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 0, 0), this, IDC_PREVIEW_SLIDER);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE;
    info.nPage = kSliderPage;
    m_slider.SetScrollInfo(&info, FALSE);
    m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_PREVIEW_SEGMENTS, TSF_BUTTONS);
    for (int i = 0; i < 5; ++i)
    {
        CPreviewButton& button = m_buttons[i];
        button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, PREVIEW_ROW_HEIGHT, PREVIEW_ROW_HEIGHT),
                      this, kTransport[i].nId);
        button.SetFlat(true);
        button.SetDrawBorder(false);
        button.SetDrawFocusRect(false);
        // IDC_HAND is a resource pointer made from an integer ID; the cast turns it back into that
        // ID for SetButtonCursor.
        button.SetButtonCursor(int(reinterpret_cast<uintptr_t>(IDC_HAND)));
        SetTransportLook(kTransport[i].nId, false);
    }
    // The splitter bar is 5 pixels wide and starts at the stored split position.
    m_splitter.Create(WS_CHILD | WS_VISIBLE, CRect(m_nSplitPosition, 0, m_nSplitPosition + 5, PREVIEW_ROW_HEIGHT), this,
                      IDC_PREVIEW_SPLITTER);
    m_splitter.SetOrientation(CSplitterBar::vertical);
    // Puts the window into its empty state through the same path later units take, including the
    // tab rebuild and the watch timer.
    SetCell(nullptr, nullptr);
    SetFont(nullptr);
}

void CCellPreviewWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // A null font means the parent's font. If there is none, the fonts and the painting stay as
    // they were.
    if (pFont == nullptr)
        pFont = GetParentFont(*this);
    if (pFont == nullptr)
        return;
    CCustomWnd::SetFont(pFont, bRedraw);
    m_captionFont.CopyFrom(*pFont);
    // The caption font is a copy of the window font, grown by -2; the overlay, the button labels
    // and the "no data" text all use it.
    m_captionFont.Grow(-2);
    PaintBackground();
    if (bRedraw)
        Invalidate(FALSE);
}

void CCellPreviewWnd::OnLayout()
{
    // OnLayout can run before OnCreated has made the children.
    if (m_slider.m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // A client size above PREVIEW_MAX_CLIENT is laid out as zero.
    const int cx = client.Width() > PREVIEW_MAX_CLIENT ? 0 : client.Width();
    const int cy = client.Height() > PREVIEW_MAX_CLIENT ? 0 : client.Height();
    // The control row sits at the bottom. For example, with cx 600 and a split position of 200,
    // the tabs get 0..200, the splitter 200..205, the five buttons start at 205, and the slider
    // takes what is left. With cx 100, the split clamps to 43.
    const int y = cy - PREVIEW_ROW_HEIGHT;
    const int s = std::max(0, std::min(m_nSplitPosition, cx - kSplitMargin));
    m_tabs.MoveWindow(0, y, s, PREVIEW_ROW_HEIGHT);
    m_splitter.SetWindowPos(nullptr, s, y, 5, PREVIEW_ROW_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
    m_splitter.SetRange(kSplitMargin, cx - kSplitMargin);
    CRect bar;
    // The buttons start at the splitter's right edge, read back in client coordinates.
    m_splitter.GetWindowRect(&bar);
    ScreenToClient(&bar);
    int x = bar.right;
    for (CPreviewButton& button : m_buttons)
    {
        button.MoveWindow(x, y, PREVIEW_ROW_HEIGHT, PREVIEW_ROW_HEIGHT);
        x += PREVIEW_ROW_HEIGHT;
    }
    m_slider.MoveWindow(x, y, std::max(0, cx - x), PREVIEW_ROW_HEIGHT);
    // The picture rectangle depends on the client size, so it is recomputed before repainting.
    UpdatePictureRect();
    PaintBackground();
}

void CCellPreviewWnd::UpdatePictureRect()
{
    // The lock is held because m_rgb, m_yuv and the scaler are used by PaintPicture and
    // ExportFrame under the same lock.
    kx::ScopedLock lock(m_lock);
    CRect client;
    GetClientRect(&client);
    m_rcPicture = ComputePictureRect(client.Width(), client.Height(), m_nFrameWidth, m_nFrameHeight,
                                     (m_nDisplayFlags & PREVIEW_NATURAL_SIZE) != 0);
    const DWORD w = DWORD(m_rcPicture.Width());
    const DWORD h = DWORD(m_rcPicture.Height());
    // Both working pictures take the picture rectangle's size: PaintPicture scales the frame into
    // m_yuv and blits m_rgb at that size.
    m_rgb.SetFormat(w, h, kPicRgb32, kPicProgressive);
    m_yuv.SetFormat(w, h, kPicYuv420, kPicProgressive);
    ScaleGeometry geometry;
    geometry.width = int32_t(w);
    geometry.height = int32_t(h);
    geometry.pictureAspect = 0.0;
    geometry.targetAspect = 1.0;
    m_scaler.SetGeometry(geometry);
}

void CCellPreviewWnd::OnEnableChanged(BOOL bEnabled)
{
    // a unit of one VOBU keeps its slider disabled: there is nowhere to move
    m_slider.EnableWindow(bEnabled && m_pUnit != nullptr && m_pUnit->GetVobuCount() > 1);
    // The tabs and the splitter simply follow the window's enable state.
    m_tabs.EnableWindow(bEnabled);
    m_splitter.EnableWindow(bEnabled);
}

CPreviewButton& CCellPreviewWnd::GetTransportButton(UINT nId)
{
    // Falls back to the Play button for an unknown ID (see TransportIndex).
    return m_buttons[TransportIndex(nId)];
}

CString CCellPreviewWnd::GetTransportTip(UINT nId) const
{
    const CPreviewButton& button = m_buttons[TransportIndex(nId)];
    // There is no tooltip text to read until the button has made its tooltip window.
    if (button.m_wndToolTip.m_hWnd == nullptr)
        return CString();
    // Reads back the text of the tool with ID 1 on the button's window, up to 80 characters
    // including the terminator.
    char text[80] = "";
    TOOLINFOA info = {};
    info.cbSize = sizeof info;
    info.hwnd = button.m_hWnd;
    info.uId = 1;
    info.lpszText = text;
    ::SendMessageA(button.m_wndToolTip.m_hWnd, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    return CString(text);
}

// ---- the unit ----------------------------------------------------------------

void CCellPreviewWnd::SetCell(CVobCell* pUnit, const PreviewState* pState)
{
    // Kept so that a call without a state can give back the button that was current.
    const int nKeptButton = m_nCurrentButton;
    // The player stops reading m_stream before the stream is reopened on the new unit.
    ClosePlayer();
    m_tabs.SetCurSel(0);
    {
        // The timers stop under the lock, because the player's close event also calls
        // StopScanning.
        kx::ScopedLock lock(m_lock);
        KillTimer(kPreviewWatchTimer);
        StopScanning();
    }
    m_bPlaying = 0;
    m_nHotButton = -1;
    m_nCurrentButton = 0;
    m_pUnit = pUnit;
    m_bWideScreen = 0;
    m_pDvd = nullptr;
    if (pUnit != nullptr)
    {
        m_pDvd = pUnit->GetDvd();
        m_bWideScreen = IsWideScreenUnit(*pUnit) ? 1 : 0;
    }
    {
        kx::ScopedLock lock(m_lock);
        // The stream and the pictures are reset under the lock, because OnPlayerEvent writes
        // m_frame and reads m_stream from the player's side.
        m_stream.Open(pUnit, 0);
        m_frame.SetFormat(0, 0, kPicYuv420, kPicProgressive);
        m_rgb.SetFormat(0, 0, kPicRgb32, kPicProgressive);
        m_yuv.SetFormat(0, 0, kPicYuv420, kPicProgressive);
    }
    // Opening waits for the player's threads, whose callback takes the lock.
    OpenPlayer();
    {
        kx::ScopedLock lock(m_lock);
        CPreviewPlayer* pPlayer = Player();
        const bool bDecoded = pUnit != nullptr && m_bPlayerOpen && pPlayer != nullptr;
        // Takes the player's decoded picture size only when a unit is open in the player.
        // Otherwise, zeros go to GetPreviewFrameSize.
        GetPreviewFrameSize(bDecoded ? pPlayer->GetPictureWidth() : 0, bDecoded ? pPlayer->GetPictureHeight() : 0,
                            m_bWideScreen != 0, m_nFrameWidth, m_nFrameHeight);
        GetTransportButton(IDC_PREVIEW_PLAY).EnableWindow(pUnit != nullptr);
        UpdatePictureRect();
    }
    // UpdateControls appends one tab per segment, so the old tabs have to go first.
    m_tabs.DeleteAllTabs();
    UpdateControls();

    if (pState != nullptr)
    {
        // The VOBU is restored first, because UpdateButtonGroup picks the segment from the slider
        // position.
        SeekToVobu(pState->nVobu);
        SetAudioStream(pState->audio, pState->dwAudioValue);
        SetSubpictureStream(pState->nSubpicture, pState->dwSubpictureValue);
        // The state's button is one of the segment that holds its VOBU, not
        // of the first segment, which may have fewer buttons or none.
        UpdateButtonGroup();
        SelectButton(pState->nButton, false);
    }
    else
    {
        // the button and sub-picture choice stay what they were, so that
        // GetState reports what is shown
        const BYTE none[2] = {0, 0};
        // Without a state, the audio IDs reset to none and keep their value, and the sub-picture
        // choice is left untouched.
        SeekToVobu(0);
        SetAudioStream(none, m_dwAudioValue);
        m_nCurrentButton = nKeptButton;
    }
    // Picks the segment and group for the VOBU now shown and reselects m_nCurrentButton;
    // SelectButton ignores the button if the segment has fewer buttons.
    UpdateButtonGroup();
    PaintBackground();
    Invalidate(FALSE);
    // Every 500 ms, OnTimer checks the overlay, the focus and the cursor.
    SetTimer(kPreviewWatchTimer, 500, nullptr);
}

CCellPreviewWnd::PreviewState CCellPreviewWnd::GetState() const
{
    PreviewState state;
    // This is the slider position, so it is 0 whenever the slider is disabled, as it is for a
    // one-VOBU unit.
    state.nVobu = GetCurrentVobu();
    state.nButton = m_nCurrentButton;
    state.audio[0] = m_audio[0];
    state.audio[1] = m_audio[1];
    state.nSubpicture = m_nSubpicture;
    state.dwAudioValue = m_dwAudioValue;
    state.dwSubpictureValue = m_dwSubpictureValue;
    return state;
}

void CCellPreviewWnd::SetAudioStream(const BYTE ids[2], DWORD dwValue)
{
    // The choice is always stored. An open player gets it at once; otherwise OpenPlayer tries to
    // open, and an opening that succeeds passes the stored IDs to the player.
    m_audio[0] = ids[0];
    m_audio[1] = ids[1];
    m_dwAudioValue = dwValue;
    if (m_bPlayerOpen && Player() != nullptr)
    {
        m_wAudioSelection = AudioSelection(m_audio);
        Player()->SetAudioStream(&m_wAudioSelection);
    }
    else
        OpenPlayer();
}

void CCellPreviewWnd::SetSubpictureStream(int nStream, DWORD dwValue)
{
    m_nSubpicture = nStream;
    m_dwSubpictureValue = dwValue;
    if (m_bPlayerOpen && Player() != nullptr)
    {
        // The player gets the substream ID derived from the stream number, not the number itself.
        m_nSubpictureId = GetSubpictureSubstreamId(BYTE(nStream));
        Player()->SetSubpictureStream(&m_nSubpictureId);
    }
    else
        OpenPlayer();
}

void CCellPreviewWnd::StopPreview()
{
    // The player closes before the lock is taken, since its close callback takes the same lock.
    ClosePlayer();
    kx::ScopedLock lock(m_lock);
    KillTimer(kPreviewWatchTimer);
    StopScanning();
}

void CCellPreviewWnd::OpenPlayer()
{
    // Opening always closes this window's player first, so there is never more than one opening
    // from a single window.
    ClosePlayer();
    CPreviewPlayer* pPlayer = Player();
    if (pPlayer == nullptr)
        return;
    // The palette stays zero without a unit; with one, it is the unit's CLUT copied entry for
    // entry.
    DWORD palette[16] = {};
    if (m_pUnit != nullptr)
    {
        CClut clut;
        m_pUnit->GetPalette(clut);
        static_assert(sizeof palette == sizeof clut.colours, "one DWORD per palette entry");
        std::memcpy(palette, clut.colours, sizeof palette);
    }
    // Without a unit the opening only closes the process's one player, also
    // when another preview holds it: an emptied preview leaves nothing
    // playing.
    if (!pPlayer->Open(m_pUnit != nullptr ? &m_stream : nullptr, false, palette, m_pCallback.get()))
        return;
    // The stored audio and sub-picture choices are applied after every successful opening.
    m_wAudioSelection = AudioSelection(m_audio);
    pPlayer->SetAudioStream(&m_wAudioSelection);
    m_nSubpictureId = GetSubpictureSubstreamId(BYTE(m_nSubpicture));
    pPlayer->SetSubpictureStream(&m_nSubpictureId);
    m_bPlayerOpen = true;
}

void CCellPreviewWnd::ClosePlayer()
{
    // Closes the player only if this window opened it; the flag is cleared in either case.
    if (m_bPlayerOpen && Player() != nullptr)
        Player()->Close();
    m_bPlayerOpen = false;
}

void CCellPreviewWnd::SeekToVobu(int nVobu)
{
    if (m_pUnit == nullptr)
        return;
    // A unit with a still source has a single seekable position, whatever its VOBU count.
    const uint32_t nCount = m_pUnit->HasStillSource() ? 1 : m_pUnit->GetVobuCount();
    // a unit without VOBUs has nowhere to go
    if (m_pUnit->GetVobuCount() == 0 || nCount == 0)
        return;
    // A seek opens the player on demand and gives up if that opening fails.
    if (!m_bPlayerOpen)
        OpenPlayer();
    if (!m_bPlayerOpen)
        return;
    // Clamps the request: -4 gives 0, and 50 on a unit of 10 VOBUs gives 9. The VOBU's source
    // sector times 2048 gives a byte offset, which is mapped to a stream position; a negative
    // result is sought as 0.
    const uint32_t v = std::min(uint32_t(std::max(nVobu, 0)), nCount - 1);
    const int64_t nPosition = m_stream.SourceToStreamPosition(uint64_t(m_pUnit->GetSourceVobus()[v]) * 2048);
    // The slider is the current VOBU: a state read back before the player's
    // picture arrives reports the VOBU sought.
    if (m_slider.IsWindowEnabled())
        SetSliderPosition(int(v));
    Player()->Seek(uint64_t(std::max<int64_t>(nPosition, 0)));
}

int CCellPreviewWnd::GetCurrentVobu() const
{
    // A missing or disabled slider means VOBU 0, which makes single-VOBU units read as their only
    // VOBU.
    if (m_slider.m_hWnd == nullptr || !m_slider.IsWindowEnabled())
        return 0;
    return m_slider.GetScrollPos();
}

void CCellPreviewWnd::SetSliderPosition(int nPosition)
{
    m_slider.SetScrollPos(nPosition, TRUE);
}

void CCellPreviewWnd::UpdateControls()
{
    // Play, Goto Start and Goto End depend only on whether the player is open; the branch below
    // can disable the last two again.
    const BOOL bOpen = m_bPlayerOpen ? TRUE : FALSE;
    GetTransportButton(IDC_PREVIEW_PLAY).EnableWindow(bOpen);
    GetTransportButton(IDC_PREVIEW_GOTO_START).EnableWindow(bOpen);
    GetTransportButton(IDC_PREVIEW_GOTO_END).EnableWindow(bOpen);
    const uint32_t nVobus = m_pUnit != nullptr ? m_pUnit->GetVobuCount() : 0;
    if (nVobus > 1)
    {
        m_slider.EnableWindow(TRUE);
        // The slider range is 0 to n-1. A still-source unit keeps the slider enabled but gets no
        // scan buttons.
        m_slider.SetScrollRange(0, int(nVobus) - 1, TRUE);
        const BOOL bScan = bOpen && !m_pUnit->HasStillSource();
        GetTransportButton(IDC_PREVIEW_REWIND).EnableWindow(bScan);
        GetTransportButton(IDC_PREVIEW_FAST_FORWARD).EnableWindow(bScan);
    }
    else
    {
        // With one VOBU or none, the range is forced to 0..1 at position 0, and the slider is
        // disabled, so GetCurrentVobu reads 0.
        m_slider.SetScrollRange(0, 1, FALSE);
        m_slider.SetScrollPos(0, TRUE);
        m_slider.EnableWindow(FALSE);
        GetTransportButton(IDC_PREVIEW_REWIND).EnableWindow(FALSE);
        GetTransportButton(IDC_PREVIEW_FAST_FORWARD).EnableWindow(FALSE);
        GetTransportButton(IDC_PREVIEW_GOTO_START).EnableWindow(FALSE);
        GetTransportButton(IDC_PREVIEW_GOTO_END).EnableWindow(FALSE);
    }
    // a unit without highlights has one segment without buttons, "set 1 (0
    // buttons)"
    if (m_pUnit != nullptr)
        for (uint32_t s = 0; s < m_pUnit->GetSegmentCount(); ++s)
        {
            CString text;
            // For example, a first segment with 3 buttons becomes the tab "set 1 (3 buttons)".
            text.Format("set %d (%d buttons)", int(s + 1), int(m_pUnit->GetSegment(s)->GetButtonCount()));
            m_tabs.AddTab(text);
        }
}

CButtonSegment* CCellPreviewWnd::GetCurrentSegment() const
{
    // Returns null before the tabs exist, without a unit, without a selection, or when the
    // selected tab lies past the unit's segments.
    const int nTab = m_tabs.m_hWnd != nullptr ? m_tabs.GetCurSel() : -1;
    if (m_pUnit == nullptr || nTab < 0 || uint32_t(nTab) >= m_pUnit->GetSegmentCount())
        return nullptr;
    return m_pUnit->GetSegment(uint32_t(nTab));
}

void CCellPreviewWnd::UpdateButtonGroup()
{
    m_nCurrentGroup = 0;
    if (m_pUnit != nullptr && m_pUnit->GetSegmentCount() > 0)
    {
        const uint32_t nVobu = uint32_t(GetCurrentVobu());
        // Takes the last segment whose first VOBU is at or before the current VOBU, with segment 0
        // as the floor. With segments starting at 0, 4 and 9 and the current VOBU at 6, this is
        // segment 1.
        uint32_t nSegment = 0;
        for (uint32_t s = 1; s < m_pUnit->GetSegmentCount(); ++s)
            if (m_pUnit->GetSegment(s)->GetFirstVobu() <= nVobu)
                nSegment = s;
        m_tabs.SetCurSel(int(nSegment));
        const CButtonSegment* pSegment = m_pUnit->GetSegment(nSegment);
        // The group comes from the first button's FindGroup for the wide-screen flag, and a
        // negative result becomes 0. A segment without buttons keeps group 0.
        if (pSegment->GetButtonCount() > 0)
            m_nCurrentGroup = std::max(0, pSegment->GetButton(0)->FindGroup(m_bWideScreen));
        m_tabs.Invalidate(FALSE);
    }
    // The hot button is dropped because it belonged to the previous segment. Reselecting the
    // current button repaints the overlay when that button exists here.
    m_nHotButton = -1;
    SelectButton(m_nCurrentButton, false);
}

void CCellPreviewWnd::SelectButton(int nButton, bool /*bByMouse*/)
{
    const CButtonSegment* pSegment = GetCurrentSegment();
    // Out-of-range buttons are ignored, so callers can pass a button kept from another segment.
    if (pSegment == nullptr || nButton < 0 || uint32_t(nButton) >= pSegment->GetButtonCount())
        return;
    m_nCurrentButton = nButton;
    PaintBackground();
    Invalidate(FALSE);
}

CPreviewMapping CCellPreviewWnd::GetMapping() const
{
    // The frame size and picture rectangle needed to convert between frame and picture
    // coordinates, used for hit testing and drawing the buttons.
    CPreviewMapping mapping;
    mapping.rect = m_rcPicture;
    mapping.nFrameWidth = m_nFrameWidth;
    mapping.nFrameHeight = m_nFrameHeight;
    mapping.bWideScreen = m_bWideScreen != 0;
    return mapping;
}

// ---- the player --------------------------------------------------------------

int64_t CCellPreviewWnd::OnPlayerEvent(const CPlayerEvent* pEvent)
{
    // The whole event is handled under m_lock. Window work is only posted, and it is skipped once
    // the window handle is gone.
    kx::ScopedLock lock(m_lock);
    const HWND hWnd = m_hWnd;
    const bool bWindow = hWnd != nullptr && ::IsWindow(hWnd);
    CPreviewPlayer* pPlayer = Player();
    switch (pEvent->code)
    {
    case kPlayerClosed:
        // Closing calls back on the thread that closes, the GUI thread (also
        // when another preview's opening takes the player): the scan and its
        // timer stop at once.
        m_bPlayerOpen = false;
        if (bWindow)
            StopScanning();
        break;
    case kPlayerPicture:
        if (bWindow)
        {
            // The event's value carries the picture pointer; a null pointer empties the frame.
            const CVideoPicture* pPicture = reinterpret_cast<const CVideoPicture*>(uintptr_t(pEvent->value));
            if (pPicture != nullptr)
            {
                m_frame.SetFormat(pPicture->GetWidth(), pPicture->GetHeight(), kPicYuv420, kPicProgressive);
                const bool bPlaying = pPlayer != nullptr && pPlayer->IsPlaying();
                // The deinterlacer is tried only during playback on field pictures. When it isn't
                // used or fails, the picture is converted as it is.
                if (!(bPlaying && (pPicture->GetFlags() & kPicFieldPicture) != 0 &&
                      m_deinterlacer.Process(pPicture, &m_frame)))
                    m_frame.Convert(*pPicture);
            }
            else
                m_frame.SetFormat(0, 0, kPicYuv420, kPicProgressive);
            if (m_slider.m_hWnd != nullptr && ::IsWindowEnabled(m_slider.m_hWnd) && m_pUnit != nullptr)
            {
                // The VOBU is derived from the player's position and posted to the slider; a
                // still-source unit always reports VOBU 0.
                const uint32_t nVobu =
                    m_pUnit->HasStillSource() || pPlayer == nullptr
                        ? 0
                        : FindPreviewVobu(*m_pUnit, m_stream, pPlayer->GetPosition(), m_stream.GetSize());
                ::PostMessage(hWnd, WM_PREVIEW_VOBU, WPARAM(nVobu), 0);
            }
            // Only events with a zero flag ask for a repaint.
            if (pEvent->flag == 0)
                ::PostMessage(hWnd, WM_PREVIEW_PICTURE, 0, 0);
        }
        break;
    case kPlayerStopped:
        if (bWindow)
        {
            // The deinterlacer is freed on stop and initialized with the player's picture size on
            // start.
            m_deinterlacer.Free();
            ::PostMessage(hWnd, WM_PREVIEW_STOPPED, 0, 0);
        }
        break;
    case kPlayerStarted:
        if (bWindow)
        {
            if (pPlayer != nullptr)
                m_deinterlacer.Init(DWORD(pPlayer->GetPictureWidth()), DWORD(pPlayer->GetPictureHeight()), kPicYuv420,
                                    1, 20);
            ::PostMessage(hWnd, WM_PREVIEW_STARTED, 0, 0);
        }
        break;
    case kPlayerSubpictureSet:
    case kPlayerAudioSet:
        // A stream change repaints only when not playing; during playback, the next picture event
        // repaints anyway.
        if (bWindow && (pPlayer == nullptr || !pPlayer->IsPlaying()))
            ::PostMessage(hWnd, WM_PREVIEW_PICTURE, 0, 0);
        break;
    case kPlayerEndOfStream:
        if (bWindow)
            ::PostMessage(hWnd, WM_PREVIEW_END, 0, 0);
        break;
    default: break;
    }
    return 0;
}

LRESULT CCellPreviewWnd::OnPreviewStopped(WPARAM, LPARAM)
{
    // The Play look comes back, and the picture area is repainted from the current frame.
    ShowPlay();
    PaintBackground();
    InvalidateRect(&m_rcPicture, FALSE);
    return 0;
}

LRESULT CCellPreviewWnd::OnPreviewStarted(WPARAM, LPARAM)
{
    // m_bPlaying changes only through these posted messages, so OnPlayStop follows the player's
    // state, not the last click.
    m_bPlaying = 1;
    SetTransportLook(IDC_PREVIEW_PLAY, true);
    return 0;
}

LRESULT CCellPreviewWnd::OnPreviewVobu(WPARAM wParam, LPARAM)
{
    const int nOld = GetCurrentVobu();
    SetSliderPosition(int(wParam));
    // Compares the low 16 bits of the old and new VOBU; the segment and group are recomputed only
    // when the VOBU changed.
    if (WORD(nOld) != WORD(GetCurrentVobu()))
        UpdateButtonGroup();
    return 0;
}

LRESULT CCellPreviewWnd::OnPreviewPicture(WPARAM, LPARAM)
{
    RepaintPicture();
    return 0;
}

LRESULT CCellPreviewWnd::OnPreviewEnd(WPARAM, LPARAM)
{
    // A scan that reaches the end of the stream stops and restores its button's look.
    StopScanning();
    return 0;
}

// ---- transport -----------------------------------------------------------------

void CCellPreviewWnd::SetTransportLook(UINT nId, bool bStop)
{
    const CTransportLook& look = kTransport[TransportIndex(nId)];
    CPreviewButton& button = GetTransportButton(nId);
    // bStop gives the button the stop icons and the "Stop" tip; otherwise it gets the table's
    // icons and tip. The hover icon is passed first in both cases.
    if (bStop)
        button.SetIconFromResource(IDI_PREVIEW_STOP_HOVER, IDI_PREVIEW_STOP);
    else
        button.SetIconFromResource(look.nHoverIcon, look.nIcon);
    button.SetTooltipText(bStop ? "Stop" : look.pszTip);
}

void CCellPreviewWnd::ShowPlay()
{
    // Only the Play button's look and the flag change here; the player isn't told anything.
    m_bPlaying = 0;
    SetTransportLook(IDC_PREVIEW_PLAY, false);
}

void CCellPreviewWnd::StartScanning(bool bForward)
{
    m_bScanning = 1;
    m_bScanForward = bForward ? 1 : 0;
    // m_bRewindStop records that the Rewind button shows the stop look, so StopScanning knows
    // which look to restore.
    m_bRewindStop = bForward ? 0 : 1;
    SetTransportLook(bForward ? IDC_PREVIEW_FAST_FORWARD : IDC_PREVIEW_REWIND, true);
    SetTimer(kScanTimer, 100, nullptr);
}

void CCellPreviewWnd::StopScanning()
{
    // Does nothing when no scan runs, so the close event, SetCell and every transport command can
    // call it freely.
    if (!m_bScanning)
        return;
    m_bScanning = 0;
    KillTimer(kScanTimer);
    if (m_bScanForward)
        SetTransportLook(IDC_PREVIEW_FAST_FORWARD, false);
    if (m_bRewindStop)
        SetTransportLook(IDC_PREVIEW_REWIND, false);
    m_bScanForward = 0;
    m_bRewindStop = 0;
}

void CCellPreviewWnd::OnPlayStop()
{
    StopScanning();
    CPreviewPlayer* pPlayer = Player();
    if (pPlayer == nullptr)
        return;
    // Pauses while playing. Otherwise it opens the player if needed and plays only if that opening
    // succeeded.
    if (m_bPlaying)
        pPlayer->Pause();
    else
    {
        if (!m_bPlayerOpen)
            OpenPlayer();
        if (m_bPlayerOpen)
            pPlayer->Play();
    }
}

void CCellPreviewWnd::OnGotoStart()
{
    StopScanning();
    // The slider moves with the seek, so UpdateButtonGroup sees VOBU 0.
    SeekToVobu(0);
    UpdateButtonGroup();
    ShowPlay();
}

void CCellPreviewWnd::OnGotoEnd()
{
    if (m_pUnit == nullptr)
        return;
    StopScanning();
    // For a unit with no VOBUs this asks for -1, and SeekToVobu returns before using it.
    SeekToVobu(int(m_pUnit->GetVobuCount()) - 1);
    UpdateButtonGroup();
    ShowPlay();
}

void CCellPreviewWnd::OnRewind()
{
    // A second press on Rewind while rewinding stops the scan; a press while fast-forwarding
    // switches to rewinding.
    const bool bRewinding = m_bScanning && !m_bScanForward;
    StopScanning();
    if (!bRewinding)
        StartScanning(false);
    ShowPlay();
}

void CCellPreviewWnd::OnFastForward()
{
    // Works like OnRewind in the other direction.
    const bool bForwarding = m_bScanning && m_bScanForward;
    StopScanning();
    if (!bForwarding)
        StartScanning(true);
    ShowPlay();
}

BOOL CCellPreviewWnd::IsTimerIdleMessage(UINT_PTR nIDEvent) const
{
    // Watching the mouse and the focus changes no command; a scan step
    // moves the picture, which may.
    return nIDEvent != kPreviewWatchTimer;
}

void CCellPreviewWnd::OnTimer(UINT_PTR nIDEvent)
{
    // Each tick moves kScanStep VOBUs and stops at either end. From VOBU 7 of 9 going forward, the
    // target is 8; on the next tick the target equals the position, and the scan stops. Going back
    // from 2, the target is 0.
    if (nIDEvent == kScanTimer)
    {
        if (!m_bScanning)
            return;
        const int v = GetCurrentVobu();
        int nTarget = v;
        {
            kx::ScopedLock lock(m_lock);
            // With no unit, the last VOBU is taken as 0.
            const int nLast = m_pUnit != nullptr ? int(m_pUnit->GetVobuCount()) - 1 : 0;
            nTarget = m_bScanForward ? std::min(v + kScanStep, nLast) : std::max(v - kScanStep, 0);
        }
        if (nTarget == v)
            StopScanning();
        else
        {
            SeekToVobu(nTarget);
            UpdateButtonGroup();
        }
        return;
    }
    if (nIDEvent != kPreviewWatchTimer)
    {
        CCustomWnd::OnTimer(nIDEvent);
        return;
    }
    // The overlay that F6 hid comes back once the window has lost the focus.
    if (!m_bOverlayVisible && GetFocus() != this)
    {
        m_bOverlayVisible = 1;
        PaintBackground();
        Invalidate(FALSE);
    }
    // Nothing else to do when no button is hot and the overlay is showing.
    if (m_nHotButton < 0 && m_bOverlayVisible)
        return;
    kx::ScopedLock lock(m_lock);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // The cursor has left the window, so the hot inversion is cleared and drawn away at once.
    if (::WindowFromPoint(cursor) != m_hWnd)
    {
        m_nHotButton = -1;
        if (!m_bOverlayVisible)
        {
            m_bOverlayVisible = 1;
            PaintBackground();
        }
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CCellPreviewWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Scroll messages from any other scroll bar go to the base class.
    if (pScrollBar == nullptr || pScrollBar->m_hWnd != m_slider.m_hWnd)
    {
        CCustomWnd::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    int nMin = 0, nMax = 0;
    m_slider.GetScrollRange(&nMin, &nMax);
    const int nOld = m_slider.GetScrollPos();
    int nNew = nOld;
    switch (nSBCode)
    {
    case SB_LINEUP: nNew = nOld - 1; break;
    case SB_LINEDOWN: nNew = nOld + 1; break;
    case SB_PAGEUP: nNew = nOld - kSliderPage; break;
    case SB_PAGEDOWN: nNew = nOld + kSliderPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
    {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        m_slider.GetScrollInfo(&info, SIF_TRACKPOS);
        nNew = info.nTrackPos;
        break;
    }
    case SB_TOP: nNew = nMin; break;
    case SB_BOTTOM: nNew = nMax; break;
    default: return;
    }
    // Clamps to the range: position 5 in 0..8 with SB_PAGEDOWN gives 15, then 8. Landing on the
    // same position does nothing.
    nNew = std::max(nMin, std::min(nNew, nMax));
    if (nNew == nOld)
        return;
    StopScanning();
    // The slider is set before the seek, so a state read at once reports the new VOBU.
    SetSliderPosition(nNew);
    SeekToVobu(nNew);
    UpdateButtonGroup();
}

void CCellPreviewWnd::OnSegmentSelected(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMTABSTRIP* pNotice = reinterpret_cast<const NMTABSTRIP*>(pNMHDR);
    m_nHotButton = -1;
    if (m_pUnit == nullptr || pNotice->nTab < 0 || uint32_t(pNotice->nTab) >= m_pUnit->GetSegmentCount())
        return;
    // Seeks to the clicked segment's first VOBU. UpdateButtonGroup then picks the tab from the
    // VOBU, so with the slider disabled it selects the last segment that starts at VOBU 0.
    SeekToVobu(int(m_pUnit->GetSegment(uint32_t(pNotice->nTab))->GetFirstVobu()));
    UpdateButtonGroup();
}

void CCellPreviewWnd::OnSplitterMoved(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMSPLITTER* pNotice = reinterpret_cast<const NMSPLITTER*>(pNMHDR);
    // Only the lower bound is kept here; OnLayout clamps the upper end to the current width.
    m_nSplitPosition = std::max(pNotice->newPos, kSplitMargin);
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(kSettingsSection, kSplitEntry, m_nSplitPosition);
    OnLayout();
    Invalidate(FALSE);
}

// ---- mouse and keys --------------------------------------------------------------

int CCellPreviewWnd::HitTestButton(CPoint point) const
{
    // No segment or a negative group means there is nothing to hit.
    const CButtonSegment* pSegment = GetCurrentSegment();
    if (pSegment == nullptr || m_nCurrentGroup < 0)
        return -1;
    // The client point is mapped into frame coordinates, and each button's current-group rectangle
    // is tested with inclusive edges. The first match wins; -1 means none.
    const CPoint frame = GetMapping().ToFrame(point.x, point.y);
    for (uint32_t i = 0; i < pSegment->GetButtonCount(); ++i)
    {
        const CButtonGroupEntry& entry = pSegment->GetButton(i)->GetGroup(m_nCurrentGroup);
        if (frame.x >= int(entry.dwXStart) && frame.x <= int(entry.dwXEnd) && frame.y >= int(entry.dwYStart) &&
            frame.y <= int(entry.dwYEnd))
            return int(i);
    }
    return -1;
}

void CCellPreviewWnd::UpdateHotButton(CPoint point)
{
    const int nOld = m_nHotButton;
    m_nHotButton = HitTestButton(point);
    // Repaints only when the overlay shows and the hot button changed. UpdateWindow makes Draw's
    // inversion follow the mouse at once.
    if (m_bOverlayVisible && m_nHotButton != nOld)
    {
        InvalidateRect(&m_rcPicture, FALSE);
        UpdateWindow();
    }
}

void CCellPreviewWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    UpdateHotButton(point);
    CCustomWnd::OnMouseMove(nFlags, point);
}

void CCellPreviewWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    UpdateHotButton(point);
    SetFocus();
    // A left press on a button makes it the current button.
    if (m_nHotButton >= 0)
        SelectButton(m_nHotButton, true);
    CCustomWnd::OnLButtonDown(nFlags, point);
}

void CCellPreviewWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    UpdateHotButton(point);
    SetFocus();
    // Remembered so that commands from the menu opened on release know where the press was.
    m_ptRightClick = point;
    if (m_rcPicture.PtInRect(point) && m_nHotButton >= 0)
        SelectButton(m_nHotButton, true);
    CCustomWnd::OnRButtonDown(nFlags, point);
}

void CCellPreviewWnd::OnRButtonUp(UINT nFlags, CPoint point)
{
    CCustomWnd::OnRButtonUp(nFlags, point);
    // both menus act on the segment whose tab is selected
    CButtonSegment* pSegment = GetCurrentSegment();
    // Menus appear only for an editable window that has a unit, a release inside the picture and a
    // current segment.
    if (m_bReadOnly || m_pUnit == nullptr || !m_rcPicture.PtInRect(point) || pSegment == nullptr)
        return;
    if (m_bPlayerOpen && Player() != nullptr)
        Player()->Pause();
    // A scan stops too: its steps would go on under the menu, and the menu's
    // commands would act at a picture further on than the one the menu was
    // opened over.
    StopScanning();
    // The menu is about the button the press made current, which the user
    // sees outlined, even when the mouse went on to another before the
    // release.
    if (m_nHotButton >= 0)
    {
        // OnHideButton and OnBypassMenu act on this button.
        m_nMenuButton = m_nCurrentButton;
        const bool bBypass = BypassMenuQualifies(*pSegment, m_nMenuButton, m_nCurrentGroup, m_pUnit->GetDomain());
        TrackContextMenu(*this, ButtonMenu(m_pUnit->CanEdit(), bBypass), point);
        return;
    }
    bool bFrameValid = false;
    {
        kx::ScopedLock lock(m_lock);
        // The frame is read under the lock because the player's side writes it.
        bFrameValid = m_frame.IsValid();
    }
    TrackContextMenu(*this, CellPreviewMenu(GetCellMenuFacts(*m_pUnit, uint32_t(GetCurrentVobu()), bFrameValid)),
                     point);
}

// The arrows move among the menu's buttons, also where the preview sits in a
// pane whose dialog keys would take them.
UINT CCellPreviewWnd::OnGetDlgCode()
{
    return CCustomWnd::OnGetDlgCode() | DLGC_WANTARROWS;
}

void CCellPreviewWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Arrow keys follow the current button's neighbour link in that direction, and F6 hides the
    // overlay until the focus leaves or mouse capture changes.
    int nDirection = -1;
    switch (nChar)
    {
    case VK_LEFT: nDirection = BTNDIR_LEFT; break;
    case VK_RIGHT: nDirection = BTNDIR_RIGHT; break;
    case VK_UP: nDirection = BTNDIR_UP; break;
    case VK_DOWN: nDirection = BTNDIR_DOWN; break;
    case VK_F6:
        if (m_bOverlayVisible)
        {
            m_bOverlayVisible = 0;
            // During playback, the next picture repaints without the overlay.
            if (!m_bPlaying)
            {
                PaintBackground();
                Invalidate(FALSE);
            }
        }
        return;
    default: CCustomWnd::OnKeyDown(nChar, nRepCnt, nFlags); return;
    }
    // OnHideButton and OnBypassMenu act on the button that was current before the move.
    m_nMenuButton = m_nCurrentButton;
    const CButtonSegment* pSegment = GetCurrentSegment();
    if (pSegment != nullptr && m_nCurrentGroup >= 0 && m_nCurrentButton >= 0 &&
        uint32_t(m_nCurrentButton) < pSegment->GetButtonCount())
    {
        const int nLink =
            pSegment->GetButton(uint32_t(m_nCurrentButton))->GetGroup(m_nCurrentGroup).neighbours[nDirection];
        // A missing link or a link to the same button leaves the selection unchanged, and
        // SelectButton rejects a link past the segment's buttons.
        if (nLink >= 0 && nLink != m_nCurrentButton)
            SelectButton(nLink, false);
    }
    m_nHotButton = -1;
}

void CCellPreviewWnd::OnCaptureChanged(CWnd* pWnd)
{
    // A change of mouse capture brings back an overlay that F6 hid.
    m_bOverlayVisible = 1;
    CCustomWnd::OnCaptureChanged(pWnd);
}

void CCellPreviewWnd::OnClose()
{
    // The player closes before the lock is taken, since its close callback takes that lock.
    ClosePlayer();
    kx::ScopedLock lock(m_lock);
    CCustomWnd::OnClose();
}

void CCellPreviewWnd::OnDestroy()
{
    ClosePlayer();
    kx::ScopedLock lock(m_lock);
    // The timers are killed while the window handle is still valid.
    KillTimer(kPreviewWatchTimer);
    KillTimer(kScanTimer);
    CCustomWnd::OnDestroy();
}

// ---- painting ------------------------------------------------------------------

void CCellPreviewWnd::PaintBackground()
{
    // Nothing is drawn until the buffered background bitmap exists.
    if (!m_bmBack.GetSafeHandle())
        return;
    CBufferedDC dc(this, FALSE);
    CRect client;
    GetClientRect(&client);
    // Fills the area above the control row with the DC's brush, then draws the frame and the
    // buttons over it.
    dc.PatBlt(0, 0, client.Width(), std::max(0, client.Height() - PREVIEW_ROW_HEIGHT), PATCOPY);
    PaintFrame(dc);
    PaintButtons(dc);
}

void CCellPreviewWnd::RepaintPicture()
{
    if (!m_bmBack.GetSafeHandle())
        return;
    CBufferedDC dc(this, FALSE);
    // Clipping keeps the control row untouched, and only the picture rectangle is invalidated.
    dc.IntersectClipRect(&m_rcPicture);
    PaintFrame(dc);
    PaintButtons(dc);
    InvalidateRect(&m_rcPicture, FALSE);
}

void CCellPreviewWnd::PaintFrame(CDC& dc)
{
    bool bValid = false;
    {
        kx::ScopedLock lock(m_lock);
        bValid = m_frame.IsValid();
    }
    // A picture is drawn only when there is a unit and a valid frame. Otherwise the picture area
    // is grey with a centred caption: "no data" without a unit, "no video present" with one.
    if (m_pUnit != nullptr && bValid)
    {
        PaintPicture(dc);
        PaintOverlay(dc);
        return;
    }
    dc.FillSolidRect(&m_rcPicture, RGB(80, 80, 80));
    CFont* pOld = m_captionFont.GetSafeHandle() ? dc.SelectObject(&m_captionFont) : nullptr;
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    CRect rect = m_rcPicture;
    dc.DrawText(m_pUnit == nullptr ? "no data" : "no video present", &rect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    if (pOld != nullptr)
        dc.SelectObject(pOld);
}

void CCellPreviewWnd::PaintPicture(CDC& dc)
{
    // Under the lock, because the player's side writes m_frame.
    kx::ScopedLock lock(m_lock);
    if (!m_yuv.IsValid() || !m_frame.IsValid())
        return;
    const CVideoPicture* pSource = &m_frame;
    // A frame that differs in size from the picture rectangle is first scaled into m_yuv. If
    // scaling fails, nothing is drawn.
    if (m_rgb.GetWidth() != m_frame.GetWidth() || m_rgb.GetHeight() != m_frame.GetHeight())
    {
        if (!m_scaler.Scale(m_frame, m_yuv))
            return;
        pSource = &m_yuv;
    }
    m_rgb.Convert(*pSource);
    ::SetDIBitsToDevice(dc.GetSafeHdc(), m_rcPicture.left, m_rcPicture.top, m_rgb.GetWidth(), m_rgb.GetHeight(), 0, 0,
                        0, m_rgb.GetHeight(), m_rgb.GetData(),
                        reinterpret_cast<const BITMAPINFO*>(&m_rgb.GetBitmapInfo()), DIB_RGB_COLORS);
}

void CCellPreviewWnd::PaintOverlay(CDC& dc)
{
    // The overlay needs the global info setting, a visible overlay and a unit.
    if (!g_bShowPreviewInfo || !m_bOverlayVisible || m_pUnit == nullptr)
        return;
    CFont* pOld = m_captionFont.GetSafeHandle() ? dc.SelectObject(&m_captionFont) : nullptr;
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 128, 0));
    dc.SetTextColor(RGB(255, 255, 255));
    const CVobCell& unit = *m_pUnit;
    const uint64_t nSize = unit.GetEstimatedSize();
    int32_t nDuration = 0;
    if (unit.GetVobuCount() != 0)
    {
        PciPacket first, last;
        unit.GetFirstPci(first);
        unit.GetLastPci(last);
        // The duration is the last PCI's end PTM minus the first PCI's start PTM; a unit without
        // VOBUs shows 0.
        nDuration = int32_t(last.GetVobuEPtm() - first.GetVobuSPtm());
    }
    CRect rect = m_rcPicture;
    dc.DrawText(FormatPreviewInfo(nSize, nDuration, unit.GetFrameRate(), unit.IsModified()), &rect, 0);
    if (!m_bReadOnly)
    {
        // The process has one player: while another preview holds it, its
        // streams are that preview's, and this one tells its own choice.
        CPreviewPlayer* pPlayer = m_bPlayerOpen ? Player() : nullptr;
        const uint64_t nPosition = pPlayer != nullptr ? pPlayer->GetPosition() : 0;
        const WORD wAudio = pPlayer != nullptr ? pPlayer->GetAudioStream() : AudioSelection(m_audio);
        const BYTE nSubpicture =
            pPlayer != nullptr ? pPlayer->GetSubpictureStream() : GetSubpictureSubstreamId(BYTE(m_nSubpicture));
        // the position as the overlay tells it, within the unit's estimated size
        const uint32_t nVobu = FindPreviewVobu(unit, m_stream, std::min(nPosition, nSize), m_stream.GetSize());
        rect = m_rcPicture;
        dc.DrawText(
            FormatPreviewPosition(nPosition, nSize, int(nVobu) + 1, LOBYTE(wAudio), HIBYTE(wAudio), nSubpicture), &rect,
            DT_RIGHT);
    }
    if (pOld != nullptr)
        dc.SelectObject(pOld);
}

void CCellPreviewWnd::PaintButtons(CDC& dc)
{
    const CButtonSegment* pSegment = GetCurrentSegment();
    // Buttons are drawn only when the overlay shows and a segment and group exist.
    if (!m_bOverlayVisible || m_pUnit == nullptr || pSegment == nullptr || m_nCurrentGroup < 0)
        return;
    const CPreviewMapping mapping = GetMapping();
    CFont* pOld = m_captionFont.GetSafeHandle() ? dc.SelectObject(&m_captionFont) : nullptr;
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 0, 0));
    dc.SetTextColor(RGB(255, 255, 255));
    CBrush red(RGB(255, 0, 0));
    CBrush green(RGB(0, 255, 0));
    const uint32_t nButtons = pSegment->GetButtonCount();
    for (uint32_t i = 0; i < nButtons; ++i)
    {
        CRect rect = mapping.ToPicture(pSegment->GetButton(i)->GetGroup(m_nCurrentGroup));
        CString label;
        // Each button gets a red frame and a label counting from 1. The current button also gets
        // green frames one pixel outside and one pixel inside its red frame.
        label.Format(" %d ", int(i + 1));
        CRect text = rect;
        dc.DrawText(label, &text, DT_CENTER | DT_VCENTER | DT_NOCLIP);
        dc.FrameRect(&rect, &red);
        if (int(i) == m_nCurrentButton)
        {
            CRect outer = rect;
            outer.InflateRect(1, 1);
            dc.FrameRect(&outer, &green);
            CRect inner = rect;
            inner.DeflateRect(1, 1);
            dc.FrameRect(&inner, &green);
        }
    }
    const int nMode = g_nButtonLinkPointers;
    // Link markers are drawn only when the global mode is not 0. A link outside the segment, or
    // one without a marker point, is skipped.
    if (nMode != 0 && m_nCurrentButton >= 0 && uint32_t(m_nCurrentButton) < nButtons)
    {
        const CButtonGroupEntry& current = pSegment->GetButton(uint32_t(m_nCurrentButton))->GetGroup(m_nCurrentGroup);
        for (int k = 0; k < BTNDIR_COUNT; ++k)
        {
            const int nLink = current.neighbours[k];
            CPoint point;
            if (nLink < 0 || uint32_t(nLink) >= nButtons ||
                !GetLinkMarkerPoint(pSegment->GetButton(uint32_t(nLink))->GetGroup(m_nCurrentGroup), k, nMode, point))
                continue;
            DrawLinkMarker(dc, mapping.ToPicture(point.x, point.y), k);
        }
    }
    if (pOld != nullptr)
        dc.SelectObject(pOld);
}

void CCellPreviewWnd::Draw(CDC* pDC)
{
    const CButtonSegment* pSegment = GetCurrentSegment();
    if (!m_bOverlayVisible || pSegment == nullptr || m_nHotButton < 0 ||
        uint32_t(m_nHotButton) >= pSegment->GetButtonCount() || m_nCurrentGroup < 0)
        return;
    // Inverts the hot button's rectangle, then inverts a rectangle 5 pixels inside it back,
    // leaving a 5-pixel ring. A 40×20 button keeps a ring around a 30×10 middle. If the inner part
    // is empty, the whole rectangle stays inverted.
    CRect rect = GetMapping().ToPicture(pSegment->GetButton(uint32_t(m_nHotButton))->GetGroup(m_nCurrentGroup));
    pDC->InvertRect(&rect);
    rect.DeflateRect(5, 5);
    if (!rect.IsRectEmpty())
        pDC->InvertRect(&rect);
}

// ---- frame export ----------------------------------------------------------------

bool CCellPreviewWnd::ExportFrame(LPCTSTR lpszPath)
{
    // The lock lives inside the try block, so it is released before any message box. A message
    // appears only when saving failed and SaveBitmapFile hasn't already told the user.
    bool bSaved = false;
    bool bReported = false; // the file could not be made: the user was told so
    try
    {
        kx::ScopedLock lock(m_lock);
        CVideoPicture picture;
        // Copies the frame as an RGB picture of the same size; the export never uses the scaled
        // display picture.
        picture.SetFormat(m_frame.GetWidth(), m_frame.GetHeight(), kPicRgb32, kPicProgressive);
        if (m_frame.IsValid() && picture.IsValid())
        {
            picture.Convert(m_frame);
            bSaved = SaveBitmapFile(picture.GetBitmapInfo().header, picture.GetData(), lpszPath, &bReported);
        }
    }
    catch (const std::exception&)
    {
        bSaved = false;
    }
    if (!bSaved && !bReported)
        AfxMessageBox("Error exporting frame");
    return bSaved;
}

void CCellPreviewWnd::OnExportFrame()
{
    if (m_pUnit == nullptr)
        return;
    // A save dialog that adds ".bmp" when no extension is typed and asks before overwriting a
    // file.
    CFileDialog dialog(FALSE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Bitmap files (*.bmp)|*.bmp|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK)
        ExportFrame(dialog.GetPathName());
}

// ---- edit commands -------------------------------------------------------------

void CCellPreviewWnd::RunEdit(const std::function<bool(CVobCell* pUnit, uint32_t nVobu)>& edit)
{
    // Read-only windows and empty windows run no edits.
    if (m_bReadOnly || m_pUnit == nullptr)
        return;
    // The host may hand the window another unit while the edit's end notice
    // goes round: the edit works on what was shown when it was chosen.
    CVobCell* pUnit = m_pUnit;
    const uint32_t nVobu = uint32_t(GetCurrentVobu());
    // Unlike the strips, the preview leaves the focus where the views' refresh
    // put it.
    RunEditCommand([&] { return edit(pUnit, nVobu); }, "Ops. CCellPreviewWnd edit", PREVIEW_LOCATION);
}

void CCellPreviewWnd::ShowFromStart()
{
    // Reloads the same unit at VOBU 0 and keeps the stream and button choices from GetState.
    if (m_pUnit == nullptr)
        return;
    PreviewState state = GetState();
    state.nVobu = 0;
    SetCell(m_pUnit, &state);
}

void CCellPreviewWnd::OnHideBlock()
{
    // The block edits act on the unit's block and ignore the VOBU.
    RunEdit([](CVobCell* pUnit, uint32_t) { return HideBlock(BlockOfUnit(pUnit)); });
}

void CCellPreviewWnd::OnCutFromHere()
{
    RunEdit([](CVobCell* pUnit, uint32_t nVobu) { return CutFromHere(pUnit, nVobu); });
}

void CCellPreviewWnd::OnCutToHere()
{
    bool bRan = false;
    // bRan holds the edit's result, so the reload from the start follows only a cut that
    // succeeded.
    RunEdit([&](CVobCell* pUnit, uint32_t nVobu) { return bRan = CutToHere(pUnit, nVobu); });
    if (bRan)
        ShowFromStart();
}

void CCellPreviewWnd::OnSplitHere()
{
    RunEdit([](CVobCell* pUnit, uint32_t nVobu) { return SplitHere(pUnit, nVobu); });
}

void CCellPreviewWnd::OnRestoreBlock()
{
    RunEdit([](CVobCell* pUnit, uint32_t) { return RestoreBlock(BlockOfUnit(pUnit)); });
}

void CCellPreviewWnd::OnConvertToStill()
{
    bool bRan = false;
    // Like OnCutToHere, this reloads from the start only when the conversion succeeded.
    RunEdit([&](CVobCell* pUnit, uint32_t nVobu) { return bRan = ConvertToStillHere(pUnit, nVobu); });
    if (bRan)
        ShowFromStart();
}

void CCellPreviewWnd::OnHideButton()
{
    // The segment and button are read before the edit runs; the button is the one chosen by the
    // right click or the last arrow key.
    const int nSegment = m_tabs.GetCurSel();
    const int nButton = m_nMenuButton;
    RunEdit([&](CVobCell* pUnit, uint32_t) { return HideButton(pUnit, nSegment, nButton); });
}

void CCellPreviewWnd::OnBypassMenu()
{
    const int nSegment = m_tabs.GetCurSel();
    const int nButton = m_nMenuButton;
    const int nGroup = m_nCurrentGroup;
    RunEdit([&](CVobCell* pUnit, uint32_t) { return BypassMenu(pUnit, nSegment, nButton, nGroup); });
}

void CCellPreviewWnd::OnShowOriginal()
{
    CAngleBlock* pBlock = BlockOfUnit(m_pUnit);
    // Only a block with exactly one ILVU and a pristine copy of it has an original to show.
    if (pBlock == nullptr || pBlock->GetIlvuCount() != 1 || pBlock->GetPristine(0) == nullptr)
        return;
    // A copy of the imported unit in a block of its own, which the domain
    // does not list: the popup can show it, and nothing reaches the project.
    CAngleBlock original(CVobCell::CopyConstruct(*pBlock->GetPristine(0), nullptr), nullptr, pBlock->GetList());
    // The copied unit is made a child of the local block; the modal dialog returns before that
    // block goes out of scope.
    original.GetIlvu(0)->SetParent(&original);
    const std::vector<CAngleBlock*> blocks = {&original};
    COriginalPreviewDlg dialog(blocks, this, "Original Preview");
    dialog.DoModal();
}

#undef PREVIEW_LOCATION
