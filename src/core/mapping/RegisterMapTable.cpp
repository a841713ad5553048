/*
 * Turns a built RegisterMap into rows of text cells and writes them out as aligned text, CSV or
 * JSON. valueTable and registerTable fill a MapTable by asking valueCell or registerCell for each
 * header column, so each header's order and its cell switch must stay in step. rowWarnings keeps
 * each row's warning indices beside its cells. valueAges pairs every value with its channel's
 * budget before valueTable adds the age column. writeMapFile picks the format from the file name,
 * and rowMatches and compareCells filter and sort the same cells.
 */
#include "mapping/RegisterMapTable.h"

#include "base/CsvCell.h"
#include "base/Utf8Text.h"
#include "mapping/ChannelBudget.h"
#include "mapping/GatewayCapacity.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/CommandItems.h"
#include "os/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace korvan {
namespace {

// A memory byte with several uses lists them all, " | " between each, which is how a conflicting
// byte shows; a byte with no use reads "-".
std::string joinUses(const RegisterMap& map, std::span<const RegisterByteUse> uses) {
    std::string text;
    for (const RegisterByteUse& use : uses)
        text += (text.empty() ? "" : " | ") + byteUseText(map, use);
    return text.empty() ? "-" : text;
}

// The tag list's fixed columns, 0 to 13; index 14 is therefore the "Worst age" column that
// valueHeader appends, and both must change together.
constexpr std::size_t valueColumns = 14;

// The largest register the five- and six-digit PLC address forms reach.
constexpr int lastPlcRegister = 65535;

char lower(char ch) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

// Short texts are rejected first so that stepping back end.size() bytes from text.end() stays
// inside the text.
bool endsWithNoCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return lower(a) == lower(b); });
}

// Whether a cell can be written into JSON as it is: an optional minus and digits, without a
// leading zero.
bool isJsonInteger(std::string_view cell) {
    // Only one minus is stripped, so "-" alone leaves an empty cell and is rejected.
    if (cell.starts_with('-'))
        cell.remove_prefix(1);
    // JSON forbids leading zeros, so "012" stays quoted while "0" and "-0" pass.
    if (cell.empty() || (cell.size() > 1 && cell.front() == '0'))
        return false;
    return std::all_of(cell.begin(), cell.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The number a cell starts with, when it starts with one.
std::optional<double> leadingNumber(std::string_view cell) {
    // A digit must come first, so "-5", ".5" and "+1" count as text; from_chars then takes the
    // longest numeric prefix, giving 12 for "12-13" and 95 for "95 ms".
    if (cell.empty() || std::isdigit(static_cast<unsigned char>(cell.front())) == 0)
        return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), number);
    // An out-of-range parse also lands here, so such a cell sorts as text.
    if (error != std::errc() || end == cell.data())
        return std::nullopt;
    return number;
}

} // namespace

std::string plcAddress(const RegisterMapValue& value) {
    const int n = value.firstRegister;
    // A value without bytes, or a first register outside 0 to 65535, has no PLC address.
    if (value.length <= 0 || n < 0 || n > lastPlcRegister)
        return "-";
    // Five digits while they suffice (40001-49999), else the six-digit form (400001-465536).
    const auto form = [n](int kind) {
        // For n = 10: 4 * 10000 + 1 + 10 = 40011; for n = 9999, past the five-digit range: 4 *
        // 100000 + 1 + 9999 = 410000.
        return std::to_string(n <= 9998 ? kind * 10000 + 1 + n : kind * 100000 + 1 + n);
    };
    // The PLC writes send memory through holding registers only; it reads receive memory with
    // function code 3 or 4, which the gateway both answer.
    if (value.memory == RegisterMapValue::Memory::Send)
        return form(4);
    // Receive memory shows both forms, for example "40011 (30011)".
    return form(4) + " (" + form(3) + ")";
}

// Yields exactly one age per value, in the map's value order, so valueTable can pair them by
// position. A value's channel is matched by name against the first budget with that name; with no
// budget, or one not estimated, the age is "-".
std::vector<ValueAge> valueAges(const RegisterMap& map, const std::vector<ChannelBudget>& budgets) {
    std::vector<ValueAge> ages;
    ages.reserve(map.values.size());
    for (const RegisterMapValue& value : map.values) {
        const auto budget = std::find_if(budgets.begin(), budgets.end(),
                                         [&](const ChannelBudget& b) { return b.channel == value.channel; });
        // A value with no command, or a command without an OutputMode item, gets an empty output
        // text, which is not "Polling", so it counts as not polled.
        const COrlaItem* mode =
            value.command != nullptr ? value.command->items().exactlyAt(command_item::OutputMode) : nullptr;
        const std::string output = mode != nullptr ? mode->value() : std::string();
        if (budget == budgets.end())
            ages.push_back({std::nullopt, "-"});
        else if (!budget->estimated)
            ages.push_back({std::nullopt, "-"});
        else if (!budget->polling)
            ages.push_back({std::nullopt, "not polled (Polling is disabled)"});
        else if (output != "Polling")
            ages.push_back({std::nullopt, "not polled (" + output + ")"});
        else
            ages.push_back({budget->worstMs, wholeMilliseconds(budget->worstMs) + " ms"});
    }
    return ages;
}

