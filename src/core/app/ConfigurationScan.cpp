#include "app/ConfigurationScan.h"

#include "app/GatewayBackups.h"
#include "app/TransferRun.h"
#include "base/Prompt.h"
#include "hart/CodeTexts.h"
#include "hart/HartCommandCatalogue.h"
#include "link/GatewayLink.h"
#include "mapping/AutoMapping.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/PollBudget.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "os/Clock.h"
#include "os/FileSystem.h"
#include "os/Pause.h"
#include "projectfile/ProjectFile.h"
#include "tools/CommandDataExchange.h"

#include <algorithm>
#include <cmath>

namespace korvan {
namespace {

// The two commands every scan node polls.
constexpr unsigned IdentityCommand = 0;
constexpr unsigned TagCommand = 13;
// Time for the transfers themselves beside the polling: backup, two downloads, the reads,
// the restore and its verify.
constexpr int transferAllowanceMs = 8000;

// The scan's prompt: the engineer's for messages, but the download questions (DHCP, the
// address) are answered Yes, since the network side written is the gateway's own, read a
// moment before, and the remote reset No.
class ScanPrompt : public Prompt {
public:
    explicit ScanPrompt(Prompt& inner) : inner_(inner) {}
    void message(std::string_view text) override { inner_.message(text); }
    Answer ask(QuestionId question, std::string_view text, Buttons buttons) override {
        if (question == QuestionId::ContinueWithDhcp || question == QuestionId::ContinueWithAddressChange)
            return Answer::Yes;
        // The scan's downloads never reset the gateway.
        if (question == QuestionId::RemoteReset)
            return Answer::No;
        return inner_.ask(question, text, buttons);
    }
    std::optional<std::string> chooseSaveFile(const FileRequest& request) override {
        return inner_.chooseSaveFile(request);
    }

private:
    Prompt& inner_;
};

void emptyList(CHartbus& channel, const PtrList<COrlaNode>& list) {
    while (!list.empty())
        channel.removeNode(list.at(0));
}

// The channel polls as fast as its parameters allow and never repeats a silent request.
void leanPolling(CHartbus& channel) {
    (void)channel.setItemChoice(channel_item::MaximumRepetitions, 0);
    (void)channel.setItemChoice(channel_item::Polling, 1);
    channel.itemAt(channel_item::DelayBetweenPolls)->setValue("256");
    channel.itemAt(channel_item::ResponseTimeout)->setValue("256");
}

void addScanCommands(ObjectRegistries& registries, COrlaNode& node) {
    for (const unsigned number : {IdentityCommand, TagCommand}) {
        COrlaCommand* command = node.addHartCommand(registries, number);
        (void)applyCatalogueLengths(*command);
    }
}

// The scan configuration of one phase on the product (the gateway's own, loaded from the
// backup): point-to-point with Node(0), or multi-drop with the nodes 1-15.
void configure(CProductTarn& product, const DeviceScanOptions& options, bool pointToPoint) {
    for (const int index : options.channels) {
        CHartbus* channel = product.channel(static_cast<std::size_t>(index));
        if (channel == nullptr)
            continue;
        channel->setMode(pointToPoint ? PointToPointMode : MultiDropMode);
        (void)channel->setItemChoice(channel_item::NetworkMode, pointToPoint ? 0 : 1);
        leanPolling(*channel);
        emptyList(*channel, channel->currentNodes());
        const int nodes = pointToPoint ? 1 : MaxMultiDropNodes;
        for (int i = 0; i < nodes; ++i)
            if (COrlaNode* node = channel->addNode())
                addScanCommands(product.registries(), *node);
        channel->renumberChannelCommands();
    }
    // Quietly: the mapping's own question and message are the Auto Mapping command's.
    MappingCounters counters;
    class Silent : public Prompt {
        void message(std::string_view) override {}
        Answer ask(QuestionId, std::string_view, Buttons) override { return Answer::Yes; }
        std::optional<std::string> chooseSaveFile(const FileRequest&) override { return std::nullopt; }
    } silent;
    for (CHartbus* channel : product.channels())
        (void)mapChannel(*channel, counters, silent);
}

// How long the slowest scanned channel needs to poll every node once (every one silent, the
// worst case), and a moment for the gateway to take the configuration up.
int pollWaitMs(const CProductTarn& product, const DeviceScanOptions& options) {
    double longest = 0;
    for (const int index : options.channels)
        if (const CHartbus* channel = product.channel(static_cast<std::size_t>(index)))
            longest = std::max(longest, PollBudget::ofChannel(*channel).worstMs);
    constexpr int takeUpMs = 500;
    return static_cast<int>(std::ceil(longest)) + takeUpMs;
}

// Waits in short steps so that a stop is heard; false when it came.
bool waitFor(int milliseconds, const OperationContext& context) {
    constexpr int stepMs = 50;
    for (int waited = 0; waited < milliseconds; waited += stepMs) {
        if (context.stopRequested())
            return false;
        os::pauseMilliseconds(std::min(stepMs, milliseconds - waited));
    }
    return !context.stopRequested();
}

enum class Read { Done, Failed, Stopped };

// Reads node by node the two commands' latest replies into the channel's table.
Read readNodes(GatewayLink& link, Prompt& prompt, const CProductTarn& product,
               const DeviceScanOptions& options, CodeTexts* names, DeviceScanResult& result,
               const OperationContext& context) {
    for (const int index : options.channels) {
        const CHartbus* channel = product.channel(static_cast<std::size_t>(index));
        ChannelScan* scan = nullptr;
        for (ChannelScan& each : result.channels)
            if (each.channel == index)
                scan = &each;
        if (channel == nullptr || scan == nullptr)
            continue;
        const PtrList<COrlaNode>& nodes = channel->currentNodes();
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            if (context.stopRequested())
                return Read::Stopped;
            const COrlaNode* node = nodes.at(n);
            const int address = static_cast<int>(node->address());
            if (address > options.highestAddress)
                continue;
            ScannedAddress found;
            found.address = address;
            // The node's two commands are numbered 2n and 2n + 1 in the channel.
            const auto sequence = static_cast<std::uint8_t>(2 * n);
            const auto identity =
                readCommandData(link, static_cast<std::uint8_t>(index), sequence, prompt, context);
            if (!identity)
                return context.stopRequested() ? Read::Stopped : Read::Failed;
            if (identity->size() > 2 && (*identity)[0] == 0 && (*identity)[1] == 0) {
                if (const auto parsed = identityFromCommand0(std::span(*identity).subspan(2))) {
                    found.answered = true;
                    found.identity = *parsed;
                    if (names != nullptr)
                        found.manufacturerName = names->manufacturerText(parsed->manufacturer);
                }
            }
            if (found.answered) {
                const auto tag = readCommandData(link, static_cast<std::uint8_t>(index),
                                                 static_cast<std::uint8_t>(sequence + 1), prompt, context);
                if (!tag)
                    return context.stopRequested() ? Read::Stopped : Read::Failed;
                if (tag->size() > 2 && (*tag)[0] == 0 && (*tag)[1] == 0)
                    found.tag = tagFromCommand13(std::span(*tag).subspan(2));
                if (!found.tag)
                    found.note = "no answer to command 13";
            }
            scan->addresses.push_back(std::move(found));
        }
    }
    return Read::Done;
}

// One phase: the scan configuration downloaded, the polling waited for, the replies read.
// False when the scan cannot go on (the reason is in the result).
bool runPhase(CProductTarn& product, GatewayLink& link, Prompt& prompt, const DeviceScanOptions& options,
              CodeTexts* names, DeviceScanResult& result, const OperationContext& context) {
    const TransferOutcome download = runDownload(product, link, prompt, context);
    if (download.end != TransferEnd::Done) {
        result.stopped = download.end == TransferEnd::Stopped;
        if (!result.stopped)
            result.failure = "the scan configuration could not be downloaded";
        return false;
    }
    if (!waitFor(pollWaitMs(product, options), context)) {
        result.stopped = true;
        return false;
    }
    // The download closed the serial port behind it; the reads open it again.
    if (!link.isEthernet() && link.open() != ResultCode::Success) {
        result.failure = "the serial port cannot be opened";
        return false;
    }
    const Read read = readNodes(link, prompt, product, options, names, result, context);
    if (!link.isEthernet())
        link.close();
    switch (read) {
    case Read::Done:
        return true;
    case Read::Stopped:
        result.stopped = true;
        return false;
    case Read::Failed:
        result.failure = "a command's reply could not be read";
        return false;
    }
    return false;
}

void sortAddresses(DeviceScanResult& result) {
    for (ChannelScan& channel : result.channels)
        std::sort(channel.addresses.begin(), channel.addresses.end(),
                  [](const ScannedAddress& a, const ScannedAddress& b) { return a.address < b.address; });
}

} // namespace

