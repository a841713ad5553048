#include "CliOptions.h"
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "StopOnSignals.h"
#include "app/AppState.h"
#include "app/GatewayOptions.h"
#include "export/RegisterMapFile.h"
#include "hart/CodeTableLibraries.h"
#include "link/GatewayLink.h"
#include "mapping/PollBudget.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapTable.h"
#include "model/CProductTarn.h"
#include "plc/PlcScanner.h"
#include "plc/PlcTrend.h"
#include "session/GatewayTarget.h"
#include "session/LiveMapCheck.h"

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <mutex>
#include <ostream>
#include <utility>

namespace korvan::cli {
namespace {

int countOption(const CommandArguments& arguments, const std::string& option, int fallback, int least) {
    const std::optional<std::string> text = arguments.value(option);
    if (!text)
        return fallback;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < least)
        throw UsageError{"'" + *text + "' is not a number for " + option + " (at least " +
                         std::to_string(least) + ")"};
    return value;
}

std::string registersText(const RegisterMapValue& value) {
    return value.registerCount <= 1 ? std::to_string(value.firstRegister)
                                    : std::to_string(value.firstRegister) + "-" +
                                          std::to_string(value.firstRegister + value.registerCount - 1);
}

// The longest the gateway may hold a value without a fresh reply from its device, in whole
// milliseconds; the reason instead where no poll round repeats its command.
std::string worstAgeCell(const ValueAge& age) {
    if (!age.worstMs)
        return age.text;
    return std::to_string(static_cast<std::int64_t>(std::ceil(*age.worstMs)));
}

// "Since Read ms" is the time since the Modbus read that brought the value; "Worst Data Age
// ms" how old the value itself may be in the gateway, from its channel's poll budget.
MapTable scanTable(const PlcScanner& scanner, const std::vector<ValueAge>& ages, CodeTexts* codes,
                   const std::string& stamp, bool stamped) {
    MapTable table;
    table.header = {"Tag",           "Registers",         "Type",   "Value", "Unit",
                    "Since Read ms", "Worst Data Age ms", "Quality"};
    table.numberColumns = {5, 6};
    if (stamped) {
        table.header.insert(table.header.begin(), "Time");
        table.numberColumns = {6, 7};
    }
    const auto now = PlcScanner::Clock::now();
    for (std::size_t i = 0; i < scanner.map().values.size(); ++i) {
        const RegisterMapValue& value = scanner.map().values[i];
        const PlcReading reading = scanner.reading(i, codes, now);
        std::vector<std::string> row{plcTagName(value),
                                     registersText(value),
                                     std::string(value.dataType),
                                     reading.decoded.text,
                                     reading.decoded.unit,
                                     reading.age ? std::to_string(reading.age->count()) : "-",
                                     i < ages.size() ? worstAgeCell(ages[i]) : "-",
                                     qualityText(reading.quality, reading.exceptionCode)};
        if (stamped)
            row.insert(row.begin(), stamp);
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::unique_ptr<os::ModbusClient> clientFor(const Invocation& invocation, const CProductTarn& product) {
    if (invocation.gateway) {
        os::ModbusTcpSettings settings;
        settings.host = invocation.gateway->host;
        settings.port = invocation.gateway->port;
        return std::make_unique<os::ModbusClient>(settings);
    }
    if (invocation.serialDevice)
        return std::make_unique<os::ModbusClient>(
            rtuSettingsOf(product.networkBus(), *invocation.serialDevice));
    throw UsageError{"'modbus-read' needs --gateway HOST[:PORT] or --serial DEVICE"};
}

GatewayMapCheck trustedProject() {
    GatewayMapCheck check;
    check.result = GatewayMapCheck::Result::Same;
    return check;
}

// The registers are decoded with the map of what the gateway holds: its configuration is read
// first, as verify reads it. The warning, when there is one, is said and kept.
GatewayMapCheck checkTheGatewaysMap(CliContext& context, const CProductTarn& product,
                                    std::vector<std::string>& warnings) {
    // On Ethernet the configuration answers on the Modbus port; a Vela-3H-RTU's Modbus line is
    // not its configuration port.
    std::unique_ptr<GatewayLink> configuration;
    if (context.invocation.gateway)
        configuration = makeLink(targetFromOptions(product.gatewayModel(), context.invocation));
    const StopOnSignals stop;
    GatewayMapCheck check = checkGatewayMap(product, configuration.get(), OperationContext(stop.token()));
    if (const std::string warning = check.warning(); !warning.empty()) {
        context.note(warning);
        warnings.push_back(warning);
    }
    return check;
}

// One scan's rows as CSV (one header for all scans) or as a table under its time.
void printScan(CliContext& context, const MapTable& table, bool csv, int scan, const std::string& stamp,
               const PlcScanOutcome& outcome) {
    if (csv) {
        std::string text = csvText(table);
        if (scan > 0)
            text.erase(0, text.find("\r\n") + 2);
        context.out << text;
        return;
    }
    if (scan > 0)
        context.out << '\n';
    context.out << stamp << "  " << outcome.requests << (outcome.requests == 1 ? " request" : " requests")
                << ", " << outcome.failed << " failed\n";
    context.out << alignedText(table);
}

struct ScanEnds {
    bool timedOut = false;
    bool refused = false;
};

struct ScanPlan {
    int count = 1;
    int intervalMs = 0;
    bool csv = false;
    bool json = false;
};

// The scans, one after another as the plan says, each printed as it ends (JSON as one
// document at the end); a signal ends them early.
ScanEnds runScans(CliContext& context, os::ModbusClient& client, PlcScanner& scanner,
                  const std::vector<ValueAge>& ages, CodeTexts* codes,
                  const std::vector<std::string>& warnings, const ScanPlan& plan) {
    const int count = plan.count;
    const int intervalMs = plan.intervalMs;
    const bool csv = plan.csv;
    const bool json = plan.json;
    ScanEnds ends;
    bool& timedOut = ends.timedOut;
    bool& refused = ends.refused;
    const StopOnSignals stop;
    std::mutex mutex;
    std::condition_variable_any wake;
    // JSON is one document: the rows of every scan, each with its time, written at the end
    // (also when a signal ends the scans early).
    MapTable jsonRows;
    for (int scan = 0; scan < count && !stop.token().stop_requested(); ++scan) {
        if (scan > 0 && intervalMs > 0) {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, stop.token(), std::chrono::milliseconds(intervalMs), [] { return false; });
            if (stop.token().stop_requested())
                break;
        }
        const PlcScanOutcome outcome = scanner.scan(client);
        const std::string stamp = millisecondTimeText(std::chrono::system_clock::now());
        if (!outcome.last.ok()) {
            context.note(outcome.last.text);
            (outcome.last.status == os::ModbusStatus::Exception ? refused : timedOut) = true;
        }
        MapTable table = scanTable(scanner, ages, codes, stamp, csv || json);
        if (json) {
            if (scan == 0)
                jsonRows = std::move(table);
            else
                jsonRows.rows.insert(jsonRows.rows.end(), std::make_move_iterator(table.rows.begin()),
                                     std::make_move_iterator(table.rows.end()));
        } else {
            printScan(context, table, csv, scan, stamp, outcome);
        }
        context.out.flush();
    }
    if (json) {
        std::vector<std::string> added;
        context.out << jsonText(jsonRows, warnings, &added);
        for (const std::string& warning : added)
            context.err << "korvanctl: warning: " << warning << '\n';
        context.out.flush();
    }
    return ends;
}

} // namespace

int runModbusRead(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"--count", "--interval"},
                                     {"--csv", "--json", "--trust-project"});
    arguments.expectPositional(1, "FILE");
    const int count = countOption(arguments, "--count", 1, 1);
    const int intervalMs = countOption(arguments, "--interval", 1000, 0);
    const bool csv = arguments.flag("--csv");
    const bool json = arguments.flag("--json");
    if (csv && json)
        throw UsageError{"--json and --csv exclude each other"};
    const std::string& path = arguments.positional()[0];
    CommandProject project;
    if (!openProjectFile(context, project, path))
        return ExitBadProject;
    GatewayOptions options = context.invocation;
    options.model = project.product.gatewayModel();
    if (const std::string conflict = gatewayOptionsConflict(options); !conflict.empty())
        throw UsageError{"'" + path + "' is a " + std::string(modelName(project.product.gatewayModel())) +
                         " project: " + conflict};
    const std::unique_ptr<os::ModbusClient> client = clientFor(context.invocation, project.product);

    // Without the unit library the values still show, their unit codes unnamed.
    CodeTableLibraries libraries(context.prompt);
    CodeTexts* codes = libraries.bind() == BindOutcome::Bound ? &libraries : nullptr;

    // The registers are decoded with the map of what the gateway holds: its configuration is
    // read first, as verify reads it, unless the engineer vouches for the project.
    std::vector<std::string> warnings;
    const GatewayMapCheck check = arguments.flag("--trust-project")
                                      ? trustedProject()
                                      : checkTheGatewaysMap(context, project.product, warnings);
    const CProductTarn& decoding = check.decodingProduct(project.product);
    RegisterMap map = buildRegisterMap(decoding);
    // What the map leaves out is not read: the numbers the gateway cannot hold are named.
    for (const std::size_t warning : map.leftOut) {
        context.err << "korvanctl: warning: " << map.warnings[warning] << '\n';
        warnings.push_back(map.warnings[warning]);
    }
    const std::vector<ValueAge> ages = valueAges(map, PollBudget::ofProduct(decoding));
    PlcScanner scanner(std::move(map));
    if (scanner.plan().empty()) {
        context.note("'" + path + "' maps no register: nothing to read");
        return ExitFailure;
    }
    const ScanEnds ends =
        runScans(context, *client, scanner, ages, codes, warnings, {count, intervalMs, csv, json});
    if (ends.timedOut)
        return ExitModbusTimeout;
    return ends.refused ? ExitModbusException : ExitOk;
}

} // namespace korvan::cli
