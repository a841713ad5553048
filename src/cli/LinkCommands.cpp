/*
 * Implements the commands that talk to a gateway: download and restore of a project file, upload
 * into a new file, the UDP search and the diagnose status read. linkFor builds the link, TCP when
 * --gateway is given and serial otherwise. Download, restore and upload call runOperation under a
 * StopOnSignals token scoped to that call. Each command turns the TransferOutcome into an exit
 * status with exitStatusOf, and after a Failed or Cancelled transfer it adds the link's failure
 * context with noteLinkFailure. Downloads answer the gateway's questions through TransferPrompt,
 * whose record of what was asked feeds the closing notes of noteDownloadEnd.
 */
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "LinkSupport.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "StopOnSignals.h"
#include "WatchedLink.h"
#include "app/AppState.h"
#include "app/StartSequence.h"
#include "app/TransferRun.h"
#include "base/Decimal.h"
#include "link/LinkMessages.h"
#include "model/CHartbus.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "network/AddressChange.h"
#include "network/GatewaySearch.h"
#include "os/FileSystem.h"
#include "os/Pause.h"
#include "projectfile/ProjectFile.h"
#include "session/GatewayOperation.h"
#include "tools/DiagnoseExchange.h"

#include <memory>
#include <ostream>

namespace korvan::cli {
namespace {

// Answers the download's questions from their own flags: the DHCP question from --yes,
// the remote reset question from --reset. Everything is still printed by korvanctl's prompt.
// The address change is not a question here, so that scripts keep working: its notice is
// printed as a line and the download goes on.
// It remembers which of them were asked and the answers, for korvanctl's summary.
class TransferPrompt : public Prompt {
public:
    // inner is held by reference and must outlive this prompt; the two flags carry --yes and
    // --reset.
    TransferPrompt(StderrPrompt& inner, bool continueWithDhcp, bool reset)
        : inner_(inner), continueWithDhcp_(continueWithDhcp), reset_(reset) {}

    void message(std::string_view text) override { inner_.message(text); }
    // The address change question never reaches the inner prompt: its notice, or the question's
    // own text when no notice was set, is printed and Yes returned. DHCP is answered by --yes and
    // remote reset by --reset, and any other question is answered No. For example, with --reset
    // but no --yes, the DHCP question gets No and the reset question Yes.
    Answer ask(QuestionId question, std::string_view text, Buttons buttons) override {
        if (question == QuestionId::ContinueWithAddressChange) {
            inner_.message(addressNotice_.empty() ? text : addressNotice_);
            return Answer::Yes;
        }
        const bool yes = question == QuestionId::ContinueWithDhcp
                             ? continueWithDhcp_
                             : question == QuestionId::RemoteReset && reset_;
        if (question == QuestionId::ContinueWithDhcp)
            dhcpAsked_ = true;
        if (question == QuestionId::RemoteReset)
            resetAsked_ = true;
        // The answer is preset on the inner prompt, which then prints the question and returns
        // that answer.
        inner_.setAnswer(yes ? Answer::Yes : Answer::No);
        return inner_.ask(question, text, buttons);
    }
    std::optional<std::string> chooseSaveFile(const FileRequest& request) override {
        return inner_.chooseSaveFile(request);
    }

    // The line printed instead of the address change question.
    void setAddressNotice(std::string notice) { addressNotice_ = std::move(notice); }

