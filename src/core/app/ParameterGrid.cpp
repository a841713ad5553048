/*
 * Drives the parameter grid from the model: show() keeps the selected tree tag and redraw()
 * rebuilds up to eleven GridRow entries from the tagged command, node, channel or network bus.
 * clickCell() records the clicked row and answers which editor opens, and acceptsText(),
 * commitText() and commitChoice() check, store and follow up a value for that row, so a click must
 * come before any commit. Each commit opens a history edit before the model changes, commits it
 * afterwards and redraws the rows. markHeld() keeps the tag and the shown items reachable through
 * ObjectHolder while they are on screen.
 */
#include "app/ParameterGrid.h"

#include "app/AppState.h"
#include "base/Decimal.h"
#include "base/Prompt.h"
#include "hart/AdvancedConfiguration.h"
#include "hart/AdvancedConversion.h"
#include "hart/AdvancedSelectionTable.h"
#include "hart/HartCommandCatalogue.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CProfilebus.h"
#include "model/CommandItems.h"
#include "model/ItemRules.h"
#include "model/ReachableObjects.h"
#include "network/ProfileRules.h"

#include <array>

namespace korvan {
namespace {

using namespace command_item;

// Fill loops stop at this count, and the Advanced command layout rewrites rows 6 to 10 in place,
// so it relies on a command always getting exactly this many rows.
constexpr std::size_t drawnRows = 11; // rows are drawn for positions 0-10 only
// Asked by switchToBasic; any answer other than Yes puts back the value row 0 had when it was
// clicked.
constexpr std::string_view basicQuestion = "Are you sure to choose \"Basic\"?  The advanced configuration "
                                           "items will be deleted after clicking \"YES\"";

// Bounds handed to checkNumber as its minimum and maximum for a clicked row.
struct Range {
    int min;
    int max;
};

// Keyed by the channel grid's row, which matches the channel_item position; a row without a rule
// returns nothing, so validateText lets any text through for it.
std::optional<Range> channelRule(int row) {
    switch (row) {
    case static_cast<int>(channel_item::DelayBetweenPolls):
    case static_cast<int>(channel_item::ResponseTimeout):
        return Range{256, 65535};
    case static_cast<int>(channel_item::TimeoutCount):
        return Range{1, 14};
    default:
        return std::nullopt;
    }
}

// Keyed by the command grid's row; the send start range 3000-4999 and the receive start range
// 0-2999 do not overlap, and both lengths are byte counts up to 255.
std::optional<Range> commandRule(int row) {
    switch (row) {
    case static_cast<int>(SendMemoryStart):
        return Range{3000, 4999};
    case static_cast<int>(SendLengthBytes):
    case static_cast<int>(ReceiveLengthBytes):
        return Range{0, 255};
    case static_cast<int>(ReceiveMemoryStart):
        return Range{0, 2999};
    default:
        return std::nullopt;
    }
}

// A command counts as described when the catalogue lists at least one field for its HART number.
bool hasCatalogueDescription(int hartCommand) {
    return HartCommandCatalogue::instance().fieldCount(hartCommand) > 0;
}

// Does nothing when the command has no item at that position.
void setItemValue(const COrlaCommand& command, std::size_t position, std::string_view value) {
    if (COrlaItem* item = command.items().exactlyAt(position))
        item->setValue(value);
}

} // namespace

// Keeps references only, so the product, state, prompt and selection table must outlive the grid.
ParameterGrid::ParameterGrid(CProductTarn& product, AppState& state, Prompt& prompt,
                             AdvancedSelectionTable& selection)
    : ObjectHolder(product.registries()), product_(product), state_(state), prompt_(prompt),
      selection_(selection) {}

void ParameterGrid::markHeld(ReachableObjects& reachable) const {
    if (tag_)
        reachable.mark(*tag_);
    for (const GridRow& row : rows_)
        reachable.mark(row.item);
}

// Resetting hartCommand_ and clickedRow_ to -1 leaves no clicked row for later commits;
// rowZeroAtClick_ and relabelBasicRows_ keep their values until the next click or choice.
void ParameterGrid::clear() {
    tag_.reset();
    rows_.clear();
    annotation_.clear();
    hartCommand_ = -1;
    clickedRow_ = -1;
}

// The tag must carry the pointers its kind needs, so redraw and the commits can dereference them;
// an incomplete tag leaves the grid empty.
void ParameterGrid::show(const TreeTag& tag, const std::string& label) {
    clear();
    const bool complete = (tag.kind == TreeItemKind::Command && tag.command) ||
                          (tag.kind == TreeItemKind::Node && tag.node && tag.channel) ||
                          (tag.kind == TreeItemKind::Channel && tag.channel) ||
                          (tag.kind == TreeItemKind::NetworkBus && tag.network);
    if (!complete)
        return;
    tag_ = tag;
    // The HART number is the label from its 11th character on: "Command ID48" has 10 characters
    // before "48", so it gives 48; a label of 10 characters or fewer parses an empty view.
    if (tag.kind == TreeItemKind::Command)
        hartCommand_ =
            decimalValue(label.size() > 10 ? std::string_view(label).substr(10) : std::string_view());
    redraw();
    // Runs after redraw and only for a network bus, since its flags depend on the bus mode alone.
    if (tag.kind == TreeItemKind::NetworkBus)
        applyNetworkFlags();
}

// Called after every commit, so derived items and mode changes show at once.
void ParameterGrid::redraw() {
    rows_.clear();
    if (!tag_)
        return;
    switch (tag_->kind) {
    case TreeItemKind::Command:
        fillCommandRows();
        break;
    case TreeItemKind::Node:
        fillItemRows({tag_->node->items().begin(), tag_->node->items().end()});
        break;
    case TreeItemKind::Channel:
        fillItemRows({tag_->channel->items().begin(), tag_->channel->items().end()});
        break;
    // The protocol selector comes first, so bus row n shows currentItems()[n-1]; storeText and
    // acceptsText undo that shift with clickedRow_ - 1.
    case TreeItemKind::NetworkBus: {
        std::vector<COrlaItem*> items{&tag_->network->selector()};
        items.insert(items.end(), tag_->network->currentItems().begin(), tag_->network->currentItems().end());
        fillItemRows(items);
        break;
    }
    default:
        break;
    }
}

// A null item becomes an empty row, so row positions stay equal to item positions.
void ParameterGrid::fillItemRows(const std::vector<COrlaItem*>& items) {
    for (COrlaItem* item : items) {
        if (rows_.size() == drawnRows)
            break;
        if (item != nullptr)
            rows_.push_back({item->name(), item->value(), item->enabled() == 0, item});
        else
            rows_.push_back({});
    }
}

// Takes one row per item position 0-10 through exactlyAt, leaving an empty row where a position
// has no item.
void ParameterGrid::fillCommandRows() {
    const COrlaCommand& command = *tag_->command;
    for (std::size_t i = 0; i < drawnRows; ++i) {
        COrlaItem* item = command.items().exactlyAt(i);
        rows_.push_back(item ? GridRow{item->name(), item->value(), item->enabled() == 0, item} : GridRow{});
    }
    // A command the catalogue does not describe can only use the Basic configuration.
    if (!hasCatalogueDescription(hartCommand_))
        rows_[ConfigurationMode].grey = true;
    // Greying does not change the stored value, so a command stored as Advanced still gets the
    // Advanced layout.
    if (rows_[ConfigurationMode].value != "Advanced")
        return;
    // Row 6 borrows the ReceiveMemoryStart item so that a click on it has an item and can open the
    // Advanced dialog.
    rows_[6] = {"Receive Data Project Configuration", "", false,
                command.items().exactlyAt(ReceiveMemoryStart)};
    const COrlaItem* index = command.items().exactlyAt(CommandIndex);
    // Shows the CommandIndex value but holds the item at position 7, greyed, since the index
    // changes only by renumbering.
    rows_[7] = {"Command Index", index ? index->value() : "", true, command.items().exactlyAt(7)};
    for (std::size_t i = 8; i < drawnRows; ++i)
        rows_[i] = {};
}

// Only serialDebugAllowed is reset here; the other flags are only raised or lowered as each mode
// requires, so values left by earlier modes stay as they were.
void ParameterGrid::applyNetworkFlags() {
    state_.serialDebugAllowed = false;
    switch (tag_->network->mode()) {
    case ModbusSlaveMode:
        state_.canSelectMode = true;
        state_.serialDebugAllowed = true;
        break;
    case UserConfigMode:
        state_.canSelectMode = true;
        state_.canSerialDebug = false;
        break;
    case ModbusTcpMode:
        state_.canDownload = true;
        state_.canUpload = true;
        state_.canSerialDebug = false;
        break;
    default:
        break;
    }
}

// Reads the drawn row 0, not the model, so it reflects the last redraw.
bool ParameterGrid::showsAdvancedLayout() const {
    return tag_ && tag_->kind == TreeItemKind::Command && !rows_.empty() && rows_[0].value == "Advanced";
}

COrlaItem* ParameterGrid::clickedItem() const {
    if (clickedRow_ < 0 || static_cast<std::size_t>(clickedRow_) >= rows_.size())
        return nullptr;
    return rows_[static_cast<std::size_t>(clickedRow_)].item;
}

// Checks run in this order: out of range, empty row, the borrowed index row, disabled item or a
// column other than 1, an undescribed command's row 0; only then does the item's kind choose the
// editor.
CellAction ParameterGrid::clickCell(int row, int column) {
    if (row < 0 || column < 0) {
        clickedRow_ = -1;
        return CellAction::None;
    }
    // The grid has more rows than an item fills; an empty row has no help text to show.
    if (static_cast<std::size_t>(row) >= rows_.size()) {
        clickedRow_ = -1;
        annotation_.clear();
        return CellAction::None;
    }
    clickedRow_ = row;
    // Saved so that a cancelled switch to Basic can restore row 0.
    rowZeroAtClick_ = rows_[0].value;
    const COrlaItem* item = clickedItem();
    annotation_ = helpText(row);
    if (item == nullptr)
        return CellAction::None;
    const bool advanced = showsAdvancedLayout();
    if (advanced && row == 7)
        return CellAction::None; // the index is set by renumbering only
    if (item->enabled() == 0 || column != 1)
        return CellAction::None;
    if (row == 0 && tag_->kind == TreeItemKind::Command && !advanced &&
        !hasCatalogueDescription(hartCommand_))
        return CellAction::None;
    // Example: a typed-value row 6 opens the Advanced dialog in the Advanced layout and a text box
    // in Basic.
    if (item->kind() == TypedValue)
        return advanced && row == 6 ? CellAction::OpenAdvanced : CellAction::EditText;
    if (item->kind() == Choice)
        return CellAction::ChooseFromList;
    return CellAction::None;
}

// Rows 6 and 7 of the Advanced layout hold borrowed items, so their help would describe the wrong
// value; fixed texts replace it.
std::string ParameterGrid::helpText(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return {};
    const COrlaItem* item = rows_[static_cast<std::size_t>(row)].item;
    if (item == nullptr)
        return {};
    if (showsAdvancedLayout() && row == 6)
        return "Byte offset configuration of the command";
    if (showsAdvancedLayout() && row == 7)
        return "The index of the command in the configured commands list";
    return item->help();
}

bool ParameterGrid::acceptsText(std::string_view text) const {
    // With nothing clicked there is no rule to break, so any text is accepted.
    if (!tag_ || clickedItem() == nullptr)
        return true;
    switch (tag_->kind) {
    case TreeItemKind::NetworkBus: {
        const CProfilebus& bus = *tag_->network;
        // In Modbus TCP mode bus rows 2-4 hold addresses that must parse as IP addresses.
        if (bus.mode() == ModbusTcpMode && clickedRow_ >= 2 && clickedRow_ <= 4)
            return isAcceptedIpAddress(text);
        // The slave address row is one below its item position because of the selector row.
        if (bus.mode() == ModbusSlaveMode && static_cast<std::size_t>(clickedRow_ - 1) == slave_item::SlaveAddress)
            return succeeded(checkSlaveAddress(text));
        return true;
    }
    case TreeItemKind::Node: {
        if (clickedRow_ != 0)
            return true;
        // A point-to-point node only takes address 0; a multi-drop node takes 1 to
        // MaxMultiDropNodes.
        const bool pointToPoint = tag_->channel->pointToPointNodes().contains(tag_->node);
        if (!succeeded(pointToPoint ? checkNumber(text, 0, 0) : checkNumber(text, 1, MaxMultiDropNodes)))
            return false;
        const auto address = static_cast<std::uint32_t>(decimalValue(text));
        // Only the channel's multi-drop nodes are compared, skipping the node being edited.
        for (const COrlaNode* other : tag_->channel->multiDropNodes())
            if (other != tag_->node && other->address() == address)
                return false;
        return true;
    }
    default:
        return succeeded(validateText(text));
    }
}

// Needs tag_ set; kinds and rows without a rule return Success.
ResultCode ParameterGrid::validateText(std::string_view text) const {
    std::optional<Range> rule;
    if (tag_->kind == TreeItemKind::Channel)
        rule = channelRule(clickedRow_);
    else if (tag_->kind == TreeItemKind::Command)
        rule = commandRule(clickedRow_);
    return rule ? checkNumber(text, rule->min, rule->max) : ResultCode::Success;
}

// Keeps the register and word items in step with the byte items, by integer division: memory start
// 3001 gives register 1500, and a length of 5 bytes gives (5 + 1) / 2 = 3 words, while 0 bytes
// gives 0.
void ParameterGrid::writeDerived(int row) {
    if (tag_->kind != TreeItemKind::Command)
        return;
    const COrlaCommand& command = *tag_->command;
    const int value = command.itemIntValue(static_cast<std::size_t>(row));
    switch (row) {
    case static_cast<int>(SendMemoryStart):
        setItemValue(command, SendRegisterStart, decimalText(value / 2));
        break;
    case static_cast<int>(SendLengthBytes):
        setItemValue(command, SendLengthWords, decimalText((value + 1) / 2));
        break;
    case static_cast<int>(ReceiveMemoryStart):
        setItemValue(command, ReceiveRegisterStart, decimalText(value / 2));
        break;
    case static_cast<int>(ReceiveLengthBytes):
        setItemValue(command, ReceiveLengthWords, decimalText((value + 1) / 2));
        break;
    default:
        break;
    }
}

// Captures, before the change, the model parts a row change of this kind may alter; without a
// history or a tag nothing is recorded.
std::optional<ProjectHistory::Edit> ParameterGrid::beginEdit() const {
    if (history_ == nullptr || !tag_)
        return std::nullopt;
    std::optional<ProjectHistory::Edit> edit = history_->begin(tag_);
    ModelCapture& capture = edit->capture();
    switch (tag_->kind) {
    case TreeItemKind::Command:
        capture.addCommand(tag_->command, true);
        // The command's number is kept with the step as its selection.
        edit->captureSelection(static_cast<int>(tag_->command->commandNumber()));
        break;
    case TreeItemKind::Node:
        // A new address renames the node; the channel's lists are kept with it.
        capture.addNode(tag_->node);
        capture.addChannel(tag_->channel);
        break;
    case TreeItemKind::Channel:
        capture.addChannel(tag_->channel);
        break;
    case TreeItemKind::NetworkBus:
        capture.addNetworkBus(*tag_->network);
        break;
    default:
        break;
    }
    return edit;
}

// An edit is only present when history_ was set in beginEdit; resetting it keeps a step from being
// committed twice.
void ParameterGrid::commitEdit(std::optional<ProjectHistory::Edit>& edit, const std::string& label) {
    if (edit)
        history_->commit(std::move(*edit), label, tag_);
    edit.reset();
}

std::string ParameterGrid::rowLabel(const COrlaItem& item) const {
    const auto row = static_cast<std::size_t>(clickedRow_);
    // Prefers the drawn row name, which differs from the item name for relabelled rows; it runs
    // after the store, so it shows the new value.
    const std::string& name = row < rows_.size() && !rows_[row].name.empty() ? rows_[row].name : item.name();
    return name + " = " + item.value();
}

ResultCode ParameterGrid::commitText(std::string_view text) {
    COrlaItem* item = clickedItem();
    if (item == nullptr || !tag_)
        return ResultCode::Success;
    // The edit is begun and committed even when the store refuses the text.
    std::optional<ProjectHistory::Edit> edit = beginEdit();
    const ResultCode code = storeText(*item, text);
    commitEdit(edit, rowLabel(*item));
    redraw();
    return code;
}

// Sends each case to its own check and store; a refused text leaves the item unchanged and reports
// the code through the prompt or the returned code.
ResultCode ParameterGrid::storeText(COrlaItem& item, std::string_view text) {
    const std::string old = item.value();
    ResultCode code = ResultCode::Success;
    if (tag_->kind == TreeItemKind::NetworkBus) {
        CProfilebus& bus = *tag_->network;
        const auto position = static_cast<std::size_t>(clickedRow_ - 1);
        if (bus.mode() == ModbusTcpMode && clickedRow_ >= 2 && clickedRow_ <= 4)
            code = commitEthernetAddress(bus, position, text, prompt_) ? code : ResultCode::IpFormatError;
        else if (bus.mode() == ModbusSlaveMode && position == slave_item::SlaveAddress)
            code = commitSlaveAddress(bus, text, prompt_) ? code : checkSlaveAddress(text);
        else
            item.setValue(text);
    } else if (tag_->kind == TreeItemKind::Node && clickedRow_ == 0) {
        // The address must be free in the node's own channel, whichever channel was selected last.
        code = tag_->channel->setNodeAddress(tag_->node, text);
        if (!succeeded(code))
            prompt_.message(resultMessage(code));
    } else {
        code = validateText(text);
        if (succeeded(code)) {
            item.setValue(text);
            writeDerived(clickedRow_);
        } else {
            prompt_.message(resultMessage(code));
        }
    }
    // Compares the typed text with the value before the store, whatever the store returned.
    if (text != old)
        state_.projectDirty = true;
    return code;
}

ListCommitEffect ParameterGrid::commitChoice(std::optional<std::string> choice) {
    COrlaItem* item = clickedItem();
    if (!choice || item == nullptr || !tag_)
        return {};
    const std::string old = item->value();
    // Cleared before the choice so that only a switch to Basic in this commit relabels rows.
    relabelBasicRows_ = false;
    std::optional<ProjectHistory::Edit> edit = beginEdit();
    const ListCommitEffect effect = applyChoice(*item, *choice);
    commitEdit(edit, rowLabel(*item));
    if (item->value() != old)
        state_.projectDirty = true;
    redraw();
    if (relabelBasicRows_) {
        // Right after the switch back the rows carry these labels until the next redraw.
        const std::array<const char*, 4> names{"Receiving memory starting address",
                                               "Number of Modbus registers receives the start address",
                                               "Receive data length (BYTE)", "Receive data length (WORD)"};
        // Writes rows 6-9 after the redraw, as far as rows exist.
        for (std::size_t i = 0; i < names.size() && 6 + i < rows_.size(); ++i)
            rows_[6 + i].name = names[i];
    }
    return effect;
}

ListCommitEffect ParameterGrid::applyChoice(COrlaItem& item, const std::string& choice) {
    const int row = clickedRow_;
    switch (tag_->kind) {
    case TreeItemKind::Command:
        // Choosing the layout already shown falls through to a plain store.
        if (row == 0 && choice == "Advanced" && !showsAdvancedLayout())
            return switchToAdvanced(item);
        if (row == 0 && choice == "Basic" && showsAdvancedLayout())
            return switchToBasic(item);
        break;
    case TreeItemKind::Channel: {
        CHartbus& channel = *tag_->channel;
        if (row == static_cast<int>(channel_item::NetworkMode)) {
            // The channel's mode changes only when the choice crosses modes, such as "Multi-drop"
            // while in point-to-point; otherwise only the item's value changes.
            const bool toPointToPoint = choice == "Point-to-Point" && channel.mode() == MultiDropMode;
            const bool toMultiDrop = choice == "Multi-drop" && channel.mode() == PointToPointMode;
            item.setValue(choice);
            if (!toPointToPoint && !toMultiDrop)
                return {true, false, false};
            channel.setMode(toPointToPoint ? PointToPointMode : MultiDropMode);
            return {true, true, true};
        }
        if (row == static_cast<int>(channel_item::TimeoutAction)) {
            item.setValue(choice);
            if (COrlaItem* count = channel.items().exactlyAt(channel_item::TimeoutCount))
                count->setEnabled(choice == "Clear" ? 1 : 0);
            return {true, false, true};
        }
        break;
    }
    case TreeItemKind::NetworkBus: {
        CProfilebus& bus = *tag_->network;
        if (row == 0) {
            // The protocol selector's result decides the third flag returned.
            const bool changed = selectProtocol(bus, choice, state_.canSelectMode, state_.linkKind);
            return {true, false, changed};
        }
        if (bus.mode() == ModbusTcpMode && row == 1) {
            item.setValue(choice);
            applyAssignIpMode(bus, choice);
            return {true, false, true};
        }
        break;
    }
    default:
        break;
    }
    item.setValue(choice);
    return {true, false, false};
}

ListCommitEffect ParameterGrid::switchToAdvanced(COrlaItem& item) {
    const COrlaCommand& command = *tag_->command;
    const COrlaItem* first = command.segmentRecord(0);
    // Stored segments count when the first segment record has a length of at least 1.
    const bool holdsStoredSegments = first != nullptr && decimalValue(first->segmentLength()) >= 1;
    convertToAdvanced(selection_, static_cast<int>(command.commandNumber()),
                      command.itemIntValue(ReceiveLengthBytes), holdsStoredSegments, prompt_);
    product_.fileFormat().generation = 2;
    item.setValue("Advanced");
    return {true, false, true};
}

ListCommitEffect ParameterGrid::switchToBasic(COrlaItem& item) {
    // The choice list may already have written "Basic" into the item, so any other answer restores
    // the value saved at the click, and the first flag returned is false.
    if (prompt_.ask(QuestionId::SwitchToBasic, basicQuestion, Buttons::YesNoCancel) != Answer::Yes) {
        item.setValue(rowZeroAtClick_);
        return {false, false, true};
    }
    const COrlaCommand& command = *tag_->command;
    item.setValue("Basic");
    // Zeroes every receive item from ReceiveMemoryStart through ReceiveLengthWords, then the first
    // segment record and the table's entry for this command.
    for (std::size_t position = ReceiveMemoryStart; position <= ReceiveLengthWords; ++position)
        setItemValue(command, position, "0");
    if (COrlaItem* first = command.segmentRecord(0)) {
        first->setSegmentEnableCount("0");
        first->setSegmentLength("0");
    }
    selection_.clearCommand(static_cast<int>(command.commandNumber()));
    relabelBasicRows_ = true;
    return {true, false, true};
}

// Storing the selection changes the command's segments, so the project becomes dirty: closing
// without the question would lose the configuration.
void ParameterGrid::openAdvancedConfiguration(const AdvancedDialog& dialog) {
    // Only a command shown in the Advanced layout has a configuration to open.
    if (!tag_ || tag_->kind != TreeItemKind::Command || !showsAdvancedLayout())
        return;
    COrlaCommand& command = *tag_->command;
    const int number = static_cast<int>(command.commandNumber());
    AdvancedSelectionTable& table = selection_;
    std::optional<ProjectHistory::Edit> edit = beginEdit();
    // The stored segments are loaded into the shared table before the dialog opens, so it starts
    // from what the command holds.
    const AdvancedOpening opening = loadStoredSegments(table, command, prompt_);
    AdvancedConfiguration configuration(table, number, prompt_);
    int receiveLength = opening.receiveLength;
    configuration.open(receiveLength, opening.holdsStoredSegments);
    dialog(configuration);
    // The store's result is discarded; the step is committed and the project marked dirty whatever
    // the dialog changed.
    static_cast<void>(storeSelection(table, command, prompt_));
    commitEdit(edit, "Advanced Configuration of " + command.commandName());
    state_.projectDirty = true;
    redraw();
}

} // namespace korvan