// The order here is the column numbering valueCell switches on.
std::vector<std::string> valueHeader(bool withAge) {
    std::vector<std::string> header{"Channel", "Node",   "Command", "Name",       "Field",
                                    "Bytes",   "Memory", "Length",  "Register",   "Registers",
                                    "Type",    "Order",  "Unit",    "PLC Address"};
    if (withAge)
        header.emplace_back("Worst age");
    return header;
}

// Send values have no catalogue field, so column 4 reads "Request data"; an unknown column, or the
// age column without an age, gives an empty cell.
std::string valueCell(const RegisterMapValue& value, std::size_t column, const ValueAge* age) {
    switch (column) {
    case 0:
        return value.channel;
    case 1:
        return std::to_string(value.nodeAddress);
    case 2:
        return std::to_string(value.commandNumber);
    case 3:
        return std::string(value.commandName);
    case 4:
        return value.memory == RegisterMapValue::Memory::Send ? "Request data" : std::string(value.field);
    case 5:
        return value.byteRange;
    case 6:
        return std::to_string(value.address);
    case 7:
        return std::to_string(value.length);
    case 8:
        return std::to_string(value.firstRegister);
    case 9:
        return std::to_string(value.registerCount);
    case 10:
        return std::string(value.dataType);
    case 11:
        return value.byteOrder;
    case 12:
        return value.unit;
    case 13:
        return plcAddress(value);
    // This column exists only when valueHeader was asked for it.
    case valueColumns:
        return age != nullptr ? age->text : std::string();
    default:
        return {};
    }
}

std::vector<std::string> registerHeader() {
    return {"Register", "Memory", "High byte", "Low byte", "Conflict"};
}

// Column 1 names the register's two memory bytes: highAddress 20 gives "20-21"; columns 2 and 3
// list the uses of the high and the low byte.
std::string registerCell(const RegisterMap& map, const RegisterMapRow& row, std::size_t column) {
    switch (column) {
    case 0:
        return std::to_string(row.number);
    case 1:
        return std::to_string(row.highAddress) + "-" + std::to_string(row.highAddress + 1);
    case 2:
        return joinUses(map, row.bytes[0]);
    case 3:
        return joinUses(map, row.bytes[1]);
    case 4:
        return row.conflict ? "conflict" : "";
    default:
        return {};
    }
}

// Node, Command, Memory, Length, Register and Registers by their valueHeader positions; jsonText
// writes them bare only when the cell is a JSON integer.
std::vector<std::size_t> valueNumberColumns() {
    return {1, 2, 6, 7, 8, 9};
}

std::vector<std::size_t> registerNumberColumns() {
    return {0};
}

// Without `ages` the age column is left out; when `ages` is shorter than the values, the values
// past its end get "-".
MapTable valueTable(const RegisterMap& map, const std::vector<ValueAge>* ages) {
    MapTable table;
    table.header = valueHeader(ages != nullptr);
    table.numberColumns = valueNumberColumns();
    // Static so the pointer handed to valueCell stays valid for every row.
    static const ValueAge unknown{std::nullopt, "-"};
    for (std::size_t v = 0; v < map.values.size(); ++v) {
        const RegisterMapValue& value = map.values[v];
        const ValueAge* age = ages == nullptr ? nullptr : v < ages->size() ? &(*ages)[v] : &unknown;
        std::vector<std::string> row;
        row.reserve(table.header.size());
        for (std::size_t c = 0; c < table.header.size(); ++c)
            row.push_back(valueCell(value, c, age));
        table.rows.push_back(std::move(row));
        // Kept in row order so rowWarnings[r] belongs to rows[r].
        table.rowWarnings.push_back(value.warnings);
    }
    return table;
}

MapTable registerTable(const RegisterMap& map) {
    MapTable table;
    table.header = registerHeader();
    table.numberColumns = registerNumberColumns();
    for (const RegisterMapRow& row : map.registers) {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < table.header.size(); ++c)
            cells.push_back(registerCell(map, row, c));
        table.rows.push_back(std::move(cells));
        // Warning indices of each register row, parallel to the rows as in valueTable.
        table.rowWarnings.push_back(row.warnings);
    }
    return table;
}

