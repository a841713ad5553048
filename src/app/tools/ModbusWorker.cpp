#include "tools/ModbusWorker.h"

#include "os/ModbusClient.h"
#include "support/Courier.h"

namespace korvan::gui {

ModbusWorker::ModbusWorker(QObject* parent) : QObject(parent), courier_(Courier::of(this)) {}

ModbusWorker::~ModbusWorker() {
    cancel();
    if (thread_.joinable())
        thread_.join();
}

bool ModbusWorker::setClient(std::unique_ptr<os::ModbusClient> client) {
    if (busy())
        return false;
    client_ = std::move(client);
    return true;
}

bool ModbusWorker::run(Job job) {
    if (busy() || !client_ || !job)
        return false;
    cancelled_ = false;
    thread_ = std::jthread([this, job = std::move(job), client = client_.get()](std::stop_token stop) {
        Result result = job(*client, std::move(stop));
        courier_->post([this, result = std::move(result)]() mutable { finish(std::move(result)); });
    });
    return true;
}

void ModbusWorker::cancel() {
    if (!thread_.joinable())
        return;
    cancelled_ = true;
    thread_.request_stop();
}

void ModbusWorker::finish(Result result) {
    if (thread_.joinable())
        thread_.join();
    if (!cancelled_ && result)
        result();
    Q_EMIT idle();
}

} // namespace korvan::gui
