#pragma once

#include <cstdint>
#include <vector>

namespace korvan {

// The request for the latest response of a channel's node, which the command I/O data window
// shows.

// On a serial line: 07 02, channel, node, checksum.
[[nodiscard]] std::vector<std::uint8_t> readRequestFrame(std::uint8_t channel, std::uint8_t node);
// The same request in the tunnel frame sent to port 502 on Ethernet (19 bytes).
[[nodiscard]] std::vector<std::uint8_t> readRequestTunnelFrame(std::uint8_t channel, std::uint8_t node);

} // namespace korvan
