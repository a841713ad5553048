/*
 * Turns the program's command-line words into a ProgramArguments record and supplies the usage
 * text. Each word is first offered to readGatewayOption, then checked as the search port, help,
 * version, an unknown dash option or the single project file. The first error ends the scan, and
 * the check for conflicting gateway options runs only once every word has passed.
 */
#include "shell/CommandLine.h"

namespace korvan::gui {

ProgramArguments parseProgramArguments(const std::vector<std::string>& words) {
    ProgramArguments arguments;
    // The loop stops as soon as error is set, so the error reported is always the first problem
    // met.
    for (std::size_t i = 0; i < words.size() && arguments.error.empty(); ++i) {
        const std::string& word = words[i];
        const GatewayOptionRead read = readGatewayOption(words, i, arguments.gateway);
        if (read.matched)
            arguments.error = read.error;
        else if (word == "--search-port")
            arguments.error = readPortValue(words, i, arguments.searchPort);
        else if (word == "--help" || word == "-h")
            arguments.help = true;
        else if (word == "--version")
            arguments.version = true;
        else if (word.size() > 1 && word.starts_with("-"))
            arguments.error = "unknown option '" + word + "'";
        else if (arguments.projectFile)
            arguments.error = "unexpected argument '" + word + "': one project file at most";
        else
            arguments.projectFile = word;
    }
    // Run after all words are read because a conflict lies in the combination of gateway options,
    // not in any single word; it never overwrites an earlier error.
    if (arguments.error.empty())
        arguments.error = gatewayOptionsConflict(arguments.gateway);
    return arguments;
}

const char* programUsage() {
    return "usage: korvan [--model vela-1h-tcp|vela-3h-tcp|vela-3h-rtu]\n"
           "              [--gateway HOST[:PORT] | --serial DEVICE] [--mgmt-port PORT]\n"
           "              [--search-port PORT] [PROJECT.xml]\n"
           "       korvan --help | --version\n\n"
           "  --model        skips the device dialog (the letter case does not matter)\n"
           "  --gateway      the gateway on Ethernet, configuration port 502 unless given\n"
           "  --mgmt-port    the gateway's management port (18801 unless given)\n"
           "  --search-port  the UDP port the gateway search asks on (the management port\n"
           "                 unless given)\n"
           "  --serial       the serial port of a Vela-3H-RTU gateway\n"
           "  PROJECT.xml    the project opened at start instead of the model's template\n"
           "  --version      prints the version\n";
}

} // namespace korvan::gui
