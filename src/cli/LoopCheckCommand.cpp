#include "CliOptions.h"
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "LinkSupport.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "StopOnSignals.h"
#include "WatchedLink.h"
#include "app/AppState.h"
#include "app/LoopCheck.h"
#include "export/RegisterMapFile.h"
#include "hart/CodeTableLibraries.h"
#include "mapping/RegisterMapTable.h"
#include "model/CProductTarn.h"
#include "plc/PlcScanner.h"

#include <charconv>
#include <ostream>

namespace korvan::cli {
namespace {

LoopTolerance toleranceOption(const CommandArguments& arguments) {
    const std::optional<std::string> text = arguments.value("--tolerance");
    if (!text)
        return {};
    double value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    const std::optional<LoopTolerance> tolerance =
        error == std::errc() && end == text->data() + text->size() ? widenedTolerance(value) : std::nullopt;
    if (!tolerance)
        throw UsageError{"'" + *text +
                         "' is not a tolerance for --tolerance (a relative figure, 0 or more, "
                         "such as 0.001)"};
    return *tolerance;
}

std::unique_ptr<os::ModbusClient> modbusFor(const Invocation& invocation, const CProductTarn& product,
                                            const CommandArguments& arguments) {
    if (invocation.gateway) {
        os::ModbusTcpSettings settings;
        settings.host = invocation.gateway->host;
        settings.port = invocation.gateway->port;
        return std::make_unique<os::ModbusClient>(settings);
    }
    const std::string device =
        arguments.value("--modbus-serial").value_or(invocation.serialDevice.value_or(""));
    return std::make_unique<os::ModbusClient>(rtuSettingsOf(product.networkBus(), device));
}

MapTable loopTable(const LoopCheckOutcome& outcome) {
    MapTable table;
    table.header = {"Channel", "Device", "Tag", "Registers", "Device value", "PLC value", "Result", "Cause"};
    for (const LoopCheckRow& row : outcome.rows)
        table.rows.push_back({row.channel, row.node, row.tag, row.registers, row.finding.deviceText,
                              row.finding.plcText, std::string(loopResultText(row.finding.result)),
                              row.finding.cause});
    return table;
}

std::string summaryOf(const LoopCheckOutcome& outcome) {
    const std::size_t total = outcome.rows.size();
    std::string text = std::to_string(total) + (total == 1 ? " value: " : " values: ");
    bool first = true;
    for (const LoopResult result :
         {LoopResult::Pass, LoopResult::Differs, LoopResult::NoDeviceReply, LoopResult::NoModbusAnswer}) {
        text += (first ? "" : ", ") + std::to_string(outcome.count(result)) + " " +
                std::string(loopResultText(result));
        first = false;
    }
    return text;
}

} // namespace

int runLoopCheck(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"--tolerance", "--modbus-serial"},
                                     {"--csv"});
    arguments.expectPositional(1, "FILE");
    const std::string& path = arguments.positional()[0];
    LoopCheckOptions options;
    options.tolerance = toleranceOption(arguments);
    const bool csv = arguments.flag("--csv");
    if (arguments.value("--modbus-serial") && !context.invocation.serialDevice)
        throw UsageError{"--modbus-serial goes with --serial DEVICE"};
    std::unique_ptr<WatchedLink> link = linkFor(context.invocation);
    AppState state;
    CProductTarn product;
    if (!openProjectFile(context, state, product, path))
        return ExitBadProject;
    requireFittingLink(context, state.model, path);
    const std::unique_ptr<os::ModbusClient> modbus = modbusFor(context.invocation, product, arguments);

    CodeTableLibraries libraries(context.prompt);
    options.codes = libraries.bind() == BindOutcome::Bound ? &libraries : nullptr;
    if (loopCheckValueCount(product) == 0) {
        context.note("'" + path + "' maps no value of a polled command: nothing to check");
        return ExitFailure;
    }
    const StopOnSignals stop;
    const LoopCheckOutcome outcome = korvan::runLoopCheck(product, *link, *modbus, context.prompt, options,
                                                          OperationContext(stop.token()));
    if (outcome.stopped) {
        context.note("the loop check was stopped");
        return ExitFailure;
    }
    const MapTable table = loopTable(outcome);
    if (csv) {
        context.out << csvText(table);
        context.note(summaryOf(outcome));
    } else {
        context.out << alignedText(table) << summaryOf(outcome) << '\n';
    }
    if (link->anyFailure())
        noteLinkFailure(context, *link);
    return outcome.allPassed() ? ExitOk : ExitDiffers;
}

} // namespace korvan::cli
