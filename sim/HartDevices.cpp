/*
 * Simulates the HART field devices behind the gateway's channels and reads their description from
 * a JSON file. deviceReply builds a command's reply data from a device's settings at a given
 * moment: one sine-wave offset is added to every process value, and the result is padded or cut to
 * the length the command catalogue gives. modbusCopy then optionally damages the reply, as
 * GatewayPolling applies it after deviceReply, to mimic a miswired copy of a float. readDeviceFile
 * checks the file in two parser passes, then builds each device through helpers that throw
 * FileFault. FileFault is caught once at the top and turned into a single "path: where what"
 * message.
 */
#include "HartDevices.h"

#include "base/Ieee754.h"
#include "base/NumberText.h"
#include "base/PackedAscii.h"
#include "hart/HartCommandCatalogue.h"
#include "hart/HartFrame.h"
#include "os/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace korvan::sim {
namespace {

using Json = nlohmann::json;

// HART's unit code "not used", for a device variable slot that names no variable.
constexpr std::uint8_t UnitNotUsed = 250;
// Device variable status "good": process data status 11 in bits 7 and 6.
constexpr std::uint8_t VariableGood = 0xC0;

// Appends the bytes floatToBytes yields for the value, in the order it yields them.
void appendFloat(Bytes& bytes, float value) {
    const auto raw = floatToBytes(value);
    bytes.insert(bytes.end(), raw.begin(), raw.end());
}

// A text that cannot be packed still takes its full place in the reply as zeros. Packed ASCII puts
// four characters in three bytes, so 32 characters give 24 zero bytes and 8 give 6.
void appendPacked(Bytes& bytes, const std::string& text, std::size_t characters) {
    const auto packed = packAsciiFixed(text, characters);
    if (packed)
        bytes.insert(bytes.end(), packed->begin(), packed->end());
    else
        bytes.insert(bytes.end(), characters * 3 / 4, 0);
}

// The data length of a command's reply is the end of its furthest catalogued field. For example,
// fields at 0 (length 1) and 1 (length 4) give 5. A command with no catalogued field gives 0, and
// deviceReply treats that as not implemented.
int catalogueSpan(int command) {
    int span = 0;
    for (const HartFieldInfo& field : HartCommandCatalogue::instance().fields(command))
        span = std::max(span, field.startByte + field.length);
    return span;
}

// The device's four dynamic variables as they are at the moment.
struct Moment {
    // PV, SV, TV and QV in that order, each already carrying the wave offset.
    SimulatedDevice::Variable variables[4];
    float current = 0;
    float percent = 0;
};

// One offset is computed for the moment and added alike to the four variables, the current and the
// percent. With amplitude 5 and period 60, at 15 s the offset is 5 × sin(π/2) = +5 on every value,
// and at 30 s it is back to 0. A period of zero or less falls back to 60 s.
Moment momentOf(const SimulatedDevice& device, double seconds) {
    const double period = device.periodSeconds > 0 ? device.periodSeconds : 60;
    const auto offset =
        static_cast<float>(device.amplitude * std::sin(2 * std::numbers::pi * seconds / period));
    Moment moment{
        {device.pv, device.sv, device.tv, device.qv}, device.current + offset, device.percent + offset};
    for (SimulatedDevice::Variable& variable : moment.variables)
        variable.value += offset;
    return moment;
}

// The identity layout answers both command 0 and command 11. The three ID bytes are the low 24
// bits of uniqueId, highest first. revisionsAt caps the hardware revision at 31, so the shift by 3
// keeps it inside its byte.
Bytes identity(const SimulatedDevice& device) {
    const std::uint32_t id = uniqueId(device);
    return {254, device.manufacturer, device.deviceType,
            5, // request preambles
            device.revisions.universal, device.revisions.device, device.revisions.software,
            // hardware revision, Bell 202 current signalling
            static_cast<std::uint8_t>(device.revisions.hardware << 3),
            0, // flags
            static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(id),
            5, // response preambles
            3, // last device variable
            0,
            1,                                                  // configuration change counter
            0,                                                  // extended device status
            0, device.manufacturer, 0, device.manufacturer, 1}; // device profile: process automation
}

// Builds the command 9 reply: the status byte, then eight slots each written as code,
// classification, unit, value and status, then a time stamp. Only the first eight request bytes
// are read. For example, a request {1, 247} fills slot 0 with SV and slot 1 with SV as well (247 −
// 246 = 1). Slots 2 to 7 get code 250, which names no variable.
Bytes deviceVariables(const Moment& moment, std::span<const std::uint8_t> request, double seconds) {
    Bytes data{0}; // extended device status
    for (std::size_t slot = 0; slot < 8; ++slot) {
        // Slots the request leaves out read the primary variable, then nothing.
        const std::uint8_t code = slot < request.size() ? request[slot] : slot == 0 ? 0 : 250;
        // Codes 0-3 and 246-249 both name the four dynamic variables.
        const int variable = code < 4 ? code : code >= 246 && code <= 249 ? code - 246 : -1;
        data.push_back(code);
        data.push_back(0); // classification
        // A code naming no dynamic variable still fills its slot: unit "not used", a zero value
        // and status 0, so every slot keeps the same width.
        if (variable < 0) {
            data.push_back(UnitNotUsed);
            appendFloat(data, 0);
            data.push_back(0);
            continue;
        }
        data.push_back(moment.variables[variable].unit);
        appendFloat(data, moment.variables[variable].value);
        data.push_back(VariableGood);
    }
    // The time of day in 1/32 ms.
    const auto stamp = static_cast<std::uint32_t>(std::fmod(seconds, 86400.0) * 32000);
    for (int shift = 24; shift >= 0; shift -= 8)
        data.push_back(static_cast<std::uint8_t>(stamp >> shift));
    return data;
}

} // namespace