    [[nodiscard]] bool dhcpAsked() const { return dhcpAsked_; }
    [[nodiscard]] bool resetAsked() const { return resetAsked_; }

private:
    StderrPrompt& inner_;
    bool continueWithDhcp_;
    bool reset_;
    // Set only when ask actually sees the question, so noteDownloadEnd stays silent about
    // questions the download never raised.
    bool dhcpAsked_ = false;
    bool resetAsked_ = false;
    std::string addressNotice_;
};

// What a download did beyond its messages: the answers to its questions, whether the reset
// went out, and the address the project gave the gateway when it is not the one it was
// reached at.
void noteDownloadEnd(const CliContext& context, const TransferPrompt& prompt, bool resetAnswer,
                     const TransferOutcome& outcome, const CProductTarn& product, const std::string& path) {
    // A refusal caused by a mapping conflict gets no DHCP note, since the overlap lines explain it
    // instead.
    if (prompt.dhcpAsked() && outcome.end == TransferEnd::Refused && !outcome.mappingConflict)
        context.note("answered No to the DHCP question (--yes answers Yes): nothing was downloaded");
    // resetAnswer is the --reset flag. When the question was asked, a Done or Stopped end counts
    // as the reset having gone out, and any other end as it not having been sent.
    if (prompt.resetAsked()) {
        if (!resetAnswer)
            context.note("answered No to the remote reset question (--reset answers Yes): no reset was sent");
        else if (outcome.end == TransferEnd::Done || outcome.end == TransferEnd::Stopped)
            context.note("answered Yes to the remote reset question (--reset): the reset was sent");
        else
            context.note("answered Yes to the remote reset question (--reset): the reset could not be sent");
    }
    // The address note needs a finished download over --gateway; a serial invocation has no host
    // to compare against.
    if (outcome.end != TransferEnd::Done || !context.invocation.gateway)
        return;
    // The rule of the notice before the download, so that the two never disagree.
    const auto change = addressChangeOnDownload(product, context.invocation.gateway->host);
    // No change, or a change with an empty new address, means the gateway keeps the address it was
    // reached at.
    if (!change || change->newAddress.empty())
        return;
    context.note("the gateway was given the IP Address " + change->newAddress + " of '" + path +
                 "' (it was reached at " + change->reachedAt + ")");
}

// Pause between search rounds. The loop runs at most 5 × timers + 1 rounds, so one local address
// waits at most 6 × 300 ms = 1.8 s.
constexpr int searchTimerMs = 300;

// One tab-separated line per gateway: number, model, IP, MAC, firmware, state.
void printRecord(std::ostream& out, const CEquipment& record) {
    out << record.number << '\t' << record.model << '\t' << record.ipAddress << '\t' << record.macAddress
        << '\t' << record.firmwareVersion << '\t' << record.state << '\n';
}

// Accepts only text that isDigitsOnly passes and whose value lies in [low, high] inclusive. A
// missing value raises the same UsageError naming the range: --node 16 reads "--node needs a
// number from 0 to 15".
int parseNumberOption(const std::optional<std::string>& text, const char* option, int low, int high) {
    if (!text || !isDigitsOnly(*text) || decimalValue(*text) < low || decimalValue(*text) > high)
        throw UsageError{std::string(option) + " needs a number from " + decimalText(low) + " to " +
                         decimalText(high)};
    return decimalValue(*text);
}

void printRows(std::ostream& out, const std::vector<DiagnoseRow>& rows) {
    for (const DiagnoseRow& row : rows)
        out << row.item << '\t' << row.value << '\n';
}

} // namespace

// --gateway takes precedence and also carries the management port; --serial is used only without
// it, and with neither the command is a usage error.
std::unique_ptr<WatchedLink> linkFor(const Invocation& invocation) {
    if (invocation.gateway) {
        LinkSettings settings;
        settings.host = invocation.gateway->host;
        settings.configurationPort = invocation.gateway->port;
        settings.managementPort = invocation.managementPort;
        return std::make_unique<WatchedLink>(settings);
    }
    if (invocation.serialDevice)
        return std::make_unique<WatchedLink>(*invocation.serialDevice);
    throw UsageError{"'" + invocation.command + "' needs --gateway HOST[:PORT] or --serial DEVICE"};
}

// The gateway options are checked against the model the project names, not the command line's, so
// a clash is reported as a usage error naming the project's model.
bool openProjectForLink(CliContext& context, AppState& state, CProductTarn& product,
                        const std::string& path) {
    if (!openProjectFile(context, state, product, path))
        return false;
    GatewayOptions options = context.invocation;
    options.model = state.model;
    if (const std::string conflict = gatewayOptionsConflict(options); !conflict.empty())
        throw UsageError{"'" + path + "' is a " + std::string(modelName(state.model)) +
                         " project: " + conflict};
    return true;
}

// Failed and Stopped pass the operation's result code through as the exit status. A Refused
// download exits 11 for a mapping conflict and 1 otherwise. A Cancelled one exits 1 unless its
// code records a failure, whose value is then used.
int exitStatusOf(const TransferOutcome& outcome) {
    switch (outcome.end) {
    case TransferEnd::Done:
        return ExitOk;
    case TransferEnd::Failed:
    case TransferEnd::Stopped:
        return toInt(outcome.code);
    case TransferEnd::Refused:
        return outcome.mappingConflict ? ExitMappingConflict : ExitFailure;
    case TransferEnd::Cancelled:
        return succeeded(outcome.code) ? ExitFailure : toInt(outcome.code);
    }
    // Reached only for an end value outside the cases above.
    return ExitFailure;
}

// Adds nothing when the link has no failure context to give.
void noteLinkFailure(const CliContext& context, const WatchedLink& link) {
    if (const std::string failure = link.failureContext(); !failure.empty())
        context.note(failure);
}

namespace {

enum class DownloadKind { Project, Restore };

// Shared by download and restore, which differ in the operation requested, --backup (download
// only) and the closing restore note.
int downloadFile(CliContext& context, const CommandArguments& arguments, DownloadKind kind) {
    arguments.expectPositional(1, "FILE");
    if (arguments.flag("--reset") && arguments.flag("--no-reset"))
        throw UsageError{"--reset and --no-reset exclude each other"};
    const std::string& path = arguments.positional()[0];
    // The link is built before the project is opened, so a missing --gateway or --serial is a
    // usage error even when the file is unreadable.
    std::unique_ptr<WatchedLink> link = linkFor(context.invocation);
    CommandProject project;
    if (!openProjectForLink(context, project.state, project.product, path))
        return ExitBadProject;
    // --no-reset is only checked against --reset above; a reset question without --reset is
    // answered No anyway.
    TransferPrompt prompt(context.prompt, arguments.flag("--yes"), arguments.flag("--reset"));
    // The notice compares the project's address with the address the link actually reaches, and it
    // is set before the transfer so it can stand in for the address change question.
    if (const auto change = addressChangeOnDownload(project.product, link->peerAddress()))
        prompt.setAddressNotice(addressChangeNotice(*change));
    // The desktop program's operation: the backup first, the verify before the remote reset
    // question, through the same entry point.
    OperationRequest request;
    request.operation =
        kind == DownloadKind::Restore ? GatewayOperation::Restore : GatewayOperation::Download;
    request.product = &project.product;
    request.download.verify = arguments.flag("--verify");
    // --backup makes the operation back the gateway up into the named file first; backedUp notes
    // the path it reports as written.
    if (const auto backup = arguments.value("--backup")) {
        request.download.backUp = true;
        request.download.backupFile = *backup;
    }
    request.backedUp = [&](const std::string& written) {
        context.note("the gateway's configuration was backed up to '" + written + "'");
    };
    // The StopOnSignals object exists only while runOperation runs, and its token goes into the
    // operation's context.
    const OperationOutcome outcome = [&] {
        const StopOnSignals stop;
        return runOperation(*link, prompt, request, OperationContext(stop.token()));
    }();
    // A failed backup ends the command before any other note. A Failed end with a succeeded code
    // means the backup file itself could not be written (exit 1). Otherwise the link's failure
    // context comes first, and the exit status is the outcome's.
    if (outcome.backupFailed) {
        if (outcome.end.end == TransferEnd::Failed && succeeded(outcome.end.code)) {
            context.note("the backup could not be written: nothing was downloaded");
            return ExitFailure;
        }
        if (outcome.end.end == TransferEnd::Failed || outcome.end.end == TransferEnd::Cancelled)
            noteLinkFailure(context, *link);
        context.note("the gateway's configuration could not be backed up: nothing was downloaded");
        return exitStatusOf(outcome.end);
    }
    // A download refused for conflicts lists the same overlap lines that check prints.
    if (outcome.end.mappingConflict)
        noteMappingOverlaps(context, project.product);
    if (outcome.end.end == TransferEnd::Failed || outcome.end.end == TransferEnd::Cancelled)
        noteLinkFailure(context, *link);
    // --reset is passed as the answer given, matching what TransferPrompt answered the reset
    // question.
    noteDownloadEnd(context, prompt, arguments.flag("--reset"), outcome.end, project.product, path);
    // Only a Done download goes on to the restore note and the verify report; with --verify,
    // reportVerify decides the exit status.
    if (outcome.end.end != TransferEnd::Done)
        return exitStatusOf(outcome.end);
    if (kind == DownloadKind::Restore)
        context.note("the gateway's configuration was restored from '" + path + "'");
    if (request.download.verify)
        return reportVerify(context, outcome, *link, path);
    return ExitOk;
}

} // namespace

int runDownload(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"--backup"},
                                     {"--yes", "--reset", "--no-reset", "--verify"});
    return downloadFile(context, arguments, DownloadKind::Project);
}

