/*
 * Renders a Table of string cells in two ways. printAligned first finds each column's widest cell
 * over all rows, then pads every cell but a row's last to that width plus two blanks. csvText
 * joins the cells with commas, quotes any cell holding a comma, quote, CR or LF, doubles the
 * quotes inside it, and ends each row with CR LF.
 */
#include "TableOutput.h"

#include <algorithm>
#include <ostream>

namespace korvan::cli {

void printAligned(const Table& table, std::ostream& out) {
    std::vector<std::size_t> widths(table.front().size(), 0);
    for (const auto& row : table)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    for (const auto& row : table) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size())
                line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        // Trimming removes the padding left before empty trailing cells, so a row never ends in
        // blanks.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

std::string csvText(const Table& table) {
    std::string text;
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string& cell = row[c];
            if (c > 0)
                text += ',';
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                text += cell;
                continue;
            }
            text += '"';
            for (const char ch : cell)
                text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            text += '"';
        }
        text += "\r\n";
    }
    return text;
}

} // namespace korvan::cli
