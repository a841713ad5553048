/*
 * Measures the process's age in milliseconds from its creation time, or returns -1 when the
 * process times cannot be read.
 */
#include "os/ProcessStart.h"

#include <windows.h>

namespace korvan::os {

long long millisecondsSinceProcessStart() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    };
    // FILETIME counts 100 ns ticks, so 25,000,000 ticks become 2500 ms.
    return (ticks(now) - ticks(created)) / 10'000; // 100 ns ticks
}

} // namespace korvan::os
