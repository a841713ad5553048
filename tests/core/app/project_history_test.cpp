/*
 * Tests that each kind of edit, whether made in the parameter grid, in the project tree or by the
 * document's auto mapping, records exactly one step in the document's history. Undo and redo must
 * restore the described project and the dirty flag, and saving, opening, New and upload must reset
 * the history or set the dirty flag as the tests below expect. The fixture starts a sample project
 * and points the tree and the grid at the document's single history. It then resets that history
 * and clears the dirty flag, so every test begins from a saved, clean state. The helpers type and
 * pick drive column 1 of one grid row and assert which kind of editor that cell opens before
 * committing.
 */
#include "app/AppState.h"
#include "app/ParameterGrid.h"
#include "app/ProjectDocument.h"
#include "app/ProjectTreeEditor.h"
#include "app/StartSequence.h"
#include "hart/AdvancedConfiguration.h"
#include "mapping/CommandSelection.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/ProductDescription.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;

class ProjectHistoryTest : public ::testing::Test {
public:
    // Members are initialised in declaration order, so product, state and prompt exist before
    // document, tree and grid take them, and document exists before grid reads its advanced
    // selection.
    ProjectHistoryTest()
        : document(product, state, prompt), tree(product, state, prompt),
          grid(product, state, prompt, document.advancedSelection()) {
        startProduct(state, product, GatewayModel::Vela3hTcp);
        EXPECT_TRUE(document.newProject());
        test::fillSampleProject(product);
        // Tree and grid record into the history the document owns, so one undo stack covers edits
        // from every view.
        tree.setHistory(&history());
        grid.setHistory(&history());
        // The sample as a saved project: clean, with a fresh history.
        history().reset();
        state.projectDirty = false;
    }

    ProjectHistory& history() { return document.history(); }
    CHartbus* channel(std::size_t i) const { return product.channel(i); }
    // Requires channel 0 to hold at least one current node, which the sample project provides.
    COrlaNode* firstNode() const { return channel(0)->currentNodes().front(); }
    COrlaCommand* firstCommand() const { return firstNode()->commandAt(0); }
    // A tag fills only the pointers its kind needs, in the order network bus, channel, node,
    // command; the others stay null.
    TreeTag channelTag(std::size_t i) const {
        return {TreeItemKind::Channel, nullptr, channel(i), nullptr, nullptr};
    }
    TreeTag nodeTag() const { return {TreeItemKind::Node, nullptr, channel(0), firstNode(), nullptr}; }
    TreeTag commandTag(COrlaCommand* command) const {
        return {TreeItemKind::Command, nullptr, channel(0), firstNode(), command};
    }
    TreeTag networkTag() {
        return {TreeItemKind::NetworkBus, &product.networkBus(), nullptr, nullptr, nullptr};
    }

    // ASSERT inside a void helper ends only the helper, so a wrong cell action fails the test but
    // the caller keeps running.
    void type(const TreeTag& tag, int row, std::string_view text) {
        grid.show(tag, "");
        ASSERT_EQ(grid.clickCell(row, 1), CellAction::EditText) << "row " << row;
        grid.commitText(text);
    }
    void pick(const TreeTag& tag, int row, const std::string& choice) {
        grid.show(tag, "");
        ASSERT_EQ(grid.clickCell(row, 1), CellAction::ChooseFromList) << "row " << row;
        grid.commitChoice(choice);
    }
    void select(const TreeTag& tag, const std::string& label) { tree.select(tag, label); }

    test::TempDir folder;
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    ProjectDocument document;
    ProjectTreeEditor tree;
    ParameterGrid grid;
};

