// A control bar hosted in a dialog or page that runs a probe at each of its
// command-UI refreshes, to look at its host at that moment.
#pragma once

#include "uitoolkit/docking/ExtControlBar.h"

#include <functional>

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
