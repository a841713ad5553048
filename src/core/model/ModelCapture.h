#pragma once

#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CProfilebus.h"

#include <cstddef>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace korvan {

class ReachableObjects;

// What an edit changed in the model: each object whose state differs, with its other state.
// Applying it swaps that state in, so the same change undoes and, applied again, redoes.
// Only the objects that changed are kept, so its size follows the edit, not the project.
class ModelChange {
public:
    [[nodiscard]] bool empty() const;
    // Swaps each changed object's state with the kept one (after to before, or back).
    void swapStates();
    // What the kept states take in memory, their text included.
    [[nodiscard]] std::size_t memoryBytes() const;
    // The objects the change refers to, also through the lists of its kept states, so that
    // a sweep of the registries keeps what an undo or redo would put back.
    void markObjects(ReachableObjects& reachable) const;

private:
    friend class ModelCapture;
    template <class T> using States = std::vector<std::pair<T*, T>>;

    States<COrlaItem> items_;
    States<COrlaCommand> commands_;
    States<COrlaNode> nodes_;
    States<CHartbus> channels_;
    States<CProfilebus> networks_;
    CProductTarn* product_ = nullptr;
    std::optional<FileFormatState> format_;
};

// The states of the model objects an edit may change, taken before it runs; changeSince()
// then compares them with the objects' states after it. Objects the edit creates need no
// capture: the lists that hold them are captured. What is captured is copied, so a capture
// is as large as its scope: edits name the smallest scope that holds what they change.
class ModelCapture {
public:
    // The product's file-format state is always captured.
    explicit ModelCapture(CProductTarn& product);

    void addItem(COrlaItem* item);
    void addItems(const PtrList<COrlaItem>& items);
    // The command with its item list, and with each item's state when asked.
    void addCommand(COrlaCommand* command, bool withItems);
    // The node with its lists and items, without its commands.
    void addNode(COrlaNode* node);
    // The channel with its parameters and both node lists, without the nodes.
    void addChannel(CHartbus* channel);
    // The channel, every node of both its lists and their command lists, and each
    // command's index: what adding, removing or pasting nodes and commands changes.
    void addChannelStructure(CHartbus* channel);
    // The network-side bus with the items of every mode.
    void addNetworkBus(CProfilebus& bus);
    // Everything the product holds.
    void addEverything();

    // The objects whose state differs from the capture, each with its captured state.
    [[nodiscard]] ModelChange changeSince() const;

private:
    template <class T> void capture(ModelChange::States<T>& states, T* object);

    CProductTarn& product_;
    FileFormatState format_;
    ModelChange::States<COrlaItem> items_;
    ModelChange::States<COrlaCommand> commands_;
    ModelChange::States<COrlaNode> nodes_;
    ModelChange::States<CHartbus> channels_;
    ModelChange::States<CProfilebus> networks_;
    std::unordered_set<const CObject*> captured_;
};

} // namespace korvan
