/*
 * Tests CommandSelection, which splits HART command numbers 0 to 254 between an offered list and a
 * selected list for one node. The constructor leaves out numbers the node already holds and takes
 * a starting count. moveRight and moveLeft shift one number at a time between the lists, keep the
 * offered list ascending and adjust the count. A move that would pass 127 is refused with a
 * message on the prompt. Static helpers give each number's entry text, catalogue name and
 * description, and decide whether a number passes a text filter.
 */
#include "mapping/CommandSelection.h"
#include "model/COrlaNode.h"
#include "model/ObjectRegistries.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

class CommandSelectionTest : public ::testing::Test {
protected:
    CommandSelectionTest() {
        // The node holds commands 0 and 3, so neither may appear in the offered list.
        node.addHartCommand(registries, 0);
        node.addHartCommand(registries, 3);
    }

    ObjectRegistries registries;
    COrlaNode node;
    test::ScriptedPrompt prompt;
};

TEST_F(CommandSelectionTest, OffersEveryNumberTheNodeDoesNotHoldInAscendingOrder) {
    const CommandSelection selection(node, 2);
    const std::vector<int>& left = selection.offeredList();
    // Numbers 0 to 254 make 255 entries; leaving out 0 and 3 gives 253, beginning 1, 2, 4.
    ASSERT_EQ(left.size(), 253u);
    EXPECT_EQ((std::vector<int>(left.begin(), left.begin() + 3)), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(left.back(), 254);
    EXPECT_TRUE(selection.selectedList().empty());
    EXPECT_EQ(CommandSelection::entryText(0), "Command ID0");
}

TEST_F(CommandSelectionTest, MovesBothWaysKeepingTheLeftListAscendingAndCounting) {
    CommandSelection selection(node, 2);
    selection.moveRight(254, prompt);
    selection.moveRight(9, prompt);
    // A repeated number and an empty choice both change nothing, so the count is the starting 2
    // plus two moves, giving 4.
    selection.moveRight(9, prompt); // already chosen
    selection.moveRight(std::nullopt, prompt);
    EXPECT_EQ(selection.selectedList(), (std::vector<int>{254, 9}));
    EXPECT_EQ(selection.count(), 4);
    // 254 goes back into the offered list in ascending position, which here is the end.
    selection.moveLeft(254);
    selection.moveLeft(std::nullopt);
    EXPECT_EQ(selection.offeredList().back(), 254);
    EXPECT_EQ(selection.selectedList(), std::vector<int>{9});
    EXPECT_EQ(selection.count(), 3);
    // The chosen result is indexed by command number.
    const auto chosen = selection.chosen();
    EXPECT_TRUE(chosen[9]);
    EXPECT_FALSE(chosen[254]);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommandSelectionTest, StopsAtACountOf127) {
    // Starting at 120, the moves for 10 to 16 bring the count to 127. The move for 17 is refused
    // with a single message, and 17 stays offered.
    CommandSelection selection(node, 120);
    for (int number = 10; number < 18; ++number)
        selection.moveRight(number, prompt);
    EXPECT_EQ(selection.selectedList().size(), 7u);
    EXPECT_EQ(selection.count(), 127);
    EXPECT_EQ(prompt.shown, std::vector<std::string>{"Command is more than 100"});
    EXPECT_EQ(selection.offeredList().front(), 1);
    EXPECT_NE(std::find(selection.offeredList().begin(), selection.offeredList().end(), 17),
              selection.offeredList().end());
}

TEST_F(CommandSelectionTest, DescribesCommandsFromTheCatalogue) {
    EXPECT_EQ(CommandSelection::description(4), "Reserved");
    EXPECT_EQ(CommandSelection::description(5), "Reserved");
    EXPECT_EQ(CommandSelection::description(200), "");
}

TEST(CommandSelectionFilter, NamesCommandsFromTheCatalogue) {
    EXPECT_EQ(CommandSelection::commandName(0), "Read Unique Identifier");
    EXPECT_EQ(CommandSelection::commandName(4), "Reserved");
    EXPECT_EQ(CommandSelection::commandName(200), "");
}

TEST(CommandSelectionFilter, KeepsEntriesByNumberOrByName) {
    struct Case {
        const char* filter;
        int number;
        bool kept;
    };
    const Case cases[] = {
        {"", 200, true},
        {"   ", 7, true},
        {"4", 4, true},
        {"4", 48, true},
        {"4", 14, false}, // digits match the start of the number only
        {" 48 ", 48, true},
        {"48", 4, false},
        {"unique", 0, true},
        {"UNIQUE", 11, true},
        {"unique", 1, false},
        {"read variable", 1, true}, // every word, in any order and place
        {"variable read", 3, true},
        {"read unique tag", 0, false}, // "tag" is only in 11's name
        {"id48", 48, true},
        {"command id2", 200, true},
        {"reserved", 5, true},
        {"reserved", 200, false},
    };
    // Rules the cases show: an empty or blank filter keeps everything, and digits match the start
    // of the number. Words match the catalogue name case-insensitively, and every word must appear
    // somewhere. The entry text itself, such as "command id2" for 200, also matches.
    for (const Case& c : cases)
        EXPECT_EQ(CommandSelection::matchesFilter(c.number, c.filter), c.kept)
            << "filter '" << c.filter << "' on " << c.number;
}

} // namespace
} // namespace korvan
