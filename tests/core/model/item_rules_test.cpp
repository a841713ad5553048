/*
 * Checks that checkNumber reports an empty text first, then any character other than a digit, then
 * a value outside the given bounds, here 1 to 15.
 */
#include "base/ResultCode.h"
#include "model/ItemRules.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(CheckNumber, ReportsEmptyIllegalAndOutOfRangeInThatOrder) {
    // A leading zero is accepted, so "015" reads as 15, and an eleven-digit text reports out of
    // range.
    const std::pair<const char*, ResultCode> cases[] = {
        {"", ResultCode::ItemEmpty},        {"1a", ResultCode::IllegalChar},
        {"-1", ResultCode::IllegalChar},    {" 1", ResultCode::IllegalChar},
        {"16", ResultCode::OutOfRange},     {"0", ResultCode::OutOfRange},
        {"015", ResultCode::Success},       {"99999999999", ResultCode::OutOfRange},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(checkNumber(text, 1, 15), expected) << '"' << text << '"';
}

} // namespace
} // namespace korvan
