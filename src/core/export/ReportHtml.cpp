/*
 * Renders a CommissioningReport as one HTML page. commissioningReportHtml writes the head with an
 * inline stylesheet, then the title, the subtitle if there is one, each section through
 * appendSection and appendTable, and finally the signature lines. Every text taken from the report
 * passes through escaped. Result cells get a class whose background comes from shadeColour, so the
 * page and the PDF show the same shades.
 */
#include "export/ReportHtml.h"

#include <cstdio>

namespace korvan {
namespace {

// Replaces the characters that would end a tag, start an entity or close a double-quoted
// attribute. Single quotes are left alone, because every attribute written here uses double
// quotes.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Returns the attribute with its leading space, or an empty string, so it can be spliced straight
// after "<td".
std::string shadeClass(std::string_view result) {
    switch (resultShade(result)) {
    case ResultShade::Pass:
        return " class=\"pass\"";
    case ResultShade::Differs:
        return " class=\"differs\"";
    case ResultShade::Missing:
        return " class=\"missing\"";
    case ResultShade::None:
        break;
    }
    return {};
}

std::string colour(ResultShade shade) {
    char text[8];
    // shadeColour yields 0xRRGGBB, and %06X pads it to six digits, so 0xC8E6C9 becomes "#C8E6C9".
    // The buffer holds '#', six digits and the terminator.
    std::snprintf(text, sizeof text, "#%06X", shadeColour(shade));
    return text;
}

// Printing on A4 or Letter: the printer's page size with margins both fit, 10 pt text, and
// tables that break between rows only, their header repeated.
std::string style() {
    // thead as table-header-group repeats the header on each printed page, and the tr rule keeps
    // rows whole. print-color-adjust asks the browser to keep the result backgrounds when
    // printing.
    return "@page { size: auto; margin: 14mm 12mm; }\n"
           "body { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 10pt; color: #000; margin: 0 "
           "auto;"
           " max-width: 190mm; }\n"
           "h1 { font-size: 17pt; margin: 0 0 2pt 0; }\n"
           "p.subtitle { margin: 0 0 10pt 0; color: #333; }\n"
           "h2 { font-size: 12.5pt; margin: 14pt 0 4pt 0; border-bottom: 1px solid #888;"
           " page-break-after: avoid; }\n"
           "table { border-collapse: collapse; width: 100%; margin: 4pt 0 8pt 0; font-size: 8.5pt; }\n"
           "thead { display: table-header-group; }\n"
           "tr { page-break-inside: avoid; }\n"
           "th, td { border: 1px solid #999; padding: 2pt 4pt; text-align: left; vertical-align: top;"
           " overflow-wrap: anywhere; }\n"
           "th { background: #E8E8E8; overflow-wrap: normal; }\n"
           "table.facts { width: auto; font-size: 10pt; }\n"
           "table.facts th { background: none; border: none; padding-right: 12pt; font-weight: bold; }\n"
           "table.facts td { border: none; }\n"
           "td.pass { background: " +
           colour(ResultShade::Pass) + "; }\ntd.differs { background: " + colour(ResultShade::Differs) +
           "; }\ntd.missing { background: " + colour(ResultShade::Missing) +
           "; }\n"
           "td, th { -webkit-print-color-adjust: exact; print-color-adjust: exact; }\n"
           "div.signatures { margin-top: 28pt; page-break-inside: avoid; }\n"
           "div.signature { margin-top: 26pt; border-top: 1px solid #000; width: 60%; padding-top: 2pt; }\n";
}

void appendTable(std::string& html, const ReportTable& table) {
    // The attributes are for readers that take little CSS (Qt's rich text when it prints).
    html += "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\">\n<thead><tr>";
    for (const std::string& cell : table.header)
        html += "<th>" + escaped(cell) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const std::vector<std::string>& row : table.rows) {
        html += "<tr>";
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Only the column named by resultColumn gets a class. With -1 no cell matches, since c
            // is never negative.
            const bool result = static_cast<int>(c) == table.resultColumn;
            html += "<td" + (result ? shadeClass(row[c]) : std::string()) + ">" + escaped(row[c]) + "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody></table>\n";
}

void appendSection(std::string& html, const ReportSection& section) {
    html += "<h2>" + escaped(section.title) + "</h2>\n";
    if (!section.facts.empty()) {
        html += "<table class=\"facts\" cellspacing=\"0\" cellpadding=\"2\">\n";
        // Facts become a two-column table, labels as th and values as td, which the facts rules in
        // the stylesheet draw without borders.
        for (const auto& [label, value] : section.facts)
            html += "<tr><th>" + escaped(label) + "</th><td>" + escaped(value) + "</td></tr>\n";
        html += "</table>\n";
    }
    for (const std::string& note : section.notes)
        html += "<p>" + escaped(note) + "</p>\n";
    for (const ReportTable& table : section.tables)
        appendTable(html, table);
}

} // namespace

std::string commissioningReportHtml(const CommissioningReport& report) {
    // The report title is used twice: once in the title element and once as the h1 below.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       escaped(report.title) + "</title>\n<style>\n" + style() +
                       "</style>\n</head>\n<body>\n";
    html += "<h1>" + escaped(report.title) + "</h1>\n";
    if (!report.subtitle.empty())
        html += "<p class=\"subtitle\">" + escaped(report.subtitle) + "</p>\n";
    for (const ReportSection& section : report.sections)
        appendSection(html, section);
    html += "<div class=\"signatures\">\n";
    for (const std::string& line : report.signatures)
        html += "<div class=\"signature\">" + escaped(line) + " (name, signature, date)</div>\n";
    html += "</div>\n</body>\n</html>\n";
    return html;
}

} // namespace korvan
