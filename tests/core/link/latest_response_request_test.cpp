/*
 * Checks the exact bytes of a read request frame, both on its own and wrapped in a tunnel header.
 */
#include "base/HexByteText.h"
#include "link/LatestResponseRequest.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(LatestResponseRequest, ReadRequests) {
    EXPECT_EQ(hexByteText(readRequestFrame(2, 5)), "07 02 02 05 10");
    EXPECT_EQ(hexByteText(readRequestTunnelFrame(0, 0xFF)),
              "00 00 00 00 00 0D 01 03 FE 6F 00 11 0D 0D 07 02 00 FF 08");
}

} // namespace
} // namespace korvan
