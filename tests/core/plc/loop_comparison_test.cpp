/*
 * Tests compareLoopValue, which weighs a device's value from two reply reads, one before and one
 * after, against the same value in the PLC memory image. It returns a result, a cause and a text
 * for each side. Each table case builds a one-value register map with valueOf, wraps the device
 * bytes in a reply with payloadWith, and copies the memory bytes to ValueAddress. The cases cover
 * tolerances, a value that lies between the two reads, the diagnosis of byte order and offset, and
 * lag within the channel's worst cycle. missingCases checks which side gave no value and which
 * side is named first when both fail. Smaller tests cover deviceValueBytes, the result texts, the
 * range widenedTolerance accepts and the texts of the device status flags.
 */
#include "base/PackedAscii.h"
#include "mapping/RegisterMap.h"
#include "plc/LoopComparison.h"
#include "plc/PlcValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace korvan {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A register holds two byte addresses, so 10 / 2 gives register 5, and an even address is the
// register's high byte. The shifted case below therefore expects "register 5 (low byte)" one byte
// later.
constexpr int ValueAddress = 10; // register 5, high byte

// registerCount rounds the length up to whole registers: a 3-byte integer gives (3 + 1) / 2 = 2
// and a float (4 + 1) / 2 = 2. This holds only because ValueAddress is even. firstByte 3 matches
// payloadWith, which leaves data bytes 0 to 2 as filler.
RegisterMapValue valueOf(std::string_view type, int length, std::string order) {
    RegisterMapValue value;
    value.address = ValueAddress;
    value.length = length;
    value.firstRegister = ValueAddress / 2;
    value.registerCount = (length + 1) / 2;
    value.dataType = type;
    value.byteOrder = std::move(order);
    value.firstByte = 3;
    return value;
}

// A healthy reply whose data bytes 3 on hold the value's bytes.
Bytes payloadWith(const Bytes& valueBytes, std::uint8_t status = 0, std::uint8_t code = 0) {
    // The two leading bytes are the communication status and the response code, as missingCases
    // reads them. The three 0xEE fillers are data bytes 0 to 2, so the value starts at payload
    // index 5, which is data byte 3.
    Bytes payload{status, code, 0xEE, 0xEE, 0xEE};
    payload.insert(payload.end(), valueBytes.begin(), valueBytes.end());
    return payload;
}

// One row of the comparison table. before and after are device reads taken at 0 ms and 100 ms, and
// memory is what the PLC holds at the value's address.
struct CompareCase {
    const char* what;
    const char* type;
    const char* order;
    Bytes before; // the device's value bytes, most significant first
    Bytes after;  // empty: as before
    Bytes memory; // the registers' bytes from the value's address on
    LoopResult result;
    const char* cause; // a part of the cause; "" when none is told
    // nullptr leaves the device text unchecked.
    const char* deviceText = nullptr;
    // Only the lag cases set this. With 0, a value behind both reads is not excused as lagging.
    double worstCycleMs = 0;
    double tolerance = -1; // below 0: the default
};

// 23.5 is 41 BC 00 00, 23.75 41 BE 00 00, 24 41 C0 00 00, 23 41 B8 00 00.
const Bytes f23_5{0x41, 0xBC, 0x00, 0x00};
const Bytes f23_75{0x41, 0xBE, 0x00, 0x00};
const Bytes f24{0x41, 0xC0, 0x00, 0x00};

