#include "mapping/GatewayCapacity.h"
#include "mapping/HartFrameTiming.h"
#include "mapping/PollBudget.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/SampleProjects.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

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

// A channel parameter outside its range leaves the channel without an estimate, and a command
// with a number the gateway cannot hold is left out of the round; each is named in a flag.
// Nothing overflows, whatever the file holds.
TEST(PollBudgetTest, LeavesOutWhatTheGatewayCannotHold) {
    const struct {
        const char* what;
        std::size_t parameter;
        const char* text;
        const char* flag;
    } parameters[] = {
        {"delay", channel_item::DelayBetweenPolls, "2147483647",
         "Channel1: Delay Between Polls 2147483647 is outside its range (256~65535); left out"},
        {"time-out", channel_item::ResponseTimeout, "-2147483648",
         "Channel1: Response Timeout -2147483648 is outside its range (256~65535); left out"},
        {"repetitions", channel_item::MaximumRepetitions, "2147483647",
         "Channel1: Maximum Repetitions 2147483647 is outside its range (0~5); left out"},
        {"timeout count", channel_item::TimeoutCount, "10000000",
         "Channel1: Successive Response Timeout for N Times 10000000 is outside its range (1~14); left out"},
    };
    for (const auto& c : parameters) {
        SCOPED_TRACE(c.what);
        Rig rig;
        CHartbus& bus = rig.channel({1000, 256, 3});
        rig.add(bus.addNode(), 1);
        bus.itemAt(c.parameter)->setValue(c.text);
        const ChannelBudget budget = PollBudget::ofChannel(bus);
        EXPECT_FALSE(budget.estimated);
        EXPECT_EQ(budget.worstMs, 0);
        EXPECT_EQ(budget.clearedAfterMs, 0);
        EXPECT_EQ(budget.flags, Strings{c.flag});
        const Strings lines = budgetLines(budget);
        EXPECT_NE(
            std::find(lines.begin(), lines.end(),
                      "Best cycle: -, worst cycle: - (a parameter of the channel is outside its range)"),
            lines.end());
    }

    Rig rig;
    CHartbus& bus = rig.channel({1000, 256, 3});
    COrlaNode* node = bus.addNode();
    rig.add(node, 1);
    COrlaCommand* segmented = rig.add(node, 3);
    segmented->itemAt(ConfigurationMode)->setValue("Advanced");
    segmented->segmentRecord(0)->setSegmentEnableCount("1");
    segmented->segmentRecord(0)->setSegmentOffset("2147483647");
    segmented->segmentRecord(0)->setSegmentLength("2147483647");
    EXPECT_EQ(PollBudget::replyDataBytes(*segmented), 255);
    COrlaCommand* request = rig.add(node, 48);
    request->setItemInt(SendLengthBytes, 2147483647);
    const ChannelBudget budget = PollBudget::ofChannel(bus);
    EXPECT_TRUE(budget.estimated);
    EXPECT_EQ(budget.polledCommands, 1);
    EXPECT_NEAR(budget.bestMs, 1000, 1e-6);
    EXPECT_EQ(
        budget.flags,
        (Strings{
            "Node(0) Command ID3: segment 1 length 2147483647 is outside what the gateway can hold (0~255); "
            "left out",
            "Node(0) Command ID3 segment 1 starts at response byte 2147483647, which the download cannot "
            "carry (at most 63); left out",
            "Node(0) Command ID48: Length of Sending Data (BYTE) 2147483647 is outside what the gateway "
            "can hold (0~255); left out"}));
}

TEST(PollBudgetTest, TimesAreWholeMillisecondsWhateverTheirSize) {
    EXPECT_EQ(wholeMilliseconds(0), "0");
    EXPECT_EQ(wholeMilliseconds(394.4), "394");
    EXPECT_EQ(wholeMilliseconds(-0.2), "0");
    EXPECT_EQ(wholeMilliseconds(1e19), "10000000000000000000");
    EXPECT_EQ(wholeMilliseconds(std::numeric_limits<double>::infinity()), "-");
    EXPECT_EQ(wholeMilliseconds(std::numeric_limits<double>::quiet_NaN()), "-");
    EXPECT_EQ(moreWarningsText(1204), "\u2026 and 1,204 more");
    EXPECT_EQ(moreWarningsText(7), "\u2026 and 7 more");
    EXPECT_EQ(moreWarningsText(1000000), "\u2026 and 1,000,000 more");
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
