#include "plc/LoopComparison.h"

#include "base/HexByteText.h"
#include "base/Ieee754.h"
#include "hart/ResponseTexts.h"
#include "mapping/RegisterMap.h"
#include "plc/PlcValue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace korvan {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// The first status byte a gateway writes when the device stayed silent: bit 7 (a
// communication failure) and no error bit, since no reply came to have one.
constexpr std::uint8_t NoResponseStatus = 0x80;
// The gateway's memory the PLC reads: receive data, where a misplaced value could sit.
constexpr int ReceiveMemoryBytes = 3000;

enum class Kind { Float, Integer, Exact };

Kind kindOf(const RegisterMapValue& value) {
    const std::string_view type = value.dataType;
    if (type == "IEEE 754 float" && value.length == 4)
        return Kind::Float;
    if (type.substr(0, 16) == "unsigned integer" && value.length >= 1 && value.length <= 4)
        return Kind::Integer;
    return Kind::Exact; // unit codes, the command status, texts, dates and plain bytes
}

std::optional<double> numberOf(Kind kind, std::span<const std::uint8_t> bytes) {
    if (kind == Kind::Float) {
        const float number = floatFromBytes(bytes);
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (kind == Kind::Integer) {
        std::uint32_t number = 0;
        for (const std::uint8_t byte : bytes)
            number = number << 8 | byte;
        return number;
    }
    return std::nullopt;
}

// HART's response codes that warn but still carry the reply's data.
bool isWarning(std::uint8_t code) {
    static constexpr std::array<std::uint8_t, 8> warnings{8, 14, 24, 25, 26, 27, 30, 31};
    return std::find(warnings.begin(), warnings.end(), code) != warnings.end();
}

std::string hexByte(std::uint8_t byte) {
    return hexByteText(std::span<const std::uint8_t>(&byte, 1));
}

// The value's bytes laid into memory as the map places them.
ByteVector inMemoryOrder(const RegisterMapValue& value, std::span<const std::uint8_t> bytes) {
    const std::vector<int> order = valueByteOrder(value);
    ByteVector memory(order.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        if (static_cast<std::size_t>(order[i]) < bytes.size())
            memory[i] = bytes[static_cast<std::size_t>(order[i])];
    return memory;
}

// The value's text as the PLC would show it if the registers held these bytes: they are put
// into a copy of the memory image, decoded, and the copy's bytes put back.
std::string textOf(const RegisterMap& map, std::size_t index, std::span<std::uint8_t> image,
                   std::span<const std::uint8_t> bytes, CodeTexts* codes) {
    const RegisterMapValue& value = map.values[index];
    const ByteVector placed = inMemoryOrder(value, bytes);
    ByteVector kept(placed.size(), 0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto address = static_cast<std::size_t>(value.address) + i;
        if (value.address >= 0 && address < image.size()) {
            kept[i] = image[address];
            image[address] = placed[i];
        }
    }
    std::string text = decodePlcValue(map, index, image, codes).text;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto address = static_cast<std::size_t>(value.address) + i;
        if (value.address >= 0 && address < image.size())
            image[address] = kept[i];
    }
    return text;
}

// Whether the PLC's bytes show the device's value: equal to it before or after the Modbus
// read, between the two, or on the way to the first within the worst cycle for a value that
// moves.
class Matcher {
public:
    Matcher(const RegisterMapValue& value, const LoopSides& sides, const LoopTolerance& tolerance,
            ByteVector before, ByteVector after)
        : kind_(kindOf(value)), before_(std::move(before)), after_(std::move(after)) {
        relative_ = kind_ == Kind::Float ? tolerance.floatRelative : tolerance.integerRelative;
        const auto first = numberOf(kind_, before_);
        const auto second = numberOf(kind_, after_);
        if (!first || !second)
            return;
        first_ = *first;
        second_ = *second;
        numeric_ = true;
        const double elapsed = sides.after.atMs - sides.before.atMs;
        // The way the value went in the worst cycle before the first read, at the pace seen.
        if (elapsed > 0 && sides.worstCycleMs > 0)
            lagReach_ = (second_ - first_) / elapsed * sides.worstCycleMs;
    }

    [[nodiscard]] bool matches(std::span<const std::uint8_t> plc) const {
        if (!numeric_)
            return std::equal(plc.begin(), plc.end(), before_.begin(), before_.end()) ||
                   std::equal(plc.begin(), plc.end(), after_.begin(), after_.end());
        const auto number = numberOf(kind_, plc);
        if (!number)
            return false;
        const double slack = relative_ * std::max(std::abs(first_), std::abs(second_));
        const double earliest = first_ - lagReach_;
        const double low = std::min({first_, second_, earliest}) - slack;
        const double high = std::max({first_, second_, earliest}) + slack;
        return *number >= low && *number <= high;
    }

    // The PLC's value lies before the first read on the way the value moves: the registers
    // were filled longer ago than one round of the channel.
    [[nodiscard]] bool isOlder(std::span<const std::uint8_t> plc) const {
        if (!numeric_ || first_ == second_)
            return false;
        const auto number = numberOf(kind_, plc);
        if (!number)
            return false;
        return second_ > first_ ? *number < first_ : *number > first_;
    }

    [[nodiscard]] bool isSteadyPattern() const {
        // A value of one repeated byte (all zero, all blanks) is found anywhere: not a clue.
        return std::adjacent_find(before_.begin(), before_.end(), std::not_equal_to<>()) != before_.end();
    }

    [[nodiscard]] const ByteVector& before() const { return before_; }
    [[nodiscard]] const ByteVector& after() const { return after_; }

private:
    Kind kind_;
    ByteVector before_;
    ByteVector after_;
    double relative_ = 0;
    bool numeric_ = false;
    double first_ = 0;
    double second_ = 0;
    double lagReach_ = 0;
};

std::string lettersOf(std::string_view order) {
    std::string letters;
    for (const char c : order)
        if (c >= 'A' && c <= 'Z')
            letters.push_back(c);
    return letters;
}

// The registers' bytes read in another byte order give the device's value.
std::string otherByteOrderCause(const RegisterMapValue& value, std::span<const std::uint8_t> memory,
                                const Matcher& matcher) {
    static constexpr std::array<std::string_view, 4> fourBytes{"ABCD", "CDAB", "BADC", "DCBA"};
    static constexpr std::array<std::string_view, 2> twoBytes{"AB", "BA"};
    std::span<const std::string_view> orders;
    if (value.length == 4)
        orders = fourBytes;
    else if (value.length == 2)
        orders = twoBytes;
    const std::string mapped = lettersOf(value.byteOrder);
    if (value.address < 0 || static_cast<std::size_t>(value.address + value.length) > memory.size())
        return {};
    for (const std::string_view order : orders) {
        if (order == mapped)
            continue;
        ByteVector bytes(order.size(), 0);
        for (std::size_t i = 0; i < order.size(); ++i)
            bytes[static_cast<std::size_t>(order[i] - 'A')] =
                memory[static_cast<std::size_t>(value.address) + i];
        if (matcher.matches(bytes))
            return "the registers hold it in byte order " + std::string(order) + ", the map gives " + mapped;
    }
    return {};
}

std::string registerPlace(int address) {
    return "register " + std::to_string(address / 2) + (address % 2 == 0 ? " (high byte)" : " (low byte)");
}

// The device's value, laid out as the map lays it, sits at another place of receive memory.
// Every value that differs is looked for: the search runs over raw bytes, first byte first.
std::string otherPlaceCause(const RegisterMapValue& value, std::span<const std::uint8_t> memory,
                            const Matcher& matcher) {
    if (!matcher.isSteadyPattern() || value.length < 2)
        return {};
    const std::size_t searched = std::min<std::size_t>(ReceiveMemoryBytes, memory.size());
    int best = -1;
    for (const ByteVector* bytes : {&matcher.before(), &matcher.after()}) {
        const ByteVector wanted = inMemoryOrder(value, *bytes);
        if (wanted.empty() || wanted.size() > searched)
            continue;
        const std::uint8_t* start = memory.data();
        const std::uint8_t* last = start + (searched - wanted.size());
        for (const std::uint8_t* at = start; at <= last;) {
            const void* found = std::memchr(at, wanted[0], static_cast<std::size_t>(last - at) + 1);
            if (found == nullptr)
                break;
            at = static_cast<const std::uint8_t*>(found);
            const auto address = static_cast<int>(at - start);
            if (address != value.address && std::memcmp(at, wanted.data(), wanted.size()) == 0 &&
                (best < 0 || std::abs(address - value.address) < std::abs(best - value.address)))
                best = address;
            ++at;
        }
    }
    if (best < 0)
        return {};
    const int shift = best - value.address;
    const std::string distance = std::to_string(std::abs(shift)) +
                                 (std::abs(shift) == 1 ? " byte " : " bytes ") +
                                 (shift > 0 ? "later" : "earlier");
    return "the device's value is at " + registerPlace(best) + ", " + distance + " than the map places it";
}

std::string decimal(double number) {
    return std::to_string(std::lround(number));
}

} // namespace

