// The toolkit's resizable dialog: the anchor layer over the resizable-window
// layer over the dialog base, with the size gripper shown. Application
// dialogs derive from it and anchor their controls in OnInitDialog.
#pragma once

#include "uitoolkit/commands/ExtResDlg.h"
#include "uitoolkit/controls/ExtResizableWnd.h"

#include <functional>

// The life of a dialog or page that may host control bars: once a message
// that lets idle processing run has been handled, the hosted bars' command
// UI is refreshed, never re-entered and never after WM_DESTROY.
class CExtHostedBarsIdleUpdate
{
public:
    CExtHostedBarsIdleUpdate() : m_bWindowAlive(false), m_bInIdleUpdate(false) {}
    void OnAttached() { m_bWindowAlive = true; }
    LRESULT Process(CWnd* pHost, UINT message, const std::function<LRESULT()>& process);

private:
    bool m_bWindowAlive : 1;
    bool m_bInIdleUpdate : 1;
};

class CExtResizableDialog : public CExtWA<CExtWS<CExtResDlg, 301>>
{
    DECLARE_DYNCREATE(CExtResizableDialog)
public:
    CExtResizableDialog();
    explicit CExtResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CExtResizableDialog() override;

    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Inside a control bar the bar sees the keys first (Tab excepted), then
    // the bars the dialog hosts.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // A dialog living inside another window is never ended by its buttons.
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    CExtHostedBarsIdleUpdate m_hostedBars;
};
