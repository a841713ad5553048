/*
 * Keeps every record under one mutex and merges consecutive non-UDP receives on the same
 * connection into one record. take empties the log, and records copies it.
 */
#include "os/TraceLog.h"

#include <utility>

namespace korvan::os {

void TraceLog::record(const TraceRecord& record) {
    const std::lock_guard lock(mutex_);
    // An answer read in parts (a length first, then the rest) is one answer on the wire.
    if (record.step == TraceStep::Receive && record.link != TraceLink::Udp && !record.bytes.empty() &&
        !records_.empty()) {
        KeptTraceRecord& last = records_.back();
        // Appends only onto an Ok receive that has bytes, so a short or timed-out part ends the
        // merging; the merged record then takes the newer part's result.
        if (last.step == TraceStep::Receive && last.connection == record.connection && !last.bytes.empty() &&
            last.result == TraceResult::Ok) {
            last.bytes.insert(last.bytes.end(), record.bytes.begin(), record.bytes.end());
            last.result = record.result;
            return;
        }
    }
    records_.push_back(KeptTraceRecord::of(record));
}

std::vector<KeptTraceRecord> TraceLog::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
}

std::vector<KeptTraceRecord> TraceLog::records() const {
    const std::lock_guard lock(mutex_);
    return records_;
}

} // namespace korvan::os
