#pragma once

#include "base/OperationContext.h"
#include "mapping/RegisterMap.h"
#include "plc/LoopComparison.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

class CodeTexts;
class COrlaCommand;
class CProductTarn;
class GatewayLink;
class Prompt;

namespace os {
class ModbusClient;
}

// Which values a loop check takes and how it judges them.
struct LoopCheckOptions {
    LoopTolerance tolerance;
    CodeTexts* codes = nullptr; // unit names; none: codes alone
    // Only this device (channel index 0-2, HART address); none: every device.
    std::optional<std::pair<int, std::uint32_t>> device;
};

// One value of the register map beside the device's: where it is, and what it came to.
struct LoopCheckRow {
    int channelIndex = 0;
    std::string channel; // "Channel1"
    std::uint32_t nodeAddress = 0;
    std::string node; // "Node(0)"
    int commandNumber = 0;
    std::string command; // the command's name in the tree
    std::string field;
    std::string tag;       // "HART1 N0 C3 PV"
    std::string registers; // "12-13"
    int firstRegister = 0;
    std::string dataType;
    std::string byteOrder;
    std::string unit;
    LoopFinding finding;
};

struct LoopCheckOutcome {
    std::vector<LoopCheckRow> rows; // in register map order
    int commandsRead = 0;           // commands whose device side was asked for
    int modbusRequests = 0;
    bool stopped = false;

    [[nodiscard]] int count(LoopResult result) const;
    // Every polled value passes (and there was one to check).
    [[nodiscard]] bool allPassed() const;
};

// The values a loop check compares: every value of the register map in receive data whose
// command the gateway polls ("Mode of Outputting Commands" is "Polling"); not the request
// data the PLC writes.
[[nodiscard]] std::size_t loopCheckValueCount(const CProductTarn& product);

// What a loop check reads and compares, taken from the project before any exchange: the
// register map, the values compared (with their rows, results still to come) and the commands
// whose replies they need. Once made it reads nothing of the project, so that the exchanges can
// run on another thread while the project stays free to edit.
struct LoopCheckPlan {
    struct Command {
        int channelIndex = 0;
        std::uint8_t nodeByte = 0;
        double worstCycleMs = 0;
    };
    RegisterMap map;
    std::vector<std::size_t> values;    // into map.values
    std::vector<std::size_t> commandOf; // per compared value, into commands
    std::vector<Command> commands;
    std::vector<LoopCheckRow> rows; // per compared value
};

[[nodiscard]] LoopCheckPlan planLoopCheck(const CProductTarn& product, const LoopCheckOptions& options = {});

// Proves each loop end to end: for every polled command, its latest reply is read through the
// gateway (the command IO data request) before and after the PLC's side is read over Modbus,
// and every value of the plan is compared with its device's (LoopComparison.h). After the
// gateway stops answering the request, the remaining commands are not asked again: each would
// wait out its own time-out. A stop the context requests ends the check between two exchanges,
// with `stopped` set and no rows.
[[nodiscard]] LoopCheckOutcome runLoopCheck(LoopCheckPlan plan, GatewayLink& link, os::ModbusClient& modbus,
                                            Prompt& prompt, const LoopCheckOptions& options = {},
                                            const OperationContext& context = {});

// The plan of the product, then the check.
[[nodiscard]] LoopCheckOutcome runLoopCheck(const CProductTarn& product, GatewayLink& link,
                                            os::ModbusClient& modbus, Prompt& prompt,
                                            const LoopCheckOptions& options = {},
                                            const OperationContext& context = {});

// A command the gateway polls, and how the command IO data request names it: the channel and
// the command's sequence number in the gateway (its lookup key after an upload, else its
// place in download order).
struct PolledCommand {
    const COrlaCommand* command = nullptr;
    int channelIndex = 0;
    std::uint8_t nodeByte = 0;
    double worstCycleMs = 0; // the channel's round with every device silent
};

// The polled commands of the product's current network modes, channel by channel in download
// order.
[[nodiscard]] std::vector<PolledCommand> polledCommands(const CProductTarn& product);

} // namespace korvan