int runRestore(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {},
                                     {"--yes", "--reset", "--no-reset", "--verify"});
    return downloadFile(context, arguments, DownloadKind::Restore);
}

int runUpload(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"-o"}, {});
    // upload takes no positional argument; the output comes from -o, and the model from
    // requireModel, as there is no project file to name it.
    arguments.expectPositional(0);
    const std::string output = arguments.required("-o", "FILE");
    const GatewayModel model = context.requireModel();
    std::unique_ptr<WatchedLink> link = linkFor(context.invocation);
    CommandProject project(model);
    OperationRequest request;
    request.operation = GatewayOperation::Upload;
    request.product = &project.product;
    const TransferOutcome outcome = [&] {
        const StopOnSignals stop;
        return runOperation(*link, context.prompt, request, OperationContext(stop.token())).end;
    }();
    // Nothing is saved unless the upload finished, so the -o file is written only with a complete
    // configuration.
    if (outcome.end != TransferEnd::Done) {
        if (outcome.end == TransferEnd::Failed || outcome.end == TransferEnd::Cancelled)
            noteLinkFailure(context, *link);
        return exitStatusOf(outcome);
    }
    return saveProjectFile(context, project.product, output);
}

int runSearch(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {}, {});
    arguments.expectPositional(0);
    // A model given on the command line must be a TCP one; without one the search runs with
    // AppState's model as constructed.
    if (context.invocation.model && !isTcpModel(*context.invocation.model))
        throw UsageError{"search finds gateways on Ethernet; a Vela-3H-RTU is reached with --serial"};
    AppState state;
    if (context.invocation.model)
        state.model = *context.invocation.model;
    SearchSettings settings;
    // The search port: its own option, else the port --gateway names, else the management
    // port, whose number the gateway answers searches on.
    settings.port = context.invocation.searchPort.value_or(context.invocation.gateway &&
                                                                   context.invocation.gatewayPortGiven
                                                               ? context.invocation.gateway->port
                                                               : context.invocation.managementPort);
    // --gateway turns the broadcast into a search sent directly to that one host.
    if (context.invocation.gateway) {
        state.directAddress = true;
        state.gatewayIp = context.invocation.gateway->host;
    }
    GatewaySearch search(settings);
    search.open(state.directAddress, state.gatewayIp);
    // The dialog's timers, one per local address; the search ends itself after five ticks
    // per address at the latest. As a timer's, each tick comes one period after the request
    // before it, whose answers it reads without waiting.
    for (int round = 0; search.anyTimerRunning() && round <= 5 * static_cast<int>(search.timerCount());
         ++round) {
        // The loop also ends early as soon as no timer is running.
        os::pauseMilliseconds(searchTimerMs);
        for (std::size_t i = 0; i < search.timerCount(); ++i)
            (void)search.tick(i);
    }
    const std::vector<CEquipment> found = search.shownRecords();
    for (const CEquipment& record : found) {
        printRecord(context.out, record);
        // A record that answered from another address than it lists is still printed, followed by
        // a note.
        if (namesAnotherAddress(record))
            context.note("the gateway listed at " + record.ipAddress + " answered from " +
                         record.answeredFrom + ": it names another address than its own");
    }
    // An empty result exits 1, and the note tells apart a direct search, a computer with no IPv4
    // address to search from, and an unanswered broadcast.
    if (found.empty()) {
        const std::string port = std::to_string(settings.port);
        if (state.directAddress)
            context.note("no gateway answered at " + state.gatewayIp + " on UDP port " + port);
        else if (search.timerCount() == 0)
            context.note("no search was sent: this computer has no IPv4 address to search from");
        else
            context.note("no gateway answered the broadcast on UDP port " + port);
        return ExitFailure;
    }
    return ExitOk;
}

