/*
 * Holds the state of a command picker: which HART command numbers 0-254 are offered, the offered
 * and chosen lists, and the channel's running command count. The constructor removes the node's
 * numbers from the offered list, which is built in ascending order. moveRight and moveLeft shift
 * numbers between the two lists and keep the count in step. matchesFilter and commandName search
 * and name entries through the catalogue's descriptions.
 */
#include "mapping/CommandSelection.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "hart/HartCommandCatalogue.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"

#include <algorithm>
#include <cctype>

namespace korvan {

CommandSelection::CommandSelection(const COrlaNode& node, int channelCommandTotal)
    : count_(channelCommandTotal) {
    // Every number starts as offered, and each number the node already holds is cleared.
    offered_.fill(true);
    // A number above 254 ends the marking, as the node's list is taken to be well formed.
    for (const COrlaCommand* command : node.commands()) {
        if (command == nullptr)
            continue;
        // The loop stops at the first number of 255 or more, so numbers listed after it stay
        // offered.
        if (command->commandNumber() >= static_cast<std::uint32_t>(CommandNumbers))
            break;
        offered_[command->commandNumber()] = false;
    }
    // Because this runs from 0 upward, the left list starts in ascending order.
    for (int number = 0; number < CommandNumbers; ++number)
        if (offered_[static_cast<std::size_t>(number)])
            left_.push_back(number);
}

void CommandSelection::moveRight(std::optional<int> number, Prompt& prompt) {
    if (!number)
        return;
    const auto inLeft = std::find(left_.begin(), left_.end(), *number);
    // A number is moved only if it is in the left list and not already in the right list.
    if (inLeft == left_.end() || std::find(right_.begin(), right_.end(), *number) != right_.end())
        return;
    // The limit is checked before anything moves, so a refused number stays in the left list.
    if (count_ >= CountLimit) {
        prompt.message("Command is more than 100");
        return;
    }
    right_.push_back(*number);
    ++count_;
    left_.erase(inLeft);
}

void CommandSelection::moveLeft(std::optional<int> number) {
    if (!number)
        return;
    const auto inRight = std::find(right_.begin(), right_.end(), *number);
    if (inRight == right_.end())
        return;
    right_.erase(inRight);
    --count_;
    // upper_bound puts the number back in its ascending place, keeping the left list sorted.
    left_.insert(std::upper_bound(left_.begin(), left_.end(), *number), *number);
}

std::string_view CommandSelection::description(int number) {
    return HartCommandCatalogue::instance().commandDescription(number);
}

std::array<bool, CommandSelection::CommandNumbers> CommandSelection::chosen() const {
    std::array<bool, CommandNumbers> flags{};
    for (int number : right_)
        flags[static_cast<std::size_t>(number)] = true;
    return flags;
}

std::string CommandSelection::entryText(int number) {
    return "Command ID" + decimalText(number);
}

std::string CommandSelection::commandName(int number) {
    std::string_view text = description(number);
    // Everything after the first CR or LF is dropped; text without a line break is kept whole.
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && (text.back() == ':' || text.back() == ' '))
        text.remove_suffix(1);
    return std::string(text);
}

namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

bool CommandSelection::matchesFilter(int number, std::string_view filter) {
    while (!filter.empty() && isSpace(filter.front()))
        filter.remove_prefix(1);
    while (!filter.empty() && isSpace(filter.back()))
        filter.remove_suffix(1);
    if (filter.empty())
        return true;
    // A filter of digits only is matched as a decimal prefix, so "12" keeps 12 and 120-129 but not
    // 112.
    if (std::ranges::all_of(filter, [](unsigned char c) { return std::isdigit(c) != 0; }))
        return decimalText(number).starts_with(filter);
    // Words are searched in the lowered text "command id<number> <name>", so "id48" matches entry
    // 48.
    const std::string haystack = lowered(entryText(number) + " " + commandName(number));
    const std::string words = lowered(filter);
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t end = std::min(words.find_first_of(" \t", at), words.size());
        // Repeated spaces or tabs give empty words, which end == at skips. Every non-empty word
        // must occur somewhere in the text.
        if (end > at && haystack.find(std::string_view(words).substr(at, end - at)) == std::string::npos)
            return false;
        at = end + 1;
    }
    return true;
}

} // namespace korvan
