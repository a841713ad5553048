#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvan::os {

// How one Modbus request ended: answered, refused by the slave with an exception response
// (its code kept), or no answer in time / the link failed.
enum class ModbusStatus { Ok, Exception, Timeout, LinkFailed };

struct ModbusResult {
    ModbusStatus status = ModbusStatus::Ok;
    int exceptionCode = 0; // with Exception: 1 illegal function, 2 illegal address, ...
    std::string text;      // what went wrong, for a message
    [[nodiscard]] bool ok() const { return status == ModbusStatus::Ok; }
};

struct ModbusTcpSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 502;
    int unitId = 1;
    int timeoutMs = 1000; // bounds the connect and every answer
};

struct ModbusRtuSettings {
    std::string device;
    int baud = 19200;
    char parity = 'N'; // 'N', 'E' or 'O'
    int dataBits = 8;
    int stopBits = 1;
    int slaveAddress = 1;
    int timeoutMs = 1000; // bounds every answer
};

// The protocol's own limits per request.
inline constexpr int MaxReadRegisters = 125;
inline constexpr int MaxWriteRegisters = 123;

// A Modbus master over libmodbus, on TCP or on a serial line in RTU framing. It connects on the
// first request and again after a time-out or a link failure, so that a late answer of a
// previous request is never taken for the next one. Every wait is bounded by the time-out.
class ModbusClient {
public:
    explicit ModbusClient(ModbusTcpSettings settings);
    explicit ModbusClient(ModbusRtuSettings settings);
    ~ModbusClient();
    ModbusClient(const ModbusClient&) = delete;
    ModbusClient& operator=(const ModbusClient&) = delete;

    // Function code 3 (holding) or 4 (input registers); `count` at most MaxReadRegisters.
    [[nodiscard]] ModbusResult readHoldingRegisters(int first, int count, std::vector<std::uint16_t>& values);
    [[nodiscard]] ModbusResult readInputRegisters(int first, int count, std::vector<std::uint16_t>& values);
    // Function code 16; at most MaxWriteRegisters values.
    [[nodiscard]] ModbusResult writeRegisters(int first, std::span<const std::uint16_t> values);

    void close();
    // "127.0.0.1:502 unit 1" or "/dev/ttyUSB0 19200 8N1 slave 1", for messages.
    [[nodiscard]] std::string description() const;

private:
    struct Context;
    [[nodiscard]] ModbusResult ensureConnected();
    [[nodiscard]] ModbusResult failure(const std::string& what);
    [[nodiscard]] ModbusResult read(bool input, int first, int count, std::vector<std::uint16_t>& values);
    // Sends one request PDU and takes its answer: `answer` gets the answer's PDU after the
    // function code when it is the function's own answer of `answerLength` bytes (the
    // function code counted). Every frame goes to the attached recorder.
    [[nodiscard]] ModbusResult exchange(std::span<const std::uint8_t> pdu, std::size_t answerLength,
                                        std::vector<std::uint8_t>& answer, const std::string& what);

    bool tcp_ = true;
    ModbusTcpSettings tcpSettings_;
    ModbusRtuSettings rtuSettings_;
    std::unique_ptr<Context> context_;
};

} // namespace korvan::os
