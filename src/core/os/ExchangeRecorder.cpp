/*
 * Keeps the process-wide attached recorder. Attachments form a doubly linked list under a mutex,
 * and each change republishes the newest attachment's recorder through an atomic that the
 * transports load without locking. Also hands out connection numbers, formats addresses, and
 * converts records between borrowed and owned forms.
 */
#include "os/ExchangeRecorder.h"

#include <atomic>
#include <mutex>

namespace korvan::os {
namespace {

// The attached recorder is read on every step of every exchange, so it is kept apart from the
// list of attachments, which only changes when one is made or ends.
std::atomic<ExchangeRecorder*> attached{nullptr};

struct Attachments {
    std::mutex guard;
    RecorderAttachment* newest = nullptr;
};

Attachments& attachments() {
    static Attachments list;
    return list;
}

} // namespace

ExchangeRecorder* attachedRecorder() {
    return attached.load(std::memory_order_acquire);
}

RecorderAttachment::RecorderAttachment(ExchangeRecorder* recorder) : recorder_(recorder) {
    Attachments& list = attachments();
    const std::lock_guard lock(list.guard);
    // Linked in as the newest while holding the lock, so attachments made on several threads keep
    // the list consistent.
    older_ = list.newest;
    if (older_ != nullptr)
        older_->newer_ = this;
    list.newest = this;
    attached.store(recorder_, std::memory_order_release);
}

RecorderAttachment::~RecorderAttachment() {
    Attachments& list = attachments();
    const std::lock_guard lock(list.guard);
    // Removing a middle attachment leaves the newest unchanged; only removing the newest moves
    // list.newest back. The atomic is stored again either way, and becomes null once no attachment
    // is left.
    if (older_ != nullptr)
        older_->newer_ = newer_;
    if (newer_ != nullptr)
        newer_->older_ = older_;
    else
        list.newest = older_;
    attached.store(list.newest != nullptr ? list.newest->recorder_ : nullptr, std::memory_order_release);
}

std::uint64_t nextTraceConnection() {
    static std::atomic<std::uint64_t> last{0};
    // Numbers start at 1, so 0 is never given out.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The high byte comes first: 0x7F000001 gives 127.0.0.1.
std::string addressText(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

// Copies the device text and bytes so that the record outlives the transport's views; view()
// borrows them back, valid only while this record lives.
KeptTraceRecord KeptTraceRecord::of(const TraceRecord& record) {
    return {static_cast<const TraceStepFacts&>(record), std::string(record.device),
            std::vector<std::uint8_t>(record.bytes.begin(), record.bytes.end())};
}

TraceRecord KeptTraceRecord::view() const {
    return {static_cast<const TraceStepFacts&>(*this), device, bytes};
}

} // namespace korvan::os
