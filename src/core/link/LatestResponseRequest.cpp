/*
 * Builds the request for a node's latest response: 07, 02, the channel and the node, with
 * linkChecksum over those four appended, or that same frame wrapped by tunnelFrame for port 502.
 */
#include "link/LatestResponseRequest.h"

#include "base/Checksum.h"
#include "link/FrameTable.h"
#include "link/TunnelFrame.h"

namespace korvan {

std::vector<std::uint8_t> readRequestFrame(std::uint8_t channel, std::uint8_t node) {
    std::vector<std::uint8_t> frame{frame_kind::CommandData, 0x02, channel, node};
    frame.push_back(linkChecksum(frame));
    return frame;
}

std::vector<std::uint8_t> readRequestTunnelFrame(std::uint8_t channel, std::uint8_t node) {
    return tunnelFrame(0x0000, 0x11, readRequestFrame(channel, node));
}

} // namespace korvan
