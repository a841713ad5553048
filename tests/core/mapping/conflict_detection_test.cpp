/*
 * Tests ConflictDetection, a dialog model that shows the project as a checkable tree and paints
 * two usage grids, one for send memory and one for receive memory. Checking a tree item adds the
 * byte ranges of the commands under it to the grids. A cell used once is green, one used twice is
 * red, one outside its memory is yellow and an unused one is white. Clicking a command's label
 * paints its cells blue until the next highlight. The tests set starts and lengths directly, click
 * as a user would, and read colours and states back. findMappingOverlaps and the grid layout
 * helpers are also checked.
 */
#include "base/Decimal.h"
#include "mapping/ConflictDetection.h"
#include "mapping/MappingOverlaps.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "projectfile/ProjectFile.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;

// The colours the grids paint: white for unused, green for a single use, red for overlap, yellow
// for bytes beyond a memory, and blue for the highlighted command.
const Rgb white{255, 255, 255};
const Rgb green{0, 255, 0};
const Rgb red{255, 0, 0};
const Rgb yellow{255, 255, 0};
const Rgb blue{49, 106, 197};

class ConflictDetectionTest : public ::testing::Test {
protected:
    ConflictDetectionTest() { product.build(GatewayModel::Vela3hTcp); }

    COrlaCommand* addCommand(std::size_t channel, int sendStart, int sendLength, int receiveStart,
                             int receiveLength) {
        CHartbus* bus = product.channel(channel);
        // Commands added to one channel share that channel's first node, so commandItem can reach
        // each one by its insertion index.
        COrlaNode* node = bus->currentNodes().empty() ? bus->addNode() : bus->currentNodes().front();
        COrlaCommand* command = node->addHartCommand(product.registries(), 48);
        command->setItemInt(SendMemoryStart, sendStart);
        command->setItemInt(SendLengthBytes, sendLength);
        command->setItemInt(ReceiveMemoryStart, receiveStart);
        command->setItemInt(ReceiveLengthBytes, receiveLength);
        return command;
    }

    // Colours of cells [first, last] of a grid must all be `colour`.
    static void expectCells(const ConflictDetection& dialog, UsageGrid grid, int first, int last,
                            Rgb colour) {
        // ASSERT stops at the first wrong cell, so one bad range reports one failure rather than
        // hundreds.
        for (int i = first; i <= last; ++i)
            ASSERT_EQ(dialog.cellColourAt(grid, i), colour) << "cell " << i;
    }

    static const ProjectTreeItem& commandItem(const ConflictDetection& dialog, std::size_t channel,
                                              std::size_t i) {
        // Index channel+1 skips the Fieldbus entry at 0. Each channel's first child is its node,
        // and that node's children are the commands.
        return dialog.tree().at(channel + 1).children.at(0).children.at(i);
    }

    CProductTarn product;
};

TEST_F(ConflictDetectionTest, StartsUncheckedWithTheProjectTreeAndWhiteGrids) {
    addCommand(0, 3000, 10, 0, 10);
    ConflictDetection dialog(product);
    // The tree holds the Fieldbus entry plus the model's three channels.
    ASSERT_EQ(dialog.tree().size(), 4u);
    EXPECT_EQ(dialog.tree()[0].label, "Fieldbus");
    EXPECT_EQ(dialog.tree()[1].label, "Channel1");
    EXPECT_EQ(commandItem(dialog, 0, 0).label, "Command ID48");
    EXPECT_FALSE(dialog.isChecked(commandItem(dialog, 0, 0)));
    EXPECT_EQ(dialog.usageMap(UsageGrid::Send).drawnCells(), 0);
    // Send cell 0 stands for address 3000, yet the command's own cells stay white because nothing
    // is drawn until an item is checked.
    expectCells(dialog, UsageGrid::Send, 0, 20, white);
}

