#include "mapping/PollBudget.h"

#include "base/Decimal.h"
#include "hart/HartCommandCatalogue.h"
#include "mapping/HartFrameTiming.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace korvan {
namespace {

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
    return std::to_string(std::lround(ms)) + " ms";
}

} // namespace

int PollBudget::replyDataBytes(const COrlaCommand& command) {
    using namespace command_item;
    const int number = static_cast<int>(command.commandNumber());
    int catalogued = 0;
    for (const HartFieldInfo& field : HartCommandCatalogue::instance().fields(number))
        catalogued = std::max(catalogued, field.startByte + field.length);
    int configured = 0;
    if (command.isAdvanced()) {
        // A segment reaches into the reply as far as its offset and length; the status
        // segment's offset stands for the two status bytes every reply carries anyway.
        for (int i = 0; i < command.segmentCount(); ++i) {
            const COrlaItem* segment = command.segmentRecord(static_cast<std::size_t>(i));
            const int offset =
                segment != nullptr ? decimalValue(segment->segmentOffset()) : StatusEntryStartByte;
            if (offset != StatusEntryStartByte)
                configured = std::max(configured, offset + decimalValue(segment->segmentLength()));
        }
    } else {
        configured = itemNumber(command, ReceiveLengthBytes);
    }
    return std::clamp(std::max(catalogued, configured), 0, 255);
}

ChannelBudget PollBudget::ofChannel(const CHartbus& channel) {
    using namespace command_item;
    ChannelBudget budget;
    budget.channel = channel.busName();
    budget.pointToPoint = channel.isPointToPoint();
    budget.polling = channelText(channel, channel_item::Polling) != "Disable";
    const double delay = channelNumber(channel, channel_item::DelayBetweenPolls);
    const double timeout = channelNumber(channel, channel_item::ResponseTimeout);
    const int attempts = 1 + std::max(channelNumber(channel, channel_item::MaximumRepetitions), 0);

    for (const COrlaNode* node : channel.currentNodes()) {
        if (node == nullptr)
            continue;
        ++budget.nodes;
        for (const COrlaCommand* command : node->commands()) {
            if (command == nullptr)
                continue;
            const std::string name = node->nodeName() + " " + command->commandName();
            const std::string output = itemText(*command, OutputMode);
            const bool polled = output == "Polling";
            if (!polled)
                budget.flags.push_back(name + " is not polled (" + output +
                                       "): its value is only as fresh as its trigger");
            if (!budget.polling || (!polled && output != "Change of State"))
                continue;
            const int number = static_cast<int>(command->commandNumber());
            const int request = std::clamp(itemNumber(*command, SendLengthBytes), 0, 255);
            const double wire = hart_timing::transactionMs(number, request, replyDataBytes(*command));
            const double silent = attempts * (hart_timing::requestMs(number, request) + timeout);
            budget.worstMs += std::max({delay, wire, silent});
            if (!polled)
                continue;
            ++budget.polledCommands;
            budget.bestMs += std::max(delay, wire);
            if (wire > budget.floorMs) {
                budget.floorMs = wire;
                budget.floorCommand = name;
            }
        }
    }
    if (!budget.polling)
        budget.flags.insert(budget.flags.begin(), "Polling is disabled: no command is repeated");
    else if (budget.floorMs > delay)
        budget.flags.insert(budget.flags.begin(), "Delay Between Polls " + milliseconds(delay) +
                                                      " is shorter than the " + milliseconds(budget.floorMs) +
                                                      " " + budget.floorCommand + " takes on the line");
    if (channelText(channel, channel_item::TimeoutAction) == "Clear")
        budget.clearedAfterMs = channelNumber(channel, channel_item::TimeoutCount) * budget.worstMs;
    return budget;
}

std::vector<std::string> budgetLines(const ChannelBudget& budget) {
    std::vector<std::string> lines{"Poll budget of " + budget.channel + " (" +
                                       (budget.pointToPoint ? "Point-to-Point" : "Multi-drop") + ")",
                                   "Nodes: " + std::to_string(budget.nodes) +
                                       ", polled commands: " + std::to_string(budget.polledCommands)};
    if (budget.polling && budget.polledCommands > 0) {
        lines.push_back("Best cycle: " + milliseconds(budget.bestMs) + " (every device answers at once)");
        lines.push_back("Worst cycle: " + milliseconds(budget.worstMs) +
                        " (every device silent, with retries)");
        lines.push_back(budget.clearedAfterMs > 0 ? "A silent device's data are cleared after " +
                                                        milliseconds(budget.clearedAfterMs)
                                                  : "A silent device's data are held");
    } else {
        lines.emplace_back("Best cycle: -, worst cycle: - (no command is repeated)");
    }
    for (const std::string& flag : budget.flags)
        lines.push_back("! " + flag);
    return lines;
}

std::vector<ChannelBudget> PollBudget::ofProduct(const CProductTarn& product) {
    std::vector<ChannelBudget> budgets;
    for (const CHartbus* channel : product.channels())
        if (channel != nullptr)
            budgets.push_back(ofChannel(*channel));
    return budgets;
}

} // namespace korvan
