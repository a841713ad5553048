#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan::os {

// A save writes the new contents into a staging file beside the target, then renames it over
// the target. The staging file's name is this prefix and a random suffix, so that what a
// killed save left behind can be recognised and removed.
inline constexpr std::string_view stagingPrefix = ".korvan-save-";
inline constexpr std::size_t stagingSuffixLength = 6;

// The prefix and six random letters or digits.
[[nodiscard]] std::string randomStagingName();

// Whether `name` has the form randomStagingName() gives.
[[nodiscard]] bool isStagingName(std::string_view name);

} // namespace korvan::os
