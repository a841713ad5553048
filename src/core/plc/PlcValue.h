#pragma once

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

// The gateway's memory as the registers show it: register n holds memory bytes 2n (high) and
// 2n + 1 (low).
inline constexpr int PlcMemorySize = 5000;

// A value of the tag list decoded from its memory bytes.
struct DecodedPlcValue {
    std::string text;
    std::optional<double> number; // floats and integers, for a trend
    std::string unit;             // the unit's name, when its unit code is mapped too
};

// Which memory byte holds which byte of the value, from its byte order name: "CDAB" puts value
// byte C (2) in the first memory byte; "-A BC D-" starts on a low byte. Names without letters
// ("in order", "high byte") keep the bytes in order.
[[nodiscard]] std::vector<int> valueByteOrder(const RegisterMapValue& value);

// The value's bytes in their own order (most significant first), taken from the memory image.
[[nodiscard]] std::vector<std::uint8_t> valueBytes(const RegisterMapValue& value,
                                                   std::span<const std::uint8_t> memory);

// Decodes value `index` of the map from the memory image: floats by their byte order, unit
// codes by name through `codes` (none: the code alone), packed ASCII, dates as dd-mm-yyyy, the
// command status as its two texts, unsigned integers, anything else as hexadecimal bytes.
[[nodiscard]] DecodedPlcValue decodePlcValue(const RegisterMap& map, std::size_t index,
                                             std::span<const std::uint8_t> memory, CodeTexts* codes);

// How a typed entry is read when a send-data value is written.
enum class PlcEntry { Float, Unsigned, PackedAscii, Hex };

// The entries that fit the value: a float or 4-byte request data takes a float, and so on;
// hexadecimal bytes always fit.
[[nodiscard]] std::vector<PlcEntry> entriesFor(const RegisterMapValue& value);
[[nodiscard]] std::string_view entryName(PlcEntry entry);

// The typed text as the value's bytes in memory order; nothing, with the reason in `problem`,
// when the text does not fit the value.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
encodePlcEntry(const RegisterMapValue& value, PlcEntry entry, std::string_view text, std::string& problem);

// A short name of the value for a tag list: "HART1 N0 C3 PV", channel, node, command and field;
// for a node with its device's tag "TT-101 Primary Variable" (with "C3 " before the field when
// the node polls several commands).
[[nodiscard]] std::string plcTagName(const RegisterMapValue& value);

} // namespace korvan
