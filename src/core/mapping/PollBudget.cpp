/*
 * Estimates, per HART channel, how long one round of polled commands takes at best and at worst,
 * and collects flags on what limits how fresh values stay. ofProduct runs ofChannel on each
 * non-null channel. ofChannel clamps the channel's timing and passes each command the gateway can
 * hold to addCommand, which adds to the shared ChannelBudget's best, worst and longest-transaction
 * totals. headFlags then puts the channel-level flags ahead of the per-command ones, and
 * budgetLines turns the finished budget into display text.
 */
#include "mapping/PollBudget.h"

#include "base/Decimal.h"
#include "hart/HartCommandCatalogue.h"
#include "mapping/GatewayCapacity.h"
#include "mapping/HartFrameTiming.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace korvan {
namespace {

// Gives empty text when the command has no item exactly at that position.
std::string itemText(const COrlaCommand& command, std::size_t position) {
    const COrlaItem* item = command.items().exactlyAt(position);
    return item != nullptr ? item->value() : std::string();
}

int itemNumber(const COrlaCommand& command, std::size_t position) {
    return decimalValue(itemText(command, position));
}

std::string channelText(const CHartbus& channel, std::size_t position) {
    const COrlaItem* item = channel.items().exactlyAt(position);
    return item != nullptr ? item->value() : std::string();
}

int channelNumber(const CHartbus& channel, std::size_t position) {
    return decimalValue(channelText(channel, position));
}

std::string milliseconds(double ms) {
    return wholeMilliseconds(ms) + " ms";
}

} // namespace

int PollBudget::replyDataBytes(const COrlaCommand& command) {
    using namespace command_item;
    const int number = static_cast<int>(command.commandNumber());
    // The catalogue's extent is the furthest end byte of any of its fields; for example, fields at
    // byte 0 of length 1 and byte 1 of length 4 give 5.
    int catalogued = 0;
    for (const HartFieldInfo& field : HartCommandCatalogue::instance().fields(number))
        catalogued = std::max(catalogued, field.startByte + field.length);
    std::int64_t configured = 0;
    if (command.isAdvanced()) {
        // A segment reaches into the reply as far as its offset and length; the status
        // segment's offset stands for the two status bytes every reply carries anyway.
        for (int i = 0; i < command.segmentCount(); ++i) {
            const COrlaItem* segment = command.segmentRecord(static_cast<std::size_t>(i));
            const int offset =
                segment != nullptr ? decimalValue(segment->segmentOffset()) : StatusEntryStartByte;
            // The status segment is skipped: its two bytes are not data bytes, so it never widens
            // the reply.
            if (offset != StatusEntryStartByte)
                configured = std::max(configured, static_cast<std::int64_t>(offset) +
                                                      decimalValue(segment->segmentLength()));
        }
    } else {
        configured = itemNumber(command, ReceiveLengthBytes);
    }
    // The 64-bit maximum keeps a large offset plus length from overflowing, and the result fits
    // one byte; for example, catalogue 5 and configured 300 give 255.
    return static_cast<int>(std::clamp<std::int64_t>(std::max<std::int64_t>(catalogued, configured), 0, 255));
}

namespace {

// The channel's timing parameters, kept within their ranges so that nothing below overflows.
struct ChannelTiming {
    double delay = 0;
    double timeout = 0;
    // Always at least one attempt, so a silent device still costs one request and its time-out.
    int attempts = 1;
};

// One command's share of the channel's round.
void addCommand(ChannelBudget& budget, const ChannelTiming& timing, const std::string& name,
                const COrlaCommand& command) {
    using namespace command_item;
    const std::string output = itemText(command, OutputMode);
    const bool polled = output == "Polling";
    if (!polled)
        budget.flags.push_back(name + " is not polled (" + output +
                               "): its value is only as fresh as its trigger");
    // Modes other than Polling are flagged. Change of State commands still add to the worst round,
    // but any other mode adds nothing, and polling off adds nothing for any command.
    if (!budget.polling || (!polled && output != "Change of State"))
        return;
    const int number = static_cast<int>(command.commandNumber());
    const int request = std::clamp(itemNumber(command, SendLengthBytes), 0, 255);
    const double wire = hart_timing::transactionMs(number, request, PollBudget::replyDataBytes(command));
    const double silent = timing.attempts * (hart_timing::requestMs(number, request) + timing.timeout);
    // A silent device's cost is each attempt's request plus time-out. With delay 100, wire 40, 2
    // attempts, a 20 ms request and a 300 ms time-out, silent is 640, so worst grows by 640.
    budget.worstMs += std::max({timing.delay, wire, silent});
    if (!polled)
        return;
    ++budget.polledCommands;
    // Only polled commands count toward best and the floor; in the example above best grows by
    // max(100, 40) = 100.
    budget.bestMs += std::max(timing.delay, wire);
    // The strict comparison keeps the first command when two share the longest transaction.
    if (wire > budget.floorMs) {
        budget.floorMs = wire;
        budget.floorCommand = name;
    }
}

// The flags that head the list: polling off, or a delay shorter than the longest command, then
// the numbers the gateway cannot hold.
void headFlags(ChannelBudget& budget, const ChannelTiming& timing,
               const std::vector<std::string>& unheldFlags) {
    // Each insert goes to the front, so the final order is the polling or delay flag, then the
    // unheld numbers, then the per-command flags added earlier.
    budget.flags.insert(budget.flags.begin(), unheldFlags.begin(), unheldFlags.end());
    if (!budget.polling)
        budget.flags.insert(budget.flags.begin(), "Polling is disabled: no command is repeated");
    else if (budget.floorMs > timing.delay)
        budget.flags.insert(budget.flags.begin(), "Delay Between Polls " + milliseconds(timing.delay) +
                                                      " is shorter than the " + milliseconds(budget.floorMs) +
                                                      " " + budget.floorCommand + " takes on the line");
}

} // namespace

