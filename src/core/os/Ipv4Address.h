#pragma once

#include "os/ExchangeRecorder.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct sockaddr_in;

namespace korvan::os {

// The IPv4 socket address of a host name or dotted address and a port; false when the name
// cannot be resolved.
[[nodiscard]] bool resolveIpv4(const std::string& host, std::uint16_t port, sockaddr_in& address);

// The socket address of a dotted address (empty: any address) and a port, without asking a
// name server; false when the text is no dotted address.
[[nodiscard]] bool dottedIpv4(const std::string& host, std::uint16_t port, sockaddr_in& address);

// The address and port in host byte order, as a trace records them.
[[nodiscard]] TraceEndpoint endpointOf(const sockaddr_in& address);

// The socket's own and its peer's address as a trace records them; nothing known when the
// system cannot tell. `socket` is the descriptor, or on Windows the socket, in an int.
[[nodiscard]] TraceEndpoint localEndpointOf(int socket);
[[nodiscard]] TraceEndpoint remoteEndpointOf(int socket);

// The dotted text of a sender's address that the system filled `length` bytes of; empty when
// it is no whole IPv4 address.
[[nodiscard]] std::string senderText(const sockaddr_in& address, std::size_t length);

} // namespace korvan::os
