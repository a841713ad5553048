/*
 * Wraps one Winsock IPv4 TCP socket. open creates the socket and sets its time-outs, and connect
 * resolves the host and connects within a limit. sendAll and receive then exchange bytes, and
 * close releases the socket. The handle lives in the int fd_, where -1 means none. If an exchange
 * recorder is attached at connect, the connection gets a nonzero connectionId_, and its later
 * sends, receives and close are reported; a zero id turns reporting off.
 */
#include "os/TcpConnection.h"

#include "WindowsText.h"

#include <chrono>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace korvan::os {
namespace {

using Clock = std::chrono::steady_clock;

// The connection keeps the socket in its int: Windows gives kernel handles 32 significant bits.
SOCKET socketOf(int fd) {
    // Going through unsigned int means a handle stored as a negative int comes back as the same 32
    // bits, zero-extended rather than sign-extended.
    return static_cast<SOCKET>(static_cast<unsigned int>(fd));
}

bool setTimeout(SOCKET socket, int option, int milliseconds) {
    // Zero or a negative value leaves the system's default time-out in place and counts as
    // success.
    if (milliseconds <= 0)
        return true;
    const DWORD value = static_cast<DWORD>(milliseconds);
    return setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

bool resolve(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // A dotted IPv4 literal is used as is; any other text goes to the name lookup, and its first
    // IPv4 result is taken.
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

int remainingMs(Clock::time_point deadline) {
    // Clamped at zero, so a passed deadline turns the next wait into a poll.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

TraceEndpoint endpointOf(const sockaddr_in& address) {
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

// select() rather than WSAPoll: WSAPoll does not report a refused connect on older Windows.
// Answers 1 when ready, 0 on time-out, -1 on failure; `failed` tells a connect's error set.
int waitFor(SOCKET socket, bool writable, int milliseconds, bool* failed = nullptr) {
    fd_set ready;
    fd_set errors;
    FD_ZERO(&ready);
    FD_ZERO(&errors);
    FD_SET(socket, &ready);
    FD_SET(socket, &errors);
    // Splits the limit for select: 2500 ms becomes 2 seconds and 500000 microseconds.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // Winsock ignores select's first argument. A connect in progress waits on the write set, and
    // its failure shows in the error set.
    const int result = select(0, writable ? nullptr : &ready, writable ? &ready : nullptr, &errors, &limit);
    if (failed != nullptr)
        *failed = result > 0 && FD_ISSET(socket, &errors);
    return result > 0 ? 1 : result;
}

} // namespace

void TcpConnection::report(TraceStep step, TraceResult result, int timeoutMs,
                           std::span<const std::uint8_t> bytes) const {
    if (ExchangeRecorder* recorder = attachedRecorder())
        recorder->record({std::chrono::system_clock::now(),
                          TraceLink::Tcp,
                          step,
                          result,
                          connectionId_,
                          local_,
                          remote_,
                          {},
                          timeoutMs,
                          bytes});
}

TcpConnection::~TcpConnection() {
    close();
}

NetStatus TcpConnection::open(int receiveTimeoutMs, int sendTimeoutMs) {
    // Any socket already held is closed first, so open can be called again to start over.
    close();
    startWinsock();
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return NetStatus::SetupFailed;
    // Stored before the options are set, so the close on failure below releases it.
    fd_ = static_cast<int>(socket);
    // The stored limit falls back to 1000 ms because receive always needs a deadline; the socket
    // option itself is then left at its default.
    receiveTimeoutMs_ = receiveTimeoutMs > 0 ? receiveTimeoutMs : 1000;
    sendTimeoutMs_ = sendTimeoutMs;
    const BOOL one = TRUE;
    if (!setTimeout(socket, SO_RCVTIMEO, receiveTimeoutMs) ||
        !setTimeout(socket, SO_SNDTIMEO, sendTimeoutMs) ||
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one) != 0) {
        close();
        return NetStatus::SetupFailed;
    }
    return NetStatus::Ok;
}

NetStatus TcpConnection::connect(const std::string& host, std::uint16_t port, int limitMs) {
    sockaddr_in address{};
    if (fd_ < 0 || !resolve(host, port, address))
        return NetStatus::ConnectFailed;
    const NetStatus status = connectTo(address, limitMs);
    // Tracing is decided here: without a recorder, connectionId_ is left as it was.
    if (attachedRecorder() != nullptr) {
        connectionId_ = nextTraceConnection();
        remote_ = endpointOf(address);
        sockaddr_in local{};
        int length = sizeof local;
        if (::getsockname(socketOf(fd_), reinterpret_cast<sockaddr*>(&local), &length) == 0)
            local_ = endpointOf(local);
        report(TraceStep::Open, status == NetStatus::Ok ? TraceResult::Ok : TraceResult::Failed, limitMs, {});
        if (status != NetStatus::Ok)
            connectionId_ = 0;
    }
    return status;
}

NetStatus TcpConnection::connectTo(const sockaddr_in& address, int limitMs) {
    const SOCKET socket = socketOf(fd_);
    u_long nonBlocking = 1;
    // Non-blocking mode lets limitMs bound the connect instead of the system's own connect
    // time-out.
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return NetStatus::SetupFailed;
    int result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // WSAEWOULDBLOCK means the connect is under way. It succeeded only if the socket becomes
    // writable within the limit, nothing is in the error set, and SO_ERROR is zero.
    if (result != 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
        bool failed = false;
        result = waitFor(socket, true, limitMs, &failed);
        int error = 0;
        int length = sizeof error;
        if (result != 1 || failed ||
            getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
            error != 0)
            return NetStatus::ConnectFailed;
    } else if (result != 0) {
        return NetStatus::ConnectFailed;
    }
    // Back to blocking, so later sends and receives are bounded by the socket time-outs set in
    // open.
    nonBlocking = 0;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return NetStatus::SetupFailed;
    return NetStatus::Ok;
}

NetStatus TcpConnection::sendAll(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        return NetStatus::SendFailed;
    // A single send call: anything short of the whole span counts as SendFailed, and only the
    // bytes actually sent are traced (none if the call returned -1).
    const int sent = ::send(socketOf(fd_), reinterpret_cast<const char*>(bytes.data()),
                            static_cast<int>(bytes.size()), MSG_DONTROUTE);
    const bool whole = sent == static_cast<int>(bytes.size());
    if (connectionId_ != 0)
        report(TraceStep::Send, whole ? TraceResult::Ok : TraceResult::Failed, sendTimeoutMs_,
               bytes.first(sent > 0 ? static_cast<std::size_t>(sent) : 0));
    return whole ? NetStatus::Ok : NetStatus::SendFailed;
}

std::vector<std::uint8_t> TcpConnection::receive(std::size_t minimum, std::size_t maximum) {
    std::vector<std::uint8_t> bytes;
    if (fd_ < 0 || maximum == 0)
        return bytes;
    const SOCKET socket = socketOf(fd_);
    bytes.resize(maximum);
    std::size_t filled = 0;
    // One deadline covers the whole call, so all the waits together stay within receiveTimeoutMs_.
    const auto deadline = Clock::now() + std::chrono::milliseconds(receiveTimeoutMs_);
    while (filled < maximum) {
        // Once minimum bytes are in (at least one), each wait becomes zero, so only bytes already
        // waiting are taken. For example, with minimum 4 and maximum 10, a first read of 6 bytes
        // is followed by a poll that ends the loop if nothing more is there.
        const bool haveEnough = filled >= minimum && filled > 0;
        if (waitFor(socket, false, haveEnough ? 0 : remainingMs(deadline)) <= 0)
            break;
        const int got = ::recv(socket, reinterpret_cast<char*>(bytes.data() + filled),
                               static_cast<int>(maximum - filled), 0);
        // Zero means the peer closed the connection and negative means an error; either way the
        // loop ends with what has arrived.
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    if (connectionId_ != 0)
        report(TraceStep::Receive,
               filled == 0        ? TraceResult::TimedOut
               : filled < minimum ? TraceResult::Short
                                  : TraceResult::Ok,
               receiveTimeoutMs_, bytes);
    return bytes;
}

void TcpConnection::close() {
    if (fd_ >= 0)
        ::closesocket(socketOf(fd_));
    // The close is reported only for a traced connection that was open. Resetting fd_ and the id
    // means a second close does nothing.
    if (fd_ >= 0 && connectionId_ != 0)
        report(TraceStep::Close, TraceResult::Ok, 0, {});
    fd_ = -1;
    connectionId_ = 0;
}

} // namespace korvan::os
