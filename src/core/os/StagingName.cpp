/*
 * Makes and recognises staging file names, which are the fixed prefix followed by a random suffix
 * of letters and digits.
 */
#include "os/StagingName.h"

#include <random>

namespace korvan::os {

std::string randomStagingName() {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string name(stagingPrefix);
    for (std::size_t i = 0; i < stagingSuffixLength; ++i)
        name += letters[pick(device)];
    return name;
}

bool isStagingName(std::string_view name) {
    // Checks only the length and the prefix, not which characters the suffix holds.
    return name.size() == stagingPrefix.size() + stagingSuffixLength && name.starts_with(stagingPrefix);
}

} // namespace korvan::os
