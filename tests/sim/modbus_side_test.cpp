// The simulator's Modbus RTU framing: the CRC against known answers, and where a request
// read in pieces ends.
#include "ModbusSide.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using sim::ModbusSide;

TEST(ModbusSide, CrcMatchesKnownFrames) {
    const struct {
        Bytes frame;
        std::uint16_t crc; // sent low byte first
    } cases[] = {
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xCDC5},
        {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x8776},
        {{}, 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModbusSide::crc16(c.frame), c.crc);
}

TEST(ModbusSide, RequestSizeIsKnownOnceItsBytesAreThere) {
    const Bytes write{0x11, 0x10, 0x05, 0xDC, 0x00, 0x02, 0x04, 0x00, 0x0A, 0x01, 0x02, 0x92, 0x30};
    const struct {
        Bytes start;
        std::optional<std::size_t> size;
    } cases[] = {
        {{0x11}, std::nullopt},
        {{0x11, 0x03}, 8},
        {{0x11, 0x06, 0x05}, 8},
        {Bytes(write.begin(), write.begin() + 6), std::nullopt}, // the byte count is still to come
        {Bytes(write.begin(), write.begin() + 7), 13},
        {{0x11, 0x2B}, 4}, // a function no slave here knows: address, code and CRC
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.size());
        EXPECT_EQ(ModbusSide::rtuRequestSize(c.start), c.size);
    }
}

} // namespace
} // namespace korvan
