/*
 * Prints the poll budget table for the project named on the command line. Each channel's budget
 * becomes a row of strings, below a fixed header of eight columns. printTable pads each column to
 * its widest cell, then the receive-length warnings go to stderr.
 */
#include "CommandTable.h"
#include "Commands.h"
#include "ExitCode.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "app/AppState.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/GatewayCapacity.h"
#include "mapping/PollBudget.h"
#include "model/CProductTarn.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace korvan::cli {
namespace {

// Shorthand for wholeMilliseconds.
std::string wholeMs(double ms) {
    return wholeMilliseconds(ms);
}

// One row per channel; the flags, free text, come last so that the figures stay aligned.
std::vector<std::string> budgetRow(const ChannelBudget& budget) {
    std::string flags;
    for (const std::string& flag : budget.flags)
        flags += (flags.empty() ? "" : "; ") + flag;
    // Cycle times show only for a channel that polls, has an estimate and polls at least one
    // command. Otherwise all three time columns show "-".
    const bool cycles = budget.polling && budget.estimated && budget.polledCommands > 0;
    return {budget.channel,
            budget.pointToPoint ? "Point-to-Point" : "Multi-drop",
            std::to_string(budget.nodes),
            std::to_string(budget.polledCommands),
            cycles ? wholeMs(budget.bestMs) : "-",
            cycles ? wholeMs(budget.worstMs) : "-",
            !cycles                     ? "-"
            : budget.clearedAfterMs > 0 ? wholeMs(budget.clearedAfterMs)
                                        : "hold",
            flags.empty() ? "-" : flags};
}

void printTable(const std::vector<std::vector<std::string>>& rows, std::ostream& out) {
    // rows.front() needs at least one row. runBudget always supplies the header.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    // Names left, figures right, as a spreadsheet shows them.
    constexpr std::array rightAligned{false, false, true, true, true, true, true, false};
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string pad(widths[i] - row[i].size(), ' ');
            // The last column, Flags, is neither padded nor followed by spaces, so lines have no
            // trailing blanks.
            if (i + 1 == row.size())
                line += row[i];
            else
                line += (rightAligned[i] ? pad + row[i] : row[i] + pad) + "  ";
        }
        out << line << "\n";
    }
}

} // namespace

int runBudget(CliContext& context) {
    CommandProject project;
    // An unusable project argument ends the command before any output.
    if (!openProjectArgument(context, project))
        return ExitBadProject;
    std::vector<std::vector<std::string>> rows{
        {"Channel", "Mode", "Nodes", "Polled", "Best ms", "Worst ms", "Cleared after ms", "Flags"}};
    for (const ChannelBudget& budget : PollBudget::ofProduct(project.product))
        rows.push_back(budgetRow(budget));
    printTable(rows, context.out);
    // Warnings come after the table, on stderr, so the table on stdout stays clean.
    for (const std::string& warning : receiveLengthWarnings(project.product))
        context.err << "korvanctl: warning: " << warning << '\n';
    return ExitOk;
}

} // namespace korvan::cli
