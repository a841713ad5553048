#pragma once

#include "model/ModelForward.h"

namespace korvan {

class Prompt;

// How the commands are packed into the memories.
enum class MappingLayout {
    // One after another with no gaps: an odd length makes the next command start at an odd
    // address, so a float can straddle two registers.
    Packed,
    // The same order, but every command's send and receive data and every Advanced segment
    // longer than one byte start on an even address, i.e. on a register boundary, at the
    // cost of a spare byte after odd lengths.
    RegisterAligned,
};

// The running addresses of one automatic mapping run, shared by all channels.
struct MappingCounters {
    int nextSend = 3000;
    int nextReceive = 0;
    MappingLayout layout = MappingLayout::Packed;
};

// Tool / Auto Mapping: asks "Whether auto mapping address?" and, on Yes only, lays out every
// command of every HART channel one after another in both memories, then reports
// "Automatic mapping is done!". Answers whether the mapping ran. The caller first takes the
// view back to its first layout so that no edit is pending; the dirty flag is not set.
bool autoMapAddresses(CProductTarn& product, Prompt& prompt, MappingLayout layout = MappingLayout::Packed);

// Channel mapping: every node of the current network mode, then the overflow checks on the
// running counters. False after an overflow message.
bool mapChannel(CHartbus& channel, MappingCounters& counters, Prompt& prompt);

// Command mapping of every command of the node in list order.
void mapCommands(COrlaNode& node, MappingCounters& counters, Prompt& prompt);

// Command mapping: writes the counters as the command's start addresses with their register
// starts and word lengths, then moves the counters on by its data. With the packed layout an
// odd length makes the next command start at an odd address.
void mapAddresses(COrlaCommand& command, MappingCounters& counters, Prompt& prompt);

} // namespace korvan
