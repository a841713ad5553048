/*
 * Converts a moment to local calendar time using localtime_s.
 */
#include "os/Clock.h"

#include <ctime>

namespace korvan::os {

std::tm localTimeOf(std::time_t moment) {
    std::tm local{};
    ::localtime_s(&local, &moment);
    return local;
}

} // namespace korvan::os
