/*
 * Checks that describeFrame turns raw link frames into readable text on each of six ports. Worked
 * frames from the test support are compared with their expected text and problem list. A table of
 * private frame kinds, requests and answers, is checked on the serial line and then again wrapped
 * in a tunnel header on the configuration port, where it must read the same. Two sweeps feed
 * filler and cut-short frames of every kind byte, size and length byte through every port and
 * direction. They require only a non-empty description and leave any read past the frame to the
 * sanitizers.
 */
#include "link/FrameDescription.h"
#include "link/PrivateFrame.h"
#include "link/TunnelFrame.h"
#include "support/WorkedFrames.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using test::DescribedFrame;

// Each parameter is one worked frame: its port, its direction, its bytes, the request it answers,
// and the text and problems it should get.
class FrameDescriptions : public testing::TestWithParam<DescribedFrame> {};

TEST_P(FrameDescriptions, NameEveryFieldAndEveryMismatch) {
    const DescribedFrame& frame = GetParam();
    // The request travels with the frame so that an answer can be checked against what it replies
    // to. Text and problems are compared separately, so a right description with a wrong problem
    // list still fails.
    const FrameDescription description = describeFrame({frame.port, frame.sent, frame.bytes, frame.request});
    EXPECT_EQ(description.text, frame.text);
    EXPECT_EQ(description.problems, frame.problems);
}

// Each instance is named after its worked frame, so these names must be unique and valid as gtest
// parameter names.
INSTANTIATE_TEST_SUITE_P(WorkedFrames, FrameDescriptions, testing::ValuesIn(test::workedFrames()),
                         [](const testing::TestParamInfo<DescribedFrame>& param) {
                             return param.param.name;
                         });

// Every other kind of private frame, in both directions, with the line a listing shows.
struct KindCase {
    // Becomes the test name through the instantiation below.
    const char* name;
    // True for a frame going to the gateway, false for an answer coming back.
    bool sent;
    Bytes bytes;
    // For an answer, this is the request it replies to, and the description checks the answer
    // against it; it is empty for requests.
    Bytes request;
    // The expected result of line(); any mismatches follow the description in square brackets.
    std::string line;
};