// The first 11 of these 23 rows decode through a scratch copy. "Between the two reads" passes
// because 23.75 lies from 23.5 to 24. "Beyond the later read" fails because 24 lies past 23.75. A
// last-bit difference passes under the default tolerance. The shifted and swapped rows must also
// name the byte order or offset in which the device's bytes were found.
const CompareCase compareCases[] = {
    {"equal float", "IEEE 754 float", "ABCD", f23_5, {}, f23_5, LoopResult::Pass, "", "23.5"},
    {"swapped float as mapped",
     "IEEE 754 float",
     "CDAB",
     f23_5,
     {},
     {0x00, 0x00, 0x41, 0xBC},
     LoopResult::Pass,
     ""},
    {"float between the two reads", "IEEE 754 float", "ABCD", f23_5, f24, f23_75, LoopResult::Pass, "",
     "23.5 to 24"},
    {"float equal to the later read", "IEEE 754 float", "ABCD", f23_5, f24, f24, LoopResult::Pass, ""},
    {"float off by its last bit",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     {},
     {0x41, 0xBC, 0x00, 0x01},
     LoopResult::Pass,
     ""},
    {"float beyond the later read", "IEEE 754 float", "ABCD", f23_5, f23_75, f24, LoopResult::Differs, ""},
    {"float off by 0.1",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     {},
     {0x41, 0xBC, 0xCC, 0xCD},
     LoopResult::Differs,
     ""},
    {"float off by 0.1 within a widened tolerance",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     {},
     {0x41, 0xBC, 0xCC, 0xCD},
     LoopResult::Pass,
     "",
     nullptr,
     0,
     0.01},
    {"words of a float swapped",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     {},
     {0x00, 0x00, 0x41, 0xBC},
     LoopResult::Differs,
     "byte order CDAB, the map gives ABCD"},
    {"bytes of each word swapped",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     {},
     {0xBC, 0x41, 0x00, 0x00},
     LoopResult::Differs,
     "byte order BADC"},
    {"float shifted by a byte",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     {},
     {0x00, 0x41, 0xBC, 0x00, 0x00},
     LoopResult::Differs,
     "register 5 (low byte), 1 byte later"},
    {"float two registers on",
     "IEEE 754 float",
     "ABCD",
     {0x41, 0xBC, 0x12, 0x34},
     {},
     {0, 0, 0, 0, 0x41, 0xBC, 0x12, 0x34},
     LoopResult::Differs,
     "register 7 (high byte), 4 bytes later"},
    {"moving float lagging within the worst cycle",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     f24,
     {0x41, 0xBA, 0x00, 0x00},
     LoopResult::Pass,
     "",
     nullptr,
     100},
    {"moving float older than the worst cycle",
     "IEEE 754 float",
     "ABCD",
     f23_5,
     f24,
     {0x41, 0xB0, 0x00, 0x00},
     LoopResult::Differs,
     "older than the channel's worst cycle (100 ms)",
     nullptr,
     100},
    {"equal integer",
     "unsigned integer of 3 bytes",
     "ABC-",
     {1, 2, 3},
     {},
     {1, 2, 3},
     LoopResult::Pass,
     "",
     "66051"},
    {"integer off by one",
     "unsigned integer of 3 bytes",
     "ABC-",
     {1, 2, 3},
     {},
     {1, 2, 4},
     LoopResult::Differs,
     ""},
    {"integer off by one within a widened tolerance",
     "unsigned integer of 3 bytes",
     "ABC-",
     {1, 2, 3},
     {},
     {1, 2, 4},
     LoopResult::Pass,
     "",
     nullptr,
     0,
     1e-3},
    {"two-byte integer with its bytes swapped",
     "unsigned integer of 2 bytes",
     "AB",
     {0x12, 0x34},
     {},
     {0x34, 0x12},
     LoopResult::Differs,
     "byte order BA, the map gives AB"},
    {"unit code", "unit code", "high byte", {32}, {}, {32}, LoopResult::Pass, "", "32"},
    {"other unit code, even widened",
     "unit code",
     "high byte",
     {32},
     {},
     {33},
     LoopResult::Differs,
     "",
     nullptr,
     0,
     0.5},
    {"date", "date", "AB C-", {13, 12, 126}, {}, {13, 12, 126}, LoopResult::Pass, "", "13-12-2026"},
    {"other date", "date", "AB C-", {13, 12, 126}, {}, {14, 12, 126}, LoopResult::Differs, ""},
    {"text equal to the later read",
     "packed ASCII text",
     "in order",
     {0x50, 0x54, 0xF1},
     {0x51, 0x55, 0xF2},
     {0x51, 0x55, 0xF2},
     LoopResult::Pass,
     ""},
};

