#pragma once

#include "mapping/RegisterMap.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct ChannelBudget;

// How old a value can be when the PLC reads it: its channel's worst round, or, when no round
// repeats its command, the reason instead of a figure.
struct ValueAge {
    std::optional<double> worstMs;
    std::string text;
};

// The worst-case age of every value of the map, from the budgets of its channels.
[[nodiscard]] std::vector<ValueAge> valueAges(const RegisterMap& map,
                                              const std::vector<ChannelBudget>& budgets);

// The register map as text cells, the same for the printed table, the files and the window.
struct MapTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // The columns that hold whole numbers: JSON writes them as numbers.
    std::vector<std::size_t> numberColumns;
    // Per row, the warnings (indices into RegisterMap::warnings) that concern it.
    std::vector<std::vector<std::size_t>> rowWarnings;
};

// The columns of the tag list, with "Worst age" last when `withAge`, and one cell of a
// value's row; `age` is the value's age, nothing without the age column.
[[nodiscard]] std::vector<std::string> valueHeader(bool withAge);
[[nodiscard]] std::string valueCell(const RegisterMapValue& value, std::size_t column, const ValueAge* age);
// The columns of the raw view, and one cell of a register's row.
[[nodiscard]] std::vector<std::string> registerHeader();
[[nodiscard]] std::string registerCell(const RegisterMap& map, const RegisterMapRow& row, std::size_t column);
// The value's first register as PLC programmers address it: holding register 40001 + n,
// and for receive memory the input-register form 30001 + n in parentheses ("40011 (30011)");
// "-" for a register no such address reaches.
[[nodiscard]] std::string plcAddress(const RegisterMapValue& value);
// The columns that hold whole numbers.
[[nodiscard]] std::vector<std::size_t> valueNumberColumns();
[[nodiscard]] std::vector<std::size_t> registerNumberColumns();

// The tag list, one row per value; with `ages` (one per value) a last column "Worst age".
[[nodiscard]] MapTable valueTable(const RegisterMap& map, const std::vector<ValueAge>* ages = nullptr);
// The raw view, one row per used register.
[[nodiscard]] MapTable registerTable(const RegisterMap& map);

// Columns padded to their widest cell, two spaces apart, trailing blanks cut.
[[nodiscard]] std::string alignedText(const MapTable& table);
// A row matches when any cell contains `filter`, letters compared regardless of case; an
// empty filter matches every row.
[[nodiscard]] bool rowMatches(const std::vector<std::string>& cells, std::string_view filter);
// Sorts cells that start with a number by that number ("9" before "10", "12-13" as 12,
// "95 ms" as 95) ahead of texts, and texts regardless of case: <0, 0 or >0.
[[nodiscard]] int compareCells(std::string_view a, std::string_view b);

} // namespace korvan
