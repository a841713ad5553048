/*
 * Counts a trace for a report: a shown row sent to the gateway with bytes is one exchange, and a
 * shown row whose description reports a failed check is one failed check; a row can count in both.
 * Records are turned into rows by a LinkTrace first. The recorder summarizes under a mutex as
 * records arrive, then forwards each record.
 */
#include "app/ReportTrace.h"

namespace korvan {

void addToTraceSummary(const TraceRow& row, TraceSummary& summary) {
    if (!row.shown)
        return;
    if (row.toGateway && !row.record.bytes.empty())
        ++summary.exchanges;
    if (row.description.checkFailed())
        ++summary.failedChecks;
}

TraceSummary summarizeTrace(std::span<const TraceRow> rows) {
    TraceSummary summary;
    for (const TraceRow& row : rows)
        addToTraceSummary(row, summary);
    return summary;
}

TraceSummary summarizeTrace(std::span<const os::KeptTraceRecord> records) {
    LinkTrace trace;
    for (const os::KeptTraceRecord& record : records)
        trace.record(record.view());
    const std::vector<TraceRow> rows = trace.takeRows();
    return summarizeTrace(std::span<const TraceRow>(rows));
}

void TraceSummaryRecorder::record(const os::TraceRecord& record) {
    trace_.record(record);
    {
        const std::lock_guard lock(mutex_);
        for (const TraceRow& row : trace_.takeRows())
            addToTraceSummary(row, summary_);
    }
    if (next_ != nullptr)
        next_->record(record);
}

TraceSummary TraceSummaryRecorder::summary() {
    const std::lock_guard lock(mutex_);
    return summary_;
}

} // namespace korvan
