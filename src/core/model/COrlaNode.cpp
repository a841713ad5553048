/*
 * Manages a node's commands and items. Commands are created through the registries and appended,
 * validated in list order, and numbered from a counter that callers carry across nodes. Lookups by
 * key or number return the first match. markReferences reports both lists for the registry sweep.
 */
#include "model/COrlaNode.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/ReachableObjects.h"

namespace korvan {

// Address 3 gives "Node(3)".
std::string nodeNameFor(std::int64_t address) {
    return "Node(" + decimalText(address) + ")";
}

COrlaCommand* COrlaNode::addHartCommand(ObjectRegistries& registries, unsigned hartCommand) {
    COrlaCommand* command = COrlaCommand::createHart(registries, hartCommand);
    attachCommand(command);
    return command;
}

bool COrlaNode::attachCommand(COrlaCommand* command) {
    return appendCounted(commands_, commandCountMember_, command);
}

bool COrlaNode::removeCommand(COrlaCommand* command) {
    return removeCounted(commands_, commandCountMember_, command);
}

void COrlaNode::clearCommands() {
    commands_.clear();
    commandCountMember_ = 0;
}

void COrlaNode::addItem(COrlaItem* item) {
    appendCounted(items_, itemCount_, item);
}

ResultCode COrlaNode::validate(Prompt& prompt) const {
    // The first item is taken as the address item; if its value is empty, validation stops before
    // any command is checked.
    if (const COrlaItem* addressItem = items_.front(); addressItem && addressItem->value().empty()) {
        prompt.message("\"" + addressItem->name() + "\"" + "Content is empty");
        return ResultCode::ItemEmpty;
    }
    // Commands are checked in order and the first failing code is returned, so at most one command
    // message is shown.
    for (const COrlaCommand* command : commands_)
        if (const ResultCode code = command->validate(prompt); !succeeded(code))
            return code;
    return ResultCode::Success;
}

// Node A with three commands and counter 0 numbers them 0, 1, 2 and leaves 3 for the next node.
void COrlaNode::renumberCommands(int& counter) {
    for (COrlaCommand* command : commands_)
        command->setCommandIndex(counter);
}

int COrlaNode::commandNumberOf(int key) const {
    for (const COrlaCommand* command : commands_)
        if (command->lookupKey() == key)
            return static_cast<int>(command->commandNumber());
    return -1;
}

COrlaCommand* COrlaNode::commandByNumber(std::uint32_t number) const {
    for (COrlaCommand* command : commands_)
        if (command->commandNumber() == number)
            return command;
    return nullptr;
}

void COrlaNode::markReferences(ReachableObjects& reachable) const {
    reachable.markAll(commands_);
    reachable.markAll(items_);
}

} // namespace korvan
