/*
 * Converts a moment into local calendar fields with localtime_r.
 */
#include "os/Clock.h"

#include <ctime>

namespace korvan::os {

std::tm localTimeOf(std::time_t moment) {
    std::tm local{};
    ::localtime_r(&moment, &local);
    return local;
}

} // namespace korvan::os