int configurationScanEstimateMs(GatewayModel model, const DeviceScanOptions& options) {
    CProductTarn product;
    product.build(model);
    int total = transferAllowanceMs;
    for (const bool pointToPoint : {true, false}) {
        configure(product, options, pointToPoint);
        total += pollWaitMs(product, options);
    }
    return total;
}

namespace {

// The backup downloaded again and verified, whatever happened during the scan, and not stopped;
// a gateway left otherwise is said loudly, with the backup's path.
void restoreAfterScan(CProductTarn& backup, GatewayLink& link, Prompt& prompt, Prompt& engineer,
                      ConfigurationScanOutcome& outcome) {
    // The restore runs whatever happened, and is not stopped.
    const TransferOutcome restore = runDownload(backup, link, prompt);
    outcome.restored = restore.end == TransferEnd::Done;
    if (outcome.restored) {
        const VerifyOutcome check = verifyGateway(backup, link, prompt);
        outcome.restoreVerified = check.holds();
    }
    if (!outcome.gatewayAsBefore()) {
        outcome.restoreProblem = std::string(outcome.restored ? "The gateway does not hold its configuration "
                                                                "again after the scan"
                                                              : "The gateway's configuration could not be "
                                                                "restored after the scan") +
                                 ": it is kept in " + outcome.backupPath +
                                 ". Download that file into the gateway.";
        engineer.message(outcome.restoreProblem);
    }
}

} // namespace

