/*
 * Checks the commissioning report helpers: the SHA-256 hex digest, the shading of result cells by
 * their text, and the HTML page built from a report's sections and tables. Text is escaped and
 * result cells are marked by class.
 */
#include "export/CommissioningReport.h"
#include "export/ReportHtml.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(CommissioningReport, HashesWithSha256) {
    // The known answers of FIPS 180-2.
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CommissioningReport, ShadesResultsByWhatTheyMean) {
    const struct {
        const char* result;
        ResultShade shade;
    } cases[] = {
        {"pass", ResultShade::Pass},
        {"differs", ResultShade::Differs},
        {"no reply from the device", ResultShade::Missing},
        {"no answer on Modbus", ResultShade::Missing},
        {"Pass", ResultShade::None},
        {"", ResultShade::None},
    };
    // "Pass" with a capital gets no shade, so the match is case-sensitive. Two differently worded
    // no-reply texts both count as missing.
    for (const auto& c : cases)
        EXPECT_EQ(resultShade(c.result), c.shade) << c.result;
}

TEST(CommissioningReport, HtmlEscapesTextsAndMarksResultCells) {
    CommissioningReport report;
    report.subtitle = "plant <1>.xml";
    ReportSection section{"Loop check", {{"Summary", "a & b"}}, {"note \"quoted\""}, {}};
    // The Result column holds pass, differs and x. Only the first two get a class, so "x" must
    // come out as a plain cell.
    section.tables.push_back({{"Tag", "Result"}, {{"<script>", "pass"}, {"PV", "differs"}, {"SV", "x"}}, 1});
    report.sections.push_back(section);
    const std::string html = commissioningReportHtml(report);
    EXPECT_NE(html.find("plant &lt;1&gt;.xml"), std::string::npos);
    EXPECT_NE(html.find("<td>a &amp; b</td>"), std::string::npos);
    EXPECT_NE(html.find("note &quot;quoted&quot;"), std::string::npos);
    // A raw <script> anywhere in the page fails the test, so the cell text must appear only
    // escaped.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"pass\">pass</td>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"differs\">differs</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>x</td>"), std::string::npos);
    EXPECT_NE(html.find("Commissioned by"), std::string::npos);
    EXPECT_NE(html.find("Witnessed by"), std::string::npos);
    EXPECT_NE(html.find("@page { size: auto"), std::string::npos) << "the printer's paper, A4 or Letter";
}

} // namespace
} // namespace korvan
