/*
 * Keeps the state of the advanced segment dialog for one HART command on top of a shared
 * AdvancedSelectionTable, which holds every selected flag, address and swap. open() has to run
 * first: it may convert a Basic mapping or propose defaults, and then it builds rows_ from the
 * canonical selection and tree_ from the unselected entries. Each edit writes straight into the
 * table and then adjusts rows_ or tree_ to match. Descriptions and range texts come from the
 * HartCommandCatalogue singleton.
 */
#include "hart/AdvancedConfiguration.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "base/ResultCode.h"
#include "hart/AdvancedConversion.h"
#include "hart/AdvancedSelectionTable.h"
#include "hart/HartCommandCatalogue.h"

#include <algorithm>

namespace korvan {

AdvancedConfiguration::AdvancedConfiguration(AdvancedSelectionTable& table, int command, Prompt& prompt)
    : table_(table), command_(command), prompt_(prompt), description_(Hint) {}

// The status entry never counts as four bytes, so it never gets a default swap and its swap can
// never be edited.
bool AdvancedConfiguration::isFourBytes(FieldRef ref) const {
    return !ref.isStatus() && HartCommandCatalogue::instance().fieldAt(command_, ref.index).length == 4;
}

std::string_view AdvancedConfiguration::descriptionOf(FieldRef ref) const {
    return HartCommandCatalogue::instance().entry(command_, ref).description;
}

// Defaults are address 0, with swap on only for 4-byte fields.
void AdvancedConfiguration::setDefaults(FieldRef ref) {
    SelectionEntry& entry = table_.entry(command_, ref);
    entry.memoryAddress = 0;
    entry.swap = isFourBytes(ref);
}

// There are three cases: a positive receive length converts the Basic mapping; an empty selection
// gets the proposed 4-byte fields (length 0 with no stored segments); any other selection is shown
// exactly as stored, with its addresses and swaps kept.
void AdvancedConfiguration::open(int& receiveLength, bool holdsStoredSegments) {
    convertedFromBasic_ = receiveLength >= 1;
    if (convertedFromBasic_) {
        convertToAdvanced(table_, command_, receiveLength, holdsStoredSegments, prompt_);
        // The grid shows every converted row at address 0 with the default swap of its
        // field; the entries take those values, so what is stored is what was shown.
        for (FieldRef ref : table_.canonicalSelection(command_))
            setDefaults(ref);
        receiveLength = 0;
    } else if (table_.selectedCount(command_) == 0) {
        convertToAdvanced(table_, command_, 0, false, prompt_);
        for (FieldRef ref : table_.canonicalSelection(command_))
            setDefaults(ref);
    }
    rows_ = table_.canonicalSelection(command_);
    tree_.clear();
    // The tree lists unselected entries in allEntries order here, but removeRow later appends to
    // its end.
    for (FieldRef ref : AdvancedSelectionTable::allEntries(command_))
        if (!table_.entry(command_, ref).selected)
            tree_.push_back(ref);
    description_ = Hint;
}

SelectionRow AdvancedConfiguration::row(std::size_t i) const {
    if (i >= rows_.size())
        return {};
    const FieldRef ref = rows_[i];
    const SelectionEntry& entry = table_.entry(command_, ref);
    SelectionRow row;
    row.bytes = std::string(HartCommandCatalogue::instance().entry(command_, ref).rangeText);
    row.memoryAddress = decimalText(entry.memoryAddress);
    // Integer halving: memory address 7 shows starting address 3.
    row.startingAddress = decimalText(entry.memoryAddress / 2);
    row.swapEditable = isFourBytes(ref);
    row.byteSwap = std::string(row.swapEditable && entry.swap ? RegisterSwap : NoSwap);
    // A row can be shown and still be refused; only adding from the tree is blocked for such
    // fields.
    if (!fitsSegmentRecord(command_, ref))
        row.refusal = BeyondSegmentOffsetReason;
    return row;
}

std::string AdvancedConfiguration::treeText(std::size_t i) const {
    if (i >= tree_.size())
        return {};
    if (tree_[i].isStatus())
        return std::string(CommandStatusLabel);
    return "Byte" + std::string(HartCommandCatalogue::instance().fieldAt(command_, tree_[i].index).rangeText);
}

bool AdvancedConfiguration::isSelectable(std::size_t i) const {
    return i < tree_.size() && fitsSegmentRecord(command_, tree_[i]);
}

std::string_view AdvancedConfiguration::treeRefusal(std::size_t i) const {
    return i < tree_.size() && !isSelectable(i) ? BeyondSegmentOffsetReason : std::string_view{};
}

void AdvancedConfiguration::showRowDescription(std::size_t row) {
    if (row < rows_.size())
        description_ = descriptionOf(rows_[row]);
}

void AdvancedConfiguration::showTreeDescription(std::size_t item) {
    if (item < tree_.size())
        description_ = descriptionOf(tree_[item]);
}

void AdvancedConfiguration::resetRows() {
    for (FieldRef ref : rows_)
        setDefaults(ref);
}

// The new entry is placed by canonicalSelection rather than appended, and resetRows then sets
// every row back to address 0 and its default swap, so any addresses typed before the add are
// lost.
bool AdvancedConfiguration::addTreeItem(std::size_t item) {
    if (!isSelectable(item))
        return false;
    const FieldRef ref = tree_[item];
    if (!table_.select(command_, ref, isFourBytes(ref), 0)) {
        prompt_.message(TooManySegmentsMessage);
        return false;
    }
    tree_.erase(tree_.begin() + static_cast<std::ptrdiff_t>(item));
    rows_ = table_.canonicalSelection(command_);
    resetRows();
    return true;
}

// Unlike an add, a removal leaves the other rows' addresses and swaps as they were.
void AdvancedConfiguration::removeRow(std::size_t row) {
    if (row >= rows_.size())
        return;
    const FieldRef ref = rows_[row];
    table_.unselect(command_, ref);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    tree_.push_back(ref);
}

bool AdvancedConfiguration::commitAddress(std::size_t row, std::string_view text) {
    if (row >= rows_.size())
        return false;
    const int value = decimalValue(text);
    // A value outside the range leaves the entry unchanged.
    if (value < 0 || value > AdvancedSelectionTable::LastAddress) {
        prompt_.message(resultMessage(ResultCode::OutOfRange));
        return false;
    }
    table_.entry(command_, rows_[row]).memoryAddress = value;
    return true;
}

void AdvancedConfiguration::commitSwap(std::size_t row, std::optional<std::string_view> choice) {
    if (row >= rows_.size() || !isFourBytes(rows_[row]) || !choice)
        return;
    // Any choice text other than the two labels is ignored.
    if (*choice == RegisterSwap)
        table_.entry(command_, rows_[row]).swap = true;
    else if (*choice == NoSwap)
        table_.entry(command_, rows_[row]).swap = false;
}

} // namespace korvan