// An explicit device_id from the file wins. Otherwise the address (0–63) fills the low six bits
// and the channel sits above them. For example, channel 2 address 5 gives 0x5A0000 | 0x80 | 0x05 =
// 0x5A0085.
std::uint32_t uniqueId(const SimulatedDevice& device) {
    // A device ID unique per channel and address keeps every simulated device apart.
    return device.deviceId.value_or(0x5A0000u |
                                    static_cast<std::uint32_t>(device.channel << 6 | device.address));
}

// A command the catalogue does not describe gets CommandNotImplemented and no data. Any other
// command gets its data from the switch and is then resized to the catalogue span. That resize
// cuts off extra bytes and zero-pads missing ones, so every reply has the catalogued length.
DeviceReply deviceReply(const SimulatedDevice& device, int command, std::span<const std::uint8_t> request,
                        double seconds) {
    const int span = catalogueSpan(command);
    if (span == 0)
        return {CommandNotImplemented, 0, {}};
    const Moment moment = momentOf(device, seconds);
    DeviceReply reply;
    Bytes& data = reply.data;
    switch (command) {
    case 0:
    case 11:
        data = identity(device);
        break;
    case 1:
        data.push_back(moment.variables[0].unit);
        appendFloat(data, moment.variables[0].value);
        break;
    case 2:
        appendFloat(data, moment.current);
        appendFloat(data, moment.percent);
        break;
    case 3:
        appendFloat(data, moment.current);
        for (const SimulatedDevice::Variable& variable : moment.variables) {
            data.push_back(variable.unit);
            appendFloat(data, variable.value);
        }
        break;
    case 9:
        data = deviceVariables(moment, request, seconds);
        break;
    case 12:
        appendPacked(data, "SIMULATED DEVICE " + device.tag, 32);
        break;
    case 13:
        appendPacked(data, device.tag, 8);
        appendPacked(data, device.descriptor, 16);
        data.insert(data.end(), {1, 1, 124}); // 1 January 2024
        break;
    case 20: {
        const auto longTag = longTagBytes(device.longTag);
        data.assign(longTag.begin(), longTag.end());
        break;
    }
    default:
        break; // every other described command: its layout, zero-filled
    }
    data.resize(static_cast<std::size_t>(span), 0);
    return reply;
}

