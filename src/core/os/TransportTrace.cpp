/*
 * Stamps each transport step with the time and hands it to the attached recorder under the trace's
 * connection number, and grades receives by how many bytes came.
 */
#include "os/TransportTrace.h"

namespace korvan::os {

bool TransportTrace::begin() {
    // A connection number of zero means the trace is not begun, and recording then drops every
    // step.
    connection_ = attachedRecorder() != nullptr ? nextTraceConnection() : 0;
    return active();
}

void TransportTrace::beginWithOpening(TraceResult result, int timeoutMs) {
    if (!begin())
        return;
    record(TraceStep::Open, result, timeoutMs);
    // A failed opening is recorded once and then ended, so its later steps record nothing.
    if (result != TraceResult::Ok)
        end();
}

void TransportTrace::record(TraceStep step, TraceResult result, int timeoutMs,
                            std::span<const std::uint8_t> bytes) const {
    recordWith(remote_, step, result, timeoutMs, bytes);
}

void TransportTrace::recordWith(TraceEndpoint remote, TraceStep step, TraceResult result, int timeoutMs,
                                std::span<const std::uint8_t> bytes) const {
    if (connection_ == 0)
        return;
    // The recorder is checked again at each step, so one detached after begin receives nothing.
    if (ExchangeRecorder* recorder = attachedRecorder())
        recorder->record({{std::chrono::system_clock::now(), link_, step, result, connection_, local_, remote,
                           timeoutMs, modbus_},
                          device_,
                          bytes});
}

TraceResult receiveResult(std::size_t received, std::size_t wanted) {
    if (received == 0)
        return TraceResult::TimedOut;
    return received < wanted ? TraceResult::Short : TraceResult::Ok;
}

} // namespace korvan::os
