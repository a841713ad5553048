#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvan::test {

// One packet of a capture file as libpcap reads it back, its payload taken out of the IPv4,
// TCP or UDP headers or the exported-PDU tags.
struct CapturedPacket {
    enum class Kind { Tcp, Udp, Serial, Other };
    Kind kind = Kind::Other;
    std::uint32_t source = 0; // IPv4, host byte order
    std::uint32_t destination = 0;
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    std::uint32_t sequence = 0;
    std::uint32_t acknowledgement = 0;
    std::uint8_t tcpFlags = 0;
    std::string dissector; // exported PDU
    bool received = false; // exported PDU: the direction tag says received
    std::vector<std::uint8_t> payload;
};

struct Capture {
    int linkType = -1;
    std::vector<CapturedPacket> packets;
    std::string error; // empty when libpcap read the file
};

[[nodiscard]] Capture readCapture(const std::string& path);

} // namespace korvan::test
