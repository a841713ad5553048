/*
 * Keeps one time series for each followed value, in a map ordered by value index. `add` appends to
 * a series and trims samples that have left the window. `csvText` merges all series into one table
 * ordered by time.
 */
#include "plc/PlcTrend.h"

#include "base/CsvCell.h"
#include "base/NumberText.h"
#include "os/Clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

namespace korvan {
namespace {

// Round trips a float's value: nine significant digits.
std::string numberText(double value) {
    return generalNumberText(value, 9);
}

// Returned by reference for an index that is not followed, so that callers always get a valid
// reference.
const std::deque<PlcTrend::Sample> noSamples;
const std::string noTag;

} // namespace

std::string millisecondTimeText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    const std::tm local = os::localTimeOf(seconds);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void PlcTrend::follow(std::size_t index, std::string tag, std::string unit) {
    // Following an index again replaces its tag and unit but keeps the samples it already has.
    Series& series = series_[index];
    series.tag = std::move(tag);
    series.unit = std::move(unit);
}

void PlcTrend::unfollow(std::size_t index) {
    series_.erase(index);
}

void PlcTrend::clear() {
    series_.clear();
}

std::vector<std::size_t> PlcTrend::followed() const {
    std::vector<std::size_t> indexes;
    for (const auto& [index, series] : series_)
        indexes.push_back(index);
    return indexes;
}

void PlcTrend::add(std::size_t index, Clock::time_point time, double value) {
    const auto found = series_.find(index);
    if (found == series_.end())
        return;
    std::deque<Sample>& samples = found->second.samples;
    samples.push_back({time, value});
    // Only the front is checked, so samples are expected in time order. With a 300 s window, a
    // sample at 1000 s drops those before 700 s; one at exactly 700 s stays.
    while (!samples.empty() && samples.front().time < time - window_)
        samples.pop_front();
}

const std::deque<PlcTrend::Sample>& PlcTrend::samples(std::size_t index) const {
    const auto found = series_.find(index);
    return found == series_.end() ? noSamples : found->second.samples;
}

const std::string& PlcTrend::tag(std::size_t index) const {
    const auto found = series_.find(index);
    return found == series_.end() ? noTag : found->second.tag;
}

bool PlcTrend::empty() const {
    return std::all_of(series_.begin(), series_.end(),
                       [](const auto& entry) { return entry.second.samples.empty(); });
}

std::string PlcTrend::csvText() const {
    struct Row {
        Clock::time_point time;
        std::size_t index;
        double value;
    };
    std::vector<Row> rows;
    for (const auto& [index, series] : series_)
        for (const Sample& sample : series.samples)
            rows.push_back({sample.time, index, sample.value});
    // Orders by time, then by value index; the stable sort keeps equal rows in the order the
    // series were walked.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.time, a.index) < std::tie(b.time, b.index);
    });
    std::string text = "Time,Tag,Value,Unit\r\n";
    for (const Row& row : rows) {
        // Always found, because each row came from a series in `series_`.
        const Series& series = series_.at(row.index);
        text += millisecondTimeText(row.time) + "," + csvCell(series.tag) + "," +
                csvCell(numberText(row.value)) + "," + csvCell(series.unit) + "\r\n";
    }
    return text;
}

} // namespace korvan
