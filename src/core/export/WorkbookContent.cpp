/*
 * Builds the text cells of the documentation workbook from the product model. buildWorkbookContent
 * makes the eight fixed sheets and fills the fieldbus sheet. It then walks at most three non-null
 * channels. Each channel adds one row to the shared "Channel Configuration" table, one row per
 * polled command to its own channel sheet, and one segment block per segmented command to its
 * advanced sheet. Row counters are passed by reference, so each helper continues where the one
 * before it stopped. buildRegisterMapSheet builds the Register Map sheet on its own from the
 * register map and poll budget.
 */
#include "export/WorkbookContent.h"

#include "base/Decimal.h"
#include "mapping/MappingCollector.h"
#include "mapping/PollBudget.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapTable.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CProfilebus.h"
#include "model/CommandItems.h"

#include <array>

namespace korvan {
namespace {

using namespace command_item;

// The order is fixed because sheets are found by index: 0 is the fieldbus, 1 the channel table, 2
// to 4 the channel sheets and 5 to 7 the advanced sheets.
constexpr std::array<const char*, 8> sheetNames{"Fieldbus",
                                                "Channel Configuration",
                                                "Channel 1",
                                                "Channel 2",
                                                "Channel 3",
                                                "Channel1 advanced configuration",
                                                "Channel2 advanced configuration",
                                                "Channel3 advanced configuration"};
// Channel 2, for example, lands on sheet 1 + 2 = 3 ("Channel 2") and on advanced sheet 4 + 2 = 6
// ("Channel2 advanced configuration").
constexpr int channelSheet = 1;  // + channel number
constexpr int advancedSheet = 4; // + channel number
constexpr int commandItemsExported = 15;

// One table row of items from column `column`; the first row also writes the names above.
void exportItems(const PtrList<COrlaItem>& items, SheetContent& sheet, int column, int& row) {
    // A null item still advances the column, so the items after it keep their columns. Values go
    // one row below `row`, so a first call with row 1 puts the names in row 1 and the values in
    // row 2, and row 1 is recorded as a header once.
    for (const COrlaItem* item : items) {
        if (item != nullptr) {
            if (row == 1) {
                sheet.set(1, column, item->name());
                if (sheet.headerRows.empty())
                    sheet.headerRows.push_back(1);
            }
            sheet.set(row + 1, column, item->value());
        }
        ++column;
    }
    ++row;
}

// The template's header row of a command sheet: the columns the command rows fill.
void writeCommandHeaders(SheetContent& sheet) {
    sheet.set(1, 1, "HART Slave Address");
    sheet.set(1, 2, "HART Command");
    // Columns 3 to 17 hold the exported items, and a column whose index is at or past
    // BasicItemCount gets an empty header.
    for (int i = 0; i < commandItemsExported; ++i) {
        const ItemSpec& description = basicCommandItemSpec(static_cast<std::size_t>(i));
        sheet.set(1, 3 + i,
                  i < static_cast<int>(BasicItemCount) ? std::string(description.name) : std::string());
    }
    sheet.headerRows.push_back(1);
}

// Command k (counted from 0) goes to row k + 2, below the header row. The slave address is the
// value of the node's first item.
void exportCommandRow(const COrlaNode& node, const COrlaCommand& command, int k, SheetContent& sheet) {
    const int row = k + 2;
    const COrlaItem* address = node.items().front();
    sheet.set(row, 1, address ? address->value() : std::string());
    sheet.set(row, 2, decimalText(command.commandNumber()));
    const bool advanced = command.isAdvanced();
    for (int i = 0; i < commandItemsExported; ++i) {
        const COrlaItem* item = command.items().exactlyAt(static_cast<std::size_t>(i));
        // For an advanced command the receive items from ReceiveMemoryStart to ReceiveLengthWords
        // are left blank; its data layout goes to the advanced sheet as segments.
        const bool blanked = advanced && i >= static_cast<int>(ReceiveMemoryStart) &&
                             i <= static_cast<int>(ReceiveLengthWords);
        sheet.set(row, 3 + i, item && !blanked ? item->value() : std::string());
    }
}

// Writes nothing for a command without segments. Blocks after the first are separated by one blank
// row. Each block has a title row with the command's index and number, then a header row, then one
// row per segment until the first null record.
void exportSegments(const COrlaCommand& command, int k, SheetContent& sheet, int& row) {
    const int count = command.segmentCount();
    if (count == 0)
        return;
    if (row != 1)
        ++row;
    sheet.set(row, 1, "Command Index");
    sheet.set(row, 2, decimalText(k));
    sheet.set(row, 3, "Command ID");
    sheet.set(row, 4, decimalText(command.commandNumber()));
    ++row;
    const std::array<const char*, 4> headers{"Bytes", "Memory Address", "Starting Address", "Byte swap"};
    for (int c = 0; c < 4; ++c)
        sheet.set(row, c + 1, headers[static_cast<std::size_t>(c)]);
    sheet.headerRows.push_back(row);
    ++row;
    for (int i = 0; i < count; ++i) {
        const COrlaItem* segment = command.segmentRecord(static_cast<std::size_t>(i));
        if (segment == nullptr)
            break;
        const int address = decimalValue(segment->segmentAddress());
        sheet.set(
            row, 1,
            segmentByteRange(decimalValue(segment->segmentOffset()), decimalValue(segment->segmentLength())));
        sheet.set(row, 2, segment->segmentAddress());
        // C++ division truncates toward zero, so odd negative addresses are moved down by one to
        // give floor division: 7 gives 3, and -3 gives -1 - 1 = -2.
        sheet.set(row, 3, decimalText(address / 2 - (address < 0 && address % 2 != 0 ? 1 : 0)));
        sheet.set(row, 4, segment->segmentSwap() ? "Register swap" : "no swap");
        ++row;
    }
}

// channelRow runs across all channels: row channelRow + 1 gets channelRow as its label, and
// exportItems advances it, so the first channel fills row 2 labelled "1". k and segmentRow restart
// for each channel because every channel writes to its own two sheets.
void exportChannel(const CHartbus& channel, int number, std::vector<SheetContent>& sheets, int& channelRow) {
    SheetContent& table = sheets[1];
    table.set(channelRow + 1, 1, decimalText(channelRow));
    exportItems(channel.items(), table, 2, channelRow);
    SheetContent& commands = sheets[static_cast<std::size_t>(channelSheet + number)];
    SheetContent& advanced = sheets[static_cast<std::size_t>(advancedSheet + number)];
    int k = 0;
    int segmentRow = 1;
    forEachPolledCommand(channel, [&](const COrlaNode& node, const COrlaCommand& command) {
        exportCommandRow(node, command, k, commands);
        exportSegments(command, k, advanced, segmentRow);
        ++k;
    });
}

} // namespace

SheetContent buildRegisterMapSheet(const CProductTarn& product) {
    const RegisterMap map = buildRegisterMap(product);
    const std::vector<ValueAge> ages = valueAges(map, PollBudget::ofProduct(product));
    const MapTable table = valueTable(map, &ages);
    // Row 1 is the header and is marked as such; the table's row r is written to sheet row r + 2.
    SheetContent sheet{"Register Map", {}, {1}};
    for (std::size_t c = 0; c < table.header.size(); ++c)
        sheet.set(1, static_cast<int>(c) + 1, table.header[c]);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].size(); ++c)
            sheet.set(static_cast<int>(r) + 2, static_cast<int>(c) + 1, table.rows[r][c]);
    return sheet;
}

