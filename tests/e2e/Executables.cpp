/*
 * Builds the command line each end-to-end test starts, choosing from environment variables between
 * the Linux build's program and a Windows .exe under Wine. It also strips the CR LF line ends of
 * Windows output.
 */
#include "Executables.h"

#include <cstdlib>

namespace korvan::test {
namespace {

// An unset variable reads as empty, so a variable set to an empty string counts as unset too.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

bool windowsPrograms() {
    return !environment("KORVAN_E2E_WINDOWS_BIN").empty();
}

std::vector<std::string> commandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    const std::string windowsBin = environment("KORVAN_E2E_WINDOWS_BIN");
    const bool onWine =
        !windowsBin.empty() &&
        (program == "korvanctl" || (program == "vela-sim" && environment("KORVAN_E2E_SIM") == "windows"));
    if (onWine) {
        const std::string wine = environment("KORVAN_E2E_WINE");
        words = {wine.empty() ? "wine64" : wine, windowsBin + "/" + program + ".exe"};
    } else {
        words = {program.starts_with('/') ? program : std::string(KORVAN_BIN_DIR) + "/" + program};
    }
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// Drops only a CR that directly precedes an LF. "a\r\n" becomes "a\n" and "\r\r\n" becomes "\r\n",
// while a lone CR stays.
void normalizeLineEnds(std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    text = std::move(plain);
}

} // namespace korvan::test
