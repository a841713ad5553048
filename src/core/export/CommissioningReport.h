#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvan {

// The commissioning report's content, written once and read by every writer (the HTML page,
// the PDF of korvanctl and the desktop program's PDF): sections of facts and tables in
// their order, then the signature lines.
struct ReportTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // The column that holds a loop check result ("pass", "differs", ...): writers colour its
    // cells by the result. -1: none.
    int resultColumn = -1;
};

struct ReportSection {
    std::string title;
    std::vector<std::pair<std::string, std::string>> facts; // label, value
    std::vector<std::string> notes;                         // lines of text after the facts
    std::vector<ReportTable> tables;
};

struct CommissioningReport {
    std::string title = "Commissioning Report";
    std::string subtitle; // the project's file name and the date
    std::vector<ReportSection> sections;
    std::vector<std::string> signatures{"Commissioned by", "Witnessed by"};
};

// How a writer colours a result cell: "pass" green, "differs" red, the two missing results
// amber; anything else has no colour. Colours as 0xRRGGBB.
enum class ResultShade { None, Pass, Differs, Missing };
[[nodiscard]] ResultShade resultShade(std::string_view result);
[[nodiscard]] unsigned shadeColour(ResultShade shade);

// The hexadecimal SHA-256 of the bytes (64 lower-case digits).
[[nodiscard]] std::string sha256Hex(std::string_view bytes);
// Lower-case hexadecimal digits of a digest.
[[nodiscard]] std::string hexDigest(const std::uint8_t* digest, std::size_t size);

} // namespace korvan