// Offset 9 with length 3 gives "9--11"; a length of 1 or less gives just "9". The end is computed
// in 64 bits so that offset + length cannot overflow int.
std::string segmentByteRange(int offset, int length) {
    if (offset == 63)
        return "Command Status";
    std::string text = decimalText(offset);
    if (length > 1)
        text += "--" + decimalText(static_cast<std::int64_t>(offset) + length - 1);
    return text;
}

std::vector<SheetContent> buildWorkbookContent(const CProductTarn& product) {
    std::vector<SheetContent> sheets;
    for (const char* name : sheetNames)
        sheets.push_back({name, {}, {}});
    for (int number = 1; number <= 3; ++number)
        writeCommandHeaders(sheets[static_cast<std::size_t>(channelSheet + number)]);

    const CProfilebus& network = product.networkBus();
    SheetContent& fieldbus = sheets[0];
    fieldbus.set(1, 1, network.selector().name());
    fieldbus.set(2, 1, network.selector().value());
    int networkRow = 1;
    // The selector's name and value fill column 1 (rows 1 and 2), and the current network items
    // follow from column 2 with names in row 1 and values in row 2.
    exportItems(network.currentItems(), fieldbus, 2, networkRow);

    int number = 1;
    int channelRow = 1;
    for (const CHartbus* channel : product.channels()) {
        // A null channel does not use up a channel number, and channels after the third are
        // skipped, so only sheets for channels 1 to 3 ever receive data.
        if (channel == nullptr || number > 3)
            continue;
        exportChannel(*channel, number, sheets, channelRow);
        ++number;
    }
    return sheets;
}

} // namespace korvan
