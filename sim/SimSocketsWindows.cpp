#include "SimSockets.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <mutex>

namespace korvan::sim::platform {
namespace {

// Sockets are kept in ints: Windows gives kernel handles 32 significant bits.
SOCKET socketOf(int handle) {
    // The value goes through unsigned int so that a handle stored as a negative int widens to the
    // same SOCKET value instead of being sign-extended. closeHandle and waitReadable skip negative
    // handles (-1 means none) before converting.
    return static_cast<SOCKET>(static_cast<unsigned int>(handle));
}

void startWinsock() {
    static std::once_flag started;
    // call_once runs the startup a single time per process, even if several threads open sockets.
    // A failed startup shows up as the WSASocketW failure in openLoopback.
    std::call_once(started, [] {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// FormatMessageA writes the system's text for the code into the 256-byte buffer and returns its
// length, or 0 when it has no text. Trailing CR, LF and full stops are trimmed so the reason can
// sit mid-sentence, as start() uses it. With no text the numeric form is used, e.g. 10048 gives
// 'Windows socket error 10048'.
std::string errorText(int error) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "Windows socket error " + std::to_string(error) : reason;
}

// FIONBIO with a nonzero value makes recv, recvfrom and accept return WSAEWOULDBLOCK instead of
// waiting when nothing is pending.
void setNonBlocking(SOCKET socket) {
    u_long on = 1;
    ioctlsocket(socket, FIONBIO, &on);
}

} // namespace

// main checks this before accepting --pty, so the command line never asks openTerminal for a
// terminal on this platform.
bool hasPseudoTerminals() {
    return false;
}

// Returns the socket as an int, or -1 with reason set. actual receives the bound port, which
// differs from port when port is 0 and the system picks one. stream selects a TCP listener with a
// backlog of 16; otherwise the socket is UDP. WSA_FLAG_NO_HANDLE_INHERIT keeps child processes
// from inheriting the socket.
int openLoopback(bool stream, std::uint16_t port, std::uint16_t& actual, std::string& reason) {
    startWinsock();
    const SOCKET socket =
        WSASocketW(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, stream ? IPPROTO_TCP : IPPROTO_UDP, nullptr, 0,
                   WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        reason = errorText(WSAGetLastError());
        return -1;
    }
    // Windows lets SO_REUSEADDR take a port another program listens on; exclusive use keeps a
    // second simulator from sharing it unnoticed, on TCP and UDP alike.
    const BOOL one = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Binding to INADDR_LOOPBACK keeps the simulator unreachable from other hosts.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (stream && ::listen(socket, 16) != 0)) {
        reason = errorText(WSAGetLastError());
        ::closesocket(socket);
        return -1;
    }
    int length = sizeof address;
    // The address is read back so a requested port of 0 reports the number actually taken, e.g. 0
    // in and 51234 out.
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    actual = ntohs(address.sin_port);
    // Set after binding and listening. Accepted sockets inherit this mode, which acceptConnection
    // undoes.
    setNonBlocking(socket);
    return static_cast<int>(socket);
}

int acceptConnection(int listener) {
    // Returns -1 when no connection is pending, for instance when the non-blocking listener was
    // marked ready but the client already went away.
    const SOCKET socket = ::accept(socketOf(listener), nullptr, nullptr);
    if (socket == INVALID_SOCKET)
        return -1;
    // The accepted socket inherits the listener's non-blocking mode; sends wait again.
    u_long off = 0;
    ioctlsocket(socket, FIONBIO, &off);
    const BOOL one = TRUE;
    // TCP_NODELAY sends each answer at once instead of holding small writes back to coalesce them.
    // This keeps the split and late fault timings as planned.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return static_cast<int>(socket);
}

// Sets handle to -1 whatever it held, so a second close does nothing, and run() finds closed
// connections by fd < 0.
void closeHandle(int& handle) {
    if (handle >= 0)
        ::closesocket(socketOf(handle));
    handle = -1;
}

// Returns one flag per handle, in order, set when the handle is readable or in error. An empty
// vector means a timeout, a select failure or no valid handle; in the last case it sleeps for the
// timeout so the caller's loop keeps its pace. Negative handles are never watched, and at most
// FD_SETSIZE handles are. Winsock ignores select's first argument, hence 0.
std::vector<bool> waitReadable(std::span<const int> handles, int timeoutMs) {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    std::size_t watched = 0;
    for (int handle : handles)
        if (handle >= 0 && watched < FD_SETSIZE) {
            FD_SET(socketOf(handle), &ready);
            FD_SET(socketOf(handle), &failed);
            ++watched;
        }
    if (watched == 0) {
        Sleep(static_cast<DWORD>(timeoutMs));
        return {};
    }
    // Splits milliseconds into seconds and microseconds: 50 becomes {0, 50000} and 1500 becomes
    // {1, 500000}.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(0, &ready, nullptr, &failed, &limit) <= 0)
        return {};
    std::vector<bool> result;
    for (int handle : handles)
        result.push_back(handle >= 0 &&
                         (FD_ISSET(socketOf(handle), &ready) || FD_ISSET(socketOf(handle), &failed)));
    return result;
}

// Appends at most 4096 bytes per call. It returns Data when bytes arrived, Nothing when a
// non-blocking read would block, and Closed on end of stream or any other error.
Received receiveWaiting(int handle, Bytes& into) {
    const SOCKET socket = socketOf(handle);
    char chunk[4096];
    // select() said readable: nothing waiting then means the peer closed, and recv says so.
    const int got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got < 0)
        return WSAGetLastError() == WSAEWOULDBLOCK ? Received::Nothing : Received::Closed;
    if (got == 0)
        return Received::Closed;
    into.insert(into.end(), chunk, chunk + got);
    return Received::Data;
}

// Loops because send may take fewer bytes than offered. It stops without a report on an error or a
// zero return, and after 1000 sends, so a stalled peer cannot hold the loop forever.
void sendAll(int handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    for (int attempts = 0; done < bytes.size() && attempts < 1000; ++attempts) {
        const int wrote = ::send(socketOf(handle), reinterpret_cast<const char*>(bytes.data() + done),
                                 static_cast<int>(bytes.size() - done), 0);
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}

// Reads one datagram of up to 512 bytes. It returns nullopt on error or an empty datagram; a
// longer datagram makes recvfrom fail with WSAEMSGSIZE and also gives nullopt. from is set, in
// host byte order, only on success.
std::optional<Bytes> receiveDatagram(int socket, Peer& from) {
    char datagram[512];
    sockaddr_in sender{};
    int length = sizeof sender;
    const int got = ::recvfrom(socketOf(socket), datagram, sizeof datagram, 0,
                               reinterpret_cast<sockaddr*>(&sender), &length);
    if (got <= 0)
        return std::nullopt;
    from = {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
    return Bytes(datagram, datagram + got);
}

// Converts the host-order Peer back to network order. The send result is not checked: UDP gives no
// delivery report anyway.
void sendDatagram(int socket, const Peer& to, std::span<const std::uint8_t> bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(to.port);
    target.sin_addr.s_addr = htonl(to.address);
    ::sendto(socketOf(socket), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
             reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

// Clears the outputs first so callers see -1 handles and an empty path, then fails with a reason
// that names the --pty option.
bool openTerminal(int& master, int& slave, std::string& path, std::string& reason) {
    master = -1;
    slave = -1;
    path.clear();
    reason = "pseudo-terminals are not available on Windows (--pty)";
    return false;
}

} // namespace korvan::sim::platform
