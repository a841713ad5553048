#include "os/ExchangeRecorder.h"

namespace korvan::os {

std::uint64_t nextTraceConnection() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::string addressText(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

KeptTraceRecord KeptTraceRecord::of(const TraceRecord& record) {
    return {record.when,       record.link,
            record.step,       record.result,
            record.connection, record.local,
            record.remote,     std::string(record.device),
            record.timeoutMs,  std::vector<std::uint8_t>(record.bytes.begin(), record.bytes.end()),
            record.modbus};
}

TraceRecord KeptTraceRecord::view() const {
    return {when, link, step, result, connection, local, remote, device, timeoutMs, bytes, modbus};
}

} // namespace korvan::os
