/*
 * Checks the frame kind table and the length and acknowledgement rules read from it. Each kind
 * code appears once and looks up to its own entry. Request and answer lengths come from the length
 * byte plus three unless the kind fixes them. Expected acknowledgements, tunnel answer lengths and
 * the field check are pinned down by worked frames, including cut-short, unknown and empty ones.
 */
#include "link/FrameTable.h"

#include <gtest/gtest.h>
#include <set>

namespace korvan {
namespace {

TEST(FrameTable, HoldsEachKindOnceAndFindsItByItsCode) {
    std::set<std::uint8_t> codes;
    for (const FrameKind& kind : frameKinds()) {
        // insert's second member is false on a repeated code. The code is printed as an int so it
        // shows as a number, not a character.
        EXPECT_TRUE(codes.insert(kind.code).second) << int(kind.code);
        // findFrameKind must return the address of the entry inside frameKinds(), not a copy, for
        // this pointer comparison to hold.
        EXPECT_EQ(findFrameKind(kind.code), &kind);
        // A named request's fields start after the kind, the length byte and the channel.
        if (kind.request.name != nullptr && kind.request.minimum != 0) {
            EXPECT_GE(kind.request.minimum, 3u) << kind.request.name;
        }
    }
    // Codes 0x00 and 0xFF have no entry in the table.
    EXPECT_EQ(findFrameKind(0x00), nullptr);
    EXPECT_EQ(findFrameKind(0xFF), nullptr);
}

struct LengthCase {
    const char* name;
    Bytes bytes;
    // nullopt where no length can be given, as for an empty frame or a lone kind byte whose kind
    // does not fix a length.
    std::optional<std::size_t> requestLength;
    std::size_t answerLength;
    // The index of the answer's check byte, or nullopt where the answer has none.
    std::optional<std::size_t> checksumAt;
};

class FrameLengths : public testing::TestWithParam<LengthCase> {};

TEST_P(FrameLengths, ComeFromTheLengthByteUnlessTheKindFixesThem) {
    const LengthCase& frame = GetParam();
    EXPECT_EQ(requestFrameLength(frame.bytes), frame.requestLength);
    EXPECT_EQ(answerFrameLength(frame.bytes), frame.answerLength);
    EXPECT_EQ(answerChecksumAt(frame.bytes), frame.checksumAt);
}

// Without a fixed size, the length is the length byte plus three: 0x0C gives 15, with the check
// byte at index 14. Kind 0x44 fixes a 17-byte request even with no length byte, while its answer
// follows the length byte (0x0B + 3 = 14). Kind 0x04 does the reverse, with a fixed 17-byte
// answer. ChannelStatus's answer puts its check byte at index 7, not at the end.
INSTANTIATE_TEST_SUITE_P(Kinds, FrameLengths,
                         testing::Values(LengthCase{"Empty", {}, std::nullopt, 0, std::nullopt},
                                         LengthCase{"KindOnly", {0x43}, std::nullopt, 1, 0},
                                         LengthCase{"ChannelFrame", {0x43, 0x0C}, 15, 15, 14},
                                         LengthCase{"SerialCommandFrame", {0x44, 0x0B}, 17, 14, 13},
                                         LengthCase{"CommandFrameKindOnly", {0x44}, 17, 1, 0},
                                         LengthCase{"CommandRecord", {0x04, 0x0B}, 14, 17, 16},
                                         LengthCase{"ChannelStatus", {0x05, 0x06}, 9, 9, 7},
                                         LengthCase{"CommandWriteAnswer", {0x47, 0x01}, 4, 4, std::nullopt},
                                         LengthCase{"PassThroughAnswer", {0x4B, 0x03}, 6, 5, std::nullopt},
                                         LengthCase{"UnknownKind", {0x7E, 0x02}, 5, 5, 4}),
                         [](const testing::TestParamInfo<LengthCase>& param) { return param.param.name; });

TEST(FrameTable, NamesTheAcknowledgementOfEachRequest) {
    // Kinds differ in whether the acknowledgement carries the channel: 0x43 does and 0x49 does
    // not. For 0x47, the frame's size decides between the two shapes shown below.
    EXPECT_EQ(expectedAcknowledgement(closeFrame({0x43, 0x0C, 0x02})), (Bytes{0x43, 0x01, 0x02, 0x46}));
    EXPECT_EQ(expectedAcknowledgement(closeFrame({0x49, 0x04, 0x00})), (Bytes{0x49, 0x00, 0x49}));
    // Trailing bytes after a closed frame do not reach the acknowledgement.
    EXPECT_EQ(expectedAcknowledgement(Bytes{0x45, 0x01, 0x01, 0x47, 0x99}), (Bytes{0x45, 0x01, 0x01, 0x47}));
    EXPECT_EQ(expectedAcknowledgement(Bytes(8, 0x47)), (Bytes{0x47, 0x01, 0x47}));
    EXPECT_EQ(expectedAcknowledgement(Bytes(7, 0x47)), (Bytes{0x47, 0x01, 0x47, 0x47}));
    EXPECT_TRUE(expectedAcknowledgement(closeFrame({0x03, 0x01, 0x00})).empty()) << "a record carries data";
    EXPECT_TRUE(expectedAcknowledgement(Bytes{0x43, 0x0C}).empty()) << "no channel byte";
    EXPECT_TRUE(expectedAcknowledgement(closeFrame({0x7E, 0x01, 0x00})).empty()) << "unknown kind";
}

TEST(FrameTable, GivesTheTunnelAnswerLengthTheProgramReads) {
    // 15 for a channel frame and 280 for a command record request.
    EXPECT_EQ(tunnelAnswerLength(closeFrame({0x43, 0x0C, 0x00})), 15u);
    EXPECT_EQ(tunnelAnswerLength(closeFrame({0x04, 0x02, 0x00, 0x01})), 280u);
    // A table read: the command count (one byte) at length, else 15 plus the bytes asked for.
    EXPECT_EQ(tunnelAnswerLength(closeFrame({0x09, 0x04, 0x00, 0x00, 0x10, 0x01})), 160u);
    EXPECT_EQ(tunnelAnswerLength(closeFrame({0x09, 0x04, 0x00, 0x00, 0x11, 0x08})), 23u);
    // A table read cut short before its fields falls back to 15.
    EXPECT_EQ(tunnelAnswerLength(Bytes{0x09, 0x04, 0x00}), 15u);
    EXPECT_EQ(tunnelAnswerLength(closeFrame({0x4B, 0x01, 0x00})), 0u) << "sent as long as it is";
    EXPECT_EQ(tunnelAnswerLength({}), 0u);
}

TEST(FrameTable, ReadsARequestsFieldsOnlyWhereItHoldsThem) {
    // The closed seven-byte frame holds what length byte 4 announces; the same six bytes left
    // unclosed do not.
    EXPECT_TRUE(hasRequestFields(closeFrame({0x08, 0x04, 0x00, 0x0B, 0xB8, 0x40})));
    EXPECT_FALSE(hasRequestFields(Bytes{0x08, 0x04, 0x00, 0x0B, 0xB8, 0x40}));
    EXPECT_TRUE(hasRequestFields(Bytes{0x48, 0x02, 0x00, 0x0B, 0xB8, 0x00}));
    // An identification request carries no fields to read.
    EXPECT_FALSE(hasRequestFields(closeFrame({0x01, 0x00})));
    EXPECT_FALSE(hasRequestFields({}));
}

} // namespace
} // namespace korvan