namespace {

// The channel's status, or the node's when one is named; nothing (and the link closed) when the
// gateway has no such node, which is said.
std::optional<DiagnoseReading> readDiagnoseStatus(CliContext& context, WatchedLink& link,
                                                  const CProductTarn& product, std::uint8_t channel,
                                                  int nodeAddress) {
    // A negative node address, which runDiagnose passes when --node is absent, reads the status of
    // the whole channel.
    if (nodeAddress < 0)
        return readChannelStatus(link, channel, context.prompt);
    // channel is zero-based here; the node is looked up among that channel's current nodes in the
    // uploaded product.
    const CHartbus& bus = *product.channel(channel);
    const COrlaNode* node = COrlaBus::findNodeIn(bus.currentNodes(), static_cast<std::uint32_t>(nodeAddress));
    // An unknown node is reported with the configured node names, for example "it has …", or "it
    // has no device" on an empty channel. The link is closed here because the caller returns at
    // once.
    if (node == nullptr) {
        std::string configured;
        for (const COrlaNode* other : bus.currentNodes())
            configured += (configured.empty() ? "" : ", ") + other->nodeName();
        context.note(nodeNameFor(nodeAddress) + " is not configured on " + bus.busName() +
                     " of the gateway (" +
                     (configured.empty() ? std::string("it has no device") : "it has " + configured) + ")");
        link.close();
        return std::nullopt;
    }
    return readNodeStatus(link, channel, *node, context.prompt);
}

} // namespace

