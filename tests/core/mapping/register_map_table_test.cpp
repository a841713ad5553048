/*
 * Tests the tables and text built on top of a register map. The fixture builds a gateway product,
 * and add() puts commands on a channel's first node. Each test then calls buildRegisterMap and,
 * where ages are needed, PollBudget::ofProduct before the table functions, because valueAges needs
 * both the map and the budgets. valueTable and registerTable give header and row cells, plus
 * per-row lists of indices into map.warnings. rowMatches and compareCells supply the filter and
 * sort rules, and budgetLines turns one ChannelBudget into info-pane lines.
 */
#include "mapping/PollBudget.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapTable.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;
using Strings = std::vector<std::string>;

class RegisterMapTableTest : public ::testing::Test {
protected:
    RegisterMapTableTest() { product.build(GatewayModel::Vela3hTcp); }

    // Every command on a channel lands on the same node, because the node is created only when the
    // channel has none yet. A send length of 0 keeps the request out of the map, so only reply
    // fields become values. An outputChoice of 1 is Change of State, as used in the first test.
    COrlaCommand* add(int channel, unsigned number, int receiveStart, int receiveLength,
                      int outputChoice = 0) {
        CHartbus& bus = *product.channel(static_cast<std::size_t>(channel));
        COrlaNode* node = bus.currentNodes().empty() ? bus.addNode() : bus.currentNodes().front();
        COrlaCommand* command = node->addHartCommand(product.registries(), number);
        command->setItemInt(SendMemoryStart, 3000);
        command->setItemInt(SendLengthBytes, 0);
        command->setItemInt(ReceiveMemoryStart, receiveStart);
        command->setItemInt(ReceiveLengthBytes, receiveLength);
        EXPECT_TRUE(command->itemAt(OutputMode)->selectChoice(outputChoice));
        return command;
    }

    CProductTarn product;
};

// A polled value is as old as its channel's worst round at most; the others say why there
// is no figure.
TEST_F(RegisterMapTableTest, EveryValueGetsItsWorstAgeOrTheReasonItHasNone) {
    add(0, 1, 0, 5);
    add(0, 2, 10, 8, 1); // Change of State
    add(1, 1, 20, 5);
    // Channel2 is index 1; with its Polling choice set to 0 its value gets a reason instead of an
    // age.
    ASSERT_TRUE(product.channel(1)->setItemChoice(channel_item::Polling, 0));
    const RegisterMap map = buildRegisterMap(product);
    const std::vector<ChannelBudget> budgets = PollBudget::ofProduct(product);
    // ages is parallel to map.values by index, which the size check below relies on.
    const std::vector<ValueAge> ages = valueAges(map, budgets);
    ASSERT_EQ(ages.size(), map.values.size());
    for (std::size_t v = 0; v < map.values.size(); ++v) {
        const RegisterMapValue& value = map.values[v];
        SCOPED_TRACE(value.channel + " " + std::to_string(value.commandNumber) + " " +
                     std::string(value.field));
        if (value.channel == "Channel2") {
            EXPECT_EQ(ages[v].text, "not polled (Polling is disabled)");
            EXPECT_FALSE(ages[v].worstMs);
        } else if (value.commandNumber == 2) {
            EXPECT_EQ(ages[v].text, "not polled (Change of State)");
            EXPECT_FALSE(ages[v].worstMs);
        } else {
            // A polled Channel1 value takes exactly budgets[0].worstMs, and its text is that
            // figure rounded to whole milliseconds with " ms" appended.
            ASSERT_TRUE(ages[v].worstMs);
            EXPECT_DOUBLE_EQ(*ages[v].worstMs, budgets[0].worstMs);
            EXPECT_EQ(ages[v].text, std::to_string(std::lround(budgets[0].worstMs)) + " ms");
        }
    }

    // Passing ages appends one "Worst age" column (14 becomes 15) and leaves every other cell of
    // the row as in the plain table.
    const MapTable plain = valueTable(map);
    const MapTable aged = valueTable(map, &ages);
    EXPECT_EQ(plain.header.size(), 14u);
    EXPECT_EQ(plain.header.back(), "PLC Address");
    ASSERT_EQ(aged.header.size(), 15u);
    EXPECT_EQ(aged.header.back(), "Worst age");
    ASSERT_EQ(aged.rows.size(), map.values.size());
    EXPECT_EQ(aged.rows[0].back(), ages[0].text);
    EXPECT_EQ(Strings(aged.rows[0].begin(), aged.rows[0].end() - 1), plain.rows[0]);
}

