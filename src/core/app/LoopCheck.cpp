/*
 * Compares each polled command's receive data as a PLC reads it over Modbus with what the device
 * side reports through the gateway. polledCommands lists the polling commands with the key the
 * gateway knows them by. planLoopCheck keeps the compared register map values and reads each
 * command only once. runLoopCheck reads the device side, then scans the PLC, then reads the device
 * side again, and finally hands each value's before, after and PLC sides to compareLoopValue.
 */
#include "app/LoopCheck.h"

#include "base/ResultCode.h"
#include "link/GatewayLink.h"
#include "mapping/PollBudget.h"
#include "mapping/RegisterMap.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "os/ModbusClient.h"
#include "plc/PlcScanner.h"
#include "tools/CommandDataExchange.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace korvan {
namespace {

bool isPolled(const COrlaCommand& command) {
    // A command is polled only when its OutputMode item reads exactly "Polling". A command without
    // the item is not polled.
    const COrlaItem* item = command.items().exactlyAt(command_item::OutputMode);
    return item != nullptr && item->value() == "Polling";
}

bool isCompared(const RegisterMapValue& value) {
    // Only receive-memory values are compared, and not those in Request bytes.
    return value.memory == RegisterMapValue::Memory::Receive &&
           value.bytes != RegisterMapValue::Bytes::Request;
}

bool isWanted(const PolledCommand& polled, const COrlaNode* node, const LoopCheckOptions& options) {
    // Without a device option every command is wanted. With one, the channel index and the node
    // address must both match, and a value without a node never matches.
    return !options.device || (options.device->first == polled.channelIndex && node != nullptr &&
                               options.device->second == node->address());
}

std::string registersText(const RegisterMapValue& value) {
    // Two registers from 40 read "40-41". A count of 0 or 1 gives the first register alone.
    return value.registerCount <= 1 ? std::to_string(value.firstRegister)
                                    : std::to_string(value.firstRegister) + "-" +
                                          std::to_string(value.firstRegister + value.registerCount - 1);
}

LoopCheckRow rowOf(const RegisterMapValue& value, const PolledCommand& polled) {
    LoopCheckRow row;
    row.channelIndex = polled.channelIndex;
    row.channel = value.channel;
    row.nodeAddress = value.nodeAddress;
    // Falls back to the address's default name when the value has no node, and to the map's
    // command name when it has no command.
    row.node = value.node != nullptr ? value.node->nodeName() : nodeNameFor(value.nodeAddress);
    row.commandNumber = value.commandNumber;
    row.command = value.command != nullptr ? value.command->commandName() : std::string(value.commandName);
    row.field = std::string(value.field);
    row.tag = plcTagName(value);
    row.registers = registersText(value);
    row.firstRegister = value.firstRegister;
    row.dataType = std::string(value.dataType);
    row.byteOrder = value.byteOrder;
    row.unit = value.unit;
    return row;
}

// Reads the device's side of each command in turn; after the gateway left one request
// unanswered the rest are left unasked.
class DeviceSideReader {
public:
    // A serial link is opened once, here. An Ethernet link is not opened, and a serial port that
    // fails to open marks the gateway silent from the start.
    DeviceSideReader(GatewayLink& link, Prompt& prompt, const OperationContext& context,
                     std::chrono::steady_clock::time_point start)
        : link_(link), prompt_(prompt), context_(context), start_(start) {
        // A serial port that cannot be opened answers no request.
        gatewaySilent_ = !link_.isEthernet() && !succeeded(link_.open());
    }

    // False when a stop was requested.
    bool readAll(const std::vector<LoopCheckPlan::Command>& commands,
                 std::vector<DeviceSideReading>& readings) {
        readings.clear();
        for (const LoopCheckPlan::Command& command : commands) {
            if (context_.stopRequested())
                return false;
            DeviceSideReading reading;
            // After the first unanswered read, every later command gets a reading without a
            // payload but still with a time. This keeps readings aligned one for one with
            // commands.
            if (!gatewaySilent_) {
                reading.payload = readCommandData(link_, static_cast<std::uint8_t>(command.channelIndex),
                                                  command.nodeByte, prompt_, context_);
                gatewaySilent_ = !reading.payload.has_value();
            }
            // Milliseconds since the shared start, so readings from before and after the PLC scan
            // lie on one time line.
            reading.atMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
            readings.push_back(std::move(reading));
        }
        return !context_.stopRequested();
    }

private:
    GatewayLink& link_;
    Prompt& prompt_;
    const OperationContext& context_;
    std::chrono::steady_clock::time_point start_;
    bool gatewaySilent_ = false;
};

} // namespace

int LoopCheckOutcome::count(LoopResult result) const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [result](const LoopCheckRow& row) {
        return row.finding.result == result;
    }));
}

// A stopped check, or one with no rows, never counts as passed.
bool LoopCheckOutcome::allPassed() const {
    return !stopped && !rows.empty() && count(LoopResult::Pass) == static_cast<int>(rows.size());
}

