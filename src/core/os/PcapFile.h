#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvan::os {

// The link types of the captures korvanctl writes.
enum class PcapLinkType : std::uint32_t {
    Ipv4 = 228,        // raw IPv4 packets
    ExportedPdu = 252, // Wireshark's "exported PDU" (upper PDU) packets
};

struct PcapPacket {
    std::chrono::system_clock::time_point when;
    std::vector<std::uint8_t> bytes;
};

// The packets as a classic pcap file (microsecond time stamps, 65535-byte snapshot length);
// empty when it could not be put together.
[[nodiscard]] std::string pcapFileBytes(PcapLinkType linkType, std::span<const PcapPacket> packets);

} // namespace korvan::os
