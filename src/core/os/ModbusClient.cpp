#include "os/ModbusClient.h"

#include <cerrno>
#include <modbus.h>

namespace korvan::os {

struct ModbusClient::Context {
    modbus_t* handle = nullptr;
    bool connected = false;
    ~Context() {
        if (handle) {
            if (connected)
                modbus_close(handle);
            modbus_free(handle);
        }
    }
};

namespace {

void setTimeout(modbus_t* handle, int milliseconds) {
    const auto ms = static_cast<std::uint32_t>(milliseconds > 0 ? milliseconds : 1);
    modbus_set_response_timeout(handle, ms / 1000, (ms % 1000) * 1000);
    // A frame that stops half-way is given up after the same limit, not waited for forever.
    modbus_set_byte_timeout(handle, ms / 1000, (ms % 1000) * 1000);
}

} // namespace

ModbusClient::ModbusClient(ModbusTcpSettings settings) : tcp_(true), tcpSettings_(std::move(settings)) {}
ModbusClient::ModbusClient(ModbusRtuSettings settings) : tcp_(false), rtuSettings_(std::move(settings)) {}
ModbusClient::~ModbusClient() = default;

void ModbusClient::close() {
    context_.reset();
}

std::string ModbusClient::description() const {
    if (tcp_)
        return tcpSettings_.host + ":" + std::to_string(tcpSettings_.port) + " unit " +
               std::to_string(tcpSettings_.unitId);
    return rtuSettings_.device + " " + std::to_string(rtuSettings_.baud) + " " +
           std::to_string(rtuSettings_.dataBits) + rtuSettings_.parity +
           std::to_string(rtuSettings_.stopBits) + " slave " + std::to_string(rtuSettings_.slaveAddress);
}

ModbusResult ModbusClient::ensureConnected() {
    if (context_ && context_->connected)
        return {};
    context_ = std::make_unique<Context>();
    if (tcp_) {
        const std::string service = std::to_string(tcpSettings_.port);
        context_->handle = modbus_new_tcp_pi(tcpSettings_.host.c_str(), service.c_str());
    } else {
        context_->handle = modbus_new_rtu(rtuSettings_.device.c_str(), rtuSettings_.baud, rtuSettings_.parity,
                                          rtuSettings_.dataBits, rtuSettings_.stopBits);
    }
    if (!context_->handle)
        return failure("cannot set up the Modbus connection to " + description());
    modbus_t* handle = context_->handle;
    setTimeout(handle, tcp_ ? tcpSettings_.timeoutMs : rtuSettings_.timeoutMs);
    if (modbus_set_slave(handle, tcp_ ? tcpSettings_.unitId : rtuSettings_.slaveAddress) != 0)
        return failure("invalid unit or slave address for " + description());
    // libmodbus bounds its TCP connect by the response time-out.
    if (modbus_connect(handle) != 0)
        return failure("cannot connect to " + description());
    context_->connected = true;
    return {};
}

ModbusResult ModbusClient::failure(const std::string& what) {
    const int error = errno;
    ModbusResult result;
    result.text = what + ": " + modbus_strerror(error);
    if (error > MODBUS_ENOBASE && error <= MODBUS_ENOBASE + MODBUS_EXCEPTION_GATEWAY_TARGET) {
        // The slave answered with an exception response: the link is fine, keep it.
        result.status = ModbusStatus::Exception;
        result.exceptionCode = error - MODBUS_ENOBASE;
        return result;
    }
    if (error == EMBBADEXC) {
        result.status = ModbusStatus::Exception;
        return result;
    }
    result.status = error == ETIMEDOUT ? ModbusStatus::Timeout : ModbusStatus::LinkFailed;
    close();
    return result;
}

ModbusResult ModbusClient::read(bool input, int first, int count, std::vector<std::uint16_t>& values) {
    values.clear();
    if (count < 1 || count > MaxReadRegisters || first < 0 || first + count > 65536)
        return {ModbusStatus::LinkFailed, 0,
                "a read of " + std::to_string(count) + " registers from " + std::to_string(first) +
                    " cannot be sent"};
    if (ModbusResult connected = ensureConnected(); !connected.ok())
        return connected;
    values.resize(static_cast<std::size_t>(count));
    const int got = input ? modbus_read_input_registers(context_->handle, first, count, values.data())
                          : modbus_read_registers(context_->handle, first, count, values.data());
    if (got != count) {
        values.clear();
        return failure("reading registers " + std::to_string(first) + "-" +
                       std::to_string(first + count - 1) + " from " + description());
    }
    return {};
}

ModbusResult ModbusClient::readHoldingRegisters(int first, int count, std::vector<std::uint16_t>& values) {
    return read(false, first, count, values);
}

ModbusResult ModbusClient::readInputRegisters(int first, int count, std::vector<std::uint16_t>& values) {
    return read(true, first, count, values);
}

ModbusResult ModbusClient::writeRegisters(int first, std::span<const std::uint16_t> values) {
    const auto count = static_cast<int>(values.size());
    if (count < 1 || count > MaxWriteRegisters || first < 0 || first + count > 65536)
        return {ModbusStatus::LinkFailed, 0,
                "a write of " + std::to_string(count) + " registers to " + std::to_string(first) +
                    " cannot be sent"};
    if (ModbusResult connected = ensureConnected(); !connected.ok())
        return connected;
    if (modbus_write_registers(context_->handle, first, count, values.data()) != count)
        return failure("writing registers " + std::to_string(first) + "-" +
                       std::to_string(first + count - 1) + " to " + description());
    return {};
}

} // namespace korvan::os
