#pragma once

#include "WatchedLink.h"
#include "app/AppState.h"
#include "model/CProductTarn.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"

#include <memory>
#include <string>

namespace korvan::cli {

class CommandArguments;
struct CliContext;

// What 'loopcheck' and 'report' share: the project read from FILE, the gateway the command
// line names (--gateway or --serial, with --modbus-serial for a Vela-3H-RTU's Modbus line),
// its watched link and the line its registers are read on.
struct LoopCheckSetup {
    AppState state;
    CProductTarn product;
    GatewayTarget target;
    std::unique_ptr<WatchedLink> link;
    ModbusLine modbus;
};

// Reads the project and names the gateway; false when the project did not load (its
// message told). A command line that names no gateway, or one that does not fit the
// project's model, is a usage error.
[[nodiscard]] bool prepareLoopCheck(CliContext& context, const CommandArguments& arguments, const std::string& path,
                                    LoopCheckSetup& setup);

// Runs the loop check through the operations' entry point, stopped by the system's requests
// to stop; the unit names come from the code tables when they bind.
[[nodiscard]] OperationOutcome checkLoops(CliContext& context, LoopCheckSetup& setup,
                                                     LoopCheckOptions options);

} // namespace korvan::cli
