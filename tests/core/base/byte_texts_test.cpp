/*
 * Checks the byte-text helpers. Hex pairs are parsed and written back as text, the packed
 * character set round-trips through packAscii and unpackAscii, fixed-width packing pads or cuts
 * its input, and floats are formatted and read from byte lists that may be short.
 */
#include "base/HexByteText.h"
#include "base/Ieee754.h"
#include "base/PackedAscii.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace korvan {
namespace {

TEST(HexByteText, AcceptsOnlyPairsJoinedByOneSpace) {
    struct Case {
        const char* text;
        std::optional<std::vector<std::uint8_t>> bytes;
    };
    // Each refused case breaks one rule: no separator, a doubled space, a leading or trailing
    // space, an odd digit count, a non-hex digit, or a comma. The empty text is accepted and gives
    // no bytes.
    const std::vector<Case> cases{
        {"4D 3C 1B", std::vector<std::uint8_t>{0x4D, 0x3C, 0x1B}},
        {"3f 80 00 00", std::vector<std::uint8_t>{0x3F, 0x80, 0x00, 0x00}},
        {"", std::vector<std::uint8_t>{}},
        {"3F800000", std::nullopt},
        {"3F  80", std::nullopt},
        {" 3F 80", std::nullopt},
        {"3F 80 ", std::nullopt},
        {"3", std::nullopt},
        {"3G", std::nullopt},
        {"3F,80", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseHexByteText(c.text), c.bytes) << '"' << c.text << '"';
    const std::vector<std::uint8_t> bytes{0x00, 0xAB, 0x0F};
    EXPECT_EQ(hexByteText(bytes), "00 AB 0F");
}

TEST(PackedAscii, EveryCodeComesBackAsTheCharacterItWasPackedFrom) {
    std::string all;
    for (int code = 0; code < 64; ++code)
        all += packedCharacter(static_cast<std::uint8_t>(code));
    const auto packed = packAscii(all);
    ASSERT_TRUE(packed);
    // The 64 codes are 64 × 6 = 384 bits, which pack into 48 bytes: four characters for every
    // three bytes.
    EXPECT_EQ(packed->size(), 48u);
    EXPECT_EQ(unpackAscii(*packed), all);
}

TEST(PackedAscii, FixedWidthPackingPadsAndCuts) {
    // Lowercase comes back uppercase and is padded with spaces to the width, and longer text is
    // cut. 32 characters pack into 24 bytes, and a text holding '~' gives no value.
    EXPECT_EQ(packAsciiFixed("tag", 8), packAscii("TAG     "));
    EXPECT_EQ(packAsciiFixed("ABCDEFGHIJ", 8), packAscii("ABCDEFGH"));
    EXPECT_EQ(packAsciiFixed("", 32)->size(), 24u);
    EXPECT_FALSE(packAsciiFixed("A~", 8));
}

TEST(Ieee754, FloatTextsAndShortBytes) {
    EXPECT_EQ(fixedFloatText(100.0f), "100.000000");
    EXPECT_EQ(fixedFloatText(-3.4028235e38f).size(), 47u) << "the widest float fits";
    const std::vector<std::uint8_t> shortBytes{0x3F, 0x80};
    EXPECT_EQ(floatFromBytes(shortBytes), 1.0f) << "missing bytes read as 0";
}

} // namespace
} // namespace korvan
