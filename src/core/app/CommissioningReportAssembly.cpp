/*
 * Turns the gathered ReportSources into a CommissioningReport of titled sections, each built by
 * one helper from one part of the sources. A part that was not done, a null pointer or an unset
 * optional, leaves a note, an empty cell or an empty table in place of a failure, and an unset
 * trace leaves its section out altogether. assembleCommissioningReport calls the helpers in a
 * fixed order and ends with a section holding the version and date. The small formatters turn
 * register ranges, milliseconds and PLC addresses into cell text.
 */
#include "app/CommissioningReportAssembly.h"

#include "app/LoopCheck.h"
#include "mapping/PollBudget.h"
#include "mapping/RegisterMap.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/GatewayModel.h"
#include "plc/PlcValue.h"

#include <cmath>

namespace korvan {
namespace {

// Cuts at the last slash or backslash, so both separators work. A path with neither is returned
// whole, and one ending in a separator gives an empty name.
std::string fileName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A count of 0 or 1 gives the single register; otherwise this gives the inclusive range, e.g.
// first 10 and count 3 give "10-12".
std::string registersText(const RegisterMapValue& value) {
    return value.registerCount <= 1 ? std::to_string(value.firstRegister)
                                    : std::to_string(value.firstRegister) + "-" +
                                          std::to_string(value.firstRegister + value.registerCount - 1);
}

// std::lround rounds halves away from zero, so 12.5 becomes "13 ms".
std::string milliseconds(double ms) {
    return std::to_string(std::lround(ms)) + " ms";
}

ReportSection projectSection(const ReportSources& sources) {
    ReportSection section{"Project", {}, {}, {}};
    // An empty projectBytes is taken to mean the file could not be read, so an empty file is
    // reported the same way.
    const std::string saved = projectSavedTime(sources.projectBytes);
    section.facts = {
        {"File", sources.projectPath},
        {"SHA-256", sources.projectBytes.empty() ? std::string("(the file could not be read)")
                                                 : sha256Hex(sources.projectBytes)},
        {"Model", sources.product ? std::string(modelName(sources.product->gatewayModel())) : std::string()},
        {"Saved", saved.empty() ? std::string("(not recorded in the file)") : saved},
    };
    return section;
}

std::string holdsText(const ReportGateway& gateway) {
    switch (gateway.holds) {
    case ReportGateway::Holds::Yes:
        return "yes: its configuration equals the project";
    case ReportGateway::Holds::No:
        // Counts the difference rows, which gatewaySection also lists as a table: one row gives "1
        // difference", three give "3 differences".
        return "no: " + std::to_string(gateway.differences.size()) +
               (gateway.differences.size() == 1 ? " difference" : " differences") + " (below)";
    case ReportGateway::Holds::Unreadable:
        return "unknown: its configuration could not be read" +
               (gateway.problem.empty() ? std::string() : " (" + gateway.problem + ")");
    case ReportGateway::Holds::NotVerified:
        break;
    }
    // NotVerified, and any value the switch does not return for, ends here.
    return "not verified";
}

ReportSection gatewaySection(const ReportGateway& gateway) {
    ReportSection section{"Gateway", {}, {}, {}};
    section.facts = {
        {"Reached at", gateway.address},
        {"MAC address", gateway.mac.empty() ? std::string("(no search answer)") : gateway.mac},
        {"Firmware version", gateway.firmware.empty() ? std::string("(no search answer)") : gateway.firmware},
        {"Holds the project", holdsText(gateway)},
    };
    if (!gateway.differences.empty())
        section.tables.push_back({{"Where", "Project", "Gateway"}, gateway.differences, -1});
    return section;
}

ReportSection devicesSection(const ReportSources& sources) {
    ReportSection section{"Devices", {}, {}, {}};
    // An engaged optional wins even when its list is empty, giving a table with no rows. Only an
    // unset one falls back to the project's devices.
    if (sources.scannedDevices) {
        section.notes.push_back("As the scan of the channels identified them.");
        ReportTable table{{"Channel", "Address", "Tag", "Manufacturer", "Type", "Unique identifier"}, {}, -1};
        for (const ReportDevice& device : *sources.scannedDevices)
            table.rows.push_back({device.channel, device.address, device.tag, device.manufacturer,
                                  device.deviceType, device.uniqueId});
        section.tables.push_back(std::move(table));
        return section;
    }
    section.notes.push_back("No scan was made: the devices as the project configures them.");
    ReportTable table{{"Channel", "Device", "Address", "Commands"}, {}, -1};
    // Null channels, nodes and commands are skipped, and a node's command names are joined with ",
    // " in the node's order.
    if (sources.product != nullptr)
        for (const CHartbus* channel : sources.product->channels()) {
            if (channel == nullptr)
                continue;
            for (const COrlaNode* node : channel->currentNodes()) {
                if (node == nullptr)
                    continue;
                std::string commands;
                for (const COrlaCommand* command : node->commands())
                    if (command != nullptr)
                        commands += (commands.empty() ? "" : ", ") + command->commandName();
                table.rows.push_back(
                    {channel->busName(), node->nodeName(), std::to_string(node->address()), commands});
            }
        }
    section.tables.push_back(std::move(table));
    return section;
}

ReportSection registerMapSection(const CProductTarn* product) {
    ReportSection section{"Register map", {}, {}, {}};
    // Without a product the section keeps only its title, with neither a note nor a table.
    if (product == nullptr)
        return section;
    const RegisterMap map = buildRegisterMap(*product);
    ReportTable table{{"Tag", "Registers", "PLC address", "Type", "Order", "Unit"}, {}, -1};
    for (const RegisterMapValue& value : map.values)
        table.rows.push_back({plcTagName(value), registersText(value), plcHoldingAddress(value.firstRegister),
                              std::string(value.dataType), value.byteOrder, value.unit});
    // An empty map gets a note in place of the table.
    if (table.rows.empty())
        section.notes.push_back("The project maps no register.");
    else
        section.tables.push_back(std::move(table));
    return section;
}

ReportSection loopCheckSection(const LoopCheckOutcome* outcome) {
    ReportSection section{"Loop check", {}, {}, {}};
    if (outcome == nullptr) {
        section.notes.push_back("No loop check was run.");
        return section;
    }
    // E.g. 3 rows give "3 values: " followed by the counts of Pass, Differs, NoDeviceReply and
    // NoModbusAnswer in that order, each with its loopResultText and separated by commas.
    std::string summary =
        std::to_string(outcome->rows.size()) + (outcome->rows.size() == 1 ? " value: " : " values: ");
    bool first = true;
    for (const LoopResult result :
         {LoopResult::Pass, LoopResult::Differs, LoopResult::NoDeviceReply, LoopResult::NoModbusAnswer}) {
        summary += (first ? "" : ", ") + std::to_string(outcome->count(result)) + " " +
                   std::string(loopResultText(result));
        first = false;
    }
    section.facts.push_back({"Summary", summary});
    section.facts.push_back(
        {"Verdict", outcome->allPassed() ? "every polled value passes" : "not every polled value passes"});
    ReportTable table{
        {"Channel", "Device", "Tag", "Registers", "Device value", "PLC value", "Result", "Cause"}, {}, 6};
    for (const LoopCheckRow& row : outcome->rows)
        table.rows.push_back({row.channel, row.node, row.tag, row.registers, row.finding.deviceText,
                              row.finding.plcText, std::string(loopResultText(row.finding.result)),
                              row.finding.cause});
    section.tables.push_back(std::move(table));
    return section;
}

ReportSection diagnosisSection(const ReportSources& sources) {
    ReportSection section{"Diagnosis and poll budget", {}, {}, {}};
    ReportTable table{{"Channel", "State machine", "Requests", "Responses", "Errors", "Polled commands",
                       "Best round", "Worst round"},
                      {},
                      -1};
    // Rows come only from the product's poll budgets, so without a product the table has just its
    // header.
    const std::vector<ChannelBudget> budgets =
        sources.product ? PollBudget::ofProduct(*sources.product) : std::vector<ChannelBudget>{};
    for (const ChannelBudget& budget : budgets) {
        // Starts with five cells, the channel plus blanks for the state machine, requests,
        // responses and errors columns, so the three pushes below bring it to the header's eight.
        std::vector<std::string> row{budget.channel, "", "", "", ""};
        // Every diagnosis for this channel is applied, a later one overwriting an earlier one.
        // Diagnoses for channels with no budget never appear.
        for (const ChannelDiagnosis& diagnosis : sources.diagnosis) {
            if (diagnosis.channel != budget.channel)
                continue;
            if (!diagnosis.problem.empty())
                row[1] = "not read: " + diagnosis.problem;
            // Up to four counter values fill cells 1 to 4 in order after the problem text is set,
            // so a first counter replaces that text in cell 1.
            for (std::size_t i = 0; i < diagnosis.counters.size() && i < 4; ++i)
                row[1 + i] = diagnosis.counters[i].second;
        }
        // This applies only when no diagnosis was given at all. When some were given but none for
        // this channel, the cells stay blank.
        if (sources.diagnosis.empty())
            row[1] = "not read";
        row.push_back(std::to_string(budget.polledCommands));
        row.push_back(budget.polling ? milliseconds(budget.bestMs) : "no polling");
        row.push_back(budget.polling ? milliseconds(budget.worstMs) : "no polling");
        table.rows.push_back(std::move(row));
    }
    section.tables.push_back(std::move(table));
    return section;
}

} // namespace

// Register 0 gives "40001" and register 10 gives "40011".
std::string plcHoldingAddress(int firstRegister) {
    return std::to_string(40001 + firstRegister);
}

std::string projectSavedTime(std::string_view document) {
    // The writer records it as <DateTime Value="..."/> in the Company block, once.
    static constexpr std::string_view start = "<DateTime Value=\"";
    const auto at = document.find(start);
    if (at == std::string_view::npos)
        return {};
    const auto end = document.find('"', at + start.size());
    // The value's length, from just after the opening quote to the closing one, must be at most 64
    // characters. An unclosed quote or a longer value gives empty, and only the first occurrence
    // of the marker is looked at.
    if (end == std::string_view::npos || end - at - start.size() > 64)
        return {};
    return std::string(document.substr(at + start.size(), end - at - start.size()));
}

CommissioningReport assembleCommissioningReport(const ReportSources& sources) {
    CommissioningReport report;
    // The subtitle is the file name alone, or the name, a comma and the date when a date is given.
    report.subtitle = fileName(sources.projectPath) + (sources.date.empty() ? "" : ", " + sources.date);
    report.sections.push_back(projectSection(sources));
    report.sections.push_back(gatewaySection(sources.gateway));
    report.sections.push_back(devicesSection(sources));
    report.sections.push_back(registerMapSection(sources.product));
    report.sections.push_back(loopCheckSection(sources.loopCheck));
    report.sections.push_back(diagnosisSection(sources));
    if (sources.trace)
        report.sections.push_back({"Trace",
                                   {{"Exchanges", std::to_string(sources.trace->exchanges)},
                                    {"Failed checks", std::to_string(sources.trace->failedChecks)}},
                                   {},
                                   {}});
    // The last section is always added, and it carries the date even when that is empty.
    report.sections.push_back(
        {"Report", {{"Korvan version", sources.korvanVersion}, {"Date", sources.date}}, {}, {}});
    return report;
}

} // namespace korvan
