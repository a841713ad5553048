#pragma once

#include "mapping/MemoryRange.h"
#include "model/CHartbus.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"

namespace korvan {

class COrlaCommand;

// The commands one HART channel polls, in order: the nodes of its current network mode and
// their commands; `visit(node, command)` sees each one.
template <class Visit> void forEachPolledCommand(const CHartbus& channel, Visit&& visit) {
    for (const COrlaNode* node : channel.currentNodes()) {
        if (node == nullptr)
            continue;
        for (const COrlaCommand* command : node->commands())
            if (command != nullptr)
                visit(*node, *command);
    }
}

// The commands the gateway polls and maps, in order: those of every HART channel;
// `visit(channel, node, command)` sees each one.
template <class Visit> void forEachMappedCommand(const CProductTarn& product, Visit&& visit) {
    for (const CHartbus* channel : product.channels())
        if (channel != nullptr)
            forEachPolledCommand(*channel, [&](const COrlaNode& node, const COrlaCommand& command) {
                visit(*channel, node, command);
            });
}

// The collecting run of the mapping traversal: for every HART channel, the nodes of its
// current network mode and their commands in order, nothing is written; each command with
// items 2, 4, 6 and 8 gives its send pair, and its receive pair (Basic) or one pair per
// segment (Advanced).
[[nodiscard]] MappingLists collectMappings(const CProductTarn& product);

// One command's part of the collecting run.
void collectCommandMapping(const COrlaCommand& command, MappingLists& lists);

} // namespace korvan
