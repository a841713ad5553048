#include "link/FrameDescription.h"
#include "link/PrivateFrame.h"
#include "link/TunnelFrame.h"
#include "support/WorkedFrames.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using test::DescribedFrame;

class FrameDescriptions : public testing::TestWithParam<DescribedFrame> {};

TEST_P(FrameDescriptions, NameEveryFieldAndEveryMismatch) {
    const DescribedFrame& frame = GetParam();
    const FrameDescription description = describeFrame({frame.port, frame.sent, frame.bytes, frame.request});
    EXPECT_EQ(description.text, frame.text);
    EXPECT_EQ(description.problems, frame.problems);
}

INSTANTIATE_TEST_SUITE_P(WorkedFrames, FrameDescriptions, testing::ValuesIn(test::workedFrames()),
                         [](const testing::TestParamInfo<DescribedFrame>& param) {
                             return param.param.name;
                         });

TEST(FrameDescriptionsOfNoise, NeverFail) {
    // Any bytes at all get a description, on every port and in both directions.
    for (std::size_t size = 0; size < 40; ++size) {
        const Bytes bytes(size, static_cast<std::uint8_t>(size * 37));
        for (FramePort port :
             {FramePort::Configuration, FramePort::Management, FramePort::Search, FramePort::Serial,
              FramePort::ModbusTcp, FramePort::ModbusRtu})
            for (bool sent : {true, false})
                EXPECT_FALSE(describeFrame({port, sent, bytes, bytes}).text.empty());
    }
}

TEST(FrameDescriptionsOfNoise, ShortFramesOfEveryKindAreReadOnlyWhereTheyHaveBytes) {
    // Every kind byte, cut short, with length bytes that fit, fall short or overshoot: the
    // sanitizers see any read past the frame.
    for (int kind = 0; kind < 256; ++kind)
        for (std::size_t size = 1; size < 20; ++size)
            for (const std::size_t length : {std::size_t{0}, size - 1, size + 1, std::size_t{255}}) {
                Bytes bytes(size, 0x43);
                bytes[0] = static_cast<std::uint8_t>(kind);
                if (size > 1)
                    bytes[1] = static_cast<std::uint8_t>(length);
                for (FramePort port :
                     {FramePort::Configuration, FramePort::Management, FramePort::Search, FramePort::Serial,
              FramePort::ModbusTcp, FramePort::ModbusRtu})
                    for (bool sent : {true, false})
                        EXPECT_FALSE(describeFrame({port, sent, bytes, bytes}).text.empty());
            }
}

} // namespace
} // namespace korvan
