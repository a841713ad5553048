/*
 * Lays out the send and receive addresses of HART commands automatically. autoMapAddresses asks
 * once, then walks every channel, node and command through mapChannel, mapCommands and
 * mapAddresses. All of them share one MappingCounters, so each command starts where the previous
 * one ended, across channel boundaries too. mapAddresses writes a command's start items and
 * derives its register starts and word lengths from them. It then moves the counters on by the
 * command's byte lengths or, for an Advanced command, by its segments.
 */
#include "mapping/AutoMapping.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvan {
namespace {

using namespace command_item;

// Lengths read from a file may be huge or negative; the counters saturate rather than wrap.
int advance(int counter, int length) {
    // The sum is taken in 64 bits so it cannot overflow before the clamp; for example INT_MAX - 1
    // plus 5 gives INT_MAX.
    const std::int64_t sum = static_cast<std::int64_t>(counter) + length;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The register-aligned layout moves an odd counter on to the next register boundary.
int aligned(int counter, const MappingCounters& counters) {
    // A negative odd counter also has a nonzero remainder, so it moves up by one as well; 3001
    // becomes 3002.
    if (counters.layout != MappingLayout::RegisterAligned || counter % 2 == 0)
        return counter;
    return advance(counter, 1);
}

int valueOf(const COrlaItem* item) {
    return item ? decimalValue(item->value()) : 0;
}

// Only items the command really has are written: a short item list must not make a write
// land on its last item.
void writeValue(COrlaItem* item, int value) {
    if (item != nullptr)
        item->setValue(decimalText(value));
}

// This is the floor of value / 2 without overflow, since C++ division truncates toward zero: 7
// gives 3 and -3 gives (-4)/2 = -2.
int halfDown(int value) {
    return static_cast<int>((static_cast<std::int64_t>(value) - (value < 0 ? 1 : 0)) / 2);
}
// This is the ceiling of value / 2: 7 gives 4, so a 7-byte length needs 4 words, and -3 gives -1.
int halfUp(int value) {
    return static_cast<int>((static_cast<std::int64_t>(value) + (value > 0 ? 1 : 0)) / 2);
}

// This reads the start items just written by mapAddresses, so it must run after them. A missing
// source item reads as 0, and a missing target item is skipped.
void writeDerivedItems(const COrlaCommand& command) {
    const auto& items = command.items();
    writeValue(items.exactlyAt(SendRegisterStart), halfDown(valueOf(items.exactlyAt(SendMemoryStart))));
    writeValue(items.exactlyAt(SendLengthWords), halfUp(valueOf(items.exactlyAt(SendLengthBytes))));
    writeValue(items.exactlyAt(ReceiveRegisterStart), halfDown(valueOf(items.exactlyAt(ReceiveMemoryStart))));
    writeValue(items.exactlyAt(ReceiveLengthWords), halfUp(valueOf(items.exactlyAt(ReceiveLengthBytes))));
}

void mapSegments(const COrlaCommand& command, MappingCounters& counters) {
    const int count = command.segmentCount();
    for (int i = 0; i < count; ++i) {
        COrlaItem* segment = command.segmentRecord(static_cast<std::size_t>(i));
        // The walk stops at the first missing segment record, so the segments after it keep their
        // old addresses and do not move the counter.
        if (segment == nullptr)
            return;
        // Example: with nextReceive 5 under RegisterAligned, a 4-byte segment is placed at 6 and
        // leaves the counter at 10, while a 1-byte segment is placed at 5.
        const int length = decimalValue(segment->segmentLength());
        // A single byte never straddles a register, so it may fill the odd byte.
        if (length > 1)
            counters.nextReceive = aligned(counters.nextReceive, counters);
        segment->setSegmentAddress(decimalText(counters.nextReceive));
        counters.nextReceive = advance(counters.nextReceive, length);
    }
}

} // namespace

// Example: nextSend 3001 under RegisterAligned becomes 3002, giving a register start of 1501. A
// 5-byte send length then gives 3 words and moves the counter to 3007.
void mapAddresses(COrlaCommand& command, MappingCounters& counters, Prompt& prompt) {
    const auto& items = command.items();
    counters.nextSend = aligned(counters.nextSend, counters);
    counters.nextReceive = aligned(counters.nextReceive, counters);
    writeValue(items.exactlyAt(SendMemoryStart), counters.nextSend);
    writeValue(items.exactlyAt(ReceiveMemoryStart), counters.nextReceive);
    // The start items are written before the lengths are checked. A command with a missing length
    // item therefore still gets its addresses but does not move the counters on.
    writeDerivedItems(command);
    const COrlaItem* sendLength = items.exactlyAt(SendLengthBytes);
    const COrlaItem* receiveLength = items.exactlyAt(ReceiveLengthBytes);
    if (sendLength == nullptr) {
        prompt.message("Send data length is empty!");
        return;
    }
    if (receiveLength == nullptr) {
        prompt.message("Receive data length is empty!");
        return;
    }
    // An Advanced command's receive counter follows its segments, and its own receive length is
    // not added.
    if (command.isAdvanced())
        mapSegments(command, counters);
    else
        counters.nextReceive = advance(counters.nextReceive, valueOf(receiveLength));
    counters.nextSend = advance(counters.nextSend, valueOf(sendLength));
}

void mapCommands(COrlaNode& node, MappingCounters& counters, Prompt& prompt) {
    for (COrlaCommand* command : node.commands())
        if (command != nullptr)
            mapAddresses(*command, counters, prompt);
}

bool mapChannel(CHartbus& channel, MappingCounters& counters, Prompt& prompt) {
    for (COrlaNode* node : channel.currentNodes())
        if (node != nullptr)
            mapCommands(*node, counters, prompt);
    // The bounds check sees the counters after this channel's commands. Because the counters carry
    // over, they include every channel mapped before it.
    return channel.checkMemoryBounds(counters.nextSend, counters.nextReceive, prompt);
}

// The counters start fresh here for each run, so a second run lays out the same addresses again.
bool autoMapAddresses(CProductTarn& product, Prompt& prompt, MappingLayout layout) {
    MappingCounters counters;
    counters.layout = layout;
    if (prompt.ask(QuestionId::AutoMapAddresses, "Whether auto mapping address?", Buttons::YesNoCancel) !=
        Answer::Yes)
        return false;
    // A channel whose bounds check fails does not stop the run: later channels continue from the
    // same counters.
    for (CHartbus* channel : product.channels())
        if (channel != nullptr)
            static_cast<void>(mapChannel(*channel, counters, prompt));
    // After a Yes answer this message is shown whether or not any bounds check failed.
    prompt.message("Automatic mapping is done!");
    return true;
}

} // namespace korvan
