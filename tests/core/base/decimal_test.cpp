/*
 * Checks decimalValue. It skips leading spaces, reads an optional sign and the leading digits,
 * gives 0 when no digit leads, and clamps to the int limits.
 */
#include "base/Decimal.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(DecimalValue, TakesTheLeadingDigitsAndReadsTextWithoutDigitsAsZero) {
    const std::pair<const char*, int> cases[] = {
        {"3000", 3000}, {"015", 15},     {"12ab", 12},   {"abc", 0},  {"", 0},
        {" 7", 7},      {"-1", -1},      {"+5", 5},      {"1.5", 1},  {"99999999999999", 2147483647},
        {"-99999999999999", -2147483647 - 1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(decimalValue(text), expected) << '"' << text << '"';
}

} // namespace
} // namespace korvan
