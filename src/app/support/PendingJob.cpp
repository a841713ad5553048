#include "support/PendingJob.h"

namespace korvan::gui {

void PendingRequest::watch(JobWorker* worker) {
    if (worker == worker_)
        return;
    drop();
    QObject::disconnect(idle_);
    worker_ = worker;
    if (worker_ != nullptr)
        idle_ = connect(worker_, &JobWorker::idle, this, &PendingRequest::workerIdle);
}

void PendingRequest::startOrWait(std::function<bool()> start) {
    if (start())
        waiting_ = nullptr;
    else
        waiting_ = std::move(start);
}

void PendingRequest::workerIdle() {
    // The result that just ran may have started the next exchange itself: then this waits on.
    if (!waiting_ || worker_ == nullptr || worker_->busy())
        return;
    std::function<bool()> start = std::move(waiting_);
    waiting_ = nullptr;
    if (!start())
        waiting_ = std::move(start);
}

} // namespace korvan::gui
