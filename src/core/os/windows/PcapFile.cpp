#include "os/PcapFile.h"

#include <algorithm>

namespace korvan::os {
namespace {

// libpcap has no Windows build without the Npcap SDK; the classic file format is simple
// enough to write here: a 24-byte file header, then a 16-byte header before each packet, all
// in this machine's (little-endian) byte order, which the magic number announces.
void put32(std::string& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(value >> shift));
}

void put16(std::string& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value));
    bytes.push_back(static_cast<char>(value >> 8));
}

constexpr std::uint32_t snapshotLength = 65535;

} // namespace

std::string pcapFileBytes(PcapLinkType linkType, std::span<const PcapPacket> packets) {
    std::string bytes;
    put32(bytes, 0xA1B2C3D4); // microsecond time stamps
    put16(bytes, 2);          // version 2.4
    put16(bytes, 4);
    put32(bytes, 0); // time zone: UTC
    put32(bytes, 0); // accuracy
    put32(bytes, snapshotLength);
    put32(bytes, static_cast<std::uint32_t>(linkType));
    for (const PcapPacket& packet : packets) {
        const auto since = packet.when.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(since - seconds);
        const auto length = static_cast<std::uint32_t>(packet.bytes.size());
        put32(bytes, static_cast<std::uint32_t>(seconds.count()));
        put32(bytes, static_cast<std::uint32_t>(micro.count()));
        put32(bytes, std::min(length, snapshotLength));
        put32(bytes, length);
        bytes.append(reinterpret_cast<const char*>(packet.bytes.data()), std::min(length, snapshotLength));
    }
    return bytes;
}

} // namespace korvan::os
