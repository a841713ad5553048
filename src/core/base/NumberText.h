#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvan {

// Number texts that never depend on the C library's locale (a desktop program's locale may
// write 23.5 as "23,5"): always a point, never a thousands separator.

// As "%.*f": `decimals` digits after the point.
[[nodiscard]] std::string fixedNumberText(double value, int decimals);
// As "%.*g": at most `digits` significant digits.
[[nodiscard]] std::string generalNumberText(double value, int digits);

// A float written as text: blanks around it and one leading sign are allowed; the whole text
// must be the number. A value too small for a float reads as 0; nothing for any other text,
// nor for a value too large for a float.
[[nodiscard]] std::optional<float> parseFloatNumber(std::string_view text);

} // namespace korvan
