// The settings file ("config.ini", where the wizard's flag lives) and the recent-file list.
// Byte 0 picks what stands at the settings path (0-4: a file with the text of the first
// slice; 5: a file past the reader's limit; 6: a FIFO; 7: nothing) and, above, the recent
// list's room (0-5 entries). Then steps until the input runs out: a key set and the file saved
// (section, key and value slices), or a path added to, removed from or read into the recent
// list. Besides the sanitizers' findings it fails when a set and save loses or changes any
// other line, when the value set does not read back, when a file that was not read whole is
// written, or when the recent list breaks its rules (newest first, each path once, never
// empty paths, never past its room).
#include "app/ProfileFile.h"
#include "app/RecentFileList.h"
#include "os/FileSystem.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"
#include "support/WorkFolder.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvan::fuzz {
namespace {

enum class Stands : std::uint8_t { File, Oversize = 5, Fifo, Nothing };

constexpr std::size_t readerLimit = 1024 * 1024;

// The lines as the settings reader takes them: split at line feeds, one carriage return
// before each dropped, no line after a final line feed.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::string fileText(const std::string& path) {
    return os::readWholeFile(path, 2 * readerLimit).bytes;
}

// A section or key name as the program uses them: letters and digits (others would change
// what the line means, which no caller does).
std::string nameFrom(std::string_view bytes, const char* fallback) {
    std::string name;
    for (const char c : bytes)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name.empty() ? std::string(fallback) : name;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool isKeyLine(std::string_view line, std::string_view key) {
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos && sameName(trimmed(line.substr(0, equals)), key);
}

// A set and save changed one line, added one, or added a section of its own at the end; every
// other line is as it was, in its place.
void expectOnlyTheKeyChanged(const std::vector<std::string>& before, const std::vector<std::string>& after,
                             const std::string& section, const std::string& key, const std::string& entry) {
    if (after.size() == before.size()) {
        std::size_t changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) {
                ++changed;
                expect(isKeyLine(before[i], key) && after[i] == entry, "only the key's own line is replaced");
            }
        expect(changed <= 1, "at most one line is replaced");
        return;
    }
    if (after.size() == before.size() + 1) {
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] == entry) {
                std::vector<std::string> without = after;
                without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
                if (without == before)
                    return;
            }
        fail("a key added to its section leaves every other line as it was");
    }
    expect(after.size() == before.size() + 2, "a set adds at most a section and its key");
    expect(std::equal(before.begin(), before.end(), after.begin()), "a new section goes after every line");
    expect(after[before.size()] == "[" + section + "]" && after.back() == entry,
           "a new section holds the key");
}

void setAndSave(const std::string& path, Stands stands, FuzzInput& input) {
    const std::string section = nameFrom(input.text(), "S");
    const std::string key = nameFrom(input.text(), "K");
    std::string value(input.text());
    std::erase(value, '\n');
    struct stat node {};
    const bool hadNode = ::lstat(path.c_str(), &node) == 0;
    const std::string textBefore = S_ISREG(node.st_mode) ? fileText(path) : std::string();

    ProfileFile file(path);
    const bool whole = stands == Stands::File || stands == Stands::Nothing;
    expect(file.readWhole() == whole, "a file is read whole unless it is past the limit or no file");
    file.setValue(section, key, value);
    expect(file.value(section, key) == value, "a value set reads back");
    const bool saved = file.save();
    if (!whole) {
        expect(!saved, "a file not read whole is never written");
        struct stat after {};
        expect(::lstat(path.c_str(), &after) == 0 && after.st_ino == node.st_ino &&
                   after.st_mode == node.st_mode,
               "what stands at the path is left in place");
        if (S_ISREG(node.st_mode))
            expect(fileText(path) == textBefore, "a file not read whole keeps its bytes");
        return;
    }
    expect(saved, "a file read whole is written");
    const std::string textAfter = fileText(path);
    const std::vector<std::string> after = linesOf(textAfter);
    std::string written;
    for (const std::string& line : after)
        written += line + "\r\n";
    expect(written == textAfter, "every line is written with CR LF");
    expect(ProfileFile(path).value(section, key) == value, "a value saved reads back");
    expectOnlyTheKeyChanged(hadNode ? linesOf(textBefore) : std::vector<std::string>{}, after, section, key,
                            key + "=" + value);
}

// The recent list against its rules, step by step.
class RecentSteps {
public:
    explicit RecentSteps(std::size_t room) : list_(room) {}

    void add(const std::string& path) {
        std::vector<std::string> expected = list_.entries();
        if (!path.empty() && list_.size() > 0) {
            std::erase(expected, path);
            expected.insert(expected.begin(), path);
            if (expected.size() > list_.size())
                expected.resize(list_.size());
        }
        list_.add(path);
        expect(list_.entries() == expected, "an added path comes first, the others keep their order");
    }
    void remove(const std::string& path) {
        std::vector<std::string> expected = list_.entries();
        std::erase(expected, path);
        list_.remove(path);
        expect(list_.entries() == expected, "a removed path goes, the others keep their order");
    }
    void assign(const std::vector<std::string>& paths) {
        std::vector<std::string> expected;
        for (const std::string& path : paths)
            if (expected.size() < list_.size() && !path.empty() &&
                std::find(expected.begin(), expected.end(), path) == expected.end())
                expected.push_back(path);
        list_.assign(paths);
        expect(list_.entries() == expected, "a list read in keeps the first paths, each once, none empty");
    }

private:
    RecentFileList list_;
};

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvan::fuzz;
    FuzzInput input(data, size);
    const std::uint8_t first = input.byte();
    const auto stands = static_cast<Stands>(first % 8 < 5 ? 0 : first % 8);
    const WorkFolder& folder = WorkFolder::instance();
    folder.empty();
    const std::string path = folder.file("config.ini");
    const std::string_view text = input.text();
    switch (stands) {
    case Stands::File:
        writeWholeFile(path, text);
        break;
    case Stands::Oversize: {
        std::string large(text);
        while (large.size() <= readerLimit)
            large += "[ITEMSTR]\r\nWizerd=false\r\n";
        writeWholeFile(path, large);
        break;
    }
    case Stands::Fifo:
        expect(::mkfifo(path.c_str(), 0600) == 0, "a FIFO can be made in the work folder");
        break;
    case Stands::Nothing:
        break;
    }

    RecentSteps recent(first / 8 % 6);
    while (!input.empty()) {
        switch (input.byte() % 4) {
        case 0:
            setAndSave(path, stands, input);
            break;
        case 1:
            recent.add(std::string(input.text()));
            break;
        case 2:
            recent.remove(std::string(input.text()));
            break;
        default: {
            std::vector<std::string> paths(input.byte() % 8);
            for (std::string& entry : paths)
                entry = input.text();
            recent.assign(paths);
            break;
        }
        }
    }
    folder.empty();
    return 0;
}
