/*
 * Writes a register map table as CSV or JSON. writeMapFile picks the format from the file name's
 * suffix, builds the whole text in memory with csvText or jsonText, and hands it to
 * os::replaceFileAtomically. jsonText passes every quoted text through validUtf8 and then the
 * local jsonString. It remembers whether any byte was replaced, so that the file carries one extra
 * warning. That warning also goes into `added`, which can only happen for JSON.
 */
#include "export/RegisterMapFile.h"

#include "base/CsvCell.h"
#include "base/Utf8Text.h"
#include "os/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace korvan {
namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

char lower(char ch) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

bool endsWithNoCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    // Compares the last end.size() characters without regard to case, so "MAP.CSV" matches ".csv".
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return lower(a) == lower(b); });
}

// Whether a cell can be written into JSON as it is: an optional minus and digits, without a
// leading zero.
bool isJsonInteger(std::string_view cell) {
    if (cell.starts_with('-'))
        cell.remove_prefix(1);
    // A leading zero is refused, so "007" stays a JSON string and never becomes a malformed JSON
    // number. "0" and "-0" pass.
    if (cell.empty() || (cell.size() > 1 && cell.front() == '0'))
        return false;
    return std::all_of(cell.begin(), cell.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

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

std::string jsonText(const MapTable& table, const std::vector<std::string>& warnings,
                     std::vector<std::string>* added) {
    bool replaced = false;
    const auto quoted = [&](const std::string& cell) {
        bool cut = false;
        const std::string valid = validUtf8(cell, &cut);
        // The flag stays set across headers, cells and warnings, so bad bytes anywhere add the
        // warning exactly once.
        replaced = replaced || cut;
        return jsonString(valid);
    };
    std::string text = "{\n  \"rows\": [";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<std::string>& row = table.rows[r];
        text += r == 0 ? "\n    {" : ",\n    {";
        // Cells beyond the header's width are dropped. A short row gives an object with fewer
        // keys.
        for (std::size_t c = 0; c < row.size() && c < table.header.size(); ++c) {
            text += (c == 0 ? "" : ", ") + quoted(table.header[c]) + ": ";
            // A number column is written bare only when the cell is a plain integer. "12.5" or an
            // empty cell in that column stays a quoted string.
            const bool number = std::find(table.numberColumns.begin(), table.numberColumns.end(), c) !=
                                    table.numberColumns.end() &&
                                isJsonInteger(row[c]);
            text += number ? row[c] : quoted(row[c]);
        }
        text += "}";
    }
    std::vector<std::string> all;
    for (const std::string& warning : warnings)
        all.push_back(quoted(warning));
    if (replaced) {
        // The warning follows the caller's warnings. It goes through jsonString directly, since it
        // is a fixed ASCII text that needs no repair.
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
    if (endsWithNoCase(path, ".csv"))
        return MapFileFormat::Csv;
    if (endsWithNoCase(path, ".json"))
        return MapFileFormat::Json;
    return std::nullopt;
}

std::string writeMapFile(const std::string& path, const MapTable& table,
                         const std::vector<std::string>& warnings, std::vector<std::string>* added) {
    const std::optional<MapFileFormat> format = mapFileFormat(path);
    // Without a known suffix nothing is written, and the returned text is the reason.
    if (!format)
        return "the name ends in neither .csv nor .json";
    return os::replaceFileAtomically(path, *format == MapFileFormat::Csv ? csvText(table)
                                                                         : jsonText(table, warnings, added));
}

} // namespace korvan
