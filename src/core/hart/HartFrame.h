#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace korvan {

// HART token-passing frames as a master sends them and a field device answers them:
// preambles (FF), a delimiter, a short (1-byte) or long (5-byte) address, the command number,
// the byte count, the data (a reply's begins with the response code and the device status)
// and a check byte, the XOR of every byte from the delimiter on.

// The 5-byte long address: the manufacturer (or expanded device type) code's low six bits,
// the device type and the 24-bit device identifier, as command 0 gives them.
struct HartLongAddress {
    std::uint8_t manufacturer = 0;
    std::uint8_t deviceType = 0;
    std::uint32_t deviceId = 0; // 24 bits
    friend bool operator==(const HartLongAddress&, const HartLongAddress&) = default;
};

// A short frame addresses a polling address (0-63; HART 5 devices use 0-15).
using HartAddress = std::variant<int, HartLongAddress>;

inline constexpr std::uint8_t HartShortRequest = 0x02; // master to slave, short address
inline constexpr std::uint8_t HartLongRequest = 0x82;
inline constexpr std::uint8_t HartShortReply = 0x06; // slave to master
inline constexpr std::uint8_t HartLongReply = 0x86;
inline constexpr std::uint8_t HartPrimaryMaster = 0x80;
inline constexpr int HartDefaultPreambles = 5;
inline constexpr int HartHighestPollingAddress = 63;

// The check byte of a frame's bytes from the delimiter on.
[[nodiscard]] std::uint8_t hartCheckByte(std::span<const std::uint8_t> bytes);

// A primary master's request frame with its preambles.
[[nodiscard]] std::vector<std::uint8_t> hartRequest(const HartAddress& address, std::uint8_t command,
                                                    std::span<const std::uint8_t> data = {},
                                                    int preambles = HartDefaultPreambles);

// One HART frame read back from bytes, either direction.
struct HartFrame {
    bool fromSlave = false;
    HartAddress address;
    bool primaryMaster = false;
    bool burst = false;
    std::uint8_t command = 0;
    // A reply's response code and field device status; 0 in a request.
    std::uint8_t responseCode = 0;
    std::uint8_t deviceStatus = 0;
    std::vector<std::uint8_t> data; // after the two status bytes in a reply
};

// Why bytes are not a HART frame.
enum class HartFrameFault {
    None,
    NoPreambles,   // fewer than two FF before the delimiter
    BadDelimiter,  // not 02, 82, 06 or 86
    Short,         // ends before the byte count says
    BadCheckByte,  // the XOR does not match
    NoStatusBytes, // a reply whose byte count leaves no room for its two status bytes
};

struct HartFrameParse {
    std::optional<HartFrame> frame;
    HartFrameFault fault = HartFrameFault::None;
};

// Reads the first frame in the bytes; bytes after its check byte are left alone.
[[nodiscard]] HartFrameParse parseHartFrame(std::span<const std::uint8_t> bytes);

// A slave's reply frame with its preambles (the simulator's side).
[[nodiscard]] std::vector<std::uint8_t> hartReply(const HartAddress& address, std::uint8_t command,
                                                  std::uint8_t responseCode, std::uint8_t deviceStatus,
                                                  std::span<const std::uint8_t> data,
                                                  int preambles = HartDefaultPreambles);

// What command 0 tells about a device.
struct HartIdentity {
    std::uint8_t manufacturer = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t requestPreambles = 0;
    std::uint8_t universalRevision = 0;
    std::uint8_t deviceRevision = 0;
    std::uint8_t softwareRevision = 0;
    std::uint8_t hardwareRevision = 0; // the high five bits of its byte
    std::uint8_t flags = 0;
    std::uint32_t deviceId = 0;
    [[nodiscard]] HartLongAddress longAddress() const {
        return {static_cast<std::uint8_t>(manufacturer & 0x3F), deviceType, deviceId};
    }
    friend bool operator==(const HartIdentity&, const HartIdentity&) = default;
};

// Command 0's data (at least 12 bytes, the first the expansion code 254).
[[nodiscard]] std::optional<HartIdentity> identityFromCommand0(std::span<const std::uint8_t> data);

// What command 13 tells: tag (8 characters), descriptor (16) and date, blanks trimmed.
struct HartTagInfo {
    std::string tag;
    std::string descriptor;
    int day = 0;
    int month = 0;
    int year = 0; // full year
    [[nodiscard]] std::string dateText() const; // "dd-mm-yyyy"
    friend bool operator==(const HartTagInfo&, const HartTagInfo&) = default;
};
[[nodiscard]] std::optional<HartTagInfo> tagFromCommand13(std::span<const std::uint8_t> data);

// Command 20's long tag: 32 ISO Latin-1 characters, given as UTF-8 with the trailing blanks
// and NULs trimmed.
[[nodiscard]] std::optional<std::string> longTagFromCommand20(std::span<const std::uint8_t> data);
// The 32 Latin-1 bytes of a long tag given in UTF-8; characters above U+00FF become '?'.
[[nodiscard]] std::array<std::uint8_t, 32> longTagBytes(const std::string& utf8);

} // namespace korvan
