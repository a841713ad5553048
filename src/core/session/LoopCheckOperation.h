#pragma once

#include "app/LoopCheck.h"
#include "os/ModbusClient.h"

#include <memory>
#include <string>
#include <variant>

namespace korvan {

class CProfilebus;
class GatewayLink;
class Prompt;
struct GatewayTarget;
struct OperationOutcome;
struct OperationRequest;

// How the PLC's side of a gateway is read: Modbus TCP at the gateway's host and port, or
// Modbus RTU on a serial line with the project's line settings.
using ModbusLine = std::variant<os::ModbusTcpSettings, os::ModbusRtuSettings>;

// The Modbus line of a target: its host and configuration port on Ethernet; on a serial
// target `modbusSerial` (a Vela-3H-RTU's Modbus line is usually not its configuration port),
// or its own device when that is empty. `timeoutMs` 0 keeps the client's default.
[[nodiscard]] ModbusLine modbusLineOf(const GatewayTarget& target, const CProfilebus& bus,
                                      const std::string& modbusSerial = {}, int timeoutMs = 0);

// The one place a Modbus client is made for a line.
[[nodiscard]] std::unique_ptr<os::ModbusClient> makeModbusClient(const ModbusLine& line);

// A loop check's part of an operation request.
struct LoopCheckRequest {
    // The tolerance, the unit names, and the one device to check again (none: every device).
    LoopCheckOptions options;
    ModbusLine modbus;
    // The plan made from the project before the operation started, so that the project stays
    // free to edit while the exchanges run; the run takes it over. None: the plan is made
    // from the request's product when the operation starts.
    std::shared_ptr<LoopCheckPlan> plan;
};

// The loop check as an operation: the plan (the request's, else the product's), then the
// exchanges over `link` and the Modbus line. Ends Done with the rows, or Stopped.
[[nodiscard]] OperationOutcome runLoopCheckOperation(GatewayLink& link, Prompt& prompt,
                                                     const OperationRequest& request,
                                                     const OperationContext& context);

} // namespace korvan
