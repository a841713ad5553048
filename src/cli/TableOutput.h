#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace korvan::cli {

// Rows of cells, the first row the header.
using Table = std::vector<std::vector<std::string>>;

// Columns padded to their widest cell, two blanks apart, no trailing blanks.
void printAligned(const Table& table, std::ostream& out);

// Quoted where a spreadsheet needs it, rows ended with CR LF.
[[nodiscard]] std::string csvText(const Table& table);

} // namespace korvan::cli