// Each column's width is its widest cell over the header and all rows; cells after the first are
// placed two spaces past the previous column's width.
std::string alignedText(const MapTable& table) {
    std::vector<std::size_t> widths(table.header.size(), 0);
    const auto measure = [&](const std::vector<std::string>& row) {
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    };
    measure(table.header);
    for (const auto& row : table.rows)
        measure(row);
    std::string text;
    const auto print = [&](const std::vector<std::string>& row) {
        std::string line;
        // The last cell is not padded, and the trim below removes the padding left before empty
        // trailing cells such as a blank Conflict.
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size())
                line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + '\n';
    };
    print(table.header);
    for (const auto& row : table.rows)
        print(row);
    return text;
}

// The header comes first, every row ends in CRLF, and each cell goes through csvCell.
std::string csvText(const MapTable& table) {
    std::string text;
    const auto print = [&](const std::vector<std::string>& row) {
        for (std::size_t c = 0; c < row.size(); ++c)
            text += (c > 0 ? "," : "") + csvCell(row[c]);
        text += "\r\n";
    };
    print(table.header);
    for (const auto& row : table.rows)
        print(row);
    return text;
}

// Each row becomes an object keyed by header name, then the warnings follow. Every quoted text is
// made valid UTF-8 first; if any row or warning needed that, one more warning says so, both in the
// JSON and in `added` for the caller.
std::string jsonText(const MapTable& table, const std::vector<std::string>& warnings,
                     std::vector<std::string>* added) {
    bool replaced = false;
    const auto quoted = [&](const std::string& cell) {
        bool cut = false;
        const std::string valid = validUtf8(cell, &cut);
        replaced = replaced || cut;
        return jsonString(valid);
    };
    std::string text = "{\n  \"rows\": [";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<std::string>& row = table.rows[r];
        text += r == 0 ? "\n    {" : ",\n    {";
        // Cells beyond the header have no key and are dropped.
        for (std::size_t c = 0; c < row.size() && c < table.header.size(); ++c) {
            text += (c == 0 ? "" : ", ") + quoted(table.header[c]) + ": ";
            // A number column whose cell is not a JSON integer, "-" for example, is written quoted
            // instead.
            const bool number = std::find(table.numberColumns.begin(), table.numberColumns.end(), c) !=
                                    table.numberColumns.end() &&
                                isJsonInteger(row[c]);
            text += number ? row[c] : quoted(row[c]);
        }
        text += "}";
    }
    std::vector<std::string> all;
    // Quoted after the rows so that `replaced` also covers cuts made in the warnings.
    for (const std::string& warning : warnings)
        all.push_back(quoted(warning));
    if (replaced) {
        all.push_back(jsonString(std::string(invalidUtf8Warning)));
        if (added != nullptr)
            added->emplace_back(invalidUtf8Warning);
    }
    text += "\n  ],\n  \"warnings\": [";
    for (std::size_t w = 0; w < all.size(); ++w)
        text += (w == 0 ? "\n    " : ",\n    ") + all[w];
    return text + "\n  ]\n}\n";
}

std::optional<MapFileFormat> mapFileFormat(std::string_view path) {
    // Matched regardless of case, so "MAP.CSV" is CSV.
    if (endsWithNoCase(path, ".csv"))
        return MapFileFormat::Csv;
    if (endsWithNoCase(path, ".json"))
        return MapFileFormat::Json;
    return std::nullopt;
}

// Returns the message for an unknown extension, else whatever the atomic replace returns; `added`
// is filled only for JSON.
std::string writeMapFile(const std::string& path, const MapTable& table,
                         const std::vector<std::string>& warnings, std::vector<std::string>* added) {
    const std::optional<MapFileFormat> format = mapFileFormat(path);
    if (!format)
        return "the name ends in neither .csv nor .json";
    return os::replaceFileAtomically(path, *format == MapFileFormat::Csv ? csvText(table)
                                                                         : jsonText(table, warnings, added));
}

bool rowMatches(const std::vector<std::string>& cells, std::string_view filter) {
    // Bytes are lowered one at a time, so case is ignored only for single-byte letters.
    if (filter.empty())
        return true;
    return std::any_of(cells.begin(), cells.end(), [&](const std::string& cell) {
        return std::search(cell.begin(), cell.end(), filter.begin(), filter.end(),
                           [](char a, char b) { return lower(a) == lower(b); }) != cell.end();
    });
}

// Two numbers compare by value ("9" before "10"); a number sorts before a text; equal numbers,
// like "12-13" and "12", fall through to the text comparison, where the shorter of two texts
// sharing a prefix comes first.
int compareCells(std::string_view a, std::string_view b) {
    const std::optional<double> x = leadingNumber(a);
    const std::optional<double> y = leadingNumber(b);
    if (x && y && *x != *y)
        return *x < *y ? -1 : 1;
    if (x.has_value() != y.has_value())
        return x ? -1 : 1;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char p = lower(a[i]);
        const char q = lower(b[i]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace korvan
