/*
 * Runs each job on the worker thread with the owned Modbus client. setClient and run both refuse
 * while a job is busy, and the destructor stops and joins before the client goes.
 */
#include "tools/ModbusWorker.h"

#include "os/ModbusClient.h"

namespace korvan::gui {

ModbusWorker::ModbusWorker(QObject* parent) : JobWorker(parent) {}

ModbusWorker::~ModbusWorker() {
    stopAndJoin();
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
    // The lambda holds only the raw client pointer, so the client must outlive the thread:
    // setClient refuses a swap while busy, and the destructor joins before client_ is destroyed.
    startThread([job = std::move(job), client = client_.get()](std::stop_token stop) {
        return job(*client, std::move(stop));
    });
    return true;
}

} // namespace korvan::gui
