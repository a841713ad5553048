// korvanctl scan: the HART devices on the gateway's channels.
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "LinkSupport.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "StopOnSignals.h"
#include "WatchedLink.h"
#include "app/AppState.h"
#include "app/ConfigurationScan.h"
#include "app/InstrumentNodes.h"
#include "app/StartSequence.h"
#include "base/Decimal.h"
#include "hart/CodeTableLibraries.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"
#include "tools/DeviceScan.h"

#include <ostream>

namespace korvan::cli {
namespace {

// An instrument list is a few kilobytes; a file far larger is no list.
constexpr std::size_t MaximumListBytes = 1024 * 1024;

// Without --channel, every channel of the model is chosen. Otherwise the 1-based numbers,
// separated by commas, come back 0-based in their given order with repeats dropped: with 4
// channels, "3,1,3" gives {2, 0}.
std::vector<int> channelsOption(const std::optional<std::string>& text, GatewayModel model) {
    const int total = channelTotal(model);
    std::vector<int> channels;
    if (!text) {
        for (int channel = 0; channel < total; ++channel)
            channels.push_back(channel);
        return channels;
    }
    std::string rest = *text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string word = rest.substr(0, comma);
        // Without a further comma the rest is emptied, which ends the loop. A trailing comma, as
        // in "1,", leaves an empty rest too and gives {0}.
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        if (!isDigitsOnly(word) || decimalValue(word) < 1 || decimalValue(word) > total)
            throw UsageError{"--channel needs channel numbers from 1 to " + decimalText(total) +
                             ", separated by commas"};
        const int channel = decimalValue(word) - 1;
        if (std::find(channels.begin(), channels.end(), channel) == channels.end())
            channels.push_back(channel);
    }
    // Only an empty option text, such as --channel "", reaches this point, since the loop never
    // ran.
    if (channels.empty())
        throw UsageError{"--channel needs channel numbers from 1 to " + decimalText(total)};
    return channels;
}

// Only the two exact texts are accepted. An absent option means the gateway's range.
int highestAddressOption(const std::optional<std::string>& text) {
    if (!text || *text == "0-15")
        return GatewayHighestAddress;
    if (*text == "0-63")
        return HartHighestPollingAddress;
    throw UsageError{"--addresses is 0-15 (the gateway's) or 0-63 (HART 6 and 7 loops)"};
}

// Only the text is lowered before comparing, so end must be given in lowercase: "LIST.CSV" ends
// with ".csv".
bool endsWith(const std::string& text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

// False after a note naming the path and the reason; the caller decides the exit status.
bool writeFile(const CliContext& context, const std::string& path, const std::string& text) {
    if (const std::string problem = os::replaceFileAtomically(path, text); !problem.empty()) {
        context.note("'" + path + "' could not be written: " + problem);
        return false;
    }
    return true;
}

// A new project of the model from its template, with a node for each device found.
bool writeProject(CliContext& context, GatewayModel model, const DeviceScanResult& result,
                  const std::string& path) {
    // The project is started for the model, and the model's template is then loaded into it.
    CommandProject project(model);
    (void)loadModelTemplate(project.product, project.state, context.prompt,
                            programFile(std::string(templateFileName(model))));
    // The template's nodes are removed, so that the project holds only the devices the scan found.
    removeAllNodes(project.product);
    // Should the scanned devices not become nodes, nothing is saved, and the note gives the
    // reason.
    if (const std::string problem = addInstrumentNodes(project.product, instrumentsFromScan(result));
        !problem.empty()) {
        context.note("no project was written: " + problem);
        return false;
    }
    // True only when the save reports ExitOk. saveProjectFile has already said why it failed.
    return saveProjectFile(context, project.product, path) == ExitOk;
}

// The devices a check expects: an instrument list (.csv) or a project's nodes. Nothing when
// the file cannot be read, which is said.
std::optional<std::vector<Instrument>> expectedInstruments(CliContext& context, const std::string& path,
                                                           GatewayModel model) {
    // A name ending in .csv, in any case, is read as an instrument list. Any other name is opened
    // as a project, whose errors openProjectFile notes.
    if (endsWith(path, ".csv")) {
        const os::FileContents list = os::readWholeFile(path, MaximumListBytes);
        if (!list.error.empty()) {
            context.note("'" + path + "' cannot be read: " + list.error);
            return std::nullopt;
        }
        InstrumentListRead read = readInstrumentList(list.bytes, model);
        if (!read.error.empty()) {
            context.note("'" + path + "' " + read.error);
            return std::nullopt;
        }
        return std::move(read.instruments);
    }
    // The project is opened into a state and product of its own, and only its instruments are
    // kept.
    AppState state;
    CProductTarn project;
    if (!openProjectFile(context, state, project, path))
        return std::nullopt;
    return instrumentsOfProject(project);
}

// The table on standard output, and the files asked for; false when one could not be written.
bool writeScanOutputs(CliContext& context, const CommandArguments& arguments, GatewayModel model,
                      const DeviceScanResult& result) {
    // --json outranks --csv. runScan refuses the two together, so this order only matters should
    // that check change.
    if (arguments.flag("--json"))
        context.out << scanJson(result);
    else if (arguments.flag("--csv"))
        context.out << scanCsv(result);
    else
        context.out << scanTable(result);
    bool written = true;
    if (const auto outPath = arguments.value("-o"))
        written =
            writeFile(context, *outPath, endsWith(*outPath, ".csv") ? scanCsv(result) : scanJson(result));
    if (const auto list = arguments.value("--export-csv"))
        written = writeFile(context, *list, instrumentListCsv(result)) && written;
    if (const auto projectOut = arguments.value("--project-out"))
        written = writeProject(context, model, result, *projectOut) && written;
    return written;
}

// The scan over the pass-through reads a serial Vela-3H-RTU; any other needs the engineer's
// consent to a scan configuration, which reaches addresses 0-15 only.
void requireFittingScan(const GatewayTarget& target, const DeviceScanOptions& options,
                        bool throughConfiguration) {
    // Without --interrupt-polling, only a serial Vela-3H-RTU is scanned. The pause is rounded up
    // to whole seconds: an estimate of 12001 ms reads "13 s".
    if (!throughConfiguration &&
        (target.linkKind == LinkKind::Ethernet || target.model != GatewayModel::Vela3hRtu))
        throw UsageError{
            "the scan downloads a scan configuration into this gateway, which stops its data for "
            "the PLC for about " +
            decimalText((configurationScanEstimateMs(target.model, options) + 999) / 1000) +
            " s and restores the configuration afterwards: give --interrupt-polling"};
    // A scan through a configuration reaches the gateway's addresses only, so --addresses 0-63 is
    // refused with it.
    if (throughConfiguration && options.highestAddress > GatewayHighestAddress)
        throw UsageError{"--addresses 0-63 needs the pass-through (--serial, without --interrupt-polling)"};
}

// One note for each device that answered beyond the gateway's range, with the channel given
// 1-based as the user counts them.
void noteDevicesBeyondTheGateway(const CliContext& context, const DeviceScanResult& result) {
    for (const ChannelScan& channel : result.channels)
        for (const ScannedAddress* found : channel.devices())
            if (found->beyondGateway())
                context.note(
                    "Channel" + decimalText(channel.channel + 1) + " address " + decimalText(found->address) +
                    ": the gateway polls addresses 0-15 only; give this device an address from 0 to 15");
}

OperationRequest scanRequest(const GatewayTarget& target, const DeviceScanOptions& options,
                             bool throughConfiguration, const std::string& backupFolder, CodeTexts* names) {
    OperationRequest request;
    request.operation = GatewayOperation::Scan;
    request.scan.model = target.model;
    request.scan.options = options;
    request.scan.throughConfiguration = throughConfiguration;
    // --interrupt-polling is the engineer's consent.
    request.scan.interruptConsent = throughConfiguration;
    request.scan.backup.backupFolder = backupFolder;
    request.scan.backup.gatewayKey = target.backupKey();
    // A null names pointer leaves the manufacturers shown as codes.
    request.scan.names = names;
    return request;
}

// The exit status of a scan that did not get through, once said why; nothing when it did.
std::optional<int> scanFailure(const CliContext& context, WatchedLink& link, bool restoreFailed,
                               const DeviceScanResult& result) {
    // The checks run in this order: a failed restore outranks an early end, which outranks a stop.
    // A failed restore has a status of its own, since the gateway may be left with the scan
    // configuration.
    if (restoreFailed) {
        noteLinkFailure(context, link);
        return ExitRestoreFailed;
    }
    if (!result.failure.empty()) {
        noteLinkFailure(context, link);
        context.note("the scan ended early: " + result.failure);
        return ExitFailure;
    }
    // A stopped scan with no failure still had its outputs written by runScan before this check.
    if (result.stopped) {
        context.note("the scan was stopped; the table holds the addresses tried");
        return ExitFailure;
    }
    return std::nullopt;
}

// One line a node; true when a device is missing or another answers at its address.
bool printDeviceCheck(const CliContext& context, const std::vector<Instrument>& expected,
                      const DeviceScanResult& result) {
    // Every line is printed, and the result is the check's verdict over all of them.
    const DeviceCheck check = checkDevices(expected, result);
    for (const DeviceCheckLine& line : check.lines)
        context.out << line.text << '\n';
    return check.failed();
}

} // namespace

int runScan(CliContext& context) {
    const CommandArguments arguments(
        context.invocation.arguments,
        {"--channel", "--addresses", "-o", "--export-csv", "--backup-folder", "--project-out", "--check"},
        {"--json", "--csv", "--interrupt-polling"});
    // scan takes no positional argument; the gateway comes from the global options.
    arguments.expectPositional(0);
    // The model is needed first: it bounds --channel, picks the template for --project-out and
    // reads the --check file.
    const GatewayModel model = context.requireModel();
    const DeviceScanOptions options{channelsOption(arguments.value("--channel"), model),
                                    highestAddressOption(arguments.value("--addresses"))};
    if (arguments.flag("--json") && arguments.flag("--csv"))
        throw UsageError{"--json and --csv exclude each other"};
    const auto outPath = arguments.value("-o");
    // The project to check against is read before anything is sent.
    std::optional<std::vector<Instrument>> expected;
    // A --check file that cannot be read ends the command with ExitBadProject before a link is
    // made.
    if (const auto checkPath = arguments.value("--check")) {
        expected = expectedInstruments(context, *checkPath, model);
        if (!expected)
            return ExitBadProject;
    }
    if (outPath && !endsWith(*outPath, ".csv") && !endsWith(*outPath, ".json"))
        throw UsageError{"-o needs a file name ending in .csv or .json"};
    const GatewayTarget target = targetFromOptions(model, context.invocation);
    if (!target.signedIn())
        throw UsageError{"'scan' needs --gateway HOST[:PORT] or --serial DEVICE"};
    const bool throughConfiguration = arguments.flag("--interrupt-polling");
    // The scan's fit is checked before the link is constructed, so a refused combination never
    // reaches the gateway.
    requireFittingScan(target, options, throughConfiguration);
    WatchedLink link(target);

    // The manufacturer names are a help, not a need: without Makerlex the codes are shown.
    CodeTableLibraries libraries(context.prompt);
    // Names are used only when the libraries did not fail to load and offer the manufacturer
    // function.
    const bool named = libraries.bind() != BindOutcome::LoadFailed && libraries.hasManufacturerFunction();
    const OperationRequest request =
        scanRequest(target, options, throughConfiguration, arguments.value("--backup-folder").value_or("."),
                    named ? &libraries : nullptr);
    if (throughConfiguration)
        context.note("the gateway's data for the PLC stop for about " +
                     decimalText((configurationScanEstimateMs(model, options) + 999) / 1000) + " s");
    // The watcher lives only while the operation runs, so the signals are handled as before the
    // scan once it has ended.
    OperationOutcome outcome = [&] {
        const StopOnSignals stop;
        return runOperation(link, context.prompt, request, OperationContext(stop.token()));
    }();
    // A refusal from the operation is reported as a usage error, with its own text.
    if (!outcome.scan.refusal.empty())
        throw UsageError{outcome.scan.refusal};
    if (!outcome.backupPath.empty())
        context.note("the gateway's configuration was backed up to '" + outcome.backupPath + "'");
    if (outcome.scan.restored && outcome.scan.restoreVerified)
        context.note("the gateway holds its configuration again (restored and verified)");
    const DeviceScanResult& result = outcome.scan.result;

    // The outputs and the check are written before any failure is judged, so a stopped or failed
    // scan still shows the addresses it tried.
    const bool written = writeScanOutputs(context, arguments, model, result);
    const bool checkFailed = expected && printDeviceCheck(context, *expected, result);
    noteDevicesBeyondTheGateway(context, result);
    // A scan failure outranks a file that could not be written, which outranks a device check that
    // failed.
    if (const std::optional<int> failed = scanFailure(context, link, outcome.scan.restoreFailed, result))
        return *failed;
    if (!written)
        return ExitFailure;
    return checkFailed ? ExitDiffers : ExitOk;
}

} // namespace korvan::cli
