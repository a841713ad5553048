#pragma once

#include "os/TransportTrace.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sockaddr_in;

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
    // Creates the socket with its options and binds it; false leaves what was made for close().
    [[nodiscard]] bool bindSocket(int receiveTimeoutMs, bool broadcast, const std::string& localAddress);
    [[nodiscard]] bool sendDatagram(const ::sockaddr_in& target, std::span<const std::uint8_t> bytes);
    // Closes the socket itself.
    void releaseSocket();
    // One datagram, waited for up to the receive time-out or only looked for.
    std::optional<std::vector<std::uint8_t>> receiveOn(std::size_t maximum, bool wait, std::string* sender);
    // Reads one datagram into `bytes` (cut at its size), with the address it came from and how
    // much of that the system filled; nothing after the time-out, when none was waiting, or on
    // a failure.
    [[nodiscard]] std::optional<std::size_t> takeDatagram(std::span<std::uint8_t> bytes, bool wait,
                                                          ::sockaddr_in& from, std::size_t& fromLength);

    int fd_ = -1;
    int receiveTimeoutMs_ = 0;
    // Begun when the socket was opened with a recorder attached.
    TransportTrace trace_{TraceLink::Udp};
};

} // namespace korvan::os