std::string_view loopResultText(LoopResult result) {
    switch (result) {
    case LoopResult::Pass:
        return "pass";
    case LoopResult::Differs:
        return "differs";
    case LoopResult::NoDeviceReply:
        return "no reply from the device";
    case LoopResult::NoModbusAnswer:
        return "no answer on Modbus";
    }
    return "";
}

std::optional<LoopTolerance> widenedTolerance(double relative) {
    if (!std::isfinite(relative) || relative < 0)
        return std::nullopt;
    return LoopTolerance{relative, relative};
}

std::string deviceReplyProblem(const std::optional<std::vector<std::uint8_t>>& payload) {
    if (!payload)
        return "the gateway did not answer the command IO data request";
    if (payload->size() < 2)
        return "the gateway's reply holds no status";
    const std::uint8_t status = (*payload)[0];
    if (status == NoResponseStatus)
        return "communication status 80: the device did not answer";
    if (status != 0)
        return "communication status " + hexByte(status) + " (" +
               std::string(communicationStatusText(status)) + ")";
    const std::uint8_t code = (*payload)[1];
    if (code != 0 && !isWarning(code))
        return "response code " + std::to_string(code) + (code == 64 ? " (command not implemented)" : "");
    return {};
}

std::vector<std::uint8_t> deviceValueBytes(const RegisterMapValue& value,
                                           std::span<const std::uint8_t> payload) {
    // Data bytes follow the two status bytes; the command status is those two bytes.
    const int start = value.bytes == RegisterMapValue::Bytes::Status ? 0 : 2 + value.firstByte;
    ByteVector bytes(static_cast<std::size_t>(std::max(value.length, 0)), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(start) + i;
        if (start >= 0 && at < payload.size())
            bytes[i] = payload[at];
    }
    if (value.bytes == RegisterMapValue::Bytes::Status)
        for (std::size_t i = 2; i < bytes.size(); ++i)
            bytes[i] = 0; // a longer status entry holds zeros past the two status bytes
    return bytes;
}

