#pragma once

#include <string>
#include <string_view>

namespace korvan {

// One cell of a CSV (or, with '\t', a tab-separated) file that a spreadsheet program opens
// safely. A cell that is a number stays as it is, -1.5 included. Any other cell that starts
// with '=', '+', '-', '@', a tab or a carriage return would be taken for a formula: it gets a
// leading apostrophe. A cell that holds the separator, a double quote or a line break is
// quoted, its double quotes doubled.
[[nodiscard]] std::string csvCell(std::string_view text, char separator = ',');

// What a cell csvCell wrote holds, once the CSV reader has unquoted it: the apostrophe in
// front of a text that would start a formula is taken off again. Any other cell, one
// starting with an apostrophe of its own included, is returned as it is.
[[nodiscard]] std::string_view csvCellValue(std::string_view cell);

// Whether a text starts the way a spreadsheet formula does ('=', '+', '-', '@', a tab or a
// carriage return).
[[nodiscard]] bool startsLikeFormula(std::string_view text);

// Whether a cell is a plain decimal number: an optional minus, digits with at most one
// point, and an optional exponent ("-1.5", "12", "2.5e-3").
[[nodiscard]] bool isNumberCell(std::string_view text);

} // namespace korvan