// Every kind of change: undo gives back the project as it was (and clean, as saved), redo
// the project as the edit left it (and dirty), and the Edit menu names the step.
TEST_F(ProjectHistoryTest, EveryKindOfChangeUndoesAndRedoes) {
    // Each label is used both as the trace name and as the step name expected after "Undo " and
    // "Redo ".
    const struct {
        const char* label;
        std::function<void(ProjectHistoryTest&)> edit;
    } cases[] = {
        {"Maximum Repetitions = 5", [](auto& t) { t.pick(t.channelTag(0), 2, "5"); }},
        {"Delay Between Polls = 300", [](auto& t) { t.type(t.channelTag(0), 4, "300"); }},
        {"Length of Receiving Data (BYTE) = 40",
         [](auto& t) { t.type(t.commandTag(t.firstCommand()), 8, "40"); }},
        {"Network Mode = Multi-drop",
         [](auto& t) { t.pick(t.channelTag(1), static_cast<int>(channel_item::NetworkMode), "Multi-drop"); }},
        {"HART Slave Address = 9",
         [](auto& t) {
             // Switching the mode is set-up only: the reset and the cleared flag drop it, so the
             // address typed next is the single recorded step.
             t.pick(t.channelTag(0), static_cast<int>(channel_item::NetworkMode), "Multi-drop");
             t.history().reset();
             t.state.projectDirty = false;
             t.type(
                 {TreeItemKind::Node, nullptr, t.channel(2), t.channel(2)->currentNodes().front(), nullptr},
                 0, "9");
         }},
        {"Assign IP Mode = Manually Assign", [](auto& t) { t.pick(t.networkTag(), 1, "Manually Assign"); }},
        {"Configuration Mode = Advanced",
         [](auto& t) {
             t.pick(t.commandTag(t.firstCommand()), static_cast<int>(ConfigurationMode), "Advanced");
         }},
        {"Configuration Mode = Basic",
         [](auto& t) {
             // Queues a Yes for the question the switch back to Basic is expected to raise, so the
             // change goes through.
             t.prompt.answerNext(Answer::Yes);
             t.pick(t.commandTag(t.firstNode()->commandAt(1)), static_cast<int>(ConfigurationMode), "Basic");
         }},
        {"Advanced Configuration of Command ID9",
         [](auto& t) {
             t.grid.show(t.commandTag(t.firstNode()->commandAt(1)), "Command ID9");
             // The step is named after the label passed to show, here "Command ID9".
             t.grid.openAdvancedConfiguration([](AdvancedConfiguration& dialog) { dialog.removeRow(0); });
         }},
        {"Add Node",
         [](auto& t) {
             t.select(t.channelTag(1), "Channel2");
             EXPECT_TRUE(t.tree.addNode());
         }},
        {"Delete Node",
         [](auto& t) {
             t.select(t.nodeTag(), "Node(0)");
             EXPECT_TRUE(t.tree.deleteNode());
         }},
        {"Add Command",
         [](auto& t) {
             t.select(t.nodeTag(), "Node(0)");
             // The callback moves command 48 to the chosen side and returns the result; an empty
             // optional would cancel the add.
             EXPECT_TRUE(t.tree.addCommand([&](CommandSelection& selection) {
                 selection.moveRight(48, t.prompt);
                 return std::optional(selection.chosen());
             }));
         }},
        {"Delete Command",
         [](auto& t) {
             t.select(t.commandTag(t.firstCommand()), "Command ID3");
             EXPECT_TRUE(t.tree.deleteCommand());
         }},
        {"Paste Node",
         [](auto& t) {
             t.select(t.nodeTag(), "Node(0)");
             EXPECT_TRUE(t.tree.copyNode());
             t.select(t.channelTag(1), "Channel2");
             EXPECT_TRUE(t.tree.pasteNode());
         }},
        {"Auto Mapping",
         [](auto& t) {
             // Auto mapping asks before it remaps; the queued Yes lets it run.
             t.prompt.answerNext(Answer::Yes);
             EXPECT_TRUE(t.document.autoMapping());
         }},
        {"Auto Mapping (register aligned)",
         [](auto& t) {
             t.prompt.answerNext(Answer::Yes);
             EXPECT_TRUE(t.document.autoMapping(true));
         }},
    };
    // Every case restarts from a fresh sample with an empty history, so a step count of 1 counts
    // only this case's edit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        document.newProject();
        test::fillSampleProject(product);
        history().reset();
        state.projectDirty = false;
        c.edit(*this);
        // Set-up steps of a case may leave the project dirty before its edit is recorded.
        const std::string before = [&] {
            // Undoing then redoing yields the project just before the recorded step and puts the
            // edit back, whatever set-up ran before it.
            history().undo();
            std::string text = test::describeProduct(product);
            history().redo();
            return text;
        }();
        const std::string after = test::describeProduct(product);
        // If the edit left the description unchanged, the equality checks after undo and redo
        // would prove nothing.
        ASSERT_NE(before, after);
        ASSERT_EQ(history().stepCount(), 1u);
        EXPECT_EQ(history().undoText(), std::string("Undo ") + c.label);
        EXPECT_FALSE(history().canRedo());

        ASSERT_TRUE(history().undo());
        EXPECT_EQ(test::describeProduct(product), before);
        // Undo back to the reset point clears the flag, because that point was marked as saved.
        EXPECT_FALSE(state.projectDirty);
        EXPECT_FALSE(history().canUndo());
        EXPECT_EQ(history().redoText(), std::string("Redo ") + c.label);

        ASSERT_TRUE(history().redo());
        EXPECT_EQ(test::describeProduct(product), after);
        EXPECT_TRUE(state.projectDirty);
        EXPECT_EQ(history().undoText(), std::string("Undo ") + c.label);
    }
}

