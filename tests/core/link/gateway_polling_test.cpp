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

// Runs the simulated gateway against a real channel configuration and checks that ten rounds of
// polling take the time PollBudget gives for one round, times ten, for both heard and silent
// devices.
TEST(GatewayPolling, TenRoundsTakeTenTimesWhatThePollBudgetCounts) {
    const struct {
        const char* what;
        int delay;
        int timeout;
        int repetitions;
        // Whether the device lookup answers. Heard runs are timed by the budget's best case,
        // silent runs by its worst case.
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
        // Three HART commands, each receiving 8 bytes.
        for (const unsigned number : {1u, 3u, 9u})
            node->addHartCommand(product.registries(), number)->setItemInt(ReceiveLengthBytes, 8);
        channel.renumberChannelCommands();
        std::vector<Bytes> commands;
        // The sequence byte is the count of frames built so far: 0, 1, 2.
        for (const COrlaCommand* command : node->commands())
            commands.push_back(commandFrame(
                commandFields(*command, 0, static_cast<std::uint8_t>(commands.size()), node->address()),
                false));

        sim::GatewayPolling polling;
        polling.configure(0, channelFrame(channel, 0), commands, {}, 0);
        const sim::SimulatedDevice device = sim::defaultDevice(1, 0);
        int transactions = 0;
        // Counts every transaction the gateway starts; nullptr stands for a device that never
        // answers.
        const sim::GatewayPolling::DeviceLookup devices = [&](int, int) -> const sim::SimulatedDevice* {
            ++transactions;
            return c.heard ? &device : nullptr;
        };
        const ChannelBudget budget = PollBudget::ofChannel(channel);
        // The budget is in milliseconds and run() is called in seconds, hence the division by
        // 1000.
        const double round = (c.heard ? budget.bestMs : budget.worstMs) / 1000.0;
        // The simulator's loop catches up in steps; the tenth round's last transaction starts
        // just before ten rounds are over, the eleventh round's first one at their end.
        sim::GatewayPolling::Memory memory{};
        // Each step advances a tenth of a round, 1 µs early. Step 100 lands just before ten rounds
        // end, so the eleventh round's first transaction is not counted.
        for (int step = 1; step <= 100; ++step)
            polling.run(step * round / 10 - 1e-6, memory, devices);
        // Three commands per round, whether the device is heard or silent.
        EXPECT_EQ(transactions, 10 * 3);
        // The status read back is 1 when the device answers and 3 when it stays silent.
        EXPECT_EQ(polling.commandStatus(0, 2), c.heard ? 1 : 3);
    }
}

} // namespace
} // namespace korvan
