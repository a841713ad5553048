#pragma once

#include "mapping/MemoryRange.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korvan {

class COrlaCommand;
class CProductTarn;

// One overlap behind "Memory mapping has conflicts!": the two commands whose ranges of one
// memory overlap by the download pre-check's own rule, and the line that names them, e.g.
// "send memory 3000-3006 of Channel1 Node(0) Command ID48 overlaps 3000-3006 of Channel2
// Node(0) Command ID48".
struct MappingOverlap {
    enum class Memory { Send, Receive };
    Memory memory = Memory::Send;
    const COrlaCommand* first = nullptr;
    const COrlaCommand* second = nullptr;
    MemoryRange firstRange;
    MemoryRange secondRange;
    std::string text;
};

struct MappingOverlaps {
    // At most the limit asked for, send memory first, each memory by start address.
    std::vector<MappingOverlap> listed;
    // How many more were found; counting stops at `countLimit`.
    std::size_t leftOut = 0;
    static constexpr std::size_t countLimit = 1000;
};

[[nodiscard]] MappingOverlaps findMappingOverlaps(const CProductTarn& product, std::size_t limit);

} // namespace korvan
