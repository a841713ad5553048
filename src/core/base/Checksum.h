#pragma once

#include <cstdint>
#include <numeric>
#include <span>

namespace korvan {

// The 8-bit sum, modulo 256, that ends every private frame.
[[nodiscard]] constexpr std::uint8_t linkChecksum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u,
                                                     [](unsigned sum, std::uint8_t b) { return sum + b; }));
}

// The CRC-16 that ends a Modbus RTU frame (polynomial 0xA001 reflected, start 0xFFFF), sent
// low byte first.
[[nodiscard]] constexpr std::uint16_t modbusRtuCrc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

} // namespace korvan