TEST_F(ConflictDetectionTest, OverlappingSendRangesPaintTheSharedBytesRed) {
    addCommand(0, 3000, 10, 0, 0);
    addCommand(0, 3005, 10, 0, 0);
    ConflictDetection dialog(product);
    // Checking the channel checks every command under it.
    dialog.clickCheckBox(dialog.tree()[1]);
    expectCells(dialog, UsageGrid::Send, 0, 4, green);
    // 3000-3009 and 3005-3014 share 3005-3009, which are cells 5-9; together the two ranges draw
    // 15 distinct cells.
    expectCells(dialog, UsageGrid::Send, 5, 9, red);
    expectCells(dialog, UsageGrid::Send, 10, 14, green);
    expectCells(dialog, UsageGrid::Send, 15, 20, white);
    EXPECT_EQ(dialog.usageMap(UsageGrid::Send).drawnCells(), 15);
}

TEST_F(ConflictDetectionTest, BytesOutsideAMemoryShowAsExceeded) {
    addCommand(0, 2990, 5, 2990, 20);
    ConflictDetection dialog(product);
    dialog.clickCheckBox(commandItem(dialog, 0, 0));
    // A send start below the memory is placed on the first cell past it.
    expectCells(dialog, UsageGrid::Send, 0, 2999, white);
    expectCells(dialog, UsageGrid::Send, 3000, 3004, yellow);
    // Receive memory is valid up to 2999, so 20 bytes from 2990 run 10 cells into the exceeded
    // area.
    expectCells(dialog, UsageGrid::Receive, 2990, 2999, green);
    expectCells(dialog, UsageGrid::Receive, 3000, 3009, yellow);
}

TEST_F(ConflictDetectionTest, AdvancedCommandsMarkTheirSegmentsAndMarksPastTheMapAreDropped) {
    COrlaCommand* advanced = addCommand(0, 3000, 0, 0, 50);
    advanced->itemAt(ConfigurationMode)->setValue("Advanced");
    advanced->segmentRecord(0)->setSegmentEnableCount("2");
    advanced->segmentRecord(0)->setSegmentAddress("3998");
    advanced->segmentRecord(0)->setSegmentLength("10");
    advanced->segmentRecord(1)->setSegmentAddress("10");
    advanced->segmentRecord(1)->setSegmentLength("2");
    ConflictDetection dialog(product);
    dialog.clickCheckBox(commandItem(dialog, 0, 0));
    const MemoryUsageMap& receive = dialog.usageMap(UsageGrid::Receive);
    EXPECT_EQ(receive.cellValue(0), 0); // the receive items of an Advanced command are not used
    EXPECT_EQ(receive.state(10), CellState::Valid);
    // The first segment spans 3998 to 4007. Cells 3998 and 3999 are past receive memory and marked
    // exceeded, while 4000 onward is past the grid's last cell and dropped.
    EXPECT_EQ(receive.state(3999), CellState::Exceeded);
    EXPECT_EQ(receive.drawnCells(), MemoryUsageMap::CellCount);
}

TEST_F(ConflictDetectionTest, UncheckingAChannelClearsItsItemsAndItsBytes) {
    addCommand(0, 3000, 4, 0, 4);
    addCommand(1, 3002, 4, 2, 4);
    ConflictDetection dialog(product);
    const ProjectTreeItem& channel1 = dialog.tree()[1];
    dialog.clickCheckBox(channel1);
    dialog.clickCheckBox(dialog.tree()[2]);
    // Channel 1 receives 0-3 and channel 2 receives 2-5, so cells 2 and 3 are used twice.
    expectCells(dialog, UsageGrid::Receive, 2, 3, red);
    EXPECT_TRUE(dialog.isChecked(channel1.children[0]));
    // Unchecking the channel unchecks its node and commands and takes their bytes off the grid, so
    // channel 2's 2-5 turn back to green.
    dialog.clickCheckBox(channel1);
    EXPECT_FALSE(dialog.isChecked(channel1.children[0]));
    EXPECT_FALSE(dialog.isChecked(channel1.children[0].children[0]));
    expectCells(dialog, UsageGrid::Receive, 0, 1, white);
    expectCells(dialog, UsageGrid::Receive, 2, 5, green);
    // A checkbox click also selects the item it belongs to.
    EXPECT_EQ(dialog.selectedItem(), &channel1);
}

