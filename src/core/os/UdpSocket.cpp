/*
 * Wraps one IPv4 UDP datagram socket with POSIX calls. It also reports each open, send, receive
 * and close to the exchange recorder under one connection number, but only when a recorder was
 * attached at open time. open must come first: it closes any earlier socket, sets the receive
 * time-out and broadcast, and binds to a port the system picks. Both receive forms go through
 * receiveOn and differ only in whether they wait. close resets the descriptor and the connection
 * number together.
 */
#include "os/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvan::os {
namespace {

// Fills the address in network byte order; an empty host means any address, and text that
// inet_pton rejects, such as a host name, gives false.
bool toAddress(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (host.empty()) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1;
}

TraceEndpoint endpointOf(const sockaddr_in& address) {
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

void report(std::uint64_t traced, TraceStep step, TraceResult result, TraceEndpoint local,
            TraceEndpoint remote, int timeoutMs, std::span<const std::uint8_t> bytes) {
    // The empty braces take the slot that a serial port fills with its device name.
    if (ExchangeRecorder* recorder = attachedRecorder())
        recorder->record({std::chrono::system_clock::now(),
                          TraceLink::Udp,
                          step,
                          result,
                          traced,
                          local,
                          remote,
                          {},
                          timeoutMs,
                          bytes});
}

} // namespace

UdpSocket::~UdpSocket() {
    close();
}

bool UdpSocket::open(int receiveTimeoutMs, bool broadcast, const std::string& localAddress) {
    // Lets open be called again on the same object; the old socket's Close record goes out before
    // a new number is drawn.
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    const int on = broadcast ? 1 : 0;
    // Splits milliseconds for timeval, e.g. 2500 gives 2 s and 500000 µs.
    timeval timeout{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
    sockaddr_in local{};
    // Any failure here closes the half-made socket, so isOpen reports false again.
    if (setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        !toAddress(localAddress, 0, local) ||
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close();
        return false;
    }
    receiveTimeoutMs_ = receiveTimeoutMs;
    // Without a recorder now, connectionId_ stays 0 and later calls record nothing.
    if (attachedRecorder() != nullptr) {
        connectionId_ = nextTraceConnection();
        // getsockname reveals the port the system chose; on failure local_ keeps its previous
        // value.
        socklen_t length = sizeof local;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            local_ = endpointOf(local);
        report(connectionId_, TraceStep::Open, TraceResult::Ok, local_, {}, receiveTimeoutMs, {});
    }
    return true;
}

bool UdpSocket::sendTo(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
    sockaddr_in target{};
    // An empty host is refused here, since toAddress would turn it into the any-address.
    if (fd_ < 0 || host.empty() || !toAddress(host, port, target))
        return false;
    const ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    const bool whole = sent == static_cast<ssize_t>(bytes.size());
    if (connectionId_ != 0)
        report(connectionId_, TraceStep::Send, whole ? TraceResult::Ok : TraceResult::Failed, local_,
               endpointOf(target), 0, bytes);
    return whole;
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receive(std::size_t maximum, std::string* sender) {
    return receiveOn(maximum, 0, sender);
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receiveWaiting(std::size_t maximum, std::string* sender) {
    return receiveOn(maximum, MSG_DONTWAIT, sender);
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receiveOn(std::size_t maximum, int flags,
                                                              std::string* sender) {
    if (fd_ < 0)
        return std::nullopt;
    // recvfrom cuts a longer datagram to maximum bytes.
    std::vector<std::uint8_t> bytes(maximum);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t got = 0;
    // Retries after a signal, so only a time-out, an empty poll or a real error leaves got below
    // 0.
    do
        got = ::recvfrom(fd_, bytes.data(), bytes.size(), flags, reinterpret_cast<sockaddr*>(&from),
                         &fromLength);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        // A poll that finds nothing is not a step of the exchange; a wait that ends empty is.
        if (connectionId_ != 0 && (flags & MSG_DONTWAIT) == 0)
            report(connectionId_, TraceStep::Receive, TraceResult::TimedOut, local_, {}, receiveTimeoutMs_,
                   {});
        return std::nullopt;
    }
    // E.g. 512 bytes allocated and 48 received leaves 48.
    bytes.resize(static_cast<std::size_t>(got));
    if (connectionId_ != 0)
        report(connectionId_, TraceStep::Receive, TraceResult::Ok, local_, endpointOf(from),
               receiveTimeoutMs_, bytes);
    if (sender != nullptr) {
        char text[INET_ADDRSTRLEN] = {};
        // Anything but a full IPv4 source address gives empty text.
        const bool known = fromLength >= sizeof from && from.sin_family == AF_INET &&
                           inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) != nullptr;
        *sender = known ? text : "";
    }
    return bytes;
}

void UdpSocket::close() {
    // Only a traced, open socket reports Close, so a second close reports nothing.
    if (fd_ >= 0 && connectionId_ != 0)
        report(connectionId_, TraceStep::Close, TraceResult::Ok, local_, {}, 0, {});
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    connectionId_ = 0;
}

} // namespace korvan::os
