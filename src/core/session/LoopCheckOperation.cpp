/*
 * Builds the Modbus line and client for the PLC side of a gateway and runs a loop check as a
 * gateway operation. modbusLineOf picks TCP or RTU settings from the target, and makeModbusClient
 * makes the matching client. runLoopCheckOperation takes the plan from the request or makes one,
 * runs it over the gateway link and the Modbus client, and maps the run's end to a transfer end.
 */
#include "session/LoopCheckOperation.h"

#include "model/CProductTarn.h"
#include "plc/PlcScanner.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"

namespace korvan {

ModbusLine modbusLineOf(const GatewayTarget& target, const CProfilebus& bus, const std::string& modbusSerial,
                        int timeoutMs) {
    if (target.linkKind == LinkKind::Ethernet) {
        os::ModbusTcpSettings settings;
        settings.host = target.ethernet.host;
        // Modbus TCP goes to the configuration port, not the management port.
        settings.port = target.ethernet.configurationPort;
        // Only a positive timeout replaces the client's default; 0 or a negative value keeps it.
        if (timeoutMs > 0)
            settings.timeoutMs = timeoutMs;
        return settings;
    }
    // The RTU line settings come from the project's bus; the device is the Modbus serial override
    // when one is given.
    os::ModbusRtuSettings settings = rtuSettingsOf(bus, modbusSerial.empty() ? target.serialDevice : modbusSerial);
    if (timeoutMs > 0)
        settings.timeoutMs = timeoutMs;
    return settings;
}

std::unique_ptr<os::ModbusClient> makeModbusClient(const ModbusLine& line) {
    // The variant's held alternative picks the client constructor: TCP settings make a TCP client,
    // RTU settings an RTU one.
    return std::visit([](const auto& settings) { return std::make_unique<os::ModbusClient>(settings); }, line);
}

OperationOutcome runLoopCheckOperation(GatewayLink& link, Prompt& prompt, const OperationRequest& request,
                                       const OperationContext& context) {
    OperationOutcome outcome;
    const LoopCheckRequest& check = request.loopCheck;
    LoopCheckPlan plan;
    // A ready plan is moved out of the shared object, so that object is emptied and must not be
    // run a second time.
    if (check.plan)
        plan = std::move(*check.plan);
    else if (request.product != nullptr)
        plan = planLoopCheck(*request.product, check.options);
    else {
        // Without a plan or a product there is nothing to check; Refused is set and no result
        // code.
        outcome.end.end = TransferEnd::Refused;
        return outcome;
    }
    const std::unique_ptr<os::ModbusClient> modbus = makeModbusClient(check.modbus);
    outcome.loopCheck = runLoopCheck(std::move(plan), link, *modbus, prompt, check.options, context);
    outcome.end.end = outcome.loopCheck.stopped ? TransferEnd::Stopped : TransferEnd::Done;
    // Only a stopped run sets a code; Done leaves the outcome's default code.
    if (outcome.loopCheck.stopped)
        outcome.end.code = ResultCode::Stopped;
    return outcome;
}

} // namespace korvan
