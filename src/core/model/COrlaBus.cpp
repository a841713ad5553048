/*
 * Keeps a bus's commands, nodes and parameter items in lists, with running node and command
 * counters that the add, attach and release calls keep in step with the lists. Parameters are
 * reached by position and read or set through choice and integer helpers. markReferences marks all
 * three lists for a registry sweep; initialise resets the mode to 4, empties the command and node
 * lists and zeroes the counters, but keeps the items and the name.
 */
#include "model/COrlaBus.h"

#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/ModbusFunction.h"
#include "model/ObjectRegistries.h"
#include "model/ReachableObjects.h"

namespace korvan {

// An unsupported function creates nothing; otherwise the new command carries the type index as its
// type and the function code as its number, and addCommand counts it.
COrlaCommand* COrlaBus::addBusCommand(int typeIndex) {
    const ModbusFunction function = modbusFunctionFor(typeIndex);
    if (!function.supported)
        return nullptr;
    COrlaCommand* command = registries_->commands().create();
    command->setCommandName("Bus Command");
    command->setCommandType(static_cast<std::uint32_t>(typeIndex));
    command->setCommandNumber(static_cast<std::uint32_t>(function.code));
    addCommand(command);
    return command;
}

void COrlaBus::addCommand(COrlaCommand* command) {
    if (command == nullptr)
        return;
    busCommands_.append(command);
    ++commandCount_;
}

// Name and address come from the node count before it rises, so the first node added gets address
// 0.
COrlaNode* COrlaBus::addNode() {
    COrlaNode* node = registries_->nodes().create();
    node->setNodeName(nodeNameFor(nodeCount_));
    node->setAddress(nodeCount_);
    nodes_.append(node);
    ++nodeCount_;
    return node;
}

bool COrlaBus::attachNode(COrlaNode* node) {
    if (!appendCounted(nodes_, nodeCount_, node))
        return false;
    // Counts the attached node's own commands too, once appendCounted has accepted the node.
    commandCount_ += static_cast<std::uint32_t>(node->commandCount());
    return true;
}

// Lowers the count only for commands in the bus's own list, and leaves that list untouched; any
// other non-null command still answers true.
bool COrlaBus::releaseCommandCount(const COrlaCommand* command) {
    if (command == nullptr)
        return false;
    if (busCommands_.contains(command))
        --commandCount_;
    return true;
}

bool COrlaBus::removeNode(COrlaNode* node) {
    return removeCounted(nodes_, nodeCount_, node);
}

void COrlaBus::addItem(COrlaItem* item) {
    if (item != nullptr)
        items_.append(item);
}

int COrlaBus::itemChoiceIndex(std::size_t position) const {
    return choiceIndexOf(itemAt(position));
}

int COrlaBus::itemIntValue(std::size_t position) const {
    return intValueOf(itemAt(position));
}

bool COrlaBus::setItemChoice(std::size_t position, int index) {
    return selectChoiceOf(itemAt(position), index);
}

bool COrlaBus::setItemInt(std::size_t position, int value) {
    return setIntValueOf(itemAt(position), value);
}

void COrlaBus::initialise() {
    mode_ = 4;
    nodes_.clear();
    busCommands_.clear();
    nodeCount_ = 0;
    spareCount_ = 0;
    commandCount_ = 0;
}

void COrlaBus::markReferences(ReachableObjects& reachable) const {
    reachable.markAll(busCommands_);
    reachable.markAll(nodes_);
    reachable.markAll(items_);
}

COrlaNode* COrlaBus::findNodeIn(const PtrList<COrlaNode>& list, std::uint32_t address) {
    for (COrlaNode* node : list) {
        // A null entry ends the walk, so nodes after it are never found.
        if (node == nullptr)
            return nullptr;
        if (node->address() == address)
            return node;
    }
    return nullptr;
}

} // namespace korvan
