/*
 * Rearranges commands so that their values fall on whole PLC registers, then maps every channel
 * again, register aligned. For each mapped command, filtered by the given list, layOut decides
 * what to do. An Advanced command only has the word order of its 4-byte float segments set. A
 * Basic command with a multi-byte value at an odd reply byte is turned into Advanced segments,
 * built by piecesOf and written by writeSegments. A Basic command that receives nothing gets the
 * catalogue's lengths. Counts and left-out values gather in a PlcLayoutReport, which
 * plcLayoutSummary renders.
 */
#include "mapping/PlcLayout.h"

#include "base/Decimal.h"
#include "hart/HartCommandCatalogue.h"
#include "mapping/AutoMapping.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/MappingCollector.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "model/SegmentRecord.h"

#include <algorithm>
#include <cstddef>

namespace korvan {
namespace {

using namespace command_item;

// One segment to be: where it starts in the reply and how long it is.
struct Piece {
    // `offset` is a reply byte; `name` views a catalogue description or CommandStatusLabel and
    // does not own it.
    int offset = 0;
    int length = 0;
    bool swap = false;
    std::string_view name;
};

// The values a Basic command hands the PLC: the catalogue's fields within its receive length,
// or the whole layout when it receives nothing.
std::vector<HartFieldInfo> basicFields(const COrlaCommand& command) {
    const int number = static_cast<int>(command.commandNumber());
    const int received = command.itemIntValue(ReceiveLengthBytes);
    std::vector<HartFieldInfo> fields;
    for (const HartFieldInfo& field : HartCommandCatalogue::instance().fields(number)) {
        // Fields go in catalogue order and the first one past the receive length ends the list.
        // With 6 bytes received, a field at byte 4 of length 4 ends at 8, so it and all later
        // fields are dropped.
        if (received > 0 && field.startByte + field.length > received)
            break;
        fields.push_back(field);
    }
    return fields;
}

// A value of more than one byte at an odd reply byte lands across two registers in Basic,
// since the command's data start on a register boundary.
bool straddles(const std::vector<HartFieldInfo>& fields) {
    return std::any_of(fields.begin(), fields.end(), [](const HartFieldInfo& field) {
        // A field at byte 1 of length 4 straddles; one at byte 2 does not, and single bytes never
        // do.
        return field.length > 1 && field.startByte % 2 != 0;
    });
}

// Longest first: the 4-byte values, the other values of several bytes, the command status,
// then the single bytes (unit codes, status and code bytes), each group in reply order.
int rank(const Piece& piece) {
    // A 4-byte piece at the status start ranks as status (2), not as a 4-byte value.
    if (piece.length == 4 && piece.offset != StatusEntryStartByte)
        return 0;
    if (piece.offset == StatusEntryStartByte)
        return 2;
    return piece.length > 1 ? 1 : 3;
}

std::vector<Piece> piecesOf(const COrlaCommand& command, const std::vector<HartFieldInfo>& fields,
                            FloatWordOrder order, const std::string& owner, PlcLayoutReport& report) {
    const int number = static_cast<int>(command.commandNumber());
    std::vector<Piece> pieces;
    for (const HartFieldInfo& field : fields) {
        // Both cases are named in `leftOut` and skipped; the status entry is added once below.
        if (field.startByte > LastSegmentOffset || field.startByte == StatusEntryStartByte) {
            report.leftOut.push_back(owner + ": " + std::string(field.description) + " (reply byte" +
                                     (field.length == 1 ? " " : "s ") + std::string(field.rangeText) +
                                     ") starts beyond reply byte " + std::to_string(LastSegmentOffset) +
                                     ", which a segment cannot reach; it is left out");
            continue;
        }
        // Fields that share their first byte (command 39) would copy the same bytes twice.
        if (std::any_of(pieces.begin(), pieces.end(),
                        [&](const Piece& p) { return p.offset == field.startByte; }))
            continue;
        // Registers are swapped only for Cdab and only for fields the catalogue marks as floats.
        pieces.push_back({field.startByte, field.length,
                          order == FloatWordOrder::Cdab && isFloatField(number, field), field.description});
    }
    // The status entry is always added, so even a command with no fields gets one segment.
    pieces.push_back({StatusEntryStartByte, StatusEntryLength, false, CommandStatusLabel});
    // The sort is stable, so within each rank the pieces keep reply order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return rank(a) < rank(b); });
    // Pieces are cut after sorting, so the single bytes are dropped first, each one named in
    // `leftOut`.
    if (pieces.size() > SegmentRecordCount) {
        for (std::size_t i = SegmentRecordCount; i < pieces.size(); ++i)
            report.leftOut.push_back(owner + ": " + std::string(pieces[i].name) +
                                     " is left out: a command holds at most " +
                                     std::to_string(SegmentRecordCount) + " segments");
        pieces.resize(SegmentRecordCount);
    }
    return pieces;
}

void writeSegments(COrlaCommand& command, const std::vector<Piece>& pieces) {
    command.itemAt(ConfigurationMode)->setValue("Advanced");
    // Every record is rewritten: unused records are disabled and zeroed, so no earlier segment
    // survives. All addresses are set to 0.
    for (std::size_t i = 0; i < SegmentRecordCount; ++i) {
        COrlaItem* record = command.segmentRecord(i);
        if (record == nullptr)
            return;
        const bool used = i < pieces.size();
        record->setSegmentEnabled(used);
        record->setSegmentSwap(used && pieces[i].swap);
        record->setSegmentOffset(used ? decimalText(pieces[i].offset) : "0");
        record->setSegmentLength(used ? decimalText(pieces[i].length) : "0");
        record->setSegmentAddress("0");
        // The enabled count is stored on record 0 only.
        record->setSegmentEnableCount(i == 0 ? decimalText(static_cast<std::int64_t>(pieces.size())) : "0");
    }
}

// An Advanced command keeps its segments; its 4-byte values take the word order asked for.
void orderAdvancedWords(COrlaCommand& command, FloatWordOrder order) {
    const int number = static_cast<int>(command.commandNumber());
    const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
    for (int i = 0; i < command.segmentCount(); ++i) {
        COrlaItem* record = command.segmentRecord(static_cast<std::size_t>(i));
        // Only 4-byte segments are looked at; each is matched to a catalogue field by its start
        // offset, and status fields are skipped.
        if (record == nullptr || decimalValue(record->segmentLength()) != 4)
            continue;
        const FieldLookup field = catalogue.findFieldByStart(number, decimalValue(record->segmentOffset()));
        // Abcd clears the swap and Cdab sets it, so a later run with the other order switches it
        // back.
        if (field && !field->isStatus() && isFloatField(number, catalogue.entry(number, *field)))
            record->setSegmentSwap(order == FloatWordOrder::Cdab);
    }
}

void layOut(CProductTarn& product, const std::string& owner, COrlaCommand& command, FloatWordOrder order,
            PlcLayoutReport& report) {
    // A command without a receive length item or any segment record is left alone and not counted.
    if (command.items().exactlyAt(ReceiveLengthBytes) == nullptr || command.segmentRecord(0) == nullptr)
        return;
    if (command.isAdvanced()) {
        orderAdvancedWords(command, order);
        return;
    }
    const std::vector<HartFieldInfo> fields = basicFields(command);
    if (straddles(fields)) {
        writeSegments(command, piecesOf(command, fields, order, owner, report));
        product.fileFormat().generation = 2;
        ++report.converted;
        return;
    }
    // Reached only when nothing straddles: a Basic command receiving nothing gets the catalogue's
    // lengths when the catalogue has a receive length. It is counted whatever
    // applyCatalogueLengths returns.
    if (command.itemIntValue(ReceiveLengthBytes) <= 0 && catalogueLengths(command.commandNumber()).receive) {
        static_cast<void>(applyCatalogueLengths(command));
        ++report.lengthsFilled;
    }
}

std::string count(int n, const char* one, const char* many) {
    // Only 1 takes the singular, so 0 reads "0 commands".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

PlcLayoutReport plcLayout(CProductTarn& product, const std::vector<COrlaCommand*>& commands,
                          FloatWordOrder order, Prompt& prompt) {
    PlcLayoutReport report;
    forEachMappedCommand(
        product, [&](const CHartbus& channel, const COrlaNode& node, const COrlaCommand& command) {
            // The traversal hands out const references, but the product itself is not const, so
            // the command may be changed. An empty `commands` list selects every command.
            auto* target = const_cast<COrlaCommand*>(&command);
            if (commands.empty() || std::find(commands.begin(), commands.end(), target) != commands.end())
                layOut(product, channel.busName() + " " + node.nodeName() + " " + command.commandName(),
                       *target, order, report);
        });
    // The remapping covers every channel, whatever the filter; mapChannel's results are discarded,
    // and its messages reach the engineer through `prompt`.
    MappingCounters counters;
    counters.layout = MappingLayout::RegisterAligned;
    for (CHartbus* channel : product.channels())
        if (channel != nullptr)
            static_cast<void>(mapChannel(*channel, counters, prompt));
    return report;
}

std::string plcLayoutSummary(const PlcLayoutReport& report) {
    // With one conversion and no lengths filled, this reads "PLC Layout: 1 command laid out in
    // segments, 0 receive lengths taken from the catalogue; …", followed by each left-out line on
    // its own line.
    std::string text = "PLC Layout: " + count(report.converted, "command", "commands") +
                       " laid out in segments, " +
                       count(report.lengthsFilled, "receive length", "receive lengths") +
                       " taken from the catalogue; every command mapped again on register boundaries.";
    for (const std::string& line : report.leftOut)
        text += "\n" + line;
    return text;
}

} // namespace korvan
