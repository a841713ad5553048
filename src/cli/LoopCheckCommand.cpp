/*
 * Runs the 'loopcheck' command, which compares each value a project maps on a polled command, as
 * the device and the PLC side give it, and prints one row per value and a summary. The options are
 * parsed first, then prepareLoopCheck opens FILE and names the gateway, and checkLoops runs the
 * check over the link it set up. The exit status is a bad project, a failure when nothing maps or
 * the check was stopped, and otherwise ok when every row passed or differs when any did not.
 */
#include "CliOptions.h"
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "LinkSupport.h"
#include "LoopCheckSetup.h"
#include "StderrPrompt.h"
#include "app/LoopCheck.h"
#include "export/RegisterMapFile.h"
#include "mapping/RegisterMapTable.h"

#include <charconv>
#include <ostream>

namespace korvan::cli {
namespace {

// Without --tolerance the default LoopTolerance stands. The whole text must parse as a double:
// "0.001x" stops early and is refused. widenedTolerance must then accept the figure; either
// failure is a usage error.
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

// One row per checked value, its cells in the header's order; the result cell is loopResultText of
// the finding.
MapTable loopTable(const LoopCheckOutcome& outcome) {
    MapTable table;
    table.header = {"Channel", "Device", "Tag", "Registers", "Device value", "PLC value", "Result", "Cause"};
    for (const LoopCheckRow& row : outcome.rows)
        table.rows.push_back({row.channel, row.node, row.tag, row.registers, row.finding.deviceText,
                              row.finding.plcText, std::string(loopResultText(row.finding.result)),
                              row.finding.cause});
    return table;
}

// All four results are counted, in this fixed order, even at zero: 3 rows with 2 passing and 1
// differing give "3 values: 2 …, 1 …, 0 …, 0 …", each count followed by its result's text.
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
    // The tolerance is parsed before prepareLoopCheck, so a bad figure is a usage error before
    // FILE is read or a link is made.
    options.tolerance = toleranceOption(arguments);
    const bool csv = arguments.flag("--csv");
    LoopCheckSetup setup;
    if (!prepareLoopCheck(context, arguments, path, setup))
        return ExitBadProject;
    // Nothing to check fails here, before checkLoops talks to the gateway.
    if (loopCheckValueCount(setup.product) == 0) {
        context.note("'" + path + "' maps no value of a polled command: nothing to check");
        return ExitFailure;
    }
    const OperationOutcome checked = checkLoops(context, setup, options);
    const LoopCheckOutcome& outcome = checked.loopCheck;
    // A stopped check prints no partial table.
    if (outcome.stopped) {
        context.note("the loop check was stopped");
        return ExitFailure;
    }
    const MapTable table = loopTable(outcome);
    // With --csv the summary goes through note, not standard output, so the output holds the CSV
    // table alone.
    if (csv) {
        context.out << csvText(table);
        context.note(summaryOf(outcome));
    } else {
        context.out << alignedText(table) << summaryOf(outcome) << '\n';
    }
    // The link's failures are named after the table, so the rows that were read still show.
    if (setup.link->anyFailure())
        noteLinkFailure(context, *setup.link);
    return outcome.allPassed() ? ExitOk : ExitDiffers;
}

} // namespace korvan::cli
