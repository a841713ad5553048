#include "app/GatewayBackups.h"

#include "base/Decimal.h"
#include "os/FileSystem.h"

#include <algorithm>
#include <optional>

namespace korvan {
namespace {

constexpr std::string_view extension = ".xml";

std::string fileSafe(std::string_view text) {
    std::string safe(text);
    for (char& c : safe)
        if (c == '/' || c == ':' || c == '_' || c == '\\' || c == ' ')
            c = '-';
    while (!safe.empty() && safe.front() == '-')
        safe.erase(safe.begin());
    return safe;
}

// "2026-12-13 10:56:30" as "20261213-105630".
std::string stamp(std::string_view dateTime) {
    std::string compact;
    for (char c : dateTime)
        if (c >= '0' && c <= '9')
            compact += c;
        else if (c == ' ')
            compact += '-';
    return compact;
}

bool isDigits(std::string_view text, std::size_t count) {
    return text.size() == count && isDigitsOnly(text);
}

// Two digits from `at` as a number.
int twoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// "20261213-105630" as a time a clock can show.
bool isStamp(std::string_view time) {
    if (time.size() != 15 || time[8] != '-' || !isDigits(time.substr(0, 8), 8) ||
        !isDigits(time.substr(9), 6))
        return false;
    const int month = twoDigits(time, 4);
    const int day = twoDigits(time, 6);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && twoDigits(time, 9) <= 23 &&
           twoDigits(time, 11) <= 59 && twoDigits(time, 13) <= 59;
}

// The number newBackupPath gives a second backup of the same second: 2 or more, no leading
// zero, a few digits at most.
bool isSecondNumber(std::string_view number) {
    return !number.empty() && number.size() <= 4 && isDigitsOnly(number) && number.front() != '0' &&
           number != "1";
}

// A backup's file name read back: model, gateway and time (with the number of a second
// backup in the same second, which sorts after the first). Only a name newBackupPath could
// have given is one: a user's file beside the backups, however alike, is never listed and so
// never pruned.
std::optional<BackupFile> parseName(const std::string& folder, const std::string& name) {
    if (!name.ends_with(extension))
        return std::nullopt;
    const std::string_view base = std::string_view(name).substr(0, name.size() - extension.size());
    const auto first = base.find('_');
    const auto last = base.rfind('_');
    if (first == std::string_view::npos || first == last)
        return std::nullopt;
    // 20261213-105630, perhaps followed by -N
    const std::string_view time = base.substr(last + 1);
    if (time.size() < 15 || !isStamp(time.substr(0, 15)))
        return std::nullopt;
    if (time.size() > 15 && (time[15] != '-' || !isSecondNumber(time.substr(16))))
        return std::nullopt;
    BackupFile file;
    file.path = os::joinPath(folder, name);
    file.model = std::string(base.substr(0, first));
    // The model as modelName spells it, not merely a name parseModelName takes.
    const std::optional<GatewayModel> model = parseModelName(file.model);
    if (!model || modelName(*model) != file.model)
        return std::nullopt;
    file.gateway = std::string(base.substr(first + 1, last - first - 1));
    // The key as ethernetGatewayKey or serialGatewayKey writes it.
    if (file.gateway.empty() || fileSafe(file.gateway) != file.gateway)
        return std::nullopt;
    file.time = std::string(time.substr(0, 4)) + "-" + std::string(time.substr(4, 2)) + "-" +
                std::string(time.substr(6, 2)) + " " + std::string(time.substr(9, 2)) + ":" +
                std::string(time.substr(11, 2)) + ":" + std::string(time.substr(13, 2));
    return file;
}

// Newest first: by time, then by the number a second backup of the same second got.
bool newer(const BackupFile& a, const BackupFile& b) {
    if (a.time != b.time)
        return a.time > b.time;
    if (a.path.size() != b.path.size())
        return a.path.size() > b.path.size();
    return a.path > b.path;
}

} // namespace

std::string backupFolder(const std::string& dataFolder) {
    return os::joinPath(dataFolder, "backups");
}

std::string ethernetGatewayKey(std::string_view host, std::uint16_t port) {
    std::string key = fileSafe(host);
    if (port != 502)
        key += "-" + decimalText(port);
    return key;
}

std::string serialGatewayKey(std::string_view device) {
    return fileSafe(device);
}

std::string newBackupPath(const std::string& folder, GatewayModel model, std::string_view gateway,
                          std::string_view dateTime) {
    const std::string base = std::string(modelName(model)) + "_" + fileSafe(gateway) + "_" + stamp(dateTime);
    std::string path = os::joinPath(folder, base + std::string(extension));
    for (int n = 2; os::fileExists(path); ++n)
        path = os::joinPath(folder, base + "-" + decimalText(n) + std::string(extension));
    return path;
}

std::vector<BackupFile> listBackups(const std::string& folder) {
    std::vector<BackupFile> backups;
    for (const std::string& name : os::filesInFolder(folder))
        if (auto file = parseName(folder, name))
            backups.push_back(std::move(*file));
    std::sort(backups.begin(), backups.end(), newer);
    return backups;
}

std::vector<std::string> pruneBackups(const std::string& folder, GatewayModel model, std::string_view gateway,
                                      std::size_t keep) {
    std::vector<std::string> removed;
    std::size_t kept = 0;
    for (const BackupFile& backup : listBackups(folder)) {
        if (backup.model != modelName(model) || backup.gateway != fileSafe(gateway))
            continue;
        if (kept < keep) {
            ++kept;
            continue;
        }
        if (os::deleteFile(backup.path))
            removed.push_back(backup.path);
    }
    return removed;
}

} // namespace korvan