// Each warning marks the rows of the values and registers it is about.
TEST_F(RegisterMapTableTest, WarningsMarkTheRowsTheyConcern) {
    // Command 1 received at 0 with length 5 gives the unit byte at 0 and the float at 1-4.
    add(0, 1, 0, 5); // the float at 1-4 starts on an odd address
    // Length 2 at memory 4 gives this command's unit at 4 and one cut float byte at 5, so memory 4
    // belongs to both commands.
    add(0, 1, 4, 2); // memory 4 is used twice
    const RegisterMap map = buildRegisterMap(product);
    const MapTable values = valueTable(map);
    const MapTable registers = registerTable(map);
    ASSERT_EQ(values.rowWarnings.size(), values.rows.size());
    ASSERT_EQ(registers.rowWarnings.size(), registers.rows.size());
    // Turns a row's warning indices into texts; at() throws on an index beyond map.warnings
    // instead of reading past it.
    const auto warningsOf = [&](const MapTable& table, std::size_t row) {
        Strings texts;
        for (const std::size_t w : table.rowWarnings[row])
            texts.push_back(map.warnings.at(w));
        return texts;
    };
    // Rows: unit 0, float 1-4, then the second command's unit 4 and its cut float 5.
    EXPECT_TRUE(warningsOf(values, 0).empty());
    const Strings floatWarnings = warningsOf(values, 1);
    ASSERT_EQ(floatWarnings.size(), 2u);
    EXPECT_NE(floatWarnings[0].find("starts at the odd memory address 1"), std::string::npos);
    EXPECT_NE(floatWarnings[1].find("memory 4 (register 2) is used twice"), std::string::npos);
    // The second command's unit row carries only the shared-memory warning, not the odd-address
    // one.
    EXPECT_EQ(warningsOf(values, 2), Strings{floatWarnings[1]});
    // Register rows: 0 (memory 0-1), 1 (2-3), 2 (4-5). Only register 2 is marked, so the
    // odd-address warning marks value rows and no register row.
    for (std::size_t r = 0; r < registers.rows.size(); ++r)
        EXPECT_EQ(!registers.rowWarnings[r].empty(), registers.rows[r][0] == "2") << registers.rows[r][0];
}

// A project file may carry any address: one outside the gateway's memories is named and left
// out, without overflowing, and the rest of the map stays.
TEST_F(RegisterMapTableTest, AddressesOutsideTheMemoriesAreLeftOut) {
    // The request starts at 2147483646 with 7 bytes, so its end lies past the int range.
    COrlaCommand* request = add(0, 48, 0, 0);
    request->itemAt(SendMemoryStart)->setValue("2147483646");
    request->itemAt(SendLengthBytes)->setValue("7");
    COrlaCommand* reply = add(0, 1, 0, 5);
    reply->itemAt(ReceiveMemoryStart)->setValue("-2147483648");
    // Only this command survives: unit at 10 and float at 11-14, so two values on registers 5 to
    // 7.
    add(0, 1, 10, 5);
    const RegisterMap map = buildRegisterMap(product);
    EXPECT_TRUE(std::none_of(map.values.begin(), map.values.end(), [](const RegisterMapValue& v) {
        return v.memory == RegisterMapValue::Memory::Send;
    }));
    ASSERT_EQ(map.values.size(), 2u);
    EXPECT_EQ(map.values.front().address, 10);
    ASSERT_FALSE(map.registers.empty());
    EXPECT_EQ(map.registers.front().number, 5);
    EXPECT_EQ(map.registers.back().number, 7);
    const Strings expected{
        "Channel1 Node(0) Command ID48: Memory Starting Address of Sending Data 2147483646 is outside the "
        "send "
        "memory (3000~4999); left out",
        "Channel1 Node(0) Command ID1: Memory Starting Address of Receiving Data -2147483648 is outside the "
        "receive memory (0~2999); left out"};
    // Warnings are looked up by membership, since the surviving command adds its own odd-address
    // warning.
    for (const std::string& warning : expected)
        EXPECT_NE(std::find(map.warnings.begin(), map.warnings.end(), warning), map.warnings.end())
            << warning;
    EXPECT_FALSE(registerTable(map).rows.empty());
}

