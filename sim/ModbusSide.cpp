#include "ModbusSide.h"

#include <algorithm>
#include <modbus.h>

namespace korvan::sim {
namespace {

constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t ReadInput = 0x04;
constexpr std::uint8_t WriteSingle = 0x06;
constexpr std::uint8_t WriteMultiple = 0x10;

int word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] << 8 | bytes[at + 1];
}

} // namespace

ModbusSide::ModbusSide(Framing framing) : framing_(framing) {
    // Neither context connects: each answer is written to the descriptor the simulator hands
    // over (modbus_set_socket), which stays the simulator's to close.
    context_ = framing == Framing::Tcp ? modbus_new_tcp("127.0.0.1", 502)
                                       : modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
}

ModbusSide::~ModbusSide() {
    if (context_ != nullptr)
        modbus_free(context_);
}

void ModbusSide::answer(int fd, std::span<const std::uint8_t> request,
                        std::array<std::uint8_t, 5000>& memory) {
    if (context_ == nullptr)
        return;
    const std::size_t header = framing_ == Framing::Tcp ? 7 : 1;
    const std::size_t trailer = framing_ == Framing::Tcp ? 0 : 2;
    if (request.size() < header + 1 + trailer)
        return;
    modbus_set_socket(context_, fd);
    // modbus_reply reads the fields where the function puts them without looking at the
    // length: a short request is answered from a zero-filled copy, after the checks below.
    std::array<std::uint8_t, MODBUS_MAX_ADU_LENGTH> adu{};
    const std::size_t length = std::min(request.size(), adu.size());
    std::copy_n(request.begin(), length, adu.begin());
    const std::span<const std::uint8_t> pdu = request.subspan(header, request.size() - header - trailer);
    const auto refuse = [&](unsigned code) { modbus_reply_exception(context_, adu.data(), code); };

    const std::uint8_t function = pdu[0];
    if (function != ReadHolding && function != ReadInput && function != WriteSingle &&
        function != WriteMultiple)
        return refuse(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    // The counts and ranges are checked here rather than by modbus_reply: on a bad count it
    // waits out its response time-out and flushes the socket, which would stall every other
    // client of the simulator and eat a pipelined request.
    if (pdu.size() < 5 || (function == WriteMultiple && (pdu.size() < 6 || pdu.size() < 6u + pdu[5])))
        return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    const int first = word(pdu, 1);
    const int count = function == WriteSingle ? 1 : word(pdu, 3);
    const int most = function == WriteMultiple ? MODBUS_MAX_WRITE_REGISTERS : MODBUS_MAX_READ_REGISTERS;
    if (count < 1 || count > most || (function == WriteMultiple && pdu[5] != 2 * count))
        return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    // The receive registers are the gateway's to fill; a master writes only send data.
    const bool writes = function == WriteSingle || function == WriteMultiple;
    if (first + count > ModbusRegisters || (writes && first < FirstSendRegister))
        return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);

    for (std::size_t n = 0; n < registers_.size(); ++n)
        registers_[n] = static_cast<std::uint16_t>(memory[2 * n] << 8 | memory[2 * n + 1]);
    // Function codes 3 and 4 read the same registers, as the gateway has one table.
    modbus_mapping_t mapping{};
    mapping.nb_registers = ModbusRegisters;
    mapping.nb_input_registers = ModbusRegisters;
    mapping.tab_registers = registers_.data();
    mapping.tab_input_registers = registers_.data();
    modbus_reply(context_, adu.data(), static_cast<int>(length), &mapping);
    if (writes)
        for (std::size_t n = FirstSendRegister; n < registers_.size(); ++n) {
            memory[2 * n] = static_cast<std::uint8_t>(registers_[n] >> 8);
            memory[2 * n + 1] = static_cast<std::uint8_t>(registers_[n] & 0xFF);
        }
}

std::optional<std::size_t> ModbusSide::rtuRequestSize(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2)
        return std::nullopt;
    switch (bytes[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x0F:
    case 0x10:
        if (bytes.size() < 7)
            return std::nullopt;
        return 9 + static_cast<std::size_t>(bytes[6]);
    default:
        return 4;
    }
}

std::uint16_t ModbusSide::crc16(std::span<const std::uint8_t> bytes) {
    // Modbus RTU's CRC: polynomial 0xA001 (0x8005 reflected), start 0xFFFF, sent low byte first.
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

} // namespace korvan::sim
