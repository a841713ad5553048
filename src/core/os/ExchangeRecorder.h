#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::os {

// The transport an exchange went over.
enum class TraceLink : std::uint8_t { Tcp, Udp, Serial };

// The step of a connection, socket or port that a record reports.
enum class TraceStep : std::uint8_t {
    Open,    // connected (TCP), bound (UDP), opened (serial)
    Send,    // bytes written
    Receive, // bytes read (none after a time-out)
    Close,
};

enum class TraceResult : std::uint8_t {
    Ok,
    Short,    // fewer bytes than the exchange asked for
    TimedOut, // nothing before the time-out
    Failed,   // refused, unreachable, or the system call failed
};

// An IPv4 address (host byte order) and port.
struct TraceEndpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    friend bool operator==(const TraceEndpoint&, const TraceEndpoint&) = default;
};

// What a record of one step of an exchange tells besides its bytes and device.
struct TraceStepFacts {
    std::chrono::system_clock::time_point when;
    TraceLink link = TraceLink::Tcp;
    TraceStep step = TraceStep::Send;
    TraceResult result = TraceResult::Ok;
    // The same for every record of one TCP connection, UDP socket or serial port opening.
    std::uint64_t connection = 0;
    TraceEndpoint local;  // TCP and UDP
    TraceEndpoint remote; // TCP and UDP
    int timeoutMs = 0;    // the time-out in force for this step; 0 when none
    // The frames are a Modbus master's (Modbus TCP or RTU), not the gateway's configuration,
    // management or search protocol.
    bool modbus = false;
};

// One step of an exchange as the transport saw it. The views are valid during the call only.
struct TraceRecord : TraceStepFacts {
    std::string_view device; // serial
    std::span<const std::uint8_t> bytes;
};

// Told of every step of every exchange while it is attached. Called on the thread that runs
// the exchange, so an implementation that may see several threads guards itself.
class ExchangeRecorder {
public:
    virtual ~ExchangeRecorder() = default;
    virtual void record(const TraceRecord& record) = 0;
};

// The recorder of the newest attachment still in place; the transports ask this before every
// step, and with nothing attached they do no more.
[[nodiscard]] ExchangeRecorder* attachedRecorder();

// Attaches `recorder` for its lifetime. While several attachments live, the newest one's
// recorder is the attached one; whichever of them ends first, the recorder of the newest that
// remains takes its place, so attachments made on different threads or kept by windows may end
// in any order. The recorder must outlive every exchange that runs while it is attached.
class RecorderAttachment {
public:
    explicit RecorderAttachment(ExchangeRecorder* recorder);
    ~RecorderAttachment();
    RecorderAttachment(const RecorderAttachment&) = delete;
    RecorderAttachment& operator=(const RecorderAttachment&) = delete;

private:
    ExchangeRecorder* recorder_;
    // The attachments in place, oldest first, linked through themselves.
    RecorderAttachment* older_ = nullptr;
    RecorderAttachment* newer_ = nullptr;
};

// A number for a new connection, socket or port opening, unique in the process.
[[nodiscard]] std::uint64_t nextTraceConnection();

// Dotted text of an address in host byte order.
[[nodiscard]] std::string addressText(std::uint32_t address);

// A record that owns its bytes and device, for keeping after the call.
struct KeptTraceRecord : TraceStepFacts {
    std::string device;
    std::vector<std::uint8_t> bytes;

    [[nodiscard]] static KeptTraceRecord of(const TraceRecord& record);
    [[nodiscard]] TraceRecord view() const;
};

} // namespace korvan::os
