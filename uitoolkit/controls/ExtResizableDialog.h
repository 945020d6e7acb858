// The toolkit's resizable dialog: the anchor layer over the resizable-window
// layer over the dialog base, with the size gripper shown. Application
// dialogs derive from it and anchor their controls in OnInitDialog.
#pragma once

#include "uitoolkit/commands/ExtResDlg.h"
#include "uitoolkit/controls/ExtResizableWnd.h"

// Whether the message the thread handles now lets idle processing run.
bool ExtIsIdleMessageNow();
// The command UI of the control bars that are direct children of pHost.
void ExtUpdateHostedBarsCmdUI(CWnd* pHost);

// The life of a dialog or page that may host control bars: once a message
// that lets idle processing run has been handled, the hosted bars' command
// UI is refreshed, never re-entered and never after WM_DESTROY. The host
// keeps the two flags this works on (m_bWindowAlive, m_bInIdleUpdate), so
// that classes derived from it can read them.
template <class THost, class TProcess>
LRESULT ExtProcessHostingBars(THost* pHost, UINT message, const TProcess& process)
{
    if (message == WM_DESTROY)
        pHost->m_bWindowAlive = false;
    const bool bIdle = pHost->m_bWindowAlive && ExtIsIdleMessageNow();
    const HWND hWnd = pHost->m_hWnd;
    const LRESULT lResult = process();
    // the message may have destroyed the window together with its object
    if (!bIdle || !::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != pHost || pHost->m_bInIdleUpdate)
        return lResult;
    pHost->m_bInIdleUpdate = true;
    ExtUpdateHostedBarsCmdUI(pHost);
    pHost->m_bInIdleUpdate = false;
    return lResult;
}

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

    template <class THost, class TProcess>
    friend LRESULT ExtProcessHostingBars(THost* pHost, UINT message, const TProcess& process);

    // from the window's attachment to WM_DESTROY
    bool m_bWindowAlive : 1;
    // while the hosted bars' command UI is being refreshed
    bool m_bInIdleUpdate : 1;
};