// The reply is damaged only when the device's miswire names this very command and four bytes exist
// from its byte onward; otherwise it comes back untouched.
DeviceReply modbusCopy(const SimulatedDevice& device, int command, DeviceReply reply) {
    if (!device.miswire || device.miswire->command != command)
        return reply;
    const auto first = static_cast<std::size_t>(device.miswire->byte);
    Bytes& data = reply.data;
    if (first + 4 > data.size())
        return reply;
    if (device.miswire->fault == SimulatedDevice::Miswire::Fault::SwapWords) {
        // Rotating the four bytes by two turns ABCD into CDAB, so the two 16-bit words of the
        // float change places.
        std::rotate(data.begin() + static_cast<std::ptrdiff_t>(first),
                    data.begin() + static_cast<std::ptrdiff_t>(first + 2),
                    data.begin() + static_cast<std::ptrdiff_t>(first + 4));
        return reply;
    }
    // One byte later: the float's first place is left 0 and the byte after it is overwritten.
    if (first + 5 > data.size())
        data.resize(first + 5, 0);
    // The four bytes move one place later, so A B C D E becomes 0 A B C D. The data may grow by
    // one byte past the catalogue span when the float ends the reply.
    std::copy_backward(data.begin() + static_cast<std::ptrdiff_t>(first),
                       data.begin() + static_cast<std::ptrdiff_t>(first + 4),
                       data.begin() + static_cast<std::ptrdiff_t>(first + 5));
    data[first] = 0;
    return reply;
}

// The device used at an address when no devices file names one. The tag is the channel followed by
// the address in two digits: channel 1 address 7 gives "TT-107". The level rises by 10 per channel
// and 1 per address: channel 2 address 3 gives PV 33, SV 3.3, TV 34 and QV 66.
SimulatedDevice defaultDevice(int channel, int address) {
    SimulatedDevice device;
    device.channel = channel;
    device.address = address;
    device.tag = "TT-" + std::to_string(channel) + std::to_string(100 + address).substr(1);
    device.manufacturer = 0x26;
    const auto level = static_cast<float>(20 + 10 * (channel - 1) + address);
    device.pv = {level, 32};     // degrees Celsius
    device.sv = {level / 10, 7}; // bar
    device.tv = {level + 1, 32}; // degrees Celsius
    device.qv = {level * 2, 39}; // milliamperes
    device.current = 12;
    device.percent = 50;
    device.amplitude = 5;
    device.periodSeconds = 60;
    return device;
}

namespace {

// A fault in the file, with where it is ("devices[2].pv.unit").
struct FileFault {
    std::string where;
    std::string what;
};

// A missing key returns the fallback unchecked. A present key must be a finite number within low
// and high inclusive, or the fault names "where.key".
double numberAt(const Json& object, const std::string& key, const std::string& where, double low, double high,
                double fallback) {
    if (!object.contains(key))
        return fallback;
    const Json& value = object.at(key);
    if (!value.is_number())
        throw FileFault{where + "." + key, "is not a number"};
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < low || number > high)
        throw FileFault{where + "." + key, generalNumberText(number, 6) + " is out of range (" +
                                               generalNumberText(low, 6) + " to " +
                                               generalNumberText(high, 6) + ")"};
    return number;
}

// A missing key without a fallback is blamed on the object itself, since the key has no place yet.
// Floats such as 1.0 are refused as not whole. The unsigned check matters because a value like
// 18446744073709551615 read as int64 would wrap to −1 and be reported wrongly.
int integerAt(const Json& object, const std::string& key, const std::string& where, int low, int high,
              std::optional<int> fallback) {
    if (!object.contains(key)) {
        if (!fallback)
            throw FileFault{where, "has no \"" + key + "\""};
        return *fallback;
    }
    const Json& value = object.at(key);
    if (!value.is_number_integer())
        throw FileFault{where + "." + key, "is not a whole number"};
    // A number above the largest signed one is read as it is written, not wrapped round.
    const bool large =
        value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high);
    const auto number = large ? std::int64_t{0} : value.get<std::int64_t>();
    if (large || number < low || number > high)
        throw FileFault{where + "." + key,
                        (large ? std::to_string(value.get<std::uint64_t>()) : std::to_string(number)) +
                            " is out of range (" + std::to_string(low) + "-" + std::to_string(high) + ")"};
    return static_cast<int>(number);
}