std::vector<PolledCommand> polledCommands(const CProductTarn& product) {
    std::vector<PolledCommand> polled;
    for (const CHartbus* channel : product.channels()) {
        if (channel == nullptr)
            continue;
        const double worst = PollBudget::ofChannel(*channel).worstMs;
        // sequence counts every command of the channel's current nodes, polled or not, and
        // restarts on each channel, so it matches the numbering a download gives. A key from an
        // upload, when 0 or more, is used instead.
        int sequence = 0;
        for (const COrlaNode* node : channel->currentNodes()) {
            if (node == nullptr)
                continue;
            for (const COrlaCommand* command : node->commands()) {
                if (command == nullptr)
                    continue;
                // An upload gives each command its key; a download numbers them in this order.
                const int key = command->lookupKey() >= 0 ? command->lookupKey() : sequence;
                ++sequence;
                if (isPolled(*command))
                    polled.push_back(
                        {command, channel->channelIndex(), static_cast<std::uint8_t>(key), worst});
            }
        }
    }
    return polled;
}

std::size_t loopCheckValueCount(const CProductTarn& product) {
    // Uses the default options, so values of every device are counted.
    return planLoopCheck(product).values.size();
}

LoopCheckPlan planLoopCheck(const CProductTarn& product, const LoopCheckOptions& options) {
    const std::vector<PolledCommand> all = polledCommands(product);
    std::map<const COrlaCommand*, const PolledCommand*> byCommand;
    for (const PolledCommand& polled : all)
        byCommand.emplace(polled.command, &polled);
    LoopCheckPlan plan;
    plan.map = buildRegisterMap(product);
    std::map<const COrlaCommand*, std::size_t> slot;
    // values, commandOf and rows grow together and share an index. slot makes sure each command is
    // read only once: for example, a command with three compared fields gives one entry in
    // commands and three values that all point to it.
    for (std::size_t i = 0; i < plan.map.values.size(); ++i) {
        const RegisterMapValue& value = plan.map.values[i];
        const auto found = byCommand.find(value.command);
        if (!isCompared(value) || found == byCommand.end() || !isWanted(*found->second, value.node, options))
            continue;
        const PolledCommand& polled = *found->second;
        const auto [at, added] = slot.emplace(value.command, plan.commands.size());
        if (added)
            plan.commands.push_back({polled.channelIndex, polled.nodeByte, polled.worstCycleMs});
        plan.values.push_back(i);
        plan.commandOf.push_back(at->second);
        plan.rows.push_back(rowOf(value, polled));
    }
    return plan;
}

// An empty plan gives an empty outcome that is not stopped. A stop during either device read ends
// the check with no rows.
LoopCheckOutcome runLoopCheck(LoopCheckPlan plan, GatewayLink& link, os::ModbusClient& modbus, Prompt& prompt,
                              const LoopCheckOptions& options, const OperationContext& context) {
    LoopCheckOutcome outcome;
    if (plan.values.empty())
        return outcome;
    const auto start = std::chrono::steady_clock::now();
    DeviceSideReader reader(link, prompt, context, start);
    std::vector<DeviceSideReading> before;
    std::vector<DeviceSideReading> after;
    // The register map moves into the scanner, so after this point it is read through
    // scanner.map().
    PlcScanner scanner(std::move(plan.map));
    if (!reader.readAll(plan.commands, before)) {
        outcome.stopped = true;
        return outcome;
    }
    const PlcScanOutcome scan = scanner.scan(modbus);
    outcome.modbusRequests = scan.requests;
    if (!reader.readAll(plan.commands, after)) {
        outcome.stopped = true;
        return outcome;
    }
    if (!link.isEthernet())
        link.close();
    outcome.commandsRead = static_cast<int>(plan.commands.size());

    const RegisterMap& map = scanner.map();
    // scratch starts as a copy of the memory the PLC scan filled, and each value is handed that
    // copy.
    std::vector<std::uint8_t> scratch(scanner.memory().begin(), scanner.memory().end());
    for (std::size_t v = 0; v < plan.values.size(); ++v) {
        const std::size_t i = plan.values[v];
        const std::size_t k = plan.commandOf[v];
        const PlcReading reading = scanner.quality(i);
        LoopSides sides;
        sides.before = before[k];
        sides.after = after[k];
        sides.memory = scanner.memory();
        sides.plcQuality = reading.quality;
        sides.exceptionCode = reading.exceptionCode;
        sides.worstCycleMs = plan.commands[k].worstCycleMs;
        sides.scratch = scratch;
        // Each row is moved out of the plan as its value is compared.
        LoopCheckRow row = std::move(plan.rows[v]);
        row.finding = compareLoopValue(map, i, sides, options.tolerance, options.codes);
        outcome.rows.push_back(std::move(row));
    }
    return outcome;
}

LoopCheckOutcome runLoopCheck(const CProductTarn& product, GatewayLink& link, os::ModbusClient& modbus,
                              Prompt& prompt, const LoopCheckOptions& options,
                              const OperationContext& context) {
    // Plans with the same options it runs with, so a device filter narrows both the values chosen
    // and the commands read.
    return runLoopCheck(planLoopCheck(product, options), link, modbus, prompt, options, context);
}

} // namespace korvan
