/*
 * Wraps a bound Winsock IPv4 UDP socket. open creates and binds it, sendTo sends one datagram to a
 * numeric address, and receive and receiveWaiting each take one datagram through receiveOn. The
 * handle lives in the int fd_, where -1 means none. If an exchange recorder is attached at open,
 * the socket gets a nonzero connectionId_, and its sends, receives and close are reported until
 * close resets the id.
 */
#include "os/UdpSocket.h"

#include "WindowsText.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace korvan::os {
namespace {

// The socket kept in an int: Windows gives kernel handles 32 significant bits.
SOCKET socketOf(int fd) {
    // Going through unsigned int means the stored 32 bits come back zero-extended.
    return static_cast<SOCKET>(static_cast<unsigned int>(fd));
}

bool toAddress(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // An empty host means any local address, which is used for binding. Only numeric IPv4 text is
    // accepted; no names are looked up.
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

// SIO_UDP_CONNRESET, which this mingw-w64's headers do not declare.
constexpr DWORD udpConnectionReset = _WSAIOW(IOC_VENDOR, 12);

// Whether a datagram arrives within `milliseconds` (negative: however long it takes). The wait
// is select()'s rather than the receive time-out's, which not every Winsock (Wine's) honours.
bool hasWaiting(SOCKET socket, int milliseconds) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    // 2500 ms becomes 2 seconds and 500000 microseconds. A negative limit passes no timeval, so
    // select blocks until a datagram comes.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return select(0, &ready, nullptr, nullptr, milliseconds < 0 ? nullptr : &limit) > 0;
}

} // namespace

UdpSocket::~UdpSocket() {
    close();
}

bool UdpSocket::open(int receiveTimeoutMs, bool broadcast, const std::string& localAddress) {
    close();
    startWinsock();
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return false;
    fd_ = static_cast<int>(socket);
    const BOOL on = broadcast ? TRUE : FALSE;
    // Zero or a negative time-out sets 0, which Winsock takes as no time-out.
    const DWORD timeout = static_cast<DWORD>(receiveTimeoutMs > 0 ? receiveTimeoutMs : 0);
    // A datagram to a port nobody listens on must not make the next receive fail: Windows
    // reports the ICMP answer as a reset unless told not to.
    BOOL reportResets = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket, udpConnectionReset, &reportResets, sizeof reportResets, nullptr, 0, &returned, nullptr,
             nullptr);
    sockaddr_in local{};
    // Binding to port 0 lets the system choose the local port. localAddress picks the interface,
    // with empty meaning all of them.
    if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                   sizeof timeout) != 0 ||
        setsockopt(socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
        !toAddress(localAddress, 0, local) ||
        ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close();
        return false;
    }
    // Stored only after setup has succeeded; receiveOn reads it to bound its wait.
    receiveTimeoutMs_ = receiveTimeoutMs;
    if (attachedRecorder() != nullptr) {
        connectionId_ = nextTraceConnection();
        int length = sizeof local;
        // getsockname reads back the port the system chose, so the trace shows the real local
        // endpoint.
        if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            local_ = endpointOf(local);
        report(connectionId_, TraceStep::Open, TraceResult::Ok, local_, {}, receiveTimeoutMs, {});
    }
    return true;
}

bool UdpSocket::sendTo(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
    sockaddr_in target{};
    // An empty host is refused here, so a datagram is never sent to the any-address.
    if (fd_ < 0 || host.empty() || !toAddress(host, port, target))
        return false;
    const int sent =
        ::sendto(socketOf(fd_), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // A partial or failed sendto counts as failure, and the whole span is traced either way.
    const bool whole = sent == static_cast<int>(bytes.size());
    if (connectionId_ != 0)
        report(connectionId_, TraceStep::Send, whole ? TraceResult::Ok : TraceResult::Failed, local_,
               endpointOf(target), 0, bytes);
    return whole;
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receive(std::size_t maximum, std::string* sender) {
    return receiveOn(maximum, 0, sender);
}

// Winsock has no per-call "do not wait" flag: a waiting datagram is looked for first.
constexpr int noWait = 1;

std::optional<std::vector<std::uint8_t>> UdpSocket::receiveWaiting(std::size_t maximum, std::string* sender) {
    return receiveOn(maximum, noWait, sender);
}

std::optional<std::vector<std::uint8_t>> UdpSocket::receiveOn(std::size_t maximum, int flags,
                                                              std::string* sender) {
    if (fd_ < 0)
        return std::nullopt;
    const SOCKET socket = socketOf(fd_);
    // receiveWaiting only checks whether a datagram is already there. receive waits
    // receiveTimeoutMs_, or without limit when that is zero or negative.
    if (!hasWaiting(socket, flags == noWait ? 0 : (receiveTimeoutMs_ > 0 ? receiveTimeoutMs_ : -1))) {
        // A receiveWaiting that finds nothing is not traced, since an empty poll is expected; the
        // datagrams it does take are traced.
        if (connectionId_ != 0 && flags != noWait)
            report(connectionId_, TraceStep::Receive, TraceResult::TimedOut, local_, {}, receiveTimeoutMs_,
                   {});
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(maximum);
    sockaddr_in from{};
    int fromLength = sizeof from;
    const int got = ::recvfrom(socket, reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                               0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // A failed recvfrom is traced as a time-out as well.
    if (got < 0) {
        if (connectionId_ != 0 && flags != noWait)
            report(connectionId_, TraceStep::Receive, TraceResult::TimedOut, local_, {}, receiveTimeoutMs_,
                   {});
        return std::nullopt;
    }
    // Shrunk to the datagram's size, so the caller never sees the unused tail of the buffer.
    bytes.resize(static_cast<std::size_t>(got));
    if (connectionId_ != 0)
        report(connectionId_, TraceStep::Receive, TraceResult::Ok, local_, endpointOf(from),
               receiveTimeoutMs_, bytes);
    if (sender != nullptr) {
        char text[INET_ADDRSTRLEN] = {};
        // The sender text is filled only for a complete IPv4 address; otherwise it is set to
        // empty.
        const bool known = fromLength >= static_cast<int>(sizeof from) && from.sin_family == AF_INET &&
                           inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) != nullptr;
        *sender = known ? text : "";
    }
    return bytes;
}

void UdpSocket::close() {
    // Reported before the socket is closed, and only while both the handle and the trace id are
    // set. The reset below means a second close does nothing.
    if (fd_ >= 0 && connectionId_ != 0)
        report(connectionId_, TraceStep::Close, TraceResult::Ok, local_, {}, 0, {});
    if (fd_ >= 0)
        ::closesocket(socketOf(fd_));
    fd_ = -1;
    connectionId_ = 0;
}

} // namespace korvan::os