// Unknown keys, such as a misspelt one, are refused before any value is read. The check does not
// require any of the listed keys to be present.
void onlyKeys(const Json& object, const std::string& where, std::initializer_list<std::string_view> keys) {
    if (!object.is_object())
        throw FileFault{where, "is not an object"};
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            throw FileFault{where + "." + key, "is not a key vela-sim knows"};
}

// A missing variable keeps the fallback as a whole, and inside a present one each of "value" and
// "unit" falls back on its own. The ±3.4e38 range keeps the cast to float within float range.
SimulatedDevice::Variable variableAt(const Json& device, const std::string& key, const std::string& where,
                                     SimulatedDevice::Variable fallback) {
    if (!device.contains(key))
        return fallback;
    const std::string at = where + "." + key;
    onlyKeys(device.at(key), at, {"value", "unit"});
    const Json& variable = device.at(key);
    return {static_cast<float>(numberAt(variable, "value", at, -3.4e38, 3.4e38, fallback.value)),
            static_cast<std::uint8_t>(integerAt(variable, "unit", at, 0, 255, fallback.unit))};
}

// Uses at(), so callers check contains first; every caller shown does.
std::string textAt(const Json& entry, const std::string& key, const std::string& where) {
    const Json& value = entry.at(key);
    if (!value.is_string())
        throw FileFault{where + "." + key, "is not a text"};
    return value.get<std::string>();
}

// "descriptor": what command 13 reads after the tag.
std::string descriptorAt(const Json& entry, const std::string& where, std::string fallback) {
    // A descriptor must fit the 16 packed characters command 13 carries. Without the key, the
    // device keeps its default descriptor.
    if (!entry.contains("descriptor"))
        return fallback;
    std::string text = textAt(entry, "descriptor", where);
    if (text.size() > 16 || !packAscii(text))
        throw FileFault{where + ".descriptor",
                        "\"" + text + "\" is not a HART descriptor (at most 16 characters of packed ASCII)"};
    return text;
}

// "long_tag": what command 20 reads, UTF-8 in the file and ISO Latin-1 in the device.
std::string longTagAt(const Json& entry, const std::string& where) {
    if (!entry.contains("long_tag"))
        return {};
    std::string text = textAt(entry, "long_tag", where);
    // Characters are counted by skipping UTF-8 continuation bytes (10xxxxxx). "Zürich" is seven
    // bytes but six characters.
    std::size_t characters = 0;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if ((byte & 0xC0) != 0x80)
            ++characters;
        // Lead bytes C2 and C3 cover U+0080 to U+00FF. Any lead byte from C4 up starts a character
        // beyond ISO Latin-1.
        if (byte >= 0xC4)
            throw FileFault{where + ".long_tag", "\"" + text + "\" has a character outside ISO Latin-1"};
    }
    if (characters > 32)
        throw FileFault{where + ".long_tag", "\"" + text + "\" is longer than 32 characters"};
    return text;
}

// "device_id": the 24-bit unique identifier.
std::optional<std::uint32_t> deviceIdAt(const Json& entry, const std::string& where) {
    if (!entry.contains("device_id"))
        return std::nullopt;
    // The fallback 0 is never used, because the key was just found; the range keeps the value to
    // 24 bits.
    return static_cast<std::uint32_t>(integerAt(entry, "device_id", where, 0, 0xFFFFFF, 0));
}

// "revisions": {"universal", "device", "software", "hardware"}.
SimulatedDevice::Revisions revisionsAt(const Json& entry, const std::string& where,
                                       SimulatedDevice::Revisions fallback) {
    if (!entry.contains("revisions"))
        return fallback;
    const std::string at = where + ".revisions";
    const Json& revisions = entry.at("revisions");
    // Each revision present overrides its own fallback, and those absent stay as they were. The
    // hardware revision is limited to 31, the five bits identity gives it.
    onlyKeys(revisions, at, {"universal", "device", "software", "hardware"});
    const auto byte = [&](const char* key, int high, std::uint8_t old) {
        return static_cast<std::uint8_t>(integerAt(revisions, key, at, 0, high, old));
    };
    return {byte("universal", 255, fallback.universal), byte("device", 255, fallback.device),
            byte("software", 255, fallback.software), byte("hardware", 31, fallback.hardware)};
}

