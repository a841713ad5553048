#pragma once

#include "os/ExchangeRecorder.h"

#include <mutex>
#include <vector>

namespace korvan::os {

// A recorder that keeps a copy of every record, for a capture file or a window that takes
// them in batches. Safe to record into from several threads while another one takes. Parts
// of one answer read one after the other are kept as one record.
class TraceLog : public ExchangeRecorder {
public:
    void record(const TraceRecord& record) override;

    // Every record kept so far, oldest first; the log is empty afterwards.
    [[nodiscard]] std::vector<KeptTraceRecord> take();
    // A copy of every record kept so far, oldest first.
    [[nodiscard]] std::vector<KeptTraceRecord> records() const;

private:
    mutable std::mutex mutex_;
    std::vector<KeptTraceRecord> records_;
};

} // namespace korvan::os
