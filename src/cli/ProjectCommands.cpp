/*
 * Runs 'new' and 'show'. runNew starts a project for --model from the model's template, or with
 * the defaults when the template cannot be used. It can then replace the project's nodes with an
 * instrument list and saves the result to -o. Each check before saveProjectFile returns first, so
 * a failed 'new' writes nothing. runShow opens FILE and prints its listing.
 */
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "ProjectListing.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "app/AppState.h"
#include "app/InstrumentNodes.h"
#include "app/StartSequence.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"

#include <ostream>

namespace korvan::cli {
namespace {

// A korvanctl copied away from its files still writes the project, with the defaults, but
// says where it looked for the template.
void reportTemplateNotUsed(CliContext& context, const std::string& name) {
    // An empty program directory is reported as "/".
    const std::string folder = os::programDirectory().empty() ? "/" : os::programDirectory();
    context.err << "korvanctl: "
                << (os::fileExists(os::joinPath(folder, name))
                        ? "the template " + name + " in " + folder + " cannot be used"
                        : "no template " + name + " in " + folder)
                << ": the project has the defaults\n";
}

} // namespace

int runNew(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"-o", "--instruments"}, {"--force"});
    arguments.expectPositional(0);
    const std::string output = arguments.required("-o", "FILE");
    const GatewayModel model = context.requireModel();
    // An existing output is refused before the template is loaded, unless --force is given.
    if (os::fileExists(output) && !arguments.flag("--force")) {
        context.note("'" + output + "' exists; give --force to replace it");
        return ExitFailure;
    }
    CommandProject project(model);
    const std::string templateName(templateFileName(project.state.model));
    if (!loadModelTemplate(project.product, project.state, context.prompt, programFile(templateName)))
        reportTemplateNotUsed(context, templateName);
    if (const auto listPath = arguments.value("--instruments")) {
        // An instrument list is a few kilobytes; a file far larger is no list.
        const os::FileContents list = os::readWholeFile(*listPath, 1024 * 1024);
        if (!list.error.empty()) {
            context.note("'" + *listPath + "' cannot be read: " + list.error + "; nothing was written");
            return ExitBadProject;
        }
        const InstrumentListRead read = readInstrumentList(list.bytes, model);
        if (!read.error.empty()) {
            context.note("'" + *listPath + "' " + read.error + "; nothing was written");
            return ExitBadProject;
        }
        // The template's nodes are all removed first, so the list replaces them rather than adding
        // to them.
        removeAllNodes(project.product);
        if (const std::string problem = addInstrumentNodes(project.product, read.instruments);
            !problem.empty()) {
            context.note("'" + *listPath + "': " + problem + "; nothing was written");
            return ExitBadProject;
        }
    }
    // The save's status is the command's exit status.
    return saveProjectFile(context, project.product, output);
}

int runShow(CliContext& context) {
    CommandProject project;
    // openProjectArgument takes exactly one positional FILE and no options.
    if (!openProjectArgument(context, project))
        return ExitBadProject;
    printProjectListing(project.product, context.out);
    return ExitOk;
}

} // namespace korvan::cli
