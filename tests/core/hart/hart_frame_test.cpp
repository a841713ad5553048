// HART frames: requests built byte for byte, replies read back, and the identity, tag and
// long tag taken from commands 0, 13 and 20.
#include "base/PackedAscii.h"
#include "hart/HartFrame.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each request starts with the preamble's 0xFF bytes (five by default, as the first case shows),
// then delimiter, address, command, byte count, data and a check byte. The check byte is the XOR
// of every byte from the delimiter on: for command 0 at address 0, 0x02 ^ 0x80 ^ 0x00 ^ 0x00 =
// 0x82. The address byte carries 0x80 on top of the polling address, so address 20 (0x14) becomes
// 0x94 and its check is 0x02 ^ 0x94 = 0x96.
TEST(HartFrame, RequestsAreBuiltByteForByte) {
    // The classic short-frame command 0 to polling address 0.
    EXPECT_EQ(hartRequest(0, 0), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}));
    // Address 20 keeps all six bits.
    EXPECT_EQ(hartRequest(20, 0, {}, 2), (Bytes{0xFF, 0xFF, 0x02, 0x94, 0x00, 0x00, 0x96}));
    // A long frame carries the manufacturer's low six bits, the device type and the identifier.
    const HartLongAddress unique{0x26, 0x07, 0x5A0001};
    // Delimiter 0x82 marks the long frame. The first address byte is 0x80 plus the manufacturer's
    // low six bits (0x26), giving 0xA6, followed by 0x07 and the three identifier bytes. XOR from
    // 0x82 through command 0x0D and count 0x00 gives 0x75.
    EXPECT_EQ(hartRequest(unique, 13, {}, 3),
              (Bytes{0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x07, 0x5A, 0x00, 0x01, 0x0D, 0x00, 0x75}));
    const Bytes data{0x01, 0x02};
    // Data follows the byte count, so two bytes give count 0x02, and the check
    // 0x02^0x83^0x06^0x02^0x01^0x02 = 0x86 covers them too.
    const Bytes withData = hartRequest(3, 6, data, 2);
    EXPECT_EQ(withData, (Bytes{0xFF, 0xFF, 0x02, 0x83, 0x06, 0x02, 0x01, 0x02, 0x86}));
}

TEST(HartFrame, RepliesAreReadBack) {
    const Bytes data{0xAA, 0xBB};
    // A reply built for a long address, command 13, response code 0 and device status 0x40 must
    // parse back to the same fields, with the two status bytes split off from the data.
    const Bytes reply = hartReply(HartLongAddress{0x26, 0x07, 0x5A0001}, 13, 0, 0x40, data);
    const HartFrameParse parsed = parseHartFrame(reply);
    ASSERT_TRUE(parsed.frame);
    EXPECT_TRUE(parsed.frame->fromSlave);
    EXPECT_EQ(parsed.frame->command, 13);
    EXPECT_EQ(parsed.frame->deviceStatus, 0x40);
    EXPECT_EQ(parsed.frame->data, data);
    EXPECT_EQ(std::get<HartLongAddress>(parsed.frame->address), (HartLongAddress{0x26, 0x07, 0x5A0001}));
    // A known short reply: address 1, command 1, response 0, status 0, unit 32, 25.0.
    const Bytes known{0xFF, 0xFF, 0x06, 0x81, 0x01, 0x07, 0x00, 0x00, 0x20, 0x41, 0xC8, 0x00, 0x00, 0x00};
    // The check byte is recomputed over everything except the two preambles and the last byte, so
    // the hand-written bytes need no precomputed check.
    Bytes withCheck = known;
    withCheck.back() = hartCheckByte(std::span(known).subspan(2, known.size() - 3));
    const auto shortReply = parseHartFrame(withCheck);
    ASSERT_TRUE(shortReply.frame);
    // A short delimiter yields an int address, here 1 without the 0x80 bit. Byte count 7 covers
    // response, status and the five data bytes.
    EXPECT_EQ(std::get<int>(shortReply.frame->address), 1);
    EXPECT_EQ(shortReply.frame->data, (Bytes{0x20, 0x41, 0xC8, 0x00, 0x00}));
}

