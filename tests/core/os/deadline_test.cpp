/*
 * Checks the time helpers: millisecondsLeft turns the gap between a deadline and now into whole
 * milliseconds, clamped to zero below and to the int range above; Deadline reports what is left of
 * a span given in milliseconds; and nextByteWaitMs picks how long a read may wait for its next
 * byte.
 */
#include "os/Deadline.h"

#include <gtest/gtest.h>
#include <limits>

namespace korvan {
namespace {

using namespace std::chrono_literals;

TEST(Deadline, MillisecondsLeftCountDownToZeroAndFitAnInt) {
    // A default time point is enough, since only the distance from now to the deadline is looked
    // at.
    const os::SteadyClock::time_point now{};
    struct Case {
        os::SteadyClock::duration ahead;
        int left;
    };
    // The hundred-year case is about 3.15e12 ms, far past the largest int, so it must come back
    // clamped to its maximum rather than wrapped.
    const Case cases[] = {
        {1500ms, 1500}, {1ms, 1},
        {999us, 0}, // less than a whole millisecond is nothing left to wait
        {0ms, 0},       {-1ms, 0},
        {-10s, 0},      {std::chrono::hours(24 * 365 * 100), std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::millisecondsLeft(now + c.ahead, now), c.left)
            << std::chrono::duration_cast<std::chrono::microseconds>(c.ahead).count() << " us ahead";
}

TEST(Deadline, ADeadlineNeverReportsMoreThanItWasGivenNorLessThanZero) {
    const os::Deadline soon(200);
    // Time passes between construction and this call, so only the bounds are checked, not an exact
    // value.
    const int left = soon.remainingMs();
    EXPECT_LE(left, 200);
    EXPECT_GE(left, 0);
    EXPECT_EQ(os::Deadline(0).remainingMs(), 0);
    EXPECT_EQ(os::Deadline(-50).remainingMs(), 0);
}

TEST(Deadline, TheFirstByteMayTakeTheWholeTimeAndLaterOnesOnlyTheInterval) {
    struct Case {
        std::size_t received;
        int intervalMs;
        int remainingMs;
        int wait;
    };
    // Once a byte has come, the wait is the smaller of interval and time left: 20 of 1000 gives
    // 20, 20 of 7 gives 7, and an interval of 0 gives 0.
    const Case cases[] = {
        {0, 20, 1000, 1000},                    // nothing yet: the whole time left
        {0, 20, 0, 0},       {1, 20, 1000, 20}, // the answer has begun: the pause allowed between bytes
        {5, 20, 7, 7},                          // but never beyond the deadline
        {5, 0, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::nextByteWaitMs(c.received, c.intervalMs, c.remainingMs), c.wait)
            << c.received << " received, interval " << c.intervalMs << ", " << c.remainingMs << " left";
}

} // namespace
} // namespace korvan
