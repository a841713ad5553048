/*
 * Moves one HART command's data mapping between the command's segment records, the Basic receive
 * items and the AdvancedSelectionTable. loadStoredSegments reads the stored records into the table
 * and clears the Basic receive items. convertToAdvanced fills the table from a Basic receive
 * length or proposes 4-byte fields. storeSelection writes the table back into the records and
 * clears the table for that command. Every selection is capped at
 * AdvancedSelectionTable::MaxSelected, and each refusal ends in a single prompt message rather
 * than one per entry.
 */
#include "hart/AdvancedConversion.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "hart/AdvancedSelectionTable.h"
#include "hart/HartCommandCatalogue.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/CommandItems.h"
#include "model/SegmentRecord.h"

namespace korvan {
namespace {

// Selects and remembers whether the 26-entry limit refused an entry.
struct LimitedSelection {
    AdvancedSelectionTable& table;
    int command;
    bool limited = false;

    // An entry that is already selected keeps its swap and address. Once the cap is reached, every
    // later entry is refused and only flagged. A new selection keeps the entry's current
    // memoryAddress.
    void select(FieldRef ref, bool swap) {
        SelectionEntry& entry = table.entry(command, ref);
        if (entry.selected)
            return;
        if (table.selectedCount(command) >= AdvancedSelectionTable::MaxSelected) {
            limited = true;
            return;
        }
        static_cast<void>(table.select(command, ref, swap, entry.memoryAddress));
    }
};

void setItemText(COrlaCommand& command, std::size_t position, std::string_view text) {
    if (COrlaItem* item = command.items().exactlyAt(position))
        item->setValue(text);
}

} // namespace

bool fitsSegmentRecord(int command, FieldRef ref) {
    // The status entry always fits; a field fits when its start byte is at most LastSegmentOffset.
    return ref.isStatus() ||
           HartCommandCatalogue::instance().fieldAt(command, ref.index).startByte <= LastSegmentOffset;
}

void convertToAdvanced(AdvancedSelectionTable& table, int command, int receiveLength,
                       bool holdsStoredSegments, Prompt& prompt) {
    const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
    LimitedSelection selection{table, command};
    if (receiveLength < 1) {
        // With no receive length, every 4-byte field that fits is proposed with swap on, unless
        // the command already holds stored segments.
        if (!holdsStoredSegments)
            for (int i = 0; i < catalogue.fieldCount(command); ++i)
                if (catalogue.fieldAt(command, i).length == 4 &&
                    fitsSegmentRecord(command, FieldRef::field(i)))
                    selection.select(FieldRef::field(i), true);
    } else {
        // A receive length of 2 or more brings in the status entry. Fields are then taken in
        // catalogue order while the running total, which starts at StatusEntryLength, stays within
        // the receive length. The loop stops at the first field that overflows, and a field that
        // does not fit still counts toward the total.
        if (receiveLength >= 2)
            selection.select(FieldRef::status(), table.entry(command, FieldRef::status()).swap);
        int total = StatusEntryLength;
        for (int i = 0; i < catalogue.fieldCount(command); ++i) {
            total += catalogue.fieldAt(command, i).length;
            if (total > receiveLength)
                break;
            if (fitsSegmentRecord(command, FieldRef::field(i)))
                selection.select(FieldRef::field(i), table.entry(command, FieldRef::field(i)).swap);
        }
    }
    if (selection.limited)
        prompt.message(TooManySegmentsMessage);
}

AdvancedOpening loadStoredSegments(AdvancedSelectionTable& table, COrlaCommand& command, Prompt& prompt) {
    AdvancedOpening opening;
    const int number = static_cast<int>(command.commandNumber());
    const COrlaItem* first = command.segmentRecord(0);
    // The command counts as holding stored segments when its first record has a length of 1 or
    // more.
    opening.holdsStoredSegments = first != nullptr && decimalValue(first->segmentLength()) >= 1;
    opening.receiveLength = command.itemIntValue(command_item::ReceiveLengthBytes);
    // The Basic receive length is read before it and the receive memory start are zeroed.
    setItemText(command, command_item::ReceiveLengthBytes, "0");
    setItemText(command, command_item::ReceiveMemoryStart, "0");

    const int count = command.segmentCount();
    bool unplaced = false;
    // Enabled records are matched to catalogue fields by their start offset. Records whose offset
    // matches no field only raise one message after the loop, and entries already selected keep
    // their table values.
    for (int i = 0; i < count; ++i) {
        const COrlaItem* record = command.segmentRecord(static_cast<std::size_t>(i));
        if (record == nullptr || !record->segmentEnabled())
            continue;
        const FieldLookup found =
            HartCommandCatalogue::instance().findFieldByStart(number, decimalValue(record->segmentOffset()));
        if (!found) {
            unplaced = true;
        } else if (!table.entry(number, *found).selected) {
            static_cast<void>(
                table.select(number, *found, record->segmentSwap(), decimalValue(record->segmentAddress())));
        }
    }
    if (unplaced)
        prompt.message(UnplacedSegmentsMessage);
    if (COrlaItem* firstRecord = command.segmentRecord(0))
        firstRecord->setSegmentEnableCount("0");
    return opening;
}

bool storeSelection(AdvancedSelectionTable& table, COrlaCommand& command, Prompt& prompt) {
    const int number = static_cast<int>(command.commandNumber());
    const std::vector<FieldRef> selected = table.canonicalSelection(number);
    // Every record the selection needs is checked before any is written, so a refusal leaves the
    // command untouched. At least record 0 is required even for an empty selection, because it
    // takes the enable count.
    for (std::size_t i = 0; i < std::max<std::size_t>(selected.size(), 1); ++i) {
        if (i >= command_item::SegmentRecordCount || command.segmentRecord(i) == nullptr) {
            prompt.message(TooManySegmentsMessage);
            return false;
        }
    }
    const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const HartFieldInfo& field = catalogue.entry(number, selected[i]);
        const SelectionEntry& entry = table.entry(number, selected[i]);
        COrlaItem& record = *command.segmentRecord(i);
        record.setSegmentEnabled(true);
        record.setSegmentSwap(entry.swap);
        record.setSegmentOffset(decimalText(field.startByte));
        record.setSegmentLength(decimalText(field.length));
        record.setSegmentAddress(decimalText(entry.memoryAddress));
    }
    // Records after the last selected one are not rewritten. The table is cleared for this command
    // only after the write.
    command.segmentRecord(0)->setSegmentEnableCount(decimalText(static_cast<std::int64_t>(selected.size())));
    table.clearCommand(number);
    return true;
}

} // namespace korvan
