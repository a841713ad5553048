/*
 * Tests the conversions between PLC memory and typed values: decodePlcValue turns a map entry's
 * bytes into text, a number and a unit. encodePlcEntry turns a typed entry into bytes in the
 * value's byte order, or refuses it with a reason. valueByteOrder and valueBytes resolve the
 * order, and entriesFor lists the entry kinds a value can take. Each case places a value with
 * valueAt at a given byte address in a memory image.
 */
#include "base/PackedAscii.h"
#include "hart/CodeTableLibraries.h"
#include "mapping/RegisterMap.h"
#include "plc/PlcValue.h"
#include "support/ScriptedPrompt.h"

#include <clocale>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using Bytes = std::vector<std::uint8_t>;

// registerCount spans the registers from the first byte to the last. Address 5 with 4 bytes ends
// at byte 8, which is register 4, so registers 2 to 4 give 3.
RegisterMapValue valueAt(int address, const Bytes& bytes, std::string_view type, std::string order) {
    RegisterMapValue value;
    value.address = address;
    value.length = static_cast<int>(bytes.size());
    value.firstRegister = address / 2;
    value.registerCount = (address + value.length - 1) / 2 - value.firstRegister + 1;
    value.dataType = type; // the cases give fixed texts
    value.byteOrder = std::move(order);
    return value;
}

struct DecodeCase {
    const char* what;
    int address;
    Bytes memory; // the value's bytes as they sit in memory from `address`
    const char* type;
    const char* order;
    const char* text;
};

// 23.5 is 41 BC 00 00; each byte order puts those four bytes elsewhere in memory.
const DecodeCase decodeCases[] = {
    {"float ABCD", 0, {0x41, 0xBC, 0x00, 0x00}, "IEEE 754 float", "ABCD", "23.5"},
    {"float CDAB", 4, {0x00, 0x00, 0x41, 0xBC}, "IEEE 754 float", "CDAB", "23.5"},
    {"float BADC", 8, {0xBC, 0x41, 0x00, 0x00}, "IEEE 754 float", "BADC", "23.5"},
    {"float DCBA", 12, {0x00, 0x00, 0xBC, 0x41}, "IEEE 754 float", "DCBA", "23.5"},
    {"float from a low byte", 5, {0x3F, 0xA0, 0x00, 0x00}, "IEEE 754 float", "-A BC D-", "1.25"},
    {"swapped float from a low byte", 3, {0x00, 0x00, 0x3F, 0xA0}, "IEEE 754 float", "-C DA B-", "1.25"},
    {"negative float", 20, {0xC1, 0x48, 0x00, 0x00}, "IEEE 754 float", "ABCD", "-12.5"},
    {"unit code", 9, {32}, "unit code", "low byte", "32"},
    {"packed ASCII", 30, {}, "packed ASCII text", "in order", "TT-101"},
    {"date", 40, {13, 12, 126}, "date", "AB C-", "13-12-2026"},
    {"command status", 50, {0x00, 0x00}, "command status", "AB", "NoErr, sSuccess"},
    {"failed command status", 52, {0x82, 0x03}, "command status", "AB", "BufferOverflowErr, Busy"},
    {"unsigned integer", 61, {0x01, 0x02, 0x03}, "unsigned integer of 3 bytes", "-A BC", "66051"},
    {"one byte integer", 64, {200}, "unsigned integer of 1 byte", "high byte", "200"},
    {"bytes", 70, {0x01, 0xA2, 0x03, 0x04, 0xF5}, "bytes", "in order", "01 A2 03 04 F5"},
};

TEST(PlcValue, DecodesEveryTypeAndByteOrderFromTheMemoryImage) {
    for (const DecodeCase& c : decodeCases) {
        Bytes bytes = c.memory;
        if (std::string(c.type) == "packed ASCII text")
            bytes = *packAsciiFixed("TT-101", 8);
        // The 0xEE fill makes a decode that reads outside the value show up in the text.
        Bytes memory(PlcMemorySize, 0xEE);
        std::copy(bytes.begin(), bytes.end(), memory.begin() + c.address);
        RegisterMap map;
        map.values.push_back(valueAt(c.address, bytes, c.type, c.order));
        EXPECT_EQ(decodePlcValue(map, 0, memory, nullptr).text, c.text) << c.what;
    }
}

