/*
 * Turns each recorded link step into a listing row and describes its bytes at once, under one
 * lock, so takeRows only hands the rows over. For each connection id it keeps the last request
 * sent and the protocol found on that connection. An answer is described against that request, and
 * the entry is dropped at the close step. On TCP the first request sent decides between the tunnel
 * and the management port for the rest of that connection.
 */
#include "link/LinkTrace.h"

#include "link/TunnelFrame.h"
#include "os/Clock.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace korvan {
namespace {

// A request on TCP is the tunnel's when it carries the tunnel's Modbus header (function 03 at
// FE6F); otherwise it is a management frame.
bool looksTunnelled(std::span<const std::uint8_t> bytes) {
    // Bytes 7 to 9 are read only when the bytes run past the tunnel header's length.
    return bytes.size() > tunnelHeaderLength && bytes[7] == 0x03 && bytes[8] == 0xFE && bytes[9] == 0x6F;
}

std::string hexText(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    char pair[4];
    for (std::uint8_t byte : bytes) {
        // The first pair has no leading space, so {07, 02} gives "07 02". Four chars hold a space,
        // two digits and the terminator.
        std::snprintf(pair, sizeof pair, text.empty() ? "%02X" : " %02X", byte);
        text += pair;
    }
    return text;
}

std::string timeOfDay(std::chrono::system_clock::time_point when) {
    const auto since = when.time_since_epoch();
    const auto seconds =
        static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    // The milliseconds within the current second: a time 1234 ms after the epoch ends in ".234".
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
    const std::tm local = os::localTimeOf(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

} // namespace

// The protocol a record's bytes are read in: a Modbus master's, the search, the serial line's
// private frames, or on TCP what the connection's first request tells (the tunnel or the
// management port).
FramePort LinkTrace::portOf(const os::TraceRecord& record, Connection& connection) {
    // A Modbus record is read as Modbus whatever its link. Any link that is neither UDP nor TCP is
    // read as the serial line's private frames.
    if (record.modbus)
        return record.link == os::TraceLink::Serial ? FramePort::ModbusRtu : FramePort::ModbusTcp;
    if (record.link == os::TraceLink::Udp)
        return FramePort::Search;
    if (record.link != os::TraceLink::Tcp)
        return FramePort::Serial;
    // Only the first sent record of a connection decides its port. An answer that arrives before
    // any send keeps the Configuration default.
    if (record.step == os::TraceStep::Send && !connection.known) {
        connection.port = looksTunnelled(record.bytes) ? FramePort::Configuration : FramePort::Management;
        connection.known = true;
    }
    return connection.port;
}

void LinkTrace::record(const os::TraceRecord& record) {
    TraceRow row;
    row.record = os::KeptTraceRecord::of(record);
    row.toGateway = record.step == os::TraceStep::Send || record.step == os::TraceStep::Open;
    switch (record.link) {
    case os::TraceLink::Tcp:
        row.link = "TCP";
        row.endpoint = os::addressText(record.remote.address) + ':' + std::to_string(record.remote.port);
        break;
    case os::TraceLink::Udp:
        row.link = "UDP";
        row.endpoint = record.remote.port != 0
                           ? os::addressText(record.remote.address) + ':' + std::to_string(record.remote.port)
                           : std::string();
        break;
    case os::TraceLink::Serial:
        row.link = "Serial";
        row.endpoint = std::string(record.device);
        break;
    }
    const bool hasBytes = !record.bytes.empty() &&
                          (record.step == os::TraceStep::Send || record.step == os::TraceStep::Receive);
    // The row is filled in before locking. Only the connection map and the row list are shared
    // with takeRows.
    const std::lock_guard lock(mutex_);
    // operator[] creates the entry on a connection's first record, even when that record is an
    // open or close step.
    Connection& connection = connections_[record.connection];
    if (hasBytes) {
        const bool sent = record.step == os::TraceStep::Send;
        const FramePort port = portOf(record, connection);
        row.description = describeFrame(
            {port, sent, record.bytes,
             sent ? std::span<const std::uint8_t>{} : std::span<const std::uint8_t>(connection.request)});
        // The request is stored only after describing, so the next answer received on this
        // connection is described against it.
        if (sent)
            connection.request.assign(record.bytes.begin(), record.bytes.end());
        row.bytesText = hexText(record.bytes);
        row.shown = true;
    } else if (record.step == os::TraceStep::Open && record.result != os::TraceResult::Ok) {
        row.description.text = "no connection";
        row.description.problems.push_back("refused or unreachable within " +
                                           std::to_string(record.timeoutMs) + " ms");
        row.shown = true;
    } else if (record.step == os::TraceStep::Receive && record.result == os::TraceResult::TimedOut) {
        row.description.text = "no answer";
        row.description.problems.push_back("nothing within " + std::to_string(record.timeoutMs) + " ms");
        row.shown = true;
    }
    // The close step forgets the connection, so a reused id starts with no request and an unknown
    // port.
    if (record.step == os::TraceStep::Close)
        connections_.erase(record.connection);
    // Only shown rows get a time of day.
    if (row.shown)
        row.time = timeOfDay(record.when);
    rows_.push_back(std::move(row));
}

std::vector<TraceRow> LinkTrace::takeRows() {
    const std::lock_guard lock(mutex_);
    // Leaves the list empty, so each row is handed out once.
    return std::exchange(rows_, {});
}

std::string traceRowText(const TraceRow& row) {
    // The fields are separated by tabs, and the length is the byte count of the kept record.
    return row.time + '\t' + row.link + ' ' + row.endpoint + '\t' + (row.toGateway ? "->" : "<-") + '\t' +
           std::to_string(row.record.bytes.size()) + '\t' + row.bytesText + '\t' + row.description.line();
}

} // namespace korvan
