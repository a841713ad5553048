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
#include "app/CommissioningReportAssembly.h"
#include "app/GatewayVerify.h"
#include "app/LoopCheck.h"
#include "export/ReportHtml.h"
#include "export/ReportPdf.h"
#include "hart/CodeTableLibraries.h"
#include "link/ProductComparison.h"
#include "model/CHartbus.h"
#include "model/CProductTarn.h"
#include "network/CEquipment.h"
#include "network/GatewaySearch.h"
#include "os/Clock.h"
#include "os/FileSystem.h"
#include "os/Pause.h"
#include "plc/PlcScanner.h"
#include "tools/DiagnoseExchange.h"

#include <algorithm>
#include <cctype>

namespace korvan::cli {
namespace {

// A project file larger than this is no project of a gateway.
constexpr std::size_t MostProjectBytes = 64u << 20;

enum class ReportFormat { Html, Pdf };

ReportFormat formatOf(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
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
    constexpr int searchTimerMs = 300;
    SearchSettings settings;
    settings.port = context.invocation.searchPort.value_or(context.invocation.managementPort);
    GatewaySearch search(settings);
    search.open(true, context.invocation.gateway->host);
    for (int round = 0; search.anyTimerRunning() && round <= 5 * static_cast<int>(search.timerCount()) &&
                        search.shownRecords().empty();
         ++round) {
        os::pauseMilliseconds(searchTimerMs);
        for (std::size_t i = 0; i < search.timerCount(); ++i)
            (void)search.tick(i);
    }
    const std::vector<CEquipment> found = search.shownRecords();
    if (found.empty())
        return;
    gateway.mac = found.front().macAddress;
    gateway.firmware = found.front().firmwareVersion;
}

ReportGateway gatewayFacts(const CliContext& context, const CProductTarn& product, WatchedLink& link) {
    ReportGateway gateway;
    gateway.address = context.invocation.gateway ? context.invocation.gateway->host + ":" +
                                                       std::to_string(context.invocation.gateway->port)
                                                 : context.invocation.serialDevice.value_or("");
    if (context.invocation.gateway)
        searchFacts(context, gateway);
    const VerifyOutcome verified = verifyGateway(product, link, context.prompt);
    if (!verified.uploaded()) {
        gateway.holds = ReportGateway::Holds::Unreadable;
        gateway.problem = link.failureContext();
        return gateway;
    }
    gateway.holds = verified.differences.empty() ? ReportGateway::Holds::Yes : ReportGateway::Holds::No;
    for (const ProductDifference& difference : verified.differences)
        gateway.differences.push_back({difference.where, difference.first, difference.second});
    return gateway;
}

std::vector<ChannelDiagnosis> channelDiagnosis(const CliContext& context, const CProductTarn& product,
                                               WatchedLink& link) {
    std::vector<ChannelDiagnosis> diagnosis;
    if (!link.isEthernet() && !succeeded(link.open()))
        return diagnosis;
    for (const CHartbus* channel : product.channels()) {
        if (channel == nullptr)
            continue;
        ChannelDiagnosis entry;
        entry.channel = channel->busName();
        const DiagnoseReading reading =
            readChannelStatus(link, static_cast<std::uint8_t>(channel->channelIndex()), context.prompt);
        if (!reading.ok)
            entry.problem = "no answer";
        for (const DiagnoseRow& row : reading.rows)
            entry.counters.emplace_back(row.item, row.value);
        diagnosis.push_back(std::move(entry));
        if (!reading.ok)
            break; // a silent gateway costs one time-out, not one per channel
    }
    link.close();
    return diagnosis;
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

} // namespace

int runReport(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"-o", "--modbus-serial"},
                                     {"--no-loopcheck"});
    arguments.expectPositional(1, "FILE");
    const std::string& path = arguments.positional()[0];
    const std::string output = arguments.required("-o", "REPORT.html or REPORT.pdf");
    const ReportFormat format = formatOf(output);
    std::unique_ptr<WatchedLink> link = linkFor(context.invocation);
    AppState state;
    CProductTarn product;
    if (!openProjectFile(context, state, product, path))
        return ExitBadProject;
    requireFittingLink(context, state.model, path);

    ReportSources sources;
    sources.product = &product;
    sources.projectPath = path;
    const os::FileContents contents = os::readWholeFile(path, MostProjectBytes);
    sources.projectBytes = contents.bytes;
    sources.korvanVersion = KORVAN_VERSION;
    sources.date = os::localDateTimeText();
    sources.gateway = gatewayFacts(context, product, *link);

    std::optional<LoopCheckOutcome> loop;
    if (!arguments.flag("--no-loopcheck") && sources.gateway.holds != ReportGateway::Holds::Unreadable) {
        const std::unique_ptr<os::ModbusClient> modbus = modbusFor(context.invocation, product, arguments);
        CodeTableLibraries libraries(context.prompt);
        LoopCheckOptions options;
        options.codes = libraries.bind() == BindOutcome::Bound ? &libraries : nullptr;
        const StopOnSignals stop;
        loop = korvan::runLoopCheck(product, *link, *modbus, context.prompt, options,
                                    OperationContext(stop.token()));
        if (loop->stopped) {
            context.note("the report was stopped");
            return ExitFailure;
        }
        sources.loopCheck = &*loop;
    }
    if (sources.gateway.holds != ReportGateway::Holds::Unreadable)
        sources.diagnosis = channelDiagnosis(context, product, *link);

    const CommissioningReport report = assembleCommissioningReport(sources);
    std::string problem;
    if (format == ReportFormat::Html) {
        problem = os::replaceFileAtomically(output, commissioningReportHtml(report));
    } else {
        problem = writeCommissioningReportPdf(report, output);
        releasePdfFonts(); // korvanctl draws no more text
    }
    if (!problem.empty()) {
        context.note(output + ": " + problem);
        return ExitFailure;
    }
    if (link->anyFailure())
        noteLinkFailure(context, *link);
    context.note("wrote " + output);
    return ExitOk;
}

} // namespace korvan::cli
