// The memory display's ".data" files. Byte 0 picks the grid (bit 0: the input area, whose
// last row is half past its end; else the output area), and the byte 2 or 3 makes the file an
// oversize one; then one slice of edits typed into the grid before the load (row, column, two
// characters each) and one slice of a read reply shown in it; the rest is the file. Besides
// the sanitizers' findings it fails when a refused file changes the grid or says nothing,
// when a loaded grid saved and loaded again is not the same byte for byte, or when any cell
// past the area's last address is ever filled.
#include "os/FileSystem.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"
#include "support/QuietPrompt.h"
#include "support/WorkFolder.h"
#include "tools/MemoryDataFile.h"
#include "tools/MemoryGrid.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvan::fuzz {
namespace {

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void expectInsideArea(const MemoryGrid& grid, std::string_view when) {
    for (std::size_t row = 0; row < grid.rowCount(); ++row)
        for (std::size_t column = 0; column < memoryRowBytes; ++column) {
            const std::string& cell = grid.cell(row, column);
            if (!cell.empty() && grid.beyondArea(row, column))
                fail("no cell past the area's last address is filled", std::string(when));
            if (!cell.empty() && !isByteCellText(cell))
                fail("a cell is empty or two upper-case hexadecimal digits", cell);
        }
}

// The edits an engineer types before loading: each is a row, a column and two characters.
void typeEdits(MemoryGrid& grid, std::span<const std::uint8_t> edits) {
    for (std::size_t at = 0; at + 4 <= edits.size(); at += 4) {
        const std::size_t row = edits[at] * 2u % (grid.rowCount() + 1);
        const std::size_t column = edits[at + 1] % (memoryRowBytes + 1);
        const std::string before = grid.cell(row, column);
        const bool taken = grid.edit(row, column, asText(edits.subspan(at + 2, 2)));
        if (taken && grid.beyondArea(row, column))
            fail("an edit past the area's last address is refused");
        if (!taken && grid.cell(row, column) != before)
            fail("a refused edit leaves the cell");
    }
}

MemoryBlock readReply(const MemoryGrid& grid, std::span<const std::uint8_t> reply) {
    MemoryBlock block;
    if (reply.size() < 2)
        return block;
    // An address in or around the area, as the exchange's reply gives it.
    block.address = static_cast<std::uint16_t>(grid.area().firstAddress + (reply[0] << 8 | reply[1]) % 3100);
    block.data.assign(reply.begin() + 2, reply.end());
    return block;
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvan;
    using namespace korvan::fuzz;
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const MemoryArea area = (flags & 1) != 0 ? inputMemoryArea : outputMemoryArea;
    MemoryGrid grid(area);
    typeEdits(grid, input.slice().bytes);
    grid.show(readReply(grid, input.slice().bytes));
    expectInsideArea(grid, "after the edits and the reply");

    std::string file(asText(input.rest()));
    // Past the reader's limit: refused as a whole, however good its lines.
    const bool oversize = flags >> 1 == 1;
    if (oversize)
        while (file.size() <= 1024 * 1024)
            file += "NO NO NO NO NO NO NO NO NO NO NO NO NO NO NO NO \r\r\n";
    const WorkFolder& folder = WorkFolder::instance();
    const std::string path = folder.file("grid.data");
    writeWholeFile(path, file);

    const MemoryDataParse parse = parseMemoryData(file, grid.rowCount());
    bool pastTheArea = false;
    for (std::size_t row = 0; row < parse.rows.size(); ++row)
        for (std::size_t column = 0; column < memoryRowBytes; ++column)
            pastTheArea = pastTheArea || (!parse.rows[row][column].empty() && grid.beyondArea(row, column));
    const bool refusable = !parse.error.empty() || pastTheArea || oversize;

    const MemoryGrid before = grid;
    QuietPrompt prompt;
    if (!loadMemoryData(path, grid, prompt)) {
        expect(grid.rows() == before.rows(), "a refused file leaves the grid unchanged");
        expect(prompt.messages == 1, "a refused file says why, once");
        expect(refusable, "only a file the parser refuses, an oversize one or one past the area is refused");
        return 0;
    }
    expect(!refusable, "a file the parser refuses, an oversize one or one past the area is refused");
    expect(prompt.messages == 0, "a loaded file says nothing");
    expectInsideArea(grid, "after the load");
    // What was read is what the file says, cell by cell.
    for (std::size_t row = 0; row < grid.rowCount(); ++row)
        for (std::size_t column = 0; column < memoryRowBytes; ++column)
            expect(grid.cell(row, column) ==
                       (row < parse.rows.size() ? parse.rows[row][column] : std::string()),
                   "every cell holds what its field says");

    // Saved and loaded again, the same grid; saved again, the same bytes.
    const std::string saved = folder.file("saved.data");
    expect(saveMemoryData(saved, grid, prompt), "a loaded grid can be saved");
    const std::string first = os::readWholeFile(saved, 1024 * 1024).bytes;
    if (first != memoryDataText(grid))
        failDifferent("the file saved is the grid's text", memoryDataText(grid), first);
    MemoryGrid again(area);
    expect(loadMemoryData(saved, again, prompt), "a saved grid loads again");
    if (again.rows() != grid.rows())
        failDifferent("a grid saved and loaded again is the same", first, memoryDataText(again));
    expect(saveMemoryData(saved, again, prompt), "a reloaded grid can be saved");
    const std::string second = os::readWholeFile(saved, 1024 * 1024).bytes;
    if (second != first)
        failDifferent("a grid saved twice is the same byte for byte", first, second);
    return 0;
}
