// When a progress window that takes every position of an operation asks the
// system for its messages.
#include "DvdGui/core/PumpSchedule.h"

#include <gtest/gtest.h>

namespace
{

TEST(PumpSchedule, DueAtTheFirstPositionAtEveryNewPercentageAndOnceAnInterval)
{
    ASSERT_EQ(CPumpSchedule::kIntervalMs, 50u);
    // a clock of 1000 ticks a second: ticks are milliseconds
    CPumpSchedule schedule(1000);
    const struct
    {
        uint64_t now;
        int percent;
        bool due;
    } steps[] = {
        {5000, 0, true},  // the first position
        {5000, 0, false}, //
        {5049, 0, false}, // within the interval
        {5050, 0, true},  // the interval passed since the last pump
        {5051, 1, true},  // a new percentage, at once
        {5052, 1, false}, //
        {5060, 0, true},  // a percentage that goes back is new too
        {5109, 0, false}, //
        {5300, 0, true},  // long after: due at once
        {5301, 0, false}, //
        {4000, 0, true},  // a clock that went back
        {4001, 0, false}, //
    };
    for (const auto& s : steps)
        EXPECT_EQ(schedule.IsDue(s.now, s.percent), s.due) << "at " << s.now << " with " << s.percent << "%";
}

TEST(PumpSchedule, PositionsInATightLoopAskAtMostOnceAnInterval)
{
    CPumpSchedule schedule(1000000); // microseconds
    int nDue = 0;
    // a position every microsecond for a second, the percentage unchanged
    for (uint64_t t = 0; t <= 1000000; ++t)
        nDue += schedule.IsDue(t, 7);
    EXPECT_EQ(nDue, 1000 / int(CPumpSchedule::kIntervalMs) + 1);
}

TEST(PumpSchedule, WithoutAClockEveryPositionIsDue)
{
    CPumpSchedule schedule(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(schedule.IsDue(0, 3));
}

} // namespace
