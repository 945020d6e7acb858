#include "DvdGui/source/LogCtrl.h"

#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Resource.h"
#include "framework/win/MessageBox.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{

// Rich edit takes the WM_USER range for its own messages.
const UINT WM_LOG_DRAIN = WM_APP + 0x120;

const COLORREF kErrorColor = RGB(200, 0, 0);
const COLORREF kWarningColor = RGB(255, 128, 0);
const COLORREF kTextColor = RGB(0, 0, 0);

} // namespace

BEGIN_MESSAGE_MAP(CLogCtrl, CRichEditCtrl)
ON_WM_CREATE()
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_COMMAND(ID_LOG_COPY, CopyLog)
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_LOG_CLEAR, ClearLog)
ON_WM_SIZE()
ON_MESSAGE(WM_LOG_DRAIN, OnDrainPending)
END_MESSAGE_MAP()

CLogCtrl::CLogCtrl(int nMaxLines) : m_nMaxLines(nMaxLines)
{
    // Others may read the log while it is written, but not write it: a
    // second program started in the same folder finds the file taken and
    // writes none, rather than emptying the log of the first. The file is
    // emptied only once it is held.
    kx::FileOpenOptions options;
    options.access = kx::kFileWrite;
    options.disposition = kx::FileDisposition::OpenAlways;
    if (m_logFile.Open("kestrelux.log", options) && !m_logFile.SetEndOfFile())
        m_logFile.Close();
}

CLogCtrl::~CLogCtrl() = default;

BOOL CLogCtrl::Create(CWnd* pParentWnd, UINT nID, const RECT& rect, DWORD dwStyle)
{
    return CRichEditCtrl::Create(dwStyle, rect, pParentWnd, nID);
}

BOOL CLogCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CRichEditCtrl::PreCreateWindow(cs))
        return FALSE;
    cs.style &= ~WS_BORDER;
    return TRUE;
}

BOOL CLogCtrl::PreTranslateMessage(MSG* pMsg)
{
    // ahead of the frame's accelerators: Ctrl+C copies the whole log when
    // nothing is selected
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && ::GetKeyState(VK_CONTROL) < 0)
    {
        CopyLog();
        return TRUE;
    }
    return CRichEditCtrl::PreTranslateMessage(pMsg);
}

int CLogCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CRichEditCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    InitFormat();
    // texts reported before the window existed
    CSingleLock lock(&m_lock, TRUE);
    if (!m_pending.empty())
        m_bDrainPosted = PostMessage(WM_LOG_DRAIN) != FALSE;
    return 0;
}