TEST_F(ConflictDetectionTest, ClickingACommandHighlightsItsBytesAndTheNextHighlightRestoresThem) {
    addCommand(0, 3000, 4, 0, 4);
    addCommand(0, 3002, 4, 10, 2);
    ConflictDetection dialog(product);
    dialog.clickCheckBox(dialog.tree()[1]);
    const ProjectTreeItem& first = commandItem(dialog, 0, 0);
    const ProjectTreeItem& second = commandItem(dialog, 0, 1);

    dialog.clickLabel(first);
    EXPECT_EQ(dialog.highlightedCommand(), first.tag.command);
    // Highlighting paints the command's send and receive cells blue, including cells whose usage
    // colour differs.
    expectCells(dialog, UsageGrid::Send, 0, 3, blue);
    expectCells(dialog, UsageGrid::Receive, 0, 3, blue);

    // A non-command label forgets the command but leaves its colour until the next highlight.
    dialog.clickLabel(dialog.tree()[1]);
    EXPECT_EQ(dialog.highlightedCommand(), nullptr);
    expectCells(dialog, UsageGrid::Send, 0, 3, blue);

    // Highlighting the second command first restores the first one's usage colours. The shared
    // send cells 2-3 then show blue rather than red while the second is highlighted.
    dialog.clickLabel(second);
    expectCells(dialog, UsageGrid::Send, 0, 1, green);
    expectCells(dialog, UsageGrid::Send, 2, 5, blue);
    expectCells(dialog, UsageGrid::Receive, 0, 3, green);
    expectCells(dialog, UsageGrid::Receive, 10, 11, blue);

    // Clearing the selection removes the highlight, so the shared cells 2-3 return to red.
    dialog.clickEmptySpace();
    EXPECT_EQ(dialog.selectedItem(), nullptr);
    expectCells(dialog, UsageGrid::Send, 2, 3, red);
    expectCells(dialog, UsageGrid::Send, 4, 5, green);
}

// Starts and lengths come from the file as any int: the cell indexes are taken without
// overflow, and a range that lies wholly outside the grids marks and highlights nothing.
TEST(ConflictDetectionOfAFile, ExtremeSendStartsHighlightNothing) {
    struct Case {
        const char* sendStart; // nullptr: as the file has it (-2147483000, 0 bytes)
        const char* sendLength;
    };
    // The cases put the send range far below the grid, far above it, or give it a negative length;
    // none may be painted.
    for (const Case& c : {Case{nullptr, nullptr}, Case{"-2147483648", "2147483647"},
                          Case{"2147483647", "2147483647"}, Case{"-2147483648", "-2147483648"}}) {
        SCOPED_TRACE(c.sendStart ? c.sendStart : "file");
        CProductTarn product;
        // The file is loaded into a Vela1hTcp product, so its first command sits on channel 0's
        // first node.
        product.build(GatewayModel::Vela1hTcp);
        test::ScriptedPrompt prompt;
        ASSERT_EQ(
            loadFromFile(product, prompt,
                         std::string(KORVAN_TEST_DATA_DIR) + "/conflictdetection-send-start-overflow.xml")
                .status,
            LoadStatus::Loaded);
        COrlaCommand* command = product.channel(0)->currentNodes().at(0)->commandAt(0);
        ASSERT_NE(command, nullptr);
        if (c.sendStart != nullptr) {
            command->itemAt(SendMemoryStart)->setValue(c.sendStart);
            command->itemAt(SendLengthBytes)->setValue(c.sendLength);
        }
        ConflictDetection dialog(product);
        const ProjectTreeItem& item = dialog.tree().at(1).children.at(0).children.at(0);
        // The first label click comes before any checkbox, so a command can be highlighted without
        // being checked. After checking, the second click must still paint no send cell blue.
        dialog.clickLabel(item);
        EXPECT_EQ(dialog.highlightedCommand(), command);
        dialog.clickCheckBox(item);
        dialog.clickLabel(item);
        for (int i = 0; i < UsageGridCells; ++i)
            ASSERT_NE(dialog.cellColourAt(UsageGrid::Send, i), blue) << "cell " << i;
    }
}

