/*
 * Splits the command line into global options, one command and its arguments, then splits a
 * command's own arguments into values, flags and positionals. Every malformed word throws
 * UsageError with the message to show.
 */
#include "CliOptions.h"

#include <algorithm>

namespace korvan::cli {
namespace {

// A negative number such as -1.5 is an argument, not an option.
bool looksLikeOption(const std::string& word) {
    // "-v" is an option. "-1.5", "-.5" and a lone "-" are not.
    return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9') && word[1] != '.';
}

} // namespace

Invocation parseInvocation(const std::vector<std::string>& words) {
    Invocation invocation;
    bool commandSeen = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Gateway options are tried first on every word, including after the command. A read error
        // stops parsing at once.
        const GatewayOptionRead read = readGatewayOption(words, i, invocation);
        if (!read.error.empty())
            throw UsageError{read.error};
        if (read.matched) {
            if (word == "--gateway")
                invocation.gatewayPortGiven = words[i].find(':') != std::string::npos;
            continue;
        }
        if (word == "--search-port") {
            if (std::string error = readPortValue(words, i, invocation.searchPort); !error.empty())
                throw UsageError{error};
        } else if (word == "--trace") {
            if (i + 1 >= words.size())
                throw UsageError{word + " needs a value"};
            // The value word is consumed, so the loop skips it.
            invocation.tracePath = words[++i];
            if (invocation.tracePath->empty())
                throw UsageError{"--trace needs a file name"};
        } else if (word == "--help" || word == "-h") {
            invocation.help = true;
        } else if (word == "--version") {
            invocation.version = true;
        } else if (commandSeen) {
            invocation.arguments.push_back(word);
        } else if (looksLikeOption(word)) {
            throw UsageError{"unknown option '" + word + "'"};
        } else {
            // The first word that is not an option is the command.
            invocation.command = word;
            commandSeen = true;
        }
    }
    // Conflicts are judged only once every word has been read.
    if (const std::string conflict = gatewayOptionsConflict(invocation); !conflict.empty())
        throw UsageError{conflict};
    return invocation;
}

CommandArguments::CommandArguments(const std::vector<std::string>& words,
                                   const std::vector<std::string>& valueOptions,
                                   const std::vector<std::string>& flagOptions) {
    const auto contains = [](const std::vector<std::string>& list, const std::string& word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (contains(valueOptions, word)) {
            if (i + 1 >= words.size())
                throw UsageError{word + " needs a value"};
            // The next word is taken as the value even if it starts with a dash.
            values_.emplace_back(word, words[++i]);
        } else if (contains(flagOptions, word)) {
            flags_.push_back(word);
        } else if (looksLikeOption(word)) {
            throw UsageError{"unknown option '" + word + "'"};
        } else {
            positional_.push_back(word);
        }
    }
}

std::optional<std::string> CommandArguments::value(const std::string& option) const {
    // Searching backwards makes the last occurrence win: "--port 1 --port 2" gives "2".
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->first == option)
            return it->second;
    return std::nullopt;
}

std::string CommandArguments::required(const std::string& option, const std::string& what) const {
    if (auto found = value(option))
        return *found;
    // The message names the option and what it stands for, as in "missing --file project file".
    throw UsageError{"missing " + option + " " + what};
}

bool CommandArguments::flag(const std::string& option) const {
    return std::find(flags_.begin(), flags_.end(), option) != flags_.end();
}

// The count must match exactly. The first extra word is named in the error.
void CommandArguments::expectPositional(std::size_t count, std::string_view what) const {
    if (positional_.size() < count)
        throw UsageError{"missing " + std::string(what)};
    if (positional_.size() > count)
        throw UsageError{"unexpected argument '" + positional_[count] + "'"};
}

} // namespace korvan::cli
