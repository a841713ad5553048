#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvan {

// Where a frame travelled, which decides how its bytes are read.
enum class FramePort {
    Configuration, // TCP, port 502: the tunnel around a private frame
    Management,    // TCP, port 18801: request code, length, payload
    Search,        // UDP: the gateway search
    Serial,        // the serial line: the private frame as is
    ModbusTcp,     // a Modbus master's requests and answers, MBAP header first
    ModbusRtu,     // the same on a serial line: slave address first, CRC last
};

struct FrameContext {
    FramePort port = FramePort::Serial;
    bool sent = true; // from the program to the gateway
    std::span<const std::uint8_t> bytes;
    // For an answer: the request it answers, as it went on the wire; empty when unknown.
    std::span<const std::uint8_t> request;
};

struct FrameDescription {
    // The frame in words, field by field ("channel frame 'C', channel 2, mode Multi-drop, ...").
    std::string text;
    // What does not match: a checksum, the expected acknowledgement, the tunnel header.
    std::vector<std::string> problems;

    [[nodiscard]] bool checkFailed() const { return !problems.empty(); }
    // The text followed by the problems, for one line of a listing.
    [[nodiscard]] std::string line() const;
};

// Describes one frame of the configuration and debug protocols. Never fails: bytes it does
// not know are named as such with their length.
[[nodiscard]] FrameDescription describeFrame(const FrameContext& context);

} // namespace korvan