TEST(PlcValue, NamesUnitsThroughMeaslexAndGivesFloatsTheirUnit) {
    test::ScriptedPrompt prompt;
    CodeTableLibraries libraries(prompt);
    ASSERT_EQ(libraries.bind(KORVAN_BIN_DIR), BindOutcome::Bound);
    Bytes memory(PlcMemorySize, 0);
    // Address 4 is the high byte and 5 the low byte of register 2, holding the two unit codes.
    memory[4] = 32;
    memory[5] = 200; // a code Measlex has no name for
    const Bytes pv{0x41, 0xBC, 0x00, 0x00};
    std::copy(pv.begin(), pv.end(), memory.begin() + 6);
    RegisterMap map;
    map.values.push_back(valueAt(4, {32}, "unit code", "high byte"));
    map.values.push_back(valueAt(6, pv, "IEEE 754 float", "ABCD"));
    // unitValue links this float to map entry 0, so it takes that entry's unit name. Entry 3 has
    // no link and no unit.
    map.values.back().unitValue = 0;
    map.values.push_back(valueAt(5, {200}, "unit code", "low byte"));
    map.values.push_back(valueAt(6, pv, "IEEE 754 float", "ABCD"));

    const DecodedPlcValue unit = decodePlcValue(map, 0, memory, &libraries);
    EXPECT_EQ(unit.text, "32");
    EXPECT_EQ(unit.unit, "Degrees Celsius");
    const DecodedPlcValue value = decodePlcValue(map, 1, memory, &libraries);
    EXPECT_EQ(value.text, "23.5");
    ASSERT_TRUE(value.number);
    EXPECT_DOUBLE_EQ(*value.number, 23.5);
    EXPECT_EQ(value.unit, "Degrees Celsius");
    EXPECT_EQ(decodePlcValue(map, 2, memory, &libraries).unit, "");
    EXPECT_EQ(decodePlcValue(map, 3, memory, &libraries).unit, "") << "a float whose unit code is not mapped";
    // Binding and naming must not bring up any prompt.
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(PlcValue, EncodesTypedEntriesInTheValuesByteOrder) {
    const struct {
        const char* what;
        RegisterMapValue value;
        PlcEntry entry;
        const char* text;
        Bytes memory;
    } cases[] = {
        {"float ABCD", valueAt(3000, Bytes(4), "bytes", "ABCD"), PlcEntry::Float, "23.5", {0x41, 0xBC, 0, 0}},
        {"float CDAB",
         valueAt(3000, Bytes(4), "IEEE 754 float", "CDAB"),
         PlcEntry::Float,
         "23.5",
         {0, 0, 0x41, 0xBC}},
        {"float from a low byte",
         valueAt(3001, Bytes(4), "bytes", "-A BC D-"),
         PlcEntry::Float,
         "-12.5",
         {0xC1, 0x48, 0, 0}},
        {"unsigned", valueAt(3000, Bytes(2), "bytes", "AB"), PlcEntry::Unsigned, "258", {1, 2}},
        {"hexadecimal",
         valueAt(3000, Bytes(3), "bytes", "AB C-"),
         PlcEntry::Hex,
         "0a 0B ff",
         {0x0A, 0x0B, 0xFF}},
        {"packed ASCII", valueAt(3000, Bytes(6), "bytes", "in order"), PlcEntry::PackedAscii, "tt-101",
         *packAsciiFixed("TT-101", 8)},
    };
    for (const auto& c : cases) {
        std::string problem;
        const auto encoded = encodePlcEntry(c.value, c.entry, c.text, problem);
        ASSERT_TRUE(encoded) << c.what << ": " << problem;
        EXPECT_EQ(*encoded, c.memory) << c.what;
    }
}

TEST(PlcValue, RefusesEntriesThatDoNotFitWithAReason) {
    const struct {
        RegisterMapValue value;
        PlcEntry entry;
        const char* text;
        const char* reason;
    } cases[] = {
        {valueAt(3000, Bytes(4), "bytes", "ABCD"), PlcEntry::Float, "12,5", "is not a number"},
        {valueAt(3000, Bytes(4), "bytes", "ABCD"), PlcEntry::Float, "", "is not a number"},
        {valueAt(3000, Bytes(4), "bytes", "ABCD"), PlcEntry::Float, "1e99", "is not a number"},
        {valueAt(3000, Bytes(2), "bytes", "AB"), PlcEntry::Float, "1", "a float needs four bytes"},
        {valueAt(3000, Bytes(1), "bytes", "high byte"), PlcEntry::Unsigned, "256", "does not fit in 1 byte"},
        {valueAt(3000, Bytes(2), "bytes", "AB"), PlcEntry::Unsigned, "-1", "is not a whole number"},
        {valueAt(3000, Bytes(2), "bytes", "AB"), PlcEntry::Hex, "01", "give 2 bytes"},
        {valueAt(3000, Bytes(2), "bytes", "AB"), PlcEntry::Hex, "01  02", "give 2 bytes"},
        {valueAt(3000, Bytes(3), "bytes", "AB C-"), PlcEntry::PackedAscii, "abcde", "at most 4 characters"},
        {valueAt(3000, Bytes(3), "bytes", "AB C-"), PlcEntry::PackedAscii, "a~", "cannot carry"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(encodePlcEntry(c.value, c.entry, c.text, problem)) << c.text;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.text << ": " << problem;
    }
}

// A byte order that does not name each of the value's bytes once keeps the bytes in order,
// rather than reading or writing past the value.
TEST(PlcValue, AByteOrderThatIsNoPermutationKeepsTheBytesInOrder) {
    const Bytes memory{0x41, 0xBC, 0x00, 0x00};
    // Each order fails in another way: an unknown letter, a repeated letter, a wrong letter, or
    // too few or too many letters.
    for (const char* order : {"Z", "AAAA", "ABCE", "ABC", "ABCDE"}) {
        RegisterMapValue value = valueAt(0, Bytes(4), "IEEE 754 float", order);
        EXPECT_EQ(valueByteOrder(value), (std::vector<int>{0, 1, 2, 3})) << order;
        EXPECT_EQ(valueBytes(value, memory), memory) << order;
        std::string problem;
        EXPECT_EQ(encodePlcEntry(value, PlcEntry::Float, "23.5", problem), memory) << order;
    }
    // A one-byte value reads only its own byte, even with an order it cannot use.
    RegisterMapValue one = valueAt(0, Bytes(1), "bytes", "Z");
    EXPECT_EQ(valueBytes(one, memory), Bytes{0x41});
}

// Qt puts the C library in the desktop's locale: a float is written and read with a point
// under a locale whose numbers have a decimal comma too.
TEST(PlcValue, FloatTextsIgnoreTheLocale) {
    // The locale is saved as a copy, since the next setlocale may overwrite the returned string,
    // and it is restored at the end.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A locale the system lacks is skipped, not failed.
        if (std::setlocale(LC_ALL, locale) == nullptr)
            continue;
        RegisterMap map;
        map.values.push_back(valueAt(0, Bytes(4), "IEEE 754 float", "ABCD"));
        const Bytes memory{0x41, 0xBC, 0x00, 0x00};
        EXPECT_EQ(decodePlcValue(map, 0, memory, nullptr).text, "23.5") << locale;
        std::string problem;
        EXPECT_EQ(encodePlcEntry(map.values[0], PlcEntry::Float, "1.5", problem), (Bytes{0x3F, 0xC0, 0, 0}))
            << locale << ": " << problem;
        // A decimal comma is refused even under a locale whose numbers use one.
        EXPECT_FALSE(encodePlcEntry(map.values[0], PlcEntry::Float, "1,5", problem)) << locale;
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(PlcValue, OffersTheEntriesThatFitTheValue) {
    using E = std::vector<PlcEntry>;
    // Float is offered only for the four-byte value, and hex for every size.
    EXPECT_EQ(entriesFor(valueAt(3000, Bytes(4), "bytes", "ABCD")),
              (E{PlcEntry::Float, PlcEntry::Unsigned, PlcEntry::Hex}));
    EXPECT_EQ(entriesFor(valueAt(3000, Bytes(6), "bytes", "in order")),
              (E{PlcEntry::PackedAscii, PlcEntry::Hex}));
    EXPECT_EQ(entriesFor(valueAt(3000, Bytes(1), "bytes", "high byte")),
              (E{PlcEntry::Unsigned, PlcEntry::Hex}));
}

} // namespace
} // namespace korvan
