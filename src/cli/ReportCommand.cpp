/*
 * Builds a commissioning report of one project and the gateway the command line names, as HTML or
 * PDF by the output file's ending. runReport checks the arguments and the output name, then has
 * prepareLoopCheck open the project and the link into one LoopCheckSetup. projectSources fills the
 * ReportSources with the file's bytes, the version, the date, the gateway's address and, over a
 * network link, the MAC and firmware a search reports. The readings, the loop check and the
 * diagnosis are added next, and under --trace a summary of the exchanges. The sources then go to
 * assembleCommissioningReport and writeReport. A stop request during the readings or the loop
 * check ends with ExitFailure, and no report is written.
 */
#include "CliOptions.h"
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "LinkSupport.h"
#include "LoopCheckSetup.h"
#include "StderrPrompt.h"
#include "StopOnSignals.h"
#include "app/CommissioningReportAssembly.h"
#include "app/ReportTrace.h"
#include "export/ReportHtml.h"
#include "export/ReportPdf.h"
#include "network/CEquipment.h"
#include "network/GatewaySearch.h"
#include "os/Clock.h"
#include "os/ExchangeRecorder.h"
#include "os/FileSystem.h"
#include "os/Pause.h"
#include "session/CommissioningReadings.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace korvan::cli {
namespace {

// A project file larger than this is no project of a gateway.
constexpr std::size_t MostProjectBytes = 64u << 20;

enum class ReportFormat { Html, Pdf };

// The format comes from the output name's ending, whatever its case: 'Site.HTM' lowers to
// 'site.htm' and matches .htm, so Html. Any other ending, or none, is a usage error, raised before
// the project is opened or anything is sent.
ReportFormat formatOf(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The size test comes first so that a suffix longer than the name never gives compare a
    // position before the start.
    const auto endsWith = [&](std::string_view suffix) {
        return lower.size() >= suffix.size() &&
               lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".html") || endsWith(".htm"))
        return ReportFormat::Html;
    if (endsWith(".pdf"))
        return ReportFormat::Pdf;
    throw UsageError{"'" + path + "' is neither .html nor .pdf: the name tells which report to write"};
}

// The gateway's MAC address and firmware version, as the search asked at its address tells them
// (on the port --search-port names, else the management port, as 'search' asks).
void searchFacts(const CliContext& context, ReportGateway& gateway) {
    // Each round pauses this long and then ticks every timer of the search once.
    constexpr int searchTimerMs = 300;
    SearchSettings settings;
    settings.port = context.invocation.searchPort.value_or(context.invocation.managementPort);
    GatewaySearch search(settings);
    search.open(true, context.invocation.gateway->host);
    // The rounds end at the first record shown, once no timer runs, or after 5 × timerCount + 1
    // rounds. With 2 timers that is at most 11 rounds of 300 ms, about 3.3 s.
    for (int round = 0; search.anyTimerRunning() && round <= 5 * static_cast<int>(search.timerCount()) &&
                        search.shownRecords().empty();
         ++round) {
        os::pauseMilliseconds(searchTimerMs);
        for (std::size_t i = 0; i < search.timerCount(); ++i)
            (void)search.tick(i);
    }
    const std::vector<CEquipment> found = search.shownRecords();
    // With no answer, mac and firmware keep the values they had, and the report goes on without
    // them.
    if (found.empty())
        return;
    // Only the first record counts, even when more than one answered at the address.
    gateway.mac = found.front().macAddress;
    gateway.firmware = found.front().firmwareVersion;
}

// What the report says of the project and of the gateway the command line names.
ReportSources projectSources(CliContext& context, const std::string& path, const LoopCheckSetup& setup) {
    ReportSources sources;
    sources.product = &setup.product;
    sources.projectPath = path;
    // The project's bytes are read from the file again, at most MostProjectBytes of them, for the
    // report to carry.
    const os::FileContents contents = os::readWholeFile(path, MostProjectBytes);
    sources.projectBytes = contents.bytes;
    sources.korvanVersion = KORVAN_VERSION;
    sources.date = os::localDateTimeText();
    // The address is "host:port" for a network link, else the serial device, else empty when the
    // command line names neither.
    sources.gateway.address =
        context.invocation.gateway
            ? context.invocation.gateway->host + ":" + std::to_string(context.invocation.gateway->port)
            : context.invocation.serialDevice.value_or("");
    // Only a network link is searched: searchFacts reads the host from context.invocation.gateway.
    if (context.invocation.gateway)
        searchFacts(context, sources.gateway);
    return sources;
}

