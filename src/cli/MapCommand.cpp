#include "CliOptions.h"
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "ProjectLoading.h"
#include "TableOutput.h"
#include "app/AppState.h"
#include "mapping/RegisterMap.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace korvan::cli {
namespace {

std::string joinUses(const std::vector<RegisterByteUse>& uses) {
    std::string text;
    for (const RegisterByteUse& use : uses)
        text += (text.empty() ? "" : " | ") + use.text;
    return text.empty() ? "-" : text;
}

Table valueTable(const RegisterMap& map) {
    Table table{{"Channel", "Node", "Command", "Name", "Field", "Bytes", "Memory", "Length", "Register",
                 "Registers", "Type", "Order", "Unit"}};
    for (const RegisterMapValue& value : map.values)
        table.push_back({value.channel, std::to_string(value.nodeAddress),
                         std::to_string(value.commandNumber), value.commandName,
                         value.memory == RegisterMapValue::Memory::Send ? "Request data" : value.field,
                         value.byteRange, std::to_string(value.address), std::to_string(value.length),
                         std::to_string(value.firstRegister), std::to_string(value.registerCount),
                         value.dataType, value.byteOrder, value.unit});
    return table;
}

Table registerTable(const RegisterMap& map) {
    Table table{{"Register", "Memory", "High byte", "Low byte", "Conflict"}};
    for (const RegisterMapRow& row : map.registers)
        table.push_back({std::to_string(row.number),
                         std::to_string(row.highAddress) + "-" + std::to_string(row.highAddress + 1),
                         joinUses(row.bytes[0]), joinUses(row.bytes[1]), row.conflict ? "conflict" : ""});
    return table;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// An array of objects keyed by the header row; whole numbers stay numbers.
std::string jsonText(const Table& table, const std::vector<std::string>& warnings,
                     const std::vector<std::size_t>& numberColumns) {
    std::string text = "{\n  \"rows\": [";
    for (std::size_t r = 1; r < table.size(); ++r) {
        text += r == 1 ? "\n    {" : ",\n    {";
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            text += (c == 0 ? "" : ", ") + jsonString(table[0][c]) + ": ";
            const bool number =
                std::find(numberColumns.begin(), numberColumns.end(), c) != numberColumns.end();
            text += number ? table[r][c] : jsonString(table[r][c]);
        }
        text += "}";
    }
    text += "\n  ],\n  \"warnings\": [";
    for (std::size_t w = 0; w < warnings.size(); ++w)
        text += (w == 0 ? "\n    " : ",\n    ") + jsonString(warnings[w]);
    return text + "\n  ]\n}\n";
}

bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int runMap(CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {"-o"}, {"--registers"});
    arguments.expectPositional(1, "FILE");
    const std::optional<std::string> output = arguments.value("-o");
    if (output && !endsWith(*output, ".csv") && !endsWith(*output, ".json")) {
        context.note("'" + *output + "' ends in neither .csv nor .json: give OUT.csv or OUT.json");
        return ExitUsage;
    }
    AppState state;
    CProductTarn product;
    if (!openProjectFile(context, state, product, arguments.positional()[0]))
        return ExitBadProject;
    const RegisterMap map = buildRegisterMap(product);
    const bool registers = arguments.flag("--registers");
    const Table table = registers ? registerTable(map) : valueTable(map);
    for (const std::string& warning : map.warnings)
        context.err << "korvanctl: warning: " << warning << '\n';
    if (!output) {
        printAligned(table, context.out);
        return ExitOk;
    }
    const std::vector<std::size_t> numbers =
        registers ? std::vector<std::size_t>{0} : std::vector<std::size_t>{1, 2, 6, 7, 8, 9};
    const std::string bytes =
        endsWith(*output, ".csv") ? csvText(table) : jsonText(table, map.warnings, numbers);
    const std::string problem = os::replaceFileAtomically(*output, bytes);
    if (!problem.empty()) {
        context.note("cannot write '" + *output + "': " + problem);
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace korvan::cli
