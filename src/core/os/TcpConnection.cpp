/*
 * Wraps one IPv4 TCP socket with POSIX calls: open creates it with its socket time-outs and
 * TCP_NODELAY, connect resolves the host and connects without waiting past its limit, and sendAll
 * and receive exchange bytes. A connect made with a recorder attached gives the connection a
 * number, and each later step is reported under it with both endpoints. open and the destructor
 * both call close, so one object can be opened again.
 */
#include "os/TcpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvan::os {
namespace {

using Clock = std::chrono::steady_clock;

// Zero or negative milliseconds leave the option unset; otherwise 1500 gives a timeval of 1 s and
// 500000 µs.
bool setTimeout(int fd, int option, int milliseconds) {
    if (milliseconds <= 0)
        return true;
    timeval value{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0;
}

// A dotted address is used directly. Otherwise name lookup is asked for IPv4 stream addresses, and
// the first result's address is used with the given port.
bool resolve(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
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

// Clamped to 0 so that a passed deadline makes poll return at once rather than block.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

TraceEndpoint endpointOf(const sockaddr_in& address) {
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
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
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return NetStatus::SetupFailed;
    // receive() needs a deadline, so a non-positive receive time-out falls back to 1000 ms there
    // while SO_RCVTIMEO stays unset.
    receiveTimeoutMs_ = receiveTimeoutMs > 0 ? receiveTimeoutMs : 1000;
    sendTimeoutMs_ = sendTimeoutMs;
    // TCP_NODELAY sends small requests at once instead of holding them back to coalesce them.
    const int one = 1;
    if (!setTimeout(fd_, SO_RCVTIMEO, receiveTimeoutMs) || !setTimeout(fd_, SO_SNDTIMEO, sendTimeoutMs) ||
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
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
    // A number is taken even when the connect failed, so a failed attempt is still recorded as a
    // failed Open; connectionId_ is then cleared so that later steps record nothing.
    if (attachedRecorder() != nullptr) {
        connectionId_ = nextTraceConnection();
        remote_ = endpointOf(address);
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            local_ = endpointOf(local);
        report(TraceStep::Open, status == NetStatus::Ok ? TraceResult::Ok : TraceResult::Failed, limitMs, {});
        if (status != NetStatus::Ok)
            connectionId_ = 0;
    }
    return status;
}

NetStatus TcpConnection::connectTo(const sockaddr_in& address, int limitMs) {
    // The socket is non-blocking only for the connect, so that poll can bound the wait by limitMs,
    // and the original flags are restored afterwards.
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
        return NetStatus::SetupFailed;
    int result = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting{fd_, POLLOUT, 0};
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        do
            result = ::poll(&waiting, 1, remainingMs(deadline));
        while (result < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        // A poll time-out, a poll error or a pending socket error each count as a failed connect.
        if (result != 1 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return NetStatus::ConnectFailed;
    } else if (result != 0) {
        return NetStatus::ConnectFailed;
    }
    if (fcntl(fd_, F_SETFL, flags) < 0)
        return NetStatus::SetupFailed;
    return NetStatus::Ok;
}

NetStatus TcpConnection::sendAll(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        return NetStatus::SendFailed;
    ssize_t sent = 0;
    // Only one send call is made: a partial send counts as a failure and is not continued, and
    // EINTR retries it. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    do
        sent = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTROUTE | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    const bool whole = sent == static_cast<ssize_t>(bytes.size());
    // Only the bytes actually sent are recorded, and none when send failed.
    if (connectionId_ != 0)
        report(TraceStep::Send, whole ? TraceResult::Ok : TraceResult::Failed, sendTimeoutMs_,
               bytes.first(sent > 0 ? static_cast<std::size_t>(sent) : 0));
    return whole ? NetStatus::Ok : NetStatus::SendFailed;
}

std::vector<std::uint8_t> TcpConnection::receive(std::size_t minimum, std::size_t maximum) {
    std::vector<std::uint8_t> bytes;
    if (fd_ < 0 || maximum == 0)
        return bytes;
    bytes.resize(maximum);
    std::size_t filled = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(receiveTimeoutMs_);
    while (filled < maximum) {
        // Once minimum bytes, and at least one, are in, the poll waits 0 and only drains what is
        // already queued; e.g. minimum 6 of maximum 260 stops as soon as nothing more is waiting
        // after the sixth byte.
        const bool haveEnough = filled >= minimum && filled > 0;
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, haveEnough ? 0 : remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // A time-out, a poll error or nothing waiting ends the read with what has been filled so
        // far.
        if (ready <= 0)
            break;
        const ssize_t got = ::recv(fd_, bytes.data() + filled, maximum - filled, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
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
        ::close(fd_);
    if (fd_ >= 0 && connectionId_ != 0)
        report(TraceStep::Close, TraceResult::Ok, 0, {});
    fd_ = -1;
    connectionId_ = 0;
}

} // namespace korvan::os
