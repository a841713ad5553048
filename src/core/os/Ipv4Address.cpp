/*
 * Turns host text and ports into IPv4 socket addresses, and socket addresses back into the
 * host-order address and port a trace records. resolveIpv4 tries the text as a dotted address
 * first and asks the resolver only when that fails; dottedIpv4 never asks and takes empty text as
 * any address. localEndpointOf and remoteEndpointOf both go through endpointFrom, which runs a
 * system query passed in as a lambda and answers an empty endpoint when the query fails or the
 * address is not IPv4.
 */
#include "os/Ipv4Address.h"

#include "os/SocketHeaders.h"

#ifdef _WIN32
using AddressLength = int;
#else
using AddressLength = socklen_t;
#endif

namespace korvan::os {
namespace {

#ifdef _WIN32
// Windows gives kernel handles 32 significant bits, so a socket is kept in an int.
SOCKET nativeSocket(int socket) {
    // Going through unsigned int zero-extends the value, so a negative int is not sign-extended
    // into the wider SOCKET.
    return static_cast<SOCKET>(static_cast<unsigned int>(socket));
}
#else
int nativeSocket(int socket) {
    return socket;
}
#endif

template <typename AskAddress> TraceEndpoint endpointFrom(AskAddress ask) {
    sockaddr_in address{};
    // The length goes in as the buffer size and comes back as the bytes the system filled.
    AddressLength length = sizeof address;
    if (ask(reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
        return {};
    return endpointOf(address);
}

} // namespace

bool resolveIpv4(const std::string& host, std::uint16_t port, sockaddr_in& address) {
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
    // Only the first result is used; its address is copied before the list is freed.
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool dottedIpv4(const std::string& host, std::uint16_t port, sockaddr_in& address) {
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

TraceEndpoint localEndpointOf(int socket) {
    return endpointFrom([socket](sockaddr* address, AddressLength* length) {
        return ::getsockname(nativeSocket(socket), address, length);
    });
}

TraceEndpoint remoteEndpointOf(int socket) {
    return endpointFrom([socket](sockaddr* address, AddressLength* length) {
        return ::getpeername(nativeSocket(socket), address, length);
    });
}

std::string senderText(const sockaddr_in& address, std::size_t length) {
    // A length below sizeof address means the system filled less than a whole IPv4 address.
    if (length < sizeof address || address.sin_family != AF_INET)
        return {};
    return addressText(ntohl(address.sin_addr.s_addr));
}

} // namespace korvan::os
