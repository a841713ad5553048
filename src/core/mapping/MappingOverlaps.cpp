/*
 * Finds pairs of commands whose ranges of one memory overlap and words each pair for the engineer.
 * collectLabelled gathers every command's ranges through collectCommandMapping, labelling each one
 * with channel, node and command names. find sorts each memory's ranges by start and judges
 * candidate pairs with rangesOverlapPairwise. Send memory is scanned before receive memory, and
 * both fill one MappingOverlaps, so the listing limit and `leftOut` are shared across the two.
 */
#include "mapping/MappingOverlaps.h"

#include "mapping/ConflictCheck.h"
#include "mapping/MappingCollector.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korvan {
namespace {

// `command` lets a caller find the command behind an overlap; `owner` is its label in the text.
struct LabelledRange {
    const COrlaCommand* command = nullptr;
    std::string owner;
    MemoryRange range;
};

std::string rangeText(const MemoryRange& range) {
    // A zero or negative length would make start-end run backwards, so {3000, 0} reads "3000
    // (length 0)".
    if (range.length <= 0)
        return std::to_string(range.start) + " (length " + std::to_string(range.length) + ")";
    // The end is computed in long long so that start + length cannot overflow int: {3000, 7} reads
    // "3000-3006".
    return std::to_string(range.start) + "-" +
           std::to_string(static_cast<long long>(range.start) + range.length - 1);
}

void collectLabelled(const CProductTarn& product, std::vector<LabelledRange>& send,
                     std::vector<LabelledRange>& receive) {
    for (const CHartbus* channel : product.channels()) {
        for (const COrlaNode* node : channel->currentNodes()) {
            for (const COrlaCommand* command : node->commands()) {
                MappingLists lists;
                collectCommandMapping(*command, lists);
                const std::string owner =
                    channel->busName() + " " + node->nodeName() + " " + command->commandName();
                for (const MemoryRange& range : lists.send)
                    send.push_back({command, owner, range});
                // Advanced commands, and any command with more than one receive range, get a
                // segment number; an Advanced command with one segment still reads "segment 1".
                for (std::size_t i = 0; i < lists.receive.size(); ++i)
                    receive.push_back({command,
                                       lists.receive.size() > 1 || command->isAdvanced()
                                           ? owner + " segment " + std::to_string(i + 1)
                                           : owner,
                                       lists.receive[i]});
            }
        }
    }
}

// Sorted by start, a range can only overlap those after it that start before its end (or at
// its start); each such pair is judged by the pre-check's own rule.
void find(MappingOverlap::Memory memory, std::vector<LabelledRange> ranges, std::size_t limit,
          MappingOverlaps& found) {
    const char* const memoryName = memory == MappingOverlap::Memory::Send ? "send" : "receive";
    // The sort is stable, so ranges with equal starts keep channel, node and command order in the
    // report.
    std::stable_sort(ranges.begin(), ranges.end(), [](const LabelledRange& a, const LabelledRange& b) {
        return a.range.start < b.range.start;
    });
    // Once `leftOut` reaches countLimit (1000), both loops stop here, and the receive scan after
    // the send scan does no work.
    const auto counting = [&found] { return found.leftOut < MappingOverlaps::countLimit; };
    for (std::size_t i = 0; i < ranges.size() && counting(); ++i) {
        const MemoryRange& first = ranges[i].range;
        // The exclusive end, but never less than start + 1, so a zero- or negative-length range at
        // 3000 still meets others that start at 3000.
        const std::int64_t reach =
            std::max<std::int64_t>(static_cast<std::int64_t>(first.start) + first.length,
                                   static_cast<std::int64_t>(first.start) + 1);
        for (std::size_t j = i + 1; j < ranges.size() && ranges[j].range.start < reach && counting(); ++j) {
            const std::array pair{first, ranges[j].range};
            // Starting before `reach` only makes a candidate; the pair must still overlap by the
            // pre-check's rule.
            if (!rangesOverlapPairwise(pair))
                continue;
            // Once `listed` holds `limit` entries, further overlaps are only counted; with a limit
            // of 0, every overlap is counted.
            if (found.listed.size() >= limit) {
                ++found.leftOut;
                continue;
            }
            // `first` is the earlier-starting range, so each line names the lower address first.
            found.listed.push_back({memory, ranges[i].command, ranges[j].command, first, ranges[j].range,
                                    std::string(memoryName) + " memory " + rangeText(first) + " of " +
                                        ranges[i].owner + " overlaps " + rangeText(ranges[j].range) + " of " +
                                        ranges[j].owner});
        }
    }
}

} // namespace

MappingOverlaps findMappingOverlaps(const CProductTarn& product, std::size_t limit) {
    std::vector<LabelledRange> send;
    std::vector<LabelledRange> receive;
    collectLabelled(product, send, receive);
    MappingOverlaps found;
    // Each memory's ranges are moved in because find sorts its own copy.
    find(MappingOverlap::Memory::Send, std::move(send), limit, found);
    find(MappingOverlap::Memory::Receive, std::move(receive), limit, found);
    return found;
}

} // namespace korvan
