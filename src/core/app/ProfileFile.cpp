/*
 * Keeps an INI-style settings file as a list of its lines and edits it in place. The constructor
 * splits the file into lines. value() and setValue() scan those lines, tracking whether each line
 * lies in the wanted section, and save() writes every line back. Small helpers recognise section
 * headers and key lines and compare names without regard to case. save() refuses when the
 * constructor could not read the file whole.
 */
#include "app/ProfileFile.h"

#include "os/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace korvan {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The four-iterator std::equal also requires equal lengths; letters are compared after tolower, so
// "Port" matches "PORT".
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Only a trimmed line framed by brackets counts: "[ Main ]" gives "Main", and "[]" gives an empty
// name.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return trimmed(line.substr(1, line.size() - 2));
}

// The key of a "key=value" line, and where its value starts.
std::optional<std::pair<std::string_view, std::size_t>> keyOf(std::string_view line) {
    // The first '=' splits the line, so a value may itself hold '='. Only the key is trimmed; the
    // value keeps its blanks.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return std::pair{trimmed(line.substr(0, equals)), equals + 1};
}

} // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
    // Reads at most 1 MiB; a larger file comes back with an error.
    const os::FileContents contents = os::readWholeFile(path_, 1024 * 1024);
    // A missing file counts as read whole, so save() can create it; any other read error blocks
    // saving.
    readWhole_ = contents.error.empty() || contents.missing;
    std::string_view rest = contents.bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The CR is dropped so CRLF lines compare cleanly; save() puts CRLF back on every line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines_.emplace_back(line);
        // A last line without a newline is still kept, while a final newline adds no empty line.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
}

// The section flag switches at every header, so a section repeated later in the file is searched
// too; the first matching key wins.
std::optional<std::string> ProfileFile::value(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, section);
        } else if (inSection) {
            if (const auto entry = keyOf(line); entry && sameName(entry->first, key))
                return line.substr(entry->second);
        }
    }
    return std::nullopt;
}

void ProfileFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // The whole line is rewritten in the caller's spelling of the key, so blanks that were around
    // '=' are lost.
    const std::string entry = std::string(key) + "=" + std::string(value);
    std::optional<std::size_t> sectionEnd;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = sectionName(lines_[i])) {
            inSection = sameName(*name, section);
            if (inSection)
                sectionEnd = i + 1;
        } else if (inSection) {
            if (const auto found = keyOf(lines_[i]); found && sameName(found->first, key)) {
                lines_[i] = entry;
                return;
            }
            // Tracks the last non-blank line of the matching section, so a new key lands after its
            // contents rather than after blank lines before the next header.
            if (!trimmed(lines_[i]).empty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        return;
    }
    // With no matching header anywhere, a new section is appended at the end of the file.
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(entry);
}

bool ProfileFile::save() const {
    if (!readWhole_)
        return false;
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\r\n";
    // An empty answer from replaceFileAtomically means the write succeeded.
    return os::replaceFileAtomically(path_, text).empty();
}

} // namespace korvan
