/*
 * Keeps the project tree's selection as a TreeTag plus label, and turns it into enable flags and
 * structural edits of a channel. Each edit checks the selection kind (for adds also the flag from
 * evaluateEnableRules), marks the project dirty, opens a history edit that captures the channel's
 * structure, changes the channel or node, renumbers the channel's commands where lists shift,
 * moves the selection, then commits under a label. The history's begin receives the selection from
 * before the change and commit the one after it. As an ObjectHolder, the editor reports the
 * selected objects through markHeld so that a sweep keeps them.
 */
#include "app/ProjectTreeEditor.h"

#include "app/AppState.h"
#include "app/AppState.h"
#include "base/Prompt.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/CommandSelection.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/ReachableObjects.h"

#include <algorithm>

namespace korvan {
namespace {

// The item that takes the selection after one is deleted: the next sibling, else the
// previous one, else none.
template <class T> T* siblingAfterRemoval(const PtrList<T>& list, const T* removed) {
    // A removed item that is not in the list gives no successor. Example: removing B from [A, B,
    // C] selects C, removing C selects B, and removing the only item selects nothing.
    const auto it = std::find(list.begin(), list.end(), removed);
    if (it == list.end())
        return nullptr;
    if (std::next(it) != list.end())
        return *std::next(it);
    return it != list.begin() ? *std::prev(it) : nullptr;
}

// A tag carries only the pointers its kind needs; the other slots stay null.
TreeTag channelTag(CHartbus* channel) {
    return {TreeItemKind::Channel, nullptr, channel, nullptr, nullptr};
}
TreeTag nodeTag(CHartbus* channel, COrlaNode* node) {
    return {TreeItemKind::Node, nullptr, channel, node, nullptr};
}

} // namespace

// The ObjectHolder base is given the product's registries; markHeld is its override for what this
// editor keeps.
ProjectTreeEditor::ProjectTreeEditor(CProductTarn& product, AppState& state, Prompt& prompt)
    : ObjectHolder(product.registries()), product_(product), state_(state), prompt_(prompt) {}

// While selection_ holds a tag, the channel, node or command it points at is marked reachable, so
// a sweep after a load or upload leaves them alive.
void ProjectTreeEditor::markHeld(ReachableObjects& reachable) const {
    if (selection_)
        reachable.mark(*selection_);
}

bool ProjectTreeEditor::isSelected(TreeItemKind kind) const {
    return selection_ && selection_->kind == kind;
}

// The tag is stored before the rules run, because evaluateEnableRules reads selection_; only a
// channel tag with a non-null channel changes the product's current channel.
void ProjectTreeEditor::select(const TreeTag& tag, const std::string& label) {
    selection_ = tag;
    label_ = label;
    if (tag.kind == TreeItemKind::Channel && tag.channel != nullptr)
        product_.setCurrentChannel(tag.channel);
    evaluateEnableRules();
}

// The label comes from the tagged object's own name, so the pointer for the tag's kind must be
// non-null; any other kind gets an empty label.
void ProjectTreeEditor::selectQuietly(const TreeTag& tag) {
    std::string label;
    if (tag.kind == TreeItemKind::Channel)
        label = tag.channel->busName();
    else if (tag.kind == TreeItemKind::Node)
        label = tag.node->nodeName();
    else if (tag.kind == TreeItemKind::Command)
        label = tag.command->commandName();
    select(tag, label);
}

void ProjectTreeEditor::resetSelectionOnly() {
    selection_.reset();
    label_.clear();
    evaluateEnableRules();
}

// Clears flags and link kind directly instead of running the enable rules, which with nothing
// selected would give the same all-off flags and Serial link kind.
void ProjectTreeEditor::resetSelection() {
    selection_.reset();
    label_.clear();
    flags_ = {};
    state_.linkKind = LinkKind::Serial;
}

// Paste and Add Command are judged on the channel that would receive the node or the
// commands, which for a selected node is its own channel, not the last channel selected.
void ProjectTreeEditor::evaluateEnableRules() {
    // Each evaluation starts from all flags off and the link kind Serial, so only the cases below
    // switch flags on. Example: a node selected, an empty clipboard, and a channel that can still
    // add a command give delete, copy and add-command on, paste off.
    state_.linkKind = LinkKind::Serial;
    flags_ = {};
    if (!selection_)
        return;
    const CHartbus* channel = selection_->channel;
    switch (selection_->kind) {
    case TreeItemKind::Channel:
        flags_.addNode = channel->canAddNode();
        flags_.pasteNode = clipboard_.hasNode() && channel->canAddNode();
        break;
    case TreeItemKind::Node:
        flags_.deleteNode = true;
        flags_.copyNode = true;
        flags_.pasteNode = clipboard_.hasNode() && channel->canAddNode();
        flags_.addCommand = channel->canAddCommand();
        break;
    // A command can only be deleted; nothing is added or pasted under it.
    case TreeItemKind::Command:
        flags_.deleteCommand = true;
        break;
    default:
        break;
    }
}

// Without a history, the optional stays empty and commitEdit does nothing with it. The capture
// takes the channel's structure before the caller changes it.
std::optional<ProjectHistory::Edit> ProjectTreeEditor::beginEdit(CHartbus* channel) const {
    if (history_ == nullptr)
        return std::nullopt;
    std::optional<ProjectHistory::Edit> edit = history_->begin(selection_);
    edit->capture().addChannelStructure(channel);
    return edit;
}

// The optional is always emptied, so one edit cannot be committed twice.
void ProjectTreeEditor::commitEdit(std::optional<ProjectHistory::Edit>& edit, const char* label) {
    if (edit)
        history_->commit(std::move(*edit), label, selection_);
    edit.reset();
}

// Both the selection kind and the flag must hold, so a channel whose canAddNode was false at the
// last evaluation refuses. The rules run again afterwards because the new node can change
// canAddNode.
bool ProjectTreeEditor::addNode() {
    if (!isSelected(TreeItemKind::Channel) || !flags_.addNode)
        return false;
    state_.projectDirty = true;
    std::optional<ProjectHistory::Edit> edit = beginEdit(selection_->channel);
    COrlaNode* node = selection_->channel->addNode();
    commitEdit(edit, "Add Node");
    evaluateEnableRules();
    return node != nullptr;
}

// Deleting a node also renumbers the channel, so that the command indexes stay 0, 1, 2 ...
// without a gap.
bool ProjectTreeEditor::deleteNode() {
    if (!isSelected(TreeItemKind::Node))
        return false;
    state_.projectDirty = true;
    CHartbus* channel = selection_->channel;
    COrlaNode* node = selection_->node;
    // The successor is looked up while the node is still in currentNodes.
    COrlaNode* next = siblingAfterRemoval(channel->currentNodes(), node);
    std::optional<ProjectHistory::Edit> edit = beginEdit(channel);
    if (!channel->removeNode(node))
        return false;
    // Example: nodes holding commands 0, 1 and 2, 3; deleting the first node leaves 2, 3, which
    // become 0, 1.
    channel->renumberChannelCommands();
    // Selecting the next node quietly also re-runs the enable rules; with no sibling, nothing
    // stays selected.
    if (next != nullptr)
        selectQuietly(nodeTag(channel, next));
    else
        resetSelectionOnly();
    commitEdit(edit, "Delete Node");
    return true;
}

bool ProjectTreeEditor::addCommand(const CommandChooser& chooser) {
    if (!isSelected(TreeItemKind::Node) || !flags_.addCommand)
        return false;
    CHartbus* channel = selection_->channel;
    COrlaNode* node = selection_->node;
    // The dialog runs before anything changes, on a CommandSelection built from the node and the
    // channel's current command count.
    CommandSelection selection(*node, channel->commandCount());
    const auto chosen = chooser(selection);
    // The project is marked dirty and a step is committed on Cancel as well as on OK.
    state_.projectDirty = true;
    std::optional<ProjectHistory::Edit> edit = beginEdit(channel);
    if (chosen) {
        // The index is the HART command number: flags true at 0 and 3 add commands 0 and 3. A null
        // from addHartCommand skips that number, and the result of applyCatalogueLengths is
        // discarded; the channel is renumbered once after the loop.
        for (unsigned number = 0; number < chosen->size(); ++number)
            if ((*chosen)[number])
                if (COrlaCommand* command = node->addHartCommand(product_.registries(), number))
                    static_cast<void>(applyCatalogueLengths(*command));
        channel->renumberChannelCommands();
    }
    // The selection moves to the channel, not the node, and the return tells whether the dialog
    // was confirmed, not whether a command was added.
    selectQuietly(channelTag(channel));
    commitEdit(edit, "Add Command");
    return chosen.has_value();
}

bool ProjectTreeEditor::deleteCommand() {
    if (!isSelected(TreeItemKind::Command))
        return false;
    state_.projectDirty = true;
    CHartbus* channel = selection_->channel;
    COrlaNode* node = selection_->node;
    COrlaCommand* command = selection_->command;
    // The successor comes from the node's own command list, so deleting a node's only command
    // leaves nothing selected, even when other nodes hold commands.
    COrlaCommand* next = siblingAfterRemoval(node->commands(), command);
    std::optional<ProjectHistory::Edit> edit = beginEdit(channel);
    if (!node->removeCommand(command))
        return false;
    if (next != nullptr)
        selectQuietly({TreeItemKind::Command, nullptr, channel, node, next});
    else
        resetSelectionOnly();
    channel->renumberChannelCommands();
    commitEdit(edit, "Delete Command");
    return true;
}

bool ProjectTreeEditor::copyNode() {
    if (!isSelected(TreeItemKind::Node))
        return false;
    // The clipboard keeps the node under its tree label; re-evaluating turns paste on where the
    // channel can take a node.
    clipboard_.copy(*selection_->node, label_);
    evaluateEnableRules();
    return true;
}

bool ProjectTreeEditor::pasteNode() {
    // Either a channel or a node may be the target; for a node, its own channel receives the
    // paste.
    if (!selection_ ||
        (selection_->kind != TreeItemKind::Channel && selection_->kind != TreeItemKind::Node) ||
        !clipboard_.hasNode())
        return false;
    CHartbus* channel = selection_->channel;
    if (!channel->canAddNode()) {
        prompt_.message("The current node has more than 15, can not paste the node!");
        return false;
    }
    state_.projectDirty = true;
    // The count is taken before addNode and handed to pasteInto as the starting total.
    const int total = channel->commandCount();
    std::optional<ProjectHistory::Edit> edit = beginEdit(channel);
    COrlaNode* node = channel->addNode();
    if (node == nullptr)
        return false;
    // The pasted commands carry the source's command indexes; the channel is renumbered so
    // that no index repeats.
    if (clipboard_.pasteInto(*node, product_.registries(), total) > 0)
        channel->renumberChannelCommands();
    // After a paste the channel, not the new node, becomes selected.
    selectQuietly(channelTag(channel));
    commitEdit(edit, "Paste Node");
    return true;
}

} // namespace korvan