// Requests come first, then answers, and each answer is paired with the request it replies to.
// Channel bytes count from zero but read from one: the 0x02 of commandWrite shows as channel 3.
std::vector<KindCase> kindCases() {
    // Kept as named values because each serves twice: as a request case here, and as the request
    // that the TableBytes or CommandWriteAcknowledged answer replies to.
    const Bytes tableRead = closeFrame({0x09, 0x04, 0x01, 0x00, 0x10, 0x03});
    const Bytes commandWrite = closeFrame({0x47, 0x04, 0x02, 0x01, 0xAA, 0xBB});
    // RequestCutShort's length byte 4 calls for 4 + 3 = 7 bytes, but only 4 are present.
    // ErrorsClearedOnAnotherChannel names the acknowledgement its request expects.
    // AnswerOfAnotherKind collects two problems, size and kind. Cut-short frames such as
    // TableReadCutShort stop at the last field their bytes reach.
    return {
        {"ChannelRecordRequest",
         true,
         closeFrame({0x03, 0x01, 0x02}),
         {},
         "channel record request, channel 3"},
        {"CommandRecordRequest",
         true,
         closeFrame({0x04, 0x02, 0x00, 0x05}),
         {},
         "command record request, channel 1, record 5"},
        {"CommandRecordRequestWithoutRecord",
         true,
         {0x04, 0x00, 0x04},
         {},
         "command record request, channel 5"},
        {"TableRead", true, tableRead, {}, "table read, channel 2 at offset 16, 3 bytes"},
        {"TableReadCutShort", true, closeFrame({0x09, 0x01, 0x01}), {}, "table read"},
        {"ChannelStatusRequest",
         true,
         closeFrame({0x05, 0x01, 0x01}),
         {},
         "diagnosis: channel status request, channel 2"},
        {"ClearErrors", true, closeFrame({0x45, 0x01, 0x00}), {}, "diagnosis: clear errors, channel 1"},
        {"CommandDataRequest",
         true,
         closeFrame({0x07, 0x02, 0x00, 0x04}),
         {},
         "command data request, channel 1, sequence 4"},
        {"CommandDataRequestWithoutSequence",
         true,
         closeFrame({0x07, 0x01, 0x00}),
         {},
         "command data request, channel 1"},
        {"CommandWrite", true, commandWrite, {}, "command write 'G', channel 3, sequence 1, 2 data bytes"},
        {"PassThroughPoll", true, closeFrame({0x4B, 0x01, 0x00}), {}, "pass-through poll, channel 1"},
        {"PassThroughRequest",
         true,
         closeFrame({0x4B, 0x04, 0x01, 0x02, 0x00, 0x00}),
         {},
         "pass-through to channel 2, 3 bytes"},
        {"SerialBlockReadRequest", true, closeFrame({0x60, 0x00}), {}, "network-side serial block request"},
        {"ConfigurationBegins", true, closeFrame({0x4F, 0x01, 0x01}), {}, "configuration begins"},
        {"ConfigurationEnds", true, closeFrame({0x4F, 0x01, 0x00}), {}, "configuration ends"},
        {"IdentificationRequest", true, {0x01, 0x00, 0x01}, {}, "identification request"},
        {"RequestCutShort",
         true,
         {0x08, 0x04, 0x00, 0x0B},
         {},
         "private frame, 4 bytes [frame is 4 bytes, expected 7]"},
        {"UnknownRequest", true, closeFrame({0x4A, 0x02, 0x00, 0x00}), {}, "private frame 4A, 5 bytes"},
        {"ChannelFrameCutShort", true, closeFrame({0x43, 0x01, 0x00}), {}, "channel frame 'C'"},
        {"CommandFrameWithABadChecksum",
         true,
         {0x44, 0x0B, 0, 0, 5, 3, 0, 0, 0, 8, 0x0B, 0xB8, 4, 0, 0, 0, 0x00},
         {},
         "command frame 'D', channel 1, sequence 0, node 5, command 3, Polling, receive 8 bytes at 0, send 4 "
         "bytes at 3000 [checksum 00, expected 26]"},
        {"MemoryWriteCutShort", true, closeFrame({0x48, 0x02, 0x00, 0x0B}), {}, "memory write"},
        {"CommandAcknowledgement",
         false,
         {0x44, 0x01, 0x00, 0x45},
         closeFrame({0x44, 0x0E, 0x00}),
         "command frame acknowledged, channel 1"},
        {"TableBytes", false, closeFrame({0x09, 0x04, 0x01, 0x0A, 0x0B, 0x0C}), tableRead,
         "table bytes, channel 2, 3 bytes"},
        {"NodeStatus", false, closeFrame({0x06, 0x03, 0x00, 0x00, 0x01}), closeFrame({0x06, 0x01, 0x00}),
         "diagnosis: node status, channel 1, 2 commands"},
        {"ErrorsCleared", false, closeFrame({0x45, 0x01, 0x00}), closeFrame({0x45, 0x01, 0x00}),
         "diagnosis: errors cleared, channel 1"},
        {"ErrorsClearedOnAnotherChannel", false, closeFrame({0x45, 0x01, 0x01}),
         closeFrame({0x45, 0x01, 0x00}),
         "diagnosis: errors cleared, channel 2 [expected acknowledgement 45 01 00 46]"},
        {"MemoryWriteAcknowledged",
         false,
         {0x48, 0x00, 0x48},
         closeFrame({0x48, 0x04, 0x00, 0x0B, 0xB8, 0x01}),
         "memory write acknowledged"},
        {"CommandData", false, closeFrame({0x07, 0x04, 0x00, 0x02, 0x00, 0x00}),
         closeFrame({0x07, 0x02, 0x00, 0x02}), "command data, channel 1, sequence 2, 2 bytes"},
        {"CommandWriteAcknowledged",
         false,
         {0x47, 0x01, 0x02, 0x47},
         commandWrite,
         "command write acknowledged, channel 3"},
        {"SerialBlockAcknowledged",
         false,
         {0x42, 0x00, 0x42},
         {0x42, 0x09, 0x01, 0x05, 0, 0, 0, 0, 0, 0, 0, 0x51},
         "network-side serial block acknowledged"},
        {"SerialBlockRead",
         false,
         {0x60, 0x09, 0x02, 0x03, 0x01, 0x02, 0x00, 0x07, 0x00, 0x01, 0x00, 0x79, 0x00},
         closeFrame({0x60, 0x01, 0x00}),
         "network-side serial block, mode 2, baud rate choice 3, data bits choice 1, parity choice 2, stop "
         "bits choice 0, slave address 7, interface choice 1"},
        {"ConfigurationAnswer", false, closeFrame({0x4F, 0x01, 0x00}), closeFrame({0x4F, 0x01, 0x01}),
         "configuration answer, 4 bytes"},
        {"IdentificationOfTheSerialGateway",
         false,
         closeFrame({0x01, 0x03, 0x09, 0x01, 0x00}),
         {0x01, 0x00, 0x01},
         "identification answer, device type 09 (Vela-3H-RTU)"},
        {"IdentificationOfAnotherGateway",
         false,
         closeFrame({0x01, 0x03, 0x0A, 0x01, 0x00}),
         {0x01, 0x00, 0x01},
         "identification answer, device type 0A"},
        {"UnknownAnswer", false, closeFrame({0x4A, 0x00}), closeFrame({0x4A, 0x02, 0x00, 0x00}),
         "private answer 4A, 3 bytes"},
        {"AnswerOfAnotherKind", false, closeFrame({0x05, 0x01, 0x00}), closeFrame({0x06, 0x01, 0x00}),
         "diagnosis: channel status [answer is 4 bytes, expected 9] [answer to 06 expected]"},
        {"AnswerToAnotherRequest", false, closeFrame({0x06, 0x01, 0x00}), closeFrame({0x05, 0x01, 0x00}),
         "diagnosis: node status, channel 1, 0 commands [answer to 05 expected]"},
        {"ChannelStatusWithABadChecksum",
         false,
         {0x05, 0x06, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00},
         closeFrame({0x05, 0x01, 0x00}),
         "diagnosis: channel status, channel 1, state FREE, 1 requests, 1 responses, 0 errors [checksum 00, "
         "expected 0D]"},
        {"EmptyAnswer", false, {}, closeFrame({0x05, 0x01, 0x00}), "empty answer"},
    };
}

