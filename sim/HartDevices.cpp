#include "HartDevices.h"

#include "base/Ieee754.h"
#include "base/PackedAscii.h"
#include "hart/HartCommandCatalogue.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

namespace korvan::sim {
namespace {

using Json = nlohmann::json;

// HART's unit code "not used", for a device variable slot that names no variable.
constexpr std::uint8_t UnitNotUsed = 250;
// Device variable status "good": process data status 11 in bits 7 and 6.
constexpr std::uint8_t VariableGood = 0xC0;

void appendFloat(Bytes& bytes, float value) {
    const auto raw = floatToBytes(value);
    bytes.insert(bytes.end(), raw.begin(), raw.end());
}

void appendPacked(Bytes& bytes, const std::string& text, std::size_t characters) {
    const auto packed = packAsciiFixed(text, characters);
    if (packed)
        bytes.insert(bytes.end(), packed->begin(), packed->end());
    else
        bytes.insert(bytes.end(), characters * 3 / 4, 0);
}

int catalogueSpan(int command) {
    int span = 0;
    for (const HartFieldInfo& field : HartCommandCatalogue::instance().fields(command))
        span = std::max(span, field.startByte + field.length);
    return span;
}

// The device's four dynamic variables as they are at the moment.
struct Moment {
    SimulatedDevice::Variable variables[4];
    float current = 0;
    float percent = 0;
};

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

Bytes identity(const SimulatedDevice& device) {
    // A device ID unique per channel and address keeps every simulated device apart.
    const auto id = static_cast<std::uint8_t>(device.channel << 6 | device.address);
    return {254,  device.manufacturer,
            0x07, // device type
            5,    // request preambles
            7,    // universal command revision
            1,    // device revision
            1,    // software revision
            0x08, // hardware revision 1, Bell 202 current signalling
            0,    // flags
            0x5A, 0x00,
            id,
            5, // response preambles
            3, // last device variable
            0,
            1, // configuration change counter
            0, // extended device status
            0,    device.manufacturer,
            0,    device.manufacturer,
            1}; // device profile: process automation
}

Bytes deviceVariables(const Moment& moment, std::span<const std::uint8_t> request, double seconds) {
    Bytes data{0}; // extended device status
    for (std::size_t slot = 0; slot < 8; ++slot) {
        // Slots the request leaves out read the primary variable, then nothing.
        const std::uint8_t code = slot < request.size() ? request[slot] : slot == 0 ? 0 : 250;
        // Codes 0-3 and 246-249 both name the four dynamic variables.
        const int variable = code < 4 ? code : code >= 246 && code <= 249 ? code - 246 : -1;
        data.push_back(code);
        data.push_back(0); // classification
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
        appendPacked(data, "VELA-SIM DEVICE", 16);
        data.insert(data.end(), {1, 1, 124}); // 1 January 2024
        break;
    default:
        break; // every other described command: its layout, zero-filled
    }
    data.resize(static_cast<std::size_t>(span), 0);
    return reply;
}

DeviceReply modbusCopy(const SimulatedDevice& device, int command, DeviceReply reply) {
    if (!device.miswire || device.miswire->command != command)
        return reply;
    const auto first = static_cast<std::size_t>(device.miswire->byte);
    Bytes& data = reply.data;
    if (first + 4 > data.size())
        return reply;
    if (device.miswire->fault == SimulatedDevice::Miswire::Fault::SwapWords) {
        std::rotate(data.begin() + static_cast<std::ptrdiff_t>(first),
                    data.begin() + static_cast<std::ptrdiff_t>(first + 2),
                    data.begin() + static_cast<std::ptrdiff_t>(first + 4));
        return reply;
    }
    // One byte later: the float's first place is left 0 and the byte after it is overwritten.
    if (first + 5 > data.size())
        data.resize(first + 5, 0);
    std::copy_backward(data.begin() + static_cast<std::ptrdiff_t>(first),
                       data.begin() + static_cast<std::ptrdiff_t>(first + 4),
                       data.begin() + static_cast<std::ptrdiff_t>(first + 5));
    data[first] = 0;
    return reply;
}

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

double numberAt(const Json& object, const std::string& key, const std::string& where, double low, double high,
                double fallback) {
    if (!object.contains(key))
        return fallback;
    const Json& value = object.at(key);
    if (!value.is_number())
        throw FileFault{where + "." + key, "is not a number"};
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < low || number > high) {
        std::ostringstream range;
        range << number << " is out of range (" << low << " to " << high << ")";
        throw FileFault{where + "." + key, range.str()};
    }
    return number;
}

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
    const auto number = value.get<long long>();
    if (number < low || number > high)
        throw FileFault{where + "." + key, std::to_string(number) + " is out of range (" +
                                               std::to_string(low) + "-" + std::to_string(high) + ")"};
    return static_cast<int>(number);
}

