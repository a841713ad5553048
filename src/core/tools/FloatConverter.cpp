/*
 * Converts typed text to a float, and a float to and from hexadecimal byte text; hex input must
 * give exactly four bytes, and input that does not parse shows a message through the prompt and
 * answers nothing.
 */
#include "tools/FloatConverter.h"

#include "base/HexByteText.h"
#include "base/Ieee754.h"
#include "base/NumberText.h"
#include "base/Prompt.h"

namespace korvan {

std::optional<float> parseFloatText(std::string_view text, Prompt& prompt) {
    const std::optional<float> value = parseFloatNumber(text);
    if (!value)
        prompt.message("Enter a number.");
    return value;
}

std::string floatToHexText(float value) {
    return hexByteText(floatToBytes(value));
}

std::optional<float> hexTextToFloat(std::string_view hex, Prompt& prompt) {
    const auto bytes = parseHexByteText(hex);
    if (!bytes || bytes->size() != 4) {
        prompt.message("Illegal input data");
        return std::nullopt;
    }
    return floatFromBytes(*bytes);
}

} // namespace korvan