// Each row runs alone with a fresh map and memory image. The row's name is streamed into every
// expectation so a failure points at its row.
TEST(LoopComparison, ComparesEachKindOfValueWithItsTolerance) {
    for (const CompareCase& c : compareCases) {
        RegisterMap map;
        // The value's length comes from the before bytes. The longer memory rows therefore place
        // bytes past the value, where the comparison can find them at a later offset.
        map.values.push_back(valueOf(c.type, static_cast<int>(c.before.size()), c.order));
        Bytes memory(PlcMemorySize, 0);
        std::copy(c.memory.begin(), c.memory.end(), memory.begin() + ValueAddress);
        LoopSides sides;
        // The read times of 0 ms and 100 ms are what the worst-cycle rows measure a lagging value
        // against.
        sides.before = {payloadWith(c.before), 0};
        // An empty after stands for a device whose value did not change between the reads.
        sides.after = {payloadWith(c.after.empty() ? c.before : c.after), 100};
        sides.memory = memory;
        // With quality Read the memory side counts as a value, so only the byte contents decide.
        sides.plcQuality = PlcQuality::Read;
        sides.worstCycleMs = c.worstCycleMs;
        // Half the cases decode through a scratch copy, which must come back unchanged.
        Bytes scratch = memory;
        // The pointer difference gives the row's index. std::size(compareCases) / 2 is 23 / 2 =
        // 11, so rows 0 to 10 hand over the scratch buffer.
        if (&c - compareCases < static_cast<std::ptrdiff_t>(std::size(compareCases) / 2))
            sides.scratch = scratch;
        // A negative tolerance selects the default. Otherwise the row's tolerance is valid, so
        // dereferencing the optional is sound here.
        const LoopTolerance tolerance = c.tolerance < 0 ? LoopTolerance{} : *widenedTolerance(c.tolerance);
        const LoopFinding finding = compareLoopValue(map, 0, sides, tolerance, nullptr);
        EXPECT_EQ(finding.result, c.result) << c.what;
        // An empty expected cause asserts that no cause is given at all. Otherwise the expected
        // text need only appear somewhere within the cause.
        if (std::string(c.cause).empty()) {
            EXPECT_EQ(finding.cause, "") << c.what;
        } else {
            EXPECT_NE(finding.cause.find(c.cause), std::string::npos) << c.what << ": " << finding.cause;
        }
        if (c.deviceText != nullptr) {
            EXPECT_EQ(finding.deviceText, c.deviceText) << c.what;
        }
        // The PLC text must equal a plain decode of the same memory, so the comparison and the
        // value view show the same string.
        EXPECT_EQ(finding.plcText, decodePlcValue(map, 0, memory, nullptr).text) << c.what;
        // compareLoopValue may work in the scratch copy but has to leave it equal to the memory.
        // In rows without scratch the check holds on an untouched copy.
        EXPECT_EQ(scratch, memory) << c.what;
    }
}

// Both reads give 23.5 while memory holds 24, so the finding differs and has to carry both texts
// for display.
TEST(LoopComparison, DiffersShowsBothValues) {
    RegisterMap map;
    map.values.push_back(valueOf("IEEE 754 float", 4, "ABCD"));
    Bytes memory(PlcMemorySize, 0);
    std::copy(f24.begin(), f24.end(), memory.begin() + ValueAddress);
    LoopSides sides{{payloadWith(f23_5), 0}, {payloadWith(f23_5), 5}, memory, PlcQuality::Read, 0, 0, {}};
    const LoopFinding finding = compareLoopValue(map, 0, sides, {}, nullptr);
    EXPECT_EQ(finding.result, LoopResult::Differs);
    EXPECT_EQ(finding.deviceText, "23.5");
    EXPECT_EQ(finding.plcText, "24");
}

// An empty optional stands for a reply the gateway never gave. quality and exceptionCode describe
// the Modbus side.
struct MissingCase {
    const char* what;
    std::optional<Bytes> before;
    std::optional<Bytes> after;
    PlcQuality quality;
    int exceptionCode;
    LoopResult result;
    const char* cause;
};

// The order of checks matters. Device and gateway failures give NoDeviceReply before any Modbus
// quality is looked at, as the last row shows with a time-out. A response code of 8 still yields
// data and passes.
const MissingCase missingCases[] = {
    {"gateway silent on the request", std::nullopt, payloadWith(f23_5), PlcQuality::Read, 0,
     LoopResult::NoDeviceReply, "the gateway did not answer the command IO data request"},
    {"device silent", payloadWith(f23_5, 0x80), payloadWith(f23_5, 0x80), PlcQuality::Read, 0,
     LoopResult::NoDeviceReply, "communication status 80: the device did not answer"},
    {"framing error after the read", payloadWith(f23_5), payloadWith(f23_5, 0x90), PlcQuality::Read, 0,
     LoopResult::NoDeviceReply, "communication status 90 (FramingErr)"},
    {"command not implemented", payloadWith(f23_5, 0, 64), payloadWith(f23_5, 0, 64), PlcQuality::Read, 0,
     LoopResult::NoDeviceReply, "response code 64 (command not implemented)"},
    {"reply without status", Bytes{0}, payloadWith(f23_5), PlcQuality::Read, 0, LoopResult::NoDeviceReply,
     "holds no status"},
    {"a warning still carries data", payloadWith(f23_5, 0, 8), payloadWith(f23_5, 0, 8), PlcQuality::Read, 0,
     LoopResult::Pass, ""},
    {"Modbus time-out", payloadWith(f23_5), payloadWith(f23_5), PlcQuality::Timeout, 0,
     LoopResult::NoModbusAnswer, "time-out"},
    {"Modbus exception", payloadWith(f23_5), payloadWith(f23_5), PlcQuality::Exception, 2,
     LoopResult::NoModbusAnswer, "exception 2"},
    {"registers never read", payloadWith(f23_5), payloadWith(f23_5), PlcQuality::NotRead, 0,
     LoopResult::NoModbusAnswer, "not read"},
    {"the device's silence goes first", payloadWith(f23_5, 0x80), payloadWith(f23_5), PlcQuality::Timeout, 0,
     LoopResult::NoDeviceReply, "the device did not answer"},
};

