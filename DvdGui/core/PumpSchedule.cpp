#include "DvdGui/core/PumpSchedule.h"

CPumpSchedule::CPumpSchedule(uint64_t nFrequency) : m_nInterval(nFrequency * kIntervalMs / 1000)
{
}

bool CPumpSchedule::IsDue(uint64_t nNow, int nPercent)
{
    // A clock that went back (or none at all) makes the messages due rather
    // than leaving them waiting.
    const bool bDue = !m_bPumped || nPercent != m_nPercentPumped || m_nInterval == 0 || nNow < m_nLastPump ||
                      nNow - m_nLastPump >= m_nInterval;
    if (bDue)
    {
        m_bPumped = true;
        m_nLastPump = nNow;
        m_nPercentPumped = nPercent;
    }
    return bDue;
}