// The flag compares the current history position with the position at the last save. Trace: edits
// to 400 and 500, then a save at position 2; undo to 1 is dirty, redo to 2 is clean, and two undos
// reach 0, where the delay reads the sample's "1000".
TEST_F(ProjectHistoryTest, TheDirtyFlagFollowsTheHistoryFromTheLastSave) {
    type(channelTag(0), 4, "400");
    type(channelTag(0), 4, "500");
    EXPECT_TRUE(state.projectDirty);
    ASSERT_TRUE(document.saveProject(folder.file("p.xml")));
    EXPECT_FALSE(state.projectDirty);

    history().undo();
    EXPECT_TRUE(state.projectDirty);
    history().redo();
    EXPECT_FALSE(state.projectDirty); // back at what was saved
    history().undo();
    history().undo();
    EXPECT_EQ(channel(0)->itemAt(channel_item::DelayBetweenPolls)->value(), "1000");

    // A new edit drops the steps undone: the saved state cannot come back.
    type(channelTag(0), 4, "700");
    // The new edit at position 1 discards the branch that held the saved position 2.
    EXPECT_FALSE(history().canRedo());
    history().undo();
    // Position 0 is the reset point, not the save, so it counts as dirty here.
    EXPECT_TRUE(state.projectDirty);
}

TEST_F(ProjectHistoryTest, ARefusedValueOrAnUnchangedOneIsNoStep) {
    // The refused value shows one message through the prompt and leaves the item as it was.
    type(channelTag(0), 4, "12"); // below the delay's range: refused with a message
    EXPECT_EQ(prompt.shown.size(), 1u);
    // Typing back the value the item already holds must not record a step either.
    type(channelTag(0), 4, channel(0)->itemAt(channel_item::DelayBetweenPolls)->value());
    EXPECT_EQ(history().stepCount(), 0u);
    EXPECT_FALSE(history().canUndo());
    // With no step to name, the menu text is the bare word.
    EXPECT_EQ(history().undoText(), "Undo");
}

TEST_F(ProjectHistoryTest, NewOpenAndUploadStartAFreshHistory) {
    const std::string path = folder.file("p.xml");
    ASSERT_TRUE(document.saveProject(path));
    type(channelTag(0), 4, "500");
    ASSERT_TRUE(history().canUndo());
    // The edit made the project dirty, so Open asks first; No opens without saving.
    prompt.answerNext(Answer::No);
    ASSERT_TRUE(document.openProject(path));
    EXPECT_FALSE(history().canUndo());

    type(channelTag(0), 4, "500");
    // Upload replaces the project: the history empties, no file path remains and the caption
    // returns to the start caption.
    document.uploadReplacedProject();
    EXPECT_FALSE(history().canUndo());
    EXPECT_TRUE(document.currentPath().empty());
    EXPECT_EQ(document.caption(), ProjectDocument::StartCaption);

    prompt.answerNext(Answer::No);
    ASSERT_TRUE(document.newProject());
    EXPECT_FALSE(history().canUndo());
}

// What a step would put back survives a sweep of the registries (a failed load gives memory
// back): the deleted node and its commands return whole.
TEST_F(ProjectHistoryTest, AStepKeepsWhatItWouldPutBackThroughASweep) {
    // The views drop their references and the registries are swept before the undo, so the step
    // alone must hold the deleted node and its commands.
    const std::string before = test::describeProduct(product);
    select(nodeTag(), "Node(0)");
    ASSERT_TRUE(tree.deleteNode());
    tree.resetSelection();
    grid.clear();
    product.releaseUnused();
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(test::describeProduct(product), before);
}

// A step keeps the objects that changed, not the project: on the largest project a value
// edit keeps about as much as on a small one.
TEST_F(ProjectHistoryTest, AStepGrowsWithTheEditNotWithTheProject) {
    type(channelTag(0), 4, "500");
    // Measured after one value edit on the sample; the same edit on the maximal project must stay
    // below four times this.
    const std::size_t small = history().memoryBytes();
    document.newProject();
    test::fillMaximalProject(product);
    history().reset();
    type(channelTag(0), 4, "500");
    EXPECT_LT(history().memoryBytes(), 4 * small);
}

} // namespace
} // namespace korvan
