#pragma once

#include "mapping/RegisterMapTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// The register map's files: the tables of the map as CSV and JSON.

// A header row and one row per value, every cell as csvCell writes it (a cell that would
// start a formula has a leading apostrophe), rows ended with CR LF.
[[nodiscard]] std::string csvText(const MapTable& table);
// The warning a JSON file carries, and `added` receives, when a text held bytes that are not
// UTF-8 (a name saved by another program): they are written as U+FFFD.
inline constexpr std::string_view invalidUtf8Warning =
    "a text holds bytes that are not UTF-8: each is written as U+FFFD";
// {"rows": [objects keyed by the header], "warnings": [...]}, always valid UTF-8; the number
// columns are numbers where the cell is a whole number, texts otherwise.
[[nodiscard]] std::string jsonText(const MapTable& table, const std::vector<std::string>& warnings,
                                   std::vector<std::string>* added = nullptr);

enum class MapFileFormat { Csv, Json };
// What a file name asks for by its suffix (".csv", ".json", in any case); nothing otherwise.
[[nodiscard]] std::optional<MapFileFormat> mapFileFormat(std::string_view path);
// Writes the table as the file's suffix asks, replacing the file atomically: an empty text
// on success, else the reason, the previous file kept.
// Warnings the writing itself raised (see jsonText) go into `added`.
[[nodiscard]] std::string writeMapFile(const std::string& path, const MapTable& table,
                                       const std::vector<std::string>& warnings,
                                       std::vector<std::string>* added = nullptr);

} // namespace korvan