TEST_F(ConflictDetectionTest, NamesEachOverlapInTheCheckWordsAndClickingOneShowsBothCommands) {
    COrlaCommand* first = addCommand(0, 3000, 7, 0, 4);
    COrlaCommand* second = addCommand(1, 3000, 7, 100, 4);
    addCommand(2, 3010, 2, 200, 4); // overlaps nothing
    // A limit of 10 is more than enough here, so nothing is left out.
    const MappingOverlaps overlaps = findMappingOverlaps(product, 10);
    ASSERT_EQ(overlaps.listed.size(), 1u);
    EXPECT_EQ(overlaps.leftOut, 0u);
    const MappingOverlap& pair = overlaps.listed[0];
    // Ranges are written with inclusive ends: 7 bytes from 3000 end at 3006. Channels are numbered
    // from 1 in the text and nodes from 0.
    EXPECT_EQ(pair.text, "send memory 3000-3006 of Channel1 Node(0) Command ID48 overlaps 3000-3006 of "
                         "Channel2 Node(0) Command ID48");
    EXPECT_EQ(pair.memory, MappingOverlap::Memory::Send);
    EXPECT_EQ(pair.first, first);
    EXPECT_EQ(pair.second, second);

    ConflictDetection dialog(product);
    dialog.clickCheckBox(dialog.tree().at(1));
    // The first command's item becomes the selection and the second's the paired item. Both
    // commands are highlighted, so receive 0-3 and 100-103 turn blue together.
    dialog.clickOverlap(*pair.first, *pair.second);
    EXPECT_EQ(dialog.selectedItem(), &commandItem(dialog, 0, 0));
    EXPECT_EQ(dialog.pairedItem(), &commandItem(dialog, 1, 0));
    expectCells(dialog, UsageGrid::Send, 0, 6, blue);
    expectCells(dialog, UsageGrid::Receive, 0, 3, blue);
    expectCells(dialog, UsageGrid::Receive, 100, 103, blue);
    expectCells(dialog, UsageGrid::Send, 7, 9, white);

    // A label click afterwards highlights that command alone again.
    dialog.clickLabel(commandItem(dialog, 0, 0));
    EXPECT_EQ(dialog.pairedItem(), nullptr);
    expectCells(dialog, UsageGrid::Send, 0, 6, blue);
    expectCells(dialog, UsageGrid::Receive, 100, 103, white);
}

TEST_F(ConflictDetectionTest, ListsAtMostTheLimitAndCountsTheRest) {
    // Receive starts of 0, 10, 20 and 30 with 2 bytes never clash, so every pair overlaps on send
    // only.
    for (int i = 0; i < 4; ++i)
        addCommand(0, 3000, 2, 10 * i, 2);
    // Four commands at one send start: six pairs.
    const MappingOverlaps overlaps = findMappingOverlaps(product, 2);
    EXPECT_EQ(overlaps.listed.size(), 2u);
    EXPECT_EQ(overlaps.leftOut, 4u);
    // A product that was never built has no channels, so it lists nothing.
    EXPECT_TRUE(findMappingOverlaps(CProductTarn{}, 10).listed.empty());
}

TEST(UsageGridLayout, PlacesCellsAndLabelsRows) {
    // Cells fill rows of 32, with rows and columns counted from 1. Cell 33 is row 2, column 2
    // (33/32=1 and 33%32=1, each plus one), and cell 3999 is row 125, column 32.
    EXPECT_EQ(usageGridCell(0), (GridCell{1, 1}));
    EXPECT_EQ(usageGridCell(33), (GridCell{2, 2}));
    EXPECT_EQ(usageGridCell(3999), (GridCell{125, 32}));
    // A row label is the row's first address padded to four digits, counted from 3000 for send and
    // 0 for receive. Receive row 200 is 199*32 = 6368, and row 0 has no label.
    EXPECT_EQ(usageGridRowLabel(UsageGrid::Send, 1), "3000");
    EXPECT_EQ(usageGridRowLabel(UsageGrid::Send, 2), "3032");
    EXPECT_EQ(usageGridRowLabel(UsageGrid::Receive, 1), "0000");
    EXPECT_EQ(usageGridRowLabel(UsageGrid::Receive, 200), "6368");
    EXPECT_EQ(usageGridRowLabel(UsageGrid::Receive, 0), "");
    EXPECT_STREQ(legendText(CellState::Selected), "Selected ");
}

} // namespace
} // namespace korvan
