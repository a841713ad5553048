#pragma once

#include "os/ExchangeRecorder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvan::os {

// One IPv4 UDP socket, closed by its destructor.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Creates the socket with its receive time-out, bound to the local address (empty: any
    // address) on any port; broadcast allows sending to 255.255.255.255.
    [[nodiscard]] bool open(int receiveTimeoutMs, bool broadcast, const std::string& localAddress);
    [[nodiscard]] bool sendTo(const std::string& host, std::uint16_t port,
                              std::span<const std::uint8_t> bytes);
    // One datagram of at most `maximum` bytes; nothing after the receive time-out or a failure.
    // `sender`, when given, gets the address it came from as dotted text.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> receive(std::size_t maximum,
                                                                   std::string* sender = nullptr);
    // One datagram that has already arrived, without waiting; nothing when none is waiting.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> receiveWaiting(std::size_t maximum,
                                                                          std::string* sender = nullptr);
    void close();
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }

private:
    std::optional<std::vector<std::uint8_t>> receiveOn(std::size_t maximum, int flags, std::string* sender);

    int fd_ = -1;
    int receiveTimeoutMs_ = 0;
    // The number the socket's exchange records carry as their connection, given when it was
    // opened with a recorder attached; 0 records nothing.
    std::uint64_t connectionId_ = 0;
    TraceEndpoint local_;
};

} // namespace korvan::os