LoopFinding compareLoopValue(const RegisterMap& map, std::size_t index, const LoopSides& sides,
                             const LoopTolerance& tolerance, CodeTexts* codes) {
    const RegisterMapValue& value = map.values.at(index);
    LoopFinding finding;
    for (const DeviceSideReading* reading : {&sides.before, &sides.after})
        if (std::string problem = deviceReplyProblem(reading->payload); !problem.empty()) {
            finding.result = LoopResult::NoDeviceReply;
            finding.cause = std::move(problem);
            break;
        }
    if (finding.result == LoopResult::Pass && sides.plcQuality != PlcQuality::Read) {
        finding.result = LoopResult::NoModbusAnswer;
        finding.cause = qualityText(sides.plcQuality, sides.exceptionCode);
    }
    const ByteVector plc = valueBytes(value, sides.memory);
    if (sides.plcQuality == PlcQuality::Read)
        finding.plcText = decodePlcValue(map, index, sides.memory, codes).text;
    if (finding.result != LoopResult::Pass)
        return finding;

    const Matcher matcher(value, sides, tolerance, deviceValueBytes(value, *sides.before.payload),
                          deviceValueBytes(value, *sides.after.payload));
    ByteVector ownImage;
    std::span<std::uint8_t> image = sides.scratch;
    if (image.size() != sides.memory.size()) {
        ownImage.assign(sides.memory.begin(), sides.memory.end());
        image = ownImage;
    }
    finding.deviceText = textOf(map, index, image, matcher.before(), codes);
    if (matcher.after() != matcher.before())
        finding.deviceText += " to " + textOf(map, index, image, matcher.after(), codes);
    if (matcher.matches(plc))
        return finding;
    finding.result = LoopResult::Differs;
    finding.cause = otherByteOrderCause(value, sides.memory, matcher);
    if (finding.cause.empty())
        finding.cause = otherPlaceCause(value, sides.memory, matcher);
    if (finding.cause.empty() && sides.worstCycleMs > 0 && matcher.isOlder(plc))
        finding.cause = "the PLC's value is older than the channel's worst cycle (" +
                        decimal(sides.worstCycleMs) + " ms)";
    return finding;
}

std::vector<std::string> deviceStatusFlags(std::uint8_t status) {
    static constexpr std::array<std::string_view, 8> flags{"device malfunction",
                                                           "configuration changed",
                                                           "cold start",
                                                           "more status available",
                                                           "loop current fixed",
                                                           "loop current saturated",
                                                           "non-primary variable out of limits",
                                                           "primary variable out of limits"};
    std::vector<std::string> texts;
    for (std::size_t bit = 0; bit < flags.size(); ++bit)
        if ((status & (0x80 >> bit)) != 0)
            texts.emplace_back(flags[bit]);
    return texts;
}

} // namespace korvan
