// When the progress window of an operation that keeps the GUI thread shows
// the operation's position and asks the system for its messages. The engine
// reports a position for every sector it copies; a message to the bar and a
// look at the queue for each are calls into the system, under Wine round
// trips to its server (some 80 µs for the focus check and the peek alone),
// and would cost the export many times its copying. Due whenever the
// percentage shown changes, so that the bar and the caption follow it at
// once, and otherwise at most once an interval, so that the window still
// answers Cancel, Pause and Escape within a tenth of a second; the clock it
// is given is one whose reading costs no such call.
#pragma once

#include <cstdint>

class CPumpSchedule
{
public:
    static constexpr uint32_t kIntervalMs = 50;

    // nFrequency: the clock's ticks per second; 0 (no clock to read) makes
    // every position due.
    explicit CPumpSchedule(uint64_t nFrequency);

    // Whether the position and the messages are due at the clock reading
    // nNow for a position of nPercent: the first time, when the percentage
    // differs from the one of the last pump, or when the interval has passed
    // since it. A due answer counts as the pump.
    bool IsDue(uint64_t nNow, int nPercent);

private:
    uint64_t m_nInterval;
    uint64_t m_nLastPump = 0;
    int m_nPercentPumped = 0;
    bool m_bPumped = false;
};