void onlyKeys(const Json& object, const std::string& where, std::initializer_list<std::string_view> keys) {
    if (!object.is_object())
        throw FileFault{where, "is not an object"};
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            throw FileFault{where + "." + key, "is not a key vela-sim knows"};
}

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

// "miswire": {"command": 3, "byte": 5, "fault": "swap-words" | "shift-byte"}.
std::optional<SimulatedDevice::Miswire> miswireAt(const Json& device, const std::string& where) {
    if (!device.contains("miswire"))
        return std::nullopt;
    const std::string at = where + ".miswire";
    const Json& entry = device.at("miswire");
    onlyKeys(entry, at, {"command", "byte", "fault"});
    SimulatedDevice::Miswire miswire;
    miswire.command = integerAt(entry, "command", at, 0, 255, std::nullopt);
    miswire.byte = integerAt(entry, "byte", at, 0, 251, std::nullopt);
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

SimulatedDevice deviceAt(const Json& entry, const std::string& where, int channels) {
    onlyKeys(entry, where,
             {"channel", "address", "tag", "manufacturer", "pv", "sv", "tv", "qv", "current", "percent",
              "wave", "miswire"});
    SimulatedDevice device;
    device.channel = integerAt(entry, "channel", where, 1, channels, std::nullopt);
    device.address = integerAt(entry, "address", where, 0, 63, std::nullopt);
    if (entry.contains("tag")) {
        const Json& tag = entry.at("tag");
        if (!tag.is_string())
            throw FileFault{where + ".tag", "is not a text"};
        device.tag = tag.get<std::string>();
        if (device.tag.size() > 8 || !packAscii(device.tag))
            throw FileFault{where + ".tag",
                            "\"" + device.tag +
                                "\" is not a HART tag (at most 8 characters of packed ASCII)"};
    }
    device.manufacturer = static_cast<std::uint8_t>(integerAt(entry, "manufacturer", where, 0, 255, 0));
    device.pv = variableAt(entry, "pv", where, device.pv);
    device.sv = variableAt(entry, "sv", where, device.sv);
    device.tv = variableAt(entry, "tv", where, device.tv);
    device.qv = variableAt(entry, "qv", where, device.qv);
    device.current = static_cast<float>(numberAt(entry, "current", where, -100, 100, device.current));
    device.percent = static_cast<float>(numberAt(entry, "percent", where, -1000, 1000, device.percent));
    if (entry.contains("wave")) {
        const std::string at = where + ".wave";
        onlyKeys(entry.at("wave"), at, {"amplitude", "period_s"});
        device.amplitude = numberAt(entry.at("wave"), "amplitude", at, 0, 1e30, 0);
        device.periodSeconds = numberAt(entry.at("wave"), "period_s", at, 0.1, 86400, 60);
    }
    device.miswire = miswireAt(entry, where);
    return device;
}

} // namespace

std::optional<DeviceSet> readDeviceFile(const std::string& path, int channels, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    Json document;
    try {
        document = Json::parse(file);
    } catch (const Json::parse_error& fault) {
        // The library's text names the byte and what it expected there.
        std::string text = fault.what();
        if (const auto start = text.find("parse error"); start != std::string::npos)
            text = text.substr(start);
        error = path + ": is not JSON: " + text;
        return std::nullopt;
    }
    try {
        onlyKeys(document, "the file", {"devices"});
        if (!document.contains("devices") || !document.at("devices").is_array())
            throw FileFault{"the file", "has no \"devices\" list"};
        DeviceSet devices;
        const Json& list = document.at("devices");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "devices[" + std::to_string(i) + "]";
            SimulatedDevice device = deviceAt(list[i], where, channels);
            const std::pair key{device.channel, device.address};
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
