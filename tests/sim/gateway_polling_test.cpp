// The simulator's gateway polls at the pace the poll budget estimates for the same channel.
#include "GatewayPolling.h"
#include "link/ConfigurationFrames.h"
#include "mapping/PollBudget.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;

// Sets a 3h-TCP channel's delay, time-out and repetitions and gives it one node with HART commands
// 1, 3 and 9. The simulator's polling is then configured from the same frames the gateway would
// receive. Time is driven forward while every transaction is counted. A round is expected to last
// the budget's best case when the device answers, and its worst case when it stays silent.
TEST(GatewayPolling, TenRoundsTakeTenTimesWhatThePollBudgetCounts) {
    const struct {
        const char* what;
        int delay;
        int timeout;
        int repetitions;
        bool heard;
    } cases[] = {
        {"devices answer within the delay", 1000, 256, 3, true},
        {"the line is slower than the delay", 256, 256, 0, true},
        {"silent devices, four attempts each", 300, 500, 3, false},
        {"silent devices, one attempt each", 2000, 300, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProductTarn product;
        product.build(GatewayModel::Vela3hTcp);
        CHartbus& channel = *product.channel(0);
        ASSERT_TRUE(channel.setItemInt(channel_item::DelayBetweenPolls, c.delay));
        ASSERT_TRUE(channel.setItemInt(channel_item::ResponseTimeout, c.timeout));
        ASSERT_TRUE(channel.setItemChoice(channel_item::MaximumRepetitions, c.repetitions));
        COrlaNode* node = channel.addNode();
        for (const unsigned number : {1u, 3u, 9u})
            node->addHartCommand(product.registries(), number)->setItemInt(ReceiveLengthBytes, 8);
        channel.renumberChannelCommands();
        // The third field is the count of frames already built, so the frames are numbered 0, 1
        // and 2 in the node's command order.
        std::vector<Bytes> commands;
        for (const COrlaCommand* command : node->commands())
            commands.push_back(commandFrame(
                commandFields(*command, 0, static_cast<std::uint8_t>(commands.size()), node->address()),
                false));

        sim::GatewayPolling polling;
        polling.configure(0, channelFrame(channel, 0), commands, {}, 0);
        const sim::SimulatedDevice device = sim::defaultDevice(1, 0);
        int transactions = 0;
        // Each call is one transaction. It answers with the default device, or with nothing in the
        // silent cases.
        const sim::GatewayPolling::DeviceLookup devices = [&](int, int) -> const sim::SimulatedDevice* {
            ++transactions;
            return c.heard ? &device : nullptr;
        };
        const ChannelBudget budget = PollBudget::ofChannel(channel);
        // The budget is in milliseconds; the polling's clock is in seconds.
        const double round = (c.heard ? budget.bestMs : budget.worstMs) / 1000.0;
        // The simulator's loop catches up in steps; the tenth round's last transaction starts
        // just before ten rounds are over, the eleventh round's first one at their end.
        sim::GatewayPolling::Memory memory{};
        // Time advances in a hundred steps of a tenth of a round, each 1 µs early. The last call
        // stands 1 µs before ten rounds end: with a 0.5 s round it is 4.999999 s. So thirty
        // transactions have started and the eleventh round's first has not.
        for (int step = 1; step <= 100; ++step)
            polling.run(step * round / 10 - 1e-6, memory, devices);
        EXPECT_EQ(transactions, 10 * 3);
        // The third command's status must read 1 after an answer and 3 after a time-out.
        EXPECT_EQ(polling.commandStatus(0, 2), c.heard ? 1 : 3);
    }
}

// A silent device's data are kept with "Hold", and emptied with "Clear" once it has been
// silent for "Successive Response Timeout for N Times" transactions.
TEST(GatewayPolling, ClearEmptiesASilentDevicesDataAfterNTimeOuts) {
    // With Hold the marker byte stays. With Clear and a count of 2 it empties at the second silent
    // transaction; with a count of 1 it empties at the first.
    const struct {
        bool clear;
        int count;
        std::vector<std::uint8_t> afterEach; // the first data byte after each transaction
    } cases[] = {
        {false, 2, {0xAA, 0xAA, 0xAA}},
        {true, 2, {0xAA, 0x00, 0x00}},
        {true, 1, {0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clear) + " " + std::to_string(c.count));
        CProductTarn product;
        product.build(GatewayModel::Vela1hTcp);
        CHartbus& channel = *product.channel(0);
        // Choice 1 selects Clear and 0 selects Hold, as the cases use them.
        ASSERT_TRUE(channel.setItemChoice(channel_item::TimeoutAction, c.clear ? 1 : 0));
        ASSERT_TRUE(channel.setItemInt(channel_item::TimeoutCount, c.count));
        COrlaNode* node = channel.addNode();
        COrlaCommand* command = node->addHartCommand(product.registries(), 1);
        command->setItemInt(ReceiveMemoryStart, 10);
        command->setItemInt(ReceiveLengthBytes, 5);
        channel.renumberChannelCommands();

        sim::GatewayPolling polling;
        polling.configure(0, channelFrame(channel, 0),
                          {commandFrame(commandFields(*command, 0, 0, 0), false)}, {}, 0);
        sim::GatewayPolling::Memory memory{};
        // The marker sits at byte 10, the start of the command's receive area, where a clear
        // leaves zero.
        memory[10] = 0xAA;
        const sim::GatewayPolling::DeviceLookup silent = [](int, int) -> const sim::SimulatedDevice* {
            return nullptr;
        };
        const double slot = PollBudget::ofChannel(channel).worstMs / 1000.0;
        for (std::size_t k = 0; k < c.afterEach.size(); ++k) {
            // The calls fall at 0, one and two worst-case slots, so each call adds one silent
            // transaction.
            polling.run(static_cast<double>(k) * slot, memory, silent);
            EXPECT_EQ(memory[10], c.afterEach[k]) << "after transaction " << k + 1;
        }
    }
}

} // namespace
} // namespace korvan
