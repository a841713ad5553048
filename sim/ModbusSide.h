#pragma once

#include "link/PrivateFrame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

typedef struct _modbus modbus_t;

namespace korvan::sim {

// The registers of the gateway's data memory as a Modbus master sees them.
inline constexpr int ModbusRegisters = 2500;
// Registers below this one hold receive memory: the master reads them only.
inline constexpr int FirstSendRegister = 1500;

// The gateway's Modbus side over its data memory: register n is memory byte 2n (high byte)
// and 2n + 1 (low byte); function codes 3 and 4 read all registers, 6 and 16 write the send
// registers; anything else gets its exception response. libmodbus builds every answer and
// exception (modbus_reply, modbus_reply_exception) and, on a serial line, its CRC; the
// simulator finds the request's bounds itself, since on TCP the configuration tunnel shares
// the port and must be told apart before a request is taken as Modbus.
class ModbusSide {
public:
    enum class Framing { Tcp, Rtu };
    explicit ModbusSide(Framing framing);
    ~ModbusSide();
    ModbusSide(const ModbusSide&) = delete;
    ModbusSide& operator=(const ModbusSide&) = delete;

    // Answers one request on `fd`: on TCP the whole ADU (MBAP header and PDU), on a serial
    // line the slave address, PDU and CRC (already checked). A write reaches the memory.
    void answer(int fd, std::span<const std::uint8_t> request, std::array<std::uint8_t, 5000>& memory);

    // The length of the RTU request that starts the bytes, once enough of it is there to say;
    // nothing while more bytes are needed. An unknown function counts as a bare 4-byte frame.
    [[nodiscard]] static std::optional<std::size_t> rtuRequestSize(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static std::uint16_t crc16(std::span<const std::uint8_t> bytes);

private:
    Framing framing_;
    modbus_t* context_ = nullptr;
    std::array<std::uint16_t, ModbusRegisters> registers_{};
};

} // namespace korvan::sim
