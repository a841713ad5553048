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
             {FramePort::Configuration, FramePort::Management, FramePort::Search, FramePort::Serial})
            for (bool sent : {true, false})
                EXPECT_FALSE(describeFrame({port, sent, bytes, bytes}).text.empty());
    }
}

} // namespace
} // namespace korvan
