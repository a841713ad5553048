#pragma once

#include "GatewayEngine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// vela-sim's platform file: the loopback sockets and pseudo-terminals of the simulator, as
// small integer handles (-1: none). SimSockets.cpp on Linux, SimSocketsWindows.cpp on Windows.
namespace korvan::sim::platform {

// Whether this system gives the simulator pseudo-terminals (--pty).
[[nodiscard]] bool hasPseudoTerminals();

// A TCP listener or a UDP socket on 127.0.0.1 at `port` (0: any free one); `actual` gets the
// port it has. -1 with the system's reason in `reason` when it cannot be had.
[[nodiscard]] int openLoopback(bool stream, std::uint16_t port, std::uint16_t& actual, std::string& reason);
// The next connection waiting on a listener, with Nagle's delay off; -1 when none.
[[nodiscard]] int acceptConnection(int listener);
void closeHandle(int& handle);

// Which of the handles (-1 entries are never ready) have something to read within `timeoutMs`;
// empty when none.
[[nodiscard]] std::vector<bool> waitReadable(std::span<const int> handles, int timeoutMs);

enum class Received { Data, Nothing, Closed };
// What is waiting on a connection or terminal, without waiting: Nothing when it would block.
[[nodiscard]] Received receiveWaiting(int handle, Bytes& into);
// Sends every byte to a connection or terminal, giving up when the peer is gone.
void sendAll(int handle, std::span<const std::uint8_t> bytes);

struct Peer {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;
};
// One waiting datagram and its sender; nothing when none is waiting.
[[nodiscard]] std::optional<Bytes> receiveDatagram(int socket, Peer& from);
void sendDatagram(int socket, const Peer& to, std::span<const std::uint8_t> bytes);

// A pseudo-terminal in raw mode: `master` for the simulator, `path` for the client; `slave`
// is held open so that the terminal lives between the client's sessions.
[[nodiscard]] bool openTerminal(int& master, int& slave, std::string& path, std::string& reason);

} // namespace korvan::sim::platform
