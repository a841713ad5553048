/*
 * Keeps the text of a memory area's byte cells, along with what the gateway last answered for the
 * cells the engineer edited. A read reply goes through show() and an edit through edit(). A Send
 * goes through sendBytes(), followed by sent() once it succeeded, and revert() and revertAll()
 * restore the saved values. rows_, held_ and gateway_ are parallel per-row arrays of the same
 * length, indexed by row and column 0 to 15.
 */
#include "tools/MemoryGrid.h"

#include "base/HexByteText.h"

#include <algorithm>
#include <cstdio>

namespace korvan {
namespace {

bool isUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Expects an upper-case digit as isByteCellText accepts one; callers check that first.
std::uint8_t digitValue(char c) {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

// Always two upper-case digits, with a leading zero: 10 gives "0A".
std::string byteText(std::uint8_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

} // namespace

bool isByteCellText(std::string_view text) {
    return text.size() == 2 && isUpperHexDigit(text[0]) && isUpperHexDigit(text[1]);
}

// All three arrays start with area.rows empty rows and no cell held.
MemoryGrid::MemoryGrid(MemoryArea area)
    : area_(area), rows_(area.rows), held_(area.rows), gateway_(area.rows) {}

std::string MemoryGrid::rowAddressText(std::size_t row) const {
    char text[16];
    // %4.4d pads to at least four digits: row 1 of the input area gives "0016", row 0 of the
    // output area "3000".
    std::snprintf(text, sizeof text, "%4.4d", static_cast<int>(area_.firstAddress + memoryRowBytes * row));
    return text;
}

const std::string& MemoryGrid::cell(std::size_t row, std::size_t column) const {
    // A static empty string, so the reference answered for a cell outside the grid stays valid.
    static const std::string none;
    if (row >= rows_.size() || column >= memoryRowBytes)
        return none;
    return rows_[row][column];
}

bool MemoryGrid::beyondArea(std::size_t row, std::size_t column) const {
    // In the input area (first 0, 188 rows, last 2999) row 187 starts at 2992, so its columns 8 to
    // 15 lie beyond the area.
    return area_.firstAddress + memoryRowBytes * row + column > area_.lastAddress;
}

void MemoryGrid::clear() {
    for (MemoryRow& row : rows_)
        row.fill({});
    letGo();
}

std::size_t MemoryGrid::blockRow(std::size_t topRow) const {
    // With 188 rows and memoryBlockRows of four, the block's top row is at most 184; a grid with
    // no more rows than a block always starts at 0.
    const std::size_t last = rows_.size() > memoryBlockRows ? rows_.size() - memoryBlockRows : 0;
    return std::min(topRow, last);
}

std::uint16_t MemoryGrid::blockAddress(std::size_t topRow) const {
    return static_cast<std::uint16_t>(area_.firstAddress + memoryRowBytes * blockRow(topRow));
}

std::pair<std::size_t, std::size_t> MemoryGrid::show(const MemoryBlock& block) {
    // A reply below the area changes nothing and answers an empty range.
    if (block.address < area_.firstAddress)
        return {0, 0};
    // For the output area, a reply at 3064 starts at row 4.
    const std::size_t first = (block.address - area_.firstAddress) / memoryRowBytes;
    std::size_t end = first;
    for (std::size_t i = 0; i < block.data.size(); ++i) {
        const std::size_t row = first + i / memoryRowBytes;
        const std::size_t column = i % memoryRowBytes;
        if (row >= rows_.size() || beyondArea(row, column))
            break;
        // A held cell keeps its typed text, and the gateway's byte is stored underneath for
        // revert; such a cell does not widen the changed range.
        if (held_[row][column]) {
            gateway_[row][column] = byteText(block.data[i]);
            continue;
        }
        rows_[row][column] = byteText(block.data[i]);
        end = row + 1;
    }
    return {first, end};
}

bool MemoryGrid::edit(std::size_t row, std::size_t column, std::string_view text) {
    const std::string upper = upperCased(text);
    if (row >= rows_.size() || column >= memoryRowBytes || beyondArea(row, column) || !isByteCellText(upper))
        return false;
    // Only the first edit of a cell saves its text, so a revert after several edits returns to the
    // text the cell had before the first one: "1A" edited to "2b" and then to "3C" reverts to
    // "1A".
    if (!held_[row][column])
        gateway_[row][column] = rows_[row][column];
    held_[row][column] = true;
    rows_[row][column] = upper;
    return true;
}

Bytes MemoryGrid::sendBytes(std::size_t topRow) const {
    Bytes bytes;
    bytes.reserve(memoryBlock);
    const std::size_t first = blockRow(topRow);
    for (std::size_t i = 0; i < memoryBlock; ++i) {
        // cell() answers empty outside the grid, and edit, show and setRows keep the cells beyond
        // the area empty, so such cells are sent as 0.
        const std::string& text = cell(first + i / memoryRowBytes, i % memoryRowBytes);
        bytes.push_back(isByteCellText(text)
                            ? static_cast<std::uint8_t>(digitValue(text[0]) << 4 | digitValue(text[1]))
                            : std::uint8_t{0});
    }
    return bytes;
}

void MemoryGrid::setRows(const std::vector<MemoryRow>& rows) {
    // clear() first empties every cell and lets go of held ones, so rows past the loaded count
    // stay empty.
    clear();
    std::copy_n(rows.begin(), std::min(rows.size(), rows_.size()), rows_.begin());
    for (std::size_t row = 0; row < rows_.size(); ++row)
        for (std::size_t column = 0; column < memoryRowBytes; ++column)
            if (beyondArea(row, column))
                rows_[row][column].clear();
}

bool MemoryGrid::held(std::size_t row, std::size_t column) const {
    return row < held_.size() && column < memoryRowBytes && held_[row][column];
}

bool MemoryGrid::anyHeld() const {
    return std::any_of(held_.begin(), held_.end(), [](const auto& row) { return row.any(); });
}

bool MemoryGrid::revert(std::size_t row, std::size_t column) {
    if (!held(row, column))
        return false;
    rows_[row][column] = gateway_[row][column];
    held_[row][column] = false;
    return true;
}

std::pair<std::size_t, std::size_t> MemoryGrid::revertAll() {
    std::size_t first = rows_.size();
    std::size_t end = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        // Rows with no held cell are skipped and do not widen the range; when no cell is held the
        // answer is {0, 0}.
        if (held_[row].none())
            continue;
        for (std::size_t column = 0; column < memoryRowBytes; ++column)
            revert(row, column);
        first = std::min(first, row);
        end = row + 1;
    }
    return first < end ? std::make_pair(first, end) : std::make_pair(std::size_t{0}, std::size_t{0});
}

void MemoryGrid::sent(std::uint16_t address, std::span<const std::uint8_t> data) {
    if (address < area_.firstAddress)
        return;
    const std::size_t first = (address - area_.firstAddress) / memoryRowBytes;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t row = first + i / memoryRowBytes;
        const std::size_t column = i % memoryRowBytes;
        if (row >= rows_.size())
            break;
        // A cell is let go only if it still shows the byte that was sent, so an edit made after
        // sendBytes stays held.
        if (held_[row][column] && rows_[row][column] == byteText(data[i])) {
            held_[row][column] = false;
            gateway_[row][column] = rows_[row][column];
        }
    }
}

void MemoryGrid::letGo() {
    // Resets the held bits and forgets the gateway values saved under them.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        held_[row].reset();
        gateway_[row].fill({});
    }
}

} // namespace korvan
