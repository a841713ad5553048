/*
 * Turns inventory text into gateway entries plus per-line errors, and runs a verification callback
 * over those entries on several threads. parseInventory cuts the text into lines and each line
 * into trimmed comma fields. It then hands the model and link to readLink, which replays them as
 * command-line words through readGatewayOption, so the file and the command line share one set of
 * rules. verifyInventory groups entries into lanes, one per Ethernet entry and one per serial
 * device. Workers draw whole lanes from a shared atomic counter and write each verdict into the
 * slot of its entry's index.
 */
#include "app/PlantInventory.h"

#include "base/Decimal.h"
#include "os/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace korvan {
namespace {

// Only space, tab and carriage return are cut, so a CRLF file reads like an LF one; an all-blank
// text gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits on every comma with no quoting, so "a,,b" gives three fields with an empty middle one,
// and a line without a comma gives one field.
std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> result;
    for (;;) {
        const auto comma = line.find(',');
        result.emplace_back(trimmed(line.substr(0, comma)));
        // With no comma left, substr(0, npos) has already taken the whole rest as the last field.
        if (comma == std::string_view::npos)
            return result;
        line.remove_prefix(comma + 1);
    }
}

// The link fields as the command-line options they stand for, read by the same rules.
std::string readLink(const std::vector<std::string>& parts, GatewayOptions& options) {
    std::vector<std::string> words{"--model", parts[1]};
    if (parts[2].starts_with('/')) {
        words.insert(words.end(), {"--serial", parts[2]});
        if (parts.size() > 3)
            return "a serial device takes no management port";
    } else {
        words.insert(words.end(), {"--gateway", parts[2]});
        if (parts.size() > 3)
            words.insert(words.end(), {"--mgmt-port", parts[3]});
    }
    // Each word is offered to readGatewayOption with its index, and the first error stops the
    // read.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const GatewayOptionRead read = readGatewayOption(words, i, options);
        if (!read.error.empty())
            return read.error;
    }
    // Once every word has read cleanly, combinations of options are checked; an empty answer means
    // the link is usable.
    return gatewayOptionsConflict(options);
}

} // namespace

InventoryFile parseInventory(std::string_view text, const std::string& folder) {
    InventoryFile file;
    // Counts every line, blank and comment ones included, so errors and entry.line use the file's
    // own numbering.
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // With no newline left, the remainder is the last line; a text ending in '\n' leaves
        // nothing, so no extra empty line is counted.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.empty() || line.starts_with('#'))
            continue;
        const std::string where = "line " + decimalText(number) + ": ";
        // A path with a NUL byte would be shown whole but open the file named by its start.
        if (line.find('\0') != std::string_view::npos) {
            file.errors.push_back(where + "holds a NUL byte");
            continue;
        }
        const std::vector<std::string> parts = fields(line);
        // The project and link must be non-empty; the model field is not checked here but by the
        // option reader.
        if (parts.size() < 3 || parts.size() > 4 || parts[0].empty() || parts[2].empty()) {
            file.errors.push_back(where + "expected PROJECT,MODEL,LINK[,MGMT-PORT]");
            continue;
        }
        InventoryEntry entry;
        entry.line = number;
        entry.link = parts[2];
        // A link error skips the line, so entries only hold lines whose options read cleanly.
        if (const std::string error = readLink(parts, entry.options); !error.empty()) {
            file.errors.push_back(where + error);
            continue;
        }
        // Absolute paths, and every path when the folder is empty, are kept as written; e.g.
        // folder "/plant" with "a.xml" gives joinPath("/plant", "a.xml").
        entry.projectPath =
            parts[0].starts_with('/') || folder.empty() ? parts[0] : os::joinPath(folder, parts[0]);
        file.entries.push_back(std::move(entry));
    }
    return file;
}

std::string inventoryFolder(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // A slash at 0 keeps "/" rather than an empty string: "/a.csv" gives "/", "cfg/a.csv" gives
    // "cfg", "a.csv" gives empty.
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string verdictText(const GatewayVerdict& verdict) {
    switch (verdict.kind) {
    case GatewayVerdict::Kind::Holds:
        return "holds";
    case GatewayVerdict::Kind::Differs:
        return "differs: " + decimalText(static_cast<std::int64_t>(verdict.differences));
    case GatewayVerdict::Kind::Failed:
        // Failed breaks out to the shared return below, which also serves any kind value outside
        // the three cases.
        break;
    }
    return "failed: " + verdict.message;
}

std::vector<GatewayVerdict> verifyInventory(const std::vector<InventoryEntry>& entries, int jobs,
                                            const std::function<GatewayVerdict(std::size_t)>& verify) {
    // A lane is run by one worker from start to end: a gateway on Ethernet alone, or every
    // gateway on one serial device.
    std::vector<std::vector<std::size_t>> lanes;
    // Maps a serial device path to its lane, so a second entry on the same device joins the first
    // one's lane.
    std::map<std::string, std::size_t> deviceLane;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& device = entries[i].options.serialDevice;
        if (!device) {
            lanes.push_back({i});
            continue;
        }
        // try_emplace inserts only the first time a device is seen, pairing it with the index of
        // the lane added next.
        const auto [found, added] = deviceLane.try_emplace(*device, lanes.size());
        if (added)
            lanes.emplace_back();
        lanes[found->second].push_back(i);
    }
    // Sized up front so that each worker writes only its own slots; every index belongs to exactly
    // one lane, so no lock is needed.
    std::vector<GatewayVerdict> verdicts(entries.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // next++ hands out each lane index once, and a worker stops when it draws an index past
        // the end.
        for (std::size_t lane = next++; lane < lanes.size(); lane = next++)
            for (std::size_t i : lanes[lane])
                verdicts[i] = verify(i);
    };
    // Jobs of 0 or less still give one worker, and there are never more workers than lanes; e.g. 8
    // jobs over 3 lanes gives 3. With no entries it is 0, and the calling thread's worker finds
    // nothing to do.
    const auto workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), lanes.size());
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w)
        threads.emplace_back(worker);
    // The calling thread is itself a worker, so only workers - 1 threads are started.
    worker();
    for (std::thread& thread : threads)
        thread.join();
    return verdicts;
}

} // namespace korvan
