#include "os/ModbusClient.h"

#include "base/Checksum.h"
#include "os/Ipv4Address.h"
#include "os/TransportTrace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <modbus.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using NativeSocket = SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
using NativeSocket = int;
#endif

namespace korvan::os {

struct ModbusClient::Context {
    modbus_t* handle = nullptr;
    bool connected = false;
    // Begun when the connection was made with a recorder attached.
    TransportTrace trace{TraceLink::Tcp};
    // The transaction number of the last request sent over TCP, which a trace shows.
    std::uint16_t transaction = 0;

    ~Context() {
        if (handle) {
            if (connected) {
                modbus_close(handle);
                trace.record(TraceStep::Close, TraceResult::Ok, 0);
            }
            modbus_free(handle);
        }
    }
};

namespace {

// The ADU header before the function code, and the check after the data, of each framing.
constexpr std::size_t tcpHeaderLength = 7;
constexpr std::size_t rtuHeaderLength = 1;
constexpr std::size_t rtuCrcLength = 2;
constexpr std::uint8_t exceptionFlag = 0x80;

// Writes every byte to the connected socket; false, errno set, when it cannot.
bool sendWhole(int fd, std::span<const std::uint8_t> bytes) {
#ifdef _WIN32
    constexpr int flags = 0;
#else
    constexpr int flags = MSG_NOSIGNAL; // a closed connection is an error, not a signal
#endif
    while (!bytes.empty()) {
        const auto sent = ::send(static_cast<NativeSocket>(fd), reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<int>(bytes.size()), flags);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
#ifdef _WIN32
            errno = ECONNRESET; // Winsock says why through WSAGetLastError, not errno
#endif
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

// The request as it goes out: over TCP behind its header, numbered `transaction`; over RTU
// followed by its CRC.
std::vector<std::uint8_t> outgoingFrame(std::span<const std::uint8_t> request, bool tcp,
                                        std::uint16_t transaction) {
    std::vector<std::uint8_t> sent;
    if (tcp) {
        const auto length = static_cast<std::uint16_t>(request.size());
        sent = {static_cast<std::uint8_t>(transaction >> 8), static_cast<std::uint8_t>(transaction), 0, 0,
                static_cast<std::uint8_t>(length >> 8),      static_cast<std::uint8_t>(length)};
        sent.insert(sent.end(), request.begin(), request.end());
    } else {
        sent.assign(request.begin(), request.end());
        const std::uint16_t crc = modbusRtuCrc(sent);
        sent.push_back(static_cast<std::uint8_t>(crc));
        sent.push_back(static_cast<std::uint8_t>(crc >> 8));
    }
    return sent;
}

// The checks libmodbus makes of a confirmation: the same transaction, the same function, or
// its exception with the code, and the length the request calls for. Answers 0 for a good
// answer, or the error number that says what is wrong with it.
int confirmationError(std::span<const std::uint8_t> frame, std::uint8_t function, std::size_t answerLength,
                      bool tcp, std::uint16_t transaction) {
    const std::size_t header = tcp ? tcpHeaderLength : rtuHeaderLength;
    const std::size_t check = tcp ? 0 : rtuCrcLength;
    if (frame.size() < header + 2 + check)
        return EMBBADDATA;
    // libmodbus reads a TCP answer as far as its function's byte count says: a header whose
    // length disagrees is a broken frame, and the stream is out of step after it.
    if (tcp && ((frame[0] << 8 | frame[1]) != transaction || frame[2] != 0 || frame[3] != 0 ||
                static_cast<std::size_t>(frame[4] << 8 | frame[5]) != frame.size() - 6))
        return EMBBADDATA;
    const std::uint8_t answered = frame[header];
    if (answered == (function | exceptionFlag) && frame.size() == header + 2 + check) {
        const int code = frame[header + 1];
        return code < MODBUS_EXCEPTION_MAX ? MODBUS_ENOBASE + code : EMBBADEXC;
    }
    if (answered != function || frame.size() != header + answerLength + check)
        return EMBBADDATA;
    return 0;
}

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
    TransportTrace& trace = context_->trace;
    trace = TransportTrace(tcp_ ? TraceLink::Tcp : TraceLink::Serial, true);
    if (tcp_)
        trace.setEnds(localEndpointOf(modbus_get_socket(handle)),
                      remoteEndpointOf(modbus_get_socket(handle)));
    else
        trace.setDevice(rtuSettings_.device);
    trace.beginWithOpening(TraceResult::Ok, tcp_ ? tcpSettings_.timeoutMs : rtuSettings_.timeoutMs);
    return {};
}

ModbusResult ModbusClient::exchange(std::span<const std::uint8_t> pdu, std::size_t answerLength,
                                    std::vector<std::uint8_t>& answer, const std::string& what) {
    answer.clear();
    if (ModbusResult connected = ensureConnected(); !connected.ok())
        return connected;
    Context& context = *context_;
    const int unit = tcp_ ? tcpSettings_.unitId : rtuSettings_.slaveAddress;
    const int timeoutMs = tcp_ ? tcpSettings_.timeoutMs : rtuSettings_.timeoutMs;
    std::vector<std::uint8_t> request{static_cast<std::uint8_t>(unit)};
    request.insert(request.end(), pdu.begin(), pdu.end());
    // Over TCP the request is written here, numbered 1, 2, ... on each connection, so that
    // its answer can be matched by its transaction number; over RTU libmodbus adds the CRC.
    // Either way the trace shows the frame as it goes out.
    if (tcp_)
        context.transaction = static_cast<std::uint16_t>(context.transaction + 1);
    const std::vector<std::uint8_t> sent = outgoingFrame(request, tcp_, context.transaction);
    const bool whole =
        tcp_ ? sendWhole(modbus_get_socket(context.handle), sent)
             : modbus_send_raw_request(context.handle, request.data(), static_cast<int>(request.size())) > 0;
    const int sendError = errno;
    context.trace.record(TraceStep::Send, stepResult(whole), 0, sent);
    if (!whole) {
        errno = sendError;
        return failure(what);
    }
    std::uint8_t received[MODBUS_MAX_ADU_LENGTH] = {};
    const int got = modbus_receive_confirmation(context.handle, received);
    const int receiveError = errno;
    const std::span<const std::uint8_t> frame(received, got > 0 ? static_cast<std::size_t>(got) : 0);
    context.trace.record(TraceStep::Receive,
                         got > 0                     ? TraceResult::Ok
                         : receiveError == ETIMEDOUT ? TraceResult::TimedOut
                                                     : TraceResult::Failed,
                         timeoutMs, frame);
    if (got < 0) {
        errno = receiveError;
        return failure(what);
    }
    if (const int error = confirmationError(frame, pdu[0], answerLength, tcp_, context.transaction);
        error != 0) {
        errno = error;
        return failure(what);
    }
    const std::size_t header = tcp_ ? tcpHeaderLength : rtuHeaderLength;
    answer.assign(frame.begin() + static_cast<std::ptrdiff_t>(header + 1),
                  frame.begin() + static_cast<std::ptrdiff_t>(header + answerLength));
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
    const std::uint8_t pdu[] = {static_cast<std::uint8_t>(input ? 0x04 : 0x03),
                                static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                                static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    std::vector<std::uint8_t> answer;
    // The function, the byte count and two bytes per register.
    const auto length = static_cast<std::size_t>(2 + 2 * count);
    if (ModbusResult result = exchange(pdu, length, answer,
                                       "reading registers " + std::to_string(first) + "-" +
                                           std::to_string(first + count - 1) + " from " + description());
        !result.ok())
        return result;
    if (answer[0] != 2 * count) {
        errno = EMBBADDATA;
        return failure("reading registers " + std::to_string(first) + "-" +
                       std::to_string(first + count - 1) + " from " + description());
    }
    values.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint16_t>(answer[1 + 2 * i] << 8 | answer[2 + 2 * i]);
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
    std::vector<std::uint8_t> pdu{0x10,
                                  static_cast<std::uint8_t>(first >> 8),
                                  static_cast<std::uint8_t>(first),
                                  static_cast<std::uint8_t>(count >> 8),
                                  static_cast<std::uint8_t>(count),
                                  static_cast<std::uint8_t>(2 * count)};
    for (const std::uint16_t value : values) {
        pdu.push_back(static_cast<std::uint8_t>(value >> 8));
        pdu.push_back(static_cast<std::uint8_t>(value));
    }
    const std::string what = "writing registers " + std::to_string(first) + "-" +
                             std::to_string(first + count - 1) + " to " + description();
    std::vector<std::uint8_t> answer;
    // The function, then the first register and the count echoed.
    if (ModbusResult result = exchange(pdu, 5, answer, what); !result.ok())
        return result;
    if (!std::equal(answer.begin(), answer.end(), pdu.begin() + 1)) {
        errno = EMBBADDATA;
        return failure(what);
    }
    return {};
}

} // namespace korvan::os
