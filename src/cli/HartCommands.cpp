#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "StderrPrompt.h"
#include "base/Ieee754.h"
#include "hart/CodeTableLibraries.h"
#include "os/FileSystem.h"
#include "tools/FloatConverter.h"
#include "tools/PackedAsciiConverter.h"

#include <charconv>
#include <functional>
#include <optional>
#include <ostream>

namespace korvan::cli {
namespace {

// The command's words joined by single blanks, so that both `pack "AB CD"` and `pack AB CD`
// convert the same text.
std::string joinedArguments(const CliContext& context, const char* what) {
    const CommandArguments arguments(context.invocation.arguments, {}, {});
    if (arguments.positional().empty())
        throw UsageError{context.invocation.command + " needs " + what};
    std::string text;
    for (const std::string& word : arguments.positional())
        text += (text.empty() ? "" : " ") + word;
    return text;
}

int printed(CliContext& context, const std::optional<std::string>& text) {
    if (!text)
        return ExitFailure;
    context.out << *text << '\n';
    return ExitOk;
}

// A code byte 0-255 as the program passes it to the libraries.
int codeArgument(const CliContext& context) {
    const CommandArguments arguments(context.invocation.arguments, {}, {});
    arguments.expectPositional(1, "CODE");
    const std::string& text = arguments.positional()[0];
    int code = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size() || code < 0 || code > 255)
        throw UsageError{"'" + text + "' is not a code (0-255)"};
    return code;
}

// Follows the libraries' own message: a korvanctl copied away from them says where it looked.
void reportLibraryFolder(const CliContext& context) {
    const std::string folder = os::programDirectory().empty() ? "/" : os::programDirectory();
    context.err << "korvanctl: looked for " << CodeTableLibraries::MakerlexFile << " and "
                << CodeTableLibraries::MeaslexFile << " in " << folder << '\n';
}

// The text one of the code-table libraries gives for the code argument; `lookUp` answers
// nothing when the library lacks its function, after the program's message.
int printLibraryText(CliContext& context,
                     const std::function<std::optional<std::string>(CodeTableLibraries&, int)>& lookUp) {
    const int code = codeArgument(context);
    CodeTableLibraries libraries(context.prompt);
    std::optional<std::string> text;
    if (libraries.bind() != BindOutcome::LoadFailed)
        text = lookUp(libraries, code);
    if (!text) {
        reportLibraryFolder(context);
        return ExitFailure;
    }
    context.out << *text << '\n';
    return ExitOk;
}

} // namespace

int runPack(CliContext& context) {
    return printed(context, packTextToHex(joinedArguments(context, "TEXT"), context.prompt));
}

int runUnpack(CliContext& context) {
    return printed(context, unpackHexToText(joinedArguments(context, "HEX"), context.prompt));
}

int runFloatToHex(CliContext& context) {
    const auto value = parseFloatText(joinedArguments(context, "NUMBER"), context.prompt);
    return printed(context, value ? std::optional(floatToHexText(*value)) : std::nullopt);
}

int runHexToFloat(CliContext& context) {
    const auto value = hexTextToFloat(joinedArguments(context, "HEX"), context.prompt);
    return printed(context, value ? std::optional(shortFloatText(*value)) : std::nullopt);
}

int runUnit(CliContext& context) {
    return printLibraryText(
        context, [](CodeTableLibraries& libraries, int code) -> std::optional<std::string> {
            if (!libraries.hasUnitFunction()) {
                static_cast<void>(libraries.unitText(code)); // says that the function is missing
                return std::nullopt;
            }
            return libraries.unitText(code);
        });
}

int runMaker(CliContext& context) {
    return printLibraryText(
        context, [&context](CodeTableLibraries& libraries, int code) -> std::optional<std::string> {
            if (!libraries.hasManufacturerFunction()) {
                context.prompt.message("Failed calling function in " +
                                       std::string(CodeTableLibraries::MakerlexFile) + "!");
                return std::nullopt;
            }
            return libraries.manufacturerText(code);
        });
}

} // namespace korvan::cli
