/*
 * Builds a classic pcap file in memory. libpcap's dumper writes into a memory stream, one record
 * per packet, and the finished buffer is then copied into a string.
 */
#include "os/PcapFile.h"

#include <cstdio>
#include <cstdlib>
#include <pcap/pcap.h>

namespace korvan::os {

// Written by libpcap's own writer, so that the file is exactly what capture tools expect.
std::string pcapFileBytes(PcapLinkType linkType, std::span<const PcapPacket> packets) {
    // The dead handle only carries the link type and snapshot length that the dumper writes into
    // the file header.
    pcap_t* dead = pcap_open_dead(static_cast<int>(linkType), 65535);
    if (dead == nullptr)
        return {};
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    pcap_dumper_t* dumper = stream != nullptr ? pcap_dump_fopen(dead, stream) : nullptr;
    if (dumper == nullptr) {
        if (stream != nullptr)
            std::fclose(stream);
        std::free(buffer);
        pcap_close(dead);
        return {};
    }
    for (const PcapPacket& packet : packets) {
        const auto since = packet.when.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        // The time stamp is split into whole seconds and the microseconds left over, e.g.
        // 12.3456789 s gives 12 and 345678.
        const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(since - seconds);
        pcap_pkthdr header{};
        header.ts.tv_sec = static_cast<time_t>(seconds.count());
        header.ts.tv_usec = static_cast<suseconds_t>(micro.count());
        header.caplen = static_cast<bpf_u_int32>(packet.bytes.size());
        // Packets are stored whole, so the captured length equals the original length.
        header.len = header.caplen;
        pcap_dump(reinterpret_cast<u_char*>(dumper), &header, packet.bytes.data());
    }
    pcap_dump_close(dumper); // closes the stream, which completes the buffer
    pcap_close(dead);
    std::string bytes(buffer != nullptr ? buffer : "", size);
    std::free(buffer);
    return bytes;
}

} // namespace korvan::os
