/*
 * Reads a capture file with libpcap into a list of packets, taking each payload out of its
 * headers. Files of the exported-PDU link type go through parseExported, which walks the tag list.
 * It passes on to parseIp only when the dissector tag says "ip", and keeps any other payload whole
 * as serial bytes. Files of every other link type go to parseIp directly. A file libpcap cannot
 * open leaves its message in the error field and no packets.
 */
#include "support/CaptureReading.h"

#include <cstring>
#include <pcap/pcap.h>
#include <span>

namespace korvan::test {
namespace {

// Reads big-endian, the network byte order of IP, TCP, UDP and the PDU tags. The caller keeps at +
// 1 inside the span.
std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(read16(bytes, at)) << 16 | read16(bytes, at + 2);
}

void parseIp(std::span<const std::uint8_t> bytes, CapturedPacket& packet) {
    // Too short for a 20-byte header, or not IPv4: the packet stays Kind::Other with every field
    // at zero.
    if (bytes.size() < 20 || (bytes[0] >> 4) != 4)
        return;
    // The header length counts 32-bit words, so a nibble of 5 gives 20 bytes.
    const std::size_t header = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
    // Capping at the captured size guards against truncated captures, and bytes past the stated
    // total, such as padding, are dropped.
    const std::size_t total = std::min<std::size_t>(read16(bytes, 2), bytes.size());
    packet.source = read32(bytes, 12);
    packet.destination = read32(bytes, 16);
    const auto transport = bytes.subspan(header, total - header);
    // Protocol 6 is TCP and 17 is UDP, each needing its minimal header (20 and 8 bytes). Anything
    // else keeps its addresses but stays Other.
    if (bytes[9] == 6 && transport.size() >= 20) {
        packet.kind = CapturedPacket::Kind::Tcp;
        packet.sourcePort = read16(transport, 0);
        packet.destinationPort = read16(transport, 2);
        packet.sequence = read32(transport, 4);
        packet.acknowledgement = read32(transport, 8);
        packet.tcpFlags = transport[13];
        // The data offset nibble is also in words: 5 means 20 bytes, and TCP options are skipped
        // with it.
        const std::size_t offset = static_cast<std::size_t>(transport[12] >> 4) * 4;
        packet.payload.assign(transport.begin() + static_cast<std::ptrdiff_t>(offset), transport.end());
    } else if (bytes[9] == 17 && transport.size() >= 8) {
        packet.kind = CapturedPacket::Kind::Udp;
        packet.sourcePort = read16(transport, 0);
        packet.destinationPort = read16(transport, 2);
        packet.payload.assign(transport.begin() + 8, transport.end());
    }
}

void parseExported(std::span<const std::uint8_t> bytes, CapturedPacket& packet) {
    std::size_t at = 0;
    // Each tag is a 16-bit type and a 16-bit length. Tag 0 ends the list. A length that runs past
    // the data leaves the packet without kind or payload.
    while (at + 4 <= bytes.size()) {
        const std::uint16_t tag = read16(bytes, at);
        const std::uint16_t length = read16(bytes, at + 2);
        at += 4;
        if (tag == 0)
            break;
        if (at + length > bytes.size())
            return;
        if (tag == 12)
            packet.dissector.assign(reinterpret_cast<const char*>(bytes.data() + at),
                                    ::strnlen(reinterpret_cast<const char*>(bytes.data() + at), length));
        if (tag == 35 && length == 4)
            packet.received = read32(bytes, at) == 1;
        at += length;
    }
    // The payload is whatever follows the end tag.
    const auto payload = bytes.subspan(std::min(at, bytes.size()));
    if (packet.dissector == "ip") {
        parseIp(payload, packet);
    } else {
        packet.kind = CapturedPacket::Kind::Serial;
        packet.payload.assign(payload.begin(), payload.end());
    }
}

} // namespace

Capture readCapture(const std::string& path) {
    Capture capture;
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* file = pcap_open_offline(path.c_str(), error);
    if (file == nullptr) {
        capture.error = error;
        return capture;
    }
    capture.linkType = pcap_datalink(file);
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    // pcap_next_ex returns 1 for each packet read; any other result ends the loop, keeping the
    // packets read so far.
    while (pcap_next_ex(file, &header, &data) == 1) {
        // caplen is the number of bytes stored in the file, which may be fewer than were on the
        // wire.
        const std::span<const std::uint8_t> bytes(data, header->caplen);
        CapturedPacket packet;
        if (capture.linkType == DLT_WIRESHARK_UPPER_PDU)
            parseExported(bytes, packet);
        else
            parseIp(bytes, packet);
        capture.packets.push_back(std::move(packet));
    }
    pcap_close(file);
    return capture;
}

} // namespace korvan::test
