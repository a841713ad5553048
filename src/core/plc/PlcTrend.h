#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace korvan {

// "2026-12-13 10:42:18.250": a moment in local time to the millisecond, so that readings a
// fraction of a second apart stay apart.
[[nodiscard]] std::string millisecondTimeText(std::chrono::system_clock::time_point time);

// The numbers of the selected values over the last minutes, for a trend and its export. Samples
// older than the window are dropped as new ones come, so memory stays bounded however long
// the view runs.
class PlcTrend {
public:
    using Clock = std::chrono::system_clock;

    struct Sample {
        Clock::time_point time;
        double value = 0;
    };

    explicit PlcTrend(std::chrono::seconds window = std::chrono::minutes(5)) : window_(window) {}

    // Follows value `index` of the map from now on, under its tag and unit.
    void follow(std::size_t index, std::string tag, std::string unit);
    void unfollow(std::size_t index);
    void clear();
    [[nodiscard]] bool follows(std::size_t index) const { return series_.count(index) != 0; }
    [[nodiscard]] std::vector<std::size_t> followed() const;

    // A sample of a followed value (others are ignored); drops what left the window.
    void add(std::size_t index, Clock::time_point time, double value);

    [[nodiscard]] const std::deque<Sample>& samples(std::size_t index) const;
    [[nodiscard]] const std::string& tag(std::size_t index) const;
    [[nodiscard]] std::chrono::seconds window() const { return window_; }
    [[nodiscard]] bool empty() const;

    // Every sample, oldest first: "Time,Tag,Value,Unit" with the local time to the millisecond,
    // rows ended with CR LF as a spreadsheet writes them.
    [[nodiscard]] std::string csvText() const;

private:
    struct Series {
        std::string tag;
        std::string unit;
        std::deque<Sample> samples;
    };
    std::chrono::seconds window_;
    std::map<std::size_t, Series> series_;
};

} // namespace korvan