// Unlike the descriptor, a missing tag gives an empty text rather than the device's default.
std::string tagAt(const Json& entry, const std::string& where) {
    if (!entry.contains("tag"))
        return {};
    const Json& value = entry.at("tag");
    if (!value.is_string())
        throw FileFault{where + ".tag", "is not a text"};
    std::string tag = value.get<std::string>();
    if (tag.size() > 8 || !packAscii(tag))
        throw FileFault{where + ".tag",
                        "\"" + tag + "\" is not a HART tag (at most 8 characters of packed ASCII)"};
    return tag;
}

// "miswire": {"command": 3, "byte": 5, "fault": "swap-words" | "shift-byte"}.
std::optional<SimulatedDevice::Miswire> miswireAt(const Json& device, const std::string& where) {
    if (!device.contains("miswire"))
        return std::nullopt;
    const std::string at = where + ".miswire";
    const Json& entry = device.at("miswire");
    onlyKeys(entry, at, {"command", "byte", "fault"});
    SimulatedDevice::Miswire miswire;
    // "command" and "byte" have no fallback, so a miswire without them is refused. A byte of at
    // most 251 keeps the four damaged bytes within 255.
    miswire.command = integerAt(entry, "command", at, 0, 255, std::nullopt);
    miswire.byte = integerAt(entry, "byte", at, 0, 251, std::nullopt);
    // A "fault" that is not text falls back to swap-words here only for a moment: the next check
    // refuses it.
    const std::string fault = entry.contains("fault") && entry.at("fault").is_string()
                                  ? entry.at("fault").get<std::string>()
                                  : std::string("swap-words");
    if (entry.contains("fault") && !entry.at("fault").is_string())
        throw FileFault{at + ".fault", "is not a text"};
    if (fault == "shift-byte")
        miswire.fault = SimulatedDevice::Miswire::Fault::ShiftByte;
    else if (fault != "swap-words")
        throw FileFault{at + ".fault", "\"" + fault + "\" is not \"swap-words\" or \"shift-byte\""};
    return miswire;
}

// Only "channel" (1 to the given channel count) and "address" (0–63) are required. Every other key
// falls back to the value SimulatedDevice already holds, except "manufacturer", which falls back
// to 0. The checks run in this order, so the first fault found is the one reported.
SimulatedDevice deviceAt(const Json& entry, const std::string& where, int channels) {
    onlyKeys(entry, where,
             {"channel", "address", "tag", "manufacturer", "pv", "sv", "tv", "qv", "current", "percent",
              "wave", "device_type", "device_id", "long_tag", "descriptor", "revisions", "miswire"});
    SimulatedDevice device;
    device.channel = integerAt(entry, "channel", where, 1, channels, std::nullopt);
    device.address = integerAt(entry, "address", where, 0, 63, std::nullopt);
    device.tag = tagAt(entry, where);
    device.manufacturer = static_cast<std::uint8_t>(integerAt(entry, "manufacturer", where, 0, 255, 0));
    device.deviceType =
        static_cast<std::uint8_t>(integerAt(entry, "device_type", where, 0, 255, device.deviceType));
    device.deviceId = deviceIdAt(entry, where);
    device.longTag = longTagAt(entry, where);
    device.descriptor = descriptorAt(entry, where, device.descriptor);
    device.revisions = revisionsAt(entry, where, device.revisions);
    device.pv = variableAt(entry, "pv", where, device.pv);
    device.sv = variableAt(entry, "sv", where, device.sv);
    device.tv = variableAt(entry, "tv", where, device.tv);
    device.qv = variableAt(entry, "qv", where, device.qv);
    device.current = static_cast<float>(numberAt(entry, "current", where, -100, 100, device.current));
    device.percent = static_cast<float>(numberAt(entry, "percent", where, -1000, 1000, device.percent));
    if (entry.contains("wave")) {
        const std::string at = where + ".wave";
        onlyKeys(entry.at("wave"), at, {"amplitude", "period_s"});
        // Once "wave" is present, a missing amplitude means 0 (no wave) and a missing period means
        // 60 s.
        device.amplitude = numberAt(entry.at("wave"), "amplitude", at, 0, 1e30, 0);
        device.periodSeconds = numberAt(entry.at("wave"), "period_s", at, 0.1, 86400, 60);
    }
    device.miswire = miswireAt(entry, where);
    return device;
}

