#pragma once

#include "support/JobWorker.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

namespace korvan::gui {

// What the engineer asks of a live window's worker: a button's exchange runs now, or as soon as
// the job in flight has ended (a timer tick, which is skipped instead, goes to the worker
// directly). One request waits at most; a later one takes its place. The one way every live
// window keeps a request waiting, whichever worker runs it.
class PendingRequest : public QObject {
public:
    explicit PendingRequest(QObject* parent = nullptr) : QObject(parent) {}

    // Forgets the waiting request.
    void drop() { waiting_ = nullptr; }
    [[nodiscard]] bool waiting() const { return static_cast<bool>(waiting_); }

protected:
    void watch(JobWorker* worker);
    // Tries `start` now, and again each time the worker is idle until it answers true.
    void startOrWait(std::function<bool()> start);

private:
    void workerIdle();

    QPointer<JobWorker> worker_;
    std::function<bool()> waiting_;
    QMetaObject::Connection idle_;
};

// A waiting request for one kind of worker (ExchangeWorker, ModbusWorker).
template <class Worker> class PendingJob : public PendingRequest {
public:
    using PendingRequest::PendingRequest;

    void setWorker(Worker* worker) {
        worker_ = worker;
        watch(worker);
    }
    [[nodiscard]] Worker* worker() const { return worker_; }

    // False only when there is no worker or it has nothing to run jobs over.
    bool run(typename Worker::Job job) {
        if (worker_ == nullptr || !worker_->canRun())
            return false;
        startOrWait([worker = worker_, job = std::move(job)] { return worker->run(job); });
        return true;
    }

private:
    QPointer<Worker> worker_;
};

} // namespace korvan::gui