ChannelBudget PollBudget::ofChannel(const CHartbus& channel) {
    ChannelBudget budget;
    budget.channel = channel.busName();
    budget.pointToPoint = channel.isPointToPoint();
    budget.polling = channelText(channel, channel_item::Polling) != "Disable";
    // A parameter outside its range leaves the channel without an estimate.
    std::vector<std::string> unheldFlags;
    for (UnheldNumber& unheld : unheldChannelNumbers(channel))
        unheldFlags.push_back(std::move(unheld.text));
    // Only the channel's own out-of-range numbers decide this; unheld command numbers are appended
    // afterwards and do not clear it.
    budget.estimated = unheldFlags.empty();
    ChannelTiming timing;
    timing.delay = std::clamp(channelNumber(channel, channel_item::DelayBetweenPolls), 0, 65535);
    timing.timeout = std::clamp(channelNumber(channel, channel_item::ResponseTimeout), 0, 65535);
    // Attempts range from 1 to 6: one send plus up to five repetitions.
    timing.attempts = 1 + std::clamp(channelNumber(channel, channel_item::MaximumRepetitions), 0, 5);
    // Limits how many unheld-number flags of each kind are listed; those beyond the limit are
    // counted and reported as one more-line per kind after the loop.
    WarningCap cap;
    for (const COrlaNode* node : channel.currentNodes()) {
        if (node == nullptr)
            continue;
        ++budget.nodes;
        for (const COrlaCommand* command : node->commands()) {
            if (command == nullptr)
                continue;
            const std::string name = node->nodeName() + " " + command->commandName();
            // A command with a number the gateway cannot hold is left out of the round.
            const CommandCapacity capacity = commandCapacity(name, *command);
            if (capacity.allHeld()) {
                addCommand(budget, timing, name, *command);
                continue;
            }
            for (const UnheldNumber& unheld : capacity.unheld)
                if (cap.admit(static_cast<std::size_t>(unheld.kind)))
                    unheldFlags.push_back(unheld.text);
        }
    }
    for (std::size_t kind = 0; kind <= static_cast<std::size_t>(UnheldNumber::Kind::ChannelParameter); ++kind)
        if (const std::size_t more = cap.more(kind); more > 0)
            unheldFlags.push_back(moreWarningsText(more));
    // Out-of-range channel parameters zero the estimates after the loop. addCommand has still run,
    // so node and polled-command counts and per-command flags remain.
    if (!budget.estimated) {
        budget.bestMs = budget.worstMs = budget.floorMs = 0;
        budget.floorCommand.clear();
    }
    headFlags(budget, timing, unheldFlags);
    // With Clear, data are cleared after TimeoutCount worst rounds; for example, 3 × 640 gives
    // 1920 ms. Zero leaves the budget reporting that data are held.
    if (budget.estimated && channelText(channel, channel_item::TimeoutAction) == "Clear")
        budget.clearedAfterMs = channelNumber(channel, channel_item::TimeoutCount) * budget.worstMs;
    return budget;
}

std::vector<std::string> budgetLines(const ChannelBudget& budget) {
    std::vector<std::string> lines{"Poll budget of " + budget.channel + " (" +
                                       (budget.pointToPoint ? "Point-to-Point" : "Multi-drop") + ")",
                                   "Nodes: " + std::to_string(budget.nodes) +
                                       ", polled commands: " + std::to_string(budget.polledCommands)};
    // Cycle times are shown only when there is a real round: polling on, parameters in range and
    // at least one polled command.
    if (budget.polling && budget.estimated && budget.polledCommands > 0) {
        lines.push_back("Best cycle: " + milliseconds(budget.bestMs) + " (every device answers at once)");
        lines.push_back("Worst cycle: " + milliseconds(budget.worstMs) +
                        " (every device silent, with retries)");
        lines.push_back(budget.clearedAfterMs > 0 ? "A silent device's data are cleared after " +
                                                        milliseconds(budget.clearedAfterMs)
                                                  : "A silent device's data are held");
    } else if (budget.polling && !budget.estimated) {
        lines.emplace_back("Best cycle: -, worst cycle: - (a parameter of the channel is outside its range)");
    } else {
        // Covers polling off, and also polling on with in-range parameters but no polled command.
        lines.emplace_back("Best cycle: -, worst cycle: - (no command is repeated)");
    }
    for (const std::string& flag : budget.flags)
        lines.push_back("! " + flag);
    return lines;
}

std::vector<ChannelBudget> PollBudget::ofProduct(const CProductTarn& product) {
    std::vector<ChannelBudget> budgets;
    // Budgets come out in the product's channel order, skipping null channels.
    for (const CHartbus* channel : product.channels())
        if (channel != nullptr)
            budgets.push_back(ofChannel(*channel));
    return budgets;
}

} // namespace korvan
