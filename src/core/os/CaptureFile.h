#pragma once

#include "os/ExchangeRecorder.h"

#include <span>
#include <string>

namespace korvan::os {

// The dissector that the serial packets of a capture name, and that korvan.lua registers.
inline constexpr std::string_view captureDissectorName = "korvan";

// Writes records as a pcap file that Wireshark reads: each TCP connection as IPv4 packets with
// its handshake, the data both ways with consistent sequence numbers, and its close; UDP
// datagrams as UDP packets; serial bytes as "exported PDU" packets (link type 252) for the
// korvan dissector with their direction. A capture that holds serial records carries its IP
// packets as exported PDUs too, since a pcap file has one link type. Replaces `path` only
// once complete: answers an empty text on success, else the reason (the old file is kept).
[[nodiscard]] std::string writeCaptureFile(const std::string& path, std::span<const KeptTraceRecord> records);

// The same capture as bytes.
[[nodiscard]] std::string captureBytes(std::span<const KeptTraceRecord> records);

} // namespace korvan::os
