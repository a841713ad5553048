#include "os/UdpSocket.h"

#include "os/Ipv4Address.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvan::os {

bool UdpSocket::bindSocket(int receiveTimeoutMs, bool broadcast, const std::string& localAddress) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    const int on = broadcast ? 1 : 0;
    timeval timeout{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
    sockaddr_in local{};
    return setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
           setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
           dottedIpv4(localAddress, 0, local) &&
           ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSocket::sendDatagram(const sockaddr_in& target, std::span<const std::uint8_t> bytes) {
    const ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return sent == static_cast<ssize_t>(bytes.size());
}

std::optional<std::size_t> UdpSocket::takeDatagram(std::span<std::uint8_t> bytes, bool wait,
                                                   sockaddr_in& from, std::size_t& fromLength) {
    socklen_t length = sizeof from;
    ssize_t got = 0;
    do
        got = ::recvfrom(fd_, bytes.data(), bytes.size(), wait ? 0 : MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&from), &length);
    while (got < 0 && errno == EINTR);
    fromLength = length;
    if (got < 0)
        return std::nullopt;
    return static_cast<std::size_t>(got);
}

void UdpSocket::releaseSocket() {
    ::close(fd_);
}

} // namespace korvan::os
