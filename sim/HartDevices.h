#pragma once

#include "link/PrivateFrame.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace korvan::sim {

// One HART field device behind a gateway channel, as a --devices file describes it.
struct SimulatedDevice {
    struct Variable {
        float value = 0;
        std::uint8_t unit = 0;
    };
    int channel = 1; // 1-based, as the channels are named
    int address = 0; // the polling address
    std::string tag;
    std::string longTag;                        // command 20, up to 32 characters
    std::string descriptor = "VELA-SIM DEVICE"; // command 13, up to 16 packed-ASCII characters
    std::uint8_t manufacturer = 0;
    std::uint8_t deviceType = 0x07;
    // The 24-bit unique identifier; without one, a number unique per channel and address.
    std::optional<std::uint32_t> deviceId;
    struct Revisions {
        std::uint8_t universal = 7;
        std::uint8_t device = 1;
        std::uint8_t software = 1;
        std::uint8_t hardware = 1; // 0-31
    } revisions;
    Variable pv{0, 32};
    Variable sv{0, 32};
    Variable tv{0, 32};
    Variable qv{0, 32};
    float current = 4;
    float percent = 0;
    // Every value moves by up to ± amplitude around its own, once per period; 0 holds them.
    double amplitude = 0;
    double periodSeconds = 60;
    // A gateway wired wrong on purpose: the Modbus copy of one command's reply has the four
    // bytes of a float from data byte `byte` on with their words swapped (C D A B), or moved
    // one byte later. The command IO data answer keeps the device's bytes.
    struct Miswire {
        enum class Fault { SwapWords, ShiftByte };
        int command = 0;
        int byte = 0;
        Fault fault = Fault::SwapWords;
    };
    std::optional<Miswire> miswire;
};

// What a device sends back for one command: the response code, the field device status
// and the data bytes in the command's reply layout.
struct DeviceReply {
    std::uint8_t responseCode = 0;
    std::uint8_t deviceStatus = 0;
    Bytes data;
};

// The device's unique identifier as command 0 gives it.
[[nodiscard]] std::uint32_t uniqueId(const SimulatedDevice& device);

// HART's response code for a command the device does not implement.
inline constexpr std::uint8_t CommandNotImplemented = 64;

// The device's reply at `seconds` of simulated time to a command with its request data.
[[nodiscard]] DeviceReply deviceReply(const SimulatedDevice& device, int command,
                                      std::span<const std::uint8_t> request, double seconds);

// The reply as the gateway copies it into the registers: the device's, or mis-wired as the
// device's file asks for that command.
[[nodiscard]] DeviceReply modbusCopy(const SimulatedDevice& device, int command, DeviceReply reply);

// The device the simulator puts at a polled address when no --devices file names one:
// values around a channel- and address-dependent level, moving over a minute.
[[nodiscard]] SimulatedDevice defaultDevice(int channel, int address);

// The devices of a file, by channel (1-based) and polling address.
using DeviceSet = std::map<std::pair<int, int>, SimulatedDevice>;

// Reads a --devices file; a fault in it gives nothing and `error` names the file and what is
// wrong, down to the entry and the key. `channels` is the number of the model's channels.
[[nodiscard]] std::optional<DeviceSet> readDeviceFile(const std::string& path, int channels,
                                                      std::string& error);

} // namespace korvan::sim
