#pragma once

#include "os/ExchangeRecorder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvan::os {

// What an attached recorder hears from one TCP connection, UDP socket or serial port opening:
// the link, the number it was given when it began, its ends or device. A transport begins one
// when it connects, binds or opens, and ends it when it closes; while none is begun, nothing
// is recorded.
class TransportTrace {
public:
    // A Modbus master's trace marks its records as Modbus frames.
    explicit TransportTrace(TraceLink link, bool modbus = false) : link_(link), modbus_(modbus) {}

    // Takes a new connection number when a recorder is attached; answers whether it did.
    bool begin();
    void end() { connection_ = 0; }
    // Ends the trace, after recording the close of an opening that was open.
    void endWithClosing(bool wasOpen) {
        if (wasOpen)
            record(TraceStep::Close, TraceResult::Ok, 0);
        end();
    }
    // Begins a trace for an opening (connect, bind or open) that ended with `result` and
    // records it; a failed opening's trace ends again at once.
    void beginWithOpening(TraceResult result, int timeoutMs);
    [[nodiscard]] bool active() const { return connection_ != 0; }

    void setEnds(TraceEndpoint local, TraceEndpoint remote) {
        local_ = local;
        remote_ = remote;
    }
    void setDevice(std::string device) { device_ = std::move(device); }

    // Hands the step to the attached recorder, when this trace is begun and one is attached.
    void record(TraceStep step, TraceResult result, int timeoutMs,
                std::span<const std::uint8_t> bytes = {}) const;
    // The same for a step with its own far end (a datagram's address).
    void recordWith(TraceEndpoint remote, TraceStep step, TraceResult result, int timeoutMs,
                    std::span<const std::uint8_t> bytes = {}) const;

private:
    TraceLink link_;
    bool modbus_ = false;
    std::uint64_t connection_ = 0;
    TraceEndpoint local_;
    TraceEndpoint remote_;
    std::string device_;
};

// A receive that wanted `wanted` bytes: none is a time-out, fewer than wanted is short.
[[nodiscard]] TraceResult receiveResult(std::size_t received, std::size_t wanted);

// A send, connect or write either did all it was asked or failed.
[[nodiscard]] inline TraceResult stepResult(bool done) {
    return done ? TraceResult::Ok : TraceResult::Failed;
}

} // namespace korvan::os
