/*
 * Tests the project tree editor on a freshly built Vela3hTcp product without a document. It covers
 * which actions each selected kind enables, adding and deleting nodes and commands with the
 * renumbering and selection moves that follow, and the command selection callback. It also checks
 * the send and receive lengths taken from the HART command catalogue, node copy and paste through
 * the editor's clipboard, and the tree built for display. The helpers select a channel or a node
 * by tag and label, switch a channel to multi-drop and fill it with nodes, and list every
 * command's CommandIndex value in tree order.
 */
#include "app/AppState.h"
#include "app/ProjectTreeEditor.h"
#include "hart/HartCommandCatalogue.h"
#include "mapping/CommandSelection.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "model/ProjectTreeItem.h"
#include "support/ScriptedPrompt.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace korvan {
namespace {

using namespace command_item;

class ProjectTreeEditorTest : public ::testing::Test {
protected:
    // editor is declared after product, state and prompt, so they are already constructed when it
    // takes references to them.
    ProjectTreeEditorTest() : editor(product, state, prompt) {
        product.build(GatewayModel::Vela3hTcp);
        state.model = GatewayModel::Vela3hTcp;
    }

    CHartbus* channel(std::size_t i) { return product.channel(i); }
    TreeTag channelTag(std::size_t i) {
        return {TreeItemKind::Channel, nullptr, channel(i), nullptr, nullptr};
    }
    TreeTag nodeTag(std::size_t i, COrlaNode* node) {
        return {TreeItemKind::Node, nullptr, channel(i), node, nullptr};
    }

    void selectChannel(std::size_t i) { editor.select(channelTag(i), channel(i)->busName()); }
    void selectNode(std::size_t i, COrlaNode* node) { editor.select(nodeTag(i, node), node->nodeName()); }

    // Returns the last node added, or nullptr when nodes is 0; the mode is switched first so the
    // nodes go into the multi-drop list.
    COrlaNode* multiDropChannelWithNodes(std::size_t i, int nodes) {
        channel(i)->setMode(MultiDropMode);
        COrlaNode* last = nullptr;
        for (int n = 0; n < nodes; ++n)
            last = channel(i)->addNode();
        return last;
    }

    // Walks nodes in currentNodes order, then each node's commands, so the result shows the
    // running index across the whole channel.
    static std::vector<std::string> commandIndexes(const CHartbus& bus) {
        std::vector<std::string> indexes;
        for (const COrlaNode* node : bus.currentNodes())
            for (const COrlaCommand* command : node->commands())
                indexes.push_back(command->itemAt(CommandIndex)->value());
        return indexes;
    }

