/*
 * Opens and saves project files for the commands. openProjectFile checks that the path is a file
 * and reads the file's facts. It then picks the model, taking --model first or else what the file
 * implies, starts the product for that model and loads the file. After a good load it refuses
 * channels the model lacks and warns of channels the file omits. Failures are told through the
 * prompt, the note or both, and the caller only gets false.
 */
#include "ProjectLoading.h"

#include "CliOptions.h"
#include "CommandTable.h"
#include "ExitCode.h"
#include "StderrPrompt.h"
#include "app/ProjectLoad.h"
#include "app/StartSequence.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"
#include "projectfile/ProjectFileModel.h"

#include <algorithm>
#include <cctype>

namespace korvan::cli {
namespace {

// "Channel2", "Channel2 and Channel3", "Channel1, Channel2 and Channel3" (or "or").
std::string channelList(const std::vector<int>& channels, std::string_view conjunction = "and") {
    // With "or", {1, 2, 3} gives "Channel1, Channel2 or Channel3": i=1 takes ", " since 2 is not
    // the size, and i=2 takes " or ". An empty list gives "".
    std::string text;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (i > 0)
            text += i + 1 == channels.size() ? " " + std::string(conjunction) + " " : std::string(", ");
        text += "Channel" + std::to_string(channels[i]);
    }
    return text;
}

// The model's name as --model takes it: "vela-3h-tcp".
std::string optionName(GatewayModel model) {
    // The cast to unsigned char keeps std::tolower defined for any byte of the name.
    std::string name(modelName(model));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The model's channels the file holds no element for: a load leaves them without parameters.
std::vector<int> channelsMissing(const ProjectFileFacts& facts, GatewayModel model) {
    // Channels 1 to channelTotal(model) that are not in facts.channels: with 4 channels and a file
    // holding 1 and 3, this gives {2, 4}.
    std::vector<int> missing;
    for (int channel = 1; channel <= channelTotal(model); ++channel)
        if (std::find(facts.channels.begin(), facts.channels.end(), channel) == facts.channels.end())
            missing.push_back(channel);
    return missing;
}

// --model wins over the file, so a conflict between the two comes out of the load as a model
// mismatch. A file without a model throws a usage error naming its protocol mode.
GatewayModel chooseModel(const CliContext& context, const ProjectFileFacts& facts, const std::string& path) {
    if (context.invocation.model)
        return *context.invocation.model;
    if (const auto inferred = inferredModel(facts))
        return *inferred;
    throw UsageError{"'" + path + "' does not say which gateway model it is for (its network side has " +
                     (facts.protocolMode ? "protocol mode " + std::to_string(*facts.protocolMode)
                                         : std::string("no protocol mode")) +
                     "): give --model"};
}

} // namespace

bool openProjectFile(CliContext& context, AppState& state, CProductTarn& product, const std::string& path) {
    // A missing path and one that exists but is not a file both fail here, before the file is
    // read.
    if (const os::PathState at = os::examinePath(path); at.kind != os::PathKind::File) {
        context.prompt.message("File not exisit");
        context.note(at.kind == os::PathKind::Missing
                         ? "cannot find the project file '" + path + "'"
                         : "cannot open the project file '" + path + "': " + os::pathProblem(at));
        return false;
    }
    const ProjectFileFacts facts = readProjectFileFacts(path);
    if (!facts.isProject()) {
        context.prompt.message(facts.message);
        return false;
    }
    const GatewayModel model = chooseModel(context, facts, path);
    const std::optional<GatewayModel> fileModel = inferredModel(facts);
    // A hint is only possible when the file implies a model; otherwise useInstead stays empty.
    const std::string useInstead =
        fileModel ? "leave --model out, or give --model " + optionName(*fileModel) : std::string();
    // The product is started for the chosen model before loading, so the load reads the file into
    // that model.
    startProduct(state, product, model);
    const LoadResult loaded = loadProject(product, state, context.prompt, path);
    if (!loaded.ok()) {
        context.prompt.message(loaded.message);
        // The mismatch is explained only when the file's own model is known.
        if (loaded.status == LoadStatus::ModelMismatch && fileModel)
            context.note("'" + path + "' is a " + std::string(modelName(*fileModel)) + " project, not a " +
                         std::string(modelName(model)) + " one: " + useInstead);
        return false;
    }
    // A file with channels beyond the model is refused, even though it loaded, because saving it
    // would lose them.
    if (const std::vector<int> beyond = channelsBeyondModel(facts, model); !beyond.empty()) {
        context.note("'" + path + "' holds " + channelList(beyond) + ", which a " +
                     std::string(modelName(model)) + " does not have (they would be lost)" +
                     (fileModel && *fileModel != model ? ": " + useInstead : std::string()));
        return false;
    }
    // Missing channels only warn; the open still succeeds.
    if (const std::vector<int> missing = channelsMissing(facts, model); !missing.empty())
        context.note("warning: '" + path + "' holds no " + channelList(missing, "or") + ": in this " +
                     std::string(modelName(model)) + " project " +
                     (missing.size() == 1 ? "it has" : "they have") + " no parameters");
    return true;
}

bool openProjectArgument(CliContext& context, CommandProject& project) {
    // No options are accepted, only the one FILE.
    const CommandArguments arguments(context.invocation.arguments, {}, {});
    arguments.expectPositional(1, "FILE");
    return openProjectFile(context, project, arguments.positional()[0]);
}

int saveProjectFile(CliContext& context, const CProductTarn& product, const std::string& path) {
    // A failed save prints its message and gives ExitFailure.
    if (const SaveResult saved = saveToFile(product, path); !saved.ok) {
        context.prompt.message(saved.message);
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace korvan::cli
