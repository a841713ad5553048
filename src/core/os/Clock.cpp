/*
 * Formats the current local time as zero-padded date and time text, with localTimeOf doing the
 * time-zone conversion.
 */
#include "os/Clock.h"

#include <cstdio>
#include <ctime>

namespace korvan::os {

std::string localDateTimeText() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = localTimeOf(now);
    char text[80];
    // tm counts years from 1900 and months from 0, hence the additions.
    std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace korvan::os
