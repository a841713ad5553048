#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace korvan::os {
class ModbusClient;
}

namespace korvan::gui {

class Courier;

// Runs the Modbus View's reads and writes on a thread of its own, one at a time, over the
// Modbus client it owns: the same discipline as the configuration tools' ExchangeWorker.
// A job runs on the worker thread and answers what is to be done with its result, which runs on
// the user-interface thread once the thread has ended. While a job runs, run() refuses another:
// a timer tick whose scan has not finished is skipped, not queued. cancel() drops the result of
// the job in flight; destroying the worker waits for it (the client's time-out bounds it) and
// closes the connection.
class ModbusWorker : public QObject {
    Q_OBJECT
public:
    using Result = std::function<void()>;
    using Job = std::function<Result(os::ModbusClient&, std::stop_token)>;

    explicit ModbusWorker(QObject* parent = nullptr);
    ~ModbusWorker() override;

    // The client the jobs use; replaced only while nothing runs (false otherwise).
    bool setClient(std::unique_ptr<os::ModbusClient> client);
    [[nodiscard]] bool hasClient() const { return client_ != nullptr; }

    // Starts `job`; false (and nothing happens) while another runs or without a client.
    bool run(Job job);
    [[nodiscard]] bool busy() const { return thread_.joinable(); }
    void cancel();

Q_SIGNALS:
    // A job has ended and its result has run (or was dropped after cancel()).
    void idle();

private:
    void finish(Result result);

    Courier* courier_;
    std::unique_ptr<os::ModbusClient> client_;
    bool cancelled_ = false;
    std::jthread thread_;
};

} // namespace korvan::gui
