#include "os/TcpConnection.h"

#include "WindowsText.h"
#include "os/Deadline.h"
#include "os/Ipv4Address.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace korvan::os {
namespace {

// The connection keeps the socket in its int: Windows gives kernel handles 32 significant bits.
SOCKET socketOf(int fd) {
    return static_cast<SOCKET>(static_cast<unsigned int>(fd));
}

bool setTimeout(SOCKET socket, int option, int milliseconds) {
    if (milliseconds <= 0)
        return true;
    const DWORD value = static_cast<DWORD>(milliseconds);
    return setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value) == 0;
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
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    const int result = select(0, writable ? nullptr : &ready, writable ? &ready : nullptr, &errors, &limit);
    if (failed != nullptr)
        *failed = result > 0 && FD_ISSET(socket, &errors);
    return result > 0 ? 1 : result;
}
} // namespace

NetStatus TcpConnection::open(int receiveTimeoutMs, int sendTimeoutMs) {
    close();
    startWinsock();
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return NetStatus::SetupFailed;
    fd_ = static_cast<int>(socket);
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

NetStatus TcpConnection::connectTo(const sockaddr_in& address, int limitMs) {
    const SOCKET socket = socketOf(fd_);
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return NetStatus::SetupFailed;
    int result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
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
    nonBlocking = 0;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return NetStatus::SetupFailed;
    return NetStatus::Ok;
}

NetStatus TcpConnection::sendAll(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        return NetStatus::SendFailed;
    const int sent = ::send(socketOf(fd_), reinterpret_cast<const char*>(bytes.data()),
                            static_cast<int>(bytes.size()), MSG_DONTROUTE);
    const bool whole = sent == static_cast<int>(bytes.size());
    trace_.record(TraceStep::Send, stepResult(whole), sendTimeoutMs_,
                  bytes.first(sent > 0 ? static_cast<std::size_t>(sent) : 0));
    return whole ? NetStatus::Ok : NetStatus::SendFailed;
}

std::size_t TcpConnection::receiveInto(std::span<std::uint8_t> bytes, std::size_t minimum) {
    const SOCKET socket = socketOf(fd_);
    std::size_t filled = 0;
    const Deadline deadline(receiveTimeoutMs_);
    while (filled < bytes.size()) {
        const bool haveEnough = filled >= minimum && filled > 0;
        if (waitFor(socket, false, haveEnough ? 0 : deadline.remainingMs()) <= 0)
            break;
        const int got = ::recv(socket, reinterpret_cast<char*>(bytes.data() + filled),
                               static_cast<int>(bytes.size() - filled), 0);
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

void TcpConnection::releaseSocket() {
    ::closesocket(socketOf(fd_));
}
} // namespace korvan::os