// gtest finds this by argument-dependent lookup in this namespace, so a failing case is printed by
// its name instead of as a dump of its bytes.
void PrintTo(const KindCase& frame, std::ostream* out) {
    *out << frame.name;
}

class FrameKinds : public testing::TestWithParam<KindCase> {};

TEST_P(FrameKinds, AreDescribedOnTheSerialLineAndInTheirTunnel) {
    const KindCase& frame = GetParam();
    // On the serial line the private frame stands alone, with no header.
    EXPECT_EQ(describeFrame({FramePort::Serial, frame.sent, frame.bytes, frame.request}).line(), frame.line);
    // The same private frame behind the tunnel header reads the same.
    const Bytes tunnelled = frame.sent ? tunnelFrame(1, 0x11, frame.bytes)
                                       : tunnelAnswer(1, 0x11, frame.bytes, 11 + frame.bytes.size());
    // A request has no request of its own, so this stays empty rather than becoming a tunnel
    // header around nothing.
    const Bytes request = frame.request.empty() ? Bytes{} : tunnelFrame(1, 0x11, frame.request);
    // An empty frame is checked only on the serial line: inside a tunnel header it would no longer
    // be empty, so EmptyAnswer's expected line would not apply.
    if (!frame.bytes.empty()) {
        EXPECT_EQ(describeFrame({FramePort::Configuration, frame.sent, tunnelled, request}).line(),
                  frame.line);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FrameKinds, testing::ValuesIn(kindCases()),
                         [](const testing::TestParamInfo<KindCase>& param) { return param.param.name; });

TEST(FrameDescriptionsOfNoise, NeverFail) {
    // Any bytes at all get a description, on every port and in both directions.
    for (std::size_t size = 0; size < 40; ++size) {
        // The fill byte size * 37 is truncated to eight bits, so the content changes with the
        // size; size 7 gives 259, stored as 3.
        const Bytes bytes(size, static_cast<std::uint8_t>(size * 37));
        // Each frame is also passed as its own request, so an answer meets a request of the same
        // odd shape.
        for (FramePort port :
             {FramePort::Configuration, FramePort::Management, FramePort::Search, FramePort::Serial,
              FramePort::ModbusTcp, FramePort::ModbusRtu})
            for (bool sent : {true, false})
                EXPECT_FALSE(describeFrame({port, sent, bytes, bytes}).text.empty());
    }
}

// 256 kind bytes × 19 sizes × 4 lengths × 6 ports × 2 directions make 233,472 descriptions. For
// size 1 the length list holds 0 twice, since size - 1 is 0.
TEST(FrameDescriptionsOfNoise, ShortFramesOfEveryKindAreReadOnlyWhereTheyHaveBytes) {
    // Every kind byte, cut short, with length bytes that fit, fall short or overshoot: the
    // sanitizers see any read past the frame.
    for (int kind = 0; kind < 256; ++kind)
        for (std::size_t size = 1; size < 20; ++size)
            for (const std::size_t length : {std::size_t{0}, size - 1, size + 1, std::size_t{255}}) {
                // Filler 0x43 fills every byte past the kind and length bytes.
                Bytes bytes(size, 0x43);
                bytes[0] = static_cast<std::uint8_t>(kind);
                // A one-byte frame has no length byte to set.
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
