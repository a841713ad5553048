#pragma once

#include "app/AppState.h"
#include "app/StartSequence.h"
#include "model/CProductTarn.h"

#include <string>

namespace korvan::cli {

struct CliContext;

// The project a command works on: the program's state and the product, opened from a file
// or started for a model.
struct CommandProject {
    CommandProject() = default;
    explicit CommandProject(GatewayModel model) { startProduct(state, product, model); }

    AppState state;
    CProductTarn product;
};

// Starts a product and opens the project file into it, as the desktop program opens one.
// The model is --model, or else the one the file is for (a usage error when the file does
// not tell). False after the program's message ("File not exisit", the protocol mismatch,
// or why the file cannot be read) and korvanctl's line of context; also when the file holds
// channels the model does not have, which would be lost at the next save.
bool openProjectFile(CliContext& context, AppState& state, CProductTarn& product, const std::string& path);
inline bool openProjectFile(CliContext& context, CommandProject& project, const std::string& path) {
    return openProjectFile(context, project.state, project.product, path);
}

// Opens the project file that is the command's one argument (a usage error without it, or with
// an option), as openProjectFile.
bool openProjectArgument(CliContext& context, CommandProject& project);

// Writes the project file safely; the exit status, after the save's message on failure.
int saveProjectFile(CliContext& context, const CProductTarn& product, const std::string& path);

} // namespace korvan::cli
