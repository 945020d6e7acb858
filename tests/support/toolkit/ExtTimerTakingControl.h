// A toolkit control whose derived class takes timers in its own message
// map, as a program's control may: every timer reaches it first; it stops
// its own timer once seen and hands the others on to the control, the
// hover timer too unless told to keep it.
#pragma once

#include "framework/win/AfxWin.h"

#include <set>

template <class TControl>
class CExtTimerTakingControl : public TControl
{
public:
    static constexpr UINT_PTR kOwnTimerID = 7;
    UINT_PTR m_nHoverTimerToKeep = 0; // 0: hand every timer on
    std::set<UINT_PTR> m_seen;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        m_seen.insert(nIDEvent);
        if (nIDEvent == kOwnTimerID)
            this->KillTimer(kOwnTimerID);
        else if (nIDEvent != m_nHoverTimerToKeep)
            TControl::OnTimer(nIDEvent);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_TEMPLATE_MESSAGE_MAP(CExtTimerTakingControl, TControl, TControl)
ON_WM_TIMER()
END_MESSAGE_MAP()