// An empty problem text means the file was written. Otherwise the output name and the problem are
// noted, and the result is false.
bool writeReport(CliContext& context, const CommissioningReport& report, const std::string& output,
                 ReportFormat format) {
    std::string problem;
    if (format == ReportFormat::Html) {
        problem = os::replaceFileAtomically(output, commissioningReportHtml(report));
    } else {
        problem = writeCommissioningReportPdf(report, output);
        releasePdfFonts(); // korvanctl draws no more text
    }
    if (!problem.empty()) {
        context.note(output + ": " + problem);
        return false;
    }
    return true;
}

} // namespace

int runReport(CliContext& context) {
    // -o and --modbus-serial take a value, and --no-loopcheck is a flag.
    const CommandArguments arguments(context.invocation.arguments, {"-o", "--modbus-serial"},
                                     {"--no-loopcheck"});
    arguments.expectPositional(1, "FILE");
    const std::string& path = arguments.positional()[0];
    const std::string output = arguments.required("-o", "REPORT.html or REPORT.pdf");
    const ReportFormat format = formatOf(output);
    LoopCheckSetup setup;
    // prepareLoopCheck fills setup with the opened product and the link that the readings and
    // checkLoops use below.
    if (!prepareLoopCheck(context, arguments, path, setup))
        return ExitBadProject;
    // Under --trace the report states the exchanges it made; each record still reaches the
    // capture.
    std::optional<TraceSummaryRecorder> traced;
    std::optional<os::RecorderAttachment> attached;
    if (context.invocation.tracePath) {
        // The summary recorder is built from the recorder already attached and then attached
        // itself, so it sees each exchange while the capture still gets the record.
        traced.emplace(os::attachedRecorder());
        attached.emplace(&*traced);
    }

    // The sources, including the search, are gathered before the stop watcher exists, so Ctrl+C
    // does not yet end the report cleanly here.
    ReportSources sources = projectSources(context, path, setup);

    const StopOnSignals stop;
    CommissioningReadings readings =
        readCommissioningFacts(*setup.link, context.prompt, setup.product, OperationContext(stop.token()));
    if (readings.stopped) {
        context.note("the report was stopped");
        return ExitFailure;
    }
    sources.gateway.holds = readings.gateway.holds;
    sources.gateway.differences = std::move(readings.gateway.differences);
    // A link failure's context outranks the readings' own problem text as the gateway's problem.
    sources.gateway.problem =
        setup.link->anyFailure() ? setup.link->failureContext() : readings.gateway.problem;
    const bool readable = sources.gateway.holds != ReportGateway::Holds::Unreadable;

    std::optional<OperationOutcome> loop;
    // Loops are checked only when the gateway's configuration could be read and --no-loopcheck is
    // absent.
    if (!arguments.flag("--no-loopcheck") && readable) {
        loop = checkLoops(context, setup, {});
        if (loop->loopCheck.stopped) {
            context.note("the report was stopped");
            return ExitFailure;
        }
        // A pointer into loop, which stays alive until the report is assembled at the end of the
        // function.
        sources.loopCheck = &loop->loopCheck;
    }
    sources.diagnosis = std::move(readings.diagnosis);
    if (traced) {
        // The recorder is detached before its summary is taken, so the summary is complete and
        // nothing is added to it afterwards.
        attached.reset();
        sources.trace = traced->summary();
    }

    if (!writeReport(context, assembleCommissioningReport(sources), output, format))
        return ExitFailure;
    // A link failure is noted even after a report was written, since the report may lack what the
    // failure kept from being read.
    if (setup.link->anyFailure())
        noteLinkFailure(context, *setup.link);
    context.note("wrote " + output);
    return ExitOk;
}

} // namespace korvan::cli