void CLogCtrl::InitFormat()
{
    PARAFORMAT pf = {};
    pf.cbSize = sizeof(pf);
    pf.dwMask = PFM_TABSTOPS;
    pf.cTabCount = MAX_TAB_STOPS;
    for (int i = 0; i < MAX_TAB_STOPS; ++i)
        pf.rgxTabs[i] = (i + 1) * 1440 / 5;
    SetParaFormat(pf);

    LOGFONTA lf = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    CHARFORMATA cf = {};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE | CFM_COLOR |
                CFM_FACE | CFM_CHARSET;
    cf.yHeight = 150;
    cf.crTextColor = kTextColor;
    cf.bCharSet = lf.lfCharSet;
    cf.bPitchAndFamily = lf.lfPitchAndFamily;
    std::strncpy(cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    SetDefaultCharFormat(cf);
    SetWordCharFormat(cf);

    SetBackgroundColor(FALSE, RGB(255, 255, 255));
    const long nEnd = GetTextLength();
    SetSel(nEnd, nEnd);
}

bool CLogCtrl::OnWindowThread() const
{
    return m_hWnd != nullptr && ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId();
}

void CLogCtrl::QueueLocked(LPCSTR pszText, COLORREF crColor, bool bBold)
{
    m_pending.push_back(PendingText{pszText, crColor, bBold});
    // one post per batch; the window's own thread drains right after
    if (!m_bDrainPosted && m_hWnd != nullptr && !OnWindowThread())
        m_bDrainPosted = ::PostMessageA(m_hWnd, WM_LOG_DRAIN, 0, 0) != FALSE;
}

void CLogCtrl::WriteFileLineLocked(const char* text, const char* location)
{
    if (!m_logFile.IsOpen())
        return;
    std::string line = text != nullptr ? text : "";
    if (location != nullptr)
        line += std::string(" (") + location + ")";
    line += '\n';
    // a text file of this system: every line break a carriage return and a
    // line feed
    std::string written;
    written.reserve(line.size() + 2);
    for (char c : line)
    {
        if (c == '\n')
            written += '\r';
        written += c;
    }
    // one system write: the line is in the file when the sink call returns
    m_logFile.Write(written.data(), written.size());
}

void CLogCtrl::AppendText(LPCSTR pszText, COLORREF crColor, bool bBold)
{
    if (pszText == nullptr)
        return;
    {
        CSingleLock lock(&m_lock, TRUE);
        QueueLocked(pszText, crColor, bBold);
    }
    if (OnWindowThread())
        DrainPending();
}

void CLogCtrl::ReportMessage(int kind, const char* text, const char* location, COLORREF crColor)
{
    {
        CSingleLock lock(&m_lock, TRUE);
        const bool bInfo = kind == CDvdLogEntry::kInformation;
        WriteFileLineLocked(text, bInfo ? nullptr : location);
        if (text != nullptr)
            QueueLocked(text, crColor, false);
        if (!bInfo && location != nullptr)
        {
            CString where;
            where.Format(" (%s)", location);
            QueueLocked(where, kTextColor, false);
        }
        QueueLocked("\r\n", kTextColor, false);
        switch (kind)
        {
        case CDvdLogEntry::kError: CDvdLog::ReportError(text, location); break;
        case CDvdLogEntry::kWarning: CDvdLog::ReportWarning(text, location); break;
        default: CDvdLog::ReportInfo(text, location); break;
        }
    }
    if (OnWindowThread())
        DrainPending();
}

void CLogCtrl::ReportError(const char* text, const char* location)
{
    ReportMessage(CDvdLogEntry::kError, text, location, kErrorColor);
}

void CLogCtrl::ReportWarning(const char* text, const char* location)
{
    ReportMessage(CDvdLogEntry::kWarning, text, location, kWarningColor);
}

void CLogCtrl::ReportInfo(const char* text, const char* location)
{
    ReportMessage(CDvdLogEntry::kInformation, text, location, kTextColor);
}

void CLogCtrl::ReportCancel()
{
    {
        CSingleLock lock(&m_lock, TRUE);
        WriteFileLineLocked("Operation canceled", nullptr);
        QueueLocked("Operation canceled.\r\n", kTextColor, true);
        CDvdLog::ReportCancel();
    }
    if (OnWindowThread())
        DrainPending();
}

void CLogCtrl::ClearError()
{
    CSingleLock lock(&m_lock, TRUE);
    CDvdLog::ClearError();
}

void CLogCtrl::Finish()
{
    ShowSummary(true);
}

void CLogCtrl::ShowSummary(bool bShowBox)
{
    if (OnWindowThread())
        DrainPending();
    // The thumbnail thread may be adding an entry right now; it never waits
    // for the lock while the box is open.
    bool bProblems;
    {
        CSingleLock lock(&m_lock, TRUE);
        bProblems = HasError() || HasWarning();
    }
    if (bShowBox && bProblems)
        AfxMessageBox("There were problems performing the operation. Please examine the log for details.", MB_OK);
    CSingleLock lock(&m_lock, TRUE);
    CDvdLog::Finish();
}

LRESULT CLogCtrl::OnDrainPending(WPARAM, LPARAM)
{
    DrainPending();
    return 0;
}

void CLogCtrl::DrainPending()
{
    if (m_bDraining || m_hWnd == nullptr)
        return;
    m_bDraining = true;
    for (;;)
    {
        std::deque<PendingText> batch;
        {
            CSingleLock lock(&m_lock, TRUE);
            batch.swap(m_pending);
            m_bDrainPosted = false;
        }
        if (batch.empty())
            break;
        // Texts drained together are shown with the redrawing off around
        // all of them: each switch back on lays the whole pane out again.
        m_bBatch = batch.size() > 1;
        if (m_bBatch)
            SetRedraw(FALSE);
        for (const PendingText& item : batch)
            ShowText(item);
        if (m_bBatch)
        {
            SetRedraw(TRUE);
            Invalidate(TRUE);
        }
        m_bBatch = false;
    }
    m_bDraining = false;
}

void CLogCtrl::ShowText(const PendingText& item)
{
    if (!m_bBatch)
        SetRedraw(FALSE);
    const int nFirstVisible = GetFirstVisibleLine();
    CHARRANGE before;
    GetSel(before);

    const long nLength = GetTextLength();
    SetSel(nLength, nLength);
    CHARRANGE end;
    GetSel(end);
    // the caret at the end with nothing selected: the pane follows the text
    const bool bFollow = before.cpMin == end.cpMin && before.cpMax == end.cpMax;

    ReplaceSel(item.text);
    CHARRANGE inserted;
    GetSel(inserted);
    SetSel(end.cpMin, inserted.cpMax);
    CHARFORMATA cf = {};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects = item.bold ? CFE_BOLD : 0;
    cf.crTextColor = item.color;
    SetSelectionCharFormat(cf);

    if (!bFollow)
    {
        SetSel(before);
        LineScroll(nFirstVisible - GetFirstVisibleLine());
    }

    if (m_nMaxLines > 0 && GetLineCount() > m_nMaxLines)
    {
        const long nCut = LineIndex(1);
        CHARRANGE sel;
        GetSel(sel);
        // a selection within the first line goes with it, to the start
        sel.cpMin = sel.cpMin > nCut ? sel.cpMin - nCut : 0;
        sel.cpMax = sel.cpMax > nCut ? sel.cpMax - nCut : 0;
        SetSel(0, nCut);
        ReplaceSel("");
        SetSel(sel);
    }

    if (bFollow)
    {
        const long nEnd = GetTextLength();
        SetSel(nEnd, nEnd);
        SendMessage(EM_SCROLLCARET);
    }
    if (!m_bBatch)
    {
        SetRedraw(TRUE);
        Invalidate(TRUE);
    }
}

void CLogCtrl::OnSize(UINT nType, int cx, int cy)
{
    CRichEditCtrl::OnSize(nType, cx, cy);
    // Texts that came while the pane was hidden scrolled it for the size it
    // had then, and Wine's rich edit keeps that place when it grows, past
    // the end of the text and right of the caret: a pane that follows the
    // text shows its end at the size it has now.
    CHARRANGE sel;
    GetSel(sel);
    const int nLast = LineIndex(GetLineCount() - 1);
    const long nEnd = nLast + LineLength(nLast);
    if (cx <= 0 || cy <= 0 || sel.cpMin != nEnd || sel.cpMax != nEnd)
        return;
    SendMessage(WM_VSCROLL, SB_BOTTOM);
    SendMessage(EM_SCROLLCARET);
}

void CLogCtrl::CopyLog()
{
    CHARRANGE sel;
    GetSel(sel);
    if (sel.cpMin != sel.cpMax)
    {
        Copy();
        return;
    }
    SetSel(0, -1);
    Copy();
    SetSel(0, 0);
}

void CLogCtrl::ClearLog()
{
    SetSel(0, -1);
    SetReadOnly(FALSE);
    Clear();
    SetReadOnly(TRUE);
}

void CLogCtrl::OnRButtonUp(UINT nFlags, CPoint point)
{
    CRichEditCtrl::OnRButtonUp(nFlags, point);
    ClientToScreen(&point);
    ShowContextMenu(point);
}

void CLogCtrl::OnContextMenu(CWnd*, CPoint point)
{
    // A right click opened its menu on the release; the keyboard's request
    // (no point) opens it where the selection starts, when that is in sight.
    if (point.x != -1 || point.y != -1)
    {
        Default();
        return;
    }
    CHARRANGE sel;
    GetSel(sel);
    CRect rcClient;
    GetClientRect(&rcClient);
    POINTL ptChar = {rcClient.left, rcClient.top};
    SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&ptChar), sel.cpMin);
    point = CPoint(ptChar.x, ptChar.y);
    if (!rcClient.PtInRect(point))
        point = rcClient.TopLeft();
    ClientToScreen(&point);
    ShowContextMenu(point);
}

void CLogCtrl::ShowContextMenu(CPoint ptScreen)
{
    CExtPopupMenuWnd* pMenu = new CExtPopupMenuWnd;
    pMenu->CreatePopupMenu(m_hWnd);
    AddPopupMenuItem(*pMenu, ID_LOG_COPY, "&Copy Log to Clipboard", "Ctrl+C", true, false);
    AddPopupMenuItem(*pMenu, ID_LOG_CLEAR, "&Clear Log", nullptr, true, false);
    // the tracker owns the menu from here on, whatever the outcome
    pMenu->TrackPopupMenu(0, ptScreen.x, ptScreen.y);
}

void CLogCtrl::OnEditCopy()
{
    CHARRANGE sel;
    GetSel(sel);
    if (sel.cpMin != sel.cpMax)
        Copy();
}

void CLogCtrl::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    CHARRANGE sel;
    GetSel(sel);
    pCmdUI->Enable(sel.cpMin != sel.cpMax);
}
