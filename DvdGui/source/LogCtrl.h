// The log pane: a read-only rich edit that is also the engine's log sink.
// Each message shows in the pane in the colour of its kind and goes as one
// line to "kestrelux.log" in the current folder, emptied at every start
// unless another program is writing it (this one then writes no file).
//
// Reports may come from any thread; only the thread that created the window
// touches the control. A report writes its file line and record entry under
// the lock, queues the pane text and, off that thread, posts the pane a
// message; the window's thread drains the queue in order before each report
// or append of its own, so texts show in the order they were reported. No
// window message is sent while the lock is held, so a worker never waits for
// the window's thread while holding it.
#pragma once

#include "Shared/platform/PlatformFile.h"
#include "Shared/source/DvdLog.h"
#include "framework/core/CCriticalSection.h"
#include "framework/win/AfxWin.h"
#include "framework/win/Controls.h"

#include <deque>

class CLogCtrl : public CRichEditCtrl, public CDvdLog
{
public:
    // nMaxLines of 0 or less: no limit. The main frame passes 400.
    explicit CLogCtrl(int nMaxLines);
    ~CLogCtrl() override;

    BOOL Create(CWnd* pParentWnd, UINT nID, const RECT& rect, DWORD dwStyle);

    // Pane only: the commands write their section headings with it.
    void AppendText(LPCSTR pszText, COLORREF crColor, bool bBold);
    // Ends an operation's record: with bShowBox, errors or warnings since the
    // last summary bring up one message box.
    void ShowSummary(bool bShowBox);

    void Finish() override;
    void ReportCancel() override;
    void ReportError(const char* text, const char* location) override;
    void ReportWarning(const char* text, const char* location) override;
    void ReportInfo(const char* text, const char* location) override;
    void ClearError() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void CopyLog();
    void ClearLog();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnEditCopy();
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnDrainPending(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ShowContextMenu(CPoint ptScreen);
    struct PendingText
    {
        CString text;
        COLORREF color;
        bool bold;
    };

    void InitFormat();
    // Under the lock: queue a pane text; a post is made once per batch.
    void QueueLocked(LPCSTR pszText, COLORREF crColor, bool bBold);
    void WriteFileLineLocked(const char* text, const char* location);
    void ReportMessage(int kind, const char* text, const char* location, COLORREF crColor);
    bool OnWindowThread() const;
    // Window thread only: shows every queued text.
    void DrainPending();
    // One text at the end of the pane in its format; with the line limit
    // passed, the first line goes.
    void ShowText(const PendingText& item);

    kx::PlatformFile m_logFile;
    int m_nMaxLines;
    CCriticalSection m_lock;
    std::deque<PendingText> m_pending;
    bool m_bDrainPosted = false;
    bool m_bDraining = false;
    // Several texts are being shown together: the drain switches the
    // redrawing off and on around them.
    bool m_bBatch = false;
};
