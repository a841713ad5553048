/*
 * Turns kept trace records into pcap bytes. captureBytes first checks whether any record is
 * serial, and that one check decides for the whole file whether every packet is wrapped as an
 * exported PDU or written as a bare IPv4 packet. CaptureBuilder then takes the records in order.
 * It keeps, per TCP connection number, the next sequence number of each side, and appends
 * timestamped packets whose times never go backwards. IP and transport checksums are computed
 * here, so that a reader sees valid packets. writeCaptureFile hands the finished bytes to an
 * atomic file replacement.
 */
#include "os/CaptureFile.h"

#include "os/FileSystem.h"
#include "os/PcapFile.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace korvan::os {
namespace {

using Packet = std::vector<std::uint8_t>;

// TCP flag bits as they sit in the flags byte of the header, combined with | into SYN+ACK, PSH+ACK
// or FIN+ACK.
constexpr std::uint8_t tcpFin = 0x01;
constexpr std::uint8_t tcpSyn = 0x02;
constexpr std::uint8_t tcpRst = 0x04;
constexpr std::uint8_t tcpPsh = 0x08;
constexpr std::uint8_t tcpAck = 0x10;

// The tags of an exported PDU's header, each a 16-bit type and a 16-bit length.
constexpr std::uint16_t tagEnd = 0;
// The direction tag carries a 32-bit value: 0 for bytes sent, 1 for bytes received.
constexpr std::uint16_t tagDissectorName = 12;
constexpr std::uint16_t tagDirection = 35;
constexpr std::uint32_t directionSent = 0;
constexpr std::uint32_t directionReceived = 1;

// Big-endian, as network headers are: 0x1234 gives 0x12 then 0x34; put32 writes the high half
// first.
void put16(Packet& packet, std::uint16_t value) {
    packet.push_back(static_cast<std::uint8_t>(value >> 8));
    packet.push_back(static_cast<std::uint8_t>(value));
}

void put32(Packet& packet, std::uint32_t value) {
    put16(packet, static_cast<std::uint16_t>(value >> 16));
    put16(packet, static_cast<std::uint16_t>(value));
}

// Adds the bytes as 16-bit big-endian words onto `sum`. An odd last byte is the high byte of a
// word whose low byte is 0, so {0xAB} adds 0xAB00. Passing one sum into the next chains the
// pseudo-header and the segment.
std::uint32_t sumWords(std::span<const std::uint8_t> bytes, std::uint32_t sum = 0) {
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | (i + 1 < bytes.size() ? bytes[i + 1] : 0));
    return sum;
}

