/*
 * Implements diff and verify. runDiff opens two project files and prints the values in which they
 * differ. runVerify either checks one gateway, over the link the command line names, against a
 * project, or with --inventory checks each listed gateway through verifyInventory, jobs of them at
 * a time (8 by default). It prints one tab-separated line per gateway and a tally. For the
 * inventory, each gateway gets its own link and CollectingPrompt, and its project is loaded only
 * when its turn comes. Exit statuses: ExitFailure outranks ExitDiffers, which outranks ExitOk, and
 * ExitBadProject means a project or the inventory could not be used.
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
#include "app/GatewayVerify.h"
#include "app/PlantInventory.h"
#include "app/ProjectLoad.h"
#include "app/StartSequence.h"
#include "base/CsvCell.h"
#include "base/Decimal.h"
#include "base/Prompt.h"
#include "link/ProductComparison.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "session/GatewayOperation.h"

#include <memory>
#include <ostream>

namespace korvan::cli {
namespace {

// One line per difference, in the order given.
void printDifferences(const CliContext& context, const std::vector<ProductDifference>& differences) {
    for (const ProductDifference& difference : differences)
        context.out << differenceLine(difference) << '\n';
}

// Singular only for exactly one: 1 gives "1 value", 0 and 3 give "0 values" and "3 values".
std::string valueCount(std::size_t count) {
    return decimalText(static_cast<std::int64_t>(count)) + (count == 1 ? " value" : " values");
}

// Keeps the messages of one gateway's verify, which runs beside others: the last one says
// why it failed.
class CollectingPrompt : public Prompt {
public:
    // Messages are kept in order, so the last one is the latest reason.
    void message(std::string_view text) override { messages.emplace_back(text); }
    // Every question is answered No, so a verify run beside others never consents to anything it
    // would ask.
    Answer ask(QuestionId, std::string_view, Buttons) override { return Answer::No; }
    std::optional<std::string> chooseSaveFile(const FileRequest&) override { return std::nullopt; }
    std::vector<std::string> messages;
};

// A serial device outranks the network. Without one, the entry must name a gateway, whose host and
// port the link takes along with the management port.
std::unique_ptr<WatchedLink> linkOf(const InventoryEntry& entry) {
    if (entry.options.serialDevice)
        return std::make_unique<WatchedLink>(*entry.options.serialDevice);
    LinkSettings settings;
    settings.host = entry.options.gateway->host;
    settings.configurationPort = entry.options.gateway->port;
    settings.managementPort = entry.options.managementPort;
    return std::make_unique<WatchedLink>(settings);
}

// A failed read takes the last message the prompt kept, else the upload code's text, with the
// link's failure context appended in parentheses. Holds carries a count of 0, and Differs the
// number of differences.
GatewayVerdict verifyEntry(const InventoryEntry& entry, const CProductTarn& project) {
    CollectingPrompt prompt;
    const std::unique_ptr<WatchedLink> link = linkOf(entry);
    const VerifyOutcome outcome = verifyGateway(project, *link, prompt);
    if (!outcome.uploaded()) {
        std::string message = prompt.messages.empty() ? std::string(resultMessage(outcome.upload.code))
                                                      : prompt.messages.back();
        if (const std::string where = link->failureContext(); !where.empty())
            message += " (" + where + ")";
        return {GatewayVerdict::Kind::Failed, 0, message};
    }
    if (outcome.differences.empty())
        return {GatewayVerdict::Kind::Holds, 0, {}};
    return {GatewayVerdict::Kind::Differs, outcome.differences.size(), {}};
}

// A project that cannot be used fails its gateway without a link being opened.
struct LoadedProject {
    AppState state;
    std::unique_ptr<CProductTarn> product = std::make_unique<CProductTarn>();
    // Set when loading failed; the gateway is then given this verdict and never contacted.
    std::optional<GatewayVerdict> failed;
};

// The product is started for the entry's model before loading, so the entry must name one.
LoadedProject loadEntryProject(const InventoryEntry& entry) {
    LoadedProject loaded;
    startProduct(loaded.state, *loaded.product, *entry.options.model);
    CollectingPrompt prompt;
    const LoadResult result = loadProject(*loaded.product, loaded.state, prompt, entry.projectPath);
    if (!result.ok()) {
        // The load's own message is preferred. When it is empty, the last prompt message is used,
        // and the project path is prefixed to either.
        std::string message =
            result.message.empty() && !prompt.messages.empty() ? prompt.messages.back() : result.message;
        loaded.failed =
            GatewayVerdict{GatewayVerdict::Kind::Failed, 0, "'" + entry.projectPath + "': " + message};
    }
    return loaded;
}

// An inventory lists at most some thousands of gateways: 16 MiB is far more than one needs.
constexpr std::size_t maxInventoryBytes = 16u << 20;

int verifyPlant(const CliContext& context, const std::string& path, int jobs) {
    // What is not a file (a folder, a device, a FIFO) is refused at once, never read or waited on.
    const os::FileContents text = os::readWholeFile(path, maxInventoryBytes);
    // An unreadable inventory fails before any project is loaded or gateway contacted.
    if (!text.error.empty()) {
        context.note("cannot read the inventory '" + path + "': " + text.error);
        return ExitBadProject;
    }
    const InventoryFile inventory = parseInventory(text.bytes, inventoryFolder(path));
    for (const std::string& error : inventory.errors)
        context.note("'" + path + "' " + error);
    // Any error in the inventory stops the whole run, even when other entries parse.
    if (!inventory.errors.empty())
        return ExitBadProject;
    // Each project is read when its gateway's turn comes and let go once verified, so that no
    // more projects are held than gateways are verified at a time.
    const std::vector<GatewayVerdict> verdicts = verifyInventory(inventory.entries, jobs, [&](std::size_t i) {
        const LoadedProject project = loadEntryProject(inventory.entries[i]);
        if (project.failed)
            return *project.failed;
        return verifyEntry(inventory.entries[i], *project.product);
    });
    // Indexed by the verdict kind's value, read in the tally as hold, differ and failed, in that
    // order.
    std::size_t counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        // Each line holds the project path, the link and the verdict, as cells separated by tabs.
        context.out << csvCell(inventory.entries[i].projectPath, '\t') << '\t'
                    << csvCell(inventory.entries[i].link, '\t') << '\t'
                    << csvCell(verdictText(verdicts[i]), '\t') << '\n';
        ++counts[static_cast<int>(verdicts[i].kind)];
    }
    context.note(decimalText(static_cast<std::int64_t>(verdicts.size())) +
                 " gateways: " + decimalText(static_cast<std::int64_t>(counts[0])) + " hold, " +
                 decimalText(static_cast<std::int64_t>(counts[1])) + " differ, " +
                 decimalText(static_cast<std::int64_t>(counts[2])) + " failed");
    // One failed gateway outranks any number that differ.
    if (counts[2] > 0)
        return ExitFailure;
    return counts[1] > 0 ? ExitDiffers : ExitOk;
}

} // namespace

int verifyAndReport(const CliContext& context, CProductTarn& project, WatchedLink& link,
                    const std::string& path) {
    OperationRequest request;
    request.operation = GatewayOperation::Verify;
    request.product = &project; // only read: the project is compared, never changed
    // Signals are watched only while the operation runs.
    const OperationOutcome outcome = [&] {
        const StopOnSignals stop;
        return runOperation(link, context.prompt, request, OperationContext(stop.token()));
    }();
    return reportVerify(context, outcome, link, path);
}

int reportVerify(const CliContext& context, const OperationOutcome& outcome, const WatchedLink& link,
                 const std::string& path) {
    if (!outcome.verified) {
        // The link failure is noted only when the read failed or was cancelled. The exit status
        // follows how the read ended.
        if (outcome.verifyRead.end == TransferEnd::Failed || outcome.verifyRead.end == TransferEnd::Cancelled)
            noteLinkFailure(context, link);
        context.note("the gateway's configuration could not be read to verify it");
        return exitStatusOf(outcome.verifyRead);
    }
    printDifferences(context, outcome.differences);
    if (outcome.differences.empty()) {
        context.note("the gateway holds '" + path + "'");
        return ExitOk;
    }
    context.note("the gateway differs from '" + path + "' in " + valueCount(outcome.differences.size()));
    return ExitDiffers;
}

int runDiff(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {}, {});
    arguments.expectPositional(2, "FILE");
    const std::string& firstPath = arguments.positional()[0];
    const std::string& secondPath = arguments.positional()[1];
    AppState firstState;
    AppState secondState;
    CProductTarn first;
    CProductTarn second;
    // The second file is opened only when the first one opened, so the notes stop at the first bad
    // file.
    if (!openProjectFile(context, firstState, first, firstPath) ||
        !openProjectFile(context, secondState, second, secondPath))
        return ExitBadProject;
    const std::vector<ProductDifference> differences =
        compareProducts(first, second, fileComparisonOptions(first.gatewayModel()));
    printDifferences(context, differences);
    if (differences.empty())
        return ExitOk;
    context.note("'" + firstPath + "' and '" + secondPath + "' differ in " + valueCount(differences.size()));
    return ExitDiffers;
}

int runVerify(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"--inventory", "--jobs"}, {});
    if (const auto inventory = arguments.value("--inventory")) {
        arguments.expectPositional(0);
        // The inventory gives each gateway its own model and link, so global link or model options
        // are refused with it.
        if (context.invocation.gateway || context.invocation.serialDevice || context.invocation.model)
            throw UsageError{"--inventory names each gateway's model and link itself"};
        // Without --jobs, 8 gateways are verified at a time. Any given value must be digits only,
        // from 1 to 256.
        int jobs = 8;
        if (const auto text = arguments.value("--jobs")) {
            if (!isDigitsOnly(*text) || decimalValue(*text) < 1 || decimalValue(*text) > 256)
                throw UsageError{"--jobs needs a number from 1 to 256"};
            jobs = decimalValue(*text);
        }
        return verifyPlant(context, *inventory, jobs);
    }
    // --jobs without --inventory is a usage error rather than being ignored.
    if (arguments.value("--jobs"))
        throw UsageError{"--jobs goes with --inventory"};
    arguments.expectPositional(1, "FILE");
    const std::string& path = arguments.positional()[0];
    // The link is made from the command line before the project is opened.
    std::unique_ptr<WatchedLink> link = linkFor(context.invocation);
    CommandProject project;
    if (!openProjectForLink(context, project.state, project.product, path))
        return ExitBadProject;
    return verifyAndReport(context, project.product, *link, path);
}

} // namespace korvan::cli
