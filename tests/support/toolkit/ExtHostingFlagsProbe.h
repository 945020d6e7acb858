// A resizable dialog or page that reads the flags of its hosting layer:
// whether its window lives (also inside its own WM_DESTROY handler) and
// whether the bars it hosts are being refreshed; and what a bar it hosts
// sees of the latter.
#pragma once

#include "framework/win/AfxMsg.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/docking/ExtControlBar.h"

#include <functional>
#include <vector>

template <class THost>
class CExtHostingFlagsProbe : public THost
{
public:
    using THost::THost;
    bool WindowAlive() const { return this->m_bWindowAlive; }
    bool InIdleUpdate() const { return this->m_bInIdleUpdate; }
    std::vector<bool> m_aliveInOnDestroy;

protected:
    afx_msg void OnDestroy()
    {
        m_aliveInOnDestroy.push_back(this->m_bWindowAlive);
        THost::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_TEMPLATE_MESSAGE_MAP(CExtHostingFlagsProbe, THost, THost)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// A control bar that runs a probe at each of its command-UI refreshes.
class CExtHostedProbeBar : public CExtControlBar
{
public:
    std::function<void()> m_probe;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override
    {
        if (m_probe)
            m_probe();
    }
};

// Hosts a bar in the window and sends it a message after which idle
// processing may run: the refresh flag as the bar saw it at each refresh.
template <class THost>
std::vector<bool> ExtRefreshFlagsSeenByAHostedBar(CWinApp& app, CExtHostingFlagsProbe<THost>& host)
{
    CExtHostedProbeBar bar;
    std::vector<bool> seen;
    if (!bar.Create("hosted", &host, AFX_IDW_CONTROLBAR_FIRST + 42, WS_CHILD | WS_VISIBLE))
        return seen;
    bar.m_probe = [&]() { seen.push_back(host.InIdleUpdate()); };
    app.m_msgCur = {};
    app.m_msgCur.message = WM_NULL;
    host.SendMessage(WM_NULL);
    bar.m_probe = nullptr;
    app.m_msgCur = {};
    bar.DestroyWindow();
    return seen;
}
