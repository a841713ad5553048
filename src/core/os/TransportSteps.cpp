/*
 * Runs the steps of TcpConnection, SerialPort and UdpSocket that are the same on both systems
 * around their platform calls, and hands each outcome to the transport's TransportTrace. An
 * opening begins the trace and a close ends it, and Close is recorded only when a descriptor was
 * really open.
 */
#include "os/Ipv4Address.h"
#include "os/SerialPort.h"
#include "os/SocketHeaders.h"
#include "os/TcpConnection.h"
#include "os/UdpSocket.h"

#include <utility>

// The steps of the transports that are the same on both systems: what they record, and how
// they hand the system's answers on. The system calls are in the platform files.
namespace korvan::os {

TcpConnection::~TcpConnection() {
    close();
}

NetStatus TcpConnection::connect(const std::string& host, std::uint16_t port, int limitMs) {
    sockaddr_in address{};
    if (fd_ < 0 || !resolveIpv4(host, port, address))
        return NetStatus::ConnectFailed;
    const NetStatus status = connectTo(address, limitMs);
    // The ends are set before the trace begins so that the Open record carries them; a failed
    // connect is still recorded, and then its trace ends.
    trace_.setEnds(localEndpointOf(fd_), endpointOf(address));
    trace_.beginWithOpening(stepResult(status == NetStatus::Ok), limitMs);
    return status;
}

std::vector<std::uint8_t> TcpConnection::receive(std::size_t minimum, std::size_t maximum) {
    std::vector<std::uint8_t> bytes;
    if (fd_ < 0 || maximum == 0)
        return bytes;
    bytes.resize(maximum);
    bytes.resize(receiveInto(bytes, minimum));
    trace_.record(TraceStep::Receive, receiveResult(bytes.size(), minimum), receiveTimeoutMs_, bytes);
    return bytes;
}

void TcpConnection::close() {
    if (fd_ >= 0)
        releaseSocket();
    // std::exchange resets fd_ to -1 and yields the old value, so Close is recorded only when this
    // call closed a descriptor.
    trace_.endWithClosing(std::exchange(fd_, -1) >= 0);
}

void SerialPort::reportSilence(int timeoutMs) const {
    trace_.record(TraceStep::Receive, TraceResult::TimedOut, timeoutMs);
}

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open(const std::string& device) {
    close();
    // The second close releases a descriptor that openLine may have left set before it failed.
    if (!openLine(device)) {
        close();
        return false;
    }
    purge();
    // The device is set before the trace begins so that the Open record names it.
    trace_.setDevice(device);
    trace_.beginWithOpening(TraceResult::Ok, 0);
    return true;
}

void SerialPort::close() {
    if (fd_ >= 0)
        releaseLine();
    trace_.endWithClosing(std::exchange(fd_, -1) >= 0);
}

bool SerialPort::write(std::span<const std::uint8_t> bytes, int timeoutMs) {
    if (fd_ < 0)
        return false;
    const bool whole = writeAll(bytes, timeoutMs);
    trace_.record(TraceStep::Send, stepResult(whole), timeoutMs, bytes);
    return whole;
}

std::vector<std::uint8_t> SerialPort::read(std::size_t n, int intervalMs, int totalMs) {
    std::vector<std::uint8_t> bytes(n);
    bytes.resize(readInto(bytes, intervalMs, totalMs));
    // E.g. n of 8 with 5 bytes read is recorded as Short, and 0 bytes as TimedOut.
    trace_.record(TraceStep::Receive, receiveResult(bytes.size(), n), totalMs, bytes);
    return bytes;
}

UdpSocket::~UdpSocket() {
    close();
}

bool UdpSocket::open(int receiveTimeoutMs, bool broadcast, const std::string& localAddress) {
    close();
    if (!bindSocket(receiveTimeoutMs, broadcast, localAddress)) {
        close();
        return false;
    }
    receiveTimeoutMs_ = receiveTimeoutMs;
    // A UDP socket has no fixed far end, so each datagram's address goes with its own record
    // through recordWith.
    trace_.setEnds(localEndpointOf(fd_), {});
    trace_.beginWithOpening(TraceResult::Ok, receiveTimeoutMs);
    return true;
}

bool UdpSocket::sendTo(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
    sockaddr_in target{};
    // An empty host, or one that dottedIpv4 rejects, fails without sending or recording anything.
    if (fd_ < 0 || host.empty() || !dottedIpv4(host, port, target))
        return false;
    const bool whole = sendDatagram(target, bytes);
    trace_.recordWith(endpointOf(target), TraceStep::Send, stepResult(whole), 0, bytes);
    return whole;
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receive(std::size_t maximum, std::string* sender) {
    return receiveOn(maximum, true, sender);
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receiveWaiting(std::size_t maximum, std::string* sender) {
    return receiveOn(maximum, false, sender);
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receiveOn(std::size_t maximum, bool wait,
                                                              std::string* sender) {
    if (fd_ < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(maximum);
    sockaddr_in from{};
    std::size_t fromLength = 0;
    const std::optional<std::size_t> got = takeDatagram(bytes, wait, from, fromLength);
    if (!got) {
        // A look that finds nothing is not a step of the exchange; a wait that ends empty is.
        if (wait)
            trace_.record(TraceStep::Receive, TraceResult::TimedOut, receiveTimeoutMs_);
        return std::nullopt;
    }
    bytes.resize(*got);
    trace_.recordWith(endpointOf(from), TraceStep::Receive, TraceResult::Ok, receiveTimeoutMs_, bytes);
    // The sender text is filled only on success; on failure it is left as it was.
    if (sender != nullptr)
        *sender = senderText(from, fromLength);
    return bytes;
}

void UdpSocket::close() {
    if (fd_ >= 0) {
        // Close is recorded before the socket is released, whereas TCP and serial record it after.
        trace_.record(TraceStep::Close, TraceResult::Ok, 0);
        releaseSocket();
    }
    fd_ = -1;
    // end runs even when nothing was open, so a trace never outlives its socket.
    trace_.end();
}

} // namespace korvan::os