ConfigurationScanOutcome scanThroughConfiguration(GatewayModel model, GatewayLink& link, Prompt& engineer,
                                                  const DeviceScanOptions& requested,
                                                  const ConfigurationScanOptions& where, CodeTexts* names,
                                                  const OperationContext& context) {
    ConfigurationScanOutcome outcome;
    ScanPrompt prompt(engineer);
    DeviceScanOptions options = requested;
    options.highestAddress = std::min(options.highestAddress, GatewayHighestAddress);

    // The backup: nothing is changed unless it is written whole.
    VerifyOutcome backup = uploadGateway(model, link, prompt, context);
    if (!backup.uploaded()) {
        outcome.backupFailed = true;
        outcome.result.stopped = backup.upload.end == TransferEnd::Stopped;
        outcome.result.failure = "the gateway's configuration could not be read: nothing was changed";
        return outcome;
    }
    const std::string path =
        newBackupPath(where.backupFolder, model, where.gatewayKey, os::localDateTimeText());
    const SaveResult saved = os::makeFolders(where.backupFolder)
                                 ? saveToFile(*backup.gateway, path)
                                 : SaveResult{false, "Cannot create the folder " + where.backupFolder};
    if (!saved.ok) {
        prompt.message(saved.message);
        outcome.backupFailed = true;
        outcome.result.failure = "the backup could not be written: nothing was changed";
        return outcome;
    }
    outcome.backupPath = path;

    for (const int index : options.channels)
        outcome.result.channels.push_back(ChannelScan{index, {}});

    // The scan configurations are the gateway's own with the scanned channels replaced.
    CProductTarn scan;
    scan.build(model);
    class Quiet : public Prompt {
        void message(std::string_view) override {}
        Answer ask(QuestionId, std::string_view, Buttons) override { return Answer::No; }
        std::optional<std::string> chooseSaveFile(const FileRequest&) override { return std::nullopt; }
    } quiet;
    if (loadFromFile(scan, quiet, path).status != LoadStatus::Loaded) {
        outcome.result.failure = "the backup could not be read back: nothing was changed";
        return outcome;
    }
    configure(scan, options, true);
    if (runPhase(scan, link, prompt, options, names, outcome.result, context)) {
        configure(scan, options, false);
        (void)runPhase(scan, link, prompt, options, names, outcome.result, context);
    }
    sortAddresses(outcome.result);

    restoreAfterScan(*backup.gateway, link, prompt, engineer, outcome);
    return outcome;
}

} // namespace korvan
