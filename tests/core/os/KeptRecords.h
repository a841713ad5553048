#pragma once

#include "os/ExchangeRecorder.h"

#include <mutex>
#include <vector>

namespace korvan::test {

// A recorder that keeps every record it is told of, for a test to look at afterwards.
class KeptRecords : public os::ExchangeRecorder {
public:
    void record(const os::TraceRecord& record) override {
        const std::lock_guard lock(guard_);
        records_.push_back(os::KeptTraceRecord::of(record));
    }
    [[nodiscard]] std::vector<os::KeptTraceRecord> records() const {
        const std::lock_guard lock(guard_);
        return records_;
    }
    // The records of one step, in the order they came.
    [[nodiscard]] std::vector<os::KeptTraceRecord> of(os::TraceStep step) const {
        std::vector<os::KeptTraceRecord> found;
        for (const os::KeptTraceRecord& record : records())
            if (record.step == step)
                found.push_back(record);
        return found;
    }

private:
    mutable std::mutex guard_;
    std::vector<os::KeptTraceRecord> records_;
};

} // namespace korvan::test
