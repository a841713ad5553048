#pragma once

#include "support/JobWorker.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace korvan::os {
class ModbusClient;
}

namespace korvan::gui {

// Runs the Modbus View's reads and writes one at a time over the Modbus client it owns (see
// JobWorker): the configuration tools' ExchangeWorker without the prompt. Destroying the worker
// waits for the job in flight (the client's time-out bounds it) and closes the connection.
class ModbusWorker : public JobWorker {
    Q_OBJECT
public:
    using Job = std::function<Result(os::ModbusClient&, std::stop_token)>;

    explicit ModbusWorker(QObject* parent = nullptr);
    ~ModbusWorker() override;

    // The client the jobs use; replaced only while nothing runs (false otherwise).
    bool setClient(std::unique_ptr<os::ModbusClient> client);
    [[nodiscard]] bool hasClient() const { return client_ != nullptr; }
    [[nodiscard]] bool canRun() const override { return hasClient(); }

    // Starts `job`; false (and nothing happens) while another runs or without a client.
    bool run(Job job);

private:
    std::unique_ptr<os::ModbusClient> client_;
};

} // namespace korvan::gui
