/*
 * Keeps, for each command slot 0-254, a fixed array of entries indexed by catalogue field with the
 * status entry in the last slot, plus the list of selected references in the order they were
 * selected. Every lookup goes through find, which checks the command range and, for fields, that
 * command's catalogue field count, so select, unselect and entry agree on which entries exist.
 * select and unselect keep an entry's flag and the order list in step. canonicalSelection ignores
 * that list and walks allEntries instead.
 */
#include "hart/AdvancedSelectionTable.h"

#include "hart/HartCommandCatalogue.h"

#include <algorithm>

namespace korvan {
namespace {

constexpr int CommandSlots = 255;
// The status entry sits after the last possible field, at index MaxHartFields, which is why the
// entry array has MaxHartFields + 1 slots.
constexpr std::size_t StatusSlot = MaxHartFields;

} // namespace

AdvancedSelectionTable::AdvancedSelectionTable() : commands_(CommandSlots) {}

SelectionEntry* AdvancedSelectionTable::find(int command, FieldRef ref) {
    if (command < 0 || command >= CommandSlots)
        return nullptr;
    CommandState& selection = commands_[static_cast<std::size_t>(command)];
    if (ref.isStatus())
        return &selection.entries[StatusSlot];
    // A field index is checked against this command's own field count, not the array size, so an
    // index past the catalogue's fields is refused even though the array has room for it.
    if (ref.index < 0 || ref.index >= HartCommandCatalogue::instance().fieldCount(command))
        return nullptr;
    return &selection.entries[static_cast<std::size_t>(ref.index)];
}

SelectionEntry& AdvancedSelectionTable::entry(int command, FieldRef ref) {
    SelectionEntry* found = find(command, ref);
    if (found != nullptr)
        return *found;
    // The detached entry is reset on every miss, so a write through a reference from an earlier
    // miss is not seen by the next one.
    detached_ = {};
    return detached_;
}

const SelectionEntry& AdvancedSelectionTable::entry(int command, FieldRef ref) const {
    return const_cast<AdvancedSelectionTable*>(this)->entry(command, ref);
}

bool AdvancedSelectionTable::select(int command, FieldRef ref, bool swap, int memoryAddress) {
    SelectionEntry* found = find(command, ref);
    // The limit counts the order list, so a command never holds more than MaxSelected entries
    // selected through select.
    if (found == nullptr || found->selected || selectedCount(command) >= MaxSelected)
        return false;
    *found = {true, swap, memoryAddress};
    commands_[static_cast<std::size_t>(command)].order.push_back(ref);
    return true;
}

void AdvancedSelectionTable::unselect(int command, FieldRef ref) {
    SelectionEntry* found = find(command, ref);
    if (found == nullptr || !found->selected)
        return;
    found->selected = false;
    auto& order = commands_[static_cast<std::size_t>(command)].order;
    // select never adds an entry that is already selected, so the order list holds ref at most
    // once.
    order.erase(std::remove(order.begin(), order.end(), ref), order.end());
}

void AdvancedSelectionTable::clearCommand(int command) {
    if (command < 0 || command >= CommandSlots)
        return;
    CommandState& selection = commands_[static_cast<std::size_t>(command)];
    // Swap flags are left as they are; only the selection and the address are reset.
    for (SelectionEntry& e : selection.entries) {
        e.selected = false;
        e.memoryAddress = 0;
    }
    selection.order.clear();
}

AdvancedSelectionTable::CommandState AdvancedSelectionTable::commandState(int command) const {
    if (command < 0 || command >= CommandSlots)
        return {};
    return commands_[static_cast<std::size_t>(command)];
}

void AdvancedSelectionTable::restoreCommand(int command, const CommandState& state) {
    if (command >= 0 && command < CommandSlots)
        commands_[static_cast<std::size_t>(command)] = state;
}

int AdvancedSelectionTable::selectedCount(int command) const {
    return static_cast<int>(selectedOrder(command).size());
}

std::span<const FieldRef> AdvancedSelectionTable::selectedOrder(int command) const {
    if (command < 0 || command >= CommandSlots)
        return {};
    return commands_[static_cast<std::size_t>(command)].order;
}

std::vector<FieldRef> AdvancedSelectionTable::allEntries(int command) {
    std::vector<FieldRef> all{FieldRef::status()};
    for (int i = 0; i < HartCommandCatalogue::instance().fieldCount(command); ++i)
        all.push_back(FieldRef::field(i));
    return all;
}

std::vector<FieldRef> AdvancedSelectionTable::canonicalSelection(int command) const {
    std::vector<FieldRef> selected;
    // Reads each entry's flag rather than the order list, so the status entry comes first and
    // fields follow in catalogue order, whatever order they were picked in; fields 4 then 1 give
    // [1, 4].
    for (FieldRef ref : allEntries(command))
        if (entry(command, ref).selected)
            selected.push_back(ref);
    return selected;
}

} // namespace korvan
