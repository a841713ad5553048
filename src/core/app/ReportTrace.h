#pragma once

#include "app/CommissioningReportAssembly.h"
#include "link/LinkTrace.h"
#include "os/ExchangeRecorder.h"

#include <mutex>
#include <span>
#include <vector>

namespace korvan {

// A trace as the report states it: the frames sent (each opens an exchange) and the rows
// whose checks failed (a checksum, a length, an acknowledgement, an answer that did not
// come, a connection refused).
[[nodiscard]] TraceSummary summarizeTrace(std::span<const TraceRow> rows);
// One row more in a summary.
void addToTraceSummary(const TraceRow& row, TraceSummary& summary);
// The same of records kept unread (a capture's), described as the Link Trace describes them.
[[nodiscard]] TraceSummary summarizeTrace(std::span<const os::KeptTraceRecord> records);

// Counts every exchange recorded while it is attached, and passes each record on to the
// recorder that was attached before it (a --trace capture), so that a report can state the
// trace it was made under.
class TraceSummaryRecorder : public os::ExchangeRecorder {
public:
    explicit TraceSummaryRecorder(os::ExchangeRecorder* next) : next_(next) {}

    void record(const os::TraceRecord& record) override;
    [[nodiscard]] TraceSummary summary();

private:
    os::ExchangeRecorder* next_;
    LinkTrace trace_;
    std::mutex mutex_;
    TraceSummary summary_;
};

} // namespace korvan
