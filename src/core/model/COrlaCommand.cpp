/*
 * Builds and reads a HART command whose settings are items at fixed positions in its list.
 * createHart fills the basic items from the constant table, sets the send-length item's enable
 * flag from the command number, and pads the list with blank items. The accessors then read those
 * positions for validation, numbering, memory ranges and the advanced segments, so each of them
 * relies on items sitting where createHart put them.
 */
#include "model/COrlaCommand.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "model/COrlaItem.h"
#include "model/CommandItems.h"
#include "model/ObjectRegistries.h"
#include "model/ReachableObjects.h"

#include <algorithm>
#include <array>

namespace korvan {
namespace {

// isAdvanced compares the item value with the literal "Advanced", so that choice text must stay
// spelled exactly as here.
constexpr std::array<std::string_view, 2> configurationModes{"Basic", "Advanced"};
constexpr std::array<std::string_view, 4> outputModes{"Polling", "Change of State", "Initialization", "Disable"};

constexpr std::string_view configurationModeHelp =
    "Command configuration mode:\r\nBasic: the configuration mode of all bytes of this command, and all "
    "corresponding data are obtained; \r\nAdvanced: the data corresponding to this command is segmented. You can "
    "select only the required part;";

// Items 0-10; item 4 is enabled per command (see createHart).
constexpr std::array<ItemSpec, command_item::BasicItemCount> basicItems{{
    {"Configuration Mode", configurationModeHelp, "Basic", Choice, true, configurationModes},
    {"Mode of Outputting Commands",
     "Mode of Outputting Command:\r\nPolling: Send the command periodically.\r\nChange of State: Send the command "
     "when the data in the send data buffer changes.\r\nInitialization: Send the command only when power "
     "on.\r\nDisable: The command will not be sent.",
     "Polling", Choice, true, outputModes},
    {"Memory Starting Address of Sending Data", "Set starting address of sending data: 3000~4999", "3000",
     TypedValue, true, {}},
    {"Modbus Register Starting Address of Sending Data",
     "Modbus register starting address of Modbus master writing data: 1500~2499", "1500", TypedValue, false, {}},
    {"Length of Sending Data (BYTE)", "Set the byte-length of sending data: 0~255", "0", TypedValue, true, {}},
    {"Length of Sending Data (WORD)", "Set the word-length of sending data: 0~128", "0", TypedValue, false, {}},
    {"Memory Starting Address of Receiving Data", "Set starting address of receiving data: 0~2999", "0",
     TypedValue, true, {}},
    {"Modbus Register Starting Address of Receiving Data",
     "Modbus register starting address of Modbus master reading data: 0~1499", "0", TypedValue, false, {}},
    {"Length of Receiving Data (BYTE)", "Set the byte-length of receiving data: 0~255", "0", TypedValue, true, {}},
    {"Length of Receiving Data (WORD)", "Set the word-length of receiving data: 0~128", "0", TypedValue, false, {}},
    {"Command Index", "The index of the command in the configured commands list", "0", TypedValue, false, {}},
}};

} // namespace

// A position past the table is clamped to the last spec, so position 25 gives the Command Index
// spec rather than reading past the array.
const ItemSpec& basicCommandItemSpec(std::size_t position) {
    return basicItems[std::min(position, basicItems.size() - 1)];
}

COrlaCommand* COrlaCommand::createHart(ObjectRegistries& registries, unsigned hartCommand) {
    COrlaCommand* command = registries.commands().create();
    command->setCommandName("Command ID" + decimalText(hartCommand));
    command->setCommandNumber(hartCommand);
    for (const ItemSpec& description : basicItems)
        command->addItem(registries.createItem(description));
    // setup rewrites the name, help, value "0", kind and saved copies of the send-length item.
    // Only its enable flag changes: 0 when the command carries no request data, otherwise 1.
    command->itemAt(command_item::SendLengthBytes)
        ->setup(basicItems[command_item::SendLengthBytes].name, basicItems[command_item::SendLengthBytes].help, "0",
                TypedValue, command_item::carriesNoRequestData(hartCommand) ? 0 : 1);
    // Blank items fill the list up to the total so that exactlyAt finds every fixed position after
    // the basic ones, such as the segment records from FirstSegment on.
    while (command->items_.size() < command_item::ItemTotal)
        command->addItem(registries.createItem());
    return command;
}

bool COrlaCommand::addItem(COrlaItem* item) { return appendCounted(items_, itemCount_, item); }

bool COrlaCommand::removeItem(COrlaItem* item) { return removeCounted(items_, itemCount_, item); }

void COrlaCommand::clearItems() {
    items_.clear();
    itemCount_ = 0;
}

// These four go through the null-tolerant helpers: a missing position reads as -1, and a write to
// it answers false.
int COrlaCommand::itemChoiceIndex(std::size_t position) const { return choiceIndexOf(itemAt(position)); }

int COrlaCommand::itemIntValue(std::size_t position) const { return intValueOf(itemAt(position)); }

bool COrlaCommand::setItemChoice(std::size_t position, int index) { return selectChoiceOf(itemAt(position), index); }

bool COrlaCommand::setItemInt(std::size_t position, int value) { return setIntValueOf(itemAt(position), value); }

// An item absent from the list passes, because only an empty value fails. The first failure shows
// its message and returns ItemEmpty.
ResultCode COrlaCommand::validate(Prompt& prompt) const {
    const auto checkPresent = [&](std::size_t position) {
        const COrlaItem* item = itemAt(position);
        if (item != nullptr && item->value().empty()) {
            prompt.message(name_ + " - " + item->name() + " data is empty");
            return false;
        }
        return true;
    };
    for (std::size_t position : {command_item::OutputMode, command_item::SendMemoryStart,
                                 command_item::SendRegisterStart})
        if (!checkPresent(position))
            return ResultCode::ItemEmpty;
    // Only command types 0, 1, 4 and 12 must have a send length; for any other type an empty item
    // 4 is accepted.
    const bool needsSendLength = commandType_ == 0 || commandType_ == 1 || commandType_ == 4 || commandType_ == 12;
    if (needsSendLength && !checkPresent(command_item::SendLengthBytes))
        return ResultCode::ItemEmpty;
    return ResultCode::Success;
}

// With counter 5 the index item gets "5" and counter becomes 6; the counter advances even when
// that item is missing.
void COrlaCommand::setCommandIndex(int& counter) {
    setItemInt(command_item::CommandIndex, counter);
    ++counter;
}

std::optional<AddressRanges> COrlaCommand::addressRanges() const {
    // If any one of the four items is missing, the answer is empty rather than a partial range.
    const COrlaItem* sendStart = items_.exactlyAt(command_item::SendMemoryStart);
    const COrlaItem* sendLength = items_.exactlyAt(command_item::SendLengthBytes);
    const COrlaItem* receiveStart = items_.exactlyAt(command_item::ReceiveMemoryStart);
    const COrlaItem* receiveLength = items_.exactlyAt(command_item::ReceiveLengthBytes);
    if (!sendStart || !sendLength || !receiveStart || !receiveLength)
        return std::nullopt;
    AddressRanges ranges;
    ranges.sendStart = decimalValue(sendStart->value());
    // The length is widened before the addition, so start 3000 and length 10 give [3000, 3010),
    // and two large ints cannot overflow.
    ranges.sendEnd = ranges.sendStart + std::int64_t{decimalValue(sendLength->value())};
    ranges.receiveStart = decimalValue(receiveStart->value());
    ranges.receiveEnd = ranges.receiveStart + std::int64_t{decimalValue(receiveLength->value())};
    return ranges;
}

bool COrlaCommand::isAdvanced() const {
    const COrlaItem* mode = items_.exactlyAt(command_item::ConfigurationMode);
    return mode != nullptr && mode->value() == "Advanced";
}

int COrlaCommand::segmentCount() const {
    const COrlaItem* first = items_.exactlyAt(command_item::FirstSegment);
    if (first == nullptr)
        return 0;
    // The enable count is kept in the first segment record's saved value. It is clamped, so a text
    // above the record count gives SegmentRecordCount and a negative text gives 0.
    return std::clamp(decimalValue(first->segmentEnableCount()), 0,
                      static_cast<int>(command_item::SegmentRecordCount));
}

COrlaItem* COrlaCommand::segmentRecord(std::size_t i) const {
    if (i >= command_item::SegmentRecordCount)
        return nullptr;
    return items_.exactlyAt(command_item::FirstSegment + i);
}

void COrlaCommand::markReferences(ReachableObjects& reachable) const {
    reachable.markAll(items_);
}

} // namespace korvan
