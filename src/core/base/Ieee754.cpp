/*
 * Converts floats to and from the four big-endian bytes of their IEEE 754 bit pattern, and prints
 * them through the locale-independent number texts.
 */
#include "base/Ieee754.h"

#include "base/NumberText.h"

#include <bit>

namespace korvan {

std::array<std::uint8_t, 4> floatToBytes(float value) {
    const auto pattern = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(pattern >> 24), static_cast<std::uint8_t>(pattern >> 16),
            static_cast<std::uint8_t>(pattern >> 8), static_cast<std::uint8_t>(pattern)};
}

float floatFromBytes(std::span<const std::uint8_t> bytes) {
    std::uint32_t pattern = 0;
    for (std::size_t i = 0; i < 4; ++i)
        pattern = (pattern << 8) | (i < bytes.size() ? bytes[i] : 0u);
    return std::bit_cast<float>(pattern);
}

std::string fixedFloatText(float value) {
    return fixedNumberText(static_cast<double>(value), 6);
}

std::string shortFloatText(float value) {
    return generalNumberText(static_cast<double>(value), 6);
}

} // namespace korvan
