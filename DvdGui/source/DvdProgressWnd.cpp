#include "DvdGui/source/DvdProgressWnd.h"

#include "DvdGui/core/ProgressPercent.h"

void CDvdProgressWnd::SetText(const char* text)
{
    m_strText = text != nullptr ? text : "";
    SetStatus(m_strText);
}

void CDvdProgressWnd::SetRange(uint64_t total)
{
    m_nTotal = total;
    m_nPosition = 0;
    CProgressDlg::SetRange(0, 100, 1);
}

void CDvdProgressWnd::Advance(uint64_t delta)
{
    m_nPosition += delta;
    ShowPosition();
}

void CDvdProgressWnd::SetPosition(uint64_t position)
{
    m_nPosition = position;
    ShowPosition();
}

void CDvdProgressWnd::ShowPosition()
{
    // The engine reports every sector it copies: the bar and the caption are
    // set when their percentage changes, the queue looked at then and at
    // most once an interval (see CPumpSchedule).
    const int nPercent = ProgressPercent(m_nPosition, m_nTotal);
    if (m_pumps.IsDue(kx::MonotonicTicks(), nPercent))
    {
        SetPos(nPercent);
        PumpMessages(true);
    }
}