int runDiagnose(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"--channel", "--node"}, {});
    arguments.expectPositional(0);
    const GatewayModel model = context.requireModel();
    // --channel is 1-based, from 1 to the model's channel count, and is passed on as channel - 1.
    // --node 0-15 picks one node; -1 stands for the whole channel.
    const int channelNumber =
        parseNumberOption(arguments.value("--channel"), "--channel", 1, channelTotal(model));
    const auto nodeText = arguments.value("--node");
    const int nodeAddress = nodeText ? parseNumberOption(nodeText, "--node", 0, 15) : -1;
    std::unique_ptr<WatchedLink> link = linkFor(context.invocation);
    CommandProject project(model);
    // As the Diagnose window, which opens after every upload attempt that was not cancelled:
    // the status is read even when the upload failed, and the exit status then tells that.
    OperationRequest request;
    request.operation = GatewayOperation::DiagnoseUpload;
    request.product = &project.product;
    // The upload fills project.product, whose channel nodes readDiagnoseStatus searches for
    // --node; there is no StopOnSignals token around this call.
    const TransferOutcome uploaded = runOperation(*link, context.prompt, request).end;
    // Only a Done or Failed upload goes on to the status read; a cancelled, refused or stopped one
    // ends here with its own exit status.
    if (uploaded.end == TransferEnd::Cancelled || uploaded.end == TransferEnd::Refused ||
        uploaded.end == TransferEnd::Stopped) {
        noteLinkFailure(context, *link);
        return exitStatusOf(uploaded);
    }
    // The status read after a failed upload would repeat the upload's message.
    context.prompt.dropRepeatedMessages();
    // A failure to open the link for the status read exits with the open's own result code.
    if (const ResultCode opened = link->open(); !succeeded(opened)) {
        context.prompt.message(link_text::openPortFailed);
        noteLinkFailure(context, *link);
        return toInt(opened);
    }
    const std::optional<DiagnoseReading> reading = readDiagnoseStatus(
        context, *link, project.product, static_cast<std::uint8_t>(channelNumber - 1), nodeAddress);
    // No reading means the node was not configured, which has already been noted.
    if (!reading)
        return ExitFailure;
    link->close();
    // When the status could not be read, a successful upload gives exit 1 and a failed upload
    // exits with its own code.
    if (!reading->ok) {
        noteLinkFailure(context, *link);
        // A status that could not be read after a failed upload: the upload's result is the
        // link's, and its message was the one shown.
        return succeeded(uploaded.code) ? ExitFailure : toInt(uploaded.code);
    }
    printRows(context.out, reading->rows);
    // The rows are printed even after a failed upload, whose failure context follows them;
    // exitStatusOf then gives 0 for Done or the failed upload's code.
    if (!succeeded(uploaded.code))
        noteLinkFailure(context, *link);
    return exitStatusOf(uploaded);
}

} // namespace korvan::cli
