#pragma once

#include "plc/PlcScanner.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

class CodeTexts;
struct RegisterMap;
struct RegisterMapValue;

// The rules of a loop check: one value the device reports (read through the gateway's command
// IO data request) beside the same value as the PLC reads it from the registers.

// What one value came to.
enum class LoopResult { Pass, Differs, NoDeviceReply, NoModbusAnswer };

// "pass", "differs", "no reply from the device", "no answer on Modbus".
[[nodiscard]] std::string_view loopResultText(LoopResult result);

// How far the PLC's value may lie outside the device's, relative to the device's value.
// Floats allow for the last bit lost on the way; integers, codes, texts and dates are exact
// unless the engineer widens the tolerance.
struct LoopTolerance {
    double floatRelative = 1e-6;
    double integerRelative = 0;
};

// The tolerance the engineer gives: floats and integers both get it; codes, texts and dates
// stay exact. Nothing for a negative or non-finite number.
[[nodiscard]] std::optional<LoopTolerance> widenedTolerance(double relative);

// One read of the device's side of a command: the payload the gateway handed over
// (communication status, response code, data bytes), or nothing when the gateway did not
// answer the request; and when it was read, in ms from the start of the check.
struct DeviceSideReading {
    std::optional<std::vector<std::uint8_t>> payload;
    double atMs = 0;
};

// Why a payload holds no value of the device: no answer from the gateway, a communication
// status, or a response code that is an error (warnings still carry data). Empty when usable.
[[nodiscard]] std::string deviceReplyProblem(const std::optional<std::vector<std::uint8_t>>& payload);

// The value's bytes in a payload, in its own order (most significant first); bytes the reply
// lacks read as 0, as the gateway fills them.
[[nodiscard]] std::vector<std::uint8_t> deviceValueBytes(const RegisterMapValue& value,
                                                         std::span<const std::uint8_t> payload);

// Everything one value's comparison reads: the device's side before and after the Modbus
// read, the PLC's memory image and how its registers were got, and the channel's worst cycle.
struct LoopSides {
    DeviceSideReading before;
    DeviceSideReading after;
    std::span<const std::uint8_t> memory;
    PlcQuality plcQuality = PlcQuality::NotRead;
    int exceptionCode = 0;
    double worstCycleMs = 0;
    // A copy of `memory` the comparison may write a value's bytes into to decode them, and puts
    // back: a check of many values makes it once. Empty: each comparison copies the image.
    std::span<std::uint8_t> scratch;
};

struct LoopFinding {
    LoopResult result = LoopResult::Pass;
    std::string deviceText; // "23.5", or "23.5 to 23.75" when it moved between the reads
    std::string plcText;
    std::string cause; // why it differs or is missing, where that can be told
};

// Compares value `index` of the map. It passes when the PLC's value equals the device's
// before or after the Modbus read, or lies between them, within the tolerance. A value that
// moves may also lag by up to the channel's worst cycle: the gateway copies a reply into the
// registers once per round.
[[nodiscard]] LoopFinding compareLoopValue(const RegisterMap& map, std::size_t index, const LoopSides& sides,
                                           const LoopTolerance& tolerance, CodeTexts* codes);

// The flags a HART field device status byte sets, as texts, most significant bit first.
[[nodiscard]] std::vector<std::string> deviceStatusFlags(std::uint8_t status);

} // namespace korvan