TEST(HartFrame, FaultsAreNamed) {
    struct Case {
        Bytes bytes;
        HartFrameFault fault;
    };
    Bytes good = hartReply(2, 0, 0, 0, Bytes{1, 2, 3});
    Bytes badCheck = good;
    badCheck.back() ^= 0x01;
    Bytes cut(good.begin(), good.end() - 2);
    // One preamble fails with NoPreambles, and delimiter 0x07 fails with BadDelimiter. Cutting the
    // check byte plus a data byte gives Short. The reply with byte count 1 has a correct check
    // byte, so its only fault is that two status bytes cannot fit. Two bare preambles are Short.
    for (const Case& c : {Case{{0xFF, 0x06, 0x82, 0x00, 0x00, 0x84}, HartFrameFault::NoPreambles},
                          Case{{0xFF, 0xFF, 0x07, 0x82, 0x00, 0x00, 0x85}, HartFrameFault::BadDelimiter},
                          Case{cut, HartFrameFault::Short}, Case{badCheck, HartFrameFault::BadCheckByte},
                          Case{{0xFF, 0xFF, 0x06, 0x82, 0x00, 0x01, 0x00, 0x85}, HartFrameFault::NoStatusBytes},
                          Case{{0xFF, 0xFF}, HartFrameFault::Short}}) {
        const auto parsed = parseHartFrame(c.bytes);
        EXPECT_FALSE(parsed.frame);
        EXPECT_EQ(parsed.fault, c.fault);
    }
}

TEST(HartFrame, IdentityTagAndLongTag) {
    // Command 0 data is 254, manufacturer 0x26, device type 0x07, preambles 5 and revisions 7, 3
    // and 2. Next comes 0x09, whose top five bits give hardware revision 1, then flags 0 and
    // identifier 0x5A0001.
    const Bytes command0{254, 0x26, 0x07, 5, 7, 3, 2, 0x09, 0, 0x5A, 0x00, 0x01, 5, 3};
    const auto identity = identityFromCommand0(command0);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->manufacturer, 0x26);
    EXPECT_EQ(identity->deviceType, 0x07);
    EXPECT_EQ(identity->universalRevision, 7);
    EXPECT_EQ(identity->deviceRevision, 3);
    EXPECT_EQ(identity->softwareRevision, 2);
    EXPECT_EQ(identity->hardwareRevision, 1);
    EXPECT_EQ(identity->deviceId, 0x5A0001u);
    EXPECT_EQ(identity->longAddress(), (HartLongAddress{0x26, 0x07, 0x5A0001}));
    // Eleven bytes are too few, and a first byte other than 254 is refused as well.
    EXPECT_FALSE(identityFromCommand0(Bytes(command0.begin(), command0.begin() + 11)));
    Bytes notExpanded = command0;
    notExpanded[0] = 0;
    EXPECT_FALSE(identityFromCommand0(notExpanded));

    // The 8-character tag packs into 6 bytes and the 16-character descriptor into 12. The three
    // date bytes follow as day, month and years after 1900, so 113 reads as 2013.
    Bytes command13 = *packAsciiFixed("TT-101", 8);
    const Bytes descriptor = *packAsciiFixed("REACTOR INLET", 16);
    command13.insert(command13.end(), descriptor.begin(), descriptor.end());
    command13.insert(command13.end(), {5, 11, 113});
    const auto tag = tagFromCommand13(command13);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->tag, "TT-101");
    EXPECT_EQ(tag->descriptor, "REACTOR INLET");
    EXPECT_EQ(tag->dateText(), "05-11-2013");

    // Latin-1 in the device, UTF-8 in Korvan, both ways.
    const auto bytes = longTagBytes("Kessel-Zulauf \xC3\xBC" "ber TT-101");
    // "Kessel-Zulauf " is 14 characters, so the UTF-8 pair for ü lands as the single Latin-1 byte
    // 0xFC at index 14.
    EXPECT_EQ(bytes[14], 0xFC);
    EXPECT_EQ(longTagFromCommand20(bytes), "Kessel-Zulauf \xC3\xBC" "ber TT-101");
    EXPECT_EQ(longTagBytes("\xE2\x82\xAC")[0], '?'); // the euro sign is not Latin-1
    // In a 32-byte long tag a control character reads as '?' and trailing blanks are dropped. 31
    // bytes are refused as too short.
    Bytes control(32, ' ');
    control[0] = 0x07;
    EXPECT_EQ(longTagFromCommand20(control), "?");
    EXPECT_FALSE(longTagFromCommand20(Bytes(31, 'A')));
}

} // namespace
} // namespace korvan
