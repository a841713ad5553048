#pragma once

#include "link/FrameDescription.h"
#include "os/ExchangeRecorder.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvan {

// One step of an exchange as a listing shows it.
struct TraceRow {
    os::KeptTraceRecord record;
    // Whether a listing shows it: bytes sent or received, a connection refused, an answer
    // that did not come. Opening and closing steps are kept for the capture file only.
    bool shown = false;
    bool toGateway = false;
    std::string time;      // local time of day, to the millisecond
    std::string link;      // "TCP", "UDP" or "Serial"
    std::string endpoint;  // "127.0.0.1:502" or the device
    std::string bytesText; // the bytes as hexadecimal pairs
    FrameDescription description;
};

// The recorder behind the Link Trace: it describes every frame as it is recorded, on the
// thread of the exchange, so that whoever shows the rows only takes them. Answers are
// described against the request sent before them on the same connection or line.
class LinkTrace : public os::ExchangeRecorder {
public:
    void record(const os::TraceRecord& record) override;

    // The rows recorded since the last call, oldest first.
    [[nodiscard]] std::vector<TraceRow> takeRows();

private:
    std::mutex mutex_;
    std::vector<TraceRow> rows_;
    // Per connection: what was sent last, and which port the frames belong to.
    struct Connection {
        std::vector<std::uint8_t> request;
        FramePort port = FramePort::Configuration;
        bool known = false;
    };
    static FramePort portOf(const os::TraceRecord& record, Connection& connection);

    std::map<std::uint64_t, Connection> connections_;
};

// A row as one line of text: time, link, direction, length, bytes and description.
[[nodiscard]] std::string traceRowText(const TraceRow& row);

} // namespace korvan