// An empty filter matches every row. Otherwise a case-insensitive substring of any single cell
// must match; the space in "Chan nel" is not ignored.
TEST(RegisterMapTableRules, FilterMatchesAnyCellRegardlessOfCase) {
    const Strings cells{"Channel1", "IEEE 754 float", "CDAB"};
    const struct {
        const char* filter;
        bool matches;
    } cases[] = {{"", true},         {"ieee", true},      {"cdab", true},
                 {"channel1", true}, {"Chan nel", false}, {"Channel2", false}};
    for (const auto& c : cases)
        EXPECT_EQ(rowMatches(cells, c.filter), c.matches) << c.filter;
}

// Leading numbers compare as numbers, so "9" sorts before "10" and "100-101" after "12-13". A
// number sorts ahead of a text, and texts compare without regard to case. Only the sign of the
// result is checked.
TEST(RegisterMapTableRules, NumbersSortAsNumbersAheadOfTexts) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"9", "10", -1},     {"100-101", "12-13", 1}, {"95 ms", "1234 ms", -1},
                 {"12", "12", 0},     {"7", "not polled", -1}, {"alpha", "Beta", -1},
                 {"CDAB", "cdab", 0}, {"-", "ABCD", -1},       {"in order", "9", 1}};
    for (const auto& c : cases) {
        const int got = compareCells(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// A default ChannelBudget reads as Point-to-Point with polling on. Times round to whole
// milliseconds (1500.4 to 1500, 4321.6 to 4322, 12964.8 to 12965), and each flag gets a "! "
// prefix.
TEST(BudgetLines, TheInfoPaneLinesOfAChannel) {
    ChannelBudget budget;
    budget.channel = "Channel1";
    budget.nodes = 2;
    budget.polledCommands = 3;
    budget.bestMs = 1500.4;
    budget.worstMs = 4321.6;
    budget.clearedAfterMs = 12964.8;
    budget.flags = {
        "Delay Between Polls 256 ms is shorter than the 394 ms Node(0) Command ID1 takes on the line"};
    EXPECT_EQ(budgetLines(budget),
              (Strings{"Poll budget of Channel1 (Point-to-Point)", "Nodes: 2, polled commands: 3",
                       "Best cycle: 1500 ms (every device answers at once)",
                       "Worst cycle: 4322 ms (every device silent, with retries)",
                       "A silent device's data are cleared after 12965 ms",
                       "! Delay Between Polls 256 ms is shorter than the 394 ms Node(0) Command ID1 takes on "
                       "the line"}));
    // With polling off, the three time lines collapse into one line of dashes, whatever the stored
    // times are.
    budget.polling = false;
    budget.pointToPoint = false;
    budget.flags = {"Polling is disabled: no command is repeated"};
    EXPECT_EQ(budgetLines(budget),
              (Strings{"Poll budget of Channel1 (Multi-drop)", "Nodes: 2, polled commands: 3",
                       "Best cycle: -, worst cycle: - (no command is repeated)",
                       "! Polling is disabled: no command is repeated"}));
}

} // namespace
} // namespace korvan