// Folds the carries back into the low 16 bits and inverts: 0x1FFFE folds to 0xFFFF, whose
// complement is 0x0000. This is the ones' complement checksum of IP, TCP and UDP.
std::uint16_t foldSum(std::uint32_t sum) {
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// An IPv4 packet around a TCP segment or UDP datagram (`transport` without its checksum,
// which is filled in here at `checksumAt`).
Packet ipPacket(std::uint8_t protocol, TraceEndpoint from, TraceEndpoint to, Packet transport,
                std::size_t checksumAt, std::uint16_t identification) {
    // The pseudo-header (addresses, protocol, transport length) enters the transport checksum but
    // is never part of the packet.
    Packet pseudo;
    put32(pseudo, from.address);
    put32(pseudo, to.address);
    put16(pseudo, protocol);
    put16(pseudo, static_cast<std::uint16_t>(transport.size()));
    std::uint16_t check = foldSum(sumWords(transport, sumWords(pseudo)));
    // A UDP checksum that computes to 0 is sent as 0xFFFF, because 0 in that field means no
    // checksum.
    if (protocol == 17 && check == 0)
        check = 0xFFFF;
    // The field was still 0 while summing, so writing the result here gives a segment whose sum
    // checks out.
    transport[checksumAt] = static_cast<std::uint8_t>(check >> 8);
    transport[checksumAt + 1] = static_cast<std::uint8_t>(check);

    // Version 4 with a 5-word (20-byte) header and no options; the total length counts the header
    // plus the transport.
    Packet packet{0x45, 0x00};
    put16(packet, static_cast<std::uint16_t>(20 + transport.size()));
    put16(packet, identification);
    put16(packet, 0x4000); // don't fragment
    // Time to live 64, the protocol number (6 TCP, 17 UDP), then a zero checksum that the header
    // sum below replaces.
    packet.push_back(64);
    packet.push_back(protocol);
    put16(packet, 0);
    put32(packet, from.address);
    put32(packet, to.address);
    // Summed over the 20 header bytes only, with the checksum field at bytes 10 and 11 still 0.
    const std::uint16_t headerCheck = foldSum(sumWords(packet));
    packet[10] = static_cast<std::uint8_t>(headerCheck >> 8);
    packet[11] = static_cast<std::uint8_t>(headerCheck);
    packet.insert(packet.end(), transport.begin(), transport.end());
    return packet;
}

// The next sequence number each side will use, which is also what the other side acknowledges.
struct TcpState {
    std::uint32_t clientNext = 0;
    std::uint32_t serverNext = 0;
};

using Written = PcapPacket;

// `exported_` is fixed at construction, so every packet of one capture gets the same framing.
class CaptureBuilder {
public:
    explicit CaptureBuilder(bool serialPresent) : exported_(serialPresent) {}

    // Serial records become packets only for non-empty sends and receives; opens, closes and empty
    // reads leave nothing.
    void add(const KeptTraceRecord& record) {
        switch (record.link) {
        case TraceLink::Tcp:
            addTcp(record);
            break;
        case TraceLink::Udp:
            addUdp(record);
            break;
        case TraceLink::Serial:
            if (!record.bytes.empty() &&
                (record.step == TraceStep::Send || record.step == TraceStep::Receive))
                push(record.when,
                     exportedPdu(captureDissectorName,
                                 record.step == TraceStep::Send ? directionSent : directionReceived,
                                 record.bytes));
            break;
        }
    }

    [[nodiscard]] const std::vector<Written>& packets() const { return packets_; }
    [[nodiscard]] bool exported() const { return exported_; }

private:
    // The name field is padded to the name's length plus at least one zero byte, rounded up to a
    // multiple of 4: "korvan" (6) takes 8 bytes, "ip" (2) takes 4. Without a direction only the
    // name tag precedes the end tag.
    static Packet exportedPdu(std::string_view dissector, std::optional<std::uint32_t> direction,
                              std::span<const std::uint8_t> payload) {
        Packet packet;
        const std::size_t padded = (dissector.size() + 4) & ~std::size_t{3};
        put16(packet, tagDissectorName);
        put16(packet, static_cast<std::uint16_t>(padded));
        packet.insert(packet.end(), dissector.begin(), dissector.end());
        packet.resize(packet.size() + padded - dissector.size(), 0);
        if (direction) {
            put16(packet, tagDirection);
            put16(packet, 4);
            put32(packet, *direction);
        }
        put16(packet, tagEnd);
        put16(packet, 0);
        packet.insert(packet.end(), payload.begin(), payload.end());
        return packet;
    }

    void push(std::chrono::system_clock::time_point when, Packet bytes) {
        // Packets made up for one record (a handshake) follow each other by a microsecond, so
        // that the order survives in the time stamps.
        if (!packets_.empty() && when <= packets_.back().when)
            when = packets_.back().when + std::chrono::microseconds(1);
        packets_.push_back({when, std::move(bytes)});
    }

    // In an exported-PDU capture the IP packet goes behind an "ip" dissector tag, with no
    // direction tag.
    void pushIp(std::chrono::system_clock::time_point when, Packet packet) {
        push(when, exported_ ? exportedPdu("ip", std::nullopt, packet) : std::move(packet));
    }

    // Builds a 20-byte TCP header (0x50 is a data offset of 5 words) with a window of 65535 and
    // zero checksum and urgent pointer. The acknowledgement number is written only when ACK is
    // set. The checksum at offset 16 is filled by ipPacket.
    void segment(std::chrono::system_clock::time_point when, TraceEndpoint from, TraceEndpoint to,
                 std::uint32_t sequence, std::uint32_t acknowledged, std::uint8_t flags,
                 std::span<const std::uint8_t> data) {
        Packet tcp;
        put16(tcp, from.port);
        put16(tcp, to.port);
        put32(tcp, sequence);
        put32(tcp, (flags & tcpAck) != 0 ? acknowledged : 0);
        tcp.push_back(0x50);
        tcp.push_back(flags);
        put16(tcp, 65535);
        put16(tcp, 0);
        put16(tcp, 0);
        tcp.insert(tcp.end(), data.begin(), data.end());
        // Each packet takes the next IP identification; the 16-bit counter wraps after 65535.
        pushIp(when, ipPacket(6, from, to, std::move(tcp), 16, ++identification_));
    }

    // The record's local endpoint is taken as the client that opened the connection, and the
    // remote as the server.
    void addTcp(const KeptTraceRecord& record) {
        const TraceEndpoint client = record.local;
        const TraceEndpoint server = record.remote;
        // A connection number not in the map, including one whose Close already erased it, starts
        // fresh sequence numbers.
        const auto [found, fresh] = tcp_.try_emplace(record.connection);
        TcpState& state = found->second;
        if (fresh) {
            // Initial sequence numbers that differ per connection, as a real stack's do.
            state.clientNext = 0x10000000u + static_cast<std::uint32_t>(record.connection) * 0x01000193u;
            state.serverNext = 0x60000000u + static_cast<std::uint32_t>(record.connection) * 0x0100019Bu;
        }
        const auto when = record.when;
        switch (record.step) {
        case TraceStep::Open:
            // A three-way handshake. The SYN uses one sequence number, so with client start S the
            // SYN+ACK acknowledges S+1. A failed open shows as a SYN answered by RST+ACK, and its
            // state stays in the map.
            segment(when, client, server, state.clientNext, 0, tcpSyn, {});
            ++state.clientNext;
            if (record.result != TraceResult::Ok) {
                segment(when, server, client, 0, state.clientNext, tcpRst | tcpAck, {});
                break;
            }
            segment(when, server, client, state.serverNext, state.clientNext, tcpSyn | tcpAck, {});
            ++state.serverNext;
            segment(when, client, server, state.clientNext, state.serverNext, tcpAck, {});
            break;
        case TraceStep::Send:
            if (record.bytes.empty())
                break;
            segment(when, client, server, state.clientNext, state.serverNext, tcpPsh | tcpAck, record.bytes);
            // Data advances the sender's number by its length: 5 bytes sent from S+1 make the
            // client's next S+6, which later server segments acknowledge.
            state.clientNext += static_cast<std::uint32_t>(record.bytes.size());
            break;
        case TraceStep::Receive:
            if (record.bytes.empty())
                break;
            segment(when, server, client, state.serverNext, state.clientNext, tcpPsh | tcpAck, record.bytes);
            state.serverNext += static_cast<std::uint32_t>(record.bytes.size());
            break;
        case TraceStep::Close:
            // Both sides send FIN+ACK, each using one sequence number, and the client's last ACK
            // closes; the state is then dropped.
            segment(when, client, server, state.clientNext, state.serverNext, tcpFin | tcpAck, {});
            ++state.clientNext;
            segment(when, server, client, state.serverNext, state.clientNext, tcpFin | tcpAck, {});
            ++state.serverNext;
            segment(when, client, server, state.clientNext, state.serverNext, tcpAck, {});
            tcp_.erase(record.connection);
            break;
        }
    }

    // The UDP length counts the 8-byte header plus the data; the checksum at offset 6 is filled by
    // ipPacket.
    void addUdp(const KeptTraceRecord& record) {
        if (record.bytes.empty() || (record.step != TraceStep::Send && record.step != TraceStep::Receive))
            return;
        TraceEndpoint local = record.local;
        // A socket bound to every address answers from the one the datagram went to: on
        // loopback that is 127.0.0.1.
        if (local.address == 0 && (record.remote.address >> 24) == 127)
            local.address = 0x7F000001;
        // The step decides the direction: a send goes from local to remote, a receive from remote
        // to local.
        const bool sent = record.step == TraceStep::Send;
        const TraceEndpoint from = sent ? local : record.remote;
        const TraceEndpoint to = sent ? record.remote : local;
        Packet udp;
        put16(udp, from.port);
        put16(udp, to.port);
        put16(udp, static_cast<std::uint16_t>(8 + record.bytes.size()));
        put16(udp, 0);
        udp.insert(udp.end(), record.bytes.begin(), record.bytes.end());
        pushIp(record.when, ipPacket(17, from, to, std::move(udp), 6, ++identification_));
    }

    bool exported_;
    // Open TCP connections by connection number; an entry is erased by that connection's Close.
    std::map<std::uint64_t, TcpState> tcp_;
    std::vector<Written> packets_;
    std::uint16_t identification_ = 0;
};

} // namespace

std::string captureBytes(std::span<const KeptTraceRecord> records) {
    // Decided before any packet is built, since the builder wraps every IP packet according to
    // this one choice.
    const bool serial = std::any_of(records.begin(), records.end(), [](const KeptTraceRecord& record) {
        return record.link == TraceLink::Serial;
    });
    CaptureBuilder builder(serial);
    for (const KeptTraceRecord& record : records)
        builder.add(record);

    // The link type must match the builder's framing: exported PDUs or bare IPv4.
    return pcapFileBytes(builder.exported() ? PcapLinkType::ExportedPdu : PcapLinkType::Ipv4,
                         builder.packets());
}

// An empty capture is treated as a failure before the target file is touched; otherwise the
// replacement's own reason text, empty on success, is passed on.
std::string writeCaptureFile(const std::string& path, std::span<const KeptTraceRecord> records) {
    const std::string bytes = captureBytes(records);
    if (bytes.empty())
        return "the capture could not be put together";
    return replaceFileAtomically(path, bytes);
}

} // namespace korvan::os
