/*
 * Tests the text converters behind the packing and float tools: HART packed ASCII to and from
 * spaced hex bytes, a float to and from its four IEEE 754 bytes, and typed text to a float. Each
 * converter takes a scripted prompt. On bad input it returns no value and shows messages on that
 * prompt, so the tests compare the prompt's shown list with the exact texts the user would read.
 */
#include "base/Ieee754.h"
#include "support/ScriptedPrompt.h"
#include "tools/FloatConverter.h"
#include "tools/PackedAsciiConverter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvan {
namespace {

using Messages = std::vector<std::string>;

TEST(PackedAscii, PacksAndUnpacksByTheHartRule) {
    struct Case {
        const char* text;
        const char* hex;
    };
    // Each group of up to four characters becomes three bytes. Lower case is packed as upper case,
    // since "abc" and "ABC" give one result, and a short text is padded with spaces.
    for (const Case& c : {Case{"ABCD", "04 20 C4"}, Case{"AB", "04 28 20"}, Case{"abc", "04 20 E0"},
                          Case{"ABC", "04 20 E0"}, Case{"@_ ?", "01 F8 3F"}}) {
        test::ScriptedPrompt prompt;
        EXPECT_EQ(packTextToHex(c.text, prompt), c.hex) << c.text;
        EXPECT_TRUE(prompt.shown.empty());
    }
    test::ScriptedPrompt prompt;
    // The padding comes back on unpacking, so "AB" returns as "AB" plus two spaces; lower-case hex
    // digits are read too.
    EXPECT_EQ(unpackHexToText("04 28 20", prompt), "AB  ");
    EXPECT_EQ(unpackHexToText("01 f8 3f", prompt), "@_ ?");
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(PackedAscii, RefusesBadInputWithTheWindowsMessages) {
    struct Case {
        bool pack;
        const char* input;
        Messages messages;
    };
    // A packing failure shows two messages, the character complaint and then the general refusal,
    // except for empty text, which gets only the refusal. Unpacking needs space-separated bytes:
    // two bytes or none fail on length, while unspaced or non-hex input fails as illegal data.
    const std::vector<Case> cases{
        {true, "A~", {"Has Illegal char", "Illegal data"}},
        {true, "a\xe9", {"Has Illegal char", "Illegal data"}},
        {true, "", {"Illegal data"}},
        {false, "04 20", {"Incorrect data length"}},
        {false, "", {"Incorrect data length"}},
        {false, "0420C4", {"Illegal data"}},
        {false, "04 2X C4", {"Illegal data"}},
    };
    for (const Case& c : cases) {
        test::ScriptedPrompt prompt;
        const auto result = c.pack ? packTextToHex(c.input, prompt) : unpackHexToText(c.input, prompt);
        EXPECT_FALSE(result) << c.input;
        EXPECT_EQ(prompt.shown, c.messages) << c.input;
    }
}

TEST(Ieee754, ConvertsBothWaysWithKnownAnswers) {
    struct Case {
        float value;
        const char* hex;
        const char* shown;
    };
    // Each case goes from value to hex, then back to exactly the same float, then to the short
    // display text, where a zero fraction is dropped and pi's float shows as 3.14159.
    for (const Case& c : {Case{1.0f, "3F 80 00 00", "1"}, Case{3.14159274f, "40 49 0F DB", "3.14159"},
                          Case{-2.0f, "C0 00 00 00", "-2"}, Case{100.0f, "42 C8 00 00", "100"},
                          Case{0.0f, "00 00 00 00", "0"}}) {
        EXPECT_EQ(floatToHexText(c.value), c.hex);
        test::ScriptedPrompt prompt;
        const auto back = hexTextToFloat(c.hex, prompt);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.value);
        EXPECT_EQ(shortFloatText(*back), c.shown);
    }
    test::ScriptedPrompt prompt;
    EXPECT_EQ(hexTextToFloat("3f 80 00 00", prompt), 1.0f);
}

TEST(Ieee754, RefusesWhatIsNotANumberOrNotFourBytes) {
    // Hex input must be exactly four space-separated bytes of hex digits; missing spaces, three or
    // five bytes, empty text and a non-hex digit all give one and the same message.
    for (const char* hex : {"3F800000", "3F 80 00", "3F 80 00 00 00", "", "3F 80 00 0G"}) {
        test::ScriptedPrompt prompt;
        EXPECT_FALSE(hexTextToFloat(hex, prompt)) << hex;
        EXPECT_EQ(prompt.shown, Messages{"Illegal input data"});
    }
    // Empty text, text that is not wholly a number, a value beyond float range such as 1e39, and
    // nan or infinity are all refused.
    for (const char* text : {"", "abc", "1.5x", "1e39", "nan", "inf", "--1"}) {
        test::ScriptedPrompt prompt;
        EXPECT_FALSE(parseFloatText(text, prompt)) << text;
        EXPECT_EQ(prompt.shown, Messages{"Enter a number."});
    }
    test::ScriptedPrompt prompt;
    // Surrounding blanks and a single leading plus are allowed, and a value too small for a float
    // comes back as zero rather than being refused.
    EXPECT_EQ(parseFloatText(" -1.5 ", prompt), -1.5f);
    EXPECT_EQ(parseFloatText("+2", prompt), 2.0f);
    EXPECT_EQ(parseFloatText("1e-50", prompt), 0.0f);
    EXPECT_TRUE(prompt.shown.empty());
    // A not-a-number pattern decodes without trouble and prints as the C library writes it.
    EXPECT_TRUE(std::isnan(*hexTextToFloat("7F C0 00 00", prompt)));
}

// One sign at most, before the digits: a text that is not a number gets the converter's
// message, however a number might be read out of it.
TEST(Ieee754, TakesOneSignAtMost) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // Besides doubled signs, the refused texts include a sign with a space after it, a trailing
    // sign, a doubled exponent sign, hex, a comma decimal and a signed infinity.
    for (const Case& c : {Case{"+-1", std::nullopt}, Case{"++1", std::nullopt}, Case{"-+1", std::nullopt},
                          Case{"+-", std::nullopt}, Case{"+", std::nullopt}, Case{"-", std::nullopt},
                          Case{" +-1 ", std::nullopt}, Case{"+ 1", std::nullopt}, Case{"- 1", std::nullopt},
                          Case{"1-", std::nullopt}, Case{"1e+-5", std::nullopt}, Case{"+inf", std::nullopt},
                          Case{"0x10", std::nullopt}, Case{"1,5", std::nullopt}, Case{"+1", 1.0f},
                          Case{"-1", -1.0f}, Case{"+.5", 0.5f}, Case{"-1e+2", -100.0f}, Case{"+0", 0.0f}}) {
        test::ScriptedPrompt prompt;
        EXPECT_EQ(parseFloatText(c.text, prompt), c.value) << '"' << c.text << '"';
        // A refused text shows exactly one "Enter a number." message, and an accepted one shows
        // nothing.
        EXPECT_EQ(prompt.shown, c.value ? Messages{} : Messages{"Enter a number."}) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace korvan
