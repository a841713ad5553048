#pragma once

#include <QObject>
#include <functional>
#include <stop_token>
#include <thread>

namespace korvan::gui {

class Courier;

// What every live window's worker shares: one job at a time on a thread of its own, whose
// result runs on the user-interface thread once the thread has ended, so only that part touches
// widgets. The workers add what their jobs work on: a gateway link and a prompt
// (ExchangeWorker), or a Modbus client (ModbusWorker).
//
// While a job runs, another start is refused: a timer tick whose exchange has not finished is
// skipped, not queued (a button's request waits in a PendingJob instead). cancel() asks the job
// to stop and drops its result. A worker's destructor cancels and waits for the job in flight,
// which its resource's own time-out bounds.
class JobWorker : public QObject {
    Q_OBJECT
public:
    using Result = std::function<void()>;

    [[nodiscard]] bool busy() const { return thread_.joinable(); }
    // Whether the worker has what its jobs run over (a link, a client).
    [[nodiscard]] virtual bool canRun() const = 0;
    void cancel();

    // Runs `then` once no job runs: now, or when the job in flight has ended (once).
    void whenIdle(QObject* context, std::function<void()> then);

Q_SIGNALS:
    // A job has ended and its result has run (or was dropped after cancel()).
    void idle();

protected:
    explicit JobWorker(QObject* parent);
    ~JobWorker() override;

    // Starts `body` on the worker thread; the caller has checked busy().
    void startThread(std::function<Result(std::stop_token)> body);
    // Cancels and joins: each worker calls it in its own destructor, before its resource goes.
    void stopAndJoin();

    // Told on the user-interface thread: a cancel of the job in flight, and the thread's end
    // (before the result runs).
    virtual void cancelling() {}
    virtual void ended() {}

private:
    void finish(Result result);

    // Hands the job's result to the user-interface thread.
    Courier* courier_;
    bool cancelled_ = false;
    std::jthread thread_;
};

// A window that lives as long as its worker's job: deleted now, or once the job has ended.
void deleteWhenIdle(QObject* window, JobWorker& worker);

} // namespace korvan::gui