// The memory already holds 23.5, so each row fails only on the side that its inputs break.
TEST(LoopComparison, NamesWhichSideGaveNoValue) {
    RegisterMap map;
    map.values.push_back(valueOf("IEEE 754 float", 4, "ABCD"));
    Bytes memory(PlcMemorySize, 0);
    std::copy(f23_5.begin(), f23_5.end(), memory.begin() + ValueAddress);
    for (const MissingCase& c : missingCases) {
        // The after read is taken at 10 ms. The 0 and {} after the exception code leave the
        // remaining fields at zero and empty.
        LoopSides sides{{c.before, 0}, {c.after, 10}, memory, c.quality, c.exceptionCode, 0, {}};
        const LoopFinding finding = compareLoopValue(map, 0, sides, {}, nullptr);
        EXPECT_EQ(finding.result, c.result) << c.what;
        EXPECT_NE(finding.cause.find(c.cause), std::string::npos) << c.what << ": " << finding.cause;
    }
}

// A value marked Bytes::Status is taken from the reply's two status bytes instead of its data
// bytes.
TEST(LoopComparison, TakesTheCommandStatusFromTheReplysStatusBytes) {
    RegisterMap map;
    RegisterMapValue status = valueOf("command status", 2, "AB");
    status.bytes = RegisterMapValue::Bytes::Status;
    map.values.push_back(status);
    // Only the first two bytes, 00 08, are taken. The 0x41 that follows belongs to the data.
    EXPECT_EQ(deviceValueBytes(status, Bytes{0x00, 0x08, 0x41}), (Bytes{0x00, 0x08}));
    Bytes memory(PlcMemorySize, 0);
    // With address 10 left at 0 and address 11 set to 0x08, the memory reads 00 08, the same as
    // the reply's status bytes 0 and 8.
    memory[ValueAddress + 1] = 0x08;
    const LoopSides sides{{Bytes{0, 8, 1, 2}, 0}, {Bytes{0, 8, 1, 2}, 3}, memory, PlcQuality::Read, 0, 0, {}};
    const LoopFinding finding = compareLoopValue(map, 0, sides, {}, nullptr);
    EXPECT_EQ(finding.result, LoopResult::Pass);
    EXPECT_EQ(finding.deviceText, finding.plcText);
}

TEST(LoopComparison, ReadsMissingReplyBytesAsZero) {
    RegisterMapValue value = valueOf("IEEE 754 float", 4, "ABCD");
    // The data begins after the two status bytes, so data bytes 3 and 4 are 0x41 and 0xBC. The
    // reply ends there, and the float's last two bytes read as 0.
    EXPECT_EQ(deviceValueBytes(value, Bytes{0, 0, 1, 2, 3, 0x41, 0xBC}), (Bytes{0x41, 0xBC, 0, 0}));
}

TEST(LoopComparison, ResultTexts) {
    EXPECT_EQ(loopResultText(LoopResult::Pass), "pass");
    EXPECT_EQ(loopResultText(LoopResult::Differs), "differs");
    EXPECT_EQ(loopResultText(LoopResult::NoDeviceReply), "no reply from the device");
    EXPECT_EQ(loopResultText(LoopResult::NoModbusAnswer), "no answer on Modbus");
}

// Only finite values of zero or more are accepted, and 0 gives a tolerance rather than a refusal.
TEST(LoopComparison, RefusesAToleranceThatIsNotANumberOrBelowZero) {
    EXPECT_FALSE(widenedTolerance(-0.1));
    EXPECT_FALSE(widenedTolerance(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(widenedTolerance(std::numeric_limits<double>::infinity()));
    ASSERT_TRUE(widenedTolerance(0));
    // The given value is stored unchanged as the integer tolerance.
    EXPECT_EQ(widenedTolerance(0.25)->integerRelative, 0.25);
}

struct FlagCase {
    std::uint8_t status;
    std::vector<std::string> flags;
};

// The texts come highest bit first: 0x41 sets bits 6 and 0, and 0x2E sets bits 5, 3, 2 and 1.
TEST(LoopComparison, DeviceStatusFlagsAsTexts) {
    const FlagCase cases[] = {
        {0x00, {}},
        {0x80, {"device malfunction"}},
        {0x41, {"configuration changed", "primary variable out of limits"}},
        {0x10, {"more status available"}},
        {0x2E,
         {"cold start", "loop current fixed", "loop current saturated",
          "non-primary variable out of limits"}},
    };
    // The status is cast to int so a failure prints it as a number, not as a character.
    for (const FlagCase& c : cases)
        EXPECT_EQ(deviceStatusFlags(c.status), c.flags) << int(c.status);
}

} // namespace
} // namespace korvan
