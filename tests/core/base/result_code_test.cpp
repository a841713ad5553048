/*
 * Checks that resultMessage gives each shared text exactly as stored, spacing included. It gives
 * the unknown-error text for TcpFailure and for numbers outside the table, such as 15 and -1.
 */
#include "base/ResultCode.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(ResultMessage, GivesTheSharedTextsAndUnknownErrorOutsideTheTable) {
    EXPECT_EQ(resultMessage(ResultCode::Success), "Operation Success");
    EXPECT_EQ(resultMessage(ResultCode::ResponseTimeout), "Resonse timeout");
    EXPECT_EQ(resultMessage(ResultCode::NodeAddressRepeat), "Node address  repeat");
    EXPECT_EQ(resultMessage(ResultCode::TcpFailure), "Unknown Error!");
    EXPECT_EQ(resultMessage(ResultCode::IpFormatError), "IP format error");
    EXPECT_EQ(resultMessage(15), "Unknown Error!");
    EXPECT_EQ(resultMessage(-1), "Unknown Error!");
}

} // namespace
} // namespace korvan
