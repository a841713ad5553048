#pragma once

#include <chrono>
#include <cstddef>

namespace korvan::os {

using SteadyClock = std::chrono::steady_clock;

// Whole milliseconds from `now` until `deadline`: 0 once it has passed, and never more than an
// int holds, so that the answer can go straight to a system call's wait.
[[nodiscard]] int millisecondsLeft(SteadyClock::time_point deadline, SteadyClock::time_point now);

// A point a number of milliseconds after its making, that the receive and write loops count
// their waits down to.
class Deadline {
public:
    explicit Deadline(int milliseconds) : at_(SteadyClock::now() + std::chrono::milliseconds(milliseconds)) {}
    [[nodiscard]] int remainingMs() const { return millisecondsLeft(at_, SteadyClock::now()); }

private:
    SteadyClock::time_point at_;
};

// How long a serial read waits for its next bytes: up to the whole time left for the first,
// and no longer than the pause allowed between bytes once the answer has begun.
[[nodiscard]] int nextByteWaitMs(std::size_t received, int intervalMs, int remainingMs);

} // namespace korvan::os
