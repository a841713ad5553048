/*
 * Linux side of the simulator's platform layer, with plain file descriptors as handles and -1 for
 * none. A caller opens handles with openLoopback or openTerminal, waits on them with waitReadable,
 * then drains each ready one with receiveWaiting or receiveDatagram and answers with sendAll or
 * sendDatagram. The connection helpers fall back to plain read and write when the kernel reports
 * ENOTSOCK, so a pseudo-terminal master goes through the same calls as a TCP connection.
 * closeHandle resets the handle to -1, so closing twice does nothing the second time.
 */
#include "SimSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace korvan::sim::platform {
namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// With port 0 the kernel picks a free port at bind, and this is how the caller learns which one; a
// failing getsockname leaves the zeroed address and gives 0.
std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

bool hasPseudoTerminals() {
    return true;
}

int openLoopback(bool stream, std::uint16_t port, std::uint16_t& actual, std::string& reason) {
    const int type = stream ? SOCK_STREAM : SOCK_DGRAM;
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    // A listener may take a port whose last connections are still closing. A datagram socket
    // must not: on UDP the option would let a second simulator share the port unnoticed.
    const int one = 1;
    if (stream)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (stream && ::listen(fd, 16) != 0)) {
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    actual = boundPort(fd);
    return fd;
}

int acceptConnection(int listener) {
    // SOCK_CLOEXEC keeps the connection out of any process the simulator executes.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    const int one = 1;
    // Replies go out in one send each; with Nagle's delay on, a small reply could wait for the
    // previous one's acknowledgement.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void closeHandle(int& handle) {
    if (handle >= 0)
        ::close(handle);
    handle = -1;
}

std::vector<bool> waitReadable(std::span<const int> handles, int timeoutMs) {
    std::vector<pollfd> watched;
    for (int handle : handles)
        watched.push_back({handle, POLLIN, 0});
    // A time-out (0) and an error such as EINTR (-1) both give the empty vector. poll skips
    // negative descriptors and leaves their revents at 0, which is why -1 entries never come out
    // ready.
    if (::poll(watched.data(), watched.size(), timeoutMs) <= 0)
        return {};
    std::vector<bool> ready;
    // Hang-ups and errors count as readable: the read that follows finds the end.
    for (const pollfd& entry : watched)
        ready.push_back(entry.revents != 0);
    return ready;
}

Received receiveWaiting(int handle, Bytes& into) {
    std::uint8_t chunk[4096];
    // MSG_DONTWAIT makes this read non-blocking even on a blocking socket; a terminal master fails
    // with ENOTSOCK and is read with read() instead.
    ssize_t got = ::recv(handle, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && errno == ENOTSOCK)
        got = ::read(handle, chunk, sizeof chunk);
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? Received::Nothing : Received::Closed;
    if (got == 0)
        return Received::Closed;
    into.insert(into.end(), chunk, chunk + got);
    return Received::Data;
}

void sendAll(int handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    // The attempt cap stops the loop after 1000 partial writes. MSG_NOSIGNAL turns a write to a
    // gone peer into an error return instead of SIGPIPE.
    for (int attempts = 0; done < bytes.size() && attempts < 1000; ++attempts) {
        const ssize_t wrote = ::send(handle, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && errno == ENOTSOCK) {
            const ssize_t plain = ::write(handle, bytes.data() + done, bytes.size() - done);
            if (plain <= 0)
                return;
            done += static_cast<std::size_t>(plain);
            continue;
        }
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}

std::optional<Bytes> receiveDatagram(int socket, Peer& from) {
    // recvfrom cuts a longer datagram to these 512 bytes and drops the rest.
    std::uint8_t datagram[512];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t got = ::recvfrom(socket, datagram, sizeof datagram, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&sender), &length);
    // An empty datagram also gives nothing, the same as no datagram at all.
    if (got <= 0)
        return std::nullopt;
    from = {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
    return Bytes(datagram, datagram + got);
}

void sendDatagram(int socket, const Peer& to, std::span<const std::uint8_t> bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(to.port);
    target.sin_addr.s_addr = htonl(to.address);
    ::sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
             sizeof target);
}

bool openTerminal(int& master, int& slave, std::string& path, std::string& reason) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // ptsname is checked before path takes its result, because building a std::string from a null
    // pointer is undefined.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
        reason = "cannot open a pseudo-terminal";
        return false;
    }
    path = ptsname(master);
    // Holding the slave side open keeps the terminal alive between the client's sessions.
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios line{};
    if (slave < 0 || tcgetattr(slave, &line) != 0) {
        reason = "cannot open the pseudo-terminal's slave side";
        return false;
    }
    // Raw mode turns off echo, line buffering and character translation, so binary frames pass
    // through unchanged.
    cfmakeraw(&line);
    tcsetattr(slave, TCSANOW, &line);
    return true;
}

} // namespace korvan::sim::platform