    CProductTarn product;
    AppState state;
    test::ScriptedPrompt prompt;
    ProjectTreeEditor editor;
};

// Channel 0 holds one node in point-to-point mode and so counts as full; empty channel 1 may still
// add a node. linkKind starts as Ethernet so the check after the loop shows that selecting sets it
// to Serial.
TEST_F(ProjectTreeEditorTest, EnableRulesFollowTheSelectedKind) {
    COrlaNode* node = channel(0)->addNode();
    COrlaCommand* command = node->addHartCommand(product.registries(), 3);
    state.linkKind = LinkKind::Ethernet;
    const struct {
        const char* what;
        TreeTag tag;
        TreeEnableFlags flags;
    } cases[] = {
        {"network bus", {TreeItemKind::NetworkBus, &product.networkBus(), nullptr, nullptr, nullptr}, {}},
        {"empty point-to-point channel", channelTag(1), {.addNode = true}},
        {"full point-to-point channel", channelTag(0), {}},
        {"node", nodeTag(0, node), {.deleteNode = true, .copyNode = true, .addCommand = true}},
        {"command", {TreeItemKind::Command, nullptr, channel(0), node, command}, {.deleteCommand = true}},
    };
    for (const auto& c : cases) {
        editor.select(c.tag, "label");
        EXPECT_EQ(editor.enableFlags(), c.flags) << c.what;
    }
    EXPECT_EQ(state.linkKind, LinkKind::Serial);

    selectNode(0, node);
    ASSERT_TRUE(editor.copyNode());
    // The node is selected, not a channel, so paste stays disabled.
    EXPECT_FALSE(editor.enableFlags().pasteNode); // its own point-to-point channel is full
    selectChannel(1);
    // Selecting the target channel enables paste and also makes that channel the product's current
    // channel.
    EXPECT_EQ(editor.enableFlags(), (TreeEnableFlags{.addNode = true, .pasteNode = true}));
    EXPECT_EQ(product.currentChannel(), channel(1));
}

// Point-to-point mode allows one node. After switching to multi-drop, 14 added nodes plus one from
// addNode make 15, the limit, while the point-to-point list keeps its own single node.
TEST_F(ProjectTreeEditorTest, ModeSwitchShowsTheOtherNodeListAndFifteenNodesFillAChannel) {
    channel(0)->addNode();
    selectChannel(0);
    EXPECT_FALSE(editor.enableFlags().addNode);
    COrlaNode* last = multiDropChannelWithNodes(0, 14);
    selectChannel(0);
    ASSERT_TRUE(editor.addNode());
    EXPECT_EQ(channel(0)->currentNodes().size(), 15u);
    EXPECT_EQ(channel(0)->pointToPointNodes().size(), 1u);
    EXPECT_FALSE(editor.enableFlags().addNode);
    // projectDirty is compared with 1, so addNode must have set it.
    EXPECT_EQ(state.projectDirty, 1);

    selectNode(0, last);
    // Dropping to 14 nodes re-enables Add Node.
    ASSERT_TRUE(editor.deleteNode());
    selectChannel(0);
    EXPECT_TRUE(editor.enableFlags().addNode);
}

TEST_F(ProjectTreeEditorTest, DeletingMovesTheSelectionToASiblingAndRenumbers) {
    channel(0)->setMode(MultiDropMode);
    COrlaNode* first = channel(0)->addNode();
    COrlaNode* second = channel(0)->addNode();
    first->addHartCommand(product.registries(), 1);
    COrlaCommand* a = second->addHartCommand(product.registries(), 2);
    COrlaCommand* b = second->addHartCommand(product.registries(), 3);
    channel(0)->renumberChannelCommands();

    editor.select({TreeItemKind::Command, nullptr, channel(0), second, b}, "Command ID3");
    ASSERT_TRUE(editor.deleteCommand());
    // Deleting the last command moves the selection to its previous sibling.
    EXPECT_EQ(editor.selection()->command, a); // the last one gives way to its previous sibling
    ASSERT_TRUE(editor.deleteCommand());
    EXPECT_FALSE(editor.selection().has_value()); // no sibling left
    EXPECT_TRUE(second->commands().empty());

    second->addHartCommand(product.registries(), 9);
    channel(0)->renumberChannelCommands();
    selectNode(0, first);
    // Before this, first's command is index 0 and second's Command ID9 is index 1; after the
    // delete, second's command is renumbered to "0" and the selection moves to second.
    ASSERT_TRUE(editor.deleteNode());
    EXPECT_EQ(editor.selection()->node, second);
    EXPECT_EQ(editor.selectedLabel(), second->nodeName());
    EXPECT_EQ(commandIndexes(*channel(0)), std::vector<std::string>{"0"});
}

TEST_F(ProjectTreeEditorTest, AddCommandAddsTheChosenNumbersAscendingAndSelectsTheChannel) {
    COrlaNode* node = channel(2)->addNode();
    node->addHartCommand(product.registries(), 3);
    selectNode(2, node);
    int offeredTotal = -1;
    ASSERT_TRUE(editor.addCommand([&](CommandSelection& selection) {
        // Records count() before any move; it is 1 here.
        offeredTotal = selection.count();
        selection.moveRight(48, prompt);
        selection.moveRight(1, prompt);
        return std::optional(selection.chosen());
    }));
    EXPECT_EQ(offeredTotal, 1);
    ASSERT_EQ(node->commands().size(), 3u);
    // The existing Command ID3 stays first, and the new numbers follow it in ascending order, 1
    // before 48.
    EXPECT_EQ(node->commandAt(1)->commandName(), "Command ID1");
    EXPECT_EQ(node->commandAt(2)->commandName(), "Command ID48");
    EXPECT_EQ(commandIndexes(*channel(2)), (std::vector<std::string>{"0", "1", "2"}));
    // After adding, the selection moves up to the node's channel.
    EXPECT_EQ(editor.selection()->kind, TreeItemKind::Channel);
    EXPECT_EQ(editor.selectedLabel(), "Channel3");

    state.projectDirty = 0;
    selectNode(2, node);
    // Returning an empty optional cancels: addCommand reports false and adds nothing, yet still
    // sets the dirty flag.
    EXPECT_FALSE(editor.addCommand([](CommandSelection&) { return std::optional<std::array<bool, 255>>{}; }));
    EXPECT_EQ(node->commands().size(), 3u);
    EXPECT_EQ(state.projectDirty, 1); // set whether or not the dialog was confirmed
}

// Every command the catalogue lays a reply out for, added through the selection dialog, gets
// the reply's data bytes as its receive length and its request's as its send length; the PLC
// has data from the first download without anyone counting bytes.
TEST_F(ProjectTreeEditorTest, AddedCommandsGetTheirLengthsFromTheCatalogue) {
    const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
    // Request lengths as the HART command tables give them, for a few that carry requests.
    const std::map<unsigned, int> requests{{6, 2},  {9, 8},  {17, 24}, {18, 21}, {22, 32},
                                           {33, 4}, {35, 9}, {53, 2},  {79, 8},  {113, 13}};
    int described = 0;
    // Each number from 0 to 254 that the catalogue describes gets its own fresh node, so every
    // check sees exactly one command.
    for (unsigned number = 0; number < 255; ++number) {
        if (catalogue.fieldCount(static_cast<int>(number)) == 0)
            continue;
        ++described;
        SCOPED_TRACE("Command ID" + std::to_string(number));
        channel(0)->setMode(MultiDropMode);
        COrlaNode* node = channel(0)->addNode();
        selectNode(0, node);
        ASSERT_TRUE(editor.addCommand([&](CommandSelection& selection) {
            selection.moveRight(static_cast<int>(number), prompt);
            return std::optional(selection.chosen());
        }));
        ASSERT_EQ(node->commands().size(), 1u);
        const COrlaCommand& command = *node->commandAt(0);
        int replyBytes = 0;
        for (const HartFieldInfo& field : catalogue.fields(static_cast<int>(number)))
            replyBytes = std::max(replyBytes, field.startByte + field.length);
        EXPECT_EQ(command.itemIntValue(ReceiveLengthBytes), std::min(replyBytes, 255));
        // Words round up, so 25 bytes give 13 words and 24 give 12.
        EXPECT_EQ(command.itemIntValue(ReceiveLengthWords), (std::min(replyBytes, 255) + 1) / 2);
        // Send length is checked exactly only for commands that carry no request data and for
        // those listed in the map; any other number checks just the bytes-to-words rounding.
        if (carriesNoRequestData(number)) {
            EXPECT_EQ(command.itemIntValue(SendLengthBytes), 0);
        } else if (const auto request = requests.find(number); request != requests.end()) {
            EXPECT_EQ(command.itemIntValue(SendLengthBytes), request->second);
        }
        EXPECT_EQ(command.itemIntValue(SendLengthWords), (command.itemIntValue(SendLengthBytes) + 1) / 2);
        // Removing the node keeps the channel from reaching its 15-node limit over the loop.
        channel(0)->removeNode(node);
    }
    // Guards the loop itself: a catalogue change that alters how many commands are described fails
    // here.
    EXPECT_EQ(described, 67);
}

// A command the catalogue does not describe keeps the default lengths.
TEST_F(ProjectTreeEditorTest, AnUndescribedCommandKeepsItsZeroLengths) {
    COrlaNode* node = channel(0)->addNode();
    selectNode(0, node);
    ASSERT_TRUE(editor.addCommand([&](CommandSelection& selection) {
        // Command 200 has no fields in the catalogue, so nothing overrides the default lengths.
        selection.moveRight(200, prompt);
        return std::optional(selection.chosen());
    }));
    EXPECT_EQ(node->commandAt(0)->itemIntValue(ReceiveLengthBytes), 0);
    EXPECT_EQ(node->commandAt(0)->itemIntValue(SendLengthBytes), 0);
}

TEST_F(ProjectTreeEditorTest, CopyAndPasteRecreateTheNodeWithItsCommandsAndSegments) {
    COrlaNode* source = channel(0)->addNode();
    COrlaCommand* advanced = source->addHartCommand(product.registries(), 9);
    advanced->itemAt(ConfigurationMode)->setValue("Advanced");
    advanced->itemAt(SendMemoryStart)->setValue("3010");
    COrlaItem* segment = advanced->segmentRecord(1);
    // Two segments are enabled, and segment 1 gets non-default values, so the paste must copy
    // segment data and not just the command items.
    advanced->segmentRecord(0)->setSegmentEnableCount("2");
    segment->setSegmentOffset("9");
    segment->setSegmentSwap(true);
    segment->setSegmentAddress("40");
    segment->setSegmentLength("3");
    source->addHartCommand(product.registries(), 1);
    channel(0)->renumberChannelCommands();

    selectNode(0, source);
    ASSERT_TRUE(editor.copyNode());
    // Reports 0 for the node just copied.
    EXPECT_EQ(editor.clipboard().copiedNode(), 0);
    COrlaNode* existing = multiDropChannelWithNodes(1, 1);
    existing->addHartCommand(product.registries(), 0);
    selectNode(1, existing);
    ASSERT_TRUE(editor.pasteNode());

    ASSERT_EQ(channel(1)->currentNodes().size(), 2u);
    const COrlaNode* pasted = channel(1)->currentNodes().back();
    // The pasted node joins the existing node in multi-drop channel 1 and gets the next name,
    // Node(2).
    EXPECT_EQ(pasted->nodeName(), "Node(2)");
    ASSERT_EQ(pasted->commands().size(), 2u);
    const COrlaCommand* copy = pasted->commandAt(0);
    EXPECT_EQ(copy->itemAt(ConfigurationMode)->value(), "Advanced");
    EXPECT_EQ(copy->itemAt(SendMemoryStart)->value(), "3010");
    EXPECT_EQ(copy->segmentCount(), 2);
    const COrlaItem* copiedSegment = copy->segmentRecord(1);
    EXPECT_EQ(copiedSegment->segmentOffset(), "9");
    EXPECT_TRUE(copiedSegment->segmentSwap());
    EXPECT_EQ(copiedSegment->segmentAddress(), "40");
    EXPECT_EQ(copiedSegment->segmentLength(), "3");
    // Commands are renumbered across the channel: the existing command is 0 and the two pasted
    // ones are 1 and 2.
    EXPECT_EQ(commandIndexes(*channel(1)), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(editor.selectedLabel(), "Channel2");
}

TEST_F(ProjectTreeEditorTest, PasteStopsAtTheChannelLimitAndRefusesAFullChannel) {
    COrlaNode* source = channel(0)->addNode();
    for (unsigned number : {1u, 2u, 3u})
        source->addHartCommand(product.registries(), number);
    selectNode(0, source);
    ASSERT_TRUE(editor.copyNode());

    COrlaNode* busy = multiDropChannelWithNodes(1, 1);
    for (int i = 0; i < 99; ++i)
        busy->addHartCommand(product.registries(), 48);
    selectChannel(1);
    // Channel 1 already holds 99 commands, so only one of the three copied commands fits and the
    // channel ends at 100.
    ASSERT_TRUE(editor.pasteNode());
    EXPECT_EQ(channel(1)->currentNodes().back()->commands().size(), 1u);

    COrlaNode* empty = multiDropChannelWithNodes(2, 0);
    EXPECT_EQ(empty, nullptr);
    selectNode(0, source);
    // A node with no commands is copied and pasted as an empty node.
    source->clearCommands();
    ASSERT_TRUE(editor.copyNode());
    selectChannel(2);
    ASSERT_TRUE(editor.pasteNode());
    EXPECT_TRUE(channel(2)->currentNodes().back()->commands().empty());

    multiDropChannelWithNodes(2, 14);
    selectChannel(2);
    // The 14 new nodes plus the pasted one make 15, so the paste is refused with a message and the
    // count stays at 15.
    EXPECT_FALSE(editor.pasteNode());
    EXPECT_EQ(prompt.shown,
              std::vector<std::string>{"The current node has more than 15, can not paste the node!"});
    EXPECT_EQ(channel(2)->currentNodes().size(), 15u);
}

TEST_F(ProjectTreeEditorTest, TreeShowsTheCurrentModesNodesWithTheirLabels) {
    channel(0)->addNode()->addHartCommand(product.registries(), 3);
    multiDropChannelWithNodes(1, 2);
    const std::vector<ProjectTreeItem> tree = buildProjectTree(product);
    // The network bus comes first as "Fieldbus", followed by one item per channel, four items in
    // all for this model.
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree[0].label, "Fieldbus");
    EXPECT_EQ(tree[1].children.at(0).label, "Node(0)");
    EXPECT_EQ(tree[1].children.at(0).children.at(0).label, "Command ID3");
    ASSERT_EQ(tree[2].children.size(), 2u);
    // Channel 2 is in multi-drop mode, so it lists its two multi-drop nodes, the second labelled
    // Node(2).
    EXPECT_EQ(tree[2].children[1].label, "Node(2)");
    // The lookup returns a pointer into the tree vector itself, not a copy.
    EXPECT_EQ(findTreeItemByLabel(tree, "Node(2)"), &tree[2].children[1]);
}

} // namespace
} // namespace korvan
