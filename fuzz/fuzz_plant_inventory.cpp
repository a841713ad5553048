// The plant inventory that `verify --inventory` reads: the input is the file. Besides the
// sanitizers' findings it fails when an entry or an error does not name a line of the file in
// order, when an entry's project path holds a NUL byte or is not found beside the inventory,
// when an entry lacks its model or has both or neither link, when the verdict cells printed
// for an entry are not safe for a spreadsheet or do not read back as the text, and when the
// runner verifies an entry other than once or two entries of one serial device at a time.
#include "app/PlantInventory.h"
#include "base/CsvCell.h"
#include "support/Failure.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace korvan::fuzz {
namespace {

// A cell as a spreadsheet reads it: the quotes taken off and the doubled quotes made single.
std::string unquoted(const std::string& cell) {
    if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"')
        return cell;
    std::string text;
    for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
        text += cell[i];
        if (cell[i] == '"')
            ++i;
    }
    return text;
}

void expectSafeCell(const std::string& text, char separator) {
    const std::string cell = csvCell(text, separator);
    const std::string read = unquoted(cell);
    const bool quoted = cell != read;
    if (!quoted)
        expect(cell.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos,
               "an unquoted cell holds no separator, quote or line break");
    if (isNumberCell(text)) {
        expect(read == text, "a number stays as it is");
        return;
    }
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    expect(read == (formula ? "'" + text : text),
           "a cell reads back as its text, an apostrophe before a formula");
    expect(read.empty() || std::string_view("=+-@\t\r").find(read.front()) == std::string_view::npos,
           "no cell starts a formula");
}

void checkInventory(std::string_view text) {
    const std::string folder = "/plant";
    const InventoryFile file = parseInventory(text, folder);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    expect(file.entries.size() + file.errors.size() <= static_cast<std::size_t>(lines),
           "at most one entry or error per line");
    int last = 0;
    for (const InventoryEntry& entry : file.entries) {
        expect(entry.line > last && entry.line <= lines, "entries name their lines in order");
        last = entry.line;
        expect(entry.projectPath.find('\0') == std::string::npos, "no project path holds a NUL byte");
        expect(entry.projectPath.starts_with("/"), "a relative project path is found beside the inventory");
        expect(entry.options.model.has_value(), "an entry has its model");
        expect(entry.options.gateway.has_value() != entry.options.serialDevice.has_value(),
               "an entry has one link");
        expectSafeCell(entry.projectPath, '\t');
        expectSafeCell(entry.link, '\t');
    }
    for (const std::string& error : file.errors)
        expect(error.starts_with("line "), "an error names its line");
    const std::string root = inventoryFolder(text);
    expect(root.empty() || text.starts_with(root), "an inventory's folder is the start of its path");

    // Every entry verified once, never two of one serial device at a time.
    std::mutex mutex;
    std::map<std::string, int> busy;
    std::vector<std::atomic<int>> calls(file.entries.size());
    const int jobs = text.empty() ? 1 : 1 + static_cast<unsigned char>(text.front()) % 4;
    const auto verdicts = verifyInventory(file.entries, jobs, [&](std::size_t i) {
        ++calls[i];
        const auto& device = file.entries[i].options.serialDevice;
        if (device) {
            const std::lock_guard lock(mutex);
            expect(++busy[*device] == 1, "one serial device runs one gateway at a time");
        }
        GatewayVerdict verdict{GatewayVerdict::Kind::Differs, i, {}};
        if (device) {
            const std::lock_guard lock(mutex);
            --busy[*device];
        }
        return verdict;
    });
    expect(verdicts.size() == file.entries.size(), "one verdict per entry");
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        expect(calls[i] == 1, "every entry is verified once");
        expect(verdicts[i].differences == i, "the verdicts are in the entries' order");
        expectSafeCell(verdictText(verdicts[i]), '\t');
    }
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::fuzz::checkInventory({reinterpret_cast<const char*>(data), size});
    return 0;
}
