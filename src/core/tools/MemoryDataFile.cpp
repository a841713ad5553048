/*
 * Saves a memory grid as text and loads such text back into it. Each row becomes one line of 16
 * fields, each either two upper-case hexadecimal digits or NO for an empty cell. Every field is
 * followed by a space, and each line ends in \r\r\n. Loading reads the whole file, parses it
 * against the grid's row count and rejects bytes past the area's last address. Only then does it
 * replace the grid's rows, so any error leaves the grid unchanged.
 */
#include "tools/MemoryDataFile.h"

#include "base/Decimal.h"
#include "base/HexByteText.h"
#include "base/Prompt.h"
#include "os/FileSystem.h"

namespace korvan {
namespace {

constexpr std::string_view emptyField = "NO";
// Parsing splits lines at '\n' only, so the two '\r' stay at each line's end, and readLine accepts
// them after the last field.
constexpr std::string_view lineEnd = "\r\r\n";
// Far above the 188 lines of 51 bytes a grid's file holds.
constexpr std::size_t largestFile = 1024 * 1024;

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string lineError(std::size_t line, std::string_view what) {
    return "Line " + decimalText(static_cast<int>(line)) + " " + std::string(what);
}

// One line's fields; the error names what is wrong with it.
std::string readLine(std::string_view line, std::size_t number, MemoryRow& row) {
    std::size_t column = 0;
    std::size_t start = 0;
    // Each space ends a field: "0A NO \r\r" gives two fields and a remainder of carriage returns.
    // Two spaces in a row give an empty field, which is rejected.
    for (std::size_t space = line.find(' '); space != std::string_view::npos;
         start = space + 1, space = line.find(' ', start)) {
        // Fields are upper-cased first, so "no" gives an empty cell and "0a" is stored as "0A".
        const std::string field = upperCased(line.substr(start, space - start));
        // The check runs before storing, so a 17th field is the error; a line with fewer fields
        // leaves the remaining cells empty.
        if (column == memoryRowBytes)
            return lineError(number, "holds more than 16 bytes.");
        if (field == emptyField)
            row[column].clear();
        else if (isByteCellText(field))
            row[column] = field;
        else
            return lineError(number, "holds \"" + std::string(line.substr(start, space - start)) +
                                         "\", which is neither a byte of two hexadecimal digits nor NO.");
        ++column;
    }
    // After the last space only carriage returns may remain, so a blank line "\r\r" reads as an
    // all-empty row.
    if (line.substr(start).find_first_not_of('\r') != std::string_view::npos)
        return lineError(number, "ends in \"" + std::string(line.substr(start)) +
                                     "\" without the space that follows every byte.");
    return {};
}

// A byte the file gives a cell past the area's last address, which the grid never fills:
// the file is not this grid's.
std::string byteBeyondArea(const std::vector<MemoryRow>& rows, const MemoryGrid& grid) {
    // Row and column numbers in the message are 1-based.
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t column = 0; column < memoryRowBytes; ++column)
            if (!rows[row][column].empty() && grid.beyondArea(row, column))
                return lineError(row + 1, "holds a byte in column " +
                                              decimalText(static_cast<int>(column + 1)) +
                                              ", past the last address " +
                                              decimalText(grid.area().lastAddress) + " of the grid.");
    return {};
}

} // namespace

std::string memoryDataText(const MemoryGrid& grid) {
    std::string text;
    // Each row takes 16 × 3 characters for the cells plus 3 for the line end.
    text.reserve(grid.rowCount() * (memoryRowBytes * 3 + lineEnd.size()));
    for (const MemoryRow& row : grid.rows()) {
        for (const std::string& cell : row) {
            text += cell.empty() ? emptyField : std::string_view(cell);
            text += ' ';
        }
        text += lineEnd;
    }
    return text;
}

MemoryDataParse parseMemoryData(std::string_view text, std::size_t rowLimit) {
    MemoryDataParse parse;
    std::size_t start = 0;
    // A final line without '\n' is still read, while text ending in '\n' adds no empty line after
    // it.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        // This is checked before the line is read, so exactly rowLimit lines pass and one more
        // fails.
        if (parse.rows.size() == rowLimit) {
            parse.error = "The file holds more than " + decimalText(static_cast<int>(rowLimit)) +
                          " lines, more than the grid has rows.";
            break;
        }
        MemoryRow row;
        parse.error = readLine(line, parse.rows.size() + 1, row);
        if (!parse.error.empty())
            break;
        parse.rows.push_back(std::move(row));
    }
    // On error no partial rows are answered.
    if (!parse.error.empty())
        parse.rows.clear();
    return parse;
}

bool saveMemoryData(const std::string& path, const MemoryGrid& grid, Prompt& prompt) {
    // An empty reason means the file was written.
    const std::string reason = os::replaceFileAtomically(path, memoryDataText(grid));
    if (reason.empty())
        return true;
    prompt.message("The memory data could not be saved to " + quoted(path) + ": " + reason);
    return false;
}

bool loadMemoryData(const std::string& path, MemoryGrid& grid, Prompt& prompt) {
    // Every failure below returns before setRows, so the grid keeps its rows and its held cells.
    const os::FileContents contents = os::readWholeFile(path, largestFile);
    if (!contents.error.empty()) {
        prompt.message("The file " + quoted(path) + " could not be read: " + contents.error +
                       "\r\nThe grid is unchanged.");
        return false;
    }
    const MemoryDataParse parse = parseMemoryData(contents.bytes, grid.rowCount());
    if (!parse.error.empty()) {
        prompt.message("The file " + quoted(path) + " is not memory data of this grid. " + parse.error +
                       "\r\nThe grid is unchanged.");
        return false;
    }
    if (const std::string beyond = byteBeyondArea(parse.rows, grid); !beyond.empty()) {
        prompt.message("The file " + quoted(path) + " is not memory data of this grid. " + beyond +
                       "\r\nThe grid is unchanged.");
        return false;
    }
    // setRows also lets go of every held cell.
    grid.setRows(parse.rows);
    return true;
}

} // namespace korvan
