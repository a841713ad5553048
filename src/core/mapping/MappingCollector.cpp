/*
 * Gathers the raw send and receive start and length pairs of every mapped command into one
 * MappingLists, with no check against the gateway's bounds. collectMappings walks the commands in
 * channel, node and command order through forEachMappedCommand and hands each one to
 * collectCommandMapping. That function appends to the lists passed in, so repeated calls
 * accumulate.
 */
#include "mapping/MappingCollector.h"

#include "base/Decimal.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

namespace korvan {

void collectCommandMapping(const COrlaCommand& command, MappingLists& lists) {
    const auto& items = command.items();
    const COrlaItem* sendStart = items.exactlyAt(command_item::SendMemoryStart);
    const COrlaItem* sendLength = items.exactlyAt(command_item::SendLengthBytes);
    const COrlaItem* receiveStart = items.exactlyAt(command_item::ReceiveMemoryStart);
    const COrlaItem* receiveLength = items.exactlyAt(command_item::ReceiveLengthBytes);
    // A command lacking any of the four items adds nothing to either list.
    if (!sendStart || !sendLength || !receiveStart || !receiveLength)
        return;
    // Numbers are taken as read, so out-of-range or negative values pass through unchanged.
    lists.send.push_back({decimalValue(sendStart->value()), decimalValue(sendLength->value())});
    if (!command.isAdvanced()) {
        lists.receive.push_back({decimalValue(receiveStart->value()), decimalValue(receiveLength->value())});
        return;
    }
    const int count = command.segmentCount();
    // Advanced gives one receive pair per segment record, stopping at the first missing record;
    // the command's own receive items are not used here.
    for (int i = 0; i < count; ++i) {
        const COrlaItem* segment = command.segmentRecord(static_cast<std::size_t>(i));
        if (segment == nullptr)
            break;
        lists.receive.push_back(
            {decimalValue(segment->segmentAddress()), decimalValue(segment->segmentLength())});
    }
}

MappingLists collectMappings(const CProductTarn& product) {
    MappingLists lists;
    // Channel and node are ignored; every command writes into the same lists.
    forEachMappedCommand(product, [&](const CHartbus&, const COrlaNode&, const COrlaCommand& command) {
        collectCommandMapping(command, lists);
    });
    return lists;
}

} // namespace korvan
