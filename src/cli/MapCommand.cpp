/*
 * Runs 'map': opens FILE, builds its register map, and prints it as a table of values (or of
 * registers, with --registers) to standard output. With -o it writes the table to a .csv or .json
 * file instead. The map's warnings go to standard error either way, followed by any that
 * writeMapFile adds.
 */
#include "CliOptions.h"
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "ProjectLoading.h"
#include "app/AppState.h"
#include "export/RegisterMapFile.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapTable.h"
#include "model/CProductTarn.h"

#include <ostream>

namespace korvan::cli {
namespace {

// The size test keeps the offset from going below zero for text shorter than the ending; "a.csv"
// is compared from index 1.
bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int runMap(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"-o"}, {"--registers"});
    arguments.expectPositional(1, "FILE");
    const std::optional<std::string> output = arguments.value("-o");
    // The ending is checked, case-sensitively, before the project is opened, so a wrong name such
    // as "OUT.CSV" fails without FILE being read.
    if (output && !endsWith(*output, ".csv") && !endsWith(*output, ".json")) {
        context.note("'" + *output + "' ends in neither .csv nor .json: give OUT.csv or OUT.json");
        return ExitUsage;
    }
    CommandProject project;
    if (!openProjectFile(context, project, arguments.positional()[0]))
        return ExitBadProject;
    const RegisterMap map = buildRegisterMap(project.product);
    const bool registers = arguments.flag("--registers");
    const MapTable table = registers ? registerTable(map) : valueTable(map);
    for (const std::string& warning : map.warnings)
        context.err << "korvanctl: warning: " << warning << '\n';
    if (!output) {
        context.out << alignedText(table);
        return ExitOk;
    }
    std::vector<std::string> added;
    const std::string problem = writeMapFile(*output, table, map.warnings, &added);
    for (const std::string& warning : added)
        context.err << "korvanctl: warning: " << warning << '\n';
    // The warnings writeMapFile added are printed before a write failure is reported.
    if (!problem.empty()) {
        context.note("cannot write '" + *output + "': " + problem);
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace korvan::cli
