/*
 * Runs one job at a time on a jthread and posts its result through the courier, so the result, the
 * hooks and idle run on the courier's thread. cancel marks the result as dropped and requests a
 * stop; finish joins the thread, then calls ended, then the result unless cancelled, then idle.
 */
#include "support/JobWorker.h"

#include "support/Courier.h"

namespace korvan::gui {

JobWorker::JobWorker(QObject* parent) : QObject(parent), courier_(Courier::of(this)) {}

JobWorker::~JobWorker() {
    stopAndJoin();
}

void JobWorker::stopAndJoin() {
    cancel();
    if (thread_.joinable())
        thread_.join();
}

void JobWorker::startThread(std::function<Result(std::stop_token)> body) {
    // Reset so that a cancel of an earlier job does not drop this job's result.
    cancelled_ = false;
    thread_ = std::jthread([this, body = std::move(body)](std::stop_token stop) {
        Result result = body(std::move(stop));
        // The result is handed over after the job's last message; the thread is joined there
        // and has nothing left to do but return.
        courier_->post([this, result = std::move(result)]() mutable { finish(std::move(result)); });
    });
}

void JobWorker::cancel() {
    if (!thread_.joinable())
        return;
    cancelled_ = true;
    thread_.request_stop();
    cancelling();
}

void JobWorker::whenIdle(QObject* context, std::function<void()> then) {
    if (busy())
        connect(this, &JobWorker::idle, context, std::move(then), Qt::SingleShotConnection);
    else
        then();
}

void JobWorker::finish(Result result) {
    // Joining here makes busy() false before idle is emitted, so whatever runs on idle can start
    // the next job.
    if (thread_.joinable())
        thread_.join();
    ended();
    if (!cancelled_ && result)
        result();
    Q_EMIT idle();
}

void deleteWhenIdle(QObject* window, JobWorker& worker) {
    worker.whenIdle(window, [window] { window->deleteLater(); });
}

} // namespace korvan::gui
