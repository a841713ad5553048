#include "mapping/HartFrameTiming.h"
#include "mapping/PollBudget.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/SampleProjects.h"

#include <functional>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;
using Strings = std::vector<std::string>;

// One character: 11 bits at 1200 bit/s.
constexpr double character = 11.0 / 1.2;

TEST(HartFrameTimingTest, FramesCountPreamblesAddressStatusAndQuietTime) {
    const struct {
        int command;
        int request;
        int reply;
        int characters;
    } cases[] = {
        // 5 preambles, delimiter, 5-byte address, command, byte count, checksum: 14; the
        // reply adds 2 status bytes and its data; 8 quiet characters follow.
        {1, 0, 5, 14 + 21 + 8},
        {48, 7, 9, 21 + 25 + 8},
        // Command 0 goes in a short frame: 1 address byte each way.
        {0, 0, 12, 10 + 24 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_NEAR(hart_timing::transactionMs(c.command, c.request, c.reply), c.characters * character,
                    1e-9);
    }
    EXPECT_NEAR(hart_timing::characterMs(), 9.1667, 1e-4);
}

struct Channel {
    int delay;
    int timeout;
    int repetitions;
    bool polling = true;
    bool clear = true;
};

// A product whose first channel carries the case.
struct Rig {
    Rig() { product.build(GatewayModel::Vela3hTcp); }

    CHartbus& channel(const Channel& c) {
        CHartbus& bus = *product.channel(0);
        EXPECT_TRUE(bus.setItemInt(channel_item::DelayBetweenPolls, c.delay));
        EXPECT_TRUE(bus.setItemInt(channel_item::ResponseTimeout, c.timeout));
        EXPECT_TRUE(bus.setItemChoice(channel_item::MaximumRepetitions, c.repetitions));
        EXPECT_TRUE(bus.setItemChoice(channel_item::Polling, c.polling ? 1 : 0));
        EXPECT_TRUE(bus.setItemChoice(channel_item::TimeoutAction, c.clear ? 1 : 0));
        return bus;
    }

    COrlaCommand* add(COrlaNode* node, unsigned number, int outputChoice = 0) {
        COrlaCommand* command = node->addHartCommand(product.registries(), number);
        EXPECT_TRUE(command->itemAt(OutputMode)->selectChoice(outputChoice));
        return command;
    }

    CProductTarn product;
};

// Command 1 (Read Primary Variable) answers 5 data bytes: 14 request and 21 reply characters,
// 43 with the quiet time: 394.17 ms on the line; its request alone is 128.33 ms.
TEST(PollBudgetTest, HandComputedChannels) {
    const double wire = 43 * character;
    const double request = 14 * character;
    const struct {
        const char* what;
        Channel parameters;
        std::function<void(Rig&, CHartbus&)> fill;
        int nodes;
        int polled;
        double best;
        double worst;
        double clearedAfter;
        Strings flags;
    } cases[] = {
        {"point-to-point, one command",
         {1000, 256, 3},
         [](Rig& t, CHartbus& bus) { t.add(bus.addNode(), 1); },
         1,
         1,
         1000,
         // Four attempts, each the request and the whole time-out; three such rounds clear.
         4 * (request + 256),
         3 * 4 * (request + 256),
         {}},
        {"multi-drop, a silent node and a triggered command",
         {500, 300, 2, true, false},
         [](Rig& t, CHartbus& bus) {
             bus.setMode(MultiDropMode);
             t.add(bus.addNode(), 1);
             COrlaNode* second = bus.addNode();
             t.add(second, 1);
             t.add(second, 1, 1);
         },
         2,
         2,
         // Both answer within the delay: two delays.
         2 * 500.0,
         // Any node may be the silent one; at worst each costs three attempts, the triggered
         // command included. "Hold" keeps the data.
         3 * 3 * (request + 300),
         0,
         {"Node(2) Command ID1 is not polled (Change of State): its value is only as fresh as its trigger"}},
        {"a delay below the physical floor",
         {256, 256, 0},
         [](Rig& t, CHartbus& bus) { t.add(bus.addNode(), 1); },
         1,
         1,
         // The transaction outlasts the delay, and a lone silent attempt (384.33 ms) too.
         wire,
         wire,
         3 * wire,
         {"Delay Between Polls 256 ms is shorter than the 394 ms Node(0) Command ID1 takes on the line"}},
        {"polling switched off",
         {1000, 256, 3, false},
         [](Rig& t, CHartbus& bus) { t.add(bus.addNode(), 1); },
         1,
         0,
         0,
         0,
         0,
         {"Polling is disabled: no command is repeated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        CHartbus& bus = rig.channel(c.parameters);
        c.fill(rig, bus);
        const ChannelBudget budget = PollBudget::ofChannel(bus);
        EXPECT_EQ(budget.channel, "Channel1");
        EXPECT_EQ(budget.nodes, c.nodes);
        EXPECT_EQ(budget.polledCommands, c.polled);
        EXPECT_NEAR(budget.bestMs, c.best, 1e-6);
        EXPECT_NEAR(budget.worstMs, c.worst, 1e-6);
        EXPECT_NEAR(budget.clearedAfterMs, c.clearedAfter, 1e-6);
        EXPECT_EQ(budget.flags, c.flags);
    }
}

TEST(PollBudgetTest, ReplyLengthComesFromTheCatalogueOrTheConfiguredLength) {
    Rig rig;
    COrlaNode* node = rig.product.channel(0)->addNode();
    COrlaCommand* described = rig.add(node, 1);
    EXPECT_EQ(PollBudget::replyDataBytes(*described), 5);
    // A project copying more than the catalogue knows of still gets those bytes sent.
    described->setItemInt(ReceiveLengthBytes, 9);
    EXPECT_EQ(PollBudget::replyDataBytes(*described), 9);
    // A device-specific command the catalogue does not describe: the configured length.
    COrlaCommand* specific = rig.add(node, 200);
    specific->setItemInt(ReceiveLengthBytes, 17);
    EXPECT_EQ(PollBudget::replyDataBytes(*specific), 17);
    // Advanced: as far as its furthest segment reaches; the status segment adds nothing.
    specific->itemAt(ConfigurationMode)->setValue("Advanced");
    specific->segmentRecord(0)->setSegmentEnableCount("2");
    specific->segmentRecord(0)->setSegmentOffset("63");
    specific->segmentRecord(0)->setSegmentLength("2");
    specific->segmentRecord(1)->setSegmentOffset("20");
    specific->segmentRecord(1)->setSegmentLength("4");
    EXPECT_EQ(PollBudget::replyDataBytes(*specific), 24);
}

// The largest project: every channel polls 256 identical commands of 15 nodes, each longer on
// the line than the default delay, so a round is 256 of its transactions at best.
TEST(PollBudgetTest, MaximalProjectRoundsAreWholeTransactions) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    test::fillMaximalProject(product);
    const std::vector<ChannelBudget> budgets = PollBudget::ofProduct(product);
    ASSERT_EQ(budgets.size(), 3u);
    for (const ChannelBudget& budget : budgets) {
        SCOPED_TRACE(budget.channel);
        EXPECT_FALSE(budget.pointToPoint);
        EXPECT_EQ(budget.nodes, 15);
        EXPECT_EQ(budget.polledCommands, 256);
        EXPECT_GT(budget.floorMs, 256);
        EXPECT_NEAR(budget.bestMs, 256 * budget.floorMs, 1e-6);
        EXPECT_GE(budget.worstMs, budget.bestMs);
        ASSERT_EQ(budget.flags.size(), 1u);
        EXPECT_EQ(budget.flags.front().rfind("Delay Between Polls 256 ms is shorter than the ", 0), 0u);
    }
}

} // namespace
} // namespace korvan
