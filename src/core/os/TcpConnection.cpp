#include "os/TcpConnection.h"

#include "os/Deadline.h"
#include "os/Ipv4Address.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvan::os {
namespace {

bool setTimeout(int fd, int option, int milliseconds) {
    if (milliseconds <= 0)
        return true;
    timeval value{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0;
}
} // namespace

NetStatus TcpConnection::open(int receiveTimeoutMs, int sendTimeoutMs) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return NetStatus::SetupFailed;
    receiveTimeoutMs_ = receiveTimeoutMs > 0 ? receiveTimeoutMs : 1000;
    sendTimeoutMs_ = sendTimeoutMs;
    const int one = 1;
    if (!setTimeout(fd_, SO_RCVTIMEO, receiveTimeoutMs) || !setTimeout(fd_, SO_SNDTIMEO, sendTimeoutMs) ||
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
        close();
        return NetStatus::SetupFailed;
    }
    return NetStatus::Ok;
}

NetStatus TcpConnection::connectTo(const sockaddr_in& address, int limitMs) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
        return NetStatus::SetupFailed;
    int result = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting{fd_, POLLOUT, 0};
        const Deadline deadline(limitMs);
        do
            result = ::poll(&waiting, 1, deadline.remainingMs());
        while (result < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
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
    do
        sent = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTROUTE | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    const bool whole = sent == static_cast<ssize_t>(bytes.size());
    trace_.record(TraceStep::Send, stepResult(whole), sendTimeoutMs_,
                  bytes.first(sent > 0 ? static_cast<std::size_t>(sent) : 0));
    return whole ? NetStatus::Ok : NetStatus::SendFailed;
}

std::size_t TcpConnection::receiveInto(std::span<std::uint8_t> bytes, std::size_t minimum) {
    std::size_t filled = 0;
    const Deadline deadline(receiveTimeoutMs_);
    while (filled < bytes.size()) {
        const bool haveEnough = filled >= minimum && filled > 0;
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, haveEnough ? 0 : deadline.remainingMs());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = ::recv(fd_, bytes.data() + filled, bytes.size() - filled, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

void TcpConnection::releaseSocket() {
    ::close(fd_);
}
} // namespace korvan::os
