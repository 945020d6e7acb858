// The peer of the switch benchmark (kx_switch_bench.sh): a plain MDI program
// of the framework alone, with the framework's test application's menus, a
// tool bar and a status bar, that opens two projects and shows them
// maximised in its maximised main window. Each project's view draws a line
// of text. Run by the benchmark's driver, never as a test.
#include "framework/win/DocTemplate.h"
#include "framework/win/Document.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/StatusBar.h"
#include "framework/win/ToolBar.h"
#include "framework/win/View.h"
#include "framework/win/WinThread.h"
#include "framework/win/Dc.h"
#include "framework/win/testapp/TestAppRes.h"

namespace
{

class CPlainDoc : public CDocument
{
    DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

class CPlainView : public CView
{
    DECLARE_DYNCREATE(CPlainView)
public:
    void OnDraw(CDC* pDC) override { pDC->TextOut(10, 10, "Project " + GetDocument()->GetTitle()); }
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

class CPlainChildFrame : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CPlainChildFrame)
};
IMPLEMENT_DYNCREATE(CPlainChildFrame, CMDIChildWnd)

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};

class CPlainMainFrame : public CMDIFrameWnd
{
public:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CMDIFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!m_wndToolBar.CreateEx(this) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME) ||
            !m_wndStatusBar.Create(this, 0x50008200, AFX_IDW_STATUS_BAR) ||
            !m_wndStatusBar.SetIndicators(kIndicators, 2))
            return -1;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPlainMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class CPlainApp : public CWinApp
{
public:
    CPlainApp() : CWinApp("KxPlainMdi") {}

    BOOL InitInstance() override
    {
        AddDocTemplate(new CMultiDocTemplate(IDR_PROJECTTYPE, RUNTIME_CLASS(CPlainDoc), RUNTIME_CLASS(CPlainChildFrame),
                                             RUNTIME_CLASS(CPlainView)));
        auto* pFrame = new CPlainMainFrame;
        if (!pFrame->LoadFrame(IDR_MAINFRAME))
            return FALSE;
        m_pMainWnd = pFrame;
        pFrame->ShowWindow(SW_SHOWMAXIMIZED);
        pFrame->UpdateWindow();
        OnFileNew();
        OnFileNew();
        if (CMDIChildWnd* pChild = pFrame->MDIGetActive())
            pFrame->MDIMaximize(pChild);
        return TRUE;
    }
};

CPlainApp thePlainApp;

} // namespace
