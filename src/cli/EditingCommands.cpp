/*
 * Implements the check, automap and export commands, each of which first opens a project file
 * through openProjectFile. check reports on the project, automap rewrites its addresses and saves
 * it, and export writes it out as a spreadsheet. check runs its tests in a fixed order: node
 * validation, the receive-length warnings, mapping conflicts, then unsendable values. It returns
 * at the first failing test with that test's exit status. noteMappingOverlaps is also called by
 * the download when it is refused for a mapping conflict, so the overlap lines read the same from
 * both commands.
 */
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "app/AppState.h"
#include "base/ResultCode.h"
#include "export/SpreadsheetExport.h"
#include "link/DownloadRanges.h"
#include "link/LinkMessages.h"
#include "mapping/AutoMapping.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/ConflictCheck.h"
#include "mapping/MappingOverlaps.h"
#include "mapping/PlcLayout.h"
#include "model/CHartbus.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"

namespace korvan::cli {
namespace {

// Every node of every channel's current mode, as the download checks them first; the
// failing node is named after the program's message.
ResultCode validateNodes(const CliContext& context, const CProductTarn& product, const std::string& path) {
    // Stops at the first node whose validate does not succeed, so later nodes and channels go
    // unchecked and only one location is ever noted.
    for (const CHartbus* channel : product.channels())
        for (const COrlaNode* node : channel->currentNodes())
            if (const ResultCode code = node->validate(context.prompt); !succeeded(code)) {
                context.note("in " + channel->busName() + " " + node->nodeName() + " of '" + path + "'");
                return code;
            }
    return ResultCode::Success;
}

// The size test keeps the compare offset from going below zero: "a" against ".xlsx" answers false
// without comparing.
bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// Each overlap in the words the desktop's Conflict Detection lists them with, then how many
// were left out or how to lay the addresses out.
void noteMappingOverlaps(const CliContext& context, const CProductTarn& product) {
    // At most 10 overlaps are listed and leftOut counts the rest; a leftOut at or above
    // MappingOverlaps::countLimit is printed as a lower bound with "at least". For example, 1 left
    // out reads "... and 1 more overlap", and 3 reads "... and 3 more overlaps".
    const MappingOverlaps found = findMappingOverlaps(product, 10);
    for (const MappingOverlap& overlap : found.listed)
        context.note(overlap.text);
    if (found.leftOut > 0)
        context.note("... and " +
                     std::string(found.leftOut >= MappingOverlaps::countLimit ? "at least " : "") +
                     std::to_string(found.leftOut) + " more overlap" + (found.leftOut == 1 ? "" : "s") +
                     " ('korvanctl automap' lays the addresses out)");
    else if (!found.listed.empty())
        context.note("'korvanctl automap' lays the addresses out without overlaps");
}

int runCheck(CliContext& context) {
    // Only --strict is accepted, and the project path is the single positional argument.
    const CommandArguments arguments(context.invocation.arguments, {}, {"--strict"});
    arguments.expectPositional(1, "FILE");
    const std::string& path = arguments.positional()[0];
    CommandProject project;
    if (!openProjectFile(context, project, path))
        return ExitBadProject;
    // A failing node exits with that node's ResultCode value itself, not with one of the ExitCode
    // constants.
    if (const ResultCode code = validateNodes(context, project.product, path); !succeeded(code))
        return static_cast<int>(code);
    // Commands that hand the PLC nothing, or not their whole reply: warned about, and a
    // failure only when asked for, so that scripts relying on the exit status keep working.
    const std::vector<std::string> lengthWarnings = receiveLengthWarnings(project.product);
    for (const std::string& warning : lengthWarnings)
        context.note("warning: " + warning);
    // Conflicts print the same message the download uses, then the overlap lines, and exit 11.
    if (hasMappingConflict(project.product)) {
        context.prompt.message(link_text::mappingConflicts);
        noteMappingOverlaps(context, project.product);
        return ExitMappingConflict;
    }
    // The download refuses a value that its frame cannot carry; so does the check before it.
    if (const auto unsendable = unsendableValue(project.product)) {
        context.prompt.message(*unsendable);
        return toInt(ResultCode::OutOfRange);
    }
    // --strict turns length warnings into exit 11 only after the conflict and value checks passed,
    // so a real conflict or an unsendable value is reported first.
    if (arguments.flag("--strict") && !lengthWarnings.empty())
        return ExitMappingConflict;
    return ExitOk;
}

int runAutomap(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"-o"}, {"--align", "--plc", "--cdab"});
    arguments.expectPositional(1, "FILE");
    const std::string& input = arguments.positional()[0];
    // Without -o the input file is overwritten with the new layout.
    const std::string output = arguments.value("-o").value_or(input);
    CommandProject project;
    if (!openProjectFile(context, project, input))
        return ExitBadProject;
    // Every question raised while laying out addresses is answered Yes, so the command never waits
    // for a reply.
    context.prompt.setAnswer(Answer::Yes);
    // --plc takes its own layout path, with --cdab choosing the Cdab float word order instead of
    // Abcd.
    if (arguments.flag("--plc")) {
        const PlcLayoutReport report =
            plcLayout(project.product, {},
                      arguments.flag("--cdab") ? FloatWordOrder::Cdab : FloatWordOrder::Abcd, context.prompt);
        context.prompt.message(plcLayoutSummary(report));
        return saveProjectFile(context, project.product, output);
    }
    // --cdab without --plc is a usage error, found only after the project opened, so an unreadable
    // file is reported first as exit 65.
    if (arguments.flag("--cdab")) {
        context.note("--cdab goes with --plc");
        return ExitUsage;
    }
    // The project is saved whatever autoMapAddresses returns; --align chooses register-aligned
    // placement over packed.
    static_cast<void>(
        autoMapAddresses(project.product, context.prompt,
                         arguments.flag("--align") ? MappingLayout::RegisterAligned : MappingLayout::Packed));
    return saveProjectFile(context, project.product, output);
}

int runExport(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"-o"}, {});
    arguments.expectPositional(1, "FILE");
    const std::string output = arguments.required("-o", "OUT.xlsx");
    CommandProject project;
    if (!openProjectFile(context, project, arguments.positional()[0]))
        return ExitBadProject;
    // A name without .xlsx only draws a warning; the workbook is still written to exactly that
    // path, and a failed write exits 1.
    if (!endsWith(output, ".xlsx"))
        context.note("warning: '" + output +
                     "' does not end in .xlsx; it is written as an .xlsx workbook all the same");
    return exportSpreadsheetTo(project.product, output, context.prompt) ? ExitOk : ExitFailure;
}

} // namespace korvan::cli
