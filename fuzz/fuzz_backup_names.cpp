// The backups folder: the names of the files in it. A download prunes the folder after each
// backup, so a file the folder lists as a backup may be deleted. Besides the sanitizers'
// findings it fails when a name Korvan did not write is listed, when a prune deletes a file
// that was not listed, and when a backup Korvan writes is not listed.
#include "app/GatewayBackups.h"
#include "model/GatewayModel.h"
#include "os/FileSystem.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"
#include "support/ProjectChecks.h"
#include "support/WorkFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace korvan::fuzz {
namespace {

// A name a file can have in one folder.
bool isFileName(std::string_view name) {
    return !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string nameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Whether Korvan would have written the name for the backup as it was read back: the first
// backup of its second, or a later one numbered 2 and up.
bool korvanWrote(const std::string& name, const BackupFile& backup) {
    const std::optional<GatewayModel> model = parseModelName(backup.model);
    if (!model)
        return false;
    const std::string first =
        nameOf(newBackupPath("/nonexistent-korvan-folder", *model, backup.gateway, backup.time));
    if (name == first)
        return true;
    const std::string base = first.substr(0, first.size() - 4) + "-";
    if (!name.starts_with(base) || !name.ends_with(".xml"))
        return false;
    const std::string number = name.substr(base.size(), name.size() - base.size() - 4);
    return !number.empty() && number.size() <= 4 && number.front() != '0' &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           number != "1";
}

// A date and time a clock can show, from four bytes.
std::string dateTimeOf(FuzzInput& input) {
    const auto two = [](int value) { return std::string(value < 10 ? "0" : "") + std::to_string(value); };
    const int year = 2000 + input.byte() % 100;
    const int month = 1 + input.byte() % 12;
    const int day = 1 + input.byte() % 28;
    const int seconds = input.word() % 86400;
    return std::to_string(year) + "-" + two(month) + "-" + two(day) + " " + two(seconds / 3600) + ":" +
           two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

void run(FuzzInput& input) {
    const WorkFolder& folder = WorkFolder::instance();
    folder.empty();
    // Korvan's own backup, of a fuzzed model, gateway and time.
    const GatewayModel model = modelFromByte(input.byte());
    const std::string gateway(input.text());
    const std::string dateTime = dateTimeOf(input);
    const std::string ours = newBackupPath(folder.path(), model, gateway, dateTime);
    const bool oursWritten = isFileName(nameOf(ours)) && nameOf(ours).find('_') != std::string::npos;
    if (oursWritten)
        writeWholeFile(ours, "backup");
    // Then the user's files.
    std::set<std::string> names;
    while (!input.empty()) {
        const std::string name(input.text());
        if (isFileName(name) && !names.contains(name) && folder.file(name) != ours) {
            writeWholeFile(folder.file(name), "the user's");
            names.insert(name);
        }
    }
    const std::vector<BackupFile> listed = listBackups(folder.path());
    std::set<std::string> listedNames;
    bool oursListed = false;
    for (const BackupFile& backup : listed) {
        const std::string name = nameOf(backup.path);
        listedNames.insert(name);
        oursListed = oursListed || backup.path == ours;
        if (!korvanWrote(name, backup))
            failDifferent("a name Korvan did not write is never listed", "", name);
    }
    // Korvan's backup is listed whenever its gateway part is not empty.
    const std::string oursName = nameOf(ours);
    const std::size_t modelLength = modelName(model).size();
    const bool keyGiven = oursName.size() > modelLength + 1 + 1 + 15 + 4 && oursName[modelLength + 1] != '_';
    if (oursWritten && keyGiven)
        expect(oursListed, "a backup Korvan writes is listed");
    // Pruning every listed gateway down to nothing removes the listed files and no other.
    for (const BackupFile& backup : listed)
        if (const auto listedModel = parseModelName(backup.model))
            static_cast<void>(pruneBackups(folder.path(), *listedModel, backup.gateway, 0));
    for (const std::string& name : names)
        expect(os::fileExists(folder.file(name)) != listedNames.contains(name),
               "a prune deletes exactly the listed backups");
}

} // namespace
} // namespace korvan::fuzz

// Byte 0 the model, a slice with the gateway, four bytes of time: Korvan's backup; then one
// slice per name of a file beside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::fuzz::FuzzInput input(data, size);
    korvan::fuzz::run(input);
    return 0;
}
