#include "os/UdpSocket.h"

#include "WindowsText.h"
#include "os/Ipv4Address.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace korvan::os {
namespace {

// The socket kept in an int: Windows gives kernel handles 32 significant bits.
SOCKET socketOf(int fd) {
    return static_cast<SOCKET>(static_cast<unsigned int>(fd));
}

// SIO_UDP_CONNRESET, which this mingw-w64's headers do not declare.
constexpr DWORD udpConnectionReset = _WSAIOW(IOC_VENDOR, 12);

// Whether a datagram arrives within `milliseconds` (negative: however long it takes). The wait
// is select()'s rather than the receive time-out's, which not every Winsock (Wine's) honours.
bool hasWaiting(SOCKET socket, int milliseconds) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return select(0, &ready, nullptr, nullptr, milliseconds < 0 ? nullptr : &limit) > 0;
}

} // namespace

bool UdpSocket::bindSocket(int receiveTimeoutMs, bool broadcast, const std::string& localAddress) {
    startWinsock();
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return false;
    fd_ = static_cast<int>(socket);
    const BOOL on = broadcast ? TRUE : FALSE;
    const DWORD timeout = static_cast<DWORD>(receiveTimeoutMs > 0 ? receiveTimeoutMs : 0);
    // A datagram to a port nobody listens on must not make the next receive fail: Windows
    // reports the ICMP answer as a reset unless told not to.
    BOOL reportResets = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket, udpConnectionReset, &reportResets, sizeof reportResets, nullptr, 0, &returned, nullptr,
             nullptr);
    sockaddr_in local{};
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                      sizeof timeout) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == 0 &&
           dottedIpv4(localAddress, 0, local) &&
           ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSocket::sendDatagram(const sockaddr_in& target, std::span<const std::uint8_t> bytes) {
    const int sent =
        ::sendto(socketOf(fd_), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return sent == static_cast<int>(bytes.size());
}

// Winsock has no per-call "do not wait" flag: a waiting datagram is looked for first, and the
// wait is select()'s too.
std::optional<std::size_t> UdpSocket::takeDatagram(std::span<std::uint8_t> bytes, bool wait,
                                                   sockaddr_in& from, std::size_t& fromLength) {
    const SOCKET socket = socketOf(fd_);
    if (!hasWaiting(socket, !wait ? 0 : (receiveTimeoutMs_ > 0 ? receiveTimeoutMs_ : -1)))
        return std::nullopt;
    int length = sizeof from;
    const int got = ::recvfrom(socket, reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                               0, reinterpret_cast<sockaddr*>(&from), &length);
    fromLength = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (got < 0)
        return std::nullopt;
    return static_cast<std::size_t>(got);
}

void UdpSocket::releaseSocket() {
    ::closesocket(socketOf(fd_));
}

} // namespace korvan::os
