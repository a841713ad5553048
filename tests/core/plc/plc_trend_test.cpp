/*
 * Tests PlcTrend, which stores timed samples only for followed value indexes, trims them to a
 * window measured back from the newest sample, and exports them as CSV rows in time order. The CSV
 * quotes cells that have commas or quotes, and guards cells that begin with =, @ or -.
 */
#include "plc/PlcTrend.h"

#include <gtest/gtest.h>
#include <limits>

namespace korvan {
namespace {

using namespace std::chrono_literals;

TEST(PlcTrend, KeepsTheFollowedValuesOverItsWindowOnly) {
    // With a 60 s window and the newest sample at 90 s, samples at 30 s to 90 s remain, which is
    // seven of them.
    PlcTrend trend(60s);
    const auto start = PlcTrend::Clock::now();
    trend.follow(3, "Channel1 N0 C3 Primary Variable", "Degrees Celsius");
    // Index 4 was never followed, so its sample is dropped.
    trend.add(4, start, 1.0); // not followed
    for (int i = 0; i <= 90; i += 10)
        trend.add(3, start + std::chrono::seconds(i), i / 10.0);
    const auto& samples = trend.samples(3);
    ASSERT_EQ(samples.size(), 7u) << "30 s to 90 s";
    EXPECT_DOUBLE_EQ(samples.front().value, 3.0);
    EXPECT_DOUBLE_EQ(samples.back().value, 9.0);
    EXPECT_TRUE(trend.samples(4).empty());
    EXPECT_EQ(trend.followed(), std::vector<std::size_t>{3});
    trend.unfollow(3);
    // Unfollowing the last followed index leaves the trend empty.
    EXPECT_TRUE(trend.empty());
}

TEST(PlcTrend, ExportsEverySampleOldestFirstAsCsv) {
    PlcTrend trend;
    const auto start = PlcTrend::Clock::now();
    trend.follow(1, "Channel1 N0 C3 Primary Variable", "Degrees Celsius");
    trend.follow(2, "Channel1 N0 C1 \"PV\", raw", "");
    // The samples are added out of time order. The export still lists 23.5 at 0 ms, then 0.1f at
    // 100 ms, then -1e-7 at 200 ms. The float prints as 0.100000001 because its exact value is
    // written out.
    trend.add(2, start + 100ms, 0.1f);
    trend.add(1, start, 23.5);
    trend.add(1, start + 200ms, -1e-7);
    const std::string csv = trend.csvText();
    std::vector<std::string> lines;
    // The rows end in CRLF, so the text is split on those two characters.
    for (std::size_t from = 0, end; (end = csv.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(csv.substr(from, end - from));
    ASSERT_EQ(lines.size(), 4u) << csv;
    EXPECT_EQ(lines[0], "Time,Tag,Value,Unit");
    const auto cellsAfterTime = [](const std::string& line) { return line.substr(line.find(',') + 1); };
    EXPECT_EQ(cellsAfterTime(lines[1]), "Channel1 N0 C3 Primary Variable,23.5,Degrees Celsius");
    // A quote inside the tag is doubled and the whole cell is quoted because of its comma. An
    // empty unit leaves a trailing comma.
    EXPECT_EQ(cellsAfterTime(lines[2]), "\"Channel1 N0 C1 \"\"PV\"\", raw\",0.100000001,");
    EXPECT_EQ(cellsAfterTime(lines[3]), "Channel1 N0 C3 Primary Variable,-1e-07,Degrees Celsius");
    // Only the width of the time column is checked, against a timestamp with milliseconds.
    EXPECT_EQ(lines[1].size() - cellsAfterTime(lines[1]).size() - 1,
              std::string("2026-12-13 10:40:26.123").size());
}

TEST(PlcTrend, CellsThatWouldStartAFormulaAreQuotedInTheExport) {
    PlcTrend trend;
    const auto start = PlcTrend::Clock::now();
    trend.follow(1, "=HYPERLINK(\"x\")", "@unit");
    trend.add(1, start, -1.5);
    trend.add(1, start + 1ms, -std::numeric_limits<double>::infinity());
    const std::string csv = trend.csvText();
    const auto first = csv.find("\r\n") + 2;
    const std::string rows = csv.substr(csv.find(',', first) + 1);
    // The apostrophe guards the = and @ cells, while -1.5 stays a plain number.
    EXPECT_EQ(rows.substr(0, rows.find("\r\n")), "\"'=HYPERLINK(\"\"x\"\")\",-1.5,'@unit");
    // -inf starts with a minus sign and is not read as a number, so it gains the apostrophe as
    // well.
    EXPECT_NE(rows.find(",'-inf,'@unit\r\n"), std::string::npos) << rows;
}

} // namespace
} // namespace korvan