// A devices file describes at most 4 channels of 64 addresses: a megabyte is plenty.
constexpr std::size_t maxDeviceFileBytes = 1 << 20;

// Finds where the text stops being JSON the simulator can use, without building anything:
// a syntax error, or a number too large for a double ("1e999").
class FaultLocator : public nlohmann::json_sax<Json> {
public:
    // Keeps only a view, so the text must outlive the locator; parseDocument passes its caller's
    // string.
    explicit FaultLocator(std::string_view text) : text_(text) {}

    std::string fault;

    // Every event accepts and builds nothing, so only parse_error stops the pass.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Strips the "[json.exception…] " prefix. Messages that start "parse error" already carry
    // their place. Others get a place computed from the start of the token, with lines and columns
    // counted from 1. For example, position 20 with token "1e999" places it after the first 15
    // characters; the line is the newlines before it plus one.
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& exception) override {
        // A syntax error's text names the line and column and what was expected there; any
        // other fault gets its place added.
        fault = exception.what();
        if (const auto start = fault.find("] ");
            fault.starts_with("[json.exception") && start != std::string::npos)
            fault.erase(0, start + 2);
        if (!fault.starts_with("parse error")) {
            // The place is where the token that broke it starts, lines and columns from 1.
            const std::size_t end = std::min(position, text_.size());
            const std::string_view before = text_.substr(0, end - std::min(token.size(), end));
            const auto line = std::count(before.begin(), before.end(), '\n') + 1;
            const auto lineStart = before.rfind('\n');
            const auto column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
            fault += " at line " + std::to_string(line) + ", column " + std::to_string(column);
        }
        // Returning false ends the pass, so the first fault is the only one kept.
        return false;
    }

private:
    std::string_view text_;
};

// The document, or nothing with `fault` saying where and why it is not JSON.
std::optional<Json> parseDocument(const std::string& text, std::string& fault) {
    // The SAX pass finds faults with their place. Only text that passes it is parsed for real, and
    // the catch turns anything the second parse still throws into a fault too.
    FaultLocator locator(text);
    if (!Json::sax_parse(text, &locator)) {
        fault = locator.fault;
        return std::nullopt;
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& exception) {
        fault = exception.what();
        return std::nullopt;
    }
}

} // namespace

// Returns the devices keyed by channel and address, or nothing with `error` set. An empty
// "devices" list gives an empty set without error. File size is capped at a megabyte, and
// `channels` is the highest channel a device may name.
std::optional<DeviceSet> readDeviceFile(const std::string& path, int channels, std::string& error) {
    // A folder, a device or a FIFO is refused at once, never read or waited on.
    const os::FileContents file = os::readWholeFile(path, maxDeviceFileBytes);
    if (!file.error.empty()) {
        error = path + ": cannot be read (" + file.error + ")";
        return std::nullopt;
    }
    std::string notJson;
    const std::optional<Json> parsed = parseDocument(file.bytes, notJson);
    if (!parsed) {
        error = path + ": is not JSON: " + notJson;
        return std::nullopt;
    }
    const Json& document = *parsed;
    try {
        // The top level may hold only "devices", and that must be a list.
        onlyKeys(document, "the file", {"devices"});
        if (!document.contains("devices") || !document.at("devices").is_array())
            throw FileFault{"the file", "has no \"devices\" list"};
        DeviceSet devices;
        const Json& list = document.at("devices");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "devices[" + std::to_string(i) + "]";
            SimulatedDevice device = deviceAt(list[i], where, channels);
            const std::pair key{device.channel, device.address};
            // Two entries at the same channel and address are refused at the second one, so no
            // device silently replaces another.
            if (devices.count(key) != 0)
                throw FileFault{where, "puts a second device at channel " + std::to_string(key.first) +
                                           " address " + std::to_string(key.second)};
            devices.emplace(key, std::move(device));
        }
        return devices;
    } catch (const FileFault& fault) {
        error = path + ": " + fault.where + " " + fault.what;
        return std::nullopt;
    }
}

} // namespace korvan::sim
