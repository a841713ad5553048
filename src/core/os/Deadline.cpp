/*
 * Converts the steady-clock time left into whole milliseconds for waits, and picks a serial read's
 * next wait.
 */
#include "os/Deadline.h"

#include <algorithm>
#include <limits>

namespace korvan::os {

int millisecondsLeft(SteadyClock::time_point deadline, SteadyClock::time_point now) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (left <= 0)
        return 0;
    // Clamped so that a distant deadline still fits the int a wait takes.
    return static_cast<int>(std::min<decltype(left)>(left, std::numeric_limits<int>::max()));
}

int nextByteWaitMs(std::size_t received, int intervalMs, int remainingMs) {
    // With nothing received and 900 ms left the wait is 900; once bytes arrived, a 50 ms interval
    // gives 50.
    return received == 0 ? remainingMs : std::min(intervalMs, remainingMs);
}

} // namespace korvan::os
