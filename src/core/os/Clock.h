#pragma once

#include <ctime>
#include <string>

namespace korvan::os {

// The local time now as "YYYY-MM-DD hh:mm:ss".
[[nodiscard]] std::string localDateTimeText();

// The calendar time of a moment in the local time zone.
[[nodiscard]] std::tm localTimeOf(std::time_t moment);

} // namespace korvan::os
